/*
 * Exercises the review of a works settlement: passing, rejecting and undoing at one or two levels,
 * the lists reviewers see, the detail prints and the contract picker of the review window. The
 * decision, undo, rights and list tests start from settlementSavedAt and go on with decide or the
 * store itself; decide gives an empty string on success and the refusal text otherwise. Results
 * are read back from the settlement row through settlementColumn, so a wrong write shows even
 * where the call reports success. Each test builds its own TestDb.
 */
#include "contracts/works_settlement_review_store.h"
#include "contracts/works_settlement_review_window.h"

#include "common/messages.h"
#include "common/work_table.h"
#include "contracts/contract_detail_prints.h"
#include "contracts/contract_seam.h"
#include "review/review_lists.h"
#include "review/review_window.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "works_settlement_fixtures.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using contracts::ContractDetail;
using contracts::WorksSettlementReviewStore;
using contracts::WorksSettlementStore;
using review::ReviewDecision;
using namespace works_settlement_fixtures;
using namespace contract_fixtures;

namespace {

// The two names must differ: a rejection at the second level overwrites the first reviewer, which
// would not show if both were the same person.
const QString kReviewer1 = QStringLiteral("王五");
const QString kReviewer2 = QStringLiteral("李四");

// A settlement of the contract saved at `level`.
void settlementSavedAt(platform::Db& db, int level)
{
    contract_payment_fixtures::preparePaymentSites(db);
    addSettlementContract(db);
    // The level has to stand before the save, which copies it into the settlement. Added later, it
    // would not turn an effective settlement into a waiting one.
    setSettlementLevel(db, level);
    // The panel is saved as chosen, so the amount is 900 − 50 = 850 and the payment state unpaid,
    // which decisions() relies on.
    const common::SaveOutcome outcome = WorksSettlementStore(db, user()).save(chosenPanel(db, user()));
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
}

// Decides as `reviewer` at `step` with a new store for each call, so nothing is carried over in
// memory from the decision before. The remark is the same for a rejection or an undo.
QString decide(platform::Db& db, int step, ReviewDecision decision, const QString& reviewer)
{
    const common::WriteOutcome outcome =
        WorksSettlementReviewStore(db, user(reviewer), step).decide(kSettled, decision, QStringLiteral("同意"));
    return outcome.ok ? QString() : outcome.refusal.message;
}

// Lets a test replay a list of steps without naming who takes each one.
QString reviewerOf(int step)
{
    return step == 2 ? kReviewer2 : kReviewer1;
}

// Keeps the order and every row, so a comparison with a whole list also fails on a row too many.
QStringList listed(const std::vector<review::ReviewListRow>& rows)
{
    QStringList contracts;
    for (const review::ReviewListRow& row : rows)
        contracts << row.number;
    return contracts;
}

} // namespace

// Lets the enum be a column of test data, whose cells are kept as QVariant. The macro has to stand
// at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(ReviewDecision)

class WorksSettlementReviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test ties the pair by name: the slot ending in _data runs first and fills the rows, then
    // the plain slot runs once per row.
    void decisions_data();
    void decisions();
    void undo_data();
    void undo();
    void rightsAndScope();
    void listsOfBothWindows();
    void contractPickHandsItsNumberBack();
    void detailPrintsHoldTheRowsBehindTheTotals();
};

void WorksSettlementReviewTest::decisions_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<int>>("passes");        // steps passed first, in order
    QTest::addColumn<int>("lastStep");
    QTest::addColumn<ReviewDecision>("last");
    QTest::addColumn<QString>("state1");
    QTest::addColumn<QString>("state2");
    QTest::addColumn<int>("effective");
    const QString pass = review::kPassed, reject = review::kRejected, none = review::kNotReviewed;
    // A settlement of level 1 carries a second state too; it stays not reviewed however the first
    // step ends.
    QTest::newRow("level 1 passed") << 1 << QList<int>{} << 1 << ReviewDecision::Pass << pass << none << 1;
    QTest::newRow("level 1 rejected") << 1 << QList<int>{} << 1 << ReviewDecision::Reject << reject << none << 0;
    QTest::newRow("level 2 first pass waits") << 2 << QList<int>{} << 1 << ReviewDecision::Pass << pass << none << 0;
    QTest::newRow("level 2 passed twice") << 2 << QList<int>{1} << 2 << ReviewDecision::Pass << pass << pass << 1;
    // After passes {1} the states are passed and not reviewed. The rejection at step 2 then
    // overwrites the first as well, so both read rejected and 状态 stays 0.
    QTest::newRow("level 2 rejected at the second marks both") << 2 << QList<int>{1} << 2 << ReviewDecision::Reject
                                                               << reject << reject << 0;
}

