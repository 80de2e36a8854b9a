/*
 * Keeps purchase plans in the database: it checks an entered plan, writes it as one row per line
 * plus a review row, reads it back and deletes it. A save goes through checkEntry, then
 * normalised, then a transaction that opens the stored document, guards lines that receipts cite
 * and inserts the new rows. Refusals found before the transaction are returned, while those found
 * inside it are thrown as Refused. The version that load computes has to come back with save or
 * remove, because documents_.open receives it. The document settings from planTable are shared by
 * all these steps through documents_.
 */
#include "purchasing/purchase_plan_store.h"

#include "common/flat_document.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/names.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/line_amounts.h"
#include "common/text_checks.h"
#include "materials/receipt_posting.h"
#include "platform/db/db.h"
#include "materials/plan_receipts.h"
#include "review/review_service.h"

#include <algorithm>

namespace purchasing {

using common::Refusal;
using common::Refused;
using platform::Db;
using platform::Rows;
using platform::textOf;

namespace {

// save splits this text at comma plus blank and pairs the names with its values by position, so
// the order here must match the row built there and the separator must stay exactly the same.
const QString kColumns = QStringLiteral(
    "编号, 日期, 工地名称, 计划名称, 物资类别, 序号, 品名, 规格, 单位, 数量, 计划单价, 计划金额, 备注, 计划人, 类别2");

const review::ReviewKind& planKind()
{
    return review::kindNamed(names::review_kind::kPurchasePlan);
}

// Describes to FlatDocuments how a plan is numbered, whose name owns it and which right covers it.
// previewNumber builds the same number series from the same two constants, so a change to one
// belongs in both.
common::FlatDocumentTable planTable()
{
    common::FlatDocumentTable table;
    table.table = kPlanTable;
    table.series = common::NewDocumentNumber(kPlanTable, kPlanPrefix);
    table.numbersUsedUp = QStringLiteral("今天的计划单号已经用完，无法保存！");
    table.notMaker = kNotPlanMaker;
    table.rights = &common::rights::kPurchasePlan;
    table.makerColumn = QStringLiteral("计划人");
    return table;
}

// A plan writes to its site only: it moves no stock.
common::WriteScope writeScope(const PurchasePlan& p)
{
    return {.site = p.site, .siteField = QStringLiteral("site")};
}

// Decides what counts as a free line: only 品名 matters, so a row holding just a 规格 or a quantity is
// still free.
bool hasName(const PlanLine& line)
{
    return !common::isBlank(line.name);
}

// With the names 钉子, blank, 水泥 this gives 钉子 alone. checkEntry refuses such a gap first, so in a
// save nothing typed is dropped silently here.
std::vector<PlanLine> savedLines(const std::vector<PlanLine>& lines)
{
    return common::linesBeforeFirstFree(lines, hasName);
}

// Texts are stored trimmed, except 规格, which is kept as typed: receipts
// match a plan line on it as stored.
PurchasePlan normalised(const PurchasePlan& in)
{
    PurchasePlan p = in;
    for (QString* text : {&p.number, &p.planName, &p.maker, &p.remark, &p.site, &p.category})
        *text = platform::trimmedText(*text);
    // Tested after the trimming, so a remark made of blanks alone also becomes 无.
    if (p.remark.isEmpty())
        p.remark = QStringLiteral("无");
    // Cut from the untrimmed input with the same rule checkEntry uses, so the lines stored are the
    // lines that were checked.
    p.lines = savedLines(in.lines);
    for (PlanLine& line : p.lines)
        for (QString* text : {&line.name, &line.unit, &line.subclass})
            *text = platform::trimmedText(*text);
    return p;
}

// Returns an optional so that the checks can pass it straight on. The line counts from 1, and 0
// stands for a refusal that belongs to a header field.
std::optional<Refusal> refuse(const QString& message, const char* field, int line = 0, bool icon = true)
{
    return Refusal{message, QString::fromUtf8(field), line, icon};
}

// Returns the first problem of one line, with row counted from 1 for the message. The three
// numbers are checked before amountProblem compares them, so the product is worked out on figures
// that already passed.
std::optional<Refusal> lineProblem(const PlanLine& line, int row)
{
    const std::pair<double, const char*> numbers[] = {
        {line.quantity, "计划数量"}, {line.price, "单价"}, {line.amount, "金额"}};
    for (const auto& [value, caption] : numbers)
        if (auto problem = common::numberProblem(value, QString::fromUtf8(caption), QStringLiteral("lines"), row))
            return problem;
    if (auto problem = common::firstTextProblem(
            {{line.name, "品名", 16}, {line.spec, "规格", 80}, {line.unit, "单位", 30}, {line.subclass, "二级类别", 15}}, row))
        return problem;
    return common::amountProblem(line.quantity, line.price, line.amount, QStringLiteral("lines"), row, QStringLiteral("金额"));
}

// Two lines with the same 品名 and 规格 (trimmed) would be two answers to
// one receipt line. The pair is compared, not its joined text: 钉子 of
// 规格 50mm is another material than 钉子5 of 规格 0mm. The message shows
// them run together.
std::optional<Refusal> duplicateProblem(const std::vector<PlanLine>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::pair key{platform::trimmedText(lines[i].name), platform::trimmedText(lines[i].spec)};
        if (key.first.isEmpty() && key.second.isEmpty())
            continue;
        for (size_t j = i + 1; j < lines.size(); ++j)
            if (std::pair{platform::trimmedText(lines[j].name), platform::trimmedText(lines[j].spec)} == key)
                return refuse(QStringLiteral("材料‘%1’重复,请检查!").arg(key.first + key.second), "lines", int(j) + 1);
    }
    return std::nullopt;
}

// Turns one stored row into a line. keepCitedLines and load both read rows through it, so they see
// the same texts and figures.
PlanLine lineFrom(const Rows& rows, int i)
{
    PlanLine line;
    line.name = textOf(rows.value(i, QStringLiteral("品名")));
    line.spec = textOf(rows.value(i, QStringLiteral("规格")));
    line.unit = textOf(rows.value(i, QStringLiteral("单位")));
    line.quantity = rows.value(i, QStringLiteral("数量")).toDouble();
    line.price = rows.value(i, QStringLiteral("计划单价")).toDouble();
    line.amount = rows.value(i, QStringLiteral("计划金额")).toDouble();
    line.subclass = textOf(rows.value(i, QStringLiteral("类别2")));
    return line;
}

// Receipts and direct deliveries name the plan they were drawn from (and
// the line by 品名 and 规格 when `line` is given).
bool planCited(Db& db, const QString& number, const PlanLine* line = nullptr)
{
    // Number, name and spec are bound as parameters. Only the table names, which come from the
    // fixed list below, and the condition text built here are put into the SQL itself.
    QString condition = QStringLiteral("计划编号 = ?");
    QVariantList params = {number};
    if (line) {
        condition += QStringLiteral(" AND 品名 = ? AND 规格 = ?");
        params << platform::trimmedText(line->name) << platform::trimmedText(line->spec);
    }
    // The search stops at the first table with a match; one citing row is enough.
    for (const char* table : {"材料入库表", "大材直进直出表", "零星材料入库表", "零星材料直进直出表"})
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QString::fromUtf8(table), condition), params)
                .toInt()
            > 0)
            return true;
    return false;
}

