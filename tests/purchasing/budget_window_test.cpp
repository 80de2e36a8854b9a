/*
 * Drives the budget windows with simulated clicks and keys on a fresh test database, then compares
 * grid cells, tool states and stored rows. The menu cases go through Program, which queues the
 * expected window in the scripted prompter, runs the menu command and lets the case work on the
 * dialog from inside the prompter's callback. The words a window is to say must be queued before
 * the command starts, and prompter.done() is checked after it returns. The import and picker cases
 * build their window directly and replace its outside calls with lambdas in a links struct.
 */
#include "app/main_window.h"
#include "common/import_store.h"
#include "common/permissions.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/xlsx.h"
#include "purchasing/budget_execution_window.h"
#include "purchasing/budget_store.h"
#include "purchasing/budget_window.h"
#include "purchasing/budget_windows.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/grouped_header.h"
#include "ui/line_grid.h"
#include "ui/window_registry.h"
#include "user_input.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using purchasing::BudgetExecutionWindow;
using purchasing::BudgetRegister;

namespace {

const QString kSite = QStringLiteral("一号工地");

// The list holds a '1' for every one of the app::kFunctionCount functions, so no case that uses
// this session fails for a missing function. It holds one site although addSiteAndStock writes
// two, which is why the site box is expected to offer a single entry.
common::Session clerk(const QString& name = QStringLiteral("张三"), const QString& id = QStringLiteral("010001"))
{
    common::Session s;
    s.personId = id;
    s.personName = name;
    s.functionList = QString(app::kFunctionCount, u'1');
    s.queryList = QStringLiteral("No");
    s.sites = {kSite};
    s.stores = {1};
    return s;
}

// The figures agree with each other: 10 in stock for 125 makes the average price 12.5, the price a
// budget line is expected to receive with the spec.
void addSiteAndStock(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, '一号工地'), (2, '二号工地')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    db.exec("INSERT INTO 材料品名表(编号, 品名, 类别, 类别2) VALUES (1, '钢筋', '大材', '')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES "
            "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 10, 125, 12.5)");
}

