#include "common/session.h"
#include "dialogs/material_picker_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "materials/bulk_issue_store.h"
#include "materials/bulk_issue_window.h"
#include "picking_window_driving.h"
#include "materials/material_windows.h"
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
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>

using materials::BulkIssueRegister;
using R = materials::BulkIssueRegister;

using namespace driving;
using namespace picking_window;
using namespace material_window_fixture;

namespace {

// One site with a department, a stage and a picker; two stores holding
// 钢筋 (20 吨 worth 200) and 砂 (30 方 worth 90).
void addSiteAndStock(platform::Db& db)
{
    addSite(db, "木工班", "基础");
    addStockRows(db,
                 "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 20, 200, 10), "
                 "(2, '大材', '', '砂', '中砂', '方', 2, 30, 90, 3), "
                 "(3, '大材', '', '水泥', 'P42.5', '吨', 1, 5, 1500, 300)");
}

struct Program : RegisteredWindow<R> {
    Program() : RegisteredWindow(addSiteAndStock, storekeeper()) {}
};

// Chooses an entry of the list editor over a cell, as a click in its
// drop-down does.
void choose(R& window, QTableWidget* grid, int row, int column, const QString& text)
{
    clickCell(grid, row, column);
    auto* list = qobject_cast<QComboBox*>(window.lineEditor());
    QVERIFY2(list, qPrintable(QString("no list editor on %1,%2").arg(row).arg(column)));
    QVERIFY2(list->findText(text) >= 0, qPrintable(text + " not in " + QStringList([&] {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }()).join(',')));
    list->setCurrentIndex(list->findText(text));
    Q_EMIT list->textActivated(text);
    QCoreApplication::processEvents();
}

} // namespace

class BulkIssueWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pickedIssueIsSavedPrintedFoundAndWalked();
    void lineEntryOffersStockIntoEmptyCells();
    void quantityOfNothingKeepsItsEditorOpen();
    void emptySubclassTakesTheStockRowsOwn();
    void departmentListOffersTheSitesDepartments();
    void amountIsKeptToTheFen_data() { addAmountsToTheFenRows(); }
    void amountIsKeptToTheFen();
};

// 添加, the header typed, two lines from two stores through the batch
// picker, quantities lowered, 保存 with the voucher, then 查找, a
// double-click and 上一条/下一条 over the issues found.
void BulkIssueWindowTest::pickedIssueIsSavedPrintedFoundAndWalked()
{
    ProgramShare share;
    Program p;
    R& window = *p.window;
    QTemporaryDir folder;
    const QString pdf = folder.filePath("voucher.pdf");
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    auto* lines = child<QTableWidget>(window, "MSH");

    QVERIFY(!toolEnabled(window, "打印"));
    clickTool(window, "添加");
    QVERIFY(child<QLineEdit>(window, "Txt0")->text().startsWith("DC"));
    QCOMPARE(child<QLineEdit>(window, "Txt3")->text(), QString("张三"));
    QVERIFY(!toolEnabled(window, "打印"));
    type(window, "Cmb0", "一号工地");
    type(window, "Cmb1", "木工班");
    QVERIFY(child<QComboBox>(window, "Cmb1")->findText("木工班") >= 0);   // the site's departments
    type(window, "Cmb2", "基础");
    type(window, "Cmb3", "王五");
    QVERIFY(child<QComboBox>(window, "Cmb3")->findText("王五") >= 0);

    p.prompter.expectDialog(dialogs::MaterialPickerDialog::kTreeName, [&](QDialog& picker) {
        picker.show();
        if (!QTest::qWaitForWindowExposed(&picker))
            qWarning("picker not shown");
        takeRowOf(picker, "一号库", "水泥");
        takeRowOf(picker, "二号库", "砂");
        click(picker, "Cmd1");
        return int(QDialog::Rejected);
    });
    click(window, "CmdPl");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(line(lines, 0), QStringList({"一号库", "", "水泥", "P42.5", "吨", "5", "300", ""}));
    QCOMPARE(line(lines, 1), QStringList({"二号库", "", "砂", "中砂", "方", "30", "3", ""}));

    // The picked quantity is the whole stock on hand: lowered here, and the
    // amount follows; Enter walks quantity, price, amount, next line.
    clickCell(lines, 0, R::kColQuantity);
    typeAndEnter(window, "2");
    typeAndEnter(window, {});
    typeAndEnter(window, {});
    typeAndEnter(window, "10");
    typeAndEnter(window, {});
    typeAndEnter(window, {});
    QVERIFY(!window.lineEditor());
    QCOMPARE(line(lines, 0).mid(5), QStringList({"2", "300", "600"}));
    QCOMPARE(line(lines, 1).mid(5), QStringList({"10", "3", "30"}));

    p.prompter.expectAsk(R::kAskPrint, true);
    p.prompter.expectDialog(names::window::kPaperChoice, [](QDialog&) { return int(QDialog::Accepted); });
    clickTool(window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(stockOf(p.t.db(), 3), QString("3/900"));
    QCOMPARE(stockOf(p.t.db(), 2), QString("20/60"));
    const QString number = p.t.db().scalar("SELECT MIN(编号) FROM 材料出库表").toString();
    QVERIFY(number.startsWith("DC"));
    QVERIFY(cell(lines, 0, R::kColName).isEmpty());   // emptied for the next issue
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("大材出库单") && text.contains(number) && text.contains("中砂"), qPrintable(text));

    // A second issue, saved elsewhere, so that the list has two rows.
    {
        materials::BulkIssueStore store(p.t.db(), p.session);
        materials::BulkIssue other = *store.load(number);
        other.number.clear();
        other.version.clear();
        other.remark = "第二张";
        other.lines.resize(1);
        other.lines[0].quantity = 1;
        other.lines[0].amount = 300;
        QVERIFY(store.save(other).saved());
    }

    // 查找 opens the finder: issues from today on, by keys.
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
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(cell(list, 0, 1), number);
    QCOMPARE(cell(list, 0, 3), QString("木工班"));
    QVERIFY(!toolEnabled(window, "打印"));
    doubleClickRow(list, 0);
    QCOMPARE(child<QLineEdit>(window, "Txt0")->text(), number);
    QCOMPARE(line(lines, 1), QStringList({"二号库", "", "砂", "中砂", "方", "10", "3", "30"}));
    QVERIFY(toolEnabled(window, "保存") && toolEnabled(window, "删除") && toolEnabled(window, "打印"));
    QVERIFY(child<QPushButton>(window, "Command22")->isVisible());

    click(window, "Command22");
    QCOMPARE(child<QLineEdit>(window, "Txt2")->text(), QString("第二张"));
    QCOMPARE(cell(lines, 1, R::kColName), QString());
    p.prompter.expectInform(R::kLastDocument);
    click(window, "Command22");
    click(window, "Command21");
    QCOMPARE(child<QLineEdit>(window, "Txt0")->text(), number);
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
}

