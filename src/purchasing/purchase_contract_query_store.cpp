/*
 * Builds the SQL for the purchase contract query and turns the rows into display text, with
 * numeric values kept beside the text only where sums are needed. The contract list is limited by
 * the session's site scope, while the other reads take one contract number, trim it for their own
 * statements and bind it as a parameter. Cell order is the contract with the caller: the window
 * puts cells into boxes and grid columns by position, so a SELECT list and the labels over there
 * must change together. The object holds no state between calls beyond its two references.
 */
#include "purchasing/purchase_contract_query_store.h"

#include "common/names.h"
#include "common/number_format.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"

namespace purchasing {

using platform::Db;

namespace {

// Column order in the SELECT becomes cell order here, with nothing skipped, so a column added to a
// statement shifts all cells after it.
QStringList cellTexts(const platform::Rows& rows, int row)
{
    QStringList cells;
    for (int c = 0; c < rows.columnCount(); ++c)
        cells << common::fieldText(rows.at(row, c));
    return cells;
}

std::vector<QStringList> allCells(const platform::Rows& rows)
{
    std::vector<QStringList> result;
    result.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        result.push_back(cellTexts(rows, i));
    return result;
}

// One receipt table's columns as the receipt grid shows them.
QString receiptSelect(int source, const char* table, const char* quantity)
{
    // The source number is written into the text as a literal and serves only for sorting. The
    // second arg call fills %2 and %3 in one pass, so the quantity column comes first and the
    // table second. Both come from the fixed strings in receipts(), while the contract number
    // stays a bound parameter.
    return QStringLiteral("SELECT %1 AS 来源, 行ID, 编号, 姓名 AS 供应商名称, 日期, 品名, 规格, 单位, 单价, %2 AS 数量, 金额 "
                          "FROM %3 WHERE 合同编号 = ?")
        .arg(source)
        .arg(QString::fromUtf8(quantity), QString::fromUtf8(table));
}

} // namespace

// Both arguments are kept as references, so the database and the session must outlive the store.
PurchaseContractQueryStore::PurchaseContractQueryStore(Db& db, const common::Session& session)
    : db_(db), session_(session)
{
}

std::vector<ContractListEntry> PurchaseContractQueryStore::contracts(const QString& text)
{
    // The scope's SQL is joined directly to WHERE, so it has to bring its own leading space and a
    // complete condition, to which the search can add AND.
    const common::SqlFragment scope = session_.siteScope();
    QString sql = QStringLiteral("SELECT 编号, 乙方 FROM 供销合同表 WHERE") + scope.sql;
    QVariantList params = scope.params;
    const QString typed = platform::trimmedText(text);
    if (!typed.isEmpty()) {
        // The escape character declared here has to be the one likeContains writes. The two
        // patterns are bound after the scope's parameters, in the order of the question marks.
        sql += QStringLiteral(" AND (乙方 LIKE ? ESCAPE '!' OR 编号 LIKE ? ESCAPE '!')");
        params << platform::likeContains(typed) << platform::likeContains(typed);
    }
    const platform::Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 编号"), params);
    std::vector<ContractListEntry> result;
    for (int i = 0; i < rows.size(); ++i)
        result.push_back({platform::textOf(rows.at(i, 0)), platform::textOf(rows.at(i, 1))});
    return result;
}

std::optional<ContractQueryHeader> PurchaseContractQueryStore::header(const QString& number)
{
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 编号, 工地名称, 甲方, 甲方地址, 甲方邮编, 甲方电话, 甲方法人, 甲方法人职务, 乙方, 乙方地址, "
                       "乙方邮编, 乙方电话, 乙方法人, 乙方法人职务, 付款限额, 合同金额, 备注, 制单人, 日期, 审核状态, 审核人, "
                       "审核日期, 审核意见, 结算标志 FROM 供销合同表 WHERE 编号 = ?"),
        {platform::trimmedText(number)});
    if (rows.isEmpty())
        return std::nullopt;
    ContractQueryHeader header;
    header.fields = cellTexts(rows, 0);
    // The statement reads 24 columns, and the last, index 23, is the settled flag. It is read from
    // the row and then dropped from the texts, which leaves 23 fields for boxes 0 to 22. A NULL
    // flag leaves settled without a value.
    const QVariant settled = rows.at(0, 23);
    header.fields.removeLast();
    if (!settled.isNull())
        header.settled = settled.toInt() != 0;
    return header;
}

