/*
 * Runs the register window in which loans are entered, found, changed, printed and deleted. One
 * entry panel is mapped box by box to the grid's columns: confirmLine checks the panel and writes
 * it into the grid, loadRow brings a grid row back, and saveDocument hands the whole grid to
 * BorrowStore. mode_ says whether 确认 appends a line or rewrites the current one, and newLoans_
 * whether a save draws new numbers or changes stored loans. The stock limit tested here guides the
 * user early, and the store tests it again during the save. The choosers and the search are links
 * supplied from outside, and an unset link gives a notice instead.
 */
#include "materials/borrow_window.h"

#include "common/unsettled_write.h"

#include "common/document_numbers.h"
#include "common/lookups.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "materials/return_reports.h"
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
#include <cmath>

namespace materials {

namespace {

using Loan = BorrowRegister;

common::DocumentDeclaration loanDeclaration()
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = Loan::kName;
    d.caption = Loan::kCaption;
    d.size = {1100, 720};
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Print, C::Reset, C::Calculator, C::Exit});
    d.printOffer = Loan::kAskPrint;
    // Found loans are changed or deleted, not added to.
    d.states.shown = {C::Find, C::Delete, C::Save, C::Print};
    return d;
}

// Which box of the panel holds each grid column: Txt<n> or Cmb<n>.
struct LoanField {
    bool textBox;
    int index;
};
// Indexed by grid column, so the order must match the column constants and the headings in
// buildEntryPanel. Column 3, 品名, is {false, 0} and so lives in Cmb0. The row number in column 0
// has no box, hence its -1.
constexpr LoanField kLoanFields[Loan::kColumnCount] = {
    {true, -1},                                          // 序号
    {true, 0},  {true, 1},  {false, 0}, {false, 1},      // 编号, 日期, 品名, 规格
    {true, 2},  {false, 5}, {true, 4},  {false, 2},      // 数量, 领料人, 制单人, 归还标志
    {true, 5},  {false, 3}, {false, 4}, {false, 6},      // 备注, 工地名称, 借(领)用部门, 单位
    {false, 7}, {true, 3},                               // 库房名称, 类别
};

// The refusals' field names, by the grid column of their box.
constexpr std::pair<const char*, int> kLoanRefusalFields[] = {
    {"number", Loan::kColNumber},  {"date", Loan::kColDate},         {"quantity", Loan::kColQuantity},
    {"name", Loan::kColName},      {"spec", Loan::kColSpec},         {"person", Loan::kColPerson},
    {"maker", Loan::kColMaker},    {"remark", Loan::kColRemark},     {"site", Loan::kColSite},
    {"department", Loan::kColDepartment}, {"unit", Loan::kColUnit},  {"store", Loan::kColStore},
};

// The quantity typed: nothing when it is not a number.
std::optional<double> loanQuantityIn(const QString& text)
{
    return common::typedNumber(text);
}

} // namespace

// The loan voucher copies the stored lines, never what the grid shows.
ReturnVoucher loanVoucher()
{
    return {kBorrowTable,
            QStringLiteral("编号, 日期, 品名, 规格, 数量, 经手人, 制单人, 归还标志, 备注, 工地名称, 承包商名称, 单位, 库房名称"),
            QStringLiteral("jy"), QString()};
}

BorrowRegister::BorrowRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                               BorrowLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : LineEntryWindow(prompter, loanDeclaration(), parent)
    , db_(db)
    , store_(db, session)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
{
    // Comes after the members are set, because the panel's buttons keep pointers to the functions
    // in links_.
    install(buildEntryPanel());
}

BorrowRegister::~BorrowRegister() = default;

// Like text and setText, this takes column 1 or higher; the index of column 0 lies outside both
// arrays. Loops over the columns therefore start at 1 or skip 0.
QWidget* BorrowRegister::fieldOf(int column) const
{
    const LoanField f = kLoanFields[column];
    return f.textBox ? static_cast<QWidget*>(txt_[f.index]) : static_cast<QWidget*>(cmb_[f.index]);
}

