#pragma once

// A second server beside the test cluster (tools/with-postgres). As made, a
// hot standby of it: a base backup of it (pg_basebackup) started in
// recovery, streaming from it; its replay can be paused (a standby that
// applies late), and it can be promoted to run on its own (a copy that
// shares the server's identity and takes writes). Or a base backup of it
// started as a server of its own at once, never in recovery (a copy that
// shares its identifier, its timeline and the ids it gives out). Either is
// made of another of these instead where one is given (a copy of a copy).
// Or, as an unrelated server, a cluster of its own (initdb) that holds a
// database of the same name once asked. It listens in a socket folder of
// its own, on the port it is given, so that a host line "127.0.0.1,<folder>"
// with that port reaches it once nothing answers on 127.0.0.1; where asked,
// on that port of 127.0.0.1 as well (a proxy then reaches it).

#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "test_db.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

class PgStandby {
public:
    enum class Kind { Standby, Unrelated, Copy };
    enum class Listen { SocketFolder, AlsoLoopback };

    explicit PgStandby(int port, Kind kind = Kind::Standby, const PgStandby* source = nullptr,
                       Listen listen = Listen::SocketFolder)
        : port_(port), listen_(listen), dir_(QDir::temp().filePath(QStringLiteral("quarrow-standby-XXXXXX")))
    {
        // The server refuses to run as root: it runs as the cluster's owner.
        QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ReadOther | QFile::ExeOther);
        QDir(dir_.path()).mkdir(QStringLiteral("socket"));
        ownedByServer(dir_.filePath(QStringLiteral("socket")));
        ownedByServer(dir_.path());
        started_ = (kind == Kind::Unrelated ? makeCluster() : copyServer(source, kind == Kind::Standby)) && start();
    }
    ~PgStandby() { stop(); }
    PgStandby(const PgStandby&) = delete;
    PgStandby& operator=(const PgStandby&) = delete;

    // Whether it runs; why not, when it does not.
    bool started() const { return started_; }
    const QString& problem() const { return problem_; }
    QString socketFolder() const { return dir_.filePath(QStringLiteral("socket")); }
    int port() const { return port_; }
    // The standby's own database of that name, as its superuser sees it.
    platform::DbTarget target(const QString& databaseName) const
    {
        platform::DbTarget target = TestDb::serverTarget(databaseName);
        target.host = socketFolder();
        target.port = port_;
        return target;
    }

    // Waits until the standby has the database (made on the server after
    // the backup), then stops applying what the server sends, and stops
    // receiving it: what it holds then is all a promotion has to apply,
    // however much the busy test cluster writes meanwhile (a standby that
    // streams on never catches up with it, and its promotion never ends).
    bool pauseOnceItHas(const QString& databaseName)
    {
        platform::Db standby(target(QStringLiteral("postgres")));
        for (int waited = 0; waited < 20000; waited += 100) {
            if (standby.isOpen() || standby.open()) {
                if (!standby.query(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {databaseName}).isEmpty()) {
                    standby.exec(QStringLiteral("SELECT pg_wal_replay_pause()"));
                    return stopStreaming(standby);
                }
            }
            QThread::msleep(100);
        }
        return false;
    }

    // Ends its recovery, having applied what it had received by its pause,
    // and runs on its own, on a timeline of its own (pg_ctl promote,
    // awaited): it follows nothing of the server from then on.
    bool promote()
    {
        platform::Db standby(target(QStringLiteral("postgres")));
        if (standby.open())
            standby.exec(QStringLiteral("SELECT pg_wal_replay_resume()"));
        return started_
            && run(serverBinaries() + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), data(), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                    QStringLiteral("promote")});
    }

    // An unrelated server made to hold a database of that name, with the
    // program's schema, as the test cluster's does.
    bool holdDatabase(const QString& databaseName)
    {
        platform::Db postgres(target(QStringLiteral("postgres")));
        if (!postgres.open())
            return false;
        postgres.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(platform::Db::checkedIdentifier(databaseName)));
        platform::Db made(target(databaseName));
        if (!made.open())
            return false;
        platform::migrateSchema(made);
        return true;
    }

    // Waits until the standby has replayed what the server it streams from
    // (`server`) has put in its WAL by now: an open transaction's rows too,
    // which the server sends only once they are flushed (a commit of
    // another transaction flushes them).
    bool replayedAllOf(const platform::DbTarget& server)
    {
        QString written;
        try {
            platform::Db primary(server);
            if (!primary.open()) {
                problem_ = primary.lastError();
                return false;
            }
            primary.exec(QStringLiteral("SELECT set_config('synchronous_commit', 'on', false)"));
            primary.scalar(QStringLiteral("SELECT CAST(pg_current_xact_id() AS TEXT)"));
            written = platform::textOf(primary.scalar(QStringLiteral("SELECT CAST(pg_current_wal_flush_lsn() AS TEXT)")));
        } catch (const std::exception& e) {
            problem_ = QStringLiteral("the server's WAL not read: %1").arg(QString::fromUtf8(e.what()));
            return false;
        }
        for (int waited = 0; waited < 20000; waited += 50) {
            // A standby still starting refuses connections, or ends them.
            try {
                platform::Db standby(target(QStringLiteral("postgres")));
                if (standby.open()
                    && platform::textOf(standby.scalar(
                           QStringLiteral("SELECT CAST(pg_last_wal_replay_lsn() >= CAST(? AS pg_lsn) AS TEXT)"), {written}))
                           == QLatin1String("true"))
                    return true;
            } catch (const std::exception&) {
            }
            QThread::msleep(50);
        }
        problem_ = QStringLiteral("the standby did not replay the server's WAL up to %1").arg(written);
        return false;
    }

    // A standby switched off and started again as a server of its own
    // without a promotion: out of recovery from what it had replayed, on
    // the server's own timeline, as a crashed server comes back.
    bool startAsServer()
    {
        stop();
        QFile::remove(data() + QStringLiteral("/standby.signal"));
        started_ = start();
        return started_;
    }

    // Switched off and on again: it starts from what it had written, as
    // after a crash.
    bool restart()
    {
        stop();
        started_ = start();
        return started_;
    }

    // Stopped as a server is switched off: its connections end at once.
    void stop()
    {
        if (!started_)
            return;
        started_ = false;
        run(serverBinaries() + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    }

    // Lets `login` in over its socket folder only with its password, as an
    // office's server asks it of a workstation's login; read again at once
    // (`superuser`: a connection to it as its superuser).
    bool askPasswordOf(const QString& login, platform::Db& superuser)
    {
        QFile access(data() + QStringLiteral("/pg_hba.conf"));
        if (!access.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        access.write(QStringLiteral("local all %1 scram-sha-256\nlocal all all trust\n").arg(login).toUtf8());
        access.close();
        superuser.exec(QStringLiteral("SELECT pg_reload_conf()"));
        return true;
    }

    // What the server wrote to its log so far.
    QByteArray log() const
    {
        QFile file(dir_.filePath(QStringLiteral("standby.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString data() const { return dir_.filePath(QStringLiteral("data")); }

    // No server to stream from, read again at once; and the process that
    // streams ended now: the recovery, paused, would end it only once it
    // goes on, and meanwhile it would go on receiving.
    bool stopStreaming(platform::Db& standby)
    {
        standby.exec(QStringLiteral("ALTER SYSTEM SET primary_conninfo = ''"));
        standby.exec(QStringLiteral("SELECT pg_reload_conf()"));
        const QVariant receiver = standby.scalar(QStringLiteral("SELECT pid FROM pg_stat_wal_receiver"));
        return receiver.isNull() || run(QStringLiteral("kill"), {QStringLiteral("-TERM"), receiver.toString()});
    }

    // Of the test cluster, or of `source`. Written as a standby of the
    // server it copies (-R), it streams from it.
    bool copyServer(const PgStandby* source, bool asStandby)
    {
        const QString folder = source ? source->socketFolder() : TestDb::serverSocketFolder();
        const int port = source ? source->port() : TestDb::serverTarget({}).port;
        QStringList arguments{QStringLiteral("-h"), folder, QStringLiteral("-p"), QString::number(port),
                              QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-D"), data(),
                              QStringLiteral("-X"), QStringLiteral("stream"), QStringLiteral("-c"), QStringLiteral("fast"),
                              QStringLiteral("--no-sync")};
        if (asStandby)
            arguments << QStringLiteral("-R");
        return run(serverBinaries() + QStringLiteral("/pg_basebackup"), arguments);
    }

    bool makeCluster()
    {
        return run(serverBinaries() + QStringLiteral("/initdb"),
                   {QStringLiteral("-D"), data(), QStringLiteral("-E"), QStringLiteral("UTF8"),
                    QStringLiteral("--locale=C"), QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"),
                    QStringLiteral("postgres"), QStringLiteral("--no-sync")});
    }

    // As many connections as the server it copies, or it will not start.
    bool start()
    {
        const QString addresses = listen_ == Listen::AlsoLoopback ? QStringLiteral("127.0.0.1") : QString();
        const QString options =
            QStringLiteral("-p %1 -k %2 -c listen_addresses='%3' -c fsync=off -c max_connections=200 -c hot_standby=on")
                .arg(port_)
                .arg(socketFolder(), addresses);
        return run(serverBinaries() + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), data(), QStringLiteral("-l"), dir_.filePath(QStringLiteral("standby.log")),
                    QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options,
                    QStringLiteral("start")});
    }

    static QString serverBinaries()
    {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        if (versions.isEmpty())
            qFatal("no PostgreSQL server installed (tools/setup installs it)");
        return QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last());
    }

    static void ownedByServer(const QString& path)
    {
        if (::geteuid() == 0 && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres"), path}) != 0)
            qFatal("cannot hand %s to the server's account", qPrintable(path));
    }

    // As the cluster's owner when the test runs as root.
    bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (::geteuid() == 0)
            process.start(QStringLiteral("runuser"),
                          QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program}
                              + arguments);
        else
            process.start(program, arguments);
        if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        problem_ = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()));
        return false;
    }

    int port_;
    Listen listen_;
    QTemporaryDir dir_;
    bool started_ = false;
    QString problem_;
};
