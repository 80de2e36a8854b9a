#pragma once

// Driving a return register offscreen: the dialogs over it and its stock.

#include "platform/db/db.h"
#include "user_input.h"
#include "window_driving.h"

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

using namespace driving;

inline int tickFirstRow(QDialog& dialog)
{
    showDialog(dialog);
    clickTick(child<QTableView>(dialog, "List"), 0);
    click(dialog, "Cmd0");
    return QDialog::Accepted;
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
