/*
 * Reads and writes the accounts, departments, function catalogue, sites and stores behind login
 * and user management, and converts between stored permission text and the ticks of the four
 * lists. The login reads go through common::readOr with an empty fallback, while the tree,
 * catalogue and name checks let a failure reach the caller. New ids combine the highest id still
 * stored with a counter row: the next functions only look, the draw functions advance the counter,
 * and rememberGivenIds must run before rows are deleted. Permission strings are positional, so the
 * id order of the catalogue and its split at 1101 must agree wherever they are used.
 */
#include "admin/user_records.h"

#include "common/read_or.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"
#include "platform/secret.h"

#include <algorithm>

namespace admin {

using platform::Db;
using platform::Rows;

namespace {

QString textOf(const Rows& rows, int row, const QString& column)
{
    return rows.value(row, column).toString();
}

// Reads by position, so the query must select the id first and the name second.
QStringList comboEntries(const Rows& rows)
{
    QStringList entries;
    for (int i = 0; i < rows.size(); ++i)
        entries << rows.at(i, 0).toString() + QStringLiteral("  ") + rows.at(i, 1).toString();
    return entries;
}

// NULL becomes "No", while an empty stored string stays empty. Neither holds a '1', so
// ticksFromPermissionString ticks nothing for both.
QString permissionOrNo(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("No") : value.toString();
}

// Every position of the catalogue below the query items, or from them on.
QString allGranted(Db& db, bool queries)
{
    // The split at 1101 must match LoadFunctionChoices, otherwise the string would be longer or
    // shorter than the list it belongs to.
    const QVariant count = db.scalar(queries ? QStringLiteral("SELECT COUNT(*) FROM 系统功能表 WHERE FunctionID >= 1101")
                                             : QStringLiteral("SELECT COUNT(*) FROM 系统功能表 WHERE FunctionID < 1101"));
    // One '1' per catalogue row: a count of 3 gives "111".
    return QString(count.toInt(), u'1');
}

// Shared by GetUserRow and CheckLogin, so that userRowOf finds each column it asks for by name.
const QString kUserColumns = QStringLiteral("PersonID, PersonName, GroupID, FunctionList, GdList, KfList, Findlist");

// Needs at least one row, so callers test for an empty result first. Columns are taken by name,
// which lets CheckLogin put PersonPassword in front without shifting them.
UserRow userRowOf(const Rows& rows)
{
    return UserRow{textOf(rows, 0, "PersonID"),     textOf(rows, 0, "PersonName"), textOf(rows, 0, "GroupID"),
                   textOf(rows, 0, "FunctionList"), textOf(rows, 0, "GdList"),     textOf(rows, 0, "KfList"),
                   textOf(rows, 0, "Findlist")};
}

} // namespace

std::optional<UserRow> GetUserRow(Db& db, const QString& personId)
{
    db.ensureConnection();
    // An unknown id and a failed read both end as nothing; the caller cannot tell them apart.
    return common::readOr(
        [&]() -> std::optional<UserRow> {
            const Rows rows =
                db.query(QStringLiteral("SELECT %1 FROM 用户表 WHERE PersonID = ?").arg(kUserColumns), {personId});
            if (rows.isEmpty())
                return std::nullopt;
            return userRowOf(rows);
        },
        std::nullopt);
}

std::optional<LoginPermissions> CheckLogin(Db& db, const QString& personId, const QString& password)
{
    db.ensureConnection();
    const Rows rows = common::readOr(
        [&] {
            return db.query(
                QStringLiteral("SELECT PersonPassword, %1 FROM 用户表 WHERE PersonID = ?").arg(kUserColumns),
                {personId});
        },
        Rows());
    // The empty test must come first, because the hash is read from row 0. An unknown id and a
    // wrong password give the same result.
    if (rows.isEmpty() || !platform::verifyPassword(rows.at(0, 0).toString(), password))
        return std::nullopt;
    // The two permission strings are taken from the raw values, since userRowOf turns NULL into an
    // empty string and the "No" could no longer be decided from it.
    return LoginPermissions{permissionOrNo(rows.value(0, QStringLiteral("FunctionList"))),
                            permissionOrNo(rows.value(0, QStringLiteral("Findlist"))), userRowOf(rows)};
}

QStringList userComboEntries(Db& db)
{
    return comboEntries(common::readOr(
        [&] { return db.query(QStringLiteral("SELECT PersonID, PersonName FROM 用户表 ORDER BY PersonID")); }, Rows()));
}

QStringList userComboEntriesOfDepartment(Db& db, const QString& groupName)
{
    db.ensureConnection();
    return comboEntries(common::readOr(
        [&] {
            // Matching goes by department name, so if two departments shared a name the users of
            // both would be listed.
            return db.query(QStringLiteral("SELECT u.PersonID, u.PersonName FROM 用户表 u "
                                           "JOIN 部门表 d ON d.GroupID = u.GroupID "
                                           "WHERE d.GroupName = ? ORDER BY u.PersonID"),
                            {groupName});
        },
        Rows()));
}

LoginLists loginLists(Db& db)
{
    db.ensureConnection();
    const Rows rows = common::readOr(
        [&] {
            // One statement fetches both lists; the leading 0 or 1 tells users from departments.
            // ORDER BY 1, 2 sorts by that tag and then by id, which gives each list its id order.
            return db.query(QStringLiteral("SELECT 0 AS 列表, PersonID, PersonName FROM 用户表 "
                                           "UNION ALL SELECT 1, GroupID, GroupName FROM 部门表 ORDER BY 1, 2"));
        },
        Rows());
    LoginLists lists;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i, 0).toInt() == 0)
            lists.users << rows.at(i, 1).toString() + QStringLiteral("  ") + rows.at(i, 2).toString();
        else
            lists.departments << rows.at(i, 2).toString();
    }
    return lists;
}

