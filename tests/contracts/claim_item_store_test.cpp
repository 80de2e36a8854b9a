/*
 * Runs the claim item store against a test database, through its saves, lists and removes, and
 * checks the rows left in 项目表 as well as the answers given. Each test builds its own TestDb and
 * counts from an empty table, so none leans on another's rows. Items come in by two ways: through
 * the store, which picks the number, or by a direct insert where a test needs a number of its own
 * choosing. The last test reads the items back through the query store instead.
 */
#include "contracts/claim_item_store.h"

#include "adjustment_fixtures.h"
#include "common/messages.h"
#include "dialogs/query_conditions_store.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using contracts::ClaimItem;
using contracts::ClaimItemStore;
using namespace contract_fixtures;

namespace {

// The empty first field is the item's number: save takes such an item as a new one and hands the
// number it gave back in its outcome. The price stays text, so that entries which are no number
// can be tried too.
ClaimItem claimItem(const QString& name, const QString& price = QStringLiteral("12.5"))
{
    return {QString(), name, QStringLiteral("平方米"), price};
}

// Goes past the store's numbering and checks, so a test can start at XM999 without 999 saves
// before it.
void addClaimItem(platform::Db& db, const QString& number, const QString& name)
{
    db.exec(QStringLiteral("INSERT INTO 项目表(编号, 项目名称, 计量单位, 成本单价) VALUES (?, ?, '平方米', 12.5)"),
            {number, name});
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row.
class ClaimItemStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbersFollowTheHighest_data();
    void numbersFollowTheHighest();
    void entryIsChecked_data();
    void entryIsChecked();
    void itemAClaimNamesStays();
    void concurrentAddsGetDistinctNumbers();
    void lookupByNumberAndName_data();
    void lookupByNumberAndName();
};

void ClaimItemStoreTest::numbersFollowTheHighest_data()
{
    QTest::addColumn<QString>("highest");   // empty: no item yet
    QTest::addColumn<QString>("next");      // empty: used up
    QTest::newRow("first") << "" << "XM001";
    QTest::newRow("after XM009") << "XM009" << "XM010";
    // Three digits end at 999, so after XM999 the preview is empty and the save is refused.
    QTest::newRow("used up") << "XM999" << "";
}

void ClaimItemStoreTest::numbersFollowTheHighest()
{
    QFETCH(QString, highest);
    QFETCH(QString, next);
    TestDb t;
    if (!highest.isEmpty())
        addClaimItem(t.db(), highest, QStringLiteral("旧项目"));
    const common::Session s = user();
    ClaimItemStore store(t.db(), s);
    // Asked before the save, the preview must name the very number the save then gives: with XM009
    // stored, both say XM010.
    QCOMPARE(store.previewNumber(), next);
    const common::SaveOutcome outcome = store.save(claimItem(QStringLiteral("误工费")));
    if (next.isEmpty()) {
        QCOMPARE(outcome.refusal.message, ClaimItemStore::kNumbersUsedUp);
        // The one row is the XM999 put in above: the refused save added nothing.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 项目表")).toInt(), 1);
        return;
    }
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    QCOMPARE(outcome.number, next);
    QCOMPARE(t->scalar(QStringLiteral("SELECT 成本单价 FROM 项目表 WHERE 编号 = ?"), {next}).toDouble(), 12.5);
}

void ClaimItemStoreTest::entryIsChecked_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");   // empty: saved
    QTest::newRow("blank name") << "  " << "1" << ClaimItemStore::kNameRequired;
    // The blanks go before the names are compared, so this entry meets the 罚款 already stored.
    QTest::newRow("name taken, trimmed") << " 罚款 " << "1" << ClaimItemStore::kNameTaken;
    QTest::newRow("price not a number") << "误工费" << "12.5.3" << contracts::kNotANumber.arg("成本单价");
    QTest::newRow("empty price reads 0") << "误工费" << "" << "";
}

void ClaimItemStoreTest::entryIsChecked()
{
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, message);
    TestDb t;
    addClaimItem(t.db(), QStringLiteral("XM001"), QStringLiteral("罚款"));
    const common::Session s = user();
    ClaimItemStore store(t.db(), s);
    const common::SaveOutcome outcome = store.save(claimItem(name, price));
    // A saved outcome counts as an empty message, so one comparison covers both cases, and an
    // unexpected refusal shows its own text.
    QCOMPARE(outcome.saved() ? QString() : outcome.refusal.message, message);
    // The item put in first is always there: 2 rows when the entry was saved, 1 when it was
    // refused.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 项目表")).toInt(), message.isEmpty() ? 2 : 1);
}

