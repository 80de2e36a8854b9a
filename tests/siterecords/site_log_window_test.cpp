#include "siterecords/site_log_window.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/session.h"
#include "dialogs/check_list_dialog.h"
#include "platform/docx.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "siterecords/site_log_dialog.h"
#include "siterecords/site_record_windows.h"
#include "site_records_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace driving;
using siterecords::SiteLogDialog;
using siterecords::SiteLogWindow;

namespace {

// The program's data root in a scratch folder for the test's life.
class ScratchDataRoot {
public:
    ScratchDataRoot() : previous_(qgetenv("QUARROW_DATA_ROOT")) { qputenv("QUARROW_DATA_ROOT", dir.path().toUtf8()); }
    ~ScratchDataRoot() { qputenv("QUARROW_DATA_ROOT", previous_); }
    QTemporaryDir dir;

private:
    QByteArray previous_;
};

struct SiteLogs {
    explicit SiteLogs(const common::Session& who = fx::userOf(fx::kUser)) : session(who)
    {
        t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?)"), {fx::kSite});
        t->exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名) VALUES ('YG001', '李四')"));
        siterecords::registerSiteRecordWindows(registry);
        window.reset(registry.create(names::window::kSiteLogs, context, {}));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        QApplication::setActiveWindow(window.get());
    }
    // 添加: the dialog's site from its picker, the typed date, 确定.
    // `refusal`: what 确定 answers instead of accepting the day.
    void startDay(const QString& date, const QString& refusal = {})
    {
        prompter.expectDialog(names::window::kSiteLogDialog, [this, date, refusal](QDialog& dialog) {
            showDialog(dialog);
            prompter.expectDialog(dialogs::CheckListDialog::kName, fx::tickFirstListed);
            if (!refusal.isEmpty())
                prompter.expectInform(refusal);
            click(dialog, "cmdgd");
            typeText(static_cast<QWidget&>(dialog), "TxtRq", date);
            click(dialog, "Cmd0");
            return dialog.result();
        });
        clickTool(*window, "添加");
        activate(*window);
    }
    QTableWidget* days() { return child<QTableWidget>(*window, "MSF"); }

    ProgramShare share;
    ScratchDataRoot data;
    TestDb t;
    ScriptedPrompter prompter;
    common::Session session;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter};
    std::unique_ptr<QWidget> window;
};

} // namespace

class SiteLogWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newDaySavedWrittenAndListed();
    void secondLogOfTheDayIsRefusedByTheDialog();
    void dialogChecksSiteThenDate();
    void documentFailureIsToldTemplateRepairedSheetOpened();
    void anotherRecordersDayIsReadOnly();
    void periodQueryChecksItsFields_data();
    void periodQueryChecksItsFields();
};

void SiteLogWindowTest::newDaySavedWrittenAndListed()
{
    SiteLogs w;
    w.startDay(QStringLiteral("2012-5-3"));
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    QCOMPARE(text(*w.window, "TxtRz0"), fx::kSite);
    QCOMPARE(text(*w.window, "TxtRz1"), QStringLiteral("2012"));
    QCOMPARE(text(*w.window, "TxtRz2"), QStringLiteral("05"));
    QCOMPARE(text(*w.window, "TxtRz3"), QStringLiteral("03"));
    QCOMPARE(text(*w.window, "TxtRz4"), QStringLiteral("四"));
    QCOMPARE(text(*w.window, "CmbRz10"), fx::kUser);
    QVERIFY(toolEnabled(*w.window, "保存"));

    chooseInList(*w.window, "CmbRz1", QStringLiteral("多云"));
    chooseInList(*w.window, "CmbRz9", QStringLiteral("李四"));
    typeCommitted(child<QPlainTextEdit>(*w.window, "TxtRz7"), QStringLiteral("  浇筑二层楼板  "));
    w.prompter.expectOpenUrl(QStringLiteral("Contract"));
    clickTool(*w.window, "保存");
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));

    QCOMPARE(w.days()->rowCount(), 1);
    QCOMPARE(cell(w.days(), 0, 0), QStringLiteral("2012-05-03"));
    QCOMPARE(cell(w.days(), 0, 4), fx::kUser);
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT 生产记录 FROM 施工日志表")).toString(), QStringLiteral("浇筑二层楼板"));
    const QString sheet = w.data.dir.filePath(QStringLiteral("Contract/施工日志.docx"));
    QVERIFY(QFileInfo::exists(sheet));
    QVERIFY(platform::documentXml(sheet).contains(QStringLiteral(">浇筑二层楼板<")));

    // Saved again: the day's content changes, it stays one row.
    chooseInList(*w.window, "CmbRz1", QStringLiteral("阴转晴"));
    w.prompter.expectOpenUrl(QStringLiteral("Contract"));
    clickTool(*w.window, "保存");
    QVERIFY(w.prompter.done());
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT 白天天气 FROM 施工日志表")).toString(), QStringLiteral("阴转晴"));
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 施工日志表")).toInt(), 1);

    // Deleted only once the user confirms; a second time the day is gone.
    clickCell(w.days(), 0, 0);
    w.prompter.expectAsk(common::kConfirmDeleteRecord, false);
    clickTool(*w.window, "删除");
    QCOMPARE(w.days()->rowCount(), 1);
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 施工日志表")).toInt(), 1);
    w.prompter.expectAsk(common::kConfirmDeleteRecord, true);
    w.prompter.expectInform(QStringLiteral("删除成功！"));
    clickTool(*w.window, "删除");
    QCOMPARE(w.days()->rowCount(), 0);
    w.prompter.expectAsk(common::kConfirmDeleteRecord, true);
    w.prompter.expectInform(siterecords::kLogGone);
    clickTool(*w.window, "删除");
    QVERIFY(w.prompter.done());
}

