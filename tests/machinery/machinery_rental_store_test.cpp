/*
 * Exercises the rental store against a real database, from numbering and entry checks to the
 * ledger row a paid rental books. Each test makes its own TestDb, seeds it, saves a fixture rental
 * and then compares what load returns with what direct SQL finds in 设备租赁表 and 资金流水表. A rental is
 * stored as one row per machine under a shared number, while the ledger holds one row for the
 * whole document. Changes and deletions carry the version that was loaded: resave fetches a
 * current one, and the tests for stale documents hold on to an old one.
 */
#include "machinery/machinery_rental_store.h"

#include "common/fund_ledger.h"
#include "machinery_fixtures.h"
#include "materials/owed_amounts.h"
#include "supplier_payments.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QSet>
#include <QTest>
#include <functional>

using machinery::MachineryRental;
using machinery::MachineryRentalStore;
using platform::Db;
namespace fx = machinery_fixtures;

namespace {

// The stored rental, changed by `change`, saved again as shown.
common::SaveOutcome resave(MachineryRentalStore& store, const QString& number,
                           const std::function<void(MachineryRental&)>& change)
{
    // The number must belong to a stored rental, since the result of load is used without a check.
    // Loading right before saving gives the current version, so a refusal seen through this helper
    // is not about staleness.
    MachineryRental r = *store.load(number);
    change(r);
    return store.save(r);
}

QString today(Db& db)
{
    // The day comes from the database server and not from the local clock, and forms the middle of
    // a rental number: 1 March 2024 gives 240301, as in SBZL240301001.
    return db.serverToday().toString(QStringLiteral("yyMMdd"));
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. No state is kept between tests, so they can run alone or in any order.
class MachineryRentalStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paidRentalBooksTheSumOfItsStoredLines_data();
    void paidRentalBooksTheSumOfItsStoredLines();
    void amountsAreStoredInCents_data();
    void amountsAreStoredInCents();
    void ledgerRowFollowsThePaidFlag();
    void deletedLineBooksTheNewSum();
    void failureOnTheLastLineKeepsTheOldRental();
    void changeAndDeleteAreRefused_data();
    void changeAndDeleteAreRefused();
    void superuserChangesAnotherMakersRental();
    void deleteRemovesLinesAndLedgerRow();
    void paymentsOnTheRentalStay_data();
    void paymentsOnTheRentalStay();
    void entryChecks_data();
    void entryChecks();
    void siteOutsideTheUsersIsRefused();
    void cashRentalKeepsNoBank();
    void serial1000Refuses();
    void concurrentNumbersAreDistinct();
};

void MachineryRentalStoreTest::paidRentalBooksTheSumOfItsStoredLines_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("ledgerRows");
    QTest::newRow("已付") << "已付" << 1;
    // The flag must be trimmed before it decides about the ledger; compared as typed, this rental
    // would book nothing.
    QTest::newRow("blanks around 已付") << " 已付 " << 1;
    QTest::newRow("未付") << "未付" << 0;
}

