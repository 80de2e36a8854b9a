/*
 * Checks, numbers, saves and deletes loan lines, and keeps the stock rows they draw on in step
 * with them. A save trims and checks the entered lines first, then in one transaction either draws
 * new numbers or opens the stored loans by number and version, posts the old lines back and the
 * new ones out, and writes the loan rows. The over-lending check reads quantities the posting has
 * already changed, so it has to follow the posting. A problem found before the transaction is
 * returned as an outcome, while one found inside it is thrown as Refused. The small query methods
 * at the end serve the entry panel's lists and its stock limit.
 */
#include "materials/borrow_store.h"

#include "common/document_lines.h"
#include "common/flat_document.h"
#include "common/write_scope.h"
#include "common/document_numbers.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/site_people.h"
#include "common/stock_posting.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <tuple>

namespace materials {

using platform::Db;
using platform::Rows;
using platform::textOf;
using common::Refusal;
using common::Refused;

namespace {

// Within a unit's rounding, a loan equal to the stock is not over it.
constexpr double kLoanTolerance = 1e-9;

const QString kLoanNumbersUsedUp = QStringLiteral("今天的借用单号已经用完，无法保存！");

// Describes 借用表 to the shared document code when a BorrowStore is built. The series is made from
// the same table and prefix that previewNumber uses, so the number shown and the numbers drawn
// follow one sequence.
common::FlatDocumentTable loanTable()
{
    common::FlatDocumentTable table;
    table.table = kBorrowTable;
    table.series = common::NewDocumentNumber(kBorrowTable, kBorrowPrefix);
    table.numbersUsedUp = kLoanNumbersUsedUp;
    table.rights = &common::rights::kBorrow;
    table.makerColumn.clear();   // any user of the line's site and store may change it
    table.storeColumns = {QStringLiteral("库房名称")};
    return table;
}

// Each loan line is a document of its own site and store.
common::WriteScope loanScopeOf(const BorrowLine& line, int lineNumber)
{
    common::WriteScope scope;
    scope.site = line.site;
    scope.stores.push_back({line.storeName, lineNumber, QStringLiteral("store")});
    return scope;
}

// Works on a copy, so the caller's lines stay as typed. The repeated-line check, the stock key and
// the comparison with the stored row work on these trimmed texts; storedLoan trims its side the
// same way.
BorrowLine trimmedLoan(const BorrowLine& in)
{
    BorrowLine r = in;
    for (QString* text : {&r.number, &r.name, &r.spec, &r.person, &r.maker, &r.remark, &r.site, &r.department, &r.unit,
                          &r.storeName, &r.category})
        *text = platform::trimmedText(*text);
    return r;
}

QString atLine(int line)
{
    return line > 0 ? QStringLiteral("第%1行：").arg(line) : QString();
}

// Lent out at the row's average price; the row is found without a sub-class.
common::StockLine lendingOf(const BorrowLine& l)
{
    common::StockLine s;
    // The same Lend line serves both directions: save hands it over either as a line to take back
    // or as one to post, and remove hands it to the reversal.
    s.op = common::StockOp::Lend;
    s.category = l.category;
    s.name = l.name;
    s.spec = l.spec;
    s.storeName = l.storeName;
    // Entered lines have passed check() and stored ones always read a number, so the 0 is not
    // reached from save or remove.
    s.quantity = l.quantity.value_or(0);
    s.unit = l.unit;
    return s;
}

// Columns are found by name, so their order in the result does not matter. The version and the
// return columns are not carried over; refuseReturnedLoan reads the latter from the rows itself.
BorrowLine storedLoan(const Rows& rows, int i)
{
    const auto text = [&](const char* column) {
        return platform::trimmedText(textOf(rows.value(i, QString::fromUtf8(column))));
    };
    BorrowLine l;
    l.number = text("编号");
    l.date = common::readDate(rows.value(i, QStringLiteral("日期")));
    l.name = text("品名");
    l.spec = text("规格");
    // A null quantity reads as 0 here, so a stored line always has a value.
    l.quantity = rows.value(i, QStringLiteral("数量")).toDouble();
    l.person = text("经手人");
    l.maker = text("制单人");
    l.remark = text("备注");
    l.site = text("工地名称");
    l.department = text("承包商名称");
    l.unit = text("单位");
    l.storeName = text("库房名称");
    l.category = text("类别");
    return l;
}

// A loan with a return booked on it keeps what the return relied on; read
// from its stored row.
void refuseReturnedLoan(const Rows& rows, int line = 0)
{
    if (rows.isEmpty())
        return;
    const QString flag = platform::trimmedText(textOf(rows.value(0, QStringLiteral("归还标志"))));
    const QVariant returned = rows.value(0, QStringLiteral("已还数量"));
    // Any one of three marks refuses: a flag other than 未还, a returned quantity other than 0, or a
    // return date. A null returned quantity counts as nothing returned. With a line number the
    // refusal points at the grid row, without one at the number box.
    if (flag != kLoanOpen || (!returned.isNull() && returned.toDouble() != 0)
        || !rows.value(0, QStringLiteral("归还日期")).isNull())
        throw Refused(Refusal{atLine(line) + BorrowStore::kReturned, line > 0 ? QStringLiteral("lines")
                                                                               : QStringLiteral("number"),
                              line});
}

// What a save lends of one stock row, net of the stored lines it takes back.
struct RowUse {
    // Raising a stored loan from 5 to 8 gives 3, the extra units the row must supply. Lowering it
    // from 8 to 5 gives -3, and the row then needs no check.
    double net = 0;
    int firstLine = 0;   // 1-based, names the row in the refusal
    // Points into the vector given to refuseOverLending, which outlives the map that holds this.
    const BorrowLine* line = nullptr;
};
using RowKey = std::tuple<QString, QString, QString, QString>;   // 类别, 品名, 规格, 库房名称

// The four fields are the ones lendingOf posts by, so lines drawing on the same stock row fall
// under one key.
RowKey rowKeyOf(const BorrowLine& l)
{
    return {l.category, l.name, l.spec, l.storeName};
}

// Under the rows' lock (the posting holds it), a row the save lends from
// may not end below zero: the grid's lines together, and any loan another
// workstation committed first, count against what the row holds.
void refuseOverLending(Db& db, const std::vector<BorrowLine>& stored, const std::vector<BorrowLine>& lines)
{
    // Two lines lending 5 and 4 of a row that held 8 are each within stock, yet together net 9.
    // The posting leaves -1, and the refusal names the first of the two lines.
    std::map<RowKey, RowUse> uses;
    for (size_t i = 0; i < lines.size(); ++i) {
        RowUse& use = uses[rowKeyOf(lines[i])];
        use.net += lines[i].quantity.value_or(0);
        if (!use.line) {
            use.line = &lines[i];
            use.firstLine = int(i) + 1;
        }
    }
    // A stored line whose key no entered line uses any more just gives its stock back, so it is
    // passed over instead of opening an entry of its own.
    for (const BorrowLine& l : stored)
        if (auto at = uses.find(rowKeyOf(l)); at != uses.end())
            at->second.net -= l.quantity.value_or(0);
    // What each row holds now, every row of the save in one read (batches
    // of rows per statement): the first row of a key by number counts.
    constexpr size_t kKeysPerQuery = 200;
    std::vector<RowKey> keys;
    // Rows the save takes nothing more from are left out. A row that is already below zero
    // therefore does not stop a user from lowering a loan on it.
    for (const auto& [key, use] : uses)
        if (use.net > kLoanTolerance)
            keys.push_back(key);
    std::map<RowKey, double> held;
    // 450 keys make three statements, of 200, 200 and 50 keys, with four parameters bound for each
    // key. Marks and parameters are built in the same loop so that they stay in step.
    for (size_t first = 0; first < keys.size(); first += kKeysPerQuery) {
        const size_t last = std::min(keys.size(), first + kKeysPerQuery);
        QStringList marks;
        QVariantList params;
        for (size_t i = first; i < last; ++i) {
            marks << QStringLiteral("(s.类别 = ? AND s.品名 = ? AND s.规格 = ? AND k.名称 = ?)");
            params << std::get<0>(keys[i]) << std::get<1>(keys[i]) << std::get<2>(keys[i]) << std::get<3>(keys[i]);
        }
        const Rows rows = db.query(QStringLiteral("SELECT s.类别, s.品名, s.规格, k.名称, s.数量 FROM 材料规格表 s "
                                                  "JOIN 库房信息表 k ON k.编号 = s.库房编号 WHERE ") +
                                       marks.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY s.编号, k.编号"),
                                   params);
        // try_emplace does not overwrite an entry, which together with the ORDER BY is what keeps
        // the first row of a key.
        for (int r = 0; r < rows.size(); ++r)
            held.try_emplace({textOf(rows.at(r, 0)), textOf(rows.at(r, 1)), textOf(rows.at(r, 2)), textOf(rows.at(r, 3))},
                             rows.at(r, 4).toDouble());
    }
    for (const RowKey& key : keys) {
        const RowUse& use = uses.at(key);
        const auto found = held.find(key);
        // The lending is already taken out of this figure: a row that held 10 and lends 10 shows 0
        // and passes, one that lends 11 shows -1 and is refused. A key without a row counts as 0.
        const double left = found == held.end() ? 0 : found->second;
        if (left < -kLoanTolerance)
            throw Refused(Refusal{atLine(use.firstLine) + QStringLiteral("%1 %2：").arg(use.line->name, use.line->spec) +
                                      BorrowStore::kOverStock,
                                  QStringLiteral("quantity"), use.firstLine});
    }
}

// The order must match the column list in updateLoans and the insert list in save after its
// leading 编号. unchanged() compares these same values, so a field added here also counts as a
// change. The maker is left out, because a stored line keeps its own.
QVariantList loanValues(const BorrowLine& l)
{
    return {common::dateValue(l.date), l.name, l.spec, common::roundSignificant15(l.quantity.value_or(0)), l.person,
            l.remark, l.site, l.department, l.unit, l.storeName, l.category};
}

// Found loans written again in place (their 行ID stays), in one statement.
void updateLoans(Db& db, const std::vector<QVariantList>& rows)
{
    // Listed in the order of loanValues, with 编号 as the key in front of each row. The maker and
    // the return columns are absent, so an update leaves them as stored.
    static const std::vector<common::UpdatedColumn> columns = {
        {QStringLiteral("日期"), QStringLiteral("DATE")},
        {QStringLiteral("品名"), QStringLiteral("TEXT")},
        {QStringLiteral("规格"), QStringLiteral("TEXT")},
        {QStringLiteral("数量"), QStringLiteral("DOUBLE PRECISION")},
        {QStringLiteral("经手人"), QStringLiteral("TEXT")},
        {QStringLiteral("备注"), QStringLiteral("TEXT")},
        {QStringLiteral("工地名称"), QStringLiteral("TEXT")},
        {QStringLiteral("承包商名称"), QStringLiteral("TEXT")},
        {QStringLiteral("单位"), QStringLiteral("TEXT")},
        {QStringLiteral("库房名称"), QStringLiteral("TEXT")},
        {QStringLiteral("类别"), QStringLiteral("TEXT")}};
    common::updateRows(db, kBorrowTable, {QStringLiteral("编号"), QStringLiteral("TEXT")}, columns, rows);
}

// The stored loans of these numbers, read at once (a number not stored is
// left out).
std::map<QString, BorrowLine> storedLoans(Db& db, const std::vector<BorrowLine>& lines)
{
    // The list has at least one number, because save turns an empty entry away before its
    // transaction; IN would otherwise have no placeholder.
    QVariantList numbers;
    for (const BorrowLine& l : lines)
        numbers << l.number;
    const Rows rows = db.query(
        QStringLiteral("SELECT * FROM 借用表 WHERE 编号 IN (%1) ORDER BY 行ID").arg(platform::placeholders(numbers.size())),
        numbers);
    std::map<QString, BorrowLine> stored;
    // emplace keeps the first row by 行ID if a number comes up twice.
    for (int i = 0; i < rows.size(); ++i) {
        const BorrowLine l = storedLoan(rows, i);
        stored.emplace(l.number, l);
    }
    return stored;
}

// A stored line the user left as it was is not written again: its stock
// stays, and a return booked on it does not stop the others' save.
bool unchanged(const BorrowLine& entered, const std::map<QString, BorrowLine>& stored)
{
    // Both sides pass through loanValues, so the quantities are compared after the same rounding
    // and a different maker is no change. A number that is not stored counts as changed, which
    // leaves it to openFound to deal with.
    const auto found = stored.find(entered.number);
    return found != stored.end() && loanValues(found->second) == loanValues(entered);
}

} // namespace

// The database and the session are kept by reference and must outlive the store.
BorrowStore::BorrowStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, loanTable())
{
}

