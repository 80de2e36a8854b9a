/*
 * Checks which employee a debt change reaches, what a batch of changes costs in statements, and
 * that concurrent changes add up. Each test seeds its own TestDb through employee_fixtures, runs
 * the change inside common::writeInTransaction and reads the stored debts back with fx::debtOf.
 * Refusals are read from the WriteOutcome, so a test can compare message, field or line and still
 * query the database afterwards.
 */
#include "employees/employee_debt.h"

#include "common/outcome.h"
#include "common/store_transaction.h"
#include "employee_fixtures.h"
#include "sqlite_statement_count.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>

using employees::DebtHolder;
using employees::changeEmployeeDebt;
using platform::Db;
namespace fx = employee_fixtures;

class EmployeeDebtTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this slot with the test by its _data suffix and runs the test once per row, so
    // the two names must change together.
    void changesExactlyOneEmployee_data();
    void changesExactlyOneEmployee();
    void severalChangesInOneReadAndOneWrite();
    void twoWorkstationsBothCount();
};

void EmployeeDebtTest::changesExactlyOneEmployee_data()
{
    QTest::addColumn<QStringList>("sites");      // the sites of the employees named 张三, 木工
    QTest::addColumn<QString>("refusal");        // "" when the change goes through
    QTest::newRow("nobody") << QStringList{} << employees::kNoSuchEmployee;
    QTest::newRow("this site") << QStringList{fx::kSite} << QString();
    QTest::newRow("without a site") << QStringList{QString()} << QString();
    QTest::newRow("another site only") << QStringList{fx::kOtherSite} << employees::kNoSuchEmployee;
    QTest::newRow("this and another site") << QStringList{fx::kSite, fx::kOtherSite} << QString();
    QTest::newRow("two at this site") << QStringList{fx::kSite, fx::kSite} << employees::kSeveralEmployees;
    // An exact site match does not win over an employee without a site: both are candidates, so
    // this is ambiguous. An employee of another site is no candidate, which is why the row with
    // both sites goes through.
    QTest::newRow("this site and none") << QStringList{fx::kSite, QString()} << employees::kSeveralEmployees;
}

// A document's debt reaches the one employee of its department and name at
// its site or without a site; none or several refuse, naming him, and
// nobody's debt changes.
void EmployeeDebtTest::changesExactlyOneEmployee()
{
    QFETCH(QStringList, sites);
    QFETCH(QString, refusal);
    TestDb t;
    for (int i = 0; i < sites.size(); ++i)
        fx::addEmployee(t.db(), QStringLiteral("YG00%1").arg(i + 1), QStringLiteral("张三"), sites[i], 10);
    // Same name and site but another trade; his 10 must stay 10 in every row, even where nobody
    // else exists.
    fx::addEmployee(t.db(), "YG009", "张三", fx::kSite, 10, "瓦工");
    const common::WriteOutcome outcome = common::writeInTransaction(t.db(), [&] {
        // The blanks around the name must not prevent the match, and the refusal compared below
        // carries the name without them.
        changeEmployeeDebt(t.db(), {fx::kSite, fx::kTrade, QStringLiteral(" 张三 ")}, 50);
        return QStringList();
    });
    QCOMPARE(outcome.ok, refusal.isEmpty());
    double total = 0;
    for (int i = 0; i < sites.size(); ++i)
        total += fx::debtOf(t.db(), QStringLiteral("YG00%1").arg(i + 1));
    QCOMPARE(fx::debtOf(t.db(), "YG009"), 10.0);
    if (refusal.isEmpty()) {
        // The sum shows 50 was added once: two employees give 10 * 2 + 50 = 70. The next check
        // shows who received it.
        QCOMPARE(total, 10.0 * sites.size() + 50);
        const int index = sites.indexOf(fx::kSite) >= 0 ? sites.indexOf(fx::kSite) : 0;
        QCOMPARE(fx::debtOf(t.db(), QStringLiteral("YG00%1").arg(index + 1)), 60.0);
        return;
    }
    QCOMPARE(total, 10.0 * sites.size());
    QCOMPARE(outcome.refusal.message, refusal.arg(fx::kSite, fx::kTrade, QStringLiteral("张三")));
    QCOMPARE(outcome.refusal.field, QStringLiteral("person"));
}

