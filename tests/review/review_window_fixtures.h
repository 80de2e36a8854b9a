#pragma once

// Documents of the review windows held to their columns: one row of each
// kind with a distinct value in every listed column, waiting at the second
// level after 王一 passed it at the first, at the reviewer's site.

#include "common/session.h"
#include "contracts/contract_payment_review_window.h"
#include "contracts/contract_review_window.h"
#include "finance/loan_review_window.h"
#include "finance/loan_store.h"
#include "finance/repayment_store.h"
#include "common/names.h"
#include "platform/db/db.h"

#include <QDate>
#include <QTableWidget>

namespace review_window_fixtures {

inline const QString kFirstReviewer = QStringLiteral("王一");
inline const QString kSite = QStringLiteral("一号工地");

inline common::Session reviewer()
{
    common::Session session;
    session.personId = QStringLiteral("000002");
    session.personName = kFirstReviewer;
    session.sites = {kSite, QStringLiteral("二号工地"), QStringLiteral("三号工地")};
    return session;
}

// The review columns of both levels, as every row below carries them.
inline const char* const kReviewColumns = "审核状态, 审核人, 审核日期, 审核意见, 审核状态2, 审核意见2, 级别";
inline QVariantList reviewValues()
{
    return {QStringLiteral("通过"), kFirstReviewer, QDate(2024, 3, 2), QStringLiteral("同意"),
            QStringLiteral("未审核"), QStringLiteral("补材料"), 2};
}

inline void insert(platform::Db& db, const char* table, const char* columns, QVariantList values)
{
    values << reviewValues();
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                .arg(QString::fromUtf8(table), QString::fromUtf8(columns), QString::fromUtf8(kReviewColumns),
                     marks.join(QStringLiteral(", "))),
            values);
}

inline void addContract(platform::Db& db, const QString& number = QStringLiteral("FBHT240301001"),
                        const QString& kind = QStringLiteral("分包合同"), const QString& site = kSite,
                        const QString& party = QStringLiteral("YF01"))
{
    insert(db, "合同表",
           "编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 工程概述, 施工地址, 开始时间, 结束时间, 签订日期, 备注, "
           "质保金, 付款限额, 结算标志, 制单人",
           {number, kind, site, QStringLiteral("JF01"), party, QStringLiteral("主体工程"), QStringLiteral("东街1号"),
            QDate(2024, 3, 1), QDate(2024, 9, 30), QDate(2024, 2, 20),
            QStringLiteral("按月付款"), 5000.0, 80, 1, QStringLiteral("张三")});
}

inline void addContractPayment(platform::Db& db, const QString& contract = QStringLiteral("FBHT240301001"), int serial = 3)
{
    insert(db, "合同付款表",
           "合同编号, 机器编号, 姓名, 付款类别, 金额, 大写, 付款方式, 银行, 银行帐号, 票据编号, 备注, 制单人, 发生日期, "
           "工地名称",
           {contract, serial, QStringLiteral("建工队"), QStringLiteral("预付款"), 1200.5, QStringLiteral("壹仟贰佰元伍角"),
            QStringLiteral("现金"), QStringLiteral("工行"), QStringLiteral("6222"), QStringLiteral("PJ01"),
            QStringLiteral("首付"), QStringLiteral("张三"), QDate(2024, 3, 5), kSite});
}

// A loan (借款表) or a repayment (还款表): their columns differ by their word.
inline void addMoneyDocument(platform::Db& db, const QString& word, const QString& number)
{
    const QString columns = QStringLiteral("编号, 日期, %1类别, 部门, %1人, %1金额, 大写, %1方式, 经办人, 工地名称, 备注, "
                                           "银行, 银行帐号")
                                .arg(word);
    insert(db, (word + QStringLiteral("表")).toUtf8().constData(), columns.toUtf8().constData(),
           {number, QDate(2024, 3, 5), QStringLiteral("备用金"), QStringLiteral("木工"),
            QStringLiteral("王五"), 800.0, QStringLiteral("捌佰元整"), QStringLiteral("现金"), QStringLiteral("张三"),
            kSite, QStringLiteral("买工具"), QStringLiteral("工行"), QStringLiteral("6222")});
}

// The review window of a name, configured as its registry row does (the
// contract windows without their pick lists).
inline review::ReviewWindowConfig configNamed(const QString& name, platform::Db& db, const common::Session& session,
                                              const contracts::ContractReviewPicks& picks = {})
{
    namespace W = names::window;
    if (name == W::kContractReview1 || name == W::kContractReview2)
        return contracts::contractReviewConfig(name == W::kContractReview2 ? 2 : 1, db, session, picks);
    if (name == W::kContractPaymentReview1 || name == W::kContractPaymentReview2)
        return contracts::contractPaymentReviewConfig(name == W::kContractPaymentReview2 ? 2 : 1, db, session);
    const bool loan = name == W::kLoanReview1 || name == W::kLoanReview2;
    const bool second = name == W::kLoanReview2 || name == W::kRepaymentReview2;
    return finance::loanReview(db, session, loan ? finance::loanKind() : finance::repaymentKind(), second ? 2 : 1);
}

// Every cell of a list row under its column's caption.
inline QStringList captionedRow(const QTableWidget* list, int row)
{
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c) {
        const QTableWidgetItem* item = list->item(row, c);
        cells << list->horizontalHeaderItem(c)->text() + u'=' + (item ? item->text() : QString());
    }
    return cells;
}

} // namespace review_window_fixtures
