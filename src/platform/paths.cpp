/*
 * Works out where the program's files live and where file choosers start. The data root is made
 * private whenever it is asked for, so every path built on it passes through makePrivateFolder. An
 * environment variable, when set and not empty, takes the place of either root.
 */
#include "platform/paths.h"

#include "platform/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString AppPaths::dataRoot()
{
    QString root = qEnvironmentVariable("QUARROW_DATA_ROOT");
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // It holds the database, its backups and the key that opens the sealed
    // passwords: no other account on the machine looks inside.
    makePrivateFolder(root);
    return root;
}

bool AppPaths::makeDataFolder(const QString& folder)
{
    // Climbs to the nearest existing folder, then makes each missing one private on the way back;
    // a plain mkpath would leave those in between to the umask.
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QFileInfo(parent).isDir() && !makeDataFolder(parent))
        return false;
    return makePrivateFolder(folder);
}

QString AppPaths::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

namespace {

bool samePlace(const QString& a, const QString& b)
{
    const auto canonical = [](const QString& path) {
        // canonicalFilePath resolves links but is empty for a path that does not exist, so such
        // paths are compared by their cleaned absolute form.
        const QString real = QFileInfo(path).canonicalFilePath();
        return real.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : real;
    };
    return canonical(a) == canonical(b);
}

} // namespace

QString AppPaths::dialogStart(const QString& wanted)
{
    if (wanted.trimmed().isEmpty())
        return documentsFolder();
    const QFileInfo info(wanted);
    const QString root = dataRoot();
    if (samePlace(wanted, root))
        return documentsFolder();
    // A proposed file directly in the root keeps its name: root/a.xls becomes documents/a.xls.
    if (!info.isDir() && samePlace(info.absolutePath(), root))
        return documentsFolder() + u'/' + info.fileName();
    return wanted;
}

QString AppPaths::shareRoot()
{
    const QString env = qEnvironmentVariable("QUARROW_SHARE_ROOT");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/share") : env;
}

} // namespace platform
