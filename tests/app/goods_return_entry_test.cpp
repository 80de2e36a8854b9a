#include "app/application.h"
#include "app/main_window_commands.h"
#include "common/names.h"
#include "common/session.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"

#include <QTest>
#include <memory>

// 退货管理 (FrmTh) is reached by its name alone: the program registers it,
// and neither a menu item, a toolbar button nor a drop-down entry opens it.
class GoodsReturnEntryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensByNameAndFromNoMenu()
    {
        for (const app::MainCommand& command : app::mainCommands())
            QVERIFY2(command.window != names::window::kGoodsReturns, qPrintable(command.name));
        for (const app::MenuEntry& entry : app::menuLayout())
            QVERIFY2(entry.name != names::window::kGoodsReturns && entry.caption != QStringLiteral("退货管理"),
                     qPrintable(entry.name));

        TestDb t;
        common::Session session;
        session.personId = QStringLiteral("000001");
        session.personName = QStringLiteral("张三");
        session.sites = {QStringLiteral("一号工地")};
        session.stores = {1};
        ScriptedPrompter prompter;
        app::WindowRegistry registry;
        app::registerAllWindows(registry, prompter);
        app::WindowContext context{session, t.db(), prompter, nullptr};
        std::unique_ptr<QWidget> window(registry.create(names::window::kGoodsReturns, context));
        QVERIFY(window);
        QCOMPARE(window->objectName(), names::window::kGoodsReturns);
        QCOMPARE(window->windowTitle(), QStringLiteral("退货管理"));
        QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n')));
    }
};

QUARROW_TEST(GoodsReturnEntryTest)
#include "goods_return_entry_test.moc"
