/*
 * Turns write-offs into rows of 材料报损表 and back, and keeps the stock rows in step with them. A save
 * checks and tidies the entry, opens the stored document, posts the old and the new stock line
 * together and then inserts the row; a removal stops after giving the old line back. Reading maps
 * columns by name in lossOf, while writing relies on position, so kColumns and the value list in
 * insertInto must agree. The two work table fillers reuse that same insert, which gives a printed
 * row the columns of a stored one.
 */
#include "materials/loss_store.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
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

// Thirteen columns, in the order in which insertInto lists its values; a column added here needs a
// value there and one more placeholder.
const QString kColumns = QStringLiteral("编号, 日期, 工地名称, 类别, 品名, 规格, 单位, 数量, 单价, 金额, 报损人, 备注, 库房名称");

common::FlatDocumentTable lossTable()
{
    common::FlatDocumentTable table;
    table.table = kLossTable;
    // The same table and prefix that previewNumber passes, so the number previewed and the number
    // drawn belong to one series.
    table.series = common::NewDocumentNumber(kLossTable, kLossPrefix);
    table.numbersUsedUp = QStringLiteral("今天的报损单号已经用完，无法保存！");
    table.rights = &common::rights::kLoss;
    // A write-off has no maker: whoever sees it may change it.
    table.makerColumn.clear();
    table.storeColumns = {QStringLiteral("库房名称")};
    return table;
}

// Where a write-off writes: its store, and the site it is charged to (a
// loss charged to no site keeps it empty).
common::WriteScope scopeOf(const Loss& loss)
{
    common::WriteScope scope;
    scope.site = loss.site;
    scope.siteMayBeEmpty = true;
    scope.stores = {{loss.storeName, 0, QStringLiteral("store")}};
    return scope;
}

Loss normalised(const Loss& in)
{
    // The version is not in the list below: it goes on exactly as it was loaded. An amount of
    // 12.346 leaves here as 12.35.
    Loss r = in;
    for (QString* text : {&r.number, &r.site, &r.category, &r.name, &r.spec, &r.unit, &r.reporter, &r.remark,
                          &r.storeName})
        *text = platform::trimmedText(*text);
    // The amount written off is money: kept to the fen, as a receipt keeps
    // its lines, and the stock row's value falls by exactly that.
    r.amount = common::roundCents(r.amount);
    return r;
}

// A write-off takes its line out of its store like an issue: quantity and
// amount fall, the average is recomputed. Losses name no sub-class.
common::StockLine stockLine(const Loss& loss)
{
    // Serves the stored rows as well as the new line, so what is given back is built by the same
    // mapping as what was taken.
    common::StockLine s;
    s.op = common::StockOp::Issue;
    s.category = loss.category;
    s.name = loss.name;
    s.spec = loss.spec;
    s.storeName = loss.storeName;
    s.quantity = loss.quantity;
    s.amount = loss.amount;
    s.price = loss.price;
    s.unit = loss.unit;
    return s;
}

// Leaves the version empty, as one row is mapped here without its document; load adds it
// afterwards.
Loss lossOf(const Rows& rows, int i)
{
    const auto text = [&](const char* column) { return textOf(rows.value(i, QString::fromUtf8(column))); };
    // A NULL figure reads as 0, as an empty variant converts to that.
    const auto number = [&](const char* column) { return rows.value(i, QString::fromUtf8(column)).toDouble(); };
    Loss r;
    r.number = text("编号");
    r.date = common::readDate(rows.value(i, QStringLiteral("日期")));
    r.site = text("工地名称");
    r.category = text("类别");
    r.name = text("品名");
    r.spec = text("规格");
    r.unit = text("单位");
    r.quantity = number("数量");
    r.price = number("单价");
    r.amount = number("金额");
    r.reporter = text("报损人");
    r.remark = text("备注");
    r.storeName = text("库房名称");
    return r;
}

} // namespace

// Database and session are held by reference, so both must outlive the store.
LossStore::LossStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, lossTable())
{
}

QString LossStore::previewNumber()
{
    // Gives a number for display. A save does not take it over: it goes by the entry's own number
    // and reports the one stored.
    return common::nextNumber(db_, common::NewDocumentNumber(kLossTable, kLossPrefix), db_.serverToday());
}

