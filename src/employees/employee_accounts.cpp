#include "employees/employee_accounts.h"

#include "common/document_lines.h"
#include "common/employee_sites.h"
#include "common/lookups.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/outcome.h"
#include "common/rounding.h"
#include "employees/attendance_reader.h"
#include "employees/employee_debt.h"
#include "employees/wage_rules.h"
#include "review/review_kinds.h"
#include "review/review_service.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace employees {

using platform::Db;
using platform::textOf;

namespace {

const QDate kFirstPeriodStart(2000, 1, 1);
const QChar kPayKeySeparator = u'|';

double storedFigure(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// A pay key names the employee at a site and a day the write touched
// there: what is checked is the settled periods around those days.
QString payKey(const QString& site, const QString& employee, const QDate& day)
{
    return platform::trimmedText(employee) + kPayKeySeparator + platform::trimmedText(site) + kPayKeySeparator
           + day.toString(Qt::ISODate);
}

// A row of a table that names its employee by 员工编号, or where it kept
// none (stored before the number existed) by department and name at its
// site, as the debt service finds him.
const QString kNamedByName = QStringLiteral("(%1.%2 = e.工种 AND %1.姓名 = e.姓名 AND")
    + common::EmployeesOf({QStringLiteral("e.工地名称 = %1.工地名称"), {}}, QStringLiteral("e")).sql + QStringLiteral(")");
const QString kNamesEmployee =
    QStringLiteral("(%1.员工编号 = e.编号 OR (%1.员工编号 IS NULL AND ") + kNamedByName + QStringLiteral("))");

using ByKey = std::pair<QString, QString>;   // (employee, site)

struct PayKeys {
    std::map<ByKey, std::set<QDate>> days;
    QStringList people;   // employee|site, each once, sorted
    QVariantList employees, sites;
    // Where set, the keys are every employee registered at this site, at
    // this site, in place of the lists.
    QString site = {};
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

struct Settled {
    QString number;
    QDate date;
    double paid = 0;   // 已付金额
    double days = 0;   // 出勤天数
    bool daysFromAttendance = true;   // false: typed, its period holding no attendance at its save
};
using Settlements = std::map<ByKey, std::vector<Settled>>;

// A figure a settlement counted from the rows of its period: a wage row's
// pay, an attendance row's days.
struct Dated {
    QDate date;
    double amount = 0;
};
using DatedRows = std::map<ByKey, std::vector<Dated>>;

// The settlements a touched day concerns: the one whose period holds it,
// and the next, whose period starts where that one ends. A key without a
// day (the register changing who the employee is) concerns them all.
std::set<size_t> concerned(const std::vector<Settled>& list, const std::set<QDate>& days)
{
    std::set<size_t> found;
    for (const QDate& day : days)
        for (size_t i = 0; i < list.size(); ++i)
            if (!day.isValid())
                found.insert(i);
            else
            if (day <= list[i].date) {
                found.insert(i);
                if (i + 1 < list.size())
                    found.insert(i + 1);
                break;
            }
    return found;
}

const QString kOfTheKeys = QStringLiteral("e.编号 IN (%1) AND %2.工地名称 IN (%3)");
// A site's men, those of no site among them: a man of no site is every
// site's, and his rows there are the site's.
const QString kOfTheSite = QStringLiteral("(e.工地名称 = ? OR e.工地名称 = '' OR e.工地名称 IS NULL) AND %1.工地名称 = ?");

QString ofTheKeys(const PayKeys& p, const QString& table)
{
    if (!p.site.isEmpty())
        return kOfTheSite.arg(table);
    return kOfTheKeys.arg(platform::placeholders(p.employees.size()), table, platform::placeholders(p.sites.size()));
}

QVariantList keyValues(const PayKeys& p)
{
    return p.site.isEmpty() ? p.employees + p.sites : QVariantList{p.site, p.site};
}

// His settlements at the site that were not rejected, in the order their
// periods follow each other; where `from` is given, those dated from that
// day on alone (what the days from then on need: a settlement's period
// ends on its date).
Settlements settlementsOf(Db& db, const PayKeys& p, const QDate& from = {})
{
    QVariantList params = keyValues(p);
    QString dated;
    if (from.isValid()) {
        dated = QStringLiteral(" AND s.结算日期 >= ?");
        params << from;
    }
    const platform::Rows settled =
        db.query(QStringLiteral("SELECT e.编号, s.工地名称, s.编号, s.结算日期, s.已付金额, s.出勤天数, s.按考勤天数 "
                                "FROM 员工工资结算表 s "
                                "JOIN 员工表 e ON ")
                     + kNamesEmployee.arg(QStringLiteral("s"), QStringLiteral("部门")) + QStringLiteral(" WHERE ")
                     + ofTheKeys(p, QStringLiteral("s")) + dated + QStringLiteral(" AND ")
                     + review::notRejectedCondition(names::review_kind::kWageSettlement, QStringLiteral("s"))
                     + QStringLiteral(" ORDER BY e.编号, s.工地名称, s.结算日期, s.编号"),
                 params);
    Settlements settlements;
    for (int r = 0; r < settled.size(); ++r) {
        const ByKey key{platform::trimmedText(textOf(settled.at(r, 0))),
                        platform::trimmedText(textOf(settled.at(r, 1)))};
        // Of a whole site, every row is of one of its men.
        if (!p.site.isEmpty() || p.days.count(key))
            settlements[key].push_back({platform::trimmedText(textOf(settled.at(r, 2))),
                                        common::readDate(settled.at(r, 3)), storedFigure(settled.at(r, 4)),
                                        storedFigure(settled.at(r, 5)),
                                        settled.at(r, 6).isNull() || settled.at(r, 6).toInt() != 0});
    }
    return settlements;
}

// The marks lock the days; the periods around them are the employee's at
// the site, locked here as one, then read.
Settlements settledPeriods(Db& db, const PayKeys& p)
{
    db.lockDocuments(QStringLiteral("员工工资期间"), p.people);
    return settlementsOf(db, p);
}

// Rows read as (employee number, site, day, amount); a NULL amount adds
// nothing.
DatedRows datedRows(const platform::Rows& rows)
{
    DatedRows byKey;
    for (int r = 0; r < rows.size(); ++r)
        if (!rows.at(r, 3).isNull())
            byKey[{platform::trimmedText(textOf(rows.at(r, 0))), platform::trimmedText(textOf(rows.at(r, 1)))}]
                .push_back({common::readDate(rows.at(r, 2)), rows.at(r, 3).toDouble()});
    return byKey;
}

// The days of their attendance rows (出勤 and 加班 of each), of the days
// from `from` to `to` where given.
DatedRows attendedDays(Db& db, const PayKeys& p, const QDate& from = {}, const QDate& to = {})
{
    QString sql = QStringLiteral("SELECT e.编号, a.工地名称, a.日期, COALESCE(a.出勤, 0) + COALESCE(a.加班, 0) "
                                 "FROM 员工考勤表 a JOIN 员工表 e ON ")
                  + kNamesEmployee.arg(QStringLiteral("a"), QStringLiteral("部门")) + QStringLiteral(" WHERE ")
                  + ofTheKeys(p, QStringLiteral("a"));
    QVariantList params = keyValues(p);
    if (from.isValid() && to.isValid()) {
        sql += QStringLiteral(" AND a.日期 >= ? AND a.日期 < ?");
        params << from << to.addDays(1);
    }
    return datedRows(db.query(sql, params));
}

// One settlement whose figure no longer is what its period's rows hold.
struct UncountedSettlement {
    QString number;
    QString employee;
    double counted = 0;
    double now = 0;
};

struct Uncounted {
    QStringList numbers;
    double counted = 0;
    double now = 0;
    QString employee;   // of the first settlement refused
    std::vector<UncountedSettlement> each;
};

const QString kSettledEmployeeField = QStringLiteral("settledEmployee:");
const QString& kWithheldField = kDebtField;

// The concerned settlements whose `figure` no longer is what the rows of
// their period (after the previous settlement's day, up to their own) add
// up to.
Uncounted uncounted(const PayKeys& p, const Settlements& settlements, DatedRows& rows, double Settled::*figure,
                    bool Settled::*held = nullptr)
{
    Uncounted u;
    for (const auto& [key, list] : settlements) {
        const std::set<size_t> checked = concerned(list, p.days.at(key));
        QDate from = kFirstPeriodStart;
        for (size_t i = 0; i < list.size(); ++i) {
            const Settled& s = list[i];
            double now = 0;
            for (const Dated& row : rows[key])
                if (row.date > from && row.date <= s.date)
                    now += row.amount;
            if (checked.count(i) && (!held || s.*held) && common::centsOf(now) != common::centsOf(s.*figure)) {
                if (u.numbers.isEmpty())
                    u.employee = key.first;
                u.numbers << s.number;
                u.counted += s.*figure;
                u.now += now;
                u.each.push_back({s.number, key.first, s.*figure, now});
            }
            from = std::max(from, s.date);
        }
    }
    return u;
}

void refuseNaming(const QString& message, const Uncounted& u)
{
    if (!u.numbers.isEmpty())
        throw common::Refused(message.arg(u.numbers.join(u'、'), common::plainNumber(common::roundSignificant15(u.counted)),
                                          common::plainNumber(common::roundSignificant15(u.now))),
                              kSettledEmployeeField + u.employee);
}

// A wage row's 应付 month closes on its last day: the settlement whose
// period holds that day paid for the month. Nothing for a row without one.
QDate payMonthEnd(int year, int month)
{
    const QDate first(year, month, 1);
    return first.isValid() ? first.addMonths(1).addDays(-1) : QDate();
}

QDate payMonthEnd(const QVariant& year, const QVariant& month)
{
    return year.isNull() || month.isNull() ? QDate() : payMonthEnd(year.toInt(), month.toInt());
}

// A row paying for a month that a settlement's period closed, dated after
// that settlement: the settlement counted the month's days and paid them,
// and counted none of this row as paid (its date lies beyond it), so the
// month would be paid twice. The settlement is the one whose period holds
// the month's last day; only the concerned ones are looked at.
void refuseSettledMonths(const PayKeys& p, const Settlements& settlements, const platform::Rows& rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        const ByKey key{platform::trimmedText(textOf(rows.at(r, 0))), platform::trimmedText(textOf(rows.at(r, 1)))};
        const auto list = settlements.find(key);
        const QDate monthEnd = payMonthEnd(rows.at(r, 4), rows.at(r, 5));
        if (list == settlements.end() || !monthEnd.isValid())
            continue;
        const std::set<size_t> checked = concerned(list->second, p.days.at(key));
        for (size_t i = 0; i < list->second.size(); ++i) {
            const Settled& s = list->second[i];
            if (s.date < monthEnd)
                continue;
            if (checked.count(i) && common::readDate(rows.at(r, 2)) > s.date)
                throw common::Refused(kMonthSettled.arg(s.number, s.date.toString(Qt::ISODate))
                                          .arg(monthEnd.year())
                                          .arg(monthEnd.month())
                                          .arg(platform::trimmedText(textOf(rows.at(r, 6)))),
                                      kSettledEmployeeField + key.first);
            break;
        }
    }
}

// The month his latest settlement at a site is dated inside, with wage
// rows for it dated after that settlement: they are in no settled period,
// and all that is left to pay of the month are its days after it.
struct OpenMonth {
    ByKey key;
    Settled last;
    QDate monthEnd;
};

// The open months a write touched: the settlement written, or a row of the
// month dated after it. A later settlement taken away leaves them alone:
// it is the way to correct one.
std::vector<OpenMonth> touchedOpenMonths(const PayKeys& p, const Settlements& settlements, const platform::Rows& rows)
{
    std::vector<OpenMonth> open;
    for (const auto& [key, list] : settlements) {
        const Settled& last = list.back();
        const QDate monthEnd = payMonthEnd(last.date.year(), last.date.month());
        if (last.date >= monthEnd)
            continue;
        const std::set<QDate>& touched = p.days.at(key);
        bool concerned = touched.count(last.date) > 0;
        bool paidAfter = false;
        for (int r = 0; r < rows.size(); ++r) {
            const QDate day = common::readDate(rows.at(r, 2));
            if (ByKey{platform::trimmedText(textOf(rows.at(r, 0))), platform::trimmedText(textOf(rows.at(r, 1)))} != key
                || day <= last.date || payMonthEnd(rows.at(r, 4), rows.at(r, 5)) != monthEnd)
                continue;
            concerned = concerned || touched.count(day) > 0;
            paidAfter = true;
        }
        if (concerned && paidAfter)
            open.push_back({key, last, monthEnd});
    }
    return open;
}

// A settlement dated inside a month took its days up to that day: the
// wage rows of that month dated after it may pay only what the month's
// days after it earn by his wage (by their days, for a wage the rules do
// not figure), or the days it took are paid twice. Refused naming the
// settlement and the rows, whoever writes them (a slip, a sheet, a
// settlement saved under them).
void refuseOverpaidOpenMonths(Db& db, const PayKeys& p, const Settlements& settlements, const platform::Rows& rows)
{
    const std::vector<OpenMonth> open = touchedOpenMonths(p, settlements, rows);
    if (open.empty())
        return;
    std::vector<PayMonthOf> months;
    for (const OpenMonth& m : open)
        months.push_back({{m.key.second, {}, {}, 0, m.key.first}, m.monthEnd.year(), m.monthEnd.month()});
    const std::vector<std::optional<MonthPay>> pays = monthPays(db, months);
    for (size_t i = 0; i < open.size(); ++i) {
        const OpenMonth& m = open[i];
        if (!pays[i])
            continue;
        const MonthPay& month = *pays[i];
        const std::optional<double> earns = month.earns();
        const auto refused = [&](const QString& message) {
            return message.arg(m.last.number, m.last.date.toString(Qt::ISODate))
                .arg(m.monthEnd.year())
                .arg(m.monthEnd.month())
                .arg(common::plainNumber(month.days));
        };
        if (earns && common::centsOf(month.paid) > common::centsOf(*earns))
            throw common::Refused(refused(kMonthPartOverpaid)
                                      .arg(common::plainNumber(*earns), month.paidBy.join(u'、'),
                                           common::plainNumber(month.paid)),
                                  kSettledEmployeeField + m.key.first);
        if (!earns && month.paidDays > month.days)
            throw common::Refused(refused(kMonthPartOverDays).arg(month.paidBy.join(u'、'), common::plainNumber(month.paidDays)),
                                  kSettledEmployeeField + m.key.first);
    }
}

// The wage rows of the settled periods the write touched against what
// their settlements counted as paid, against the months they closed, and
// against the days the latest one left open in its month.
void refuseUncountedPay(Db& db, const QStringList& keys)
{
    const PayKeys p = payKeysOf(keys);
    const Settlements settlements = settledPeriods(db, p);
    if (settlements.empty())
        return;
    // What a row paid towards 应付金额: drawn and withheld, less the bonus
    // and plus the deduction it carried; a row missing either amount adds
    // nothing.
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT e.编号, w.工地名称, w.日期, w.支取金额 + w.借款归还 - COALESCE(w.奖金, 0) + COALESCE(w.扣款, 0), "
                       "w.应付年份, w.应付月份, w.工资编号, w.天数 FROM 工资表 w JOIN 员工表 e ON ")
            + kNamesEmployee.arg(QStringLiteral("w"), QStringLiteral("类别")) + QStringLiteral(" WHERE ")
            + ofTheKeys(p, QStringLiteral("w")) + QStringLiteral(" AND ")
            + review::notRejectedCondition(names::review_kind::kWageSheet, QStringLiteral("w")),
        keyValues(p));
    DatedRows paid = datedRows(rows);
    refuseNaming(kPaidNoLongerCounted, uncounted(p, settlements, paid, &Settled::paid));
    refuseSettledMonths(p, settlements, rows);
    refuseOverpaidOpenMonths(db, p, settlements, rows);
}

