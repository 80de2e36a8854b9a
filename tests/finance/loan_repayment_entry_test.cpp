#include "finance/loan_repayment_entry.h"

#include "common/fund_ledger.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "finance/loan_store.h"
#include "finance/repayment_store.h"
#include "loan_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using finance::LoanRepaymentEntry;
using finance::MoneyDocument;
using platform::Db;
namespace lx = loan_fixtures;

namespace loan_repayment_entry_helpers {

// A session whose page grants switch the entry tabs on (no function of
// the permission table grants them).
common::Session withEntryGrants(common::Session session)
{
    session.grantedPages = {21, 22, 23};
    return session;
}

// A document as the panel fills it: no department, the person by name.
MoneyDocument panelDocument(const finance::MoneyDocumentKind& kind, const QString& amount)
{
    MoneyDocument d = lx::document(kind, amount);
    d.department.clear();
    return d;
}

QString savedNumber(Db& db, const finance::MoneyDocumentKind& kind, const MoneyDocument& d,
                    const common::Session& session = lx::maker())
{
    const common::Session granted = withEntryGrants(session);
    const common::SaveOutcome outcome = LoanRepaymentEntry(db, granted, kind).save(d);
    if (!outcome.saved())
        qWarning("%s", qPrintable(outcome.refusal.message));
    return outcome.saved() ? outcome.number : QString();
}

} // namespace loan_repayment_entry_helpers

using namespace loan_repayment_entry_helpers;

class LoanRepaymentEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The grants: only a granted tab enters, read from the session; no
    // function confers the entry tabs, so even the superuser's login may
    // not enter.
    void grants()
    {
        common::Session loggedIn = lx::superuser();
        loggedIn.grantedPages = app::grantedPageEntries(loggedIn.functionList);
        QCOMPARE(finance::loanRepaymentTabs(loggedIn), QList<int>{finance::QueryTab});
        TestDb t;
        lx::addPeople(t.db());
        const std::pair<const finance::MoneyDocumentKind*, QString> kinds[] = {
            {&finance::loanKind(), QStringLiteral("您没有借款管理的权限！")},
            {&finance::repaymentKind(), QStringLiteral("您没有还款管理的权限！")}};
        for (const auto& [kind, refusal] : kinds) {
            const common::SaveOutcome outcome =
                LoanRepaymentEntry(t.db(), loggedIn, *kind).save(panelDocument(*kind, QStringLiteral("100")));
            QVERIFY(!outcome.saved());
            QCOMPARE(outcome.refusal.message, refusal);
        }
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 借款表")).toInt(), 0);
    }

    // Saved at a site that reviews both kinds, a panel's document takes
    // effect at once: 状态 1 at level 0, one ledger row, one debt change,
    // the employee's trade stored as the department.
    void effectiveAtOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("owed");   // before
        QTest::addColumn<double>("debt");
        QTest::newRow("loan") << 0 << 0.0 << 100.0;
        QTest::newRow("repayment") << 1 << 100.0 << 0.0;
    }
    void effectiveAtOnce()
    {
        QFETCH(int, kind);
        QFETCH(double, owed);
        QFETCH(double, debt);
        TestDb t;
        lx::addPeople(t.db());
        lx::owes(t.db(), owed);
        const finance::MoneyDocumentKind& k = lx::kindOf(kind);
        lx::setLevel(t.db(), k, 2);
        const QString number = savedNumber(t.db(), k, panelDocument(k, QStringLiteral("100")));
        QVERIFY(!number.isEmpty());
        const platform::Rows row =
            t->query(QStringLiteral("SELECT 状态, 级别, 部门 FROM %1 WHERE 编号 = ?").arg(k.table), {number});
        QCOMPARE(row.at(0, 0).toInt(), 1);
        QCOMPARE(row.at(0, 1).toInt(), 0);
        QCOMPARE(row.at(0, 2).toString(), lx::kTrade);
        QCOMPARE(lx::debtOf(t.db()), debt);
        QCOMPARE(lx::debtOf(t.db(), QStringLiteral("赵六")), 0.0);
        QCOMPARE(int(common::ledgerRows(t.db(), number).size()), 1);
    }

    // The panel's own check names the field left empty.
    void anEmptyFieldIsNamed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::newRow("loan amount") << 0 << "amount" << "借款金额";
        QTest::newRow("repayment way") << 1 << "way" << "还款方式";
        QTest::newRow("handler") << 0 << "handler" << "经办人";
    }
    void anEmptyFieldIsNamed()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        TestDb t;
        const finance::MoneyDocumentKind& k = lx::kindOf(kind);
        MoneyDocument d = panelDocument(k, QStringLiteral("100"));
        d.number = k.prefix + QStringLiteral("240301001");
        d.handler = QStringLiteral("张三");
        (field == QStringLiteral("amount") ? d.amount : field == QStringLiteral("way") ? d.way : d.handler).clear();
        const auto refusal = LoanRepaymentEntry(t.db(), withEntryGrants(lx::maker()), k).check(d, QStringLiteral("壹佰元整"));
        QVERIFY(refusal);
        QCOMPARE(refusal->message, common::emptyFieldMessage(caption));
        QCOMPARE(refusal->field, field);
    }

    // The person must name exactly one employee at the site or without one.
    void personMustBeOne_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("message");
        QTest::newRow("namesakes") << "王五" << "员工表中工地“一号工地”有多名员工叫“王五”，无法确定计入谁的欠款！请修改其中一人的姓名，或为其指定工地。";
        QTest::newRow("nobody") << "周八" << "员工表中没有工地“一号工地”的员工“周八”，无法计入欠款！";
    }
    void personMustBeOne()
    {
        QFETCH(QString, person);
        QFETCH(QString, message);
        TestDb t;
        lx::addPeople(t.db());
        // A second 王五, another trade, without a site.
        t->exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 欠款金额) VALUES ('E9', '王五', '瓦工', 0)"));
        MoneyDocument d = panelDocument(finance::loanKind(), QStringLiteral("100"));
        d.person = person;
        const common::SaveOutcome outcome =
            LoanRepaymentEntry(t.db(), withEntryGrants(lx::maker()), finance::loanKind()).save(d);
        QVERIFY(!outcome.saved());
        QCOMPARE(outcome.refusal.message, message);
        QCOMPARE(outcome.refusal.field, finance::money_field::kPerson);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 借款表")).toInt(), 0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 员工表 WHERE 欠款金额 <> 0")).toInt(), 0);
    }

    // Two 王五 (the site's carpenter E1, a mason E9 of no site): the loan
    // tab offers each with his number, and the one chosen by it borrows
    // under his own trade and number; the repayment tab offers whoever
    // borrowed so, and his repayment takes his debt back.
    void namesakeChosenByNumber()
    {
        TestDb t;
        lx::addPeople(t.db());
        t->exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 欠款金额) VALUES ('E9', '王五', '瓦工', 0)"));
        const common::Session session = withEntryGrants(lx::maker());
        const auto offered = [&](const finance::MoneyDocumentKind& k) {
            QStringList found;
            for (const employees::ChosenPerson& p : LoanRepaymentEntry(t.db(), session, k).personChoices(k.person->debtCategory))
                if (p.name == QStringLiteral("王五"))
                    found << p.number + (p.namesake ? QStringLiteral(" namesake") : QString());
            return found;
        };
        QCOMPARE(offered(finance::loanKind()), (QStringList{"E1 namesake", "E9 namesake"}));
        MoneyDocument loan = panelDocument(finance::loanKind(), QStringLiteral("100"));
        loan.employee = QStringLiteral("E9");
        const QString number = savedNumber(t.db(), finance::loanKind(), loan);
        QVERIFY(!number.isEmpty());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 部门 || '/' || 员工编号 FROM 借款表")).toString(), QStringLiteral("瓦工/E9"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 欠款金额 FROM 员工表 WHERE 编号 = 'E9'")).toDouble(), 100.0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 欠款金额 FROM 员工表 WHERE 编号 = 'E1'")).toDouble(), 0.0);

        QCOMPARE(offered(finance::repaymentKind()), QStringList{"E9"});
        MoneyDocument repaid = panelDocument(finance::repaymentKind(), QStringLiteral("60"));
        repaid.employee = QStringLiteral("E9");
        QVERIFY(!savedNumber(t.db(), finance::repaymentKind(), repaid).isEmpty());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 欠款金额 FROM 员工表 WHERE 编号 = 'E9'")).toDouble(), 40.0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 员工表 WHERE 欠款金额 <> 0")).toInt(), 1);
    }

    // A 王五 of another trade joins the site after the loan: the loan's
    // edit stays with the first 王五, whom the name alone no longer names.
    void editAfterNamesakeKeepsThePerson()
    {
        TestDb t;
        lx::addPeople(t.db());
        const finance::MoneyDocumentKind& k = finance::loanKind();
        MoneyDocument d = panelDocument(k, QStringLiteral("100"));
        d.number = savedNumber(t.db(), k, d);
        QVERIFY(!d.number.isEmpty());
        t->exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES ('E9', '王五', '瓦工', ?, 0)"),
                {lx::kSite});
        d.version = finance::moneyDocumentVersion(t.db(), k, d.number);
        d.amount = QStringLiteral("80");
        QVERIFY(!savedNumber(t.db(), k, d).isEmpty());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 欠款金额 FROM 员工表 WHERE 编号 = 'E1'")).toDouble(), 80.0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 欠款金额 FROM 员工表 WHERE 编号 = 'E9'")).toDouble(), 0.0);
    }

    // Edit 100 → 80 and delete move exactly the stored effect; a party
    // (借入) moves no debt.
    void editAndDelete_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<double>("owed");   // before the document
        QTest::addColumn<double>("editedDebt");
        QTest::newRow("借出") << 0 << "借出" << 0.0 << 80.0;
        QTest::newRow("借入") << 0 << "借入" << 0.0 << 0.0;
        QTest::newRow("收入") << 1 << "收入" << 100.0 << 20.0;
    }
    void editAndDelete()
    {
        QFETCH(int, kind);
        QFETCH(QString, category);
        QFETCH(double, owed);
        QFETCH(double, editedDebt);
        TestDb t;
        lx::addPeople(t.db());
        lx::owes(t.db(), owed);
        const finance::MoneyDocumentKind& k = lx::kindOf(kind);
        MoneyDocument d = panelDocument(k, QStringLiteral("100"));
        d.category = category;
        d.number = savedNumber(t.db(), k, d);
        QVERIFY(!d.number.isEmpty());
        d.version = finance::moneyDocumentVersion(t.db(), k, d.number);
        d.amount = QStringLiteral("80");
        QVERIFY(!savedNumber(t.db(), k, d).isEmpty());
        QCOMPARE(lx::debtOf(t.db()), editedDebt);
        const auto rows = common::ledgerRows(t.db(), d.number);
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].moneyIn + rows[0].moneyOut, 80.0);
        QCOMPARE(rows[0].moneyIn * rows[0].moneyOut, 0.0);
        const common::Session maker = withEntryGrants(lx::maker());
        LoanRepaymentEntry entry(t.db(), maker, k);
        // Another user may not delete the maker's document.
        const common::WriteOutcome foreign = LoanRepaymentEntry(t.db(), withEntryGrants(lx::otherUser()), k)
                                                 .remove(d.number, finance::moneyDocumentVersion(t.db(), k, d.number));
        QVERIFY(!foreign.ok);
        QVERIFY(entry.remove(d.number, finance::moneyDocumentVersion(t.db(), k, d.number)).ok);
        QCOMPARE(lx::debtOf(t.db()), owed);
        QCOMPARE(int(common::ledgerRows(t.db(), d.number).size()), 0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.table)).toInt(), 0);
    }

    // A screen older than the stored row is refused; nothing moves.
    void staleEditRefused()
    {
        TestDb t;
        lx::addPeople(t.db());
        const finance::MoneyDocumentKind& k = finance::loanKind();
        MoneyDocument d = panelDocument(k, QStringLiteral("100"));
        d.person = QStringLiteral("孙七");
        d.number = savedNumber(t.db(), k, d);
        d.version = finance::moneyDocumentVersion(t.db(), k, d.number);
        MoneyDocument first = d;
        first.amount = QStringLiteral("90");
        QVERIFY(!savedNumber(t.db(), k, first).isEmpty());
        d.amount = QStringLiteral("80");
        const common::SaveOutcome stale = LoanRepaymentEntry(t.db(), withEntryGrants(lx::maker()), k).save(d);
        QVERIFY(!stale.saved());
        QCOMPARE(lx::debtOf(t.db(), QStringLiteral("孙七")), 90.0);
    }

    // A document a review waits for is not made effective by the panel.
    void pendingDocumentKeepsItsReview()
    {
        TestDb t;
        lx::addPeople(t.db());
        const finance::MoneyDocumentKind& k = finance::loanKind();
        lx::setLevel(t.db(), k, 1);
        MoneyDocument d = lx::document(k, QStringLiteral("100"));
        d.number = lx::saveNew(t.db(), lx::maker(), k, d);
        d.version = finance::moneyDocumentVersion(t.db(), k, d.number);
        d.amount = QStringLiteral("80");
        QVERIFY(!savedNumber(t.db(), k, d).isEmpty());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 状态 FROM 借款表")).toInt(), 0);
        QCOMPARE(lx::debtOf(t.db()), 0.0);
    }
};

QUARROW_TEST(LoanRepaymentEntryTest)
#include "loan_repayment_entry_test.moc"
