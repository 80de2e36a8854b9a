#include "platform/db/connection_failure.h"

#include "platform/db/postgres_dialect.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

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

// What the server itself said, past the client library's words of where it
// connected: its severity is followed by two spaces in every language
// ("FATAL:  ", "致命错误:  "), the library's own words by one. Empty when
// the server said nothing (no server reached, a link that ended, a timeout).
QString serverPart(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1String(":  "));
    return at < 0 ? QString() : text.mid(at + 3);
}

// The server's words alone: the first line of its part (the lines after
// are the driver's, or where in the server it was raised).
QString serverWords(const QString& text)
{
    return serverPart(text).section(u'\n', 0, 0);
}

// The SQLSTATE of the server's refusal, where the client library gave its
// messages in full ("FATAL:  53300: ..."); empty where it did not.
QString serverCode(const QString& text)
{
    static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): "));
    const QRegularExpressionMatch match = code.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Whether the server's words name `name`, whichever quotes its language
// puts around a name: the name stands apart from the letters about it.
bool namesApart(const QString& said, const QString& name)
{
    const auto partOfName = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype at = name.isEmpty() ? -1 : said.indexOf(name); at >= 0; at = said.indexOf(name, at + 1)) {
        const qsizetype after = at + name.size();
        if ((at == 0 || !partOfName(said.at(at - 1))) && (after == said.size() || !partOfName(said.at(after))))
            return true;
    }
    return false;
}

// The server refused a connection for a limit (SQLSTATE 53300): the login's
// own or the database's, as its words say in English or Chinese, or in
// another language as they name the login or the database; otherwise the
// server's. A login and a database of one name are told apart by the place
// in the server that refused, where the client library names it.
ConnectionFailure limitReached(const DbTarget& target, const QString& text)
{
    const QString said = serverWords(text);
    if (said.contains(QLatin1String("too many connections for role")) || said.contains(QStringLiteral("由角色")))
        return ConnectionFailure::LoginAtItsLimit;
    if (said.contains(QLatin1String("too many connections for database")) || said.contains(QStringLiteral("到数据库")))
        return ConnectionFailure::DatabaseAtItsLimit;
    if (namesFullServer(said))
        return ConnectionFailure::ServerFull;
    const bool login = namesApart(said, target.user);
    const bool database = namesApart(said, target.databaseName);
    if (login && database)
        return text.contains(QLatin1String("CheckMyDatabase")) ? ConnectionFailure::DatabaseAtItsLimit
                                                               : ConnectionFailure::LoginAtItsLimit;
    if (login)
        return ConnectionFailure::LoginAtItsLimit;
    if (database)
        return ConnectionFailure::DatabaseAtItsLimit;
    return ConnectionFailure::ServerFull;
}

// What the server's SQLSTATE tells, whatever the language of its words.
std::optional<ConnectionFailure> byServerCode(const DbTarget& target, const QString& text)
{
    const QString code = serverCode(text);
    if (code == QLatin1String("53300"))
        return limitReached(target, text);
    if (code == QLatin1String("57P03"))
        return ConnectionFailure::ServerNotReady;
    if (code == QLatin1String("28P01"))
        return ConnectionFailure::LoginRefused;
    if (code == QLatin1String("3D000"))
        return ConnectionFailure::DatabaseMissing;
    // The access list's refusal names the host, the login and the database;
    // a login the server does not know, the login alone.
    if (code == QLatin1String("28000"))
        return namesApart(serverWords(text), target.databaseName) ? ConnectionFailure::DatabaseNotOpen
                                                                 : ConnectionFailure::LoginRefused;
    return std::nullopt;
}

// A pooler in front of the server (pgbouncer, whose words are English in
// every setting) refusing or giving up a client.
std::optional<ConnectionFailure> byPooler(const QString& text)
{
    if (text.contains(QLatin1String("max_client_conn")))
        return ConnectionFailure::PoolerFull;
    if (text.contains(QLatin1String("query_wait_timeout")))
        return ConnectionFailure::PoolerWaitEnded;
    return std::nullopt;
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

// What the text of a failed open names (its SQLSTATE first, then its
// words in English or Chinese); nullopt when it names nothing known.
std::optional<ConnectionFailure> namedFailure(const DbTarget& target, const QString& driverText)
{
    if (driverText.startsWith(kServerTooOld))
        return ConnectionFailure::ServerTooOld;
    if (driverText.startsWith(kSessionNotKept))
        return ConnectionFailure::SessionNotKept;
    if (driverText.startsWith(kEndedAsMade))
        return ConnectionFailure::EndedAsMade;
    if (driverText.startsWith(kLoginNotAnswered))
        return ConnectionFailure::NoAnswerInTime;
    if (driverText.startsWith(kFirstStatementsHeld))
        return ConnectionFailure::FirstStatementsHeld;
    if (const std::optional<ConnectionFailure> pooler = byPooler(driverText))
        return pooler;
    if (const std::optional<ConnectionFailure> coded = byServerCode(target, driverText))
        return coded;
    if (namesFullServer(driverText))
        return limitReached(target, driverText);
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
    return std::nullopt;
}

// Something answers at the address, and the text names no cause: a wait
// for the connection to be let in that ran out (the client library's
// "timeout expired", in every language) is told as one.
ConnectionFailure answeredAtTheAddress(const QString& driverText)
{
    return driverText.contains(QLatin1String("timeout expired")) ? ConnectionFailure::NoAnswerInTime
                                                                 : ConnectionFailure::Other;
}

} // namespace

