/*
 * Builds the supplier payment dialog and turns user actions into calls on the store and on the
 * base class. The entry panel edits one payment: add() prepares a blank one, fillPanel() shows a
 * stored one, and save(), removeShown() and print() finish the work. The list panel gathers search
 * conditions for runQuery(). Both panels address their controls by fixed index, and
 * declareFields() ties the entry controls to members of SupplierPayment, so a change of index has
 * to be followed through every method here. Choosing a settlement runs from chooseClass() through
 * pickSettlement() to takeSettlement(), which fills in the number and proposes the amount.
 */
#include "suppliers/supplier_payment_window.h"

#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "materials/owed_amounts.h"
#include "suppliers/supplier_records_store.h"
#include "ui/document_frame.h"
#include "ui/enter_walk.h"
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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace suppliers {

namespace {

// Captions of the payment list in display order, 25 in all. The two review levels take four
// columns each, the second set ending in 2. buildListPanel() passes them to the base class.
const QStringList kSupplierPaymentHeaders = {
    QStringLiteral("序号"),     QStringLiteral("编号"),     QStringLiteral("供应商名称"), QStringLiteral("工地名称"),
    QStringLiteral("付款类别"), QStringLiteral("结算编号"), QStringLiteral("付款方式"),   QStringLiteral("付款金额"),
    QStringLiteral("大写"),     QStringLiteral("银行名称"), QStringLiteral("银行账号"),   QStringLiteral("票据号码"),
    QStringLiteral("备注"),     QStringLiteral("经办制单人"), QStringLiteral("付款日期"), QStringLiteral("审核状态"),
    QStringLiteral("审核人"),   QStringLiteral("审核日期"), QStringLiteral("审核意见"),   QStringLiteral("审核状态2"),
    QStringLiteral("审核人2"),  QStringLiteral("审核日期2"), QStringLiteral("审核意见2"), QStringLiteral("状态"),
    QStringLiteral("级别")};

} // namespace

// The base receives links as an lvalue and is initialised before the members, so the two moves
// that follow cannot empty anything it reads. Both callbacks may be empty; their users test them
// first.
SupplierPaymentWindow::SupplierPaymentWindow(platform::Db& db, platform::Prompter& prompter,
                                             const common::Session& session, SupplierPaymentLinks links, QWidget* parent)
    : PaymentWindowBase(db, prompter, session, PaymentBook::WithoutContract, links, parent),
      pickSite_(std::move(links.pickSite)), pickSettlement_(std::move(links.pickSettlement))
{
    // Called here, after the base constructor has finished: only from then on do virtual calls
    // reach the panel builders overridden in this class.
    buildFrame(kName, QStringLiteral("供应商付款单"), false);
    common::installEnterWalk(this);
}

// Creates the controls, wires them, lays them out and lastly declares them. The order matters,
// because the later steps use the pointers stored by the earlier ones.
QWidget* SupplierPaymentWindow::buildEntryPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("供应商付款登记"));
    panel->setObjectName(QStringLiteral("Picture16"));
    // The index fixes the meaning throughout the class: 0 payment number, 1 amount, 2 amount in
    // capitals, 3 bank, 4 account, 5 bill number, 6 remark, 7 settlement, 8 maker, 9 date as text.
    for (int i = 0; i < 10; ++i)
        txtFk_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtFK%1").arg(i));
    // Here too the index carries the meaning: 1 supplier, 2 way of payment, 3 payment class, 4
    // site.
    cmbFk_[1] = common::makeEditableCombo(QStringLiteral("CmbFK1"));
    cmbFk_[2] = common::makeEditableCombo(QStringLiteral("CmbFK2"), kPaymentWays);
    cmbFk_[3] = common::makeEditableCombo(QStringLiteral("CmbFK3"), kPaymentClasses);
    cmbFk_[4] = common::makeEditableCombo(QStringLiteral("CmbFK4"));
    dtpFk_ = common::makeDatePicker(QStringLiteral("DTPFK"), txtFk_[9]);
    // These boxes are filled by code: the number and the maker by add(), the settlement by
    // takeSettlement(). Typing into them would get round the checks made when a settlement is
    // picked.
    txtFk_[0]->setReadOnly(true);
    txtFk_[7]->setReadOnly(true);
    txtFk_[8]->setReadOnly(true);
    txtFk_[9]->hide();   // lies behind the date picker
    // Copies each new date into the hidden text box as yyyy-MM-dd. The signal comes only when the
    // date really changes, so code that clears the box must write the text itself, as add() does.
    connect(dtpFk_, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { txtFk_[9]->setText(date.toString(Qt::ISODate)); });
    common::showCapitalsOf(txtFk_[1], txtFk_[2], prompter_);
    // Without this, eventFilter() would see neither the keys typed into the amount nor the focus
    // moves that shade a box and check the amount.
    for (QLineEdit* field : txtFk_)
        field->installEventFilter(this);
    // activated fires when the user picks an entry, not when code sets the text. Showing a stored
    // payment therefore does not open the settlement dialog through chooseClass().
    connect(cmbFk_[2], &QComboBox::activated, this, [this](int) { chooseWay(); });
    connect(cmbFk_[3], &QComboBox::activated, this, [this](int) { chooseClass(); });

    auto* pickSite = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("..."));
    connect(pickSite, &QPushButton::clicked, this, [this] {
        if (pickSite_)
            pickSite_(*this);
    });
    auto* pickSupplier = common::makeButton(QStringLiteral("CmdGys1"), QStringLiteral("..."));
    connect(pickSupplier, &QPushButton::clicked, this, [this] { cmbFk_[1]->setEditText(pickedSupplier()); });
    makeBankButton(txtFk_[3], txtFk_[4]);
    cmdJsbh_ = common::makeButton(QStringLiteral("Cmdjsbh"), QStringLiteral("..."));
    // Stays disabled until chooseClass() finds the settlement class chosen.
    cmdJsbh_->setEnabled(false);
    connect(cmdJsbh_, &QPushButton::clicked, this, [this] { pickSettlement(); });

    auto* grid = new QGridLayout;
    common::putField(grid, 0, 0, "工地名称：", common::besideButton(cmbFk_[4], pickSite));
    common::putField(grid, 0, 1, "付款编号：", txtFk_[0]);
    common::putField(grid, 1, 0, "供应商名称：", common::besideButton(cmbFk_[1], pickSupplier));
    common::putField(grid, 1, 1, "付款类别：", cmbFk_[3]);
    common::putField(grid, 2, 0, "结算编号：", common::besideButton(txtFk_[7], cmdJsbh_));
    common::putField(grid, 2, 1, "付款方式：", cmbFk_[2]);
    common::putField(grid, 3, 0, "支取金额：", txtFk_[1]);
    common::putField(grid, 3, 1, "大写：", txtFk_[2]);
    common::putField(grid, 4, 0, "银行：", common::besideButton(txtFk_[3], cmdFind_));
    common::putField(grid, 4, 1, "银行帐号：", txtFk_[4]);
    common::putField(grid, 5, 0, "票据编号：", txtFk_[5]);
    common::putField(grid, 5, 1, "登记日期：", dtpFk_);
    common::putField(grid, 6, 0, "备注：", txtFk_[6]);
    common::putField(grid, 6, 1, "制单人：", txtFk_[8]);
    QGroupBox* review = buildReviewBox(2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(labSh_);
    buttons->addStretch();
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    // The stamp and the step buttons come and go; their row keeps its
    // height, else every field below moves up a row once all are hidden.
    for (QWidget* comesAndGoes : {static_cast<QWidget*>(labSh_), static_cast<QWidget*>(previous_),
                                  static_cast<QWidget*>(next_)})
        common::keepPlaceWhenHidden(*comesAndGoes);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(buttons);
    layout->addLayout(grid);
    layout->addWidget(review);
    // The notes are narrow literals decoded by fromUtf8(), so the source has to be compiled as
    // UTF-8 or the labels become unreadable.
    for (const char* note : {"注：1.当添加一个供应商付款时，支取金额将自动显示该供应商可付款的金额。",
                             "供应商可付款的金额=到货款金额*付款限额-已付款金额",
                             "2.如果付款方式为现金，那么银行、银行帐号和票据号码不用输入。",
                             "3.对于租赁材料此处暂不考虑优惠天数，在租赁材料报表中将有体现。",
                             "重要提示：.对于通过 供销(采购)合同 管理的供应商付款，请在供销合同付款中填写付款单"})
        layout->addWidget(new QLabel(QString::fromUtf8(note)));
    layout->addStretch();
    // Must come last: it copies the control pointers into the tables, and a control created later
    // would be entered there with its old pointer.
    declareFields();
    return panel;
}

