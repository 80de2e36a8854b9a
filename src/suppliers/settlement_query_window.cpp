/*
 * Searches supplier settlements by site, supplier, contract and period, lists them in a grid, and
 * turns a chosen row into a result for the opener or into a detail view. A search runs from the
 * filter boxes through query and listSettlements into fillList, which hides the version, rent day
 * and kind in the first cell of the row; rowAt gathers them again when pick is called. The mode
 * given at construction decides what pick does: payment and loading modes set picked_ and accept
 * the dialog unless the row is refused, other modes fill the panel, from which printPanel prints.
 * Database failures come back from tryDb as false and from readOr as a fallback value.
 */
#include "suppliers/settlement_query_window.h"

#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "suppliers/supplier_reports.h"
#include "suppliers/supplier_settlement_store.h"
#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace suppliers {


namespace {

// Item data roles on the cell in column 0. They carry what the grid has no column for, written by
// fillList and read back by rowAt, so both must use the same role for the same value.
constexpr int kVersionRole = Qt::UserRole + 1;
constexpr int kRentToRole = Qt::UserRole + 2;
constexpr int kKindRole = Qt::UserRole + 3;

namespace C = settlement_cell;
namespace M = names::settle_query_mode;

// Column widths by position, in the order of settlementListHeaders(), so a column added or moved
// there needs the same change here. A twip is a twentieth of a point: 1500 is 75 points.
const QList<int> kTwips = {900, 1500, 2400, 2000, 2500, 2000, 1300, 1600, 1700, 2000, 1300, 1600,
                           1600, 1600, 1600, 1600, 1500, 1500, 1500, 1500, 1500, 1000, 1000, 1000,
                           1000, 1000, 1000};

// The panel's fields and the cell each shows.
struct PanelField {
    // Object name of a QLineEdit made in buildPanel. showInPanel uses the findChild result
    // directly, so a name without a matching box would be a null pointer there.
    const char* name;
    int cell;
};
const PanelField kPanelTexts[] = {
    {"TxtJS0", C::Unpaid},   {"TxtJS1", C::Paid},  {"TxtJS3", C::Amount},   {"TxtJS4", C::Remark},
    {"TxtJS5", C::SettledOn}, {"TxtJS6", C::Start}, {"TxtJS7", C::End},     {"TxtJS8", C::PaidFlag},
    {"TxtJS9", C::Contract}, {"TxtJS10", C::Maker},
};

} // namespace

// The database, prompter and session are kept as references and must outlive the window. The links
// and the caller are taken over by move; the caller's fields matter in the two payment modes.
SettlementQueryWindow::SettlementQueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                             SettlementQueryLinks links, int mode, PaymentCaller caller, QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links)), mode_(mode),
      caller_(std::move(caller))
{
    setObjectName(names::window::kSettlementQuery);
    setWindowTitle(QStringLiteral("供应商结算查询"));
    toolbar_ = common::makeToolbar(QStringLiteral("Toolbar1"), {QStringLiteral("查询"), QStringLiteral("退出")},
                                   [this](const QString& caption) {
                                       if (caption == QStringLiteral("查询"))
                                           query();
                                       else
                                           reject();
                                   });
    grid_ = common::makeListGrid(QStringLiteral("MSF"), settlementListHeaders(), kTwips);
    common::attachGridBehaviour(grid_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick));
    // Arrow keys only move through the list; a double-click or Enter picks.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { pick(row); });
    // Lets eventFilter see Enter on the list before the grid and the dialog handle it.
    grid_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    // buildFilters fills cmb_, so it has to run before the payment presets below write into those
    // boxes.
    layout->addWidget(buildFilters());
    // A settlement picked to pay is looked for where the payment already
    // points: its site, its supplier, its contract.
    if (mode_ == M::kSupplierPayment || mode_ == M::kContractPayment)
        for (const auto& [box, text] : {std::pair{cmb_[0], &caller_.site}, std::pair{cmb_[1], &caller_.supplier},
                                        std::pair{cmb_[2], &caller_.contract}})
            box->setEditText(platform::trimmedText(*text));
    layout->addWidget(grid_, 1);
    // buildPanel sets panel_; hiding it comes after. It stays hidden until pick shows a row in it.
    layout->addWidget(buildPanel());
    panel_->hide();
    resize(1000, 640);
    common::installEnterWalk(this);
}

