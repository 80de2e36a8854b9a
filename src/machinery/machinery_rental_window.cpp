/*
 * Runs the entry window for machinery rentals, made of header fields, payment fields and a grid of
 * rental lines. A rental reaches the screen through startDocument or loadDocument and goes back to
 * the store through rentalOnScreen, which both checkEntry and saveDocument read. In between, an
 * edit of the grid runs linesEdited, which renews the amounts whose factors changed and then the
 * total. This rests on a note of the factors kept on each amount cell, so code that fills the grid
 * has to renew the notes before the next edit.
 */
#include "machinery/machinery_rental_window.h"

#include "common/catalogue_lookups.h"
#include "common/lookups.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/rounding.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/line_grid.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace machinery {

namespace {

using W = MachineryRentalWindow;
using Field = common::HeaderField<MachineryRental>;
using common::FieldAccess;
using common::FieldKind;

// Pairs each field's place on the form with the rental member it carries. The member texts are
// also the keys of lookups such as header_.text("date"), so a renamed one breaks them at run time
// and not at compile time. The total is bound to no member, since showTotal works it out from the
// lines. Block 0 stands above the grid, block 1 below it.
const std::vector<Field> kRentalHeader = {
    {{.objectName = "Txt0", .caption = "编号：", .member = "number", .access = FieldAccess::ReadOnly},
     &MachineryRental::number},
    {{.objectName = "Cmb0", .caption = "工地名称：", .kind = FieldKind::List, .member = "site",
      .access = FieldAccess::Picked, .button = "cmdgd0", .column = 1, .span = 2},
     &MachineryRental::site},
    {{.objectName = "Txt1", .caption = "办理日期", .kind = FieldKind::Date, .member = "date", .row = 1},
     &MachineryRental::date},
    {{.objectName = "Cmb1", .caption = "租赁商", .kind = FieldKind::List, .member = "lessor",
      .access = FieldAccess::Picked, .button = "cmdgd1", .row = 1, .column = 1, .span = 2},
     &MachineryRental::lessor},
    {{.objectName = "Cmb3", .caption = "经办人", .kind = FieldKind::List, .member = "handler", .block = 1},
     &MachineryRental::handler},
    {{.objectName = "Txt4", .caption = "制单人", .member = "maker", .access = FieldAccess::ReadOnly, .block = 1,
      .column = 1},
     &MachineryRental::maker},
    {{.objectName = "Txt2", .caption = "租金合计：", .member = "total", .access = FieldAccess::ReadOnly, .block = 1,
      .column = 2},
     {}},
    {{.objectName = "Txt3", .caption = "备注：", .member = "remark", .block = 1, .row = 1, .span = 3},
     &MachineryRental::remark},
};

// A free function, because the constructor hands its result to the DocumentWindow base before the
// window's own members exist.
common::DocumentDeclaration rentalDeclaration()
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = W::kName;
    d.caption = W::kCaption;
    d.size = {1150, 720};
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Reset, C::Calculator, C::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.states.shown = {C::Find, C::Add, C::Delete, C::Save};
    d.states.saved = {C::Find, C::Add};
    d.listHeaders = {"序号", "单据编号", "工地名称", "登记日期", "租赁商", "付款标志", "支付方式",
                     "银行", "银行账号", "经办人", "制单人", "备注", "结算标志"};
    // The widths pair with listHeaders by position, thirteen of each, so a column has to be added
    // to or taken from both lists.
    d.listWidths = {1200, 2500, 2500, 3500, 1500, 2500, 1600, 1600, 1600, 1600, 1600, 2000, 1500};
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的租赁单，系统将自动显示该租赁单的明细");
    return d;
}

const QStringList kMachines = {"塔吊", "搅拌机", "挖掘机", "压土机", "吊车", "起重机", "翻斗车",
                               "卷扬机", "井子架", "沙浆机", "粉墙机", "电焊机", "切割机", "打夯机"};
