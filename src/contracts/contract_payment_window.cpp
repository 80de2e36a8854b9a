/*
 * Presents the register of contract payments: an entry panel for one payment and a query panel
 * whose results open by double click. The window checks early and proposes figures, while the
 * store decides every save and delete under the contract's lock. Picking a contract fills the
 * party and a proposed serial, entering the amount computes payable_, and checkEntry holds the
 * typed amount to that figure before saveDocument passes the panel to the store. A stored payment
 * comes back through loadDocument, which fixes its key fields and reloads the version, rights and
 * limit. The voucher keeps its own key, voucherContract_ and voucherSerial_; an empty contract
 * there means there is nothing to print.
 */
#include "contracts/contract_payment_window.h"

#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "contracts/contract_numbers.h"
#include "contracts/contract_seam.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/payment_fields.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace contracts {

namespace {

using DC = common::DocumentCommand;
namespace F = contract_payment_field;

// The entry combo offers these but stays editable, so the text read from it later need not be one
// of them.
const QStringList kPaymentKinds = {kAdvance, kSettlementPayment, kRetentionReturn};

common::DocumentDeclaration paymentDeclaration()
{
    common::DocumentDeclaration d;
    d.name = ContractReceiptPaymentWindow::kName;
    d.caption = QStringLiteral("合同付款管理");
    d.size = QSize(1100, 640);
    d.toolbar = common::standardToolbar({DC::Find, DC::Add, DC::Delete, DC::Save, DC::Print, DC::Reset, DC::Exit});
    d.toolbarName = QStringLiteral("TobarFK");
    d.resultsCaption = QStringLiteral("查询结果");
    // The voucher of a payment just saved prints through the offer only.
    d.states.saved = {DC::Find, DC::Add};
    d.listHeaders = {"序号",     "合同编号",  "序号",     "分包商",   "付款类别", "支取金额", "大写",
                     "付款方式", "银行",      "银行帐号", "票据编号", "备注",     "经办人",   "登记日期",
                     "工地名称", "审核状态",  "审核人",   "审核日期", "审核意见", "审核状态2", "审核人2",
                     "审核日期2", "审核意见2", "状态",     "级别"};
    d.listWidths = {600, 1800, 1900, 1500, 1500, 1500, 3500, 2500, 2000, 2000, 1100};
    // Both columns count from zero: column 0 is the running number, 1 the contract and 2 the
    // payment's serial. A contract has many payments, so a row is identified by the two together;
    // loadDocument reads the serial from column 2, and moving a column means changing both places.
    d.numberColumn = 1;
    d.secondKeyColumn = 2;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细");
    d.printOffer = ContractReceiptPaymentWindow::kPrintOffer;
    d.waitingNotice = ContractReceiptPaymentWindow::kPrintAfterReview;
    d.askDelete = ContractReceiptPaymentWindow::kAskDelete;
    return d;
}

// The list row of a stored payment, in the register's column order after
// the running number.
QStringList registerListCells(const StoredContractPayment& s)
{
    const ContractPayment& p = s.payment;
    // The order must follow listHeaders from its second entry on: 24 cells here and the running
    // number that runQuery puts in front make the 25 columns. A cell added or moved here without
    // its header shifts all that follow under wrong captions.
    return {p.contract,  QString::number(p.serial), p.party,    p.kind,     p.amount,     p.capitals,
            p.way,       p.bank,    p.account,  p.bill,     p.remark,   s.maker,
            p.date.toString(Qt::ISODate), p.site, s.state1, s.reviewer1, s.date1, s.opinion1,
            s.state2,    s.reviewer2, s.date2,  s.opinion2, QString::number(s.effective ? 1 : 0),
            QString::number(s.level)};
}

} // namespace

ContractReceiptPaymentWindow::ContractReceiptPaymentWindow(platform::Db& db, platform::Prompter& prompter,
                                                           const common::Session& session,
                                                           ContractPaymentWindowLinks links, QWidget* parent)
    : DocumentWindow(prompter, paymentDeclaration(), parent), db_(db), session_(session), links_(std::move(links)),
      store_(db, session)
{
    setListConditions(buildQueryPanel());
    // The entry panel creates dtpFk_ and txtFk_, so it has to be built before the date is set and
    // connected below.
    install(buildEntryPanel());
    dtpFk_->setDate(db_.serverToday());
    // Connected after the first date: the box starts empty, and a picker
    // emptied with its box writes no day back.
    connect(dtpFk_, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (!common::isBlankDate(*dtpFk_))
            txtFk_[9]->setText(date.toString(Qt::ISODate));
    });
}

