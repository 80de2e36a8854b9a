/*
 * Shows one purchase contract at a time, chosen by a click in the list on the left. The click
 * fills the form boxes through the store, then the line grid and, if the contract is settled, the
 * settlement boxes; receipts and payments are read when their tab is chosen. The number in form
 * box 0 is the shared state: the later reads and the contract text take the contract from there.
 * The order within a click matters, because the line total replaces the stored total in box 15
 * before the settlement copies it. Search typing goes through a timer, and resetting blocks
 * signals so that clearing starts no reads.
 */
#include "purchasing/purchase_contract_query_window.h"

#include "admin/transfer_strip.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "platform/prompter.h"
#include "purchasing/purchase_contract_query_store.h"
#include "purchasing/purchase_contract_text.h"
#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "ui/widgets.h"
#include "platform/db/db.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace purchasing {

namespace {

// These values are the tab indexes that currentChanged reports, so they must follow the order of
// the addTab calls in buildTabs().
enum Tab { kReceiptTab = 0, kPaymentTab = 1, kSettlementTab = 2 };

// Txt0..Txt22: label, and the grid cell (row, column pair) of the form.
struct FormField {
    // A column here stands for a pair of grid columns: the label goes to column * 2 and its box to
    // column * 2 + 1. Rows count from zero within the main form for entries 0 to 18, and within
    // the review frame for 19 to 22.
    const char* label;
    int row;
    int column;
};

// The position in this table is the box number and also the index of the field in the store's
// header, so the order must match the SELECT there. Example: entry 8, 乙方 at {1, 1}, lands in grid
// row 2 (the title holds row 0), with its label in column 2 and its box in column 3.
const FormField kFormFields[23] = {
    {"合同编号：", 0, 0},  {"工地名称：", 0, 1},  {"甲方：", 1, 0},      {"甲方地址：", 2, 0},  {"甲方邮编：", 3, 0},
    {"甲方电话：", 4, 0},  {"甲方法人：", 5, 0},  {"法人职务：", 6, 0},  {"乙方：", 1, 1},      {"乙方地址：", 2, 1},
    {"乙方邮编：", 3, 1},  {"乙方电话：", 4, 1},  {"乙方法人：", 5, 1},  {"法人职务：", 6, 1},  {"付款限额：", 7, 0},
    {"合同总金额：", 7, 1}, {"其它约束条款：", 8, 0}, {"制单人：", 9, 0}, {"签订日期：", 9, 1},  {"审核状态：", 0, 0},
    {"审核人:", 0, 1},      {"审核日期:", 0, 2},  {"审核意见：", 1, 0},
};

// Label 0 belongs to the total copied from the contract form. Labels 1 to 15 follow the column
// order of the store's settlement statement.
const char* const kSettlementLabels[16] = {
    "合同总金额：", "实际到货总金额：", "结算时已付金额(包括预付)：", "结算金额：", "付款状态：", "付款方式：",
    "银行名称:",   "银行帐号：",       "备注：",                     "审核状态：", "审核人:",    "审核日期:",
    "审核意见：",  "结算编号：",       "结算日期：",                 "经办人：",
};

// The form mixes single-line boxes with one multi-line box, so the concrete type is found by cast.
// Any other widget, or a null pointer, is left alone.
void setFieldText(QWidget* field, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(field))
        edit->setPlainText(text);
}

QString fieldTextOf(const QWidget* field)
{
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(field))
        return edit->toPlainText();
    return {};
}

QLineEdit* readOnlyBox(const QString& objectName)
{
    QLineEdit* box = common::makeTextBox(objectName);
    box->setReadOnly(true);
    return box;
}

