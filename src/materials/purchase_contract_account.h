#pragma once

// What a purchase contract's deliveries allow against its "应付" payments:
// the unpaid effective bulk and sundry deliveries on the contract (the
// kinds its supplier, 乙方, is registered for), times the contract's
// 付款限额 / 100, against the effective payments on it not yet taken into
// a settlement. Prepayments are never limited; a settlement's own payments
// pay the settlement, not the deliveries. A delivery on the contract
// saved, changed, deleted or decided, an "应付" payment on it saved or
// passed and a settlement of it each mark the contract's account
// (common/accounts.h); its rule then refuses, naming the payments, while
// they stand beyond what the deliveries allow.

#include "common/accounts.h"
#include "materials/owed_amounts.h"

#include <QString>
#include <QStringList>
#include <map>

namespace platform {
class Db;
class Rows;
}

namespace materials {

// %1: the contract, %2: its payments, "、" between them.
inline const QString kContractPaymentsOverDelivered =
    QStringLiteral("供销合同%1的付款单（%2）将超过可付款金额，请先反审核或删除这些付款单！");

const common::Account& purchaseContractAccount();

// Inside a write's transaction: the accounts of the contracts named.
void markPurchaseContracts(platform::Db& db, const QStringList& contracts);
// The contracts the rows name in their 合同编号 (rows a write holds).
void markPurchaseContractsOf(platform::Db& db, const platform::Rows& rows);
// The contracts the stored rows of a delivery (by 编号 in `table`) name.
void markPurchaseContractsOfDelivery(platform::Db& db, const QString& table, const QString& number);

struct ContractAccountFigures {
    bool found = false;      // a contract has the number
    bool limitSet = false;   // its 付款限额 is not NULL
    double delivered = 0;    // unpaid effective deliveries of its supplier's kinds, to three decimals
    double allowed = 0;      // delivered × 付款限额 / 100 (all of it without a limit figure)
    double paid = 0;         // its open "应付" and "预付" payments, counted as asked
    double settlementsOwed = 0;   // what its settlements still owe (the figures of several contracts only)
};
// The contract's figures as its rule reads them (effective payments), or
// as a payment on it is entered (PaymentsCounted::AtEntry: those waiting
// for their review too); `exceptPayment` left out of what is paid (a
// stored payment being changed).
ContractAccountFigures purchaseContractFigures(platform::Db& db, const QString& contract,
                                               const QString& exceptPayment = {},
                                               PaymentsCounted counted = PaymentsCounted::Effective);
// The figures of every contract named, by number, with what their
// settlements still owe (a settlement takes its deliveries and payments out
// of the others: what it settled stays owed until it is paid), in two reads.
std::map<QString, ContractAccountFigures> purchaseContractFigures(platform::Db& db, const QStringList& contracts);

} // namespace materials
