#pragma once

#include <QString>
#include <vector>

namespace platform {
class Db;
}

namespace common {

// The next whole-number key of `table`.`column` for a row the program adds
// itself (stock rows, material names): one more than both the highest key
// stored and the last key drawn. Drawn from the counter 编号计数表 (table,
// column, day '') inside the caller's open transaction, so two workstations
// adding rows at once never get the same key; a key drawn by a save that
// rolls back is given back with it. Throws DbError outside a transaction.
int nextIntegerId(platform::Db& db, const QString& table, const QString& column);
// `count` consecutive such keys at once, in two statements whatever the count.
std::vector<int> nextIntegerIds(platform::Db& db, const QString& table, const QString& column, int count);

} // namespace common