// A sheet's lines move their employees' debts with as many statements for
// six as for two; namesakes of two trades each get their own; one line
// naming nobody refuses them all, naming its line, and nobody's debt moves.
void EmployeeDebtTest::severalChangesInOneReadAndOneWrite()
{
    TestDb t;
    for (int i = 1; i <= 6; ++i)
        fx::addEmployee(t.db(), QStringLiteral("YG00%1").arg(i), QStringLiteral("员工%1").arg(i), fx::kSite, 10);
    fx::addEmployee(t.db(), "YG009", "员工1", fx::kSite, 10, "瓦工");
    const auto changesOf = [](int count) {
        std::vector<employees::DebtChange> changes;
        // Employee i changes by -i, so a stored debt tells whose change it took. The holder's last
        // value is the 1-based line a refusal reports.
        for (int i = 1; i <= count; ++i)
            changes.push_back({{fx::kSite, fx::kTrade, QStringLiteral("员工%1").arg(i), i}, -double(i)});
        return changes;
    };
    const auto statementsOf = [&](const std::vector<employees::DebtChange>& changes) {
        SqliteStatementCount statements(t.db());
        const common::WriteOutcome outcome = common::writeInTransaction(t.db(), [&] {
            employees::changeEmployeeDebts(t.db(), changes);
            return QStringList();
        });
        // The QtTest macros return without a value, which this lambda returning an int cannot do,
        // hence qFatal.
        if (!outcome.ok)
            qFatal("refused: %s", qPrintable(outcome.refusal.message));
        return statements.take();
    };
    const int few = statementsOf(changesOf(2));
    const int many = statementsOf(changesOf(6));
    if (few >= 0)
        QCOMPARE(many, few);
    // Both runs hit the same rows: YG001 is in each, 10 - 1 - 1 = 8, while YG006 is only in the
    // second, 10 - 6 = 4.
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 8.0);
    QCOMPARE(fx::debtOf(t.db(), "YG006"), 4.0);
    QCOMPARE(fx::debtOf(t.db(), "YG009"), 10.0);

    std::vector<employees::DebtChange> refused = changesOf(3);
    // The unknown name stands between two valid changes. Had either been written, YG001 would read
    // 7 instead of 8, or YG003 4 instead of 7.
    refused[1].holder.name = QStringLiteral("路人");
    const common::WriteOutcome outcome = common::writeInTransaction(t.db(), [&] {
        employees::changeEmployeeDebts(t.db(), refused);
        return QStringList();
    });
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.refusal.message, employees::kNoSuchEmployee.arg(fx::kSite, fx::kTrade, QStringLiteral("路人")));
    QCOMPARE(outcome.refusal.line, 2);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 8.0);
    QCOMPARE(fx::debtOf(t.db(), "YG003"), 7.0);
}

// Two workstations raise one employee's debt at once, many times: every
// change counts (the update adds to what is stored, under the row's lock).
void EmployeeDebtTest::twoWorkstationsBothCount()
{
    TestDb t;
    fx::addEmployee(t.db(), "YG001", "张三", fx::kSite, 0);
    const QStringList failures = runWorkstations(t, 2, [](Db& db, int index) {
        for (int i = 0; i < 20; ++i) {
            const common::WriteOutcome outcome = common::writeInTransaction(db, [&] {
                // Different amounts show whose change was lost: the full total is 20 * 1 + 20 * 10
                // = 220, one missing change gives 219 or 210.
                changeEmployeeDebt(db, {fx::kSite, fx::kTrade, "张三"}, index == 0 ? 1.0 : 10.0);
                return QStringList();
            });
            // A QtTest macro would only leave this lambda; the exception carries the refusal's
            // text out of it.
            if (!outcome.ok)
                throw platform::DbError(outcome.refusal.message);
        }
    });
    QCOMPARE(failures, QStringList({QString(), QString()}));
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 220.0);
}

QUARROW_TEST(EmployeeDebtTest)
#include "employee_debt_test.moc"
