#include "ui/widgets.h"
#include "common/save_protocol.h"
#include "ui/line_grid.h"
#include "common/number_format.h"

#include "platform/prompter.h"
#include "common/text_checks.h"
#include "platform/db/db.h"
#include <QCryptographicHash>
#include <QDialog>
#include <QTimer>
#include <QPointer>
#include <QCoreApplication>
#include <memory>

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QSignalBlocker>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <optional>
#include <utility>

namespace common {

QPushButton* makeButton(const QString& objectName, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

void keepPlaceWhenHidden(QWidget& widget)
{
    QSizePolicy policy = widget.sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget.setSizePolicy(policy);
}

void fitListToEntries(QComboBox* combo)
{
    QAbstractItemView* view = combo->view();
    const QFontMetrics metrics = view->fontMetrics();
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    const int room = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                     + 4 * metrics.horizontalAdvance(u' ');
    view->setMinimumWidth(widest + room);
}

QComboBox* makeComboBox(const QString& objectName, const QStringList& items)
{
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    fitListToEntries(combo);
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
    fitListToEntries(combo);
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

std::vector<QStringList> shownRows(const QTableWidget& grid)
{
    std::vector<QStringList> rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c)
            cells << (grid.item(r, c) ? grid.item(r, c)->text() : QString());
        rows.push_back(cells);
    }
    return rows;
}

QDate dateFromText(const QString& text)
{
    const QString t = platform::trimmedText(text);
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
        const QDate day = QDate::fromString(t, QString::fromLatin1(format));
        if (day.isValid())
            return day;
    }
    return {};
}

namespace {

// The lowest date a picker holds, shown blank: a QDateEdit always holds some date.
const QDate kBlankDate(1752, 1, 1);

void showBoxDate(QDateEdit& picker, const QString& text)
{
    const QDate typed = dateFromText(text);
    const QDate day = typed.isValid() ? typed : kBlankDate;
    if (day == picker.date())
        return;
    // The box already holds this date: the picker must not write it back.
    const QSignalBlocker quiet(&picker);
    picker.setDate(day);
}

// A blank picker starts at today: a step key or the wheel sets today, its
// calendar opens on today, and a date typed into it is typed over today's
// from its first section. A date is typed as it is shown, "2026-01-01": the
// picker moves on by itself once the digits fill a section, so the
// separator typed next is the one it moved past, not a wish to skip the
// section after it.
class BlankDateStart : public QObject {
public:
    BlankDateStart(QDateEdit* picker, QCalendarWidget* calendar) : QObject(picker), picker_(picker), calendar_(calendar)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == calendar_) {
            calendarShown(event->type());
            return false;
        }
        if (event->type() == QEvent::KeyPress)
            return keyPressed(*static_cast<QKeyEvent*>(event));
        if (!isBlankDate(*picker_))
            return false;
        if (event->type() == QEvent::Wheel) {
            picker_->setDate(QDate::currentDate());
            return true;
        }
        return false;
    }

private:
    bool keyPressed(const QKeyEvent& key)
    {
        const bool digit = !key.text().isEmpty() && key.text().at(0).isDigit();
        const int sectionBefore = std::exchange(sectionAtDigit_, digit ? picker_->currentSectionIndex() : -1);
        if (isBlankDate(*picker_) && isStepKey(key)) {
            picker_->setDate(QDate::currentDate());
            return true;
        }
        if (isBlankDate(*picker_) && digit) {
            picker_->setDate(QDate::currentDate());
            picker_->setSelectedSection(picker_->sectionAt(0));
            sectionAtDigit_ = 0;
            return false;
        }
        const bool separator = !digit && !key.text().isEmpty() && key.text().at(0).isPunct();
        return separator && sectionBefore >= 0 && picker_->currentSectionIndex() > sectionBefore;
    }



    void calendarShown(QEvent::Type type)
    {
        if (type != QEvent::Show || !isBlankDate(*picker_))
            return;
        // Only the calendar moves: the picker takes a day when one is chosen.
        const QSignalBlocker quiet(calendar_);
        calendar_->setSelectedDate(QDate::currentDate());
    }

    static bool isStepKey(const QKeyEvent& key)
    {
        if (key.modifiers() & Qt::AltModifier)
            return false;   // Alt+Down opens the calendar
        switch (key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: return true;
        default: return false;
        }
    }

    QDateEdit* picker_;
    QCalendarWidget* calendar_;
    // The section the last key, a digit, was typed into; -1 after any other key.
    int sectionAtDigit_ = -1;
};

} // namespace

