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

// Writes bytes into a new file made with mode 0600; false, leaving no file,
// when one is there already or the bytes cannot all be written.
bool writeNewPrivateFile(const QString& path, const QByteArray& bytes);

} // namespace platform