QWidget* SupplierPaymentWindow::buildListPanel()
{
    cmbFind_[1] = common::makeEditableCombo(QStringLiteral("Cmbfind1"));
    cmbFind_[2] = common::makeEditableCombo(QStringLiteral("Cmbfind2"));
    cmbFind_[3] = common::makeEditableCombo(QStringLiteral("Cmbfind3"), {QStringLiteral("未通过"), QStringLiteral("未审核"),
                                                                         QStringLiteral("通过")});
    cmbFind_[4] = common::makeEditableCombo(QStringLiteral("Cmbfind4"), kPaymentClasses);
    cmbFind_[5] = common::makeEditableCombo(QStringLiteral("Cmbfind5"), kPaymentWays);
    cmbFind_[6] = common::makeEditableCombo(QStringLiteral("Cmbfind6"));
    // These two get their choices from the database when they receive focus, through
    // refillOnFocus(). The other combos need no filter: three have fixed choices, and the supplier
    // has its picker button.
    cmbFind_[1]->installEventFilter(this);
    cmbFind_[6]->installEventFilter(this);
    makeDateConditions();
    auto* pickSupplier = common::makeButton(QStringLiteral("CmdGys0"), QStringLiteral("..."));
    connect(pickSupplier, &QPushButton::clicked, this, [this] { cmbFind_[2]->setEditText(pickedSupplier()); });

    auto* conditions = new QGridLayout;
    common::putCondition(conditions, 0, 0, "供应商名称：", cmbFind_[2], pickSupplier);
    common::putCondition(conditions, 0, 1, "付款单编号：", cmbFind_[1]);
    common::putCondition(conditions, 0, 2, "审核状态：", cmbFind_[3]);
    common::putCondition(conditions, 0, 3, "付款类别：", cmbFind_[4]);
    common::putCondition(conditions, 1, 0, "付款方式：", cmbFind_[5]);
    common::putCondition(conditions, 1, 1, "经办制单人：", cmbFind_[6]);
    common::putCondition(conditions, 1, 2, "开始日期：", txtFind_[0], dtp_[0]);
    common::putCondition(conditions, 1, 3, "结束日期：", txtFind_[1], dtp_[1]);
    // The override without arguments hides the base overload of the same name, so the base call
    // has to be written in full.
    return PaymentWindowBase::buildListPanel(conditions, kSupplierPaymentHeaders, true);
}

