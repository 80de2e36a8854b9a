/*
 * Puts the store for claims, rewards and changes through saving, refusing, numbering, review,
 * summing, listing and voucher filling, mostly with the same steps for the three kinds. Each test
 * prepares its own database and saves through AdjustmentStore; where a review matters,
 * AdjustmentReviewStore moves the document on. The site's level decides the path: without one a
 * saved document is effective at once, with one it waits for a pass. Edits and removals carry the
 * version from an earlier load(), which ties them to the state the user saw.
 */
#include "contracts/adjustment_store.h"

#include "adjustment_fixtures.h"
#include "common/messages.h"
#include "common/write_scope.h"
#include "contracts/adjustment_review_store.h"
#include "review/review_service.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using contracts::Adjustment;
using contracts::AdjustmentKind;
using contracts::AdjustmentStore;
using contracts::adjustmentConfig;
using namespace adjustment_fixtures;
using namespace contract_fixtures;

// Lets QTest::addColumn and QFETCH carry the enum itself.
Q_DECLARE_METATYPE(contracts::AdjustmentKind)

namespace {

void addKinds()
{
    QTest::addColumn<AdjustmentKind>("kind");
}

// Column and table names cannot be bound and go into the text; contract and serial are bound. The
// default serial 1 is the first document saved on kContract.
QVariant stored(platform::Db& db, AdjustmentKind kind, const char* column, int serial = 1)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE 合同编号 = ? AND 机器编号 = ?")
                         .arg(QString::fromUtf8(column), adjustmentConfig(kind).table),
                     {kContract, serial});
}

const std::pair<const char*, AdjustmentKind> kKinds[] = {
    {"claim", AdjustmentKind::Claim}, {"reward", AdjustmentKind::Reward}, {"change", AdjustmentKind::Change}};

} // namespace

class AdjustmentStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savesTakeTheSiteLevel_data();
    void savesTakeTheSiteLevel();
    void refusals_data();
    void refusals();
    void entryChecks_data();
    void entryChecks();
    void serialsFollowTheHighest_data();
    void serialsFollowTheHighest();
    void concurrentSavesGetSerialsInTurn();
    void reviews_data();
    void reviews();
    void rewardPassesByItsStoredLevel();
    void opinionsOfTheFullWidthAreKept();
    void effectiveSumsCountOnlyEffective();
    void listsByConditionsAndPrintsOnceEffective();
};

void AdjustmentStoreTest::savesTakeTheSiteLevel_data()
{
    addKinds();
    QTest::addColumn<int>("level");   // -1: no row for the kind
    QTest::addColumn<int>("effective");
    QTest::addColumn<int>("storedLevel");
    for (const auto& [name, kind] : kKinds) {
        // Without a row the site counts as level 0, so the document is effective (状态 1) at once.
        // From level 1 up it waits with 状态 0, and level 2 is stored as 1.
        QTest::addRow("%s, no level row", name) << kind << -1 << 1 << 0;
        QTest::addRow("%s, level 0", name) << kind << 0 << 1 << 0;
        QTest::addRow("%s, level 1", name) << kind << 1 << 0 << 1;
        QTest::addRow("%s, level 2 counts as 1", name) << kind << 2 << 0 << 1;
    }
}

