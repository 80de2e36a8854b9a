/*
 * Saves, reloads and deletes material issues of a configured kind, keeps the stock rows in step
 * with them, and answers the pick lists of the entry form. A save checks the entry, trims it into
 * a working copy, and then in one transaction opens the stored document, looks for missing stock
 * rows, fills empty units, posts the stock and inserts the lines. Stored rows and entered lines
 * both become IssueLine and then common::StockLine, so giving back and taking off share one
 * mapping. Opening the document must come first in the transaction, because the lines to give back
 * are read from what it returns. The look-ups share one SQL condition that holds them to the
 * kind's material class and the user's stores.
 */
#include "materials/issue_posting.h"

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

#include <QSet>

namespace materials {

using platform::Db;
using platform::Rows;
using platform::textOf;
using common::Refusal;
using common::Refused;

namespace {

const QString kStockFailed = QStringLiteral("更新库存失败，请稍后再试！");
const QString kLinesInOrder = QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！");

// The row is 1-based, as the user counts the grid: row 3 gives a message that starts with 第3行：.
QString linesInOrder(int row)
{
    return QStringLiteral("第%1行：").arg(row) + kLinesInOrder;
}

common::FlatDocumentTable issueTable(const IssueKind& kind)
{
    common::FlatDocumentTable table;
    table.table = kind.table;
    // Same table and prefix as previewNumber() uses, so the number shown in advance and the one a
    // save draws belong to one series. Change both together.
    table.series = common::NewDocumentNumber(kind.table, kind.prefix);
    table.numbersUsedUp = QStringLiteral("今天的出库单号已经用完，无法保存！");
    table.notMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该出库单！");
    table.storeColumns = {QStringLiteral("库房名称")};
    table.rights = kind.rights;
    return table;
}

// Cuts the list at the first free line, so used, used, free, free keeps two. A used line behind a
// gap would be dropped without a word, which is why checkEntry() refuses gaps before it calls
// this, and save() comes here only after that check.
std::vector<IssueLine> savedLines(const std::vector<IssueLine>& lines)
{
    return common::linesBeforeFirstFree(lines, [](const IssueLine& line) { return line.inUse(); });
}

// A line picked from stock comes with its quantity and the stock's average
// price but no amount: it leaves the stock row's value at quantity × price,
// so the value moves with the quantity. The amount is money, kept to the
// fen as a receipt keeps its lines (1.111 × 2939.67 is 3265.97): the stock
// row's value falls by exactly what the line stores.
double enteredAmount(const IssueLine& line)
{
    // Left unrounded, for the entry check alone; amountOf() gives the figure that is stored. Zero
    // stands for "not entered": 3 at 2.5 with amount 0 is checked as 7.5.
    return line.amount == 0 ? line.quantity * line.price : line.amount;
}

double amountOf(const IssueLine& line)
{
    // An amount other than zero wins over quantity × price and is only rounded: 24.996 is stored
    // as 25.00 whatever the product is.
    return line.amount == 0 ? common::amountAt(line.quantity, line.price) : common::roundCents(line.amount);
}

// Texts are stored trimmed; the remark keeps its inner blanks.
Issue normalised(const Issue& in)
{
    Issue r = in;
    // The loop runs over pointers so that the trimming lands in the copy's own members; a loop
    // over values would trim temporaries. The caller's issue stays as entered.
    for (QString* text : {&r.number, &r.site, &r.department, &r.stage, &r.picker, &r.remark, &r.maker})
        *text = platform::trimmedText(*text);
    r.lines = savedLines(in.lines);
    for (IssueLine& line : r.lines) {
        for (QString* text : {&line.storeName, &line.subclass, &line.name, &line.spec, &line.unit})
            *text = platform::trimmedText(*text);
        // Fixed here once, before any posting, so the stock row and the inserted issue row carry
        // the same rounded amount.
        line.amount = amountOf(line);
    }
    return r;
}

// Where an issue writes: its site and each line's store.
common::WriteScope scopeOf(const Issue& issue)
{
    // save() passes the normalised issue, so the site and store names that reach the scope are
    // already trimmed.
    return {.site = issue.site, .stores = common::lineStores(issue.lines)};
}

// Posted under the line's own sub-class: two stock rows that differ only
// in it never stand in for each other.
common::StockLine stockLine(const IssueKind& kind, const IssueLine& line)
{
    common::StockLine s;
    // Stored lines that are to be given back are mapped as Issue too. repostStockLines() and
    // reverseStockLines() do the reversing, so no caller may flip the sign of a quantity or an
    // amount.
    s.op = common::StockOp::Issue;
    s.category = kind.category;
    s.name = line.name;
    s.spec = line.spec;
    s.storeName = line.storeName;
    s.quantity = line.quantity;
    // The stock value moves by this amount and not by the price, which is not handed on at all.
    // For an entered line it must therefore have gone through normalised() first, or a line
    // without an amount would post 0.
    s.amount = line.amount;
    s.unit = line.unit;
    s.subclass = line.subclass;
    return s;
}

// Keeps one stock line per issue line in the same order. missingStockRefusal() uses the position
// reported for a stock line as an index into the issue lines, so skipping or merging lines here
// would name the wrong material.
std::vector<common::StockLine> stockLines(const IssueKind& kind, const std::vector<IssueLine>& lines)
{
    std::vector<common::StockLine> result;
    for (const IssueLine& line : lines)
        result.push_back(stockLine(kind, line));
    return result;
}

// Serves load() as well as the give-back in save() and remove(). The amount is read as stored, not
// worked out again from quantity and price, so the stock gets back exactly the value the line
// took.
std::vector<IssueLine> linesOf(const IssueKind& kind, const Rows& rows)
{
    std::vector<IssueLine> lines;
    for (int i = 0; i < rows.size(); ++i) {
        IssueLine line;
        line.storeName = textOf(rows.value(i, QStringLiteral("库房名称")));
        line.subclass = textOf(rows.value(i, QStringLiteral("类别2")));
        line.name = textOf(rows.value(i, QStringLiteral("品名")));
        line.spec = textOf(rows.value(i, QStringLiteral("规格")));
        line.unit = textOf(rows.value(i, QStringLiteral("单位")));
        line.quantity = rows.value(i, kind.quantityColumn).toDouble();
        line.price = rows.value(i, QStringLiteral("单价")).toDouble();
        line.amount = rows.value(i, QStringLiteral("金额")).toDouble();
        lines.push_back(line);
    }
    return lines;
}

// The first problem found is the one reported. A line counts as in use when either its store or
// its name is filled, so both halves can be missing here: a store without a name gets the
// fill-in-order message, a name without a store gets the kind's own message.
std::optional<Refusal> lineProblem(const IssueKind& kind, const IssueLine& line, int row)
{
    if (common::isBlank(line.name))
        return Refusal{linesInOrder(row), QStringLiteral("lines"), row, true};
    if (common::isBlank(line.storeName))
        return Refusal{kind.lineWithoutStore.arg(row), QStringLiteral("lines"), row, false};
    // An issue of nothing (or of a negative amount) would put stock back
    // through the issue door.
    if (line.quantity <= 0)
        return Refusal{QStringLiteral("第%1行出库数量不能为0或负数！").arg(row), QStringLiteral("lines"), row, true};
    if (auto problem = common::numberProblem(line.quantity, QStringLiteral("数量"), QStringLiteral("lines"), row))
        return problem;
    if (auto problem = common::numberProblem(line.price, QStringLiteral("单价"), QStringLiteral("lines"), row))
        return problem;
    if (auto problem = common::numberProblem(line.amount, QStringLiteral("金额"), QStringLiteral("lines"), row))
        return problem;
    // An amount of 0 was tested just above as a plain 0; here the quantity × price that will take
    // its place goes into the check.
    if (auto problem = common::amountProblem(line.quantity, line.price, enteredAmount(line), QStringLiteral("lines"), row))
        return problem;
    return common::firstTextProblem({{line.storeName, "库房名称", 50},
                                     {line.subclass, "二级类别", 50},
                                     {line.name, "品名", 80},
                                     {line.spec, "规格", 80},
                                     {line.unit, "单位", 30}},
                                    row);
}

// A material stands once per store: store, name and 规格 compared each on
// its own ("钉子/50mm" is not "钉子5/0mm"); the message shows them run
// together.
std::optional<Refusal> duplicateProblem(const std::vector<IssueLine>& lines)
{
    // The sub-class is not part of the key: the same name and 规格 from one store under two
    // sub-classes counts as a duplicate. The texts are trimmed here because checkEntry() works on
    // the raw entry, and the line reported is the later of the two.
    QSet<QStringList> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        const IssueLine& line = lines[i];
        const QStringList key{platform::trimmedText(line.storeName), platform::trimmedText(line.name),
                              platform::trimmedText(line.spec)};
        if (seen.contains(key))
            return Refusal{QStringLiteral("材料‘%1’重复,请检查!").arg(key.join(QString())), QStringLiteral("lines"),
                           int(i) + 1, true};
        seen.insert(key);
    }
    return std::nullopt;
}

// A line whose stock row is missing, named by its line, its store and its
// material.
Refusal missingStockRefusal(const std::vector<IssueLine>& lines, const common::MissingStockRow& missing)
{
    // The position is 0-based while messages count from 1: position 0 is reported as 第1行. The
    // lines passed in must be the ones the stock lines were built from, since the store name is
    // fetched by that same position.
    const int row = missing.line + 1;
    return Refusal{QStringLiteral("第%1行：").arg(row) + missing.notice +
                       QStringLiteral("（库房：%1）").arg(lines[size_t(missing.line)].storeName) + u'\n' +
                       common::stockCreateFailedText() + u'\n' + kStockFailed,
                   QStringLiteral("lines"), row};
}

// An issue never creates a stock row. A kind that asks first hands back
// its questions (the save rolls back, so no number is used); its answers,
// whatever they are, cannot create the row either.
std::optional<common::SaveOutcome> missingStockOutcome(Db& db, const IssueKind& kind,
                                                       const std::vector<IssueLine>& lines,
                                                       const common::Answers& answers)
{
    const std::vector<common::MissingStockRow> missing = common::findMissingStockRows(db, stockLines(kind, lines));
    if (missing.empty())
        return std::nullopt;
    // A kind that does not ask, or one whose questions have been answered, ends here with the
    // first missing row only; further ones show up on the next attempt.
    if (!kind.asksAboutMissingStock || answers.answered)
        throw Refused(missingStockRefusal(lines, missing.front()));
    // All missing rows are asked about in one round, each question carrying the refusal text that
    // belongs to its own line.
    std::vector<common::Question> questions;
    for (const common::MissingStockRow& row : missing)
        questions.push_back({row.line, row.notice, true, missingStockRefusal(lines, row).message});
    return common::SaveOutcome::needsAnswers(std::move(questions));
}

// A line entered without its unit counts in its stock row's: the row it
// leaves says what the quantity is of. One read for every such line; a
// line without a stock row keeps none (its save is refused anyway).
void takeStockUnits(Db& db, const IssueKind& kind, std::vector<IssueLine>& lines)
{
    // Expects normalised lines: a unit of blanks only is found by isEmpty() because it has been
    // trimmed. Each name is collected once, and with none to look up the query is skipped, as its
    // IN list would be empty.
    QVariantList names;
    for (const IssueLine& line : lines)
        if (line.unit.isEmpty() && !names.contains(line.name))
            names << line.name;
    if (names.isEmpty())
        return;
    // The name only narrows the read; store, sub-class and 规格 are compared in the loop below.
    // COALESCE turns a missing sub-class into '', which is what a line without one holds.
    const Rows rows = db.query(QStringLiteral("SELECT k.名称, COALESCE(s.类别2, ''), s.品名, s.规格, s.单位 FROM 材料规格表 s "
                                              "JOIN 库房信息表 k ON k.编号 = s.库房编号 WHERE s.类别 = ? AND s.品名 IN (%1) "
                                              "ORDER BY s.编号")
                                   .arg(platform::placeholders(names.size())),
                               QVariantList{kind.category} + names);
    // Rows come in 编号 order and the search goes on while the unit is still empty. If the first
    // matching row has no unit and the second has 吨, the line gets 吨. A unit the user entered is
    // left alone.
    for (IssueLine& line : lines)
        for (int i = 0; i < rows.size() && line.unit.isEmpty(); ++i)
            if (platform::trimmedText(textOf(rows.at(i, 0))) == line.storeName
                && platform::trimmedText(textOf(rows.at(i, 1))) == line.subclass && textOf(rows.at(i, 2)) == line.name
                && textOf(rows.at(i, 3)) == line.spec)
                line.unit = platform::trimmedText(textOf(rows.at(i, 4)));
}

} // namespace

