/*
 * Drives the transfer window the way a user would, through clicks and keys, and checks the result
 * in its widgets, in an exported workbook and in the database. Program seeds two stores and one
 * stored transfer, creates the window through the registry and shows it. What a dialog or question
 * will answer is queued on the scripted prompter before the click that raises it, and done() then
 * tells whether the whole script was used. The helpers above the test class stand for the user
 * inside the query dialog, which is how a stored line gets into the grid.
 */
#include "common/session.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/material_picker_dialog.h"
#include "return_window_driving.h"
#include "materials/material_windows.h"
#include "materials/transfer_query_window.h"
#include "materials/transfer_window.h"
#include "platform/xlsx.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>

using W = materials::TransferWindow;
using Q = materials::TransferQueryWindow;

using namespace driving;

namespace {

// The captions a button showed each time it was painted.
struct PaintedCaptions : QObject {
    // Holds one entry per paint, in order, so a caption that was shown and then replaced still
    // leaves a trace.
    QStringList captions;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter runs before the button handles the event, so the text read here is the one
        // about to be drawn. The cast is unchecked: install this on a QPushButton only.
        if (event->type() == QEvent::Paint)
            captions << static_cast<QPushButton*>(watched)->text();
        // False passes the event on; true would swallow it and the button would not be painted.
        return false;
    }
};

// Only the name varies between sessions. The id, sites, stores and function list stay the same, so
// makerRights can lay a difference in rights to the name alone.
common::Session storekeeper(const QString& name)
{
    common::Session session;
    session.personId = "000001";
    session.personName = name;
    session.sites = {"一号工地"};
    session.stores = {1, 2};
    session.functionList = QString(200, u'1');
    return session;
}

struct Program {
    // The transfer of 4 t is inserted straight into its table, so the stock rows do not reflect
    // it. Taking it back therefore turns 20 into 24 in 一号库 and 5 into 1 in 二号库, which the delete
    // and edit tests count on.
    explicit Program(const QString& user = QStringLiteral("张三"))
    {
        t->exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')");
        t->exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES "
                "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 20, 200, 10), (2, '大材', '', '钢筋', 'Φ12', '吨', 2, 5, 50, 10)");
        // A line written before prices were kept: no 单价, no 金额.
        t->exec("INSERT INTO 材料调拨表(编号, 日期, 品名, 规格, 单位, 数量, 类别, 调出库房名称, 调入库房名称, 调出工地名称, "
                "制单人, 备注) VALUES ('DB240315001', '2024-03-15', '钢筋', 'Φ12', '吨', 4, '大材', '一号库', '二号库', "
                "'一号工地', '张三', '无')");
        // The session is filled and the window types are registered before create() looks the
        // window up by name.
        session = storekeeper(user);
        materials::registerMaterialWindows(registry);
        window.reset(qobject_cast<W*>(registry.create(W::kName, context)));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        // The tests that ask for the focus widget need an active window; without one Qt reports no
        // focus.
        QApplication::setActiveWindow(window.get());
    }

    // The order of these members matters. The context is initialised from the session, database
    // and prompter, so it comes after them, and the window comes last so that it is destroyed
    // first, while the things it works with still exist.
    TestDb t;
    common::Session session;
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<W> window;
};

// 材料调拨查询 opened by 查找: the number typed, 确定, 退出.
int findByNumber(QDialog& query)
{
    query.show();
    if (!QTest::qWaitForWindowExposed(&query))
        qWarning("dialog not shown");
    auto* number = child<QComboBox>(query, "Cmb0");
    number->lineEdit()->setFocus();
    QTest::keyClicks(number->lineEdit(), "DB240315001");
    click(query, "Cmd0");
    click(query, "Cmd2");
    // 退出 closes the query as rejected, and the tests still expect the found lines in the grid:
    // loading does not depend on an accepted result.
    return int(QDialog::Rejected);
}

// The same, by the material's name: every line of 钢筋.
int findSteel(QDialog& query)
{
    // With only the seeded row this finds one line; sortedGridDeletesTheRowShown adds two more of
    // the same material and gets three.
    query.show();
    if (!QTest::qWaitForWindowExposed(&query))
        qWarning("dialog not shown");
    typeCommitted(child<QComboBox>(query, "Cmb3")->lineEdit(), QStringLiteral("钢筋"));
    click(query, "Cmd0");
    click(query, "Cmd2");
    return int(QDialog::Rejected);
}

