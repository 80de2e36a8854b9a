/*
 * Saves wage sheets through the store, then checks what a reviewer sees and does in the
 * first-level review window, and where a rejected sheet reopens. The helpers put sheets in the
 * database, type into the search box and read the numbers back from a table. Windows come from a
 * registry filled by registerEmployeeWindows and share one database and one scripted prompter with
 * the test. A prompt is scripted before the click that raises it, and the database is compared
 * after the click. The sheets must be saved before the window is created, since the first check
 * reads its list without a refresh.
 */
#include "employees/wage_review_window.h"

#include "common/names.h"
#include "dialogs/caller_window.h"
#include "employee_fixtures.h"
#include "employees/employee_windows.h"
#include "employees/wage_sheet_store.h"
#include "review/reopen_handlers.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/search_box.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <memory>

using employees::WageSheet;
using employees::WageSheetLine;
using employees::WageSheetStore;
using namespace driving;
namespace fx = employee_fixtures;

namespace {

// The people are employees without a site, whom every site may pay.
QString saveSheet(platform::Db& db, const common::Session& session, const QString& site, const QStringList& people)
{
    // A person may stand on several sheets, as 李四 does below, so the employee is added when the
    // name is not there yet. The number is derived from the name's hash, cut to at most five
    // digits.
    for (const QString& person : people)
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工表 WHERE 姓名 = ?"), {person}).toInt() == 0)
            fx::addEmployee(db, QStringLiteral("YG%1").arg(qHash(person) % 100000), person, QString());
    WageSheet s;
    s.site = site;
    s.year = QStringLiteral("2024");
    s.month = QStringLiteral("3");
    s.way = QStringLiteral("现金");
    s.date = QStringLiteral("2024-04-05");
    for (const QString& person : people) {
        WageSheetLine l;
        l.department = fx::kTrade;
        l.person = person;
        l.amount = QStringLiteral("100");
        s.lines.push_back(l);
    }
    // No number is set on s above, so the one returned at the end is what save() wrote into it.
    const common::SaveOutcome outcome = WageSheetStore(db, session).save(s);
    // QVERIFY returns without a value and cannot be used in a function that returns a QString.
    // qFatal ends the whole run instead, so no test goes on with a sheet that was not stored.
    if (!outcome.saved())
        qFatal("save refused: %s", qPrintable(outcome.refusal.message));
    return s.number;
}

// Replaces the search box's text as the user types it, and waits for the
// search it asks for once the typing stops.
void search(QWidget& window, const QString& text)
{
    activate(window);
    auto* box = child<common::SearchBox>(window, "TxtMh0");
    QSignalSpy searched(box, &common::SearchBox::searchRequested);
    box->setFocus();
    box->selectAll();
    // The selected text is cleared by a key press, so an empty search text still counts as typing
    // and asks for a search.
    QTest::keyClick(box, Qt::Key_Backspace);
    if (!text.isEmpty())
        typeCommitted(box, text);
    // wait() reports a signal that arrives while it is waiting, not one already received. This
    // relies on the box holding its request back until after the last key. A timeout just warns;
    // the caller's comparison of the list then decides.
    if (!searched.wait())
        qWarning("no search after typing %s", qPrintable(text));
}

// Column 1 holds the sheet number. Rows keep their order on screen, so comparing the result checks
// the sorting as well as the content.
QStringList listedNumbers(QTableWidget* list)
{
    QStringList numbers;
    for (int r = 0; r < list->rowCount(); ++r)
        numbers << cell(list, r, 1);
    return numbers;
}

} // namespace

// The class has Q_OBJECT in a .cpp, so the .moc include at the end of the file is needed for it to
// link. Qt Test runs the private slots in the order they are declared.
class WageReviewWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void searchPassAndUndo();
    void rejectedSheetReopensInTheBatchWindow();
};

