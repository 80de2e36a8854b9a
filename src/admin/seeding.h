#pragma once

namespace platform { class Db; }

namespace admin {

// True when the system function catalogue holds a row; false when it holds
// none or cannot be read.
bool SystemTablesSeeded(platform::Db& db);

// Gives a new database its reference data (function catalogue, starter
// material names and stock items, workflow switch, receipt and expense
// subjects) in one transaction. Fills only tables that are empty: rows that
// are already there, however they came, are never deleted or merged.
// True after the commit, false after a rollback; shows nothing.
bool SeedDatabase(platform::Db& db);

} // namespace admin