QString BorrowRegister::text(int column) const
{
    const LoanField f = kLoanFields[column];
    return f.textBox ? txt_[f.index]->text() : cmb_[f.index]->currentText();
}

// A combo box shows the value even when its list does not contain it. Setting the text this way
// does not emit activated, so loading a row does not set off specChosen.
void BorrowRegister::setText(int column, const QString& value)
{
    const LoanField f = kLoanFields[column];
    if (f.textBox)
        txt_[f.index]->setText(value);
    else
        cmb_[f.index]->setEditText(value);
}

// The boxes are made first, because the date picker, the button rows and the layout below all
// refer to txt_ and cmb_ by index.
QWidget* BorrowRegister::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    // Each box reports its events to eventFilter, which shades the focused one, fills the lists
    // and guards the quantity.
    for (int i = 0; i < 6; ++i) {
        txt_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        txt_[i]->installEventFilter(this);
    }
    for (int i = 0; i < 8; ++i) {
        cmb_[i] = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        // Without this, Enter in an editable box would add the typed text to its list.
        cmb_[i]->setInsertPolicy(QComboBox::NoInsert);
        cmb_[i]->installEventFilter(this);
    }
    // The same limit that BorrowStore::check sets for the remark, so typing stops before a save
    // would refuse it.
    txt_[5]->setMaxLength(100);
    common::declareFigure(*txt_[2], {QStringLiteral("数量"), QStringLiteral("quantity")});
    // The number and the maker come from the program; store, material, site
    // and class from their choosers only; the return flag rides unseen.
    txt_[0]->setReadOnly(true);
    txt_[4]->setReadOnly(true);
    // A disabled box takes no typing, but setText can still fill it. focusProblem leaves such a
    // box alone.
    txt_[3]->setEnabled(false);
    for (int i : {0, 3, 7})
        cmb_[i]->setEnabled(false);
    cmb_[2]->hide();

    auto* datePicker = common::makeDatePicker(QStringLiteral("DTP"), txt_[1]);
    connect(datePicker, &QDateEdit::dateChanged, this,
            [this](const QDate& day) { txt_[1]->setText(common::DateDialog::shortDateText(day)); });
    QPushButton* storeButton = storeButton_ = common::makeButton(QStringLiteral("Cmbkf"), QStringLiteral("…"));
    QPushButton* materialButton = common::makeButton(QStringLiteral("CmdLoad"), QStringLiteral("…"));
    QPushButton* siteButton = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    // Captures the address of the link and tests it at the click, so an unset one ends in a notice
    // rather than an empty std::function being called.
    const auto opens = [this](QPushButton* button, const std::function<void(QWidget&)>* link) {
        connect(button, &QPushButton::clicked, this, [this, link] {
            if (!*link)
                return prompter().tell(app::WindowRegistry::kNotAvailable);
            (*link)(*this);
        });
    };
    opens(storeButton, &links_.pickStore);
    opens(siteButton, &links_.pickSite);
    connect(materialButton, &QPushButton::clicked, this, &BorrowRegister::pickMaterial);
    connect(cmb_[1], &QComboBox::activated, this, &BorrowRegister::specChosen);

    const auto withButton = [](QWidget* field, QWidget* button) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(field, 1);
        row->addWidget(button);
        return row;
    };
    struct Place {
        const char* caption;
        QWidget* field;
        QWidget* button;
    };
    const Place places[][3] = {
        {{"库房名称", cmb_[7], storeButton}, {"品名", cmb_[0], materialButton}, {"规格", cmb_[1], nullptr}},
        {{"单位", cmb_[6], nullptr}, {"数量", txt_[2], nullptr}, {"工地名称", cmb_[3], siteButton}},
        {{"借(领)用部门", cmb_[4], nullptr}, {"借用人", cmb_[5], nullptr}, {"制单人", txt_[4], nullptr}},
    };
    auto* rows = new QGridLayout;
    rows->addWidget(new QLabel(QStringLiteral("机器编号：")), 0, 0);
    rows->addWidget(txt_[0], 0, 1);
    rows->addWidget(new QLabel(QStringLiteral("发生日期：")), 0, 4);
    rows->addLayout(withButton(txt_[1], datePicker), 0, 5);
    // Each entry takes two layout columns, caption then field, one row below the number and date.
    // 工地名称 at r = 1, c = 2 lands in row 2 with its caption in column 4 and its box in column 5.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const Place& p = places[r][c];
            rows->addWidget(new QLabel(QString::fromUtf8(p.caption)), r + 1, c * 2);
            if (p.button)
                rows->addLayout(withButton(p.field, p.button), r + 1, c * 2 + 1);
            else
                rows->addWidget(p.field, r + 1, c * 2 + 1);
        }
    rows->addWidget(new QLabel(QStringLiteral("材料类别")), 4, 0);
    rows->addWidget(txt_[3], 4, 1);
    auto* note = new QLabel(QStringLiteral("注：当添加一笔借用单时，系统将自动显示该种材料的最多可借用数量，并显示在数量中。"));
    note->setObjectName(QStringLiteral("Label12"));
    rows->addWidget(note, 4, 2, 1, 4);
    rows->addWidget(new QLabel(QStringLiteral("备注：")), 5, 0);
    rows->addWidget(txt_[5], 5, 1, 1, 5);
    // Hidden, but still placed in the layout, which gives it the panel as parent. It carries the
    // return flag between grid and panel.
    rows->addWidget(cmb_[2], 6, 0);

    clear_ = common::makeButton(QStringLiteral("Cmd2"), QStringLiteral("清除"));
    confirm_ = common::makeButton(QStringLiteral("Cmd3"), QStringLiteral("确认"));
    cancel_ = common::makeButton(QStringLiteral("Cmd4"), QStringLiteral("取消"));
    QPushButton* exportButton = common::makeButton(QStringLiteral("Cmd5"), QStringLiteral("导出"));
    connect(confirm_, &QPushButton::clicked, this, &BorrowRegister::confirmLine);
    connect(cancel_, &QPushButton::clicked, this, &BorrowRegister::cancelLine);
    connect(clear_, &QPushButton::clicked, this, &BorrowRegister::clearLine);
    connect(exportButton, &QPushButton::clicked, this, &BorrowRegister::exportGrid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {confirm_, cancel_, clear_, exportButton})
        buttons->addWidget(b);

    // Headings and widths run in the order of kLoanFields, fifteen of each. This call comes before
    // the layout and the banner, which both use grid_.
    makeLinesGrid({"序号", "编号", "日期", "品名", "规格", "数量", "领料人", "制单人", "归还标志", "备注", "工地名称",
                   "借(领)用部门", "单位", "库房名称", "类别"},
                  {1000, 1300, 1400, 1000, 1000, 1400, 1400, 1300, 1300, 1300, 1500, 2000, 1500, 1500, 1500});
    auto* title = new QLabel(QStringLiteral("<b>借(领)用单</b>"));
    title->setObjectName(QStringLiteral("Label10"));
    title->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addLayout(rows);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);
    banner_ = common::makeButton(QStringLiteral("Cmd6"), common::kExportingGrid);
    // A child of the grid and in no layout, so it lies over the lines; exportGrid passes it on for
    // the time of an export.
    banner_->setParent(grid_);
    banner_->hide();
    return panel;
}