// Cells beyond the grid's last column are dropped. If there are fewer cells than columns, the
// remaining positions get no item, and item() returns null for them.
void appendRow(QTableWidget* grid, const QStringList& cells)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    for (int c = 0; c < cells.size() && c < grid->columnCount(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

void fillNumbered(QTableWidget* grid, const std::vector<QStringList>& rows)
{
    grid->setRowCount(0);
    // The row count is read before the row is inserted, so numbering runs from 1 without a
    // separate counter.
    for (const QStringList& cells : rows)
        appendRow(grid, QStringList{QString::number(grid->rowCount() + 1)} + cells);
}

QStringList actualCells(const materials::MaterialActual& actual)
{
    // The price is the average over everything received: a quantity of 4 for an amount of 10 gives
    // 2.5, formatted with two decimals. With a quantity of zero the price stays blank, which
    // avoids the division, while quantity and amount are still shown.
    const QString price =
        actual.quantity != 0 ? common::formatNumber(actual.amount / actual.quantity, QStringLiteral("###0.00")) : QString();
    return {common::plainNumber(actual.quantity), price, common::plainNumber(actual.amount)};
}

} // namespace

// The database, prompter and session are held by reference and must outlive the window. build()
// has to run before clearContractQuery() and loadContractList(), since both work on the widgets it
// creates.
PurchaseContractQueryWindow::PurchaseContractQueryWindow(platform::Db& db, platform::Prompter& prompter,
                                                         const common::Session& session, QString dataRoot,
                                                         QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , dataRoot_(std::move(dataRoot))
    , store_(std::make_unique<PurchaseContractQueryStore>(db, session))
{
    setObjectName(names::window::kPurchaseContractQuery);
    setWindowTitle(QStringLiteral("供销合同综合查询"));
    build();
    resize(1003, 670);
    common::keepCentredOnScreen(*this);
    clearContractQuery();
    loadContractList();
    common::installEnterWalk(this);
}

// Defined here because the header only declares the store's type, and the unique_ptr needs the
// complete type to delete it.
PurchaseContractQueryWindow::~PurchaseContractQueryWindow() = default;

void PurchaseContractQueryWindow::build()
{
    toolbar1_ = common::makeToolbar(QStringLiteral("Toolbar1"), {QStringLiteral("重置"), QStringLiteral("退出")},
                                    [this](const QString& caption) { command(caption); });
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("Cd"));
    auto* right = new QVBoxLayout;
    right->addWidget(buildContractForm(), 1);
    right->addWidget(buildTabs(), 1);
    auto* body = new QHBoxLayout;
    // The panels are created without a parent; they get the dialog as parent when this layout is
    // added to the dialog's own, and are deleted with it.
    body->addWidget(buildList());
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(toolbar1_);
    layout->addLayout(body, 1);
}

QWidget* PurchaseContractQueryWindow::buildList()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = common::makeTextBox(QStringLiteral("TxtMh0"));
    searchDelay_ = new QTimer(this);
    searchDelay_->setSingleShot(true);
    searchDelay_->setInterval(kSearchDelayMs);
    // Each change of the text restarts the single-shot timer, so the query runs once, 300 ms after
    // the last keystroke, with the text the box holds by then. qOverload picks the start() without
    // arguments, which uses the interval set above.
    connect(search_, &QLineEdit::textChanged, searchDelay_, qOverload<>(&QTimer::start));
    connect(searchDelay_, &QTimer::timeout, this, [this] { loadContractList(search_->text()); });
    contracts_ = common::makeListGrid(QStringLiteral("MSF0"), {QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("供应商")},
                                      {500, 1300, 1800});
    common::attachGridBehaviour(contracts_, common::kAllGridBehaviours);
    connect(contracts_, &QTableWidget::cellClicked, this, [this](int row, int) { showContract(row); });
    layout->addWidget(new QLabel(QStringLiteral("供应商或合同号模糊查询：")));
    layout->addWidget(search_);
    layout->addWidget(contracts_, 1);
    panel->setMaximumWidth(300);
    return panel;
}