// For display alone: save takes its numbers from openNewLines, so the number stored can differ
// from the one shown here.
QString BorrowStore::previewNumber()
{
    return common::nextNumber(db_, common::NewDocumentNumber(kBorrowTable, kBorrowPrefix), db_.serverToday());
}

// The line is taken by value so that its number can be replaced. The bare prefix is neither blank
// nor longer than the 11 allowed, so a new loan is not refused for whatever its number box holds.
std::optional<Refusal> BorrowStore::checkEntered(BorrowLine line, bool newLoans, int lineNumber)
{
    if (newLoans)
        line.number = kBorrowPrefix;
    return check(line, lineNumber);
}

// Returns the first problem found, so the order of the tests decides which message the user sees.
// 规格, 类别, 制单人 and 备注 have no emptiness test and may be left blank as far as the tests above the
// length table go.
std::optional<Refusal> BorrowStore::check(const BorrowLine& l, int line)
{
    const QString at = atLine(line);
    const auto refuse = [&](const QString& message, const char* field) {
        return std::optional<Refusal>(Refusal{at + message, QString::fromUtf8(field), line});
    };
    const auto empty = [](const QString& text) { return common::isBlank(text); };
    const auto required = [&](const char* caption, const char* field) {
        return refuse(QStringLiteral("%1不能为空，请检查！").arg(QString::fromUtf8(caption)), field);
    };
    if (empty(l.number))
        return required("机器编号", "number");
    if (!l.date.isValid())
        return required("发生日期", "date");
    // Has to come before the tests below, which dereference the quantity.
    if (!l.quantity)
        return required("数量", "quantity");
    if (*l.quantity <= 0)
        return refuse(QStringLiteral("借用数量必须大于0！"), "quantity");
    if (empty(l.name))
        return required("品名", "name");
    if (empty(l.site))
        return required("工地名称", "site");
    if (empty(l.department))
        return required("借(领)用部门", "department");
    if (empty(l.person))
        return required("借用人", "person");
    if (empty(l.unit))
        return required("单位", "unit");
    if (empty(l.storeName))
        return required("库房名称", "store");
    if (auto problem = common::dateProblem(l.date, QStringLiteral("发生日期"), QStringLiteral("date")))
        return problem;
    if (auto problem = common::numberProblem(*l.quantity, QStringLiteral("数量"), QStringLiteral("quantity"), line))
        return problem;
    // Counted after trimming, and ahead of the general length table so that this limit gets its
    // own wording: 100 characters pass, 101 are refused.
    if (common::characterCount(platform::trimmedText(l.remark)) > 100)
        return refuse(QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"), "remark");
    // Each entry gives the text, its caption, its length limit and the field to point at. A class
    // problem is reported on the name, since the register's field table has no entry for the
    // class.
    return common::firstRowTextProblem({{l.number, "机器编号", 11, "number"},
                                        {l.name, "品名", 80, "name"},
                                        {l.spec, "规格", 80, "spec"},
                                        {l.person, "借用人", 50, "person"},
                                        {l.maker, "制单人", 50, "maker"},
                                        {l.remark, "备注", 100, "remark"},
                                        {l.site, "工地名称", 30, "site"},
                                        {l.department, "借(领)用部门", 50, "department"},
                                        {l.unit, "单位", 30, "unit"},
                                        {l.storeName, "库房名称", 50, "store"},
                                        {l.category, "材料类别", 30, "name"}},
                                       line);
}

common::SaveOutcome BorrowStore::save(const std::vector<BorrowLine>& entered, bool newLoans)
{
    if (entered.empty())
        return common::SaveOutcome::refused(Refusal{kNothingToSave, QStringLiteral("lines")});
    std::vector<BorrowLine> lines;
    for (const BorrowLine& line : entered)
        lines.push_back(trimmedLoan(line));
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto problem = checkEntered(lines[i], newLoans, int(i) + 1))
            return common::SaveOutcome::refused(*problem);
    // New loans have no numbers of their own yet, so the test is for stored ones. The same loan
    // entered twice would otherwise be opened and given back to stock twice.
    if (!newLoans)
        if (auto problem = common::repeatedLineProblem(lines, QStringLiteral("借用记录"),
                                                       [](const BorrowLine&) { return true; }))
            return common::SaveOutcome::refused(*problem);
    return common::saveInTransaction(db_, [&] {
        // toWrite may shrink to the changed lines, while lines stays whole for the numbers
        // reported at the end.
        std::vector<BorrowLine> toWrite = lines;
        std::vector<BorrowLine> stored;
        if (newLoans) {
            std::vector<common::WriteScope> scopes;
            for (size_t i = 0; i < toWrite.size(); ++i)
                scopes.push_back(loanScopeOf(toWrite[i], int(i) + 1));
            // The right to lend first, then every line's scope at once.
            const QStringList numbers = documents_.openNewLines(int(lines.size()));
            common::ensureWriteScopes(db_, session_, scopes);
            // Numbers are given out in grid order and replace the previews the lines came with.
            for (size_t i = 0; i < toWrite.size(); ++i) {
                toWrite[i].number = numbers.at(int(i));
                toWrite[i].maker = session_.personName;
            }
        } else {
            // This read just sorts out the lines left as they were. What goes back to stock is
            // taken later from the rows openFound returns, not from here.
            const std::map<QString, BorrowLine> shown = storedLoans(db_, toWrite);
            // The loop follows lockOrder, not the grid, so each grid index is remembered to match
            // an opened document to its line again.
            std::vector<size_t> changedAt;
            std::vector<common::FlatDocuments::FoundDocument> found;
            for (size_t i : common::lockOrder(toWrite, [](const BorrowLine&) { return true; }))
                if (!unchanged(toWrite[i], shown)) {
                    changedAt.push_back(i);
                    found.push_back({toWrite[i].number, toWrite[i].version, loanScopeOf(toWrite[i], int(i) + 1),
                                     int(i) + 1});
                }
            // The loop below pairs opened[k] with changedAt[k], so both lists must keep the order
            // of found. The callback refuses a loan with a return booked on it, under its grid
            // line number.
            const std::vector<common::StoredDocument> opened = documents_.openFound(
                found, [](const common::StoredDocument& document, int at) { refuseReturnedLoan(document.rows, at); },
                common::FlatDocuments::Purpose::Update);
            std::vector<BorrowLine> changed;
            for (size_t k = 0; k < changedAt.size(); ++k) {
                BorrowLine& line = toWrite[changedAt[k]];
                // Read from the opened row, so the stock given back is what was stored as lent,
                // whatever the grid shows.
                const BorrowLine before = storedLoan(opened[k].rows, 0);
                line.maker = before.maker;   // read-only on a stored line
                stored.push_back(before);
                changed.push_back(line);
            }
            // From here on the changed lines alone are posted and written. If none changed, the
            // lists below are empty and the save still reports its numbers.
            toWrite = changed;
        }
        // The old line goes back whole and the new one goes out whole, so moving a loan to another
        // material or store corrects both stock rows. For new loans, back stays empty.
        std::vector<common::StockLine> back, out;
        for (const BorrowLine& l : stored)
            back.push_back(lendingOf(l));
        for (const BorrowLine& l : toWrite)
            out.push_back(lendingOf(l));
        common::StockPostingResult posting;
        try {
            // A loan never creates a stock row: a missing one refuses.
            posting = common::repostStockLines(db_, back, out, common::StockRowsToCreate{});
        } catch (const Refused& e) {
            throw Refused(e.text() + u'\n' + kStockFailed, QStringLiteral("lines"));
        }
        refuseOverLending(db_, stored, toWrite);
        std::vector<QVariantList> added, updated;
        for (const BorrowLine& l : toWrite) {
            if (newLoans) {
                QVariantList values{l.number};
                values += loanValues(l);
                // Follows the column list of the insert: the maker, then an open flag and nothing
                // returned, the state refuseReturnedLoan lets through.
                values << l.maker << kLoanOpen << 0;
                added.push_back(values);
            } else {
                updated.push_back(QVariantList{l.number} + loanValues(l));
            }
        }
        // One of the two lists is empty in every save that gets here, since newLoans holds for the
        // whole grid.
        updateLoans(db_, updated);
        common::insertRows(db_, kBorrowTable,
                           QStringLiteral("编号, 日期, 品名, 规格, 数量, 经手人, 备注, 工地名称, 承包商名称, 单位, 库房名称, 类别, "
                                          "制单人, 归还标志, 已还数量")
                               .split(QStringLiteral(", ")),
                           added);
        QStringList numbers;
        // For stored loans the unchanged lines are named too, so a print right after the save
        // covers the whole grid. The register splits this list at its commas.
        for (const BorrowLine& l : newLoans ? toWrite : lines)
            numbers << l.number;
        return common::SaveOutcome::done(numbers.join(u','), 0, posting.notices);
    });
}

