#include "common/accounts.h"

#include <stdexcept>

namespace common {

void markAccounts(platform::Db& db, const Account& account, const QStringList& keys)
{
    QStringList named;
    for (const QString& key : keys)
        if (!key.trimmed().isEmpty())
            named << key;
    const QString name = platform::Db::checkedIdentifier(account.name);
    db.checkBeforeCommit(name, named, [name, rule = account.rule](platform::Db& db, const QStringList& sorted) {
        db.lockDocuments(name, sorted);
        rule(db, sorted);
    });
}

void declareAccounts(const std::vector<const Account*>& accounts, platform::OnUnmarkedWrite answer)
{
    std::vector<platform::CheckReads> checks;
    for (const Account* account : accounts) {
        const QString name = platform::Db::checkedIdentifier(account->name);
        for (const platform::CheckReads& known : checks)
            if (known.check == name)
                throw std::logic_error("two accounts of one name");
        checks.push_back({name, account->reads});
    }
    platform::declareCheckReads(std::move(checks), answer);
}

} // namespace common
