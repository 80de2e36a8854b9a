/*
 * Runs the stock query against a database that each test builds for itself with addStock and reads
 * as the user keeper(). Some tests ask StockQueryStore directly and compare the lines and the
 * total. The others drive StockQueryWindow, finding its widgets by object name and reading the
 * grid, the printed PDF or the exported workbook. Messages and file names the window asks for are
 * scripted in a ScriptedPrompter before the button that raises them, and done() at the end shows
 * that none was left over. Expected numbers rest on the rows of addStock, so a change there
 * reaches nearly every test.
 */
#include "common/session.h"
#include "masterdata/stock_query_store.h"
#include "masterdata/stock_query_window.h"
#include "platform/xlsx.h"
#include "program_share.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QScrollBar>
#include <QToolBar>

using masterdata::StockQueryStore;
using masterdata::StockQueryWindow;

namespace {

// Stores 1 and 2 are the user's, 3 another keeper's. 钉子 has no quantity,
// 铁丝 none in stock, 水泥 is in store 3 only.
void addStock(platform::Db& db)
{
    // Store 3 exists in the table but not in keeper()'s stores, which lets the tests tell a store
    // out of reach from an unknown one.
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库'), (3, '外库')");
    // The rows take 编号 1 to 5 explicitly, and tests insert their own from 6 on, so a row added
    // here must not use those numbers. The NULL quantity, NULL amount, NULL price and the negative
    // stock are cases that the expectations below depend on.
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 10, 2.5, 25), "
            "(2, '零星材料', '五金', '钉子', '2寸', '斤', 1, NULL, 1, NULL), "
            "(3, '零星材料', '五金', '铁丝', '8#', '斤', 2, -1, 3, -3), "
            "(4, '大材', '', '钢筋', 'Φ12', '吨', 2, 4, NULL, 0), "
            "(5, '大材', '', '水泥', 'P42.5', '吨', 3, 4, 5, 20)");
}

// The stores listed here bound what a query may return. The personId also matters: the print test
// reads the table find000001, whose name ends in it.
common::Session keeper()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "李四";
    session.stores = {1, 2};
    return session;
}

// Triggers the action itself, so the window need not be shown. The action is looked up by object
// name, which has to equal the caption.
void press(QWidget& window, const char* caption)
{
    window.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(QString::fromUtf8(caption))->trigger();
}

// Sends a real mouse click to the button that the toolbar made for the action. The window must be
// shown first, so that the button has its place and size.
void clickTool(QWidget& window, const char* caption)
{
    auto* bar = window.findChild<QToolBar*>("Toolbar1");
    QWidget* button = bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption)));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Gives one text per row with the cells joined by '|', the running number first. It reads text()
// from each item, so a cell without an item would crash the test.
QStringList gridLines(QTableWidget* grid)
{
    QStringList lines;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->item(r, c)->text();
        lines << cells.join('|');
    }
    return lines;
}

} // namespace

// QTest calls filters() once for each row that filters_data() adds. Being declared in a .cpp file,
// the class needs the .moc include at the end.
class StockQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters_data();
    void filters();
    void linesAndTotal();
    void queryListsAndPrints();
    void exportWritesTheList();
    void exportNamedWithoutItsEndingIsAWorkbook();
    void namesAreListedInPinyinOrder();
    void columnsGetTheRoomTheirContentNeeds();
};

// Each row holds the six filter texts in the order query() takes them, then the 编号 expected, in
// the order of the list.
void StockQueryTest::filters_data()
{
    QTest::addColumn<QStringList>("filters");   // class, sub-class, name, spec, store, stock state
    QTest::addColumn<QStringList>("numbers");

    // By pinyin 钉子 (2) comes before 钢筋 (1 and 4) and 铁丝 (3). Row 5 is in store 3 and stays out
    // although nothing is filtered.
    QTest::newRow("none: the user's stores by name") << QStringList{"", "", "", "", "", ""}
                                                     << QStringList{"2", "1", "4", "3"};
    // Blanks around a filter text are dropped before it is compared; the store filter below shows
    // the same.
    QTest::newRow("class and sub-class") << QStringList{" 零星材料 ", "五金", "", "", "", ""} << QStringList{"2", "3"};
    QTest::newRow("name and spec") << QStringList{"大材", "", "钢筋", "Φ12", "", ""} << QStringList{"1", "4"};
    QTest::newRow("store") << QStringList{"", "", "", "", " 二号库 ", ""} << QStringList{"4", "3"};
    QTest::newRow("unknown store narrows nothing") << QStringList{"", "", "", "", "三号库", ""}
                                                   << QStringList{"2", "1", "4", "3"};
    // A known store outside the user's own gives an empty list, whereas the unknown name above is
    // ignored.
    QTest::newRow("another keeper's store") << QStringList{"", "", "", "", "外库", ""} << QStringList{};
    // Quantities 10 and 4 count as in stock; the NULL of row 2 and the -1 of row 3 do not.
    QTest::newRow("in stock") << QStringList{"", "", "", "", "", "仅显示有库存"} << QStringList{"1", "4"};
    // Row 3 with -1 is out of stock. Row 2 appears under neither state, so the two lists together
    // do not make up the full one.
    QTest::newRow("out of stock leaves rows without quantity")
        << QStringList{"", "", "", "", "", "仅显示无库存"} << QStringList{"3"};
    // An empty text means no filter, but a text of blanks does filter: trimmed, it asks for
    // materials whose class is empty, and addStock has none.
    QTest::newRow("blank class asks for the empty class") << QStringList{"  ", "", "", "", "", ""} << QStringList{};
}

