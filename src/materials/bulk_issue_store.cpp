#include "materials/bulk_issue_store.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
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

// Columns of one stored line, in the order the save writes them.
const QString kColumns = QStringLiteral("编号, 日期, 工地名称, 承包商名称, 品名, 规格, 总量, 进度标志, 提货人姓名, 备注, "
                                        "单位, 类别2, 制单人, 单价, 金额, 库房名称");

QString linesInOrder(int row)
{
    return QStringLiteral("第%1行：").arg(row) + kLinesInOrder;
}

common::FlatDocumentTable issueTable()
{
    common::FlatDocumentTable table;
    table.table = kIssueTable;
    table.series = common::NewDocumentNumber(kIssueTable, kIssuePrefix);
    table.numbersUsedUp = QStringLiteral("今天的出库单号已经用完，无法保存！");
    table.notMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该出库单！");
    return table;
}

std::vector<BulkIssueLine> savedLines(const std::vector<BulkIssueLine>& lines)
{
    return common::linesBeforeFirstFree(lines, [](const BulkIssueLine& line) { return line.inUse(); });
}

// Texts are stored trimmed; the remark keeps its inner blanks.
BulkIssue normalised(const BulkIssue& in)
{
    BulkIssue r = in;
    for (QString* text : {&r.number, &r.site, &r.department, &r.stage, &r.picker, &r.remark, &r.maker})
        *text = text->trimmed();
    r.lines = savedLines(in.lines);
    for (BulkIssueLine& line : r.lines)
        for (QString* text : {&line.storeName, &line.subclass, &line.name, &line.spec, &line.unit})
            *text = text->trimmed();
    return r;
}

common::StockLine stockLine(const BulkIssueLine& line)
{
    common::StockLine s;
    s.op = common::StockOp::Issue;
    s.category = kIssueCategory;
    s.name = line.name;
    s.spec = line.spec;
    s.storeName = line.storeName;
    s.quantity = line.quantity;
    s.amount = line.amount;
    s.unit = line.unit;
    s.subclass = line.subclass;
    return s;
}

std::vector<common::StockLine> stockLines(const std::vector<BulkIssueLine>& lines)
{
    std::vector<common::StockLine> result;
    for (const BulkIssueLine& line : lines)
        result.push_back(stockLine(line));
    return result;
}

std::vector<BulkIssueLine> linesOf(const Rows& rows)
{
    std::vector<BulkIssueLine> lines;
    for (int i = 0; i < rows.size(); ++i) {
        BulkIssueLine line;
        line.storeName = textOf(rows.value(i, QStringLiteral("库房名称")));
        line.subclass = textOf(rows.value(i, QStringLiteral("类别2")));
        line.name = textOf(rows.value(i, QStringLiteral("品名")));
        line.spec = textOf(rows.value(i, QStringLiteral("规格")));
        line.unit = textOf(rows.value(i, QStringLiteral("单位")));
        line.quantity = rows.value(i, QStringLiteral("总量")).toDouble();
        line.price = rows.value(i, QStringLiteral("单价")).toDouble();
        line.amount = rows.value(i, QStringLiteral("金额")).toDouble();
        lines.push_back(line);
    }
    return lines;
}

std::optional<Refusal> lineProblem(const BulkIssueLine& line, int row)
{
    if (line.name.trimmed().isEmpty())
        return Refusal{linesInOrder(row), QStringLiteral("lines"), row, true};
    if (line.storeName.trimmed().isEmpty())
        return Refusal{QStringLiteral("第%1行：列表中应选择库房名称，请检查！").arg(row), QStringLiteral("lines"), row, false};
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
    return common::firstTextProblem({{line.storeName, "库房名称", 50},
                                     {line.subclass, "二级类别", 50},
                                     {line.name, "品名", 80},
                                     {line.spec, "规格", 80},
                                     {line.unit, "单位", 30}},
                                    row);
}

// A material stands once per store: the key is store, name and
// 规格 run together, as the message shows it.
std::optional<Refusal> duplicateProblem(const std::vector<BulkIssueLine>& lines)
{
    QSet<QString> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        const BulkIssueLine& line = lines[i];
        const QString key = line.storeName.trimmed() + line.name.trimmed() + line.spec.trimmed();
        if (seen.contains(key))
            return Refusal{QStringLiteral("材料‘%1’重复,请检查!").arg(key), QStringLiteral("lines"), int(i) + 1, true};
        seen.insert(key);
    }
    return std::nullopt;
}