// Returns true only for a refused key in the amount box. Focus events are acted on and then passed
// on, so the boxes still handle them in the normal way.
bool SupplierPaymentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key press, so a refused character never reaches the amount.
    if (watched == txtFk_[1] && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (common::refuseFigureKey(prompter_, *txtFk_[1], *key, kDigitsOnly)) {
            return true;
        }
    }
    // Only the user's own moves check a field: the focus leaving for a
    // message box and coming back when it closes must not ask again.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && common::isUsersFocusMove(*event)) {
        const bool in = event->type() == QEvent::FocusIn;
        // The cast gives null for the two list combos, which also send their events here; the
        // search then limits the shading to the entry panel's text boxes.
        if (auto* field = qobject_cast<QLineEdit*>(watched); field && std::find(txtFk_.begin(), txtFk_.end(), field) != txtFk_.end())
            common::shadeForFocus(field, in);
        // Entering the amount runs enterAmount() and leaving it runs checkAmount(). Both belong to
        // the same box, so the chain tests the direction of the move first.
        if (watched == txtFk_[1] && in)
            enterAmount();
        else if (watched == txtFk_[1])
            checkAmount();
        else if (watched == txtFk_[2] && in && common::isBlank(txtFk_[1]->text())) {
            // The capitals follow from the amount, so with a blank amount there is nothing to show
            // there and the focus goes back to the amount box.
            prompter_.tell(kNoAmountYet);
            txtFk_[1]->setFocus(Qt::OtherFocusReason);
        } else if (in && (watched == cmbFind_[1] || watched == cmbFind_[6]))
            refillOnFocus(watched);
    }
    return QDialog::eventFilter(watched, event);
}

void SupplierPaymentWindow::find()
{
    openList({1, 2, 3, 4});
}

// Prepares a blank payment. No row is written here; that waits for save().
void SupplierPaymentWindow::add()
{
    setMode(Adding);
    previous_->hide();
    next_->hide();
    // Empties the hidden date text as well, which is why it is written again below. Of the four
    // combos only the supplier is cleared here.
    for (QLineEdit* field : txtFk_)
        field->clear();
    cmbFk_[1]->setEditText(QString());
    dtpFk_->setDate(db_.serverToday());
    // If the picker already stood at today's date, setDate() sends no dateChanged and the text box
    // would stay empty after the loop above.
    txtFk_[9]->setText(dtpFk_->date().toString(Qt::ISODate));
    labSh_->clear();
    // A new payment has no stored row, so there is no version to compare and no amount of it that
    // the limits count already.
    shownVersion_.clear();
    countedAmount_ = 0;
    // A preview for the screen, not a reservation. save() prints by the number in the save's
    // outcome, which may differ if another user saved in between.
    txtFk_[0]->setText(common::previewNumberOrTell(prompter_, [&] { return store_.previewNumber(); }));
    txtFk_[8]->setText(session_.personName);
    common::enableActions(tobarFk_, {4, 6}, {1, 2, 3, 5, 7});
    // Comes after the presets above, so that the number, date and maker filled in by code belong
    // to the unchanged state.
    common::markEntryUnchanged(*this);
    cmbFk_[4]->setFocus(Qt::OtherFocusReason);
}