// A decision writes the review columns and 状态 only: the contract stays
// settled, the payment state as it was; the same decision twice is refused.
void WorksSettlementReviewTest::decisions()
{
    // QFETCH finds the cell by the variable's name and type, so both must match the addColumn call
    // of the data slot.
    QFETCH(int, level);
    QFETCH(QList<int>, passes);
    QFETCH(int, lastStep);
    QFETCH(ReviewDecision, last);
    QFETCH(QString, state1);
    QFETCH(QString, state2);
    QFETCH(int, effective);
    TestDb t;
    settlementSavedAt(t.db(), level);
    for (const int step : passes)
        QCOMPARE(decide(t.db(), step, ReviewDecision::Pass, reviewerOf(step)), QString());
    QCOMPARE(decide(t.db(), lastStep, last, reviewerOf(lastStep)), QString());
    QCOMPARE(settlementColumn(t.db(), "审核状态").toString(), state1);
    QCOMPARE(settlementColumn(t.db(), "审核状态2").toString(), state2);
    QCOMPARE(settlementColumn(t.db(), "状态").toInt(), effective);
    QCOMPARE(settlementColumn(t.db(), lastStep == 2 ? "审核人2" : "审核人").toString(), reviewerOf(lastStep));
    // The first reviewer had passed step 1; the rejection at step 2 puts the second reviewer's
    // name in 审核人 too.
    if (lastStep == 2 && last == ReviewDecision::Reject)
        QCOMPARE(settlementColumn(t.db(), "审核人").toString(), kReviewer2);
    QVERIFY(!contracts::contractOpen(t.db(), kSettled));
    QCOMPARE(settlementColumn(t.db(), "付款状态").toString(), contracts::kSettlementUnpaid);
    QCOMPARE(decide(t.db(), lastStep, last, reviewerOf(lastStep)), review::kStateChangedRefusal);
}

void WorksSettlementReviewTest::undo_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<int>>("passes");
    QTest::addColumn<bool>("paidAgainst");     // an effective 结算付款 names the settlement
    QTest::addColumn<int>("undoStep");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("state1After");
    QTest::addColumn<QString>("state2After");
    using R = WorksSettlementReviewStore;
    // `ok` stays empty to match what decide returns when the undo goes through.
    const QString ok, pass = review::kPassed, none = review::kNotReviewed;
    QTest::newRow("level 1 back to the first level") << 1 << QList<int>{1} << false << 1 << ok << none << none;
    QTest::newRow("first level of two") << 2 << QList<int>{1} << false << 1 << ok << none << none;
    // Levels are undone from the top: with both steps passed, step 1 is refused and neither state
    // changes.
    QTest::newRow("first level refused while the second passed") << 2 << QList<int>{1, 2} << false << 1
                                                                 << R::kSecondLevelPassed << pass << pass;
    // Undoing step 2 does not fall back to the first pass; step 1 has to be decided again.
    QTest::newRow("second level sends both back") << 2 << QList<int>{1, 2} << false << 2 << ok << none << none;
    QTest::newRow("refused while a settlement payment pays it") << 1 << QList<int>{1} << true << 1
                                                                << R::kPaidAgainstNoUndo << pass << none;
    QTest::newRow("refused while a pending settlement payment waits on it") << 1 << QList<int>{1} << false << 1
                                                                            << R::kPaidAgainstNoUndo << pass << none;
    // No effective payment stands on a settlement passed at a level that is
    // not its last: a waiting one does not hold that level.
    QTest::newRow("a pending payment does not hold a level that is not the last") << 2 << QList<int>{1} << false << 1
                                                                                   << ok << none << none;
}

