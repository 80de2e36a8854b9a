/*
 * Fills a fresh database for each case, runs CounterpartStore as a user limited to certain sites,
 * and checks the returned grids against amounts worked out by hand from the inserted rows.
 * Subcontractor and employee accounts come back as sections stacked in a single grid and are read
 * by section title. Supplier payables come back as one flat list closed by a total row, and the
 * store also writes them to a work table that it names itself. In these cases a document counts
 * only with 状态 1 and only at a site the user holds.
 */
#include "counterpart_fixtures.h"
#include "common/messages.h"
#include "common/work_table.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

namespace cf = counterpart_fixtures;
namespace wf = works_settlement_fixtures;
using contracts::CounterpartStore;
using contracts::LedgerRowKind;

namespace {

// The default accountant holds kAccountSite alone, so a document put at kAccountOther must stay
// out of the result; a test that wants both sites passes them to accountantOf().
const QString kAccountSite = contract_fixtures::kSite;
const QString kAccountOther = contract_payment_fixtures::kPaymentOtherSite;
const QString kAccountContract = contract_payment_fixtures::kPaid;

common::Session accountantOf(QStringList sites = {contract_fixtures::kSite})
{
    return contract_fixtures::user(contract_fixtures::kMaker, std::move(sites));
}

// An absent section gives an empty list, so comparing the whole row fails cleanly. Tests that
// index into the result compare the section titles first, which ends the test before at() can run
// past the end.
QStringList lastLedgerRow(const std::vector<contracts::LedgerRow>& rows)
{
    return rows.empty() ? QStringList() : rows.back().cells;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot it is named after. Each test builds its own TestDb, so none relies on what
// another left behind.
class CounterpartStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contractWithoutDocumentsOwesAmountLessRetention();
    void effectiveSettlementOwesWhatWasNotPaidAfterIt();
    void sectionsInOrderWithoutUnreviewedDocuments();
    void contractOutsideTheUsersProjectsIsRefused();
    void payables_data();
    void payables();
    void payablesTotalAddsRowsRoundedToCents();
    void aPaymentAgainstASettlementNotYetSettledCountsTwice();
    void employeeLedgerSectionsInOrder();
    void settlementOfNothingSaysWhatBecameDebt();
    void employeeLedgerTellsNamesakesApartByNumber_data();
    void employeeLedgerTellsNamesakesApartByNumber();
    void partyContractsAndNames();
    void withoutTheRightNothingIsRead();
};

void CounterpartStoreTest::contractWithoutDocumentsOwesAmountLessRetention()
{
    TestDb t;
    contract_payment_fixtures::addPaidContract(t.db());
    const common::Session session = accountantOf();
    // The leading blank still finds the contract, so the number is trimmed before the lookup.
    const contracts::LedgerOutcome out = CounterpartStore(t.db(), session).subcontractorLedger(QStringLiteral(" ") + kAccountContract);
    QVERIFY(!out.refused());
    QCOMPARE(out.grid.widths.size(), 14);
    QCOMPARE(cf::sectionTitles(out.grid), QStringList({"合同", "合同汇总"}));
    // The contract section opens with its data row, unlike 合同付款, which opens with column titles;
    // hence front() here.
    const QStringList contract = cf::sectionRows(out.grid, "合同").front().cells;
    QCOMPARE(contract.mid(0, 3), QStringList({"1", kAccountContract, kAccountSite}));
    QCOMPARE(contract.at(7), QString("100000"));
    QCOMPARE(contract.at(13), QString("未结算"));
    // After the row number come amount, retention, increases, decreases, claims, rewards, paid and
    // still owed: 100000 − 5000 = 95000.
    QCOMPARE(lastLedgerRow(cf::sectionRows(out.grid, "合同汇总")),
             QStringList({"1", "100000", "5000", "0", "0", "0", "0", "0", "95000"}));
}

// The settlement stands for everything before it: what is paid against it
// afterwards is all that counts.
void CounterpartStoreTest::effectiveSettlementOwesWhatWasNotPaidAfterIt()
{
    TestDb t;
    contract_payment_fixtures::addPaidContract(t.db());
    wf::addContractDocument(t.db(), "合同付款表", 1, 10000, 1);
    wf::addContractDocument(t.db(), "合同付款表", 2, 30000, 1, contracts::kSettlementPayment);
    wf::addContractDocument(t.db(), "合同付款表", 3, 20000, 1, contracts::kSettlementPayment);
    wf::addContractDocument(t.db(), "合同付款表", 4, 7000, 0, contracts::kSettlementPayment);
    contract_payment_fixtures::settlePaidContract(t.db(), 80000);
    const common::Session session = accountantOf();
    const contracts::LedgerOutcome out = CounterpartStore(t.db(), session).subcontractorLedger(kAccountContract);
    QCOMPARE(cf::sectionTitles(out.grid), QStringList({"合同", "合同付款", "合同结算"}));
    const auto payments = cf::sectionRows(out.grid, "合同付款");
    QCOMPARE(payments.size(), size_t(4));   // titles and the three effective payments
    QCOMPARE(payments.front().kind, LedgerRowKind::ColumnTitles);
    const QStringList settled = lastLedgerRow(cf::sectionRows(out.grid, "合同结算"));
    QCOMPARE(settled.at(10), QString("80000"));
    // Paid after the settlement: 30000 + 20000 = 50000, leaving 80000 − 50000 = 30000. The first
    // 10000 is listed among the payments but not counted here, as it was not added as
    // kSettlementPayment; the 7000 has 状态 0 and appears in neither place.
    QCOMPARE(settled.mid(12), QStringList({"50000", "30000"}));

    // A settlement still waiting for its review does not count.
    t->exec("UPDATE 合同结算表 SET 状态 = 0");
    const contracts::LedgerOutcome before = CounterpartStore(t.db(), session).subcontractorLedger(kAccountContract);
    QCOMPARE(cf::sectionTitles(before.grid), QStringList({"合同", "合同付款", "合同汇总"}));
    // The summary now stands where the settlement stood, and all effective payments count,
    // whatever their class: 100000 − 5000 − 10000 − 30000 − 20000 = 35000.
    QCOMPARE(lastLedgerRow(cf::sectionRows(before.grid, "合同汇总")).at(8), QString("35000"));
}

void CounterpartStoreTest::sectionsInOrderWithoutUnreviewedDocuments()
{
    TestDb t;
    contract_payment_fixtures::addPaidContract(t.db());
    wf::addContractDocument(t.db(), "合同变更表", 1, 2000, 1, contracts::kIncrease);
    wf::addContractDocument(t.db(), "合同变更表", 2, 500, 1, contracts::kDecrease);
    wf::addContractDocument(t.db(), "合同变更表", 3, 900, 0, contracts::kIncrease);
    wf::addContractDocument(t.db(), "合同索赔表", 1, 300, 1);
    wf::addContractDocument(t.db(), "合同奖励表", 1, 100, 1);
    wf::addContractDocument(t.db(), "合同奖励表", 2, 800, 0);
    wf::addContractDocument(t.db(), "合同付款表", 1, 1000, 1);
    const common::Session session = accountantOf();
    const contracts::LedgerOutcome out = CounterpartStore(t.db(), session).subcontractorLedger(kAccountContract);
    // A kind of document gets its section only when it has an effective row; otherwise even the
    // title is left out, as in the first test.
    QCOMPARE(cf::sectionTitles(out.grid), QStringList({"合同", "合同变更", "合同索赔", "合同奖励", "合同付款", "合同汇总"}));
    const auto changes = cf::sectionRows(out.grid, "合同变更");
    QCOMPARE(changes.size(), size_t(3));
    QCOMPARE(changes.at(2).cells.at(0), QString("2"));   // numbered within the section
    QCOMPARE(cf::sectionRows(out.grid, "合同奖励").size(), size_t(2));
    // 100000 − 5000 + 2000 − 500 − 300 + 100 − 1000, as the settlement computes it.
    QCOMPARE(lastLedgerRow(cf::sectionRows(out.grid, "合同汇总")),
             QStringList({"1", "100000", "5000", "2000", "500", "300", "100", "1000", "95300"}));
}

void CounterpartStoreTest::contractOutsideTheUsersProjectsIsRefused()
{
    TestDb t;
    contract_payment_fixtures::addPaidContract(t.db(), kAccountContract, QStringLiteral("分包合同"), 1000, 80, 0, true, kAccountOther);
    const common::Session session = accountantOf();
    CounterpartStore store(t.db(), session);
    // The first contract exists at another site, the second number was never inserted. Both get
    // the same message, so the refusal does not tell the user which case it was.
    for (const QString& number : {kAccountContract, QStringLiteral("FBHT000000000")}) {
        const contracts::LedgerOutcome out = store.subcontractorLedger(number);
        QCOMPARE(out.refusal.message, CounterpartStore::kContractNotInScope);
        QVERIFY(out.grid.rows.empty());
    }
}

void CounterpartStoreTest::payables_data()
{
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QStringList>("rows");   // 单位名称|工地名称|应付|已付|未付, in creation order
    // The site is written out, so these rows match only while kAccountSite is 一号工地. For the first
    // supplier 应付 is 1000 + 200 + 30 + 20 delivered plus 500 settled = 1750, 已付 is 250 + 150 =
    // 400, and 1750 − 400 = 1350 is left.
    const QStringList all = {cf::kSupplier + "|一号工地|1750|400|1350", cf::kOtherSupplier + "|一号工地|0|300|-300"};
    QTest::newRow("every supplier, the user's sites") << QString() << QString() << all;
    QTest::newRow("one supplier") << cf::kOtherSupplier << QString() << all.mid(1);
    QTest::newRow("one site") << QString() << kAccountSite << all;
    // Asking for a site the user does not hold is not refused: payables() expects an ordinary
    // outcome with the total row alone.
    QTest::newRow("a site outside the user's") << QString() << kAccountOther << QStringList();
}

// Unpaid effective deliveries of the four tables and effective settlements
// are payable; payments after a settlement and payments not yet settled are
// paid; an advance alone leaves a negative rest; the other site stays out.
void CounterpartStoreTest::payables()
{
    QFETCH(QString, supplier);
    QFETCH(QString, site);
    QFETCH(QStringList, rows);
    TestDb t;
    cf::addDelivery(t.db(), "材料入库表", cf::kSupplier, kAccountSite, 1000);
    // This delivery and the next each differ from the first in one flag: 999 is already paid and
    // 888 is not effective, so neither may reach 应付.
    cf::addDelivery(t.db(), "材料入库表", cf::kSupplier, kAccountSite, 999, "已付");
    cf::addDelivery(t.db(), "材料入库表", cf::kSupplier, kAccountSite, 888, "未付", 0);
    cf::addDelivery(t.db(), "大材直进直出表", cf::kSupplier, kAccountSite, 200);
    cf::addDelivery(t.db(), "零星材料入库表", cf::kSupplier, kAccountSite, 30);
    cf::addDelivery(t.db(), "零星材料直进直出表", cf::kSupplier, kAccountSite, 20);
    cf::addDelivery(t.db(), "材料入库表", cf::kSupplier, kAccountOther, 5000);
    cf::addSupplierSettlement(t.db(), cf::kSupplier, kAccountSite, 500);
    cf::addSupplierPayment(t.db(), cf::kSupplier, kAccountSite, 250, "结算付款", 1);
    cf::addSupplierPayment(t.db(), cf::kSupplier, kAccountSite, 150, "应付");
    cf::addSupplierPayment(t.db(), cf::kSupplier, kAccountSite, 600, "应付", 1);   // covered by the settlement
    cf::addSupplierPayment(t.db(), cf::kSupplier, kAccountSite, 70, "应付", 0, 0);  // not yet effective
    cf::addSupplierPayment(t.db(), cf::kOtherSupplier, kAccountSite, 300, "预付");
    const common::Session session = accountantOf();
    CounterpartStore store(t.db(), session);
    const contracts::LedgerOutcome out = store.supplierPayables(supplier, site);
    QVERIFY(!out.refused());
    QStringList shown;
    // The last row is the total, so the loop stops one short; written as i + 1 < size(), the
    // unsigned count cannot wrap when there are no rows. The row number in cell 0 is cut off by
    // mid(1).
    for (size_t i = 0; i + 1 < out.grid.rows.size(); ++i)
        shown << out.grid.rows.at(i).cells.mid(1).join(u'|');
    QCOMPARE(shown, rows);
    QCOMPARE(out.grid.rows.back().cells.at(0), CounterpartStore::kTotalCaption);
    // The work table holds what the grid shows, row by row under the grid's
    // numbers, its rest filled for the report.
    const platform::Rows table = t->query(
        QStringLiteral("SELECT ID, 单位名称, 工地名称, 未付款 FROM %1 ORDER BY ID").arg(store.payablesTable()));
    // The total is in the grid only, so the table is as long as the expected rows, and row r of
    // one stands beside row r of the other. A filter that matches nothing must leave the table
    // empty.
    QCOMPARE(table.size(), rows.size());
    for (int r = 0; r < table.size(); ++r) {
        const QStringList cells = out.grid.rows.at(size_t(r)).cells;
        QCOMPARE(table.at(r, 0).toString(), cells.at(0));
        QCOMPARE(table.at(r, 1).toString() + u'|' + table.at(r, 2).toString(), cells.mid(1, 2).join(u'|'));
        QCOMPARE(table.at(r, 3).toDouble(), cells.at(5).toDouble());
    }
}

void CounterpartStoreTest::payablesTotalAddsRowsRoundedToCents()
{
    TestDb t;
    cf::addDelivery(t.db(), "材料入库表", cf::kSupplier, kAccountSite, 0.004);
    cf::addDelivery(t.db(), "材料入库表", cf::kOtherSupplier, kAccountSite, 0.004);
    cf::addDelivery(t.db(), "材料入库表", QStringLiteral("三江水泥"), kAccountSite, 10.126);
    const common::Session session = accountantOf();
    const contracts::LedgerOutcome out = CounterpartStore(t.db(), session).supplierPayables({}, {});
    // Three suppliers and the total: a supplier owed 0.004, less than half a cent, still has a
    // row.
    QCOMPARE(out.grid.rows.size(), size_t(4));
    QCOMPARE(out.grid.rows.back().cells, QStringList({"合计：", "", "", "10.13", "0", "10.13"}));
    const contracts::LedgerOutcome none = CounterpartStore(t.db(), session).supplierPayables("无此供应商", {});
    // With no supplier matching, the total row is still there and shows zeros.
    QCOMPARE(none.grid.rows.size(), size_t(1));
    QCOMPARE(none.grid.rows.back().cells.mid(3), QStringList({"0", "0", "0"}));
}

// A payment against a settlement that is itself not yet settled is paid
// twice over, as the ledger has it; among the pairs of payments alone, one
// with a payment against a settlement comes first, whatever the names. A
// settled payment of another class pays nothing here, and a pair with only
// such payments is not listed.
void CounterpartStoreTest::aPaymentAgainstASettlementNotYetSettledCountsTwice()
{
    TestDb t;
    cf::addSupplierPayment(t.db(), QStringLiteral("A供应商"), kAccountSite, 10, "应付");
    cf::addSupplierPayment(t.db(), QStringLiteral("A供应商"), kAccountSite, 99, "预付", 1);
    cf::addSupplierPayment(t.db(), QStringLiteral("0供应商"), kAccountSite, 40, "应付", 1);
    cf::addSupplierPayment(t.db(), QStringLiteral("B供应商"), kAccountSite, 20, "结算付款");
    cf::addSupplierPayment(t.db(), QStringLiteral("B供应商"), kAccountSite, 5, "结算付款", 1);
    const common::Session session = accountantOf();
    const contracts::LedgerOutcome out = CounterpartStore(t.db(), session).supplierPayables({}, {});
    QStringList shown;
    for (size_t i = 0; i + 1 < out.grid.rows.size(); ++i)
        shown << out.grid.rows.at(i).cells.mid(1).join(u'|');
    // B's unsettled 20 counts once as a payment against a settlement and once as a payment not yet
    // settled, the settled 5 only as the first: 20 + 20 + 5 = 45. A has 10, since its settled
    // advance of 99 is neither. 0供应商 has only a settled 应付 and drops out. B leads although A was
    // inserted first and sorts first by name.
    QCOMPARE(shown, (QStringList{"B供应商|一号工地|0|45|-45", "A供应商|一号工地|0|10|-10"}));
}

void CounterpartStoreTest::employeeLedgerSectionsInOrder()
{
    TestDb t;
    cf::addEmployeeDocuments(t.db(), kAccountSite);
    // Same worker and site, but 状态 0: none of these three documents may show in any section.
    cf::addEmployeeDocuments(t.db(), kAccountSite, 0);
    cf::addEmployeeDocuments(t.db(), kAccountOther);
    t->exec("INSERT INTO 还款表(编号, 日期, 还款人, 还款类别, 还款金额, 经办人, 工地名称, 状态, 级别) "
            "VALUES ('HK1', '2024-03-05', ?, '收入', 200, '张三', ?, 1, 1)",
            {cf::kWorker, kAccountSite});
    t->exec("INSERT INTO 员工工资结算表(编号, 姓名, 结算日期, 基本工资, 欠款金额, 应付金额, 已付金额, 结算扣款, 结算奖励, 结算金额, "
            "工地名称, 状态, 级别) VALUES ('GJ1', ?, '2024-04-01', 3000, 300, 3000, 0, 0, 0, 2700, ?, 1, 1)",
            {cf::kWorker, kAccountSite});
    const common::Session session = accountantOf({kAccountSite, kAccountOther});
    CounterpartStore store(t.db(), session);
    const contracts::LedgerOutcome out = store.employeeLedger(QStringLiteral(" ") + cf::kWorker + " ", {});
    QCOMPARE(cf::sectionTitles(out.grid), QStringList({"借款", "借款还款", "罚款", "工资记录", "工资结算"}));
    // The column titles of the loans are in grid.format, so the loan section holds data rows only:
    // the effective loan of each site.
    QVERIFY(out.grid.format.startsWith("^序号|^编号"));
    QCOMPARE(cf::sectionRows(out.grid, "借款").size(), size_t(2));   // no column titles of its own
    const auto fines = cf::sectionRows(out.grid, "罚款");
    QCOMPARE(fines.front().kind, LedgerRowKind::ColumnTitles);
    QCOMPARE(fines.size(), size_t(3));
    // 备注 was inserted as NULL. A null and an empty QString compare equal, so this asks only that
    // the cell has no text.
    QCOMPARE(fines.at(1).cells.at(4), QString());   // an empty reason

    // One site; the other site's documents and the loans of nobody else.
    const contracts::LedgerOutcome atOther = store.employeeLedger(cf::kWorker, kAccountOther);
    // The repayment and the wage settlement were inserted for kAccountSite alone, so at the other
    // site their sections disappear, titles included.
    QCOMPARE(cf::sectionTitles(atOther.grid), QStringList({"借款", "罚款", "工资记录"}));
    // Outside the user's sites nothing shows, and without loans the fixed row is blank.
    const common::Session narrow = accountantOf();
    const contracts::LedgerOutcome none = CounterpartStore(t.db(), narrow).employeeLedger(cf::kWorker, kAccountOther);
    // Unlike the payables, which keep their total row, this grid can have no rows at all, so
    // front() or back() needs a check first.
    QVERIFY(none.grid.rows.empty());
    QCOMPARE(none.grid.format, QString("^|^ |^ |^ |^ |^ |^ |> ||||||"));
}

// A settlement that paid nothing, 3020 drawn beyond his pay having become
// his debt: its row says so under its own title.
void CounterpartStoreTest::settlementOfNothingSaysWhatBecameDebt()
{
    TestDb t;
    // 3220 paid against 200 payable is 3020 too much, stored in 多付转欠款 while 结算金额 is 0. 级别 is 0
    // here and 1 in the test above, yet both settlements are listed, so the ledger does not demand
    // either value.
    t->exec("INSERT INTO 员工工资结算表(编号, 姓名, 结算日期, 基本工资, 欠款金额, 应付金额, 已付金额, 结算扣款, 结算奖励, 结算金额, "
            "工地名称, 多付转欠款, 状态, 级别) VALUES ('GJ1', ?, '2024-04-01', 100, 0, 200, 3220, 0, 0, 0, ?, 3020, 1, 0)",
            {cf::kWorker, kAccountSite});
    const common::Session session = accountantOf();
    const auto rows = cf::sectionRows(CounterpartStore(t.db(), session).employeeLedger(cf::kWorker, {}).grid, "工资结算");
    QCOMPARE(rows.size(), size_t(2));
    const QStringList& titles = rows.at(0).cells;
    const QStringList& cells = rows.at(1).cells;
    // Cells are found by column title, so a column may move. This check comes first because
    // indexOf() gives −1 for an absent title, which at() cannot take.
    QVERIFY2(titles.contains(QStringLiteral("多付转欠款")), qPrintable(titles.join(u'|')));
    QCOMPARE(cells.at(titles.indexOf(QStringLiteral("结算金额"))), QStringLiteral("0"));
    QCOMPARE(cells.at(titles.indexOf(QStringLiteral("多付转欠款"))), QStringLiteral("3020"));
}

// Two 李四 of the site, YG002 and YG004, each with a loan, a fine, a
// repayment, a wage row and a settlement: each is offered by his number,
// and his entry lists his own documents alone; the name lists both men's.
void CounterpartStoreTest::employeeLedgerTellsNamesakesApartByNumber_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("numbers");   // the data rows' 编号, section by section
    QTest::newRow("YG002") << "李四（YG002）" << QStringList{"JK2", "HK2", "FK2", "GZ2", "GJ2"};
    // Sections keep their fixed order, and within each the document of YG002 comes before that of
    // YG004.
    QTest::newRow("the name") << "李四" << QStringList{"JK2", "JK4", "HK2", "HK4", "FK2", "FK4", "GZ2", "GZ4", "GJ2", "GJ4"};
}

