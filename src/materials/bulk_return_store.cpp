#include "materials/bulk_return_store.h"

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

const QString kColumns = QStringLiteral("编号, 日期, 工地名称, 承包商名称, 品名, 规格, 数量, 总量, 进度标志, 提货人姓名, "
                                        "备注, 单位, 类别2, 库房名称, 单价, 金额");

common::FlatDocumentTable returnTable()
{
    common::FlatDocumentTable table;
    table.table = kReturnTable;
    table.series = common::NewDocumentNumber(kReturnTable, kReturnPrefix);
    table.numbersUsedUp = QStringLiteral("今天的退库单号已经用完，无法保存！");
    table.makerColumn.clear();   // returns have no maker
    return table;
}

QString linePrefix(int line)
{
    return line > 0 ? QStringLiteral("第%1行：").arg(line) : QString();
}

BulkReturnLine normalised(const BulkReturnLine& in)
{
    BulkReturnLine r = in;
    for (QString* text : {&r.number, &r.site, &r.department, &r.name, &r.spec, &r.stage, &r.person, &r.remark, &r.unit,
                          &r.subclass, &r.storeName})
        *text = text->trimmed();
    return r;
}

common::StockLine stockLine(const QString& name, const QString& spec, const QString& subclass, const QString& store,
                            double quantity, double amount, const QString& unit, double price)
{
    common::StockLine s;
    s.op = common::StockOp::Receive;
    s.recalculateAverage = false;   // a return keeps the store's average price
    s.category = kReturnCategory;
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

std::vector<common::StockLine> stockLines(const std::vector<BulkReturnLine>& lines)
{
    std::vector<common::StockLine> result;
    for (const BulkReturnLine& l : lines)
        result.push_back(stockLine(l.name, l.spec, l.subclass, l.storeName, *l.quantity, l.amount, l.unit, *l.price));
    return result;
}

// What the stored rows posted: their own 总量 and 金额, never the screen's.
std::vector<common::StockLine> storedStockLines(const Rows& rows)
{
    std::vector<common::StockLine> result;
    for (int i = 0; i < rows.size(); ++i) {
        const auto text = [&](const char* column) { return textOf(rows.value(i, QString::fromUtf8(column))).trimmed(); };
        result.push_back(stockLine(text("品名"), text("规格"), text("类别2"), text("库房名称"),
                                   rows.value(i, QStringLiteral("总量")).toDouble(),
                                   rows.value(i, QStringLiteral("金额")).toDouble(), text("单位"),
                                   rows.value(i, QStringLiteral("单价")).toDouble()));
    }
    return result;
}

// A stored line whose store has gone cannot be taken back out of stock: the
// edit or delete is refused, naming the material and the store.
void refuseGoneStores(Db& db, const std::vector<common::StockLine>& lines)
{
    for (const common::StockLine& line : lines) {
        const QVariant id = db.scalar(QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ? ORDER BY 编号 LIMIT 1"),
                                      {line.storeName});
        if (!id.isValid())
            throw Refused(QStringLiteral("%1 %2 退回的库房“%3”已不存在，无法冲回库存！\n")
                              .arg(line.name, line.spec, line.storeName) +
                          kStockFailed);
    }
}

// A "No" to a missing stock row refuses the save: its notice names the
// material and the store of the line asked about.
common::SaveOutcome namingMissingRows(common::SaveOutcome outcome, const std::vector<BulkReturnLine>& lines)
{
    if (outcome.status != common::SaveOutcome::Status::NeedsAnswers)
        return outcome;
    for (common::Question& q : outcome.questions) {
        if (q.id < 0 || q.id >= int(lines.size()))
            continue;
        const BulkReturnLine& line = lines[size_t(q.id)];
        q.noRefusesSave = true;
        q.declinedNotice = QStringLiteral("第%1行：库房“%2”中没有%3 %4的库存记录，未新建，退库未保存！")
                               .arg(q.id + 1)
                               .arg(line.storeName, line.name, line.spec);
    }
    return outcome;
}

} // namespace

BulkReturnStore::BulkReturnStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, returnTable())
{
}

QString BulkReturnStore::previewNumber()
{
    return common::previewNumber(db_, common::NewDocumentNumber(kReturnTable, kReturnPrefix), db_.serverToday());
}

