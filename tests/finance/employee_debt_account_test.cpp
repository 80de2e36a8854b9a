#include "employees/employee_accounts.h"
#include "employees/fine_store.h"
#include "employees/wage_settlement_store.h"
#include "finance/loan_repayment_entry.h"

#include "loan_fixtures.h"
#include "test_db.h"
#include "held_commit.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>

using employees::WageSettlement;
using employees::WageSettlementStore;
using finance::MoneyDocumentStore;
using platform::Db;
using review::ReviewDecision;
namespace lx = loan_fixtures;

namespace debt_account_test {

const QString kPerson = QStringLiteral("王五");

void setLevel(Db& db, const QString& function, int level)
{
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 功能名称 = ?"), {function});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {lx::kSite, function, level});
}

// 王五 at a daily wage of 100, ten days at work in March and in April.
void setUp(Db& db)
{
    lx::addSitesAndPeople(db);
    db.exec(QStringLiteral("UPDATE 员工表 SET 基本工资 = 100, 工资类型 = '日工资' WHERE 编号 = 'E1'"));
    for (int month : {3, 4})
        for (int day = 1; day <= 10; ++day)
            db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班) "
                                   "VALUES (?, 2024, ?, ?, ?, ?, ?, 1, 0)"),
                    {QDate(2024, month, day), month, day, lx::kSite, lx::kTrade, kPerson});
}

WageSettlement settlement(const QString& date)
{
    WageSettlement s;
    s.site = lx::kSite;
    s.department = lx::kTrade;
    s.person = kPerson;
    s.date = date;
    s.way = QStringLiteral("现金");
    return s;
}

