/*
 * Checks, saves, loads and deletes machine rentals kept as flat rows, with the header repeated on
 * every line row. A save goes through checkEntry, then normalisedRental, and then one transaction
 * in which documents_.open hands back the number, the maker and the rows held before; insertLines
 * and bookLedgerRow write after it. refuseSettledRental runs as a callback of that open, for saves
 * and deletes alike, so the settled test and the removal of the old ledger row come ahead of new
 * writes. Loading takes the reverse path: rentalOf folds the rows back into one header with its
 * lines, and the version it sets must come back with the next save or delete.
 */
#include "machinery/machinery_rental_store.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/flat_document.h"
#include "common/fund_ledger.h"
#include "common/lookups.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "materials/owed_amounts.h"
#include "platform/db/db.h"

#include <utility>

namespace machinery {

using common::Refusal;
using common::Refused;
using platform::Db;
using platform::Rows;
using platform::textOf;
namespace RF = rental_field;

namespace {

// The one description of the table for both documents_ and previewNumber, so a previewed number
// and a saved one follow the same series.
common::FlatDocumentTable rentalTable()
{
    common::FlatDocumentTable table;
    table.table = kRentalTable;
    table.series = common::NewDocumentNumber(kRentalTable, kRentalPrefix);
    table.numbersUsedUp = MachineryRentalStore::kNumbersUsedUp;
    table.notMaker = MachineryRentalStore::kNotMaker;
    table.rights = &common::rights::kMachineryRental;
    return table;
}

// Carries the site of the rental as entered, after trimming. remove() has no entered rental and
// passes an empty scope instead.
common::WriteScope rentalScope(const MachineryRental& rental)
{
    common::WriteScope scope;
    scope.site = rental.site;
    return scope;
}

// A line counts as filled by its machine name alone, so the list ends at the first line without
// one, even if that line has a price or amount. checkEntry runs the gap check first, which keeps a
// filled line further down from being dropped silently.
std::vector<RentalLine> storedLinesOf(const MachineryRental& rental)
{
    return common::linesBeforeFirstFree(rental.lines, [](const RentalLine& l) { return l.filled(); });
}

// Works on a copy, so the caller's rental keeps its text as typed. save() calls this after
// checkEntry has passed, and what it returns is what gets written.
MachineryRental normalisedRental(const MachineryRental& in)
{
    MachineryRental r = in;
    for (QString* text : {&r.number, &r.site, &r.lessor, &r.paidFlag, &r.paymentWay, &r.bank, &r.bankAccount,
                          &r.handler, &r.maker, &r.remark})
        *text = platform::trimmedText(*text);
    // Comes after the trimming, so the payment way is judged without stray blanks around it.
    common::keepBankOnlyThroughBank(r.paymentWay, r.paid(), r.bank, r.bankAccount);
    r.lines = storedLinesOf(in);
    for (RentalLine& line : r.lines) {
        line.machine = platform::trimmedText(line.machine);
        line.spec = platform::trimmedText(line.spec);
        line.unit = platform::trimmedText(line.unit);
        line.pricing = platform::trimmedText(line.pricing);
        for (QString* number : {&line.quantity, &line.price, &line.pricedQuantity, &line.amount})
            *number = platform::trimmedText(*number);
    }
    return r;
}

// The first failing check wins, so the order here decides which field the user is sent to. Missing
// values are tested before formats and lengths: a blank paid flag is reported as missing, not as a
// wrong value.
std::optional<Refusal> headerProblem(const MachineryRental& r)
{
    if (common::isBlank(r.site))
        return Refusal{MachineryRentalStore::kNoSite, RF::kSite};
    if (common::isBlank(r.lessor))
        return Refusal{MachineryRentalStore::kNoLessor, RF::kLessor};
    if (common::isBlank(r.paidFlag))
        return Refusal{MachineryRentalStore::kNoPaidFlag, RF::kPaidFlag};
    if (auto problem = common::paidFlagProblem(r.paidFlag, RF::kPaidFlag))
        return problem;
    // An unpaid rental may leave the payment way blank; a paid one needs it for its ledger row.
    if (r.paid() && common::isBlank(r.paymentWay))
        return Refusal{MachineryRentalStore::kNoPaymentWay, RF::kPaymentWay};
    if (!r.date.isValid())
        return Refusal{MachineryRentalStore::kNoDate, RF::kDate};
    if (auto problem = common::dateProblem(r.date, QStringLiteral("办理日期"), RF::kDate))
        return problem;
    if (common::isBlank(r.handler))
        return Refusal{MachineryRentalStore::kNoHandler, RF::kHandler};
    if (r.lines.empty() || !r.lines.front().filled())
        return Refusal{MachineryRentalStore::kLineGap, QString(), 1};
    // Every blank counts, as the message says.
    if (common::characterCount(r.remark) > 100)
        return Refusal{MachineryRentalStore::kRemarkTooLong, RF::kRemark, 0, false};
    if (auto problem = common::missingBankProblem(r.paymentWay, r.paid(), r.bank, r.bankAccount, QStringLiteral("bank"),
                                                  QStringLiteral("bankAccount")))
        return problem;
    return common::firstTextProblem({{r.site, "工地名称", 50, "site"},
                                     {r.lessor, "租赁商", 50, "lessor"},
                                     {r.paidFlag, "付款标志", 10, "paidFlag"},
                                     {r.paymentWay, "付款方式", 10, "paymentWay"},
                                     {r.bank, "银行", 50, "bank"},
                                     {r.bankAccount, "银行帐号", 50, "bankAccount"},
                                     {r.handler, "经办人", 50, "handler"},
                                     {r.maker, "制单人", 50, "maker"},
                                     {r.remark, "备注", 100, "remark"}});
}

// An empty number cell stores 0.
double cellNumber(const QString& text)
{
    // Text that is no number would also become 0 here, so lineProblem must have refused it
    // beforehand, as save() ensures through checkEntry.
    return common::typedNumber(text, false).value_or(0);
}

// The line argument counts from 1, and every refusal carries it so that the window can point at
// the row. The amount must be present, while quantity, price and priced quantity may be blank and
// are then stored as 0.
std::optional<Refusal> lineProblem(const RentalLine& l, int line)
{
    if (common::isBlank(l.amount))
        return Refusal{MachineryRentalStore::kNoAmount, RF::kLines, line, false};
    for (const auto& [text, caption] : {std::pair{&l.quantity, "租赁数量"}, std::pair{&l.price, "单价"},
                                        std::pair{&l.pricedQuantity, "计价数量"}, std::pair{&l.amount, "租赁金额"}}) {
        if (common::isBlank(*text))
            continue;
        const std::optional<double> value = common::typedNumber(*text, false);
        if (!value)
            return Refusal{QString::fromUtf8(caption) + MachineryRentalStore::kNotANumber, RF::kLines, line};
        if (auto problem = common::numberProblem(*value, QString::fromUtf8(caption), RF::kLines, line))
            return problem;
    }
    // Both dates are optional, and an unset one is skipped. dateProblem is not given the line, so
    // it is filled in before the problem is returned.
    for (const auto& [date, caption] : {std::pair{l.start, "起租日期"}, std::pair{l.end, "结束日期"}})
        if (date.isValid())
            if (auto problem = common::dateProblem(date, QString::fromUtf8(caption), RF::kLines)) {
                problem->line = line;
                return problem;
            }
    // Compared only when both dates are set. A rental that starts and ends on the same day passes.
    if (l.start.isValid() && l.end.isValid() && l.end < l.start)
        return Refusal{MachineryRentalStore::kEndBeforeStart, RF::kLines, line};
    return common::firstTextProblem({{l.machine, "设备名称", 50, "lines"},
                                     {l.spec, "规格", 50, "lines"},
                                     {l.unit, "单位", 20, "lines"},
                                     {l.pricing, "计价方式", 10, "lines"}},
                                    line);
}

RentalLine lineOf(const Rows& rows, int i)
{
    const auto text = [&](const char* column) { return textOf(rows.value(i, QString::fromUtf8(column))); };
    // A number never stored shows as 0, as the grid shows it.
    const auto number = [&](const char* column) {
        return common::plainNumber(rows.value(i, QString::fromUtf8(column)).toDouble());
    };
    RentalLine l;
    l.machine = text("设备名称");
    l.spec = text("规格");
    l.unit = text("单位");
    l.quantity = number("数量");
    l.pricing = text("计价方式");
    l.price = number("单价");
    l.pricedQuantity = number("计价数量");
    l.start = common::readDate(rows.value(i, QStringLiteral("起租日期")));
    l.end = common::readDate(rows.value(i, QStringLiteral("结束日期")));
    l.amount = number("金额");
    return l;
}

// Needs at least one row, which load() makes sure of. The header is read from row 0 because
// insertLines writes the same header on every row.
MachineryRental rentalOf(const Rows& rows)
{
    const auto text = [&](const char* column) { return textOf(rows.value(0, QString::fromUtf8(column))); };
    MachineryRental r;
    r.number = text("编号");
    r.date = common::readDate(rows.value(0, QStringLiteral("日期")));
    r.site = text("工地名称");
    r.lessor = text("供应商名称");
    r.paidFlag = text("付款标志");
    r.paymentWay = text("付款方式");
    r.bank = text("银行");
    r.bankAccount = text("银行账号");
    r.handler = text("经办人");
    r.maker = text("制单人");
    r.remark = text("备注");
    for (int i = 0; i < rows.size(); ++i) {
        r.lines.push_back(lineOf(rows, i));
        // One settled row is enough to make the whole rental settled, the same rule
        // refuseSettledRental applies in its query.
        r.settled = r.settled || rows.value(i, QStringLiteral("结算标志")).toInt() != 0;
    }
    r.version = common::documentVersion(rows);
    return r;
}

} // namespace

// Only the final product is rounded, not the factors: 7 × 0.333 × 2 is 4.662 and gives 4.66,
// whereas rounding the price to 0.33 first would give 4.62.
std::optional<QString> rentalLineAmount(const QString& quantity, const QString& price, const QString& pricedQuantity)
{
    const std::optional<double> q = common::typedNumber(quantity);
    const std::optional<double> p = common::typedNumber(price);
    const std::optional<double> n = common::typedNumber(pricedQuantity);
    if (!q || !p || !n)
        return std::nullopt;
    return common::plainNumber(common::roundCents(*q * *p * *n));
}

std::optional<double> keptAmount(const QString& typed)
{
    const std::optional<double> amount = common::typedNumber(typed);
    if (!amount)
        return std::nullopt;
    return common::roundCents(*amount);
}

// The database and session are held by reference and must outlive the store.
MachineryRentalStore::MachineryRentalStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, rentalTable())
{
}