// Returns the first problem met, so the order of the tests decides which message the user sees. It
// runs on the entry as typed, before normalised has trimmed it. The field key in a refusal is
// looked up by LossWindow::focusProblem; a key unknown there leaves the focus where it is.
std::optional<Refusal> LossStore::checkEntry(const Loss& r)
{
    if (!r.date.isValid())
        return Refusal{QStringLiteral("报损日期不能为空！"), QStringLiteral("date")};
    if (auto problem = common::dateProblem(r.date, QStringLiteral("报损日期"), QStringLiteral("date")))
        return problem;
    // The figures are tested one by one before amountProblem takes the three together, so a bad
    // single figure is reported under its own name.
    for (const auto& [value, caption, field] : {std::tuple{r.quantity, "数量", "quantity"},
                                                std::tuple{r.price, "单价", "price"},
                                                std::tuple{r.amount, "报损金额", "amount"}})
        if (auto problem = common::numberProblem(value, QString::fromUtf8(caption), QString::fromUtf8(field)))
            return problem;
    // A write-off of nothing would stand in the register and move no stock.
    if (r.quantity == 0)
        return Refusal{kZeroQuantity, QStringLiteral("quantity")};
    if (auto problem = common::amountProblem(r.quantity, r.price, r.amount, QStringLiteral("amount"), 0,
                                             QStringLiteral("报损金额")))
        return problem;
    // Every blank counts, as the message says.
    if (common::characterCount(platform::trimmedText(r.remark)) > 50)
        return Refusal{kRemarkTooLong, QStringLiteral("remark")};
    // These widths come last, after the remark has had its own length message.
    return common::firstTextProblem({{r.site, "工地名称", 30, "site"},
                                     {r.category, "材料类别", 30, "category"},
                                     {r.name, "品名", 80, "name"},
                                     {r.spec, "规格", 80, "spec"},
                                     {r.unit, "单位", 30, "unit"},
                                     {r.reporter, "报损人", 50, "reporter"},
                                     {r.remark, "备注", 50, "remark"},
                                     {r.storeName, "库房名称", 50, "store"}});
}

// The entry is checked before the transaction opens, so a refused one touches no row. Inside, the
// order is open, post, insert: the stored rows have to be known before the stock can be corrected.
common::SaveOutcome LossStore::save(const Loss& entered)
{
    if (auto problem = checkEntry(entered))
        return common::SaveOutcome::refused(*problem);
    const Loss r = normalised(entered);
    return common::saveInTransaction(db_, [&] {
        // From here on stored.number counts, not r.number, which is empty for a new write-off.
        const common::StoredDocument stored = documents_.open(r.number, r.version, scopeOf(r), {});
        // The stock to give back comes from the stored rows, not from the screen. Changing a
        // write-off from 10 to 4 while the store holds 90 gives back 10 and takes 4, which leaves
        // 96.
        std::vector<common::StockLine> old;
        for (int i = 0; i < stored.rows.size(); ++i)
            old.push_back(stockLine(lossOf(stored.rows, i)));
        common::StockPostingResult posting;
        try {
            // A write-off never creates a stock row: a missing one refuses.
            posting = common::repostStockLines(db_, old, {stockLine(r)}, common::StockRowsToCreate{});
        } catch (const Refused& e) {
            // Adds the general stock message below the specific one and names the store as the
            // field at fault. Throwing from here also skips the insert, so no write-off is written
            // without its stock movement.
            throw Refused(e.text() + u'\n' + kStockFailed, QStringLiteral("store"));
        }
        insertInto(kLossTable, stored.number, r);
        // The notices travel back with the number, since they accompany a save that succeeded.
        return common::SaveOutcome::done(stored.number, 0, posting.notices);
    });
}

common::WriteOutcome LossStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&] {
        // A deletion brings no new site or store, so the write scope stays empty; the version
        // still tells whether the write-off is the one that was shown.
        const common::StoredDocument stored =
            documents_.open(number, version, common::WriteScope{}, {}, common::FlatDocuments::Purpose::Delete);
        // The stored rows name the store and the quantity to return, so the caller passes no line
        // of its own.
        std::vector<common::StockLine> old;
        for (int i = 0; i < stored.rows.size(); ++i)
            old.push_back(stockLine(lossOf(stored.rows, i)));
        return common::reverseStockLines(db_, old).notices;
    });
}

void LossStore::insertInto(const QString& table, const QString& number, const Loss& r)
{
    // A table name cannot be bound as a parameter, so it goes into the text through
    // checkedIdentifier, while the values are bound. Rounding to 15 significant digits removes
    // binary remainders: 0.30000000000000004 is written as 0.3.
    db_.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                 .arg(Db::checkedIdentifier(table), kColumns, platform::placeholders(13)),
             {number, common::dateValue(r.date), r.site, r.category, r.name, r.spec, r.unit,
              common::roundSignificant15(r.quantity), common::roundSignificant15(r.price),
              common::roundSignificant15(r.amount), r.reporter, r.remark, r.storeName});
}

bool LossStore::fillVoucherTable(const QString& number)
{
    common::WorkTable table(db_, session_);
    // Emptied before the write-off is looked up, so after a false result the work table holds no
    // rows from an earlier print.
    table.createEmptyCopy(kLossTable);
    const std::optional<Loss> loss = load(number);
    if (!loss)
        return false;
    insertInto(table.name(), loss->number, *loss);
    return true;
}

// Writes the losses as handed in, without reading them again, so the report agrees with the list
// the caller holds.
void LossStore::fillReportTable(const std::vector<Loss>& losses)
{
    common::WorkTable table(db_, session_);
    table.createEmptyCopy(kLossTable);
    for (const Loss& loss : losses)
        insertInto(table.name(), loss.number, loss);
}

std::optional<Loss> LossStore::load(const QString& number)
{
    const Rows rows = documents_.storedRows(number);
    if (rows.isEmpty())
        return std::nullopt;
    // One write-off is one row, so the first row gives the content; the version is taken from the
    // whole result.
    Loss r = lossOf(rows, 0);
    r.version = common::documentVersion(rows);
    return r;
}