// save() splits this text at comma plus blank and pairs the names with its values by position.
// Keep the separator exact, and change the order here only together with the row built there.
QString issueColumns(const IssueKind& kind)
{
    return QStringLiteral("编号, 日期, 工地名称, 承包商名称, 品名, 规格, %1, 进度标志, %2, 备注, "
                          "单位, 类别2, 制单人, 单价, 金额, 库房名称")
        .arg(kind.quantityColumn, kind.pickerColumn);
}

// The store, the session and the kind are held by reference, so the objects passed in must outlive
// this one.
IssueStore::IssueStore(Db& db, const common::Session& session, const IssueKind& kind)
    : db_(db), session_(session), kind_(kind), documents_(db, session, issueTable(kind))
{
}

// Reserves nothing: save() writes the number it gets from opening the document, so another issue
// saved in between can make the two differ. The day in the number is the server's, not the
// workstation's.
QString IssueStore::previewNumber()
{
    return common::nextNumber(db_, common::NewDocumentNumber(kind_.table, kind_.prefix), db_.serverToday());
}

// Runs from the header fields to the lines and stops at the first problem. The raw entry is
// judged, before any trimming, so the tests for empty fields have to treat blanks as empty
// themselves.
std::optional<Refusal> IssueStore::checkEntry(const IssueKind& kind, const Issue& r)
{
    const auto refuse = [](const QString& message, const char* field, int line = 0, bool icon = true) {
        return std::optional<Refusal>(Refusal{message, QString::fromUtf8(field), line, icon});
    };
    if (common::isBlank(r.site))
        return refuse(QStringLiteral("工地名称不能为空！"), "site");
    if (common::isBlank(r.department))
        return refuse(kind.departmentRequired, "department");
    if (common::isBlank(r.stage))
        return refuse(QStringLiteral("工程进度不能为空！"), "stage");
    if (common::isBlank(r.picker))
        return refuse(QStringLiteral("领料人不能为空！"), "picker");
    if (r.date.isNull())
        return refuse(QStringLiteral("出库日期不能为空！"), "date");
    if (!r.date.isValid())
        return refuse(QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。"), "date");
    if (auto problem = common::dateProblem(r.date, QStringLiteral("出库日期"), QStringLiteral("date")))
        return problem;
    // Every blank counts, as the message says.
    if (common::characterCount(r.remark) > 100)
        return refuse(QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"), "remark", 0, false);
    // The remark's length was tested just above with a message of its own, so it goes in here with
    // 0 where the others give their column's length.
    if (auto problem = common::firstTextProblem({{r.site, "工地名称", 30, "site"},
                                                 {r.department, "领料部门", 50, "department"},
                                                 {r.stage, "工程进度", 30, "stage"},
                                                 {r.picker, "领料人", kind.pickerLength, "picker"},
                                                 {r.remark, "备注", 0, "remark"}}))
        return problem;
    const auto inUse = [](const IssueLine& line) { return line.inUse(); };
    // Catches an empty grid and a free first row alike, so an issue without lines gets no further
    // and front() is not called on an empty list.
    if (r.lines.empty() || !r.lines.front().inUse())
        return refuse(linesInOrder(1), "lines", 1);
    if (auto gap = common::gapProblem(r.lines, inUse, kLinesInOrder)) {
        gap->message = linesInOrder(gap->line);
        return gap;
    }
    // With gaps refused above, only free lines at the end fall away, and index + 1 is still the
    // row the user sees.
    const std::vector<IssueLine> lines = savedLines(r.lines);
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto problem = lineProblem(kind, lines[i], int(i) + 1))
            return problem;
    // Comes last, once each line is known to have a name and a store; otherwise half-filled lines
    // could be reported as duplicates of each other.
    return duplicateProblem(lines);
}

common::SaveOutcome IssueStore::save(const Issue& entered, const common::Answers& answers)
{
    // Refuses before a transaction is opened, so a plain entry mistake costs no lock.
    if (auto problem = check(entered))
        return common::SaveOutcome::refused(*problem);
    Issue r = normalised(entered);
    return common::saveInTransaction(db_, [&] {
        // The lock and the stored rows come first, so a concurrent delete or
        // save of the same issue waits here and then finds it changed: its
        // lines are never given back twice.
        const common::StoredDocument stored = documents_.open(r.number, r.version, scopeOf(r), {});
        // Must stay ahead of the posting: questions are handed back while no stock row has been
        // touched.
        if (std::optional<common::SaveOutcome> questions = missingStockOutcome(db_, kind_, r.lines, answers))
            return *questions;
        // Comes after the missing-row test, when each line has a row to take its unit from, and
        // before the posting and the insert, so that both see the same unit.
        takeStockUnits(db_, kind_, r.lines);
        common::StockPostingResult posting;
        try {
            // No answers may create a row: a row that vanished since the
            // check above refuses the same way.
            posting = common::repostStockLines(db_, stockLines(kind_, linesOf(kind_, stored.rows)),
                                               stockLines(kind_, r.lines), common::StockRowsToCreate{});
        } catch (const Refused& e) {
            // Thrown on rather than returned, so the save is still abandoned; the only change is
            // the closing sentence about the stock. The refusal points at the grid as a whole,
            // without a row.
            throw Refused(e.text() + u'\n' + kStockFailed, QStringLiteral("lines"));
        }
        std::vector<QVariantList> rows;
        // Values stand in the order of issueColumns(). The maker is taken from the opened document
        // and not from the entry. Quantity and price are cut to 15 significant digits to drop
        // binary noise (0.30000000000000004 becomes 0.3); the amount was already rounded by
        // normalised().
        for (const IssueLine& line : r.lines)
            rows.push_back({stored.number, common::dateValue(r.date), r.site, r.department, line.name, line.spec,
                            common::roundSignificant15(line.quantity), r.stage, r.picker, r.remark, line.unit,
                            line.subclass, stored.maker, common::roundSignificant15(line.price),
                            line.amount, line.storeName});
        common::insertRows(db_, kind_.table, issueColumns(kind_).split(QStringLiteral(", ")), rows);
        return common::SaveOutcome::done(stored.number, 0, posting.notices);
    });
}

std::optional<Issue> IssueStore::load(const QString& number)
{
    const Rows rows = documents_.storedRows(number);
    if (rows.isEmpty())
        return std::nullopt;
    // Header fields are read from the first row, since each line of an issue repeats them.
    auto text = [&](const QString& column) { return textOf(rows.value(0, column)); };
    Issue r;
    r.number = text(QStringLiteral("编号"));
    r.date = common::readDate(rows.value(0, QStringLiteral("日期")));
    r.site = text(QStringLiteral("工地名称"));
    r.department = text(QStringLiteral("承包商名称"));
    r.stage = text(QStringLiteral("进度标志"));
    r.picker = text(kind_.pickerColumn);
    r.remark = text(QStringLiteral("备注"));
    r.maker = text(QStringLiteral("制单人"));
    r.lines = linesOf(kind_, rows);
    // Taken from the very rows that filled the issue, so the version matches what is shown. A
    // second read could pick up someone else's change and let it be overwritten unseen.
    r.version = common::documentVersion(rows);
    return r;
}

// For the window to decide what to offer. save() and remove() do not call it, so it must not be
// taken for the check that guards a write.
bool IssueStore::mayChange(const Issue& issue) const
{
    return platform::trimmedText(issue.maker) == session_.personName || session_.isSuperuser();
}

common::WriteOutcome IssueStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&] {
        const common::StoredDocument stored =
            documents_.open(number, version, common::WriteScope{}, {}, common::FlatDocuments::Purpose::Delete);
        // What goes back to stock comes from the stored rows; the caller supplies only number and
        // version, so unsaved edits on screen have no effect.
        return common::reverseStockLines(db_, stockLines(kind_, linesOf(kind_, stored.rows))).notices;
    });
}

