#pragma once

#include "app/server_settings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace platform { class Prompter; }

namespace app {

// 数据库参数设置: where the business database is. The only writer of the
// settings file; the values change only when the user confirms. A stored
// password is never shown: the box stays empty, and an empty box keeps it
// for the login and server it was stored for (whatever database there),
// never for another login, host or port: there the box asks for it again.
class ConnectionSettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultPort = 5432;
    // The password box's note once the server, or the login there, is not
    // the one the stored password was typed for.
    static inline const QString kRetypePassword = QStringLiteral("服务器已更改，请重新输入密码");
    static inline const QString kRetypeForLogin = QStringLiteral("用户已更改，请重新输入密码");

    ConnectionSettingsDialog(const ServerSettings& current, QString settingsPath, QString keyFile,
                             platform::Prompter& prompter, QWidget* parent = nullptr);

    // The settings in force after "确定": texts trimmed, server as entered.
    const ServerSettings& settings() const { return settings_; }
    // Why the last attempt with these settings failed, in plain words,
    // above the fields.
    void showFailure(const QString& why);
    // A change from inside a running session: asked at "确定" before
    // anything is written; false writes nothing and leaves the window open.
    void guardChanges(std::function<bool()> mayChange) { mayChange_ = std::move(mayChange); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load(const ServerSettings& current);
    void followPortInHostLine();
    void portToggled(bool forced);
    void backendToggled();
    void confirm();
    QString enteredServer() const;
    // The fields as they stand, the password box as typed.
    ServerSettings entered() const;
    QString keptPassword(const ServerSettings& entered) const;
    bool passwordLeftBehind(const ServerSettings& entered) const;
    void showWhetherPasswordKept();

    ServerSettings settings_;
    const ServerSettings stored_;
    std::function<bool()> mayChange_;
    QString settingsPath_;
    QString keyFile_;
    platform::Prompter& prompter_;
    QRadioButton* optServer_;
    QRadioButton* optSqlite_;
    QComboBox* databaseName_;
    QComboBox* login_;
    QLineEdit* password_;
    QComboBox* server_;
    QCheckBox* forcePort_;
    QLineEdit* port_;
    QLineEdit* sqliteFile_;
    QLabel* failure_;
};

} // namespace app
