/*
 * Seeds an empty test database with budget and usage lines of one site, runs BudgetExecution over
 * it and checks the merged rows, their display cells, the totals row and the stored work table.
 * The anonymous-namespace helpers insert the lines and build the conditions; the test slots
 * combine them and compare the results. Lines must be inserted before compute() runs, since it
 * reads them from the database. The cell and totals tests need no database and work on rows built
 * by hand.
 */
#include "common/session.h"
#include "purchasing/budget_execution.h"

#include "generic_plans.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using purchasing::BudgetExecution;
using purchasing::ExecutionConditions;
using purchasing::ExecutionRow;
using platform::Db;

namespace {

const QString kSite = QStringLiteral("一号工地");

// Each call builds an equal session. workTableHoldsResult relies on that: it writes with one
// clerk() and asks a second one for the name of the temp table.
common::Session clerk()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    s.sites = {kSite};
    return s;
}

// The amount is derived from the other two numbers, so 30 at 6 is stored as 180. The category is a
// QVariant so that a test can store NULL in it.
void addBudgetLine(Db& db, const QString& number, const QVariant& category, const QString& name, double quantity,
                   double price, const QString& unit = QStringLiteral("吨"))
{
    // Spec 'A' and the default unit are the same as in addUsage, so a budget line and a usage line
    // of one name describe the same material.
    db.exec(QStringLiteral("INSERT INTO 材料预算表(编号, 日期, 工地名称, 序号, 类别, 品名, 规格, 单位, 预算数量, 预算单价, 预算金额) "
                           "VALUES (?, '2026-03-01', ?, 1, ?, ?, 'A', ?, ?, ?, ?)"),
            {number, kSite, category, name, unit, quantity, price, quantity * price});
}

// One usage line of a table the views read: quantity column, amount.
void addUsage(Db& db, const char* table, const char* quantityColumn, const QString& name, double quantity,
              double amount, const QString& unit = QStringLiteral("吨"), const QString& site = kSite)
{
    // Table and column names cannot be bound as parameters, so they are put into the text; pass
    // only literals. The unit price follows from the amount, 20 / 4 = 5, and a zero quantity
    // stores price 0 instead of dividing by it.
    db.exec(QStringLiteral("INSERT INTO %1(编号, 日期, 工地名称, 品名, 规格, 单位, 类别2, %2, 单价, 金额) "
                           "VALUES ('X1', '2026-03-05', ?, ?, 'A', ?, '', ?, ?, ?)")
                .arg(QString::fromUtf8(table), QString::fromUtf8(quantityColumn)),
            {site, name, unit, quantity, quantity != 0 ? amount / quantity : 0.0, amount});
}

// Compares the name alone and returns the first match, or null. The pointer leads into the
// caller's vector, so that vector must stay alive and unchanged while it is used.
const ExecutionRow* rowOf(const std::vector<ExecutionRow>& rows, const QString& name)
{
    for (const ExecutionRow& r : rows)
        if (r.name == name)
            return &r;
    return nullptr;
}

// Leaves the period unset. An empty category asks for all classes, and an empty budget number for
// all budgets of the site.
std::vector<ExecutionRow> compute(Db& db, const QString& category = {}, const QString& number = {},
                                  const QString& name = {})
{
    ExecutionConditions c;
    c.site = kSite;
    c.category = category;
    c.budgetNumber = number;
    c.name = name;
    // Keep this in one expression: the temporary session ends with the statement, so a
    // BudgetExecution held in a variable would outlive it.
    return BudgetExecution(db, clerk()).compute(c);
}

// An empty optional means no budget or no use, which the cells treat differently from a quantity
// of 0.
ExecutionRow plain(std::optional<double> budgetQuantity, std::optional<double> actualQuantity)
{
    ExecutionRow r;
    r.budgetQuantity = budgetQuantity;
    r.actualQuantity = actualQuantity;
    return r;
}

} // namespace

// Qt runs a slot whose name ends in _data first, then the slot of the same name once for each row
// it added.
class BudgetExecutionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void budgetsOfSiteSumPerMaterial();
    void oneBudgetKeepsItsLines();
    void usageSumsEveryLineOfThePeriod();
    void mergeCases_data();
    void mergeCases();
    void cellsFollowMasks_data();
    void cellsFollowMasks();
    void totalsRowDropsTrailingZeros();
    void workTableHoldsResult();
    void repeatedQueriesArePlannedForTheirSite();
};

