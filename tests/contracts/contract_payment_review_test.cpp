/*
 * Drives saved payments through the pass, reject and undo decisions of a one- or two-level review
 * and checks three results together: the payment's own columns, its ledger row and the paid state
 * of the settlement. A payment is first saved by its maker under a site level, which fixes how
 * many passes it needs; the review store is then called with the step to decide. Money is booked
 * at the last pass and taken back by an undo, so the ledger count follows the effective state
 * throughout. The later tests cover the rights per step, the pending and reviewed lists, and two
 * reviewers deciding at the same moment.
 */
#include "contracts/contract_payment_review_store.h"

#include "common/messages.h"
#include "contract_payment_fixtures.h"
#include "review/review_lists.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using contracts::ContractPayment;
using contracts::ContractPaymentReviewStore;
using contracts::ContractPaymentStore;
using review::ReviewDecision;
using namespace contract_payment_fixtures;
using namespace contract_fixtures;

Q_DECLARE_METATYPE(review::ReviewDecision)

namespace {

const QString kPaymentReviewer = QStringLiteral("李四");

common::WriteOutcome reviewDecide(platform::Db& db, const common::Session& s, int step, ReviewDecision decision,
                            int serial = 1)
{
    // A new store for each decision, bound to one step, so nothing carries over from an earlier
    // decision except what is in the database. The contract is fixed; a payment of another
    // contract needs the store called directly.
    return ContractPaymentReviewStore(db, s, step).decide(kPaid, serial, decision, QStringLiteral("同意"));
}

QString refusalOf(const common::WriteOutcome& outcome)
{
    // An empty string stands for success, so comparing with QString() checks the outcome and
    // prints the refusal's message when it fails.
    return outcome.ok ? QString() : outcome.refusal.message;
}

// A payment of `kind` saved at `level` by the maker on a contract settled
// with 100 when the kind needs it.
void paymentSavedAt(platform::Db& db, int level, const QString& kind = contracts::kAdvance, const QString& amount = QStringLiteral("100"))
{
    preparePaymentSites(db);
    addPaidContract(db);
    // The settlement has to come before the save, because settlement payments and retention
    // returns are refused on an open contract. An advance is the reverse and needs the contract
    // open.
    if (kind != contracts::kAdvance)
        settlePaidContract(db, 100);
    // Set before the save, since the payment row keeps the level it was saved under.
    setPaymentLevel(db, level);
    // QCOMPARE returns from this helper alone; after a failure here the calling test is marked
    // failed but runs on.
    QCOMPARE(savePayment(db, user(), payment(kind, amount)), 1);
}

} // namespace

class ContractReceiptPaymentReviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transitions_data();
    void transitions();
    void secondLevelRejectionMarksBothSets();
    void settlementPaymentPassesOnlyOnAnEffectiveSettlement();
    void undoGuards_data();
    void undoGuards();
    void reviewRights_data();
    void reviewRights();
    void lists_data();
    void lists();
    void twoReviewersPassOnce();
};

void ContractReceiptPaymentReviewTest::transitions_data()
{
    // `effective` and `ledgerRows` turn to 1 together, at the last pass the level asks for. An
    // empty `paidState` means that the contract has no settlement to look at.
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("steps");            // passed in this order
    QTest::addColumn<int>("effective");
    QTest::addColumn<int>("ledgerRows");
    QTest::addColumn<QString>("paidState");
    using namespace contracts;
    QTest::newRow("level 1 passed") << 1 << kAdvance << QList<int>{1} << 1 << 1 << QString();
    QTest::newRow("level 2 passed once waits") << 2 << kAdvance << QList<int>{1} << 0 << 0 << QString();
    QTest::newRow("level 2 passed twice") << 2 << kAdvance << QList<int>{1, 2} << 1 << 1 << QString();
    // The payment of 100 covers the whole settlement of 100, so its final pass is also the one
    // that turns the settlement to paid.
    QTest::newRow("settlement paid off at the final pass") << 2 << kSettlementPayment << QList<int>{1, 2} << 1 << 1
                                                           << QStringLiteral("已付");
    QTest::newRow("settlement not yet paid before it") << 2 << kSettlementPayment << QList<int>{1} << 0 << 0
                                                       << QStringLiteral("未付");
    QTest::newRow("retention never pays the settlement") << 1 << kRetentionReturn << QList<int>{1} << 1 << 1
                                                         << QStringLiteral("未付");
}

