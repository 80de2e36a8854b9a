/*
 * Runs the cost store against a real test database and checks its figures from the choice of a
 * project or site through to the printed tables. A typical test fills a fresh TestDb, obtains a
 * CostScope, reads items or site figures for it and compares them with amounts worked out by hand.
 * Sheet, per-site list, database view and supplier accounts are also checked against each other,
 * since the same money is reached there by different routes. The settlement tests write through
 * the supplier stores, so they cover what those leave behind for the cost figures as well.
 */
#include "cost_fixture.h"
#include "common/number_format.h"
#include "costs/cost_store.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_settlement_store.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using namespace costs;
namespace fx = cost_fixture;

namespace {

// Unwraps a scope that the test expects to be granted. A refusal ends the whole run through
// qFatal, because QVERIFY returns without a value and so cannot be used in a function that returns
// one.
CostScope scopeOf(CostStore& store, const QString& project, const QString& site)
{
    const auto scoped = store.scope(project, site);
    if (const auto* refusal = std::get_if<common::Refusal>(&scoped))
        qFatal("refused: %s", qPrintable(refusal->message));
    return std::get<CostScope>(scoped);
}

// The sheet's fields 1 to 7, 12, 13 and 14, in that order.
QStringList figures(const SheetTexts& t)
{
    // The total (8), the budget (9) and what is left of it (10) are skipped here. They depend on
    // the other fields or on the budget passed in, and the total is compared separately.
    return {t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[12], t[13], t[14]};
}

} // namespace

// Each slot builds its own TestDb, so rows one test inserts do not reach another. A slot whose
// name ends in _data supplies the rows for the slot of the same name without that ending, which Qt
// Test runs once per row.
class CostStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sums_data();
    void sums();
    void scopeRefusals_data();
    void scopeRefusals();
    void namesWithCommasAndQuotesStayWhole();
    void rentAndDepreciationAccrueToToday();
    void viewRowAgreesWithTheSheet();
    void whatTheSiteOwesIsWhatItsSuppliersAccountsSay();
    void aSettlementOwesWhatPaysItNot_data();
    void aSettlementOwesWhatPaysItNot();
    void aContractSettlementLeftUnpaidStillOwes();
    void viewCountsEachRowOnceInEachFigure();
    void anUndatedRentalLineNamesItsSite();
    void listedSitesByDates_data();
    void listedSitesByDates();
    void budgets();
    void printTables();
};

void CostStoreTest::sums_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("total");
    // These eight figures do not depend on the material method, so both rows of the site share
    // them. The six that are costs add up to 3340: with 1150 + 510 the total is 5000, with 500 +
    // 110 it is 3950. Income and counted payments stay out.
    const QStringList rest{"550.00", "100.00", "70.00", "1000.00", "1000.00", "5500", "620", "250.00"};
    QTest::newRow("site by issue") << fx::kProject << fx::kSiteA << kByIssue
                                   << QStringList{"1150.00", "510.00"} + rest << "5000";
    QTest::newRow("site by receipt") << fx::kProject << fx::kSiteA << kByReceipt
                                     << QStringList{"500.00", "110.00"} + rest << "3950";
    // A site may be chosen without its project. Its total is 10 of issues plus 600 of rent.
    QTest::newRow("site without project") << "" << fx::kSiteB << kByIssue
                                          << QStringList{"10.00", "0.00", "600.00", "0.00", "0.00", "0.00", "0.00",
                                                         "0", "0", "0.00"}
                                          << "610";
    // Every site of the project, the one outside the user's sites too.
    QTest::newRow("project by issue") << fx::kProject << "" << kByIssue
                                      << QStringList{"1165.00", "510.00", "1150.00", "100.00", "70.00", "1000.00",
                                                     "1000.00", "5500", "620", "250.00"}
                                      << "5615";
    // Compared with the row by issue, the 10 and 5 issued at the two other sites drop out, as
    // neither has receipts: 500 + 110 + 1150 + 2170 + 620 = 4550.
    QTest::newRow("project by receipt") << fx::kProject << "" << kByReceipt
                                        << QStringList{"500.00", "110.00", "1150.00", "100.00", "70.00", "1000.00",
                                                       "1000.00", "5500", "620", "250.00"}
                                        << "4550";
}

