#include "platform/user_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

// The file's name inside the program's own folder.
constexpr char kScratchFile[] = "file";
// What a writer leaves beside a file it makes by name (SQLite's journals).
constexpr const char* kWritersLeavings[] = {"file-journal", "file-wal", "file-shm"};

void removeWritersLeavings(int scratchFd)
{
    for (const char* leaving : kWritersLeavings)
        if (scratchFd >= 0)
            ::unlinkat(scratchFd, leaving, 0);
}
// Less room than this left on the disk after a writer gave up: the disk
// was full (every writer's buffer is smaller).
constexpr unsigned long long kRoomForAWrite = 1024 * 1024;

FileSystemCalls& fileSystem()
{
    static FileSystemCalls calls;
    return calls;
}

// A group of the user's alone: his own group, bearing his name, in which
// no other account is named.
bool groupIsOwnAlone(gid_t gid)
{
    std::vector<char> buffer(64 * 1024);
    passwd account {};
    passwd* user = nullptr;
    if (::getpwuid_r(::geteuid(), &account, buffer.data(), buffer.size() / 2, &user) != 0 || !user
        || user->pw_gid != gid)
        return false;
    group entry {};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data() + buffer.size() / 2, buffer.size() / 2, &found) != 0 || !found
        || std::strcmp(found->gr_name, user->pw_name) != 0)
        return false;
    for (char** member = found->gr_mem; *member; ++member)
        if (std::strcmp(*member, user->pw_name) != 0)
            return false;
    return true;
}

// Other accounts may put, rename or remove entries in the folder. The
// program names files in its own folder, so a sticky bit does not make
// one that others may write its own.
bool othersMayWrite(const struct stat& folder)
{
    return (folder.st_mode & S_IWOTH) || ((folder.st_mode & S_IWGRP) && !groupIsOwnAlone(folder.st_gid));
}

// What the disk says of a writer that gave up without telling why.
int diskTrouble(int fd)
{
    struct statvfs disk {};
    if (fd < 0 || ::fstatvfs(fd, &disk) != 0)
        return 0;
    if (disk.f_flag & ST_RDONLY)
        return EROFS;
    if (static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < kRoomForAWrite)
        return ENOSPC;
    return 0;
}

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
        if (errno == ENOENT || errno == ENOTDIR)
            fail(UserFileFailure::NoFolder, QStringLiteral("文件夹“%1”不存在").arg(folder_));
        else
            failWith(errno);
        return;
    }
    struct stat there {};
    const int looked = ::fstatat(folderFd_, name_.constData(), &there, AT_SYMLINK_NOFOLLOW);
    if (looked != 0 && errno == ENAMETOOLONG) {
        failWith(errno);
        return;
    }
    if (looked == 0) {
        if (S_ISDIR(there.st_mode)) {
            fail(UserFileFailure::IsFolder, QStringLiteral("“%1”是文件夹，不是文件").arg(path));
            return;
        }
        if (existing_ == ExistingFile::Refuse) {
            fail(UserFileFailure::Exists, QStringLiteral("文件已经存在：%1").arg(path));
            return;
        }
    }
    fd_ = retried([&] { return fileSystem().openUnnamed(folderFd_, O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR); });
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
        if (failure_ == UserFileFailure::None)
            failWith(errno);
        return;
    }
    // Writable by its owner through its name under /proc whatever the
    // umask took from it (a disk that keeps no modes has it so already).
    fileSystem().changeMode(fd_, S_IRUSR | S_IWUSR);
}

// The file is closed before its scratch name goes (commit()).
UserFile::~UserFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (scratchFd_ >= 0 && named_ && !placed_)
        fileSystem().remove(scratchFd_, kScratchFile, 0);
    removeWritersLeavings(scratchFd_);
    removeScratchFolder();
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

QString UserFile::openName() const
{
    return QString::fromLatin1(procName(fd_));
}

QString UserFile::heldName()
{
    if (fd_ < 0)
        return {};
    if (!named_) {
        if (!makeScratchFolder())
            return {};
        if (fileSystem().link(AT_FDCWD, procName(fd_).constData(), scratchFd_, kScratchFile, AT_SYMLINK_FOLLOW) != 0) {
            failWith(errno);
            return {};
        }
        named_ = true;
    }
    return QString::fromLatin1(procName(scratchFd_) + '/' + kScratchFile);
}

