#pragma once

// The years a journal can be asked for: from the fund-flow ledger's first
// row to its last, and always this year, so a new book can be opened before
// anything is posted.

#include <QStringList>
#include <optional>

namespace platform { class Db; }

namespace finance {

QStringList ledgerYears(platform::Db& db);

// The year a journal's year box holds, when it is one of ours: four digits.
std::optional<int> journalYear(const QString& text);

} // namespace finance
