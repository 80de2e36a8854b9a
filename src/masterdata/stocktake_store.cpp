/*
 * Turns a stocktake draft into rows of 盘点表 and into stock postings that set quantities, and reads
 * stock rows and stored stocktakes back as draft lines. save() runs check(), builds the postings
 * with stockLines(), opens the document, inserts its rows and posts the stock, in that order and
 * in one transaction. check() and stockLines() both take their range from countedLines(), so what
 * is checked is what is posted. The list queries for the line editors expect a store number that
 * is already resolved; countedStoreNumber() supplies it after testing the user's scope.
 */
#include "masterdata/stocktake_store.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/flat_document.h"
#include "common/number_format.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "masterdata/catalogue_store.h"
#include "platform/db/db.h"


using platform::Db;
using platform::Rows;
using platform::textOf;
using common::Refusal;

namespace masterdata {

namespace {

// The preview and the save share this series, so both number by the same table and prefix.
common::NumberSeries series()
{
    return common::NewDocumentNumber(StocktakeStore::kTable, StocktakeStore::kPrefix);
}

// A stocktake is saved once and never changed: only its number is drawn here.
common::FlatDocumentTable stocktakeTable()
{
    common::FlatDocumentTable table;
    table.table = StocktakeStore::kTable;
    table.series = series();
    table.numbersUsedUp = QStringLiteral("今天的盘点单号已经用完，无法保存！");
    table.rights = &common::rights::kStocktake;
    table.siteColumn.clear();   // a count belongs to its store, not to a site
    table.storeColumns = {QStringLiteral("库房名称")};
    return table;
}

// Where a count writes: its one store.
common::WriteScope scopeOf(const QString& storeName)
{
    // A stocktake names a store and no site, so the scope has to accept an empty site.
    common::WriteScope scope;
    scope.siteMayBeEmpty = true;
    scope.stores = {{storeName, 0, QStringLiteral("storeName")}};
    return scope;
}

// `line` is 1-based as the user sees it; 0 means that the problem sits in a header field.
std::optional<Refusal> refuse(const QString& message, const char* field, int line = 0)
{
    return Refusal{message, QString::fromUtf8(field), line, true};
}

// The lines that count: every line up to the last one with a name.
int countedLines(const StocktakeDraft& draft)
{
    int n = 0;
    for (int i = 0; i < int(draft.lines.size()); ++i)
        if (!common::isBlank(draft.lines[size_t(i)].name))
            n = i + 1;
    return n;
}

} // namespace

StocktakeStore::StocktakeStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, stocktakeTable())
{
}

// The day comes from the database server, not from this machine's clock. The saved number is the
// one documents_.open() returns, so it can differ from this preview.
QString StocktakeStore::previewNumber()
{
    return common::nextNumber(db_, series(), db_.serverToday());
}

// A blank name is answered first, so the shared scope test is only asked about a name that was
// given.
std::optional<Refusal> StocktakeStore::storeProblem(const QString& storeName)
{
    if (common::isBlank(storeName))
        return refuse(kStoreMissing, "storeName");
    // The shared scope answers; the count keeps its own words for it.
    const std::optional<Refusal> problem = common::writeScopeProblem(db_, session_, scopeOf(storeName));
    if (!problem)
        return std::nullopt;
    // The two cases are told apart by the message text of the shared refusal. Every problem other
    // than kUnknownStore is reported as lacking the right to the store.
    return refuse(problem->message == common::kUnknownStore ? kStoreUnknown : kStoreOutOfScope, "storeName");
}

