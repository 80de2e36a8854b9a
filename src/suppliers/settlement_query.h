#pragma once

// 结算查询: the settlements of the user's sites, narrowed by site, supplier,
// contract and settlement dates, and what picking one of them means for the
// window that opened the query (names::settle_query_mode). Every check of a
// pick reads the listed row; only the paid sum of a settlement to pay is
// read again.

#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace suppliers {

// The list's columns by index; 0 is the running number.
namespace settlement_cell {
enum : int {
    Number = 1, Site, Supplier, Unpaid, Paid, Amount, Way, Bank, Account, Remark, SettledOn, PaidFlag, Start, End,
    Contract, Maker, State1, Reviewer1, Date1, Opinion1, State2, Reviewer2, Date2, Opinion2, Effective, Level, Count
};
}

// The 27 headers: 序号, then the stored columns.
const QStringList& settlementListHeaders();

// The payment being prepared, as its window shows it (untrimmed).
struct PaymentCaller {
    QString supplier;
    QString contract;   // the purchase-contract payment only
    QString site = {};  // the payment's 工地名称, where it names one
};

// A settlement picker's list for a payment (modes 1 and 2) offers only
// what that payment may pay.
struct PayingFor {
    int mode = 0;
    PaymentCaller caller;
};

struct SettlementFilter {
    QString site;
    QString supplier;
    QString contract;
    QDate from;   // invalid: no limit
    QDate to;
    // The payer's settlements that a payment may still pay: his (on the
    // payment's contract, or on none), effective and not paid off. One that
    // payments waiting for their review pay off is offered, and refused
    // naming them.
    std::optional<PayingFor> paying;
};

// One listed settlement: its cells as the list shows them, and the version
// a window that loads it keeps.
struct ListedSettlement {
    QStringList cells;   // settlement_cell::Count cells; cells[0] empty
    QString version;
    QDate rentTo;        // 租金截止日期, not a column of the list
    QString kind;        // 类别 (供应商类别), not a column of the list
    QString cell(int column) const { return platform::trimmedText(cells.value(column)); }
    double number(int column) const;
};

std::vector<ListedSettlement> listSettlements(platform::Db& db, const common::Session& session,
                                              const SettlementFilter& filter);

inline const QString kListFailed = QStringLiteral("显示明细表出错，请稍后在试！");
inline const QString kNothingToPrint = QStringLiteral("请选择要打印的记录!");
inline const QString kSettlementPaidOff = QStringLiteral("该结算单已经付款完毕，请重新选择！");
// %1: the payments, each "编号（金额）", "、" between them.
inline const QString kSettlementPaidByWaiting = QStringLiteral("该结算单已由等待审核的付款单%1付款完毕，请重新选择！");
// Why a settlement with nothing left to pay at entry is not offered: paid
// off, or, naming them, by payments waiting for their review.
QString nothingLeftRefusal(platform::Db& db, const QString& settlement);
inline const QString kOtherSupplier = QStringLiteral("该结算单与付款供应商不一致，请重新选择！");
inline const QString kNotEffective = QStringLiteral("该结算单尚未审核或审核未通过，不能付款！");
inline const QString kNotContractSettlement = QStringLiteral("该结算不是供应商合同结算单，请重新查询！");
inline const QString kOtherContract = QStringLiteral("该结算单与付款供应商结算合同不一致，请重新选择！");
inline const QString kNotContractSettlementToLoad = QStringLiteral("该结算不是供应商供销采购合同结算单，请重新查询！");
inline const QString kContractSettlementToLoad = QStringLiteral("该结算是供应商供销采购合同结算单，请重新选择或查询！");

// A settlement picked to pay (modes 1 and 2), or why not.
struct SettlementToPay {
    std::optional<QString> refusal;
    QString number;
    double amount = 0;   // 结算金额
    double paid = 0;     // booked against it so far, effective or waiting for review
    QString rest;        // amount - paid, as the payment's amount field shows it
};
SettlementToPay pickToPay(platform::Db& db, int mode, const ListedSettlement& row, const PaymentCaller& caller);

// The refusal of a row of the wrong kind for a loading mode (3 to 6).
std::optional<QString> loadRefusal(int mode, const ListedSettlement& row);

// The review state a loaded settlement shows, and what may be done with it.
struct LoadedReview {
    QStringList texts;   // state, reviewer, date, opinion
    bool locked = false; // neither delete nor settle
    bool printable = false;
};
LoadedReview loadedReview(const ListedSettlement& row, const common::Session& session);

// Unpaid deliveries less payments, as a field shows it ("0" for two empty texts).
QString unpaidRest(const QString& unpaid, const QString& paid);

} // namespace suppliers
