/*
 * Builds the window in which a contract is settled and stored settlements are searched, shown,
 * deleted and printed. Choosing a contract fills the panel from the store; after that the boxes
 * drive each other: line edits make the actual total, the total makes the settlement amount, and
 * the amount makes the payment state and the capitals. This chain hangs on textChanged, which also
 * fires when the program sets a box, so the order in which a method fills the boxes matters.
 * Saving hands the panel to the store as text, and showing a stored settlement puts the saved
 * values back over whatever the chain worked out. Database access goes through the store and a few
 * helpers; pickers and printing go through links that may be unset.
 */
#include "contracts/works_settlement_window.h"

#include "common/chinese_amount.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/read_or.h"
#include "common/session.h"
#include "contracts/contract_detail_prints.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "review/review_kinds.h"
#include "common/names.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/header_fields.h"
#include "ui/line_grid.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace contracts {

namespace {

using DC = common::DocumentCommand;
namespace F = works_settlement_field;

// The lines grid's columns.
enum SettlementColumn {
    // The order is shared by three places: these constants, the column list in buildLinesGrid and
    // the cells array in showLines. A column added or moved in one has to move in the others, or
    // figures land under the wrong heading.
    ColumnSerial, ColumnItem, ColumnQuantity, ColumnPrice, ColumnUnit, ColumnAmount, ColumnActualQuantity,
    ColumnActualPrice, ColumnActualAmount, ColumnRemark
};

// The sheet's boxes TxtJS(i).
enum SettlementBox {
    // The values index txtJs_ and also number the object names, so BoxSettlementAmount is TxtJS9.
    // Slot 11 is special: the remark is a multi-line editor held in remark_, and box() and
    // setBox() route it there.
    BoxParty = 0, BoxAgreedAmount = 1, BoxActualTotal = 2, BoxIncreases = 3, BoxDecreases = 4, BoxClaims = 5,
    BoxRewards = 6, BoxRetention = 7, BoxPaid = 8, BoxSettlementAmount = 9, BoxCapitals = 10, BoxRemark = 11,
    BoxMaker = 12, BoxDate = 13, BoxKind = 14
};

// Both an entry of the payment way list and the text paymentWayChosen compares with, so the two
// cannot drift apart.
const QString kCashWay = QStringLiteral("现金");
const QString kSettlementSheetReport = QStringLiteral("Fbjs.rpt");

common::DocumentDeclaration settlementDeclaration()
{
    common::DocumentDeclaration d;
    d.name = names::window::kContractSettlements;
    d.caption = QStringLiteral("合同结算管理");
    d.size = QSize(1100, 760);
    d.toolbar = {{DC::Find, QStringLiteral("查找")},  {DC::Add, QStringLiteral("添加")},
                 {DC::Delete, QStringLiteral("删除")}, {DC::Save, QStringLiteral("结算")},
                 {DC::Print, QStringLiteral("打印")}, {DC::Reset, QStringLiteral("重置")},
                 {DC::Exit, QStringLiteral("退出")}};
    d.resultsCaption = QStringLiteral("查询结果");
    // A stored settlement is never saved again: it is deleted and entered anew.
    d.states.shown = {DC::Find, DC::Add, DC::Delete, DC::Print};
    // Twenty-nine headings in the order settlementListCells returns its values; the two lists
    // change together. The fourth, 合同金额, shows the settled actual amount and not the agreed one.
    d.listHeaders = {"合同编号", "工地名称", "合同乙方", "合同金额", "合同变更增", "合同变更减", "合同索赔", "合同奖励",
                     "合同付款", "质保金",   "合同结算金额", "大写", "付款方式", "结算付款状态", "银行", "银行帐号",
                     "备注",     "制单人",   "结算日期", "审核状态", "审核人", "审核日期", "审核意见", "审核状态2",
                     "审核人2",  "审核日期2", "审核意见2", "状态", "级别"};
    d.listWidths = {1600, 2000, 2000, 1200, 1500, 2000, 1600, 1600, 1600, 2000, 1400, 1200, 1200};
    // Column 0 holds the contract number, which is the key of a settlement: loading, deleting and
    // printing all address the stored row by it.
    d.numberColumn = 0;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细");
    d.printOffer = WorksSettlementRegister::kAskPrint;
    d.waitingNotice = WorksSettlementRegister::kAwaitReview;
    d.askDelete = WorksSettlementRegister::kAskDelete;
    return d;
}

// One row of the result list, matched to the headings by position only. The effective flag is
// written as 1 or 0 under 状态, and the level follows it as the last cell.
QStringList settlementListCells(const StoredWorksSettlement& stored)
{
    const WorksSettlement& s = stored.settlement;
    return {s.contract,        s.site,          s.party,           s.actualAmount,    s.increases,     s.decreases,
            s.claims,          s.rewards,       s.paid,            s.retention,       s.amount,        s.capitals,
            s.paymentWay,      s.paymentState,  s.bank,            s.account,         s.remark,        s.maker,
            s.dateText,        stored.state1,   stored.reviewer1,  stored.date1,      stored.opinion1, stored.state2,
            stored.reviewer2,  stored.date2,    stored.opinion2,   QString::number(stored.effective ? 1 : 0),
            QString::number(stored.level)};
}

// The state label of a shown settlement: level 1 reads 已审核 or 未通过审核
// for a decision, otherwise the frame's own text.
QString settlementStateLabel(const StoredWorksSettlement& stored)
{
    // Only level 1 gets the reworded decision: a pass at level 1 reads 已审核, while the same pass at
    // level 2 shows the frame's own text. A level other than 1 or 2 gives an empty label.
    if (stored.level == 1 && stored.frame.state == review::kPassed)
        return QStringLiteral("已审核");
    if (stored.level == 1 && stored.frame.state == review::kRejected)
        return QStringLiteral("未通过审核");
    return stored.level == 1 || stored.level == 2 ? stored.frame.state : QString();
}

} // namespace

