#include "common/read_or.h"
#include "common/report_tables.h"
#include "common/work_table.h"
#include "common/session.h"
#include "common/save_protocol.h"
#include "common/store_transaction.h"
#include "pg_bouncer.h"
#include "pg_proxy.h"
#include "pg_standby.h"
#include "platform/db/commit_receipts.h"
#include "platform/db/connection_failure.h"
#include "platform/db/timelines_seen.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QSqlError>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <atomic>
#include <thread>
#include <vector>

#include <signal.h>
#include <stdio.h>

Q_DECLARE_METATYPE(PgBouncer::Mode)
Q_DECLARE_METATYPE(PgStandby::Kind)
Q_DECLARE_METATYPE(platform::CommitFate)
Q_DECLARE_METATYPE(platform::NotKnownWhy)
Q_DECLARE_METATYPE(platform::ConnectionFailure)

using platform::CommitFate;
using platform::Db;
using platform::textOf;

namespace {

// A write of one row, as a store's save sends it.
common::WriteOutcome addDepartment(Db& db, const QString& id)
{
    return common::writeInTransaction(db, [&db, &id] {
        db.exec(QStringLiteral("INSERT INTO 部门表(GroupID, GroupName) VALUES (?, ?)"), {id, QStringLiteral("工程部")});
        return QStringList{};
    });
}

int departments(Db& db, const QString& id)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 部门表 WHERE GroupID = ?"), {id}).toInt();
}

// A workstation's connection to the test database through the proxy, which
// can lose a COMMIT's answer and go down; `beside` is a second server on
// the same host line ("127.0.0.1,<its folder>"), tried once the proxy does
// not answer.
struct Workstation {
    TestDb t;
    PgProxy proxy{t.target().port};
    std::unique_ptr<Db> db;

    platform::DbTarget throughProxy() const { return proxy.target(t.target()); }
    platform::DbTarget besides(const PgStandby& other) const
    {
        platform::DbTarget target = throughProxy();
        target.host += u',' + other.socketFolder();
        return target;
    }
    bool open(const platform::DbTarget& target)
    {
        db = std::make_unique<Db>(target);
        return db->open();
    }
};

// Clients of the pooler that keep it busy, as an office's other
// workstations do: each runs short transactions one after another, on a
// thread of its own, until it goes.
class BusyClients {
public:
    BusyClients(const platform::DbTarget& target, int count)
    {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, target, i] { work(target, QStringLiteral("busy-client-%1").arg(i)); });
    }
    ~BusyClients()
    {
        stop_ = true;
        for (std::thread& thread : threads_)
            thread.join();
    }
    BusyClients(const BusyClients&) = delete;
    BusyClients& operator=(const BusyClients&) = delete;

