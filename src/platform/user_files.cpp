#include "platform/user_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The file's name inside the program's own folder.
constexpr char kScratchFile[] = "file";

// Read, not set: umask(2) only changes the mask, and setting it back
// leaves a moment in which another thread creates its files under the
// wrong one. Where the kernel does not tell it, the file stays the
// owner's alone.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask & 0777);
        }
    }
    return 077;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray procName(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

int retried(const auto& call)
{
    int result = -1;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// Removes the empty folder whose handle is `fd` from the folder `parentFd`,
// under `name` or, when another account renamed it meanwhile, under
// whatever name it bears now: it never stays behind.
void removeFolder(int parentFd, const QByteArray& name, int fd)
{
    struct stat own {};
    if (::fstat(fd, &own) != 0)
        return;
    struct stat named {};
    if (::fstatat(parentFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, own)) {
        ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR);
        return;
    }
    const int listing = ::openat(parentFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        // Folders only, each asked for itself: a listing's inode numbers
        // are not those of every file system's stat.
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat found {};
        if (::fstatat(parentFd, entry->d_name, &found, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(found, own)) {
            ::unlinkat(parentFd, entry->d_name, AT_REMOVEDIR);
            break;
        }
    }
    ::closedir(entries);
}

} // namespace

UserFile::UserFile(const QString& path, FileAccess access, ExistingFile existing)
    : path_(path), access_(access), existing_(existing)
{
    const QFileInfo info(path);
    folder_ = info.absolutePath();
    name_ = QFile::encodeName(info.fileName());
    if (path.trimmed().isEmpty() || name_.isEmpty() || name_ == "." || name_ == "..") {
        fail(UserFileFailure::IsFolder, QStringLiteral("“%1”是文件夹，不是文件").arg(path));
        return;
    }
    // The folder is the one the user chose, wherever its path leads.
    folderFd_ = retried([&] { return ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (folderFd_ < 0) {
        fail(UserFileFailure::NoFolder, QStringLiteral("文件夹“%1”不存在").arg(folder_));
        return;
    }
    struct stat there {};
    if (::fstatat(folderFd_, name_.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(there.st_mode)) {
            fail(UserFileFailure::IsFolder, QStringLiteral("“%1”是文件夹，不是文件").arg(path));
            return;
        }
        if (existing_ == ExistingFile::Refuse) {
            fail(UserFileFailure::Exists, QStringLiteral("文件已经存在：%1").arg(path));
            return;
        }
    }
    fd_ = retried([&] { return ::openat(folderFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR); });
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system that makes no file without a name (a network share,
        // say): the file is named from the start, in the program's own folder.
        if (!makeScratchFolder())
            return;
        fd_ = retried([&] {
            return ::openat(scratchFd_, kScratchFile, O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
        });
        named_ = fd_ >= 0;
    }
    if (fd_ < 0) {
        fail(UserFileFailure::Unwritable, QStringLiteral("无法在“%1”中写入文件").arg(folder_));
        return;
    }
    // Writable by its owner through its name under /proc whatever the
    // umask took from it.
    ::fchmod(fd_, S_IRUSR | S_IWUSR);
}

UserFile::~UserFile()
{
    if (scratchFd_ >= 0 && named_ && !placed_)
        ::unlinkat(scratchFd_, kScratchFile, 0);
    removeScratchFolder();
    if (fd_ >= 0)
        ::close(fd_);
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

QString UserFile::openName() const
{
    return QString::fromLatin1(procName(fd_));
}

bool UserFile::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        const ssize_t written = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += written;
    }
    if (done == bytes.size())
        return true;
    return fail(UserFileFailure::Unwritable, QStringLiteral("无法写入“%1”").arg(path_));
}

bool UserFile::fail(UserFileFailure failure, const QString& problem)
{
    failure_ = failure;
    problem_ = problem;
    return false;
}

// A folder of the program's own in the chosen one, under a name nobody can
// have chosen first; it is taken only when it is this account's and closed
// to all others, so that no one else can have put anything in it.
bool UserFile::makeScratchFolder()
{
    for (int attempt = 0; attempt < 16 && scratchFd_ < 0; ++attempt) {
        scratchName_ = QByteArrayLiteral(".saving-")
                     + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        if (::mkdirat(folderFd_, scratchName_.constData(), S_IRWXU) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        // Between the two steps another account can rename the new folder
        // and put its own entry under the name: that is no folder to use.
        // Ours then stays behind where it was moved, empty.
        scratchFd_ = ::openat(folderFd_, scratchName_.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat own {};
        if (scratchFd_ < 0 || ::fstat(scratchFd_, &own) != 0 || own.st_uid != ::geteuid() || (own.st_mode & 077)) {
            if (scratchFd_ >= 0)
                ::close(scratchFd_);
            scratchFd_ = -1;
            return fail(UserFileFailure::Unsafe, kUnsafeFolder.arg(folder_));
        }
    }
    if (scratchFd_ < 0)
        return fail(UserFileFailure::Unwritable, QStringLiteral("无法在“%1”中写入文件").arg(folder_));
    return true;
}

void UserFile::removeScratchFolder()
{
    if (scratchFd_ < 0)
        return;
    removeFolder(folderFd_, scratchName_, scratchFd_);
    ::close(scratchFd_);
    scratchFd_ = -1;
}

bool UserFile::nameIsThisFile() const
{
    struct stat named {};
    struct stat open {};
    return ::fstatat(folderFd_, name_.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd_, &open) == 0
        && sameFile(named, open);
}

// Gives the file the chosen name: a file refused there is linked (which
// never replaces), a replaced one renamed from the program's folder (which
// replaces whatever bore the name, a link too, never what it led to).
bool UserFile::place()
{
    const auto cannotWrite = [&] {
        if (errno == EISDIR)
            return fail(UserFileFailure::IsFolder, QStringLiteral("“%1”是文件夹，不是文件").arg(path_));
        if (errno == EEXIST)
            return fail(UserFileFailure::Exists, QStringLiteral("文件已经存在：%1").arg(path_));
        return fail(UserFileFailure::Unwritable, QStringLiteral("无法写入“%1”").arg(path_));
    };
    if (existing_ == ExistingFile::Refuse) {
        const int linked = named_ ? ::linkat(scratchFd_, kScratchFile, folderFd_, name_.constData(), 0)
                                  : ::linkat(AT_FDCWD, procName(fd_).constData(), folderFd_, name_.constData(),
                                             AT_SYMLINK_FOLLOW);
        if (linked != 0)
            return cannotWrite();
        return true;
    }
    if (!named_) {
        if (!makeScratchFolder())
            return false;
        if (::linkat(AT_FDCWD, procName(fd_).constData(), scratchFd_, kScratchFile, AT_SYMLINK_FOLLOW) != 0)
            return cannotWrite();
        named_ = true;
    }
    if (::renameat(scratchFd_, kScratchFile, folderFd_, name_.constData()) != 0)
        return cannotWrite();
    named_ = false;
    return true;
}

bool UserFile::commit()
{
    if (fd_ < 0 || placed_)
        return placed_ && failure_ == UserFileFailure::None;
    const mode_t mode = access_ == FileAccess::User ? (0666 & ~currentUmask()) : (S_IRUSR | S_IWUSR);
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0)
        return fail(UserFileFailure::Unwritable, QStringLiteral("无法写入“%1”").arg(path_));
    const bool put = place();
    // A file linked into place keeps its scratch name too; one that could
    // not be placed goes.
    if (named_) {
        ::unlinkat(scratchFd_, kScratchFile, 0);
        named_ = false;
    }
    removeScratchFolder();
    if (!put)
        return false;
    placed_ = true;
    // Another account may have put its own file under the name after the
    // rename: the user is not told his file is there when it is not.
    if (!nameIsThisFile())
        return fail(UserFileFailure::Unsafe, kUnsafeFolder.arg(folder_));
    return true;
}

bool writeUserFile(const QString& path, const QByteArray& bytes, FileAccess access, ExistingFile existing,
                   QString* error)
{
    UserFile file(path, access, existing);
    if (file.isOpen() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.problem();
    return false;
}

bool copyToUserFile(const QString& source, const QString& path, ExistingFile existing, QString* error)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取文件：%1").arg(source);
        return false;
    }
    return writeUserFile(path, from.readAll(), FileAccess::User, existing, error);
}

} // namespace platform
