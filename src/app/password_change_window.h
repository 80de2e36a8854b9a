#pragma once

#include <QDialog>

class QLineEdit;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace app {

// 密码修改: a user changes his own login password. From the login window
// (nobody logged in yet) the user names himself; from the main window the
// logged-in user is fixed and only his password can be changed.
class PasswordChangeWindow : public QDialog {
    Q_OBJECT
public:
    PasswordChangeWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void change();
    QLineEdit* addField(const QString& name, bool masked);
    void restart(QLineEdit* field);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    QString fixedPersonId_;
    QLineEdit* user_;
    QLineEdit* oldPassword_;
    QLineEdit* newPassword_;
    QLineEdit* repeated_;
};

} // namespace app
