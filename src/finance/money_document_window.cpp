/*
 * Turns a table of field descriptions into an entry form and answers the hooks of
 * common::DocumentWindow with it. The header_ object holds what the user enters: loadDocument
 * fills it from the store, and documentOnScreen reads it back for both the check and the save.
 * What differs between the two registers comes through spec_, much of it from the
 * MoneyDocumentKind that spec_.kind points to. The number and version of the shown document are
 * taken from the frame, not from the form. Lists that cannot be read are left empty, so the window
 * still opens.
 */
#include "finance/money_document_window.h"

#include "ui/figure_boxes.h"

#include "common/fund_ledger.h"
#include "common/messages.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "platform/prompter.h"
#include "ui/payment_fields.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace finance {

namespace F = money_field;
using common::FieldAccess;
using common::FieldKind;
using common::HeaderField;

namespace {

// Gives 22 titles in a fixed order; the kind and the spec supply four of them (amount, remark,
// subject and way), the rest are the same for both registers.
QStringList listHeaders(const MoneyWindowSpec& spec)
{
    // The pointer is followed without a test and its default is null, so a spec must have its kind
    // set before it reaches this function or headerOf.
    const MoneyDocumentKind& k = *spec.kind;
    return {QStringLiteral("序号"), QStringLiteral("编号"),   QStringLiteral("发生日期"), k.amountCaption,
            spec.listRemark,       QStringLiteral("工地名称"), spec.listSubject,
            k.wayCaption,          QStringLiteral("银行"),     QStringLiteral("银行帐号"), QStringLiteral("经办人"),
            QStringLiteral("制单人"), QStringLiteral("审核状态"), QStringLiteral("审核人"),   QStringLiteral("审核日期"),
            QStringLiteral("审核意见"), QStringLiteral("审核状态2"), QStringLiteral("审核人2"), QStringLiteral("审核日期2"),
            QStringLiteral("审核意见2"), QStringLiteral("状态"),     QStringLiteral("级别")};
}

common::DocumentDeclaration declarationOf(const MoneyWindowSpec& spec)
{
    using D = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = spec.name;
    d.caption = spec.caption;
    d.size = QSize(980, 520);
    d.toolbar = common::standardToolbar({D::Find, D::Add, D::Delete, D::Save, D::Print, D::Reset, D::Calculator, D::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.listHeaders = listHeaders(spec);
    // Thirteen widths stand against 22 titles. Counted by position, 4000 falls on the fifth title,
    // the remark, and the last width on the first review state.
    d.listWidths = {1000, 1800, 2000, 2000, 4000, 1700, 1500, 1200, 2000, 2000, 1500, 1500, 1500};
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示该单据的明细");
    d.printOffer = spec.printOffer;
    d.waitingNotice = MoneyDocumentWindow::kWaitingNotice;
    return d;
}

// Pairs each box description with the MoneyDocument member it edits; a new field needs both
// halves. The maker box is bound to no member, so filling or reading the form does not carry it,
// and startDocument and loadDocument set it through the key "maker".
std::vector<HeaderField<MoneyDocument>> headerOf(const MoneyWindowSpec& spec)
{
    const MoneyDocumentKind& k = *spec.kind;
    // The kind's captions are stored without a colon because listHeaders and the refusal text use
    // them bare; only the form labels get one.
    const auto caption = [](const QString& text) { return text + QStringLiteral("："); };
    return {
        {{.objectName = "Txt0", .caption = "机器编号：", .member = F::kNumber, .access = FieldAccess::ReadOnly},
         &MoneyDocument::number},
        {{.objectName = "Txt1", .caption = "发生日期：", .kind = FieldKind::Date, .member = F::kDate, .column = 1},
         &MoneyDocument::date},
        {{.objectName = "Txt2", .caption = caption(k.amountCaption), .member = F::kAmount, .column = 2,
          .figure = common::FigureEntry::Unsigned, .figureRefusal = MoneyDocumentStore::kBadAmount.arg(k.amountCaption),
          .money = true},
         &MoneyDocument::amount},
        {{.objectName = "Cmb", .caption = "工地名称：", .kind = FieldKind::List, .member = F::kSite, .button = "cmdgd",
          .row = 1},
         &MoneyDocument::site},
        {{.objectName = "cmbxm", .caption = caption(k.subjectCaption), .kind = FieldKind::List, .member = F::kSubject,
          .row = 1, .column = 1},
         &MoneyDocument::subject},
        {{.objectName = spec.wayBox, .caption = caption(k.wayCaption), .kind = FieldKind::List, .member = F::kWay,
          .items = {"现金", "支票", "汇票", "网银"}, .row = 1, .column = 2},
         &MoneyDocument::way},
        {{.objectName = "CmbBank", .caption = "银行：", .kind = FieldKind::List, .member = F::kBank, .button = "CmdFind",
          .row = 2},
         &MoneyDocument::bank},
        {{.objectName = "TxtBankNo", .caption = "银行帐号：", .member = F::kAccount, .row = 2, .column = 1},
         &MoneyDocument::account},
        {{.objectName = "CmbPerson", .caption = "经办人：", .kind = FieldKind::List, .member = F::kHandler, .row = 2,
          .column = 2},
         &MoneyDocument::handler},
        {{.objectName = "TxtZDR", .caption = "制单人：", .member = QStringLiteral("maker"), .access = FieldAccess::ReadOnly,
          .row = 3},
         {}},
        {{.objectName = "Txt3", .caption = "备注：", .member = F::kRemark, .row = 4, .span = 3}, &MoneyDocument::remark},
    };
}

} // namespace

MoneyWindowSpec otherExpenseWindowSpec()
{
    MoneyWindowSpec s;
    s.name = names::window::kOtherExpenses;
    s.caption = QStringLiteral("其它支出登记");
    s.title = QStringLiteral("其他支出单");
    s.wayBox = QStringLiteral("CmbFkFs");
    s.listPanel = QStringLiteral("Picture2");
    s.listRemark = QStringLiteral("事由");
    s.listSubject = QStringLiteral("项目名称");
    s.printOffer = QStringLiteral("是否打印其他支出单");
    s.voucher = QStringLiteral("qtzcd");
    // Only the address is kept, so the kind has to outlive every window made from this spec.
    s.kind = &otherExpenseKind();
    return s;
}

MoneyWindowSpec receiptWindowSpec()
{
    MoneyWindowSpec s;
    s.name = names::window::kReceipts;
    s.caption = QStringLiteral("收款登记");
    s.title = QStringLiteral("收款单");
    s.wayBox = QStringLiteral("CmbSkFs");
    // Differs from the name Picture2 that the constructor looks for, so for receipts the rename
    // there has a real effect; for other expenses old and new name are equal.
    s.listPanel = QStringLiteral("Pic11");
    s.listRemark = QStringLiteral("备注");
    s.listSubject = QStringLiteral("收款科目");
    s.printOffer = QStringLiteral("是否打印收款单");
    s.voucher = QStringLiteral("skd");
    s.kind = &receiptKind();
    return s;
}

// The base class is built first and reads the parameter spec before spec_ is moved out of it.
// After that move only spec_ may be used, which is why the store takes its kind from there; spec_
// is also declared before store_ in the class, and that order is what counts. The database and
// session are held by reference and must outlive the window.
MoneyDocumentWindow::MoneyDocumentWindow(MoneyWindowSpec spec, platform::Db& db, platform::Prompter& prompter,
                                         const common::Session& session, MoneyWindowLinks links, QWidget* parent,
                                         common::PrinterProbe printerProbe)
    : common::DocumentWindow(prompter, declarationOf(spec), parent)
    , spec_(std::move(spec))
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session, *spec_.kind)
{
    // The query dialog and the review centre fill the list as MSH and show
    // it by the register's own panel name.
    listGrid()->setObjectName(QStringLiteral("MSH"));
    // Must come before fillLists, which uses the header_ that buildEntryPanel creates.
    install(buildEntryPanel());
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("Picture2")))
        panel->setObjectName(spec_.listPanel);
    fillLists();
}

