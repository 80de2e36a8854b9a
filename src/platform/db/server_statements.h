#pragma once

// How a statement reaches a PostgreSQL server session that a pooler may
// have lent to others since the connection was made.
//
// The program keeps state in its server session: prepared statements, work
// tables and settings. A transaction is proven to run there by its BEGIN
// (the server process it names), and a pooler keeps it there until it ends.
// A statement outside a transaction has no BEGIN: a pooler turned to lend
// sessions between statements may run it in another workstation's session,
// against that one's work table of the same name, or under that one's
// prepared statement of the same name. So outside a transaction nothing of
// the session is used unproven:
//   - a statement with values, or a read, runs as a prepared statement of
//     its own name (no other program's session has one of that name); it
//     is prepared in the same round trip as a guard that fails unless the
//     session is the connection's own, and run by that name, which any
//     other session answers "does not exist";
//   - any other statement (a work table's DROP or CREATE) rides behind the
//     same guard in its own round trip, and does not run when it fails.
// Either way no round trip is added.

#include <QString>
#include <QVariantList>

class QSqlDriver;

namespace platform {

// How a statement with no values goes outside a transaction.
enum class SessionUse {
    Prepared,   // a read or a write of rows: prepared by name, run by name
    Guarded,    // behind the guard, in one round trip
    Direct,     // as it is: the ends of transactions, statements that show
                // something (EXPLAIN, SHOW) and those no transaction block
                // may hold (VACUUM, CREATE DATABASE, ALTER SYSTEM, ...)
};
SessionUse sessionUseOf(const QString& sql);

// A statement that fails unless it runs in server process `pid`; its
// failure names the process it ran in.
QString sessionGuard(int pid);
// Whether a failure is that guard's.
bool failedSessionGuard(const QString& detail);
// The SQLSTATE of a prepared statement the session does not have.
inline const QString kNoSuchStatement = QStringLiteral("26000");
// The SQLSTATE of a prepared read whose table was made again with other
// columns since ("cached plan must not change result type").
inline const QString kResultTypeChanged = QStringLiteral("0A000");

// The names of one connection's prepared statements: unlike the driver's
// own (every program's first is qpsqlpstmt_1), no two programs, nor two
// connections of one, give the same.
class StatementNames {
public:
    StatementNames();
    QString next();

private:
    QString tag_;
    qint64 count_ = 0;
};

// PREPARE of `sql` under `name`, its '?' numbered as the driver numbers them.
QString prepareStatement(const QString& name, const QString& sql);
// EXECUTE of `name` with `values` written as the driver writes them for its
// own prepared statements.
QString executeStatement(const QString& name, const QVariantList& values, const QSqlDriver& driver);

} // namespace platform
