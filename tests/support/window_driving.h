#pragma once

// Driving a window offscreen as its user does: by its toolbar, its named
// boxes and buttons, its grid and the dialogs over it. Every lookup warns
// when the name is missing, so a renamed control shows in the log instead of
// as a puzzling null.

#include "user_input.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <algorithm>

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

// Into the editor a click lays over a grid cell, as the user types (the
// text replaces what the editor held), then Enter.
inline void typeIntoCell(QTableWidget* grid, int row, int column, const QString& text)
{
    clickCell(grid, row, column);
    // The editor lies over the cell, a child of the grid's viewport.
    QWidget* editor = nullptr;
    for (QWidget* shown : grid->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown->isVisible() && (qobject_cast<QComboBox*>(shown) || qobject_cast<QLineEdit*>(shown)))
            editor = shown;
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        editor = list->lineEdit();
        list->lineEdit()->clear();
    } else if (auto* box = qobject_cast<QLineEdit*>(editor)) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
    } else {
        qWarning("no editor over cell %d,%d", row, column);
        return;
    }
    bool keys = true;   // digits and Latin letters have keys of their own
    for (const QChar c : text)
        keys = keys && c.unicode() < 128;
    if (keys)
        QTest::keyClicks(editor, text);
    else
        typeCommitted(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Chooses an entry of a drop-down (a field, or the list over a grid cell)
// by the keyboard, as the user does.
inline void chooseEntry(QComboBox* list, const QString& text)
{
    const int target = list->findText(text);
    if (target < 0) {
        qWarning("%s does not offer %s", qPrintable(list->objectName()), qPrintable(text));
        return;
    }
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* drop = list->view();
    for (int row = std::max(list->currentIndex(), 0); row < target; ++row)
        QTest::keyClick(drop, Qt::Key_Down);
    QTest::keyClick(drop, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// The entries a drop-down's list cuts short where it shows them (narrower
// than the entry); none when it shows every one whole. Opens the list and
// closes it again.
inline QStringList entriesCutShort(QComboBox* list)
{
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* drop = list->view();
    QStringList cut;
    for (int i = 0; i < list->count(); ++i)
        if (!drop->isVisible() || drop->viewport()->width() < drop->fontMetrics().horizontalAdvance(list->itemText(i)))
            cut << list->itemText(i);
    QTest::keyClick(drop, Qt::Key_Escape);
    return cut;
}

inline void chooseInList(QWidget& window, const char* name, const QString& text)
{
    chooseEntry(child<QComboBox>(window, name), text);
}

// A user's click on a command: the press, then the release, unless the
// program said something while the button was held (the transcript grew). A
// message box is modal: the mouse comes up over the box, and the button
// never sees its release.
inline void clickAsAUser(QWidget* button, const QStringList& transcript)
{
    const qsizetype said = transcript.size();
    const QPointer<QWidget> held(button);
    QTest::mousePress(button, Qt::LeftButton);
    if (held && transcript.size() == said)
        QTest::mouseRelease(button, Qt::LeftButton);
}

// Esc, as a user leaves a window he has nothing unsaved in: true when it
// closed at once (any question goes to the prompter's script). It is then
// opened again for what the test does next.
inline bool leavesAtOnce(QWidget& window)
{
    QTest::keyClick(&window, Qt::Key_Escape);
    const bool closed = !window.isVisible();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("window not shown again");
    QApplication::setActiveWindow(&window);
    return closed;
}

// What a text box or a drop-down field shows.
inline QString text(QWidget& window, const char* name)
{
    if (auto* box = window.findChild<QLineEdit*>(QString::fromUtf8(name)); box && !box->parent()->inherits("QComboBox"))
        return box->text();
    return child<QComboBox>(window, name)->currentText();
}

// The query conditions dialog as a user runs it to list everything: 重置
// (every date), then 确定.
inline int listEverything(QDialog& dialog)
{
    QTest::mouseClick(child<QPushButton>(dialog, "cmd11"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(dialog, "cmd10"), Qt::LeftButton);
    return dialog.result();
}

// A listed document opened as its user opens it: a click on its number,
// then a double click.
inline void openListed(QTableWidget* list, int row)
{
    const QPoint at = list->visualItemRect(list->item(row, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace driving
