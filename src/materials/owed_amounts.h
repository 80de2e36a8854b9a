#pragma once

// What a supplier is owed at one site: the unpaid goods and services of
// every kind the supplier is registered for, and what may still be paid to
// it before settlement. The supplier window's payment and settlement pages,
// the supplier payment window and the settlement window all ask here; so
// do a delivery that stops counting (undone, cut or deleted) and a fixed
// asset, machinery rental, rental note or haulage line deleted, cut or
// paid, whose supplier's payments must still fit what is owed without it.
//
// Rent runs to `today` (the server's date, given by the caller), so a
// result is the same on every workstation.

#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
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

// What the supplier's payments outside contracts at the site are counted
// against, locked: every payment, settlement and delivery that changes them
// takes it before its own document, so two of them never both count the
// room that only one may use.
void lockSupplierPayables(platform::Db& db, const QString& supplier, const QString& site);

// %1: the payments, "、" between them.
inline const QString kPaymentsOverOwed =
    QStringLiteral("该供应商在本工地的付款单（%1）将超过可付款金额，请先反审核或删除这些付款单！");
// Inside a write that took something out of what the supplier is owed at
// the site, under his payables' lock: refuses (common::Refused,
// kPaymentsOverOwed) while his "应付" payments there pass what may now be
// paid (OwedCalculator::paymentsOverOwed).
void refusePaymentsOverOwed(platform::Db& db, const QString& supplier, const QString& site);

// Both days included.
struct Period {
    QDate start;
    QDate end;
};

struct OwedAmounts {
    double bulk = 0;         // 材料入库表 + 大材直进直出表
    double sundry = 0;       // 零星材料入库表 + 零星材料直进直出表
    double fixedAssets = 0;  // 固定资产管理表
    double rent = 0;         // 租赁明细表 rent to today + unpaid 设备租赁表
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
    // Rent of the supplier's rental lines to today, plus its unpaid
    // machinery rentals.
    double rent(const QString& supplier, const QString& site, const std::optional<Period>& period = {});
    // Effective payments not settled yet and outside contracts, whatever
    // their class.
    double openPayments(const QString& supplier, const QString& site);
    // What may still be paid: the owed total × 付款限额 / 100 less the open
    // payments (the whole total when the supplier is unknown).
    double payable(const QString& supplier, const QString& site);
    // The supplier's effective open "应付" payments at the site outside
    // contracts, when together they pass the owed total × 付款限额 / 100
    // (in cents): they were paid on deliveries that no longer count. Empty
    // while they fit. Prepayments are left out: they are never limited.
    QStringList paymentsOverOwed(const QString& supplier, const QString& site);

    // What one rental line adds by `today`: 日期, 业务类型, 总量, 日租金.
    static double rentOfLine(const QVariantList& line, QDate today);

private:
    double sum(const QString& sql, const QVariantList& params);
    // The owed total × 付款限额 / 100 (the whole total when the supplier is unknown).
    double owedWithinLimit(const QString& supplier, const QString& site);

    platform::Db& db_;
    QDate today_;
};

// What counts toward a supplier's payables besides deliveries, by where it
// is kept.
enum class OwedSource {
    FixedAsset,       // 固定资产管理表: unpaid purchases of a machinery supplier
    MachineryRental,  // 设备租赁表: unpaid rentals of a rental supplier
    RentalNote,       // 租赁明细表: rent to today of a rental supplier
    Haulage,          // 运力明细表: unpaid lines of a haulier
};

// A change to stored documents of one source that may take something out
// of what their suppliers are owed: a delete, or a re-save that cuts an
// amount, moves a document to another supplier or site or marks it paid.
// Made inside the change's transaction before the documents' own locks, it
// reads what the documents count toward each supplier and site and locks
// those payables, in the order every payment and delivery takes them. Once
// the change is written, refuseOverPaid() refuses while a supplier whose
// share fell has "应付" payments at the site beyond what is now owed,
// naming them, as a delivery that stops counting is refused. New documents
// (empty numbers) only add to what is owed: nothing is read or locked.
class OwedShareGuard {
public:
    OwedShareGuard(platform::Db& db, OwedSource source, const QStringList& numbers);
    void refuseOverPaid();

private:
    struct Share {
        QString supplier;
        QString site;
        double amount = 0;
    };
    // What the documents count now, by supplier and site.
    std::vector<Share> read();

    platform::Db& db_;
    OwedSource source_;
    QStringList numbers_;
    std::vector<Share> before_;
};

} // namespace materials
