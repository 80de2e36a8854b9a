#include "contracts/contract_payment_window.h"

#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/payment_fields.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QScopedValueRollback>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace contracts {

namespace {

const QStringList kRegisterToolbar = {QStringLiteral("查找"), QStringLiteral("添加"), QStringLiteral("删除"),
                                      QStringLiteral("保存"), QStringLiteral("打印"), QStringLiteral("重置"),
                                      QStringLiteral("退出")};
const QStringList kPaymentKinds = {kAdvance, kSettlementPayment, kRetentionReturn};
const QStringList kRegisterListHeaders = {
    QStringLiteral("序号"),     QStringLiteral("合同编号"),  QStringLiteral("序号"),     QStringLiteral("分包商"),
    QStringLiteral("付款类别"), QStringLiteral("支取金额"),  QStringLiteral("大写"),     QStringLiteral("付款方式"),
    QStringLiteral("银行"),     QStringLiteral("银行帐号"),  QStringLiteral("票据编号"), QStringLiteral("备注"),
    QStringLiteral("经办人"),   QStringLiteral("登记日期"),  QStringLiteral("工地名称"), QStringLiteral("审核状态"),
    QStringLiteral("审核人"),   QStringLiteral("审核日期"),  QStringLiteral("审核意见"), QStringLiteral("审核状态2"),
    QStringLiteral("审核人2"),  QStringLiteral("审核日期2"), QStringLiteral("审核意见2"), QStringLiteral("状态"),
    QStringLiteral("级别")};
const QList<int> kRegisterListTwips = {600, 1800, 1900, 1500, 1500, 1500, 3500, 2500, 2000, 2000, 1100};

// The list row of a stored payment, in the register's column order after
// the running number.
QStringList registerListCells(const StoredContractPayment& s)
{
    const ContractPayment& p = s.payment;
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
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links)), store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("合同付款管理"));
    tobarFk_ = common::makeToolbar(QStringLiteral("TobarFK"), kRegisterToolbar,
                                   [this](const QString& caption) { command(caption); });
    toolbar2_ = common::makeToolbar(QStringLiteral("Toolbar2"), {QStringLiteral("查询结果")}, [this](const QString&) {
        picture2_->show();
        picture2_->raise();
    });
    previous_ = common::makeButton(QStringLiteral("Command21"), QStringLiteral("上一条"));
    next_ = common::makeButton(QStringLiteral("Command22"), QStringLiteral("下一条"));
    connect(previous_, &QPushButton::clicked, this, [this] { step(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { step(1); });
    auto* top = new QHBoxLayout;
    top->addWidget(tobarFk_);
    top->addStretch();
    top->addWidget(previous_);
    top->addWidget(next_);
    top->addWidget(toolbar2_);
    auto* panels = new QGridLayout;
    picture1_ = buildEntryPanel();
    picture2_ = buildListPanel();
    // The list panel lies over the entry panel while it is shown.
    panels->addWidget(picture1_, 0, 0);
    panels->addWidget(picture2_, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(panels, 1);

    previous_->hide();
    next_->hide();
    toolbar2_->hide();
    picture2_->hide();
    common::enableActions(tobarFk_, {1, 2, 6, 7}, {3, 4, 5});
    dtpFk_->setDate(db_.serverToday());
    // Connected after the first date: the box starts empty.
    connect(dtpFk_, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { txtFk_[9]->setText(date.toString(Qt::ISODate)); });
    resize(1100, 640);
}

QWidget* ContractReceiptPaymentWindow::buildEntryPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("合同(收)付款单"));
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setAlignment(Qt::AlignHCenter);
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
    cmbFkGd_->setEnabled(false);
    for (int i : {0, 8})
        txtFk_[size_t(i)]->setEnabled(false);
    txtFk_[7]->setMaxLength(50);
    txtFk_[9]->hide();
    dtpFk_ = common::makeDatePicker(QStringLiteral("DTPFK"), txtFk_[9]);
    connect(cmbFk_[1], &QComboBox::activated, this, [this](int) { chooseContract(); });
    // A contract typed and confirmed is picked as one chosen from the list.
    connect(cmbFk_[1]->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString contract = cmbFk_[1]->currentText().trimmed();
        // The focus leaving for the message of a pick in progress (or for
        // the kind it sends the user to) is no second pick.
        if (mode_ == Adding && !contract.isEmpty() && contract != pickedContract_ && !choosingContract_)
            chooseContract();
    });
    connect(cmbFk_[2], &QComboBox::activated, this, [this](int) { chooseWay(); });
    common::showCapitalsOf(txtFk_[2], txtFk_[3], prompter_);

    cmdLoadGd_ = common::makeButton(QStringLiteral("cmdLoadgd"), QStringLiteral("..."));
    connect(cmdLoadGd_, &QPushButton::clicked, this, [this] { pickSite(); });
    cmdFind_ = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("..."));
    connect(cmdFind_, &QPushButton::clicked, this, [this] {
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

    frmSh_ = new QGroupBox;
    frmSh_->setObjectName(QStringLiteral("FrmSh"));
    auto* review = new QGridLayout(frmSh_);
    const char* reviewLabels[] = {"审核状态：", "审核人", "审核日期", "审核意见："};
    for (int i = 0; i < 4; ++i) {
        txtSh_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtSh%1").arg(i));
        txtSh_[size_t(i)]->setReadOnly(true);
        review->addWidget(new QLabel(QString::fromUtf8(reviewLabels[i])), i / 3, (i % 3) * 2);
        review->addWidget(txtSh_[size_t(i)], i / 3, (i % 3) * 2 + 1);
    }
    frmSh_->hide();
    labSh_ = new QLabel;
    labSh_->setObjectName(QStringLiteral("LabSh"));
    labSh_->setStyleSheet(QStringLiteral("color: red"));
    labSh_->hide();

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(labSh_);
    layout->addLayout(grid);
    layout->addWidget(frmSh_);
    for (const char* note : {"注：1.当添加一个分包商付款时，支取金额将自动显示该分包商可付款的金额。",
                             "2.如果付款方式为现金那么，银行、银行帐号和票据号码不用输入。",
                             "3.分包商可付款的金额=合同金额*付款限额-质保金-已付款金额"}) {
        auto* label = new QLabel(QString::fromUtf8(note));
        label->setStyleSheet(QStringLiteral("color: red"));
        layout->addWidget(label);
    }
    layout->addStretch();
    return panel;
}

QWidget* ContractReceiptPaymentWindow::buildListPanel()
{
    cmbFind_[0] = common::makeEditableCombo(QStringLiteral("Cmbfind0"));
    cmbFind_[1] = common::makeEditableCombo(QStringLiteral("Cmbfind1"));
    cmbFind_[2] = common::makeEditableCombo(QStringLiteral("Cmbfind2"), {kAdvance, kSettlementPayment});
    cmbFind_[3] = common::makeEditableCombo(QStringLiteral("Cmbfind3"), common::PaymentFields::kWays);
    cmbFind_[4] = common::makeEditableCombo(QStringLiteral("Cmbfind4"));
    cmbFind_[5] = common::makeEditableCombo(QStringLiteral("Cmbfind5"));
    for (int i : {1, 5})
        cmbFind_[size_t(i)]->installEventFilter(this);
    const QDate today = db_.serverToday();
    for (int i = 0; i < 2; ++i) {
        const common::DateCondition condition = common::makeDateCondition(i, today);
        txtFind_[size_t(i)] = condition.box;
        dtp_[size_t(i)] = condition.picker;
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
    connect(close, &QPushButton::clicked, this, [this] { picture2_->hide(); });
    auto* run = common::makeButton(QStringLiteral("Button1"), QStringLiteral("查询"));
    connect(run, &QPushButton::clicked, this, [this] { runQuery(); });

    auto* conditions = new QGridLayout;
    common::putCondition(conditions, 0, 0, "工地名称：", cmbFind_[4], loadSite);
    common::putCondition(conditions, 0, 1, "合同乙方：", cmbFind_[0], loadParty);
    common::putCondition(conditions, 0, 2, "合同编号：", cmbFind_[1]);
    common::putCondition(conditions, 0, 3, "付款类别：", cmbFind_[2]);
    common::putCondition(conditions, 1, 0, "付款方式：", cmbFind_[3]);
    common::putCondition(conditions, 1, 1, "经办制单人：", cmbFind_[5]);
    common::putCondition(conditions, 1, 2, "开始日期：", txtFind_[0], dtp_[0]);
    common::putCondition(conditions, 1, 3, "结束日期：", txtFind_[1], dtp_[1]);
    conditions->addWidget(close, 0, 12, Qt::AlignRight);
    conditions->addWidget(run, 1, 12);

    msf_ = common::makeListGrid(QStringLiteral("MSF"), kRegisterListHeaders, kRegisterListTwips);
    msf_->setSortingEnabled(false);
    connect(msf_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { showListed(row); });
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture2"));
    panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(conditions);
    layout->addWidget(msf_, 1);
    layout->addWidget(new QLabel(QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细")));
    return panel;
}

void ContractReceiptPaymentWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

bool ContractReceiptPaymentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the user's own moves count: the focus coming back from a message
    // box must not compute or check again.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && common::isUsersFocusMove(*event)) {
        const bool in = event->type() == QEvent::FocusIn;
        const auto isEntry = [&](QWidget* w) { return w == watched; };
        if (std::any_of(txtFk_.begin(), txtFk_.end(), isEntry) || std::any_of(cmbFk_.begin(), cmbFk_.end(), isEntry))
            common::shadeForFocus(static_cast<QWidget*>(watched), in);
        if (watched == txtFk_[2])
            in ? enterAmount() : void(checkAmount());
        else if (in && watched == cmbFk_[1])
            refillContracts();
        else if (in && (watched == cmbFind_[1] || watched == cmbFind_[5]))
            refillQueryCombo(watched);
    }
    return QDialog::eventFilter(watched, event);
}

void ContractReceiptPaymentWindow::command(const QString& caption)
{
    frmSh_->hide();
    switch (kRegisterToolbar.indexOf(caption) + 1) {
    case 1: find(); break;
    case 2: add(); break;
    case 3: removeShown(); break;
    case 4: save(); break;
    case 5: print(); break;
    case 6:
        previous_->hide();
        next_->hide();
        clearForm();
        break;
    case 7: reject(); break;
    default: break;
    }
}

void ContractReceiptPaymentWindow::find()
{
    for (QComboBox* combo : cmbFind_)
        combo->setEditText(QString());
    previous_->hide();
    next_->hide();
    for (QLineEdit* date : txtFind_)
        date->clear();
    picture2_->show();
    picture2_->raise();
    toolbar2_->show();
}

void ContractReceiptPaymentWindow::add()
{
    for (QWidget* field : std::initializer_list<QWidget*>{cmdLoadGd_, cmbFk_[0], cmbFk_[1], txtFk_[1]})
        field->setEnabled(true);
    mode_ = Adding;
    previous_->hide();
    next_->hide();
    for (QLineEdit* field : txtFk_)
        field->clear();
    for (QComboBox* combo : cmbFk_)
        combo->setEditText(QString());
    cmbFkGd_->setEditText(QString());
    pickedContract_.clear();
    shownVersion_.clear();
    dtpFk_->setDate(db_.serverToday());
    txtFk_[9]->setText(dtpFk_->date().toString(Qt::ISODate));
    txtFk_[8]->setText(session_.personName);
    common::enableActions(tobarFk_, {4, 6}, {1, 2, 3, 5, 7});
    pickSite();
}

void ContractReceiptPaymentWindow::pickSite()
{
    cmbFkGd_->setEditText(links_.pickSite ? links_.pickSite(*this).value_or(QString()) : QString());
}

void ContractReceiptPaymentWindow::refillContracts()
{
    if (cmbFkGd_->currentText().trimmed().isEmpty()) {
        prompter_.tell(kChooseSite);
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
    const QScopedValueRollback<bool> choosing(choosingContract_, true);
    labSh_->clear();
    if (cmbFk_[0]->currentText().trimmed().isEmpty()) {
        prompter_.tell(kChooseKind);
        cmbFk_[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString contract = cmbFk_[1]->currentText().trimmed();
    if (contract.isEmpty()) {
        prompter_.tell(kChooseContract);
        return;
    }
    pickedContract_ = contract;
    const ContractPick pick =
        common::readOr([&] { return store_.pickContract(contract, cmbFk_[0]->currentText()); }, ContractPick{});
    txtFk_[0]->setText(pick.party);
    if (pick.party.isEmpty()) {
        prompter_.tell(ContractPaymentStore::kPartyMissing);
        cmbFk_[1]->setEditText(QString());
        cmbFk_[1]->setFocus(Qt::OtherFocusReason);
        return;
    }
    txtFk_[1]->setText(QString::number(pick.nextSerial));
    labSh_->setText(pick.open ? QStringLiteral("未结算") : QStringLiteral("已结算"));
    labSh_->show();
    if (!pick.warning.isEmpty())
        prompter_.tell(pick.warning);
}

void ContractReceiptPaymentWindow::chooseWay()
{
    common::enableBankFields(cmbFk_[2]->currentText(), {txtFk_[4], txtFk_[5], txtFk_[6], cmdFind_});
}

// Entering the amount computes what may still be paid; a new payment is
// offered it.
void ContractReceiptPaymentWindow::enterAmount()
{
    if (mode_ != Adding && mode_ != Shown)
        return;
    const int serial = mode_ == Shown ? txtFk_[1]->text().trimmed().toInt() : 0;
    const PayableAmount payable = common::readOr(
        [&] { return store_.payable(cmbFk_[0]->currentText(), cmbFk_[1]->currentText(), serial); }, PayableAmount{});
    payable_ = payable.refusal ? 0 : payable.amount;
    if (mode_ != Adding)
        return;
    txtFk_[2]->setText(common::plainNumber(payable_));
    if (payable_ <= 0)
        prompter_.tell(ContractPaymentStore::kNothingLeft);
}

bool ContractReceiptPaymentWindow::checkAmount()
{
    if (mode_ != Adding && mode_ != Shown)
        return amountAccepted_ = true;
    const double amount = common::leadingNumber(txtFk_[2]->text().trimmed());
    if (qRound64(amount * 100) <= qRound64(payable_ * 100))
        return amountAccepted_ = true;
    prompter_.tell(ContractPaymentStore::kOverLimit.arg(common::plainNumber(payable_)));
    QTimer::singleShot(0, this, [this] { txtFk_[2]->setFocus(Qt::OtherFocusReason); });
    return amountAccepted_ = false;
}

ContractPayment ContractReceiptPaymentWindow::paymentOnPanel() const
{
    ContractPayment p;
    p.site = cmbFkGd_->currentText();
    p.kind = cmbFk_[0]->currentText();
    p.contract = cmbFk_[1]->currentText();
    p.party = txtFk_[0]->text();
    p.serial = mode_ == Shown ? txtFk_[1]->text().trimmed().toInt() : 0;
    p.amount = txtFk_[2]->text();
    p.capitals = txtFk_[3]->text();
    p.way = cmbFk_[2]->currentText();
    p.bank = txtFk_[4]->text();
    p.account = txtFk_[5]->text();
    p.bill = txtFk_[6]->text();
    p.remark = txtFk_[7]->text();
    p.date = QDate::fromString(txtFk_[9]->text().trimmed(), Qt::ISODate);
    p.version = mode_ == Shown ? shownVersion_ : QString();
    return p;
}

void ContractReceiptPaymentWindow::focusField(const QString& field)
{
    namespace F = contract_payment_field;
    const QHash<QString, QWidget*> targets = {{F::kKind, cmbFk_[0]},   {F::kContract, cmbFk_[1]}, {F::kWay, cmbFk_[2]},
                                              {F::kAmount, txtFk_[2]}, {F::kSerial, txtFk_[1]},   {F::kRemark, txtFk_[7]},
                                              {F::kDate, dtpFk_}};
    QWidget* target = targets.value(field);
    if (target && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void ContractReceiptPaymentWindow::save()
{
    if (mode_ != Adding && mode_ != Shown)
        return;
    if (!checkAmount())
        return;
    const ContractPayment p = paymentOnPanel();
    std::optional<common::Refusal> refusal = ContractPaymentStore::checkEntry(p);
    if (!refusal && txtFk_[1]->text().isEmpty())
        refusal = common::Refusal(ContractPaymentStore::kNoSerial, contract_payment_field::kSerial);
    if (refusal) {
        common::tellRefusal(prompter_, *refusal);
        focusField(refusal->field);
        return;
    }
    const common::SaveOutcome outcome = store_.save(p);
    if (!outcome.saved()) {
        common::tellRefusal(prompter_, outcome.refusal);
        focusField(outcome.refusal.field);
        return;
    }
    // Saved from here on, whatever the print does. Nothing is in progress
    // any more: a focus into the emptied amount proposes nothing.
    mode_ = Idle;
    voucherContract_ = p.contract.trimmed();
    voucherSerial_ = outcome.number.toInt();
    clearForm();
    for (const QString& notice : outcome.notices)
        prompter_.tell(notice);
    if (outcome.level > 0) {
        voucherContract_.clear();
        prompter_.tell(kPrintAfterReview);
    } else if (prompter_.confirm(kPrintOffer)) {
        print();
    }
}

void ContractReceiptPaymentWindow::removeShown()
{
    if (mode_ != Shown)
        return;
    if (!prompter_.confirm(kAskDelete))
        return;
    mode_ = Deleting;
    const common::WriteOutcome outcome =
        store_.remove(cmbFk_[1]->currentText(), txtFk_[1]->text().trimmed().toInt(), shownVersion_);
    if (!outcome.ok) {
        mode_ = Shown;
        common::tellRefusal(prompter_, outcome.refusal);
        return;
    }
    mode_ = Idle;
    voucherContract_.clear();
    clearForm();
}

// The voucher of the payment shown or just saved, from its stored row and
// only while it is effective.
void ContractReceiptPaymentWindow::print()
{
    if (voucherContract_.isEmpty()) {
        prompter_.tell(kChoosePaymentToPrint);
        return;
    }
    if (links_.printVoucher)
        links_.printVoucher(*this, voucherContract_, voucherSerial_, printOutput_);
}

void ContractReceiptPaymentWindow::clearForm()
{
    for (QLineEdit* field : txtFk_)
        field->clear();
    for (QComboBox* combo : cmbFk_)
        combo->setEditText(QString());
    for (QLineEdit* field : txtSh_)
        field->clear();
    for (int i = 1; i < 6; ++i)
        cmbFind_[size_t(i)]->setEditText(QString());
    cmbFkGd_->setEditText(QString());
    for (QLineEdit* date : txtFind_)
        date->clear();
    toolbar2_->hide();
    picture2_->hide();
    common::enableActions(tobarFk_, {1, 2, 6, 7}, {3, 4, 5});
    labSh_->hide();
}

void ContractReceiptPaymentWindow::runQuery()
{
    msf_->setRowCount(0);
    ContractPaymentQuery q;
    q.party = cmbFind_[0]->currentText();
    q.contract = cmbFind_[1]->currentText();
    q.kind = cmbFind_[2]->currentText();
    q.way = cmbFind_[3]->currentText();
    q.site = cmbFind_[4]->currentText();
    q.maker = cmbFind_[5]->currentText();
    q.from = QDate::fromString(txtFind_[0]->text().trimmed(), Qt::ISODate);
    q.to = QDate::fromString(txtFind_[1]->text().trimmed(), Qt::ISODate);
    // A date text that is no date finds nothing.
    if ((!txtFind_[0]->text().trimmed().isEmpty() && !q.from.isValid())
        || (!txtFind_[1]->text().trimmed().isEmpty() && !q.to.isValid()))
        return;
    std::vector<StoredContractPayment> payments;
    if (!common::tryDb([&] { payments = store_.query(q); }))
        return;
    if (payments.empty()) {
        prompter_.tell(kNothingFound);
        return;
    }
    msf_->setRowCount(int(payments.size()));
    for (int r = 0; r < int(payments.size()); ++r) {
        msf_->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        const QStringList cells = registerListCells(payments[size_t(r)]);
        for (int c = 0; c < cells.size(); ++c)
            msf_->setItem(r, c + 1, new QTableWidgetItem(cells[c]));
    }
}

void ContractReceiptPaymentWindow::refillQueryCombo(QObject* watched)
{
    QStringList items;
    if (watched == cmbFind_[5]) {
        items = common::readOr([&] { return store_.makerNames(); }, QStringList());
    } else {
        const QString site = cmbFind_[4]->currentText();
        const QString party = cmbFind_[0]->currentText();
        items = common::readOr([&] { return store_.contractsFor(site, party); }, QStringList());
    }
    common::refillKeepingText(static_cast<QComboBox*>(watched), items);
}

// The listed payment is read again by its key: the panel shows it as
// stored, with the version a change or delete carries.
void ContractReceiptPaymentWindow::showListed(int row)
{
    if (row < 0 || row >= msf_->rowCount())
        return;
    const QString contract = common::cellText(msf_, row, 1);
    const int serial = common::cellText(msf_, row, 2).toInt();
    const std::optional<StoredContractPayment> stored =
        common::readOr([&] { return store_.load(contract, serial); }, std::optional<StoredContractPayment>());
    if (!stored) {
        prompter_.tell(common::kStaleDocument);
        return;
    }
    // Shown before anything moves the focus: it may land in the amount.
    mode_ = Shown;
    for (QWidget* field : std::initializer_list<QWidget*>{cmdLoadGd_, cmbFk_[0], cmbFk_[1], txtFk_[1]})
        field->setEnabled(false);
    const ContractPayment& p = stored->payment;
    const QSignalBlocker blockContract(cmbFk_[1]);
    cmbFkGd_->setEditText(p.site);
    cmbFk_[0]->setEditText(p.kind);
    cmbFk_[1]->setEditText(p.contract);
    cmbFk_[2]->setEditText(p.way);
    const QString texts[] = {p.party, QString::number(p.serial), p.amount, p.capitals, p.bank,
                             p.account, p.bill, p.remark, stored->maker};
    for (int i = 0; i < 9; ++i)
        txtFk_[size_t(i)]->setText(texts[i]);
    if (p.date.isValid())
        dtpFk_->setDate(p.date);
    txtFk_[9]->setText(p.date.toString(Qt::ISODate));
    shownVersion_ = p.version;
    payable_ = p.amount.toDouble();
    showReview(*stored);
    voucherContract_ = stored->effective ? p.contract : QString();
    voucherSerial_ = p.serial;
    picture2_->hide();
    listRow_ = row;
    previous_->setVisible(msf_->rowCount() >= 2);
    next_->setVisible(msf_->rowCount() >= 2);
}

// The review box and the stamp, and what the user may do with the shown
// payment: the store refuses the same on its own.
void ContractReceiptPaymentWindow::showReview(const StoredContractPayment& stored)
{
    const ShownPaymentReview review = shownPaymentReview(stored);
    txtSh_[0]->setText(review.state);
    txtSh_[1]->setText(review.reviewer);
    txtSh_[2]->setText(review.date);
    txtSh_[3]->setText(review.opinion);
    labSh_->setText(review.label);
    labSh_->show();
    frmSh_->show();
    const bool changeable = mayChangePayment(stored, session_);
    common::enableActions(tobarFk_, changeable ? QList<int>{3, 4} : QList<int>{}, changeable ? QList<int>{} : QList<int>{3, 4});
    common::enableActions(tobarFk_, stored.effective ? QList<int>{5} : QList<int>{},
                          stored.effective ? QList<int>{} : QList<int>{5});
}

void ContractReceiptPaymentWindow::step(int by)
{
    if (by < 0 && listRow_ <= 0) {
        prompter_.tell(kFirst);
        return;
    }
    if (by > 0 && listRow_ >= msf_->rowCount() - 1) {
        prompter_.tell(kLast);
        return;
    }
    msf_->setCurrentCell(listRow_ + by, 1);
    showListed(listRow_ + by);
}

} // namespace contracts