// A stored line that receipts cite keeps its place in the plan: dropping it
// (or changing its 品名 or 规格) would leave those receipts citing nothing.
void keepCitedLines(Db& db, const QString& number, const Rows& stored, const std::vector<PlanLine>& lines)
{
    // The database is asked only about stored lines that the new plan lacks. If 钉子 50mm becomes 钉子
    // 60mm, the old pair has no match, and one receipt citing it stops the save. Changed
    // quantities, prices or units pass, since they are not part of the comparison.
    for (int i = 0; i < stored.size(); ++i) {
        const PlanLine old = lineFrom(stored, i);
        const bool kept = std::any_of(lines.begin(), lines.end(), [&](const PlanLine& line) {
            return platform::trimmedText(line.name) == platform::trimmedText(old.name)
                   && platform::trimmedText(line.spec) == platform::trimmedText(old.spec);
        });
        if (!kept && planCited(db, number, &old))
            throw Refused(kCitedLine, QStringLiteral("lines"));
    }
}

} // namespace

PurchasePlanStore::PurchasePlanStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, planTable())
{
}

// Computes the next number for today's server date without writing anything, so two users can be
// shown the same one. The number that counts is the one save gets from documents_.open.
QString PurchasePlanStore::previewNumber()
{
    return common::nextNumber(db_, common::NewDocumentNumber(kPlanTable, kPlanPrefix), db_.serverToday());
}

