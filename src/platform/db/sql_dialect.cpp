#include "platform/db/sql_dialect.h"

#include "platform/db/postgres_dialect.h"
#include "platform/db/sqlite_dialect.h"

namespace platform {

const SqlDialect& dialectFor(Backend backend)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (backend == Backend::SQLite)
        return sqlite;
    return postgres;
}

} // namespace platform
