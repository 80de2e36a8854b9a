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

// The server's access list names the database on each line, so a database
// name it does not know is refused there, before any password is asked for:
// not a refused login.
bool namesClosedDatabase(const QString& text)
{
    return text.contains(QLatin1String("no pg_hba.conf entry")) || text.contains(QStringLiteral("pg_hba.conf 记录"));
}

bool namesRefusedLogin(const QString& text)
{
    static const QStringList parts{QStringLiteral("password authentication failed"),
                                   QStringLiteral("authentication failed for user"),
                                   QStringLiteral("no password supplied"),
                                   QStringLiteral("认证失败")};
    return containsAny(text, parts)
        || (text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist")))
        || (text.contains(QStringLiteral("角色 \"")) && text.contains(QStringLiteral("不存在")));
}

// The link ended before the server said anything: a relay that ends TLS
// itself, in front of a server that is not there, says "SSL" too, though
// nothing was proven or refused.
bool namesEndedLink(const QString& text)
{
    static const QStringList parts{QStringLiteral("SSL SYSCALL"), QStringLiteral("EOF detected"),
                                   QStringLiteral("server closed the connection unexpectedly"),
                                   QStringLiteral("Connection reset by peer")};
    return containsAny(text, parts);
}

// Every connection the server allows is taken (max_connections, or the
// database's or the login's own limit).
bool namesFullServer(const QString& text)
{
    static const QStringList parts{QStringLiteral("too many clients already"),
                                   QStringLiteral("remaining connection slots are reserved"),
                                   QStringLiteral("too many connections for"),
                                   QStringLiteral("已经有太多的客户"),
                                   QStringLiteral("已保留的连接位置"),
                                   QStringLiteral("太多的连接")};
    return containsAny(text, parts);
}

// The server answers but takes no session yet or any more.
bool namesServerNotReady(const QString& text)
{
    static const QStringList parts{QStringLiteral("the database system is starting up"),
                                   QStringLiteral("the database system is shutting down"),
                                   QStringLiteral("the database system is in recovery mode"),
                                   QStringLiteral("the database system is not yet accepting connections"),
                                   QStringLiteral("the database system is not accepting connections"),
                                   QStringLiteral("数据库系统启动中"),
                                   QStringLiteral("数据库系统停止中"),
                                   QStringLiteral("数据库系统在恢复模式中")};
    return containsAny(text, parts);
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
    if (driverText.startsWith(kServerTooOld))
        return ConnectionFailure::ServerTooOld;
    if (driverText.startsWith(kSessionNotKept))
        return ConnectionFailure::SessionNotKept;
    if (namesFullServer(driverText))
        return ConnectionFailure::ServerFull;
    if (namesServerNotReady(driverText))
        return ConnectionFailure::ServerNotReady;
    if (!target.serverCertificate.isEmpty() && !QFile::exists(target.serverCertificate))
        return ConnectionFailure::CertificateMissing;
    if (namesMissingDatabase(driverText))
        return ConnectionFailure::DatabaseMissing;
    if (namesClosedDatabase(driverText))
        return ConnectionFailure::DatabaseNotOpen;
    if (namesRefusedLogin(driverText))
        return ConnectionFailure::LoginRefused;
    if (namesEndedLink(driverText))
        return ConnectionFailure::HostNotReached;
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

QString connectionFailureText(const platform::DbTarget& target, const QString& driverText)
{
    switch (connectionFailure(target, driverText)) {
    case ConnectionFailure::HostNotReached:
        return QStringLiteral("连接不到数据库服务器 %1（端口 %2）：请检查服务器的IP地址或域名和端口号是否准确，"
                              "服务器是否开启，网络是否连通。")
            .arg(target.host)
            .arg(target.port);
    case ConnectionFailure::LoginRefused:
        return QStringLiteral("数据库服务器拒绝了用户 %1 的登录：请检查服务器数据库用户名称和登陆密码。").arg(target.user);
    case ConnectionFailure::DatabaseMissing:
        return QStringLiteral("数据库服务器上没有名为 %1 的数据库：请检查服务器数据库名称。").arg(target.databaseName);
    case ConnectionFailure::DatabaseNotOpen:
        return QStringLiteral("数据库服务器不让本工作站以用户 %1 连接数据库 %2：可能服务器上没有这个数据库"
                              "（请检查服务器数据库名称），也可能它没有对本工作站或这个用户开放（请服务器管理员检查）。")
            .arg(target.user, target.databaseName);
    case ConnectionFailure::CertificateMissing:
        return QStringLiteral("本工作站没有数据库服务器的证书 %1：请向服务器管理员索取证书，放在此处后再连接。")
            .arg(target.serverCertificate);
    case ConnectionFailure::ServerNotProven:
        return QStringLiteral("数据库服务器未能证明自己的身份（证书不符、未开启加密连接或不支持安全的登录方式），"
                              "连接已停止，密码没有发出。");
    case ConnectionFailure::FileNotOpened:
        return QStringLiteral("无法打开数据库文件 %1。").arg(target.sqlitePath);
    case ConnectionFailure::ServerTooOld:
        return QStringLiteral("数据库服务器 %1 的 PostgreSQL 版本太旧：本程序需要 PostgreSQL %2 或更高版本，"
                              "请服务器管理员升级。")
            .arg(target.host)
            .arg(kLowestPostgres / 10000);
    case ConnectionFailure::SessionNotKept:
        return QStringLiteral("数据库服务器 %1（端口 %2）前面的连接池不为每个连接保留它自己的服务器会话"
                              "（事务或语句模式）：通过它，一台工作站的语句会在另一台工作站的会话里执行，"
                              "本程序不能通过它读取或保存数据，连接已停止。请服务器管理员把连接池设为会话模式"
                              "（pool_mode = session），或直接连接数据库服务器。")
            .arg(target.host)
            .arg(target.port);
    case ConnectionFailure::ServerFull:
        return QStringLiteral("数据库服务器 %1（端口 %2）的连接已满：其他工作站或程序占用了它允许的全部连接，"
                              "本工作站暂时连接不上。请稍后再试；常常如此，请服务器管理员调高它允许的连接数"
                              "（max_connections）。")
            .arg(target.host)
            .arg(target.port);
    case ConnectionFailure::ServerNotReady:
        return QStringLiteral("数据库服务器 %1（端口 %2）正在启动、恢复或停止，暂时不接受连接：请稍后再试；"
                              "一直如此请通知服务器管理员。")
            .arg(target.host)
            .arg(target.port);
    case ConnectionFailure::Other:
        break;
    }
    return QStringLiteral("无法连接数据库服务器 %1（端口 %2）：请检查各项设置。").arg(target.host).arg(target.port);
}

} // namespace platform
