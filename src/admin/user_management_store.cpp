#include "admin/user_management_store.h"

#include "admin/user_records.h"
#include "common/messages.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/secret.h"

namespace admin {

using common::Session;
using platform::Transaction;

namespace {

constexpr int kNameWidth = 50;

Refusal refuse(const QString& message, UserField field = UserField::None)
{
    return Refusal{message, int(field)};
}

} // namespace

std::optional<Refusal> UserManagementStore::permitted() const
{
    if (session_.hasFunction(kUserManagementFunction))
        return std::nullopt;
    return refuse(common::kNotPermitted);
}

QString UserManagementStore::storedName(const QString& personId)
{
    return db_.scalar(QStringLiteral("SELECT PersonName FROM 用户表 WHERE PersonID = ?"), {personId}).toString();
}

CollectResult UserManagementStore::collectPermissions(const UserEntry& entry)
{
    CollectResult result;
    if (entry.groupName.trimmed().isEmpty()) {
        result.refusal = refuse(kNoGroup, UserField::GroupName);
        return result;
    }
    result.strings.functionList = permissionString(entry.functions);
    result.strings.findList = permissionString(entry.queries);

    if (entry.sites.isEmpty()) {
        result.refusal = refuse(kNoSite);
        return result;
    }
    // A comma inside a name would split it into two entries of the list.
    for (const QString& site : entry.sites) {
        if (site.contains(u',')) {
            result.refusal = refuse(kSiteWithComma.arg(site));
            return result;
        }
    }
    result.strings.gdList = commaList(entry.sites);

    // A store removed meanwhile adds nothing.
    QStringList numbers;
    for (const QString& store : entry.stores) {
        if (const std::optional<int> id = WarehouseIdByName(db_, store))
            numbers << QString::number(*id);
    }
    if (numbers.isEmpty()) {
        result.refusal = refuse(kNoStore);
        return result;
    }
    result.strings.kfList = commaList(numbers);
    return result;
}

SaveResult UserManagementStore::saveUser(const UserEntry& entry, bool adding)
{
    if (std::optional<Refusal> refusal = permitted())
        return {refusal, {}};
    const CollectResult collected = collectPermissions(entry);
    if (collected.refusal)
        return {collected.refusal, {}};
    const QString name = entry.personName.trimmed();
    if (name.isEmpty())
        return {refuse(kNoUserName, UserField::UserName), {}};
    if (name.size() > kNameWidth)
        return {refuse(kNameTooLong, UserField::UserName), {}};
    const QString password = entry.password.trimmed();
    if (adding && password.isEmpty())
        return {refuse(kNoPassword, UserField::Password), {}};
    // Hashing is slow on purpose: done before the write lock is taken.
    const QString hash = password.isEmpty() ? QString() : platform::hashPassword(password);
    const QString groupId = entry.groupId.trimmed().left(2);
    const PermissionStrings& s = collected.strings;

    db_.ensureConnection();
    Transaction tx(db_);
    QString personId = entry.personId.trimmed();
    if (adding) {
        if (db_.query(QStringLiteral("SELECT 1 FROM 部门表 WHERE GroupID = ?"), {groupId}).isEmpty())
            return {refuse(kGroupGone), {}};
        // The id shown at "添加" reserved nothing: another workstation may
        // have taken it since.
        personId = drawPersonId(db_, groupId);
        if (personId.isEmpty())
            return {refuse(kUserIdsUsedUp), {}};
    } else {
        const QString stored = storedName(personId);
        if (stored.isEmpty())
            return {refuse(kUserGone), {}};
        if (stored == Session::kSuperuserName && name != stored)
            return {refuse(kSuperuserRename, UserField::UserName), {}};
    }
    if (UserNameExists(db_, name, adding ? QString() : personId))
        return {refuse(kNameExists, UserField::UserName), {}};

    if (adding) {
        db_.exec(QStringLiteral("INSERT INTO 用户表(PersonID, PersonName, PersonPassword, GroupID, FunctionList, "
                                "GdList, KfList, Findlist) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {personId, name, hash, groupId, s.functionList, s.gdList, s.kfList, s.findList});
    } else if (hash.isEmpty()) {
        db_.exec(QStringLiteral("UPDATE 用户表 SET PersonName = ?, GroupID = ?, FunctionList = ?, GdList = ?, "
                                "KfList = ?, Findlist = ? WHERE PersonID = ?"),
                 {name, groupId, s.functionList, s.gdList, s.kfList, s.findList, personId});
    } else {
        db_.exec(QStringLiteral("UPDATE 用户表 SET PersonName = ?, PersonPassword = ?, GroupID = ?, FunctionList = ?, "
                                "GdList = ?, KfList = ?, Findlist = ? WHERE PersonID = ?"),
                 {name, hash, groupId, s.functionList, s.gdList, s.kfList, s.findList, personId});
    }
    tx.commit();
    return {std::nullopt, personId};
}

std::optional<Refusal> UserManagementStore::deleteUser(const UserEntry& entry)
{
    if (std::optional<Refusal> refusal = permitted())
        return refusal;
    if (const CollectResult collected = collectPermissions(entry); collected.refusal)
        return collected.refusal;
    const QString name = entry.personName.trimmed();
    if (name.isEmpty())
        return refuse(kNoNameToDelete, UserField::UserName);
    if (name == Session::kSuperuserName)
        return refuse(kSuperuserDelete);

    db_.ensureConnection();
    Transaction tx(db_);
    // The id decides, whatever name the field shows now.
    if (storedName(entry.personId.trimmed()) == Session::kSuperuserName)
        return refuse(kSuperuserDelete);
    // His reading rows go with him: nobody else may ever read them as his.
    rememberGivenIds(db_, entry.personId.trimmed().chopped(qMin(4, int(entry.personId.trimmed().size()))));
    db_.exec(QStringLiteral("DELETE FROM 信息阅读表 WHERE 接收人ID = ?"), {entry.personId.trimmed()});
    db_.exec(QStringLiteral("DELETE FROM 用户表 WHERE PersonID = ?"), {entry.personId.trimmed()});
    tx.commit();
    return std::nullopt;
}

SaveResult UserManagementStore::saveDepartment(const QString& groupIdShown, const QString& groupName, bool adding)
{
    if (std::optional<Refusal> refusal = permitted())
        return {refusal, {}};
    const QString name = groupName.trimmed();
    if (name.isEmpty())
        return {refuse(kNoGroupName, UserField::GroupName), {}};
    if (name.size() > kNameWidth)
        return {refuse(kGroupNameTooLong, UserField::GroupName), {}};

    db_.ensureConnection();
    Transaction tx(db_);
    QString groupId = groupIdShown.trimmed();
    if (adding) {
        groupId = drawGroupId(db_);
        if (groupId.isEmpty())
            return {refuse(kGroupIdsUsedUp), {}};
    } else if (db_.query(QStringLiteral("SELECT 1 FROM 部门表 WHERE GroupID = ?"), {groupId}).isEmpty()) {
        return {refuse(kGroupGone), {}};
    }
    // The login lists a department's users by its name: two departments
    // of one name would mix their users.
    if (DepartmentExists(db_, name, adding ? QString() : groupId))
        return {refuse(kNameExists, UserField::GroupName), {}};
    if (adding)
        db_.exec(QStringLiteral("INSERT INTO 部门表(GroupID, GroupName) VALUES (?, ?)"), {groupId, name});
    else
        db_.exec(QStringLiteral("UPDATE 部门表 SET GroupName = ? WHERE GroupID = ?"), {name, groupId});
    tx.commit();
    return {std::nullopt, groupId};
}

std::optional<Refusal> UserManagementStore::departmentDeletionRefusal(const QString& groupIdShown,
                                                                      const QString& groupName)
{
    const QString groupId = groupIdShown.trimmed();
    const QString storedGroupName =
        db_.scalar(QStringLiteral("SELECT GroupName FROM 部门表 WHERE GroupID = ?"), {groupId}).toString();
    if (groupName.trimmed() == kAdminDepartment || storedGroupName.trimmed() == kAdminDepartment)
        return refuse(kAdminGroup);
    if (groupId == session_.groupId.trimmed())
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
    if (std::optional<Refusal> refusal = permitted())
        return refusal;
    db_.ensureConnection();
    return departmentDeletionRefusal(groupId, groupName);
}

std::optional<Refusal> UserManagementStore::deleteDepartment(const QString& groupIdShown, const QString& groupName)
{
    if (std::optional<Refusal> refusal = permitted())
        return refusal;
    db_.ensureConnection();
    Transaction tx(db_);
    if (std::optional<Refusal> refusal = departmentDeletionRefusal(groupIdShown, groupName))
        return refusal;
    const QString groupId = groupIdShown.trimmed();
    rememberGivenIds(db_, groupId);
    db_.exec(QStringLiteral("DELETE FROM 信息阅读表 WHERE 接收人ID IN (SELECT PersonID FROM 用户表 WHERE GroupID = ?)"),
             {groupId});
    db_.exec(QStringLiteral("DELETE FROM 用户表 WHERE GroupID = ?"), {groupId});
    db_.exec(QStringLiteral("DELETE FROM 部门表 WHERE GroupID = ?"), {groupId});
    tx.commit();
    return std::nullopt;
}

} // namespace admin
