/*
 * Pins down how a person's open balance at a site is summed from five document tables. Effective
 * loans lent and fines taken from wages raise it; repayments received, wage slip repayments and
 * settlements lower it. addDocument writes test documents straight into the tables, and the tests
 * then compare ComputeEmployeeDebt for one person, or siteEmployeeDebts for a whole site, with
 * figures worked out by hand. A missing table has to raise DbError in both functions, not pass as
 * a smaller balance.
 */
#include "employees/open_balance.h"

#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using employees::ComputeEmployeeDebt;
using platform::Db;

namespace {

// The site and person the balance is asked for, and the defaults of addDocument; a test passes
// another value to place a document outside that balance.
const QString kSite = QStringLiteral("一号工地");
const QString kPerson = QStringLiteral("张三");

// 状态 as the documents store it: effective, waiting/rejected, or not written
// at all (no document is effective without its flag).
enum class State { Effective, NotEffective, Unset };

QVariant stateValue(State state)
{
    switch (state) {
    case State::Effective: return 1;
    case State::NotEffective: return 0;
    case State::Unset: break;
    }
    // A null that still carries the int type, so 状态 is left unset and the "no flag" cases stay
    // distinct from the waiting ones, which store 0.
    return QVariant(QMetaType(QMetaType::Int));
}

// One document of the given kind. `category` is the kind's own column
// (借款类别, 还款类别, 付款方式); slips and settlements have none.
void addDocument(Db& db, const QString& kind, const QString& category, double amount, State state,
                 const QString& site = kSite, const QString& person = kPerson)
{
    // The counter runs on across all tests of the process, which keeps 编号 distinct when one test
    // adds several documents of a kind. No test should expect a particular number.
    static int serial = 0;
    const QString number = QStringLiteral("N%1").arg(++serial);
    const QVariant status = stateValue(state);
    // The kind picks the table and the column that takes the amount. For 工资 and 结算 it goes into
    // 借款归还 and 欠款金额, while 支取金额 and 结算金额 get a fixed 999: a sum over the wrong column would give
    // -999 where -1000 is expected. An unknown kind aborts the run, since a mistyped one that
    // stored nothing would still pass wherever 0.0 is expected.
    if (kind == "借款")
        db.exec("INSERT INTO 借款表(编号, 借款类别, 工地名称, 借款人, 借款金额, 状态) VALUES (?, ?, ?, ?, ?, ?)",
                {number, category, site, person, amount, status});
    else if (kind == "还款")
        db.exec("INSERT INTO 还款表(编号, 还款类别, 工地名称, 还款人, 还款金额, 状态) VALUES (?, ?, ?, ?, ?, ?)",
                {number, category, site, person, amount, status});
    else if (kind == "罚款")
        db.exec("INSERT INTO 罚款表(编号, 付款方式, 工地名称, 姓名, 金额, 状态) VALUES (?, ?, ?, ?, ?, ?)",
                {number, category, site, person, amount, status});
    else if (kind == "工资")
        db.exec("INSERT INTO 工资表(工资编号, 工地名称, 姓名, 借款归还, 支取金额, 状态) VALUES (?, ?, ?, ?, 999, ?)",
                {number, site, person, amount, status});
    else if (kind == "结算")
        db.exec("INSERT INTO 员工工资结算表(编号, 工地名称, 姓名, 欠款金额, 结算金额, 状态) VALUES (?, ?, ?, ?, 999, ?)",
                {number, site, person, amount, status});
    else
        qFatal("unknown document kind");
}

} // namespace

class OpenBalanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachDocumentKind_data();
    void eachDocumentKind();
    void allKindsTogether();
    void personIsTrimmedSiteIsNot();
    void failingQueryIsNotAZeroBalance();
    void wholeSiteInOneReadPerTable();
};

void OpenBalanceTest::eachDocumentKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("category");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("person");
    QTest::addColumn<double>("expected");

    const QString other = QStringLiteral("二号工地");
    // The amount is 1000 throughout, so a result shows directly whether the document counted and
    // with which sign. The rows expecting 0.0 differ from a counted one in a single respect: flag,
    // category, site or person.
    QTest::newRow("loan lent") << "借款" << "借出" << State::Effective << kSite << kPerson << 1000.0;
    QTest::newRow("loan lent, no flag") << "借款" << "借出" << State::Unset << kSite << kPerson << 0.0;
    QTest::newRow("loan lent, waiting") << "借款" << "借出" << State::NotEffective << kSite << kPerson << 0.0;
    QTest::newRow("loan borrowed") << "借款" << "借入" << State::Effective << kSite << kPerson << 0.0;
    QTest::newRow("loan at another site") << "借款" << "借出" << State::Effective << other << kPerson << 0.0;
    QTest::newRow("loan of another person") << "借款" << "借出" << State::Effective << kSite << "李四" << 0.0;
    QTest::newRow("repayment received") << "还款" << "收入" << State::Effective << kSite << kPerson << -1000.0;
    QTest::newRow("repayment received, no flag") << "还款" << "收入" << State::Unset << kSite << kPerson << 0.0;
    QTest::newRow("repayment received, rejected") << "还款" << "收入" << State::NotEffective << kSite << kPerson << 0.0;
    QTest::newRow("repayment paid out") << "还款" << "付款" << State::Effective << kSite << kPerson << 0.0;
    QTest::newRow("fine from wages") << "罚款" << "工资或结算扣款" << State::Effective << kSite << kPerson << 1000.0;
    QTest::newRow("fine from wages, waiting") << "罚款" << "工资或结算扣款" << State::NotEffective << kSite << kPerson << 0.0;
    QTest::newRow("fine in cash") << "罚款" << "现金现付" << State::Effective << kSite << kPerson << 0.0;
    QTest::newRow("fine of another person") << "罚款" << "工资或结算扣款" << State::Effective << kSite << "李四" << 0.0;
    QTest::newRow("wage slip repayment") << "工资" << "" << State::Effective << kSite << kPerson << -1000.0;
    QTest::newRow("wage slip, waiting") << "工资" << "" << State::NotEffective << kSite << kPerson << 0.0;
    QTest::newRow("wage slip at another site") << "工资" << "" << State::Effective << other << kPerson << 0.0;
    QTest::newRow("settlement") << "结算" << "" << State::Effective << kSite << kPerson << -1000.0;
    QTest::newRow("settlement, waiting") << "结算" << "" << State::NotEffective << kSite << kPerson << 0.0;
    QTest::newRow("settlement of another person") << "结算" << "" << State::Effective << kSite << "李四" << 0.0;
}