QWidget* PurchaseContractQueryWindow::buildContractForm()
{
    auto* form = new QWidget;
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("<b>供销合同</b>"));
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 4);
    auto* review = new QGroupBox;
    review->setObjectName(QStringLiteral("FrmSh"));
    auto* reviewGrid = new QGridLayout(review);
    for (int i = 0; i < 23; ++i) {
        const QString name = QStringLiteral("Txt%1").arg(i);
        QWidget* field = nullptr;
        // Box 16 holds the contract's remark text, which may run over several lines, so it alone
        // is a multi-line edit and spans three columns.
        if (i == 16) {
            auto* edit = new QPlainTextEdit;
            edit->setObjectName(name);
            edit->setReadOnly(true);
            edit->setMaximumHeight(50);
            field = edit;
        } else {
            field = readOnlyBox(name);
        }
        fields_[i] = field;
        const FormField& place = kFormFields[i];
        auto* label = new QLabel(QString::fromUtf8(place.label));
        // Boxes 19 to 22 are the review fields and go to the frame's own grid, where rows start
        // again at 0. The review opinion, box 22, spans the five columns to the right of its
        // label, under the three pairs of the row above.
        if (i >= 19) {
            reviewGrid->addWidget(label, place.row, place.column * 2);
            reviewGrid->addWidget(field, place.row, place.column * 2 + 1, 1, i == 22 ? 5 : 1);
        } else {
            const int span = i == 16 ? 3 : 1;
            grid->addWidget(label, place.row + 1, place.column * 2);
            grid->addWidget(field, place.row + 1, place.column * 2 + 1, 1, span);
        }
    }
    auto* settledFrame = new QGroupBox(QStringLiteral("结算状态"));
    settledFrame->setObjectName(QStringLiteral("FrmJSzt"));
    auto* settledLayout = new QHBoxLayout(settledFrame);
    settledGroup_ = new QButtonGroup(this);
    // Both may be cleared: a window just opened shows neither state.
    settledGroup_->setExclusive(false);
    const QString options[] = {QStringLiteral("已结算"), QStringLiteral("未结算")};
    for (int i = 0; i < 2; ++i) {
        settledOptions_[i] = new QRadioButton(options[i]);
        settledOptions_[i]->setObjectName(QStringLiteral("OptJSzt%1").arg(i));
        // The state of the contract shown, not a choice of the user.
        settledOptions_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Together with the mouse setting this keeps the keyboard out as well, so the buttons
        // change only through setChecked() in the code.
        settledOptions_[i]->setFocusPolicy(Qt::NoFocus);
        settledGroup_->addButton(settledOptions_[i], i);
        settledLayout->addWidget(settledOptions_[i]);
    }
    findFile_ = common::makeButton(QStringLiteral("CmdFindFile"), QStringLiteral("查看合同文本"));
    connect(findFile_, &QPushButton::clicked, this, &PurchaseContractQueryWindow::openContractText);
    auto* row = new QHBoxLayout;
    row->addWidget(settledFrame);
    row->addWidget(findFile_);
    row->addStretch();
    // The highest form row in the table is 9, which lands in grid row 10, so rows 11 to 13 are
    // free for the state, the lines and the review frame. A new form row must move these down.
    grid->addLayout(row, 11, 0, 1, 4);
    // Twelve columns: the running number, the eight cells of a contract line and the three of
    // actualCells(). showLines() places its totals by fixed position, in columns 8 and 11, so
    // moving a column here means changing it there.
    lines_ = common::makeListGrid(QStringLiteral("MSH"),
                                  {"序号", "类别", "二级类", "品名", "规格", "单位", "合同数量", "合同单价", "合同金额",
                                   "实际数量", "实际单价", "实际金额"},
                                  {500, 700, 1100, 1300, 1300, 500, 900, 900, 1200, 900, 900, 1200});
    common::attachGridBehaviour(lines_, common::GridBehaviours(common::GridBehaviour::WheelByRow));
    grid->addWidget(lines_, 12, 0, 1, 4);
    grid->addWidget(review, 13, 0, 1, 4);
    grid->setRowStretch(12, 1);
    return form;
}