void MachineryRentalStoreTest::paidRentalBooksTheSumOfItsStoredLines()
{
    QFETCH(QString, flag);
    QFETCH(int, ledgerRows);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    MachineryRentalStore store(t.db(), session);
    const QString number = fx::saved(store.save(fx::rental(flag)));
    QCOMPARE(number, QStringLiteral("SBZL") + today(t.db()) + QStringLiteral("001"));
    // The distinct count is 1 only if the machine rows agree on lessor, site and maker. Joining
    // with a NULL gives NULL, which COUNT leaves out, so 1 also shows that the three are filled in
    // at least one row.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(DISTINCT 供应商名称 || 工地名称 || 制单人) FROM 设备租赁表 "
                                      "WHERE 编号 = ?"),
                       {number})
                 .toInt(),
             1);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 设备租赁表 WHERE 编号 = ?"), {number}).toInt(), 3);
    const std::vector<common::FundFlowRow> rows = common::ledgerRows(t.db(), number);
    QCOMPARE(int(rows.size()), ledgerRows);
    // An unpaid rental has no ledger row, so rows[0] below would not exist.
    if (ledgerRows == 0)
        return;
    // The three machines are booked as one sum in one row, as money going out.
    QCOMPARE(rows[0].moneyOut, 1000.0);
    QCOMPARE(rows[0].moneyIn, 0.0);
    QCOMPARE(rows[0].memo, QStringLiteral("从宏远机械租赁租赁(现金)"));
    QCOMPARE(rows[0].way, QStringLiteral("现金"));
    QCOMPARE(rows[0].bankAccount, QString());   // cash goes through no account
    QCOMPARE(rows[0].site, fx::kSite);
    QCOMPARE(rows[0].date, QDate(2024, 3, 1));
    const MachineryRental loaded = *store.load(number);
    // The fixture sets no maker; the store takes it from the session on saving.
    QCOMPARE(loaded.maker, session.personName);
    QCOMPARE(loaded.lines.size(), size_t(3));
    // Lines must come back in the order they were entered: the tower crane, the only one with a
    // spec, is first.
    QCOMPARE(loaded.lines[0].spec, QStringLiteral("QTZ40"));
    QCOMPARE(loaded.lines[0].end, QDate(2024, 3, 31));
    QVERIFY(!loaded.settled);
}

void MachineryRentalStoreTest::amountsAreStoredInCents_data()
{
    QTest::addColumn<QString>("flag");
    // The same two amounts are followed to the two places that add them up; which one applies
    // depends on the flag.
    QTest::newRow("paid: the ledger") << "已付";
    QTest::newRow("unpaid: what the lessor is owed") << "未付";
}

// Each line's amount is held to the fen before anything adds it up: the
// ledger books, and the lessor is owed, 100.01 + 200.01, not 300.01.
void MachineryRentalStoreTest::amountsAreStoredInCents()
{
    QFETCH(QString, flag);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    MachineryRentalStore store(t.db(), session);
    MachineryRental r = fx::rental(flag);
    // Drops the 500 line, so only the two amounts with half a fen count.
    r.lines.resize(2);
    r.lines[0].price = QStringLiteral("33.3335");
    // Neither 100.005 nor 200.005 has an exact binary double, so rounding that goes through a
    // double can land on the wrong side of the half. The expected results are the decimal ones,
    // 100.01 and 200.01.
    r.lines[0].amount = QStringLiteral("100.005");
    r.lines[1].amount = QStringLiteral("200.005");
    const QString number = fx::saved(store.save(r));
    const MachineryRental loaded = *store.load(number);
    QCOMPARE(loaded.lines[0].amount, QStringLiteral("100.01"));
    QCOMPARE(loaded.lines[1].amount, QStringLiteral("200.01"));
    QCOMPARE(loaded.lines[0].price, QStringLiteral("33.3335"));   // a price keeps its precision
    const double owed = materials::OwedCalculator(t.db(), t->serverToday()).rent(fx::kLessor, fx::kSite);
    // A paid rental is looked up in the ledger and an unpaid one in the amount owed, so the owed
    // figure computed above is ignored for the paid row.
    QCOMPARE(flag == machinery::kPaid ? fx::ledgerAmount(t.db(), number) : owed, 300.02);
}

void MachineryRentalStoreTest::ledgerRowFollowsThePaidFlag()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    MachineryRentalStore store(t.db(), session);
    const QString number = fx::saved(store.save(fx::rental()));
    // Starting from one booked row, the count goes to 0, back to 1 and stays at 1. The second paid
    // save catches a store that adds a ledger row on each save instead of replacing the old one.
    for (const auto& [flag, rows] : {std::pair{machinery::kUnpaid, 0}, std::pair{machinery::kPaid, 1},
                                     std::pair{machinery::kPaid, 1}}) {
        // The init capture is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        fx::saved(resave(store, number, [flag = flag](MachineryRental& r) { r.paidFlag = flag; }));
        QCOMPARE(fx::ledgerRowCount(t.db(), number), rows);
    }
    // After four saves there are still three machine rows, so a save replaces the old lines and
    // does not add to them.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 设备租赁表 WHERE 编号 = ?"), {number}).toInt(), 3);
    QCOMPARE(fx::ledgerAmount(t.db(), number), 1000.0);
}

