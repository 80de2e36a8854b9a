#include "common/session.h"
#include "picking_window_driving.h"
#include "materials/material_windows.h"
#include "materials/sundry_issue_window.h"
#include "material_window_fixture.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>

using R = materials::SundryIssueRegister;

using namespace driving;
using namespace picking_window;
using namespace material_window_fixture;

namespace {

// One site with a department, a stage and a collector; 铁钉 under two
// sub-classes in 一号库 (the 劳保 one at an average of three decimals) and
// 手套 in 二号库.
void addSiteAndStock(platform::Db& db)
{
    addSite(db, "木工班", "基础");
    addStockRows(db,
                 "(1, '零星材料', '五金', '铁钉', '2寸', '个', 1, 20, 200, 10), "
                 "(2, '零星材料', '劳保', '铁钉', '2寸', '个', 1, 8, 27.648, 3.456), "
                 "(3, '零星材料', '', '手套', '棉', '双', 2, 30, 90, 3)");
}

struct Program : RegisteredWindow<R> {
    Program() : RegisteredWindow(addSiteAndStock, storekeeper()) {}
};

// Opens a list cell by a click and types its text, then Enter.
void typeCell(R& window, QTableWidget* grid, int row, int column, const QString& text)
{
    clickCell(grid, row, column);
    auto* list = qobject_cast<QComboBox*>(window.lineEditor());
    QVERIFY2(list, qPrintable(QString("no list editor on %1,%2").arg(row).arg(column)));
    list->lineEdit()->selectAll();
    typeCommitted(list->lineEdit(), text);
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

QString editorText(const R& window)
{
    auto* edit = qobject_cast<QLineEdit*>(window.lineEditor());
    return edit ? edit->text() : QStringLiteral("<no editor>");
}

// Types a line's store, sub-class, name, 规格 and unit.
void typeMaterial(Program& p, int row, const QStringList& cells)
{
    auto* lines = child<QTableWidget>(*p.window, "MSH");
    for (int c = 0; c < cells.size(); ++c)
        typeCell(*p.window, lines, row, c, cells[c]);
}

} // namespace

class SundryIssueWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedIssueIsSavedFoundAndShown();
    void missingStockRowIsAskedAndRefused();
    void quantityIsTheLinesOwnRowsAndAboveNothing();
    void deletedIssueLeavesTheList();
    void amountIsKeptToTheFen_data() { addAmountsToTheFenRows(); }
    void amountIsKeptToTheFen();
};

