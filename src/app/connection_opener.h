#pragma once

#include "platform/db/connection_failure.h"

#include "app/server_settings.h"

#include <functional>
#include <memory>

namespace platform {
class Db;
class Prompter;
struct DbTarget;
}

namespace app {

// Reads the connection settings and opens the one business connection. At
// start-up it asks for new settings after each failed attempt; after the
// third failure in a row it tries whatever the user saves there, and ends
// the program once he cancels. Once open, the connection's reopen handler
// never offers the settings (the menu's guarded window is where they
// change) and never ends the program by itself: the window of a lost
// server offers 重试 and 退出, and closing it goes back to the program,
// whose stores then refuse plainly until the server is back.
class ConnectionOpener {
public:
    static constexpr int kMaxAttempts = 3;

    // `endProgram` ends a start-up the user gave up; `leaveSession` is what
    // 退出 in the window of a lost server does once the action that met the
    // lost server is over (the program points it at its main window's exit,
    // which asks about every unsaved entry).
    ConnectionOpener(platform::Prompter& prompter, QString settingsPath, QString keyFile,
                     std::function<void()> endProgram, std::function<void()> leaveSession = {});

    // Reads the settings file; without one the program uses its own
    // database file and asks nothing. Settings that name a server but lack
    // its database, login or address are asked for once more.
    void readSettings();
    const ServerSettings& settings() const;

    // Opens a new connection, or returns null after ending the program.
    std::unique_ptr<platform::Db> open();
    int attempts() const;

    // The caption (object name) of the window of a lost server, and its buttons.
    static inline const QString kLostServerWindow = QStringLiteral("数据库连接中断");
    static inline const QString kRetry = QStringLiteral("重试");
    static inline const QString kLeave = QStringLiteral("退出");

private:
    // What the connection's reopen handler goes on using after the opener
    // (a local of start-up) is gone: it is shared with the handler, never
    // pointed at.
    struct State;
    std::shared_ptr<State> state_;
};

using platform::connectionFailureText;

} // namespace app
