/*
 * Runs the register window of a material return: a panel of fields above a grid of lines, both
 * laid out by the spec. Texts move between the two: lineOf reads the panel or a grid row into a
 * ReturnLine, the store checks or saves it, and lineTexts turns a confirmed line back into cell
 * texts. Two states steer the rest: mode_ says whether 确认 appends a line or rewrites the current
 * one, and newReturn_ whether a save draws new numbers or works on found lines. Loading a found
 * row also makes it the document that delete and print act on.
 */
#include "materials/return_window.h"

#include "common/document_numbers.h"
#include "common/line_amounts.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "common/save_protocol.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_dialog.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/paper_choice_dialog.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace materials {

namespace {

using F = ReturnField;

common::DocumentDeclaration declaration(const ReturnWindowSpec& spec)
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = spec.name;
    d.caption = spec.caption;
    d.size = spec.size;
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Print, C::Reset, C::Calculator, C::Exit});
    d.printOffer = ReturnRegister::kAskPrint;
    // Found lines are changed or deleted, not added to.
    d.states.shown = {C::Find, C::Delete, C::Save, C::Print};
    return d;
}

// The user's own click, Tab or Enter, not the window placing the focus
// after a message of its own.
bool movedByHand(const QEvent& event)
{
    // The cast holds for FocusIn and FocusOut events only; callers test the type first.
    const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

// The order of the enum carries meaning: fields before Site are line edits, those from Site up to
// Count are combo boxes. buildFields, fieldText, setFieldText and cancelLine rely on it, so a new
// field has to be placed on the right side of Site.
bool isTextBox(ReturnField f)
{
    return int(f) < int(F::Site);
}

// What a number cell or field holds: nothing when it is not a number.
std::optional<double> numberIn(const QString& text)
{
    return common::typedNumber(text);
}

// A figure that was no number comes out as an empty text, not as 0.
QString numberText(const std::optional<double>& value)
{
    return value ? common::plainNumber(*value) : QString();
}

// The refusals' field names, by the panel field they point at.
constexpr std::pair<const char*, ReturnField> kRefusalFields[] = {
    {"number", F::Number}, {"date", F::Date},     {"quantity", F::Quantity}, {"maker", F::Maker},
    {"remark", F::Remark}, {"price", F::Price},   {"site", F::Site},         {"department", F::Department},
    {"name", F::Name},     {"stage", F::Stage},   {"person", F::Person},     {"unit", F::Unit},
    {"store", F::Store},   {"spec", F::Spec},     {"subclass", F::Subclass},
};

// The stored figures of the panel, by the refusal field each answers to.
const std::map<ReturnField, const char*> kFigureFields = {
    {F::SecondQuantity, "quantity"}, {F::Quantity, "quantity"}, {F::Price, "price"}, {F::Amount, "amount"}};

// The texts of one line, by field, as the grid and the panel hold them.
std::array<QString, size_t(F::Count)> lineTexts(const ReturnLine& l, const QString& secondQuantity)
{
    std::array<QString, size_t(F::Count)> t;
    t[size_t(F::Number)] = platform::trimmedText(l.number);
    t[size_t(F::Date)] = common::DateDialog::shortDateText(l.date);
    // Passed as its own text instead of through the double in the line, so the grid shows what was
    // typed, apart from outer blanks.
    t[size_t(F::SecondQuantity)] = platform::trimmedText(secondQuantity);
    t[size_t(F::Quantity)] = numberText(l.quantity);
    t[size_t(F::Maker)] = platform::trimmedText(l.maker);
    t[size_t(F::Remark)] = platform::trimmedText(l.remark);
    t[size_t(F::Subclass)] = platform::trimmedText(l.subclass);
    t[size_t(F::Price)] = numberText(l.price);
    t[size_t(F::Amount)] = common::plainNumber(l.amount);
    t[size_t(F::Site)] = platform::trimmedText(l.site);
    t[size_t(F::Department)] = platform::trimmedText(l.department);
    t[size_t(F::Name)] = platform::trimmedText(l.name);
    t[size_t(F::Spec)] = platform::trimmedText(l.spec);
    t[size_t(F::Stage)] = platform::trimmedText(l.stage);
    t[size_t(F::Person)] = platform::trimmedText(l.person);
    t[size_t(F::Unit)] = platform::trimmedText(l.unit);
    t[size_t(F::Store)] = platform::trimmedText(l.storeName);
    return t;
}

// A line from the texts of its fields.
ReturnLine lineOf(const std::function<QString(ReturnField)>& text)
{
    // The version has no field: gridLine adds it for a grid row, and a line read from the panel
    // stays without one.
    ReturnLine l;
    l.number = text(F::Number);
    // A text that is no date becomes an invalid QDate, which is left to the store's check of the
    // date.
    l.date = common::recognisedDate(text(F::Date)).value_or(QDate());
    l.site = text(F::Site);
    l.department = text(F::Department);
    l.name = text(F::Name);
    l.spec = text(F::Spec);
    l.secondQuantity = common::typedFigure(text(F::SecondQuantity));
    // Quantity and price stay optional, so that a text that is no number remains distinct from 0
    // until the store's check.
    l.quantity = numberIn(text(F::Quantity));
    l.stage = text(F::Stage);
    l.person = text(F::Person);
    l.maker = text(F::Maker);
    l.remark = text(F::Remark);
    l.unit = text(F::Unit);
    l.subclass = text(F::Subclass);
    l.storeName = text(F::Store);
    l.price = numberIn(text(F::Price));
    l.amount = common::typedFigure(text(F::Amount));
    return l;
}

} // namespace

