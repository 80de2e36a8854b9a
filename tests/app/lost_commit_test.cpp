#include "admin/backup_restore_store.h"
#include "common/outcome.h"
#include "common/save_protocol.h"
#include "finance/money_document_store.h"
#include "employees/employee_store.h"
#include "employees/team_attendance_store.h"
#include "materials/bulk_receipt_store.h"
#include "pg_bouncer.h"
#include "pg_proxy.h"
#include "pg_standby.h"
#include "platform/db/commit_receipts.h"
#include "platform/db/pg_driver.h"
#include "platform/db/schema.h"
#include "review/review_kinds.h"
#include "scripted_prompter.h"
#include "store_documents.h"
#include "test_db.h"
#include "test_registry.h"
#include "common/unsettled_write.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <functional>
#include <memory>

namespace docs = store_documents;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::Db;
using platform::textOf;
using platform::Transaction;

namespace lost_commit {

// A workstation whose connection to the test database runs through the
// proxy on PostgreSQL (and behind it, where asked, a connection pooler);
// straight to the file on SQLite, where a commit is a local call and
// nothing stands between.
struct Workstation {
    enum class Path { Direct, ThroughPooler };
    TestDb t{TestDb::Content::Seeded};
    std::unique_ptr<PgBouncer> pooler;
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<Db> db;

    explicit Workstation(Path path = Path::Direct)
    {
        docs::addReferences(t.db());
        if (TestDb::backend() != platform::Backend::PostgreSQL) {
            db = t.connect();
            return;
        }
        if (path == Path::ThroughPooler)
            pooler = std::make_unique<PgBouncer>(t.target().port);
        proxy = std::make_unique<PgProxy>(pooler ? pooler->port() : t.target().port);
        db = std::make_unique<Db>(proxy->target(t.target()));
        if (!db->open())
            qFatal("no connection through the proxy: %s", qPrintable(db->lastError()));
    }
    int stored(const QString& table, const QString& number)
    {
        return t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 编号 = ?").arg(table), {number}).toInt();
    }
};

// What a first write answered: the number it is about, whether it was
// reported done, and, when its outcome was not known, how its window
// follows it.
struct Attempt {
    QString number;
    bool done = false;
    std::function<void(common::UnsettledWrite&)> follow;
};

// One kind of write, as its window sends it: what it writes, where its
// rows are, and what the user's second try does once the first was
// reported saved (a save of the shown document again, a second decision).
struct Write {
    QString table;
    std::function<void(Db&)> prepare;
    std::function<Attempt(Db&)> first;
    std::function<bool(Db&, const QString& number)> again;
    bool decision = false;
};

materials::BulkReceiptStore receipts(Db& db)
{
    static const common::Session s = docs::maker();
    return materials::BulkReceiptStore(db, s);
}

finance::MoneyDocumentStore receiptsOfMoney(Db& db)
{
    static const common::Session s = docs::maker();
    return finance::MoneyDocumentStore(db, s, finance::receiptKind());
}

Attempt saved(const SaveOutcome& outcome)
{
    return {outcome.number, outcome.saved(), [outcome](common::UnsettledWrite& entry) { entry.follow(outcome); }};
}

Attempt decided(const QString& number, const WriteOutcome& outcome)
{
    return {number, outcome.ok, [=](common::UnsettledWrite& entry) { entry.follow(outcome, number); }};
}

Write receiptSave()
{
    return {QStringLiteral("材料入库表"), {},
            [](Db& db) { return saved(receipts(db).save(docs::bulkReceipt(), docs::allYes())); },
            [](Db& db, const QString& number) {
                std::optional<materials::BulkReceipt> shown = receipts(db).load(number);
                return shown && receipts(db).save(*shown, docs::allYes()).saved();
            }};
}

Write moneySave()
{
    return {QStringLiteral("入帐表"), {},
            [](Db& db) { return saved(receiptsOfMoney(db).save(docs::moneyDocument(finance::receiptKind()))); },
            [](Db& db, const QString& number) {
                std::optional<finance::ShownMoneyDocument> shown = receiptsOfMoney(db).shown(number);
                return shown && receiptsOfMoney(db).save(shown->document).saved();
            }};
}

// 员工登记's save of a new employee.
Write employeeSave()
{
    static const common::Session s = docs::maker();
    return {QStringLiteral("员工表"), {}, [](Db& db) {
                employees::Employee e;
                e.number = QStringLiteral("YG900");
                e.name = QStringLiteral("赵六");
                e.department = docs::kTrade;
                e.site = docs::kSite;
                e.baseWage = QStringLiteral("1500");
                return saved(employees::EmployeeStore(db, s).save(e));
            }, {}};
}

// FrmBzkq's save of a new batch of one day's team.
Write teamAttendanceSave()
{
    static const common::Session s = docs::maker();
    return {QStringLiteral("班组考勤表"), {}, [](Db& db) {
                employees::TeamAttendanceRecord r;
                r.contractor = docs::kBuilder;
                r.team = QStringLiteral("木工组");
                r.date = QStringLiteral("2024-03-01");
                r.skilled = QStringLiteral("3");
                r.helpers = QStringLiteral("2");
                r.site = docs::kSite;
                return saved(employees::TeamAttendanceStore(db, s).saveNew({r}));
            }, {}};
}

// A first-level pass of a receipt saved for review: the decision that
// makes it effective and posts its stock.
Write reviewPass()
{
    static QString number;
    return {QStringLiteral("材料入库表"),
            [](Db& db) {
                db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '大材入库', 1)"),
                        {docs::kSite});
                number = receipts(db).save(docs::bulkReceipt(), docs::allYes()).number;
            },
            [](Db& db) { return decided(number, receipts(db).pass(number, {})); },
            [](Db& db, const QString& n) { return receipts(db).pass(n, {}).ok; }, true};
}

