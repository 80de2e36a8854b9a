/*
 * Checks what a contract query store reads from a test database: the contract list and header,
 * lines against receipts, the merged receipt list, payments and the settlement. The tests fill
 * their own TestDb through the contract fixture or direct inserts, open the store with a user's
 * session and compare the results mostly as strings, often by column position. Column order, row
 * order and number formatting are therefore part of what is pinned. Two tests also count SQL
 * statements, so that a longer contract does not cost more of them.
 */
#include "purchase_contract_fixture.h"
#include "purchasing/purchase_contract_query_store.h"
#include "sqlite_statement_count.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

namespace cf = contract_fixture;
using purchasing::PurchaseContractQueryStore;

namespace {

// Puts number and supplier into one string per entry, so a single comparison covers which
// contracts came back and in what order.
QStringList numbersOf(const std::vector<purchasing::ContractListEntry>& entries)
{
    QStringList numbers;
    for (const auto& e : entries)
        numbers << e.number + u':' + e.supplier;
    return numbers;
}

// Writes the contract's lines as quantity@amount in their order, then the unmatched materials with
// a leading +. arg() prints a double with six significant digits, so 1234.567 reads 1234.57 here;
// finer differences show only in the totals.
QString actualsOf(const purchasing::ContractQueryLines& lines)
{
    QStringList parts;
    for (const auto& line : lines.lines)
        parts << QString("%1@%2").arg(line.actual.quantity).arg(line.actual.amount);
    for (const auto& extra : lines.unmatched)
        parts << QString("+%1 %2 %3@%4").arg(extra.material.name, extra.material.spec).arg(extra.quantity).arg(extra.amount);
    return parts.join(u' ');
}

} // namespace

class PurchaseContractQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsTheUsersSitesAndFindsLiterally();
    void linesAgainstWhatWasReceived();
    void receiptsMergeFourTablesInOneStatement();
    void paymentsAndSettlementInEveryState();
};

void PurchaseContractQueryTest::listsTheUsersSitesAndFindsLiterally()
{
    TestDb t;
    cf::ContractRow row;
    cf::addContract(t.db(), row);
    // The row is reused, so a field not assigned again keeps its last value: the fourth contract
    // still has the supplier 1000钢材 and differs from the third in number and site.
    row.number = "GXHT240315002";
    row.supplier = "100%钢材";
    cf::addContract(t.db(), row);
    row.number = "GXHT240315003";
    row.supplier = "1000钢材";
    cf::addContract(t.db(), row);
    row.number = "GXHT240315004";
    row.site = "二号工地";
    cf::addContract(t.db(), row);

    const common::Session session = cf::user("王五");
    PurchaseContractQueryStore store(t.db(), session);
    QCOMPARE(numbersOf(store.contracts()),
             QStringList({"GXHT240315001:宏达建材", "GXHT240315002:100%钢材", "GXHT240315003:1000钢材"}));
    // Outer blanks are trimmed and the percent sign is matched as a character. Taken as a LIKE
    // wildcard, 0% would also let in 1000钢材.
    QCOMPARE(numbersOf(store.contracts("  0% ")), QStringList({"GXHT240315002:100%钢材"}));
    QCOMPARE(numbersOf(store.contracts("315001")), QStringList({"GXHT240315001:宏达建材"}));
    // The one contract with this text is at the site that the unfiltered list left out, so a
    // search must not bring it up either.
    QCOMPARE(numbersOf(store.contracts("二号")), QStringList());

    const std::optional<purchasing::ContractQueryHeader> header = store.header(" GXHT240315001 ");
    QVERIFY(header);
    QCOMPARE(header->fields.size(), 23);
    // Fields are read by position: 8 is the supplier, 15 the stored total, 18 the date.
    QCOMPARE(header->fields.at(8), QString("宏达建材"));
    QCOMPARE(header->fields.at(15), QString("1300"));
    QCOMPARE(header->fields.at(18), QString("2024-03-15"));
    QCOMPARE(header->settled, std::optional<bool>(false));
    QVERIFY(!store.header("GXHT249999999"));
}