// Base classes are initialised before members, so declaration(spec) reads the spec before spec_
// takes it by move. The panel is built in the body because it needs spec_.
ReturnRegister::ReturnRegister(ReturnWindowSpec spec, const ReturnKind& kind, platform::Db& db, platform::Prompter& prompter,
                               const common::Session& session, ReturnLinks links, QWidget* parent,
                               common::PrinterProbe printerProbe)
    : LineEntryWindow(prompter, declaration(spec), parent)
    , spec_(std::move(spec))
    , db_(db)
    , store_(db, session, kind)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
{
    install(buildEntryPanel());
}

ReturnRegister::~ReturnRegister() = default;

QWidget* ReturnRegister::field(ReturnField f) const
{
    return fields_[size_t(f)];
}

// An unchecked cast: call box() only for fields that isTextBox accepts, and list() for the others.
// The wrong one of the two is undefined behaviour, not a null pointer.
QLineEdit* ReturnRegister::box(ReturnField f) const
{
    return static_cast<QLineEdit*>(fields_[size_t(f)]);
}

QComboBox* ReturnRegister::list(ReturnField f) const
{
    return static_cast<QComboBox*>(fields_[size_t(f)]);
}

QString ReturnRegister::fieldText(ReturnField f) const
{
    return isTextBox(f) ? box(f)->text() : list(f)->currentText();
}

// Setting Quantity or Price to a new text fires textChanged and with it recomputeAmount. Code that
// also sets a stored amount has to set it last, as loadRow does.
void ReturnRegister::setFieldText(ReturnField f, const QString& text)
{
    if (isTextBox(f))
        box(f)->setText(text);
    else
        list(f)->setEditText(text);
}

// Grid column 0 holds the line's position, so the field at index c of the spec sits in column c +
// 1: the first one listed is column 1. The answer is -1 for a field the grid does not show.
int ReturnRegister::gridColumn(ReturnField f) const
{
    for (size_t c = 0; c < spec_.gridColumns.size(); ++c)
        if (spec_.gridColumns[c] == f)
            return int(c) + 1;
    return -1;
}

