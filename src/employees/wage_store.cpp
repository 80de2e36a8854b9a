#include "employees/wage_store.h"

#include "common/chinese_amount.h"
#include "common/document_lines.h"
#include "common/employee_sites.h"
#include "common/flat_document.h"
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
#include "employees/wage_settlement_store.h"
#include "review/review_frame.h"
#include "platform/db/db.h"

namespace employees {

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::Db;
using platform::textOf;
namespace WF = wage_field;

namespace {

const QString kWageTable = QStringLiteral("工资表");

// 姓名 of a print's select: a namesake with his number.
const QString kVoucherColumns =
    QStringLiteral("工资编号, 日期, 姓名, 类别, 付款方式, 支取金额, 备注, 大写, 银行, 银行帐号, 票据号码, 工地名称, "
                   "应付年份, 应付月份, 借款归还, 基本工资, 奖金, 扣款, 天数");

common::SingleRowDocuments slipDocuments(Db& db, const common::Session& session)
{
    common::SingleRowTable t;
    t.table = kWageTable;
    t.series = common::NewWageNumber(kWageTable, QStringLiteral("GZ"));
    t.numbersUsedUp = WageSlipStore::kNumbersUsedUp;
    t.notMaker = WageSlipStore::kNotMaker;
    t.rights = &common::rights::kWageSlip;
    t.numberColumn = QStringLiteral("工资编号");
    return common::SingleRowDocuments(db, session, t);
}


struct AmountField {
    const QString* text;
    const QString* field;
    const char* caption;
    bool negativeAllowed;
};

std::optional<Refusal> amountProblem(const AmountField& a)
{
    const QString caption = QString::fromUtf8(a.caption);
    const std::optional<double> value = typedWageFigure(*a.text);
    if (!value)
        return Refusal(WageSlipStore::kNotANumber.arg(caption), *a.field);
    return common::numberProblem(*value, caption, *a.field, 0, {.negativeAllowed = a.negativeAllowed});
}

QString noneWhenBlank(const QString& text)
{
    return common::isBlank(text) ? QStringLiteral("无") : platform::trimmedText(text);
}

// The number of the row, read before its lock: a row never changes its number.
QString numberOfRow(Db& db, qint64 rowId)
{
    const QVariant number = db.scalar(QStringLiteral("SELECT 工资编号 FROM 工资表 WHERE 行ID = ?"), {rowId});
    if (number.isNull())
        throw Refused(common::kStaleDocument);
    return platform::trimmedText(textOf(number));
}

// Locks the slip's number (the key the wage reviews lock too) and refuses a
// batch sheet's number, whatever its count of lines.
QString lockSlipNumber(Db& db, qint64 rowId)
{
    const QString number = numberOfRow(db, rowId);
    db.lockDocument(kWageTable, number);
    if (common::IsBatchWageSheet(db, number))
        throw Refused(WageSlipStore::kSheetRow);
    return number;
}

// The rows of a number as their effect reads them.
platform::Rows effectRows(Db& db, const QString& number)
{
    return db.query(QStringLiteral("SELECT 日期, 支取金额, 姓名, 付款方式, 银行帐号, 工地名称, CASE WHEN %1 THEN 1 ELSE 0 END, "
                                   "类别, 借款归还, 员工编号, %2 FROM 工资表 WHERE 工资编号 = ? ORDER BY 行ID")
                        .arg(common::kBatchWageSheetRow, common::NamedApartSql(kWageTable, QStringLiteral("姓名"))),
                    {number});
}

// The ledger rows of the effective rows of a number: one money-out row per
// row that pays something, the slip's memo for a slip, the sheet's for a
// sheet row.
void writeWageLedger(Db& db, const QString& number, const platform::Rows& rows)
{
    std::vector<common::FundFlowRow> ledger;
    for (int r = 0; r < rows.size(); ++r) {
        const double amount = rows.at(r, 1).isNull() ? 0.0 : rows.at(r, 1).toDouble();
        // A row stored before pay below nothing was refused is not booked
        // as money coming in.
        if (auto problem = common::numberProblem(amount, QStringLiteral("付款金额"), WF::kAmount, rows.size() > 1 ? r + 1 : 0))
            throw Refused(*problem);
        if (amount == 0)
            continue;
        // The memo tells a namesake by his number.
        const common::LedgerFields fields{{QStringLiteral("工资编号"), number},
                                          {QStringLiteral("姓名"), textOf(rows.at(r, 10))},
                                          {QStringLiteral("付款方式"), textOf(rows.at(r, 3))},
                                          {QStringLiteral("银行帐号"), textOf(rows.at(r, 4))},
                                          {QStringLiteral("工地名称"), textOf(rows.at(r, 5))}};
        const bool sheetRow = rows.at(r, 6).toInt() == 1;
        const QString writer = sheetRow ? names::window::kBatchWageSheets : names::window::kWageSheets;
        ledger.push_back(*common::writerRow(writer, common::readDate(rows.at(r, 0)), amount, fields));
    }
    common::replaceLedgerRows(db, number, ledger);
}

// What the rows withhold in 借款归还 comes off each employee's debt while
// they are effective (`direction` +1), and goes back on when they stop
// being so (-1).
void moveWithheldDebts(Db& db, const platform::Rows& rows, int direction)
{
    std::vector<DebtChange> changes;
    for (int r = 0; r < rows.size(); ++r) {
        const double withheld = rows.at(r, 8).isNull() ? 0.0 : rows.at(r, 8).toDouble();
        changes.push_back({{textOf(rows.at(r, 5)), textOf(rows.at(r, 7)), textOf(rows.at(r, 2)), r + 1,
                            textOf(rows.at(r, 9))},
                           -direction * withheld});
    }
    changeEmployeeDebts(db, changes, WF::kPerson);
}

// The values of a slip in the column order of the insert (工资编号 and
// 经办人 excepted); 大写 follows the stored amount, not a stale text box.
// The money is kept in cents; the base wage, a rate, and the days keep
// their own precision. `paid`: the days it pays and their price.
QVariantList slipValues(const WageSlip& s, const QString& employee, const DaysPaid& paid)
{
    const double amount = wageAmount(s.amount);
    return {*common::recognisedDate(s.date),
            platform::trimmedText(s.person),
            platform::trimmedText(s.department),
            platform::trimmedText(s.way),
            amount,
            platform::trimmedText(s.remark),
            common::storedAmountInCapitals(amount),
            noneWhenBlank(s.bank),
            noneWhenBlank(s.account),
            noneWhenBlank(s.voucher),
            platform::trimmedText(s.site),
            platform::trimmedText(s.year).toInt(),
            platform::trimmedText(s.month).toInt(),
            wageAmount(s.repayment),
            wageFigure(s.baseWage),
            wageAmount(s.bonus),
            wageAmount(s.deductions),
            wageFigure(s.days),
            employee,
            paid.days,
            paid.rate ? QVariant(*paid.rate) : QVariant(QMetaType(QMetaType::Double))};
}

const QString kSlipColumns = QStringLiteral("日期, 姓名, 类别, 付款方式, 支取金额, 备注, 大写, 银行, 银行帐号, 票据号码, "
                                            "工地名称, 应付年份, 应付月份, 借款归还, 基本工资, 奖金, 扣款, 天数, 员工编号, "
                                            "计薪天数, 计薪单价");

qint64 insertSlip(Db& db, const WageSlip& s, const QString& employee, const DaysPaid& paid, const QString& number,
                  const QString& maker, int level)
{
    const review::ReviewColumns review = review::ReviewService::columnsAtSave(wageKind(), level);
    // A slip waiting at either level reads 未审核 in both sets.
    const QVariant waiting = level > 0 ? QVariant(review::kNotReviewed) : QVariant(QMetaType(QMetaType::QString));
    db.exec(QStringLiteral("INSERT INTO 工资表(") + kSlipColumns
                + QStringLiteral(", 工资编号, 经办人, 审核状态, 审核状态2, 状态, 级别) VALUES (")
                + platform::placeholders(kSlipColumns.count(u',') + 7) + u')',
            slipValues(s, employee, paid) << number << maker << waiting << waiting << review.effective << review.level);
    return db.scalar(QStringLiteral("SELECT 行ID FROM 工资表 WHERE 工资编号 = ?"), {number}).toLongLong();
}

// The maker stays, and so do the reviewers' names, dates and opinions: a
// slip sent back to review only reads 未审核 again.
void updateSlip(Db& db, const WageSlip& s, const QString& employee, const DaysPaid& paid, qint64 rowId, int level)
{
    const review::ReviewColumns review = review::ReviewService::columnsAtSave(wageKind(), level);
    QString set = QStringLiteral("日期 = ?, 姓名 = ?, 类别 = ?, 付款方式 = ?, 支取金额 = ?, 备注 = ?, 大写 = ?, 银行 = ?, "
                                 "银行帐号 = ?, 票据号码 = ?, 工地名称 = ?, 应付年份 = ?, 应付月份 = ?, 借款归还 = ?, "
                                 "基本工资 = ?, 奖金 = ?, 扣款 = ?, 天数 = ?, 员工编号 = ?, 计薪天数 = ?, 计薪单价 = ?, "
                                 "状态 = ?, 级别 = ?");
    QVariantList values = slipValues(s, employee, paid) << review.effective << review.level;
    if (level > 0) {
        set += QStringLiteral(", 审核状态 = ?, 审核状态2 = ?");
        values << review::kNotReviewed << review::kNotReviewed;
    }
    db.exec(QStringLiteral("UPDATE 工资表 SET ") + set + QStringLiteral(" WHERE 行ID = ?"), values << rowId);
}

// What the other rows paying him at the site for the month (not
// rejected) paid: by his number where the rows kept it (also under a name
// he had then), by trade and name otherwise; nothing when there is none.
std::optional<PaidBefore> paidForTheMonth(Db& db, const WageSlip& s, qint64 ownRow)
{
    const MonthWageRows rows =
        monthWageRows(db, s.site, platform::trimmedText(s.year).toInt(), platform::trimmedText(s.month).toInt(),
                      {{s.site, s.department, s.person, 0, s.employee}}, {ownRow})
            .front();
    if (rows.empty())
        return std::nullopt;
    return paidBefore(rows);
}

double towardsWage(const WageSlip& s)
{
    return employees::towardsWage(wageAmount(s.amount), wageAmount(s.repayment), wageAmount(s.bonus), wageAmount(s.deductions));
}

// The month the slip pays as his account has it without the slip, its
// open days priced at the slip's base wage (his wage now where it gives
// none), as the slip proposed them: what the slip's pay is judged by.
std::optional<MonthPay> slipMonth(Db& db, const WageSlip& s, const QString& employee, qint64 ownRow)
{
    const DebtHolder holder{platform::trimmedText(s.site), platform::trimmedText(s.department),
                            platform::trimmedText(s.person), 0, employee};
    std::optional<MonthPay> pay =
        monthPay(db, holder, platform::trimmedText(s.year).toInt(), platform::trimmedText(s.month).toInt(), {ownRow});
    if (pay && wageFigure(s.baseWage) > 0)
        pay->rate = wageFigure(s.baseWage);
    return pay;
}

// The days the slip pays and their price: what its pay buys of the
// month's open days (monthPay); where the rules do not figure his wage,
// the days on it.
DaysPaid slipDaysPaid(const WageSlip& s, const std::optional<MonthPay>& month)
{
    const double amount = towardsWage(s);
    if (month)
        if (const std::optional<DaysPaid> paid = month->daysPaidBy(amount))
            return *paid;
    const double days = wageFigure(s.days);
    return {days, days > 0 ? std::optional<double>(common::roundSignificant15(amount / days)) : std::nullopt};
}

// What the save asks about the month before it keeps a slip: for a wage
// paid by the days, a month without a day recorded, what its days earn
// and what the other rows paid of it, or a pay beyond what the days earn
// (the rest his debt at his next settlement); else the other rows paying
// it at all.
std::optional<QString> monthQuestion(Db& db, const WageSlip& s, const QString& employee,
                                     const std::optional<MonthPay>& pay, qint64 ownRow)
{
    const int year = platform::trimmedText(s.year).toInt();
    const int month = platform::trimmedText(s.month).toInt();
    const DebtHolder holder{platform::trimmedText(s.site), platform::trimmedText(s.department),
                            platform::trimmedText(s.person), 0, employee};
    if (pay && paidForDays(pay->wageType)) {
        if (pay->days == 0 && !pay->settledInside)
            return WageSlipStore::kNotAttended.arg(holder.name, holder.site).arg(year).arg(month);
        if (pay->paidInFull())
            return monthPaidInFull(WageSlipStore::kPaidInFull, holder, year, month, *pay);
        if (const std::optional<QString> beyond =
                paidBeyond(WageSlipStore::kPaidBeyond, holder, year, month, *pay, towardsWage(s)))
            return beyond;
        if (!pay->paidBy.isEmpty())
            return monthPaidInFull(WageSlipStore::kPaidInPart, holder, year, month, *pay);
    }
    if (const std::optional<PaidBefore> paid = paidForTheMonth(db, s, ownRow))
        return WageSlipStore::kPaidBefore.arg(holder.name, holder.site, platform::trimmedText(s.year),
                                              platform::trimmedText(s.month), common::plainNumber(paid->days),
                                              common::plainNumber(paid->amount));
    return std::nullopt;
}

} // namespace

const review::ReviewKind& wageKind()
{
    return review::kindNamed(names::review_kind::kWageSheet);
}

review::ReviewEffects wageEffects()
{
    review::ReviewEffects effects;
    effects.apply = [](Db& db, const review::DocumentKey& key) {
        const QString number = key.value(0).toString();
        const platform::Rows rows = effectRows(db, number);
        writeWageLedger(db, number, rows);
        moveWithheldDebts(db, rows, +1);
    };
    effects.reverse = [](Db& db, const review::DocumentKey& key) {
        const QString number = key.value(0).toString();
        common::removeLedgerRows(db, number);
        moveWithheldDebts(db, effectRows(db, number), -1);
    };
    // The settled periods the rows fall in: as they were, from the rows a
    // re-save, delete or decision finds, and as the write leaves them.
    const review::ReviewEffects::Hook markPay = [](Db& db, const review::DocumentKey& key) {
        markWagePay(db, key.value(0).toString());
    };
    effects.lockCountedAgainst = markPay;
    effects.checkDependents = markPay;
    return effects;
}

std::optional<Refusal> WageSlipStore::check(const WageSlip& s)
{
    struct Required {
        const QString* text;
        const QString* field;
        const char* caption;
    };
    const Required required[] = {{&s.date, &WF::kDate, "付款日期"},     {&s.amount, &WF::kAmount, "付款金额"},
                                 {&s.person, &WF::kPerson, "姓名"},     {&s.way, &WF::kWay, "付款方式"},
                                 {&s.department, &WF::kDepartment, "部门"}, {&s.site, &WF::kSite, "工地名称"},
                                 {&s.year, &WF::kYear, "应付年份"},     {&s.month, &WF::kMonth, "应付月份"}};
    for (const Required& r : required)
        if (common::isBlank(*r.text))
            return Refusal(kEmptyField.arg(QString::fromUtf8(r.caption)), *r.field);
    if (common::characterCount(platform::trimmedText(s.remark)) > 150)
        return Refusal(kRemarkTooLong, WF::kRemark);
    const std::optional<QDate> date = common::recognisedDate(s.date);
    if (!date)
        return Refusal(kBadDate, WF::kDate);
    if (auto problem = common::dateProblem(*date, QStringLiteral("付款日期"), WF::kDate))
        return problem;
    bool yearRead = false;
    if (!isPayYear(platform::trimmedText(s.year).toInt(&yearRead)) || !yearRead)
        return Refusal(kBadYear, WF::kYear);
    bool monthRead = false;
    if (!isPayMonth(platform::trimmedText(s.month).toInt(&monthRead)) || !monthRead)
        return Refusal(kBadMonth, WF::kMonth);
    // No figure is below 0: deductions beyond the pay are no money out.
    const AmountField amounts[] = {{&s.amount, &WF::kAmount, "付款金额", false},
                                   {&s.repayment, &WF::kRepayment, "欠款归还", false},
                                   {&s.baseWage, &WF::kBaseWage, "基本工资", false},
                                   {&s.days, &WF::kDays, "天数", false},
                                   {&s.bonus, &WF::kBonus, "奖金", false},
                                   {&s.deductions, &WF::kDeductions, "扣款", false}};
    for (const AmountField& a : amounts)
        if (auto problem = amountProblem(a))
            return problem;
    if (auto problem = common::missingBankProblem(s.way, true, s.bank, s.account, QStringLiteral("bank"),
                                                  QStringLiteral("account")))
        return problem;
    using common::TextField;
    return common::firstTextProblem({TextField{s.site, "工地名称", 50, "site"},
                                     TextField{s.person, "姓名", 30, "person"},
                                     TextField{s.department, "部门", 30, "department"},
                                     TextField{s.way, "付款方式", 10, "way"},
                                     TextField{s.bank, "银行", 50, "bank"},
                                     TextField{s.account, "银行帐号", 50, "account"},
                                     TextField{s.voucher, "票据号码", 50, "voucher"},
                                     TextField{s.remark, "备注", 150, "remark"}});
}

SaveOutcome WageSlipStore::save(WageSlip& s, const common::Answers& answers)
{
    if (auto refusal = check(s))
        return SaveOutcome::refused(*refusal);
    qint64 savedRow = 0;
    QString savedNumber;
    const SaveOutcome outcome = common::saveInTransaction(db_, [&] {
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = wageKind();
        const review::ReviewEffects effects = wageEffects();
        const QString shownNumber = s.rowId > 0 ? lockSlipNumber(db_, s.rowId) : QString();
        // A passed slip stays; an effective one's ledger row goes, and comes
        // back below only if the slip is effective at the level read now.
        const common::StoredRow stored = slipDocuments(db_, session_).open(
            shownNumber, s.version, common::WriteScope{platform::trimmedText(s.site), WF::kSite},
            [&](Db&, const QString& number) { reviews.beforeResave(kind, {number}, effects); });
        const QString employee = chargedNumber(db_, {s.site, s.department, s.person, 0, s.employee}, stored.row, QStringLiteral("类别"),
                                               QStringLiteral("姓名"), WF::kPerson);
        const int level = reviews.levelAtSave(kind, platform::trimmedText(s.site));
        // The month without this slip: the days its pay buys are fixed
        // with it, and its question is about what is left of the month.
        const std::optional<MonthPay> month = slipMonth(db_, s, employee, stored.isNew() ? 0 : s.rowId);
        const DaysPaid paid = slipDaysPaid(s, month);
        if (stored.isNew()) {
            savedRow = insertSlip(db_, s, employee, paid, stored.number, stored.maker, level);
        } else {
            savedRow = s.rowId;
            updateSlip(db_, s, employee, paid, savedRow, level);
        }
        reviews.afterSave(kind, {stored.number}, level, effects);
        savedNumber = stored.number;
        // Asked once it is written (the transaction that asks keeps
        // nothing): what cannot be saved is refused first, never asked about.
        if (const std::optional<QString> question =
                answers.yes.contains(kPaidBeforeQuestion) ? std::nullopt : monthQuestion(db_, s, employee, month, savedRow))
            return SaveOutcome::needsAnswers({common::Question{kPaidBeforeQuestion, *question, true, {}}});
        return SaveOutcome::done(stored.number, level);
    });
    if (outcome.saved()) {
        s.rowId = savedRow;
        s.number = savedNumber;
    }
    return outcome;
}

WriteOutcome WageSlipStore::remove(qint64 rowId, const QString& version)
{
    WriteOutcome outcome = common::writeInTransaction(db_, [&]() -> QStringList {
        review::ReviewService reviews(db_, session_);
        const QString number = lockSlipNumber(db_, rowId);
        slipDocuments(db_, session_)
            .open(number, version, {},
                  [&](Db&, const QString& n) { reviews.beforeResave(wageKind(), {n}, wageEffects()); },
                  common::SingleRowDocuments::Purpose::Delete);
        db_.exec(QStringLiteral("DELETE FROM 工资表 WHERE 行ID = ?"), {rowId});
        return {};
    });
    tellAsDelete(outcome.refusal);
    return outcome;
}

qint64 WageSlipStore::rowOf(const QString& number)
{
    return db_
        .scalar(QStringLiteral("SELECT 行ID FROM 工资表 WHERE 工资编号 = ? ORDER BY 行ID"),
                {platform::trimmedText(number)})
        .toLongLong();
}

std::optional<ShownWageSlip> WageSlipStore::shown(qint64 rowId)
{
    const platform::Rows rows = db_.query(QStringLiteral("SELECT * FROM 工资表 WHERE 行ID = ?"), {rowId});
    if (rows.isEmpty())
        return std::nullopt;
    const auto value = [&rows](const char* column) { return rows.value(0, QString::fromUtf8(column)); };
    const auto text = [&value](const char* column) { return platform::trimmedText(textOf(value(column))); };
    const auto number = [&value](const char* column) { return common::plainNumber(value(column).toDouble()); };
    ShownWageSlip shown;
    WageSlip& s = shown.slip;
    s.rowId = rowId;
    s.number = text("工资编号");
    s.date = common::readDate(value("日期")).toString(Qt::ISODate);
    s.amount = number("支取金额");
    s.capitals = text("大写");
    s.bank = text("银行");
    s.account = text("银行帐号");
    s.voucher = text("票据号码");
    s.remark = text("备注");
    s.repayment = number("借款归还");
    s.baseWage = number("基本工资");
    s.bonus = number("奖金");
    s.deductions = number("扣款");
    s.days = value("天数").toDouble() != 0 ? number("天数") : QString();
    s.person = text("姓名");
    s.way = text("付款方式");
    s.department = text("类别");
    s.site = text("工地名称");
    s.year = text("应付年份");
    s.month = text("应付月份");
    s.maker = text("经办人");
    s.employee = text("员工编号");
    shown.sheetRow = common::IsBatchWageSheet(db_, s.number);
    s.version = shown.sheetRow ? QString() : slipDocuments(db_, session_).versionOf(s.number);
    const review::ReviewFrame frame = review::reviewFrame(rows);
    shown.level = frame.level;
    shown.frameState = frame.state;
    shown.reviewer = frame.reviewer;
    shown.reviewDate = frame.date;
    shown.opinion = frame.opinion;
    shown.effective = value("状态").toInt() == 1;
    const review::ReviewState state = review::ReviewService(db_, session_).state(wageKind(), {s.number});
    const bool mine = s.maker == platform::trimmedText(session_.personName) || session_.isSuperuser();
    shown.canChange = mine && !shown.sheetRow && !state.passedSomewhere();
    shown.canPrint = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 工资表 WHERE 行ID = ? AND ")
                                    + review::effectiveCondition(wageKind()),
                                {rowId})
                         .toInt()
                     > 0;
    return shown;
}

