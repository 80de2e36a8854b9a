/*
 * Drives the site record windows by mouse and keyboard and checks the widgets, the messages shown
 * and the rows stored. Records sets up the database, the session, the prompter and one open
 * window, and puts printing into a PDF that can be read back. A message or question is announced
 * to the prompter before the click that raises it, and done() then tells whether it came. Records
 * stored behind the window's back go over a direct connection, after which the window is opened
 * again to list them. Two tests put a proxy between window and server to lose the answer to a
 * commit.
 */
#include "siterecords/site_record_window.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/session.h"
#include "common/outcome.h"
#include "dialogs/check_list_dialog.h"
#include "pg_proxy.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "siterecords/site_record_windows.h"
#include "site_records_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace driving;
using siterecords::SiteRecord;
using siterecords::SiteRecordStore;
using siterecords::SiteRecordWindow;

namespace {

// A whole inspection or minute of the profile at the site, filled in by the user.
SiteRecord recordOf(const siterecords::RecordProfile& profile)
{
    SiteRecord r;
    // Each required value is 原有 followed by its column name, so a test can tell an untouched
    // column from a typed one: 检查记录 holds 原有检查记录 until something overwrites it.
    for (const siterecords::RequiredColumn& column : profile.required)
        r.values.insert(column.name, QStringLiteral("原有") + column.name);
    r.values.insert(QStringLiteral("工地名称"), fx::kSite);
    r.values.insert(profile.fillerColumn, fx::kUser);
    r.values.insert(QStringLiteral("日期"), QStringLiteral("2024-03-01"));
    return r;
}

// A connection to the test database through the proxy (PostgreSQL only).
std::unique_ptr<platform::Db> connectThrough(const PgProxy& proxy, const TestDb& t)
{
    // The caller owns the connection, but it runs through the proxy, so the proxy has to outlive
    // it.
    auto db = std::make_unique<platform::Db>(proxy.target(t.target()));
    if (!db->open())
        qFatal("no connection through the proxy: %s", qPrintable(db->lastError()));
    return db;
}

// The clipboard of another program that answers one request for its text
// and is gone at the next, as an X11 clipboard whose owner quit or hangs.
class AnswersOnce : public QMimeData {
public:
    explicit AnswersOnce(QString text) : text_(std::move(text)) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    int asked() const { return asked_; }

protected:
    // Counts requests for text alone: asking for another type gets nothing and does not use up the
    // answer. The first request yields the text and the second an invalid value, which reads as
    // empty.
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (!type.startsWith(QLatin1String("text/plain")))
            return {};
        return ++asked_ == 1 ? QVariant(text_) : QVariant();
    }

private:
    const QString text_;
    // Mutable because Qt declares retrieveData const, while the count has to change inside it.
    mutable int asked_ = 0;
};

