/*
 * Drives the team attendance window through its own widgets against a test database, then checks
 * the list on screen, the rows stored and the messages shown. Each test builds a Teams, which
 * opens the window and holds the database, the session and the scripted prompter it works with.
 * Replies to dialogs, questions and messages are queued on the prompter before the click that
 * raises them, and done() afterwards shows whether they were used up. Confirmed rows stay in the
 * list until 保存 writes them, so the tests look at list() and stored() separately.
 */
#include "common/save_protocol.h"
#include "employees/team_attendance_window.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "dialogs/check_list_dialog.h"
#include "employee_fixtures.h"
#include "employees/employee_windows.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

using namespace driving;
using employees::TeamAttendanceStore;
using employees::TeamAttendanceWindow;
namespace fx = employee_fixtures;

namespace {

// Handed to expectDialog to play the user in the site check list: it ticks row 0, confirms with
// Cmd0 and reports the dialog as accepted. The rows compared later read 一号工地, so that site has to
// stay first in the list.
int tickFirstTeamSite(QDialog& dialog)
{
    showDialog(dialog);
    clickTick(child<QTableView>(dialog, "List"), 0);
    click(dialog, "Cmd0");
    return int(QDialog::Accepted);
}

// Plays the user in the query dialog: it presses cmd10 with the conditions left as they opened.
// The search test then expects the three records dated today.
int queryTeamsToday(QDialog& query)
{
    showDialog(query);
    click(query, "cmd10");
    return int(QDialog::Accepted);
}

// Members are destroyed in reverse order of declaration, so the window goes before the context,
// registry, prompter, session and database it was created with. Keep window declared after them.
struct Teams {
    Teams()
    {
        fx::addSites(t.db());
        // The date comes from the database server, not from the local clock, so the expected
        // numbers agree with it: on 5 March 2024 the prefix is BZ240305 and the first number
        // BZ240305001.
        today = t.db().serverToday();
        prefix = QStringLiteral("BZ") + today.toString(QStringLiteral("yyMMdd"));
        employees::registerEmployeeWindows(registry);
        window.reset(registry.create(names::window::kTeamAttendance, context, {}));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        QApplication::setActiveWindow(window.get());
    }
    // One record into the panel, then 确认 (answering whether to go on).
    void enter(const QString& contractor, const QString& skilled, bool pickSite, bool goOn)
    {
        // The fields take typing only while a record is open, so callers click 添加 first. With
        // pickSite false the site already in Txt5 is kept; goOn is the reply to whether another
        // record follows.
        QWidget& w = *window;
        typeText(w, "Txt2", today.toString(Qt::ISODate));
        typeCommitted(child<QLineEdit>(w, "Txt1"), contractor);
        type(w, "CmbBz", QStringLiteral("木工组"));
        typeText(w, "Txt3", skilled);
        typeText(w, "Txt4", QStringLiteral("2"));
        if (pickSite) {
            // Queued before the click, because the dialog is raised and answered while cmdgd is
            // being clicked.
            prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstTeamSite);
            click(w, "cmdgd");
            activate(w);
        }
        prompter.expectAsk(TeamAttendanceWindow::kAskContinue, goOn);
        click(w, "Cmd3");
    }
    // Reads the table itself, not the window, one string a record with the cells joined by a bar,
    // as in "…008|甲分包|3|一号工地|张三". The order by 编号 lets tests pick a record by its position.
    QStringList stored()
    {
        const platform::Rows rows = t.db().query(
            QStringLiteral("SELECT 编号, 姓名, 大工人数, 工地名称, 制单人 FROM 班组考勤表 ORDER BY 编号"));
        QStringList out;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (int c = 0; c < rows.columnCount(); ++c)
                cells << common::fieldText(rows.at(r, c));
            out << cells.join(u'|');
        }
        return out;
    }
    QTableWidget* list() { return child<QTableWidget>(*window, "MSH"); }
    // Looks the number up in column 1 of the list as it is now; -1 means no row shows it, which is
    // how a deleted record is checked.
    int rowOf(const QString& number)
    {
        for (int r = 0; r < list()->rowCount(); ++r)
            if (cell(list(), r, 1) == number)
                return r;
        return -1;
    }

    TestDb t;
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
    QDate today;
    QString prefix;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot of the same name ending in _data supplies
// its rows.
class TeamAttendanceWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addSaveFindChangeDelete();
    void failedSaveKeepsTheRows();
    void resetAsksBeforeDroppingUnsavedRows();
    void numbersTakenMeanwhileAreToldOnSave();
    void anEmptyFieldIsToldByItsName_data();
    void anEmptyFieldIsToldByItsName();
};

// 确认 with one field of the panel empty says which, by its caption, puts
// the focus there and adds no row.
void TeamAttendanceWindowTest::anEmptyFieldIsToldByItsName_data()
{
    // The first column is the object name of the widget left empty, the second the caption the
    // message must carry.
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("caption");
    QTest::newRow("工地名称") << "Txt5" << "工地名称";
    QTest::newRow("所属班组") << "CmbBz" << "所属班组";
}

