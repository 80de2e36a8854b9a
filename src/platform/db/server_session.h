#pragma once

// What this program keeps in a PostgreSQL server session, and the rules by
// which it stays the connection's own whatever stands between (a pooler
// that may lend the session out since the connection was made).
//
// The program keeps state there: prepared statements and work tables
// (settings it makes are its transaction's alone, SET LOCAL). Both are
// named with a tag drawn at random for the connection, so that no other
// session, another workstation's or one a pooler hands over, ever holds
// one of the same name: in a session not its own a statement of the
// connection can fail ("does not exist"), never run against another's
// rows or under another's statement.
//
// The session is proven the connection's own as it is made (behind a
// pooler, by a notice only a session kept for the connection can carry:
// sessionLentOut); a transaction then by its BEGIN (the server process it
// names), and a pooler keeps it there until it ends. A statement outside a
// transaction has no BEGIN, so nothing of the session is used unproven
// there:
//   - a statement with values, or a read, runs as a prepared statement of
//     its own name; the first time it is prepared and run in one round trip
//     behind a guard that fails unless the session is the connection's own,
//     and from then on run by that name, which any other session answers
//     "does not exist";
//   - any other statement (a work table's DROP or CREATE) rides behind the
//     same guard in its own round trip, and does not run when it fails.
// Either way no round trip is added.
//
// What stays prepared is bounded (ServerSession::kKeptAtMost): the least
// recently used statement is freed as another is prepared, in the same
// round trip, so a day of pages leaves the server process as it was
// within a small bound.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <list>
#include <optional>

class QSqlDatabase;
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

// What one connection keeps in its server session, by name: the tag of
// its names, and the statements it keeps prepared there.
class ServerSession {
public:
    // A save runs a few dozen texts, a window's reads a few dozen more:
    // these stay prepared while the least used make way.
    static constexpr int kKeptAtMost = 64;

    ServerSession();

    // Drawn at random for the connection: unlike the driver's own names
    // (every program's first is qpsqlpstmt_1), no two programs, nor two
    // connections of one, give the same.
    const QString& tag() const { return tag_; }
    // A name no other session holds (a statement's, a channel's).
    QString newName();
    // `name` is prepared in the session now.
    void prepared(const QString& name) { live_.insert(name); }

    // The server process the connection was made in, as the server names
    // it: every transaction of the connection runs there, or the server
    // session is not the connection's own (a pooler hands it to others).
    // 0 until the connection has learnt it.
    int process() const { return process_; }
    void setProcess(int pid) { process_ = pid; }

    // The statement kept prepared for `sql`, now the most recently used.
    std::optional<QString> kept(const QString& sql);
    // `name` is prepared for `sql`; past the bound the least recently used
    // is freed with the next prepare (firstRun).
    void keep(const QString& sql, const QString& name);
    // The statement of `sql` is not to be run again (it failed): freed
    // with the next prepare.
    void drop(const QString& sql);
    // A statement prepared for one run is done with: the same.
    void release(const QString& name);
    // The statements that prepare `sql` under a new name and run it with
    // `values`, to go in one round trip: the guard where the session is
    // not proven yet (`proven` false), the statements to free (counted
    // freed), the PREPARE and its EXECUTE, whose answer is the last.
    struct FirstRun {
        QString name;
        QStringList statements;
    };
    FirstRun firstRun(const QString& sql, const QVariantList& values, const QSqlDriver& driver, bool proven);
    // The session is gone, and what it kept with it.
    void forget();
    int keptCount() const { return int(statements_.size()); }

private:
    struct Kept {
        QString name;
        std::list<QString>::iterator use;
    };
    QString tag_;
    qint64 count_ = 0;
    int process_ = 0;
    std::list<QString> uses_;   // texts, the most recently used first
    QHash<QString, Kept> statements_;
    QStringList frees_;
    QSet<QString> live_;   // prepared in the session as it is now
};

// Why the server session `own` was made in (server process `pid`) is not
// its own for as long as it lasts, as `second` (another connection to the
// same host) finds; empty when it is. Each call waits `answerMs` at most,
// the notice `noticeMs`.
//
// `own` listens on a channel of its own name and `second` notifies it,
// while `own` sends nothing: a notice reaches a client only through a
// server process linked to it. A pooler that keeps a process per client
// forwards it at once; one that lends processes between transactions or
// statements has none linked to an idle client, and the process that
// listens either drops out of the pool (its notice unasked for) or hands
// the notice to whichever client holds it then. However busy the pool, the
// notice never comes by chance.
QString sessionLentOut(QSqlDatabase& own, QSqlDatabase& second, int pid, const QString& channel, int answerMs,
                       int noticeMs);

// PREPARE of `sql` under `name`, its '?' numbered as the driver numbers them.
QString prepareStatement(const QString& name, const QString& sql);
// EXECUTE of `name` with `values` written as the driver writes them for its
// own prepared statements.
QString executeStatement(const QString& name, const QVariantList& values, const QSqlDriver& driver);

} // namespace platform