void SiteLogWindowTest::secondLogOfTheDayIsRefusedByTheDialog()
{
    SiteLogs w;
    w.startDay(QStringLiteral("2012-05-06"));
    QCOMPARE(text(*w.window, "TxtRz4"), QStringLiteral("日"));
    w.prompter.expectOpenUrl(QStringLiteral("Contract"));
    clickTool(*w.window, "保存");
    w.startDay(QStringLiteral("2012-05-06"), QStringLiteral("已经填写过施工日志，不能重复填写"));
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    // The sheet keeps the day it showed.
    QCOMPARE(text(*w.window, "TxtRz3"), QStringLiteral("06"));
}

void SiteLogWindowTest::documentFailureIsToldTemplateRepairedSheetOpened()
{
    SiteLogs w;
    // A broken template in the data root: no bookmarks at all.
    const QString used = w.data.dir.filePath(QStringLiteral("Module/施工日志.docx"));
    QDir().mkpath(QFileInfo(used).absolutePath());
    QVERIFY(platform::writeEmptyDocument(used));
    w.startDay(QStringLiteral("2012-05-03"));
    w.prompter.expectInform(SiteLogWindow::kSavedDocumentFailed + QStringLiteral("模板缺少书签：Gcmc"));
    clickTool(*w.window, "保存");
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    // The day is saved and listed all the same; no sheet is left behind.
    QCOMPARE(w.days()->rowCount(), 1);
    QVERIFY(!QFileInfo::exists(w.data.dir.filePath(QStringLiteral("Contract/施工日志.docx"))));

    w.prompter.expectAsk(SiteLogWindow::kAskRepair, false);
    clickTool(*w.window, "模板修复");
    w.prompter.expectInform(SiteLogWindow::kDocumentFailed);
    clickTool(*w.window, "预览");
    w.prompter.expectAsk(SiteLogWindow::kAskRepair, true).expectInform(SiteLogWindow::kRepaired);
    clickTool(*w.window, "模板修复");
    w.prompter.expectOpenUrl(QStringLiteral("Contract"));
    clickTool(*w.window, "预览");
    QVERIFY(QFileInfo::exists(w.data.dir.filePath(QStringLiteral("Contract/施工日志.docx"))));

    w.prompter.expectInform(SiteLogWindow::kSaveAsAdvice).expectOpenUrl(QStringLiteral("Contract"));
    clickTool(*w.window, "空日志");
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    QVERIFY(QFileInfo::exists(w.data.dir.filePath(QStringLiteral("Contract/空施工日志.docx"))));
}

void SiteLogWindowTest::dialogChecksSiteThenDate()
{
    SiteLogs w;
    w.prompter.expectDialog(names::window::kSiteLogDialog, [&w](QDialog& dialog) {
        showDialog(dialog);
        w.prompter.expectInform(SiteLogDialog::kNoSite);
        click(dialog, "Cmd0");
        w.prompter.expectDialog(dialogs::CheckListDialog::kName, fx::tickFirstListed);
        click(dialog, "cmdgd");
        // The picker shows today, the date box stays empty until used.
        w.prompter.expectInform(SiteLogDialog::kNoDate);
        click(dialog, "Cmd0");
        typeText(static_cast<QWidget&>(dialog), "TxtRq", QStringLiteral("2012-13-40"));
        w.prompter.expectInform(siterecords::kBadLogDate);
        click(dialog, "Cmd0");
        click(dialog, "Cmd1");
        return dialog.result();
    });
    clickTool(*w.window, "添加");
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    QCOMPARE(text(*w.window, "TxtRz0"), QString());
    QVERIFY(!toolEnabled(*w.window, "保存"));
}