QWidget* ContractReceiptPaymentWindow::buildEntryPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("合同(收)付款单"));
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setAlignment(Qt::AlignHCenter);
    // The boxes are addressed by position throughout: 0 party, 1 serial, 2 amount, 3 capitals, 4
    // bank, 5 account, 6 bill, 7 remark, 8 maker, 9 date. In cmbFk_, 0 is the kind, 1 the contract
    // and 2 the way of payment. loadDocument fills boxes 0 to 8 in a loop that relies on this
    // order.
    for (int i = 0; i < 10; ++i) {
        txtFk_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtFK%1").arg(i));
        txtFk_[size_t(i)]->installEventFilter(this);
    }
    cmbFk_[0] = common::makeEditableCombo(QStringLiteral("CmbFK0"), kPaymentKinds);
    cmbFk_[1] = common::makeEditableCombo(QStringLiteral("CmbFK1"));
    cmbFk_[2] = common::makeEditableCombo(QStringLiteral("CmbFK2"), common::PaymentFields::kWays);
    for (QComboBox* combo : cmbFk_)
        combo->installEventFilter(this);
    cmbFkGd_ = common::makeEditableCombo(QStringLiteral("CmbFkGd"));
    // The site cannot be typed; it comes from pickSite or from a stored payment.
    cmbFkGd_->setEnabled(false);
    // Party and maker are shown, not entered: the party follows from the contract, and the maker
    // from the session or the stored row.
    for (int i : {0, 8})
        txtFk_[size_t(i)]->setEnabled(false);
    txtFk_[7]->setMaxLength(50);
    // The hidden box holds the date that is saved, the picker is just the way to set it. That lets
    // a payment have no date, which a QDateEdit alone cannot express.
    txtFk_[9]->hide();
    dtpFk_ = common::makeDatePicker(QStringLiteral("DTPFK"), txtFk_[9]);
    // QComboBox emits activated for a choice by the user and not for text set by code, so filling
    // the panel in loadDocument starts no pick.
    connect(cmbFk_[1], &QComboBox::activated, this, [this](int) { chooseContract(); });
    // A contract typed and confirmed is picked as one chosen from the list.
    connect(cmbFk_[1]->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Return and again when the focus leaves, and also after a choice
        // from the list. Comparing with pickedContract_ keeps the same contract from being picked
        // twice: choosing A picks it through activated, and leaving the box with A still in it
        // does nothing.
        const QString contract = platform::trimmedText(cmbFk_[1]->currentText());
        // The focus leaving for the message of a pick in progress (or for
        // the kind it sends the user to) is no second pick.
        if (state() == common::DocumentState::New && !contract.isEmpty() && contract != pickedContract_ && !choosingContract_)
            chooseContract();
    });
    connect(cmbFk_[2], &QComboBox::activated, this, [this](int) { chooseWay(); });
    common::showCapitalsOf(txtFk_[2], txtFk_[3], prompter());
    common::declareFigure(*txtFk_[2], {QStringLiteral("支取金额"), F::kAmount, false,
                                       kNotANumber.arg(QStringLiteral("支取金额")), true});

    cmdLoadGd_ = common::makeButton(QStringLiteral("cmdLoadgd"), QStringLiteral("..."));
    connect(cmdLoadGd_, &QPushButton::clicked, this, [this] { pickSite(); });
    cmdFind_ = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("..."));
    connect(cmdFind_, &QPushButton::clicked, this, [this] {
        // Bank and account are replaced as a pair; without a link or a pick both end up empty.
        const auto picked = links_.pickBankAccount ? links_.pickBankAccount(*this) : std::nullopt;
        txtFk_[4]->setText(picked ? picked->first : QString());
        txtFk_[5]->setText(picked ? picked->second : QString());
    });

    auto* grid = new QGridLayout;
    common::putField(grid, 0, 0, "工地名称：", common::besideButton(cmbFkGd_, cmdLoadGd_));
    common::putField(grid, 0, 1, "付款类别", cmbFk_[0]);
    common::putField(grid, 1, 0, "合同编号：", cmbFk_[1]);
    common::putField(grid, 1, 1, "合同乙方：", txtFk_[0]);
    common::putField(grid, 2, 0, "流水号：", txtFk_[1]);
    common::putField(grid, 2, 1, "支取金额：", txtFk_[2]);
    common::putField(grid, 2, 2, "大写：", txtFk_[3]);
    common::putField(grid, 3, 0, "付款方式：", cmbFk_[2]);
    common::putField(grid, 3, 1, "银行：", common::besideButton(txtFk_[4], cmdFind_));
    common::putField(grid, 3, 2, "银行帐号：", txtFk_[5]);
    common::putField(grid, 4, 0, "票据编号：", txtFk_[6]);
    common::putField(grid, 5, 0, "备注：", txtFk_[7]);
    common::putField(grid, 6, 0, "经办制单人：", txtFk_[8]);
    common::putField(grid, 6, 1, "登记日期：", common::besideButton(txtFk_[9], dtpFk_));

    QLabel* label = stateLabel();
    label->setStyleSheet(QStringLiteral("color: red"));
    // Its line is kept, shown or not: "未结算" coming up after a contract is
    // chosen must not move the fields under the mouse.
    QSizePolicy keepsItsLine = label->sizePolicy();
    keepsItsLine.setRetainSizeWhenHidden(true);
    label->setSizePolicy(keepsItsLine);
    // The text is set just to measure a filled line: sizeHint needs the real characters to give
    // the height that is then fixed, and the label is emptied again afterwards.
    label->setText(QStringLiteral("未结算"));
    label->setFixedHeight(label->sizeHint().height());
    label->clear();
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(label);
    layout->addLayout(grid);
    layout->addWidget(reviewPanel());
    for (const char* note : {"注：1.当添加一个分包商付款时，支取金额将自动显示该分包商可付款的金额。",
                             "2.如果付款方式为现金那么，银行、银行帐号和票据号码不用输入。",
                             "3.分包商可付款的金额=合同金额*付款限额-质保金-已付款金额"}) {
        auto* line = new QLabel(QString::fromUtf8(note));
        line->setStyleSheet(QStringLiteral("color: red"));
        layout->addWidget(line);
    }
    layout->addStretch();
    return panel;
}