// ------------------------------------------------------------ field events

bool BorrowRegister::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto* control = qobject_cast<QWidget*>(watched))
            common::shadeForFocus(control, event->type() == QEvent::FocusIn);
    // Offering a quantity or filling a list can show a message or read the database, so both are
    // tied to a focus move made by the user.
    if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)) {
        if (watched == txt_[2])
            presetQuantity(Preset::Offer);
        else
            fillList(watched);
    }
    // Returning true swallows the refused key, so the quantity box never receives it. Other events
    // go on to the base class.
    if (event->type() == QEvent::KeyPress && watched == txt_[2]
        && common::refuseFigureKey(prompter(), *txt_[2], *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
        return true;
    }
    return DocumentWindow::eventFilter(watched, event);
}

// Each list follows what the panel shows when it is entered (the site
// shown now, not the one of an earlier entry); a typed text stays.
void BorrowRegister::fillList(QObject* control)
{
    const QString site = platform::trimmedText(text(kColSite));
    const QString department = platform::trimmedText(text(kColDepartment));
    // Replacing the items can change the text of the box, so what was typed is kept and put back.
    // If the read throws, replaceItems is not reached and the old list stays.
    const auto fill = [](QComboBox* combo, const std::function<QStringList()>& read) {
        const QString typed = combo->currentText();
        common::tryDb([&] { common::replaceItems(combo, read()); });
        combo->setEditText(typed);
    };
    // The unit box has no branch here, since its list is filled by specChosen. The people list
    // needs a site and a department, the department list a site.
    if (control == cmb_[1]) {
        fill(cmb_[1], [&] { return store_.specs(text(kColStore), text(kColName)); });
    } else if (control == cmb_[4]) {
        if (site.isEmpty()) {
            prompter().tell(kChooseSite);
            return;
        }
        fill(cmb_[4], [&] { return store_.departments(site); });
    } else if (control == cmb_[5]) {
        if (site.isEmpty() || department.isEmpty()) {
            prompter().tell(kChooseSiteAndDepartment);
            return;
        }
        fill(cmb_[5], [&] { return store_.people(site, department); });
    }
}

