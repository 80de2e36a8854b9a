/*
 * Drives the attendance window as a clerk would, by mouse and keys, and checks both what it shows
 * and what 员工考勤表 then holds. Each test builds a fresh Attendance fixture, which fills a test
 * database, opens the window from the registry and answers its dialogs from a script. Expected
 * questions, messages and dialogs are queued before the click that raises them, and
 * prompter.done() confirms that they all came. Stored rows are written and read over the direct
 * connection, so they can be checked even while the window's own link through the proxy is down.
 */
#include "employees/attendance_window.h"
#include "employees/employee_accounts.h"
#include "employees/attendance_year_window.h"

#include "common/document_lines.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/outcome.h"
#include "platform/xlsx.h"
#include "dialogs/check_list_dialog.h"
#include "employee_fixtures.h"
#include "employees/employee_windows.h"
#include "pg_proxy.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/document_frame.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace driving;
using employees::AttendanceStore;
using employees::AttendanceWindow;
namespace fx = employee_fixtures;

namespace {

// The second trade beside fx::kTrade; it sorts people into two departments, so that a test can
// tell a trade's line from a namesake's.
const QString kMasonTrade = QStringLiteral("瓦工");

// Puts a person-day into the table behind the window's back, as earlier data or another
// workstation's work. Year, month and day are derived from the one date, so the four columns
// agree. Both kinds of leave are 0 and 员工编号 is left out, so such a row is tied to its person by
// name.
void storeDay(platform::Db& db, const QDate& day, const QString& person, double present, double overtime,
            const QString& department = fx::kTrade, const QString& site = fx::kSite)
{
    db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)"),
            {day, day.year(), day.month(), day.day(), site, department, person, present, overtime});
}

// A dialog script for expectDialog: it shows the check list, ticks its first row, confirms with
// Cmd0 and reports acceptance. What gets picked therefore depends on the list's order.
int tickFirstListed(QDialog& dialog)
{
    showDialog(dialog);
    clickTick(child<QTableView>(dialog, "List"), 0);
    click(dialog, "Cmd0");
    return int(QDialog::Accepted);
}

// The names the check list offers, in its order.
QStringList offeredPeople(QDialog& dialog)
{
    // Reads the model rather than the painted list, so it works before the dialog is shown. The
    // name is in column 2.
    QAbstractItemModel* model = child<QTableView>(dialog, "List")->model();
    QStringList names;
    for (int r = 0; r < model->rowCount(); ++r)
        names << model->index(r, 2).data().toString();
    return names;
}

// How the window's workstation reaches the database: straight, or through
// the proxy that loses a COMMIT's answer when told (on PostgreSQL).
enum class Link { Direct, ThroughProxy };

struct Attendance {
    // The initialisers run in the order the members are declared: the test database first, as the
    // proxy needs its port, then the proxy, then the connection made through it. With Link::Direct
    // both pointers stay null and the window works on t.db().
    explicit Attendance(const common::Session& who = fx::user(), Link link = Link::Direct)
        : session(who)
        , proxy(link == Link::ThroughProxy ? std::make_unique<PgProxy>(t.target().port) : nullptr)
        , through(proxy ? std::make_unique<platform::Db>(proxy->target(t.target())) : nullptr)
    {
        // The window is about to be given this connection, so the run stops here when it cannot be
        // opened.
        if (through && !through->open())
            qFatal("no connection through the proxy: %s", qPrintable(through->lastError()));
        // Sites and people are stored before the window exists. On the first site's sheet 张三 and
        // 李四 are expected, the latter although he has no site; 王五 belongs to a foreign site and
        // must not turn up there.
        fx::addSites(t.db());
        fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
        fx::addEmployee(t.db(), "YG002", "李四", {}, 0, kMasonTrade);   // without a site
        fx::addEmployee(t.db(), "YG003", "王五", fx::kForeignSite);
        employees::registerEmployeeWindows(registry);
        window.reset(registry.create(names::window::kAttendance, context, {}));
        // Printing goes to a PDF in the temporary directory, which the tests read back as text.
        static_cast<AttendanceWindow*>(window.get())->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf()});
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        // Several tests send keys to QApplication::focusWidget(), which is null unless one of the
        // program's windows is active.
        QApplication::setActiveWindow(window.get());
    }
    QString pdf() const { return dir.filePath(QStringLiteral("kq.pdf")); }
    // Finds the action by its caption, which is also its object name, and clicks the button the
    // toolbar shows for it instead of triggering the action. Events left in the queue are handled
    // before the caller looks at the result.
    void press(const char* caption)
    {
        auto* bar = child<QToolBar>(*window, "TobarKQ");
        QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    bool enabled(const char* caption)
    {
        return child<QToolBar>(*window, "TobarKQ")->findChild<QAction*>(QString::fromUtf8(caption))->isEnabled();
    }
    // Picks the first site of the list that the given button opens; the tests' headings show it to
    // be 一号工地. The script is queued first because the dialog runs inside the click, and the window
    // is activated again afterwards because the dialog had taken the focus.
    void pickSite(const char* button)
    {
        prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstListed);
        click(*window, button);
        activate(*window);
    }
    // 站点, date and 确定 of the sheet.
    void openDay(const QString& date)
    {
        // The site and the date have to be in place before Cmd0 lists the day. Whether the day is
        // a new one or a stored one depends on 添加 or 查询 having been pressed before.
        pickSite("cmdgd0");
        typeText(*window, "TxtKq", date);
        click(*window, "Cmd0");
    }
    QTableWidget* sheet() { return child<QTableWidget>(*window, "MSH"); }
    // The first columns of each row, joined with a bar, for comparing a whole grid at once. Six
    // columns of the day's sheet give department, name, 出勤, 事假, 病假 and 加班, as in 木工|张三|1|0|0|0.
    // Hidden columns would be counted too, since the model is read.
    static QStringList rows(QAbstractItemView* grid, int columns)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << tableCell(grid, r, c);
            out << cells.join(u'|');
        }
        return out;
    }
    static QString tableCell(QAbstractItemView* grid, int r, int c) { return grid->model()->index(r, c).data().toString(); }
    // The whole table in a fixed order, read over the direct connection. The site is not among the
    // columns, so tests that store days at two sites check counts or query by name instead.
    QStringList stored()
    {
        const platform::Rows found = t.db().query(
            QStringLiteral("SELECT 日期, 年, 月, 日, 部门, 姓名, 出勤, 事假, 病假, 加班 FROM 员工考勤表 "
                           "ORDER BY 日期, 部门, 姓名"));
        QStringList out;
        for (int r = 0; r < found.size(); ++r) {
            // The date is turned into ISO text, so the comparison does not hang on how a database
            // backend hands dates over.
            QStringList cells{common::readDate(found.at(r, 0)).toString(Qt::ISODate)};
            for (int c = 1; c < found.columnCount(); ++c)
                cells << common::fieldText(found.at(r, c));
            out << cells.join(u'|');
        }
        return out;
    }
    // The cell the floating editor lies over.
    QPoint editorCell()
    {
        // The editor is a visible QLineEdit placed directly on the grid's viewport, so the cell
        // under its centre is the one being edited. The point holds the row as x and the column as
        // y: (0, 3) is 事假 of the first line. Without an editor the result is (-1, -1).
        QTableWidget* grid = sheet();
        for (QWidget* shown : grid->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (shown->isVisible() && qobject_cast<QLineEdit*>(shown)) {
                const QModelIndex at = grid->indexAt(shown->geometry().center());
                return {at.row(), at.column()};
            }
        return {-1, -1};
    }

    // Members are destroyed in reverse order, so the window goes first, then the context and
    // registry it was made with, then the connection, the proxy and at last the database. Moving a
    // member changes both this and the order of construction.
    TestDb t;
    common::Session session;
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<platform::Db> through;
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    ProgramShare share;
    app::WindowRegistry registry;
    // Holds references, so it has to come after the session, the connection and the prompter. The
    // choice of connection is made once, here.
    app::WindowContext context{session, through ? *through : t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
};

} // namespace

class AttendanceWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newDayByKeysThenItsCorrection();
    void addOffersOnlyTheSitesPeopleNotListed();
    void correctionRemovesLinesOnlyWithTheSave();
    void correctionRemovesTheDaysLastPerson();
    void correctionRefusedForASettledPersonKeepsTheSheet();
    void tabsFollowTheRights_data();
    void tabsFollowTheRights();
    void monthTablePrintsTheRowsShown();
    void monthTableShowsANamesakesNumber();
    void yearTableFromItsButton();
    void deletionNamesItsCountAndAsks();
    void totalsOfAPeriod();
    void importConfirmedOrDeclined();
    void correctionWhileAwayChangesTheStoredDay_data();
    void correctionWhileAwayChangesTheStoredDay();
    void deletionWhoseAnswerWasLostIsFoundDone();
    void resetWhileASaveIsNotKnownAsksAndOffersNothingBack();
};

void AttendanceWindowTest::correctionWhileAwayChangesTheStoredDay_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("present");   // 张三's 出勤 stored in the end
    // Both rows start from a stored 1 and a typed 0.5; the answer decides which of them is in the
    // table after the last 保存.
    QTest::newRow("the correction kept") << true << "0.5";
    QTest::newRow("the correction declined") << false << "1";
}

// The answer to a new day's save is lost and the server goes away; the
// clerk halves 张三's day meanwhile. Back, 保存 finds the day stored: the
// window shows the stored day for correction and asks; kept, the half day
// goes back over it, and the next 保存 corrects that day. Declined, the day
// stays shown as a save leaves it, nothing of it to be typed over. One row
// each.
void AttendanceWindowTest::correctionWhileAwayChangesTheStoredDay()
{
    // Checked before the fixture is built, since that would set up the proxy.
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (AttendanceWindowTest_pg)");
    QFETCH(bool, keep);
    QFETCH(QString, present);
    Attendance a(fx::user(), Link::ThroughProxy);
    QWidget& w = *a.window;
    a.press("添加");
    a.openDay(QStringLiteral("2016-02-01"));
    QCOMPARE(a.rows(a.sheet(), 6), (QStringList{"木工|张三|1|0|0|0", "瓦工|李四|1|0|0|0"}));
    // Armed before 保存: the COMMIT reaches the server and takes effect, but its answer is lost and
    // the link stays down until comeUp().
    a.proxy->cutNextCommitAnswerAndGoDown();
    a.prompter.expectInform(common::kSaveNotKnown);
    a.press("保存");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending() + a.prompter.transcript().join('\n')));

    // The sheet can still be typed in while the server is away. Column 2 is 出勤.
    typeIntoCell(a.sheet(), 0, 2, QStringLiteral("0.5"));
    a.proxy->comeUp();
    a.prompter.expectAsk(common::kEarlierUnnumberedSaveStoredKeepChange, keep);
    a.press("保存");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending() + a.prompter.transcript().join('\n')));
    // CmbKq2 is hidden after 添加 and visible after 查询, so it tells whether the window is now
    // correcting a stored day.
    QCOMPARE(child<QComboBox>(w, "CmbKq2")->isVisible(), keep);
    QCOMPARE(child<QLabel>(w, "LabHead")->text(), QStringLiteral("一号工地2016-02-01员工考勤表"));
    QCOMPARE(a.rows(a.sheet(), 6), (QStringList{"木工|张三|" + present + "|0|0|0", "瓦工|李四|1|0|0|0"}));
    // Answering the question writes nothing: 张三 still has his 1 in the table in both rows of the
    // test, even where the sheet shows 0.5.
    QCOMPARE(a.stored(), (QStringList{"2016-02-01|2016|2|1|木工|张三|1|0|0|0", "2016-02-01|2016|2|1|瓦工|李四|1|0|0|0"}));

    // A correction that is saved ends with the question about a next day. After a declined one no
    // question is queued, and the table must come out of this press unchanged.
    if (keep)
        a.prompter.expectAsk(AttendanceWindow::kAskNextDay, false);
    a.press("保存");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending() + a.prompter.transcript().join('\n')));
    QCOMPARE(a.stored(), (QStringList{"2016-02-01|2016|2|1|木工|张三|" + present + "|0|0|0",
                                      "2016-02-01|2016|2|1|瓦工|李四|1|0|0|0"}));
}