void TeamAttendanceWindowTest::anEmptyFieldIsToldByItsName()
{
    QFETCH(QString, empty);
    QFETCH(QString, caption);
    Teams p;
    QWidget& w = *p.window;
    clickTool(w, "添加");
    typeText(w, "Txt2", p.today.toString(Qt::ISODate));
    typeCommitted(child<QLineEdit>(w, "Txt1"), QStringLiteral("甲分包"));
    // The panel is filled step by step here because enter() always chooses a team and expects the
    // question about going on, which a refused record never reaches.
    if (empty != QStringLiteral("CmbBz"))
        type(w, "CmbBz", QStringLiteral("木工组"));
    typeText(w, "Txt3", QStringLiteral("3"));
    typeText(w, "Txt4", QStringLiteral("2"));
    if (empty != QStringLiteral("Txt5")) {
        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstTeamSite);
        click(w, "cmdgd");
        activate(w);
    }
    p.prompter.expectInform(common::emptyFieldMessage(caption));
    click(w, "Cmd3");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QWidget* field = child<QWidget>(w, empty.toUtf8().constData());
    // The focus may sit on a widget inside the field, such as the editor of a combo box, so a
    // descendant counts too.
    QVERIFY(w.focusWidget() == field || field->isAncestorOf(w.focusWidget()));
    QCOMPARE(p.list()->rowCount(), 0);
}

