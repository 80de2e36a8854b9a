/*
 * Checks a typed receipt, posts it with its effect on stock, reads it back, and builds receipt
 * lines from plans and contracts. save() runs checkEntry() on the receipt as typed and then works
 * only on the copy made by normalised(), so rows and stock lines come from the same trimmed texts
 * and rounded amounts. Both travel in one posting to postReceipt(), which calls back for the rows.
 * Stored rows return through linesOf(), and stockLines() serves stored and new lines alike, so
 * replacing or deleting a receipt reckons its stock in the same way as saving it did.
 */
#include "materials/sundry_receipt_store.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/text_checks.h"
#include "common/flat_document.h"
#include "common/fund_ledger.h"
#include "common/line_amounts.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <QHash>
#include <QPair>
#include <QSet>

namespace materials {

using platform::Db;
using platform::Rows;
using platform::textOf;
using common::Refusal;

namespace {

const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该入库单！");
const QString kGap = QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！");

// The order here must match the values pushed in save(): 25 names, 25 values, paired by position.
// save() splits this text at a comma followed by a space, so a comma without its space would run
// two column names together. The supplier is stored under 姓名.
const QString kColumns = QStringLiteral(
    "编号, 日期, 工地名称, 姓名, 发票号码, 品名, 规格, 单位, 数量, 单价, 金额, 付款标志, 经手人, 备注, 制单人, 计划编号, "
    "付款方式, 银行, 银行帐号, 类别2, 库房名称, 合同编号, 审核状态, 状态, 级别");

common::FlatDocumentTable sundryTable()
{
    common::FlatDocumentTable table;
    table.table = kSundryReceiptTable;
    table.series = common::NewDocumentNumber(kSundryReceiptTable, kSundryReceiptPrefix);
    table.numbersUsedUp = QStringLiteral("今天的入库单号已经用完，无法保存！");
    table.notMaker = kNotMaker;
    table.rights = &common::rights::kSundryReceipt;
    table.storeColumns = {QStringLiteral("库房名称")};
    return table;
}

// The name alone decides whether a line is in use. namedLines() and the gap check both go by this
// test, so what is checked and what is saved end at the same line. A line with a quantity but no
// name counts as free.
bool named(const SundryReceiptLine& line)
{
    return !common::isBlank(line.name);
}

// Gaps are refused before a save, so these are all the lines in use.
std::vector<SundryReceiptLine> namedLines(const std::vector<SundryReceiptLine>& lines)
{
    return common::linesBeforeFirstFree(lines, named);
}

// Texts are stored trimmed; bank fields only where the money went through a
// bank (paid, not in cash): a cash or unpaid receipt keeps no stale account.
SundryReceipt normalised(const SundryReceipt& in)
{
    // Works on a copy, so the caller's receipt stays as typed. The texts must be trimmed before
    // the bank rule runs, because that rule compares the paid flag exactly: a flag with a trailing
    // space would not equal kPaid.
    SundryReceipt r = in;
    for (QString* text : {&r.number, &r.site, &r.supplier, &r.sourceNumber, &r.paidFlag, &r.buyer, &r.remark, &r.maker,
                          &r.planNumber, &r.paymentWay, &r.bank, &r.bankAccount, &r.contractNumber})
        *text = platform::trimmedText(*text);
    common::keepBankOnlyThroughBank(r.paymentWay, r.paidFlag == kPaid, r.bank, r.bankAccount);
    r.lines = namedLines(in.lines);
    // A line's amount is money: kept to the fen, as every total, the
    // ledger and the stock's value keep it (2.333 × 4200.127 is 9798.9).
    for (SundryReceiptLine& line : r.lines) {
        for (QString* text : {&line.name, &line.spec, &line.unit, &line.subclass, &line.storeName})
            *text = platform::trimmedText(*text);
        // Only the amount is cut to cents here. Quantity and price keep their precision until
        // save() writes them with 15 significant digits.
        line.amount = common::roundCents(line.amount);
    }
    return r;
}

// Goods sent back are still a Receive: the sign carries the direction. A line of -3 at 20 gives a
// quantity of -3 and an amount of -60. The category is the same for each line, since this store
// holds one category only.
common::StockLine stockLine(const SundryReceiptLine& line)
{
    common::StockLine s;
    s.op = common::StockOp::Receive;
    s.category = kSundryCategory;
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

// Reads just the line columns; the header repeated on each row is left to load(). One row gives
// one line in the same order, so a line's index is its row's index. The column names must stay in
// step with kColumns.
std::vector<SundryReceiptLine> linesOf(const Rows& rows)
{
    std::vector<SundryReceiptLine> lines;
    for (int i = 0; i < rows.size(); ++i) {
        auto text = [&](const char* column) { return textOf(rows.value(i, QString::fromUtf8(column))); };
        auto number = [&](const char* column) { return rows.value(i, QString::fromUtf8(column)).toDouble(); };
        SundryReceiptLine line;
        line.name = text("品名");
        line.spec = text("规格");
        line.unit = text("单位");
        line.quantity = number("数量");
        line.price = number("单价");
        line.amount = number("金额");
        line.subclass = text("类别2");
        line.storeName = text("库房名称");
        lines.push_back(line);
    }
    return lines;
}

std::vector<common::StockLine> stockLines(const std::vector<SundryReceiptLine>& lines)
{
    std::vector<common::StockLine> result;
    for (const SundryReceiptLine& line : lines)
        result.push_back(stockLine(line));
    return result;
}

// The store name stays empty, so linesProblem() refuses the line until the user has filled one in.
// The amount is copied as the source gives it; planLines() replaces it afterwards.
SundryReceiptLine receiptLine(const SourceLine& source)
{
    SundryReceiptLine line;
    line.name = source.name;
    line.spec = source.spec;
    line.unit = source.unit;
    line.quantity = source.quantity;
    line.price = source.price;
    line.amount = source.amount;
    line.subclass = source.subclass;
    return line;
}

std::optional<Refusal> refuse(const QString& message, const char* field, int line = 0, bool icon = true)
{
    return Refusal{message, QString::fromUtf8(field), line, icon};
}

// Missing bank details are reported before a text that is too long. The remark's limit of 100 is
// tested by checkEntry() before it calls this function.
std::optional<Refusal> headerTextProblem(const SundryReceipt& r)
{
    if (auto problem = common::missingBankProblem(r.paymentWay, r.paidFlag == common::kPaidFlag, r.bank, r.bankAccount, QStringLiteral("bank"),
                                                  QStringLiteral("bankAccount")))
        return problem;
    return common::firstTextProblem({{r.site, "工地名称", 30, "site"},
                                     {r.supplier, "供应商名称", 50, "supplier"},
                                     {r.sourceNumber, "原始单号", 50, "sourceNumber"},
                                     {r.buyer, "采购经办人", 10, "buyer"},
                                     {r.remark, "备注", 0, "remark"},
                                     {r.planNumber, "采购计划编号", 20, "planNumber"},
                                     {r.paymentWay, "付款方式", 10, "paymentWay"},
                                     {r.bank, "银行", 50, "bank"},
                                     {r.bankAccount, "银行帐号", 50, "bankAccount"},
                                     {r.contractNumber, "供销合同", 20, "contractNumber"}});
}

// The numbers come before the texts, and the first problem found ends the check. The row is
// 1-based and is passed on so that the refusal can point at the grid line.
std::optional<Refusal> lineTextProblem(const SundryReceiptLine& line, int row)
{
    // Goods sent back are a line of negative quantity at their price: they
    // leave the stock with their value, and their negative amount lowers
    // what the supplier is owed. A negative price would add the quantity
    // to stock while taking value out of it.
    const common::NumberRule mayBeNegative{.negativeAllowed = true};
    if (auto problem = common::numberProblem(line.quantity, QStringLiteral("数量"), QStringLiteral("lines"), row, mayBeNegative))
        return problem;
    if (auto problem = common::numberProblem(line.price, QStringLiteral("单价"), QStringLiteral("lines"), row))
        return problem;
    if (auto problem = common::numberProblem(line.amount, QStringLiteral("金额"), QStringLiteral("lines"), row, mayBeNegative))
        return problem;
    // Comes after the three single checks because it sets the numbers against each other: 3 at
    // 12.5 belongs with 37.5. Each of them has been accepted on its own by then.
    if (auto problem = common::amountProblem(line.quantity, line.price, line.amount, QStringLiteral("lines"), row))
        return problem;
    return common::firstTextProblem({{line.name, "品名", 80},
                                     {line.spec, "规格", 80},
                                     {line.unit, "单位", 30},
                                     {line.subclass, "二级类别", 50},
                                     {line.storeName, "库房名称", 50}},
                                    row);
}

// Every named line needs its store; two lines of one material (name and
// spec, whatever the store) are one line typed twice.
std::optional<Refusal> linesProblem(const std::vector<SundryReceiptLine>& lines)
{
    QSet<QPair<QString, QString>> seen;
    for (int i = 0; i < int(lines.size()); ++i) {
        const SundryReceiptLine& line = lines[size_t(i)];
        if (!common::isBlank(line.name) && common::isBlank(line.storeName))
            return refuse(QStringLiteral("入库库房名称不能为空，请检查！"), "lines", i + 1, false);
    }
    for (int i = 0; i < int(lines.size()); ++i) {
        // The pair, never the two run together: "钉子/50mm" is not "钉子5/0mm".
        const QPair<QString, QString> key{platform::trimmedText(lines[size_t(i)].name),
                                          platform::trimmedText(lines[size_t(i)].spec)};
        // Lines with neither name nor spec are passed over; otherwise two of them would share the
        // empty key and be refused as duplicates.
        if (key.first.isEmpty() && key.second.isEmpty())
            continue;
        if (seen.contains(key))
            return refuse(QStringLiteral("材料‘%1’重复,请检查!").arg(key.first + key.second), "lines", i + 1);
        seen.insert(key);
    }
    return std::nullopt;
}

} // namespace

// Unit and sub-class are left out of the test: a line holding only these is still blank, and
// linesOnScreen() drops it at the end of the grid. The window itself writes a filler into an empty
// unit, so a unit alone is no sign of typing.
bool SundryReceiptLine::isBlank() const
{
    return common::isBlank(name) && common::isBlank(spec) && common::isBlank(storeName) && quantity == 0
           && price == 0 && amount == 0;
}

// Each amount is rounded before it is added, so the total agrees with the amounts normalised()
// keeps: 10.004 twice gives 20.00, where rounding only the sum would give 20.01. The last rounding
// removes the residue of binary addition. Lines from the first unnamed one on are not counted,
// which matters while a receipt is still being typed.
double SundryReceipt::total() const
{
    double sum = 0;
    for (const SundryReceiptLine& line : namedLines(lines))
        sum += common::roundCents(line.amount);
    return common::roundCents(sum);
}

SundryReceiptStore::SundryReceiptStore(Db& db, const common::Session& session)
    : ReceiptStore(db, session,
                   {.table = kSundryReceiptTable,
                    .prefix = kSundryReceiptPrefix,
                    .category = kSundryCategory,
                    .reviewKind = names::review_kind::kSundryReceipt,
                    .catalogueOfCategory = true,
                    .stockPriceOfCategory = true,
                    .lastPriceForTypedSpec = true},
                   sundryTable())
{
}

// Returns the first problem only, so the order of the checks decides which message the user sees.
// The texts arrive untrimmed.
std::optional<Refusal> SundryReceiptStore::checkEntry(const SundryReceipt& r)
{
    // The site comes from a picker; without one the receipt would be in no
    // list (they keep to the user's sites) and under no review level.
    if (common::isBlank(r.site))
        return refuse(QStringLiteral("工地名称不能为空！"), "site");
    if (common::isBlank(r.supplier))
        return refuse(QStringLiteral("供应商名称不能为空！"), "supplier");
    if (auto problem = receiptPaidFlagProblem(r.paidFlag))
        return problem;
    // The flag is trimmed for this comparison because normalised() has not run yet.
    const QString paid = platform::trimmedText(r.paidFlag);
    if (paid == kPaid && common::isBlank(r.paymentWay))
        return refuse(QStringLiteral("请选择付款方式！"), "paymentWay", 0, false);
    if (common::isBlank(r.buyer))
        return refuse(QStringLiteral("采购经办人不能为空！"), "buyer");
    if (r.date.isNull())
        return refuse(QStringLiteral("入库日期不能为空！"), "date");
    if (!r.date.isValid())
        return refuse(QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。"), "date");
    if (auto problem = common::dateProblem(r.date, QStringLiteral("入库日期"), QStringLiteral("date")))
        return problem;
    // empty() has to be tested first, since front() on an empty vector is undefined. This also
    // makes sure that at least one named line exists before the loop below.
    if (r.lines.empty() || common::isBlank(r.lines.front().name))
        return refuse(kGap, "maker", 1);
    // Takes the remark as typed, before normalised() trims it, and runs ahead of
    // headerTextProblem() so that this message is the one shown.
    if (common::characterCount(r.remark) > 100)
        return refuse(QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"), "remark", 0, false);
    if (auto problem = headerTextProblem(r))
        return problem;
    // A line typed below a blank one would be counted in the total (and the
    // ledger) but not saved: the whole grid must be without gaps.
    if (auto problem = common::gapProblem(r.lines, named, kGap))
        return problem;
    // Stopping at the first unnamed line skips nothing in use, because the gap check above has
    // already refused a named line below a free one.
    for (int i = 0; i < int(r.lines.size()); ++i) {
        const SundryReceiptLine& line = r.lines[size_t(i)];
        if (!named(line))
            break;
        // Only zero is refused here. A negative quantity goes on to lineTextProblem(), which
        // accepts it as goods sent back.
        if (line.quantity == 0)
            return refuse(QStringLiteral("第%1行存在数量为空或0的情况，请检查！").arg(i + 1), "lines", i + 1, false);
        if (auto problem = lineTextProblem(line, i + 1))
            return problem;
    }
    return linesProblem(r.lines);
}

common::SaveOutcome SundryReceiptStore::save(const SundryReceipt& entered, const common::Answers& answers)
{
    if (auto problem = checkEntry(entered))
        return common::SaveOutcome::refused(*problem);
    // From here on only the normalised copy is used. The callback that writes the rows holds it by
    // reference, which works because postReceipt() is called before this function returns.
    const SundryReceipt r = normalised(entered);
    ReceiptPosting posting = receiptPosting(r, reviewKind(), kSundryReceiptTable);
    posting.newStock = stockLines(r.lines);
    posting.scope.stores = common::lineStores(r.lines);
    // Turns the rows already stored under this receipt into stock lines, so that their effect can
    // be set against that of the new lines. It uses the stored rows, not the screen, because the
    // two may differ after an edit.
    posting.storedStock = [](const Rows& stored) { return stockLines(linesOf(stored)); };
    // Number, maker and review columns come in as arguments, not from the entered receipt, so the
    // rows carry the values the posting has settled on.
    posting.writeRows = [&](const QString& number, const QString& maker, const review::ReviewColumns& columns) {
        std::vector<QVariantList> rows;
        rows.reserve(r.lines.size());
        // The header is repeated on each row. Quantity and price are cut to 15 significant digits
        // to drop binary noise, so 0.30000000000000004 is written as 0.3; the amount was already
        // rounded to cents by normalised().
        for (const SundryReceiptLine& line : r.lines)
            rows.push_back({number, common::dateValue(r.date), r.site, r.supplier, r.sourceNumber, line.name, line.spec,
                            line.unit, common::roundSignificant15(line.quantity), common::roundSignificant15(line.price),
                            line.amount, r.paidFlag, r.buyer, r.remark, maker, r.planNumber,
                            r.paymentWay, r.bank, r.bankAccount, line.subclass, line.storeName, r.contractNumber,
                            columns.state1, columns.effective, columns.level});
        return common::insertRows(db_, kSundryReceiptTable, kColumns.split(QStringLiteral(", ")), rows,
                                  receiptLedgerColumns());
    };
    return postReceipt(db_, session_, documents_, posting, answers);
}

std::optional<SundryReceipt> SundryReceiptStore::load(const QString& number)
{
    // The two names say which columns of this table hold the buyer and the source number. The
    // callback adds only the lines.
    return loadStored<SundryReceipt>(number, {QStringLiteral("经手人"), QStringLiteral("发票号码")},
                          [](const Rows& rows, SundryReceipt& r) { r.lines = linesOf(rows); });
}

ReceiptRights SundryReceiptStore::rightsFor(const SundryReceipt& r) const
{
    return rightsOf(r, !r.lines.empty());
}

common::WriteOutcome SundryReceiptStore::remove(const QString& number, const QString& version)
{
    // The stock to take back is worked out from the stored rows, so unsaved edits in the window
    // have no influence on it.
    return removeStored(number, version, [](const Rows& stored) { return stockLines(linesOf(stored)); });
}

std::vector<SundryReceiptLine> SundryReceiptStore::planLines(const QString& plan, QString* site)
{
    std::vector<SundryReceiptLine> lines;
    for (const SourceLine& source : openPlanLines(db_, plan, names::material_class::kSundry, site)) {
        // The source's amount is replaced by open quantity × price. With 100 planned at 5 and 40
        // already received, the line shows 60 and 300, not 500.
        SundryReceiptLine line = receiptLine(source);
        // What is left to receive is worth its share of the plan only.
        line.amount = common::amountAt(line.quantity, line.price);
        lines.push_back(line);
    }
    return lines;
}

std::vector<SundryReceiptLine> SundryReceiptStore::contractLines(const QString& contract)
{
    std::vector<SundryReceiptLine> lines;
    // The namespace must be written out: inside this class the plain name finds the member
    // function, which hides the free one. Amounts stay as the contract source gives them.
    for (const SourceLine& source : materials::contractLines(db_, contract, kSundryCategory))
        lines.push_back(receiptLine(source));
    return lines;
}

std::vector<SundryReceiptLine> SundryReceiptStore::linesOnContract(const QString& contract,
                                                                   const std::vector<SundryReceiptLine>& lines)
{
    std::vector<SundryReceiptLine> result;
    // The line is taken by value, so the caller's lines keep their old price. A line of 10 at 5
    // whose contract price is 4.5 comes back as 4.5 and 45.
    for (SundryReceiptLine line : namedLines(lines)) {
        const std::optional<double> price = contractPrice(db_, contract, kSundryCategory, line.name, line.spec);
        // Tests whether a price was found, not what it is: a contract price of 0 keeps the line,
        // while a material the contract does not hold is dropped.
        if (!price)
            continue;
        line.price = *price;
        line.amount = common::amountAt(line.quantity, line.price);
        result.push_back(line);
    }
    return result;
}

} // namespace materials
