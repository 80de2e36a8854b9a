#pragma once

// What a supplier is owed at one site: the unpaid goods and services of
// every kind the supplier is registered for, and what may still be paid to
// it before settlement. The supplier window's payment and settlement pages,
// the supplier payment window and the settlement window all ask here, and
// so does the rule of his payables account, which every write that changes
// what he is owed or was paid marks.
//
// Rent runs to `today` (the server's date, given by the caller), so a
// result is the same on every workstation. Every day of rent on what is
// out is owed once: a rental line owes its rent to today less what the
// settlements that took it took of it (已结租金), which is its rent to the
// day the last of them counted it to (租金截止日期) unless a settlement
// before that one was deleted and gave its part back.

#include "common/accounts.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace materials {

// The five kinds a supplier's 类别 ticks, by position ("11000": bulk and
// sundry materials).
enum class SupplierKind { Bulk = 0, Sundry = 1, Machinery = 2, Rental = 3, Haulage = 4 };
// Whether the kind text has "1" at the kind's position.
bool hasKind(const QString& kinds, SupplierKind kind);
// The supplier's 类别; empty when no supplier has the name.
QString supplierKinds(platform::Db& db, const QString& supplier);

// %1: the payments, "、" between them.
inline const QString kPaymentsOverOwed =
    QStringLiteral("该供应商在本工地的付款单（%1）将超过可付款金额，请先反审核或删除这些付款单！");

// The supplier's payables at a site as one account: what he is owed there
// (the unpaid goods and services of his kinds, within his 付款限额) against
// his effective open "应付" payments outside contracts. Its rule refuses
// (common::Refused, kPaymentsOverOwed) while those payments pass what is
// owed, naming them; prepayments are never limited. Its key is
// supplierPayablesKey(supplier, site).
const common::Account& supplierPayables();
// Locks the register rows of the suppliers named (PostgreSQL), in the order
// of their numbers: what the rules of his accounts read his terms under.
void lockSupplierRows(platform::Db& db, const QVariantList& names);
// Empty when the supplier or the site is.
QString supplierPayablesKey(const QString& supplier, const QString& site);

// Inside a write that changes a figure of the account (a delivery, fixed
// asset, rental, haulage line, payment, settlement, the supplier's limit or
// kinds): marks it for the rule before COMMIT. A change marks what its rows
// counted toward before it (read under the document's lock) and what they
// count toward after it.
void markSupplierPayables(platform::Db& db, const QString& supplier, const QString& site);
// Each row's supplier (in `supplierColumn`) at its 工地名称, where the row
// is of the account, by the columns it has: not paid (付款标志 "已付" or
// 1), not on a purchase contract (合同编号: the contract's account), not a
// prepayment or a settlement's payment (付款类别: never limited here).
void markSupplierPayables(platform::Db& db, const platform::Rows& rows, const QString& supplierColumn);
// Whether a payment of the class is limited by what the supplier is owed.
bool limitedByWhatIsOwed(const QString& paymentClass);
// Every site where the supplier holds a payment or anything owed: what a
// change of his 付款限额 or 类别 reaches. One read.
void markSupplierPayablesEverywhere(platform::Db& db, const QString& supplier);

// Both days included.
struct Period {
    QDate start;
    QDate end;
};

// The columns of a rental line its rent is computed from, in the order
// rentOwedOnLine reads them: 日期, 业务类型, 总量, 日租金, then 已结租金 and
// 租金截止日期 of a settled line (NULL on an open one).
QString rentLineColumns();
// The day a settlement dated `settledOn` counts rent to: that day, but
// never after `today` (rent not yet accrued is owed by no one).
QDate rentDayOf(QDate settledOn, QDate today);
// The rental lines (of a lessor at a site, the caller's condition) that a
// settlement counting rent to `rentDay` takes, whatever period it names:
// every open line dated before that day, whatever its date (a note dated
// inside what an earlier settlement covered but entered after it is so
// taken whole by the next one, a return's credit included), and every line
// settled to a day up to `rentDay` (one settled to that very day owes it
// nothing unless a deleted settlement gave its part back). A line settled
// to a later day waits for a settlement that reaches it. Appends its values
// to `params`.
QString rentLinesTakenCondition(QDate rentDay, QVariantList& params);