QWidget* PurchaseContractQueryWindow::buildTabs()
{
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    const QList<int> widths = {1000, 1800, 1900, 1500, 1500, 1500, 3500, 2500, 2000, 2000};
    receipts_ = common::makeListGrid(QStringLiteral("MSF1"),
                                     {"序号", "编号", "供应商名称", "日期", "品名", "规格", "单位", "单价", "数量", "金额"},
                                     widths);
    payments_ = common::makeListGrid(QStringLiteral("MSF2"),
                                     {"序号", "编号", "供应商名称", "合同编号", "工地名称", "付款类别", "结算编号", "付款方式",
                                      "付款金额", "银行名称", "银行账号", "票据号码", "备注", "经办制单人", "付款日期",
                                      "审核状态", "审核日期", "审核人"},
                                     widths);
    for (QTableWidget* grid : {receipts_, payments_}) {
        common::attachGridBehaviour(grid, common::GridBehaviours(common::GridBehaviour::WheelByRow));
        // A click on a receipt or payment empties the settlement boxes. They are filled again by
        // showContract(), not by choosing the settlement tab.
        connect(grid, &QTableWidget::cellClicked, this, [this] { clearSettlement(); });
    }
    auto* settlement = new QWidget;
    auto* grid = new QGridLayout(settlement);
    for (int i = 0; i < 16; ++i) {
        settlement_[i] = readOnlyBox(QStringLiteral("TxtJs%1").arg(i));
        // Four label and box pairs per row: box 13, for example, is in row 3 (13 / 4), with its
        // label in column 2 (13 % 4 = 1, times 2). The 16 boxes fill rows 0 to 3, and the note
        // follows in row 4.
        grid->addWidget(new QLabel(QString::fromUtf8(kSettlementLabels[i])), i / 4, (i % 4) * 2);
        grid->addWidget(settlement_[i], i / 4, (i % 4) * 2 + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("审核只显示一级审核信息")), 4, 0, 1, 8);
    tabs_->addTab(receipts_, QStringLiteral("入库明细"));
    tabs_->addTab(payments_, QStringLiteral("付款明细"));
    tabs_->addTab(settlement, QStringLiteral("结算信息"));
    // Connected after the tabs are added, because adding the first tab already changes the current
    // index and would otherwise call loadTab() during construction.
    connect(tabs_, &QTabWidget::currentChanged, this, &PurchaseContractQueryWindow::loadTab);
    return tabs_;
}

void PurchaseContractQueryWindow::command(const QString& caption)
{
    if (caption == QStringLiteral("重置")) {
        // The clear comes first and empties the search box without starting its timer, so the full
        // list has to be loaded explicitly afterwards.
        clearContractQuery();
        loadContractList();
    } else if (caption == QStringLiteral("退出")) {
        QDialog::reject();
    }
}

void PurchaseContractQueryWindow::clearContractQuery()
{
    for (QWidget* field : fields_)
        setFieldText(field, QString());
    clearSettlement();
    for (QRadioButton* option : settledOptions_)
        option->setChecked(false);
    // The clear leaves both toolbar commands available.
    common::enableActions(toolbar1_, {1, 2}, {});
    lines_->setRowCount(0);
    receipts_->setRowCount(0);
    payments_->setRowCount(0);
    {
        // Without the blocker, clearing the text would start the search timer. Stopping the timer
        // also drops a search still waiting from earlier typing, which would read the list a
        // second time.
        const QSignalBlocker quiet(search_);
        search_->clear();
        searchDelay_->stop();
    }
    // The current tab moves to the settlement without a call to loadTab(). As the receipt and
    // payment tabs are then not current, choosing either one is a change and reads it.
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(kSettlementTab);
}

void PurchaseContractQueryWindow::loadContractList(const QString& text)
{
    // The grid is emptied before the read, and the store returns its complete result before the
    // first row is appended. A failed read therefore leaves an empty list, never a partly filled
    // one.
    contracts_->setRowCount(0);
    // The list keeps what it was filled with when the database fails.
    common::tryDb([&] {
        for (const ContractListEntry& entry : store_->contracts(text))
            appendRow(contracts_, {QString::number(contracts_->rowCount() + 1), entry.number, entry.supplier});
    });
}

QString PurchaseContractQueryWindow::contractNumber() const
{
    // The box is read-only and filled from the header, so its number stands for the contract on
    // display rather than for the row selected in the list. It is empty until a contract has been
    // shown and after a reset.
    return platform::trimmedText(fieldTextOf(fields_[0]));
}

void PurchaseContractQueryWindow::clearSettlement()
{
    for (QLineEdit* box : settlement_)
        box->clear();
}

void PurchaseContractQueryWindow::showContract(int row)
{
    clearSettlement();
    // Column 1 of the list holds the contract number. A negative row or a cell without an item
    // ends the call with the form unchanged except for the cleared settlement.
    const QTableWidgetItem* item = row >= 0 ? contracts_->item(row, 1) : nullptr;
    if (!item)
        return;
    const std::optional<ContractQueryHeader> header =
        common::readOr([&] { return store_->header(item->text()); }, std::optional<ContractQueryHeader>{});
    if (header) {
        for (int i = 0; i < 23 && i < header->fields.size(); ++i)
            setFieldText(fields_[i], header->fields.at(i));
        // The button group is not exclusive, so checking one button would not clear the other, and
        // both are set here.
        if (header->settled) {
            settledOptions_[0]->setChecked(*header->settled);
            settledOptions_[1]->setChecked(!*header->settled);
        }
    }
    // With no number in the form there is nothing to read lines or a settlement for.
    if (contractNumber().isEmpty())
        return;
    // This must come before the settlement: showLines() writes the sum of the lines into box 15,
    // and showSettlement() copies that box as its contract total.
    common::tryDb([&] { showLines(store_->lines(contractNumber())); });
    if (settledOptions_[0]->isChecked())
        showSettlement();
}

