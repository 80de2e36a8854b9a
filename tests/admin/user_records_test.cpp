#include "test_db.h"
#include "test_registry.h"

#include "admin/user_records.h"
#include "platform/secret.h"

#include <QTest>

using platform::Db;
using platform::DbError;

namespace {

void addDepartment(Db& db, const QString& id, const QString& name)
{
    db.exec("INSERT INTO 部门表(GroupID, GroupName) VALUES (?, ?)", {id, name});
}

// A null QVariant stores NULL.
void addUser(Db& db, const QString& id, const QString& name, const QString& group, const QVariant& password = {},
             const QVariant& functions = {}, const QVariant& queries = {})
{
    db.exec("INSERT INTO 用户表(PersonID, PersonName, PersonPassword, GroupID, FunctionList, Findlist) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {id, name, password, group, functions, queries});
}

int count(Db& db, const QString& table)
{
    return db.scalar(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

} // namespace

class UserRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkLogin_data();
    void checkLogin();
    void nextPersonId_data();
    void nextPersonId();
    void nextGroupId_data();
    void nextGroupId();
    void firstSuperuserGetsEverything();
    void firstSuperuserJoinsAdministrators_data();
    void firstSuperuserJoinsAdministrators();
    void secondSuperuserIsRefused();
    void unknownUserHasNoRow();
    void comboEntriesInIdOrder();
};

void UserRecordsTest::checkLogin_data()
{
    QTest::addColumn<QString>("personId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("functions");
    QTest::addColumn<QString>("queries");

    QTest::newRow("right password") << "010001" << "pw 甲" << true << "1010" << "01";
    QTest::newRow("wrong password") << "010001" << "pw 乙" << false << "" << "";
    QTest::newRow("untrimmed password") << "010001" << "pw 甲 " << false << "" << "";
    QTest::newRow("empty password") << "010001" << "" << false << "" << "";
    QTest::newRow("unknown id") << "019999" << "pw 甲" << false << "" << "";
    QTest::newRow("id of another user") << "010002" << "pw 甲" << false << "" << "";
    QTest::newRow("no permissions stored") << "010003" << "pw 丙" << true << "No" << "No";
    QTest::newRow("password stored in plain") << "010004" << "plain" << false << "" << "";
}

void UserRecordsTest::checkLogin()
{
    QFETCH(QString, personId);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(QString, functions);
    QFETCH(QString, queries);

    TestDb t;
    addDepartment(t.db(), "01", "工程部");
    addUser(t.db(), "010001", "张三", "01", platform::hashPassword("pw 甲"), "1010", "01");
    addUser(t.db(), "010002", "李四", "01", platform::hashPassword("pw 乙"), "1111", "11");
    addUser(t.db(), "010003", "王五", "01", platform::hashPassword("pw 丙"));
    addUser(t.db(), "010004", "赵六", "01", "plain", "1111", "11");

    const auto login = admin::CheckLogin(t.db(), personId, password);
    QCOMPARE(login.has_value(), accepted);
    if (login) {
        QCOMPARE(login->functionList, functions);
        QCOMPARE(login->queryList, queries);
    }
}

void UserRecordsTest::nextPersonId_data()
{
    QTest::addColumn<QStringList>("users");  // PersonID:GroupID
    QTest::addColumn<QString>("groupId");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty department") << QStringList{"010001:01"} << "02" << "020001";
    QTest::newRow("no users at all") << QStringList{} << "01" << "010001";
    QTest::newRow("freed serial not reused") << QStringList{"010001:01", "010003:01"} << "01" << "010004";
    QTest::newRow("after 9 comes 10") << QStringList{"010009:01"} << "01" << "010010";
    QTest::newRow("after 999 comes 1000") << QStringList{"010999:01", "011000:01"} << "01" << "011001";
    QTest::newRow("other departments ignored") << QStringList{"010002:01", "020007:02", "100009:10"} << "01"
                                               << "010003";
    // A moved user keeps his id: it still counts for the department that
    // issued it, not for his present one.
    QTest::newRow("moved user counts for origin") << QStringList{"020001:02", "020005:01"} << "02" << "020006";
    QTest::newRow("moved user not in new department") << QStringList{"020005:01"} << "01" << "010001";
    QTest::newRow("serials used up") << QStringList{"019999:01"} << "01" << "";
}

void UserRecordsTest::nextPersonId()
{
    QFETCH(QStringList, users);
    QFETCH(QString, groupId);
    QFETCH(QString, expected);

    TestDb t;
    for (const QString& user : users) {
        const QStringList parts = user.split(':');
        addUser(t.db(), parts.at(0), "用户" + parts.at(0), parts.at(1));
    }
    QCOMPARE(admin::nextPersonId(t.db(), groupId), expected);
}

void UserRecordsTest::nextGroupId_data()
{
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << "01";
    QTest::newRow("after 01 and 02") << QStringList{"01", "02"} << "03";
    QTest::newRow("gap not reused") << QStringList{"01", "05"} << "06";
    QTest::newRow("after 09 comes 10") << QStringList{"09"} << "10";
    QTest::newRow("ids used up") << QStringList{"01", "99"} << "";
}

void UserRecordsTest::nextGroupId()
{
    QFETCH(QStringList, departments);
    QFETCH(QString, expected);
    TestDb t;
    for (const QString& id : departments)
        addDepartment(t.db(), id, "部门" + id);
    QCOMPARE(admin::nextGroupId(t.db()), expected);
}

void UserRecordsTest::firstSuperuserGetsEverything()
{
    TestDb t(TestDb::Content::Seeded);
    QVERIFY(!admin::hasUsers(t.db()));
    QCOMPARE(admin::createFirstSuperuser(t.db(), "起始 Pass1").number, QString("010001"));
    QVERIFY(!t->inTransaction());

    QCOMPARE(t->scalar("SELECT GroupName FROM 部门表 WHERE GroupID = ?", {"01"}).toString(), admin::kAdminDepartment);
    QCOMPARE(count(t.db(), "部门表"), 1);

    const auto user = admin::GetUserRow(t.db(), "010001");
    QVERIFY(user);
    QCOMPARE(user->personName, QString("Velkan"));
    QCOMPARE(user->groupId, QString("01"));
    QCOMPARE(user->functionList, QString(166, '1'));
    QCOMPARE(user->findList, QString(27, '1'));

    const QString stored = t->scalar("SELECT PersonPassword FROM 用户表 WHERE PersonID = ?", {"010001"}).toString();
    QVERIFY(!stored.contains("起始 Pass1"));
    QVERIFY(platform::verifyPassword(stored, "起始 Pass1"));

    const auto login = admin::CheckLogin(t.db(), "010001", "起始 Pass1");
    QVERIFY(login);
    QCOMPARE(login->functionList, QString(166, '1'));
    QCOMPARE(login->queryList, QString(27, '1'));
}

void UserRecordsTest::firstSuperuserJoinsAdministrators_data()
{
    QTest::addColumn<QStringList>("departments");  // GroupID:GroupName
    QTest::addColumn<QString>("expectedId");
    QTest::addColumn<int>("departmentCount");
    QTest::newRow("administrators exist")
        << QStringList{"01:工程部", "03:管理员"} << "030001" << 2;
    QTest::newRow("administrators made after the others") << QStringList{"01:工程部", "02:财务部"} << "030001" << 3;
}

void UserRecordsTest::firstSuperuserJoinsAdministrators()
{
    QFETCH(QStringList, departments);
    QFETCH(QString, expectedId);
    QFETCH(int, departmentCount);

    TestDb t(TestDb::Content::Seeded);
    for (const QString& department : departments)
        addDepartment(t.db(), department.section(':', 0, 0), department.section(':', 1));
    QCOMPARE(admin::createFirstSuperuser(t.db(), "pw").number, expectedId);
    QCOMPARE(count(t.db(), "部门表"), departmentCount);
    QCOMPARE(t->scalar("SELECT GroupName FROM 部门表 WHERE GroupID = ?", {expectedId.left(2)}).toString(),
             admin::kAdminDepartment);
}

void UserRecordsTest::secondSuperuserIsRefused()
{
    TestDb t(TestDb::Content::Seeded);
    admin::createFirstSuperuser(t.db(), "first");
    const common::SaveOutcome second = admin::createFirstSuperuser(t.db(), "second");
    QCOMPARE(int(second.status), int(common::SaveOutcome::Status::Refused));
    QCOMPARE(second.refusal.message, admin::kUsersExist);
    QVERIFY(!t->inTransaction());

    QCOMPARE(count(t.db(), "用户表"), 1);
    QCOMPARE(count(t.db(), "部门表"), 1);
    QVERIFY(admin::CheckLogin(t.db(), "010001", "first"));
    QVERIFY(!admin::CheckLogin(t.db(), "010001", "second"));
    QVERIFY(!admin::CheckLogin(t.db(), "010002", "second"));
}

void UserRecordsTest::unknownUserHasNoRow()
{
    TestDb t;
    addUser(t.db(), "010001", "张三", "01");
    QVERIFY(!admin::GetUserRow(t.db(), "010002"));
    QVERIFY(!admin::GetUserRow(t.db(), ""));
    QVERIFY(admin::GetUserRow(t.db(), "010001"));
}

void UserRecordsTest::comboEntriesInIdOrder()
{
    TestDb t;
    addDepartment(t.db(), "01", "工程部");
    addDepartment(t.db(), "02", "财务部");
    addUser(t.db(), "020001", "李四", "02");
    addUser(t.db(), "010002", "王五", "01");
    addUser(t.db(), "010001", "张三", "01");
    addUser(t.db(), "020002", "赵六", "01");  // moved from 财务部

    QCOMPARE(admin::userComboEntries(t.db()),
             (QStringList{"010001  张三", "010002  王五", "020001  李四", "020002  赵六"}));
    QCOMPARE(admin::userComboEntriesOfDepartment(t.db(), "工程部"),
             (QStringList{"010001  张三", "010002  王五", "020002  赵六"}));
}

QUARROW_TEST(UserRecordsTest)
#include "user_records_test.moc"
