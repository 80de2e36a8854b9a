/*
 * Edits the lines of a return in a panel, one at a time, and keeps them in a grid. confirmLine
 * copies the panel into a grid row, loadRow copies a row back, and a save reads the grid alone, so
 * panel text that was not confirmed is not stored. mode_ decides whether a confirm appends or
 * rewrites, and newReturn_ separates a new entry from lines that were found. versions_ runs
 * parallel to the grid rows, so code that adds or removes a row has to change both.
 */
#include "materials/bulk_return_window.h"

#include "common/document_numbers.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "materials/bulk_return_reports.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_dialog.h"
#include "ui/grid_helper.h"
#include "ui/paper_choice_dialog.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <cmath>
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

namespace materials {

namespace {

using R = BulkReturnRegister;

// Same order as the Column enum, from 序号 at 0 to 金额 at 16. 数量 at 7 is the line's secondQuantity,
// while its quantity stands under 总量 at 8.
const QStringList kHeaders = {"序号", "编号", "发生日期", "工地名称", "退库部门", "品名", "规格", "数量", "总量",
                              "工程进度", "提货人", "备注", "单位", "二级类别", "库房名称", "单价", "金额"};
// One width per header, 17 in all; a new column needs an entry here, in kHeaders, in the enum and
// in writeRow.
const QList<int> kWidths = {1000, 1300, 1400, 1000, 1000, 1400, 1400, 1300, 1300,
                            1300, 1300, 2500, 1500, 1000, 1500, 1500, 1500};

// A free function because the base class is constructed from its result, before any member of the
// window exists.
common::DocumentDeclaration declaration()
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = R::kName;
    d.caption = R::kCaption;
    d.size = {1100, 720};
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Print, C::Reset, C::Calculator, C::Exit});
    d.printOffer = R::kAskPrint;
    // Found lines are changed or deleted, not added to.
    d.states.shown = {C::Find, C::Delete, C::Save, C::Print};
    return d;
}

// What a number cell or field holds: nothing when it is not a number.
std::optional<double> numberIn(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// An absent number becomes an empty cell, which numberIn reads back as absent and not as 0.
QString numberText(const std::optional<double>& value)
{
    return value ? common::plainNumber(*value) : QString();
}

// Panel fields by the line member they hold (the refusals' field names).
struct PanelField {
    const char* field;
    bool text;   // Txt(i), else Cmb(i)
    int index;
};
// An index here must follow the panel: "quantity" is txt_[3] because panelLine reads the quantity
// from that box, and "store" is cmb_[7].
constexpr PanelField kFields[] = {
    {"number", true, 0}, {"date", true, 1},   {"quantity", true, 3}, {"remark", true, 4},  {"price", true, 6},
    {"site", false, 0},  {"department", false, 1}, {"name", false, 2}, {"stage", false, 4}, {"person", false, 5},
    {"unit", false, 6},  {"store", false, 7},
};

} // namespace

BulkReturnRegister::BulkReturnRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                       BulkReturnLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : DocumentWindow(prompter, declaration(), parent)
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
{
    // Creates the boxes, the buttons and the grid, which the other methods use without a null
    // check. It also connects slots that read store_, so it runs after the members are
    // initialised.
    install(buildEntryPanel());
}

BulkReturnRegister::~BulkReturnRegister() = default;

