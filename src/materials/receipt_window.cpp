/*
 * Builds and drives the entry panel that receipt windows share: header, payment, line grid, total
 * and review panel. ReceiptHeaderSources keeps the receipt flow of the site and from it decides
 * whether the plan field or the batch button is offered; ReceiptWindow owns it and passes it
 * picks, focus moves and stored receipts. buildFields must run before buildLines, which places and
 * connects the widgets the first one made. Focus moves arrive in eventFilter, which closes the
 * line editor, refreshes the total and fills lists. What depends on the kind of receipt comes in
 * through rules, links, callbacks and virtual methods.
 */
#include "materials/receipt_window.h"

#include "common/save_protocol.h"
#include "common/read_or.h"
#include "common/session.h"
#include "materials/bulk_receipt_reports.h"
#include "materials/receipt_posting.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/header_fields.h"
#include "ui/paper_choice_dialog.h"
#include "ui/payment_fields.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace materials {

// The header and the batch button are kept by reference and must outlive this object. The flow is
// empty until a site is picked or a stored receipt is shown.
ReceiptHeaderSources::ReceiptHeaderSources(platform::Prompter& prompter, common::HeaderFieldSet& header,
                                           QPushButton& batchButton, ReceiptSourceReads reads,
                                           ReceiptSourceMessages messages)
    : prompter_(prompter)
    , header_(header)
    , batchButton_(batchButton)
    , reads_(std::move(reads))
    , messages_(std::move(messages))
{
}

void ReceiptHeaderSources::readSiteFlow(const QString& site)
{
    // This runs while a stored receipt is being shown, so a failed read falls back without a
    // message, where pickSite tells the user. The flow of the site shown before is replaced either
    // way.
    siteFlow_ = common::readOr([&] { return reads_.siteFlow(site); }, QString());
}

void ReceiptHeaderSources::showPlanField(bool shown)
{
    header_.list(QStringLiteral("planNumber"))->setVisible(shown);
    header_.captionLabel(QStringLiteral("planNumber"))->setVisible(shown);
}

void ReceiptHeaderSources::pickSite(const std::function<void(QWidget& window)>& pick, QWidget& window)
{
    if (!pick) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // The picker writes the site into the header itself, so the result is read back from the
    // field. If the field still holds an earlier site after the picker closes, that site's flow
    // and plans are read again.
    pick(window);
    const QString site = header_.text(QStringLiteral("site"));
    if (site.isEmpty()) {
        prompter_.tell(messages_.chooseSite);
        return;
    }
    // The flow is assigned once its read has returned, so a failure there leaves flow, field and
    // button as they were. A failure in the plans read comes later, when field and button have
    // already switched.
    const bool read = common::tryDb([&] {
        siteFlow_ = reads_.siteFlow(site);
        showPlanField(siteFlow_ == kPlanFlow);
        // Field and button are opposites here: under the plan flow the lines come from a plan,
        // otherwise they may be picked in bulk.
        batchButton_.setVisible(siteFlow_ != kPlanFlow);
        if (siteFlow_ != kPlanFlow)
            return;
        const QStringList plans = reads_.plans(site);
        common::replaceItems(header_.list(QStringLiteral("planNumber")), plans);
        if (plans.isEmpty()) {
            prompter_.inform(QString(), messages_.noPlans, platform::MessageIcon::Information);
            // The focus goes back to the site button, since another site is the way on when this
            // one offers no plan.
            header_.button(QStringLiteral("site"))->setFocus(Qt::OtherFocusReason);
        }
    });
    if (!read)
        prompter_.tell(common::kReadFailed);
}

void ReceiptHeaderSources::pickSupplier(const std::function<std::optional<QString>(QWidget& window)>& pick,
                                        QWidget& window)
{
    if (!pick) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // A picker closed without a choice gives nothing, which empties the supplier field; the
    // contract list then stays as it was.
    header_.setText(QStringLiteral("supplier"), pick(window).value_or(QString()));
    const QString name = header_.text(QStringLiteral("supplier"));
    if (name.isEmpty())
        return;
    // A failed read empties the list, so contracts of the supplier chosen before are not offered
    // under the new name.
    common::replaceItems(header_.list(QStringLiteral("contractNumber")),
                         common::readOr([&] { return reads_.contracts(name); }, QStringList()));
}

