#pragma once

// Driving a return register offscreen as its user does: the toolbar, the
// panel's boxes and buttons, the grid, and the dialogs over it.

#include "platform/db/db.h"
#include "user_input.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace return_window {

template <typename T>
T* child(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromUtf8(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

inline void clickTool(QWidget& window, const char* caption)
{
    auto* bar = child<QToolBar>(window, "Toolbar1");
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
}

inline bool toolEnabled(QWidget& window, const char* caption)
{
    return child<QToolBar>(window, "Toolbar1")->findChild<QAction*>(QString::fromUtf8(caption))->isEnabled();
}

inline void click(const QWidget& window, const char* name)
{
    QTest::mouseClick(child<QPushButton>(window, name), Qt::LeftButton);
    QCoreApplication::processEvents();
}

inline void clickCell(QTableWidget* grid, int row, int column)
{
    grid->scrollToItem(grid->item(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
    QCoreApplication::processEvents();
}

inline void showDialog(QDialog& dialog)
{
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        qWarning("%s not shown", qPrintable(dialog.objectName()));
}

inline int tickFirstRow(QDialog& dialog)
{
    showDialog(dialog);
    clickTick(child<QTableView>(dialog, "List"), 0);
    click(dialog, "Cmd0");
    return QDialog::Accepted;
}

// The window takes the focus back from a dialog that was over it.
inline void activate(QWidget& window)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("window not active");
}

inline void type(QWidget& window, const char* name, const QString& text)
{
    activate(window);
    auto* box = child<QComboBox>(window, name);
    box->lineEdit()->selectAll();
    typeCommitted(box->lineEdit(), text);
}

inline void typeText(QWidget& window, const char* name, const QString& text)
{
    activate(window);
    auto* box = child<QLineEdit>(window, name);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

inline QString text(QWidget& window, const char* name)
{
    if (auto* box = window.findChild<QLineEdit*>(QString::fromUtf8(name)); box && !box->parent()->inherits("QComboBox"))
        return box->text();
    return child<QComboBox>(window, name)->currentText();
}

inline QString cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

inline QString stockOf(platform::Db& db, int id)
{
    const platform::Rows rows = db.query("SELECT 数量, 金额, 单位平均价格 FROM 材料规格表 WHERE 编号 = ?", {id});
    return QStringLiteral("%1/%2/%3").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toDouble()).arg(rows.at(0, 2).toDouble());
}

// 租赁材料查询 as the user runs it: 重置 (every date), 确定, 退出.
inline int searchEverything(QDialog& dialog)
{
    showDialog(dialog);
    click(dialog, "cmd11");
    click(dialog, "cmd10");
    click(dialog, "cmd12");
    return QDialog::Accepted;
}

// 批量选取New: the store in the tree, the row of that name ticked, 确定.
inline int pickFromStore(QDialog& picker, const char* store, const char* name)
{
    showDialog(picker);
    auto* tree = child<QTreeWidget>(picker, "Tree");
    const QList<QTreeWidgetItem*> stores =
        tree->findItems(QString::fromUtf8(store), Qt::MatchExactly | Qt::MatchRecursive);
    if (!stores.isEmpty())
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(stores.first()).center());
    auto* list = child<QTableView>(picker, "List");
    for (int r = 0; r < list->model()->rowCount(); ++r)
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (list->model()->index(r, c).data().toString() == QString::fromUtf8(name)) {
                clickTick(list, r);
                click(picker, "Cmd0");
            }
    click(picker, "Cmd1");
    return int(QDialog::Rejected);
}

} // namespace return_window
