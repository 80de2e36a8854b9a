/*
 * Lets a user settle one supplier contract, look up a stored settlement, delete it and print it.
 * Toolbar captions arrive in command(). For a new entry the supplier pick fills the contract list,
 * the contract choice loads figures from the store, and any change of the amount box sets the paid
 * flag, payment fields and capitals. shownSettlement() then gathers the boxes into the record the
 * store checks and saves. settleMode_ decides whether 结算 may run, shownOpenRows_ carries the rows'
 * fingerprint from the choice to the save, and voucherNumber_ names the sheet to print.
 */
#include "purchasing/purchase_contract_settlement_window.h"

#include "common/chinese_amount.h"
#include "common/document_numbers.h"
#include "common/fund_ledger.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "suppliers/supplier_reports.h"
#include "ui/figure_boxes.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace purchasing {

// Built on the supplier payment and settlement windows and their stores.
using namespace suppliers;

namespace {

namespace C = settlement_cell;
namespace F = purchase_contract_settlement_field;

// The numbers follow the caption list given to the base class in the constructor, counted from 1:
// 查找 is 1, 退出 is 7. enableActions() is called with them, so captions and values must be reordered
// together.
enum Button { Find = 1, Add, Delete, Settle, Print, Reset, Exit };

const int kGridLineRows = 49;
// Both texts also stand in the store's kPaidFlags. The flag box offers them and amountChanged()
// writes them, so the two places must keep the same wording.
const QString kPaid = QStringLiteral("已付");
const QString kUnpaid = QStringLiteral("未付");

// Editable, because load() and chooseContract() write texts that need not be in the list, such as
// a site name. The text starts blank so that no entry looks chosen.
QComboBox* contractCombo(const QString& name, const QStringList& items = {})
{
    QComboBox* combo = common::makeComboBox(name, items);
    combo->setEditable(true);
    combo->setEditText(QString());
    return combo;
}

QString amountText(double value)
{
    return common::plainNumber(value);
}

} // namespace

PurchaseContractSettlementWindow::PurchaseContractSettlementWindow(platform::Db& db, platform::Prompter& prompter,
                                                   const common::Session& session, PurchaseContractSettlementLinks links,
                                                   QWidget* parent)
    : SettlementForm({names::window::kPurchaseContractSettlements, QStringLiteral("供销合同结算管理"),
                      QStringLiteral("TobarFK"),
                      {QStringLiteral("查找"), QStringLiteral("添加"), QStringLiteral("删除"), QStringLiteral("结算"),
                       QStringLiteral("打印"), QStringLiteral("重置"), QStringLiteral("退出")},
                      QStringLiteral("供销合同结算单"), true},
                     db, prompter, session, parent)
    , links_(std::move(links))
{
    // buildFields() creates dtpFk_ and the other widgets, so it has to run before the picker is
    // used below.
    layOut(buildFields(), 1);
    endEntry();
    {
        // Without the blocker, dateChanged would copy today's date into the date box, though no
        // entry has been started yet.
        const QSignalBlocker blocker(dtpFk_);
        dtpFk_->setDate(db_.serverToday());
    }
    resize(900, 720);
}

