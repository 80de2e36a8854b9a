/*
 * Runs the haulage entry window, in which one set of fields serves as the workbench for a grid of
 * lines, and the grid is what gets saved. 确认 checks the fields and puts them into the grid as a
 * further row or over the current one, as mode_ says; a save reads the whole grid back into lines
 * for the store and then writes their numbers, amounts and versions into the rows. Clicking a row
 * takes the opposite way, from grid to fields, and a query fills the grid from the database. The
 * version kept with a row, apart from its cell texts, tells a stored line from a new one.
 */
#include "machinery/haulage_window.h"

#include "common/document_numbers.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_dialog.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/header_fields.h"
#include "ui/paper_choice_dialog.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace machinery {

namespace {

using H = HaulageWindow;

// Headers, widths and the cells array in writeRow share one order of 14 columns; a column added to
// one must be added to the others at the same place.
const QStringList kHaulageHeaders = {"序号", "编号", "发生日期", "运输人", "始发地", "目的地", "数量",
                                     "运力工具", "备注", "工地名称", "单价", "金额", "付款标志", "单位"};
const QList<int> kHaulageWidths = {800, 800, 1200, 1500, 1500, 1500, 1000, 1200, 1500, 1800, 1000, 1200, 1000, 800};
const QString kHaulageVoucher = QStringLiteral("YLDj");

common::DocumentDeclaration haulageDeclaration()
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = H::kName;
    d.caption = H::kCaption;
    d.size = {1100, 700};
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Print, C::Reset, C::Calculator, C::Exit});
    d.printOffer = H::kAskPrint;
    // Delete stands in the list of `shown` alone, so neither a new batch nor one just saved offers
    // it.
    d.states.opened = {C::Find, C::Add, C::Print};
    d.states.newDocument = {C::Save, C::Print};
    // Found lines are changed or deleted, not added to.
    d.states.shown = {C::Find, C::Delete, C::Save, C::Print};
    d.states.saved = {C::Find, C::Add, C::Print};
    return d;
}

// The field a refusal names: Txt(i), or Cmb(i) when `text` is false.
struct HaulageField {
    const char* member;
    bool text;
    int index;
};
// Maps the field names used in the store's refusals to controls. The index is the position in txt_
// or cmb_ given by buildEntryPanel: "price" is Cmb3, for instance.
constexpr HaulageField kHaulageFields[] = {
    {"number", true, 0}, {"date", true, 1},   {"origin", true, 2},  {"destination", true, 3}, {"quantity", true, 4},
    {"remark", true, 5}, {"amount", true, 6}, {"haulier", false, 0}, {"vehicle", false, 1},   {"site", false, 2},
    {"price", false, 3}, {"paid", false, 4},  {"unit", false, 5},
};

// The same two words are the items of the paid list, and fieldLine and gridLine compare with 已付. A
// wording changed here alone would make paid lines read back as unpaid.
QString paidText(bool paid)
{
    return paid ? QStringLiteral("已付") : QStringLiteral("未付");
}

} // namespace

// The database, prompter and session come in as references and the store uses the first and last
// of them, so they must outlive the window.
HaulageWindow::HaulageWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                             HaulageLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : LineEntryWindow(prompter, haulageDeclaration(), parent)
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
{
    install(buildEntryPanel());
}

HaulageWindow::~HaulageWindow() = default;

