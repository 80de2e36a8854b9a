/*
 * Enters, finds, changes, deletes and prints payments to suppliers on supply contracts. The entry
 * panel and the list panel lie in one grid cell; a query fills the list, and a double click loads
 * a payment back into the entry panel. formMode_ steers everything: 1 is a new payment, 2 a stored
 * one on show, and with 0 or 3 saving, deleting and the amount checks do nothing. shownVersion_
 * and oldAmount_ belong to the payment on show, while voucherNumber_ names the one that may be
 * printed. Saving runs the amount check, then the field check, then the store, and resets the
 * panel only on success.
 */
#include "suppliers/contract_payment_window.h"

#include "common/chinese_amount.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace suppliers {

namespace {

const QString kCashWay = QStringLiteral("现金");
const QStringList kPaymentWays = {kCashWay, QStringLiteral("支票"), QStringLiteral("汇票"), QStringLiteral("网银")};
const QStringList kPaymentClasses = {kPayable, kPrepayment, kSettlementPayment};
// The order is a contract: command() switches on the position counted from 1, and the number lists
// given to enableActions follow the same count, so {3, 4} means 删除 and 保存. A caption inserted in
// the middle shifts all of them.
const QStringList kToolbarCaptions = {QStringLiteral("查找"), QStringLiteral("添加"), QStringLiteral("删除"),
                                      QStringLiteral("保存"), QStringLiteral("打印"), QStringLiteral("重置"),
                                      QStringLiteral("退出")};

// Column 0 is the running number made by runQuery(); the others take the query's columns in their
// order, shifted by one. loadListed() relies on the payment number standing in column 1.
const QStringList kContractListHeaders = {
    QStringLiteral("序号"),     QStringLiteral("编号"),     QStringLiteral("供应商名称"), QStringLiteral("合同编号"),
    QStringLiteral("工地名称"), QStringLiteral("付款类别"), QStringLiteral("结算编号"),   QStringLiteral("付款方式"),
    QStringLiteral("付款金额"), QStringLiteral("大写"),     QStringLiteral("银行名称"),   QStringLiteral("银行账号"),
    QStringLiteral("票据号码"), QStringLiteral("备注"),     QStringLiteral("经办制单人"), QStringLiteral("付款日期"),
    QStringLiteral("审核状态"), QStringLiteral("审核人"),   QStringLiteral("审核日期"),   QStringLiteral("审核意见"),
    QStringLiteral("审核状态2"), QStringLiteral("审核人2"), QStringLiteral("审核日期2"),  QStringLiteral("审核意见2"),
    QStringLiteral("状态"),     QStringLiteral("级别")};
const QList<int> kContractListTwips = {1000, 1800, 1900, 1500, 1500, 1500, 3500, 2500, 2000, 2000, 1100};

// Editable because the window writes stored or picked texts with setEditText(), which has no
// effect on a combo box without an edit line. It also allows texts that are not among the items.
QComboBox* typedCombo(const QString& name, const QStringList& items = {})
{
    QComboBox* combo = common::makeComboBox(name, items);
    combo->setEditable(true);
    return combo;
}

QHBoxLayout* besideButton(QWidget* field, QWidget* button)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

QString listedCell(const QTableWidget* grid, int row, int column)
{
    // item() gives null for a cell that was never set, which counts as empty here.
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

ContractPaymentWindow::ContractPaymentWindow(platform::Db& db, platform::Prompter& prompter,
                                             const common::Session& session, ContractPaymentLinks links, QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links)),
      store_(db, session, PaymentBook::OnContract)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("供销合同付款登记"));
    tobarFk_ = common::makeToolbar(QStringLiteral("TobarFK"), kToolbarCaptions,
                                   [this](const QString& caption) { command(caption); });
    toolbar2_ = common::makeToolbar(QStringLiteral("Toolbar2"), {QStringLiteral("查询结果")}, [this](const QString&) {
        picture2_->show();
        picture2_->raise();
    });
    previous_ = common::makeButton(QStringLiteral("Command21"), QStringLiteral("上一条"));
    next_ = common::makeButton(QStringLiteral("Command22"), QStringLiteral("下一条"));
    previous_->hide();
    next_->hide();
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
    // Both panels share cell 0, 0, so the list covers the entry panel when it is shown and raised,
    // and hiding it uncovers the entry panel with its contents intact.
    panels->addWidget(picture1_, 0, 0);
    panels->addWidget(picture2_, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(panels, 1);

    // Stays hidden until the first find(); from then on it brings the list back after loadListed()
    // has hidden it.
    toolbar2_->hide();
    picture2_->hide();
    common::enableActions(tobarFk_, {1, 2, 5, 6, 7}, {3, 4});
    const QDate today = db_.serverToday();
    dtpFk_->setDate(today);
    for (QDateEdit* picker : dtp_)
        picker->setDate(today);
    // Connected after the first dates: the boxes start empty.
    connect(dtpFk_, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { txtFk_[9]->setText(date.toString(Qt::ISODate)); });
    // i is captured by value, since the loop variable is gone when the signal arrives.
    for (int i = 0; i < 2; ++i)
        connect(dtp_[size_t(i)], &QDateEdit::dateChanged, this,
                [this, i](const QDate& date) { txtFind_[size_t(i)]->setText(date.toString(Qt::ISODate)); });
    resize(1100, 640);
}

