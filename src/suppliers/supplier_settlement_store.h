#pragma once

// Settlements of a supplier at a site over a period outside purchase
// contracts (供应商结算表, number GJS + yymmdd + serial). A settlement marks
// the supplier's effective, contract-free unpaid documents of its period
// paid and settled, and his effective open payments settled whatever their
// date; its figures are those of the rows it marks, read under its lock.
// What an earlier settlement closed (materials::supplierClosings) stays
// closed: an open document dated on or before the day one took his
// documents to, saved after it, is taken whole by the next settlement,
// whatever its period, as the payment that paid it is. Of the lessor's
// rental lines at the site it takes, whatever their date and whatever
// period it names, the rent accrued to its rent day that no earlier
// settlement took: its 结算日期, or today when it is dated ahead
// (租金截止日期, on the settlement and on each line); a line dated after
// that day owes nothing yet and is left to a later one. A note entered
// after a settlement and dated inside what it covered is so taken whole by
// the next one: every day of rent is settled once. A settlement that would
// count his rent to a day before one a settlement of his counted it to,
// that takes nothing, or whose figure would be below nothing (the open
// payments it takes pay beyond the goods it takes: a credit nothing after
// it would count) is refused. Its 开始日期 and 结束日期 are the days it
// settled, from the first document it took to the last
// (materials::documentsTakenCondition, rentLinesTakenCondition).
// It records every row it marked with the
// values the row had, and of a rental line what it took of its rent
// (供应商结算标记表), so that deleting it puts back exactly those rows and
// that rent and no other settlement's. It is saved at the site's review
// level; a settlement paid at once ("已付") has its fund-flow row while it
// is effective; one left unpaid ("未付") stores no payment way or bank, nor
// writes one into what it takes.

#include "common/fund_ledger.h"
#include "admin/operation_password.h"
#include "common/messages.h"
#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "review/review_service.h"
#include "materials/owed_amounts.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace suppliers {

// A settlement covers what the supplier was owed over its period.
using materials::Period;

namespace settlement_field {
inline const QString kSupplier = QStringLiteral("supplier");
inline const QString kSite = QStringLiteral("site");
inline const QString kPeriod = QStringLiteral("period");
inline const QString kSettledOn = QStringLiteral("settledOn");
inline const QString kPaidFlag = QStringLiteral("paidFlag");
inline const QString kWay = QStringLiteral("way");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kNumber = QStringLiteral("number");
inline const QString kPassword = QStringLiteral("password");
} // namespace settlement_field

struct SupplierSettlement {
    QString number;      // 编号; drawn by settle
    QString kind;        // 类别
    QString supplier;    // 姓名
    QString site;        // 工地名称
    Period period;       // 开始日期, 结束日期
    QString unpaid;      // 入库未付款金额, as shown (the store stores its own figures)
    QString paid;        // 已付款金额
    QString amount;      // 结算金额
    QString paidFlag;    // 付款标志: 已付, 未付
    QString way;         // 付款方式
    QString bank;        // 银行
    QString account;     // 银行帐号
    QString remark;      // 备注
    QString handler;     // 经办人 as stored; a new settlement stores the user, never what is typed
    QDate settledOn;     // 结算日期
    QDate rentTo;        // 租金截止日期: the day its rental lines' rent was counted to; none without rent
    // The open rows the figures on screen were read from (figures().openRows);
    // none when the figures were typed, not read. A settle finding other
    // open rows under its lock is refused: another settlement took them.
    std::optional<QString> shownOpenRows;
};

// What the page shows for a period: the owed total, the open payments and
// the difference, proposed as the amount to settle.
struct SettlementFigures {
    double unpaid = 0;
    double paid = 0;
    QString openRows;    // fingerprint of the rows a settle would mark now, and of rentTo
    QDate rentTo;        // the day the rent is counted to; none when no rental line counts
    double difference() const;
};

