#pragma once

// The one lock step of a purchase contract (供销合同表), taken by every
// writer of the contract or of what stands on it: its register and its
// reviews, its settlement and the settlement's reviews, and the payments on
// it and their reviews. The named lock of the contract's number first (the
// key the register and the review service hold while they change the
// contract), then its row: so an undo, a settlement and a payment of one
// contract take turns, and none reads the settled flag or the paid rows
// another is about to change.
//
// Inside the caller's transaction, before the caller locks anything of its
// own (a payment, a settlement): the contract always comes first.

#include <QString>
#include <QStringList>

namespace platform { class Db; }

namespace materials {

void lockPurchaseContract(platform::Db& db, const QString& number);
// Several contracts in one sorted step (a payment moved from one contract
// to another): two such moves crosswise take them in the same order.
void lockPurchaseContracts(platform::Db& db, const QStringList& numbers);

} // namespace materials