// Returns only the first problem. It works on the text as entered, before normalised trims it, and
// needs no store object, so the window can call it on its own.
std::optional<Refusal> PurchasePlanStore::checkEntry(const PurchasePlan& p)
{
    if (common::isBlank(p.site))
        return refuse(QStringLiteral("项目或工地名称不能为空！"), "site");
    if (common::isBlank(p.category))
        return refuse(QStringLiteral("采购物资类别不能为空！"), "category");
    if (p.date.isNull())
        return refuse(QStringLiteral("入库日期不能为空！"), "date");
    if (!p.date.isValid())
        return refuse(QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。"), "date");
    if (auto problem = common::dateProblem(p.date, QStringLiteral("计划日期"), QStringLiteral("date")))
        return problem;
    if (p.lines.empty() || !hasName(p.lines.front()))
        return refuse(kNoLines, "lines", 1);
    // A line typed below a free one would be left out without a word.
    if (auto problem = common::gapProblem(p.lines, hasName, kNoLines))
        return problem;
    // Every blank counts, as the message says.
    if (common::characterCount(p.remark) > 100)
        return refuse(QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"), "remark", 0, false);
    if (auto problem = common::firstTextProblem({{p.site, "工地(项目)名称", 30, "site"},
                                                 {p.category, "采购材料类别", 10, "category"},
                                                 {p.planName, "计划名称", 30, "planName"},
                                                 {p.maker, "计划人", 15, "maker"},
                                                 {p.remark, "备注", 100, "remark"}}))
        return problem;
    // From here on only the lines that would be stored are checked, and row counts them from 1 as
    // the user sees them.
    const std::vector<PlanLine> lines = savedLines(p.lines);
    int row = 0;
    for (const PlanLine& line : lines)
        if (auto problem = lineProblem(line, ++row))
            return problem;
    return duplicateProblem(lines);
}

// Asks the review service afresh on each call; save and display both use it, so the level can
// differ between showing a plan and saving it.
int PurchasePlanStore::siteLevel(const QString& site)
{
    return review::ReviewService(db_, session_).levelAtSave(planKind(), site);
}

// Repeats the entry checks whatever the caller did before, then does all reading and writing in
// one transaction, so the old lines, new lines and review row change together.
common::SaveOutcome PurchasePlanStore::save(const PurchasePlan& entered)
{
    if (auto problem = checkEntry(entered))
        return common::SaveOutcome::refused(*problem);
    const PurchasePlan p = normalised(entered);
    return common::saveInTransaction(db_, [&] {
        // Read once, because the same level goes into the review row and into the outcome reported
        // to the user.
        const int level = siteLevel(p.site);
        const common::StoredDocument stored =
            documents_.open(p.number, p.version, writeScope(p), reviewRowGuard(planKind(), session_));
        // Has to come before the insert, as it compares the rows handed back by open with the new
        // lines. A Refused thrown here leaves the transaction before any new line is written.
        // Without stored rows the loop does nothing.
        keepCitedLines(db_, stored.number, stored.rows, p.lines);
        int serial = 0;
        std::vector<QVariantList> rows;
        // Each row repeats the header. Number and maker are taken from the opened document rather
        // than from the entry, so a differing maker in the plan passed in is not stored. The
        // serial restarts at 1, which closes the numbering after a deleted line.
        for (const PlanLine& line : p.lines)
            rows.push_back({stored.number, common::dateValue(p.date), p.site, p.planName, p.category, ++serial,
                            line.name, line.spec, line.unit, common::roundSignificant15(line.quantity),
                            common::roundSignificant15(line.price), common::roundSignificant15(line.amount), p.remark,
                            stored.maker, line.subclass});
        common::insertRows(db_, QStringLiteral("采购计划表"), kColumns.split(QStringLiteral(", ")), rows);
        writeReviewRowAtSave(db_, session_, planKind(), stored.number, level);
        return common::SaveOutcome::done(stored.number, level);
    });
}

// Deletes the plan and its review row in one transaction. Refusals leave as exceptions; the empty
// list returned at the end carries no further message.
common::WriteOutcome PurchasePlanStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&]() -> QStringList {
        const QString plan = platform::trimmedText(number);
        // Read under the plan's lock: a receipt saved meanwhile waits or counts.
        db_.lockDocument(kPlanTable, plan);
        if (planCited(db_, plan))
            throw Refused(kCitedPlan);
        // Opening for Delete gets the version and the review guard, just as a save does. It comes
        // before the review row is removed, so the guard still has that row to look at.
        documents_.open(plan, version, {}, reviewRowGuard(planKind(), session_), common::FlatDocuments::Purpose::Delete);
        deleteReviewRow(db_, plan);
        review::ReviewService(db_, session_).afterDelete(planKind(), {plan}, reviewEffects(planKind()));
        return {};
    });
}

