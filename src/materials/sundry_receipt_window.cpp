/*
 * Shows and edits sundry receipts, and with a second profile serves as the goods-return window.
 * The frame calls the document methods; checking, saving and totalling each read the screen afresh
 * through receiptOnScreen() and leave the rules to store_. Stored receipts and source lines come
 * back through writeLine(), which fills one grid row at a time. While the user types, the grid's
 * hooks ask store_ for lists and prices. Code that changes a price or replaces the lines has to
 * finish with showTotal(), because the total is read from the cells.
 */
#include "materials/sundry_receipt_window.h"

#include "common/catalogue_lookups.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/rounding.h"
#include "materials/bulk_receipt_reports.h"
#include "ui/grid_helper.h"
#include "ui/line_grid.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

namespace materials {

namespace {

using Field = common::HeaderField<SundryReceipt>;

// Sixteen captions, paired by position with the listWidths of both profiles. A column added or
// moved here needs the same change in each of the two width lists.
const QStringList kListHeaders = {"序号",     "入库单号", "工地名称", "供应商名称", "入库日期", "原始单号",
                                  "付款标志", "采购人",   "制单人",   "备注",       "计划编号", "付款方式",
                                  "银行",     "银行帐号", "合同编号", "结算标志"};
const QString kNotes = QStringLiteral(
    "1、如果想对一入库单进行修改删除或打印操作，则首先要通过查找功能将想要修改的入库单查找出来。\n"
    "2、用户只能修改或删除自己所填写的单据(审核通过或结算通过的单据不能修改)，其它用户只有查看和打印的权限\n"
    "3、材料明细表中的 数量、单价和金额可以通过回车键切换及换行");

// The total cannot be typed, since it follows from the lines; totalOnScreen() works it out.
const std::vector<Field> kHeader = receiptHeaderFields<SundryReceipt>({.totalAccess = common::FieldAccess::ReadOnly});

// The values read from the profile are the ones in which the two windows may differ. Notes,
// finder, voucher and the remaining switches are fixed here and hold for both.
ReceiptWindowRules rules(const SundryReceiptProfile& profile)
{
    ReceiptWindowRules r;
    r.title = profile.title;
    r.notes = kNotes;
    r.finderCode = names::finder::kSundryReceipts;
    r.voucher = &sundryReceiptVoucher();
    r.paymentClosesEditor = profile.paymentClosesEditor;
    r.planClosesEditor = true;
    r.planLeftAsksSite = profile.planLeftAsksSite;
    r.shownPlanShowsField = profile.shownPlanShowsField;
    r.pickNeedsSupplier = true;
    r.pickShowsTotal = profile.pickShowsTotal;
    return r;
}

} // namespace

// Built on the first call and kept until the program ends, so a reference to it stays good for the
// life of a window. Switches not named here keep the defaults of the struct. The eight lineWidths
// follow the order of the grid's column constants.
const SundryReceiptProfile& sundryReceiptProfile()
{
    static const SundryReceiptProfile profile{
        .name = names::window::kSundryReceipts,
        .caption = SundryReceiptWindow::kCaption,
        .title = QStringLiteral("零星材料入库单"),
        .listWidths = {800, 1600, 1800, 2500, 1400, 1600, 1000, 1200, 1200, 2000, 1600, 1000, 1600, 2000, 1600, 800},
        .lineWidths = {1600, 1400, 700, 1200, 1200, 1400, 1000, 1600}};
    return profile;
}

// Every header field closes the line editor when entered; leaving the plan
// list of a plan-flow receipt without a site asks for one; a shown
// receipt's plan field is only hidden (the plan list shows it again); the
// batch picker leaves the total alone.
const SundryReceiptProfile& goodsReturnProfile()
{
    // Only captions, widths and switches differ. A window with this profile saves through the same
    // store, so goods sent back share the table and the number series of the receipts, as lines of
    // negative quantity.
    static const SundryReceiptProfile profile{
        .name = names::window::kGoodsReturns,
        .caption = QStringLiteral("退货管理"),
        .title = QStringLiteral("退货管理"),
        .listWidths = {1000, 1800, 2500, 2000, 1500, 1800, 1500, 1500, 1500, 2000, 2000, 1200, 2000, 2000, 1800, 800},
        .lineWidths = {1900, 1800, 800, 1500, 1500, 1800, 1300, 1800},
        .paymentClosesEditor = true,
        .planLeftAsksSite = true,
        .shownPlanShowsField = false,
        .pickShowsTotal = false};
    return profile;
}

SundryReceiptWindow::SundryReceiptWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                         SundryReceiptLinks links, QWidget* parent, common::PrinterProbe printerProbe,
                                         const SundryReceiptProfile& profile)
    : ReceiptWindow(db, prompter, session,
                    receiptDeclaration({.name = profile.name,
                                        .caption = profile.caption,
                                        .size = {1000, 700},
                                        .headers = kListHeaders,
                                        .widths = profile.listWidths,
                                        .note = QStringLiteral("注意：用鼠标双击想要查看的入库单，系统将自动显示该入库单的明细"),
                                        .askPrint = kAskPrint}),
                    std::move(links), rules(profile), parent, std::move(printerProbe))
    , store_(db, session)
    , header_(kHeader, this)
{
    // This has to happen in the constructor's body: the panel is built on store_ and header_,
    // which do not exist yet while the base class is being constructed.
    install(buildPanel<SundryReceiptLine>(
        store_, header_, lineGridSetup(profile.lineWidths), [this] { return lineSources(); },
        {"sourceNumber", "supplier", "contractNumber", "date", "buyer", "remark", "planNumber"}));
}

