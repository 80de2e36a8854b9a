/*
 * Checks how the stays of a fixed asset at building sites use up, give back and depreciate the
 * units its purchase bought. The tests on the store build a fresh database, add sites and
 * suppliers, and save a purchase first, since a stay needs its number. They then save stays
 * through FixedAssetStore and compare its refusals, its lists and the tables behind it. Only the
 * depreciation rule is tested by calling the calculation directly, with no database.
 */
#include "assets/asset_statistics.h"
#include "assets/depreciation.h"
#include "assets/fixed_asset_store.h"

#include "asset_fixtures.h"
#include "common/write_scope.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>

using assets::FixedAssetStore;
using assets::Stay;
using platform::Db;
namespace fx = asset_fixtures;

namespace {

struct Assets {
    QString a, b;   // two purchases of 5 units
};

Assets twoPurchases(FixedAssetStore& store)
{
    return {fx::saved(store.savePurchase(fx::purchase("5"))), fx::saved(store.savePurchase(fx::purchase("5")))};
}

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. As this Q_OBJECT class is declared in a .cpp, its moc output has to be
// included at the end of the file.
class FixedAssetStayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freeUnitsCountOpenStaysOnly();
    void unitsAtSitesNeverExceedUnitsBought();
    void halfAUnitIsFreeAndAPurchaseKeepsItsStays();
    void aStayOverWhatWasBoughtLeavesThePurchaseOpen();
    void depreciationRule_data();
    void depreciationRule();
    void refusesBadStays_data();
    void refusesBadStays();
    void bookkeepingFollowsTheStays_data();
    void bookkeepingFollowsTheStays();
    void lastUnitsGoToOneWorkstation();
};

// Open stays of 2 and 1 leave 5 − 2 − 1 = 2 units free. The closed stay of 3 is not subtracted, so
// it can be saved although the three add up to 6.
void FixedAssetStayTest::freeUnitsCountOpenStaysOnly()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString asset = fx::saved(store.savePurchase(fx::purchase("5")));
    const QDate day(2024, 3, 1);
    fx::saved(store.saveStay(fx::stay(asset, "2", day)));
    fx::saved(store.saveStay(fx::stay(asset, "1", day, {}, fx::kOtherSite)));
    fx::saved(store.saveStay(fx::stay(asset, "3", day, day.addDays(4))));
    // An unknown number gives an optional without a value, not one with zero free units. QVERIFY
    // ends the test on an empty optional before its fields are read.
    const std::optional<assets::FreeUnits> free = store.freeUnits(asset);
    QVERIFY(free);
    QCOMPARE(free->free, 2.0);
    QCOMPARE(free->name, QStringLiteral("塔吊"));
    QCOMPARE(free->unit, QStringLiteral("台"));
    QVERIFY(!store.freeUnits(QStringLiteral("ZC404")));
}

void FixedAssetStayTest::unitsAtSitesNeverExceedUnitsBought()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString asset = fx::saved(store.savePurchase(fx::purchase("5")));
    const QDate day(2024, 3, 1);
    const QString first = fx::saved(store.saveStay(fx::stay(asset, "3", day)));
    // A typed quantity above the free units is refused by the store too.
    QCOMPARE(store.saveStay(fx::stay(asset, "3", day)).refusal.message, FixedAssetStore::kAllInUse);
    fx::saved(store.saveStay(fx::stay(asset, "2", day)));
    QCOMPARE(store.freeUnits(asset)->free, 0.0);
    QCOMPARE(store.saveStay(fx::stay(asset, "1", day)).refusal.message, FixedAssetStore::kAllInUse);
    // A closed stay holds no units now, but never more than were bought:
    // the purchase stays open to its own edits.
    const common::SaveOutcome tooMany = store.saveStay(fx::stay(asset, "6", day, day.addDays(1)));
    QCOMPARE(tooMany.refusal.message, FixedAssetStore::kMoreThanBought.arg(QStringLiteral("5")));
    QCOMPARE(tooMany.refusal.field, QStringLiteral("quantity"));
    // Each purchase is saved back with only a new remark while all 5 units are out, so a quantity
    // equal to what the stays hold has to be accepted.
    for (const assets::ListedPurchase& listed : store.purchases()) {
        assets::Purchase remarked = listed.purchase;
        remarked.remark = QStringLiteral("年检");
        QVERIFY(store.savePurchase(remarked).saved());
    }
    // An edit of an open one counts only itself.
    QVERIFY(store.saveStay(fx::stay(asset, "4", day, day.addDays(1))).saved());
    // No units are free here, yet the stay of 3 can be saved at 3 again: only the other open stay
    // of 2 counts against it, and 5 − 2 = 3. Counted against itself, it could no longer be edited.
    Stay edited = fx::storedStay(store, first);
    edited.quantity = "3";
    edited.remark = QStringLiteral("换班");
    QVERIFY(store.saveStay(edited).saved());
    QCOMPARE(store.saveStay(fx::stay(QStringLiteral("ZC404"), "1", day)).refusal.message, FixedAssetStore::kUnknownAsset);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 固定资产折旧表")).toInt(), 3);
}

