/*
 * Checks, saves, deletes and finds material transfers and keeps the stock of both their stores in
 * step. save() checks and normalises the lines, then in one transaction opens the stored
 * transfers, numbers the new ones, reposts stock and writes the rows; remove() reverses the
 * postings of a stored transfer. Each new line gets a number of its own, though the reading code
 * copes with several rows under one number. Lines are read through linesWhere(), which attaches
 * the version that a later save or delete hands back to show which state it started from.
 */
#include "materials/transfer_store.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/document_versions.h"
#include "common/line_amounts.h"
#include "common/lookups.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/stock_posting.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "common/find_conditions.h"
#include "platform/db/db.h"

namespace materials {

using platform::Db;
using platform::Rows;
using platform::textOf;
using common::Refusal;
using common::Refused;
using common::addDateRange;
using common::addEqual;

namespace {

// Used for inserting lines and for copying rows into the work table. save() builds its values in
// this order and splits the text at comma plus space, so both the order and that exact separator
// matter.
const QString kColumns = QStringLiteral("编号, 日期, 品名, 规格, 单位, 数量, 类别, 调出库房名称, 调入库房名称, 调出工地名称, "
                                        "调入工地名称, 调拨人, 提货人, 制单人, 备注, 单价, 金额");

// Names both store columns but only the site the goods leave. scopeOf() gives the same site and
// stores for a line being written, so the two have to change together.
common::FlatDocumentTable transferTable()
{
    common::FlatDocumentTable table;
    table.table = kTransferTable;
    table.series = common::NewDocumentNumber(kTransferTable, kTransferPrefix);
    table.numbersUsedUp = QStringLiteral("今天的调拨单号已经用完，无法保存！");
    table.notMaker = TransferStore::kNotMaker;
    table.rights = &common::rights::kTransfer;
    table.siteColumn = QStringLiteral("调出工地名称");
    table.storeColumns = {QStringLiteral("调出库房名称"), QStringLiteral("调入库房名称")};
    return table;
}

// Where a line writes: both its stores, under the site it leaves. A
// transfer is never reviewed, so it may be kept without a site.
common::WriteScope scopeOf(const TransferLine& line, int row)
{
    common::WriteScope scope;
    scope.site = line.sourceSite;
    scope.siteField = QStringLiteral("sourceSite");
    scope.siteMayBeEmpty = true;
    // row counts from 1, as the user sees the grid, and goes with each store so that a refusal can
    // point at the line.
    scope.stores = {{line.sourceStore, row, QStringLiteral("sourceStore")},
                    {line.targetStore, row, QStringLiteral("targetStore")}};
    return scope;
}

// Trims the texts and rounds the amount: 33.333 becomes 33.33. Quantity and price pass unchanged
// and are rounded to 15 significant digits only when the row is written.
TransferLine normalised(const TransferLine& in)
{
    TransferLine r = in;
    for (QString* text : {&r.number, &r.name, &r.spec, &r.unit, &r.category, &r.sourceStore, &r.targetStore,
                          &r.sourceSite, &r.targetSite, &r.transferrer, &r.collector, &r.maker, &r.remark})
        *text = platform::trimmedText(*text);
    // The value moved is money: kept to the fen, as a receipt keeps its
    // lines; both stock rows move by exactly what the line stores.
    r.amount = common::roundCents(r.amount);
    return r;
}

// The store is a separate argument because one transfer line makes two stock lines that differ
// only in operation and store.
common::StockLine stockLine(const TransferLine& line, common::StockOp op, const QString& store)
{
    common::StockLine s;
    s.op = op;
    s.category = line.category;
    s.name = line.name;
    s.spec = line.spec;
    s.storeName = store;
    s.quantity = line.quantity;
    s.amount = line.amount;
    // A target row the transfer creates starts at the line's unit price.
    s.price = line.price;
    s.unit = line.unit;
    return s;
}

// Out of the source store (average recomputed), into the target store
// (average kept): a line's two postings, source first.
void addPostings(std::vector<common::StockLine>& postings, const TransferLine& line)
{
    // Stored rows and entered lines both pass through here, so what is taken back mirrors what was
    // posted.
    postings.push_back(stockLine(line, common::StockOp::Issue, line.sourceStore));
    postings.push_back(stockLine(line, common::StockOp::Receive, line.targetStore));
}

// Leaves the version unset: it belongs to the whole transfer, not to one row, and linesWhere()
// adds it.
TransferLine lineOf(const Rows& rows, int i)
{
    const auto text = [&](const char* column) { return textOf(rows.value(i, QString::fromUtf8(column))); };
    // A price or amount never stored reads as 0.
    const auto number = [&](const char* column) { return rows.value(i, QString::fromUtf8(column)).toDouble(); };
    TransferLine r;
    r.number = text("编号");
    r.date = common::readDate(rows.value(i, QStringLiteral("日期")));
    r.name = text("品名");
    r.spec = text("规格");
    r.unit = text("单位");
    r.quantity = number("数量");
    r.category = text("类别");
    r.sourceStore = text("调出库房名称");
    r.targetStore = text("调入库房名称");
    r.sourceSite = text("调出工地名称");
    r.targetSite = text("调入工地名称");
    r.transferrer = text("调拨人");
    r.collector = text("提货人");
    r.maker = text("制单人");
    r.remark = text("备注");
    r.price = number("单价");
    r.amount = number("金额");
    return r;
}

// A source store must hold the material: a transfer never creates the row
// it takes from. Refused naming the line, before anything is posted.
void refuseMissingSource(Db& db, const std::vector<TransferLine>& lines)
{
    // Holds one source posting per line and no target postings, so a position in this list is also
    // the position of the line in the grid.
    std::vector<common::StockLine> sources;
    for (const TransferLine& line : lines)
        sources.push_back(stockLine(line, common::StockOp::Issue, line.sourceStore));
    const std::vector<common::MissingStockRow> missing = common::findMissingStockRows(db, sources);
    if (missing.empty())
        return;
    // Positions count from 0 and grid rows from 1: a missing row at position 2 is reported as 第3行.
    // Only the first one is named.
    const int row = missing.front().line + 1;
    throw Refused(QStringLiteral("第%1行：").arg(row) + missing.front().notice + u'\n' + TransferStore::kStockFailed,
                  QStringLiteral("lines"), row);
}

} // namespace

// Blank texts and invalid dates count as unset; a valid date at either end is enough to search by.
bool TransferConditions::isEmpty() const
{
    for (const QString* text : {&number, &sourceStore, &sourceSite, &category, &name, &spec, &targetStore, &targetSite,
                                &transferrer, &collector})
        if (!common::isBlank(*text))
            return false;
    return !from.isValid() && !to.isValid();
}

TransferStore::TransferStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, transferTable())
{
}

