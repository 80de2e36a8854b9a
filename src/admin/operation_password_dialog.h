#pragma once

#include "admin/operation_password.h"

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;

namespace platform {
class Db;
class Prompter;
}

namespace admin {

// FrmCzmm: asks for the password of one action; accepted only when it matches.
class OperationPasswordPrompt : public QDialog {
    Q_OBJECT
public:
    OperationPasswordPrompt(platform::Db& db, platform::Prompter& prompter, QString action, QWidget* parent = nullptr);

    // The password as typed (after an accept: the matching one).
    QString password() const;

private:
    void tryPassword();

    platform::Db& db_;
    platform::Prompter& prompter_;
    QString action_;
    QLineEdit* password_;
};

// The whole protocol of a guarded action: shows the prompt and hands back
// the accepted password for the store, which checks it again where it
// writes; nothing when the action may not go on. A prompt left without a
// match grants nothing and says `leftWithoutMatch` (nothing when empty); an
// action without a password is refused with kOperationPasswordNotSet before
// any prompt. The caller adds no message of its own on nothing.
std::optional<QString> askOperationPasswordText(platform::Db& db, platform::Prompter& prompter, const QString& action,
                                                QWidget* parent = nullptr, const QString& leftWithoutMatch = {});

} // namespace admin
