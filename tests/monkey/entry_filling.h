#pragma once

// How the sweeps that store an entry fill it as a hurried user fills it:
// the partners picked by their buttons (a site, a supplier, the materials
// of the lines), "12" in each empty box, the sweeps' password in each empty
// hidden one, the first item of each empty drop-down, the first tick of
// each check list left unticked, the key and figures of each grid's first
// line. Pick lists and pickers are answered by
// entry_dialogs::answerPickingFirst.

#include "entry_dialogs.h"
#include "ui/line_grid.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

namespace entry_filling {

inline QString bare(QString caption)
{
    return caption.remove(u'&').trimmed();
}

// The shown, enabled commands of a window with one of these captions:
// toolbar actions and buttons alike.
inline QList<QWidget*> offered(QWidget& window, const QStringList& captions)
{
    QList<QWidget*> found;
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (bar->isVisibleTo(&window) && action->isVisible() && action->isEnabled()
                && captions.contains(bare(action->text())))
                if (QWidget* button = bar->widgetForAction(action); button && button->isVisibleTo(&window))
                    found << button;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisibleTo(&window) && button->isEnabled() && captions.contains(bare(button->text())))
            found << button;
    return found;
}

// The commands that store what the user entered: most windows say 保存, a
// settlement 结算, the returns register 归还.
inline const QStringList kSaving = {QStringLiteral("保存"), QStringLiteral("结算"), QStringLiteral("归还")};
// A line typed in a window's fields goes into its grid by 确认.
inline const QStringList kLineCommit = {QStringLiteral("确认")};

inline bool typableNow(const QWidget& widget, const QWidget& window)
{
    const auto* box = qobject_cast<const QLineEdit*>(&widget);
    return widget.isVisibleTo(&window) && widget.isEnabled() && (!box || !box->isReadOnly());
}

// Whether a box is a field of its own: not a drop-down's text, not a
// grid's floating editor.
inline bool ownBox(const QLineEdit& box)
{
    return !qobject_cast<QComboBox*>(box.parentWidget())
           && !qobject_cast<QAbstractItemView*>(box.parentWidget()->parentWidget());
}

// The first item of an empty drop-down, by its arrow key.
inline void chooseFirst(QComboBox& combo)
{
    const QPointer<QComboBox> alive(&combo);
    combo.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&combo, Qt::Key_Down);
    // Down goes nowhere from the last item a refill left current: its list
    // is opened and the item taken.
    if (alive && combo.currentText().isEmpty()) {
        QTest::keyClick(&combo, Qt::Key_Down, Qt::AltModifier);
        if (alive && combo.view()->isVisible())
            QTest::keyClick(combo.view(), Qt::Key_Return);
    }
}

// Whether a list's items carry ticks and none is ticked yet.
inline bool untickedCheckList(const QListView& list)
{
    const QAbstractItemModel* model = list.model();
    if (!model || model->rowCount() == 0 || !(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable))
        return false;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data(Qt::CheckStateRole).toInt() != Qt::Unchecked)
            return false;
    return true;
}

// The first item of each check list of the entry with nothing ticked (a
// notice's readers, the kinds a supplier supplies), ticked by a click on
// its tick box.
inline void tickFirstOfUntickedLists(QWidget& window)
{
    for (const QPointer<QListView> list : window.findChildren<QListView*>())
        if (list && typableNow(*list, window) && untickedCheckList(*list)) {
            driving::activate(window);
            clickTick(list, 0);
        }
}

// What a hurried user leaves in one field of the entry: "12" in an empty
// box, the sweeps' password in an empty hidden one, the first item of an
// empty drop-down. `leave` names boxes he types into by himself, later (a
// figure box the window proposes into as he enters it).
template <class Leave>
void fillIfEmpty(QWidget& widget, QWidget& window, Leave leave)
{
    if (!typableNow(widget, window) || widget.focusPolicy() == Qt::NoFocus)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        if (combo->count() > 0 && combo->currentText().isEmpty() && !(combo->lineEdit() && combo->lineEdit()->isReadOnly()))
            chooseFirst(*combo);
    } else if (auto* box = qobject_cast<QLineEdit*>(&widget); box && box->text().isEmpty() && ownBox(*box)) {
        if (box->echoMode() != QLineEdit::Normal) {
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(box, entry_dialogs::kSweepPassword);
        } else if (!leave(*box)) {
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(box, QStringLiteral("12"));
        }
    }
}

// The same in every field of the entry, and the first tick of each check
// list left unticked.
template <class Leave>
void fillEmptyFields(QWidget& window, Leave leave)
{
    driving::activate(window);
    const QPointer<QWidget> alive(&window);
    for (const QPointer<QWidget> widget : window.findChildren<QWidget*>()) {
        if (!alive)
            return;
        if (widget)
            fillIfEmpty(*widget, window, leave);
    }
    if (alive)
        tickFirstOfUntickedLists(window);
}

inline void fillEmptyFields(QWidget& window)
{
    fillEmptyFields(window, [](const QLineEdit&) { return false; });
}

// The first line's key (its material, its person) as a hurried user gives
// it: the first entry its list offers, else "12"; a line takes figures
// only once it has one.
inline void fillFirstLineKey(common::LineGrid& lines)
{
    for (int c = 0; c < lines.columnCount(); ++c) {
        if (!lines.columnSpec(c).key || !lines.text(0, c).trimmed().isEmpty())
            continue;
        driving::clickCell(lines.table(), 0, c);
        if (auto* list = qobject_cast<QComboBox*>(lines.editor()); list && list->count() > 0) {
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QLineEdit*>(lines.editor())) {
            QTest::keyClicks(box, QStringLiteral("12"));
            QTest::keyClick(box, Qt::Key_Return);
        }
        lines.closeEditor();
        QCoreApplication::processEvents();
    }
}

// The rest of the entry as a hurried user leaves it (fillEmptyFields), and
// the key of each grid's first line.
inline void fillEntry(QPointer<QWidget>& window)
{
    fillEmptyFields(*window);
    for (common::LineGrid* lines : window ? window->findChildren<common::LineGrid*>() : QList<common::LineGrid*>())
        if (window && typableNow(*lines->table(), *window) && lines->lineCount() > 0)
            fillFirstLineKey(*lines);
}

// Whether a grid of the entry has a first line without its key (its
// material, its person): what it takes comes from a picker.
inline bool lineWithoutKey(QWidget& window)
{
    for (common::LineGrid* lines : window.findChildren<common::LineGrid*>())
        if (typableNow(*lines->table(), window) && lines->lineCount() > 0)
            for (int c = 0; c < lines->columnCount(); ++c)
                if (lines->columnSpec(c).key && lines->text(0, c).trimmed().isEmpty())
                    return true;
    return false;
}

// The buttons an entry picks its partners by: a site, a supplier, the
// materials of its lines, the employees of its day.
inline bool picksPartner(const QPushButton& button)
{
    static const QStringList captions = {QStringLiteral("…"), QStringLiteral("..."), QStringLiteral("批量选取"),
                                         QStringLiteral("增加")};
    return captions.contains(bare(button.text()));
}

// Each of those clicked in the window's order, each list answered by its
// first entry (entry_dialogs::answerPickingFirst).
inline void pickPartners(QPointer<QWidget>& window)
{
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    for (const QPointer<QPushButton> button : buttons) {
        if (!window)
            return;
        if (!button || !typableNow(*button, *window) || !picksPartner(*button))
            continue;
        driving::activate(*window);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
}

} // namespace entry_filling