// For display: save() takes its number from openNew() instead, so the number stored can differ
// from the one shown here if others save in between.
QString TransferStore::previewNumber()
{
    return common::nextNumber(db_, common::NewDocumentNumber(kTransferTable, kTransferPrefix), db_.serverToday());
}

// Returns the first problem found, or nothing. row counts from 1 and puts 第n行： before the messages
// built with at(); 0 leaves that prefix off, for a line checked by itself. The line comes in as
// entered, before normalised() has trimmed it.
std::optional<Refusal> TransferStore::checkLine(const TransferLine& r, int row)
{
    const auto at = [&](const QString& message) { return row > 0 ? QStringLiteral("第%1行：").arg(row) + message : message; };
    if (!r.date.isValid())
        return Refusal{at(QStringLiteral("调拨日期不能为空！")), QStringLiteral("date"), row};
    if (auto problem = common::dateProblem(r.date, QStringLiteral("调拨日期"), QStringLiteral("date")))
        return problem;
    // The names are trimmed for the comparison below because that is how they are stored: "A" and
    // "A " would end up as the same store.
    if (common::isBlank(r.sourceStore) || common::isBlank(r.targetStore))
        return Refusal{at(QStringLiteral("请选择调出和调入库房名称！")), QStringLiteral("store"), row};
    // Out of a store and back into it would move nothing but its value.
    if (platform::trimmedText(r.sourceStore) == platform::trimmedText(r.targetStore))
        return Refusal{at(QStringLiteral("调出库房和调入库房不能相同！")), QStringLiteral("targetStore"), row};
    if (common::isBlank(r.name))
        return Refusal{at(QStringLiteral("品名不能为空！")), QStringLiteral("name"), row};
    // A transfer of nothing, or of a negative quantity, would move stock the
    // wrong way round.
    if (r.quantity <= 0)
        return Refusal{at(QStringLiteral("调拨数量必须大于0！")), QStringLiteral("quantity"), row};
    // Each number is checked by itself before amountProblem() relates the three to each other.
    for (const auto& [value, caption, field] : {std::tuple{r.quantity, "调拨数量", "quantity"},
                                                std::tuple{r.price, "单价", "price"},
                                                std::tuple{r.amount, "金额", "amount"}})
        if (auto problem = common::numberProblem(value, QString::fromUtf8(caption), QString::fromUtf8(field), row))
            return problem;
    if (auto problem = common::amountProblem(r.quantity, r.price, r.amount, QStringLiteral("amount"), row))
        return problem;
    // Counted after trimming. The table below also limits 备注 to 100, but this test comes first, so
    // a remark of 101 characters gets its own message.
    if (common::characterCount(platform::trimmedText(r.remark)) > 100)
        return Refusal{kRemarkTooLong, QStringLiteral("remark"), row};
    return common::firstRowTextProblem({{r.name, "品名", 80, "name"},
                                        {r.spec, "规格", 80, "spec"},
                                        {r.unit, "单位", 30, "unit"},
                                        {r.category, "材料类别", 30, "category"},
                                        {r.sourceStore, "调出库房名称", 50, "sourceStore"},
                                        {r.targetStore, "调入库房名称", 50, "targetStore"},
                                        {r.sourceSite, "调出工地名称", 30, "sourceSite"},
                                        {r.targetSite, "调入工地名称", 30, "targetSite"},
                                        {r.transferrer, "调拨人", 50, "transferrer"},
                                        {r.collector, "提货人", 50, "collector"},
                                        {r.remark, "备注", 100, "remark"}},
                                       row);
}