void ReceiptHeaderSources::contractLeft(QWidget& lines)
{
    const bool noContract = common::isBlank(header_.list(QStringLiteral("contractNumber"))->currentText());
    // isHidden reports whether the plan field itself was hidden; isVisible would also be false
    // while the window is not on screen yet. Example: no contract and a hidden plan field show the
    // button, while a contract in the list hides it.
    batchButton_.setVisible(noContract && header_.list(QStringLiteral("planNumber"))->isHidden());
    // This step only unlocks. Shutting the lines is left to contractChosen, when a contract covers
    // none of the plan's lines.
    if (noContract)
        lines.setEnabled(true);
}

// Reads what must survive before calling restart, because restart clears the header. planChosen
// goes on to read the plan's lines only when a plan text comes back from here.
std::optional<QString> ReceiptHeaderSources::restartForPlan(PlanStart start, const std::function<void()>& restart)
{
    const QString site = header_.text(QStringLiteral("site"));
    if (site.isEmpty()) {
        prompter_.tell(messages_.chooseSite);
        return std::nullopt;
    }
    QComboBox* planList = header_.list(QStringLiteral("planNumber"));
    const QString plan = planList->currentText();
    if (start == PlanStart::NewReceipt) {
        // The site is not put back here; planChosen sets it from the plan's own record through
        // showPlanSite.
        restart();
    } else {
        const QStringList kept = {QStringLiteral("number"), QStringLiteral("date"), QStringLiteral("maker")};
        QStringList texts;
        for (const QString& member : kept)
            texts << header_.text(member);
        restart();
        // restart may have written a fresh number, date and maker, so the saved texts go in after
        // it.
        for (int i = 0; i < kept.size(); ++i)
            header_.setText(kept[i], texts[i]);
        header_.setText(QStringLiteral("site"), site);
    }
    // Setting the text from code does not emit textActivated, so planChosen is not started a
    // second time.
    planList->setEditText(plan);
    return platform::trimmedText(plan);
}

// The plan names its site; a plan without one leaves the site as it is.
void ReceiptHeaderSources::showPlanSite(const QString& site)
{
    if (!site.isEmpty())
        header_.setText(QStringLiteral("site"), site);
}

QString ReceiptHeaderSources::chosenContract() const
{
    return platform::trimmedText(header_.list(QStringLiteral("contractNumber"))->currentText());
}

bool ReceiptHeaderSources::planShown() const
{
    // Goes by the text and not by visibility, so a plan number left in a hidden field still counts
    // as a plan for contractChosen.
    return !common::isBlank(header_.list(QStringLiteral("planNumber"))->currentText());
}

// ------------------------------------------------------------ the receipt window frame

ReceiptWindow::ReceiptWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                             common::DocumentDeclaration declaration, ReceiptLinks links, ReceiptWindowRules rules,
                             QWidget* parent, common::PrinterProbe printerProbe)
    : DocumentWindow(prompter, std::move(declaration), parent)
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , rules_(std::move(rules))
    , printerProbe_(std::move(printerProbe))
{
}

ReceiptWindow::~ReceiptWindow() = default;

// Static, so a derived window can build the declaration among its constructor's arguments to the
// base, before the window object exists.
common::DocumentDeclaration ReceiptWindow::receiptDeclaration(const ListLook& look)
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = look.name;
    d.caption = look.caption;
    d.size = look.size;
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Print, C::Reset, C::Calculator, C::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.listHeaders = look.headers;
    d.listWidths = look.widths;
    d.listNote = look.note;
    d.printOffer = look.askPrint;
    d.waitingNotice = look.waitingNotice;
    d.askDelete = kAskDelete;
    return d;
}

