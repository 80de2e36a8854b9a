#pragma once

class QCollator;

namespace platform {

class Db;

// Chinese names are listed in pinyin order on both backends, the order the
// grids sort in. A statement asks for it by name:
//
//     ORDER BY 品名 COLLATE pinyin, 编号
//
// (PostgreSQL refuses a collated ORDER BY beside SELECT DISTINCT: group
// instead.) Texts that compare equal in pinyin (letter case aside) follow in
// code-point order, as PostgreSQL's deterministic collations do.

// The collator of that order: Chinese (China), letter case ignored.
QCollator pinyinCollator();

// Make `pinyin` known to a connection just opened, one per backend (the
// connection's dialect calls its own): SQLite learns it per connection;
// PostgreSQL keeps an ICU collation in the database, created by the first
// connection that misses it. Throw DbError when they cannot.
void installPinyinOnSqlite(Db& db);
void installPinyinOnPostgres(Db& db);

} // namespace platform
