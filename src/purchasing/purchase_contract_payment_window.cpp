/*
 * Runs the window in which payments on purchase contracts are entered, listed, deleted and
 * printed, on top of the shared payment window base. An entry goes from supplier to contract,
 * class, way and amount, and the event filter checks that order as the focus moves. The mode tells
 * a new payment from a shown one, countedAmount_ holds the shown payment's amount, and
 * voucherNumber_ names the payment that may be printed. The field tables filled by declareFields()
 * tie the widgets to the payment's members, so they are declared once the entry widgets exist.
 */
#include "purchasing/purchase_contract_payment_window.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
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
#include <QVBoxLayout>
#include <algorithm>

namespace purchasing {

// Built on the supplier payment and settlement windows and their stores.
using namespace suppliers;

namespace {

const QStringList kContractListHeaders = {
    QStringLiteral("序号"),     QStringLiteral("编号"),     QStringLiteral("供应商名称"), QStringLiteral("合同编号"),
    QStringLiteral("工地名称"), QStringLiteral("付款类别"), QStringLiteral("结算编号"),   QStringLiteral("付款方式"),
    QStringLiteral("付款金额"), QStringLiteral("大写"),     QStringLiteral("银行名称"),   QStringLiteral("银行账号"),
    QStringLiteral("票据号码"), QStringLiteral("备注"),     QStringLiteral("经办制单人"), QStringLiteral("付款日期"),
    QStringLiteral("审核状态"), QStringLiteral("审核人"),   QStringLiteral("审核日期"),   QStringLiteral("审核意见"),
    QStringLiteral("审核状态2"), QStringLiteral("审核人2"), QStringLiteral("审核日期2"),  QStringLiteral("审核意见2"),
    QStringLiteral("状态"),     QStringLiteral("级别")};

} // namespace

// The base is initialised before pickSettlement_, whatever the order in the list, so links is
// still whole when the base receives it and gives up its function only afterwards.
PurchaseContractPaymentWindow::PurchaseContractPaymentWindow(platform::Db& db, platform::Prompter& prompter,
                                             const common::Session& session, PurchaseContractPaymentLinks links, QWidget* parent)
    : PaymentWindowBase(db, prompter, session, PaymentBook::OnContract, links, parent),
      pickSettlement_(std::move(links.pickSettlement))
{
    buildFrame(kName, QStringLiteral("供销合同付款登记"), true);
    // Connected after the first date: the box starts empty.
    connect(dtpFk_, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { txtFk_[9]->setText(date.toString(Qt::ISODate)); });
}

QWidget* PurchaseContractPaymentWindow::buildEntryPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("供销合同付款单"));
    panel->setObjectName(QStringLiteral("Picture1"));
    // The event filter installed on each box and combo here brings their focus moves to
    // eventFilter(), which shades the field and runs its check.
    for (int i = 0; i < 10; ++i) {
        txtFk_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtFK%1").arg(i));
        txtFk_[size_t(i)]->installEventFilter(this);
    }
    cmbFk_[0] = common::makeEditableCombo(QStringLiteral("CmbFK0"));
    cmbFk_[1] = common::makeEditableCombo(QStringLiteral("CmbFK1"));
    cmbFk_[2] = common::makeEditableCombo(QStringLiteral("CmbFK2"));
    cmbFk_[3] = common::makeEditableCombo(QStringLiteral("CmbFK3"), kPaymentClasses);
    cmbFk_[4] = common::makeEditableCombo(QStringLiteral("CmbFK4"), kPaymentWays);
    for (QComboBox* combo : cmbFk_)
        combo->installEventFilter(this);
    // Filled by the program: the number, the settlement, the capitals, the
    // maker, the date, the supplier and the site.
    for (int i : {0, 1, 3, 8, 9})
        txtFk_[size_t(i)]->setEnabled(false);
    cmbFk_[0]->setEnabled(false);
    cmbFk_[2]->setEnabled(false);
    txtFk_[7]->setMaxLength(150);
    dtpFk_ = common::makeDatePicker(QStringLiteral("DTPFK"), txtFk_[9]);
    // This signal fires on every change of the text, typed or set by the program, so the site
    // follows the contract in both cases. The class and way combos below use activated, which only
    // a user's choice emits; filling in a stored payment therefore does not run chooseClass() and
    // clear its fields.
    connect(cmbFk_[1], &QComboBox::currentTextChanged, this, [this](const QString&) { chooseContract(); });
    connect(cmbFk_[3], &QComboBox::activated, this, [this](int) { chooseClass(); });
    connect(cmbFk_[4], &QComboBox::activated, this, [this](int) { chooseWay(); });
    common::showCapitalsOf(txtFk_[2], txtFk_[3], prompter_);

    auto* cmdGys = common::makeButton(QStringLiteral("CmdGys"), QStringLiteral("..."));
    connect(cmdGys, &QPushButton::clicked, this, [this] { pickSupplier(); });
    makeBankButton(txtFk_[4], txtFk_[5]);
    cmdJsbh_ = common::makeButton(QStringLiteral("Cmdjsbh"), QStringLiteral("..."));
    // Stays off until chooseClass() sees the settlement class, because no other class is paid
    // against a settlement number.
    cmdJsbh_->setEnabled(false);
    connect(cmdJsbh_, &QPushButton::clicked, this, [this] { pickSettlement(); });

    auto* grid = new QGridLayout;
    common::putField(grid, 0, 0, "供应商名称：", common::besideButton(cmbFk_[0], cmdGys));
    common::putField(grid, 0, 1, "供销合同编号：", cmbFk_[1]);
    common::putField(grid, 0, 2, "付款编号：", txtFk_[0]);
    common::putField(grid, 1, 0, "工地名称:", cmbFk_[2]);
    common::putField(grid, 1, 1, "付款类别：", cmbFk_[3]);
    common::putField(grid, 1, 2, "结算编号", common::besideButton(txtFk_[1], cmdJsbh_));
    common::putField(grid, 2, 0, "付款方式：", cmbFk_[4]);
    common::putField(grid, 2, 1, "付款金额：", txtFk_[2]);
    common::putField(grid, 2, 2, "金额大写:", txtFk_[3]);
    common::putField(grid, 3, 0, "银行名称:", common::besideButton(txtFk_[4], cmdFind_));
    common::putField(grid, 3, 1, "银行帐号:", txtFk_[5]);
    common::putField(grid, 4, 0, "票据编号:", txtFk_[6]);
    common::putField(grid, 5, 0, "备注：", txtFk_[7]);
    common::putField(grid, 6, 0, "经办制单人", txtFk_[8]);
    common::putField(grid, 6, 1, "付款日期：", common::besideButton(txtFk_[9], dtpFk_));
    QGroupBox* review = buildReviewBox(3);

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(labSh_);
    common::keepPlaceWhenHidden(*labSh_);
    layout->addLayout(grid);
    layout->addWidget(review);
    for (const char* note : {"注：1.当添加一个供应商付款时，支取金额将自动显示该供应商可付款的金额。",
                             "(1)付款类别为：应付，供应商可付款的金额=到货款金额*付款限额-已付款金额",
                             "(2)付款类别为：预付，供应商可付款的金额=(合同金额-已付款金额)*付款限额",
                             "(3)付款类别为：结算付款，供应商可付款的金额=结算未付款金额",
                             "2.如果付款方式为现金，那么银行、银行帐号和票据号码不用输入。"})
        layout->addWidget(new QLabel(QString::fromUtf8(note)));
    layout->addStretch();
    // Has to follow the creation of the widgets, since the tables copy the pointers as they stand
    // at this moment.
    declareFields();
    return panel;
}

