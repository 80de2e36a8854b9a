#include "admin/maintenance_windows.h"

#include "common/names.h"
#include "admin/backup_restore_window.h"
#include "ui/window_registry.h"
#include "common/session.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QProcess>

namespace admin {

namespace {

constexpr int kBackupFunction = 7;
constexpr int kRestoreFunction = 8;

// After a restore the program starts again on the restored data: the user
// logs in anew, with the rights the restored database gives him.
void restartProgram()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    QCoreApplication::quit();
}

} // namespace

void registerMaintenanceWindows(app::WindowRegistry& registry)
{
    registry.add(names::window::kBackupRestore,
                 [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     const int mode = profile.callerCode;
                     // A restore replaces everything: whoever opens the window
                     // for it needs the restore function, whatever opened it.
                     const int function = mode == BackupRestoreWindow::Backup ? kBackupFunction : kRestoreFunction;
                     if (!context.session.hasFunction(function) && !context.session.isSuperuser()) {
                         context.prompter.tell(app::WindowRegistry::kNotPermitted, platform::MessageIcon::Warning);
                         return nullptr;
                     }
                     auto* window =
                         new BackupRestoreWindow(context.db, context.prompter, mode, restartProgram, context.parent);
                     for (const QString& name : profile.hiddenButtons)
                         if (auto* widget = window->findChild<QWidget*>(name))
                             widget->hide();
                     return window;
                 });
}

} // namespace admin
