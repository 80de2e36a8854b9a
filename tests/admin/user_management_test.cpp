/*
 * Tests user and department management from the store up to the window. A user's rights are kept
 * as strings: one 0 or 1 per function and per query, and comma-ended lists of site names and store
 * numbers; the tests turn ticks into these strings and back. Further tests cover what a save or
 * deletion refuses, the special protection of the superuser, and ids that are not given out twice.
 * The window tests work on the same fixture by tree keys and action names, with a scripted
 * prompter answering the questions. Most tests act as the superuser; those about missing rights
 * change both name and function list, because his name alone grants everything.
 */
#include "admin/admin_windows.h"
#include "admin/user_management_store.h"
#include "admin/user_management_window.h"
#include "admin/user_records.h"
#include "ui/window_registry.h"
#include "common/session.h"
#include "platform/secret.h"
#include "scripted_prompter.h"
#include "user_input.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using admin::UserEntry;
using admin::UserManagementStore;
using platform::Db;

namespace {

// Two departments, the superuser and one clerk; three sites (the second
// finished) and three stores.
void addFixture(Db& db)
{
    db.exec("INSERT INTO 部门表(GroupID, GroupName) VALUES ('01', '管理员'), ('02', '材料部'), ('03', '财务部')");
    const QString insert = "INSERT INTO 用户表(PersonID, PersonName, PersonPassword, GroupID, FunctionList, GdList, "
                           "KfList, Findlist) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    // The superuser has every function and query, and belongs to 01, the administrators'
    // department.
    db.exec(insert, {"010001", "Velkan", platform::hashPassword("root"), "01", QString(166, '1'), "一号工地,",
                     "1,", QString(27, '1')});
    // Deliberately untidy data: a function list of four characters, a finished site between two
    // open ones, store 9 that does not exist, a store entry that is no number, and "No" instead of
    // a query string.
    db.exec(insert, {"020001", "张三", platform::hashPassword("old pw"), "02", "0101", "三号工地,已完工地,一号工地,",
                     "5,9,abc,1,", "No"});
    db.exec(insert, {"030001", "李四", platform::hashPassword("x"), "03", "1", "一号工地,", "1,", "1"});
    // The flag is 1 for a site still open and 0 for a finished one, so the choice lists offer 一号工地
    // and 三号工地.
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 完结标志) VALUES (1, '一号工地', 1), (2, '已完工地', 0), "
            "(3, '三号工地', 1)");
    // The numbers skip from 2 to 5, so a list that stored positions instead of store numbers would
    // show: 五库 is third but has number 5.
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '主库'), (2, '二库'), (5, '五库')");
}

common::Session administrator(const QString& functions = QString(166, '1'))
{
    common::Session session;
    session.personId = "010001";
    session.personName = "Velkan";
    session.groupId = "01";
    session.functionList = functions;
    return session;
}

QList<bool> ticksOf(const QString& pattern)
{
    QList<bool> ticks;
    // Any character other than 1 counts as unticked.
    for (QChar c : pattern)
        ticks << (c == '1');
    return ticks;
}

QString patternOf(const QList<bool>& ticks)
{
    // Goes through the production function, so the expected strings have the same format as the
    // saved ones.
    return admin::permissionString(ticks);
}

// A new user of 材料部 with every check passing.
UserEntry newClerk()
{
    UserEntry entry;
    entry.personId = "020002";
    entry.personName = "王五";
    entry.password = "pw 1";
    entry.groupId = "02";
    entry.groupName = "材料部";
    entry.functions = ticksOf(QString(166, '0'));
    entry.queries = ticksOf(QString(27, '0'));
    // Sites and stores are given by name, as in the lists on screen. Sites are saved by name,
    // stores by their number.
    entry.sites = {"一号工地"};
    entry.stores = {"主库"};
    return entry;
}

// 张三 as the window shows him after a click: no password typed.
UserEntry storedClerk()
{
    // Only id, name and password differ from the new clerk. The ticks, site and store are not
    // those in the database, so a save that goes through visibly replaces 张三's lists.
    UserEntry entry = newClerk();
    entry.personId = "020001";
    entry.personName = "张三";
    entry.password.clear();
    return entry;
}

QString stored(Db& db, const QString& column, const QString& personId)
{
    // A column name cannot be bound, so it is put into the statement text; the callers pass fixed
    // names. A NULL comes back as an empty string.
    return db.scalar(QString("SELECT %1 FROM 用户表 WHERE PersonID = ?").arg(column), {personId}).toString();
}

int count(Db& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toInt();
}

template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

QTreeWidgetItem* treeNode(QWidget& window, const QString& key)
{
    QTreeWidget* tree = child<QTreeWidget>(window, "Tree");
    // Walks the whole tree, so users below a department are found like the departments themselves.
    // The key is "bh" followed by the id: bh03 for a department, bh020001 for a user.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    }
    qFatal("no node %s", qPrintable(key));
    // Not reached, since qFatal ends the program; it only gives the function a return on every
    // path.
    return nullptr;
}

void click(QWidget& window, const QString& key)
{
    QTreeWidget* tree = child<QTreeWidget>(window, "Tree");
    // Sends the signal that a click causes, without moving the mouse or the tree's current item.
    Q_EMIT tree->itemClicked(treeNode(window, key), 0);
}

