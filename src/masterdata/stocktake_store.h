#pragma once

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
struct StocktakeLine {
    QString name;
    QString spec;
    QString unit;
    QString bookQuantity;
    QString count;
};

// A stocktake as the window holds it.
struct StocktakeDraft {
    QString category;     // CmbPD0
    QString counter;      // CmbPD1
    QString storeName;    // CmbPD2
    QString remark;       // Txt1
    QString dateText;     // TxtRq
    std::vector<StocktakeLine> lines;   // every grid line, empty ones included
};

// Why a stocktake cannot be saved: the message and the control (object
// name) that gets the focus; `line` is the grid line at fault (0-based) or -1.
struct StocktakeProblem {
    QString message;
    QString field;
    int line = -1;
};

struct SavedStocktake {
    QString number;
    QStringList notices;   // rows created, stock below zero: shown after the commit
};

// 库存盘点管理: a stocktake counts one class of materials in one of the
// user's stores and sets each counted stock row to the counted quantity, in
// the same transaction that stores it in 盘点表. A stocktake is saved once
// and never changed. Failures throw platform::DbError (common::StockRefusal
// for a posting the stock rows refuse); the transaction then rolls back.
class StocktakeStore {
public:
    StocktakeStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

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
    std::optional<StocktakeProblem> check(const StocktakeDraft& draft);
    // The store's number when it is one of the user's; otherwise the problem.
    std::optional<StocktakeProblem> storeProblem(const QString& storeName);

    // The counted lines as stock postings (set to the counted quantity).
    std::vector<common::StockLine> stockLines(const StocktakeDraft& draft);
    // Before the transaction: the counted materials the store has no stock
    // row for, with the question whether to create each.
    std::vector<common::MissingStockRow> missingStockRows(const StocktakeDraft& draft);
    // Numbers, stores and posts a new stocktake in one transaction; the
    // agreed missing rows (by line index of stockLines) are created.
    SavedStocktake save(const StocktakeDraft& draft, const common::StockRowsToCreate& create = {});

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
    // Fills the user's work table with the stored stocktake; false when it
    // has no line.
    bool fillPrintTable(const QString& workTable, const QString& number);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace masterdata
