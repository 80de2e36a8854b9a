#include "employees/wage_settlement_store.h"

#include "common/chinese_amount.h"
#include "common/employee_sites.h"
#include "common/lookups.h"
#include "common/document_lines.h"
#include "common/fund_ledger.h"
#include "common/lookups.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/single_row_document.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "employees/attendance_reader.h"
#include "employees/employee_accounts.h"
#include "employees/employee_debt.h"
#include "employees/wage_rules.h"
#include "review/review_frame.h"
#include "platform/db/db.h"

#include <QHash>

#include <algorithm>

namespace employees {

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::Db;
using platform::textOf;
namespace SetF = settlement_field;

namespace {

const QString kSettlementTable = QStringLiteral("员工工资结算表");
const QDate kNoEarlierSettlement(2000, 1, 1);
// What the voucher prints: the form's figures, and what was drawn beyond
// the earnings and became his debt (a settlement of 0 says why).
const QString kSettlementVoucherColumns =
    QStringLiteral("编号, 工地名称, 部门, 姓名, 基本工资, 欠款金额, 出勤天数, 应付金额, 已付金额, 结算扣款, 结算奖励, "
                   "多付转欠款, 结算金额, 大写, 付款方式, 银行, 银行帐号, 票据号码, 备注, 结算日期, 经办人");

common::SingleRowDocuments settlementDocuments(Db& db, const common::Session& session)
{
    common::SingleRowTable t;
    t.table = kSettlementTable;
    t.series = common::NewDocumentNumber(kSettlementTable, QStringLiteral("GzJ"));
    t.numbersUsedUp = WageSettlementStore::kNumbersUsedUp;
    t.notMaker = WageSettlementStore::kNotMaker;
    t.rights = &common::rights::kWageSettlement;
    return common::SingleRowDocuments(db, session, t);
}

// A figure typed in the form, as the figures computed from it read it: one
// that is no number counts nothing until the save refuses it.
double formFigure(const QString& text)
{
    return common::roundSignificant15(common::typedNumber(text).value_or(0));
}

// An amount of money typed there: kept in cents, as it is shown.
double formAmount(const QString& text)
{
    return common::roundCents(formFigure(text));
}

// The employee the settlement names: his number, base wage and wage type.
struct SettledEmployee {
    QString number;
    double baseWage = 0;
    QString wageType;
};

SettledEmployee settledEmployee(Db& db, const DebtHolder& holder)
{
    const QString number = debtHolderNumber(db, holder, SetF::kPerson);
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 基本工资, 工资类型 FROM 员工表 WHERE 编号 = ?"), {number});
    SettledEmployee e;
    e.number = number;
    if (!rows.isEmpty()) {
        e.baseWage = rows.at(0, 0).isNull() ? 0.0 : rows.at(0, 0).toDouble();
        e.wageType = platform::trimmedText(textOf(rows.at(0, 1)));
    }
    return e;
}

// His latest other settlement at the site that was not rejected; with
// `until`, the latest one before a settlement of that date: dated earlier,
// or the same day and numbered before it (a new one comes after them all).
// His pay account reads the periods the same way.
QDate latestSettlement(Db& db, const QString& site, const QString& department, const QString& person,
                       const QString& ownNumber, const QString& employee = {}, const QDate& until = {})
{
    const common::SqlFragment naming = rowsNaming(employee, QStringLiteral("部门"), QStringLiteral("姓名"), department, person);
    QString sql = QStringLiteral("SELECT MAX(结算日期) FROM 员工工资结算表 WHERE 工地名称 = ? AND") + naming.sql
                  + QStringLiteral(" AND ") + review::notRejectedCondition(names::review_kind::kWageSettlement);
    QVariantList params = QVariantList{site} + naming.params;
    if (!ownNumber.isEmpty()) {
        sql += QStringLiteral(" AND 编号 <> ?");
        params << ownNumber;
    }
    if (until.isValid() && ownNumber.isEmpty()) {
        sql += QStringLiteral(" AND 结算日期 <= ?");
        params << until;
    } else if (until.isValid()) {
        sql += QStringLiteral(" AND (结算日期 < ? OR (结算日期 = ? AND 编号 < ?))");
        params << until << until << ownNumber;
    }
    const QVariant latest = db.scalar(sql, params);
    const QDate day = common::readDate(latest);
    return day.isValid() ? day : kNoEarlierSettlement;
}

// His period (from, to] priced as his months are (MonthPay): its
// attendance `days`, the wage his slips and sheet lines dated in it (not
// rejected) paid for (支取金额 + 借款归还, less the 奖金 and plus the 扣款
// they carried, for 应付金额 counts neither a bonus nor a deduction; a row
// missing either amount adds nothing) with the days they paid and their
// price, the rest at his wage now; his own stored settlement, saved again,
// keeps the price of the days it paid. A fixed number of reads, each one
// row, however long the period.
MonthPay periodPay(Db& db, const DebtHolder& holder, const SettledEmployee& employee, const QDate& from, const QDate& to,
                   double days, const QString& ownNumber)
{
    MonthPay pay;
    pay.wageType = employee.wageType;
    pay.rate = employee.baseWage;
    pay.days = days;
    const common::SqlFragment naming =
        rowsNaming(holder.number, QStringLiteral("类别"), QStringLiteral("姓名"), holder.department, holder.name);
    const WageRowSql row = wageRowSql(QStringLiteral("w"), QStringLiteral("e"));
    const platform::Rows sums = db.query(
        QStringLiteral("SELECT SUM(%1), SUM(%2), SUM(%3) FROM 工资表 w "
                       "JOIN (SELECT 工资类型, 基本工资 FROM 员工表 WHERE 编号 = ?) e ON 1 = 1 WHERE w.工地名称 = ? AND")
                .arg(row.towardsWage, row.daysPaid, row.valuePaid)
            + naming.sql + QStringLiteral(" AND w.日期 > ? AND w.日期 < ? AND ")
            + review::notRejectedCondition(names::review_kind::kWageSheet, QStringLiteral("w")),
        QVariantList{employee.number, holder.site} + naming.params + QVariantList{from, to.addDays(1)});
    if (!sums.isEmpty()) {
        pay.paid = sums.at(0, 0).isNull() ? 0.0 : common::roundCents(sums.at(0, 0).toDouble());
        pay.paidDays = common::roundSignificant15(sums.at(0, 1).toDouble());
        pay.paidValue = common::roundSignificant15(sums.at(0, 2).toDouble());
    }
    if (ownNumber.isEmpty())
        return pay;
    const platform::Rows own = db.query(QStringLiteral("SELECT 计薪天数, 计薪单价 FROM 员工工资结算表 "
                                                       "WHERE 编号 = ? AND 工地名称 = ? AND 员工编号 = ? AND ")
                                            + review::notRejectedCondition(names::review_kind::kWageSettlement),
                                        {ownNumber, holder.site, employee.number});
    if (!own.isEmpty() && !own.at(0, 1).isNull()) {
        pay.ownDays = own.at(0, 0).toDouble();
        pay.ownRate = own.at(0, 1).toDouble();
    }
    return pay;
}

// What his own stored settlement, while effective, took off his debt (less
// what it put on it): a settlement shown again is not settled against
// itself.
double ownRecordedDebt(Db& db, const QString& ownNumber, const QString& site, const QString& person)
{
    if (ownNumber.isEmpty())
        return 0;
    const QVariant debt = db.scalar(QStringLiteral("SELECT 欠款金额 - COALESCE(多付转欠款, 0) FROM 员工工资结算表 "
                                                   "WHERE 编号 = ? AND 工地名称 = ? AND 姓名 = ? AND ")
                                        + review::effectiveCondition(wageSettlementKind()),
                                    {ownNumber, site, person});
    return debt.isNull() ? 0.0 : debt.toDouble();
}

// Whether the debt read now still lacks what the settlement's own stored
// effect took off it: so when it is shown, not once its save has reversed
// that effect.
enum class OwnEffect { Standing, Reversed };

// What a settlement withholds is what he owed on its date, never below
// nothing, as his debt account's rule holds it (withholdableDebt): a loan
// dated after it is a later settlement's; a credit (more paid back than he
// owed) is not paid out as pay, once or twice; it stays his, on his
// record. Without a date, what he owes now.
double debtToSettle(Db& db, const DebtHolder& holder, const QString& ownNumber, OwnEffect own, const QDate& day = {})
{
    const double ownEffect = own == OwnEffect::Standing ? ownRecordedDebt(db, ownNumber, holder.site, holder.name) : 0.0;
    if (day.isValid() && !common::isBlank(holder.number))
        return withholdableDebt(db, holder.number, day, ownNumber, ownEffect);
    const double debt = employeeDebt(db, holder).value_or(0);
    return std::max(0.0, common::roundCents(debt + ownEffect));
}

// Whom the settlement settles: the person the form names, with the number
// his stored settlement kept while it names him still.
// Whom the stored settlement names; nothing when there is none.
std::optional<DebtHolder> storedSettlementHolder(Db& db, const QString& number)
{
    if (number.isEmpty())
        return std::nullopt;
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 工地名称, 部门, 姓名, 员工编号 FROM 员工工资结算表 WHERE 编号 = ?"), {number});
    if (rows.isEmpty())
        return std::nullopt;
    return storedHolder(rows, 0, QStringLiteral("部门"), QStringLiteral("姓名"));
}

DebtHolder settledHolder(const WageSettlement& s, const std::optional<DebtHolder>& stored)
{
    const DebtHolder entered{platform::trimmedText(s.site), platform::trimmedText(s.department),
                             platform::trimmedText(s.person)};
    DebtHolder holder = stored ? keptHolder(entered, *stored) : entered;
    if (holder.number.isEmpty())
        holder.number = platform::trimmedText(s.employee);
    return holder;
}

DebtHolder settledHolder(Db& db, const WageSettlement& s, const QString& ownNumber)
{
    // A number chosen on the form must be of the employee the form names.
    if (!common::isBlank(s.employee))
        refuseNumbersOfOthers(db, {{s.site, s.department, s.person, 0, s.employee}}, SetF::kPerson);
    return settledHolder(s, storedSettlementHolder(db, ownNumber));
}

void lockStoredSettlementEmployee(Db& db, const QString& number)
{
    if (const std::optional<DebtHolder> holder = storedSettlementHolder(db, number))
        lockDebtHolders(db, {*holder});
}

// A save moves the debt of whom the settlement names now and of
// whom its stored row named: both are locked before the settlement, as a
// decision and a delete lock them, and the debt it withholds is read under
// that lock.
void lockSettledEmployees(Db& db, const WageSettlement& s, const QString& ownNumber)
{
    const std::optional<DebtHolder> stored = storedSettlementHolder(db, ownNumber);
    std::vector<DebtHolder> holders{settledHolder(s, stored)};
    if (stored)
        holders.push_back(*stored);
    lockDebtHolders(db, holders);
}

// What the settlement withholds of what he owes: all of it where the
// settlement's own figures cover it (what the period earns, less what was
// drawn in it already, less its deduction, plus its bonus); else what they
// cover, the rest staying his debt for a later settlement. A wage type the
// rules do not know leaves 应付金额 typed, the debt whole.
double withheldDebt(const SettlementFigures& f, const MonthPay& period, double owed)
{
    const std::optional<double> earned = period.earns();
    return withheldOfOwed(owed, earned ? std::optional<double>(*earned - f.paid - f.deduction + f.bonus) : std::nullopt);
}

SettlementFigures computeFigures(Db& db, const WageSettlement& s, const QString& ownNumber, OwnEffect own)
{
    const QString site = platform::trimmedText(s.site);
    const QString department = platform::trimmedText(s.department);
    const QString person = platform::trimmedText(s.person);
    const std::optional<QDate> date = common::recognisedDate(s.date);
    if (!date)
        throw Refused(WageSettlementStore::kBadDate, SetF::kDate);
    DebtHolder holder = settledHolder(db, s, ownNumber);
    const SettledEmployee employee = settledEmployee(db, holder);
    holder.number = employee.number;
    SettlementFigures f;
    f.employee = employee.number;
    f.lastSettlement = latestSettlement(db, site, department, person, ownNumber, employee.number, *date);
    f.baseWage = employee.baseWage;
    f.wageType = employee.wageType;
    const double attendance = employeeAttendanceDays(db, {site, department, person}, employee.number,
                                                     AttendancePeriod::after(f.lastSettlement, *date));
    f.attendanceFound = attendance != 0;
    f.days = f.attendanceFound ? attendance : formFigure(s.days);
    // The days the period's wage rows paid keep their price; the rest are
    // paid at his wage now.
    const MonthPay period = periodPay(db, holder, employee, f.lastSettlement, *date, f.days, ownNumber);
    f.paid = period.paid;
    f.deduction = formAmount(s.deduction);
    f.bonus = formAmount(s.bonus);
    f.owed = debtToSettle(db, holder, ownNumber, own, *date);
    f.debt = withheldDebt(f, period, f.owed);
    f.daysPaid = period.openDaysPaid();
    const std::optional<double> payable = period.earns(f.debt);
    f.payableByRule = payable.has_value();
    f.payable = payable.value_or(formAmount(s.payable));
    // Drawn beyond what the period earned stays owed, as a debt: the
    // settlement never pays below nothing for it.
    f.overpaid = std::max(0.0, common::roundCents(f.paid - f.payable - f.bonus));
    f.amount = common::roundCents(f.payable - f.paid - f.deduction + f.bonus + f.overpaid);
    f.capitals = common::storedAmountInCapitals(f.amount);
    return f;
}

// What the settlement pays out goes some way, through a bank unless in
// cash; one that pays nothing needs neither.
std::optional<Refusal> wayProblem(const WageSettlement& s, const SettlementFigures& f)
{
    if (common::centsOf(f.amount) == 0)
        return std::nullopt;
    if (common::isBlank(s.way))
        return Refusal(WageSettlementStore::kEmptyField.arg(QStringLiteral("付款方式")), SetF::kWay);
    const auto unset = [](const QString& text) {
        return common::isBlank(text) || platform::trimmedText(text) == QStringLiteral("无");
    };
    if (!common::isCashWay(s.way) && (unset(s.bank) || unset(s.account)))
        return Refusal(WageSettlementStore::kNoBank, unset(s.bank) ? SetF::kBank : SetF::kAccount);
    return std::nullopt;
}

// A 应付金额 typed below nothing is no figure; by the rules it never is
// (withheldDebt).
std::optional<Refusal> payableProblem(const SettlementFigures& f)
{
    if (f.payable >= 0 || f.payableByRule)
        return std::nullopt;
    return Refusal(WageSettlementStore::kNotANumber.arg(QStringLiteral("应付金额")), SetF::kPayable);
}

// The stored settlement the form shows; none for a new one, whose number
// is only a preview.
QString ownNumber(const WageSettlement& s)
{
    return s.version.isEmpty() ? QString() : platform::trimmedText(s.number);
}

QString textOrNone(const QString& text)
{
    return common::isBlank(text) ? QStringLiteral("无") : platform::trimmedText(text);
}

// The row's values in the order of kWrittenColumns.
QVariantList writtenValues(const WageSettlement& s, const SettlementFigures& f)
{
    return {platform::trimmedText(s.site),
            platform::trimmedText(s.department),
            platform::trimmedText(s.person),
            f.baseWage,
            f.debt,
            f.days,
            f.payable,
            f.paid,
            f.deduction,
            f.bonus,
            f.amount,
            f.capitals,
            platform::trimmedText(s.way),
            textOrNone(s.bank),
            textOrNone(s.account),
            textOrNone(s.voucher),
            textOrNone(s.remark),
            *common::recognisedDate(s.date),
            f.employee,
            f.attendanceFound ? 1 : 0,
            f.overpaid,
            f.daysPaid.days,
            f.daysPaid.rate ? QVariant(*f.daysPaid.rate) : QVariant(QMetaType(QMetaType::Double))};
}

const QStringList kWrittenColumns = {"工地名称", "部门",     "姓名",     "基本工资", "欠款金额", "出勤天数",
                                     "应付金额", "已付金额", "结算扣款", "结算奖励", "结算金额", "大写",
                                     "付款方式", "银行",     "银行帐号", "票据号码", "备注",     "结算日期",
                                     "员工编号", "按考勤天数", "多付转欠款", "计薪天数", "计薪单价"};

void insertSettlement(Db& db, const QString& number, const QString& maker, const QVariantList& values, int level)
{
    // A settlement waiting at either level reads 未审核 in both sets.
    const QVariant waiting = level > 0 ? QVariant(review::kNotReviewed) : QVariant(QMetaType(QMetaType::QString));
    db.exec(QStringLiteral("INSERT INTO 员工工资结算表(") + kWrittenColumns.join(QStringLiteral(", "))
                + QStringLiteral(", 编号, 经办人, 审核状态, 审核状态2, 状态, 级别) VALUES (")
                + platform::placeholders(kWrittenColumns.size() + 6) + u')',
            QVariantList(values) << number << maker << waiting << waiting << (level == 0 ? 1 : 0) << level);
}

// The maker stays, and so do the reviewers' names, dates and opinions: a
// settlement sent back to review only reads 未审核 again.
void updateSettlement(Db& db, const QString& number, QVariantList values, int level)
{
    QString set = kWrittenColumns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?, 状态 = ?, 级别 = ?");
    values << (level == 0 ? 1 : 0) << level;
    if (level > 0) {
        set += QStringLiteral(", 审核状态 = ?, 审核状态2 = ?");
        values << review::kNotReviewed << review::kNotReviewed;
    }
    db.exec(QStringLiteral("UPDATE 员工工资结算表 SET ") + set + QStringLiteral(" WHERE 编号 = ?"), values << number);
}

// The settlement as stored: whom its effect pays and whose debt it lowers.
struct StoredSettlement {
    QString site, department, person, way, account, employee;
    double amount = 0;
    double debt = 0;       // withheld: off his debt
    QDate date;
    double overpaid = 0;   // drawn beyond what it earned: onto his debt
    QString namedApart;    // his name as the ledger tells him from namesakes
};

StoredSettlement storedSettlement(Db& db, const QString& number)
{
    const platform::Rows rows = db.query(QStringLiteral("SELECT 工地名称, 部门, 姓名, 付款方式, 银行帐号, 结算金额, 欠款金额, "
                                                        "结算日期, 员工编号, 多付转欠款, %1 FROM 员工工资结算表 WHERE 编号 = ?")
                                             .arg(common::NamedApartSql(kSettlementTable, QStringLiteral("姓名"))),
                                         {number});
    if (rows.isEmpty())
        throw Refused(common::kStaleDocument);
    return {platform::trimmedText(textOf(rows.at(0, 0))),
            platform::trimmedText(textOf(rows.at(0, 1))),
            platform::trimmedText(textOf(rows.at(0, 2))),
            platform::trimmedText(textOf(rows.at(0, 3))),
            platform::trimmedText(textOf(rows.at(0, 4))),
            platform::trimmedText(textOf(rows.at(0, 8))),
            rows.at(0, 5).toDouble(),
            rows.at(0, 6).toDouble(),
            common::readDate(rows.at(0, 7)),
            rows.at(0, 9).toDouble(),
            platform::trimmedText(textOf(rows.at(0, 10)))};
}

DebtHolder holderOf(const StoredSettlement& s)
{
    return {s.site, s.department, s.person, 0, s.employee};
}

void changeDebtBy(Db& db, const StoredSettlement& s, double amount)
{
    if (amount != 0)
        changeEmployeeDebt(db, holderOf(s), amount, SetF::kPerson);
}

void applySettlement(Db& db, const QString& number)
{
    const StoredSettlement s = storedSettlement(db, number);
    const common::LedgerFields fields{{QStringLiteral("姓名"), s.namedApart},
                                      {QStringLiteral("付款方式"), s.way},
                                      {QStringLiteral("银行帐号"), s.account},
                                      {QStringLiteral("编号"), number},
                                      {QStringLiteral("工地名称"), s.site}};
    // One stored before settlements below nothing were refused is not
    // booked as money coming in.
    if (auto problem = common::numberProblem(s.amount, QStringLiteral("结算金额"), SetF::kAmount))
        throw Refused(*problem);
    std::vector<common::FundFlowRow> ledger;
    if (s.amount != 0)
        ledger.push_back(*common::writerRow(names::window::kWageSettlements, s.date, s.amount, fields));
    common::replaceLedgerRows(db, number, ledger);
    changeDebtBy(db, s, common::roundCents(s.overpaid - s.debt));
}

void reverseSettlement(Db& db, const QString& number)
{
    const StoredSettlement s = storedSettlement(db, number);
    common::removeLedgerRows(db, number);
    changeDebtBy(db, s, common::roundCents(s.debt - s.overpaid));
}

void markSettlementTakingEffect(Db& db, const review::DocumentKey& key)
{
    markSettlementPay(db, key.value(0).toString(), SettlementMark::TakingEffect);
}

} // namespace

namespace {

std::optional<double> storedRate(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

} // namespace

std::optional<MonthSettlement> settlementOfMonth(Db& db, const DebtHolder& h, int year, int month)
{
    const AttendancePeriod period = AttendancePeriod::month(year, month);
    if (!period.to.isValid())
        return std::nullopt;
    const common::SqlFragment naming =
        rowsNaming(platform::trimmedText(h.number), QStringLiteral("部门"), QStringLiteral("姓名"),
                   platform::trimmedText(h.department), platform::trimmedText(h.name));
    // In the order his periods follow each other: the first on or after the
    // month's last day, else the last inside it.
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 编号, 结算日期, 基本工资 FROM 员工工资结算表 WHERE 工地名称 = ? AND") + naming.sql
            + QStringLiteral(" AND 结算日期 >= ? AND ") + review::notRejectedCondition(names::review_kind::kWageSettlement)
            + QStringLiteral(" ORDER BY 结算日期, 编号"),
        QVariantList{platform::trimmedText(h.site)} + naming.params + QVariantList{period.from});
    std::optional<MonthSettlement> found;
    for (int r = 0; r < rows.size() && (!found || !found->whole); ++r) {
        const QDate until = common::readDate(rows.at(r, 1));
        found = MonthSettlement{platform::trimmedText(textOf(rows.at(r, 0))), until, until >= period.to,
                                storedRate(rows.at(r, 2))};
    }
    return found;
}

namespace {

double monthFigure(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

} // namespace

std::vector<MonthWageRows> monthWageRows(Db& db, const QString& site, int year, int month,
                                         const std::vector<DebtHolder>& holders, const OwnWageRows& own)
{
    std::vector<MonthWageRows> paid(holders.size());
    if (holders.empty())
        return paid;
    QString sql = QStringLiteral("SELECT 员工编号, 类别, 姓名, 日期, 天数, 支取金额, 借款归还, 奖金, 扣款 FROM 工资表 "
                                 "WHERE 工地名称 = ? AND 应付年份 = ? AND 应付月份 = ? AND 行ID <> ? AND ")
                  + review::notRejectedCondition(names::review_kind::kWageSheet);
    QVariantList params{platform::trimmedText(site), year, month, own.row};
    if (!common::isBlank(own.number)) {
        sql += QStringLiteral(" AND 工资编号 <> ?");
        params << platform::trimmedText(own.number);
    }
    const platform::Rows rows = db.query(sql + QStringLiteral(" ORDER BY 日期, 行ID"), params);
    if (rows.isEmpty())
        return paid;
    // Whom a holder named by department and name alone is, in one read.
    std::vector<DebtHolder> unnumbered;
    std::vector<size_t> unnumberedAt;
    for (size_t i = 0; i < holders.size(); ++i)
        if (common::isBlank(holders[i].number)) {
            unnumbered.push_back(holders[i]);
            unnumberedAt.push_back(i);
        }
    QStringList numbers;
    for (const DebtHolder& h : holders)
        numbers << platform::trimmedText(h.number);
    if (!unnumbered.empty()) {
        const QStringList found = knownEmployeeNumbers(db, unnumbered);
        for (size_t k = 0; k < unnumberedAt.size(); ++k)
            numbers[qsizetype(unnumberedAt[k])] = found.value(qsizetype(k));
    }
    for (size_t i = 0; i < holders.size(); ++i) {
        const DebtHolder& h = holders[i];
        const QString number = numbers.value(qsizetype(i));
        for (int r = 0; r < rows.size(); ++r) {
            const QString kept = platform::trimmedText(textOf(rows.at(r, 0)));
            const bool named = platform::trimmedText(textOf(rows.at(r, 1))) == platform::trimmedText(h.department)
                               && platform::trimmedText(textOf(rows.at(r, 2))) == platform::trimmedText(h.name);
            // By his number, under any name he had; by his names where the
            // row kept no number, or his names name no one employee.
            if (!(number.isEmpty() ? named : kept == number || (kept.isEmpty() && named)))
                continue;
            const bool wageKnown = !rows.at(r, 5).isNull() && !rows.at(r, 6).isNull();
            const double drawn = monthFigure(rows.at(r, 5)) + monthFigure(rows.at(r, 6));
            paid[i].push_back({common::readDate(rows.at(r, 3)), monthFigure(rows.at(r, 4)), drawn,
                               wageKnown ? drawn - monthFigure(rows.at(r, 7)) + monthFigure(rows.at(r, 8)) : 0.0});
        }
    }
    return paid;
}

PaidBefore paidBefore(const MonthWageRows& rows)
{
    PaidBefore p;
    for (const MonthWageRow& row : rows) {
        p.days += row.days;
        p.amount += row.drawn;
    }
    return {common::roundSignificant15(p.days), common::roundCents(p.amount)};
}

QString noDayLeftNotice(const MonthSettlement& settled, int year, int month)
{
    const QString until = settled.until.toString(Qt::ISODate);
    if (settled.whole)
        return kMonthSettledNoPay.arg(settled.number, until).arg(year).arg(month);
    return kMonthPartNoDays.arg(settled.number, until).arg(year).arg(month).arg(0);
}

std::optional<QString> noDayLeftReason(Db& db, const DebtHolder& holder, int year, int month, const OwnWageRows& own)
{
    const std::optional<MonthPay> pay = monthPay(db, holder, year, month, own);
    const std::optional<MonthSettlement> settled = settlementOfMonth(db, holder, year, month);
    if (!pay)
        return settled ? std::optional<QString>(noDayLeftNotice(*settled, year, month)) : std::nullopt;
    if (pay->paidInFull())
        return monthPaidInFull(kMonthPaidNoDays, holder, year, month, *pay);
    if (pay->days == 0 && pay->settledInside && settled)
        return noDayLeftNotice(*settled, year, month);
    return std::nullopt;
}

const review::ReviewKind& wageSettlementKind()
{
    return review::kindNamed(names::review_kind::kWageSettlement);
}

review::ReviewEffects wageSettlementEffects()
{
    review::ReviewEffects effects;
    effects.apply = [](Db& db, const review::DocumentKey& key) { applySettlement(db, key.value(0).toString()); };
    effects.reverse = [](Db& db, const review::DocumentKey& key) { reverseSettlement(db, key.value(0).toString()); };
    effects.lockCountedAgainst = [](Db& db, const review::DocumentKey& key) {
        lockStoredSettlementEmployee(db, key.value(0).toString());
    };
    // What it counted as paid and what it withholds are checked again when
    // it takes effect. The save, the delete and the reject mark his pay
    // account too; an undo of its pass changes nothing there, and gives
    // back to his debt what it withheld.
    effects.checkLimits = markSettlementTakingEffect;
    return effects;
}

std::optional<Refusal> WageSettlementStore::check(const WageSettlement& s)
{
    struct Required {
        const QString* text;
        const QString* field;
        const char* caption;
    };
    const Required required[] = {{&s.site, &SetF::kSite, "工地名称"},
                                 {&s.department, &SetF::kDepartment, "部门"},
                                 {&s.person, &SetF::kPerson, "员工姓名"},
                                 {&s.date, &SetF::kDate, "结算日期"}};
    for (const Required& r : required)
        if (common::isBlank(*r.text))
            return Refusal(kEmptyField.arg(QString::fromUtf8(r.caption)), *r.field);
    if (common::characterCount(platform::trimmedText(s.remark)) > 60)
        return Refusal(kRemarkTooLong, SetF::kRemark);
    const std::optional<QDate> date = common::recognisedDate(s.date);
    if (!date)
        return Refusal(kBadDate, SetF::kDate);
    if (auto problem = common::dateProblem(*date, QStringLiteral("结算日期"), SetF::kDate))
        return problem;
    struct Typed {
        const QString* text;
        const QString* field;
        const char* caption;
    };
    const Typed figures[] = {{&s.days, &SetF::kDays, "出勤天数"},
                             {&s.payable, &SetF::kPayable, "应付金额"},
                             {&s.deduction, &SetF::kDeduction, "结算扣款"},
                             {&s.bonus, &SetF::kBonus, "结算奖励金额"}};
    for (const Typed& t : figures) {
        const QString caption = QString::fromUtf8(t.caption);
        // 应付金额 below nothing is the debt it withholds, which the save
        // tells as such.
        const bool signed_ = t.field == &SetF::kPayable;
        const std::optional<double> value =
            common::isBlank(*t.text) ? 0.0 : common::typedNumber(*t.text, signed_);
        if (!value)
            return Refusal(kNotANumber.arg(caption), *t.field);
        if (auto problem = common::numberProblem(*value, caption, *t.field, 0, {.negativeAllowed = signed_}))
            return problem;
    }
    using common::TextField;
    return common::firstTextProblem({TextField{s.site, "工地名称", 50, "site"},
                                     TextField{s.department, "部门", 20, "department"},
                                     TextField{s.person, "员工姓名", 30, "person"},
                                     TextField{s.way, "付款方式", 10, "way"},
                                     TextField{s.bank, "银行", 50, "bank"},
                                     TextField{s.account, "银行帐号", 50, "account"},
                                     TextField{s.voucher, "票据号码", 20, "voucher"},
                                     TextField{s.remark, "备注", 60, "remark"}});
}

std::optional<Refusal> WageSettlementStore::missingRight(common::StoreAction action) const
{
    return common::rightRefusal(db_, session_, common::rights::kWageSettlement, action);
}

SettlementFigures WageSettlementStore::figures(const WageSettlement& s)
{
    using common::typedText;
    if (auto problem = common::typedInputProblem({typedText(s.site, "工地名称", SetF::kSite, 50),
                                                  typedText(s.department, "部门", SetF::kDepartment, 20),
                                                  typedText(s.person, "员工姓名", SetF::kPerson, 30)}))
        throw Refused(*problem);
    return computeFigures(db_, s, ownNumber(s), OwnEffect::Standing);
}

std::optional<SettlementEmployee> WageSettlementStore::employee(const WageSettlement& s)
{
    SettlementEmployee e;
    DebtHolder holder = settledHolder(db_, s, ownNumber(s));
    try {
        const SettledEmployee settled = settledEmployee(db_, holder);
        holder.number = settled.number;
        e.baseWage = settled.baseWage;
        e.wageType = settled.wageType;
    } catch (const Refused&) {
        return std::nullopt;
    }
    e.debt = debtToSettle(db_, holder, ownNumber(s), OwnEffect::Standing, common::recognisedDate(s.date).value_or(QDate()));
    return e;
}

QDate WageSettlementStore::lastSettlementDate(const QString& site, const QString& department, const QString& person,
                                              const QString& ownNumber)
{
    // The employee's own settlements, also those stored under a name he no
    // longer has; by name alone when the name is none or several's.
    const QString employee = knownEmployeeNumbers(db_, {{site, department, person}}).value(0);
    return latestSettlement(db_, platform::trimmedText(site), platform::trimmedText(department),
                            platform::trimmedText(person), platform::trimmedText(ownNumber), employee);
}

std::optional<ShownSettlement> WageSettlementStore::shown(const QString& number)
{
    const platform::Rows rows =
        db_.query(QStringLiteral("SELECT * FROM 员工工资结算表 WHERE 编号 = ? ORDER BY 1"), {platform::trimmedText(number)});
    if (rows.isEmpty())
        return std::nullopt;
    const auto value = [&rows](const char* column) { return rows.value(0, QString::fromUtf8(column)); };
    const auto text = [&value](const char* column) { return platform::trimmedText(textOf(value(column))); };
    const auto figure = [&value](const char* column) { return common::plainNumber(value(column).toDouble()); };
    ShownSettlement shown;
    WageSettlement& s = shown.settlement;
    s.number = text("编号");
    s.site = text("工地名称");
    s.department = text("部门");
    s.person = text("姓名");
    s.date = common::readDate(value("结算日期")).toString(Qt::ISODate);
    s.baseWage = figure("基本工资");
    s.debt = figure("欠款金额");
    s.days = figure("出勤天数");
    s.payable = figure("应付金额");
    s.paid = figure("已付金额");
    s.deduction = figure("结算扣款");
    s.bonus = figure("结算奖励");
    s.amount = figure("结算金额");
    s.capitals = text("大写");
    s.way = text("付款方式");
    s.bank = text("银行");
    s.account = text("银行帐号");
    s.voucher = text("票据号码");
    s.remark = text("备注");
    s.maker = text("经办人");
    // A namesake is shown, and settled again, by the number it kept.
    if (textOf(db_.scalar(QStringLiteral("SELECT %1 FROM 员工工资结算表 WHERE 编号 = ?")
                              .arg(common::NamedApartSql(kSettlementTable, QStringLiteral("姓名"))),
                          {s.number}))
            .trimmed()
        != s.person)
        s.employee = text("员工编号");
    s.version = settlementDocuments(db_, session_).versionOf(s.number);
    const review::ReviewFrame frame = review::reviewFrame(rows);
    shown.level = frame.level;
    shown.frameState = frame.state;
    shown.reviewer = frame.reviewer;
    shown.reviewDate = frame.date;
    shown.opinion = frame.opinion;
    shown.effective = value("状态").toInt() == 1;
    const review::ReviewState state = review::ReviewService(db_, session_).state(wageSettlementKind(), {s.number});
    const bool mine = s.maker == platform::trimmedText(session_.personName) || session_.isSuperuser();
    shown.canChange = mine && !state.passedSomewhere();
    shown.canPrint = state.effective;
    return shown;
}

QString WageSettlementStore::previewNumber()
{
    return common::nextNumber(db_, common::NewDocumentNumber(kSettlementTable, QStringLiteral("GzJ")),
                                 db_.serverToday());
}

SaveOutcome WageSettlementStore::save(const WageSettlement& s)
{
    if (auto refusal = missingRight(common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto refusal = check(s))
        return SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = wageSettlementKind();
        const review::ReviewEffects effects = wageSettlementEffects();
        const QString shownNumber = s.version.isEmpty() ? QString() : platform::trimmedText(s.number);
        lockSettledEmployees(db_, s, shownNumber);
        // A passed settlement stays; an effective one's ledger row and debt
        // change go, and come back below only if it is effective at the
        // level read now.
        const common::StoredRow stored =
            settlementDocuments(db_, session_)
                .open(shownNumber, s.version, common::WriteScope{platform::trimmedText(s.site), SetF::kSite},
                      [&](Db&, const QString& number) {
                          markSettlementPay(db_, number);
                          reviews.beforeResave(kind, {number}, effects);
                      });
        const int level = reviews.levelAtSave(kind, platform::trimmedText(s.site));
        const SettlementFigures f =
            computeFigures(db_, s, stored.isNew() ? QString() : stored.number, OwnEffect::Reversed);
        if (auto problem = payableProblem(f))
            throw Refused(*problem);
        // A settlement pays out; what the employee still owes stays his debt.
        if (auto problem = common::numberProblem(f.amount, QStringLiteral("结算金额"), SetF::kAmount))
            throw Refused(*problem);
        if (auto problem = wayProblem(s, f))
            throw Refused(*problem);
        const QVariantList values = writtenValues(s, f);
        if (stored.isNew())
            insertSettlement(db_, stored.number, stored.maker, values, level);
        else
            updateSettlement(db_, stored.number, values, level);
        reviews.afterSave(kind, {stored.number}, level, effects);
        markSettlementPay(db_, stored.number);
        return SaveOutcome::done(stored.number, level);
    });
}

WriteOutcome WageSettlementStore::remove(const QString& number, const QString& version)
{
    WriteOutcome outcome = common::writeInTransaction(db_, [&]() -> QStringList {
        review::ReviewService reviews(db_, session_);
        lockStoredSettlementEmployee(db_, platform::trimmedText(number));
        const common::StoredRow stored = settlementDocuments(db_, session_).open(
            platform::trimmedText(number), version, {},
            [&](Db&, const QString& n) {
                markSettlementPay(db_, n);
                reviews.beforeResave(wageSettlementKind(), {n}, wageSettlementEffects());
            },
            common::SingleRowDocuments::Purpose::Delete);
        db_.exec(QStringLiteral("DELETE FROM 员工工资结算表 WHERE 编号 = ?"), {stored.number});
        return {kDeleted};
    });
    tellAsDelete(outcome.refusal);
    return outcome;
}

WriteOutcome WageSettlementStore::review(const QString& numberText, int step, review::ReviewDecision decision,
                                         const QString& opinion)
{
    const QString number = platform::trimmedText(numberText);
    WriteOutcome outcome = common::writeInTransaction(db_, [&]() -> QStringList {
        review::ReviewService reviews(db_, session_);
        review::DecisionRules rules;
        rules.effects = wageSettlementEffects();
        rules.secondLevelPassed = kSecondLevelPassed;
        // Rejected, it leaves his settled periods (the next one's then
        // starts earlier); a rejection taken back brings it in again. Any
        // other decision leaves the periods as they were (a pass taking
        // effect checks what it withholds and counted, below).
        const review::ReviewState before = reviews.state(wageSettlementKind(), {number});
        const bool wasRejected = before.state1 == review::kRejected || before.state2 == review::kRejected;
        if (decision == review::ReviewDecision::Reject || (decision == review::ReviewDecision::Undo && wasRejected))
            markSettlementPay(db_, number);
        else
            markUnchangedEmployees(db_);
        reviews.decide(wageSettlementKind(), {number}, step, decision, opinion, rules);
        return {};
    });
    tellAsDecision(outcome.refusal, decision);
    return outcome;
}

QString WageSettlementStore::fillVoucherTable(const QString& number)
{
    const QString effective = review::effectiveCondition(wageSettlementKind());
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工工资结算表 WHERE 编号 = ? AND ") + effective,
                   {platform::trimmedText(number)})
            .toInt()
        == 0)
        throw Refused(kNotEffective);
    common::WorkTable table(db_, session_);
    // A namesake is printed with his number.
    const QString columns = common::ColumnsNamingApart(kSettlementTable, kSettlementVoucherColumns, QStringLiteral("姓名"));
    table.createAsSelect(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM 员工工资结算表 WHERE 编号 = ? AND ") + effective,
                         {platform::trimmedText(number)});
    return table.name();
}

QStringList WageSettlementStore::departments()
{
    return common::DepartmentNames(db_);
}

std::vector<SettlementPerson> WageSettlementStore::people(const QString& site, const QString& department)
{
    const common::SqlFragment staff =
        common::EmployeesOf({QStringLiteral("工种 = ? AND 工地名称 = ?"),
                             {platform::trimmedText(department), platform::trimmedText(site)}});
    return chosenPeople(db_.query(
        QStringLiteral("SELECT 姓名, 编号 FROM 员工表 WHERE") + staff.sql + QStringLiteral(" AND 姓名 IS NOT NULL ORDER BY 编号"),
        staff.params));
}

QStringList WageSettlementStore::queryPeople()
{
    return common::EmployeeEntries(db_, session_);
}

} // namespace employees
