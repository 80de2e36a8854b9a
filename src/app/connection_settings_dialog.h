#pragma once

#include "app/server_settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace platform { class Prompter; }

namespace app {

// 数据库参数设置: where the business database is. The only writer of the
// settings file; the values change only when the user confirms.
class ConnectionSettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultPort = 5432;

    ConnectionSettingsDialog(const ServerSettings& current, QString settingsPath, QString keyFile,
                             platform::Prompter& prompter, QWidget* parent = nullptr);

    // The settings in force after "确定": texts trimmed, server as entered.
    const ServerSettings& settings() const { return settings_; }
    // Why the last attempt with these settings failed, in plain words,
    // above the fields.
    void showFailure(const QString& why);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load(const ServerSettings& current);
    void followPortInHostLine();
    void portToggled(bool forced);
    void backendToggled();
    void confirm();
    QString enteredServer() const;

    ServerSettings settings_;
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