// The panels are built in the body, not in the initialiser list, because they use db_, the
// prompter and the widgets the base window supplies.
WorksSettlementRegister::WorksSettlementRegister(platform::Db& db, platform::Prompter& prompter,
                                                 const common::Session& session, WorksSettlementLinks links,
                                                 common::StoreAccess access, QWidget* parent)
    : DocumentWindow(prompter, settlementDeclaration(), parent), db_(db), session_(session), links_(std::move(links)),
      store_(db, session, access)
{
    setListConditions(buildQueryPanel());
    install(buildEntryPanel());
}

QWidget* WorksSettlementRegister::buildLinesGrid()
{
    using common::CellProduct;
    using common::EnterMove;
    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    // Message given to the grid for keys it refuses.
    setup.keyRefusal = kDigitsOnly;
    // Columns are positional, as in SettlementColumn. The products work in both directions: with 5
    // in 实际单价, typing 12 in 实际工作量 makes 实际金额 60, and so does typing the 5 second. With the other
    // factor empty the amount is left alone.
    setup.columns = {
        {.caption = QStringLiteral("序号"), .width = 500},
        {.caption = QStringLiteral("合同分项(子项)名称"), .width = 2600, .key = true},
        {.caption = QStringLiteral("工作量"), .width = 1000},
        {.caption = QStringLiteral("单价"), .width = 1000},
        {.caption = QStringLiteral("单位"), .width = 900},
        {.caption = QStringLiteral("合同金额(元)"), .width = 1700},
        // An actual figure typed where both factors are there makes the
        // line's actual amount again; the amount may be typed over.
        common::numberColumn("实际工作量", 1100, EnterMove::End,
                             {{ColumnActualAmount, ColumnActualQuantity, ColumnActualPrice, CellProduct::When::RightFilled}}),
        common::numberColumn("实际单价", 1000, EnterMove::End,
                             {{ColumnActualAmount, ColumnActualPrice, ColumnActualQuantity, CellProduct::When::RightFilled}}),
        common::numberColumn("实际金额", 1700, EnterMove::End),
        {.caption = QStringLiteral("备注"), .width = 1200},
    };
    // A row without an item name takes no edit. This keeps typed figures on rows that carry a
    // contract line, which are the rows lineKeys_ has a key for and linesEdited adds up.
    setup.hooks.beforeEdit = [this](int row, int) { return !common::isBlank(lines_->text(row, ColumnItem)); };
    lines_ = new common::LineGrid(prompter(), setup);
    lines_->reset(kLineRows);
    connect(lines_, &common::LineGrid::edited, this, &WorksSettlementRegister::linesEdited);
    return lines_->table();
}

