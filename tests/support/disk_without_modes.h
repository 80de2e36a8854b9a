#pragma once

#include "platform/user_files.h"

#include <cerrno>
#include <sys/stat.h>

// Stands in, for the fixture's life, for a disk whose file system keeps no
// modes of its own (the tests cannot mount one): every folder shows
// `folderMode` and every file the same less the execute bits, whatever was
// asked, as an NTFS or FAT disk shows its mount's dmask, and as owned by
// `group` (a share's gid=) when one is given; a change of mode is ignored
// (NTFS) or refused (FAT through FUSE, which makes no file without a name
// and no second name for a file either).
class DiskWithoutModes {
public:
    enum class Change { Ignored, Refused };

    DiskWithoutModes(mode_t folderMode, Change change, gid_t group = gid_t(-1))
    {
        folderMode_ = folderMode;
        group_ = group;
        platform::FileSystemCalls calls;
        calls.statOf = shownStatus;
        calls.changeMode = change == Change::Ignored ? ignored : refused;
        if (change == Change::Refused) {
            calls.openUnnamed = noUnnamedFile;
            calls.link = noSecondName;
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

    static inline mode_t folderMode_ = 0755;
    static inline gid_t group_ = gid_t(-1);
};
