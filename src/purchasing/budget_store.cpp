/*
 * Checks, saves, loads, deletes and prints material budgets, and reads budget lines from a
 * spreadsheet. A budget is stored flat: one table row per line, with the date, site, name, remark
 * and maker repeated on each. Saving runs checkEntry first and then, in one transaction, opens the
 * document, inserts the lines and writes the review row; writeLines relies on the checks having
 * passed. Loading joins the rows with their review row and derives from both what the current user
 * may do. The version read by load has to come back to save or remove, which pass it to
 * documents_.open.
 */
#include "purchasing/budget_store.h"

#include "common/flat_document.h"

#include "purchasing/plan_review_rows.h"

#include "common/import_store.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/names.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/line_amounts.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "platform/xlsx.h"
#include "review/review_service.h"

#include <QHash>
#include <QSet>

namespace purchasing {

using common::Refusal;
using common::Refused;
using platform::Db;
using platform::Rows;
using platform::textOf;

namespace {

const QString kNotMaker = QStringLiteral("用户只能修改或删除自己所填写的单据！");
const QString kNumbersUsedUp = QStringLiteral("今天的预算单号已经用完，无法保存！");

const review::ReviewKind& budgetKind()
{
    return review::kindNamed(names::review_kind::kBudget);
}

common::FlatDocumentTable budgetTable()
{
    // The constructor and previewNumber both build from this description, so the preview and the
    // stored documents use the same number series.
    common::FlatDocumentTable t;
    t.table = kBudgetTable;
    t.series = common::NewDocumentNumber(kBudgetTable, kBudgetPrefix);
    t.numbersUsedUp = kNumbersUsedUp;
    t.notMaker = kNotMaker;
    t.rights = &common::rights::kBudget;
    t.makerColumn = QStringLiteral("预算人");
    return t;
}

QString dateText(const QVariant& value)
{
    // Null gives an empty text. So does an invalid date, because QDate::toString returns an empty
    // string for it; budgetReviewOf relies on this for reviews without a date.
    return value.isNull() ? QString() : value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// 规格 and 单位 show "无" when the line has none, numbers 0.
QString textOrNone(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("无") : textOf(value);
}

QString amountText(const QVariant& value)
{
    return common::plainNumber(value.isNull() ? 0.0 : value.toDouble());
}

BudgetReview readReview(Db& db, const QString& number)
{
    // The columns are read by position below: 8 is 状态, where 1 means the review is in effect, and
    // 9 is 级别. Changing the order of this list means changing those indexes too.
    const Rows rows = db.query(QStringLiteral("SELECT 审核状态, 审核状态2, 审核人, 审核人2, 审核日期, 审核日期2, "
                                              "审核意见, 审核意见2, 状态, 级别 FROM 采购计划审核表 WHERE 计划编号 = ?"),
                               {number});
    // A budget without a review row is a normal case and is reported as not reviewed.
    if (rows.isEmpty())
        return budgetReviewOf(false, 0, {}, {}, {}, {}, {}, {}, {}, {}, false);
    const auto at = [&](int c) { return rows.at(0, c); };
    return budgetReviewOf(true, at(9).toInt(), textOf(at(0)), textOf(at(1)), textOf(at(2)), textOf(at(3)),
                          at(4).toDate(), at(5).toDate(), textOf(at(6)), textOf(at(7)), at(8).toInt() == 1);
}

std::optional<Refusal> duplicateLine(const std::vector<BudgetLine>& lines)
{
    QHash<QPair<QString, QString>, int> seen;
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString name = platform::trimmedText(lines[size_t(i)].name);
        const QString spec = platform::trimmedText(lines[size_t(i)].spec);
        if (name.isEmpty() && spec.isEmpty())
            continue;
        if (seen.contains({name, spec}))
            return Refusal(QStringLiteral("材料‘") + name + spec + QStringLiteral("’重复,请检查!"), QStringLiteral("lines"),
                           i + 1);
        seen.insert({name, spec}, i + 1);
    }
    return std::nullopt;
}

// A filled line after an empty one would be dropped by the save.
std::optional<Refusal> gapInLines(const std::vector<BudgetLine>& lines)
{
    const QString message = QStringLiteral("预算明细必须顺序填写不能空行或隔行填写！");
    if (lines.empty() || !lines.front().filled())
        return Refusal(message, QStringLiteral("lines"), 1);
    bool emptySeen = false;
    for (int i = 0; i < int(lines.size()); ++i) {
        const bool filled = lines[size_t(i)].filled();
        if (filled && emptySeen)
            return Refusal(message, QStringLiteral("lines"), i + 1);
        emptySeen = emptySeen || !filled;
    }
    return std::nullopt;
}

std::optional<Refusal> lineProblem(const BudgetLine& l, int line)
{
    // The limit of 80 for 品名 and 规格 also appears in kBudgetBound for the import, so the two belong
    // together.
    if (auto problem = common::firstTextProblem({{l.category, "类别", 30, "lines"},
                                                 {l.subclass, "二级类别", 50, "lines"},
                                                 {l.name, "品名", 80, "lines"},
                                                 {l.spec, "规格", 80, "lines"},
                                                 {l.unit, "单位", 30, "lines"}},
                                                line))
        return problem;
    const QString lines = QStringLiteral("lines");
    // The typed texts are checked before typedFigure turns them into numbers, so that a bad entry
    // is reported and not calculated with.
    if (auto problem = common::typedInputProblem({common::typedNumberField(l.quantity, "预算数量", lines),
                                                  common::typedNumberField(l.price, "预算单价", lines),
                                                  common::typedNumberField(l.amount, "预算金额", lines)},
                                                 line))
        return problem;
    const double quantity = common::typedFigure(l.quantity);
    const double price = common::typedFigure(l.price);
    const double amount = common::typedFigure(l.amount);
    const std::pair<double, const char*> numbers[] = {{quantity, "预算数量"}, {price, "预算单价"}, {amount, "预算金额"}};
    for (const auto& [value, caption] : numbers)
        if (auto problem = common::numberProblem(value, QString::fromUtf8(caption), QStringLiteral("lines"), line))
            return problem;
    // Runs last because it looks at quantity, price and amount together, after each has been
    // accepted on its own.
    return common::amountProblem(quantity, price, amount, QStringLiteral("lines"), line, QStringLiteral("预算金额"));
}

std::optional<Refusal> linesProblem(const std::vector<BudgetLine>& lines)
{
    // Checks the same lines that writeLines stores, and the line number reported equals the 序号 a
    // line gets there.
    const std::vector<BudgetLine> saved = savedLines(lines);
    for (int i = 0; i < int(saved.size()); ++i)
        if (auto problem = lineProblem(saved[size_t(i)], i + 1))
            return problem;
    return std::nullopt;
}

// A budget writes to its site only: it moves no stock.
common::WriteScope writeScope(const Budget& b)
{
    return {.site = b.site, .siteField = QStringLiteral("site")};
}

} // namespace

std::vector<BudgetLine> savedLines(const std::vector<BudgetLine>& lines)
{
    std::vector<BudgetLine> saved;
    for (const BudgetLine& line : lines) {
        // Stops at the first unfilled line instead of skipping it, so the line numbers keep
        // matching what the user sees. Filled, empty, filled would give one line; gapInLines
        // refuses that input before a save gets here.
        if (!line.filled())
            break;
        saved.push_back(line);
    }
    return saved;
}

bool budgetPassed(const QString& stateText)
{
    // These are the texts budgetReviewOf puts together: the bare state for one level, or the state
    // with a level prefix for two. A two-level budget therefore counts as passed from its first
    // approval on. The comparison is exact, so a changed prefix there must be changed here.
    return stateText == QStringLiteral("通过") || stateText == QStringLiteral("一级审核通过")
        || stateText == QStringLiteral("二级审核通过");
}

BudgetReview budgetReviewOf(bool hasRow, int level, const QString& state1, const QString& state2,
                            const QString& reviewer1, const QString& reviewer2, const QDate& date1,
                            const QDate& date2, const QString& opinion1, const QString& opinion2, bool effective)
{
    BudgetReview r;
    r.hasRow = hasRow;
    // Without a review row a budget is never in effect, whatever the caller passes.
    r.effective = hasRow && effective;
    if (!hasRow) {
        r.stateText = review::kNotReviewed;
        return r;
    }
    const auto first = [&](const QString& prefix) {
        r.stateText = prefix + state1;
        r.reviewer = reviewer1;
        r.reviewDate = dateText(date1);
        r.opinion = opinion1;
    };
    if (level == 1) {
        first({});
    } else if (level == 2) {
        // With two levels, the first is shown while it has been decided and the second is still
        // open: state1 "通过" then reads "一级审核通过". Otherwise the second level is shown, also when
        // neither has been decided. A level other than 1 or 2 leaves the texts at their defaults.
        if (platform::trimmedText(state1) != review::kNotReviewed
            && platform::trimmedText(state2) == review::kNotReviewed) {
            first(QStringLiteral("一级审核"));
        } else {
            r.stateText = QStringLiteral("二级审核") + state2;
            r.reviewer = reviewer2;
            r.reviewDate = dateText(date2);
            r.opinion = opinion2;
        }
    }
    return r;
}

BudgetRights budgetRights(const QString& maker, const BudgetReview& review, const common::Session& session)
{
    BudgetRights rights;
    rights.canPrint = review.effective;
    // Changing needs the maker or a superuser, and a budget that has not passed. Approval locks
    // out the superuser as well. Printing depends on the review being in effect, not on who asks.
    rights.canChange = (platform::trimmedText(maker) == session.personName || session.isSuperuser())
                       && !budgetPassed(review.stateText);
    return rights;
}

BudgetStore::BudgetStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, budgetTable())
{
}

