#pragma once

#include "platform/user_files.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Stands in, for the fixture's life, for a disk whose file system keeps no
// modes of its own (the tests cannot mount one): every folder shows
// `folderMode` and every file the same less the execute bits, whatever was
// asked, as an NTFS or FAT disk shows its mount's dmask, and as owned by
// `group` (a share's gid=) when one is given; a change of mode is ignored
// (NTFS) or refused (FAT through FUSE, which makes no file without a name
// and no second name for a file either). Mounted through FUSE (ntfs-3g,
// exfat-fuse, fusefat) a disk also makes no file without a name, renames
// without flags (RENAME_NOREPLACE is refused with EINVAL), and keeps the
// removed name of a file still open as a hidden file beside it until the
// file is closed; ntfs-3g links a second name, the others do not.
class DiskWithoutModes {
public:
    enum class Change { Ignored, Refused };
    enum class Fuse { No, Linking, NotLinking };

    DiskWithoutModes(mode_t folderMode, Change change, gid_t group = gid_t(-1), Fuse fuse = Fuse::No)
    {
        folderMode_ = folderMode;
        group_ = group;
        platform::FileSystemCalls calls;
        calls.statOf = shownStatus;
        calls.changeMode = change == Change::Ignored ? ignored : refused;
        if (change == Change::Refused || fuse != Fuse::No)
            calls.openUnnamed = noUnnamedFile;
        if (change == Change::Refused || fuse == Fuse::NotLinking)
            calls.link = noSecondName;
        if (fuse == Fuse::Linking)
            calls.link = ::linkat;
        if (fuse != Fuse::No) {
            calls.renameNoReplace = noRenameFlags;
            calls.remove = hiddenWhileOpen;
        }
        platform::setFileSystemCalls(calls);
    }
    ~DiskWithoutModes() { platform::setFileSystemCalls({}); }
    DiskWithoutModes(const DiskWithoutModes&) = delete;
    DiskWithoutModes& operator=(const DiskWithoutModes&) = delete;

private:
    static int shownStatus(int fd, struct stat* status)
    {
        if (::fstat(fd, status) != 0)
            return -1;
        const mode_t shown = S_ISDIR(status->st_mode) ? folderMode_ : (folderMode_ & 0666);
        status->st_mode = (status->st_mode & S_IFMT) | shown;
        if (group_ != gid_t(-1))
            status->st_gid = group_;
        return 0;
    }
    static int ignored(int, mode_t) { return 0; }
    static int refused(int, mode_t)
    {
        errno = EPERM;
        return -1;
    }
    static int noUnnamedFile(int, int, mode_t)
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    static int noSecondName(int, const char*, int, const char*, int)
    {
        errno = EPERM;
        return -1;
    }

    static int noRenameFlags(int, const char*, int, const char*)
    {
        errno = EINVAL;
        return -1;
    }
    static int hiddenWhileOpen(int folder, const char* name, int flags)
    {
        struct stat named {};
        if (flags != 0 || ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)
            || !openInThisProcess(named))
            return ::unlinkat(folder, name, flags);
        const QByteArray hidden = ".fuse_hidden" + QByteArray::number(qulonglong(named.st_ino));
        return ::renameat(folder, name, folder, hidden.constData());
    }
    static bool openInThisProcess(const struct stat& file)
    {
        DIR* fds = ::opendir("/proc/self/fd");
        bool open = false;
        while (const dirent* entry = fds ? ::readdir(fds) : nullptr) {
            struct stat status {};
            if (entry->d_name[0] != '.' && ::fstat(std::atoi(entry->d_name), &status) == 0
                && status.st_dev == file.st_dev && status.st_ino == file.st_ino)
                open = true;
        }
        if (fds)
            ::closedir(fds);
        return open;
    }

    static inline mode_t folderMode_ = 0755;
    static inline gid_t group_ = gid_t(-1);
};