QWidget* SettlementQueryWindow::buildFilters()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    const char* labels[] = {"工地名称", "供应商名称", "合同编号"};
    // The index is the meaning everywhere in this class: 0 site, 1 supplier, 2 contract. Labels
    // take the even columns and boxes the odd ones, so the contract box lands in column 5 and the
    // site button fits in column 6.
    for (int i = 0; i < 3; ++i) {
        cmb_[size_t(i)] = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        cmb_[size_t(i)]->setEditable(true);
        // Focus entering the box is what makes eventFilter refill its list; no choices are loaded
        // here.
        cmb_[size_t(i)]->installEventFilter(this);
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i])), 0, i * 2);
        grid->addWidget(cmb_[size_t(i)], 0, i * 2 + 1);
    }
    auto* pickSite = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("..."));
    // The link may be unset, and calling an empty std::function throws, hence the test. The callee
    // gets this window so that it can write the site into Cmb0 itself.
    connect(pickSite, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this);
    });
    grid->addWidget(pickSite, 0, 6);
    const char* dates[] = {"开始日期", "结束日期"};
    for (int i = 0; i < 2; ++i) {
        txtRq_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtRq%1").arg(i));
        txtRq_[size_t(i)]->hide();   // the condition as the query reads it, behind its picker
        // Blank until a date is typed or chosen in it, which its box then
        // holds: the list is limited by the dates the pickers show, and by
        // no other.
        dtp_[size_t(i)] = common::makeDatePicker(QStringLiteral("DTP%1").arg(i), txtRq_[size_t(i)]);
        // The hidden box receives the date as ISO text, for example 2024-03-05, and query parses
        // it with the same format. Changing the format on one side alone would make query read an
        // invalid date.
        connect(dtp_[size_t(i)], &QDateEdit::dateChanged, this,
                [this, i](const QDate& date) { txtRq_[size_t(i)]->setText(date.toString(Qt::ISODate)); });
        grid->addWidget(new QLabel(QString::fromUtf8(dates[i])), 1, i * 2);
        auto* both = new QHBoxLayout;
        both->addWidget(dtp_[size_t(i)]);
        both->addWidget(txtRq_[size_t(i)]);
        grid->addLayout(both, 1, i * 2 + 1);
    }
    return box;
}