std::optional<LoadedBudget> BudgetStore::load(const QString& numberText)
{
    const QString number = platform::trimmedText(numberText);
    const Rows rows = documents_.storedRows(number);
    if (rows.isEmpty())
        return std::nullopt;
    LoadedBudget loaded;
    Budget& b = loaded.budget;
    // The header fields are read from row 0, since writeLines repeats them on every row of the
    // budget.
    b.number = number;
    b.date = dateText(rows.value(0, QStringLiteral("日期")));
    b.site = textOf(rows.value(0, QStringLiteral("工地名称")));
    b.name = textOf(rows.value(0, QStringLiteral("预算名称")));
    b.maker = textOf(rows.value(0, QStringLiteral("预算人")));
    b.remark = textOf(rows.value(0, QStringLiteral("备注")));
    b.version = common::documentVersion(rows);
    for (int r = 0; r < rows.size(); ++r) {
        const auto v = [&](const char* column) { return rows.value(r, QString::fromUtf8(column)); };
        // The order follows the members of BudgetLine. Figures become text here because the lines
        // hold what a user types; null figures read as 0.
        b.lines.push_back({textOf(v("类别")), textOf(v("类别2")), textOf(v("品名")), textOrNone(v("规格")),
                           textOrNone(v("单位")), amountText(v("预算数量")), amountText(v("预算单价")),
                           amountText(v("预算金额"))});
    }
    loaded.review = readReview(db_, number);
    // Must follow readReview, because the rights depend on the review state as well as the maker.
    loaded.rights = budgetRights(b.maker, loaded.review, session_);
    return loaded;
}