std::vector<Loss> LossStore::read(const QString& where, const QVariantList& params, const QString& order)
{
    // The condition is joined directly to WHERE and must bring its own leading space. Condition
    // and order become part of the statement, so values belong in params.
    const Rows rows = db_.query(QStringLiteral("SELECT * FROM 材料报损表 WHERE") + where + QStringLiteral(" ORDER BY ") + order,
                                params);
    std::vector<Loss> losses;
    for (int i = 0; i < rows.size(); ++i)
        losses.push_back(lossOf(rows, i));
    return losses;
}

std::vector<Loss> LossStore::list()
{
    // The scope's text and its parameters belong together; passing one without the other would
    // leave the placeholders unmatched.
    const common::SqlFragment sites = session_.siteScope();
    return read(sites.sql, sites.params, QStringLiteral("日期, 行ID"));
}

std::vector<Loss> LossStore::find(const LossConditions& c)
{
    common::SqlFragment scope = common::isBlank(c.site) ? session_.siteScope() : common::SqlFragment{};
    // Gives the statement a valid condition when there is no scope, so a query without conditions
    // still reads WHERE 1 = 1.
    QString where = scope.sql.isEmpty() ? QStringLiteral(" 1 = 1") : scope.sql;
    QVariantList params = scope.params;
    // These calls extend the text and the parameter list together, so the values stay in the order
    // of their placeholders.
    addEqual(where, params, "工地名称", c.site);
    addEqual(where, params, "编号", c.number);
    addEqual(where, params, "类别", c.category);
    addEqual(where, params, "品名", c.name);
    addEqual(where, params, "规格", c.spec);
    addEqual(where, params, "报损人", c.reporter);
    // Either end may be an invalid date, which leaves that side open.
    addDateRange(where, params, c.from, c.to);
    return read(where, params, QStringLiteral("日期, 行ID"));
}

// ------------------------------------------------------------ lists

QStringList LossStore::names(const QString& category)
{
    return db_
        .query(QStringLiteral("SELECT DISTINCT 品名 FROM 材料品名表 WHERE 类别 = ? ORDER BY 品名"),
               {platform::trimmedText(category)})
        .texts();
}

QStringList LossStore::specs(const QString& category, const QString& name, const QString& store)
{
    // Stock rows know their store by number, so the name is resolved in the subquery; a name that
    // no store carries gives an empty list.
    return db_.query(QStringLiteral("SELECT 规格 FROM 材料规格表 WHERE 类别 = ? AND 品名 = ? AND 库房编号 IN "
                                    "(SELECT 编号 FROM 库房信息表 WHERE 名称 = ?) ORDER BY 规格"),
                     {platform::trimmedText(category), platform::trimmedText(name), platform::trimmedText(store)})
        .texts();
}

QStringList LossStore::specsInAnyStore(const QString& category, const QString& name)
{
    return db_.query(QStringLiteral("SELECT 规格 FROM 材料规格表 WHERE 类别 = ? AND 品名 = ? ORDER BY 规格, 库房编号"),
                     {platform::trimmedText(category), platform::trimmedText(name)})
        .texts();
}

QStringList LossStore::reporters()
{
    return common::EmployeeNames(db_, session_);
}

QStringList LossStore::allSites()
{
    return db_.query(QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE 工地名称 IS NOT NULL ORDER BY 工地编号")).texts();
}

QStringList LossStore::numbers(const QString& site)
{
    // Without a site the numbers of the whole table are offered.
    if (common::isBlank(site))
        return db_.query(QStringLiteral("SELECT DISTINCT 编号 FROM 材料报损表 ORDER BY 编号")).texts();
    return db_
        .query(QStringLiteral("SELECT DISTINCT 编号 FROM 材料报损表 WHERE 工地名称 = ? ORDER BY 编号"),
               {platform::trimmedText(site)})
        .texts();
}

std::optional<LossStockOffer> LossStore::stockOffer(const QString& category, const QString& name, const QString& spec,
                                                    const QString& store)
{
    // If several rows match, the one with the lowest 编号 makes the offer. The price offered is the
    // row's average price, not that of a particular receipt.
    const Rows rows =
        db_.query(QStringLiteral("SELECT 单位, 数量, 单位平均价格 FROM 材料规格表 WHERE 类别 = ? AND 品名 = ? "
                                 "AND 规格 = ? AND 库房编号 IN (SELECT 编号 FROM 库房信息表 WHERE 名称 = ?) "
                                 "ORDER BY 编号 LIMIT 1"),
                  {platform::trimmedText(category), platform::trimmedText(name), platform::trimmedText(spec),
                   platform::trimmedText(store)});
    if (rows.isEmpty())
        return std::nullopt;
    return LossStockOffer{textOf(rows.at(0, 0)), rows.at(0, 1).toDouble(), rows.at(0, 2).toDouble()};
}

std::optional<int> LossStore::storeId(const QString& store)
{
    return common::WarehouseIdByName(db_, store);
}

} // namespace materials