// The answer to a new day's save is lost; 重置 of the day's heading asks in
// the save's words (否 keeps the heading and the sheet), and 是 puts the
// day away. Back, the next 添加 finds the day stored and says so: nothing
// is offered back as a change of it, and it is stored once.
void AttendanceWindowTest::resetWhileASaveIsNotKnownAsksAndOffersNothingBack()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (AttendanceWindowTest_pg)");
    Attendance a(fx::user(), Link::ThroughProxy);
    QWidget& w = *a.window;
    a.press("添加");
    a.openDay(QStringLiteral("2016-02-01"));
    a.proxy->cutNextCommitAnswerAndGoDown();
    a.prompter.expectInform(common::kSaveNotKnown);
    a.press("保存");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending() + a.prompter.transcript().join('\n')));

    const QString question = common::kLeavingSaveNotKnown.arg(QStringLiteral("重置"));
    // The same question is asked twice. The first answer, no, must leave the date and both lines
    // in place; the second, yes, empties the date field.
    a.prompter.expectAsk(question, false);
    QTest::mouseClick(child<QPushButton>(w, "Cmd1"), Qt::LeftButton);
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending() + a.prompter.transcript().join('\n')));
    QCOMPARE(child<QLineEdit>(w, "TxtKq")->text(), QStringLiteral("2016-02-01"));
    QCOMPARE(a.sheet()->rowCount(), 2);
    a.prompter.expectAsk(question, true);
    QTest::mouseClick(child<QPushButton>(w, "Cmd1"), Qt::LeftButton);
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending() + a.prompter.transcript().join('\n')));
    QCOMPARE(child<QLineEdit>(w, "TxtKq")->text(), QString());

    a.proxy->comeUp();
    // The outcome of the lost save is still open after the reset, and 添加 is the first press that
    // can settle it, as the server is back. It brings a message only, not a question about keeping
    // a change.
    a.prompter.expectInform(common::kEarlierUnnumberedSaveStored);
    a.press("添加");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending() + a.prompter.transcript().join('\n')));
    QCOMPARE(a.stored(), (QStringList{"2016-02-01|2016|2|1|木工|张三|1|0|0|0", "2016-02-01|2016|2|1|瓦工|李四|1|0|0|0"}));
}

// A month's deletion whose answer was lost: asked again while the server
// is away it is told not known; once back it is found done, told so, and
// its fields empty as after a deletion. Nothing else goes.
void AttendanceWindowTest::deletionWhoseAnswerWasLostIsFoundDone()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (AttendanceWindowTest_pg)");
    Attendance a(fx::user(), Link::ThroughProxy);
    // Two months are stored and only February is asked for, so a deletion that reached too far
    // would take the March row with it.
    storeDay(a.t.db(), QDate(2016, 2, 1), "张三", 1, 0);
    storeDay(a.t.db(), QDate(2016, 3, 1), "张三", 1, 0);
    QWidget& w = *a.window;
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(AttendanceWindow::DeletionTab);
    a.pickSite("cmdgd2");
    type(w, "CmbDel2", QStringLiteral("2016"));
    type(w, "CmbDel3", QStringLiteral("2"));
    a.proxy->cutNextCommitAnswerAndGoDown();
    // The count in the question, 1, is February's single row. The yes starts the deletion, and its
    // lost answer brings the second message within the same click.
    a.prompter.expectAsk(AttendanceWindow::kAskDeletion.arg(1), true).expectInform(common::kWriteOutcomeUnknown);
    click(w, "CmdDel");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending() + a.prompter.transcript().join('\n')));
    a.prompter.expectInform(QStringLiteral("的操作是否已经生效") + common::kNotAskedYet);
    click(w, "CmdDel");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending() + a.prompter.transcript().join('\n')));
    // The fields keep their values while the outcome is open, so that the next click repeats the
    // same request.
    QCOMPARE(text(w, "CmbDel3"), QStringLiteral("2"));

    a.proxy->comeUp();
    // No question is queued this time: the window finds the earlier deletion done and does not ask
    // to delete again.
    a.prompter.expectInform(common::kEarlierUnnumberedWriteDone);
    click(w, "CmdDel");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending() + a.prompter.transcript().join('\n')));
    QCOMPARE(a.stored(), QStringList{"2016-03-01|2016|3|1|" + fx::kTrade + "|张三|1|0|0|0"});
    QCOMPARE(text(w, "CmbDel0"), QString());
    QCOMPARE(text(w, "CmbDel3"), QString());
}