QWidget* ContractPaymentWindow::buildEntryPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("供销合同付款单"));
    panel->setObjectName(QStringLiteral("Picture1"));
    // The text boxes come first: the date picker below takes txtFk_[9], and the amount's handler
    // writes into txtFk_[3].
    for (int i = 0; i < 10; ++i) {
        txtFk_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtFK%1").arg(i));
        txtFk_[size_t(i)]->installEventFilter(this);
    }
    cmbFk_[0] = typedCombo(QStringLiteral("CmbFK0"));
    cmbFk_[1] = typedCombo(QStringLiteral("CmbFK1"));
    cmbFk_[2] = typedCombo(QStringLiteral("CmbFK2"));
    cmbFk_[3] = typedCombo(QStringLiteral("CmbFK3"), kPaymentClasses);
    cmbFk_[4] = typedCombo(QStringLiteral("CmbFK4"), kPaymentWays);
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
    // currentTextChanged also fires while the user types and when the program sets the text, so
    // the site follows the contract however it got there. Class and way use activated, which only
    // a user's choice fires; otherwise loadListed() would wipe the amount and bank through
    // chooseClass() when it sets the class.
    connect(cmbFk_[1], &QComboBox::currentTextChanged, this, [this](const QString&) { chooseContract(); });
    connect(cmbFk_[3], &QComboBox::activated, this, [this](int) { chooseClass(); });
    connect(cmbFk_[4], &QComboBox::activated, this, [this](int) { chooseWay(); });
    // Runs on each change of the amount, typed or set by the program, so the capitals follow
    // without a call of their own. Code that sets both boxes must therefore write the amount
    // first.
    connect(txtFk_[2], &QLineEdit::textChanged, this, [this](const QString& text) {
        txtFk_[3]->setText(common::AmountInChineseCapitals(text.trimmed(), prompter_) + QStringLiteral("元整"));
    });

    auto* cmdGys = common::makeButton(QStringLiteral("CmdGys"), QStringLiteral("..."));
    connect(cmdGys, &QPushButton::clicked, this, [this] { pickSupplier(); });
    cmdFind_ = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("..."));
    // Without a link, or when the picker returns nothing, both boxes are emptied, so bank and
    // account never come from two different choices.
    connect(cmdFind_, &QPushButton::clicked, this, [this] {
        const auto account = links_.pickBankAccount ? links_.pickBankAccount(*this) : std::nullopt;
        txtFk_[4]->setText(account ? account->first : QString());
        txtFk_[5]->setText(account ? account->second : QString());
    });
    cmdJsbh_ = common::makeButton(QStringLiteral("Cmdjsbh"), QStringLiteral("..."));
    cmdJsbh_->setEnabled(false);
    connect(cmdJsbh_, &QPushButton::clicked, this, [this] { pickSettlement(); });

    auto* grid = new QGridLayout;
    // Each pair takes two grid columns, the label at column * 2 and the field beside it: put(1, 2,
    // ...) uses grid columns 4 and 5. Where a layout is given it takes the field's place, so
    // callers then pass a null field.
    const auto put = [grid](int row, int column, const char* label, QWidget* field, QLayout* layout = nullptr) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, column * 2);
        if (layout)
            grid->addLayout(layout, row, column * 2 + 1);
        else
            grid->addWidget(field, row, column * 2 + 1);
    };
    put(0, 0, "供应商名称：", nullptr, besideButton(cmbFk_[0], cmdGys));
    put(0, 1, "供销合同编号：", cmbFk_[1]);
    put(0, 2, "付款编号：", txtFk_[0]);
    put(1, 0, "工地名称:", cmbFk_[2]);
    put(1, 1, "付款类别：", cmbFk_[3]);
    put(1, 2, "结算编号", nullptr, besideButton(txtFk_[1], cmdJsbh_));
    put(2, 0, "付款方式：", cmbFk_[4]);
    put(2, 1, "付款金额：", txtFk_[2]);
    put(2, 2, "金额大写:", txtFk_[3]);
    put(3, 0, "银行名称:", nullptr, besideButton(txtFk_[4], cmdFind_));
    put(3, 1, "银行帐号:", txtFk_[5]);
    put(4, 0, "票据编号:", txtFk_[6]);
    put(5, 0, "备注：", txtFk_[7]);
    put(6, 0, "经办制单人", txtFk_[8]);
    put(6, 1, "付款日期：", nullptr, besideButton(txtFk_[9], dtpFk_));

    frmSh_ = new QGroupBox;
    frmSh_->setObjectName(QStringLiteral("FrmSh"));
    auto* review = new QGridLayout(frmSh_);
    const char* reviewLabels[] = {"审核状态：", "审核人", "审核日期", "审核意见："};
    // Three pairs fit a row: boxes 0 to 2 land in row 0, and box 3, the opinion, gets 3 / 3 = 1
    // and 3 % 3 = 0, the start of row 1.
    for (int i = 0; i < 4; ++i) {
        txtSh_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtSh%1").arg(i));
        txtSh_[size_t(i)]->setReadOnly(true);
        review->addWidget(new QLabel(QString::fromUtf8(reviewLabels[i])), i / 3, (i % 3) * 2);
        review->addWidget(txtSh_[size_t(i)], i / 3, (i % 3) * 2 + 1);
    }
    frmSh_->hide();
    labSh_ = new QLabel;
    labSh_->setObjectName(QStringLiteral("LabSh"));

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(labSh_);
    layout->addLayout(grid);
    layout->addWidget(frmSh_);
    for (const char* note : {"注：1.当添加一个供应商付款时，支取金额将自动显示该供应商可付款的金额。",
                             "(1)付款类别为：应付，供应商可付款的金额=到货款金额*付款限额-已付款金额",
                             "(2)付款类别为：预付，供应商可付款的金额=(合同金额-已付款金额)*付款限额",
                             "(3)付款类别为：结算付款，供应商可付款的金额=结算未付款金额",
                             "2.如果付款方式为现金，那么银行、银行帐号和票据号码不用输入。"})
        layout->addWidget(new QLabel(QString::fromUtf8(note)));
    layout->addStretch();
    return panel;
}

