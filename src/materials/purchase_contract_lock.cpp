#include "materials/purchase_contract_lock.h"

#include "platform/db/db.h"

namespace materials {

void lockPurchaseContract(platform::Db& db, const QString& number)
{
    const QString contract = number.trimmed();
    if (contract.isEmpty())
        return;
    const QString table = QStringLiteral("供销合同表");
    db.lockDocument(table, contract);
    db.lockRow(table, QStringLiteral("编号"), contract);
}

} // namespace materials
