/*
 * Exercises the store that keeps haulage lines in 运力明细表 and books a cash row in the ledger 资金流水表
 * for a line paid in cash. The tests save a batch of fixture lines, then compare the stored lines
 * with their ledger rows, which are tied to them by the line number. A save writes the drawn
 * numbers, rounded amounts and new versions back into the vector it is given, and later loads,
 * saves and deletes rely on them. Some tests change the table by SQL behind the store's back, to
 * stand for a settlement or for another workstation.
 */
#include "machinery/haulage_store.h"

#include "common/fund_ledger.h"
#include "machinery_fixtures.h"
#include "materials/owed_amounts.h"
#include "supplier_payments.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QSet>
#include <QTest>

using machinery::HaulageLine;
using machinery::HaulageStore;
using platform::Db;
namespace fx = machinery_fixtures;

namespace {

// Builds the number the store should draw today: YL, the date as yyMMdd and a three-digit serial.
// On 16 March 2024 the serial 007 gives YL240316007. The date is the server's, so the expectation
// does not depend on the clock of the machine running the test.
QString haulageNumber(Db& db, const char* serial)
{
    return QStringLiteral("YL") + db.serverToday().toString(QStringLiteral("yyMMdd")) + QString::fromLatin1(serial);
}

// Puts in a line with a chosen number past the store, so a test can start the serial where it
// likes. Its 日期 is an old day on purpose or not, but it has no effect: the next serial follows the
// number, not the date.
void storeLineNumbered(Db& db, const QString& number)
{
    db.exec(QStringLiteral("INSERT INTO 运力明细表(编号, 日期, 姓名, 工地名称, 金额, 付款标志) VALUES (?, ?, '旧', ?, 1, 0)"),
            {number, QDate(2024, 1, 1), fx::kSite});
}

// Marks a line as settled by SQL alone, so no cash row is written for it although 付款标志 becomes 1.
void settle(Db& db, const QString& number)
{
    db.exec(QStringLiteral("UPDATE 运力明细表 SET 付款标志 = 1, 结算标志 = 1, 结算日期 = ? WHERE 编号 = ?"),
            {QDate(2024, 4, 1), number});
}

// Counts the lines put in by SQL as well as those the store saved.
int storedLines(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 运力明细表")).toInt();
}

} // namespace

// Every test opens its own database, so the serials start afresh and no test depends on what
// another has saved.
class HaulageStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newBatchDrawsConsecutiveNumbersAndCashRows();
    void resaveFollowsPaidFlagAndAmount();
    void amountIsKeptToTheFen();
    void settledLineIsRefusedAndNeverBooked();
    void failureOnTheLastLineLeavesNothing();
    void serial999ThenRefusal();
    void deleteTakesOnlyItsLineAndRow();
    void paymentsOnTheHaulageStay_data();
    void paymentsOnTheHaulageStay();
    void staleAndForeignLinesAreRefused();
    void entryChecks_data();
    void entryChecks();
    void concurrentNumbersAreDistinct();
    void voucherTableHoldsTheStoredLines();
    void listsOfAHaulier();
};

void HaulageStoreTest::newBatchDrawsConsecutiveNumbersAndCashRows()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    // The serial 007 is taken, so the batch of three must get 008, 009 and 010.
    storeLineNumbered(t.db(), haulageNumber(t.db(), "007"));
    // One batch may mix paid and unpaid lines and lines of different sites.
    std::vector<HaulageLine> lines = {fx::haulageLine(true, 300), fx::haulageLine(false, 200),
                                      fx::haulageLine(true, 500, fx::kOtherSite)};
    lines[0].number = QStringLiteral("YL000000001");   // the grid's provisional number
    QVERIFY(store.save(lines).saved());
    QCOMPARE(lines[0].number, haulageNumber(t.db(), "008"));
    QCOMPARE(lines[1].number, haulageNumber(t.db(), "009"));
    QCOMPARE(lines[2].number, haulageNumber(t.db(), "010"));
    // The unpaid line uses up a number but books nothing.
    QCOMPARE(fx::ledgerRowCount(t.db(), lines[1].number), 0);
    const std::vector<common::FundFlowRow> first = common::ledgerRows(t.db(), lines[0].number);
    QCOMPARE(first.size(), size_t(1));
    // 运输 stands twice because the haulier's name 顺达运输 ends with it and the fixed wording begins
    // with it.
    QCOMPARE(first[0].memo, QStringLiteral("运输商：顺达运输运输付款(现金)"));
    QCOMPARE(first[0].moneyOut, 300.0);
    QCOMPARE(first[0].moneyIn, 0.0);
    QCOMPARE(first[0].way, QStringLiteral("现金"));
    QCOMPARE(first[0].bankAccount, QStringLiteral("无"));
    // The cash row takes the line's own date, while the number carries today's.
    QCOMPARE(first[0].date, QDate(2024, 3, 2));
    QCOMPARE(common::ledgerRows(t.db(), lines[2].number).at(0).site, fx::kOtherSite);
    const HaulageLine stored = *store.load(lines[0].number);
    QVERIFY(stored.paid);
    // The version that save wrote back is the stored one, so the caller can save or delete again
    // without loading first.
    QCOMPARE(stored.version, lines[0].version);
    QCOMPARE(stored.unit, QStringLiteral("车"));
}