void press(QWidget& window, const QString& action)
{
    child<QAction>(window, action)->trigger();
}

QString checked(QWidget& window, const QString& list)
{
    QListWidget* widget = child<QListWidget>(window, list);
    // One character per row of the list, 1 for checked: with three stores, "101" means the first
    // and the third.
    QString out;
    for (int i = 0; i < widget->count(); ++i)
        out += widget->item(i)->checkState() == Qt::Checked ? '1' : '0';
    return out;
}

} // namespace

class UserManagementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ticksBecomeStringsAndComeBack_data();
    void ticksBecomeStringsAndComeBack();
    void storedStringsTickTheLists_data();
    void storedStringsTickTheLists();
    void refusedSaveWritesNothing_data();
    void refusedSaveWritesNothing();
    void passwordIsHashedAndBlankKeepsIt();
    void newUserTakesTheNextFreeId();
    void superuserIsNeverDeleted();
    void onlyTheSuperuserChangesHisAccount_data();
    void onlyTheSuperuserChangesHisAccount();
    void deletedIdsAreNeverGivenAgainAndTakeTheirNotices();
    void departmentRefusals_data();
    void departmentRefusals();
    void departmentGoesWithItsUsersOnly();
    void departmentNamesStayUnique();
    void windowEditsAUserAndGoesOnAdding();
    void clerkIsAddedWhereNoStoreExists();
    void windowDeletesAGroupAfterAsking();
    void tickOptionsActEveryTimeTheyAreChosen();
    void registryOpensTheWindowsByName();
};

void UserManagementTest::ticksBecomeStringsAndComeBack_data()
{
    QTest::addColumn<QList<int>>("functions");  // ticked positions, from 1
    QTest::addColumn<QList<int>>("queries");
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<QStringList>("stores");
    QTest::addColumn<QString>("gdList");
    QTest::addColumn<QString>("kfList");

    // 五库 is the third choice but is saved as "5,": the store's number, not its place in the list.
    QTest::newRow("second and fifth") << QList<int>{2, 5} << QList<int>{1} << QStringList{"一号工地"}
                                      << QStringList{"五库"} << "一号工地," << "5,";
    QTest::newRow("nothing but a site and a store") << QList<int>{} << QList<int>{} << QStringList{"三号工地"}
                                                    << QStringList{"主库"} << "三号工地," << "1,";
    // The ends of both lists, where counting off by one would lose a tick or run past the end.
    QTest::newRow("first and last of each") << QList<int>{1, 166} << QList<int>{1, 27}
                                            << QStringList{"一号工地", "三号工地"} << QStringList{"主库", "五库"}
                                            << "一号工地,三号工地," << "1,5,";
}

void UserManagementTest::ticksBecomeStringsAndComeBack()
{
    QFETCH(QList<int>, functions);
    QFETCH(QList<int>, queries);
    QFETCH(QStringList, sites);
    QFETCH(QStringList, stores);
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    const common::Session session = administrator();

    UserEntry entry = storedClerk();
    // Positions count from 1 and the list from 0, so function 166 is entry 165.
    for (int position : functions)
        entry.functions[position - 1] = true;
    for (int position : queries)
        entry.queries[position - 1] = true;
    entry.sites = sites;
    entry.stores = stores;
    const common::SaveOutcome saved = UserManagementStore(t.db(), session).saveUser(entry, false);
    QVERIFY(saved.saved());

    const QString functionList = stored(t.db(), "FunctionList", "020001");
    // The string has a character for every function, even when few or none are ticked, because a
    // function is found by its place in it.
    QCOMPARE(functionList.size(), 166);
    QCOMPARE(functionList, patternOf(entry.functions));
    QCOMPARE(stored(t.db(), "Findlist", "020001"), patternOf(entry.queries));
    QTEST(stored(t.db(), "GdList", "020001"), "gdList");
    QTEST(stored(t.db(), "KfList", "020001"), "kfList");

    // The stored strings are read back against the choice lists, as they mean nothing without the
    // order of those lists.
    const admin::CatalogueChoices catalogue = admin::LoadFunctionChoices(t.db());
    const QStringList siteChoices = admin::LoadSiteChoices(t.db());
    const QStringList storeChoices = admin::LoadWarehouseChoices(t.db());
    const admin::UserPermissionTicks back =
        admin::LoadUserTicks(t.db(), "020001", catalogue, siteChoices, storeChoices);
    QCOMPARE(back.functions, entry.functions);
    QCOMPARE(back.queries, entry.queries);
    QStringList sitesBack, storesBack;
    // Tick i belongs to choice i. The names come out in the order of the choices, so the data rows
    // must list them in that order too.
    for (int i = 0; i < siteChoices.size(); ++i)
        if (back.sites.at(i))
            sitesBack << siteChoices.at(i);
    for (int i = 0; i < storeChoices.size(); ++i)
        if (back.stores.at(i))
            storesBack << storeChoices.at(i);
    QCOMPARE(sitesBack, sites);
    QCOMPARE(storesBack, stores);
}