// Saves all the lines or none. Checks that need only the entered values run before the transaction
// opens; those that depend on stored data run inside it. On success the result carries the lines
// with their numbers, makers and versions, ready to be edited again.
TransferSave TransferStore::save(const std::vector<TransferLine>& entered, const common::Answers& answers)
{
    TransferSave result;
    if (entered.empty()) {
        result.outcome = common::SaveOutcome::refused(Refusal{QStringLiteral("列表中没有您要保存的记录！"), QStringLiteral("lines")});
        return result;
    }
    std::vector<TransferLine> lines;
    for (size_t i = 0; i < entered.size(); ++i) {
        if (auto problem = checkLine(entered[i], int(i) + 1)) {
            result.outcome = common::SaveOutcome::refused(*problem);
            return result;
        }
        lines.push_back(normalised(entered[i]));
    }
    result.outcome = common::saveInTransaction(db_, [&] {
        // A copy, so that the body leaves lines untouched and would start from the same checked
        // values if it were run again.
        std::vector<TransferLine> saved = lines;
        std::vector<common::StockLine> old;
        // Holds indexes into lines, in the order lockOrder() gives, which need not be the grid's.
        // opened[k] therefore belongs to line loaded[k]. In a grid of three whose second line is
        // new, loaded holds 0 and 2, and added below holds 1.
        const std::vector<size_t> loaded = common::lockOrder(lines, [](const TransferLine& line) { return !line.isNew(); });
        std::vector<common::FlatDocuments::FoundDocument> found;
        for (size_t i : loaded)
            found.push_back({lines[i].number, lines[i].version, scopeOf(lines[i], int(i) + 1), int(i) + 1});
        const std::vector<common::StoredDocument> opened = documents_.openFound(found);
        // The postings to take back come from the stored rows, not from the entered line: the user
        // may have changed the quantity, the material or even the stores since it was loaded.
        for (size_t k = 0; k < loaded.size(); ++k) {
            for (int r = 0; r < opened[k].rows.size(); ++r)
                addPostings(old, lineOf(opened[k].rows, r));
            // The stored maker replaces the entered one, so a change by a superuser does not make
            // the transfer the superuser's own.
            saved[loaded[k]].maker = opened[k].maker;
        }
        // New lines are numbered in grid order, after the loaded ones are
        // locked: consecutive serials of the day.
        std::vector<size_t> added;
        std::vector<common::WriteScope> scopes;
        for (size_t i = 0; i < saved.size(); ++i)
            if (saved[i].isNew()) {
                added.push_back(i);
                scopes.push_back(scopeOf(saved[i], int(i) + 1));
            }
        // added and scopes grow together, so drawn[k] is the number and maker for saved[added[k]].
        const std::vector<common::StoredDocument> drawn = documents_.openNew(scopes);
        for (size_t k = 0; k < added.size(); ++k) {
            saved[added[k]].number = drawn[k].number;
            saved[added[k]].maker = drawn[k].maker;
        }
        refuseMissingSource(db_, saved);
        std::vector<common::StockLine> postings;
        for (const TransferLine& line : saved)
            addPostings(postings, line);
        // nullopt means that the user has not answered yet; otherwise the answer says whether
        // missing stock rows are to be created. For the new postings only target rows can still be
        // missing, as a missing source row has been refused just above.
        common::StockAnswers create = std::nullopt;
        if (answers.answered)
            create = common::StockRowsToCreate(answers.yes);
        // Old and new postings go in together, so the change is judged as a whole. A transfer
        // lowered from 10 to 6 leaves the source store 4 higher and the target store 4 lower.
        const common::StockPostingResult posting = common::repostStockLines(db_, old, postings, create);
        QStringList numbers;
        std::vector<QVariantList> rows;
        for (const TransferLine& l : saved) {
            // The values must follow kColumns one for one. Rounding to 15 significant digits drops
            // binary noise: 0.1 + 0.2, held as 0.30000000000000004, is stored as 0.3.
            rows.push_back({l.number, common::dateValue(l.date), l.name, l.spec, l.unit, common::roundSignificant15(l.quantity),
                            l.category, l.sourceStore, l.targetStore, l.sourceSite, l.targetSite, l.transferrer,
                            l.collector, l.maker, l.remark, common::roundSignificant15(l.price),
                            common::roundSignificant15(l.amount)});
            numbers << l.number;
        }
        common::insertRows(db_, kTransferTable, kColumns.split(QStringLiteral(", ")), rows);
        // Read after the insert and in the same transaction, so the versions belong to exactly the
        // rows just written. Without them a second save of the same grid would present outdated
        // ones.
        const std::map<QString, QString> versions = documents_.versionsOf(numbers);
        for (TransferLine& line : saved)
            line.version = versions.count(line.number) ? versions.at(line.number) : QString();
        result.lines = saved;
        return common::SaveOutcome::done(numbers.value(0), 0, posting.notices);
    });
    // result.lines is set inside the body, and the transaction can still fail after that. Clearing
    // it keeps the caller from showing numbers that were not stored.
    if (!result.outcome.saved())
        result.lines.clear();
    return result;
}

