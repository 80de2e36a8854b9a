/*
 * Fills one configuration record for 借款表 and hands it out as a shared constant, from which the
 * money document store takes table, columns, widths, rights and the person side. The record is
 * built on the first call and lives until the program ends, which callers rely on: LoanFields and
 * the registered review windows keep a reference to it, not a copy.
 */
#include "finance/loan_store.h"

#include "common/names.h"

namespace finance {

namespace {

MoneyDocumentKind makeLoanKind()
{
    MoneyDocumentKind k;
    k.table = QStringLiteral("借款表");
    k.prefix = QStringLiteral("JK");
    k.reviewKind = names::review_kind::kLoan;
    k.amountColumn = QStringLiteral("借款金额");
    k.remarkColumn = QStringLiteral("备注");
    k.wayColumn = QStringLiteral("借款方式");
    k.amountCaption = QStringLiteral("借款金额");
    k.wayCaption = QStringLiteral("借款方式");
    // The writers' ids: the register's memo at level 0, the review's after a pass.
    k.saveWriter = names::window::kLoans;
    k.reviewWriter = QStringLiteral("FrmJkSh");
    k.rights = &common::rights::kLoan;
    k.entryRights = &common::rights::kLoanEntry;
    k.bankUnlessCash = true;
    k.numbersUsedUp = QStringLiteral("今天的借款单号已经用完，无法保存！");
    k.secondLevelPassed = QStringLiteral("该借款单已经通过二级审核，无法反审核！");
    // The store reads and writes the subject and handler columns only when they are named, so
    // clearing both keeps them out of the INSERT and UPDATE it builds.
    k.subjectColumn.clear();
    k.handlerColumn.clear();
    k.makerColumn = QStringLiteral("经办人");
    k.flagColumn = true;
    k.remarkWidth = 100;
    k.siteWidth = 25;
    k.accountWidth = 30;
    k.capitalsWidth = 30;
    k.person = PersonSide{QStringLiteral("借款类别"),
                          QStringLiteral("借款人"),
                          QStringLiteral("借款类别"),
                          QStringLiteral("借款人"),
                          QStringLiteral("借款日期"),
                          {QStringLiteral("借出"), QStringLiteral("借入")},
                          QStringLiteral("借出"),
                          +1};
    return k;
}

} // namespace

const MoneyDocumentKind& loanKind()
{
    static const MoneyDocumentKind kind = makeLoanKind();
    return kind;
}

} // namespace finance