// A 规格 chosen: the units the store holds it in.
void BorrowRegister::specChosen()
{
    const QStringList units = common::readOr(
        [&] { return store_.units(text(kColStore), text(kColName), text(kColSpec)); }, QStringList());
    common::replaceItems(cmb_[6], units);
    // value(0) is an empty string for an empty list, so a failed read or a 规格 without units clears
    // the box instead of keeping the unit of an earlier choice.
    cmb_[6]->setEditText(units.value(0));
}

// What may be lent of the material in the panel: the store's stock, and
// for a changed line of the same material what that line holds already.
double BorrowRegister::availableNow()
{
    const std::optional<double> stock = common::readOr(
        [&] { return store_.available(text(kColStore), text(kColCategory), text(kColName), text(kColSpec)); },
        std::optional<double>());
    // A failed read and a missing stock row both end here, so the caller treats them alike as
    // nothing to lend.
    if (!stock)
        return 0;
    const QStringList material{platform::trimmedText(text(kColStore)), platform::trimmedText(text(kColCategory)),
                               platform::trimmedText(text(kColName)), platform::trimmedText(text(kColSpec))};
    // With 3 left in stock and a stored loan of 5 in the panel, up to 8 may be entered, because
    // the save first gives the 5 back. Once another store, class, name or 规格 is chosen, the 5 no
    // longer counts.
    return *stock + (mode_ == LineMode::Rewrite && material == editedMaterial_ ? editedQuantity_ : 0);
}

void BorrowRegister::presetQuantity(Preset how)
{
    // Without a name and a 规格 there is no stock row to ask about, so the user is told before
    // anything is read.
    if (text(kColName).isEmpty() || text(kColSpec).isEmpty()) {
        prompter().tell(kNeedsMaterial);
        return;
    }
    const double available = availableNow();
    if (available > 0 && how == Preset::Offer)
        common::offerFigure(*txt_[2], common::plainNumber(available));
    else if (available > 0)
        common::proposeFigure(*txt_[2], common::plainNumber(available));
    else
        prompter().tell(kNoneAvailable);
}

// ------------------------------------------------------------ panel buttons