void ContractReceiptPaymentReviewTest::transitions()
{
    QFETCH(int, level);
    QFETCH(QString, kind);
    QFETCH(QList<int>, steps);
    QFETCH(int, effective);
    QFETCH(int, ledgerRows);
    QFETCH(QString, paidState);
    TestDb t;
    paymentSavedAt(t.db(), level, kind);
    const common::Session reviewer = user(kPaymentReviewer);
    // The same reviewer takes both steps: passing the first level does not bar him from the
    // second.
    for (int step : steps)
        QCOMPARE(refusalOf(reviewDecide(t.db(), reviewer, step, ReviewDecision::Pass)), QString());
    QCOMPARE(paymentColumn(t.db(), "状态").toInt(), effective);
    QCOMPARE(int(ledgerOf(t.db()).size()), ledgerRows);
    // Each level has its own reviewer column, so the one to read depends on how many passes were
    // made.
    QCOMPARE(paymentColumn(t.db(), steps.size() == 2 ? "审核人2" : "审核人").toString(), kPaymentReviewer);
    // Qualified because the fetched local `paidState` hides the fixture function of that name.
    if (!paidState.isEmpty())
        QCOMPARE(contract_payment_fixtures::paidState(t.db()), paidState);
    // Nothing is passed twice at one level.
    QCOMPARE(refusalOf(reviewDecide(t.db(), reviewer, steps.last(), ReviewDecision::Pass)), review::kStateChangedRefusal);
    // Counted again after the refused second pass, which must not have booked the payment once
    // more.
    QCOMPARE(int(ledgerOf(t.db()).size()), ledgerRows);
}

void ContractReceiptPaymentReviewTest::secondLevelRejectionMarksBothSets()
{
    // Two different reviewers, so that the columns show whose name the rejection leaves behind.
    TestDb t;
    paymentSavedAt(t.db(), 2);
    QCOMPARE(refusalOf(reviewDecide(t.db(), user(QStringLiteral("王五")), 1, ReviewDecision::Pass)), QString());
    QCOMPARE(refusalOf(reviewDecide(t.db(), user(kPaymentReviewer), 2, ReviewDecision::Reject)), QString());
    for (const char* column : {"审核状态", "审核状态2"})
        QCOMPARE(paymentColumn(t.db(), column).toString(), review::kRejected);
    // The first level was passed by someone else; the rejection at the second writes its own
    // reviewer over that name as well as over the first level's state.
    QCOMPARE(paymentColumn(t.db(), "审核人").toString(), kPaymentReviewer);
    QCOMPARE(paymentColumn(t.db(), "状态").toInt(), 0);
    QVERIFY(ledgerOf(t.db()).empty());
    // Its maker's change sends it to the first level again.
    ContractPayment change = payment(contracts::kAdvance, QStringLiteral("90"));
    change.serial = 1;
    // Loaded after both decisions: a save carrying a version from before a later write of the row
    // is refused as stale.
    change.version = ContractPaymentStore(t.db(), user()).load(kPaid, 1)->payment.version;
    QVERIFY(ContractPaymentStore(t.db(), user()).save(change).saved());
    // The site's level is still 2, so the changed payment waits for both passes again and no trace
    // of the rejection is left in the states.
    QCOMPARE(paymentColumn(t.db(), "审核状态").toString(), review::kNotReviewed);
    QCOMPARE(paymentColumn(t.db(), "审核状态2").toString(), review::kNotReviewed);
}

// A settlement payment left waiting while its settlement went back books
// nothing when it is passed later.
void ContractReceiptPaymentReviewTest::settlementPaymentPassesOnlyOnAnEffectiveSettlement()
{
    TestDb t;
    // Saved while the settlement is effective, because the payable would be 0 otherwise and the
    // save itself would be refused.
    paymentSavedAt(t.db(), 1, contracts::kSettlementPayment);
    t->exec(QStringLiteral("UPDATE 合同结算表 SET 状态 = 0"));
    QCOMPARE(refusalOf(reviewDecide(t.db(), user(kPaymentReviewer), 1, ReviewDecision::Pass)),
             ContractPaymentStore::kSettlementNotEffective);
    // The refused pass leaves the payment waiting, which is why the same pass goes through below
    // once the settlement is effective again.
    QCOMPARE(paymentColumn(t.db(), "状态").toInt(), 0);
    QVERIFY(ledgerOf(t.db()).empty());
    t->exec(QStringLiteral("UPDATE 合同结算表 SET 状态 = 1"));
    QCOMPARE(refusalOf(reviewDecide(t.db(), user(kPaymentReviewer), 1, ReviewDecision::Pass)), QString());
    QCOMPARE(int(ledgerOf(t.db()).size()), 1);
}

