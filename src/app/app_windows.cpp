#include "app/app_windows.h"

#include "common/names.h"
#include "app/ftp_settings_window.h"
#include "app/password_change_window.h"
#include "ui/window_registry.h"
#include "common/session.h"
#include "platform/prompter.h"

namespace app {

void registerAppWindows(WindowRegistry& registry)
{
    // Works before anyone logs in (from the login window): the user names
    // himself; after a login the logged-in user is fixed.
    registry.add(names::window::kPasswordChange, [](WindowContext& context, const WindowProfile&) -> QWidget* {
        return new PasswordChangeWindow(context.db, context.prompter, context.session, context.parent);
    });
    // No function id guards the menu item: the FTP account is the
    // superuser's alone. The store checks again at save.
    registry.add(names::window::kFtpSettings, [](WindowContext& context, const WindowProfile&) -> QWidget* {
        if (!context.session.isSuperuser()) {
            context.prompter.tell(WindowRegistry::kNotPermitted, platform::MessageIcon::Warning);
            return nullptr;
        }
        return new FtpSettingsWindow(context.db, context.prompter, context.session, context.parent);
    });
}

} // namespace app
