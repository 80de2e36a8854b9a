#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Every file the program writes where the user chose (exports, PDFs,
// filled Word templates, backups, copies of the templates he may edit) is
// written by one UserFile. The folder may be one that other accounts can
// write (an office share of mode 0777 without the sticky bit): a name the
// program made there can be swapped for another account's link to any file
// of the user's between two steps that go by that name. So nothing is
// reopened by name: the file is made without one (O_TMPFILE) and written
// through its handle, its mode is given through the handle, and only once
// it is whole does it get a name, in a folder of the program's own made
// inside the chosen one (no other account can enter it, let alone change
// its entries), from which it is renamed over the chosen name. That name is
// then checked to be this very file.
//
// Disks whose file system keeps no modes of its own (a USB disk's NTFS or
// FAT, a network share) show every folder as the mount says (0755, say)
// and may refuse any change of mode: such a folder is the program's own as
// long as no other account may write into it, and a file whose mode cannot
// be given is written all the same, with the disk's own.
namespace platform {

// Who may read the file: the user's files get the mode any program of his
// gives a new file (0666 less his umask); what holds the database's secrets
// (a backup) is its owner's alone.
enum class FileAccess { User, OwnerOnly };
// What becomes of a file already at the chosen name.
enum class ExistingFile { Replace, Refuse };

// Why a UserFile could not be opened or put in place.
enum class UserFileFailure { None, NoFolder, IsFolder, Exists, Unsafe, Unwritable, DiskFull };

class UserFile {
public:
    explicit UserFile(const QString& path, FileAccess access = FileAccess::User,
                      ExistingFile existing = ExistingFile::Replace);
    // A file not put in place goes, leaving nothing in the folder.
    ~UserFile();
    UserFile(const UserFile&) = delete;
    UserFile& operator=(const UserFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // A name of the open file itself for this process (/proc/self/fd/N),
    // for writers that insist on a name; it never leads anywhere else.
    QString openName() const;
    // A name of the file inside the program's own folder, reached through
    // that folder's handle (/proc/self/fd/N/file), for a writer that makes
    // its file by name and must not be led out of the folder; empty, with
    // the reason, when the folder could not be made.
    QString heldName();
    // Appends bytes through the handle; false when they cannot all go.
    bool write(const QByteArray& bytes);
    // A writer handed the file could not finish it: the reason is what its
    // error (errno, when it told one) or else the disk says (full,
    // read-only), or that the file could not be written. Always false.
    bool writerFailed(int error = 0);
    // Puts the whole file at the chosen name (replacing or refusing what is
    // there, as asked); false, with the reason, when it could not or when
    // the name afterwards leads to anything but this file.
    bool commit();

    UserFileFailure failure() const { return failure_; }
    // The message for the user, naming the file or folder.
    QString problem() const { return problem_; }
    // Said once the file is in place when it could not be kept its owner's
    // alone (a disk that keeps no modes); empty otherwise.
    QString notice() const { return notice_; }

private:
    bool fail(UserFileFailure failure, const QString& problem);
    bool failWith(int error);
    void giveMode();
    bool makeScratchFolder();
    void removeScratchFolder();
    bool nameLeadsTo(const struct stat& file) const;
    bool place();
    bool copyToNewName();

    QString path_;
    QString folder_;
    QByteArray name_;
    FileAccess access_;
    ExistingFile existing_;
    int folderFd_ = -1;
    int fd_ = -1;
    // The program's own folder inside the chosen one, while it exists.
    int scratchFd_ = -1;
    QByteArray scratchName_;
    // The file bears the scratch name inside it (where the file system
    // makes no file without a name).
    bool named_ = false;
    bool placed_ = false;
    UserFileFailure failure_ = UserFileFailure::None;
    QString problem_;
    QString notice_;
};

// What a folder that others may change gets said: the file was not put in
// place, or its name no longer leads to it.
inline const QString kUnsafeFolder =
    QStringLiteral("文件夹“%1”不安全：其他用户可以改动其中的文件，文件未能可靠写入，请另选一个只有您能写入的文件夹！");

// Why `path` could not be written, after the error (errno) that stopped
// it, in the program's words: the disk full, the folder not writable, the
// path too long.
QString writeFailureText(const QString& path, int error);

// A file without a name in `folder` (O_TMPFILE).
int openUnnamedFile(int folder, int flags, mode_t mode);
// A rename that never replaces what bears the new name (RENAME_NOREPLACE).
int renameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to);

// The calls by which the file system shows what it keeps: modes, files
// without a name, second names for a file, renames that refuse to replace,
// and how a name goes (through FUSE a removed name of a file still open
// stays behind as a hidden file until it is closed). The tests stand in
// for disks they cannot mount (NTFS showing 0755 whatever is asked; FAT
// through FUSE refusing every change of mode, and with none of the others).
struct FileSystemCalls {
    int (*statOf)(int fd, struct stat* status) = ::fstat;
    int (*changeMode)(int fd, mode_t mode) = ::fchmod;
    int (*openUnnamed)(int folder, int flags, mode_t mode) = openUnnamedFile;
    int (*link)(int fromFolder, const char* from, int toFolder, const char* to, int flags) = ::linkat;
    int (*renameNoReplace)(int fromFolder, const char* from, int toFolder, const char* to) = renameWithoutReplacing;
    int (*remove)(int folder, const char* name, int flags) = ::unlinkat;
};
void setFileSystemCalls(const FileSystemCalls& calls);

// Writes `bytes` as a new file at path through a UserFile; false with the
// reason in error.
bool writeUserFile(const QString& path, const QByteArray& bytes, FileAccess access, ExistingFile existing,
                   QString* error = nullptr);
// The same with the bytes of the file at `source` (an installed template,
// read-only perhaps: the copy is the user's to write).
bool copyToUserFile(const QString& source, const QString& path, ExistingFile existing, QString* error = nullptr);

} // namespace platform
