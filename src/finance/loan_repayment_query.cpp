#include "finance/loan_repayment_query.h"

#include "common/employee_sites.h"
#include "common/lookups.h"
#include "common/names.h"
#include "common/rounding.h"
#include "employees/fine_store.h"
#include "finance/loan_store.h"
#include "finance/repayment_store.h"
#include "review/review_kinds.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

namespace finance {

using platform::Db;

namespace {

// The columns of one kind of document as the query lists them.
struct QueriedTable {
    const char* table;
    const char* category;
    const char* person;
    const char* amount;
    const char* way;
    const QString& reviewKind;
};

const QueriedTable& queriedTable(bool loans)
{
    static const QueriedTable loan{"借款表", "借款类别", "借款人", "借款金额", "借款方式", names::review_kind::kLoan};
    static const QueriedTable repayment{"还款表", "还款类别", "还款人", "还款金额", "还款方式",
                                        names::review_kind::kRepayment};
    return loans ? loan : repayment;
}

double blockTotal(const platform::Rows& rows, int column)
{
    double total = 0;
    for (int row = 0; row < rows.size(); ++row)
        total += rows.at(row, column).toDouble();
    return common::roundSignificant15(total);
}

// A condition "column = ?" when the trimmed value is not blank.
void addQueryEqual(QString& sql, QVariantList& params, const QString& column, const QString& value)
{
    if (common::isBlank(value))
        return;
    sql += QStringLiteral(" AND %1 = ?").arg(Db::checkedIdentifier(column));
    params << platform::trimmedText(value);
}

// The person as the list offers him: a namesake's entry his rows by number.
void addPerson(QString& sql, QVariantList& params, const QString& table, const QString& column, const QString& person)
{
    if (common::isBlank(person))
        return;
    sql += QStringLiteral(" AND ") + common::RowsOfPersonEntry(table, column);
    params << platform::trimmedText(person);
}

void addQueryPeriod(QString& sql, QVariantList& params, const QString& column, const QDate& from, const QDate& to)
{
    const QString day = Db::checkedIdentifier(column);
    if (from.isValid()) {
        sql += QStringLiteral(" AND %1 >= ?").arg(day);
        params << from.toString(Qt::ISODate);
    }
    if (to.isValid()) {
        sql += QStringLiteral(" AND %1 < ?").arg(day);
        params << to.addDays(1).toString(Qt::ISODate);
    }
}

// Whether the category chosen takes a block of what counts as `category`.
bool categoryTakes(const LoanRepaymentConditions& c, const QString& category)
{
    return common::isBlank(c.category) || platform::trimmedText(c.category) == category;
}

// The rows of `table` the query may list: those of the user's sites, and,
// with a person chosen, every row of a man the user may see (by the number
// the row kept), whichever site made it: what he owes now counts them all.
// A row of a man he may not see stays out unless it is of his sites.
common::SqlFragment listedRows(const common::Session& session, const QString& table, bool personChosen)
{
    const QString t = Db::checkedIdentifier(table);
    const common::SqlFragment scope = session.siteScope(t + QStringLiteral(".工地名称"));
    if (!personChosen)
        return scope;
    const common::SqlFragment seen = common::EmployeesOfUser(session, QStringLiteral("seen"));
    return {QStringLiteral(" (") + scope.sql.trimmed() + QStringLiteral(" OR ") + t
                + QStringLiteral(".员工编号 IN (SELECT seen.编号 FROM 员工表 seen WHERE") + seen.sql + QStringLiteral("))"),
            scope.params + seen.params};
}

// The person's effective wage documents of `table` the conditions choose:
// his rows the query may list (the site chosen among them), their own
// number and day in the period, in `order`. The select list is the caller's.
platform::Rows wageDocuments(Db& db, const common::Session& session, const QString& select, const QString& table,
                             const QString& numberColumn, const QString& dateColumn, const QString& order,
                             const QString& reviewKind, const LoanRepaymentConditions& c)
{
    const common::SqlFragment scope = listedRows(session, table, true);
    QString sql = select + QStringLiteral(" FROM %1 WHERE ").arg(Db::checkedIdentifier(table))
                  + common::RowsOfPersonEntry(table, QStringLiteral("姓名")) + QStringLiteral(" AND") + scope.sql
                  + QStringLiteral(" AND ") + review::effectiveCondition(reviewKind);
    QVariantList params{platform::trimmedText(c.person)};
    params += scope.params;
    addQueryEqual(sql, params, QStringLiteral("工地名称"), c.site);
    addQueryEqual(sql, params, numberColumn, c.number);
    addQueryPeriod(sql, params, dateColumn, c.from, c.to);
    return db.query(sql + QStringLiteral(" ORDER BY ") + order, params);
}

common::ReportSource effectiveDocumentSource(bool loans)
{
    const QueriedTable& t = queriedTable(loans);
    common::ReportSource source;
    source.select = QStringLiteral("SELECT * FROM %1").arg(QString::fromUtf8(t.table));
    source.condition = review::effectiveCondition(t.reviewKind);
    source.order = QStringLiteral("日期, 编号");
    source.emptyIsNothingFound = true;
    return source;
}

} // namespace

double LoanRepaymentResult::grandTotal() const
{
    return common::roundSignificant15(repayments.total + deductions.total + settlementsWithheld.total);
}

double LoanRepaymentResult::lentTotal() const
{
    return common::roundSignificant15(loans.total + openingDebts.total + settlementsToDebt.total + finesToDebt.total);
}

LoanRepaymentQuery::LoanRepaymentQuery(Db& db, const common::Session& session) : db_(db), session_(session) {}

LoanRepaymentResult LoanRepaymentQuery::run(const LoanRepaymentConditions& conditions)
{
    LoanRepaymentResult result;
    result.loans = documents(true, conditions);
    result.repayments = documents(false, conditions);
    if (!common::isBlank(conditions.person)) {
        readDeductions(conditions, result);
        readSettlements(conditions, result);
        readFines(conditions, result);
        result.owed = owedBy(platform::trimmedText(conditions.person));
        result.openingDebts = openingDebts(conditions, result.owed);
    }
    return result;
}

// One statement per block: the effective documents the query may list (of
// the one site chosen among them), a loan category finding no repayments.
LoanRepaymentBlock LoanRepaymentQuery::documents(bool loans, const LoanRepaymentConditions& c)
{
    const QueriedTable& t = queriedTable(loans);
    const QString category = QString::fromUtf8(t.category);
    const QString person = QString::fromUtf8(t.person);
    const QString amount = QString::fromUtf8(t.amount);
    const common::SqlFragment scope = listedRows(session_, QString::fromUtf8(t.table), !common::isBlank(c.person));
    QString sql = QStringLiteral("SELECT 编号, 日期, %1, %2, %3, %4, 经办人, 工地名称, 备注, 部门, 员工编号 FROM %5 WHERE")
                      .arg(category, person, amount, QString::fromUtf8(t.way), QString::fromUtf8(t.table))
                  + scope.sql + QStringLiteral(" AND ") + review::effectiveCondition(t.reviewKind);
    QVariantList params = scope.params;
    addQueryEqual(sql, params, category, c.category);
    addQueryEqual(sql, params, QStringLiteral("编号"), c.number);
    addPerson(sql, params, QString::fromUtf8(t.table), person, c.person);
    addQueryEqual(sql, params, QStringLiteral("工地名称"), c.site);
    addQueryPeriod(sql, params, QStringLiteral("日期"), c.from, c.to);
    LoanRepaymentBlock block;
    block.rows = db_.query(sql + QStringLiteral(" ORDER BY 日期, 编号"), params);
    block.total = blockTotal(block.rows, 4);
    return block;
}

// The person's effective wage slips the conditions choose: whether he has
// any, and those that deducted a loan repayment. What they withheld counts
// as repaid.
void LoanRepaymentQuery::readDeductions(const LoanRepaymentConditions& c, LoanRepaymentResult& result)
{
    if (!categoryTakes(c, repaymentKind().person->debtCategory))
        return;
    const platform::Rows slips = wageDocuments(
        db_, session_, QStringLiteral("SELECT 工资编号, 日期, 借款归还, 工地名称, 类别, 员工编号, 姓名"), QStringLiteral("工资表"),
        QStringLiteral("工资编号"), QStringLiteral("日期"), QStringLiteral("日期, 工资编号, 行ID"),
        names::review_kind::kWageSheet, c);
    result.hasWageSlips = !slips.isEmpty();
    std::vector<QVariantList> deducted;
    for (int row = 0; row < slips.size(); ++row)
        if (slips.at(row, 2).toDouble() != 0)
            deducted.push_back(slips.row(row));
    result.deductions.rows = platform::Rows(slips.columns(), std::move(deducted));
    result.deductions.total = blockTotal(result.deductions.rows, 2);
}

// His effective settlements the conditions choose that withheld some of
// his debt (repaid) or made some (lent): one read for both blocks.
void LoanRepaymentQuery::readSettlements(const LoanRepaymentConditions& c, LoanRepaymentResult& result)
{
    const bool withheld = categoryTakes(c, repaymentKind().person->debtCategory);
    const bool toDebt = categoryTakes(c, loanKind().person->debtCategory);
    if (!withheld && !toDebt)
        return;
    const platform::Rows settled =
        wageDocuments(db_, session_, QStringLiteral("SELECT 编号, 结算日期, 欠款金额, 多付转欠款, 工地名称, 部门, 员工编号, 姓名"),
                      QStringLiteral("员工工资结算表"), QStringLiteral("编号"), QStringLiteral("结算日期"),
                      QStringLiteral("结算日期, 编号"), names::review_kind::kWageSettlement, c);
    const QStringList columns{QStringLiteral("编号"),   QStringLiteral("结算日期"), QStringLiteral("金额"),
                              QStringLiteral("工地名称"), QStringLiteral("部门"),     QStringLiteral("员工编号"),
                              QStringLiteral("姓名")};
    const auto block = [&](int amountColumn) {
        std::vector<QVariantList> rows;
        for (int row = 0; row < settled.size(); ++row)
            if (common::centsOf(settled.at(row, amountColumn).toDouble()) != 0)
                rows.push_back({settled.at(row, 0), settled.at(row, 1), settled.at(row, amountColumn), settled.at(row, 4),
                                settled.at(row, 5), settled.at(row, 6), settled.at(row, 7)});
        LoanRepaymentBlock b;
        b.rows = platform::Rows(columns, std::move(rows));
        b.total = blockTotal(b.rows, 2);
        return b;
    };
    if (withheld)
        result.settlementsWithheld = block(2);
    if (toDebt)
        result.settlementsToDebt = block(3);
}

// His effective fines the conditions choose that his pay bears: what the
// register's debt counts beside his loans. One paid at once in cash moved
// no debt.
void LoanRepaymentQuery::readFines(const LoanRepaymentConditions& c, LoanRepaymentResult& result)
{
    if (!categoryTakes(c, loanKind().person->debtCategory))
        return;
    const platform::Rows fines = wageDocuments(
        db_, session_, QStringLiteral("SELECT 编号, 日期, 金额, 工地名称, 部门, 员工编号, 姓名, 付款方式"), QStringLiteral("罚款表"),
        QStringLiteral("编号"), QStringLiteral("日期"), QStringLiteral("日期, 编号"), names::review_kind::kFine, c);
    std::vector<QVariantList> fromPay;
    for (int row = 0; row < fines.size(); ++row)
        if (platform::trimmedText(platform::textOf(fines.at(row, 7))) == employees::kFromPay)
            fromPay.push_back(fines.row(row).mid(0, 7));
    result.finesToDebt.rows = platform::Rows(fines.columns().mid(0, 7), std::move(fromPay));
    result.finesToDebt.total = blockTotal(result.finesToDebt.rows, 2);
}

// What the men the person names owed when registered, as a block of
// their own: read with what they owe now. Made by no document, it is of no
// number and no site, and before every day of his.
LoanRepaymentBlock LoanRepaymentQuery::openingDebts(const LoanRepaymentConditions& c, const std::vector<OwedNow>& owed)
{
    LoanRepaymentBlock block;
    const QStringList columns{QStringLiteral("编号"),   QStringLiteral("日期"), QStringLiteral("金额"),
                              QStringLiteral("工地名称"), QStringLiteral("部门"), QStringLiteral("员工编号"),
                              QStringLiteral("姓名")};
    std::vector<QVariantList> rows;
    const bool taken = categoryTakes(c, loanKind().person->debtCategory) && common::isBlank(c.number)
                       && common::isBlank(c.site) && !c.from.isValid();
    const QVariant none(QMetaType(QMetaType::QString));
    for (const OwedNow& man : owed)
        if (taken && man.opening && common::centsOf(*man.opening) != 0)
            rows.push_back({none, QVariant(QMetaType(QMetaType::QDate)), *man.opening, none, man.department,
                            man.employee, man.name});
    block.rows = platform::Rows(columns, std::move(rows));
    block.total = blockTotal(block.rows, 2);
    return block;
}

// What each employee the person names owes now, as the register has it:
// a namesake's entry him, a name everyone so named; of those only the
// employees of the user's sites and those of no site.
std::vector<OwedNow> LoanRepaymentQuery::owedBy(const QString& person)
{
    const common::SqlFragment scope = common::EmployeesOfUser(session_);
    QVariantList params{person};
    params += scope.params;
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 姓名, 工种, 编号, COALESCE(欠款金额, 0), 期初欠款 FROM 员工表 WHERE ? IN (员工表.姓名, %1) "
                       "AND%2 ORDER BY 编号")
            .arg(common::NamesakeEntrySql(QStringLiteral("员工表")), scope.sql),
        params);
    std::vector<OwedNow> owed;
    for (int r = 0; r < rows.size(); ++r) {
        const QVariant opening = rows.at(r, 4);
        owed.push_back(
            {platform::trimmedText(platform::textOf(rows.at(r, 0))),
             platform::trimmedText(platform::textOf(rows.at(r, 1))),
             platform::trimmedText(platform::textOf(rows.at(r, 2))), common::roundCents(rows.at(r, 3).toDouble()),
             opening.isNull() ? std::nullopt : std::optional<double>(common::roundCents(opening.toDouble()))});
    }
    return owed;
}

