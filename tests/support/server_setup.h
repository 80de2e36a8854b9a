#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// tools/setup-server as an administrator runs it, on the cluster the
// environment names (the test cluster of tools/with-postgres).
struct SetupServerRun {
    int exitCode = -1;
    QString output;   // stdout and stderr together
};

inline SetupServerRun runSetupServer(const QStringList& arguments,
                                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("QUARROW_SOURCE_ROOT") + QStringLiteral("/tools/setup-server"), arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// The value after "caption: " on the printed line of that caption.
inline QString printedValue(const QString& output, const QString& caption)
{
    for (const QString& line : output.split(u'\n'))
        if (line.startsWith(caption + QStringLiteral(": ")))
            return line.mid(caption.size() + 2).trimmed();
    return {};
}

// The certificate block of the output, as an administrator copies it.
inline QString printedCertificate(const QString& output)
{
    const qsizetype begin = output.indexOf(QStringLiteral("-----BEGIN CERTIFICATE-----"));
    const QString end = QStringLiteral("-----END CERTIFICATE-----");
    const qsizetype last = output.indexOf(end, begin);
    return begin < 0 || last < 0 ? QString() : output.mid(begin, last + end.size() - begin) + u'\n';
}