void fitWholeDate(QLineEdit& box)
{
    const QMargins text = box.textMargins();
    // The frame and the text's own margins on both sides, and room for the cursor.
    const int frame = 2 * box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box) + 8;
    box.setMinimumWidth(box.fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + text.left()
                        + text.right() + frame);
}

QDateEdit* makeDatePicker(const QString& objectName, QLineEdit* box)
{
    auto* picker = new QDateEdit;
    picker->setObjectName(objectName);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setMinimumDate(kBlankDate);
    picker->setSpecialValueText(QStringLiteral(" "));
    picker->setDate(kBlankDate);
    // The picker shows the whole date however its row is squeezed.
    picker->setMinimumWidth(picker->sizeHint().width());
    QCalendarWidget* calendar = picker->calendarWidget();
    auto* start = new BlankDateStart(picker, calendar);
    picker->installEventFilter(start);
    calendar->installEventFilter(start);
    if (!box)
        return picker;
    fitWholeDate(*box);
    showBoxDate(*picker, box->text());
    QObject::connect(box, &QLineEdit::textChanged, picker, [picker](const QString& text) { showBoxDate(*picker, text); });
    // A day chosen in the calendar is the user's pick even when the picker
    // showed it already (a query's picker set to today over an empty box).
    const auto chosen = [box](const QDate& day) {
        if (dateFromText(box->text()) != day)
            box->setText(day.toString(Qt::ISODate));
    };
    QObject::connect(calendar, &QCalendarWidget::clicked, box, chosen);
    QObject::connect(calendar, &QCalendarWidget::activated, box, chosen);
    return picker;
}

bool isBlankDate(const QDateEdit& picker)
{
    return picker.date() == picker.minimumDate();
}

namespace {

bool insideGridOrSpinBox(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
            return true;
    return false;
}

// A number cell's figure as a save reads it; none for 0 (an empty cell).
// A text that is no number yet stays as typed.
QString figureOf(const QString& typed)
{
    const std::optional<double> figure = typedNumber(typed);
    if (!figure)
        return common::isBlank(typed) ? QString() : typed;
    return *figure == 0 ? QString() : plainNumber(*figure);
}

QString gridCells(const QTableWidget& grid)
{
    QStringList cells;
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            // The value, not what a mask shows of it: 3.456 and 3.4558 both show 3.46.
            if (const QTableWidgetItem* item = grid.item(r, c)) {
                QString value = item->data(Qt::EditRole).toString();
                if (item->data(kFigureCellRole).toBool())
                    value = figureOf(value);
                if (item->flags() & Qt::ItemIsUserCheckable)
                    value += u'|' + QString::number(item->checkState());
                if (!value.isEmpty())
                    cells << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(value);
            }
    return cells.join(u'\n');
}

// What the user set in one field, as text; nothing for a widget that takes
// no entry. An editable drop-down's text is its line edit's.
std::optional<QString> entryValue(const QWidget& field)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(&field))
        return edit->text();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(&field))
        return edit->toPlainText();
    if (const auto* edit = qobject_cast<const QTextEdit*>(&field))
        return edit->toPlainText();
    if (const auto* picker = qobject_cast<const QDateTimeEdit*>(&field))
        return picker->dateTime().toString(Qt::ISODate);
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&field))
        return spin->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(&field); combo && !combo->isEditable())
        return combo->currentText();
    if (qobject_cast<const QCheckBox*>(&field) || qobject_cast<const QRadioButton*>(&field))
        return QString::number(static_cast<const QAbstractButton&>(field).isChecked());
    if (const auto* grid = qobject_cast<const QTableWidget*>(&field))
        return gridCells(*grid);
    return std::nullopt;
}

