/*
 * Drives the review window as a user would, once for each adjustment kind: click a waiting
 * document, pass it, take the pass back. The window comes from the registry by name and works on
 * the test's own database connection, so steps are checked both on screen and in the stored row. A
 * ScriptedPrompter answers the dialogs; its expected messages must be queued before the click that
 * raises them, and done() then tells whether the script was used up.
 */
#include "contracts/adjustment_review_window.h"

#include "adjustment_fixtures.h"
#include "contracts/adjustment_review_store.h"
#include "contracts/contracts_windows.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using namespace adjustment_fixtures;
using contracts::AdjustmentKind;

namespace {

// Joins both state columns, as in 通过/1 or 未审核/0, so one comparison catches a review state that
// moved without the effective flag.
QString adjustmentStateOf(platform::Db& db, const QString& table, int serial)
{
    return db.scalar(QStringLiteral("SELECT 审核状态 || '/' || CAST(状态 AS VARCHAR(4)) FROM %1 WHERE 合同编号 = ? "
                                    "AND 机器编号 = ?")
                         .arg(table),
                     {kContract, serial})
        .toString();
}

void decideShownAdjustment(QWidget& window, const QString& decision)
{
    QLineEdit* edit = window.findChild<QComboBox*>("CmbSh")->lineEdit();
    edit->setFocus();
    // Select all and delete clear what the box shows, so the typed decision does not join on to
    // it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    typeCommitted(edit, decision);
    driving::clickTool(window, "审核");
}

} // namespace

class AdjustmentReviewWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passAndUndoTheClickedSerial_data();
    void passAndUndoTheClickedSerial();
};

void AdjustmentReviewWindowTest::passAndUndoTheClickedSerial_data()
{
    QTest::addColumn<int>("kindIndex");
    // Kinds travel as int, which QTest can store without a metatype declaration; the test casts
    // them back.
    QTest::newRow("claim") << int(AdjustmentKind::Claim);
    QTest::newRow("reward") << int(AdjustmentKind::Reward);
    QTest::newRow("change") << int(AdjustmentKind::Change);
}

// Two waiting documents on one contract: the second one clicked is the one
// passed; a pass is taken back, but not once the contract is settled.
void AdjustmentReviewWindowTest::passAndUndoTheClickedSerial()
{
    QFETCH(int, kindIndex);
    const auto kind = AdjustmentKind(kindIndex);
    const contracts::Adjustment document = kind == AdjustmentKind::Claim    ? claim()
                                           : kind == AdjustmentKind::Reward ? reward()
                                                                            : change();
    TestDb t;
    prepare(t.db());
    // The level has to be set before the saves, or both documents would be effective at once and
    // none would wait.
    setAdjustmentLevel(t.db(), kind, 1);
    common::Session session = contract_fixtures::user();
    const contracts::AdjustmentConfig& config = contracts::adjustmentConfig(kind);
    contracts::AdjustmentStore store(t.db(), session, config);
    QVERIFY(store.save(document).saved());
    QVERIFY(store.save(document).saved());

    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    contracts::registerContractWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window(registry.create(contracts::adjustmentReviewName(kind), context, {}));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!driving::tool(*window, QStringLiteral("打印"))->isVisible());
    auto* pending = window->findChild<QTableWidget*>("MSF0");
    QCOMPARE(pending->rowCount(), 2);
    // A claim lists its settlement date before the level.
    const int last = pending->columnCount() - 1;
    QCOMPARE(pending->horizontalHeaderItem(last - 1)->text(),
             kind == AdjustmentKind::Claim ? QStringLiteral("结算日期") : QStringLiteral("审核意见"));
    QCOMPARE(driving::cell(pending, 1, 0), contract_fixtures::kSite);
    // Row 1 is the second save, serial 2. Clicking it shows that the window acts on the chosen row
    // and not simply on the first.
    QCOMPARE(driving::cell(pending, 1, 2), QStringLiteral("2"));
    driving::clickCell(pending, 1, 1);
    QCOMPARE(window->findChild<QLineEdit*>("TxtSp2")->text(), QStringLiteral("2"));
    prompter.expectInform(review::kReviewed);
    decideShownAdjustment(*window, review::kPassed);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    QCOMPARE(adjustmentStateOf(t.db(), config.table, 2), QStringLiteral("通过/1"));
    // Serial 1 is on the same contract, so an update keyed by the contract alone would show here.
    QCOMPARE(adjustmentStateOf(t.db(), config.table, 1), QStringLiteral("未审核/0"));

    auto* passed = window->findChild<QTableWidget*>("MSF1");
    window->findChild<QTabWidget*>("SSTab")->setCurrentIndex(1);
    QCOMPARE(passed->rowCount(), 1);
    // The contract is settled after the list of passed documents is filled, so the check has to be
    // made at the undo itself. The user confirms first and is refused afterwards.
    settle(t.db());
    driving::clickCell(passed, 0, 1);
    const QString ask = QStringLiteral("您确认要删除该条合同%1审核吗！")
                            .arg(QString::fromUtf8(kind == AdjustmentKind::Claim    ? "索赔"
                                                   : kind == AdjustmentKind::Reward ? "奖励"
                                                                                    : "变更"));
    prompter.expectAsk(ask, true);
    prompter.expectInform(contracts::AdjustmentReviewStore::settledUndo(kind));
    driving::clickTool(*window, "反审核");
    QCOMPARE(adjustmentStateOf(t.db(), config.table, 2), QStringLiteral("通过/1"));
    t.db().exec("UPDATE 合同表 SET 结算标志 = -1");
    // The row is not clicked again, so the selection has to outlast the refused attempt.
    prompter.expectAsk(ask, true).expectInform(review::kReviewUndone);
    driving::clickTool(*window, "反审核");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    QCOMPARE(adjustmentStateOf(t.db(), config.table, 2), QStringLiteral("未审核/0"));
}

QUARROW_TEST(AdjustmentReviewWindowTest)
#include "adjustment_review_window_test.moc"
