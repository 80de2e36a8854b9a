/*
 * The window in which a supplier's deliveries at a site are settled for a period, and a stored
 * settlement is loaded, deleted or printed. Choosing a site or changing a date leads to
 * computeAmounts, directly or after a short timer, which shows the figures and remembers the open
 * rows behind them in shownOpenRows_. settle collects the fields and those rows and hands the
 * steps to the base form, while load fills the same fields from a listed settlement. Widgets are
 * made in buildFields, which must run before anything calls fields(). The refocusing_ flag keeps
 * prompts raised by focus changes from setting off further ones.
 */
#include "suppliers/settlement_window.h"

#include "suppliers/settlement_fields.h"

#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "suppliers/supplier_reports.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace suppliers {

namespace {

namespace C = settlement_cell;

// Counts from 1 in the order of the toolbar captions passed to SettlementForm in the constructor.
// Moving a caption means moving its name here, or enableActions would switch the wrong button.
enum Button { Settle = 1, Delete, Query, Refresh, Print, Exit };

// Starts blank on purpose: a combo filled with items would otherwise show its first one as if the
// user had chosen it.
QComboBox* editableCombo(const QString& name, const QStringList& items = {})
{
    QComboBox* combo = common::makeComboBox(name, items);
    combo->setEditable(true);
    combo->setEditText(QString());
    return combo;
}

// The field takes the spare width. The second widget may be null, and need not be a button: the
// date rows pass their hidden text box here.
QHBoxLayout* withButton(QWidget* field, QWidget* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    if (button)
        row->addWidget(button);
    return row;
}

} // namespace

SupplierSettlementWindow::SupplierSettlementWindow(platform::Db& db, platform::Prompter& prompter,
                                                   const common::Session& session, SettlementWindowLinks links,
                                                   QWidget* parent)
    : SettlementForm({names::window::kSupplierSettlements, QStringLiteral("供应商结算管理"), QStringLiteral("TobarJS"),
                      {QStringLiteral("结算"), QStringLiteral("删除结算"), QStringLiteral("查询"), QStringLiteral("刷新"),
                       QStringLiteral("打印"), QStringLiteral("退出")},
                      QStringLiteral("供应商结算")},
                     db, prompter, session, parent)
    , links_(std::move(links))
{
    // Creates the pickers, the timer and the boxes, so it has to come before the lines below that
    // use them.
    layOut(buildFields(), 0,
           QStringLiteral("重要提示：.对于通过 供销(采购)合同 管理的供应商结算，请从供销合同结算功能进行结算"));
    for (QDateEdit* picker : {dtpjs_, dtpsj_[0], dtpsj_[1]}) {
        // Setting today's date must not count as a change by the user, which would start the
        // figures timer. The hidden period boxes are not written by this either; clearWindow does
        // that next.
        const QSignalBlocker blocker(picker);
        picker->setDate(db_.serverToday());
    }
    clearWindow();
    resize(760, 700);
}