std::optional<Refusal> BulkReturnStore::checkLine(const BulkReturnLine& l, int line)
{
    const QString at = linePrefix(line);
    const auto refuse = [&](const QString& message, const char* field) {
        return std::optional<Refusal>(Refusal{at + message, QString::fromUtf8(field), line});
    };
    const auto empty = [](const QString& text) { return text.trimmed().isEmpty(); };
    const auto required = [&](const char* caption, const char* field) {
        return refuse(QStringLiteral("%1不能为空，请检查！").arg(QString::fromUtf8(caption)), field);
    };
    if (empty(l.number))
        return required("机器编号", "number");
    if (!l.date.isValid())
        return required("发生日期", "date");
    if (!l.quantity)
        return required("总量", "quantity");
    if (*l.quantity <= 0)
        return refuse(QStringLiteral("退库数量不能为0或负数！"), "quantity");
    if (empty(l.site))
        return required("工地名称", "site");
    if (empty(l.department))
        return required("领料部门", "department");
    if (empty(l.name))
        return required("品名", "name");
    if (empty(l.stage))
        return required("分部工程或工程进度", "stage");
    if (empty(l.person))
        return required("退库人", "person");
    if (empty(l.unit))
        return required("单位", "unit");
    if (empty(l.storeName))
        return required("库房名称", "store");
    // The price makes the amount that goes into the stock row's value.
    if (!l.price || *l.price < 0)
        return refuse(QStringLiteral("单价必须是大于或等于0的数字！"), "price");
    if (auto problem = common::dateProblem(l.date, QStringLiteral("发生日期"), QStringLiteral("date")))
        return problem;
    for (const auto& [value, caption, field] : {std::tuple{*l.quantity, "总量", "quantity"},
                                                std::tuple{*l.price, "单价", "price"},
                                                std::tuple{l.amount, "金额", "price"},
                                                std::tuple{l.secondQuantity, "数量", "quantity"}})
        if (auto problem = common::numberProblem(value, QString::fromUtf8(caption), QString::fromUtf8(field), line))
            return problem;
    if (common::characterCount(l.remark.trimmed()) > 100)
        return refuse(QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"), "remark");
    return common::firstTextProblem({{l.number, "机器编号", 11, "number"},
                                     {l.site, "工地名称", 30, "site"},
                                     {l.department, "领料部门", 50, "department"},
                                     {l.name, "品名", 80, "name"},
                                     {l.spec, "规格", 80, "name"},
                                     {l.stage, "分部工程或工程进度", 50, "stage"},
                                     {l.person, "退库人", 50, "person"},
                                     {l.unit, "单位", 30, "unit"},
                                     {l.subclass, "二级类别", 50, "name"},
                                     {l.storeName, "库房名称", 50, "store"}},
                                    line);
}

common::SaveOutcome BulkReturnStore::save(const std::vector<BulkReturnLine>& entered, bool newReturn,
                                          const common::Answers& answers)
{
    if (entered.empty())
        return common::SaveOutcome::refused(Refusal{QStringLiteral("列表中没有您要保存的记录！"), QStringLiteral("lines")});
    std::vector<BulkReturnLine> lines;
    for (const BulkReturnLine& line : entered)
        lines.push_back(normalised(line));
    for (size_t i = 0; i < lines.size(); ++i) {
        BulkReturnLine checked = lines[i];
        if (newReturn && checked.number.isEmpty())
            checked.number = kReturnPrefix;   // drawn by the save
        if (auto problem = checkLine(checked, int(i) + 1))
            return common::SaveOutcome::refused(*problem);
    }
    const common::StockAnswers stockAnswers = answers.answered ? common::StockAnswers(answers.yes) : std::nullopt;
    const common::SaveOutcome outcome = common::saveInTransaction(db_, [&] {
        std::vector<BulkReturnLine> toWrite = lines;
        std::vector<common::StockLine> stored;
        if (newReturn) {
            const common::NumberSeries series = common::NewDocumentNumber(kReturnTable, kReturnPrefix);
            const QString preview = common::previewNumber(db_, series, db_.serverToday());
            if (preview.isEmpty() || preview.right(3).toInt() + int(lines.size()) - 1 > 999)
                throw Refused(returnTable().numbersUsedUp);
            const QStringList numbers = common::drawNumbers(db_, series, db_.serverToday(), int(lines.size()));
            for (size_t i = 0; i < toWrite.size(); ++i)
                toWrite[i].number = numbers.at(int(i));
        } else {
            // Each found line's stored rows, under its lock and as found; a
            // number twice on the grid is taken back once.
            QSet<QString> opened;
            for (const BulkReturnLine& line : toWrite) {
                if (opened.contains(line.number))
                    continue;
                opened.insert(line.number);
                const common::StoredDocument document = documents_.open(line.number, line.version, {});
                const std::vector<common::StockLine> back = storedStockLines(document.rows);
                stored.insert(stored.end(), back.begin(), back.end());
            }
            refuseGoneStores(db_, stored);
        }
        common::StockPostingResult posting;
        try {
            posting = common::repostStockLines(db_, stored, stockLines(toWrite), stockAnswers);
        } catch (const Refused& e) {
            throw Refused(e.text() + u'\n' + kStockFailed, QStringLiteral("lines"));
        }
        const QString sql = QStringLiteral("INSERT INTO 材料退库表(%1) VALUES (%2)")
                                .arg(kColumns, QStringList(16, QStringLiteral("?")).join(u','));
        for (const BulkReturnLine& l : toWrite)
            db_.exec(sql, {l.number, common::dateValue(l.date), l.site, l.department, l.name, l.spec,
                           common::roundSignificant15(l.secondQuantity), common::roundSignificant15(*l.quantity),
                           l.stage, l.person, l.remark, l.unit, l.subclass, l.storeName,
                           common::roundSignificant15(*l.price), common::roundSignificant15(l.amount)});
        QStringList numbers;
        for (const BulkReturnLine& l : toWrite)
            numbers << l.number;
        numbers.removeDuplicates();
        return common::SaveOutcome::done(numbers.join(u','), 0, posting.notices);
    });
    return namingMissingRows(outcome, lines);
}

common::WriteOutcome BulkReturnStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&] {
        const common::StoredDocument stored =
            documents_.open(number, version, {}, common::FlatDocuments::Purpose::Delete);
        const std::vector<common::StockLine> back = storedStockLines(stored.rows);
        refuseGoneStores(db_, back);
        return common::reverseStockLines(db_, back).notices;
    });
}

