#pragma once

#include "common/flat_document.h"
#include "common/outcome.h"
#include "common/stock_posting.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common {
class Session;
}
namespace platform {
class Db;
}

namespace masterdata {

// One line of the stocktake grid as typed: name, spec, unit, the
// book quantity it showed when it was entered, and the counted quantity.
// A line read from the stock rows knows its row's sub-class (类别2): two
// sub-classes may share a name and spec, and the count goes to its own row.
// A line typed by hand has none and is matched on the rest of the key.
struct StocktakeLine {
    QString name;
    QString spec;
    QString unit;
    QString bookQuantity;
    QString count;
    std::optional<QString> subclass;
};

// A stocktake as the window holds it.
struct StocktakeDraft {
    QString category;     // CmbPD0
    QString counter;      // CmbPD1
    QString storeName;    // CmbPD2
    QString remark;       // Txt1
    QString dateText;     // TxtRq
    std::vector<StocktakeLine> lines;   // every grid line, empty ones included
    // A stored stocktake that takes the correction typed while its save's
    // answer was lost: its number and the version shown. Empty: a new one.
    QString number;
    QString version;
};

// A stored stocktake as read back: its header, lines and version in the
// draft, with its maker.
struct StoredStocktake {
    StocktakeDraft draft;
    QString maker;
};

// 库存盘点管理: a stocktake counts one class of materials in one of the
// user's stores and sets each counted stock row to the counted quantity, in
// the same transaction that stores it in 盘点表. A stocktake is saved once
// and never changed. The save answers as every store does
// (common::SaveOutcome): a refusal names the member at fault ("category",
// "counter", "storeName", "date", "remark", "lines" with the 1-based line),
// and missing stock rows come back as questions; a "No" dooms the save.
// The one change a stored stocktake takes is the correction of the entry
// whose save's answer was lost: its rows are stored again under its number
// and its counts set again.
class StocktakeStore {
public:
    StocktakeStore(platform::Db& db, const common::Session& session);

    static inline const QString kTable = QStringLiteral("盘点表");
    static inline const QString kPrefix = QStringLiteral("PD");
    static inline const QString kReportFile = QStringLiteral("PDD.rpt");
    static inline const QString kCategoryMissing = QStringLiteral("材料类别不能为空！");
    static inline const QString kCounterMissing = QStringLiteral("盘点人不能为空！");
    static inline const QString kDateMissing = QStringLiteral("入库日期不能为空！");
    static inline const QString kDateInvalid = QStringLiteral("日期格式输入不正确，正确格式\n应为( ####-##-##)。");
    static inline const QString kLinesInOrder = QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！");
    static inline const QString kStoreMissing = QStringLiteral("请选择库房！");
    static inline const QString kStoreUnknown = QStringLiteral("该库房名称不存在,请检查！");
    static inline const QString kStoreOutOfScope = QStringLiteral("您没有管理该库房的权限，请核实！");
    static inline const QString kAlreadySaved = QStringLiteral("该盘点单已经保存，不能再次保存！");

    // The number 添加 shows; the save draws its own.
    QString previewNumber();

    // The checks before a save, in the order the user meets them.
    std::optional<common::Refusal> check(const StocktakeDraft& draft);
    // Nothing when the store is one of the user's; otherwise the problem.
    std::optional<common::Refusal> storeProblem(const QString& storeName);

    // The counted lines as stock postings (set to the counted quantity).
    std::vector<common::StockLine> stockLines(const StocktakeDraft& draft);
    // The counted materials the store has no stock row for, with the
    // question whether to create each (no transaction: for a look ahead).
    std::vector<common::MissingStockRow> missingStockRows(const StocktakeDraft& draft);
    // Numbers, stores and posts a new stocktake in one transaction. The
    // first call (no answers) hands back the missing stock rows as
    // questions (id: the line index); the agreed ones are then created.
    common::SaveOutcome save(const StocktakeDraft& draft, const common::Answers& answers = {});

    // Lists of the header boxes and the line editors. `store` is the
    // counted store's number.
    QStringList subclasses(const QString& category);
    QStringList counters();
    QStringList lineNames(const QString& category, int store);
    QStringList lineSpecs(const QString& name, const QString& category, int store);
    QStringList lineUnits(const QString& name, const QString& spec, const QString& category, int store);
    double bookQuantity(const QString& name, const QString& spec, const QString& category, int store);
    // Every stock row of the user's store of that class (and sub-class, when
    // not empty), zero stock included, with its book quantity.
    std::vector<StocktakeLine> allLines(const QString& storeName, const QString& category, const QString& subclass);

    // The lines of a saved stocktake, in their order; counted quantities as
    // stored.
    std::vector<StocktakeLine> lines(const QString& number);
    // A saved stocktake whole, from its rows; nothing when it has none.
    std::optional<StoredStocktake> stored(const QString& number);
    // Fills the user's work table with the stored stocktake; false when it
    // has no line.
    bool fillPrintTable(const QString& workTable, const QString& number);

    // The counted store's number when it is one of the user's; nothing
    // otherwise (its line lists are then empty).
    std::optional<int> countedStoreNumber(const QString& storeName);

private:
    platform::Db& db_;
    const common::Session& session_;
    common::FlatDocuments documents_;
};

} // namespace masterdata