void CostStoreTest::sums()
{
    QFETCH(QString, project);
    QFETCH(QString, site);
    QFETCH(QString, method);
    QFETCH(QStringList, expected);
    QFETCH(QString, total);
    TestDb t;
    fx::addAll(t.db());
    const common::Session session = fx::user();
    CostStore store(t.db(), session);
    const CostScope scope = scopeOf(store, project, site);
    // The budget is passed as 0 because neither the figures compared here nor the total depend on
    // it.
    const SheetTexts texts = sheetTexts(scope.name, store.items(scope, methodOf(method)), 0, {});
    QCOMPARE(figures(texts), expected);
    QCOMPARE(texts[8], total);
    // The sheet is headed by the narrower choice: the site if there is one, otherwise the project.
    QCOMPARE(texts[0], site.isEmpty() ? project : site);
}

void CostStoreTest::scopeRefusals_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("message");
    // The two blanks stand for a site field that was touched but not filled in; they must count as
    // no choice, not as an unknown site.
    QTest::newRow("neither") << "" << "  " << CostStore::kNoChoice;
    QTest::newRow("a project without sites") << fx::kEmptyProject << "" << CostStore::kNoSites;
    // The site does belong to the project. The refusal comes from the user's own list, although
    // the same site is included when the project is summed as a whole.
    QTest::newRow("a site outside the user's") << fx::kProject << fx::kSiteC << CostStore::kNotListed;
    // Here the user may see the site, but it is not one of the chosen project's.
    QTest::newRow("a site of another project") << fx::kEmptyProject << fx::kSiteA << CostStore::kNotListed;
    QTest::newRow("a site nobody has") << "" << "无名工地" << CostStore::kNotListed;
}

void CostStoreTest::scopeRefusals()
{
    QFETCH(QString, project);
    QFETCH(QString, site);
    QFETCH(QString, message);
    TestDb t;
    fx::addAll(t.db());
    const common::Session session = fx::user();
    CostStore store(t.db(), session);
    const auto scoped = store.scope(project, site);
    QVERIFY(std::holds_alternative<common::Refusal>(scoped));
    QCOMPARE(std::get<common::Refusal>(scoped).message, message);
}

void CostStoreTest::namesWithCommasAndQuotesStayWhole()
{
    TestDb t;
    fx::addAll(t.db());
    const common::Session session = fx::user();
    CostStore store(t.db(), session);
    // Choosing only the project makes the store collect the site names itself, which is where a
    // joined list would fall apart at the comma.
    const CostScope project = scopeOf(store, fx::kQuotedProject, {});
    QCOMPARE(project.sites, QStringList{fx::kQuotedSite});
    QCOMPARE(store.items(project, MaterialMethod::ByIssue).bulk, 7.0);
    // The same site once more, this time named directly. Both routes have to find the 7 issued
    // there.
    QCOMPARE(store.items(scopeOf(store, fx::kQuotedProject, fx::kQuotedSite), MaterialMethod::ByIssue).bulk, 7.0);
}

void CostStoreTest::rentAndDepreciationAccrueToToday()
{
    TestDb t;
    fx::addAll(t.db());
    const common::Session session = fx::user();
    CostStore store(t.db(), session);
    // The third name is not in the register. It gets no entry at all, rather than one full of
    // zeros, hence two results for three names.
    const std::vector<SiteFigures> sites = store.siteFigures({fx::kSiteA, fx::kSiteB, QStringLiteral("无名工地")});
    QCOMPARE(sites.size(), size_t(2));
    QCOMPARE(sites[0].materialRent, 400.0);
    QCOMPARE(sites[1].materialRent, 600.0);
    // 500 stored on a closed stay, 2 × 3 × 20 days on an open one, nothing
    // for a stay that entered today nor for a closed stay stored at 0.
    QCOMPARE(sites[0].n("gdzczjje1"), 500.0);
    // Open stays are kept apart from the stored amounts that come with the view. itemsOf joins the
    // two: 500 + 120 = 620.
    QCOMPARE(sites[0].openDepreciation, 120.0);
    QCOMPARE(itemsOf(sites[0], MaterialMethod::ByIssue).depreciation, 620.0);
    // Two daily rents on one day are two groups, never averaged.
    t->exec(QStringLiteral("INSERT INTO 租赁明细表(编号, 工地名称, 日期, 业务类型, 总量, 日租金) VALUES "
                           "('ZL4', ?, ?, '租', 1, 3), ('ZL5', ?, ?, '租', 3, 1)"),
            {fx::kSiteB, t->serverToday().addDays(-5), fx::kSiteB, t->serverToday().addDays(-5)});
    // Each new line accrues for five days: 1 × 3 × 5 = 15 and 3 × 1 × 5 = 15. Merging them by day
    // would give 4 units at an average rent of 2, that is 40 instead of 30.
    QCOMPARE(store.siteFigures({fx::kSiteB})[0].materialRent, 600.0 + 15 + 15);
}

