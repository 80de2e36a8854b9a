/*
 * Computes employees' debts at a site with one grouped query per document table, adding or
 * subtracting each sum under the person's trimmed name. The table of sources decides which
 * documents count and with which sign; the query loop treats them alike. The two public functions
 * differ in whether a person narrows the queries, and nothing is kept between calls.
 */
#include "employees/open_balance.h"

#include "common/names.h"
#include "common/rounding.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"

#include <optional>

namespace employees {

namespace {

namespace K = names::review_kind;

// One source of the balance: which kind's documents, the person and amount
// columns, the sign, and the kind's own filter.
struct DebtSource {
    QString kind;
    const char* table;
    const char* person;
    const char* amount;
    double sign;
    const char* filter;   // "" for none
};

// A loan of 500, a repayment of 200 and a fine of 50 leave 500 - 200 + 50 = 350 owed. The names
// here go into the SQL as text, so they must stay constants.
const std::vector<DebtSource>& debtSources()
{
    static const std::vector<DebtSource> sources = {
        {K::kLoan, "借款表", "借款人", "借款金额", +1, "借款类别 = '借出'"},
        {K::kRepayment, "还款表", "还款人", "还款金额", -1, "还款类别 = '收入'"},
        {K::kFine, "罚款表", "姓名", "金额", +1, "付款方式 = '工资或结算扣款'"},
        {K::kWageSheet, "工资表", "姓名", "借款归还", -1, ""},
        {K::kWageSettlement, "员工工资结算表", "姓名", "欠款金额", -1, ""},
    };
    return sources;
}

// Every source in the same order, so the same rows always give the same double.
std::map<QString, double> balances(platform::Db& db, const QString& site, const std::optional<QString>& person)
{
    std::map<QString, double> owed;
    for (const DebtSource& s : debtSources()) {
        QString sql = QStringLiteral("SELECT %1, SUM(%2) FROM %3 WHERE 工地名称 = ? AND ")
                          .arg(QString::fromUtf8(s.person), QString::fromUtf8(s.amount), QString::fromUtf8(s.table))
                      + review::effectiveCondition(s.kind);
        QVariantList params{site};
        // An empty filter starts with its terminator, so no dangling AND is appended.
        if (*s.filter)
            sql += QStringLiteral(" AND ") + QString::fromUtf8(s.filter);
        if (person) {
            sql += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(s.person));
            params << *person;
        }
        sql += QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(QString::fromUtf8(s.person));
        const platform::Rows rows = db.query(sql, params);
        for (int r = 0; r < rows.size(); ++r) {
            const QString name = platform::textOf(rows.at(r, 0)).trimmed();
            // SUM over nothing but NULL amounts is NULL; it counts as 0.
            const double sum = rows.at(r, 1).isNull() ? 0.0 : rows.at(r, 1).toDouble();
            // Names that differ in outer blanks come as separate groups and are merged here.
            owed[name] += s.sign * sum;
        }
    }
    // Rounded once after the last source, so the partial sums keep their precision.
    for (auto& [name, amount] : owed)
        amount = common::roundSignificant15(amount);
    return owed;
}

} // namespace

double ComputeEmployeeDebt(platform::Db& db, const QString& siteName, const QString& personName)
{
    const QString person = personName.trimmed();
    const std::map<QString, double> owed = balances(db, siteName, person);
    const auto found = owed.find(person);
    return found == owed.end() ? 0.0 : found->second;
}

std::map<QString, double> siteEmployeeDebts(platform::Db& db, const QString& siteName)
{
    return balances(db, siteName, std::nullopt);
}

} // namespace employees
