#pragma once

// An account is what one party is owed set against what was paid to it: a
// supplier at a site against his "应付" payments, a purchase contract's
// deliveries against its payments, a works contract against its advances,
// an employee's earnings in a period against his pay, his debt against what
// is withheld. Its rule ("no payment stands beyond what the account allows")
// is the account's own, not any document's: whatever write changes a figure
// of it (a new document, a re-save, a delete, a review decision, a
// register's carry or limit, on any kind) marks it, and the rule runs once,
// after the write's last statement and before its COMMIT.
//
// The marked accounts are locked there, all of them in one order (the
// account's name, then its keys), and read under that lock, so two writes
// that each fit alone never both pass: the one that commits second reads
// the first one's rows. A key names the account as the write leaves it (a
// payment moved to another supplier marks the old and the new one), read
// from rows the write itself holds, never from a screen.

#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace common {

struct Account {
    // Also the name of the lock: letters, digits and '_' only.
    QString name;
    // Throws common::Refused naming the payments beyond what an account
    // allows, for any of `keys` (sorted, each once). Reads under the lock.
    std::function<void(platform::Db&, const QStringList& keys)> rule;
};

// Inside a write's transaction: the accounts of `keys` (empty ones are
// skipped) will be locked and their rule run before the transaction
// commits. Marking one twice is harmless. Throws std::logic_error outside a
// transaction.
void markAccounts(platform::Db& db, const Account& account, const QStringList& keys);

} // namespace common