QWidget* PurchaseContractPaymentWindow::buildListPanel()
{
    for (int i : {1, 2, 3, 6})
        cmbFind_[size_t(i)] = common::makeEditableCombo(QStringLiteral("Cmbfind%1").arg(i));
    cmbFind_[4] = common::makeEditableCombo(QStringLiteral("Cmbfind4"), kPaymentClasses);
    cmbFind_[5] = common::makeEditableCombo(QStringLiteral("Cmbfind5"), kPaymentWays);
    // Only these three load their items when the focus enters them. Combos 4 and 5 have fixed
    // lists, and combo 2 holds the supplier for whom 1 and 3 are read.
    for (int i : {1, 3, 6})
        cmbFind_[size_t(i)]->installEventFilter(this);
    makeDateConditions();
    auto* cmdLoad2 = common::makeButton(QStringLiteral("CmdLoad2"), QStringLiteral("..."));
    connect(cmdLoad2, &QPushButton::clicked, this, [this] {
        // The contract items belong to a supplier, so they are read again right after a new one is
        // picked. The blank test avoids the message refillOnFocus() would show without a supplier.
        cmbFind_[2]->setEditText(pickedSupplier());
        if (!common::isBlank(cmbFind_[2]->currentText()))
            refillOnFocus(cmbFind_[3]);
    });
    auto* close = common::makeButton(QStringLiteral("VsNetBut1"), QStringLiteral("×"));
    connect(close, &QPushButton::clicked, this, [this] { picture2_->hide(); });

    auto* conditions = new QGridLayout;
    common::putCondition(conditions, 0, 0, "供应商名称：", cmbFind_[2], cmdLoad2);
    common::putCondition(conditions, 0, 1, "付款单编号：", cmbFind_[1]);
    common::putCondition(conditions, 0, 2, "供销合同编号：", cmbFind_[3]);
    common::putCondition(conditions, 0, 3, "付款类别：", cmbFind_[4]);
    common::putCondition(conditions, 1, 0, "付款方式：", cmbFind_[5]);
    common::putCondition(conditions, 1, 1, "经办制单人：", cmbFind_[6]);
    common::putCondition(conditions, 1, 2, "开始日期：", txtFind_[0], dtp_[0]);
    common::putCondition(conditions, 1, 3, "结束日期：", txtFind_[1], dtp_[1]);
    conditions->addWidget(close, 0, 12, Qt::AlignRight);
    return PaymentWindowBase::buildListPanel(conditions, kContractListHeaders, false);
}