QWidget* SettlementQueryWindow::buildPanel()
{
    panel_ = new QGroupBox(QStringLiteral("供应商结算明细"));
    panel_->setObjectName(QStringLiteral("PicMX"));
    auto* form = new QFormLayout(panel_);
    txtBh_ = common::makeTextBox(QStringLiteral("TxtBh"));
    form->addRow(QStringLiteral("结算编号:"), txtBh_);
    // CmbJS0 does not exist here, so slot 0 stays null and the index matches the digit in the
    // object name.
    for (int i : {1, 2, 3})
        cmbJs_[size_t(i)] = common::makeComboBox(QStringLiteral("CmbJS%1").arg(i));
    cmbJs_[2]->addItems({QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("汇票")});
    for (int i : {1, 2, 3})
        cmbJs_[size_t(i)]->setEditable(true);
    // The index again equals the number in the name. TxtJS2 exists but gets no form row and no
    // entry in kPanelTexts.
    for (int i = 0; i < 11; ++i)
        txtJs_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtJS%1").arg(i));
    bank_ = common::makeTextBox(QStringLiteral("TxtBank"));
    bankNo_ = common::makeTextBox(QStringLiteral("TxtBankNo"));
    rentTo_ = common::makeTextBox(QStringLiteral("TxtRentTo"));
    rentTo_->setReadOnly(true);
    form->addRow(QStringLiteral("工地名称："), cmbJs_[3]);
    form->addRow(QStringLiteral("供应商名称："), cmbJs_[1]);
    form->addRow(QStringLiteral("结算日期："), txtJs_[5]);
    form->addRow(QStringLiteral("结算时入库未付货款总金额"), txtJs_[0]);
    form->addRow(QStringLiteral("结算时已付款金额(包括预付)"), txtJs_[1]);
    form->addRow(QStringLiteral("结算金额(应付款)"), txtJs_[3]);
    form->addRow(QStringLiteral("付款方式"), cmbJs_[2]);
    form->addRow(QStringLiteral("银行"), bank_);
    form->addRow(QStringLiteral("银行帐号"), bankNo_);
    form->addRow(QStringLiteral("结算起始时间"), txtJs_[6]);
    form->addRow(QStringLiteral("结算截止时间"), txtJs_[7]);
    form->addRow(QStringLiteral("租金计至"), rentTo_);
    form->addRow(QStringLiteral("付款标志"), txtJs_[8]);
    form->addRow(QStringLiteral("合同编号:"), txtJs_[9]);
    form->addRow(QStringLiteral("经办人:"), txtJs_[10]);
    form->addRow(QStringLiteral("备注"), txtJs_[4]);
    txtJs_[2]->hide();
    auto* print = common::makeButton(QStringLiteral("VsNetBut2"), QStringLiteral("打印"));
    connect(print, &QPushButton::clicked, this, [this] { printPanel(); });
    auto* hide = common::makeButton(QStringLiteral("VsNetBut1"), QStringLiteral("关闭"));
    // Closes the detail panel alone; the dialog and its list stay open.
    connect(hide, &QPushButton::clicked, panel_, &QWidget::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(hide);
    form->addRow(buttons);
    return panel_;
}

// The base class handles the new size first, then the dialog is centred again, so it stays in the
// middle of the screen at whatever size it gets.
void SettlementQueryWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

bool SettlementQueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the number pad. With no current row,
        // as right after a search, the key passes on as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && grid_->currentRow() >= 0) {
            pick(grid_->currentRow());
            // The key is used up here. Passed on, Enter could also reach the dialog and press its
            // default button.
            return true;
        }
    }
    // Refilling reads the database, so it is tied to a focus change made by the user. The event
    // still goes on to the base class, and the box takes the focus normally.
    if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event))
        for (int i = 0; i < 3; ++i)
            if (watched == cmb_[size_t(i)])
                refillFilterList(i);
    return QDialog::eventFilter(watched, event);
}

// A box's list is refilled whenever it is entered; what was typed stays.
// Sites and contracts keep to the user's sites.
QStringList SettlementQueryWindow::filterChoices(int index)
{
    // The site list comes from the session and needs no query of its own; suppliers and contracts
    // are read from the database.
    if (index == 0)
        return session_.scopeSites();
    if (index == 1)
        return db_.query(QStringLiteral("SELECT 供应商名称 FROM 原材料供应商 ORDER BY 编号")).texts();
    // The scope's condition follows WHERE directly, so it must be complete in itself. Parameters
    // bind by position: the scope's come first and the supplier is appended last, in the order
    // their placeholders stand in the text. A blank supplier adds no condition, and contracts of
    // the user's sites are offered whoever supplies them.
    const common::SqlFragment scope = session_.siteScope();
    QString sql = QStringLiteral("SELECT 编号 FROM 供销合同表 WHERE") + scope.sql;
    QVariantList params = scope.params;
    if (const QString supplier = platform::trimmedText(cmb_[1]->currentText()); !supplier.isEmpty()) {
        sql += QStringLiteral(" AND 乙方 = ?");
        params << supplier;
    }
    return db_.query(sql + QStringLiteral(" ORDER BY 编号"), params).texts();
}

