/*
 * Moves a bulk-material receipt between the screen and the store. To show one, showStored fills
 * the header fields and passes the lines to showLines, which writes them row by row with
 * writeLine. To check or save, receiptOnScreen collects the header and the grid's lines afresh and
 * hands them to store_. The grid's behaviour is declared once in lineGridSetup, whose hooks call
 * back into this window for lists, proposals and look-ups while the user edits.
 */
#include "materials/bulk_receipt_window.h"

#include "common/catalogue_lookups.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "materials/bulk_receipt_reports.h"
#include "ui/grid_helper.h"
#include "ui/line_grid.h"
#include "ui/payment_fields.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

namespace materials {

namespace {

using Field = common::HeaderField<BulkReceipt>;

// Parallel to kListWidths by position, sixteen entries each: the fifteenth, 结算标志, takes the width
// 800. Insert or remove a column in both lists at the same place.
const QStringList kListHeaders = {"序号",     "入库单号", "供应商名称", "入库日期", "付款标志", "工地名称",
                                  "采购人",   "制单人",   "备注",       "计划编号", "付款方式", "银行",
                                  "银行帐号", "合同编号", "结算标志",   "原始单号"};
const QList<int> kListWidths = {1000, 1800, 2500, 2000, 1000, 1800, 1800, 1500, 2000, 2000, 1200, 2000, 2000, 2000, 800, 1800};

const std::vector<Field> kHeader = receiptHeaderFields<BulkReceipt>();

// The voucher is handed over by address, so it must outlive each window that uses these rules.
ReceiptWindowRules rules()
{
    ReceiptWindowRules r;
    r.title = QStringLiteral("大材入库单");
    r.notes = QStringLiteral(
        "注：1、如果该供应商不计算车数则车数、车牌号和车载量可以不用输入。如果不按照材料入库统计工地材料用量则工地名称也可不用输入\n"
        "2、用户只能修改或删除自己所填写的单据（审核通过或结算的单据不能修改），其它用户只有查看和打印的权限\n"
        "3、材料明细表中的 数量、单价和金额可以通过回车键切换及换行");
    r.finderCode = names::finder::kBulkReceipts;
    r.voucher = &bulkReceiptVoucher();
    return r;
}

} // namespace

// The base class is constructed before store_ and header_, so its arguments use only constants and
// parameters. The panel needs both members and is therefore installed in the body.
BulkReceiptRegister::BulkReceiptRegister(platform::Db& db, platform::Prompter& prompter,
                                         const common::Session& session, BulkReceiptLinks links, QWidget* parent,
                                         common::PrinterProbe printerProbe)
    : ReceiptWindow(db, prompter, session,
                    receiptDeclaration({.name = kName,
                                        .caption = kCaption,
                                        .size = {1100, 720},
                                        .headers = kListHeaders,
                                        .widths = kListWidths,
                                        .note = QStringLiteral("注意：用鼠标双击想要查看的入库单，系统将自动显示该入库单的明细"),
                                        .askPrint = kAskPrint}),
                    std::move(links), rules(), parent, std::move(printerProbe))
    , store_(db, session)
    , header_(kHeader, this)
{
    // lineGridSetup() may run here before there is a grid, because it reads no cell itself; grid_
    // is touched only inside the lambdas it stores.
    install(buildPanel<BulkReceiptLine>(store_, header_, lineGridSetup(), [this] { return lineSources(); },
                                        {"number", "site", "planNumber", "sourceNumber", "supplier", "contractNumber",
                                         "date", "buyer", "total", "remark", "maker"}));
}

BulkReceiptRegister::~BulkReceiptRegister() = default;

std::optional<common::ShownDocument> BulkReceiptRegister::loadDocument(const QString& number)
{
    return showStored(store_, header_, number, [this](const std::vector<BulkReceiptLine>& lines) { showLines(lines); });
}

std::optional<common::Refusal> BulkReceiptRegister::checkEntry()
{
    return checkOnScreen(store_, receiptOnScreen());
}

// Each call reads the screen again. The answers name lines, so the grid has to stay unchanged
// between the call that returned NeedsAnswers and the one that brings the answers.
common::SaveOutcome BulkReceiptRegister::saveDocument(const common::Answers& answers)
{
    return store_.save(receiptOnScreen(), answers);
}

// The version is the one the receipt had when it was shown; the store compares it and refuses a
// receipt changed since.
common::WriteOutcome BulkReceiptRegister::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// ------------------------------------------------------------ line grid

common::LineGridSetup BulkReceiptRegister::lineGridSetup()
{
    using common::CellEditor;
    using common::CellProduct;
    using common::EnterMove;
    using When = CellProduct::When;
    // Binds a column to lineList, so one function serves all list columns. The inner lambda copies
    // this and the column and keeps no reference to a local, which lets it outlive this method.
    const auto listOf = [this](int column) { return [this, column](int row) { return lineList(row, column); }; };
    // A product names its target first, then its two factors: 3 loads of 20 give a 总量 of 60, and
    // 60 at a price of 5 gives a 金额 of 300. The When argument decides whether an edit may
    // overwrite the target.
    const auto amount = [](When when) { return CellProduct{kColAmount, kColQuantity, kColPrice, when, true}; };
    const auto quantity = [](When when) { return CellProduct{kColQuantity, kColLoads, kColLoadWeight, when}; };
    const auto number = [](const char* caption, int width, EnterMove enter, std::vector<CellProduct> recomputes) {
        return common::LineColumn{.caption = QString::fromUtf8(caption), .width = width, .editor = CellEditor::Number,
                                  .signAllowed = true, .enter = enter, .recomputes = std::move(recomputes)};
    };
    const auto list = [&](const char* caption, int width, int column) {
        return common::LineColumn{.caption = QString::fromUtf8(caption), .width = width, .editor = CellEditor::List,
                                  .list = listOf(column)};
    };

    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.keyRefusal = kDigitsOnly;
    // Columns are assigned by enum value below, so the vector needs its full size first. A new
    // Column value needs an entry here as well as in linesOnScreen and writeLine.
    setup.columns.resize(kColumnCount);
    setup.columns[kColName] = list("品名", 1600, kColName);
    setup.columns[kColName].key = true;
    // 类别2 and the store are left out of the cleared cells: the subclass is still needed to look up
    // the names offered when another 品名 is chosen.
    setup.columns[kColName].clearsWhenEmptied = {kColSpec, kColLoads, kColPlate, kColLoadWeight, kColUnit,
                                                 kColQuantity, kColPrice, kColAmount};
    setup.columns[kColSpec] = list("规格", 1400, kColSpec);
    setup.columns[kColLoads] = number("车数", 600, EnterMove::NextCell, {quantity(When::Always)});
    setup.columns[kColPlate] = list("车牌号", 1400, kColPlate);
    // The plate is not a factor itself, but choosing one makes lineChosen write 车载量, from which 总量
    // is computed.
    setup.columns[kColPlate].recomputes = {quantity(When::Always)};
    // With BothNonZero, a 车载量 entered while 车数 is 0 does not wipe out a 总量 typed by hand, as
    // happens for suppliers whose loads are not counted.
    setup.columns[kColLoadWeight] = number("车载量", 700, EnterMove::NextCell, {quantity(When::BothNonZero)});
    setup.columns[kColUnit] = list("单位", 700, kColUnit);
    setup.columns[kColQuantity] = number("总量", 1400, EnterMove::NextCell, {amount(When::RightFilled)});
    // The grid name differs from the caption: 数量 here means the total quantity, whereas for
    // BulkReceiptLine 数量 is the number of loads.
    setup.columns[kColQuantity].name = QStringLiteral("数量");
    setup.columns[kColPrice] = number("单价(元)", 1400, EnterMove::NextCell, {amount(When::BothNonZero)});
    setup.columns[kColPrice].name = QStringLiteral("单价");
    // The amount always follows quantity and price, whatever is typed over it.
    setup.columns[kColAmount] = number("金额(元)", 1600, EnterMove::NextLine, {amount(When::Always)});
    setup.columns[kColAmount].name = QStringLiteral("金额");
    // Enter thus runs 总量, 单价, 金额 and then to 总量 of the next line, as the window's third note
    // promises.
    setup.columns[kColAmount].enterColumn = kColQuantity;
    setup.columns[kColSubclass] = list("二级类别", 1000, kColSubclass);
    // The materials picker finds the column by this name, not by the caption, so the caption can
    // change freely but the name cannot.
    setup.columns[kColSubclass].name = QStringLiteral("类别2");
    setup.columns[kColStore] = list("入库库房", 1600, kColStore);
    setup.columns[kColStore].refuseEmpty = kStoreRequired;

    setup.hooks.beforeEdit = [this](int row, int column) {
        return lineMayBeOpened(row, column, {kColName, kColSubclass, kColSpec, kColPrice});
    };
    setup.hooks.proposal = [this](int row, int column) { return proposedLoad(row, column); };
    setup.hooks.afterChoice = [this](int row, int column, const QString& text) { lineChosen(row, column, text); };
    return setup;
}

// The plate's standard load, proposed in 车载量.
std::optional<QString> BulkReceiptRegister::proposedLoad(int row, int column)
{
    const QString plate = platform::trimmedText(grid_->text(row, kColPlate));
    // The hook is asked about other columns too; nullopt means there is nothing to propose.
    if (column != kColLoadWeight || plate.isEmpty())
        return std::nullopt;
    // A failed read falls back to empty text and so ends like a plate without a known load: no
    // proposal, and editing goes on.
    const QString load = common::readOr([&] { return store_.standardLoad(plate); }, QString());
    if (!load.isEmpty())
        return load;
    return std::nullopt;
}

// Queried with what is on screen at that moment: the plan and contract bound both names and specs,
// the line's 类别2 narrows the names and its 品名 the specs. Plates depend on the supplier in the
// header. Columns without a list get an empty one.
QStringList BulkReceiptRegister::lineList(int row, int column)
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
    case kColPlate:
        return store_.platesOf(header_.text(QStringLiteral("supplier")));
    case kColUnit:
        return common::kStandardUnits;
    case kColSubclass:
        return store_.lineSubclasses();
    case kColStore:
        return store_.lineStores();
    default:
        return {};
    }
}