// Looks up a descendant by object name and by type, so a widget of the right name but another
// class counts as missing. The warning gives the name, because callers use the pointer at once
// without testing it.
template <typename T>
T* child(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromUtf8(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// The caption is used as the object name of the action. The click goes to the button the bar made
// for that action, and the events it posts are worked off before the caller looks at the result.
void clickTool(QWidget& window, const char* caption)
{
    auto* bar = child<QToolBar>(window, "Toolbar1");
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
    QCoreApplication::processEvents();
}

bool toolEnabled(QWidget& window, const char* caption)
{
    return child<QToolBar>(window, "Toolbar1")->findChild<QAction*>(QString::fromUtf8(caption))->isEnabled();
}

void clickCell(QTableWidget* grid, int row, int column)
{
    // visualItemRect is in viewport coordinates, so a row scrolled out of view has its centre
    // outside the viewport and the click would miss it. The cell must hold an item, since the item
    // supplies the point.
    grid->scrollToItem(grid->item(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
    QCoreApplication::processEvents();
}

// Opens the cell's list editor by a click, types the text and closes with Return. A failed
// QVERIFY2 in here records the failure and leaves this helper only, so the calling test goes on
// with its next line.
void typeListCell(BudgetRegister& window, QTableWidget* grid, int row, int column, const QString& text)
{
    clickCell(grid, row, column);
    auto* list = qobject_cast<QComboBox*>(window.lineGrid().editor());
    QVERIFY2(list, qPrintable(QString("no list editor on %1,%2").arg(row).arg(column)));
    // With the old content selected, the typed text replaces it instead of being inserted into it.
    list->lineEdit()->selectAll();
    typeCommitted(list->lineEdit(), text);
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Types into the editor that is already open and does not click a cell itself. Calls in a row
// therefore follow the editor as Return moves it: after a click on the quantity, the first call
// fills the quantity and the second meets the price. Empty keys send Return alone.
void typeNumber(BudgetRegister& window, const QString& keys)
{
    auto* edit = qobject_cast<QLineEdit*>(window.lineGrid().editor());
    QVERIFY2(edit, "no number editor open");
    QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// A cell without an item reads as an empty string, so a comparison with QString() passes both for
// a cleared item and for none.
QString cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Reads the display text of the model, so numbers are compared as they are formatted, for example
// "12.000".
QString cell(const QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// Accepts the name of a line edit or of an editable combo box, whose inner line edit then takes
// the typing. Another kind of widget would make the static_cast wrong, and a combo that is not
// editable has no line edit to give.
void typeBox(QWidget& window, const char* name, const QString& text)
{
    QWidget* box = window.findChild<QWidget*>(QString::fromUtf8(name));
    if (auto* combo = qobject_cast<QComboBox*>(box))
        box = combo->lineEdit();
    static_cast<QLineEdit*>(box)->selectAll();
    typeCommitted(box, text);
}

// The program's main window with the budget windows registered; a menu
// command opens its window, which `drive` works through.
struct Program {
    Program() { addSiteAndStock(t.db()); }
    // `script` adds what the window will say, after the window itself.
    void run(const char* command, const QString& window, std::function<void(QDialog&)> drive,
             const std::function<void(ScriptedPrompter&)>& script = {})
    {
        purchasing::registerBudgetWindows(registry);
        // QVERIFY and QCOMPARE inside drive return from drive only. The dialog is still answered
        // with Accepted after a failure, and the test goes on behind run().
        prompter.expectDialog(window, [drive](QDialog& dialog) {
            drive(dialog);
            return int(QDialog::Accepted);
        });
        if (script)
            script(prompter);
        // The main window is local to run(), so it is gone before the test reads the database and
        // before the members it was given are destroyed.
        app::MainWindow main(t.db(), prompter, registry, {});
        main.logIn(session);
        main.runCommand(QString::fromUtf8(command));
    }

    // Members are destroyed in reverse order, so the database declared first outlives the registry
    // and the prompter.
    TestDb t;
    common::Session session = clerk();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
};

} // namespace

class BudgetWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedBudgetIsSaved();
    void waitingBudgetDoesNotPrint();
    void shownBudgetFollowsRights();
    void executionFromMenu();
    void sheetImportSaysWhatIsWrong();
    void materialPickerTakesClassAndSubclass();
};

// 添加, header, one line through the grid's editors (the spec brings unit
// and price, the amount follows), 保存 with the print offer at level 0.
void BudgetWindowTest::typedBudgetIsSaved()
{
    Program p;
    p.run("mnu_ysdj", BudgetRegister::kName, [&](QDialog& dialog) {
        auto& window = static_cast<BudgetRegister&>(dialog);
        auto* grid = child<QTableWidget>(window, "MSH");
        QCOMPARE(grid->rowCount(), BudgetRegister::kLineRows);
        auto* site = child<QComboBox>(window, "Cmb0");
        QCOMPARE(site->count(), 1);   // the user's sites only
        clickTool(window, "添加");
        QVERIFY(child<QLineEdit>(window, "Txt0")->text().startsWith(u"YS"));
        typeBox(window, "Txt1", "主体结构");
        typeBox(window, "Cmb0", kSite);
        typeListCell(window, grid, 0, BudgetRegister::kColCategory, "大材");
        typeListCell(window, grid, 0, BudgetRegister::kColName, "钢筋");
        typeListCell(window, grid, 0, BudgetRegister::kColSpec, "Φ12");
        QCOMPARE(cell(grid, 0, BudgetRegister::kColUnit), QStringLiteral("吨"));
        QCOMPARE(cell(grid, 0, BudgetRegister::kColPrice), QStringLiteral("12.5"));
        clickCell(grid, 0, BudgetRegister::kColQuantity);
        // 4 at the price of 12.5 gives the amount of 50 checked below.
        typeNumber(window, "4");
        typeNumber(window, "");   // the price stays
        QCOMPARE(cell(grid, 0, BudgetRegister::kColAmount), QStringLiteral("50"));
        // 删除行 on an empty line 5: 198 lines, numbered without a gap.
        clickCell(grid, 4, BudgetRegister::kColSerial);
        QTest::mouseClick(child<QPushButton>(window, "CmbDeleteRow"), Qt::LeftButton);
        QCOMPARE(grid->rowCount(), BudgetRegister::kLineRows - 1);
        // Index 4 must read 5 and index 197 must read 198. Without renumbering, the rows after the
        // deleted one would still read 6 and 199.
        QCOMPARE(QStringList({cell(grid, 4, BudgetRegister::kColSerial), cell(grid, 197, BudgetRegister::kColSerial)}),
                 QStringList({"5", "198"}));
        clickTool(window, "保存");
        // The first line is empty again once saving is done, which shows that the window cleared
        // its entry.
        QCOMPARE(cell(grid, 0, BudgetRegister::kColCategory), QString());
    }, [](ScriptedPrompter& prompter) { prompter.expectAsk(purchasing::kBudgetSaveOffer, false); });
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    const platform::Rows rows = p.t->query("SELECT 编号, 品名, 规格, 单位, 预算数量, 预算单价, 预算金额, 预算人 FROM 材料预算表");
    // Only the filled line is stored; the empty rows of the grid leave nothing in the table.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0, 3).toString(), QStringLiteral("吨"));
    QCOMPARE(rows.at(0, 6).toDouble(), 50.0);
    QCOMPARE(rows.at(0, 7).toString(), QStringLiteral("张三"));
    // No review level is set for the site in this case, so the budget is effective as soon as it
    // is saved.
    QCOMPARE(p.t->scalar("SELECT 状态 FROM 采购计划审核表").toInt(), 1);
}

// Saved at a site with a review level, the budget waits: 打印 stays off
// until it is passed.
void BudgetWindowTest::waitingBudgetDoesNotPrint()
{
    Program p;
    p.t->exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ('一号工地', '材料预算', 2)");
    p.run("mnu_ysdj", BudgetRegister::kName, [&](QDialog& dialog) {
        auto& window = static_cast<BudgetRegister&>(dialog);
        auto* grid = child<QTableWidget>(window, "MSH");
        clickTool(window, "添加");
        typeBox(window, "Cmb0", kSite);
        typeListCell(window, grid, 0, BudgetRegister::kColCategory, "大材");
        typeListCell(window, grid, 0, BudgetRegister::kColName, "钢筋");
        typeListCell(window, grid, 0, BudgetRegister::kColSpec, "Φ12");
        clickCell(grid, 0, BudgetRegister::kColQuantity);
        typeNumber(window, "4");
        clickTool(window, "保存");
        // Checked inside drive, while the window is still open on the budget just saved.
        QVERIFY(!toolEnabled(window, "打印"));
    }, [](ScriptedPrompter& prompter) { prompter.expectInform(common::kSavedAwaitingReview); });
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QCOMPARE(p.t->scalar("SELECT 状态 FROM 采购计划审核表").toInt(), 0);
}

// A 250-line budget of another user opened from the list: the grid grows,
// the review frame shows, 删除/保存 stay off, 打印 is on.
void BudgetWindowTest::shownBudgetFollowsRights()
{
    Program p;
    purchasing::Budget b;
    b.site = kSite;
    b.date = "2026-03-01";
    b.name = "主体";
    // 250 lines are more than the grid's starting rows, so showing them needs new ones. Each name
    // carries its line number, which lets the check on row 249 prove that the last line arrived in
    // its place.
    for (int i = 1; i <= 250; ++i)
        b.lines.push_back({"大材", "", QString("钢筋%1").arg(i), "Φ12", "吨", "1", "2", "2"});
    // The temporary session lives until the end of this full expression, which covers the call to
    // save.
    const QString number = purchasing::BudgetStore(p.t.db(), clerk("李四", "010002")).save(b).number;
    QVERIFY(!number.isEmpty());
    p.run("mnu_ysdj", BudgetRegister::kName, [&](QDialog& dialog) {
        auto& window = static_cast<BudgetRegister&>(dialog);
        // The finder's hand-back, as its search gives it.
        window.showFound({{"1", number, kSite, "主体", "2026-03-01", "李四", "无"}});
        auto* list = child<QTableWidget>(window, "MSF");
        const QPoint at = list->visualRect(list->model()->index(0, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        auto* grid = child<QTableWidget>(window, "MSH");
        QCOMPARE(grid->rowCount(), 250);
        QCOMPARE(cell(grid, 249, BudgetRegister::kColName), QStringLiteral("钢筋250"));
        QCOMPARE(cell(grid, 249, BudgetRegister::kColSerial), QStringLiteral("250"));
        QCOMPARE(child<QLineEdit>(window, "TxtSh0")->text(), QString());   // level 0
        // The clerk holds every function, so it is not a missing function that keeps these two
        // tools off.
        QVERIFY(!toolEnabled(window, "删除"));
        QVERIFY(!toolEnabled(window, "保存"));
        QVERIFY(toolEnabled(window, "打印"));
    });
}

// The execution query from its menu row: the site is required, the result
// shows the budget beside the use with the totals row, and 明细 opens the
// ledger of the row's material at the site.
void BudgetWindowTest::executionFromMenu()
{
    Program p;
    // Budgeted are 10 at 5, making 50, and issued are 12 at 5, making 60. The excess is 2 in
    // quantity, 2 / 10 = 20.00% of the budget, and 10 in amount.
    p.t->exec("INSERT INTO 材料预算表(编号, 日期, 工地名称, 序号, 类别, 品名, 规格, 单位, 预算数量, 预算单价, 预算金额) "
              "VALUES ('YS260301001', '2026-03-01', '一号工地', 1, '大材', '钢筋', 'Φ12', '吨', 10, 5, 50)");
    p.t->exec("INSERT INTO 材料出库表(编号, 日期, 工地名称, 品名, 规格, 单位, 类别2, 总量, 单价, 金额) "
              "VALUES ('CK1', '2026-03-05', '一号工地', '钢筋', 'Φ12', '吨', '', 12, 5, 60)");
    ProgramShare share;
    QTemporaryDir folder;
    const QString pdf = folder.filePath("yszxhz.pdf");
    p.run("mnu_ysFind", BudgetExecutionWindow::kName, [&](QDialog& window) {
        // The period the query reads lies behind its pickers.
        QVERIFY(!child<QLineEdit>(window, "Txt1")->isVisibleTo(&window));
        QVERIFY(!child<QLineEdit>(window, "Txt2")->isVisibleTo(&window));
        QVERIFY(child<QDateEdit>(window, "DTP1")->isVisibleTo(&window));
        // The first query runs without a site and the print after it without a result. Their two
        // messages are queued below in this same order.
        clickTool(window, "查询");
        clickTool(window, "打印");
        typeBox(window, "Cmb0", kSite);
        clickTool(window, "查询");
        auto* grid = child<QTableView>(window, "MSF");
        // 预算, 实际 and 超预算 each head three columns; 序号 heads itself.
        QCOMPARE(QStringList({common::groupCaption(grid, 0), common::groupCaption(grid, 7),
                              common::groupCaption(grid, 8), common::groupCaption(grid, 13)}),
                 QStringList({"", "预算", "实际", "超预算"}));
        QCOMPARE(grid->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("预算金额"));
        // One row for the material and one for the totals.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(cell(grid, 0, 8), QStringLiteral("12.000"));
        QCOMPARE(cell(grid, 0, 11), QStringLiteral("2.000"));
        QCOMPARE(cell(grid, 0, 12), QStringLiteral("20.00%"));
        QCOMPARE(cell(grid, 1, 0), QStringLiteral("合计："));
        QCOMPARE(cell(grid, 1, 13), QStringLiteral("10"));
        // The work table is the print's: a query alone leaves it unwritten.
        QVERIFY(!common::WorkTable(p.t.db(), p.session).exists());
        // The output must be set to the PDF before the click on 打印, as the text is read back from
        // that path.
        static_cast<BudgetExecutionWindow&>(window).setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        clickTool(window, "打印");
        QVERIFY(pdfText(pdf).contains(QStringLiteral("钢筋")));
        const QPoint at = grid->visualRect(grid->model()->index(0, 2)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }, [](ScriptedPrompter& prompter) {
        prompter.expectInform(BudgetExecutionWindow::kSiteRequired);
        prompter.expectInform(BudgetExecutionWindow::kNothingToPrint);
        prompter.expectDialog(names::window::kMovementLedger, [](QDialog&) { return int(QDialog::Accepted); });
    });
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    // The print left one row in the work table, while the grid showed two with its totals.
    QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM " + p.session.userTempTable()).toInt(), 1);
}

// A workbook that cannot be read, or has no sheet "预算表", is told in the
// system's words and leaves the lines as they were; a good one is imported.
void BudgetWindowTest::sheetImportSaysWhatIsWrong()
{
    TestDb t;
    addSiteAndStock(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    const std::vector<QVariantList> rows = {{"序号", "类别", "二级类别", "品名", "规格", "单位", "数量", "单价", "金额"},
                                            {1, "大材", "", "钢筋", "Φ12", "吨", 4, 12.5, 50}};
    // Both workbooks carry the same rows and differ in the sheet name alone, so the name is what
    // makes other.xlsx fail.
    QVERIFY(platform::xlsx::writeWorkbook(dir.filePath("other.xlsx"), "Sheet1", rows));
    QVERIFY(platform::xlsx::writeWorkbook(dir.filePath("budget.xlsx"), "预算表", rows));
    QString path;
    purchasing::BudgetLinks links;
    // The lambda reads path when it is called, so the loop below can hand over another file for
    // each click on the same window.
    links.chooseImportFile = [&](QWidget&) { return path; };
    BudgetRegister window(t.db(), prompter, session, links);
    window.show();
    auto* grid = child<QTableWidget>(window, "MSH");
    clickTool(window, "添加");
    // missing.xlsx is never written. The two failing files come before the good one, and done() is
    // checked in each round, so each message is tied to its own file.
    for (const auto& [file, message] : {std::pair{"missing.xlsx", common::kImportFileUnreadable},
                                        std::pair{"other.xlsx", common::kImportSheetMissing.arg("预算表")},
                                        std::pair{"budget.xlsx", BudgetRegister::kImported}}) {
        path = dir.filePath(QString::fromUtf8(file));
        prompter.expectInform(message);
        QTest::mouseClick(child<QPushButton>(window, "CmdInport"), Qt::LeftButton);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    }
    QCOMPARE(cell(grid, 0, BudgetRegister::kColName), QStringLiteral("钢筋"));
    // An empty second row shows that the failed attempts added no line of their own.
    QCOMPARE(cell(grid, 1, BudgetRegister::kColName), QString());
}

// The material picker of the execution query lists by the class and the
// sub-class chosen, each only when given (an empty class lists every one).
void BudgetWindowTest::materialPickerTakesClassAndSubclass()
{
    TestDb t;
    addSiteAndStock(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    QStringList asked;
    purchasing::BudgetExecutionLinks links;
    // Takes the place of the picker and records each request as class/subclass.
    links.pickMaterial = [&](QWidget&, const QString& category, const QString& subclass) {
        asked << category + "/" + subclass;
    };
    BudgetExecutionWindow window(t.db(), prompter, session, links);
    window.show();
    child<QComboBox>(window, "Cmb1")->setEditText(QString());
    // The stock has no material of this sub-class, so the text must be passed on as typed and not
    // taken from a match.
    typeBox(window, "Cmb2", "五金");
    QTest::mouseClick(child<QPushButton>(window, "CmdLoad"), Qt::LeftButton);
    // Nothing before the slash means the class was handed over empty. Comparing the whole list
    // also proves that the picker was asked exactly once.
    QCOMPARE(asked, QStringList{"/五金"});
    QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n')));
}

QUARROW_TEST(BudgetWindowTest)
#include "budget_window_test.moc"