ContractQueryLines PurchaseContractQueryStore::lines(const QString& number)
{
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 材料类别, 类别2, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额 FROM 供销合同明细表 "
                       "WHERE 合同编号 = ? ORDER BY 行ID"),
        {platform::trimmedText(number)});
    ContractQueryLines result;
    std::vector<materials::ContractMaterial> lineMaterials;
    for (int i = 0; i < rows.size(); ++i) {
        ContractQueryLine line;
        for (int c = 0; c < 4; ++c)
            line.cells << platform::textOf(rows.at(i, c));
        line.cells << (rows.at(i, 4).isNull() ? QStringLiteral("无") : platform::textOf(rows.at(i, 4)));
        for (int c = 5; c < 8; ++c)
            line.cells << common::plainNumber(rows.at(i, c).toDouble());
        line.amount = rows.at(i, 7).toDouble();
        result.contractTotal += line.amount;
        // Category, name and specification (columns 0, 2 and 3) identify the material; the second
        // category is shown but not used for matching. One entry is added per line, in line order,
        // because the results are read back by the same index.
        lineMaterials.push_back({platform::textOf(rows.at(i, 0)), platform::textOf(rows.at(i, 2)),
                                 platform::textOf(rows.at(i, 3))});
        result.lines.push_back(std::move(line));
    }
    materials::ContractActuals actuals =
        materials::readContractActuals(db_, number, lineMaterials, materials::ActualsScope::Everything);
    for (size_t i = 0; i < result.lines.size(); ++i) {
        result.lines[i].actual = actuals.perLine[i];
        result.actualTotal += actuals.perLine[i].amount;
    }
    // Deliveries that match no line still count in the received total, so it can exceed the sum
    // over the lines. The list is moved into the result only after this loop has read it.
    for (const materials::MaterialActual& actual : actuals.unmatched)
        result.actualTotal += actual.amount;
    result.unmatched = std::move(actuals.unmatched);
    return result;
}

std::optional<QStringList> PurchaseContractQueryStore::settlement(const QString& number)
{
    // If a contract has several settlements, the one with the lowest 编号 is taken. The 15 columns
    // belong to boxes 1 to 15, and box 0 is filled by the window itself.
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 入库未付款金额, 已付款金额, 结算金额, 付款标志, 付款方式, 银行, 银行帐号, 备注, 审核状态, 审核人, "
                       "审核日期, 审核意见, 编号, 结算日期, 经办人 FROM 供应商结算表 WHERE 合同编号 = ? "
                       "ORDER BY 编号 LIMIT 1"),
        {platform::trimmedText(number)});
    if (rows.isEmpty())
        return std::nullopt;
    return cellTexts(rows, 0);
}

std::vector<QStringList> PurchaseContractQueryStore::receipts(const QString& number)
{
    // UNION ALL keeps rows that are equal in all columns, so two identical deliveries both show.
    // Each of the four parts has its own question mark, which is why the contract is bound four
    // times below.
    const QString merged = QStringList{receiptSelect(1, "大材直进直出表", "总量"), receiptSelect(2, "材料入库表", "总量"),
                                       receiptSelect(3, "零星材料直进直出表", "数量"), receiptSelect(4, "零星材料入库表", "数量")}
                               .join(QStringLiteral(" UNION ALL "));
    const QString contract = platform::trimmedText(number);
    return allCells(db_.query(
        QStringLiteral("SELECT 编号, 供应商名称, 日期, 品名, 规格, 单位, 单价, 数量, 金额 FROM (%1) merged ORDER BY 来源, 行ID")
            .arg(merged),
        {contract, contract, contract, contract}));
}

std::vector<QStringList> PurchaseContractQueryStore::payments(const QString& number)
{
    // Payments of the same day are ordered by 工资编号. The 17 columns and the running number fill the
    // grid's 18 columns.
    return allCells(db_.query(
        QStringLiteral("SELECT 工资编号, 姓名, 合同编号, 工地名称, 付款类别, 结算编号, 类别, 支取金额, 银行, 银行帐号, 票据号码, "
                       "备注, 经办人, 日期, 审核状态, 审核日期, 审核人 FROM 供应商帐目明细 WHERE 合同编号 = ? "
                       "ORDER BY 日期, 工资编号"),
        {platform::trimmedText(number)}));
}

} // namespace purchasing