private:
    void work(const platform::DbTarget& target, const QString& name)
    {
        {
            QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            connection.setHostName(target.host);
            connection.setPort(target.port);
            connection.setDatabaseName(target.databaseName);
            connection.setUserName(target.user);
            if (connection.open()) {
                QSqlQuery q(connection);
                while (!stop_) {
                    q.exec(QStringLiteral("BEGIN"));
                    q.exec(QStringLiteral("SELECT pg_sleep(0.002)"));
                    q.exec(QStringLiteral("COMMIT"));
                }
            }
            connection.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

platform::DbTarget throughPoolerOf(const TestDb& t, const PgBouncer& pooler)
{
    platform::DbTarget target = t.target();
    target.host = QStringLiteral("127.0.0.1");
    target.port = pooler.port();
    return target;
}

// A refused open behind a pooler that lends its sessions waits for the
// notice that never comes: shortly, for a test.
void waitBrieflyForTheNotice(Db& db)
{
    platform::ServerWaits waits = db.waits();
    waits.sessionNoticeMs = 300;
    db.setWaits(waits);
}

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// How a COMMIT is lost: it reaches the server and its answer is lost, or it
// never reaches the server. Either way the proxy goes down with it.
enum class Lost { Answer, Commit };

// A server of the test's own, with the program's database, reached through
// the proxy: copies of it, and its starts, are the test's to make.
struct OwnServer {
    static inline const QString kDatabase = QStringLiteral("quarrow");
    PgStandby server{freePort(), PgStandby::Kind::Unrelated, nullptr, PgStandby::Listen::AlsoLoopback};
    PgProxy proxy{server.port()};
    std::unique_ptr<Db> db;

    platform::DbTarget throughProxy() const { return proxy.target(server.target(kDatabase)); }
    bool open()
    {
        if (!server.started() || !server.holdDatabase(kDatabase))
            return false;
        db = std::make_unique<Db>(throughProxy());
        return db->open();
    }
    // The id of the transaction lost, as a program keeps it; `whileOpen`
    // runs once the transaction has its receipt, before its COMMIT.
    QString lose(Lost how, const std::function<void()>& whileOpen = {})
    {
        if (how == Lost::Answer)
            proxy.cutNextCommitAnswerAndGoDown();
        else
            proxy.dropNextCommitAndGoDown();
        try {
            platform::Transaction transaction(*db);
            db->exec(QStringLiteral("INSERT INTO 部门表(GroupID, GroupName) VALUES ('01', '工程部')"));
            if (whileOpen)
                whileOpen();
            transaction.commit();
        } catch (const platform::CommitOutcomeUnknown& e) {
            return e.transactionId();
        }
        return {};
    }
};

// The data root a test's own, for the record of the servers' timelines.
class PrivateDataRoot {
public:
    PrivateDataRoot() : old_(qgetenv("QUARROW_DATA_ROOT")) { qputenv("QUARROW_DATA_ROOT", dir_.path().toUtf8()); }
    ~PrivateDataRoot() { qputenv("QUARROW_DATA_ROOT", old_); }
    PrivateDataRoot(const PrivateDataRoot&) = delete;
    PrivateDataRoot& operator=(const PrivateDataRoot&) = delete;

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

QJsonObject recordedTimelines()
{
    QFile file(platform::timelinesFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The record as another run of the data root leaves it: a new file put in
// its place.
void recordAsAnotherRun(const QByteArray& content)
{
    const QString written = platform::timelinesFile() + QStringLiteral(".another");
    QFile file(written);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("no record written");
    file.close();
    if (::rename(QFile::encodeName(written).constData(), QFile::encodeName(platform::timelinesFile()).constData()) != 0)
        qFatal("no record put in place");
}

CommitFate askedOf(const platform::DbTarget& target, const QString& lost)
{
    Db asker(target);
    if (!asker.open())
        qFatal("no connection to ask: %s", qPrintable(asker.lastError()));
    return asker.commitFate(lost);
}

// What the copy gives out goes past the lost transaction's id: a busy copy.
void givesOutPast(const platform::DbTarget& target, const QString& lost)
{
    Db copy(target);
    if (!copy.open())
        qFatal("no connection to the copy: %s", qPrintable(copy.lastError()));
    const qint64 lostId = platform::commit_receipts::receiptOf(lost).section(u':', 0, 0).toLongLong();
    for (int i = 0; i < 100000; ++i)
        if (textOf(copy.scalar(QStringLiteral("SELECT CAST(pg_current_xact_id() AS TEXT)"))).toLongLong() > lostId)
            return;
    qFatal("the copy gave out no id past the lost one");
}

// A server process of the test's own server held still, as a process stuck
// in I/O or on a starved host is, and let go again. Held from a thread of
// its own once its title says it waits (its COMMIT waiting on a standby),
// or at once.
class HeldProcess {
public:
    explicit HeldProcess(int pid) : pid_(pid) {}
    ~HeldProcess()
    {
        if (waiter_.joinable())
            waiter_.join();
        release();
    }
    void holdNow()
    {
        held_ = ::kill(pid_, SIGSTOP) == 0;
    }
    // Once the process's title shows it waiting ("… COMMIT waiting for
    // 0/…"), or after a few seconds whatever it shows.
    void holdOnceWaiting()
    {
        waiter_ = std::thread([this] {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 10000) {
                QFile title(QStringLiteral("/proc/%1/cmdline").arg(pid_));
                if (title.open(QIODevice::ReadOnly) && title.readAll().contains("waiting for"))
                    break;
                QThread::msleep(20);
            }
            holdNow();
        });
    }
    void waitUntilHeld()
    {
        if (waiter_.joinable())
            waiter_.join();
    }
    bool held() const { return held_; }
    void release()
    {
        if (held_)
            ::kill(pid_, SIGCONT);
        held_ = false;
    }

private:
    int pid_;
    std::atomic<bool> held_{false};
    std::thread waiter_;
};

// The test's own server made to wait at each COMMIT for a synchronous
// standby named `names` (none: it waits for none), as the workstation's
// session sees it. A standby that does not exist: the commit is written
// there, and waits to be confirmed (wait_event SyncRep), visible to nobody
// yet.
bool waitsOnStandbys(OwnServer& s, const QString& names)
{
    Db admin(s.server.target(QStringLiteral("postgres")));
    if (!admin.open())
        return false;
    admin.exec(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = '%1'").arg(names));
    admin.exec(QStringLiteral("SELECT pg_reload_conf()"));
    for (int i = 0; i < 100; ++i) {
        if (textOf(s.db->scalar(QStringLiteral("SELECT current_setting('synchronous_standby_names')"))) == names)
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Lost)

class CommitServerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void poolerThatLendsSessionsIsRefused_data();
    void poolerThatLendsSessionsIsRefused();
    void sessionLentOutSinceTheOpenIsNoticedAtBegin();
    void poolerTurnedMidRunLendsNoWorkTable();
    void poolerTurnedMidRunShowsNoWorkstationAnothersRows();
    void busyLendingPoolerIsRefusedAtEveryOpen();
    void poolerOverTcpIsRefusedBeforeThePassword();
    void fullServerIsToldAsFull();
    void connectionLimitIsToldAsWhatItIs_data();
    void connectionLimitIsToldAsWhatItIs();
    void wrongPasswordOnAServerSpeakingGermanIsOneFailedLogin();
    void poolerFullOrHoldingIsToldSo_data();
    void poolerFullOrHoldingIsToldSo();
    void lostCommitIsNotAskedOfAnotherServer_data();
    void lostCommitIsNotAskedOfAnotherServer();
    void receiptOfALostCommitIsKeptOrReadNotKnown_data();
    void receiptOfALostCommitIsKeptOrReadNotKnown();
    void lostTransactionIsAskedByItsTextAlone_data();
    void lostTransactionIsAskedByItsTextAlone();
    void lostCommitIsNotToldByAnotherDatabaseOrACopy_data();
    void lostCommitIsNotToldByAnotherDatabaseOrACopy();
    void lostCommitIsToldByTheServerStartedAgain_data();
    void lostCommitIsToldByTheServerStartedAgain();
    void commitWaitingOnAStandbyHeldPastTheBoundIsNotKnownUntilItEnds();
    void newestTransactionAskedWhileOpenIsNotKnown();
    void closeUnderAStandbyAwayEndsAndTakesItsReceipts();
    void oldPrimaryStartedAgainTakesNoSave();
    void newerTimelineAnotherRunRecordedRefusesTheOldPrimary();
    void timelinesRecordNotReadRefusesAndIsNotWrittenOver_data();
    void timelinesRecordNotReadRefusesAndIsNotWrittenOver();
    void connectionOnAStandbyMovesToThePrimaryOnceBack();
    void standbyBehindAPoolerIsToldAsAStandby_data();
    void standbyBehindAPoolerIsToldAsAStandby();
    void reportBehindAPoolerLeavesNoSessionUnflushed();
};

void CommitServerTest::init()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("servers, poolers and lost commits of PostgreSQL (CommitServerTest_pg)");
}

void CommitServerTest::poolerThatLendsSessionsIsRefused_data()
{
    QTest::addColumn<PgBouncer::Mode>("mode");
    QTest::addColumn<int>("poolSize");
    QTest::addColumn<bool>("refused");
    QTest::newRow("session mode") << PgBouncer::Mode::Session << 0 << false;
    QTest::newRow("transaction mode") << PgBouncer::Mode::Transaction << 0 << true;
    // One server process for every client: a second look at it from the
    // same connection always finds the same one.
    QTest::newRow("transaction mode, a pool of one") << PgBouncer::Mode::Transaction << 1 << true;
    QTest::newRow("statement mode") << PgBouncer::Mode::Statement << 0 << true;
}

// Two programs connect through a pooler. One that lends each connection's
// server process to the other between two transactions or statements
// would run one program's prepared statement under the other's name
// (qpsqlpstmt_1 of each): both are refused as they connect, in plain
// words. Behind one that keeps a process per connection, each program's
// statements answer its own values, turn by turn.
void CommitServerTest::poolerThatLendsSessionsIsRefused()
{
    QFETCH(PgBouncer::Mode, mode);
    QFETCH(int, poolSize);
    QFETCH(bool, refused);
    TestDb t;
    PgBouncer pooler(t.target().port, mode, poolSize);
    platform::DbTarget throughPooler = t.target();
    throughPooler.host = QStringLiteral("127.0.0.1");
    throughPooler.port = pooler.port();
    Db a(throughPooler);
    Db b(throughPooler);
    if (refused) {
        QVERIFY(!a.open());
        QCOMPARE(platform::connectionFailure(a.target(), a.lastError()), platform::ConnectionFailure::SessionNotKept);
        QVERIFY(platform::connectionFailureText(a.target(), a.lastError()).contains(QStringLiteral("连接池")));
        QVERIFY(!b.open());
        QCOMPARE(platform::connectionFailure(b.target(), b.lastError()), platform::ConnectionFailure::SessionNotKept);
        return;
    }
    QVERIFY2(a.open(), qPrintable(a.lastError()));
    QVERIFY2(b.open(), qPrintable(b.lastError()));
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(textOf(a.scalar(QStringLiteral("SELECT CAST(? AS TEXT) || '-a'"), {i})), QStringLiteral("%1-a").arg(i));
        QCOMPARE(b.scalar(QStringLiteral("SELECT CAST(? AS INTEGER) * 10"), {i}).toInt(), i * 10);
    }
    QVERIFY(addDepartment(a, QStringLiteral("01")).ok);
    QVERIFY(addDepartment(b, QStringLiteral("02")).ok);
    QCOMPARE(departments(t.db(), QStringLiteral("01")) + departments(t.db(), QStringLiteral("02")), 2);
}

// The pooler is switched to lend its processes out after the program
// connected. While another client holds the process this connection was
// made in, the connection's next transaction begins in another: it is
// refused before anything is written, the connection ended, and made again
// it is refused as any other behind such a pooler.
void CommitServerTest::sessionLentOutSinceTheOpenIsNoticedAtBegin()
{
    TestDb t;
    PgBouncer pooler(t.target().port);
    platform::DbTarget throughPooler = t.target();
    throughPooler.host = QStringLiteral("127.0.0.1");
    throughPooler.port = pooler.port();
    Db db(throughPooler);
    QVERIFY2(db.open(), qPrintable(db.lastError()));
    const int openedIn = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();

    pooler.switchTo(PgBouncer::Mode::Transaction);
    db.scalar(QStringLiteral("SELECT 1"));
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("lent-session-holder"));
    {
        other.setHostName(throughPooler.host);
        other.setPort(throughPooler.port);
        other.setDatabaseName(throughPooler.databaseName);
        other.setUserName(throughPooler.user);
        QVERIFY(other.open());
        QSqlQuery holder(other);
        QVERIFY(holder.exec(QStringLiteral("BEGIN")));
        QVERIFY(holder.exec(QStringLiteral("SELECT pg_backend_pid()")) && holder.next());
        QCOMPARE(holder.value(0).toInt(), openedIn);

        const common::WriteOutcome outcome = addDepartment(db, QStringLiteral("01"));
        QVERIFY(!outcome.ok);
        QVERIFY(!outcome.unknown);
        // Refused naming the pooler, the server being up.
        const QString pooler = platform::connectionFailureText(db.target(), platform::kSessionNotKept);
        QVERIFY2(outcome.refusal.message.startsWith(pooler), qPrintable(outcome.refusal.message));
        QCOMPARE(departments(t.db(), QStringLiteral("01")), 0);
        QVERIFY(!db.isOpen());
        const common::WriteOutcome again = addDepartment(db, QStringLiteral("01"));
        QVERIFY2(again.refusal.message.startsWith(pooler), qPrintable(again.refusal.message));
        db.close();
        QVERIFY(!db.open());
        QCOMPARE(platform::connectionFailure(db.target(), db.lastError()), platform::ConnectionFailure::SessionNotKept);
        holder.exec(QStringLiteral("ROLLBACK"));
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lent-session-holder"));
}

// Two workstations of one login behind a pooler, each with a report's work
// table of the same name, its own rows in it. The pooler turns to lend its
// server processes out, each statement to the one idle longest, while both
// print again and read their tables. No read of either comes
// from the other's session, and no print of either lands there: each is
// refused, naming the pooler, at its first statement in a session not its
// own, and from then on as any connection behind such a pooler.
void CommitServerTest::poolerTurnedMidRunLendsNoWorkTable()
{
    TestDb t;
    PgBouncer pooler(t.target().port);
    platform::DbTarget throughPooler = t.target();
    throughPooler.host = QStringLiteral("127.0.0.1");
    throughPooler.port = pooler.port();
    const QList<common::WorkColumn> columns{{QStringLiteral("付款"), common::WorkColumnType::Text, 40}};
    const auto print = [&columns](Db& db, const QString& rows) {
        common::WorkTable table(db, QStringLiteral("find7"));
        table.createWithColumns(columns);
        table.insertRows(columns, std::vector<QVariantList>(5, QVariantList{rows}));
    };
    const QString read = QStringLiteral("SELECT 付款 FROM find7 ORDER BY 行ID");
    struct Workstation {
        QString rows;
        std::unique_ptr<Db> db;
        int refused = 0;
    } stations[] = {{QStringLiteral("工地A的付款"), std::make_unique<Db>(throughPooler)},
                    {QStringLiteral("工地B的付款"), std::make_unique<Db>(throughPooler)}};
    for (Workstation& w : stations) {
        waitBrieflyForTheNotice(*w.db);
        QVERIFY2(w.db->open(), qPrintable(w.db->lastError()));
        print(*w.db, w.rows);
        QCOMPARE(w.db->query(read).texts(), QStringList(5, w.rows));
    }

    pooler.switchTo(PgBouncer::Mode::Transaction, true);
    for (int round = 0; round < 10; ++round) {
        for (Workstation& w : stations) {
            try {
                print(*w.db, w.rows);
                QCOMPARE(w.db->query(read).texts(), QStringList(5, w.rows));
            } catch (const platform::DbError&) {
                ++w.refused;
                QCOMPARE(platform::connectionFailure(w.db->target(), w.db->lastError()),
                         platform::ConnectionFailure::SessionNotKept);
                const QString told = common::failedReadText(*w.db, QStringLiteral("查询信息出错！"));
                QVERIFY2(told.contains(QStringLiteral("pool_mode = session")), qPrintable(told));
            }
        }
    }
    QVERIFY(stations[0].refused > 0);
    QVERIFY(stations[1].refused > 0);
}

// Two workstations of one login behind a busy pooler, each with its print
// work table and its own rows in it. The pooler turns to lend its server
// processes out between transactions, to whichever client asks next, while
// both print and read on; run after run. A lent session ends the
// connection, which the next statement makes again: however busy the pool,
// that open is refused, naming the pooler, and a session handed over by
// chance holds no work table of the workstation's name. No read ever shows
// the other workstation's rows.
void CommitServerTest::poolerTurnedMidRunShowsNoWorkstationAnothersRows()
{
    TestDb t;
    const QList<common::WorkColumn> columns{{QStringLiteral("付款"), common::WorkColumnType::Text, 40}};
    int refused = 0;
    for (int run = 0; run < 3; ++run) {
        PgBouncer pooler(t.target().port);
        const platform::DbTarget throughPooler = throughPoolerOf(t, pooler);
        struct Workstation {
            QString rows;
            std::unique_ptr<Db> db;
            common::Session session;
        } stations[] = {{QStringLiteral("工地A的付款"), std::make_unique<Db>(throughPooler), {}},
                        {QStringLiteral("工地B的付款"), std::make_unique<Db>(throughPooler), {}}};
        const auto print = [&columns](Workstation& w) {
            common::WorkTable table(*w.db, w.session);
            table.createWithColumns(columns);
            table.insertRows(columns, std::vector<QVariantList>(5, QVariantList{w.rows}));
        };
        const auto read = [](Workstation& w) {
            return w.db->query(QStringLiteral("SELECT 付款 FROM %1 ORDER BY 行ID").arg(w.session.userTempTable())).texts();
        };
        for (Workstation& w : stations) {
            waitBrieflyForTheNotice(*w.db);
            QVERIFY2(w.db->open(), qPrintable(w.db->lastError()));
            w.session.personId = QStringLiteral("000007");
            w.session.ownNameTag = w.db->ownNameTag();
            print(w);
            QCOMPARE(read(w), QStringList(5, w.rows));
        }
        BusyClients busy(throughPooler, 4);
        pooler.switchTo(PgBouncer::Mode::Transaction);
        for (int round = 0; round < 20; ++round) {
            for (Workstation& w : stations) {
                try {
                    if (&w == &stations[0])
                        print(w);
                    const QStringList rows = read(w);
                    QVERIFY2(rows.isEmpty() || rows == QStringList(5, w.rows), qPrintable(rows.join(u',')));
                } catch (const platform::DbError&) {
                    ++refused;
                    QCOMPARE(platform::connectionFailure(w.db->target(), w.db->lastError()),
                             platform::ConnectionFailure::SessionNotKept);
                }
            }
        }
    }
    QVERIFY(refused > 0);
}

// A pooler that lends its server processes out, kept busy by other clients:
// chance hands a connection the process it was made in now and again, and
// yet every open is refused, naming the pooler.
void CommitServerTest::busyLendingPoolerIsRefusedAtEveryOpen()
{
    TestDb t;
    PgBouncer pooler(t.target().port, PgBouncer::Mode::Transaction);
    const platform::DbTarget throughPooler = throughPoolerOf(t, pooler);
    BusyClients busy(throughPooler, 8);
    Db db(throughPooler);
    waitBrieflyForTheNotice(db);
    for (int open = 0; open < 200; ++open) {
        QVERIFY2(!db.open(), qPrintable(QStringLiteral("open %1 accepted").arg(open)));
        QVERIFY2(platform::connectionFailure(db.target(), db.lastError()) == platform::ConnectionFailure::SessionNotKept,
                 qPrintable(db.lastError()));
        db.close();
    }
}

// A pooler reached over TCP is held to what any network host is: TLS with
// the server's certificate, and a login bound to that channel. The pooler
// gives neither: the connection stops before the login, as a server that
// cannot prove who it is.
void CommitServerTest::poolerOverTcpIsRefusedBeforeThePassword()
{
    TestDb t;
    PgBouncer pooler(t.target().port);
    QTemporaryDir dir;
    const QString certificate = dir.filePath(QStringLiteral("server.crt"));
    QFile file(certificate);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n");
    file.close();
    platform::DbTarget overTcp = t.target();
    overTcp.host = QStringLiteral("127.0.0.1");
    overTcp.port = pooler.port();
    overTcp.password = QStringLiteral("secret");
    overTcp.serverCertificate = certificate;
    Db db(overTcp);
    QVERIFY(!db.open());
    QCOMPARE(platform::connectionFailure(db.target(), db.lastError()), platform::ConnectionFailure::ServerNotProven);
}

// Every connection the server leaves to logins that are not its superuser
// is taken: a workstation connecting is told the server is full and what
// can be done, not to check its settings.
void CommitServerTest::fullServerIsToldAsFull()
{
    PgStandby server(freePort(), PgStandby::Kind::Unrelated);
    QVERIFY2(server.started(), qPrintable(server.problem()));
    {
        Db postgres(server.target(QStringLiteral("postgres")));
        QVERIFY2(postgres.open(), qPrintable(postgres.lastError()));
        postgres.exec(QStringLiteral("CREATE ROLE clerk LOGIN"));
        postgres.exec(QStringLiteral("ALTER SYSTEM SET superuser_reserved_connections = 195"));
    }
    QVERIFY2(server.restart(), qPrintable(server.problem()));
    platform::DbTarget clerk = server.target(QStringLiteral("postgres"));
    clerk.user = QStringLiteral("clerk");
    QStringList held;
    for (bool taken = true; taken && held.size() < 20;) {
        const QString name = QStringLiteral("holder-%1").arg(held.size());
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        other.setHostName(clerk.host);
        other.setPort(clerk.port);
        other.setDatabaseName(clerk.databaseName);
        other.setUserName(clerk.user);
        taken = other.open();
        held << name;
    }
    const auto closeAll = qScopeGuard([&held] {
        for (const QString& name : held) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    });
    QVERIFY(held.size() > 1 && held.size() < 20);

    Db db(clerk);
    QVERIFY(!db.open());
    QCOMPARE(platform::connectionFailure(clerk, db.lastError()), platform::ConnectionFailure::ServerFull);
    const QString told = platform::connectionFailureText(clerk, db.lastError());
    QVERIFY2(told.contains(QStringLiteral("的连接已满")) && !told.contains(QStringLiteral("各项设置")), qPrintable(told));
}

void CommitServerTest::connectionLimitIsToldAsWhatItIs_data()
{
    QTest::addColumn<QString>("messages");  // the server's lc_messages
    QTest::addColumn<QString>("limited");   // what has a limit of one connection: ROLE or DATABASE
    QTest::addColumn<platform::ConnectionFailure>("failure");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("notSaid");
    for (const char* messages : {"zh_CN.UTF-8", "C"}) {
        QTest::addRow("a login at its own limit, server in %s", messages)
            << messages << "ROLE" << platform::ConnectionFailure::LoginAtItsLimit
            << QStringList{"用户 clerk", "ALTER ROLE clerk CONNECTION LIMIT"} << "max_connections";
        QTest::addRow("a database at its own limit, server in %s", messages)
            << messages << "DATABASE" << platform::ConnectionFailure::DatabaseAtItsLimit
            << QStringList{"数据库 quota", "ALTER DATABASE quota CONNECTION LIMIT"} << "max_connections";
    }
}

// The login or the database has a limit of its own, and another
// workstation holds it: told so, whatever the language of the server's
// messages, with the limit that would let it in, not the server's.
void CommitServerTest::connectionLimitIsToldAsWhatItIs()
{
    QFETCH(QString, messages);
    QFETCH(QString, limited);
    PgStandby server(freePort(), PgStandby::Kind::Unrelated);
    QVERIFY2(server.started(), qPrintable(server.problem()));
    {
        Db postgres(server.target(QStringLiteral("postgres")));
        QVERIFY2(postgres.open(), qPrintable(postgres.lastError()));
        postgres.exec(QStringLiteral("CREATE ROLE clerk LOGIN %1").arg(limited == "ROLE" ? "CONNECTION LIMIT 1" : ""));
        postgres.exec(
            QStringLiteral("CREATE DATABASE quota %1").arg(limited == "DATABASE" ? "CONNECTION LIMIT 1" : ""));
        postgres.exec(QStringLiteral("ALTER SYSTEM SET lc_messages = '%1'").arg(messages));
        postgres.exec(QStringLiteral("SELECT pg_reload_conf()"));
    }
    platform::DbTarget clerk = server.target(QStringLiteral("quota"));
    clerk.user = QStringLiteral("clerk");
    const QString held = QStringLiteral("limit-holder");
    const auto closeHeld = qScopeGuard([&held] { QSqlDatabase::removeDatabase(held); });
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), held);
    other.setHostName(clerk.host);
    other.setPort(clerk.port);
    other.setDatabaseName(clerk.databaseName);
    other.setUserName(clerk.user);
    QVERIFY2(other.open(), qPrintable(other.lastError().text()));

    Db db(clerk);
    QVERIFY(!db.open());
    other.close();
    QFETCH(platform::ConnectionFailure, failure);
    QCOMPARE(platform::connectionFailure(clerk, db.lastError()), failure);
    const QString told = platform::connectionFailureText(clerk, db.lastError());
    QFETCH(QStringList, said);
    for (const QString& part : said)
        QVERIFY2(told.contains(part), qPrintable(told));
    QFETCH(QString, notSaid);
    QVERIFY2(!told.contains(notSaid) && !told.contains(QStringLiteral("各项设置")), qPrintable(told));
}

// A wrong password on a server whose messages are in German, words the
// program does not read: told as a refused login by the code the refusal
// itself came with, and the server sees one failed login, not a second one
// made to learn the code.
void CommitServerTest::wrongPasswordOnAServerSpeakingGermanIsOneFailedLogin()
{
    PgStandby server(freePort(), PgStandby::Kind::Unrelated);
    QVERIFY2(server.started(), qPrintable(server.problem()));
    {
        Db postgres(server.target(QStringLiteral("postgres")));
        QVERIFY2(postgres.open(), qPrintable(postgres.lastError()));
        postgres.exec(QStringLiteral("CREATE ROLE clerk LOGIN PASSWORD 'richtig'"));
        postgres.exec(QStringLiteral("ALTER SYSTEM SET lc_messages = 'de_DE.UTF-8'"));
        // Each refusal logged with its code.
        postgres.exec(QStringLiteral("ALTER SYSTEM SET log_error_verbosity = 'verbose'"));
        QVERIFY(server.askPasswordOf(QStringLiteral("clerk"), postgres));
    }
    platform::DbTarget clerk = server.target(QStringLiteral("postgres"));
    clerk.user = QStringLiteral("clerk");
    clerk.password = QStringLiteral("falsch");
    Db db(clerk);
    QVERIFY(!db.open());
    QVERIFY2(db.lastError().contains(QStringLiteral("Passwort")), qPrintable(db.lastError()));
    QCOMPARE(platform::connectionFailure(clerk, db.lastError()), platform::ConnectionFailure::LoginRefused);
    QTRY_VERIFY_WITH_TIMEOUT(server.log().contains("28P01"), 5000);
    QTest::qWait(500);
    QCOMPARE(server.log().count("28P01"), 1);
}

void CommitServerTest::poolerFullOrHoldingIsToldSo_data()
{
    QTest::addColumn<QString>("settings");  // the pooler's
    // Whether the workstation asks for another database than the one held:
    // its pool has made no server process yet, and the login itself waits.
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<platform::ConnectionFailure>("failure");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("a pooler at its max_client_conn")
        << "max_client_conn = 1\n" << false << platform::ConnectionFailure::PoolerFull
        << QStringList{"连接池", "max_client_conn"};
    // Let in, its first statements held: what the pooler says as it gives
    // up goes with the driver's statements after.
    QTest::newRow("a pooler giving up its wait for a server process")
        << "query_wait_timeout = 3\n" << false << platform::ConnectionFailure::EndedAsMade
        << QStringList{"连接池", "query_wait_timeout", "稍后再试"};
    QTest::newRow("a pooler giving up the login's wait")
        << "query_wait_timeout = 3\nmax_user_connections = 1\n" << true << platform::ConnectionFailure::PoolerWaitEnded
        << QStringList{"连接池", "query_wait_timeout", "稍后再试"};
    QTest::newRow("a pooler holding the login longer than the program waits")
        << "max_user_connections = 1\n" << true << platform::ConnectionFailure::NoAnswerInTime
        << QStringList{"连接池", "稍后再试"};
    // Let in, its first statements held past the program's bound, long
    // before the pooler's own wait (120 s) would end.
    QTest::newRow("a pooler holding the first statements longer than the program waits")
        << "" << false << platform::ConnectionFailure::FirstStatementsHeld
        << QStringList{"连接池", "第一批语句", "稍后再试"};
}

// Every server process of the pooler is taken by another client, which
// holds it: a workstation connecting through it is told what keeps it out
// (the pooler, full or queueing it), and is not sent to its settings or
// told of a server too old.
void CommitServerTest::poolerFullOrHoldingIsToldSo()
{
    QFETCH(QString, settings);
    TestDb t;
    PgBouncer pooler(t.target().port, PgBouncer::Mode::Session, 1, QStringLiteral("postgres"), settings);
    platform::DbTarget throughPooler = t.target();
    throughPooler.host = QStringLiteral("127.0.0.1");
    throughPooler.port = pooler.port();
    PoolerClient holder(throughPooler, QStringLiteral("pooler-holder"));
    QFETCH(bool, elsewhere);
    if (elsewhere)
        throughPooler.databaseName = QStringLiteral("postgres");

    QElapsedTimer since;
    since.start();
    Db db(throughPooler);
    platform::ServerWaits waits = db.waits();
    waits.controlAnswerMs = 6000;
    db.setWaits(waits);
    QVERIFY(!db.open());
    QVERIFY2(since.elapsed() < 30000, qPrintable(QString::number(since.elapsed())));
    QFETCH(platform::ConnectionFailure, failure);
    QCOMPARE(platform::connectionFailure(throughPooler, db.lastError()), failure);
    const QString told = platform::connectionFailureText(throughPooler, db.lastError());
    QFETCH(QStringList, said);
    for (const QString& part : said)
        QVERIFY2(told.contains(part), qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("各项设置")) && !told.contains(QStringLiteral("版本太旧")), qPrintable(told));
}