// The window under test with what it runs on. Members are built in the order declared below, not
// the order of the initializer list: the proxy needs the port of t, proxied needs the proxy, and
// the context needs the session, the connection and the prompter. Destruction runs backwards, so
// the window goes first, while its connection still exists. Keep that order when adding a member.
struct Records {
    // `throughProxy`: the window's connection meets the proxy's faults.
    explicit Records(const QString& name, const common::Session& who = fx::userOf(fx::kUser), bool throughProxy = false)
        : session(who), proxy(throughProxy ? std::make_unique<PgProxy>(t.target().port) : nullptr),
          proxied(proxy ? connectThrough(*proxy, t) : nullptr), context{session, proxied ? *proxied : t.db(), prompter}
    {
        // The site goes in before the window opens, over the test's own connection, so it does not
        // pass through the proxy.
        t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?)"), {fx::kSite});
        siterecords::registerSiteRecordWindows(registry);
        open(name);
    }
    // Also used to open the window again after rows were stored directly. The new window is
    // created before reset destroys the old one, so for a moment both exist.
    void open(const QString& name)
    {
        window.reset(registry.create(name, context, {}));
        // The cast holds only for names that registerSiteRecordWindows made known, so do not open
        // another kind of window here.
        static_cast<SiteRecordWindow*>(window.get())
            ->setPrintOutput({common::ReportOutput::Kind::Pdf, dir.filePath(QStringLiteral("record.pdf"))});
        window->show();
        // A window that is not exposed in time gives just a warning, and the test goes on to its
        // own checks.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        // Keyboard input and focus depend on the window being the active one.
        QApplication::setActiveWindow(window.get());
    }
    // Saves over the direct connection, as another workstation would, and so works even while the
    // proxy is down. A window already open does not list the record until it is opened again.
    QString stored(const siterecords::RecordProfile& profile)
    {
        const common::SaveOutcome outcome = SiteRecordStore(t.db(), session, profile).save(recordOf(profile));
        if (!outcome.saved())
            qFatal("not saved: %s", qPrintable(outcome.refusal.message));
        return outcome.number;
    }
    // Clicks the second tab as a user would and lets pending events run, so that a click into the
    // archived list afterwards meets a visible table.
    void showArchivedTab()
    {
        QTabBar* bar = child<QTabWidget>(*window, "SSTab")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCoreApplication::processEvents();
    }
    // Tab 0 lists the unarchived records and tab 1 the archived ones.
    QTableWidget* list(int tab) { return child<QTableWidget>(*window, tab == 0 ? "MSF0" : "MSF1"); }
    void typeLines(const char* name, const QString& text)
    {
        auto* box = child<QPlainTextEdit>(*window, name);
        // Cleared first because a record shown has filled the box, and the new text is to replace
        // the old one instead of joining it.
        box->clear();
        typeCommitted(box, text);
    }
    void typeLine(const char* name, const QString& text)
    {
        auto* box = child<QLineEdit>(*window, name);
        box->clear();
        typeCommitted(box, text);
    }
    // Reads over the direct connection, so it shows what the server holds whatever the window
    // believes. NULL comes back as an empty text, so a test that must tell the two apart asks
    // scalar and isNull itself.
    QString column(const QString& table, const QString& column, const QString& number)
    {
        return t->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE 编号 = ?").arg(column, table), {number}).toString();
    }

    ProgramShare share;
    TestDb t;
    ScriptedPrompter prompter;
    common::Session session;
    app::WindowRegistry registry;
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<platform::Db> proxied;
    app::WindowContext context;
    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
};

} // namespace

class SiteRecordWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void safetyInspectionAddedPickedSavedAndShown();
    void saveWithNothingPendingIsRefused();
    void deleteAsksFirst();
    void archiveMovesTheRecordAndUndoBringsItBack();
    void archiveWhoseAnswerWasLostIsFoundDone();
    void undoneArchiveWhoseAnswerWasLostStaysOnTheSheet();
    void storedMinutePrintsWithItsArchiveFields();
    void quitAsksBeforeDroppingAnEntry();
    void sheetTakesTypingOnlyWhileARecordIsOpen_data();
    void sheetTakesTypingOnlyWhileARecordIsOpen();
    void fullTextBoxKeepsWhatWasTyped_data();
    void fullTextBoxKeepsWhatWasTyped();
    void pasteTakesWhatTheClipboardGaveOnce();
};

