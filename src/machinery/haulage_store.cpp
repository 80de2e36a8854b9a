/*
 * Checks, numbers, writes, reads back and deletes haulage lines, and with them marks the supplier
 * accounts concerned and replaces or removes the cash rows in the ledger. A save works on
 * normalised copies, sorts them into stored lines to rewrite and new lines to number, and writes
 * both groups in one transaction; indexes into the one vector of lines tie these steps together.
 * An empty version is what makes a line new. Problems found before the transaction are returned,
 * while a settled line met inside it is thrown as Refused. The voucher path uses the same insert
 * on the user's work table.
 */
#include "machinery/haulage_store.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/flat_document.h"
#include "common/fund_ledger.h"
#include "common/names.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "materials/owed_amounts.h"
#include "platform/db/db.h"

#include <tuple>
#include <utility>

namespace machinery {

using common::Refusal;
using common::Refused;
using platform::Db;
using platform::Rows;
using platform::textOf;
namespace HF = haulage_field;

namespace {

// insertLines splits this text at ", " and pairs the names by position with the number followed by
// lineValues, so the separator and the order both matter. 结算标志 is not listed: an insert here gives
// it no value.
const QString kHaulageColumns =
    QStringLiteral("编号, 日期, 姓名, 始发地, 目的地, 数量, 运力工具, 备注, 工地名称, 单价, 金额, 付款标志, 单位");

// Serves both the constructor, which hands it to documents_, and previewNumber, which takes its
// series, so the proposal and the save go by the same numbering.
common::SingleRowTable haulageTable()
{
    common::SingleRowTable table;
    table.table = kHaulageTable;
    table.series = common::NewDocumentNumber(kHaulageTable, kHaulagePrefix);
    table.numbersUsedUp = HaulageStore::kNumbersUsedUp;
    table.rights = &common::rights::kHaulage;
    // Haulage lines have no maker: any user of the line's site may change them.
    table.makerColumn.clear();
    return table;
}

// Works on a copy, so the caller's line keeps what was typed. An amount of 12.346 becomes 12.35;
// quantity and price are left alone here and are cut to 15 significant digits by lineValues.
HaulageLine normalisedLine(const HaulageLine& in)
{
    HaulageLine l = in;
    // The remark and the site are stored as entered, the other texts trimmed.
    for (QString* text : {&l.number, &l.haulier, &l.origin, &l.destination, &l.vehicle, &l.unit})
        *text = platform::trimmedText(*text);
    // 金额 is money: kept to the fen, as its ledger row shows it.
    l.amount = common::roundCents(l.amount);
    return l;
}

// Returns the first problem found, so the order of the tests decides which message the user sees:
// date, haulier, site, the three figures, then the text lengths. `line` is 1-based for a line of a
// batch and 0 for the entry fields.
std::optional<Refusal> haulageLineProblem(const HaulageLine& l, int line)
{
    if (!l.date.isValid())
        return Refusal{HaulageStore::kNoDate, HF::kDate, line};
    // Tested after isValid, so that a missing date gets its own message. This check is not told
    // the line, which is why the number is put into its refusal afterwards.
    if (auto problem = common::dateProblem(l.date, QStringLiteral("发生日期"), HF::kDate)) {
        problem->line = line;
        return problem;
    }
    if (common::isBlank(l.haulier))
        return Refusal{HaulageStore::kNoHaulier, HF::kHaulier, line};
    if (common::isBlank(l.site))
        return Refusal{HaulageStore::kNoSite, HF::kSite, line};
    for (const auto& [value, caption, field] : {std::tuple{l.quantity, "数量", HF::kQuantity},
                                                std::tuple{l.price, "单价", HF::kPrice},
                                                std::tuple{l.amount, "金额", HF::kAmount}})
        if (auto problem = common::numberProblem(value, QString::fromUtf8(caption), field, line))
            return problem;
    // The last item of each entry is the field name that the window looks up to place the focus,
    // so a name changed here must change there too.
    return common::firstTextProblem({{l.haulier, "运输人", 50, "haulier"},
                                     {l.origin, "始发地", 50, "origin"},
                                     {l.destination, "目的地", 50, "destination"},
                                     {l.vehicle, "运力工具", 30, "vehicle"},
                                     {l.remark, "备注", 150, "remark"},
                                     {l.site, "工地名称", 50, "site"},
                                     {l.unit, "单位", 10, "unit"}},
                                    line);
}

// Reads 结算标志 as well, which kHaulageColumns lacks; the queries feeding it therefore select every
// column.
HaulageLine haulageLineOf(const Rows& rows, int i)
{
    const auto text = [&](const char* column) { return textOf(rows.value(i, QString::fromUtf8(column))); };
    const auto number = [&](const char* column) { return rows.value(i, QString::fromUtf8(column)).toDouble(); };
    HaulageLine l;
    l.number = text("编号");
    l.date = common::readDate(rows.value(i, QStringLiteral("日期")));
    l.haulier = text("姓名");
    l.origin = text("始发地");
    l.destination = text("目的地");
    l.quantity = number("数量");
    l.vehicle = text("运力工具");
    l.remark = text("备注");
    l.site = text("工地名称");
    l.price = number("单价");
    l.amount = number("金额");
    // Any value but 0 counts as paid, while lineValues writes 1: a stored 2 reads as paid and
    // becomes 1 when the line is next written.
    l.paid = rows.value(i, QStringLiteral("付款标志")).toInt() != 0;
    l.unit = text("单位");
    l.settled = rows.value(i, QStringLiteral("结算标志")).toInt() != 0;
    // The version is taken from a result cut down to this one row, so it does not depend on which
    // other lines were loaded with it.
    l.version = common::documentVersion(Rows(rows.columns(), {rows.row(i)}));
    return l;
}

// Compares the values that lineValues writes, rounded first, so that a figure which went through
// the grid's text does not look edited. Number, version and settled flag are left out; the caller
// compares the version itself.
bool sameContent(const HaulageLine& a, const HaulageLine& b)
{
    return a.date == b.date && a.haulier == b.haulier && a.origin == b.origin && a.destination == b.destination
           && common::roundSignificant15(a.quantity) == common::roundSignificant15(b.quantity)
           && a.vehicle == b.vehicle && a.remark == b.remark && a.site == b.site
           && common::roundSignificant15(a.price) == common::roundSignificant15(b.price)
           && common::centsOf(a.amount) == common::centsOf(b.amount) && a.paid == b.paid
           && a.unit == b.unit;
}

// A line's values in the column order of kHaulageColumns, 编号 excepted.
QVariantList lineValues(const HaulageLine& l)
{
    // The update columns in writeLines follow this order too. A value added here needs its column
    // at the same position both there and in kHaulageColumns.
    return {common::dateValue(l.date), l.haulier, l.origin, l.destination, common::roundSignificant15(l.quantity),
            l.vehicle, l.remark, l.site, common::roundSignificant15(l.price), common::roundSignificant15(l.amount),
            l.paid ? 1 : 0, l.unit};
}

// Carries the site the line is to have after the save, which may differ from the one it is stored
// with.
common::WriteScope lineScope(const HaulageLine& line)
{
    common::WriteScope scope;
    scope.site = line.site;
    return scope;
}

// The lines a save writes again: shown with the version they were stored at.
QStringList storedNumbersOf(const std::vector<HaulageLine>& lines)
{
    QStringList numbers;
    for (const HaulageLine& l : lines)
        if (!l.version.isEmpty())
            numbers << l.number;
    return numbers;
}

} // namespace

// Both arguments are kept as references, so they must outlive the store.
HaulageStore::HaulageStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, haulageTable())
{
}

