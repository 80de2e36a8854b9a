#include "app/application.h"
#include "app/server_settings.h"
#include "app_fixtures.h"
#include "common/names.h"
#include "common/outcome.h"
#include "event_loop_stalls.h"
#include "finance/finance_windows.h"
#include "platform/paths.h"
#include "scripted_prompter.h"
#include "ui/window_registry.h"
#include "window_driving.h"
#include "materials/bulk_receipt_store.h"
#include "pg_bouncer.h"
#include "pg_proxy.h"
#include "platform/db/connection_failure.h"
#include "platform/db/db.h"
#include "store_documents.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/server_wait_dialog.h"

#include <QtTest>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <optional>

namespace docs = store_documents;
using common::SaveOutcome;
using platform::Db;

namespace server_wait {

SaveOutcome saveReceipt(Db& db)
{
    static const common::Session s = docs::maker();
    return materials::BulkReceiptStore(db, s).save(docs::bulkReceipt(), docs::allYes());
}

// The program's bounds, made short enough for a test to wait them out.
// `answerMs`: how long a call waits for an answer that does not come.
platform::ServerWaits shortWaits(int idleInTransactionMs, int lockMs, int answerMs = 3000)
{
    platform::ServerWaits waits;
    waits.idleInTransactionMs = idleInTransactionMs;
    waits.lockMs = lockMs;
    waits.statementMs = answerMs - 1000;
    waits.answerMarginMs = 1000;
    waits.controlAnswerMs = answerMs;
    waits.noticeMs = 300;
    return waits;
}

std::unique_ptr<Db> workstation(const platform::DbTarget& target, const platform::ServerWaits& waits)
{
    auto db = std::make_unique<Db>(target);
    db->setWaits(waits);
    if (!db->open())
        qFatal("no connection: %s", qPrintable(db->lastError()));
    return db;
}

int receiptsStored(TestDb& t)
{
    return t->scalar(QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 材料入库表")).toInt();
}

QWidget* shownWait()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(common::kServerWaitDialog) && widget->isVisible())
            return widget;
    return nullptr;
}

// What the program's main thread did while a call waited: its event loop
// never stood still for long, the wait was shown (and given up when asked,
// where it offered to), and a read a timer sent meanwhile (the notice
// check's) was refused, not sent on the connection the call still holds.
struct WhileWaiting {
    QElapsedTimer clock;
    EventLoopStalls stalls;
    QTimer ticker;
    qint64 shownAtMs = -1;
    // How many waits were shown, one after another.
    int waitsShown = 0;
    QPointer<QWidget> lastShown;
    bool readRefused = false;
    // Whether the wait offered 放弃等待 when the user went to give up, and
    // what it said then; where it offered none he pressed Esc.
    std::optional<bool> offeredGiveUp;
    QString toldWhenGivingUp;

    // `byEnter`: given up with Enter, as on the dialog's default button.
    WhileWaiting(Db& db, qint64 giveUpAtMs, bool byEnter = false)
    {
        ticker.setInterval(20);
        QObject::connect(&ticker, &QTimer::timeout, [this, &db, giveUpAtMs, byEnter] {
            QWidget* dialog = shownWait();
            if (dialog && dialog != lastShown) {
                lastShown = dialog;
                ++waitsShown;
            }
            if (dialog && shownAtMs < 0) {
                shownAtMs = clock.elapsed();
                try {
                    db.scalar(QStringLiteral("SELECT 1"));
                } catch (const platform::DbError&) {
                    readRefused = true;
                }
            }
            if (!dialog || giveUpAtMs < 0 || clock.elapsed() < giveUpAtMs || offeredGiveUp)
                return;
            auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(common::kGiveUpWaiting));
            offeredGiveUp = button != nullptr;
            toldWhenGivingUp = dialog->findChild<QLabel*>(QStringLiteral("LblWaited"))->text();
            if (!button)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (byEnter)
                QTest::keyClick(dialog, Qt::Key_Return);
            else
                QTest::mouseClick(button, Qt::LeftButton);
        });
        ticker.start();
        clock.start();
    }

    // The call came back: the time it took, and the loop's stalls end here.
    qint64 over()
    {
        stalls.stop();
        return clock.elapsed();
    }
};

