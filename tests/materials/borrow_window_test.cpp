#include "common/save_protocol.h"
#include "common/session.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/material_picker_dialog.h"
#include "dialogs/return_search_dialog.h"
#include "materials/borrow_query_window.h"
#include "materials/borrow_return_window.h"
#include "materials/borrow_window.h"
#include "masterdata/stock_query_window.h"
#include "platform/xlsx.h"
#include "material_window_fixture.h"
#include "report_output.h"
#include "return_window_driving.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QClipboard>
#include <QTemporaryDir>

using namespace return_window;
using namespace material_window_fixture;
using materials::BorrowQueryWindow;
using materials::BorrowRegister;
using materials::BorrowReturnWindow;

namespace {

// 一号工地 with 水电班 and its picker 王五, 一号库 holding 扣件 (20 个 worth
// 200) and 钢管 (2.5 根 worth 25).
void addSiteAndStock(platform::Db& db)
{
    addSite(db, "水电班", "主体", 1);
    addStockRows(db,
                 "(1, '零星材料', '五金', '扣件', '直角', '个', 1, 20, 200, 10), "
                 "(2, '零星材料', '钢材', '钢管', 'Φ48', '根', 1, 2.5, 25, 10)");
}

// Loans as a borrowing save leaves them: JY1 of 10 扣件 (its 10 already out
// of stock), JY2 of 一号工地 returned by 李四, JY3 of 二号工地.
void addLoans(platform::Db& db)
{
    addSiteAndStock(db);
    db.exec("UPDATE 材料规格表 SET 数量 = 10, 金额 = 100 WHERE 编号 = 1");
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (2, '二号工地')");
    const QString insert = QStringLiteral(
        "INSERT INTO 借用表(编号, 日期, 品名, 规格, 数量, 已还数量, 经手人, 制单人, 归还标志, 工地名称, 承包商名称, 单位, "
        "库房名称, 类别, 归还人) VALUES (?, '2024-03-15', '扣件', '直角', ?, ?, ?, '张三', '未还', ?, '水电班', '个', '一号库', "
        "'零星材料', ?)");
    db.exec(insert, {"JY240315001", 10.0, 0.0, "王五", "一号工地", QVariant()});
    db.exec(insert, {"JY240315002", 4.0, 1.0, "赵六", "一号工地", "李四"});
    db.exec(insert, {"JY240315003", 7.0, 0.0, "王五", "二号工地", QVariant()});
    db.exec("UPDATE 借用表 SET 归还标志 = '已还' WHERE 编号 <> 'JY240315001'");
}

template <class W>
struct Program : RegisteredWindow<W> {
    explicit Program(const std::function<void(platform::Db&)>& fill) : RegisteredWindow<W>(fill, storekeeper({1})) {}

    void check()
    {
        QVERIFY2(this->prompter.done(), qPrintable(this->prompter.pending() + this->prompter.transcript().join('\n')));
    }
};

// The store, the site and the material through their pickers, then the
// department and the person typed; 数量 is left to the caller.
void chooseLoan(ScriptedPrompter& prompter, QWidget& w, const char* name)
{
    if (text(w, "Cmb7").isEmpty()) {
        prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
        click(w, "Cmbkf");
    }
    prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    click(w, "cmdgd");
    prompter.expectDialog(dialogs::MaterialPickerDialog::kTreeName,
                          [name](QDialog& picker) { return pickFromStore(picker, "一号库", name); });
    click(w, "CmdLoad");
    type(w, "Cmb4", "水电班");
    type(w, "Cmb5", "王五");
}

QStringList column(const QTableWidget* grid, int c)
{
    QStringList cells;
    for (int r = 0; r < grid->rowCount(); ++r)
        cells << cell(grid, r, c);
    return cells;
}

} // namespace

class BorrowWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registerLendsFindsAndChanges();
    void aLoanLeavesTheStockWorthToTheFen();
    void returnsWindowBooksAndPrints();
    void returnTakesNoInputWithoutALoanChosen();
    void queryConditionsFindLines_data();
    void queryConditionsFindLines();
    void queryNumberBoxCompletes();
    void queryExportsTheGrid();
    void queryListsAreReadOncePerWindow();
    void numbersTakenMeanwhileAreToldOnSave();
};

