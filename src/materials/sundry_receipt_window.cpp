#include "materials/sundry_receipt_window.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "materials/bulk_receipt_reports.h"
#include "materials/receipt_window.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/grid_helper.h"
#include "ui/line_grid.h"
#include "ui/paper_choice_dialog.h"
#include "ui/payment_fields.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace materials {

namespace {

using W = SundryReceiptWindow;
using Field = common::HeaderField<SundryReceipt>;
using common::FieldAccess;
using common::FieldKind;

const QStringList kListHeaders = {"序号",     "入库单号", "工地名称", "供应商名称", "入库日期", "原始单号",
                                  "付款标志", "采购人",   "制单人",   "备注",       "计划编号", "付款方式",
                                  "银行",     "银行帐号", "合同编号", "结算标志"};
const QList<int> kListWidths = {800, 1600, 1800, 2500, 1400, 1600, 1000, 1200, 1200, 2000, 1600, 1000, 1600, 2000, 1600, 800};

// Number, site, supplier and maker come from the program or a picker.
const std::vector<Field> kHeader = {
    {{.objectName = "Txt0", .caption = "入库单号：", .member = "number", .access = FieldAccess::ReadOnly, .column = 3},
     &SundryReceipt::number},
    {{.objectName = "Cmb0", .caption = "工地名称：", .kind = FieldKind::List, .member = "site",
      .access = FieldAccess::Picked, .button = "cmdgd", .row = 1},
     &SundryReceipt::site},
    {{.objectName = "CmbJH", .caption = "采购计划编号：", .kind = FieldKind::List, .member = "planNumber",
      .captionName = "LabJh", .row = 1, .column = 1},
     &SundryReceipt::planNumber},
    {{.objectName = "Txt5", .caption = "原始单号：", .member = "sourceNumber", .row = 1, .column = 2},
     &SundryReceipt::sourceNumber},
    {{.objectName = "Cmb1", .caption = "供应商名称：", .kind = FieldKind::List, .member = "supplier",
      .access = FieldAccess::Picked, .button = "CmdGys", .row = 2},
     &SundryReceipt::supplier},
    {{.objectName = "Cmb4", .caption = "供销合同：", .kind = FieldKind::List, .member = "contractNumber", .row = 2,
      .column = 1},
     &SundryReceipt::contractNumber},
    {{.objectName = "Txt1", .caption = "入库日期：", .kind = FieldKind::Date, .member = "date", .row = 2, .column = 3},
     &SundryReceipt::date},
    {{.objectName = "Cmb3", .caption = "采购经办人", .kind = FieldKind::List, .member = "buyer", .block = 1},
     &SundryReceipt::buyer},
    {{.objectName = "Txt2", .caption = "金额合计：", .member = "total", .access = FieldAccess::ReadOnly, .block = 1,
      .column = 1},
     {}},
    {{.objectName = "Txt3", .caption = "备注：", .member = "remark", .block = 1, .row = 1, .span = 2},
     &SundryReceipt::remark},
    {{.objectName = "Txt4", .caption = "制单人", .member = "maker", .access = FieldAccess::Picked, .block = 1, .row = 2},
     &SundryReceipt::maker},
};

common::DocumentDeclaration declaration()
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = W::kName;
    d.caption = W::kCaption;
    d.size = {1000, 700};
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Print, C::Reset, C::Calculator, C::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.listHeaders = kListHeaders;
    d.listWidths = kListWidths;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的入库单，系统将自动显示该入库单的明细");
    d.printOffer = W::kAskPrint;
    d.askDelete = QStringLiteral("您确认要删除该条记录吗！");
    return d;
}

} // namespace

SundryReceiptWindow::SundryReceiptWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                         SundryReceiptLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : DocumentWindow(prompter, declaration(), parent)
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
    , header_(kHeader, this)
{
    install(buildEntryPanel());
}

SundryReceiptWindow::~SundryReceiptWindow() = default;

