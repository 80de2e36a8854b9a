/*
 * Registers a copy of SQLite's default VFS that takes absolute names unresolved, and builds the
 * `file:` names that select it. The first request registers it and its result is kept for the
 * process, so SQLite has to be loaded by then. Relative names still go to the system's VFS.
 */
#include "platform/db/sqlite_names.h"

#include "platform/db/sqlite_library.h"

#include <QUrl>

#include <sqlite3.h>

#include <cstring>

namespace platform {

namespace {

constexpr char kVfsName[] = "quarrow-as-it-stands";

sqlite3_vfs* systemVfs = nullptr;

int fullNameAsItStands(sqlite3_vfs*, const char* name, int size, char* out)
{
    if (name[0] != '/')
        return systemVfs->xFullPathname(systemVfs, name, size, out);
    const size_t length = std::strlen(name);
    if (length >= size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

// The system's own files, but for how a name becomes the file's full name.
bool registered()
{
    static const bool done = [] {
        auto* find = sqliteFunction<sqlite3_vfs*(const char*)>("sqlite3_vfs_find");
        auto* add = sqliteFunction<int(sqlite3_vfs*, int)>("sqlite3_vfs_register");
        systemVfs = find ? find(nullptr) : nullptr;
        if (!systemVfs || !add)
            return false;
        // Static because SQLite keeps the pointer it is given.
        static sqlite3_vfs asItStands = *systemVfs;
        asItStands.pNext = nullptr;
        asItStands.zName = kVfsName;
        asItStands.xFullPathname = fullNameAsItStands;
        return add(&asItStands, 0) == SQLITE_OK;
    }();
    return done;
}

} // namespace

QString sqliteNameAsItStands(const QString& path)
{
    if (!registered())
        return {};
    // Escaping keeps a '?' in the path from starting the parameters: a?b becomes a%3Fb.
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"))
         + QStringLiteral("?vfs=") + QLatin1String(kVfsName);
}

} // namespace platform
