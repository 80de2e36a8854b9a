/*
 * Runs a payment form of two panels laid in one grid cell, an entry panel and a list panel, for
 * windows that derive from it and supply the panels and the command hooks. A stored payment
 * reaches the entry panel through loadListed or showStored, which read it from the store and hand
 * it to showPayment. On the way back paymentOnPanel turns the boxes into a payment, checkAndSave
 * judges it and the store saves it. The mode ties these steps together: it opens or locks the
 * entry panel, decides whether a number and version go with the payment, and gates the amount
 * checks. buildFrame has to run before a command, a load or a save, since they use its widgets
 * without testing them.
 */
#include "suppliers/payment_window.h"

#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "common/unsettled_write.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/form_picks.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QDateEdit>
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

namespace suppliers {

namespace {

// The position is the command: command() switches on the index plus one, so 保存 at index 3 is case
// 4, and the number lists given to enableActions for this toolbar count the same way. Moving a
// caption means changing both.
const QStringList kPaymentToolbar = {QStringLiteral("查找"), QStringLiteral("添加"), QStringLiteral("删除"),
                                     QStringLiteral("保存"), QStringLiteral("打印"), QStringLiteral("重置"),
                                     QStringLiteral("退出")};
// The first width is for the row number that listPayments writes into column 0; the others follow
// the columns of the store's query.
const QList<int> kPaymentListTwips = {1000, 1800, 1900, 1500, 1500, 1500, 3500, 2500, 2000, 2000, 1100};

} // namespace

// Leaves the widgets null. The panels come from virtual hooks, and a base constructor cannot reach
// a derived class's override, so the derived constructor has to call buildFrame itself.
PaymentWindowBase::PaymentWindowBase(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                     PaymentBook book, PaymentLinks links, QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), book_(book), links_(std::move(links)),
      store_(db, session, book)
{
}

// Calls buildEntryPanel and then buildListPanel, so whatever those hooks read must be set
// beforehand. The entry hook must also have created dtpFk_, which is given the server's date
// further down, and setMode needs picture1_ in place.
void PaymentWindowBase::buildFrame(const QString& name, const QString& caption, bool stepButtonsBesideToolbar)
{
    setObjectName(name);
    setWindowTitle(caption);
    tobarFk_ = common::makeToolbar(QStringLiteral("TobarFK"), kPaymentToolbar,
                                   [this](const QString& command) { this->command(command); });
    // picture2_ is still null at this point. The lambda captures the window and reads the member
    // on the click, by when buildListPanel has filled it.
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
    if (stepButtonsBesideToolbar) {
        top->addWidget(previous_);
        top->addWidget(next_);
    }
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

    toolbar2_->hide();
    picture2_->hide();
    common::enableActions(tobarFk_, {1, 2, 5, 6, 7}, {3, 4});
    dtpFk_->setDate(db_.serverToday());
    setMode(Idle);
    resize(1100, 640);
    // Esc, 退出, 重置 and close ask about a payment typed into the entry
    // panel and not saved; the window marks each start, load and save.
    common::declareEntryPanel(*this, *picture1_);
    guard_ = new common::EntryGuard(*this, prompter_);
    guard_->marksItself();
    auto* unsettled = new common::UnsettledWrite(*this, prompter_, [this](const QString& number) { showStored(number); });
    common::UnsettledWrite::TypedEntry typed = common::typedEntryOf(*this);
    // Has to be set before `typed` is moved into keepsTyping on the next line.
    typed.asSaved = [this] { holdStoredAsSaved(); };
    unsettled->keepsTyping(std::move(typed));
}

// The returned box and the stamp label are both without a parent, so the calling window has to put
// them into a layout. showReview calls show() on the label, and a Qt widget without a parent would
// open as a window of its own.
QGroupBox* PaymentWindowBase::buildReviewBox(int perRow)
{
    frmSh_ = new QGroupBox;
    frmSh_->setObjectName(QStringLiteral("FrmSh"));
    auto* review = new QGridLayout(frmSh_);
    const char* reviewLabels[] = {"审核状态：", "审核人", "审核日期", "审核意见："};
    for (int i = 0; i < 4; ++i) {
        txtSh_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtSh%1").arg(i));
        txtSh_[size_t(i)]->setReadOnly(true);
        // Label and box take two grid columns per field. With perRow 2, field 3 lands in row 1
        // with its label in column 2 and its box in column 3.
        review->addWidget(new QLabel(QString::fromUtf8(reviewLabels[i])), i / perRow, (i % perRow) * 2);
        review->addWidget(txtSh_[size_t(i)], i / perRow, (i % perRow) * 2 + 1);
    }
    frmSh_->hide();
    labSh_ = new QLabel;
    labSh_->setObjectName(QStringLiteral("LabSh"));
    return frmSh_;
}

// Creates the date boxes and pickers without placing them; that is left to the window's conditions
// grid. openList and listPayments use both text boxes untested, so this must run before either.
// The date is read from the server once, so both conditions start from the same day.
void PaymentWindowBase::makeDateConditions()
{
    const QDate today = db_.serverToday();
    for (int i = 0; i < 2; ++i) {
        const common::DateCondition condition = common::makeDateCondition(i, today);
        txtFind_[size_t(i)] = condition.box;
        dtp_[size_t(i)] = condition.picker;
    }
}

QWidget* PaymentWindowBase::buildListPanel(QGridLayout* conditions, const QStringList& headers, bool noteAboveList)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture2"));
    panel->setAutoFillBackground(true);
    auto* run = common::makeButton(QStringLiteral("Button1"), QStringLiteral("查询"));
    connect(run, &QPushButton::clicked, this, [this] { runQuery(); });
    // The caller's grid must leave row 1, column 12 free for this button.
    conditions->addWidget(run, 1, 12);
    msf_ = common::makeListGrid(QStringLiteral("MSF"), headers, kPaymentListTwips);
    connect(msf_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { loadListed(row); });
    auto* note = new QLabel(QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细"));
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(conditions);
    if (noteAboveList)
        layout->addWidget(note);
    layout->addWidget(msf_, 1);
    if (!noteAboveList)
        layout->addWidget(note);
    return panel;
}

void PaymentWindowBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

void PaymentWindowBase::command(const QString& caption)
{
    // The review box goes away on whichever command was chosen; showReview brings it back when a
    // payment with a review is shown.
    frmSh_->hide();
    // A caption that is not in the list gives index -1, hence 0, and falls to the default branch.
    switch (kPaymentToolbar.indexOf(caption) + 1) {
    case 1:
        find();
        break;
    case 2:
        // A save not known yet stays the entry's: asked about, never dropped.
        if (common::UnsettledWrite::of(*this, prompter_).mayLeave(common::kAddEntryStep))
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
        resetCommand();
        break;
    case 7:
        reject();
        break;
    default:
        break;
    }
}

// The question comes first, so a refusal leaves the entry, the step buttons and the mode as they
// were. resetEntry neither asks nor touches the step buttons, which is why they are hidden here.
void PaymentWindowBase::resetCommand()
{
    if (!guard_->mayDrop(common::kAskResetEntry))
        return;
    previous_->hide();
    next_->hide();
    resetEntry();
}

void PaymentWindowBase::openList(std::initializer_list<int> cleared)
{
    previous_->hide();
    next_->hide();
    // The indexes must name combos the window has made: the array starts out as nulls and the
    // slots are not tested.
    for (int i : cleared)
        cmbFind_[size_t(i)]->setEditText(QString());
    for (QLineEdit* date : txtFind_)
        date->clear();
    picture2_->show();
    picture2_->raise();
    toolbar2_->show();
}

void PaymentWindowBase::resetEntry()
{
    // The ten text boxes must exist by now, while a window may leave a combo slot empty; hence the
    // test in the second loop and none in this one.
    for (QLineEdit* field : txtFk_)
        field->clear();
    for (QComboBox* combo : cmbFk_) {
        if (combo)
            combo->setEditText(QString());
    }
    // The empty form has nothing to delete, save or print.
    common::enableActions(tobarFk_, {1, 2, 6, 7}, {3, 4, 5});
    labSh_->clear();
    labSh_->hide();
    picture2_->hide();
    // The payment typed, shown or deleted here has ended.
    setMode(Idle);
    common::markEntryUnchanged(*this);
}

void PaymentWindowBase::setMode(int mode)
{
    mode_ = mode;
    // Idle and Deleting both lock the panel. Disabling a Qt widget disables its children too, and
    // focusField depends on that when it asks isEnabled.
    picture1_->setEnabled(mode == Adding || mode == Shown);
}

void PaymentWindowBase::listPayments(PaymentQuery q, bool centred)
{
    // Emptied before the conditions are checked, so a refused or failed query leaves an empty list
    // and not the rows of the previous one, which could still be double-clicked.
    msf_->setRowCount(0);
    // A blank class goes on to the query as it is; a typed one has to match an entry of
    // kPaymentClasses once trimmed.
    const QString paymentClass = platform::trimmedText(cmbFind_[4]->currentText());
    if (!paymentClass.isEmpty() && !kPaymentClasses.contains(paymentClass)) {
        prompter_.tell(SupplierPaymentStore::kUnknownClass);
        cmbFind_[4]->setFocus();
        return;
    }
    q.number = cmbFind_[1]->currentText();
    q.supplier = cmbFind_[2]->currentText();
    q.paymentClass = cmbFind_[4]->currentText();
    q.way = cmbFind_[5]->currentText();
    q.maker = cmbFind_[6]->currentText();
    // Blank text and unreadable text both give an invalid QDate, so the check below looks at the
    // text as well: an empty box goes on to the query, while 2024-02-30 ends it with an empty
    // list.
    q.from = QDate::fromString(platform::trimmedText(txtFind_[0]->text()), Qt::ISODate);
    q.to = QDate::fromString(platform::trimmedText(txtFind_[1]->text()), Qt::ISODate);
    // A date text that is no date finds nothing, as a failed query would.
    if ((!common::isBlank(txtFind_[0]->text()) && !q.from.isValid())
        || (!common::isBlank(txtFind_[1]->text()) && !q.to.isValid()))
        return;
    // No value means the read failed and ends quietly here; a value without rows means nothing
    // matched, and that is told below.
    const std::optional<platform::Rows> found = common::readListOrTell(prompter_, [&] { return store_.query(q); });
    if (!found)
        return;
    const platform::Rows& rows = *found;
    if (rows.isEmpty()) {
        prompter_.tell(kNothingFound);
        return;
    }
    msf_->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        msf_->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        // Query column c goes to grid column c + 1, because column 0 holds the running number. The
        // query's first column therefore has to be the payment number: loadListed reads it from
        // grid column 1.
        for (int c = 0; c < rows.columnCount(); ++c) {
            auto* item = new QTableWidgetItem(common::fieldText(rows.at(r, c)));
            if (centred)
                item->setTextAlignment(Qt::AlignCenter);
            msf_->setItem(r, c + 1, item);
        }
    }
}

