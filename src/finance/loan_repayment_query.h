#pragma once

// What the loan and repayment query and its detail report read: the
// effective loans and repayments of the user's sites under the query's
// conditions, and, for one person, the loan repayments deducted from his
// effective wage slips, what his effective settlements withheld of his debt
// or turned into it, his fines taken from his pay, under the same
// conditions, what he owed when he was registered, and what he owes now,
// as the register has it. With a person
// chosen, the rows of a man the user may see are listed whichever site made
// them, as what he owes counts them; a man he may not see shows only in the
// documents of the user's sites. Reads only.

#include "common/report_tables.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace finance {

// The query's conditions as typed; a blank one adds nothing. A site
// outside the user's sites finds nothing. The person is a name, or a
// namesake's entry of the lists ("李四（YG002）"), which finds his rows by
// his number. Every block holds only what they choose: what wage slips and
// settlements withheld counts as repaid (收入), what a settlement turned
// into debt as lent (借出), each dated by its own day and numbered by its
// own number.
struct LoanRepaymentConditions {
    QString category;
    QString number;
    QString person;
    QString site;
    QDate from, to;   // 日期, both days included; invalid: open
};

// One block of the result: its rows and their total.
struct LoanRepaymentBlock {
    platform::Rows rows;
    double total = 0;
};

// What one employee owes now, the figure of 员工登记 (员工表.欠款金额),
// and what he owed when he was registered (期初欠款): none for a man
// registered before that was kept, whose opening debt is not known.
struct OwedNow {
    QString name;
    QString department;
    QString employee;   // 编号
    double owed = 0;
    std::optional<double> opening;
};

struct LoanRepaymentResult {
    // 编号, 日期, 类别, 人, 金额, 方式, 经办人, 工地名称, 备注, 部门, 员工编号
    LoanRepaymentBlock loans;
    LoanRepaymentBlock repayments;
    // With a person chosen who has wage slips the conditions choose: the
    // slips that deducted a loan repayment (工资编号, 日期, 借款归还,
    // 工地名称, 类别, 员工编号, 姓名). Without a person, or a person without
    // such slips, no deduction part at all.
    bool hasWageSlips = false;
    LoanRepaymentBlock deductions;
    // With a person chosen, his effective wage settlements the conditions
    // choose that moved his debt (编号, 结算日期, amount, 工地名称, 部门,
    // 员工编号, 姓名): what they withheld of it (欠款金额), and what was
    // drawn beyond the pay and became his debt (多付转欠款).
    LoanRepaymentBlock settlementsWithheld;
    LoanRepaymentBlock settlementsToDebt;
    // With a person chosen, his effective fines the conditions choose that
    // were taken from his pay (工资或结算扣款): each raised his debt as a
    // loan does, so counts as lent (编号, 日期, 金额, 工地名称, 部门,
    // 员工编号, 姓名).
    LoanRepaymentBlock finesToDebt;
    // With a person chosen, what each man he names owed when he was
    // registered (the import's figure), where it is known and not 0: no
    // document made it, so it counts as lent before any of them, and a
    // number, a site or a period start chosen leaves it out (编号 and 日期
    // empty, 金额, 工地名称 empty, 部门, 员工编号, 姓名).
    LoanRepaymentBlock openingDebts;
    // What the person owes now, each man apart: a namesake's entry his
    // alone, a name each employee so named of the user's sites (or of no
    // site), in number order; none at a site the user may not see, none
    // without a person, or for a name no such employee has.
    std::vector<OwedNow> owed;
    // Everything repaid: repayments, what wage slips and settlements withheld.
    double grandTotal() const;
    // Everything lent: loans, the opening debts, what settlements turned
    // into debt, fines taken from pay.
    double lentTotal() const;
};

class LoanRepaymentQuery {
public:
    LoanRepaymentQuery(platform::Db& db, const common::Session& session);

    LoanRepaymentResult run(const LoanRepaymentConditions& conditions);

    // The condition lists: the numbers of the loans or the repayments of
    // the user's sites, and everyone who borrowed or repaid there (namesakes
    // by number); the borrowers of borrowerRows.
    QStringList numbers(bool loans);
    QStringList borrowers();
    QStringList people(bool loans);

private:
    LoanRepaymentBlock documents(bool loans, const LoanRepaymentConditions& conditions);
    void readDeductions(const LoanRepaymentConditions& conditions, LoanRepaymentResult& result);
    void readSettlements(const LoanRepaymentConditions& conditions, LoanRepaymentResult& result);
    void readFines(const LoanRepaymentConditions& conditions, LoanRepaymentResult& result);
    static LoanRepaymentBlock openingDebts(const LoanRepaymentConditions& conditions, const std::vector<OwedNow>& owed);
    std::vector<OwedNow> owedBy(const QString& person);

    platform::Db& db_;
    const common::Session& session_;
};

// Who borrowed at the user's sites, whose settlement there turned what he
// drew beyond his pay into debt, and every man the user may see who owes
// now, whatever made his debt (the register's import, a loan of another
// site): a select of (人, 员工编号) rows with its values. Every list of
// borrowers reads it, so a man who owes is offered wherever one who
// borrowed is.
common::SqlFragment borrowerRows(const common::Session& session);

// The detail report's sources: every column of the effective loans or
// repayments, oldest first; the report frame adds the site (kept to the
// user's sites), the person and the period.
common::ReportSource loanDetailSource();
common::ReportSource repaymentDetailSource();
// The report's person condition, one "?" for the person's entry.
QString personCondition(bool loans);

} // namespace finance
