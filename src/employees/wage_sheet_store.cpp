#include "employees/wage_sheet_store.h"

#include "common/chinese_amount.h"
#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/employee_sites.h"
#include "common/flat_document.h"
#include "common/fund_ledger.h"
#include "common/lookups.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/rounding.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "employees/attendance_reader.h"
#include "employees/employee_accounts.h"
#include "employees/employee_debt.h"
#include "employees/wage_rules.h"
#include "employees/wage_settlement_store.h"
#include "employees/wage_store.h"
#include "platform/db/db.h"

#include <QHash>

#include <algorithm>
#include <set>
#include <utility>

namespace employees {

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::Db;
using platform::textOf;
namespace SF = sheet_field;

namespace {

const QString kSheetTable = QStringLiteral("工资表");

common::FlatDocuments sheetDocuments(Db& db, const common::Session& session)
{
    common::FlatDocumentTable t;
    t.table = kSheetTable;
    t.series = common::NewWageNumber(kSheetTable, QStringLiteral("GZ"));
    t.numbersUsedUp = WageSlipStore::kNumbersUsedUp;
    t.notMaker = WageSlipStore::kNotMaker;
    t.rights = &common::rights::kWageSheet;
    t.numberColumn = QStringLiteral("工资编号");
    t.makerColumn = QStringLiteral("经办人");
    return common::FlatDocuments(db, session, t);
}

SheetLineFigures figuresOf(const WageSheetLine& line)
{
    return {line.wageType,         wageFigure(line.baseWage), wageFigure(line.days),
            wageAmount(line.repayment), wageAmount(line.bonus), wageAmount(line.deductions)};
}

struct FigureCell {
    int column;
    const char* caption;
    bool negativeAllowed;
};

// 欠款归还 is negative when the company owes the employee. A line never
// pays below nothing: deductions beyond the pay are no money out.
const FigureCell kFigureCells[] = {{kRepaymentColumn, "欠款归还", true}, {kBaseWageColumn, "基本工资", false},
                                   {kDaysColumn, "出勤天数", false},     {kBonusColumn, "奖金", false},
                                   {kDeductionsColumn, "扣款", false},   {kAmountColumn, "付款金额", false}};

std::optional<Refusal> headerProblem(const WageSheet& s)
{
    const std::pair<const QString*, std::pair<const QString*, const QString*>> required[] = {
        {&s.site, {&WageSheetStore::kNoSite, &SF::kSite}},   {&s.year, {&WageSheetStore::kNoYear, &SF::kYear}},
        {&s.month, {&WageSheetStore::kNoMonth, &SF::kMonth}}, {&s.way, {&WageSheetStore::kNoWay, &SF::kWay}},
        {&s.date, {&WageSheetStore::kNoDate, &SF::kDate}}};
    for (const auto& [text, refusal] : required)
        if (common::isBlank(*text))
            return Refusal(*refusal.first, *refusal.second);
    const std::optional<QDate> date = common::recognisedDate(s.date);
    if (!date)
        return Refusal(WageSheetStore::kBadDate, SF::kDate);
    if (auto problem = common::dateProblem(*date, QStringLiteral("付款日期"), SF::kDate))
        return problem;
    bool read = false;
    if (!isPayYear(platform::trimmedText(s.year).toInt(&read)) || !read)
        return Refusal(WageSlipStore::kBadYear, SF::kYear);
    if (!isPayMonth(platform::trimmedText(s.month).toInt(&read)) || !read)
        return Refusal(WageSlipStore::kBadMonth, SF::kMonth);
    if (auto problem = common::missingBankProblem(s.way, true, s.bank, s.account, QStringLiteral("bank"),
                                                  QStringLiteral("account")))
        return problem;
    using common::TextField;
    return common::firstTextProblem({TextField{s.site, "工地名称", 50, "site"}, TextField{s.way, "付款方式", 10, "way"},
                                     TextField{s.bank, "银行", 50, "bank"},
                                     TextField{s.account, "银行帐号", 50, "account"}});
}

std::optional<Refusal> lineProblem(const WageSheetLine& l, int line)
{
    if (common::isBlank(l.person))
        return Refusal(WageSheetStore::kNoPerson.arg(line), SF::kLines, line);
    for (const FigureCell& c : kFigureCells) {
        const QString caption = QString::fromUtf8(c.caption);
        const std::optional<double> value = typedWageFigure(cellOf(l, c.column));
        if (!value)
            return Refusal(WageSheetStore::kNotANumber.arg(line).arg(caption), SF::kLines, line);
        if (auto problem = common::numberProblem(*value, caption, SF::kLines, line, {.negativeAllowed = c.negativeAllowed}))
            return problem;
    }
    // The pay is the rule's whenever the rules know the wage type: a typed
    // figure that disagrees is refused, not stored and booked.
    if (const std::optional<double> pay = WageSheetStore::payTypedOver(l))
        return Refusal(WageSheetStore::kAmountNotPay.arg(line).arg(common::plainNumber(*pay)), SF::kLines, line);
    // A line that pays, withholds, adds and deducts nothing records no
    // wage: stored, it would only say the man was paid for the month.
    if (common::centsOf(wageAmount(l.amount)) == 0 && common::centsOf(wageAmount(l.repayment)) == 0
        && common::centsOf(wageAmount(l.bonus)) == 0 && common::centsOf(wageAmount(l.deductions)) == 0)
        return Refusal(WageSheetStore::kNothingPaid.arg(line), SF::kLines, line);
    using common::TextField;
    return common::firstTextProblem({TextField{l.department, "部门", 30, "lines"},
                                     TextField{l.person, "姓名", 30, "lines"},
                                     TextField{l.wageType, "类型", 10, "lines"},
                                     TextField{l.voucher, "票据号码", 50, "lines"},
                                     TextField{l.remark, "备注", 150, "lines"}},
                                    line);
}

// The lines the save keeps, with their grid line numbers (from 1).
std::vector<std::pair<int, const WageSheetLine*>> keptLines(const WageSheet& s)
{
    std::vector<std::pair<int, const WageSheetLine*>> kept;
    for (size_t i = 0; i < s.lines.size(); ++i)
        if (!s.lines[i].blank())
            kept.emplace_back(int(i) + 1, &s.lines[i]);
    return kept;
}

// Whom the kept lines pay, in their order: a line naming a person the
// stored sheet named keeps the number stored with him.
std::vector<DebtHolder> paidHolders(const WageSheet& s, const common::StoredDocument& stored)
{
    std::vector<DebtHolder> storedHolders;
    for (int r = 0; r < stored.rows.size(); ++r)
        storedHolders.push_back(storedHolder(stored.rows, r, QStringLiteral("类别"), QStringLiteral("姓名")));
    std::vector<DebtHolder> paid;
    for (const auto& [line, l] : keptLines(s)) {
        DebtHolder holder{s.site, l->department, l->person, line, platform::trimmedText(l->employee)};
        for (const DebtHolder& before : storedHolders)
            if (const DebtHolder kept = keptHolder(holder, before); !kept.number.isEmpty()
                && (holder.number.isEmpty() || holder.number == kept.number))
                holder = kept;
        paid.push_back(holder);
    }
    return paid;
}

// The numbers chosen on lines (namesakes picked by them) that no stored
// row kept for the same names must be of employees of those names.
void refuseChosenNumbersOfOthers(Db& db, const WageSheet& s, const common::StoredDocument& stored)
{
    std::vector<DebtHolder> chosen;
    for (const auto& [line, l] : keptLines(s)) {
        const DebtHolder holder{s.site, l->department, l->person, line, platform::trimmedText(l->employee)};
        if (holder.number.isEmpty())
            continue;
        bool kept = false;
        for (int r = 0; r < stored.rows.size(); ++r)
            kept = kept || keptHolder(holder, storedHolder(stored.rows, r, QStringLiteral("类别"), QStringLiteral("姓名"))).number == holder.number;
        if (!kept)
            chosen.push_back(holder);
    }
    refuseNumbersOfOthers(db, chosen, SF::kLines);
}

// A refusal of one man's settled pay points at his line, and says which.
void pointAtSettledLine(Refusal& refusal, const WageSheet& s, const QStringList& employees)
{
    std::vector<std::pair<int, QString>> lines;
    for (const auto& [line, l] : keptLines(s))
        lines.emplace_back(line, employees.value(qsizetype(lines.size())));
    if (const int line = settledLineOf(refusal, lines); line > 0) {
        refusal.message = WageSheetStore::kLineRefused.arg(line) + refusal.message;
        refusal.field = SF::kLines;
        refusal.line = line;
    }
}

// Two lines may not pay one employee, however each names him.
void refusePaidTwice(const WageSheet& s, const QStringList& employees)
{
    std::set<QString> seen;
    qsizetype i = 0;
    for (const auto& [line, l] : keptLines(s)) {
        const QString number = employees.value(i++);
        if (!number.isEmpty() && !seen.insert(number).second)
            throw Refused(
                WageSheetStore::kRepeated.arg(platform::trimmedText(l->department) + platform::trimmedText(l->person)),
                SF::kLines, line);
    }
}

double towardsWage(const WageSheetLine& l)
{
    return employees::towardsWage(wageAmount(l.amount), wageAmount(l.repayment), wageAmount(l.bonus), wageAmount(l.deductions));
}

// The lines that pay beyond what their man's days of the month earn, each
// with what they earn and what becomes his debt; empty when none does.
QStringList linesPaidBeyond(const WageSheet& s, const std::vector<std::pair<int, DebtHolder>>& lines,
                            const std::vector<std::optional<MonthPay>>& pays, int year, int month)
{
    QStringList beyond;
    for (size_t i = 0; i < lines.size(); ++i) {
        const WageSheetLine& l = s.lines[size_t(lines[i].first - 1)];
        // A month paid in full is asked about as such.
        if (!pays[i] || !paidForDays(l.wageType) || pays[i]->paidInFull())
            continue;
        if (const std::optional<QString> text =
                paidBeyond(kMonthPaidBeyond, lines[i].second, year, month, *pays[i], towardsWage(l)))
            beyond << WageSheetStore::kLineRefused.arg(lines[i].first) + *text;
    }
    return beyond;
}

// Asked once the sheet is written: the lines that pay beyond what their
// man's days earn (the rest his debt at his next settlement), else the
// people of its lines that other slips or sheets of the site and month
// (not rejected) paid, each with the days and the amount they paid.
// `employees`: whom the kept lines pay, as the save found them.
std::optional<SaveOutcome> askAboutPaidEmployees(Db& db, const WageSheet& s, const QString& ownNumber,
                                                 const QStringList& employees, const common::Answers& answers)
{
    if (answers.yes.contains(WageSheetStore::kPaidBeforeQuestion))
        return std::nullopt;
    const int year = platform::trimmedText(s.year).toInt(), month = platform::trimmedText(s.month).toInt();
    const QString site = platform::trimmedText(s.site);
    std::vector<DebtHolder> holders;
    std::vector<std::pair<int, DebtHolder>> lines;
    std::vector<PayMonthOf> months;
    for (const auto& [line, l] : keptLines(s)) {
        holders.push_back({s.site, l->department, l->person, line, platform::trimmedText(l->employee)});
        const DebtHolder found{s.site, l->department, l->person, line, employees.value(qsizetype(lines.size()))};
        lines.emplace_back(line, found);
        months.push_back({found, year, month});
    }
    const std::vector<std::optional<MonthPay>> pays = monthPays(db, months, {0, ownNumber});
    const QStringList beyond = linesPaidBeyond(s, lines, pays, year, month);
    if (!beyond.isEmpty())
        return SaveOutcome::needsAnswers(
            {common::Question{WageSheetStore::kPaidBeforeQuestion, WageSheetStore::kPaidBeyond.arg(beyond.join(u'；')), true, {}}});
    const std::vector<MonthWageRows> paid = monthWageRows(db, s.site, year, month, holders, {0, ownNumber});
    QStringList names, each;
    PaidBefore one;
    size_t onlyAt = 0;
    for (size_t i = 0; i < holders.size(); ++i) {
        const QString person = platform::trimmedText(holders[i].name);
        if (paid[i].empty() || names.contains(person))
            continue;
        one = paidBefore(paid[i]);
        onlyAt = i;
        names << person;
        each << WageSheetStore::kPaidPerson.arg(person, common::plainNumber(one.days), common::plainNumber(one.amount));
    }
    if (names.isEmpty())
        return std::nullopt;
    QString text = names.size() == 1 ? WageSheetStore::kPaidBefore.arg(names.front(), site).arg(year).arg(month).arg(
                                           common::plainNumber(one.days), common::plainNumber(one.amount))
                                     : WageSheetStore::kPaidBeforeMany.arg(each.join(QStringLiteral("、")), site).arg(year).arg(month);
    // One man paid by the days is told what his days earn and what paid
    // them.
    if (names.size() == 1)
        if (const std::optional<MonthPay>& pay = pays[onlyAt]; pay && paidForDays(pay->wageType) && !pay->paidBy.isEmpty())
            text = monthPaidInFull(pay->paidInFull() ? WageSheetStore::kPaidInFull : WageSheetStore::kPaidInPart,
                                   holders[onlyAt], year, month, *pay);
    return SaveOutcome::needsAnswers({common::Question{WageSheetStore::kPaidBeforeQuestion, text, true, {}}});
}

const QString kLineColumns = QStringLiteral("工资编号, 工地名称, 应付年份, 应付月份, 付款方式, 日期, 银行, 银行帐号, 类别, 姓名, "
                                            "借款归还, 工资类型, 基本工资, 天数, 奖金, 扣款, 支取金额, 大写, 票据号码, "
                                            "备注, 经办人, 审核状态, 审核状态2, 状态, 级别, 员工编号, 计薪天数, 计薪单价");

// 工资类型 is what tells a sheet's row from a slip's (which leaves it empty):
// a line without a type is stored as 无, as a stored line without one shows.
QString storedWageType(const WageSheetLine& l)
{
    const QString type = platform::trimmedText(l.wageType);
    return type.isEmpty() ? QStringLiteral("无") : type;
}

// A line paid its 出勤天数, each at what the line paid for them: kept, so
// that no later wage prices them again.
DaysPaid daysPaidBy(const WageSheetLine& l)
{
    const double days = wageFigure(l.days);
    if (days <= 0)
        return {0, std::nullopt};
    return {days, common::roundSignificant15(towardsWage(l) / days)};
}

// 支取金额 is the line's amount as typed (a line the rules do not pay is
// paid what is typed); 大写 always follows it.
QVariantList lineValues(const WageSheet& s, const WageSheetLine& l, const QString& employee,
                        const common::StoredDocument& stored, const review::ReviewColumns& review)
{
    const double amount = wageAmount(l.amount);
    const DaysPaid paid = daysPaidBy(l);
    // A sheet waiting at either level reads 未审核 in both sets.
    const QVariant waiting = review.level > 0 ? QVariant(review::kNotReviewed) : QVariant(QMetaType(QMetaType::QString));
    return {stored.number,
            platform::trimmedText(s.site),
            platform::trimmedText(s.year).toInt(),
            platform::trimmedText(s.month).toInt(),
            platform::trimmedText(s.way),
            *common::recognisedDate(s.date),
            platform::trimmedText(s.bank),
            platform::trimmedText(s.account),
            platform::trimmedText(l.department),
            platform::trimmedText(l.person),
            wageAmount(l.repayment),
            storedWageType(l),
            wageFigure(l.baseWage),
            wageFigure(l.days),
            wageAmount(l.bonus),
            wageAmount(l.deductions),
            amount,
            common::storedAmountInCapitals(amount),
            platform::trimmedText(l.voucher),
            platform::trimmedText(l.remark),
            stored.maker,
            waiting,
            waiting,
            review.effective,
            review.level,
            employee,
            paid.days,
            paid.rate ? QVariant(*paid.rate) : QVariant(QMetaType(QMetaType::Double))};
}

// The capitals of the pays of one fill, each written once: a site's men
// share few amounts.
using CapitalsOfPays = QHash<qint64, QString>;

QString capitalsOf(double pay, CapitalsOfPays* written)
{
    if (!written)
        return common::storedAmountInCapitals(pay);
    const qint64 cents = common::centsOf(pay);
    auto at = written->find(cents);
    if (at == written->end())
        at = written->insert(cents, common::storedAmountInCapitals(pay));
    return *at;
}

// Paid from the figures as read, to the 15 digits the cells show them at
// and the debt in cents: the pay a recompute of the cells gives, without
// reading them back. It withholds of his debt what the month's pay covers,
// as his settlement would; the rest stays his debt.
WageSheetLine lineOfEmployee(const QString& department, const QString& person, const QString& number,
                             const QVariant& baseWage, const QString& wageType, double debt, double days,
                             CapitalsOfPays* written = nullptr)
{
    SheetLineFigures figures{wageType, common::roundSignificant15(baseWage.isNull() ? 0.0 : baseWage.toDouble()),
                             common::roundSignificant15(days), 0, 0, 0};
    figures.repayment = withheldOfOwed(common::roundCents(debt), sheetLinePay(figures));
    WageSheetLine l;
    l.department = department;
    l.person = person;
    l.employee = number;
    l.repayment = common::plainNumber(figures.repayment);
    l.wageType = wageType;
    l.baseWage = common::plainNumber(figures.baseWage);
    l.days = common::plainNumber(figures.days);
    if (const std::optional<double> pay = sheetLinePay(figures)) {
        l.amount = common::plainNumber(*pay);
        l.capitals = capitalsOf(*pay, written);
    }
    return l;
}

QString lineText(const QVariant& value, const QString& whenNull = {})
{
    return value.isNull() ? whenNull : platform::trimmedText(common::fieldText(value));
}

WageSheetLine storedLine(const platform::Rows& rows, int r)
{
    const auto value = [&](const char* column) { return rows.value(r, QString::fromUtf8(column)); };
    const QString zero = QStringLiteral("0");
    WageSheetLine l;
    l.department = lineText(value("类别"));
    l.person = lineText(value("姓名"));
    l.repayment = lineText(value("借款归还"), zero);
    l.wageType = lineText(value("工资类型"), QStringLiteral("无"));
    l.baseWage = lineText(value("基本工资"), zero);
    l.days = lineText(value("天数"), zero);
    l.bonus = lineText(value("奖金"), zero);
    l.deductions = lineText(value("扣款"), zero);
    l.amount = lineText(value("支取金额"), zero);
    l.capitals = lineText(value("大写"));
    l.voucher = lineText(value("票据号码"));
    l.remark = lineText(value("备注"));
    l.employee = lineText(value("员工编号"));
    return l;
}

} // namespace

bool WageSheetLine::blank() const
{
    for (int c = kDepartmentColumn; c < kSheetColumns; ++c)
        if (!common::isBlank(cellOf(*this, c)))
            return false;
    return true;
}

QString& cellOf(WageSheetLine& l, int column)
{
    return const_cast<QString&>(cellOf(std::as_const(l), column));
}

const QString& cellOf(const WageSheetLine& l, int column)
{
    switch (column) {
    case kDepartmentColumn: return l.department;
    case kPersonColumn: return l.person;
    case kRepaymentColumn: return l.repayment;
    case kTypeColumn: return l.wageType;
    case kBaseWageColumn: return l.baseWage;
    case kDaysColumn: return l.days;
    case kBonusColumn: return l.bonus;
    case kDeductionsColumn: return l.deductions;
    case kAmountColumn: return l.amount;
    case kCapitalsColumn: return l.capitals;
    case kVoucherColumn: return l.voucher;
    case kEmployeeColumn: return l.employee;
    default: return l.remark;
    }
}

std::optional<Refusal> WageSheetStore::check(const WageSheet& s)
{
    if (auto problem = headerProblem(s))
        return problem;
    const auto kept = keptLines(s);
    if (kept.empty())
        return Refusal(kNoLines, SF::kLines, 1);
    if (common::isBlank(kept.front().second->department))
        return Refusal(kNoDepartment.arg(kept.front().first), SF::kLines, kept.front().first);
    for (const auto& [line, l] : kept)
        if (auto problem = lineProblem(*l, line))
            return problem;
    // One employee is one (部门, 姓名) pair, completed by his 员工编号
    // where namesakes share it: 木工 张三 and 木 工张三 are two, and so are
    // 木工 李四 YG002 and 木工 李四 YG005.
    std::set<std::pair<QString, QString>> seen;
    for (const auto& [line, l] : kept)
        if (!seen.insert({platform::trimmedText(l->department) + QLatin1Char('\n') + platform::trimmedText(l->person),
                          platform::trimmedText(l->employee)})
                 .second)
            return Refusal(kRepeated.arg(platform::trimmedText(l->department) + platform::trimmedText(l->person)),
                           SF::kLines, line);
    return std::nullopt;
}

std::optional<double> WageSheetStore::payTypedOver(const WageSheetLine& line)
{
    const std::optional<double> pay = sheetLinePay(figuresOf(line));
    if (!pay || common::centsOf(*pay) == common::centsOf(wageAmount(line.amount)))
        return std::nullopt;
    return pay;
}

void WageSheetStore::recompute(WageSheetLine& line)
{
    const std::optional<double> pay = sheetLinePay(figuresOf(line));
    if (!pay)
        return;
    line.amount = common::plainNumber(*pay);
    line.capitals = common::storedAmountInCapitals(*pay);
}

SheetFill WageSheetStore::fill(const QString& site, int year, int month)
{
    SheetFill result;
    // A year or month that is none would read attendance of all time.
    if (!isPayYear(year)) {
        result.refusal = Refusal(WageSlipStore::kBadYear, SF::kYear);
        return result;
    }
    if (!isPayMonth(month)) {
        result.refusal = Refusal(WageSlipStore::kBadMonth, SF::kMonth);
        return result;
    }
    try {
        // Each man's month as a slip or a line added by hand prices it:
        // the days no settlement took, less what slips and sheets paid of
        // them.
        const std::vector<SiteMonthPay> staff = siteMonthPays(db_, site, year, month);
        result.lines.reserve(staff.size());
        CapitalsOfPays capitals;
        for (const SiteMonthPay& man : staff) {
            if (!man.pay)
                continue;
            const MonthPay& pay = *man.pay;
            // A month paid in full, or with no day to pay (not yet at the
            // site, or settled), would pay nothing. One paid otherwise
            // (计件) waits for his figure, until a row of the month paid
            // him: what is left of it only the clerk knows.
            const double days = pay.daysLeft();
            if (paidForDays(pay.wageType) ? days <= 0 : !pay.paidBy.isEmpty())
                continue;
            result.lines.push_back(
                lineOfEmployee(man.department, man.name, man.number, man.baseWage, pay.wageType, man.debt, days, &capitals));
        }
    } catch (const platform::DbError& error) {
        common::logDbFailure(error);
        result.lines.clear();
        result.refusal = Refusal(common::failedReadText(db_, kFillFailed), SF::kMonth);
    }
    return result;
}

std::optional<WageSheetLine> WageSheetStore::employeeLine(const QString& site, int year, int month,
                                                          const QString& department, const QString& person,
                                                          const QString& number, const QString& ownSheet)
{
    return common::readOr(
        [&]() -> std::optional<WageSheetLine> {
            if (!isPayYear(year) || !isPayMonth(month))
                return std::nullopt;
            const QString place = platform::trimmedText(site);
            // The site's own before one of no site, who is every site's.
            const common::SqlFragment staff = common::EmployeesOfSite(place);
            QString sql = QStringLiteral("SELECT 基本工资, 工资类型, 欠款金额, 编号 FROM 员工表 WHERE") + staff.sql
                          + QStringLiteral(" AND 工种 = ? AND 姓名 = ?");
            QVariantList params =
                staff.params + QVariantList{platform::trimmedText(department), platform::trimmedText(person)};
            if (!common::isBlank(number)) {
                sql += QStringLiteral(" AND 编号 = ?");
                params << platform::trimmedText(number);
            }
            const platform::Rows rows = db_.query(
                sql + QStringLiteral(" ORDER BY CASE WHEN 工地名称 = ? THEN 0 ELSE 1 END, 编号"), params << place);
            if (rows.isEmpty())
                return std::nullopt;
            const double debt = rows.at(0, 2).toDouble();
            const QString employee = platform::trimmedText(textOf(rows.at(0, 3)));
            // The days no settlement, slip or other sheet has paid, at his
            // wage now.
            const std::optional<MonthPay> pay =
                monthPay(db_, {place, platform::trimmedText(department), platform::trimmedText(person), 0, employee},
                         year, month, {0, ownSheet});
            return lineOfEmployee(platform::trimmedText(department), platform::trimmedText(person), employee,
                                  rows.at(0, 0), platform::trimmedText(textOf(rows.at(0, 1))), debt,
                                  pay ? pay->daysLeft() : 0.0);
        },
        std::optional<WageSheetLine>());
}

std::optional<QString> WageSheetStore::noDayLeft(const QString& site, int year, int month, const QString& department,
                                                 const QString& person, const QString& number, const QString& ownSheet)
{
    return common::readOr(
        [&] {
            return noDayLeftReason(db_,
                                   {platform::trimmedText(site), platform::trimmedText(department),
                                    platform::trimmedText(person), 0, platform::trimmedText(number)},
                                   year, month, {0, ownSheet});
        },
        std::optional<QString>());
}

SaveOutcome WageSheetStore::save(WageSheet& s, const common::Answers& answers)
{
    if (auto refusal = check(s))
        return SaveOutcome::refused(*refusal);
    QString savedNumber;
    QStringList employees;
    SaveOutcome outcome = common::saveInTransaction(db_, [&] {
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = wageKind();
        const review::ReviewEffects effects = wageEffects();
        const common::StoredDocument stored = sheetDocuments(db_, session_).open(
            platform::trimmedText(s.number), s.version, common::WriteScope{platform::trimmedText(s.site), SF::kSite},
            [&](Db&, const QString& number) { reviews.beforeResave(kind, {number}, effects); });
        refuseChosenNumbersOfOthers(db_, s, stored);
        employees = employeeNumbers(db_, paidHolders(s, stored), SF::kLines);
        refusePaidTwice(s, employees);
        const int level = reviews.levelAtSave(kind, platform::trimmedText(s.site));
        const review::ReviewColumns columns = review::ReviewService::columnsAtSave(kind, level);
        std::vector<QVariantList> rows;
        for (const auto& [line, l] : keptLines(s))
            rows.push_back(lineValues(s, *l, employees.value(qsizetype(rows.size())), stored, columns));
        common::insertRows(db_, QStringLiteral("工资表"), kLineColumns.split(QStringLiteral(", ")), rows);
        reviews.afterSave(kind, {stored.number}, level, effects);
        savedNumber = stored.number;
        // Asked once it is written: what cannot be saved is refused
        // first, never asked about.
        if (auto ask = askAboutPaidEmployees(db_, s, stored.number, employees, answers))
            return *ask;
        return SaveOutcome::done(stored.number, level);
    });
    if (outcome.saved())
        s.number = savedNumber;
    pointAtSettledLine(outcome.refusal, s, employees);
    return outcome;
}

WriteOutcome WageSheetStore::remove(const QString& number, const QString& version)
{
    WriteOutcome outcome = common::writeInTransaction(db_, [&]() -> QStringList {
        review::ReviewService reviews(db_, session_);
        sheetDocuments(db_, session_)
            .open(platform::trimmedText(number), version, {},
                  [&](Db&, const QString& n) { reviews.beforeResave(wageKind(), {n}, wageEffects()); },
                  common::FlatDocuments::Purpose::Delete);
        return {};
    });
    tellAsDelete(outcome.refusal);
    return outcome;
}

std::optional<ShownWageSheet> WageSheetStore::shown(const QString& numberText)
{
    const QString number = platform::trimmedText(numberText);
    common::FlatDocuments documents = sheetDocuments(db_, session_);
    const platform::Rows rows = documents.storedRows(number);
    if (rows.isEmpty())
        return std::nullopt;
    const auto text = [&rows](const char* column) {
        return platform::trimmedText(textOf(rows.value(0, QString::fromUtf8(column))));
    };
    ShownWageSheet shown;
    WageSheet& s = shown.sheet;
    s.number = number;
    s.version = common::documentVersion(rows);
    s.site = text("工地名称");
    s.year = text("应付年份");
    s.month = text("应付月份");
    s.way = text("付款方式");
    s.date = common::readDate(rows.value(0, QStringLiteral("日期"))).toString(Qt::ISODate);
    s.bank = text("银行");
    s.account = text("银行帐号");
    s.maker = text("经办人");
    for (int r = 0; r < rows.size(); ++r)
        s.lines.push_back(storedLine(rows, r));
    shown.frame = review::reviewFrame(rows);
    shown.effective = rows.value(0, QStringLiteral("状态")).toInt() == 1;
    const review::ReviewState state = review::ReviewService(db_, session_).state(wageKind(), {number});
    const bool mine = s.maker == platform::trimmedText(session_.personName) || session_.isSuperuser();
    shown.canChange = mine && !state.passedSomewhere();
    shown.canPrint = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 工资表 WHERE 工资编号 = ? AND ")
                                    + review::effectiveCondition(wageKind()),
                                {number})
                         .toInt()
                     > 0;
    return shown;
}