// The payment is read again from the database: the panel shows it as
// stored, with the version a change or delete will carry.
void PaymentWindowBase::loadListed(int row)
{
    if (row < 0 || row >= msf_->rowCount())
        return;
    // A save not known yet stays the entry's: asked about, never dropped.
    if (!common::UnsettledWrite::of(*this, prompter_).mayLeave(common::kOpenAnotherEntryStep))
        return;
    const QString number = common::cellText(msf_, row, 1);
    // A failed read and a payment that is gone both come back empty, and both leave the entry
    // panel and the list position untouched.
    const std::optional<ShownPayment> shown =
        common::readOr([&] { return store_.shown(number); }, std::optional<ShownPayment>());
    if (!shown) {
        prompter_.tell(common::kStaleDocument);
        return;
    }
    showPayment(*shown);
    // Set after the payment is on the panel, so step counts from the row that is really shown and
    // not from one whose load was refused.
    listRow_ = row;
    previous_->setVisible(msf_->rowCount() >= 2);
    next_->setVisible(msf_->rowCount() >= 2);
}

// The common end of loadListed and showStored. It asks nothing before overwriting the panel, so
// the caller must already have settled what happens to a payment being typed.
void PaymentWindowBase::showPayment(const ShownPayment& shown)
{
    fillPanel(shown);
    // An invalid stored date leaves the picker where it was but blanks the text box, since
    // toString of an invalid QDate is empty. paymentOnPanel reads the text box, so the picker's
    // leftover day does not get into the payment.
    if (shown.payment.date.isValid())
        dtpFk_->setDate(shown.payment.date);
    txtFk_[9]->setText(shown.payment.date.toString(Qt::ISODate));
    // Kept apart from the boxes because a later save or delete sends it back to the store with the
    // number.
    shownVersion_ = shown.payment.version;
    showReview(shown);
    picture2_->hide();
    setMode(Shown);
    common::markEntryUnchanged(*this);
}