// The sheet of a site and the site's row of the per-site list are one figure.
void CostStoreTest::viewRowAgreesWithTheSheet()
{
    TestDb t;
    fx::addAll(t.db());
    const common::Session session = fx::user();
    CostStore store(t.db(), session);
    // Both methods are compared because the material cells, the total and the remaining budget
    // change with them.
    for (MaterialMethod method : {MaterialMethod::ByIssue, MaterialMethod::ByReceipt}) {
        const SiteFigures site = store.siteFigures({fx::kSiteA}).at(0);
        // The 10000 is the budget registered for the site. The row reads it from the view while
        // the sheet takes it as an argument, so another value here would break the comparison of
        // cells 12 and 13.
        const SheetTexts sheet = sheetTexts(fx::kSiteA, store.items(scopeOf(store, {}, fx::kSiteA), method), 10000, {});
        const QStringList row = siteRow(1, site, method);
        // Entry c − 2 is the sheet field that shows the same figure as cell c of the row: cell 7,
        // for instance, is depreciation, field 13. The comparison is numeric since the texts
        // differ in format, such as "5500.00" in the row and "5500" on the sheet. Cells 14 and 15
        // have no counterpart on the sheet and are checked below.
        const int sheetFieldOfCell[] = {1, 2, 3, 6, 7, 13, 4, 5, 8, 12, 9, 10};
        for (int c = 2; c < 14; ++c)
            QCOMPARE(row.at(c).toDouble(), sheet[size_t(sheetFieldOfCell[c - 2])].toDouble());
    }
    // The last cell is what the main contract still brings in: 20000 + 100 awarded − 3000 paid −
    // 2500 received = 14600.
    const QStringList row = siteRow(1, store.siteFigures({fx::kSiteA}).at(0), MaterialMethod::ByIssue);
    // 应付款金额: the sub-contract's 4150, less the 310 paid to the two
    // suppliers, who are registered for no kind and so owed nothing.
    QCOMPARE(row.mid(10), (QStringList{"5000.00", "5500.00", "10000.00", "5000.00", "3840.00", "14600.00"}));
}

// 应付款金额's supplier part is what the suppliers' accounts say the site
// owes them: 丙's fixed asset of 500 and rent of 1000 paid in full owe
// nothing; 丁's receipt of 300 less his open 100 (a settled payment and one
// waiting for review take nothing off) owes 200; his purchase contract's
// delivery of 400 less the 150 paid on it owes 250.
void CostStoreTest::whatTheSiteOwesIsWhatItsSuppliersAccountsSay()
{
    TestDb t;
    // Only projects and sites are loaded. The fixture's own documents would add a sub-contract and
    // 310 of supplier payments to the cell under test.
    fx::addProjects(t.db());
    const QDate today = t->serverToday();
    const QString a = fx::kSiteA;
    const QString c = QStringLiteral("丙租赁");
    const QString d = QStringLiteral("丁建材");
    // Both suppliers have a 类别, unlike those of the fixture, so what they deliver does create a
    // debt.
    fx::exec(t.db(), "INSERT INTO 原材料供应商(编号, 供应商名称, 类别) VALUES (3, ?, '00110'), (4, ?, '10000')", {c, d});
    fx::exec(t.db(), "INSERT INTO 固定资产管理表(编号, 工地名称, 供应商名称, 日期, 金额, 付款标志) VALUES ('ZC1', ?, ?, ?, 500, '未付')",
             {a, c, today.addDays(-20)});
    // The rent comes to 10 × 5 × 20 days = 1000. Together with the asset of 500 it is covered
    // exactly by payment FK1 of 1500.
    fx::exec(t.db(), "INSERT INTO 租赁明细表(编号, 工地名称, 姓名, 日期, 业务类型, 总量, 日租金) VALUES ('ZL9', ?, ?, ?, '租', 10, 5)",
             {a, c, today.addDays(-20)});
    // The contract number decides where a receipt is counted: RK7 goes to the open account, RK8 to
    // contract GX1, and payments are split the same way.
    fx::exec(t.db(), "INSERT INTO 材料入库表(编号, 工地名称, 姓名, 日期, 金额, 状态, 付款标志, 合同编号) VALUES "
                     "('RK7', ?, ?, ?, 300, 1, '未付', NULL), ('RK8', ?, ?, ?, 400, 1, '未付', 'GX1')",
             {a, d, today, a, d, today});
    fx::exec(t.db(), "INSERT INTO 供销合同表(编号, 工地名称, 乙方, 付款限额, 合同金额, 状态) VALUES ('GX1', ?, ?, 100, 1000, 1)", {a, d});
    // FK3 is already settled and FK4 not yet effective. If either were taken off, the result would
    // be 250 or 400 instead of 450.
    fx::exec(t.db(), "INSERT INTO 供应商帐目明细(工资编号, 工地名称, 姓名, 支取金额, 付款类别, 状态, 结算标志, 合同编号) VALUES "
                     "('FK1', ?, ?, 1500, '应付', 1, 0, NULL), ('FK2', ?, ?, 100, '应付', 1, 0, NULL), "
                     "('FK3', ?, ?, 200, '应付', 1, 1, NULL), ('FK4', ?, ?, 50, '应付', 0, 0, NULL), "
                     "('FK5', ?, ?, 150, '应付', 1, 0, 'GX1')",
             {a, c, a, d, a, d, a, d, a, d});
    CostStore store(t.db(), fx::user());
    const SiteFigures site = store.siteFigures({a}).at(0);
    // The site has no sub-contract here, so the whole cell is the supplier part and must equal
    // supplierPayable.
    QCOMPARE(siteRow(1, site, MaterialMethod::ByIssue).at(14), QStringLiteral("450.00"));
    QCOMPARE(site.supplierPayable, 450.0);
}