// Two loans through the panel (确认, "是否继续添加?"), the second held to
// the stock: 2.6 of 2.5 refused, 2.5 taken. Saved, found through
// 租赁材料查询 (a search that fails leaves the grid), one changed and saved.
void BorrowWindowTest::registerLendsFindsAndChanges()
{
    Program<BorrowRegister> p(addSiteAndStock);
    BorrowRegister& window = *p.window;
    auto* grid = child<QTableWidget>(window, "MSH");
    const QString day = "JY" + p.t.db().serverToday().toString("yyMMdd");

    clickTool(window, "添加");
    QCOMPARE(text(window, "Txt0"), day + "001");
    QCOMPARE(text(window, "Txt4"), QStringLiteral("张三"));
    chooseLoan(p.prompter, window, "扣件");
    p.check();
    QCOMPARE(text(window, "Cmb3"), QStringLiteral("一号工地"));
    QCOMPARE(text(window, "Cmb6"), QStringLiteral("个"));
    QCOMPARE(text(window, "Txt3"), QStringLiteral("零星材料"));
    typeText(window, "Txt2", "2");
    p.prompter.expectAsk(BorrowRegister::kAskContinue, true);
    click(window, "Cmd3");
    p.check();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(cell(grid, 0, BorrowRegister::kColRemark), QStringLiteral("无"));
    // The flag as the save stores it, not a raw 0.
    QCOMPARE(cell(grid, 0, BorrowRegister::kColFlag), QStringLiteral("未还"));
    QCOMPARE(text(window, "Txt0"), day + "002");
    QCOMPARE(text(window, "Cmb7"), QStringLiteral("一号库"));

    chooseLoan(p.prompter, window, "钢管");
    p.check();
    typeText(window, "Txt2", "2.6");
    p.prompter.expectInform(BorrowRegister::kOverStock);
    click(window, "Cmd3");
    p.check();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(text(window, "Txt2"), QStringLiteral("2.5"));   // what may be lent, proposed
    p.prompter.expectAsk(BorrowRegister::kAskContinue, false);
    click(window, "Cmd3");
    p.check();
    QCOMPARE(column(grid, BorrowRegister::kColQuantity), QStringList({"2", "2.5"}));

    p.prompter.expectAsk(BorrowRegister::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(p.t.db().query("SELECT 编号 FROM 借用表 ORDER BY 编号").texts(), QStringList({day + "001", day + "002"}));
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("18/180/10"));
    QCOMPARE(stockOf(p.t.db(), 2), QStringLiteral("0/0/10"));

    p.prompter.expectDialog(dialogs::ReturnSearchDialog::kName, searchEverything);
    clickTool(window, "查找");
    p.check();
    QCOMPARE(column(grid, BorrowRegister::kColNumber), QStringList({day + "001", day + "002"}));
    // A search that cannot run leaves the lines found before.
    p.prompter.expectDialog(dialogs::ReturnSearchDialog::kName, [](QDialog& dialog) {
        showDialog(dialog);
        typeText(dialog, "Txt1", "2024-02-30");
        click(dialog, "cmd10");
        click(dialog, "cmd12");
        return int(QDialog::Accepted);
    });
    p.prompter.expectInform(QStringLiteral("开始日期"));
    clickTool(window, "查找");
    p.check();
    QCOMPARE(grid->rowCount(), 2);

    // Meanwhile a return is booked on the 钢管 loan elsewhere: left as it
    // was on this grid, it neither stops the save nor is written again.
    p.t.db().exec("UPDATE 借用表 SET 已还数量 = 1 WHERE 编号 = ?", {day + "002"});

    // 扣件 2 → 5: what the line holds counts as free again.
    clickCell(grid, rowWith(grid, BorrowRegister::kColName, QStringLiteral("扣件")), BorrowRegister::kColName);
    QCOMPARE(text(window, "Txt2"), QStringLiteral("2"));
    QVERIFY(toolEnabled(window, "删除") && toolEnabled(window, "保存"));
    typeText(window, "Txt2", "5");
    click(window, "Cmd3");
    p.check();
    p.prompter.expectAsk(BorrowRegister::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("15/150/10"));
    QCOMPARE(p.t.db().query("SELECT 数量 FROM 借用表 WHERE 品名 = '扣件'").texts(), QStringList({"5"}));
    QCOMPARE(p.t.db().scalar("SELECT 已还数量 FROM 借用表 WHERE 编号 = ?", {day + "002"}).toDouble(), 1.0);
    QCOMPARE(stockOf(p.t.db(), 2), QStringLiteral("0/0/10"));
}