const QStringList kUnits = {"台", "辆"};
const QStringList kPricings = {"分钟", "小时", "台班", "天", "月", "季度", "年"};

} // namespace

MachineryRentalWindow::MachineryRentalWindow(platform::Db& db, platform::Prompter& prompter,
                                             const common::Session& session, MachineryRentalLinks links,
                                             QWidget* parent)
    : DocumentWindow(prompter, rentalDeclaration(), parent)
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , store_(db, session)
    , header_(kRentalHeader, this)
{
    // Built in the body, because the panel uses header_ and links_, which have to be initialised
    // first.
    install(buildEntryPanel());
}

MachineryRentalWindow::~MachineryRentalWindow() = default;

QWidget* MachineryRentalWindow::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    connect(header_.button(QStringLiteral("site")), &QPushButton::clicked, this, &MachineryRentalWindow::pickSite);
    connect(header_.button(QStringLiteral("lessor")), &QPushButton::clicked, this,
            &MachineryRentalWindow::pickLessor);
    // Editable, so a handler who is not in the list can be typed, and fillHandlers can put back a
    // text that matches no item.
    header_.list(QStringLiteral("handler"))->setEditable(true);
    payment_ = new common::PaymentFields(prompter(), links_.pickBankAccount);
    // An open cell editor is closed before the account dialog starts, as pickSite and pickLessor
    // do for their own dialogs.
    connect(payment_, &common::PaymentFields::aboutToPick, this, &MachineryRentalWindow::finishEditing);

    grid_ = new common::LineGrid(prompter(), lineGridSetup());
    lines_ = grid_->table();
    connect(grid_, &common::LineGrid::edited, this, &MachineryRentalWindow::linesEdited);
    auto* deleteRow = common::makeButton(QStringLiteral("CmbDeleteRow"), QStringLiteral("删除行"));
    connect(deleteRow, &QPushButton::clicked, grid_, &common::LineGrid::deleteCurrentLine);

    auto* title = new QLabel(QStringLiteral("<b>机械设备租赁管理</b>"));
    title->setAlignment(Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(stateLabel());
    buttons->addStretch();
    buttons->addWidget(deleteRow);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addLayout(header_.layout(0));
    layout->addWidget(payment_);
    layout->addLayout(buttons);
    layout->addWidget(lines_, 1);
    layout->addLayout(header_.layout(1));
    return panel;
}

// Describes the grid's columns while grid_ is still null, since LineGrid takes this result in its
// constructor. The proposal hook may use grid_ because it reads it through this when it is called,
// not when the setup is made.
common::LineGridSetup MachineryRentalWindow::lineGridSetup()
{
    using common::CellEditor;
    using common::EnterMove;
    using common::listColumn;
    using common::numberColumn;
    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.keyRefusal = kDigitsOnly;
    setup.columns.resize(kColumnCount);
    setup.columns[kColMachine] = listColumn("设备名称", 1500);
    setup.columns[kColMachine].key = true;
    setup.columns[kColMachine].list = [](int) { return kMachines; };
    setup.columns[kColSpec] = listColumn("规格", 1700);
    setup.columns[kColSpec].list = [](int) { return QStringList(); };
    setup.columns[kColUnit] = listColumn("单位", 800);
    setup.columns[kColUnit].list = [](int) { return kUnits; };
    setup.columns[kColQuantity] = numberColumn("租赁数量", 900);
    setup.columns[kColPricing] = listColumn("计价方式", 900);
    setup.columns[kColPricing].list = [](int) { return kPricings; };
    setup.columns[kColPrice] = numberColumn("单价", 800);
    setup.columns[kColPricedQuantity] = numberColumn("计价数量", 900);
    setup.columns[kColStart] = {.caption = QStringLiteral("起租日期"), .width = 2300, .editor = CellEditor::Date};
    setup.columns[kColEnd] = {.caption = QStringLiteral("结束日期"), .width = 2300, .editor = CellEditor::Date};
    setup.hooks.emptyDate = [this](int, int) { return emptyLineDate(); };
    setup.columns[kColAmount] = numberColumn("租赁金额", 1300, EnterMove::NextLine);
    // Enter in the amount leads to the machine of the next line, where the next entry begins.
    setup.columns[kColAmount].enterColumn = kColMachine;
    // Opening the amount of a line with a machine proposes its rent.
    setup.hooks.proposal = [this](int row, int column) -> std::optional<QString> {
        if (column != kColAmount || common::isBlank(grid_->text(row, kColMachine)))
            return std::nullopt;
        return rentalLineAmount(grid_->text(row, kColQuantity), grid_->text(row, kColPrice),
                                grid_->text(row, kColPricedQuantity));
    };
    return setup;
}