void SettlementQueryWindow::refillFilterList(int index)
{
    // A failed read gives an empty list here, which empties the drop-down but leaves the typed
    // text alone.
    const QStringList items = common::readOr([&] { return filterChoices(index); }, QStringList());
    QComboBox* combo = cmb_[size_t(index)];
    // Taken before the refill because clear() wipes the edit text and adding items to an empty
    // combo selects the first one. Without putting it back, a half-typed name would turn into the
    // first name of the list. The blocker keeps these passing states from being signalled by the
    // combo.
    const QString typed = combo->currentText();
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    combo->setEditText(typed);
}

void SettlementQueryWindow::query()
{
    panel_->hide();
    // Members are filled by position: site, supplier, contract, start, end. A blank date box
    // parses to an invalid QDate.
    SettlementFilter filter{cmb_[0]->currentText(), cmb_[1]->currentText(), cmb_[2]->currentText(),
                            QDate::fromString(platform::trimmedText(txtRq_[0]->text()), Qt::ISODate),
                            QDate::fromString(platform::trimmedText(txtRq_[1]->text()), Qt::ISODate)};
    // Picking a settlement to pay offers only what the payment may pay.
    if (mode_ == M::kSupplierPayment || mode_ == M::kContractPayment)
        filter.paying = PayingFor{mode_, caller_};
    // Stays empty when the read fails, so fillList then clears the grid and no earlier result is
    // left standing beside the failure message.
    std::vector<ListedSettlement> rows;
    const bool read = common::tryDb([&] { rows = listSettlements(db_, session_, filter); });
    fillList(rows);
    if (!read) {
        common::tellReadFailure(prompter_, db_, kListFailed);
        return;
    }
    // The conditions are emptied after a successful read; after a failed one they stay, ready for
    // another try. The presets of the payment modes are emptied as well, while filter.paying is
    // built anew for each search and goes on limiting the list.
    for (QComboBox* combo : cmb_)
        combo->setEditText(QString());
    for (QLineEdit* date : txtRq_)
        date->clear();
}

void SettlementQueryWindow::fillList(const std::vector<ListedSettlement>& rows)
{
    const QSignalBlocker blocker(grid_);
    // Going through zero rows drops the old items together with the role data they carry; setting
    // the new count alone would keep them in the rows that remain.
    grid_->setRowCount(0);
    grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        // The version travels with the row through a header sort.
        auto* running = new QTableWidgetItem(QString::number(r + 1));
        // Stored on the item and not in a list by row index, since a sort changes which row a
        // settlement stands in.
        running->setData(kVersionRole, rows[size_t(r)].version);
        running->setData(kRentToRole, rows[size_t(r)].rentTo);
        running->setData(kKindRole, rows[size_t(r)].kind);
        grid_->setItem(r, 0, running);
        for (int c = C::Number; c < C::Count; ++c)
            grid_->setItem(r, c, new QTableWidgetItem(rows[size_t(r)].cells.value(c)));
    }
    // No row is current after a fill, so Enter does nothing until the user has chosen one.
    grid_->setCurrentCell(-1, -1);
}

// The row as listed; a row the review centre put in carries no version
// and is read for one now.
ListedSettlement SettlementQueryWindow::rowAt(int row) const
{
    // Rebuilt from the grid, because after a header sort the row number no longer says where the
    // settlement stood in the search result.
    ListedSettlement listed;
    for (int c = 0; c < C::Count; ++c) {
        const QTableWidgetItem* item = grid_->item(row, c);
        // A missing item still adds an empty string. Skipping it would shift the later cells, and
        // the settlement_cell indexes would point at the wrong column.
        listed.cells << (item ? item->text() : QString());
    }
    const QString number = listed.cell(C::Number);
    const QVariant version = grid_->item(row, 0) ? grid_->item(row, 0)->data(kVersionRole) : QVariant();
    // Without an item in column 0 the rent day stays invalid and the kind empty.
    if (grid_->item(row, 0)) {
        listed.rentTo = grid_->item(row, 0)->data(kRentToRole).toDate();
        listed.kind = grid_->item(row, 0)->data(kKindRole).toString();
    }
    // When the lookup fails, the version is left empty and the pick carries on.
    if (version.isValid())
        listed.version = version.toString();
    else
        listed.version =
            common::readOr([&] { return SupplierSettlementStore(db_, session_).versionOf(number); }, QString());
    return listed;
}