// Each material counts once, whatever its review state: the second line of
// one (品名, 规格) takes nothing, what no line names shows on its own, a
// line of another class takes nothing.
void PurchaseContractQueryTest::linesAgainstWhatWasReceived()
{
    TestDb t;
    cf::addContract(t.db(), {});
    const QString number = "GXHT240315001";
    // The second line repeats the first one's material, the third has null unit, quantity, price
    // and amount, and the fourth names the same material under another class.
    cf::addLines(t.db(), number,
             {{"大材", "钢筋", "Φ12", "吨", 10, 100, 1000},
              {"大材", "钢筋", "Φ12", "吨", 5, 60, 300},
              {"零星材料", "铁丝", "8#", QVariant(), QVariant(), QVariant(), QVariant()},
              {"其它", "钢筋", "Φ12"}});
    cf::addReceipt(t.db(), {"材料入库表", "RK001", "钢筋", "Φ12", 10, 1000});
    // The trailing 0 marks a receipt that has not passed review, yet it counts: quantities 10 + 5
    // and amounts 1000 + 300 give the first line its 15@1300.
    cf::addReceipt(t.db(), {"大材直进直出表", "ZC001", "钢筋", "Φ12", 5, 300, 0});
    cf::addReceipt(t.db(), {"零星材料入库表", "LR001", "铁丝", "8#", 1, 1234.567});
    cf::addReceipt(t.db(), {"零星材料直进直出表", "LZ001", "铁钉", "2寸", 2, 1});
    // Same material on another contract number, so its 7 and 700 must stay out of the figures
    // below.
    cf::addReceipt(t.db(), {"材料入库表", "RK002", "钢筋", "Φ12", 7, 700, 1, "GXHT240315009"});

    const common::Session session = cf::user("王五");
    PurchaseContractQueryStore store(t.db(), session);
    SqliteStatementCount statements(t.db());
    const purchasing::ContractQueryLines lines = store.lines(number);
    const int fewLines = statements.take();
    QCOMPARE(actualsOf(lines), QString("15@1300 0@0 1@1234.57 0@0 +铁钉 2寸 2@1"));
    // A null unit is shown as 无 and null numbers as 0.
    QCOMPARE(lines.lines.at(2).cells, QStringList({"零星材料", "", "铁丝", "8#", "无", "0", "0", "0"}));
    QCOMPARE(lines.unmatched.at(0).unit, QString("吨"));
    // The first two lines give 1300 and the null amount counts as zero; the other 1000 comes from
    // the fourth line, whose amount is left to the fixture.
    QCOMPARE(lines.contractTotal, 2300.0);
    // The total adds the amounts before any rounding and includes the unmatched 铁钉, worth 1.
    QCOMPARE(lines.actualTotal, 1300 + 1234.567 + 1);
    QVERIFY(store.lines("GXHT249999999").lines.empty());

    // The lines and what was received on them are read in the same few
    // statements however many lines the contract has.
    for (int i = 0; i < 30; ++i)
        cf::addLines(t.db(), number, {{i % 2 ? "大材" : "零星材料", QString("砖%1").arg(i), "标准"}});
    // Discards the statements of the inserts above, so that the next take() covers the lines()
    // call alone.
    statements.take();
    QCOMPARE(int(store.lines(number).lines.size()), 34);
    QCOMPARE(statements.take(), fewLines);
    // The exact number is pinned for SQLite; on another backend the count only has to stay the
    // same as the contract grows.
    if (t->backend() == platform::Backend::SQLite)
        QCOMPARE(fewLines, 2);
}