void SiteRecordWindowTest::safetyInspectionAddedPickedSavedAndShown()
{
    Records r(names::window::kSafetyInspections);
    clickTool(*r.window, "添加");
    const QString today = r.t->serverToday().toString(QStringLiteral("yyMMdd"));
    // The database is new, so the number previewed is the first of the day, ending in 001.
    QCOMPARE(text(*r.window, "TxtAq0"), QStringLiteral("AQ") + today + QStringLiteral("001"));
    QCOMPARE(text(*r.window, "TxtAq14"), fx::kUser);
    // An inspection just being added has no stored row yet, so there is nothing to delete.
    QVERIFY(!toolEnabled(*r.window, "删除"));

    // Without a site the check stops at the site.
    chooseInList(*r.window, "CmbAq", QStringLiteral("定期检查"));
    // The kind is chosen first, which gets the check past 检查类型 and on to the missing site.
    r.prompter.expectInform(QStringLiteral("请选择工地名称！"));
    clickTool(*r.window, "保存");
    QVERIFY(r.prompter.done());

    // The site is picked from a dialog. The fixture inserted just one, so ticking the first listed
    // can only give that one.
    r.prompter.expectDialog(dialogs::CheckListDialog::kName, fx::tickFirstListed);
    click(*r.window, "CmdLoad2");
    activate(*r.window);
    QCOMPARE(text(*r.window, "TxtAq1"), fx::kSite);
    r.typeLine("TxtAq2", QStringLiteral("木工班"));
    r.typeLine("TxtAq3", QStringLiteral("项目部"));
    r.typeLines("TxtAq6", QStringLiteral("脚手架"));
    r.typeLines("TxtAq7", QStringLiteral("扣件松动"));
    r.typeLines("TxtAq8", QStringLiteral("限期整改"));
    r.typeLine("TxtAq11", QStringLiteral("王工"));
    r.prompter.expectInform(SiteRecordWindow::kSaved);
    clickTool(*r.window, "保存");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    // A successful save closes the sheet: the number goes and 保存 is switched off until another
    // record is added or picked.
    QCOMPARE(text(*r.window, "TxtAq0"), QString());
    QVERIFY(!toolEnabled(*r.window, "保存"));

    // The stored number equals the previewed one here because nobody else saved an inspection in
    // between.
    const QString number = QStringLiteral("AQ") + today + QStringLiteral("001");
    QCOMPARE(r.list(0)->rowCount(), 1);
    QCOMPARE(cell(r.list(0), 0, 1), number);
    QCOMPARE(r.column(QStringLiteral("安全检查记录表"), QStringLiteral("检查记录"), number), QStringLiteral("扣件松动"));
    QCOMPARE(r.column(QStringLiteral("安全检查记录表"), QStringLiteral("归档状态"), number), siterecords::kUnarchived);

    // Picking works from another column as well; further down the same row is picked through
    // column 1.
    clickCell(r.list(0), 0, 2);
    QCOMPARE(text(*r.window, "TxtAq0"), number);
    QCOMPARE(text(*r.window, "CmbAq"), QStringLiteral("定期检查"));
    QCOMPARE(child<QPlainTextEdit>(*r.window, "TxtAq8")->toPlainText(), QStringLiteral("限期整改"));
    QVERIFY(child<QGroupBox>(*r.window, "FrmSh")->isVisible());
    QCOMPARE(text(*r.window, "TxtSh0"), siterecords::kUnarchived);
    QVERIFY(toolEnabled(*r.window, "保存") && toolEnabled(*r.window, "删除"));

    // A change is written over the same number.
    r.typeLines("TxtAq9", QStringLiteral("已复查"));
    r.prompter.expectInform(SiteRecordWindow::kSaved);
    clickTool(*r.window, "保存");
    QVERIFY(r.prompter.done());
    QCOMPARE(r.column(QStringLiteral("安全检查记录表"), QStringLiteral("复查意见"), number), QStringLiteral("已复查"));
    // Still one row, so the second save changed the inspection and did not add another.
    QCOMPARE(r.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 安全检查记录表")).toInt(), 1);

    // The save closed the sheet again, so the record has to be picked once more before it can be
    // printed.
    clickCell(r.list(0), 0, 1);
    clickTool(*r.window, "打印");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    const QString printed = pdfText(r.dir.filePath(QStringLiteral("record.pdf")));
    QVERIFY2(printed.contains(number), qPrintable(printed));
    QVERIFY(printed.contains(QStringLiteral("已复查")));
    QVERIFY(printed.contains(siterecords::kUnarchived));
}

void SiteRecordWindowTest::saveWithNothingPendingIsRefused()
{
    Records r(names::window::kQualityInspections);
    const QString number = r.stored(siterecords::qualityInspections());
    // The window was already open when the record was stored, so it is opened again to list it.
    // Nothing is picked yet, which is why 保存 finds nothing to do.
    r.open(names::window::kQualityInspections);
    r.prompter.expectInform(SiteRecordWindow::kNothingPending);
    clickTool(*r.window, "保存");
    QVERIFY(r.prompter.done());

    // After 刷新 too: the sheet is closed and stored nothing.
    clickCell(r.list(0), 0, 1);
    clickTool(*r.window, "刷新");
    r.prompter.expectInform(SiteRecordWindow::kNothingPending);
    clickTool(*r.window, "保存");
    QVERIFY(r.prompter.done());
    QVERIFY(!child<QWidget>(*r.window, "TxtAq2")->isEnabled());
    // The stored unit still has its first value, so neither of the two refused saves reached the
    // row.
    QCOMPARE(r.column(QStringLiteral("质量检查记录表"), QStringLiteral("被检查单位"), number),
             QStringLiteral("原有被检查单位"));
}

void SiteRecordWindowTest::deleteAsksFirst()
{
    Records r(names::window::kMeetingMinutes);
    const QString number = r.stored(siterecords::meetingMinutes());
    r.open(names::window::kMeetingMinutes);
    // With no record picked, 删除 asks for one and never gets as far as the question.
    r.prompter.expectInform(SiteRecordWindow::kChooseRecord);
    clickTool(*r.window, "删除");
    clickCell(r.list(0), 0, 1);
    // The second argument is the answer given: false says No, and the row must stay in the list.
    r.prompter.expectAsk(common::kConfirmDeleteRecord, false);
    clickTool(*r.window, "删除");
    QCOMPARE(r.list(0)->rowCount(), 1);
    // Picked again before the second try, so the deletion does not rely on the sheet surviving a
    // No.
    clickCell(r.list(0), 0, 1);
    r.prompter.expectAsk(common::kConfirmDeleteRecord, true);
    clickTool(*r.window, "删除");
    QVERIFY(r.prompter.done());
    QCOMPARE(r.list(0)->rowCount(), 0);
    QCOMPARE(r.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 会议纪要 WHERE 编号 = ?"), {number}).toInt(), 0);
}

void SiteRecordWindowTest::archiveMovesTheRecordAndUndoBringsItBack()
{
    Records r(names::window::kSafetyArchive);
    const QString number = r.stored(siterecords::safetyInspections());
    r.open(names::window::kSafetyArchive);
    QCOMPARE(r.list(0)->rowCount(), 1);
    QCOMPARE(r.list(1)->rowCount(), 0);

    // Right after opening, 归档 checks the empty sheet and 取消归档 asks for a record.
    r.prompter.expectInform(QStringLiteral("请选择检查类型！"));
    clickTool(*r.window, "归档");
    r.prompter.expectInform(SiteRecordWindow::kChooseRecord);
    clickTool(*r.window, "取消归档");

    clickCell(r.list(0), 0, 1);
    // The buttons follow the state of the record shown: an unarchived one can be archived, an
    // archived one can be undone, never both.
    QVERIFY(toolEnabled(*r.window, "归档") && !toolEnabled(*r.window, "取消归档"));
    // The findings are locked in the archive window, while the conclusion and the review date
    // typed next are open to the archivist.
    QVERIFY(!child<QWidget>(*r.window, "TxtAq7")->isEnabled());
    r.typeLines("TxtAq8", QStringLiteral("整改完毕"));
    r.typeLine("TxtRq1", QStringLiteral("2024-03-09"));
    clickTool(*r.window, "归档");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    QCOMPARE(r.list(0)->rowCount(), 0);
    QCOMPARE(r.list(1)->rowCount(), 1);
    // Archiving leaves no record on the sheet, so there is nothing to undo or refresh until one is
    // picked.
    QVERIFY(!toolEnabled(*r.window, "取消归档") && !toolEnabled(*r.window, "刷新"));
    const QString table = QStringLiteral("安全检查记录表");
    QCOMPARE(r.column(table, QStringLiteral("归档状态"), number), siterecords::kArchived);
    QCOMPARE(r.column(table, QStringLiteral("归档人"), number), fx::kUser);
    QCOMPARE(r.column(table, QStringLiteral("检查结论"), number), QStringLiteral("整改完毕"));
    // The finding keeps the text it was stored with, so the archive wrote the conclusion and left
    // the inspector's own column alone.
    QCOMPARE(r.column(table, QStringLiteral("检查记录"), number), QStringLiteral("原有检查记录"));

    r.showArchivedTab();
    clickCell(r.list(1), 0, 1);
    // The same rule seen from the other side: an archived record offers only the undo.
    QVERIFY(!toolEnabled(*r.window, "归档") && toolEnabled(*r.window, "取消归档"));
    clickTool(*r.window, "取消归档");
    QVERIFY(r.prompter.done());
    QCOMPARE(r.list(0)->rowCount(), 1);
    QCOMPARE(r.column(table, QStringLiteral("归档状态"), number), siterecords::kUnarchived);
    QCOMPARE(r.column(table, QStringLiteral("归档人"), number), QString());
    // Asked as NULL because column() would show an empty text just the same. One row is stored, so
    // no WHERE clause is needed.
    QVERIFY(r.t->scalar(QStringLiteral("SELECT 归档日期 FROM 安全检查记录表")).isNull());
    QVERIFY(!toolEnabled(*r.window, "刷新"));
}

// 归档 whose COMMIT answer is lost: 归档 again while the server is away
// sends nothing and says the outcome is still not known; once it is back
// the archive is found done and told so, not sent again (nor refused as
// a record archived by another), and the record is archived once.
void SiteRecordWindowTest::archiveWhoseAnswerWasLostIsFoundDone()
{
    // Has to come before Records is built, since the proxy is set up from the server's port and
    // speaks for PostgreSQL alone.
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (SiteRecordWindowTest_pg)");
    Records r(names::window::kSafetyArchive, fx::userOf(fx::kUser), true);
    // Stored directly and before the cut is armed, so this commit cannot be the one that loses its
    // answer.
    const QString number = r.stored(siterecords::safetyInspections());
    r.open(names::window::kSafetyArchive);
    clickCell(r.list(0), 0, 1);
    r.typeLines("TxtAq8", QStringLiteral("整改完毕"));
    r.typeLine("TxtRq1", QStringLiteral("2024-03-09"));

    // Armed last, once the record is picked and typed into: the next commit through the proxy is
    // then the archive itself. The server carries it out, but the window never hears so.
    r.proxy->cutNextCommitAnswerAndGoDown();
    const QString told = QStringLiteral("对记录 %1 的归档").arg(number);
    r.prompter.expectInform(common::kWriteOnOutcomeUnknown.arg(told));
    clickTool(*r.window, "归档");
    // The second press meets a server that is away. The window must say that the outcome is still
    // open, not send the archive again or report a plain failure.
    r.prompter.expectInform(told + QStringLiteral("是否已经生效") + common::kNotAskedYet);
    clickTool(*r.window, "归档");
    // The transcript is added to the failure text so that a wrong message can be read next to the
    // one expected.
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending() + r.prompter.transcript().join(u'\n')));

    r.proxy->comeUp();
    r.prompter.expectInform(common::kEarlierWriteOnDone.arg(told));
    // The third press first asks what became of the earlier archive and finds it done. Sending it
    // again would be refused, because the record is no longer unarchived.
    clickTool(*r.window, "归档");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending() + r.prompter.transcript().join(u'\n')));
    QCOMPARE(r.list(0)->rowCount(), 0);
    QCOMPARE(r.list(1)->rowCount(), 1);
    const QString table = QStringLiteral("安全检查记录表");
    QCOMPARE(r.column(table, QStringLiteral("归档状态"), number), siterecords::kArchived);
    QCOMPARE(r.column(table, QStringLiteral("检查结论"), number), QStringLiteral("整改完毕"));
    // One cut means that a single commit lost its answer, so the messages above all concern the
    // same archive.
    QCOMPARE(r.proxy->cuts(), 1);
}