QWidget* PurchaseContractSettlementWindow::buildFields()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture1"));
    for (int i = 0; i < 5; ++i) {
        // The object names equal the texts in purchase_contract_settlement_field, and focusField()
        // looks a widget up by them. A changed name or index would break that match.
        cmbFk_[size_t(i)] = contractCombo(QStringLiteral("CmbFK%1").arg(i));
        cmbFk_[size_t(i)]->installEventFilter(this);
    }
    common::replaceItems(cmbFk_[3], {kPaid, kUnpaid});
    common::replaceItems(cmbFk_[4], common::kPaymentWays);
    // Filling an empty QComboBox makes its first entry current, so both texts are blanked again
    // after their lists are set. Otherwise 已付 could stand there before any amount is known.
    cmbFk_[3]->setEditText(QString());
    cmbFk_[4]->setEditText(QString());
    // activated comes from a choice by the user and not from setEditText(), so load() can write a
    // settled contract here without starting chooseContract().
    connect(cmbFk_[1], &QComboBox::activated, this, [this](int) { chooseContract(); });
    // Any way but cash opens the bank picker. pickBank_ is created further down, which is fine
    // because the lambda reads it only when an entry is activated.
    connect(cmbFk_[4], &QComboBox::activated, this, [this](int) {
        if (platform::trimmedText(cmbFk_[4]->currentText()) != QStringLiteral("现金"))
            pickBank_->setEnabled(true);
    });
    for (int i = 0; i < 11; ++i) {
        txtFk_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtFK%1").arg(i));
        txtFk_[size_t(i)]->installEventFilter(this);
    }
    txtFk_[8]->setMaxLength(100);
    // The figures the settlement is checked against, as the user may type them over.
    common::declareFigure(*txtFk_[2], {QStringLiteral("实际到货总金额"), F::kActual, true});
    common::declareFigure(*txtFk_[3], {QStringLiteral("已付款金额(包括预付)"), F::kPaid, true});
    common::declareFigure(*txtFk_[4], {QStringLiteral("结算金额"), F::kAmount, true});
    // textChanged also fires for setText(), so loaded and computed amounts take the same path as
    // typed ones. amountChanged() uses pickBank_, so nothing may write to this box before that
    // button exists.
    connect(txtFk_[4], &QLineEdit::textChanged, this, [this] { amountChanged(); });
    dtpFk_ = common::makeDatePicker(QStringLiteral("DTPFK"));
    // The copy goes one way, from picker to text box. The text box is what shownSettlement()
    // reads, and a date typed there does not move the picker.
    connect(dtpFk_, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { txtFk_[10]->setText(date.toString(QStringLiteral("yyyy-MM-dd"))); });
    auto* pickSupplierButton = common::makeButton(QStringLiteral("CmdGys"), QStringLiteral("..."));
    connect(pickSupplierButton, &QPushButton::clicked, this, [this] { pickSupplier(); });
    pickBank_ = common::makeButton(QStringLiteral("Cmdjsbh"), QStringLiteral("..."));
    connect(pickBank_, &QPushButton::clicked, this, [this] { pickBank(); });
    // The index is what printDetail() receives: 0 prints the payments and sits beside the paid
    // figure, 1 prints the deliveries and sits beside the delivered total.
    QPushButton* details[2] = {common::makeButton(QStringLiteral("CmdJS0"), QStringLiteral("付款明细")),
                               common::makeButton(QStringLiteral("CmdJS1"), QStringLiteral("入库明细"))};
    for (int i = 0; i < 2; ++i)
        connect(details[i], &QPushButton::clicked, this, [this, i] { printDetail(i); });
    // showLines() fills these twelve columns by position, so a column added or moved here needs
    // the same change in its cell list and in the widths.
    grid_ = common::makeGrid(QStringLiteral("MSH"),
                             {QStringLiteral("序号"), QStringLiteral("类别"), QStringLiteral("二级类"), QStringLiteral("品名"),
                              QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("合同数量"),
                              QStringLiteral("合同单价"), QStringLiteral("合同金额"), QStringLiteral("实际数量"),
                              QStringLiteral("实际单价"), QStringLiteral("实际金额")},
                             {500, 700, 1100, 1300, 1300, 500, 900, 900, 1200, 900, 900, 1200});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* form = new QGridLayout;
    // Each field takes two grid columns: c = 0 puts the label in column 0 and the box in 1, c = 1
    // uses columns 2 and 3. A button shares the box's cell.
    const auto row = [form](int r, int c, const char* label, QWidget* field, QWidget* button = nullptr) {
        form->addWidget(new QLabel(QString::fromUtf8(label)), r, c * 2);
        auto* box = new QHBoxLayout;
        box->addWidget(field, 1);
        if (button)
            box->addWidget(button);
        form->addLayout(box, r, c * 2 + 1);
    };
    row(0, 0, "供应商名称：", cmbFk_[0], pickSupplierButton);
    row(0, 1, "供销合同编号：", cmbFk_[1]);
    row(1, 0, "结算编号：", txtFk_[0]);
    row(1, 1, "工地名称：", cmbFk_[2]);
    row(2, 0, "合同总金额：", txtFk_[1]);
    row(2, 1, "实际到货总金额：", txtFk_[2], details[1]);
    row(3, 0, "已付款金额(包括预付)：", txtFk_[3], details[0]);
    row(3, 1, "结算金额：", txtFk_[4]);
    row(4, 0, "结算金额大写：", txtFk_[5]);
    row(4, 1, "结算付款状态：", cmbFk_[3]);
    row(5, 0, "付款方式：", cmbFk_[4]);
    row(5, 1, "银行名称:", txtFk_[6], pickBank_);
    row(6, 0, "银行帐号：", txtFk_[7]);
    row(6, 1, "经办制单人：", txtFk_[9]);
    row(7, 0, "结算日期：", txtFk_[10], dtpFk_);
    row(7, 1, "备注：", txtFk_[8]);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("合同材料列表:")));
    layout->addWidget(grid_, 1);
    return panel;
}

