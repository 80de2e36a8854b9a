/*
 * Turns the fields typed in the query-conditions dialog into one SELECT for the given caller code
 * and returns its rows as lines of text. A table built once, on first use, gives each code its
 * page, statement, order and destination. QueryConditionsStore::run looks the code up, collects
 * the conditions of that page together with their values, and joins them between the statement and
 * its ORDER BY. Placeholders are positional, so condition text and values must be added in step.
 * No widget is touched here: grid, boxes and panels are only named in the table for whoever shows
 * the result.
 */
#include "dialogs/query_conditions_store.h"

#include "common/lookups.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <optional>

namespace dialogs {

namespace {

namespace Q = names::query_conditions;
namespace W = names::window;

// Shared by the statements that show both sets of review columns, so adding or moving a column
// here shifts the cells of each of them. It carries no comma at either end; the statement around
// it supplies them.
const QString kReviewColumns =
    QStringLiteral("审核状态, 审核人, 审核日期, 审核意见, 审核状态2, 审核人2, 审核日期2, 审核意见2, 状态, 级别");

// Fills in what the general-page codes have in common; a builder then overrides what differs, as
// wageSettlements does with the date column and batchWageSheets with the grid. The landing stays
// ReplaceList unless the builder changes it.
QueryCallerSpec generalPage(int code, const QString& window, const char* caption, QString select, QString number,
                            QString first, QString second, QString orderBy)
{
    QueryCallerSpec s;
    s.code = code;
    s.window = window;
    s.page = QueryPage::General;
    s.caption = QString::fromUtf8(caption);
    s.select = std::move(select);
    s.numberColumn = std::move(number);
    s.firstColumn = std::move(first);
    s.secondColumn = std::move(second);
    s.dateColumn = QStringLiteral("日期");
    s.orderBy = std::move(orderBy);
    s.runningNumber = true;
    s.grid = QStringLiteral("MSH");
    return s;
}

// The 30 columns of the register's list, then each row's 行ID: a batch
// sheet's rows share one number, so the register opens a row by its 行ID.
QueryCallerSpec wageSheets()
{
    // With the running number in front, cell 0 holds the count, cells 1 to 30 the listed columns
    // and cell 31 the 行ID, so a column inserted before it moves the 行ID. The order ends with 行ID
    // because the rows of one sheet tie on date and number.
    QueryCallerSpec s = generalPage(
        Q::kWageSheets, W::kWageSheets, "工资表查询",
        QStringLiteral("SELECT 工资编号, 日期, 姓名, 类别, 付款方式, 支取金额, 备注, 大写, 银行, 银行帐号, 票据号码, "
                       "工地名称, 应付年份, 应付月份, 借款归还, 基本工资, 奖金, 扣款, 天数, 经办人, ") +
            kReviewColumns + QStringLiteral(", 行ID FROM 工资表"),
        QStringLiteral("工资编号"), QStringLiteral("姓名"), QStringLiteral("类别"),
        QStringLiteral("日期, 工资编号, 行ID"));
    // A table named here makes run match the first list through Conditions::person instead of
    // comparing the plain text.
    s.personTable = QStringLiteral("工资表");
    s.shownAfter = QStringList{QStringLiteral("Picture2"), QStringLiteral("Toolbar2")};
    return s;
}

QueryCallerSpec receipts()
{
    QueryCallerSpec s = generalPage(
        Q::kReceipts, W::kReceipts, "收款查询",
        QStringLiteral("SELECT 编号, 日期, 金额, 备注, 工地名称, 项目, 收款方式, 银行, 银行帐号, 经办人, 制单人, ") +
            kReviewColumns + QStringLiteral(" FROM 入帐表"),
        QStringLiteral("编号"), QStringLiteral("项目"), QStringLiteral("经办人"), QStringLiteral("日期, 编号"));
    s.firstCaption = QStringLiteral("收款类别");
    s.shownAfter = QStringList{QStringLiteral("Pic11"), QStringLiteral("Toolbar2")};
    return s;
}

QueryCallerSpec otherExpenses()
{
    QueryCallerSpec s = generalPage(
        Q::kOtherExpenses, W::kOtherExpenses, "其他支出查询",
        QStringLiteral("SELECT 编号, 日期, 费用, 事由, 工地名称, 项目, 付款方式, 银行, 银行帐号, 经办人, 制单人, ") +
            kReviewColumns + QStringLiteral(" FROM 其它支出表"),
        QStringLiteral("编号"), QStringLiteral("项目"), QStringLiteral("经办人"), QStringLiteral("日期, 编号"));
    s.firstCaption = QStringLiteral("支出科目");
    // Set because an empty second caption falls back to 部门, while this list is compared with 经办人.
    s.secondCaption = QStringLiteral("经办人");
    s.shownAfter = QStringList{QStringLiteral("Picture2"), QStringLiteral("Toolbar2")};
    return s;
}

// The payment flag reads as text; a line without one shows nothing.
QueryCallerSpec haulage()
{
    // The NULL case has to come first: NULL <> 0 is not true in SQL, so a row without a flag would
    // otherwise fall through to ELSE and read 未付.
    QueryCallerSpec s = generalPage(
        Q::kHaulage, W::kHaulage, "运力查询",
        QStringLiteral("SELECT 编号, 日期, 姓名, 始发地, 目的地, 数量, 运力工具, 备注, 工地名称, 单价, 金额, "
                       "CASE WHEN 付款标志 IS NULL THEN '' WHEN 付款标志 <> 0 THEN '已付' ELSE '未付' END, "
                       "单位 FROM 运力明细表"),
        QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("运力工具"), QStringLiteral("日期, 编号"));
    s.secondCaption = QStringLiteral("运力工具");
    return s;
}

QueryCallerSpec contractParties()
{
    QueryCallerSpec s;
    s.code = Q::kContractParties;
    s.window = W::kContractParties;
    s.page = QueryPage::Party;
    s.caption = QStringLiteral("分包商查询");
    s.select = QStringLiteral("SELECT 编号, 分包商名称, 法人代表, 法人职务, 邮政编号, 电话, 地址, 银行, 帐号, 备注 "
                              "FROM 分包商");
    s.orderBy = QStringLiteral("编号");
    s.landing = QueryLanding::EntryBoxes;
    // Gives Txt10 to Txt19, ten boxes for the ten selected columns. The record is spread by
    // position, so the SELECT list and the boxes must change together.
    for (int i = 0; i <= 9; ++i)
        s.entryBoxes << QStringLiteral("Txt1%1").arg(i);
    return s;
}

QueryCallerSpec claimItems()
{
    QueryCallerSpec s;
    s.code = Q::kClaimItems;
    s.window = W::kClaimItems;
    s.page = QueryPage::ClaimItem;
    s.caption = QStringLiteral("合同索赔项目登记查询");
    s.select = QStringLiteral("SELECT 编号, 项目名称, 计量单位, 成本单价 FROM 项目表");
    s.orderBy = QStringLiteral("编号");
    s.landing = QueryLanding::EntryBoxes;
    // Matched by position with the four selected columns: the third, 计量单位, goes to the combo box,
    // and 成本单价 to Txt22.
    s.entryBoxes = QStringList{QStringLiteral("Txt20"), QStringLiteral("Txt21"), QStringLiteral("Cmb3"),
                               QStringLiteral("Txt22")};
    return s;
}

// Stock rows with the name of their store; a missing quantity shows 0.
QueryCallerSpec stockItems()
{
    QueryCallerSpec s;
    s.code = Q::kStockItems;
    s.window = W::kCatalogue;
    s.page = QueryPage::Stock;
    s.caption = QStringLiteral("库存信息查询");
    // The store name comes from a subquery rather than a join, so an item whose store number
    // matches no store is still listed, with a NULL name.
    s.select = QStringLiteral("SELECT 编号, 类别, 类别2, 品名, 规格, COALESCE(数量, 0), 单位, "
                              "(SELECT k.名称 FROM 库房信息表 k WHERE k.编号 = 材料规格表.库房编号), "
                              "单位平均价格, 金额 FROM 材料规格表");
    s.orderBy = QStringLiteral("编号");
    // A search without a hit leaves the list as it was, unlike the default landing, which empties
    // it first.
    s.landing = QueryLanding::ReplaceListIfFound;
    s.grid = QStringLiteral("MSFSL");
    return s;
}

// The second list offers trades, which a settlement keeps in 部门.
QueryCallerSpec wageSettlements()
{
    // The fourth column is an SQL expression put in for %1, not the bare 姓名, so the name shown can
    // differ from the stored one. The first list is therefore matched through personTable, set
    // below, and not by comparing the shown text.
    QueryCallerSpec s = generalPage(
        Q::kWageSettlements, W::kWageSettlements, "工资表查询",
        // A namesake is listed with his number.
        QStringLiteral("SELECT 编号, 工地名称, 部门, %1, 基本工资, 欠款金额, 出勤天数, 应付金额, 已付金额, 结算扣款, "
                       "结算奖励, 结算金额, 大写, 付款方式, 银行, 银行帐号, 票据号码, 备注, 结算日期, 经办人, ")
                .arg(common::NamedApartSql(QStringLiteral("员工工资结算表"), QStringLiteral("姓名"))) +
            kReviewColumns + QStringLiteral(" FROM 员工工资结算表"),
        QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("结算日期, 编号"));
    // The period typed in the dialog is compared with this column, so it has to be a column of the
    // statement's own table.
    s.dateColumn = QStringLiteral("结算日期");
    s.personTable = QStringLiteral("员工工资结算表");
    s.shownAfter = QStringList{QStringLiteral("Picture2"), QStringLiteral("Toolbar2")};
    return s;
}

QueryCallerSpec teamAttendance()
{
    QueryCallerSpec s = generalPage(
        Q::kTeamAttendance, W::kTeamAttendance, "班组查询",
        QStringLiteral("SELECT 编号, 姓名, 工种, 日期, 大工人数, 小工人数, 工地名称, 制单人, 备注 FROM 班组考勤表"),
        QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("工种"), QStringLiteral("日期, 编号"));
    s.firstCaption = QStringLiteral("分包商名称");
    s.secondCaption = QStringLiteral("班组名称");
    s.landing = QueryLanding::ReplaceListIfFound;
    return s;
}

// One line per wage sheet: its employee rows repeat the sheet's header.
QueryCallerSpec batchWageSheets()
{
    // DISTINCT folds only rows that agree in every selected column, so a per-employee column such
    // as 姓名 or 行ID must stay out of the list. Both ORDER BY columns are selected too, as many
    // databases demand with DISTINCT. The conditions still work on the single rows: a name finds
    // each sheet in which that person has a row.
    QueryCallerSpec s = generalPage(
        Q::kBatchWageSheets, W::kBatchWageSheets, "工资表查询",
        QStringLiteral("SELECT DISTINCT 工资编号, 工地名称, 日期, 应付年份, 应付月份, 付款方式, 银行, 银行帐号, 经办人, ") +
            kReviewColumns + QStringLiteral(" FROM 工资表"),
        QStringLiteral("工资编号"), QStringLiteral("姓名"), QStringLiteral("类别"), QStringLiteral("日期, 工资编号"));
    s.grid = QStringLiteral("MSF");
    s.personTable = QStringLiteral("工资表");
    s.shownAfter = QStringList{QStringLiteral("Picture2"), QStringLiteral("Toolbar2")};
    // Sheets only: a single slip opened here would be saved back as a sheet.
    s.condition = common::kBatchWageSheetRow;
    return s;
}

// The growing WHERE clause: one text per condition in sql and the bound values in params. Values
// are matched to the question marks by order alone, so each method appends to both lists in the
// same call.
struct Conditions {
    QStringList sql;
    QVariantList params;

