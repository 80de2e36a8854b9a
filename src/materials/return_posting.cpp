/*
 * Saves, changes and deletes return lines in the table a ReturnKind names, and keeps the store's
 * stock in step with them. A save trims and checks the entered lines, rounds their amounts, then
 * in a single transaction takes numbers or opens the stored rows, posts the stock and inserts the
 * rows. Deleting opens the stored document and reverses the stock its rows had posted. The kind
 * held by the store decides the table, the stock category and which optional columns exist, so the
 * column list, the values and the checks must all test it the same way. The remaining queries fill
 * the panel's choices, with the user's session scope narrowing the site, store and stock lookups.
 */
#include "materials/return_posting.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/line_amounts.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/site_people.h"
#include "common/stock_posting.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "platform/db/db.h"


namespace materials {

using platform::Db;
using platform::Rows;
using platform::textOf;
using common::Refusal;
using common::Refused;

namespace {

// Added on a second line below the reason when the stock posting refuses a save.
const QString kStockFailed = QStringLiteral("更新库存失败，请稍后再试！");

// Clearing makerColumn concerns just the rights of the document table: a kind with a maker column
// still has it checked, listed and filled when rows are written.
common::FlatDocumentTable returnTable(const ReturnKind& kind)
{
    common::FlatDocumentTable table;
    table.table = kind.table;
    table.series = common::NewDocumentNumber(kind.table, kind.prefix);
    table.numbersUsedUp = kind.numbersUsedUp;
    table.makerColumn.clear();   // any user of the site may change a return line
    table.storeColumns = {QStringLiteral("库房名称")};
    table.rights = kind.rights;
    return table;
}

// The stored columns in the order insertValues() gives them.
QStringList columnsOf(const ReturnKind& kind)
{
    // Fifteen columns without the optional ones, sixteen with one of them, seventeen with both. A
    // column added here needs its value at the same position in insertValues(), under the same
    // condition, or later values land in the wrong columns.
    QStringList columns = {"编号", "日期", "工地名称", "承包商名称", "品名", "规格"};
    if (!kind.secondQuantityColumn.isEmpty())
        columns << kind.secondQuantityColumn;
    columns << kind.quantityColumn << "进度标志" << kind.personColumn;
    if (!kind.makerColumn.isEmpty())
        columns << kind.makerColumn;
    columns << "备注" << "单位" << "类别2" << "库房名称" << "单价" << "金额";
    return columns;
}

// Quantity and price are dereferenced without a test, so a line must have passed its checks before
// it gets here. The department goes into the column 承包商名称.
QVariantList insertValues(const ReturnKind& kind, const ReturnLine& l)
{
    QVariantList values = {l.number, common::dateValue(l.date), l.site, l.department, l.name, l.spec};
    if (!kind.secondQuantityColumn.isEmpty())
        values << common::roundSignificant15(l.secondQuantity);
    values << common::roundSignificant15(*l.quantity) << l.stage << l.person;
    if (!kind.makerColumn.isEmpty())
        values << l.maker;
    // The amount goes in as it stands because save() has already rounded it to cents; quantity and
    // price are rounded to 15 significant digits instead.
    values << l.remark << l.unit << l.subclass << l.storeName << common::roundSignificant15(*l.price) << l.amount;
    return values;
}

QString linePrefix(int line)
{
    return line > 0 ? QStringLiteral("第%1行：").arg(line) : QString();
}

// Where a line writes: each line is a document of its own site and store.
common::WriteScope scopeOf(const ReturnLine& line, int lineNumber)
{
    common::WriteScope scope;
    scope.site = line.site;
    scope.stores.push_back({line.storeName, lineNumber, QStringLiteral("store")});
    return scope;
}

// Trims a copy of the line so that checks, stock lookup and stored row all see the same text. The
// version is not in the list and stays exactly as it was handed in.
ReturnLine normalised(const ReturnLine& in)
{
    ReturnLine r = in;
    for (QString* text : {&r.number, &r.site, &r.department, &r.name, &r.spec, &r.stage, &r.person, &r.maker,
                          &r.remark, &r.unit, &r.subclass, &r.storeName})
        *text = platform::trimmedText(*text);
    return r;
}

// Shared by entered and stored lines, so what a change or a delete takes back is described in the
// same way as what was posted.
common::StockLine stockLine(const ReturnKind& kind, const QString& name, const QString& spec, const QString& subclass,
                            const QString& store, double quantity, double amount, const QString& unit, double price)
{
    common::StockLine s;
    s.op = common::StockOp::Receive;
    s.recalculateAverage = false;   // a return keeps the store's average price
    s.category = kind.category;
    s.name = name;
    s.spec = spec;
    s.subclass = subclass;          // the line's own sub-class picks its row
    s.storeName = store;
    s.quantity = quantity;
    s.amount = amount;
    s.unit = unit;
    s.price = price;
    return s;
}

// Keeps the order of the lines, one stock line for each. Quantity and price must be present, as
// the checks require.
std::vector<common::StockLine> stockLines(const ReturnKind& kind, const std::vector<ReturnLine>& lines)
{
    std::vector<common::StockLine> result;
    for (const ReturnLine& l : lines)
        result.push_back(stockLine(kind, l.name, l.spec, l.subclass, l.storeName, *l.quantity, l.amount, l.unit, *l.price));
    return result;
}

// What the stored rows posted: their own quantity and 金额, never the screen's.
std::vector<common::StockLine> storedStockLines(const ReturnKind& kind, const Rows& rows)
{
    std::vector<common::StockLine> result;
    for (int i = 0; i < rows.size(); ++i) {
        const auto text = [&](const char* column) {
            return platform::trimmedText(textOf(rows.value(i, QString::fromUtf8(column))));
        };
        result.push_back(stockLine(kind, text("品名"), text("规格"), text("类别2"), text("库房名称"),
                                   rows.value(i, kind.quantityColumn).toDouble(),
                                   rows.value(i, QStringLiteral("金额")).toDouble(), text("单位"),
                                   rows.value(i, QStringLiteral("单价")).toDouble()));
    }
    return result;
}

// A "No" to a missing stock row refuses the save: its notice names the
// material and the store of the line asked about.
common::SaveOutcome namingMissingRows(common::SaveOutcome outcome, const std::vector<ReturnLine>& lines)
{
    // Other outcomes carry nothing to reword and pass through unchanged.
    if (outcome.status != common::SaveOutcome::Status::NeedsAnswers)
        return outcome;
    for (common::Question& q : outcome.questions) {
        if (q.id < 0 || q.id >= int(lines.size()))
            continue;
        const ReturnLine& line = lines[size_t(q.id)];
        q.noRefusesSave = true;
        q.declinedNotice = QStringLiteral("第%1行：库房“%2”中没有%3 %4的库存记录，未新建，退库未保存！")
                               .arg(q.id + 1)
                               .arg(line.storeName, line.name, line.spec);
    }
    return outcome;
}

} // namespace

// The document table is built from kind_, not from the parameter, which has been moved from by
// then. Members are initialised in the order the class declares them, so kind_ must be declared
// before documents_.
ReturnStore::ReturnStore(Db& db, const common::Session& session, ReturnKind kind)
    : db_(db), session_(session), kind_(std::move(kind)), documents_(db, session, returnTable(kind_))
{
}

// Only a preview: save() overwrites the number of a new line with one taken inside its
// transaction, so the number finally stored can differ from this one.
QString ReturnStore::previewNumber()
{
    return common::nextNumber(db_, common::NewDocumentNumber(kind_.table, kind_.prefix), db_.serverToday());
}

// Returns the first problem found, so the order of the tests decides which message and field the
// user gets. Missing values come first, then number and date limits, the amount against quantity
// and price, and text lengths last. Specification, sub-class and remark may be empty.
std::optional<Refusal> ReturnStore::checkLine(const ReturnKind& kind, const ReturnLine& l, int line)
{
    const QString at = linePrefix(line);
    const auto refuse = [&](const QString& message, const char* field) {
        return std::optional<Refusal>(Refusal{at + message, QString::fromUtf8(field), line});
    };
    const auto empty = [](const QString& text) { return common::isBlank(text); };
    const auto required = [&](const QString& caption, const char* field) {
        return refuse(QStringLiteral("%1不能为空，请检查！").arg(caption), field);
    };
    const auto requiredText = [&](const char* caption, const char* field) {
        return required(QString::fromUtf8(caption), field);
    };
    if (empty(l.number))
        return requiredText("机器编号", "number");
    if (!l.date.isValid())
        return required(kind.dateCaption, "date");
    // Must stay ahead of the tests that dereference the quantity.
    if (!l.quantity)
        return required(kind.quantityCaption, "quantity");
    if (*l.quantity <= 0)
        return refuse(QStringLiteral("退库数量不能为0或负数！"), "quantity");
    // The maker is required just for kinds that store one; its length is limited below in either
    // case.
    if (!kind.makerColumn.isEmpty() && empty(l.maker))
        return requiredText("制单人", "maker");
    if (empty(l.site))
        return requiredText("工地名称", "site");
    if (empty(l.department))
        return requiredText("领料部门", "department");
    if (empty(l.name))
        return requiredText("品名", "name");
    if (empty(l.stage))
        return requiredText("分部工程或工程进度", "stage");
    if (empty(l.person))
        return requiredText("退库人", "person");
    if (empty(l.unit))
        return requiredText("单位", "unit");
    if (empty(l.storeName))
        return requiredText("库房名称", "store");
    // The price makes the amount that goes into the stock row's value.
    if (!l.price || *l.price < 0)
        return refuse(QStringLiteral("单价必须是大于或等于0的数字！"), "price");
    if (auto problem = common::dateProblem(l.date, kind.dateCaption, QStringLiteral("date")))
        return problem;
    // Both optionals are known to hold a value here. The amount has no field of its own in the
    // refusal, so a problem with it points to the price.
    for (const auto& [value, caption, field] : {std::tuple{*l.quantity, kind.quantityCaption, "quantity"},
                                                std::tuple{*l.price, QStringLiteral("单价"), "price"},
                                                std::tuple{l.amount, QStringLiteral("金额"), "price"}})
        if (auto problem = common::numberProblem(value, caption, QString::fromUtf8(field), line))
            return problem;
    // The column name serves as the caption too. Unlike the main quantity, this one is not
    // required to be above zero here.
    if (!kind.secondQuantityColumn.isEmpty())
        if (auto problem = common::numberProblem(l.secondQuantity, kind.secondQuantityColumn, QStringLiteral("quantity"), line))
            return problem;
    // Comes after the single numbers have been tested, and compares the amount as entered, before
    // save() rounds it.
    if (auto problem = common::amountProblem(*l.quantity, *l.price, l.amount, QStringLiteral("price"), line))
        return problem;
    // Counted after trimming: 100 characters pass, 101 are refused, and spaces inside the text
    // count.
    if (common::characterCount(platform::trimmedText(l.remark)) > 100)
        return refuse(QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"), "remark");
    return common::firstRowTextProblem({{l.number, "机器编号", 11, "number"},
                                        {l.site, "工地名称", 30, "site"},
                                        {l.department, "领料部门", 50, "department"},
                                        {l.name, "品名", 80, "name"},
                                        {l.spec, "规格", 80, "spec"},
                                        {l.stage, "分部工程或工程进度", 50, "stage"},
                                        {l.person, "退库人", 50, "person"},
                                        {l.maker, "制单人", 50, "maker"},
                                        {l.unit, "单位", 30, "unit"},
                                        {l.subclass, "二级类别", 50, "subclass"},
                                        {l.storeName, "库房名称", 50, "store"},
                                        {l.remark, "备注", 0, "remark"}},
                                       line);
}

common::SaveOutcome ReturnStore::save(const std::vector<ReturnLine>& entered, bool newReturn,
                                      const common::Answers& answers)
{
    if (entered.empty())
        return common::SaveOutcome::refused(Refusal{QStringLiteral("列表中没有您要保存的记录！"), QStringLiteral("lines")});
    // Work goes on with the trimmed copies, kept in the order entered, so position i remains line
    // i + 1 in refusals and questions.
    std::vector<ReturnLine> lines;
    for (const ReturnLine& line : entered)
        lines.push_back(normalised(line));
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto problem = checkEntered(lines[i], newReturn, int(i) + 1))
            return common::SaveOutcome::refused(*problem);
    // The amount is money, kept to the fen as a receipt keeps its lines
    // (1.111 × 2939.67 is 3265.97) once the amount entered has agreed with
    // 数量 × 单价: the stock row's value rises by just what the line stores.
    for (ReturnLine& line : lines)
        line.amount = common::roundCents(line.amount);
    // New lines are left out because their numbers are assigned later, inside the transaction,
    // whatever was entered.
    if (!newReturn)
        if (auto problem = common::repeatedLineProblem(lines, QStringLiteral("退库记录"),
                                                       [](const ReturnLine& line) { return !line.version.isEmpty(); }))
            return common::SaveOutcome::refused(*problem);
    // No value means the user has not been asked yet, which differs from having answered without
    // saying yes to anything.
    const common::StockAnswers stockAnswers = answers.answered ? common::StockAnswers(answers.yes) : std::nullopt;
    const common::SaveOutcome outcome = common::saveInTransaction(db_, [&] {
        // Numbers are written into this copy; the outer lines stay as checked and are used again
        // after the transaction to word the questions.
        std::vector<ReturnLine> toWrite = lines;
        // Stays empty for a new return, which has no earlier posting to take back.
        std::vector<common::StockLine> stored;
        if (newReturn) {
            std::vector<common::WriteScope> scopes;
            for (size_t i = 0; i < toWrite.size(); ++i)
                scopes.push_back(scopeOf(toWrite[i], int(i) + 1));
            // The right to save first, then every line's scope at once.
            const QStringList numbers = documents_.openNewLines(int(lines.size()));
            common::ensureWriteScopes(db_, session_, scopes);
            // One number was requested per line, so the two lists pair up by position.
            for (size_t i = 0; i < toWrite.size(); ++i)
                toWrite[i].number = numbers.at(int(i));
        } else {
            // Every found line's stored rows, under their locks and as found.
            std::vector<common::FlatDocuments::FoundDocument> found;
            // Follows the order lockOrder() gives, not that of the screen, yet i + 1 still names
            // the line as the user sees it.
            for (size_t i : common::lockOrder(toWrite, [](const ReturnLine&) { return true; }))
                found.push_back({toWrite[i].number, toWrite[i].version, scopeOf(toWrite[i], int(i) + 1), int(i) + 1});
            for (const common::StoredDocument& document : documents_.openFound(found)) {
                const std::vector<common::StockLine> back = storedStockLines(kind_, document.rows);
                stored.insert(stored.end(), back.begin(), back.end());
            }
        }
        common::StockPostingResult posting;
        try {
            // Old and new lines go in together, so a change is posted in one call. If this throws,
            // the rows below are not inserted.
            posting = common::repostStockLines(db_, stored, stockLines(kind_, toWrite), stockAnswers);
        } catch (const Refused& e) {
            // Keeps the original reason, but points the refusal at the list as a whole.
            throw Refused(e.text() + u'\n' + kStockFailed, QStringLiteral("lines"));
        }
        const QStringList columns = columnsOf(kind_);
        std::vector<QVariantList> rows;
        for (const ReturnLine& l : toWrite)
            rows.push_back(insertValues(kind_, l));
        // A changed line is also written as a complete row here, not as an update of single
        // columns.
        common::insertRows(db_, kind_.table, columns, rows);
        QStringList numbers;
        for (const ReturnLine& l : toWrite)
            numbers << l.number;
        // Leaves each number once in the comma-separated text handed back to the caller.
        numbers.removeDuplicates();
        return common::SaveOutcome::done(numbers.join(u','), 0, posting.notices);
    });
    return namingMissingRows(outcome, lines);
}

common::WriteOutcome ReturnStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&] {
        const common::StoredDocument stored =
            documents_.open(number, version, common::WriteScope{}, {}, common::FlatDocuments::Purpose::Delete);
        // The reversal works from the rows as stored, so open() has to come first; the caller
        // passes nothing but number and version.
        return common::reverseStockLines(db_, storedStockLines(kind_, stored.rows)).notices;
    });
}