void ReturnRegister::buildFields()
{
    for (int i = 0; i < int(F::Count); ++i) {
        const auto f = ReturnField(i);
        const QString name = QString::fromLatin1(spec_.objectNames[size_t(i)]);
        QWidget* control = nullptr;
        if (isTextBox(f)) {
            control = common::makeTextBox(name);
        } else {
            QComboBox* combo = common::makeComboBox(name);
            // Without this, Enter in an editable box would add the typed text to its list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            control = combo;
        }
        // Shading, filling the lists and guarding the quantities all happen in eventFilter, so a
        // field not registered here would get none of them.
        control->installEventFilter(this);
        fields_[size_t(i)] = control;
    }
    // Hidden fields are still created, because clearPanel and panelLine reach them like the
    // visible ones.
    for (ReturnField f : spec_.hidden)
        field(f)->hide();
    // The number and, unless it may be typed over, the amount come from the
    // program; site and store from their choosers only.
    box(F::Number)->setReadOnly(true);
    box(F::Amount)->setReadOnly(!spec_.amountTyped);
    // Only fields with a place in the panel are declared as figures, since the declaration needs
    // their caption. The figure fields are all line edits, which box() requires.
    for (const ReturnPanelPlace& place : spec_.places)
        if (const auto figure = kFigureFields.find(place.field); figure != kFigureFields.end())
            common::declareFigure(*box(place.field), {QString::fromUtf8(place.caption), QString::fromLatin1(figure->second)});
    list(F::Site)->setEnabled(false);
    list(F::Store)->setEnabled(false);
}

QLayout* ReturnRegister::buildPanelRows(QPushButton* siteButton, QPushButton* storeButton, QPushButton* materialButton)
{
    auto* datePicker = common::makeDatePicker(QStringLiteral("DTP"), box(F::Date));
    connect(datePicker, &QDateEdit::dateChanged, this,
            [this](const QDate& day) { box(F::Date)->setText(common::DateDialog::shortDateText(day)); });
    const auto withButton = [](QWidget* control, QWidget* button) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(control, 1);
        row->addWidget(button);
        return row;
    };
    auto* rows = new QGridLayout;
    int lastRow = 0;
    // A place gives the column of the label; the field starts in the next one. A place at column 2
    // with a span of 3 puts its label in 2 and its field in 3 to 5.
    for (const ReturnPanelPlace& place : spec_.places) {
        rows->addWidget(new QLabel(QString::fromUtf8(place.caption)), place.row, place.column);
        QWidget* button = nullptr;
        if (place.field == F::Date)
            button = datePicker;
        else if (place.field == F::Site)
            button = siteButton;
        else if (place.field == F::Store)
            button = storeButton;
        else if (place.field == F::Name)
            button = materialButton;
        if (button)
            rows->addLayout(withButton(field(place.field), button), place.row, place.column + 1, 1, place.columnSpan);
        else
            rows->addWidget(field(place.field), place.row, place.column + 1, 1, place.columnSpan);
        lastRow = std::max(lastRow, place.row);
    }
    // Being in the layout gives the hidden fields the panel as parent, which then deletes them
    // with itself. They share one row below the last one used: with 4 as the highest row they
    // stand in row 5, side by side.
    for (size_t i = 0; i < spec_.hidden.size(); ++i)
        rows->addWidget(field(spec_.hidden[i]), lastRow + 1, int(i));
    return rows;
}