void BulkReceiptRegister::lineChosen(int row, int column, const QString& text)
{
    // A look-up that cannot be read leaves the line as it is.
    common::tryDb([&] {
        // Unit, subclass and price belong to the pair of name and spec, so nothing is looked up
        // until both are filled.
        if (column == kColSpec && !common::isBlank(grid_->text(row, kColName)) && !common::isBlank(text)) {
            lookUpMaterial(row);
        } else if (column == kColPlate) {
            // This load depends on plate and supplier together, unlike the proposal in
            // proposedLoad, which goes by the plate alone.
            grid_->setText(row, kColLoadWeight, store_.supplierLoad(text, header_.text(QStringLiteral("supplier"))));
        } else if (column == kColStore && shownNumber().isEmpty()) {
            // A new receipt's later lines go to the same store.
            for (int later = row + 1; later < grid_->lineCount(); ++later)
                if (!common::isBlank(grid_->text(later, kColName)))
                    grid_->setText(later, kColStore, text);
        }
    });
}

// Overwrites unit, subclass and price, including values typed before. The price also depends on
// the supplier in the header, so the supplier should be chosen before the specs.
void BulkReceiptRegister::lookUpMaterial(int row)
{
    const QString name = platform::trimmedText(grid_->text(row, kColName));
    const QString spec = platform::trimmedText(grid_->text(row, kColSpec));
    grid_->setText(row, kColUnit, store_.materialUnit(name, spec));
    grid_->setText(row, kColSubclass, store_.materialSubclass(name, spec));
    grid_->setText(row, kColPrice, common::plainNumber(store_.priceProposal(name, spec, header_.text(QStringLiteral("supplier")))));
}