// 10 @ 5 and 30 @ 6 in two budgets: one row of 40 at 5.75 for 230; a
// material whose quantities sum to 0 goes.
void BudgetExecutionTest::budgetsOfSiteSumPerMaterial()
{
    TestDb database;
    addBudgetLine(database.db(), "YS260301001", "大材", "钢筋", 10, 5);
    addBudgetLine(database.db(), "YS260301002", "大材", "钢筋", 30, 6);
    addBudgetLine(database.db(), "YS260301001", "大材", "砂", 5, 2);
    addBudgetLine(database.db(), "YS260301002", "大材", "砂", -5, 2);
    const auto rows = compute(database.db(), "大材");
    QCOMPARE(int(rows.size()), 1);
    // 10 × 5 + 30 × 6 = 230, and 230 / 40 = 5.75. The price comes from the sums; the plain mean of
    // the two prices would be 5.50.
    QCOMPARE(*rows[0].budgetQuantity, 40.0);
    QCOMPARE(*rows[0].budgetAmount, 230.0);
    QCOMPARE(*rows[0].budgetPrice, 5.75);
    const QStringList cells = purchasing::executionCells(1, rows[0]);
    QCOMPARE(cells.mid(5, 3), (QStringList{"40.000", "5.75", "230.00"}));
}

// Asking for one budget by number differs from summing the site: the line of YS260301002 stays
// out, and a line with quantity 0 is kept.
void BudgetExecutionTest::oneBudgetKeepsItsLines()
{
    TestDb database;
    addBudgetLine(database.db(), "YS260301001", "大材", "钢筋", 0, 5);
    addBudgetLine(database.db(), "YS260301002", "大材", "水泥", 30, 6);
    addUsage(database.db(), "材料出库表", "总量", "钢筋", 4, 20);
    const auto rows = compute(database.db(), "大材", "YS260301001");
    QCOMPARE(int(rows.size()), 1);   // its zero line stays; the issued 钢筋 merges into it
    const QStringList cells = purchasing::executionCells(1, rows[0]);
    // Overrun is 4 − 0 = 4. The rate would divide by the budget of 0, so its cell stays empty.
    QCOMPARE(cells[11], QStringLiteral("4.000"));
    QCOMPARE(cells[12], QString());
}

// Several lines a day and several days: each line of the period counts
// once; a material whose lines of the period cancel out is no row.
void BudgetExecutionTest::usageSumsEveryLineOfThePeriod()
{
    TestDb database;
    // The price is fixed at 2, so the expected amount is twice the summed quantity.
    const auto issue = [&](const char* day, const QString& name, double quantity) {
        database->exec(QStringLiteral("INSERT INTO 材料出库表(编号, 日期, 工地名称, 品名, 规格, 单位, 类别2, 总量, 单价, 金额) "
                                      "VALUES ('X1', ?, ?, ?, 'A', '吨', '', ?, 2, ?)"),
                       {QString::fromUtf8(day), kSite, name, quantity, quantity * 2});
    };
    // 3 + 4 + 5 = 12. Two of these lines share the start day, so they also show that the start
    // counts and that equal days are not collapsed into one line.
    issue("2026-03-01", QStringLiteral("钢筋"), 3);
    issue("2026-03-01", QStringLiteral("钢筋"), 4);
    issue("2026-03-02", QStringLiteral("钢筋"), 5);
    issue("2026-04-01", QStringLiteral("钢筋"), 100);   // after the period
    issue("2026-03-01", QStringLiteral("砂"), 5);
    issue("2026-03-03", QStringLiteral("砂"), -5);
    ExecutionConditions c;
    c.site = kSite;
    c.category = QStringLiteral("大材");
    c.start = QDate(2026, 3, 1);
    c.end = QDate(2026, 3, 31);
    const auto rows = BudgetExecution(database.db(), clerk()).compute(c);
    QCOMPARE(int(rows.size()), 1);
    QCOMPARE(rows[0].name, QStringLiteral("钢筋"));
    QCOMPARE(*rows[0].actualQuantity, 12.0);
    QCOMPARE(*rows[0].actualAmount, 24.0);
}