void PurchaseContractQueryWindow::showLines(const ContractQueryLines& lines)
{
    lines_->setRowCount(0);
    // Deliveries on a contract without lines still show, after the message.
    if (lines.lines.empty())
        prompter_.tell(kNoLines, platform::MessageIcon::None);
    // A row is the running number, eight contract cells and three received cells, which makes the
    // twelve columns of the grid.
    for (const ContractQueryLine& line : lines.lines)
        appendRow(lines_, QStringList{QString::number(lines_->rowCount() + 1)} + line.cells + actualCells(line.actual));
    // What was received on the contract under no line of it.
    for (const materials::MaterialActual& actual : lines.unmatched)
        appendRow(lines_, QStringList{QString::number(lines_->rowCount() + 1), actual.material.category, QString(),
                                      actual.material.name, actual.material.spec, actual.unit, QString(), QString(),
                                      QString()}
                              + actualCells(actual));
    // The totals row is built by position: column 8 is the contract amount and column 11 the
    // received amount. The received total includes the unmatched rows above, so it agrees with the
    // column as shown.
    QStringList totals(12);
    totals[0] = QStringLiteral("合计：");
    totals[8] = common::plainNumber(lines.contractTotal);
    totals[11] = common::plainNumber(lines.actualTotal);
    appendRow(lines_, totals);
    // The sum over the lines takes the place of the stored total that the header put into this
    // box.
    setFieldText(fields_[15], common::plainNumber(lines.contractTotal));
}

void PurchaseContractQueryWindow::showSettlement()
{
    const std::optional<QStringList> fields =
        common::readOr([&] { return store_->settlement(contractNumber()); }, std::optional<QStringList>{});
    if (!fields)
        return;
    // Box 0 comes from the form and not from the settlement record, so the store's fields are
    // shifted by one: field 12, the settlement's 编号, goes to box 13. The size check in the loop
    // stops it if the store returns fewer fields.
    settlement_[0]->setText(fieldTextOf(fields_[15]));
    for (int i = 1; i < 16 && i - 1 < fields->size(); ++i)
        settlement_[i]->setText(fields->at(i - 1));
}

// A tab reads when it is chosen; one that cannot read says so and shows
// its header row only.
void PurchaseContractQueryWindow::loadTab(int tab)
{
    // The settlement is filled when a contract is clicked, so choosing its tab reads nothing.
    if (tab == kSettlementTab)
        return;
    QTableWidget* grid = tab == kReceiptTab ? receipts_ : payments_;
    // Emptied before the number is checked, so with no contract shown the tab does not keep rows
    // from an earlier one.
    grid->setRowCount(0);
    const QString number = contractNumber();
    if (number.isEmpty())
        return;
    const bool read = common::tryDb([&] {
        // The store's call is finished before fillNumbered() starts, so an error in reading is
        // raised before any row is added.
        fillNumbered(grid, tab == kReceiptTab ? store_->receipts(number) : store_->payments(number));
    });
    if (!read) {
        grid->setRowCount(0);
        // The message names the tab by its visible caption, put in place of %1.
        common::tellReadFailure(prompter_, db_, kTabFailed.arg(tabs_->tabText(tab)), platform::MessageIcon::Warning);
    }
}

// The button rests while a text is being fetched, so a second fetch never
// starts over the first; the strip follows the transfer.
void PurchaseContractQueryWindow::openContractText()
{
    const QString number = contractNumber();
    if (number.isEmpty()) {
        prompter_.tell(kChooseContract, platform::MessageIcon::None);
        return;
    }
    // The object lives for this call only and keeps nothing for the next one. The status label has
    // to be attached before openFetched(), or the transfer would have nowhere to report its
    // progress.
    PurchaseContractText text(db_, prompter_, session_, dataRoot_);
    text.setStatus(admin::statusOn(status_));
    findFile_->setEnabled(false);
    text.openFetched(number);
    findFile_->setEnabled(true);
}

} // namespace purchasing