// 丁 is owed 300 of goods less his open 100 at the site. Settling him moves
// what he is owed from his goods and payments onto the settlement: what the
// site owes him is the same until something pays the settlement, a
// settlement payment or, settled as paid, the settlement itself once its
// review passed it.
void CostStoreTest::aSettlementOwesWhatPaysItNot_data()
{
    QTest::addColumn<QString>("paidFlag");
    QTest::addColumn<int>("level");         // the site's level for 供应商结算
    QTest::addColumn<QString>("paidOnIt");  // an effective 结算付款 of it; empty: none
    QTest::addColumn<double>("owed");
    QTest::newRow("left unpaid") << "未付" << 0 << "" << 200.0;
    // Waiting for review makes no difference while nothing is paid: the 200 is owed either on the
    // goods or on the settlement.
    QTest::newRow("left unpaid, waiting for its review") << "未付" << 1 << "" << 200.0;
    QTest::newRow("partly paid by a settlement payment") << "未付" << 0 << "50" << 150.0;
    QTest::newRow("paid off by a settlement payment") << "未付" << 0 << "200" << 0.0;
    QTest::newRow("paid at once") << "已付" << 0 << "" << 0.0;
    // Until the review has passed it, a settlement marked as paid must not clear the debt, so the
    // full 200 stands.
    QTest::newRow("paid at once, waiting for its review") << "已付" << 1 << "" << 200.0;
}

