#pragma once

#include <QString>
#include <QVariantList>

class QComboBox;
class QListWidget;

namespace platform {
class Db;
}

// Combos and lists filled from a statement, read as common/db_routines.h
// reads: the keep-alive first, every database error swallowed, each value in
// the text form of common::fieldText (common/number_format.h).
namespace common {

// Empties the combo, then appends the first field of every row that is not
// NULL. Lets pending events run after emptying and after each row so that a
// long list keeps the window responsive. A read that failed is made again
// when the user comes to the combo (focus or click), until one goes through.
void FillComboFromSql(platform::Db& db, const QString& sql, const QVariantList& params, QComboBox& combo);
// The statement's first fields become the items; what the user typed stays
// in the box (a list read on entering a field never replaces his text).
void RefillComboKeepingText(platform::Db& db, const QString& sql, const QVariantList& params, QComboBox& combo);
// As FillComboFromSql, behind the items already there.
void AddComboItemsFromSql(platform::Db& db, const QString& sql, const QVariantList& params, QComboBox& combo);
// Empties the combo and appends "first  second" per row (a NULL second field
// leaves "first  "); rows with a NULL first field add nothing.
void FillComboTwoFields(platform::Db& db, const QString& sql, const QVariantList& params, QComboBox& combo);
// Empties the combo; false when the statement returns no row (or fails),
// otherwise fills as FillComboFromSql and returns true even if every first
// field was NULL.
bool FillComboFromSqlFound(platform::Db& db, const QString& sql, const QVariantList& params, QComboBox& combo);
// Appends the first field of every row that is not NULL, behind the items
// already in the list.
void AddListBoxItemsFromSql(platform::Db& db, const QString& sql, const QVariantList& params, QListWidget& list);

} // namespace common
