/*
 * Drives the bulk receipt window through its own widgets and compares the grid, the message boxes
 * and the database rows that result. A test builds a database, seeds it, makes a session and a
 * prompter, and then constructs the window over them; declared in that order, they are destroyed
 * after the window. Boxes and finder dialogs are scripted ahead: the expectation is queued before
 * the action that raises it, and done() is checked afterwards. Small helpers open the line editor
 * on a cell, type into it and read cells back, so entry runs through the window's handlers.
 * Widgets are found by object name and toolbar actions by caption, so renaming either breaks the
 * lookups.
 */
#include "common/session.h"
#include "finder_answers.h"
#include "ui/window_registry.h"
#include "masterdata/stock_query_window.h"
#include "materials/bulk_receipt_window.h"
#include "modal_prompter.h"
#include "scripted_prompter.h"
#include "register_grants.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using materials::BulkReceiptRegister;
using R = materials::BulkReceiptRegister;

namespace {

// One site that receives without plans, one store with two bulk materials
// already in stock.
void addSiteAndStock(platform::Db& db)
{
    // The site is referred to by its name as text, so the same spelling has to stand in the
    // session, the site picker and the seeded receipts.
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程) VALUES (1, '一号工地', '不根据采购计划入库')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    // Later checks are worked out from these figures: 钢筋 starts at 10 t worth 25, 水泥 at 0 t with a
    // price of 300. A 300 offered for 水泥 therefore cannot come from dividing its amount by its
    // quantity.
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 10, 2.5, 25), "
            "(2, '大材', '', '水泥', 'P42.5', '吨', 1, 0, 300, 0)");
}

// The name matters as well as the grants: it appears as the maker of a new receipt, and the
// receipts seeded by SQL carry the same 制单人 so that they open as the clerk's own. Store 1 is the
// 一号库 seeded above.
common::Session clerk()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "张三";
    session.sites = {"一号工地"};
    session.stores = {1};
    session.functionList = registerGrants();
    return session;
}

// Stands in for the picking dialogs: the site is written straight into its combo box, while the
// supplier is handed back as a value. findReceipts stays unset here, so a test that uses 查找 has to
// add it before it constructs the window.
materials::BulkReceiptLinks pickers()
{
    materials::BulkReceiptLinks links;
    links.pickSite = [](QWidget& window) { window.findChild<QComboBox*>("Cmb0")->setEditText("一号工地"); };
    links.pickSupplier = [](QWidget&) { return std::optional<QString>("宏达建材"); };
    return links;
}

// The caption is matched against the action's object name, not its visible text. trigger() runs
// the connected slots before it returns, which is why a box raised by the action must be scripted
// before this call.
void press(QWidget& window, const char* caption)
{
    window.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(QString::fromUtf8(caption))->trigger();
}

// Chooses an entry of the list editor as a click in its drop-down does.
void choose(BulkReceiptRegister& window, int row, int column, const QString& text)
{
    // A check that fails in this helper returns from the helper only; the calling test is marked
    // failed but runs on.
    window.placeEditor(row, column);
    auto* list = qobject_cast<QComboBox*>(window.lineEditor());
    QVERIFY2(list, qPrintable(QString("no list editor on %1,%2").arg(row).arg(column)));
    QVERIFY2(list->findText(text) >= 0, qPrintable(text));
    // Setting the index from code does not emit textActivated, which Qt keeps for a choice made by
    // the user. It is emitted by hand on the next line so that handlers of a real choice run too.
    list->setCurrentIndex(list->findText(text));
    Q_EMIT list->textActivated(text);
}

// Gives null both when no editor is open and when the open one is a drop-down list, so a non-null
// result also proves that the cell takes typed numbers.
QLineEdit* numberEditor(BulkReceiptRegister& window)
{
    return qobject_cast<QLineEdit*>(window.lineEditor());
}

// Types into the number editor, then Enter, which moves the editor on.
void typeAndEnter(BulkReceiptRegister& window, const QString& keys)
{
    QLineEdit* edit = numberEditor(window);
    QVERIFY(edit);
    // With no keys only Enter is sent, which accepts what the cell already shows.
    if (!keys.isEmpty())
        QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Return);
    // Lets queued events run before the caller asks for the editor again. The pointer held above
    // belongs to the cell just left and must not be reused for the next one.
    QCoreApplication::processEvents();
}