void ContractReceiptPaymentReviewTest::undoGuards_data()
{
    // Undo is refused on a settled contract when it would take back a booked advance or retention
    // return. A settlement payment may still be undone there, and so may a first pass that has
    // booked nothing yet. A refused undo leaves the ledger count as it was before.
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("passed");
    QTest::addColumn<bool>("settledAfter");   // the contract is settled after the passes
    QTest::addColumn<int>("undoStep");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("ledgerRowsAfter");
    using namespace contracts;
    using R = ContractPaymentReviewStore;
    const QString ok;
    QTest::newRow("advance, one level") << 1 << kAdvance << QList<int>{1} << false << 1 << ok << 0;
    QTest::newRow("advance on a contract settled since") << 1 << kAdvance << QList<int>{1} << true << 1
                                                         << R::kSettledNoUndo << 1;
    QTest::newRow("retention on a settled contract") << 1 << kRetentionReturn << QList<int>{1} << true << 1
                                                     << R::kSettledNoUndo << 1;
    QTest::newRow("settlement payment on its settled contract") << 1 << kSettlementPayment << QList<int>{1} << true << 1
                                                                << ok << 0;
    // The levels are undone from the top: while the second pass stands, the first cannot be taken
    // back.
    QTest::newRow("first level after the second passed") << 2 << kAdvance << QList<int>{1, 2} << false << 1
                                                         << R::kSecondLevelPassed << 1;
    // The contract is settled here too, but with one pass out of two the payment is not effective,
    // so the undo has no booking to remove and is allowed.
    QTest::newRow("first level while the second waits, settled") << 2 << kRetentionReturn << QList<int>{1} << true << 1
                                                                 << ok << 0;
    QTest::newRow("second level") << 2 << kAdvance << QList<int>{1, 2} << false << 2 << ok << 0;
    QTest::newRow("second level on a settled contract") << 2 << kRetentionReturn << QList<int>{1, 2} << true << 2
                                                        << R::kSettledNoUndo << 1;
    // No pass was made, so the undo finds the payment not reviewed and gets the same refusal as a
    // second pass does.
    QTest::newRow("nothing passed") << 1 << kAdvance << QList<int>{} << false << 1 << review::kStateChangedRefusal << 0;
}

void ContractReceiptPaymentReviewTest::undoGuards()
{
    QFETCH(int, level);
    QFETCH(QString, kind);
    QFETCH(QList<int>, passed);
    QFETCH(bool, settledAfter);
    QFETCH(int, undoStep);
    QFETCH(QString, refusal);
    QFETCH(int, ledgerRowsAfter);
    TestDb t;
    paymentSavedAt(t.db(), level, kind);
    const common::Session reviewer = user(kPaymentReviewer);
    for (int step : passed)
        QCOMPARE(refusalOf(reviewDecide(t.db(), reviewer, step, ReviewDecision::Pass)), QString());
    // No WHERE is needed with a single contract. For the advance rows this is what settles it;
    // retention and settlement payments were saved on a contract already settled, and the update
    // changes nothing for them.
    if (settledAfter)
        t->exec(QStringLiteral("UPDATE 合同表 SET 结算标志 = 0"));
    QCOMPARE(refusalOf(reviewDecide(t.db(), reviewer, undoStep, ReviewDecision::Undo)), refusal);
    QCOMPARE(int(ledgerOf(t.db()).size()), ledgerRowsAfter);
    // The columns below are cleared by an undo that went through; after a refusal they still hold
    // the passes.
    if (!refusal.isEmpty())
        return;
    // Checked for both steps: undoing the second pass clears the first level as well, so the
    // payment starts over at level one instead of waiting at level two.
    QCOMPARE(paymentColumn(t.db(), "状态").toInt(), 0);
    QCOMPARE(paymentColumn(t.db(), "审核状态").toString(), review::kNotReviewed);
    QCOMPARE(paymentColumn(t.db(), "审核人").toString(), QString());
    QVERIFY(paymentColumn(t.db(), "审核日期").isNull());
    if (undoStep == 2) {
        QCOMPARE(paymentColumn(t.db(), "审核状态2").toString(), review::kNotReviewed);
        QVERIFY(paymentColumn(t.db(), "审核日期2").isNull());
    }
    // The 100 no longer counts as paid once its booking is gone, so the settlement is open again.
    if (kind == contracts::kSettlementPayment)
        QCOMPARE(paidState(t.db()), QStringLiteral("未付"));
}