MoneyDocumentWindow::~MoneyDocumentWindow() = default;

QWidget* MoneyDocumentWindow::buildEntryPanel()
{
    // Created before anything else, since the layout, the buttons and the amount box below are all
    // asked from it.
    header_ = std::make_unique<common::HeaderFields<MoneyDocument>>(headerOf(spec_), this);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    auto* layout = new QVBoxLayout(panel);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(spec_.title));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addLayout(header_->layout());
    layout->addWidget(reviewPanel());
    layout->addStretch();

    // The site picker writes its choice into the window itself, so nothing is handed back here. An
    // unset link leads to a message.
    if (QPushButton* site = header_->button(F::kSite))
        connect(site, &QPushButton::clicked, this, [this] {
            if (links_.pickSite)
                links_.pickSite(*this);
            else
                prompter().tell(common::kNotAvailable);
        });
    // An unset link takes the same path as an unconfirmed pick: both fields become empty and no
    // message appears.
    if (QPushButton* find = header_->button(F::kBank))
        connect(find, &QPushButton::clicked, this, [this] {
            // An unconfirmed pick empties both fields, as the list hands back nothing.
            const auto picked = links_.pickBankAccount ? links_.pickBankAccount(*this) : std::nullopt;
            header_->setText(F::kBank, picked ? picked->first : QString());
            header_->setText(F::kAccount, picked ? picked->second : QString());
        });
    // Qt sends activated only when the user picks an entry, not when code sets one, so filling or
    // clearing the form does not run the rule.
    connect(header_->list(F::kWay), &QComboBox::activated, this, [this] { applyWayRule(); });
    header_->textBox(F::kAmount)->installEventFilter(this);
    return panel;
}

