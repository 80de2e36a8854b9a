/*
 * Stores and checks the passwords that guard single actions, one hash per action in 功能操作密码表.
 * operationPasswordMatches does the comparing; checkOperationPassword turns its exception into a
 * third answer, and operationPasswordStops turns that answer into the outcome a guarded write
 * returns. Blanks around a password are trimmed both before hashing and before checking, so the
 * two must stay alike.
 */
#include "admin/operation_password.h"

#include "common/read_or.h"

#include "platform/db/db.h"
#include "platform/secret.h"

namespace admin {

QStringList guardedActions()
{
    return {guarded::kClearStore,     guarded::kDeleteProject,           guarded::kDeleteSite,
            guarded::kDeleteSupplierSettlement, guarded::kDeleteStore, guarded::kDeleteCashOpening,
            guarded::kSetReviewLevels, guarded::kChangeConnection};
}

bool operationPasswordMatches(platform::Db& db, const QString& action, const QString& password)
{
    db.ensureConnection();
    const QVariant hash = db.scalar(QStringLiteral("SELECT 操作密码 FROM 功能操作密码表 WHERE 操作类型 = ?"), {action});
    // Without a row the scalar is invalid and the answer is false before any hash is checked. A
    // password typed as " abc " is checked as "abc", just as it was hashed.
    return hash.isValid() && platform::verifyPassword(hash.toString(), password.trimmed());
}

PasswordCheck checkOperationPassword(platform::Db& db, const QString& action, const QString& password)
{
    try {
        return operationPasswordMatches(db, action, password) ? PasswordCheck::Matches : PasswordCheck::Wrong;
    } catch (const platform::DbError& e) {
        common::logDbFailure(e);
        return PasswordCheck::Unread;
    }
}

std::optional<common::WriteOutcome> operationPasswordStops(platform::Db& db, const QString& action,
                                                           const QString& password)
{
    // Matches falls through to the empty result, which tells the caller to go on with the write.
    switch (checkOperationPassword(db, action, password)) {
    case PasswordCheck::Matches:
        break;
    case PasswordCheck::Wrong:
        return common::WriteOutcome::refused(common::Refusal(kWrongOperationPassword));
    case PasswordCheck::Unread:
        return common::WriteOutcome::failure(kOperationPasswordUnread);
    }
    return std::nullopt;
}

void setOperationPassword(platform::Db& db, const QString& action, const QString& password)
{
    const QString hash = platform::hashPassword(password.trimmed());
    // Delete and insert share one transaction, so a replacement becomes visible only at the commit
    // and the action never appears without a password in between.
    platform::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM 功能操作密码表 WHERE 操作类型 = ?"), {action});
    db.exec(QStringLiteral("INSERT INTO 功能操作密码表(操作类型, 操作密码) VALUES (?, ?)"), {action, hash});
    tx.commit();
}

bool operationPasswordSet(platform::Db& db, const QString& action)
{
    db.ensureConnection();
    // Unreadable counts as set: the prompt then says what it always says.
    return common::readOr(
        [&] { return !db.query(QStringLiteral("SELECT 1 FROM 功能操作密码表 WHERE 操作类型 = ?"), {action}).isEmpty(); },
        true);
}

} // namespace admin