EntryParts entryParts(const QWidget& panel)
{
    EntryParts parts;
    for (const QWidget* field : panel.findChildren<QWidget*>())
        if (!insideGridOrSpinBox(field))
            if (std::optional<QString> value = entryValue(*field))
                parts[field] = std::move(*value);
    return parts;
}

} // namespace

namespace {

const char kOwnEntryQuestion[] = "asksBeforeDroppingEntry";
const char kEntryPanel[] = "entryPanel";
const char kRecordList[] = "quarrow.recordList";

QString withoutAccelerator(QString text)
{
    return platform::trimmedText(text.remove(u'&'));
}

const QString kQuitCommand = QStringLiteral("退出");

// The commands that drop the entry on screen for another (a new one, a
// list read again, the query that opens another document), by caption,
// and the step each is asked about as. While a save of the entry is not
// known yet the guard asks before any of them, whatever the window does
// with it: no window can drop a pending save without the question.
struct LeavingCommand {
    const char* caption;
    const QString& step;
};
const QString kRefreshStep = QStringLiteral("刷新");
const QString kQueryStep = QStringLiteral("查询");
const LeavingCommand kLeavingCommands[] = {{"添加", kAddEntryStep},
                                           {"重置", EntryGuard::kResetStep},
                                           {"刷新", kRefreshStep},
                                           {"查询", kQueryStep}};

const QString* leavingStepOf(const QString& text)
{
    for (const LeavingCommand& command : kLeavingCommands)
        if (withoutAccelerator(text) == QString::fromUtf8(command.caption))
            return &command.step;
    return nullptr;
}

// The commands that store an entry: most windows say 保存, a settlement
// 结算 and the returns register 归还.
bool isSaveCommand(const QString& text)
{
    static const QStringList saving = {QStringLiteral("保存"), QStringLiteral("结算"), QStringLiteral("归还")};
    return saving.contains(withoutAccelerator(text));
}

} // namespace

EntryGuard::EntryGuard(QDialog& window, platform::Prompter& prompter, QString question)
    : QObject(&window)
    , window_(window)
    , panel_(&window)
    , prompter_(prompter)
    , question_(std::move(question))
{
    declareOwnEntryQuestion(window);
    panel_ = &entryPanelOf(window);
    window.installEventFilter(this);
    // 保存 coming on starts an entry, going off ends one: either way what
    // the fields hold then is no change of the user's.
    for (QAction* action : window.findChildren<QAction*>())
        if (isSaveCommand(action->text())) {
            auto enabled = std::make_shared<bool>(action->isEnabled());
            connect(action, &QAction::changed, this, [this, action, enabled] {
                if (action->isEnabled() != *enabled) {
                    *enabled = action->isEnabled();
                    markUnchangedSoon();
                }
            });
        }
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (isSaveCommand(button->text()))
            button->installEventFilter(this);
    // 退出 asks as Esc does, before the window's own step (which closes at
    // once) runs. (Only its buttons: a menu that holds the entry is left alone.)
    const auto watchQuit = [this](QAbstractButton* button) {
        quitButtons_.push_back(button);
        button->installEventFilter(this);
    };
    for (QAction* action : window.findChildren<QAction*>())
        if (withoutAccelerator(action->text()) == kQuitCommand)
            for (QObject* associated : action->associatedObjects())
                if (auto* button = qobject_cast<QAbstractButton*>(associated))
                    watchQuit(button);
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (withoutAccelerator(button->text()) == kQuitCommand)
            watchQuit(button);
    const auto watchLeaving = [this](QAbstractButton* button, const QString& step) {
        leavingButtons_.emplace_back(button, step);
        button->installEventFilter(this);
    };
    for (QAction* action : window.findChildren<QAction*>())
        if (const QString* step = leavingStepOf(action->text()))
            for (QObject* associated : action->associatedObjects())
                if (auto* button = qobject_cast<QAbstractButton*>(associated))
                    watchLeaving(button, *step);
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (const QString* step = leavingStepOf(button->text()))
            watchLeaving(button, *step);
    for (QAbstractItemView* list : window.findChildren<QAbstractItemView*>())
        if (list->property(kRecordList).toBool()) {
            recordLists_.push_back({list, list->viewport()});
            list->installEventFilter(this);
            list->viewport()->installEventFilter(this);
        }
    markUnchanged();
}