// Stops at the first problem, so the order of the tests decides which message the user sees. It
// reads the database through storeProblem(), and save() runs it again, so a rule added here binds
// every save.
std::optional<Refusal> StocktakeStore::check(const StocktakeDraft& d)
{
    if (common::isBlank(d.category))
        return refuse(kCategoryMissing, "category");
    if (common::isBlank(d.counter))
        return refuse(kCounterMissing, "counter");
    if (common::isBlank(d.dateText))
        return refuse(kDateMissing, "date");
    const std::optional<QDate> date = common::recognisedDate(d.dateText);
    if (!date)
        return refuse(kDateInvalid, "date");
    if (auto p = common::dateProblem(*date, QStringLiteral("盘点日期"), QStringLiteral("date")))
        return p;
    // The empty test must come first, because front() needs at least one line. Past this point
    // countedLines() is 1 or more.
    if (d.lines.empty() || common::isBlank(d.lines.front().name))
        return refuse(kLinesInOrder, "lines", 1);
    if (auto p = storeProblem(d.storeName))
        return p;
    if (auto p = common::firstTextProblem({{d.category, "材料类别", 30, "category"},
                                           {d.counter, "盘点人", 30, "counter"},
                                           {d.remark, "备注", 100, "remark"}}))
        return p;

    // Keys of the lines passed so far. Two lines with one key would set the same stock row twice.
    QSet<QStringList> keys;
    const int counted = countedLines(d);
    for (int i = 0; i < counted; ++i) {
        const StocktakeLine& line = d.lines[size_t(i)];
        const int row = i + 1;
        // A line after a gap would not be saved: refused rather than lost.
        if (common::isBlank(line.name))
            return refuse(kLinesInOrder, "lines", row);
        // Name, 规格 and sub-class each on its own: "钉子/50mm" is not "钉子5/0mm".
        const QStringList key{platform::trimmedText(line.name), platform::trimmedText(line.spec),
                              line.subclass.value_or(QString())};
        // A line without a sub-class has an empty third part, so it equals a line read from a row
        // whose 类别2 is empty but not one of sub-class "X". The message joins name and spec only
        // for display: 钉子 and 50mm appear as 钉子50mm.
        if (keys.contains(key))
            return refuse(QStringLiteral("材料‘%1’重复,请检查!").arg(key[0] + key[1]), "lines", row);
        keys.insert(key);
        // An empty count is no count of zero: it would wipe the stock row.
        if (common::isBlank(line.count))
            return refuse(QStringLiteral("第%1行的盘点数量不能为空！").arg(row), "lines", row);
        // The whole text is the count, never the digits it begins with.
        const std::optional<double> count = common::typedNumber(line.count);
        // Zero passes and sets the stock row to 0; -1 and text that is not a number are refused.
        if (!count || *count < 0)
            return refuse(QStringLiteral("第%1行的盘点数量必须是不小于0的数字！").arg(row), "lines", row);
        if (auto p = common::numberProblem(*count, QStringLiteral("盘点数量"), QStringLiteral("lines"), row))
            return p;
        // The book quantity is stored beside the count, as a figure read whole.
        if (auto p = common::typedInputProblem(
                {common::typedNumberField(line.bookQuantity, "原数量", QStringLiteral("lines"), {.negativeAllowed = true})},
                row))
            return p;
        if (auto p = common::firstTextProblem({{line.name, "品名", 80}, {line.spec, "规格", 80}, {line.unit, "单位", 30}},
                                              row))
            return p;
    }
    return std::nullopt;
}

// Returns one posting per counted line in the draft's order, so posting i belongs to draft line i.
// save() relies on that when it pairs the two by index.
std::vector<common::StockLine> StocktakeStore::stockLines(const StocktakeDraft& d)
{
    std::vector<common::StockLine> lines;
    const int counted = countedLines(d);
    for (int i = 0; i < counted; ++i) {
        const StocktakeLine& line = d.lines[size_t(i)];
        common::StockLine stock;
        stock.op = common::StockOp::Count;
        stock.category = platform::trimmedText(d.category);
        stock.name = platform::trimmedText(line.name);
        stock.spec = platform::trimmedText(line.spec);
        stock.storeName = platform::trimmedText(d.storeName);
        // missingStockRows() comes here without check(), so an unreadable count has to yield a
        // value; 0 stands in for it. In save() the check has already refused such a line.
        stock.quantity = common::typedNumber(line.count).value_or(0);
        stock.unit = platform::trimmedText(line.unit);
        stock.price = 0;
        // An empty sub-class that is present is still handed on, as it comes from a stock row
        // without one. Only a line that has none, such as one typed by hand, leaves the field
        // unset.
        if (line.subclass)
            stock.subclass = platform::trimmedText(*line.subclass);
        lines.push_back(stock);
    }
    return lines;
}

std::vector<common::MissingStockRow> StocktakeStore::missingStockRows(const StocktakeDraft& draft)
{
    return common::findMissingStockRows(db_, stockLines(draft));
}