QWidget* ReturnRegister::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    buildFields();
    QPushButton* siteButton = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    QPushButton* storeButton = common::makeButton(QString::fromLatin1(spec_.storeButton), QStringLiteral("…"));
    QPushButton* materialButton = common::makeButton(QStringLiteral("CmdLoad"), QStringLiteral("…"));
    clear_ = common::makeButton(QStringLiteral("Cmd2"), QStringLiteral("清除"));
    confirm_ = common::makeButton(QStringLiteral("Cmd3"), QStringLiteral("确认"));
    cancel_ = common::makeButton(QStringLiteral("Cmd4"), QStringLiteral("取消"));
    connect(siteButton, &QPushButton::clicked, this, &ReturnRegister::pickSite);
    connect(storeButton, &QPushButton::clicked, this, &ReturnRegister::pickStore);
    connect(materialButton, &QPushButton::clicked, this, &ReturnRegister::pickMaterial);
    connect(confirm_, &QPushButton::clicked, this, &ReturnRegister::confirmLine);
    connect(cancel_, &QPushButton::clicked, this, &ReturnRegister::cancelLine);
    connect(clear_, &QPushButton::clicked, this, &ReturnRegister::clearLine);
    // textChanged fires for setText as well as for typing, unlike textEdited, so the amount also
    // follows quantities and prices set by the program.
    connect(box(F::Quantity), &QLineEdit::textChanged, this, &ReturnRegister::recomputeAmount);
    connect(box(F::Price), &QLineEdit::textChanged, this, &ReturnRegister::recomputeAmount);
    // activated fires only for a choice the user makes. Refilling the list or loading a grid row
    // therefore does not replace the unit and sub-class.
    connect(list(F::Spec), &QComboBox::activated, this, &ReturnRegister::specChosen);

    // Has to come before the layout and the banner below, which both use grid_.
    makeLinesGrid(spec_.headers, spec_.widths);

    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(spec_.title));
    title->setObjectName(QStringLiteral("Label2"));
    title->setAlignment(Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    for (int i = 0; i < spec_.notes.size(); ++i) {
        auto* note = new QLabel(spec_.notes.at(i));
        note->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        notes->addWidget(note);
    }
    buttons->addLayout(notes);
    buttons->addStretch();
    buttons->addWidget(clear_);
    buttons->addWidget(confirm_);
    buttons->addWidget(cancel_);
    if (spec_.exportButton) {
        QPushButton* exportButton = common::makeButton(QStringLiteral("Cmd5"), QStringLiteral("导出"));
        connect(exportButton, &QPushButton::clicked, this, &ReturnRegister::exportGrid);
        buttons->addWidget(exportButton);
    }
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addLayout(buildPanelRows(siteButton, storeButton, materialButton));
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);
    if (spec_.exportButton) {
        // The banner over the grid that says how an export went.
        banner_ = common::makeButton(QStringLiteral("Cmd6"), kExporting);
        // As a child of the grid, and in no layout, the banner floats over the lines without
        // taking room from them. It exists only together with the export button, the one way into
        // exportGrid.
        banner_->setParent(grid_);
        banner_->hide();
    }
    return panel;
}

// ------------------------------------------------------------ field events