void EntryGuard::setHoldsEntry(std::function<bool()> holdsEntry)
{
    holdsEntry_ = std::move(holdsEntry);
}

void EntryGuard::marksItself()
{
    marksItself_ = true;
}

void EntryGuard::markUnchanged()
{
    unchanged_ = entryParts(*panel_);
}

void EntryGuard::markShown(const QList<QWidget*>& fields)
{
    for (const auto& [widget, text] : entryParts(*panel_))
        for (const QWidget* field : fields)
            if (field == widget || field->isAncestorOf(widget))
                unchanged_[widget] = text;
}

// After the command that turned 保存 on or off has filled the fields.
void EntryGuard::markUnchangedSoon()
{
    if (!marksItself_)
        QTimer::singleShot(0, this, [this] { markUnchanged(); });
}

bool EntryGuard::saveOffered() const
{
    for (const QAction* action : window_.findChildren<QAction*>())
        if (isSaveCommand(action->text()) && action->isEnabled() && action->isVisible())
            for (const QObject* associated : action->associatedObjects())
                if (auto* button = qobject_cast<const QWidget*>(associated); button && button->isVisibleTo(&window_))
                    return true;
    for (const QPushButton* button : window_.findChildren<QPushButton*>())
        if (isSaveCommand(button->text()) && button->isEnabled() && button->isVisibleTo(&window_))
            return true;
    return false;
}

bool EntryGuard::isUnsaved() const
{
    const bool holds = holdsEntry_ ? holdsEntry_() : saveOffered();
    return holds && entryParts(*panel_) != unchanged_;
}

EntryGuard::Answer EntryGuard::ask(const QString& question, const QString& step)
{
    if (asking_)
        return Answer::Refused;
    asking_ = true;
    const Answer answer = askUnsaved(question, step);
    asking_ = false;
    return answer;
}

// A save whose outcome is not known is no unsaved entry: it is asked about
// in its own words, and settled first where the server can say now.
EntryGuard::Answer EntryGuard::askUnsaved(const QString& question, const QString& step)
{
    switch (common::UnsettledWrite::leaving(window_, step)) {
    case common::UnsettledWrite::Leaving::Agreed: return Answer::Agreed;
    case common::UnsettledWrite::Leaving::Stays: return Answer::Refused;
    case common::UnsettledWrite::Leaving::Free: break;
    }
    if (!isUnsaved())
        return Answer::NothingToLose;
    return prompter_.confirm(question) ? Answer::Agreed : Answer::Refused;
}

bool EntryGuard::mayLeave()
{
    return agreed_ || ask() != Answer::Refused;
}

bool EntryGuard::mayDrop(const QString& question, const QString& step)
{
    return ask(question, step) != Answer::Refused;
}

// The event that leaves (Esc, close) runs on only after a Yes, and the
// agreement ends with it.
bool EntryGuard::hold(QObject* target, QEvent* event)
{
    switch (ask()) {
    case Answer::NothingToLose:
        return false;
    case Answer::Agreed:
        return passAgreed(target, event);
    case Answer::Refused:
        event->ignore();
        return true;
    }
    return false;
}

namespace {

// The release (or Space let go) that clicks a held-down button.
bool clicksHeldButton(QAbstractButton& button, QEvent* event)
{
    bool clicks = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        clicks = mouse->button() == Qt::LeftButton && button.rect().contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        clicks = (key->key() == Qt::Key_Space || key->key() == Qt::Key_Select) && !key->isAutoRepeat();
    }
    return clicks && button.isDown();
}

} // namespace

// A command that drops the entry, clicked while a save of it is not known:
// asked in the save's words first (settled at once where the server can
// say); its No keeps the entry, its Yes runs the command with no second
// question about the same save.
bool EntryGuard::holdLeavingClick(QAbstractButton& button, const QString& step, QEvent* event)
{
    if (!clicksHeldButton(button, event) || asking_ || !common::UnsettledWrite::isPendingUnder(window_))
        return false;
    asking_ = true;
    const common::UnsettledWrite::Leaving answer = common::UnsettledWrite::leaving(window_, step);
    asking_ = false;
    button.setDown(false);
    if (answer == common::UnsettledWrite::Leaving::Stays)
        return true;
    const QPointer<QAbstractButton> target(&button);
    const common::UnsettledWrite::LeavingAgreed agreed(window_);
    if (target)
        target->click();
    return true;
}

