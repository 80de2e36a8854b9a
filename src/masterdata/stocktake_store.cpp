#include "masterdata/stocktake_store.h"

#include "common/document_numbers.h"
#include "common/number_format.h"
#include "common/session.h"
#include "common/staff_list_dialog.h"
#include "common/work_table.h"
#include "masterdata/catalogue_store.h"
#include "platform/db/db.h"


using platform::Db;
using platform::Rows;
using platform::textOf;
using platform::Transaction;

namespace masterdata {

namespace {

common::NumberSeries series()
{
    return common::NewDocumentNumber(StocktakeStore::kTable, StocktakeStore::kPrefix);
}

std::optional<StocktakeProblem> tooLong(const QString& caption, const QString& text, int width, const QString& field,
                                        int line = -1)
{
    if (text.size() <= width)
        return std::nullopt;
    const QString where = line >= 0 ? QStringLiteral("第%1行的").arg(line + 1) : QString();
    return StocktakeProblem{where + QStringLiteral("%1不能超过%2个字符！").arg(caption).arg(width), field, line};
}

// The lines that count: every line up to the last one with a name.
int countedLines(const StocktakeDraft& draft)
{
    int n = 0;
    for (int i = 0; i < int(draft.lines.size()); ++i)
        if (!draft.lines[size_t(i)].name.trimmed().isEmpty())
            n = i + 1;
    return n;
}

} // namespace

QString StocktakeStore::previewNumber()
{
    return common::previewNumber(db_, series(), db_.serverToday());
}

std::optional<StocktakeProblem> StocktakeStore::storeProblem(const QString& storeName)
{
    if (storeName.trimmed().isEmpty())
        return StocktakeProblem{kStoreMissing, QStringLiteral("CmbPD2")};
    const std::optional<int> store = storeNumberByName(db_, storeName);
    if (!store)
        return StocktakeProblem{kStoreUnknown, QStringLiteral("CmbPD2")};
    if (!storeInScope(session_, *store))
        return StocktakeProblem{kStoreOutOfScope, QStringLiteral("CmbPD2")};
    return std::nullopt;
}

std::optional<StocktakeProblem> StocktakeStore::check(const StocktakeDraft& d)
{
    if (d.category.trimmed().isEmpty())
        return StocktakeProblem{kCategoryMissing, QStringLiteral("CmbPD0")};
    if (d.counter.trimmed().isEmpty())
        return StocktakeProblem{kCounterMissing, QStringLiteral("CmbPD1")};
    if (d.dateText.trimmed().isEmpty())
        return StocktakeProblem{kDateMissing, QStringLiteral("TxtRq")};
    if (!common::recognisedDate(d.dateText))
        return StocktakeProblem{kDateInvalid, QStringLiteral("TxtRq")};
    if (d.lines.empty() || d.lines.front().name.trimmed().isEmpty())
        return StocktakeProblem{kLinesInOrder, QStringLiteral("MSH"), 0};
    if (auto p = storeProblem(d.storeName))
        return p;
    const std::tuple<QString, QString, int, const char*> header[] = {
        {QStringLiteral("材料类别"), d.category.trimmed(), 30, "CmbPD0"},
        {QStringLiteral("盘点人"), d.counter.trimmed(), 30, "CmbPD1"},
        {QStringLiteral("备注"), d.remark.trimmed(), 100, "Txt1"},
    };
    for (const auto& [caption, text, width, field] : header)
        if (auto p = tooLong(caption, text, width, QString::fromLatin1(field)))
            return p;

    QStringList keys;
    const int counted = countedLines(d);
    for (int i = 0; i < counted; ++i) {
        const StocktakeLine& line = d.lines[size_t(i)];
        // A line after a gap would not be saved: refused rather than lost.
        if (line.name.trimmed().isEmpty())
            return StocktakeProblem{kLinesInOrder, QStringLiteral("MSH"), i};
        const QString key = line.name.trimmed() + line.spec.trimmed();
        if (keys.contains(key))
            return StocktakeProblem{QStringLiteral("材料‘%1’重复,请检查!").arg(key), QStringLiteral("MSH"), i};
        keys << key;
        // An empty count is no count of zero: it would wipe the stock row.
        if (line.count.trimmed().isEmpty())
            return StocktakeProblem{QStringLiteral("第%1行的盘点数量不能为空！").arg(i + 1), QStringLiteral("MSH"), i};
        const std::optional<double> count = typedNumber(line.count);
        if (!count || *count < 0)
            return StocktakeProblem{QStringLiteral("第%1行的盘点数量必须是不小于0的数字！").arg(i + 1),
                                    QStringLiteral("MSH"), i};
        for (const auto& [caption, text, width] :
             {std::tuple{QStringLiteral("品名"), line.name.trimmed(), 80},
              std::tuple{QStringLiteral("规格"), line.spec.trimmed(), 80},
              std::tuple{QStringLiteral("单位"), line.unit.trimmed(), 30}})
            if (auto p = tooLong(caption, text, width, QStringLiteral("MSH"), i))
                return p;
    }
    return std::nullopt;
}

std::vector<common::StockLine> StocktakeStore::stockLines(const StocktakeDraft& d)
{
    std::vector<common::StockLine> lines;
    const int counted = countedLines(d);
    for (int i = 0; i < counted; ++i) {
        const StocktakeLine& line = d.lines[size_t(i)];
        common::StockLine stock;
        stock.op = common::StockOp::Count;
        stock.category = d.category.trimmed();
        stock.name = line.name.trimmed();
        stock.spec = line.spec.trimmed();
        stock.storeName = d.storeName.trimmed();
        stock.quantity = typedNumber(line.count).value_or(0);
        stock.unit = line.unit.trimmed();
        stock.price = 0;
        lines.push_back(stock);
    }
    return lines;
}

std::vector<common::MissingStockRow> StocktakeStore::missingStockRows(const StocktakeDraft& draft)
{
    return common::findMissingStockRows(db_, stockLines(draft));
}

SavedStocktake StocktakeStore::save(const StocktakeDraft& d, const common::StockRowsToCreate& create)
{
    if (const auto problem = check(d))
        throw common::StockRefusal(problem->message);
    const QDate date = *common::recognisedDate(d.dateText);
    const std::vector<common::StockLine> postings = stockLines(d);

    Transaction transaction(db_);
    SavedStocktake saved;
    saved.number = common::drawNumbers(db_, series(), db_.serverToday()).first();
    for (size_t i = 0; i < postings.size(); ++i) {
        const StocktakeLine& line = d.lines[i];
        db_.exec(QStringLiteral("INSERT INTO 盘点表(编号, 日期, 类别, 品名, 规格, 单位, 原数量, 现数量, 盘点人, 制单人, 备注, 库房名称) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {saved.number, date, postings[i].category, postings[i].name, postings[i].spec, postings[i].unit,
                  common::leadingNumber(line.bookQuantity), postings[i].quantity, d.counter.trimmed(),
                  session_.personName.trimmed(), d.remark.trimmed(), postings[i].storeName});
    }
    saved.notices = common::postStockLines(db_, postings, create).notices;
    transaction.commit();
    return saved;
}

QStringList StocktakeStore::subclasses(const QString& category)
{
    return db_.query(QStringLiteral("SELECT DISTINCT 类别2 FROM 材料规格表 WHERE 类别 = ? AND 类别2 IS NOT NULL "
                                                "ORDER BY 类别2"),
                                 {category.trimmed()}).texts();
}

QStringList StocktakeStore::counters()
{
    return db_.query(QStringLiteral("SELECT 姓名 FROM 员工表 ORDER BY 编号")).texts();
}

QStringList StocktakeStore::lineNames(const QString& category, int store)
{
    return db_.query(
        QStringLiteral("SELECT DISTINCT 品名 FROM 材料规格表 WHERE 类别 = ? AND 库房编号 = ? ORDER BY 品名"),
        {category.trimmed(), store}).texts();
}

QStringList StocktakeStore::lineSpecs(const QString& name, const QString& category, int store)
{
    return db_.query(
        QStringLiteral("SELECT 规格 FROM 材料规格表 WHERE 品名 = ? AND 类别 = ? AND 库房编号 = ? ORDER BY 规格"),
        {name.trimmed(), category.trimmed(), store}).texts();
}

QStringList StocktakeStore::lineUnits(const QString& name, const QString& spec, const QString& category, int store)
{
    return db_.query(QStringLiteral("SELECT 单位 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? AND 类别 = ? "
                                                "AND 库房编号 = ? ORDER BY 编号"),
                                 {name.trimmed(), spec.trimmed(), category.trimmed(), store}).texts();
}

double StocktakeStore::bookQuantity(const QString& name, const QString& spec, const QString& category, int store)
{
    const Rows rows = db_.query(QStringLiteral("SELECT 数量 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? AND 类别 = ? "
                                               "AND 库房编号 = ? ORDER BY 编号"),
                                {name.trimmed(), spec.trimmed(), category.trimmed(), store});
    return rows.isEmpty() || rows.at(0, 0).isNull() ? 0 : rows.at(0, 0).toDouble();
}

std::vector<StocktakeLine> StocktakeStore::allLines(const QString& storeName, const QString& category,
                                                    const QString& subclass)
{
    const std::optional<int> store = storeNumberByName(db_, storeName);
    if (!store || !storeInScope(session_, *store))
        return {};
    QString sql = QStringLiteral("SELECT 品名, 规格, 单位, 数量 FROM 材料规格表 WHERE 库房编号 = ?");
    QVariantList params{*store};
    if (!category.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND 类别 = ?");
        params << category.trimmed();
    }
    if (!subclass.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND 类别2 = ?");
        params << subclass.trimmed();
    }
    const Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 编号"), params);
    std::vector<StocktakeLine> lines;
    for (int i = 0; i < rows.size(); ++i)
        lines.push_back({textOf(rows.at(i, 0)), textOf(rows.at(i, 1)), textOf(rows.at(i, 2)),
                         common::plainNumber(rows.at(i, 3).isNull() ? 0 : rows.at(i, 3).toDouble()), QString()});
    return lines;
}

std::vector<StocktakeLine> StocktakeStore::lines(const QString& number)
{
    const Rows rows = db_.query(
        QStringLiteral("SELECT 品名, 规格, 单位, 原数量, 现数量 FROM 盘点表 WHERE 编号 = ? ORDER BY 行ID"), {number.trimmed()});
    std::vector<StocktakeLine> lines;
    for (int i = 0; i < rows.size(); ++i)
        lines.push_back({textOf(rows.at(i, 0)), textOf(rows.at(i, 1)), textOf(rows.at(i, 2)),
                         shownNumber(rows.at(i, 3)), shownNumber(rows.at(i, 4))});
    return lines;
}

bool StocktakeStore::fillPrintTable(const QString& workTable, const QString& number)
{
    common::WorkTable table(db_, workTable);
    table.createAsSelect(QStringLiteral("SELECT * FROM 盘点表 WHERE 编号 = ?"), {number.trimmed()});
    return table.rowCount() > 0;
}

} // namespace masterdata