// For its life the server waits, at each COMMIT of a session that asks for
// it, for a synchronous standby that is away: such a COMMIT stays on its
// way until its session is ended, which ends the wait and leaves the
// transaction committed. The test cluster commits the others without
// waiting (synchronous_commit is off there).
class StandbyAway {
public:
    explicit StandbyAway(Db& server) : server_(server) { set(QStringLiteral("SET synchronous_standby_names = 'away'")); }
    ~StandbyAway() { set(QStringLiteral("RESET synchronous_standby_names")); }
    StandbyAway(const StandbyAway&) = delete;
    StandbyAway& operator=(const StandbyAway&) = delete;

    // `db`'s next COMMITs wait for the standby.
    static bool waitFor(Db& db)
    {
        db.exec(QStringLiteral("SELECT set_config('synchronous_commit', 'on', false)"));
        // The server's new setting reaches each session between two statements.
        QElapsedTimer waited;
        waited.start();
        while (textOf(db.scalar(QStringLiteral("SELECT current_setting('synchronous_standby_names')"))) != "away") {
            if (waited.elapsed() > 10000)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

private:
    void set(const QString& change)
    {
        server_.exec(QStringLiteral("ALTER SYSTEM ") + change);
        server_.exec(QStringLiteral("SELECT pg_reload_conf()"));
    }
    Db& server_;
};

// What the receipt's rows say of it: effective and its review state.
QString receiptState(Db& db, const QString& number)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 状态, 审核状态 FROM 材料入库表 WHERE 编号 = ? ORDER BY 行ID"), {number});
    return rows.isEmpty() ? QString() : textOf(rows.at(0, 0)) + u'/' + textOf(rows.at(0, 1));
}

} // namespace lost_commit

using namespace lost_commit;
Q_DECLARE_METATYPE(lost_commit::Write)

class LostCommitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void committedWriteIsReportedDoneOnce_data();
    void committedWriteIsReportedDoneOnce();
    void commitTheServerNeverSawIsNotSaved();
    void unreachableServerLeavesTheOutcomeOpen();
    void commitDeliveredLateIsNotStoredOnceToldNotSaved();
    void entryAsksBeforeItsNextWrite_data();
    void entryAsksBeforeItsNextWrite();
    void abortedWriteIsWrittenAnew();
    void serverRestoredUnderAPendingSaveIsNotBelieved();
    void silentConnectionIsGivenUp();
    void receiptsAreKeptBounded();
    void commitHeldBehindAPoolerIsFoundStored();
    void firstSaveUnderAStandbyAwayWaitsAsAnyDoes();
    void saveLostAtAStandbyAwayIsToldOnThisServerOnly();
    void standbyCannotSayUntilTheServerIsBack();
    void beginWaitsForNoRemovalOfExpiredReceipts();
    void connectionThatMakesTheReceiptsWritesThem_data();
    void connectionThatMakesTheReceiptsWritesThem();
    void lostDeleteIsFoundDoneNotAnothersChange();
};

void LostCommitTest::committedWriteIsReportedDoneOnce_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<bool>("secondGoesThrough");   // a save again is an edit; a second pass is refused
    QTest::newRow("receipt save") << receiptSave() << true;
    QTest::newRow("money document save") << moneySave() << true;
    QTest::newRow("review decision") << reviewPass() << false;
}

// The COMMIT reaches the server and its answer is lost with the connection:
// the server is asked what became of it, and the write is reported as what
// it was, done, with its number. The user's next try finds it stored: a
// save again is the stored document's edit, a second decision is refused,
// and nothing is there twice. On SQLite nothing stands between: the same
// writes, as ever.
void LostCommitTest::committedWriteIsReportedDoneOnce()
{
    QFETCH(Write, write);
    Workstation w;
    if (write.prepare)
        write.prepare(*w.db);
    if (w.proxy)
        w.proxy->cutNextCommitAnswer();
    const auto [number, done, follow] = write.first(*w.db);
    if (w.proxy)
        QCOMPARE(w.proxy->cuts(), 1);
    QVERIFY(done);
    QVERIFY(!number.isEmpty());
    QCOMPARE(w.stored(write.table, number), 1);
    const QString state = receiptState(w.t.db(), number);
    if (write.prepare)
        QCOMPARE(state, QStringLiteral("1/") + review::kPassed);

    QFETCH(bool, secondGoesThrough);
    QCOMPARE(write.again(*w.db, number), secondGoesThrough);
    QCOMPARE(w.stored(write.table, number), 1);
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(write.table)).toInt(),
             write.table == QStringLiteral("材料入库表") ? 2 : 1);
    QCOMPARE(receiptState(w.t.db(), number), state);
}

// The COMMIT is lost before the server saw it: the server rolls the
// transaction back, and the save is reported not saved, as it is.
void LostCommitTest::commitTheServerNeverSawIsNotSaved()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    Workstation w;
    w.proxy->dropNextCommit();
    const SaveOutcome outcome = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes());
    QCOMPARE(w.proxy->cuts(), 1);
    QCOMPARE(int(outcome.status), int(SaveOutcome::Status::Failed));
    QCOMPARE(outcome.refusal.message, common::kWriteFailed);
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表")).toInt(), 1);
}

// The answer is lost and the server stays away: nobody can say yet. The
// user is told so, with the number to look for, and never that it was
// not saved; once the server is back the document is there.
void LostCommitTest::unreachableServerLeavesTheOutcomeOpen()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    Workstation w;
    w.proxy->cutNextCommitAnswerAndGoDown();
    const SaveOutcome outcome = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes());
    QCOMPARE(int(outcome.status), int(SaveOutcome::Status::Unknown));
    QVERIFY(!outcome.number.isEmpty());
    QCOMPARE(outcome.refusal.message, common::kSaveNotKnown);
    QVERIFY(!outcome.refusal.message.contains(QStringLiteral("未保存")));
    w.proxy->comeUp();
    QCOMPARE(w.stored(QStringLiteral("材料入库表"), outcome.number), 1);
    QVERIFY(receipts(*w.db).load(outcome.number).has_value());
}