// The boxes are known by index throughout. txt_ holds number, date, second quantity, quantity,
// remark, sub-class, price and amount at 0 to 7; cmb_ holds site, department, name, spec, stage,
// person, unit and store.
QWidget* BulkReturnRegister::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    for (int i = 0; i < 8; ++i) {
        txt_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        cmb_[i] = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        // By default an editable combo box adds the typed text to its items on Enter; here the
        // items are to come from the store alone.
        cmb_[i]->setInsertPolicy(QComboBox::NoInsert);
        // The filter shades the field that has the focus and refreshes its list on entry, so a
        // field without it would keep an unfilled list.
        txt_[i]->installEventFilter(this);
        cmb_[i]->installEventFilter(this);
    }
    // 数量 and 二级类别 travel with the line unseen; the number and the
    // amount come from the program.
    txt_[2]->hide();
    txt_[5]->hide();
    txt_[0]->setReadOnly(true);
    txt_[7]->setReadOnly(true);
    // Site and store come from their choosers only.
    cmb_[0]->setEnabled(false);
    cmb_[7]->setEnabled(false);
    auto* datePicker = common::makeDatePicker(QStringLiteral("DTP"));
    // The picker only writes text. The date of the line is whatever txt_[1] holds when panelLine
    // parses it.
    connect(datePicker, &QDateEdit::dateChanged, this,
            [this](const QDate& day) { txt_[1]->setText(common::DateDialog::shortDateText(day)); });

    QPushButton* siteButton = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    QPushButton* storeButton = common::makeButton(QStringLiteral("Cmbkf"), QStringLiteral("…"));
    QPushButton* materialButton = common::makeButton(QStringLiteral("CmdLoad"), QStringLiteral("…"));
    clear_ = common::makeButton(QStringLiteral("Cmd2"), QStringLiteral("清除"));
    confirm_ = common::makeButton(QStringLiteral("Cmd3"), QStringLiteral("确认"));
    cancel_ = common::makeButton(QStringLiteral("Cmd4"), QStringLiteral("取消"));
    connect(siteButton, &QPushButton::clicked, this, &BulkReturnRegister::pickSite);
    connect(storeButton, &QPushButton::clicked, this, &BulkReturnRegister::pickStore);
    connect(materialButton, &QPushButton::clicked, this, &BulkReturnRegister::pickMaterial);
    connect(confirm_, &QPushButton::clicked, this, &BulkReturnRegister::confirmLine);
    connect(cancel_, &QPushButton::clicked, this, &BulkReturnRegister::cancelLine);
    connect(clear_, &QPushButton::clicked, this, &BulkReturnRegister::clearLine);
    // textChanged also fires when the program sets the text, so loading or clearing a line
    // recomputes the amount too. Code that sets all three boxes has to write txt_[7] last.
    connect(txt_[3], &QLineEdit::textChanged, this, &BulkReturnRegister::recomputeAmount);
    connect(txt_[6], &QLineEdit::textChanged, this, &BulkReturnRegister::recomputeAmount);
    // activated fires for a choice by the user and not for setEditText, so loading a row does not
    // replace its unit and sub-class with those of the stock.
    connect(cmb_[3], &QComboBox::activated, this, &BulkReturnRegister::specChosen);

    grid_ = common::makeListGrid(QStringLiteral("MSH"), kHeaders, kWidths);
    common::attachGridBehaviour(grid_);
    // Reacts to a click on the row that is already current, where currentCellChanged stays silent.
    // This is how the same row is loaded a second time.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { loadRow(row); });
    // Covers moves by keyboard and by setCurrentCell. A move within the row is skipped so that it
    // does not overwrite what was typed in the panel, and row is -1 when no cell is current.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row >= 0 && row != previous)
            loadRow(row);
    });

    const auto label = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
    const auto withButton = [](QWidget* field, QWidget* button) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(field, 1);
        row->addWidget(button);
        return row;
    };
    auto* fields = new QGridLayout;
    fields->addWidget(label("机器编号："), 0, 0);
    fields->addWidget(txt_[0], 0, 1);
    fields->addWidget(label("发生日期："), 0, 2);
    fields->addLayout(withButton(txt_[1], datePicker), 0, 3);
    fields->addWidget(label("工地名称"), 0, 4);
    fields->addLayout(withButton(cmb_[0], siteButton), 0, 5);
    fields->addWidget(label("领料部门"), 1, 0);
    fields->addWidget(cmb_[1], 1, 1);
    fields->addWidget(label("库房名称"), 1, 2);
    fields->addLayout(withButton(cmb_[7], storeButton), 1, 3);
    fields->addWidget(label("品名"), 1, 4);
    fields->addLayout(withButton(cmb_[2], materialButton), 1, 5);
    fields->addWidget(label("规格"), 2, 0);
    fields->addWidget(cmb_[3], 2, 1);
    fields->addWidget(label("单位"), 2, 2);
    fields->addWidget(cmb_[6], 2, 3);
    fields->addWidget(label("总量"), 2, 4);
    fields->addWidget(txt_[3], 2, 5);
    fields->addWidget(label("分部工程或工程进度"), 3, 0);
    fields->addWidget(cmb_[4], 3, 1);
    fields->addWidget(label("退库人"), 3, 2);
    fields->addWidget(cmb_[5], 3, 3);
    fields->addWidget(label("单价"), 3, 4);
    fields->addWidget(txt_[6], 3, 5);
    fields->addWidget(label("备注："), 4, 0);
    fields->addWidget(txt_[4], 4, 1, 1, 3);
    fields->addWidget(label("金额"), 4, 4);
    fields->addWidget(txt_[7], 4, 5);
    // The two hidden boxes are laid out as well: that makes the panel their parent, which deletes
    // them with it. Hidden widgets take no room in the layout.
    fields->addWidget(txt_[2], 5, 0);
    fields->addWidget(txt_[5], 5, 1);

    auto* title = new QLabel(QStringLiteral("<b>大材退库单</b>"));
    title->setObjectName(QStringLiteral("Label2"));
    title->setAlignment(Qt::AlignCenter);
    auto* note = new QLabel(QStringLiteral("注：指的是内部领料退库，不是指退给供应商，而是退给库房"));
    note->setObjectName(QStringLiteral("Label1"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(note);
    buttons->addStretch();
    buttons->addWidget(clear_);
    buttons->addWidget(confirm_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The grid alone has a stretch factor, so it takes the spare height when the window grows.
    layout->addWidget(grid_, 1);
    return panel;
}

// ------------------------------------------------------------ field events

bool BulkReturnRegister::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto* field = qobject_cast<QWidget*>(watched))
            common::shadeForFocus(field, event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::FocusIn) {
        // Coming back from a message box or a drop-down is no new entry.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // fillList may open a message box, and closing it gives the focus back to the same field.
        // Without this test the message would come again each time it is closed.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            fillList(watched);
    }
    // 数量 and 总量 take digits and the point only.
    if (event->type() == QEvent::KeyPress && (watched == txt_[2] || watched == txt_[3])) {
        // Returning true drops the key before the box gets it. Pasted text does not pass through
        // here, so panelLine still parses what it reads.
        if (common::isNonNumberKey(*static_cast<QKeyEvent*>(event))) {
            prompter().tell(kDigitsOnly);
            return true;
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}

// Each list follows the fields it depends on as they are when it is
// entered; a typed text stays.
void BulkReturnRegister::fillList(QObject* field)
{
    // Read from the boxes on each entry, so a changed site or store takes effect the next time a
    // dependent list is entered. The unit box has no branch below, as specChosen fills it.
    const QString site = cmb_[0]->currentText().trimmed();
    const QString department = cmb_[1]->currentText().trimmed();
    const QString store = cmb_[7]->currentText().trimmed();
    const QString name = cmb_[2]->currentText().trimmed();
    const auto fill = [](QComboBox* list, const std::function<QStringList()>& read) {
        // Replacing the items can change the text in the edit line, so the text is taken before
        // and set back after.
        const QString typed = list->currentText();
        common::tryDb([&] { common::replaceItems(list, read()); });
        list->setEditText(typed);
    };
    if (field == cmb_[0]) {
        // A disabled box gets no focus, so this branch waits until cancelLine has enabled the site
        // box.
        fill(cmb_[0], [&] { return store_.sites(); });
    } else if (field == cmb_[1]) {
        if (site.isEmpty()) {
            prompter().tell(kChooseSite);
            return;
        }
        fill(cmb_[1], [&] { return store_.departments(site); });
    } else if (field == cmb_[2]) {
        fill(cmb_[2], [&] { return store_.materialNames(); });
    } else if (field == cmb_[3]) {
        // The 规格 values the line's own store holds of the name.
        if (name.isEmpty()) {
            prompter().tell(kChooseName);
            return;
        }
        if (store.isEmpty()) {
            prompter().tell(kChooseStore);
            return;
        }
        fill(cmb_[3], [&] { return store_.specs(store, name); });
    } else if (field == cmb_[4]) {
        // Unlike the departments and the people, the stages are asked for even when the site is
        // empty, and no message is shown.
        fill(cmb_[4], [&] { return store_.stages(site); });
    } else if (field == cmb_[5]) {
        if (site.isEmpty() || department.isEmpty()) {
            prompter().tell(kChooseSiteAndDepartment);
            return;
        }
        fill(cmb_[5], [&] { return store_.people(site, department); });
    }
}

// A 规格 chosen: its unit and sub-class in the line's store.
void BulkReturnRegister::specChosen()
{
    // With the empty StockDetails as the result, the unit list, the unit and the sub-class are all
    // cleared, so nothing of the spec chosen before stays behind.
    const StockDetails details = common::readOr(
        [&] { return store_.stockDetails(cmb_[7]->currentText(), cmb_[2]->currentText(), cmb_[3]->currentText()); },
        StockDetails{});
    common::replaceItems(cmb_[6], details.units);
    // The first unit is preset. value(0) of an empty list is an empty string, so this needs no
    // test.
    cmb_[6]->setEditText(details.units.value(0));
    txt_[5]->setText(details.subclass);
}

void BulkReturnRegister::recomputeAmount()
{
    // Quantity times price: 12.5 and 4 give 50. It runs at each change of either box, so the
    // amount follows the typing.
    txt_[7]->setText(common::plainNumber(common::leadingNumber(txt_[3]->text()) * common::leadingNumber(txt_[6]->text())));
}

// ------------------------------------------------------------ panel buttons

void BulkReturnRegister::confirmLine()
{
    // Filled into the box before panelLine reads it, so the check and the grid row both see the
    // remark.
    if (txt_[4]->text().trimmed().isEmpty())
        txt_[4]->setText(QStringLiteral("无"));
    const BulkReturnLine line = panelLine();
    // On a refusal mode_ and the buttons stay as they are, so the user can correct the field and
    // confirm again.
    if (const auto problem = BulkReturnStore::checkLine(line)) {
        prompter().tell(problem->message);
        focusProblem(*problem);
        return;
    }
    if (mode_ == LineMode::Append) {
        // The count before the insertion is the index of the new last row: with two rows it is 2,
        // and the row is labelled 3.
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        writeRow(row, line);
        // Has to follow writeRow, which creates the item of this column but leaves its text alone.
        grid_->item(row, kColRow)->setText(QString::number(row + 1));
        // Adds an empty version for the new row, which marks it as not stored yet and keeps
        // versions_ as long as the grid.
        versions_.resize(size_t(grid_->rowCount()));
    } else if (mode_ == LineMode::Rewrite && grid_->currentRow() >= 0) {
        const int row = grid_->currentRow();
        // Kept from before the rewrite and set again after it; a missing or non-numeric label
        // turns into 0. versions_ is not touched, so the changed line is still saved against the
        // version it was found with.
        const QString position = grid_->item(row, kColRow) ? grid_->item(row, kColRow)->text() : QString();
        writeRow(row, line);
        grid_->item(row, kColRow)->setText(QString::number(position.toInt()));
    } else {
        // With LineMode::None, or no current row to rewrite, a confirm changes neither the grid
        // nor the buttons.
        return;
    }
    common::StripeGridRows(grid_);
    clear_->setEnabled(true);
    confirm_->setEnabled(false);
    cancel_->setEnabled(false);
    if (mode_ == LineMode::Append) {
        // After a no, mode_ stays at Append. A row loaded later in the same new return can then be
        // changed in the panel and confirmed as a further line.
        if (prompter().confirm(kAskContinue))
            nextLine();
    } else {
        // One confirm ends the rewriting; the row has to be loaded again before it can be changed
        // again.
        mode_ = LineMode::None;
    }
}

// The next line keeps the occasion and the store; its number follows the
// bottom line's.
void BulkReturnRegister::nextLine()
{
    mode_ = LineMode::Append;
    // The order matters: clearing 3 and 6 runs recomputeAmount, which writes into 7, so 7 is
    // cleared last. The date in 1 is kept, and 0 is set below.
    for (int i : {2, 3, 4, 5, 6, 7})
        txt_[i]->clear();
    cmb_[2]->setEditText(QString());
    cmb_[3]->setEditText(QString());
    const int rows = grid_->rowCount();
    // The rows above are not saved yet, so the store cannot count them. The preview serves an
    // empty grid only; otherwise the number counts on from the bottom row.
    txt_[0]->setText(rows == 0 ? common::readOr([&] { return store_.previewNumber(); }, QString())
                               : common::NextSequenceNumber(grid_->item(rows - 1, kColNumber)->text()));
    confirm_->setEnabled(true);
    cancel_->setEnabled(true);
    // This focus reason passes the test in eventFilter, so the list of names is refreshed as the
    // field is entered.
    cmb_[2]->setFocus(Qt::OtherFocusReason);
}

void BulkReturnRegister::cancelLine()
{
    // Gives up the panel's line only; the grid keeps its rows, and confirmLine does nothing in
    // this mode.
    mode_ = LineMode::None;
    txt_[2]->clear();
    txt_[3]->clear();
    for (QComboBox* list : cmb_)
        list->setEditText(QString());
    // The site may then be typed or taken from its list as well.
    cmb_[0]->setEnabled(true);
    cmb_[1]->setEnabled(true);
    clear_->setEnabled(false);
    confirm_->setEnabled(false);
    cancel_->setEnabled(false);
}

void BulkReturnRegister::clearLine()
{
    // Without a current row the last one goes: with three rows that is index 2. An empty grid
    // gives -1 and nothing is removed.
    const int row = grid_->currentRow() >= 0 ? grid_->currentRow() : grid_->rowCount() - 1;
    if (row < 0)
        return;
    grid_->removeRow(row);
    // The version leaves at the same index as the row, so the later rows keep their own: after row
    // 1 of three is removed, row 2 and its version both stand at 1.
    if (size_t(row) < versions_.size())
        versions_.erase(versions_.begin() + row);
}

// A line clicked comes into the panel. A found line may then be changed
// (确认 rewrites it) or deleted by what is stored under its number.
void BulkReturnRegister::loadRow(int row)
{
    if (row < 0 || row >= grid_->rowCount())
        return;
    // Supplies the text fields and the version. Date, quantities, price and amount are taken from
    // the cells below, so the panel shows them exactly as the grid does. Those cells must have
    // items, which writeRow and showSearchResults create for every column.
    const BulkReturnLine line = gridLine(row);
    txt_[0]->setText(line.number);
    txt_[1]->setText(grid_->item(row, kColDate)->text());
    cmb_[0]->setEditText(line.site);
    cmb_[1]->setEditText(line.department);
    cmb_[2]->setEditText(line.name);
    cmb_[3]->setEditText(line.spec);
    txt_[2]->setText(grid_->item(row, kColSecondQuantity)->text());
    txt_[3]->setText(grid_->item(row, kColQuantity)->text());
    cmb_[4]->setEditText(line.stage);
    cmb_[5]->setEditText(line.person);
    txt_[4]->setText(line.remark);
    cmb_[6]->setEditText(line.unit);
    txt_[5]->setText(line.subclass);
    cmb_[7]->setEditText(line.storeName);
    txt_[6]->setText(grid_->item(row, kColPrice)->text());
    // Set after the quantity and the price, each of which may have triggered recomputeAmount, so
    // the amount of the row stands and not a fresh product.
    txt_[7]->setText(grid_->item(row, kColAmount)->text());
    // For a store that is not the user's, the line is shown, but mode_ and the buttons stay as
    // they were.
    if (!common::readOr([&] { return store_.isUserStore(line.storeName); }, false)) {
        prompter().tell(kUnknownStore);
        return;
    }
    confirm_->setEnabled(true);
    cancel_->setEnabled(true);
    if (newReturn_)
        return;   // a new return's 确认 appends the panel as a further line
    mode_ = LineMode::Rewrite;
    common::ShownDocument shown;
    shown.rights = {true, true, QString()};
    // The version goes along with the number, so the deletion can be checked against what was
    // read.
    shown.version = line.version;
    showDocument(line.number, shown);
}

// ------------------------------------------------------------ choosers

void BulkReturnRegister::pickSite()
{
    // The links are handed in by whoever creates the window and may be unset, so each one is
    // tested before its call.
    if (!links_.pickSite) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickSite(*this);
}

void BulkReturnRegister::pickStore()
{
    if (!links_.pickStore) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickStore(*this);
}

void BulkReturnRegister::pickMaterial()
{
    const QString store = cmb_[7]->currentText().trimmed();
    if (store.isEmpty()) {
        prompter().tell(kChooseStore);
        return;
    }
    // False is the fallback, so the chooser opens only for a store that was confirmed as the
    // user's. The material is then chosen within that one store.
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

// ------------------------------------------------------------ the frame's calls

void BulkReturnRegister::clearPanel()
{
    for (QLineEdit* box : txt_)
        box->clear();
    for (QComboBox* list : cmb_)
        list->setEditText(QString());
}

// Brings the window back to its empty state. lastSaved_ is left alone on purpose of order:
// printDocument can still use it after the grid is emptied.
void BulkReturnRegister::clearDocument()
{
    clearPanel();
    grid_->setRowCount(0);
    versions_.clear();
    mode_ = LineMode::None;
    newReturn_ = false;
    for (QPushButton* b : {clear_, confirm_, cancel_})
        b->setEnabled(false);
    clear_->hide();
    // Takes back what cancelLine allowed, so the site again comes from its chooser.
    cmb_[0]->setEnabled(false);
}

void BulkReturnRegister::startDocument()
{
    newReturn_ = true;
    mode_ = LineMode::Append;
    confirm_->setEnabled(true);
    cancel_->setEnabled(true);
    clear_->show();
    // The day comes from the database server and not from the clock of the workstation.
    txt_[1]->setText(common::DateDialog::shortDateText(db_.serverToday()));
    // A preview only; the numbers that were stored come back in the outcome of the save.
    txt_[0]->setText(common::readOr([&] { return store_.previewNumber(); }, QString()));
    // Comes last because the chooser works on this window, whose mode, date and number are then
    // already set.
    pickSite();
}

void BulkReturnRegister::findDocuments()
{
    if (!links_.findReturns) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // Set only after the link is known to exist, so a search that is not available leaves an entry
    // in progress as it was.
    newReturn_ = false;
    mode_ = LineMode::None;
    links_.findReturns(*this, *this);
}

void BulkReturnRegister::showSearchResults(const std::vector<QStringList>& rows)
{
    clearPanel();
    grid_->setRowCount(0);
    QStringList numbers;
    for (const QStringList& cells : rows) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        // value(c) is empty for a column the result lacks, so each cell still gets an item and
        // loadRow can read it.
        for (int c = 0; c < kColumnCount; ++c)
            grid_->setItem(row, c, new QTableWidgetItem(cells.value(c)));
        numbers << cells.value(kColNumber);
    }
    // Each line is saved or deleted as it was read now.
    const std::map<QString, QString> versions =
        common::readOr([&] { return store_.versionsOf(numbers); }, std::map<QString, QString>{});
    // Rebuilt in row order, one entry per row. A number without a version still gets an empty
    // entry, as the versions of the rows after it would otherwise move up by one.
    versions_.clear();
    for (const QString& number : numbers)
        versions_.push_back(versions.count(number.trimmed()) ? versions.at(number.trimmed()) : QString());
    common::StripeGridRows(grid_);
    if (rows.empty())
        return;
    common::ShownDocument shown;
    shown.rights = {true, true, QString()};
    // The number is empty because several lines are shown and none is chosen yet; loadRow names
    // one when its row is entered.
    showDocument(QString(), shown);
    markUnchanged();
}

std::optional<common::ShownDocument> BulkReturnRegister::loadDocument(const QString&)
{
    return std::nullopt;   // found lines come into the grid itself
}

// Tests only that there are lines. A line entered in the panel has already passed checkLine in
// confirmLine.
std::optional<common::Refusal> BulkReturnRegister::checkEntry()
{
    if (grid_->rowCount() == 0)
        return common::Refusal{kNoLines, QStringLiteral("lines")};
    return std::nullopt;
}

common::SaveOutcome BulkReturnRegister::saveDocument(const common::Answers& answers)
{
    const std::vector<BulkReturnLine> lines = gridLines();
    common::SaveOutcome outcome = store_.save(lines, newReturn_, answers);
    // One save can store several numbers, given as one text joined by commas: "A1,A2" becomes two
    // entries. After a failed save the list from the previous one stays.
    if (outcome.saved())
        lastSaved_ = outcome.number.split(u',');
    return outcome;
}

common::WriteOutcome BulkReturnRegister::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// The deleted line leaves the grid; the others stay, to be changed or
// deleted in turn.
common::DocumentState BulkReturnRegister::afterDelete()
{
    // Removing the row can move the current cell and so run loadRow, which sets Rewrite. mode_ is
    // therefore reset after this call, and the user has to enter a row again before changing it.
    clearLine();
    mode_ = LineMode::None;
    if (grid_->rowCount() == 0) {
        clearDocument();
        return common::DocumentState::Opened;
    }
    common::ShownDocument shown;
    shown.rights = {true, true, QString()};
    showDocument(QString(), shown);
    return common::DocumentState::Shown;
}

// The grid's found lines, or right after a save the lines it stored; always
// as they are stored.
void BulkReturnRegister::printDocument(const QString& number)
{
    QStringList numbers;
    // Splitting and joining at the same comma gives the text back unchanged, so the equality
    // recognises the number of the save just made.
    if (!number.isEmpty() && number == lastSaved_.join(u','))
        numbers = lastSaved_;
    for (int r = 0; numbers.isEmpty() && r < grid_->rowCount(); ++r)
        if (size_t(r) < versions_.size() && !versions_[size_t(r)].isEmpty())
            numbers << grid_->item(r, kColNumber)->text().trimmed();
    if (numbers.isEmpty()) {
        prompter().tell(kNoReturnPrintData);
        return;
    }
    numbers.removeDuplicates();
    // The paper chosen is kept and handed in again at the next print.
    paper_ = common::ChoosePaper(prompter(), paper_, this);
    PrintReturnVoucher(db_, prompter(), session_, numbers, paper_, printOutput_, printerProbe_, this);
}

// Gives null for a name that is not in kFields, such as the "lines" of checkEntry, so callers have
// to test the result.
QWidget* BulkReturnRegister::fieldControl(const QString& field) const
{
    for (const PanelField& f : kFields)
        if (field == QString::fromLatin1(f.field))
            return f.text ? static_cast<QWidget*>(txt_[f.index]) : static_cast<QWidget*>(cmb_[f.index]);
    return nullptr;
}

void BulkReturnRegister::focusProblem(const common::Refusal& refusal)
{
    if (refusal.line > 0 && refusal.line <= grid_->rowCount()) {
        grid_->setCurrentCell(refusal.line - 1, kColNumber);
        return;
    }
    // A disabled box cannot take the focus, so a refusal about the site leaves it where it is
    // while that box is locked.
    if (QWidget* control = fieldControl(refusal.field); control && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------ lines

BulkReturnLine BulkReturnRegister::panelLine() const
{
    // The version stays empty here, as the panel does not know it; gridLine adds it from
    // versions_.
    BulkReturnLine l;
    l.number = txt_[0]->text();
    // Text that is no ISO date gives an invalid QDate. What shortDateText writes into the box has
    // to stay readable in this format.
    l.date = QDate::fromString(txt_[1]->text().trimmed(), Qt::ISODate);
    l.site = cmb_[0]->currentText();
    l.department = cmb_[1]->currentText();
    l.name = cmb_[2]->currentText();
    l.spec = cmb_[3]->currentText();
    l.secondQuantity = common::leadingNumber(txt_[2]->text());
    // Quantity and price are optional values, so a missing or malformed entry stays distinct from
    // 0 when the line is checked.
    l.quantity = numberIn(txt_[3]->text());
    l.stage = cmb_[4]->currentText();
    l.person = cmb_[5]->currentText();
    l.remark = txt_[4]->text();
    l.unit = cmb_[6]->currentText();
    l.subclass = txt_[5]->text();
    l.storeName = cmb_[7]->currentText();
    l.price = numberIn(txt_[6]->text());
    l.amount = common::leadingNumber(txt_[7]->text());
    return l;
}

BulkReturnLine BulkReturnRegister::gridLine(int row) const
{
    const auto cell = [&](int column) {
        const QTableWidgetItem* item = grid_->item(row, column);
        return item ? item->text() : QString();
    };
    BulkReturnLine l;
    l.number = cell(kColNumber);
    l.date = QDate::fromString(cell(kColDate).trimmed(), Qt::ISODate);
    l.site = cell(kColSite);
    l.department = cell(kColDepartment);
    l.name = cell(kColName);
    l.spec = cell(kColSpec);
    l.secondQuantity = common::leadingNumber(cell(kColSecondQuantity));
    l.quantity = numberIn(cell(kColQuantity));
    l.stage = cell(kColStage);
    l.person = cell(kColPerson);
    l.remark = cell(kColRemark);
    l.unit = cell(kColUnit);
    l.subclass = cell(kColSubclass);
    l.storeName = cell(kColStore);
    l.price = numberIn(cell(kColPrice));
    l.amount = common::leadingNumber(cell(kColAmount));
    // A row beyond the end of versions_ counts as having no version.
    l.version = size_t(row) < versions_.size() ? versions_[size_t(row)] : QString();
    return l;
}

// Kept in grid order, since focusProblem takes a refusal's line number as a position in the grid.
std::vector<BulkReturnLine> BulkReturnRegister::gridLines() const
{
    std::vector<BulkReturnLine> lines;
    for (int r = 0; r < grid_->rowCount(); ++r)
        lines.push_back(gridLine(r));
    return lines;
}

// The second quantity is copied from txt_[2] and not from the line, to keep its text as typed. The
// panel must therefore still hold the same line when this is called.
void BulkReturnRegister::writeRow(int row, const BulkReturnLine& l)
{
    const QString cells[kColumnCount] = {
        QString(),         l.number.trimmed(), common::DateDialog::shortDateText(l.date), l.site.trimmed(),
        l.department.trimmed(), l.name.trimmed(), l.spec.trimmed(), txt_[2]->text().trimmed(),
        numberText(l.quantity), l.stage.trimmed(), l.person.trimmed(), l.remark.trimmed(),
        l.unit.trimmed(),  l.subclass.trimmed(), l.storeName.trimmed(), numberText(l.price),
        common::plainNumber(l.amount)};
    for (int c = 0; c < kColumnCount; ++c) {
        if (!grid_->item(row, c))
            grid_->setItem(row, c, new QTableWidgetItem);
        // The row number is the caller's to set, as it differs between appending and rewriting;
        // its entry in cells is only a placeholder.
        if (c != kColRow)
            grid_->item(row, c)->setText(cells[c]);
    }
}

} // namespace materials
