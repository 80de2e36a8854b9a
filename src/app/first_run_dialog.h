#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;

namespace platform {
class Db;
class Prompter;
}

namespace app {

// Shows the connection settings window; true when new settings were saved.
using ChangeConnection = std::function<bool()>;

// A new database has no user and the program ships no password: the first
// start asks for the superuser's password, typed twice. On the first start
// of a workstation that is to join a shared server, the settings window is
// reached from here before any superuser is made.
class FirstRunDialog : public QDialog {
    Q_OBJECT
public:
    // The result when the user saved other connection settings instead.
    static constexpr int kConnectionChanged = 2;

    FirstRunDialog(platform::Db& db, platform::Prompter& prompter, ChangeConnection changeConnection = {},
                   QWidget* parent = nullptr);
    QString createdPersonId() const { return createdPersonId_; }

protected:
    // Enter in the second password is 确定: the last field of the form, and
    // the settings button below it is for another kind of start.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create();
    void changeConnection();

    platform::Db& db_;
    platform::Prompter& prompter_;
    QLineEdit* password_;
    QLineEdit* repeat_;
    ChangeConnection changeConnection_;
    QString createdPersonId_;
};

enum class FirstUser { Ready, Cancelled, ConnectionChanged };

// Shows the dialog when the database has no user: Ready once someone can
// log in, Cancelled when nobody can, ConnectionChanged when the user saved
// other connection settings (given `changeConnection`, the dialog offers it).
// `waiting` (the login window, with nobody to list yet, outside its modal
// loop) is hidden while the dialog is up and left hidden: the caller's
// modal loop shows it.
FirstUser ensureFirstUser(platform::Db& db, platform::Prompter& prompter, const ChangeConnection& changeConnection,
                          QWidget* waiting = nullptr);
// The same without the settings window: false when the user cancelled.
bool ensureFirstUser(platform::Db& db, platform::Prompter& prompter);

} // namespace app
