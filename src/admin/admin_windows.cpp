/*
 * Fills the window registry with one factory per administration window, each stored under a name
 * constant. Registering builds no window: a factory creates its widget when it is called, from the
 * database, prompter, session and parent of the context it is given then.
 */
#include "admin/admin_windows.h"

#include "common/names.h"
#include "admin/notice_publishing_window.h"
#include "admin/notice_reading_windows.h"
#include "admin/operation_password_window.h"
#include "admin/staff_trades_window.h"
#include "admin/user_management_window.h"
#include "ui/window_registry.h"

namespace admin {

using app::WindowContext;
using app::WindowProfile;

void registerAdminWindows(app::WindowRegistry& registry)
{
    // The lambdas capture nothing, so they stay valid after this function returns. The profile is
    // left unnamed because no factory here reads it.
    registry.add(names::window::kUserManagement, [](WindowContext& context, const WindowProfile&) -> QWidget* {
        // Every call makes a new window and hands back a bare pointer; the factory keeps none, so
        // it neither reuses nor deletes an earlier window.
        return new UserManagementWindow(context.db, context.prompter, context.session, context.parent);
    });
    registry.add(names::window::kOperationPasswords, [](WindowContext& context, const WindowProfile&) -> QWidget* {
        return new OperationPasswordWindow(context.db, context.prompter, context.session, context.parent);
    });
    registry.add(names::window::kStaffTrades, [](WindowContext& context, const WindowProfile&) -> QWidget* {
        return new StaffTradesWindow(context.db, context.prompter, context.session, context.parent);
    });
    registry.add(names::window::kNoticePublishing, [](WindowContext& context, const WindowProfile&) -> QWidget* {
        return new NoticePublishingWindow(context.db, context.prompter, context.session, context.parent);
    });
    // Every user reads his own notices: no function guards these two.
    registry.add(names::window::kUnreadNotices, [](WindowContext& context, const WindowProfile&) -> QWidget* {
        return new UnreadNoticesWindow(context.db, context.prompter, context.session, context.parent);
    });
    registry.add(names::window::kMyMessages, [](WindowContext& context, const WindowProfile&) -> QWidget* {
        return new MyMessagesWindow(context.db, context.prompter, context.session, context.parent);
    });
}

} // namespace admin
