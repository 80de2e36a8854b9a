#pragma once

#include <QByteArray>
#include <QString>

// Every file the program writes where the user chose (exports, PDFs,
// filled Word templates, backups, copies of the templates he may edit) is
// written by one UserFile. The folder may be one that other accounts can
// write (an office share of mode 0777 without the sticky bit): a name the
// program made there can be swapped for another account's link to any file
// of the user's between two steps that go by that name. So nothing is
// reopened by name: the file is made without one (O_TMPFILE) and written
// through its handle, its mode is given through the handle, and only once
// it is whole does it get a name, in a folder of the program's own made
// inside the chosen one (0700: no other account can enter it, let alone
// change its entries), from which it is renamed over the chosen name. That
// name is then checked to be this very file.
namespace platform {

// Who may read the file: the user's files get the mode any program of his
// gives a new file (0666 less his umask); what holds the database's secrets
// (a backup) is its owner's alone.
enum class FileAccess { User, OwnerOnly };
// What becomes of a file already at the chosen name.
enum class ExistingFile { Replace, Refuse };

// Why a UserFile could not be opened or put in place.
enum class UserFileFailure { None, NoFolder, IsFolder, Exists, Unsafe, Unwritable };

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
    // Appends bytes through the handle; false when they cannot all go.
    bool write(const QByteArray& bytes);
    // Puts the whole file at the chosen name (replacing or refusing what is
    // there, as asked); false, with the reason, when it could not or when
    // the name afterwards leads to anything but this file.
    bool commit();

    UserFileFailure failure() const { return failure_; }
    // The message for the user, naming the file or folder.
    QString problem() const { return problem_; }

private:
    bool fail(UserFileFailure failure, const QString& problem);
    bool makeScratchFolder();
    void removeScratchFolder();
    bool nameIsThisFile() const;
    bool place();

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
};

// What a folder that others may change gets said: the file was not put in
// place, or its name no longer leads to it.
inline const QString kUnsafeFolder =
    QStringLiteral("文件夹“%1”不安全：其他用户可以改动其中的文件，文件未能可靠写入，请另选一个只有您能写入的文件夹！");

// Writes `bytes` as a new file at path through a UserFile; false with the
// reason in error.
bool writeUserFile(const QString& path, const QByteArray& bytes, FileAccess access, ExistingFile existing,
                   QString* error = nullptr);
// The same with the bytes of the file at `source` (an installed template,
// read-only perhaps: the copy is the user's to write).
bool copyToUserFile(const QString& source, const QString& path, ExistingFile existing, QString* error = nullptr);

} // namespace platform