// Works from the stored rows alone, so the caller gives only number and version and the scope is
// empty. For 10 moved from A to B, the reversal puts 10 back into A and takes 10 out of B.
common::WriteOutcome TransferStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&] {
        const common::StoredDocument stored =
            documents_.open(number, version, common::WriteScope{}, {}, common::FlatDocuments::Purpose::Delete);
        std::vector<common::StockLine> old;
        for (int r = 0; r < stored.rows.size(); ++r)
            addPostings(old, lineOf(stored.rows, r));
        return common::reverseStockLines(db_, old).notices;
    });
}

QString TransferStore::findCondition(const TransferConditions& c, QVariantList& params) const
{
    // The text opens with a space because callers join it directly to WHERE, and 1 = 1 keeps the
    // clause valid when nothing is added. The values go into params in the order of the
    // conditions, so text and params must be used together.
    QString where = QStringLiteral(" 1 = 1");
    addEqual(where, params, "编号", c.number);
    addEqual(where, params, "调出库房名称", c.sourceStore);
    addEqual(where, params, "调出工地名称", c.sourceSite);
    addEqual(where, params, "类别", c.category);
    addEqual(where, params, "品名", c.name);
    addEqual(where, params, "规格", c.spec);
    addEqual(where, params, "调入库房名称", c.targetStore);
    addEqual(where, params, "调入工地名称", c.targetSite);
    addEqual(where, params, "调拨人", c.transferrer);
    addEqual(where, params, "提货人", c.collector);
    addDateRange(where, params, c.from, c.to);
    return where;
}