void BudgetExecutionTest::mergeCases_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expectCategory");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("budgeted");

    // The setups run once for the class 大材 and once for all classes, and both must give the same
    // row.
    for (const char* category : {"大材", ""}) {
        const QByteArray tag = *category ? QByteArray("bulk ") : QByteArray("all ");
        QTest::newRow((tag + "issue only").constData()) << category << "issue" << "大材" << 5.0 << 25.0 << 5.0 << false;
        // A return alone makes quantity and amount negative, while the price stays positive: −12 /
        // −3 = 4.
        QTest::newRow((tag + "return only").constData()) << category << "return" << "大材" << -3.0 << -12.0 << 4.0 << true;
        // The price is compared as a number, so the row itself must hold 4.42 rounded to two
        // places, not 4.41666….
        QTest::newRow((tag + "10/5/3").constData()) << category << "all three" << "大材" << 12.0 << 53.0 << 4.42 << true;
        QTest::newRow((tag + "two units").constData()) << category << "two units" << "大材" << 2.0 << 6.0 << 3.0 << true;
    }
    // A budget line without a class is expected under 大材. It is run for all classes only.
    QTest::newRow("all null class") << "" << "null class" << "大材" << 5.0 << 25.0 << 5.0 << true;
    QTest::newRow("sundry issue") << "" << "sundry issue" << "零星材料" << 7.0 << 14.0 << 2.0 << false;
}

void BudgetExecutionTest::mergeCases()
{
    QFETCH(QString, category);
    QFETCH(QString, setup);
    QFETCH(QString, expectCategory);
    QFETCH(double, quantity);
    QFETCH(double, amount);
    QFETCH(double, price);
    QFETCH(bool, budgeted);
    TestDb database;
    Db& db = database.db();
    const QString material = QStringLiteral("钢筋");
    // The null QVariant still carries the string type, so the column receives NULL and not an
    // empty text.
    if (budgeted)
        addBudgetLine(db, "YS260301001", setup == "null class" ? QVariant(QMetaType(QMetaType::QString)) : QVariant("大材"),
                      material, 10, 5);
    if (setup == "issue" || setup == "null class")
        addUsage(db, "材料出库表", "总量", material, 5, 25);
    if (setup == "return")
        addUsage(db, "材料退库表", "总量", material, 3, 12);
    // Direct deliveries and issues add, returns subtract: 10 + 5 − 3 = 12 and 30 + 35 − 12 = 53.
    if (setup == "all three") {
        addUsage(db, "大材直进直出表", "总量", material, 10, 30);   // 3.00
        addUsage(db, "材料出库表", "总量", material, 5, 35);       // 7.00 → 35
        addUsage(db, "材料退库表", "总量", material, 3, 12);       // 53 / 12 = 4.42
    }
    if (setup == "two units") {
        // The issue view gives the material under two units: the second replaces.
        addUsage(db, "材料出库表", "总量", material, 4, 8, QStringLiteral("t"));
        addUsage(db, "材料出库表", "总量", material, 2, 6, QStringLiteral("u"));
    }
    // The sundry tables name their quantity column 数量, where the bulk tables have 总量.
    if (setup == "sundry issue")
        addUsage(db, "零星材料出库表", "数量", QStringLiteral("钉子"), 7, 14);
    const auto rows = compute(db, category);
    const ExecutionRow* row = rowOf(rows, setup == "sundry issue" ? QStringLiteral("钉子") : material);
    // Must come before the dereferences below, because rowOf gives null for a missing material.
    QVERIFY(row);
    // In "two units" the budget is in 吨 and the issues in t and u, yet one row is expected, so the
    // unit does not split a material here.
    QCOMPARE(int(rows.size()), 1);
    QCOMPARE(row->category, expectCategory);
    QCOMPARE(*row->actualQuantity, quantity);
    QCOMPARE(*row->actualAmount, amount);
    QCOMPARE(*row->actualPrice, price);
    QCOMPARE(row->budgetQuantity.has_value(), budgeted);
}

void BudgetExecutionTest::cellsFollowMasks_data()
{
    QTest::addColumn<double>("budget");
    QTest::addColumn<double>("actual");
    QTest::addColumn<QString>("overrun");
    QTest::addColumn<QString>("rate");
    // Overrun is actual minus budget, 12 − 10 = 2, and the rate is that over the budget, 2 / 10 =
    // 20%.
    QTest::newRow("over") << 10.0 << 12.0 << "2.000" << "20.00%";
    QTest::newRow("under") << 10.0 << 8.0 << "-2.000" << "-20.00%";
    QTest::newRow("zero budget") << 0.0 << 3.0 << "3.000" << "";
    // The quantity mask shows no zero before the point: 2.5 − 2 gives ".500", not "0.500".
    QTest::newRow("half") << 2.0 << 2.5 << ".500" << "25.00%";
}