void UserManagementTest::storedStringsTickTheLists_data()
{
    QTest::addColumn<QString>("functionList");
    QTest::addColumn<QString>("gdList");
    QTest::addColumn<QString>("kfList");
    QTest::addColumn<QString>("functions");  // ticks of a 4-entry list
    QTest::addColumn<QString>("sites");      // of 一号工地, 三号工地
    QTest::addColumn<QString>("stores");     // of 主库, 二库, 五库

    QTest::newRow("No ticks nothing") << "No" << "" << "" << "0000" << "00" << "000";
    QTest::newRow("empty and zeros") << "0000" << "," << ",," << "0000" << "00" << "000";
    // Characters beyond the end of the list are ignored: seven 1s on a list of four give four
    // ticks.
    QTest::newRow("longer than the list") << "1111111" << "三号工地," << "2," << "1111" << "01" << "010";
    // Functions past the end of the stored string are unticked: "01" on four entries gives 0100.
    QTest::newRow("shorter than the list") << "01" << "一号工地,三号工地," << "1,2,5," << "0100" << "11" << "111";
    // The x is not a 1, so it ticks nothing but still takes the first place. The finished site has
    // no choice to tick and is skipped without disturbing its neighbours.
    QTest::newRow("finished site between two") << "x1" << "三号工地,已完工地,一号工地," << "5," << "0100" << "11"
                                               << "001";
    // An entry counts only with its comma, so "5,1" ticks store 5 and not store 1.
    QTest::newRow("last name without its comma") << "" << "一号工地,三号工地" << "5,1" << "0000" << "10" << "001";
    // Store 9 does not exist and "abc" is no number; both are passed over, and the 2 after them
    // still ticks the second store.
    QTest::newRow("deleted store and no number") << "" << "" << "9,abc,2," << "0000" << "00" << "010";
    // Blanks are part of a stored site name here, so neither entry equals its choice.
    QTest::newRow("names compared exactly") << "" << " 一号工地,三号工地 ," << "" << "0000" << "00" << "000";
}

void UserManagementTest::storedStringsTickTheLists()
{
    QFETCH(QString, functionList);
    QFETCH(QString, gdList);
    QFETCH(QString, kfList);
    TestDb t;
    addFixture(t.db());
    // The site list written as it is, as an older database holds it: a
    // bound text loses the blanks at its ends.
    t->exec(QStringLiteral("UPDATE 用户表 SET FunctionList = ?, GdList = '%1', KfList = ? WHERE PersonID = '020001'")
                .arg(gdList),
            {functionList, kfList});
    // Four made-up functions and no queries keep the expected strings short; the names themselves
    // do not matter, only how many there are.
    const admin::CatalogueChoices catalogue{{"a", "b", "c", "d"}, {}};
    const admin::UserPermissionTicks ticks = admin::LoadUserTicks(
        t.db(), "020001", catalogue, admin::LoadSiteChoices(t.db()), admin::LoadWarehouseChoices(t.db()));
    QTEST(patternOf(ticks.functions), "functions");
    QTEST(patternOf(ticks.sites), "sites");
    QTEST(patternOf(ticks.stores), "stores");

    // An unknown id gives a full-length list without ticks, not an empty one, so a caller can
    // still go through it by index.
    const admin::UserPermissionTicks nobody = admin::LoadUserTicks(
        t.db(), "099999", catalogue, admin::LoadSiteChoices(t.db()), admin::LoadWarehouseChoices(t.db()));
    QCOMPARE(patternOf(nobody.functions), QString("0000"));
}

void UserManagementTest::refusedSaveWritesNothing_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");

    QTest::newRow("no function right") << true << "no right" << QStringLiteral("您没有用户及权限设置的权限！");
    // This entry also lacks a name, a password, sites and stores, so the message shows that the
    // group is checked before them.
    QTest::newRow("group first of all") << true << "no group" << UserManagementStore::kNoGroup;
    QTest::newRow("no site") << true << "no site" << UserManagementStore::kNoSite;
    // In the stored list a comma ends an entry, so the name 甲,乙 would be read back as two sites.
    QTest::newRow("site with a comma") << true << "comma site" << UserManagementStore::kSiteWithComma.arg("甲,乙");
    // A store name that is not in 库房信息表 has no number to save, so it cannot count as a chosen
    // store.
    QTest::newRow("store gone") << true << "gone store" << UserManagementStore::kNoStore;
    QTest::newRow("blank name") << true << "blank name" << UserManagementStore::kNoUserName;
    QTest::newRow("long name") << true << "long name" << UserManagementStore::kNameTooLong;
    QTest::newRow("new without password") << true << "blank password" << UserManagementStore::kNoPassword;
    // Names are unique over all departments: the new clerk is in 02 and 李四 is in 03.
    QTest::newRow("name of another department") << true << "李四" << UserManagementStore::kNameExists;
    QTest::newRow("superuser's name") << true << "Velkan" << UserManagementStore::kNameExists;
    // The same check when changing: 020001 may not take the name of 030001.
    QTest::newRow("rename to a taken name") << false << "李四" << UserManagementStore::kNameExists;
    QTest::newRow("rename the superuser") << false << "superuser" << UserManagementStore::kSuperuserRename;
    // The id 020009 is not in the table. A change must then be refused and not create the user.
    QTest::newRow("user deleted meanwhile") << false << "gone user" << UserManagementStore::kUserGone;
}

