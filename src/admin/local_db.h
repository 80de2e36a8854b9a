#pragma once

#include <QString>

namespace platform {
class Db;
class Prompter;
}

namespace admin {

// The local copy of the stock rows and the store list, read by the material
// pickers: a database file of its own beside the user's data. Creates it with
// its two tables when it is missing; true when it exists afterwards. On
// failure the half-made file is removed and the user told.
bool CreateLocalDatabase(const QString& path, platform::Prompter& prompter);

// Refreshes the local copy from the server: every stock row and every store.
// The server's rows are read first, then both local tables are replaced in
// one local transaction, so a failure anywhere (lost connection, missing or
// damaged file) leaves the previous copy whole. A missing file is not made
// here: that is start-up's work. False on any failure, without a message.
bool CopyMaterialTablesToLocalDb(platform::Db& server, const QString& localPath);

} // namespace admin
