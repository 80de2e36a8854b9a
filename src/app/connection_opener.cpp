#include "app/connection_opener.h"

#include "app/connection_settings_dialog.h"
#include "platform/db/connection_failure.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QFile>

namespace app {

struct ConnectionOpener::State {
    platform::Prompter& prompter;
    QString settingsPath;
    QString keyFile;
    std::function<void()> endProgram;
    ServerSettings settings;
    int attempts = 0;

    void showSettingsWindow(const QString& failure = {});
    platform::DbTarget target() const { return settings.target(serverCertificateFile(settingsPath)); }
    bool reopen(platform::Db& db);
};

namespace {

// What the user can act on; the driver's own text goes to the log only.
QString failureInPlainWords(const platform::DbTarget& target, const QString& driverText)
{
    using platform::ConnectionFailure;
    switch (platform::connectionFailure(target, driverText)) {
    case ConnectionFailure::HostNotReached:
        return QStringLiteral("连接不到数据库服务器 %1（端口 %2）：请检查服务器的IP地址或域名和端口号是否准确，"
                              "服务器是否开启，网络是否连通。")
            .arg(target.host)
            .arg(target.port);
    case ConnectionFailure::LoginRefused:
        return QStringLiteral("数据库服务器拒绝了用户 %1 的登录：请检查服务器数据库用户名称和登陆密码。").arg(target.user);
    case ConnectionFailure::DatabaseMissing:
        return QStringLiteral("数据库服务器上没有名为 %1 的数据库：请检查服务器数据库名称。").arg(target.databaseName);
    case ConnectionFailure::CertificateMissing:
        return QStringLiteral("本工作站没有数据库服务器的证书 %1：请向服务器管理员索取证书，放在此处后再连接。")
            .arg(target.serverCertificate);
    case ConnectionFailure::ServerNotProven:
        return QStringLiteral("数据库服务器未能证明自己的身份（证书不符、未开启加密连接或不支持安全的登录方式），"
                              "连接已停止，密码没有发出。");
    case ConnectionFailure::FileNotOpened:
        return QStringLiteral("无法打开数据库文件 %1。").arg(target.sqlitePath);
    case ConnectionFailure::Other:
        break;
    }
    return QStringLiteral("无法连接数据库服务器 %1：请检查各项设置。").arg(target.host);
}

} // namespace

ConnectionOpener::ConnectionOpener(platform::Prompter& prompter, QString settingsPath, QString keyFile,
                                   std::function<void()> endProgram)
    : state_(std::make_shared<State>(
          State{prompter, std::move(settingsPath), std::move(keyFile), std::move(endProgram), {}, 0}))
{
}

const ServerSettings& ConnectionOpener::settings() const
{
    return state_->settings;
}

int ConnectionOpener::attempts() const
{
    return state_->attempts;
}

void ConnectionOpener::readSettings()
{
    State& s = *state_;
    if (!QFile::exists(s.settingsPath)) {
        s.settings = embeddedSettings();
        return;
    }
    readServerSettings(s.settingsPath, s.keyFile, s.settings);
    if (!s.settings.isIncomplete())
        return;
    s.prompter.inform(QStringLiteral("提示"), QStringLiteral("服务器地址不能为空！请检查！！"),
                      platform::MessageIcon::Information);
    s.showSettingsWindow();
    if (!readServerSettings(s.settingsPath, s.keyFile, s.settings))
        s.settings = embeddedSettings();
}

void ConnectionOpener::State::showSettingsWindow(const QString& failure)
{
    ConnectionSettingsDialog dialog(settings, settingsPath, keyFile, prompter);
    dialog.showFailure(failure);
    if (prompter.runDialog(dialog) == QDialog::Accepted)
        settings = dialog.settings();
}

std::unique_ptr<platform::Db> ConnectionOpener::open()
{
    auto db = std::make_unique<platform::Db>(state_->target());
    if (!reopen(*db))
        return nullptr;
    db->setReopenHandler([state = state_](platform::Db& dropped) { return state->reopen(dropped); });
    return db;
}

bool ConnectionOpener::reopen(platform::Db& db)
{
    return state_->reopen(db);
}

bool ConnectionOpener::State::reopen(platform::Db& db)
{
    for (;;) {
        ++attempts;
        db.retarget(target());
        if (db.open()) {
            attempts = 0;
            return true;
        }
        qWarning("database connection not opened: %s", qPrintable(db.lastError()));
        showSettingsWindow(failureInPlainWords(db.target(), db.lastError()));
        if (attempts >= kMaxAttempts) {
            prompter.tell(QStringLiteral("请检查IP地址或域名输入是否准确;服务器是否开启！"));
            attempts = 0;
            endProgram();
            return false;
        }
    }
}

} // namespace app