bool UserFile::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        const ssize_t written = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failWith(errno);
        if (written == 0)
            return failWith(ENOSPC);
        done += written;
    }
    return done == bytes.size() || failWith(EBADF);
}

bool UserFile::writerFailed(int error)
{
    return failWith(error != 0 ? error : diskTrouble(fd_));
}

bool UserFile::fail(UserFileFailure failure, const QString& problem)
{
    failure_ = failure;
    problem_ = problem;
    return false;
}

bool UserFile::failWith(int error)
{
    const bool full = error == ENOSPC || error == EDQUOT;
    return fail(full ? UserFileFailure::DiskFull : UserFileFailure::Unwritable, writeFailureText(path_, error));
}

// A folder of the program's own in the chosen one, under a name nobody can
// have chosen first; it is taken only when it is this account's and no
// other may write into it, so that no one else can have put anything in
// it. One of this account's that others may write after all (a disk
// that lets anyone write) goes again: a refusal leaves nothing behind.
bool UserFile::makeScratchFolder()
{
    for (int attempt = 0; attempt < 16 && scratchFd_ < 0; ++attempt) {
        scratchName_ = QByteArrayLiteral(".saving-")
                     + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        if (::mkdirat(folderFd_, scratchName_.constData(), S_IRWXU) != 0) {
            if (errno == EEXIST)
                continue;
            return failWith(errno);
        }
        // Between the two steps another account can rename the new folder
        // and put its own entry under the name: that is no folder to use.
        // Ours then stays behind where it was moved, empty.
        scratchFd_ = ::openat(folderFd_, scratchName_.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat own {};
        const bool known = scratchFd_ >= 0 && fileSystem().statOf(scratchFd_, &own) == 0;
        const bool mine = known && own.st_uid == ::geteuid();
        if (!mine || othersMayWrite(own)) {
            if (mine)
                removeFolder(folderFd_, scratchName_, scratchFd_);
            if (scratchFd_ >= 0)
                ::close(scratchFd_);
            scratchFd_ = -1;
            return fail(UserFileFailure::Unsafe, kUnsafeFolder.arg(folder_));
        }
    }
    return scratchFd_ >= 0 || failWith(EEXIST);
}

void UserFile::removeScratchFolder()
{
    if (scratchFd_ < 0)
        return;
    removeFolder(folderFd_, scratchName_, scratchFd_);
    ::close(scratchFd_);
    scratchFd_ = -1;
}

bool UserFile::nameLeadsTo(const struct stat& file) const
{
    struct stat named {};
    return ::fstatat(folderFd_, name_.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, file);
}

namespace {

// A file system that makes no second name for a file (FAT), or not this one.
bool linksNoFile(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

// One whose rename takes no flags (FUSE's, on ntfs-3g, exFAT and FAT).
bool renamesWithoutFlags(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool copyContents(int from, int to)
{
    char buffer[64 * 1024];
    for (off_t offset = 0;;) {
        const ssize_t got = retried([&] { return int(::pread(from, buffer, sizeof buffer, offset)); });
        if (got <= 0)
            return got == 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                errno = put == 0 ? ENOSPC : errno;
                return false;
            }
            done += put;
        }
        offset += got;
    }
}

} // namespace

// Where neither a link nor a rename can refuse to replace, the chosen name
// is made as a new file, which never replaces anything (O_EXCL, no link
// followed), and the whole file is copied into it through both handles;
// it is then the file. One that could not be filled goes again.
bool UserFile::copyToNewName()
{
    const int made = retried([&] {
        return ::openat(folderFd_, name_.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
    });
    if (made < 0)
        return false;
    if (copyContents(fd_, made) && (::fsync(made) == 0 || errno == EINVAL || errno == ENOSYS)) {
        ::close(fd_);
        fd_ = made;
        giveMode();
        return true;
    }
    const int error = errno;
    struct stat ours {};
    const bool known = ::fstat(made, &ours) == 0;
    ::close(made);
    if (known && nameLeadsTo(ours))
        fileSystem().remove(folderFd_, name_.constData(), 0);
    errno = error;
    return false;
}

// Gives the file the chosen name: a file refused there is linked (which
// never replaces), or on a disk without second names for a file (FAT)
// renamed so that it never replaces, or where renames cannot refuse either
// (FUSE) copied into a name made new; a replaced one is renamed from the
// program's folder (which replaces whatever bore the name, a link too,
// never what it led to).
bool UserFile::place()
{
    const auto cannotWrite = [&] {
        if (errno == EISDIR)
            return fail(UserFileFailure::IsFolder, QStringLiteral("“%1”是文件夹，不是文件").arg(path_));
        if (errno == EEXIST)
            return fail(UserFileFailure::Exists, QStringLiteral("文件已经存在：%1").arg(path_));
        return failWith(errno);
    };
    if (existing_ == ExistingFile::Refuse) {
        int linked = named_ ? fileSystem().link(scratchFd_, kScratchFile, folderFd_, name_.constData(), 0)
                            : fileSystem().link(AT_FDCWD, procName(fd_).constData(), folderFd_, name_.constData(),
                                                AT_SYMLINK_FOLLOW);
        if (linked != 0 && named_ && linksNoFile(errno)) {
            linked = fileSystem().renameNoReplace(scratchFd_, kScratchFile, folderFd_, name_.constData());
            named_ = linked != 0;
        }
        if (linked != 0 && (named_ ? renamesWithoutFlags(errno) : linksNoFile(errno)))
            linked = copyToNewName() ? 0 : -1;
        return linked == 0 || cannotWrite();
    }
    if (!named_) {
        if (!makeScratchFolder())
            return false;
        if (fileSystem().link(AT_FDCWD, procName(fd_).constData(), scratchFd_, kScratchFile, AT_SYMLINK_FOLLOW) != 0)
            return cannotWrite();
        named_ = true;
    }
    if (::renameat(scratchFd_, kScratchFile, folderFd_, name_.constData()) != 0)
        return cannotWrite();
    named_ = false;
    return true;
}

// A disk that keeps no modes refuses the change or ignores it: the file is
// written with the disk's own, and one meant for its owner alone says that
// others may read it.
void UserFile::giveMode()
{
    const mode_t mode = access_ == FileAccess::User ? (0666 & ~currentUmask()) : (S_IRUSR | S_IWUSR);
    fileSystem().changeMode(fd_, mode);
    struct stat given {};
    if (access_ == FileAccess::OwnerOnly && fileSystem().statOf(fd_, &given) == 0 && (given.st_mode & 077))
        notice_ = QStringLiteral("“%1”已写入，但它所在的磁盘不能设定文件的访问权限，能读取这个磁盘的人都能读取这个文件，"
                                 "请妥善保管这个磁盘！")
                      .arg(path_);
}

bool UserFile::commit()
{
    if (fd_ < 0 || placed_)
        return placed_ && failure_ == UserFileFailure::None;
    giveMode();
    // A file system that keeps nothing to sync says so; a share tells a
    // write it could not make here.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOSYS)
        return failWith(errno);
    removeWritersLeavings(scratchFd_);
    const bool put = place();
    struct stat written {};
    const bool known = ::fstat(fd_, &written) == 0;
    // A file linked into place keeps its scratch name too; one that could
    // not be placed goes. Closed first: through FUSE the removed name of an
    // open file stays as a hidden file, and the program's folder with it.
    ::close(fd_);
    fd_ = -1;
    if (named_) {
        fileSystem().remove(scratchFd_, kScratchFile, 0);
        named_ = false;
    }
    removeScratchFolder();
    if (!put)
        return false;
    placed_ = true;
    // Another account may have put its own file under the name after the
    // rename: the user is not told his file is there when it is not.
    if (!known || !nameLeadsTo(written))
        return fail(UserFileFailure::Unsafe, kUnsafeFolder.arg(folder_));
    return true;
}

QString writeFailureText(const QString& path, int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满，无法写入“%1”，请腾出磁盘空间或另选一个磁盘！").arg(path);
    case EFBIG:
        return QStringLiteral("文件太大，所选磁盘存不下“%1”，请另选一个磁盘！").arg(path);
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限，无法写入“%1”，请另选一个可以写入的文件夹！").arg(path);
    case EROFS:
        return QStringLiteral("磁盘是只读的，无法写入“%1”，请另选一个磁盘！").arg(path);
    case ENAMETOOLONG:
        return QStringLiteral("路径太长，无法写入“%1”，请选一个路径较短的文件夹或较短的文件名！").arg(path);
    default:
        return QStringLiteral("无法写入“%1”").arg(path);
    }
}

int openUnnamedFile(int folder, int flags, mode_t mode)
{
    return ::openat(folder, ".", O_TMPFILE | flags, mode);
}

int renameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to)
{
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}

void setFileSystemCalls(const FileSystemCalls& calls)
{
    fileSystem() = calls;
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