void UserManagementTest::refusedSaveWritesNothing()
{
    QFETCH(bool, adding);
    QFETCH(QString, change);
    QFETCH(QString, message);
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    common::Session session = administrator();

    // Both starting entries would be accepted, so the one change made below is what causes the
    // refusal.
    UserEntry entry = adding ? newClerk() : storedClerk();
    if (change == "no right") {
        // The superuser holds every function: a missing one is another user's.
        session.personName = "李四";
        // The 0 is in third place, and function 3 is 用户及权限设置, the right that saving a user needs.
        session.functionList = "11011";
    }
    else if (change == "no group")
        entry = UserEntry{entry.personId, "", "", entry.groupId, " ", {}, {}, {}, {}};
    else if (change == "no site")
        entry.sites.clear();
    else if (change == "comma site")
        entry.sites = {"一号工地", "甲,乙"};
    else if (change == "gone store")
        entry.stores = {"拆掉的库"};
    else if (change == "blank name")
        entry.personName = "  ";
    else if (change == "long name")
        entry.personName = QString(51, u'名');
    else if (change == "blank password")
        entry.password = "   ";
    else if (change == "superuser") {
        // The id makes this the superuser's account; the new name is free, so the refusal is not
        // about a clash.
        entry.personId = "010001";
        entry.personName = "Velkan2";
    } else if (change == "gone user")
        entry.personId = "020009";
    else
        entry.personName = change;

    const common::SaveOutcome result = UserManagementStore(t.db(), session).saveUser(entry, adding);
    QCOMPARE(int(result.status), int(common::SaveOutcome::Status::Refused));
    QCOMPARE(result.refusal.message, message);
    QVERIFY(!t->inTransaction());
    // Three users as in the fixture: no refused entry was added.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 用户表"), 3);
    QCOMPARE(stored(t.db(), "PersonName", "010001"), QString("Velkan"));
    QCOMPARE(stored(t.db(), "PersonName", "020001"), QString("张三"));
    // The entry carries other sites than the stored list, so a write that slipped through would
    // change this value.
    QCOMPARE(stored(t.db(), "GdList", "020001"), QString("三号工地,已完工地,一号工地,"));
}

void UserManagementTest::passwordIsHashedAndBlankKeepsIt()
{
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    const common::Session session = administrator();
    UserManagementStore store(t.db(), session);

    // A change with a blank password field keeps the old password.
    UserEntry entry = storedClerk();
    entry.password = "  ";
    // Changes a tick as well, to show that the save itself went through while the password stayed.
    // Index 2 is the third function, hence 0010 below.
    entry.functions[2] = true;
    QVERIFY(store.saveUser(entry, false).saved());
    QCOMPARE(stored(t.db(), "FunctionList", "020001").left(4), QString("0010"));
    QVERIFY(admin::CheckLogin(t.db(), "020001", "old pw"));

    // A typed one replaces it; blanks around it are dropped, as at login.
    entry.password = " new pw ";
    QVERIFY(store.saveUser(entry, false).saved());
    const QString hash = stored(t.db(), "PersonPassword", "020001");
    // The stored value must not contain the password as typed.
    QVERIFY(!hash.contains("new pw"));
    QVERIFY(admin::CheckLogin(t.db(), "020001", "new pw"));
    QVERIFY(!admin::CheckLogin(t.db(), "020001", "old pw"));

    // The superuser's password and ticks may change, his name not.
    UserEntry root = storedClerk();
    root.personId = "010001";
    root.personName = " Velkan ";
    root.password = "root 2";
    // Trimmed, the name equals the stored one, so this does not count as renaming him.
    QVERIFY(store.saveUser(root, false).saved());
    QVERIFY(admin::CheckLogin(t.db(), "010001", "root 2"));
    QCOMPARE(stored(t.db(), "PersonName", "010001"), QString("Velkan"));
}

void UserManagementTest::newUserTakesTheNextFreeId()
{
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    const common::Session session = administrator();
    UserManagementStore store(t.db(), session);

    // Another workstation took the id shown at "添加" meanwhile.
    UserEntry first = newClerk();
    // The first save takes 020002, the id that the second entry below also carries.
    const common::SaveOutcome saved = store.saveUser(first, true);
    QVERIFY(saved.saved());
    QCOMPARE(saved.number, QString("020002"));
    UserEntry second = newClerk();
    // The name must differ, as a second 王五 would be refused before the id came into question.
    second.personName = "赵六";
    // The id in the entry is taken by now, so the save picks the next free one and returns it. The
    // caller has to use the returned number and not the one it sent.
    QCOMPARE(store.saveUser(second, true).number, QString("020003"));

    // These lines read the row under the new id, so the whole entry was stored there and not under
    // 020002.
    QCOMPARE(stored(t.db(), "GroupID", "020003"), QString("02"));
    QCOMPARE(stored(t.db(), "GdList", "020003"), QString("一号工地,"));
    QCOMPARE(stored(t.db(), "KfList", "020003"), QString("1,"));
    QVERIFY(admin::CheckLogin(t.db(), "020003", "pw 1"));
}