QWidget* ContractReceiptPaymentWindow::buildQueryPanel()
{
    // The conditions are addressed by position as well: 0 party, 1 contract, 2 kind, 3 way, 4
    // site, 5 maker. runQuery and refillQueryCombo depend on it.
    cmbFind_[0] = common::makeEditableCombo(QStringLiteral("Cmbfind0"));
    cmbFind_[1] = common::makeEditableCombo(QStringLiteral("Cmbfind1"));
    cmbFind_[2] = common::makeEditableCombo(QStringLiteral("Cmbfind2"), {kAdvance, kSettlementPayment});
    cmbFind_[3] = common::makeEditableCombo(QStringLiteral("Cmbfind3"), common::PaymentFields::kWays);
    cmbFind_[4] = common::makeEditableCombo(QStringLiteral("Cmbfind4"));
    cmbFind_[5] = common::makeEditableCombo(QStringLiteral("Cmbfind5"));
    // The contract and maker lists are read from the store when the user enters the box, so these
    // two need the event filter.
    for (int i : {1, 5})
        cmbFind_[size_t(i)]->installEventFilter(this);
    const QDate today = db_.serverToday();
    QDateEdit* pickers[2] = {};
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the start of the period and 1 its end; the layout below and runQuery use the
        // same order.
        const common::DateCondition condition = common::makeDateCondition(i, today);
        txtFind_[size_t(i)] = condition.box;
        pickers[i] = condition.picker;
    }
    auto* loadSite = common::makeButton(QStringLiteral("CmdLoad20"), QStringLiteral("..."));
    connect(loadSite, &QPushButton::clicked, this, [this] {
        cmbFind_[4]->setEditText(links_.pickSite ? links_.pickSite(*this).value_or(QString()) : QString());
    });
    auto* loadParty = common::makeButton(QStringLiteral("CmdLoad21"), QStringLiteral("..."));
    connect(loadParty, &QPushButton::clicked, this, [this] {
        cmbFind_[0]->setEditText(links_.pickParty ? links_.pickParty(*this).value_or(QString()) : QString());
    });
    auto* close = common::makeButton(QStringLiteral("VsNetBut1"), QStringLiteral("×"));
    connect(close, &QPushButton::clicked, this, [this] { hideList(); });
    auto* run = common::makeButton(QStringLiteral("Button1"), QStringLiteral("查询"));
    connect(run, &QPushButton::clicked, this, [this] { runQuery(); });

    auto* panel = new QWidget;
    auto* conditions = new QGridLayout(panel);
    common::putCondition(conditions, 0, 0, "工地名称：", cmbFind_[4], loadSite);
    common::putCondition(conditions, 0, 1, "合同乙方：", cmbFind_[0], loadParty);
    common::putCondition(conditions, 0, 2, "合同编号：", cmbFind_[1]);
    common::putCondition(conditions, 0, 3, "付款类别：", cmbFind_[2]);
    common::putCondition(conditions, 1, 0, "付款方式：", cmbFind_[3]);
    common::putCondition(conditions, 1, 1, "经办制单人：", cmbFind_[5]);
    common::putCondition(conditions, 1, 2, "开始日期：", txtFind_[0], pickers[0]);
    common::putCondition(conditions, 1, 3, "结束日期：", txtFind_[1], pickers[1]);
    conditions->addWidget(close, 0, 12, Qt::AlignRight);
    conditions->addWidget(run, 1, 12);

    return panel;
}