// The attendance of the settled periods the write touched against the
// days their settlements counted (出勤 and 加班 of each day; the days
// decide 应付金额).
void refuseUncountedDays(Db& db, const QStringList& keys)
{
    const PayKeys p = payKeysOf(keys);
    const Settlements settlements = settledPeriods(db, p);
    if (settlements.empty())
        return;
    DatedRows days = attendedDays(db, p);
    const Uncounted u = uncounted(p, settlements, days, &Settled::days, &Settled::daysFromAttendance);
    if (u.numbers.isEmpty())
        return;
    // Each settlement with whom it settled and its own days: a sheet of
    // several men tells whose lines to put back.
    QStringList employees;
    for (const UncountedSettlement& each : u.each)
        employees << each.employee;
    const platform::Rows names = db.query(QStringLiteral("SELECT 编号, 姓名 FROM 员工表 WHERE 编号 IN (%1)")
                                              .arg(platform::placeholders(employees.size())),
                                          QVariantList(employees.begin(), employees.end()));
    QHash<QString, QString> nameOf;
    for (int r = 0; r < names.size(); ++r)
        nameOf.insert(platform::trimmedText(textOf(names.at(r, 0))), platform::trimmedText(textOf(names.at(r, 1))));
    QStringList parts;
    for (const UncountedSettlement& each : u.each)
        parts << kDaysNoLongerCounted.arg(each.number, common::kNamesakeEntry.arg(nameOf.value(each.employee), each.employee),
                                          common::plainNumber(common::roundSignificant15(each.counted)),
                                          common::plainNumber(common::roundSignificant15(each.now)));
    throw common::Refused(settledRefusal(parts, u.numbers), kSettledEmployeeField + u.employee);
}