// In a new issue the quantity and price cells are offered the stock row's
// quantity on hand and average price, but only while empty; changing the
// store or the name empties what depended on it.
void BulkIssueWindowTest::lineEntryOffersStockIntoEmptyCells()
{
    Program p;
    R& window = *p.window;
    auto* lines = child<QTableWidget>(window, "MSH");
    clickTool(window, "添加");

    p.prompter.expectInform(R::kChooseIssueStore);
    clickCell(lines, 0, R::kColName);
    QVERIFY(!window.lineEditor());
    choose(window, lines, 0, R::kColStore, "一号库");
    p.prompter.expectInform(R::kChooseName);
    clickCell(lines, 0, R::kColSpec);
    choose(window, lines, 0, R::kColName, "钢筋");
    choose(window, lines, 0, R::kColSpec, "Φ12");
    choose(window, lines, 0, R::kColUnit, "吨");
    clickCell(lines, 0, R::kColQuantity);
    QCOMPARE(qobject_cast<QLineEdit*>(window.lineEditor())->text(), QString("20"));
    typeAndEnter(window, "4");
    QCOMPARE(qobject_cast<QLineEdit*>(window.lineEditor())->text(), QString("10"));   // the average price
    typeAndEnter(window, {});
    typeAndEnter(window, {});
    QCOMPARE(line(lines, 0).mid(5), QStringList({"4", "10", "40"}));
    // Back in the quantity cell: what was typed stays.
    clickCell(lines, 0, R::kColQuantity);
    QCOMPARE(qobject_cast<QLineEdit*>(window.lineEditor())->text(), QString("4"));

    choose(window, lines, 0, R::kColName, "水泥");
    QCOMPARE(line(lines, 0), QStringList({"一号库", "", "水泥", "", "", "", "", ""}));
    choose(window, lines, 0, R::kColSpec, "P42.5");
    clickCell(lines, 0, R::kColPrice);
    QCOMPARE(qobject_cast<QLineEdit*>(window.lineEditor())->text(), QString("300"));
    choose(window, lines, 0, R::kColStore, "二号库");
    QCOMPARE(line(lines, 0), QStringList({"二号库", "", "", "", "", "", "", ""}));
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
}

