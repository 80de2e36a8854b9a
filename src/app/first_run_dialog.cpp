/*
 * Makes the first superuser of a database that has no users, so that somebody can log in.
 * ensureFirstUser returns at once when a user exists; otherwise it runs the modal dialog through
 * the prompter and turns its result code into a FirstUser value. The dialog ends in one of three
 * ways: accepted after the user is stored, closed with its own code after other connection
 * settings were saved, or rejected. A refused entry keeps it open for another try.
 */
#include "app/first_run_dialog.h"
#include "common/names.h"
#include "ui/widgets.h"

#include "admin/user_records.h"
#include "ui/enter_walk.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

FirstRunDialog::FirstRunDialog(platform::Db& db, platform::Prompter& prompter, ChangeConnection changeConnection,
                               QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , changeConnection_(std::move(changeConnection))
{
    setObjectName(names::window::kFirstRun);
    setWindowTitle(QStringLiteral("创建系统管理员"));
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("TxtPassword"));
    password_->setEchoMode(QLineEdit::Password);
    repeat_ = new QLineEdit;
    repeat_->setObjectName(QStringLiteral("TxtRepeat"));
    repeat_->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("数据库中还没有用户。请为系统管理员 %1（部门：%2）设置登录密码。")
                                .arg(common::Session::kSuperuserName, admin::kAdminDepartment)));
    form->addRow(QStringLiteral("密码"), password_);
    form->addRow(QStringLiteral("再次输入密码"), repeat_);
    // The button exists only when a callback was given, so changeConnection() never calls an empty
    // function, which would throw.
    if (changeConnection_) {
        auto* server = common::makeButton(QStringLiteral("CmdServer"), QStringLiteral("服务器数据库参数设置..."));
        form->addRow(QStringLiteral("本工作站使用共享数据库服务器时："), server);
        connect(server, &QPushButton::clicked, this, &FirstRunDialog::changeConnection);
    }
    auto* ok = common::makeButton(QStringLiteral("CmdOk"), QStringLiteral("确定"));
    ok->setDefault(true);
    auto* cancel = common::makeButton(QStringLiteral("CmdCancel"), QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The widgets above were made without a parent; setting the layouts on the dialog makes it
    // their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &FirstRunDialog::create);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    common::installEnterWalk(this);
    repeat_->installEventFilter(this);   // after the walk's filter: it runs first
}

// Returning true ends the key press here: neither the Enter walk nor the default button sees it,
// so create() runs once. Key_Enter is the key of the number pad.
bool FirstRunDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == repeat_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            create();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FirstRunDialog::create()
{
    // Both entries are compared without the blanks around them, and the trimmed text is what is
    // stored. LoginWindow::logIn trims the typed password too, so the two agree. An entry of
    // blanks alone counts as empty.
    const QString password = password_->text().trimmed();
    if (password.isEmpty()) {
        prompter_.tell(QStringLiteral("密码不能为空！"));
        password_->setFocus();
        return;
    }
    if (password != repeat_->text().trimmed()) {
        prompter_.tell(QStringLiteral("两次输入的密码不一致，请重新输入！"));
        repeat_->clear();
        repeat_->setFocus();
        return;
    }
    const common::SaveOutcome outcome = admin::createFirstSuperuser(db_, password);
    // On a refusal the dialog stays open with both passwords still in place, so 确定 can be pressed
    // again.
    if (!outcome.saved()) {
        prompter_.tell(QStringLiteral("创建系统管理员失败：%1").arg(outcome.refusal.message),
                       platform::MessageIcon::Warning);
        return;
    }
    // The new number is kept before accept(), so createdPersonId() is set by the time the caller
    // sees Accepted. The user is told it because the login goes by this number.
    createdPersonId_ = outcome.number;
    prompter_.tell(QStringLiteral("已创建系统管理员 %1，用户编号 %2。请用此编号登录。")
                       .arg(common::Session::kSuperuserName, createdPersonId_));
    accept();
}

// When no new settings were saved the dialog just stays. Otherwise it closes without making a
// user, with code 2, which differs from Rejected (0) and Accepted (1).
void FirstRunDialog::changeConnection()
{
    if (changeConnection_())
        done(kConnectionChanged);
}

FirstUser ensureFirstUser(platform::Db& db, platform::Prompter& prompter, const ChangeConnection& changeConnection,
                          QWidget* waiting)
{
    if (admin::hasUsers(db))
        return FirstUser::Ready;
    // Hidden, not minimised: a window manager may keep a minimised window on
    // the screen. It stays hidden: its caller's modal loop shows it once. A
    // show here, a hide and the loop's show within milliseconds could leave
    // the window manager with the window unmapped while the loop waits.
    if (waiting)
        waiting->hide();
    FirstRunDialog dialog(db, prompter, changeConnection);
    const int result = prompter.runDialog(dialog);
    // Closing the window by its title bar gives Rejected and so falls under the default.
    switch (result) {
    case QDialog::Accepted:
        return FirstUser::Ready;
    case FirstRunDialog::kConnectionChanged:
        return FirstUser::ConnectionChanged;
    default:
        return FirstUser::Cancelled;
    }
}

// With an empty callback the settings button is missing and ConnectionChanged cannot come back, so
// false can only mean cancelled.
bool ensureFirstUser(platform::Db& db, platform::Prompter& prompter)
{
    return ensureFirstUser(db, prompter, {}) == FirstUser::Ready;
}

} // namespace app