QWidget* SundryReceiptWindow::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    plan_ = header_.list(QStringLiteral("planNumber"));
    contract_ = header_.list(QStringLiteral("contractNumber"));
    total_ = header_.textBox(QStringLiteral("total"));
    payment_ = new common::PaymentFields(prompter(), links_.pickBankAccount);
    connect(payment_, &common::PaymentFields::aboutToPick, this, [this] { finishEditing(); });

    batchButton_ = common::makeBatchButton();
    sources_ = std::make_unique<ReceiptHeaderSources>(
        prompter(), header_, *batchButton_,
        ReceiptSourceReads{[this](const QString& site) { return store_.siteReceiptFlow(site); },
                           [this](const QString& site) { return store_.planNumbers(site); },
                           [this](const QString& supplier) { return store_.openContracts(supplier); }},
        ReceiptSourceMessages{kChooseSite, kNoPlans, kPlanReceived, kContractMissesPlan});
    connect(header_.button(QStringLiteral("site")), &QPushButton::clicked, this, [this] { pickSite(); });
    connect(header_.button(QStringLiteral("supplier")), &QPushButton::clicked, this,
            [this] { sources_->pickSupplier(links_.pickSupplier, *this); });
    connect(batchButton_, &QPushButton::clicked, this, &SundryReceiptWindow::pickMaterials);
    connect(plan_, &QComboBox::textActivated, this, [this] { sources_->planChosen(lineSources()); });
    connect(contract_, &QComboBox::textActivated, this, [this] { sources_->contractChosen(lineSources(), *grid_); });
    header_.watch(this, {"sourceNumber", "supplier", "contractNumber", "date", "buyer", "remark", "planNumber"});

    grid_ = new common::LineGrid(prompter(), lineGridSetup());
    lines_ = grid_->table();
    connect(grid_, &common::LineGrid::edited, this, &SundryReceiptWindow::showTotal);

    QGridLayout* header = header_.layout(0);
    header->addWidget(stateLabel(), 0, 0);
    auto* title = new QLabel(QStringLiteral("<b>零星材料入库单</b>"));
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title, 0, 1, 1, 5);
    header->addWidget(payment_, 3, 0, 1, 6);
    auto* notes = new QLabel(QStringLiteral(
        "1、如果想对一入库单进行修改删除或打印操作，则首先要通过查找功能将想要修改的入库单查找出来。\n"
        "2、用户只能修改或删除自己所填写的单据(审核通过或结算通过的单据不能修改)，其它用户只有查看和打印的权限\n"
        "3、材料明细表中的 数量、单价和金额可以通过回车键切换及换行"));
    notes->setWordWrap(true);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(header);
    layout->addLayout(common::makeLineButtonRow(*grid_, batchButton_));
    layout->addWidget(lines_, 1);
    layout->addLayout(header_.layout(1));
    layout->addWidget(reviewPanel());
    layout->addWidget(notes);
    return panel;
}

bool SundryReceiptWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool focusIn = event->type() == QEvent::FocusIn;
    const bool focusOut = event->type() == QEvent::FocusOut;
    if (!focusIn && !focusOut)
        return DocumentWindow::eventFilter(watched, event);
    if (!common::isUsersFocusMove(*event))
        return DocumentWindow::eventFilter(watched, event);
    common::tryDb([&] {
        if (focusIn)
            finishEditing();
        const bool noSite = header_.text(QStringLiteral("site")).isEmpty();
        if (focusIn && watched == header_.control(QStringLiteral("buyer"))) {
            common::replaceItems(header_.list(QStringLiteral("buyer")), store_.buyers(header_.text(QStringLiteral("site"))));
        } else if (focusIn && watched == plan_ && noSite) {
            prompter().tell(kChooseSite);
            pickSite();
        } else if (focusOut && watched == contract_) {
            sources_->contractLeft(*lines_);
        } else if (focusOut && watched == plan_ && sources_->siteFlow() == kPlanFlow && !noSite
                   && plan_->currentText().trimmed().isEmpty()) {
            // The plan is what a plan-flow receipt is made from.
            prompter().tell(kChoosePlan);
            plan_->setFocus(Qt::OtherFocusReason);
        }
    });
    return DocumentWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------ the frame's calls