// The index of a control is its meaning throughout this class. Txt: 0 number, 1 date, 2 origin, 3
// destination, 4 quantity, 5 remark, 6 amount. Cmb: 0 haulier, 1 vehicle, 2 site, 3 price, 4 paid
// flag, 5 unit.
QWidget* HaulageWindow::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture1"));
    for (int i = 0; i < 7; ++i) {
        txt_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        txt_[i]->installEventFilter(this);
    }
    // The number is the program's: a preview, drawn again by the save.
    txt_[0]->setReadOnly(true);
    for (int i = 0; i < 6; ++i) {
        cmb_[i] = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        // By default Qt adds a typed entry to an editable list when Enter is pressed; here the
        // lists hold what was loaded and nothing else.
        cmb_[i]->setInsertPolicy(QComboBox::NoInsert);
        cmb_[i]->installEventFilter(this);
    }
    common::replaceItems(cmb_[5], {QStringLiteral("车"), QStringLiteral("吨"), QStringLiteral("次")});
    // Not editable, so the flag can be nothing but one of the two words or empty. It starts empty,
    // and firstEmptyField makes the user choose.
    cmb_[4]->setEditable(false);
    common::replaceItems(cmb_[4], {QStringLiteral("已付"), QStringLiteral("未付")});
    cmb_[4]->setCurrentIndex(-1);
    // The site comes from its picker or a line.
    cmb_[2]->setEnabled(false);
    auto* datePicker = common::makeDatePicker(QStringLiteral("DTP"), txt_[1]);
    // The text box holds the date that counts and the picker just writes into it. dateChanged
    // fires on a real change, so choosing the day the picker already shows leaves the text as it
    // is.
    connect(datePicker, &QDateEdit::dateChanged, this,
            [this](const QDate& day) { txt_[1]->setText(common::DateDialog::shortDateText(day)); });
    common::declareFigure(*txt_[4], {QStringLiteral("数量"), QStringLiteral("quantity")});
    common::declareFigure(*cmb_[3]->lineEdit(), {QStringLiteral("单价"), QStringLiteral("price")});
    common::declareFigure(*txt_[6], {QStringLiteral("金额"), QStringLiteral("amount")});
    // The amount follows quantity and unit price; one typed over stands
    // until either changes.
    connect(txt_[4], &QLineEdit::textEdited, this, &HaulageWindow::recomputeAmount);
    // textEdited fires for typing but not for text set by code, so loadRow can fill in quantity
    // and price without overwriting an amount that was typed over.
    connect(cmb_[3]->lineEdit(), &QLineEdit::textEdited, this, &HaulageWindow::recomputeAmount);
    // A price chosen from the list is not typing and sends no textEdited, hence this third
    // connection.
    connect(cmb_[3], &QComboBox::activated, this, &HaulageWindow::recomputeAmount);

    // The two blanks keep the index equal to the button's number: captions[2] belongs to Cmd2.
    const char* captions[] = {"", "", "清除", "确认", "取消"};
    for (int i : {2, 3, 4})
        cmd_[i] = common::makeButton(QStringLiteral("Cmd%1").arg(i), QString::fromUtf8(captions[i]));
    connect(cmd_[2], &QPushButton::clicked, this, &HaulageWindow::clearLine);
    connect(cmd_[3], &QPushButton::clicked, this, &HaulageWindow::confirmLine);
    connect(cmd_[4], &QPushButton::clicked, this, &HaulageWindow::cancelLine);
    QPushButton* site = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    QPushButton* haulier = common::makeButton(QStringLiteral("CmdGys"), QStringLiteral("…"));
    connect(site, &QPushButton::clicked, this, &HaulageWindow::pickSite);
    connect(haulier, &QPushButton::clicked, this, &HaulageWindow::pickHaulier);

    // Has to come before the layout is put together, which takes in grid_ at its end.
    makeLinesGrid(kHaulageHeaders, kHaulageWidths);

    auto* fields = new QGridLayout;
    // Each caption and field pair takes two layout columns: column 2 puts the label in 4 and the
    // field in 5. A field with a button shares its cell with it.
    const auto put = [&](int row, int column, const char* caption, QWidget* field, QWidget* button = nullptr) {
        fields->addWidget(new QLabel(QString::fromUtf8(caption)), row, column * 2);
        if (!button) {
            fields->addWidget(field, row, column * 2 + 1);
            return;
        }
        auto* pair = new QHBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(field, 1);
        pair->addWidget(button);
        fields->addLayout(pair, row, column * 2 + 1);
    };
    put(0, 0, "机器编号：", txt_[0]);
    put(0, 1, "发生日期：", txt_[1], datePicker);
    put(1, 0, "运输单位或运输人", cmb_[0], haulier);
    put(1, 1, "始发地", txt_[2]);
    put(1, 2, "运输工具", cmb_[1]);
    put(2, 0, "目的地", txt_[3]);
    put(2, 1, "数量", txt_[4]);
    put(3, 0, "单价", cmb_[3]);
    put(3, 1, "单位", cmb_[5]);
    put(3, 2, "金额", txt_[6]);
    put(3, 3, "付款标志", cmb_[4]);
    put(4, 0, "工地名称", cmb_[2], site);
    put(5, 0, "备注：", txt_[5]);
    fields->addWidget(txt_[5], 5, 1, 1, 7);
    auto* note = new QLabel(QStringLiteral("注：长期合作的运输单位或运输人，在原材料供应商管理中登记"));
    // Row 1 has fields in the first three pairs, layout columns 0 to 5, so the note takes the free
    // columns 6 and 7.
    fields->addWidget(note, 1, 6, 1, 2);

    auto* title = new QLabel(QStringLiteral("<b>运力登记</b>"));
    title->setAlignment(Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i : {3, 4, 2})
        buttons->addWidget(cmd_[i]);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);
    return panel;
}