SundryReceiptWindow::~SundryReceiptWindow() = default;

// ------------------------------------------------------------ the frame's calls

void SundryReceiptWindow::clearDocument()
{
    ReceiptWindow::clearDocument();
    // The grid is opened again after the base class has cleared, so a lock left by the previous
    // receipt does not carry over to the next one.
    lines_->setEnabled(true);
}

void SundryReceiptWindow::startDocument()
{
    fillNewHeader();
    // Showing a stored receipt may have left the plan field hidden, as the goods-return profile
    // asks, so a new receipt brings it back.
    sources_->showPlanField(true);
}

std::optional<common::ShownDocument> SundryReceiptWindow::loadDocument(const QString& number)
{
    // The callback gets the stored lines and writes them from the top row down. Striping comes
    // after the loop because writeLine() may add rows, and these need their stripes too.
    return showStored(store_, header_, number, [this](const std::vector<SundryReceiptLine>& lines) {
        for (int i = 0; i < int(lines.size()); ++i)
            writeLine(i, lines[size_t(i)]);
        common::StripeGridRows(lines_);
    });
}

std::optional<common::Refusal> SundryReceiptWindow::checkEntry()
{
    // Reads the same picture of the screen as saveDocument(), so the receipt checked is the one
    // that would be saved if nothing is typed in between.
    return checkOnScreen(store_, receiptOnScreen());
}

common::SaveOutcome SundryReceiptWindow::saveDocument(const common::Answers& answers)
{
    // The screen is read again here, and the store repeats its entry checks, so a save does not
    // depend on checkEntry() having been called first.
    return store_.save(receiptOnScreen(), answers);
}

common::WriteOutcome SundryReceiptWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// ------------------------------------------------------------ line grid