void CostStoreTest::aSettlementOwesWhatPaysItNot()
{
    QFETCH(QString, paidFlag);
    QFETCH(int, level);
    QFETCH(QString, paidOnIt);
    QFETCH(double, owed);
    TestDb t;
    fx::addProjects(t.db());
    const QDate today = t->serverToday();
    const QString a = fx::kSiteA;
    const QString d = QStringLiteral("丁建材");
    fx::exec(t.db(), "INSERT INTO 原材料供应商(编号, 供应商名称, 类别) VALUES (4, ?, '10000')", {d});
    // Receipt and payment are both dated today and so fall into the period settled below, which
    // ends today.
    fx::exec(t.db(), "INSERT INTO 材料入库表(编号, 工地名称, 姓名, 日期, 金额, 状态, 付款标志) VALUES ('RK7', ?, ?, ?, 300, 1, '未付')",
             {a, d, today});
    fx::exec(t.db(), "INSERT INTO 供应商帐目明细(工资编号, 工地名称, 姓名, 日期, 支取金额, 付款类别, 状态, 结算标志) VALUES "
                     "('FK2', ?, ?, ?, 100, '应付', 1, 0)",
             {a, d, today});
    // The review level has to be stored before the settlement is made, as it decides whether that
    // settlement takes effect at once or waits.
    fx::exec(t.db(), "INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供应商结算', ?)", {a, level});
    const common::Session session = fx::user();
    CostStore store(t.db(), session);
    // Reads the figure from the database on every call, so it can be used before and after the
    // settlement.
    const auto owedNow = [&] { return store.siteFigures({a}).at(0).supplierPayable; };
    // The starting point, 300 of goods less the 100 paid. Without this check the rows expecting
    // 200 could pass on a figure that was never right.
    QCOMPARE(owedNow(), 200.0);

    suppliers::SupplierSettlement s;
    s.kind = QStringLiteral("大宗材料");
    s.supplier = d;
    s.site = a;
    s.period = {today.addDays(-30), today};
    s.paidFlag = paidFlag;
    s.way = QStringLiteral("现金");
    s.settledOn = today;
    // Settling goes through the real store and not through inserted rows, so the marks it puts on
    // receipts and payments are those the cost figures have to cope with.
    const common::SaveOutcome settled = suppliers::SupplierSettlementStore(t.db(), session).settle(s);
    QVERIFY2(settled.saved(), qPrintable(settled.refusal.message));
    // The settlement takes over exactly the open balance. If it took the 300 of goods alone, the
    // payment would be lost on the way.
    QCOMPARE(t->scalar(QStringLiteral("SELECT 结算金额 FROM 供应商结算表 WHERE 编号 = ?"), {settled.number}).toDouble(), 200.0);
    if (!paidOnIt.isEmpty()) {
        suppliers::SupplierPayment p;
        p.date = today;
        p.supplier = d;
        p.site = a;
        p.way = QStringLiteral("现金");
        p.amount = paidOnIt;
        p.paymentClass = suppliers::kSettlementPayment;
        // The number ties the payment to this settlement, so it reduces what is left on it: 200 −
        // 50 = 150.
        p.settlement = settled.number;
        const common::SaveOutcome paid = suppliers::SupplierPaymentStore(t.db(), session).save(p);
        QVERIFY2(paid.saved(), qPrintable(paid.refusal.message));
    }
    QCOMPARE(owedNow(), owed);
    // The pattern gives ".00" for 0, the same way the cells of the per-site list show it.
    QCOMPARE(siteRow(1, store.siteFigures({a}).at(0), MaterialMethod::ByIssue).at(14), common::formatNumber(owed, QStringLiteral("###.00")));
}

// A purchase contract settled with 250 left to pay, 100 of it paid since by
// a settlement payment: its deliveries and payments are marked settled, and
// the site still owes the 150 the settlement is not paid.
void CostStoreTest::aContractSettlementLeftUnpaidStillOwes()
{
    TestDb t;
    fx::addProjects(t.db());
    const QDate today = t->serverToday();
    const QString a = fx::kSiteA;
    const QString d = QStringLiteral("丁建材");
    fx::exec(t.db(), "INSERT INTO 原材料供应商(编号, 供应商名称, 类别) VALUES (4, ?, '10000')", {d});
    fx::exec(t.db(), "INSERT INTO 供销合同表(编号, 工地名称, 乙方, 付款限额, 合同金额, 状态, 结算标志) VALUES ('GX2', ?, ?, 100, 1000, 1, 1)",
             {a, d});
    fx::exec(t.db(), "INSERT INTO 材料入库表(编号, 工地名称, 姓名, 日期, 金额, 状态, 付款标志, 结算标志, 合同编号) VALUES "
                     "('RK9', ?, ?, ?, 400, 1, '已付', 1, 'GX2')",
             {a, d, today});
    // The amount of 250 is 400 delivered less the 150 paid before the settlement.
    fx::exec(t.db(), "INSERT INTO 供应商结算表(编号, 合同编号, 姓名, 工地名称, 入库未付款金额, 已付款金额, 结算金额, 付款标志, 状态, 级别) "
                     "VALUES ('GJS1', 'GX2', ?, ?, 400, 150, 250, '未付', 1, 0)",
             {d, a});
    // FK6 is already contained in the settled amount and must not be taken off again. FK7 names
    // the settlement and reduces it to 150. FK8 names it too but is not effective; counting it
    // would leave 120.
    fx::exec(t.db(), "INSERT INTO 供应商帐目明细(工资编号, 工地名称, 姓名, 日期, 支取金额, 付款类别, 状态, 结算标志, 合同编号, 结算编号) "
                     "VALUES ('FK6', ?, ?, ?, 150, '应付', 1, 1, 'GX2', NULL), ('FK7', ?, ?, ?, 100, '结算付款', 1, 1, 'GX2', 'GJS1'), "
                     "('FK8', ?, ?, ?, 30, '结算付款', 0, 1, 'GX2', 'GJS1')",
             {a, d, today, a, d, today, a, d, today});
    CostStore store(t.db(), fx::user());
    QCOMPARE(store.siteFigures({a}).at(0).supplierPayable, 150.0);
}