// Every save writes 未审核 and the site's level; a rejected document saved
// again waits for the review once more, keeping its maker and the rejection.
void AdjustmentStoreTest::savesTakeTheSiteLevel()
{
    QFETCH(AdjustmentKind, kind);
    QFETCH(int, level);
    QFETCH(int, effective);
    QFETCH(int, storedLevel);
    TestDb t;
    prepare(t.db());
    // For -1 no level row is written, which is not the same case as a stored 0.
    if (level >= 0)
        setAdjustmentLevel(t.db(), kind, level);
    const common::Session s = user();
    Adjustment doc = sample(kind);
    doc.site = kOtherSite;   // the contract's site wins
    QCOMPARE(saveAs(t.db(), s, kind, doc), 1);
    QCOMPARE(stored(t.db(), kind, "状态").toInt(), effective);
    QCOMPARE(stored(t.db(), kind, "级别").toInt(), storedLevel);
    QCOMPARE(stored(t.db(), kind, "审核状态").toString(), review::kNotReviewed);
    QCOMPARE(stored(t.db(), kind, "工地名称").toString(), kSite);
    QCOMPARE(stored(t.db(), kind, "项目经理").toString(), kMaker);
    if (storedLevel == 0)
        return;

    const common::Session reviewer = user(QStringLiteral("李四"));
    QVERIFY(contracts::AdjustmentReviewStore(t.db(), reviewer, kind).reject(kContract, 1, QStringLiteral("重算")).ok);
    AdjustmentStore store(t.db(), s, adjustmentConfig(kind));
    // load() brings the serial and version along, so save() updates the row instead of adding one;
    // the count of 1 at the end proves it.
    Adjustment shown = *store.load(kContract, 1);
    QCOMPARE(shown.reviewState, review::kRejected);
    shown.remark = QStringLiteral("已改");
    QVERIFY(store.save(shown).saved());
    QCOMPARE(stored(t.db(), kind, "审核状态").toString(), review::kNotReviewed);
    QCOMPARE(stored(t.db(), kind, "审核人").toString(), QStringLiteral("李四"));
    QCOMPARE(stored(t.db(), kind, "状态").toInt(), 0);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(adjustmentConfig(kind).table)).toInt(), 1);
}

// An empty message means the save goes through, as for the superuser, who may edit another's
// document. QTest turns plain literals into QString, which is why they can fill QString columns.
void AdjustmentStoreTest::refusals_data()
{
    addKinds();
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    const QString notMaker = AdjustmentStore::kNotMaker;
    for (const auto& [name, kind] : kKinds) {
        const QString settled = AdjustmentStore::settledMessage(adjustmentConfig(kind));
        QTest::addRow("%s, other user edits", name) << kind << "other user" << notMaker;
        QTest::addRow("%s, superuser edits", name) << kind << "superuser" << "";
        QTest::addRow("%s, passed", name) << kind << "passed" << review::kFrozenRefusal;
        QTest::addRow("%s, settled contract", name) << kind << "settled" << settled;
        QTest::addRow("%s, contract not effective", name) << kind << "not effective" << AdjustmentStore::kContractMissing;
        QTest::addRow("%s, out of scope", name) << kind << "out of scope" << common::kSiteOutOfScope;
        QTest::addRow("%s, stale edit", name) << kind << "stale" << common::kStaleDocument;
        QTest::addRow("%s, no right", name) << kind << "no right" << common::kNotPermitted;
    }
}

// Each refusal leaves the stored document as it was.
void AdjustmentStoreTest::refusals()
{
    QFETCH(AdjustmentKind, kind);
    QFETCH(QString, situation);
    QFETCH(QString, message);
    TestDb t;
    prepare(t.db());
    setAdjustmentLevel(t.db(), kind, 1);
    const common::Session maker = user();
    QCOMPARE(saveAs(t.db(), maker, kind, sample(kind)), 1);
    // Loaded before the situation is set up, so in the stale case the copy holds the version from
    // before the other write.
    Adjustment shown = *AdjustmentStore(t.db(), maker, adjustmentConfig(kind)).load(kContract, 1);
    shown.remark = QStringLiteral("改过");
    common::Session editor = maker;
    if (situation == "other user")
        editor = user(QStringLiteral("王五"));
    if (situation == "superuser")
        editor = user(common::Session::kSuperuserName);
    if (situation == "passed") {
        QVERIFY(contracts::AdjustmentReviewStore(t.db(), maker, kind).pass(kContract, 1, QString()).ok);
        // The pass changes the stored row, so the document is read again; with the old copy the
        // save could be refused as stale instead of frozen.
        shown = *AdjustmentStore(t.db(), maker, adjustmentConfig(kind)).load(kContract, 1);
    }
    if (situation == "settled")
        settle(t.db());
    if (situation == "not effective")
        t->exec(QStringLiteral("UPDATE 合同表 SET 状态 = 0"));
    // The maker stays the same and just the list of sites changes, so the scope is what refuses,
    // not the maker check.
    if (situation == "out of scope")
        editor = user(kMaker, {kOtherSite});
    if (situation == "stale")
        t->exec(QStringLiteral("UPDATE %1 SET 备注 = '别人改的'").arg(adjustmentConfig(kind).table));
    // functionList has one character per function and the numbers start at 1, hence the - 1; '0'
    // takes the right away.
    if (situation == "no right")
        editor.functionList[adjustmentConfig(kind).function - 1] = u'0';

    // Taken after the situation, because the stale case has itself changed the row; the comparison
    // then covers just what the refused save did.
    const QString before = AdjustmentStore(t.db(), maker, adjustmentConfig(kind)).load(kContract, 1)->version;
    AdjustmentStore store(t.db(), editor, adjustmentConfig(kind));
    const common::SaveOutcome saved = store.save(shown);
    QCOMPARE(saved.saved() ? QString() : saved.refusal.message, message);
    if (message.isEmpty())
        return;
    QCOMPARE(AdjustmentStore(t.db(), maker, adjustmentConfig(kind)).load(kContract, 1)->version, before);
    // A new document on a contract it may not use is refused the same way;
    // one already made on a contract no longer effective may still go.
    if (situation == "settled" || situation == "not effective" || situation == "out of scope")
        QCOMPARE(store.save(sample(kind)).refusal.message, message);
    if (situation == "not effective")
        return;
    // Removal is refused in the cases left, with the version of the shown copy, which is out of
    // date in the stale case.
    QVERIFY(!store.remove(kContract, 1, shown.version).ok);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(adjustmentConfig(kind).table)).toInt(), 1);
}

