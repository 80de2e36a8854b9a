#pragma once

#include <QStringList>

namespace platform {

class Db;

// Brings a database up to the schema this build carries: every file of
// db/schema that has not run yet runs in number order, each in one
// transaction, and is recorded in SchemaMigrations. Throws DbError.
// Returns the names of the files that ran.
QStringList migrateSchema(Db& db);

// The schema files compiled into the program, in number order.
QStringList schemaFiles();

} // namespace platform
