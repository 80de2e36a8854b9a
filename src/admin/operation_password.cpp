#include "admin/operation_password.h"

#include "common/read_or.h"
#include "ui/widgets.h"

#include "ui/enter_walk.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "platform/secret.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

QStringList guardedActions()
{
    return {guarded::kClearStore,     guarded::kDeleteProject,           guarded::kDeleteSite,
            guarded::kDeleteSupplierSettlement, guarded::kDeleteStore, guarded::kDeleteCashOpening,
            guarded::kSetReviewLevels};
}

bool operationPasswordMatches(platform::Db& db, const QString& action, const QString& password)
{
    db.ensureConnection();
    const QVariant hash = common::readOr(
        [&] { return db.scalar(QStringLiteral("SELECT 操作密码 FROM 功能操作密码表 WHERE 操作类型 = ?"), {action}); },
        QVariant());
    return hash.isValid() && platform::verifyPassword(hash.toString(), password.trimmed());
}

void setOperationPassword(platform::Db& db, const QString& action, const QString& password)
{
    const QString hash = platform::hashPassword(password.trimmed());
    platform::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM 功能操作密码表 WHERE 操作类型 = ?"), {action});
    db.exec(QStringLiteral("INSERT INTO 功能操作密码表(操作类型, 操作密码) VALUES (?, ?)"), {action, hash});
    tx.commit();
}

OperationPasswordPrompt::OperationPasswordPrompt(platform::Db& db, platform::Prompter& prompter, QString action,
                                                 QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , action_(std::move(action))
{
    setObjectName(QStringLiteral("FrmCzmm"));
    setWindowTitle(QStringLiteral("操作密码"));
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("TxtPassword"));
    password_->setEchoMode(QLineEdit::Password);
    auto* ok = common::makeButton(QStringLiteral("Command1"), QStringLiteral("确定"));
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
    if (operationPasswordMatches(db_, action_, password_->text())) {
        accept();
        return;
    }
    prompter_.tell(QStringLiteral("操作密码不正确,请检查！"));
    password_->selectAll();
    password_->setFocus();
}

bool operationPasswordSet(platform::Db& db, const QString& action)
{
    db.ensureConnection();
    // Unreadable counts as set: the prompt then says what it always says.
    return common::readOr(
        [&] { return !db.query(QStringLiteral("SELECT 1 FROM 功能操作密码表 WHERE 操作类型 = ?"), {action}).isEmpty(); },
        true);
}

bool askOperationPassword(platform::Db& db, platform::Prompter& prompter, const QString& action, QWidget* parent)
{
    // Nobody could ever type the right password: say why instead of asking.
    if (!operationPasswordSet(db, action)) {
        prompter.tell(kOperationPasswordNotSet.arg(action));
        return false;
    }
    OperationPasswordPrompt prompt(db, prompter, action, parent);
    return prompter.runDialog(prompt) == QDialog::Accepted;
}

} // namespace admin