QWidget* ContractPaymentWindow::buildListPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture2"));
    // A plain child widget paints no background of its own, so without this the entry panel
    // underneath would show through the gaps.
    panel->setAutoFillBackground(true);
    // Indexes run from 1 to 6, as find() and runQuery() use them. Boxes 4 and 5 have fixed items,
    // 1, 3 and 6 are filled on focus by refillOnFocus(), and 2 gets its text from the supplier
    // picker or by typing.
    for (int i : {1, 2, 3, 6})
        cmbFind_[size_t(i)] = typedCombo(QStringLiteral("Cmbfind%1").arg(i));
    cmbFind_[4] = typedCombo(QStringLiteral("Cmbfind4"), kPaymentClasses);
    cmbFind_[5] = typedCombo(QStringLiteral("Cmbfind5"), kPaymentWays);
    for (int i : {1, 3, 6})
        cmbFind_[size_t(i)]->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        txtFind_[size_t(i)] = common::makeTextBox(QStringLiteral("Txtfind%1").arg(i));
        dtp_[size_t(i)] = common::makeDatePicker(QStringLiteral("DTP%1").arg(i), txtFind_[size_t(i)]);
    }
    auto* cmdLoad2 = common::makeButton(QStringLiteral("CmdLoad2"), QStringLiteral("..."));
    connect(cmdLoad2, &QPushButton::clicked, this, [this] {
        const std::optional<QString> name = links_.pickSupplier ? links_.pickSupplier(*this) : std::nullopt;
        cmbFind_[2]->setEditText(name.value_or(QString()));
        // The contracts are refilled at once for the new supplier. The test is needed because
        // refillOnFocus() would answer an empty supplier with a message, even after a cancelled
        // pick.
        if (!cmbFind_[2]->currentText().isEmpty())
            refillOnFocus(cmbFind_[3]);
    });
    auto* run = common::makeButton(QStringLiteral("Button1"), QStringLiteral("查询"));
    connect(run, &QPushButton::clicked, this, [this] { runQuery(); });
    auto* close = common::makeButton(QStringLiteral("VsNetBut1"), QStringLiteral("×"));
    connect(close, &QPushButton::clicked, this, [this] { picture2_->hide(); });

    auto* conditions = new QGridLayout;
    // Each condition takes three grid columns, for label, field and an optional button. Four
    // conditions fill columns 0 to 11, which is why the query and close buttons are put in column
    // 12.
    const auto put = [conditions](int row, int column, const char* label, QWidget* field, QWidget* extra = nullptr) {
        conditions->addWidget(new QLabel(QString::fromUtf8(label)), row, column * 3);
        conditions->addWidget(field, row, column * 3 + 1);
        if (extra)
            conditions->addWidget(extra, row, column * 3 + 2);
    };
    put(0, 0, "供应商名称：", cmbFind_[2], cmdLoad2);
    put(0, 1, "付款单编号：", cmbFind_[1]);
    put(0, 2, "供销合同编号：", cmbFind_[3]);
    put(0, 3, "付款类别：", cmbFind_[4]);
    put(1, 0, "付款方式：", cmbFind_[5]);
    put(1, 1, "经办制单人：", cmbFind_[6]);
    put(1, 2, "开始日期：", txtFind_[0], dtp_[0]);
    put(1, 3, "结束日期：", txtFind_[1], dtp_[1]);
    conditions->addWidget(run, 1, 12);
    conditions->addWidget(close, 0, 12, Qt::AlignRight);

    msf_ = common::makeListGrid(QStringLiteral("MSF"), kContractListHeaders, kContractListTwips);
    connect(msf_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { loadListed(row); });
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(conditions);
    layout->addWidget(msf_, 1);
    layout->addWidget(new QLabel(QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细")));
    return panel;
}

void ContractPaymentWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

bool ContractPaymentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the user's own moves check a field: the focus leaving for a
    // message box and coming back when it closes must not ask again.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && common::isUsersFocusMove(*event)) {
        const bool in = event->type() == QEvent::FocusIn;
        const auto isEntry = [&](QWidget* w) { return w == watched; };
        if (std::any_of(txtFk_.begin(), txtFk_.end(), isEntry) || std::any_of(cmbFk_.begin(), cmbFk_.end(), isEntry))
            common::shadeForFocus(static_cast<QWidget*>(watched), in);
        // Entering the amount may propose a figure, leaving it checks the figure. The cast to void
        // drops checkAmount()'s result, because both arms of the conditional need the same type.
        if (watched == txtFk_[2])
            in ? enterAmount() : void(checkAmount());
        else if (in && (watched == cmbFk_[1] || watched == cmbFk_[3] || watched == cmbFk_[4]))
            checkOrder(watched);
        else if (in && (watched == cmbFind_[1] || watched == cmbFind_[3] || watched == cmbFind_[6]))
            refillOnFocus(watched);
    }
    // The base class's answer is passed on, so the watched widget still handles its own focus
    // event.
    return QDialog::eventFilter(watched, event);
}