// Every effective change of his debt that a document dates: what raises
// it (a loan lent, a fine taken from pay, a settlement's pay drawn beyond
// what it earned) and what lowers it (a repayment, a wage row's 借款归还, a
// settlement's withholding), as (employee, day, change, settlement number
// for a withholding, else empty, and the settlement that made it, else
// empty); %12 and %13 bound them to the days from one on.
const QString kDatedDebtChanges = QStringLiteral(
    "SELECT e.编号, x.日期, x.借款金额, '', '' FROM 借款表 x JOIN 员工表 e ON %1 WHERE %5%12 AND x.借款类别 = '借出' AND %6 "
    "UNION ALL SELECT e.编号, x.日期, -x.还款金额, '', '' FROM 还款表 x JOIN 员工表 e ON %2 WHERE %5%12 AND x.还款类别 = '收入' AND %7 "
    "UNION ALL SELECT e.编号, x.日期, x.金额, '', '' FROM 罚款表 x JOIN 员工表 e ON %3 WHERE %5%12 AND x.付款方式 = '工资或结算扣款' AND %8 "
    "UNION ALL SELECT e.编号, x.日期, -x.借款归还, '', '' FROM 工资表 x JOIN 员工表 e ON %4 WHERE %5%12 AND %9 "
    "UNION ALL SELECT e.编号, x.结算日期, -x.欠款金额, x.编号, x.编号 FROM 员工工资结算表 x JOIN 员工表 e ON %10 WHERE %5%13 AND %11 "
    "UNION ALL SELECT e.编号, x.结算日期, x.多付转欠款, '', x.编号 FROM 员工工资结算表 x JOIN 员工表 e ON %10 WHERE %5%13 AND %11 "
    "AND x.多付转欠款 <> 0");

struct DebtChangeOn {
    QDate day;
    double amount = 0;
    QString settlement;   // the settlement that withheld it; empty: another document
    QString by = {};      // the settlement that made it, withheld or drawn beyond; empty: another document
};

struct DebtHistory {
    double now = 0;   // 员工表.欠款金额
    std::vector<DebtChangeOn> changes;
};

// Their histories; from `from` on where it is given (what a settlement of
// that day may withhold looks no further back), whole otherwise.
std::map<QString, DebtHistory> debtHistories(Db& db, const QStringList& keys, const QDate& from = {})
{
    using names::review_kind::kFine;
    using names::review_kind::kLoan;
    using names::review_kind::kRepayment;
    using names::review_kind::kWageSettlement;
    using names::review_kind::kWageSheet;
    const QString x = QStringLiteral("x");
    const QString ofKeys = QStringLiteral("e.编号 IN (%1)").arg(platform::placeholders(keys.size()));
    const QString sql =
        kDatedDebtChanges.arg(kNamesEmployee.arg(x, QStringLiteral("部门")).replace(QStringLiteral("x.姓名"), QStringLiteral("x.借款人")),
                              kNamesEmployee.arg(x, QStringLiteral("部门")).replace(QStringLiteral("x.姓名"), QStringLiteral("x.还款人")),
                              kNamesEmployee.arg(x, QStringLiteral("部门")), kNamesEmployee.arg(x, QStringLiteral("类别")), ofKeys,
                              review::effectiveCondition(kLoan, x), review::effectiveCondition(kRepayment, x),
                              review::effectiveCondition(kFine, x), review::effectiveCondition(kWageSheet, x))
            .arg(kNamesEmployee.arg(x, QStringLiteral("部门")), review::effectiveCondition(kWageSettlement, x))
            .arg(from.isValid() ? QStringLiteral(" AND x.日期 >= ?") : QString(),
                 from.isValid() ? QStringLiteral(" AND x.结算日期 >= ?") : QString());
    QVariantList params;
    for (int i = 0; i < 6; ++i) {
        params += QVariantList(keys.begin(), keys.end());
        if (from.isValid())
            params << from;
    }
    std::map<QString, DebtHistory> histories;
    const platform::Rows now = db.query(QStringLiteral("SELECT 编号, 欠款金额 FROM 员工表 WHERE ") + ofKeys.mid(2),
                                        QVariantList(keys.begin(), keys.end()));
    for (int r = 0; r < now.size(); ++r)
        histories[platform::trimmedText(textOf(now.at(r, 0)))].now = storedFigure(now.at(r, 1));
    const platform::Rows rows = db.query(sql, params);
    for (int r = 0; r < rows.size(); ++r)
        if (!rows.at(r, 2).isNull())
            histories[platform::trimmedText(textOf(rows.at(r, 0)))].changes.push_back(
                {common::readDate(rows.at(r, 1)), rows.at(r, 2).toDouble(),
                 platform::trimmedText(textOf(rows.at(r, 3))), platform::trimmedText(textOf(rows.at(r, 4)))});
    return histories;
}

