#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using platform::Db;
using platform::DbError;
using platform::Transaction;

class DbTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bindsValuesLiterally();
};

void DbTest::bindsValuesLiterally()
{
    TestDb t;
    t->exec("INSERT INTO 部门表(GroupID, GroupName) VALUES (?, ?)", {"01", "O'Brien; DROP TABLE 部门表"});
    QCOMPARE(t->scalar("SELECT GroupName FROM 部门表 WHERE GroupID = ?", {"01"}).toString(),
             QString("O'Brien; DROP TABLE 部门表"));
}

QUARROW_TEST(DbTest)
#include "db_test.moc"