// A click on a grid's column header, as the user sorts by it.
void clickHeader(QTableWidget* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    // The middle of the section keeps the click off the edges, where a header takes a press as the
    // start of a resize. The section's position is in viewport coordinates, so the click goes to
    // the viewport too.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Each test builds its own Program, so no stock, grid or script carries over from one to the next.
class TransferWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 查找 loads the line through the query window (code 1), a price never
    // stored shows as 0; 导出 writes the grid, header first, to a workbook.
    void findShowsNullPriceAsZeroAndExports()
    {
        Program p;
        W& window = *p.window;
        p.prompter.expectDialog(Q::kName, findByNumber);
        clickTool(window, "查找");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        auto* grid = child<QTableWidget>(window, "MSH");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(cell(grid, 0, W::kColNumber), QStringLiteral("DB240315001"));
        QCOMPARE(cell(grid, 0, W::kColPrice), QStringLiteral("0"));
        QCOMPARE(cell(grid, 0, W::kColAmount), QStringLiteral("0"));

        QTemporaryDir dir;
        const QString path = dir.filePath("调拨.xlsx");
        p.prompter.expectSaveFile(path);
        // The banner is on the screen while the workbook is written.
        auto* banner = child<QPushButton>(window, "Cmd6");
        PaintedCaptions painted;
        // Installed before the click because the export runs inside it. By the time click()
        // returns the banner already reads kExported, so the recorded paints are the only evidence
        // that kExporting was ever on screen.
        banner->installEventFilter(&painted);
        click(window, "Cmd5");
        QVERIFY2(painted.captions.contains(W::kExporting), qPrintable(painted.captions.join('|')));
        QCOMPARE(banner->text(), W::kExported);
        QVERIFY(banner->isVisible());
        // The banner goes away by itself some time later, so this polls instead of checking once.
        QTRY_VERIFY(!banner->isVisible());
        const auto sheet = platform::xlsx::readSheet(path, "结果");
        QVERIFY(sheet);
        // Two rows: the header and the one line found.
        QCOMPARE(sheet->rows.size(), size_t(2));
        QCOMPARE(sheet->rows[0].value(1).toString(), QStringLiteral("编号"));
        QCOMPARE(sheet->rows[0].value(17).toString(), QStringLiteral("金额"));
        QCOMPARE(sheet->rows[1].value(1).toString(), QStringLiteral("DB240315001"));
        QCOMPARE(sheet->rows[1].value(3).toString(), QStringLiteral("钢筋"));
    }

    // A line brought back: 金额 follows 调拨数量 × 单价, and is empty while
    // 调拨数量 holds no number (never the product of the figures before);
    // 确认 with a person left empty names him.
    void amountFollowsTheFiguresAndAnEmptyFieldIsNamed()
    {
        Program p;
        W& window = *p.window;
        p.prompter.expectDialog(Q::kName, findByNumber);
        clickTool(window, "查找");
        QApplication::setActiveWindow(&window);
        clickCell(child<QTableWidget>(window, "MSH"), 0, W::kColNumber);
        auto* quantity = child<QLineEdit>(window, "Txt4");
        auto* price = child<QLineEdit>(window, "Txt10");
        QTest::mouseClick(price, Qt::LeftButton);
        price->selectAll();
        QTest::keyClicks(price, "10");
        // 4 from the stored line × the 10 just typed.
        QCOMPARE(text(window, "Txt11"), QStringLiteral("40"));
        QTest::mouseClick(quantity, Qt::LeftButton);
        quantity->selectAll();
        // The text is pasted so that it arrives in the box whole. 4,5 is no number, so 金额 must go
        // empty; keeping the 40 from before would pass off an old product as the current one.
        QApplication::clipboard()->setText(QStringLiteral("4,5"));
        QTest::keyClick(quantity, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(quantity->text(), QStringLiteral("4,5"));
        QCOMPARE(text(window, "Txt11"), QString());
        quantity->selectAll();
        QTest::keyClicks(quantity, "5");
        // Recovers as soon as the box holds a number again: 5 × 10.
        QCOMPARE(text(window, "Txt11"), QStringLiteral("50"));

        // The seeded line has neither person. Filling this one leaves 提货人 as the field that 确认 has
        // to name.
        child<QComboBox>(window, "Cmb3")->setEditText(QStringLiteral("李四"));
        p.prompter.expectInform(W::kFieldRequired.arg(QStringLiteral("提货人")));
        click(window, "Cmd3");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        auto* collector = child<QComboBox>(window, "Cmb4");
        // In an editable combo box the focus may be reported on the box or on its inner line edit;
        // both count.
        QVERIFY(QApplication::focusWidget() == collector || QApplication::focusWidget() == collector->lineEdit());
    }

    // A found line changed by keys to 1.111 t at 2939.67, its 金额 typed past
    // the fen, 确认 and 保存: the line keeps 3265.97, and both stock rows move
    // by just that.
    void amountTypedPastTheFenIsKeptToTheFen()
    {
        Program p;
        // 3.333 × 2939.67 is 9797.92 to the fen, so the store's value and average price agree
        // before the move.
        p.t->exec("UPDATE 材料规格表 SET 数量 = 3.333, 金额 = 9797.92, 单位平均价格 = 2939.67 WHERE 编号 = 1");
        W& window = *p.window;
        p.prompter.expectDialog(Q::kName, findByNumber);
        clickTool(window, "查找");
        QApplication::setActiveWindow(&window);
        clickCell(child<QTableWidget>(window, "MSH"), 0, W::kColNumber);
        // 金额 comes last because a change of quantity or price recomputes it and would overwrite
        // the typed figure.
        for (const auto& [name, figure] : {std::pair{"Txt4", "1.111"}, {"Txt10", "2939.67"}, {"Txt11", "3265.97337"}}) {
            auto* box = child<QLineEdit>(window, name);
            QTest::mouseClick(box, Qt::LeftButton);
            box->selectAll();
            QTest::keyClicks(box, figure);
        }
        // The box keeps what was typed; the rounding to 3265.97 shows in the stored line and the
        // stock values.
        QCOMPARE(text(window, "Txt11"), QStringLiteral("3265.97337"));
        typeCommitted(child<QComboBox>(window, "Cmb3")->lineEdit(), QStringLiteral("李四"));
        typeCommitted(child<QComboBox>(window, "Cmb4")->lineEdit(), QStringLiteral("王五"));
        click(window, "Cmd3");
        p.prompter.expectAsk("是否打印调拨单", false);
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        // The source falls by the rounded amount: 9797.92 − 3265.97 = 6531.95.
        QCOMPARE(p.t->scalar("SELECT 金额 FROM 材料调拨表").toDouble(), 3265.97);
        // The stored line (4 t, no value) given back first, then 1.111 t moved.
        QCOMPARE(p.t->scalar("SELECT 金额 FROM 材料规格表 WHERE 编号 = 1").toDouble(), 6531.95);
        // 50 + 3265.97. The old line had no 金额, so giving it back changes quantities but no value.
        QCOMPARE(p.t->scalar("SELECT 金额 FROM 材料规格表 WHERE 编号 = 2").toDouble(), 3315.97);
    }

    // 添加 while the numbers cannot be read: told, the box left empty; the
    // line picked, typed, confirmed and saved once they can, the save tells
    // the number it took.
    void aNumberNotReadAtAddIsToldBySave()
    {
        Program p;
        p.t->exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, '一号工地')");
        W& window = *p.window;
        // Renaming the counter table makes the read of the next number really fail, without a
        // substitute for the database.
        p.t->exec("ALTER TABLE 编号计数表 RENAME TO 编号计数表_暂离");
        // Returns a handler for a list dialog. The row is captured by value because the handler
        // runs after this call has returned.
        const auto tickRow = [](int row) {
            return [row](QDialog& dialog) {
                showDialog(dialog);
                clickTick(child<QTableView>(dialog, "List"), row);
                click(dialog, "Cmd0");
                return int(QDialog::Accepted);
            };
        };
        p.prompter.expectInform(common::kNumberNotRead).expectDialog(dialogs::CheckListDialog::kName, tickRow(0));
        clickTool(window, "添加");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(text(window, "Txt0"), QString());
        // Put back before the save, which has to draw the number that 添加 could not.
        p.t->exec("ALTER TABLE 编号计数表_暂离 RENAME TO 编号计数表");
        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickRow(0));
        click(window, "cmdgd0");
        // Row 1, where 添加 took row 0: a line with one store on both sides would be refused.
        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickRow(1));
        click(window, "Cmdkf1");
        p.prompter.expectDialog(dialogs::MaterialPickerDialog::kTreeName,
                                [](QDialog& picker) { return return_window::pickFromStore(picker, "一号库", "钢筋"); });
        click(window, "CmdLoad");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        auto* quantity = child<QLineEdit>(window, "Txt4");
        QTest::mouseClick(quantity, Qt::LeftButton);
        quantity->selectAll();
        QTest::keyClicks(quantity, "2");
        typeCommitted(child<QComboBox>(window, "Cmb4")->lineEdit(), QStringLiteral("王五"));
        p.prompter.expectAsk(W::kAskContinue, false);
        click(window, "Cmd3");
        // Numbers run per day, so the seeded line of 15 March 2024 does not count and today's
        // first one ends in 001.
        const QString number = "DB" + p.t->serverToday().toString("yyMMdd") + "001";
        p.prompter.expectInform(common::kSavedAsNumber.arg(number)).expectAsk(W::kAskPrint, false);
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM 材料调拨表 WHERE 编号 = ?", {number}).toInt(), 1);
    }

    // The date picker shows the date of the line on screen, and Up on its
    // year goes on from there.
    void datePickerFollowsTheShownLine()
    {
        Program p;
        W& window = *p.window;
        p.prompter.expectDialog(Q::kName, findByNumber);
        clickTool(window, "查找");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        clickCell(child<QTableWidget>(window, "MSH"), 0, W::kColNumber);
        QCOMPARE(text(window, "Txt1"), QStringLiteral("2024-03-15"));
        auto* picker = child<QDateEdit>(window, "DTP");
        QCOMPARE(picker->text(), QStringLiteral("2024-03-15"));
        picker->setFocus(Qt::TabFocusReason);
        // Up steps whichever section is current, so the year is chosen explicitly. Starting from
        // the line's own date, 2024-03-15 becomes 2025-03-15; a picker left on another date would
        // give another result.
        picker->setCurrentSection(QDateTimeEdit::YearSection);
        QTest::keyClick(picker, Qt::Key_Up);
        QCOMPARE(text(window, "Txt1"), QStringLiteral("2025-03-15"));
    }

    // Found lines sorted by a header keep their own numbers and versions:
    // the line deleted is the one on the row clicked.
    void sortedGridDeletesTheRowShown()
    {
        Program p;
        // In number order the quantities are 4, 5 and 1, so sorting by quantity, up or down, gives
        // an order that differs from that of the numbers.
        p.t->exec("INSERT INTO 材料调拨表(编号, 日期, 品名, 规格, 单位, 数量, 类别, 调出库房名称, 调入库房名称, 调出工地名称, "
                  "制单人, 备注, 单价, 金额) VALUES "
                  "('DB240315002', '2024-03-15', '钢筋', 'Φ12', '吨', 5, '大材', '一号库', '二号库', '一号工地', '张三', '', 10, 50), "
                  "('DB240315003', '2024-03-15', '钢筋', 'Φ12', '吨', 1, '大材', '一号库', '二号库', '一号工地', '张三', '', 10, 10)");
        W& window = *p.window;
        p.prompter.expectDialog(Q::kName, findSteel);
        clickTool(window, "查找");
        auto* grid = child<QTableWidget>(window, "MSH");
        QCOMPARE(grid->rowCount(), 3);
        clickHeader(grid, W::kColQuantity);
        // Either way round the line of 4 sits in the middle, 5 has left it.
        QCOMPARE(cell(grid, 1, W::kColNumber), QStringLiteral("DB240315001"));
        // The row is looked up by number because the test does not assume which way the first
        // header click sorts.
        int row = 0;
        while (cell(grid, row, W::kColNumber) != QStringLiteral("DB240315002"))
            ++row;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 3)).center());
        // The quantity of 002 in the panel shows that the click loaded the row on screen, before
        // anything is deleted.
        QCOMPARE(child<QLineEdit>(window, "Txt4")->text(), QStringLiteral("5"));
        p.prompter.expectAsk("您确认要删除该条记录吗", true);
        clickTool(window, "删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        // Had the delete gone by the order before sorting, a different number would be missing
        // here.
        QCOMPARE(p.t->query("SELECT 编号 FROM 材料调拨表 ORDER BY 编号").texts(),
                 QStringList({"DB240315001", "DB240315003"}));
        QCOMPARE(grid->rowCount(), 2);
    }

    void makerRights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("mayChange");

        QTest::newRow("its maker") << "张三" << true;
        QTest::newRow("another user") << "李四" << false;
        // The superuser did not make the line either, and may still change it.
        QTest::newRow("the superuser") << common::Session::kSuperuserName << true;
    }

    // A found line clicked comes into the fields; 删除 and 保存 only for its
    // maker or the superuser. The maker's delete gives the stock back.
    void makerRights()
    {
        QFETCH(QString, user);
        QFETCH(bool, mayChange);
        Program p(user);
        W& window = *p.window;
        p.prompter.expectDialog(Q::kName, findByNumber);
        clickTool(window, "查找");
        auto* grid = child<QTableWidget>(window, "MSH");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 3)).center());
        QCOMPARE(child<QLineEdit>(window, "Txt4")->text(), QStringLiteral("4"));
        QCOMPARE(toolEnabled(window, "删除"), mayChange);
        QCOMPARE(toolEnabled(window, "保存"), mayChange);
        // With both tools disabled there is nothing further to drive for another user.
        if (!mayChange)
            return;
        p.prompter.expectAsk("您确认要删除该条记录吗", true);
        clickTool(window, "删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(grid->rowCount(), 0);
        // The 4 t go back: 20 + 4 here and 5 − 4 in the target store.
        QCOMPARE(p.t->scalar("SELECT 数量 FROM 材料规格表 WHERE 编号 = 1").toDouble(), 24.0);
        QCOMPARE(p.t->scalar("SELECT 数量 FROM 材料规格表 WHERE 编号 = 2").toDouble(), 1.0);
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included
// after it.
QUARROW_TEST(TransferWindowTest)
#include "transfer_window_test.moc"
