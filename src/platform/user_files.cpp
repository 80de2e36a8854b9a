#include "platform/user_files.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

namespace {

// Read, not set: umask(2) only changes the mask, and setting it back
// leaves a moment in which another thread creates its files under the
// wrong one. Where the kernel does not tell it, the file stays the
// owner's alone.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask & 0777);
        }
    }
    return 077;
}

} // namespace

bool giveUserFileMode(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), 0666 & ~currentUmask()) == 0;
}

} // namespace platform