// 1.111 t lent through the panel from 3.333 t worth 9797.92 at 2939.67:
// 原材料查询 then shows the row worth 6531.95, what an issue of the same
// would leave, not 6531.94663.
void BorrowWindowTest::aLoanLeavesTheStockWorthToTheFen()
{
    Program<BorrowRegister> p([](platform::Db& db) {
        addSiteAndStock(db);
        addStockRows(db, "(3, '零星材料', '钢材', '钢板', 'Q235', 't', 1, 3.333, 9797.92, 2939.67)");
    });
    BorrowRegister& window = *p.window;
    clickTool(window, "添加");
    chooseLoan(p.prompter, window, "钢板");
    typeText(window, "Txt2", "1.111");
    p.prompter.expectAsk(BorrowRegister::kAskContinue, false);
    click(window, "Cmd3");
    p.prompter.expectAsk(BorrowRegister::kAskPrint, false);
    clickTool(window, "保存");
    p.check();

    masterdata::StockQueryWindow stock(p.t.db(), p.prompter, p.session);
    showDialog(stock);
    clickTool(stock, "查询");
    auto* grid = child<QTableWidget>(stock, "MSF");
    const int plate = rowWith(grid, 3, QStringLiteral("钢板"));
    QVERIFY(plate >= 0);
    QCOMPARE(cell(grid, plate, 5), QStringLiteral("2.222"));
    QCOMPARE(cell(grid, plate, 9), QStringLiteral("6531.95"));
    p.check();
}

// The numbers new loans show are a preview: another workstation's loan
// saved under the first one before 保存 moves them on, and the user is told
// the numbers stored, once.
void BorrowWindowTest::numbersTakenMeanwhileAreToldOnSave()
{
    Program<BorrowRegister> p(addSiteAndStock);
    BorrowRegister& window = *p.window;
    const QString day = "JY" + p.t.db().serverToday().toString("yyMMdd");
    clickTool(window, "添加");
    chooseLoan(p.prompter, window, "扣件");
    typeText(window, "Txt2", "2");
    p.prompter.expectAsk(BorrowRegister::kAskContinue, true);
    click(window, "Cmd3");
    chooseLoan(p.prompter, window, "钢管");
    typeText(window, "Txt2", "1");
    p.prompter.expectAsk(BorrowRegister::kAskContinue, false);
    click(window, "Cmd3");
    p.check();
    p.t.db().exec("INSERT INTO 借用表(编号, 日期, 品名, 规格, 数量, 已还数量, 归还标志, 工地名称, 库房名称) "
                  "VALUES (?, ?, '扣件', '直角', 1, 0, '未还', '一号工地', '一号库')",
                  {day + "001", p.t.db().serverToday()});
    p.prompter.expectInform(common::kSavedUnderAnotherNumber.arg(day + "002," + day + "003", day + "001," + day + "002"));
    p.prompter.expectAsk(BorrowRegister::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(p.t.db().query("SELECT 编号 FROM 借用表 ORDER BY 编号").texts(),
             QStringList({day + "001", day + "002", day + "003"}));
}

// An open loan selected proposes what is out and "已还"; 3 of 10 keeps it
// open. Closing with less asks first. Booked, it leaves the list; 打印
// prints that return; 重置 lists it again with 7 out.
void BorrowWindowTest::returnsWindowBooksAndPrints()
{
    ProgramShare share;
    Program<BorrowReturnWindow> p(addLoans);
    BorrowReturnWindow& window = *p.window;
    QTemporaryDir folder;
    const QString pdf = folder.filePath("gh.pdf");
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    auto* grid = child<QTableWidget>(window, "MSH");
    QCOMPARE(column(grid, BorrowReturnWindow::kColNumber), QStringList({"JY240315001"}));
    QVERIFY(!toolEnabled(window, "归还") && !toolEnabled(window, "打印"));

    clickCell(grid, 0, BorrowReturnWindow::kColName);
    QCOMPARE(text(window, "Txt2"), QStringLiteral("10"));
    QCOMPARE(text(window, "Cmb2"), QStringLiteral("已还"));
    QVERIFY(toolEnabled(window, "归还"));
    typeText(window, "Txt2", "3");
    QCOMPARE(text(window, "Cmb2"), QStringLiteral("未还"));
    type(window, "Cmb6", "李四");
    chooseInList(window, "Cmb2", QStringLiteral("已还"));
    p.prompter.expectAsk(materials::BorrowReturnStore::kPartialClose, false);
    clickTool(window, "归还");
    p.check();
    QCOMPARE(p.t.db().query("SELECT 已还数量 FROM 借用表 WHERE 编号 = 'JY240315001'").texts(), QStringList({"0"}));

    typeText(window, "Txt2", "3");   // proposes "未还" again
    QCOMPARE(text(window, "Cmb2"), QStringLiteral("未还"));
    p.prompter.expectAsk(BorrowReturnWindow::kAskPrint, false);
    clickTool(window, "归还");
    p.check();
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(p.t.db().query("SELECT 已还数量 FROM 借用表 WHERE 编号 = 'JY240315001' AND 归还标志 = '未还'").texts(),
             QStringList({"3"}));
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("13/130/10"));
    QVERIFY(!toolEnabled(window, "归还") && toolEnabled(window, "打印"));

    p.prompter.expectDialog(names::window::kPaperChoice, [](QDialog&) { return int(QDialog::Accepted); });
    clickTool(window, "打印");
    p.check();
    const QString printed = pdfText(pdf);
    for (const QString& part : {QStringLiteral("材料归还单"), QStringLiteral("JY240315001"), QStringLiteral("李四")})
        QVERIFY2(printed.contains(part), qPrintable(part + " not in " + printed));

    clickTool(window, "重置");
    QCOMPARE(column(grid, BorrowReturnWindow::kColOutstanding), QStringList({"7"}));
    QCOMPARE(text(window, "Cmb6"), QStringLiteral("李四"));   // who returns stays
}

