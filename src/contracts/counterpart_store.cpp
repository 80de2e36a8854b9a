/*
 * Builds the three account ledgers of the counterpart query, for one contract, for suppliers'
 * payables and for one employee, plus the name and contract lists that choose their subject. Each
 * ledger first passes the permission check in startLedger, then fills a LedgerGrid with display
 * text. The contract and employee ledgers stack sections through appendSection, and a failed read
 * there leaves the sections already laid. The payables ledger instead runs one grouped statement
 * from payablesSelect and puts its rows both in the grid and in the user's work table. The
 * session's site or project scope limits what is read.
 */
#include "contracts/counterpart_store.h"

#include "common/lookups.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/rounding.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "common/work_table.h"
#include "contracts/contract_seam.h"
#include "contracts/works_settlement_store.h"
#include "platform/db/db.h"
#include "platform/db/sql_dialect.h"
#include "review/review_kinds.h"

#include <functional>

namespace contracts {

using common::Refusal;
using platform::Db;
using platform::Rows;
namespace K = names::review_kind;

namespace {

// The employee ledger and the loans keep fourteen columns throughout.
const QList<int> kEmployeeWidths = {1000, 1800, 1900, 1500, 1000, 1800, 1400, 1300, 1800, 2100, 1200, 2100, 2100, 800};
// Thirteen separators give fourteen columns with blank titles, to match kEmployeeWidths. This
// stays as the fixed row when the employee has no loans.
const QString kBlankEmployeeFormat = QStringLiteral("^|^ |^ |^ |^ |^ |^ |> ||||||");
// Eight titles: the row number, then the seven columns the loan select returns, in its order.
const QString kLoanFormat = QStringLiteral("^序号|^编号|^日期|^借款人|^借款金额|^借款方式|^经办人|>工地名称");

// Titles for the row number, twelve plain contract columns and the settlement flag in words. A new
// column has to be added here, in kContractWidths and in the select of subcontractorLedger, where
// the fixed column positions shift too.
const QString kContractFormat = QStringLiteral(
    "^序号|^合同编号|^工地名称|^合同名称|^分包项目|^总量|^单价|>合同金额|^质保金|^开始时间|^结束时间|^签订日期|^付款限额|^结算标志");
const QList<int> kContractWidths = {1000, 1800, 2500, 2000, 1000, 1800, 1400, 1300, 1800, 2100, 1200, 2100, 2100, 800};

// Six titles for the six cells supplierPayables lays per row. The work table's column names are
// set separately in that method.
const QString kPayablesFormat = QStringLiteral("^序号|^单位名称|^工地名称|^应付款|^已付|^未付");
const QList<int> kPayablesWidths = {800, 2800, 2700, 3000, 3500, 1500};

QStringList utf8List(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// One section of a stacked ledger: its rows come from `sql`; a section
// without rows adds nothing. Without column titles the section's titles are
// the fixed row's.
struct LedgerSection {
    QString title;
    // One title more than the select has columns, because appendSection puts the row number in
    // front; cells added by extraCells need titles here too.
    QStringList columnTitles;
    QString sql;
};

// Lays the section's rows under its title and grey titles, numbered from 1,
// each value as the lists show it; returns the rows read for the sums.
Rows appendSection(Db& db, LedgerGrid& grid, const LedgerSection& section, const QVariantList& params,
                   const std::function<QStringList(const Rows&, int)>& extraCells = {})
{
    // Queried before anything is laid, so a read that fails leaves no title without rows under it.
    const Rows rows = db.query(section.sql, params);
    if (rows.isEmpty())
        return rows;
    grid.rows.push_back({LedgerRowKind::SectionTitle, {section.title}});
    if (!section.columnTitles.isEmpty())
        grid.rows.push_back({LedgerRowKind::ColumnTitles, section.columnTitles});
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells{QString::number(r + 1)};
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << common::fieldText(rows.at(r, c));
        // The extra cells follow the last column of the select, so their titles have to come last
        // in columnTitles.
        if (extraCells)
            cells += extraCells(rows, r);
        grid.rows.push_back({LedgerRowKind::Data, cells});
    }
    return rows;
}

// Adds up one column over the rows whose test column equals the value once trimmed, so padding in
// the stored text does not hide a match. A null amount adds 0, and no matching row gives 0.
double sumWhere(const Rows& rows, int column, int testColumn, const QString& value)
{
    double sum = 0;
    for (int r = 0; r < rows.size(); ++r)
        if (platform::trimmedText(platform::textOf(rows.at(r, testColumn))) == value)
            sum += rows.at(r, column).toDouble();
    return sum;
}

QString settledFlagText(const QVariant& flag)
{
    // A null flag shows as an empty cell, neither settled nor unsettled.
    if (flag.isNull())
        return {};
    // In words, as the contract lists show the inverted flag.
    return openFlag(flag) ? QStringLiteral("未结算") : QStringLiteral("已结算");
}

// The fragment that keeps a section to one person and, when given, one
// site; always within the user's sites. The person as the list offers
// him: a namesake's entry finds his rows by his number.
struct PersonFilter {
    // Starts with a space and holds no leading AND, so it goes straight after WHERE.
    QString sql;
    // In the order of the question marks in sql: the person, the scope's values, then the site.
    QVariantList params;
};

// The person's name is bound as a single value, so the fragment from RowsOfPersonEntry must have
// exactly one placeholder, and it must come first. With a site chosen, the site test narrows the
// user's scope and does not replace it: a site outside the scope finds no rows.
PersonFilter personFilter(const common::Session& session, const QString& table, const QString& personColumn,
                          const QString& name, const QString& site)
{
    const common::SqlFragment scope = session.siteScope();
    PersonFilter f{QStringLiteral(" ") + common::RowsOfPersonEntry(table, personColumn) + QStringLiteral(" AND") + scope.sql,
                   {name}};
    f.params += scope.params;
    if (!site.isEmpty()) {
        f.sql += QStringLiteral(" AND 工地名称 = ?");
        f.params << site;
    }
    return f;
}

} // namespace

// Both arguments are kept as references, so the connection and the session must outlive the store.
CounterpartStore::CounterpartStore(Db& db, const common::Session& session) : db_(db), session_(session)
{
}

// An empty ledger, or the refusal of a user without the right.
LedgerOutcome CounterpartStore::startLedger() const
{
    LedgerOutcome out;
    if (!session_.hasFunction(kFunction))
        out.refusal = Refusal(common::kNotPermitted);
    return out;
}

QString CounterpartStore::payablesTable() const
{
    return session_.userTempTable();
}

QStringList CounterpartStore::unitNames(const QString& unitType)
{
    if (!session_.hasFunction(kFunction))
        return {};
    if (unitType == kUnitEmployee)
        return common::EmployeeEntries(db_, session_);
    // A party or supplier is offered where the user's sites deal with it:
    // by a contract, or by a document the payables sum.
    QStringList sources;
    // Holds the bound values in the order their placeholders appear in the finished text. The
    // scope fragments are joined directly after WHERE, so they have to bring their own leading
    // space.
    QVariantList params;
    const common::SqlFragment projects = session_.projectScope();
    const common::SqlFragment sites = session_.siteScope();
    QString sql;
    if (unitType == kUnitSubcontractor) {
        sql = QStringLiteral("SELECT DISTINCT 分包商名称 FROM 分包商 WHERE 分包商名称 IS NOT NULL AND 编号 IN "
                             "(SELECT 乙方编号 FROM 合同表 WHERE") + projects.sql + u')';
        params = projects.params;
    } else if (unitType == kUnitSupplier) {
        // Each of the six selects repeats the site scope, so its values are appended once per
        // table: a scope that binds two values gives twelve. UNION merges a supplier found in
        // several tables, and the outer select keeps just names that are also in 原材料供应商.
        for (const char* table : {"材料入库表", "大材直进直出表", "零星材料入库表", "零星材料直进直出表", "供应商结算表",
                                  "供应商帐目明细"}) {
            sources << QStringLiteral("SELECT 姓名 FROM %1 WHERE").arg(QString::fromUtf8(table)) + sites.sql;
            params += sites.params;
        }
        sql = QStringLiteral("SELECT DISTINCT 供应商名称 FROM 原材料供应商 WHERE 供应商名称 IS NOT NULL AND 供应商名称 IN (")
              + sources.join(QStringLiteral(" UNION ")) + u')';
    } else {
        // An unknown type leaves before the query, since sql would still be empty.
        return {};
    }
    // Sorts by position, so the same ending serves the party and the supplier select, each of
    // which returns a single column.
    return db_.query(sql + QStringLiteral(" ORDER BY 1"), params).texts();
}

QStringList CounterpartStore::contractsOfParty(const QString& partyName)
{
    if (!session_.hasFunction(kFunction))
        return {};
    const Rows parties =
        db_.query(QStringLiteral("SELECT 编号 FROM 分包商 WHERE 分包商名称 = ?"), {platform::trimmedText(partyName)});
    // A name two parties share names neither.
    if (parties.size() != 1)
        return {};
    const common::SqlFragment scope = session_.projectScope();
    // The party's number comes before the scope's values because its placeholder stands first in
    // the select.
    QVariantList params{parties.at(0, 0)};
    params += scope.params;
    return db_.query(QStringLiteral("SELECT 编号 FROM 合同表 WHERE 乙方编号 = ? AND") + scope.sql
                         + QStringLiteral(" ORDER BY 编号"),
                     params)
        .texts();
}

LedgerOutcome CounterpartStore::subcontractorLedger(const QString& contract)
{
    LedgerOutcome out = startLedger();
    if (out.refused())
        return out;
    const QString number = platform::trimmedText(contract);
    const common::SqlFragment scope = session_.projectScope();
    QVariantList contractParams{number};
    contractParams += scope.params;
    // This read also decides access: the project scope is tested here alone, and the later
    // sections go by contract number only. It must therefore stay ahead of them, with its refusal.
    // Positions matter below: 6 is the contract amount, 7 the retention and 12 the settlement
    // flag.
    const Rows head = db_.query(QStringLiteral("SELECT 编号, 工程名称, 合同名称, 分包项目, 总量, 单价, 合同金额, 质保金, 开始时间, "
                                               "结束时间, 签订日期, 付款限额, 结算标志 FROM 合同表 WHERE 编号 = ? AND")
                                    + scope.sql,
                                contractParams);
    if (head.isEmpty()) {
        out.refusal = Refusal(kContractNotInScope, QStringLiteral("contract"));
        return out;
    }
    LedgerGrid& grid = out.grid;
    grid.format = kContractFormat;
    grid.widths = kContractWidths;
    grid.rows.push_back({LedgerRowKind::SectionTitle, {QStringLiteral("合同")}});
    QStringList contractCells{QStringLiteral("1")};
    // Columns 0 to 11 are shown as read; column 12, the flag, is put into words after the loop.
    // With the leading number that makes the fourteen cells kContractFormat has titles for.
    for (int c = 0; c < 12; ++c)
        contractCells << common::fieldText(head.at(0, c));
    contractCells << settledFlagText(head.at(0, 12));
    grid.rows.push_back({LedgerRowKind::Data, contractCells});
    const double amount = head.at(0, 6).toDouble();
    const double retention = head.at(0, 7).toDouble();

    // A failing read ends the ledger where it stands: what was laid stays.
    common::tryDb([&] {
        // Bound by every section below; each of their selects has this one placeholder.
        const QVariantList key{number};
        const QString change = QStringLiteral(
            "SELECT 合同编号, 机器编号, 变更内容, 变更性质, 数量, 单位, 单价, 金额, 登记日期, 项目经理, 工地名称 "
            "FROM 合同变更表 WHERE 合同编号 = ? AND %1 ORDER BY 机器编号").arg(review::effectiveCondition(K::kContractChange));
        appendSection(db_, grid,
                      {QStringLiteral("合同变更"),
                       utf8List({"序号", "合同编号", "单据编号", "变更内容", "变更性质", "数量", "单位", "单价", "金额",
                                 "变更日期", "项目经理", "工地名称"}),
                       change},
                      key);
        const QString claim = QStringLiteral(
            "SELECT 合同编号, 机器编号, 项目名称, 计量单位, 成本单价, 数量, 金额, 登记日期, 项目经理, 工地名称 "
            "FROM 合同索赔表 WHERE 合同编号 = ? AND %1 ORDER BY 机器编号").arg(review::effectiveCondition(K::kContractClaim));
        appendSection(db_, grid,
                      {QStringLiteral("合同索赔"),
                       utf8List({"序号", "合同编号", "单据编号", "索赔项目名称", "单位", "成本单价", "数量", "金额", "索赔日期",
                                 "项目经理", "工地名称"}),
                       claim},
                      key);
        const QString reward = QStringLiteral(
            "SELECT 合同编号, 机器编号, 奖励原因, 金额, 登记日期, 项目经理, 工地名称 "
            "FROM 合同奖励表 WHERE 合同编号 = ? AND %1 ORDER BY 机器编号").arg(review::effectiveCondition(K::kContractReward));
        appendSection(db_, grid,
                      {QStringLiteral("合同奖励"),
                       utf8List({"序号", "合同编号", "单据编号", "奖励原因", "金额", "登记日期", "项目经理", "工地名称"}), reward},
                      key);
        const QString payment = QStringLiteral(
            "SELECT 合同编号, 机器编号, 姓名, 付款方式, 金额, 发生日期, 工地名称, 付款类别 "
            "FROM 合同付款表 WHERE 合同编号 = ? AND %1 ORDER BY 机器编号").arg(review::effectiveCondition(K::kContractPayment));
        // Laid before the settlement because the settlement's last two cells need the payments. In
        // this select column 4 is the amount and column 7 the payment category, the positions
        // sumWhere is given next.
        const Rows payments = appendSection(
            db_, grid,
            {QStringLiteral("合同付款"),
             utf8List({"序号", "合同编号", "单据编号", "分包商", "付款方式", "金额", "付款日期", "工地名称", "付款类别"}), payment},
            key);
        const double afterSettlement = sumWhere(payments, 4, 7, QStringLiteral("结算付款"));

        const QString settlement = QStringLiteral(
            "SELECT 合同编号, 姓名, 合同金额, 质保金, 合同变更增项金额, 合同变更减项金额, 合同索赔金额, 合同奖励金额, "
            "合同付款金额, 合同结算金额, 结算日期 FROM 合同结算表 WHERE 合同编号 = ? AND %1")
                                       .arg(review::effectiveCondition(K::kContractSettlement));
        const Rows settled = appendSection(
            db_, grid,
            {QStringLiteral("合同结算"),
             utf8List({"序号", "合同编号", "分包商", "合同金额", "质保金", "变更增项金额", "变更减项金额", "索赔金额", "奖励金额",
                       "合同已付款金额", "合同结算金额", "结算日期", "结算后付款", "未付款"}),
             settlement},
            key, [&](const Rows& rows, int r) {
                // Column 9 is the settlement amount. With 100000 settled and 30000 paid under
                // 结算付款, the two cells show 30000 and 70000; payments of other categories are not
                // subtracted here.
                return QStringList{common::plainNumber(afterSettlement),
                                   common::plainNumber(rows.at(r, 9).toDouble() - afterSettlement)};
            });
        // Leaves only the lambda. An effective settlement takes the place of the summary, so the
        // two never appear together.
        if (!settled.isEmpty())
            return;
        // Until the settlement: what it would be computed from.
        const WorksSettlementSums sums = effectiveWorksSettlementSums(db_, number);
        const double unpaid = worksSettlementAmount(amount, retention, sums);
        // The section title and the column titles share one row here: 合同汇总 stands above the row
        // number, and the eight titles after it match the eight amounts below.
        grid.rows.push_back({LedgerRowKind::SectionTitle,
                             utf8List({"合同汇总", "合同金额", "质保金", "变更增项金额", "变更减项金额", "索赔金额", "奖励金额",
                                       "合同已付款金额", "未付款"})});
        grid.rows.push_back({LedgerRowKind::Data,
                             {QStringLiteral("1"), common::plainNumber(amount), common::plainNumber(retention),
                              common::plainNumber(sums.increases), common::plainNumber(sums.decreases),
                              common::plainNumber(sums.claims), common::plainNumber(sums.rewards),
                              common::plainNumber(sums.paid), common::plainNumber(unpaid)}});
    });
    return out;
}

// Builds text and values without running anything. Five grouped selects give the amounts owed and
// a sixth the payments, all with the same five columns, so UNION ALL can stack them and the outer
// select can add them up per supplier and site.
PayablesSelect payablesSelect(const platform::SqlDialect& dialect, const common::Session& session,
                              const QString& supplier, const QString& site)
{
    struct Owed {
        const char* table;
        const char* amount;
        QString condition;
    };
    // Applies to the four material tables only. Settlements are counted by their effective
    // condition alone.
    const QString unpaid = QStringLiteral("付款标志 = '未付' AND ");
    const Owed owedParts[] = {
        {"材料入库表", "金额", unpaid + review::effectiveCondition(K::kBulkReceipt)},
        {"大材直进直出表", "金额", unpaid + review::effectiveCondition(K::kBulkDirectDelivery)},
        {"零星材料入库表", "金额", unpaid + review::effectiveCondition(K::kSundryReceipt)},
        {"零星材料直进直出表", "金额", unpaid + review::effectiveCondition(K::kSundryDirectDelivery)},
        {"供应商结算表", "结算金额", review::effectiveCondition(K::kSupplierSettlement)},
    };
    const common::SqlFragment scope = session.siteScope();
    // Starts with AND because it is appended after each part's own condition. The text and
    // filterParams grow together, keeping placeholders and values in step.
    QString filter = QStringLiteral(" AND") + scope.sql;
    QVariantList filterParams = scope.params;
    if (!supplier.isEmpty()) {
        filter += QStringLiteral(" AND 姓名 = ?");
        filterParams << supplier;
    }
    if (!site.isEmpty()) {
        filter += QStringLiteral(" AND 工地名称 = ?");
        filterParams << site;
    }
    PayablesSelect select;
    QStringList parts;
    int order = 0;
    // Typed as a double so that the constant column matches the amounts it is stacked with.
    const QString zero = QStringLiteral("CAST(0 AS DOUBLE PRECISION)");
    for (const Owed& part : owedParts) {
        // Each part gets its number in 来源, 1 to 5, in the order of owedParts. Reordering that
        // array changes the order in which the pairs are listed.
        parts << dialect.plannedApart(
            QStringLiteral("SELECT %1 AS 来源, 姓名, 工地名称, COALESCE(SUM(%2), 0) AS 应付, %3 AS 已付 FROM %4 "
                           "WHERE %5%6 GROUP BY 工地名称, 姓名")
                .arg(++order)
                .arg(QString::fromUtf8(part.amount), zero, QString::fromUtf8(part.table), part.condition, filter));
        // Repeated for each part, since each has its own copy of the filter's placeholders.
        select.params += filterParams;
    }
    // The payments in one pass: those against a settlement and the
    // unsettled ones, a payment that is both counted twice, as the ledger
    // has it. A pair with a payment against a settlement comes first among
    // the pairs of payments alone; a pair with neither kind is left out.
    // That is decided by the groups, not by the rows: PostgreSQL takes
    // "either kind" for a few rows and sorts every payment to group them.
    const QString settled = QStringLiteral("付款类别 = '结算付款'");
    const QString open = QStringLiteral("COALESCE(结算标志, 0) = 0");
    // With order at 5 after the loop, a payment against a settlement gives 6, an unsettled one 7
    // and any other 8. MIN takes the lowest in the group, so payments of 7 and 6 rank the pair 6.
    const QString source = QStringLiteral("MIN(CASE WHEN %1 THEN %2 WHEN %3 THEN %4 ELSE %5 END)")
                               .arg(settled)
                               .arg(order + 1)
                               .arg(open)
                               .arg(order + 2)
                               .arg(order + 3);
    // Each sum has its own COALESCE, because a pair with one kind of payment has a null sum for
    // the other, and null plus a number is null. HAVING keeps groups below 8, which drops pairs
    // whose payments are all of neither kind.
    parts << dialect.plannedApart(
        QStringLiteral("SELECT %1 AS 来源, 姓名, 工地名称, %2 AS 应付, "
                       "COALESCE(SUM(CASE WHEN %3 THEN 支取金额 END), 0) + COALESCE(SUM(CASE WHEN %4 THEN 支取金额 END), 0) "
                       "AS 已付 FROM 供应商帐目明细 WHERE %5%6 GROUP BY 工地名称, 姓名 HAVING %1 < %7")
            .arg(source, zero, settled, open, review::effectiveCondition(K::kSupplierPayment), filter)
            .arg(order + 3));
    select.params += filterParams;
    // Pairs in the order they first occur: receipts, direct deliveries,
    // settlements, then payments.
    select.sql = QStringLiteral("SELECT 姓名, 工地名称, SUM(应付), SUM(已付), SUM(应付) - SUM(已付) FROM (")
                 + parts.join(QStringLiteral(" UNION ALL "))
                 + QStringLiteral(") s GROUP BY 姓名, 工地名称 ORDER BY MIN(来源), 姓名, 工地名称");
    return select;
}

LedgerOutcome CounterpartStore::supplierPayables(const QString& supplier, const QString& site)
{
    LedgerOutcome out = startLedger();
    if (out.refused())
        return out;
    LedgerGrid& grid = out.grid;
    grid.format = kPayablesFormat;
    grid.widths = kPayablesWidths;
    double payable = 0, paid = 0, rest = 0;
    using common::WorkColumn;
    using common::WorkColumnType;
    const QList<WorkColumn> columns{{QStringLiteral("单位名称"), WorkColumnType::Text, 50},
                                    {QStringLiteral("工地名称"), WorkColumnType::Text, 50},
                                    {QStringLiteral("应付款"), WorkColumnType::Double},
                                    {QStringLiteral("已付款"), WorkColumnType::Double},
                                    {QStringLiteral("未付款"), WorkColumnType::Double}};
    common::WorkTable table(db_, payablesTable());
    // Made before the select runs, so a failed select leaves it empty
    // rather than holding the last query's rows.
    out.workTableWritten = common::tryDb([&] { table.createWithColumns(columns, QStringLiteral("ID")); });
    // The grouped select runs by itself and its few rows are written after
    // it: PostgreSQL runs no write's select in parallel, and the sums are
    // the whole cost.
    Rows rows;
    // An empty result is not a failure: it goes on to a grid with just the total row. Only a
    // failed read is refused.
    if (!common::tryDb([&] {
            const PayablesSelect select =
                payablesSelect(db_.dialect(), session_, platform::trimmedText(supplier), platform::trimmedText(site));
            // Planned for the user's sites each time, not by the generic
            // plan PostgreSQL keeps for any sites after a fifth run.
            rows = db_.queryPlannedForValues(select.sql, select.params);
        })) {
        out.refusal = common::Refusal{common::kReadFailed};
        out.workTableWritten = false;
        return out;
    }
    {
        std::vector<QVariantList> written;
        written.reserve(size_t(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            const double rowPayable = rows.at(r, 2).toDouble();
            const double rowPaid = rows.at(r, 3).toDouble();
            const double rowRest = rows.at(r, 4).toDouble();
            // The ID is the number shown in the grid, so both list the pairs in the same order.
            // The table receives the amounts as read, unrounded, while the grid gets them as text.
            written.push_back({r + 1, rows.at(r, 0), rows.at(r, 1), rowPayable, rowPaid, rowRest});
            grid.rows.push_back({LedgerRowKind::Data,
                                 {QString::number(r + 1), common::fieldText(rows.at(r, 0)),
                                  common::fieldText(rows.at(r, 1)), common::plainNumber(rowPayable),
                                  common::plainNumber(rowPaid), common::plainNumber(rowRest)}});
            // Each row as the report shows it, to the cent.
            payable += common::roundDecimals(rowPayable, 2);
            paid += common::roundDecimals(rowPaid, 2);
            rest += common::roundDecimals(rowRest, 2);
        }
        // If the table could not be created, the insert is skipped and the flag stays false. The
        // grid is complete either way, so the result can still be shown.
        out.workTableWritten = out.workTableWritten && common::tryDb([&] {
            // ID is put in front of the column list because each written row starts with it; the
            // remaining values follow the order of columns.
            table.insertRows(QList<WorkColumn>{{QStringLiteral("ID"), WorkColumnType::Integer}} + columns, written);
        });
    }
    grid.rows.push_back({LedgerRowKind::Data,
                         {kTotalCaption, QString(), QString(), common::plainNumber(payable), common::plainNumber(paid),
                          common::plainNumber(rest)}});
    return out;
}

LedgerOutcome CounterpartStore::employeeLedger(const QString& name, const QString& site)
{
    LedgerOutcome out = startLedger();
    if (out.refused())
        return out;
    LedgerGrid& grid = out.grid;
    grid.format = kBlankEmployeeFormat;
    grid.widths = kEmployeeWidths;
    const QString person = platform::trimmedText(name);
    const QString where = platform::trimmedText(site);
    // Pairs a section with its bound values. All five pieces go into the template in one arg call,
    // so a percent sign in an inserted piece is not taken for a placeholder. Person and site are
    // bound as values; the other pieces are constants from the calls below or generated
    // conditions.
    const auto section = [&](const char* title, QStringList titles, const char* columns, const char* table,
                             const char* personColumn, const QString& kind, const char* order) {
        const PersonFilter f =
            personFilter(session_, QString::fromUtf8(table), QString::fromUtf8(personColumn), person, where);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE%3 AND %4 ORDER BY %5")
                                .arg(QString::fromUtf8(columns), QString::fromUtf8(table), f.sql,
                                     review::effectiveCondition(kind), QString::fromUtf8(order));
        return std::make_pair(LedgerSection{QString::fromUtf8(title), std::move(titles), sql}, f.params);
    };
    common::tryDb([&] {
        // The loans carry their titles in the fixed row.
        const auto loans = section("借款", {}, "编号, 日期, 借款人, 借款金额, 借款方式, 经办人, 工地名称", "借款表", "借款人",
                                   K::kLoan, "日期, 编号");
        // Without column titles appendSection lays no grey row, so the fixed row has to name the
        // loan columns. With no loans it keeps its blank titles, as the sections below bring their
        // own.
        if (!appendSection(db_, grid, loans.first, loans.second).isEmpty())
            grid.format = kLoanFormat;
        // Building this array only composes statements; the reads happen in the loop after it. The
        // order of the entries is the order on screen. In each, the titles must stay one longer
        // than the column list.
        const std::pair<LedgerSection, QVariantList> more[] = {
            section("借款还款", utf8List({"序号", "单据编号", "日期", "还款人", "还款类别", "还款金额", "经办人", "工地名称"}),
                    "编号, 日期, 还款人, 还款类别, 还款金额, 经办人, 工地名称", "还款表", "还款人", K::kRepayment,
                    "日期, 编号"),
            section("罚款",
                    utf8List({"序号", "单据编号", "部门", "姓名", "罚款事由", "金额", "罚款日期", "经办人", "工地名称"}),
                    "编号, 部门, 姓名, 备注, 金额, 日期, 经办人, 工地名称", "罚款表", "姓名", K::kFine, "日期, 编号"),
            section("工资记录",
                    utf8List({"序号", "单据编号", "姓名", "支取日期", "基本工资", "借款还款", "奖金", "扣款", "支取金额",
                              "应付年份", "应付月份", "工地名称"}),
                    "工资编号, 姓名, 日期, 基本工资, 借款归还, 奖金, 扣款, 支取金额, 应付年份, 应付月份, 工地名称", "工资表",
                    "姓名", K::kWageSheet, "日期, 工资编号, 行ID"),
            // Last, what was drawn beyond the earnings and became his debt:
            // a settlement of 0 says why.
            section("工资结算",
                    utf8List({"序号", "单据编号", "姓名", "结算日期", "基本工资", "欠款还款", "应付金额", "已付金额",
                              "结算扣款", "结算奖励", "结算金额", "工地名称", "多付转欠款"}),
                    "编号, 姓名, 结算日期, 基本工资, 欠款金额, 应付金额, 已付金额, 结算扣款, 结算奖励, 结算金额, 工地名称, "
                    "多付转欠款",
                    "员工工资结算表", "姓名", K::kWageSettlement, "结算日期, 编号"),
        };
        // Sections are read one at a time, so a failure drops that section and those after it,
        // while the loans and earlier sections remain in the grid.
        for (const auto& each : more)
            appendSection(db_, grid, each.first, each.second);
    });
    return out;
}

} // namespace contracts