// Loads the three lists that come from the store. The ways of payment are fixed in headerOf, and
// the bank gets its text from the account picker.
void MoneyDocumentWindow::fillLists()
{
    const auto refill = [](QComboBox* box, const QStringList& items) {
        box->clear();
        box->addItems(items);
        // Adding items to an empty combo box can select the first one; without this reset a new
        // document could show a site or subject nobody chose.
        box->setCurrentIndex(-1);
    };
    refill(header_->list(F::kSite), common::readOr([&] { return store_.sites(); }, QStringList()));
    refill(header_->list(F::kSubject), common::readOr([&] { return store_.subjects(); }, QStringList()));
    refill(header_->list(F::kHandler), common::readOr([&] { return store_.handlers(); }, QStringList()));
}

// Cash needs no bank: its fields are greyed (their text stays; the save
// empties them).
void MoneyDocumentWindow::applyWayRule()
{
    common::enableBankFields(header_->text(F::kWay), {header_->control(F::kBank), header_->control(F::kAccount),
                                                      header_->button(F::kBank)});
}

bool MoneyDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_->textBox(F::kAmount) && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as arrows, pass, and so do control characters below the space,
        // such as Backspace (8) and Enter (13). "7", "." and "-" pass, "a" is refused. Only the
        // single key is judged here, not the figure as a whole.
        const bool allowed = typed.isEmpty() || typed.at(0).isDigit() || typed == QStringLiteral(".")
                             || typed == QStringLiteral("-") || typed.at(0) < u' ';
        if (!allowed) {
            common::tellRefusedKey(prompter(), *header_->textBox(F::kAmount), typed, kDigitsOnly);
            // Reports the event as handled, so the refused character never reaches the box.
            return true;
        }
    }
    return common::DocumentWindow::eventFilter(watched, event);
}

void MoneyDocumentWindow::clearDocument()
{
    header_->clear();
    // Undoes applyWayRule: after a cash document the bank fields would otherwise stay grey
    // although the way is now empty. The button can be null, hence the test in the loop.
    for (QWidget* w : {header_->control(F::kBank), header_->control(F::kAccount),
                       static_cast<QWidget*>(header_->button(F::kBank))})
        if (w)
            w->setEnabled(true);
}

