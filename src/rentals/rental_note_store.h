#pragma once

// Rented-material notes (租赁材料管理): one note is the set of 租赁明细表
// rows sharing one 编号 (ZL + yymmdd + serial), its header repeated on each
// line. A note records materials taken in from a lessor (租) or given back
// (还) at one site; it passes no review and moves the stock of rented
// materials when saved, by each line's 总量 and quantity only (金额 and the
// average price stay).
//
// The window: 添加 previewNumber(); 保存 checkEntry() then save(note,
// answers) (NeedsAnswers: the window asks about the missing stock rows with
// no transaction open, then saves again with the lines agreed to); a listed
// note load(number) + rightsFor(); 删除 remove(number, version).
//
// Every write re-checks under the note's lock what the window offered: only
// the maker or the superuser changes or deletes a note, nobody a note with a
// settled line, and nobody a note changed or deleted since it was shown.
// No write leaves a material given back to a lessor at a site beyond what
// was taken in from him there by that day: rent counts what is out, and
// what never was out would be rent below nothing, falling day by day.

#include "common/flat_document.h"
#include "common/outcome.h"
#include "common/text_checks.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace rentals {

inline const QString kRentalTable = QStringLiteral("租赁明细表");
inline const QString kRentalPrefix = QStringLiteral("ZL");
inline const QString kRentalCategory = QStringLiteral("租赁材料");
inline const QString kRentIn = QStringLiteral("租");
inline const QString kGiveBack = QStringLiteral("还");

// One line of the grid MSH / one row of 租赁明细表.
struct RentalLine {
    QString subclass;      // 类别2 (二级类别)
    QString name;          // 品名; a line is in use while it is filled
    QString spec;          // 规格
    QString unit;          // 单位
    double count = 0;      // 数量: pieces, never posted
    double total = 0;      // 总量: what stock and rent count
    double dailyRent = 0;  // 日租金
    QString storeName;     // 库房名称
};

struct RentalNote {
    QString number;        // 编号; empty for a new note (the save draws one)
    QString site;          // 工地名称
    QString lessor;        // 姓名: a supplier of rented materials
    QString kind;          // 业务类型: 租 or 还
    QString dateText;      // 发生日期 as typed
    QString maker;         // 制单人
    QString remark;        // 备注, at most 100 characters
    QString handler;       // 经办人
    // The grid's lines, free ones included: a line in use below a free one
    // is refused, never dropped.
    std::vector<RentalLine> lines{};
    QString version;       // as loaded; empty when new

    bool isNew() const { return common::isBlank(number); }
};

// What the window may do with a shown note.
struct RentalRights {
    bool canChange = false;   // 删除 and 保存
    bool settled = false;     // a line is covered by a supplier settlement
};

class RentalNoteStore {
public:
    RentalNoteStore(platform::Db& db, const common::Session& session);

    static inline const QString kStockFailed = QStringLiteral("更新库存失败，请稍后再试！");
    static inline const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该单据！");
    static inline const QString kSettled = QStringLiteral("该单据已结算，不能修改或删除！");
    static inline const QString kGap = QStringLiteral("明细必须顺序填写不能空行或隔行填写！");
    static inline const QString kBadKind = QStringLiteral("业务类型只能是“租”或“还”！");
    static inline const QString kNoStore = QStringLiteral("第%1行库房名称不能为空！");
    static inline const QString kNoTotal = QStringLiteral("第%1行总量必须大于0！");
    static inline const QString kNoLessor = QStringLiteral("请选择供应商！");
    // %1 品名, %2 规格, %3 the day, %4 what is given back then, %5 what was out.
    static inline const QString kMoreThanOut =
        QStringLiteral("%1 %2：%3还回%4，超过了在本工地向该租赁商租用未还的数量%5，请核实！");

    // The number 添加 shows; reserves nothing. Throws DbError.
    QString previewNumber();

    // The entry checks in the order of their messages; nullopt when the
    // note may be saved. No database access. The refusal names the member
    // at fault ("site", "lessor", "kind", "date", "maker", "remark",
    // "lines" with the 1-based line).
    static std::optional<common::Refusal> checkEntry(const RentalNote& note);

    // Adds a new note or replaces the shown one in one transaction: the
    // stored lines' stock is taken back exactly, the lines are written and
    // posted. Without answers a missing stock row rolls back and comes back
    // as a question; a "No" refuses the save.
    common::SaveOutcome save(const RentalNote& note, const common::Answers& answers = {});
    // Deletes the note as shown and takes its stock back.
    common::WriteOutcome remove(const QString& number, const QString& version);

    std::optional<RentalNote> load(const QString& number);
    RentalRights rightsFor(const RentalNote& note);

    // Line lists and proposals of the grid.
    QStringList subclasses();
    QStringList names(const QString& subclass);
    QStringList specs(const QString& name);
    QStringList units(const QString& name, const QString& spec);
    QStringList userStores();
    QStringList employees();
    // The lessor's price for the material (by name, whatever its 规格);
    // nothing when the lessor has none, or a price of 0.
    std::optional<double> dailyRent(const QString& lessor, const QString& name);
    // The rent a material given back was taken in at: the 日租金 of the
    // latest 租 line of the lessor, site and (品名, 规格) dated on or before
    // the day; nothing when none was taken in or its rent is 0.
    std::optional<double> rentedAt(const QString& site, const QString& lessor, const QString& name,
                                   const QString& spec, const QDate& day);

private:
    platform::Db& db_;
    const common::Session& session_;
    common::FlatDocuments documents_;
};

// 总量 proposed for a line counted in lengths or pieces (units 米, 根, m,
// M): the leading number of 规格 × 数量; nothing for another unit or while
// 规格 or 数量 is empty.
std::optional<double> proposedTotal(const QString& unit, const QString& spec, const QString& count);

} // namespace rentals