double BulkReceiptRegister::totalOnScreen() const
{
    return grid_->total(kColAmount);
}

// A plan starts a new receipt, whatever was shown before.
ReceiptLineSources<BulkReceiptLine> BulkReceiptRegister::lineSources()
{
    // The three callbacks read the grid's lines, write a whole plan or contract, and write a
    // single row. Only the last goes through writeLine and so replaces all cells of its row.
    return newReceiptSources<BulkReceiptLine>(
        store_, [this] { return linesOnScreen(); },
        [this](const std::vector<BulkReceiptLine>& lines) { writeSourceLines(lines); },
        [this](int row, const BulkReceiptLine& line) { writeLine(row, line); });
}

// ------------------------------------------------------------ receipt

std::vector<BulkReceiptLine> BulkReceiptRegister::linesOnScreen() const
{
    std::vector<BulkReceiptLine> lines;
    // A line below a gap is not part of the receipt: with names in rows 0, 1 and 3, only rows 0
    // and 1 are collected.
    for (int r = 0; r < grid_->filledLines(); ++r) {
        BulkReceiptLine line;
        line.name = platform::trimmedText(grid_->text(r, kColName));
        line.spec = platform::trimmedText(grid_->text(r, kColSpec));
        line.loads = grid_->number(r, kColLoads);
        line.plate = platform::trimmedText(grid_->text(r, kColPlate));
        line.loadWeight = grid_->number(r, kColLoadWeight);
        line.unit = platform::trimmedText(grid_->text(r, kColUnit));
        line.quantity = grid_->number(r, kColQuantity);
        line.price = grid_->number(r, kColPrice);
        line.amount = grid_->number(r, kColAmount);
        line.subclass = platform::trimmedText(grid_->text(r, kColSubclass));
        line.storeName = platform::trimmedText(grid_->text(r, kColStore));
        lines.push_back(line);
    }
    return lines;
}

