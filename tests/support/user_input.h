#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTest>

// On its round mark: a button stretched by its row reacts to clicks on its
// mark and caption only, so a click on its middle may miss it.
inline void clickOption(QRadioButton* option)
{
    QStyleOptionButton style;
    style.initFrom(option);
    const QRect mark = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, option);
    QTest::mouseClick(option, Qt::LeftButton, {}, mark.center());
}

// On a drop-down field's arrow, where a press opens its list.
inline void clickArrow(QComboBox* combo)
{
    QStyleOptionComboBox style;
    style.initFrom(combo);
    style.editable = combo->isEditable();
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &style, QStyle::SC_ComboBoxArrow, combo);
    QTest::mouseClick(combo, Qt::LeftButton, {}, arrow.center());
}

// On a row's tick box in a list: the first cell's check mark, where the
// view's delegate looks for a click that toggles it.
inline void clickTick(QAbstractItemView* view, int row)
{
    struct Probe : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    } probe;
    const QModelIndex cell = view->model()->index(row, 0);
    view->scrollTo(cell);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(cell);
    probe.initStyleOption(&option, cell);
    const QRect mark = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, mark.center());
}

// Pastes text over what a box holds, as Ctrl+A, Ctrl+V do (the box of an
// editable drop-down takes it in its text box).
inline void pasteInto(QWidget* box, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        box = combo->lineEdit();
    QGuiApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Types text that has no key of its own (Chinese) into a box, as the input
// method commits it.
inline void typeCommitted(QWidget* box, const QString& text)
{
    box->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(box, &typed);
}