// 取消归档 whose answer is lost names the record, and the record stays on the
// sheet with 取消归档 offered: asked again while the server is away, it is
// still not known. Once the server is back, 刷新 finds it done first, told
// by the record, and the lists show it 未归档 as the server holds it.
void SiteRecordWindowTest::undoneArchiveWhoseAnswerWasLostStaysOnTheSheet()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (SiteRecordWindowTest_pg)");
    Records r(names::window::kSafetyArchive, fx::userOf(fx::kUser), true);
    const QString number = r.stored(siterecords::safetyInspections());
    const QString table = QStringLiteral("安全检查记录表");
    // Archived by a direct update, so the undo tested below is the first write that the window
    // makes to this record.
    r.t->exec(QStringLiteral("UPDATE 安全检查记录表 SET 归档状态 = ?, 归档人 = ? WHERE 编号 = ?"),
              {siterecords::kArchived, fx::kUser, number});
    r.open(names::window::kSafetyArchive);
    r.showArchivedTab();
    clickCell(r.list(1), 0, 1);
    QCOMPARE(text(*r.window, "TxtAq0"), number);

    // The undo has to be the next commit, so the cut is armed after the record has been picked in
    // the archived tab.
    r.proxy->cutNextCommitAnswerAndGoDown();
    const QString told = QStringLiteral("对记录 %1 的取消归档").arg(number);
    r.prompter.expectInform(common::kWriteOnOutcomeUnknown.arg(told));
    clickTool(*r.window, "取消归档");
    r.prompter.expectInform(told + QStringLiteral("是否已经生效") + common::kNotAskedYet);
    clickTool(*r.window, "取消归档");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending() + r.prompter.transcript().join(u'\n')));
    // With the outcome open the sheet must keep the record. Were it cleared, the user could no
    // longer see or repeat what the message is about.
    QCOMPARE(text(*r.window, "TxtAq0"), number);
    QVERIFY(toolEnabled(*r.window, "取消归档"));
    // Read past the proxy: the server has already undone the archive, although the window still
    // cannot tell.
    QCOMPARE(r.column(table, QStringLiteral("归档状态"), number), siterecords::kUnarchived);

    r.proxy->comeUp();
    r.prompter.expectInform(common::kEarlierWriteOnDone.arg(told));
    // Refreshing settles the open question before it loads the lists, so the message about the
    // earlier undo comes first and the lists then agree with it.
    clickTool(*r.window, "刷新");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending() + r.prompter.transcript().join(u'\n')));
    QCOMPARE(text(*r.window, "TxtAq0"), QString());
    QCOMPARE(r.list(0)->rowCount(), 1);
    QCOMPARE(r.list(1)->rowCount(), 0);
    QCOMPARE(r.proxy->cuts(), 1);
}