// Every line's store and stock row must be there: an issue never creates a
// stock row, and a line that cannot be posted refuses the whole save,
// naming the line. Inside the save's transaction, before anything is
// posted.
void refuseMissingStock(Db& db, const std::vector<BulkIssueLine>& lines)
{
    QStringList names;
    for (const BulkIssueLine& line : lines)
        names << line.storeName;
    names.removeDuplicates();
    const QString marks = QStringList(int(names.size()), QStringLiteral("?")).join(u',');
    QVariantList params;
    for (const QString& name : names)
        params << name;
    const QSet<QString> known = [&] {
        const QStringList found =
            db.query(QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE 名称 IN (%1) ORDER BY 名称").arg(marks), params)
                .texts();
        return QSet<QString>(found.begin(), found.end());
    }();
    for (size_t i = 0; i < lines.size(); ++i)
        if (!known.contains(lines[i].storeName))
            throw Refused(QStringLiteral("第%1行：%2不存在，请检查！\n").arg(int(i) + 1).arg(lines[i].storeName) +
                              kStockFailed,
                          QStringLiteral("lines"), int(i) + 1);
    const std::vector<common::MissingStockRow> missing = common::findMissingStockRows(db, stockLines(lines));
    if (!missing.empty()) {
        const int row = missing.front().line + 1;
        throw Refused(QStringLiteral("第%1行：").arg(row) + missing.front().notice + u'\n' + kStockFailed,
                      QStringLiteral("lines"), row);
    }
}

} // namespace

BulkIssueStore::BulkIssueStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, issueTable())
{
}

QString BulkIssueStore::previewNumber()
{
    return common::previewNumber(db_, common::NewDocumentNumber(kIssueTable, kIssuePrefix), db_.serverToday());
}

std::optional<Refusal> BulkIssueStore::checkEntry(const BulkIssue& r)
{
    const auto refuse = [](const QString& message, const char* field, int line = 0, bool icon = true) {
        return std::optional<Refusal>(Refusal{message, QString::fromUtf8(field), line, icon});
    };
    if (r.site.trimmed().isEmpty())
        return refuse(QStringLiteral("工地名称不能为空！"), "site");
    if (r.department.trimmed().isEmpty())
        return refuse(QStringLiteral("领料部门不能为空！"), "department");
    if (r.stage.trimmed().isEmpty())
        return refuse(QStringLiteral("工程进度不能为空！"), "stage");
    if (r.picker.trimmed().isEmpty())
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
    if (auto problem = common::firstTextProblem({{r.site, "工地名称", 30, "site"},
                                                 {r.department, "领料部门", 50, "department"},
                                                 {r.stage, "工程进度", 30, "stage"},
                                                 {r.picker, "领料人", 50, "picker"}}))
        return problem;
    const auto inUse = [](const BulkIssueLine& line) { return line.inUse(); };
    if (r.lines.empty() || !r.lines.front().inUse())
        return refuse(linesInOrder(1), "lines", 1);
    if (auto gap = common::gapProblem(r.lines, inUse, kLinesInOrder)) {
        gap->message = linesInOrder(gap->line);
        return gap;
    }
    const std::vector<BulkIssueLine> lines = savedLines(r.lines);
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto problem = lineProblem(lines[i], int(i) + 1))
            return problem;
    return duplicateProblem(lines);
}

common::SaveOutcome BulkIssueStore::save(const BulkIssue& entered)
{
    if (auto problem = checkEntry(entered))
        return common::SaveOutcome::refused(*problem);
    const BulkIssue r = normalised(entered);
    return common::saveInTransaction(db_, [&] {
        // The lock and the stored rows come first, so a concurrent delete or
        // save of the same issue waits here and then finds it changed: its
        // lines are never given back twice.
        const common::StoredDocument stored = documents_.open(r.number, r.version, {});
        refuseMissingStock(db_, r.lines);
        common::StockPostingResult posting;
        try {
            // No answers may create a row: a row that vanished since the
            // check above refuses the same way.
            posting = common::repostStockLines(db_, stockLines(linesOf(stored.rows)), stockLines(r.lines),
                                               common::StockRowsToCreate{});
        } catch (const Refused& e) {
            throw Refused(e.text() + u'\n' + kStockFailed, QStringLiteral("lines"));
        }
        const QString sql = QStringLiteral("INSERT INTO 材料出库表(%1) VALUES (%2)")
                                .arg(kColumns, QStringList(16, QStringLiteral("?")).join(u','));
        for (const BulkIssueLine& line : r.lines)
            db_.exec(sql, {stored.number, common::dateValue(r.date), r.site, r.department, line.name, line.spec,
                           common::roundSignificant15(line.quantity), r.stage, r.picker, r.remark, line.unit,
                           line.subclass, stored.maker, common::roundSignificant15(line.price),
                           common::roundSignificant15(line.amount), line.storeName});
        return common::SaveOutcome::done(stored.number, 0, posting.notices);
    });
}

