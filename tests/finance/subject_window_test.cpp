/*
 * Drives the subject window as a user would, by clicking buttons and typing into a window created
 * through the registry. Answers to the questions it asks are queued in the scripted prompter
 * before the click that raises them, and the end of the test checks that none is left over. What
 * the grid shows is compared after each step, and the database once at the end.
 */
#include "finance/subject_window.h"

#include "common/names.h"
#include "finance/finance_windows.h"
#include "money_document_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QTest>
#include <memory>

using finance::SubjectStore;
using finance::SubjectWindow;
using namespace driving;
namespace mx = money_fixtures;

class SubjectWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 收款科目设置 opens the receipts' subjects: 添加 → name → 保存, then a
    // chosen subject is deleted after the question, 工程付款 never.
    void addAndDeleteReceiptSubjects()
    {
        TestDb t(TestDb::Content::Seeded);
        common::Session session = mx::maker();
        ScriptedPrompter prompter;
        app::WindowRegistry registry;
        app::WindowContext context{session, t.db(), prompter, nullptr};
        finance::registerFinanceWindows(registry);
        app::WindowProfile profile;
        // This code makes the window show the receipts' subjects, which is why the grid starts
        // with the 4 seeded ones.
        profile.callerCode = 2;
        // Declared after the database, session and prompter it uses, so it is destroyed before
        // them.
        std::unique_ptr<QWidget> window(registry.create(names::window::kSubjects, context, profile));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        auto* grid = child<QTableWidget>(*window, "MSF");
        QCOMPARE(grid->rowCount(), 4);

        click(*window, "Cmd0");
        // The number is proposed over both kinds: 14 subjects are seeded.
        QCOMPARE(child<QLineEdit>(*window, "Txt0")->text(), QStringLiteral("15"));
        auto* name = child<QLineEdit>(*window, "Txt1");
        name->setFocus();
        typeCommitted(name, QStringLiteral("利息收入"));
        type(*window, "CmbLb", QStringLiteral("财务"));
        click(*window, "Cmd3");
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(cell(grid, 4, 2), QStringLiteral("利息收入"));
        QCOMPARE(cell(grid, 4, 1), QStringLiteral("财务"));

        clickCell(grid, 0, 2);
        // Row 0 is 工程付款. The question still comes first, and the refusal follows only after the
        // user says yes, so both are queued in that order.
        prompter.expectAsk(SubjectWindow::kAskDelete, true).expectInform(SubjectStore::kProtected);
        click(*window, "Cmd1");
        clickCell(grid, 4, 2);
        // Answering no keeps the row and its selection, so the next click on Cmd1 asks about the
        // same subject without choosing it again.
        prompter.expectAsk(SubjectWindow::kAskDelete, false);
        click(*window, "Cmd1");
        QCOMPARE(grid->rowCount(), 5);
        prompter.expectAsk(SubjectWindow::kAskDelete, true);
        click(*window, "Cmd1");
        QCOMPARE(grid->rowCount(), 4);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
        // The ten expense subjects are untouched by what was added and deleted among the receipts.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 综合项目表 WHERE 类别 = '其它支出'")).toInt(), 10);
    }
};

QUARROW_TEST(SubjectWindowTest)
#include "subject_window_test.moc"