// A table several figures are summed from: every row counts in each figure
// its conditions pick and in no other, once. The amounts are powers of two,
// so a sum tells which rows it took.
void CostStoreTest::viewCountsEachRowOnceInEachFigure()
{
    // The rows are made for this test alone, since the fixture's amounts do not reveal by their
    // sum which rows were added.
    TestDb t;
    platform::Db& db = t.db();
    const QString site = QStringLiteral("核对工地");
    const QString other = QStringLiteral("别的工地");
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 预算金额) VALUES (1, ?, 123), (2, '空工地', NULL)"), {site});
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 供应商名称, 核算标志) VALUES (1, '计入', 1), (2, '不计', 0)"));
    // Counted and unpaid, not counted and unpaid, counted and paid, counted
    // and not effective, and one of another site.
    for (const char* table : {"材料入库表", "大材直进直出表", "零星材料入库表", "零星材料直进直出表"})
        db.exec(QStringLiteral("INSERT INTO %1(编号, 工地名称, 姓名, 付款标志, 金额, 状态) VALUES "
                               "('A1', ?, '计入', '未付', 1, 1), ('A2', ?, '不计', '未付', 2, 1), "
                               "('A3', ?, '计入', '已付', 4, 1), ('A4', ?, '计入', '未付', 8, 0), "
                               "('A5', ?, '计入', '未付', 16, 1)")
                    .arg(QString::fromUtf8(table)),
                {site, site, site, site, other});
    // Unpaid amounts of equipment and haulage meet in one payable figure: S1 with 1 and Y1 with 16
    // give 17. The haulage table marks payment with 0 and 1, not with text, so its condition
    // differs.
    db.exec(QStringLiteral("INSERT INTO 设备租赁表(编号, 工地名称, 付款标志, 金额) VALUES ('S1', ?, '未付', 1), ('S2', ?, '已付', 2)"),
            {site, site});
    db.exec(QStringLiteral("INSERT INTO 运力明细表(编号, 工地名称, 付款标志, 金额) VALUES ('Y1', ?, 0, 16), ('Y2', ?, 1, 32)"),
            {site, site});
    // P1 without a contract number and P3 with an empty one belong together, 1 + 4 = 5. P2 names a
    // contract and is summed apart. P4 is not effective.
    db.exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 工地名称, 姓名, 合同编号, 支取金额, 状态) VALUES "
                           "('P1', ?, '计入', NULL, 1, 1), ('P2', ?, '不计', 'HT1', 2, 1), ('P3', ?, '不计', '', 4, 1), "
                           "('P4', ?, '计入', 'HT1', 8, 0)"),
            {site, site, site, site});
    // A sub-contract, two main ones (one without a name) and a
    // sub-contract not yet effective, each with its documents.
    db.exec(QStringLiteral("INSERT INTO 合同表(编号, 合同名称, 工程名称, 合同金额, 状态) VALUES "
                           "('C1', '分包合同', ?, 100, 1), ('C2', '施工合同', ?, 200, 1), ('C3', NULL, ?, 400, 1), "
                           "('C4', '分包合同', ?, 800, 0)"),
            {site, site, site, site});
    // C3 has no name and still counts as a main contract, which is why the main payments are 2 + 4
    // = 6. A test for "not a sub-contract" that yields NULL on a missing name would lose it.
    db.exec(QStringLiteral("INSERT INTO 合同付款表(合同编号, 机器编号, 金额, 状态) VALUES "
                           "('C1', 1, 1, 1), ('C2', 1, 2, 1), ('C3', 1, 4, 1), ('C1', 2, 8, 0)"));
    // Increases and decreases are separate figures for both kinds of contract, giving 1, 2, 4 and
    // 8. The 16 is not effective.
    db.exec(QStringLiteral("INSERT INTO 合同变更表(合同编号, 机器编号, 变更性质, 金额, 状态) VALUES "
                           "('C1', 1, '增加', 1, 1), ('C1', 2, '减少', 2, 1), ('C2', 1, '增加', 4, 1), "
                           "('C3', 1, '减少', 8, 1), ('C2', 2, '增加', 16, 0)"));
    db.exec(QStringLiteral("INSERT INTO 合同奖励表(合同编号, 机器编号, 金额, 状态) VALUES ('C1', 1, 1, 1), ('C2', 1, 2, 1)"));
    db.exec(QStringLiteral("INSERT INTO 合同索赔表(合同编号, 机器编号, 金额, 状态) VALUES ('C1', 1, 4, 1), ('C3', 1, 8, 1)"));

    const platform::Rows rows = db.query(QStringLiteral("SELECT * FROM 工地成本汇总视图 WHERE 工地名称 = ?"), {site});
    // Exactly one row: joining several documents directly would multiply rows, and with them the
    // sums.
    QCOMPARE(rows.size(), 1);
    // Column names are lowered so that the lookup does not depend on the case in which the
    // database reports them.
    QHash<QString, double> figures;
    for (int c = 1; c < rows.columnCount(); ++c)
        figures.insert(rows.columns().at(c).toLower(), rows.at(0, c).toDouble());
    // In the receipt table, 5 is 1 + 4 (counted supplier, paid or not) and 3 is 1 + 2 (unpaid,
    // counted or not). The direct deliveries' 7 is every effective row of the site. A sum
    // containing 8 or 16 there would mean a row that is not effective or of another site.
    const QHash<QString, double> expected{
        {"dcrkje", 5},   {"dcwfje", 3},   {"dczjje", 7},   {"dczjhsje", 5},  {"dczjwfje", 3},  {"lxrkje", 5},
        {"lxwfje", 3},   {"lxzjje", 7},   {"lxzjhsje", 5}, {"lxzjwfje", 3},  {"zlsbje", 3},    {"ylje", 48},
        {"gys应付je", 17}, {"gys已付je1", 5}, {"gys已付je2", 2}, {"gyshsfkje", 1}, {"fbhtje", 100},  {"zbhtje", 600},
        {"fbhtfkje", 1}, {"zbhtfkje", 6}, {"fbhtzxje", 1}, {"fbhtjxje", 2},   {"zbhtzxje", 4},  {"zbhtjxje", 8},
        {"fbhtjlje", 1}, {"zbhtjlje", 2}, {"fbhtspje", 4}, {"zbhtspje", 8},   {"预算金额", 123}, {"dcckje", 0},
        {"gdzczjje2", 0}};
    // The default of −1 makes a column missing from the view fail, even where 0 is expected. The
    // message names the column at fault.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(figures.value(it.key(), -1) == it.value(), qPrintable(it.key()));
    // A site of the register without rows has its row; a name outside the
    // register has none, whatever rows name it.
    QCOMPARE(db.query(QStringLiteral("SELECT * FROM 工地成本汇总视图 WHERE 工地名称 = '空工地'")).size(), 1);
    QCOMPARE(db.query(QStringLiteral("SELECT * FROM 工地成本汇总视图 WHERE 工地名称 = ?"), {other}).size(), 0);
}