void StockQueryTest::filters()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, numbers);
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    const masterdata::StockQueryResult result = StockQueryStore(t.db(), session).query(
        {filters[0], filters[1], filters[2], filters[3], filters[4], filters[5]});
    QStringList got;
    for (const masterdata::StockQueryLine& line : result.lines)
        got << line.number;
    // Comparing the lists checks the order as well as the rows found.
    QCOMPARE(got, numbers);
}

void StockQueryTest::linesAndTotal()
{
    TestDb t;
    addStock(t.db());
    // Three small values: rounding each running total to three decimals
    // would lose them all.
    t->exec("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(6, '大材', '砂', 'a', 2, 1, 0.0004, 0.0004), (7, '大材', '砂', 'b', 2, 1, 0.0004, 0.0004), "
            "(8, '大材', '砂', 'c', 2, 1, 0.0004, 0.0004)");
    const common::Session session = keeper();
    StockQueryStore store(t.db(), session);
    const masterdata::StockQueryResult sand = store.query({"", "", "砂", "", "", ""});
    QCOMPARE(sand.lines.size(), size_t(3));
    // Three times 0.0004 is 0.0012. Fifteen significant digits leave out the noise of binary
    // fractions but would show a real rounding.
    QCOMPARE(QString::number(sand.total, 'g', 15), QString("0.0012"));

    const masterdata::StockQueryResult all = store.query({"", "", "", "", "", ""});
    // By name in pinyin: 钉子, 钢筋 ×2, 砂 ×3, 铁丝.
    const masterdata::StockQueryLine& nails = all.lines.at(0);
    // A NULL quantity and a NULL amount are shown as "0", while the price of 1 stays.
    QCOMPARE(QStringList({nails.quantity, nails.storeName, nails.price, nails.value}), QStringList({"0", "一号库", "1", "0"}));
    QCOMPARE(all.lines.at(1).value, QString("25"));
    // Index 2 is row 4, the 钢筋 of 二号库, whose average price is NULL.
    QCOMPARE(all.lines.at(2).price, QString("0"));
    // The total is 0 + 25 + 0 + 0.0012 - 3 = 22.0012: the negative amount of 铁丝 is subtracted, not
    // skipped.
    QCOMPARE(QString::number(all.total, 'g', 15), QString("22.0012"));

    // The value is the stored amount: quantity × the rounded average price
    // would show 17649.996.
    t->exec("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(9, '大材', '石子', '5-10', 1, 12, 1470.833, 17650)");
    const masterdata::StockQueryResult gravel = store.query({"", "", "石子", "", "", ""});
    QCOMPARE(gravel.lines.at(0).value, QString("17650"));
    QCOMPARE(QString::number(gravel.total, 'g', 15), QString("17650"));
}