void AttendanceWindowTest::newDayByKeysThenItsCorrection()
{
    Attendance a;
    QWidget& w = *a.window;
    // Nothing can be saved until 添加 or 查询 has opened the sheet. While a new day is being entered,
    // those two are disabled in turn.
    QVERIFY(!a.enabled("保存"));
    a.press("添加");
    QVERIFY(a.enabled("保存") && !a.enabled("添加") && !a.enabled("查询"));
    QVERIFY(!child<QComboBox>(w, "CmbKq2")->isVisible());
    // Typed with slashes and without leading zeros. The heading repeats the text as typed, while
    // the stored date below is 2016-02-01.
    a.openDay(QStringLiteral("2016/2/1"));
    QCOMPARE(a.rows(a.sheet(), 6), (QStringList{"木工|张三|1|0|0|0", "瓦工|李四|1|0|0|0"}));
    QCOMPARE(child<QLabel>(w, "LabHead")->text(), QStringLiteral("一号工地2016/2/1员工考勤表"));

    // Enter walks 出勤 → 事假 → 病假 → 加班, then the next line's 出勤;
    // from the last line's 加班 it wraps to the first line.
    typeIntoCell(a.sheet(), 0, 2, QStringLiteral("0.5"));
    QCOMPARE(a.editorCell(), QPoint(0, 3));
    // The letter brings the message and leaves nothing in the editor: the 0 typed next is stored
    // as a plain 0.
    a.prompter.expectInform(AttendanceStore::kNotNumber);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a"));
    // The three values fill 事假, 病假 and 加班 of the first line, columns 3 to 5, and the last Enter
    // moves on to row 1, column 2.
    for (const char* typed : {"0", "0", "1"}) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(a.editorCell(), QPoint(1, 2));
    // Four Enters with nothing typed pass over 李四's columns 2 to 5 and leave his 1|0|0|0 as it
    // was.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(a.editorCell(), QPoint(0, 2));

    // Answering no to a next day ends the entry: 保存 goes off, 添加 comes on, and the heading frame
    // is disabled.
    a.prompter.expectAsk(AttendanceWindow::kAskNextDay, false);
    a.press("保存");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
    QCOMPARE(a.stored(), (QStringList{"2016-02-01|2016|2|1|木工|张三|0.5|0|0|1",
                                      "2016-02-01|2016|2|1|瓦工|李四|1|0|0|0"}));
    QVERIFY(!a.enabled("保存") && a.enabled("添加"));
    QVERIFY(!child<QWidget>(w, "Frm1")->isEnabled());
    // The saved day's heading went with its lines.
    QCOMPARE(child<QLabel>(w, "LabHead")->text(), QString());

    // The same day again as a new day: refused by name, nothing written.
    a.press("添加");
    a.openDay(QStringLiteral("2016-02-01"));
    a.prompter.expectInform(QStringLiteral("张三") + AttendanceStore::kExists);
    a.press("保存");
    QCOMPARE(a.stored().size(), 2);
    // The refused sheet was not typed in, so 刷新 leaves it without a question and none is queued.
    a.press("刷新");

    a.press("查询");
    QVERIFY(child<QComboBox>(w, "CmbKq2")->isVisible());
    a.openDay(QStringLiteral("2016-02-01"));
    QCOMPARE(a.rows(a.sheet(), 6), (QStringList{"木工|张三|0.5|0|0|1", "瓦工|李四|1|0|0|0"}));
    QVERIFY(a.prompter.done());
}

void AttendanceWindowTest::addOffersOnlyTheSitesPeopleNotListed()
{
    Attendance a;
    // Stored after the window was opened. That he appears as the third line shows that the people
    // are read later than that, not kept from the window's creation.
    fx::addEmployee(a.t.db(), "YG004", "赵六", fx::kSite, 0, kMasonTrade);
    a.press("添加");
    a.openDay(QStringLiteral("2016-02-01"));
    QCOMPARE(a.sheet()->rowCount(), 3);
    // Clicking a cell makes its row the current one, which is the row Cmd3 takes off the sheet.
    clickCell(a.sheet(), 1, 0);   // 李四
    click(*a.window, "Cmd3");
    QCOMPARE(a.rows(a.sheet(), 2), (QStringList{"木工|张三", "瓦工|赵六"}));

    QStringList offered;
    // Wraps the usual script to note the names on offer before one is ticked. The lambda captures
    // by reference, which holds because the dialog runs within the click below.
    a.prompter.expectDialog(dialogs::CheckListDialog::kName, [&](QDialog& dialog) {
        offered = offeredPeople(dialog);
        return tickFirstListed(dialog);
    });
    click(*a.window, "Cmd2");
    // Not 王五 of another site, nor those listed already.
    QCOMPARE(offered, QStringList{"李四"});
    // The person added comes last with a full day as default, not at the place his trade and name
    // had before.
    QCOMPARE(a.rows(a.sheet(), 6), (QStringList{"木工|张三|1|0|0|0", "瓦工|赵六|1|0|0|0", "瓦工|李四|1|0|0|0"}));
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
}