void OpenBalanceTest::eachDocumentKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, category);
    QFETCH(State, state);
    QFETCH(QString, site);
    QFETCH(QString, person);
    QFETCH(double, expected);

    TestDb t;
    // Each data row gets its own database, so the balance starts at zero and the one document
    // added next accounts for the whole result.
    QCOMPARE(ComputeEmployeeDebt(t.db(), kSite, kPerson), 0.0);
    addDocument(t.db(), kind, category, 1000, state, site, person);
    // The question stays on kSite and kPerson whatever the document carries. QCOMPARE's tolerance
    // for doubles is relative, so against 0.0 nothing but an exact zero passes.
    QCOMPARE(ComputeEmployeeDebt(t.db(), kSite, kPerson), expected);
}

void OpenBalanceTest::allKindsTogether()
{
    TestDb t;
    addDocument(t.db(), "借款", "借出", 1000, State::Effective);
    addDocument(t.db(), "借款", "借出", 500, State::Effective);
    // This waiting loan of 700, the 300 borrowed and the 80 paid in cash must leave the sum
    // untouched; they are missing from the calculation below for that reason.
    addDocument(t.db(), "借款", "借出", 700, State::NotEffective);
    addDocument(t.db(), "借款", "借入", 300, State::Effective);
    addDocument(t.db(), "还款", "收入", 200, State::Effective);
    addDocument(t.db(), "罚款", "工资或结算扣款", 50, State::Effective);
    addDocument(t.db(), "罚款", "现金现付", 80, State::Effective);
    addDocument(t.db(), "工资", "", 150, State::Effective);
    addDocument(t.db(), "结算", "", 400, State::Effective);
    // 1000 + 500 − 200 + 50 − 150 − 400
    QCOMPARE(ComputeEmployeeDebt(t.db(), kSite, kPerson), 800.0);

    // Repaid more than lent: the company owes him.
    addDocument(t.db(), "还款", "收入", 1000, State::Effective);
    // 800 − 1000 = −200: the balance is not cut off at zero.
    QCOMPARE(ComputeEmployeeDebt(t.db(), kSite, kPerson), -200.0);
}

void OpenBalanceTest::personIsTrimmedSiteIsNot()
{
    TestDb t;
    addDocument(t.db(), "借款", "借出", 1000, State::Effective);
    QCOMPARE(ComputeEmployeeDebt(t.db(), kSite, "  张三 "), 1000.0);
    // One trailing blank makes it a different site with no documents, so the result is 0.0 and not
    // an error.
    QCOMPARE(ComputeEmployeeDebt(t.db(), kSite + " ", kPerson), 0.0);
}

void OpenBalanceTest::failingQueryIsNotAZeroBalance()
{
    TestDb t;
    addDocument(t.db(), "借款", "借出", 1000, State::Effective);
    // The loan of 1000 can still be read, yet the call must throw: a partial sum would look like a
    // real balance.
    dropTable(t.db(), "罚款表");
    QVERIFY_THROWS_EXCEPTION(platform::DbError, ComputeEmployeeDebt(t.db(), kSite, kPerson));
}

// Every person of the site at once, as the wage windows ask: the same
// figures as one by one, other sites and waiting documents left out.
void OpenBalanceTest::wholeSiteInOneReadPerTable()
{
    TestDb t;
    addDocument(t.db(), "借款", "借出", 1000, State::Effective);
    addDocument(t.db(), "罚款", "工资或结算扣款", 50, State::Effective, kSite, "李四");
    addDocument(t.db(), "罚款", "工资或结算扣款", 70, State::NotEffective, kSite, "李四");
    addDocument(t.db(), "还款", "收入", 300, State::Effective, kSite, "王五");
    addDocument(t.db(), "借款", "借出", 900, State::Effective, "二号工地", "赵六");
    const std::map<QString, double> debts = employees::siteEmployeeDebts(t.db(), kSite);
    // 李四 has 50 and not 120, as his fine of 70 is waiting; 赵六 must have no entry at all, not one
    // of 0, because the maps are compared entry by entry.
    const std::map<QString, double> expected = {{kPerson, 1000.0}, {"李四", 50.0}, {"王五", -300.0}};
    QCOMPARE(debts, expected);
    for (const auto& [person, amount] : expected)
        QCOMPARE(ComputeEmployeeDebt(t.db(), kSite, person), amount);
    // No wage slip was stored in this test, so the exception comes from the missing table itself,
    // not from lost figures.
    dropTable(t.db(), "工资表");
    QVERIFY_THROWS_EXCEPTION(platform::DbError, employees::siteEmployeeDebts(t.db(), kSite));
}

QUARROW_TEST(OpenBalanceTest)
#include "open_balance_test.moc"
