#pragma once

#include "common/outcome.h"

#include <QString>

namespace common { class Session; }
namespace platform { class Db; }

namespace app {

// What the user typed into 密码修改.
struct PasswordChangeRequest {
    // The user as typed: his name or his user id. Ignored when fixedPersonId
    // is set.
    QString user;
    // The logged-in user, when the window is opened from the main window:
    // then nobody else's password can be changed from there.
    QString fixedPersonId;
    QString oldPassword;
    QString newPassword;
    QString repeatedPassword;
};

// The fields a refusal names (common::Refusal::field).
namespace password_field {
inline const QString kUser = QStringLiteral("user");
inline const QString kOldPassword = QStringLiteral("oldPassword");
inline const QString kNewPassword = QStringLiteral("newPassword");
} // namespace password_field

// Changes a login password. The account is identified by its id: an account
// is a candidate by its id or its name, and only the one whose stored hash
// the old password verifies is changed. Passwords never reach SQL in clear.
// A logged-in user changes his own account only, whatever is asked.
class PasswordChangeStore {
public:
    PasswordChangeStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    // One transaction; Saved carries the PersonID changed. Refused: the new
    // passwords differ or are empty (newPassword), no account of that user
    // has this password (oldPassword), or several accounts of that name
    // have it (user). Failed: nothing changed.
    common::SaveOutcome change(const PasswordChangeRequest& request);

    static inline const QString kChanged = QStringLiteral("密码修改成功！");
    static inline const QString kDiffer = QStringLiteral("更改密码两次输入不一至");
    static inline const QString kEmpty = QStringLiteral("更改密码不能为空！");
    static inline const QString kWrongPassword = QStringLiteral("此密码不存在，请重新输入！");
    static inline const QString kAmbiguous =
        QStringLiteral("有多个同名用户使用此密码，请在“用 户 名”中输入您的用户编号！");

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace app