// Free units keep their decimals; a purchase cannot be cut below what its
// open stays hold together, nor below what one closed stay held.
void FixedAssetStayTest::halfAUnitIsFreeAndAPurchaseKeepsItsStays()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString asset = fx::saved(store.savePurchase(fx::purchase("5")));
    const QDate day(2024, 3, 1);
    // 5 − 1.5 − 3 leaves 0.5, and the next stay takes exactly that, so a request equal to the free
    // units is accepted.
    fx::saved(store.saveStay(fx::stay(asset, "1.5", day)));
    fx::saved(store.saveStay(fx::stay(asset, "3", day, {}, fx::kOtherSite)));
    QCOMPARE(store.freeUnits(asset)->free, 0.5);
    QVERIFY(store.saveStay(fx::stay(asset, "0.5", day)).saved());
    QCOMPARE(store.freeUnits(asset)->free, 0.0);

    const auto stored = [&] {
        for (const assets::ListedPurchase& l : store.purchases())
            if (l.purchase.number == asset)
                return l.purchase;
        return assets::Purchase{};
    };
    assets::Purchase cut = stored();
    // The open stays hold 1.5 + 3 + 0.5 = 5, so 4.9 is refused and the message quotes 5. The
    // amount is worked out again with each new quantity to keep the two in step.
    cut.quantity = QStringLiteral("4.9");
    cut.amount = assets::proposedAmount(cut.quantity, cut.price);
    const common::SaveOutcome below = store.savePurchase(cut);
    QCOMPARE(below.refusal.message, FixedAssetStore::kBelowUnitsInStays.arg(QStringLiteral("5")));
    QCOMPARE(below.refusal.field, QStringLiteral("quantity"));
    QCOMPARE(t->scalar(QStringLiteral("SELECT 数量 FROM 固定资产管理表 WHERE 编号 = ?"), {asset}).toDouble(), 5.0);

    // Closed, the stays free their units, but the largest one still held 3.
    t->exec(QStringLiteral("UPDATE 固定资产折旧表 SET 出场日期 = ? WHERE 资产编号 = ?"), {day.addDays(2), asset});
    // Once all stays are closed, the limit is the largest single stay and not their sum of 5: 2 is
    // refused, while 3, equal to the limit, is saved.
    cut = stored();
    cut.quantity = QStringLiteral("2");
    cut.amount = assets::proposedAmount(cut.quantity, cut.price);
    QCOMPARE(store.savePurchase(cut).refusal.message, FixedAssetStore::kBelowUnitsInStays.arg(QStringLiteral("3")));
    cut.quantity = QStringLiteral("3");
    cut.amount = assets::proposedAmount(cut.quantity, cut.price);
    QVERIFY(store.savePurchase(cut).saved());
}

// A closed stay stored before the rule with more units than its purchase
// bought: the purchase's remark and a raise of its units are saved, only
// fewer units are refused.
void FixedAssetStayTest::aStayOverWhatWasBoughtLeavesThePurchaseOpen()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString asset = fx::saved(store.savePurchase(fx::purchase("5")));
    // Written by SQL because saveStay refuses a closed stay of more units than were bought, here 8
    // against 5.
    t->exec(QStringLiteral("INSERT INTO 固定资产折旧表(编号, 工地名称, 资产编号, 资产名称, 规格, 单位, 数量, 日折旧额, "
                           "进场日期, 出场日期, 折旧额) VALUES ('ZJ001', ?, ?, '塔吊', 'QTZ40', '台', 8, 1.5, ?, ?, 36)"),
            {fx::kSite, asset, QDate(2024, 3, 1), QDate(2024, 3, 3)});
    const auto stored = [&] {
        for (const assets::ListedPurchase& l : store.purchases())
            if (l.purchase.number == asset)
                return l.purchase;
        return assets::Purchase{};
    };
    assets::Purchase p = stored();
    p.remark = QStringLiteral("发票已收");
    QVERIFY(store.savePurchase(p).saved());
    p = stored();
    // 6 is still below the 8 units of the stay but above the stored 5, so it is saved. The cut
    // from 6 to 4 is refused, and the row keeps 6.
    p.quantity = QStringLiteral("6");
    p.amount = assets::proposedAmount(p.quantity, p.price);
    QVERIFY(store.savePurchase(p).saved());
    p = stored();
    p.quantity = QStringLiteral("4");
    p.amount = assets::proposedAmount(p.quantity, p.price);
    QCOMPARE(store.savePurchase(p).refusal.message, FixedAssetStore::kBelowUnitsInStays.arg(QStringLiteral("8")));
    const platform::Rows kept = t->query(QStringLiteral("SELECT 数量, 备注 FROM 固定资产管理表 WHERE 编号 = ?"), {asset});
    QCOMPARE(kept.at(0, 0).toDouble(), 6.0);
    QCOMPARE(kept.at(0, 1).toString(), QStringLiteral("发票已收"));
}

