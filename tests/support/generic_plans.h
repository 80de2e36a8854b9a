#pragma once

// How many of a PostgreSQL connection's prepared statements whose text
// holds `part` the server has run under a generic plan: the plan it keeps
// for a statement after its fifth run, made for no value in particular. A
// test shows with it that a read whose right plan depends on its values
// (a busy site among many) is planned for them every time. SQLite keeps no
// such plan (0).

#include "platform/db/db.h"

inline int genericPlans(platform::Db& db, const QString& part)
{
    if (db.backend() != platform::Backend::PostgreSQL)
        return 0;
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE generic_plans > 0 "
                               "AND strpos(statement, CAST(? AS TEXT)) > 0"),
                {part})
        .toInt();
}