// The link holds the COMMIT and hands it to the server only after the
// program gave up on its answer: its transaction, still open there, could
// commit yet. The save is told not saved only once its session is ended,
// and the COMMIT coming late then stores nothing; the next save stores it
// once.
void LostCommitTest::commitDeliveredLateIsNotStoredOnceToldNotSaved()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    Workstation w;
    w.proxy->holdNextCommit();
    const SaveOutcome outcome = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes());
    QCOMPARE(w.proxy->cuts(), 1);
    QCOMPARE(int(outcome.status), int(SaveOutcome::Status::Failed));
    QCOMPARE(outcome.refusal.message, common::kWriteFailed);
    w.proxy->releaseHeldCommit();
    QTest::qWait(1500);
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表")).toInt(), 1);
    QVERIFY(receipts(*w.db).save(docs::bulkReceipt(), docs::allYes()).saved());
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表")).toInt(), 2);
}

void LostCommitTest::entryAsksBeforeItsNextWrite_data()
{
    committedWriteIsReportedDoneOnce_data();
    // Windows that keep their own entry rather than a document frame's.
    QTest::newRow("employee save") << employeeSave() << true;
    QTest::newRow("team attendance save") << teamAttendanceSave() << true;
}

// The answer is lost and the server stays away, as the entry's user tries
// again: while nobody can say, he is told so again and nothing is written.
// Once the server is back his next try asks it first: the first write went
// through, so he is told the document's number, the entry is that document,
// and nothing is there twice.
void LostCommitTest::entryAsksBeforeItsNextWrite()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    QFETCH(Write, write);
    Workstation w;
    if (write.prepare)
        write.prepare(*w.db);
    const int rowsBefore = w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(write.table)).toInt();
    ScriptedPrompter prompter;
    QObject window;
    QStringList storedAs;
    common::UnsettledWrite entry(window, prompter, [&](const QString& number) { storedAs << number; });
    w.proxy->cutNextCommitAnswerAndGoDown();
    const Attempt first = write.first(*w.db);
    QVERIFY(!first.done);
    first.follow(entry);
    QVERIFY(entry.isPending());

    prompter.expectInform(common::kNotAskedYet);
    QVERIFY(!entry.mayWrite());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    w.proxy->comeUp();
    prompter.expectInform(write.decision ? common::kEarlierWriteDone.arg(first.number)
                                         : common::kEarlierSaveStored.arg(first.number));
    QVERIFY(!entry.mayWrite());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(storedAs, QStringList{first.number});
    QVERIFY(!entry.isPending());
    QCOMPARE(w.stored(write.table, first.number), 1);
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(write.table)).toInt(),
             rowsBefore + (write.decision ? 0 : 1));
    if (write.decision)
        QCOMPARE(receiptState(w.t.db(), first.number), QStringLiteral("1/") + review::kPassed);
}

// The COMMIT never reached the server, which then went away: nobody can
// say at first. Once the server is back it says the transaction rolled
// back, and the entry's next save stores it, once.
void LostCommitTest::abortedWriteIsWrittenAnew()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    Workstation w;
    ScriptedPrompter prompter;
    QObject window;
    common::UnsettledWrite entry(window, prompter, [](const QString&) { QFAIL("told stored"); });
    w.proxy->dropNextCommitAndGoDown();
    const SaveOutcome outcome = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes());
    QCOMPARE(int(outcome.status), int(SaveOutcome::Status::Unknown));
    entry.follow(outcome);
    w.proxy->comeUp();
    // The server's side of the dropped connection ends when it notices.
    QTRY_VERIFY_WITH_TIMEOUT(outcome.unsettled.ask() != platform::CommitFate::NotKnown, 10000);
    QCOMPARE(int(outcome.unsettled.recorded()), int(platform::CommitFate::Aborted));
    // Its number was drawn by that save: not its own any more.
    prompter.expectInform(common::kEarlierSaveNotStoredSavingAnew);
    QVERIFY(entry.mayWrite());
    QVERIFY(!entry.isPending());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(w.stored(QStringLiteral("材料入库表"), outcome.number), 0);
    const SaveOutcome again = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes());
    QVERIFY(again.saved());
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表")).toInt(), 2);
}