QWidget* SupplierSettlementWindow::buildFields()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture2"));
    // The index is the meaning throughout the class: 0 supplier kind, 1 supplier, 2 payment way, 3
    // site, 4 paid flag.
    cmbJs_[0] = editableCombo(QStringLiteral("CmbJS0"), {QStringLiteral("大材"), QStringLiteral("零星材料"),
                                                         QStringLiteral("租赁材料"), QStringLiteral("运输")});
    cmbJs_[1] = editableCombo(QStringLiteral("CmbJS1"));
    cmbJs_[2] = editableCombo(QStringLiteral("CmbJS2"), {QStringLiteral("现金"), QStringLiteral("支票"),
                                                         QStringLiteral("汇票"), QStringLiteral("网银")});
    cmbJs_[3] = editableCombo(QStringLiteral("CmbJS3"));
    cmbJs_[4] = editableCombo(QStringLiteral("CmbJS4"), {QStringLiteral("已付"), QStringLiteral("未付")});
    // The activated signal comes from a choice by the user and not from setEditText, which is why
    // load calls paymentFieldsFollowChoice itself.
    for (int i : {2, 4})
        connect(cmbJs_[size_t(i)], &QComboBox::activated, this, [this](int) { paymentFieldsFollowChoice(); });
    periodFigures_ = new QTimer(this);
    periodFigures_->setSingleShot(true);
    periodFigures_->setInterval(300);
    connect(periodFigures_, &QTimer::timeout, this, [this] { periodFiguresDue(); });
    for (int i = 0; i < 6; ++i) {
        txtJs_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtJS%1").arg(i));
        // For the shading in eventFilter when a box gains or loses the focus.
        txtJs_[size_t(i)]->installEventFilter(this);
    }
    txtJs_[4]->setMaxLength(200);
    txtBh_ = common::makeTextBox(QStringLiteral("TxtBh"));
    bank_ = common::makeTextBox(QStringLiteral("TxtBank"));
    bankNo_ = common::makeTextBox(QStringLiteral("TxtBankNo"));
    rentTo_ = common::makeTextBox(QStringLiteral("TxtRentTo"));
    dtpjs_ = common::makeDatePicker(QStringLiteral("DTPJS"));
    // The rent in the figures runs to the settlement date: another date,
    // other figures.
    connect(dtpjs_, &QDateEdit::dateChanged, this, [this] { periodTyped(); });
    for (int i = 0; i < 2; ++i) {
        txtRq_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtRq%1").arg(i));
        txtRq_[size_t(i)]->hide();   // the period as the save reads it, behind its picker
        dtpsj_[size_t(i)] = common::makeDatePicker(QStringLiteral("DTPSJ%1").arg(i), txtRq_[size_t(i)]);
        // The picker is watched for the user entering it, when a site is asked for, and leaving
        // it, when the figures are read.
        dtpsj_[size_t(i)]->installEventFilter(this);
        connect(dtpsj_[size_t(i)], &QDateEdit::dateChanged, this, [this, i](const QDate& date) {
            // The text is written first, because the figures take their period from the fields
            // once the timer runs out.
            txtRq_[size_t(i)]->setText(date.toString(Qt::ISODate));
            periodTyped();
        });
    }
    auto* pickSupplier = common::makeButton(QStringLiteral("CmdGys2"), QStringLiteral("..."));
    connect(pickSupplier, &QPushButton::clicked, this, [this] {
        const std::optional<QString> name = links_.pickSupplier ? links_.pickSupplier(*this) : std::nullopt;
        // When no name comes back, or the link is unset, the supplier box is emptied.
        cmbJs_[1]->setEditText(name.value_or(QString()));
        hideReview();
    });
    auto* pickSiteButton = common::makeButton(QStringLiteral("cmdgd1"), QStringLiteral("..."));
    connect(pickSiteButton, &QPushButton::clicked, this, [this] { pickSite(); });
    pickBank_ = common::makeButton(QStringLiteral("Command1"), QStringLiteral("..."));
    connect(pickBank_, &QPushButton::clicked, this, [this] {
        // The pair is bank first, account number second; without an account both boxes are
        // emptied.
        const auto account = links_.pickBankAccount ? links_.pickBankAccount(*this) : std::nullopt;
        bank_->setText(account ? account->first : QString());
        bankNo_->setText(account ? account->second : QString());
    });
    QPushButton* details[2] = {common::makeButton(QStringLiteral("CmdJS0"), QStringLiteral("打印明细")),
                               common::makeButton(QStringLiteral("CmdJS1"), QStringLiteral("打印明细"))};
    // The index goes on to printDetail and tells the two buttons apart, as they carry the same
    // caption.
    for (int i = 0; i < 2; ++i)
        connect(details[i], &QPushButton::clicked, this, [this, i] { printDetail(i); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("供应商类别："), cmbJs_[0]);
    form->addRow(QStringLiteral("结算编号:"), txtBh_);
    form->addRow(QStringLiteral("供应商名称："), withButton(cmbJs_[1], pickSupplier));
    form->addRow(QStringLiteral("工地名称："), withButton(cmbJs_[3], pickSiteButton));
    form->addRow(QStringLiteral("结算开始日期"), withButton(dtpsj_[0], txtRq_[0]));
    form->addRow(QStringLiteral("结算结束日期"), withButton(dtpsj_[1], txtRq_[1]));
    // fields() hands over the widgets made above, so these calls cannot move further up.
    auto* amounts = settlementAmountGrid(fields(), {details[0], details[1]});
    auto* more = settlementPaymentForm(fields(), pickBank_);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("注：1、请确认该供应商的每笔付款是否全部录入本系统。结算不考虑付款限额。")));
    layout->addWidget(new QLabel(QStringLiteral(
        "2、结算前请打印入库未付款明细（入库单明细）和已付款明细（付款单明细）作为查询依据。")));
    layout->addLayout(form);
    layout->addLayout(amounts);
    layout->addLayout(more);
    return panel;
}

