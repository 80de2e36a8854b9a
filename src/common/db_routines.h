#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace platform {
class Db;
class Rows;
}

// The read routines nearly every window goes through. Each one runs the
// keep-alive first (all but ExecSql), reads its result front to back and
// swallows every database error: a caller cannot tell an empty result from a
// failed query, it only sees the failure value. None of them shows anything;
// the combo and list fillers are in ui/fill_from_sql.h.
//
// Values shown as text (combo and list items) use one form on both backends:
// numbers with at most 15 significant digits, dates as ISO text
// (yyyy-MM-dd), times as yyyy-MM-dd HH:mm:ss. SQLite hands dates back as the
// ISO text they were stored as, so this is the form both backends can agree on.
namespace common {

// Keep-alive: probes the connection and reopens it when the probe fails
// (never inside an open transaction). True when the probe ran.
bool EnsureConnection(platform::Db& db);

// True when the statement runs. Used as "does this table exist"; it skips the
// keep-alive because its callers want the failure, not a reconnect.
bool ExecSql(platform::Db& db, const QString& sql, const QVariantList& params = {});

// First field of the first row in its own type; an empty QString when there
// is no row, the field is NULL or the statement fails.
QVariant QueryText(platform::Db& db, const QString& sql, const QVariantList& params = {});

// First field of the last row as a number; 0 when there is no row. A NULL or
// non-numeric first field stops the walk and the value reached so far stays.
double QueryScalar(platform::Db& db, const QString& sql, const QVariantList& params = {});

// First field of the last row; an empty QString when there is no row or that
// field is NULL.
QVariant QueryLastRowText(platform::Db& db, const QString& sql, const QVariantList& params = {});

// ((f1 + f2) + f3) + f4 of the first row as a double, NULL counting as 0; an
// empty QString when there is no row or a field is not a number.
QVariant QuerySumOfFourFields(platform::Db& db, const QString& sql, const QVariantList& params = {});

// True when the statement returns at least one row.
bool RecordExists(platform::Db& db, const QString& sql, const QVariantList& params = {});
// The same test under the other name windows use.
bool RecordFound(platform::Db& db, const QString& sql, const QVariantList& params = {});

// The keep-alive, then the whole result at once; unlike the routines above
// it throws DbError. The combo fillers read through it: they let events run
// between rows, and a handler running then may use the same connection for a
// query of its own.
platform::Rows snapshotRows(platform::Db& db, const QString& sql, const QVariantList& params);

} // namespace common