common::WriteOutcome BorrowStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&] {
        const common::StoredDocument stored =
            documents_
                .openFound({{number, version, common::WriteScope{}, 0}},
                           [](const common::StoredDocument& loan, int) { refuseReturnedLoan(loan.rows); },
                           common::FlatDocuments::Purpose::Delete)
                .front();
        std::vector<common::StockLine> back;
        for (int i = 0; i < stored.rows.size(); ++i)
            back.push_back(lendingOf(storedLoan(stored.rows, i)));
        try {
            return common::reverseStockLines(db_, back).notices;
        } catch (const Refused& e) {
            throw Refused(e.text() + u'\n' + kStockFailed);
        }
    });
}

// ------------------------------------------------------------ panel lists

namespace {

// Begins with a space and ends in a complete condition, so callers put a SELECT list in front and
// may add further conditions behind. The name is bound first, then the store, then the caller's
// own parameters.
const QString kStoreRowsOfName = QStringLiteral(
    " FROM 材料规格表 WHERE 品名 = ? AND 库房编号 IN (SELECT 编号 FROM 库房信息表 WHERE 名称 = ?)");

} // namespace

// The stock row the save lends from: the line's class as well, since one
// material of two classes is two rows.
std::optional<double> BorrowStore::available(const QString& store, const QString& category, const QString& name,
                                             const QString& spec)
{
    const QVariant sum =
        db_.scalar(QStringLiteral("SELECT SUM(数量)") + kStoreRowsOfName + QStringLiteral(" AND 规格 = ? AND 类别 = ?"),
                   {platform::trimmedText(name), platform::trimmedText(store), platform::trimmedText(spec),
                    platform::trimmedText(category)});
    // SUM over no matching row is null, not 0, which is how a missing row is told from one that
    // holds nothing. Matching rows of 3 and 4 give 7.
    if (sum.isNull() || !sum.isValid())
        return std::nullopt;
    return sum.toDouble();
}

// The same 规格 can stand in several stock rows of one name, for example under two classes, so
// DISTINCT lists it once.
QStringList BorrowStore::specs(const QString& store, const QString& name)
{
    return db_.query(QStringLiteral("SELECT DISTINCT 规格") + kStoreRowsOfName + QStringLiteral(" ORDER BY 规格"),
                     {platform::trimmedText(name), platform::trimmedText(store)})
        .texts();
}

// The class is no condition here, so the list covers the units of each class that has this name
// and 规格 in the store.
QStringList BorrowStore::units(const QString& store, const QString& name, const QString& spec)
{
    return db_.query(QStringLiteral("SELECT DISTINCT 单位") + kStoreRowsOfName + QStringLiteral(" AND 规格 = ? ORDER BY 单位"),
                     {platform::trimmedText(name), platform::trimmedText(store), platform::trimmedText(spec)})
        .texts();
}

QStringList BorrowStore::departments(const QString& site)
{
    return common::siteDepartments(db_, session_, site);
}

QStringList BorrowStore::people(const QString& site, const QString& department)
{
    return common::departmentPeople(db_, session_, site, department);
}

} // namespace materials
