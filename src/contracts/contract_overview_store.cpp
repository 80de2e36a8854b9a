/*
 * Answers the contract query window with SELECTs, and fills one work table for printing. The two
 * lists and party first ask missingRight; the reads by contract go through inScope, which also
 * looks for the number within the user's projects. Where that test fails, the result is empty and
 * the method's own query is not run. Rows come back as text in the order of the SELECT's columns,
 * and the window addresses them by position, so a column list here and the window's box numbers
 * must change together.
 */
#include "contracts/contract_overview_store.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/session.h"
#include "common/work_table.h"
#include "contracts/adjustment_store.h"
#include "contracts/contract_seam.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"
#include "common/text_checks.h"

namespace contracts {

using common::Refusal;
using platform::Db;
using platform::Rows;
namespace K = names::review_kind;

namespace {

// Positions count from 0 and are used elsewhere: 结算标志 is at 17, which kSettledFlagColumn names,
// and the window maps others to its boxes. A column put in the middle shifts both.
const QString kListColumns = QStringLiteral(
    "编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 工程概述, 施工地址, 开始时间, 结束时间, 签订日期, 备注, 质保金, 付款限额, "
    "审核状态, 审核意见, 审核日期, 审核人, 结算标志, 制单人");
constexpr int kSettledFlagColumn = 17;

std::vector<ContractOverviewRow> listRows(const Rows& rows)
{
    std::vector<ContractOverviewRow> list;
    for (int r = 0; r < rows.size(); ++r) {
        ContractOverviewRow row;
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QVariant& value = rows.at(r, c);
            // A null flag stays empty rather than becoming "False", which would show the contract
            // as settled; the window then marks neither state.
            if (c == kSettledFlagColumn)
                row << (value.isNull() ? QString() : openFlag(value) ? QStringLiteral("True") : QStringLiteral("False"));
            else
                row << platform::trimmedText(common::fieldText(value));
        }
        list.push_back(row);
    }
    return list;
}

std::vector<QStringList> cellRows(const Rows& rows)
{
    std::vector<QStringList> list;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << common::fieldText(rows.at(r, c));
        list.push_back(cells);
    }
    return list;
}

struct TabQuery {
    const char* columns;
    const char* table;
    QString kind;
    QString nature;   // 变更性质 the rows must have; empty: any
};

TabQuery tabQuery(ContractTab tab)
{
    switch (tab) {
    case ContractTab::Claims:
        return {"机器编号, 项目名称, 计量单位, 成本单价, 数量, 金额, 项目经理, 登记日期, 备注, 工地名称, 审核状态, 审核人, 审核日期",
                "合同索赔表", K::kContractClaim, {}};
    case ContractTab::Increases:
    case ContractTab::Decreases:
        return {"工地名称, 合同编号, 机器编号, 变更性质, 变更内容, 数量, 单位, 单价, 金额, 备注, 项目经理, 登记日期, 审核状态, "
                "审核人, 审核日期",
                "合同变更表", K::kContractChange, tab == ContractTab::Increases ? kIncrease : kDecrease};
    case ContractTab::Rewards:
        return {"工地名称, 合同编号, 机器编号, 金额, 奖励原因, 备注, 项目经理, 登记日期, 审核状态, 审核人, 审核日期, 审核意见",
                "合同奖励表", K::kContractReward, {}};
    // Settlement has no row query: tabRows turns it away before coming here, so the query after
    // the switch serves payments alone.
    case ContractTab::Payments:
    case ContractTab::Settlement:
        break;
    }
    return {"工地名称, 合同编号, 机器编号, 姓名, 付款类别, 金额, 大写, 付款方式, 银行, 银行帐号, 票据编号, 备注, 制单人, 发生日期, "
            "审核状态, 审核人, 审核日期, 审核意见",
            "合同付款表", K::kContractPayment, {}};
}

} // namespace

ContractOverviewStore::ContractOverviewStore(Db& db, const common::Session& session) : db_(db), session_(session)
{
}

std::optional<Refusal> ContractOverviewStore::missingRight() const
{
    if (!session_.hasFunction(kFunction))
        return Refusal(common::kNotPermitted);
    return std::nullopt;
}

bool ContractOverviewStore::inScope(const QString& contract)
{
    if (missingRight() || common::isBlank(contract))
        return false;
    const common::SqlFragment scope = session_.projectScope();
    // Placeholders are filled by position: the number comes first because its ? stands before the
    // scope's condition.
    QVariantList params{platform::trimmedText(contract)};
    params += scope.params;
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同表 WHERE 编号 = ? AND") + scope.sql, params).toInt() > 0;
}

std::vector<ContractOverviewRow> ContractOverviewStore::defaultList()
{
    if (missingRight())
        return {};
    const common::SqlFragment scope = session_.projectScope();
    return listRows(db_.query(QStringLiteral("SELECT %1 FROM 合同表 WHERE %2 AND")
                                      .arg(kListColumns, review::effectiveCondition(K::kContract))
                                  + scope.sql + QStringLiteral(" ORDER BY 编号"),
                              scope.params));
}

