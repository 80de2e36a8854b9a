#include "app/server_settings.h"

#include "platform/paths.h"
#include "platform/secret.h"

#include <QFile>
#include <QSaveFile>

namespace app {

bool ServerSettings::isIncomplete() const
{
    if (usesSqliteFile())
        return dbServer.mid(kSqlitePrefix.size()).trimmed().isEmpty();
    return dbName.isEmpty() || dbUser.isEmpty() || dbServer.isEmpty();
}

platform::DbTarget ServerSettings::target() const
{
    platform::DbTarget target;
    if (usesSqliteFile()) {
        target.backend = platform::Backend::SQLite;
        target.sqlitePath = dbServer.mid(kSqlitePrefix.size()).trimmed();
        return target;
    }
    target.backend = platform::Backend::PostgreSQL;
    target.databaseName = dbName;
    target.user = dbUser;
    target.password = dbPassword;
    const ServerAddress address = splitServerAddress(dbServer);
    target.host = address.host.trimmed();
    if (address.hasPort && address.port > 0)
        target.port = address.port;
    return target;
}

ServerAddress splitServerAddress(const QString& server)
{
    ServerAddress address;
    const qsizetype comma = server.lastIndexOf(u',');
    if (comma < 0) {
        address.host = server;
        return address;
    }
    address.host = server.left(comma);
    address.hasPort = true;
    bool ok = false;
    const int port = server.mid(comma + 1).trimmed().toInt(&ok);
    address.port = ok ? port : -1;
    return address;
}

bool readServerSettings(const QString& path, const QString& keyFile, ServerSettings& settings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString* const fields[] = {&settings.dbName, &settings.dbUser, &settings.dbPassword, &settings.dbServer};
    for (QString* field : fields) {
        if (file.atEnd())
            break;
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        if (field == &settings.dbPassword)
            line = platform::unprotectSecret(line, keyFile).value_or(line);
        *field = line;
    }
    return true;
}

bool writeServerSettings(const QString& path, const QString& keyFile, const ServerSettings& entered)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QString password = entered.dbPassword.isEmpty() ? QString()
                                                          : platform::protectSecret(entered.dbPassword, keyFile);
    for (const QString& line : {entered.dbName, entered.dbUser, password, entered.dbServer})
        file.write((line + QStringLiteral("\r\n")).toUtf8());
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.commit();
}

ServerSettings embeddedSettings()
{
    ServerSettings settings;
    settings.dbServer = ServerSettings::kSqlitePrefix + platform::AppPaths::defaultSqliteFile();
    return settings;
}

} // namespace app