// The rows give one field of an otherwise valid sample a new text, so the message can come from
// that field alone.
void AdjustmentStoreTest::entryChecks_data()
{
    addKinds();
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");   // empty: saved
    using K = AdjustmentKind;
    QTest::newRow("claim item blank") << K::Claim << "项目名称" << "  " << "索赔项目名称不能为空！";
    QTest::newRow("claim quantity letters") << K::Claim << "数量" << "4a" << "索赔数量必须是数字！";
    // 0 passes as a number and fails the range check, while -5 in the reward row is refused as not
    // being a number.
    QTest::newRow("claim quantity 0") << K::Claim << "数量" << "0" << "索赔数量必须大于0！";
    QTest::newRow("claim price 0") << K::Claim << "成本单价" << "0" << "成本单价必须大于0！";
    QTest::newRow("claim amount two points") << K::Claim << "金额" << "1.2.3" << "索赔金额必须是数字！";
    QTest::newRow("reward reason blank") << K::Reward << "奖励原因" << " " << "奖励原因不能为空！";
    QTest::newRow("reward amount negative") << K::Reward << "金额" << "-5" << "奖励金额必须是数字！";
    QTest::newRow("change nature other") << K::Change << "变更性质" << "调整" << AdjustmentStore::kUnknownNature;
    QTest::newRow("change nature blank") << K::Change << "变更性质" << "" << "变更性质不能为空！";
    QTest::newRow("change unit blank") << K::Change << "单位" << "" << "单位不能为空！";
    QTest::newRow("change nature 减少 trimmed") << K::Change << "变更性质" << " 减少 " << "";
    QTest::newRow("remark 100") << K::Reward << "备注" << QString(100, u'x') << "";
    // 100 x, a space and a y make 102 characters. The y at the end keeps the space inside, so
    // trimming the ends could not bring the text down to 100.
    QTest::newRow("remark 101") << K::Reward << "备注" << QString(100, u'x') + u' ' + u'y' << AdjustmentStore::kRemarkTooLong;
}

void AdjustmentStoreTest::entryChecks()
{
    QFETCH(AdjustmentKind, kind);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestDb t;
    prepare(t.db());
    Adjustment doc = sample(kind);
    // The remark is a member of its own and not in values, so it is set apart here and reported
    // under the name remark below.
    if (column == "备注")
        doc.remark = text;
    else
        doc.values[column] = text;
    const common::Session s = user();
    const common::SaveOutcome outcome = AdjustmentStore(t.db(), s, adjustmentConfig(kind)).save(doc);
    QCOMPARE(outcome.saved() ? QString() : outcome.refusal.message, message);
    if (!message.isEmpty())
        QCOMPARE(outcome.refusal.field, column == "备注" ? QStringLiteral("remark") : column);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(adjustmentConfig(kind).table)).toInt(),
             message.isEmpty() ? 1 : 0);
}

