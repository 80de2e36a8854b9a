/*
 * Compares what a site budgeted with what it used, material by material. compute starts from the
 * rows of budgetRows and folds the usage tables in one after another through mergeUsage, each fold
 * working on the rows the one before it left, so their order decides the result. Conditions keeps
 * the SQL text and the bound values of a query in step. Quantities, prices and amounts stay
 * optional throughout, so that a missing figure shows as blank instead of zero. The rows then go
 * to the cell functions for display or to writeWorkTable for printing, while the remaining methods
 * read the choices for the conditions.
 */
#include "purchasing/budget_execution.h"

#include "purchasing/budget_store.h"

#include "common/catalogue_lookups.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

#include <QHash>

#include <algorithm>

namespace purchasing {

using platform::Db;
using platform::Rows;
using platform::textOf;

namespace {

// A list of " AND column op ?" conditions with their values.
struct Conditions {
    QStringList sql;
    QVariantList params;
    // The condition must hold exactly one placeholder, since one value is appended for it; values
    // are bound by position, so both lists have to grow together.
    void add(const char* condition, const QVariant& value)
    {
        sql << QString::fromUtf8(condition);
        params << value;
    }
    // Needs at least one condition: with none the result would end in a bare WHERE.
    // usageConditions meets this by adding the site unconditionally, and materialNames tests for
    // an empty list first.
    QString where() const { return QStringLiteral(" WHERE ") + sql.join(QStringLiteral(" AND ")); }
};

// Site, sub-class, material name and the period: what the usage tables and
// the budget lines are both narrowed by.
Conditions usageConditions(const ExecutionConditions& c)
{
    Conditions w;
    w.add("工地名称 = ?", platform::trimmedText(c.site));
    if (!common::isBlank(c.subclass))
        w.add("类别2 = ?", platform::trimmedText(c.subclass));
    if (!common::isBlank(c.name))
        w.add("品名 = ?", platform::trimmedText(c.name));
    if (c.start)
        w.add("日期 >= ?", c.start->toString(Qt::ISODate));
    // The end day counts in full: the test is "before the next day", so with an end of 2024-03-31
    // the bound is 2024-04-01 and a line stamped 15:00 on the 31st still matches.
    if (c.end)
        w.add("日期 < ?", c.end->addDays(1).toString(Qt::ISODate));
    return w;
}

// Budget number and class narrow the budget lines alone. The usage queries get neither: for them
// the class is expressed by which tables compute reads.
Conditions budgetConditions(const ExecutionConditions& c)
{
    Conditions w = usageConditions(c);
    if (!common::isBlank(c.budgetNumber))
        w.add("编号 = ?", platform::trimmedText(c.budgetNumber));
    if (!common::isBlank(c.category))
        w.add("类别 = ?", platform::trimmedText(c.category));
    return w;
}

std::optional<double> number(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

double dec2(double value) { return common::roundDecimals(value, 2); }
double dec3(double value) { return common::roundDecimals(value, 3); }

QString cell(const std::optional<double>& value, const char* mask)
{
    return value ? common::formatNumber(*value, QString::fromUtf8(mask)) : QString();
}

// Both sides are required. A material used without a budget therefore has a blank difference, not
// its whole usage counted as overrun.
std::optional<double> difference(const std::optional<double>& a, const std::optional<double>& b)
{
    if (!a || !b)
        return std::nullopt;
    return *a - *b;
}

// Builds the row of a material that no existing row matches. The category stays null on purpose:
// that is what fillCategory looks for afterwards. A return has nothing to be subtracted from here,
// so it starts negative: 4 returned for 10.00 gives price 2.5, quantity -4 and amount -10.00.
ExecutionRow insertedRow(const QString& site, const UsageRow& u, UsageKind kind, double price)
{
    ExecutionRow row;
    row.site = site;
    row.subclass = u.subclass;
    row.name = u.name;
    row.spec = u.spec;
    row.unit = u.unit;
    row.actualPrice = price;
    switch (kind) {
    case UsageKind::Issue:
        row.actualQuantity = u.quantity;
        row.actualAmount = dec2(u.quantity * price);
        break;
    case UsageKind::DirectDelivery:
        row.actualQuantity = u.quantity;
        row.actualAmount = u.amount;
        break;
    case UsageKind::Return:
        row.actualQuantity = -u.quantity;
        row.actualAmount = dec2(-u.quantity * price);
        break;
    }
    return row;
}

// Issues replace what the row held (they come first); deliveries add and
// returns subtract on it.
void mergeInto(ExecutionRow& row, const UsageRow& u, UsageKind kind, double price)
{
    // A budget row that has seen no usage yet has no actual figures; they count as zero here so
    // that the first delivery or return has something to work on.
    const double q = row.actualQuantity.value_or(0);
    const double a = row.actualAmount.value_or(0);
    switch (kind) {
    case UsageKind::Issue:
        row.actualQuantity = dec3(u.quantity);
        row.actualPrice = price;
        // Uses the quantity already rounded to three decimals, with the unrounded price. For
        // 0.3333 issued at 100 the price is about 300.03, the quantity 0.333 and the amount 99.91.
        row.actualAmount = dec2(*row.actualQuantity * price);
        break;
    case UsageKind::DirectDelivery:
        row.actualQuantity = dec3(q + u.quantity);
        row.actualAmount = dec3(a + u.amount);
        // The price becomes the average over everything merged so far. A row holding 10 for 50.00
        // that takes a delivery of 5 for 40.00 ends at 15 for 90.00, so 6.00 each. Zero quantity
        // has no average and gives price 0.
        row.actualPrice = *row.actualQuantity != 0 ? dec2(*row.actualAmount / *row.actualQuantity) : 0.0;
        break;
    case UsageKind::Return:
        row.actualQuantity = dec3(q - u.quantity);
        row.actualAmount = dec2(a - u.amount);
        // When the returns bring the quantity to zero there is nothing to divide by, and the row
        // keeps the price it had.
        if (*row.actualQuantity != 0)
            row.actualPrice = dec2(*row.actualAmount / *row.actualQuantity);
        break;
    }
}

using MaterialKey = QPair<QString, QString>;

// Name and specification can occur in several rows, for instance under different units or as
// separate lines of one budget. The first row takes all the usage and the later ones get no actual
// figures, so usage is not counted twice. The contains test matters because QHash::insert would
// overwrite and leave the last row instead.
QHash<MaterialKey, size_t> firstRowOfMaterial(const std::vector<ExecutionRow>& rows)
{
    QHash<MaterialKey, size_t> index;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!index.contains({rows[i].name, rows[i].spec}))
            index.insert({rows[i].name, rows[i].spec}, i);
    return index;
}

// A usage table and its quantity column, read directly: the usage views
// over them group by day first, which the result does not need.
struct UsageTable {
    const char* table;
    const char* quantity;
    UsageKind kind;
};
// The order within the set is the order of merging. The issue table has to lead, because mergeInto
// overwrites the row on an issue: a delivery merged before it would be lost.
const UsageTable kBulkTables[] = {{"材料出库表", "总量", UsageKind::Issue},
                                  {"大材直进直出表", "总量", UsageKind::DirectDelivery},
                                  {"材料退库表", "总量", UsageKind::Return}};
const UsageTable kSundryTables[] = {{"零星材料出库表", "数量", UsageKind::Issue},
                                    {"零星材料直进直出表", "数量", UsageKind::DirectDelivery},
                                    {"零星材料退库表", "数量", UsageKind::Return}};

// The order here is a contract with writeWorkTable, which lists its values by position. A column
// added or moved has to change in both places.
const QList<common::WorkColumn>& workColumns()
{
    using T = common::WorkColumnType;
    static const QList<common::WorkColumn> columns = {
        {QStringLiteral("工地名称"), T::Text, 50}, {QStringLiteral("类别"), T::Text, 30},
        {QStringLiteral("类别2"), T::Text, 50},    {QStringLiteral("品名"), T::Text, 80},
        {QStringLiteral("规格"), T::Text, 80},     {QStringLiteral("单位"), T::Text, 30},
        {QStringLiteral("预算数量"), T::Double},   {QStringLiteral("预算单价"), T::Double},
        {QStringLiteral("预算金额"), T::Double},   {QStringLiteral("实际数量"), T::Double},
        {QStringLiteral("平均单价"), T::Double},   {QStringLiteral("实际金额"), T::Double}};
    return columns;
}

// An absent number becomes a null that still carries the type double, so the column receives null,
// not zero.
QVariant bound(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

// Only a null string becomes a database null; an empty but non-null one is passed on as empty
// text.
QVariant boundText(const QString& text)
{
    return text.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

void mergeUsage(std::vector<ExecutionRow>& rows, const QString& site, const std::vector<UsageRow>& usage,
                UsageKind kind, bool insertUnmatched)
{
    // Holds positions, not pointers, because push_back below may move the rows in memory.
    QHash<MaterialKey, size_t> index = firstRowOfMaterial(rows);
    for (const UsageRow& u : usage) {
        // usage already drops groups with a zero quantity, but this function can be called with
        // other rows, so the division is guarded.
        const double price = u.quantity != 0 ? u.amount / u.quantity : 0.0;
        const auto found = index.constFind({u.name, u.spec});
        if (found != index.constEnd()) {
            mergeInto(rows[*found], u, kind, price);
        } else if (insertUnmatched) {
            // Must come before push_back, while rows.size() is still the position the new row will
            // take. Indexing it lets a later usage row of the same material, say in another unit,
            // merge into it instead of adding a second one.
            index.insert({u.name, u.spec}, rows.size());
            rows.push_back(insertedRow(site, u, kind, price));
        }
    }
}

// Tests for null, not for empty: a class that was read as empty text stays as it is, while budget
// lines with a null class are filled along with the inserted rows.
void fillCategory(std::vector<ExecutionRow>& rows, const QString& category)
{
    for (ExecutionRow& row : rows)
        if (row.category.isNull())
            row.category = category;
}

QString executionCell(int serial, const ExecutionRow& r, int column)
{
    switch (column) {
    case 0: return QString::number(serial);
    case 1: return r.category;
    case 2: return r.name;
    case 3: return r.spec;
    case 4: return r.unit;
    case 5: return cell(r.budgetQuantity, "###.000");
    case 6: return cell(r.budgetPrice, "###.00");
    case 7: return cell(r.budgetAmount, "###.00");
    case 8: return cell(r.actualQuantity, "###.000");
    case 9: return cell(r.actualPrice, "###.00");
    case 10: return cell(r.actualAmount, "###.00");
    case 11: return cell(difference(r.actualQuantity, r.budgetQuantity), "###.000");
    case 12: {
        // A difference exists only when both quantities do, so the budget quantity can be
        // dereferenced after the test. A budget of 100 with 110 used gives the ratio 0.1; a budget
        // of zero has no ratio and leaves the cell blank.
        const std::optional<double> overrun = difference(r.actualQuantity, r.budgetQuantity);
        return overrun && *r.budgetQuantity != 0 ? cell(*overrun / *r.budgetQuantity, "##.00%") : QString();
    }
    case 13: return cell(difference(r.actualAmount, r.budgetAmount), "###.00");
    default: return {};
    }
}

QStringList executionCells(int serial, const ExecutionRow& r)
{
    QStringList cells;
    cells.reserve(kExecutionColumns);
    for (int c = 0; c < kExecutionColumns; ++c)
        cells << executionCell(serial, r, c);
    return cells;
}

// Missing amounts count as zero, so the last total can differ from the sum of the cells above it.
// With one row of budget 100 and actual 80, and another of actual 30 without a budget, the cells
// show -20 and blank, but the totals are 100, 110 and 10.
QStringList totalsCells(const std::vector<ExecutionRow>& rows)
{
    double budget = 0;
    double actual = 0;
    for (const ExecutionRow& r : rows) {
        budget += r.budgetAmount.value_or(0);
        actual += r.actualAmount.value_or(0);
    }
    // Creates all cells empty; the positions filled below are the amount columns of executionCell
    // and must move with them.
    QStringList cells(kExecutionColumns);
    cells[0] = kTotalsCaption;
    cells[7] = common::plainNumber(dec2(budget));
    cells[10] = common::plainNumber(dec2(actual));
    cells[13] = common::plainNumber(dec2(actual - budget));
    return cells;
}

BudgetExecution::BudgetExecution(Db& db, const common::Session& session) : db_(db), session_(session) {}

std::vector<ExecutionRow> BudgetExecution::budgetRows(const ExecutionConditions& c)
{
    const Conditions w = budgetConditions(c);
    const bool oneBudget = !common::isBlank(c.budgetNumber);
    // Without a number a material listed by several budgets is one row, its
    // price weighted by the amounts; a material summing to nothing goes. The
    // groups are listed in the order they are grouped in, so one sort serves
    // both (the site, one, ends both).
    const QString sql =
        oneBudget ? QStringLiteral("SELECT 工地名称, 类别, 类别2, 品名, 规格, 单位, 预算数量, 预算单价, 预算金额 FROM 材料预算表")
                        + w.where() + QStringLiteral(" ORDER BY 序号, 行ID")
                  : QStringLiteral("SELECT 工地名称, 类别, 类别2, 品名, 规格, 单位, SUM(预算数量), NULL, SUM(预算金额) "
                                   "FROM 材料预算表")
                        + w.where()
                        + QStringLiteral(" GROUP BY 类别, 类别2, 品名, 规格, 单位, 工地名称 HAVING SUM(预算数量) <> 0 "
                                         "ORDER BY 类别, 类别2, 品名, 规格, 单位, 工地名称");
    // Both statements return the same nine positions, the summed one with NULL in place of the
    // price, so a single loop can read either.
    const Rows read = db_.queryPlannedForValues(sql, w.params);
    std::vector<ExecutionRow> rows;
    rows.reserve(size_t(read.size()));
    for (int r = 0; r < read.size(); ++r) {
        ExecutionRow row;
        row.site = textOf(read.at(r, 0));
        row.category = read.at(r, 1).isNull() ? QString() : read.at(r, 1).toString();
        row.subclass = textOf(read.at(r, 2));
        row.name = textOf(read.at(r, 3));
        row.spec = textOf(read.at(r, 4));
        row.unit = textOf(read.at(r, 5));
        row.budgetQuantity = number(read.at(r, 6));
        row.budgetAmount = number(read.at(r, 8));
        // A single budget has its stored price. A summed one is divided out: 10 at 5.00 and 30 at
        // 7.00 give 260 / 40 = 6.50. The divisor is neither null nor zero, because HAVING drops
        // such groups.
        row.budgetPrice = oneBudget ? number(read.at(r, 7))
                          : row.budgetAmount ? std::optional<double>(*row.budgetAmount / *row.budgetQuantity)
                                             : std::nullopt;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Table and column names cannot be bound as parameters, so they are put into the text through
// checkedIdentifier, while the conditions stay bound. An amount summing to null is read as 0.
std::vector<UsageRow> BudgetExecution::usage(const QString& table, const QString& quantity,
                                             const ExecutionConditions& c)
{
    const Conditions w = usageConditions(c);
    // Grouped in the order of the rows: one sort serves both (the site is
    // one, and a group by it too would sort again on SQLite). One statement
    // per table: a union of the six is planned in parallel on PostgreSQL, and
    // starting the workers costs more than the round trips it saves. Planned
    // for the site it reads: a generic plan takes a busy site for the
    // average one and sorts each of its lines by the collation to group
    // them, where the site's own plan hashes them and sorts the groups.
    const Rows read = db_.queryPlannedForValues(QStringLiteral("SELECT 品名, 规格, 单位, 类别2, SUM(%1), SUM(金额) FROM %2")
                                        .arg(Db::checkedIdentifier(quantity), Db::checkedIdentifier(table))
                                    + w.where()
                                    + QStringLiteral(" GROUP BY 品名, 规格, 单位, 类别2 HAVING SUM(%1) <> 0 "
                                                     "ORDER BY 品名, 规格, 单位, 类别2")
                                          .arg(Db::checkedIdentifier(quantity)),
                                w.params);
    std::vector<UsageRow> rows;
    rows.reserve(size_t(read.size()));
    for (int r = 0; r < read.size(); ++r)
        rows.push_back({textOf(read.at(r, 0)), textOf(read.at(r, 1)), textOf(read.at(r, 2)), textOf(read.at(r, 3)),
                        read.at(r, 4).toDouble(), read.at(r, 5).toDouble()});
    return rows;
}

std::vector<ExecutionRow> BudgetExecution::compute(const ExecutionConditions& c)
{
    std::vector<ExecutionRow> rows = budgetRows(c);
    const QString category = platform::trimmedText(c.category);
    const bool nameChosen = !common::isBlank(c.name);
    const QString site = platform::trimmedText(c.site);
    const auto mergeClass = [&](const UsageTable (&tables)[3], const QString& fill, bool sundry) {
        for (const UsageTable& v : tables) {
            // A sundry issue adds no row of its own once a material name is chosen.
            const bool insert = !(sundry && nameChosen && v.kind == UsageKind::Issue);
            mergeUsage(rows, site, usage(QString::fromUtf8(v.table), QString::fromUtf8(v.quantity), c), v.kind, insert);
        }
        // Runs after the three tables of one class and before those of the next, so that rows
        // inserted by the first class already carry its name and are not labelled with the second.
        fillCategory(rows, fill);
    };
    if (category == kBulk) {
        mergeClass(kBulkTables, kBulk, false);
    } else if (category == kSundry) {
        mergeClass(kSundryTables, kSundry, true);
    } else {
        mergeClass(kBulkTables, kBulk, false);
        mergeClass(kSundryTables, kSundry, true);
    }
    return rows;
}

void BudgetExecution::writeWorkTable(const std::vector<ExecutionRow>& rows)
{
    common::WorkTable table(db_, session_);
    table.createWithColumns(workColumns());
    std::vector<QVariantList> values;
    values.reserve(rows.size());
    // Twelve values a row, in the order of workColumns.
    for (const ExecutionRow& r : rows)
        values.push_back({boundText(r.site), boundText(r.category), boundText(r.subclass), boundText(r.name),
                          boundText(r.spec), boundText(r.unit), bound(r.budgetQuantity), bound(r.budgetPrice),
                          bound(r.budgetAmount), bound(r.actualQuantity), bound(r.actualPrice), bound(r.actualAmount)});
    table.insertRows(workColumns(), values);
}

QStringList BudgetExecution::sites()
{
    return common::readOr([&] { return common::userSites(db_, session_); }, QStringList());
}

QStringList BudgetExecution::subclasses(const QString& category)
{
    return common::readOr(
        [&] {
            return db_.query(QStringLiteral("SELECT DISTINCT 类别2 FROM 材料品名表 WHERE 类别 = ? AND 类别2 IS NOT NULL "
                                            "ORDER BY 类别2"),
                             {platform::trimmedText(category)})
                .texts();
        },
        QStringList());
}

QStringList BudgetExecution::materialNames(const QString& category, const QString& subclass)
{
    Conditions w;
    // A sub-class narrows the list only together with a class; given alone it is ignored and all
    // names are listed.
    if (!common::isBlank(category)) {
        w.add("类别 = ?", platform::trimmedText(category));
        if (!common::isBlank(subclass))
            w.add("类别2 = ?", platform::trimmedText(subclass));
    }
    const QString where = w.sql.isEmpty() ? QString() : w.where();
    return common::readOr(
        [&] {
            return db_.query(QStringLiteral("SELECT DISTINCT 品名 FROM 材料品名表") + where + QStringLiteral(" ORDER BY 品名"),
                             w.params)
                .texts();
        },
        QStringList());
}

std::vector<std::pair<QString, QString>> BudgetExecution::effectiveBudgets(const QString& site)
{
    const common::SqlFragment scope = session_.siteScope(QStringLiteral("b.工地名称"));
    // The site's placeholder stands before the scope's text in the statement, so its value must
    // come first and the scope's values after it.
    QVariantList params{platform::trimmedText(site)};
    params << scope.params;
    return common::readOr(
        [&] {
            // A budget has a row for each of its lines, so DISTINCT reduces them to one entry per
            // number and name.
            const Rows rows = db_.query(
                QStringLiteral("SELECT DISTINCT b.编号, b.预算名称 FROM 材料预算表 b JOIN 采购计划审核表 s ON s.计划编号 = b.编号 "
                               "WHERE s.状态 = 1 AND b.工地名称 = ? AND")
                    + scope.sql + QStringLiteral(" ORDER BY b.编号"),
                params);
            std::vector<std::pair<QString, QString>> budgets;
            for (int r = 0; r < rows.size(); ++r)
                budgets.emplace_back(textOf(rows.at(r, 0)), textOf(rows.at(r, 1)));
            return budgets;
        },
        std::vector<std::pair<QString, QString>>());
}

} // namespace purchasing