// The answer is lost and the server goes away; it comes back restored from
// a backup taken before the save, on which the transaction's id stays
// committed (the same server's history went on past it). The database does
// not hold the receipt, so the entry is never told it was saved: it is not
// stored here, and its next save stores it, once.
void LostCommitTest::serverRestoredUnderAPendingSaveIsNotBelieved()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    Workstation w;
    QTemporaryDir dir;
    const QString before = dir.filePath(QStringLiteral("before-the-save"));
    QVERIFY(admin::backupDatabase(w.t.target(), before).ok);
    ScriptedPrompter prompter;
    QObject window;
    common::UnsettledWrite entry(window, prompter, [](const QString&) { QFAIL("told stored"); });
    w.proxy->cutNextCommitAnswerAndGoDown();
    const SaveOutcome outcome = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes());
    QCOMPARE(int(outcome.status), int(SaveOutcome::Status::Unknown));
    entry.follow(outcome);
    QCOMPARE(w.stored(QStringLiteral("材料入库表"), outcome.number), 1);

    const admin::PreparedRestore prepared = admin::prepareRestore(w.t.target(), before);
    QVERIFY2(prepared.ok, qPrintable(prepared.reason));
    const common::WriteOutcome restored = admin::restoreDatabase(w.t.db(), prepared);
    QVERIFY2(restored.ok, qPrintable(restored.refusal.message));
    QCOMPARE(w.stored(QStringLiteral("材料入库表"), outcome.number), 0);
    w.proxy->comeUp();

    QTRY_VERIFY_WITH_TIMEOUT(outcome.unsettled.ask() != platform::CommitFate::NotKnown, 10000);
    QCOMPARE(int(outcome.unsettled.recorded()), int(platform::CommitFate::Aborted));
    // Its number was drawn by that save: not its own any more.
    prompter.expectInform(common::kEarlierSaveNotStoredSavingAnew);
    QVERIFY(entry.mayWrite());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const SaveOutcome again = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes());
    QVERIFY(again.saved());
    QCOMPARE(w.stored(QStringLiteral("材料入库表"), again.number), 1);
}

// A link that stays open and answers nothing (a relay that stalls, a host
// that froze) is given up within half a minute, as a lost server is, not
// after the system's own minutes: the connection's socket probes when idle
// and drops data unacknowledged too long.
void LostCommitTest::silentConnectionIsGivenUp()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a TCP connection to a server (LostCommitTest_pg)");
    Workstation w;
    const int fd = platform::postgresSocket(w.db->connection());
    QVERIFY(fd >= 0);
    const auto option = [fd](int level, int name) {
        int value = -1;
        socklen_t size = sizeof value;
        return getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
    };
    QCOMPARE(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPIDLE), 10);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPINTVL), 5);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPCNT), 3);
    QCOMPARE(option(IPPROTO_TCP, TCP_USER_TIMEOUT), 20000);
}

// A connection keeps its last receipt only, however many saves it makes;
// its receipts go as it closes; one that a workstation left behind
// (switched off mid-session) goes once no question can be left about it.
// Workstations coming and going leave no row each.
void LostCommitTest::receiptsAreKeptBounded()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("receipts are kept on PostgreSQL (LostCommitTest_pg)");
    Workstation w;
    const QString receiptRows = QStringLiteral("SELECT COUNT(*) FROM 提交凭据");
    const int before = w.t->scalar(receiptRows).toInt();
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<Db> db = w.t.connect();
        for (int save = 0; save < 4; ++save) {
            QVERIFY(receipts(*db).save(docs::bulkReceipt(), docs::allYes()).saved());
            QCOMPARE(w.t->scalar(receiptRows).toInt(), before + 1);
        }
    }
    QCOMPARE(w.t->scalar(receiptRows).toInt(), before);

    w.t->exec(QStringLiteral("INSERT INTO 提交凭据(凭据, 会话, 写入时间) VALUES "
                             "('7:left:behind', 'left', CURRENT_TIMESTAMP - INTERVAL '%1 days'), "
                             "('8:left:recent', 'left', CURRENT_TIMESTAMP - INTERVAL '1 days')")
                  .arg(platform::commit_receipts::kKeptDays + 1));
    QVERIFY(receipts(*w.db).save(docs::bulkReceipt(), docs::allYes()).saved());
    QCOMPARE(textOf(w.t->scalar(QStringLiteral("SELECT MIN(凭据) FROM 提交凭据 WHERE 会话 = 'left'"))),
             QStringLiteral("8:left:recent"));
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 提交凭据 WHERE 会话 = 'left'")).toInt(), 1);
}