void MachineryRentalStoreTest::deletedLineBooksTheNewSum()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    MachineryRentalStore store(t.db(), session);
    const QString number = fx::saved(store.save(fx::rental()));
    // Takes out the middle line of 200, leaving 300 + 500 = 800. Erasing closes the list up, so
    // the rule against gaps between lines is not touched.
    fx::saved(resave(store, number, [](MachineryRental& r) { r.lines.erase(r.lines.begin() + 1); }));
    QCOMPARE(fx::ledgerAmount(t.db(), number), 800.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 1);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 设备租赁表 WHERE 编号 = ?"), {number}).toInt(), 2);
}

void MachineryRentalStoreTest::failureOnTheLastLineKeepsTheOldRental()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    MachineryRentalStore store(t.db(), session);
    const QString number = fx::saved(store.save(fx::rental()));
    const QString version = store.load(number)->version;
    // The trigger is planted after the first save and matches only the machine 吊车, so the rental
    // already stored is unaffected.
    fx::blockRowsWith(t.db(), machinery::kRentalTable, QStringLiteral("设备名称"), QStringLiteral("吊车"));
    // The first line changes too, so a save that was only partly undone would show up: its new
    // amount of 999 is valid and only the added line is blocked.
    const common::SaveOutcome outcome = resave(store, number, [](MachineryRental& r) {
        r.lines.front().amount = QStringLiteral("999");
        r.lines.push_back(fx::rentalLine(QStringLiteral("吊车"), 50));
    });
    // Failed stands for an error from the database, as opposed to Refused, which the entry and
    // rights checks return.
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Failed);
    // The unchanged version and the ledger still at 1000 show that lines and ledger row are rolled
    // back together.
    QCOMPARE(store.load(number)->version, version);
    QCOMPARE(fx::ledgerAmount(t.db(), number), 1000.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 1);
    // A new rental that fails leaves nothing and gives its number back.
    MachineryRental fresh = fx::rental();
    fresh.lines.push_back(fx::rentalLine(QStringLiteral("吊车"), 50));
    QCOMPARE(store.save(fresh).status, common::SaveOutcome::Status::Failed);
    // Counts over the whole tables, not by number, because the failed rental has no number to look
    // up. Only the first rental and its ledger row may be there.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 设备租赁表")).toInt(), 1);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 1);
}

void MachineryRentalStoreTest::changeAndDeleteAreRefused_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    // Each situation must give the same message for saving and for deleting.
    QTest::newRow("settled") << "settled" << MachineryRentalStore::kSettled;
    QTest::newRow("another maker") << "other maker" << MachineryRentalStore::kNotMaker;
    QTest::newRow("deleted elsewhere") << "deleted" << common::kStaleDocument;
    QTest::newRow("changed since shown") << "stale" << common::kStaleDocument;
}