QString BudgetStore::previewNumber()
{
    // A preview that stores nothing. The number a budget finally gets is the one documents_.open
    // returns in save, so this one should not be treated as assigned.
    return common::nextNumber(db_, budgetTable().series, db_.serverToday());
}

// Returns the first problem found, or nothing when the budget can be saved. The budget is not
// const because a blank remark is filled in on the way.
std::optional<Refusal> BudgetStore::checkEntry(Budget& b) const
{
    if (common::isBlank(b.site))
        return Refusal(QStringLiteral("项目或工地名称不能为空！"), QStringLiteral("site"));
    if (common::isBlank(b.date))
        return Refusal(QStringLiteral("预算日期不能为空！"), QStringLiteral("date"));
    const std::optional<QDate> date = common::recognisedDate(platform::trimmedText(b.date));
    if (!date)
        return Refusal(QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。"), QStringLiteral("date"));
    if (auto problem = common::dateProblem(*date, QStringLiteral("预算日期"), QStringLiteral("date")))
        return problem;
    // Has to run before linesProblem, which looks no further than the first unfilled line and
    // would miss a bad line behind a gap.
    if (auto gap = gapInLines(b.lines))
        return gap;
    if (common::isBlank(b.remark))
        b.remark = QStringLiteral("无");
    // 100 characters pass and 101 are refused. Standing before the general text check gives an
    // overlong remark this message of its own.
    if (common::characterCount(b.remark) > 100)
        return Refusal(QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"),
                       QStringLiteral("remark"), 0, false);
    if (auto problem = common::firstTextProblem({{b.site, "工地名称", 50, "site"},
                                                 {b.name, "预算名称", 50, "name"},
                                                 {b.remark, "备注", 100, "remark"}}))
        return problem;
    if (auto problem = linesProblem(b.lines))
        return problem;
    return duplicateLine(b.lines);
}

common::SaveOutcome BudgetStore::save(Budget b)
{
    // Runs on the method's own copy of the budget, so the remark filled in by the check is what
    // gets stored while the caller's object stays as it was.
    if (auto problem = checkEntry(b))
        return common::SaveOutcome::refused(*problem);
    return common::saveInTransaction(db_, [&] {
        review::ReviewService reviews(db_, session_);
        const int level = reviews.levelAtSave(budgetKind(), platform::trimmedText(b.site));
        // Opening comes before the writes, so the version and the review guard are dealt with
        // while nothing has been inserted yet. The lines then use the number and maker it returns,
        // not b.number and b.maker.
        const common::StoredDocument stored =
            documents_.open(b.number, b.version, writeScope(b), reviewRowGuard(budgetKind(), session_));
        writeLines(b, stored.number, stored.maker);
        writeReviewRowAtSave(db_, session_, budgetKind(), stored.number, level);
        return common::SaveOutcome::done(stored.number, review::ReviewService::columnsAtSave(budgetKind(), level).level);
    });
}

void BudgetStore::writeLines(const Budget& b, const QString& number, const QString& maker)
{
    // The optional is dereferenced without a test, so the date must already have passed
    // checkEntry. It is stored in ISO form whatever accepted form was typed.
    const QString date = common::recognisedDate(platform::trimmedText(b.date))->toString(Qt::ISODate);
    const std::vector<BudgetLine> lines = savedLines(b.lines);
    std::vector<QVariantList> rows;
    for (int i = 0; i < int(lines.size()); ++i) {
        const BudgetLine& l = lines[size_t(i)];
        // The 15 values stand in the order of the column names passed to insertRows below; a new
        // column has to go into both at the same place. 序号 counts from 1.
        rows.push_back({number, date, platform::trimmedText(b.site), platform::trimmedText(b.name), i + 1,
                        platform::trimmedText(l.category), l.subclass, platform::trimmedText(l.name),
                        platform::trimmedText(l.spec), platform::trimmedText(l.unit), common::typedFigure(l.quantity),
                        common::typedFigure(l.price), common::typedFigure(l.amount), platform::trimmedText(b.remark),
                        maker});
    }
    common::insertRows(db_, QStringLiteral("材料预算表"),
                       QStringLiteral("编号, 日期, 工地名称, 预算名称, 序号, 类别, 类别2, 品名, 规格, 单位, 预算数量, 预算单价, "
                                      "预算金额, 备注, 预算人")
                           .split(QStringLiteral(", ")),
                       rows);
}

common::WriteOutcome BudgetStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&] {
        // The delete goes through the same version and review guard as a save. The review row is
        // removed in the same transaction, so a failure does not leave the budget without its
        // review or the reverse.
        documents_.open(number, version, {}, reviewRowGuard(budgetKind(), session_),
                        common::FlatDocuments::Purpose::Delete);
        deleteReviewRow(db_, number);
        return QStringList();
    });
}