// What a settlement closed of a supplier's account at a site: the day it
// took his dated documents to (its 结束日期) or his rent to (its
// 租金截止日期), and which settlement that was.
struct Closing {
    QString settlement;
    QDate day;
};
// The latest closings of the supplier's account at the site outside
// purchase contracts, of his dated documents and of his rent, whatever
// their review (every stored settlement holds what it took until it is
// deleted); none where no settlement closed one. One read.
struct SupplierClosings {
    std::optional<Closing> documents;
    std::optional<Closing> rent;
};
SupplierClosings supplierClosings(platform::Db& db, const QString& supplier, const QString& site);
// The dated documents (deliveries of every kind, machinery rentals,
// haulage, fixed assets: the caller's open ones of a supplier at a site)
// that a settlement over `period` takes: those dated inside it, and every
// one dated on or before the day an earlier settlement closed his
// documents to (`closed`), whatever the period. A document dated inside
// what a settlement covered but saved after it is so taken whole by the
// next one, as the payment that paid it is: an open payment is taken
// whatever its date. Appends its values to `params`.
QString documentsTakenCondition(const Period& period, const std::optional<Closing>& closed, QVariantList& params);

// Which payments take their part of what is left to pay: the effective
// ones, as a review and the accounts' rules count them; or, as a payment is
// entered and saved, those waiting for their review too (none of their
// levels rejected them), whose reviews count them before the new one's.
enum class PaymentsCounted { Effective, AtEntry };

// What is left to pay of a settlement (供应商结算表, a supplier's or a
// purchase contract's) as an expression over its row `s`: its 结算金额 less
// the 结算付款 naming it on its own contract (none for a supplier's),
// counted as `counted` says, the stored payment `exceptNumber` left out.
// Appends its values to `params`.
QString settlementLeftSql(PaymentsCounted counted, QVariantList& params, const QString& exceptNumber = {});
// Whether the settlement `s` still owes: nothing has paid it yet, or only
// its effective settlement payments part of it. One settled as paid at
// once pays itself, and only once its review passed it.
QString settlementOwingCondition();
// What is left to pay of the settlement (settlementLeftSql); 0 when there
// is no such settlement. What every payment window offers of it and every
// check of a 结算付款 holds it to.
double settlementLeft(platform::Db& db, const QString& settlement, PaymentsCounted counted,
                      const QString& exceptNumber = {});
// The payments on the settlement (on its own contract) that wait for their
// review, none of their levels having rejected them, as "编号（金额）" in
// number order: what takes its part of what is left beside the effective
// ones as a payment is entered.
QStringList paymentsWaitingOn(platform::Db& db, const QString& settlement);

struct OwedAmounts {
    double bulk = 0;         // 材料入库表 + 大材直进直出表
    double sundry = 0;       // 零星材料入库表 + 零星材料直进直出表
    double fixedAssets = 0;  // 固定资产管理表
    double rent = 0;         // 租赁明细表 rent to today not settled + unpaid 设备租赁表
    double haulage = 0;      // 运力明细表
    // The sum, rounded to three decimals.
    double total() const;
};

class OwedCalculator {
public:
    OwedCalculator(platform::Db& db, QDate today) : db_(db), today_(today) {}

    static inline const QString kNothingToPay = QStringLiteral("该供应商付款完毕，不能额外付款！");