QWidget* ReceiptWindow::buildFields(common::HeaderFieldSet& header, ReceiptSourceReads reads,
                                    std::initializer_list<const char*> watched)
{
    // Only the address is kept: the header belongs to the derived window and must live as long as
    // the panel is used.
    header_ = &header;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    plan_ = header.list(QStringLiteral("planNumber"));
    contract_ = header.list(QStringLiteral("contractNumber"));
    total_ = header.textBox(QStringLiteral("total"));
    payment_ = new common::PaymentFields(prompter(), links_.pickBankAccount);
    // finishEditing uses grid_, which buildLines sets later, so the payment way must not change
    // between the two calls.
    if (rules_.paymentClosesEditor)
        connect(payment_->wayBox(), &QComboBox::currentTextChanged, this, [this] { finishEditing(); });
    // Unlike the handler for the payment way, this one does not depend on the rules: the editor is
    // closed before the bank account picker opens under either setting.
    connect(payment_, &common::PaymentFields::aboutToPick, this, [this] { finishEditing(); });

    batchButton_ = common::makeBatchButton();
    // The messages are matched by position with ReceiptSourceMessages, so a reordering there must
    // be repeated here.
    sources_ = std::make_unique<ReceiptHeaderSources>(prompter(), header, *batchButton_, std::move(reads),
                                                      ReceiptSourceMessages{kChooseSite, kNoPlans, kPlanReceived,
                                                                            kContractMissesPlan});
    connect(header.button(QStringLiteral("site")), &QPushButton::clicked, this, [this] { pickSite(); });
    connect(header.button(QStringLiteral("supplier")), &QPushButton::clicked, this,
            [this] { sources_->pickSupplier(links_.pickSupplier, *this); });
    connect(batchButton_, &QPushButton::clicked, this, [this] { pickMaterials(); });
    // Entering a field closes the line editor; the plan list keeps it where
    // the rules say so (its own checks run when it is left).
    header.watch(this, watched);
    return panel;
}

QWidget* ReceiptWindow::buildLines(QWidget* panel, common::LineGridSetup grid)
{
    // The payment boxes are not among the header's watched members, so they get the filter here.
    // The bank boxes are found by object name, and these names must stay in step with
    // PaymentFields.
    if (rules_.paymentClosesEditor)
        for (QWidget* field : {static_cast<QWidget*>(payment_->paidFlagBox()), payment_->findChild<QWidget*>("TxtBank"),
                               payment_->findChild<QWidget*>("TxtBankNo")})
            field->installEventFilter(this);

    grid_ = new common::LineGrid(prompter(), std::move(grid));
    lines_ = grid_->table();
    // 金额合计 follows the lines as they are typed.
    connect(grid_, &common::LineGrid::edited, this, &ReceiptWindow::showTotal);

    QGridLayout* header = header_->layout(0);
    header->addWidget(stateLabel(), 0, 0);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(rules_.title));
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title, 0, 1, 1, 5);
    header->addWidget(payment_, 3, 0, 1, 6);
    auto* notes = new QLabel(rules_.notes);
    notes->setWordWrap(true);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(header);
    layout->addLayout(common::makeLineButtonRow(*grid_, batchButton_));
    // The table is the one item given a stretch factor, so it takes the extra height when the
    // window grows.
    layout->addWidget(lines_, 1);
    layout->addLayout(header_->layout(1));
    layout->addWidget(reviewPanel());
    layout->addWidget(notes);
    return panel;
}

bool ReceiptWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == total_) {
        // The total takes digits and a point; no sign.
        if (common::refuseFigureKey(prompter(), *total_, *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
            // Returning true swallows the key, so the refused character does not reach the box.
            return true;
        }
    }
    // Only the user's own focus moves count (never a key, never the focus
    // coming back from a message box, nor a list opening its drop-down).
    if (!common::isUsersFocusMove(*event, *watched))
        return DocumentWindow::eventFilter(watched, event);
    const bool focusIn = event->type() == QEvent::FocusIn;
    // A list that cannot be read stays as it was.
    common::tryDb([&] {
        // The editor is closed before the branches below, so the total and the pickers work on a
        // grid without an open cell.
        if (focusIn && (watched != plan_ || rules_.planClosesEditor))
            finishEditing();
        // Taken once, ahead of the branches, because both entering and leaving the plan list
        // depend on it.
        const bool noSite = header_->text(QStringLiteral("site")).isEmpty();
        if (focusIn && watched == total_) {
            // The sum of the lines replaces whatever the box held, including a total typed
            // earlier.
            showTotal();
        } else if (focusIn) {
            fillListOnEntry(watched);
            if (watched == plan_ && noSite) {
                prompter().tell(kChooseSite);
                pickSite();
            }
        } else if (watched == contract_) {
            sources_->contractLeft(*lines_);
        } else if (watched == plan_ && sources_->siteFlow() == kPlanFlow) {
            // Under another flow the plan list may be left empty without a question.
            planLeft(noSite);
        }
    });
    // The focus event is passed on after the work above, so the field still receives it.
    return DocumentWindow::eventFilter(watched, event);
}

