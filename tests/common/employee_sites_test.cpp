#include "common/employee_sites.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

class EmployeeSitesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theCheckAndItsStatementAgree_data();
    void theCheckAndItsStatementAgree();
};

void EmployeeSitesTest::theCheckAndItsStatementAgree_data()
{
    QTest::addColumn<QString>("stored");   // his site as an older build stored it
    QTest::addColumn<bool>("ofTheSite");
    QTest::newRow("the site") << QStringLiteral("一号工地") << true;
    QTest::newRow("the site and U+3000") << QStringLiteral("一号工地\u3000") << true;
    QTest::newRow("U+FEFF and the site") << QStringLiteral("\uFEFF一号工地") << true;
    QTest::newRow("blanks: no site, every site's") << QStringLiteral("  ") << true;
    QTest::newRow("a zero-width space: no site") << QStringLiteral("\u200B") << true;
    QTest::newRow("another site") << QStringLiteral("二号工地 ") << false;
}

// Whether a man is one of a site's: the check of a man read already and
// the statement that finds the site's men say the same of him, his site as
// an older build stored it, once the database is brought up to this build.
void EmployeeSitesTest::theCheckAndItsStatementAgree()
{
    QFETCH(QString, stored);
    QFETCH(bool, ofTheSite);
    TestDb t;
    t->exec(QStringLiteral("INSERT INTO 员工表 (编号, 姓名, 工地名称) VALUES ('YG001', '张三', '%1')").arg(stored));
    bringUpToThisBuild(t.db());
    const QString site = QStringLiteral("一号工地");
    const QString read = t->scalar("SELECT 工地名称 FROM 员工表").toString();
    QCOMPARE(common::IsEmployeeOfSite(read, site), ofTheSite);
    const common::SqlFragment staff = common::EmployeesOfSite(site);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 员工表 WHERE") + staff.sql, staff.params).toInt(), ofTheSite ? 1 : 0);
}

QUARROW_TEST(EmployeeSitesTest)
#include "employee_sites_test.moc"