common::SaveOutcome StocktakeStore::save(const StocktakeDraft& d, const common::Answers& answers)
{
    // "Not asked yet" has to stay distinct from "asked, and nothing agreed": the first is nullopt
    // and lets missing rows come back as questions, the second is a set of answers without a yes.
    const common::StockAnswers create = answers.answered ? common::StockAnswers(answers.yes) : std::nullopt;
    return common::saveInTransaction(db_, [&] {
        // Runs inside the transaction, so the store and the user's right to it are judged together
        // with the writes that depend on them.
        if (const auto problem = check(d))
            return common::SaveOutcome::refused(*problem);
        // Dereferenced without a test because check() has just refused every text that gives no
        // date.
        const QDate date = *common::recognisedDate(d.dateText);
        const std::vector<common::StockLine> postings = stockLines(d);
        // Number and version are empty for a new stocktake and filled for the correction of an
        // earlier save. From here on stored.number counts, since d.number may be empty.
        const common::StoredDocument stored = documents_.open(d.number, d.version, scopeOf(d.storeName), {});
        std::vector<QVariantList> rows;
        // The header values are repeated in every row, which is what lets stored() rebuild the
        // header from the first row alone. A blank book quantity is stored as 0.
        for (size_t i = 0; i < postings.size(); ++i)
            rows.push_back({stored.number, date, postings[i].category, postings[i].name, postings[i].spec,
                            postings[i].unit, common::typedNumber(d.lines[i].bookQuantity).value_or(0),
                            postings[i].quantity, platform::trimmedText(d.counter), platform::trimmedText(stored.maker),
                            platform::trimmedText(d.remark), postings[i].storeName});
        common::insertRows(db_, QStringLiteral("盘点表"),
                           {QStringLiteral("编号"), QStringLiteral("日期"), QStringLiteral("类别"), QStringLiteral("品名"),
                            QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("原数量"),
                            QStringLiteral("现数量"), QStringLiteral("盘点人"), QStringLiteral("制单人"),
                            QStringLiteral("备注"), QStringLiteral("库房名称")},
                           rows);
        // Posted in the transaction that inserted the rows: a stored count that the stock never
        // took, or the reverse, would leave the two tables in disagreement.
        const QStringList notices = common::postStockLines(db_, postings, create).notices;
        return common::SaveOutcome::done(stored.number, 0, notices);
    });
}

QStringList StocktakeStore::subclasses(const QString& category)
{
    return db_.query(QStringLiteral("SELECT DISTINCT 类别2 FROM 材料规格表 WHERE 类别 = ? AND 类别2 IS NOT NULL "
                                                "ORDER BY 类别2"),
                                 {platform::trimmedText(category)}).texts();
}

QStringList StocktakeStore::counters()
{
    return db_.query(QStringLiteral("SELECT 姓名 FROM 员工表 ORDER BY 编号")).texts();
}

// One name may have several specs, hence several rows; DISTINCT lists it once.
QStringList StocktakeStore::lineNames(const QString& category, int store)
{
    return db_.query(
        QStringLiteral("SELECT DISTINCT 品名 FROM 材料规格表 WHERE 类别 = ? AND 库房编号 = ? ORDER BY 品名"),
        {platform::trimmedText(category), store}).texts();
}

QStringList StocktakeStore::lineSpecs(const QString& name, const QString& category, int store)
{
    return db_.query(
        QStringLiteral("SELECT 规格 FROM 材料规格表 WHERE 品名 = ? AND 类别 = ? AND 库房编号 = ? ORDER BY 规格"),
        {platform::trimmedText(name), platform::trimmedText(category), store}).texts();
}

// Uses the same conditions and the same order as bookQuantity(), so the first unit listed here and
// the quantity returned there belong to the same row, even where sub-classes share a name and
// spec. Keep the two queries in step.
QStringList StocktakeStore::lineUnits(const QString& name, const QString& spec, const QString& category, int store)
{
    return db_
        .query(QStringLiteral("SELECT 单位 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? AND 类别 = ? "
                              "AND 库房编号 = ? ORDER BY 编号"),
               {platform::trimmedText(name), platform::trimmedText(spec), platform::trimmedText(category), store})
        .texts();
}

