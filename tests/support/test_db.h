#pragma once

#include "platform/db/db.h"

#include <memory>

// A fresh, migrated database for one test: a copy of a migrated SQLite
// template file, or a PostgreSQL database created from a migrated template.
// QUARROW_TEST_BACKEND=pg selects PostgreSQL (PGHOST, PGPORT, PGUSER name the
// cluster); without a reachable server the test fails.
class TestDb {
public:
    enum class Content { Empty, Seeded };
    explicit TestDb(Content content = Content::Empty);
    ~TestDb();

    platform::Db& db() { return *db_; }
    platform::Db* operator->() { return db_.get(); }
    // Another connection to the same database (one per thread).
    std::unique_ptr<platform::Db> connect() const;
    const platform::DbTarget& target() const { return target_; }

    static platform::Backend backend();
    static const char* backendName();
    // QUARROW_TEST_BACKEND=none: the class was registered to run once,
    // without a database; a TestDb then stops the run.
    static bool withoutDatabase();
    static platform::DbTarget serverTarget(const QString& databaseName);
    // The folder of the cluster's socket: how a workstation on the server's
    // own machine reaches it without a certificate.
    static QString serverSocketFolder();
    // The templates stay for the next process of the same build; the
    // connection that made them does not.
    static void closeServerConnection();

private:
    platform::DbTarget target_;
    std::unique_ptr<platform::Db> db_;
};

// The schema step that trims the texts a database holds
// (db/schema/0400_stored_texts_trimmed.sql) run again, as on a database an
// older build left, brought up to this build: what a test stored untrimmed
// (by literals in its statements: a bound text is trimmed) is trimmed, as a
// start does it. Returns what the step tells the user.
QStringList bringUpToThisBuild(platform::Db& db);

// Makes every INSERT, UPDATE or DELETE (`operation`) on the table fail with
// the driver's text "blocked by the test": a database that fails mid-write.
void blockWrites(platform::Db& db, const QString& table, const QString& operation);

// Drops a table to make its readers fail. On PostgreSQL the views that read
// it go with it (SQLite resolves a view only when it is read).
void dropTable(platform::Db& db, const QString& table);