void CommitServerTest::lostCommitIsNotAskedOfAnotherServer_data()
{
    QTest::addColumn<PgStandby::Kind>("kind");
    // A standby of the server promoted to run on its own: the server's
    // system identifier, not in recovery, on a timeline of its own.
    QTest::newRow("promoted copy") << PgStandby::Kind::Standby;
    // Another cluster holding a database of the same name and schema, on
    // the first timeline as the server: only its identifier tells.
    QTest::newRow("unrelated server") << PgStandby::Kind::Unrelated;
}

// Two servers on the host line; the answer to a COMMIT is lost with the
// first, and the connection made again lands on the second, which takes
// writes and has the same database. It is not the server that ran the
// transaction: the outcome is not known there, never "not stored". Once
// the second is gone and the server is back, the question finds the row
// stored, once.
void CommitServerTest::lostCommitIsNotAskedOfAnotherServer()
{
    QFETCH(PgStandby::Kind, kind);
    Workstation w;
    PgStandby second(w.proxy.port(), kind);
    QVERIFY2(second.started(), qPrintable(second.problem()));
    if (kind == PgStandby::Kind::Standby) {
        QVERIFY(second.pauseOnceItHas(w.t.target().databaseName));
        QVERIFY2(second.promote(), qPrintable(second.problem()));
    } else {
        QVERIFY(second.holdDatabase(w.t.target().databaseName));
    }
    QVERIFY2(w.open(w.besides(second)), qPrintable(w.db->lastError()));
    QCOMPARE(departments(*w.db, QStringLiteral("01")), 0);

    w.proxy.cutNextCommitAnswerAndGoDown();
    const common::WriteOutcome outcome = addDepartment(*w.db, QStringLiteral("01"));
    QCOMPARE(w.proxy.cuts(), 1);
    QVERIFY2(outcome.unknown, qPrintable(outcome.refusal.message));
    QVERIFY(w.db->isOpen());   // on the second server
    QCOMPARE(int(outcome.unsettled.ask()), int(CommitFate::NotKnown));
    // Told what answers, not that the link broke.
    QCOMPARE(outcome.refusal.message, common::notKnownMessage(outcome.unsettled, false));
    QVERIFY2(outcome.refusal.message.startsWith(common::kNotKnownAnotherServer.arg(QStringLiteral("这次操作是否已经生效"))),
             qPrintable(outcome.refusal.message));
    QCOMPARE(departments(w.t.db(), QStringLiteral("01")), 1);

    second.stop();
    w.proxy.comeUp();
    QCOMPARE(int(outcome.unsettled.ask()), int(CommitFate::Committed));
    QCOMPARE(departments(*w.db, QStringLiteral("01")), 1);
}

