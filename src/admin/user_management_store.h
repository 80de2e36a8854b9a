#pragma once

#include "common/outcome.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace common { class Session; }
namespace platform { class Db; }

namespace admin {

// The fields a refusal names (common::Refusal::field).
namespace user_field {
inline const QString kGroupName = QStringLiteral("groupName");
inline const QString kUserName = QStringLiteral("personName");
inline const QString kPassword = QStringLiteral("password");
} // namespace user_field

// What the user page shows, with the ticks of its four lists.
struct UserEntry {
    QString personId;      // a new user's id is drawn again at save
    QString personName;
    QString password;      // as typed; blank when changing keeps the stored one
    QString groupId;
    QString groupName;
    QList<bool> functions;  // one per catalogue function, in id order
    QList<bool> queries;    // one per query item, in id order
    QStringList sites;      // the names of the ticked sites, in list order
    QStringList stores;     // the names of the ticked stores, in list order
};

// A user's four stored strings.
struct PermissionStrings {
    QString functionList;
    QString findList;
    QString gdList;
    QString kfList;
};

// The user and department changes of 用户管理. Checks run in the order the
// window's messages come; each write is one transaction that repeats the
// checks that other workstations could spoil. A database failure is a
// Failed outcome: nothing is written then.
class UserManagementStore {
public:
    UserManagementStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    // Checks the group and builds the four strings from the ticks. Reads
    // the stores (throws DbError).
    std::optional<common::Refusal> collectPermissions(const UserEntry& entry, PermissionStrings& strings);

    // Adds (adding) or changes the user; Saved carries the PersonID written.
    // A password is stored only as its hash; adding needs one, changing with
    // a blank one keeps the old. The superuser's own row is changed by him
    // alone: whoever else could set his password would be him.
    common::SaveOutcome saveUser(const UserEntry& entry, bool adding);
    // Deletes the user; the superuser stays.
    common::WriteOutcome deleteUser(const UserEntry& entry);

    // Adds (adding) or renames a department; Saved carries the GroupID.
    common::SaveOutcome saveDepartment(const QString& groupId, const QString& groupName, bool adding);
    // Why the department may not be deleted, before the user is asked.
    // Reads the database (throws DbError).
    std::optional<common::Refusal> checkDepartmentDeletion(const QString& groupId, const QString& groupName);
    // Deletes the department with all its users, in one transaction.
    common::WriteOutcome deleteDepartment(const QString& groupId, const QString& groupName);

    static inline const QString kNoGroup = QStringLiteral("组不能为空！");
    static inline const QString kNoSite = QStringLiteral("请选择该用户可以管理的工地！");
    static inline const QString kSiteWithComma = QStringLiteral("工地名称“%1”中含有逗号，请先在工地参数中修改！");
    static inline const QString kNoStore = QStringLiteral("请选择该用户可以管理的库房物资！");
    static inline const QString kNoUserName = QStringLiteral("用户姓名不能为空！");
    static inline const QString kNoNameToDelete = QStringLiteral("用户名不能为空！");
    static inline const QString kNameTooLong = QStringLiteral("用户姓名不能超过50个字符！");
    static inline const QString kNoPassword = QStringLiteral("用户密码不能为空！");
    static inline const QString kNameExists = QStringLiteral("该名称已经存在！");
    static inline const QString kSuperuserRename = QStringLiteral("超级用户Velkan用户名不能修改！");
    static inline const QString kSuperuserOwnAccount =
        QStringLiteral("超级用户Velkan的密码和权限只有Velkan本人可以修改！");
    static inline const QString kSuperuserDelete =
        QStringLiteral("该用户为超级用户，拥有完全权限，请不要删除，您可以重新设置密码以确保安全！");
    static inline const QString kUserGone = QStringLiteral("该用户已经不存在，请刷新后再试！");
    static inline const QString kGroupGone = QStringLiteral("该用户组已经不存在，请刷新后再试！");
    static inline const QString kUserIdsUsedUp = QStringLiteral("该组的用户编号已经用完，不能再添加用户！");
    static inline const QString kGroupIdsUsedUp = QStringLiteral("用户组编号已经用完，不能再添加用户组！");
    static inline const QString kNoGroupName = QStringLiteral("组名称不能为空！");
    static inline const QString kGroupNameTooLong = QStringLiteral("组名称不能超过50个字符！");
    static inline const QString kAdminGroup = QStringLiteral("系统中的管理员组不能删除！");
    static inline const QString kOwnGroup = QStringLiteral("当前用户不能删除自己所在组! ");
    static inline const QString kNoGroupId = QStringLiteral("组编号为空,不能删除!");
    static inline const QString kSuperuserInGroup = QStringLiteral("该组中有超级用户Velkan，不能删除！");

private:
    std::optional<common::Refusal> permitted() const;
    std::optional<common::Refusal> departmentDeletionRefusal(const QString& groupId, const QString& groupName);
    QString storedName(const QString& personId);
    bool anyStoreExists();

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace admin