// 添加, the header and a line typed by keys: the quantity and price cells
// offer what the line's own stock row holds; 保存 takes it out of stock at
// the full average price, whatever the cells show of it, and its voucher
// prints from the stored rows; 查找 through the finder and a double-click
// show it again.
void SundryIssueWindowTest::typedIssueIsSavedFoundAndShown()
{
    ProgramShare share;
    Program p;
    R& window = *p.window;
    QTemporaryDir folder;
    const QString pdf = folder.filePath("voucher.pdf");
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    auto* lines = child<QTableWidget>(window, "MSH");

    startNewIssue(*p.window);
    QVERIFY(child<QLineEdit>(window, "Txt0")->text().startsWith("LC"));
    QCOMPARE(child<QLineEdit>(window, "Txt3")->text(), QString("张三"));
    typeMaterial(p, 0, {"一号库", "劳保", "铁钉", "2寸", "个"});
    clickCell(lines, 0, R::kColQuantity);
    QCOMPARE(editorText(window), QString("8"));   // the 劳保 row, not the 五金 one
    typeAndEnter(window, "3");
    QCOMPARE(editorText(window), QString("3.456"));
    typeAndEnter(window, {});
    QCOMPARE(editorText(window), QString("10.37"));
    typeAndEnter(window, {});
    // The editors held the plain numbers; the cells show them with two
    // decimals and keep the plain numbers as their values.
    QCOMPARE(line(lines, 0).mid(5), QStringList({"3", "3.46", "10.37"}));
    QCOMPARE(lines->item(0, R::kColPrice)->data(Qt::EditRole).toString(), QString("3.456"));
    QCOMPARE(lines->item(0, R::kColAmount)->data(Qt::EditRole).toString(), QString("10.37"));

    p.prompter.expectAsk(R::kAskPrint, true);
    p.prompter.expectDialog(names::window::kPaperChoice, [](QDialog&) { return int(QDialog::Accepted); });
    clickTool(window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    // The price stored as typed and offered, not as shown, the amount as
    // money to the fen: the row's average stays.
    const platform::Rows stored = p.t.db().query("SELECT 单价, 金额 FROM 零星材料出库表");
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0, 0).toDouble(), 3.456);
    QCOMPARE(stored.at(0, 1).toDouble(), 10.37);
    QCOMPARE(stockOf(p.t.db(), 2), QString("5/17.278"));
    QCOMPARE(p.t.db().scalar("SELECT 单位平均价格 FROM 材料规格表 WHERE 编号 = 2").toDouble(), 3.456);
    QCOMPARE(stockOf(p.t.db(), 1), QString("20/200"));
    const QString number = p.t.db().scalar("SELECT MIN(编号) FROM 零星材料出库表").toString();
    QVERIFY(number.startsWith("LC"));
    QVERIFY(cell(lines, 0, R::kColName).isEmpty());
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("零星材料出库单") && text.contains(number) && text.contains("王五") && text.contains("劳保"),
             qPrintable(text));

    const QString today = p.t->serverToday().toString("yyyy-M-d");
    p.prompter.expectDialog(names::window::kDocumentFinder, [today](QDialog& finder) {
        finder.show();
        QTest::keyClicks(finder.findChild<QLineEdit*>("Txt1"), today);
        QTest::mouseClick(finder.findChild<QPushButton*>("Cmd0"), Qt::LeftButton);
        return finder.result();
    });
    clickTool(window, "查找");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    auto* list = child<QTableWidget>(window, "MSF");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 1), number);
    QCOMPARE(cell(list, 0, 5), QString("王五"));
    doubleClickRow(list, 0);
    QCOMPARE(child<QLineEdit>(window, "Txt0")->text(), number);
    QCOMPARE(child<QComboBox>(window, "Cmb3")->currentText(), QString("王五"));
    QCOMPARE(line(lines, 0), QStringList({"一号库", "劳保", "铁钉", "2寸", "个", "3", "3.456", "10.37"}));
    QVERIFY(child<QToolBar>(window, "Toolbar1")->findChild<QAction*>("保存")->isEnabled());
}