    // An empty field adds nothing, which leaves that column unrestricted. The column name goes
    // into the text as it is, so it must come from the code or the table and not from a field.
    void equal(const QString& column, const QString& typed)
    {
        if (typed.isEmpty())
            return;
        sql << column + QStringLiteral(" = ?");
        params << typed.trimmed();
    }
    // A person as PersonEntries offers him.
    void person(const QString& table, const QString& column, const QString& typed)
    {
        if (typed.isEmpty())
            return;
        // One value is bound for this fragment, so it has to contain exactly one placeholder.
        sql << common::RowsOfPersonEntry(table, column);
        params << typed.trimmed();
    }
    // Takes a ready condition with its own values, such as the user's site or store limits. The
    // text is trimmed because run joins the parts with AND; a blank one would leave an AND with
    // nothing beside it.
    void add(const common::SqlFragment& fragment)
    {
        sql << fragment.sql.trimmed();
        params << fragment.params;
    }
};

// Finds the number under which stock rows refer to a store, given the name typed. An unknown name,
// or a store whose number is NULL, gives nullopt.
std::optional<int> storeNumber(platform::Db& db, const QString& name)
{
    // Ordered so that, of several stores with the same name, the lowest number is the one taken.
    const QVariant number = db.scalar(QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ? ORDER BY 编号"),
                                      {name.trimmed()});
    if (!number.isValid() || number.isNull())
        return std::nullopt;
    return number.toInt();
}

} // namespace

const std::vector<QueryCallerSpec>& queryCallerSpecs()
{
    // Built on the first call and unchanged afterwards, so pointers handed out by queryCallerSpec
    // stay valid while the program runs.
    static const std::vector<QueryCallerSpec> table{wageSheets(),   receipts(),        otherExpenses(),
                                                    haulage(),      contractParties(), claimItems(),
                                                    stockItems(),   wageSettlements(), teamAttendance(),
                                                    batchWageSheets()};
    return table;
}

const QueryCallerSpec* queryCallerSpec(int code)
{
    // Takes the first entry with the code; a second entry with the same code would never be
    // reached.
    for (const QueryCallerSpec& spec : queryCallerSpecs()) {
        if (spec.code == code)
            return &spec;
    }
    return nullptr;
}

// Checks the fields of the code's page, builds the statement and runs it. Missing conditions and
// unreadable dates are reported through the status before the main query is sent, so a caller must
// look at the status before using the lines.
QueryResult QueryConditionsStore::run(int code, const QueryFields& fields)
{
    QueryResult result;
    // For a code outside the table the result goes back with its initial status, UnknownCode.
    const QueryCallerSpec* spec = queryCallerSpec(code);
    if (!spec)
        return result;

    Conditions where;
    switch (spec->page) {
    // This page has no check for missing conditions: with nothing typed it lists every row within
    // the user's sites.
    case QueryPage::General: {
        where.equal(spec->numberColumn, fields.number);
        // A code with a person table resolves the entry, since a namesake's entry carries his
        // number and would not equal the plain name in the column.
        if (spec->personTable.isEmpty())
            where.equal(spec->firstColumn, fields.first);
        else
            where.person(spec->personTable, spec->firstColumn, fields.first);
        where.equal(spec->secondColumn, fields.second);
        where.equal(QStringLiteral("工地名称"), fields.site);
        where.add(session_.siteScope(QStringLiteral("工地名称")));
        // Either end may be left out, which leaves the period open on that side. The start is
        // checked first, so with two unreadable dates only BadStartDate is reported.
        if (!fields.start.isEmpty()) {
            const std::optional<QDate> start = common::recognisedDate(fields.start);
            if (!start) {
                result.status = QueryResult::Status::BadStartDate;
                return result;
            }
            where.sql << spec->dateColumn + QStringLiteral(" >= ?");
            where.params << *start;
        }
        // An end of 2024-03-31 becomes a limit below 2024-04-01, so a row stamped 17:30 on the
        // 31st is still found.
        if (!fields.end.isEmpty()) {
            const std::optional<QDate> end = common::recognisedDate(fields.end);
            if (!end) {
                result.status = QueryResult::Status::BadEndDate;
                return result;
            }
            // The whole last day, also a row stamped late in it.
            where.sql << spec->dateColumn + QStringLiteral(" < ?");
            where.params << end->addDays(1);
        }
        break;
    }
    // At least one field must be given here; the store limits added further down do not count as a
    // condition.
    case QueryPage::Stock: {
        if (fields.category.isEmpty() && fields.name.isEmpty() && fields.spec.isEmpty() &&
            fields.store.isEmpty()) {
            result.status = QueryResult::Status::NoCondition;
            return result;
        }
        where.equal(QStringLiteral("类别"), fields.category);
        where.equal(QStringLiteral("品名"), fields.name);
        where.equal(QStringLiteral("规格"), fields.spec);
        // Stock rows hold the store's number, not its name, so the name is looked up first with a
        // query of its own.
        if (!fields.store.isEmpty()) {
            const std::optional<int> number = storeNumber(db_, fields.store);
            // An unknown name is flagged but does not end the query. The condition stays in place
            // with 0, because dropping it would list the stock of all the user's stores.
            result.unknownStore = !number;
            where.sql << QStringLiteral("库房编号 = ?");
            where.params << number.value_or(0);
        }
        where.add(session_.storeNoScope());
        break;
    }
    // No site or store limit is added for this page, nor for the party page below: the catalogue
    // is searched as a whole.
    case QueryPage::ClaimItem:
        if (fields.itemNumber.isEmpty() && fields.itemName.isEmpty()) {
            result.status = QueryResult::Status::NoCondition;
            return result;
        }
        where.equal(QStringLiteral("编号"), fields.itemNumber);
        where.equal(QStringLiteral("项目名称"), fields.itemName);
        break;
    case QueryPage::Party:
        if (fields.partyNumber.isEmpty() && fields.partyName.isEmpty() && fields.legalRepresentative.isEmpty()) {
            result.status = QueryResult::Status::NoCondition;
            return result;
        }
        where.equal(QStringLiteral("编号"), fields.partyNumber);
        where.equal(QStringLiteral("分包商名称"), fields.partyName);
        where.equal(QStringLiteral("法人代表"), fields.legalRepresentative);
        break;
    }

    // The fixed condition brings no values along, so it must not contain a placeholder.
    if (!spec->condition.isEmpty())
        where.sql << spec->condition;
    QString sql = spec->select;
    if (!where.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql.join(QStringLiteral(" AND "));
    // The code's own order decides more than the look of a list: for the entry-box codes it
    // settles which record comes first and is taken.
    sql += QStringLiteral(" ORDER BY ") + spec->orderBy;

    db_.ensureConnection();
    const platform::Rows rows = db_.query(sql, where.params);
    // Entry boxes hold a single record, so of several matches only the first in the code's order
    // is kept, for instance the lowest 编号 among three parties.
    const int taken = spec->landing == QueryLanding::EntryBoxes ? qMin(rows.size(), 1) : rows.size();
    for (int r = 0; r < taken; ++r) {
        QStringList line;
        // Counts the lines of this result from 1 and shifts each selected column one cell to the
        // right; codes without it start with the first column.
        if (spec->runningNumber)
            line << QString::number(r + 1);
        for (int c = 0; c < rows.columnCount(); ++c)
            line << common::fieldText(rows.at(r, c));
        result.lines.push_back(std::move(line));
    }
    // Judged by the rows read. NothingFound comes with no lines, and the code's landing then says
    // whether the old list is emptied or kept.
    result.status = rows.isEmpty() ? QueryResult::Status::NothingFound : QueryResult::Status::Found;
    return result;
}

} // namespace dialogs