bool PurchaseContractPaymentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the user's own moves check a field: the focus leaving for a
    // message box and coming back when it closes must not ask again.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && common::isUsersFocusMove(*event)) {
        // The amount box is the only field acted on in both directions: entering it runs
        // enterAmount() and leaving it runs checkAmount(). The other fields are checked on entry
        // alone.
        const bool in = event->type() == QEvent::FocusIn;
        const auto isEntry = [&](QWidget* w) { return w == watched; };
        if (std::any_of(txtFk_.begin(), txtFk_.end(), isEntry) || std::any_of(cmbFk_.begin(), cmbFk_.end(), isEntry))
            common::shadeForFocus(static_cast<QWidget*>(watched), in);
        if (watched == txtFk_[2])
            in ? enterAmount() : void(checkAmount());
        else if (in && (watched == cmbFk_[1] || watched == cmbFk_[3] || watched == cmbFk_[4]))
            checkOrder(watched);
        else if (in && (watched == cmbFind_[1] || watched == cmbFind_[3] || watched == cmbFind_[6]))
            refillOnFocus(watched);
    }
    // The event is passed on after the checks, not consumed, so the field still gains or loses the
    // focus as usual.
    return QDialog::eventFilter(watched, event);
}

void PurchaseContractPaymentWindow::resetCommand()
{
    // The mode goes to Idle first, so nothing in the base's reset runs as if a payment were still
    // being added or shown.
    setMode(Idle);
    PaymentWindowBase::resetCommand();
}

void PurchaseContractPaymentWindow::find()
{
    openList({1, 2, 3, 4, 5, 6});
}