void SiteRecordWindowTest::storedMinutePrintsWithItsArchiveFields()
{
    Records r(names::window::kMeetingMinutes);
    const QString number = r.stored(siterecords::meetingMinutes());
    SiteRecordStore store(r.t.db(), r.session, siterecords::meetingMinutes());
    // Archived through the store before the window opens again, so the minute is already in the
    // archived list when that is loaded.
    QVERIFY(store.archive(*store.load(number)).ok);
    r.open(names::window::kMeetingMinutes);
    r.showArchivedTab();
    clickCell(r.list(1), 0, 1);
    QVERIFY(!toolEnabled(*r.window, "保存") && toolEnabled(*r.window, "打印"));
    // What prints is the stored minute, not what the sheet shows.
    r.typeLine("TxtAq2", QStringLiteral("屏幕上的主题"));
    clickTool(*r.window, "打印");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    const QString shown = pdfText(r.dir.filePath(QStringLiteral("record.pdf")));
    QVERIFY2(shown.contains(number), qPrintable(shown));
    QVERIFY(shown.contains(siterecords::kArchived));
    QVERIFY(shown.contains(fx::kUser));
    QVERIFY(shown.contains(QStringLiteral("原有会议主题")));
    QVERIFY(!shown.contains(QStringLiteral("屏幕上的主题")));

    // A new minute is not stored yet: nothing to print, even once another
    // workstation has stored its own minute under the previewed number.
    clickTool(*r.window, "添加");
    const QString previewed = text(*r.window, "TxtAq0");
    // The preview reserves nothing: another save takes the very number shown. A print that looked
    // the number up would now find someone else's minute.
    QCOMPARE(r.stored(siterecords::meetingMinutes()), previewed);
    // The first print left its file at this path. Without removing it, the last check could not
    // tell an old print from a new one.
    QFile::remove(r.dir.filePath(QStringLiteral("record.pdf")));
    r.prompter.expectInform(SiteRecordWindow::kNotStored);
    clickTool(*r.window, "打印");
    QVERIFY(r.prompter.done());
    QVERIFY(!QFileInfo::exists(r.dir.filePath(QStringLiteral("record.pdf"))));
}