// The pending list and its search (number, site or a line's name, "_" taken
// literally, other users' sites hidden), a pass that writes a ledger row per
// line, and its undo.
void WageReviewWindowTest::searchPassAndUndo()
{
    TestDb t;
    fx::addSites(t.db());
    // Level 1 keeps a saved sheet waiting for one review. All three sites get it, so the foreign
    // sheet is missing from the list because of its site and not because it took effect at once.
    for (const QString& site : {fx::kSite, fx::kOtherSite, fx::kForeignSite})
        t->exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '员工工资', 1)", {site});
    const common::Session super = fx::superuser();
    const QString first = saveSheet(t.db(), super, fx::kSite, {"张三", "李四"});
    const QString second = saveSheet(t.db(), super, fx::kOtherSite, {"王_五"});
    // This sheet also names 李四, so the search for that name below would show a second row if
    // hidden sites leaked into it.
    saveSheet(t.db(), super, fx::kForeignSite, {"李四"});
    common::Session session = fx::user(QStringLiteral("审核员"), QStringLiteral("9"));
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    employees::registerEmployeeWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // Declared after the registry, context and prompter, the window is destroyed before them.
    std::unique_ptr<QWidget> window(registry.create(names::window::kWageSheetReview1, context, {}));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("员工工资一级审核"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    auto* pending = child<QTableWidget>(*window, "MSF0");
    QCOMPARE(listedNumbers(pending), (QStringList{first, second}));
    search(*window, QStringLiteral("李四"));
    QCOMPARE(listedNumbers(pending), QStringList{first});
    // In an SQL LIKE pattern a bare "_" matches any one character and would list both sheets.
    // Taken literally it is found in 王_五 alone.
    search(*window, QStringLiteral("_"));
    QCOMPARE(listedNumbers(pending), QStringList{second});
    search(*window, fx::kOtherSite);
    QCOMPARE(listedNumbers(pending), QStringList{second});
    search(*window, QString());
    QCOMPARE(listedNumbers(pending), (QStringList{first, second}));

    // Row 0 is the first sheet, as the comparison above has just shown. Its two people give the
    // two rows expected in MSH.
    clickCell(pending, 0, 1);
    QCOMPARE(text(*window, "Txt0"), first);
    QCOMPARE(child<QTableWidget>(*window, "MSH")->rowCount(), 2);
    QLineEdit* decision = child<QComboBox>(*window, "CmbSh")->lineEdit();
    decision->selectAll();
    typeCommitted(decision, QStringLiteral("通过"));
    // Scripted before the click, because the prompt comes up while clickTool is still running.
    prompter.expectInform(review::kReviewed);
    clickTool(*window, "审核");
    QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n') + prompter.pending()));
    // Two lines, 张三 and 李四, make two ledger rows; the undo below must bring the count back to 0.
    QCOMPARE(fx::ledgerRowCount(t.db(), first), 2);
    QCOMPARE(listedNumbers(pending), QStringList{second});

    auto* passed = child<QTableWidget>(*window, "MSF1");
    QCOMPARE(listedNumbers(passed), QStringList{first});
    clickCell(passed, 0, 1);
    prompter.expectAsk(employees::kAskUndoWageReview, true).expectInform(review::kReviewUndone);
    clickTool(*window, "反审核");
    QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n') + prompter.pending()));
    QCOMPARE(fx::ledgerRowCount(t.db(), first), 0);
    QCOMPARE(listedNumbers(pending), (QStringList{first, second}));
}

// The review centre's rejected wages: a sheet goes back to FrmGz, listed
// once, however few its lines; a single slip to its register.
void WageReviewWindowTest::rejectedSheetReopensInTheBatchWindow()
{
    TestDb t;
    fx::addSites(t.db());
    t->exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '员工工资', 1)", {fx::kSite});
    const common::Session super = fx::superuser();
    const QString sheet = saveSheet(t.db(), super, fx::kSite, {"张三", "李四"});
    QVERIFY(WageSheetStore(t.db(), super).review(sheet, 1, review::ReviewDecision::Reject, {}).ok);
    const QString label = QStringLiteral("员工工资审核未通过");
    const review::ReopenSpec* spec = review::findReopen(label, t.db(), sheet);
    QVERIFY(spec);
    QCOMPARE(spec->window, names::window::kBatchWageSheets);
    // A sheet of one line is still a sheet; a slip (no wage type) is not.
    const QString oneLine = saveSheet(t.db(), super, fx::kSite, {"王五"});
    QCOMPARE(review::findReopen(label, t.db(), oneLine)->window, names::window::kBatchWageSheets);
    t->exec("INSERT INTO 工资表(工资编号, 工地名称, 姓名, 审核状态, 状态, 级别) VALUES ('GZ000000001', ?, '赵六', '未通过', 0, 1)",
            {fx::kSite});
    QCOMPARE(review::findReopen(label, t.db(), QStringLiteral("GZ000000001"))->window, names::window::kWageSheets);

    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    employees::registerEmployeeWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window(registry.create(spec->window, context, {}));
    QVERIFY(window);
    dialogs::WidgetCallerWindow caller(*window);
    // The window is never shown here: the reopen fills its list through the caller, without clicks
    // or keys.
    review::prepareReopen(*spec, sheet, {}, t.db(), prompter, caller);
    QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n') + prompter.pending()));
    auto* list = child<QTableWidget>(*window, "MSF");
    // The sheet has two lines, so a list by line would show two rows.
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 1), sheet);
    QCOMPARE(cell(list, 0, 10), QStringLiteral("未通过"));
}

QUARROW_TEST(WageReviewWindowTest)
#include "wage_review_window_test.moc"