void ContractPaymentWindow::command(const QString& caption)
{
    // The review box belongs to a payment on show, so each command hides it first; showReview()
    // decides again when one is loaded.
    frmSh_->hide();
    // An unknown caption gives indexOf() -1, hence 0, and ends in the default branch.
    switch (kToolbarCaptions.indexOf(caption) + 1) {
    case 1:
        find();
        break;
    case 2:
        add();
        break;
    case 3:
        removeShown();
        break;
    case 4:
        save();
        break;
    case 5:
        print();
        break;
    case 6:
        previous_->hide();
        next_->hide();
        // Set before resetEntry(), which enables the whole toolbar: with mode 0, save() and
        // removeShown() return at once although their buttons can be pressed.
        formMode_ = 0;
        resetEntry();
        break;
    case 7:
        reject();
        break;
    default:
        break;
    }
}

void ContractPaymentWindow::find()
{
    previous_->hide();
    next_->hide();
    // Only the conditions are cleared; the rows of the last query stay in the grid until
    // runQuery() replaces them.
    for (int i = 1; i <= 6; ++i)
        cmbFind_[size_t(i)]->setEditText(QString());
    for (QLineEdit* date : txtFind_)
        date->clear();
    picture2_->show();
    picture2_->raise();
    toolbar2_->show();
}

void ContractPaymentWindow::add()
{
    formMode_ = 1;
    for (QLineEdit* field : txtFk_)
        field->clear();
    for (QComboBox* combo : cmbFk_)
        combo->setEditText(QString());
    previous_->hide();
    next_->hide();
    labSh_->clear();
    // A new payment has no stored version and no earlier amount. With oldAmount_ at 0,
    // enterAmount() and checkAmount() subtract nothing from the store's figure; a value left from
    // a shown payment would lower it.
    shownVersion_.clear();
    oldAmount_ = 0;
    dtpFk_->setDate(db_.serverToday());
    // dateChanged fires only when the date differs. If the picker already stood on today, the box
    // cleared above would stay empty without this line.
    txtFk_[9]->setText(dtpFk_->date().toString(Qt::ISODate));
    txtFk_[8]->setText(session_.personName);
    // Only a preview for the user: paymentOnPanel() sends an empty number for a new payment, and
    // save() shows the one the store returns. A failed read leaves the box empty.
    txtFk_[0]->setText(common::readOr([&] { return store_.previewNumber(); }, QString()));
    // While a new payment is being entered only 保存 and 重置 can be pressed, so the entry ends by a
    // save or a reset.
    common::enableActions(tobarFk_, {4, 6}, {1, 2, 3, 5, 7});
    pickSupplier();
}

