/*
 * Drives the review windows for contracts, payments, settlements and rewards, and checks their
 * captions, their notes and what the user is told when an undo fails. Desk holds a fresh database,
 * a scripted prompter and the window under test. Helpers save a payment or settlement and pass it
 * through its steps with the review stores. The undo tests put their documents in before opening
 * the window, select one on the reviewed page, script the expected dialogs and only then press the
 * tool. Afterwards they compare the stored state with what the window shows.
 */
#include "contracts/adjustment_review_window.h"
#include "contracts/contract_payment_review_store.h"
#include "contracts/contract_payment_review_window.h"
#include "contracts/contract_review_window.h"
#include "contracts/works_settlement_review_store.h"
#include "contracts/works_settlement_review_window.h"

#include "contract_payment_fixtures.h"
#include "review/review_window.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"
#include "works_settlement_fixtures.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

using review::ReviewDecision;
using namespace contract_payment_fixtures;
using namespace contract_fixtures;

// Named, not anonymous: the unity build puts this file beside others.
namespace review_desk {

// Passes step 1 in the helpers and is also the user of Desk, so the documents he passed appear on
// the reviewed page of a first-level window.
const QString kFirstReviewer = QStringLiteral("李四");
const QString kSecondReviewer = QStringLiteral("王五");

// A review window of the contracts as the registry opens it, over a fresh
// database, opened once its documents are in.
struct Desk {
    void open(review::ReviewWindowConfig config)
    {
        // If a window is already open, the new one is built first and the old one is destroyed by
        // the assignment.
        window = std::make_unique<review::ReviewWindow>(std::move(config), t.db(), prompter, session);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("review window not shown");
        driving::activate(*window);
    }
    // Page 0 holds the pending documents; any other number gives the reviewed list.
    QTableWidget* list(int page) const { return driving::child<QTableWidget>(*window, page == 0 ? "MSF0" : "MSF1"); }
    // Shows a page of the lists as the user does, by its tab.
    void showPage(int page) const
    {
        QTabBar* bar = driving::child<QTabWidget>(*window, "SSTab")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    }
    QStringList labels() const
    {
        // The search goes through all nested widgets and does not ask whether a label is visible.
        QStringList texts;
        for (const QLabel* label : window->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }
    // 反审核, confirmed, with the updates of `failingTable` failing when one
    // is named; the window tells `told` in that order.
    void undo(const QString& failingTable, const QString& question, const QStringList& told)
    {
        // The writes are blocked only now, after the document has been saved and passed, since
        // those steps need to update the same table. The question is answered with yes, so the
        // undo really goes ahead.
        if (!failingTable.isEmpty())
            blockWrites(t.db(), failingTable, QStringLiteral("UPDATE"));
        prompter.expectAsk(question, true);
        for (const QString& message : told)
            prompter.expectInform(message);
        driving::clickTool(*window, "反审核");
        check();
    }
    void check() const
    {
        // A failed check marks the test as failed but leaves only this helper, so the calling test
        // goes on to its next line.
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    }

    TestDb t;
    ScriptedPrompter prompter;
    common::Session session = user(kFirstReviewer);
    // Declared last and therefore destroyed first, while the database, prompter and session it was
    // built with still exist.
    std::unique_ptr<review::ReviewWindow> window;
};

// `serial` is the number the save is expected to return: a second payment on the same contract
// must come back as 2. Step 1 is passed by the first reviewer and later steps by the second, so
// after a call with level 2 both have decided.
void paymentPassed(platform::Db& db, int level, int serial = 1)
{
    QCOMPARE(savePayment(db, user(), payment()), serial);
    for (int step = 1; step <= level; ++step) {
        const common::WriteOutcome outcome =
            contracts::ContractPaymentReviewStore(db, user(step == 1 ? kFirstReviewer : kSecondReviewer), step)
                .decide(kPaid, serial, ReviewDecision::Pass, QStringLiteral("同意"));
        QVERIFY2(outcome.ok, qPrintable(outcome.refusal.message));
    }
}

void settlementPassed(platform::Db& db, int level, int passes)
{
    using namespace works_settlement_fixtures;
    // The level is set before the settlement is saved, as the review steps depend on it. `passes`
    // is separate from `level`, so a caller can stop part of the way; the test here passes every
    // step.
    preparePaymentSites(db);
    addSettlementContract(db);
    setSettlementLevel(db, level);
    const common::SaveOutcome saved = contracts::WorksSettlementStore(db, user()).save(chosenPanel(db, user()));
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
    for (int step = 1; step <= passes; ++step) {
        const common::WriteOutcome outcome =
            contracts::WorksSettlementReviewStore(db, user(step == 1 ? kFirstReviewer : kSecondReviewer), step)
                .decide(kSettled, ReviewDecision::Pass, QStringLiteral("同意"));
        QVERIFY2(outcome.ok, qPrintable(outcome.refusal.message));
    }
}

} // namespace review_desk

using namespace review_desk;

class ContractReviewWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paymentUndoEmptiesTheViewWhateverItAnswers_data();
    void paymentUndoEmptiesTheViewWhateverItAnswers();
    void settlementUndoSaysItFailedAndEmptiesTheView_data();
    void settlementUndoSaysItFailedAndEmptiesTheView();
    void contractReviewShowsTheSettledFlagAndItsCaptions();
    void settlementReviewCarriesItsCaptionsAndNote();
    void rewardReviewNotesSayRewardSlips();
};

