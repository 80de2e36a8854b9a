#include "app/server_settings.h"

#include "platform/paths.h"
#include "platform/secret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace app {

bool ServerSettings::isIncomplete() const
{
    if (usesSqliteFile())
        return dbServer.mid(kSqlitePrefix.size()).trimmed().isEmpty();
    return dbName.isEmpty() || dbUser.isEmpty() || dbServer.isEmpty();
}

namespace {

// libpq reads the host as a list and tries each in turn; a socket folder is
// an absolute path, an empty entry the default socket. Only then does no
// password cross a network or a port that any account of this machine can
// take while the server is down.
bool onlySocketFolders(const QString& hosts)
{
    for (const QString& host : hosts.split(u','))
        if (!host.isEmpty() && !host.startsWith(u'/'))
            return false;
    return true;
}

} // namespace

platform::DbTarget ServerSettings::target(const QString& serverCertificate) const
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
    if (!onlySocketFolders(target.host))
        target.serverCertificate = serverCertificate;
    return target;
}

bool ServerSettings::sameServer(const ServerSettings& other) const
{
    const platform::DbTarget mine = target({});
    const platform::DbTarget theirs = other.target({});
    return mine.backend == theirs.backend && mine.sqlitePath == theirs.sqlitePath && mine.host == theirs.host
        && mine.port == theirs.port;
}

bool ServerSettings::sameLoginOn(const ServerSettings& other) const
{
    return sameServer(other) && (usesSqliteFile() || dbUser.trimmed() == other.dbUser.trimmed());
}

QString serverCertificateFile(const QString& settingsPath)
{
    return QFileInfo(settingsPath).dir().filePath(QStringLiteral("server.crt"));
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

namespace {

// The file replaced whole or not at all, readable by its owner only.
bool writeLines(const QString& path, const QList<QByteArray>& lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QByteArray& line : lines)
        file.write(line);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.commit();
}

QString withoutLineEnd(const QByteArray& raw)
{
    QString line = QString::fromUtf8(raw);
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

constexpr int kPasswordLine = 2;

} // namespace

// A password line written by hand is sealed the first time it is read; the
// other lines stay byte for byte. Should the file not be writable, the
// password still serves as read.
bool readServerSettings(const QString& path, const QString& keyFile, ServerSettings& settings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> raw;
    while (!file.atEnd())
        raw << file.readLine();
    file.close();
    QString* const fields[] = {&settings.dbName, &settings.dbUser, &settings.dbPassword, &settings.dbServer};
    bool plainPassword = false;
    for (int i = 0; i < 4 && i < raw.size(); ++i) {
        QString line = withoutLineEnd(raw.at(i));
        if (i == kPasswordLine && !line.isEmpty()) {
            const std::optional<QString> unsealed = platform::unprotectSecret(line, keyFile);
            plainPassword = !unsealed;
            line = unsealed.value_or(line);
        }
        *fields[i] = line;
    }
    if (plainPassword) {
        QByteArray& line = raw[kPasswordLine];
        const QByteArray ending = line.mid(withoutLineEnd(line).toUtf8().size());
        line = platform::protectSecret(settings.dbPassword, keyFile).toUtf8() + ending;
        writeLines(path, raw);
    }
    return true;
}

bool writeServerSettings(const QString& path, const QString& keyFile, const ServerSettings& entered)
{
    const QString password = entered.dbPassword.isEmpty() ? QString()
                                                          : platform::protectSecret(entered.dbPassword, keyFile);
    QList<QByteArray> lines;
    for (const QString& line : {entered.dbName, entered.dbUser, password, entered.dbServer})
        lines << (line + QStringLiteral("\r\n")).toUtf8();
    return writeLines(path, lines);
}

ServerSettings embeddedSettings()
{
    ServerSettings settings;
    settings.dbServer = ServerSettings::kSqlitePrefix + platform::AppPaths::defaultSqliteFile();
    return settings;
}

} // namespace app