// What came after a settlement: the changes dated later, and the
// settlements of its day numbered after it.
bool after(const DebtChangeOn& change, const DebtChangeOn& settlement)
{
    if (change.day != settlement.day)
        return change.day > settlement.day;
    return !change.settlement.isEmpty() && change.settlement > settlement.settlement;
}

// What he owed after a point of his debt's history (a settlement, dated
// and numbered): what he owes now less every change after it, leaving out
// the changes of the settlement `skip`.
double owedAfter(const DebtHistory& history, const DebtChangeOn& point, const QString& skip = {})
{
    double later = 0;
    for (const DebtChangeOn& c : history.changes)
        if (after(c, point) && (skip.isEmpty() || c.by != skip))
            later += c.amount;
    return history.now - later;
}

// A settlement withholds what he owed when it took effect: the debt as it
// stood after it (what he owes now less every change dated after it) may
// not be below nothing. A loan undone or a repayment dated before it
// leaves it having withheld a debt that is gone; a later loan and its
// repayment leave it alone, even when they leave him in credit.
void refuseWithheldOverDebt(Db& db, const QStringList& keys)
{
    for (const auto& [employee, history] : debtHistories(db, keys)) {
        QStringList negative, over;
        double below = 0, withheld = 0, owed = 0;
        for (const DebtChangeOn& s : history.changes) {
            if (s.settlement.isEmpty() || common::centsOf(s.amount) == 0)
                continue;
            if (s.amount > 0) {
                negative << s.settlement;
                below -= s.amount;
                continue;
            }
            const double standing = owedAfter(history, s);
            if (common::centsOf(standing) < 0 && over.isEmpty()) {
                over << s.settlement;
                withheld = -s.amount;
                owed = standing - s.amount;
            }
        }
        if (!negative.isEmpty())
            throw common::Refused(kNegativeWithheld.arg(negative.join(u'、'), common::plainNumber(below)),
                                  kWithheldField);
        if (!over.isEmpty())
            throw common::Refused(kWithheldOverDebt.arg(over.join(u'、'),
                                                        common::plainNumber(common::roundSignificant15(withheld)),
                                                        common::plainNumber(common::roundSignificant15(owed))),
                                  kWithheldField);
    }
}

const QString kLoweredPrefix = QStringLiteral("lowered:");

// What a lowered key names: the employee and what he owed before.
std::optional<std::pair<QString, double>> loweredOf(const QString& key)
{
    if (!key.startsWith(kLoweredPrefix))
        return std::nullopt;
    const QString rest = key.mid(kLoweredPrefix.size());
    const qsizetype at = rest.indexOf(u':');
    bool ok = false;
    const qint64 cents = rest.left(at).toLongLong(&ok);
    if (at < 0 || !ok)
        return std::nullopt;
    return std::pair{rest.mid(at + 1), double(cents) / 100};
}

// No write leaves what he owes below nothing: the first employee whose
// stored debt it lowered past it is refused, naming what he owed before
// the write (the most, where it lowered it twice).
void refuseDebtBelowNothing(Db& db, const std::map<QString, double>& owedBefore)
{
    if (owedBefore.empty())
        return;
    QVariantList numbers;
    for (const auto& [number, before] : owedBefore)
        numbers << number;
    const platform::Rows rows = db.query(QStringLiteral("SELECT 编号, 姓名, 欠款金额 FROM 员工表 WHERE 编号 IN (%1) ORDER BY 编号")
                                             .arg(platform::placeholders(numbers.size())),
                                         numbers);
    for (int r = 0; r < rows.size(); ++r) {
        const double owed = common::roundCents(storedFigure(rows.at(r, 2)));
        if (common::centsOf(owed) >= 0)
            continue;
        const QString number = platform::trimmedText(textOf(rows.at(r, 0)));
        const double before = owedBefore.at(number);
        throw common::Refused(
            kBeyondDebt.arg(common::plainNumber(common::roundCents(before - owed)),
                            common::kNamesakeEntry.arg(platform::trimmedText(textOf(rows.at(r, 1))), number),
                            common::plainNumber(before)),
            kWithheldField);
    }
}

// His debt account's rules: what settlements withheld stays within what he
// owed, and what he owes stays at or above nothing.
void refuseDebtRules(Db& db, const QStringList& keys)
{
    QStringList employees;
    std::map<QString, double> owedBefore;
    for (const QString& key : keys) {
        if (const auto lowered = loweredOf(key)) {
            const auto at = owedBefore.try_emplace(lowered->first, lowered->second).first;
            at->second = std::max(at->second, lowered->second);
        } else {
            employees << key;
        }
    }
    if (!employees.isEmpty())
        refuseWithheldOverDebt(db, employees);
    refuseDebtBelowNothing(db, owedBefore);
}