// Behind a connection pooler the client library knows the pooler's number
// for the server's process, not the server's. The COMMIT waits at the
// server for a synchronous standby that is away, and its answer is lost:
// the session that runs it is found as the server named it at BEGIN and
// ended (which ends the wait and leaves it committed), and the save is
// reported saved, stored once.
void LostCommitTest::commitHeldBehindAPoolerIsFoundStored()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    Workstation w(Workstation::Path::ThroughPooler);
    if (textOf(w.t->scalar(QStringLiteral("SHOW synchronous_commit"))) != QLatin1String("off"))
        QSKIP("this cluster's sessions commit synchronously: each would wait with this test's (tools/with-postgres)");
    // A first save makes what a session makes once (its work tables): that
    // commits too, and would wait as well.
    QVERIFY(receipts(*w.db).save(docs::bulkReceipt(), docs::allYes()).saved());
    const StandbyAway away(w.t.db());
    QVERIFY(StandbyAway::waitFor(*w.db));
    w.proxy->cutNextCommitAnswer();
    const SaveOutcome outcome = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes());
    QCOMPARE(w.proxy->cuts(), 1);
    QCOMPARE(int(outcome.status), int(SaveOutcome::Status::Saved));
    QVERIFY2(outcome.notices.contains(common::kStoredOnThisServerOnly), qPrintable(outcome.notices.join(u'/')));
    QCOMPARE(w.stored(QStringLiteral("材料入库表"), outcome.number), 1);
}

// The COMMIT waits at the server for a synchronous standby that is away
// when the link goes, its answer with it, and the server cannot be asked.
// Once it can, the session still waiting is ended: the entry is told its
// save was stored, and that it stands on this server alone.
void LostCommitTest::saveLostAtAStandbyAwayIsToldOnThisServerOnly()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    Workstation w;
    if (textOf(w.t->scalar(QStringLiteral("SHOW synchronous_commit"))) != QLatin1String("off"))
        QSKIP("this cluster's sessions commit synchronously: each would wait with this test's (tools/with-postgres)");
    QVERIFY(receipts(*w.db).save(docs::bulkReceipt(), docs::allYes()).saved());
    const StandbyAway away(w.t.db());
    QVERIFY(StandbyAway::waitFor(*w.db));
    ScriptedPrompter prompter;
    QObject window;
    common::UnsettledWrite entry(window, prompter, {});
    w.proxy->cutNextCommitAnswerAndGoDown();
    const SaveOutcome first = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes());
    QCOMPARE(int(first.status), int(SaveOutcome::Status::Unknown));
    entry.follow(first);

    w.proxy->comeUp();
    prompter.expectInform(common::kEarlierSaveStored.arg(first.number)).expectInform(common::kStoredOnThisServerOnly);
    QVERIFY(!entry.mayWrite());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(w.stored(QStringLiteral("材料入库表"), first.number), 1);
}

