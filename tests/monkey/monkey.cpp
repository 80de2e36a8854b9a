#include "monkey.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

namespace {

// What a user types: numbers good and bad, names from the fixture, texts
// that break parsers and SQL built by hand.
const char* const kTexts[] = {
    "1", "12", "0", "-5", "3.14159", "100000000", "1e309", "nan", "-0.001", "12a", " ", "",
    "钢筋", "一号工地", "一号库", "宏达建材", "Φ12", "总量", "2024-02-30", "2024-03-15",
    "%_!'\"", "a;DROP TABLE x", "很长的名字很长的名字很长的名字很长的名字很长的名字很长的名字很长的名字很长的名字",
};

const Qt::Key kArrows[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
const Qt::Key kOtherKeys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space, Qt::Key_PageDown,
                              Qt::Key_PageUp,    Qt::Key_Home,   Qt::Key_End,   Qt::Key_F2,
                              Qt::Key_F4};

// The platform's own dialogs: on a desktop they are the system's choosers.
bool platformDialog(const QDialog& dialog)
{
    for (const char* name : {"QFileDialog", "QPrintDialog", "QPageSetupDialog", "QPrintPreviewDialog",
                             "QColorDialog", "QFontDialog"})
        if (dialog.inherits(name))
            return true;
    return false;
}

bool interactive(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QTabBar*>(widget) || qobject_cast<const QMenu*>(widget))
        return true;
    // The viewport of a table, list or text: where cells are clicked.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

template <typename T, std::size_t N>
const T& pick(QRandomGenerator& random, const T (&items)[N])
{
    return items[random.bounded(int(N))];
}

} // namespace

Monkey::Monkey(quint32 seed, QStringList avoid) : random_(seed), avoid_(std::move(avoid))
{
    // Runs inside any event loop a click starts (a menu's exec, a local
    // wait), so nothing waits for a user who is not there.
    watchdog_.setInterval(40);
    connect(&watchdog_, &QTimer::timeout, this, &Monkey::watch);
}

int Monkey::play(QWidget* window, int count)
{
    QPointer<QWidget> guard(window);
    playing_ << guard;
    watchdog_.start();
    int played = 0;
    for (; played < count && guard && guard->isVisible(); ++played)
        step(guard);
    playing_.removeAll(guard);
    playing_.removeAll(nullptr);
    if (playing_.isEmpty())
        watchdog_.stop();
    return played;
}

int Monkey::playDialog(QDialog& dialog)
{
    if (platformDialog(dialog) || playing_.size() >= 2)
        return QDialog::Rejected;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    play(&dialog, 25);
    if (dialog.isVisible()) {
        dialog.hide();
        return QDialog::Rejected;
    }
    return dialog.result();
}

void Monkey::step(QWidget* root)
{
    QWidget* popup = QApplication::activePopupWidget();
    if (popup)
        root = popup;
    const int roll = int(random_.bounded(100));
    if (roll < 37) {
        if (QWidget* widget = target(root))
            click(widget, roll >= 30);
    } else if (roll < 98) {
        if (QWidget* widget = keyTarget(root)) {
            if (roll < 52)
                typeText(widget);
            else
                pressKey(widget);
        }
    } else {
        // Long enough for the search boxes' and other timers to fire.
        QTest::qWait(320);
    }
    settle();
}

QWidget* Monkey::target(QWidget* root)
{
    QList<QWidget*> likely;
    QList<QWidget*> others;
    const QList<QWidget*> children = root->findChildren<QWidget*>();
    for (QWidget* widget : children) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->window() != root->window()
            || widget->width() <= 0 || widget->height() <= 0 || avoided(widget))
            continue;
        (interactive(widget) ? likely : others) << widget;
    }
    if (likely.isEmpty() && others.isEmpty())
        return root;
    const bool fromLikely = !likely.isEmpty() && (others.isEmpty() || random_.bounded(100) < 85);
    const QList<QWidget*>& from = fromLikely ? likely : others;
    return from.at(random_.bounded(int(from.size())));
}

QWidget* Monkey::keyTarget(QWidget* root)
{
    if (root->windowType() == Qt::Popup)
        return root->focusWidget() ? root->focusWidget() : root;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == root->window() && focus->isVisible())
        return focus;
    return root;
}

// Through the window, as the platform delivers a click: a drop-down open
// elsewhere closes first, a press that deletes its widget is no fault.
void Monkey::click(QWidget* widget, bool twice)
{
    QWindow* window = widget->window()->windowHandle();
    if (!window)
        return;
    const QPoint spot(random_.bounded(widget->width()), random_.bounded(widget->height()));
    const QPoint at = window->mapFromGlobal(widget->mapToGlobal(spot));
    if (twice)
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    else
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

// Character by character, Chinese too (Qt Test's keyClicks types Latin-1
// only); stops when the field goes away under the typing.
void Monkey::typeText(QWidget* widget)
{
    const QString text = QString::fromUtf8(pick(random_, kTexts));
    QPointer<QWidget> guard(widget);
    for (const QChar c : text) {
        if (!guard)
            return;
        if (c.unicode() < 0x80)
            QTest::keyClick(guard.data(), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, guard.data(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Most typing ends with Enter, which moves a line editor on.
    if (guard && random_.bounded(2))
        QTest::keyClick(guard.data(), Qt::Key_Return);
}

void Monkey::pressKey(QWidget* widget)
{
    const int roll = int(random_.bounded(100));
    // Esc is rare: it mostly closes the window, and a new one costs more
    // than a keystroke.
    if (roll < 36)
        QTest::keyClick(widget, random_.bounded(2) ? Qt::Key_Return : Qt::Key_Enter);
    else if (roll < 50)
        QTest::keyClick(widget, Qt::Key_Tab, random_.bounded(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
    else if (roll < 73)
        QTest::keyClick(widget, pick(random_, kArrows));
    else if (roll < 75)
        QTest::keyClick(widget, Qt::Key_Escape);
    else
        QTest::keyClick(widget, pick(random_, kOtherKeys));
}

// Lets queued work run and deleted objects go, as the event loop would
// between two keystrokes: a widget used after its deleteLater shows here.
void Monkey::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Monkey::watch()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !known(modal)) {
        faults_ << QStringLiteral("%1 \"%2\" (%3) opened without the prompter")
                       .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(),
                            modal->objectName());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        return;
    }
    // A drop-down or menu left open: answered as a user would, by choosing
    // an entry or leaving it. Also ends a menu's own event loop.
    QWidget* popup = QApplication::activePopupWidget();
    if (popup != popup_) {
        popup_ = popup;
        popupTicks_ = 0;
        return;
    }
    if (!popup || ++popupTicks_ < 3)
        return;
    if (popupTicks_ > 6) {
        popup->close();
        return;
    }
    QPointer<QWidget> keys(popup->focusWidget() ? popup->focusWidget() : popup);
    if (random_.bounded(2)) {
        QTest::keyClick(keys.data(), Qt::Key_Escape);
        return;
    }
    for (int i = int(random_.bounded(4)); i >= 0 && keys; --i)
        QTest::keyClick(keys.data(), Qt::Key_Down);
    if (keys)
        QTest::keyClick(keys.data(), Qt::Key_Return);
}

bool Monkey::known(QWidget* widget) const
{
    for (const QPointer<QWidget>& window : playing_)
        if (window == widget)
            return true;
    return false;
}

bool Monkey::avoided(QWidget* widget) const
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (!w->objectName().isEmpty() && avoid_.contains(w->objectName()))
            return true;
    return false;
}