namespace {

// A key that may move a list's current row (and so choose its record):
// any but those that leave, confirm, or carry a command's modifier.
bool mayChooseRow(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return false;
    default:
        return key.key() < Qt::Key_F1 || key.key() > Qt::Key_F35;
    }
}

// What the list's rows give way to: the nearest part above it that keeps
// an entry's outcome of its own (a page), else the window.
QObject& entryHolderOf(QWidget& list, QWidget& window)
{
    for (QWidget* above = list.parentWidget(); above && above != &window; above = above->parentWidget())
        for (QObject* child : above->children())
            if (dynamic_cast<common::UnsettledWrite*>(child))
                return *above;
    return window;
}

} // namespace

// A press on a row of a record list, or a key that moves its current row,
// while a save of the entry is not known: asked in the save's words first,
// once. Its No swallows the choice; settled at once, the window now shows
// what became of the save and the choice is left to a next click; its Yes
// delivers the choice with the agreement standing, so that the window's
// own step asks no second time. The question's box takes the mouse's
// release: a press agreed to is delivered as the whole click.
bool EntryGuard::holdRecordChoice(const RecordList& recordList, QObject* watched, QEvent* event)
{
    if (choosing_)
        return false;
    const bool onRows = watched == recordList.rows;
    // The rest of a press answered (its release, the double click it
    // began) is not delivered again.
    if (onRows && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick))
        return answeredPress_ == watched;
    const bool press = onRows && event->type() == QEvent::MouseButtonPress;
    if (press)
        answeredPress_ = nullptr;
    if (!press && (onRows || event->type() != QEvent::KeyPress))
        return false;
    auto* list = qobject_cast<QAbstractItemView*>(recordList.list.data());
    const bool chooses = list
                         && (press ? list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()
                                   : mayChooseRow(*static_cast<QKeyEvent*>(event)));
    if (!chooses)
        return false;
    QObject& holder = entryHolderOf(*list, window_);
    if (asking_ || !common::UnsettledWrite::isPendingUnder(holder))
        return false;
    asking_ = true;
    const common::UnsettledWrite::Leaving answer = common::UnsettledWrite::leaving(holder, kOpenAnotherEntryStep);
    asking_ = false;
    if (onRows)
        answeredPress_ = recordList.rows;
    if (answer != common::UnsettledWrite::Leaving::Agreed)
        return true;
    const common::UnsettledWrite::LeavingAgreed agreed(holder);
    choosing_ = true;
    const std::unique_ptr<QEvent> chosen(event->clone());
    QCoreApplication::sendEvent(watched, chosen.get());
    if (onRows) {
        const auto* press = static_cast<QMouseEvent*>(event);
        QMouseEvent release(QEvent::MouseButtonRelease, press->position(), press->globalPosition(), press->button(),
                            press->buttons() & ~press->button(), press->modifiers());
        QCoreApplication::sendEvent(watched, &release);
    }
    choosing_ = false;
    return true;
}

// The release (or Space let go) that clicks a held-down 退出.
bool EntryGuard::holdQuitClick(QAbstractButton& button, QEvent* event)
{
    if (!clicksHeldButton(button, event))
        return false;
    switch (ask()) {
    case Answer::NothingToLose:
        return false;
    case Answer::Agreed:
        // The question's box took the focus, and with it the button's
        // press: the release would click nothing. The Yes clicks it.
        button.setDown(false);
        runAgreed([&button] { button.click(); });
        return true;
    case Answer::Refused:
        button.setDown(false);
        return true;
    }
    return false;
}

// Delivers the event with the user's Yes standing.
bool EntryGuard::passAgreed(QObject* target, QEvent* event)
{
    const std::unique_ptr<QEvent> agreed(event->clone());
    runAgreed([&] { QCoreApplication::sendEvent(target, agreed.get()); });
    event->setAccepted(agreed->isAccepted());
    return true;
}