// The server waits at each COMMIT for a synchronous standby that is away.
// A connection's first save sends nothing that commits before its own
// COMMIT: it waits there, as any save does, shown as a wait, and once that
// wait is given up its outcome is asked and found stored, as the next
// save's is; nothing fails at its BEGIN. Each is told saved, and that it
// stands on this server alone, the standby never having confirmed it.
void LostCommitTest::firstSaveUnderAStandbyAwayWaitsAsAnyDoes()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    TestDb t{TestDb::Content::Seeded};
    docs::addReferences(t.db());
    if (textOf(t->scalar(QStringLiteral("SHOW synchronous_commit"))) != QLatin1String("off"))
        QSKIP("this cluster's sessions commit synchronously: each would wait with this test's (tools/with-postgres)");
    // Every session of this database waits for the standby at its COMMITs,
    // as a real server's default has it: a connection made again too.
    t->exec("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET synchronous_commit = on', current_database()); END $$");
    // As a server just started finds it: no start of it on the record an
    // older build keeps (its first connection wrote one before its save).
    t->exec(QStringLiteral("DELETE FROM 服务器启动"));
    // As the program declares its accounts: the tests' watch over unmarked
    // writes makes a work table of its own at a connection's first BEGIN,
    // which would commit (and wait) before the save.
    const std::vector<platform::CheckReads> declared = platform::declaredCheckReads();
    const platform::OnUnmarkedWrite answer = platform::declaredAnswer();
    platform::declareCheckReads(declared, platform::OnUnmarkedWrite::Log);
    const auto declaredBack = qScopeGuard([&] { platform::declareCheckReads(declared, answer); });
    platform::ServerWaits waits;
    waits.controlAnswerMs = 3000;
    waits.noticeMs = 300;
    Db db(t.target());
    db.setWaits(waits);
    int shown = 0;
    db.setWaitHost([&shown](platform::ServerWait& wait) {
        ++shown;
        while (!wait.done())
            QThread::msleep(20);
    });
    QVERIFY2(db.open(), qPrintable(db.lastError()));
    const StandbyAway away(t.db());
    QVERIFY(StandbyAway::waitFor(db));
    for (int save = 1; save <= 2; ++save) {
        const int before = shown;
        const SaveOutcome outcome = receipts(db).save(docs::bulkReceipt(), docs::allYes());
        QVERIFY2(outcome.saved(), qPrintable(QStringLiteral("save %1: %2").arg(save).arg(outcome.refusal.message)));
        QVERIFY2(outcome.notices.contains(common::kStoredOnThisServerOnly), qPrintable(outcome.notices.join(u'/')));
        QVERIFY(shown > before);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 编号 = ?"), {outcome.number}).toInt(), 1);
    }
}

// Two servers on the host line, the client library trying each: the answer
// is lost with the server, and the connection made again lands on its hot
// standby, which has not applied the COMMIT yet. A server in recovery
// cannot say: the outcome is not known, never "not saved". Then the
// standby is switched off and the server is back: the next question finds
// its connection gone, reconnects by itself and finds the save stored.
void LostCommitTest::standbyCannotSayUntilTheServerIsBack()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    Workstation w;
    PgStandby standby(w.proxy->port());
    QVERIFY2(standby.started(), qPrintable(standby.problem()));
    QVERIFY(standby.pauseOnceItHas(w.t.target().databaseName));
    platform::DbTarget bothServers = w.proxy->target(w.t.target());
    bothServers.host += u',' + standby.socketFolder();
    Db db(bothServers);
    QVERIFY2(db.open(), qPrintable(db.lastError()));

    w.proxy->cutNextCommitAnswerAndGoDown();
    const SaveOutcome outcome = receipts(db).save(docs::bulkReceipt(), docs::allYes());
    QCOMPARE(int(outcome.status), int(SaveOutcome::Status::Unknown));
    QVERIFY(db.isOpen());   // on the standby
    QCOMPARE(w.stored(QStringLiteral("材料入库表"), outcome.number), 1);

    standby.stop();
    w.proxy->comeUp();
    QCOMPARE(int(outcome.unsettled.ask()), int(platform::CommitFate::Committed));
    QCOMPARE(int(outcome.unsettled.recorded()), int(platform::CommitFate::Committed));
}