void PaymentWindowBase::showStored(const QString& number)
{
    // A payment already on the panel in Shown mode has its own number and version, and is not
    // replaced.
    if (mode_ != Adding)
        return;
    const std::optional<ShownPayment> shown =
        common::readOr([&] { return store_.shown(number); }, std::optional<ShownPayment>());
    // Unread, the payment typed here is no new one all the same: the form
    // empties, and the payment is found in the list.
    if (!shown) {
        prompter_.tell(common::kReadFailed);
        resetEntry();
        return;
    }
    // The payment did not come from the list, so no row belongs to it. loadListed sets a row again
    // once the user opens one.
    listRow_ = -1;
    previous_->hide();
    next_->hide();
    showPayment(*shown);
}

// The payment shown stays on the panel as a save leaves the window: the
// panel takes no typing and 保存 is off, 添加 begins the next payment.
void PaymentWindowBase::holdStoredAsSaved()
{
    // After showStored the mode is Shown if the payment could be read and Idle if not; in the
    // second case the form is already empty and there is nothing to hold.
    if (mode_ != Shown)
        return;
    setMode(Idle);
    // 打印, number 5, is in neither list and keeps the state showReview gave it.
    common::enableActions(tobarFk_, {1, 2, 6, 7}, {3, 4});
    common::markEntryUnchanged(*this);
}

