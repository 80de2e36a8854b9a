#pragma once

#include <QString>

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

enum class PasswordChangeOutcome {
    Changed,
    NewPasswordsDiffer,
    NewPasswordEmpty,
    WrongPassword,     // no account of that user has this password
    AmbiguousUser,     // several accounts of that name have this password
};

// Changes a login password. The account is identified by its id: an account
// is a candidate by its id or its name, and only the one whose stored hash
// the old password verifies is changed. Passwords never reach SQL in clear.
class PasswordChangeStore {
public:
    explicit PasswordChangeStore(platform::Db& db) : db_(db) {}

    // One transaction; throws DbError on a database failure (nothing changed).
    PasswordChangeOutcome change(const PasswordChangeRequest& request);

    static QString message(PasswordChangeOutcome outcome);

    static inline const QString kChanged = QStringLiteral("密码修改成功！");
    static inline const QString kDiffer = QStringLiteral("更改密码两次输入不一至");
    static inline const QString kEmpty = QStringLiteral("更改密码不能为空！");
    static inline const QString kWrongPassword = QStringLiteral("此密码不存在，请重新输入！");
    static inline const QString kAmbiguous =
        QStringLiteral("有多个同名用户使用此密码，请在“用 户 名”中输入您的用户编号！");

private:
    platform::Db& db_;
};

} // namespace app
