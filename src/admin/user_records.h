#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform { class Db; }

namespace admin {

// One login account as the login reads it.
struct UserRow {
    QString personId;
    QString personName;
    QString groupId;
    QString functionList;
    QString gdList;   // site names, each followed by a comma
    QString kfList;   // store numbers, each followed by a comma
    QString findList;
};

struct LoginPermissions {
    QString functionList;  // "No" when the user has none stored
    QString queryList;
};

// The user whose PersonID is the given id, or nothing.
std::optional<UserRow> GetUserRow(platform::Db& db, const QString& personId);

// Checks a login: the stored password hash is verified here, in the
// program, never compared in SQL. Nothing on a wrong id or password or on
// any failure.
std::optional<LoginPermissions> CheckLogin(platform::Db& db, const QString& personId, const QString& password);

// "PersonID  PersonName" of every user, in id order.
QStringList userComboEntries(platform::Db& db);
// The same for the users of one department, found by its name.
QStringList userComboEntriesOfDepartment(platform::Db& db, const QString& groupName);
QStringList departmentNames(platform::Db& db);

bool hasUsers(platform::Db& db);

// A new database has no user: the first run creates the superuser, with
// every function and query, in the department of administrators. Throws
// DbError; one transaction.
inline const QString kAdminDepartment = QStringLiteral("管理员");
QString createFirstSuperuser(platform::Db& db, const QString& password);

// The next PersonID of a department: its id and a four-digit serial above
// the highest one already used (a freed serial is never reused).
QString nextPersonId(platform::Db& db, const QString& groupId);
// The next two-digit GroupID.
QString nextGroupId(platform::Db& db);

} // namespace admin