QString savedSettlement(Db& db, const QString& date)
{
    const common::SaveOutcome outcome = WageSettlementStore(db, lx::maker()).save(settlement(date));
    if (!outcome.saved())
        qFatal("settlement refused: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

common::WriteOutcome decideSettlement(Db& db, const QString& number, ReviewDecision decision)
{
    return WageSettlementStore(db, lx::superuser()).review(number, 1, decision, {});
}

double settled(Db& db, const QString& number, const char* column)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM 员工工资结算表 WHERE 编号 = ?").arg(QString::fromUtf8(column)), {number})
        .toDouble();
}

int ledgerRows(Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表 WHERE 单据编号 = ?"), {number}).toInt();
}

// A fine of his deducted from his pay, at the fines' level.
QString savedFine(Db& db, const QString& amount)
{
    employees::Fine f;
    f.site = lx::kSite;
    f.department = lx::kTrade;
    f.person = kPerson;
    f.reason = QStringLiteral("未戴安全帽");
    f.amount = amount;
    f.capitals = QStringLiteral("元整");
    f.way = employees::kFromPay;
    f.date = QStringLiteral("2024-03-01");
    const common::SaveOutcome outcome = employees::FineStore(db, lx::maker()).save(f);
    if (!outcome.saved())
        qFatal("fine refused: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

// What he borrowed (a loan) or was fined, passed at level 1; the way to
// take that pass back.
struct Charge {
    QString number;
    std::function<common::WriteOutcome(Db&)> undo;
};

Charge passedCharge(Db& db, bool loan)
{
    if (loan) {
        lx::setLevel(db, finance::loanKind(), 1);
        const QString number = lx::saveNew(db, lx::maker(), finance::loanKind(), lx::document(finance::loanKind(), "300"));
        MoneyDocumentStore(db, lx::superuser(), finance::loanKind()).review(number, 1, ReviewDecision::Pass, {});
        return {number, [number](Db& on) {
                    return MoneyDocumentStore(on, lx::superuser(), finance::loanKind()).review(number, 1, ReviewDecision::Undo, {});
                }};
    }
    setLevel(db, QStringLiteral("罚款"), 1);
    const QString number = savedFine(db, QStringLiteral("300"));
    employees::FineStore(db, lx::superuser()).review(number, 1, ReviewDecision::Pass, {});
    return {number, [number](Db& on) {
                return employees::FineStore(on, lx::superuser()).review(number, 1, ReviewDecision::Undo, {});
            }};
}

class EmployeeDebtAccountTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void creditIsNotPaidOutTwice();
    void chargeUndoneUnderWithheldDebt_data();
    void chargeUndoneUnderWithheldDebt();
    void chargeUndoneBeyondDebtIsNotUndone_data();
    void chargeUndoneBeyondDebtIsNotUndone();
    void chargeUndoneWhileSettlementPassed_data();
    void chargeUndoneWhileSettlementPassed();
    void repaymentAfterTheWithholdingGoesThrough();
    void debtLeftBelowWithheldTakesOnlyWhatRaisesIt();
    void repaymentBeyondDebtIsRefused_data();
    void repaymentBeyondDebtIsRefused();
};

// An older program took a repayment of 300 with nothing lent: he is 300
// in credit. Two waiting settlements, March's and April's, each read that
// credit: neither
// withholds it (a credit is not paid out as pay), so both passed pay out
// his wage alone and the credit stays his. A settlement an older program
// stored withholding −300 is refused at its pass.
void EmployeeDebtAccountTest::creditIsNotPaidOutTwice()
{
    TestDb t;
    setUp(t.db());
    lx::owes(t.db(), -300, kPerson);
    setLevel(t.db(), QStringLiteral("员工工资结算"), 1);
    const QStringList numbers = {savedSettlement(t.db(), QStringLiteral("2024-03-31")),
                                 savedSettlement(t.db(), QStringLiteral("2024-04-30"))};
    for (const QString& number : numbers) {
        QCOMPARE(settled(t.db(), number, "欠款金额"), 0.0);
        QVERIFY(decideSettlement(t.db(), number, ReviewDecision::Pass).ok);
        QCOMPARE(t->scalar("SELECT 贷方金额 FROM 资金流水表 WHERE 单据编号 = ?", {number}).toDouble(), 1000.0);
    }
    QCOMPARE(lx::debtOf(t.db()), -300.0);

    t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 欠款金额, 已付金额, 结算金额, "
            "付款方式, 经办人, 审核状态, 审核状态2, 状态, 级别) VALUES ('GzJ240601001', ?, ?, ?, 'E1', '2024-05-31', -300, 0, 300, "
            "'现金', '张三', '未审核', '未审核', 0, 1)",
            {lx::kSite, lx::kTrade, kPerson});
    const common::WriteOutcome pass = decideSettlement(t.db(), QStringLiteral("GzJ240601001"), ReviewDecision::Pass);
    QCOMPARE(pass.refusal.message, employees::kNegativeWithheld.arg(QStringLiteral("GzJ240601001"), QStringLiteral("-300")));
    QCOMPARE(lx::debtOf(t.db()), -300.0);
    QCOMPARE(ledgerRows(t.db(), QStringLiteral("GzJ240601001")), 0);
}

void EmployeeDebtAccountTest::chargeUndoneUnderWithheldDebt_data()
{
    QTest::addColumn<bool>("loan");
    QTest::newRow("loan") << true;
    QTest::newRow("fine") << false;
}

// He owes 300 (a loan, or a fine taken from his pay), and March's
// settlement withholds it. Taking the loan's or the fine's pass back would
// leave him −300 while the settlement still withholds 300: refused naming
// the settlement. With the settlement gone, the undo has nothing on it.
void EmployeeDebtAccountTest::chargeUndoneUnderWithheldDebt()
{
    QFETCH(bool, loan);
    TestDb t;
    setUp(t.db());
    const Charge charge = passedCharge(t.db(), loan);
    QCOMPARE(lx::debtOf(t.db()), 300.0);
    const QString number = savedSettlement(t.db(), QStringLiteral("2024-03-31"));
    QCOMPARE(settled(t.db(), number, "欠款金额"), 300.0);
    QCOMPARE(settled(t.db(), number, "结算金额"), 700.0);
    QCOMPARE(lx::debtOf(t.db()), 0.0);

    const common::WriteOutcome undo = charge.undo(t.db());
    QCOMPARE(undo.refusal.message, QString(employees::kWithheldOverDebt.arg(number, QStringLiteral("300"), QStringLiteral("0")))
                                       .replace(employees::kCannotSave, employees::kCannotUndo));
    QCOMPARE(lx::debtOf(t.db()), 0.0);

    const common::Session maker = lx::maker();
    WageSettlementStore store(t.db(), maker);
    QVERIFY(store.remove(number, store.shown(number)->settlement.version).ok);
    QCOMPARE(lx::debtOf(t.db()), 300.0);
    QVERIFY(charge.undo(t.db()).ok);
    QCOMPARE(lx::debtOf(t.db()), 0.0);
}

// The settlement withholding the loan is passed on one workstation while
// the loan is taken back on another: each alone fits, together he would be
// −300 with 300 withheld. Each held at its COMMIT in turn, the other
// meeting it there: only one gets through.
void EmployeeDebtAccountTest::chargeUndoneBeyondDebtIsNotUndone_data()
{
    chargeUndoneUnderWithheldDebt_data();
}

// He owed 300 (a loan, or a fine from his pay) and repaid it. Taking the
// charge's pass back would leave him owed 300: refused, and told as the
// undo it was (nothing was being saved); the charge stays passed.
void EmployeeDebtAccountTest::chargeUndoneBeyondDebtIsNotUndone()
{
    QFETCH(bool, loan);
    TestDb t;
    setUp(t.db());
    const Charge charge = passedCharge(t.db(), loan);
    QVERIFY(!lx::saveNew(t.db(), lx::maker(), finance::repaymentKind(), lx::document(finance::repaymentKind(), "300")).isEmpty());
    QCOMPARE(lx::debtOf(t.db()), 0.0);

    const common::WriteOutcome undo = charge.undo(t.db());
    const QString beyond = employees::kBeyondDebt.arg(QStringLiteral("300"), QStringLiteral("王五（E1）"), QStringLiteral("0"));
    QCOMPARE(undo.refusal.message, QString(beyond).replace(employees::kCannotSave, employees::kCannotUndo));
    QVERIFY(undo.refusal.message.endsWith(QStringLiteral("无法反审核！")));
    QCOMPARE(lx::debtOf(t.db()), 0.0);
}

void EmployeeDebtAccountTest::chargeUndoneWhileSettlementPassed_data()
{
    QTest::addColumn<bool>("passHeld");
    QTest::newRow("pass held at its commit") << true;
    QTest::newRow("undo held at its commit") << false;
}

void EmployeeDebtAccountTest::chargeUndoneWhileSettlementPassed()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    QFETCH(bool, passHeld);
    TestDb t;
    setUp(t.db());
    const Charge charge = passedCharge(t.db(), true);
    setLevel(t.db(), QStringLiteral("员工工资结算"), 1);
    const QString number = savedSettlement(t.db(), QStringLiteral("2024-03-31"));
    QCOMPARE(settled(t.db(), number, "欠款金额"), 300.0);
    CommitHold hold;
    std::vector<bool> done(2);
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        const bool passSide = index == 0;
        const auto write = [&] {
            return passSide ? decideSettlement(db, number, ReviewDecision::Pass).ok : charge.undo(db).ok;
        };
        done[size_t(index)] = passSide == passHeld ? hold.runHeld(db, write) : hold.runAgainstHeld(write);
    });
    QCOMPARE(failures, QStringList(2));
    QCOMPARE(int(done[0]) + int(done[1]), 1);
    QCOMPARE(lx::debtOf(t.db()), 0.0);
    QCOMPARE(ledgerRows(t.db(), number), done[0] ? 1 : 0);
}