// ------------------------------------------------------------ field events

bool HaulageWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto* field = qobject_cast<QWidget*>(watched))
            common::shadeForFocus(field, event->type() == QEvent::FocusIn);
        // Shading follows every focus change, but the database is read just for moves made by the
        // user. Entering a field refreshes its list; leaving the haulier loads that haulier's
        // average prices into the price list.
        if (common::isUsersFocusMove(*event)) {
            if (event->type() == QEvent::FocusIn)
                fillList(watched);
            else if (watched == cmb_[0])
                common::tryDb([&] { common::replaceItems(cmb_[3], store_.averagePrices(cmb_[0]->currentText())); });
        }
    }
    // The price is watched on the combo box itself: its line edit has the box as focus proxy, so
    // the keys arrive there first. Returning true swallows a refused key before the field sees it.
    if (event->type() == QEvent::KeyPress && (watched == txt_[4] || watched == cmb_[3])
        && common::refuseFigureKey(prompter(), watched == txt_[4] ? *txt_[4] : *cmb_[3]->lineEdit(),
                                    *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
        return true;
    }
    return LineEntryWindow::eventFilter(watched, event);
}

// The lists follow the haulier: a name typed freely has no vehicles.
void HaulageWindow::fillList(QObject* field)
{
    // The typed text is put back after the reload, because replacing the items can change what the
    // field shows. This happens whether or not the read succeeded.
    if (field == cmb_[0]) {
        const QString typed = cmb_[0]->currentText();
        common::tryDb([&] { common::replaceItems(cmb_[0], store_.hauliers()); });
        cmb_[0]->setEditText(typed);
    } else if (field == cmb_[1]) {
        const QString typed = cmb_[1]->currentText();
        // Asks with the haulier as it stands now, so the list is right even if the haulier was
        // changed since the last visit to this field.
        common::tryDb([&] { common::replaceItems(cmb_[1], store_.vehicles(cmb_[0]->currentText())); });
        cmb_[1]->setEditText(typed);
    }
}

// When the two texts yield no product, the amount keeps what it shows.
void HaulageWindow::recomputeAmount()
{
    if (const std::optional<QString> product = common::productText(txt_[4]->text(), cmb_[3]->currentText()))
        common::proposeFigure(*txt_[6], *product);
}

// ------------------------------------------------------------ line buttons

// The fields a line needs, in this order; the first empty one takes the focus.
std::optional<HaulageWindow::RequiredField> HaulageWindow::firstEmptyField() const
{
    // The number is the program's: a preview, or a stored line's.
    return firstEmpty({{txt_[1], "发生日期"}, {txt_[2], "始发地"}, {txt_[3], "目的地"},
                       {txt_[4], "数量"}, {cmb_[0], "运输单位或运输人"}, {cmb_[1], "运输工具"}, {cmb_[2], "工地名称"},
                       {cmb_[3], "单价"}, {cmb_[4], "付款标志"}});
}