// Who may delete: the older page asks the operation password, the
// settlement window lets the maker (or the superuser) delete his own.
struct DeleteGuard {
    std::optional<QString> password;
    bool makerOnly = false;
};

// How a settlement finds and marks the documents of one table.
struct MarkedTable;

// The condition a row of `table`, one a settlement marks, meets while a
// settlement without contract takes it: open, of no contract, effective.
QString openForSettlement(const QString& table);

// The refusal of the first document a settlement waits on: a payment of
// `paymentKind` or an unpaid delivery that is not effective yet, among the
// rows `rowsCondition` (bound with `params`) picks. Both settlement stores ask it.
std::optional<QString> pendingSettlementDocument(platform::Db& db, const QString& paymentKind,
                                                 const QString& rowsCondition, const QVariantList& params);

class SupplierSettlementStore {
public:
    SupplierSettlementStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kNoSupplier = common::emptyFieldMessage(QStringLiteral("供应商名称"));
    static inline const QString kNoPaidFlag = QStringLiteral("付款标志不能为空！");
    static inline const QString kNoSite = QStringLiteral("请选择工地名称！");
    static inline const QString kNoPeriod = QStringLiteral("请选择结算的时间段！");
    static inline const QString& kUnknownSupplier = common::kUnknownSupplier;
    static inline const QString kPeriodReversed = QStringLiteral("结算时间段中：开始日期不能大于结束日期，请检查！");
    static inline const QString kNoWay = QStringLiteral("付款方式不能为空！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");
    static inline const QString kNothingLoaded = QStringLiteral("请先查询出您要删除的结算单，在点击该功能按钮！");
    static inline const QString kPaidAgainst =
        QStringLiteral("在供应商付款单中已经存在该结算的结算付款单,不能删除！");
    static inline const QString kPaidAgainstUndo = QStringLiteral("该结算已有结算付款记录，无法反审核！");
    static inline const QString kWrongPassword = admin::kWrongOperationPassword;
    static inline const QString kContractSettlement =
        QStringLiteral("该结算是供应商供销采购合同结算单，请重新选择或查询！");
    static inline const QString kNotMaker = QStringLiteral("您不是该结算单的经办人，不能删除！");
    static inline const QString kSecondLevelPassed = QStringLiteral("该计划二级审核已经通过，无法反审核！");
    static inline const QString kAwaitReview = QStringLiteral("审核通过后来此查询打印！");
    static inline const QString& kBadPaidFlag = common::kBadPaidFlag;
    // %1: the settlement, %2: the day it counted his rent to.
    static inline const QString kRentSettledBeyond =
        QStringLiteral("该供应商在本工地的租金已由结算单%1结算至%2，结算日期不能早于该日，请重新选择！");
    static inline const QString kNothingToSettle =
        QStringLiteral("该供应商在本工地没有未结算的单据、租金或付款，不能结算！");
    // %1: the figure, %2: the payments beyond the goods, "、" between them.
    static inline const QString kPaidBeyondGoods =
        QStringLiteral("该结算的结算金额将为%1，不能小于0：付款单%2所付超出本结算时间段的货款，"
                       "请选择包括其所付货物的结算时间段，或待货物入库后再结算！");
    static inline const QStringList kPaidFlags = {QStringLiteral("已付"), QStringLiteral("未付")};