// A line typed as a storekeeper does: name, spec and store from the lists,
// then 总量 and Enter, 单价 and Enter, Enter on 金额.
void typeLine(BulkReceiptRegister& window, int row, const QString& name, const QString& spec, const QString& quantity,
              const QString& price)
{
    // Needs a paid flag and a supplier already chosen, since opening cells without them raises
    // reminders that this helper does not script. The row below must have no name yet, or the last
    // Enter would not end the entry.
    choose(window, row, R::kColName, name);
    choose(window, row, R::kColSpec, spec);
    choose(window, row, R::kColStore, "一号库");
    // Goes straight to 总量, leaving 车数 and 车载量 empty, so the total is the typed figure and not
    // loads times load.
    window.placeEditor(row, R::kColQuantity);
    typeAndEnter(window, quantity);
    // Enter on 总量 must have opened the number editor on the next cell. The conditional keeps a
    // missing editor a failed comparison instead of a null dereference.
    QCOMPARE(window.lineEditor() ? window.lineEditor()->objectName() : QString(), QString("TxtIn"));
    typeAndEnter(window, price);   // 单价: the catalogue price is selected, typing replaces it
    typeAndEnter(window, {});      // 金额 follows; the next line has no name: entry ends
    QVERIFY(!window.lineEditor());
}

