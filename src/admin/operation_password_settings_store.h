#pragma once

#include "common/outcome.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace common { class Session; }
namespace platform { class Db; }

namespace admin {

// The fields a refusal names (common::Refusal::field).
namespace operation_password_field {
inline const QString kPassword = QStringLiteral("password");
inline const QString kAction = QStringLiteral("action");
} // namespace operation_password_field

// The operation passwords as 重要功能操作密码设置 keeps them: one row per
// guarded action, the password only as its hash. The list throws DbError; a
// write that the database fails is a Failed outcome and changes nothing.
class OperationPasswordSettingsStore {
public:
    OperationPasswordSettingsStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    // The actions that have a password, in the order the window offers them.
    QStringList setActions();

    // The checks before a save, in the window's order.
    static std::optional<common::Refusal> checkInput(const QString& action, const QString& password);
    // Sets the password of a new action (adding) or replaces that of the
    // chosen one.
    common::SaveOutcome save(const QString& action, const QString& password, bool adding);
    // Removes the action's password: the action cannot be performed until
    // one is set again.
    common::WriteOutcome remove(const QString& action);

    // What the grid shows in place of a password.
    static inline const QString kMask = QStringLiteral("******");
    static inline const QString kNoPassword = QStringLiteral("操作密码不能为空！");
    static inline const QString kNoAction = QStringLiteral("操作功能名称不能为空！");
    static inline const QString kUnknownAction = QStringLiteral("操作功能名称只能在下拉框中选择！");
    static inline const QString kAlreadySet = QStringLiteral("该操作功能已经设置请检查！");
    static inline const QString kSuperuserOnly =
        QStringLiteral("“修改数据库连接参数”的操作密码只有超级用户Velkan可以设置或删除！");

private:
    std::optional<common::Refusal> permitted(const QString& action) const;

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace admin