// The longest a widget went without painting.
class PaintGaps : public QObject, public LongestGap {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            note();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace server_wait

using namespace server_wait;

class ServerWaitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveWaitingOnVanishedWorkstation_data();
    void saveWaitingOnVanishedWorkstation();
    void silentServerIsShownAndBounded_data();
    void silentServerIsShownAndBounded();
    void frozenServerIsToldWithinTheBound();
    void sessionProofHeldByABusyPoolerIsToldSo_data();
    void sessionProofHeldByABusyPoolerIsToldSo();
    void stalledLinkIsGivenUpAtOnePress();
    void windowPaintsWhileItsSaveWaits();
};

void ServerWaitTest::saveWaitingOnVanishedWorkstation_data()
{
    QTest::addColumn<int>("idleInTransactionMs");
    QTest::addColumn<int>("lockMs");
    QTest::addColumn<bool>("saved");
    QTest::newRow("its locks released while the save waits") << 1500 << 15000 << true;
    QTest::newRow("the save waits its bound and is refused") << 60000 << 1500 << false;
}

// A workstation switched off in the middle of a receipt's save: its
// transaction holds the number counter and the stock rows, and nobody will
// ever end it from its side. Another workstation's receipt waits on them.
void ServerWaitTest::saveWaitingOnVanishedWorkstation()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("workstations sharing a server (ServerWaitTest_pg)");
    QFETCH(int, idleInTransactionMs);
    QFETCH(int, lockMs);
    QFETCH(bool, saved);
    TestDb t{TestDb::Content::Seeded};
    docs::addReferences(t.db());
    const int before = receiptsStored(t);
    std::unique_ptr<Db> gone = workstation(t.target(), shortWaits(idleInTransactionMs, 60000));
    auto held = std::make_unique<platform::Transaction>(*gone);
    QVERIFY(saveReceipt(*gone).saved());

    std::unique_ptr<Db> other = workstation(t.target(), shortWaits(60000, lockMs));
    QElapsedTimer clock;
    clock.start();
    const SaveOutcome outcome = saveReceipt(*other);
    const qint64 waitedMs = clock.elapsed();

    QCOMPARE(outcome.saved(), saved);
    QVERIFY2(waitedMs < qMin(idleInTransactionMs, lockMs) + 5000, qPrintable(QString::number(waitedMs)));
    QCOMPARE(receiptsStored(t), before + (saved ? 1 : 0));
    if (saved)
        return;
    QCOMPARE(outcome.refusal.message, common::kLockWaitedTooLong);
    QVERIFY(other->isOpen());
    // The entry stays as it was typed: once the other is done, it saves.
    held.reset();
    QVERIFY(saveReceipt(*other).saved());
    QCOMPARE(receiptsStored(t), before + 1);
}

void ServerWaitTest::silentServerIsShownAndBounded_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("giveUpAtMs");
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("byEnter");
    // Given up long before the bound: what the user does, not the bound, ends
    // the wait. A COMMIT out cannot be given up: its wait says so, Esc does
    // nothing, and the bound ends it, whatever a loaded machine takes to
    // settle the save after.
    QTest::newRow("a COMMIT unanswered past its bound") << true << -1 << 3000 << false;
    QTest::newRow("a COMMIT unanswered, not to be given up") << true << 800 << 3000 << false;
    QTest::newRow("a read unanswered past its bound") << false << -1 << 3000 << false;
    QTest::newRow("a read unanswered, given up") << false << 800 << 10000 << false;
    QTest::newRow("a read unanswered, given up with Enter") << false << 800 << 10000 << true;
}

