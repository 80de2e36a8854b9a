#pragma once

#include "platform/progress.h"

#include <QSet>
#include <QStringList>

namespace platform {

class Db;

// The schema files a database has applied, read without a failed
// statement: empty on a database no build has started. Files apply in
// number order, the first one making the core tables (MyVersion among
// them), so a database with any file applied has those.
QSet<QString> appliedSchemaFiles(Db& db);

// Brings a database up to the schema this build carries: every file of
// db/schema that has not run yet runs in number order, each in one
// transaction, and is recorded in SchemaMigrations. Throws DbError.
// Returns the names of the files that ran. `applied` is what the caller
// has just read: a file missing from it is asked again under the lock.
// `progress` is told how far it got through the files missing from
// `applied`, a hundred steps a file: each file once it is committed (no
// transaction is open then), and, inside a file's transaction, how far a
// long step of it got (the texts of every table trimmed), so that it only
// repaints. `told` takes what the files say to whoever brought the
// database up: rows a file changed or left as they were, that he may want
// to look at.
QStringList migrateSchema(Db& db, const QSet<QString>& applied, const Progress& progress = {},
                          QStringList* told = nullptr);
QStringList migrateSchema(Db& db);

// The schema files compiled into the program, in number order.
QStringList schemaFiles();

} // namespace platform