// ------------------------------------------------------------ header lists

QStringList IssueStore::departments(const QString& site)
{
    return common::siteDepartments(db_, session_, site);
}

QStringList IssueStore::stages(const QString& site)
{
    return common::siteStages(db_, site);
}

QStringList IssueStore::pickers(const QString& site, const QString& department)
{
    return common::departmentPeople(db_, session_, site, department);
}

// ------------------------------------------------------------ line lists

namespace {

// The stock rows of a line: the kind's class, the line's store (looked up
// by its name at every read) among the user's.
struct LineCondition {
    // Starts at FROM and ends inside the WHERE clause: callers put their SELECT in front and add
    // further AND conditions behind.
    QString sql;
    QVariantList params;
};

LineCondition lineCondition(const common::Session& session, const IssueKind& kind, const QString& store)
{
    const common::SqlFragment stores = session.storeNoScope();
    LineCondition c;
    c.sql = QStringLiteral(" FROM 材料规格表 WHERE 类别 = ? AND 库房编号 IN (SELECT 编号 FROM 库房信息表 WHERE 名称 = ?) AND") +
            stores.sql;
    // Parameters follow the order of the question marks: class, store, the user's stores, then
    // whatever the caller adds. With a sub-class, lineSpecs() appends the sub-class and then the
    // name, as its SQL does.
    c.params = {kind.category, platform::trimmedText(store)};
    c.params += stores.params;
    return c;
}

void addSubclass(LineCondition& c, const QString& subclass)
{
    // A blank sub-class means no filter here, so the lists offer materials of every sub-class.
    // stockOffer() reads a blank as "the row without one" and therefore does not use this helper.
    if (common::isBlank(subclass))
        return;
    // Bound as text: an empty sub-class is '', never NULL.
    c.sql += QStringLiteral(" AND COALESCE(类别2, '') = ?");
    c.params << (common::isBlank(subclass) ? QStringLiteral("") : platform::trimmedText(subclass));
}

} // namespace

