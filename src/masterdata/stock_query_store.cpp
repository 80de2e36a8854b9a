/*
 * Builds one parameterised SELECT from the filter boxes, supplies the lists those boxes offer, and
 * copies grid rows into the print work table. Conditions and parameters are collected side by
 * side, so a condition with a placeholder and its value must be appended in the same step. The
 * session's scope limits the stock query and the store names, while the sub-class, name and spec
 * lists are read without it. No results are kept between calls, so the methods can run in any
 * order.
 */
#include "masterdata/stock_query_store.h"

#include "common/number_format.h"
#include "common/session.h"
#include "common/work_table.h"
#include "masterdata/catalogue_store.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

using platform::Db;
using platform::Rows;
using platform::textOf;

namespace masterdata {

namespace {

double numberOr0(const QVariant& value)
{
    return value.isNull() ? 0 : value.toDouble();
}

} // namespace

StockQueryResult StockQueryStore::query(const StockQueryFilters& f)
{
    QStringList conditions;
    QVariantList params;
    // The column name becomes part of the SQL text, so it must be a literal from this code; what
    // the user typed is only ever bound. The s. prefix matters because the joined store table has
    // columns of its own, 编号 among them.
    const auto equal = [&](const QString& column, const QString& box) {
        if (box.isEmpty())
            return;
        conditions << QStringLiteral("s.") + column + QStringLiteral(" = ?");
        params << platform::trimmedText(box);
    };
    equal(QStringLiteral("类别"), f.category);
    equal(QStringLiteral("类别2"), f.subclass);
    equal(QStringLiteral("品名"), f.name);
    equal(QStringLiteral("规格"), f.spec);
    if (!common::isBlank(f.store)) {
        // A name that names no store narrows nothing.
        if (const std::optional<int> store = storeNumberByName(db_, f.store)) {
            conditions << QStringLiteral("s.库房编号 = ?");
            params << *store;
        }
    }
    // Added whatever the filters say, so a chosen store narrows the user's scope and cannot
    // replace it. Its parameters follow the filters' parameters because its placeholders do.
    const common::SqlFragment scope = session_.storeNoScope();
    conditions << platform::trimmedText(scope.sql);
    params += scope.params;
    // A NULL quantity satisfies neither comparison: such a row is listed, with quantity 0, only
    // when neither stock state is chosen.
    if (platform::trimmedText(f.stockState) == kInStock)
        conditions << QStringLiteral("s.数量 > 0");
    else if (platform::trimmedText(f.stockState) == kOutOfStock)
        conditions << QStringLiteral("s.数量 <= 0");

    // The left join lets a row without a matching store keep its place with an empty store name.
    // 编号 as second sort key fixes the order of rows that share a name. The loop below reads
    // columns by position: 4 is the quantity, 7 the price, 8 the amount.
    const Rows rows = db_.query(
        QStringLiteral("SELECT s.编号, s.类别, s.品名, s.规格, s.数量, s.单位, k.名称, s.单位平均价格, s.金额 "
                       "FROM 材料规格表 s LEFT JOIN 库房信息表 k ON k.编号 = s.库房编号 WHERE ") +
            conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY s.品名 COLLATE pinyin, s.编号"),
        params);
    StockQueryResult result;
    for (int i = 0; i < rows.size(); ++i) {
        const double quantity = numberOr0(rows.at(i, 4));
        const double price = numberOr0(rows.at(i, 7));
        // The stored amount, not quantity × the rounded average price, which
        // drifts from it (17649.996 for a stored 17650).
        const double value = numberOr0(rows.at(i, 8));
        result.total += value;
        // The values fill StockQueryLine by position, so this order must follow the struct's
        // fields.
        result.lines.push_back({shownNumber(rows.at(i, 0)), textOf(rows.at(i, 1)), textOf(rows.at(i, 2)),
                                textOf(rows.at(i, 3)), common::plainNumber(quantity), textOf(rows.at(i, 5)),
                                textOf(rows.at(i, 6)), common::plainNumber(price), common::plainNumber(value)});
    }
    return result;
}

QStringList StockQueryStore::subclasses(const QString& category)
{
    // Grouping lists each sub-class once, however many materials carry it.
    return db_.query(
        QStringLiteral("SELECT 类别2 FROM 材料品名表 WHERE 类别 = ? AND 类别2 IS NOT NULL "
                       "GROUP BY 类别2 ORDER BY 类别2 COLLATE pinyin"),
        {category}).texts();
}

QStringList StockQueryStore::names(const QString& category, const QString& subclass)
{
    QString sql = QStringLiteral("SELECT 品名 FROM 材料品名表 WHERE 类别 = ?");
    QVariantList params{category};
    // Without a sub-class the names of the whole category are listed.
    if (!subclass.isEmpty()) {
        sql += QStringLiteral(" AND 类别2 = ?");
        params << subclass;
    }
    return db_.query(sql + QStringLiteral(" ORDER BY 编号"), params).texts();
}

QStringList StockQueryStore::specs(const QString& category, const QString& name, const QString& subclass)
{
    QString sql = QStringLiteral("SELECT 规格 FROM 材料规格表 WHERE 类别 = ? AND 品名 = ?");
    QVariantList params{category, platform::trimmedText(name)};
    if (!subclass.isEmpty()) {
        sql += QStringLiteral(" AND 类别2 = ?");
        params << subclass;
    }
    return db_.query(sql + QStringLiteral(" ORDER BY 编号"), params).texts();
}

QStringList StockQueryStore::storeNames()
{
    // The SQL text stops right after WHERE, so the fragment itself has to supply the separating
    // blank.
    const common::SqlFragment scope = session_.storeScope();
    return db_.query(
        QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE") + scope.sql + QStringLiteral(" ORDER BY 编号"), scope.params).texts();
}

void StockQueryStore::fillPrintTable(const QString& workTable, const std::vector<QStringList>& gridRows)
{
    using common::WorkColumn;
    using common::WorkColumnType;
    // Wide enough for every catalogue text: a shorter column would refuse
    // a long name on PostgreSQL and lose the whole print.
    common::WorkTable table(db_, workTable);
    table.createWithColumns({WorkColumn{QStringLiteral("编号"), WorkColumnType::Text, 20},
                             WorkColumn{QStringLiteral("类别"), WorkColumnType::Text, 30},
                             WorkColumn{QStringLiteral("品名"), WorkColumnType::Text, 80},
                             WorkColumn{QStringLiteral("规格"), WorkColumnType::Text, 80},
                             WorkColumn{QStringLiteral("单位"), WorkColumnType::Text, 30},
                             WorkColumn{QStringLiteral("数量"), WorkColumnType::Double},
                             WorkColumn{QStringLiteral("平均价格"), WorkColumnType::Double},
                             WorkColumn{QStringLiteral("金额"), WorkColumnType::Double},
                             WorkColumn{QStringLiteral("库房名称"), WorkColumnType::Text, 50}},
                            QStringLiteral("ID"));
    const QString insert = QStringLiteral("INSERT INTO %1(编号, 类别, 品名, 规格, 单位, 数量, 平均价格, 金额, 库房名称) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                               .arg(table.name());
    // Opened after the table is created, so the rows are committed together once the last one is
    // in.
    platform::Transaction transaction(db_);
    for (const QStringList& cells : gridRows) {
        // A row with too few cells gives empty texts, and 0 in the number columns, instead of an
        // index out of range.
        const auto cell = [&](int c) { return c < cells.size() ? platform::trimmedText(cells.at(c)) : QString(); };
        // The grid shows quantity before unit and store before price, the table does not, hence
        // the jumps in the indices. Cells 1, 12, 大材, 钢筋, 20, 3.5, 吨, 一库, 4000, 14000 are stored as
        // 12, 大材, 钢筋, 20, 吨, 3.5, 4000, 14000, 一库.
        db_.exec(insert, {cell(1), cell(2), cell(3), cell(4), cell(6), typedNumber(cell(5)).value_or(0),
                          typedNumber(cell(8)).value_or(0), typedNumber(cell(9)).value_or(0), cell(7)});
    }
    transaction.commit();
}

} // namespace masterdata
