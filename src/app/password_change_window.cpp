/*
 * Shows the password form and hands what was typed to PasswordChangeStore, which makes all the
 * checks and the update. The person id is taken from the session at construction and goes into
 * each request; when it is set, the store ignores the user field. The outcome comes back to
 * change(), which shows its message and uses the field named in the refusal to choose what to
 * clear and where to put the cursor.
 */
#include "app/password_change_window.h"
#include "common/names.h"
#include "ui/widgets.h"

#include "app/password_change_store.h"
#include "ui/enter_walk.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

PasswordChangeWindow::PasswordChangeWindow(platform::Db& db, platform::Prompter& prompter,
                                           const common::Session& session, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , fixedPersonId_(session.personId)
{
    setObjectName(names::window::kPasswordChange);
    setWindowTitle(QStringLiteral("密码修改"));

    user_ = addField(QStringLiteral("Text4"), false);
    oldPassword_ = addField(QStringLiteral("Text1"), true);
    newPassword_ = addField(QStringLiteral("Text2"), true);
    repeated_ = addField(QStringLiteral("Text3"), true);
    // The name is for display here: the store finds the account by fixedPersonId_, so a name
    // shared by several users does no harm.
    if (session.isLoggedIn()) {
        user_->setText(session.personName);
        user_->setReadOnly(true);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用 户 名"), user_);
    form->addRow(QStringLiteral("原 密 码"), oldPassword_);
    form->addRow(QStringLiteral("更改密码"), newPassword_);
    form->addRow(QStringLiteral("再输一遍"), repeated_);
    auto* ok = common::makeButton(QStringLiteral("Command1"), QStringLiteral("确定"));
    auto* back = common::makeButton(QStringLiteral("Command2"), QStringLiteral("返回"));
    auto* quit = common::makeButton(QStringLiteral("Command3"), QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(back);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &PasswordChangeWindow::change);
    // Both buttons reject, and change() never accepts, so the dialog's result code does not tell
    // whether a password was changed.
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    common::installEnterWalk(this);
}

QLineEdit* PasswordChangeWindow::addField(const QString& name, bool masked)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    if (masked)
        field->setEchoMode(QLineEdit::Password);
    field->installEventFilter(this);
    return field;
}

// Sees the events of the fields that addField registered. The selection waits for the next turn of
// the event loop, because the mouse press that gave the focus would otherwise place the cursor and
// drop it.
bool PasswordChangeWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A field entered selects its whole text, ready to be typed over.
    if (event->type() == QEvent::FocusIn)
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, field, &QLineEdit::selectAll);
    // The event is passed on, so the field still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void PasswordChangeWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Towards the lower right, clear of the login window's middle.
    if (QScreen* screen = QApplication::primaryScreen()) {
        // The factors apply to the free space, not the screen size, so a dialog that fits stays
        // wholly inside. With 1920 x 1040 available and a 400 x 240 dialog, the offsets are 0.92 *
        // 1520 = 1398 and 0.88 * 800 = 704.
        const QRect area = screen->availableGeometry();
        move(area.left() + int(0.92 * (area.width() - width())), area.top() + int(0.88 * (area.height() - height())));
    }
}

void PasswordChangeWindow::restart(QLineEdit* field)
{
    field->clear();
    field->setFocus();
}

void PasswordChangeWindow::change()
{
    // The texts go over untrimmed; the store compares the two new passwords as typed and trims
    // afterwards.
    const PasswordChangeRequest request{user_->text(), fixedPersonId_, oldPassword_->text(), newPassword_->text(),
                                        repeated_->text()};
    const common::SaveOutcome outcome =
        common::saveEntry(*this, prompter_, [&] { return PasswordChangeStore(db_, session_).change(request); });
    if (outcome.saved()) {
        prompter_.tell(PasswordChangeStore::kChanged, platform::MessageIcon::Warning);
        return;
    }
    // A failure changed nothing; the fields stay for another try.
    prompter_.tell(outcome.refusal.message, platform::MessageIcon::Warning);
    const QString& field = outcome.refusal.field;
    // Either new password may hold the typing error, so both are cleared, while the old one is
    // kept.
    if (field == password_field::kNewPassword) {
        repeated_->clear();
        restart(newPassword_);
    } else if (field == password_field::kOldPassword) {
        restart(oldPassword_);
    } else if (field == password_field::kUser) {
        // The typed name stays; getting the focus selects it, ready to be replaced by the user id.
        user_->setFocus();
    }
}

} // namespace app