// The server answers nothing and the link stays open, so no timeout of the
// link ends it. The user sees the wait at once, the windows go on, and the
// wait ends by the bound or when he gives up where that can stop the work;
// the save is then settled as any other whose answer was lost (it was
// stored: said so, stored once), and a read is sent again on a new
// connection.
void ServerWaitTest::silentServerIsShownAndBounded()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a server behind a relay (ServerWaitTest_pg)");
    QFETCH(bool, save);
    QFETCH(int, giveUpAtMs);
    QFETCH(int, boundMs);
    QFETCH(bool, byEnter);
    TestDb t{TestDb::Content::Seeded};
    docs::addReferences(t.db());
    PgProxy proxy(t.target().port);
    std::unique_ptr<Db> db = workstation(proxy.target(t.target()), shortWaits(60000, 60000, boundMs));
    db->setWaitHost(common::showServerWait);
    const int before = receiptsStored(t);

    WhileWaiting meanwhile(*db, giveUpAtMs, byEnter);
    if (save) {
        proxy.holdNextCommitAnswer();
        const SaveOutcome outcome = saveReceipt(*db);
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    } else {
        proxy.holdAnswers();
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 材料入库表")).toInt(), before);
    }
    const qint64 waitedMs = meanwhile.over();

    QVERIFY2(meanwhile.shownAtMs >= 0 && meanwhile.shownAtMs < 2000, qPrintable(QString::number(meanwhile.shownAtMs)));
    QVERIFY(meanwhile.readRefused);
    const bool givenUp = giveUpAtMs >= 0 && !save;
    if (giveUpAtMs >= 0) {
        QCOMPARE(meanwhile.offeredGiveUp, std::optional<bool>(!save));
        QCOMPARE(meanwhile.toldWhenGivingUp.contains(QStringLiteral("要等服务器回应后才能知道")), save);
    }
    if (givenUp)
        QVERIFY2(waitedMs < boundMs, qPrintable(QString::number(waitedMs)));
    else
        QVERIFY2(waitedMs >= boundMs && waitedMs < boundMs + 5000, qPrintable(QString::number(waitedMs)));
    // The windows went on while the call was out.
    QVERIFY2(meanwhile.stalls.longestMs() < noticeableStallMs(db->waits().noticeMs),
             qPrintable(QString::number(meanwhile.stalls.longestMs())));
    QCOMPARE(shownWait(), nullptr);
    QCOMPARE(receiptsStored(t), before + (save ? 1 : 0));
}

// Nothing answers, not even a new connection: the save is told within the
// call's bound and the connection's (connect_timeout), the wait shown
// meanwhile; nothing of it stored.
void ServerWaitTest::frozenServerIsToldWithinTheBound()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a server behind a relay (ServerWaitTest_pg)");
    TestDb t{TestDb::Content::Seeded};
    docs::addReferences(t.db());
    const int before = receiptsStored(t);
    auto proxy = std::make_unique<PgProxy>(t.target().port);
    std::unique_ptr<Db> db = workstation(proxy->target(t.target()), shortWaits(60000, 60000));
    db->setWaitHost(common::showServerWait);

    WhileWaiting meanwhile(*db, -1);
    proxy->freeze();
    const SaveOutcome outcome = saveReceipt(*db);
    const qint64 waitedMs = meanwhile.over();

    QCOMPARE(outcome.saved(), false);
    QCOMPARE(outcome.refusal.message, common::kServerAway);
    constexpr int kConnectTimeoutMs = 10000;
    QVERIFY2(waitedMs < db->waits().controlAnswerMs + kConnectTimeoutMs + 5000, qPrintable(QString::number(waitedMs)));
    QVERIFY(meanwhile.shownAtMs >= 0 && meanwhile.readRefused);
    QVERIFY2(meanwhile.stalls.longestMs() < noticeableStallMs(db->waits().noticeMs),
             qPrintable(QString::number(meanwhile.stalls.longestMs())));
    QCOMPARE(receiptsStored(t), before);
}