bool ContractReceiptPaymentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the user's own moves count: the focus coming back from a message
    // box must not compute or check again.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && common::isUsersFocusMove(*event)) {
        const bool in = event->type() == QEvent::FocusIn;
        const auto isEntry = [&](QWidget* w) { return w == watched; };
        // The two query combos share this filter but are not entry fields, so they are not shaded.
        if (std::any_of(txtFk_.begin(), txtFk_.end(), isEntry) || std::any_of(cmbFk_.begin(), cmbFk_.end(), isEntry))
            common::shadeForFocus(static_cast<QWidget*>(watched), in);
        // Entering the amount refreshes payable_ and leaving it checks against that figure, so the
        // order of these two events matters: a check without the entry would use the limit of an
        // earlier computation.
        if (watched == txtFk_[2] && in) {
            enterAmount();
        } else if (watched == txtFk_[2] && inProgress()) {
            if (const std::optional<common::Refusal> refusal = overLimit()) {
                common::tellRefusal(prompter(), *refusal);
                // The focus is still on its way to another widget while this event is handled.
                // Asking for it back from the event loop, after the move has finished, keeps the
                // move from overriding the request.
                QTimer::singleShot(0, this, [this] { txtFk_[2]->setFocus(Qt::OtherFocusReason); });
            }
        } else if (in && watched == cmbFk_[1]) {
            refillContracts();
        } else if (in && (watched == cmbFind_[1] || watched == cmbFind_[5])) {
            refillQueryCombo(watched);
        }
    }
    // The filter adds reactions but swallows nothing itself; the frame sees each event and
    // decides.
    return DocumentWindow::eventFilter(watched, event);
}

// The site, the kind, the contract and the serial make a payment: they are
// chosen for a new one and stay with a stored one.
void ContractReceiptPaymentWindow::setKeyFieldsOpen(bool open)
{
    // For the site just the pick button is switched, since its box stays disabled in both cases.
    for (QWidget* field : std::initializer_list<QWidget*>{cmdLoadGd_, cmbFk_[0], cmbFk_[1], txtFk_[1]})
        field->setEnabled(open);
}