void CostStoreTest::anUndatedRentalLineNamesItsSite()
{
    TestDb t;
    fx::addAll(t.db());
    // Without a date there is no number of days to charge, so the line can be neither counted nor
    // quietly dropped.
    t->exec(QStringLiteral("INSERT INTO 租赁明细表(编号, 工地名称, 日期, 业务类型, 总量, 日租金) VALUES "
                           "('ZL9', ?, NULL, '租', 1, 1)"),
            {fx::kSiteB});
    const common::Session session = fx::user();
    CostStore store(t.db(), session);
    try {
        // The whole project is summed, so the failure itself has to say which of its three sites
        // holds the bad line.
        store.items(scopeOf(store, fx::kProject, {}), MaterialMethod::ByIssue);
        // Reached only if no exception was thrown.
        QFAIL("an undated rental line was counted");
    } catch (const CostFailure& failure) {
        QCOMPARE(failure.site(), fx::kSiteB);
        QVERIFY(failure.message().contains(fx::kSiteB));
    }
}

void CostStoreTest::listedSitesByDates_data()
{
    QTest::addColumn<QDate>("startFrom");
    QTest::addColumn<QDate>("startTo");
    QTest::addColumn<QDate>("endFrom");
    QTest::addColumn<QStringList>("sites");
    // An invalid QDate means that side has no limit.
    QTest::newRow("no dates: every site") << QDate() << QDate() << QDate()
                                         << QStringList{fx::kSiteA, fx::kSiteB, fx::kSiteC};
    QTest::newRow("started from March") << QDate(2024, 3, 1) << QDate() << QDate()
                                        << QStringList{fx::kSiteB, fx::kSiteC};
    // 二号工地 starts on exactly this day, so the upper limit includes it. In the row above, the same
    // day is included as a lower limit.
    QTest::newRow("started up to March 1, whole day") << QDate() << QDate(2024, 3, 1) << QDate()
                                                      << QStringList{fx::kSiteA, fx::kSiteB};
    // 一号工地 ends one day too early, and 二号工地 has no completion date, which does not count as
    // completed.
    QTest::newRow("completed from 2025") << QDate() << QDate() << QDate(2025, 1, 1) << QStringList{fx::kSiteC};
}

