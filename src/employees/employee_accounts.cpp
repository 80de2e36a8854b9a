#include "employees/employee_accounts.h"

#include "common/document_lines.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/outcome.h"
#include "common/rounding.h"
#include "employees/employee_debt.h"
#include "review/review_kinds.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace employees {

using platform::Db;
using platform::textOf;

namespace {

const QDate kFirstPeriodStart(2000, 1, 1);
const QChar kPayKeySeparator = u'|';

qint64 inCents(double amount)
{
    return qRound64(amount * 100);
}

double storedFigure(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// A pay key names the employee at a site and a day the write touched
// there: what is checked is the settled periods around those days.
QString payKey(const QString& site, const QString& employee, const QDate& day)
{
    return employee.trimmed() + kPayKeySeparator + site.trimmed() + kPayKeySeparator + day.toString(Qt::ISODate);
}

// A row of a table that names its employee by 员工编号, or where it kept
// none (stored before the number existed) by department and name at its
// site, as the debt service finds him.
const QString kNamesEmployee =
    QStringLiteral("(%1.员工编号 = e.编号 OR (%1.员工编号 IS NULL AND %1.%2 = e.工种 AND %1.姓名 = e.姓名 "
                   "AND (e.工地名称 = %1.工地名称 OR e.工地名称 IS NULL OR e.工地名称 = '')))");

using ByKey = std::pair<QString, QString>;   // (employee, site)

struct PayKeys {
    std::map<ByKey, std::set<QDate>> days;
    QStringList people;   // employee|site, each once, sorted
    QVariantList employees, sites;
};

PayKeys payKeysOf(const QStringList& keys)
{
    PayKeys p;
    std::set<QString> employees, sites;
    for (const QString& key : keys) {
        const QStringList parts = key.split(kPayKeySeparator);
        const ByKey person{parts.value(0), parts.value(1)};
        p.days[person].insert(QDate::fromString(parts.value(2), Qt::ISODate));
        employees.insert(person.first);
        sites.insert(person.second);
    }
    for (const auto& [person, days] : p.days)
        p.people << person.first + kPayKeySeparator + person.second;
    for (const QString& e : employees)
        p.employees << e;
    for (const QString& s : sites)
        p.sites << s;
    return p;
}

struct SettlementPaid {
    QString number;
    QDate date;
    double paid = 0;
};

struct WagePaid {
    QDate date;
    double paid = 0;
};

// The settlements a touched day concerns: the one whose period holds it,
// and the next, whose period starts where that one ends.
std::set<size_t> concerned(const std::vector<SettlementPaid>& list, const std::set<QDate>& days)
{
    std::set<size_t> found;
    for (const QDate& day : days)
        for (size_t i = 0; i < list.size(); ++i)
            if (day <= list[i].date) {
                found.insert(i);
                if (i + 1 < list.size())
                    found.insert(i + 1);
                break;
            }
    return found;
}

// The wage rows of the settled periods the write touched against what
// their settlements counted. The marks lock the days; the periods around
// them are the employee's at the site, locked here as one.
void refuseUncountedPay(Db& db, const QStringList& keys)
{
    const PayKeys p = payKeysOf(keys);
    db.lockDocuments(QStringLiteral("员工工资期间"), p.people);
    const QString in = QStringLiteral("e.编号 IN (%1) AND %2.工地名称 IN (%3)");
    const QString employees = platform::placeholders(p.employees.size());
    const QString sites = platform::placeholders(p.sites.size());
    const platform::Rows settled =
        db.query(QStringLiteral("SELECT e.编号, s.工地名称, s.编号, s.结算日期, s.已付金额 FROM 员工工资结算表 s "
                                "JOIN 员工表 e ON ")
                     + kNamesEmployee.arg(QStringLiteral("s"), QStringLiteral("部门")) + QStringLiteral(" WHERE ")
                     + in.arg(employees, QStringLiteral("s"), sites) + QStringLiteral(" AND ")
                     + review::notRejectedCondition(names::review_kind::kWageSettlement, QStringLiteral("s"))
                     + QStringLiteral(" ORDER BY e.编号, s.工地名称, s.结算日期, s.编号"),
                 p.employees + p.sites);
    std::map<ByKey, std::vector<SettlementPaid>> settlements;
    for (int r = 0; r < settled.size(); ++r) {
        const ByKey key{textOf(settled.at(r, 0)).trimmed(), textOf(settled.at(r, 1)).trimmed()};
        if (p.days.count(key))
            settlements[key].push_back(
                {textOf(settled.at(r, 2)).trimmed(), common::readDate(settled.at(r, 3)), storedFigure(settled.at(r, 4))});
    }
    if (settlements.empty())
        return;
    // What a row paid towards 应付金额: drawn and withheld, less the bonus
    // and plus the deduction it carried; a row missing either amount adds
    // nothing.
    const platform::Rows wages = db.query(
        QStringLiteral("SELECT e.编号, w.工地名称, w.日期, w.支取金额 + w.借款归还 - COALESCE(w.奖金, 0) + COALESCE(w.扣款, 0) "
                       "FROM 工资表 w JOIN 员工表 e ON ")
            + kNamesEmployee.arg(QStringLiteral("w"), QStringLiteral("类别")) + QStringLiteral(" WHERE ")
            + in.arg(employees, QStringLiteral("w"), sites) + QStringLiteral(" AND ")
            + review::notRejectedCondition(names::review_kind::kWageSheet, QStringLiteral("w")),
        p.employees + p.sites);
    std::map<ByKey, std::vector<WagePaid>> paidRows;
    for (int r = 0; r < wages.size(); ++r)
        if (!wages.at(r, 3).isNull())
            paidRows[{textOf(wages.at(r, 0)).trimmed(), textOf(wages.at(r, 1)).trimmed()}].push_back(
                {common::readDate(wages.at(r, 2)), wages.at(r, 3).toDouble()});
    QStringList numbers;
    double counted = 0, paidNow = 0;
    for (const auto& [key, list] : settlements) {
        const std::set<size_t> checked = concerned(list, p.days.at(key));
        QDate from = kFirstPeriodStart;
        for (size_t i = 0; i < list.size(); ++i) {
            const SettlementPaid& s = list[i];
            double paid = 0;
            for (const WagePaid& w : paidRows[key])
                if (w.date > from && w.date <= s.date)
                    paid += w.paid;
            if (checked.count(i) && inCents(paid) != inCents(s.paid)) {
                numbers << s.number;
                counted += s.paid;
                paidNow += paid;
            }
            from = std::max(from, s.date);
        }
    }
    if (!numbers.isEmpty())
        throw common::Refused(kPaidNoLongerCounted.arg(numbers.join(u'、'),
                                                       common::plainNumber(common::roundSignificant15(counted)),
                                                       common::plainNumber(common::roundSignificant15(paidNow))));
}

// His debt against what his effective settlements withheld from it.
void refuseWithheldOverDebt(Db& db, const QStringList& keys)
{
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT e.编号, e.欠款金额, s.编号, s.欠款金额 FROM 员工表 e JOIN 员工工资结算表 s ON ")
            + kNamesEmployee.arg(QStringLiteral("s"), QStringLiteral("部门"))
            + QStringLiteral(" WHERE e.编号 IN (%1) AND s.欠款金额 <> 0 AND ").arg(platform::placeholders(keys.size()))
            + review::effectiveCondition(names::review_kind::kWageSettlement, QStringLiteral("s"))
            + QStringLiteral(" ORDER BY e.编号, s.结算日期, s.编号"),
        QVariantList(keys.begin(), keys.end()));
    struct Withheld {
        double debt = 0;
        QStringList positive, negative;
        double withheld = 0, below = 0;
    };
    std::map<QString, Withheld> byEmployee;
    for (int r = 0; r < rows.size(); ++r) {
        Withheld& w = byEmployee[textOf(rows.at(r, 0)).trimmed()];
        w.debt = storedFigure(rows.at(r, 1));
        const double amount = rows.at(r, 3).toDouble();
        (amount > 0 ? w.positive : w.negative) << textOf(rows.at(r, 2)).trimmed();
        (amount > 0 ? w.withheld : w.below) += amount;
    }
    for (const auto& [employee, w] : byEmployee) {
        if (!w.negative.isEmpty())
            throw common::Refused(kNegativeWithheld.arg(w.negative.join(u'、'), common::plainNumber(w.below)),
                                  QStringLiteral("debt"));
        if (inCents(w.debt) < 0)
            throw common::Refused(kWithheldOverDebt.arg(w.positive.join(u'、'),
                                                        common::plainNumber(common::roundSignificant15(w.withheld)),
                                                        common::plainNumber(common::roundSignificant15(w.debt + w.withheld))),
                                  QStringLiteral("debt"));
    }
}

// The pay keys of the rows given as (site, employee number, department,
// name, day): the number where the row kept it, else the one employee the
// names give (none: the row's employee is no one to settle). The
// employee numbers marked.
QStringList markPayOfRows(Db& db, const platform::Rows& rows)
{
    QStringList keys, employees;
    std::vector<DebtHolder> unnumbered;
    std::vector<QDate> unnumberedDays;
    for (int r = 0; r < rows.size(); ++r) {
        const DebtHolder h{textOf(rows.at(r, 0)).trimmed(), textOf(rows.at(r, 2)).trimmed(),
                           textOf(rows.at(r, 3)).trimmed(), 0, textOf(rows.at(r, 1)).trimmed()};
        const QDate day = common::readDate(rows.at(r, 4));
        if (!day.isValid())
            continue;
        if (h.number.isEmpty()) {
            unnumbered.push_back(h);
            unnumberedDays.push_back(day);
        } else {
            keys << payKey(h.site, h.number, day);
            employees << h.number;
        }
    }
    const QStringList numbers = knownEmployeeNumbers(db, unnumbered);
    for (size_t i = 0; i < unnumbered.size(); ++i)
        if (!numbers.value(qsizetype(i)).isEmpty()) {
            keys << payKey(unnumbered[i].site, numbers.value(qsizetype(i)), unnumberedDays[i]);
            employees << numbers.value(qsizetype(i));
        }
    common::markAccounts(db, payAccount(), keys);
    return employees;
}

} // namespace

const common::Account& payAccount()
{
    static const common::Account account{QStringLiteral("员工工资账户"), refuseUncountedPay};
    return account;
}

const common::Account& debtAccount()
{
    static const common::Account account{QStringLiteral("员工欠款账户"), refuseWithheldOverDebt};
    return account;
}

void markWagePay(Db& db, const QString& wageNumber)
{
    markPayOfRows(db, db.query(QStringLiteral("SELECT 工地名称, 员工编号, 类别, 姓名, 日期 FROM 工资表 WHERE 工资编号 = ?"),
                               {wageNumber.trimmed()}));
}

void markSettlementPay(Db& db, const QString& settlementNumber, SettlementMark mark)
{
    const QStringList employees = markPayOfRows(
        db, db.query(QStringLiteral("SELECT 工地名称, 员工编号, 部门, 姓名, 结算日期 FROM 员工工资结算表 WHERE 编号 = ?"),
                     {settlementNumber.trimmed()}));
    if (mark == SettlementMark::TakingEffect)
        common::markAccounts(db, debtAccount(), employees);
}

} // namespace employees