void ContractReviewWindowsTest::paymentUndoEmptiesTheViewWhateverItAnswers_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("databaseFails");
    QTest::addColumn<QStringList>("told");
    const QString failed = QStringLiteral("反审核失败,请排查原因！");
    QTest::newRow("second level passed") << 2 << false
                                         << QStringList{contracts::ContractPaymentReviewStore::kSecondLevelPassed, failed};
    // Level 1 has no second pass that could refuse the undo, so it gets as far as the blocked
    // update and only the general message follows.
    QTest::newRow("the database fails") << 1 << true << QStringList{failed};
}

// 反审核 in 工程合同付款审核管理 says why it failed, then "反审核失败,请排查原因！";
// a failed database says only that. Either way the view is emptied and the
// lists read again (a payment passed meanwhile shows up).
void ContractReviewWindowsTest::paymentUndoEmptiesTheViewWhateverItAnswers()
{
    QFETCH(int, level);
    QFETCH(bool, databaseFails);
    QFETCH(QStringList, told);
    Desk d;
    preparePaymentSites(d.t.db());
    addPaidContract(d.t.db());
    setPaymentLevel(d.t.db(), level);
    paymentPassed(d.t.db(), level);
    d.open(contracts::contractPaymentReviewConfig(1, d.t.db(), d.session));
    d.showPage(1);
    QCOMPARE(d.list(1)->rowCount(), 1);
    driving::clickCell(d.list(1), 0, 2);
    QCOMPARE(driving::text(*d.window, "TxtFK2"), kPaid);

    // Saved and passed behind the back of the open window. The list showed 1 row, and the 2
    // expected at the end can appear only if the window reads it again after the failed undo.
    paymentPassed(d.t.db(), level, 2);
    d.undo(databaseFails ? QStringLiteral("合同付款表") : QString(), QStringLiteral("您确认要删除该条合同付款审核吗！"), told);
    // The payment must still be passed at its last step: 审核状态2 for level 2, 审核状态 for level 1.
    QCOMPARE(paymentColumn(d.t.db(), level == 2 ? "审核状态2" : "审核状态").toString(), review::kPassed);
    QCOMPARE(driving::text(*d.window, "TxtFK2"), QString());
    QCOMPARE(d.list(1)->rowCount(), 2);
}

void ContractReviewWindowsTest::settlementUndoSaysItFailedAndEmptiesTheView_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("databaseFails");
    QTest::addColumn<QStringList>("told");
    const QString failed = QStringLiteral("反审核失败，稍后重试！");
    QTest::newRow("second level passed")
        << 2 << false << QStringList{contracts::WorksSettlementReviewStore::kSecondLevelPassed, failed};
    QTest::newRow("the database fails") << 1 << true << QStringList{failed};
}