// For display: save() stores under the number documents_.open returns, which need not be the one
// shown here.
QString MachineryRentalStore::previewNumber()
{
    return common::nextNumber(db_, rentalTable().series, db_.serverToday());
}

// Goes from the header to gaps, then to each line, then to repeats, and stops at the first
// problem. The gap check has to precede storedLinesOf, which cuts the list at the first free line.
std::optional<Refusal> MachineryRentalStore::checkEntry(const MachineryRental& rental)
{
    if (auto problem = headerProblem(rental))
        return problem;
    const auto filled = [](const RentalLine& l) { return l.filled(); };
    if (auto problem = common::gapProblem(rental.lines, filled, kLineGap))
        return problem;
    const std::vector<RentalLine> lines = storedLinesOf(rental);
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto problem = lineProblem(lines[i], int(i) + 1))
            return problem;
    // Two lines repeat each other when machine and spec both match after trimming, so "A" and " A
    // " are the same spec. The same machine with two different specs is allowed.
    return common::repeatedMaterialProblem(lines, [](const RentalLine& l) {
        return std::optional(std::pair{platform::trimmedText(l.machine), platform::trimmedText(l.spec)});
    });
}

common::SaveOutcome MachineryRentalStore::save(const MachineryRental& entered)
{
    if (auto problem = checkEntry(entered))
        return common::SaveOutcome::refused(*problem);
    const MachineryRental r = normalisedRental(entered);
    return common::saveInTransaction(db_, [&] {
        // Must come first in the transaction: it brings the stored number and maker used below,
        // and the callback drops the old ledger row before bookLedgerRow may write a new one.
        const common::StoredDocument stored = documents_.open(r.number, r.version, rentalScope(r), refuseSettledRental);
        // Marks the supplier on the rows as they were before, then the entered lessor if the
        // rental is unpaid. An unpaid rental moved from lessor A to lessor B therefore marks both.
        materials::markSupplierPayables(db_, stored.rows, QStringLiteral("供应商名称"));
        if (!r.paid())
            materials::markSupplierPayables(db_, r.lessor, r.site);
        // The lines go in before the ledger row, because bookLedgerRow sums them from the table.
        insertLines(stored.number, stored.maker, r);
        bookLedgerRow(stored.number, r);
        return common::SaveOutcome::done(stored.number);
    });
}