// The day comes from the database server, not from this machine's clock. The result is for
// display: openNewLines passes an empty number for a new line and takes the one openNew returns.
QString HaulageStore::previewNumber()
{
    return common::nextNumber(db_, haulageTable().series, db_.serverToday());
}

std::optional<Refusal> HaulageStore::checkEntry(const std::vector<HaulageLine>& lines)
{
    if (lines.empty())
        return Refusal{kNoLines, HF::kLines};
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto problem = haulageLineProblem(lines[i], int(i) + 1))
            return problem;
    return std::nullopt;
}

std::optional<Refusal> HaulageStore::checkFields(const HaulageLine& line)
{
    return haulageLineProblem(line, 0);
}

// `entered` is changed only after the transaction reports success. After a refusal the caller
// still holds its old numbers and versions and can correct the lines and save again.
common::SaveOutcome HaulageStore::save(std::vector<HaulageLine>& entered)
{
    if (auto problem = checkEntry(entered))
        return common::SaveOutcome::refused(*problem);
    std::vector<HaulageLine> lines;
    for (const HaulageLine& l : entered)
        lines.push_back(normalisedLine(l));
    std::vector<QString> numbers;
    const common::SaveOutcome outcome = common::saveInTransaction(db_, [&] {
        // Set inside the lambda, so each run of it starts with one blank number per line; the two
        // helpers then fill the slots of their own lines.
        numbers.assign(lines.size(), QString());
        // Stored lines are opened and checked first, then the new numbers are drawn, and only then
        // are haulage rows written. A refusal from either helper thus comes before the first of
        // those writes.
        std::vector<size_t> changed = storedLinesToWrite(lines, numbers);
        const std::vector<size_t> added = openNewLines(lines, numbers);
        writeLines(lines, numbers, changed, added);
        // A line paid at once is owed nothing: it names no account.
        QStringList owed;
        // Marks the accounts the lines count toward from now on; storedLinesToWrite has marked
        // those they counted toward before. An unpaid line moved from one haulier to another so
        // marks both.
        for (const HaulageLine& line : lines)
            if (!line.paid)
                owed << materials::supplierPayablesKey(line.haulier, line.site);
        common::markAccounts(db_, materials::supplierPayables(), owed);
        return common::SaveOutcome::done(numbers.empty() ? QString() : numbers.front());
    });
    if (outcome.saved()) {
        // The caller needs the new versions for its next save: a rewritten line would otherwise be
        // shown at an outdated version, and a new line would count as new again and be inserted
        // twice.
        const std::map<QString, QString> versions = documents_.versionsOf(QStringList(numbers.begin(), numbers.end()));
        for (size_t i = 0; i < entered.size(); ++i) {
            entered[i].number = numbers[i];
            // The rounded amount goes back to the caller; the trimmed texts do not.
            entered[i].amount = lines[i].amount;
            const auto version = versions.find(numbers[i]);
            entered[i].version = version == versions.end() ? QString() : version->second;
        }
    }
    return outcome;
}

