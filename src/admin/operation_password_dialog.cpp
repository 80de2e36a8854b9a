/*
 * Asks for an action's password in a modal prompt and returns the text only once it has matched.
 * askOperationPasswordText first makes sure a password is set, then runs the prompt; tryPassword
 * checks each attempt and closes the prompt only on a match. Leaving by the quit button ends in
 * reject and yields nothing.
 */
#include "admin/operation_password_dialog.h"

#include "platform/prompter.h"
#include "common/names.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

OperationPasswordPrompt::OperationPasswordPrompt(platform::Db& db, platform::Prompter& prompter, QString action,
                                                 QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , action_(std::move(action))
{
    setObjectName(names::window::kOperationPasswordPrompt);
    setWindowTitle(QStringLiteral("操作密码"));
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("TxtPassword"));
    password_->setEchoMode(QLineEdit::Password);
    auto* ok = common::makeButton(QStringLiteral("Command1"), QStringLiteral("确定"));
    // As the default button it is also pressed by Enter in the password field.
    ok->setDefault(true);
    auto* quit = common::makeButton(QStringLiteral("Command2"), QStringLiteral("退出"));

    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("操作密码：")));
    entry->addWidget(password_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &OperationPasswordPrompt::tryPassword);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void OperationPasswordPrompt::tryPassword()
{
    const PasswordCheck check = checkOperationPassword(db_, action_, password_->text());
    if (check == PasswordCheck::Matches) {
        accept();
        return;
    }
    // The prompt stays open, so the user can try again. The message separates a wrong password
    // from one that could not be read, and the selected text is replaced by the next typing.
    prompter_.tell(check == PasswordCheck::Unread ? kOperationPasswordUnread : kWrongOperationPassword);
    password_->selectAll();
    password_->setFocus();
}

QString OperationPasswordPrompt::password() const
{
    return password_->text();
}

std::optional<QString> askOperationPasswordText(platform::Db& db, platform::Prompter& prompter, const QString& action,
                                                QWidget* parent, const QString& leftWithoutMatch)
{
    // Nobody could ever type the right password: say why instead of asking.
    if (!operationPasswordSet(db, action)) {
        prompter.tell(kOperationPasswordNotSet.arg(action));
        return std::nullopt;
    }
    OperationPasswordPrompt prompt(db, prompter, action, parent);
    if (prompter.runDialog(prompt) != QDialog::Accepted) {
        if (!leftWithoutMatch.isEmpty())
            prompter.tell(leftWithoutMatch);
        return std::nullopt;
    }
    // The prompt lives on the stack, so its text is returned by value before it is destroyed.
    return prompt.password();
}

} // namespace admin