bool hasUsers(Db& db)
{
    // No fallback here: an empty result standing in for a failed read would look like a database
    // without users.
    return !db.query(QStringLiteral("SELECT 1 FROM 用户表 LIMIT 1")).isEmpty();
}

namespace {

// Ids once given are remembered in the number counter (a department's users
// under its GroupID, the departments under ''), so that a deleted user's or
// department's id never comes back: notices addressed by id would pass to
// whoever got it next.
const QString kUserIds = QStringLiteral("用户表");
const QString kGroupIds = QStringLiteral("部门表");

int highestStoredUserSerial(Db& db, const QString& groupId)
{
    // MAX compares text, which agrees with number order because the serials are zero-padded to
    // four digits. For department "01" a highest id of "010007" gives 7; with no users the result
    // is 0.
    const QString highest =
        db.scalar(QStringLiteral("SELECT MAX(PersonID) FROM 用户表 WHERE PersonID LIKE ? ESCAPE '!'"),
                  {platform::likeStartsWith(groupId)})
            .toString();
    return highest.isEmpty() ? 0 : highest.right(4).toInt();
}

int highestStoredGroup(Db& db)
{
    // Two-digit padding makes the text maximum the numeric one as well. With no departments the
    // empty text converts to 0.
    return db.scalar(QStringLiteral("SELECT MAX(GroupID) FROM 部门表")).toString().toInt();
}

QString idColumn(const QString& table)
{
    return table == kUserIds ? QStringLiteral("PersonID") : QStringLiteral("GroupID");
}

// The counter row is found by table name, id column and key; the key sits in the column 日期.
// COALESCE maps a NULL key to '', the row the departments use. Without a row the result is 0.
int lastGivenSerial(Db& db, const QString& table, const QString& key)
{
    return db.scalar(QStringLiteral("SELECT 序号 FROM 编号计数表 WHERE 表名 = ? AND 编号列 = ? AND 日期 = COALESCE(?, '')"),
                     {table, idColumn(table), key})
        .toInt();
}

// Takes the serial after both the counter and the stored ids; inside the
// saving transaction, which holds the counter row until it ends.
int drawSerial(Db& db, const QString& table, const QString& key, int highestStored)
{
    // Without a counter row the serial is the highest stored plus 1. With one, the larger of the
    // two is raised by 1: counter 7 and stored 5 give 8, counter 3 and stored 5 give 6. The casts
    // keep the comparison numeric, and the conflict clause needs a unique key over the three named
    // columns.
    return db.scalar(QStringLiteral("INSERT INTO 编号计数表(表名, 编号列, 日期, 序号) VALUES (?, ?, COALESCE(?, ''), ?) "
                                    "ON CONFLICT (表名, 编号列, 日期) DO UPDATE SET 序号 = "
                                    "CASE WHEN 编号计数表.序号 > CAST(? AS INTEGER) THEN 编号计数表.序号 "
                                    "ELSE CAST(? AS INTEGER) END + 1 RETURNING 序号"),
                     {table, idColumn(table), key, highestStored + 1, highestStored, highestStored})
        .toInt();
}

// Ids given before the counter knew them (or written by hand) are
// remembered when they go, so that the counter never falls below them.
void rememberSerial(Db& db, const QString& table, const QString& key, int highestStored)
{
    // Same maximum as drawSerial but without the + 1, since no id is given out: counter 3 and
    // stored 5 become 5, counter 7 and stored 5 stay 7. Repeating it changes nothing.
    db.exec(QStringLiteral("INSERT INTO 编号计数表(表名, 编号列, 日期, 序号) VALUES (?, ?, COALESCE(?, ''), ?) "
                           "ON CONFLICT (表名, 编号列, 日期) DO UPDATE SET 序号 = "
                           "CASE WHEN 编号计数表.序号 > CAST(? AS INTEGER) THEN 编号计数表.序号 "
                           "ELSE CAST(? AS INTEGER) END"),
            {table, idColumn(table), key, highestStored, highestStored, highestStored});
}

QString personIdOf(const QString& groupId, int serial)
{
    // A fifth digit would break the fixed width on which the text maximum and right(4) in
    // highestStoredUserSerial depend.
    if (serial > 9999)
        return {};
    // Department "01" with serial 8 gives "010008".
    return groupId + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

QString groupIdOf(int serial)
{
    // "100" would sort below "99" as text, so highestStoredGroup would no longer find the highest
    // id.
    if (serial > 99)
        return {};
    return QStringLiteral("%1").arg(serial, 2, 10, QLatin1Char('0'));
}

} // namespace

QString nextPersonId(Db& db, const QString& groupId)
{
    // Both sources count: if "010005" is the highest id stored but the counter stands at 7, the
    // result is "010008". The counter covers deleted users, the stored ids cover users the counter
    // never saw.
    return personIdOf(groupId, std::max(highestStoredUserSerial(db, groupId), lastGivenSerial(db, kUserIds, groupId))
                                   + 1);
}

QString drawPersonId(Db& db, const QString& groupId)
{
    // Follows the same rule as nextPersonId but writes the counter, so the id can differ from the
    // one shown earlier if another was drawn in between.
    return personIdOf(groupId, drawSerial(db, kUserIds, groupId, highestStoredUserSerial(db, groupId)));
}

QString nextGroupId(Db& db)
{
    return groupIdOf(std::max(highestStoredGroup(db), lastGivenSerial(db, kGroupIds, QString())) + 1);
}

QString drawGroupId(Db& db)
{
    return groupIdOf(drawSerial(db, kGroupIds, QString(), highestStoredGroup(db)));
}

void rememberGivenIds(Db& db, const QString& groupId)
{
    // Reads the highest ids from the rows themselves, so after the delete it would miss the very
    // id that has to be kept.
    rememberSerial(db, kUserIds, groupId, highestStoredUserSerial(db, groupId));
    rememberSerial(db, kGroupIds, QString(), highestStoredGroup(db));
}

QList<DepartmentNode> departmentTree(Db& db)
{
    db.ensureConnection();
    QList<DepartmentNode> tree;
    const Rows departments = db.query(QStringLiteral("SELECT GroupID, GroupName FROM 部门表 ORDER BY GroupID"));
    for (int i = 0; i < departments.size(); ++i)
        tree.append({departments.at(i, 0).toString(), departments.at(i, 1).toString(), {}});
    // One query for all users, sorted into their departments in memory.
    const Rows users = db.query(QStringLiteral("SELECT u.PersonID, u.PersonName, u.GroupID FROM 用户表 u "
                                               "JOIN 部门表 d ON d.GroupID = u.GroupID ORDER BY u.PersonID"));
    for (int i = 0; i < users.size(); ++i) {
        const QString groupId = users.at(i, 2).toString();
        // Users arrive in PersonID order, so appending keeps each department's list sorted. A
        // department without users stays in the tree with an empty list.
        for (DepartmentNode& department : tree) {
            if (department.groupId == groupId) {
                department.users.append({users.at(i, 0).toString(), users.at(i, 1).toString()});
                break;
            }
        }
    }
    return tree;
}

CatalogueChoices LoadFunctionChoices(Db& db)
{
    CatalogueChoices choices;
    const Rows rows = db.query(QStringLiteral("SELECT FunctionID, FunctionName FROM 系统功能表 ORDER BY FunctionID"));
    for (int i = 0; i < rows.size(); ++i) {
        // Position in the list decides which character of a stored string belongs to an entry, so
        // a catalogue row inserted between existing ids shifts the meaning of the characters after
        // it. Id 1100 is still a function, 1101 is the first query item.
        QStringList& list = rows.at(i, 0).toInt() >= 1101 ? choices.queries : choices.functions;
        list << rows.at(i, 1).toString();
    }
    return choices;
}

QStringList LoadSiteChoices(Db& db)
{
    QStringList sites;
    // A site whose 完结标志 is no longer 1 has no entry here, so LoadUserTicks cannot tick it even
    // when the user's stored list names it.
    const Rows rows = db.query(QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE 完结标志 = 1 ORDER BY 工地编号"));
    for (int i = 0; i < rows.size(); ++i)
        sites << rows.at(i, 0).toString();
    return sites;
}

QStringList LoadWarehouseChoices(Db& db)
{
    QStringList stores;
    const Rows rows = db.query(QStringLiteral("SELECT 名称 FROM 库房信息表 ORDER BY 编号"));
    for (int i = 0; i < rows.size(); ++i)
        stores << rows.at(i, 0).toString();
    return stores;
}

std::optional<int> WarehouseIdByName(Db& db, const QString& name)
{
    const QVariant id =
        db.scalar(QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ? ORDER BY 编号 LIMIT 1"), {name});
    // Checked before the conversion, because toInt would turn a missing store into number 0.
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toInt();
}

QString WarehouseNameById(Db& db, int id)
{
    return db.scalar(QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE 编号 = ?"), {id}).toString();
}

QString permissionString(const QList<bool>& ticks)
{
    QString text;
    text.reserve(ticks.size());
    // Ticks true, false, true give "101".
    for (bool ticked : ticks)
        text += ticked ? u'1' : u'0';
    return text;
}

QList<bool> ticksFromPermissionString(const QString& permissions, int count)
{
    QList<bool> ticks(count, false);
    // Both bounds are needed, as the stored string may be shorter or longer than the list: "101"
    // with a count of 5 ticks entries 0 and 2 and leaves the last three unticked.
    for (int i = 0; i < count && i < permissions.size(); ++i)
        ticks[i] = permissions.at(i) == u'1';
    return ticks;
}

// "A" and "B" give "A,B,", and no items give an empty text. An item must not contain a comma
// itself, since reading splits at each one.
QString commaList(const QStringList& items)
{
    QString text;
    for (const QString& item : items)
        text += item + u',';
    return text;
}

QList<bool> ticksFromCommaList(const QString& list, const QStringList& entries)
{
    QList<bool> ticks(entries.size(), false);
    // "A,B," splits into "A", "B" and an empty rest. Even an empty text yields one element, so
    // removeLast has something to remove.
    QStringList items = list.split(u',');
    items.removeLast();  // the text after the last comma is no item
    for (const QString& item : items) {
        const qsizetype at = entries.indexOf(item);
        if (at >= 0)
            ticks[at] = true;
    }
    return ticks;
}

UserPermissionTicks LoadUserTicks(Db& db, const QString& personId, const CatalogueChoices& catalogue,
                                  const QStringList& sites, const QStringList& stores)
{
    db.ensureConnection();
    // Sized to the choices before the read, so an unknown user also gets lists that match the
    // entries one to one.
    UserPermissionTicks ticks{QList<bool>(catalogue.functions.size(), false),
                              QList<bool>(catalogue.queries.size(), false), QList<bool>(sites.size(), false),
                              QList<bool>(stores.size(), false)};
    const Rows rows = db.query(
        QStringLiteral("SELECT FunctionList, GdList, KfList, Findlist FROM 用户表 WHERE PersonID = ?"), {personId});
    if (rows.isEmpty())
        return ticks;
    ticks.functions = ticksFromPermissionString(rows.at(0, 0).toString(), int(catalogue.functions.size()));
    ticks.sites = ticksFromCommaList(rows.at(0, 1).toString(), sites);
    // Stores are kept by number: an entry is ticked by the name its number
    // has now; a number whose store is gone ticks nothing.
    QStringList storedNames;
    QStringList items = rows.at(0, 2).toString().split(u',');
    items.removeLast();  // the text after the last comma is no item
    for (const QString& item : items) {
        bool isNumber = false;
        const int number = item.toInt(&isNumber);
        // Text that is no number is skipped without a query; each number costs one lookup.
        const QString name = isNumber ? WarehouseNameById(db, number) : QString();
        if (!name.isEmpty())
            storedNames << name;
    }
    // The names go back through the comma form to reuse the site matching. With "3,9," where 3 is
    // now called "A" and 9 is gone, the list becomes "A," and only "A" is ticked. If stores share
    // a name, the first entry is ticked.
    ticks.stores = ticksFromCommaList(commaList(storedNames), stores);
    // Findlist is the fourth column selected, although queries come second in the result struct.
    ticks.queries = ticksFromPermissionString(rows.at(0, 3).toString(), int(catalogue.queries.size()));
    return ticks;
}

bool UserNameExists(Db& db, const QString& name, const QString& exceptPersonId)
{
    const Rows rows = db.query(QStringLiteral("SELECT PersonID FROM 用户表 WHERE PersonName = ? ORDER BY PersonID"),
                               {name});
    // Looks through all matches, because the excepted account may be only one of several with the
    // name. With the default empty exception, any stored id counts as another account.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i, 0).toString() != exceptPersonId)
            return true;
    }
    return false;
}

bool DepartmentExists(Db& db, const QString& name, const QString& exceptGroupId)
{
    const Rows rows = db.query(QStringLiteral("SELECT GroupID FROM 部门表 WHERE GroupName = ? ORDER BY GroupID"),
                               {name});
    // Works as in UserNameExists: renaming a department to its own present name is no clash.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i, 0).toString() != exceptGroupId)
            return true;
    }
    return false;
}

common::SaveOutcome createFirstSuperuser(Db& db, const QString& password)
{
    // Hashed before the transaction opens, so that it is not held open for the hashing.
    const QString hash = platform::hashPassword(password);
    return common::saveInTransaction(db, [&] {
        // Nobody is logged in on the first run: the empty database is the right.
        common::ensureRight(db, common::Session(), common::rights::kFirstSuperuser, common::StoreAction::Register);
        QString groupId =
            db.scalar(QStringLiteral("SELECT GroupID FROM 部门表 WHERE GroupName = ? ORDER BY GroupID LIMIT 1"),
                      {kAdminDepartment})
                .toString();
        // An administrators' department that already exists is reused; otherwise one is created in
        // the same transaction, so a failed user insert leaves no department behind.
        if (groupId.isEmpty()) {
            groupId = nextGroupId(db);
            db.exec(QStringLiteral("INSERT INTO 部门表(GroupID, GroupName) VALUES (?, ?)"), {groupId, kAdminDepartment});
        }
        // The department row needs its id first, as the PersonID is built from it. With empty
        // tables and no counter rows this gives department "01" and user "010001". The counter is
        // not advanced; later draws see this user through the stored ids.
        const QString personId = nextPersonId(db, groupId);
        db.exec(QStringLiteral("INSERT INTO 用户表(PersonID, PersonName, PersonPassword, GroupID, FunctionList, GdList, "
                               "KfList, Findlist) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {personId, common::Session::kSuperuserName, hash, groupId, allGranted(db, false), QString(""),
                 QString(""), allGranted(db, true)});
        return common::SaveOutcome::done(personId);
    });
}

} // namespace admin
