#pragma once

#include "common/outcome.h"
#include "common/store_rights.h"

#include <QList>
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
    UserRow user;          // as stored, read with the password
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

// The two lists of the login window, read together: "PersonID  PersonName"
// of every user in id order, and the department names in id order.
struct LoginLists {
    QStringList users;
    QStringList departments;
};
LoginLists loginLists(platform::Db& db);

bool hasUsers(platform::Db& db);

// A new database has no user: the first run creates the superuser, with
// every function and query, in the department of administrators, in one
// transaction. Saved carries his PersonID; refused when a user exists.
inline const QString kAdminDepartment = QStringLiteral("管理员");
using common::kUsersExist;
common::SaveOutcome createFirstSuperuser(platform::Db& db, const QString& password);

// The next PersonID of a department: its id and a four-digit serial above
// the highest one ever given in it, deleted users included, so a freed id
// is never reused. Empty when the department's 9999 serials are used up:
// the id has no room for more. Shown at "添加"; it reserves nothing.
QString nextPersonId(platform::Db& db, const QString& groupId);
// The next two-digit GroupID, never one a deleted department had; empty
// after "99". Reserves nothing.
QString nextGroupId(platform::Db& db);
// The same, drawn for a save inside its open Transaction: a rolled-back
// save gives the id back. Throws DbError.
QString drawPersonId(platform::Db& db, const QString& groupId);
QString drawGroupId(platform::Db& db);
// Before a user or department goes, inside the deleting transaction: the
// counter keeps the ids stored now, so none of them is given again.
void rememberGivenIds(platform::Db& db, const QString& groupId);

// ---------------------------------------------------------------- the tree

struct UserNode {
    QString personId;
    QString personName;
};

struct DepartmentNode {
    QString groupId;
    QString groupName;
    QList<UserNode> users;  // in id order
};

// Every department in id order with its users; a user whose department row
// is gone is left out. Throws DbError.
QList<DepartmentNode> departmentTree(platform::Db& db);

// -------------------------------------------------- the four permission lists

// The names of the function catalogue in id order: the functions (ids below
// 1101) and the query items (from 1101 on). Position k of each list is
// character k + 1 of its permission string.
struct CatalogueChoices {
    QStringList functions;
    QStringList queries;
};
CatalogueChoices LoadFunctionChoices(platform::Db& db);
// The sites not finished, in site number order.
QStringList LoadSiteChoices(platform::Db& db);
// Every store's name, in store number order.
QStringList LoadWarehouseChoices(platform::Db& db);

// The number of the first store of that name, or nothing. Throws DbError.
std::optional<int> WarehouseIdByName(platform::Db& db, const QString& name);
// The name of the store, or empty. Throws DbError.
QString WarehouseNameById(platform::Db& db, int id);

// A permission string from the ticks of its list: '1' ticked, '0' not, one
// character per entry, nothing padded.
QString permissionString(const QList<bool>& ticks);
// The ticks of a list of `count` entries from a stored string: character i
// ticks entry i - 1 when it is '1'; "No", missing and other characters tick
// nothing, characters past the list are ignored.
QList<bool> ticksFromPermissionString(const QString& permissions, int count);
// A stored comma list: each item followed by one comma.
QString commaList(const QStringList& items);
// The ticks of `entries` from a stored comma list: each item ticks the first
// entry equal to it; text after the last comma is no item, and an item
// without an entry ticks nothing.
QList<bool> ticksFromCommaList(const QString& list, const QStringList& entries);

// The stored strings and lists of one user, ready to tick his four lists.
struct UserPermissionTicks {
    QList<bool> functions;
    QList<bool> queries;
    QList<bool> sites;
    QList<bool> stores;
};
// Reads the user's stored strings and ticks the given choices from them;
// all unticked for an unknown user. Throws DbError.
UserPermissionTicks LoadUserTicks(platform::Db& db, const QString& personId, const CatalogueChoices& catalogue,
                                  const QStringList& sites, const QStringList& stores);

// ------------------------------------------------------------------- tests

// Whether another account already carries the name: names are unique over
// all departments, so that nobody else can take the superuser's name and a
// maker or reviewer named in a document is one person. `exceptPersonId`
// leaves out the account being changed. Throws DbError.
bool UserNameExists(platform::Db& db, const QString& name, const QString& exceptPersonId = {});
// Whether another department carries the name. Throws DbError.
bool DepartmentExists(platform::Db& db, const QString& name, const QString& exceptGroupId = {});

} // namespace admin
