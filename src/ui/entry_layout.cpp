/*
 * Builds the label, field and button grids of entry and query panels, and wires combo boxes to
 * fresh lists or to a picker. buildQueryPanel assembles its panel from makeEditableCombo,
 * makeDateCondition and putCondition, and returns plain pointers to widgets the panel owns. The
 * two event filters are children of the combo they watch, so they live and die with it. Both ask
 * opensList which keys open a list: EntryRefill refills and lets the event go on, ArrowPicker
 * swallows it and runs the picker.
 */
#include "ui/entry_layout.h"

#include "common/chinese_amount.h"
#include "ui/widgets.h"
#include "common/text_checks.h"
#include "platform/db/text_ends.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QAbstractItemView>
#include <QTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace common {

QComboBox* makeEditableCombo(const QString& objectName, const QStringList& items)
{
    QComboBox* combo = makeComboBox(objectName, items);
    combo->setEditable(true);
    return combo;
}

QHBoxLayout* besideButton(QWidget* field, QWidget* button)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

QWidget* makeEntryFields(QLayout* fields)
{
    auto* panel = new QWidget;
    fields->setContentsMargins(0, 0, 0, 0);
    // setLayout makes the panel the parent of the widgets already in the layout, so disabling the
    // panel reaches them all.
    panel->setLayout(fields);
    openEntryFields(*panel, false);
    return panel;
}

void openEntryFields(QWidget& panel, bool open)
{
    // Qt hands this state down to the children, but a child disabled by its own setEnabled(false)
    // stays disabled when the panel opens.
    panel.setEnabled(open);
}

void putField(QGridLayout* grid, int row, int column, const char* caption, QWidget* field)
{
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, column * 2);
    grid->addWidget(field, row, column * 2 + 1);
}

void putField(QGridLayout* grid, int row, int column, const char* caption, QLayout* fieldRow)
{
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, column * 2);
    grid->addLayout(fieldRow, row, column * 2 + 1);
}

void putCondition(QGridLayout* grid, int row, int column, const char* caption, QWidget* field, QWidget* extra)
{
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, column * 3);
    grid->addWidget(field, row, column * 3 + 1);
    // Without an extra the third grid column stays empty, so the next slot still starts at a
    // multiple of three.
    if (extra)
        grid->addWidget(extra, row, column * 3 + 2);
}

DateCondition makeDateCondition(int index, const QDate& today)
{
    DateCondition d;
    d.box = makeTextBox(QStringLiteral("Txtfind%1").arg(index));
    d.picker = makeDatePicker(QStringLiteral("DTP%1").arg(index), d.box);
    d.picker->setDate(today);
    // Connected after the first date: the box stays empty until a day is chosen.
    QObject::connect(d.picker, &QDateEdit::dateChanged, d.box,
                     [box = d.box](const QDate& date) { box->setText(date.toString(Qt::ISODate)); });
    return d;
}

QueryPanel buildQueryPanel(const QueryPanelSetup& setup)
{
    QueryPanel made;
    made.panel = new QWidget;
    made.panel->setObjectName(setup.objectName);
    made.conditions.push_back(makeEditableCombo(QStringLiteral("Cmbfind0")));
    // The name takes the size before the push: the site is already in the list, so the first
    // condition here becomes Cmbfind1.
    for (const auto& [caption, items] : setup.conditions)
        made.conditions.push_back(
            makeEditableCombo(QStringLiteral("Cmbfind%1").arg(made.conditions.size()), items));
    if (setup.filter)
        for (QComboBox* combo : made.conditions)
            combo->installEventFilter(setup.filter);
    const DateCondition from = makeDateCondition(0, setup.today);
    const DateCondition to = makeDateCondition(1, setup.today);
    made.from = from.box;
    made.to = to.box;
    auto* pickSite = makeButton(QStringLiteral("CmdLoad2"), QStringLiteral("..."));
    // The callback is copied into the connection, so setup need not outlive this call; an empty
    // one leaves the button without effect.
    QObject::connect(pickSite, &QPushButton::clicked, made.panel, [pick = setup.pickSite] {
        if (pick)
            pick();
    });
    auto* run = makeButton(QStringLiteral("Button1"), QStringLiteral("查询"));
    QObject::connect(run, &QPushButton::clicked, made.panel, [run = setup.run] {
        if (run)
            run();
    });
    auto* grid = new QGridLayout(made.panel);
    putCondition(grid, 0, 0, "工地名称", made.conditions.front(), pickSite);
    int slot = 1;
    for (const auto& [caption, items] : setup.conditions) {
        const QByteArray text = caption.toUtf8();
        // With perRow 3, slot 4 lands in row 1, column 1, which is grid columns 3 to 5. perRow
        // must not be zero.
        putCondition(grid, slot / setup.perRow, slot % setup.perRow, text.constData(), made.conditions.at(size_t(slot)));
        ++slot;
    }
    // Rounds up to the first free row. With perRow 3, four conditions leave slot at 5 and give row
    // 2; two leave it at 3 and give row 1.
    const int dateRow = (slot + setup.perRow - 1) / setup.perRow;
    putCondition(grid, dateRow, 0, "开始日期：", from.box, from.picker);
    putCondition(grid, dateRow, 1, "结束日期：", to.box, to.picker);
    // runColumn is a plain grid column, not a slot; the two dates fill columns 0 to 5, so it must
    // lie beyond them.
    grid->addWidget(run, dateRow, setup.runColumn);
    return made;
}