void CommitServerTest::receiptOfALostCommitIsKeptOrReadNotKnown_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<CommitFate>("fate");
    // A site office's link down over a holiday: the receipt is there.
    QTest::newRow("eight days") << 8 << CommitFate::Committed;
    // Past the age at which receipts go: removed, it may have been stored.
    QTest::newRow("past the removal age") << platform::commit_receipts::kKeptDays + 1 << CommitFate::NotKnown;
}

// The answer to a COMMIT is lost and the server goes away; the workstation
// stays away long. Meanwhile another workstation's transactions remove the
// receipts past the removal age. Asked once the server is back, a receipt
// still there says stored; one removed by its age says not known, never
// "not stored".
void CommitServerTest::receiptOfALostCommitIsKeptOrReadNotKnown()
{
    QFETCH(int, daysAgo);
    QFETCH(CommitFate, fate);
    Workstation w;
    QVERIFY(w.open(w.throughProxy()));
    w.proxy.cutNextCommitAnswerAndGoDown();
    const common::WriteOutcome outcome = addDepartment(*w.db, QStringLiteral("01"));
    QVERIFY2(outcome.unknown, qPrintable(outcome.refusal.message));
    QCOMPARE(departments(w.t.db(), QStringLiteral("01")), 1);

    const QString receipts = QStringLiteral("SELECT COUNT(*) FROM 提交凭据 WHERE 会话 <> ''");
    w.t->exec(QStringLiteral("UPDATE 提交凭据 SET 写入时间 = CURRENT_TIMESTAMP - CAST(? AS INTERVAL)"),
              {QStringLiteral("%1 days").arg(daysAgo)});
    const int before = w.t->scalar(receipts).toInt();
    const std::unique_ptr<Db> other = w.t.connect();
    QVERIFY(addDepartment(*other, QStringLiteral("02")).ok);
    QCOMPARE(w.t->scalar(receipts).toInt() < before + 1, fate == CommitFate::NotKnown);

    w.proxy.comeUp();
    QCOMPARE(int(outcome.unsettled.ask()), int(fate));
    QCOMPARE(int(outcome.unsettled.recorded()), int(fate));
}

