#pragma once

// Driving a window offscreen as its user does: by its toolbar, its named
// boxes and buttons, its grid and the dialogs over it. Every lookup warns
// when the name is missing, so a renamed control shows in the log instead of
// as a puzzling null.

#include "user_input.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

namespace driving {

template <typename T>
T* child(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromUtf8(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

inline QAction* tool(QWidget& window, const QString& caption)
{
    QAction* action = child<QToolBar>(window, "Toolbar1")->findChild<QAction*>(caption);
    if (!action)
        qWarning("no tool %s", qPrintable(caption));
    return action;
}

inline void clickTool(QWidget& window, const QString& caption)
{
    auto* bar = child<QToolBar>(window, "Toolbar1");
    QTest::mouseClick(bar->widgetForAction(tool(window, caption)), Qt::LeftButton);
}

inline void clickTool(QWidget& window, const char* caption)
{
    clickTool(window, QString::fromUtf8(caption));
}

inline bool toolEnabled(QWidget& window, const char* caption)
{
    return tool(window, QString::fromUtf8(caption))->isEnabled();
}

inline void click(const QWidget& window, const char* name)
{
    QTest::mouseClick(child<QWidget>(window, name), Qt::LeftButton);
    QCoreApplication::processEvents();
}

inline void clickCell(QTableWidget* grid, int row, int column)
{
    grid->scrollToItem(grid->item(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
    QCoreApplication::processEvents();
}

inline QString cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

inline void showDialog(QDialog& dialog)
{
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        qWarning("%s not shown", qPrintable(dialog.objectName()));
}

// The window takes the focus back from a dialog that was over it.
inline void activate(QWidget& window)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("window not active");
}

// Into a drop-down field, as the input method commits the text.
inline void type(QWidget& window, const char* name, const QString& text)
{
    activate(window);
    auto* box = child<QComboBox>(window, name);
    box->lineEdit()->selectAll();
    typeCommitted(box->lineEdit(), text);
}

// Into a text box, key by key.
inline void typeText(QWidget& window, const char* name, const QString& text)
{
    activate(window);
    auto* box = child<QLineEdit>(window, name);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// What a text box or a drop-down field shows.
inline QString text(QWidget& window, const char* name)
{
    if (auto* box = window.findChild<QLineEdit*>(QString::fromUtf8(name)); box && !box->parent()->inherits("QComboBox"))
        return box->text();
    return child<QComboBox>(window, name)->currentText();
}

} // namespace driving
