#pragma once

#include <QString>

namespace platform { class Prompter; }

namespace admin {

// The local copy of the stock rows and the store list, read by the material
// pickers: a database file of its own beside the user's data. Creates it with
// its two tables when it is missing; true when it exists afterwards. On
// failure the half-made file is removed and the user told.
bool CreateLocalDatabase(const QString& path, platform::Prompter& prompter);

} // namespace admin
