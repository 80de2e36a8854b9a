/*
 * Describes 还款表 as one MoneyDocumentKind and hands out a single shared instance of it.
 */
#include "finance/repayment_store.h"

#include "common/names.h"

namespace finance {

namespace {

MoneyDocumentKind makeRepaymentKind()
{
    MoneyDocumentKind k;
    k.table = QStringLiteral("还款表");
    k.prefix = QStringLiteral("HK");
    k.reviewKind = names::review_kind::kRepayment;
    k.amountColumn = QStringLiteral("还款金额");
    k.remarkColumn = QStringLiteral("备注");
    k.wayColumn = QStringLiteral("还款方式");
    k.amountCaption = QStringLiteral("还款金额");
    k.wayCaption = QStringLiteral("还款方式");
    k.saveWriter = names::window::kRepayments;
    k.reviewWriter = QStringLiteral("FrmHkSh");
    k.rights = &common::rights::kRepayment;
    k.entryRights = &common::rights::kRepaymentEntry;
    k.bankUnlessCash = true;
    k.numbersUsedUp = QStringLiteral("今天的还款单号已经用完，无法保存！");
    k.secondLevelPassed = QStringLiteral("该还款单已经通过二级审核，无法反审核！");
    // Repayments name neither a subject column nor a handler column; 经办人 serves as the maker
    // column instead.
    k.subjectColumn.clear();
    k.handlerColumn.clear();
    k.makerColumn = QStringLiteral("经办人");
    k.remarkWidth = 100;
    k.capitalsWidth = 80;
    // Filled by position: neighbouring values are plain strings, some of them equal, so a swapped
    // pair would still compile. 收入 stands both in the list of choices and alone after it, and the
    // two must be spelled alike.
    k.person = PersonSide{QStringLiteral("还款类别"),
                          QStringLiteral("还款人"),
                          QStringLiteral("还款类别"),
                          QStringLiteral("还款人"),
                          QStringLiteral("还款日期"),
                          {QStringLiteral("收入"), QStringLiteral("付款")},
                          QStringLiteral("收入"),
                          -1};
    return k;
}

} // namespace

const MoneyDocumentKind& repaymentKind()
{
    // Built on the first call and kept until the program ends, so callers may hold its address, as
    // the repayment window's spec does.
    static const MoneyDocumentKind kind = makeRepaymentKind();
    return kind;
}

} // namespace finance
