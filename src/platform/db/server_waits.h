#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// How long the server may keep a workstation waiting, and how long it keeps
// what a workstation that went silent holds. The server is told these by
// each session for itself at connect (a server set up by hand is covered
// too; tools/setup-server makes the same values the server's defaults), and
// the program holds its own calls to them.
//
// The program's own work must never be cut by them: it asks the user
// nothing while a transaction is open and computes between two statements
// of one for milliseconds, so only a workstation that is gone leaves a
// transaction idle; a save holds its locks for well under a second, so only
// a stuck or vanished one keeps another waiting for seconds. What runs long
// legitimately is exempt: the schema build lifts the statement and lock
// bounds for its own transactions (Db::LongWork), pg_dump and pg_restore
// lift them for their own sessions.
struct ServerWaits {
    // A transaction idle this long is ended by the server, and its locks go
    // with it: a workstation switched off in the middle of a save frees the
    // number counter and the stock rows it held within seconds, not hours.
    int idleInTransactionMs = 15000;
    // A statement waits this long for another session's lock, then fails
    // (SQLSTATE 55P03) and its save says so plainly. Longer than the idle
    // bound above, so that a save waiting on a vanished workstation's lock
    // still goes through once the server ends that workstation's
    // transaction; a live one holding a lock this long is stuck.
    int lockMs = 20000;
    // One statement runs at most this long on the server: far above any
    // read of this program on years of data, and what lets the program bound
    // its own wait for an answer (below).
    int statementMs = 180000;
    // While a statement runs, the server looks this often whether its
    // workstation is still there, and ends the statement when it is not.
    int clientCheckMs = 5000;
    // The server's side of the link: probes after this many idle seconds,
    // this far apart, given up after so many unanswered, and data it sent
    // left unacknowledged this long given up too.
    int keepaliveIdleS = 10;
    int keepaliveIntervalS = 5;
    int keepaliveCount = 3;
    int tcpUserTimeoutMs = 20000;

    // The program's side. A call that must answer at once (BEGIN, COMMIT,
    // ROLLBACK, a savepoint, the keep-alive probe, asking what became of a
    // transaction) is given up after this: the link is ended, and the lost
    // connection is handled as any other. A statement is given up once the
    // server would have ended it itself and said so (statementMs) and this
    // much more has passed without a word: a peer that keeps the link open
    // and answers nothing (a relay that stalls, a server whose process
    // froze) holds nobody without end.
    int controlAnswerMs = 20000;
    int answerMarginMs = 15000;
    // A connection is let in (its login, on each server of the host line)
    // within this or given up: the client tools are given the same
    // (kConnectTimeoutS).
    int loginMs = 10000;
    // A wait this long is shown to the user (who may give it up).
    int noticeMs = 800;
    // Behind a pooler, the notice that proves the connection's server
    // session its own at open (server_session.h) comes within a round trip
    // of the link where the pooler keeps the session; this long without
    // it, the pooler is one that lends sessions out.
    int sessionNoticeMs = 3000;

    int statementAnswerMs() const { return statementMs + answerMarginMs; }
};

// What each session of the program sets for itself at connect, as
// set_config calls for one SELECT (the collation check rides along):
// the bounds above, the server's keepalives where it has them.
QString postgresSessionSettings(const ServerWaits& waits);

// One wait on the server that has lasted long enough to be shown. Handed to
// the program's wait host on the thread that waits; the call itself runs on
// another thread meanwhile, so the host may run an event loop until done().
class ServerWait {
public:
    virtual ~ServerWait() = default;
    // True once the call has come back (answered, failed or given up).
    virtual bool done() const = 0;
    virtual qint64 waitedMs() const = 0;
    // Whether giving up can still stop the work. Not once a COMMIT is out:
    // the server may store it whatever this side does, and what became of
    // it is known only when the server answers (or is asked on a new
    // connection); nor while that is asked.
    virtual bool canGiveUp() const = 0;
    // The user gives up: the link is ended at once, the call comes back
    // failed, and the lost connection is handled as any other.
    virtual void giveUp() = 0;
};
// Shows a wait and returns once it is done() (a dialog with 放弃等待 where
// giving up can stop the work, in the program); installed with
// Db::setWaitHost.
using ServerWaitHost = std::function<void(ServerWait&)>;

} // namespace platform