// Three gates come first: the figures must read, no required field may be empty, and the store's
// own field check must pass. Failing one leaves the grid and mode_ as they were. Unit and amount
// are not among the required fields.
void HaulageWindow::confirmLine()
{
    if (!common::figuresRead(prompter(), *entryPanel()))
        return;
    // The field the message names gets the focus and its shade once the
    // message is closed.
    if (const std::optional<RequiredField> empty = firstEmptyField()) {
        prompter().tell(kFieldRequired.arg(QString::fromUtf8(empty->caption)));
        // The site field is disabled and cannot take the focus; there the message alone has to
        // send the user to the picker.
        if (empty->field->isEnabled()) {
            empty->field->setFocus(Qt::OtherFocusReason);
            common::shadeForFocus(empty->field, true);
        }
        return;
    }
    // Done before the line is read from the fields, so a blank remark goes into the grid, and
    // later into the store, as 无.
    if (common::isBlank(txt_[5]->text()))
        txt_[5]->setText(QStringLiteral("无"));
    const HaulageLine line = fieldLine();
    if (const auto problem = HaulageStore::checkFields(line)) {
        common::tellRefusal(prompter(), *problem);
        focusProblem(*problem);
        return;
    }
    if (mode_ == LineMode::Append) {
        appendLine([&](int row) { writeRow(row, line); });
    } else if (mode_ == LineMode::Rewrite && grid_->currentRow() >= 0) {
        // writeRow changes cell texts and not the row's version. The row so still counts as
        // stored, and the save updates that line instead of inserting another.
        writeRow(grid_->currentRow(), line);
        clearFields();
    }
    common::StripeGridRows(grid_);
    cmd_[2]->setEnabled(true);
    cmd_[3]->setEnabled(false);
    cmd_[4]->setEnabled(false);
    // The question is asked in append mode alone, since && stops at the first false operand. A
    // rewrite ends here with mode_ back at None.
    if (mode_ == LineMode::Append && prompter().confirm(kAskContinue))
        nextLine();
    else
        mode_ = LineMode::None;
}

// The next line's number follows the bottom line's; the save draws the
// real ones.
void HaulageWindow::nextLine()
{
    mode_ = LineMode::Append;
    // The date in Txt1 is left standing, so several lines of one day need it entered once.
    for (int i : {2, 3, 4, 5})
        txt_[i]->clear();
    for (QComboBox* list : cmb_)
        list->setEditText(QString());
    // setEditText has no effect on a list that is not editable, so the paid flag has to be emptied
    // through its index.
    cmb_[4]->setCurrentIndex(-1);
    // The preview is handed over as a callable, which leaves it to nextLineNumber whether the
    // database is asked at all.
    txt_[0]->setText(nextLineNumber([&] { return store_.previewNumber(); }));
    cmd_[3]->setEnabled(true);
    cmd_[4]->setEnabled(true);
    cmb_[0]->setFocus(Qt::OtherFocusReason);
}

// Gives up the line in the fields without touching the grid. Number and date stay visible, unlike
// in clearFields, which empties them too.
void HaulageWindow::cancelLine()
{
    mode_ = LineMode::None;
    for (int i : {2, 3, 4, 5, 6})
        txt_[i]->clear();
    for (QComboBox* list : cmb_)
        list->setEditText(QString());
    cmb_[4]->setCurrentIndex(-1);
    for (int i : {2, 3, 4})
        cmd_[i]->setEnabled(false);
}

// Works on the grid alone and does not call the store. afterDelete uses it as well, once the
// stored line has been removed.
void HaulageWindow::clearLine()
{
    removeCurrentLine();
}

// A line clicked comes into the fields; a found line may then be changed
// (确认, 保存) or deleted.
void HaulageWindow::loadRow(int row)
{
    if (row < 0 || row >= grid_->rowCount())
        return;
    const auto cell = [&](int column) { return grid_->item(row, column) ? grid_->item(row, column)->text() : QString(); };
    // Listed in the order of the Txt indexes, as listColumns below is in that of the Cmb indexes;
    // the loops rely on the position alone.
    const int textColumns[] = {kColNumber, kColDate, kColOrigin, kColDestination, kColQuantity, kColRemark, kColAmount};
    for (int i = 0; i < 7; ++i)
        txt_[i]->setText(cell(textColumns[i]));
    const int listColumns[] = {kColHaulier, kColVehicle, kColSite, kColPrice, kColPaid, kColUnit};
    for (int i = 0; i < 6; ++i)
        cmb_[i]->setEditText(cell(listColumns[i]));
    // findText returns -1 for a text that is not in the list, which leaves the flag unchosen
    // rather than showing a wrong value.
    cmb_[4]->setCurrentIndex(cmb_[4]->findText(platform::trimmedText(cell(kColPaid))));
    cmd_[3]->setEnabled(true);
    if (state() == common::DocumentState::New)
        return;   // a new batch's 确认 appends the fields as a further line
    mode_ = LineMode::Rewrite;
    const QString version = versionOf(row);
    common::ShownDocument shown = changeable(version);
    // A row without a version is not a stored line, so it is shown under no number.
    showDocument(version.isEmpty() ? QString() : platform::trimmedText(cell(kColNumber)), shown);
}