// A line whose stock row is missing: the window asks, and "No" tells which
// line, material and store; nothing is stored and the entry stays.
void SundryIssueWindowTest::missingStockRowIsAskedAndRefused()
{
    Program p;
    R& window = *p.window;
    auto* lines = child<QTableWidget>(window, "MSH");
    startNewIssue(*p.window);
    typeMaterial(p, 0, {"二号库", "劳保", "手套", "棉", "双"});
    clickCell(lines, 0, R::kColQuantity);
    QCOMPARE(editorText(window), QString("0"));   // no such row to offer from
    typeAndEnter(window, "2");
    typeAndEnter(window, "3");
    typeAndEnter(window, {});

    p.prompter.expectAsk("材料库中没有手套,棉该种物资请核实！", false);
    p.prompter.expectInform("第1行：材料库中没有手套,棉该种物资请核实！（库房：二号库）");
    clickTool(window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(p.t.db().scalar("SELECT COUNT(*) FROM 零星材料出库表").toInt(), 0);
    QCOMPARE(p.t.db().scalar("SELECT COUNT(*) FROM 编号计数表").toInt(), 0);
    QCOMPARE(line(lines, 0).mid(0, 3), QStringList({"二号库", "劳保", "手套"}));
}

// 铁钉 2寸 is held under two sub-classes: a line that names neither is
// offered no stock of either, and its quantity of nothing is refused as
// the editor closes; named, the line is offered its own row's stock.
void SundryIssueWindowTest::quantityIsTheLinesOwnRowsAndAboveNothing()
{
    Program p;
    R& window = *p.window;
    auto* lines = child<QTableWidget>(window, "MSH");
    startNewIssue(*p.window);
    typeMaterial(p, 0, {"一号库", "", "铁钉", "2寸", "个"});
    QCOMPARE(cell(lines, 0, R::kColSubclass), QString());
    clickCell(lines, 0, R::kColQuantity);
    QCOMPARE(editorText(window), QString("0"));
    p.prompter.expectInform(R::kQuantityNotPositive);
    clickCell(lines, 0, R::kColUnit);
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(window.lineEditor()->geometry(), lines->visualItemRect(lines->item(0, R::kColQuantity)));
    QTest::keyClick(window.lineEditor(), Qt::Key_Escape);

    typeMaterial(p, 1, {"一号库", "劳保", "铁钉", "2寸", "个"});
    clickCell(lines, 1, R::kColQuantity);
    QCOMPARE(editorText(window), QString("8"));
}

// Two issues found, the first opened and deleted: the list it came from no
// longer offers it, and the one left still opens.
void SundryIssueWindowTest::deletedIssueLeavesTheList()
{
    Program p;
    R& window = *p.window;
    auto* lines = child<QTableWidget>(window, "MSH");
    for (const char* quantity : {"1", "2"}) {
        startNewIssue(*p.window);
        typeMaterial(p, 0, {"一号库", "五金", "铁钉", "2寸", "个"});
        clickCell(lines, 0, R::kColQuantity);
        typeAndEnter(window, QString::fromLatin1(quantity));
        typeAndEnter(window, {});
        typeAndEnter(window, {});
        p.prompter.expectAsk(R::kAskPrint, false);
        clickTool(window, "保存");
    }
    const QStringList numbers =
        p.t.db().query("SELECT DISTINCT 编号 FROM 零星材料出库表 ORDER BY 编号").texts();
    QCOMPARE(numbers.size(), 2);
    const QString today = p.t->serverToday().toString("yyyy-M-d");
    p.prompter.expectDialog(names::window::kDocumentFinder, [today](QDialog& finder) {
        finder.show();
        QTest::keyClicks(finder.findChild<QLineEdit*>("Txt1"), today);
        QTest::mouseClick(finder.findChild<QPushButton*>("Cmd0"), Qt::LeftButton);
        return finder.result();
    });
    clickTool(window, "查找");
    auto* list = child<QTableWidget>(window, "MSF");
    QCOMPARE(list->rowCount(), 2);
    const int first = rowWith(list, 1, numbers.at(0));
    doubleClickRow(list, first);
    QCOMPARE(child<QLineEdit>(window, "Txt0")->text(), numbers.at(0));

    p.prompter.expectAsk(QStringLiteral("您确认要删除该条记录吗"), true);
    clickTool(window, "删除");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(p.t.db().scalar("SELECT COUNT(DISTINCT 编号) FROM 零星材料出库表").toInt(), 1);
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 1), numbers.at(1));
    doubleClickRow(list, 0);
    QCOMPARE(child<QLineEdit>(window, "Txt0")->text(), numbers.at(1));
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
}

// A line's 金额 is stored to the fen however it reached the save, and the
// stock row's value falls by just what the line stores.
void SundryIssueWindowTest::amountIsKeptToTheFen()
{
    Program p;
    checkAmountKeptToTheFen(*p.window, p.prompter, p.t.db(), QStringLiteral("零星材料"), "零星材料出库表");
}

QUARROW_TEST(SundryIssueWindowTest)
#include "sundry_issue_window_test.moc"