// Runs the step the user agreed to with his Yes standing, so that the
// window's own leaving step (and the close it may call) asks no second
// time; the Yes ends with the step.
void EntryGuard::runAgreed(const std::function<void()>& step)
{
    const QPointer<EntryGuard> alive(this);
    agreed_ = true;
    step();
    if (alive)
        agreed_ = false;
}

namespace {
bool isTextField(const QWidget& w)
{
    return qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QComboBox*>(&w)
        || qobject_cast<const QAbstractSpinBox*>(&w) || qobject_cast<const QPlainTextEdit*>(&w)
        || qobject_cast<const QTextEdit*>(&w);
}
} // namespace

// A closed field takes no press, and the focus would stay in the field the
// user left: a paste meant for the closed one would land there. A press on a
// closed field leaves the field before it, so nothing typed next lands.
void EntryGuard::leaveForClosedField(const QPoint& at)
{
    QWidget* hit = window_.childAt(at);
    for (QWidget* w = hit; w && w != &window_; w = w->parentWidget())
        if (isTextField(*w)) {
            if (!w->isEnabled())
                if (QWidget* focused = window_.focusWidget())
                    focused->clearFocus();
            return;
        }
}

bool EntryGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (agreed_)
        return false;
    if (watched != &window_) {
        // (A button being destroyed is a button no longer.)
        if (std::find(quitButtons_.begin(), quitButtons_.end(), watched) != quitButtons_.end())
            if (auto* quit = qobject_cast<QAbstractButton*>(watched))
                return holdQuitClick(*quit, event);
        for (const auto& [button, step] : leavingButtons_)
            if (button == watched)
                if (auto* leaving = qobject_cast<QAbstractButton*>(watched))
                    return holdLeavingClick(*leaving, step, event);
        for (const RecordList& list : recordLists_)
            if (watched == list.list || watched == list.rows)
                return holdRecordChoice(list, watched, event);
        if (event->type() == QEvent::EnabledChange)
            markUnchangedSoon();
        return false;
    }
    if (event->type() == QEvent::Show)
        markUnchangedSoon();
    if (event->type() == QEvent::MouseButtonPress)
        leaveForClosedField(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (event->type() == QEvent::Close && window_.isVisible())
        return hold(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
            return hold(watched, event);
    }
    return false;
}

namespace {

// Captions that say who an entry is for, the closest first (a supplier
// before the site the goods went to), and how much: the rank of the word a
// caption holds, or -1.
int partyRank(const QString& caption)
{
    static const QStringList words = {
        QStringLiteral("供应商"), QStringLiteral("姓名"), QStringLiteral("员工"), QStringLiteral("收款人"),
        QStringLiteral("付款人"), QStringLiteral("借款人"), QStringLiteral("客户"), QStringLiteral("承包"),
        QStringLiteral("班组"),   QStringLiteral("出租"), QStringLiteral("单位"), QStringLiteral("人员"),
        QStringLiteral("工地")};
    for (int rank = 0; rank < words.size(); ++rank)
        if (caption.contains(words.at(rank)))
            return rank;
    return -1;
}

bool namesAmount(const QString& caption)
{
    static const QStringList words = {QStringLiteral("金额"), QStringLiteral("余额"), QStringLiteral("数量")};
    return std::any_of(words.begin(), words.end(), [&](const QString& word) { return caption.contains(word); });
}

// The field beside a caption in a grid of fields: the widget in the next
// cell, or the first field of a row of them there.
const QWidget* fieldBeside(const QGridLayout& grid, int row, int column)
{
    QLayoutItem* next = grid.itemAtPosition(row, column + 1);
    if (!next)
        return nullptr;
    if (next->widget())
        return next->widget();
    if (QLayout* inner = next->layout())
        for (int i = 0; i < inner->count(); ++i)
            if (const QWidget* w = inner->itemAt(i)->widget())
                return w;
    return nullptr;
}

} // namespace