void MoneyDocumentWindow::startDocument()
{
    header_->setText(F::kNumber, previewNumber([this] { return store_.previewNumber(); }));
    // Asks the database for the day instead of the local clock, so workstations with different
    // clocks start with the same date.
    header_->setDate(F::kDate, db_.serverToday());
    header_->setText(QStringLiteral("maker"), session_.personName);
    header_->focus(F::kAmount);
}

void MoneyDocumentWindow::findDocuments()
{
    if (!links_.query) {
        prompter().tell(common::kNotAvailable);
        return;
    }
    // Both lists are read again for each search, so subjects added while the window is open are
    // offered. A failed read opens the dialog with empty lists.
    links_.query(*this, common::readOr([&] { return store_.subjects(); }, QStringList()),
                 common::readOr([&] { return store_.handlers(); }, QStringList()));
}

std::optional<common::ShownDocument> MoneyDocumentWindow::loadDocument(const QString& number)
{
    const std::optional<ShownMoneyDocument> shown = store_.shown(number);
    // Leaves before the form is touched, so a document that is gone does not overwrite what is on
    // screen.
    if (!shown) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    header_->fill(shown->document);
    header_->setText(QStringLiteral("maker"), shown->maker);
    common::ShownDocument result;
    result.rights.canChange = shown->canChange;
    result.rights.canPrint = shown->canPrint;
    result.review.level = shown->level;
    result.review.state = shown->reviewText;
    result.review.reviewer = shown->reviewer;
    // An empty review date gives an invalid QDate, not an error.
    result.review.date = QDate::fromString(shown->reviewDate, Qt::ISODate);
    result.review.opinion = shown->opinion;
    // The frame keeps this version; it returns through shownVersion on saving and as an argument
    // on deleting, so the store learns which state the user was looking at.
    result.version = shown->document.version;
    return result;
}

MoneyDocument MoneyDocumentWindow::documentOnScreen() const
{
    MoneyDocument d;
    header_->read(d);
    // Set after the read so that the frame's number wins over the box, which holds only a preview
    // while a document is new.
    d.number = shownNumber();
    d.version = shownVersion().toString();
    return d;
}

std::optional<common::Refusal> MoneyDocumentWindow::checkEntry()
{
    // A local copy for the check alone; saveDocument reads the screen again, so nothing is carried
    // over from here.
    MoneyDocument d = documentOnScreen();
    return store_.check(d);
}

common::SaveOutcome MoneyDocumentWindow::saveDocument(const common::Answers&)
{
    return store_.save(documentOnScreen());
}

common::WriteOutcome MoneyDocumentWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// From the stored row at print time, and only while it is effective.
void MoneyDocumentWindow::printDocument(const QString& number)
{
    if (number.isEmpty())
        return;
    QString table;
    // A failed read and a document that may not be printed both leave the table name empty, so
    // failure has to be tested first to give the right message.
    if (!common::tryDb([&] { table = store_.fillVoucher(number); })) {
        common::tellReadFailure(prompter(), db_, common::kPrintDataError);
        return;
    }
    if (table.isEmpty()) {
        prompter().tell(MoneyDocumentStore::kNotEffective);
        return;
    }
    common::PrintRequest request;
    request.workTable = table;
    request.reportFile = common::reportFileFor(spec_.voucher, common::PaperChoice::DotMatrix241);
    // The person logged in at print time, who need not be the maker or the handler of the
    // document.
    request.formulas.insert(QStringLiteral("JbPerson"), session_.personName);
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter(), request, printerProbe_, this);
}

void MoneyDocumentWindow::focusProblem(const common::Refusal& refusal)
{
    // The refusal's field is used as a header key, so the store has to name fields by the same
    // keys as headerOf.
    header_->focus(refusal.field);
}

} // namespace finance