void TeamAttendanceWindowTest::addSaveFindChangeDelete()
{
    Teams p;
    QWidget& w = *p.window;
    // Another maker's record of today: the batch numbers after it.
    p.t.db().exec(QStringLiteral("INSERT INTO 班组考勤表(编号, 姓名, 工种, 日期, 大工人数, 小工人数, 工地名称, 制单人) "
                                 "VALUES (?, '丙分包', '瓦工组', ?, 1, 1, ?, '李四')"),
                  {p.prefix + "007", p.today, fx::kSite});
    // The row's fields take typing only while a row is added or one of his
    // is chosen for a change.
    const auto fieldsOpen = [&] { return child<QWidget>(w, "Txt3")->isEnabled() && child<QWidget>(w, "CmbBz")->isEnabled(); };
    QVERIFY(!fieldsOpen());
    // Typing into the closed field must leave it empty, which shows that the lock holds for input
    // and not only in isEnabled().
    typeText(w, "Txt3", QStringLiteral("12"));
    QCOMPARE(text(w, "Txt3"), QString());
    clickTool(w, "添加");
    QVERIFY(fieldsOpen());
    QVERIFY(!toolEnabled(w, "查找") && toolEnabled(w, "保存"));
    QCOMPARE(text(w, "Txt0"), p.prefix + "008");
    QCOMPARE(text(w, "Txt6"), QStringLiteral("张三"));
    // Typing "3a" keeps the 3 and refuses the letter with one message, so the field ends as "3".
    p.prompter.expectInform(TeamAttendanceWindow::kDigitsOnly);
    typeText(w, "Txt3", QStringLiteral("3a"));
    QCOMPARE(text(w, "Txt3"), QStringLiteral("3"));

    p.enter(QStringLiteral("甲分包"), QStringLiteral("3"), true, true);
    QCOMPARE(text(w, "Txt0"), p.prefix + "009");   // provisional, from the list's last row
    QVERIFY(fieldsOpen());
    // Answering no ends the batch: both rows are in the list, and the fields close until 添加 or a
    // chosen row opens them.
    p.enter(QStringLiteral("乙分包"), QStringLiteral("4"), true, false);
    QCOMPARE(p.list()->rowCount(), 2);
    QVERIFY(!fieldsOpen());
    clickTool(w, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QCOMPARE(p.stored(), (QStringList{p.prefix + "007|丙分包|1|一号工地|李四", p.prefix + "008|甲分包|3|一号工地|张三",
                                      p.prefix + "009|乙分包|4|一号工地|张三"}));
    QVERIFY(toolEnabled(w, "添加") && !toolEnabled(w, "保存"));
    QVERIFY(!fieldsOpen());

    p.prompter.expectDialog(names::window::kQueryConditions, queryTeamsToday);
    clickTool(w, "查找");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QCOMPARE(p.list()->rowCount(), 3);

    // Another maker's record: neither deleted nor changed here.
    clickCell(p.list(), p.rowOf(p.prefix + "007"), 2);
    QVERIFY(!toolEnabled(w, "删除") && !toolEnabled(w, "保存"));
    QVERIFY(!child<QWidget>(w, "Cmd3")->isEnabled());
    QVERIFY(!child<QWidget>(w, "Cmd2")->isVisible());
    QVERIFY(!fieldsOpen());

    clickCell(p.list(), p.rowOf(p.prefix + "008"), 2);
    QVERIFY(toolEnabled(w, "删除") && toolEnabled(w, "保存"));
    QCOMPARE(text(w, "Txt1"), QStringLiteral("甲分包"));
    QVERIFY(fieldsOpen());
    // Confirming a change queues no question about going on, unlike enter(); the new figure
    // reaches the table with 保存.
    typeText(w, "Txt3", QStringLiteral("5"));
    click(w, "Cmd3");
    clickTool(w, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    // In number order 007 comes first, so index 1 is 008, the record just changed from 3 to 5.
    QCOMPARE(p.stored().value(1), p.prefix + "008|甲分包|5|一号工地|张三");

    clickCell(p.list(), p.rowOf(p.prefix + "009"), 2);
    p.prompter.expectAsk(TeamAttendanceWindow::kAskDelete, true);
    // A deletion takes effect once the question is answered yes, with no 保存 after it.
    clickTool(w, "删除");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QCOMPARE(p.stored().size(), 2);
    QCOMPARE(p.rowOf(p.prefix + "009"), -1);
    QVERIFY(!fieldsOpen());
}

// The numbers a new batch shows are a preview: another workstation's
// record saved under the first one before 保存 moves the batch on, and the
// user is told the numbers stored, once.
void TeamAttendanceWindowTest::numbersTakenMeanwhileAreToldOnSave()
{
    Teams p;
    QWidget& w = *p.window;
    clickTool(w, "添加");
    p.enter(QStringLiteral("甲分包"), QStringLiteral("3"), true, true);
    p.enter(QStringLiteral("乙分包"), QStringLiteral("4"), true, false);
    // Written straight to the table, so the window still shows 001 and 002 when 保存 is clicked.
    // With 001 taken, the two rows are stored as 002 and 003.
    p.t.db().exec(QStringLiteral("INSERT INTO 班组考勤表(编号, 姓名, 工种, 日期, 大工人数, 小工人数, 工地名称, 制单人) "
                                 "VALUES (?, '丙分包', '瓦工组', ?, 1, 1, ?, '李四')"),
                  {p.prefix + "001", p.today, fx::kSite});
    // The numbers stored come first and the numbers shown before come second, each pair joined by
    // a comma.
    p.prompter.expectInform(common::kSavedUnderAnotherNumber.arg(p.prefix + "002," + p.prefix + "003",
                                                                 p.prefix + "001," + p.prefix + "002"));
    clickTool(w, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QCOMPARE(p.stored().size(), 3);
    QCOMPARE(cell(p.list(), 0, 1), p.prefix + "002");
}

void TeamAttendanceWindowTest::failedSaveKeepsTheRows()
{
    Teams p;
    QWidget& w = *p.window;
    clickTool(w, "添加");
    // Typed before enter(), which is told not to pick a site, so this one stays. 确认 accepts the
    // row and the refusal comes only at 保存.
    typeCommitted(child<QLineEdit>(w, "Txt5"), fx::kForeignSite);   // not one of his sites
    p.enter(QStringLiteral("甲分包"), QStringLiteral("3"), false, false);
    p.prompter.expectInform(QString()).expectInform(TeamAttendanceStore::kSaveFailed);
    clickTool(w, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QVERIFY(p.stored().isEmpty());
    QCOMPARE(p.list()->rowCount(), 1);
    // After the refusal nothing is stored, the row is still listed and 保存 stays enabled, so the
    // user can try again without retyping.
    QVERIFY(toolEnabled(w, "保存"));
    // Leaving with the rows unsaved asks first.
    p.prompter.expectAsk(TeamAttendanceWindow::kAskDiscard, false);
    clickTool(w, "退出");
    QVERIFY(w.isVisible());
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

// 重置 drops the rows confirmed and not saved only after the question Esc
// and close ask; with nothing unsaved it asks nothing.
void TeamAttendanceWindowTest::resetAsksBeforeDroppingUnsavedRows()
{
    Teams p;
    QWidget& w = *p.window;
    clickTool(w, "添加");
    p.enter(QStringLiteral("甲分包"), QStringLiteral("3"), true, false);
    QCOMPARE(p.list()->rowCount(), 1);

    // Answering no must keep the confirmed row; the same click answered yes further down empties
    // the list.
    p.prompter.expectAsk(TeamAttendanceWindow::kAskDiscard, false);
    clickTool(w, "重置");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QCOMPARE(p.list()->rowCount(), 1);

    p.prompter.expectAsk(TeamAttendanceWindow::kAskDiscard, true);
    clickTool(w, "重置");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QCOMPARE(p.list()->rowCount(), 0);

    // An opened record with nothing confirmed does not count as unsaved, so no question is queued
    // for this 重置.
    clickTool(w, "添加");
    clickTool(w, "重置");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QVERIFY(p.stored().isEmpty());
}

QUARROW_TEST(TeamAttendanceWindowTest)
#include "team_attendance_window_test.moc"