// Creates the entry widgets, wires their reactions and lays them out. The reactions are connected
// before any document is shown, so every later setBox on the two figure boxes passes through them.
QWidget* WorksSettlementRegister::buildEntryPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("合同结算单"));
    panel->setObjectName(QStringLiteral("PicZ"));
    site_ = common::makeEditableCombo(QStringLiteral("CmbJsGd"));
    contract_ = common::makeEditableCombo(QStringLiteral("CmbJS"));
    // The filter refills the contract list whenever the user enters the box; see eventFilter.
    contract_->installEventFilter(this);
    // textActivated answers a choice made by the user and not setEditText, so loadDocument can
    // write the number without starting a new choice that would overwrite the stored figures.
    connect(contract_, &QComboBox::textActivated, this, [this] { chooseContract(); });
    // The remark's slot is skipped and gets no line edit, so txtJs_[BoxRemark] must not be
    // dereferenced; code that walks all boxes goes through box() and setBox().
    for (int i = 0; i < int(txtJs_.size()); ++i)
        if (i != BoxRemark)
            txtJs_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtJS%1").arg(i));
    remark_ = new QPlainTextEdit;
    remark_->setObjectName(QStringLiteral("TxtJS11"));
    remark_->setMaximumHeight(50);
    // Tab leaves the remark as it leaves the single-line boxes, instead of being typed into the
    // text.
    remark_->setTabChangesFocus(true);
    // Only the program fills these.
    for (const int i : {BoxIncreases, BoxDecreases, BoxClaims, BoxRewards, BoxRetention, BoxPaid, BoxMaker, BoxDate})
        txtJs_[size_t(i)]->setReadOnly(true);
    common::declareFigure(*txtJs_[BoxActualTotal], {QStringLiteral("合同实际金额"), F::kActualAmount, true});
    common::declareFigure(*txtJs_[BoxSettlementAmount], {QStringLiteral("结算金额"), F::kAmount, true});
    // Fires for typed text and for setBox alike, but only when the text really differs. That is
    // how linesEdited reaches the settlement amount without calling it, and why chooseContract
    // calls the reactions itself as well.
    connect(txtJs_[BoxActualTotal], &QLineEdit::textChanged, this, [this] { actualAmountChanged(); });
    connect(txtJs_[BoxSettlementAmount], &QLineEdit::textChanged, this, [this] { settlementAmountChanged(); });
    paymentState_ = common::makeEditableCombo(QStringLiteral("Cmbfkzt"), {kSettlementPaid, kSettlementUnpaid});
    // The state follows from the settlement amount and is never picked by hand; it stays disabled
    // even when the other payment fields open.
    paymentState_->setEnabled(false);
    paymentWay_ = common::makeEditableCombo(QStringLiteral("CmbFkFs"),
                                            {kCashWay, QStringLiteral("支票"), QStringLiteral("欠条")});
    connect(paymentWay_, &QComboBox::textActivated, this, [this] { paymentWayChosen(); });
    bank_ = common::makeTextBox(QStringLiteral("TxtBank"));
    account_ = common::makeTextBox(QStringLiteral("TxtBankNo"));
    pickBank_ = common::makeButton(QStringLiteral("Command1"), QStringLiteral("..."));
    connect(pickBank_, &QPushButton::clicked, this, [this] { pickBank(); });
    auto* pickSite = common::makeButton(QStringLiteral("cmdLoadgd0"), QStringLiteral("..."));
    connect(pickSite, &QPushButton::clicked, this, [this] { pickInto(site_, false); });
    auto* pickParty = common::makeButton(QStringLiteral("cmdLoadgd1"), QStringLiteral("..."));
    connect(pickParty, &QPushButton::clicked, this, [this] { pickInto(txtJs_[BoxParty], true); });
    // The date box is read-only for typing, so the picker tied to it is the user's way to another
    // settlement date.
    QDateEdit* datePicker = common::makeDatePicker(QStringLiteral("DTPFK"), txtJs_[BoxDate]);
    // Slot 0 stays null: the buttons count from 1 so that the index matches the object name and
    // the argument of printDetail.
    QPushButton* details[6] = {};
    for (int i = 1; i <= 5; ++i) {
        details[i] = common::makeButton(QStringLiteral("CmdJS%1").arg(i), QStringLiteral("打印查看明细"));
        connect(details[i], &QPushButton::clicked, this, [this, i] { printDetail(i); });
    }

    auto* grid = new QGridLayout;
    common::putField(grid, 0, 0, "工地名称：", common::besideButton(site_, pickSite));
    common::putField(grid, 0, 1, "合同乙方：", common::besideButton(txtJs_[BoxParty], pickParty));
    common::putField(grid, 1, 0, "合同编号：", contract_);
    common::putField(grid, 1, 1, "合同性质：", txtJs_[BoxKind]);
    auto* figures = new QGridLayout;
    common::putField(figures, 0, 0, "合同金额：", txtJs_[BoxAgreedAmount]);
    common::putField(figures, 0, 1, "合同实际金额", txtJs_[BoxActualTotal]);
    // Buttons 1 to 5 stand beside increases, decreases, claims, rewards and payments. printDetail
    // turns the number into a position in contractDetails(), so that list has to keep the same
    // order.
    common::putField(figures, 1, 0, "合同变更增项金额：", common::besideButton(txtJs_[BoxIncreases], details[1]));
    common::putField(figures, 1, 1, "合同变更减项金额：", common::besideButton(txtJs_[BoxDecreases], details[2]));
    common::putField(figures, 2, 0, "合同索赔金额：", common::besideButton(txtJs_[BoxClaims], details[3]));
    common::putField(figures, 2, 1, "合同奖励金额：", common::besideButton(txtJs_[BoxRewards], details[4]));
    common::putField(figures, 3, 0, "质量保证金：", txtJs_[BoxRetention]);
    common::putField(figures, 3, 1, "已付款金额：", common::besideButton(txtJs_[BoxPaid], details[5]));
    common::putField(figures, 4, 0, "结算金额：", txtJs_[BoxSettlementAmount]);
    common::putField(figures, 4, 1, "结算金额大写：", txtJs_[BoxCapitals]);
    common::putField(figures, 5, 0, "结算金额付款状态：", paymentState_);
    common::putField(figures, 5, 1, "付款方式：", paymentWay_);
    common::putField(figures, 6, 0, "银行：", common::besideButton(bank_, pickBank_));
    common::putField(figures, 6, 1, "银行帐号：", account_);
    common::putField(figures, 7, 0, "备注：", remark_);
    common::putField(figures, 8, 0, "经办制单人：", txtJs_[BoxMaker]);
    common::putField(figures, 8, 1, "结算日期：", common::besideButton(txtJs_[BoxDate], datePicker));

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(stateLabel());
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("合同明细：")));
    layout->addWidget(buildLinesGrid(), 1);
    layout->addLayout(figures);
    layout->addWidget(reviewPanel());
    layout->addWidget(new QLabel(
        QStringLiteral("注意：1、审核未通过的合同变更、合同索赔、合同奖励、合同付款不参与本合同的最终结算")));
    layout->addWidget(new QLabel(QStringLiteral("2、一般结算付款状态选择'未付'，然后从合同付款中进行结算付款")));
    return panel;
}