void CommitServerTest::lostTransactionIsAskedByItsTextAlone_data()
{
    QTest::addColumn<bool>("olderText");
    QTest::addColumn<Lost>("how");
    QTest::addColumn<CommitFate>("fate");
    QTest::newRow("as kept now") << false << Lost::Answer << CommitFate::Committed;
    QTest::newRow("as kept now, its COMMIT never arrived") << false << Lost::Commit << CommitFate::Aborted;
    // Kept by an older build: no database, no start of the server. Found
    // stored; otherwise no run of the server can be proven its own.
    QTest::newRow("as an older build kept it") << true << Lost::Answer << CommitFate::Committed;
    QTest::newRow("as an older build kept it, its COMMIT never arrived") << true << Lost::Commit << CommitFate::NotKnown;
}

// The text that names a lost transaction is all a question needs: asked
// by another connection that never saw it (the program started again),
// it is answered as by the one that lost it.
void CommitServerTest::lostTransactionIsAskedByItsTextAlone()
{
    QFETCH(bool, olderText);
    QFETCH(Lost, how);
    QFETCH(CommitFate, fate);
    Workstation w;
    QVERIFY(w.open(w.throughProxy()));
    QString lost;
    if (how == Lost::Answer)
        w.proxy.cutNextCommitAnswerAndGoDown();
    else
        w.proxy.dropNextCommitAndGoDown();
    try {
        platform::Transaction transaction(*w.db);
        w.db->exec(QStringLiteral("INSERT INTO 部门表(GroupID, GroupName) VALUES ('01', '工程部')"));
        transaction.commit();
    } catch (const platform::CommitOutcomeUnknown& e) {
        lost = e.transactionId();
    }
    QVERIFY(!lost.isEmpty());
    if (olderText)
        lost = lost.section(u'/', 0, 2);
    w.db.reset();
    w.proxy.comeUp();
    Db again(w.throughProxy());
    QVERIFY(again.open());
    QCOMPARE(int(again.commitFate(lost)), int(fate));
    if (fate == CommitFate::NotKnown)
        QCOMPARE(int(again.whyNotKnown(lost)), int(platform::NotKnownWhy::OlderRecord));
}

enum class Asked { SecondDatabase, Copy, CopyWhileOpen, CopyThatRanAReport, CopyOfABusyCopy, StandbyStartedAsServer };

void CommitServerTest::lostCommitIsNotToldByAnotherDatabaseOrACopy_data()
{
    QTest::addColumn<Asked>("asked");
    QTest::addColumn<platform::NotKnownWhy>("why");
    // The settings turned to another database of the same server.
    QTest::newRow("second database of the server") << Asked::SecondDatabase << platform::NotKnownWhy::Elsewhere;
    // A base backup of the server started as a server, before the save: it
    // shares the server's identifier, its timeline and the ids it gives out.
    QTest::newRow("base backup started as a server") << Asked::Copy << platform::NotKnownWhy::Restarted;
    // Made while the save's transaction was open: to the copy, the
    // transaction was cut off by a crash, and the ids go on past it.
    QTest::newRow("base backup made while the save was open") << Asked::CopyWhileOpen
                                                              << platform::NotKnownWhy::Restarted;
    // Made before the save; a report's work tables on the copy took ids
    // past the lost one before anything asked there.
    QTest::newRow("base backup that ran a report") << Asked::CopyThatRanAReport << platform::NotKnownWhy::Restarted;
    // A copy of such a copy, which had given out ids past the lost one.
    QTest::newRow("copy of a busy copy") << Asked::CopyOfABusyCopy << platform::NotKnownWhy::Restarted;
    // A hot standby that had replayed the open save's receipt, started as
    // a server without a promotion: the server's timeline goes on there.
    QTest::newRow("standby started as a server unpromoted") << Asked::StandbyStartedAsServer
                                                            << platform::NotKnownWhy::Restarted;
}