// A workstation's transaction that removed an expired receipt holds it
// until the transaction ends; another workstation's BEGIN meanwhile goes
// through at once, not after it (nor fails once it waited its bound).
void LostCommitTest::beginWaitsForNoRemovalOfExpiredReceipts()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("receipts are kept on PostgreSQL (LostCommitTest_pg)");
    TestDb t;
    t->exec(QStringLiteral("INSERT INTO 提交凭据(凭据, 会话, 写入时间) VALUES "
                           "('7:left:behind', 'left', CURRENT_TIMESTAMP - INTERVAL '%1 days')")
                .arg(platform::commit_receipts::kKeptDays + 1));
    const std::unique_ptr<Db> working = t.connect();
    Transaction longOne(*working);
    Db other(t.target());
    QVERIFY(other.open());
    QElapsedTimer took;
    took.start();
    try {
        platform::runInTransaction(other, [&] { other.scalar(QStringLiteral("SELECT 1")); });
    } catch (const platform::DbError& e) {
        QFAIL(qPrintable(QStringLiteral("BEGIN waited and failed: ") + e.logText()));
    }
    // A BEGIN that waited for the held receipt would wait until the server
    // ends the holder's transaction (its idle bound, seconds); one that goes
    // through at once takes a fraction of that, on a loaded machine too.
    QVERIFY2(took.elapsed() < working->waits().idleInTransactionMs / 3, qPrintable(QString::number(took.elapsed())));
    longOne.commit();
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 提交凭据 WHERE 会话 = 'left'")).toInt(), 0);
}

void LostCommitTest::connectionThatMakesTheReceiptsWritesThem_data()
{
    QTest::addColumn<QString>("before");   // the schema the connection opens on
    QTest::addColumn<QString>("files");    // the schema files that made it so, to run again
    QTest::newRow("no receipts yet") << QStringLiteral("DROP TABLE 提交凭据") << QStringLiteral("%commit_receipt%");
    // Receipts of a version that wrote them without their time: one is left.
    QTest::newRow("receipts without their time")
        << QStringLiteral("ALTER TABLE 提交凭据 DROP COLUMN 写入时间; "
                          "INSERT INTO 提交凭据(凭据, 会话) VALUES ('7:older:version', 'older')")
        << QStringLiteral("%commit_receipt_time%");
}

// The workstation that builds or brings up the schema opened its connection
// before the receipts could be written: its first transaction after them
// writes its own, as every later one does. Receipts written before they
// carried their time get one, and go as any other.
void LostCommitTest::connectionThatMakesTheReceiptsWritesThem()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("receipts are kept on PostgreSQL (LostCommitTest_pg)");
    QFETCH(QString, before);
    QFETCH(QString, files);
    TestDb t;
    t->execScript(before);
    t->exec(QStringLiteral("DELETE FROM SchemaMigrations WHERE 文件 LIKE ?"), {files});
    const std::unique_ptr<Db> maker = t.connect();
    QVERIFY(!platform::migrateSchema(*maker).isEmpty());
    {
        Transaction first(*maker);
        QCOMPARE(maker->scalar(QStringLiteral("SELECT COUNT(*) FROM 提交凭据 WHERE 会话 <> 'older'")).toInt(), 1);
    }
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 提交凭据 WHERE 写入时间 IS NULL")).toInt(), 0);
}

// The answer to a delete is lost and the server goes away. Once it is
// back, the clerk's next 删除 of the same receipt learns that his delete
// went through: told so and done, not refused as another's change.
void LostCommitTest::lostDeleteIsFoundDoneNotAnothersChange()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    Workstation w;
    const QString number = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes()).number;
    const std::optional<materials::BulkReceipt> shown = receipts(*w.db).load(number);
    QVERIFY(shown);
    const auto remove = [&] { return receipts(*w.db).remove(number, shown->version); };
    ScriptedPrompter prompter;
    QObject window;
    w.proxy->cutNextCommitAnswerAndGoDown();
    prompter.expectInform(common::kWriteOutcomeUnknown);
    const WriteOutcome lost = common::runDelete(window, prompter, number, {}, remove);
    QVERIFY(!lost.ok && lost.unknown);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    w.proxy->comeUp();
    prompter.expectInform(common::kEarlierWriteDone.arg(number));
    QVERIFY(common::runDelete(window, prompter, number, {}, remove).ok);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(w.stored(QStringLiteral("材料入库表"), number), 0);
}

QUARROW_TEST(LostCommitTest)
#include "lost_commit_test.moc"