void SundryReceiptWindow::clearDocument()
{
    finishEditing();
    header_.clear();
    common::replaceItems(contract_, {});
    payment_->clear();
    grid_->clear();
    lines_->setEnabled(true);
}

void SundryReceiptWindow::resetDocument()
{
    plan_->clear();
    grid_->reset(kLineRows);
    batchButton_->hide();
}

void SundryReceiptWindow::fillNewHeader()
{
    header_.setText(QStringLiteral("number"), store_.previewNumber());
    header_.setDate(QStringLiteral("date"), db_.serverToday());
    header_.setText(QStringLiteral("maker"), session_.personName);
}

void SundryReceiptWindow::startDocument()
{
    fillNewHeader();
    sources_->showPlanField(true);
    pickSite();
}

void SundryReceiptWindow::finishEditing()
{
    grid_->closeEditor();
}

void SundryReceiptWindow::findDocuments()
{
    if (!links_.findReceipts) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.findReceipts(*this, {names::finder::kSundryReceipts, [this](const std::vector<QStringList>& rows) {
                                    total_->setText(QStringLiteral("0"));
                                    showFound(rows);
                                }});
}

std::optional<common::ShownDocument> SundryReceiptWindow::loadDocument(const QString& number)
{
    const std::optional<SundryReceipt> receipt = store_.load(number);
    if (!receipt) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    header_.fill(*receipt);
    payment_->setPayment({receipt->paidFlag, receipt->paymentWay, receipt->bank, receipt->bankAccount});
    sources_->readSiteFlow(receipt->site);
    sources_->showPlanField(!receipt->planNumber.isEmpty());
    for (int i = 0; i < int(receipt->lines.size()); ++i)
        writeLine(i, receipt->lines[size_t(i)]);
    common::StripeGridRows(lines_);
    total_->setText(common::plainNumber(receipt->total()));

    const ReceiptRights rights = store_.rightsFor(*receipt);
    const ReceiptState& state = receipt->state;
    common::ShownDocument shown;
    shown.rights = {rights.canChange, rights.canPrint, rights.stateLabel};
    shown.review = {state.level, state.reviewState, state.reviewer, state.reviewDate, state.opinion};
    shown.version = receipt->version;
    return shown;
}

std::optional<common::Refusal> SundryReceiptWindow::checkEntry()
{
    const SundryReceipt receipt = receiptOnScreen();
    showTotal();
    std::optional<common::Refusal> problem = SundryReceiptStore::checkEntry(receipt);
    if (problem && problem->field == QStringLiteral("date") && !receipt.date.isValid())
        problem->message = header_.text(QStringLiteral("date")).isEmpty() ? kDateRequired : kDateFormat;
    return problem;
}

common::SaveOutcome SundryReceiptWindow::saveDocument(const common::Answers& answers)
{
    return store_.save(receiptOnScreen(), answers);
}

common::WriteOutcome SundryReceiptWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// Prints the stored receipt by its number, never what the screen shows; the
// voucher refuses a receipt that is not effective.
void SundryReceiptWindow::printDocument(const QString& number)
{
    if (number.isEmpty()) {
        prompter().tell(kNoPrintDataMessage);
        return;
    }
    paper_ = common::ChoosePaper(prompter(), paper_, this);
    PrintReceiptVoucher(db_, prompter(), session_, number, paper_, printOutput_, printerProbe_, this,
                        sundryReceiptVoucher());
}