void WorksSettlementReviewTest::undo()
{
    QFETCH(int, level);
    QFETCH(QList<int>, passes);
    QFETCH(bool, paidAgainst);
    QFETCH(int, undoStep);
    QFETCH(QString, refusal);
    QFETCH(QString, state1After);
    QFETCH(QString, state2After);
    TestDb t;
    settlementSavedAt(t.db(), level);
    for (const int step : passes)
        QCOMPARE(decide(t.db(), step, ReviewDecision::Pass, reviewerOf(step)), QString());
    // The row's name is part of the setup: a tag containing "pending" gets a payment with 状态 0.
    // Renaming such a row drops its payment, and a new row with that word in its name gains one.
    const bool pendingPayment = QByteArray(QTest::currentDataTag()).contains("pending");
    // The payment kind must be given: left empty, the helper enters an advance, which is not a
    // payment of the settlement.
    if (paidAgainst || pendingPayment)
        addContractDocument(t.db(), "合同付款表", 9, 10, paidAgainst ? 1 : 0, contracts::kSettlementPayment);
    QCOMPARE(decide(t.db(), undoStep, ReviewDecision::Undo, reviewerOf(undoStep)), refusal);
    QCOMPARE(settlementColumn(t.db(), "审核状态").toString(), state1After);
    QCOMPARE(settlementColumn(t.db(), "审核状态2").toString(), state2After);
    if (refusal.isEmpty()) {
        // A settlement passed at level 1 goes from 1 back to 0 here; one with only the first of
        // two passes was at 0 already.
        QCOMPARE(settlementColumn(t.db(), "状态").toInt(), 0);
        // A cleared review date is no date at all.
        QVERIFY(settlementColumn(t.db(), undoStep == 2 ? "审核日期2" : "审核日期").isNull());
    }
    // Undo reopens the review, not the contract, and a refused undo leaves it settled as well.
    QVERIFY(!contracts::contractOpen(t.db(), kSettled));
}

void WorksSettlementReviewTest::rightsAndScope()
{
    TestDb t;
    settlementSavedAt(t.db(), 1);
    common::Session noRight = user(kReviewer1);
    // Function numbers count from 1 and the characters of functionList from 0, hence the − 1. Only
    // this one right is taken away.
    noRight.functionList[WorksSettlementReviewStore::kFunction1 - 1] = u'0';
    QCOMPARE(WorksSettlementReviewStore(t.db(), noRight, 1).decide(kSettled, ReviewDecision::Pass, {}).refusal.message,
             common::kNotPermitted);
    const common::Session elsewhere = user(kReviewer1, {contract_payment_fixtures::kPaymentOtherSite});
    QCOMPARE(WorksSettlementReviewStore(t.db(), elsewhere, 1).decide(kSettled, ReviewDecision::Pass, {}).refusal.message,
             review::kSiteOutOfScope);
    // Neither refusal may write anything: the state is still the one the save left.
    QCOMPARE(settlementColumn(t.db(), "审核状态").toString(), review::kNotReviewed);
}

// Level 1 waits in the first window only; a first pass of two moves it to
// the second window's pending list and the first reviewer's decided list.
void WorksSettlementReviewTest::listsOfBothWindows()
{
    TestDb t;
    settlementSavedAt(t.db(), 2);
    const auto& kind = WorksSettlementReviewStore::kind();
    const auto pending = [&](int step, const QString& who) {
        return listed(review::pendingList(t.db(), user(who), kind, {.step = step}));
    };
    const auto reviewed = [&](int step, const QString& who) {
        return listed(review::reviewedList(t.db(), user(who), kind, {.step = step}));
    };
    QCOMPARE(pending(1, kReviewer1), QStringList{kSettled});
    QCOMPARE(pending(2, kReviewer2), QStringList());
    QCOMPARE(decide(t.db(), 1, ReviewDecision::Pass, kReviewer1), QString());
    QCOMPARE(pending(1, kReviewer1), QStringList());
    QCOMPARE(reviewed(1, kReviewer1), QStringList{kSettled});
    // Both lists keep to the user's sites, the superuser's too.
    const QStringList elsewhere{contract_payment_fixtures::kPaymentOtherSite};
    // This runs after the first pass, when step 1 has a decided row and step 2 a waiting one.
    // Earlier, these lists would be empty whatever the site.
    for (const QString& who : {kReviewer1, common::Session::kSuperuserName}) {
        QCOMPARE(listed(review::reviewedList(t.db(), user(who, elsewhere), kind, {.step = 1})), QStringList());
        QCOMPARE(listed(review::pendingList(t.db(), user(who, elsewhere), kind, {.step = 2})), QStringList());
    }
    // The superuser decided nothing yet sees the row at the default sites, so the empty lists
    // above come from the site alone.
    QCOMPARE(listed(review::reviewedList(t.db(), user(common::Session::kSuperuserName), kind, {.step = 1})),
             QStringList{kSettled});
    QCOMPARE(pending(2, kReviewer2), QStringList{kSettled});
    QCOMPARE(reviewed(2, kReviewer2), QStringList());
    // The rejection marks step 1 as rejected too, so the settlement does not return to the first
    // window's pending list.
    QCOMPARE(decide(t.db(), 2, ReviewDecision::Reject, kReviewer2), QString());
    for (int step : {1, 2})
        QCOMPARE(pending(step, reviewerOf(step)), QStringList());
}