// A rental dated three days ago opens the cell on that day. One dated tomorrow, or with a date
// text that cannot be read, opens it on today, taken from the database server and not from the
// workstation's clock.
QDate MachineryRentalWindow::emptyLineDate() const
{
    const QDate today = db_.serverToday();
    const QDate rental = common::dateFromText(header_.text(QStringLiteral("date")));
    return rental.isValid() && rental <= today ? rental : today;
}

namespace {

// Where a line keeps the factors its amount was last made from (or shown
// with): on its amount cell, which moves with the line when one above is
// deleted.
constexpr int kFactorsRole = Qt::UserRole + 7;

} // namespace

QString MachineryRentalWindow::factorsOf(int row) const
{
    return grid_->text(row, kColQuantity) + u'|' + grid_->text(row, kColPrice) + u'|'
           + grid_->text(row, kColPricedQuantity);
}

// Quietly: the note is no edit, and a shown line whose factors are not yet
// noted would take a product in place of its stored amount.
void MachineryRentalWindow::keepFactors(int row)
{
    const QSignalBlocker quiet(lines_);
    if (QTableWidgetItem* amount = lines_->item(row, kColAmount))
        amount->setData(kFactorsRole, factorsOf(row));
}

// A changed factor makes the line's rent again; an amount typed over it
// stands until then, held to the fen as it will be stored. The total
// follows every edit and 删除行.
void MachineryRentalWindow::linesEdited()
{
    // No row is passed in, so all lines are compared with their notes. With a note of 2|300|5, a
    // price changed to 320 gives 2|320|5 and the line gets a new rent; a changed unit or date
    // leaves the amount alone.
    for (int row = 0; row < grid_->lineCount(); ++row) {
        QTableWidgetItem* amount = lines_->item(row, kColAmount);
        if (!amount)
            continue;
        if (amount->data(kFactorsRole).toString() != factorsOf(row))
            proposeAmount(row);
        holdAmountToTheFen(row);
    }
    // Last, because it adds up the amounts that the loop may just have rewritten.
    showTotal();
}

void MachineryRentalWindow::proposeAmount(int row)
{
    // Noted before the amount is written, so another pass of linesEdited finds the factors
    // matching and does not propose again. A line without a machine gets its note too, but its
    // amount stays untouched.
    keepFactors(row);
    if (common::isBlank(grid_->text(row, kColMachine)))
        return;
    if (const std::optional<QString> rent = rentalLineAmount(
            grid_->text(row, kColQuantity), grid_->text(row, kColPrice), grid_->text(row, kColPricedQuantity)))
        grid_->setText(row, kColAmount, *rent);
}

// 300.456 typed shows as the 300.46 the save keeps; 300.50 stays as typed.
void MachineryRentalWindow::holdAmountToTheFen(int row)
{
    const QString typed = grid_->text(row, kColAmount);
    const std::optional<double> kept = keptAmount(typed);
    // Numbers are compared, not texts, which is why trailing zeros survive. A text that keptAmount
    // cannot read is left as typed.
    if (kept && *kept != common::typedNumber(typed))
        grid_->setText(row, kColAmount, common::plainNumber(*kept));
}

