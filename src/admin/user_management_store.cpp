/*
 * Checks and writes users and departments, with the permission strings a user carries. The four
 * writing operations first ask for the user management right, then do their database work inside
 * one transaction that returns either a refusal or success. Ticks become strings in one shared
 * step, used by both saving and deleting a user. Deleting a department shares its checks with the
 * question asked beforehand, so the same rules hold at both moments. Ids shown on screen for new
 * entries are not relied on: they are drawn again inside the transaction.
 */
#include "admin/user_management_store.h"

#include "common/text_checks.h"

#include "admin/user_records.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"
#include "platform/secret.h"

namespace admin {

using common::Refusal;
using common::SaveOutcome;
using common::Session;
using common::WriteOutcome;

namespace {

// Limit for user and department names, counted in QString characters after trimming; the two "too
// long" messages quote the same 50.
constexpr int kNameWidth = 50;

// An empty field means the refusal points at no input, so the window leaves the focus where it is.
Refusal refuse(const QString& message, const QString& field = {})
{
    return Refusal(message, field);
}

} // namespace

// An empty result means allowed. The public writes call this before they open a transaction.
std::optional<Refusal> UserManagementStore::permitted() const
{
    return common::rightRefusal(db_, session_, common::rights::kUserManagement, common::StoreAction::Register);
}

// Selects a constant, so a valid value means that a row was found, whatever the row holds.
bool UserManagementStore::anyStoreExists()
{
    return db_.scalar(QStringLiteral("SELECT 1 FROM 库房信息表 ORDER BY 编号 LIMIT 1")).isValid();
}

// Gives an empty string when the id has no row; saveUser reads that as a user who is gone.
QString UserManagementStore::storedName(const QString& personId)
{
    return db_.scalar(QStringLiteral("SELECT PersonName FROM 用户表 WHERE PersonID = ?"), {personId}).toString();
}

// Fills the strings as it goes and stops at the first refusal, so they are complete only when
// nothing is returned. Callers run it inside their transaction, so the stores are looked up in the
// same unit of work as the write.
std::optional<Refusal> UserManagementStore::collectPermissions(const UserEntry& entry, PermissionStrings& strings)
{
    if (common::isBlank(entry.groupName))
        return refuse(kNoGroup, user_field::kGroupName);
    strings.functionList = permissionString(entry.functions);
    strings.findList = permissionString(entry.queries);

    if (entry.sites.isEmpty())
        return refuse(kNoSite);
    // A comma inside a name would split it into two entries of the list.
    for (const QString& site : entry.sites) {
        if (site.contains(u','))
            return refuse(kSiteWithComma.arg(site));
    }
    // Sites are stored by name, stores further down by number; that is why only the sites need the
    // comma check.
    strings.gdList = commaList(entry.sites);

    // A store removed meanwhile adds nothing.
    QStringList numbers;
    // With two stores ticked and one since removed, the other's number is kept. With both removed
    // the list is empty although stores were ticked, and the entry is refused.
    for (const QString& store : entry.stores) {
        if (const std::optional<int> id = WarehouseIdByName(db_, store))
            numbers << QString::number(*id);
    }
    // Where no store exists yet there is none to look after: a user
    // (a contract clerk on a new installation) is saved without one.
    if (numbers.isEmpty() && !(entry.stores.isEmpty() && !anyStoreExists()))
        return refuse(kNoStore);
    // Empty here only when nothing was ticked and the store table has no rows.
    strings.kfList = numbers.isEmpty() ? QString() : commaList(numbers);
    return std::nullopt;
}

// Adds or changes one user. Trimming and hashing happen first; the remaining checks and the write
// share the transaction, so the checks see the data that the write meets.
SaveOutcome UserManagementStore::saveUser(const UserEntry& entry, bool adding)
{
    if (std::optional<Refusal> refusal = permitted())
        return SaveOutcome::refused(*refusal);
    const QString name = platform::trimmedText(entry.personName);
    // Outer spaces are dropped before hashing, so a password of spaces alone counts as blank:
    // refused when adding, ignored when changing.
    const QString password = entry.password.trimmed();
    // Hashing is slow on purpose: done before the write lock is taken.
    const QString hash = password.isEmpty() ? QString() : platform::hashPassword(password);
    return common::saveInTransaction(db_, [&] {
        PermissionStrings s;
        if (std::optional<Refusal> refusal = collectPermissions(entry, s))
            return SaveOutcome::refused(*refusal);
        if (name.isEmpty())
            return SaveOutcome::refused(refuse(kNoUserName, user_field::kUserName));
        if (name.size() > kNameWidth)
            return SaveOutcome::refused(refuse(kNameTooLong, user_field::kUserName));
        if (auto problem = common::textProblem(name, QStringLiteral("用户名"), 0, user_field::kUserName))
            return SaveOutcome::refused(*problem);
        if (adding && password.isEmpty())
            return SaveOutcome::refused(refuse(kNoPassword, user_field::kPassword));
        // A group id is two characters long, so "01" stays "01" and anything behind it is cut off.
        const QString groupId = platform::trimmedText(entry.groupId).left(2);
        QString personId = platform::trimmedText(entry.personId);
        if (adding) {
            if (db_.query(QStringLiteral("SELECT 1 FROM 部门表 WHERE GroupID = ?"), {groupId}).isEmpty())
                return SaveOutcome::refused(refuse(kGroupGone));
            // The id shown at "添加" reserved nothing: another workstation may
            // have taken it since.
            personId = drawPersonId(db_, groupId);
            if (personId.isEmpty())
                return SaveOutcome::refused(refuse(kUserIdsUsedUp));
        } else {
            // Read by id, so the superuser checks below go by the name in the database and not by
            // the one typed in the field.
            const QString stored = storedName(personId);
            if (stored.isEmpty())
                return SaveOutcome::refused(refuse(kUserGone));
            if (stored == Session::kSuperuserName && !session_.isSuperuser())
                return SaveOutcome::refused(refuse(kSuperuserOwnAccount));
            if (stored == Session::kSuperuserName && name != stored)
                return SaveOutcome::refused(refuse(kSuperuserRename, user_field::kUserName));
        }
        // A changed user passes his own id so that keeping his name is no clash; a new one has no
        // row of his own to leave out.
        if (UserNameExists(db_, name, adding ? QString() : personId))
            return SaveOutcome::refused(refuse(kNameExists, user_field::kUserName));

        if (adding) {
            db_.exec(QStringLiteral("INSERT INTO 用户表(PersonID, PersonName, PersonPassword, GroupID, FunctionList, "
                                    "GdList, KfList, Findlist) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {personId, name, hash, groupId, s.functionList, s.gdList, s.kfList, s.findList});
        } else if (hash.isEmpty()) {
            // Leaves the password column out, so the stored hash stays as it is. Writing the empty
            // hash here would wipe the password.
            db_.exec(QStringLiteral("UPDATE 用户表 SET PersonName = ?, GroupID = ?, FunctionList = ?, GdList = ?, "
                                    "KfList = ?, Findlist = ? WHERE PersonID = ?"),
                     {name, groupId, s.functionList, s.gdList, s.kfList, s.findList, personId});
        } else {
            db_.exec(QStringLiteral("UPDATE 用户表 SET PersonName = ?, PersonPassword = ?, GroupID = ?, FunctionList = ?, "
                                    "GdList = ?, KfList = ?, Findlist = ? WHERE PersonID = ?"),
                     {name, hash, groupId, s.functionList, s.gdList, s.kfList, s.findList, personId});
        }
        // Hands the id back because the one drawn for a new user may differ from the one shown.
        return SaveOutcome::done(personId);
    });
}

// Deletes one user and his reading rows together. Should the id match no row, the deletes touch
// nothing and the result is still success.
WriteOutcome UserManagementStore::deleteUser(const UserEntry& entry)
{
    if (std::optional<Refusal> refusal = permitted())
        return WriteOutcome::refused(*refusal);
    const QString name = platform::trimmedText(entry.personName);
    // Six characters: the department's two, then four for the user. Chopping the last four below
    // turns "010007" into "01"; qMin keeps the cut within a shorter id.
    const QString personId = platform::trimmedText(entry.personId);
    return common::writeInTransaction(db_, [&] {
        // Only the refusal matters here, the strings are thrown away: a deletion asks for a group,
        // a site and a store just as a save does.
        PermissionStrings unused;
        if (std::optional<Refusal> refusal = collectPermissions(entry, unused))
            return WriteOutcome::refused(*refusal);
        if (name.isEmpty())
            return WriteOutcome::refused(refuse(kNoNameToDelete, user_field::kUserName));
        // The id decides, whatever name the field shows now.
        if (name == Session::kSuperuserName || storedName(personId) == Session::kSuperuserName)
            return WriteOutcome::refused(refuse(kSuperuserDelete));
        // His reading rows go with him: nobody else may ever read them as his.
        rememberGivenIds(db_, personId.chopped(qMin(4, int(personId.size()))));
        db_.exec(QStringLiteral("DELETE FROM 信息阅读表 WHERE 接收人ID = ?"), {personId});
        db_.exec(QStringLiteral("DELETE FROM 用户表 WHERE PersonID = ?"), {personId});
        return WriteOutcome::done();
    });
}

// Adds or renames a department. The checks on the name alone come before the transaction, since
// they need no database; existence and duplicates are checked inside it.
SaveOutcome UserManagementStore::saveDepartment(const QString& groupIdShown, const QString& groupName, bool adding)
{
    if (std::optional<Refusal> refusal = permitted())
        return SaveOutcome::refused(*refusal);
    const QString name = platform::trimmedText(groupName);
    if (name.isEmpty())
        return SaveOutcome::refused(refuse(kNoGroupName, user_field::kGroupName));
    if (name.size() > kNameWidth)
        return SaveOutcome::refused(refuse(kGroupNameTooLong, user_field::kGroupName));
    if (auto problem = common::textProblem(name, QStringLiteral("组名称"), 0, user_field::kGroupName))
        return SaveOutcome::refused(*problem);

    return common::saveInTransaction(db_, [&] {
        QString groupId = platform::trimmedText(groupIdShown);
        if (adding) {
            // Replaces the id from the screen, which another workstation may have used by now. An
            // empty result means that none is left.
            groupId = drawGroupId(db_);
            if (groupId.isEmpty())
                return SaveOutcome::refused(refuse(kGroupIdsUsedUp));
        } else if (db_.query(QStringLiteral("SELECT 1 FROM 部门表 WHERE GroupID = ?"), {groupId}).isEmpty()) {
            return SaveOutcome::refused(refuse(kGroupGone));
        }
        // The login lists a department's users by its name: two departments
        // of one name would mix their users.
        if (DepartmentExists(db_, name, adding ? QString() : groupId))
            return SaveOutcome::refused(refuse(kNameExists, user_field::kGroupName));
        if (adding)
            db_.exec(QStringLiteral("INSERT INTO 部门表(GroupID, GroupName) VALUES (?, ?)"), {groupId, name});
        else
            db_.exec(QStringLiteral("UPDATE 部门表 SET GroupName = ? WHERE GroupID = ?"), {name, groupId});
        return SaveOutcome::done(groupId);
    });
}

// The rules for deleting a department, first match wins. Used both before the question and again
// within the deleting transaction.
std::optional<Refusal> UserManagementStore::departmentDeletionRefusal(const QString& groupIdShown,
                                                                      const QString& groupName)
{
    const QString groupId = platform::trimmedText(groupIdShown);
    // Looked up because the name field can be typed over: either the shown or the stored name is
    // enough to protect the administrators' group. A missing row gives an empty name.
    const QString storedGroupName =
        db_.scalar(QStringLiteral("SELECT GroupName FROM 部门表 WHERE GroupID = ?"), {groupId}).toString();
    if (platform::trimmedText(groupName) == kAdminDepartment
        || platform::trimmedText(storedGroupName) == kAdminDepartment)
        return refuse(kAdminGroup);
    if (groupId == platform::trimmedText(session_.groupId))
        return refuse(kOwnGroup);
    if (groupId.isEmpty())
        return refuse(kNoGroupId);
    // The group's users go with it: the superuser must not be among them.
    if (!db_.query(QStringLiteral("SELECT 1 FROM 用户表 WHERE GroupID = ? AND PersonName = ?"),
                   {groupId, Session::kSuperuserName})
             .isEmpty())
        return refuse(kSuperuserInGroup);
    return std::nullopt;
}

std::optional<Refusal> UserManagementStore::checkDepartmentDeletion(const QString& groupId, const QString& groupName)
{
    // The early check writes nothing and holds no transaction, so its answer can be out of date by
    // the time the user confirms.
    if (std::optional<Refusal> refusal = permitted())
        return refusal;
    db_.ensureConnection();
    return departmentDeletionRefusal(groupId, groupName);
}

// Runs the checks again, because another workstation may have changed the department while the
// question was open.
WriteOutcome UserManagementStore::deleteDepartment(const QString& groupIdShown, const QString& groupName)
{
    if (std::optional<Refusal> refusal = permitted())
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&] {
        if (std::optional<Refusal> refusal = departmentDeletionRefusal(groupIdShown, groupName))
            return WriteOutcome::refused(*refusal);
        const QString groupId = platform::trimmedText(groupIdShown);
        // Called before the deletes, while the department and its users are still stored.
        rememberGivenIds(db_, groupId);
        // Must come before the users are deleted: the subquery finds the recipients through their
        // rows, and with those gone it would match nothing and leave the reading rows behind.
        db_.exec(QStringLiteral("DELETE FROM 信息阅读表 WHERE 接收人ID IN (SELECT PersonID FROM 用户表 WHERE GroupID = ?)"),
                 {groupId});
        db_.exec(QStringLiteral("DELETE FROM 用户表 WHERE GroupID = ?"), {groupId});
        // The department goes last, after the users that refer to it.
        db_.exec(QStringLiteral("DELETE FROM 部门表 WHERE GroupID = ?"), {groupId});
        return WriteOutcome::done();
    });
}

} // namespace admin