QWidget* WorksSettlementRegister::buildQueryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("SettlementQuery"));
    findSite_ = common::makeEditableCombo(QStringLiteral("Cmbfind0"));
    findParty_ = common::makeEditableCombo(QStringLiteral("Cmbfind1"));
    findContract_ = common::makeEditableCombo(QStringLiteral("Cmbfind2"));
    // Shares the filter with the entry panel's contract box; eventFilter tells them apart by the
    // watched object.
    findContract_->installEventFilter(this);
    findState_ = common::makeEditableCombo(QStringLiteral("Cmbfind3"),
                                           {review::kNotReviewed, review::kPassed, review::kRejected});
    auto* pickSite = common::makeButton(QStringLiteral("cmdLoadgd3"), QStringLiteral("..."));
    connect(pickSite, &QPushButton::clicked, this, [this] { pickInto(findSite_, false); });
    auto* pickParty = common::makeButton(QStringLiteral("cmdLoadgd2"), QStringLiteral("..."));
    connect(pickParty, &QPushButton::clicked, this, [this] { pickInto(findParty_, true); });
    // The day comes from the database server, so the workstation's clock does not decide it.
    const QDate today = db_.serverToday();
    const common::DateCondition from = common::makeDateCondition(0, today);
    const common::DateCondition to = common::makeDateCondition(1, today);
    from_ = from.box;
    to_ = to.box;
    auto* run = common::makeButton(QStringLiteral("Button1"), QStringLiteral("查询"));
    connect(run, &QPushButton::clicked, this, [this] { runQuery(); });
    auto* grid = new QGridLayout(panel);
    common::putCondition(grid, 0, 0, "工地名称：", findSite_, pickSite);
    common::putCondition(grid, 0, 1, "合同乙方：", findParty_, pickParty);
    common::putCondition(grid, 0, 2, "合同编号：", findContract_);
    common::putCondition(grid, 1, 0, "审核状态：", findState_);
    common::putCondition(grid, 1, 1, "开始日期：", from.box, from.picker);
    common::putCondition(grid, 1, 2, "结束日期：", to.box, to.picker);
    grid->addWidget(run, 1, 9);
    return panel;
}

// Reads any box by its number and hides that the remark is another kind of widget.
QString WorksSettlementRegister::box(int index) const
{
    return index == BoxRemark ? remark_->toPlainText() : txtJs_[size_t(index)]->text();
}

void WorksSettlementRegister::setBox(int index, const QString& text)
{
    if (index == BoxRemark)
        remark_->setPlainText(text);
    else
        txtJs_[size_t(index)]->setText(text);
}

// Rebuilding also empties the box, so it has to happen only when the user moves in. The program
// itself puts the focus here after a refusal, with OtherFocusReason, and there the number should
// stay readable.
bool WorksSettlementRegister::eventFilter(QObject* watched, QEvent* event)
{
    // A contract list is built anew at each visit, from the party given,
    // else the site given, else every contract of the user's sites.
    if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)
        && (watched == contract_ || watched == findContract_)) {
        // The entry box narrows by the entry panel's site and party, the search box by the search
        // conditions; the two never mix.
        const bool sheet = watched == contract_;
        const QString site = (sheet ? site_ : findSite_)->currentText();
        const QString party = sheet ? txtJs_[BoxParty]->text() : findParty_->currentText();
        auto* combo = static_cast<QComboBox*>(watched);
        // A failed read leaves an empty list instead of stopping the focus move.
        const QStringList contracts = common::readOr([&] { return store_.contractsFor(site, party); }, QStringList());
        common::replaceItems(combo, contracts);
        // Cleared after the items are replaced, since filling a combo box can select its first
        // entry. The user then has to choose from the new list, and no number is left over from
        // another site or party.
        combo->setEditText(QString());
    }
    // The event is passed on in every case, so the box still receives its focus normally.
    return DocumentWindow::eventFilter(watched, event);
}