void SupplierPaymentWindow::declareFields()
{
    using P = SupplierPayment;
    // Pairs each control with the record member it edits. The payment number, the maker and the
    // date are not in this table, so a change to how those three are handled does not belong here.
    panelFields_ = {{cmbFk_[1], &P::supplier}, {cmbFk_[4], &P::site},    {cmbFk_[3], &P::paymentClass},
                    {txtFk_[7], &P::settlement}, {cmbFk_[2], &P::way},  {txtFk_[1], &P::amount},
                    {txtFk_[2], &P::capitals}, {txtFk_[3], &P::bank},   {txtFk_[4], &P::account},
                    {txtFk_[5], &P::bill},     {txtFk_[6], &P::remark}};
    namespace F = payment_field;
    // Says which control stands for the field named in a refusal. The date points to the picker
    // because its text box is hidden, and the settlement to its button because its box is
    // read-only.
    refusalTargets_ = {{F::kSupplier, cmbFk_[1]}, {F::kWay, cmbFk_[2]},     {F::kSite, cmbFk_[4]}, {F::kClass, cmbFk_[3]},
                       {F::kAmount, txtFk_[1]},   {F::kRemark, txtFk_[6]}, {F::kDate, dtpFk_},
                       {F::kSettlement, cmdJsbh_}, {F::kBank, txtFk_[3]},   {F::kAccount, txtFk_[4]}};
    amountBox_ = txtFk_[1];
    common::declareFigure(*amountBox_, {QStringLiteral("支取金额"), F::kAmount, false, {}, true});
    settlementBox_ = txtFk_[7];
}

// Takes over only the remark from the checked payment; the other boxes keep what the user typed.
void SupplierPaymentWindow::showChecked(const SupplierPayment& payment)
{
    txtFk_[6]->setText(payment.remark);
}

void SupplierPaymentWindow::save()
{
    // No outcome means nothing to finish: the method stops and the entry stays on screen as typed.
    const std::optional<common::SaveOutcome> outcome = savePanel();
    if (!outcome)
        return;
    // At level 0 the voucher may be printed at once, under the number the save returned. At a
    // higher level the user is told that printing has to wait for the review.
    if (outcome->level == 0) {
        if (prompter_.confirm(kPrintOffer))
            printVoucher(outcome->number);
    } else {
        prompter_.tell(kPrintAfterReview);
    }
    // Nothing is being added any more: the emptied panel asks nothing.
    setMode(Idle);
    resetEntry();
}

// Mode and panel change only after the delete has gone through, so neither a "no" to the question
// nor a refusal loses what is shown.
void SupplierPaymentWindow::removeShown()
{
    if (!prompter_.confirm(common::kConfirmDeleteRecord))
        return;
    if (!removeShownPayment())
        return;   // refused: the payment stays shown, open for a change
    setMode(Deleting);
    resetEntry();
}

// The voucher comes from the stored row, and only while it is effective.
void SupplierPaymentWindow::print()
{
    const QString number = platform::trimmedText(txtFk_[0]->text());
    if (number.isEmpty()) {
        prompter_.tell(kChoosePaymentToPrint);
        return;
    }
    // A failed read gives an empty result, so an unreadable, a missing and a not yet effective
    // payment all end at the same message and none of them is printed.
    const std::optional<ShownPayment> stored = common::readOr([&] { return store_.shown(number); }, std::optional<ShownPayment>());
    if (!stored || !stored->effective) {
        prompter_.tell(common::kPrintAfterReview);
        return;
    }
    printVoucher(number);
}

void SupplierPaymentWindow::runQuery()
{
    // Only the review state is set here; the query then goes to listPayments().
    PaymentQuery q;
    q.reviewState = cmbFind_[3]->currentText();
    listPayments(q, true);
}