// He borrowed 300, and March's settlement withheld it (nothing owed
// after). Lent 100 in April and repaying it then, he owes nothing: March
// withheld no more than he owed when it took effect, and nothing withholds
// since, so the repayment goes through. A repayment of 150 dated in
// March, before the settlement, would leave March having withheld 300 of
// the 150 he owed then: refused with those figures.
void EmployeeDebtAccountTest::repaymentAfterTheWithholdingGoesThrough()
{
    TestDb t;
    setUp(t.db());
    QVERIFY(!lx::saveNew(t.db(), lx::maker(), finance::loanKind(), lx::document(finance::loanKind(), "300")).isEmpty());
    const QString march = savedSettlement(t.db(), QStringLiteral("2024-03-31"));
    QCOMPARE(settled(t.db(), march, "欠款金额"), 300.0);
    QCOMPARE(lx::debtOf(t.db()), 0.0);

    finance::MoneyDocument lent = lx::document(finance::loanKind(), "100");
    lent.date = QDate(2024, 4, 2);
    QVERIFY(!lx::saveNew(t.db(), lx::maker(), finance::loanKind(), lent).isEmpty());
    finance::MoneyDocument early = lx::document(finance::repaymentKind(), "150");
    early.date = QDate(2024, 3, 15);
    const common::SaveOutcome refused = MoneyDocumentStore(t.db(), lx::maker(), finance::repaymentKind()).save(early);
    QCOMPARE(refused.refusal.message, employees::kWithheldOverDebt.arg(march, QStringLiteral("300"), QStringLiteral("150")));
    QCOMPARE(lx::debtOf(t.db()), 100.0);

    finance::MoneyDocument repaid = lx::document(finance::repaymentKind(), "100");
    repaid.date = QDate(2024, 4, 5);
    QVERIFY(!lx::saveNew(t.db(), lx::maker(), finance::repaymentKind(), repaid).isEmpty());
    QCOMPARE(lx::debtOf(t.db()), 0.0);
}

