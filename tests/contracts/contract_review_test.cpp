/*
 * Checks how a contract moves through up to two review steps: who sees it in the pending and
 * reviewed lists, what pass, reject and undo leave in its row, and when a decision is refused.
 * Contracts are saved under a chosen review level, then ContractReviewStore objects, each built
 * for one user and one step, decide on them. Results are read back through the lists, the columns
 * of the contract and the refusal message. The level must be set before the contract is saved, and
 * a second step is taken only after the first has passed.
 */
#include "contracts/contract_review_store.h"
#include "review/review_lists.h"
#include "review/review_service.h"

#include "common/messages.h"
#include "contract_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using contracts::ContractReviewStore;
using contracts::ContractStore;
using platform::Db;
using namespace contract_fixtures;

namespace {

const QString kReviewer = QStringLiteral("李审核");

// Keeps the order of the rows, so the comparisons below check the sequence of a list as well as
// its members.
QStringList numbersOf(const std::vector<review::ReviewListRow>& rows)
{
    QStringList numbers;
    for (const review::ReviewListRow& row : rows)
        numbers << row.number;
    return numbers;
}

QStringList pending(Db& db, const common::Session& who, int step)
{
    // The store is built only to supply the review kind of this step; the list itself comes from
    // the general review functions.
    return numbersOf(review::pendingList(db, who, ContractReviewStore(db, who, step).kind(), {.step = step}));
}

QStringList reviewed(Db& db, const common::Session& who, int step)
{
    return numbersOf(review::reviewedList(db, who, ContractReviewStore(db, who, step).kind(), {.step = step}));
}

// Clears the level table as a whole, not just the row of this site, then sets the one level wanted
// and saves a contract under it. Contracts saved by earlier calls are expected to keep following
// their own level: in listsFollowTheLevels `two` still needs a second step after a later call has
// replaced the setting. The maker is given both sites so that he can save at either.
QString saveAtLevel(Db& db, int level, const QString& site = kSite)
{
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表"));
    setLevel(db, level, site);
    const common::Session maker = user(kMaker, {kSite, QStringLiteral("二号工地")});
    ContractStore store(db, maker);
    contracts::Contract c = contract();
    c.site = site;
    return saved(store, c);
}

} // namespace

class ContractReviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsFollowTheLevels();
    void decisionsMoveTheContract_data();
    void decisionsMoveTheContract();
    void undoIsRefusedWhenPassedOnOrSettled_data();
    void undoIsRefusedWhenPassedOnOrSettled();
    void twoReviewersAtOnce();
};

void ContractReviewTest::listsFollowTheLevels()
{
    TestDb t;
    addParties(t.db());
    const QString none = saveAtLevel(t.db(), 0);
    const QString one = saveAtLevel(t.db(), 1);
    const QString two = saveAtLevel(t.db(), 2);
    const QString elsewhere = saveAtLevel(t.db(), 1, QStringLiteral("二号工地"));
    const common::Session reviewer = user(kReviewer);
    // The contract of level 0 needs no review and is not listed. The one at 二号工地 is missing
    // because this reviewer's sites do not include it.
    QCOMPARE(pending(t.db(), reviewer, 1), QStringList({one, two}));
    // `two` does not reach step 2 until step 1 has passed it.
    QCOMPARE(pending(t.db(), reviewer, 2), QStringList());

    ContractReviewStore first(t.db(), reviewer, 1);
    QVERIFY(first.pass(one, {}).ok);
    QVERIFY(first.pass(two, QStringLiteral("同意")).ok);
    QCOMPARE(pending(t.db(), reviewer, 1), QStringList());
    // Level 1 ends with the first pass, so only `two` moves on to step 2.
    QCOMPARE(pending(t.db(), reviewer, 2), QStringList({two}));
    QCOMPARE(reviewed(t.db(), reviewer, 1), QStringList({one, two}));
    // The reviewed list is personal: 王五 decided nothing and gets an empty one.
    QCOMPARE(reviewed(t.db(), user(QStringLiteral("王五")), 1), QStringList());
    // The superuser sees every contract passed at the level.
    QCOMPARE(reviewed(t.db(), user(common::Session::kSuperuserName), 1), QStringList({one, two}));
    // Both lists keep to the user's sites, his decided one too.
    const common::Session away = user(kReviewer, {QStringLiteral("三号工地")});
    QCOMPARE(pending(t.db(), away, 2), QStringList());
    QCOMPARE(reviewed(t.db(), away, 1), QStringList());
    QVERIFY(!pending(t.db(), user(kReviewer, {QStringLiteral("二号工地")}), 1).contains(one));
    QCOMPARE(pending(t.db(), user(kReviewer, {QStringLiteral("二号工地")}), 1), QStringList({elsewhere}));
    // Decided outside his sites: refused by the service.
    QCOMPARE(ContractReviewStore(t.db(), away, 2).pass(two, {}).refusal.message, review::kSiteOutOfScope);
    // `none` is named in no expected list; the exact comparisons above already prove its absence.
    Q_UNUSED(none);
}