QStringList IssueStore::lineStores()
{
    const common::SqlFragment stores = session_.storeScope();
    return db_.query(QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE") + stores.sql + QStringLiteral(" ORDER BY 编号"),
                     stores.params)
        .texts();
}

QStringList IssueStore::lineSubclasses(const QString& store)
{
    const LineCondition c = lineCondition(session_, kind_, store);
    return db_.query(QStringLiteral("SELECT DISTINCT 类别2") + c.sql + QStringLiteral(" ORDER BY 类别2"), c.params).texts();
}

QStringList IssueStore::lineNames(const QString& store, const QString& subclass)
{
    // The test for quantity leaves out rows at exactly 0 but keeps those below: a material at -5
    // is still offered.
    LineCondition c = lineCondition(session_, kind_, store);
    addSubclass(c, subclass);
    return db_.query(QStringLiteral("SELECT DISTINCT 品名") + c.sql + QStringLiteral(" AND 数量 <> 0 ORDER BY 品名"), c.params)
        .texts();
}

QStringList IssueStore::lineSpecs(const QString& store, const QString& subclass, const QString& name)
{
    LineCondition c = lineCondition(session_, kind_, store);
    addSubclass(c, subclass);
    c.params << platform::trimmedText(name);
    return db_.query(QStringLiteral("SELECT 规格") + c.sql + QStringLiteral(" AND 品名 = ? ORDER BY 规格"), c.params).texts();
}