void HaulageStoreTest::resaveFollowsPaidFlagAndAmount()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    std::vector<HaulageLine> lines = {fx::haulageLine(false, 300), fx::haulageLine(true, 200)};
    QVERIFY(store.save(lines).saved());
    const QStringList numbers = {lines[0].number, lines[1].number};
    std::vector<HaulageLine> shown = store.loadLines(numbers);
    shown[0].paid = true;
    shown[1].amount = 250;
    shown[1].site = fx::kOtherSite;
    QVERIFY(store.save(shown).saved());
    QCOMPARE(fx::ledgerRowCount(t.db(), numbers[0]), 1);
    QCOMPARE(fx::ledgerAmount(t.db(), numbers[0]), 300.0);
    QCOMPARE(fx::ledgerRowCount(t.db(), numbers[1]), 1);
    QCOMPARE(fx::ledgerAmount(t.db(), numbers[1]), 250.0);
    QCOMPARE(common::ledgerRows(t.db(), numbers[1]).at(0).site, fx::kOtherSite);
    // Updated in place: no line more, none less.
    QCOMPARE(storedLines(t.db()), 2);
    // The same vector is saved again without a reload. This works because the previous save
    // refreshed its versions; with the old ones it would be refused as stale. Taking back the paid
    // flag removes the line's cash row and leaves the other line's alone.
    shown[1].paid = false;
    QVERIFY(store.save(shown).saved());
    QCOMPARE(fx::ledgerRowCount(t.db(), numbers[1]), 0);
    QCOMPARE(fx::ledgerRowCount(t.db(), numbers[0]), 1);
}

// 金额 is money: kept to the fen as its cash row shows it, and the lines
// saved come back as stored; a line shown at its stored amount is unchanged.
void HaulageStoreTest::amountIsKeptToTheFen()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    // One amount rounds down and one up: 300.004 becomes 300.00 and 120.455 becomes 120.46.
    std::vector<HaulageLine> lines = {fx::haulageLine(true, 300.004), fx::haulageLine(true, 120.455)};
    QVERIFY(store.save(lines).saved());
    QCOMPARE(lines[0].amount, 300.0);
    QCOMPARE(lines[1].amount, 120.46);
    const std::vector<HaulageLine> stored = store.loadLines({lines[0].number, lines[1].number});
    QCOMPARE(stored.at(0).amount, 300.0);
    QCOMPARE(stored.at(1).amount, 120.46);
    // The ledger must hold the rounded figure too, or line and cash row would differ by a fraction
    // of a fen.
    QCOMPARE(fx::ledgerAmount(t.db(), lines[1].number), 120.46);
}

void HaulageStoreTest::settledLineIsRefusedAndNeverBooked()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    std::vector<HaulageLine> lines = {fx::haulageLine(false, 300), fx::haulageLine(false, 200)};
    QVERIFY(store.save(lines).saved());
    // Settled behind the store's back, so the lines must be loaded again to see the flags.
    settle(t.db(), lines[0].number);
    std::vector<HaulageLine> shown = store.loadLines({lines[0].number, lines[1].number});
    QVERIFY(shown[0].settled);
    QVERIFY(shown[0].paid);   // the settlement's 1 reads as paid
    // Left as it was, the settled line is passed over and gets no cash row.
    shown[1].amount = 220;
    QVERIFY(store.save(shown).saved());
    QCOMPARE(fx::ledgerRowCount(t.db(), lines[0].number), 0);
    // Counted over the whole ledger: the settled line is passed over and the other one is unpaid,
    // so nothing is booked.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 0);
    // Loaded again so that the versions are current: the refusal below is then about the
    // settlement and not about a stale line.
    shown = store.loadLines({lines[0].number, lines[1].number});
    shown[0].amount = 1;
    const common::SaveOutcome changed = store.save(shown);
    QCOMPARE(changed.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(changed.refusal.message, HaulageStore::kSettled);
    // Lines in a refusal count from 1.
    QCOMPARE(changed.refusal.line, 1);
    const common::WriteOutcome removed = store.remove(lines[0].number, shown[0].version);
    QVERIFY(!removed.ok);
    QCOMPARE(removed.refusal.message, HaulageStore::kSettled);
    QCOMPARE(storedLines(t.db()), 2);
    QCOMPARE(t->scalar(QStringLiteral("SELECT 金额 FROM 运力明细表 WHERE 编号 = ?"), {lines[0].number}).toDouble(), 300.0);
}