// The keys (payKey) of the rows given as (site, employee number,
// department, name, day) in the account: the number where the row kept
// it, else the one employee the names give (none: the row's employee is
// no one to settle). The employee numbers marked.
QStringList markRowsOf(Db& db, const common::Account& account, const platform::Rows& rows)
{
    QStringList keys, employees;
    std::vector<DebtHolder> unnumbered;
    std::vector<QDate> unnumberedDays;
    for (int r = 0; r < rows.size(); ++r) {
        const DebtHolder h{platform::trimmedText(textOf(rows.at(r, 0))), platform::trimmedText(textOf(rows.at(r, 2))),
                           platform::trimmedText(textOf(rows.at(r, 3))), 0,
                           platform::trimmedText(textOf(rows.at(r, 1)))};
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
    common::markAccounts(db, account, keys);
    return employees;
}

const QStringList kAttendanceColumns{QStringLiteral("工地名称"), QStringLiteral("员工编号"), QStringLiteral("部门"),
                                     QStringLiteral("姓名"), QStringLiteral("日期")};

// What decides who an employee is, for every row that names him.
const common::AccountRead kEmployeeIdentity{QStringLiteral("员工表"),
                                            {QStringLiteral("编号"), QStringLiteral("工种"), QStringLiteral("姓名"),
                                             QStringLiteral("工地名称")},
                                            {QStringLiteral("编号")}};

QStringList columns(const char* list)
{
    return QString::fromUtf8(list).split(u' ');
}

// A settlement's period and whom it settles: the terms of both period
// accounts.
const char* const kSettledPeriod = "编号 工地名称 部门 姓名 员工编号 结算日期 审核状态 审核状态2 已付金额 出勤天数 按考勤天数 基本工资";
// What decides whether a dated document moves the debt.
const char* const kDebtReview = "级别 审核状态 审核状态2 状态";
const QStringList kSettlementKey = columns("工地名称 员工编号 结算日期");
const QStringList kDatedRowKey = columns("工地名称 员工编号 日期");
// A wage row names two days of his: the day it paid and the last day of
// the month it paid for.
const QStringList kWageRowKey = columns("工地名称 员工编号 日期 应付年份 应付月份");

QString dayColumnOf(const QString& table)
{
    return table == QStringLiteral("员工工资结算表") ? QStringLiteral("结算日期") : QStringLiteral("日期");
}

// The period keys of wage and attendance rows that kept their employee's
// number (a row named by name alone is marked by its own writer, which can
// look him up). An employee's row and a settlement's name none here: the
// register and the settlement store mark exactly the periods their writes
// move (a settlement's pass taken back moves none, and must stay possible
// for one stored wrongly).
QStringList periodKeysOfRows(const QString& table, const platform::Rows& rows)
{
    QStringList keys;
    if (table == QStringLiteral("员工表") || table == QStringLiteral("员工工资结算表"))
        return keys;
    for (int r = 0; r < rows.size(); ++r) {
        const QString number = platform::trimmedText(textOf(rows.value(r, QStringLiteral("员工编号"))));
        const QDate day = common::readDate(rows.value(r, dayColumnOf(table)));
        if (number.isEmpty() || !day.isValid())
            continue;
        const QString site = textOf(rows.value(r, QStringLiteral("工地名称")));
        keys << payKey(site, number, day);
        if (table == QStringLiteral("工资表"))
            if (const QDate monthEnd = payMonthEnd(rows.value(r, QStringLiteral("应付年份")), rows.value(r, QStringLiteral("应付月份")));
                monthEnd.isValid())
                keys << payKey(site, number, monthEnd);
    }
    return keys;
}

// The employee each row names; of his wage rows only those that repaid
// some of his debt: the others are his pay account's alone.
QStringList employeeKeysOfRows(const QString& table, const platform::Rows& rows)
{
    const QString column = table == QStringLiteral("员工表") ? QStringLiteral("编号") : QStringLiteral("员工编号");
    const int repaid = table == QStringLiteral("工资表") ? rows.columnIndex(QStringLiteral("借款归还")) : -1;
    QStringList keys;
    for (int r = 0; r < rows.size(); ++r) {
        const QString number = platform::trimmedText(textOf(rows.value(r, column)));
        if (!number.isEmpty() && (repaid < 0 || common::centsOf(storedFigure(rows.at(r, repaid))) != 0))
            keys << number;
    }
    return keys;
}

} // namespace

const common::Account& payAccount()
{
    static const common::Account account{
        QStringLiteral("员工工资账户"), refuseUncountedPay,
        {// Who he is, and how his wage is figured for the days a
         // settlement left open in its month (at his wage now, the days
         // paid since at what they were paid at).
         {kEmployeeIdentity.table, QStringList(kEmployeeIdentity.columns) << QStringLiteral("基本工资") << QStringLiteral("工资类型"),
          kEmployeeIdentity.keyColumns},
         {QStringLiteral("员工工资结算表"), columns(kSettledPeriod), kSettlementKey},
         {QStringLiteral("工资表"),
          columns("工资编号 工地名称 类别 姓名 员工编号 日期 应付年份 应付月份 支取金额 借款归还 奖金 扣款 天数 审核状态 审核状态2 "
                  "工资类型 基本工资 计薪天数 计薪单价"),
          kWageRowKey},
         // The days left open: attendance removed or added after his last
         // settlement goes through (the next one counts what is there), so
         // its writers mark no key of it here.
         {QStringLiteral("员工考勤表"), columns("工地名称 部门 姓名 员工编号 日期 出勤 加班"), kDatedRowKey, false}},
        periodKeysOfRows};
    return account;
}

const common::Account& attendanceAccount()
{
    static const common::Account account{
        QStringLiteral("员工考勤账户"), refuseUncountedDays,
        {kEmployeeIdentity,
         {QStringLiteral("员工工资结算表"), columns(kSettledPeriod), kSettlementKey},
         // The register giving his number to the days that named him by
         // name alone marks no period: the keys of these rows are not all
         // marked.
         {QStringLiteral("员工考勤表"), columns("工地名称 部门 姓名 员工编号 日期 出勤 加班"), kDatedRowKey, false}},
        periodKeysOfRows};
    return account;
}

const common::Account& debtAccount()
{
    // His debt and the settlements that withhold it, and the loans,
    // repayments, fines and wage rows the rule dates: each names its
    // employee by number, so that a writer that knows only rows (a site's
    // removal, a review decision) finds his account from them.
    // Its writers mark the employees whose debt a write lowers (what
    // changeEmployeeDebts finds) and a settlement taking effect; a raised
    // debt, a waiting document or a new employee only helps, so the keys
    // its rows name are not all marked.
    constexpr bool kLoweredOnly = false;
    static const common::Account account{
        QStringLiteral("员工欠款账户"), refuseDebtRules,
        {{QStringLiteral("员工表"), columns("编号 工种 姓名 工地名称 欠款金额"), {QStringLiteral("编号")}, kLoweredOnly},
         {QStringLiteral("员工工资结算表"),
          columns(kSettledPeriod) << QStringLiteral("欠款金额") << QStringLiteral("多付转欠款") << QStringLiteral("状态")
                                  << QStringLiteral("级别"),
          {QStringLiteral("员工编号")}, kLoweredOnly},
         {QStringLiteral("借款表"), columns(kDebtReview) << columns("员工编号 部门 借款人 工地名称 日期 借款金额 借款类别"),
          {QStringLiteral("员工编号")}, kLoweredOnly},
         {QStringLiteral("还款表"), columns(kDebtReview) << columns("员工编号 部门 还款人 工地名称 日期 还款金额 还款类别"),
          {QStringLiteral("员工编号")}, kLoweredOnly},
         {QStringLiteral("罚款表"), columns(kDebtReview) << columns("员工编号 部门 姓名 工地名称 日期 金额 付款方式"),
          {QStringLiteral("员工编号")}, kLoweredOnly},
         {QStringLiteral("工资表"), columns(kDebtReview) << columns("员工编号 类别 姓名 工地名称 日期 借款归还"),
          {QStringLiteral("员工编号"), QStringLiteral("借款归还")}, kLoweredOnly}},
        employeeKeysOfRows};
    return account;
}