// Fills a combo box or a line edit from the site or party picker. Without a link the field keeps
// its text; a pick that returns nothing empties it.
void WorksSettlementRegister::pickInto(QWidget* field, bool party)
{
    const auto& pick = party ? links_.pickParty : links_.pickSite;
    if (!pick)
        return;
    const QString picked = pick(*this).value_or(QString());
    if (auto* combo = qobject_cast<QComboBox*>(field))
        combo->setEditText(picked);
    else if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(picked);
}

void WorksSettlementRegister::pickBank()
{
    if (!links_.pickBankAccount)
        return;
    const auto account = links_.pickBankAccount(*this);
    // Bank and account number come as a pair and are replaced together. A cancelled pick clears
    // both, so a bank never stands beside another bank's number.
    bank_->setText(account ? account->first : QString());
    account_->setText(account ? account->second : QString());
}

// The store's checks in their order; what passes loads the header, the
// lines with both contract amounts and the five sums with the amount.
void WorksSettlementRegister::chooseContract()
{
    common::Refusal refusal;
    std::optional<WorksSettlementChoice> choice;
    // A failed read ends here with the panel untouched, because nothing is written to the boxes
    // before the store has answered.
    if (!common::tryDb([&] { choice = store_.choose(contract_->currentText(), &refusal); }))
        return;
    if (!choice) {
        prompter().tell(refusal.message);
        // Refusals are told apart by comparing the message with the store's constants. For a
        // contract without lines the grid and both contract amounts are reset, so that the lines
        // of an earlier choice do not stand under the new number; other refusals leave the panel
        // as it was.
        if (refusal.message == WorksSettlementStore::kNoLines) {
            showLines({});
            setBox(BoxAgreedAmount, QStringLiteral("0"));
            setBox(BoxActualTotal, QStringLiteral("0"));
        }
        if (refusal.message == WorksSettlementStore::kAlreadySettled)
            contract_->setFocus(Qt::OtherFocusReason);
        return;
    }
    site_->setEditText(choice->site);
    setBox(BoxParty, choice->party);
    setBox(BoxKind, choice->kind);
    // Retention and the five sums go in before the actual total: setting the total recalculates
    // the amount at once and reads these six boxes.
    setBox(BoxRetention, common::plainNumber(choice->retention));
    setBox(BoxIncreases, common::plainNumber(choice->sums.increases));
    setBox(BoxDecreases, common::plainNumber(choice->sums.decreases));
    setBox(BoxClaims, common::plainNumber(choice->sums.claims));
    setBox(BoxRewards, common::plainNumber(choice->sums.rewards));
    setBox(BoxPaid, common::plainNumber(choice->sums.paid));
    showLines(choice->lines);
    setBox(BoxAgreedAmount, common::plainNumber(choice->agreedAmount));
    // The actual total starts as the agreed amount. With 100000 agreed, 5000 retention, 8000
    // increases, 3000 decreases, 1000 claims, 500 rewards and 60000 paid, the amount box comes to
    // 39500.
    setBox(BoxActualTotal, common::plainNumber(choice->agreedAmount));
    // Called directly because setting a box to the text it already holds sends no signal. Two
    // contracts of 50000 each with different retentions would otherwise keep the first one's
    // amount; the next call does the same for state and capitals.
    actualAmountChanged();
    settlementAmountChanged();
    stateLabel()->setText(kNotSettled);
}

// The grid keeps its 19 line rows and grows for a longer contract.
void WorksSettlementRegister::showLines(const std::vector<WorksSettlementLine>& lines)
{
    // An open cell editor belongs to the old rows, so it is closed before they are replaced.
    lines_->closeEditor();
    // A contract of 25 lines gets 25 rows, one of 3 keeps the usual number with the rest blank. An
    // empty list clears both the grid and the keys.
    lines_->reset(std::max(kLineRows, int(lines.size())));
    lineKeys_.clear();
    for (int r = 0; r < int(lines.size()); ++r) {
        const WorksSettlementLine& line = lines[size_t(r)];
        // Listed in SettlementColumn order, since the loop below uses the array position as the
        // column.
        const QString cells[] = {line.serial, line.item,           line.quantity,    line.price,        line.unit,
                                 line.amount, line.actualQuantity, line.actualPrice, line.actualAmount, line.remark};
        for (int c = 0; c < int(std::size(cells)); ++c)
            lines_->setText(r, c, cells[c]);
        // Row r of the grid and lineKeys_[r] describe the same contract line. linesOnGrid relies
        // on this to send each actual figure back to its row, so rows must not be sorted or
        // removed separately.
        lineKeys_.push_back(line.rowId);
    }
}