// What a return changes takes no typing and no paste while no loan is
// chosen: as opened, and once the chosen one is booked.
void BorrowWindowTest::returnTakesNoInputWithoutALoanChosen()
{
    Program<BorrowReturnWindow> p(addLoans);
    BorrowReturnWindow& window = *p.window;
    auto* quantity = child<QLineEdit>(window, "Txt2");
    const auto takesNothing = [&] {
        QString took;
        for (const char* name : {"Txt2", "Txt3", "Txt5"}) {
            auto* box = child<QLineEdit>(window, name);
            const QString before = box->text();
            // Clicked into, 数量 says what it needs first.
            if (box == quantity)
                p.prompter.expectInform(BorrowReturnWindow::kNeedsMaterial);
            box->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(box, QStringLiteral("55"));
            QApplication::clipboard()->setText(QStringLiteral("55建华水泥厂"));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            if (box->text() != before)
                took += QStringLiteral("%1=%2 ").arg(QString::fromLatin1(name), box->text());
        }
        for (const char* name : {"Cmb2", "Cmb6", "Command11"})
            if (child<QWidget>(window, name)->isEnabled())
                took += QString::fromLatin1(name) + QStringLiteral(" open ");
        return took;
    };
    const QString flag = text(window, "Cmb2");
    QCOMPARE(takesNothing(), QString());
    p.check();
    QCOMPARE(text(window, "Cmb2"), flag);

    auto* grid = child<QTableWidget>(window, "MSH");
    clickCell(grid, 0, BorrowReturnWindow::kColName);
    typeText(window, "Txt2", "10");
    QCOMPARE(quantity->text(), QStringLiteral("10"));
    type(window, "Cmb6", "李四");
    p.prompter.expectAsk(BorrowReturnWindow::kAskPrint, false);
    clickTool(window, "归还");
    p.check();
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(takesNothing(), QString());
    p.check();
}

void BorrowWindowTest::queryConditionsFindLines_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("none") << "" << "" << QStringList{"JY240315001", "JY240315002"};
    QTest::newRow("借用人") << "Cmb5" << "王五" << QStringList{"JY240315001"};
    QTest::newRow("归还人") << "Cmb6" << "李四" << QStringList{"JY240315002"};
    QTest::newRow("site out of scope") << "Cmb0" << "二号工地" << QStringList{};
    QTest::newRow("blanks are no condition") << "Cmb5" << "  " << QStringList{"JY240315001", "JY240315002"};
    QTest::newRow("a blank date is no condition") << "Txt1" << "  " << QStringList{"JY240315001", "JY240315002"};
}