void BudgetExecutionTest::cellsFollowMasks()
{
    QFETCH(double, budget);
    QFETCH(double, actual);
    QFETCH(QString, overrun);
    QFETCH(QString, rate);
    const QStringList cells = purchasing::executionCells(3, plain(budget, actual));
    QCOMPARE(cells.size(), 14);
    QCOMPARE(cells[0], QStringLiteral("3"));
    QCOMPARE(cells[11], overrun);
    QCOMPARE(cells[12], rate);
    // Without use, or without a budget, the overrun is empty.
    QCOMPARE(purchasing::executionCells(1, plain(budget, std::nullopt))[11], QString());
    QCOMPARE(purchasing::executionCells(1, plain(std::nullopt, actual))[12], QString());
}

// A missing amount counts as nothing in the sums. 500.004 is rounded to cents and then loses its
// zeros, and the last cell is 500 − 200 = 300. An empty list gives "0", not an empty cell.
void BudgetExecutionTest::totalsRowDropsTrailingZeros()
{
    ExecutionRow budgetOnly;
    budgetOnly.budgetAmount = 200.0;
    ExecutionRow usedOnly;
    usedOnly.actualAmount = 500.004;
    const QStringList cells = purchasing::totalsCells({budgetOnly, usedOnly});
    QCOMPARE(cells[0], QStringLiteral("合计："));
    QCOMPARE(cells[7], QStringLiteral("200"));
    QCOMPARE(cells[10], QStringLiteral("500"));
    QCOMPARE(cells[13], QStringLiteral("300"));
    QCOMPARE(purchasing::totalsCells({})[7], QStringLiteral("0"));
}

void BudgetExecutionTest::workTableHoldsResult()
{
    TestDb database;
    addBudgetLine(database.db(), "YS260301001", "大材", "钢筋", 10, 5);
    addUsage(database.db(), "零星材料直进直出表", "数量", QStringLiteral("钉子"), 2, 4);
    const auto rows = compute(database.db());
    BudgetExecution(database.db(), clerk()).writeWorkTable(rows);
    const platform::Rows stored = database->query(
        QStringLiteral("SELECT 类别, 品名, 预算数量, 实际数量 FROM %1 ORDER BY 行ID").arg(clerk().userTempTable()));
    // The rows come back in the order they were written: the budgeted 钢筋 first, then the
    // unbudgeted 钉子.
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(1, 0).toString(), QStringLiteral("零星材料"));
    // A missing budget has to be stored as NULL; a 0 would read as a budget of nothing.
    QVERIFY(stored.at(1, 2).isNull());
    QCOMPARE(stored.at(1, 3).toDouble(), 2.0);
}

// Queried again and again, the budget and every usage table are read by
// statements planned for the site asked about: none falls to the plan
// PostgreSQL keeps for any site after a statement's fifth run, which takes
// a busy site for the average one.
void BudgetExecutionTest::repeatedQueriesArePlannedForTheirSite()
{
    TestDb database;
    addBudgetLine(database.db(), "YS260301001", "大材", "钢筋", 10, 5);
    addUsage(database.db(), "材料出库表", "总量", "钢筋", 4, 20);
    addUsage(database.db(), "零星材料退库表", "数量", "钉子", 1, 3);
    // Eight runs go past the fifth, after which PostgreSQL may switch a prepared statement to its
    // generic plan. The results are checked in each run, so they must not change with repetition.
    for (int run = 0; run < 8; ++run) {
        const auto rows = compute(database.db());
        QCOMPARE(int(rows.size()), 2);
        QCOMPARE(*rowOf(rows, QStringLiteral("钢筋"))->actualQuantity, 4.0);
        QCOMPARE(*rowOf(rows, QStringLiteral("钉子"))->actualQuantity, -1.0);
    }
    QCOMPARE(genericPlans(database.db(), QStringLiteral("材料预算表")), 0);
    QCOMPARE(genericPlans(database.db(), QStringLiteral("材料出库表")), 0);
    QCOMPARE(genericPlans(database.db(), QStringLiteral("零星材料退库表")), 0);
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output included below has to follow
// it.
QUARROW_TEST(BudgetExecutionTest)

#include "budget_execution_test.moc"