void HaulageWindow::pickSite()
{
    if (!links_.pickSite) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // The link is given the window and returns nothing that is used here, whereas pickHaulier puts
    // the returned name into the field itself.
    links_.pickSite(*this);
}

// Closing the list without a choice empties the haulier.
void HaulageWindow::pickHaulier()
{
    if (!links_.pickHaulier) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    cmb_[0]->setEditText(links_.pickHaulier(*this).value_or(QString()));
}

// ------------------------------------------------------------ the query dialog's hand-back

bool HaulageWindow::clearGrid(const QString&)
{
    // The hand-back gathers numbers in found_ and leaves the grid on screen alone; showLines
    // replaces that after the dialog is done.
    found_.clear();
    return true;
}

// The query dialog's lines begin with their running number; the line's own
// number comes after it.
bool HaulageWindow::appendGridRow(const QString&, const QStringList& cells)
{
    // value(1) gives an empty text when the row has fewer than two cells, where an index would be
    // out of range.
    found_ << platform::trimmedText(cells.value(1));
    return true;
}

// ------------------------------------------------------------ the frame's calls

void HaulageWindow::clearFields()
{
    for (QLineEdit* box : txt_)
        box->clear();
    for (QComboBox* list : cmb_)
        list->setEditText(QString());
    cmb_[4]->setCurrentIndex(-1);
}

void HaulageWindow::clearDocument()
{
    clearFields();
    emptyGrid();
    mode_ = LineMode::None;
    for (int i : {2, 3, 4})
        cmd_[i]->setEnabled(false);
}

void HaulageWindow::startDocument()
{
    mode_ = LineMode::Append;
    cmd_[3]->setEnabled(true);
    cmd_[4]->setEnabled(true);
    // confirmLine enables 清除 again once a line has gone into the grid.
    cmd_[2]->setEnabled(false);
    // The day proposed is the server's, as it is for the number preview, so the two agree even
    // when this machine's clock is off.
    txt_[1]->setText(common::DateDialog::shortDateText(db_.serverToday()));
    txt_[0]->setText(nextLineNumber([&] { return store_.previewNumber(); }));
    cmb_[0]->setFocus(Qt::OtherFocusReason);
}

// The dialog's rows name the lines; they come in as stored, each with its
// version.
void HaulageWindow::findDocuments()
{
    if (!links_.query) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // Found lines are not open for rewriting yet; loadRow switches to Rewrite when one of them is
    // taken into the fields.
    mode_ = LineMode::None;
    found_.clear();
    // Tells a dialog closed without a result from one that handed back no rows. The first leaves
    // the window as it was; the second goes on to showLines with an empty list and empties the
    // grid.
    bool handedBack = false;
    QStringList vehicles;
    // Neither list is essential to the query: if a read fails, its list stays empty and the dialog
    // is opened all the same.
    const QStringList hauliers = common::readOr([&] { return store_.hauliers(); }, QStringList());
    common::tryDb([&] {
        vehicles = db_.query(QStringLiteral("SELECT DISTINCT 运输工具 FROM 运输工具表 WHERE 运输工具 IS NOT NULL "
                                            "ORDER BY 运输工具")).texts();
    });
    // Stands between the dialog and the window to notice the hand-back, for which the call of
    // clearGrid is the sign. It refers to a local flag, so it may be used only while links_.query
    // runs, and the dialog must be finished when that call returns.
    struct Watch : dialogs::CallerWindow {
        HaulageWindow& window;
        bool& handedBack;
        Watch(HaulageWindow& w, bool& h) : window(w), handedBack(h) {}
        QString windowName() const override { return HaulageWindow::kName; }
        bool setText(const QString&, const QString&) override { return false; }
        bool canSetText(const QString&) const override { return false; }
        bool clearGrid(const QString& grid) override { handedBack = true; return window.clearGrid(grid); }
        bool appendGridRow(const QString& grid, const QStringList& cells) override
        {
            return window.appendGridRow(grid, cells);
        }
        bool showControl(const QString&) override { return true; }
    } watch(*this, handedBack);
    links_.query(*this, watch, hauliers, vehicles);
    if (!handedBack)
        return;
    showLines(common::readOr([&] { return store_.loadLines(found_); }, std::vector<HaulageLine>()));
}

