#include "app/main_window.h"
#include "common/permissions.h"
#include "ui/window_registry.h"
#include "common/session.h"
#include "review/review_queues.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using app::MainWindow;
using app::WindowRegistry;

namespace {

common::Session everything()
{
    common::Session s;
    s.personId = QStringLiteral("010001");
    s.personName = QStringLiteral("张三");
    // One '1' per function; sizing the string by the constant keeps it full length when the number
    // of functions changes.
    s.functionList = QString(app::kFunctionCount, u'1');
    s.queryList = QStringLiteral("No");
    return s;
}

void record(WindowRegistry& registry, const QString& name, QStringList& opened)
{
    // The list is captured by reference and must outlive every use of the factory. The name is
    // captured by copy, because callers also pass temporaries.
    registry.add(name, [&opened, name](app::WindowContext&, const app::WindowProfile&) {
        opened << name;
        auto* dialog = new QDialog;
        dialog->setObjectName(name);
        return dialog;
    });
}

int closeWindow(QDialog&)
{
    return QDialog::Rejected;
}

} // namespace

class ReviewDropDownTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reviewEntriesOpenTheWindowsOfTheReviewCentre();
    void onlyTheBulkReturnClearsTheQueryPanel();
    void unknownKeyOpensNothing();
};

void ReviewDropDownTest::reviewEntriesOpenTheWindowsOfTheReviewCentre()
{
    // The drop-down and the centre open the same review windows, level for level.
    QStringList expected;
    // The expected names come from the queue table itself, so a queue added there at level 1 or 2
    // must also appear in the menu.
    for (const review::ReviewQueue& queue : review::reviewQueues())
        if (queue.type == review::QueueType::Level1 || queue.type == review::QueueType::Level2)
            expected << queue.window;

    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QStringList opened;
    for (const QString& name : expected)
        record(registry, name, opened);
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(everything());
    auto* menu = main.findChild<QMenu*>(app::toolbarButtonName(18) + QStringLiteral("Menu"));
    QVERIFY(menu);
    for (QAction* entry : menu->actions()) {
        prompter.expectDialog(QString(), closeWindow);
        entry->trigger();
    }
    // Compares order and number as well as names: a missing, extra or swapped entry fails.
    QCOMPARE(opened, expected);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ReviewDropDownTest::onlyTheBulkReturnClearsTheQueryPanel()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QStringList opened;
    record(registry, QStringLiteral("建材入库登记"), opened);
    record(registry, QStringLiteral("建材退库登记"), opened);
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(everything());
    auto* condition = main.findChild<QLineEdit*>(QStringLiteral("Text10"));
    QVERIFY(condition);
    // With text already in the panel the two actions can be told apart: the first must leave it,
    // the second must empty it.
    condition->setText(QStringLiteral("旧条件"));

    prompter.expectDialog(QStringLiteral("建材入库登记"), closeWindow);
    main.findChild<QAction*>(QStringLiteral("dcrk"))->trigger();
    QCOMPARE(condition->text(), QStringLiteral("旧条件"));

    prompter.expectDialog(QStringLiteral("建材退库登记"), [condition](QDialog&) {
        // QVERIFY leaves its function with a bare return, which does not compile in a handler that
        // returns int. The inner lambda returns void and so can hold it.
        [&] { QVERIFY(condition->text().isEmpty()); }();   // cleared before the window shows
        return int(QDialog::Rejected);
    });
    main.findChild<QAction*>(QStringLiteral("dctk"))->trigger();
    QCOMPARE(opened, (QStringList{"建材入库登记", "建材退库登记"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ReviewDropDownTest::unknownKeyOpensNothing()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    WindowRegistry registry;
    QStringList opened;
    // Registered so that a key matched by mistake could open this window and show up in the list.
    record(registry, QStringLiteral("采购计划审核管理"), opened);
    MainWindow main(t.db(), prompter, registry, {});
    main.logIn(everything());
    main.runCommand(QStringLiteral("JH1"));   // keys compare with their case
    main.runCommand(QStringLiteral("nosuchkey"));
    QVERIFY(opened.isEmpty());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(ReviewDropDownTest)
#include "review_drop_down_test.moc"
