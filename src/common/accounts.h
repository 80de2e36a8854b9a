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
//
// An account is its rows and also what decides which rows are its own and
// on what terms (a supplier's kinds and limit, say). So that no writer can
// forget it, each account declares what its rule reads (`reads`); the
// program and every test executable declare every account at start
// (accounts/every_account.h), and each transaction that changes one of
// those tables or columns without marking the account is caught at COMMIT
// (platform/db/write_watch.h): refused in the tests, logged in the program.
// A writer that looked and found no key of the account still marks it,
// with no keys.

#include "platform/db/db.h"
#include "platform/db/write_watch.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace common {

// A table the rule reads and the columns of it that decide anything (none:
// every column). A write that sets only other columns (a supplier's phone
// number) changes no account. `keyColumns`, where the table's own rows name
// the account (a payment's 姓名 and 工地名称): what markAccountsOfRows reads.
//
// The keys a write's rows name, as they were and as they are, are learned
// from the rows themselves in the tests, and a transaction whose marks miss
// one fails (platform::WriteWatch::verifyKeys). `everyKeyMarked` false: the
// account's writers mark only the keys a write can push past what the rule
// allows (a debt raised, a supplier owed more, only helps), so the rows'
// other keys are left unchecked.
struct AccountRead {
    QString table;
    QStringList columns;
    QStringList keyColumns = {};
    bool everyKeyMarked = true;
};

struct Account {
    // Also the name of the lock: letters, digits and '_' only.
    QString name;
    // Throws common::Refused naming the payments beyond what an account
    // allows, for any of `keys` (sorted, each once). Reads under the lock.
    std::function<void(platform::Db&, const QStringList& keys)> rule;
    // Everything the rule reads: its rows and its terms.
    std::vector<AccountRead> reads;
    // The keys named by rows of `table` read with its keyColumns.
    std::function<QStringList(const QString& table, const platform::Rows& rows)> keysOfRows = {};
    // Locks what says which rows are the account's and on what terms (the
    // supplier's register row), before the account's own lock: whoever
    // changes those terms locks them first too, so the rule reads them as
    // the other left them.
    std::function<void(platform::Db&, const QStringList& keys)> lockTerms = {};
};

// Inside a write's transaction: the accounts of `keys` (empty ones are
// skipped) will be locked and their rule run before the transaction
// commits. Marking one twice is harmless; marking with no keys runs no
// rule but says the write considered the account. Throws std::logic_error
// outside a transaction.
void markAccounts(platform::Db& db, const Account& account, const QStringList& keys);

// Declares what the accounts read to every connection of the process,
// replacing what was declared (platform::declareCheckReads).
void declareAccounts(const std::vector<const Account*>& accounts, platform::OnUnmarkedWrite answer);

// For a writer that knows rows, not accounts (a review decision, a site's
// removal): marks every declared account whose keys the rows of `table`
// matching `condition` name, in one read. Called while the rows are there.
void markAccountsOfRows(platform::Db& db, const QString& table, const QString& condition, const QVariantList& params);

} // namespace common