// 退出 asks as Esc and the close button do: No keeps the window with what
// was typed, Yes lets it go.
void SiteRecordWindowTest::quitAsksBeforeDroppingAnEntry()
{
    Records r(names::window::kMeetingMinutes);
    clickTool(*r.window, "添加");
    r.typeLine("TxtAq2", QStringLiteral("屋面防水"));
    // The typed subject has not been saved, so leaving would lose it and the window has to ask
    // first.
    r.prompter.expectAsk(common::kAskDiscardEntry, false);
    clickTool(*r.window, "退出");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    QVERIFY(r.window->isVisible());
    QCOMPARE(text(*r.window, "TxtAq2"), QStringLiteral("屋面防水"));
    r.prompter.expectAsk(common::kAskDiscardEntry, true);
    clickTool(*r.window, "退出");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    QVERIFY(!r.window->isVisible());
}

void SiteRecordWindowTest::sheetTakesTypingOnlyWhileARecordIsOpen_data()
{
    QTest::addColumn<QString>("name");
    // The index into the array of registers in the test. A row's name and index must mean the same
    // kind, or the window would be checked against another table.
    QTest::addColumn<int>("which");   // of the declarations below
    QTest::newRow("safety") << names::window::kSafetyInspections << 0;
    QTest::newRow("quality") << names::window::kQualityInspections << 1;
    QTest::newRow("minutes") << names::window::kMeetingMinutes << 2;
}

