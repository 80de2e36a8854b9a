#pragma once

// A check run before COMMIT (Db::checkBeforeCommit) reads some tables, and
// a write that changes what it reads must mark it, or the check never runs
// on that transaction. Each check declares what it reads, once for the
// whole process and before the first write; every connection then sets the
// INSERT, UPDATE and DELETE statements of each transaction against those
// reads, and at COMMIT a check whose reads were changed and that was not
// marked in the same transaction is a writer that forgot it. The tests
// refuse such a commit (UnmarkedWrite); the program logs it, so that a
// writer missed by every test still saves the user's document.

#include "platform/db/db_target.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QSqlDatabase;

namespace platform {

class Rows;

// A table a check reads and the columns of it that matter; no columns: any
// write to the table. A row inserted or deleted always matters.
// `keyColumns`, where the table's own rows name the check's keys.
struct CheckedRead {
    QString table;
    QStringList columns;
    QStringList keyColumns = {};
    // Whether every key the rows name must be among the check's marks
    // (WriteWatch::verifyKeys); false where the check's writers mark only
    // the keys whose figure a write can push past what is allowed.
    bool everyKeyMarked = true;
};

struct CheckReads {
    // The name the check is marked under (Db::checkBeforeCommit).
    QString check;
    std::vector<CheckedRead> reads;
    // The keys rows of `table` name, read with its keyColumns.
    std::function<QStringList(const QString& table, const Rows& rows)> keysOfRows = {};
};

enum class OnUnmarkedWrite { Refuse, Log };

// Replaces what every check of the process reads. Called at start, before
// any connection writes (main, each test executable's main).
void declareCheckReads(std::vector<CheckReads> checks, OnUnmarkedWrite answer);
// What is declared now (a test that declares one check more puts it back).
std::vector<CheckReads> declaredCheckReads();
OnUnmarkedWrite declaredAnswer();

// A transaction changed what a check reads and did not mark the check: a
// writer's fault, never the user's.
class UnmarkedWrite : public std::logic_error {
public:
    explicit UnmarkedWrite(const QString& message) : std::logic_error(message.toStdString()) {}
};

// A check read a table or a column it does not declare: a write to it would
// change what the check decides without anyone marking it. A fault of the
// declaration, never the user's; found in the tests.
class UndeclaredRead : public std::logic_error {
public:
    explicit UndeclaredRead(const QString& message) : std::logic_error(message.toStdString()) {}
};

// What one statement writes: the table, and for an UPDATE the columns it
// sets (empty for an INSERT or DELETE: whole rows). A statement may write
// several tables (a WITH that deletes, then inserts).
struct WrittenColumns {
    QString table;
    QStringList columns;
};
std::vector<WrittenColumns> writtenColumns(const QString& sql);

// One connection's watch over its open transaction.
class WriteWatch {
public:
    // At the outermost BEGIN: takes the declarations of the moment.
    void begin();
    // Each statement sent at savepoint depth `depth` (1: the outermost).
    void noteStatement(const QString& sql, int depth);
    // A savepoint at `depth` rolled back: its writes are undone.
    void forgetFrom(int depth);
    // The transaction's writes change no account (the schema built).
    void stopWatching();
    // Before COMMIT: refuses (or logs) each check whose reads a write
    // changed and that is not among `marked`.
    void verify(const QSet<QString>& marked) const;
    void clear();

    // In the tests, on SQLite: from now on each statement the connection
    // prepares tells what tables and columns it reads (the engine's
    // authorizer names them as it compiles the statement), so that what a
    // check reads is learned from its own statements, not from its word.
    // Again after each reconnection: the authorizer is the connection's.
    void learnReadsOf(QSqlDatabase& connection);
    // After a statement went out: what it read, as compiled.
    void noteSent(const QString& sql);
    // Around one check run before COMMIT: once it ran, a table or column its
    // statements read that it does not declare throws UndeclaredRead.
    void checkRuns(const QString& check);
    void checkRan();

    // In the tests: the database itself records the key columns of every
    // row written to a table whose rows name a check's keys, as the row was
    // and as it is (a trigger on the table into the connection's own
    // temporary table: a TEMP trigger on SQLite; on PostgreSQL a trigger
    // that records only for a session that made that table, so that a
    // tool's session is left alone). At the outermost BEGIN, before it.
    void learnKeysOf(QSqlDatabase& connection, Backend backend);
    // The same where the connection stands; a failure leaves the
    // transaction's keys unchecked, not the transaction refused.
    void learnKeysIfConnected(QSqlDatabase& connection, Backend backend);
    // Before a statement that changes a table's columns: SQLite checks its
    // triggers' columns at every such change, so the watch's go (made again
    // at the next BEGIN, once the table has them).
    void beforeSchemaChange(QSqlDatabase& connection, Backend backend, const QString& sql);
    // Before COMMIT: a key the written rows name that the transaction did
    // not mark for its check (`marked`: the keys of each check) is a writer
    // that took a screen's word or none; refused as an unmarked write.
    void verifyKeys(QSqlDatabase& connection, const std::map<QString, QSet<QString>>& marked) const;

    // What the statement being compiled reads (the authorizer's notes).
    struct ReadRecorder;

    WriteWatch();
    ~WriteWatch();
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

private:
    struct Unmarked {
        QString check;
        QString write;   // "table(column)" as the message names it
        QString statement;
        int depth;
    };
    std::shared_ptr<const std::vector<CheckReads>> declared_;
    bool watching_ = false;
    std::vector<Unmarked> needed_;
    QHash<QString, std::vector<WrittenColumns>> parsed_;

    // What the statements read, each as "table.column" (column empty: the
    // table itself), by their text.
    std::unique_ptr<ReadRecorder> reads_;
    QHash<QString, QSet<QString>> readsOf_;
    QString runningCheck_;
    QSet<QString> checkRead_;

    // The declarations the connection's triggers were made for, and the
    // tables that did not exist yet then.
    std::shared_ptr<const std::vector<CheckReads>> triggersFor_;
    QStringList tablesMissing_;
    bool touchedTableMade_ = false;

public:
    // A new connection has none of the old one's temporary objects.
    void connectionMade();
};

} // namespace platform