void AttendanceWindowTest::correctionRemovesLinesOnlyWithTheSave()
{
    Attendance a;
    storeDay(a.t.db(), QDate(2016, 2, 1), "张三", 1, 0);
    storeDay(a.t.db(), QDate(2016, 2, 1), "李四", 1, 0, kMasonTrade);
    // Same person, day and department, but another site. A removal that did not look at the site
    // would take this row as well.
    storeDay(a.t.db(), QDate(2016, 2, 1), "张三", 1, 0, fx::kTrade, fx::kOtherSite);
    a.press("查询");
    a.openDay(QStringLiteral("2016-02-01"));
    QCOMPARE(a.sheet()->rowCount(), 2);
    clickCell(a.sheet(), 0, 1);
    click(*a.window, "Cmd3");
    QCOMPARE(a.rows(a.sheet(), 2), QStringList{"瓦工|李四"});
    QCOMPARE(a.stored().size(), 3);   // not at the click

    // Another workstation changes the day meanwhile: the save refuses.
    storeDay(a.t.db(), QDate(2016, 2, 1), "王五", 1, 0);
    // The stored day now has a line the sheet was not loaded with, so the save stops before
    // writing: four rows remain, 张三's among them.
    a.prompter.expectInform(common::kStaleDocument);
    a.press("保存");
    QCOMPARE(a.stored().size(), 4);
    // With the foreign line gone the day is again as it was loaded, and the same sheet can be
    // saved without loading it anew.
    a.t.db().exec(QStringLiteral("DELETE FROM 员工考勤表 WHERE 姓名 = '王五'"));

    a.prompter.expectAsk(AttendanceWindow::kAskNextDay, false);
    a.press("保存");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
    // The other site's 张三 stays.
    QCOMPARE(a.t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 员工考勤表 WHERE 姓名 = '张三'")).toInt(), 1);
    QCOMPARE(a.t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 员工考勤表 WHERE 姓名 = '李四'")).toInt(), 1);
}

// Every line of a corrected day taken off with 删除行: the save removes
// them, the day's last person-day included, and nothing else.
void AttendanceWindowTest::correctionRemovesTheDaysLastPerson()
{
    Attendance a;
    storeDay(a.t.db(), QDate(2016, 2, 1), "张三", 1, 0);
    storeDay(a.t.db(), QDate(2016, 2, 2), "张三", 1, 0);
    a.press("查询");
    a.openDay(QStringLiteral("2016-02-01"));
    QCOMPARE(a.sheet()->rowCount(), 1);
    clickCell(a.sheet(), 0, 1);
    click(*a.window, "Cmd3");
    // Looks for 张三 only, so the check does not depend on whether an emptied sheet keeps a blank
    // line.
    QCOMPARE(a.rows(a.sheet(), 2).filter(QStringLiteral("张三")), QStringList());
    a.prompter.expectAsk(AttendanceWindow::kAskNextDay, false);
    a.press("保存");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
    QCOMPARE(a.stored(), QStringList{"2016-02-02|2016|2|2|" + fx::kTrade + "|张三|1|0|0|0"});
}

// March settled for 张三 on his ten days. A correction of the 5th that
// halves 李四's day and takes 张三's is refused for 张三's settlement: the
// sheet stays as typed, 李四's correction with it, the grid's current line
// is 张三's, and nothing is stored.
void AttendanceWindowTest::correctionRefusedForASettledPersonKeepsTheSheet()
{
    Attendance a;
    // Ten days of 1 match the 10 in 出勤天数 of the settlement below. With 李四's one day the table sums
    // to 11.
    for (int day = 1; day <= 10; ++day)
        storeDay(a.t.db(), QDate(2024, 3, day), "张三", 1, 0);
    storeDay(a.t.db(), QDate(2024, 3, 5), "李四", 1, 0, kMasonTrade);
    a.t.db().exec(QStringLiteral("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 欠款金额, 出勤天数, "
                                 "应付金额, 已付金额, 结算金额, 付款方式, 经办人, 状态, 级别, 按考勤天数) VALUES "
                                 "('GzJ240331001', ?, ?, '张三', 'YG001', '2024-03-31', 0, 10, 1000, 0, 1000, '现金', "
                                 "'张三', 1, 0, 1)"),
                  {fx::kSite, fx::kTrade});
    a.press("查询");
    a.openDay(QStringLiteral("2024-03-05"));
    // The two lines are looked up by their text, so the order of the sheet does not matter to the
    // rest of the test.
    const QStringList shown = a.rows(a.sheet(), 2);
    const int zhang = int(shown.indexOf(fx::kTrade + QStringLiteral("|张三")));
    const int li = int(shown.indexOf(kMasonTrade + QStringLiteral("|李四")));
    QVERIFY(zhang >= 0 && li >= 0);
    // Typing 0 takes the day away from 张三 without removing his line. The days still counted drop
    // from 10 to 9, the two figures named in the refusal.
    typeIntoCell(a.sheet(), zhang, 2, QStringLiteral("0"));
    typeIntoCell(a.sheet(), li, 2, QStringLiteral("0.5"));

    a.prompter.expectInform(employees::settledRefusal(
        {employees::kDaysNoLongerCounted.arg(QStringLiteral("GzJ240331001"), QStringLiteral("张三（YG001）"),
                                             QStringLiteral("10"), QStringLiteral("9"))},
        {QStringLiteral("GzJ240331001")}));
    a.press("保存");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
    QCOMPARE(Attendance::tableCell(a.sheet(), li, 2), QStringLiteral("0.5"));
    QCOMPARE(Attendance::tableCell(a.sheet(), zhang, 2), QStringLiteral("0"));
    QCOMPARE(a.sheet()->currentRow(), zhang);
    // The save is all or nothing. Had 李四's half day been written before the refusal, the sum would
    // be 10.5.
    QCOMPARE(a.t.db().scalar(QStringLiteral("SELECT SUM(出勤) FROM 员工考勤表")).toDouble(), 11.0);
    QVERIFY(a.enabled("保存"));

    // 刷新 does not drop the refused sheet unasked: No keeps it as typed,
    // Yes drops it; a day listed and left untouched goes without a word.
    a.prompter.expectAsk(common::DocumentWindow::kAskReset, false);
    a.press("刷新");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
    QCOMPARE(Attendance::tableCell(a.sheet(), li, 2), QStringLiteral("0.5"));
    QVERIFY(a.enabled("保存"));
    a.prompter.expectAsk(common::DocumentWindow::kAskReset, true);
    a.press("刷新");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
    // Counts 李四's lines instead of all rows, so a blank line in a cleared sheet does no harm.
    const auto listed = [&] { return a.rows(a.sheet(), 2).filter(QStringLiteral("李四")).size(); };
    QCOMPARE(listed(), 0);
    a.press("查询");
    a.openDay(QStringLiteral("2024-03-05"));
    QCOMPARE(listed(), 1);
    a.press("刷新");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
    QCOMPARE(listed(), 0);
}

void AttendanceWindowTest::tabsFollowTheRights_data()
{
    // The number of a right, counted from 1, and the index of the one tab it opens, counted from
    // 0.
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("tab");
    QTest::newRow("11 enters") << 11 << 0;
    QTest::newRow("12 reads the month") << 12 << 1;
    QTest::newRow("13 deletes") << 13 << 2;
}

void AttendanceWindowTest::tabsFollowTheRights()
{
    QFETCH(int, function);
    QFETCH(int, tab);
    common::Session only = fx::user();
    // Each character of the list stands for one right, so right 12 is at index 11. All others are
    // switched off to show that a single right opens a single tab.
    only.functionList = QString(300, u'0');
    only.functionList[function - 1] = u'1';
    Attendance a(only);
    auto* tabs = child<QTabWidget>(*a.window, "SSTab1");
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tabs->isTabEnabled(i), i == tab);
    // The window has to open on the permitted tab even when that is not the first one.
    QCOMPARE(tabs->currentIndex(), tab);
    // The tree reaches only the tab the right opens.
    auto* tree = child<QTreeWidget>(*a.window, "Tree");
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* entry = tree->topLevelItem(0)->child(i);
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the tree itself.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(entry).center());
        QCOMPARE(tabs->currentIndex(), tab);
    }
}