void HaulageStoreTest::failureOnTheLastLineLeavesNothing()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    // Makes the database reject a row whose 始发地 is 坏. The third line carries it, so the failure
    // comes when the first two have already been written in the same save.
    fx::blockRowsWith(t.db(), machinery::kHaulageTable, QStringLiteral("始发地"), QStringLiteral("坏"));
    std::vector<HaulageLine> lines = {fx::haulageLine(true), fx::haulageLine(true), fx::haulageLine(true)};
    lines[2].origin = QStringLiteral("坏");
    // Failed stands for an error from the database, unlike Refused, which is the store's own check
    // saying no.
    QCOMPARE(store.save(lines).status, common::SaveOutcome::Status::Failed);
    QCOMPARE(storedLines(t.db()), 0);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 0);
    // The numbers come back with the rollback.
    lines[2].origin = QStringLiteral("砂场");
    // The same vector goes in again after the failure, so the failed attempt must leave its lines
    // fit to be saved as new ones.
    QVERIFY(store.save(lines).saved());
    QCOMPARE(lines[0].number, haulageNumber(t.db(), "001"));
}

void HaulageStoreTest::serial999ThenRefusal()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    // The serial has three digits, so after 998 there is one number left for the day.
    storeLineNumbered(t.db(), haulageNumber(t.db(), "998"));
    std::vector<HaulageLine> one = {fx::haulageLine(true)};
    QVERIFY(store.save(one).saved());
    QCOMPARE(one[0].number, haulageNumber(t.db(), "999"));
    std::vector<HaulageLine> more = {fx::haulageLine(true)};
    const common::SaveOutcome outcome = store.save(more);
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(outcome.refusal.message, HaulageStore::kNumbersUsedUp);
    // The two lines are the one put in by SQL and the one saved as 999. Only the saved one has a
    // cash row, so the ledger holds 1.
    QCOMPARE(storedLines(t.db()), 2);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 1);
}

void HaulageStoreTest::deleteTakesOnlyItsLineAndRow()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    std::vector<HaulageLine> lines = {fx::haulageLine(true), fx::haulageLine(true)};
    QVERIFY(store.save(lines).saved());
    // The version from the save is enough to delete; no load is needed in between.
    QVERIFY(store.remove(lines[0].number, lines[0].version).ok);
    QVERIFY(!store.load(lines[0].number));
    QCOMPARE(fx::ledgerRowCount(t.db(), lines[0].number), 0);
    QCOMPARE(fx::ledgerRowCount(t.db(), lines[1].number), 1);
    QVERIFY(store.load(lines[1].number));
    // A number of nothing but blanks counts as no choice, and is answered before any version
    // matters.
    QCOMPARE(store.remove(QStringLiteral("  "), {}).refusal.message, HaulageStore::kNothingToDelete);
}

// The haulier is owed two unpaid lines, 300 + 200, at the site and was
// paid 400 on them. A change that takes the first line out of what is
// owed is refused while the payment would pass what is left, naming it;
// what the same save adds counts.
void HaulageStoreTest::paymentsOnTheHaulageStay_data()
{
    QTest::addColumn<QString>("step");   // delete, paid, site, or cut:<the first line's new amount>
    QTest::addColumn<double>("added");   // a new line saved with the change
    QTest::addColumn<bool>("refused");
    // Only the second line's 200 would remain against the 400 paid.
    QTest::newRow("delete") << "delete" << 0.0 << true;
    // 150 + 200 = 350 is still less than 400.
    QTest::newRow("cut below the payment") << "cut:150" << 0.0 << true;
    // 200 + 200 = 400 equals the payment, and equal is allowed.
    QTest::newRow("cut to the payment") << "cut:200" << 0.0 << false;
    // 150 + 200 + 100 = 450 covers the payment, but only if the new line of the same save is
    // counted in.
    QTest::newRow("cut, a new line covers") << "cut:150" << 100.0 << false;
    // A line marked paid is no longer owed, and one moved away is no longer owed at this site.
    // Either way 200 stays against 400.
    QTest::newRow("marked paid") << "paid" << 0.0 << true;
    QTest::newRow("moved to another site") << "site" << 0.0 << true;
}

