/*
 * Runs the caller's SQL with bound parameters and turns a database error into a plain fallback
 * value through readOr or tryDb. Routines that need one row step a live query with firstRow, whose
 * throw has to happen inside the readOr lambda to become that fallback. Those that want the last
 * row load the whole result through snapshotRows and work on the copy.
 */
#include "common/db_routines.h"

#include "common/read_or.h"
#include "platform/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using platform::Db;
using platform::DbError;
using platform::Rows;

namespace common {

namespace {

// A valid variant of string type, so a caller checking the type sees text even when nothing was
// read.
QVariant emptyText()
{
    return QVariant(QString());
}

// Runs the statement and stands on its first row; false when there is none.
// A statement that fails, or a first row that cannot be read, throws.
bool firstRow(QSqlQuery& q)
{
    if (q.next())
        return true;
    // next() returns false both at the end of the rows and on an error; only lastError tells them
    // apart.
    if (q.lastError().isValid())
        throw DbError(q.lastError().text());
    return false;
}

} // namespace

Rows snapshotRows(Db& db, const QString& sql, const QVariantList& params)
{
    db.ensureConnection();
    return db.query(sql, params);
}

bool EnsureConnection(Db& db)
{
    return readOr([&] { return db.ensureConnection(); }, false);
}

bool ExecSql(Db& db, const QString& sql, const QVariantList& params)
{
    return tryDb([&] {
        QSqlQuery q = db.exec(sql, params);
        // Only success counts here, so any rows are released unread.
        q.finish();
    });
}

QVariant QueryText(Db& db, const QString& sql, const QVariantList& params)
{
    return readOr(
        [&] {
            db.ensureConnection();
            QSqlQuery q = db.exec(sql, params);
            if (!firstRow(q))
                return emptyText();
            const QVariant value = q.value(0);
            return value.isNull() ? emptyText() : value;
        },
        emptyText());
}

double QueryScalar(Db& db, const QString& sql, const QVariantList& params)
{
    double result = 0;
    const Rows rows = readOr([&] { return snapshotRows(db, sql, params); }, Rows());
    for (int i = 0; i < rows.size(); ++i) {
        const QVariant& value = rows.at(i, 0);
        bool ok = false;
        const double number = value.isNull() ? 0 : value.toDouble(&ok);
        if (!ok)
            break;
        result = number;
    }
    return result;
}

QVariant QueryLastRowText(Db& db, const QString& sql, const QVariantList& params)
{
    const Rows rows = readOr([&] { return snapshotRows(db, sql, params); }, Rows());
    if (rows.isEmpty())
        return emptyText();
    const QVariant& value = rows.at(rows.size() - 1, 0);
    return value.isNull() ? emptyText() : value;
}

QVariant QuerySumOfFourFields(Db& db, const QString& sql, const QVariantList& params)
{
    return readOr(
        [&]() -> QVariant {
            db.ensureConnection();
            QSqlQuery q = db.exec(sql, params);
            if (!firstRow(q))
                return emptyText();
            // Guards the fixed loop below against a select with fewer than four columns.
            if (q.record().count() < 4)
                return emptyText();
            double sum = 0;
            for (int i = 0; i < 4; ++i) {
                const QVariant value = q.value(i);
                // 1.5, NULL, 2, 0 gives 3.5, and four NULLs give 0, not the empty text.
                if (value.isNull())
                    continue;
                bool ok = false;
                const double number = value.toDouble(&ok);
                if (!ok)
                    return emptyText();
                sum += number;
            }
            return sum;
        },
        emptyText());
}

bool RecordExists(Db& db, const QString& sql, const QVariantList& params)
{
    return readOr(
        [&] {
            db.ensureConnection();
            QSqlQuery q = db.exec(sql, params);
            return firstRow(q);
        },
        false);
}

bool RecordFound(Db& db, const QString& sql, const QVariantList& params)
{
    return RecordExists(db, sql, params);
}

} // namespace common
