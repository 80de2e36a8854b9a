#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Another account (nobody) in a folder both may write, as on an office
// share of mode 0777 without the sticky bit: every entry that appears in the
// folder, file or folder alike, but the names it spares, it moves aside
// ("<name>.aside") and puts a link to `victim` under the name, at once. It
// runs as its own process under that account until it goes, so that the
// folders the program keeps to itself keep it out as they would keep out
// anyone else. Needs to start as root (the tests do).
class OtherAccount {
public:
    static constexpr uid_t kUid = 65534;

    OtherAccount(const QString& folder, const QString& victim, const QStringList& spared = {})
    {
        const QByteArray where = QFile::encodeName(folder);
        const QByteArray target = QFile::encodeName(victim);
        QByteArrayList spare;
        for (const QString& name : spared)
            spare << QFile::encodeName(name);
        int channel[2];
        if (::geteuid() != 0 || ::pipe2(channel, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(channel[0]);
            run(where, target, spare, channel[1]);
        }
        ::close(channel[1]);
        told_ = channel[0];
        // Watching once it says so.
        char ready = 0;
        pollfd wait{told_, POLLIN, 0};
        watching_ = pid_ > 0 && ::poll(&wait, 1, 5000) == 1 && ::read(told_, &ready, 1) == 1 && ready == 'r';
    }
    ~OtherAccount()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (told_ >= 0)
            ::close(told_);
    }
    OtherAccount(const OtherAccount&) = delete;
    OtherAccount& operator=(const OtherAccount&) = delete;

    bool watching() const { return watching_; }
    // The entries it swapped so far, after a short wait for the last one.
    int swaps()
    {
        pollfd wait{told_, POLLIN, 0};
        while (::poll(&wait, 1, 200) == 1) {
            char done = 0;
            if (::read(told_, &done, 1) != 1)
                break;
            swaps_ += done == 's';
        }
        return swaps_;
    }

private:
    // The child: no allocation after the fork, only system calls.
    [[noreturn]] static void run(const QByteArray& folder, const QByteArray& victim, const QByteArrayList& spared,
                                 int told)
    {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUid) != 0 || ::setuid(kUid) != 0)
            ::_exit(2);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, folder.constData(), IN_CREATE | IN_MOVED_TO) < 0)
            ::_exit(3);
        if (::write(told, "r", 1) != 1)
            ::_exit(4);
        char own[8][NAME_MAX + 1] = {};
        int next = 0;
        alignas(inotify_event) char buffer[16384];
        char path[PATH_MAX];
        char aside[PATH_MAX + 8];
        for (;;) {
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            if (got <= 0)
                continue;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                const char* name = event->len ? event->name : "";
                const size_t length = std::strlen(name);
                if (length == 0 || (length > 6 && std::strcmp(name + length - 6, ".aside") == 0))
                    continue;
                bool skip = false;
                for (const QByteArray& spare : spared)
                    skip = skip || spare == name;
                for (const auto& mine : own)
                    skip = skip || std::strcmp(mine, name) == 0;
                if (skip)
                    continue;
                std::snprintf(path, sizeof path, "%s/%s", folder.constData(), name);
                std::snprintf(aside, sizeof aside, "%s.aside", path);
                std::strncpy(own[next], name, NAME_MAX);
                next = (next + 1) % 8;
                ::rename(path, aside);
                if (::symlink(victim.constData(), path) == 0)
                    (void)!::write(told, "s", 1);
            }
        }
    }

    pid_t pid_ = -1;
    int told_ = -1;
    bool watching_ = false;
    int swaps_ = 0;
};