// A COMMIT reaches the server and its answer is lost; asked first of
// another database of the server, or of a copy of the server (as a host
// line "<server>,<copy>" reaches it while the server is away), its fate is
// not known there, never "not stored", and told why. Once the server
// answers again, it is found stored.
void CommitServerTest::lostCommitIsNotToldByAnotherDatabaseOrACopy()
{
    QFETCH(Asked, asked);
    QFETCH(platform::NotKnownWhy, why);
    OwnServer s;
    QVERIFY2(s.open(), qPrintable(s.server.problem() + s.db->lastError()));
    // The server's start is on record before any copy is made.
    QVERIFY(addDepartment(*s.db, QStringLiteral("09")).ok);
    std::unique_ptr<PgStandby> copy;
    platform::DbTarget other = s.server.target(QStringLiteral("quarrow2"));
    const auto copied = [&](PgStandby::Kind kind) {
        copy = std::make_unique<PgStandby>(freePort(), kind, &s.server);
        other = copy->target(OwnServer::kDatabase);
        return copy->started();
    };
    if (asked == Asked::SecondDatabase)
        QVERIFY(s.server.holdDatabase(QStringLiteral("quarrow2")));
    else if (asked == Asked::StandbyStartedAsServer)
        QVERIFY2(copied(PgStandby::Kind::Standby), qPrintable(copy->problem()));
    else if (asked != Asked::CopyWhileOpen)
        QVERIFY2(copied(PgStandby::Kind::Copy), qPrintable(copy->problem()));
    // The server goes on after the copy was made.
    QVERIFY(addDepartment(*s.db, QStringLiteral("00")).ok);
    bool madeWhileOpen = true;
    const QString lost = s.lose(Lost::Answer, [&] {
        if (asked == Asked::CopyWhileOpen)
            madeWhileOpen = copied(PgStandby::Kind::Copy);
        else if (asked == Asked::StandbyStartedAsServer) {
            madeWhileOpen = copy->replayedAllOf(s.server.target(OwnServer::kDatabase));
            copy->stop();   // before the COMMIT reaches it
        }
    });
    QVERIFY2(madeWhileOpen, qPrintable(copy ? copy->problem() : QString()));
    QVERIFY(!lost.isEmpty());
    std::unique_ptr<PgStandby> copyOfCopy;
    if (asked == Asked::CopyThatRanAReport)
        givesOutPast(other, lost);
    if (asked == Asked::StandbyStartedAsServer)
        QVERIFY2(copy->startAsServer(), qPrintable(copy->problem()));
    if (asked == Asked::CopyOfABusyCopy) {
        givesOutPast(other, lost);
        copyOfCopy = std::make_unique<PgStandby>(freePort(), PgStandby::Kind::Copy, copy.get());
        QVERIFY2(copyOfCopy->started(), qPrintable(copyOfCopy->problem()));
        copy->stop();
        other = copyOfCopy->target(OwnServer::kDatabase);
    }

    Db asker(other);
    QVERIFY2(asker.open(), qPrintable(asker.lastError()));
    QCOMPARE(int(asker.commitFate(lost)), int(CommitFate::NotKnown));
    QCOMPARE(int(asker.whyNotKnown(lost)), int(why));
    // Nothing of it is on the copy, or in the other database.
    QCOMPARE(departments(asker, QStringLiteral("01")), 0);
    s.proxy.comeUp();
    QCOMPARE(int(askedOf(s.throughProxy(), lost)), int(CommitFate::Committed));
}

void CommitServerTest::lostCommitIsToldByTheServerStartedAgain_data()
{
    QTest::addColumn<Lost>("lost");
    QTest::addColumn<CommitFate>("fate");
    QTest::newRow("answer lost") << Lost::Answer << CommitFate::Committed;
    QTest::newRow("COMMIT never arrived") << Lost::Commit << CommitFate::NotKnown;
}

// The server stops as if switched off after a COMMIT was lost, and starts
// again from what it wrote: a later start finds the transaction stored
// where it is, and otherwise cannot say it is not (a copy of the server
// started from its files is such a later start to PostgreSQL): not known,
// because the server started again.
void CommitServerTest::lostCommitIsToldByTheServerStartedAgain()
{
    QFETCH(Lost, lost);
    QFETCH(CommitFate, fate);
    OwnServer s;
    QVERIFY2(s.open(), qPrintable(s.server.problem() + s.db->lastError()));
    const QString id = s.lose(lost);
    QVERIFY(!id.isEmpty());
    // Another workstation's save takes what the server wrote to its disk.
    {
        Db other(s.server.target(OwnServer::kDatabase));
        QVERIFY(other.open());
        QVERIFY(addDepartment(other, QStringLiteral("02")).ok);
    }
    QVERIFY2(s.server.restart(), qPrintable(s.server.problem()));
    s.proxy.comeUp();
    Db asker(s.throughProxy());
    QVERIFY(asker.open());
    QCOMPARE(int(asker.commitFate(id)), int(fate));
    if (fate == CommitFate::NotKnown)
        QCOMPARE(int(asker.whyNotKnown(id)), int(platform::NotKnownWhy::Restarted));
}

// A payment saved while the server waits at each COMMIT for a synchronous
// standby that is not there; its COMMIT is out and waits, and the server
// process that runs it is held still, past the bound within which asking
// ends it. The save is not known, since the server may still store it,
// never "not stored". Let go, it commits; the window's next 保存 finds it
// stored, tells it stands on this server alone, and stores nothing again.
void CommitServerTest::commitWaitingOnAStandbyHeldPastTheBoundIsNotKnownUntilItEnds()
{
    OwnServer s;
    QVERIFY2(s.open(), qPrintable(s.server.problem() + s.db->lastError()));
    QVERIFY(addDepartment(*s.db, QStringLiteral("09")).ok);
    QVERIFY(waitsOnStandbys(s, QStringLiteral("absent_standby")));
    // Its receipts go as the connection closes, a COMMIT of its own.
    const auto waitsNoMore = qScopeGuard([&s] { waitsOnStandbys(s, {}); });
    // The COMMIT given up on sooner than the program's own bound, but not
    // the question after it, which waits out the ending's bound.
    platform::ServerWaits waits = s.db->waits();
    waits.controlAnswerMs = 9000;
    s.db->setWaits(waits);

    QObject window;
    ScriptedPrompter prompter;
    std::unique_ptr<HeldProcess> process;
    const auto save = [&] {
        return common::runSave(window, prompter, [] { return QStringLiteral("工程部|01"); }, [&] {
            return common::saveInTransaction(*s.db, [&] {
                if (!process) {
                    process = std::make_unique<HeldProcess>(s.db->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());
                    process->holdOnceWaiting();
                }
                s.db->exec(QStringLiteral("INSERT INTO 部门表(GroupID, GroupName) VALUES ('01', '工程部')"));
                return common::SaveOutcome::done({});
            });
        });
    };
    const common::SaveOutcome lost = save();
    QCOMPARE(int(lost.status), int(common::SaveOutcome::Status::Unknown));
    QVERIFY2(lost.refusal.message.contains(QStringLiteral("服务器可能还在存入它")), qPrintable(lost.refusal.message));
    process->waitUntilHeld();
    QVERIFY(process->held());
    QCOMPARE(int(lost.unsettled.whyNotKnown()), int(platform::NotKnownWhy::StillRunning));
    Db other(s.server.target(OwnServer::kDatabase));
    QVERIFY(other.open());
    QCOMPARE(departments(other, QStringLiteral("01")), 0);
    // Asked again while it is held: still not known.
    QCOMPARE(int(lost.unsettled.ask()), int(CommitFate::NotKnown));

    process->release();
    // Its wait for the standby ended by the program: on this server alone.
    prompter.expectInform(common::kEarlierUnnumberedSaveStored).expectInform(common::kStoredOnThisServerOnly);
    QVERIFY(save().saved());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(departments(other, QStringLiteral("01")), 1);
}