void ContractReviewTest::decisionsMoveTheContract_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("steps");   // "1+": pass at 1, "2-": reject at 2, "2u": undo at 2
    QTest::addColumn<QString>("state1");
    QTest::addColumn<QString>("state2");
    QTest::addColumn<int>("effective");
    QTest::newRow("level 1 passed") << 1 << QStringList{"1+"} << "通过" << "未审核" << 1;
    QTest::newRow("level 1 rejected") << 1 << QStringList{"1-"} << "未通过" << "未审核" << 0;
    QTest::newRow("level 2 first passed") << 2 << QStringList{"1+"} << "通过" << "未审核" << 0;
    QTest::newRow("level 2 passed") << 2 << QStringList{"1+", "2+"} << "通过" << "通过" << 1;
    // A rejection at step 2 also overwrites the pass given at step 1, leaving both states at 未通过.
    QTest::newRow("level 2 rejected at 2") << 2 << QStringList{"1+", "2-"} << "未通过" << "未通过" << 0;
    // An undo at step 2 takes back both passes, not just the second, so the contract is unreviewed
    // again and no longer effective.
    QTest::newRow("level 2 undone at 2") << 2 << QStringList{"1+", "2+", "2u"} << "未审核" << "未审核" << 0;
    QTest::newRow("level 1 undone") << 1 << QStringList{"1+", "1u"} << "未审核" << "未审核" << 0;
}

void ContractReviewTest::decisionsMoveTheContract()
{
    QFETCH(int, level);
    QFETCH(QStringList, steps);
    QFETCH(QString, state1);
    QFETCH(QString, state2);
    QFETCH(int, effective);
    TestDb t;
    addParties(t.db());
    const QString number = saveAtLevel(t.db(), level);
    const common::Session reviewer = user(kReviewer);
    for (const QString& step : steps) {
        // The first character is the step and the last the action; anything other than + or - is
        // an undo. "2-" thus builds a store for step 2 and rejects. The step is fixed when the
        // store is built, so every entry needs a store of its own.
        ContractReviewStore store(t.db(), reviewer, step.left(1).toInt());
        const common::WriteOutcome outcome = step.endsWith(u'+')   ? store.pass(number, QStringLiteral("意见"))
                                             : step.endsWith(u'-') ? store.reject(number, QStringLiteral("意见"))
                                                                   : store.undo(number);
        // Every entry must be accepted, or the test stops and names the one refused. The states
        // are compared only once the whole sequence has run.
        QVERIFY2(outcome.ok, qPrintable(step + outcome.refusal.message));
    }
    QCOMPARE(column(t.db(), number, "审核状态").toString(), state1);
    QCOMPARE(column(t.db(), number, "审核状态2").toString(), state2);
    QCOMPARE(column(t.db(), number, "状态").toInt(), effective);
    if (state1 == review::kPassed)
        QCOMPARE(column(t.db(), number, "审核人").toString(), kReviewer);
    if (state2 == review::kRejected)
        QCOMPARE(column(t.db(), number, "审核人").toString(), kReviewer);
}

