#pragma once

// Batch wage sheets: all 工资表 rows of one 工资编号, one row per employee
// line, each repeating the sheet's header. The number comes from the one
// daily "GZ" serial that single slips share, drawn in the save's
// transaction; the level of (site, "员工工资") is stored on every row. An
// effective sheet (level 0, or passed at its last level) keeps one
// money-out ledger row per line that pays something, written from the
// stored rows by wageEffects(), and has taken what each line withholds in
// 借款归还 off that employee's debt.
//
// A re-save or delete locks the number, refuses a screen older than the
// stored rows, a user neither the maker (kept on a re-save) nor the
// superuser and a sheet a level has passed, takes the stored ledger rows
// away and writes the new ones only if the sheet is effective at the level
// read now. The wage reviews decide slips and sheets alike, by number.

#include "common/outcome.h"
#include "common/session.h"
#include "employees/employee_accounts.h"
#include "employees/employee_debt.h"
#include "employees/wage_settlement_store.h"
#include "platform/db/db.h"
#include "review/review_frame.h"
#include "review/review_service.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace employees {

namespace sheet_field {
inline const QString kSite = QStringLiteral("site");
inline const QString kYear = QStringLiteral("year");
inline const QString kMonth = QStringLiteral("month");
inline const QString kWay = QStringLiteral("way");
inline const QString kDate = QStringLiteral("date");
inline const QString kBank = QStringLiteral("bank");
inline const QString kAccount = QStringLiteral("account");
// A line's problem names the grid and its line (Refusal::line, from 1).
inline const QString kLines = QStringLiteral("lines");
} // namespace sheet_field

// One line of the grid MSH, as its cells hold it.
struct WageSheetLine {
    QString department;   // 部门 (类别): the employee's 工种
    QString person;       // 姓名
    QString repayment;    // 欠款归还
    QString wageType;     // 类型
    QString baseWage;     // 基本工资
    QString days;         // 出勤天数
    QString bonus;        // 奖金
    QString deductions;   // 扣款
    QString amount;       // 付款金额
    QString capitals;     // 大写; the save writes the amount's
    QString voucher;      // 票据号码
    QString remark;       // 备注
    // 员工编号 of whom the line pays, as the fill, a choice or the stored
    // row gave it; empty: found by department and name at the save.
    QString employee = {};
    // Every cell empty (or blanks): the save skips the line.
    bool blank() const;
};

// The grid's columns, in order: 序号 first, then the line's cells.
enum SheetColumn {
    kSerialColumn, kDepartmentColumn, kPersonColumn, kRepaymentColumn, kTypeColumn, kBaseWageColumn,
    kDaysColumn, kBonusColumn, kDeductionsColumn, kAmountColumn, kCapitalsColumn, kVoucherColumn,
    kRemarkColumn, kEmployeeColumn, kSheetColumns
};
QString& cellOf(WageSheetLine& line, int column);
const QString& cellOf(const WageSheetLine& line, int column);

struct WageSheet {
    QString number;    // 工资编号; empty for a new sheet (the save draws it)
    QString version;   // of the stored rows as shown; empty for a new sheet
    QString site, year, month, way, date;   // 工地名称, 应付年份, 应付月份, 付款方式, 日期
    QString bank, account;                  // 银行, 银行帐号
    QString maker;     // 经办人; shown only: the store keeps the stored one
    std::vector<WageSheetLine> lines{};
};

// A stored sheet as the window shows it.
struct ShownWageSheet {
    WageSheet sheet;
    review::ReviewFrame frame;
    bool effective = false;   // 状态 = 1
    bool canChange = false;   // 删除, 保存: maker or superuser, no level passed
    bool canPrint = false;    // 打印: effective
};

// The lines a month's fill lays out, or why it could not.
struct SheetFill {
    std::vector<WageSheetLine> lines{};
    std::optional<common::Refusal> refusal{};
};