bool BudgetStore::fillPrintTable(const QString& number, bool withReview)
{
    // An unknown number returns false before the work table is touched.
    const std::optional<LoadedBudget> loaded = load(number);
    if (!loaded)
        return false;
    common::WorkTable table(db_, session_);
    QList<common::WorkColumn> extra;
    if (withReview)
        extra = {{QStringLiteral("审核状态"), common::WorkColumnType::Text, 20},
                 {QStringLiteral("审核人"), common::WorkColumnType::Text, 20},
                 {QStringLiteral("审核日期"), common::WorkColumnType::Date},
                 {QStringLiteral("审核意见"), common::WorkColumnType::Text, 200}};
    // The four review columns do not belong to the budget table, so they are added to the copy
    // when the print shows the review. The insert below must name them under the same condition.
    table.createEmptyCopy(kBudgetTable, extra);
    const Budget& b = loaded->budget;
    const BudgetReview& r = loaded->review;
    platform::Transaction t(db_);
    for (int i = 0; i < int(b.lines.size()); ++i) {
        const BudgetLine& l = b.lines[size_t(i)];
        // Figures go back from text to numbers for the report, with 0 where a text gives no
        // number.
        QVariantList values{b.number, b.date, b.site, b.name, i + 1, l.category, l.subclass, l.name, l.spec, l.unit,
                            common::typedNumber(l.quantity).value_or(0), common::typedNumber(l.price).value_or(0),
                            common::typedNumber(l.amount).value_or(0), b.remark, b.maker};
        QString columns = QStringLiteral("编号, 日期, 工地名称, 预算名称, 序号, 类别, 类别2, 品名, 规格, 单位, 预算数量, 预算单价, "
                                         "预算金额, 备注, 预算人");
        if (withReview) {
            columns += QStringLiteral(", 审核状态, 审核人, 审核日期, 审核意见");
            // A missing review date is bound as a null of date type, since the column is a date
            // and an empty text is not one. Review values repeat on every printed line, like the
            // header fields.
            values << r.stateText << r.reviewer
                   << (r.reviewDate.isEmpty() ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(r.reviewDate))
                   << r.opinion;
        }
        // A table name cannot be bound as a parameter, so it goes through checkedIdentifier into
        // the statement text; the values themselves are bound.
        db_.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                     .arg(Db::checkedIdentifier(table.name()), columns,
                          platform::placeholders(values.size())),
                 values);
    }
    t.commit();
    return true;
}