// ------------------------------------------------------------ panel lists

QStringList ReturnStore::sites()
{
    const common::SqlFragment scope = session_.siteScope();
    return db_.query(QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE") + scope.sql + QStringLiteral(" ORDER BY 工地编号"),
                     scope.params)
        .texts();
}

QStringList ReturnStore::departments(const QString& site)
{
    return common::siteDepartments(db_, session_, site);
}

QStringList ReturnStore::stages(const QString& site)
{
    return common::siteStages(db_, site);
}

QStringList ReturnStore::people(const QString& site, const QString& department)
{
    return common::departmentPeople(db_, session_, site, department);
}

// Names come from the material list of the category, not from stock, so a name can be offered that
// a given store does not hold.
QStringList ReturnStore::materialNames()
{
    return db_.query(QStringLiteral("SELECT DISTINCT 品名 FROM 材料品名表 WHERE 类别 = ? ORDER BY 品名"), {kind_.category})
        .texts();
}

namespace {

// The stock rows of the return's class in one of the user's stores, named.
struct StoreRows {
    QString sql;
    QVariantList params;
};

// Returns the query from FROM onwards, so callers add their own column list in front and further
// conditions behind.
StoreRows storeRows(const common::Session& session, const ReturnKind& kind, const QString& store)
{
    const common::SqlFragment stores = session.storeNoScope();
    StoreRows r;
    // The text ends in a bare AND, so the scope fragment has to supply a condition and its own
    // leading separator.
    r.sql = QStringLiteral(" FROM 材料规格表 WHERE 类别 = ? AND 库房编号 IN (SELECT 编号 FROM 库房信息表 WHERE 名称 = ?) AND") +
            stores.sql;
    // Parameters follow the order of the question marks: category, store, then those of the scope.
    // Callers append theirs last, since their conditions come after the scope.
    r.params = {kind.category, platform::trimmedText(store)};
    r.params += stores.params;
    return r;
}

} // namespace