void refillKeepingText(QComboBox* combo, const QStringList& items)
{
    // Taken before the items change, since replacing them can change the current text. setEditText
    // acts only on an editable combo.
    const QString typed = combo->currentText();
    replaceItems(combo, items);
    combo->setEditText(typed);
}

namespace {

// The keys that drop a combo's list down.
bool opensList(const QKeyEvent& key)
{
    // Alt is tested as one bit among the modifiers, so Alt+Shift+Down counts too.
    return key.key() == Qt::Key_F4
           || ((key.key() == Qt::Key_Down || key.key() == Qt::Key_Up) && key.modifiers() & Qt::AltModifier);
}

// Reads the list before the combo handles the event that opens it. items_ must hold a callable, as
// refill calls it unchecked.
class EntryRefill : public QObject {
public:
    EntryRefill(QComboBox* combo, std::function<QStringList()> items)
        : QObject(combo)
        , combo_(combo)
        , items_(std::move(items))
    {
        combo->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != combo_)
            return false;
        if (event->type() == QEvent::FocusIn && isUsersFocusMove(*event)) {
            refill();
            // The click that brought the focus opens the list just read.
            entered_ = true;
            // Runs once control is back in the event loop. The press that brought the focus still
            // finds entered_ set and skips a second read, while a later click reads again.
            QTimer::singleShot(0, this, [this] { entered_ = false; });
        } else if (event->type() == QEvent::MouseButtonPress && !entered_
                   && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !combo_->view()->isVisible()) {
            refill();
        } else if (event->type() == QEvent::KeyPress && opensList(*static_cast<QKeyEvent*>(event))) {
            refill();
        }
        // The combo must still get the event, or its list would not open.
        return false;
    }

private:
    void refill() { refillKeepingText(combo_, items_()); }

    QComboBox* combo_;
    std::function<QStringList()> items_;
    bool entered_ = false;
};

// The presses that would drop the list down run the picker instead. An
// editable box's text area is its line edit, so the box itself is pressed
// only on its arrow.
class ArrowPicker : public QObject {
public:
    // The line edit is looked up once, here, so an editable combo must be made editable before
    // this runs.
    ArrowPicker(QComboBox* combo, std::function<void()> pick) : QObject(combo), combo_(combo), pick_(std::move(pick))
    {
        combo->installEventFilter(this);
        if (combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool arrow = watched == combo_ && event->type() == QEvent::MouseButtonPress
                           && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool keys = event->type() == QEvent::KeyPress && opensList(*static_cast<QKeyEvent*>(event));
        if (!arrow && !keys)
            return false;
        // A disabled combo runs no picker, yet its press is still swallowed. pick_ is called
        // unchecked and must not be empty.
        if (combo_->isEnabled())
            pick_();
        return true;
    }

private:
    QComboBox* combo_;
    std::function<void()> pick_;
};

} // namespace

void refillOnEntry(QComboBox* combo, std::function<QStringList()> items)
{
    // The combo owns the filter through its parent link. A second call adds another filter, and
    // the list is then read twice.
    new EntryRefill(combo, std::move(items));
}

void openPickerFromArrow(QComboBox* combo, std::function<void()> pick)
{
    new ArrowPicker(combo, std::move(pick));
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    // item() gives null for a cell that was never filled, and for a row or column out of range.
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? platform::trimmedText(item->text()) : QString();
}

// Follows changes only: text already in the amount box is not converted until it changes. The
// prompter is held by reference and must outlive both boxes' connection.
void showCapitalsOf(QLineEdit* amount, QLineEdit* capitals, platform::Prompter& prompter)
{
    // No amount reads as no capitals, not as "元整".
    QObject::connect(amount, &QLineEdit::textChanged, capitals, [capitals, &prompter](const QString& text) {
        capitals->setText(common::isBlank(text) ? QString()
                                                : AmountInChineseCapitals(platform::trimmedText(text), prompter)
                                                      + QStringLiteral("元整"));
    });
}

} // namespace common