void BorrowRegister::confirmLine()
{
    // With no line open 确认 does nothing. The figure boxes must also read as numbers before the
    // line is put together.
    if (mode_ == LineMode::None || !common::figuresRead(prompter(), *entryPanel()))
        return;
    // Filled in before the line is read from the panel, so the check and the grid both see the
    // same remark.
    if (common::isBlank(text(kColRemark)))
        setText(kColRemark, QStringLiteral("无"));
    const BorrowLine line = lineOf([this](int column) { return text(column); });
    // Passing this check means the quantity is present, which the dereference below depends on.
    if (const auto problem = BorrowStore::checkEntered(line, newLoans_)) {
        prompter().tell(problem->message);
        focusProblem(*problem);
        return;
    }
    // The limit is the stock as it is now; the save checks it again under
    // the stock row's lock.
    if (*line.quantity > availableNow() + 1e-9) {
        prompter().tell(kOverStock);
        // Puts the quantity that may be lent into the box, or tells the user that nothing is
        // available.
        presetQuantity(Preset::OverRefused);
        return;
    }
    // The grid's current row moves as a line is appended and loads that
    // line: what 确认 does next follows the mode it began in.
    const LineMode confirming = mode_;
    const auto write = [&](int row) {
        for (int c = 0; c < kColumnCount; ++c) {
            if (!grid_->item(row, c))
                grid_->setItem(row, c, new QTableWidgetItem);
            // Column 0 gets an item but no text here, as no box belongs to it.
            if (c > 0)
                grid_->item(row, c)->setText(platform::trimmedText(text(c)));
        }
    };
    if (confirming == LineMode::Append) {
        appendLine(write);
    } else {
        // Without a current row there is nothing to rewrite. The method then leaves with the
        // panel, the buttons and the mode as they were, so the entry is not lost.
        const int row = grid_->currentRow();
        if (row < 0)
            return;
        write(row);
    }
    common::StripeGridRows(grid_);
    clear_->setEnabled(true);
    confirm_->setEnabled(false);
    cancel_->setEnabled(false);
    // The question comes after an appended line, not after a rewritten one. On yes, nextLine sets
    // the mode to Append again; otherwise no line is open until a row is clicked or a new document
    // starts.
    if (confirming == LineMode::Append && prompter().confirm(kAskContinue))
        nextLine();
    else
        mode_ = LineMode::None;
}

// The next line's number follows the bottom line's; the store and the class
// carry over.
void BorrowRegister::nextLine()
{
    mode_ = LineMode::Append;
    // Emptied before the defaults are set, because the number and the date are in this list too.
    for (int c : {kColNumber, kColDate, kColQuantity, kColRemark, kColName, kColSpec, kColSite, kColDepartment,
                  kColPerson, kColUnit})
        setText(c, QString());
    setText(kColFlag, kLoanOpen);   // what the save stores
    setText(kColNumber, nextLineNumber([&] { return store_.previewNumber(); }));
    setText(kColMaker, session_.personName);
    setText(kColDate, common::DateDialog::shortDateText(db_.serverToday()));
    confirm_->setEnabled(true);
    cancel_->setEnabled(true);
}

// Leaves the grid as it is, and in the panel also the number, date, remark, store and class. With
// the mode at None, confirmLine returns at once.
void BorrowRegister::cancelLine()
{
    mode_ = LineMode::None;
    for (int c : {kColQuantity, kColMaker, kColName, kColSpec, kColSite, kColDepartment, kColPerson, kColUnit})
        setText(c, QString());
    setText(kColFlag, kLoanOpen);   // what the save stores
    for (QPushButton* b : {clear_, confirm_, cancel_})
        b->setEnabled(false);
}

// An unsaved line just leaves the grid; a saved loan stays stored until
// 删除 deletes it.
void BorrowRegister::clearLine()
{
    // The lines of a save not known yet are that save's entry: asked first.
    if (common::UnsettledWrite::of(*this, prompter()).mayLeave(QStringLiteral("清除")))
        removeCurrentLine();
}

