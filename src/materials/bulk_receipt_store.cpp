/*
 * Turns an entered bulk-material receipt into table rows and stock movements, and reads stored
 * rows back into a receipt. save checks the entry as typed, normalises it, then gives postReceipt
 * the new stock lines, a function that rebuilds stock lines from stored rows, and a row writer.
 * load and remove rely on inherited helpers but share the same row conversions. The table is flat,
 * so the header values repeat on every row of a receipt. Checks, total and save all stop at the
 * first line without a name, so they agree on which lines count.
 */
#include "materials/bulk_receipt_store.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/flat_document.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/fund_ledger.h"
#include "common/line_amounts.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <QHash>
#include <QPair>
#include <functional>

namespace materials {

using platform::Db;
using platform::DbError;
using platform::Rows;
using platform::Transaction;
using platform::textOf;
using common::Refusal;
using common::Refused;
using common::dateValue;
using common::readDate;

namespace {

const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该入库单！");

// Columns of one stored line, in the order the save writes them.
const QStringList kColumns = QStringLiteral(
    "编号,日期,姓名,品名,规格,数量,吨位,总量,备注,车牌号,付款标志,单价,金额,单位,工地名称,采购人,"
    "制单人,计划编号,付款方式,银行,银行帐号,类别2,库房名称,合同编号,原始单号,审核状态,状态,级别").split(u',');

// Describes the receipt table to the shared flat-document code; the constructor passes it to the
// base class. The rights member holds an address, so it must point at an object that outlives the
// store, such as a namespace constant.
common::FlatDocumentTable receiptTable()
{
    common::FlatDocumentTable table;
    table.table = kReceiptTable;
    table.series = common::NewDocumentNumber(kReceiptTable, kReceiptPrefix);
    table.numbersUsedUp = QStringLiteral("今天的入库单号已经用完，无法保存！");
    table.notMaker = kNotMaker;
    table.rights = &common::rights::kBulkReceipt;
    // The store is kept per line, so one receipt can bring goods into several stores.
    table.storeColumns = {QStringLiteral("库房名称")};
    return table;
}

// The lines a save takes: those before the first line without a name.
std::vector<BulkReceiptLine> savedLines(const std::vector<BulkReceiptLine>& lines)
{
    // With lines named A, blank, B only A is kept: B is dropped although it has a name. A list
    // that starts with a blank name gives no lines at all, which checkEntry refuses beforehand.
    return common::linesBeforeFirstFree(lines, [](const BulkReceiptLine& line) { return !common::isBlank(line.name); });
}

// Texts are stored trimmed (SQL Server ignored trailing blanks, our backends
// do not); the remark keeps its inner blanks.
BulkReceipt normalised(const BulkReceipt& in)
{
    BulkReceipt r = in;
    for (QString* text : {&r.number, &r.site, &r.supplier, &r.paidFlag, &r.buyer, &r.remark, &r.maker, &r.planNumber,
                          &r.paymentWay, &r.bank, &r.bankAccount, &r.contractNumber, &r.sourceNumber})
        *text = platform::trimmedText(*text);
    // Cutting the list first means the loop below trims and rounds only lines that will be stored.
    r.lines = savedLines(in.lines);
    // A line's amount is money: kept to the fen, as every total, the
    // ledger and the stock's value keep it (2.333 × 4200.127 is 9798.9).
    for (BulkReceiptLine& line : r.lines) {
        for (QString* text : {&line.name, &line.spec, &line.plate, &line.unit, &line.subclass, &line.storeName})
            *text = platform::trimmedText(*text);
        line.amount = common::roundCents(line.amount);
    }
    return r;
}

// The stock moves by the total quantity, stored in 总量, and not by the number of loads, stored in
// 数量. The amount should already be rounded: save passes normalised lines, and rows read back hold
// the amount that was saved.
common::StockLine stockLine(const BulkReceiptLine& line)
{
    common::StockLine s;
    s.op = common::StockOp::Receive;
    s.category = kReceiptCategory;
    s.name = line.name;
    s.spec = line.spec;
    s.storeName = line.storeName;
    s.quantity = line.quantity;
    s.amount = line.amount;
    s.price = line.price;
    s.unit = line.unit;
    s.recalculateAverage = true;
    s.subclass = line.subclass;
    return s;
}

std::vector<common::StockLine> stockLines(const std::vector<BulkReceiptLine>& lines)
{
    std::vector<common::StockLine> result;
    for (const BulkReceiptLine& line : lines)
        result.push_back(stockLine(line));
    return result;
}

// Reverses the row layout that save writes. The column names mislead here: 数量 holds the loads and
// 总量 the quantity that enters stock, so swapping them would change the stock lines rebuilt from
// stored rows.
BulkReceiptLine lineFrom(const Rows& rows, int i)
{
    BulkReceiptLine line;
    line.name = textOf(rows.value(i, QStringLiteral("品名")));
    line.spec = textOf(rows.value(i, QStringLiteral("规格")));
    line.loads = rows.value(i, QStringLiteral("数量")).toDouble();
    line.plate = textOf(rows.value(i, QStringLiteral("车牌号")));
    line.loadWeight = rows.value(i, QStringLiteral("吨位")).toDouble();
    line.unit = textOf(rows.value(i, QStringLiteral("单位")));
    line.quantity = rows.value(i, QStringLiteral("总量")).toDouble();
    line.price = rows.value(i, QStringLiteral("单价")).toDouble();
    line.amount = rows.value(i, QStringLiteral("金额")).toDouble();
    line.subclass = textOf(rows.value(i, QStringLiteral("类别2")));
    line.storeName = textOf(rows.value(i, QStringLiteral("库房名称")));
    return line;
}

std::vector<BulkReceiptLine> linesOf(const Rows& rows)
{
    std::vector<BulkReceiptLine> lines;
    for (int i = 0; i < rows.size(); ++i)
        lines.push_back(lineFrom(rows, i));
    return lines;
}

// Gives the first problem of one line, or nothing. The row counts from 1 and goes into the
// messages. The name is not tested for blanks because the caller passes only lines from
// savedLines.
std::optional<Refusal> lineProblem(const BulkReceiptLine& line, int row)
{
    // Zero is tested apart from negative values because it shares its message with the missing
    // store. A quantity of 0 stops here, and -5 reaches the next test.
    if (line.quantity == 0 || common::isBlank(line.storeName))
        return Refusal{QStringLiteral("第%1行存在总量为空或0的情况或库房为空的情况，请检查！").arg(row),
                       QStringLiteral("lines"), row, false};
    // A negative receipt would take stock out through the receipt door.
    if (line.quantity < 0)
        return Refusal{QStringLiteral("第%1行总量不能为负数，请检查！").arg(row), QStringLiteral("lines"), row, false};
    const std::pair<double, const char*> numbers[] = {{line.quantity, "总量"}, {line.price, "单价"},
                                                      {line.amount, "金额"},   {line.loads, "车数"},
                                                      {line.loadWeight, "吨位"}};
    for (const auto& [value, caption] : numbers)
        if (auto problem = common::numberProblem(value, QString::fromUtf8(caption), QStringLiteral("lines"), row))
            return problem;
    // The amount is compared as entered, because normalised rounds it only after all checks have
    // passed.
    if (auto problem = common::amountProblem(line.quantity, line.price, line.amount, QStringLiteral("lines"), row))
        return problem;
    return common::firstTextProblem({{line.name, "品名", 80},
                                     {line.spec, "规格", 80},
                                     {line.plate, "车牌号", 20},
                                     {line.unit, "单位", 30},
                                     {line.subclass, "二级类别", 50},
                                     {line.storeName, "入库库房", 50}},
                                    row);
}

// Checks the header texts, starting with the bank details, which depend on the payment way and the
// paid flag together. Each entry of the list below names its input field, whereas the line checks
// identify the place by row.
std::optional<Refusal> headerTextProblem(const BulkReceipt& r)
{
    if (auto problem = common::missingBankProblem(r.paymentWay, r.paidFlag == common::kPaidFlag, r.bank, r.bankAccount, QStringLiteral("bank"),
                                                  QStringLiteral("bankAccount")))
        return problem;
    return common::firstTextProblem({{r.site, "工地名称", 30, "site"},
                                     {r.supplier, "供应商名称", 50, "supplier"},
                                     {r.buyer, "采购经办人", 10, "buyer"},
                                     {r.remark, "备注", 0, "remark"},
                                     {r.planNumber, "采购计划编号", 20, "planNumber"},
                                     {r.paymentWay, "付款方式", 10, "paymentWay"},
                                     {r.bank, "银行", 50, "bank"},
                                     {r.bankAccount, "银行帐号", 50, "bankAccount"},
                                     {r.contractNumber, "供销合同", 20, "contractNumber"},
                                     {r.sourceNumber, "原始单号", 50, "sourceNumber"}});
}

} // namespace

// Rounds each amount before adding, as normalised does, so the total shown equals the sum of the
// stored amounts. Three lines of 1.004 count as 1.00 each and give 3.00, where rounding only the
// sum of 3.012 would give 3.01. The last rounding removes the binary residue of the additions.
// Without any named line the result is 0.
double BulkReceipt::total() const
{
    double sum = 0;
    for (const BulkReceiptLine& line : savedLines(lines))
        sum += common::roundCents(line.amount);
    return common::roundCents(sum);
}

BulkReceiptStore::BulkReceiptStore(Db& db, const common::Session& session)
    : ReceiptStore(db, session,
                   {kReceiptTable, kReceiptPrefix, kReceiptCategory, kReceiptReviewKind, false},
                   receiptTable())
{
}

// Returns the first problem in the order written here, so the user gets one message at a time, and
// nullopt when none is found. It reads the entry before trimming, which is why blanks are tested
// with isBlank.
std::optional<Refusal> BulkReceiptStore::checkEntry(const BulkReceipt& r)
{
    const auto refuse = [](const QString& message, const char* field, int line = 0, bool icon = true) {
        return std::optional<Refusal>(Refusal{message, QString::fromUtf8(field), line, icon});
    };
    // The site comes from a picker; a receipt without one would be invisible
    // to every list, which keeps to the user's sites.
    if (common::isBlank(r.site))
        return refuse(QStringLiteral("工地名称不能为空！"), "site");
    if (common::isBlank(r.supplier))
        return refuse(QStringLiteral("供应商名称不能为空！"), "supplier");
    if (auto problem = receiptPaidFlagProblem(r.paidFlag))
        return problem;
    // The flag may still carry outer blanks at this point; comparing it untrimmed would let a paid
    // receipt through without a payment way.
    const QString paid = platform::trimmedText(r.paidFlag);
    if (paid == kPaid && common::isBlank(r.paymentWay))
        return refuse(QStringLiteral("付款方式不能为空！"), "paymentWay");
    if (common::isBlank(r.buyer))
        return refuse(QStringLiteral("采购经办人不能为空！"), "buyer");
    if (r.date.isNull())
        return refuse(QStringLiteral("入库日期不能为空！"), "date");
    if (!r.date.isValid())
        return refuse(QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。"), "date");
    if (auto problem = common::dateProblem(r.date, QStringLiteral("入库日期"), QStringLiteral("date")))
        return problem;
    // The empty test must come first, since front() on an empty vector is undefined. Passing this
    // check also guarantees that savedLines returns at least one line.
    if (r.lines.empty() || common::isBlank(r.lines.front().name))
        return refuse(QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！"), "lines", 1);
    // Every blank counts, as the message says.
    if (common::characterCount(r.remark) > 100)
        return refuse(QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"), "remark", 0, false);
    if (auto problem = headerTextProblem(r))
        return problem;
    // The counter is raised before each call, so the third line is reported as row 3. Lines after
    // the first blank name are neither checked nor saved.
    int row = 0;
    for (const BulkReceiptLine& line : savedLines(r.lines))
        if (auto problem = lineProblem(line, ++row))
            return problem;
    return std::nullopt;
}

// Nothing is posted when checkEntry finds a problem. The answers are handed through to postReceipt
// unchanged, and its outcome is returned as it is.
common::SaveOutcome BulkReceiptStore::save(const BulkReceipt& entered, const common::Answers& answers)
{
    if (auto problem = checkEntry(entered))
        return common::SaveOutcome::refused(*problem);
    // From here on only the trimmed and rounded copy is used, so the rows, the stock lines and the
    // list of stores are built from the same values.
    const BulkReceipt r = normalised(entered);
    ReceiptPosting posting = receiptPosting(r, reviewKind(), kReceiptTable);
    posting.newStock = stockLines(r.lines);
    posting.scope.stores = common::lineStores(r.lines);
    // Old stock lines are rebuilt from the stored rows, not from what the window holds, by the
    // same conversion that remove uses.
    posting.storedStock = [](const Rows& stored) { return stockLines(linesOf(stored)); };
    // The lambda captures r and this by reference, which holds only because postReceipt is called
    // before save returns. Number, maker and review columns arrive as arguments because they are
    // not taken from the entered receipt.
    posting.writeRows = [&](const QString& number, const QString& maker, const review::ReviewColumns& columns) {
        std::vector<QVariantList> rows;
        rows.reserve(r.lines.size());
        // Values are matched to kColumns by position alone: 28 columns and 28 values. A new column
        // must be inserted at the same place in both lists, or later values land in the wrong
        // columns. The amount skips the 15-digit rounding because normalised has already rounded
        // it to cents.
        for (const BulkReceiptLine& line : r.lines)
            rows.push_back({number, common::dateValue(r.date), r.supplier, line.name, line.spec,
                            common::roundSignificant15(line.loads), common::roundSignificant15(line.loadWeight),
                            common::roundSignificant15(line.quantity), r.remark, line.plate, r.paidFlag,
                            common::roundSignificant15(line.price), line.amount, line.unit,
                            r.site, r.buyer, maker, r.planNumber, r.paymentWay, r.bank, r.bankAccount,
                            line.subclass, line.storeName, r.contractNumber, r.sourceNumber, columns.state1,
                            columns.effective, columns.level});
        return common::insertRows(db_, kReceiptTable, kColumns, rows, receiptLedgerColumns());
    };
    return postReceipt(db_, session_, documents_, posting, answers);
}

// The lambda fills only the lines; the header is left to loadStored, which gets the names of two
// more columns to work with.
std::optional<BulkReceipt> BulkReceiptStore::load(const QString& number)
{
    return loadStored<BulkReceipt>(number, {QStringLiteral("采购人"), QStringLiteral("原始单号")},
                          [](const Rows& rows, BulkReceipt& r) { r.lines = linesOf(rows); });
}

// Rights depend on the receipt passed in, including whether it has any lines, and not on a fresh
// read made here.
BulkReceiptRights BulkReceiptStore::rightsFor(const BulkReceipt& r) const
{
    return rightsOf(r, !r.lines.empty());
}

// The stock lines come from the stored rows, so the caller needs to supply only the number and
// version.
common::WriteOutcome BulkReceiptStore::remove(const QString& number, const QString& version)
{
    return removeStored(number, version, [](const Rows& stored) { return stockLines(linesOf(stored)); });
}

namespace {

// Converts a plan or contract line into a receipt line. Store, plate, loads and load weight are
// not set here; lineProblem refuses the line as long as its store is blank.
BulkReceiptLine receiptLine(const SourceLine& source)
{
    BulkReceiptLine line;
    line.name = source.name;
    line.spec = source.spec;
    line.unit = source.unit;
    line.quantity = source.quantity;
    line.price = source.price;
    line.amount = source.amount;
    line.subclass = source.subclass;
    return line;
}

std::vector<BulkReceiptLine> receiptLines(const std::vector<SourceLine>& sources)
{
    std::vector<BulkReceiptLine> lines;
    for (const SourceLine& source : sources)
        lines.push_back(receiptLine(source));
    return lines;
}

} // namespace

// The site pointer is passed straight on to openPlanLines, and only the lines it returns are
// converted here.
std::vector<BulkReceiptLine> BulkReceiptStore::planLines(const QString& planNumber, QString* site)
{
    return receiptLines(openPlanLines(db_, planNumber, names::material_class::kBulk, site));
}

std::vector<BulkReceiptLine> BulkReceiptStore::contractLines(const QString& contractNumber)
{
    // The namespace must be written out: inside the class the bare name finds this member, which
    // hides the free function.
    return receiptLines(materials::contractLines(db_, contractNumber, kReceiptCategory));
}

// Keeps the entered lines whose name and spec appear on the contract and gives them the contract's
// price; the others are dropped. Loads, plate, store and quantity stay as entered. A contract
// without lines therefore gives an empty result.
std::vector<BulkReceiptLine> BulkReceiptStore::linesOnContract(const QString& contractNumber,
                                                               const std::vector<BulkReceiptLine>& lines)
{
    QHash<QPair<QString, QString>, double> prices;
    // Trimmed keys on both sides let texts match despite outer blanks. When the contract lists the
    // same name and spec twice, insert overwrites, so the later price wins.
    for (const BulkReceiptLine& line : contractLines(contractNumber))
        prices.insert({platform::trimmedText(line.name), platform::trimmedText(line.spec)}, line.price);
    std::vector<BulkReceiptLine> result;
    // The loop variable is a copy, so the caller's lines keep their old price and amount.
    for (BulkReceiptLine line : savedLines(lines)) {
        const auto found = prices.constFind({platform::trimmedText(line.name), platform::trimmedText(line.spec)});
        if (found == prices.constEnd())
            continue;
        line.price = *found;
        // The amount has to follow the new price: a quantity of 2.5 at 10 becomes 25, whatever was
        // entered before.
        line.amount = common::amountAt(line.quantity, line.price);
        result.push_back(line);
    }
    return result;
}

// Returns 0 when no price is found, which a caller cannot tell from a real price of 0.
double BulkReceiptStore::priceProposal(const QString& name, const QString& spec, const QString& supplier)
{
    return listOrStockPrice(db_, session_, name, spec, supplier).value_or(0);
}

} // namespace materials