void PurchaseContractPaymentWindow::add()
{
    setMode(Adding);
    for (QLineEdit* field : txtFk_)
        field->clear();
    for (QComboBox* combo : cmbFk_)
        combo->setEditText(QString());
    previous_->hide();
    next_->hide();
    labSh_->clear();
    shownVersion_.clear();
    // A new payment is not yet part of what the contract has been charged with, so nothing is to
    // be taken off the payable figure. An amount left from a payment shown earlier would make
    // proposePayable() offer too little.
    countedAmount_ = 0;
    dtpFk_->setDate(db_.serverToday());
    // Written directly because the picker emits dateChanged only when its date really changes. If
    // it already stood on today, the box cleared above would stay empty.
    txtFk_[9]->setText(dtpFk_->date().toString(Qt::ISODate));
    txtFk_[8]->setText(session_.personName);
    // This number is a preview for the form; after saving, save() uses the number returned in the
    // outcome.
    txtFk_[0]->setText(common::previewNumberOrTell(prompter_, [&] { return store_.previewNumber(); }));
    common::enableActions(tobarFk_, {4, 6}, {1, 2, 3, 5, 7});
    // The empty form is where the entry starts: a supplier picked next is
    // the user's.
    common::markEntryUnchanged(*this);
    pickSupplier();
}

void PurchaseContractPaymentWindow::pickSupplier()
{
    cmbFk_[0]->setEditText(pickedSupplier());
    const QString supplier = platform::trimmedText(cmbFk_[0]->currentText());
    if (supplier.isEmpty())
        return;
    // Only contracts that can still be paid are offered here, unlike the search list, which uses
    // contractsOf(). A failed read gives an empty list. With a blank supplier this line is not
    // reached and the items stay as they were.
    common::refillKeepingText(cmbFk_[1], common::readOr([&] { return store_.payableContractsOf(supplier); }, QStringList()));
}

void PurchaseContractPaymentWindow::chooseContract()
{
    const QString contract = platform::trimmedText(cmbFk_[1]->currentText());
    // Runs at each change of the contract text, so typing a five-character number looks up the
    // site five times. A failed read empties the site, so the one of the previous contract does
    // not remain.
    cmbFk_[2]->setEditText(common::readOr([&] { return store_.contractSite(contract); }, QString()));
}

void PurchaseContractPaymentWindow::chooseClass()
{
    // Settlement, amount, capitals and bank details were entered for the previous class, so a new
    // choice starts them afresh; otherwise an amount proposed for a settlement could be saved as a
    // prepayment.
    for (QLineEdit* field : {txtFk_[1], txtFk_[2], txtFk_[3], txtFk_[4], txtFk_[5]})
        field->clear();
    // Setting the text emits no activated signal, so chooseWay() does not run until the user picks
    // a way.
    cmbFk_[4]->setEditText(QString());
    const QString paymentClass = platform::trimmedText(cmbFk_[3]->currentText());
    if (paymentClass == kSettlementPayment) {
        cmdJsbh_->setEnabled(true);
        pickSettlement();
    } else if (paymentClass == kPrepayment) {
        const QString contract = platform::trimmedText(cmbFk_[1]->currentText());
        // Only a message: the class stays chosen even when the contract is settled. A failed read
        // counts as not settled and shows nothing.
        if (common::readOr([&] { return store_.contractSettled(contract); }, false))
            prompter_.tell(SupplierPaymentStore::kSettledNoPrepayment);
    } else {
        cmdJsbh_->setEnabled(false);
    }
}

void PurchaseContractPaymentWindow::chooseWay()
{
    // A way that needs no bank also empties the name and account, because a disabled box would
    // otherwise keep its old text and panelFields_ still ties it to the payment.
    if (!common::enableBankFields(cmbFk_[4]->currentText(), {txtFk_[4], txtFk_[5], cmdFind_})) {
        txtFk_[4]->clear();
        txtFk_[5]->clear();
    }
}

