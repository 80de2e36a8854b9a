#pragma once

// How a statement's text and values reach PostgreSQL: its '?' numbered as
// the server takes them, a list of two or more values of any length as
// one value.

#include <QString>
#include <QVariantList>

#include <utility>

namespace platform {

// Each '?' outside quotes and comments as $1, $2, ... in their order.
QString numberedPlaceholders(const QString& sql);

// Every list of two or more placeholders alone, "IN (?, ?, ...)", as one
// value: "= ANY (?)" ("NOT IN" as "<> ALL (?)"), its values bound as one
// array whose type the server takes from what it is compared with. The
// same text whatever the length, so that the server keeps one statement
// for it. The values are as they are bound (text, numbers); NULL stays
// NULL in the array, and compares as it did in the list. A list of one
// stays as it is: the server reads it as an equality, whose index gives
// its rows in the index's order (a report's first page read along it);
// an array of one it would sort.
std::pair<QString, QVariantList> foldedLists(const QString& sql, const QVariantList& values);

// The values as one array the server reads ("{"a","b",NULL}").
QString pgArray(const QVariantList& values);
QString pgArray(const QStringList& values);

} // namespace platform