void UserManagementTest::superuserIsNeverDeleted()
{
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    const common::Session session = administrator();
    UserManagementStore store(t.db(), session);

    UserEntry root = storedClerk();
    root.personId = "010001";
    root.personName = "Velkan";
    QCOMPARE(store.deleteUser(root).refusal.message, UserManagementStore::kSuperuserDelete);
    // The id decides, whatever the name field was changed to.
    root.personName = "别人";
    QCOMPARE(store.deleteUser(root).refusal.message, UserManagementStore::kSuperuserDelete);
    // Checked by name too: the changed name in the entry was not written to his row.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 用户表 WHERE PersonName = 'Velkan'"), 1);

    UserEntry clerk = storedClerk();
    // A blank name stops the deletion even though the id is filled in.
    clerk.personName.clear();
    QCOMPARE(store.deleteUser(clerk).refusal.message, UserManagementStore::kNoNameToDelete);
    // The list ends after two functions, so the third, the user-management right, is missing. The
    // name is changed too, as the superuser's name would grant it.
    common::Session clerkSession = administrator("11");
    clerkSession.personName = "李四";
    QCOMPARE(UserManagementStore(t.db(), clerkSession).deleteUser(storedClerk()).refusal.message,
             QStringLiteral("您没有用户及权限设置的权限！"));
    // None of the four refused attempts removed a row.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 用户表"), 3);

    QVERIFY(store.deleteUser(storedClerk()).ok);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 用户表 WHERE PersonID = '020001'"), 0);
}

void UserManagementTest::onlyTheSuperuserChangesHisAccount_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("fewerTicks");
    // The two kinds of change are tried singly and together, so neither can hide behind the
    // refusal of the other.
    QTest::newRow("his password") << "mine now" << false;
    QTest::newRow("his ticks") << "" << true;
    QTest::newRow("both") << "mine now" << true;
}

// A user holding the user-management right (every function, in fact) who
// set the superuser's password could log in as him.
void UserManagementTest::onlyTheSuperuserChangesHisAccount()
{
    QFETCH(QString, password);
    QFETCH(bool, fewerTicks);
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    // Keeps the full function list, so the refusal below comes from whose account it is and not
    // from a missing right.
    common::Session manager = administrator();
    manager.personId = "030001";
    manager.personName = "李四";
    manager.groupId = "03";

    UserEntry root = storedClerk();
    root.personId = "010001";
    root.personName = "Velkan";
    root.groupId = "01";
    root.groupName = "管理员";
    root.functions = ticksOf(QString(166, '1'));
    // The fourth function is taken away when fewerTicks is set; otherwise the list stays the one
    // stored.
    root.functions[3] = !fewerTicks;
    root.password = password;
    const common::SaveOutcome refused = UserManagementStore(t.db(), manager).saveUser(root, false);
    QCOMPARE(int(refused.status), int(common::SaveOutcome::Status::Refused));
    QCOMPARE(refused.refusal.message, UserManagementStore::kSuperuserOwnAccount);
    // The old password still works and the new one does not, so the refusal came before any write.
    QVERIFY(admin::CheckLogin(t.db(), "010001", "root"));
    QVERIFY(!admin::CheckLogin(t.db(), "010001", "mine now"));
    QCOMPARE(stored(t.db(), "FunctionList", "010001"), QString(166, '1'));

    // He himself may, and the manager keeps his right over everyone else.
    QVERIFY(UserManagementStore(t.db(), administrator()).saveUser(root, false).saved());
    // With the empty password of "his ticks" nothing was replaced, so "mine now" must not open the
    // account even after his own save.
    QCOMPARE(admin::CheckLogin(t.db(), "010001", "mine now").has_value(), !password.isEmpty());
    QVERIFY(UserManagementStore(t.db(), manager).saveUser(storedClerk(), false).saved());
}

void UserManagementTest::deletedIdsAreNeverGivenAgainAndTakeTheirNotices()
{
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    // One unread notice for each user, so that afterwards it can be seen whose went with them.
    for (const char* id : {"020001", "030001", "010001"})
        t->exec("INSERT INTO 信息阅读表(接收人, 接收人ID, 信息编号, 阅读标志) VALUES ('某人', ?, 'NEWS240506001', 0)",
                {QString(id)});
    const common::Session session = administrator();
    UserManagementStore store(t.db(), session);

    // 张三 was the department's only user: the next one must not be 020001,
    // or he would find 张三's unread notice waiting.
    QVERIFY(store.deleteUser(storedClerk()).ok);
    // Department 02 has no user left, and counting from the rows that remain would start again at
    // 020001.
    QCOMPARE(admin::nextPersonId(t.db(), "02"), QString("020002"));
    QCOMPARE(store.saveUser(newClerk(), true).number, QString("020002"));
    // The proposal moves on once 020002 is really in use.
    QCOMPARE(admin::nextPersonId(t.db(), "02"), QString("020003"));

    // A deleted department's id, and so its users' ids, never come back.
    QVERIFY(store.deleteDepartment("03", "财务部").ok);
    // 01 and 02 remain, so one more than the highest would be 03, the id just deleted.
    QCOMPARE(admin::nextGroupId(t.db()), QString("04"));
    // Saved without an id: the store gives out the number itself and returns it.
    QCOMPARE(store.saveDepartment(QString(), "新部门", true).number, QString("04"));

    const platform::Rows reading = t->query("SELECT 接收人ID FROM 信息阅读表 ORDER BY 接收人ID");
    // The notice of 020001 went with the user and that of 030001 with his department; the
    // superuser's is left.
    QCOMPARE(reading.size(), 1);
    QCOMPARE(reading.at(0, 0).toString(), QString("010001"));
}

