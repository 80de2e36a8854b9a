#pragma once

// A connection pooler (pgbouncer, session mode) in front of a PostgreSQL
// server on this machine, as an office may run one: each client connection
// gets a server process of its own for as long as it lasts, and the client
// library learns a process number the pooler made up, not the server's.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtGlobal>

#include <unistd.h>

class PgBouncer {
public:
    // Lets in the logins it is given, trusting them as the test cluster does.
    explicit PgBouncer(int serverPort, const QString& login = QStringLiteral("postgres"))
    {
        port_ = freePort();
        // Read by the pooler after it has become another account (below).
        QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ReadOther | QFile::ExeOther);
        write(QStringLiteral("users.txt"), QStringLiteral("\"%1\" \"\"\n").arg(login));
        write(QStringLiteral("pgbouncer.ini"),
              QStringLiteral("[databases]\n* = host=127.0.0.1 port=%1\n"
                             "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = %2\nunix_socket_dir =\n"
                             "auth_type = trust\nauth_file = %3\npool_mode = session\n"
                             "ignore_startup_parameters = extra_float_digits\n")
                  .arg(serverPort)
                  .arg(port_)
                  .arg(dir_.filePath(QStringLiteral("users.txt"))));
        QStringList arguments{dir_.filePath(QStringLiteral("pgbouncer.ini"))};
        // It refuses to run as root.
        if (::geteuid() == 0)
            arguments << QStringLiteral("-u") << QStringLiteral("postgres");
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("pgbouncer"), arguments);
        if (!process_.waitForStarted(10000))
            qFatal("pgbouncer did not start (tools/setup installs it): %s", qPrintable(process_.errorString()));
        for (int waited = 0; !listening(); waited += 50) {
            if (waited > 10000 || process_.state() == QProcess::NotRunning)
                qFatal("pgbouncer does not listen: %s", process_.readAll().constData());
            QThread::msleep(50);
        }
    }
    ~PgBouncer()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }
    PgBouncer(const PgBouncer&) = delete;
    PgBouncer& operator=(const PgBouncer&) = delete;

    int port() const { return port_; }

private:
    static int freePort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            qFatal("no free port for pgbouncer");
        return probe.serverPort();
    }
    bool listening() const
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port_));
        return socket.waitForConnected(200);
    }
    void write(const QString& name, const QString& text)
    {
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(file.fileName()));
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }

    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};