void CounterpartStoreTest::employeeLedgerTellsNamesakesApartByNumber()
{
    QFETCH(QString, person);
    QFETCH(QStringList, numbers);
    TestDb t;
    for (const char* number : {"YG002", "YG004"}) {
        const QString employee = QString::fromUtf8(number);
        // The last digit of the employee's number ends up in his document numbers, so a listed
        // number tells whose it is: YG002 gives X2, which REPLACE turns into JK2, HK2 and so on.
        const QString n = employee.right(1);
        const QVariantList values{employee, cf::kWorker, kAccountSite};
        t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES (?, ?, '木工', ?)", values);
        // One list of values serves five inserts, so each statement must name the document number,
        // 员工编号, the name and the site as its first four columns, in this order.
        const QVariantList row{"X" + n, employee, cf::kWorker, kAccountSite};
        t->exec("INSERT INTO 借款表(编号, 员工编号, 借款人, 工地名称, 日期, 借款类别, 借款金额, 状态, 级别) "
                "VALUES (REPLACE(?, 'X', 'JK'), ?, ?, ?, '2024-03-01', '借出', 500, 1, 0)", row);
        t->exec("INSERT INTO 还款表(编号, 员工编号, 还款人, 工地名称, 日期, 还款类别, 还款金额, 状态, 级别) "
                "VALUES (REPLACE(?, 'X', 'HK'), ?, ?, ?, '2024-03-02', '收入', 100, 1, 0)", row);
        t->exec("INSERT INTO 罚款表(编号, 员工编号, 姓名, 工地名称, 日期, 部门, 金额, 状态, 级别) "
                "VALUES (REPLACE(?, 'X', 'FK'), ?, ?, ?, '2024-03-03', '木工', 50, 1, 0)", row);
        t->exec("INSERT INTO 工资表(工资编号, 员工编号, 姓名, 工地名称, 日期, 类别, 支取金额, 状态, 级别) "
                "VALUES (REPLACE(?, 'X', 'GZ'), ?, ?, ?, '2024-03-31', '木工', 3000, 1, 0)", row);
        t->exec("INSERT INTO 员工工资结算表(编号, 员工编号, 姓名, 工地名称, 结算日期, 部门, 结算金额, 状态, 级别) "
                "VALUES (REPLACE(?, 'X', 'GJ'), ?, ?, ?, '2024-04-01', '木工', 0, 1, 0)", row);
    }
    const common::Session session = accountantOf();
    CounterpartStore store(t.db(), session);
    // The text offered here is what employeeLedger() takes as the person, number in full-width
    // brackets. A name borne by one employee is offered bare, as partyContractsAndNames() shows.
    QCOMPARE(store.unitNames(contracts::kUnitEmployee), (QStringList{"李四（YG002）", "李四（YG004）"}));
    QStringList listed;
    for (const contracts::LedgerRow& row : store.employeeLedger(person, {}).grid.rows)
        if (row.kind == LedgerRowKind::Data)
            listed << row.cells.value(1);
    QCOMPARE(listed, numbers);
}