void CostStoreTest::listedSitesByDates()
{
    QFETCH(QDate, startFrom);
    QFETCH(QDate, startTo);
    QFETCH(QDate, endFrom);
    QFETCH(QStringList, sites);
    TestDb t;
    fx::addAll(t.db());
    const common::Session session = fx::user();
    CostStore store(t.db(), session);
    SiteDates dates;
    dates.startFrom = startFrom;
    dates.startTo = startTo;
    dates.endFrom = endFrom;
    // The blanks around the project name must not keep it from being found. The list is not
    // narrowed to the user's sites either, as 三号工地 appears in it.
    QCOMPARE(store.listedSites(QStringLiteral(" %1 ").arg(fx::kProject), dates), sites);
    // An unknown project gives an empty list here, whereas scope() answers such a choice with a
    // refusal.
    QVERIFY(store.listedSites(QStringLiteral("无此项目"), {}).isEmpty());
}

void CostStoreTest::budgets()
{
    TestDb t;
    fx::addAll(t.db());
    const common::Session session = fx::user();
    CostStore store(t.db(), session);
    const CostScope project = scopeOf(store, fx::kProject, {});
    const CostScope siteA = scopeOf(store, fx::kProject, fx::kSiteA);
    const CostScope siteB = scopeOf(store, fx::kProject, fx::kSiteB);
    // A project's budget is the sum of its own four groups, 4000 + 3000 + 2000 + 0, and not that
    // of its sites, which would be 10000.
    QCOMPARE(store.sheetBudget(project), 9000.0);   // a NULL budget counts 0
    // A site has a budget field of its own. Its groups add up to only 3500 and are not used for
    // the sheet.
    QCOMPARE(store.sheetBudget(siteA), 10000.0);
    QCOMPARE(store.sheetBudget(siteB), 0.0);
    QCOMPARE(store.groupBudgets(project), (GroupBudgets{4000, 3000, 2000, 0}));
    QCOMPARE(store.groupBudgets(siteA), (GroupBudgets{2000, 1000, 0, 500}));
}

void CostStoreTest::printTables()
{
    TestDb t;
    // No fixture is loaded: the work tables are filled from the texts handed over, not from cost
    // documents.
    const common::Session session = fx::user();
    CostStore store(t.db(), session);
    SheetTexts sheet;
    // The stored name is expected without the blanks around it.
    sheet[0] = QStringLiteral(" 一号工地 ");
    sheet[1] = QStringLiteral("1150.00");
    sheet[11] = QStringLiteral("张三");
    QVERIFY(store.sheetIntoWorkTable(sheet, QDate(2024, 5, 6)));
    const platform::Rows printed =
        t->query(QStringLiteral("SELECT 工地名称, 大材支出, 制表人, 制表日期 FROM ") + session.userTempTable());
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.at(0, 0).toString(), QStringLiteral("一号工地"));
    QCOMPARE(printed.at(0, 1).toString(), QStringLiteral("1150.00"));
    QCOMPARE(printed.at(0, 3).toDate(), QDate(2024, 5, 6));
    // A text of 21 digits is not accepted. The store reports that by returning false, which the
    // caller has to check.
    sheet[1] = QString(21, u'9');
    QVERIFY(!store.sheetIntoWorkTable(sheet, QDate(2024, 5, 6)));

    // Apart from the name and the rent the cells stay empty, and the row still has to be stored.
    QStringList row(16);
    row[1] = QStringLiteral("甲'工地");
    row[4] = QStringLiteral("1234.57");
    // This goes into the same temporary table as the sheet before it. Finding exactly two rows
    // afterwards shows that the sheet's row was replaced and not added to.
    store.siteRowsIntoWorkTable({row, QStringList(16, QStringLiteral("1"))});
    const platform::Rows sites = t->query(QStringLiteral("SELECT ID, 工地名称, 租赁材料支出 FROM ")
                                          + session.userTempTable() + QStringLiteral(" ORDER BY ID"));
    QCOMPARE(sites.size(), 2);
    QCOMPARE(sites.at(0, 1).toString(), QStringLiteral("甲'工地"));
    QCOMPARE(sites.at(0, 2).toDouble(), 1234.57);
    // IDs must rise in the order the rows were handed over, because sorting by ID is how the list
    // is read back in order.
    QVERIFY(sites.at(0, 0).toInt() < sites.at(1, 0).toInt());
}

QUARROW_TEST(CostStoreTest)
#include "cost_store_test.moc"
