#pragma once

#include <QString>

class QCollator;
class QVariant;

namespace platform {

class Db;
class Rows;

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

// A text between the two halves of the pinyin order: below it lie the
// empty text and every text that begins with a blank, a figure, a sign or
// a point (all that the grids sort as numbers, dates or empty among them);
// above it only texts that begin with a letter or a Chinese character,
// which the grids sort as texts, in this same order. "9" and the highest
// character, which both collations place above every other.
QString pinyinAboveFigures();

// One value's place in the order the grids sort in, which the printed
// reports follow too: empty first, then numbers (a text that reads as a
// number counts by its value: 2 before 10), dates and times, then texts in
// pinyin order. One total order, so a mixed column never compares
// inconsistently.
enum class SortKind { Empty, Number, Date, Text };

struct SortKey {
    SortKind kind = SortKind::Empty;
    double value = 0;   // the number, or seconds for a date
    QString text = {};  // trimmed (trimmedText)
};

// Whether values of a type (QMetaType's id) are numbers, which sort by
// their value; a truth value is none, though it sorts as 0 or 1.
bool isNumberType(int typeId);

// A cell as shown: "1,234.5", "12%", "2016-2-1 08:30", a name.
SortKey sortKeyOf(const QString& cell);
// A value as read: numbers and dates by their type, texts as shown.
SortKey sortKeyOf(const QVariant& value);
bool sortKeyLess(const SortKey& a, const SortKey& b, const QCollator& collator);
// The printed reports' order of two keys: as sortKeyLess, texts that tie in
// pinyin then in code-point order. Below zero when a comes first.
int compareSortKeys(const SortKey& a, const SortKey& b, const QCollator& collator);

// Make `pinyin` known to a connection just opened, one per backend (the
// connection's dialect calls its own): SQLite learns it per connection;
// PostgreSQL keeps an ICU collation in the database, created by the first
// connection that misses it. Throw DbError when they cannot.
void installPinyinOnSqlite(Db& db);
// `sessionSettings`, a select list (set_config calls, probes), is sent with
// the check for the collation: one round trip for both, whose row is
// returned (the check is its last column).
Rows installPinyinOnPostgres(Db& db, const QString& sessionSettings = {});

} // namespace platform