// Expects one of the two combos eventFilter() sends: anything but the payment number combo is
// treated as the maker combo.
void SupplierPaymentWindow::refillOnFocus(QObject* watched)
{
    if (watched == cmbFind_[1]) {
        // Payment numbers are listed for one supplier, so without a supplier there is nothing to
        // load and the user is asked for one.
        const QString supplier = platform::trimmedText(cmbFind_[2]->currentText());
        if (supplier.isEmpty()) {
            prompter_.tell(kChooseSupplier);
            return;
        }
        common::refillKeepingText(cmbFind_[1], common::readOr([&] { return store_.numbersOf(supplier); }, QStringList()));
    } else {
        common::refillKeepingText(cmbFind_[6], common::readOr([&] { return store_.userNames(); }, QStringList()));
    }
}

// An effective payment of 5000 sets countedAmount_ to 5000, and one still under review sets it to
// 0, as add() does for a new payment.
void SupplierPaymentWindow::fillPanel(const ShownPayment& shown)
{
    fillFields(shown);
    // What the limits count of it already: nothing until it is effective.
    countedAmount_ = shown.effective ? common::typedFigure(shown.payment.amount) : 0;
}

// Only the maker or the superuser may change or delete, and nobody once a
// level passed it.
bool SupplierPaymentWindow::mayEdit(const ShownPayment& s) const
{
    // The superuser is let past the maker test only; a payment that has passed a level stays
    // closed to him too.
    const bool byMaker = s.maker == session_.personName || session_.isSuperuser();
    return byMaker && !shownReview(s).passed;
}

void SupplierPaymentWindow::chooseWay()
{
    // Bank, account, bill number and the bank search button go in as one group, because the way of
    // payment decides about all four together.
    common::enableBankFields(cmbFk_[2]->currentText(), {txtFk_[3], txtFk_[4], txtFk_[5], cmdFind_});
}

// Only a settlement payment names a settlement: another class keeps none
// picked before.
void SupplierPaymentWindow::chooseClass()
{
    // Choosing the settlement class opens the picker straight away; closing it without a choice
    // leaves the class set and the button enabled for another try.
    const bool settlement = platform::trimmedText(cmbFk_[3]->currentText()) == kSettlementPayment;
    cmdJsbh_->setEnabled(settlement);
    if (settlement)
        pickSettlement();
    else
        txtFk_[7]->clear();
}

// Ends without touching the panel when there is no picker, when the dialog is closed without a
// choice, or when takeSettlement() refuses.
void SupplierPaymentWindow::pickSettlement()
{
    if (!pickSettlement_) {
        prompter_.tell(common::kNotAvailable);
        return;
    }
    const std::optional<QString> picked = pickSettlement_(*this, {cmbFk_[1]->currentText(), {}, cmbFk_[4]->currentText()});
    if (!picked)
        return;
    if (const QString refusal = takeSettlement(*picked); !refusal.isEmpty())
        prompter_.tell(refusal);
}

// Asks the store whether this settlement may be paid to the supplier shown. Both boxes are written
// only after it agrees, so a refusal leaves the earlier settlement and amount in place.
QString SupplierPaymentWindow::takeSettlement(const QString& settlement)
{
    // The fallback carries a refusal of its own, so a failed read is reported like any other
    // refusal and is not taken for a settlement with nothing left to pay.
    const SupplierPaymentStore::SettlementChoice choice = common::readOr(
        [&] { return store_.settlementChoice(settlement, cmbFk_[1]->currentText()); },
        SupplierPaymentStore::SettlementChoice{common::kReadFailed});
    if (!choice.refusal.isEmpty())
        return choice.refusal;
    txtFk_[7]->setText(platform::trimmedText(settlement));
    // Proposes the open rest of the settlement: with 1200 still unpaid, 1200 is the figure
    // offered.
    common::proposeFigure(*txtFk_[1], common::plainNumber(choice.left));
    return {};
}

// A new "应付" is offered what may still be paid to a supplier of a kind.
void SupplierPaymentWindow::proposePayable()
{
    // Makes no offer when the supplier has no kinds, which covers an unknown name and a failed
    // read as well.
    const QString supplier = cmbFk_[1]->currentText();
    if (common::readOr([&] { return SupplierStore(db_).kindsOf(supplier); }, QString()).isEmpty())
        return;
    double payable = 0;
    // Stops on a failed read, since the initial 0 would otherwise look like a real balance.
    if (!common::tryDb([&] { payable = store_.payable(supplier, cmbFk_[4]->currentText()); }))
        return;
    offerPayable(payable, materials::OwedCalculator::kNothingToPay);
}

} // namespace suppliers