common::LineGridSetup SundryReceiptWindow::lineGridSetup(const std::vector<int>& widths)
{
    using common::CellEditor;
    using common::CellProduct;
    using common::EnterMove;
    using When = CellProduct::When;
    // The inner callback holds the column by value because the grid calls it long after this
    // function has returned. The two column helpers below capture by reference, which is enough
    // since they are used only within this function.
    const auto listOf = [this](int column) { return [this, column](int row) { return lineList(row, column); }; };
    // The three number columns share this product, so a change in one of them works the amount out
    // again. With 3 at 12.5 the amount is 37.5, and typing 40 over it brings 37.5 back.
    const CellProduct amount{kColAmount, kColQuantity, kColPrice, When::Always, true};
    // Hand-backs name the columns by their captions.
    const auto number = [&](const char* caption, int width, EnterMove enter) {
        // A minus sign can be typed in all three number columns, which goods sent back need for
        // quantity and amount. A negative price is turned down only later, by the store's entry
        // checks.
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
    // The vector must have its full size before the assignments below, because indexing does not
    // make it grow. The widths list has to be at least as long as the columns it is read for.
    setup.columns.resize(kColumnCount);
    setup.columns[kColName] = list("品名", widths[kColName], kColName);
    setup.columns[kColName].key = true;
    // A line whose name is taken away keeps only its sub-class and store.
    setup.columns[kColName].clearsWhenEmptied = {kColSpec, kColUnit, kColQuantity, kColPrice, kColAmount};
    setup.columns[kColSpec] = list("规格", widths[kColSpec], kColSpec);
    setup.columns[kColUnit] = list("单位", widths[kColUnit], kColUnit);
    setup.columns[kColQuantity] = number("数量", widths[kColQuantity], EnterMove::NextCell);
    setup.columns[kColPrice] = number("单价(元)", widths[kColPrice], EnterMove::NextCell);
    // The amount is always quantity × price, whatever is typed over it.
    setup.columns[kColAmount] = number("金额(元)", widths[kColAmount], EnterMove::NextLine);
    // Enter on the amount goes on to the quantity of the next line, so the numbers of a receipt
    // can be typed in one run: quantity, price, amount, then the quantity below.
    setup.columns[kColAmount].enterColumn = kColQuantity;
    setup.columns[kColSubclass] = list("二级类别", widths[kColSubclass], kColSubclass);
    setup.columns[kColStore] = list("库房名称", widths[kColStore], kColStore);
    setup.columns[kColStore].refuseEmpty = kStoreRequired;
    setup.hooks.beforeEdit = [this](int row, int column) {
        return lineMayBeOpened(row, column, {.name = kColName, .subclass = kColSubclass, .spec = kColSpec,
                                             .needsPaymentWay = true});
    };
    setup.hooks.afterChoice = [this](int row, int column, const QString& text) { lineChosen(row, column, text); };
    // A spec picked from the list arrives through afterChoice and a typed one through this hook.
    // The other columns need nothing looked up after typing.
    setup.hooks.typedIn = [this](int row, int column) {
        if (column == kColSpec)
            priceTypedSpec(row);
    };
    return setup;
}

// Plan, contract and the row's own cells are read when a list is asked for, so it follows the
// latest choices. Names are narrowed by the row's sub-class and specs by its name, which is why
// the name has to be there before the spec.
QStringList SundryReceiptWindow::lineList(int row, int column)
{
    const QString plan = platform::trimmedText(plan_->currentText());
    const QString contract = platform::trimmedText(contract_->currentText());
    switch (column) {
    case kColName:
        return store_.lineNames(sources_->siteFlow(), plan, contract,
                                platform::trimmedText(grid_->text(row, kColSubclass)));
    case kColSpec:
        return store_.lineSpecs(sources_->siteFlow(), plan, contract,
                                platform::trimmedText(grid_->text(row, kColName)));
    case kColUnit:
        return common::kSundryUnits;
    case kColSubclass:
        return store_.lineSubclasses();
    case kColStore:
        return store_.lineStores();
    // The number columns are typed, not chosen, so they have no list.
    default:
        return {};
    }
}

void SundryReceiptWindow::lineChosen(int row, int column, const QString& text)
{
    common::tryDb([&] {
        const QString name = platform::trimmedText(grid_->text(row, kColName));
        if (column == kColSpec && !name.isEmpty() && !common::isBlank(text)) {
            const QString spec = platform::trimmedText(text);
            grid_->setText(row, kColUnit, store_.materialUnit(name, spec));
            grid_->setText(row, kColSubclass, store_.materialSubclass(name, spec));
            setPrice(row, store_.chosenSpecPrice(name, spec, header_.text(QStringLiteral("supplier"))));
        } else if (column == kColStore && shownNumber().isEmpty()) {
            // A new receipt's later lines go to the same store.
            for (int later = row + 1; later < grid_->lineCount(); ++later)
                if (!common::isBlank(grid_->text(later, kColName)))
                    grid_->setText(later, kColStore, text);
        }
    });
}

// The line's price, and its amount with it.
void SundryReceiptWindow::setPrice(int row, double price)
{
    // The amount is worked out from the price passed in, not from the formatted text in the cell:
    // a quantity of 4 at 2.5 gives 10. With no quantity yet the amount is 0 until one is typed.
    grid_->setText(row, kColPrice, common::plainNumber(price));
    grid_->setText(row, kColAmount, common::plainNumber(common::amountAt(grid_->number(row, kColQuantity), price)));
    // Has to come last, because the total adds up the amounts standing in the grid.
    showTotal();
}

// A typed 规格 takes its price as a chosen one does: the supplier's list
// price, else the last receipt's on or before the receipt's date; with
// neither the price stays.
void SundryReceiptWindow::priceTypedSpec(int row)
{
    // The look-up needs both name and spec, so a spec typed on a line without a name leaves the
    // price alone. Unlike a chosen spec, a typed one does not touch unit or sub-class.
    const QString name = platform::trimmedText(grid_->text(row, kColName));
    const QString spec = platform::trimmedText(grid_->text(row, kColSpec));
    if (name.isEmpty() || spec.isEmpty())
        return;
    common::tryDb([&] {
        const std::optional<double> price = store_.typedSpecPrice(
            name, spec, header_.text(QStringLiteral("supplier")), common::dateFromText(header_.text(QStringLiteral("date"))));
        // The test is for a price found, not for its size: a price of 0 is written, while no price
        // leaves the typed one standing.
        if (price)
            setPrice(row, *price);
    });
}

// Goes through the receipt's own total, so the screen follows the same rounding and the same end
// of the lines as the saved receipt.
double SundryReceiptWindow::totalOnScreen() const
{
    return receiptOnScreen().total();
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
        // Source lines carry no store, so the store cells are left for the user to fill.
        writeLines(lines, false);
    };
    // Lines kept from the screen may already have a store, so it is written back with them.
    sources.writeKeptLines = [this](const std::vector<SundryReceiptLine>& lines) { writeLines(lines, true); };
    return sources;
}