void MachineryRentalStoreTest::changeAndDeleteAreRefused()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session maker = fx::user();
    // Both sessions have personId 7 and differ only in name, so it is the name that tells one
    // maker from another here.
    const common::Session other = fx::user(QStringLiteral("王五"));
    MachineryRentalStore store(t.db(), maker);
    const QString number = fx::saved(store.save(fx::rental()));
    // The copy is taken before the situation is set up, as a screen would still show it while
    // someone else works on the rental.
    const MachineryRental shown = *store.load(number);
    if (situation == QStringLiteral("settled")) {
        // Settling is written straight to the table, past the store.
        t->exec(QStringLiteral("UPDATE 设备租赁表 SET 结算标志 = 1, 结算日期 = ? WHERE 编号 = ?"), {QDate(2024, 4, 1), number});
    } else if (situation == QStringLiteral("deleted")) {
        QVERIFY(store.remove(number, shown.version).ok);
    } else if (situation == QStringLiteral("stale")) {
        fx::saved(resave(store, number, [](MachineryRental& r) { r.remark = QStringLiteral("改过"); }));
    }
    MachineryRentalStore otherStore(t.db(), other);
    // The other maker acts on an unchanged rental with its current version, so the name is the
    // only ground for refusal.
    MachineryRentalStore& acting = situation == QStringLiteral("other maker") ? otherStore : store;
    // The settled rental is loaded again so that its version is current; the refusal must then
    // come from the settlement and not from a stale copy.
    MachineryRental change = situation == QStringLiteral("settled") ? *store.load(number) : shown;
    // Had the save gone through, the sum would be 1 + 200 + 500 = 701, which the check for 1000
    // below would catch.
    change.lines.front().amount = QStringLiteral("1");
    const common::SaveOutcome saved = acting.save(change);
    QCOMPARE(saved.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(saved.refusal.message, message);
    const common::WriteOutcome removed = acting.remove(number, change.version);
    QVERIFY(!removed.ok);
    QCOMPARE(removed.refusal.message, message);
    // A deleted rental has no rows left to check. In the stale case the save in between changed
    // only the remark, so 1000 holds there as well.
    if (situation != QStringLiteral("deleted")) {
        QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(金额) FROM 设备租赁表 WHERE 编号 = ?"), {number}).toDouble(), 1000.0);
        QCOMPARE(fx::ledgerRowCount(t.db(), number), 1);
    }
}

// The lessor is owed the unpaid rental of 1000 at the site and was paid 800
// on it. A change that takes the rental out of what is owed is refused
// while the payment would pass what is left, naming it; a prepayment is
// never limited.
void MachineryRentalStoreTest::paymentsOnTheRentalStay_data()
{
    QTest::addColumn<QString>("step");   // delete, paid, site, or cut:<the last line's new amount>
    QTest::addColumn<QString>("paymentClass");
    QTest::addColumn<bool>("refused");
    QTest::newRow("delete") << "delete" << "应付" << true;
    // The last line is 500 of the 1000. Cut to 200 the rental comes to 700, below the 800 paid,
    // and is refused. Cut to 300 it is exactly 800 and passes, so the limit itself is allowed; cut
    // to 400 it is 900.
    QTest::newRow("cut below the payment") << "cut:200" << "应付" << true;
    QTest::newRow("cut to the payment") << "cut:300" << "应付" << false;
    QTest::newRow("cut, still above") << "cut:400" << "应付" << false;
    // A rental marked paid is no longer owed, which leaves nothing to set against the 800.
    QTest::newRow("marked paid") << "paid" << "应付" << true;
    // What is owed is kept per site, so moving the rental takes the whole 1000 away from the site
    // the payment was made for. The user has rights to the new site, so the refusal cannot come
    // from there.
    QTest::newRow("moved to another site") << "site" << "应付" << true;
    QTest::newRow("delete under a prepayment") << "delete" << "预付" << false;
}