void ContractReceiptPaymentWindow::clearDocument()
{
    for (QLineEdit* field : txtFk_)
        field->clear();
    for (QComboBox* combo : cmbFk_)
        combo->setEditText(QString());
    cmbFkGd_->setEditText(QString());
    // Forgetting the picked contract lets the next new payment pick the same one again, and the
    // zero limit keeps the previous payment's figure from being applied to it. savedContract_ and
    // the voucher's key are left as they are.
    pickedContract_.clear();
    payable_ = 0;
    stateLabel()->clear();
}

void ContractReceiptPaymentWindow::startDocument()
{
    setKeyFieldsOpen(true);
    dtpFk_->setDate(db_.serverToday());
    // dateChanged is emitted only when the date differs. With the picker already on today, as
    // after opening the window, setDate is silent and the cleared box would stay empty, so the
    // text is written here too.
    txtFk_[9]->setText(dtpFk_->date().toString(Qt::ISODate));
    // For display only: paymentOnPanel does not pass a maker on.
    txtFk_[8]->setText(session_.personName);
}

void ContractReceiptPaymentWindow::pickOnStart()
{
    pickSite();
}

void ContractReceiptPaymentWindow::findDocuments()
{
    for (QComboBox* combo : cmbFind_)
        combo->setEditText(QString());
    // Empty date boxes set no limit, so a fresh search covers all days until the user enters some.
    for (QLineEdit* date : txtFind_)
        date->clear();
    showList();
}

void ContractReceiptPaymentWindow::pickSite()
{
    // A missing link or a pick without a result empties the site. The site narrows the list of
    // contracts here; the one stored is the contract's own.
    cmbFkGd_->setEditText(links_.pickSite ? links_.pickSite(*this).value_or(QString()) : QString());
}

void ContractReceiptPaymentWindow::refillContracts()
{
    // The contracts offered depend on the site, so it is asked for first. The list is not filled
    // in this pass but when the contract box is entered again.
    if (common::isBlank(cmbFkGd_->currentText())) {
        prompter().tell(kChooseSite);
        pickSite();
        return;
    }
    const QString site = cmbFkGd_->currentText();
    common::refillKeepingText(cmbFk_[1], common::readOr([&] { return store_.contractsOfSite(site); }, QStringList()));
}

