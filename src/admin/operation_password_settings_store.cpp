/*
 * Lists, saves and removes the operation passwords on behalf of the session's user. Both writes
 * ask permitted first, and save then runs checkInput; only after that does a transaction start.
 * The action is trimmed before it is compared or written, so the rights check, the list check and
 * the SQL agree on which action is meant.
 */
#include "admin/operation_password_settings_store.h"

#include "admin/operation_password.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"
#include "platform/secret.h"
#include "common/text_checks.h"

namespace admin {

using common::Refusal;
using common::SaveOutcome;
using common::WriteOutcome;

namespace {

Refusal refuse(const QString& message, const QString& field = {})
{
    return Refusal(message, field);
}

} // namespace

// The connection settings hold the one login that owns the database, and
// this right can be granted by whoever holds the users' rights: its
// password is the superuser's to set, or that holder would set himself the
// way to the settings.
std::optional<Refusal> OperationPasswordSettingsStore::permitted(const QString& action) const
{
    if (std::optional<Refusal> refusal =
            common::rightRefusal(db_, session_, common::rights::kOperationPasswords, common::StoreAction::Register))
        return refusal;
    // Compared in trimmed form because save and remove write the trimmed name: " 修改数据库连接参数 " is
    // the same action here.
    if (platform::trimmedText(action) == guarded::kChangeConnection && !session_.isSuperuser())
        return refuse(kSuperuserOnly, operation_password_field::kAction);
    return std::nullopt;
}

QStringList OperationPasswordSettingsStore::setActions()
{
    db_.ensureConnection();
    const platform::Rows rows = db_.query(QStringLiteral("SELECT 操作类型 FROM 功能操作密码表 ORDER BY 操作类型"));
    QStringList set;
    for (int i = 0; i < rows.size(); ++i)
        set << rows.at(i, 0).toString();
    QStringList ordered;
    for (const QString& action : guardedActions()) {
        // removeAll both tests for the action and takes it out, so what remains in the set are
        // stored names that guardedActions does not know. With 删除库房, X and 删除项目 stored, the result
        // is 删除项目, 删除库房, X.
        if (set.removeAll(action) > 0)
            ordered << action;
    }
    return ordered + set;
}

std::optional<Refusal> OperationPasswordSettingsStore::checkInput(const QString& action, const QString& password)
{
    // A password of blanks alone would be an empty one: refused like it.
    if (password.trimmed().isEmpty())
        return refuse(kNoPassword, operation_password_field::kPassword);
    if (common::isBlank(action))
        return refuse(kNoAction, operation_password_field::kAction);
    if (!guardedActions().contains(platform::trimmedText(action)))
        return refuse(kUnknownAction, operation_password_field::kAction);
    return std::nullopt;
}

SaveOutcome OperationPasswordSettingsStore::save(const QString& actionShown, const QString& password, bool adding)
{
    if (std::optional<Refusal> refusal = permitted(actionShown))
        return SaveOutcome::refused(*refusal);
    if (std::optional<Refusal> refusal = checkInput(actionShown, password))
        return SaveOutcome::refused(*refusal);
    const QString action = platform::trimmedText(actionShown);
    // Hashed before the transaction starts, so the work of hashing does not prolong it.
    const QString hash = platform::hashPassword(password.trimmed());
    return common::saveInTransaction(db_, [&] {
        // Looked up inside the transaction that writes. Adding refuses an existing row instead of
        // replacing its password; changing an action whose row has gone meanwhile inserts it
        // again.
        const bool exists =
            !db_.query(QStringLiteral("SELECT 1 FROM 功能操作密码表 WHERE 操作类型 = ?"), {action}).isEmpty();
        if (adding && exists)
            return SaveOutcome::refused(refuse(kAlreadySet, operation_password_field::kAction));
        if (exists)
            db_.exec(QStringLiteral("UPDATE 功能操作密码表 SET 操作密码 = ? WHERE 操作类型 = ?"), {hash, action});
        else
            db_.exec(QStringLiteral("INSERT INTO 功能操作密码表(操作类型, 操作密码) VALUES (?, ?)"), {action, hash});
        return SaveOutcome::done(action);
    });
}

WriteOutcome OperationPasswordSettingsStore::remove(const QString& action)
{
    if (std::optional<Refusal> refusal = permitted(action))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&] {
        // An action without a row deletes nothing and raises no refusal here.
        db_.exec(QStringLiteral("DELETE FROM 功能操作密码表 WHERE 操作类型 = ?"), {platform::trimmedText(action)});
        return QStringList();
    });
}

} // namespace admin
