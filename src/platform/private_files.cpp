/*
 * Creates folders and files that only their owner can use, by calling POSIX directly. Files get
 * their mode in the call that creates them, so there is no moment when others could open them.
 * Folders are made or narrowed, then checked.
 */
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The permission bits of group and others, which a private folder must not have.
constexpr mode_t kOwnerOnly = S_IRWXG | S_IRWXO;

int openNew(const QByteArray& name)
{
    int fd = -1;
    do {
        // O_EXCL makes an existing name, even a symbolic link, fail with EEXIST.
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    // write() may take only part of the bytes, so the rest is offered again from where it stopped.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

bool makePrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Clears the bits of group and others and keeps the rest: 0755 becomes 0700.
    if ((info.st_mode & kOwnerOnly) != 0 && ::chmod(name.constData(), info.st_mode & 07700) != 0)
        return false;
    return true;
}

bool createPrivateFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = openNew(name);
    if (fd >= 0)
        return ::close(fd) == 0;
    return errno == EEXIST;
}

bool writeNewPrivateFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = openNew(name);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close() can report a late write error, so it counts too, and the incomplete file is removed.
    if (::close(fd) != 0 || !written) {
        ::unlink(name.constData());
        return false;
    }
    return true;
}

} // namespace platform
