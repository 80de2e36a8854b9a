#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A file system of its own for the fixture's life, mounted in a folder of
// its own: a tmpfs of `bytes` that can be filled up, or one mounted
// read-only. Mounting needs root (CAP_SYS_ADMIN): elsewhere mounted() is
// false and why() says so.
class SmallDisk {
public:
    enum class Access { Writable, ReadOnly };

    explicit SmallDisk(qint64 bytes = 256 * 1024, Access access = Access::Writable)
    {
        if (!place_.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        const unsigned long flags = MS_NOSUID | MS_NODEV | (access == Access::ReadOnly ? MS_RDONLY : 0);
        mounted_ = ::mount("quarrow-small-disk", where().constData(), "tmpfs", flags, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(where().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    static const char* why() { return "mounting a small file system needs root (CAP_SYS_ADMIN)"; }
    QString path() const { return place_.path(); }
    QString filePath(const QString& name) const { return place_.filePath(name); }

    // Fills what room is left with a file of the disk's own (".filler").
    bool fill() const
    {
        const int fd = ::open(QFile::encodeName(filePath(".filler")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        ssize_t written = 0;
        do {
            written = ::write(fd, block, sizeof block);
        } while (written > 0);
        // The last partial page.
        while (::write(fd, block, 1) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    QByteArray where() const { return QFile::encodeName(place_.path()); }

    QTemporaryDir place_;
    bool mounted_ = false;
};