void UserManagementTest::departmentRefusals_data()
{
    QTest::addColumn<QString>("groupId");
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QString>("message");
    // The name alone is enough to refuse, with blanks around it and with the id of another
    // department.
    QTest::newRow("administrators by name") << "03" << " 管理员 " << UserManagementStore::kAdminGroup;
    // The reverse case: the name passed is a different one, but the name stored under 01 is still
    // that of the administrators.
    QTest::newRow("administrators by stored name") << "01" << "改了名" << UserManagementStore::kAdminGroup;
    // The id is compared without its blanks to the department of the user at work, which the test
    // sets to 02.
    QTest::newRow("own group") << " 02 " << "材料部" << UserManagementStore::kOwnGroup;
    QTest::newRow("no id") << " " << "某组" << UserManagementStore::kNoGroupId;
    // Deleting 03 would delete its users, and the superuser is one of them after the update in the
    // test.
    QTest::newRow("superuser moved in") << "03" << "财务部" << UserManagementStore::kSuperuserInGroup;
}

void UserManagementTest::departmentRefusals()
{
    QFETCH(QString, groupId);
    QFETCH(QString, groupName);
    QFETCH(QString, message);
    TestDb t;
    addFixture(t.db());
    // Makes 03 the superuser's department for every row of the data, although his id still begins
    // with 01.
    t->exec("UPDATE 用户表 SET GroupID = '03' WHERE PersonID = '010001'");
    common::Session session = administrator();
    session.groupId = "02";
    UserManagementStore store(t.db(), session);

    // The check alone and the deletion must give the same message, as the window asks the user in
    // between.
    QCOMPARE(store.checkDepartmentDeletion(groupId, groupName)->message, message);
    QCOMPARE(store.deleteDepartment(groupId, groupName).refusal.message, message);
    QVERIFY(!t->inTransaction());
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 部门表"), 3);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 用户表"), 3);
}

void UserManagementTest::departmentGoesWithItsUsersOnly()
{
    TestDb t;
    addFixture(t.db());
    // A user moved away keeps his id from 02 but is not in the group now.
    t->exec("INSERT INTO 用户表(PersonID, PersonName, GroupID) VALUES ('020002', '调走的', '03'), "
            "('030002', '调来的', '02')");
    const common::Session session = administrator();
    UserManagementStore store(t.db(), session);

    // No value means no objection.
    QVERIFY(!store.checkDepartmentDeletion("02", "材料部"));
    QVERIFY(store.deleteDepartment("02", "材料部").ok);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 部门表 WHERE GroupID = '02'"), 0);
    // Membership goes by GroupID, not by the first digits of the id: 030002, moved into 02, is
    // deleted, and 020002, moved to 03, stays.
    const platform::Rows left = t->query("SELECT PersonID FROM 用户表 ORDER BY PersonID");
    QCOMPARE(left.size(), 3);
    QCOMPARE(left.at(0, 0).toString(), QString("010001"));
    QCOMPARE(left.at(1, 0).toString(), QString("020002"));
    QCOMPARE(left.at(2, 0).toString(), QString("030001"));

    // The third function is 0, so this user lacks the right, and his name is not the superuser's.
    common::Session clerk = administrator("1101");
    clerk.personName = "李四";
    QCOMPARE(UserManagementStore(t.db(), clerk).deleteDepartment("03", "财务部").refusal.message,
             app::WindowRegistry::kNotPermitted);
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 部门表"), 2);
}

void UserManagementTest::departmentNamesStayUnique()
{
    TestDb t;
    addFixture(t.db());
    const common::Session session = administrator();
    UserManagementStore store(t.db(), session);

    // The blanks around the name are dropped, which is why the plain 工程部 clashes in the next two
    // calls.
    const common::SaveOutcome added = store.saveDepartment("04", " 工程部 ", true);
    QVERIFY(added.saved());
    QCOMPARE(added.number, QString("04"));
    QCOMPARE(store.saveDepartment("05", "工程部", true).refusal.message, UserManagementStore::kNameExists);
    // Renaming is checked against the other departments just as adding is.
    QCOMPARE(store.saveDepartment("03", "工程部", false).refusal.message, UserManagementStore::kNameExists);
    QCOMPARE(store.saveDepartment("03", "  ", false).refusal.message, UserManagementStore::kNoGroupName);
    // Renaming a group to its own name is no clash.
    QVERIFY(store.saveDepartment("03", "财务部", false).saved());
    QVERIFY(store.saveDepartment("03", "财务二部", false).saved());
    QCOMPARE(t->scalar("SELECT GroupName FROM 部门表 WHERE GroupID = '03'").toString(), QString("财务二部"));
    // The three of the fixture and 工程部; the refused calls added none.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 部门表"), 4);

    // 99 is the last number of two digits. Going on to 100 would break the two-digit form of the
    // ids, so adding is refused.
    t->exec("INSERT INTO 部门表(GroupID, GroupName) VALUES ('99', '最后')");
    QCOMPARE(store.saveDepartment("", "再来", true).refusal.message, UserManagementStore::kGroupIdsUsedUp);
}