void SundryReceiptWindow::focusProblem(const common::Refusal& refusal)
{
    if (header_.focus(refusal.field) || payment_->focus(refusal.field))
        return;
    if (refusal.field == QStringLiteral("lines"))
        lines_->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------ line grid

common::LineGridSetup SundryReceiptWindow::lineGridSetup()
{
    using common::CellEditor;
    using common::CellProduct;
    using common::EnterMove;
    using When = CellProduct::When;
    const auto listOf = [this](int column) { return [this, column](int row) { return lineList(row, column); }; };
    const CellProduct amount{kColAmount, kColQuantity, kColPrice, When::Always};
    // Hand-backs name the columns by their captions.
    const auto number = [&](const char* caption, int width, EnterMove enter) {
        return common::LineColumn{.caption = QString::fromUtf8(caption), .width = width, .editor = CellEditor::Number,
                                  .signAllowed = true, .enter = enter, .recomputes = {amount}};
    };
    const auto list = [&](const char* caption, int width, int column) {
        return common::LineColumn{.caption = QString::fromUtf8(caption), .width = width, .editor = CellEditor::List,
                                  .list = listOf(column)};
    };

    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.keyRefusal = kDigitsOnly;
    setup.columns.resize(kColumnCount);
    setup.columns[kColName] = list("品名", 1600, kColName);
    setup.columns[kColName].key = true;
    setup.columns[kColSpec] = list("规格", 1400, kColSpec);
    setup.columns[kColUnit] = list("单位", 700, kColUnit);
    setup.columns[kColQuantity] = number("数量", 1200, EnterMove::NextCell);
    setup.columns[kColPrice] = number("单价(元)", 1200, EnterMove::NextCell);
    // The amount is always quantity × price, whatever is typed over it.
    setup.columns[kColAmount] = number("金额(元)", 1400, EnterMove::NextLine);
    setup.columns[kColAmount].enterColumn = kColQuantity;
    setup.columns[kColSubclass] = list("二级类别", 1000, kColSubclass);
    setup.columns[kColStore] = list("库房名称", 1600, kColStore);
    setup.hooks.afterChoice = [this](int row, int column, const QString& text) { lineChosen(row, column, text); };
    return setup;
}

void SundryReceiptWindow::placeEditor(int row, int column)
{
    grid_->placeEditor(row, column);
}

QWidget* SundryReceiptWindow::lineEditor() const
{
    return grid_->editor();
}

QStringList SundryReceiptWindow::lineList(int row, int column)
{
    const QString plan = plan_->currentText().trimmed();
    const QString contract = contract_->currentText().trimmed();
    switch (column) {
    case kColName:
        return store_.lineNames(sources_->siteFlow(), plan, contract, grid_->text(row, kColSubclass).trimmed());
    case kColSpec:
        return store_.lineSpecs(sources_->siteFlow(), plan, contract, grid_->text(row, kColName).trimmed());
    case kColSubclass:
        return store_.lineSubclasses();
    case kColStore:
        return store_.lineStores();
    default:
        return {};
    }
}

void SundryReceiptWindow::lineChosen(int row, int column, const QString& text)
{
    common::tryDb([&] {
        const QString name = grid_->text(row, kColName).trimmed();
        if (column == kColSpec && !name.isEmpty() && !text.trimmed().isEmpty()) {
            const QString spec = text.trimmed();
            grid_->setText(row, kColUnit, store_.materialUnit(name, spec));
            grid_->setText(row, kColSubclass, store_.materialSubclass(name, spec));
            const double price = store_.priceProposal(name, spec, header_.text(QStringLiteral("supplier")));
            grid_->setText(row, kColPrice, common::plainNumber(price));
            grid_->setText(row, kColAmount, common::plainNumber(grid_->number(row, kColQuantity) * price));
            showTotal();
        } else if (column == kColStore && shownNumber().isEmpty()) {
            // A new receipt's later lines go to the same store.
            for (int later = row + 1; later < grid_->lineCount(); ++later)
                if (!grid_->text(later, kColName).trimmed().isEmpty())
                    grid_->setText(later, kColStore, text);
        }
    });
}

void SundryReceiptWindow::showTotal()
{
    total_->setText(common::plainNumber(receiptOnScreen().total()));
}

// ------------------------------------------------------------ header and sources




void SundryReceiptWindow::pickSite()
{
    sources_->pickSite(links_.pickSite, *this);
}

void SundryReceiptWindow::pickMaterials()
{
    if (header_.text(QStringLiteral("supplier")).isEmpty()) {
        prompter().tell(kChooseSupplier);
        return;
    }
    if (!links_.pickMaterials) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterials(*this, *grid_);
    showTotal();
}

// A plan starts the receipt again from its open lines, keeping the number,
// date, maker and the plan itself; a contract's lines replace what is typed.
ReceiptLineSources<SundryReceiptLine> SundryReceiptWindow::lineSources()
{
    auto sources = readLineSourcesFrom<SundryReceiptLine>(store_);
    sources.planStart = PlanStart::SameReceipt;
    sources.restart = [this] { clearDocument(); };
    sources.linesOnScreen = [this] { return linesOnScreen(); };
    sources.writeSourceLines = [this](const std::vector<SundryReceiptLine>& lines) {
        grid_->clear();
        writeLines(lines, false);
    };
    sources.writeKeptLines = [this](const std::vector<SundryReceiptLine>& lines) { writeLines(lines, true); };
    return sources;
}

// ------------------------------------------------------------ receipt

// Every line down to the last one typed into, so that a gap reaches the
// store's checks instead of silently cutting the receipt short.
std::vector<SundryReceiptLine> SundryReceiptWindow::linesOnScreen() const
{
    std::vector<SundryReceiptLine> lines;
    size_t typed = 0;
    for (int r = 0; r < grid_->lineCount(); ++r) {
        SundryReceiptLine line;
        line.name = grid_->text(r, kColName).trimmed();
        line.spec = grid_->text(r, kColSpec).trimmed();
        line.unit = grid_->text(r, kColUnit).trimmed();
        line.quantity = grid_->number(r, kColQuantity);
        line.price = grid_->number(r, kColPrice);
        line.amount = grid_->number(r, kColAmount);
        line.subclass = grid_->text(r, kColSubclass).trimmed();
        line.storeName = grid_->text(r, kColStore).trimmed();
        lines.push_back(line);
        if (!line.isBlank())
            typed = lines.size();
    }
    lines.resize(typed);
    return lines;
}

SundryReceipt SundryReceiptWindow::receiptOnScreen() const
{
    SundryReceipt receipt;
    header_.read(receipt);
    receipt.number = shownNumber();
    receipt.version = shownVersion().toString();
    const common::Payment payment = payment_->payment();
    receipt.paidFlag = payment.paidFlag;
    receipt.paymentWay = payment.way;
    receipt.bank = payment.bank;
    receipt.bankAccount = payment.bankAccount;
    receipt.lines = linesOnScreen();
    return receipt;
}

void SundryReceiptWindow::writeLine(int row, const SundryReceiptLine& line, bool withStore)
{
    while (row >= grid_->lineCount())
        grid_->addLine();
    grid_->setText(row, kColName, line.name);
    grid_->setText(row, kColSpec, line.spec);
    grid_->setText(row, kColUnit, line.unit.isEmpty() ? QStringLiteral("无") : line.unit);
    grid_->setText(row, kColQuantity, common::plainNumber(line.quantity));
    grid_->setText(row, kColPrice, common::plainNumber(line.price));
    grid_->setText(row, kColAmount, common::plainNumber(line.amount));
    grid_->setText(row, kColSubclass, line.subclass);
    if (withStore)
        grid_->setText(row, kColStore, line.storeName);
}

void SundryReceiptWindow::writeLines(const std::vector<SundryReceiptLine>& lines, bool withStore)
{
    for (int i = 0; i < int(lines.size()); ++i)
        writeLine(i, lines[size_t(i)], withStore);
    showTotal();
}

} // namespace materials
