#pragma once

// Driving a 出库 register offscreen: its line editors, its grid, its stock
// and its printed voucher.

#include "materials/issue_window.h"
#include "platform/db/db.h"
#include "scripted_prompter.h"
#include "window_driving.h"
#include "program_share.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace picking_window {

using namespace driving;

// Types into the open number editor (its text is selected), then Enter.
inline void typeAndEnter(materials::IssueRegister& window, const QString& keys)
{
    auto* edit = qobject_cast<QLineEdit*>(window.lineEditor());
    QVERIFY2(edit, "no number editor open");
    if (!keys.isEmpty())
        QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
}

inline QStringList line(const QTableWidget* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < materials::IssueRegister::kColumnCount; ++c)
        cells << cell(grid, row, c);
    return cells;
}

// 数量/金额 of a stock row.
inline QString stockOf(platform::Db& db, int id)
{
    const platform::Rows rows = db.query("SELECT 数量, 金额 FROM 材料规格表 WHERE 编号 = ?", {id});
    return QStringLiteral("%1/%2").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toDouble());
}

// pdftotext drops the narrow blanks between Chinese and digits.
inline QString pdfText(const QString& path)
{
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

inline void clickNode(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) {
        qWarning("no node %s", qPrintable(text));
        return;
    }
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
}

// In the 批量选取 picker: ticks the row of a material under a store node and
// hands it back with 确定.
inline void takeRowOf(QDialog& picker, const QString& store, const QString& name)
{
    clickNode(child<QTreeWidget>(picker, "Tree"), store);
    auto* list = child<QTableView>(picker, "List");
    for (int r = 0; r < list->model()->rowCount(); ++r)
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (list->model()->index(r, c).data().toString() == name) {
                clickTick(list, r);
                click(picker, "Cmd0");
                return;
            }
    qWarning("%s not listed under %s", qPrintable(name), qPrintable(store));
}

// An issue whose 金额 is money kept to the fen where a clerk leaves it to
// the save or types it past the fen: the rows of the tests of both 出库
// windows. A stock row of 3.333 worth 9797.92 at 2939.67 each (stock row 9):
// picked whole, its amount is 9797.92011 before it is kept to the fen; a
// part of 1.111 is 3265.97337.
inline void addAmountsToTheFenRows()
{
    QTest::addColumn<QString>("quantity");   // typed over the one picked; empty: as picked
    QTest::addColumn<QString>("amount");     // typed over the one offered; empty: as the cell holds it
    QTest::addColumn<double>("stored");      // the line's 金额
    QTest::addColumn<QString>("stock");      // the stock row's 数量/金额 after
    QTest::newRow("picked whole, its amount left to the save") << "" << "" << 9797.92 << "0/0";
    QTest::newRow("a part, its amount typed past the fen") << "1.111" << "3265.97337" << 3265.97 << "2.222/6531.95";
}

inline void addAmountToTheFenStock(platform::Db& db, const QString& category)
{
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                           "VALUES (9, ?, '', '钢材', 'Q235', 't', 1, 3.333, 9797.92, 2939.67)"),
            {category});
}

// 添加, then the header of an issue of 一号工地 typed.
inline void startNewIssue(materials::IssueRegister& window)
{
    clickTool(window, "添加");
    type(window, "Cmb0", "一号工地");
    type(window, "Cmb1", "木工班");
    type(window, "Cmb2", "基础");
    type(window, "Cmb3", "王五");
}

// A row of addAmountsToTheFenRows played in the window: a new issue, the
// stock row of 钢材 (of `category`) picked through 批量选取, the quantity and
// amount typed as the row says, then 保存 (no voucher); the line's 金额 in
// `table` and the stock row after, as the row says.
inline void checkAmountKeptToTheFen(materials::IssueRegister& window, ScriptedPrompter& prompter, platform::Db& db,
                                    const QString& category, const char* table)
{
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    QFETCH(double, stored);
    QFETCH(QString, stock);
    addAmountToTheFenStock(db, category);
    auto* lines = child<QTableWidget>(window, "MSH");
    startNewIssue(window);
    prompter.expectDialog(QStringLiteral("批量选取New"), [](QDialog& picker) {
        picker.show();
        if (!QTest::qWaitForWindowExposed(&picker))
            qWarning("picker not shown");
        takeRowOf(picker, "一号库", "钢材");
        click(picker, "Cmd1");
        return int(QDialog::Rejected);
    });
    click(window, "CmdPl");
    QCOMPARE(cell(lines, 0, materials::IssueRegister::kColQuantity), QString("3.333"));
    if (!quantity.isEmpty()) {
        clickCell(lines, 0, materials::IssueRegister::kColQuantity);
        typeAndEnter(window, quantity);
        typeAndEnter(window, {});
    }
    if (!amount.isEmpty()) {
        if (!window.lineEditor())
            clickCell(lines, 0, materials::IssueRegister::kColAmount);
        typeAndEnter(window, amount);
    }
    prompter.expectAsk(materials::IssueRegister::kAskPrint, false);
    clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    QCOMPARE(db.scalar(QStringLiteral("SELECT 金额 FROM %1").arg(QString::fromUtf8(table))).toDouble(), stored);
    QCOMPARE(stockOf(db, 9), stock);
}

} // namespace picking_window