void AdjustmentStoreTest::serialsFollowTheHighest_data()
{
    addKinds();
    for (const auto& [name, kind] : kKinds)
        QTest::addRow("%s", name) << kind;
}

// 1 first; after a deleted 2 of 1..3 the next is 4; another contract counts alone.
void AdjustmentStoreTest::serialsFollowTheHighest()
{
    QFETCH(AdjustmentKind, kind);
    TestDb t;
    prepare(t.db());
    addContract(t.db(), QStringLiteral("FBHT240305002"));
    const common::Session s = user();
    AdjustmentStore store(t.db(), s, adjustmentConfig(kind));
    QCOMPARE(store.previewSerial(kContract), 1);
    for (int expected = 1; expected <= 3; ++expected)
        QCOMPARE(saveAs(t.db(), s, kind, sample(kind)), expected);
    // remove() is given the version just loaded. Serials 1 and 3 are left: counting rows would
    // give 3, which is taken, while the highest plus one gives 4.
    QVERIFY(store.remove(kContract, 2, store.load(kContract, 2)->version).ok);
    QCOMPARE(saveAs(t.db(), s, kind, sample(kind)), 4);
    Adjustment other = sample(kind);
    other.contract = QStringLiteral("FBHT240305002");
    QCOMPARE(saveAs(t.db(), s, kind, other), 1);
}

void AdjustmentStoreTest::concurrentSavesGetSerialsInTurn()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    TestDb t;
    prepare(t.db());
    const common::Session s = user();
    QMutex mutex;
    QList<int> serials;
    const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int) {
        const int serial = saveAs(db, s, AdjustmentKind::Claim, claim());
        // Two workstations may get here at the same moment, so the shared list is guarded. The
        // lock is taken after the save; taken earlier, it would itself put the saves in turn and
        // the test would show nothing.
        QMutexLocker lock(&mutex);
        serials << serial;
    });
    QVERIFY2(failures.join(QString()).isEmpty(), qPrintable(failures.join(u'\n')));
    // Either workstation may finish first, so the order is dropped. A shared serial would give 1,
    // 1 and a refused save a 0.
    std::sort(serials.begin(), serials.end());
    QCOMPARE(serials, QList<int>({1, 2}));
}

void AdjustmentStoreTest::reviews_data()
{
    serialsFollowTheHighest_data();
}

void AdjustmentStoreTest::reviews()
{
    QFETCH(AdjustmentKind, kind);
    TestDb t;
    prepare(t.db());
    setAdjustmentLevel(t.db(), kind, 1);
    const common::Session maker = user();
    QCOMPARE(saveAs(t.db(), maker, kind, sample(kind)), 1);
    const common::Session reviewer = user(QStringLiteral("李四"));
    common::Session noRight = reviewer;
    noRight.functionList[contracts::AdjustmentReviewStore::functionOf(kind) - 1] = u'0';
    contracts::AdjustmentReviewStore reviews(t.db(), reviewer, kind);

    // Tried while the document still waits, so the lacking right is what refuses; the pass that
    // follows shows the document was left waiting.
    QCOMPARE(contracts::AdjustmentReviewStore(t.db(), noRight, kind).pass(kContract, 1, QString()).refusal.message,
             common::kNotPermitted);
    QVERIFY(reviews.pass(kContract, 1, QStringLiteral("同意")).ok);
    QCOMPARE(stored(t.db(), kind, "状态").toInt(), 1);
    QCOMPARE(stored(t.db(), kind, "审核人").toString(), QStringLiteral("李四"));
    QCOMPARE(reviews.pass(kContract, 1, QString()).refusal.message, review::kStateChangedRefusal);

    QVERIFY(reviews.undo(kContract, 1).ok);
    QCOMPARE(stored(t.db(), kind, "审核状态").toString(), review::kNotReviewed);
    QCOMPARE(stored(t.db(), kind, "状态").toInt(), 0);
    QVERIFY(reviews.reject(kContract, 1, QStringLiteral("不对")).ok);
    QCOMPARE(stored(t.db(), kind, "审核状态").toString(), review::kRejected);
    QCOMPARE(stored(t.db(), kind, "状态").toInt(), 0);
    // A rejection can be undone like a pass, which puts the document back to waiting for the next
    // round.
    QVERIFY(reviews.undo(kContract, 1).ok);

    QVERIFY(reviews.pass(kContract, 1, QString()).ok);
    settle(t.db());
    QCOMPARE(reviews.undo(kContract, 1).refusal.message, contracts::AdjustmentReviewStore::settledUndo(kind));
    // An unknown contract gets the same answer as a settled one.
    QCOMPARE(reviews.undo(QStringLiteral("FBHT000000000"), 1).refusal.message,
             contracts::AdjustmentReviewStore::settledUndo(kind));
    QCOMPARE(stored(t.db(), kind, "状态").toInt(), 1);
    // Out of the reviewer's sites.
    t->exec(QStringLiteral("UPDATE 合同表 SET 结算标志 = -1"));
    // The contract is open again by now, so the site is the one thing left to refuse the undo.
    const common::Session elsewhere = user(QStringLiteral("李四"), {kOtherSite});
    QCOMPARE(contracts::AdjustmentReviewStore(t.db(), elsewhere, kind).undo(kContract, 1).refusal.message,
             review::kSiteOutOfScope);
}

