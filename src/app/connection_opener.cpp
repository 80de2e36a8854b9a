#include "app/connection_opener.h"

#include "app/connection_settings_dialog.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QFile>

namespace app {

ConnectionOpener::ConnectionOpener(platform::Prompter& prompter, QString settingsPath, QString keyFile,
                                   std::function<void()> endProgram)
    : prompter_(prompter)
    , settingsPath_(std::move(settingsPath))
    , keyFile_(std::move(keyFile))
    , endProgram_(std::move(endProgram))
{
}

void ConnectionOpener::readSettings()
{
    if (!QFile::exists(settingsPath_)) {
        settings_ = embeddedSettings();
        return;
    }
    readServerSettings(settingsPath_, keyFile_, settings_);
    if (!settings_.isIncomplete())
        return;
    prompter_.inform(QStringLiteral("提示"), QStringLiteral("服务器地址不能为空！请检查！！"),
                     platform::MessageIcon::Information);
    showSettingsWindow();
    if (!readServerSettings(settingsPath_, keyFile_, settings_))
        settings_ = embeddedSettings();
}

void ConnectionOpener::showSettingsWindow()
{
    ConnectionSettingsDialog dialog(settings_, settingsPath_, keyFile_, prompter_);
    if (prompter_.runDialog(dialog) == QDialog::Accepted)
        settings_ = dialog.settings();
}

std::unique_ptr<platform::Db> ConnectionOpener::open()
{
    auto db = std::make_unique<platform::Db>(settings_.target());
    if (!reopen(*db))
        return nullptr;
    db->setReopenHandler([this](platform::Db& dropped) { return reopen(dropped); });
    return db;
}

bool ConnectionOpener::reopen(platform::Db& db)
{
    for (;;) {
        ++attempts_;
        db.retarget(settings_.target());
        if (db.open()) {
            attempts_ = 0;
            return true;
        }
        showSettingsWindow();
        if (attempts_ >= kMaxAttempts) {
            prompter_.tell(QStringLiteral("请检查IP地址或域名输入是否准确;服务器是否开启！"));
            attempts_ = 0;
            endProgram_();
            return false;
        }
    }
}

} // namespace app