QStringList LoanRepaymentQuery::numbers(bool loans)
{
    const common::SqlFragment scope = session_.siteScope();
    return db_
        .query(QStringLiteral("SELECT 编号 FROM %1 WHERE").arg(QString::fromUtf8(queriedTable(loans).table)) + scope.sql
                   + QStringLiteral(" ORDER BY 编号"),
               scope.params)
        .texts(0);
}

namespace {

// Whoever the rows of `named` (a select of 人 and 员工编号) name, as the
// register names them now where they kept a number: namesakes by number.
QStringList entriesOfNamed(Db& db, const QString& named, const QVariantList& params)
{
    return common::PersonEntries(db.query(QStringLiteral("SELECT DISTINCT COALESCE(e.姓名, d.人), d.员工编号 FROM (%1) d "
                                                         "LEFT JOIN 员工表 e ON e.编号 = d.员工编号 ORDER BY 1, 2")
                                              .arg(named),
                                          params));
}

QString namedBy(const QueriedTable& t, const QString& scope)
{
    return QStringLiteral("SELECT %1 AS 人, 员工编号 FROM %2 WHERE %1 IS NOT NULL AND%3")
        .arg(QString::fromUtf8(t.person), QString::fromUtf8(t.table), scope);
}

} // namespace

common::SqlFragment borrowerRows(const common::Session& session)
{
    const common::SqlFragment scope = session.siteScope();
    const common::SqlFragment seen = common::EmployeesOfUser(session);
    return {
        namedBy(queriedTable(true), scope.sql)
            + QStringLiteral(" UNION ALL SELECT 姓名, 员工编号 FROM 员工工资结算表 WHERE 姓名 IS NOT NULL "
                             "AND COALESCE(多付转欠款, 0) <> 0 AND")
            + scope.sql
            + QStringLiteral(
                " UNION ALL SELECT 姓名, 编号 FROM 员工表 WHERE 姓名 IS NOT NULL AND COALESCE(欠款金额, 0) <> 0 AND")
            + seen.sql,
        scope.params + scope.params + seen.params};
}

// His debt is found here too.
QStringList LoanRepaymentQuery::borrowers()
{
    const common::SqlFragment rows = borrowerRows(session_);
    return entriesOfNamed(db_, rows.sql, rows.params);
}

// Whoever the documents of the user's sites name.
QStringList LoanRepaymentQuery::people(bool loans)
{
    const common::SqlFragment scope = session_.siteScope();
    return entriesOfNamed(db_, namedBy(queriedTable(loans), scope.sql), scope.params);
}

QString personCondition(bool loans)
{
    const QueriedTable& t = queriedTable(loans);
    return common::RowsOfPersonEntry(QString::fromUtf8(t.table), QString::fromUtf8(t.person));
}

common::ReportSource loanDetailSource()
{
    return effectiveDocumentSource(true);
}

common::ReportSource repaymentDetailSource()
{
    return effectiveDocumentSource(false);
}

} // namespace finance