void AttendanceWindowTest::monthTablePrintsTheRowsShown()
{
    Attendance a;
    storeDay(a.t.db(), QDate(2015, 2, 1), "张三", 1, 0.5);
    storeDay(a.t.db(), QDate(2015, 2, 28), "张三", 1, 0);
    // A stored day of nothing. It has to show as 0, unlike a day without a row, which stays blank.
    storeDay(a.t.db(), QDate(2015, 2, 3), "李四", 0, 0, kMasonTrade);
    storeDay(a.t.db(), QDate(2015, 2, 3), "王五", 1, 0, kMasonTrade, fx::kOtherSite);
    QWidget& w = *a.window;
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(AttendanceWindow::MonthTab);
    a.pickSite("cmdgd1");
    type(w, "CmbHz2", QStringLiteral("2015"));
    // The year alone is not enough: without a month the click brings a message.
    a.prompter.expectInform(AttendanceStore::kEmptyMonth);
    click(w, "CmdHz0");
    type(w, "CmbHz3", QStringLiteral("2"));
    click(w, "CmdHz0");
    auto* grid = child<QTableView>(w, "MSFHz");
    // Three leading columns, 31 days and the total make 35. Day d is in column 2 + d, so the 28th
    // is in column 30, and the total is in column 34.
    QCOMPARE(grid->model()->columnCount(), 35);
    QCOMPARE(child<QLabel>(w, "LabHz")->text(), QStringLiteral("一号工地2015年2月份考勤"));
    QCOMPARE(a.rows(grid, 6), (QStringList{"1|木工|张三|1.5||", "2|瓦工|李四|||0"}));
    QCOMPARE(Attendance::tableCell(grid, 0, 2 + 28), QStringLiteral("1"));
    QCOMPARE(Attendance::tableCell(grid, 0, 2 + 29), QString());   // 29 February of 2015 has no row
    // 出勤 and 加班 are added together: 1 + 0.5 on the 1st and 1 on the 28th make 2.5.
    QCOMPARE(Attendance::tableCell(grid, 0, 34), QStringLiteral("2.5"));
    QCOMPARE(Attendance::tableCell(grid, 1, 34), QStringLiteral("0"));

    click(w, "CmdHz2");
    const QString first = pdfText(a.pdf());
    QVERIFY2(first.contains(QStringLiteral("一号工地2015年2月份考勤")), qPrintable(first));
    // Each printed row is the grid's row, an empty day printed as 0, the
    // days February lacks printed empty.
    int from = 0;
    // Builds the text expected for each row, without its number and without hidden columns. For 张三
    // that is 木工张三1.5, then 26 zeros for the 2nd to the 27th, then 1 and the total 2.5. Each
    // search starts where the previous row was found, so the printed order must be the grid's.
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        QString printed = Attendance::tableCell(grid, r, 1) + Attendance::tableCell(grid, r, 2);
        for (int c = 3; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                printed += Attendance::tableCell(grid, r, c).isEmpty() ? QStringLiteral("0") : Attendance::tableCell(grid, r, c);
        from = first.indexOf(printed, from);
        QVERIFY2(from >= 0, qPrintable(printed + QStringLiteral(" in ") + first));
    }
    QVERIFY(!first.contains(QStringLiteral("王五")));
    // With the file gone, the second printing has to write it again; the equal text shows that
    // printing leaves the table as it was.
    QFile::remove(a.pdf());
    click(w, "CmdHz2");
    QCOMPARE(pdfText(a.pdf()), first);
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
}

