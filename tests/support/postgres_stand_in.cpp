/*
 * Listens on a TCP address or a Unix socket file and hands each accepted connection to a thread of
 * its own. The early connections, as the options count them, are relayed to a real server. The
 * others meet a short scripted exchange that ends once the client's reply to the password request
 * begins. A Channel hides from that exchange whether its bytes go plain or through TLS. The
 * threads share atomic flags and counters with the test, and stop_ ends their loops. finish() must
 * join the acceptor before the conversations, because the acceptor adds to that list.
 */
#include "postgres_stand_in.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssRequest = 80877104;
constexpr int kWaitMs = 5000;

bool readable(int fd, int ms)
{
    pollfd waiting{fd, POLLIN, 0};
    return ::poll(&waiting, 1, ms) == 1;
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    // A stream socket may take only part of the buffer: of 16384 bytes, 10000 may go first and the
    // loop sends the other 6384. An interrupted call is repeated and not counted as a failure.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// One client's bytes: plain on the descriptor, or through TLS once the
// stand-in has agreed to it.
class Channel {
public:
    explicit Channel(int fd) : fd_(fd) {}
    ~Channel()
    {
        // Once tls_ is set, the QSslSocket owns the descriptor and closes it, so closing it here
        // too could hit a number already reused by another thread.
        if (!tls_)
            ::close(fd_);
    }

    // Blocks until size bytes are there. On a timeout, an error or a closed connection it returns
    // what has come so far, so callers tell failure by a short result.
    QByteArray read(qsizetype size)
    {
        QByteArray data;
        while (data.size() < size) {
            if (tls_) {
                // Bytes already decrypted are used up first, since waiting for new ones could time
                // out while the rest of a message lies in the buffer.
                if (tls_->bytesAvailable() == 0 && !tls_->waitForReadyRead(kWaitMs))
                    break;
                data += tls_->read(size - data.size());
                continue;
            }
            char buffer[4096];
            if (!readable(fd_, kWaitMs))
                break;
            const ssize_t got = ::read(fd_, buffer, size_t(std::min<qsizetype>(size - data.size(), sizeof buffer)));
            if (got <= 0)
                break;
            data.append(buffer, got);
        }
        return data;
    }

    void write(const QByteArray& bytes)
    {
        if (!tls_) {
            writeAll(fd_, bytes.constData(), bytes.size());
            return;
        }
        tls_->write(bytes);
        tls_->flush();
        tls_->waitForBytesWritten(kWaitMs);
    }

    bool encrypt(const QString& certificate, const QString& keyFile)
    {
        QFile key(keyFile);
        if (!key.open(QIODevice::ReadOnly))
            return false;
        auto socket = std::make_unique<QSslSocket>();
        // Until this succeeds tls_ stays empty, so after a failure the destructor still closes the
        // plain descriptor.
        if (!socket->setSocketDescriptor(fd_))
            return false;
        tls_ = std::move(socket);
        // The key is read as an elliptic curve key, so the key file must hold one of that type.
        tls_->setPrivateKey(QSslKey(&key, QSsl::Ec));
        tls_->setLocalCertificate(certificate);
        tls_->setPeerVerifyMode(QSslSocket::VerifyNone);
        tls_->startServerEncryption();
        // The blocking wait drives the handshake, as this thread runs no event loop.
        return tls_->waitForEncrypted(kWaitMs);
    }

private:
    int fd_;
    std::unique_ptr<QSslSocket> tls_;
};

int connectTo(const QString& host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // Tries the addresses in the order the resolver gave them and keeps the first that connects. A
    // failed socket is closed before the next try.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

int listenOnTcp(const QString& address, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // The address must be numeric; a host name makes the lookup fail and the result -1.
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (fd >= 0 && (::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 8) != 0)) {
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    return fd;
}

int boundPort(int fd)
{
    // Asks the socket itself, because with a requested port of 0 the system picks the number at
    // bind time. The storage type has room for an IPv4 or an IPv6 address.
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

int listenOnSocketFile(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The name must leave room for its closing zero byte, which the zeroed structure supplies.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    std::copy(name.begin(), name.end(), address.sun_path);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0
        && (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0)) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

} // namespace

PostgresStandIn::PostgresStandIn(Options options) : options_(std::move(options))
{
    if (options_.address.startsWith(u'/')) {
        port_ = options_.port;
        // The folder /tmp/pg with port 5433 gives /tmp/pg/.s.PGSQL.5433, the name PostgreSQL
        // clients look for.
        socketFile_ = QStringLiteral("%1/.s.PGSQL.%2").arg(options_.address).arg(port_);
        listener_ = listenOnSocketFile(socketFile_);
    } else {
        listener_ = listenOnTcp(options_.address, options_.port);
        port_ = listener_ < 0 ? 0 : boundPort(listener_);
    }
    if (listener_ < 0)
        port_ = 0;
    else
        acceptor_ = std::thread([this] { accept(); });
}

PostgresStandIn::~PostgresStandIn()
{
    finish();
}

void PostgresStandIn::finish()
{
    // Set before the joins, or the acceptor and the relays would go on looping. A second call, as
    // from the destructor after an explicit one, finds nothing left to join or close.
    stop_ = true;
    if (acceptor_.joinable())
        acceptor_.join();
    for (std::thread& conversation : conversations_)
        conversation.join();
    conversations_.clear();
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
    if (!socketFile_.isEmpty())
        QFile::remove(socketFile_);
}

void PostgresStandIn::accept()
{
    while (!stop_) {
        // The short wait lets the loop look at stop_ about every 50 ms even when no client comes.
        if (!readable(listener_, 50))
            continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int number = ++connections_;
        // With answerFrom 2, connection 1 is relayed and connection 2 gets the scripted exchange.
        // With the default 1, none is relayed.
        if (number < options_.answerFrom)
            conversations_.emplace_back([this, fd] { relay(fd); });
        else
            conversations_.emplace_back([this, fd] { converse(fd); });
    }
}

void PostgresStandIn::converse(int fd)
{
    Channel client(fd);
    QByteArray head = client.read(8);
    // A request for TLS or GSS encryption comes before the start-up message.
    while (head.size() == 8) {
        // Both kinds of opening message start with a 4-byte length and a 4-byte code, so 8 bytes
        // are enough to tell them apart.
        const quint32 code = qFromBigEndian<quint32>(head.constData() + 4);
        if (code != kSslRequest && code != kGssRequest)
            break;
        const bool tls = code == kSslRequest && options_.offersTls;
        // After 'N' the client may go on in plain on the same connection, so the loop reads a
        // fresh head. A GSS request gets 'N' whatever the options say.
        client.write(tls ? "S" : "N");
        if (tls && !client.encrypt(options_.certificate, options_.key))
            return;
        head = client.read(8);
    }
    if (head.size() < 4)
        return;
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    // The length counts its own 4 bytes and the code, both already read. A length of 50 leaves 42
    // to read; one below 8 is refused before the subtraction could go negative.
    if (length < quint32(head.size()) || client.read(length - head.size()).size() + head.size() != qsizetype(length))
        return;
    startup_ = true;
    // Type byte, length 8 (itself and the code, without the type byte), then code 3 for a
    // cleartext password. The size is passed along because the zero bytes would otherwise end the
    // string early.
    const char cleartext[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
    client.write(QByteArray(cleartext, sizeof cleartext));
    // Only the type byte of the reply is read; the password itself is neither read nor kept.
    if (client.read(1) == "p")
        password_ = true;
}

// Byte for byte both ways until either side closes or the stand-in stops.
void PostgresStandIn::relay(int fd)
{
    const int server = connectTo(options_.relayHost, options_.relayPort);
    pollfd ends[] = {{fd, POLLIN, 0}, {server, POLLIN, 0}};
    bool open = server >= 0;
    while (open && !stop_) {
        if (::poll(ends, 2, 50) <= 0)
            continue;
        for (int from = 0; from < 2 && open; ++from) {
            // A hang-up or an error also leads to the read, which then returns zero or less and
            // ends the relay.
            if (!(ends[from].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[16384];
            const ssize_t got = ::read(ends[from].fd, buffer, sizeof buffer);
            open = got > 0 && writeAll(ends[1 - from].fd, buffer, got);
        }
    }
    if (server >= 0)
        ::close(server);
    ::close(fd);
}