// An older program left him at −300 under a settlement that withheld 300:
// lending to him raises what he owes and goes through; a repayment would
// lower it further and is refused naming the settlement.
void EmployeeDebtAccountTest::debtLeftBelowWithheldTakesOnlyWhatRaisesIt()
{
    TestDb t;
    setUp(t.db());
    t->exec("UPDATE 员工表 SET 欠款金额 = -300 WHERE 编号 = 'E1'");
    t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 欠款金额, 已付金额, 结算金额, "
            "付款方式, 经办人, 状态, 级别) VALUES ('GzJ240331001', ?, ?, ?, 'E1', '2024-03-31', 300, 0, 700, '现金', '张三', 1, 0)",
            {lx::kSite, lx::kTrade, kPerson});
    QVERIFY(!lx::saveNew(t.db(), lx::maker(), finance::loanKind(), lx::document(finance::loanKind(), "100")).isEmpty());
    QCOMPARE(lx::debtOf(t.db()), -200.0);
    const common::SaveOutcome repaid =
        MoneyDocumentStore(t.db(), lx::maker(), finance::repaymentKind()).save(lx::document(finance::repaymentKind(), "50"));
    QCOMPARE(repaid.refusal.message,
             employees::kWithheldOverDebt.arg(QStringLiteral("GzJ240331001"), QStringLiteral("300"), QStringLiteral("50")));
    QCOMPARE(lx::debtOf(t.db()), -200.0);
}

void EmployeeDebtAccountTest::repaymentBeyondDebtIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("refusal");   // its %1 and %3 (what he owed); empty: it goes through
    const QString beyond = employees::kBeyondDebt.arg(QStringLiteral("%1"), QStringLiteral("王五（E1）"), QStringLiteral("%3"));
    QTest::newRow("new at level 0") << "new" << "2500" << beyond.arg(QStringLiteral("2500"), QStringLiteral("2000"));
    QTest::newRow("a fen beyond") << "new" << "2000.01" << beyond.arg(QStringLiteral("2000.01"), QStringLiteral("2000"));
    QTest::newRow("all he owes") << "new" << "2000" << "";
    // What he owed without the repayment being changed.
    QTest::newRow("changed from 2000") << "edit" << "2500" << beyond.arg(QStringLiteral("2500"), QStringLiteral("2000"));
    // He repaid 500 while it waited for its pass.
    QTest::newRow("passed at level 1") << "pass" << "2000" << beyond.arg(QStringLiteral("2000"), QStringLiteral("1500"));
    QTest::newRow("entered in 借款还款管理") << "entry" << "2500" << beyond.arg(QStringLiteral("2500"), QStringLiteral("2000"));
    // The loan of 2000 he repaid, deleted: he would be owed 2000.
    QTest::newRow("its loan deleted")
        << "loan deleted" << "2000"
        << QString(beyond.arg(QStringLiteral("2000"), QStringLiteral("0"))).replace(employees::kCannotSave, employees::kCannotDelete);
}

