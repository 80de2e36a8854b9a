#pragma once

// What this program keeps in a PostgreSQL server session, and the rules by
// which it stays the connection's own whatever stands between (a pooler
// that may lend the session out since the connection was made).
//
// The program keeps state there: prepared statements and work tables
// (settings it makes are its transaction's alone, SET LOCAL). Both are
// named with a tag drawn at random for the connection (ServerSession::tag;
// a work table by the login's connection's), so that no other
// session, another workstation's or one a pooler hands over, ever holds
// one of the same name: in a session not its own a statement of the
// connection can fail ("does not exist"), never run against another's
// rows or under another's statement.
//
// The session is proven the connection's own as it is made (behind a
// pooler, by a notice only a session kept for the connection can carry:
// Db::open); a transaction then by its BEGIN (the server process it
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
// What stays prepared is bounded (ServerSession below): what a day's work
// runs again stays, what runs once makes way, and a statement freed goes
// in the round trip that prepares another, so a day of pages leaves the
// server process as it was within a small bound.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <limits>
#include <list>
#include <optional>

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
//
// What stays prepared is what the day's work runs again. A text the
// session has not seen is prepared on trial (kOnTrialAtMost of them): run
// again while there, it is kept (kKeptAtMost, the least recently used
// making way); pushed out, it is remembered (kRememberedAtMost texts, the
// texts alone) and kept at once when it comes back. So a text run
// once (a report's one-off read, a list of lines of another length) never
// pushes out one that a save runs at each save. A statement pushed out is
// freed in the round trip of the next one prepared, and stays listed to be
// freed until a round trip has freed it.
class ServerSession {
public:
    // What a day's work runs again: the texts of every kind of money and
    // materials document's save (some 90), a window's reads, a report's
    // pages. Within what a connection may cost the server: a save's
    // statement costs it some 120 KB kept (its plans), and a connection's
    // process is to stay within 24 MB (bench/mixed_day_bench.cpp measures
    // both, and the memory with this many kept).
    static constexpr int kKeptAtMost = 128;
    static constexpr int kOnTrialAtMost = 16;
    static constexpr int kRememberedAtMost = 2048;

    ServerSession();

    // Drawn at random for each connection made (renew): unlike names that
    // every program gives alike (Qt's PostgreSQL driver names its first
    // qpsqlpstmt_1), no two programs, nor two connections of one, nor a
    // connection and the one made again after it, give the same.
    const QString& tag() const { return tag_; }
    // A new connection: a tag of its own, nothing kept.
    void renew();
    // A name no other session holds (a statement's, a channel's).
    QString newName();

    // The server process the connection was made in, as the server names
    // it: every transaction of the connection runs there, or the server
    // session is not the connection's own (a pooler hands it to others).
    // 0 until the connection has learnt it.
    int process() const { return process_; }
    void setProcess(int pid) { process_ = pid; }

    // The statement prepared for `sql`, now the most recently used.
    std::optional<QString> kept(const QString& sql);
    // `name` is prepared for `sql` in the session now (its PREPARE went
    // through): on trial, or kept where the text came back.
    void prepared(const QString& sql, const QString& name);
    // The statement of `sql` is not to be run again: freed.
    void drop(const QString& sql);
    // The statement of `sql` is not in the session (it was never there, or
    // went with a failure): forgotten, not freed.
    void lost(const QString& sql);
    // The statements to free, to go in front of the next PREPARE; each
    // stays listed until freed() says a round trip freed it.
    const QStringList& frees() const { return frees_; }
    void freed(const QString& name) { frees_.removeAll(name); }
    // The session is gone, and what it kept with it.
    void forget();
    int keptCount() const { return int(statements_.size()); }
    // Every statement prepared is kept, whatever their number: a
    // benchmark's yardstick of statements prepared once.
    void keepEvery()
    {
        keptAtMost_ = std::numeric_limits<int>::max();
        onTrialAtMost_ = std::numeric_limits<int>::max();
    }

private:
    enum class Place { OnTrial, Kept };
    struct Statement {
        QString name;
        Place place;
        std::list<QString>::iterator use;
    };
    void pushOut(Place place);
    void remember(const QString& sql);
    std::list<QString>& listOf(Place place) { return place == Place::Kept ? kept_ : onTrial_; }

    QString tag_;
    qint64 count_ = 0;
    int process_ = 0;
    int keptAtMost_ = kKeptAtMost;
    int onTrialAtMost_ = kOnTrialAtMost;
    std::list<QString> kept_;      // texts, the most recently used first
    std::list<QString> onTrial_;   // texts, the newest first
    QHash<QString, Statement> statements_;
    std::list<QString> remembered_;   // texts pushed out, the most recently first
    QHash<QString, std::list<QString>::iterator> rememberedAt_;
    QStringList frees_;
};

} // namespace platform