double StocktakeStore::bookQuantity(const QString& name, const QString& spec, const QString& category, int store)
{
    const Rows rows =
        db_.query(QStringLiteral("SELECT 数量 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? AND 类别 = ? "
                                 "AND 库房编号 = ? ORDER BY 编号"),
                  {platform::trimmedText(name), platform::trimmedText(spec), platform::trimmedText(category), store});
    // No matching row and a NULL quantity both give 0, so a caller cannot tell them apart.
    return rows.isEmpty() || rows.at(0, 0).isNull() ? 0 : rows.at(0, 0).toDouble();
}

std::vector<StocktakeLine> StocktakeStore::allLines(const QString& storeName, const QString& category,
                                                    const QString& subclass)
{
    // An unknown store and one outside the user's scope both give an empty list, just like a store
    // without matching rows.
    const std::optional<int> store = storeNumberByName(db_, storeName);
    if (!store || !storeInScope(session_, *store))
        return {};
    // Each condition added below appends its parameter at the same moment, because placeholders
    // are bound by position: with category and sub-class the list is store, category, sub-class.
    // COALESCE turns a missing 类别2 into an empty text.
    QString sql = QStringLiteral("SELECT 品名, 规格, 单位, 数量, COALESCE(类别2, '') FROM 材料规格表 WHERE 库房编号 = ?");
    QVariantList params{*store};
    if (!common::isBlank(category)) {
        sql += QStringLiteral(" AND 类别 = ?");
        params << platform::trimmedText(category);
    }
    if (!common::isBlank(subclass)) {
        sql += QStringLiteral(" AND 类别2 = ?");
        params << platform::trimmedText(subclass);
    }
    const Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 编号"), params);
    std::vector<StocktakeLine> lines;
    // The count is left empty on purpose of the check: a loaded line cannot be saved until someone
    // enters a figure for it.
    for (int i = 0; i < rows.size(); ++i)
        lines.push_back({textOf(rows.at(i, 0)), textOf(rows.at(i, 1)), textOf(rows.at(i, 2)),
                         common::plainNumber(rows.at(i, 3).isNull() ? 0 : rows.at(i, 3).toDouble()), QString(),
                         textOf(rows.at(i, 4))});
    return lines;
}

std::vector<StocktakeLine> StocktakeStore::lines(const QString& number)
{
    const Rows rows =
        db_.query(QStringLiteral("SELECT 品名, 规格, 单位, 原数量, 现数量 FROM 盘点表 WHERE 编号 = ? ORDER BY 行ID"),
                  {platform::trimmedText(number)});
    std::vector<StocktakeLine> lines;
    // 盘点表 is written without the sub-class, so lines read back carry none and are matched on the
    // rest of the key.
    for (int i = 0; i < rows.size(); ++i)
        lines.push_back({textOf(rows.at(i, 0)), textOf(rows.at(i, 1)), textOf(rows.at(i, 2)),
                         shownNumber(rows.at(i, 3)), shownNumber(rows.at(i, 4)), std::nullopt});
    return lines;
}

std::optional<StoredStocktake> StocktakeStore::stored(const QString& number)
{
    // The rows all repeat one header, so row 0 serves for it; the lines are then read by a second
    // query in lines().
    const Rows rows = documents_.storedRows(platform::trimmedText(number));
    if (rows.isEmpty())
        return std::nullopt;
    const auto text = [&](const char* column) { return textOf(rows.value(0, QString::fromUtf8(column))); };
    StoredStocktake s;
    s.draft.number = text("编号");
    s.draft.category = text("类别");
    s.draft.counter = text("盘点人");
    s.draft.storeName = text("库房名称");
    s.draft.remark = text("备注");
    s.draft.dateText = common::readDate(rows.value(0, QStringLiteral("日期"))).toString(Qt::ISODate);
    s.draft.version = common::documentVersion(rows);
    s.draft.lines = lines(number);
    s.maker = text("制单人");
    return s;
}

bool StocktakeStore::fillPrintTable(const QString& workTable, const QString& number)
{
    common::WorkTable table(db_, workTable);
    table.createAsSelect(QStringLiteral("SELECT * FROM 盘点表 WHERE 编号 = ?"), {platform::trimmedText(number)});
    return table.rowCount() > 0;
}

std::optional<int> StocktakeStore::countedStoreNumber(const QString& storeName)
{
    // Testing the scope first keeps the number of a store outside the user's scope from reaching
    // the line lists.
    if (storeProblem(storeName))
        return std::nullopt;
    return storeNumberByName(db_, storeName);
}

} // namespace masterdata
