#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {

QString AppPaths::dataRoot()
{
    QString root = qEnvironmentVariable("QUARROW_DATA_ROOT");
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(root);
    return root;
}

QString AppPaths::shareRoot()
{
    const QString env = qEnvironmentVariable("QUARROW_SHARE_ROOT");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/share") : env;
}

} // namespace platform