// A connection's receipts go as it closes, in a COMMIT of their own: with
// the synchronous standby away that COMMIT would wait for it without end,
// and the program's close with it. It ends at once, the receipts gone.
void CommitServerTest::closeUnderAStandbyAwayEndsAndTakesItsReceipts()
{
    OwnServer s;
    QVERIFY2(s.open(), qPrintable(s.server.problem() + s.db->lastError()));
    QVERIFY(addDepartment(*s.db, QStringLiteral("09")).ok);
    Db other(s.server.target(OwnServer::kDatabase));
    QVERIFY(other.open());
    const int receipts = other.scalar(QStringLiteral("SELECT COUNT(*) FROM 提交凭据")).toInt();
    QVERIFY(receipts > 0);
    QVERIFY(waitsOnStandbys(s, QStringLiteral("absent_standby")));
    const platform::DbTarget admin = s.server.target(QStringLiteral("postgres"));
    // The connection closed, the server is told by one of the test's own.
    const auto waitForNoStandby = [admin] {
        Db db(admin);
        if (db.open()) {
            db.exec(QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
            db.exec(QStringLiteral("SELECT pg_reload_conf()"));
        }
    };
    const auto waitsNoMore = qScopeGuard(waitForNoStandby);

    // Bounded by what a clerk leaving the program would notice. Past it a
    // watchdog of its own connection lets the server wait for no standby,
    // so that the close ends and the test tells why.
    std::atomic<bool> closed{false};
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        QElapsedTimer waited;
        waited.start();
        while (!closed && waited.elapsed() < 10000)
            QThread::msleep(20);
        if (closed)
            return;
        released = true;
        waitForNoStandby();
    });
    s.db->close();
    closed = true;
    watchdog.join();
    QVERIFY2(!released, "the close waited on the standby that is away");
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM 提交凭据")).toInt(), 0);
}

// The newest transaction of all, open, its server process held still:
// asked while it is open, its fate is not known (it may still commit),
// never "not stored", though no transaction after it has completed. Once
// its process goes on, and ends, it is told not stored.
void CommitServerTest::newestTransactionAskedWhileOpenIsNotKnown()
{
    OwnServer s;
    QVERIFY2(s.open(), qPrintable(s.server.problem() + s.db->lastError()));
    QVERIFY(addDepartment(*s.db, QStringLiteral("09")).ok);
    Db holder(s.server.target(OwnServer::kDatabase));
    QVERIFY(holder.open());
    std::unique_ptr<HeldProcess> process;
    QString lost;
    {
        platform::Transaction open(holder);
        holder.exec(QStringLiteral("INSERT INTO 部门表(GroupID, GroupName) VALUES ('01', '工程部')"));
        // The transaction as the program names it, read of the server.
        const platform::Rows run = holder.query(QStringLiteral(
            "SELECT r.凭据, pg_backend_pid(), CAST(c.system_identifier AS TEXT), "
            "substr(pg_walfile_name(pg_current_wal_lsn()), 1, 8), "
            "(SELECT CAST(oid AS TEXT) FROM pg_database WHERE datname = current_database()), "
            "CAST(CAST(EXTRACT(EPOCH FROM pg_postmaster_start_time()) * 1000000 AS BIGINT) AS TEXT) "
            "FROM 提交凭据 r, pg_control_system() c WHERE split_part(r.凭据, ':', 1) = CAST(pg_current_xact_id() AS TEXT)"));
        QVERIFY(!run.isEmpty());
        const platform::commit_receipts::RunBy by{run.at(0, 1).toInt(), run.at(0, 2).toString(), run.at(0, 3).toString(),
                                                  run.at(0, 4).toString(), run.at(0, 5).toString()};
        lost = platform::commit_receipts::lostTransactionId(run.at(0, 0).toString(), by);
        process = std::make_unique<HeldProcess>(by.process);
        process->holdNow();
        QVERIFY(process->held());
        Db asker(s.throughProxy());
        QVERIFY(asker.open());
        QCOMPARE(int(asker.commitFate(lost)), int(CommitFate::NotKnown));
        QCOMPARE(int(asker.whyNotKnown(lost)), int(platform::NotKnownWhy::StillRunning));
        QCOMPARE(departments(asker, QStringLiteral("01")), 0);
        process->release();
    }
    QCOMPARE(int(askedOf(s.throughProxy(), lost)), int(CommitFate::Aborted));
}

// The server's standby is promoted and a workstation saves there; the old
// server is started again (or was never stopped) and another workstation
// still reaches it. It writes on the older timeline: a save there would be
// lost to the server the others use, and is refused, told as what it is,
// nothing of it written.
void CommitServerTest::oldPrimaryStartedAgainTakesNoSave()
{
    OwnServer s;
    QVERIFY2(s.open(), qPrintable(s.server.problem() + s.db->lastError()));
    QVERIFY(addDepartment(*s.db, QStringLiteral("01")).ok);
    PgStandby standby(freePort(), PgStandby::Kind::Standby, &s.server);
    QVERIFY2(standby.started(), qPrintable(standby.problem()));
    QVERIFY(standby.pauseOnceItHas(OwnServer::kDatabase));
    QVERIFY2(standby.promote(), qPrintable(standby.problem()));
    {
        Db promoted(standby.target(OwnServer::kDatabase));
        QVERIFY2(promoted.open(), qPrintable(promoted.lastError()));
        QVERIFY(addDepartment(promoted, QStringLiteral("02")).ok);
    }

    const common::WriteOutcome refused = addDepartment(*s.db, QStringLiteral("03"));
    QVERIFY(!refused.ok && !refused.unknown);
    QCOMPARE(refused.refusal.message, platform::olderTimelineMessage());
    QCOMPARE(departments(*s.db, QStringLiteral("03")), 0);
    QVERIFY(s.db->isOpen() && !s.db->inTransaction());
    // Kept for the workstations that connect afresh, where only its owner reads it.
    Db again(s.throughProxy());
    QVERIFY(again.open());
    QCOMPARE(addDepartment(again, QStringLiteral("03")).refusal.message, platform::olderTimelineMessage());
    QCOMPARE(int(QFile::permissions(platform::timelinesFile())
                 & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)),
             0);
}

// Another run of the data root saved on the promoted standby and recorded
// its timeline, while this run was already going on the old primary: the
// next save here is refused, telling the way back should the office return
// to this server on purpose. The administrator takes that way (he removes
// the record), and the save goes through, the server recorded anew.
void CommitServerTest::newerTimelineAnotherRunRecordedRefusesTheOldPrimary()
{
    PrivateDataRoot root;
    OwnServer s;
    QVERIFY2(s.open(), qPrintable(s.server.problem() + s.db->lastError()));
    QVERIFY(addDepartment(*s.db, QStringLiteral("01")).ok);
    const QJsonObject recorded = recordedTimelines();
    QCOMPARE(recorded.size(), 1);
    const QString server = recorded.constBegin().key();
    const QString timeline = recorded.constBegin().value().toString();
    const QString promoted = QStringLiteral("%1").arg(timeline.toUInt(nullptr, 16) + 1, 8, 16, QLatin1Char('0')).toUpper();
    recordAsAnotherRun(QJsonDocument(QJsonObject{{server, promoted}}).toJson(QJsonDocument::Compact));

    const common::WriteOutcome refused = addDepartment(*s.db, QStringLiteral("02"));
    QVERIFY(!refused.ok && !refused.unknown);
    QCOMPARE(refused.refusal.message, platform::olderTimelineMessage());
    QVERIFY(refused.refusal.message.contains(platform::timelinesFile()));
    QCOMPARE(departments(*s.db, QStringLiteral("02")), 0);

    QVERIFY(QFile::remove(platform::timelinesFile()));
    const common::WriteOutcome returned = addDepartment(*s.db, QStringLiteral("02"));
    QVERIFY2(returned.ok, qPrintable(returned.refusal.message));
    QCOMPARE(recordedTimelines(), (QJsonObject{{server, timeline}}));
}

void CommitServerTest::timelinesRecordNotReadRefusesAndIsNotWrittenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("garbage") << QByteArray("\x00\x17{not a record\xff", 16);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another shape") << QByteArray(R"(["00000001"])");
    QTest::newRow("a timeline not as written") << QByteArray(R"({"7301234567890123456": 2})");
}