bool PurchaseContractSettlementWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool in = event->type() == QEvent::FocusIn;
    if (in || event->type() == QEvent::FocusOut) {
        if (auto* field = qobject_cast<QWidget*>(watched))
            common::shadeForFocus(field, in);
    }
    // A prompt takes the focus and gives it back, which brings further focus events here.
    // refocusing_ is set around each prompt so that they do not raise the same message again.
    if (in && !refocusing_ && common::isUsersFocusMove(*event)) {
        if (watched == cmbFk_[1] && common::isBlank(cmbFk_[0]->currentText())) {
            refocusing_ = true;
            prompter_.tell(kNoSupplierForContract);
            refocusing_ = false;
        } else if (watched == txtFk_[5]) {
            if (common::isBlank(txtFk_[4]->text())) {
                refocusing_ = true;
                prompter_.tell(kEnterAmount);
                txtFk_[4]->setFocus();
                refocusing_ = false;
            } else {
                // The capitals are worked out afresh on entering their box, which replaces
                // anything typed over them since the amount last changed.
                txtFk_[5]->setText(common::AmountInChineseCapitals(platform::trimmedText(txtFk_[4]->text()), prompter_)
                                   + QStringLiteral("元整"));
            }
        }
    }
    // The event is passed on and not consumed, so the field still gets its focus even after a
    // prompt.
    return QDialog::eventFilter(watched, event);
}

// Dispatch is by the caption's text, so each string here must equal one in the constructor's list;
// a caption that matches none does nothing.
void PurchaseContractSettlementWindow::command(const QString& caption)
{
    if (caption == QStringLiteral("查找"))
        query(links_.querySettlement);
    else if (caption == QStringLiteral("添加"))
        startSettlement();
    else if (caption == QStringLiteral("删除"))
        deleteSettlement();
    else if (caption == QStringLiteral("结算"))
        settle();
    else if (caption == QStringLiteral("打印"))
        printVoucher();
    else if (caption == QStringLiteral("重置"))
        endEntry();
    else if (caption == QStringLiteral("退出"))
        reject();
}

// The supplier, then his open contracts of every site; a pick closed
// without a choice empties the supplier and leaves the contract list.
void PurchaseContractSettlementWindow::pickSupplier()
{
    const std::optional<QString> name = links_.pickSupplier ? links_.pickSupplier(*this) : std::nullopt;
    cmbFk_[0]->setEditText(name.value_or(QString()));
    const QString supplier = platform::trimmedText(cmbFk_[0]->currentText());
    if (supplier.isEmpty())
        return;
    const QStringList contracts =
        common::readOr([&] { return PurchaseContractSettlementStore(db_, session_).openContracts(supplier); }, QStringList());
    common::replaceItems(cmbFk_[1], contracts);
    // The contract stays blank after the list is filled: the user has to choose one, since only
    // that choice loads the lines and figures.
    cmbFk_[1]->setEditText(QString());
}

