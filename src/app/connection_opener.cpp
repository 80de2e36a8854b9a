#include "app/connection_opener.h"

#include "app/connection_settings_dialog.h"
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

    void showSettingsWindow();
    bool reopen(platform::Db& db);
};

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

void ConnectionOpener::State::showSettingsWindow()
{
    ConnectionSettingsDialog dialog(settings, settingsPath, keyFile, prompter);
    if (prompter.runDialog(dialog) == QDialog::Accepted)
        settings = dialog.settings();
}

std::unique_ptr<platform::Db> ConnectionOpener::open()
{
    auto db = std::make_unique<platform::Db>(state_->settings.target());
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
        db.retarget(settings.target());
        if (db.open()) {
            attempts = 0;
            return true;
        }
        showSettingsWindow();
        if (attempts >= kMaxAttempts) {
            prompter.tell(QStringLiteral("请检查IP地址或域名输入是否准确;服务器是否开启！"));
            attempts = 0;
            endProgram();
            return false;
        }
    }
}

} // namespace app