bool SupplierSettlementWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* field = qobject_cast<QLineEdit*>(watched)) {
        // The same event shades on entry and restores on leaving; the filter does not use it up.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            common::shadeForFocus(field, event->type() == QEvent::FocusIn);
    }
    // The window coming back to the front (after the voucher's preview, on
    // the way out) or a picker's calendar opening is no visit of the user's.
    for (int i = 0; i < 2; ++i) {
        // While refocusing_ is set, focus moves caused by a prompt or by the site picker are
        // ignored. Otherwise closing a message would count as a new visit to the date and raise
        // the message again.
        if (watched != dtpsj_[size_t(i)] || refocusing_ || !common::isUsersFocusMove(*event, *watched))
            continue;
        // The figures belong to a supplier at a site, so entering a date with no site given first
        // asks for one.
        if (event->type() == QEvent::FocusIn && common::isBlank(cmbJs_[3]->currentText())) {
            refocusing_ = true;
            prompter_.tell(SupplierSettlementStore::kNoSite);
            pickSite();
            // Reset after pickSite has returned, since its own dialog and messages move the focus
            // too.
            refocusing_ = false;
        } else if (event->type() == QEvent::FocusOut) {
            periodLeft(i);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The site, then the checks that keep a supplier with documents waiting
// for review from being settled there.
void SupplierSettlementWindow::pickSite()
{
    if (links_.pickSite)
        links_.pickSite(*this);
    // A newly chosen site starts a settlement afresh, unpaid and dated today.
    cmbJs_[4]->setEditText(QStringLiteral("未付"));
    {
        // The figures below are read for it.
        const QSignalBlocker blocker(dtpjs_);
        // Changed with signals blocked: computeAmounts at the end reads the new date anyway, and a
        // running timer would read the figures a second time.
        dtpjs_->setDate(db_.serverToday());
    }
    const QString supplier = platform::trimmedText(cmbJs_[1]->currentText());
    if (supplier.isEmpty()) {
        prompter_.tell(kChooseSupplier);
        cmbJs_[1]->setFocus();
        return;
    }
    const QString site = platform::trimmedText(cmbJs_[3]->currentText());
    // Still no site, for instance when the picker was closed without a choice: nothing to check or
    // compute.
    if (site.isEmpty())
        return;
    const std::optional<QString> refusal = common::readOr(
        [&] { return SupplierSettlementStore(db_, session_).pendingDocumentRefusal(supplier, site); },
        std::optional<QString>());
    if (refusal) {
        prompter_.tell(*refusal);
        // Emptying the site undoes the choice, so the refused pair of supplier and site does not
        // stay on the page.
        cmbJs_[3]->setEditText(QString());
        return;
    }
    // Supplier, site and the period the pickers show: the figures follow
    // at once, without the dates being touched.
    computeAmounts();
}

void SupplierSettlementWindow::periodLeft(int index)
{
    const QString text = platform::trimmedText(txtRq_[size_t(index)]->text());
    if (text.isEmpty()) {
        // The message box itself moves the focus, hence the flag around it.
        refocusing_ = true;
        prompter_.tell(SupplierSettlementStore::kNoPeriod);
        refocusing_ = false;
        return;
    }
    // The other end of the period, as 1 - index turns 0 into 1 and 1 into 0. While that one is
    // blank there is no complete period to read, and no message is due yet.
    if (common::isBlank(txtRq_[size_t(1 - index)]->text()))
        return;
    if (!QDate::fromString(text, Qt::ISODate).isValid()) {
        refocusing_ = true;
        prompter_.tell(kBadDate);
        // Sends the user back to the picker just left; the flag is still set, so this does not
        // count as a new visit.
        dtpsj_[size_t(index)]->setFocus();
        refocusing_ = false;
        return;
    }
    // The figures are read right now, so a pending timer would only repeat the work.
    periodFigures_->stop();
    computeAmounts();
}

// A date typed section by section passes through days nobody meant: the
// figures wait for the pause after the last key.
void SupplierSettlementWindow::periodTyped()
{
    // Starting a running timer begins its 300 ms again: changes at 0, 100 and 250 ms lead to one
    // reading at 550 ms.
    periodFigures_->start();
}

// Quietly: while the supplier or the site is still to be given, or a date
// is blank, there is nothing to read yet and nothing to tell.
void SupplierSettlementWindow::periodFiguresDue()
{
    const Period period = shownPeriod(fields());
    // Stops here because computeAmounts puts up a message when it finds no kinds for the supplier,
    // which would interrupt someone still filling in the form.
    if (common::isBlank(cmbJs_[1]->currentText()) || common::isBlank(cmbJs_[3]->currentText())
        || !period.start.isValid() || !period.end.isValid() || common::isBlankDate(*dtpsj_[0])
        || common::isBlankDate(*dtpsj_[1]))
        return;
    computeAmounts();
}

void SupplierSettlementWindow::computeAmounts()
{
    const Period period = shownPeriod(fields());
    SupplierSettlementStore store(db_, session_);
    const QString supplier = cmbJs_[1]->currentText();
    // A supplier without registered kinds is treated as unknown. A failed read gives the same
    // empty string and takes the same path.
    if (common::readOr([&] { return materials::supplierKinds(db_, platform::trimmedText(supplier)); }, QString())
            .isEmpty()) {
        // Figures and open rows are dropped together; rows left from an earlier supplier would
        // otherwise go into the next settlement.
        clearSettlementFigures(fields());
        shownOpenRows_.reset();
        prompter_.tell(SupplierSettlementStore::kUnknownSupplier);
        return;
    }
    SettlementFigures figures;
    // On failure both the figures and the remembered rows stay as they were, so they still belong
    // together.
    if (!common::tryDb([&] { figures = store.figures(supplier, cmbJs_[3]->currentText(), period, dtpjs_->date()); }))
        return;
    showSettlementFigures(fields(), figures);
    // Kept for settlementShown, so that the rows settled are the ones behind the figures on the
    // page.
    shownOpenRows_ = figures.openRows;
    showSupplierKind();
}

// What the settlement is recorded under: the first of the list's kinds the
// supplier is registered for; the user may choose another of his.
void SupplierSettlementWindow::showSupplierKind()
{
    using materials::SupplierKind;
    const QString kinds = common::readOr(
        [&] { return materials::supplierKinds(db_, platform::trimmedText(cmbJs_[1]->currentText())); }, QString());
    // The order decides: a supplier registered for both Sundry and Rental is shown as 零星材料,
    // because that entry comes first. Without a match the box keeps its text.
    const std::pair<SupplierKind, const char*> listed[] = {
        {SupplierKind::Bulk, "大材"}, {SupplierKind::Sundry, "零星材料"}, {SupplierKind::Rental, "租赁材料"},
        {SupplierKind::Haulage, "运输"}};
    for (const auto& [kind, name] : listed)
        if (materials::hasKind(kinds, kind)) {
            cmbJs_[0]->setEditText(QString::fromUtf8(name));
            return;
        }
}

// A settlement left unpaid takes no payment way or bank; one paid in cash
// takes no bank. Choosing "已付" again, or another way, gives them back.
void SupplierSettlementWindow::paymentFieldsFollowChoice()
{
    // Everything except 未付 counts as paid, a blank box included. 已付 with 支票 enables all the
    // fields, 已付 with 现金 switches off the bank ones, and 未付 switches off the payment way as well.
    // Values already in the boxes are not erased.
    const bool paid = cmbJs_[4]->currentText() != QStringLiteral("未付");
    const bool bank = paid && cmbJs_[2]->currentText() != QStringLiteral("现金");
    cmbJs_[2]->setEnabled(paid);
    for (QWidget* w : {static_cast<QWidget*>(bank_), static_cast<QWidget*>(bankNo_), static_cast<QWidget*>(pickBank_)})
        w->setEnabled(bank);
}

// Dispatches on the caption, so these strings must match the list given to SettlementForm in the
// constructor; an unmatched caption does nothing.
void SupplierSettlementWindow::command(const QString& caption)
{
    if (caption == QStringLiteral("结算"))
        settle();
    else if (caption == QStringLiteral("删除结算"))
        deleteSettlement();
    else if (caption == QStringLiteral("查询"))
        query(links_.querySettlement);
    else if (caption == QStringLiteral("刷新"))
        refresh();
    else if (caption == QStringLiteral("打印"))
        printVoucher();
    else if (caption == QStringLiteral("退出"))
        reject();
}

// Filled by position, so the order here has to follow the members of SettlementFields.
SettlementFields SupplierSettlementWindow::fields() const
{
    return {cmbJs_, txtJs_, txtRq_, txtBh_, bank_, bankNo_, dtpjs_, rentTo_};
}

// If no figures have been read, or they were dropped for an unknown supplier, the open rows are
// passed as an empty string.
SupplierSettlement SupplierSettlementWindow::settlementShown() const
{
    // Amounts typed over the figures still settle the rows the figures read.
    return settlementOf(fields(), shownOpenRows_.value_or(QString()));
}

void SupplierSettlementWindow::focusField(const QString& field)
{
    namespace F = settlement_field;
    // Turns the field named by a check into the widget to correct. An unlisted name gives a null
    // pointer. The casts give the branches a common widget type, which the conditional operator
    // requires.
    focusQuietly(field == F::kSupplier   ? static_cast<QWidget*>(cmbJs_[1])
                 : field == F::kPaidFlag ? cmbJs_[4]
                 : field == F::kWay      ? cmbJs_[2]
                 : field == F::kSite     ? cmbJs_[3]
                 : field == F::kRemark   ? txtJs_[4]
                 : field == F::kPeriod   ? static_cast<QWidget*>(dtpsj_[0])
                 : field == F::kSettledOn ? static_cast<QWidget*>(dtpjs_)
                                          : nullptr);
}

void SupplierSettlementWindow::settle()
{
    // Dates typed a moment ago are the period settled: their figures first.
    if (periodFigures_->isActive()) {
        periodFigures_->stop();
        periodFiguresDue();
    }
    SupplierSettlementStore store(db_, session_);
    // Taken after the pending figures were read, since settlementShown uses both the fields and
    // shownOpenRows_. The steps below share this one object, so what is checked is also what is
    // settled.
    SupplierSettlement s = settlementShown();
    // The steps refer to the local store and settlement and are valid only until this function
    // returns.
    SettleSteps steps;
    steps.check = [&] { return store.check(s); };
    steps.beforeQuestion = [&] { return store.takingRefusal(s); };
    steps.confirm = settleQuestion(fields(), db_.serverToday(), kConfirmSettle);
    steps.settle = [&] { return store.settle(s); };
    steps.numbered = [this](const QString& number) { txtBh_->setText(number); };
    steps.awaitReview = SupplierSettlementStore::kAwaitReview;
    settleBy(steps);
}

void SupplierSettlementWindow::deleteSettlement()
{
    // The number comes from the box, while the version passed to the removal below is the one
    // remembered for the settlement shown.
    const QString number = platform::trimmedText(txtBh_->text());
    if (number.isEmpty()) {
        prompter_.tell(SupplierSettlementStore::kNothingLoaded);
        return;
    }
    SupplierSettlementStore store(db_, session_);
    // A settlement that a payment names is turned away before the user is asked to confirm
    // anything.
    if (common::readOr([&] { return store.namedByPayment(number); }, false)) {
        prompter_.inform(QString(), SupplierSettlementStore::kPaidAgainst, platform::MessageIcon::None);
        return;
    }
    // False means nothing was removed; the buttons then stay as they are.
    if (!removeBy({kConfirmDelete}, [&] { return store.remove(number, shownVersion_, DeleteGuard{std::nullopt, true}); }))
        return;
    prompter_.tell(kDeleted);
    // The page is a new settlement again, as after 刷新.
    common::enableActions(toolbar_, {Settle}, {Delete});
}

void SupplierSettlementWindow::load(const ListedSettlement& row)
{
    // Comes first, because the calls below read the paid flag and the period texts it writes.
    showListedSettlement(fields(), row);
    // Left unpaid, it takes no payment way or bank.
    paymentFieldsFollowChoice();
    // The pickers show the period the settlement was made for.
    for (int i = 0; i < 2; ++i) {
        // Cuts off a time part: 2024-03-05 00:00:00 becomes 2024-03-05. A text that is no date
        // leaves the picker's day alone.
        const QDate day = QDate::fromString(platform::trimmedText(txtRq_[size_t(i)]->text()).left(10), Qt::ISODate);
        // Without the block, setting the day would start the figures timer, and the stored amounts
        // would be replaced by newly computed ones.
        const QSignalBlocker blocker(dtpsj_[size_t(i)]);
        if (day.isValid())
            dtpsj_[size_t(i)]->setDate(day);
    }
    // A loaded settlement can be deleted but not settled again; refresh swaps the two buttons
    // back.
    showStored(row, {Delete}, {Settle}, Print);
}

void SupplierSettlementWindow::refresh()
{
    clearWindow();
    common::enableActions(toolbar_, {Settle}, {Delete});
}

// The voucher of the settlement shown or just saved, read by its number.
void SupplierSettlementWindow::printVoucher()
{
    // No settlement has been loaded or saved whose voucher could be read, so the button quietly
    // does nothing.
    if (voucherNumber_.isEmpty())
        return;
    QString table;
    if (common::tryDb([&] { table = fillSettlementTable(db_, session_, voucherNumber_); }) && links_.print)
        links_.print(table, kSettlementReport);
}

void SupplierSettlementWindow::printDetail(int which)
{
    // The argument is 0 for CmdJS0 and 1 for CmdJS1.
    printSettlementDetail(db_, session_, fields(), which, links_.print, shownNumber_);
}

// The period read by the figures, the prints and the save is the one its
// pickers show, from the start: emptying its boxes would blank the pickers,
// so they keep their days (today where one was blank).
void SupplierSettlementWindow::clearWindow()
{
    // Read before the fields are cleared, since clearing the period boxes also blanks the pickers.
    std::array<QDate, 2> shown;
    for (int i = 0; i < 2; ++i)
        shown[size_t(i)] = common::isBlankDate(*dtpsj_[size_t(i)]) ? db_.serverToday() : dtpsj_[size_t(i)]->date();
    clearSettlementFields(fields());
    // Has to follow the clearing, which would erase it; the name is that of the user logged in.
    txtJs_[5]->setText(session_.personName);
    for (int i = 0; i < 2; ++i)
        txtRq_[size_t(i)]->setText(shown[size_t(i)].toString(Qt::ISODate));
    // Clearing and refilling may have changed the pickers and started the timer. Stopping it
    // afterwards keeps figures from appearing on an emptied page.
    periodFigures_->stop();
    clearReview();
    // Last, so that the name and dates filled in above do not count as entries made by the user.
    common::markEntryUnchanged(*this);
}

} // namespace suppliers