// The lines' amounts as kept, each to the fen, added up: what the ledger
// row of a paid rental books.
void MachineryRentalWindow::showTotal()
{
    double total = 0;
    for (int row = 0; row < grid_->lineCount(); ++row)
        total += keptAmount(grid_->text(row, kColAmount)).value_or(0);
    // The sum is rounded once more because adding doubles can drift: 0.1 + 0.2 is not exactly 0.3.
    // An amount that could not be read has counted as 0.
    header_.setText(QStringLiteral("total"), common::plainNumber(common::roundCents(total)));
}

void MachineryRentalWindow::fillHandlers()
{
    QComboBox* handler = header_.list(QStringLiteral("handler"));
    // Saved before the items are replaced and put back afterwards, so refilling the list does not
    // change the handler on screen.
    const QString text = handler->currentText();
    common::replaceItems(handler, common::readOr([&] { return store_.handlers(); }, QStringList()));
    handler->setEditText(text);
}

void MachineryRentalWindow::pickSite()
{
    finishEditing();
    if (!links_.pickSite) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // The picker returns nothing here, so this method does not write the site field itself, unlike
    // pickLessor with the lessor.
    links_.pickSite(*this);
}

// Closing the list without a choice empties the lessor.
void MachineryRentalWindow::pickLessor()
{
    finishEditing();
    if (!links_.pickLessor) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    header_.setText(QStringLiteral("lessor"), links_.pickLessor(*this).value_or(QString()));
}

// ------------------------------------------------------------ the frame's calls

void MachineryRentalWindow::clearDocument()
{
    // Closed first, while the cell being edited still belongs to the rental that is about to be
    // cleared.
    finishEditing();
    header_.clear();
    payment_->clear();
    grid_->clear();
    // A blank line has the factors ||, while an amount cell without a note reads as an empty text.
    // Left unnoted, blank lines would count as changed at the next edit.
    for (int row = 0; row < grid_->lineCount(); ++row)
        keepFactors(row);
    stateLabel()->hide();
}

void MachineryRentalWindow::resetDocument()
{
    grid_->reset(kLineRows);
    for (int row = 0; row < grid_->lineCount(); ++row)
        keepFactors(row);
    isNew_ = false;
}

void MachineryRentalWindow::startDocument()
{
    // While this is set, the number on screen is a preview, and rentalOnScreen leaves it out of
    // the record.
    isNew_ = true;
    fillHandlers();
    header_.setText(QStringLiteral("number"),
                    previewNumber([this] { return store_.previewNumber(); }));
    header_.setDate(QStringLiteral("date"), db_.serverToday());
    header_.setText(QStringLiteral("maker"), session_.personName);
    header_.setText(QStringLiteral("total"), QStringLiteral("0"));
}

void MachineryRentalWindow::finishEditing()
{
    grid_->closeEditor();
}

void MachineryRentalWindow::findDocuments()
{
    if (!links_.findRentals) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.findRentals(*this, {names::finder::kMachineryRental,
                               [this](const std::vector<QStringList>& rows) { showFound(rows); }});
}

std::optional<common::ShownDocument> MachineryRentalWindow::loadDocument(const QString& number)
{
    // Read before anything on screen is touched, so a rental that cannot be loaded leaves the
    // fields as they were.
    const std::optional<MachineryRental> loaded =
        common::readOr([&] { return store_.load(number); }, std::optional<MachineryRental>());
    if (!loaded) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    isNew_ = false;
    // Comes before header_.fill, so the loaded handler is written last, over the text that
    // fillHandlers puts back.
    fillHandlers();
    header_.fill(*loaded);
    payment_->setPayment({loaded->paidFlag, loaded->paymentWay, loaded->bank, loaded->bankAccount});
    showLines(loaded->lines);
    showTotal();
    common::ShownDocument shown;
    // The maker is matched by name, and a superuser counts as the maker. Settlement outranks both:
    // a settled rental is shown without the right to change it. An unpaid one is labelled 未结算, and
    // one that is paid but not settled gets no label.
    const bool makersOwn = loaded->maker == session_.personName || session_.isSuperuser();
    shown.rights.canChange = makersOwn && !loaded->settled;
    shown.rights.stateLabel = loaded->settled                   ? QStringLiteral("已结算")
                              : loaded->paidFlag == kUnpaid ? QStringLiteral("未结算")
                                                                : QString();
    // The frame holds this version, and rentalOnScreen takes it back through shownVersion to send
    // it along with a save.
    shown.version = loaded->version;
    return shown;
}