// Copies the named transfers into the user's work table and returns its row count. The empty copy
// is made first, so a call without numbers yields 0 and an empty table, and no IN list without
// values is built.
int TransferStore::fillVoucherTable(const QStringList& numbers)
{
    common::WorkTable table(db_, session_);
    table.createEmptyCopy(kTransferTable);
    if (numbers.isEmpty())
        return 0;
    QVariantList params;
    for (const QString& number : numbers)
        params << platform::trimmedText(number);
    db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM 材料调拨表 WHERE 编号 IN (%3) ORDER BY 编号, 行ID")
                 .arg(table.name(), kColumns, platform::placeholders(numbers.size())),
             params);
    return table.rowCount();
}

// Copies only the rows that meet the conditions, whereas find() brings in each matching transfer
// whole.
int TransferStore::fillReportTable(const TransferConditions& conditions)
{
    common::WorkTable table(db_, session_);
    table.createEmptyCopy(kTransferTable);
    QVariantList params;
    const QString where = findCondition(conditions, params);
    db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM 材料调拨表 WHERE").arg(table.name(), kColumns) + where +
                 QStringLiteral(" ORDER BY 日期, 编号"),
             params);
    return table.rowCount();
}

std::vector<TransferLine> TransferStore::find(const TransferConditions& c)
{
    QVariantList params;
    const QString where = findCondition(c, params);
    // The conditions select numbers, and every row under those numbers is then loaded. If one of a
    // transfer's two rows matches the 品名, both come back, because the version has to be worked out
    // from the complete transfer.
    return linesWhere(QStringLiteral("编号 IN (SELECT 编号 FROM 材料调拨表 WHERE") + where + u')', params);
}

std::vector<TransferLine> TransferStore::linesOf(const QStringList& numbers)
{
    // An IN list needs at least one value, so no numbers means no query.
    if (numbers.isEmpty())
        return {};
    QVariantList params;
    for (const QString& number : numbers)
        params << platform::trimmedText(number);
    return linesWhere(QStringLiteral("编号 IN (%1)").arg(platform::placeholders(numbers.size())), params);
}

// Every row of each transfer, and its version from those same rows: one
// statement, so no save can land between the values and the version that
// guards them.
std::vector<TransferLine> TransferStore::linesWhere(const QString& where, const QVariantList& params)
{
    const Rows rows = db_.query(QStringLiteral("SELECT * FROM 材料调拨表 WHERE ") + where + QStringLiteral(" ORDER BY 编号, 行ID"),
                                params);
    const std::map<QString, QString> versions = common::documentVersions(rows);
    std::vector<TransferLine> lines;
    for (int i = 0; i < rows.size(); ++i) {
        lines.push_back(lineOf(rows, i));
        // Each line's number comes from the rows the versions were made from, so at() finds it as
        // long as both sides use the trimmed number as key.
        lines.back().version = versions.at(platform::trimmedText(lines.back().number));
    }
    return lines;
}

// Judges by the loaded line, for callers that want to know beforehand. save() and remove() do not
// ask here; they go through documents_, which was given the kNotMaker message.
bool TransferStore::mayChange(const TransferLine& line) const
{
    return platform::trimmedText(line.maker) == session_.personName || session_.isSuperuser();
}