namespace {

// One wage row for a pay month, as monthPays reads it.
struct MonthRow {
    QDate date;
    int year = 0, month = 0;
    double daysPaid = 0;                 // the days it paid
    double valuePaid = 0;                // and what they cost
    std::optional<double> towardsWage;   // drawn and withheld, less the bonus, plus the deductions
    QString number;
    bool own = false;                    // the writer's own row, saved again
};

std::map<ByKey, std::vector<MonthRow>> monthRowsOf(Db& db, const PayKeys& p, const std::set<int>& years,
                                                   const std::set<int>& months, const OwnWageRows& own)
{
    QVariantList yearList, monthList;
    for (int y : years)
        yearList << y;
    for (int m : months)
        monthList << m;
    const WageRowSql row = wageRowSql(QStringLiteral("w"), QStringLiteral("e"));
    // The writer's own slip is read to keep the price of the days it paid;
    // a sheet's own lines each carry their own figures.
    QString sql = QStringLiteral("SELECT e.编号, w.工地名称, w.日期, w.应付年份, w.应付月份, %1, %2, %3, w.工资编号, %4 "
                                 "FROM 工资表 w JOIN 员工表 e ON ")
                      .arg(row.daysPaid, row.valuePaid, row.towardsWage,
                           own.row != 0 ? QStringLiteral("CASE WHEN w.行ID = ? THEN 1 ELSE 0 END") : QStringLiteral("0"))
                  + kNamesEmployee.arg(QStringLiteral("w"), QStringLiteral("类别")) + QStringLiteral(" WHERE ")
                  + ofTheKeys(p, QStringLiteral("w")) + QStringLiteral(" AND ")
                  + review::notRejectedCondition(names::review_kind::kWageSheet, QStringLiteral("w"))
                  + QStringLiteral(" AND w.应付年份 IN (%1) AND w.应付月份 IN (%2)")
                        .arg(platform::placeholders(yearList.size()), platform::placeholders(monthList.size()));
    QVariantList params = (own.row != 0 ? QVariantList{own.row} : QVariantList()) + keyValues(p) + yearList + monthList;
    if (!common::isBlank(own.number)) {
        sql += QStringLiteral(" AND w.工资编号 <> ?");
        params << platform::trimmedText(own.number);
    }
    const platform::Rows rows = db.query(sql + QStringLiteral(" ORDER BY w.日期, w.工资编号"), params);
    std::map<ByKey, std::vector<MonthRow>> byKey;
    for (int r = 0; r < rows.size(); ++r) {
        byKey[{platform::trimmedText(textOf(rows.at(r, 0))), platform::trimmedText(textOf(rows.at(r, 1)))}].push_back(
            {common::readDate(rows.at(r, 2)), rows.at(r, 3).toInt(), rows.at(r, 4).toInt(), storedFigure(rows.at(r, 5)),
             storedFigure(rows.at(r, 6)),
             rows.at(r, 7).isNull() ? std::nullopt : std::optional<double>(rows.at(r, 7).toDouble()),
             platform::trimmedText(textOf(rows.at(r, 8))), rows.at(r, 9).toInt() != 0});
    }
    return byKey;
}

// Whom each month is of: his number, those named by names alone found in
// one read.
QStringList numbersOfMonths(Db& db, const std::vector<PayMonthOf>& months)
{
    QStringList numbers;
    std::vector<DebtHolder> unnumbered;
    std::vector<qsizetype> at;
    for (const PayMonthOf& m : months) {
        numbers << platform::trimmedText(m.holder.number);
        if (numbers.back().isEmpty()) {
            unnumbered.push_back({platform::trimmedText(m.holder.site), platform::trimmedText(m.holder.department),
                                  platform::trimmedText(m.holder.name)});
            at.push_back(numbers.size() - 1);
        }
    }
    if (!unnumbered.empty()) {
        const QStringList found = knownEmployeeNumbers(db, unnumbered);
        for (size_t k = 0; k < at.size(); ++k)
            numbers[at[k]] = found.value(qsizetype(k));
    }
    return numbers;
}

} // namespace

namespace {

// What the pay months of some men were read from: their wages, their
// settlements, their attendance and the months' wage rows.
struct MonthReads {
    QHash<QString, std::pair<QString, double>> wageOf;   // his number: (工资类型, 基本工资)
    Settlements settlements;
    DatedRows attended;
    // A site's men of no day read one by one: each one's days of the month,
    // by his number, as on its last day.
    QHash<QString, double> wholeMonth;
    std::map<ByKey, std::vector<MonthRow>> rows;
};

// One pay month of his at the site as the reads have it; nothing where his
// latest settlement there settled it whole.
std::optional<MonthPay> pricedMonth(MonthReads& reads, const ByKey& key, int year, int month)
{
    const AttendancePeriod period = AttendancePeriod::month(year, month);
    const auto settled = reads.settlements.find(key);
    const Settled* last = settled == reads.settlements.end() ? nullptr : &settled->second.back();
    const QDate until = last ? last->date : QDate();
    if (until.isValid() && until >= period.to)
        return std::nullopt;
    MonthPay pay;
    // The days nothing paid are paid at his wage now, whatever priced
    // the days before them: a change of wage or of wage type is the open
    // days' alone.
    std::tie(pay.wageType, pay.rate) = reads.wageOf.value(key.first);
    QDate openFrom = period.from;
    if (until.isValid() && until >= period.from) {
        pay.settledInside = true;
        pay.settledBy = last->number;
        pay.settledUntil = until;
        openFrom = until.addDays(1);
    }
    // Looked up, not added: a sheet prices a site's every man.
    static const std::vector<Dated> noDays;
    static const std::vector<MonthRow> noRows;
    const auto attended = reads.attended.find(key);
    for (const Dated& day : attended == reads.attended.end() ? noDays : attended->second) {
        if (day.date < period.from || day.date > period.to)
            continue;
        pay.monthDays += day.amount;
        if (day.date >= openFrom)
            pay.days += day.amount;
    }
    if (attended == reads.attended.end()) {
        pay.days += reads.wholeMonth.value(key.first);
        pay.monthDays += reads.wholeMonth.value(key.first);
    }
    pay.days = common::roundSignificant15(pay.days);
    pay.monthDays = common::roundSignificant15(pay.monthDays);
    const auto rows = reads.rows.find(key);
    for (const MonthRow& row : rows == reads.rows.end() ? noRows : rows->second) {
        if (row.year != year || row.month != month || (until.isValid() && row.date <= until))
            continue;
        if (row.own) {
            pay.ownDays = row.daysPaid;
            pay.ownRate = row.daysPaid > 0 ? row.valuePaid / row.daysPaid : 0.0;
            continue;
        }
        pay.paidDays += row.daysPaid;
        pay.paidValue += row.valuePaid;
        pay.paid += row.towardsWage.value_or(0);
        if (!pay.paidBy.contains(row.number))
            pay.paidBy << row.number;
    }
    pay.paidDays = common::roundSignificant15(pay.paidDays);
    pay.paidValue = common::roundSignificant15(pay.paidValue);
    pay.paid = common::roundCents(pay.paid);
    return pay;
}

} // namespace

WageRowSql wageRowSql(const QString& rowAlias, const QString& employeeAlias)
{
    const QString w = Db::checkedIdentifier(rowAlias);
    const QString e = Db::checkedIdentifier(employeeAlias);
    WageRowSql sql;
    sql.towardsWage = QStringLiteral("(%1.支取金额 + %1.借款归还 - COALESCE(%1.奖金, 0) + COALESCE(%1.扣款, 0))").arg(w);
    const QString base = QStringLiteral("COALESCE(NULLIF(%1.基本工资, 0), %2.基本工资)").arg(w, e);
    const QString dayRate = QStringLiteral("(CASE COALESCE(NULLIF(%1.工资类型, ''), %2.工资类型) WHEN '%3' THEN %6 "
                                           "WHEN '%4' THEN %6 / 30 WHEN '%5' THEN %6 / 365 END)")
                                .arg(w, e, kDailyWage, kMonthlyWage, kYearlyWage, base);
    sql.daysPaid = QStringLiteral("COALESCE(%1.计薪天数, CASE WHEN COALESCE(%1.工资类型, '') <> '' AND %1.天数 > 0 THEN %1.天数 "
                                  "ELSE COALESCE(%2 / NULLIF(%3, 0), %1.天数, 0) END)")
                       .arg(w, sql.towardsWage, dayRate);
    sql.valuePaid = QStringLiteral("CASE WHEN %1.计薪天数 IS NULL THEN COALESCE(%2, 0) "
                                   "ELSE COALESCE(%1.计薪天数 * %1.计薪单价, 0) END")
                        .arg(w, sql.towardsWage);
    return sql;
}

