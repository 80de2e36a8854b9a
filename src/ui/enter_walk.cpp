#include "ui/enter_walk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace common {

namespace {

class EnterWalkFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->window())
            return false;
        // An open drop-down list takes Enter to choose its entry.
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->view()->isVisible())
            return false;
        // Walks on exactly as Tab does, focus chain and all.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &tab);
        return true;
    }
};

// Editors over a grid's cells handle Enter themselves (the line grid's walk).
bool isOverGrid(const QWidget* widget)
{
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

bool isInputField(QWidget* widget)
{
    if (qobject_cast<QPushButton*>(widget) || isOverGrid(widget))
        return false;
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)
        || qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractButton*>(widget);
}

} // namespace

void installEnterWalk(QWidget* root)
{
    // One filter per window, found again by name when fields are added later.
    static const QString kName = QStringLiteral("enterWalkFilter");
    QObject* filter = root->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new EnterWalkFilter(root);
        filter->setObjectName(kName);
    }
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (!isInputField(child))
            continue;
        // A combo box's line edit is where the keys arrive.
        if (auto* combo = qobject_cast<QComboBox*>(child); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(filter);
        child->installEventFilter(filter);
    }
}

} // namespace common
