#pragma once

// The work tables the supplier window prints from: the supplier list, a
// payment voucher, a settlement and the two detail lists of a settlement
// period. Each fills the user's work table anew, outside any save.

#include "common/session.h"
#include "platform/db/db.h"
#include "materials/owed_amounts.h"

namespace suppliers {

using materials::Period;

inline const QString kSupplierListReport = QStringLiteral("GYSmx.rpt");
inline const QString kSettlementReport = QStringLiteral("Gysjs.rpt");
inline const QString kOpenPaymentsReport = QStringLiteral("gysfkmx.rpt");
inline const QString kUnpaidDeliveriesReport = QStringLiteral("dcgysrkmx.rpt");
inline const QString kSettlementDetailReport = QStringLiteral("gysjsmx.rpt");

// Each returns the work table's name.
QString fillSupplierListTable(platform::Db& db, const common::Session& session);
QString fillPaymentVoucherTable(platform::Db& db, const common::Session& session, const QString& number);
QString fillSettlementTable(platform::Db& db, const common::Session& session, const QString& number);
// The supplier's payments at the site not settled, outside contracts,
// whatever their date: every one a settlement takes, whatever its period.
QString fillOpenPaymentsTable(platform::Db& db, const common::Session& session, const QString& supplier,
                              const QString& site);
// The supplier's unpaid receipt and direct-delivery lines and fixed assets
// at the site that a settlement over the period takes: those of the period
// and those dated inside what an earlier settlement closed
// (materials::documentsTakenCondition).
QString fillUnpaidDeliveriesTable(platform::Db& db, const common::Session& session, const QString& supplier,
                                  const QString& site, const Period& period);

// What a settlement counted, for its review: the payments and goods it
// marked (供应商结算标记表), whatever their dates; the second level adds
// the goods of its supplier and site paid at once inside its days, which
// no settlement took, each on one paper: where the days of two overlap,
// the one made first lists it.
QString fillSettledPaymentsTable(platform::Db& db, const common::Session& session, const QString& number);
QString fillSettledGoodsTable(platform::Db& db, const common::Session& session, const QString& number,
                              bool settledOnly);

// Every payment of the supplier on a purchase contract, whatever its review.
QString fillContractPaymentsTable(platform::Db& db, const common::Session& session, const QString& supplier,
                                  const QString& contract);
// The supplier's effective receipt and direct-delivery lines of a purchase
// contract, paid or not.
QString fillContractDeliveriesTable(platform::Db& db, const common::Session& session, const QString& supplier,
                                    const QString& contract);

} // namespace suppliers