std::vector<std::optional<MonthPay>> monthPays(Db& db, const std::vector<PayMonthOf>& months, const OwnWageRows& own)
{
    std::vector<std::optional<MonthPay>> pays(months.size());
    const QStringList numbers = numbersOfMonths(db, months);
    const auto known = [&](size_t i) {
        return !numbers.value(qsizetype(i)).isEmpty() && isPayYear(months[i].year) && isPayMonth(months[i].month);
    };
    QStringList keys;
    std::set<int> years, monthNumbers;
    QDate from, to;
    for (size_t i = 0; i < months.size(); ++i) {
        if (!known(i))
            continue;
        keys << payKey(months[i].holder.site, numbers.value(qsizetype(i)), QDate());
        years.insert(months[i].year);
        monthNumbers.insert(months[i].month);
        const AttendancePeriod period = AttendancePeriod::month(months[i].year, months[i].month);
        from = from.isValid() ? std::min(from, period.from) : period.from;
        to = to.isValid() ? std::max(to, period.to) : period.to;
    }
    if (keys.isEmpty())
        return pays;
    const PayKeys p = payKeysOf(keys);
    MonthReads reads;
    const platform::Rows wages = db.query(QStringLiteral("SELECT 编号, 工资类型, 基本工资 FROM 员工表 WHERE 编号 IN (%1) ORDER BY 编号")
                                              .arg(platform::placeholders(p.employees.size())),
                                          p.employees);
    for (int r = 0; r < wages.size(); ++r)
        reads.wageOf.insert(platform::trimmedText(textOf(wages.at(r, 0))),
                            {platform::trimmedText(textOf(wages.at(r, 1))), storedFigure(wages.at(r, 2))});
    // Only a settlement from the first month's first day on prices a
    // month (pricedMonth asks the latest): his older ones are not read.
    reads.settlements = settlementsOf(db, p, from);
    reads.attended = attendedDays(db, p, from, to);
    reads.rows = monthRowsOf(db, p, years, monthNumbers, own);
    for (size_t i = 0; i < months.size(); ++i)
        if (known(i))
            pays[i] = pricedMonth(reads, {numbers.value(qsizetype(i)), platform::trimmedText(months[i].holder.site)},
                                  months[i].year, months[i].month);
    return pays;
}

std::vector<SiteMonthPay> siteMonthPays(Db& db, const QString& siteText, int year, int month)
{
    std::vector<SiteMonthPay> staff;
    if (!isPayYear(year) || !isPayMonth(month))
        return staff;
    const QString site = platform::trimmedText(siteText);
    const AttendancePeriod period = AttendancePeriod::month(year, month);
    // The register with each man's days of the month grouped by the
    // server, planned for the site and month it reads, not by a generic
    // plan that takes the site for the average one.
    // A man of no site is every site's: he is the site's for the days he
    // attended there.
    // With them, whether the site has a wage row of the month or a
    // settlement from its first day on at all, rejected or not: most months
    // of most sites have neither yet, and their reads are then not sent.
    const EmployeeDaysJoin days = employeeDaysJoin(site, period, QStringLiteral("e"));
    const platform::Rows rows = db.queryPlannedForValues(
        QStringLiteral("SELECT e.编号, e.工种, e.姓名, e.基本工资, e.工资类型, e.欠款金额, %2, "
                       "CASE WHEN EXISTS (SELECT 1 FROM 工资表 WHERE 工地名称 = ? AND 应付年份 = ? AND 应付月份 = ?) "
                       "THEN 1 ELSE 0 END, "
                       "CASE WHEN EXISTS (SELECT 1 FROM 员工工资结算表 WHERE 工地名称 = ? AND 结算日期 >= ?) "
                       "THEN 1 ELSE 0 END FROM 员工表 e %1 "
                       "WHERE (e.工地名称 = ? OR ((e.工地名称 = '' OR e.工地名称 IS NULL) AND (%3))) "
                       "AND e.姓名 IS NOT NULL ORDER BY e.编号")
            .arg(days.from.sql, days.days, days.attended),
        QVariantList{site, year, month, site, period.from} + days.from.params + QVariantList{site});
    PayKeys p;
    p.site = site;
    MonthReads reads;
    std::vector<double> monthDays;   // each man's, as staff
    monthDays.reserve(size_t(rows.size()));
    staff.reserve(size_t(rows.size()));
    reads.wageOf.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const ByKey key{platform::trimmedText(textOf(rows.at(r, 0))), site};
        reads.wageOf.insert(key.first, {platform::trimmedText(textOf(rows.at(r, 4))), storedFigure(rows.at(r, 3))});
        monthDays.push_back(daysOf(rows.at(r, 6)));
        staff.push_back({key.first, platform::trimmedText(textOf(rows.at(r, 1))),
                         platform::trimmedText(textOf(rows.at(r, 2))), rows.at(r, 3), storedFigure(rows.at(r, 5)),
                         std::nullopt});
    }
    if (staff.empty())
        return staff;
    const bool wageRows = rows.at(0, 7).toInt() != 0;
    const bool settled = rows.at(0, 8).toInt() != 0;
    // A settlement before the month leaves it whole: only those from its
    // first day on price it (pricedMonth asks the latest).
    if (settled)
        reads.settlements = settlementsOf(db, p, period.from);
    // The days a settlement dated inside the month took are read day by
    // day, up to the latest such settlement; the rest of each man's month
    // stands on its last day, which no settlement leaving the month open
    // reaches.
    QDate latestInside;
    for (const auto& [key, settled] : reads.settlements)
        if (const QDate day = settled.back().date; day >= period.from && day < period.to)
            latestInside = latestInside.isValid() ? std::max(latestInside, day) : day;
    if (latestInside.isValid())
        reads.attended = attendedDays(db, p, period.from, latestInside);
    for (size_t i = 0; i < staff.size(); ++i) {
        const auto days = reads.attended.find({staff[i].number, site});
        if (days == reads.attended.end()) {
            reads.wholeMonth.insert(staff[i].number, monthDays[i]);
            continue;
        }
        double early = 0;
        for (const Dated& day : days->second)
            early += day.amount;
        days->second.push_back({period.to, common::roundSignificant15(monthDays[i] - early)});
    }
    if (wageRows)
        reads.rows = monthRowsOf(db, p, {year}, {month}, {});
    for (SiteMonthPay& man : staff)
        man.pay = pricedMonth(reads, {man.number, site}, year, month);
    return staff;
}

std::optional<MonthPay> monthPay(Db& db, const DebtHolder& holder, int year, int month, const OwnWageRows& own)
{
    return monthPays(db, {{holder, year, month}}, own).front();
}

QString monthEarnsText(const MonthPay& pay)
{
    const QString earns = common::plainNumber(pay.earns().value_or(0));
    if (!pay.settledInside)
        return kMonthEarns.arg(common::plainNumber(pay.days), earns);
    return kMonthEarnsAfterSettlement.arg(common::plainNumber(pay.monthDays), pay.settledBy,
                                          pay.settledUntil.toString(Qt::ISODate), common::plainNumber(pay.days), earns);
}