bool ReturnRegister::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto* control = qobject_cast<QWidget*>(watched))
            common::shadeForFocus(control, event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::FocusIn) {
        if (common::isUsersFocusMove(*event))
            fillList(watched);
        if (watched == field(F::Quantity) && movedByHand(*event))
            quantityEntered();
    }
    // The test for a move by hand keeps quantityLeft from answering itself: its message and its
    // setFocus move the focus for other reasons than mouse or Tab, so no second message follows.
    if (event->type() == QEvent::FocusOut && watched == field(F::Quantity) && movedByHand(*event))
        quantityLeft();
    // Quantities take digits and the point only.
    if (event->type() == QEvent::KeyPress && (watched == field(F::Quantity) || watched == field(F::SecondQuantity))) {
        // Returning true swallows the key, so the box never receives it. The cast holds because
        // both quantities come before Site in the enum and are line edits.
        if (common::refuseFigureKey(prompter(), *static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
            return true;
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}

// The quantity belongs to a material: the user is told, and may type on.
void ReturnRegister::quantityEntered()
{
    // A kind of return whose spec leaves this message empty gives no hint at all.
    if (spec_.quantityNeedsMaterial.isEmpty())
        return;
    if (fieldText(F::Name).isEmpty() || fieldText(F::Spec).isEmpty())
        prompter().tell(spec_.quantityNeedsMaterial);
}

// A line being entered keeps the focus on a quantity of nothing; 取消
// leaves it, and 确认 says the same itself.
void ReturnRegister::quantityLeft()
{
    // When the focus-out event arrives, Qt already names the widget gaining the focus here. A
    // disabled 确认 means that no line is being entered, and then the quantity may be left as it is.
    const QWidget* next = QApplication::focusWidget();
    if (!confirm_->isEnabled() || next == cancel_ || next == confirm_)
        return;
    // A text that is no number is refused, naming it, when the line is taken.
    const double quantity = common::typedFigure(fieldText(F::Quantity));
    // 2.5 may be left; 0 and -2 are told and get the focus back. NaN needs its own test because
    // NaN > 0 is false, and without it a text that is no number would be reported as not positive.
    if (quantity > 0 || std::isnan(quantity))
        return;
    prompter().tell(kQuantityNotPositive);
    field(F::Quantity)->setFocus(Qt::OtherFocusReason);
}

// Each list follows the fields it depends on as they are when it is
// entered; a typed text stays.
void ReturnRegister::fillList(QObject* control)
{
    const QString site = platform::trimmedText(fieldText(F::Site));
    const QString department = platform::trimmedText(fieldText(F::Department));
    const QString store = platform::trimmedText(fieldText(F::Store));
    const QString name = platform::trimmedText(fieldText(F::Name));
    // The items are read before replaceItems is entered, so a read that fails leaves the old list
    // standing. The typed text is put back either way, as changing the items of a combo box can
    // change its text.
    const auto fill = [](QComboBox* combo, const std::function<QStringList()>& read) {
        const QString typed = combo->currentText();
        common::tryDb([&] { common::replaceItems(combo, read()); });
        combo->setEditText(typed);
    };
    if (control == field(F::Site)) {
        fill(list(F::Site), [&] { return store_.sites(); });
    } else if (control == field(F::Department)) {
        if (site.isEmpty()) {
            prompter().tell(kChooseSite);
            return;
        }
        fill(list(F::Department), [&] { return store_.departments(site); });
    } else if (control == field(F::Name)) {
        fill(list(F::Name), [&] { return store_.materialNames(); });
    } else if (control == field(F::Spec)) {
        // The 规格 values the line's own store holds of the name.
        if (name.isEmpty()) {
            prompter().tell(kChooseName);
            return;
        }
        if (store.isEmpty()) {
            prompter().tell(kChooseStore);
            return;
        }
        fill(list(F::Spec), [&] { return store_.specs(store, name); });
    } else if (control == field(F::Stage)) {
        fill(list(F::Stage), [&] { return store_.stages(site); });
    } else if (control == field(F::Person)) {
        if (site.isEmpty() || department.isEmpty()) {
            prompter().tell(spec_.chooseSiteAndDepartment);
            return;
        }
        fill(list(F::Person), [&] { return store_.people(site, department); });
    }
}

// A 规格 chosen: its unit and sub-class in the line's store.
void ReturnRegister::specChosen()
{
    const StockDetails details = common::readOr(
        [&] { return store_.stockDetails(fieldText(F::Store), fieldText(F::Name), fieldText(F::Spec)); },
        StockDetails{});
    // A failed read arrives here as empty details. The unit list, the unit and the sub-class are
    // then emptied, so nothing of the 规格 chosen before stays; value(0) of an empty list is an
    // empty text.
    common::replaceItems(list(F::Unit), details.units);
    list(F::Unit)->setEditText(details.units.value(0));
    box(F::Subclass)->setText(details.subclass);
}

void ReturnRegister::recomputeAmount()
{
    // The product as the line will store it, money to the fen. An empty
    // factor counts 0 (an empty 单价 proposes 0); one that is no number
    // leaves no product.
    const auto factor = [](const QString& text) { return common::isBlank(text) ? QStringLiteral("0") : text; };
    // 数量 2.5 with 单价 4 proposes 10, and with an empty 单价 it proposes 0. With 单价 "abc" there is no
    // product, and value_or turns that into an empty text instead of keeping the amount of the
    // earlier figures.
    common::proposeFigure(*box(F::Amount),
                          common::proposedAmountText(factor(fieldText(F::Quantity)), factor(fieldText(F::Price)))
                              .value_or(QString()));
}

// ------------------------------------------------------------ panel buttons

void ReturnRegister::confirmLine()
{
    if (!common::figuresRead(prompter(), *entryPanel()))
        return;
    // The remark has to be filled in before panelLine() reads the panel, or the grid line would be
    // written without it.
    if (common::isBlank(fieldText(F::Remark)))
        setFieldText(F::Remark, QStringLiteral("无"));
    const ReturnLine line = panelLine();
    // Nothing has been written to the grid yet, so a refusal leaves the lines and the mode as they
    // were and the user can correct the panel and confirm again. No line number is passed, which
    // makes focusProblem look for a panel field instead of a grid row.
    if (const auto problem = store_.checkEntered(line, newReturn_)) {
        prompter().tell(problem->message);
        focusProblem(*problem);
        return;
    }
    // The grid's current row moves as a line is appended and loads that
    // line: what 确认 does next follows the mode it began in.
    const LineMode confirming = mode_;
    if (confirming == LineMode::Append) {
        appendLine([&](int row) { writeRow(row, line); });
    } else if (confirming == LineMode::Rewrite && grid_->currentRow() >= 0) {
        const int row = grid_->currentRow();
        const QString position = grid_->item(row, 0) ? grid_->item(row, 0)->text() : QString();
        writeRow(row, line);
        grid_->item(row, 0)->setText(QString::number(position.toInt()));
    } else {
        // Without a mode, or with no current row to rewrite, nothing was written, so the buttons
        // keep their state too.
        return;
    }
    common::StripeGridRows(grid_);
    // This has to follow the append: loadRow, run for the new row, can have enabled 确认 and 取消 and
    // set the mode to Rewrite.
    clear_->setEnabled(true);
    confirm_->setEnabled(false);
    cancel_->setEnabled(false);
    // Only an appended line leads on to another, and nextLine() sets Append again itself. In all
    // other cases the mode ends at None, so a further 确认 writes nothing until a line is loaded or
    // started.
    if (confirming == LineMode::Append && prompter().confirm(spec_.askContinue))
        nextLine();
    else
        mode_ = LineMode::None;
}

// The next line's number follows the bottom line's; the fields the window
// does not clear carry over.
void ReturnRegister::nextLine()
{
    mode_ = LineMode::Append;
    for (ReturnField f : spec_.clearedOnNextLine)
        setFieldText(f, QString());
    setFieldText(F::Number, nextLineNumber([&] { return store_.previewNumber(); }));
    // A date carried over from the line before stays. Only an empty one is filled, with the
    // server's day and not the workstation's.
    if (fieldText(F::Date).isEmpty())
        setFieldText(F::Date, common::DateDialog::shortDateText(db_.serverToday()));
    if (!store_.kind().makerColumn.isEmpty())
        setFieldText(F::Maker, session_.personName);
    confirm_->setEnabled(true);
    cancel_->setEnabled(true);
    field(F::Name)->setFocus(Qt::OtherFocusReason);
}

void ReturnRegister::cancelLine()
{
    // Number, date, remark, sub-class and price are not cleared here. Emptying the quantity runs
    // the amount rule again, so the amount follows from what is left.
    mode_ = LineMode::None;
    for (ReturnField f : {F::SecondQuantity, F::Quantity, F::Maker})
        setFieldText(f, QString());
    for (int i = int(F::Site); i < int(F::Count); ++i)
        setFieldText(ReturnField(i), QString());
    if (spec_.cancelFreesSite) {
        list(F::Site)->setEnabled(true);
        list(F::Department)->setEnabled(true);
    }
    clear_->setEnabled(false);
    confirm_->setEnabled(false);
    cancel_->setEnabled(false);
}

void ReturnRegister::clearLine()
{
    // With no current row the bottom line is taken. An empty grid gives 0 - 1 = -1, and nothing is
    // removed. afterDelete() uses the same choice, so the deleted line is expected to be the
    // current one.
    const int row = grid_->currentRow() >= 0 ? grid_->currentRow() : grid_->rowCount() - 1;
    if (row < 0)
        return;
    removeLine(row);
}

// A line clicked comes into the panel. A found line may then be changed
// (确认 rewrites it) or deleted by what is stored under its number.
void ReturnRegister::loadRow(int row)
{
    if (row < 0 || row >= grid_->rowCount())
        return;
    for (size_t c = 0; c < spec_.gridColumns.size(); ++c) {
        const QTableWidgetItem* item = grid_->item(row, int(c) + 1);
        setFieldText(spec_.gridColumns[c], item ? item->text() : QString());
    }
    // The amount as stored, whatever the amount rule made of it meanwhile.
    if (const QTableWidgetItem* amount = grid_->item(row, gridColumn(F::Amount)))
        setFieldText(F::Amount, amount->text());
    // Read from the grid row and not from the panel, because only the row carries the version the
    // line was found with.
    const ReturnLine line = gridLine(row);
    bool knownStore = false;
    const bool read = common::tryDb([&] { knownStore = store_.isUserStore(line.storeName); });
    if (!knownStore) {
        // A store that could not be looked up is not called unknown.
        prompter().tell(read ? spec_.unknownStoreOnLoad : common::kReadFailed);
        // The line shown before is no longer the one on screen: 删除, 确认
        // and 打印 must not act on it.
        mode_ = LineMode::None;
        confirm_->setEnabled(false);
        cancel_->setEnabled(false);
        // An empty number leaves no document shown. Lines of a new return are not stored yet, so
        // there is no document to withdraw for them.
        if (!newReturn_)
            showDocument(QString(), changeable());
        return;
    }
    confirm_->setEnabled(true);
    cancel_->setEnabled(true);
    // 确认 writes the panel back over the line it came from: a copy beside
    // it would be saved, and its stock posted, twice.
    mode_ = LineMode::Rewrite;
    // The version goes along with the number, so that a delete can be refused when the stored line
    // has changed since it was found.
    if (!newReturn_)
        showDocument(line.number, changeable(line.version));
}

// ------------------------------------------------------------ choosers

void ReturnRegister::pickSite()
{
    // The choosers are optional links. One that was not supplied is reported as not available
    // instead of being called; pickStore, pickMaterial and findDocuments do the same.
    if (!links_.pickSite) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickSite(*this);
}

void ReturnRegister::pickStore()
{
    if (!links_.pickStore) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickStore(*this);
}

void ReturnRegister::pickMaterial()
{
    const QString store = platform::trimmedText(fieldText(F::Store));
    if (store.isEmpty()) {
        prompter().tell(kChooseStore);
        return;
    }
    // A failed read counts as a store that is not the user's: the material chooser, which is
    // handed this store, opens only once the store is confirmed.
    if (!common::readOr([&] { return store_.isUserStore(store); }, false)) {
        prompter().tell(kUnknownStore);
        return;
    }
    if (!links_.pickMaterial) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterial(*this, store);
}

// The grid as it stands, header included, into a workbook the user names.
void ReturnRegister::exportGrid()
{
    common::ExportGridShowingBanner(prompter(), grid_, banner_);
}

// ------------------------------------------------------------ the frame's calls

void ReturnRegister::clearPanel()
{
    for (int i = 0; i < int(F::Count); ++i)
        setFieldText(ReturnField(i), QString());
}

void ReturnRegister::clearDocument()
{
    clearPanel();
    emptyGrid();
    mode_ = LineMode::None;
    newReturn_ = false;
    for (QPushButton* b : {clear_, confirm_, cancel_})
        b->setEnabled(false);
    // 清除 only takes a line out of the grid, which for a found line would leave the stored row
    // standing. It is therefore hidden here and shown again only by startDocument().
    clear_->hide();
    list(F::Site)->setEnabled(false);
}

void ReturnRegister::startDocument()
{
    newReturn_ = true;
    mode_ = LineMode::Append;
    confirm_->setEnabled(true);
    cancel_->setEnabled(true);
    clear_->show();
    setFieldText(F::Date, common::DateDialog::shortDateText(db_.serverToday()));
    // Only a preview. The save draws its numbers in its own transaction, so the stored number can
    // differ if somebody else saves in the meantime.
    setFieldText(F::Number, nextLineNumber([&] { return store_.previewNumber(); }));
    if (!store_.kind().makerColumn.isEmpty())
        setFieldText(F::Maker, session_.personName);
}

void ReturnRegister::pickOnStart()
{
    // Any first choice other than the store opens the site chooser.
    if (spec_.pickedOnStart == F::Store)
        pickStore();
    else
        pickSite();
}

void ReturnRegister::findDocuments()
{
    if (!links_.findReturns) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // Set only after the link is known to exist, so a search that is not available leaves a new
    // return untouched. It must also precede the call, because loadRow reads newReturn_ to decide
    // whether a row is a stored document.
    newReturn_ = false;
    mode_ = LineMode::None;
    links_.findReturns(*this, *this);
}

void ReturnRegister::showSearchResults(const std::vector<QStringList>& rows, const std::vector<QString>& versions)
{
    // Empties the panel first, so that no text of a line shown earlier stands beside the found
    // rows.
    clearPanel();
    showFoundCells(rows, versions);
}

bool ReturnRegister::showStoredLines(const QStringList& numbers)
{
    // When none of the numbers is found, the answer is false, and the panel and the grid keep what
    // they show.
    const dialogs::ReturnSearchResult found = dialogs::storedLinesOf(db_, session_, spec_.name, numbers);
    if (found.rows.empty())
        return false;
    showSearchResults(found.rows, found.versions);
    return true;
}

common::SaveOutcome ReturnRegister::saveDocument(const common::Answers& answers)
{
    if (newReturn_)
        previewLineNumbers();
    common::SaveOutcome outcome = store_.save(gridLines(), newReturn_, answers);
    // The numbers of one save come back as a single text joined by commas: two lines give one text
    // that splits into two numbers. printDocument() uses them later. A save that was refused or
    // asks a question leaves the earlier list in place.
    if (outcome.saved())
        lastSaved_ = outcome.number.split(u',');
    return outcome;
}

common::WriteOutcome ReturnRegister::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// The deleted line leaves the grid; the others stay, to be changed or
// deleted in turn.
common::DocumentState ReturnRegister::afterDelete()
{
    clearLine();
    // Reset after the row is gone, not before: if its removal loads a neighbouring line, loadRow
    // sets Rewrite again.
    mode_ = LineMode::None;
    return showLinesLeft();
}

// Right after a save the lines it stored; else the line shown in the panel
// or, with none, every found line; always as they are stored.
void ReturnRegister::printDocument(const QString& number)
{
    const QStringList numbers = numbersToPrint(number, lastSaved_, gridColumn(F::Number));
    // Ends before the paper is asked for, so the user is not made to choose one for nothing.
    if (numbers.isEmpty()) {
        prompter().tell(kNoReturnPrintData);
        return;
    }
    // The choice is kept and handed to the chooser at the next print.
    paper_ = common::ChoosePaper(prompter(), paper_, this);
    PrintReturnVoucher(db_, prompter(), session_, spec_.voucher, numbers, paper_, printOutput_, printerProbe_, this);
}

void ReturnRegister::focusProblem(const common::Refusal& refusal)
{
    if (refusal.line > 0 && refusal.line <= grid_->rowCount()) {
        grid_->setCurrentCell(refusal.line - 1, gridColumn(F::Number));
        return;
    }
    for (const auto& [name, f] : kRefusalFields)
        if (refusal.field == QString::fromLatin1(name)) {
            // Site and store are often disabled, and a disabled widget cannot take the focus. The
            // focus then stays where it is, and the message alone names the problem.
            if (QWidget* control = field(f); control->isEnabled())
                control->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// ------------------------------------------------------------ lines

ReturnLine ReturnRegister::panelLine() const
{
    return lineOf([this](ReturnField f) { return fieldText(f); });
}

ReturnLine ReturnRegister::gridLine(int row) const
{
    ReturnLine l = lineOf([&](ReturnField f) {
        const int column = gridColumn(f);
        // A field without a grid column reads as empty, so whatever a save needs has to be among
        // the spec's grid columns.
        const QTableWidgetItem* item = column >= 0 ? grid_->item(row, column) : nullptr;
        return item ? item->text() : QString();
    });
    l.version = versionOf(row);
    return l;
}

std::vector<ReturnLine> ReturnRegister::gridLines() const
{
    // No row may be skipped: the line number in a refusal of the save is turned back into a grid
    // row by focusProblem().
    std::vector<ReturnLine> lines;
    for (int r = 0; r < grid_->rowCount(); ++r)
        lines.push_back(gridLine(r));
    return lines;
}

// Changes cell texts only, so a rewritten line that was found is still saved against the version
// it was found with. Column c takes the field at index c - 1, and column 0 just gets an item for
// the caller to fill. The second quantity comes from the panel and not from the line, so the panel
// must still hold the line being written.
void ReturnRegister::writeRow(int row, const ReturnLine& l)
{
    const auto texts = lineTexts(l, fieldText(F::SecondQuantity));
    for (int c = 0; c <= int(spec_.gridColumns.size()); ++c) {
        if (!grid_->item(row, c))
            grid_->setItem(row, c, new QTableWidgetItem);
        if (c > 0)
            grid_->item(row, c)->setText(texts[size_t(spec_.gridColumns[size_t(c - 1)])]);
    }
}

} // namespace materials