// Builds a line from name and spec alone, since planCited looks at nothing else of it.
bool PurchasePlanStore::lineCited(const QString& number, const QString& name, const QString& spec)
{
    const PlanLine line{.name = name, .spec = spec};
    return planCited(db_, platform::trimmedText(number), &line);
}

std::optional<double> PurchasePlanStore::lastPurchasePrice(const QString& category, const QString& name,
                                                           const QString& spec, const QDate& onOrBefore)
{
    // The category selects the receipt table, and only the first of the two sources is asked. No
    // table or an invalid day gives no price, before the database is touched.
    const QString table = materials::receiptSources(platform::trimmedText(category)).first.table;
    if (table.isEmpty() || !onOrBefore.isValid())
        return std::nullopt;
    db_.ensureConnection();
    return materials::lastPriceOnOrBefore(db_, table, name, spec, onOrBefore);
}

// Returns nullopt when no row carries the number. The header is taken from the first row, which is
// enough because save writes the same header to each row.
std::optional<PurchasePlan> PurchasePlanStore::load(const QString& number)
{
    const Rows rows = documents_.storedRows(number);
    if (rows.isEmpty())
        return std::nullopt;
    PurchasePlan p;
    const auto text = [&](const char* column) { return textOf(rows.value(0, QString::fromUtf8(column))); };
    p.number = platform::trimmedText(text("编号"));
    p.planName = text("计划名称");
    p.date = common::readDate(rows.value(0, QStringLiteral("日期")));
    p.maker = text("计划人");
    p.remark = text("备注");
    p.site = text("工地名称");
    p.category = text("物资类别");
    for (int i = 0; i < rows.size(); ++i)
        p.lines.push_back(lineFrom(rows, i));
    // Computed over all the rows just read, so it stands for the plan as the caller sees it.
    p.version = common::documentVersion(rows);
    return p;
}

// Works out what the window may offer for a plan. It only informs the display: save and remove
// apply their own guard when they write.
PlanDisplay PurchasePlanStore::display(const PurchasePlan& p)
{
    PlanDisplay d;
    d.siteLevel = siteLevel(p.site);
    const ReviewRow row = readReviewRow(db_, p.number);
    // At level 0 the review text stays empty even if a review row exists.
    if (d.siteLevel > 0)
        d.review = reviewText(row);
    const bool mine = platform::trimmedText(p.maker) == session_.personName || session_.isSuperuser();
    // The store refuses a passed plan whatever the site's level is now.
    const bool passed = row.state1 == review::kPassed || row.state2 == review::kPassed;
    // A pass at either level is enough to block changes. If state1 is kPassed and state2 is not,
    // passed is true and even the superuser gets canChange false.
    d.canChange = mine && !passed && !reviewTextPassed(d.review.state);
    // The stored row says whether the plan took effect, whatever the site's
    // level is now; a plan without a review row follows the site's level.
    d.canPrint = row.found ? row.effective : d.siteLevel == 0;
    return d;
}

} // namespace purchasing
