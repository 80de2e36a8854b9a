/*
 * Drives the direct delivery window with simulated clicks and keys, in its bulk and its sundry
 * kind, and checks what a clerk would see and what reaches the tables. Every test seeds a fresh
 * TestDb, opens a window on it with fixed picker answers, and fills header boxes and grid cells
 * through the helpers at the top. Messages and questions go through a ScriptedPrompter: the
 * expected ones are queued before the click that raises them, and done() is checked afterwards.
 * Results are then read back from grid cells, from header boxes or by SQL on the same database.
 */
#include "common/session.h"
#include "finder_answers.h"
#include "materials/direct_delivery_window.h"
#include "common/fund_ledger.h"
#include "scripted_prompter.h"
#include "register_grants.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using materials::DirectDeliveryWindow;
using materials::LineField;

namespace {

// One site that works without plans, one store listing 钢筋 under both classes.
void addSiteAndStore(platform::Db& db)
{
    // This flow value makes the site work without plans. The plan test adds a second site with the
    // opposite value instead of changing this one.
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程) VALUES (1, '一号工地', '不根据采购计划入库')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    // The two rows differ in class and stock, so the same typed material serves both kinds of
    // window. Their quantities, 10 and 0, are the total the bulk test later compares the stock
    // with.
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 10, 2.5, 25), "
            "(2, '零星材料', '', '钢筋', 'Φ12', '吨', 1, 0, 2.5, 0)");
}

// The session must agree with addSiteAndStore: the same site name, and store number 1, which is
// 一号库. A test that works at another site has to add it to the sites itself.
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

// Stands in for the picking dialogs with fixed answers. The two links differ in shape: pickSite
// writes into the window it is given, while pickSupplier hands back a name for the window to use.
materials::DirectDeliveryLinks pickers()
{
    materials::DirectDeliveryLinks links;
    links.pickSite = [](QWidget& window) { window.findChild<QComboBox*>("Cmb0")->setEditText("一号工地"); };
    links.pickSupplier = [](QWidget&) { return std::optional<QString>("宏达建材"); };
    return links;
}

// The action is looked up by object name, which equals its caption, among the children of the
// toolbar. The click lands on the action's button instead of calling trigger(), so it takes the
// path of a user's click.
void press(QWidget& window, const char* caption)
{
    auto* toolbar = window.findChild<QToolBar*>("Toolbar1");
    QTest::mouseClick(toolbar->widgetForAction(toolbar->findChild<QAction*>(QString::fromUtf8(caption))),
                      Qt::LeftButton);
}

// Digits by their keys, other text as the input method commits it.
void typeKeys(QWidget* box, const QString& text)
{
    // A single character at or above 128 sends the whole text down the commit path: "Φ12" is
    // committed in one piece, while "P42.5" and "30" are typed key by key.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(box, text);
    else
        typeCommitted(box, text);
}

