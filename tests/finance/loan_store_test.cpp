/*
 * Runs the document store for loans and repayments against a test database and checks what saving,
 * changing, deleting and reviewing a document does. Each test builds its own TestDb, adds people,
 * sets the review level where it matters and then acts through MoneyDocumentStore. Results are
 * read back from three places that have to agree: the document's row, the rows of 资金流水表 and the
 * 欠款金额 in 员工表. Order matters in the setup: a level counts from the save onwards, and a repayment
 * needs a debt in place before it is saved. The last tests repeat saves and passes from several
 * connections at once.
 */
#include "finance/money_document_store.h"
#include "chosen_people.h"

#include "common/fund_ledger.h"
#include "common/messages.h"
#include "loan_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>
#include <atomic>

using finance::MoneyDocument;
using finance::MoneyDocumentStore;
using platform::Db;
using review::ReviewDecision;
namespace lx = loan_fixtures;

namespace loan_store_helpers {

// Review columns as they stand in the table, read past the store so that a test does not judge the
// store by its own answers.
struct StoredLoan {
    QString state1;
    QString state2;
    // Stays -1 when no row was found, so a missing document matches neither 0 (waiting) nor 1 (in
    // effect) in a comparison.
    int effective = -1;
    int level = -1;
};

// The table name differs by kind and cannot be a bound parameter, so it is put into the text; the
// number is bound. An unknown number gives the struct's defaults.
StoredLoan storedLoan(Db& db, const finance::MoneyDocumentKind& kind, const QString& number)
{
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 审核状态, 审核状态2, 状态, 级别 FROM %1 WHERE 编号 = ?").arg(kind.table), {number});
    if (rows.isEmpty())
        return {};
    return {platform::textOf(rows.at(0, 0)), platform::textOf(rows.at(0, 1)), rows.at(0, 2).toInt(), rows.at(0, 3).toInt()};
}

// Counts the whole table, not one number, so a change that wrongly adds a second row shows up. It
// relies on the test's database holding no other documents of the kind.
int rowsOf(Db& db, const finance::MoneyDocumentKind& kind)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind.table)).toInt();
}

// Counts ledger rows whatever document they belong to. This finds a row left behind under a
// different number, which common::ledgerRows for one number would miss.
int allLedgerRows(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt();
}

// The document as a user's screen loads it, including the version that a later save or remove is
// checked against. The number has to be one the session can see, as the result is dereferenced at
// once.
MoneyDocument shownLoan(Db& db, const common::Session& session, const finance::MoneyDocumentKind& kind,
                        const QString& number)
{
    return MoneyDocumentStore(db, session, kind).shown(number)->document;
}

// A decision by the superuser; the refusal's text, empty when done.
QString decideLoan(Db& db, const finance::MoneyDocumentKind& kind, const QString& number, int step, ReviewDecision d)
{
    // The same remark 同意 goes with passes, rejections and undos alike; no test here looks at it.
    return MoneyDocumentStore(db, lx::superuser(), kind).review(number, step, d, QStringLiteral("同意")).refusal.message;
}

// Whether a text begins with a start; an empty start is any text.
bool begins(const QString& text, const QString& start)
{
    // Because an empty start accepts a refusal too, a caller that expects success needs a second
    // check, such as saved(), ok or the stored state.
    return start.isEmpty() || text.startsWith(start);
}

// Names other than "pass" and "reject" become Undo, so a misspelt step in a data row runs as an
// undo and is not reported.
ReviewDecision decisionNamed(const QString& name)
{
    return name == QStringLiteral("pass") ? ReviewDecision::Pass
           : name == QStringLiteral("reject") ? ReviewDecision::Reject
                                              : ReviewDecision::Undo;
}

} // namespace loan_store_helpers

using namespace loan_store_helpers;

