#include "ui/widgets.h"

#include <QKeyEvent>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolBar>
#include <algorithm>

namespace common {

QPushButton* makeButton(const QString& objectName, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

QComboBox* makeComboBox(const QString& objectName, const QStringList& items)
{
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    combo->setEditText(QString());
    // Never narrower than a usual name: sites, suppliers, stores and plan
    // numbers are read whole, whatever room the layout would leave.
    const QFontMetrics metrics = combo->fontMetrics();
    combo->setMinimumContentsLength(metrics.horizontalAdvance(QStringLiteral("华强建材有限公司"))
                                        / std::max(1, metrics.horizontalAdvance(u'X'))
                                    + 1);
    return combo;
}

void replaceItems(QComboBox* combo, const QStringList& items)
{
    combo->clear();
    combo->addItems(items);
    combo->setEditText(QString());
}

QLineEdit* makeTextBox(const QString& objectName)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    return edit;
}

QToolBar* makeToolbar(const QString& objectName, const QStringList& captions,
                      const std::function<void(const QString&)>& onTriggered)
{
    auto* bar = new QToolBar;
    bar->setObjectName(objectName);
    for (const QString& caption : captions) {
        QAction* action = bar->addAction(caption);
        action->setObjectName(caption);
        QObject::connect(action, &QAction::triggered, bar, [onTriggered, caption] { onTriggered(caption); });
    }
    return bar;
}

void enableActions(QToolBar* bar, const QList<int>& on, const QList<int>& off)
{
    const QList<QAction*> actions = bar->actions();
    for (int index : on)
        actions.at(index - 1)->setEnabled(true);
    for (int index : off)
        actions.at(index - 1)->setEnabled(false);
}

QTableWidget* makeGrid(const QString& objectName, const QStringList& headers, const QList<int>& twipWidths)
{
    auto* table = new QTableWidget(0, int(headers.size()));
    table->setObjectName(objectName);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    for (qsizetype c = 0; c < twipWidths.size() && c < headers.size(); ++c)
        table->setColumnWidth(int(c), twipWidths[c] / 15);
    return table;
}

QTableWidget* makeListGrid(const QString& objectName, const QStringList& headers, const QList<int>& twipWidths)
{
    QTableWidget* table = makeGrid(objectName, headers, twipWidths);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

QDateEdit* makeDatePicker(const QString& objectName)
{
    auto* picker = new QDateEdit;
    picker->setObjectName(objectName);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

void centreOnScreen(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window.move(area.left() + (area.width() - window.width()) / 2,
                    area.top() + (area.height() - window.height()) / 2);
    }
}

void shadeForFocus(QWidget* field, bool focused)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, focused ? QColor(0xEF, 0xEF, 0xEF) : QColor(Qt::white));
    field->setPalette(palette);
}

namespace {

class CentreOnResize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            centreOnScreen(*static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void keepCentredOnScreen(QWidget& window)
{
    window.installEventFilter(new CentreOnResize(&window));
}

bool openCalculator()
{
    for (const char* program : {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return true;
    }
    return false;
}

bool isNonNumberKey(const QKeyEvent& key)
{
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit() && text != QStringLiteral(".");
}

bool isUsersFocusMove(const QEvent& event)
{
    if (event.type() != QEvent::FocusIn && event.type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace common