void ContractReceiptPaymentReviewTest::reviewRights_data()
{
    // Each step has a function number of its own, so the right to pass one level does not bring
    // the other.
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("function");
    QTest::newRow("first level") << 1 << 129;
    QTest::newRow("second level") << 2 << 130;
}

void ContractReceiptPaymentReviewTest::reviewRights()
{
    QFETCH(int, step);
    QFETCH(int, function);
    TestDb t;
    paymentSavedAt(t.db(), 2);
    common::Session noRight = user(kPaymentReviewer);
    // Function numbers count from 1 and the string from 0: function 129 is the character at 128.
    noRight.functionList[function - 1] = u'0';
    QCOMPARE(ContractPaymentReviewStore::functionOf(step), function);
    // In the second-level row the payment has not passed the first level either, yet the answer is
    // about the right: it is checked before the state.
    QCOMPARE(refusalOf(reviewDecide(t.db(), noRight, step, ReviewDecision::Pass)), common::kNotPermitted);
    // The superuser needs no function, but stays within what the state allows.
    common::Session superuser = user(QStringLiteral("Velkan"));
    // Every function is switched off, so the pass below can succeed by the superuser's standing
    // alone. It is made at step 1 in both rows, because that is where a payment saved at level 2
    // waits.
    superuser.functionList = QString(200, u'0');
    QCOMPARE(refusalOf(reviewDecide(t.db(), superuser, 1, ReviewDecision::Pass)), QString());
}

void ContractReceiptPaymentReviewTest::lists_data()
{
    // A reviewer's second list holds what he passed himself at that step, the superuser's what
    // anyone passed; the rejected serial 4 is in neither list. Payment 3 shows under a different
    // reviewer at each step, as each level keeps its own name.
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QStringList>("pending");    // serials
    QTest::addColumn<QStringList>("reviewed");
    // Serial 1 waits at the first level, 2 passed it (by 李四) and waits
    // for the second, 3 passed both (by 王五, then 李四), 4 was rejected,
    // 5 is effective without review, 6 is 李四's at another site.
    QTest::newRow("first level, reviewer") << 1 << kPaymentReviewer << QStringList{"1"} << QStringList{"2"};
    QTest::newRow("first level, other reviewer") << 1 << "王五" << QStringList{"1"} << QStringList{"3"};
    QTest::newRow("first level, superuser") << 1 << "Velkan" << QStringList{"1"} << QStringList{"2", "3"};
    QTest::newRow("second level, reviewer") << 2 << kPaymentReviewer << QStringList{"2"} << QStringList{"3"};
    QTest::newRow("second level, other reviewer") << 2 << "王五" << QStringList{"2"} << QStringList{};
    QTest::newRow("second level, superuser") << 2 << "Velkan" << QStringList{"2"} << QStringList{"3"};
}