void MachineryRentalStoreTest::paymentsOnTheRentalStay()
{
    QFETCH(QString, step);
    QFETCH(QString, paymentClass);
    QFETCH(bool, refused);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    MachineryRentalStore store(t.db(), session);
    const QString number = fx::saved(store.save(fx::rental(machinery::kUnpaid)));
    // The payment comes after the rental is saved, so the first save has no payment to be checked
    // against.
    supplier_payments::addEffective(t.db(), QStringLiteral("FK240316001"), fx::kLessor, fx::kSite, 800, paymentClass);
    const QString shown = store.load(number)->version;

    common::Refusal refusal;
    if (step == QStringLiteral("delete"))
        refusal = store.remove(number, shown).refusal;
    else
        refusal = resave(store, number, [&](MachineryRental& r) {
                      // For the cut steps the new amount is what follows the four characters of
                      // "cut:", so "cut:200" gives "200".
                      if (step == QStringLiteral("paid"))
                          r.paidFlag = machinery::kPaid;
                      else if (step == QStringLiteral("site"))
                          r.site = fx::kOtherSite;
                      else
                          r.lines.back().amount = step.mid(4);
                  }).refusal;
    // A step that goes through leaves the refusal empty, so one comparison covers both outcomes. A
    // refused one must name the payment that stands in the way.
    QCOMPARE(refusal.message, refused ? materials::kPaymentsOverOwed.arg(QStringLiteral("FK240316001")) : QString());
    if (refused) {
        // The old version must survive a refusal. The ledger check matters most for the step that
        // marks the rental paid, which must not leave a booking behind.
        QCOMPARE(store.load(number)->version, shown);
        QCOMPARE(fx::ledgerRowCount(t.db(), number), 0);
    }
}

void MachineryRentalStoreTest::superuserChangesAnotherMakersRental()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session maker = fx::user();
    const common::Session superuser = fx::superuser();
    MachineryRentalStore store(t.db(), maker);
    const QString number = fx::saved(store.save(fx::rental()));
    // A second store on the same database under the superuser's session; the rental's maker is
    // still the first user.
    MachineryRentalStore super(t.db(), superuser);
    fx::saved(resave(super, number, [](MachineryRental& r) { r.lines.pop_back(); }));
    // The rental stays its maker's.
    QCOMPARE(store.load(number)->maker, maker.personName);
    // With the last line of 500 gone, 300 + 200 is left, so a superuser's change also books the
    // ledger anew.
    QCOMPARE(fx::ledgerAmount(t.db(), number), 500.0);
}

void MachineryRentalStoreTest::deleteRemovesLinesAndLedgerRow()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    MachineryRentalStore store(t.db(), session);
    // An identical second rental stays in place, so a deletion that reached beyond its own number
    // would be noticed.
    const QString kept = fx::saved(store.save(fx::rental()));
    const QString number = fx::saved(store.save(fx::rental()));
    QVERIFY(store.remove(number, store.load(number)->version).ok);
    // Loading a number that no longer exists gives an empty result, not a blank rental.
    QVERIFY(!store.load(number));
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 0);
    QCOMPARE(fx::ledgerRowCount(t.db(), kept), 1);
    QVERIFY(store.load(kept));
}