QStringList BudgetStore::subclasses(const QString& category)
{
    // Null sub-classes are left out, and DISTINCT gives one entry per name although many specs may
    // share it.
    return db_.query(QStringLiteral("SELECT DISTINCT 类别2 FROM 材料规格表 WHERE 类别 = ? AND 类别2 IS NOT NULL ORDER BY 类别2"),
                     {category})
        .texts();
}

namespace {

QString sheetText(const QVariantList& row, int column)
{
    // QList::value gives an empty variant when the row is shorter than the column asked for, so
    // short rows need no test of their own.
    return common::importCellText(row.value(column));
}


} // namespace

// The columns up to 预算金额; 品名 and 规格 are the longest texts.
constexpr common::ImportBound kBudgetBound{9, 80};

std::optional<std::vector<BudgetLine>> readBudgetSheet(const QString& path, QString* problem)
{
    const std::optional<platform::xlsx::Sheet> sheet = common::readImportSheet(path, kBudgetSheet, kBudgetBound, problem);
    if (!sheet)
        return std::nullopt;
    std::vector<BudgetLine> lines;
    // Row 0 holds the headings and is skipped. A sheet with nothing below it gives an empty list,
    // which differs from the nullopt of a failed read.
    for (size_t r = 1; r < sheet->rows.size(); ++r) {
        const QVariantList& row = sheet->rows[r];
        // The first row without a class ends the import, so notes or sums further down are not
        // read.
        if (sheetText(row, 1).isEmpty())
            break;
        QString figures[3];
        for (const auto& [i, caption] : {std::pair{0, "预算数量"}, std::pair{1, "预算单价"}, std::pair{2, "预算金额"}}) {
            // Columns 6, 7 and 8 hold the figures. One unreadable figure rejects the whole sheet:
            // at r = 4 and i = 1 the message names row 5, counted from 1 as a spreadsheet does,
            // and 预算单价.
            const std::optional<QString> figure = common::importCellFigure(row.value(6 + i));
            if (!figure) {
                if (problem)
                    *problem = common::kImportNotAFigure.arg(r + 1).arg(QString::fromUtf8(caption));
                return std::nullopt;
            }
            figures[i] = *figure;
        }
        // Column 0 is not read. Lengths, duplicates and amounts are not checked here; that is left
        // to checkEntry when the budget is saved.
        lines.push_back({sheetText(row, 1), sheetText(row, 2), sheetText(row, 3), sheetText(row, 4), sheetText(row, 5),
                         figures[0], figures[1], figures[2]});
    }
    return lines;
}

} // namespace purchasing
