#pragma once

// Loans of site materials and tools (借用登记): a site department and one of
// its people borrow a quantity of one material of one store. Every loan line
// is one row of 借用表 under a number of its own (JY + yymmdd + serial),
// drawn in the save's transaction; the lines confirmed together are saved
// together. A loan needs no review: it takes its quantity out of stock at
// the row's average price when saved.
//
// Stock rows are found without a sub-class (class, name, 规格, store): a
// key matching several rows or none refuses. Under the rows' lock the save
// compares what the grid lends of each row with what the row holds, so
// neither two lines nor two workstations lend the same units.
//
// A stored line is changed or deleted under its document lock, from what is
// stored (never from what the grid shows), and only while no return was
// booked on it. The maker is the user who saved the line; any user of the
// line's site and store may change or delete it.
//
// How the register window uses the store:
//   添加:  previewNumber() shows the number of the first line;
//   确认:  check() and available() before a line goes into the grid;
//   保存:  save(lines, newLoans);
//   删除:  remove(number, version) of the stored line loaded in the panel;
//   打印:  the stored lines, through PrintReturnVoucher (return_reports.h).

#include "common/flat_document.h"
#include "common/outcome.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

inline const QString kBorrowTable = QStringLiteral("借用表");
inline const QString kBorrowPrefix = QStringLiteral("JY");
inline const QString kLoanOpen = QStringLiteral("未还");
inline const QString kLoanClosed = QStringLiteral("已还");

// One line of the register's grid / one row of 借用表.
struct BorrowLine {
    QString number;                  // 编号; a new loan's save draws its own
    QDate date;                      // 日期
    QString name;                    // 品名
    QString spec;                    // 规格
    std::optional<double> quantity;  // 数量; nothing when not a number
    QString person;                  // 经手人 (借用人)
    QString maker;                   // 制单人: the saving user for a new line, stored otherwise
    QString remark;                  // 备注, at most 100 characters
    QString site;                    // 工地名称
    QString department;              // 承包商名称 (借(领)用部门)
    QString unit;                    // 单位
    QString storeName;               // 库房名称: the store it leaves
    QString category;                // 类别 of the stock row
    QString version;                 // of the stored line as found; empty for a line never saved
};

class BorrowStore {
public:
    BorrowStore(platform::Db& db, const common::Session& session);

    static inline const QString kStockFailed = QStringLiteral("更新库存失败，请稍后再试！");
    static inline const QString kOverStock = QStringLiteral("出库数量不能大于库存!");
    static inline const QString kReturned = QStringLiteral("该借用已有归还记录，不能修改或删除！");
    static inline const QString kNothingToSave =
        QStringLiteral("列表中没有您要保存的记录,请先点击列表右上方的确认按钮后再点击保存按钮！");

    // The number 添加 shows; empty when the day's serials are used up.
    QString previewNumber();

    // The checks of one line, each naming its field: "number", "date",
    // "quantity", "site", "department", "person", "name", "unit", "store",
    // "remark"; `line` (1-based) names the grid line. No database access.
    static std::optional<common::Refusal> check(const BorrowLine& line, int lineNumber = 0);
    // The same of a line as entered: new loans take the numbers the save
    // draws, whatever their boxes show.
    static std::optional<common::Refusal> checkEntered(BorrowLine line, bool newLoans, int lineNumber = 0);

    // Saves the grid in one transaction. newLoans: every line gets a new
    // number and the logged-in user as maker. Otherwise each line is a
    // stored loan (its number and version as found), changed in place.
    common::SaveOutcome save(const std::vector<BorrowLine>& lines, bool newLoans);

    // Deletes one stored loan (its version as found) and gives its stored
    // quantity back to stock, in one transaction.
    common::WriteOutcome remove(const QString& number, const QString& version);

    // The versions of found lines, by number, read in one statement.
    std::map<QString, QString> versionsOf(const QStringList& numbers) { return documents_.versionsOf(numbers); }

    // What the store holds of a material (the sum of its stock rows'
    // 数量), nothing when it holds no row of it.
    std::optional<double> available(const QString& store, const QString& category, const QString& name,
                                    const QString& spec);
    // Panel lists: the 规格 and units the store holds of a name.
    QStringList specs(const QString& store, const QString& name);
    QStringList units(const QString& store, const QString& name, const QString& spec);
    QStringList departments(const QString& site);
    QStringList people(const QString& site, const QString& department);

private:
    platform::Db& db_;
    const common::Session& session_;
    common::FlatDocuments documents_;
};

} // namespace materials