// checkEntry and saveDocument both build their receipt here, so the check sees the same fields as
// the save.
BulkReceipt BulkReceiptRegister::receiptOnScreen() const
{
    BulkReceipt receipt;
    readOnScreen(header_, receipt);
    receipt.lines = linesOnScreen();
    return receipt;
}

void BulkReceiptRegister::writeLine(int row, const BulkReceiptLine& line)
{
    // The row must exist before its cells are set: row 5 in a grid of 4 lines adds two.
    while (row >= grid_->lineCount())
        grid_->addLine();
    grid_->setText(row, kColName, line.name);
    grid_->setText(row, kColSpec, line.spec);
    grid_->setText(row, kColLoads, common::plainNumber(line.loads));
    grid_->setText(row, kColPlate, line.plate);
    // A load of 0 is shown as a blank cell, unlike the other numbers of the line.
    grid_->setText(row, kColLoadWeight, line.loadWeight == 0 ? QString() : common::plainNumber(line.loadWeight));
    grid_->setText(row, kColUnit, line.unit);
    grid_->setText(row, kColQuantity, common::plainNumber(line.quantity));
    grid_->setText(row, kColPrice, common::plainNumber(line.price));
    grid_->setText(row, kColAmount, common::plainNumber(line.amount));
    grid_->setText(row, kColSubclass, line.subclass);
    grid_->setText(row, kColStore, line.storeName);
}

// A plan or contract line: the loads, plate and store stay as they are.
void BulkReceiptRegister::writeSourceLine(int row, const BulkReceiptLine& line)
{
    grid_->setText(row, kColName, line.name);
    grid_->setText(row, kColSpec, line.spec);
    grid_->setText(row, kColQuantity, common::plainNumber(line.quantity));
    grid_->setText(row, kColUnit, line.unit);
    grid_->setText(row, kColPrice, common::plainNumber(line.price));
    grid_->setText(row, kColAmount, common::plainNumber(line.amount));
    grid_->setText(row, kColSubclass, line.subclass);
}

// Rows below the written ones are not cleared here, so a caller replacing a longer list must empty
// the grid first.
void BulkReceiptRegister::writeSourceLines(const std::vector<BulkReceiptLine>& lines)
{
    double total = 0;
    // writeSourceLine adds no rows, hence the second bound. The total counts just the lines
    // written: amounts of 100 and 250 show 350.
    for (int i = 0; i < int(lines.size()) && i < grid_->lineCount(); ++i) {
        writeSourceLine(i, lines[size_t(i)]);
        total += lines[size_t(i)].amount;
    }
    total_->setText(common::plainNumber(total));
}

void BulkReceiptRegister::showLines(const std::vector<BulkReceiptLine>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        writeLine(int(i), lines[i]);
    // Striping comes last because writeLine may have added rows that need their colour too.
    common::StripeGridRows(lines_);
}

} // namespace materials