void SettlementQueryWindow::pick(int row)
{
    const ListedSettlement listed = rowAt(row);
    const auto refuse = [this](const QString& message) { prompter_.inform(QString(), message, platform::MessageIcon::None); };
    if (mode_ == M::kSupplierPayment || mode_ == M::kContractPayment) {
        SettlementToPay toPay;
        // On a database failure nothing is picked and the window stays open, so the user can
        // choose again.
        if (!common::tryDb([&] { toPay = pickToPay(db_, mode_, listed, caller_); }))
            return;
        if (toPay.refusal) {
            prompter_.tell(*toPay.refusal);
            return;
        }
        // Set before accept(), because the opener reads picked() once the dialog has closed. A
        // refused row leaves it as it was.
        picked_ = PickedSettlement{listed, toPay};
        accept();
        return;
    }
    if (mode_ == M::kContractSettlement || mode_ == M::kSupplierPage || mode_ == M::kSettlementWindow
        || mode_ == M::kReviewCentre || mode_ == M::kContractReviewCentre) {
        if (const auto refusal = loadRefusal(mode_, listed)) {
            refuse(*refusal);
            return;
        }
        // These modes load a settlement and pay nothing, so the payment half is left at its
        // default.
        picked_ = PickedSettlement{listed, {}};
        // For the two review centre modes the opener's window is called while this dialog is still
        // open; it is accepted after that call returns.
        if (mode_ == M::kReviewCentre && links_.openInSettlementWindow)
            links_.openInSettlementWindow(listed);
        if (mode_ == M::kContractReviewCentre && links_.openInContractSettlementWindow)
            links_.openInContractSettlementWindow(listed);
        accept();
        return;
    }
    // Modes not handled above just look at the settlement: picked_ is not set and the dialog stays
    // open.
    showInPanel(listed);
}

void SettlementQueryWindow::showInPanel(const ListedSettlement& row)
{
    txtBh_->setText(row.cell(C::Number));
    cmbJs_[3]->setEditText(row.cell(C::Site));
    cmbJs_[1]->setEditText(row.cell(C::Supplier));
    cmbJs_[2]->setEditText(row.cell(C::Way));
    bank_->setText(row.cell(C::Bank));
    bankNo_->setText(row.cell(C::Account));
    // An invalid date turns into an empty string, so a settlement without a rent day shows a blank
    // box.
    rentTo_->setText(row.rentTo.toString(Qt::ISODate));
    for (const PanelField& field : kPanelTexts)
        findChild<QLineEdit*>(QString::fromUtf8(field.name))->setText(row.cell(field.cell));
    panel_->show();
}

// The voucher of the settlement shown, read again by its number, whatever
// its review state.
void SettlementQueryWindow::printPanel()
{
    // The number is taken from the panel's box at the moment of printing, not from the grid's
    // current row.
    const QString number = platform::trimmedText(txtBh_->text());
    if (number.isEmpty()) {
        prompter_.tell(kNothingToPrint);
        return;
    }
    QString table;
    // The work table has to be filled before the report opens on it, and a failed fill prints
    // nothing.
    if (common::tryDb([&] { table = fillSettlementTable(db_, session_, number); }) && links_.print)
        links_.print(table, kSettlementReport);
}

} // namespace suppliers