std::optional<common::Refusal> MachineryRentalWindow::checkEntry()
{
    std::optional<common::Refusal> problem = MachineryRentalStore::checkEntry(rentalOnScreen());
    // A date typed that reads as none says how to write it.
    if (problem && problem->message == MachineryRentalStore::kNoDate
        && !header_.text(QStringLiteral("date")).isEmpty())
        problem->message = kBadDate;
    return problem;
}

common::SaveOutcome MachineryRentalWindow::saveDocument(const common::Answers&)
{
    const common::SaveOutcome outcome = store_.save(rentalOnScreen());
    // A save that did not succeed leaves a new rental marked as new, so the next attempt goes
    // without a number again.
    if (outcome.saved())
        isNew_ = false;
    return outcome;
}

common::WriteOutcome MachineryRentalWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// A rental prints nothing here: its report is 租赁设备明细报表.
void MachineryRentalWindow::printDocument(const QString&) {}

void MachineryRentalWindow::focusProblem(const common::Refusal& refusal)
{
    // The first part that knows the field takes the focus and ends the search; otherwise the
    // refusal is looked for among the lines.
    if (header_.focus(refusal.field) || payment_->focus(refusal.field))
        return;
    common::focusRefusedLine(*lines_, refusal, kColMachine);
}

MachineryRental MachineryRentalWindow::rentalOnScreen() const
{
    MachineryRental r;
    header_.read(r);
    if (isNew_)
        r.number.clear();
    const common::Payment payment = payment_->payment();
    r.paidFlag = payment.paidFlag;
    r.paymentWay = payment.way;
    r.bank = payment.bank;
    r.bankAccount = payment.bankAccount;
    // The remark counts every blank, as typed.
    if (auto* remark = header_.textBox(QStringLiteral("remark")))
        r.remark = remark->text();
    r.version = shownVersion().toString();
    // Blank lines go along too, which keeps a line's index in r.lines equal to its row in the
    // grid.
    for (int row = 0; row < grid_->lineCount(); ++row) {
        const auto cell = [&](int column) { return grid_->text(row, column); };
        r.lines.push_back({cell(kColMachine), cell(kColSpec), cell(kColUnit), cell(kColQuantity), cell(kColPricing),
                           cell(kColPrice), cell(kColPricedQuantity), common::dateFromText(cell(kColStart)),
                           common::dateFromText(cell(kColEnd)), cell(kColAmount)});
    }
    return r;
}

// A long rental grows the grid; it never loses a line.
void MachineryRentalWindow::showLines(const std::vector<RentalLine>& lines)
{
    while (grid_->lineCount() < int(lines.size()))
        grid_->addLine();
    for (int row = 0; row < int(lines.size()); ++row) {
        const RentalLine& l = lines[size_t(row)];
        // The cells stand in the order of the Column enum, the same order in which rentalOnScreen
        // reads them back. A column added to the enum but not here would show as an empty cell.
        const QString cells[kColumnCount] = {l.machine, l.spec, l.unit, l.quantity, l.pricing, l.price,
                                             l.pricedQuantity, common::formatDate(l.start, QStringLiteral("yyyy-mm-dd")),
                                             common::formatDate(l.end, QStringLiteral("yyyy-mm-dd")), l.amount};
        for (int c = 0; c < kColumnCount; ++c)
            grid_->setText(row, c, cells[c]);
    }
    // The stored amounts stand as stored.
    for (int row = 0; row < grid_->lineCount(); ++row)
        keepFactors(row);
}

} // namespace machinery