// Each list holds the contract's effective rows of its kind, whose sum is
// the figure the settlement shows beside its button.
void WorksSettlementReviewTest::detailPrintsHoldTheRowsBehindTheTotals()
{
    TestDb t;
    contract_payment_fixtures::preparePaymentSites(t.db());
    addSettlementContract(t.db());
    addContractDocument(t.db(), "合同变更表", 1, 20, 1, contracts::kIncrease);
    addContractDocument(t.db(), "合同变更表", 2, 7, 1, contracts::kIncrease);
    addContractDocument(t.db(), "合同变更表", 3, 10, 1, contracts::kDecrease);
    // A change that is neither an increase nor a decrease belongs to no list. Counted as an
    // increase it would make 126 of the expected 20 + 7 = 27.
    addContractDocument(t.db(), "合同变更表", 4, 99, 1, QStringLiteral("其它"));
    addContractDocument(t.db(), "合同索赔表", 1, 5, 1);
    addContractDocument(t.db(), "合同奖励表", 1, 3, 1);
    addContractDocument(t.db(), "合同付款表", 1, 600, 1);
    addContractDocument(t.db(), "合同付款表", 2, 77, 0);   // waits: not behind the total
    const auto choice = WorksSettlementStore(t.db(), user()).choose(kSettled);
    QVERIFY(!choice);   // the waiting payment blocks the choice, the lists still print
    const contracts::ContractAdjustmentSums adjustments = contracts::effectiveAdjustmentSums(t.db(), kSettled);
    // The adjustment sums hold no payments, so 600 is written out; 677 would mean the waiting
    // payment got into the list.
    const std::pair<ContractDetail, double> totals[] = {
        {ContractDetail::Increases, adjustments.increases}, {ContractDetail::Decreases, adjustments.decreases},
        {ContractDetail::Claims, adjustments.claims},       {ContractDetail::Rewards, adjustments.rewards},
        {ContractDetail::Payments, 600},
    };
    for (const auto& [detail, total] : totals) {
        // The blanks around the number check that it is trimmed. Compared as it stands, it would
        // match no row and the sum would be 0.
        const QString table = contracts::fillContractDetailTable(t.db(), user(), detail, QStringLiteral(" %1 ").arg(kSettled));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COALESCE(SUM(金额), 0) FROM %1").arg(table)).toDouble(), total);
        // Each detail needs a report name of its own, or the way back from the name would end at
        // another detail.
        QVERIFY(contracts::contractDetailByReport(contracts::contractDetailReport(detail)) == detail);
    }
    QCOMPARE(adjustments.increases, 27.0);
    QCOMPARE(contracts::contractDetailReport(ContractDetail::Payments), QStringLiteral("htfkmx.rpt"));
}

// The contract picker of each page hands the chosen number back, and the
// page's own box shows it; a closed picker leaves the box as it was.
void WorksSettlementReviewTest::contractPickHandsItsNumberBack()
{
    TestDb t;
    const common::Session session = user(kReviewer1);
    ScriptedPrompter prompter;
    // The callback holds this by reference, so the picker's answer can change after the window is
    // built. It has to outlive the window.
    std::optional<QString> chosen;
    contracts::WorksSettlementReviewPicks picks;
    picks.contract = [&](QWidget&, int page) -> std::optional<QString> {
        // The page number is appended to show which page asked: FBHT becomes FBHT0 from page 0 and
        // FBHT1 from page 1.
        return chosen ? std::optional<QString>(*chosen + QString::number(page)) : std::nullopt;
    };
    review::ReviewWindow window(contracts::worksSettlementReviewConfig(1, t.db(), session, picks), t.db(), prompter,
                                session, nullptr);
    window.show();
    // Boxes and buttons are found by object name: those ending in 0 belong to page 0, those ending
    // in 3 to page 1.
    auto* first = window.findChild<QLineEdit*>(QStringLiteral("Txtfind0"));
    auto* second = window.findChild<QLineEdit*>(QStringLiteral("Txtfind3"));
    QVERIFY(first && second);
    chosen = QStringLiteral("FBHT");
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("CmdLoad0")), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("CmdLoad3")), Qt::LeftButton);
    QCOMPARE(first->text(), QStringLiteral("FBHT0"));
    QCOMPARE(second->text(), QStringLiteral("FBHT1"));
    // An empty optional stands for a picker closed without a choice.
    chosen.reset();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("CmdLoad0")), Qt::LeftButton);
    QCOMPARE(first->text(), QStringLiteral("FBHT0"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The .moc include below is needed because a class with Q_OBJECT is declared in a source file
// rather than a header.
QUARROW_TEST(WorksSettlementReviewTest)
#include "works_settlement_review_test.moc"