// The deletion itself is left to documents_.open with the Delete purpose; the rows it returns
// still name the supplier whose payables need marking.
common::WriteOutcome MachineryRentalStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&] {
        const common::StoredDocument stored = documents_.open(number, version, common::WriteScope{}, refuseSettledRental,
                                                              common::FlatDocuments::Purpose::Delete);
        materials::markSupplierPayables(db_, stored.rows, QStringLiteral("供应商名称"));
        return QStringList{};
    });
}

// Under the document's lock: a settled rental stays as the settlement left
// it; an open one's ledger row goes with its rows.
void MachineryRentalStore::refuseSettledRental(Db& db, const QString& number)
{
    // Throwing here leaves the ledger row untouched, since its removal comes after this test.
    if (!db.query(QStringLiteral("SELECT 1 FROM 设备租赁表 WHERE 编号 = ? AND 结算标志 <> 0 ORDER BY 1 LIMIT 1"), {number})
             .isEmpty())
        throw Refused(kSettled);
    common::removeLedgerRows(db, number);
}

// The maker is the one documents_.open returned, not the one in the entered rental, so an edit by
// the superuser does not change whose document it is.
void MachineryRentalStore::insertLines(const QString& number, const QString& maker, const MachineryRental& r)
{
    // Values are matched to these names by position, so a column added here needs its value at the
    // same place in the list below. The split relies on a comma and one space between names.
    static const QStringList columns =
        QStringLiteral("编号, 工地名称, 日期, 供应商名称, 付款标志, 付款方式, 银行, 银行账号, 经办人, 制单人, 备注, 设备名称, "
                       "规格, 单位, 数量, 计价方式, 单价, 计价数量, 起租日期, 结束日期, 金额, 结算标志")
            .split(QStringLiteral(", "));
    std::vector<QVariantList> rows;
    // Quantities and prices keep 15 significant digits, while the amount is held to cents: 300.456
    // is stored as 300.46. The closing 0 is the settled flag, so fresh rows start out open.
    for (const RentalLine& l : r.lines)
        rows.push_back({number, r.site, common::dateValue(r.date), r.lessor, r.paidFlag, r.paymentWay, r.bank,
                        r.bankAccount, r.handler, maker, r.remark, l.machine, l.spec, l.unit,
                        common::roundSignificant15(cellNumber(l.quantity)), l.pricing,
                        common::roundSignificant15(cellNumber(l.price)),
                        common::roundSignificant15(cellNumber(l.pricedQuantity)), common::dateValue(l.start),
                        common::dateValue(l.end), common::roundCents(cellNumber(l.amount)), 0});
    common::insertRows(db_, QStringLiteral("设备租赁表"), columns, rows);
}