// Typed with no record added or shown, a text would be dropped by the next
// 添加: the sheet takes none as the register opens, after 刷新, a save and a
// delete, nor while an archived record is shown.
void SiteRecordWindowTest::sheetTakesTypingOnlyWhileARecordIsOpen()
{
    QFETCH(QString, name);
    QFETCH(int, which);
    const siterecords::RecordWindowDeclaration* registers[] = {
        &siterecords::safetyRegister(), &siterecords::qualityRegister(), &siterecords::minutesRegister()};
    const siterecords::RecordProfile& profile = *registers[which]->profile;
    const QString table = profile.table;
    Records r(name);
    const QString kept = r.stored(profile);
    const QString removed = r.stored(profile);
    // Archives the first of the two records, so each list has one row: removed in the unarchived
    // tab, kept in the archived one. Row 0 is therefore known in both.
    r.t->exec(QStringLiteral("UPDATE %1 SET 归档状态 = ? WHERE 编号 = ?").arg(table), {siterecords::kArchived, kept});
    r.open(name);
    auto* box = child<QLineEdit>(*r.window, "TxtAq2");
    // Tries the box by typing 12 and comparing the text before and after. If the text was taken it
    // is put back, so the later save stores the record with its old value.
    const auto takesTyping = [&] {
        const QString before = box->text();
        typeText(*r.window, "TxtAq2", QStringLiteral("12"));
        const bool took = box->text() != before;
        if (took)
            box->setText(before);
        return took;
    };
    QVERIFY(!takesTyping());
    clickTool(*r.window, "添加");
    QVERIFY(takesTyping());
    // Refreshing drops the new record without storing it, so the sheet has to close as it does
    // after a save.
    clickTool(*r.window, "刷新");
    QVERIFY(!takesTyping());

    // The unarchived record shown, saved unchanged, shown again and deleted.
    clickCell(r.list(0), 0, 1);
    QVERIFY(takesTyping());
    r.prompter.expectInform(SiteRecordWindow::kSaved);
    clickTool(*r.window, "保存");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    QVERIFY(!takesTyping());
    clickCell(r.list(0), 0, 1);
    r.prompter.expectAsk(common::kConfirmDeleteRecord, true);
    clickTool(*r.window, "删除");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    QCOMPARE(r.t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 编号 = ?").arg(table), {removed}).toInt(), 0);
    QVERIFY(!takesTyping());

    // An archived record is shown, not open for a change.
    r.showArchivedTab();
    // Being shown is not enough to take typing: the number appears on the sheet, but the record is
    // archived.
    clickCell(r.list(1), 0, 1);
    QCOMPARE(text(*r.window, "TxtAq0"), kept);
    QVERIFY(!takesTyping());
}

void SiteRecordWindowTest::fullTextBoxKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("limit");
    // Both windows show the long text in TxtAq7, but under different columns and limits, so the
    // message has to name the column and the limit of its own window.
    QTest::newRow("minutes") << names::window::kMeetingMinutes << QStringLiteral("会议内容") << 4000;
    QTest::newRow("inspection") << names::window::kSafetyInspections << QStringLiteral("检查记录") << 2000;
}

