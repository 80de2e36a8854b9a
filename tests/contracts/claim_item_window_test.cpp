/*
 * Works a ClaimItemWindow the way a user does, by clicks and keystrokes on its widgets, and checks
 * both the list on screen and the rows of 项目表. Prompts are scripted: each expected notice or
 * question is queued before the action that raises it, and prompter.done() is checked afterwards
 * so that one which never came fails the test.
 */
#include "contracts/claim_item_window.h"

#include "adjustment_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"

#include <QComboBox>
#include <QToolBar>
#include <QTest>

using contracts::ClaimItemStore;
using contracts::ClaimItemWindow;
using namespace contract_fixtures;
using namespace driving;

namespace {

// The catalogue's toolbar is Tobar1.
QAction* itemTool(QWidget& window, const char* caption)
{
    // findChild matches the object name, so the actions are found by names equal to their Chinese
    // captions; a caption without such an action gives null.
    return child<QToolBar>(window, "Tobar1")->findChild<QAction*>(QString::fromUtf8(caption));
}

void clickItemTool(QWidget& window, const char* caption)
{
    // The click goes to the action's button, not to QAction::trigger(), so it takes the mouse path
    // a user takes.
    QTest::mouseClick(child<QToolBar>(window, "Tobar1")->widgetForAction(itemTool(window, caption)), Qt::LeftButton);
}

} // namespace

class ClaimItemWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addSaveAndDeleteByClicks();
    void itemAClaimNamesIsNotDeleted();
};

// 添加 shows the next number; a letter in the price is dropped with a word;
// 保存 lists the item and, declined, ends the adding; a click on the row
// shows it and 删除 takes it away.
void ClaimItemWindowTest::addSaveAndDeleteByClicks()
{
    TestDb t;
    const common::Session s = user();
    ScriptedPrompter prompter;
    ClaimItemWindow window(t.db(), prompter, s);
    showDialog(window);
    QVERIFY(!itemTool(window, "保存")->isEnabled());

    clickItemTool(window, "添加");
    QCOMPARE(child<QLineEdit>(window, "Txt20")->text(), QStringLiteral("XM001"));
    typeCommitted(child<QLineEdit>(window, "Txt21"), QStringLiteral("误工费"));
    // Queued before the typing, since the notice comes up in the middle of it, at the "a" of
    // "12a.5".
    prompter.expectInform(ClaimItemWindow::kDigitsOnly);
    typeText(window, "Txt22", QStringLiteral("12a.5"));
    QCOMPARE(child<QLineEdit>(window, "Txt22")->text(), QStringLiteral("12.5"));
    type(window, "Cmb3", QStringLiteral("立方米"));
    // The answer false declines the next item; true would go on adding.
    prompter.expectAsk(ClaimItemWindow::kAskNext, false);
    clickItemTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    auto* list = child<QTableWidget>(window, "MSFXM");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 1), QStringLiteral("误工费"));
    QCOMPARE(cell(list, 0, 2), QStringLiteral("立方米"));
    QCOMPARE(t->scalar(QStringLiteral("SELECT 成本单价 FROM 项目表 WHERE 编号 = 'XM001'")).toDouble(), 12.5);

    clickCell(list, 0, 1);
    QCOMPARE(child<QLineEdit>(window, "Txt21")->text(), QStringLiteral("误工费"));
    prompter.expectAsk(ClaimItemWindow::kAskDelete, true);
    clickItemTool(window, "删除");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 项目表")).toInt(), 0);
}

void ClaimItemWindowTest::itemAClaimNamesIsNotDeleted()
{
    TestDb t;
    adjustment_fixtures::prepare(t.db());
    t->exec(QStringLiteral("INSERT INTO 项目表(编号, 项目名称, 计量单位, 成本单价) VALUES ('XM001', '误工费', '平方米', 12.5)"));
    const common::Session s = user();
    // The claim has to be stored first: without it nothing would stand in the way of the deletion
    // tried below.
    QVERIFY(adjustment_fixtures::saveAs(t.db(), s, contracts::AdjustmentKind::Claim, adjustment_fixtures::claim()) > 0);
    ScriptedPrompter prompter;
    ClaimItemWindow window(t.db(), prompter, s);
    showDialog(window);
    clickCell(child<QTableWidget>(window, "MSFXM"), 0, 0);
    prompter.expectInform(ClaimItemStore::kInUse);
    clickItemTool(window, "删除");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 项目表")).toInt(), 1);
}

QUARROW_TEST(ClaimItemWindowTest)
#include "claim_item_window_test.moc"
