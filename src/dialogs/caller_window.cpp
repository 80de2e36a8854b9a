/*
 * Lets a dialog write its result into another window knowing only object names. Each call looks
 * the control up again through control() and then tries the widget classes it supports, so no
 * pointer to a child is kept between calls. A missing name gives null, which fails every cast and
 * ends as false or an empty text. The wrapped window is held by reference and must outlive the
 * wrapper.
 */
#include "dialogs/caller_window.h"

#include "ui/figure_boxes.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTextEdit>

namespace dialogs {

namespace {

// A disabled drop-down that only a dialog writes into (a site chosen in a
// pick list) offers no entries of its own: it shows what it was handed.
void showOnly(QComboBox& combo, const QString& text)
{
    // The earlier entries go first, so a second hand-back replaces the first instead of adding to
    // it. An empty text leaves no entry and index -1.
    combo.clear();
    if (!text.isEmpty())
        combo.addItem(text);
    combo.setCurrentIndex(text.isEmpty() ? -1 : 0);
}

} // namespace

QString WidgetCallerWindow::windowName() const
{
    return window_.objectName();
}

QWidget* WidgetCallerWindow::control(const QString& name) const
{
    return window_.findChild<QWidget*>(name);
}

bool WidgetCallerWindow::setText(const QString& name, const QString& text)
{
    QWidget* target = control(name);
    // The classes tried here must match those in canSetText, which callers ask beforehand; a class
    // added to only one of the two breaks its all-or-none promise.
    if (auto* box = qobject_cast<QLineEdit*>(target)) {
        // A figure a pick list hands in is offered: typing replaces it.
        if (common::declaredFigure(*box))
            common::proposeFigure(*box, text);
        else
            box->setText(text);
        return true;
    }
    // An editable box takes any text and keeps its entries. A fixed list selects the matching
    // entry; if it is enabled and has none, the index becomes -1 and the call still returns true.
    // Only a disabled box without the entry has its list replaced.
    if (auto* combo = qobject_cast<QComboBox*>(target)) {
        if (combo->isEditable())
            combo->setEditText(text);
        else if (combo->isEnabled() || combo->findText(text) >= 0)
            combo->setCurrentIndex(combo->findText(text));
        else
            showOnly(*combo, text);
        return true;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(target)) {
        edit->setPlainText(text);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        plain->setPlainText(text);
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(target)) {
        label->setText(text);
        return true;
    }
    return false;
}

bool WidgetCallerWindow::canSetText(const QString& name) const
{
    QWidget* target = control(name);
    return qobject_cast<QLineEdit*>(target) || qobject_cast<QComboBox*>(target) || qobject_cast<QTextEdit*>(target)
           || qobject_cast<QPlainTextEdit*>(target) || qobject_cast<QLabel*>(target);
}

QString WidgetCallerWindow::text(const QString& name) const
{
    QWidget* target = control(name);
    if (auto* box = qobject_cast<QLineEdit*>(target))
        return box->text();
    if (auto* combo = qobject_cast<QComboBox*>(target))
        return combo->currentText();
    // Labels and multi-line edits can be written by setText but read as empty here.
    return {};
}

bool WidgetCallerWindow::clearGrid(const QString& name)
{
    QWidget* target = control(name);
    // QTableWidget is itself a QTableView, so it has to be tried first. Setting the row count to 0
    // keeps the column headers.
    if (auto* table = qobject_cast<QTableWidget*>(target)) {
        table->setRowCount(0);
        return true;
    }
    if (auto* view = qobject_cast<QTableView*>(target)) {
        QAbstractItemModel* model = view->model();
        // An already empty model counts as cleared, because removeRows may refuse a count of 0.
        return model && (model->rowCount() == 0 || model->removeRows(0, model->rowCount()));
    }
    return false;
}

bool WidgetCallerWindow::appendGridRow(const QString& name, const QStringList& cells)
{
    QWidget* target = control(name);
    if (auto* table = qobject_cast<QTableWidget*>(target)) {
        const int row = table->rowCount();
        // The table is only ever widened: 5 cells in a 3-column table make it 5 columns, while 3
        // cells in a 5-column table leave two without items.
        if (table->columnCount() < cells.size())
            table->setColumnCount(int(cells.size()));
        table->insertRow(row);
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(row, c, new QTableWidgetItem(cells.at(c)));
        return true;
    }
    auto* view = qobject_cast<QTableView*>(target);
    // Narrower than clearGrid, which accepts any model: appending needs a QStandardItemModel,
    // which takes ownership of the new items.
    auto* model = view ? qobject_cast<QStandardItemModel*>(view->model()) : nullptr;
    if (!model)
        return false;
    QList<QStandardItem*> items;
    for (const QString& cell : cells)
        items << new QStandardItem(cell);
    model->appendRow(items);
    return true;
}

bool WidgetCallerWindow::showControl(const QString& name)
{
    QWidget* target = control(name);
    if (!target)
        return false;
    // The control appears on screen only once its parents are visible too; true means it was
    // found.
    target->setVisible(true);
    return true;
}

QWidget* findOpenWindow(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A window that was hidden but not destroyed still is among the top-level widgets, so the
        // name alone would not show that it is open.
        if (window->objectName() == name && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace dialogs
