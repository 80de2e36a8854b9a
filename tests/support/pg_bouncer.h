#pragma once

// A connection pooler (pgbouncer) in front of a PostgreSQL server on this
// machine, as an office may run one. In session mode each client connection
// gets a server process of its own for as long as it lasts; in transaction
// or statement mode the pooler lends its server processes out between two
// transactions or statements, to whichever client asks next. Either way the
// client library learns a process number the pooler made up, not the
// server's.

#include "platform/db/db_target.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtGlobal>

#include <memory>

#include <signal.h>
#include <unistd.h>

class PgBouncer {
public:
    enum class Mode { Session, Transaction, Statement };

    // Lets in the logins it is given, trusting them as the test cluster
    // does; `poolSize` server processes at most per database and login
    // (0: the pooler's own default).
    // `settings`: lines of the pooler's own settings besides (its limits).
    explicit PgBouncer(int serverPort, Mode mode = Mode::Session, int poolSize = 0,
                       const QString& login = QStringLiteral("postgres"), const QString& settings = {})
        : serverPort_(serverPort), poolSize_(poolSize), settings_(settings)
    {
        port_ = freePort();
        // Read by the pooler after it has become another account (below).
        QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ReadOther | QFile::ExeOther);
        write(QStringLiteral("users.txt"), QStringLiteral("\"%1\" \"\"\n").arg(login));
        writeSettings(mode);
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

    // The pooler reads its settings again (as its administrator makes it do)
    // and from then on pools in `mode`, the connections open now included.
    // `inTurn`: each transaction or statement goes to the server process
    // idle longest, as a busy pooler's next one so often does, not to the
    // one a client used last.
    void switchTo(Mode mode, bool inTurn = false)
    {
        inTurn_ = inTurn;
        writeSettings(mode);
        ::kill(pid_t(process_.processId()), SIGHUP);
        QThread::msleep(500);
    }

private:
    // Its output is not read as it runs: a line a client connection would
    // fill the pipe and stop the pooler after some hundred.
    void writeSettings(Mode mode)
    {
        const char* const modes[] = {"session", "transaction", "statement"};
        QString pool;
        if (poolSize_ > 0)
            pool = QStringLiteral("default_pool_size = %1\nmin_pool_size = 0\n").arg(poolSize_);
        if (inTurn_)
            pool += QStringLiteral("server_round_robin = 1\n");
        pool += settings_;
        write(QStringLiteral("pgbouncer.ini"),
              QStringLiteral("[databases]\n* = host=127.0.0.1 port=%1\n"
                             "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = %2\nunix_socket_dir =\n"
                             "auth_type = trust\nauth_file = %3\npool_mode = %4\n%5"
                             "ignore_startup_parameters = extra_float_digits\nlog_connections = 0\nlog_disconnections = 0\n")
                  .arg(serverPort_)
                  .arg(port_)
                  .arg(dir_.filePath(QStringLiteral("users.txt")))
                  .arg(QLatin1String(modes[int(mode)]))
                  .arg(pool));
    }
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
    int serverPort_ = 0;
    int poolSize_ = 0;
    QString settings_;
    bool inTurn_ = false;
    int port_ = 0;
};

// A client of the pooler that holds one of its server processes in an
// open transaction (another workstation's), and reads a setting there.
class PoolerClient {
public:
    PoolerClient(const platform::DbTarget& target, const QString& name) : name_(name)
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        connection.setHostName(target.host);
        connection.setPort(target.port);
        connection.setDatabaseName(target.databaseName);
        connection.setUserName(target.user);
        // The pooler counts the probe that found it listening among its
        // clients until it has seen it go.
        for (int tried = 0; !connection.open() && tried < 20; ++tried)
            QThread::msleep(100);
        if (!connection.isOpen())
            qFatal("no connection through the pooler: %s", qPrintable(connection.lastError().text()));
        query_ = std::make_unique<QSqlQuery>(connection);
        if (!query_->exec(QStringLiteral("BEGIN")))
            qFatal("no transaction through the pooler");
    }
    ~PoolerClient()
    {
        query_->exec(QStringLiteral("ROLLBACK"));
        query_.reset();
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QString setting(const QString& name)
    {
        if (!query_->exec(QStringLiteral("SHOW %1").arg(name)) || !query_->next())
            qFatal("no setting read");
        return query_->value(0).toString();
    }

private:
    QString name_;
    std::unique_ptr<QSqlQuery> query_;
};