    // The supplier's 类别; empty when no supplier has the name.
    QString kindsOf(const QString& supplier);
    // The unpaid amounts of the kinds in `kinds` (others stay 0), in the
    // period when one is given; deliveries count once effective.
    OwedAmounts unpaid(const QString& supplier, const QString& site, const QString& kinds,
                       const std::optional<Period>& period = {});
    // Rent of the supplier's rental lines to today not settled yet, plus
    // its unpaid machinery rentals; with a period, the machinery rentals
    // of the period (the rental lines are all taken whatever the period).
    double rent(const QString& supplier, const QString& site, const std::optional<Period>& period = {});
    // Effective payments not settled yet and outside contracts, whatever
    // their class.
    double openPayments(const QString& supplier, const QString& site);
    // Payments not settled yet and outside contracts that are effective or
    // wait for their review (none of their levels rejected them), whatever
    // their class; the stored payment `exceptNumber` left out.
    double openPaymentsAtEntry(const QString& supplier, const QString& site, const QString& exceptNumber = {});
    // What may still be paid, as a new payment is entered: the owed total ×
    // 付款限额 / 100 (the whole total when the supplier is unknown) less the
    // open payments, those waiting for their review included (their review
    // counts them before this one); the stored payment `exceptNumber` left
    // out.
    double payable(const QString& supplier, const QString& site, const QString& exceptNumber = {});
    struct SupplierOwed {
        QString supplier;
        QString site;
        double owed = 0;
    };
    // What every supplier is owed now at each of the sites outside
    // contracts: the unpaid goods and services of his kinds less his
    // effective open payments (below nothing when he was paid beyond
    // them), and what his settlements there still owe (a settlement takes
    // its rows out of the first two: what it settled stays owed until it
    // is paid). A fixed number of reads whatever the sites.
    std::vector<SupplierOwed> owedLessPaidAt(const QStringList& sites);
    // For each account (supplierPayablesKey) whose effective open "应付"
    // payments outside contracts together pass the owed total × 付款限额 /
    // 100 (in cents), those payments: they were paid on what is no longer
    // owed. Accounts that fit are left out; prepayments are never limited.
    // A fixed number of reads whatever the number of keys: the account's
    // rule (supplierPayables()).
    std::map<QString, QStringList> paymentsOverOwed(const QStringList& keys);

    // What one rental line adds by `today`, to the fen: 日期, 业务类型, 总量,
    // 日租金. A line dated after `today` adds nothing yet.
    static double rentOfLine(const QVariantList& line, QDate today);
    // What a settlement stored before settlements kept their part counted
    // of a line to its day: the days from the line's date, below nothing
    // where the line is dated after that day, as it was then counted.
    static double rentOnceCountedTo(const QVariantList& line, QDate day);
    // What the settlements that took the line (rentLineColumns) took of its
    // rent: 已结租金, or where a settlement stored before kept only the day,
    // what it counted to 租金截止日期 (rentOnceCountedTo); 0 on an open line.
    static double settledRentOf(const QVariantList& line);
    // What the line (rentLineColumns) still owes by `today`: its rent to
    // today less what settlements took of it.
    static double rentOwedOnLine(const QVariantList& line, QDate today);

private:
    struct SupplierSite {
        QString supplier;
        QString site;
    };
    static std::vector<SupplierSite> pairsOf(const QStringList& keys);
    // What a read covers: the pairs, or (none given) every supplier with a
    // row at the sites.
    struct Reach {
        std::vector<SupplierSite> pairs;
        QStringList sites;
        bool empty() const { return pairs.empty() && sites.isEmpty(); }
    };
    // The reach over a table whose supplier is in `supplierColumn`, with its
    // values appended to `params`; over sites, of the rows of `kind` only
    // those of suppliers registered for it (what ofKinds keeps of them).
    static QString reachCondition(const Reach& reach, const QString& supplierColumn, QVariantList& params,
                                  std::optional<SupplierKind> kind = {});
    double sum(const QString& sql, const QVariantList& params);
    // Every kind's unpaid amounts at each pair (and each supplier found at
    // the sites), by key, in two reads.
    std::map<QString, OwedAmounts> unpaidOfEveryKind(const Reach& reach, const std::optional<Period>& period);
    std::map<QString, OwedAmounts> unpaidOfEveryKind(const std::vector<SupplierSite>& pairs,
                                                     const std::optional<Period>& period);
    struct Terms {
        QString kinds;
        QVariant limit;   // 付款限额; NULL or none: no limit
    };
    // The register's terms of the pairs' suppliers, by name, in one read.
    std::map<QString, Terms> termsOf(const std::vector<SupplierSite>& pairs);
    // The owed total of the supplier's kinds × 付款限额 / 100 at each pair
    // (the whole total when the supplier is unknown), by key.
    std::map<QString, double> owedWithinLimit(const std::vector<SupplierSite>& pairs);

    platform::Db& db_;
    QDate today_;
};

} // namespace materials
