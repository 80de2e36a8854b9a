#pragma once

#include <QByteArray>
#include <QString>

// What the program keeps on disk (the database, its backups, the
// installation key, the settings) holds the shared passwords in one form or
// another: it is made readable by its owner only from the moment it exists,
// whatever the umask.
namespace platform {

// Makes the folder, its missing parents as usual, the folder itself with
// mode 0700; a folder already there loses the group's and others' access.
// False when it is not a folder the owner alone can enter afterwards.
bool makePrivateFolder(const QString& path);

// Creates an empty file with mode 0600 unless one is there already, which
// is left as it is. False when there is none afterwards.
bool createPrivateFile(const QString& path);

// A new empty file with mode 0600 beside `target`, under a name of its own
// that nobody else can have chosen first ("<target>.XXXXXX.part"), kept
// open until it is renamed over the target. It is written through the
// open file, never reopened by its name: in a folder others may write,
// another account can put a file of its own under that name.
class PrivateScratchFile {
public:
    explicit PrivateScratchFile(const QString& target);
    // Closes it; a file not put in place goes.
    ~PrivateScratchFile();
    PrivateScratchFile(const PrivateScratchFile&) = delete;
    PrivateScratchFile& operator=(const PrivateScratchFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // A name of the open file itself for this process (/proc/self/fd/N),
    // whatever became of its name in the folder.
    QString openName() const;
    // Renames it over the target: false when that fails or what now bears
    // the target's name is not this file.
    bool putInPlace();

private:
    bool nameLeadsHere(const QByteArray& name) const;

    QByteArray target_;
    QByteArray name_;
    int fd_ = -1;
    bool placed_ = false;
};

// Writes bytes into a new file made with mode 0600; false, leaving no file,
// when one is there already or the bytes cannot all be written.
bool writeNewPrivateFile(const QString& path, const QByteArray& bytes);

} // namespace platform