// Two carpenters 李四 kept apart by number are shown and printed each
// with his number; the mason 李四, no namesake in his trade, by name.
void AttendanceWindowTest::monthTableShowsANamesakesNumber()
{
    Attendance a;
    fx::addEmployee(a.t.db(), "YG005", "李四", fx::kSite);
    fx::addEmployee(a.t.db(), "YG006", "李四", fx::kSite);
    // The higher number gets the earlier day, so the expected order, YG005 before YG006, cannot
    // come from the dates or from the order of insertion.
    for (const auto& [day, number] : {std::pair{4, "YG006"}, std::pair{5, "YG005"}})
        a.t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班, 员工编号) "
                  "VALUES (?, 2015, 2, ?, ?, ?, '李四', 1, 0, 0, 0, ?)",
                  {QDate(2015, 2, day), day, fx::kSite, fx::kTrade, QString::fromUtf8(number)});
    // Stored without an employee number. The half day falls on the 3rd, in column 5, whose width
    // is measured below.
    storeDay(a.t.db(), QDate(2015, 2, 3), "李四", 0.5, 0, kMasonTrade);
    QWidget& w = *a.window;
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(AttendanceWindow::MonthTab);
    a.pickSite("cmdgd1");
    type(w, "CmbHz2", QStringLiteral("2015"));
    type(w, "CmbHz3", QStringLiteral("2"));
    click(w, "CmdHz0");
    auto* grid = child<QTableView>(w, "MSFHz");
    QCOMPARE(a.rows(grid, 3), (QStringList{"1|木工|李四（YG005）", "2|木工|李四（YG006）", "3|瓦工|李四"}));
    // YG006 has his own single day. If the two carpenters were merged by name, the total would be
    // 2.
    QCOMPARE(Attendance::tableCell(grid, 1, 34), QStringLiteral("1"));
    // The name shows whole, February has its 28 days, and a half day stays
    // on one line of its column.
    QVERIFY(grid->columnWidth(2) > grid->fontMetrics().horizontalAdvance(QStringLiteral("李四（YG005）")));
    QVERIFY(!grid->isColumnHidden(30) && grid->isColumnHidden(31) && grid->isColumnHidden(33));
    QVERIFY(!grid->isColumnHidden(34));
    QVERIFY(!grid->wordWrap());
    QVERIFY(grid->columnWidth(5) > grid->fontMetrics().horizontalAdvance(QStringLiteral("0.5")));
    click(w, "CmdHz2");
    const QString printed = pdfText(a.pdf());
    QVERIFY2(printed.contains(QStringLiteral("李四（YG006）")), qPrintable(printed));
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
}

void AttendanceWindowTest::yearTableFromItsButton()
{
    Attendance a;
    storeDay(a.t.db(), QDate(2015, 1, 5), "张三", 1, 0.5);
    storeDay(a.t.db(), QDate(2015, 3, 6), "张三", 0, 0);
    storeDay(a.t.db(), QDate(2015, 3, 6), "张三", 1, 0, kMasonTrade);   // a second department: a second row
    QWidget& w = *a.window;
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(AttendanceWindow::MonthTab);
    QStringList shown;
    QString title;
    QString total;
    bool listedSite = false;
    // The month tab's site and year are the summary's at once.
    a.pickSite("cmdgd1");
    type(w, "CmbHz2", QStringLiteral("2015"));
    QString opensWith;
    // Runs while CmdHz3 is being handled and gathers its findings in locals, which are checked
    // after the dialog has closed. QCOMPARE cannot be used inside, since on failure it returns
    // without a value and this lambda must return an int.
    a.prompter.expectDialog(names::window::kAttendanceYear, [&](QDialog& year) -> int {
        showDialog(year);
        // Read before anything is typed, so it shows what the month tab handed over.
        opensWith = child<QComboBox>(year, "CmbHz0")->currentText() + u'|' + child<QComboBox>(year, "CmbHz2")->currentText();
        // The site box has the focus as the window opens; its list drops down full.
        auto* site = child<QComboBox>(year, "CmbHz0");
        site->setFocus(Qt::ActiveWindowFocusReason);
        // Asks the style where the arrow of this box is, so that the click hits it whatever style
        // is in use.
        QStyleOptionComboBox option;
        option.initFrom(site);
        option.editable = site->isEditable();
        option.subControls = QStyle::SC_All;
        QTest::mouseClick(site, Qt::LeftButton, {},
                          site->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, site).center());
        listedSite = site->findText(fx::kSite) >= 0;
        // An open list would catch the clicks and keys that follow.
        site->hidePopup();
        // The year window prints through an output of its own; the one set on the attendance
        // window does not reach it.
        static_cast<employees::AttendanceYearWindow&>(year).setPrintOutput(
            {common::ReportOutput::Kind::Pdf, a.pdf()});
        type(year, "CmbHz0", fx::kForeignSite);
        type(year, "CmbHz2", QStringLiteral("2015"));
        a.prompter.expectInform(AttendanceStore::kSiteNotYours);
        click(year, "CmdHz0");
        click(year, "CmdHz1");   // 重置
        type(year, "CmbHz0", fx::kSite);
        type(year, "CmbHz2", QStringLiteral("2015"));
        click(year, "CmdHz0");
        auto* grid = child<QTableView>(year, "MSFHz");
        shown = a.rows(grid, 6);
        title = child<QLabel>(year, "LabHz")->text();
        // After the three leading columns come twelve months, so the year's total is in column 15.
        total = Attendance::tableCell(grid, 0, 15);
        click(year, "CmdHz2");
        return int(QDialog::Accepted);
    });
    click(w, "CmdHz3");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
    QVERIFY(listedSite);
    QCOMPARE(opensWith, fx::kSite + QStringLiteral("|2015"));
    // 1月 1.5; 2月 blank (no row); 3月 0 (a row of nothing).
    QCOMPARE(shown, (QStringList{"1|木工|张三|1.5||0", "2|瓦工|张三|||1"}));
    QCOMPARE(title, QStringLiteral("一号工地2015年考勤汇总"));
    QCOMPARE(total, QStringLiteral("1.5"));
    QVERIFY(pdfText(a.pdf()).contains(title));
}

