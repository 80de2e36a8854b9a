#include "platform/db/answer_watch.h"

#include <QDebug>
#include <QDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kLookAgain{200};

// The sockets of the process by their inode, which, unlike their
// numbers, no later socket takes.
std::map<ino_t, int> socketsOfProcess()
{
    std::map<ino_t, int> sockets;
    const QStringList numbers = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& number : numbers) {
        struct stat st {};
        const int fd = number.toInt();
        if (::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode))
            sockets[st.st_ino] = fd;
    }
    return sockets;
}

// Whether `fd` is connected to a server at `port`: a TCP port, or a socket
// file named as PostgreSQL names it (.s.PGSQL.<port>).
bool connectedToPort(int fd, int port)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return false;
    switch (peer.ss_family) {
    case AF_INET:
        return ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port) == port;
    case AF_INET6:
        return ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port) == port;
    case AF_UNIX:
        return QString::fromLocal8Bit(reinterpret_cast<const sockaddr_un&>(peer).sun_path)
            .endsWith(QStringLiteral("/.s.PGSQL.%1").arg(port));
    default:
        return false;
    }
}

struct Watched {
    int socket = -1;
    std::chrono::milliseconds bound{0};
    Clock::time_point since;
    bool ended = false;
    // A connection being made: its port, and the sockets there were before.
    int port = 0;
    std::set<ino_t> before;
    bool unfound = false;   // past its end, its socket not found yet
};

// The one socket to `w.port` made since the watch was; -1 where none or
// more than one was.
int madeSince(const Watched& w)
{
    int found = -1;
    for (const auto& [inode, fd] : socketsOfProcess()) {
        if (w.before.count(inode) || !connectedToPort(fd, w.port))
            continue;
        if (found >= 0)
            return -1;
        found = fd;
    }
    return found;
}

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

    int add(Watched watched, qint64 boundMs)
    {
        std::lock_guard lock(mutex_);
        const int id = ++lastId_;
        const Clock::time_point now = Clock::now();
        watched.bound = std::chrono::milliseconds(boundMs);
        watched.since = now;
        watched_[id] = std::move(watched);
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
        auto it = watched_.find(id);
        if (it == watched_.end())
            return;
        end(it->second, "given up by the user");
        if (!it->second.ended) {
            // Looked for again by the thread until found.
            it->second.bound = std::chrono::milliseconds(1);
            it->second.since = Clock::now() - it->second.bound;
            changed_.notify_all();
        }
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

    // A connection being made is found as it is now: its call has not come
    // back, so the client library holds its socket open.
    static void end(Watched& w, const char* why)
    {
        if (w.ended)
            return;
        const int socket = w.port > 0 ? madeSince(w) : w.socket;
        if (socket < 0) {
            if (!w.unfound)
                qWarning("no answer from the database server (%s): no one socket of the connection found yet", why);
            w.unfound = true;
            return;
        }
        w.ended = true;
        qWarning("no answer from the database server (%s): the connection is ended", why);
        ::shutdown(socket, SHUT_RDWR);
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
                // A connection's socket not found yet is looked for again.
                if (!w.ended)
                    next = std::min(next, due <= now ? now + kLookAgain : due);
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
{
    if (socket < 0)
        return;
    Watched watched;
    watched.socket = socket;
    id_ = Watcher::instance().add(std::move(watched), boundMs);
}

AnswerWatch::AnswerWatch(Connecting connecting, qint64 boundMs)
{
    Watched watched;
    watched.port = connecting.port;
    for (const auto& socket : socketsOfProcess())
        watched.before.insert(socket.first);
    id_ = Watcher::instance().add(std::move(watched), boundMs);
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