// The stored lines to write again, opened under their locks at once; a
// settled line shown as it is stored is the settlement's: passed over.
std::vector<size_t> HaulageStore::storedLinesToWrite(const std::vector<HaulageLine>& lines,
                                                     std::vector<QString>& numbers)
{
    // Read before the lines are opened, and used just to recognise settled lines left as they
    // were. For a line that will be written, the row returned by openStored decides.
    std::map<QString, HaulageLine> stored;
    for (const HaulageLine& l : loadLines(storedNumbersOf(lines)))
        stored.emplace(l.number, l);
    std::vector<size_t> changed;
    std::vector<common::SingleRowDocuments::ShownRow> shown;
    for (size_t i = 0; i < lines.size(); ++i) {
        const HaulageLine& line = lines[i];
        if (line.version.isEmpty())
            continue;
        // Filled even for a line that is passed over below, because save looks up every line's
        // version by this number.
        numbers[i] = line.number;
        const auto found = stored.find(line.number);
        // A settled line that was edited, or shown at another version, does not pass here; it goes
        // on to be opened like the rest and is not written.
        if (found != stored.end() && found->second.settled && found->second.version == line.version
            && sameContent(found->second, line))
            continue;
        changed.push_back(i);
        shown.push_back({line.number, line.version, lineScope(line), int(i) + 1});
    }
    const std::vector<common::StoredRow> opened = documents_.openStored(shown);
    for (size_t k = 0; k < opened.size(); ++k) {
        // opened[k] belongs to shown[k]. The flag is read from the row as opened, which also
        // catches a settlement made after the line was loaded into the window.
        if (opened[k].row.value(0, QStringLiteral("结算标志")).toInt() != 0) {
            Refusal refusal(kSettled);
            refusal.line = shown[k].line;
            throw Refused(refusal);
        }
        // What the line counted toward as stored, under its lock.
        materials::markSupplierPayables(db_, opened[k].row, QStringLiteral("姓名"));
    }
    return changed;
}

// The new lines' numbers, drawn together after every scope is checked.
std::vector<size_t> HaulageStore::openNewLines(const std::vector<HaulageLine>& lines, std::vector<QString>& numbers)
{
    std::vector<size_t> added;
    std::vector<common::SingleRowDocuments::ShownRow> shown;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].version.isEmpty()) {
            added.push_back(i);
            shown.push_back({QString(), QString(), lineScope(lines[i]), int(i) + 1});
        }
    const std::vector<common::StoredRow> opened = documents_.openNew(shown);
    for (size_t k = 0; k < added.size(); ++k)
        numbers[added[k]] = opened[k].number;
    return added;
}