void PurchaseContractSettlementWindow::pickBank()
{
    // The pair holds the bank name first and the account number second. Closing the picker without
    // a choice empties both boxes.
    const auto account = links_.pickBankAccount ? links_.pickBankAccount(*this) : std::nullopt;
    txtFk_[6]->setText(account ? account->first : QString());
    txtFk_[7]->setText(account ? account->second : QString());
}

// Steps run from refusal to figures. A contract already settled stops before any box changes; a
// pending payment stops after the lines, contract total and delivered total are shown, but before
// the paid figure, the amount and the fingerprint are written.
void PurchaseContractSettlementWindow::chooseContract()
{
    PurchaseContractSettlementStore store(db_, session_);
    const QString contract = platform::trimmedText(cmbFk_[1]->currentText());
    const std::optional<QString> refusal = common::readOr([&] { return store.choiceRefusal(contract); },
                                                          std::optional<QString>());
    if (refusal) {
        prompter_.tell(*refusal);
        cmbFk_[1]->setFocus();
        return;
    }
    cmbFk_[2]->setEditText(common::readOr([&] { return store.siteOf(contract); }, QString()));
    // Nothing of a contract chosen before stays, whatever this choice finds.
    showLines({}, false);
    PurchaseContractSettlementFigures figures;
    if (!common::tryDb([&] { figures = store.figures(cmbFk_[0]->currentText(), contract); }))
        return;
    // Contract lines come first in the list and deliveries that no line names come after them with
    // rowId 0. A 0 at the front therefore means the contract has no line of its own, even if
    // something was delivered on it.
    if (figures.lines.empty() || figures.lines.front().rowId == 0) {
        prompter_.tell(PurchaseContractSettlementStore::kNoLines);
        common::proposeFigure(*txtFk_[1], QStringLiteral("0"));
        common::proposeFigure(*txtFk_[2], QStringLiteral("0"));
        return;
    }
    showLines(figures, false);
    common::proposeFigure(*txtFk_[1], amountText(figures.contractTotal));
    common::proposeFigure(*txtFk_[2], amountText(figures.actual));
    if (const auto pending = common::readOr([&] { return store.pendingPaymentRefusal(contract); }, std::optional<QString>())) {
        prompter_.tell(*pending);
        return;
    }
    // With 1000 delivered and 400 paid, the amount becomes 600. Writing it fires amountChanged(),
    // which sets 未付 and locks the payment fields.
    txtFk_[3]->setText(amountText(figures.paid));
    txtFk_[4]->setText(amountText(figures.amount()));
    // Kept until the save, where the store compares it with the rows then open and refuses the
    // settlement if they differ.
    shownOpenRows_ = figures.openRows;
}

// Whatever writes the amount: 0 opens the payment fields as they are,
// any other amount locks them empty, "未付".
void PurchaseContractSettlementWindow::amountChanged()
{
    // A text that is no number is refused at the save; until then it opens
    // the payment fields as nothing left does.
    const bool nothingLeft = common::typedNumber(txtFk_[4]->text()).value_or(0) == 0;
    // "0" and an empty box both give 已付 and open fields. 600 and -50 both give 未付, because only
    // zero counts as nothing left, not the sign.
    cmbFk_[3]->setEditText(nothingLeft ? kPaid : kUnpaid);
    setPaymentFieldsOpen(nothingLeft);
    if (!nothingLeft) {
        cmbFk_[4]->setEditText(QString());
        txtFk_[6]->clear();
        txtFk_[7]->clear();
    }
    txtFk_[5]->setText(common::AmountInChineseCapitals(platform::trimmedText(txtFk_[4]->text()), prompter_)
                       + QStringLiteral("元整"));
}

void PurchaseContractSettlementWindow::setPaymentFieldsOpen(bool open)
{
    // The casts give the braced list one element type; it cannot be deduced from combo, line edit
    // and button pointers mixed.
    for (QWidget* w : {static_cast<QWidget*>(cmbFk_[4]), static_cast<QWidget*>(txtFk_[6]), static_cast<QWidget*>(txtFk_[7]),
                       static_cast<QWidget*>(pickBank_)})
        w->setEnabled(open);
}