QString EntryGuard::describeEntry(QObject* part) const
{
    auto* widget = qobject_cast<QWidget*>(part);
    const QWidget& within = widget && (widget == &window_ || window_.isAncestorOf(widget)) ? *widget : *panel_;
    QString party;
    int partyAt = -1;
    QString amount;
    for (const QGridLayout* grid : within.findChildren<QGridLayout*>()) {
        for (int i = 0; i < grid->count(); ++i) {
            const auto* caption = qobject_cast<const QLabel*>(grid->itemAt(i)->widget());
            if (!caption || !caption->isVisibleTo(&window_))
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            const QWidget* field = fieldBeside(*grid, row, column + columns - 1);
            const auto* combo = qobject_cast<const QComboBox*>(field);
            const std::optional<QString> value = combo ? std::optional(combo->currentText())
                                                 : field ? entryValue(*field)
                                                         : std::nullopt;
            if (!value || common::isBlank(*value) || !field->isVisibleTo(&window_))
                continue;
            const QString text = platform::trimmedText(caption->text().remove(u'：').remove(u':'));
            const QString said = text + u' ' + platform::trimmedText(*value);
            if (const int rank = partyRank(text); rank >= 0 && (partyAt < 0 || rank < partyAt)) {
                party = said;
                partyAt = rank;
            } else if (amount.isEmpty() && namesAmount(text)) {
                amount = said;
            }
        }
    }
    QStringList said;
    for (const QString& part : {party, amount})
        if (!part.isEmpty())
            said << part;
    return said.join(QStringLiteral("，"));
}

// What the user typed, not what the program fills in where nobody types
// (the number 添加 shows, the maker): an entry typed again the same way in a
// fresh window is the same entry, whatever number that window shows. A
// field closed for now (disabled) still counts: a window opens and closes
// its fields as it shows one record or another.
QString entryPrint(QWidget& window)
{
    QStringList values;
    for (const auto& [field, value] : entryParts(entryPanelOf(window))) {
        if (const auto* edit = qobject_cast<const QLineEdit*>(field); edit && edit->isReadOnly())
            continue;
        values << field->objectName() + u'=' + value;
    }
    values.sort();
    // Kept while a save's outcome is not known: a typed password is no
    // part of it in clear.
    return QString::fromLatin1(
        QCryptographicHash::hash(values.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256).toHex());
}

namespace {

struct GridCell {
    int row = 0;
    int column = 0;
    QVariant value;
    QVariant check;
};

// One field's typed value, put back only where the field takes typing then
// (the number, the maker and whatever the shown document locks stay).
std::function<void()> putBackField(QWidget& field, const QString& value)
{
    QPointer<QWidget> target(&field);
    return [target, value] {
        if (!target || !target->isEnabled())
            return;
        if (auto* edit = qobject_cast<QLineEdit*>(target.data())) {
            if (edit->isReadOnly() || edit->text() == value)
                return;
            // Told as typing is, so that what follows from the field follows.
            if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget())) {
                const QSignalBlocker blocker(combo);
                combo->setEditText(value);
            } else {
                edit->setText(value);
            }
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target.data())) {
            if (!plain->isReadOnly())
                plain->setPlainText(value);
        } else if (auto* text = qobject_cast<QTextEdit*>(target.data())) {
            if (!text->isReadOnly())
                text->setPlainText(value);
        } else if (auto* picker = qobject_cast<QDateTimeEdit*>(target.data())) {
            if (!picker->isReadOnly())
                picker->setDateTime(QDateTime::fromString(value, Qt::ISODate));
        } else if (auto* combo = qobject_cast<QComboBox*>(target.data())) {
            const QSignalBlocker blocker(combo);
            combo->setCurrentText(value);
        } else if (auto* button = qobject_cast<QAbstractButton*>(target.data())) {
            const QSignalBlocker blocker(button);
            button->setChecked(value == QLatin1String("1"));
        }
    };
}

// Whether the user types into the grid now: by its own edit triggers, or
// through the editors a line grid lays over its cells.
bool gridTakesTyping(const QTableWidget& grid)
{
    return grid.isEnabled()
           && (grid.editTriggers() != QAbstractItemView::NoEditTriggers
               || grid.findChild<LineGrid*>(QString(), Qt::FindDirectChildrenOnly));
}