// A line clicked comes into the panel. A found loan may then be changed
// (确认 rewrites it) or deleted by what is stored under its number.
void BorrowRegister::loadRow(int row)
{
    if (row < 0 || row >= grid_->rowCount())
        return;
    // A cell without an item clears its box, so nothing of the line shown before remains in the
    // panel.
    for (int c = 1; c < kColumnCount; ++c)
        setText(c, grid_->item(row, c) ? grid_->item(row, c)->text() : QString());
    // A line's store was known when it came into the grid (read with the
    // stored loan, or held to its stock at 确认), and the save checks it
    // again: a click sends nothing, so it never waits on an absent server.
    editedQuantity_ = common::typedFigure(text(kColQuantity));
    // The same four trimmed texts in the same order as in availableNow, which compares the two
    // lists as a whole. A change of order in one place must be made in the other.
    editedMaterial_ = {platform::trimmedText(text(kColStore)), platform::trimmedText(text(kColCategory)),
                       platform::trimmedText(text(kColName)), platform::trimmedText(text(kColSpec))};
    mode_ = LineMode::Rewrite;
    confirm_->setEnabled(true);
    cancel_->setEnabled(true);
    clear_->show();
    // A found loan is a stored document, so its number and version are announced for a later
    // delete. The number of a new line is still a preview and names nothing stored.
    if (!newLoans_)
        showDocument(platform::trimmedText(text(kColNumber)), changeable(versionOf(row)));
}

// Goes from the cheapest test to the dearest: is a store shown, does the database know it, is
// there a chooser. A failed read counts as an unknown store, so the chooser does not open on a
// store that could not be confirmed.
void BorrowRegister::pickMaterial()
{
    const QString store = platform::trimmedText(text(kColStore));
    if (store.isEmpty()) {
        prompter().tell(kChooseStore);
        return;
    }
    if (!common::readOr([&] { return common::WarehouseIdByName(db_, store); }, std::optional<int>())) {
        prompter().tell(kUnknownStore);
        return;
    }
    if (!links_.pickMaterial) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterial(*this, store);
}

void BorrowRegister::exportGrid()
{
    common::ExportGridShowingBanner(prompter(), grid_, banner_);
}

// ------------------------------------------------------------ the frame's calls

void BorrowRegister::clearPanel()
{
    // Clears the store and the class as well, which nextLine and cancelLine both keep.
    for (int c = 1; c < kColumnCount; ++c)
        setText(c, QString());
    setText(kColFlag, kLoanOpen);   // what the save stores
}

// The mode and the remembered line are reset after the grid is emptied, so nothing that row
// changes set along the way survives. clear_, confirm_ and cancel_ stay disabled until a line is
// opened again.
void BorrowRegister::clearDocument()
{
    clearPanel();
    emptyGrid();
    mode_ = LineMode::None;
    newLoans_ = false;
    editedQuantity_ = 0;
    editedMaterial_.clear();
    for (QPushButton* b : {clear_, confirm_, cancel_})
        b->setEnabled(false);
}

void BorrowRegister::startDocument()
{
    // From here on the checks ignore the number box and the save draws the numbers. The number put
    // in the panel below is a preview.
    newLoans_ = true;
    mode_ = LineMode::Append;
    confirm_->setEnabled(true);
    cancel_->setEnabled(true);
    clear_->show();
    setText(kColDate, common::DateDialog::shortDateText(db_.serverToday()));
    setText(kColNumber, nextLineNumber([&] { return store_.previewNumber(); }));
    setText(kColMaker, session_.personName);
    // Entry begins with the store, because pickMaterial refuses to open without one. The focus
    // reason marks this as the program's move, not the user's.
    storeButton_->setFocus(Qt::OtherFocusReason);
}

void BorrowRegister::findDocuments()
{
    // Tested before any state changes, so a missing search leaves the entry in hand as it was.
    if (!links_.findLoans) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // Switched before the search opens, so the rows it brings back are treated as stored loans and
    // a save changes them in place.
    newLoans_ = false;
    mode_ = LineMode::None;
    clear_->hide();
    links_.findLoans(*this, *this);
}

// The panel is emptied first, so no line of an earlier document stays in it. The versions belong
// to the rows and are read again through versionOf when a line is saved or loaded for deletion.
void BorrowRegister::showSearchResults(const std::vector<QStringList>& rows, const std::vector<QString>& versions)
{
    clearPanel();
    showFoundCells(rows, versions);
}

// Tests just for an empty grid; the single lines are checked by BorrowStore::save, which can name
// the line at fault.
std::optional<common::Refusal> BorrowRegister::checkEntry()
{
    if (grid_->rowCount() == 0)
        return common::Refusal{BorrowStore::kNothingToSave, QStringLiteral("lines")};
    return std::nullopt;
}

