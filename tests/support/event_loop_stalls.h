#pragma once

// What a user notices of a program that waits: not how many times a busy
// machine got round to its timers, but whether a window ever stood still long
// enough to look frozen. The longest gap between two deliveries (of a timer,
// a paint) from the start to the end of a wait measures that, and it holds on
// a loaded machine: a scheduler that is slow to run the process stretches
// every gap a little, a blocked event loop stretches one gap to the whole
// wait.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// What a loaded two-core machine running the sanitized build adds to the
// longest the program itself keeps its event loop still (a few tenths of a
// second at a load of thirty).
inline constexpr qint64 kLoadSlackMs = 700;

// The longest a window may stand still while the program waits, where the
// program holds its event loop `heldMs` by design (a server's answer is
// awaited that long before the wait is shown). A test measures it over a wait
// several times as long, so that a loop blocked for the wait cannot pass.
inline constexpr qint64 noticeableStallMs(qint64 heldMs = 0)
{
    return heldMs + kLoadSlackMs;
}

// The longest gap between the deliveries noted, the gaps from the start to the
// first and from the last to the end included: nothing delivered at all is
// one gap as long as the whole time.
class LongestGap {
public:
    LongestGap() { clock_.start(); }

    void note()
    {
        if (stopped_)
            return;
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    // Ends the measurement here: what comes later counts no more.
    void stop()
    {
        note();
        stopped_ = true;
    }

    // The longest gap so far, the one still open included.
    qint64 longestMs() const { return stopped_ ? longest_ : std::max(longest_, clock_.elapsed() - last_); }
    qint64 elapsedMs() const { return clock_.elapsed(); }

private:
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    bool stopped_ = false;
};

// The event loop's longest stall: a timer due every few milliseconds notes
// each time it is delivered.
class EventLoopStalls : public LongestGap {
public:
    explicit EventLoopStalls(int intervalMs = 20)
    {
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { note(); });
        timer_.start();
    }

    void stop()
    {
        timer_.stop();
        LongestGap::stop();
    }

private:
    QTimer timer_;
};
