/*
 * Checks the permission lookup, the parsing of stored comma lists and the SQL conditions that a
 * Session yields. The first two are table-driven: a _data() slot fills the rows and its partner
 * runs once per row. The scope test puts the generated conditions into real COUNT queries on a
 * TestDb, so both the SQL text and its parameters are exercised.
 */
#include "common/session.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using common::Session;

class SessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void permissionsAreGrantedOnlyByOne_data();
    void permissionsAreGrantedOnlyByOne();
    void storedListsSplit_data();
    void storedListsSplit();
    void scopesSelectTheUsersRows();
};

void SessionTest::permissionsAreGrantedOnlyByOne_data()
{
    QTest::addColumn<QString>("functions");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("granted");
    // Ids count from 1: in "10", id 1 reads the '1' and id 2 reads the '0'. Id 0 and ids past the
    // end are refused.
    QTest::newRow("first") << "10" << 1 << true;
    QTest::newRow("zero") << "10" << 2 << false;
    QTest::newRow("beyond the string") << "11" << 3 << false;
    QTest::newRow("No grants nothing") << "No" << 1 << false;
    QTest::newRow("id 0") << "111" << 0 << false;
    QTest::newRow("other character") << "2" << 1 << false;
}

void SessionTest::permissionsAreGrantedOnlyByOne()
{
    QFETCH(QString, functions);
    QFETCH(int, id);
    Session session;
    session.functionList = functions;
    session.queryList = functions;
    QTEST(session.hasFunction(id), "granted");
    QTEST(session.hasQuery(id), "granted");
}

void SessionTest::storedListsSplit_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("stores");
    QTest::newRow("trailing comma") << "3,5," << QStringList{"3", "5"} << QList<int>{3, 5};
    QTest::newRow("no trailing comma") << "3,5" << QStringList{"3", "5"} << QList<int>{3, 5};
    // splitStoredList keeps "abc" as an entry; only storeNumbers drops it, because it is no
    // number.
    QTest::newRow("bad entry skipped") << "3,abc,5," << QStringList{"3", "abc", "5"} << QList<int>{3, 5};
    QTest::newRow("empty") << "" << QStringList{} << QList<int>{};
    QTest::newRow("site with blanks") << "一号 工地," << QStringList{"一号 工地"} << QList<int>{};
}

void SessionTest::storedListsSplit()
{
    QFETCH(QString, stored);
    QTEST(common::splitStoredList(stored), "entries");
    QTEST(common::storeNumbers(stored), "stores");
}

void SessionTest::scopesSelectTheUsersRows()
{
    // The doubled quote is SQL escaping, so the stored name is O'Neil工地. The session later holds
    // that name with one quote, and the scope must still match it.
    TestDb t;
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, '一号工地'), (2, 'O''Neil工地'), (3, '测试工地'), "
            "(4, '别人的工地')");
    t->exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库'), (3, '三号库')");
    // No blank follows WHERE here, so the scope's text has to begin with one.
    auto count = [&](const QString& table, const common::SqlFragment& scope) {
        return t->scalar("SELECT COUNT(*) FROM " + table + " WHERE" + scope.sql, scope.params).toInt();
    };

    Session session;
    QCOMPARE(count("工地名称", session.siteScope()), 1);  // only the fallback site
    QCOMPARE(count("库房信息表", session.storeScope()), 0);

    session.sites = {"一号工地", "O'Neil工地"};
    session.stores = {1, 3};
    QCOMPARE(count("工地名称", session.siteScope()), 2);
    QCOMPARE(count("库房信息表", session.storeScope()), 2);
    QVERIFY(session.storeNoScope().sql.startsWith(" 库房编号 IN ("));
    QVERIFY(session.projectScope().sql.startsWith(" 工程名称 IN ("));

    // Adding the same site twice must not count its row twice: two sites plus one new one give 3.
    session.addSite("别人的工地");
    session.addSite("别人的工地");
    QCOMPARE(count("工地名称", session.siteScope()), 3);
}

QUARROW_TEST(SessionTest)
#include "session_test.moc"
