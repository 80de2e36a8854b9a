/*
 * Checks the depreciation statistics against one known set of purchases and stays. fleet writes
 * that set through FixedAssetStore, except for one row put straight into the table, and
 * AssetStatisticsStore then reads it back under a site and an asset filter. The dates are all
 * offsets from the server's day, so the expected sums do not change with the day the tests run.
 * The rows filled for printing are compared with the same list that the grid figures come from.
 */
#include "assets/asset_statistics.h"
#include "assets/fixed_asset_store.h"

#include "asset_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using assets::AssetStatistics;
using assets::AssetStatisticsStore;
using assets::FixedAssetStore;
using platform::Db;
namespace fx = asset_fixtures;

namespace {

// Asset A (5 units) with an open stay of 2 units at 2.5 that entered 10
// days ago (50), a stay closed the day it came with 折旧额 0 (0), a stay
// entering in three days (0) and a closed stay of 30 at the other site;
// asset B with an open stay at the foreign site only; asset C never sent.
struct Fleet {
    QString a, b, c;
};

Fleet fleet(Db& db, FixedAssetStore& store)
{
    // Values in braces are evaluated from left to right, so the three purchases are saved, and
    // numbered, in the order a, b, c.
    Fleet f{fx::saved(store.savePurchase(fx::purchase("5"))), fx::saved(store.savePurchase(fx::purchase("2"))),
            fx::saved(store.savePurchase(fx::purchase("1")))};
    // Taken from the database server and not from the local clock, so that the stay of an asset
    // still on site has the intended number of days.
    const QDate today = db.serverToday();
    // Still open, so it counts up to today: 2 units * 2.5 a day * 10 days = 50.
    assets::Stay open = fx::stay(f.a, "2", today.addDays(-10));
    open.dailyRate = "2.5";
    fx::saved(store.saveStay(open));
    // Entry and exit on the same day make zero days, and so a depreciation of 0.
    fx::saved(store.saveStay(fx::stay(f.a, "1", today.addDays(-5), today.addDays(-5))));
    // Entry lies ahead of today; the expected figure is 0, not a negative one.
    fx::saved(store.saveStay(fx::stay(f.a, "1", today.addDays(3))));
    // Closed, so its days end at the exit: 2 units * the fixture's 1.5 a day * 10 days = 30.
    fx::saved(store.saveStay(fx::stay(f.a, "2", today.addDays(-20), today.addDays(-10), fx::kOtherSite)));
    // The foreign site is outside the user's: written as another user would.
    db.exec(QStringLiteral("INSERT INTO 固定资产折旧表(编号, 工地名称, 资产编号, 数量, 日折旧额, 进场日期, 折旧额) "
                           "VALUES ('ZJ990101001', ?, ?, 1, 1, ?, 0)"),
            {fx::kForeignSite, f.b, today.addDays(-4)});
    return f;
}

QStringList stayFigures(const AssetStatistics& s)
{
    // One text such as "一号工地:50" for each stay, in list order, so that a single comparison covers
    // sites, figures and order.
    QStringList figures;
    for (const assets::StayLine& line : s.stays)
        figures << QStringLiteral("%1:%2").arg(line.site).arg(line.depreciation);
    return figures;
}

} // namespace

class AssetStatisticsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsEveryStayByTheRule_data();
    void countsEveryStayByTheRule();
    void printedRowsEqualTheGrid();
    void rightsAreChecked();
};

void AssetStatisticsTest::countsEveryStayByTheRule_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<bool>("oneAsset");
    QTest::addColumn<QStringList>("stays");
    QTest::addColumn<double>("stayTotal");
    QTest::addColumn<int>("assetCount");
    QTest::addColumn<double>("assetTotal");
    const QString s1 = fx::kSite;
    const QString s2 = fx::kOtherSite;
    // An empty site means all the user's sites: 50 + 0 + 0 + 30 = 80. Only asset A is listed,
    // because B has its one stay at the foreign site and C has none.
    QTest::newRow("every site of the user's")
        << QString() << false << QStringList{s1 + ":50", s1 + ":0", s1 + ":0", s2 + ":30"} << 80.0 << 1 << 80.0;
    // The asset list still sums the asset's stays at every site.
    QTest::newRow("one site") << s2 << false << QStringList{s2 + ":30"} << 30.0 << 1 << 80.0;
    QTest::newRow("one asset") << s1 << true << QStringList{s1 + ":50", s1 + ":0", s1 + ":0"} << 50.0 << 1 << 80.0;
    // A site the user does not have gives empty lists and zero totals, not a refusal.
    QTest::newRow("a site of another user") << fx::kForeignSite << false << QStringList{} << 0.0 << 0 << 0.0;
}

void AssetStatisticsTest::countsEveryStayByTheRule()
{
    QFETCH(QString, site);
    QFETCH(bool, oneAsset);
    QFETCH(QStringList, stays);
    QFETCH(double, stayTotal);
    QFETCH(int, assetCount);
    QFETCH(double, assetTotal);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const Fleet f = fleet(t.db(), store);
    const AssetStatistics s = AssetStatisticsStore(t.db(), session).statistics(site, oneAsset ? f.a : QString());
    QVERIFY(s.refusal.isEmpty());
    QCOMPARE(stayFigures(s), stays);
    QCOMPARE(s.stayTotal, stayTotal);
    QCOMPARE(int(s.assets.size()), assetCount);
    QCOMPARE(s.assetTotal, assetTotal);
    // Each fixture purchase costs 5000, and only the listed assets are summed: 5000 for one asset,
    // 0 for none.
    QCOMPARE(s.purchaseTotal, 5000.0 * assetCount);
    if (assetCount) {
        QCOMPARE(s.assets[0].number, f.a);
        QCOMPARE(s.assets[0].amount, 5000.0);
        // The quantity bought, not the 2 units of the open stay.
        QCOMPARE(s.assets[0].quantity, 5.0);
    }
}

void AssetStatisticsTest::printedRowsEqualTheGrid()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    fleet(t.db(), store);
    AssetStatisticsStore statistics(t.db(), session);
    const AssetStatistics s = statistics.statistics(QString(), QString());
    // Returns the name of the table it filled, which the query below puts into its text.
    const QString table = statistics.fillStatisticsTable(s.stays);
    const platform::Rows rows = t->query(
        QStringLiteral("SELECT 序号, 折旧编号, 工地名称, 出场日期, 折旧额 FROM ") + table + QStringLiteral(" ORDER BY 序号"));
    QCOMPARE(rows.size(), int(s.stays.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // Numbering for print starts at 1, while the list index starts at 0.
        QCOMPARE(rows.at(r, 0).toInt(), r + 1);
        QCOMPARE(platform::textOf(rows.at(r, 1)), s.stays[size_t(r)].number);
        QCOMPARE(rows.at(r, 4).toDouble(), s.stays[size_t(r)].depreciation);
    }
    QVERIFY(rows.at(0, 3).isNull());   // the open stay leaves no exit date
}

void AssetStatisticsTest::rightsAreChecked()
{
    TestDb t;
    // No sites or purchases are added: the missing right alone has to bring the refusal.
    const common::Session session = fx::userWithout(FixedAssetStore::kStatisticsFunction);
    QCOMPARE(AssetStatisticsStore(t.db(), session).statistics({}, {}).refusal.message, AssetStatisticsStore::kNoRight);
}

QUARROW_TEST(AssetStatisticsTest)
#include "asset_statistics_test.moc"
