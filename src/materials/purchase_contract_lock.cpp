/*
 * Locks one contract directly and several in sorted order, by name first and by row second, so
 * that writers of the same contracts queue up without deadlock.
 */
#include "materials/purchase_contract_lock.h"

#include "platform/db/db.h"
#include "common/text_checks.h"

namespace materials {

void lockPurchaseContract(platform::Db& db, const QString& number)
{
    const QString contract = platform::trimmedText(number);
    if (contract.isEmpty())
        return;
    const QString table = QStringLiteral("供销合同表");
    db.lockDocument(table, contract);
    db.lockRow(table, QStringLiteral("编号"), contract);
}

void lockPurchaseContracts(platform::Db& db, const QStringList& numbers)
{
    QStringList contracts;
    for (const QString& number : numbers)
        if (!common::isBlank(number) && !contracts.contains(platform::trimmedText(number)))
            contracts << platform::trimmedText(number);
    // A payment that stays on its contract names it twice and arrives here with one number; an
    // empty list gives a blank text, on which the single lock returns.
    if (contracts.size() < 2) {
        lockPurchaseContract(db, contracts.value(0));
        return;
    }
    contracts.sort();
    const QString table = QStringLiteral("供销合同表");
    db.lockDocuments(table, contracts);
    // Without a locking clause the named locks alone remain.
    if (db.lockingClause().isEmpty())
        return;
    QVariantList values;
    for (const QString& contract : contracts)
        values << contract;
    db.query(QStringLiteral("SELECT 编号 FROM 供销合同表 WHERE 编号 IN (%1) ORDER BY 编号").arg(platform::placeholders(values.size()))
                 + db.lockingClause(),
             values);
}

} // namespace materials
