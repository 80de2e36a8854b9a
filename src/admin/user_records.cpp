#include "admin/user_records.h"

#include "common/session.h"
#include "platform/db/db.h"
#include "platform/secret.h"

namespace admin {

using platform::Db;
using platform::Rows;

namespace {

QString textOf(const Rows& rows, int row, const QString& column)
{
    return rows.value(row, column).toString();
}

QStringList comboEntries(const Rows& rows)
{
    QStringList entries;
    for (int i = 0; i < rows.size(); ++i)
        entries << rows.at(i, 0).toString() + QStringLiteral("  ") + rows.at(i, 1).toString();
    return entries;
}

QString permissionOrNo(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("No") : value.toString();
}

// Every position of the catalogue below the query items, or from them on.
QString allGranted(Db& db, bool queries)
{
    const QVariant count = db.scalar(queries ? QStringLiteral("SELECT COUNT(*) FROM 系统功能表 WHERE FunctionID >= 1101")
                                             : QStringLiteral("SELECT COUNT(*) FROM 系统功能表 WHERE FunctionID < 1101"));
    return QString(count.toInt(), u'1');
}

} // namespace

std::optional<UserRow> GetUserRow(Db& db, const QString& personId)
{
    db.ensureConnection();
    try {
        const Rows rows = db.query(QStringLiteral("SELECT PersonID, PersonName, GroupID, FunctionList, GdList, KfList, "
                                                  "Findlist FROM 用户表 WHERE PersonID = ?"),
                                   {personId});
        if (rows.isEmpty())
            return std::nullopt;
        return UserRow{textOf(rows, 0, "PersonID"), textOf(rows, 0, "PersonName"), textOf(rows, 0, "GroupID"),
                       textOf(rows, 0, "FunctionList"), textOf(rows, 0, "GdList"), textOf(rows, 0, "KfList"),
                       textOf(rows, 0, "Findlist")};
    } catch (const platform::DbError&) {
        return std::nullopt;
    }
}

std::optional<LoginPermissions> CheckLogin(Db& db, const QString& personId, const QString& password)
{
    db.ensureConnection();
    try {
        const Rows rows = db.query(
            QStringLiteral("SELECT PersonPassword, FunctionList, Findlist FROM 用户表 WHERE PersonID = ?"), {personId});
        if (rows.isEmpty() || !platform::verifyPassword(rows.at(0, 0).toString(), password))
            return std::nullopt;
        return LoginPermissions{permissionOrNo(rows.at(0, 1)), permissionOrNo(rows.at(0, 2))};
    } catch (const platform::DbError&) {
        return std::nullopt;
    }
}

QStringList userComboEntries(Db& db)
{
    try {
        return comboEntries(db.query(QStringLiteral("SELECT PersonID, PersonName FROM 用户表 ORDER BY PersonID")));
    } catch (const platform::DbError&) {
        return {};
    }
}

QStringList userComboEntriesOfDepartment(Db& db, const QString& groupName)
{
    db.ensureConnection();
    try {
        return comboEntries(db.query(QStringLiteral("SELECT u.PersonID, u.PersonName FROM 用户表 u "
                                                    "JOIN 部门表 d ON d.GroupID = u.GroupID "
                                                    "WHERE d.GroupName = ? ORDER BY u.PersonID"),
                                     {groupName}));
    } catch (const platform::DbError&) {
        return {};
    }
}

QStringList departmentNames(Db& db)
{
    db.ensureConnection();
    QStringList names;
    try {
        const Rows rows = db.query(QStringLiteral("SELECT GroupName FROM 部门表 ORDER BY GroupID"));
        for (int i = 0; i < rows.size(); ++i)
            names << rows.at(i, 0).toString();
    } catch (const platform::DbError&) {
    }
    return names;
}

bool hasUsers(Db& db)
{
    return !db.query(QStringLiteral("SELECT 1 FROM 用户表 LIMIT 1")).isEmpty();
}

QString nextPersonId(Db& db, const QString& groupId)
{
    const QString highest =
        db.scalar(QStringLiteral("SELECT MAX(PersonID) FROM 用户表 WHERE PersonID LIKE ? ESCAPE '!'"),
                  {platform::likeStartsWith(groupId)})
            .toString();
    const int serial = highest.isEmpty() ? 1 : highest.right(4).toInt() + 1;
    return groupId + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

QString nextGroupId(Db& db)
{
    const int highest = db.scalar(QStringLiteral("SELECT MAX(GroupID) FROM 部门表")).toString().toInt();
    return QStringLiteral("%1").arg(highest + 1, 2, 10, QLatin1Char('0'));
}

QString createFirstSuperuser(Db& db, const QString& password)
{
    const QString hash = platform::hashPassword(password);
    platform::Transaction tx(db);
    if (hasUsers(db))
        throw platform::DbError(QStringLiteral("系统中已经有用户，不能再创建首个管理员"));
    QString groupId =
        db.scalar(QStringLiteral("SELECT GroupID FROM 部门表 WHERE GroupName = ? ORDER BY GroupID LIMIT 1"),
                  {kAdminDepartment})
            .toString();
    if (groupId.isEmpty()) {
        groupId = nextGroupId(db);
        db.exec(QStringLiteral("INSERT INTO 部门表(GroupID, GroupName) VALUES (?, ?)"), {groupId, kAdminDepartment});
    }
    const QString personId = nextPersonId(db, groupId);
    db.exec(QStringLiteral("INSERT INTO 用户表(PersonID, PersonName, PersonPassword, GroupID, FunctionList, GdList, "
                           "KfList, Findlist) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {personId, common::Session::kSuperuserName, hash, groupId, allGranted(db, false), QString(""),
             QString(""), allGranted(db, true)});
    tx.commit();
    return personId;
}

} // namespace admin