void ServerWaitTest::sessionProofHeldByABusyPoolerIsToldSo_data()
{
    QTest::addColumn<int>("giveUpAtMs");   // -1: the clerk waits
    QTest::newRow("past the bound") << -1;
    QTest::newRow("given up") << 1500;
}

// A pooler in session mode one server connection short of full: the
// connection takes the last one, and the second connection that proves its
// session behind a pooler is let in, its statement queued for a server
// connection that does not come (the pooler's own wait is two minutes).
// The open is told as a busy pooler within the program's bound, or at once
// when the clerk gives up; meanwhile the wait is shown with 放弃等待 and the
// windows keep painting.
void ServerWaitTest::sessionProofHeldByABusyPoolerIsToldSo()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a pooler in front of a server (ServerWaitTest_pg)");
    QFETCH(int, giveUpAtMs);
    TestDb t;
    PgBouncer pooler(t.target().port, PgBouncer::Mode::Session, 2);
    platform::DbTarget throughPooler = t.target();
    throughPooler.host = QStringLiteral("127.0.0.1");
    throughPooler.port = pooler.port();
    PoolerClient another(throughPooler, QStringLiteral("another-workstation"));
    constexpr int kBoundMs = 4000;
    Db db(throughPooler);
    db.setWaits(shortWaits(60000, 60000, kBoundMs));
    db.setWaitHost(common::showServerWait);

    WhileWaiting meanwhile(db, giveUpAtMs);
    QVERIFY(!db.open());
    const qint64 waitedMs = meanwhile.over();

    QCOMPARE(platform::connectionFailure(throughPooler, db.lastError()),
             platform::ConnectionFailure::FirstStatementsHeld);
    QVERIFY(platform::connectionFailureText(throughPooler, db.lastError()).contains(QStringLiteral("连接池")));
    QVERIFY2(meanwhile.shownAtMs >= 0 && meanwhile.shownAtMs < kBoundMs, qPrintable(QString::number(meanwhile.shownAtMs)));
    if (giveUpAtMs >= 0) {
        QCOMPARE(meanwhile.offeredGiveUp, std::optional<bool>(true));
        QVERIFY2(waitedMs < kBoundMs, qPrintable(QString::number(waitedMs)));
    } else {
        QVERIFY2(waitedMs >= kBoundMs && waitedMs < kBoundMs + 5000, qPrintable(QString::number(waitedMs)));
    }
    QVERIFY2(meanwhile.stalls.longestMs() < noticeableStallMs(db.waits().noticeMs),
             qPrintable(QString::number(meanwhile.stalls.longestMs())));
    QCOMPARE(shownWait(), nullptr);
}

// A read waits on a link that stalled whole: nothing answers, not even a
// connection made anew. 放弃等待 pressed once ends it: the read fails at
// once, and the connection its failure makes again is given up with it,
// never shown as a second wait to give up.
void ServerWaitTest::stalledLinkIsGivenUpAtOnePress()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a server behind a relay (ServerWaitTest_pg)");
    TestDb t{TestDb::Content::Seeded};
    PgProxy proxy(t.target().port);
    constexpr int kBoundMs = 10000;
    std::unique_ptr<Db> db = workstation(proxy.target(t.target()), shortWaits(60000, 60000, kBoundMs));
    db->setWaitHost(common::showServerWait);

    WhileWaiting meanwhile(*db, 800);
    proxy.freeze();
    bool failed = false;
    try {
        db->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表"));
    } catch (const platform::DbError&) {
        failed = true;
    }
    const qint64 waitedMs = meanwhile.over();

    QVERIFY(failed);
    QCOMPARE(meanwhile.offeredGiveUp, std::optional<bool>(true));
    QCOMPARE(meanwhile.waitsShown, 1);
    QVERIFY2(waitedMs < kBoundMs, qPrintable(QString::number(waitedMs)));
    QCOMPARE(shownWait(), nullptr);
}