std::function<void()> putBackGrid(QTableWidget& grid)
{
    std::vector<GridCell> cells;
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            if (const QTableWidgetItem* item = grid.item(r, c))
                cells.push_back({r, c, item->data(Qt::EditRole), item->data(Qt::CheckStateRole)});
    QPointer<QTableWidget> target(&grid);
    const int rows = grid.rowCount();
    return [target, rows, cells] {
        if (!target || !gridTakesTyping(*target))
            return;
        const QSignalBlocker blocker(target.data());
        target->setRowCount(rows);
        for (const GridCell& cell : cells) {
            QTableWidgetItem* item = target->item(cell.row, cell.column);
            if (!item) {
                item = new QTableWidgetItem;
                target->setItem(cell.row, cell.column, item);
            }
            if (!(item->flags() & Qt::ItemIsEditable) && !(item->flags() & Qt::ItemIsUserCheckable))
                continue;
            item->setData(Qt::EditRole, cell.value);
            if (cell.check.isValid())
                item->setData(Qt::CheckStateRole, cell.check);
        }
        target->viewport()->update();
    };
}

} // namespace

common::UnsettledWrite::TypedEntry typedEntryOf(QWidget& window)
{
    QPointer<QWidget> kept(&window);
    auto print = [kept] { return kept ? entryPrint(*kept) : QString(); };
    auto take = [kept]() -> std::function<void()> {
        if (!kept)
            return [] {};
        std::vector<std::function<void()>> fields;
        for (const auto& [field, value] : entryParts(entryPanelOf(*kept))) {
            auto* widget = const_cast<QWidget*>(field);
            if (auto* grid = qobject_cast<QTableWidget*>(widget))
                fields.push_back(putBackGrid(*grid));
            else
                fields.push_back(putBackField(*widget, value));
        }
        return [fields] {
            for (const std::function<void()>& putBack : fields)
                putBack();
        };
    };
    return {print, take};
}

SaveOutcome saveEntry(QWidget& window, platform::Prompter& prompter, const std::function<SaveOutcome()>& save)
{
    return runSave(window, prompter, [&window] { return entryPrint(window); }, save);
}

void markEntryUnchanged(QWidget& part)
{
    QWidget* window = part.window();
    for (QObject* child : window->children())
        if (auto* guard = dynamic_cast<EntryGuard*>(child)) {
            if (&part == window)
                guard->markUnchanged();
            else
                guard->markShown({&part});
        }
}

void declareEntryPanel(QWidget& window, QWidget& panel)
{
    window.setProperty(kEntryPanel, QVariant::fromValue(static_cast<QObject*>(&panel)));
}

QWidget& entryPanelOf(QWidget& window)
{
    auto* panel = qobject_cast<QWidget*>(window.property(kEntryPanel).value<QObject*>());
    return panel ? *panel : window;
}

void declareRecordList(QAbstractItemView& list)
{
    list.setProperty(kRecordList, true);
}

void declareOwnEntryQuestion(QWidget& window)
{
    window.setProperty(kOwnEntryQuestion, true);
}

bool asksBeforeDroppingEntry(const QWidget& window)
{
    return window.property(kOwnEntryQuestion).toBool();
}

void guardEntry(QWidget& window, platform::Prompter& prompter)
{
    auto* dialog = qobject_cast<QDialog*>(&window);
    if (dialog && !asksBeforeDroppingEntry(window))
        new EntryGuard(*dialog, prompter);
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
    const auto* line = qobject_cast<QLineEdit*>(field);
    const QColor open = focused ? QColor(0xEF, 0xEF, 0xEF) : QColor(Qt::white);
    const QColor shade = line && line->isReadOnly() ? palette.color(QPalette::Window) : open;
    // (Only the groups of an enabled field: a closed one keeps the grey the
    // style gives it.)
    palette.setColor(QPalette::Active, QPalette::Base, shade);
    palette.setColor(QPalette::Inactive, QPalette::Base, shade);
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

bool isUsersFocusMove(const QEvent& event)
{
    if (event.type() != QEvent::FocusIn && event.type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool isUsersFocusMove(const QEvent& event, const QObject& field)
{
    if (!isUsersFocusMove(event))
        return false;
    if (event.type() != QEvent::FocusOut)
        return true;
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == &field)
            return false;
    return true;
}

} // namespace common