// Equalities within the user's sites; a successful query empties the
// conditions.
void BorrowWindowTest::queryConditionsFindLines()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, numbers);
    Program<BorrowQueryWindow> p(addLoans);
    BorrowQueryWindow& window = *p.window;
    if (field.startsWith(QStringLiteral("Txt")))
        typeText(window, field.toLatin1().constData(), typed);
    else if (!field.isEmpty())
        type(window, field.toLatin1().constData(), typed);
    clickTool(window, "查询");
    p.check();
    QCOMPARE(column(child<QTableWidget>(window, "MSF"), BorrowQueryWindow::kColNumber), numbers);
    if (!field.isEmpty())
        QCOMPARE(text(window, field.toLatin1().constData()), QString());
}

// The number box lists no loan line at the load; typing offers the numbers
// of the user's sites that begin with the text, once the typing stops.
void BorrowWindowTest::queryNumberBoxCompletes()
{
    Program<BorrowQueryWindow> p(addLoans);
    BorrowQueryWindow& window = *p.window;
    auto* numbers = child<QComboBox>(window, "Cmb2");
    QCOMPARE(numbers->count(), 0);
    numbers->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(numbers, QStringLiteral("jy"));
    QTRY_VERIFY(numbers->completer()->popup()->isVisible());
    QStringList offered;
    for (int r = 0; r < numbers->completer()->completionCount(); ++r) {
        numbers->completer()->setCurrentRow(r);
        offered << numbers->completer()->currentCompletion();
    }
    QCOMPARE(offered, QStringList({"JY240315001", "JY240315002"}));
    QTest::keyClick(numbers->completer()->popup(), Qt::Key_Down);
    QTest::keyClick(numbers->completer()->popup(), Qt::Key_Return);
    QCOMPARE(text(window, "Cmb2"), QStringLiteral("JY240315001"));
    clickTool(window, "查询");
    p.check();
    QCOMPARE(column(child<QTableWidget>(window, "MSF"), BorrowQueryWindow::kColNumber), QStringList{"JY240315001"});
}

// The list as it stands into sheet "结果" of a workbook: header row first,
// numbers as numbers.
void BorrowWindowTest::queryExportsTheGrid()
{
    Program<BorrowQueryWindow> p(addLoans);
    BorrowQueryWindow& window = *p.window;
    clickTool(window, "查询");
    QTemporaryDir folder;
    const QString path = folder.filePath("借用.xlsx");
    p.prompter.expectSaveFile(path);
    p.prompter.expectInform(BorrowQueryWindow::kExported);
    clickTool(window, "数据导出");
    p.check();
    const std::optional<platform::xlsx::Sheet> sheet = platform::xlsx::readSheet(path, "结果");
    QVERIFY(sheet);
    QCOMPARE(int(sheet->rows.size()), 3);
    QCOMPARE(sheet->rows[0].value(BorrowQueryWindow::kColQuantity).toString(), QStringLiteral("借用数量"));
    QCOMPARE(sheet->rows[2].value(BorrowQueryWindow::kColNumber).toString(), QStringLiteral("JY240315002"));
    QCOMPARE(sheet->rows[2].value(BorrowQueryWindow::kColReturned).typeId(), int(QMetaType::Double));
    QCOMPARE(sheet->rows[2].value(BorrowQueryWindow::kColReturned).toDouble(), 1.0);
}

// The borrower and returner boxes offer the same people: opening the
// query reads each of its lists once, not once per box.
void BorrowWindowTest::queryListsAreReadOncePerWindow()
{
    Program<BorrowQueryWindow> p(addLoans);
    const qint64 before = p.t->statementCount();
    std::unique_ptr<QWidget> again(p.registry.create(BorrowQueryWindow::kName, p.context));
    again->show();
    QVERIFY(QTest::qWaitForWindowExposed(again.get()));
    QCOMPARE(p.t->statementCount() - before, qint64(5));
}

QUARROW_TEST(BorrowWindowTest)
#include "borrow_window_test.moc"