QStringList ReturnStore::specs(const QString& store, const QString& name)
{
    StoreRows r = storeRows(session_, kind_, store);
    r.params << platform::trimmedText(name);
    return db_.query(QStringLiteral("SELECT DISTINCT 规格") + r.sql + QStringLiteral(" AND 品名 = ? ORDER BY 规格"), r.params)
        .texts();
}

// Units are gathered in row order without blanks or repeats, while the sub-class is that of the
// first row. Rows (吨, A), (blank, B), (吨, C), (根, A) give the units 吨 and 根 and the sub-class A.
// With no rows the details stay at their defaults.
StockDetails ReturnStore::stockDetails(const QString& store, const QString& name, const QString& spec)
{
    StoreRows r = storeRows(session_, kind_, store);
    r.params << platform::trimmedText(name) << platform::trimmedText(spec);
    const Rows rows = db_.query(QStringLiteral("SELECT 单位, 类别2") + r.sql +
                                    QStringLiteral(" AND 品名 = ? AND 规格 = ? ORDER BY 编号"),
                                r.params);
    StockDetails details;
    for (int i = 0; i < rows.size(); ++i)
        if (const QString unit = textOf(rows.at(i, 0)); !unit.isEmpty() && !details.units.contains(unit))
            details.units << unit;
    if (!rows.isEmpty())
        details.subclass = textOf(rows.at(0, 1));
    return details;
}

// Looks the name up within the session's store scope; a store outside that scope gives the same
// answer as one that does not exist.
bool ReturnStore::isUserStore(const QString& store)
{
    const common::SqlFragment stores = session_.storeScope();
    QVariantList params{platform::trimmedText(store)};
    params += stores.params;
    return db_.scalar(QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ? AND") + stores.sql +
                          QStringLiteral(" ORDER BY 编号 LIMIT 1"),
                      params)
        .isValid();
}

} // namespace materials