void StockQueryTest::queryListsAndPrints()
{
    ProgramShare share;
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    ScriptedPrompter prompter;
    // Meant for the first 打印, which is pressed while the grid is still empty. The second one must
    // print without a message.
    prompter.expectInform(StockQueryWindow::kNothingToPrint);
    QTemporaryDir folder;
    StockQueryWindow window(t.db(), prompter, session, {}, nullptr, [] { return false; });
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath("list.pdf")});
    auto* grid = window.findChild<QTableWidget*>("MSF");

    press(window, "打印");
    QVERIFY(!QFileInfo::exists(folder.filePath("list.pdf")));

    window.findChild<QComboBox*>("Cmb0")->setEditText("大材");
    press(window, "查询");
    QCOMPARE(gridLines(grid), QStringList({"1|1|大材|钢筋|Φ12|10|吨|一号库|2.5|25", "2|4|大材|钢筋|Φ12|4|吨|二号库|0|0"}));
    QCOMPARE(window.findChild<QLineEdit*>("Txt")->text(), QString("25"));
    QVERIFY(window.findChild<QComboBox*>("Cmb0")->currentText().isEmpty());   // ready for the next query

    // The class box is empty again by now, yet the print must hold the two listed rows and not the
    // user's four.
    press(window, "打印");
    QVERIFY(QFileInfo(folder.filePath("list.pdf")).size() > 0);
    // The print leaves its rows in this table, and ORDER BY ID reads them back in the order they
    // were written.
    const platform::Rows printed = t->query("SELECT 编号, 品名, 数量, 平均价格, 金额, 库房名称 FROM find000001 ORDER BY ID");
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed.row(0), QVariantList({"1", "钢筋", 10.0, 2.5, 25.0, "一号库"}));

    press(window, "清空");
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void StockQueryTest::exportWritesTheList()
{
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    QTemporaryDir folder;
    const QString path = folder.filePath("stock.xlsx");
    ScriptedPrompter prompter;
    // Answers are used up in this order. The empty file name stands for a cancelled dialog, after
    // which neither a file nor the message kExported may come.
    prompter.expectSaveFile("").expectSaveFile(path).expectInform(StockQueryWindow::kExported);
    StockQueryWindow window(t.db(), prompter, session);
    window.findChild<QComboBox*>("Cmb4")->setEditText("二号库");
    press(window, "查询");
    press(window, "数据导出");   // cancelled
    QVERIFY(!QFileInfo::exists(path));
    press(window, "数据导出");
    const auto sheet = platform::xlsx::readSheet(path, "结果");
    QVERIFY(sheet);
    // The heading row and the two materials of 二号库, 钢筋 before 铁丝.
    QCOMPARE(sheet->rows.size(), size_t(3));
    QCOMPARE(sheet->rows[0].at(1).toString(), QString("编号"));
    QCOMPARE(sheet->rows[2].at(3).toString(), QString("铁丝"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A name typed without ".xlsx" still gives a workbook Excel opens.
void StockQueryTest::exportNamedWithoutItsEndingIsAWorkbook()
{
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    QTemporaryDir folder;
    ScriptedPrompter prompter;
    // The file name has no ending here; the workbook is expected under the same name with ".xlsx"
    // added.
    prompter.expectSaveFile(folder.filePath("库存")).expectInform(StockQueryWindow::kExported);
    StockQueryWindow window(t.db(), prompter, session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QComboBox*>("Cmb4")->setEditText("二号库");
    clickTool(window, "查询");
    clickTool(window, "数据导出");
    // The file must not be left under the bare name as well.
    QVERIFY(!QFileInfo::exists(folder.filePath("库存")));
    QVERIFY(platform::xlsx::readSheet(folder.filePath("库存.xlsx"), "结果"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void StockQueryTest::namesAreListedInPinyinOrder()
{
    TestDb t;
    addStock(t.db());
    // Inserted in an order other than the expected one, so that a list in the order of 编号 would
    // fail.
    t->exec("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 库房编号, 数量) VALUES "
            "(6, '大材', '砖', 'a', 1, 1), (7, '大材', '木方', 'a', 1, 1), (8, '大材', '安全网', 'a', 1, 1)");
    const common::Session session = keeper();
    QStringList names;
    for (const masterdata::StockQueryLine& line : StockQueryStore(t.db(), session).query({"大材", "", "", "", "", ""}).lines)
        names << line.name;
    // In code-point order 木方 and 砖 would come before 钢筋.
    QCOMPARE(names, QStringList({"安全网", "钢筋", "钢筋", "木方", "砖"}));
}

void StockQueryTest::columnsGetTheRoomTheirContentNeeds()
{
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    ScriptedPrompter prompter;
    StockQueryWindow window(t.db(), prompter, session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // It opens on a 1440 × 900 screen with every column whole.
    QVERIFY2(window.width() <= 1400, qPrintable(QString::number(window.width())));
    auto* grid = window.findChild<QTableWidget*>("MSF");
    clickTool(window, "查询");
    QCOMPARE(grid->rowCount(), 4);
    // A scroll bar whose maximum is 0 has nothing to scroll, so the columns fit the width of the
    // grid.
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);

    // A long 规格 widens its column.
    const QString spec = QStringLiteral("HRB400E Φ12 长度9米 定尺 国标 含运费");
    // Written straight to the database, so the grid learns of it only through the next 查询.
    t->exec("UPDATE 材料规格表 SET 规格 = ? WHERE 编号 = 1", {spec});
    clickTool(window, "查询");
    // The cast is needed because QTableView makes sizeHintForColumn protected while the base class
    // has it public; the call still reaches the table's own version.
    for (int c = 0; c < grid->columnCount(); ++c)
        QVERIFY2(grid->columnWidth(c) >= static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c),
                 qPrintable(QString::number(c)));
    // Column 4 is 规格. Measuring the text itself checks the width without relying on the size hint.
    QVERIFY(grid->columnWidth(4) >= grid->fontMetrics().horizontalAdvance(spec));
}

QUARROW_TEST(StockQueryTest)
#include "stock_query_test.moc"