void MachineryRentalStoreTest::entryChecks_data()
{
    using Change = std::function<void(MachineryRental&)>;
    // The column holds a function that spoils a valid rental in one respect. QFETCH in entryChecks
    // must name the same type, so both functions declare the same alias.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("message");   // empty: passes
    QTest::addColumn<QString>("field");
    // Counts from 1 as the user sees the lines; 0 means that the refusal concerns the head of the
    // document or that nothing is refused.
    QTest::addColumn<int>("line");
    // Takes an index from 0, so line(r, 1) goes with an expected line of 2. The changes below
    // capture this helper by value because they run after this function has returned, when a
    // reference would dangle.
    const auto line = [](MachineryRental& r, int i) -> machinery::RentalLine& { return r.lines[size_t(i)]; };
    QTest::newRow("no site") << Change([](MachineryRental& r) { r.site = QStringLiteral("  "); })
                             << MachineryRentalStore::kNoSite << "site" << 0;
    QTest::newRow("no lessor") << Change([](MachineryRental& r) { r.lessor.clear(); })
                               << MachineryRentalStore::kNoLessor << "lessor" << 0;
    QTest::newRow("no paid flag") << Change([](MachineryRental& r) { r.paidFlag.clear(); })
                                  << MachineryRentalStore::kNoPaidFlag << "paidFlag" << 0;
    // A flag that is filled in but unknown gets a message of its own, different from that for an
    // empty flag.
    QTest::newRow("another paid flag") << Change([](MachineryRental& r) { r.paidFlag = QStringLiteral("半付"); })
                                       << common::kBadPaidFlag << "paidFlag" << 0;
    QTest::newRow("paid without a way") << Change([](MachineryRental& r) { r.paymentWay.clear(); })
                                        << MachineryRentalStore::kNoPaymentWay << "paymentWay" << 0;
    // Paid through a bank: its bank and account both, each named when
    // missing (the ledger would take an account without its bank).
    QTest::newRow("cheque without a bank") << Change([](MachineryRental& r) {
        r.paymentWay = QStringLiteral("支票");
        r.bank = QStringLiteral(" ");
    }) << common::kNoBankForBankWay << "bank" << 0;
    QTest::newRow("transfer without an account") << Change([](MachineryRental& r) {
        r.paymentWay = QStringLiteral("网银");
        r.bankAccount.clear();
    }) << common::kNoBankForBankWay << "bankAccount" << 0;
    // The way of payment is required only once the rental is paid; the fixture is paid, which is
    // why the same omission is refused further up.
    QTest::newRow("unpaid without a way passes") << Change([](MachineryRental& r) {
        r.paidFlag = machinery::kUnpaid;
        r.paymentWay.clear();
    }) << QString() << QString() << 0;
    QTest::newRow("no date") << Change([](MachineryRental& r) { r.date = {}; }) << MachineryRentalStore::kNoDate
                             << "date" << 0;
    QTest::newRow("no handler") << Change([](MachineryRental& r) { r.handler = QStringLiteral(" "); })
                                << MachineryRentalStore::kNoHandler << "handler" << 0;
    QTest::newRow("no line") << Change([](MachineryRental& r) { r.lines.clear(); }) << MachineryRentalStore::kLineGap
                             << QString() << 1;
    QTest::newRow("first line empty") << Change([=](MachineryRental& r) { line(r, 0).machine.clear(); })
                                      << MachineryRentalStore::kLineGap << QString() << 1;
    QTest::newRow("a gap between lines") << Change([=](MachineryRental& r) { line(r, 1).machine.clear(); })
                                         << MachineryRentalStore::kLineGap << "lines" << 2;
    QTest::newRow("empty lines after the last pass") << Change([](MachineryRental& r) {
        r.lines.push_back(machinery::RentalLine{});
    }) << QString() << QString() << 0;
    // 100 blanks and one letter make 101 characters. Trimming before counting would leave 1 and
    // let the remark through.
    QTest::newRow("remark blanks count") << Change([](MachineryRental& r) { r.remark = QString(100, u' ') + u'x'; })
                                          << MachineryRentalStore::kRemarkTooLong << "remark" << 0;
    QTest::newRow("remark of 101") << Change([](MachineryRental& r) { r.remark = QString(99, u'备') + u' ' + u'x'; })
                                   << MachineryRentalStore::kRemarkTooLong << "remark" << 0;
    // The limit is inclusive and counts characters, not bytes: these 100 characters take 300 bytes
    // in UTF-8.
    QTest::newRow("remark of exactly 100") << Change([](MachineryRental& r) { r.remark = QString(100, u'备'); })
                                           << QString() << QString() << 0;
    QTest::newRow("same machine and spec") << Change([=](MachineryRental& r) {
        line(r, 2).machine = QStringLiteral("塔吊");
        line(r, 2).spec = QStringLiteral(" QTZ40 ");
    }) << QStringLiteral("材料‘塔吊QTZ40’重复,请检查!") << "lines" << 3;
    // Joined together both lines read "ABC", so machine and spec have to be compared separately.
    QTest::newRow("AB+C is not A+BC") << Change([=](MachineryRental& r) {
        line(r, 1).machine = QStringLiteral("AB");
        line(r, 1).spec = QStringLiteral("C");
        line(r, 2).machine = QStringLiteral("A");
        line(r, 2).spec = QStringLiteral("BC");
    }) << QString() << QString() << 0;
    // The fixture's lines start on 1 March 2024, so this end is one day before the leap day and
    // two before the start.
    QTest::newRow("end before start") << Change([=](MachineryRental& r) { line(r, 1).end = QDate(2024, 2, 28); })
                                      << MachineryRentalStore::kEndBeforeStart << "lines" << 2;
    QTest::newRow("end on the start day") << Change([=](MachineryRental& r) { line(r, 1).end = QDate(2024, 3, 1); })
                                          << QString() << QString() << 0;
    // The message begins with the label of the column at fault, so the three number checks here
    // differ in that prefix.
    QTest::newRow("negative price") << Change([=](MachineryRental& r) { line(r, 2).price = QStringLiteral("-1"); })
                                    << QStringLiteral("单价") + MachineryRentalStore::kNotANumber << "lines" << 3;
    QTest::newRow("1.2.3") << Change([=](MachineryRental& r) { line(r, 0).quantity = QStringLiteral("1.2.3"); })
                           << QStringLiteral("租赁数量") + MachineryRentalStore::kNotANumber << "lines" << 1;
    QTest::newRow("5-") << Change([=](MachineryRental& r) { line(r, 1).pricedQuantity = QStringLiteral("5-"); })
                        << QStringLiteral("计价数量") + MachineryRentalStore::kNotANumber << "lines" << 2;
    QTest::newRow("empty factors store 0") << Change([=](MachineryRental& r) {
        line(r, 1).quantity.clear();
        line(r, 1).price.clear();
    }) << QString() << QString() << 0;
    // Quantity and price may be left empty, but a line with a machine needs an amount, and blanks
    // do not count as one.
    QTest::newRow("machine without an amount") << Change([=](MachineryRental& r) { line(r, 1).amount = QStringLiteral(" "); })
                                               << MachineryRentalStore::kNoAmount << "lines" << 2;
    // One character over what the name may hold. The stars ask entryChecks to look for the text
    // inside the message, not to compare the whole.
    QTest::newRow("machine name too long") << Change([=](MachineryRental& r) { line(r, 0).machine = QString(51, u'机'); })
                                           << QStringLiteral("*设备名称*") << "lines" << 1;
}

