#pragma once

// tests/support/pg_proxy in front of a PostgreSQL server on this machine: a
// connection through it meets the delay and the faults its user asks for
// (a COMMIT whose answer is lost, a server that stops and comes back).

#include "platform/db/db_target.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct PgProxyOptions {
    double delayMs = 0;
    // Listens in this folder as a server on this machine does (its socket),
    // not on a loopback port: settings that name the folder need no server
    // certificate.
    QString socketFolder = {};
    // The source tree the script lives in; tests find it in their environment.
    QString sourceDir = qEnvironmentVariable("QUARROW_SOURCE_DIR");
};

class PgProxy {
public:
    using Options = PgProxyOptions;

    explicit PgProxy(int targetPort, const Options& options = {})
        : socketFolder_(options.socketFolder)
    {
        const QString script = QDir(options.sourceDir).filePath(QStringLiteral("tests/support/pg_proxy"));
        QStringList arguments{script, QStringLiteral("--target-port"), QString::number(targetPort),
                              QStringLiteral("--delay-ms"), QString::number(options.delayMs)};
        if (!socketFolder_.isEmpty())
            arguments << QStringLiteral("--socket-folder") << socketFolder_;
        process_.start(QStringLiteral("python3"), arguments);
        if (!process_.waitForStarted(10000))
            qFatal("the proxy did not start: %s", qPrintable(process_.errorString()));
        port_ = nextLine("its port").toInt();
    }
    ~PgProxy()
    {
        process_.closeWriteChannel();   // it ends when its input closes
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    int port() const { return port_; }
    // Where a client reaches it: the loopback address or the socket folder.
    QString host() const { return socketFolder_.isEmpty() ? QStringLiteral("127.0.0.1") : socketFolder_; }
    // `direct` reached through the proxy.
    platform::DbTarget target(platform::DbTarget direct) const
    {
        direct.host = host();
        direct.port = port_;
        return direct;
    }

    // The next COMMIT reaches the server; its answer never reaches the client.
    void cutNextCommitAnswer() { command("cut-commit-answer"); }
    // The same, and the proxy goes down with the answer (goDown()).
    void cutNextCommitAnswerAndGoDown() { command("cut-commit-answer-and-go-down"); }
    // The next COMMIT never reaches the server.
    void dropNextCommit() { command("drop-commit"); }
    // The same, and the proxy goes down with it (goDown()).
    void dropNextCommitAndGoDown() { command("drop-commit-and-go-down"); }
    // The next COMMIT reaches the server; nothing more reaches its client,
    // whose connection stays open (a peer that answers nothing).
    void holdNextCommitAnswer() { command("hold-commit-answer"); }
    // The next COMMIT is held by the proxy and its client cut at once; the
    // server's side stays open, the transaction open there, until
    // releaseHeldCommit() hands the COMMIT on (a link that delivers late).
    void holdNextCommit() { command("hold-commit"); }
    void releaseHeldCommit() { command("release-commit"); }
    // Nothing more reaches the clients of the connections open now, which
    // stay open (a server that froze); new ones are served.
    void holdAnswers() { command("hold-answers"); }
    // The same, and for every connection made from now on (a host that froze).
    void freeze() { command("freeze"); }
    // Every connection dropped, none taken: the server stopped.
    void goDown() { command("down"); }
    void comeUp() { command("up"); }
    // Connections made from now on are refused as a full server refuses
    // them (SQLSTATE 53300), or served again.
    void beFull(bool full) { command(full ? "full" : "not-full"); }
    // Connections made from now on are told the server runs `version`.
    void claimVersion(const QString& version) { command(("claim-version " + version).toUtf8().constData()); }
    // The COMMITs cut or dropped so far.
    int cuts() { return command("cuts").toInt(); }
    // The round trips so far over every connection: each time a client
    // spoke again after its server answered.
    int turns() { return command("turns").toInt(); }

private:
    // A whole line of its output: a read may bring part of one.
    QString nextLine(const char* awaited)
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000))
                qFatal("the proxy did not answer %s: %s", awaited, qPrintable(process_.readAllStandardError()));
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    QString command(const char* line)
    {
        process_.write(QByteArray(line) + '\n');
        process_.waitForBytesWritten(5000);
        const QString answer = nextLine(line);
        if (answer.startsWith(QLatin1String("unknown")))
            qFatal("the proxy: %s", qPrintable(answer));
        return answer;
    }

    QString socketFolder_;
    QProcess process_;
    int port_ = 0;
};