// Returns just the key and the three actual figures of each line; the agreed figures stay empty
// because the settlement does not write them. Counting by lineKeys_ keeps the blank spare rows
// out.
std::vector<WorksSettlementLine> WorksSettlementRegister::linesOnGrid() const
{
    std::vector<WorksSettlementLine> lines;
    for (int r = 0; r < int(lineKeys_.size()); ++r) {
        WorksSettlementLine line;
        line.rowId = lineKeys_[size_t(r)];
        line.actualQuantity = lines_->text(r, ColumnActualQuantity);
        line.actualPrice = lines_->text(r, ColumnActualPrice);
        line.actualAmount = lines_->text(r, ColumnActualAmount);
        lines.push_back(line);
    }
    return lines;
}

// 合同实际金额 is the lines' actual amounts after every edit.
void WorksSettlementRegister::linesEdited()
{
    // Adds up to the first row without an item name, where the contract's lines end. Rounding to
    // 15 significant digits drops binary residue: 0.1 and 0.2 give 0.3 and not
    // 0.30000000000000004, which matters because the save compares this total with the sum of the
    // lines.
    double total = 0;
    for (int r = 0; r < lines_->lineCount() && !common::isBlank(lines_->text(r, ColumnItem)); ++r)
        total += lines_->number(r, ColumnActualAmount);
    setBox(BoxActualTotal, common::plainNumber(common::roundSignificant15(total)));
}

void WorksSettlementRegister::actualAmountChanged()
{
    // A typed 合同实际金额 that is no number leaves the amount as it is: the
    // save refuses it, naming it.
    const std::optional<double> actual = common::typedNumber(box(BoxActualTotal));
    // A blank total is not stopped here; it counts as 0 below.
    if (!actual && !common::isBlank(box(BoxActualTotal)))
        return;
    // Blank or unreadable figures count as 0. The braces on the next line fill WorksSettlementSums
    // by position, so they must follow its order: increases, decreases, claims, rewards, paid.
    const auto figure = [this](int index) { return common::typedNumber(box(index)).value_or(0); };
    const WorksSettlementSums sums{figure(BoxIncreases), figure(BoxDecreases), figure(BoxClaims), figure(BoxRewards), figure(BoxPaid)};
    common::proposeFigure(*txtJs_[BoxSettlementAmount],
                          common::plainNumber(worksSettlementAmount(actual.value_or(0), figure(BoxRetention), sums)));
}

// A balance is paid later by the contract payments: "未付", no way, no
// bank. Nothing left is "已付" and takes its way here.
void WorksSettlementRegister::settlementAmountChanged()
{
    // Works from the text in the box, so a typed amount and a calculated one get the same state
    // and capitals.
    const QString state = worksSettlementPaymentState(box(BoxSettlementAmount));
    paymentState_->setEditText(state);
    const bool paid = state == kSettlementPaid;
    // Opens or closes the fields before the clearing below. Because an unpaid amount wipes way,
    // bank and account, anything that loads stored values has to set the amount first.
    setPaymentFieldsOpen(paid);
    if (!paid) {
        paymentWay_->setEditText(QString());
        bank_->clear();
        account_->clear();
    }
    setBox(BoxCapitals, common::AmountInChineseCapitals(platform::trimmedText(box(BoxSettlementAmount)), prompter())
                            + QStringLiteral("元整"));
}

void WorksSettlementRegister::paymentWayChosen()
{
    // Cash needs no bank, so its fields close; any other way opens them again. This runs on a
    // choice from the list only.
    const bool cash = platform::trimmedText(paymentWay_->currentText()) == kCashWay;
    for (QWidget* field : {static_cast<QWidget*>(bank_), static_cast<QWidget*>(account_), static_cast<QWidget*>(pickBank_)})
        field->setEnabled(!cash);
}

// Switches the payment way and the bank fields together. Choosing cash afterwards closes the bank
// fields again while the way itself stays open.
void WorksSettlementRegister::setPaymentFieldsOpen(bool open)
{
    for (QWidget* field : {static_cast<QWidget*>(paymentWay_), static_cast<QWidget*>(bank_),
                           static_cast<QWidget*>(account_), static_cast<QWidget*>(pickBank_)})
        field->setEnabled(open);
}

void WorksSettlementRegister::clearDocument()
{
    // The ascending order matters. Emptying the actual total (2) recalculates the amount (9), and
    // emptying the amount rewrites the capitals (10); each result is produced before its own box
    // is reached, so all end empty.
    for (int i = 0; i < int(txtJs_.size()); ++i)
        setBox(i, QString());
    site_->setEditText(QString());
    // loadDocument locks the contract box, so an empty panel has to unlock it before another
    // contract can be chosen.
    contract_->setEnabled(true);
    contract_->setEditText(QString());
    paymentWay_->setEditText(QString());
    // Cleared after the boxes, because the reaction to the emptied amount sets the state again.
    paymentState_->setEditText(QString());
    bank_->clear();
    account_->clear();
    showLines({});
    stateLabel()->clear();
}