void HaulageStoreTest::paymentsOnTheHaulageStay()
{
    QFETCH(QString, step);
    QFETCH(double, added);
    QFETCH(bool, refused);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    std::vector<HaulageLine> lines = {fx::haulageLine(false, 300), fx::haulageLine(false, 200)};
    QVERIFY(store.save(lines).saved());
    // Added after the lines are saved, so that the payment of 400 stands against the 500 owed at
    // that moment.
    supplier_payments::addEffective(t.db(), QStringLiteral("FK240316001"), fx::kHaulier, fx::kSite, 400);
    const HaulageLine shown = *store.load(lines[0].number);

    common::Refusal refusal;
    if (step == QStringLiteral("delete")) {
        refusal = store.remove(shown.number, shown.version).refusal;
    } else {
        std::vector<HaulageLine> changed = {shown};
        // For a step such as cut:150 the last branch skips the four characters of cut: and takes
        // 150 as the new amount.
        if (step == QStringLiteral("paid"))
            changed[0].paid = true;
        else if (step == QStringLiteral("site"))
            changed[0].site = fx::kOtherSite;
        else
            changed[0].amount = step.mid(4).toDouble();
        if (added > 0)
            changed.push_back(fx::haulageLine(false, added));
        refusal = store.save(changed).refusal;
    }
    // An accepted change has an empty message. A refused one must name the payment that stands in
    // the way.
    QCOMPARE(refusal.message, refused ? materials::kPaymentsOverOwed.arg(QStringLiteral("FK240316001")) : QString());
    if (refused) {
        // An unchanged version shows that the line was not written. The missing cash row matters
        // for the step that marks it paid: a refused save must not leave that row behind.
        QCOMPARE(store.load(shown.number)->version, shown.version);
        QCOMPARE(storedLines(t.db()), 2);
        QCOMPARE(fx::ledgerRowCount(t.db(), shown.number), 0);
    }
}

void HaulageStoreTest::staleAndForeignLinesAreRefused()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    std::vector<HaulageLine> lines = {fx::haulageLine(true), fx::haulageLine(false)};
    QVERIFY(store.save(lines).saved());
    std::vector<HaulageLine> shown = store.loadLines({lines[0].number, lines[1].number});
    t->exec(QStringLiteral("UPDATE 运力明细表 SET 备注 = '别处改过' WHERE 编号 = ?"), {lines[1].number});
    shown[0].amount = 999;
    const common::SaveOutcome stale = store.save(shown);
    QCOMPARE(stale.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(stale.refusal.message, common::kStaleDocument);
    QCOMPARE(stale.refusal.line, 2);
    QCOMPARE(fx::ledgerAmount(t.db(), lines[0].number), 300.0);
    QVERIFY(!store.remove(lines[1].number, shown[1].version).ok);
    // A line moved to a site outside the user's.
    shown = store.loadLines({lines[0].number});
    shown[0].site = fx::kForeignSite;
    const common::SaveOutcome foreign = store.save(shown);
    QCOMPARE(foreign.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(foreign.refusal.field, QStringLiteral("site"));
    QCOMPARE(foreign.refusal.line, 1);
}

void HaulageStoreTest::entryChecks_data()
{
    using Change = std::function<void(HaulageLine&)>;
    // Each row carries a function that spoils one field of an otherwise good line. A message
    // between asterisks need only occur within the refusal; one without them must match it
    // exactly.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::newRow("no site") << Change([](HaulageLine& l) { l.site.clear(); }) << HaulageStore::kNoSite << "site";
    // A single blank counts as no haulier.
    QTest::newRow("no haulier") << Change([](HaulageLine& l) { l.haulier = QStringLiteral(" "); })
                                << HaulageStore::kNoHaulier << "haulier";
    QTest::newRow("no date") << Change([](HaulageLine& l) { l.date = {}; }) << HaulageStore::kNoDate << "date";
    QTest::newRow("negative quantity") << Change([](HaulageLine& l) { l.quantity = -2; }) << "*数量*" << "lines";
    QTest::newRow("remark too long") << Change([](HaulageLine& l) { l.remark = QString(151, u'备'); }) << "*备注*"
                                     << "lines";
}

void HaulageStoreTest::entryChecks()
{
    using Change = std::function<void(HaulageLine&)>;
    QFETCH(Change, change);
    QFETCH(QString, message);
    QFETCH(QString, field);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    std::vector<HaulageLine> lines = {fx::haulageLine(true), fx::haulageLine(true)};
    change(lines[1]);
    const common::SaveOutcome outcome = store.save(lines);
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    // Cuts off the asterisks at both ends: *数量* looks for 数量.
    if (message.startsWith(u'*'))
        QVERIFY2(outcome.refusal.message.contains(message.mid(1, message.size() - 2)), qPrintable(outcome.refusal.message));
    else
        QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, field);
    QCOMPARE(outcome.refusal.line, 2);
    QCOMPARE(storedLines(t.db()), 0);
    // A batch without lines is refused as well, rather than passing as a save with nothing to do.
    std::vector<HaulageLine> none;
    QCOMPARE(store.save(none).refusal.message, HaulageStore::kNoLines);
}

