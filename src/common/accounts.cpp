/*
 * Hands each marked account to the database layer as a check that runs before COMMIT, and keeps
 * the process-wide list of declared accounts. A writer that has the keys enters at markAccounts;
 * one that has only a table and a condition enters at markAccountsOfRows, which searches the
 * declared list and ends in markAccounts as well. declareAccounts therefore has to come first:
 * until then the list is empty and marking by rows marks nothing.
 */
#include "common/accounts.h"
#include "common/text_checks.h"

#include <QMutex>
#include <QMutexLocker>
#include <stdexcept>

namespace common {

namespace {

QMutex declaredMutex;
// Pointers, not copies: a declared Account must outlive every later call that marks by rows.
std::vector<const Account*> declared;

// Returns a copy, so the mutex is not held while the caller queries and marks.
std::vector<const Account*> declaredAccounts()
{
    QMutexLocker lock(&declaredMutex);
    return declared;
}

} // namespace

void markAccounts(platform::Db& db, const Account& account, const QStringList& keys)
{
    QStringList named;
    for (const QString& key : keys)
        if (!common::isBlank(key))
            named << key;
    const QString name = platform::Db::checkedIdentifier(account.name);
    // The check runs after this call has returned, so the rule and lockTerms are captured by value
    // and not through `account`.
    db.checkBeforeCommit(name, named,
                         [name, rule = account.rule, lockTerms = account.lockTerms](platform::Db& db, const QStringList& sorted) {
                             if (lockTerms)
                                 lockTerms(db, sorted);
                             db.lockDocuments(name, sorted);
                             rule(db, sorted);
                         });
}

void declareAccounts(const std::vector<const Account*>& accounts, platform::OnUnmarkedWrite answer)
{
    // Built completely before anything is replaced: a duplicate name throws with the earlier
    // declaration still in place.
    std::vector<platform::CheckReads> checks;
    for (const Account* account : accounts) {
        const QString name = platform::Db::checkedIdentifier(account->name);
        for (const platform::CheckReads& known : checks)
            if (known.check == name)
                throw std::logic_error("two accounts of one name");
        std::vector<platform::CheckedRead> reads;
        // An empty column list means every column, so it stays empty; adding the key columns would
        // narrow it to those alone.
        for (const AccountRead& read : account->reads)
            reads.push_back({read.table, read.columns.isEmpty() ? QStringList() : read.columns + read.keyColumns,
                             read.keyColumns, read.everyKeyMarked});
        checks.push_back({name, reads, account->keysOfRows});
    }
    {
        QMutexLocker lock(&declaredMutex);
        declared = accounts;
    }
    platform::declareCheckReads(std::move(checks), answer);
}

void markAccountsOfRows(platform::Db& db, const QString& table, const QString& condition, const QVariantList& params)
{
    std::vector<const Account*> reading;
    QStringList columns;
    for (const Account* account : declaredAccounts()) {
        for (const AccountRead& read : account->reads) {
            if (read.table != table || read.keyColumns.isEmpty() || !account->keysOfRows)
                continue;
            reading.push_back(account);
            for (const QString& column : read.keyColumns)
                if (!columns.contains(column))
                    columns << platform::Db::checkedIdentifier(column);
        }
    }
    if (reading.empty())
        return;
    // One read serves every account found, so it selects the union of their key columns. The
    // condition goes into the SQL as written; its values belong in `params`.
    const platform::Rows rows = db.query(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3")
                                             .arg(columns.join(u','), platform::Db::checkedIdentifier(table), condition),
                                         params);
    for (const Account* account : reading)
        markAccounts(db, *account, account->keysOfRows(table, rows));
}

} // namespace common