// He owes 2000. A repayment beyond it would leave him owed money that no
// window shows: refused before COMMIT naming his debt, on every path that
// lowers it, and nothing is stored of it; all he owes goes through.
void EmployeeDebtAccountTest::repaymentBeyondDebtIsRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, amount);
    QFETCH(QString, refusal);
    TestDb t;
    setUp(t.db());
    const finance::MoneyDocumentKind& k = finance::repaymentKind();
    const common::Session maker = lx::maker();
    MoneyDocumentStore repayments(t.db(), maker, k);
    QString loan;
    if (path == QStringLiteral("loan deleted"))
        loan = lx::saveNew(t.db(), maker, finance::loanKind(), lx::document(finance::loanKind(), "2000"));
    else
        lx::owes(t.db(), 2000, kPerson);
    QString waiting;
    if (path == QStringLiteral("pass")) {
        lx::setLevel(t.db(), k, 1);
        waiting = lx::saveNew(t.db(), maker, k, lx::document(k, amount));
        lx::setLevel(t.db(), k, 0);
        QVERIFY(!lx::saveNew(t.db(), maker, k, lx::document(k, "500")).isEmpty());
    }
    QString edited;
    if (path == QStringLiteral("edit") || path == QStringLiteral("loan deleted"))
        edited = lx::saveNew(t.db(), maker, k, lx::document(k, "2000"));
    const double owed = lx::debtOf(t.db());
    const auto counted = [&] {
        return t->scalar("SELECT COUNT(*) FROM 还款表").toInt() * 1000 + t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt();
    };
    const int before = counted();

    common::Refusal answer;
    if (path == QStringLiteral("new")) {
        answer = repayments.save(lx::document(k, amount)).refusal;
    } else if (path == QStringLiteral("edit")) {
        finance::MoneyDocument d = repayments.shown(edited)->document;
        d.amount = amount;
        answer = repayments.save(d).refusal;
    } else if (path == QStringLiteral("pass")) {
        answer = MoneyDocumentStore(t.db(), lx::superuser(), k).review(waiting, 1, ReviewDecision::Pass, {}).refusal;
    } else if (path == QStringLiteral("entry")) {
        common::Session granted = maker;
        granted.grantedPages = {21, 22, 23};
        finance::MoneyDocument d = lx::document(k, amount);
        d.department.clear();
        answer = finance::LoanRepaymentEntry(t.db(), granted, k).save(d).refusal;
    } else {
        MoneyDocumentStore loans(t.db(), maker, finance::loanKind());
        answer = loans.remove(loan, loans.shown(loan)->document.version).refusal;
    }
    QCOMPARE(answer.message, refusal);
    if (refusal.isEmpty()) {
        QCOMPARE(lx::debtOf(t.db()), 0.0);
        return;
    }
    QCOMPARE(answer.field, employees::kDebtField);
    QCOMPARE(lx::debtOf(t.db()), owed);
    QCOMPARE(counted(), before);
    if (!edited.isEmpty())
        QCOMPARE(t->scalar("SELECT 还款金额 FROM 还款表 WHERE 编号 = ?", {edited}).toDouble(), 2000.0);
    if (!loan.isEmpty())
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 借款表").toInt(), 1);
}

QUARROW_TEST(EmployeeDebtAccountTest)

} // namespace debt_account_test

#include "employee_debt_account_test.moc"