// Gives a new settlement its server date, its maker and the unpaid state with closed payment
// fields, the same pairing settlementAmountChanged makes for a balance. The figures wait for the
// contract choice.
void WorksSettlementRegister::startDocument()
{
    const QDate today = db_.serverToday();
    setBox(BoxDate, today.toString(Qt::ISODate));
    setBox(BoxMaker, session_.personName);
    paymentState_->setEditText(kSettlementUnpaid);
    setPaymentFieldsOpen(false);
}

void WorksSettlementRegister::pickOnStart()
{
    // A new settlement begins with the party picker, and the party picked then narrows the
    // contract list when the user enters it. A cancelled pick leaves the party empty, and the site
    // or all contracts apply instead.
    pickInto(txtJs_[BoxParty], true);
}

// Shows the list with every condition emptied. Nothing is searched until the user runs the query.
void WorksSettlementRegister::findDocuments()
{
    for (QComboBox* combo : {findSite_, findParty_, findContract_, findState_})
        combo->setEditText(QString());
    from_->clear();
    to_->clear();
    showList();
}

void WorksSettlementRegister::runQuery()
{
    // Empty conditions restrict nothing, so a run with all of them blank lists every settlement of
    // the user's sites.
    WorksSettlementQuery query;
    query.site = findSite_->currentText();
    query.party = findParty_->currentText();
    query.contract = findContract_->currentText();
    query.reviewState = findState_->currentText();
    query.from = common::dateFromText(from_->text());
    query.to = common::dateFromText(to_->text());
    // A failed read is kept apart from an empty result: on failure the rows already listed stay,
    // and no "no record" message appears.
    const auto read = common::readListOrTell(prompter(), [&] { return store_.query(query); });
    if (!read)
        return;
    const std::vector<StoredWorksSettlement>& found = *read;
    if (found.empty()) {
        // The old rows go before the message, so no earlier result stays under a search that found
        // nothing.
        listGrid()->setRowCount(0);
        prompter().tell(kNoRecord);
        return;
    }
    std::vector<QStringList> rows;
    for (const StoredWorksSettlement& stored : found)
        rows.push_back(settlementListCells(stored));
    showFound(rows);
}

std::optional<common::ShownDocument> WorksSettlementRegister::loadDocument(const QString& number)
{
    std::optional<StoredWorksSettlement> loaded;
    if (!common::tryDb([&] { loaded = store_.load(number); }))
        return std::nullopt;
    // The read worked but the row is gone, for instance deleted by another user since the list was
    // filled. The panel is not touched in either failing case.
    if (!loaded) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    const StoredWorksSettlement& stored = *loaded;
    const WorksSettlement& s = stored.settlement;
    // A stored settlement keeps its contract: it is deleted and entered anew.
    contract_->setEnabled(false);
    contract_->setEditText(s.contract);
    site_->setEditText(s.site);
    setBox(BoxParty, s.party);
    setBox(BoxKind, stored.contractKind);
    setBox(BoxIncreases, s.increases);
    setBox(BoxDecreases, s.decreases);
    setBox(BoxClaims, s.claims);
    setBox(BoxRewards, s.rewards);
    setBox(BoxPaid, s.paid);
    setBox(BoxRetention, s.retention);
    // Set after the other figures, as its reaction proposes a fresh amount from them. The saved
    // amount, written next, replaces that proposal.
    setBox(BoxActualTotal, s.actualAmount);
    // The stored figures stand as they were saved, after the reactions.
    setBox(BoxSettlementAmount, s.amount);
    // Capitals, payment way, state and bank come after the amount, because the amount's reaction
    // rewrites or clears them. Moved above it, an unpaid settlement would lose what was stored
    // there.
    setBox(BoxCapitals, s.capitals);
    paymentWay_->setEditText(s.paymentWay);
    paymentState_->setEditText(s.paymentState);
    bank_->setText(s.bank);
    account_->setText(s.account);
    setBox(BoxRemark, s.remark);
    setBox(BoxMaker, s.maker);
    setBox(BoxDate, s.dateText);
    showLines(s.lines);
    // The settlement stores the actual amount but not the agreed one, so that is summed again from
    // the lines; an amount that is no number adds 0.
    double agreed = 0;
    for (const WorksSettlementLine& line : s.lines)
        agreed += common::typedNumber(line.amount).value_or(0);
    setBox(BoxAgreedAmount, common::plainNumber(common::roundSignificant15(agreed)));

    common::ShownDocument shown;
    // The same maker, superuser and review conditions that the store applies in remove(), asked
    // here so the window can offer the deletion accordingly.
    shown.rights.canChange = mayDeleteWorksSettlement(stored, session_);
    shown.rights.canPrint = stored.effective;
    shown.rights.stateLabel = settlementStateLabel(stored);
    shown.review = {stored.frame.level, stored.frame.state, stored.frame.reviewer, stored.frame.date,
                    stored.frame.opinion};
    // Handed back by deleteDocument: the store refuses the delete if the row changed after it was
    // shown.
    shown.version = stored.version;
    return shown;
}