// Tells the user which earlier field is missing, without moving the focus or blocking entry. The
// first match wins: entering the class with neither supplier nor contract asks for the supplier
// only. For the way, the range stops one short of the end to leave out the way combo itself, so
// supplier, contract, site and class must all be filled.
void PurchaseContractPaymentWindow::checkOrder(QObject* watched)
{
    const bool noSupplier = common::isBlank(cmbFk_[0]->currentText());
    if (watched == cmbFk_[1] && noSupplier)
        prompter_.tell(kSupplierFirst);
    else if (watched == cmbFk_[3] && noSupplier)
        prompter_.tell(kSupplierFirst);
    else if (watched == cmbFk_[3] && common::isBlank(cmbFk_[1]->currentText()))
        prompter_.tell(kContractFirst);
    else if (watched == cmbFk_[4]
             && std::any_of(cmbFk_.begin(), cmbFk_.end() - 1, [](QComboBox* c) { return common::isBlank(c->currentText()); }))
        prompter_.tell(kAboveFirst);
}

void PurchaseContractPaymentWindow::pickSettlement()
{
    // The picker is an optional link; without one the button does nothing.
    if (!pickSettlement_)
        return;
    const std::optional<SettlementToPay> picked =
        pickSettlement_(*this, {cmbFk_[0]->currentText(), cmbFk_[1]->currentText()});
    if (picked) {
        txtFk_[1]->setText(picked->number);
        common::proposeFigure(*txtFk_[2], picked->rest);
    }
    // A settlement stays on the form only with an amount left to pay: 0.01 keeps its number, while
    // 0 removes it and tells the user.
    if (common::typedFigure(txtFk_[2]->text()) <= 0) {
        txtFk_[1]->clear();
        prompter_.inform(QString(), SupplierPaymentStore::kSettlementPaid);
    }
}

// A new "应付" is offered what its contract may still be paid.
void PurchaseContractPaymentWindow::proposePayable()
{
    double payable = 0;
    const SupplierPayment p = paymentOnPanel();
    // A failed read leaves without an offer, so the initial 0 is not mistaken for a contract with
    // nothing left to pay.
    if (!common::tryDb([&] { payable = store_.contractPayable(p.supplier, p.contract, p.number); }))
        return;
    // For a new payment countedAmount_ is 0 and the whole figure is offered. With a payable figure
    // of 1000 and a shown payment of 300, the offer is 700.
    offerPayable(payable - countedAmount_, SupplierPaymentStore::kNothingLeftToPay);
}

// A new "预付" is offered what the window's note promises; any amount
// still passes, a prepayment being unlimited.
void PurchaseContractPaymentWindow::proposePrepayment()
{
    // A stored prepayment keeps the amount it was saved with; only a new one gets a proposal.
    if (mode_ != Adding)
        return;
    double prepayable = 0;
    const SupplierPayment p = paymentOnPanel();
    if (!common::tryDb([&] { prepayable = store_.contractPrepayable(p.supplier, p.contract, p.number); }))
        return;
    common::offerFigure(*amountBox_, common::formatNumber(prepayable, QStringLiteral("##0.00")));
}

void PurchaseContractPaymentWindow::declareFields()
{
    using P = SupplierPayment;
    // Number, maker and date are left out of this table, so whatever walks it neither reads nor
    // fills them; a new field on the panel needs an entry here to reach the payment.
    panelFields_ = {{cmbFk_[0], &P::supplier}, {cmbFk_[1], &P::contract}, {cmbFk_[2], &P::site},
                    {cmbFk_[3], &P::paymentClass}, {txtFk_[1], &P::settlement}, {cmbFk_[4], &P::way},
                    {txtFk_[2], &P::amount},   {txtFk_[3], &P::capitals}, {txtFk_[4], &P::bank},
                    {txtFk_[5], &P::account},  {txtFk_[6], &P::bill},     {txtFk_[7], &P::remark}};
    namespace F = payment_field;
    // Says which widget belongs to a field named in a refusal. The date points to the picker and
    // not to its text box, because that box is disabled and cannot take the focus.
    refusalTargets_ = {{F::kContract, cmbFk_[1]}, {F::kClass, cmbFk_[3]},   {F::kWay, cmbFk_[4]},
                       {F::kAmount, txtFk_[2]},    {F::kRemark, txtFk_[7]}, {F::kDate, dtpFk_},
                       {F::kBank, txtFk_[4]},      {F::kAccount, txtFk_[5]}};
    amountBox_ = txtFk_[2];
    common::declareFigure(*amountBox_,
                          {QStringLiteral("付款金额"), F::kAmount, false, SupplierPaymentStore::kAmountNotPositive, true});
    settlementBox_ = txtFk_[1];
}