void PurchaseContractQueryTest::receiptsMergeFourTablesInOneStatement()
{
    TestDb t;
    cf::addContract(t.db(), {});
    const QString number = "GXHT240315001";
    const common::Session session = cf::user("王五");
    PurchaseContractQueryStore store(t.db(), session);
    SqliteStatementCount statements(t.db());

    cf::addReceipt(t.db(), {"零星材料入库表", "LR001", "铁丝", "8#", 1, 10});
    cf::addReceipt(t.db(), {"材料入库表", "RK001", "钢筋", "Φ12", 2, 20, 0});
    cf::addReceipt(t.db(), {"大材直进直出表", "ZC001", "砂", "中砂", 3, 30});
    cf::addReceipt(t.db(), {"零星材料直进直出表", "LZ001", "铁钉", "2寸", 4, 40});
    cf::addReceipt(t.db(), {"材料入库表", "RK002", "钢筋", "Φ12", 9, 90, 1, "GXHT240315009"});
    statements.take();
    std::vector<QStringList> rows = store.receipts(" " + number);
    const int fewRows = statements.take();
    QStringList numbers;
    for (const QStringList& r : rows)
        numbers << r.at(0) + u':' + r.at(7);
    // Rows from the four tables are interleaved by descending number, neither table by table nor
    // in the order of insertion. RK001 is listed despite its review flag of 0; RK002 belongs to
    // another contract.
    QCOMPARE(numbers, QStringList({"ZC001:3", "RK001:2", "LZ001:4", "LR001:1"}));
    QCOMPARE(rows.front(), QStringList({"ZC001", "宏达建材", "2024-03-20", "砂", "中砂", "吨", "10", "3", "30"}));

    // Forty more receipts, twenty in each of two tables, bring the list from 4 to 44.
    for (int i = 0; i < 40; ++i)
        cf::addReceipt(t.db(), {i % 2 ? "材料入库表" : "零星材料入库表", QString("R%1").arg(i), "砖", "标准", 1, 1});
    statements.take();
    rows = store.receipts(number);
    QCOMPARE(int(rows.size()), 44);
    QCOMPARE(statements.take(), fewRows);
    if (t->backend() == platform::Backend::SQLite)
        QCOMPARE(fewRows, 1);
}

// Every payment on the contract and its settlement, whatever their review
// state, each with its state: a contract settled at a level still under
// review shows its settlement.
void PurchaseContractQueryTest::paymentsAndSettlementInEveryState()
{
    TestDb t;
    cf::addContract(t.db(), {});
    const QString number = "GXHT240315001";
    // One flag sets both the review text and the numeric state, so the two columns cannot disagree
    // in a test row.
    auto pay = [&](const QString& wage, const QVariant& contract, int effective, double amount) {
        t->exec("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 经办人, 审核状态, 状态, 级别, "
                "合同编号) VALUES (?, ?, '宏达建材', '现金', ?, '预付款', '一号工地', '张三', ?, ?, 1, ?)",
                {wage, QDate(2024, 3, 21), amount, effective ? "通过" : "未审核", effective, contract});
    };
    pay("FK240321001", number, 1, 500);
    pay("FK240321002", number, 0, 600);
    // This payment names no contract and the next names another one, so two of the four are left.
    pay("FK240321003", QVariant(), 1, 700);
    pay("FK240321004", "GXHT240315009", 1, 800);
    auto settle = [&](const QString& settlement, int effective, double amount) {
        t->exec("INSERT INTO 供应商结算表(编号, 合同编号, 姓名, 工地名称, 入库未付款金额, 已付款金额, 结算金额, 付款标志, 经办人, "
                "审核状态, 状态, 级别, 结算日期) VALUES (?, ?, '宏达建材', '一号工地', 1300, 500, ?, '未付', '张三', ?, ?, 1, ?)",
                {settlement, number, amount, effective ? "通过" : "未审核", effective, QDate(2024, 3, 25)});
    };
    const common::Session session = cf::user("王五");
    PurchaseContractQueryStore store(t.db(), session);
    QVERIFY(!store.settlement(number));
    settle("GJS240325001", 0, 900);

    const std::vector<QStringList> payments = store.payments(number);
    QCOMPARE(int(payments.size()), 2);
    QCOMPARE(payments.front().mid(0, 8),
             QStringList({"FK240321001", "宏达建材", number, "一号工地", "预付款", "", "现金", "500"}));
    QCOMPARE(payments.front().at(14), QString("通过"));
    QCOMPARE(payments.back().at(0), QString("FK240321002"));
    QCOMPARE(payments.back().at(14), QString("未审核"));
    // The settlement was stored with flag 0 and is still returned. Position 2 holds its amount, 8
    // its review state and 12 its own number.
    const std::optional<QStringList> settlement = store.settlement(number);
    QVERIFY(settlement);
    QCOMPARE(settlement->at(2), QString("900"));
    QCOMPARE(settlement->at(8), QString("未审核"));
    QCOMPARE(settlement->at(12), QString("GJS240325001"));
}

// The class has Q_OBJECT inside a .cpp file, so its moc output has to be included here, after the
// class definition.
QUARROW_TEST(PurchaseContractQueryTest)
#include "purchase_contract_query_test.moc"