// A cell without an item and a cell with empty text both read as an empty string, so comparisons
// with it cannot tell the two apart.
QString cell(QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// 查找 over today's receipts, then a double click on the one listed.
void openTodaysReceipt(BulkReceiptRegister& window, ScriptedPrompter& prompter, const QDate& today)
{
    // Month and day carry no leading zero: 5 March 2024 becomes 2024-3-5.
    const QString day = today.toString("yyyy-M-d");
    prompter.expectDialog(names::window::kDocumentFinder, searchBetween(day, day));
    press(window, "查找");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    auto* list = window.findChild<QTableWidget*>("MSF");
    // The list holds one row per receipt, not per line: a receipt of two lines still counts as 1
    // here. The count also ensures that the click below lands on the intended receipt.
    QCOMPARE(list->rowCount(), 1);
    QCoreApplication::processEvents();
    const QPoint row = list->visualItemRect(list->item(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
}

// 添加, unpaid, the supplier picked and a buyer typed: a header the checks pass.
void startUnpaid(BulkReceiptRegister& window)
{
    // 添加 comes first because it starts the new receipt and leaves the site filled in; the fields
    // set after it belong to that receipt.
    press(window, "添加");
    window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(0);   // 未付
    window.findChild<QPushButton*>("CmdGys")->click();
    window.findChild<QComboBox*>("Cmb3")->setEditText("李四");
}

void clickCell(QTableWidget* grid, int row, int column)
{
    // Goes through the model index, because the rectangle of an index can be had even where the
    // cell holds no item. The grid must be visible and laid out for the position to be right.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, column)).center());
}

} // namespace

// Qt Test runs each private slot as a test of its own, except that a slot ending in _data only
// supplies the rows for the test of the same name. Tests share no members, so their order does not
// matter.
class BulkReceiptWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedReceiptIsSavedFoundAndInStock();
    void lineRules_data();
    void lineRules();
    void cellsNeedPaidFlagAndName();
    void aNameThatShowsNothingIsNoName();
    void aClickBelowTheLinesNamesTheEmptyRow();
    void supplierVehiclesAndPricesFillTheLine();
    void supplierReminderKeepsTheLineEditable();
    void amountTotalFollowsTyping();
    void aReceiptWaitingForReviewSaysItWasSaved();
    void aLineAmountIsKeptToTheFen_data();
    void aLineAmountIsKeptToTheFen();
    void aStoredReceiptWalkedThroughIsUnchanged_data();
    void aStoredReceiptWalkedThroughIsUnchanged();
};

// At a site that reviews receipts the save offers no print: it says the
// receipt was saved and prints once passed, in one box.
void BulkReceiptWindowTest::aReceiptWaitingForReviewSaysItWasSaved()
{
    TestDb t;
    addSiteAndStock(t.db());
    // A review level of 1 for this site and this function is all that sets this test apart from an
    // ordinary save; without the row the save would ask about printing instead.
    t->exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ('一号工地', '大材入库', 1)");
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    BulkReceiptRegister window(t.db(), prompter, session, pickers());
    window.show();
    startUnpaid(window);
    typeLine(window, 0, "钢筋", "Φ12", "4", "3");
    prompter.expectInform("保存成功，审核通过后方可打印！");
    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    // The transcript covers the whole test, so a size of 1 also shows that entering the line
    // raised no box.
    QCOMPARE(prompter.transcript().size(), 1);
    // The receipt has one line and so one row, stored with 状态 0 while it waits; the seeded
    // receipts that count as effective carry 1.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料入库表 WHERE 状态 = 0").toInt(), 1);
}

// Follows one receipt all the way round: typed, saved, found in the list, reopened in the grid,
// and finally counted in the stock window. Each stage uses what the one before it stored.
void BulkReceiptWindowTest::typedReceiptIsSavedFoundAndInStock()
{
    TestDb t;
    addSiteAndStock(t.db());
    common::Session session = clerk();
    ScriptedPrompter prompter;
    materials::BulkReceiptLinks links = pickers();
    // The finder shares the window's prompter, so its dialogs and messages are scripted in the
    // same queue as the window's own.
    links.findReceipts = finderOver(t.db(), session, prompter);
    BulkReceiptRegister window(t.db(), prompter, session, links);
    window.show();
    auto* lines = window.findChild<QTableWidget*>("MSH");

    press(window, "添加");
    QVERIFY(window.findChild<QLineEdit*>("Txt0")->text().startsWith("DR"));
    QCOMPARE(window.findChild<QComboBox*>("Cmb0")->currentText(), QString("一号工地"));
    QCOMPARE(window.findChild<QLineEdit*>("Txt4")->text(), QString("张三"));
    window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(0);   // 未付
    window.findChild<QPushButton*>("CmdGys")->click();
    window.findChild<QComboBox*>("Cmb3")->setEditText("李四");

    typeLine(window, 0, "钢筋", "Φ12", "4", "3");
    // Only the quantity and the price were typed. The unit 吨 comes from the material's catalogue
    // row and the amount is 4 × 3 = 12.
    QCOMPARE(QStringList({cell(lines, 0, R::kColUnit), cell(lines, 0, R::kColQuantity), cell(lines, 0, R::kColPrice),
                          cell(lines, 0, R::kColAmount)}),
             QStringList({"吨", "4", "3", "12"}));
    typeLine(window, 1, "水泥", "P42.5", "10", "300");
    QCOMPARE(cell(lines, 1, R::kColAmount), QString("3000"));

    prompter.expectAsk(BulkReceiptRegister::kAskPrint, false);
    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    QVERIFY(cell(lines, 0, R::kColName).isEmpty());   // emptied for the next receipt

    const QString today = t->serverToday().toString("yyyy-M-d");
    prompter.expectDialog(names::window::kDocumentFinder, searchBetween(today, today));
    press(window, "查找");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    auto* list = window.findChild<QTableWidget*>("MSF");
    QVERIFY(list->isVisible());
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 2), QString("宏达建材"));
    // The buyer typed above is 李四, so 张三 here shows that this column holds the maker.
    QCOMPARE(cell(list, 0, 7), QString("张三"));

    // A date the finder refuses leaves the list as it was.
    prompter.expectDialog(names::window::kDocumentFinder, searchBetween(today, "2024-02-30"))
        .expectInform("结束日期格式输入不正确");
    press(window, "查找");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The count was 1 before the refused search too; a search that cleared the list first would
    // leave 0.
    QCOMPARE(list->rowCount(), 1);

    QCoreApplication::processEvents();   // the list just shown takes its size
    const QPoint row = list->visualItemRect(list->item(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);   // a double click starts with a click
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    QCOMPARE(QStringList({cell(lines, 0, R::kColName), cell(lines, 1, R::kColName), cell(lines, 1, R::kColStore)}),
             QStringList({"钢筋", "水泥", "一号库"}));
    // The total is built again from the reopened lines: 12 + 3000 = 3012.
    QCOMPARE(window.findChild<QLineEdit*>("Txt2")->text(), QString("3012"));
    auto* toolbar = window.findChild<QToolBar*>("Toolbar1");
    QVERIFY(toolbar->findChild<QAction*>("保存")->isEnabled());   // the maker's own, effective receipt
    QVERIFY(toolbar->findChild<QAction*>("打印")->isEnabled());

    // Opened only after the save and over the same database, so its figures come from what the
    // receipt stored.
    masterdata::StockQueryWindow stock(t.db(), prompter, session);
    stock.findChild<QComboBox*>("Cmb0")->setEditText("大材");
    stock.command("查询");
    auto* stockGrid = stock.findChild<QTableWidget*>("MSF");
    QStringList quantities;
    for (int r = 0; r < stockGrid->rowCount(); ++r)
        quantities << cell(stockGrid, r, 3) + ":" + cell(stockGrid, r, 5);
    // Sorting makes the comparison independent of the order in which the grid lists materials. The
    // quantities are the seeded stock plus the receipt: 10 + 4 = 14 for 钢筋 and 0 + 10 = 10 for 水泥.
    quantities.sort();
    QCOMPARE(quantities, QStringList({"水泥:10", "钢筋:14"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A row sets five cells of one line, types into a single cell and gives the same five cells as
// they must read afterwards. Both lists use the order noted beside the column "before".
void BulkReceiptWindowTest::lineRules_data()
{
    QTest::addColumn<int>("column");      // where the text is typed
    QTest::addColumn<QStringList>("before");  // 车数, 车载量, 总量, 单价, 金额
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");

    // 4 loads of 2.5 make 10. With no price the amount stays empty rather than turning into 0.
    QTest::newRow("loads times load") << int(R::kColLoads) << QStringList{"", "2.5", "", "", ""} << "4"
                                      << QStringList{"4", "2.5", "10", "", ""};
    // An empty load counts as 0 once a number of loads is typed, so 4 × 0 overwrites the 7 that
    // stood in the total.
    QTest::newRow("loads without load gives 0") << int(R::kColLoads) << QStringList{"", "", "7", "", ""} << "4"
                                                << QStringList{"4", "", "0", "", ""};
    // The rule is not symmetrical: typing a load while the loads are empty does not touch the
    // total, so 7 remains.
    QTest::newRow("load without loads leaves the total") << int(R::kColLoadWeight) << QStringList{"", "", "7", "", ""}
                                                         << "3" << QStringList{"", "3", "7", "", ""};
    QTest::newRow("quantity times price") << int(R::kColQuantity) << QStringList{"", "", "", "2.5", ""} << "12"
                                          << QStringList{"", "", "12", "2.5", "30"};
    QTest::newRow("quantity without price keeps the amount") << int(R::kColQuantity) << QStringList{"", "", "", "", "9"}
                                                             << "12" << QStringList{"", "", "12", "", "9"};
    // The amount cannot be set freely while quantity and price are both there: the typed 99 gives
    // way to 12 × 2.5 = 30.
    QTest::newRow("typed amount follows quantity and price")
        << int(R::kColAmount) << QStringList{"", "", "12", "2.5", "30"} << "99" << QStringList{"", "", "12", "2.5", "30"};
    // The amount is money, kept to the fen as it is stored; the price keeps its decimals.
    QTest::newRow("amount to the fen") << int(R::kColQuantity) << QStringList{"", "", "", "4200.127", ""} << "2.333"
                                       << QStringList{"", "", "2.333", "4200.127", "9798.9"};
    // Only the letter is dropped. The 2 typed after it still arrives, so the cell reads 12 and the
    // amount 12 × 2 = 24.
    QTest::newRow("letters are refused") << int(R::kColQuantity) << QStringList{"", "", "", "2", ""} << "1x2"
                                         << QStringList{"", "", "12", "2", "24"};
}

void BulkReceiptWindowTest::lineRules()
{
    QFETCH(int, column);
    QFETCH(QStringList, before);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    TestDb t;
    addSiteAndStock(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    // Only the row that types a letter may raise the box, so in the others the prompter has
    // nothing scripted.
    if (typed.contains('x'))
        prompter.expectInform(BulkReceiptRegister::kDigitsOnly);
    BulkReceiptRegister window(t.db(), prompter, session, pickers());
    window.show();
    press(window, "添加");
    window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(1);   // 已付
    window.findChild<QPushButton*>("CmdGys")->click();
    auto* lines = window.findChild<QTableWidget*>("MSH");
    const int columns[] = {R::kColLoads, R::kColLoadWeight, R::kColQuantity, R::kColPrice, R::kColAmount};
    // The name goes in first because the number cells do not open on a line without one. It and
    // the starting figures are set directly on the items, bypassing the editor.
    lines->item(0, R::kColName)->setText("钢筋");
    for (int i = 0; i < 5; ++i)
        lines->item(0, columns[i])->setText(before[i]);

    window.placeEditor(0, column);
    QLineEdit* edit = numberEditor(window);
    QVERIFY(edit);
    // Selecting everything makes the typed text replace the old value instead of being added to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QStringList got;
    for (int c : columns)
        got << cell(lines, 0, c);
    // No Enter was sent, so the dependent cells must already be right while the editor is still
    // open.
    QCOMPARE(got, after);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Walks through the conditions in the order in which they block the clerk: first the paid flag,
// then the name. A missing supplier only reminds at the price cell but stops the save. The four
// boxes are checked together at the end.
void BulkReceiptWindowTest::cellsNeedPaidFlagAndName()
{
    TestDb t;
    addSiteAndStock(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    BulkReceiptRegister window(t.db(), prompter, session, pickers());
    press(window, "添加");

    prompter.expectInform(BulkReceiptRegister::kChoosePaidFlag);
    window.placeEditor(0, R::kColName);
    // The refusal has to leave no editor behind, not merely show its message.
    QVERIFY(!window.lineEditor());

    window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(0);
    prompter.expectInform(BulkReceiptRegister::kChooseNameOrSubclass);
    window.placeEditor(0, R::kColLoads);
    QVERIFY(!window.lineEditor());

    // With no supplier the price can still be typed, after the reminder.
    window.findChild<QTableWidget*>("MSH")->item(0, R::kColName)->setText("钢筋");
    prompter.expectInform(BulkReceiptRegister::kChooseSupplier);
    window.placeEditor(0, R::kColPrice);
    QVERIFY(numberEditor(window));

    // The entry checks run before anything is stored.
    prompter.expectInform("供应商名称不能为空");
    press(window, "保存");
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料入库表").toInt(), 0);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A 品名 pasted as nothing but a zero-width space leaves its cell empty, as
// the save would store it: the receipt is refused for its lines, nothing
// stored.
void BulkReceiptWindowTest::aNameThatShowsNothingIsNoName()
{
    TestDb t;
    addSiteAndStock(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    BulkReceiptRegister window(t.db(), prompter, session, pickers());
    window.show();
    startUnpaid(window);
    window.placeEditor(0, R::kColName);
    auto* list = qobject_cast<QComboBox*>(window.lineEditor());
    QVERIFY(list);
    pasteInto(list, QStringLiteral("\u200B"));
    // Enter goes to the line edit inside the combo box, where the pasted text stands, so that the
    // name is committed as a typed one would be.
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    QCOMPARE(cell(window.findChild<QTableWidget*>("MSH"), 0, R::kColName), QString());
    prompter.expectInform(QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！"));
    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料入库表").toInt(), 0);
    // The count of 2 is the seeded catalogue: the refused name must not have been added there as a
    // new material.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料规格表").toInt(), 2);
}

// A click on a row below the lines tells which row it is and that it is
// empty; the receipt above it saves as it is.
void BulkReceiptWindowTest::aClickBelowTheLinesNamesTheEmptyRow()
{
    TestDb t;
    addSiteAndStock(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    BulkReceiptRegister window(t.db(), prompter, session, pickers());
    window.show();
    startUnpaid(window);
    typeLine(window, 0, "钢筋", "Φ12", "4", "3");
    auto* lines = window.findChild<QTableWidget*>("MSH");

    // Rows count from 0 in the grid and from 1 in the message, so row 1 is announced as 第2行.
    prompter.expectInform("第2行是空行：请选择品名或二级类别！");
    clickCell(lines, 1, R::kColLoads);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    QVERIFY(!window.lineEditor());

    // The save has to go through after that click: a row left half started by it would break the
    // rule that lines follow one another without gaps.
    prompter.expectAsk(BulkReceiptRegister::kAskPrint, false);
    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料入库表").toInt(), 1);
}

// The chosen supplier's plates, the plate's standard load (the last of the
// supplier's rows with it) and the supplier's agreed price before the stock
// average.
void BulkReceiptWindowTest::supplierVehiclesAndPricesFillTheLine()
{
    TestDb t;
    addSiteAndStock(t.db());
    // Supplier 7 bears the name that the picker returns; supplier 8 is there so that plates and
    // prices taken from the wrong supplier would show.
    t->exec("INSERT INTO 原材料供应商(编号, 类别, 供应商名称) VALUES (7, '10000', '宏达建材'), (8, '10000', '远方运输')");
    // Plate 鲁A123 stands twice under supplier 7, with loads 12.5 and 15, to settle which of the
    // two counts. 鲁B999 belongs to supplier 8 and must not be offered.
    t->exec("INSERT INTO 运输工具表(编号, 供应商编号, 运输工具, 车牌号, 标准货载) VALUES "
            "(1, 7, '货车', '鲁A123', 12.5), (2, 7, '货车', '鲁A456', 20), (3, 7, '挂车', '鲁A123', 15), "
            "(1, 8, '货车', '鲁B999', 30)");
    t->exec("INSERT INTO 材料价格表(编号, 供应商编号, 品名, 规格, 单位平均价格, 单位) VALUES "
            "(1, 7, '钢筋', 'Φ12', 2.8, '吨'), (1, 8, '水泥', 'P42.5', 280, '吨')");
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    BulkReceiptRegister window(t.db(), prompter, session, pickers());
    window.show();
    press(window, "添加");
    window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(0);
    window.findChild<QPushButton*>("CmdGys")->click();
    auto* lines = window.findChild<QTableWidget*>("MSH");

    choose(window, 0, R::kColName, "钢筋");
    choose(window, 0, R::kColSpec, "Φ12");
    // The agreed 2.8 has to win over the stock average of 2.5.
    QCOMPARE(cell(lines, 0, R::kColPrice), QString("2.8"));
    // The loads are in place before the plate is chosen, so filling in the plate's load also works
    // out the total: 2 × 15 = 30.
    lines->item(0, R::kColLoads)->setText("2");
    window.placeEditor(0, R::kColPlate);
    auto* plates = qobject_cast<QComboBox*>(window.lineEditor());
    QVERIFY(plates);
    QStringList listed;
    for (int i = 0; i < plates->count(); ++i)
        listed << plates->itemText(i);
    QVERIFY(!listed.contains("鲁B999"));
    QVERIFY(listed.contains("鲁A456"));
    choose(window, 0, R::kColPlate, "鲁A123");
    QCOMPARE(cell(lines, 0, R::kColLoadWeight), QString("15"));
    QCOMPARE(cell(lines, 0, R::kColQuantity), QString("30"));

    // Another supplier's price is not this one's: the stock average stands.
    choose(window, 1, R::kColName, "水泥");
    choose(window, 1, R::kColSpec, "P42.5");
    // The 280 is agreed with supplier 8, so the price for supplier 7 falls back to the 300 of the
    // stock row.
    QCOMPARE(cell(lines, 1, R::kColPrice), QString("300"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// 总量 typed before a supplier is chosen, then Enter: the reminder is a real
// message box that takes the focus; afterwards the line is still there and
// the 单价 editor still takes typing.
void BulkReceiptWindowTest::supplierReminderKeepsTheLineEditable()
{
    TestDb t;
    addSiteAndStock(t.db());
    const common::Session session = clerk();
    ModalPrompter prompter;
    BulkReceiptRegister window(t.db(), prompter, session, pickers());
    window.show();
    // The test is about focus moving to a box and back, so the window must be active before
    // anything is typed.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    press(window, "添加");
    window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(0);
    choose(window, 0, R::kColName, "钢筋");
    choose(window, 0, R::kColSpec, "Φ12");
    auto* lines = window.findChild<QTableWidget*>("MSH");

    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                      lines->visualRect(lines->model()->index(0, R::kColQuantity)).center());
    QLineEdit* edit = numberEditor(window);
    QVERIFY(edit);
    QTest::keyClicks(edit, "5");
    // Scripted before Enter, because the key moves the editor to the price cell and that move
    // raises the reminder.
    prompter.expectInform(BulkReceiptRegister::kChooseSupplier);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    // Fetched again after the box, as the editor on the price cell need not be the object that
    // took the quantity.
    edit = numberEditor(window);
    QVERIFY(edit && edit->isVisible());
    QCOMPARE(lines->currentColumn(), int(R::kColPrice));
    // Selects the price already offered, so that the 3 replaces it and the amount becomes 5 × 3 =
    // 15.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "3");
    QCOMPARE(QStringList({cell(lines, 0, R::kColName), cell(lines, 0, R::kColQuantity), cell(lines, 0, R::kColPrice),
                          cell(lines, 0, R::kColAmount)}),
             QStringList({"钢筋", "5", "3", "15"}));
}

void BulkReceiptWindowTest::amountTotalFollowsTyping()
{
    TestDb t;
    addSiteAndStock(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    BulkReceiptRegister window(t.db(), prompter, session, pickers());
    window.show();
    press(window, "添加");
    window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(0);
    window.findChild<QPushButton*>("CmdGys")->click();
    auto* total = window.findChild<QLineEdit*>("Txt2");
    auto* lines = window.findChild<QTableWidget*>("MSH");

    typeLine(window, 0, "钢筋", "Φ12", "4", "3");
    QCOMPARE(total->text(), QString("12"));
    typeLine(window, 1, "水泥", "P42.5", "2", "300");
    // 12 from the first line and 2 × 300 = 600 from the second.
    QCOMPARE(total->text(), QString("612"));
    // Typing over 总量 again: the total follows before the line is left.
    window.placeEditor(0, R::kColQuantity);
    // The editor opens with its content selected, so 10 replaces the 4. The line becomes 10 × 3 =
    // 30 and the total 30 + 600 = 630, with no Enter sent.
    QTest::keyClicks(numberEditor(window), "10");
    QCOMPARE(cell(lines, 0, R::kColAmount), QString("30"));
    QCOMPARE(total->text(), QString("630"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void BulkReceiptWindowTest::aLineAmountIsKeptToTheFen_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("typed: 2.333 t at 4200.127") << true;
    // A receipt an older build stored finer than the fen, saved again from
    // the window after a change of its remark.
    QTest::newRow("an older receipt saved again") << false;
}

// A line's 金额 is money: 2.333 × 4200.127 is 9798.90 on the screen, in
// the stored line, in the stock's value and in the receipt found again.
void BulkReceiptWindowTest::aLineAmountIsKeptToTheFen()
{
    // Both rows must end with the same stored figures; they differ only in whether the receipt is
    // typed in the window or inserted by SQL and then saved again.
    QFETCH(bool, typed);
    TestDb t;
    addSiteAndStock(t.db());
    common::Session session = clerk();
    ScriptedPrompter prompter;
    materials::BulkReceiptLinks links = pickers();
    links.findReceipts = finderOver(t.db(), session, prompter);
    BulkReceiptRegister window(t.db(), prompter, session, links);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* lines = window.findChild<QTableWidget*>("MSH");
    auto* total = window.findChild<QLineEdit*>("Txt2");
    const auto findTodays = [&] { openTodaysReceipt(window, prompter, t->serverToday()); };

    if (typed) {
        startUnpaid(window);
        typeLine(window, 0, "钢筋", "Φ12", "2.333", "4200.127");
        typeLine(window, 1, "水泥", "P42.5", "5", "900.25");
        QCOMPARE(cell(lines, 0, R::kColAmount), QString("9798.9"));
        QCOMPARE(cell(lines, 1, R::kColAmount), QString("4501.25"));
        // The total adds the rounded amounts: 9798.90 + 4501.25 = 14300.15.
        QCOMPARE(total->text(), QString("14300.15"));
    } else {
        t->exec("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 总量, 单价, 金额, 单位, 工地名称, 采购人, 制单人, "
                "付款标志, 库房名称, 类别2, 状态, 级别) VALUES "
                "('DR0001', ?, '宏达建材', '钢筋', 'Φ12', 2.333, 4200.127, 9798.896291, '吨', '一号工地', '李四', '张三', "
                "'未付', '一号库', '', 1, 0), "
                "('DR0001', ?, '宏达建材', '水泥', 'P42.5', 5, 900.25, 4501.25, '吨', '一号工地', '李四', '张三', "
                "'未付', '一号库', '', 1, 0)",
                {t->serverToday(), t->serverToday()});
        // The inserted receipt bypassed the window, so its quantities and amounts are added to the
        // stock by hand, the first unrounded as stored. Saving again must then exchange
        // 9798.896291 for 9798.9; without this step the final stock value would not come to 25 +
        // 9798.9.
        t->exec("UPDATE 材料规格表 SET 数量 = 数量 + 2.333, 金额 = 金额 + 9798.896291 WHERE 编号 = 1");
        t->exec("UPDATE 材料规格表 SET 数量 = 数量 + 5, 金额 = 金额 + 4501.25 WHERE 编号 = 2");
        findTodays();
        QCOMPARE(cell(lines, 0, R::kColName), QString("钢筋"));
        // The lines themselves are not edited, so the rounding cannot come from typing in a cell.
        typeCommitted(window.findChild<QWidget*>("Txt3"), QStringLiteral("补录"));
    }
    prompter.expectAsk(BulkReceiptRegister::kAskPrint, false);
    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));

    const platform::Rows stored = t->query("SELECT 金额 FROM 材料入库表 ORDER BY 行ID");
    // Still two rows after the second save: the old lines are replaced, not joined by new ones.
    QCOMPARE(stored.size(), 2);
    // QCOMPARE on doubles allows only a tiny relative difference, so an amount left at 9798.896291
    // would fail here.
    QCOMPARE(stored.at(0, 0).toDouble(), 9798.9);
    QCOMPARE(stored.at(1, 0).toDouble(), 4501.25);
    QCOMPARE(t->scalar("SELECT 金额 FROM 材料规格表 WHERE 编号 = 1").toDouble(), 25 + 9798.9);

    findTodays();
    QCOMPARE(cell(lines, 0, R::kColAmount), QString("9798.9"));
    QCOMPARE(total->text(), QString("14300.15"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The loads are put into the SQL text as they stand, so NULL becomes the keyword and the column
// holds no value, which is a different case from a stored 0.
void BulkReceiptWindowTest::aStoredReceiptWalkedThroughIsUnchanged_data()
{
    QTest::addColumn<QString>("loads");    // 车数 as stored
    QTest::addColumn<bool>("emptied");     // the clerk deletes what 车数 shows
    QTest::addColumn<QString>("leaving");  // Esc, 重置 or the title bar's close

    QTest::newRow("no loads stored, Esc") << "NULL" << false << "Esc";
    QTest::newRow("0 loads, 重置") << "0" << false << "重置";
    QTest::newRow("0 loads emptied, close") << "0" << true << "close";
    QTest::newRow("no loads stored, emptied, Esc") << "NULL" << true << "Esc";
}

// A receipt of a supplier who counts no loads: 总量 typed, 车数 0 or
// never stored. The clerk opens it from the list, clicks its 车数 and
// Enters on (or empties the 0 shown first): 总量 and 金额 stay as stored,
// and leaving asks nothing, since nothing he could save differs.
void BulkReceiptWindowTest::aStoredReceiptWalkedThroughIsUnchanged()
{
    QFETCH(QString, loads);
    QFETCH(bool, emptied);
    QFETCH(QString, leaving);
    TestDb t;
    addSiteAndStock(t.db());
    t->exec("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 工地名称, 采购人, "
            "制单人, 付款标志, 库房名称, 类别2, 状态, 级别) VALUES ('DR0001', ?, '宏达建材', '钢筋', 'Φ12', "
                + loads + ", 50, 3, 150, '吨', '一号工地', '李四', '张三', '未付', '一号库', '', 1, 0)",
            {t->serverToday()});
    common::Session session = clerk();
    ScriptedPrompter prompter;
    materials::BulkReceiptLinks links = pickers();
    links.findReceipts = finderOver(t.db(), session, prompter);
    BulkReceiptRegister window(t.db(), prompter, session, links);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* lines = window.findChild<QTableWidget*>("MSH");
    openTodaysReceipt(window, prompter, t->serverToday());
    // The total of 50 does not follow from the loads. Working the line out again from 0 loads or
    // an empty load would turn it into 0, and the amount of 150 with it.
    QCOMPARE(cell(lines, 0, R::kColQuantity), QString("50"));

    clickCell(lines, 0, R::kColLoads);
    QLineEdit* loadsEditor = numberEditor(window);
    QVERIFY(loadsEditor);
    if (emptied)
        QTest::keyClick(loadsEditor, Qt::Key_Backspace);   // what it shows is selected
    QTest::keyClick(loadsEditor, Qt::Key_Return);
    QVERIFY(qobject_cast<QComboBox*>(window.lineEditor()));   // on to 车牌号
    // This Escape goes to the open drop-down and ends the line entry; the one sent to the grid
    // further down is what leaves the window.
    QTest::keyClick(window.lineEditor(), Qt::Key_Escape);
    QCOMPARE(QStringList({cell(lines, 0, R::kColQuantity), cell(lines, 0, R::kColAmount)}), QStringList({"50", "150"}));
    // Emptying a stored 0, or passing over a value that was never stored, must not count as a
    // change.
    QVERIFY(!window.hasUnsavedChanges());

    if (leaving == "Esc")
        QTest::keyClick(lines, Qt::Key_Escape);
    else if (leaving == "close")
        window.close();
    else
        press(window, "重置");
    // Nothing was scripted for leaving, since a receipt without changes should close or reset with
    // no question.
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    // 重置 keeps the window open, while Esc and the title bar's close both take it off the screen.
    QCOMPARE(window.isVisible(), leaving == "重置");
    QCOMPARE(t->scalar("SELECT 总量 FROM 材料入库表").toDouble(), 50.0);
}

// The test class is declared in a .cpp, so the moc output included after this line has to be
// compiled with it; otherwise its meta-object would be missing at link time.
QUARROW_TEST(BulkReceiptWindowTest)
#include "bulk_receipt_window_test.moc"
