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

class PgProxy {
public:
    // `sourceDir` is the source tree the script lives in; tests find it in
    // their environment.
    explicit PgProxy(int targetPort, double delayMs = 0,
                     const QString& sourceDir = qEnvironmentVariable("QUARROW_SOURCE_DIR"))
    {
        const QString script = QDir(sourceDir).filePath(QStringLiteral("tests/support/pg_proxy"));
        process_.start(QStringLiteral("python3"), {script, QStringLiteral("--target-port"), QString::number(targetPort),
                                                   QStringLiteral("--delay-ms"), QString::number(delayMs)});
        if (!process_.waitForStarted(10000) || !process_.waitForReadyRead(10000))
            qFatal("the proxy did not start: %s", qPrintable(process_.readAllStandardError()));
        port_ = process_.readLine().trimmed().toInt();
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
    // `direct` reached through the proxy.
    platform::DbTarget target(platform::DbTarget direct) const
    {
        direct.host = QStringLiteral("127.0.0.1");
        direct.port = port_;
        return direct;
    }

    // The next COMMIT reaches the server; its answer never reaches the client.
    void cutNextCommitAnswer() { command("cut-commit-answer"); }
    // The same, and the proxy goes down with the answer (goDown()).
    void cutNextCommitAnswerAndGoDown() { command("cut-commit-answer-and-go-down"); }
    // The next COMMIT never reaches the server.
    void dropNextCommit() { command("drop-commit"); }
    // Every connection dropped, none taken: the server stopped.
    void goDown() { command("down"); }
    void comeUp() { command("up"); }
    // The COMMITs cut or dropped so far.
    int cuts() { return command("cuts").toInt(); }

private:
    QString command(const char* line)
    {
        process_.write(QByteArray(line) + '\n');
        process_.waitForBytesWritten(5000);
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000))
                qFatal("the proxy did not answer %s", line);
        const QString answer = QString::fromUtf8(process_.readLine()).trimmed();
        if (answer.startsWith(QLatin1String("unknown")))
            qFatal("the proxy: %s", qPrintable(answer));
        return answer;
    }

    QProcess process_;
    int port_ = 0;
};