// A reward saved at level 1 is decided by that level, whatever its site says now.
void AdjustmentStoreTest::rewardPassesByItsStoredLevel()
{
    TestDb t;
    prepare(t.db());
    setAdjustmentLevel(t.db(), AdjustmentKind::Reward, 1);
    const common::Session maker = user();
    QCOMPARE(saveAs(t.db(), maker, AdjustmentKind::Reward, reward()), 1);
    // New documents on this site would now be effective at once, but this one keeps the level 1 it
    // was stored with and can still be passed.
    setAdjustmentLevel(t.db(), AdjustmentKind::Reward, 0);
    QVERIFY(contracts::AdjustmentReviewStore(t.db(), maker, AdjustmentKind::Reward).pass(kContract, 1, QString()).ok);
    QCOMPARE(stored(t.db(), AdjustmentKind::Reward, "状态").toInt(), 1);
    QCOMPARE(stored(t.db(), AdjustmentKind::Reward, "审核状态").toString(), review::kPassed);
}

// A claim, reward or change keeps an opinion as long as the review service
// takes; no reviewed table of the schema holds less.
void AdjustmentStoreTest::opinionsOfTheFullWidthAreKept()
{
    TestDb t;
    prepare(t.db());
    const common::Session maker = user();
    // The character takes 3 bytes in UTF-8, so 200 of them also show that the width counts
    // characters, not bytes.
    const QString opinion(200, u'意');
    for (AdjustmentKind kind : {AdjustmentKind::Claim, AdjustmentKind::Reward, AdjustmentKind::Change}) {
        setAdjustmentLevel(t.db(), kind, 1);
        const contracts::Adjustment doc =
            kind == AdjustmentKind::Claim ? claim() : kind == AdjustmentKind::Reward ? reward() : change();
        // Serial 1 for each kind: the kinds are numbered apart on the same contract.
        QCOMPARE(saveAs(t.db(), maker, kind, doc), 1);
        const common::WriteOutcome outcome = contracts::AdjustmentReviewStore(t.db(), maker, kind).pass(kContract, 1, opinion);
        QVERIFY2(outcome.ok, qPrintable(outcome.refusal.message));
        QCOMPARE(stored(t.db(), kind, "审核意见").toString(), opinion);
    }
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        return;   // SQLite keeps any width
    // Lists opinion columns narrower than 200, including names with a suffix, by the trailing %. A
    // column without a length limit has a NULL maximum and drops out. Comparing with an empty list
    // lets a failure print the names.
    const QStringList narrow =
        t->query(QStringLiteral("SELECT table_name || '.' || column_name FROM information_schema.columns "
                                "WHERE table_schema = 'public' AND column_name LIKE '审核意见%' "
                                "AND character_maximum_length < 200 ORDER BY 1"))
            .texts();
    QCOMPARE(narrow, QStringList());
}