// The row's amount is what the lines just written hold, never a total typed
// or left stale on the screen.
void MachineryRentalStore::bookLedgerRow(const QString& number, const MachineryRental& r)
{
    // A rental changed from paid to unpaid ends up without a ledger row, because
    // refuseSettledRental has already removed the old one.
    if (!r.paid())
        return;
    // Read inside the same transaction, after insertLines: lines of 100.25 and 50 book 150.25.
    const double sum = db_.scalar(QStringLiteral("SELECT SUM(金额) FROM 设备租赁表 WHERE 编号 = ?"), {number}).toDouble();
    const common::LedgerFields fields{{QStringLiteral("供应商名称"), r.lessor},
                                      {QStringLiteral("付款方式"), r.paymentWay},
                                      {QStringLiteral("银行账号"), r.bankAccount},
                                      {QStringLiteral("编号"), number},
                                      {QStringLiteral("工地名称"), r.site}};
    // No ledger row is written when writerRow yields nothing.
    if (auto row = common::writerRow(names::window::kMachineryRental, r.date, sum, fields))
        common::replaceLedgerRows(db_, number, {*row});
}

// Returns nothing when no row has the number, for example after someone else deleted the rental.
std::optional<MachineryRental> MachineryRentalStore::load(const QString& number)
{
    const Rows rows = documents_.storedRows(platform::trimmedText(number));
    if (rows.isEmpty())
        return std::nullopt;
    return rentalOf(rows);
}

QStringList MachineryRentalStore::handlers()
{
    return common::EmployeeNames(db_, session_);
}

} // namespace machinery