void SiteLogWindowTest::anotherRecordersDayIsReadOnly()
{
    SiteLogs w;
    const common::Session wang = fx::userOf(QStringLiteral("王五"));
    siterecords::SiteLogStore store(w.t.db(), wang);
    siterecords::SiteLog log = std::get<siterecords::SiteLog>(store.start(fx::kSite, QDate(2012, 5, 3)));
    QVERIFY(store.save(log).saved());

    w.prompter.expectDialog(dialogs::CheckListDialog::kName, fx::tickFirstListed);
    click(*w.window, "cmdgd1");
    activate(*w.window);
    QCOMPARE(w.days()->rowCount(), 1);
    clickCell(w.days(), 0, 0);
    QCOMPARE(text(*w.window, "CmbRz10"), QStringLiteral("王五"));
    QVERIFY(!toolEnabled(*w.window, "保存"));
    QVERIFY(!toolEnabled(*w.window, "删除"));
    QVERIFY(!child<QWidget>(*w.window, "Picture1")->isEnabled());
    QVERIFY(w.prompter.done());

    // 添加 closed without a day, or refused as a second log of the day, leaves
    // it read-only.
    w.prompter.expectDialog(names::window::kSiteLogDialog, [](QDialog& dialog) {
        showDialog(dialog);
        click(dialog, "Cmd1");
        return dialog.result();
    });
    clickTool(*w.window, "添加");
    activate(*w.window);
    QVERIFY(!child<QWidget>(*w.window, "Picture1")->isEnabled());
    siterecords::SiteLogStore own(w.t.db(), w.session);
    QVERIFY(own.save(std::get<siterecords::SiteLog>(own.start(fx::kSite, QDate(2012, 5, 4)))).saved());
    w.startDay(QStringLiteral("2012-05-04"), QStringLiteral("已经填写过施工日志，不能重复填写"));
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    QCOMPARE(text(*w.window, "CmbRz10"), QStringLiteral("王五"));
    QVERIFY(!child<QWidget>(*w.window, "Picture1")->isEnabled());
}

void SiteLogWindowTest::periodQueryChecksItsFields_data()
{
    QTest::addColumn<bool>("site");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("listed");
    QTest::newRow("no site") << false << "2012-05-01" << "2012-05-31" << SiteLogWindow::kNoSite << 0;
    QTest::newRow("no start") << true << "" << "" << SiteLogWindow::kNoStart << 0;
    QTest::newRow("bad start, no end") << true << "abc" << "" << SiteLogWindow::kNoEnd << 0;
    QTest::newRow("bad end") << true << "2012-05-01" << "2012-13-01" << SiteLogWindow::kBadPeriodDate << 0;
    QTest::newRow("start after end") << true << "2012-05-06" << "2012-05-03" << SiteLogWindow::kNothingInPeriod << 0;
    QTest::newRow("both ends belong") << true << "2012-05-03" << "2012-05-06" << QString() << 2;
}

void SiteLogWindowTest::periodQueryChecksItsFields()
{
    QFETCH(bool, site);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    QFETCH(int, listed);
    SiteLogs w;
    siterecords::SiteLogStore store(w.t.db(), w.session);
    for (const QDate& day : {QDate(2012, 5, 3), QDate(2012, 5, 6), QDate(2012, 5, 7)})
        QVERIFY(store.save(std::get<siterecords::SiteLog>(store.start(fx::kSite, day))).saved());
    if (site) {
        w.prompter.expectDialog(dialogs::CheckListDialog::kName, fx::tickFirstListed);
        click(*w.window, "cmdgd0");
        activate(*w.window);
    }
    typeText(*w.window, "TxtRq0", start);
    typeText(*w.window, "TxtRq1", end);
    if (!message.isEmpty())
        w.prompter.expectInform(message);
    click(*w.window, "Cmd");
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    QCOMPARE(w.days()->rowCount(), listed);
    if (listed)
        QCOMPARE(text(*w.window, "CmbRz0"), fx::kSite);
}

QUARROW_TEST(SiteLogWindowTest)
#include "site_log_window_test.moc"