QStringList IssueStore::lineUnits(const QString& store, const QString& name, const QString& spec)
{
    // No sub-class is asked for, so units from all sub-classes of the material are listed
    // together.
    LineCondition c = lineCondition(session_, kind_, store);
    c.params << platform::trimmedText(name) << platform::trimmedText(spec);
    return db_.query(QStringLiteral("SELECT DISTINCT 单位") + c.sql + QStringLiteral(" AND 品名 = ? AND 规格 = ? ORDER BY 单位"),
                     c.params)
        .texts();
}

std::optional<QString> IssueStore::stockSubclass(const QString& store, const QString& name, const QString& spec)
{
    LineCondition c = lineCondition(session_, kind_, store);
    c.params << platform::trimmedText(name) << platform::trimmedText(spec);
    const QStringList held = db_.query(QStringLiteral("SELECT DISTINCT COALESCE(类别2, '')") + c.sql +
                                           QStringLiteral(" AND 品名 = ? AND 规格 = ? ORDER BY 1"),
                                       c.params)
                                 .texts();
    // A sub-class is offered only when there is no choice to make: rows under A and A give A, rows
    // under A and B give nothing.
    if (held.size() != 1)
        return std::nullopt;
    return held.first();
}

// The row the save will post: an empty sub-class is the row without one.
std::optional<StockOffer> IssueStore::stockOffer(const QString& store, const QString& subclass, const QString& name,
                                                 const QString& spec)
{
    LineCondition c = lineCondition(session_, kind_, store);
    // Bound as text: an empty sub-class is '', never NULL.
    c.sql += QStringLiteral(" AND COALESCE(类别2, '') = ?");
    c.params << (common::isBlank(subclass) ? QStringLiteral("") : platform::trimmedText(subclass));
    c.params << platform::trimmedText(name) << platform::trimmedText(spec);
    // Should several rows match, the one with the lowest 编号 is offered.
    const Rows rows = db_.query(QStringLiteral("SELECT 数量, 单位平均价格") + c.sql +
                                    QStringLiteral(" AND 品名 = ? AND 规格 = ? ORDER BY 编号 LIMIT 1"),
                                c.params);
    if (rows.isEmpty())
        return std::nullopt;
    // A row with nothing on hand still gives an offer, with quantity 0; only a missing row gives
    // nullopt. Callers can tell the two apart.
    return StockOffer{rows.at(0, 0).toDouble(), rows.at(0, 1).toDouble()};
}

} // namespace materials