// The grid keeps its 49 line rows and grows for a longer contract; each
// choice shows only its own lines.
void PurchaseContractSettlementWindow::showLines(const PurchaseContractSettlementFigures& figures, bool settled)
{
    grid_->clearContents();
    // Three lines still give 49 rows, sixty lines give 60.
    grid_->setRowCount(std::max(kGridLineRows, int(figures.lines.size())));
    for (int r = 0; r < int(figures.lines.size()); ++r) {
        const PurchaseContractSettlementLine& line = figures.lines[size_t(r)];
        // Same order as the headers in buildFields(). Before settling, the actual price shows two
        // decimals, so 10 for a quantity of 3 reads 3.33, and stays empty when nothing was
        // delivered. A settled line shows its stored price, even a zero.
        const QStringList cells = {
            QString::number(r + 1),
            line.category,
            line.category2,
            line.name,
            line.spec,
            line.unit,
            amountText(line.contractQuantity),
            amountText(line.contractPrice),
            amountText(line.contractAmount),
            amountText(line.actualQuantity),
            settled ? amountText(line.actualPrice)
                    : line.priced() ? common::formatNumber(line.actualPrice, QStringLiteral("###0.00")) : QString(),
            amountText(line.actualAmount),
        };
        for (int c = 0; c < cells.size(); ++c)
            grid_->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
}

void PurchaseContractSettlementWindow::startSettlement()
{
    settleMode_ = 1;
    // Index order matters. Emptying the amount in box 4 fires amountChanged(), which writes
    // capitals into box 5, and the loop clears box 5 right after.
    for (QLineEdit* field : txtFk_)
        field->clear();
    for (QComboBox* combo : cmbFk_)
        combo->setEditText(QString());
    clearReview();
    const QDate today = db_.serverToday();
    txtFk_[10]->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    dtpFk_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    {
        // The date box already holds today's date, so the picker is only brought in line with it.
        const QSignalBlocker blocker(dtpFk_);
        dtpFk_->setDate(today);
    }
    txtFk_[9]->setText(session_.personName);
    // This number is a preview made of GJS, the date and a serial. The number reported after the
    // save replaces it through steps.numbered in settle().
    txtFk_[0]->setText(common::previewNumberOrTell(prompter_, [&] {
        return common::nextNumber(db_, common::NewDocumentNumber(QStringLiteral("供应商结算表"), QStringLiteral("GJS")), today);
    }));
    common::enableActions(toolbar_, {Settle, Reset, Exit}, {Find, Add, Delete, Print});
    // Clearing a filled amount above ran amountChanged() with an empty text, which counts as 0 and
    // opens the payment fields. These two lines set the starting state: unpaid and locked.
    cmbFk_[3]->setEditText(kUnpaid);
    setPaymentFieldsOpen(false);
    openEntry();
    voucherNumber_.clear();
    // The started form is where the entry begins: a supplier picked next is
    // the user's.
    common::markEntryUnchanged(*this);
    pickSupplier();
}

PurchaseContractSettlement PurchaseContractSettlementWindow::shownSettlement() const
{
    PurchaseContractSettlement s;
    s.number = txtFk_[0]->text();
    s.supplier = cmbFk_[0]->currentText();
    s.contract = cmbFk_[1]->currentText();
    s.site = cmbFk_[2]->currentText();
    s.actual = txtFk_[2]->text();
    s.paid = txtFk_[3]->text();
    s.amount = txtFk_[4]->text();
    s.paidFlag = cmbFk_[3]->currentText();
    s.way = cmbFk_[4]->currentText();
    s.bank = txtFk_[6]->text();
    s.account = txtFk_[7]->text();
    s.remark = txtFk_[8]->text();
    s.handler = txtFk_[9]->text();
    s.settledOn = txtFk_[10]->text();
    s.shownOpenRows = shownOpenRows_;
    return s;
}

void PurchaseContractSettlementWindow::focusField(const QString& field)
{
    QWidget* target = nullptr;
    for (QComboBox* combo : cmbFk_)
        if (combo->objectName() == field)
            target = combo;
    for (QLineEdit* box : txtFk_)
        if (box->objectName() == field)
            target = box;
    // The supplier box is passed over, and so is a disabled field, for example the payment way
    // while an amount is still open.
    if (target && field != F::kSupplier && target->isEnabled())
        focusQuietly(target);
}

void PurchaseContractSettlementWindow::settle()
{
    if (settleMode_ != 1) {
        // A shown settlement is saved already: its contract is settled.
        prompter_.tell(PurchaseContractSettlementStore::kSettled);
        return;
    }
    PurchaseContractSettlementStore store(db_, session_);
    // One record serves every step: check() takes it by non-const reference, and settle() gets it
    // as check() left it. The lambdas refer to this local and to store, so they must not be called
    // after this method returns.
    PurchaseContractSettlement s = shownSettlement();
    SettleSteps steps;
    steps.check = [&] { return store.check(s); };
    // A read that fails counts as nothing pending here; the store asks the same question again
    // under the contract's lock when it settles.
    steps.pending = [&] {
        return common::readOr([&] { return store.pendingDocumentRefusal(s.contract); }, std::optional<QString>());
    };
    // The question is worded now, from the boxes as they stand before settleBy() starts.
    steps.confirm = settleQuestion();
    steps.settle = [&] { return store.settle(s); };
    steps.numbered = [this](const QString& number) { txtFk_[0]->setText(number); };
    steps.awaitReview = kAwaitReview;
    steps.askPrint = kAskPrint;
    settleBy(steps);
}

// More paid than delivered books the difference against the supplier: the
// question says why the amount is below zero before it is booked.
QString PurchaseContractSettlementWindow::settleQuestion() const
{
    // With 1000 delivered and 1500 paid the amount is -500, and the question names all three
    // figures and the contract. With nothing delivered a wording without the delivered figure is
    // used. A text that is no number counts as 0 and gets the plain question.
    const double amount = common::typedNumber(txtFk_[4]->text()).value_or(0);
    if (amount >= 0)
        return kConfirmSettle;
    const double actual = common::typedNumber(txtFk_[2]->text()).value_or(0);
    const QString contract = platform::trimmedText(cmbFk_[1]->currentText());
    const QString paid = platform::trimmedText(txtFk_[3]->text());
    const QString why = actual == 0
                            ? kNothingDelivered.arg(amountText(amount), contract, paid)
                            : kPaidBeyondDelivered.arg(amountText(amount), contract, paid, amountText(actual));
    return why + QLatin1Char('\n') + kConfirmSettle;
}

void PurchaseContractSettlementWindow::deleteSettlement()
{
    // Any mode but 1 makes settle() answer that the contract is settled, so 结算 cannot save the
    // form again after a delete was tried.
    settleMode_ = 3;
    // The version read with the shown settlement goes along with its number, so the delete applies
    // to the row the user saw.
    removeBy({kConfirmDelete, kConfirmDeleteAgain},
             [&] { return PurchaseContractSettlementStore(db_, session_).remove(txtFk_[0]->text(), shownVersion_); });
}

void PurchaseContractSettlementWindow::load(const ListedSettlement& row)
{
    settleMode_ = 0;
    txtFk_[0]->setText(row.cell(C::Number));
    cmbFk_[2]->setEditText(row.cell(C::Site));
    cmbFk_[0]->setEditText(row.cell(C::Supplier));
    // The column named Unpaid belongs in the delivered total: the actual figure counts the
    // effective deliveries not yet paid.
    txtFk_[2]->setText(row.cell(C::Unpaid));
    txtFk_[3]->setText(row.cell(C::Paid));
    // Must come before the way, bank, account and flag. Writing the amount runs amountChanged(),
    // which sets the flag and, for an amount other than 0, empties the other three; the stored
    // values written below then stand. The capitals are filled by the same call.
    txtFk_[4]->setText(row.cell(C::Amount));
    cmbFk_[4]->setEditText(row.cell(C::Way));
    txtFk_[6]->setText(row.cell(C::Bank));
    txtFk_[7]->setText(row.cell(C::Account));
    txtFk_[8]->setText(row.cell(C::Remark));
    txtFk_[10]->setText(row.cell(C::SettledOn));
    cmbFk_[3]->setEditText(row.cell(C::PaidFlag));
    cmbFk_[1]->setEditText(row.cell(C::Contract));
    txtFk_[9]->setText(row.cell(C::Maker));
    showStored(row, {Delete, Settle}, {}, Print);
    openEntry();
    PurchaseContractSettlementFigures lines;
    // These are the figures stored at the settlement, not recomputed from deliveries. If the read
    // fails, the boxes filled from the row stay and the lines are left out.
    if (common::tryDb([&] { lines = PurchaseContractSettlementStore(db_, session_).settledLines(row.cell(C::Contract)); })) {
        if (lines.lines.empty()) {
            prompter_.tell(PurchaseContractSettlementStore::kNoLines);
            txtFk_[1]->setText(QStringLiteral("0"));
            return;
        }
        showLines(lines, true);
        txtFk_[1]->setText(amountText(lines.contractTotal));
    }
}

// The sheet of the settlement shown or just saved, read again by its number
// and printed only while it is effective (an undo since it was shown takes
// it back); it names the user who prints it.
void PurchaseContractSettlementWindow::printVoucher()
{
    if (voucherNumber_.isEmpty()) {
        prompter_.tell(kNothingToPrint);
        return;
    }
    QString table;
    bool effective = false;
    // The check and the filling share one guarded read, so a failure in either gives the same
    // message. effective keeps a failed read apart from a settlement that is not effective.
    if (!common::tryDb([&] {
            effective = PurchaseContractSettlementStore(db_, session_).isEffective(voucherNumber_);
            if (effective)
                table = fillSettlementTable(db_, session_, voucherNumber_);
        })) {
        common::tellReadFailure(prompter_, db_, common::kPrintDataError);
        return;
    }
    if (!effective) {
        prompter_.tell(kAwaitReview);
        return;
    }
    print(table, kSettlementReport, {{QStringLiteral("JbPerson"), session_.personName}});
}

void PurchaseContractSettlementWindow::print(const QString& workTable, const QString& reportFile,
                                     const platform::report::Formulas& formulas)
{
    // The print link is optional like the pickers: without one the request is dropped silently,
    // after the work table has been filled.
    if (!links_.print)
        return;
    common::PrintRequest request;
    request.workTable = workTable;
    request.reportFile = reportFile;
    request.formulas = formulas;
    request.output = printOutput_;
    links_.print(request);
}

// Works from the supplier and contract now in the boxes, so the details can be printed before
// anything is saved. The same index picks both the table and its report, which must stay paired.
void PurchaseContractSettlementWindow::printDetail(int which)
{
    const QString supplier = cmbFk_[0]->currentText();
    const QString contract = cmbFk_[1]->currentText();
    QString table;
    const bool filled = common::tryDb([&] {
        table = which == 0 ? fillContractPaymentsTable(db_, session_, supplier, contract)
                           : fillContractDeliveriesTable(db_, session_, supplier, contract);
    });
    if (filled)
        print(table, which == 0 ? kOpenPaymentsReport : kUnpaidDeliveriesReport, {});
}

void PurchaseContractSettlementWindow::clearWindow()
{
    for (QLineEdit* field : txtFk_)
        field->clear();
    // The combos come after the text boxes because clearing a filled amount writes 已付 into the
    // flag box, and this loop wipes it again.
    for (QComboBox* combo : cmbFk_)
        combo->setEditText(QString());
    grid_->clearContents();
    // Brings the grid back to its usual height after a contract with more lines than that.
    grid_->setRowCount(kGridLineRows);
    common::enableActions(toolbar_, {Find, Add, Print, Reset, Exit}, {Delete, Settle});
    clearReview();
    // Nothing shown, nothing to print: 重置 and 删除 leave no sheet behind.
    voucherNumber_.clear();
    // Comes last, so that the clearing above does not count as changes made by the user.
    common::markEntryUnchanged(*this);
}

} // namespace purchasing