void ReceiptWindow::fillListOnEntry(QObject* field)
{
    // The buyers are read before replaceItems runs, so a failed read leaves the old list and ends
    // in the tryDb of eventFilter.
    if (field == header_->control(QStringLiteral("buyer")))
        common::replaceItems(header_->list(QStringLiteral("buyer")), buyersOf_(header_->text(QStringLiteral("site"))));
}

// The plan is what a plan-flow receipt is made from.
void ReceiptWindow::planLeft(bool noSite)
{
    // The site comes first, because the plans offered depend on it; asking for a plan makes sense
    // only once there is a site.
    if (noSite) {
        if (rules_.planLeftAsksSite)
            prompter().tell(kChooseSite);
    } else if (common::isBlank(plan_->currentText())) {
        prompter().tell(kChoosePlan);
        plan_->setFocus(Qt::OtherFocusReason);
    }
}

// Also runs when a chosen plan starts a new receipt, so it leaves the batch button and the row
// count alone; resetDocument handles those.
void ReceiptWindow::clearDocument()
{
    // The editor lies over a cell, so it is closed before the grid beneath it is emptied.
    finishEditing();
    header_->clear();
    // The contracts offered belong to the supplier, which has just been cleared.
    common::replaceItems(contract_, {});
    payment_->clear();
    grid_->clear();
}

void ReceiptWindow::resetDocument()
{
    plan_->clear();
    grid_->reset(kLineRows);
    // The button stays away until a site without the plan flow is picked, or the contract list is
    // left empty while the plan field is hidden.
    batchButton_->hide();
}

void ReceiptWindow::fillNewHeader()
{
    header_->setText(QStringLiteral("number"), previewNumber(previewNumber_));
    // The date is the server's, the same day the preview number is drawn for.
    header_->setDate(QStringLiteral("date"), db_.serverToday());
    header_->setText(QStringLiteral("maker"), session_.personName);
}

void ReceiptWindow::startDocument()
{
    fillNewHeader();
    // contractChosen may have shut the table for the previous receipt, and a new one must accept
    // lines.
    lines_->setEnabled(true);
}

void ReceiptWindow::pickOnStart()
{
    pickSite();
}

void ReceiptWindow::finishEditing()
{
    grid_->closeEditor();
}

void ReceiptWindow::findDocuments()
{
    if (!links_.findReceipts) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.findReceipts(*this, {rules_.finderCode, [this](const std::vector<QStringList>& rows) {
                                    // The list of found receipts has no total of its own;
                                    // showStored writes the real one when a receipt is loaded.
                                    total_->setText(QStringLiteral("0"));
                                    showFound(rows);
                                }});
}

// Prints the stored receipt by its number, never what the screen shows; the
// voucher refuses a receipt that is not effective.
void ReceiptWindow::printDocument(const QString& number)
{
    if (number.isEmpty()) {
        prompter().tell(kNoPrintDataMessage);
        return;
    }
    // The choice is kept, so the next print starts from the paper used last; the first starts from
    // StandardA4.
    paper_ = common::ChoosePaper(prompter(), paper_, this);
    // The voucher pointer is null by default, so a kind of receipt that prints must set it in its
    // rules.
    PrintReceiptVoucher(db_, prompter(), session_, number, paper_, printOutput_, printerProbe_, this, *rules_.voucher);
}

void ReceiptWindow::focusProblem(const common::Refusal& refusal)
{
    // The header is tried first and the payment only if the header does not know the field. A name
    // that neither knows, other than "lines", moves no focus.
    if (header_->focus(refusal.field) || payment_->focus(refusal.field))
        return;
    if (refusal.field == QStringLiteral("lines"))
        lines_->setFocus(Qt::OtherFocusReason);
}

void ReceiptWindow::placeEditor(int row, int column)
{
    grid_->placeEditor(row, column);
}

QWidget* ReceiptWindow::lineEditor() const
{
    return grid_->editor();
}