void HaulageWindow::showLines(const std::vector<HaulageLine>& lines)
{
    clearFields();
    emptyGrid();
    for (const HaulageLine& line : lines) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        writeRow(row, line);
        // Must follow writeRow, which creates the cell of this column but leaves its text alone.
        // Row 0 shows 1.
        grid_->item(row, kColRow)->setText(QString::number(row + 1));
        setVersion(row, line.version);
    }
    showFoundGrid();
}

// Returns false before anything on screen is touched when none of the numbers is stored. The read
// is not wrapped as in findDocuments, so a database error passes to the caller.
bool HaulageWindow::showStoredLines(const QStringList& numbers)
{
    const std::vector<HaulageLine> lines = store_.loadLines(numbers);
    if (lines.empty())
        return false;
    showLines(lines);
    return true;
}

// Looks just for an empty grid. The lines themselves are checked by the store during the save,
// whose refusal carries the line number that focusProblem needs. What stands in the fields without
// 确认 is not part of the save.
std::optional<common::Refusal> HaulageWindow::checkEntry()
{
    if (grid_->rowCount() == 0)
        return common::Refusal{HaulageStore::kNoLines, QStringLiteral("lines")};
    return std::nullopt;
}

common::SaveOutcome HaulageWindow::saveDocument(const common::Answers&)
{
    // Line i comes from grid row i, and the store keeps that order. The loop below and the line
    // number of a refusal both depend on it.
    std::vector<HaulageLine> lines = gridLines();
    const common::SaveOutcome outcome = store_.save(lines);
    if (!outcome.saved())
        return outcome;
    lastSaved_.clear();
    for (int row = 0; row < int(lines.size()); ++row) {
        grid_->item(row, kColNumber)->setText(lines[size_t(row)].number);
        // Shows the amount as stored: 12.346 in the cell turns into 12.35.
        grid_->item(row, kColAmount)->setText(common::plainNumber(lines[size_t(row)].amount));
        // From here on the row counts as stored, so saving the grid again updates the line instead
        // of adding a second one.
        setVersion(row, lines[size_t(row)].version);
        lastSaved_ << lines[size_t(row)].number;
    }
    mode_ = LineMode::None;
    for (int i : {2, 3, 4})
        cmd_[i]->setEnabled(false);
    return outcome;
}

common::WriteOutcome HaulageWindow::deleteDocument(const QString& number, const QVariant& version)
{
    // Without a number from the caller, the one shown in the read-only number field is used; if
    // that is blank too, the store refuses.
    return store_.remove(number.isEmpty() ? txt_[0]->text() : number, version.toString());
}

// The deleted line leaves the grid; the others stay.
common::DocumentState HaulageWindow::afterDelete()
{
    // Relies on the deleted line still being the grid's current row, so nothing may move the
    // selection before this call.
    clearLine();
    clearFields();
    mode_ = LineMode::None;
    return showLinesLeft();
}

// The voucher shows the lines as stored: those just saved, else the saved
// lines of the grid.
void HaulageWindow::printDocument(const QString& number)
{
    // If the number belongs to the last save, that whole batch is printed: after saving three
    // lines, the first one's number brings all three. Otherwise the saved rows now in the grid are
    // taken.
    QStringList numbers = !number.isEmpty() && lastSaved_.contains(number) ? lastSaved_ : savedNumbers(kColNumber);
    if (numbers.isEmpty()) {
        prompter().tell(kNoPrintData);
        return;
    }
    if (!common::readOr([&] { return store_.fillVoucherTable(numbers); }, false)) {
        common::tellReadFailure(prompter(), db_, kPrintDataError);
        return;
    }
    // The choice is kept in paper_ and passed in again at the next print.
    paper_ = common::ChoosePaper(prompter(), paper_, this);
    common::PrintRequest request;
    // The report reads the user's work table, so fillVoucherTable has to have filled it before
    // this point.
    request.workTable = session_.userTempTable();
    request.reportFile = common::reportFileFor(kHaulageVoucher, paper_);
    request.formulas.insert(QStringLiteral("JbPerson"), session_.personName);
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter(), request, printerProbe_, this);
}

