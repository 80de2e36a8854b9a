/*
 * Drives the main window with simulated mouse clicks to check that one menu entry opens its window
 * and follows one function right. A session with chosen rights is logged in, the menu is popped up
 * and the entry clicked, and the scripted prompter answers the dialog that comes up. A second
 * log-in on the same main window, without the right, then has to hide the entry. The dialog
 * expectation must be in place before the click that raises the dialog.
 */
#include "app/application.h"
#include "app/main_window.h"
#include "app/main_window_commands.h"
#include "common/names.h"
#include "common/permissions.h"
#include "common/session.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>

namespace {

common::Session storekeeper(std::initializer_list<int> functions)
{
    common::Session session;
    session.personId = QStringLiteral("000001");
    session.personName = QStringLiteral("张三");
    session.sites = {QStringLiteral("一号工地")};
    session.stores = {1};
    // Right n sits at index n - 1 of a string of '0' and '1', so {35} sets index 34. Ids must lie
    // between 1 and kFunctionCount.
    session.functionList = QString(app::kFunctionCount, u'0');
    for (int id : functions)
        session.functionList[id - 1] = u'1';
    return session;
}

} // namespace

// 退货管理 (FrmTh) has its menu entry beside 零星材料入库管理, shown under
// the same right, and opens from it as a user opens it.
class GoodsReturnEntryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensFromItsMenuEntryBesideSundryReceipts()
    {
        TestDb t;
        ScriptedPrompter prompter;
        app::WindowRegistry registry;
        app::registerAllWindows(registry, prompter);
        app::MainWindow main(t.db(), prompter, registry, {});
        main.logIn(storekeeper({35}));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QApplication::setActiveWindow(&main);

        auto* materials = main.findChild<QMenu*>(QStringLiteral("ycl"));
        QVERIFY(materials);
        const QList<QAction*> items = materials->actions();
        // A name that is not in the menu gives items.size(), because find_if then returns end().
        const auto at = [&](const char* name) {
            return std::find_if(items.begin(), items.end(),
                                [&](QAction* a) { return a->objectName() == QLatin1String(name); }) - items.begin();
        };
        QCOMPARE(at("mnuTh"), at("lxDj") + 1);
        QAction* entry = items.at(at("mnuTh"));
        QCOMPARE(entry->text(), QStringLiteral("退货管理"));

        QMenuBar* bar = main.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(materials->menuAction()).center());
        QTRY_VERIFY(materials->isVisible());
        QString opened;
        // The handler only looks at the window and answers Rejected. `opened` stays empty if it
        // never runs, so the comparison below fails then too.
        prompter.expectDialog(names::window::kGoodsReturns, [&opened](QDialog& window) {
            QAction* add = window.findChild<QAction*>(QStringLiteral("添加"));
            // Title and state go into one string: a trailing '+' means the action was found and is
            // enabled, '-' that it is absent or disabled.
            opened = window.windowTitle() + (add && add->isEnabled() ? u'+' : u'-');
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(materials, Qt::LeftButton, {}, materials->actionGeometry(entry).center());
        QTRY_VERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QCOMPARE(opened, QStringLiteral("退货管理+"));

        // Without the right the entry is not there, as 零星材料入库管理 is not.
        main.logIn(storekeeper({36}));
        QVERIFY(!entry->isVisible());
        QVERIFY(!main.findChild<QAction*>(QStringLiteral("lxDj"))->isVisible());
        // The two log-ins try one session with the right and one without; this pins the entry to
        // right 35 alone.
        QCOMPARE(app::functionsShowing(QStringLiteral("mnuTh")), QList<int>{35});
    }
};

QUARROW_TEST(GoodsReturnEntryTest)
#include "goods_return_entry_test.moc"