// The changed lines in one update, the new ones in one insert, and the cash
// rows of all of them replaced at once: a paid line has exactly one, as the
// line now reads; an unpaid one has none.
void HaulageStore::writeLines(const std::vector<HaulageLine>& lines, const std::vector<QString>& numbers,
                              const std::vector<size_t>& changed, const std::vector<size_t>& added)
{
    std::vector<QVariantList> updates;
    for (size_t i : changed) {
        QVariantList values{numbers[i]};
        values += lineValues(lines[i]);
        updates.push_back(values);
    }
    // The key 编号 is passed separately. 结算标志 is not among these columns, so a save leaves it as it
    // is.
    static const std::vector<common::UpdatedColumn> columns = {
        {QStringLiteral("日期"), QStringLiteral("DATE")},
        {QStringLiteral("姓名"), QStringLiteral("TEXT")},
        {QStringLiteral("始发地"), QStringLiteral("TEXT")},
        {QStringLiteral("目的地"), QStringLiteral("TEXT")},
        {QStringLiteral("数量"), QStringLiteral("DOUBLE PRECISION")},
        {QStringLiteral("运力工具"), QStringLiteral("TEXT")},
        {QStringLiteral("备注"), QStringLiteral("TEXT")},
        {QStringLiteral("工地名称"), QStringLiteral("TEXT")},
        {QStringLiteral("单价"), QStringLiteral("DOUBLE PRECISION")},
        {QStringLiteral("金额"), QStringLiteral("DOUBLE PRECISION")},
        {QStringLiteral("付款标志"), QStringLiteral("INTEGER")},
        {QStringLiteral("单位"), QStringLiteral("TEXT")}};
    common::updateRows(db_, kHaulageTable, {QStringLiteral("编号"), QStringLiteral("TEXT")}, columns, updates);
    // Settled lines that were passed over are in neither group, so their ledger rows are not
    // replaced below.
    std::vector<size_t> written = changed;
    std::vector<HaulageLine> inserted;
    for (size_t i : added) {
        inserted.push_back(lines[i]);
        // The number the line came with was a proposal; the drawn one must replace it before the
        // insert.
        inserted.back().number = numbers[i];
        written.push_back(i);
    }
    insertLines(kHaulageTable, inserted);
    QStringList documents;
    std::vector<common::FundFlowRow> ledger;
    for (size_t i : written) {
        const HaulageLine& l = lines[i];
        // Unpaid lines are listed too. That is how a line changed from paid to unpaid loses its
        // cash row: its number is here, but no new row is in `ledger`.
        documents << numbers[i];
        const common::LedgerFields fields{{QStringLiteral("运输商"), l.haulier},
                                          {QStringLiteral("编号"), numbers[i]},
                                          {QStringLiteral("工地名称"), l.site}};
        if (l.paid)
            if (auto row = common::writerRow(names::window::kHaulage, l.date, l.amount, fields))
                ledger.push_back(*row);
    }
    common::replaceLedgerRowsOf(db_, documents, ledger);
}
common::WriteOutcome HaulageStore::remove(const QString& number, const QString& version)
{
    if (common::isBlank(number))
        return common::WriteOutcome::refused(Refusal{kNothingToDelete});
    return common::writeInTransaction(db_, [&] {
        // A delete brings no entered site, so the scope is empty. The steps after this use the
        // stored row and number rather than the caller's arguments, and share one transaction:
        // accounts, ledger and line change together or not at all.
        const common::StoredRow stored = documents_.open(number, version, common::WriteScope{}, refuseSettledLine,
                                                         common::SingleRowDocuments::Purpose::Delete);
        materials::markSupplierPayables(db_, stored.row, QStringLiteral("姓名"));
        common::removeLedgerRows(db_, stored.number);
        db_.exec(QStringLiteral("DELETE FROM 运力明细表 WHERE 编号 = ?"), {stored.number});
        return QStringList{};
    });
}

// Takes just a database and a number so that it can be handed to documents_.open as a check. The
// save path tests the flag on the opened row instead.
void HaulageStore::refuseSettledLine(Db& db, const QString& number)
{
    if (db.scalar(QStringLiteral("SELECT 结算标志 FROM 运力明细表 WHERE 编号 = ?"), {number}).toInt() != 0)
        throw Refused(kSettled);
}