void HaulageWindow::focusProblem(const common::Refusal& refusal)
{
    if (refusal.line > 0 && refusal.line <= grid_->rowCount()) {
        grid_->setCurrentCell(refusal.line - 1, kColNumber);
        return;
    }
    for (const HaulageField& f : kHaulageFields)
        if (refusal.field == QString::fromLatin1(f.member)) {
            QWidget* control = f.text ? static_cast<QWidget*>(txt_[f.index]) : static_cast<QWidget*>(cmb_[f.index]);
            if (control->isEnabled())
                control->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// ------------------------------------------------------------ lines

HaulageLine HaulageWindow::fieldLine() const
{
    // The version stays empty, as the fields do not know it. For a rewritten line it remains with
    // the grid row, from which gridLine takes it.
    HaulageLine l;
    l.number = txt_[0]->text();
    l.date = common::dateFromText(txt_[1]->text());
    l.haulier = cmb_[0]->currentText();
    l.origin = txt_[2]->text();
    l.destination = txt_[3]->text();
    l.quantity = common::typedFigure(txt_[4]->text());
    l.vehicle = cmb_[1]->currentText();
    l.remark = txt_[5]->text();
    l.site = cmb_[2]->currentText();
    l.price = common::typedFigure(cmb_[3]->currentText());
    l.amount = common::typedFigure(txt_[6]->text());
    l.paid = platform::trimmedText(cmb_[4]->currentText()) == QStringLiteral("已付");
    l.unit = cmb_[5]->currentText();
    return l;
}

// The reverse of writeRow, with the version added. Figures come back from their displayed text,
// which is why the store compares them rounded. The settled flag is not carried; the store looks
// it up itself.
HaulageLine HaulageWindow::gridLine(int row) const
{
    const auto cell = [&](int column) {
        const QTableWidgetItem* item = grid_->item(row, column);
        return item ? item->text() : QString();
    };
    HaulageLine l;
    l.version = versionOf(row);
    l.number = platform::trimmedText(cell(kColNumber));
    l.date = common::dateFromText(cell(kColDate));
    l.haulier = cell(kColHaulier);
    l.origin = cell(kColOrigin);
    l.destination = cell(kColDestination);
    l.quantity = common::typedFigure(cell(kColQuantity));
    l.vehicle = cell(kColVehicle);
    l.remark = cell(kColRemark);
    l.site = cell(kColSite);
    l.price = common::typedFigure(cell(kColPrice));
    l.amount = common::typedFigure(cell(kColAmount));
    l.paid = platform::trimmedText(cell(kColPaid)) == QStringLiteral("已付");
    l.unit = cell(kColUnit);
    return l;
}

// Top to bottom, which is also the order in which new lines receive their numbers.
std::vector<HaulageLine> HaulageWindow::gridLines() const
{
    std::vector<HaulageLine> lines;
    for (int r = 0; r < grid_->rowCount(); ++r)
        lines.push_back(gridLine(r));
    return lines;
}

void HaulageWindow::writeRow(int row, const HaulageLine& l)
{
    const QString cells[kColumnCount] = {
        QString(), l.number, common::DateDialog::shortDateText(l.date), l.haulier, l.origin, l.destination,
        common::plainNumber(l.quantity), l.vehicle, l.remark, l.site, common::plainNumber(l.price),
        common::plainNumber(l.amount), paidText(l.paid), l.unit};
    for (int c = 0; c < kColumnCount; ++c) {
        // A freshly inserted row has no items, so they are made on first use; a row written again
        // keeps its own.
        if (!grid_->item(row, c))
            grid_->setItem(row, c, new QTableWidgetItem);
        // The running number is not part of the line, so rewriting a row must not blank it with
        // the empty first entry of `cells`.
        if (c != kColRow)
            grid_->item(row, c)->setText(cells[c]);
    }
}

} // namespace machinery