void PurchaseContractPaymentWindow::save()
{
    const std::optional<common::SaveOutcome> outcome = savePanel();
    // Without an outcome the method stops before any reset, so the entry stays on the panel for
    // the user to correct.
    if (!outcome)
        return;
    setMode(Idle);
    // Level 0 means the payment can be printed at once, so its number is kept for print(). Any
    // other level still has a review ahead: the number is cleared, and a later print cannot bring
    // up an earlier payment's voucher.
    if (outcome->level == 0) {
        voucherNumber_ = outcome->number;
        if (prompter_.confirm(kPrintOffer))
            print();
    } else {
        voucherNumber_.clear();
        prompter_.tell(kPrintAfterReview);
    }
    resetEntry();
}

// Only a shown payment is deleted: after 重置 or a save the panel is empty
// and 删除 has nothing to remove.
void PurchaseContractPaymentWindow::removeShown()
{
    if (mode_ != Shown || common::isBlank(txtFk_[0]->text()))
        return;
    if (!prompter_.confirm(kAskDelete))
        return;
    // A removal that does not succeed leaves the panel, the mode and the voucher number as they
    // were.
    if (!removeShownPayment())
        return;
    setMode(Deleting);
    voucherNumber_.clear();
    resetEntry();
}

// The voucher of the payment shown or just saved, from its stored row and
// only while it is effective.
void PurchaseContractPaymentWindow::print()
{
    // An empty number, a failed read and a payment no longer stored all end as an empty optional,
    // and so in the same message as one that is not effective.
    const std::optional<ShownPayment> stored =
        voucherNumber_.isEmpty() ? std::nullopt
                                 : common::readOr([&] { return store_.shown(voucherNumber_); }, std::optional<ShownPayment>());
    if (!stored || !stored->effective) {
        prompter_.tell(kChoosePaymentToPrint);
        return;
    }
    printVoucher(voucherNumber_);
}

void PurchaseContractPaymentWindow::runQuery()
{
    PaymentQuery q;
    // Only the contract is set here; the other members of the query go to listPayments() with
    // their defaults.
    q.contract = cmbFind_[3]->currentText();
    listPayments(q, false);
}

void PurchaseContractPaymentWindow::refillOnFocus(QObject* watched)
{
    auto* combo = static_cast<QComboBox*>(watched);
    const QString supplier = platform::trimmedText(cmbFind_[2]->currentText());
    QStringList items;
    // Comes before the supplier test because the makers' names do not depend on a supplier, while
    // payment numbers and contracts do.
    if (watched == cmbFind_[6]) {
        items = common::readOr([&] { return store_.userNames(); }, QStringList());
    } else if (supplier.isEmpty()) {
        prompter_.tell(kChooseSupplier);
        return;
    } else if (watched == cmbFind_[1]) {
        items = common::readOr([&] { return store_.numbersOf(supplier); }, QStringList());
    } else {
        items = common::readOr([&] { return store_.contractsOf(supplier); }, QStringList());
    }
    common::refillKeepingText(combo, items);
}

void PurchaseContractPaymentWindow::fillPanel(const ShownPayment& shown)
{
    fillFields(shown);
    // What the limit of an "应付" already counts of it, whatever its state.
    countedAmount_ = common::typedFigure(shown.payment.amount);
    // The number is kept only for an effective payment. For one still under review it is empty, so
    // print() refuses without reading the store.
    voucherNumber_ = shown.effective ? shown.payment.number : QString();
}

bool PurchaseContractPaymentWindow::mayEdit(const ShownPayment& shown) const
{
    return mayChange(shown, session_);
}

} // namespace purchasing
