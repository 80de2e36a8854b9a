/*
 * Checks the settlement query at two levels: the functions behind it and the window that shows it.
 * The function tests seed a fresh test database or build a listed row in memory, then compare the
 * returned numbers, refusal texts, amounts or review state with a table of cases. The window tests
 * drive real widgets by object name, with typed keys, Tab, clicks and the 查询 tool, and read the
 * list back from the table. Both levels address cells through the same column constants, so a row
 * built by hand has the layout of a listed one.
 */
#include "suppliers/settlement_query.h"
#include "suppliers/settlement_query_window.h"

#include "common/names.h"
#include "supplier_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "scripted_prompter.h"
#include "window_driving.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using platform::Db;
using suppliers::ListedSettlement;
using suppliers::SettlementFilter;
namespace fx = supplier_fixtures;
namespace C = suppliers::settlement_cell;
namespace M = names::settle_query_mode;

namespace {

// The defaults describe an effective, unpaid settlement of 5000 without contract, so a test names
// only what matters to it. The maker is fixed as 张三.
void addSettlement(Db& db, const QString& number, const QString& supplier, const QString& site, const QDate& on,
                   const QString& contract = {}, double amount = 5000, const QString& flag = QStringLiteral("未付"),
                   int effective = 1)
{
    // An empty contract is bound as a typed null, so the row holds NULL and not an empty text.
    db.exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 结算日期, 合同编号, 结算金额, 付款标志, 状态, 经办人) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '张三')"),
            {number, supplier, site, on, contract.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(contract),
             amount, flag, effective});
}

// Three settlements at the usual site and one at another. The fourth has the same supplier and a
// date amid the others, so its site is what must keep it out of the lists.
void setUp(Db& db)
{
    addSettlement(db, QStringLiteral("GJS240301001"), QStringLiteral("宏达"), fx::kSite, QDate(2024, 3, 1));
    addSettlement(db, QStringLiteral("GJS240315001"), QStringLiteral("宏达"), fx::kSite, QDate(2024, 3, 15), QStringLiteral("GX01"));
    addSettlement(db, QStringLiteral("GJS240331001"), QStringLiteral("建工"), fx::kSite, QDate(2024, 3, 31));
    addSettlement(db, QStringLiteral("GJS240310001"), QStringLiteral("宏达"), fx::kOtherSite, QDate(2024, 3, 10));
}

// The arguments fill the filter by position, so their order must follow the order of its fields.
// Empty texts and null dates stand for conditions not set.
SettlementFilter filter(const QString& site = {}, const QString& supplier = {}, const QString& contract = {},
                        const QDate& from = {}, const QDate& to = {})
{
    return SettlementFilter{site, supplier, contract, from, to};
}

// The list of a picker for a payment of the supplier (on the contract).
SettlementFilter paying(int mode, const QString& supplier, const QString& contract = {})
{
    SettlementFilter f;
    f.paying = suppliers::PayingFor{mode, {supplier, contract}};
    return f;
}

// The order of the rows is kept, so a comparison with the result also checks how the list is
// sorted.
QStringList numbers(const std::vector<ListedSettlement>& rows)
{
    QStringList out;
    for (const ListedSettlement& row : rows)
        out << row.cell(C::Number);
    return out;
}

// A listed row as the list shows it, with the cells a test sets.
ListedSettlement row(std::initializer_list<std::pair<int, QString>> cells)
{
    ListedSettlement r;
    // Each column gets an empty text first. The assignments below write by column index and would
    // run past the end of a shorter list.
    for (int c = 0; c < C::Count; ++c)
        r.cells << QString();
    for (const auto& [column, text] : cells)
        r.cells[column] = text;
    return r;
}

} // namespace

// The test tables carry these types through addColumn and QFETCH, which need them known as
// metatypes. The macro has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(SettlementFilter)
Q_DECLARE_METATYPE(ListedSettlement)

class SettlementQueryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The user's sites always; each filled filter narrows; both dates
    // count. A picker for a payment lists the payer's settlements on its
    // contract, or on none.
    void filters_data()
    {
        QTest::addColumn<SettlementFilter>("filter");
        QTest::addColumn<QStringList>("listed");
        const QStringList mine = {"GJS240301001", "GJS240315001", "GJS240331001"};
        // Three of the four seeded rows: even an empty filter leaves out the other site.
        QTest::newRow("nothing") << filter() << mine;
        // Naming a site narrows within the user's own sites and cannot reach beyond them, so the
        // settlement that does exist there stays hidden.
        QTest::newRow("other site") << filter(fx::kOtherSite) << QStringList();
        // The blanks around the name must not matter: the filter still finds both settlements of
        // the supplier.
        QTest::newRow("supplier") << filter({}, " 宏达 ") << QStringList{"GJS240301001", "GJS240315001"};
        QTest::newRow("contract") << filter({}, {}, "GX01") << QStringList{"GJS240315001"};
        QTest::newRow("from") << filter({}, {}, {}, QDate(2024, 3, 15)) << QStringList{"GJS240315001", "GJS240331001"};
        QTest::newRow("to") << filter({}, {}, {}, {}, QDate(2024, 3, 15)) << QStringList{"GJS240301001", "GJS240315001"};
        // With both ends on March 31 the settlement of that day is still listed, so neither end is
        // exclusive.
        QTest::newRow("one day") << filter({}, {}, {}, QDate(2024, 3, 31), QDate(2024, 3, 31))
                                 << QStringList{"GJS240331001"};
        // GJS240315001 is of the same supplier but belongs to GX01, so a payment without contract
        // must not be offered it.
        QTest::newRow("paying 宏达") << paying(M::kSupplierPayment, "宏达") << QStringList{"GJS240301001"};
        QTest::newRow("paying 宏达 on GX01") << paying(M::kContractPayment, "宏达", "GX01") << QStringList{"GJS240315001"};
        QTest::newRow("paying 宏达 on another contract") << paying(M::kContractPayment, "宏达", "GX02") << QStringList();
    }
    void filters()
    {
        // This local hides the helper function of the same name for the rest of the body.
        QFETCH(SettlementFilter, filter);
        QFETCH(QStringList, listed);
        TestDb t;
        setUp(t.db());
        const std::vector<ListedSettlement> rows = suppliers::listSettlements(t.db(), fx::user(), filter);
        QCOMPARE(numbers(rows), listed);
        for (const ListedSettlement& r : rows)
            QVERIFY(!r.version.isEmpty());
    }

    // Mode 1: paid first, then the supplier exactly as the payment shows it.
    // Mode 2: effective, of a contract, unpaid, same supplier and contract.
    void refusals_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<ListedSettlement>("listed");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("refusal");
        const QString who = QStringLiteral("宏达");
        // Both reasons to refuse apply here. The expected text fixes which is tested first: the
        // paid flag, before the supplier.
        QTest::newRow("1 paid, other supplier")
            << M::kSupplierPayment << row({{C::Supplier, "建工"}, {C::PaidFlag, "已付"}}) << who << "" << suppliers::kSettlementPaidOff;
        // Trimmed on both sides the two names would be equal. The refusal shows that the blanks
        // count here, unlike in the list filter.
        QTest::newRow("1 trailing blank")
            << M::kSupplierPayment << row({{C::Supplier, " 宏达"}}) << "宏达 " << "" << suppliers::kOtherSupplier;
        QTest::newRow("1 no supplier chosen")
            << M::kSupplierPayment << row({{C::Supplier, "宏达"}}) << "" << "" << suppliers::kOtherSupplier;
        // Being effective is no condition in this mode: a cell of 0 is accepted, while the same
        // cell is refused in mode 2.
        QTest::newRow("1 waiting for review")
            << M::kSupplierPayment << row({{C::Supplier, "宏达"}, {C::Effective, "0"}}) << who << "" << "";
        QTest::newRow("2 not effective")
            << M::kContractPayment << row({{C::Supplier, "宏达"}, {C::Effective, "0"}, {C::Contract, "GX01"}}) << who
            << "GX01" << suppliers::kNotEffective;
        // The blanks around the 1 are deliberate: the settlement must still pass as effective, so
        // that the missing contract is what refuses it.
        QTest::newRow("2 no contract")
            << M::kContractPayment << row({{C::Supplier, "宏达"}, {C::Effective, " 1 "}}) << who << "GX01"
            << suppliers::kNotContractSettlement;
        QTest::newRow("2 paid")
            << M::kContractPayment << row({{C::Supplier, "宏达"}, {C::Effective, "1"}, {C::Contract, "GX01"}, {C::PaidFlag, "已付"}})
            << who << "GX01" << suppliers::kSettlementPaidOff;
        QTest::newRow("2 other contract")
            << M::kContractPayment << row({{C::Supplier, "宏达"}, {C::Effective, "1"}, {C::Contract, "GX01"}}) << who << "GX02"
            << suppliers::kOtherContract;
        QTest::newRow("2 accepted")
            << M::kContractPayment << row({{C::Supplier, "宏达"}, {C::Effective, "1"}, {C::Contract, "GX01"}}) << who << "GX01"
            << "";
    }
    void refusals()
    {
        QFETCH(int, mode);
        QFETCH(ListedSettlement, listed);
        QFETCH(QString, supplier);
        QFETCH(QString, contract);
        QFETCH(QString, refusal);
        TestDb t;
        // The test adds no settlement or payment to the database, so the verdict has to come from
        // the listed cells and the payer.
        const suppliers::SettlementToPay pick = suppliers::pickToPay(t.db(), mode, listed, {supplier, contract});
        // An accepted row has no refusal, and the null text put in its place compares equal to the
        // empty text of the table.
        QCOMPARE(pick.refusal.value_or(QString()), refusal);
    }

    // What is left to pay: every payment naming it without contract,
    // whatever its review state.
    void theRestToPay()
    {
        TestDb t;
        setUp(t.db());
        fx::addPayment(t.db(), QStringLiteral("FK1"), QStringLiteral("宏达"), 1000);
        fx::addPayment(t.db(), QStringLiteral("FK2"), QStringLiteral("宏达"), 1500.5);
        fx::addPayment(t.db(), QStringLiteral("FK3"), QStringLiteral("宏达"), 700, fx::kSite, 0, QStringLiteral("GX01"));
        // Without a WHERE clause this ties all three payments to the one settlement, FK3 included,
        // so only its contract can keep the 700 out of the sum.
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 结算编号 = 'GJS240301001'"));
        const auto rows = suppliers::listSettlements(t.db(), fx::user(), filter({}, QStringLiteral("宏达")));
        // Row 0 is GJS240301001, as the list starts with the earlier of the supplier's two
        // settlements.
        const suppliers::SettlementToPay pick =
            suppliers::pickToPay(t.db(), M::kSupplierPayment, rows.at(0), {QStringLiteral("宏达"), {}});
        QVERIFY(!pick.refusal);
        QCOMPARE(pick.number, QStringLiteral("GJS240301001"));
        QCOMPARE(pick.amount, 5000.0);
        QCOMPARE(pick.paid, 2500.5);
        // 5000 − (1000 + 1500.5) = 2499.5, handed over as text and without padding zeros.
        QCOMPARE(pick.rest, QStringLiteral("2499.5"));
    }

    // The review state a loaded settlement shows, and whether its maker may
    // still delete it.
    void loadedReview_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("state1");
        QTest::addColumn<QString>("state2");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("locked");
        const QString maker = QStringLiteral("张三");
        // The shown column joins state and reviewer with a bar. With two levels and only the first
        // passed, the first stage and its reviewer are shown, and one pass is enough to lock.
        QTest::newRow("2 first passed") << "2" << "通过" << "未审核" << maker << "一级审核通过|王审" << true;
        QTest::newRow("2 none, maker") << "2" << "未审核" << "未审核" << maker << "二级审核未审核|赵审" << false;
        // The superuser is not the maker 张三, yet the settlement stays unlocked; the next case,
        // with another ordinary user, is locked.
        QTest::newRow("2 none, superuser") << "2" << "未审核" << "未审核" << common::Session::kSuperuserName
                                           << "二级审核未审核|赵审" << false;
        QTest::newRow("2 none, other") << "2" << "未审核" << "未审核" << "李四" << "二级审核未审核|赵审" << true;
        QTest::newRow("2 first rejected") << "2" << "未通过" << "未审核" << maker << "一级审核未通过|王审" << false;
        QTest::newRow("2 rejected at 2") << "2" << "未通过" << "未通过" << maker << "二级审核未通过|赵审" << false;
        QTest::newRow("2 passed") << "2" << "通过" << "通过" << maker << "二级审核通过|赵审" << true;
        // With a single level the state stands alone, without the name of a stage in front.
        QTest::newRow("1 passed") << "1" << "通过" << "" << maker << "通过|王审" << true;
        QTest::newRow("1 rejected") << "1" << "未通过" << "" << maker << "未通过|王审" << false;
        // At level 0 the state is empty, but the first reviewer's name still appears.
        QTest::newRow("0") << "0" << "" << "" << maker << "|王审" << false;
    }
    void loadedReview()
    {
        QFETCH(QString, level);
        QFETCH(QString, state1);
        QFETCH(QString, state2);
        QFETCH(QString, user);
        QFETCH(QString, shown);
        QFETCH(bool, locked);
        common::Session session = fx::user();
        session.personName = user;
        const suppliers::LoadedReview review = suppliers::loadedReview(
            row({{C::Level, level}, {C::State1, state1}, {C::State2, state2}, {C::Reviewer1, "王审"}, {C::Reviewer2, "赵审"},
                 {C::Maker, "张三"}, {C::Effective, "1"}}),
            session);
        // Only the first two texts, state and reviewer, are compared here.
        QCOMPARE(review.texts.mid(0, 2).join(u'|'), shown);
        QCOMPARE(review.locked, locked);
        QVERIFY(review.printable);
    }

    void unpaidRest()
    {
        // Amounts go in and come out as text. An empty text counts as zero, and an overpayment is
        // not cut off at zero: 100 − 300 gives -200.
        QCOMPARE(suppliers::unpaidRest(QStringLiteral("1000"), QStringLiteral("300.5")), QStringLiteral("699.5"));
        QCOMPARE(suppliers::unpaidRest(QStringLiteral("1000"), QString()), QStringLiteral("1000"));
        QCOMPARE(suppliers::unpaidRest(QString(), QString()), QStringLiteral("0"));
        QCOMPARE(suppliers::unpaidRest(QStringLiteral("100"), QStringLiteral("300")), QStringLiteral("-200"));
    }

    // A start date typed into its picker and left with Tab limits the list,
    // on a fresh window and after a query emptied the conditions (the
    // picker blank both times).
    void aTypedStartDateLimitsTheList()
    {
        TestDb t;
        setUp(t.db());
        const common::Session session = fx::user();
        ScriptedPrompter prompter;
        suppliers::SettlementQueryWindow window(t.db(), prompter, session, {}, M::kShow);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* list = window.findChild<QTableWidget*>("MSF");
        auto* start = window.findChild<QWidget*>("DTP0");
        // The second round reuses the window after its own query, so it covers the emptied
        // conditions as well as the fresh start.
        for (int round = 0; round < 2; ++round) {
            start->setFocus();
            QTest::keyClicks(start, QStringLiteral("2024-03-10"));
            QTest::keyClick(start, Qt::Key_Tab);
            // Leaving the picker must have copied the date into this field before the query runs.
            QCOMPARE(window.findChild<QLineEdit*>("TxtRq0")->text(), QStringLiteral("2024-03-10"));
            driving::clickTool(window, "查询");
            QStringList listed;
            for (int r = 0; r < list->rowCount(); ++r)
                listed << driving::cell(list, r, C::Number);
            // Sorted, so that the order of the rows in the window has no part in this test.
            listed.sort();
            QCOMPARE(listed, QStringList({QStringLiteral("GJS240315001"), QStringLiteral("GJS240331001")}));
            // The query has to empty the condition, as the next round types into the picker again
            // from blank.
            QVERIFY(window.findChild<QLineEdit*>("TxtRq0")->text().isEmpty());
        }
        QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n')));
    }

    // The pickers show the dates the list is limited by, and no other: a
    // fresh query, from 查询 or from a 结算付款's picker, shows them blank;
    // the first of this year and today typed and left with Tab limit the
    // list to the settlement of today, leaving out one of last year and
    // one dated tomorrow.
    void theDatesShownAreTheDatesUsed_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("查询") << int(M::kShow);
        QTest::newRow("结算付款") << int(M::kSupplierPayment);
    }
    void theDatesShownAreTheDatesUsed()
    {
        QFETCH(int, mode);
        TestDb t;
        // Today comes from the database server, not from the clock of the machine running the
        // test. On January 1 it equals the first of the year, and the expected result still holds.
        const QDate today = t->serverToday();
        const QDate newYear(today.year(), 1, 1);
        // The three have no contract, so the payment picker can list them too; only their dates
        // tell them apart.
        addSettlement(t.db(), QStringLiteral("GJS1"), QStringLiteral("宏达"), fx::kSite, newYear.addDays(-1));
        addSettlement(t.db(), QStringLiteral("GJS2"), QStringLiteral("宏达"), fx::kSite, today);
        addSettlement(t.db(), QStringLiteral("GJS3"), QStringLiteral("宏达"), fx::kSite, today.addDays(1));
        const common::Session session = fx::user();
        ScriptedPrompter prompter;
        suppliers::SettlementQueryWindow window(t.db(), prompter, session, {}, mode, {QStringLiteral("宏达"), {}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* start = window.findChild<QDateEdit*>("DTP0");
        auto* end = window.findChild<QDateEdit*>("DTP1");
        QCOMPARE(start->text().trimmed(), QString());
        QCOMPARE(end->text().trimmed(), QString());
        start->setFocus();
        QTest::keyClicks(start, newYear.toString(Qt::ISODate));
        QTest::keyClick(start, Qt::Key_Tab);
        // Tab must lead straight to the end picker, since the test does not set the focus there
        // itself.
        QCOMPARE(window.focusWidget(), end);
        QTest::keyClicks(end, today.toString(Qt::ISODate));
        QTest::keyClick(end, Qt::Key_Tab);
        // Neither picker may have changed its date when the other was filled in and left.
        QCOMPARE(start->text(), newYear.toString(Qt::ISODate));
        QCOMPARE(end->text(), today.toString(Qt::ISODate));
        driving::clickTool(window, "查询");
        auto* list = window.findChild<QTableWidget*>("MSF");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(driving::cell(list, 0, C::Number), QStringLiteral("GJS2"));
        QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n')));
    }

    // A click or the arrow keys only move through the list; a double-click
    // or Enter picks the row (in the plain query: shows it in the panel).
    void picksByDoubleClickOrEnterOnly()
    {
        TestDb t;
        setUp(t.db());
        const common::Session session = fx::user();
        ScriptedPrompter prompter;
        suppliers::SettlementQueryWindow window(t.db(), prompter, session, {}, M::kShow);
        window.show();
        driving::clickTool(window, "查询");
        auto* list = window.findChild<QTableWidget*>("MSF");
        QCOMPARE(list->rowCount(), 3);
        auto* panel = window.findChild<QGroupBox*>("PicMX");
        auto* number = window.findChild<QLineEdit*>("TxtBh");

        driving::clickCell(list, 0, 1);
        driving::clickCell(list, 1, 2);
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(!panel->isVisible());
        // The item's rectangle is in viewport coordinates, so the mouse events below go to the
        // viewport and not to the table.
        const QPoint second = list->visualItemRect(list->item(1, 1)).center();
        // A single click on the very point that is double-clicked next, so the double-click alone
        // can account for the panel opening.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        QVERIFY(!panel->isVisible());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
        QVERIFY(panel->isVisible());
        QCOMPARE(number->text(), driving::cell(list, 1, C::Number));

        // The current row moves from 1 to 2 while the panel keeps the number of row 1, until Enter
        // picks row 2.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(number->text(), driving::cell(list, 1, C::Number));   // moving picks nothing
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(number->text(), driving::cell(list, 2, C::Number));
        QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n')));
    }
};

QUARROW_TEST(SettlementQueryTest)
#include "settlement_query_test.moc"