QString WageSheetStore::fillPrint(const QString& numberText)
{
    const QString number = platform::trimmedText(numberText);
    const QString effective = review::effectiveCondition(wageKind());
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 工资表 WHERE 工资编号 = ? AND ") + effective, {number}).toInt()
        == 0)
        throw Refused(WageSlipStore::kNotEffective);
    common::WorkTable table(db_, session_);
    // A namesake is printed with his number.
    table.createAsSelect(QStringLiteral("SELECT 行ID AS 序号, 工资编号, 工地名称, 应付年份, 应付月份, 付款方式, 日期, 银行, "
                                        "银行帐号, 类别, %1 AS 姓名, 借款归还, 工资类型, 基本工资, 天数, 奖金, 扣款, 支取金额, "
                                        "大写, 票据号码, 备注, 经办人 FROM 工资表 WHERE 工资编号 = ? AND ")
                                 .arg(common::NamedApartSql(kSheetTable, QStringLiteral("姓名")))
                             + effective,
                         {number});
    return table.name();
}

WriteOutcome WageSheetStore::review(const QString& numberText, int step, review::ReviewDecision decision,
                                    const QString& opinion)
{
    const QString number = platform::trimmedText(numberText);
    WriteOutcome outcome = common::writeInTransaction(db_, [&]() -> QStringList {
        review::DecisionRules rules;
        rules.effects = wageEffects();
        rules.secondLevelPassed = kSecondLevelPassed;
        // Every decision moves the rows in or out of what a settlement counted
        // (a rejection takes them out, its undo brings them back) or leaves them.
        markWagePay(db_, number);
        review::ReviewService(db_, session_).decide(wageKind(), {number}, step, decision, opinion, rules);
        return {};
    });
    tellAsDecision(outcome.refusal, decision);
    return outcome;
}

QString WageSheetStore::previewNumber()
{
    return common::nextNumber(db_, common::NewWageNumber(kSheetTable, QStringLiteral("GZ")), db_.serverToday());
}

QStringList WageSheetStore::departments()
{
    return common::DepartmentNames(db_);
}

std::vector<ChosenPerson> WageSheetStore::people(const QString& site, const QString& department)
{
    // A man of no site is every site's: offered with the site's own.
    const common::SqlFragment staff = common::EmployeesOfSite(site);
    return chosenPeople(db_.query(QStringLiteral("SELECT 姓名, 编号 FROM 员工表 WHERE") + staff.sql
                                      + QStringLiteral(" AND 工种 = ? AND 姓名 IS NOT NULL ORDER BY 编号"),
                                  staff.params + QVariantList{platform::trimmedText(department)}));
}

} // namespace employees
