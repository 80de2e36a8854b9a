#pragma once

#include "platform/progress.h"

#include <QStringList>

namespace platform {

class Db;

// The texts a database holds, trimmed as this build binds every text
// (trimmedText): every column of texts of every table the database's
// catalogue lists, so that a table no list names is trimmed too, each table
// by one statement that writes only the rows holding such a text. A row that
// trimming would make another's twin under a unique key of its table (a
// supplier "宏达建材" + U+3000 beside "宏达建材") is left as it is stored,
// and named in the lines returned, which say so and what the clerk can do;
// none where every text was trimmed. Runs inside the caller's transaction
// (the schema run's step @TRIM_STORED_TEXTS@); `progress` is told the
// tables done of all of them.
QStringList trimStoredTexts(Db& db, const Progress& progress = {});

} // namespace platform