void ContractReceiptPaymentReviewTest::lists()
{
    QFETCH(int, step);
    QFETCH(QString, who);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, reviewed);
    TestDb t;
    preparePaymentSites(t.db());
    addPaidContract(t.db());
    addPaidContract(t.db(), QStringLiteral("FBHT090315002"), QStringLiteral("分包合同"), 100000, 80, 0, true, kPaymentOtherSite);
    setPaymentLevel(t.db(), 2);
    const common::Session maker = user(kMaker, {kSite, kPaymentOtherSite});
    // Saved under level 2, these four keep waiting for two passes although the site's level is set
    // to 0 below: the level is read from the row, not from the site, when a pass is made.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(savePayment(t.db(), maker, payment(contracts::kAdvance, QStringLiteral("10"))), i + 1);
    setPaymentLevel(t.db(), 0);
    QCOMPARE(savePayment(t.db(), maker, payment(contracts::kAdvance, QStringLiteral("10"))), 5);
    setPaymentLevel(t.db(), 1, kPaymentOtherSite);
    // Serials count per contract, so the payment at the other site is 1 again. If the lists let it
    // through, a second "1" would show up.
    QCOMPARE(savePayment(t.db(), maker, payment(contracts::kAdvance, QStringLiteral("10"), QStringLiteral("FBHT090315002"))), 1);
    const common::Session li = user(kPaymentReviewer, {kSite, kPaymentOtherSite});
    const common::Session wang = user(QStringLiteral("王五"));
    QCOMPARE(refusalOf(reviewDecide(t.db(), li, 1, ReviewDecision::Pass, 2)), QString());
    QCOMPARE(refusalOf(reviewDecide(t.db(), wang, 1, ReviewDecision::Pass, 3)), QString());
    QCOMPARE(refusalOf(reviewDecide(t.db(), li, 2, ReviewDecision::Pass, 3)), QString());
    QCOMPARE(refusalOf(reviewDecide(t.db(), li, 1, ReviewDecision::Reject, 4)), QString());
    // This pass gives the reviewer a reviewed payment at the other site, which his list has to
    // leave out when he views the first site alone. The store is called directly because the
    // helper is tied to the first contract.
    QCOMPARE(refusalOf(ContractPaymentReviewStore(t.db(), li, 1).decide(QStringLiteral("FBHT090315002"), 1, ReviewDecision::Pass,
                                                                   QString())),
             QString());

    // A separate session with the default site, unlike the reviewing sessions above, which had to
    // reach both.
    const common::Session viewer = user(who);
    const ContractPaymentReviewStore store(t.db(), viewer, step);
    review::ReviewListShape shape;
    shape.step = step;
    // The serial is not among the list's own fields here, so it is asked for as an extra column
    // and read back as the first extra value.
    shape.extraColumns = {QStringLiteral("机器编号")};
    const auto serials = [](const std::vector<review::ReviewListRow>& rows) {
        QStringList list;
        for (const review::ReviewListRow& row : rows)
            list << row.extra.value(0);
        // Sorted because the cases state which payments are listed, not in which order.
        list.sort();
        return list;
    };
    QCOMPARE(serials(review::pendingList(t.db(), viewer, store.kind(), shape)), pending);
    QCOMPARE(serials(review::reviewedList(t.db(), viewer, store.kind(), shape)), reviewed);
}

// Two reviewers who read the same waiting payment pass it at once: one
// decision, one ledger row.
void ContractReceiptPaymentReviewTest::twoReviewersPassOnce()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    TestDb t;
    paymentSavedAt(t.db(), 1, contracts::kSettlementPayment);
    // The workstations run at the same time and append to one list, so each append is made under
    // the mutex.
    QMutex mutex;
    QStringList outcomes;
    const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int index) {
        // Each workstation decides on the database handed to it and only records its message; the
        // comparisons wait until both are done.
        const QString message = refusalOf(reviewDecide(db, user(index == 0 ? kPaymentReviewer : QStringLiteral("王五")), 1, ReviewDecision::Pass));
        QMutexLocker lock(&mutex);
        outcomes << message;
    });
    // Joined before the test for emptiness, so a list of empty strings counts as no failure too.
    QVERIFY2(failures.join(QString()).isEmpty(), qPrintable(failures.join(u'\n')));
    // Either reviewer may win. Sorting puts the winner's empty message first, so the expected list
    // is the same in both cases.
    outcomes.sort();
    QCOMPARE(outcomes, QStringList({QString(), review::kStateChangedRefusal}));
    QCOMPARE(int(ledgerOf(t.db()).size()), 1);
    // The payment of 100 covers the settlement, so the single pass that went through also marked
    // it paid.
    QCOMPARE(paidState(t.db()), QStringLiteral("已付"));
}

QUARROW_TEST(ContractReceiptPaymentReviewTest)
#include "contract_payment_review_test.moc"