void ContractPaymentWindow::pickSupplier()
{
    const std::optional<QString> name = links_.pickSupplier ? links_.pickSupplier(*this) : std::nullopt;
    // A cancelled pick empties the supplier and returns below, leaving the contract and its list
    // as they were.
    cmbFk_[0]->setEditText(name.value_or(QString()));
    const QString supplier = cmbFk_[0]->currentText().trimmed();
    if (supplier.isEmpty())
        return;
    // Replacing the items can change the edit text, so the contract is kept aside and put back,
    // even if the new supplier's list does not contain it.
    const QString typed = cmbFk_[1]->currentText();
    common::replaceItems(cmbFk_[1], common::readOr([&] { return store_.contractsOf(supplier); }, QStringList()));
    cmbFk_[1]->setEditText(typed);
}

// Runs for each change of the contract text, so a number typed by hand is looked up at every key.
// A failed read empties the site.
void ContractPaymentWindow::chooseContract()
{
    const QString contract = cmbFk_[1]->currentText().trimmed();
    cmbFk_[2]->setEditText(common::readOr([&] { return store_.contractSite(contract); }, QString()));
}

void ContractPaymentWindow::chooseClass()
{
    // These values depend on the class and would be wrong under another one. The amount stands
    // before the capitals on purpose: clearing it makes its handler write new capitals, which the
    // next step then removes.
    for (QLineEdit* field : {txtFk_[1], txtFk_[2], txtFk_[3], txtFk_[4], txtFk_[5]})
        field->clear();
    cmbFk_[4]->setEditText(QString());
    const QString paymentClass = cmbFk_[3]->currentText().trimmed();
    if (paymentClass == kSettlementPayment) {
        cmdJsbh_->setEnabled(true);
        pickSettlement();
    } else if (paymentClass == kPrepayment) {
        // Only informs the user that the contract is settled; the chosen class stays in the box.
        const QString contract = cmbFk_[1]->currentText().trimmed();
        if (common::readOr([&] { return store_.contractSettled(contract); }, false))
            prompter_.tell(SupplierPaymentStore::kSettledNoPrepayment);
    } else {
        cmdJsbh_->setEnabled(false);
    }
}

void ContractPaymentWindow::chooseWay()
{
    // Any way other than 现金 counts as a bank payment, including an empty or freely typed one. For
    // cash the bank and account are emptied before they are locked, so no hidden account is saved;
    // the bill number is left alone.
    const bool bank = cmbFk_[4]->currentText().trimmed() != kCashWay;
    if (!bank) {
        txtFk_[4]->clear();
        txtFk_[5]->clear();
    }
    txtFk_[4]->setEnabled(bank);
    txtFk_[5]->setEnabled(bank);
    cmdFind_->setEnabled(bank);
}

void ContractPaymentWindow::checkOrder(QObject* watched)
{
    // Called when the focus enters the contract, class or way; it tells what is missing above but
    // does not move the focus. The way needs the four boxes before it, hence end() - 1, which
    // leaves out the way itself. With a supplier but no contract, entering the class gives
    // kContractFirst.
    const bool noSupplier = cmbFk_[0]->currentText().trimmed().isEmpty();
    if (watched == cmbFk_[1] && noSupplier)
        prompter_.tell(kSupplierFirst);
    else if (watched == cmbFk_[3] && noSupplier)
        prompter_.tell(kSupplierFirst);
    else if (watched == cmbFk_[3] && cmbFk_[1]->currentText().trimmed().isEmpty())
        prompter_.tell(kContractFirst);
    else if (watched == cmbFk_[4]
             && std::any_of(cmbFk_.begin(), cmbFk_.end() - 1, [](QComboBox* c) { return c->currentText().isEmpty(); }))
        prompter_.tell(kAboveFirst);
}

void ContractPaymentWindow::pickSettlement()
{
    if (!links_.pickSettlement)
        return;
    const std::optional<SettlementToPay> picked =
        links_.pickSettlement(*this, {cmbFk_[0]->currentText(), cmbFk_[1]->currentText()});
    // Setting the amount to the settlement's rest also rewrites the capitals through textChanged.
    if (picked) {
        txtFk_[1]->setText(picked->number);
        txtFk_[2]->setText(picked->rest);
    }
    // A settlement with nothing left is not kept: a rest of 0 clears its number, so enterAmount()
    // asks for a settlement again when the amount is entered.
    if (common::leadingNumber(txtFk_[2]->text().trimmed()) <= 0) {
        txtFk_[1]->clear();
        prompter_.inform(QString(), SupplierPaymentStore::kSettlementPaid);
    }
}