// The review box and stamp, and the lock: the store refuses the same on its own.
void PaymentWindowBase::showReview(const ShownPayment& s)
{
    // The stamp is shown for a payment without a review too, while the box depends on
    // review.shown.
    const ShownReview review = shownReview(s);
    txtSh_[0]->setText(review.state);
    txtSh_[1]->setText(review.reviewer);
    txtSh_[2]->setText(review.date);
    txtSh_[3]->setText(review.opinion);
    labSh_->setText(review.stamp);
    labSh_->show();
    frmSh_->setVisible(review.shown);
    // 删除 and 保存 switch together on the window's mayEdit answer. 打印 follows `effective` alone, so a
    // payment can be printable and yet closed to changes.
    const bool changeable = mayEdit(s);
    common::enableActions(tobarFk_, changeable ? QList<int>{3, 4} : QList<int>{}, changeable ? QList<int>{} : QList<int>{3, 4});
    common::enableActions(tobarFk_, s.effective ? QList<int>{5} : QList<int>{}, s.effective ? QList<int>{} : QList<int>{5});
}

// Counts from listRow_, the row last loaded, and not from the grid's selection, which a single
// click can move. With three rows and listRow_ 2, a step forward meets 2 >= 2 and tells kLast.
void PaymentWindowBase::step(int by)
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
    loadListed(listRow_ + by);
}

