#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>

namespace platform {

// Bounds how long the program waits for the server, and lets the user give
// up meanwhile. Every wait of a PostgreSQL connection of the program's (its
// login, each answer, each row of a long read) polls the connection's own
// socket, the one the client library names, through the watch in force: a
// peer that keeps the link open and sends nothing (a relay that stalls, a
// server process that froze, a pooler that queues the connection) holds
// nobody past the bound, whatever the link's own timeouts do. Past the bound
// or given up, the wait comes back unanswered and the connection is ended
// by the thread that waits, the only one that touches it; the lost
// connection is handled as any other.
//
// A watch covers one call (`boundMs` 0: no bound, only a give-up).
class AnswerWatch {
public:
    explicit AnswerWatch(qint64 boundMs);
    ~AnswerWatch();
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    // The waiting goes on, from now (a row of a long read came).
    void renew();
    // The user gave up (any thread): the wait in progress comes back at once,
    // and so does any later one.
    void giveUp();

    // Waits until `socket` is ready for `events` (poll's POLLIN, POLLOUT),
    // at most `atMostMs` more where that is given (>= 0): true once it is;
    // false past the bound or once given up (ended() then says so), or past
    // `atMostMs` (ended() does not).
    bool waitFor(int socket, short events, qint64 atMostMs = -1);

    // Whether the bound or a give-up ended a wait.
    bool ended() const { return ended_.load(); }
    // Whether that was the user's give-up.
    bool givenUp() const { return givenUp_.load(); }
    qint64 boundMs() const { return boundMs_; }

private:
    using Clock = std::chrono::steady_clock;
    const qint64 boundMs_;
    std::atomic<Clock::rep> since_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> givenUp_{false};
    int wake_ = -1;   // an eventfd the give-up writes to
};

} // namespace platform