QString monthPaidInFull(const QString& message, const DebtHolder& holder, int year, int month, const MonthPay& pay)
{
    return message.arg(platform::trimmedText(holder.name), platform::trimmedText(holder.site))
        .arg(year)
        .arg(month)
        .arg(monthEarnsText(pay), pay.paidBy.join(u'、'), common::plainNumber(pay.paid));
}

std::optional<QString> paidBeyond(const QString& message, const DebtHolder& holder, int year, int month,
                                  const MonthPay& pay, double amount)
{
    const std::optional<double> left = pay.payLeft();
    if (!left || common::centsOf(amount) <= common::centsOf(*left))
        return std::nullopt;
    const QString paidBy =
        pay.paidBy.isEmpty() ? QString() : kPaidByRows.arg(pay.paidBy.join(u'、'), common::plainNumber(pay.paid));
    return message.arg(platform::trimmedText(holder.name), platform::trimmedText(holder.site))
        .arg(year)
        .arg(month)
        .arg(monthEarnsText(pay), paidBy, common::plainNumber(common::roundCents(amount)),
             common::plainNumber(common::roundCents(amount - *left)));
}

double withholdableDebt(Db& db, const QString& employeeNumber, const QDate& day, const QString& own, double ownEffect)
{
    const QString employee = platform::trimmedText(employeeNumber);
    if (employee.isEmpty())
        return 0;
    // Only what came on or after its day decides it: his history before
    // it is not read, however long.
    DebtHistory history = debtHistories(db, {employee}, day)[employee];
    // Without what the settlement saved again took off: none of it is
    // his debt's history any more.
    history.now += ownEffect;
    // A new settlement comes after those of its day: its number is drawn
    // last, and "~" sorts after every number drawn.
    const DebtChangeOn point{day, 0, common::isBlank(own) ? QStringLiteral("~") : platform::trimmedText(own)};
    // What it takes off is off what he owes now, and off what he owed at
    // every later day as well: a later withholding, repayment or
    // settlement found him owing no more, and a settlement made late takes
    // nothing they took already (a loan after it is a later one's).
    double may = std::min(history.now, owedAfter(history, point, platform::trimmedText(own)));
    for (const DebtChangeOn& c : history.changes)
        if ((common::isBlank(own) || c.by != platform::trimmedText(own)) && after(c, point))
            may = std::min(may,
                           owedAfter(history, DebtChangeOn{c.day, 0, QStringLiteral("~")}, platform::trimmedText(own)));
    return std::max(0.0, common::roundCents(may));
}

QString loweredDebtKey(const QString& employee, double before)
{
    return kLoweredPrefix + QString::number(common::centsOf(before)) + u':' + platform::trimmedText(employee);
}

void markDebtDocuments(Db& db)
{
    common::markAccounts(db, debtAccount(), {});
}

void markWagePay(Db& db, const QString& wageNumber)
{
    markDebtDocuments(db);
    // Each row on the day it paid and on the last day of its month.
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 工地名称, 员工编号, 类别, 姓名, 日期, 应付年份, 应付月份 FROM 工资表 WHERE 工资编号 = ?"),
                 {platform::trimmedText(wageNumber)});
    std::vector<QVariantList> days;
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantList row{rows.at(r, 0), rows.at(r, 1), rows.at(r, 2), rows.at(r, 3)};
        days.push_back(QVariantList(row) << rows.at(r, 4));
        if (const QDate monthEnd = payMonthEnd(rows.at(r, 5), rows.at(r, 6)); monthEnd.isValid())
            days.push_back(QVariantList(row) << monthEnd);
    }
    markRowsOf(db, payAccount(), platform::Rows(kAttendanceColumns, std::move(days)));
}

void markAttendance(Db& db, const std::vector<AttendanceDay>& days)
{
    std::vector<QVariantList> rows;
    rows.reserve(days.size());
    for (const AttendanceDay& d : days)
        rows.push_back({platform::trimmedText(d.site), platform::trimmedText(d.employee),
                        platform::trimmedText(d.department), platform::trimmedText(d.person), d.day});
    markRowsOf(db, attendanceAccount(), platform::Rows(kAttendanceColumns, std::move(rows)));
    // The days a settlement left open in its month are his pay account's
    // too, but what is added or removed of them after it is the next
    // settlement's to count.
    common::markAccounts(db, payAccount(), {});
}

QString settledEmployeeOf(const common::Refusal& refusal)
{
    return refusal.field.startsWith(kSettledEmployeeField) ? refusal.field.mid(kSettledEmployeeField.size()) : QString();
}

int settledLineOf(const common::Refusal& refusal, const std::vector<std::pair<int, QString>>& lines)
{
    const QString employee = settledEmployeeOf(refusal);
    if (employee.isEmpty())
        return 0;
    for (const auto& [line, number] : lines)
        if (number == employee)
            return line;
    return 0;
}

QString settledRefusal(const QStringList& parts, const QStringList& settlements)
{
    return parts.join(u'；') + kCannotSave + kSettledWayOut.arg(settlements.join(u'、'));
}

namespace {

// The rules run at COMMIT and know no writer: a refusal of one is told in
// the word of the write it was here.
void tellAs(common::Refusal& refusal, const QString& cannot)
{
    if (!settledEmployeeOf(refusal).isEmpty() || refusal.field == kWithheldField)
        refusal.message.replace(kCannotSave, cannot);
}

} // namespace

void tellAsDelete(common::Refusal& refusal)
{
    tellAs(refusal, kCannotDelete);
}

void tellAsDecision(common::Refusal& refusal, review::ReviewDecision decision)
{
    if (decision == review::ReviewDecision::Undo)
        tellAs(refusal, kCannotUndo);
}

void markUnchangedEmployees(Db& db)
{
    for (const common::Account* account : {&payAccount(), &attendanceAccount(), &debtAccount()})
        common::markAccounts(db, *account, {});
}

void markEmployeeAccounts(Db& db, const QString& employeeNumber)
{
    const QString number = platform::trimmedText(employeeNumber);
    const platform::Rows sites =
        db.query(QStringLiteral("SELECT DISTINCT s.工地名称 FROM 员工工资结算表 s JOIN 员工表 e ON ")
                     + kNamesEmployee.arg(QStringLiteral("s"), QStringLiteral("部门")) + QStringLiteral(" WHERE e.编号 = ?"),
                 {number});
    QStringList keys;
    for (int r = 0; r < sites.size(); ++r)
        keys << payKey(textOf(sites.at(r, 0)), number, QDate());
    common::markAccounts(db, payAccount(), keys);
    common::markAccounts(db, attendanceAccount(), keys);
    common::markAccounts(db, debtAccount(), {number});
}

void markSettlementPay(Db& db, const QString& settlementNumber, SettlementMark mark)
{
    const platform::Rows stored =
        db.query(QStringLiteral("SELECT 工地名称, 员工编号, 部门, 姓名, 结算日期 FROM 员工工资结算表 WHERE 编号 = ?"),
                 {platform::trimmedText(settlementNumber)});
    const QStringList employees = markRowsOf(db, payAccount(), stored);
    markRowsOf(db, attendanceAccount(), stored);
    // What it withholds is his debt account's whether it stands or not.
    common::markAccounts(db, debtAccount(), mark == SettlementMark::TakingEffect ? employees : QStringList());
}

} // namespace employees