// ------------------------------------------------------------ panel lists

QStringList BulkReturnStore::sites()
{
    const common::SqlFragment scope = session_.siteScope();
    return db_.query(QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE") + scope.sql + QStringLiteral(" ORDER BY 工地编号"),
                     scope.params)
        .texts();
}

QStringList BulkReturnStore::departments(const QString& site)
{
    return common::siteDepartments(db_, session_, site);
}

QStringList BulkReturnStore::stages(const QString& site)
{
    return common::siteStages(db_, site);
}

QStringList BulkReturnStore::people(const QString& site, const QString& department)
{
    return common::departmentPeople(db_, session_, site, department);
}

QStringList BulkReturnStore::materialNames()
{
    return db_.query(QStringLiteral("SELECT DISTINCT 品名 FROM 材料品名表 WHERE 类别 = ? ORDER BY 品名"), {kReturnCategory})
        .texts();
}

namespace {

// The bulk stock rows of one of the user's stores, named.
struct StoreRows {
    QString sql;
    QVariantList params;
};

StoreRows storeRows(const common::Session& session, const QString& store)
{
    const common::SqlFragment stores = session.storeNoScope();
    StoreRows r;
    r.sql = QStringLiteral(" FROM 材料规格表 WHERE 类别 = ? AND 库房编号 IN (SELECT 编号 FROM 库房信息表 WHERE 名称 = ?) AND") +
            stores.sql;
    r.params = {kReturnCategory, store.trimmed()};
    r.params += stores.params;
    return r;
}

} // namespace

QStringList BulkReturnStore::specs(const QString& store, const QString& name)
{
    StoreRows r = storeRows(session_, store);
    r.params << name.trimmed();
    return db_.query(QStringLiteral("SELECT DISTINCT 规格") + r.sql + QStringLiteral(" AND 品名 = ? ORDER BY 规格"), r.params)
        .texts();
}

StockDetails BulkReturnStore::stockDetails(const QString& store, const QString& name, const QString& spec)
{
    StoreRows r = storeRows(session_, store);
    r.params << name.trimmed() << spec.trimmed();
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

bool BulkReturnStore::isUserStore(const QString& store)
{
    const common::SqlFragment stores = session_.storeScope();
    QVariantList params{store.trimmed()};
    params += stores.params;
    return db_.scalar(QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ? AND") + stores.sql +
                          QStringLiteral(" ORDER BY 编号 LIMIT 1"),
                      params)
        .isValid();
}

} // namespace materials