// Near its limit the box takes what fits where it is typed and nothing
// after; a paste that would not fit is refused whole, naming the field.
void SiteRecordWindowTest::fullTextBoxKeepsWhatWasTyped()
{
    QFETCH(QString, name);
    QFETCH(QString, column);
    QFETCH(int, limit);
    Records r(name);
    clickTool(*r.window, "添加");
    auto* box = child<QPlainTextEdit>(*r.window, "TxtAq7");
    box->setFocus(Qt::MouseFocusReason);
    // Two characters short of the limit, which leaves room for part of the next typing. It is
    // pasted, as typing thousands of keys would be slow.
    const QString nearlyFull(limit - 2, u'x');
    QApplication::clipboard()->setText(nearlyFull);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), nearlyFull);

    // Goes to the start and three places right, so the typing lands inside the text. A box that
    // cut the excess off its end would lose characters that were already there.
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClicks(box, QStringLiteral("ABC"));
    // With a limit of 2000 the box holds 1998 x. A and B fill it and C is dropped: 3 x, AB and
    // 1995 x make 2000.
    const QString full = QStringLiteral("xxxAB") + QString(limit - 5, u'x');
    QCOMPARE(box->toPlainText(), full);
    // The caret stands after B. The refused C must not move it or send it to the end.
    QCOMPARE(box->textCursor().position(), 5);
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("DE"));
    QCOMPARE(box->toPlainText(), full);

    // With everything selected, a paste would replace the text, so the pasted length counts alone:
    // 2000 + 620 is still too long. The refusal must also leave the selected text undeleted.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(QString(limit + 620, u'y'));
    r.prompter.expectInform(column + QStringLiteral("不能超过%1个字符！").arg(limit));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // Told once the paste is over, not from inside the text control's paste.
    QTRY_VERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    QCOMPARE(box->toPlainText(), full);
}

// Ctrl+V into 复查意见 asks the clipboard for its text once and puts in
// what it gave: nothing of ours asks again, so a clipboard whose owner has
// gone meanwhile leaves the typing and the paste whole.
void SiteRecordWindowTest::pasteTakesWhatTheClipboardGaveOnce()
{
    Records r(names::window::kSafetyInspections);
    clickTool(*r.window, "添加");
    auto* box = child<QPlainTextEdit>(*r.window, "TxtAq9");
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    typeCommitted(box, QStringLiteral("已整改"));
    // The clipboard takes ownership in setMimeData. The pointer stays good for asked() because
    // nothing else is put on the clipboard in this test.
    auto* clipboard = new AnswersOnce(QStringLiteral("，复查合格"));
    QApplication::clipboard()->setMimeData(clipboard);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->toPlainText(), QStringLiteral("已整改，复查合格"));
    // A second request would have got an empty value, so a count of one shows that the text was
    // read in a single go.
    QCOMPARE(clipboard->asked(), 1);
    // Typing on after the paste shows that the caret stands behind the pasted text and that the
    // box still takes keys.
    typeCommitted(box, QStringLiteral("。"));
    QCOMPARE(box->toPlainText(), QStringLiteral("已整改，复查合格。"));
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
}

QUARROW_TEST(SiteRecordWindowTest)
#include "site_record_window_test.moc"
