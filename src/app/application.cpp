#include "app/application.h"

#include "accounts/every_account.h"
#include "common/names.h"
#include "common/outcome_book.h"
#include "common/session.h"
#include "admin/admin_windows.h"
#include "admin/maintenance_windows.h"
#include "admin/operation_password_dialog.h"
#include "app/app_windows.h"
#include "app/connection_settings_dialog.h"
#include "app/first_run_dialog.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/server_settings.h"
#include "app/splash_windows.h"
#include "app/startup.h"
#include "app/version.h"
#include "app/version_check.h"
#include "employees/employee_windows.h"
#include "finance/finance_windows.h"
#include "masterdata/catalogue_windows.h"
#include "masterdata/site_windows.h"
#include "materials/material_windows.h"
#include "platform/chinese_locale.h"
#include "platform/db/db.h"
#include "platform/paths.h"
#include "platform/widget_prompter.h"
#include "assets/asset_windows.h"
#include "contracts/contracts_windows.h"
#include "machinery/machinery_windows.h"
#include "costs/costs_windows.h"
#include "purchasing/purchasing_windows.h"
#include "rentals/rental_windows.h"
#include "review/review_windows.h"
#include "siterecords/site_record_windows.h"
#include "suppliers/supplier_windows.h"
#include "ui/window_registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cerrno>
#include <cstdlib>
#include <sys/file.h>

