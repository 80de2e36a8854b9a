#pragma once

#include "common/outcome.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {
class Db;
}

namespace admin {

// The guarded actions, in the order the settings window offers them.
namespace guarded {
inline const QString kClearStore = QStringLiteral("清空库房物资");
inline const QString kDeleteProject = QStringLiteral("删除项目");
inline const QString kDeleteSite = QStringLiteral("删除工地");
inline const QString kDeleteSupplierSettlement = QStringLiteral("删除供应商结算单");
inline const QString kDeleteStore = QStringLiteral("删除库房");
inline const QString kDeleteCashOpening = QStringLiteral("删除现金期初余额");
inline const QString kSetReviewLevels = QStringLiteral("设置或修改系统功能审核级别");
inline const QString kChangeConnection = QStringLiteral("修改数据库连接参数");
} // namespace guarded
QStringList guardedActions();

// True when `password` (blanks around it ignored) is the one set for the
// action. An action without a password set can never be confirmed. Throws
// DbError when the stored one cannot be read: the database failed, and the
// password typed may well be right.
bool operationPasswordMatches(platform::Db& db, const QString& action, const QString& password);

// The same for a caller that answers each case itself; a failed read is logged.
enum class PasswordCheck { Matches, Wrong, Unread };
PasswordCheck checkOperationPassword(platform::Db& db, const QString& action, const QString& password);

// What a guarded write answers when the password does not let it through:
// nothing when it matches, refused as wrong, or failed when it could not be
// read (said as the database's failure).
std::optional<common::WriteOutcome> operationPasswordStops(platform::Db& db, const QString& action,
                                                           const QString& password);

// Sets (or replaces) an action's password; it is stored as a hash. Throws DbError.
void setOperationPassword(platform::Db& db, const QString& action, const QString& password);

// Whether the action has a password at all.
bool operationPasswordSet(platform::Db& db, const QString& action);

inline const QString kWrongOperationPassword = QStringLiteral("操作密码不正确,请检查！");
inline const QString kOperationPasswordUnread = QStringLiteral("无法核对操作密码：数据库操作失败或网络中断，请稍后再试！");
inline const QString kOperationPasswordNotSet =
    QStringLiteral("“%1”的操作密码尚未设置，该操作不能进行。请由管理员在主菜单“重要功能操作密码设置”中设置后再操作。");

} // namespace admin