ConnectionFailure connectionFailure(const DbTarget& target, const QString& driverText)
{
    if (target.backend == Backend::SQLite)
        return ConnectionFailure::FileNotOpened;
    if (const std::optional<ConnectionFailure> named = namedFailure(target, driverText))
        return *named;
    if (target.host.startsWith(u'/'))
        return QFile::exists(QStringLiteral("%1/.s.PGSQL.%2").arg(target.host).arg(target.port))
                   ? answeredAtTheAddress(driverText)
                   : ConnectionFailure::HostNotReached;
    return tcpReachable(target.host.isEmpty() ? QStringLiteral("localhost") : target.host, target.port)
               ? answeredAtTheAddress(driverText)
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
    case ConnectionFailure::LoginAtItsLimit:
        return QStringLiteral("数据库服务器 %1（端口 %2）上用户 %3 的连接已达到为这个用户设定的上限：用户 %3 的"
                              "其他连接（其他工作站或程序）占用了它允许的全部连接，本工作站暂时连接不上。请稍后再试；"
                              "常常如此，请服务器管理员调高这个用户自己的连接数上限"
                              "（ALTER ROLE %3 CONNECTION LIMIT …）。")
            .arg(target.host)
            .arg(target.port)
            .arg(target.user);
    case ConnectionFailure::DatabaseAtItsLimit:
        return QStringLiteral("数据库服务器 %1（端口 %2）上数据库 %3 的连接已达到为这个数据库设定的上限：其他工作站"
                              "或程序占用了它允许的全部连接，本工作站暂时连接不上。请稍后再试；常常如此，请服务器管理员"
                              "调高这个数据库自己的连接数上限（ALTER DATABASE %3 CONNECTION LIMIT …）。")
            .arg(target.host)
            .arg(target.port)
            .arg(target.databaseName);
    case ConnectionFailure::PoolerFull:
        return QStringLiteral("%1（端口 %2）上的连接池不再接受新的连接：其他工作站或程序已占用它允许的全部客户连接"
                              "（max_client_conn），本工作站暂时连接不上。请稍后再试；常常如此，请服务器管理员调高"
                              "连接池的 max_client_conn。")
            .arg(target.host)
            .arg(target.port);
    case ConnectionFailure::PoolerWaitEnded:
        return QStringLiteral("%1（端口 %2）上的连接池让本工作站排队等待数据库服务器的连接，到了它规定的等待时间"
                              "（query_wait_timeout）仍没有空出的连接，连接已停止：它的服务器连接都被其他工作站或程序"
                              "占用。请稍后再试；常常如此，请服务器管理员调高连接池的连接数（default_pool_size、"
                              "max_db_connections、max_user_connections）。")
            .arg(target.host)
            .arg(target.port);
    case ConnectionFailure::EndedAsMade:
        return QStringLiteral("%1（端口 %2）让本工作站登录后，没有应答就结束了连接：多半是数据库服务器前面的连接池"
                              "（如 pgbouncer）让本工作站排队等待服务器连接，到了它规定的等待时间"
                              "（query_wait_timeout）仍没有空出的连接；也可能服务器此时停止或重新启动。请稍后再试；"
                              "常常如此，请服务器管理员检查连接池的连接数（default_pool_size、max_db_connections、"
                              "max_user_connections）。")
            .arg(target.host)
            .arg(target.port);
    case ConnectionFailure::NoAnswerInTime:
        return QStringLiteral("%1（端口 %2）接受了连接，但 %3 秒内没有让本工作站登录，连接已停止：可能数据库服务器"
                              "前面的连接池（如 pgbouncer）的服务器连接都被其他工作站占用，本工作站在排队等待；"
                              "也可能服务器或网络停滞。请稍后再试；一直如此，请服务器管理员检查服务器和连接池。")
            .arg(target.host)
            .arg(target.port)
            .arg(kConnectTimeoutS);
    case ConnectionFailure::FirstStatementsHeld:
        return QStringLiteral("%1（端口 %2）让本工作站登录了，但没有在规定的时间内应答它的第一批语句，连接已停止："
                              "多半是数据库服务器前面的连接池（如 pgbouncer）的服务器连接都被其他工作站或程序占用，"
                              "本工作站在排队等待；也可能服务器停滞。请稍后再试；常常如此，请服务器管理员检查连接池的"
                              "连接数（default_pool_size、max_db_connections、max_user_connections）。")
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
