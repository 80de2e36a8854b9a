/*
 * Exercises WindowRegistry, which finds a window's factory by name, and the caption and operator
 * text of MainWindow. Each registry test builds a WindowContext from a session, a database and a
 * ScriptedPrompter, fills a WindowProfile and calls open or create. Expectations are scripted
 * before that call, because the dialog or message comes up during it; done() afterwards shows that
 * none was left unused.
 */
#include "app/main_window.h"
#include "app/version.h"
#include "ui/window_registry.h"
#include "common/session.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QDialog>
#include <QTest>

using app::WindowRegistry;

class WindowRegistryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensByNameWithItsProfile();
    void refusesWhatThePermissionsDoNotGrant();
    // Qt Test calls this slot before the one of the same name without _data, then runs that one
    // once for each row added here.
    void saysWhenAWindowIsNotBuiltYet_data();
    void saysWhenAWindowIsNotBuiltYet();
    void createsWithoutShowingForACallerThatFillsFirst();
    void mainWindowShowsCaptionAndOperator();
};

void WindowRegistryTest::opensByNameWithItsProfile()
{
    TestDb t;
    common::Session session;
    // Functions count from 1 in this string, so functionId 2 below reads the second character:
    // "01" grants it, while "10" in the next test refuses it.
    session.functionList = "01";
    ScriptedPrompter prompter;
    WindowRegistry registry;
    // Starts at a value the profile does not carry, so the 7 compared below can only have come
    // through the factory.
    int callerCode = -1;
    registry.add("测试窗口", [&](app::WindowContext&, const app::WindowProfile& profile) {
        callerCode = profile.callerCode;
        auto* dialog = new QDialog;
        dialog->setObjectName("测试窗口");
        return dialog;
    });
    QString shownCaption;
    // The title is read inside the handler, while the dialog still exists; the returned code
    // stands for the user's answer.
    prompter.expectDialog("测试窗口", [&](QDialog& dialog) {
        shownCaption = dialog.windowTitle();
        return int(QDialog::Accepted);
    });
    app::WindowContext context{session, t.db(), prompter};
    app::WindowProfile profile;
    profile.caption = "退货管理";
    profile.callerCode = 7;
    profile.functionId = 2;
    QCOMPARE(registry.open("测试窗口", context, profile), WindowRegistry::OpenResult::Shown);
    QCOMPARE(callerCode, 7);
    QCOMPARE(shownCaption, QString("退货管理"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void WindowRegistryTest::refusesWhatThePermissionsDoNotGrant()
{
    TestDb t;
    common::Session session;
    session.functionList = "10";
    ScriptedPrompter prompter;
    prompter.expectInform(WindowRegistry::kNotPermitted);
    WindowRegistry registry;
    bool built = false;
    registry.add("测试窗口", [&](app::WindowContext&, const app::WindowProfile&) {
        built = true;
        return new QDialog;
    });
    app::WindowContext context{session, t.db(), prompter};
    app::WindowProfile profile;
    profile.functionId = 2;
    QCOMPARE(registry.open("测试窗口", context, profile), WindowRegistry::OpenResult::NotPermitted);
    // The right is checked before the factory runs, so a refused window is not even constructed.
    QVERIFY(!built);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void WindowRegistryTest::saysWhenAWindowIsNotBuiltYet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("said");
    QTest::newRow("by its own name") << "密码修改" << "" << "该功能窗口尚未提供。（密码修改）";
    QTest::newRow("by the caption it was asked with") << "FrmFind" << "材料入库查询" << "该功能窗口尚未提供。（材料入库查询）";
    QTest::newRow("never by an internal name") << "FrmFind" << "" << "该功能窗口尚未提供。";
}

void WindowRegistryTest::saysWhenAWindowIsNotBuiltYet()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, said);
    TestDb t;
    // No function list is set here and no functionId below, yet the expected answer is
    // NotAvailable and not NotPermitted.
    common::Session session;
    ScriptedPrompter prompter;
    // Only a fragment is expected here; the whole sentence, with its title, is compared through
    // the transcript below.
    prompter.expectInform("尚未提供");
    WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter};
    app::WindowProfile profile;
    profile.caption = caption;
    QCOMPARE(registry.open(name, context, profile), WindowRegistry::OpenResult::NotAvailable);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(prompter.transcript(), QStringList{"Velkan提示|" + said});
}

void WindowRegistryTest::mainWindowShowsCaptionAndOperator()
{
    TestDb t;
    ScriptedPrompter prompter;
    WindowRegistry registry;
    app::MainWindow window(t.db(), prompter, registry, {});
    QCOMPARE(window.windowTitle(), QString("VelkanQuarrow管理系统企业版V2016.02.01"));
    common::Session session;
    session.personName = "张三";
    window.showOperator(session);
    QCOMPARE(window.operatorText(), QString("操作员：张三"));
}

void WindowRegistryTest::createsWithoutShowingForACallerThatFillsFirst()
{
    TestDb t;
    common::Session session;
    ScriptedPrompter prompter;  // nothing is asked or shown
    WindowRegistry registry;
    registry.add("测试窗口", [](app::WindowContext&, const app::WindowProfile&) { return new QDialog; });
    app::WindowContext context{session, t.db(), prompter};
    app::WindowProfile profile;
    profile.caption = "重新打开";
    // The caller owns what create returns. Being declared after context and prompter, the window
    // is destroyed before them.
    std::unique_ptr<QWidget> window(registry.create("测试窗口", context, profile));
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->windowTitle(), QString("重新打开"));
    // An unregistered name gives a null pointer.
    QVERIFY(!registry.create("没有的窗口", context));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(WindowRegistryTest)
#include "window_registry_test.moc"
