#include "app/password_change_store.h"

#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"
#include "platform/secret.h"

#include <QSqlQuery>
#include <vector>

namespace app {

namespace {

struct Account {
    QString personId;
    QString hash;
};

} // namespace

common::SaveOutcome PasswordChangeStore::change(const PasswordChangeRequest& request)
{
    using common::Refusal;
    using common::SaveOutcome;
    const SaveOutcome wrongPassword = SaveOutcome::refused(Refusal(kWrongPassword, password_field::kOldPassword));
    // The mismatch is told first, whoever the user is.
    if (request.newPassword != request.repeatedPassword)
        return SaveOutcome::refused(Refusal(kDiffer, password_field::kNewPassword));
    // The login trims what is typed, so blanks around a new password could
    // never be typed back: they are dropped here too.
    const QString newPassword = request.newPassword.trimmed();
    if (newPassword.isEmpty())
        return SaveOutcome::refused(Refusal(kEmpty, password_field::kNewPassword));
    const QString user = platform::trimmedText(request.user);
    const QString oldPassword = request.oldPassword.trimmed();
    if (request.fixedPersonId.isEmpty() && user.isEmpty())
        return wrongPassword;

    // Hashing is slow on purpose: done before the write lock is taken.
    const QString newHash = platform::hashPassword(newPassword);

    return common::saveInTransaction(db_, [&] {
        const platform::Rows rows = request.fixedPersonId.isEmpty()
            ? db_.query(QStringLiteral("SELECT PersonID, PersonPassword FROM 用户表 "
                                       "WHERE PersonID = ? OR PersonName = ? ORDER BY PersonID"),
                        {user, user})
            : db_.query(QStringLiteral("SELECT PersonID, PersonPassword FROM 用户表 WHERE PersonID = ?"),
                        {request.fixedPersonId});
        std::vector<Account> verified;
        for (int i = 0; i < rows.size(); ++i) {
            const QString hash = rows.value(i, QStringLiteral("PersonPassword")).toString();
            if (platform::verifyPassword(hash, oldPassword))
                verified.push_back({rows.value(i, QStringLiteral("PersonID")).toString(), hash});
        }
        if (verified.empty())
            return wrongPassword;
        if (verified.size() > 1)
            return SaveOutcome::refused(Refusal(kAmbiguous, password_field::kUser));
        if (auto refusal = common::accountRefusal(db_, session_, common::rights::kPasswordChange, verified.front().personId))
            return SaveOutcome::refused(*refusal);

        // Only while the hash is still the one verified: a change made meanwhile
        // on another workstation is not overwritten.
        const QSqlQuery updated = db_.exec(
            QStringLiteral("UPDATE 用户表 SET PersonPassword = ? WHERE PersonID = ? AND PersonPassword = ?"),
            {newHash, verified.front().personId, verified.front().hash});
        if (updated.numRowsAffected() != 1)
            return wrongPassword;
        return SaveOutcome::done(verified.front().personId);
    });
}

} // namespace app