std::optional<BulkIssue> BulkIssueStore::load(const QString& number)
{
    const Rows rows = documents_.storedRows(number);
    if (rows.isEmpty())
        return std::nullopt;
    auto text = [&](const char* column) { return textOf(rows.value(0, QString::fromUtf8(column))); };
    BulkIssue r;
    r.number = text("编号");
    r.date = common::readDate(rows.value(0, QStringLiteral("日期")));
    r.site = text("工地名称");
    r.department = text("承包商名称");
    r.stage = text("进度标志");
    r.picker = text("提货人姓名");
    r.remark = text("备注");
    r.maker = text("制单人");
    r.lines = linesOf(rows);
    r.version = common::documentVersion(rows);
    return r;
}

bool BulkIssueStore::mayChange(const BulkIssue& issue) const
{
    return issue.maker.trimmed() == session_.personName || session_.isSuperuser();
}

common::WriteOutcome BulkIssueStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&] {
        const common::StoredDocument stored =
            documents_.open(number, version, {}, common::FlatDocuments::Purpose::Delete);
        return common::reverseStockLines(db_, stockLines(linesOf(stored.rows))).notices;
    });
}

// ------------------------------------------------------------ header lists

QStringList BulkIssueStore::departments(const QString& site)
{
    return common::siteDepartments(db_, session_, site);
}

QStringList BulkIssueStore::stages(const QString& site)
{
    return common::siteStages(db_, site);
}

QStringList BulkIssueStore::pickers(const QString& site, const QString& department)
{
    return common::departmentPeople(db_, session_, site, department);
}

// ------------------------------------------------------------ line lists

namespace {

// The stock rows of a line: class 大材, the line's store among the user's.
struct LineCondition {
    QString sql;
    QVariantList params;
};

LineCondition lineCondition(const common::Session& session, const QString& store)
{
    const common::SqlFragment stores = session.storeNoScope();
    LineCondition c;
    c.sql = QStringLiteral(" FROM 材料规格表 WHERE 类别 = ? AND 库房编号 IN (SELECT 编号 FROM 库房信息表 WHERE 名称 = ?) AND") +
            stores.sql;
    c.params = {kIssueCategory, store.trimmed()};
    c.params += stores.params;
    return c;
}

void addSubclass(LineCondition& c, const QString& subclass)
{
    if (subclass.trimmed().isEmpty())
        return;
    c.sql += QStringLiteral(" AND COALESCE(类别2, '') = ?");
    c.params << subclass.trimmed();
}

} // namespace

QStringList BulkIssueStore::lineStores()
{
    const common::SqlFragment stores = session_.storeScope();
    return db_.query(QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE") + stores.sql + QStringLiteral(" ORDER BY 编号"),
                     stores.params)
        .texts();
}

QStringList BulkIssueStore::lineSubclasses(const QString& store)
{
    const LineCondition c = lineCondition(session_, store);
    return db_.query(QStringLiteral("SELECT DISTINCT 类别2") + c.sql + QStringLiteral(" ORDER BY 类别2"), c.params).texts();
}

QStringList BulkIssueStore::lineNames(const QString& store, const QString& subclass)
{
    LineCondition c = lineCondition(session_, store);
    addSubclass(c, subclass);
    return db_.query(QStringLiteral("SELECT DISTINCT 品名") + c.sql + QStringLiteral(" AND 数量 <> 0 ORDER BY 品名"), c.params)
        .texts();
}

QStringList BulkIssueStore::lineSpecs(const QString& store, const QString& subclass, const QString& name)
{
    LineCondition c = lineCondition(session_, store);
    addSubclass(c, subclass);
    c.params << name.trimmed();
    return db_.query(QStringLiteral("SELECT 规格") + c.sql + QStringLiteral(" AND 品名 = ? ORDER BY 规格"), c.params).texts();
}

QStringList BulkIssueStore::lineUnits(const QString& store, const QString& name, const QString& spec)
{
    LineCondition c = lineCondition(session_, store);
    c.params << name.trimmed() << spec.trimmed();
    return db_.query(QStringLiteral("SELECT DISTINCT 单位") + c.sql + QStringLiteral(" AND 品名 = ? AND 规格 = ? ORDER BY 单位"),
                     c.params)
        .texts();
}

std::optional<StockOffer> BulkIssueStore::stockOffer(const QString& store, const QString& subclass, const QString& name,
                                                     const QString& spec)
{
    LineCondition c = lineCondition(session_, store);
    addSubclass(c, subclass);
    c.params << name.trimmed() << spec.trimmed();
    const Rows rows = db_.query(QStringLiteral("SELECT 数量, 单位平均价格") + c.sql +
                                    QStringLiteral(" AND 品名 = ? AND 规格 = ? ORDER BY 编号 LIMIT 1"),
                                c.params);
    if (rows.isEmpty())
        return std::nullopt;
    return StockOffer{rows.at(0, 0).toDouble(), rows.at(0, 1).toDouble()};
}

} // namespace materials