    // Fills an empty date with today.
    std::optional<common::Refusal> check(SupplierSettlement& settlement) const;
    // Why the supplier may not be settled at the site yet: a payment or an
    // unpaid delivery outside contracts is not effective. The settle asks
    // again under its lock.
    std::optional<QString> pendingDocumentRefusal(const QString& supplier, const QString& site);
    // Why the settlement as shown would not be stored: it counts his rent
    // to a day before a settlement of his took it to, it takes nothing, or
    // its payments pay beyond its goods (kPaidBeyondGoods, naming those
    // whose money, paying his open goods oldest first, went to goods it
    // leaves or beyond all he is owed).
    // Asked before the user is asked to confirm; the settle asks again
    // under its lock.
    std::optional<common::Refusal> takingRefusal(const SupplierSettlement& settlement);
    // A settlement payment names the settlement.
    bool namedByPayment(const QString& number);
    // What a settle on `rentDay` (its 结算日期; today when none or ahead)
    // would mark and store: the rows' owed total in the period, the rent to
    // that day included (rentTo: the day it counts to), and the open
    // payments.
    SettlementFigures figures(const QString& supplier, const QString& site, const Period& period, QDate rentDay = {});

    // Settles at the site's review level and answers the new number and the
    // level stored.
    common::SaveOutcome settle(SupplierSettlement settlement);
    // Deletes the settlement as shown (its version), refused once a
    // payment names it or a review passed it, and by the guard.
    common::WriteOutcome remove(const QString& number, const QString& shownVersion, const DeleteGuard& guard);
    // The older page: under the operation password "删除供应商结算单".
    common::WriteOutcome remove(const QString& number, const QString& shownVersion, const QString& password)
    {
        return remove(number, shownVersion, DeleteGuard{password, false});
    }
    // A stored settlement outside contracts, to show again.
    std::optional<SupplierSettlement> load(const QString& number);
    // What a window keeps with the settlement it shows; "" when it is gone.
    QString versionOf(const QString& number);

    // The two review levels (step 1 or 2), each under its right. A
    // second-level rejection also rejects the first level, and its undo
    // sends both back; the first level's undo is refused once the second
    // passed.
    common::WriteOutcome decide(const QString& number, int step, review::ReviewDecision decision,
                                const QString& opinion = {});

    // The purchase-contract settlement marks and gives back its rows the
    // same way: the contract's effective unpaid deliveries, whoever
    // delivered, and the supplier's effective open payments on it.
    struct OpenRows {
        const MarkedTable* table;
        platform::Rows rows;   // key, then the prior columns
    };
    std::vector<OpenRows> openRowsOfContract(const QString& supplier, const QString& contract, bool locking);
    QString openRowsVersion(const std::vector<OpenRows>& open) const;
    SettlementFigures amountsOf(const std::vector<OpenRows>& open);
    SettlementFigures amountsOf(const std::vector<OpenRows>& open, QDate rentDay);
    struct PaymentDetails {
        QDate settledOn;
        QString way;
        QString bank;
        QString account;
        QDate rentDay = {};   // what the rental lines' rent was counted to
    };
    void markDocuments(const QString& number, const PaymentDetails& details, const std::vector<OpenRows>& open);
    void restoreDocuments(const QString& number);

private:
    std::vector<OpenRows> openRows(const QString& supplier, const QString& site, const Period& period, QDate rentDay,
                                   const materials::SupplierClosings& closings, bool locking);
    std::vector<OpenRows> readOpenRows(const QString& supplier, const QString& site, const Period& period, QDate rentDay,
                                       const std::optional<materials::Closing>& documentsClosed,
                                       const QString& contract, bool locking);
    void markRentLines(const QString& number, const PaymentDetails& details, const platform::Rows& lines);
    void restoreRentLines(const QString& number, const platform::Rows& marks);
    std::optional<common::Refusal> takingRefusal(const SupplierSettlement& settlement, QDate rentDay,
                                                 const materials::SupplierClosings& closings,
                                                 const std::vector<OpenRows>& open);
    platform::Rows untakenDocuments(const QString& supplier, const QString& site, const Period& period,
                                    const std::optional<materials::Closing>& closed);
    QString shownRowsKey(const std::vector<OpenRows>& open, QDate rentDay) const;
    std::optional<common::Refusal> missingRight(common::StoreAction action) const;
    void insertSettlement(const SupplierSettlement& s, const Period& settled, const SettlementFigures& figures,
                          int level);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace suppliers