namespace app {

namespace {

[[noreturn]] void endProgram()
{
    std::exit(1);
}

// 数据库参数设置 from the main window: the report layer reads through the
// program's own connection, so its data source is the connection settings.
// The settings hold the one login every workstation shares, which owns the
// database: only the superuser, or whoever knows the operation password,
// changes them here. The session keeps the connection it logged in on: a
// change takes effect at the next start, and the window says so.
void registerSettingsWindow(WindowRegistry& registry, platform::Prompter& prompter)
{
    registry.add(names::window::kConnectionSettings, [&prompter](WindowContext& context, const WindowProfile&) {
        using platform::AppPaths;
        ServerSettings current = embeddedSettings();
        readServerSettings(AppPaths::settingsFile(), AppPaths::keyFile(), current);
        auto* dialog = new ConnectionSettingsDialog(current, AppPaths::settingsFile(), AppPaths::keyFile(), prompter,
                                                    context.parent);
        dialog->guardChanges([&session = context.session, &db = context.db, &prompter, dialog] {
            return session.isSuperuser()
                || admin::askOperationPasswordText(db, prompter, admin::guarded::kChangeConnection, dialog).has_value();
        });
        QObject::connect(dialog, &QDialog::accepted, dialog, [&prompter] {
            prompter.tell(QStringLiteral("数据库连接参数已保存，下次启动程序时生效。"));
        });
        return dialog;
    });
}

void showBehind(QWidget& back, QWidget& front)
{
    back.show();
    back.lower();
    front.raise();
    front.activateWindow();
}

} // namespace

void registerAllWindows(WindowRegistry& registry, platform::Prompter& prompter)
{
    registerAppWindows(registry);
    admin::registerAdminWindows(registry);
    masterdata::registerCatalogueWindows(registry);
    masterdata::registerSiteWindows(registry);
    admin::registerMaintenanceWindows(registry);
    review::registerReviewWindows(registry);
    materials::registerMaterialWindows(registry);
    suppliers::registerSupplierWindows(registry);
    finance::registerFinanceWindows(registry);
    employees::registerEmployeeWindows(registry);
    purchasing::registerPurchasingWindows(registry);
    contracts::registerContractWindows(registry);
    assets::registerAssetWindows(registry);
    rentals::registerRentalWindows(registry);
    machinery::registerMachineryWindows(registry);
    siterecords::registerSiteRecordWindows(registry);
    costs::registerCostWindows(registry);
    registerSettingsWindow(registry, prompter);
}

bool installQtTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

std::unique_ptr<platform::Db> openDatabase(platform::Prompter& prompter, LeaveSession leave)
{
    Startup startup(prompter, endProgram, std::move(leave));
    return std::move(startup.run().db);
}

namespace {

// Only a workstation without settings, on its own new database, is offered
// the window here: anywhere else it is the menu's, behind its guard.
ChangeConnection firstStartConnection(platform::Prompter& prompter)
{
    using platform::AppPaths;
    if (QFile::exists(AppPaths::settingsFile()))
        return {};
    return [&prompter] {
        ConnectionSettingsDialog dialog(ServerSettings{}, AppPaths::settingsFile(), AppPaths::keyFile(), prompter);
        return prompter.runDialog(dialog) == QDialog::Accepted;
    };
}

// A database file and what SQLite keeps beside it.
void removeDatabaseFile(const QString& file)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (QFile::exists(file + suffix) && !QFile::remove(file + suffix))
            qWarning("%s not removed", qPrintable(file + suffix));
}

// A start-up takes its turn on the data root until its login: a second start
// there meanwhile would connect beside the first, whose window (the
// connection settings with the failure it saw, the superuser's dialog) would
// stay up behind the second one's questions, for a connection nobody retries.
// The system lets the turn go whichever way the program ends. From the login
// on, programs on one data root may run side by side.
class StartupTurn {
public:
    StartupTurn() : file_(platform::AppPaths::dataFile(QStringLiteral("startup.lock"))) {}
    // False only while another start-up holds the turn: a data root the turn
    // cannot be kept in leaves start-up to find out what is wrong there.
    bool take()
    {
        if (!file_.open(QIODevice::ReadWrite))
            return true;
        return ::flock(file_.handle(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    }

private:
    QFile file_;
};

} // namespace

StartedDatabase startUntilLogin(platform::Prompter& prompter, const LeaveSession& leave, QWidget* login)
{
    StartupTurn turn;
    if (!turn.take()) {
        prompter.tell(QStringLiteral("本程序已在启动中（数据文件夹 %1），请回到它已打开的窗口继续。")
                          .arg(QDir::toNativeSeparators(platform::AppPaths::dataRoot())),
                      platform::MessageIcon::Warning);
        return {nullptr, true};
    }
    // The data root's own database file, made by this start before the
    // user turned to another database: it holds nothing of his (not even
    // the superuser), and is removed once the other one is the program's.
    const QString ownFile = platform::AppPaths::defaultSqliteFile();
    const bool ownFileBefore = QFile::exists(ownFile);
    bool ownFileLeft = false;
    for (;;) {
        StartedDatabase started;
        started.db = openDatabase(prompter, leave);
        if (ownFileLeft && (!started.db || started.db->target().sqlitePath != ownFile))
            removeDatabaseFile(ownFile);
        ownFileLeft = false;
        if (!started.db) {
            started.failed = true;
            return started;
        }
        switch (ensureFirstUser(*started.db, prompter, firstStartConnection(prompter), login)) {
        case FirstUser::Ready:
            return started;
        case FirstUser::Cancelled:
            started.db.reset();
            return started;
        case FirstUser::ConnectionChanged:
            ownFileLeft = !ownFileBefore && started.db->backend() == platform::Backend::SQLite
                          && started.db->target().sqlitePath == ownFile;
            break;
        }
    }
}

int runProgram(platform::WidgetPrompter& prompter, const MainWindowShown& untilQuit)
{
    // The login window goes on the screen first and the database opens
    // before it takes any key or click: the user sees the program at once,
    // and the questions a start-up may ask (connection settings, the first
    // administrator) come in front of it. Outside its modal loop it can be
    // hidden while the first administrator is made (a hidden dialog would
    // end its own loop).
    LoginWindow login(prompter, kEditionText);
    // 退出 in the window of a lost server leaves the login, and once the
    // main window is up, leaves it the way its own 退出 does. The
    // connection's reopen handler shares it.
    bool left = false;
    const auto leave = std::make_shared<std::function<void()>>([&login, &left] {
        left = true;
        login.reject();
    });
    std::unique_ptr<platform::Db> db;
    const LoginWindow::VersionCheck versionCheck = [&db, &prompter] {
        return CheckClientVersion(*db, prompter, UpdateSettings::load(), kBuildDate);
    };
    login.setVersionCheck(versionCheck);
    WindowRegistry registry;
    login.show();
    StartedDatabase started = startUntilLogin(prompter, [leave] { (*leave)(); }, &login);
    db = std::move(started.db);
    if (!db || left) {
        *leave = [] {};
        return started.failed ? 1 : 0;
    }
    registerAllWindows(registry, prompter);
    // What a lost COMMIT answer leaves not known is the session's: it
    // outlives the window that saved, and the program's run.
    common::OutcomeBook outcomes(*db, prompter);
    registry.keepOutcomesIn(outcomes);
    login.attach(*db);
    // Shown again by its modal loop, so that it is modal to the cover; the
    // cover goes up behind it once it is: a first full-screen window would
    // keep the login waiting.
    login.hide();
    CoverWindow cover;
    QTimer::singleShot(0, &login, [&] { showBehind(cover, login); });
    common::Session nobody;
    QObject::connect(&login, &LoginWindow::passwordChangeRequested, &login, [&] {
        if (!db)
            return;
        WindowContext context{nobody, *db, prompter, &login};
        registry.open(names::window::kPasswordChange, context);
    });
    if (prompter.runDialog(login) != QDialog::Accepted) {
        *leave = [] {};
        return 0;
    }

    // Built once a user has logged in: the login window needs nothing of it,
    // and its menus and toolbar grow with every window the program has.
    MainWindow mainWindow(*db, prompter, registry, [] { QCoreApplication::quit(); });
    mainWindow.setLoginVersionCheck(versionCheck);
    *leave = [&mainWindow] { mainWindow.unloadAllWindows(); };
    LoadingWindow loading;
    prompter.runDialog(loading);
    mainWindow.logIn(login.session());
    cover.close();
    prompter.setParent(&mainWindow);
    mainWindow.show();
    mainWindow.tellWhatTheLastRunLeft();
    const int exitCode = untilQuit(*db, mainWindow);
    *leave = [] {};
    prompter.setParent(nullptr);
    return exitCode;
}

int runApplication(int argc, char** argv)
{
    QApplication application(argc, argv);
    platform::useChineseLocale();
    accounts::declareEveryAccount(platform::OnUnmarkedWrite::Log);
    installQtTranslations();
    QApplication::setApplicationName(QStringLiteral("Quarrow"));
    QApplication::setOrganizationName(QStringLiteral("Quarrow"));
    platform::WidgetPrompter prompter;
    return runProgram(prompter, [](platform::Db&, MainWindow&) { return QApplication::exec(); });
}

} // namespace app
