/*
 * Drives the receipt register 建材入库登记 through its real toolbar and buttons to check where 添加 in its
 * pick lists leads. Each data row names a button, the window it should reach and whether that
 * window is registered. A ScriptedPrompter answers the modal dialogs in place of a user, so each
 * expectation has to be queued before the click that triggers it. The registry's factory only
 * notes its window's name, which the last check reads.
 */
#include "ui/window_registry.h"
#include "common/session.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "materials/material_windows.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QTableView>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <memory>

namespace {

// The site and store set here bound what the clerk may work with, and the site name has to match
// the row the test inserts.
common::Session clerkWithEveryFunction()
{
    common::Session session;
    session.personId = QStringLiteral("000001");
    session.personName = QStringLiteral("张三");
    session.sites = {QStringLiteral("一号工地")};
    session.stores = {1};
    session.functionList = QString(166, u'1');
    return session;
}

void clickTool(QWidget& window, const QString& caption)
{
    // The toolbar is a child of the window and the action is found by its object name, which is
    // the caption itself, such as 添加. The click goes to the widget the bar made for that action.
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(caption)), Qt::LeftButton);
}

} // namespace

class PickersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registersPickListsReachTheirAddWindow_data();
    void registersPickListsReachTheirAddWindow();
};

void PickersTest::registersPickListsReachTheirAddWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("addWindow");
    QTest::addColumn<bool>("inProgram");

    QTest::newRow("supplier") << "CmdGys" << "供应商管理" << true;
    // Same button and window as the row above, but left unregistered, so the message is expected
    // instead of an opening.
    QTest::newRow("supplier register not in the program yet") << "CmdGys" << "供应商管理" << false;
    QTest::newRow("bank account") << "CmdFind" << "银行帐管理" << true;
}

// The receipt register as the program registers it: 添加 in its pick lists
// opens the register of suppliers or accounts, or says it is not there yet.
void PickersTest::registersPickListsReachTheirAddWindow()
{
    QFETCH(QString, button);
    QFETCH(QString, addWindow);
    QFETCH(bool, inProgram);
    TestDb t;
    common::Session session = clerkWithEveryFunction();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    materials::registerMaterialWindows(registry);
    QStringList opened;
    if (inProgram)
        registry.add(addWindow, [&opened, addWindow](app::WindowContext&, const app::WindowProfile&) -> QWidget* {
            // The name is recorded and no window is handed back, so the test ends at the request
            // to open it.
            opened << addWindow;
            return nullptr;
        });
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window(registry.create(QStringLiteral("建材入库登记"), context));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    t->exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, '一号工地')");
    prompter.expectDialog(dialogs::CheckListDialog::kName, [](QDialog& dialog) {
        auto& sites = static_cast<dialogs::CheckListDialog&>(dialog);
        QAbstractItemModel* model = sites.list()->model();
        // Ticking sets the check state through the model, as a click on the box would. Row 0 is
        // expected to be the site inserted above.
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        sites.handBackTickedRows();
        return int(QDialog::Accepted);
    });
    clickTool(*window, QStringLiteral("添加"));
    prompter.expectDialog(dialogs::PickListDialog::kName, [](QDialog& list) {
        // The list is shown first because a simulated mouse click needs a button laid out in a
        // visible window.
        list.show();
        QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("CmdAdd")), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    if (!inProgram)
        prompter.expectInform(app::WindowRegistry::kNotAvailable);
    QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The whole list is compared, so a second opening fails as surely as a missing one.
    QCOMPARE(opened, inProgram ? QStringList{addWindow} : QStringList{});
}

QUARROW_TEST(PickersTest)
#include "pickers_test.moc"
