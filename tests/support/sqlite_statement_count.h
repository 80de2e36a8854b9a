#pragma once

// Counts the statements an SQLite connection runs, through the library the
// Qt driver itself loaded: a test shows with it that a reader's statements
// stay as few however many rows it reads. Other backends count nothing (-1).

#include "platform/db/db.h"

#include <QSqlDriver>
#include <cstring>
#include <dlfcn.h>
#include <sqlite3.h>
#include <utility>

class SqliteStatementCount {
public:
    explicit SqliteStatementCount(platform::Db& db)
    {
        if (db.backend() != platform::Backend::SQLite)
            return;
        const QVariant handle = db.connection().driver()->handle();
        handle_ = *static_cast<sqlite3* const*>(handle.data());
        // The driver's plugin loaded the library privately: find it by name.
        library_ = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (library_)
            trace_ = reinterpret_cast<Trace>(dlsym(library_, "sqlite3_trace_v2"));
        if (handle_ && trace_)
            trace_(handle_, SQLITE_TRACE_STMT, &SqliteStatementCount::count, &count_);
    }
    ~SqliteStatementCount()
    {
        if (handle_ && trace_)
            trace_(handle_, 0, nullptr, nullptr);
        if (library_)
            dlclose(library_);
    }
    SqliteStatementCount(const SqliteStatementCount&) = delete;
    SqliteStatementCount& operator=(const SqliteStatementCount&) = delete;

    // The statements run since the last take; -1 when nothing can count.
    int take()
    {
        if (!handle_ || !trace_)
            return -1;
        return std::exchange(count_, 0);
    }

private:
    using Trace = int (*)(sqlite3*, unsigned, int (*)(unsigned, void*, void*, void*), void*);
    static int count(unsigned, void* context, void*, void* text)
    {
        // The tests' watch over the keys written (its triggers and its
        // table) is no statement of the program's.
        const char* sql = static_cast<const char*>(text);
        if (sql && (std::strstr(sql, "quarrow_touched") || std::strstr(sql, "pragma_table_info(")
                    || std::strcmp(sql, "SELECT name FROM sqlite_master WHERE type = 'table'") == 0))
            return 0;
        ++*static_cast<int*>(context);
        return 0;
    }
    sqlite3* handle_ = nullptr;
    void* library_ = nullptr;
    Trace trace_ = nullptr;
    int count_ = 0;
};