// Takes the panel as text, without converting or correcting, so that the store judges exactly what
// the user sees. The agreed total and the contract's kind are display only and are left out.
WorksSettlement WorksSettlementRegister::settlementOnPanel() const
{
    WorksSettlement s;
    s.site = site_->currentText();
    s.party = box(BoxParty);
    s.contract = contract_->currentText();
    s.actualAmount = box(BoxActualTotal);
    s.retention = box(BoxRetention);
    s.increases = box(BoxIncreases);
    s.decreases = box(BoxDecreases);
    s.claims = box(BoxClaims);
    s.rewards = box(BoxRewards);
    s.paid = box(BoxPaid);
    s.amount = box(BoxSettlementAmount);
    s.capitals = box(BoxCapitals);
    s.paymentState = paymentState_->currentText();
    s.paymentWay = paymentWay_->currentText();
    s.bank = bank_->text();
    s.account = account_->text();
    s.remark = box(BoxRemark);
    s.maker = box(BoxMaker);
    s.dateText = box(BoxDate);
    s.lines = linesOnGrid();
    return s;
}

std::optional<common::Refusal> WorksSettlementRegister::checkEntry()
{
    // These checks need only the entered text and no database; the checks against the contract's
    // current data are made by the save.
    return WorksSettlementStore::checkEntry(settlementOnPanel());
}

common::SaveOutcome WorksSettlementRegister::saveDocument(const common::Answers&)
{
    return store_.save(settlementOnPanel());
}

common::WriteOutcome WorksSettlementRegister::deleteDocument(const QString& number, const QVariant& version)
{
    // The window carries the version as a QVariant; it is the string that loadDocument put there.
    return store_.remove(number, version.toString());
}

// The sheet prints the stored settlement by its contract, once effective.
void WorksSettlementRegister::printDocument(const QString& number)
{
    if (common::isBlank(number)) {
        prompter().tell(kQueryFirst);
        return;
    }
    QString table;
    if (!common::tryDb([&] { table = fillWorksSettlementSheetTable(db_, session_, number); })) {
        // A failed read gets its own message, separate from the empty table below, which means the
        // settlement is not effective yet and waits for review.
        common::tellReadFailure(prompter(), db_, common::kPrintDataError);
        return;
    }
    if (table.isEmpty()) {
        prompter().tell(kAwaitReview);
        return;
    }
    print(table, kSettlementSheetReport);
}

void WorksSettlementRegister::printDetail(int index)
{
    // Expects 1 to 5 from the detail buttons; at() throws for a position outside the list. The
    // contract is read from the panel, so the details can be printed before the settlement is
    // saved.
    const ContractDetail detail = contractDetails().at(size_t(index - 1));
    QString table;
    if (common::tryDb([&] { table = fillContractDetailTable(db_, session_, detail, contract_->currentText()); }))
        print(table, contractDetailReport(detail));
}

// Shared by the settlement sheet and the detail lists. Without a print link it does nothing.
void WorksSettlementRegister::print(const QString& workTable, const QString& reportFile)
{
    if (!links_.print)
        return;
    common::PrintRequest request;
    request.workTable = workTable;
    request.reportFile = reportFile;
    request.output = printOutput_;
    links_.print(*this, request);
}

void WorksSettlementRegister::focusProblem(const common::Refusal& refusal)
{
    // A refused line leads to its row in the grid, at the first column the user can correct.
    if (refusal.field == F::kLines) {
        common::focusRefusedLine(*lines_->table(), refusal, ColumnActualQuantity);
        return;
    }
    const std::pair<QString, QWidget*> fields[] = {
        {F::kParty, txtJs_[BoxParty]},           {F::kContract, contract_},
        {F::kPaymentState, paymentState_},    {F::kPaymentWay, paymentWay_},
        {F::kAmount, txtJs_[BoxSettlementAmount]}, {F::kCapitals, txtJs_[BoxCapitals]},
        {F::kActualAmount, txtJs_[BoxActualTotal]}, {F::kMaker, txtJs_[BoxMaker]},
        {F::kDate, txtJs_[BoxDate]},             {F::kRemark, remark_},
    };
    // A disabled widget cannot take the focus, so a refusal about the payment state, for example,
    // moves nothing. The contract box takes the focus here without being refilled as on a user's
    // visit.
    for (const auto& [field, widget] : fields)
        if (field == refusal.field && widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
}

// Ends an edit still open in the grid, so that the lines are not read while a cell is being typed
// in.
void WorksSettlementRegister::finishEditing()
{
    lines_->closeEditor();
}

} // namespace contracts
