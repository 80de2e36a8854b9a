#pragma once

// The program's read-only files (report/, Module/, BackUpMB/, ...) as the
// tests read them: the checkout's own, found through the folder the build
// names in each test's environment (QUARROW_SOURCE_DIR), so that a build
// folder anywhere, inside the checkout or not, finds them.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QtGlobal>

// The checkout the tests were built from. Run by hand without CTest's
// environment, a build folder inside the checkout still finds it; anywhere
// else the test stops, naming the variable to set.
inline QString checkoutFolder()
{
    const QString named = qEnvironmentVariable("QUARROW_SOURCE_DIR");
    if (!named.isEmpty() && QDir(named).exists(QStringLiteral("report")))
        return QDir(named).absolutePath();
    QDir above(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 3 && above.cdUp(); ++up)
        if (above.exists(QStringLiteral("report")) && above.exists(QStringLiteral("src")))
            return above.absolutePath();
    qFatal("the checkout's report/ is not found: QUARROW_SOURCE_DIR=\"%s\" (CTest sets it; set it by hand "
           "to the checkout's folder)",
           qPrintable(named));
    return {};
}

// A file of the checkout by its path there: "Module/施工日志.docx".
inline QString checkoutFile(const QString& relative)
{
    return checkoutFolder() + u'/' + relative;
}

// For its lifetime the program reads its share folder (report templates,
// Word templates) from the checkout.
class ProgramShare {
public:
    ProgramShare() : previous_(qgetenv("QUARROW_SHARE_ROOT"))
    {
        qputenv("QUARROW_SHARE_ROOT", checkoutFolder().toUtf8());
    }
    ~ProgramShare() { qputenv("QUARROW_SHARE_ROOT", previous_); }
    ProgramShare(const ProgramShare&) = delete;
    ProgramShare& operator=(const ProgramShare&) = delete;

private:
    QByteArray previous_;
};