// Entering the amount proposes what a new "应付" may still be paid.
void ContractPaymentWindow::enterAmount()
{
    if (formMode_ != 1 && formMode_ != 2)
        return;
    // Contract, site and class must be there before a limit can be worked out. The first empty one
    // gets the focus and ends the step, so the user sees one message at a time.
    for (int i : {1, 2, 3}) {
        if (cmbFk_[size_t(i)]->currentText().trimmed().isEmpty()) {
            prompter_.tell(SupplierPaymentStore::kIncomplete);
            cmbFk_[size_t(i)]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    const QString paymentClass = cmbFk_[3]->currentText().trimmed();
    if (paymentClass == kPrepayment)
        return;
    // The amount of a settlement comes from pickSettlement(), so nothing is proposed here; a
    // missing settlement number opens the picker.
    if (paymentClass == kSettlementPayment) {
        if (txtFk_[1]->text().isEmpty()) {
            prompter_.tell(SupplierPaymentStore::kNoSettlement);
            pickSettlement();
        }
        return;
    }
    double payable = 0;
    const SupplierPayment p = paymentOnPanel();
    // A failed read proposes nothing and leaves the amount as it is.
    if (!common::tryDb([&] { payable = store_.contractPayable(p.supplier, p.contract, p.number); }))
        return;
    payable -= oldAmount_;
    if (payable <= 0)
        prompter_.tell(SupplierPaymentStore::kNothingLeftToPay);
    // Only a new payment gets the proposal, for example 1250.5 as 1250.50; a stored one keeps its
    // own amount when the user merely enters the box.
    if (formMode_ == 1)
        txtFk_[2]->setText(common::formatNumber(payable, QStringLiteral("##0.00")));
}

// Leaving the amount, and 保存, refuse more than may be paid; the store
// checks again under the contract's lock when it saves.
bool ContractPaymentWindow::checkAmount()
{
    // Without a payment in work there is nothing to check, and the last answer stands.
    if (formMode_ != 1 && formMode_ != 2)
        return amountAllowed_;
    const SupplierPayment p = paymentOnPanel();
    std::optional<double> allowed;
    // If the limit cannot be read the amount counts as refused, so save() stops too.
    if (!common::tryDb([&] { allowed = store_.allowedAmount(p); }))
        return amountAllowed_ = false;
    // An empty allowed means that no limit applies, and the amount passes.
    if (!allowed || !SupplierPaymentStore::exceeds(common::leadingNumber(p.amount.trimmed()), *allowed))
        return amountAllowed_ = true;
    prompter_.tell(SupplierPaymentStore::kOverLimit.arg(common::plainNumber(*allowed)));
    // The box is overwritten with the allowed figure: in a new payment, 600 typed against 500
    // becomes 500. A settlement keeps what was typed, to be corrected by hand. Either way the
    // answer is false, so a save has to be started again with the new amount.
    if (p.paymentClass.trimmed() != kSettlementPayment)
        txtFk_[2]->setText(common::plainNumber(*allowed - oldAmount_));
    // This can run while the focus is still leaving the box. Setting it back at once would be
    // undone when the next widget takes the focus, so it waits for the event loop.
    QTimer::singleShot(0, this, [this] { txtFk_[2]->setFocus(Qt::OtherFocusReason); });
    return amountAllowed_ = false;
}

// Gathers the panel for the limit check, the field check and the save. A new payment goes without
// number and version, since the number on show is only a preview; a stored one carries both. A
// date text that is not ISO gives an invalid QDate. The maker is not read from the panel.
SupplierPayment ContractPaymentWindow::paymentOnPanel() const
{
    SupplierPayment p;
    p.number = formMode_ == 1 ? QString() : txtFk_[0]->text().trimmed();
    p.version = formMode_ == 1 ? QString() : shownVersion_;
    p.supplier = cmbFk_[0]->currentText();
    p.contract = cmbFk_[1]->currentText();
    p.site = cmbFk_[2]->currentText();
    p.paymentClass = cmbFk_[3]->currentText();
    p.settlement = txtFk_[1]->text();
    p.way = cmbFk_[4]->currentText();
    p.amount = txtFk_[2]->text();
    p.capitals = txtFk_[3]->text();
    p.bank = txtFk_[4]->text();
    p.account = txtFk_[5]->text();
    p.bill = txtFk_[6]->text();
    p.remark = txtFk_[7]->text();
    p.date = QDate::fromString(txtFk_[9]->text().trimmed(), Qt::ISODate);
    return p;
}

// Leads the user to the box a refusal names. An unknown field, or a box that is disabled and could
// not take the focus, leaves the focus where it is. The date goes to the picker, because its text
// box is locked.
void ContractPaymentWindow::focusField(const QString& field)
{
    namespace F = payment_field;
    QWidget* target = field == F::kContract ? static_cast<QWidget*>(cmbFk_[1])
                      : field == F::kClass  ? static_cast<QWidget*>(cmbFk_[3])
                      : field == F::kWay    ? static_cast<QWidget*>(cmbFk_[4])
                      : field == F::kAmount ? static_cast<QWidget*>(txtFk_[2])
                      : field == F::kRemark ? static_cast<QWidget*>(txtFk_[7])
                      : field == F::kDate   ? static_cast<QWidget*>(dtpFk_)
                                            : nullptr;
    if (target && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void ContractPaymentWindow::save()
{
    if (formMode_ != 1 && formMode_ != 2)
        return;
    // Comes before the panel is read: it can rewrite the amount, but then returns false, so the
    // payment below always holds an amount that passed.
    if (!checkAmount())
        return;
    SupplierPayment payment = paymentOnPanel();
    // Checks that need only the payment itself run before the store is asked; both refusals are
    // shown the same way and leave the panel filled for correction.
    if (auto refusal = SupplierPaymentStore::check(payment, PaymentBook::OnContract)) {
        common::tellRefusal(prompter_, *refusal);
        focusField(refusal->field);
        return;
    }
    const common::SaveOutcome outcome = store_.save(payment);
    if (!outcome.saved()) {
        common::tellRefusal(prompter_, outcome.refusal);
        focusField(outcome.refusal.field);
        return;
    }
    txtFk_[0]->setText(outcome.number);
    // The payment is stored now, so a second 保存 must not write it again; this also holds while the
    // print question is open.
    formMode_ = 0;
    // Level 0 can be printed right away. For any other level voucherNumber_ is emptied, so 打印
    // answers with kChoosePaymentToPrint instead of printing the payment shown before.
    if (outcome.level == 0) {
        voucherNumber_ = outcome.number;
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
void ContractPaymentWindow::removeShown()
{
    if (formMode_ != 2 || txtFk_[0]->text().trimmed().isEmpty())
        return;
    if (!prompter_.confirm(kAskDelete))
        return;
    // The version read by loadListed() goes along, so that the store can compare it with the row.
    // A refusal leaves the payment on the panel.
    const common::WriteOutcome outcome = store_.removePayment(txtFk_[0]->text(), shownVersion_);
    if (!outcome.ok) {
        common::tellRefusal(prompter_, outcome.refusal);
        return;
    }
    // Neither 1 nor 2, so saving, a second delete and the amount checks all return early until the
    // next add or load.
    formMode_ = 3;
    voucherNumber_.clear();
    resetEntry();
}

// The voucher of the payment shown or just saved, from its stored row and
// only while it is effective.
void ContractPaymentWindow::print()
{
    // No number, a vanished payment and a failed read all end as an empty value and get the same
    // message. The row is read again because its state may have changed since it was shown.
    const std::optional<ShownPayment> stored =
        voucherNumber_.isEmpty() ? std::nullopt
                                 : common::readOr([&] { return store_.shown(voucherNumber_); }, std::optional<ShownPayment>());
    if (!stored || !stored->effective) {
        prompter_.tell(kChoosePaymentToPrint);
        return;
    }
    if (links_.printVoucher)
        links_.printVoucher(*this, voucherNumber_, printOutput_);
}

// Empties the panel and enables the whole toolbar but does not touch formMode_, so callers set the
// mode first. toolbar2_ stays, and with it the way back to the list.
void ContractPaymentWindow::resetEntry()
{
    for (QLineEdit* field : txtFk_)
        field->clear();
    for (QComboBox* combo : cmbFk_)
        combo->setEditText(QString());
    common::enableActions(tobarFk_, {1, 2, 3, 4, 5, 6, 7}, {});
    labSh_->clear();
    labSh_->hide();
    picture2_->hide();
}

void ContractPaymentWindow::runQuery()
{
    // Emptied first, so a bad date, a failed read or an empty result leaves no rows of an earlier
    // query behind.
    msf_->setRowCount(0);
    PaymentQuery q;
    q.number = cmbFind_[1]->currentText();
    q.supplier = cmbFind_[2]->currentText();
    q.contract = cmbFind_[3]->currentText();
    q.paymentClass = cmbFind_[4]->currentText();
    q.way = cmbFind_[5]->currentText();
    q.maker = cmbFind_[6]->currentText();
    // An empty text and a text such as 2024-13-01 both give an invalid date. The test below tells
    // them apart: empty means no bound, anything else stops the query.
    q.from = QDate::fromString(txtFind_[0]->text().trimmed(), Qt::ISODate);
    q.to = QDate::fromString(txtFind_[1]->text().trimmed(), Qt::ISODate);
    // A date text that is no date finds nothing, as a failed query would.
    if ((!txtFind_[0]->text().trimmed().isEmpty() && !q.from.isValid())
        || (!txtFind_[1]->text().trimmed().isEmpty() && !q.to.isValid()))
        return;
    platform::Rows rows;
    if (!common::tryDb([&] { rows = store_.query(q); }))
        return;
    if (rows.isEmpty()) {
        prompter_.tell(kNothingFound);
        return;
    }
    msf_->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        msf_->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        // Query column c goes to grid column c + 1, because column 0 holds the running number.
        for (int c = 0; c < rows.columnCount(); ++c)
            msf_->setItem(r, c + 1, new QTableWidgetItem(common::fieldText(rows.at(r, c))));
    }
}

void ContractPaymentWindow::refillOnFocus(QObject* watched)
{
    auto* combo = static_cast<QComboBox*>(watched);
    const QString supplier = cmbFind_[2]->currentText().trimmed();
    QStringList items;
    // The makers do not depend on a supplier, so they are tested before the supplier is asked for;
    // numbers and contracts are listed for one supplier only.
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
    // What the user typed survives the new items, even if it is not among them.
    const QString typed = combo->currentText();
    common::replaceItems(combo, items);
    combo->setEditText(typed);
}

// The payment is read again: the panel shows it as stored, with the
// version a change or delete carries.
void ContractPaymentWindow::loadListed(int row)
{
    // Calls come from a double click and from step(); a row outside the present grid is ignored.
    if (row < 0 || row >= msf_->rowCount())
        return;
    const QString number = listedCell(msf_, row, 1);
    const std::optional<ShownPayment> shown =
        common::readOr([&] { return store_.shown(number); }, std::optional<ShownPayment>());
    // A deleted payment and a failed read look alike here. The panel, formMode_ and listRow_ keep
    // the payment shown before.
    if (!shown) {
        prompter_.tell(common::kStaleDocument);
        return;
    }
    const SupplierPayment& p = shown->payment;
    txtFk_[0]->setText(p.number);
    cmbFk_[0]->setEditText(p.supplier);
    {
        // Keeps chooseContract() from reading the contract's site; the site stored with the
        // payment is set below instead.
        const QSignalBlocker blocker(cmbFk_[1]);
        cmbFk_[1]->setEditText(p.contract);
    }
    cmbFk_[2]->setEditText(p.site);
    cmbFk_[3]->setEditText(p.paymentClass);
    txtFk_[1]->setText(p.settlement);
    cmbFk_[4]->setEditText(p.way);
    // The amount's handler writes computed capitals, which the stored ones then replace; in the
    // other order the stored text would be lost.
    txtFk_[2]->setText(p.amount);
    txtFk_[3]->setText(p.capitals);
    txtFk_[4]->setText(p.bank);
    txtFk_[5]->setText(p.account);
    txtFk_[6]->setText(p.bill);
    txtFk_[7]->setText(p.remark);
    txtFk_[8]->setText(shown->maker);
    // The picker comes before the box, since dateChanged writes the box too. An invalid date
    // leaves the picker alone and gives an empty text.
    if (p.date.isValid())
        dtpFk_->setDate(p.date);
    txtFk_[9]->setText(p.date.toString(Qt::ISODate));
    shownVersion_ = p.version;
    // What the limit of an "应付" already counts of it, whatever its state.
    oldAmount_ = common::leadingNumber(p.amount);
    voucherNumber_ = shown->effective ? p.number : QString();
    showReview(*shown);
    picture2_->hide();
    formMode_ = 2;
    listRow_ = row;
    // Stepping makes sense from two rows on; with a single one both buttons stay hidden.
    previous_->setVisible(msf_->rowCount() >= 2);
    next_->setVisible(msf_->rowCount() >= 2);
}

void ContractPaymentWindow::showReview(const ShownPayment& s)
{
    const ShownReview review = shownReview(s);
    txtSh_[0]->setText(review.state);
    txtSh_[1]->setText(review.reviewer);
    txtSh_[2]->setText(review.date);
    txtSh_[3]->setText(review.opinion);
    labSh_->setText(review.stamp);
    labSh_->show();
    frmSh_->setVisible(review.shown);
    // 删除 and 保存 follow the user's right to change this payment, 打印 follows its being effective.
    // The first list of each call switches on and the second off; the other buttons keep their
    // state.
    const bool changeable = mayChange(s, session_);
    common::enableActions(tobarFk_, changeable ? QList<int>{3, 4} : QList<int>{}, changeable ? QList<int>{} : QList<int>{3, 4});
    common::enableActions(tobarFk_, s.effective ? QList<int>{5} : QList<int>{}, s.effective ? QList<int>{} : QList<int>{5});
}

void ContractPaymentWindow::step(int by)
{
    // Row numbers count from 0: with three rows, going forward from listRow_ 2 meets rowCount() -
    // 1 = 2 and gives kLast. listRow_ itself moves only when loadListed() succeeds.
    if (by < 0 && listRow_ <= 0) {
        prompter_.tell(kFirst);
        return;
    }
    if (by > 0 && listRow_ >= msf_->rowCount() - 1) {
        prompter_.tell(kLast);
        return;
    }
    msf_->setCurrentCell(listRow_ + by, 1);
    loadListed(listRow_ + by);
}

} // namespace suppliers
