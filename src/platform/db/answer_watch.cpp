/*
 * Each wait loops around poll over the caller's socket and an eventfd. Every turn checks the
 * give-up flag, then the bound, then the caller's own limit, and works out the timeout afresh, so
 * a renewed start time counts from the next turn.
 */
#include "platform/db/answer_watch.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace platform {

AnswerWatch::AnswerWatch(qint64 boundMs)
    : boundMs_(boundMs), since_(Clock::now().time_since_epoch().count()), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

AnswerWatch::~AnswerWatch()
{
    if (wake_ >= 0)
        ::close(wake_);
}

void AnswerWatch::renew()
{
    since_ = Clock::now().time_since_epoch().count();
}

void AnswerWatch::giveUp()
{
    // The flag is set before the write: a waiter woken by the eventfd goes round the loop and must
    // find it true.
    givenUp_ = true;
    if (wake_ >= 0) {
        const eventfd_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    }
}

bool AnswerWatch::waitFor(int socket, short events, qint64 atMostMs)
{
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (givenUp_) {
            ended_ = true;
            return false;
        }
        qint64 waitMs = -1;
        if (boundMs_ > 0) {
            const Clock::time_point due = Clock::time_point(Clock::duration(since_.load())) + std::chrono::milliseconds(boundMs_);
            const qint64 left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            if (left <= 0) {
                ended_ = true;
                return false;
            }
            waitMs = left;
        }
        if (atMostMs >= 0) {
            const qint64 left =
                atMostMs - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            if (left <= 0)
                return false;
            waitMs = waitMs < 0 ? left : std::min(waitMs, left);
        }
        pollfd watched[2] = {{socket, events, 0}, {wake_, POLLIN, 0}};
        const int timeout = waitMs < 0 ? -1 : int(std::min<qint64>(waitMs, std::numeric_limits<int>::max()));
        const int ready = ::poll(watched, wake_ >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR)
            return false;
        // Only the socket's events count as an answer. Errors and hang-ups, which poll reports
        // unasked, count too and return true, so the caller meets them on its next read or write.
        // A wake-up by the eventfd alone goes round again.
        if (ready > 0 && watched[0].revents != 0)
            return true;
    }
}

} // namespace platform
