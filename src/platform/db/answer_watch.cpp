#include "platform/db/answer_watch.h"

#include <QDebug>

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
    int socket = -1;
    std::chrono::milliseconds bound{0};
    Clock::time_point since;
    bool ended = false;
};

// The one watching thread. A socket is ended under the same lock that a
// ticket takes to finish, so it is never touched once its call came back
// (by then it may be closed and its number another file's).
class Watcher {
public:
    static Watcher& instance()
    {
        static Watcher watcher;
        return watcher;
    }

    int add(int socket, qint64 boundMs)
    {
        std::lock_guard lock(mutex_);
        const int id = ++lastId_;
        const Clock::time_point now = Clock::now();
        watched_[id] = {socket, std::chrono::milliseconds(boundMs), now, false};
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        // Every statement comes by here: the thread is woken only when this
        // bound falls due before the time it already sleeps until. Woken
        // once a statement, it cost a short page of the query panel about a
        // tenth of its time on a workstation of two cores.
        if (boundMs > 0 && now + std::chrono::milliseconds(boundMs) < wakeAt_)
            changed_.notify_all();
        return id;
    }
    void remove(int id)
    {
        std::lock_guard lock(mutex_);
        watched_.erase(id);
    }
    void renew(int id)
    {
        std::lock_guard lock(mutex_);
        if (auto it = watched_.find(id); it != watched_.end())
            it->second.since = Clock::now();
    }
    void giveUp(int id)
    {
        std::lock_guard lock(mutex_);
        if (auto it = watched_.find(id); it != watched_.end())
            end(it->second, "given up by the user");
    }
    bool ended(int id)
    {
        std::lock_guard lock(mutex_);
        auto it = watched_.find(id);
        return it != watched_.end() && it->second.ended;
    }

private:
    ~Watcher()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        if (thread_.joinable())
            thread_.join();
    }

    static void end(Watched& w, const char* why)
    {
        if (w.ended)
            return;
        w.ended = true;
        qWarning("no answer from the database server (%s): the connection is ended", why);
        ::shutdown(w.socket, SHUT_RDWR);
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            Clock::time_point next = Clock::time_point::max();
            const Clock::time_point now = Clock::now();
            for (auto& [id, w] : watched_) {
                if (w.ended || w.bound.count() <= 0)
                    continue;
                const Clock::time_point due = w.since + w.bound;
                if (due <= now)
                    end(w, "past its bound");
                else
                    next = std::min(next, due);
            }
            wakeAt_ = next;
            if (next == Clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, Watched> watched_;
    std::thread thread_;
    int lastId_ = 0;
    bool stopping_ = false;
    // When the thread wakes by itself next: a bound due later is seen then.
    // Until the thread first runs it sleeps until nothing is due at all.
    Clock::time_point wakeAt_ = Clock::time_point::max();
};

} // namespace

AnswerWatch::AnswerWatch(int socket, qint64 boundMs)
    : id_(socket >= 0 ? Watcher::instance().add(socket, boundMs) : 0)
{
}

AnswerWatch::~AnswerWatch()
{
    if (id_)
        Watcher::instance().remove(id_);
}

void AnswerWatch::renew()
{
    if (id_)
        Watcher::instance().renew(id_);
}

void AnswerWatch::giveUp()
{
    if (id_)
        Watcher::instance().giveUp(id_);
}

bool AnswerWatch::ended() const
{
    return id_ && Watcher::instance().ended(id_);
}

} // namespace platform