void HaulageStoreTest::concurrentNumbersAreDistinct()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    // One list per workstation, chosen by its index, so the callbacks do not write to the same
    // list.
    QStringList numbers[3];
    const QStringList failures = runWorkstations(t, 3, [&](Db& db, int index) {
        HaulageStore store(db, session);
        for (int i = 0; i < 2; ++i) {
            std::vector<HaulageLine> lines = {fx::haulageLine(true), fx::haulageLine(false)};
            const common::SaveOutcome outcome = store.save(lines);
            // A refusal is not an exception by itself, so it is thrown to end this workstation's
            // run and show up among the failures.
            if (!outcome.saved())
                throw platform::DbError(outcome.refusal.message);
            numbers[index] << lines[0].number << lines[1].number;
        }
    });
    // Three empty texts, one for each workstation, mean that none of them failed.
    QCOMPARE(failures, QStringList(3));
    const QStringList all = numbers[0] + numbers[1] + numbers[2];
    // 3 workstations with 2 saves of 2 lines make 12 numbers. A set drops duplicates, so a number
    // drawn twice would leave fewer.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 12);
    // One line of each pair is paid, so the 6 saves book 6 cash rows.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 6);
}

void HaulageStoreTest::voucherTableHoldsTheStoredLines()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    std::vector<HaulageLine> lines = {fx::haulageLine(true), fx::haulageLine(false)};
    QVERIFY(store.save(lines).saved());
    QVERIFY(store.fillVoucherTable({lines[0].number, lines[1].number}));
    // The voucher is printed from a table of the user's own, whose name is joined into the
    // statement because it cannot be bound. Ordering by number puts the paid line first, since it
    // was saved first.
    const platform::Rows rows = t->query(QStringLiteral("SELECT 编号, 付款标志, 付款 FROM ") + session.userTempTable()
                                         + QStringLiteral(" ORDER BY 编号"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0, 1).toInt(), 1);
    QCOMPARE(rows.at(1, 1).toInt(), 0);
    // 付款 is the flag in words, for the printed voucher.
    QCOMPARE(rows.at(0, 2).toString(), QStringLiteral("已付"));
    QCOMPARE(rows.at(1, 2).toString(), QStringLiteral("未付"));
    // A number that is not stored gives false, so the caller can tell that there is nothing to
    // print.
    QVERIFY(!store.fillVoucherTable({QStringLiteral("YL404")}));
}

void HaulageStoreTest::listsOfAHaulier()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    HaulageStore store(t.db(), session);
    QCOMPARE(store.hauliers(), QStringList{fx::kHaulier});
    // The haulier's name is trimmed before the lookup.
    QCOMPARE(store.vehicles(QStringLiteral(" 顺达运输 ")), QStringList{QStringLiteral("自卸车")});
    // Prices come as text without trailing zeros, ready for a pick list.
    QCOMPARE(store.averagePrices(fx::kHaulier), QStringList{QStringLiteral("150.5")});
    // An unknown haulier gives an empty list and no error.
    QVERIFY(store.vehicles(QStringLiteral("路人甲")).isEmpty());
}

QUARROW_TEST(HaulageStoreTest)
#include "haulage_store_test.moc"
