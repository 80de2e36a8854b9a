#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace common {
class Session;
}
namespace platform {
class Db;
}

namespace masterdata {

// The filters of the stock query as typed: class, sub-class, name and
// spec match exactly (a box of blanks asks for the empty text);
// the store counts only when its trimmed name names a store; the stock
// state is "仅显示有库存", "仅显示无库存" or anything else for all rows.
struct StockQueryFilters {
    QString category;      // Cmb0
    QString subclass;      // Cmb3
    QString name;          // Cmb1
    QString spec;          // Cmb2
    QString store;         // Cmb4
    QString stockState;    // Cmb5
};

// One line of the list, every cell in its shown form.
struct StockQueryLine {
    QString number;
    QString category;
    QString name;
    QString spec;
    QString quantity;   // 0 when the row has none
    QString unit;
    QString storeName;  // empty for a row without a store
    QString price;      // 0 when the row has none
    QString value;      // the stored amount, 0 when the row has none
};

struct StockQueryResult {
    std::vector<StockQueryLine> lines;
    // The sum of the line values, as summed: no step rounds it.
    double total = 0;
};

// 原材料库存查询: reads the stock rows of the user's stores; the only table
// it writes is the user's print work table. Failures throw platform::DbError.
class StockQueryStore {
public:
    StockQueryStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kInStock = QStringLiteral("仅显示有库存");
    static inline const QString kOutOfStock = QStringLiteral("仅显示无库存");
    static inline const QString kReportFile = QStringLiteral("ClKcFind.rpt");

    // Ordered by name.
    StockQueryResult query(const StockQueryFilters& filters);

    // Lists of the filter boxes.
    QStringList subclasses(const QString& category);
    QStringList names(const QString& category, const QString& subclass);
    // One entry per stock row of every store, so a spec held in
    // several stores is listed several times.
    QStringList specs(const QString& category, const QString& name, const QString& subclass);
    QStringList storeNames();

    // Re-creates the user's work table and writes the listed lines into it
    // in their order (cells: 序号 first, as the grid shows them).
    void fillPrintTable(const QString& workTable, const std::vector<QStringList>& gridRows);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace masterdata
