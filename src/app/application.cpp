#include "app/application.h"

#include "app/first_run_dialog.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/splash_windows.h"
#include "app/startup.h"
#include "app/version.h"
#include "app/window_registry.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QApplication>
#include <cstdlib>

namespace app {

namespace {

[[noreturn]] void endProgram()
{
    std::exit(1);
}

} // namespace

int runApplication(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarrow"));
    QApplication::setOrganizationName(QStringLiteral("Quarrow"));
    platform::WidgetPrompter prompter;

    Startup startup(prompter, endProgram);
    StartupOutcome outcome = startup.run();
    if (!outcome.db)
        return 1;
    platform::Db& db = *outcome.db;
    if (!ensureFirstUser(db, prompter))
        return 0;

    MainWindow mainWindow;
    WindowRegistry registry;
    CoverWindow cover;
    cover.show();

    LoginWindow login(db, prompter, kEditionText);
    common::Session session;
    QObject::connect(&login, &LoginWindow::passwordChangeRequested, &login, [&] {
        WindowContext context{session, db, prompter, &login};
        registry.open(QStringLiteral("密码修改"), context);
    });
    if (prompter.runDialog(login) != QDialog::Accepted)
        return 0;
    session = login.session();

    LoadingWindow loading;
    prompter.runDialog(loading);
    mainWindow.showOperator(session);
    cover.close();
    prompter.setParent(&mainWindow);
    mainWindow.show();
    return application.exec();
}

} // namespace app