// A quantity of nothing is refused as its editor closes, by a click on
// another cell or by Enter: the editor stays over its cell until a quantity
// above nothing is typed.
void BulkIssueWindowTest::quantityOfNothingKeepsItsEditorOpen()
{
    Program p;
    R& window = *p.window;
    auto* lines = child<QTableWidget>(window, "MSH");
    clickTool(window, "添加");
    choose(window, lines, 0, R::kColStore, "一号库");
    choose(window, lines, 0, R::kColName, "钢筋");
    choose(window, lines, 0, R::kColSpec, "Φ12");
    clickCell(lines, 0, R::kColQuantity);
    auto* quantity = qobject_cast<QLineEdit*>(window.lineEditor());
    QVERIFY(quantity);
    QTest::keyClick(quantity, Qt::Key_0);   // over the 20 offered, selected

    p.prompter.expectInform(R::kQuantityNotPositive);
    clickCell(lines, 0, R::kColPrice);
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    const QRect quantityCell = lines->visualItemRect(lines->item(0, R::kColQuantity));
    QCOMPARE(window.lineEditor(), quantity);
    QVERIFY(quantity->isVisible());
    QCOMPARE(quantity->geometry(), quantityCell);
    QCOMPARE(quantity->text(), QString("0"));

    quantity->selectAll();
    QTest::keyClicks(quantity, "-3");
    p.prompter.expectInform(R::kQuantityNotPositive);
    QTest::keyClick(quantity, Qt::Key_Return);
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(quantity->geometry(), quantityCell);

    quantity->selectAll();
    typeAndEnter(window, "5");
    QCOMPARE(cell(lines, 0, R::kColQuantity), QString("5"));
    QCOMPARE(window.lineEditor()->geometry(), lines->visualItemRect(lines->item(0, R::kColPrice)));
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
}

// A line whose 二级类别 is left empty takes its stock row's sub-class with
// its 规格: it is offered that row's stock, and saving takes it off there.
void BulkIssueWindowTest::emptySubclassTakesTheStockRowsOwn()
{
    Program p;
    R& window = *p.window;
    addStockRows(p.t.db(), "(4, '大材', '螺纹钢', '钢筋', 'Φ16', '吨', 1, 8, 80, 10)");
    auto* lines = child<QTableWidget>(window, "MSH");
    startNewIssue(window);
    choose(window, lines, 0, R::kColStore, "一号库");
    choose(window, lines, 0, R::kColName, "钢筋");
    choose(window, lines, 0, R::kColSpec, "Φ16");
    QCOMPARE(cell(lines, 0, R::kColSubclass), QString("螺纹钢"));
    choose(window, lines, 0, R::kColUnit, "吨");
    clickCell(lines, 0, R::kColQuantity);
    QCOMPARE(qobject_cast<QLineEdit*>(window.lineEditor())->text(), QString("8"));
    typeAndEnter(window, "3");
    typeAndEnter(window, {});
    typeAndEnter(window, {});
    QCOMPARE(line(lines, 0), QStringList({"一号库", "螺纹钢", "钢筋", "Φ16", "吨", "3", "10", "30"}));

    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(stockOf(p.t.db(), 4), QString("5/50"));
    QCOMPARE(stockOf(p.t.db(), 1), QString("20/200"));
}

// The site chosen with its "…" list, the 领料部门 list opened with a click
// on its arrow: it offers the departments registered for the site.
void BulkIssueWindowTest::departmentListOffersTheSitesDepartments()
{
    Program p;
    R& window = *p.window;
    p.t->exec("INSERT INTO 承包商(工地编号, 承包商编号, 承包商名称) VALUES (1, 2, '钢筋班')");
    clickTool(window, "添加");
    p.prompter.expectDialog(dialogs::PickListDialog::kName, [](QDialog& dialog) {
        dialog.show();
        auto& list = static_cast<dialogs::PickListDialog&>(dialog);
        QTableView* grid = list.grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        QTest::mouseClick(list.findChild<QPushButton*>("cmd1"), Qt::LeftButton);
        return list.result();
    });
    click(window, "cmdgd");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QCOMPARE(text(window, "Cmb0"), QString("一号工地"));
    auto* departments = child<QComboBox>(window, "Cmb1");
    QTest::mouseClick(departments, Qt::LeftButton, {}, QPoint(departments->width() - 6, departments->height() / 2));
    QCoreApplication::processEvents();
    QStringList offered;
    for (int i = 0; i < departments->count(); ++i)
        offered << departments->itemText(i);
    QVERIFY2(offered.contains("木工班") && offered.contains("钢筋班"), qPrintable(offered.join('/')));
    departments->hidePopup();
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
}

// A line's 金额 is stored to the fen however it reached the save, and the
// stock row's value falls by just what the line stores: a row picked whole
// is left at nothing, not at a hundredth of a fen below it.
void BulkIssueWindowTest::amountIsKeptToTheFen()
{
    Program p;
    checkAmountKeptToTheFen(*p.window, p.prompter, p.t.db(), QStringLiteral("大材"), "材料出库表");
}

QUARROW_TEST(BulkIssueWindowTest)
#include "bulk_issue_window_test.moc"