// A closed stay counts the days between its dates, 2 × 1.5 × 10 = 30, and an open one the days up
// to today, 2 × 2.5 × 10 = 50. An entry still to come gives 0, not a negative amount. Where 12 is
// stored the figures would make 30, which shows that the saved value wins for a closed stay.
void FixedAssetStayTest::depreciationRule_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("days");        // exit − entry; or entry before today for an open stay
    QTest::addColumn<bool>("open");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("expected");
    QTest::newRow("2 × 1.5 × 10 days") << 2.0 << 1.5 << 10 << false << 30.0 << 30.0;
    QTest::newRow("closed the same day") << 2.0 << 1.5 << 0 << false << 0.0 << 0.0;
    QTest::newRow("closed counts what was saved") << 2.0 << 1.5 << 10 << false << 12.0 << 12.0;
    QTest::newRow("open 10 days") << 2.0 << 2.5 << 10 << true << 0.0 << 50.0;
    QTest::newRow("open from today") << 2.0 << 2.5 << 0 << true << 0.0 << 0.0;
    QTest::newRow("open, entry to come") << 2.0 << 2.5 << -3 << true << 0.0 << 0.0;
    QTest::newRow("0.1 × 3 days") << 1.0 << 0.1 << 3 << true << 0.0 << 0.3;
}

void FixedAssetStayTest::depreciationRule()
{
    QFETCH(double, quantity);
    QFETCH(double, rate);
    QFETCH(int, days);
    QFETCH(bool, open);
    QFETCH(double, stored);
    QFETCH(double, expected);
    // Today is a fixed date passed to the function, so the day of the run does not matter. Days of
    // −3 put the entry on 2024-03-14, and a null exit marks an open stay.
    const QDate today(2024, 3, 11);
    assets::StayFigures f{quantity, rate, today.addDays(-days), open ? QDate() : today, stored};
    QCOMPARE(assets::stayDepreciation(f, today), expected);
    // closedStayDepreciation works from quantity, rate and dates alone, so the row whose stored 12
    // differs from the calculated 30 is left out.
    if (!open && stored != 12.0)
        QCOMPARE(assets::closedStayDepreciation(quantity, rate, f.entry, f.exit), expected);
}

// Each row spoils one field of a stay that would otherwise be saved. The entry is 2024-03-01:
// 2024-02-30 is no date at all, while 2024-02-29 exists in that leap year and is one day too
// early. A single space counts as empty.
void FixedAssetStayTest::refusesBadStays_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString empty = FixedAssetStore::kStayEmptyField;
    QTest::newRow("规格 empty") << "spec" << "" << empty;
    QTest::newRow("日折旧额 empty") << "dailyRate" << " " << empty;
    QTest::newRow("工地名称 empty") << "site" << "" << empty;
    QTest::newRow("资产编号 empty") << "asset" << "" << empty;
    QTest::newRow("exit not a date") << "exit" << "2024-02-30" << FixedAssetStore::kBadExit;
    QTest::newRow("exit before entry") << "exit" << "2024-02-29" << FixedAssetStore::kExitBeforeEntry;
    QTest::newRow("备注 101") << "remark" << QString(101, u'备') << FixedAssetStore::kRemarkTooLong;
    QTest::newRow("site not the user's") << "site" << fx::kForeignSite << common::kSiteOutOfScope;
    QTest::newRow("数量 0") << "quantity" << "0" << FixedAssetStore::kStayWithoutUnits;
}

void FixedAssetStayTest::refusesBadStays()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString asset = fx::saved(store.savePurchase(fx::purchase("5")));
    Stay s = fx::stay(asset, "1", QDate(2024, 3, 1));
    // The field name picks the member to overwrite and is compared with the refusal's field
    // afterwards. A name missing from this chain falls through to remark, so a row for another
    // field needs its own branch.
    QString* member = field == "spec"        ? &s.spec
                      : field == "dailyRate" ? &s.dailyRate
                      : field == "site"      ? &s.site
                      : field == "asset"     ? &s.asset
                      : field == "exit"      ? &s.exit
                      : field == "quantity"  ? &s.quantity
                                             : &s.remark;
    *member = value;
    const common::SaveOutcome outcome = store.saveStay(s);
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, field);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 固定资产折旧表")).toInt(), 0);
    QCOMPARE(fx::bookkeeping(t.db(), asset), QStringLiteral("0/0"));
}