void MachineryRentalStoreTest::entryChecks()
{
    using Change = std::function<void(MachineryRental&)>;
    QFETCH(Change, change);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(int, line);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    MachineryRentalStore store(t.db(), session);
    MachineryRental r = fx::rental();
    // Starts from a rental that would be accepted, so the one change is the only possible reason
    // for a refusal.
    change(r);
    const common::SaveOutcome outcome = store.save(r);
    if (message.isEmpty()) {
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        return;
    }
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    // Strips the star at either end: "*设备名称*" has six characters, and mid(1, 4) leaves the name of
    // the column.
    if (message.startsWith(u'*'))
        QVERIFY2(outcome.refusal.message.contains(message.mid(1, message.size() - 2)), qPrintable(outcome.refusal.message));
    else
        QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, field);
    QCOMPARE(outcome.refusal.line, line);
    // The database starts without rentals, so a count of 0 shows that a refused save has written
    // no line at all.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 设备租赁表")).toInt(), 0);
}

// Paid in cash with a bank left in the boxes: the rental keeps none.
void MachineryRentalStoreTest::cashRentalKeepsNoBank()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    MachineryRentalStore store(t.db(), session);
    QVERIFY(store.save(fx::rental()).saved());
    MachineryRental cheque = fx::rental();
    cheque.paymentWay = QStringLiteral("支票");
    QVERIFY(store.save(cheque).saved());
    // DISTINCT folds the three lines of a rental into one row, so two rows mean that the lines of
    // each rental agree. COALESCE treats a bank stored as NULL like an empty one. By code point 支票
    // sorts before 现金, which is the order the checks below expect.
    const platform::Rows rows =
        t->query(QStringLiteral("SELECT DISTINCT 付款方式, COALESCE(银行, ''), COALESCE(银行账号, '') FROM 设备租赁表 ORDER BY 1"));
    QCOMPARE(rows.size(), 2);
    // The cheque rental started from the same bank and account as the cash one and keeps both, so
    // clearing them depends on the way of payment.
    QCOMPARE(QStringList({platform::textOf(rows.at(0, 0)), platform::textOf(rows.at(0, 1)), platform::textOf(rows.at(0, 2))}),
             QStringList({"支票", "工商银行", "6222"}));
    QCOMPARE(QStringList({platform::textOf(rows.at(1, 0)), platform::textOf(rows.at(1, 1)), platform::textOf(rows.at(1, 2))}),
             QStringList({"现金", "", ""}));
}