void PaymentWindowBase::enterAmount()
{
    if (mode_ != Adding && mode_ != Shown)
        return;
    // Combos 1 to 3 must be laid out in the order of the store's first fields, which count from 0:
    // an empty combo 2 asks for the message of field 1.
    for (int i : {1, 2, 3}) {
        if (common::isBlank(cmbFk_[size_t(i)]->currentText())) {
            prompter_.tell(SupplierPaymentStore::emptyFirstField(i - 1));
            cmbFk_[size_t(i)]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Read through the declared panel fields and not from a fixed combo, so the windows are free
    // to place the class where they like.
    const QString paymentClass = platform::trimmedText(paymentOnPanel().paymentClass);
    if (paymentClass == kPrepayment) {
        proposePrepayment();
        return;
    }
    // A settlement already chosen is kept; the pick opens while the box is blank. Either way no
    // payable is proposed for this class.
    if (paymentClass == kSettlementPayment) {
        if (common::isBlank(settlementBox_->text())) {
            prompter_.tell(SupplierPaymentStore::kNoSettlement);
            pickSettlement();
        }
        return;
    }
    proposePayable();
}

// The message does not end the method: a payable of 0 is announced and, for a payment being added,
// still offered. A shown payment keeps the amount it has.
void PaymentWindowBase::offerPayable(double payable, const QString& nothingLeft)
{
    if (payable <= 0)
        prompter_.tell(nothingLeft);
    if (mode_ == Adding)
        common::offerFigure(*amountBox_, common::formatNumber(payable, QStringLiteral("##0.00")));
}

// Runs when the amount is left and again from checkAndSave. Outside Adding and Shown nothing is
// computed and the last verdict is returned. A limit that cannot be read counts as a refusal, so a
// save does not go ahead on an unknown limit.
bool PaymentWindowBase::checkAmount()
{
    if (mode_ != Adding && mode_ != Shown)
        return amountAccepted_;
    const SupplierPayment p = paymentOnPanel();
    std::optional<double> allowed;
    if (!common::tryDb([&] { allowed = store_.allowedAmount(p); })) {
        prompter_.tell(common::kReadFailed);
        return amountAccepted_ = false;
    }
    // An amount that is no number is refused, naming it, by the save.
    const std::optional<double> amount = common::typedNumber(p.amount);
    // An empty `allowed` after a successful read means there is no limit to hold the amount
    // against, so the amount is accepted.
    if (!allowed || !amount || !SupplierPaymentStore::exceeds(*amount, *allowed))
        return amountAccepted_ = true;
    prompter_.tell(SupplierPaymentStore::kOverLimit.arg(common::plainNumber(*allowed)));
    // The message names the whole limit, the proposal leaves out what is already counted: with 500
    // allowed and countedAmount_ 200, the user reads 500 and is proposed 300. A settlement payment
    // gets the message without a new figure.
    if (platform::trimmedText(p.paymentClass) != kSettlementPayment)
        common::proposeFigure(*amountBox_, common::plainNumber(*allowed - countedAmount_));
    // Coming back to the field computes the limit again.
    QTimer::singleShot(0, this, [this] { amountBox_->setFocus(Qt::OtherFocusReason); });
    return amountAccepted_ = false;
}

std::optional<common::SaveOutcome> PaymentWindowBase::savePanel()
{
    if (mode_ != Adding && mode_ != Shown)
        return std::nullopt;
    // An earlier save of this payment whose outcome was lost is asked after
    // before the limit is read again: stored, it answers this save.
    const common::SaveOutcome outcome = common::saveEntry(*this, prompter_, [this] { return checkAndSave(); });
    if (!outcome.saved()) {
        common::tellRefusal(prompter_, outcome.refusal);
        focusField(outcome.refusal.field);
        return std::nullopt;
    }
    // The mode and shownVersion_ stay as they were; what follows a save is up to the window that
    // called.
    txtFk_[0]->setText(outcome.number);
    common::showMoneyAsStored(*this);
    return outcome;
}

// A check that refuses has told why and focused its field.
common::SaveOutcome PaymentWindowBase::checkAndSave()
{
    // The order matters: checkAmount parses the typed amount, so the figures must have been read
    // first, and || stops at the first refusal so that the user is told one reason.
    if (!common::figuresRead(prompter_, *this) || !checkAmount())
        return common::SaveOutcome::refused({});
    SupplierPayment payment = paymentOnPanel();
    // The check trims the payment's texts in place, so this same object has to go on to
    // showChecked and save; reading the panel again would bring the untrimmed texts back.
    if (auto refusal = SupplierPaymentStore::check(payment, book_)) {
        common::tellRefusal(prompter_, *refusal);
        focusField(refusal->field);
        return common::SaveOutcome::refused({});
    }
    showChecked(payment);
    return store_.save(payment);
}

// A link that was not set gives the same empty answer as a dialog closed without a choice, so
// callers have one case to test.
QString PaymentWindowBase::pickedSupplier()
{
    return links_.pickSupplier ? links_.pickSupplier(*this).value_or(QString()) : QString();
}

QPushButton* PaymentWindowBase::makeBankButton(QLineEdit* bank, QLineEdit* account)
{
    cmdFind_ = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("..."));
    // The click handler keeps both pointers, so the two boxes must live as long as the button.
    connect(cmdFind_, &QPushButton::clicked, this,
            [this, bank, account] { common::pickBankAccountInto(links_.pickBankAccount, *this, *bank, *account); });
    return cmdFind_;
}

void PaymentWindowBase::printVoucher(const QString& number)
{
    // Without a print link the call does nothing and tells nothing.
    if (links_.printVoucher)
        links_.printVoucher(*this, number, printOutput_);
}

SupplierPayment PaymentWindowBase::paymentOnPanel() const
{
    SupplierPayment p;
    // While adding, number and version stay empty whatever the number box shows, so the payment
    // goes to the store as a new one.
    p.number = mode_ == Adding ? QString() : platform::trimmedText(txtFk_[0]->text());
    p.version = mode_ == Adding ? QString() : shownVersion_;
    // The static_cast rests on panelFields_ holding line edits and combos and nothing else;
    // another widget type would be read as a combo it is not.
    for (const PanelField& field : panelFields_) {
        if (const auto* box = qobject_cast<const QLineEdit*>(field.widget))
            p.*field.member = box->text();
        else
            p.*field.member = static_cast<const QComboBox*>(field.widget)->currentText();
    }
    p.date = QDate::fromString(platform::trimmedText(txtFk_[9]->text()), Qt::ISODate);
    return p;
}

// The reverse of paymentOnPanel over the same panelFields_, so a field declared once is both shown
// and saved. The date is not among them: showPayment writes it after the window's fillPanel.
void PaymentWindowBase::fillFields(const ShownPayment& shown)
{
    txtFk_[0]->setText(shown.payment.number);
    for (const PanelField& field : panelFields_) {
        const QString& text = shown.payment.*field.member;
        if (auto* box = qobject_cast<QLineEdit*>(field.widget)) {
            box->setText(text);
        } else {
            // A shown payment's contract is no new choice: its site is stored.
            const QSignalBlocker blocker(field.widget);
            static_cast<QComboBox*>(field.widget)->setEditText(text);
        }
    }
    txtFk_[8]->setText(shown.maker);
}

void PaymentWindowBase::focusField(const QString& field)
{
    // A field the window did not register yields a null pointer and leaves the focus alone, as
    // does a target in a locked panel.
    QWidget* target = refusalTargets_.value(field);
    if (target && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

// The version sent is that of the payment as it was shown, not a fresh one. The panel is left as
// it is, so emptying it after a success is the caller's task.
bool PaymentWindowBase::removeShownPayment()
{
    const QString number = txtFk_[0]->text();
    return common::runDelete(*this, prompter_, number, {}, [&] { return store_.removePayment(number, shownVersion_); }).ok;
}

} // namespace suppliers