void AdjustmentStoreTest::effectiveSumsCountOnlyEffective()
{
    TestDb t;
    prepare(t.db());
    const common::Session s = user();
    addSumsFixture(t.db(), s);
    const contracts::ContractAdjustmentSums sums = contracts::effectiveAdjustmentSums(t.db(), kContract);
    QCOMPARE(sums.increases, 17.5);
    // Decreases come back positive; the subtraction is left to net().
    QCOMPARE(sums.decreases, 4.0);
    QCOMPARE(sums.claims, 50.0);
    QCOMPARE(sums.rewards, 300.0);
    QCOMPARE(sums.net(), 363.5);
    QCOMPARE(stored(t.db(), AdjustmentKind::Change, "金额").toDouble(), 7.5);
    QCOMPARE(contracts::effectiveAdjustmentSums(t.db(), QStringLiteral("FBHT000000000")).net(), 0.0);
}

// The list by its conditions, oldest first, within the user's sites; the
// voucher holds the one document asked for, once it is effective.
void AdjustmentStoreTest::listsByConditionsAndPrintsOnceEffective()
{
    TestDb t;
    prepare(t.db());
    const common::Session s = user();
    AdjustmentStore store(t.db(), s, adjustmentConfig(AdjustmentKind::Claim));
    // Saved first but dated 8 March, two days after the others, so serial order and date order
    // differ.
    Adjustment later = claim();
    later.date = QDate(2024, 3, 8);
    QVERIFY(store.save(later).saved());   // serial 1, effective at once
    setAdjustmentLevel(t.db(), AdjustmentKind::Claim, 1);
    QVERIFY(store.save(claim()).saved());   // serial 2, waiting
    QVERIFY(store.save(claim()).saved());   // serial 3, waiting
    QVERIFY(contracts::AdjustmentReviewStore(t.db(), s, AdjustmentKind::Claim).pass(kContract, 3, {}).ok);

    // Builds a store for the session passed in, since the sites a user may see come from it.
    const auto serials = [&](const contracts::AdjustmentFilter& filter, const common::Session& who) {
        QList<int> found;
        for (const Adjustment& doc : AdjustmentStore(t.db(), who, adjustmentConfig(AdjustmentKind::Claim)).list(filter))
            found << doc.serial;
        return found;
    };
    // Sorted by date, 6 March before 8 March, with 2 before 3 on the same day. The parentheses
    // keep the macro from splitting the list at its commas.
    QCOMPARE(serials({}, s), (QList<int>{2, 3, 1}));
    QCOMPARE(serials({.reviewState = review::kPassed}, s), QList<int>{3});
    QCOMPARE(serials({.firstField = QStringLiteral(" 误工费 ")}, s), (QList<int>{2, 3, 1}));
    // Surrounding spaces are ignored, but the rest must match in full: 误工 does not find 误工费.
    QCOMPARE(serials({.firstField = QStringLiteral("误工")}, s), QList<int>{});
    QCOMPARE(serials({.from = QDate(2024, 3, 7)}, s), QList<int>{1});
    // The end date is included: the documents of 6 March stay in.
    QCOMPARE(serials({.to = QDate(2024, 3, 6)}, s), (QList<int>{2, 3}));
    QCOMPARE(serials({}, user(QStringLiteral("李四"), {kOtherSite})), QList<int>{});

    // Serial 1 is effective because no level was set when it was saved, 3 because it was passed. A
    // single row on the second round shows that the first voucher is not carried over.
    for (const int serial : {1, 3}) {
        const QString table = store.fillVoucherTable(kContract, serial);
        const platform::Rows rows = t.db().query(QStringLiteral("SELECT 机器编号, 金额 FROM %1").arg(table));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0, 0).toInt(), serial);
    }
    // The text of the refusal matters here, so the exception is caught by hand; QFAIL ends the
    // test if nothing was thrown.
    try {
        store.fillVoucherTable(kContract, 2);
        QFAIL("a waiting claim printed");
    } catch (const common::Refused& refused) {
        QCOMPARE(refused.text(), AdjustmentStore::kPrintWhenEffective);
    }
}

QUARROW_TEST(AdjustmentStoreTest)
#include "adjustment_store_test.moc"