// The cell must already hold an item, because the click point is the centre of that item's
// rectangle. Scrolling comes first, since the rectangle is in viewport coordinates and a cell out
// of view could not be hit.
void clickCell(QTableWidget* grid, int row, int column)
{
    grid->scrollToItem(grid->item(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
    // Lets the events posted by the click run, so that callers find the editor when they ask for
    // the focus widget.
    QCoreApplication::processEvents();
}

// Types into the editor the click laid over the cell, then Enter.
void typeInto(QTableWidget* grid, int row, int column, const QString& keys)
{
    clickCell(grid, row, column);
    // The editor is found by focus alone, so this works for whichever widget the window lays over
    // the cell, a list or a plain box.
    QWidget* editor = QApplication::focusWidget();
    // On failure this macro returns from the helper, not from the test that called it; the failure
    // is recorded, and later checks in the test may fail as a result.
    QVERIFY2(editor, "no editor took the focus");
    // Old content has to go first, or the keys would be added to it. An editable list holds the
    // focus itself and is cleared through its inner line edit; in a plain box the selected text is
    // replaced by the first key.
    if (auto* list = qobject_cast<QComboBox*>(editor))
        list->lineEdit()->clear();
    else if (auto* text = qobject_cast<QLineEdit*>(editor))
        text->selectAll();
    typeKeys(editor, keys);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// A cell without an item and a cell with empty text both read as an empty string, so comparisons
// with a blank cell do not tell the two apart.
QString cell(QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Picks an entry of the list laid over the cell.
void pickFromList(QTableWidget* grid, int row, int column, const QString& text)
{
    clickCell(grid, row, column);
    QWidget* focus = QApplication::focusWidget();
    auto* list = qobject_cast<QComboBox*>(focus);
    // The long message is for diagnosis: it names the widget that had the focus, the entries the
    // list offered and the name typed in the row, on which the offered specifications may depend.
    QVERIFY2(list && list->findText(text) >= 0,
             qPrintable(text + " in " + (focus ? focus->metaObject()->className() : "none") + " / "
                        + (list ? QStringList([&] { QStringList l; for (int i = 0; i < list->count(); ++i) l << list->itemText(i); return l; }()).join(',') : QString())
                        + " name cell " + cell(grid, row, 0)));
    // As a click in the open drop-down chooses it.
    list->setCurrentIndex(list->findText(text));
    // setCurrentIndex does not emit textActivated, which Qt reserves for choices made by the user,
    // so the signal is sent by hand for code that listens to it.
    Q_EMIT list->textActivated(text);
    QCoreApplication::processEvents();
}


// Unlike typeInto, this neither clears the box nor presses Enter: the text is added to what the
// box already holds, so it suits boxes that are still empty.
void typeHeader(QWidget& window, const char* name, const QString& text)
{
    auto* box = window.findChild<QComboBox*>(name);
    box->lineEdit()->setFocus();
    typeKeys(box->lineEdit(), text);
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data is not a test but fills the table
// for the slot of the same name, which then runs once per row, so the two names must be kept in
// step. As Q_OBJECT stands in a .cpp file, the moc output is included at the end.
class DirectDeliveryWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bulkDeliveryTypedSavedAndFound();
    void sundryLinesNeedPaymentWayAndNoTwins();
    void contractWithoutPlanReplacesTheLines_data();
    void contractWithoutPlanReplacesTheLines();
    void typedAmountAfterEnter_data();
    void typedAmountAfterEnter();
    void typedSpecTakesItsPrice();
    void aDeliveryWaitingForReviewSaysWhyNoPrint_data();
    void aDeliveryWaitingForReviewSaysWhyNoPrint();
    void sundryPlanFillsItsOpenLines_data();
    void sundryPlanFillsItsOpenLines();
    void sundryWindowShowsItsOwnNotes_data();
    void sundryWindowShowsItsOwnNotes();
    void anEmptyRecipientIsNamed_data();
    void anEmptyRecipientIsNamed();
};

namespace {

// Maps the "kind" column of the data tables to a window specification. Any text other than "bulk"
// gives the sundry one, so a misspelt kind would silently test that window.
const materials::DirectDeliveryWindowSpec& windowOf(const QString& kind)
{
    return kind == "bulk" ? materials::bulkDirectDeliveryWindow() : materials::sundryDirectDeliveryWindow();
}

// 添加, unpaid, the supplier picked: lines may be typed.
void startUnpaid(DirectDeliveryWindow& window)
{
    press(window, "添加");
    window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(0);   // 未付
    // The pickSupplier link answers this click with 宏达建材. Tests that seed contracts or supplier
    // prices must use the same name, or the window would find nothing for them.
    QTest::mouseClick(window.findChild<QPushButton*>("CmdGys"), Qt::LeftButton);
}

} // namespace

// A delivery typed as a clerk does: the new material is added to the
// catalogue on Yes, asked before anything is stored; the saved delivery is
// found again with its lines and may be printed.
void DirectDeliveryWindowTest::bulkDeliveryTypedSavedAndFound()
{
    TestDb t;
    addSiteAndStore(t.db());
    common::Session session = clerk();
    ScriptedPrompter prompter;
    materials::DirectDeliveryLinks links = pickers();
    // The finder works on the same database, session and prompter as the window, so its dialog can
    // be scripted below and it sees the delivery this test saves.
    links.findDeliveries = finderOver(t.db(), session, prompter);
    DirectDeliveryWindow window(materials::bulkDirectDeliveryWindow(), t.db(), prompter, session, links);
    window.show();
    QCOMPARE(window.objectName(), names::window::kBulkDirectDeliveries);
    auto* lines = window.findChild<QTableWidget*>("MSH");
    // Column numbers are asked of the window because the two kinds lay out their grids
    // differently: 11 columns here, 8 in the sundry grid.
    const int name = window.column(LineField::Name), spec = window.column(LineField::Spec),
              loads = window.column(LineField::Loads), load = window.column(LineField::LoadWeight),
              quantity = window.column(LineField::Quantity), price = window.column(LineField::Price),
              amount = window.column(LineField::Amount), store = window.column(LineField::Store);
    QCOMPARE(lines->columnCount(), 11);

    press(window, "添加");
    QVERIFY(window.findChild<QLineEdit*>("Txt0")->text().startsWith("DZJ"));
    // No one typed the site: the pickSite link filled it in while 添加 was handled.
    QCOMPARE(window.findChild<QComboBox*>("Cmb0")->currentText(), QString("一号工地"));
    window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(0);   // 未付
    QTest::mouseClick(window.findChild<QPushButton*>("CmdGys"), Qt::LeftButton);
    for (const auto& [box, text] : {std::pair{"Cmb3", "李四"}, std::pair{"Cmb4", "木工班"}, std::pair{"Cmb5", "王五"},
                                    std::pair{"Cmb6", "基础"}})
        typeHeader(window, box, QString::fromUtf8(text));

    typeInto(lines, 0, name, "钢筋");
    // Choosing from the list, not typing, brings the unit and the price along from the seeded 大材
    // row: 吨 and 2.5.
    pickFromList(lines, 0, spec, "Φ12");
    QCOMPARE(cell(lines, 0, spec) + "/" + cell(lines, 0, window.column(LineField::Unit)), QString("Φ12/吨"));
    QCOMPARE(cell(lines, 0, price), QString("2.5"));   // the catalogue's average
    typeInto(lines, 0, store, "一号库");
    typeInto(lines, 0, loads, "2");
    typeInto(lines, 0, load, "30");
    // Loads times load weight gives the quantity: 2 × 30 = 60.
    QCOMPARE(cell(lines, 0, quantity), QString("60"));
    QCOMPARE(cell(lines, 0, amount), QString());   // until the price is typed
    typeInto(lines, 0, price, "2.5");
    // Typing the price completes the line, even though it is the figure already shown: 60 × 2.5 =
    // 150.
    QCOMPARE(cell(lines, 0, amount), QString("150"));
    // 水泥 is not in the seeded catalogue, which is what raises the question on saving. This line
    // also types its quantity directly, without loads: 4 × 300 = 1200.
    typeInto(lines, 1, name, "水泥");
    typeInto(lines, 1, spec, "P42.5");
    typeInto(lines, 1, store, "一号库");
    typeInto(lines, 1, quantity, "4");
    typeInto(lines, 1, price, "300");
    QCOMPARE(cell(lines, 1, amount), QString("1200"));

    // Both answers are queued before the click because the save asks while the click is being
    // handled. The first Yes lets the material be added; the No ends the save without printing.
    prompter.expectAsk("库房中没有:水泥,P42.5", true).expectAsk("是否打印直进直出单据", false);
    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    // A successful save leaves an empty grid, so the lines read further down must come from the
    // database and not from what was typed.
    QVERIFY(cell(lines, 0, name).isEmpty());
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料规格表 WHERE 品名 = '水泥' AND 类别 = '大材'").toInt(), 1);
    // The seeds hold 10 and 0, so a sum of 10 shows that neither the 60 nor the 4 was booked into
    // the store, and that the new catalogue row brought no stock.
    QCOMPARE(t->scalar("SELECT SUM(数量) FROM 材料规格表").toDouble(), 10.0);   // no stock moved

    // The day is the database server's, not the local clock's, so the search agrees with the
    // server when the two differ.
    const QString today = t->serverToday().toString("yyyy-M-d");
    prompter.expectDialog(names::window::kDocumentFinder, searchBetween(today, today));
    press(window, "查找");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    auto* list = window.findChild<QTableWidget*>("MSF");
    // The delivery has two lines but appears once, since the finder lists deliveries and not their
    // lines.
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 13), QString("木工班"));
    QCoreApplication::processEvents();
    // The point is computed once, after pending events have run, and used for both the click that
    // selects the row and the double click that opens it.
    const QPoint row = list->visualItemRect(list->item(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    // The load weight of 30 comes back beside the quantity of 60, so the truck figures are stored
    // and not just their product.
    QCOMPARE(QStringList({cell(lines, 0, quantity), cell(lines, 0, load), cell(lines, 1, name)}),
             QStringList({"60", "30", "水泥"}));
    // The total covers both lines: 150 + 1200 = 1350.
    QCOMPARE(window.findChild<QLineEdit*>("Txt2")->text(), QString("1350"));
    QCOMPARE(window.findChild<QComboBox*>("Cmb5")->currentText(), QString("王五"));
    auto* toolbar = window.findChild<QToolBar*>("Toolbar1");
    QVERIFY(toolbar->findChild<QAction*>("保存")->isEnabled());
    QVERIFY(toolbar->findChild<QAction*>("打印")->isEnabled());
}

// The sundry grid has no trucks; a paid delivery's lines wait for the way
// of payment; one material on two lines is refused before anything is stored.
void DirectDeliveryWindowTest::sundryLinesNeedPaymentWayAndNoTwins()
{
    TestDb t;
    addSiteAndStore(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    DirectDeliveryWindow window(materials::sundryDirectDeliveryWindow(), t.db(), prompter, session, pickers());
    window.show();
    auto* lines = window.findChild<QTableWidget*>("MSH");
    QCOMPARE(lines->columnCount(), 8);
    // column() answers -1 for a field the grid does not have, so callers must not use its result
    // as an index unchecked.
    QCOMPARE(window.column(LineField::Loads), -1);
    const int name = window.column(LineField::Name), spec = window.column(LineField::Spec),
              quantity = window.column(LineField::Quantity), store = window.column(LineField::Store);

    press(window, "添加");
    QVERIFY(window.findChild<QLineEdit*>("Txt0")->text().startsWith("LZJ"));
    window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(1);   // 已付
    QTest::mouseClick(window.findChild<QPushButton*>("CmdGys"), Qt::LeftButton);
    prompter.expectInform(DirectDeliveryWindow::kChoosePaymentWay);
    // Only a click, not typeInto, because the window is expected to answer with a message here and
    // typeInto insists on an editor.
    clickCell(lines, 0, name);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    window.findChild<QComboBox*>("CmbFkFs")->setCurrentText("现金");
    typeHeader(window, "Cmb3", "李四");
    // Both rows agree in name, specification and store, the quantity included, so they are twins
    // by any of these.
    for (int row : {0, 1}) {
        typeInto(lines, row, name, "钢筋");
        typeInto(lines, row, spec, "Φ12");
        typeInto(lines, row, store, "一号库");
        typeInto(lines, row, quantity, "3");
    }
    // The message joins name and specification without a space, and it is the only prompt
    // scripted: the save is expected to stop here and not go on to the print question.
    prompter.expectInform("材料‘钢筋Φ12’重复,请检查!");
    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 零星材料直进直出表").toInt(), 0);
}

void DirectDeliveryWindowTest::contractWithoutPlanReplacesTheLines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("bulk") << "bulk";
    QTest::newRow("sundry") << "sundry";
}

// Without a plan a chosen contract's lines replace what was typed: a line
// left over would be saved and paid with them. A contract line without a
// unit names "无".
void DirectDeliveryWindowTest::contractWithoutPlanReplacesTheLines()
{
    QFETCH(QString, kind);
    TestDb t;
    addSiteAndStore(t.db());
    t->exec("INSERT INTO 供销合同表(编号, 乙方, 状态, 结算标志) VALUES ('HT1', '宏达建材', 1, 0)");
    // One contract carries a line of each class, both 2 × 3 = 6. Each window should take only the
    // line of its own class, which shows as a total of 6 rather than 12 and an empty second row.
    t->exec("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) VALUES "
            "('HT1', '大材', '钢筋', 'Φ12', NULL, 2, 3, 6), ('HT1', '零星材料', '钢筋', 'Φ12', NULL, 2, 3, 6)");
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    DirectDeliveryWindow window(windowOf(kind), t.db(), prompter, session, pickers());
    window.show();
    auto* lines = window.findChild<QTableWidget*>("MSH");
    const int name = window.column(LineField::Name), quantity = window.column(LineField::Quantity);
    startUnpaid(window);
    // Two lines are typed against a contract that yields one: the first must be overwritten, and
    // the second, with its quantity of 7, must vanish.
    typeInto(lines, 0, name, "砂");
    typeInto(lines, 1, name, "水泥");
    typeInto(lines, 1, quantity, "7");

    driving::chooseInList(window, "Cmb7", "HT1");
    QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n')));
    QCOMPARE(QStringList({cell(lines, 0, name), cell(lines, 0, window.column(LineField::Unit)), cell(lines, 1, name),
                          cell(lines, 1, quantity)}),
             QStringList({"钢筋", "无", "", ""}));
    QCOMPARE(window.findChild<QLineEdit*>("Txt2")->text(), QString("6"));
}

void DirectDeliveryWindowTest::typedAmountAfterEnter_data()
{
    QTest::addColumn<QString>("kind");
    // The message expected for a wrong amount. A row without one marks the kind that raises no
    // message, and the test branches on that.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("bulk: a typed amount is refused as the save refuses it")
        << "bulk" << QStringLiteral("第1行金额与数量×单价（15）不符，请检查！");
    QTest::newRow("sundry: always quantity × price") << "sundry" << QString();
}

// While 金额 is typed it shows quantity × price, the figure the save takes;
// a bulk delivery's 保存 or Enter on another figure says why it cannot
// stand, stores nothing and keeps the editor open, a sundry one keeps the
// product.
void DirectDeliveryWindowTest::typedAmountAfterEnter()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    TestDb t;
    addSiteAndStore(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    DirectDeliveryWindow window(windowOf(kind), t.db(), prompter, session, pickers());
    window.show();
    auto* lines = window.findChild<QTableWidget*>("MSH");
    const int amountColumn = window.column(LineField::Amount);
    startUnpaid(window);
    typeInto(lines, 0, window.column(LineField::Name), "砂");
    typeInto(lines, 0, window.column(LineField::Quantity), "3");
    typeInto(lines, 0, window.column(LineField::Price), "5");
    QCOMPARE(cell(lines, 0, amountColumn), QString("15"));

    // The editor is kept in a variable instead of using typeInto, because the test looks at it
    // before and after Enter.
    clickCell(lines, 0, amountColumn);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "20");
    // The editor now holds 20 while the cell beneath still holds 3 × 5 = 15: typing alone does not
    // reach the cell.
    QCOMPARE(cell(lines, 0, amountColumn), QString("15"));
    if (!refusal.isEmpty()) {
        prompter.expectInform(refusal);
        press(window, "保存");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 大材直进直出表").toInt(), 0);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), QString("20"));
        // The same refusal is queued a second time, as 保存 used up the first and the Enter below
        // must raise its own.
        prompter.expectInform(refusal);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(cell(lines, 0, amountColumn), QString("15"));
    // The pointer is still used after Enter, so this relies on the window hiding its editor and
    // not deleting it.
    QCOMPARE(editor->isVisible(), !refusal.isEmpty());
    if (refusal.isEmpty())
        return;
    // The product typed is taken, and Enter walks on.
    editor->selectAll();
    QTest::keyClicks(editor, "15");
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(cell(lines, 0, amountColumn), QString("15"));
}

// A typed 规格 of a sundry delivery takes the supplier's price as a chosen
// one does, else the last delivery's on or before the date.
void DirectDeliveryWindowTest::typedSpecTakesItsPrice()
{
    TestDb t;
    addSiteAndStore(t.db());
    // The supplier's name is the one pickers() returns, and number 5 ties it to its row in the
    // price table.
    t->exec("INSERT INTO 原材料供应商(编号, 供应商名称) VALUES (5, '宏达建材')");
    t->exec("INSERT INTO 材料价格表(编号, 供应商编号, 品名, 规格, 单位平均价格) VALUES (1, 5, '元钉', '2寸', 12.5)");
    const QDate today = t->serverToday();
    // 4寸 is left out of the price table, so its price can come only from earlier deliveries.
    // Yesterday's is 6 and tomorrow's 7; taking the newest without regard to the date would give
    // 7.
    t->exec("INSERT INTO 零星材料直进直出表(编号, 日期, 品名, 规格, 单价) VALUES ('X1', ?, '元钉', '4寸', 6), "
            "('X2', ?, '元钉', '4寸', 7)",
            {today.addDays(-1).toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate)});
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    DirectDeliveryWindow window(materials::sundryDirectDeliveryWindow(), t.db(), prompter, session, pickers());
    window.show();
    auto* lines = window.findChild<QTableWidget*>("MSH");
    const int name = window.column(LineField::Name), spec = window.column(LineField::Spec),
              price = window.column(LineField::Price);
    startUnpaid(window);
    typeInto(lines, 0, name, "元钉");
    typeInto(lines, 0, spec, "2寸");
    typeInto(lines, 1, name, "元钉");
    typeInto(lines, 1, spec, "4寸");
    // Row 0 finds the supplier's price for 2寸, 12.5. Row 1 finds none for 4寸 and falls back to
    // yesterday's 6.
    QCOMPARE(QStringList({cell(lines, 0, price), cell(lines, 1, price)}), QStringList({"12.5", "6"}));
}

// A delivery saved at a site that reviews it offers no print and says why,
// in its own Part's words.
void DirectDeliveryWindowTest::aDeliveryWaitingForReviewSaysWhyNoPrint_data()
{
    QTest::addColumn<QString>("kind");
    // Serves twice: as the function name whose review level is set, and, with 表 added, as the name
    // of the table counted at the end.
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("message");
    QTest::newRow("bulk") << "bulk" << "大材直进直出" << "审核通过后方可以打印！";
    QTest::newRow("sundry") << "sundry" << "零星材料直进直出" << "审核通过后方可打印！";
}

void DirectDeliveryWindowTest::aDeliveryWaitingForReviewSaysWhyNoPrint()
{
    QFETCH(QString, kind);
    QFETCH(QString, function);
    QFETCH(QString, message);
    TestDb t;
    addSiteAndStore(t.db());
    t->exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ('一号工地', ?, 1)", {function});
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    DirectDeliveryWindow window(windowOf(kind), t.db(), prompter, session, pickers());
    window.show();
    auto* lines = window.findChild<QTableWidget*>("MSH");
    startUnpaid(window);
    for (const auto& [box, text] : {std::pair{"Cmb3", "李四"}, std::pair{"Cmb4", "木工班"}, std::pair{"Cmb5", "王五"},
                                    std::pair{"Cmb6", "基础"}})
        typeHeader(window, box, QString::fromUtf8(text));
    typeInto(lines, 0, window.column(LineField::Name), "钢筋");
    pickFromList(lines, 0, window.column(LineField::Spec), "Φ12");
    typeInto(lines, 0, window.column(LineField::Store), "一号库");
    typeInto(lines, 0, window.column(LineField::Quantity), "4");
    typeInto(lines, 0, window.column(LineField::Price), "2.5");
    // The message takes the place of the print question that the bulk test meets at a site without
    // review, so no expectAsk is queued.
    prompter.expectInform(message);
    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    // Waiting for review does not hold back the save: the single typed line is stored.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM " + function + "表").toInt(), 1);
}

// The sundry delivery of a plan-flow site: the plans its review level
// offers, and a chosen plan's lines that are still open at the quantity
// left after receipts and deliveries; a plan received in full says so.
void DirectDeliveryWindowTest::sundryPlanFillsItsOpenLines_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("plans");
    // JH2 is the one plan seeded as not reviewed, so it is offered at level 0 and drops out at
    // level 1.
    QTest::newRow("level 0: every plan of the site") << 0 << QStringList{"JH1", "JH2", "JH3"};
    QTest::newRow("level 1: passed plans only") << 1 << QStringList{"JH1", "JH3"};
}

void DirectDeliveryWindowTest::sundryPlanFillsItsOpenLines()
{
    QFETCH(int, level);
    QFETCH(QStringList, plans);
    TestDb t;
    addSiteAndStore(t.db());
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程) VALUES (2, '二号工地', '根据采购计划入库')");
    t->exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ('二号工地', '零星材料直进直出', ?)", {level});
    // What stays open of JH1 once the rows below are counted: 元钉 10 − 4 = 6, 安全帽 2 − 2 = 0, 手套 5 −
    // 0 = 5. JH3 is left with 1 − 1 = 0.
    t->exec("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 单位, 数量, 计划单价, 计划金额, 类别2) VALUES "
            "('JH1', '二号工地', '零星材料', '元钉', '2寸', '盒', 10, 2, 20, '五金'), "
            "('JH1', '二号工地', '零星材料', '安全帽', '红', '顶', 2, 30, 60, '劳保'), "
            "('JH1', '二号工地', '零星材料', '手套', '白', '双', 5, 3, 15, '劳保'), "
            "('JH2', '二号工地', '零星材料', '扫帚', '竹', '把', 3, 10, 30, ''), "
            "('JH3', '二号工地', '零星材料', '铁锹', '方', '把', 1, 40, 40, '')");
    t->exec("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) VALUES "
            "('JH1', '通过', '未审核', 1, 1), ('JH2', '未审核', '未审核', 0, 1), ('JH3', '通过', '未审核', 1, 1)");
    // Received: 4 元钉 by a receipt, the 安全帽 in full and the 铁锹 by
    // deliveries, one of them still waiting for its review.
    t->exec("INSERT INTO 零星材料入库表(编号, 计划编号, 品名, 规格, 数量, 金额, 状态) VALUES ('LR1', 'JH1', '元钉', '2寸', 4, 8, 1)");
    // LZ1 carries state 0 and LZ2 state 1, and both reduce what is open, so goods awaiting review
    // cannot be taken from the plan a second time.
    t->exec("INSERT INTO 零星材料直进直出表(编号, 计划编号, 品名, 规格, 数量, 金额, 状态) VALUES "
            "('LZ1', 'JH1', '安全帽', '红', 2, 60, 0), ('LZ2', 'JH3', '铁锹', '方', 1, 40, 1)");
    common::Session session = clerk();
    session.sites << QStringLiteral("二号工地");
    materials::DirectDeliveryLinks links = pickers();
    links.pickSite = [](QWidget& window) { window.findChild<QComboBox*>("Cmb0")->setEditText("二号工地"); };
    ScriptedPrompter prompter;
    DirectDeliveryWindow window(materials::sundryDirectDeliveryWindow(), t.db(), prompter, session, links);
    window.show();
    // Keys sent to the drop-down below need an active window, so the test waits for it before
    // going on.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    press(window, "添加");
    auto* planList = window.findChild<QComboBox*>("CmbJH");
    QVERIFY(planList->isVisible());
    QVERIFY(!window.findChild<QPushButton*>("CmdPl")->isVisible());
    QStringList offered;
    for (int i = 0; i < planList->count(); ++i)
        offered << planList->itemText(i);
    QCOMPARE(offered, plans);

    clickArrow(planList);
    QAbstractItemView* drop = planList->view();
    QTest::keyClick(drop, Qt::Key_Return);   // the first: JH1
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    auto* lines = window.findChild<QTableWidget*>("MSH");
    // Seven fields are joined by bars, so a blank row reads as six bars with nothing between them.
    const auto line = [&](int row) {
        QStringList cells;
        for (LineField f : {LineField::Name, LineField::Spec, LineField::Unit, LineField::Quantity, LineField::Price,
                            LineField::Amount, LineField::Subclass})
            cells << cell(lines, row, window.column(f));
        return cells.join(u'|');
    };
    // Amounts are worked out anew from the open quantity, 6 × 2 = 12, and not copied from the
    // plan's 20. The finished 安全帽 line leaves no gap: 手套 moves up to row 1, and 12 + 15 gives the
    // total of 27.
    QCOMPARE(line(0), QString("元钉|2寸|盒|6|2|12|五金"));
    QCOMPARE(line(1), QString("手套|白|双|5|3|15|劳保"));
    QCOMPARE(line(2), QString("||||||"));
    QCOMPARE(window.findChild<QLineEdit*>("Txt2")->text(), QString("27"));
    QCOMPARE(window.findChild<QComboBox*>("Cmb0")->currentText(), QString("二号工地"));

    prompter.expectInform(materials::ReceiptWindow::kPlanReceived);
    clickArrow(planList);
    // End reaches JH3 in both data rows, whether the list has three entries or two.
    QTest::keyClick(drop, Qt::Key_End);   // the last: JH3, delivered in full
    QTest::keyClick(drop, Qt::Key_Return);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    // Choosing a finished plan also clears the lines that JH1 had filled in, so they cannot be
    // saved under JH3.
    QCOMPARE(line(0), QString("||||||"));
}

// The sundry window's three notes under the lines, each on its line, in
// its own words (how to reach a delivery, whose deliveries may change, how
// Enter walks the figures), not the bulk window's note on trucks.
void DirectDeliveryWindowTest::sundryWindowShowsItsOwnNotes_data()
{
    // Counts from 0, as it indexes the split label text, while the notes number themselves from 1.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("note");
    QTest::newRow("1: find a delivery first")
        << 0 << "说明：1、如果想对一入库单进行修改删除或打印操作，则首先要通过查找功能将想要修改的入库单查找出来。";
    QTest::newRow("2: only the maker changes his own")
        << 1 << "2、用户只能修改或删除自己所填写的单据(审核通过或结算过的单据不能修改)，其它用户只有查看和打印的权限";
    QTest::newRow("3: Enter walks the figures") << 2 << "3、材料明细表中的 数量、单价和金额可以通过回车键切换及换行";
}

void DirectDeliveryWindowTest::sundryWindowShowsItsOwnNotes()
{
    QFETCH(int, line);
    QFETCH(QString, note);
    TestDb t;
    addSiteAndStore(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    DirectDeliveryWindow window(windowOf("sundry"), t.db(), prompter, session, pickers());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    press(window, "添加");
    QStringList shown;
    // The label is recognised by the opening of its third note and then split at line breaks.
    // Exactly three pieces means one visible label with one note per line; a second matching label
    // would raise the count.
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && label->text().contains(QStringLiteral("3、材料明细表")))
            shown << label->text().split(u'\n');
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(line), note);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(DirectDeliveryWindowTest)
void DirectDeliveryWindowTest::anEmptyRecipientIsNamed_data()
{
    // Holds the box's object name, used both to skip that box while typing and to find where the
    // focus should land.
    QTest::addColumn<QString>("left");   // the recipient box left empty
    QTest::addColumn<QString>("message");
    QTest::newRow("department") << "Cmb4" << "填写项目不能为空：领料部门！";
    QTest::newRow("picker") << "Cmb5" << "填写项目不能为空：领料人！";
    QTest::newRow("stage") << "Cmb6" << "填写项目不能为空：分部工程或工程进度！";
}

// A bulk delivery without one of the three who took it names that field
// and takes the clerk there; nothing is stored.
void DirectDeliveryWindowTest::anEmptyRecipientIsNamed()
{
    QFETCH(QString, left);
    QFETCH(QString, message);
    TestDb t;
    addSiteAndStore(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    DirectDeliveryWindow window(materials::bulkDirectDeliveryWindow(), t.db(), prompter, session, pickers());
    window.show();
    auto* lines = window.findChild<QTableWidget*>("MSH");
    startUnpaid(window);
    // Every box but the one under test is filled, so the message can be put down to that one
    // field.
    for (const auto& [box, text] : {std::pair{"Cmb3", "李四"}, std::pair{"Cmb4", "木工班"}, std::pair{"Cmb5", "王五"},
                                    std::pair{"Cmb6", "基础"}})
        if (left != QString::fromUtf8(box))
            typeHeader(window, box, QString::fromUtf8(text));
    typeInto(lines, 0, window.column(LineField::Name), "钢筋");
    pickFromList(lines, 0, window.column(LineField::Spec), "Φ12");
    typeInto(lines, 0, window.column(LineField::Store), "一号库");
    typeInto(lines, 0, window.column(LineField::Quantity), "4");

    prompter.expectInform(message);
    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 大材直进直出表").toInt(), 0);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    // The focus may sit on the list itself or on a widget inside it, such as its line edit. In the
    // second case the parent's object name is compared, so both count as having reached the field.
    QCOMPARE(focused == window.findChild<QComboBox*>(left) ? left : focused->parentWidget()->objectName(), left);
}

#include "direct_delivery_window_test.moc"