void CounterpartStoreTest::partyContractsAndNames()
{
    TestDb t;
    contract_fixtures::addParties(t.db());
    contract_payment_fixtures::addPaidContract(t.db());
    contract_payment_fixtures::addPaidContract(t.db(), "FBHT090315002", QStringLiteral("分包合同"), 10, 80, 0, true, kAccountOther);
    const common::Session session = accountantOf();
    CounterpartStore store(t.db(), session);
    QCOMPARE(store.contractsOfParty(contract_fixtures::kBuilder), QStringList({kAccountContract}));
    // Each name list keeps to the user's sites: a party by its contracts, a
    // supplier by the documents the payables read, an employee by his site
    // (or none).
    contract_fixtures::addParty(t.db(), "FBS009", QStringLiteral("远方劳务"));
    t.db().exec(QStringLiteral("INSERT INTO 合同表(编号, 合同名称, 工程名称, 乙方编号) VALUES ('FBHT090315009', '分包合同', ?, 'FBS009')"),
                {kAccountOther});
    QCOMPARE(store.unitNames(contracts::kUnitSubcontractor), QStringList({contract_fixtures::kBuilder}));
    t.db().exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 供应商名称) VALUES (1, ?), (2, ?)"),
                {cf::kSupplier, cf::kOtherSupplier});
    // Both suppliers are in 原材料供应商, so their documents decide: a delivery at the user's site lists
    // the first, while a payment at the other site does not list the second.
    cf::addDelivery(t.db(), "零星材料入库表", cf::kSupplier, kAccountSite, 10);
    cf::addSupplierPayment(t.db(), cf::kOtherSupplier, kAccountOther, 10, "预付款");
    QCOMPARE(store.unitNames(contracts::kUnitSupplier), QStringList({cf::kSupplier}));
    t.db().exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工地名称) VALUES ('1', ?, ?), ('2', '王五', ?), ('3', '赵六', NULL)"),
                {cf::kWorker, kAccountSite, kAccountOther});
    QCOMPARE(store.unitNames(contracts::kUnitEmployee), QStringList({cf::kWorker, QStringLiteral("赵六")}));
    // The kind is matched as it stands, so a leading blank yields no names, whereas contract
    // numbers and employee names are trimmed.
    QCOMPARE(store.unitNames(QStringLiteral(" 员工")), QStringList());
    // Two parties of one name name neither.
    contract_fixtures::addParty(t.db(), "FBS003", contract_fixtures::kBuilder);
    // The same call returned a contract above; a second party of that name empties the answer, so
    // the contracts of two parties are never mixed.
    QCOMPARE(store.contractsOfParty(contract_fixtures::kBuilder), QStringList());
}

void CounterpartStoreTest::withoutTheRightNothingIsRead()
{
    TestDb t;
    contract_payment_fixtures::addPaidContract(t.db());
    common::Session session = accountantOf();
    // functionList has one character per function and kFunction counts from 1, hence the − 1. The
    // change comes before the store is made, so the test holds whether the store copies the
    // session or refers to it.
    session.functionList[CounterpartStore::kFunction - 1] = u'0';
    CounterpartStore store(t.db(), session);
    // The contract exists at the user's own site, so only the right can be the cause of this
    // refusal.
    QCOMPARE(store.subcontractorLedger(kAccountContract).refusal.message, common::kNotPermitted);
    QCOMPARE(store.supplierPayables({}, {}).refusal.message, common::kNotPermitted);
    QCOMPARE(store.employeeLedger(cf::kWorker, {}).refusal.message, common::kNotPermitted);
}

// The class is declared in a .cpp file, so the moc output has to be included below it; without
// that the meta-object of the Q_OBJECT class would be undefined.
QUARROW_TEST(CounterpartStoreTest)
#include "counterpart_store_test.moc"
