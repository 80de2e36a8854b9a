#include "admin/operation_password.h"

#include "platform/db/db.h"
#include "platform/secret.h"

namespace admin {

QStringList guardedActions()
{
    return {guarded::kClearStore,     guarded::kDeleteProject,           guarded::kDeleteSite,
            guarded::kDeleteSupplierSettlement, guarded::kDeleteStore, guarded::kDeleteCashOpening,
            guarded::kSetReviewLevels};
}

bool operationPasswordMatches(platform::Db& db, const QString& action, const QString& password)
{
    db.ensureConnection();
    try {
        const QVariant hash =
            db.scalar(QStringLiteral("SELECT 操作密码 FROM 功能操作密码表 WHERE 操作类型 = ?"), {action});
        return hash.isValid() && platform::verifyPassword(hash.toString(), password.trimmed());
    } catch (const platform::DbError&) {
        return false;
    }
}

void setOperationPassword(platform::Db& db, const QString& action, const QString& password)
{
    const QString hash = platform::hashPassword(password.trimmed());
    platform::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM 功能操作密码表 WHERE 操作类型 = ?"), {action});
    db.exec(QStringLiteral("INSERT INTO 功能操作密码表(操作类型, 操作密码) VALUES (?, ?)"), {action, hash});
    tx.commit();
}

bool operationPasswordSet(platform::Db& db, const QString& action)
{
    db.ensureConnection();
    try {
        return !db.query(QStringLiteral("SELECT 1 FROM 功能操作密码表 WHERE 操作类型 = ?"), {action}).isEmpty();
    } catch (const platform::DbError&) {
        return true;   // the prompt then says what it always says
    }
}

} // namespace admin