// The record of the servers' timelines turns out unreadable: nothing can be
// judged, and a save is refused, naming the file and what the administrator
// does; the file stays as it is. Once he has removed it the save goes
// through, and the server is recorded anew.
void CommitServerTest::timelinesRecordNotReadRefusesAndIsNotWrittenOver()
{
    QFETCH(QByteArray, content);
    PrivateDataRoot root;
    TestDb t;
    QVERIFY(addDepartment(t.db(), QStringLiteral("01")).ok);
    const QJsonObject recorded = recordedTimelines();
    QCOMPARE(recorded.size(), 1);
    recordAsAnotherRun(content);

    const common::WriteOutcome refused = addDepartment(t.db(), QStringLiteral("02"));
    QVERIFY(!refused.ok && !refused.unknown);
    QVERIFY2(refused.refusal.message.contains(platform::timelinesFile())
                 && refused.refusal.message.contains(QStringLiteral("读不出来")),
             qPrintable(refused.refusal.message));
    QCOMPARE(departments(t.db(), QStringLiteral("02")), 0);
    QFile file(platform::timelinesFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    file.close();

    QVERIFY(QFile::remove(platform::timelinesFile()));
    QVERIFY(addDepartment(t.db(), QStringLiteral("02")).ok);
    QCOMPARE(recordedTimelines(), recorded);
}

// Two servers on the host line, the first out of reach as the program
// connects: the connection lands on the standby and reads there. A save
// there is refused as the server not taking writes, nothing stored. Once
// the first is back, the next save moves the connection to it and goes
// through.
void CommitServerTest::connectionOnAStandbyMovesToThePrimaryOnceBack()
{
    Workstation w;
    PgStandby standby(w.proxy.port());
    QVERIFY2(standby.started(), qPrintable(standby.problem()));
    QVERIFY(standby.pauseOnceItHas(w.t.target().databaseName));
    w.proxy.goDown();
    QVERIFY2(w.open(w.besides(standby)), qPrintable(w.db->lastError()));
    QCOMPARE(textOf(w.db->scalar(QStringLiteral("SELECT CAST(pg_is_in_recovery() AS TEXT)"))), QStringLiteral("true"));
    QCOMPARE(departments(*w.db, QStringLiteral("01")), 0);

    const common::WriteOutcome refused = addDepartment(*w.db, QStringLiteral("01"));
    QVERIFY(!refused.ok && !refused.unknown);
    QCOMPARE(refused.refusal.message, platform::kServerTakesNoWrites);

    w.proxy.comeUp();
    const common::WriteOutcome saved = addDepartment(*w.db, QStringLiteral("01"));
    QVERIFY2(saved.ok, qPrintable(saved.refusal.message));
    QCOMPARE(departments(w.t.db(), QStringLiteral("01")), 1);
    QCOMPARE(textOf(w.db->scalar(QStringLiteral("SELECT CAST(pg_is_in_recovery() AS TEXT)"))), QStringLiteral("false"));
}

void CommitServerTest::standbyBehindAPoolerIsToldAsAStandby_data()
{
    QTest::addColumn<PgBouncer::Mode>("mode");
    QTest::newRow("a pooler that keeps the session") << PgBouncer::Mode::Session;
    QTest::newRow("a pooler that lends it out") << PgBouncer::Mode::Transaction;
}

// A pooler in front of the server's hot standby, the primary away. What the
// clerk meets there is the standby: the connection is made, it reads, and a
// save is refused as the server taking no writes, nothing stored. Once the
// standby is promoted, the next save makes the connection again to a server
// that takes it: behind a pooler that keeps the session it goes through,
// behind one that lends it out it is refused, naming the pooler.
void CommitServerTest::standbyBehindAPoolerIsToldAsAStandby()
{
    QFETCH(PgBouncer::Mode, mode);
    OwnServer s;
    QVERIFY2(s.open(), qPrintable(s.server.problem() + s.db->lastError()));
    QVERIFY(addDepartment(*s.db, QStringLiteral("01")).ok);
    PgStandby standby(freePort(), PgStandby::Kind::Standby, &s.server, PgStandby::Listen::AlsoLoopback);
    QVERIFY2(standby.started(), qPrintable(standby.problem()));
    QVERIFY(standby.pauseOnceItHas(OwnServer::kDatabase));
    PgBouncer pooler(standby.port(), mode);
    platform::DbTarget throughPooler = standby.target(OwnServer::kDatabase);
    throughPooler.host = QStringLiteral("127.0.0.1");
    throughPooler.port = pooler.port();
    Db db(throughPooler);
    waitBrieflyForTheNotice(db);
    QVERIFY2(db.open(), qPrintable(db.lastError()));
    if (mode == PgBouncer::Mode::Session)
        QCOMPARE(departments(db, QStringLiteral("01")), 1);
    const common::WriteOutcome refused = addDepartment(db, QStringLiteral("02"));
    QVERIFY(!refused.ok && !refused.unknown);
    QCOMPARE(refused.refusal.message, platform::kServerTakesNoWrites);

    QVERIFY2(standby.promote(), qPrintable(standby.problem()));
    const common::WriteOutcome promoted = addDepartment(db, QStringLiteral("02"));
    if (mode == PgBouncer::Mode::Session) {
        QVERIFY2(promoted.ok, qPrintable(promoted.refusal.message));
        QCOMPARE(departments(db, QStringLiteral("02")), 1);
        return;
    }
    QVERIFY(!promoted.ok && !promoted.unknown);
    QCOMPARE(platform::connectionFailure(db.target(), db.lastError()), platform::ConnectionFailure::SessionNotKept);
    QVERIFY2(promoted.refusal.message.contains(QStringLiteral("连接池")), qPrintable(promoted.refusal.message));
}

// Reports behind a pooler that has turned to lend its two server processes
// out, each statement to the one idle longest: whatever each report gets
// done there (refused, failed or shown and printed), neither process keeps
// its commits unflushed afterwards, for the next client's save to run
// there.
void CommitServerTest::reportBehindAPoolerLeavesNoSessionUnflushed()
{
    TestDb t;
    // The tests' cluster flushes nothing: this database does, as a real
    // server's defaults have it.
    t->exec("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET synchronous_commit = on', current_database()); END $$");
    t->exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 总量, 金额, 工地名称, 状态) "
                           "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < 300) "
                           "SELECT 'RK240301001', CAST('2024-03-01' AS DATE) + CAST(n % 30 AS INTEGER), '华强建材', "
                           "'水泥', 1, 10, '甲工地', 1 FROM s"));
    PgBouncer pooler(t.target().port, PgBouncer::Mode::Session, 2);
    platform::DbTarget throughPooler = t.target();
    throughPooler.host = QStringLiteral("127.0.0.1");
    throughPooler.port = pooler.port();
    Db db(throughPooler);
    QVERIFY2(db.open(), qPrintable(db.lastError()));
    pooler.switchTo(PgBouncer::Mode::Transaction, true);
    // A statement that lands in a process not the connection's own is
    // refused, and the connection with it.
    const auto oneStatement = [&db] {
        try {
            db.scalar(QStringLiteral("SELECT 1"));
        } catch (const platform::DbError& e) {
            qDebug("refused: %s", qPrintable(e.logText()));
        }
    };
    oneStatement();
    {
        // The pooler's second process, made while the first is held.
        PoolerClient holder(throughPooler, QStringLiteral("second-process"));
        oneStatement();
    }

    common::Session session;
    session.personId = QStringLiteral("000001");
    session.sites = {QStringLiteral("甲工地")};
    common::ReportSource source;
    source.select = QStringLiteral("SELECT 日期, 姓名, 品名, 总量, 金额 FROM 材料入库表");
    source.condition = QStringLiteral("状态 = 1");
    source.order = QStringLiteral("日期");
    const platform::report::Template layout = platform::report::Template::parse(
        R"({"columns": [{"field": "日期"}, {"field": "姓名"}, {"field": "金额", "total": true}], "sort": ["日期"]})");
    for (int report = 0; report < 4; ++report) {
        try {
            common::ReportTables tables(db, session);
            const common::ReportBuild built = tables.build(source, {});
            if (built.outcome == common::ReportOutcome::Built) {
                const platform::report::Report printout(
                    layout, platform::report::openWorkTable(db, built.table, layout, {}, built.rest));
                QBuffer file;
                file.open(QIODevice::WriteOnly);
                QPdfWriter writer(&file);
                printout.paint(writer);
            }
            // Each report a statement on from the last: its statements
            // fall on the other process.
            if (report % 2 == 0)
                oneStatement();
        } catch (const std::exception& e) {
            qDebug("report %d: %s", report, e.what());
        }
    }
    PoolerClient first(throughPooler, QStringLiteral("first-held"));
    PoolerClient second(throughPooler, QStringLiteral("second-held"));
    QCOMPARE(first.setting(QStringLiteral("synchronous_commit")), QStringLiteral("on"));
    QCOMPARE(second.setting(QStringLiteral("synchronous_commit")), QStringLiteral("on"));
}

QUARROW_TEST(CommitServerTest)
#include "commit_server_test.moc"