// Serves the real table and the voucher's work table alike. It draws no numbers: each line must
// already carry its own.
void HaulageStore::insertLines(const QString& table, const std::vector<HaulageLine>& lines)
{
    std::vector<QVariantList> rows;
    for (const HaulageLine& l : lines) {
        QVariantList values{l.number};
        values += lineValues(l);
        rows.push_back(values);
    }
    common::insertRows(db_, table, kHaulageColumns.split(QStringLiteral(", ")), rows);
}

std::optional<HaulageLine> HaulageStore::load(const QString& number)
{
    const Rows rows = db_.query(QStringLiteral("SELECT * FROM 运力明细表 WHERE 编号 = ? ORDER BY 1"),
                                {platform::trimmedText(number)});
    if (rows.isEmpty())
        return std::nullopt;
    return haulageLineOf(rows, 0);
}

std::vector<HaulageLine> HaulageStore::loadLines(const QStringList& numbers)
{
    QVariantList params;
    for (const QString& number : numbers)
        params << platform::trimmedText(number);
    // An empty list would produce IN (), which is not valid standard SQL.
    if (params.isEmpty())
        return {};
    const Rows rows = db_.query(QStringLiteral("SELECT * FROM 运力明细表 WHERE 编号 IN (%1) ORDER BY 1")
                                    .arg(platform::placeholders(params.size())),
                                params);
    // The query sorts by its first column, not in the order asked for, so the lines are looked up
    // by number afterwards.
    std::map<QString, HaulageLine> byNumber;
    for (int r = 0; r < rows.size(); ++r) {
        HaulageLine line = haulageLineOf(rows, r);
        byNumber.emplace(line.number, line);
    }
    // In the order asked for, each number once.
    std::vector<HaulageLine> lines;
    for (const QString& number : numbers)
        if (auto found = byNumber.find(platform::trimmedText(number)); found != byNumber.end()) {
            lines.push_back(found->second);
            // Erasing is what makes a repeated number count once: asking for A, B, A gives A, B.
            byNumber.erase(found);
        }
    return lines;
}

bool HaulageStore::fillVoucherTable(const QStringList& numbers)
{
    common::WorkTable table(db_, session_);
    // The voucher prints the paid flag as the window shows it, not as 0 or 1.
    table.createEmptyCopy(kHaulageTable, {{kPaidText, common::WorkColumnType::Text, 10}});
    // Read from the database, so changes in the grid that are not saved yet do not reach the
    // voucher.
    const std::vector<HaulageLine> lines = loadLines(numbers);
    insertLines(table.name(), lines);
    // insertLines does not fill this extra column, so it is derived here from the flag. A null
    // flag prints as unpaid.
    db_.exec(QStringLiteral("UPDATE %1 SET %2 = CASE WHEN COALESCE(付款标志, 0) <> 0 THEN ? ELSE ? END")
                 .arg(table.name(), kPaidText),
             {QStringLiteral("已付"), QStringLiteral("未付")});
    return !lines.empty();
}

QStringList HaulageStore::hauliers()
{
    // Each underscore stands for exactly one character, so the category must be five long and end
    // in 1: 00001 matches, 00010 and 1 do not.
    return db_.query(QStringLiteral("SELECT 供应商名称 FROM 原材料供应商 WHERE 类别 LIKE '____1' ORDER BY 编号")).texts();
}

QStringList HaulageStore::vehicles(const QString& haulier)
{
    // The haulier is matched by name, so suppliers sharing a name have their vehicles listed
    // together.
    return db_.query(QStringLiteral("SELECT 运输工具 FROM 运输工具表 WHERE 供应商编号 IN "
                                    "(SELECT 编号 FROM 原材料供应商 WHERE 供应商名称 = ?) ORDER BY 编号"),
                     {platform::trimmedText(haulier)})
        .texts();
}

QStringList HaulageStore::averagePrices(const QString& haulier)
{
    QStringList prices;
    const Rows rows = db_.query(QStringLiteral("SELECT 运力平均单价 FROM 运输工具表 WHERE 供应商编号 IN "
                                               "(SELECT 编号 FROM 原材料供应商 WHERE 供应商名称 = ?) ORDER BY 编号"),
                                {platform::trimmedText(haulier)});
    for (int i = 0; i < rows.size(); ++i)
        if (!rows.at(i, 0).isNull())
            prices << QString::number(rows.at(i, 0).toDouble(), 'g', 15);
    return prices;
}

} // namespace machinery