// ------------------------------------------------------------ receipt

// Every line down to the last one typed into, so that a gap reaches the
// store's checks instead of silently cutting the receipt short.
std::vector<SundryReceiptLine> SundryReceiptWindow::linesOnScreen() const
{
    std::vector<SundryReceiptLine> lines;
    // Holds the length up to the last line that is not blank. With rows 1, 2 and 4 filled it ends
    // at 4, so blank row 3 stays in the result and the store can refuse the gap.
    size_t typed = 0;
    for (int r = 0; r < grid_->lineCount(); ++r) {
        SundryReceiptLine line;
        line.name = platform::trimmedText(grid_->text(r, kColName));
        line.spec = platform::trimmedText(grid_->text(r, kColSpec));
        line.unit = platform::trimmedText(grid_->text(r, kColUnit));
        line.quantity = grid_->number(r, kColQuantity);
        line.price = grid_->number(r, kColPrice);
        line.amount = grid_->number(r, kColAmount);
        line.subclass = platform::trimmedText(grid_->text(r, kColSubclass));
        line.storeName = platform::trimmedText(grid_->text(r, kColStore));
        lines.push_back(line);
        if (!line.isBlank())
            typed = lines.size();
    }
    // Only ever shortens the list, by the blank rows at its end; an untouched grid gives an empty
    // list.
    lines.resize(typed);
    return lines;
}

SundryReceipt SundryReceiptWindow::receiptOnScreen() const
{
    SundryReceipt receipt;
    readOnScreen(header_, receipt);
    receipt.lines = linesOnScreen();
    return receipt;
}

void SundryReceiptWindow::writeLine(int row, const SundryReceiptLine& line, bool withStore)
{
    // The grid grows as needed, so a receipt may have more lines than there are rows on screen.
    while (row >= grid_->lineCount())
        grid_->addLine();
    grid_->setText(row, kColName, line.name);
    grid_->setText(row, kColSpec, line.spec);
    // An empty unit is shown as 无, and linesOnScreen() reads that text back, so the next save
    // stores it as the unit.
    grid_->setText(row, kColUnit, line.unit.isEmpty() ? QStringLiteral("无") : line.unit);
    grid_->setText(row, kColQuantity, common::plainNumber(line.quantity));
    grid_->setText(row, kColPrice, common::plainNumber(line.price));
    grid_->setText(row, kColAmount, common::plainNumber(line.amount));
    grid_->setText(row, kColSubclass, line.subclass);
    // Without the store the cell keeps what it holds; it is not emptied.
    if (withStore)
        grid_->setText(row, kColStore, line.storeName);
}

void SundryReceiptWindow::writeLines(const std::vector<SundryReceiptLine>& lines, bool withStore)
{
    // Writes from the first row and leaves rows below the last line untouched, so a caller with
    // fewer lines than before has to clear the grid itself. The total is shown once, after the
    // last line.
    for (int i = 0; i < int(lines.size()); ++i)
        writeLine(i, lines[size_t(i)], withStore);
    showTotal();
}

} // namespace materials