// One unit over 10 days posts 1 × 1.5 × 10 = 15, and 2 units closed after 4 days post 12. The
// status is 1 while a stay of the asset is open, whatever was closed beside it. Deleting takes the
// stay's own figure off, 15 + 6 − 15 = 6, and reopening the stay of 30 brings the sum back to 0.
void FixedAssetStayTest::bookkeepingFollowsTheStays_data()
{
    // Steps: "open A 2" / "closed A 1 10" (10 days) new stays; "close #n 4"
    // closes the n-th stay after 4 days; "delete #n"; "move #n B".
    // Then "状态/已提折旧" of A and B (1.5 a unit and day).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("new open") << QStringList{"open A 2"} << "1/0" << "0/0";
    QTest::newRow("new closed beside an open one") << QStringList{"open A 2", "closed A 1 10"} << "1/15" << "0/0";
    QTest::newRow("close one of two") << QStringList{"open A 2", "open A 1", "close #1 4"} << "1/12" << "0/0";
    QTest::newRow("close the last") << QStringList{"open A 2", "close #1 4"} << "0/12" << "0/0";
    QTest::newRow("delete a closed stay") << QStringList{"closed A 1 10", "closed A 2 2", "delete #1"} << "0/6" << "0/0";
    QTest::newRow("delete the last open stay") << QStringList{"open A 2", "closed A 1 10", "delete #1"} << "0/15"
                                               << "0/0";
    QTest::newRow("move to another asset") << QStringList{"closed A 1 10", "open A 2", "move #2 B"} << "0/15" << "1/0";
    QTest::newRow("reopen a closed stay") << QStringList{"closed A 2 10", "reopen #1"} << "1/0" << "0/0";
}

void FixedAssetStayTest::bookkeepingFollowsTheStays()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, a);
    QFETCH(QString, b);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const Assets assets = twoPurchases(store);
    const auto assetOf = [&](const QString& letter) { return letter == "A" ? assets.a : assets.b; };
    const QDate day(2024, 3, 1);
    // Stay numbers in the order the steps created them, so #1 is at index 0. A deleted stay keeps
    // its place, and the later numbers still fit.
    QStringList numbers;
    for (const QString& step : steps) {
        const QStringList w = step.split(u' ');
        if (w[0] == "open" || w[0] == "closed") {
            const QDate exit = w[0] == "open" ? QDate() : day.addDays(w[3].toInt());
            numbers << fx::saved(store.saveStay(fx::stay(assetOf(w[1]), w[2], day, exit)));
            continue;
        }
        const QString number = numbers.at(w[1].mid(1).toInt() - 1);
        Stay s = fx::storedStay(store, number);
        if (w[0] == "delete") {
            QVERIFY(store.removeStay(number, s.version).ok);
            continue;
        }
        if (w[0] == "close") {
            s.exit = day.addDays(w[2].toInt()).toString(Qt::ISODate);
            // No figure is handed over with the exit, so the 12 expected for 2 units and 4 days
            // has to be worked out by the store.
            s.depreciation.clear();
        } else if (w[0] == "reopen") {
            s.exit.clear();
        } else {
            s.asset = assetOf(w[2]);
        }
        QVERIFY(store.saveStay(s).saved());
    }
    QCOMPARE(fx::bookkeeping(t.db(), assets.a), a);
    QCOMPARE(fx::bookkeeping(t.db(), assets.b), b);
}

// Each workstation asks for 2 of the same 3 units. One stay fits, a second would bring the sum to
// 4, and which of them wins is left open.
void FixedAssetStayTest::lastUnitsGoToOneWorkstation()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    const QString asset = fx::saved(FixedAssetStore(t.db(), session).savePurchase(fx::purchase("3")));
    QString refusals[2];
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        const common::SaveOutcome outcome =
            FixedAssetStore(db, session).saveStay(fx::stay(asset, "2", QDate(2024, 3, 1)));
        if (!outcome.saved())
            refusals[index] = outcome.refusal.message;
    });
    // QStringList(2) holds two empty strings, one for each workstation without a failure. Joining
    // the refusals makes the check independent of the winner: one slot is empty and the other
    // holds the message, while two refusals would give the text twice.
    QCOMPARE(failures, QStringList(2));
    QCOMPARE(QStringList({refusals[0], refusals[1]}).join(QString()), FixedAssetStore::kAllInUse);
    QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(数量) FROM 固定资产折旧表")).toDouble(), 2.0);
}

QUARROW_TEST(FixedAssetStayTest)
#include "fixed_asset_stay_test.moc"