std::optional<double> TransferStore::availableFor(const QString& sourceStore, const QString& category,
                                                  const QString& name, const QString& spec,
                                                  const QString& editedNumber)
{
    const QVariant held =
        db_.scalar(QStringLiteral("SELECT SUM(数量) FROM 材料规格表 WHERE 类别 = ? AND 品名 = ? AND 规格 = ? "
                                  "AND 库房编号 IN (SELECT 编号 FROM 库房信息表 WHERE 名称 = ?)"),
                   {platform::trimmedText(category), platform::trimmedText(name), platform::trimmedText(spec),
                    platform::trimmedText(sourceStore)});
    // SUM over no rows is NULL, which keeps a store without this material (nullopt) apart from one
    // whose stock has run down to 0.
    if (held.isNull())
        return std::nullopt;
    // With 5 in stock and 10 already stored under editedNumber for the same store and material, 15
    // can be transferred. If the stored transfer concerns another store or material, the sum below
    // adds 0.
    double available = held.toDouble();
    // The line's stored quantity goes back to its source store first.
    if (!common::isBlank(editedNumber))
        available +=
            db_.scalar(
                   QStringLiteral("SELECT COALESCE(SUM(数量), 0) FROM 材料调拨表 WHERE 编号 = ? AND 调出库房名称 = ? "
                                  "AND 类别 = ? AND 品名 = ? AND 规格 = ?"),
                   {platform::trimmedText(editedNumber), platform::trimmedText(sourceStore),
                    platform::trimmedText(category), platform::trimmedText(name), platform::trimmedText(spec)})
                .toDouble();
    return available;
}

// Not narrowed by class: a name held in two classes offers the specs of both.
QStringList TransferStore::specs(const QString& store, const QString& name)
{
    return db_.query(QStringLiteral("SELECT DISTINCT 规格 FROM 材料规格表 WHERE 品名 = ? AND 库房编号 IN "
                                    "(SELECT 编号 FROM 库房信息表 WHERE 名称 = ?) ORDER BY 规格"),
                     {platform::trimmedText(name), platform::trimmedText(store)})
        .texts();
}

QStringList TransferStore::units(const QString& store, const QString& name, const QString& spec)
{
    // Rows without a unit are left out, so NULL does not become an entry in the list.
    return db_.query(QStringLiteral("SELECT DISTINCT 单位 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? AND 单位 IS NOT NULL AND 库房编号 IN "
                                    "(SELECT 编号 FROM 库房信息表 WHERE 名称 = ?) ORDER BY 单位"),
                     {platform::trimmedText(name), platform::trimmedText(spec), platform::trimmedText(store)})
        .texts();
}

QStringList TransferStore::people()
{
    return common::EmployeeNames(db_, session_);
}

QStringList TransferStore::collectors(const QString& targetSite)
{
    // Only a site of the user's names its pickers.
    const common::SqlFragment sites = session_.siteScope();
    // The order follows the question marks in the query: the site's name first, then the
    // parameters of the scope, whose text comes after it.
    QVariantList params{platform::trimmedText(targetSite)};
    params += sites.params;
    return db_.query(QStringLiteral("SELECT 提货人姓名 FROM 提货人 WHERE 提货人姓名 IS NOT NULL AND 工地编号 IN "
                                    "(SELECT 工地编号 FROM 工地名称 WHERE 工地名称 = ? AND") +
                         sites.sql + QStringLiteral(") ORDER BY 提货人姓名"),
                     params)
        .texts();
}

QStringList TransferStore::numbers()
{
    // The scope is applied to the site the goods leave, so a transfer that only arrives at one of
    // the user's sites is not listed by that alone.
    const common::SqlFragment sites = session_.siteScope(QStringLiteral("调出工地名称"));
    return db_.query(QStringLiteral("SELECT DISTINCT 编号 FROM 材料调拨表 WHERE") + sites.sql + QStringLiteral(" ORDER BY 编号"),
                     sites.params)
        .texts();
}

// Gives nullopt for an unknown name, which the query window uses to refuse a store before it opens
// the material picker.
std::optional<int> TransferStore::storeId(const QString& store)
{
    return common::WarehouseIdByName(db_, store);
}

} // namespace materials