QString WageSlipStore::fillVoucher(qint64 rowId)
{
    const QString effective = review::effectiveCondition(wageKind());
    if (db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 工资表 WHERE 行ID = ? AND ") + effective, {rowId}).toInt() == 0)
        throw Refused(kNotEffective);
    common::WorkTable table(db_, session_);
    table.createAsSelect(QStringLiteral("SELECT ") + common::ColumnsNamingApart(kWageTable, kVoucherColumns, QStringLiteral("姓名"))
                             + QStringLiteral(", 经办人 FROM 工资表 WHERE 行ID = ? AND ") + effective,
                         {rowId});
    return table.name();
}

QString WageSlipStore::previewNumber()
{
    return common::nextNumber(db_, common::NewWageNumber(kWageTable, QStringLiteral("GZ")), db_.serverToday());
}

std::optional<WagePresets> WageSlipStore::presets(const QString& site, const QString& person, const QString& number)
{
    // The site's own employee before one without a site; a namesake of
    // another site is someone else.
    const common::SqlFragment staff = common::EmployeesOfSite(site);
    QString sql = QStringLiteral("SELECT 工种, 基本工资, 工资类型 FROM 员工表 WHERE 姓名 = ? AND") + staff.sql;
    QVariantList params = QVariantList{platform::trimmedText(person)} + staff.params;
    if (!common::isBlank(number)) {
        sql += QStringLiteral(" AND 编号 = ?");
        params << platform::trimmedText(number);
    }
    const platform::Rows rows =
        db_.query(sql + QStringLiteral(" ORDER BY CASE WHEN 工地名称 = ? THEN 0 ELSE 1 END, 编号"),
                  params << platform::trimmedText(site));
    if (rows.isEmpty())
        return std::nullopt;
    WagePresets p;
    p.department = platform::trimmedText(textOf(rows.at(0, 0)));
    p.baseWage = rows.at(0, 1).isNull() ? 0.0 : rows.at(0, 1).toDouble();
    p.wageType = platform::trimmedText(textOf(rows.at(0, 2)));
    p.openDebt = employeeDebt(db_, {site, p.department, person, 0, number}).value_or(0);
    return p;
}

namespace {

// Whom a slip is for: by his number, the one chosen or the one the site,
// department and name give (none where they are none's or several's).
DebtHolder slipHolder(Db& db, const QString& site, const QString& department, const QString& person,
                      const QString& number)
{
    DebtHolder h{platform::trimmedText(site), platform::trimmedText(department), platform::trimmedText(person), 0,
                 platform::trimmedText(number)};
    if (h.number.isEmpty())
        h.number = knownEmployeeNumbers(db, {{h.site, h.department, h.name}}).value(0);
    return h;
}

} // namespace

std::optional<double> WageSlipStore::attendanceDays(const QString& site, const QString& department,
                                                    const QString& person, int year, int month, const QString& number,
                                                    qint64 ownRow)
{
    const std::optional<MonthPay> pay = monthPay(site, department, person, year, month, number, ownRow);
    if (!pay || pay->daysLeft() == 0)
        return std::nullopt;
    return pay->daysLeft();
}

std::optional<MonthPay> WageSlipStore::monthPay(const QString& site, const QString& department, const QString& person,
                                                int year, int month, const QString& number, qint64 ownRow)
{
    return employees::monthPay(db_, slipHolder(db_, site, department, person, number), year, month, {ownRow});
}

std::optional<QString> WageSlipStore::noDayLeft(const QString& site, const QString& department, const QString& person,
                                                int year, int month, const QString& number, qint64 ownRow)
{
    return noDayLeftReason(db_, slipHolder(db_, site, department, person, number), year, month, {ownRow});
}

QStringList WageSlipStore::sites() const
{
    return session_.scopeSites();
}

QStringList WageSlipStore::departments()
{
    return common::DepartmentNames(db_);
}

std::vector<ChosenPerson> WageSlipStore::people(const QString& site, const QString& department)
{
    const common::SqlFragment staff = common::EmployeesOfSite(site);
    QString sql = QStringLiteral("SELECT 姓名, 编号 FROM 员工表 WHERE") + staff.sql + QStringLiteral(" AND 姓名 IS NOT NULL");
    QVariantList params = staff.params;
    if (!common::isBlank(department)) {
        sql += QStringLiteral(" AND 工种 = ?");
        params << platform::trimmedText(department);
    }
    return chosenPeople(db_.query(sql + QStringLiteral(" ORDER BY 编号"), params));
}

QStringList WageSlipStore::queryPeople()
{
    return common::EmployeeEntries(db_, session_);
}

} // namespace employees
