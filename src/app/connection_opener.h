#pragma once

#include "app/server_settings.h"

#include <functional>
#include <memory>

namespace platform {
class Db;
class Prompter;
}

namespace app {

// Reads the connection settings and opens the one business connection,
// asking for new settings after each failed attempt and ending the program
// after the third failure in a row. Also reopens a dropped connection for the
// keep-alive, with the same three attempts.
class ConnectionOpener {
public:
    static constexpr int kMaxAttempts = 3;

    ConnectionOpener(platform::Prompter& prompter, QString settingsPath, QString keyFile,
                     std::function<void()> endProgram);

    // Reads the settings file; without one the program uses its own
    // database file and asks nothing. Settings that name a server but lack
    // its database, login or address are asked for once more.
    void readSettings();
    const ServerSettings& settings() const;

    // Opens a new connection, or returns null after ending the program.
    std::unique_ptr<platform::Db> open();
    // Opens `db` again with the current settings (three attempts).
    bool reopen(platform::Db& db);
    int attempts() const;

private:
    // What the connection's reopen handler goes on using after the opener
    // (a local of start-up) is gone: it is shared with the handler, never
    // pointed at.
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace app