void UserManagementTest::windowEditsAUserAndGoesOnAdding()
{
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    const common::Session session = administrator();
    ScriptedPrompter prompter;
    admin::UserManagementWindow window(t.db(), prompter, session);

    // A click on a user loads him for changing, which is mode 2, and brings the second tab to the
    // front.
    click(window, "bh020001");
    QCOMPARE(window.editMode(), 2);
    QCOMPARE(child<QTabWidget>(window, "STab")->currentIndex(), 1);
    QCOMPARE(child<QLineEdit>(window, "Txt1_0")->text(), QString("02"));
    QCOMPARE(child<QLineEdit>(window, "Txt2_1")->text(), QString("张三"));
    // The password is never read back into its field.
    QVERIFY(child<QLineEdit>(window, "Txt2_2")->text().isEmpty());
    // The stored string is just "0101", so the fifth function, beyond its end, shows unticked.
    QCOMPARE(checked(window, "List").left(5), QString("01010"));
    QCOMPARE(checked(window, "ListGd"), QString("11"));
    // The stored "5,9,abc,1," ticks the first and third of the stores 1, 2 and 5.
    QCOMPARE(checked(window, "ListKf"), QString("101"));
    QCOMPARE(checked(window, "ListFind"), QString(27, '0'));

    clickOption(child<QRadioButton>(window, "Opt_2"));  // every query item
    // Clears the sites, so the save is refused for want of one although everything else is in
    // order.
    clickOption(child<QRadioButton>(window, "Opt_5"));  // no site
    prompter.expectInform(UserManagementStore::kNoSite, "Velkan提示");
    press(window, "TolbarYH_3");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    // The second site offered is 三号工地, because the finished one between them is not in the list.
    child<QListWidget>(window, "ListGd")->item(1)->setCheckState(Qt::Checked);
    // Answers yes to going on, which leads to the new entry checked below.
    prompter.expectAsk("保存成功，是否继续添加下一条记录?", true);
    press(window, "TolbarYH_3");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(stored(t.db(), "Findlist", "020001"), QString(27, '1'));
    QCOMPARE(stored(t.db(), "GdList", "020001"), QString("三号工地,"));
    QVERIFY(admin::CheckLogin(t.db(), "020001", "old pw"));

    // Yes: a new user of the same group with a fresh id and unticked lists.
    QCOMPARE(window.editMode(), 1);
    QCOMPARE(child<QLineEdit>(window, "Txt2_0")->text(), QString("020002"));
    QVERIFY(child<QLineEdit>(window, "Txt2_1")->text().isEmpty());
    QCOMPARE(checked(window, "ListFind"), QString(27, '0'));
    // Adding cannot be started again while an entry is already being added.
    QVERIFY(!child<QAction>(window, "TolbarYH_1")->isEnabled());

    // Fills in everything but the password, so that its absence is the one reason for the refusal.
    child<QLineEdit>(window, "Txt2_1")->setText("王五");
    child<QListWidget>(window, "ListGd")->item(0)->setCheckState(Qt::Checked);
    clickOption(child<QRadioButton>(window, "Opt_6"));  // every store
    prompter.expectInform(UserManagementStore::kNoPassword);
    press(window, "TolbarYH_3");
    child<QLineEdit>(window, "Txt2_2")->setText("wang");
    // Answers no this time, so the window leaves adding and goes back to mode 0.
    prompter.expectAsk("保存成功", false);
    press(window, "TolbarYH_3");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(window.editMode(), 0);
    // Stored as the numbers 1, 2 and 5, not as the places 1, 2 and 3.
    QCOMPARE(stored(t.db(), "KfList", "020002"), QString("1,2,5,"));
    QVERIFY(admin::CheckLogin(t.db(), "020002", "wang"));
    // The tree shows the new user without the window being reopened.
    QCOMPARE(treeNode(window, "bh020002")->text(0), QString("王五"));
}

// A new installation has sites but no store yet: a contract clerk is added
// by clicks with his site and no store. Where stores exist one is asked for.
void UserManagementTest::clerkIsAddedWhereNoStoreExists()
{
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    // Done before the window is built, so its store list starts empty.
    t->exec("DELETE FROM 库房信息表");
    const common::Session session = administrator();
    ScriptedPrompter prompter;
    admin::UserManagementWindow window(t.db(), prompter, session);
    // This test sends real mouse and key events, which need a window that is shown and laid out.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto clickTool = [&window](const char* name) {
        auto* action = child<QAction>(window, QString::fromLatin1(name));
        // An action has no place of its own on screen. The toolbar that holds it is looked up
        // first, and that bar gives the button to click.
        QToolBar* bar = nullptr;
        for (QToolBar* candidate : window.findChildren<QToolBar*>())
            if (candidate->actions().contains(action))
                bar = candidate;
        QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
    };
    QTreeWidget* tree = child<QTreeWidget>(window, "Tree");
    // The item must be inside the visible part, or its rectangle would lie outside the viewport
    // that is clicked.
    tree->scrollToItem(treeNode(window, "bh020001"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(treeNode(window, "bh020001")).center());
    clickTool("TolbarYH_1");
    QCOMPARE(child<QListWidget>(window, "ListKf")->count(), 0);
    auto* name = child<QLineEdit>(window, "Txt2_1");
    name->setFocus();
    typeCommitted(name, "赵六");
    QTest::keyClicks(child<QLineEdit>(window, "Txt2_2"), "pw6");
    QListWidget* sites = child<QListWidget>(window, "ListGd");
    sites->scrollToItem(sites->item(0));
    clickTick(sites, 0);
    prompter.expectAsk("保存成功，是否继续添加下一条记录?", false);
    clickTool("TolbarYH_3");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    // No store is stored as an empty list. QString() also equals an empty text, so NULL and ""
    // both pass here.
    QCOMPARE(stored(t.db(), "KfList", "020002"), QString());
    QVERIFY(admin::CheckLogin(t.db(), "020002", "pw6"));
}