void MachineryRentalStoreTest::siteOutsideTheUsersIsRefused()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    MachineryRentalStore store(t.db(), session);
    MachineryRental r = fx::rental();
    // The site is a known one in 工地名称, so only the session's list of sites can rule it out.
    r.site = fx::kForeignSite;
    const common::SaveOutcome outcome = store.save(r);
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(outcome.refusal.field, QStringLiteral("site"));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 设备租赁表")).toInt(), 0);
}

void MachineryRentalStoreTest::serial1000Refuses()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    MachineryRentalStore store(t.db(), session);
    // Puts serial 998 in place directly instead of saving that many rentals. The next save gets
    // 999 although 001 to 997 are unused, so numbering goes on from the highest serial and does
    // not fill gaps.
    t->exec(QStringLiteral("INSERT INTO 设备租赁表(编号, 工地名称, 设备名称) VALUES (?, ?, '塔吊')"),
            {QStringLiteral("SBZL") + today(t.db()) + QStringLiteral("998"), fx::kSite});
    QCOMPARE(fx::saved(store.save(fx::rental())), QStringLiteral("SBZL") + today(t.db()) + QStringLiteral("999"));
    // A further serial would need a fourth digit, so the save is refused and the preview comes
    // back empty.
    const common::SaveOutcome outcome = store.save(fx::rental());
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(outcome.refusal.message, MachineryRentalStore::kNumbersUsedUp);
    QCOMPARE(store.previewNumber(), QString());
}

void MachineryRentalStoreTest::concurrentNumbersAreDistinct()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    // Each workstation adds only to the list at its own index, so the lists need no lock.
    QStringList numbers[3];
    const QStringList failures = runWorkstations(t, 3, [&](Db& db, int index) {
        // The store is built on the connection handed to this workstation, so the saves compete in
        // the database and not inside one store.
        MachineryRentalStore store(db, session);
        for (int i = 0; i < 3; ++i) {
            const common::SaveOutcome outcome = store.save(fx::rental());
            // A refusal is an ordinary return value, so it is thrown here to stop the workstation
            // instead of leaving a number missing without a reason.
            if (!outcome.saved())
                throw platform::DbError(outcome.refusal.message);
            numbers[index] << outcome.number;
        }
    });
    // QStringList(3) is three empty strings, one for each workstation, meaning that none reported
    // an error.
    QCOMPARE(failures, QStringList(3));
    const QStringList all = numbers[0] + numbers[1] + numbers[2];
    // The set drops duplicates, so 9 is reached only if the 3 × 3 saves all received different
    // numbers.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 9);
    // Each of the nine paid rentals has to bring its own ledger row.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 9);
}

// The class uses Q_OBJECT inside a .cpp file, so the code that moc generates for it is included at
// the end, after the class is declared.
QUARROW_TEST(MachineryRentalStoreTest)
#include "machinery_rental_store_test.moc"
