#include "app/connection_opener.h"

#include "app/connection_settings_dialog.h"
#include "platform/db/connection_failure.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// What the window of a lost server answers besides its close (Rejected).
enum LostServerChoice { kRetryChosen = 2, kLeaveChosen = 3 };

// The window of a lost server: why, 重试 and 退出, and no settings. Closing
// it goes back to the program with the server still away.
int askAboutLostServer(platform::Prompter& prompter, const QString& why)
{
    QDialog window;
    window.setObjectName(ConnectionOpener::kLostServerWindow);
    window.setWindowTitle(ConnectionOpener::kLostServerWindow);
    auto* text = new QLabel(QStringLiteral("与数据库服务器的连接已中断，暂时连接不上。\n%1\n\n"
                                           "“重试”再连接一次；关闭本窗口回到程序，已输入的内容仍在窗口中，"
                                           "服务器恢复后再保存；“退出”结束程序，未保存的单据会先询问。")
                                .arg(why));
    text->setObjectName(QStringLiteral("LblFailure"));
    text->setWordWrap(true);
    auto* retry = new QPushButton(ConnectionOpener::kRetry);
    retry->setObjectName(QStringLiteral("CmdRetry"));
    retry->setDefault(true);
    auto* leave = new QPushButton(ConnectionOpener::kLeave);
    leave->setObjectName(QStringLiteral("CmdLeave"));
    QObject::connect(retry, &QPushButton::clicked, &window, [&window] { window.done(kRetryChosen); });
    QObject::connect(leave, &QPushButton::clicked, &window, [&window] { window.done(kLeaveChosen); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(retry);
    buttons->addWidget(leave);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(text);
    layout->addLayout(buttons);
    return prompter.runDialog(window);
}

} // namespace

QString connectionFailureText(const platform::DbTarget& target, const QString& driverText)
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
    case ConnectionFailure::DatabaseNotOpen:
        return QStringLiteral("数据库服务器不让本工作站以用户 %1 连接数据库 %2：可能服务器上没有这个数据库"
                              "（请检查服务器数据库名称），也可能它没有对本工作站或这个用户开放（请服务器管理员检查）。")
            .arg(target.user, target.databaseName);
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

struct ConnectionOpener::State {
    platform::Prompter& prompter;
    QString settingsPath;
    QString keyFile;
    std::function<void()> endProgram;
    std::function<void()> leaveSession;
    ServerSettings settings;
    int attempts = 0;

    bool showSettingsWindow(const QString& failure = {});
    platform::DbTarget target() const { return settings.target(serverCertificateFile(settingsPath)); }
    bool tryOpen(platform::Db& db);
    QString failureOf(const platform::Db& db) const { return connectionFailureText(db.target(), db.lastError()); }
    bool openAtStart(platform::Db& db);
    bool reopenInSession(platform::Db& db);
};

ConnectionOpener::ConnectionOpener(platform::Prompter& prompter, QString settingsPath, QString keyFile,
                                   std::function<void()> endProgram, std::function<void()> leaveSession)
    : state_(std::make_shared<State>(State{prompter, std::move(settingsPath), std::move(keyFile),
                                           std::move(endProgram), std::move(leaveSession), {}, 0}))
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

// True when the user saved new settings.
bool ConnectionOpener::State::showSettingsWindow(const QString& failure)
{
    ConnectionSettingsDialog dialog(settings, settingsPath, keyFile, prompter);
    dialog.showFailure(failure);
    if (prompter.runDialog(dialog) != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

std::unique_ptr<platform::Db> ConnectionOpener::open()
{
    auto db = std::make_unique<platform::Db>(state_->target());
    if (!state_->openAtStart(*db))
        return nullptr;
    db->setReopenHandler([state = state_](platform::Db& dropped) { return state->reopenInSession(dropped); });
    return db;
}

bool ConnectionOpener::State::tryOpen(platform::Db& db)
{
    ++attempts;
    db.retarget(target());
    if (db.open()) {
        attempts = 0;
        return true;
    }
    qWarning("database connection not opened: %s", qPrintable(db.lastError()));
    return false;
}

// After the third failure in a row the window still comes, and settings
// saved there are tried: only its cancel ends the program.
bool ConnectionOpener::State::openAtStart(platform::Db& db)
{
    while (!tryOpen(db)) {
        const bool saved = showSettingsWindow(failureOf(db));
        if (attempts >= kMaxAttempts && !saved) {
            prompter.tell(QStringLiteral("请检查IP地址或域名输入是否准确;服务器是否开启！"));
            attempts = 0;
            endProgram();
            return false;
        }
    }
    return true;
}

bool ConnectionOpener::State::reopenInSession(platform::Db& db)
{
    while (!tryOpen(db)) {
        switch (askAboutLostServer(prompter, failureOf(db))) {
        case kRetryChosen:
            continue;
        case kLeaveChosen:
            attempts = 0;
            if (leaveSession)
                leaveSession();
            return false;
        default:
            attempts = 0;
            return false;
        }
    }
    return true;
}

} // namespace app