// A claim carries the item's name: that item and its name stay; the others
// go, and a
// change made by someone else since the list was read is refused.
void ClaimItemStoreTest::itemAClaimNamesStays()
{
    TestDb t;
    adjustment_fixtures::prepare(t.db());
    const common::Session s = user();
    ClaimItemStore store(t.db(), s);
    const QString used = store.save(claimItem(QStringLiteral("误工费"))).number;
    const QString free = store.save(claimItem(QStringLiteral("罚款"))).number;
    // The claim holds 误工费, the name of `used`; nothing holds 罚款, so `free` can go later.
    QVERIFY(adjustment_fixtures::saveAs(t.db(), s, contracts::AdjustmentKind::Claim, adjustment_fixtures::claim()) > 0);

    const std::vector<ClaimItem> listed = store.list();
    QCOMPARE(listed.size(), size_t(2));
    // The version is the current one, so the refusal can come only from the claim. The test counts
    // on the list giving the items in the order they were saved.
    QCOMPARE(store.remove(used, listed[0].version).refusal.message, ClaimItemStore::kInUse);
    // Its name stays too; its unit and price may change.
    ClaimItem usedRenamed = listed[0];
    usedRenamed.name = QStringLiteral("窝工费");
    QCOMPARE(store.save(usedRenamed).refusal.message, ClaimItemStore::kRenameInUse);
    // Claim and item are joined by name alone: had the rename gone through, this count would be 0.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同索赔表 c JOIN 项目表 i ON i.项目名称 = c.项目名称")).toInt(), 1);
    ClaimItem usedRepriced = listed[0];
    usedRepriced.price = QStringLiteral("15");
    // The version read at the start still serves here, as the refused rename changed nothing.
    QVERIFY(store.save(usedRepriced).saved());
    ClaimItem renamed = listed[1];
    renamed.price = QStringLiteral("20");
    QVERIFY(store.save(renamed).saved());
    // The new price has moved the item's version on, so the one from the list is stale; the
    // version read afresh lets the same remove pass.
    QCOMPARE(store.remove(free, listed[1].version).refusal.message, common::kStaleDocument);
    QVERIFY(store.remove(free, store.versionOf(free)).ok);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 项目表")).toInt(), 1);
}

void ClaimItemStoreTest::concurrentAddsGetDistinctNumbers()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    TestDb t;
    const common::Session s = user();
    QMutex mutex;
    QStringList numbers;
    // Three workstations add four items each, 12 in all. The names carry station and turn, so that
    // no add is refused for a name already taken.
    const QStringList failures = runWorkstations(t, 3, [&](platform::Db& db, int station) {
        ClaimItemStore store(db, s);
        for (int i = 0; i < 4; ++i) {
            const common::SaveOutcome outcome = store.save(claimItem(QStringLiteral("项目%1-%2").arg(station).arg(i)));
            // Taken only after the save: the lock guards the shared list, while the saves
            // themselves may still overlap.
            QMutexLocker lock(&mutex);
            // A refusal's text goes into the list in place of a number, where the XM check at the
            // end catches it.
            numbers << (outcome.saved() ? outcome.number : outcome.refusal.message);
        }
    });
    // Joined first, because a list of empty strings is itself not empty.
    QVERIFY2(failures.join(QString()).isEmpty(), qPrintable(failures.join(u'\n')));
    numbers.removeDuplicates();
    // Two adds given the same number would leave fewer than 12 here.
    QCOMPARE(numbers.size(), 12);
    for (const QString& number : numbers)
        QVERIFY2(number.startsWith(QStringLiteral("XM")), qPrintable(number));
}

void ClaimItemStoreTest::lookupByNumberAndName_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");   // empty: nothing found
    QTest::newRow("by number") << " XM002 " << "" << "XM002";
    QTest::newRow("by name") << "" << "罚款" << "XM002";
    QTest::newRow("both agree") << "XM001" << "误工费" << "XM001";
    // Both items exist, but number and name must fit the same one.
    QTest::newRow("mismatched pair") << "XM001" << "罚款" << "";
}

void ClaimItemStoreTest::lookupByNumberAndName()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, found);
    TestDb t;
    addClaimItem(t.db(), QStringLiteral("XM001"), QStringLiteral("误工费"));
    addClaimItem(t.db(), QStringLiteral("XM002"), QStringLiteral("罚款"));
    const common::Session s = user();
    dialogs::QueryFields fields;
    fields.itemNumber = number;
    fields.itemName = name;
    // The fields go in as typed, so the blanks around XM002 are left for the query to drop.
    const dialogs::QueryResult result = dialogs::QueryConditionsStore(t.db(), s).run(7, fields);
    if (found.isEmpty()) {
        QCOMPARE(result.status, dialogs::QueryResult::Status::NothingFound);
        return;
    }
    QCOMPARE(result.status, dialogs::QueryResult::Status::Found);
    QCOMPARE(result.lines.at(0).value(0).trimmed(), found);
    QCOMPARE(result.lines.at(0).value(3).toDouble(), 12.5);
}

QUARROW_TEST(ClaimItemStoreTest)
#include "claim_item_store_test.moc"