// 反审核 in 合同结算一级审核管理: a refusal is followed by "反审核失败，稍后重试！",
// a failed database says only that; the view is emptied either way.
void ContractReviewWindowsTest::settlementUndoSaysItFailedAndEmptiesTheView()
{
    QFETCH(int, level);
    QFETCH(bool, databaseFails);
    QFETCH(QStringList, told);
    Desk d;
    // All steps are passed in both cases. At level 2 the window of step 1 therefore tries to undo
    // a settlement that step 2 has already passed.
    settlementPassed(d.t.db(), level, level);
    d.open(contracts::worksSettlementReviewConfig(1, d.t.db(), d.session));
    d.showPage(1);
    QCOMPARE(d.list(1)->rowCount(), 1);
    driving::clickCell(d.list(1), 0, 1);
    QCOMPARE(driving::text(*d.window, "Txt1"), works_settlement_fixtures::kSettled);

    d.undo(databaseFails ? QStringLiteral("合同结算表") : QString(), QStringLiteral("您确认要删除该条合同结算审核吗！"), told);
    // The step 1 pass survives in both cases, which is why the settlement is still listed below
    // although the view is empty.
    QCOMPARE(works_settlement_fixtures::settlementColumn(d.t.db(), "审核状态").toString(), review::kPassed);
    QCOMPARE(driving::text(*d.window, "Txt1"), QString());
    QCOMPARE(d.list(1)->rowCount(), 1);
}

// The first level shows whether the clicked contract is settled in LabJSBz,
// in words and not as its raw flag, and keeps it while the view is emptied;
// the second level has no such label.
void ContractReviewWindowsTest::contractReviewShowsTheSettledFlagAndItsCaptions()
{
    Desk d;
    preparePaymentSites(d.t.db());
    // Inserted directly so that the flag can be set to -1, which the label must show as 未结算. The
    // row has to exist before the window opens, because the test expects it in the list without
    // any refresh.
    d.t->exec(QStringLiteral("INSERT INTO 合同表(编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 状态, 结算标志, 级别, "
                             "审核状态, 制单人) VALUES ('FBHT1', '分包合同', ?, 'FBS001', 'FBS002', 0, -1, 1, '未审核', ?)"),
              {kSite, kMaker});
    d.open(contracts::contractReviewConfig(1, d.t.db(), d.session, {}));
    QVERIFY(d.labels().contains(QStringLiteral("待审核列表：")));
    QVERIFY(d.labels().contains(QStringLiteral("合同明细：")));
    auto* flag = driving::child<QLabel>(*d.window, "LabJSBz");
    // Nothing has been clicked yet, so the label is blank and not preset to either state.
    QCOMPARE(flag->text(), QString());
    QCOMPARE(d.list(0)->rowCount(), 1);
    driving::clickCell(d.list(0), 0, 1);
    QCOMPARE(driving::text(*d.window, "Txt0"), QStringLiteral("FBHT1"));
    QCOMPARE(flag->text(), QStringLiteral("未结算"));
    driving::clickTool(*d.window, "重置");
    QCOMPARE(driving::text(*d.window, "Txt0"), QString());
    QCOMPARE(flag->text(), QStringLiteral("未结算"));

    // `flag` points into this window and must not be used after the reset.
    d.window.reset();
    d.open(contracts::contractReviewConfig(2, d.t.db(), d.session, {}));
    QVERIFY(!d.window->findChild<QLabel*>(QStringLiteral("LabJSBz")));
}

void ContractReviewWindowsTest::settlementReviewCarriesItsCaptionsAndNote()
{
    Desk d;
    for (int step : {1, 2}) {
        // Each pass replaces the window of the previous step. No documents are saved, so the
        // captions must be there with empty lists too.
        d.open(contracts::worksSettlementReviewConfig(step, d.t.db(), d.session));
        const QStringList labels = d.labels();
        for (const char* caption : {"待审核列表：", "已审核列表：", "合同明细：",
                                    "注意：审核未通过的合同变更、合同索赔、合同奖励、合同付款不参与本合同的最终结算"})
            QVERIFY2(labels.contains(QString::fromUtf8(caption)), caption);
    }
}

void ContractReviewWindowsTest::rewardReviewNotesSayRewardSlips()
{
    Desk d;
    d.open(contracts::adjustmentReviewConfig(contracts::AdjustmentKind::Reward, d.t.db(), d.session));
    // Both notes are compared character by character. They differ in small ways, such as the
    // half-width semicolon here and the full-width one in Label31, so making the wording uniform
    // on one side only breaks the test.
    QCOMPARE(driving::child<QLabel>(*d.window, "Label30")->text(),
             QStringLiteral("注：待审核显示本用户有权限审核的合同奖励单;结算过的合同的奖励单不允许审核与反审核操作"));
    QCOMPARE(driving::child<QLabel>(*d.window, "Label31")->text(),
             QStringLiteral("注：已审核的显示本用户审核过的合同奖励单；结算过的合同的奖励单据不允许审核与反审核操作"));
}

QUARROW_TEST(ContractReviewWindowsTest)
#include "contract_review_windows_test.moc"