// When none of the numbers is found it returns false before touching the panel or the grid.
bool BorrowRegister::showStoredLines(const QStringList& numbers)
{
    const dialogs::ReturnSearchResult found = dialogs::storedLinesOf(db_, session_, kName, numbers);
    if (found.rows.empty())
        return false;
    showSearchResults(found.rows, found.versions);
    return true;
}

common::SaveOutcome BorrowRegister::saveDocument(const common::Answers&)
{
    if (newLoans_)
        previewLineNumbers();
    common::SaveOutcome outcome = store_.save(gridLines(), newLoans_);
    // The store reports the numbers joined by commas, so "A,B" becomes two entries for
    // printDocument. A refused save leaves the list of the last good one in place.
    if (outcome.saved())
        lastSaved_ = outcome.number.split(u',');
    return outcome;
}

common::WriteOutcome BorrowRegister::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// The deleted loan leaves the grid; the others stay, to be changed or
// deleted in turn.
common::DocumentState BorrowRegister::afterDelete()
{
    // The row is removed before the panel is cleared, because a change of the current row can load
    // a neighbour into the panel. Clearing and resetting the mode afterwards leaves no line open.
    removeCurrentLine();
    clearPanel();
    mode_ = LineMode::None;
    return showLinesLeft();
}

// Right after a save the loans it stored; else the loan shown in the panel
// or, with none, every found loan; always as they are stored.
void BorrowRegister::printDocument(const QString& number)
{
    const QStringList numbers = numbersToPrint(number, lastSaved_, kColNumber);
    if (numbers.isEmpty()) {
        prompter().tell(kNoReturnPrintData);
        return;
    }
    // The choice is kept and handed in again next time, so the dialog can start from the paper
    // last used.
    paper_ = common::ChoosePaper(prompter(), paper_, this);
    PrintReturnVoucher(db_, prompter(), session_, loanVoucher(), numbers, paper_, printOutput_, printerProbe_, this);
}

void BorrowRegister::focusProblem(const common::Refusal& refusal)
{
    if (refusal.line > 0 && refusal.line <= grid_->rowCount()) {
        grid_->setCurrentCell(refusal.line - 1, kColNumber);
        return;
    }
    for (const auto& [name, column] : kLoanRefusalFields)
        if (refusal.field == QString::fromLatin1(name)) {
            // The name, site and store boxes are disabled, so a problem there just has its
            // message. The method still stops at the match.
            if (QWidget* control = fieldOf(column); control->isEnabled())
                control->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// ------------------------------------------------------------ lines

BorrowLine BorrowRegister::lineOf(const std::function<QString(int column)>& cell) const
{
    // Reads through a callable, so the panel and the grid share one mapping of columns to fields.
    // The version is not set here; gridLines adds it, and the panel check works without it.
    BorrowLine l;
    l.number = cell(kColNumber);
    l.date = common::dateFromText(platform::trimmedText(cell(kColDate)));
    l.name = cell(kColName);
    l.spec = cell(kColSpec);
    // Text that is no number leaves the quantity empty, and BorrowStore::check then reports it as
    // missing.
    l.quantity = loanQuantityIn(cell(kColQuantity));
    l.person = cell(kColPerson);
    l.maker = cell(kColMaker);
    l.remark = cell(kColRemark);
    l.site = cell(kColSite);
    l.department = cell(kColDepartment);
    l.unit = cell(kColUnit);
    l.storeName = cell(kColStore);
    l.category = cell(kColCategory);
    return l;
}

std::vector<BorrowLine> BorrowRegister::gridLines() const
{
    std::vector<BorrowLine> lines;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        // A cell without an item reads as empty text. The return flag is not read at all: the
        // store writes it for new loans and leaves it alone on stored ones.
        BorrowLine l = lineOf([&](int column) { return grid_->item(r, column) ? grid_->item(r, column)->text() : QString(); });
        l.version = versionOf(r);
        lines.push_back(l);
    }
    return lines;
}

} // namespace materials
