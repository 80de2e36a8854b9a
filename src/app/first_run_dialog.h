#pragma once

#include <QDialog>

class QLineEdit;

namespace platform {
class Db;
class Prompter;
}

namespace app {

// A new database has no user and the program ships no password: the first
// start asks for the superuser's password, typed twice.
class FirstRunDialog : public QDialog {
    Q_OBJECT
public:
    FirstRunDialog(platform::Db& db, platform::Prompter& prompter, QWidget* parent = nullptr);
    QString createdPersonId() const { return createdPersonId_; }

private:
    void create();

    platform::Db& db_;
    platform::Prompter& prompter_;
    QLineEdit* password_;
    QLineEdit* repeat_;
    QString createdPersonId_;
};

// Shows the dialog when the database has no user. False when the user
// cancelled and nobody can log in.
bool ensureFirstUser(platform::Db& db, platform::Prompter& prompter);

} // namespace app