std::vector<ContractOverviewRow> ContractOverviewStore::filteredList(const ContractOverviewFilter& filter)
{
    if (missingRight())
        return {};
    const common::SqlFragment scope = session_.projectScope();
    QString sql = QStringLiteral("SELECT %1 FROM 合同表 WHERE").arg(kListColumns) + scope.sql;
    QVariantList params = scope.params;
    // Adds condition and value together, which keeps the placeholders and params in step after the
    // scope's own. With only a type and a site given, the SQL gains 合同名称 = ? and 工程名称 = ?, and
    // params gains the two values in that order.
    const auto add = [&](const QString& value, const QString& condition) {
        if (common::isBlank(value))
            return;
        sql += QStringLiteral(" AND ") + condition;
        params << platform::trimmedText(value);
    };
    add(filter.type, QStringLiteral("合同名称 = ?"));
    // 工程名称 in a contract is matched against site names, so a project's name is first turned into
    // its number and then into the names of its sites.
    add(filter.project, QStringLiteral("工程名称 IN (SELECT 工地名称 FROM 工地名称 WHERE 工程项目编号 IN "
                                       "(SELECT 工程项目编号 FROM 工程项目表 WHERE 工程项目名称 = ?))"));
    add(filter.site, QStringLiteral("工程名称 = ?"));
    add(filter.partyB, QStringLiteral("乙方编号 IN (SELECT 编号 FROM 分包商 WHERE 分包商名称 = ?)"));
    return listRows(db_.query(sql + QStringLiteral(" ORDER BY 编号"), params));
}

std::optional<QStringList> ContractOverviewStore::party(const QString& number)
{
    if (missingRight())
        return std::nullopt;
    const Rows rows = db_.query(
        QStringLiteral("SELECT 分包商名称, 地址, 邮政编号, 电话, 法人代表, 法人职务 FROM 分包商 WHERE 编号 = ?"),
        {platform::trimmedText(number)});
    if (rows.isEmpty())
        return std::nullopt;
    return cellRows(rows).front();
}

ContractOverviewLines ContractOverviewStore::lines(const QString& contract)
{
    ContractOverviewLines out;
    if (!inScope(contract))
        return out;
    const Rows rows = db_.query(QStringLiteral("SELECT 序号, 项目名称, 工作量, 单价, 单位, 金额, COALESCE(实际工作量, 0), "
                                               "COALESCE(实际单价, 0), COALESCE(实际金额, 0), bz1 FROM 合同明细表 "
                                               "WHERE 合同编号 = ? ORDER BY 行ID"),
                                {platform::trimmedText(contract)});
    out.rows = cellRows(rows);
    for (int r = 0; r < rows.size(); ++r)
        out.total += rows.at(r, 5).toDouble();
    return out;
}

std::optional<QStringList> ContractOverviewStore::settlement(const QString& contract)
{
    if (!inScope(contract))
        return std::nullopt;
    // The window puts field 0 in its box 1 and so on up to field 18 in box 19, so the order and
    // the count of 19 columns matter.
    const Rows rows = db_.query(QStringLiteral("SELECT 合同金额, 合同变更增项金额, 合同变更减项金额, 合同索赔金额, 合同奖励金额, "
                                               "合同付款金额, 质保金, 合同结算金额, 付款状态, 结算状态, 银行, 银行帐号, 制单人, "
                                               "结算日期, 备注, 审核状态, 审核人, 审核日期, 审核意见 FROM 合同结算表 "
                                               "WHERE 合同编号 = ?"),
                                {platform::trimmedText(contract)});
    if (rows.isEmpty())
        return std::nullopt;
    return cellRows(rows).front();
}

std::vector<QStringList> ContractOverviewStore::tabRows(ContractTab tab, const QString& contract)
{
    // The scope is tested before the query is built; since the tab tables are read by contract
    // number, nothing after this would hold the user to his projects.
    if (tab == ContractTab::Settlement || !inScope(contract))
        return {};
    const TabQuery query = tabQuery(tab);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE 合同编号 = ? AND %3")
                      .arg(QString::fromUtf8(query.columns), QString::fromUtf8(query.table),
                           review::effectiveCondition(query.kind));
    QVariantList params{platform::trimmedText(contract)};
    // Increases and decreases share 合同变更表 and one review kind; this condition alone tells them
    // apart.
    if (!query.nature.isEmpty()) {
        sql += QStringLiteral(" AND 变更性质 = ?");
        params << query.nature;
    }
    std::vector<QStringList> rows = cellRows(db_.query(sql + QStringLiteral(" ORDER BY 机器编号"), params));
    // The number is the place in this result, from 1, and it pushes the other cells one column
    // right, as the payment grid's titles expect.
    if (tab == ContractTab::Payments)
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].prepend(QString::number(i + 1));
    return rows;
}

QString ContractOverviewStore::fillLinesTable(const QString& contract)
{
    if (!inScope(contract))
        return {};
    common::WorkTable table(db_, session_);
    // The actual figures are copied as stored, nulls included, while lines() turns those nulls
    // into 0. The join brings in 工程名称 from the contract.
    table.createAsSelect(QStringLiteral("SELECT a.合同编号, b.工程名称, a.序号, a.项目名称, a.工作量, a.单价, a.单位, a.金额, a.bz1, "
                                        "a.实际工作量, a.实际单价, a.实际金额 FROM 合同明细表 a JOIN 合同表 b ON a.合同编号 = b.编号 "
                                        "WHERE a.合同编号 = ? ORDER BY a.行ID"),
                         {platform::trimmedText(contract)});
    return table.name();
}

} // namespace contracts