void AttendanceWindowTest::deletionNamesItsCountAndAsks()
{
    Attendance a;
    // Four rows, of which two are February's at the site picked below; March and the other site
    // are there to be left alone.
    storeDay(a.t.db(), QDate(2016, 2, 1), "张三", 1, 0);
    storeDay(a.t.db(), QDate(2016, 2, 2), "张三", 1, 0);
    storeDay(a.t.db(), QDate(2016, 3, 2), "张三", 1, 0);
    storeDay(a.t.db(), QDate(2016, 2, 2), "张三", 1, 0, fx::kTrade, fx::kOtherSite);
    QWidget& w = *a.window;
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(AttendanceWindow::DeletionTab);
    a.pickSite("cmdgd2");
    a.prompter.expectInform(AttendanceStore::kEmptyYear);
    click(w, "CmdDel");
    // The year is accepted with 年 behind it: the question names the same two rows that a plain
    // 2016 would find.
    type(w, "CmbDel2", QStringLiteral("2016年"));
    type(w, "CmbDel3", QStringLiteral("2"));
    // Answered no first, which must leave all four rows, then yes, after which the fields are
    // emptied.
    a.prompter.expectAsk(AttendanceWindow::kAskDeletion.arg(2), false);
    click(w, "CmdDel");
    QCOMPARE(a.stored().size(), 4);
    a.prompter.expectAsk(AttendanceWindow::kAskDeletion.arg(2), true).expectInform(QStringLiteral("删除成功"));
    click(w, "CmdDel");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
    QCOMPARE(a.stored().size(), 2);   // March and the other site stay
    QCOMPARE(text(w, "CmbDel0"), QString());
}

void AttendanceWindowTest::totalsOfAPeriod()
{
    Attendance a;
    // Twenty days of 1, with the overtime on the last of them, and one more day just outside the
    // period. Leaving out the end date would give 19 and 0, running past it 21; the right figures
    // are 20 and 3.5, together 23.5.
    for (int day = 1; day <= 20; ++day)
        storeDay(a.t.db(), QDate(2016, 2, day), "张三", 1, day == 20 ? 3.5 : 0);
    storeDay(a.t.db(), QDate(2016, 2, 21), "张三", 1, 0);
    QWidget& w = *a.window;
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(AttendanceWindow::DeletionTab);
    a.pickSite("cmdgd3");
    typeText(w, "Txt0", QStringLiteral("2016-2-x"));
    a.prompter.expectInform(AttendanceStore::kBadDate);
    click(w, "Command1");
    typeText(w, "Txt0", QStringLiteral("2016-02-01"));
    typeText(w, "Txt1", QStringLiteral("2016-02-20"));
    click(w, "Command1");
    QCOMPARE(text(w, "Txt2"), QStringLiteral("20"));
    QCOMPARE(text(w, "Txt3"), QStringLiteral("3.5"));
    QCOMPARE(text(w, "Txt6"), QStringLiteral("23.5"));
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
}

void AttendanceWindowTest::importConfirmedOrDeclined()
{
    Attendance a;
    const QString workbook = a.dir.filePath(QStringLiteral("考勤.xlsx"));
    // A heading row and two person-days. The numbers are written as doubles and the dates as
    // dates, as cells of a workbook hold them.
    const std::vector<QVariantList> sheet = {
        {"日期", "年", "月", "日", "工地名称", "部门", "姓名", "出勤", "事假", "病假", "加班"},
        {QDate(2016, 2, 1), 2016.0, 2.0, 1.0, fx::kSite, fx::kTrade, "张三", 1.0, 0.0, 0.0, 0.5},
        {QDate(2016, 2, 2), 2016.0, 2.0, 2.0, fx::kSite, fx::kTrade, "张三", 1.0, 0.0, 0.0, 0.0}};
    QVERIFY(platform::xlsx::writeWorkbook(workbook, AttendanceStore::kSheetName, sheet));
    // Works the chooser by its own controls: Command1 asks for the folder, which the script
    // answers with expectFolder, then the workbook is picked by the end of its name and confirmed.
    // It returns the dialog's own result, so a chooser that did not accept is not reported as
    // accepted.
    const auto chooseWorkbook = [&](QDialog& chooser) {
        click(chooser, "Command1");   // the folder chosen next in the script
        auto* list = chooser.findChild<QListWidget*>("List1");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().endsWith(QStringLiteral("考勤.xlsx")))
                Q_EMIT list->itemClicked(list->item(i));
        chooser.findChild<QPushButton*>("cmdok")->click();
        return chooser.result();
    };
    // Closing the chooser imports nothing and asks nothing.
    a.prompter.expectDialog(QStringLiteral("数据库恢复"), [](QDialog&) { return int(QDialog::Rejected); });
    a.press("导入");
    a.prompter.expectDialog(QStringLiteral("数据库恢复"), chooseWorkbook)
        .expectFolder(a.dir.path())
        .expectAsk(AttendanceStore::kImportQuestion.arg(2), false);
    a.press("导入");
    QVERIFY(a.stored().isEmpty());
    a.prompter.expectDialog(QStringLiteral("数据库恢复"), chooseWorkbook)
        .expectFolder(a.dir.path())
        .expectAsk(AttendanceStore::kImportQuestion.arg(2), true)
        .expectInform(AttendanceWindow::kImported);
    a.press("导入");
    QVERIFY2(a.prompter.done(), qPrintable(a.prompter.pending()));
    QCOMPARE(a.stored(), (QStringList{"2016-02-01|2016|2|1|木工|张三|1|0|0|0.5",
                                      "2016-02-02|2016|2|2|木工|张三|1|0|0|0"}));
}

// The class with Q_OBJECT is declared in this .cpp, so its generated moc code has to be included
// below it, after the full declaration.
QUARROW_TEST(AttendanceWindowTest)
#include "attendance_window_test.moc"