// The checks run from the receipt down to the cell, and the first one that fails gives its message
// and ends the method, so the user is told one thing at a time.
bool ReceiptWindow::lineMayBeOpened(int row, int column, const LineEntryRule& rule)
{
    const common::Payment payment = payment_->payment();
    if (common::isBlank(payment.paidFlag)) {
        prompter().tell(kChoosePaidFlag);
        payment_->focus(QStringLiteral("paidFlag"));
        return false;
    }
    // The way is asked for only when the trimmed flag is kPaid, so an unpaid receipt can go on
    // without one.
    if (rule.needsPaymentWay && platform::trimmedText(payment.paidFlag) == kPaid && common::isBlank(payment.way)) {
        prompter().tell(kChoosePaymentWay);
        payment_->focus(QStringLiteral("paymentWay"));
        return false;
    }
    const bool named = !common::isBlank(grid_->text(row, rule.name));
    const bool startsLine = column == rule.name || column == rule.subclass;
    // Example with name in column 1, sub-class in 2 and 规格 in 3: on an empty row columns 1 and 2
    // open and column 4 is refused. With only a sub-class filled in, column 4 opens too, but
    // column 3 is stopped by the next check.
    if (!startsLine && !named && common::isBlank(grid_->text(row, rule.subclass))) {
        prompter().tell(common::onEmptyLine(row, kChooseNameOrSubclass));
        return false;
    }
    if (column == rule.spec && !named) {
        prompter().tell(kChooseName);
        return false;
    }
    if (column == rule.price && common::isBlank(header_->text(QStringLiteral("supplier"))))
        prompter().tell(kChooseSupplier);   // the price can still be typed
    return true;
}

void ReceiptWindow::pickSite()
{
    sources_->pickSite(links_.pickSite, *this);
}

void ReceiptWindow::pickMaterials()
{
    // Closed first where the rule asks for it, because the picker writes into the same grid.
    if (rules_.pickClosesEditor)
        finishEditing();
    if (rules_.pickNeedsSupplier && header_->text(QStringLiteral("supplier")).isEmpty()) {
        prompter().tell(kChooseSupplier);
        return;
    }
    if (!links_.pickMaterials) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // The picker gets the grid itself and writes its rows straight into it, so there is no result
    // to handle here.
    links_.pickMaterials(*this, *grid_);
    if (rules_.pickShowsTotal)
        showTotal();
}

void ReceiptWindow::showTotal()
{
    total_->setText(common::plainNumber(totalOnScreen()));
}

// Completes what header.fill leaves out: the payment, the flow of the receipt's site and the plan
// field.
void ReceiptWindow::showHeaderParts(const ReceiptHeader& receipt)
{
    payment_->setPayment({receipt.paidFlag, receipt.paymentWay, receipt.bank, receipt.bankAccount});
    sources_->readSiteFlow(receipt.site);
    // With the rule set, plan "P1" shows the field and an empty plan hides it. Without the rule,
    // "P1" leaves the field as it is and an empty plan still hides it.
    if (rules_.shownPlanShowsField)
        sources_->showPlanField(!receipt.planNumber.isEmpty());
    else if (receipt.planNumber.isEmpty())
        sources_->showPlanField(false);
}

// Must run after header.read, as readOnScreen does, so that shownNumber has the last word over the
// text in the number field.
void ReceiptWindow::readHeaderParts(ReceiptHeader& receipt) const
{
    // A new receipt shows only a preview: the save draws its number.
    receipt.number = shownNumber();
    receipt.version = shownVersion().toString();
    const common::Payment payment = payment_->payment();
    receipt.paidFlag = payment.paidFlag;
    receipt.paymentWay = payment.way;
    receipt.bank = payment.bank;
    receipt.bankAccount = payment.bankAccount;
}

// Both groups are filled by position, so their order must match the fields of ShownDocument. The
// version set here is what readHeaderParts later takes back through shownVersion.
common::ShownDocument ReceiptWindow::shownReceipt(const ReceiptHeader& receipt, const ReceiptRights& rights)
{
    const ReceiptState& state = receipt.state;
    common::ShownDocument shown;
    shown.rights = {rights.canChange, rights.canPrint, rights.stateLabel};
    shown.review = {state.level, state.reviewState, state.reviewer, state.reviewDate, state.opinion};
    shown.version = receipt.version;
    return shown;
}

} // namespace materials