// The contract pick fills the party and the next serial and warns when the
// kind does not fit the contract; the store refuses the same at the save.
void ContractReceiptPaymentWindow::chooseContract()
{
    // The messages and focus changes below can make the contract box finish editing while this
    // runs. The flag holds off a nested pick, and the rollback resets it on every return.
    const QScopedValueRollback<bool> choosing(choosingContract_, true);
    stateLabel()->clear();
    // The kind comes first because the pick judges whether it fits the contract.
    if (common::isBlank(cmbFk_[0]->currentText())) {
        prompter().tell(kChooseKind);
        cmbFk_[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString contract = platform::trimmedText(cmbFk_[1]->currentText());
    if (contract.isEmpty()) {
        prompter().tell(kChooseContract);
        return;
    }
    // Set only after the kind is known: a contract turned down for a missing kind is not
    // remembered and can still be picked by confirming it again.
    pickedContract_ = contract;
    const ContractPick pick =
        common::readOr([&] { return store_.pickContract(contract, cmbFk_[0]->currentText()); }, ContractPick{});
    txtFk_[0]->setText(pick.party);
    // A default ContractPick has an empty party too, so a read that yields the fallback also ends
    // here, before a serial or settled state is shown.
    if (pick.party.isEmpty()) {
        prompter().tell(ContractPaymentStore::kPartyMissing);
        cmbFk_[1]->setEditText(QString());
        cmbFk_[1]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A proposal read without the contract's lock. paymentOnPanel sends 0 for a new payment and
    // the store draws the serial, so if another workstation saves first, the stored number can
    // differ from the one shown here.
    txtFk_[1]->setText(QString::number(pick.nextSerial));
    stateLabel()->setText(pick.open ? QStringLiteral("未结算") : QStringLiteral("已结算"));
    stateLabel()->show();
    // The warning leaves the pick in place, so the user can correct the kind and keep the
    // contract.
    if (!pick.warning.isEmpty())
        prompter().tell(pick.warning);
}

void ContractReceiptPaymentWindow::chooseWay()
{
    common::enableBankFields(cmbFk_[2]->currentText(), {txtFk_[4], txtFk_[5], txtFk_[6], cmdFind_});
}

bool ContractReceiptPaymentWindow::inProgress() const
{
    return state() == common::DocumentState::New || state() == common::DocumentState::Shown;
}

// Entering the amount computes what may still be paid; a new payment is
// offered it.
void ContractReceiptPaymentWindow::enterAmount()
{
    if (!inProgress())
        return;
    const bool shown = state() == common::DocumentState::Shown;
    // Serial 0 excludes no payment. For a stored one its own amount counts as unpaid again: with
    // 1000 allowed and 600 paid, 200 of it by this payment, a change may go up to 600 and not just
    // to the remaining 400.
    const int serial = shown ? platform::trimmedText(txtFk_[1]->text()).toInt() : 0;
    const PayableAmount payable = common::readOr(
        [&] { return store_.payable(cmbFk_[0]->currentText(), cmbFk_[1]->currentText(), serial); }, PayableAmount{});
    // A refusal counts as nothing payable, so overLimit then turns down any amount of a cent or
    // more.
    payable_ = payable.refusal ? 0 : payable.amount;
    // A stored payment keeps the amount it shows; only the limit behind it was refreshed.
    if (shown)
        return;
    common::offerFigure(*txtFk_[2], common::plainNumber(payable_));
    if (payable_ <= 0)
        prompter().tell(ContractPaymentStore::kNothingLeft);
}

// More than the last computation allows; compared in cents.
std::optional<common::Refusal> ContractReceiptPaymentWindow::overLimit() const
{
    // An amount that is no number is refused, naming it, before this.
    const std::optional<double> amount = common::typedNumber(txtFk_[2]->text());
    // Rounding both sides to cents keeps fractions below a cent from deciding: with 100.004
    // payable, 100.00 gives 10000 against 10000 and passes, while 100.01 gives 10001 and is
    // refused.
    if (!amount || qRound64(*amount * 100) <= qRound64(payable_ * 100))
        return std::nullopt;
    return common::Refusal(ContractPaymentStore::kOverLimit.arg(common::plainNumber(payable_)), F::kAmount);
}

ContractPayment ContractReceiptPaymentWindow::paymentOnPanel() const
{
    const bool shown = state() == common::DocumentState::Shown;
    ContractPayment p;
    p.site = cmbFkGd_->currentText();
    p.kind = cmbFk_[0]->currentText();
    p.contract = cmbFk_[1]->currentText();
    p.party = txtFk_[0]->text();
    // The state decides between new and change: 0 asks the store for a new serial, whatever the
    // box shows, and a shown payment sends its own serial together with its version.
    p.serial = shown ? platform::trimmedText(txtFk_[1]->text()).toInt() : 0;
    p.amount = txtFk_[2]->text();
    p.capitals = txtFk_[3]->text();
    p.way = cmbFk_[2]->currentText();
    p.bank = txtFk_[4]->text();
    p.account = txtFk_[5]->text();
    p.bill = txtFk_[6]->text();
    p.remark = txtFk_[7]->text();
    // Read from the hidden box and not from the picker; a blank or unreadable text gives an
    // invalid date.
    p.date = QDate::fromString(platform::trimmedText(txtFk_[9]->text()), Qt::ISODate);
    p.version = shown ? shownVersion().toString() : QString();
    return p;
}

void ContractReceiptPaymentWindow::focusProblem(const common::Refusal& refusal)
{
    // Site and party have no entry because their boxes cannot take input. For a stored payment the
    // kind, contract and serial are disabled as well, and the focus then stays where it is.
    const std::pair<QString, QWidget*> targets[] = {
        {F::kKind, cmbFk_[0]},   {F::kContract, cmbFk_[1]}, {F::kWay, cmbFk_[2]}, {F::kAmount, txtFk_[2]},
        {F::kSerial, txtFk_[1]}, {F::kRemark, txtFk_[7]},   {F::kDate, dtpFk_}};
    for (const auto& [field, target] : targets)
        if (field == refusal.field && target->isEnabled())
            target->setFocus(Qt::OtherFocusReason);
}

std::optional<common::Refusal> ContractReceiptPaymentWindow::checkEntry()
{
    // The limit is the one from the last entry into the amount box or from loading the payment;
    // nothing is read again here. The store computes its own under the lock.
    if (std::optional<common::Refusal> refusal = overLimit())
        return refusal;
    if (std::optional<common::Refusal> refusal = ContractPaymentStore::checkEntry(paymentOnPanel()))
        return refusal;
    // For a new payment the serial is filled by a completed contract pick, so a blank box usually
    // means that no pick succeeded. The number itself is not sent for a new payment.
    if (common::isBlank(txtFk_[1]->text()))
        return common::Refusal(ContractPaymentStore::kNoSerial, F::kSerial);
    return std::nullopt;
}

common::SaveOutcome ContractReceiptPaymentWindow::saveDocument(const common::Answers&)
{
    const ContractPayment p = paymentOnPanel();
    // Noted before the store is called, so the contract is known even if the save's answer is
    // lost. The outcome carries just a serial, which identifies no payment without its contract.
    savedContract_ = platform::trimmedText(p.contract);
    const common::SaveOutcome outcome = store_.save(p);
    if (outcome.saved()) {
        // A level above 0 means the payment still waits for review and is not effective, so it
        // gets no voucher. At level 0 it took effect with the save, and the serial drawn by the
        // store completes the key.
        voucherContract_ = outcome.level > 0 ? QString() : platform::trimmedText(p.contract);
        voucherSerial_ = outcome.number.toInt();
    }
    return outcome;
}

// The payment shown, by the contract and serial it shows (the frame's
// number is its serial where it was found stored after a lost answer).
common::WriteOutcome ContractReceiptPaymentWindow::deleteDocument(const QString&, const QVariant& version)
{
    const common::WriteOutcome outcome =
        store_.remove(cmbFk_[1]->currentText(), platform::trimmedText(txtFk_[1]->text()).toInt(), version.toString());
    // An empty contract makes printDocument refuse, so the deleted payment's voucher cannot be
    // asked for afterwards.
    if (outcome.ok)
        voucherContract_.clear();
    return outcome;
}

// The voucher of the payment shown or just saved, from its stored row and
// only while it is effective.
void ContractReceiptPaymentWindow::printDocument(const QString& number)
{
    // The frame's number just tells whether a document is there; what is printed is the key kept
    // in voucherContract_ and voucherSerial_. A payment waiting for review is stopped by the empty
    // contract.
    if (common::isBlank(number) || voucherContract_.isEmpty()) {
        prompter().tell(kChoosePaymentToPrint);
        return;
    }
    if (links_.printVoucher)
        links_.printVoucher(*this, voucherContract_, voucherSerial_, printOutput_);
}

void ContractReceiptPaymentWindow::runQuery()
{
    ContractPaymentQuery q;
    q.party = cmbFind_[0]->currentText();
    q.contract = cmbFind_[1]->currentText();
    q.kind = cmbFind_[2]->currentText();
    q.way = cmbFind_[3]->currentText();
    q.site = cmbFind_[4]->currentText();
    q.maker = cmbFind_[5]->currentText();
    q.from = QDate::fromString(platform::trimmedText(txtFind_[0]->text()), Qt::ISODate);
    q.to = QDate::fromString(platform::trimmedText(txtFind_[1]->text()), Qt::ISODate);
    // Emptied before anything can return, so a bad date, a failed read or an empty result does not
    // leave the rows of the previous search standing.
    listGrid()->setRowCount(0);
    // A date text that is no date finds nothing.
    if ((!common::isBlank(txtFind_[0]->text()) && !q.from.isValid())
        || (!common::isBlank(txtFind_[1]->text()) && !q.to.isValid()))
        return;
    const auto found = common::readListOrTell(prompter(), [&] { return store_.query(q); });
    // No value means the read failed, which is different from a successful search without matches,
    // told below.
    if (!found)
        return;
    const std::vector<StoredContractPayment>& payments = *found;
    if (payments.empty()) {
        prompter().tell(kNothingFound);
        return;
    }
    std::vector<QStringList> rows;
    // The running number is the position in this result, starting at 1, and has nothing to do with
    // the payment's serial in column 2.
    for (const StoredContractPayment& payment : payments)
        rows.push_back(QStringList{QString::number(int(rows.size()) + 1)} + registerListCells(payment));
    showFound(rows);
}

void ContractReceiptPaymentWindow::refillQueryCombo(QObject* watched)
{
    QStringList items;
    if (watched == cmbFind_[5]) {
        items = common::readOr([&] { return store_.makerNames(); }, QStringList());
    } else {
        // The contracts offered follow the site and party conditions as they stand now, so the
        // list is read anew at each entry of the box.
        const QString site = cmbFind_[4]->currentText();
        const QString party = cmbFind_[0]->currentText();
        items = common::readOr([&] { return store_.contractsFor(site, party); }, QStringList());
    }
    common::refillKeepingText(static_cast<QComboBox*>(watched), items);
}

// The listed payment is read again by its contract and serial: the panel
// shows it as stored, with the version a change or delete carries, the
// review box and stamp, and what the user may do with it (the store
// refuses the same on its own).
std::optional<common::ShownDocument> ContractReceiptPaymentWindow::loadDocument(const QString& number)
{
    // A payment opens in two ways. From the list, number is the contract and column 2 gives the
    // serial: a row 3, C1, 2 leads to payment 2 of C1. After a save no row is listed, number is
    // the serial and savedContract_ supplies the contract.
    const QStringList listed = listedCells();
    const ContractDocumentKey key =
        documentToShow(number, listed.isEmpty() ? std::nullopt : std::optional(listed.value(2)), savedContract_);
    const std::optional<StoredContractPayment> stored = store_.load(key.contract, key.serial);
    // The row can have been deleted since it was listed. The check comes before any field is
    // touched, so the panel is left as it was.
    if (!stored) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    setKeyFieldsOpen(false);
    const ContractPayment& p = stored->payment;
    // Keeps the combo's own signals quiet until the function returns, so filling in the stored
    // contract is not taken for input.
    const QSignalBlocker blockContract(cmbFk_[1]);
    cmbFkGd_->setEditText(p.site);
    cmbFk_[0]->setEditText(p.kind);
    cmbFk_[1]->setEditText(p.contract);
    cmbFk_[2]->setEditText(p.way);
    // The order is that of txtFk_ 0 to 8; the date in box 9 is written separately below.
    const QString texts[] = {p.party, QString::number(p.serial), p.amount, p.capitals, p.bank,
                             p.account, p.bill, p.remark, stored->maker};
    for (int i = 0; i < 9; ++i)
        txtFk_[size_t(i)]->setText(texts[i]);
    if (p.date.isValid())
        dtpFk_->setDate(p.date);
    // Written after the picker, whose change may have put a text here. A payment without a date
    // ends with an empty box, while the picker keeps the day it had.
    txtFk_[9]->setText(p.date.toString(Qt::ISODate));
    // What a change of it may reach: a correction put back over it without
    // the amount entered again is held to that, not to what it holds.
    const PayableAmount payable = common::readOr([&] { return store_.payable(p.kind, p.contract, p.serial); },
                                                 PayableAmount{p.amount.toDouble(), {}});
    // When the store refuses the kind, the stored amount becomes the limit: a payment of 500 can
    // then be corrected to 500 or less on this panel. The fallback for a failed read gives the
    // same figure.
    payable_ = payable.refusal ? p.amount.toDouble() : payable.amount;
    // Replaces the key left by an earlier save or display, so printing refers to this payment or,
    // while it is not effective, to none.
    voucherContract_ = stored->effective ? p.contract : QString();
    voucherSerial_ = p.serial;

    const ShownPaymentReview review = shownPaymentReview(*stored);
    common::ShownDocument shown;
    shown.rights.canChange = mayChangePayment(*stored, session_);
    shown.rights.canPrint = stored->effective;
    shown.rights.stateLabel = review.label;
    shown.review = {stored->level, review.state, review.reviewer, QDate::fromString(review.date, Qt::ISODate),
                    review.opinion};
    // Comes back through shownVersion when the payment is changed, and as the version argument
    // when it is deleted.
    shown.version = p.version;
    return shown;
}

} // namespace contracts
