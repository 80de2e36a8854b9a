#include "platform/db/connection_failure.h"

#include <QFile>
#include <QStringList>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

bool containsAny(const QString& text, const QStringList& parts)
{
    for (const QString& part : parts)
        if (text.contains(part, Qt::CaseInsensitive))
            return true;
    return false;
}

bool namesMissingDatabase(const QString& text)
{
    return (text.contains(QLatin1String("database \"")) && text.contains(QLatin1String("does not exist")))
        || (text.contains(QStringLiteral("数据库 \"")) && text.contains(QStringLiteral("不存在")));
}

bool namesRefusedLogin(const QString& text)
{
    static const QStringList parts{QStringLiteral("password authentication failed"),
                                   QStringLiteral("authentication failed for user"),
                                   QStringLiteral("no pg_hba.conf entry"),
                                   QStringLiteral("no password supplied"),
                                   QStringLiteral("认证失败"),
                                   QStringLiteral("pg_hba.conf 记录")};
    return containsAny(text, parts)
        || (text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist")))
        || (text.contains(QStringLiteral("角色 \"")) && text.contains(QStringLiteral("不存在")));
}

bool namesUnprovenServer(const QString& text)
{
    static const QStringList parts{QStringLiteral("SSL"), QStringLiteral("certificate"),
                                   QStringLiteral("channel binding"), QStringLiteral("证书"),
                                   QStringLiteral("认证文件"), QStringLiteral("通道绑定")};
    return containsAny(text, parts);
}

// One TCP connection attempt to the first address of the name, given up
// after a few seconds.
bool tcpReachable(const QString& host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found) != 0 || !found)
        return false;
    bool reached = false;
    for (addrinfo* a = found; a && !reached; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            reached = true;
        } else if (errno == EINPROGRESS) {
            pollfd waiting{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            reached = poll(&waiting, 1, 3000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0
                   && error == 0;
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    return reached;
}

} // namespace

ConnectionFailure connectionFailure(const DbTarget& target, const QString& driverText)
{
    if (target.backend == Backend::SQLite)
        return ConnectionFailure::FileNotOpened;
    if (!target.serverCertificate.isEmpty() && !QFile::exists(target.serverCertificate))
        return ConnectionFailure::CertificateMissing;
    if (namesMissingDatabase(driverText))
        return ConnectionFailure::DatabaseMissing;
    if (namesRefusedLogin(driverText))
        return ConnectionFailure::LoginRefused;
    if (namesUnprovenServer(driverText))
        return ConnectionFailure::ServerNotProven;
    if (target.host.startsWith(u'/'))
        return QFile::exists(QStringLiteral("%1/.s.PGSQL.%2").arg(target.host).arg(target.port))
                   ? ConnectionFailure::Other
                   : ConnectionFailure::HostNotReached;
    return tcpReachable(target.host.isEmpty() ? QStringLiteral("localhost") : target.host, target.port)
               ? ConnectionFailure::Other
               : ConnectionFailure::HostNotReached;
}

} // namespace platform