class WageSheetStore {
public:
    WageSheetStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kNoSite = QStringLiteral("项目或工地名称不能为空！");
    static inline const QString kNoYear = QStringLiteral("应付年份不能为空！");
    static inline const QString kNoMonth = QStringLiteral("应付月份不能为空！");
    static inline const QString kNoWay = QStringLiteral("付款方式不能为空！");
    static inline const QString kNoDate = QStringLiteral("日期不能为空！");
    static inline const QString kBadDate = QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。");
    static inline const QString kFillWithoutYear = QStringLiteral("预付款的年份不能为空！");
    static inline const QString kNoLines = QStringLiteral("工资表中没有员工，请先选择应付月份或增加行！");
    static inline const QString kNoDepartment = QStringLiteral("第%1行部门不能为空！");
    static inline const QString kNoPerson = QStringLiteral("第%1行姓名不能为空！");
    static inline const QString kNotANumber = QStringLiteral("第%1行%2必须是数字！");
    static inline const QString kAmountNotPay =
        QStringLiteral("第%1行付款金额应为%2（基本工资、出勤天数、欠款归还、奖金和扣款算出），请检查！");
    static inline const QString kRepeated = QStringLiteral("姓名‘%1’重复,请检查!");
    static inline const QString kNothingPaid =
        QStringLiteral("第%1行没有要付的工资（付款金额、欠款归还、奖金和扣款都是0），请删除该行！");
    static inline const QString kFillFailed = QStringLiteral("读取员工的考勤或欠款时出错，无法生成工资表！");
    // One person paid before (kMonthPaidBy), or several, each with his
    // days and amount (kPaidPerson).
    static inline const QString kPaidBefore = kMonthPaidBy + QStringLiteral("，确认还要保存这张工资表吗？");
    static inline const QString kPaidPerson = QStringLiteral("%1（%2天，%3元）");
    static inline const QString kPaidBeforeMany =
        QStringLiteral("%1在%2已有%3年%4月的工资记录，确认还要保存这张工资表吗？");
    // One person paid by the days whose month the others paid in full or in
    // part (kMonthPaidInFull, kMonthPaidInPart).
    static inline const QString kPaidInFull = kMonthPaidInFull + QStringLiteral("，确认还要保存这张工资表吗？");
    static inline const QString kPaidInPart = kMonthPaidInPart + QStringLiteral("，确认还要保存这张工资表吗？");
    // Lines that pay beyond what their man's days earn (each 第%1行：
    // and kMonthPaidBeyond), joined.
    static inline const QString kPaidBeyond = QStringLiteral("%1，确认还要保存这张工资表吗？");
    static constexpr int kPaidBeforeQuestion = 1;
    // Before a refusal of one line's settled pay.
    static inline const QString kLineRefused = QStringLiteral("第%1行：");
    // Who may save, delete and decide: common::rights::kWageSheet (the
    // review service checks the decisions).
    static inline const QString kSecondLevelPassed =
        QStringLiteral("该单据二级审核已经通过,该审核级别无法进行反审核！");

    // The entry checks in the window's order, before any database work.
    static std::optional<common::Refusal> check(const WageSheet& sheet);

    // 付款金额 and 大写 of a line from its figures by the pay rules; a line
    // whose wage type the rules do not know keeps both.
    static void recompute(WageSheetLine& line);
    // What the rules pay a line whose typed 付款金额 is not that pay to the
    // cent; nothing when it is, or when the rules do not know its wage type.
    static std::optional<double> payTypedOver(const WageSheetLine& line);

    // One line per employee of the site with days of the month left to
    // pay, as a line added by hand for him proposes it (siteMonthPays): his
    // trade, name, wage type and base wage, what he owes, the days and the
    // pay. The days are those no settlement of his there has settled (one
    // settled to the month's end or later is left out, one settled inside
    // it offered the days after, at the wage it priced them at), less what
    // slips and sheets (not rejected) paid of them; one whose days are all
    // paid, or who has none, is left out (his line would pay nothing). One
    // paid by a wage the rules do not figure is offered without a pay,
    // unless a row of the month paid him. A fixed number of reads whatever
    // the head count; a failed read gives no lines and a refusal.
    SheetFill fill(const QString& site, int year, int month);
    // The line of one employee of the site chosen by hand: his days of the
    // month no settlement, slip or other sheet has paid (`ownSheet`, the
    // shown sheet, pays none yet), at the wage they are paid at; nothing
    // when the site has no such employee in that trade, or a read failed.
    // `number` chooses one of namesakes.
    std::optional<WageSheetLine> employeeLine(const QString& site, int year, int month, const QString& department,
                                              const QString& person, const QString& number = {},
                                              const QString& ownSheet = {});
    // Why no day of the month is left to pay him (noDayLeftReason);
    // nothing while a day is left, without attendance or when a read failed.
    std::optional<QString> noDayLeft(const QString& site, int year, int month, const QString& department,
                                     const QString& person, const QString& number = {}, const QString& ownSheet = {});

    // A new sheet, or the shown one again, at its site's level read in the
    // save's transaction; asks first about an employee already paid that
    // month on another slip or sheet. `sheet` gets the stored number.
    common::SaveOutcome save(WageSheet& sheet, const common::Answers& answers = {});
    common::WriteOutcome remove(const QString& number, const QString& version);
    std::optional<ShownWageSheet> shown(const QString& number);

    // The stored lines of an effective sheet into the user's work table for
    // Gzd; its name. Refused for a sheet that is not effective (or gone).
    QString fillPrint(const QString& number);

    // A wage review decision on a slip or sheet by its number.
    common::WriteOutcome review(const QString& number, int step, review::ReviewDecision decision,
                                const QString& opinion);

    QString previewNumber();
    QStringList departments();
    // The people of a trade at the site; namesakes with their numbers.
    std::vector<ChosenPerson> people(const QString& site, const QString& department);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace employees
