#pragma once

#include "admin/user_records.h"
#include "app/version_check.h"
#include "common/session.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMouseEvent;
class QRadioButton;

namespace platform {
class Db;
class Prompter;
}

namespace app {

// 登陆: who works, with which of his sites. A successful "进入" builds a new
// Session; the window is also the unlock dialog of the main window.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    LoginWindow(platform::Db& db, platform::Prompter& prompter, const QString& editionText,
                QWidget* parent = nullptr);
    // Without a database yet: the window can show while the program opens
    // one, and takes no input until attach() has read its lists.
    LoginWindow(platform::Prompter& prompter, const QString& editionText, QWidget* parent = nullptr);

    void attach(platform::Db& db);

    // The session built by the last successful "进入".
    const common::Session& session() const { return session_; }
    // Puts a user into the user field (the unlock screen names the user).
    void pickUser(const QString& entry);
    QStringList offeredSites() const;

    // The user id is the first six characters of the chosen entry.
    static QString personIdOf(const QString& entry);

    // The client version check, run once the window has loaded and shown;
    // a database of another version closes the window rejected, which ends
    // the program.
    using VersionCheck = std::function<VersionVerdict()>;
    void setVersionCheck(VersionCheck check) { versionCheck_ = std::move(check); }

Q_SIGNALS:
    void passwordChangeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void placeBottomRight();
    void pressDepartmentArrow(const QMouseEvent& click);
    void loadLists();
    void departmentChosen(const QString& name);
    void userChanged(const QString& entry);
    void fillSiteList(const QString& gdList);
    void tickAllSites(bool ticked);
    QStringList tickedSites() const;
    void logIn();
    void runVersionCheck();
    void scheduleVersionCheck();

    platform::Db* db_ = nullptr;
    platform::Prompter& prompter_;
    QComboBox* department_;
    QComboBox* user_;
    QLineEdit* password_;
    QListWidget* sites_;
    QRadioButton* tickAll_;
    QRadioButton* untickAll_;
    std::optional<admin::UserRow> picked_;
    common::Session session_;
    VersionCheck versionCheck_;
    bool versionChecked_ = false;
    // The frame (width, height) the last placement counted with.
    QSize placedFrame_;
};

} // namespace app