// The program as a clerk has it (its connection made by the start-up, the
// receipts register on screen): 保存 while the server keeps the COMMIT's
// answer. The register keeps painting and the wait is shown; the clerk goes
// to give up (to stop a wrong amount, say), but the COMMIT is out: the wait
// offers no 放弃等待 and says that the outcome comes when the server
// answers. At the bound the save is settled as any whose answer was lost:
// it was stored, so it is said saved (the print offered), stored once.
void ServerWaitTest::windowPaintsWhileItsSaveWaits()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a server behind a relay (ServerWaitTest_pg)");
    using namespace driving;
    TestDb database{TestDb::Content::Seeded};
    QTemporaryDir socketFolder;
    PgProxy proxy{database.target().port, {.socketFolder = socketFolder.path()}};
    DataRootGuard root;
    ScriptedPrompter prompter;
    const platform::DbTarget through = proxy.target(database.target());
    QVERIFY(app::writeServerSettings(platform::AppPaths::settingsFile(), platform::AppPaths::keyFile(),
                                     {through.databaseName, through.user, through.password,
                                      through.host + u',' + QString::number(through.port)}));
    std::unique_ptr<Db> db = app::openDatabase(prompter, [] {});
    QVERIFY(db);
    db->setWaits(shortWaits(60000, 60000, 4000));
    common::Session user;
    user.personId = "7";
    user.personName = "张三";
    user.sites = {"一号工地"};
    user.functionList = QString(200, u'1');
    app::WindowRegistry registry;
    finance::registerFinanceWindows(registry);
    app::WindowContext context{user, *db, prompter, nullptr};
    std::unique_ptr<QWidget> window(registry.create(names::window::kReceipts, context));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    clickTool(*window, "添加");
    const QString number = child<QLineEdit>(*window, "Txt0")->text();
    typeText(*window, "Txt2", QStringLiteral("250.5"));
    type(*window, "Cmb", QStringLiteral("一号工地"));
    type(*window, "cmbxm", QStringLiteral("工程付款"));
    type(*window, "CmbSkFs", QStringLiteral("现金"));

    PaintGaps painted;
    window->installEventFilter(&painted);
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, window.get(), [&] { window->update(); });
    repaint.start(50);
    // Gone to give up once the wait has lasted twice what the window may
    // stand still, so that a window that never paints meanwhile cannot pass.
    WhileWaiting meanwhile(*db, 2 * noticeableStallMs(db->waits().noticeMs));
    proxy.holdNextCommitAnswer();
    prompter.expectAsk(QStringLiteral("是否打印收款单"), false);
    clickTool(*window, "保存");
    const qint64 waitedMs = meanwhile.over();
    painted.stop();

    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    // Shown once the COMMIT has waited its notice time, the save's statements
    // before it and a loaded machine's slack added.
    QVERIFY2(meanwhile.shownAtMs >= 0 && meanwhile.shownAtMs < db->waits().noticeMs + 1000,
             qPrintable(QString::number(meanwhile.shownAtMs)));
    QCOMPARE(meanwhile.offeredGiveUp, std::optional<bool>(false));
    QVERIFY2(meanwhile.toldWhenGivingUp.contains(QStringLiteral("要等服务器回应后才能知道")),
             qPrintable(meanwhile.toldWhenGivingUp));
    QVERIFY2(waitedMs >= db->waits().controlAnswerMs, qPrintable(QString::number(waitedMs)));
    QVERIFY2(painted.longestMs() < noticeableStallMs(db->waits().noticeMs),
             qPrintable(QString::number(painted.longestMs())));
    QCOMPARE(database->scalar("SELECT COUNT(*) FROM 入帐表 WHERE 编号 = ?", {number}).toInt(), 1);
}

QUARROW_TEST(ServerWaitTest)
#include "server_wait_test.moc"
