#pragma once

// Material write-offs (材料报损): one row of 材料报损表 per write-off
// (BS + yymmdd + serial) takes one material out of one store at a unit
// price and may charge it to a site. A write-off needs no review and has no
// maker: it takes effect when saved, and whoever sees it in the list (his
// sites) may change or delete it.
//
// How the loss window uses the store:
//   添加:  previewNumber();
//   保存:  save(loss) (a new one has no number; a loaded one carries the
//          version it was shown with); after Saved the window shows the
//          notices (stock left below zero) and offers the voucher;
//   删除:  remove(number, version): its stored line goes back to stock;
//   lists: list() for the entry page, find() for the query page.
// Every write is one transaction that refuses a write-off changed or
// deleted since it was shown, and never creates a stock row.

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

namespace materials {

inline const QString kLossTable = QStringLiteral("材料报损表");
inline const QString kLossPrefix = QStringLiteral("BS");

struct Loss {
    QString number;          // 编号; empty for a new write-off (save draws one)
    QDate date;              // 日期
    QString site;            // 工地名称; may stay empty
    QString category;        // 类别
    QString name;            // 品名
    QString spec;            // 规格
    QString unit;            // 单位
    double quantity = 0;     // 数量
    double price = 0;        // 单价
    double amount = 0;       // 金额
    QString reporter;        // 报损人
    QString remark;          // 备注, at most 50 characters
    QString storeName;       // 库房名称: the store it leaves
    QString version;         // as loaded; empty when new

    bool isNew() const { return common::isBlank(number); }
};

// The query page's conditions; blank ones are not applied. An empty site
// means the user's sites. Dates inclusive; an invalid one is not applied.
struct LossConditions {
    QString site, number, category, name, spec, reporter;
    QDate from, to;
};

// What a store's stock row offers a write-off.
struct LossStockOffer {
    QString unit;
    double quantity = 0;
    double price = 0;
};

class LossStore {
public:
    LossStore(platform::Db& db, const common::Session& session);

    static inline const QString kStockFailed = QStringLiteral("更新库存失败，请稍后再试！");
    static inline const QString kZeroQuantity = QStringLiteral("报损数量不能为0，请检查！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于50,中间的每个空格都算一个字符)");

    QString previewNumber();

    // Checks before any database work: the date, the numbers, the remark
    // and the text widths; names the member at fault.
    static std::optional<common::Refusal> checkEntry(const Loss& loss);

    // Adds a new write-off or replaces the shown one, in one transaction:
    // its stored line goes back to stock, the line is written and taken off
    // its store's stock row.
    common::SaveOutcome save(const Loss& loss);
    // Deletes the write-off as shown and gives its stored line back.
    common::WriteOutcome remove(const QString& number, const QString& version);

    std::optional<Loss> load(const QString& number);
    // The entry list: the write-offs of the user's sites, oldest first.
    std::vector<Loss> list();
    // The query page.
    std::vector<Loss> find(const LossConditions& conditions);

    // The user's work table for the voucher (the stored write-off) and for
    // the detail report (the listed ones): an empty copy of 材料报损表
    // filled with them. The voucher is false when the write-off is gone.
    bool fillVoucherTable(const QString& number);
    void fillReportTable(const std::vector<Loss>& losses);

    // Lists of the entry and query pages.
    QStringList names(const QString& category);
    QStringList specs(const QString& category, const QString& name, const QString& store);
    QStringList specsInAnyStore(const QString& category, const QString& name);
    QStringList reporters();
    QStringList allSites();
    QStringList numbers(const QString& site);
    // The store's row of the material; nullopt when it has none.
    std::optional<LossStockOffer> stockOffer(const QString& category, const QString& name, const QString& spec,
                                             const QString& store);
    // The store's 编号 by its name; nullopt when no store has that name.
    std::optional<int> storeId(const QString& store);

private:
    void insertInto(const QString& table, const QString& number, const Loss& loss);
    std::vector<Loss> read(const QString& where, const QVariantList& params, const QString& order);

    platform::Db& db_;
    const common::Session& session_;
    common::FlatDocuments documents_;
};

} // namespace materials
