#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTest>

// Report templates are read from the program's share folder: the sources.
class ProgramShare {
public:
    ProgramShare() : previous_(qgetenv("QUARROW_SHARE_ROOT"))
    {
        QDir root = QFileInfo(QFINDTESTDATA("../../report/tkd.json")).dir();
        root.cdUp();
        qputenv("QUARROW_SHARE_ROOT", root.absolutePath().toUtf8());
    }
    ~ProgramShare() { qputenv("QUARROW_SHARE_ROOT", previous_); }
    ProgramShare(const ProgramShare&) = delete;
    ProgramShare& operator=(const ProgramShare&) = delete;

private:
    QByteArray previous_;
};

// A rendered PDF's text without blanks: pdftotext drops the narrow ones
// between Chinese and digits.
inline QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}