// Most slots come in pairs: QTest calls the _data slot to fill a table and then runs its partner
// once for each row, so rows share no database and may be reordered or added freely. The slots
// without a _data partner run once. Kinds are passed as numbers that lx::kindOf turns into the
// loan (0) or the repayment (1).
class LoanStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a new document does at its site's level, per category.
    void effectAtSave_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("category");
        // At 0 the document takes effect when saved; at 1 or 2 it waits for that many passes and
        // must leave ledger and debt untouched.
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("memo");       // of the one ledger row; empty: none
        QTest::addColumn<double>("moneyIn");
        QTest::addColumn<double>("moneyOut");
        QTest::addColumn<double>("debt");        // 王五's afterwards
        QTest::addColumn<bool>("namesake");      // another 王五 at the other site
        // 1000 lent in cash leaves the fund, so it is moneyOut, and 王五's debt goes from 0 to 1000.
        QTest::newRow("借出 level 0") << 0 << "借出" << 0 << "王五借款(现金)" << 0.0 << 1000.0 << 1000.0 << false;
        // 借入 brings money in and charges nobody: the debt stays 0, and the memo leads with the
        // trade and puts the person in brackets.
        QTest::newRow("借入 level 0") << 0 << "借入" << 0 << "木工借款(王五)" << 1000.0 << 0.0 << 0.0 << false;
        // A repayment finds 王五 owing 1000.
        QTest::newRow("收入 level 0") << 1 << "收入" << 0 << "王五还款(现金)" << 1000.0 << 0.0 << 0.0 << false;
        // 付款 pays money out without touching the debt, so the 1000 he owed before is still there.
        QTest::newRow("付款 level 0") << 1 << "付款" << 0 << "木工还款(王五)" << 0.0 << 1000.0 << 1000.0 << false;
        QTest::newRow("借出 level 1") << 0 << "借出" << 1 << "" << 0.0 << 0.0 << 0.0 << false;
        // The repayment is stored but waits, so his debt stays at 1000 and there is no ledger row
        // to compare.
        QTest::newRow("收入 level 2") << 1 << "收入" << 2 << "" << 0.0 << 0.0 << 1000.0 << false;
        // A namesake's memo names him by his number.
        QTest::newRow("借出 of a namesake") << 0 << "借出" << 0 << "王五（E1）借款(现金)" << 0.0 << 1000.0 << 1000.0 << true;
        // The number in the memo shows whose debt was paid: E1 goes from 1000 to 0, while E9
        // shares only the name.
        QTest::newRow("收入 of a namesake") << 1 << "收入" << 0 << "王五（E1）还款(现金)" << 1000.0 << 0.0 << 0.0 << true;
    }
    // Saves one new document and compares its row, its debt and its ledger row with the data row.
    // The level is set before the save because the save stores it with the document and decides by
    // it whether to take effect.
    void effectAtSave()
    {
        QFETCH(int, kind);
        QFETCH(QString, category);
        QFETCH(int, level);
        QFETCH(QString, memo);
        QFETCH(double, moneyIn);
        QFETCH(double, moneyOut);
        QFETCH(double, debt);
        QFETCH(bool, namesake);
        TestDb t;
        lx::addPeople(t.db());
        // The second 王五 is at another site, so the site on the document still settles who is
        // meant. The name alone no longer does, which is why the debt below is read by the number
        // E1.
        if (namesake)
            t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES ('E9', '王五', ?, ?, 0)",
                    {lx::kTrade, lx::kOtherSite});
        const finance::MoneyDocumentKind& k = lx::kindOf(kind);
        if (kind == 1)
            lx::owes(t.db(), 1000);
        lx::setLevel(t.db(), k, level);
        // The amount has spaces around it, which the save has to accept: the capitals below must
        // still read as a plain 1000.
        const common::SaveOutcome outcome =
            MoneyDocumentStore(t.db(), lx::maker(), k).save(lx::document(k, QStringLiteral(" 1000 "), category));
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        // The number carries the day of the database server, not the document's own date, which is
        // 2024-03-05 here and appears only on the ledger row.
        QVERIFY(outcome.number.startsWith(k.prefix + t->serverToday().toString(QStringLiteral("yyMMdd"))));
        const StoredLoan s = storedLoan(t.db(), k, outcome.number);
        QCOMPARE(s.effective, level == 0 ? 1 : 0);
        QCOMPARE(s.level, level);
        // At level 0 both review states stay empty. At level 1 the second state is set to 未审核 as
        // well, although that level has no second step.
        QCOMPARE(s.state1, level == 0 ? QString() : QStringLiteral("未审核"));
        QCOMPARE(s.state2, s.state1);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 经办人 FROM %1").arg(k.table)).toString(), QStringLiteral("张三"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 大写 FROM %1").arg(k.table)).toString(), QStringLiteral("壹仟元整"));
        QCOMPARE(t->scalar("SELECT 欠款金额 FROM 员工表 WHERE 编号 = 'E1'").toDouble(), debt);
        const auto rows = common::ledgerRows(t.db(), outcome.number);
        QCOMPARE(int(rows.size()), memo.isEmpty() ? 0 : 1);
        // Nothing is left to compare for a waiting document, and rows[0] would read past the end
        // of an empty list.
        if (memo.isEmpty())
            return;
        QCOMPARE(rows[0].memo, memo);
        QCOMPARE(rows[0].moneyIn, moneyIn);
        QCOMPARE(rows[0].moneyOut, moneyOut);
        QCOMPARE(rows[0].way, common::kCashWay);
        QCOMPARE(rows[0].site, lx::kSite);
        // The ledger row is dated by the document, so a document entered late still falls on the
        // day it is for.
        QCOMPARE(rows[0].date, QDate(2024, 3, 5));
    }

    // A figure typed past the fen is kept to the fen, and so are its
    // capitals, on the new document and on its change.
    void capitalsAreOfTheAmountKeptToTheFen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("借款") << 0;
        QTest::newRow("还款") << 1;
    }
    void capitalsAreOfTheAmountKeptToTheFen()
    {
        QFETCH(int, kind);
        TestDb t;
        lx::addPeople(t.db());
        const finance::MoneyDocumentKind& k = lx::kindOf(kind);
        lx::setLevel(t.db(), k, 0);
        // Gives the repayment of 300.46 a debt to come off; for the loan the amount is simply
        // added to it.
        lx::owes(t.db(), 1000);
        const QString number = lx::saveNew(t.db(), lx::maker(), k, lx::document(k, QStringLiteral("300.456")));
        QVERIFY(!number.isEmpty());
        // There is no WHERE, so this reads the right row only while the test keeps a single
        // document in the table.
        const auto column = [&](const char* name) {
            return t->scalar(QStringLiteral("SELECT %1 FROM %2").arg(QString::fromUtf8(name), k.table));
        };
        // The amount's column name depends on the kind. The temporary byte array behind
        // constData() lives until the end of the full expression, long enough for the query.
        QCOMPARE(column(k.amountColumn.toUtf8().constData()).toDouble(), 300.46);
        QCOMPARE(column("大写").toString(), QStringLiteral("叁佰点肆陆元整"));
        QCOMPARE(MoneyDocumentStore(t.db(), lx::maker(), k).shown(number)->capitals, QStringLiteral("叁佰点肆陆元整"));

        // Half a fen goes up: 12.005 is kept as 12.01, hence 零壹 in the capitals. No double holds
        // 12.005 exactly, so the result must not hang on which side of it the nearest double lies.
        MoneyDocument d = shownLoan(t.db(), lx::maker(), k, number);
        d.amount = QStringLiteral("12.005");
        const common::SaveOutcome outcome = MoneyDocumentStore(t.db(), lx::maker(), k).save(d);
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        QCOMPARE(column("大写").toString(), QStringLiteral("壹拾贰点零壹元整"));
    }

    // A stored document saved again moves exactly its stored effect.
    void resaveMovesTheStoredEffect_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("firstLevel");
        // Written as key:value. The part before the colon picks the field to change and the rest
        // is its new value.
        QTest::addColumn<QString>("change");   // amount, category, person, level
        QTest::addColumn<int>("newLevel");
        QTest::addColumn<double>("wangDebt");
        QTest::addColumn<double>("zhaoDebt");
        QTest::addColumn<int>("ledgerRows");
        // The stored 1000 is taken back before the 1500 is charged: 1000 - 1000 + 1500 = 1500.
        // Charging without taking back would give 2500.
        QTest::newRow("loan 1000 to 1500") << 0 << 0 << "amount:1500" << 0 << 1500.0 << 0.0 << 1;
        // A repayment finds 王五 and 赵六 owing 1000 each.
        QTest::newRow("repayment 100 to 80") << 1 << 0 << "amount:80" << 0 << 920.0 << 1000.0 << 1;
        // The loan's 1000 comes off his debt, and since 借入 charges nobody it ends at 0. There is
        // still one ledger row, now for the new category.
        QTest::newRow("借出 becomes 借入") << 0 << 0 << "category:借入" << 0 << 0.0 << 0.0 << 1;
        QTest::newRow("收入 becomes 付款") << 1 << 0 << "category:付款" << 0 << 1000.0 << 1000.0 << 1;
        // The debt moves with the person: 王五 goes from 1000 back to 0 and 赵六 from 0 to 1000.
        QTest::newRow("loan to another person") << 0 << 0 << "person:赵六" << 0 << 0.0 << 1000.0 << 1;
        // 王五 gets his 1000 of debt back, and 赵六's 1000 is repaid instead.
        QTest::newRow("repayment to another person") << 1 << 0 << "person:赵六" << 0 << 1000.0 << 0.0 << 1;
        // The document was in effect, but the new level makes it wait again, so both its debt and
        // its ledger row have to go.
        QTest::newRow("effective loan re-saved at level 1") << 0 << 0 << "amount:1000" << 1 << 0.0 << 0.0 << 0;
        QTest::newRow("effective repayment re-saved at level 2") << 1 << 0 << "amount:1000" << 2 << 1000.0 << 1000.0 << 0;
        // The waiting document had moved nothing, so nothing may be taken back: the debt goes from
        // 0 straight to 1000.
        QTest::newRow("waiting loan re-saved at level 0") << 0 << 1 << "amount:1000" << 0 << 1000.0 << 0.0 << 1;
        QTest::newRow("waiting repayment re-saved at level 0") << 1 << 2 << "amount:1000" << 0 << 0.0 << 1000.0 << 1;
    }
    // Saves a document at one level, changes one field and saves it again at another level. What
    // has to be undone follows from the stored document, since neither the current level nor the
    // edited values tell what the first save did.
    void resaveMovesTheStoredEffect()
    {
        QFETCH(int, kind);
        QFETCH(int, firstLevel);
        QFETCH(QString, change);
        QFETCH(int, newLevel);
        QFETCH(double, wangDebt);
        QFETCH(double, zhaoDebt);
        QFETCH(int, ledgerRows);
        TestDb t;
        lx::addPeople(t.db());
        const finance::MoneyDocumentKind& k = lx::kindOf(kind);
        if (kind == 1) {
            lx::owes(t.db(), 1000);
            lx::owes(t.db(), 1000, QStringLiteral("赵六"));
        }
        lx::setLevel(t.db(), k, firstLevel);
        // The repayment changed to 80 starts from 100 and the other rows start from 1000. A new
        // repayment row whose amount begins with 8 would start from 100 too.
        const QString first = kind == 1 && change.startsWith(QStringLiteral("amount:8")) ? QStringLiteral("100")
                                                                                        : QStringLiteral("1000");
        const QString number = lx::saveNew(t.db(), lx::maker(), k, lx::document(k, first));
        QVERIFY(!number.isEmpty());
        lx::setLevel(t.db(), k, newLevel);
        // Loaded through the store, so it brings its number and version with it. The save then
        // changes that row, and the count of 1 below proves no second document was made.
        MoneyDocument d = shownLoan(t.db(), lx::maker(), k, number);
        const QString value = change.section(u':', 1);
        if (change.startsWith(QStringLiteral("amount")))
            d.amount = value;
        else if (change.startsWith(QStringLiteral("category")))
            d.category = value;
        else
            d.person = value;
        const common::SaveOutcome outcome = MoneyDocumentStore(t.db(), lx::maker(), k).save(d);
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        QCOMPARE(outcome.number, number);
        QCOMPARE(lx::debtOf(t.db()), wangDebt);
        QCOMPARE(lx::debtOf(t.db(), QStringLiteral("赵六")), zhaoDebt);
        // Counted by number and then overall: the first finds a missing or doubled row, the second
        // one stranded under another number.
        QCOMPARE(int(common::ledgerRows(t.db(), number).size()), ledgerRows);
        QCOMPARE(allLedgerRows(t.db()), ledgerRows);
        QCOMPARE(rowsOf(t.db(), k), 1);
        QCOMPARE(storedLoan(t.db(), k, number).effective, newLevel == 0 ? 1 : 0);
    }

    void entryChecks_data()
    {
        QTest::addColumn<int>("kind");
        // Changes to a valid document, as key=value pairs separated by semicolons. "remark" gives
        // a length instead of the text, and "level" sets the site's review level and leaves the
        // document alone.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("field");     // refused field; empty: saved
        QTest::addColumn<QString>("message");   // its start
        for (int kind : {0, 1}) {
            const QByteArray name = kind == 0 ? "loan " : "repayment ";
            const QString amountCaption = kind == 0 ? QStringLiteral("借款金额") : QStringLiteral("还款金额");
            const QString word = kind == 0 ? QStringLiteral("借款") : QStringLiteral("还款");
            const auto empty = [](const QString& caption) { return common::emptyFieldMessage(caption); };
            const auto row = [&](const char* label) -> QTestData& { return QTest::newRow((name + label).constData()); };
            row("empty amount") << kind << "amount=" << "amount" << empty(amountCaption);
            // The text is not read as far as it goes: 12.5元 is refused and not taken as 12.5.
            row("amount with a unit") << kind << "amount=12.5元" << "amount" << amountCaption + "必须是大于0的数字！";
            row("amount 0") << kind << "amount=0" << "amount" << amountCaption + "必须是大于0的数字！";
            row("single point") << kind << "amount=." << "amount" << amountCaption + "必须是大于0的数字！";
            row("no category") << kind << "category=" << "category" << empty(word + "类别");
            // With an empty message the row checks the refused field alone and accepts whatever
            // wording comes with it.
            row("unknown category") << kind << "category=其它" << "category" << "";
            // The value is a single blank, which has to count as no person at all.
            row("no person") << kind << "person= " << "person" << empty(word + "人");
            row("no way") << kind << "way=" << "way" << empty(word + "方式");
            // A cheque needs bank and account. The message is the same for either one missing, so
            // the field is what shows which of them was refused.
            row("cheque without bank") << kind << "way=支票;account=123" << "bank" << "银行账户信息不能为空请选择银行信息！";
            row("cheque without account") << kind << "way=支票;bank=工商银行" << "account" << "银行账户信息不能为空请选择银行信息！";
            row("cheque with both") << kind << "way=支票;bank=工商银行;account=123" << "" << "";
            row("cash without bank") << kind << "way=现金" << "" << "";
            row("no site") << kind << "site=" << "site" << empty("工地名称");
            row("site out of scope") << kind << "site=二号工地" << "site" << "";
            row("no date") << kind << "date=" << "date" << empty(word + "日期");
            row("remark of 100") << kind << "remark=100" << "" << "";
            row("remark of 101") << kind << "remark=101" << "remark" << "备注字数超限制";
            // The document's usual category moves a debt and needs the department; the next row
            // switches to categories[1], which moves none, and leaves the department out.
            row("debt category without department") << kind << "department=" << "department" << "";
            row("other category without department") << kind << "department=;category=" + lx::kindOf(kind).person->categories[1]
                                                    << "" << "";
            row("unknown employee") << kind << "person=钱八" << "person" << "员工表中没有";
            // The person is checked when the document is saved, although at level 1 the debt would
            // move only at the review.
            row("unknown employee, waiting for review") << kind << "person=钱八;level=1" << "person" << "员工表中没有";
            // Two men named 周九 share site and trade, so unlike the namesake in effectAtSave the
            // site cannot tell them apart, and the save is refused.
            row("namesake employee") << kind << "person=周九" << "person" << "员工表中工地";
            // 孙七 is registered at no site, yet his name is unique, so he can be charged from 一号工地.
            row("employee without a site") << kind << "person=孙七" << "" << "";
        }
    }
    // Starts from a document that would be saved, applies the row's changes and compares the
    // outcome. An empty field means the save must succeed; otherwise the refusal must name that
    // field and leave the database as it was.
    void entryChecks()
    {
        QFETCH(int, kind);
        QFETCH(QString, what);
        QFETCH(QString, field);
        QFETCH(QString, message);
        TestDb t;
        lx::addPeople(t.db());
        for (const char* number : {"E8", "E9"})
            t->exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES (?, '周九', ?, ?)"),
                    {QString::fromUtf8(number), lx::kTrade, lx::kSite});
        const finance::MoneyDocumentKind& k = lx::kindOf(kind);
        // A repayment finds whom it may name owing what it repays.
        if (kind == 1)
            for (const QString& name : {QStringLiteral("王五"), QStringLiteral("孙七")})
                lx::owes(t.db(), 1000, name);
        // The sum over all employees is kept, not one man's debt, so a refused save that charged
        // the wrong person would be noticed too.
        const QVariant owedBefore = t->scalar(QStringLiteral("SELECT SUM(欠款金额) FROM 员工表"));
        MoneyDocument d = lx::document(k);
        // Pairs are applied from left to right. A key that matches no branch is skipped silently,
        // so a misspelt one leaves the valid document unchanged.
        for (const QString& assignment : what.split(u';')) {
            const QString key = assignment.section(u'=', 0, 0);
            const QString value = assignment.section(u'=', 1);
            if (key == QStringLiteral("amount"))
                d.amount = value;
            else if (key == QStringLiteral("category"))
                d.category = value;
            else if (key == QStringLiteral("person"))
                d.person = value;
            else if (key == QStringLiteral("way"))
                d.way = value;
            else if (key == QStringLiteral("bank"))
                d.bank = value;
            else if (key == QStringLiteral("account"))
                d.account = value;
            else if (key == QStringLiteral("site"))
                d.site = value;
            else if (key == QStringLiteral("date"))
                d.date = {};
            else if (key == QStringLiteral("remark"))
                d.remark = QString(value.toInt() / 2, u'字') + u' ' + QString(value.toInt() - value.toInt() / 2 - 1, u'字');
            else if (key == QStringLiteral("department"))
                d.department = value;
            else if (key == QStringLiteral("level"))
                lx::setLevel(t.db(), k, value.toInt());
        }
        const common::SaveOutcome outcome = MoneyDocumentStore(t.db(), lx::maker(), k).save(d);
        QCOMPARE(outcome.refusal.field, field);
        QVERIFY2(begins(outcome.refusal.message, message), qPrintable(outcome.refusal.message));
        QCOMPARE(outcome.saved(), field.isEmpty());
        // A refused save stores nothing: no row, no ledger row, no debt.
        QCOMPARE(rowsOf(t.db(), k), field.isEmpty() ? 1 : 0);
        // Compared for refusals alone, since a document that was saved may rightly have moved both
        // the ledger and the debt.
        if (!field.isEmpty()) {
            QCOMPARE(allLedgerRows(t.db()), 0);
            QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(欠款金额) FROM 员工表")), owedBefore);
        }
    }

    void deletes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("before");    // passed, stale, other maker, superuser, or nothing
        QTest::addColumn<QString>("refusal");   // its start; empty: deleted
        QTest::addColumn<double>("debt");       // 王五's afterwards
        // Deleting takes the effect back: the loan had raised the debt from 0 to 1000, and it is 0
        // again afterwards.
        QTest::newRow("effective 借出") << 0 << "借出" << 0 << "" << "" << 0.0;
        QTest::newRow("effective 借入") << 0 << "借入" << 0 << "" << "" << 0.0;
        // A repayment finds 王五 owing 1000.
        QTest::newRow("effective 收入") << 1 << "收入" << 0 << "" << "" << 1000.0;
        QTest::newRow("waiting 借出") << 0 << "借出" << 1 << "" << "" << 0.0;
        // A rejected document may still be deleted. It never took effect, so the 1000 owed before
        // is unchanged.
        QTest::newRow("rejected 收入") << 1 << "收入" << 1 << "rejected" << "" << 1000.0;
        // The first delete succeeds and brings the debt to 0. The second, with the same version,
        // must be refused and must not take off another 1000.
        QTest::newRow("a stale second delete") << 0 << "借出" << 0 << "stale" << "该单据已被其他用户修改" << 0.0;
        // A passed document is locked, so its 1000 stays on the debt.
        QTest::newRow("passed 借出") << 0 << "借出" << 1 << "passed" << "审核通过" << 1000.0;
        // The refused delete leaves the repayment in effect: 1000 owed less 1000 repaid is 0.
        QTest::newRow("another maker") << 1 << "收入" << 0 << "other maker" << "只有制单人" << 0.0;
        QTest::newRow("the superuser") << 0 << "借出" << 0 << "superuser" << "" << 0.0;
    }
    void deletes()
    {
        QFETCH(int, kind);
        QFETCH(QString, category);
        QFETCH(int, level);
        QFETCH(QString, before);
        QFETCH(QString, refusal);
        QFETCH(double, debt);
        TestDb t;
        lx::addPeople(t.db());
        const finance::MoneyDocumentKind& k = lx::kindOf(kind);
        if (kind == 1)
            lx::owes(t.db(), 1000);
        lx::setLevel(t.db(), k, level);
        const QString number = lx::saveNew(t.db(), lx::maker(), k, lx::document(k, QStringLiteral("1000"), category));
        if (before == QStringLiteral("passed"))
            QCOMPARE(decideLoan(t.db(), k, number, 1, ReviewDecision::Pass), QString());
        if (before == QStringLiteral("rejected"))
            QCOMPARE(decideLoan(t.db(), k, number, 1, ReviewDecision::Reject), QString());
        // Read after the decision, so the remove is made with the version the document has now and
        // the refusal comes from its state, not from an outdated version.
        const QString version = shownLoan(t.db(), lx::maker(), k, number).version;
        const common::Session who = before == QStringLiteral("other maker") ? lx::otherUser()
                                    : before == QStringLiteral("superuser") ? lx::superuser()
                                                                            : lx::maker();
        if (before == QStringLiteral("stale"))
            QVERIFY(MoneyDocumentStore(t.db(), who, k).remove(number, version).ok);
        const common::WriteOutcome outcome = MoneyDocumentStore(t.db(), who, k).remove(number, version);
        QVERIFY2(begins(outcome.refusal.message, refusal), qPrintable(outcome.refusal.message));
        QCOMPARE(outcome.ok, refusal.isEmpty());
        QCOMPARE(lx::debtOf(t.db()), debt);
        // A refusal normally means the document is still there. The stale case is the exception,
        // because its first delete already removed the row.
        const bool kept = !refusal.isEmpty() && before != QStringLiteral("stale");
        QCOMPARE(rowsOf(t.db(), k), kept ? 1 : 0);
        // A kept document has its ledger row if it is in effect, either from the save at level 0
        // or through the pass.
        QCOMPARE(allLedgerRows(t.db()), kept && (level == 0 || before == QStringLiteral("passed")) ? 1 : 0);
    }

    // The review steps of a loan or repayment by level: the state sets, 状态,
    // the ledger and the debt after each.
    void reviewTransitions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("steps");     // step:decision, ...; the last may be refused
        QTest::addColumn<QString>("refusal");   // of the last step; empty: done
        QTest::addColumn<QString>("states");    // 审核状态/审核状态2 afterwards
        QTest::addColumn<int>("effective");
        QTest::addColumn<QString>("memo");      // the one ledger row's; empty: none
        QTest::addColumn<double>("debt");       // what it moved of 王五's
        for (int kind : {0, 1}) {
            const QByteArray name = kind == 0 ? "loan " : "repayment ";
            // A loan raises the debt and a repayment lowers it, so a pass moves 王五 from 0 to 1000
            // or from 1000 to 0.
            const double sign = kind == 0 ? 1 : -1;
            const QString memo = kind == 0 ? QStringLiteral("王五借款(现金)") : QStringLiteral("王五还款(现金)");
            const auto row = [&](const char* label) -> QTestData& { return QTest::newRow((name + label).constData()); };
            row("level 1 pass") << kind << 1 << "1:pass" << "" << "通过/未审核" << 1 << memo << 1000 * sign;
            row("level 1 reject") << kind << 1 << "1:reject" << "" << "未通过/未审核" << 0 << "" << 0.0;
            row("level 1 pass undone") << kind << 1 << "1:pass,1:undo" << "" << "未审核/未审核" << 0 << "" << 0.0;
            // One pass of two changes the first state alone; ledger and debt wait for the second.
            row("level 2 first pass") << kind << 2 << "1:pass" << "" << "通过/未审核" << 0 << "" << 0.0;
            row("level 2 first pass undone") << kind << 2 << "1:pass,1:undo" << "" << "未审核/未审核" << 0 << "" << 0.0;
            row("level 2 second pass") << kind << 2 << "1:pass,2:pass" << "" << "通过/通过" << 1 << memo << 1000 * sign;
            // Rejecting at the second step sets both states to 未通过, including the first one that
            // had already passed.
            row("level 2 second reject") << kind << 2 << "1:pass,2:reject" << "" << "未通过/未通过" << 0 << "" << 0.0;
            // Undoing the second pass clears both states, so the document has to go through the
            // first step again before it can take effect.
            row("level 2 second pass undone") << kind << 2 << "1:pass,2:pass,2:undo" << "" << "未审核/未审核" << 0 << ""
                                              << 0.0;
            // The steps can be undone only from the last one back. The refused undo leaves states,
            // ledger and debt as the second pass made them.
            row("first undo after the second pass") << kind << 2 << "1:pass,2:pass,1:undo"
                                                     << lx::kindOf(kind).secondLevelPassed << "通过/通过" << 1 << memo
                                                     << 1000 * sign;
            // The second pass has to be refused, or the same 1000 would be counted twice.
            row("a second pass from a stale screen") << kind << 1 << "1:pass,1:pass" << "该单据的审核状态已经改变"
                                                     << "通过/未审核" << 1 << memo << 1000 * sign;
            row("a second undo from a stale screen") << kind << 1 << "1:pass,1:undo,1:undo" << "该单据的审核状态已经改变"
                                                     << "未审核/未审核" << 0 << "" << 0.0;
        }
        // The review's memo of the category without debt names the site.
        QTest::newRow("借入 passed") << 2 << 1 << "1:pass" << "" << "通过/未审核" << 1 << "王五借款(一号工地)" << 0.0;
        // Kinds 2 and 3 stand for the loan and the repayment in their categories without debt, so
        // the debt must not move although the pass writes a ledger row.
        QTest::newRow("付款 passed") << 3 << 1 << "1:pass" << "" << "通过/未审核" << 1 << "王五还款(一号工地)" << 0.0;
    }
    // Saves a document at the row's level, runs the decisions in order and compares the final
    // states, ledger row and debt. Every step but the last has to succeed, since the later ones
    // build on it.
    void reviewTransitions()
    {
        QFETCH(int, kind);
        QFETCH(int, level);
        QFETCH(QString, steps);
        QFETCH(QString, refusal);
        QFETCH(QString, states);
        QFETCH(int, effective);
        QFETCH(QString, memo);
        QFETCH(double, debt);
        TestDb t;
        lx::addPeople(t.db());
        // The remainder picks the table (2 gives the loan, 3 the repayment), while 2 and above
        // also select categories[1] below.
        const finance::MoneyDocumentKind& k = lx::kindOf(kind % 2);
        // A repayment finds him owing what it repays.
        const double owed = kind % 2 == 1 ? 1000 : 0;
        lx::owes(t.db(), owed);
        lx::setLevel(t.db(), k, level);
        const QString category = kind >= 2 ? k.person->categories[1] : QString();
        const QString number = lx::saveNew(t.db(), lx::maker(), k, lx::document(k, QStringLiteral("1000"), category));
        const QStringList list = steps.split(u',');
        for (int i = 0; i < list.size(); ++i) {
            const QString answer = decideLoan(t.db(), k, number, list[i].section(u':', 0, 0).toInt(),
                                              decisionNamed(list[i].section(u':', 1)));
            const bool last = i == list.size() - 1;
            // An answer before the last step must be empty. For a last step with no refusal
            // expected this check accepts any text, and it is the states, ledger and debt below
            // that show the step was done.
            QVERIFY2(begins(answer, last ? refusal : QString()) && (last || answer.isEmpty()), qPrintable(answer));
            if (last && !refusal.isEmpty())
                QVERIFY(!answer.isEmpty());
        }
        const StoredLoan s = storedLoan(t.db(), k, number);
        QCOMPARE(s.state1 + u'/' + s.state2, states);
        QCOMPARE(s.effective, effective);
        const auto rows = common::ledgerRows(t.db(), number);
        QCOMPARE(int(rows.size()), memo.isEmpty() ? 0 : 1);
        if (!memo.isEmpty())
            QCOMPARE(rows[0].memo, memo);
        QCOMPARE(lx::debtOf(t.db()), owed + debt);
    }

    // A reviewer whose right for the first step is taken away must be refused with the text for
    // that right, and the document must stay without effect.
    void reviewNeedsItsRight()
    {
        TestDb t;
        lx::addPeople(t.db());
        const finance::MoneyDocumentKind& k = finance::loanKind();
        lx::setLevel(t.db(), k, 1);
        const QString number = lx::saveNew(t.db(), lx::maker(), k, lx::document(k));
        common::Session reviewer = lx::otherUser();
        // Functions are numbered from 1 and the list holds one character for each, so function n
        // sits at index n - 1; '0' there means not granted.
        reviewer.functionList[k.rights->reviewFunction1 - 1] = u'0';
        const common::WriteOutcome outcome = MoneyDocumentStore(t.db(), reviewer, k).review(number, 1, ReviewDecision::Pass, {});
        QCOMPARE(outcome.refusal.message, common::rightRefusalText(t.db(), k.rights->reviewFunction1));
        QCOMPARE(storedLoan(t.db(), k, number).effective, 0);
    }

    // 删除, 保存, 打印 and the review text of a shown document, by its state
    // and by who looks at it.
    void rights_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("canChange");
        QTest::addColumn<bool>("canPrint");
        QTest::addColumn<QString>("reviewText");
        QTest::newRow("level 0, maker") << 0 << "" << "maker" << true << true << "";
        QTest::newRow("level 0, other") << 0 << "" << "other" << false << true << "";
        QTest::newRow("level 0, superuser") << 0 << "" << "superuser" << true << true << "";
        // Changing and printing exclude each other here: a waiting document can still be changed
        // by its maker, but has no effect yet and so cannot be printed.
        QTest::newRow("waiting 2, maker") << 2 << "" << "maker" << true << false << "二级审核未审核";
        QTest::newRow("rejected 1, maker") << 1 << "1:reject" << "maker" << true << false << "未通过";
        // One pass is enough to lock the document, yet printing needs the second. In between
        // neither is possible, and the next row shows that the superuser gets no exception.
        QTest::newRow("passed 1 of 2, maker") << 2 << "1:pass" << "maker" << false << false << "一级审核通过";
        QTest::newRow("passed 1 of 2, superuser") << 2 << "1:pass" << "superuser" << false << false << "一级审核通过";
        QTest::newRow("passed 2, other") << 2 << "1:pass,2:pass" << "other" << false << true << "二级审核通过";
    }
    // Looks at one document through the eyes of three users. Decisions are made by the superuser
    // beforehand, so the session under test only reads.
    void rights()
    {
        QFETCH(int, level);
        QFETCH(QString, steps);
        QFETCH(QString, who);
        QFETCH(bool, canChange);
        QFETCH(bool, canPrint);
        QFETCH(QString, reviewText);
        TestDb t;
        lx::addPeople(t.db());
        const finance::MoneyDocumentKind& k = finance::repaymentKind();
        lx::owes(t.db(), 1000);
        lx::setLevel(t.db(), k, level);
        const QString number = lx::saveNew(t.db(), lx::maker(), k, lx::document(k));
        // Without SkipEmptyParts an empty steps text would split into one empty step, which would
        // run as an undo of step 0.
        for (const QString& step : steps.split(u',', Qt::SkipEmptyParts))
            QCOMPARE(decideLoan(t.db(), k, number, step.section(u':', 0, 0).toInt(), decisionNamed(step.section(u':', 1))),
                     QString());
        const common::Session session = who == QStringLiteral("maker") ? lx::maker()
                                        : who == QStringLiteral("other") ? lx::otherUser()
                                                                         : lx::superuser();
        const auto shown = MoneyDocumentStore(t.db(), session, k).shown(number);
        QVERIFY(shown);
        QCOMPARE(shown->canChange, canChange);
        QCOMPARE(shown->canPrint, canPrint);
        QCOMPARE(shown->reviewText, reviewText);
        // The maker shown is the one who saved the document, whoever is looking at it.
        QCOMPARE(shown->maker, QStringLiteral("张三"));
        QCOMPARE(shown->document.person, QStringLiteral("王五"));
        QCOMPARE(shown->capitals, QStringLiteral("壹仟元整"));
        // The voucher only of an effective document.
        QCOMPARE(MoneyDocumentStore(t.db(), session, k).fillVoucher(number).isEmpty(), !canPrint);
    }

    void listConditions_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("person");
        // An invalid QDate, as in the rows with none, leaves that end of the period open.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("people");   // of the rows listed, in order
        const QDate none;
        // The rows come by date, not by order of saving: 王五 on the 5th, 赵六 on the 6th, 王五 on the
        // 7th. 王五's document at the other site is absent, since the maker is not given that site.
        QTest::newRow("no condition") << "" << "" << none << none << QStringList{"王五", "赵六", "王五"};
        // A document does exist at 二号工地, so the empty list shows that asking for a site does not
        // widen what the user may see.
        QTest::newRow("site out of scope") << "二号工地" << "" << none << none << QStringList{};
        QTest::newRow("site and person") << "一号工地" << "王五" << none << none << QStringList{"王五", "王五"};
        QTest::newRow("from only") << "" << "" << QDate(2024, 3, 6) << none << QStringList{"赵六", "王五"};
        QTest::newRow("to only") << "" << "" << none << QDate(2024, 3, 6) << QStringList{"王五", "赵六"};
        // Both ends of the period are included; otherwise a period from the 6th to the 6th would
        // be empty.
        QTest::newRow("one day") << "" << "" << QDate(2024, 3, 6) << QDate(2024, 3, 6) << QStringList{"赵六"};
    }
    void listConditions()
    {
        QFETCH(QString, site);
        QFETCH(QString, person);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, people);
        TestDb t;
        lx::addPeople(t.db());
        const finance::MoneyDocumentKind& k = finance::loanKind();
        // A session with both sites is needed to save the document at the other site; the search
        // further down uses the plain maker.
        common::Session both = lx::maker();
        both.sites = {lx::kSite, lx::kOtherSite};
        const auto add = [&](const QDate& date, const char* name, const QString& where) {
            // 借入 charges nobody, so the four documents need no debts prepared and leave none
            // behind.
            MoneyDocument d = lx::document(k, QStringLiteral("10"), QStringLiteral("借入"));
            d.date = date;
            d.person = QString::fromUtf8(name);
            d.site = where;
            // A failing QVERIFY returns from the lambda alone: the test is marked as failed, but
            // the remaining documents are still added.
            QVERIFY(!lx::saveNew(t.db(), both, k, d).isEmpty());
        };
        // Saved in the order 7, 5, 6 March, so a list in order of saving would not match the
        // expected one.
        add(QDate(2024, 3, 7), "王五", lx::kSite);
        add(QDate(2024, 3, 5), "王五", lx::kSite);
        add(QDate(2024, 3, 6), "赵六", lx::kSite);
        add(QDate(2024, 3, 6), "王五", lx::kOtherSite);   // outside 张三's login sites
        finance::MoneyDocumentQuery q{site, person, from, to};
        const common::Session maker = lx::maker();
        const platform::Rows rows = MoneyDocumentStore(t.db(), maker, k).find(q);
        // Column 4 holds the person. The rows are read by position, so a column added to or moved
        // in the store's query has to be followed here.
        QCOMPARE(rows.texts(4), people);
        QCOMPARE(rows.columnCount(), 23);
    }

    // The people a document may charge are those the debt service accepts.
    void peopleInScope()
    {
        TestDb t;
        lx::addPeople(t.db());
        // 吴十 has the same trade but belongs to the other site, so a list filtered by trade alone
        // would wrongly include him.
        t->exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES ('E5', '吴十', '木工', '二号工地')"));
        const common::Session maker = lx::maker();
        MoneyDocumentStore store(t.db(), maker, finance::loanKind());
        // 孙七 is at no site and is offered nevertheless, in line with the save that accepts him in
        // entryChecks.
        QCOMPARE(chosenNames(store.people(lx::kSite, lx::kTrade)), (QStringList{"王五", "赵六", "孙七"}));
        // 吴十 would fit this site and trade, but the site is outside the session's own and gives
        // nobody.
        QCOMPARE(chosenNames(store.people(lx::kOtherSite, lx::kTrade)), QStringList());
        QCOMPARE(store.departments(), QStringList{lx::kTrade});
        // The trades of men registered at no site are every site's; another
        // site's stay its own.
        t->exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES ('E6', '钱九', '电工', NULL), "
                               "('E7', '郑十', '瓦工', ''), ('E8', '冯一', '油漆工', '二号工地')"));
        // Asked again from the same store, which has to see the men just added. A site of NULL and
        // an empty one count alike, so 电工 and 瓦工 join, while 油漆工 of the other site does not.
        QStringList departments = store.departments();
        // Both lists are sorted first, so the test fixes which trades are offered but not their
        // order.
        departments.sort();
        QStringList expected{lx::kTrade, QStringLiteral("电工"), QStringLiteral("瓦工")};
        expected.sort();
        QCOMPARE(departments, expected);
    }

    // Four workstations save three loans of 10 each at the same time. No number may be given out
    // twice, and no addition to the same man's debt may be lost.
    void concurrentNumbersAreDistinct()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("one writer at a time on SQLite");
        TestDb t;
        lx::addPeople(t.db());
        const finance::MoneyDocumentKind& k = finance::loanKind();
        const common::Session session = lx::maker();
        // Every workstation works on the connection handed to it. A failed save is thrown as an
        // error, which ends up in the list that must be empty below.
        const QStringList failures = runWorkstations(t, 4, [&](Db& db, int) {
            for (int i = 0; i < 3; ++i)
                if (!MoneyDocumentStore(db, session, k).save(lx::document(k, QStringLiteral("10"))).saved())
                    throw platform::DbError(QStringLiteral("save failed"));
        });
        QCOMPARE(failures.join(QString()), QString());
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 借款表")).toInt(), 12);
        // 4 x 3 x 10 = 120. Two saves that read the same old debt and each wrote their own sum
        // would leave less.
        QCOMPARE(lx::debtOf(t.db()), 120.0);
    }

    // Four workstations pass the same waiting loan at once. One may succeed and the others must be
    // refused, or the debt would reach up to 4000.
    void concurrentPassesTakeEffectOnce()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("one writer at a time on SQLite");
        TestDb t;
        lx::addPeople(t.db());
        const finance::MoneyDocumentKind& k = finance::loanKind();
        lx::setLevel(t.db(), k, 1);
        const QString number = lx::saveNew(t.db(), lx::maker(), k, lx::document(k));
        // Atomic because the workstations run side by side and may count at the same moment.
        std::atomic<int> passed{0};
        const common::Session reviewer = lx::otherUser();
        // Refusals are expected from all but one workstation, so they are not thrown as errors;
        // the count of successes is what is checked.
        runWorkstations(t, 4, [&](Db& db, int) {
            if (MoneyDocumentStore(db, reviewer, k).review(number, 1, ReviewDecision::Pass, {}).ok)
                ++passed;
        });
        QCOMPARE(passed.load(), 1);
        QCOMPARE(int(common::ledgerRows(t.db(), number).size()), 1);
        QCOMPARE(lx::debtOf(t.db()), 1000.0);
    }

    // A loan and a repayment of one employee passed at once both count.
    void loanAndRepaymentPassedAtOnce()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("one writer at a time on SQLite");
        TestDb t;
        lx::addPeople(t.db());
        lx::owes(t.db(), 300);
        // Pointers, as an array cannot hold references. The index of a workstation picks both its
        // kind and its document number.
        const finance::MoneyDocumentKind* kinds[] = {&finance::loanKind(), &finance::repaymentKind()};
        QString numbers[2];
        for (int i = 0; i < 2; ++i) {
            lx::setLevel(t.db(), *kinds[i], 1);
            numbers[i] = lx::saveNew(t.db(), lx::maker(), *kinds[i], lx::document(*kinds[i], i == 0 ? "1000" : "300"));
        }
        const common::Session reviewer = lx::otherUser();
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
            const common::WriteOutcome outcome =
                MoneyDocumentStore(db, reviewer, *kinds[index]).review(numbers[index], 1, ReviewDecision::Pass, {});
            if (!outcome.ok)
                throw platform::DbError(outcome.refusal.message);
        });
        QCOMPARE(failures.join(QString()), QString());
        // 300 + 1000 - 300 = 1000 in either order. If one pass overwrote the other's debt, the
        // result would be 1300 or 0.
        QCOMPARE(lx::debtOf(t.db()), 1000.0);
    }
};

QUARROW_TEST(LoanStoreTest)
#include "loan_store_test.moc"
