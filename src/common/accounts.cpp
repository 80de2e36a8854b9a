#include "common/accounts.h"

namespace common {

void markAccounts(platform::Db& db, const Account& account, const QStringList& keys)
{
    QStringList named;
    for (const QString& key : keys)
        if (!key.trimmed().isEmpty())
            named << key;
    if (named.isEmpty())
        return;
    const QString name = platform::Db::checkedIdentifier(account.name);
    db.checkBeforeCommit(name, named, [name, rule = account.rule](platform::Db& db, const QStringList& sorted) {
        db.lockDocuments(name, sorted);
        rule(db, sorted);
    });
}

} // namespace common