void UserManagementTest::tickOptionsActEveryTimeTheyAreChosen()
{
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    const common::Session session = administrator();
    ScriptedPrompter prompter;
    admin::UserManagementWindow window(t.db(), prompter, session);
    click(window, "bh020001");
    auto* stores = child<QListWidget>(window, "ListKf");
    // Looks the option up by name and picks it through the shared helper, as a user would.
    const auto choose = [&window](const char* option) {
        clickOption(child<QRadioButton>(window, option));
    };

    choose("Opt_6");   // 全选
    QCOMPARE(checked(window, "ListKf"), QString("111"));
    // Undoes one tick by hand, so that choosing the same option again has something to do: 101
    // must become 111.
    stores->item(1)->setCheckState(Qt::Unchecked);
    choose("Opt_6");   // again, while it is still the chosen option
    QCOMPARE(checked(window, "ListKf"), QString("111"));
    choose("Opt_7");   // 清除
    QCOMPARE(checked(window, "ListKf"), QString("000"));
    // The same for clearing. A radio button that is already chosen does not change state, so the
    // list cannot depend on such a change.
    stores->item(2)->setCheckState(Qt::Checked);
    choose("Opt_7");
    QCOMPARE(checked(window, "ListKf"), QString("000"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void UserManagementTest::windowDeletesAGroupAfterAsking()
{
    TestDb t(TestDb::Content::Seeded);
    addFixture(t.db());
    const common::Session session = administrator();
    ScriptedPrompter prompter;
    admin::UserManagementWindow window(t.db(), prompter, session);

    click(window, "bh01");
    // A refusal is told at once; the question whether to delete the users as well is not asked.
    prompter.expectInform(UserManagementStore::kAdminGroup);
    press(window, "TolbarYHZ_2");

    click(window, "bh03");
    // Choosing a department also shows its user in the user fields.
    QCOMPARE(child<QLineEdit>(window, "Txt2_1")->text(), QString("李四"));
    // The ticks belong to a single user, so the list is locked while a department is chosen.
    QVERIFY(!child<QListWidget>(window, "List")->isEnabled());
    prompter.expectAsk("删除该用户组将删除该用户下面的所有用户", false);
    press(window, "TolbarYHZ_2");
    // The question was answered no, so the three departments remain.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 部门表"), 3);

    prompter.expectAsk("删除该用户组将删除该用户下面的所有用户", true);
    press(window, "TolbarYHZ_2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 部门表 WHERE GroupID = '03'"), 0);
    // His account went with the department, as the question had said.
    QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM 用户表 WHERE GroupID = '03'"), 0);
    // After the deletion the window is in mode 3, and saving a group is switched off until a new
    // one is started.
    QCOMPARE(window.editMode(), 3);
    QVERIFY(!child<QAction>(window, "TolbarYHZ_3")->isEnabled());
    // The tree has one root with the departments below it, and two of the three are left.
    QCOMPARE(child<QTreeWidget>(window, "Tree")->topLevelItem(0)->childCount(), 2);

    // A new group: the next id (never the deleted group's), saved under its
    // trimmed name.
    press(window, "TolbarYHZ_1");
    QCOMPARE(child<QLineEdit>(window, "Txt1_0")->text(), QString("04"));
    child<QLineEdit>(window, "Txt1_1")->setText(" 工程部 ");
    press(window, "TolbarYHZ_3");
    // Saving a department asks and tells nothing, so no prompt may be left over here.
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar("SELECT GroupName FROM 部门表 WHERE GroupID = '04'").toString(), QString("工程部"));
}

void UserManagementTest::registryOpensTheWindowsByName()
{
    // An empty registry, so each name found below was put there by the call that follows.
    app::WindowRegistry registry;
    admin::registerAdminWindows(registry);
    // Windows are opened by these exact texts, so a changed name would break whatever opens the
    // window. On failure the missing name is printed.
    for (const char* name : {"用户管理", "重要功能操作密码设置", "职务设置", "FrmNews", "FrmNewsShow", "FrmNewsShow2"})
        QVERIFY2(registry.has(QString::fromUtf8(name)), name);
}

QUARROW_TEST(UserManagementTest)
#include "user_management_test.moc"