void ContractReviewTest::undoIsRefusedWhenPassedOnOrSettled_data()
{
    QTest::addColumn<QString>("flag");   // 结算标志 after the passes
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("second level passed") << "-1" << 1 << ContractReviewStore::kSecondLevelPassed;
    QTest::newRow("settled") << "0" << 2 << ContractReviewStore::kSettled;
    // A NULL flag is treated like a settled contract, so the undo is refused when the settlement
    // state cannot be told.
    QTest::newRow("flag unreadable") << "NULL" << 2 << ContractReviewStore::kSettled;
    // An empty message means that the undo must succeed.
    QTest::newRow("settlement deleted") << "1" << 2 << "";
}

void ContractReviewTest::undoIsRefusedWhenPassedOnOrSettled()
{
    QFETCH(QString, flag);
    QFETCH(int, step);
    QFETCH(QString, message);
    TestDb t;
    addParties(t.db());
    const QString number = saveAtLevel(t.db(), 2);
    const common::Session reviewer = user(kReviewer);
    QVERIFY(ContractReviewStore(t.db(), reviewer, 1).pass(number, {}).ok);
    QVERIFY(ContractReviewStore(t.db(), reviewer, 2).pass(number, {}).ok);
    // The flag is put into the SQL text and not bound, so that "NULL" becomes a real null instead
    // of a string.
    t->exec(QStringLiteral("UPDATE 合同表 SET 结算标志 = %1 WHERE 编号 = ?").arg(flag), {number});
    const common::WriteOutcome outcome = ContractReviewStore(t.db(), reviewer, step).undo(number);
    if (message.isEmpty()) {
        QVERIFY2(outcome.ok, qPrintable(outcome.refusal.message));
        return;
    }
    QCOMPARE(outcome.refusal.message, message);
    // A refused undo must leave the row as it was: still passed at step 2 and still effective.
    QCOMPARE(column(t.db(), number, "审核状态2").toString(), QStringLiteral("通过"));
    QCOMPARE(column(t.db(), number, "状态").toInt(), 1);

    // Without the level's function nobody decides.
    common::Session outsider = user(kReviewer);
    // A list of zeros takes every function away from the user. The contract is still in the state
    // refused above, yet the answer is now the missing permission, so that check comes before the
    // state checks.
    outsider.functionList = QString(200, u'0');
    QCOMPARE(ContractReviewStore(t.db(), outsider, step).undo(number).refusal.message, common::kNotPermitted);
}

void ContractReviewTest::twoReviewersAtOnce()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    TestDb t;
    addParties(t.db());
    const QString number = saveAtLevel(t.db(), 1);
    QMutex mutex;
    QStringList outcomes;
    // Both workstations decide on the same pending contract, one passing and one rejecting it.
    // Either may win, so the outcomes are counted and not tied to a workstation.
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int i) {
        const common::Session reviewer = user(i == 0 ? kReviewer : QStringLiteral("赵审核"));
        ContractReviewStore store(db, reviewer, 1);
        const common::WriteOutcome outcome = i == 0 ? store.pass(number, {}) : store.reject(number, {});
        // Taken only after the decision: it guards the shared list and does not put the two
        // decisions in sequence, which would defeat the test.
        QMutexLocker lock(&mutex);
        outcomes << (outcome.ok ? QStringLiteral("done") : outcome.refusal.message);
    });
    // The texts are joined before the test for emptiness, so a list of blank entries counts as no
    // failure.
    QVERIFY2(failures.join(QString()).isEmpty(), qPrintable(failures.join(u'\n')));
    QCOMPARE(outcomes.count(QStringLiteral("done")), 1);
    QCOMPARE(outcomes.count(review::kStateChangedRefusal), 1);
}

QUARROW_TEST(ContractReviewTest)
#include "contract_review_test.moc"
