/*
 * Runs the money document store against a real test database, with most cases repeated for
 * expenses and receipts. A test sets a level where it matters, saves through the store, applies
 * review decisions, and then reads the document and ledger tables directly to compare them with
 * what the store reported. The recurring rule is that a document has a ledger row exactly while it
 * is effective: from saving at level 0, otherwise from the last required pass. Changes must carry
 * the version that was shown, so tests read a document again after each decision unless staleness
 * is the point.
 */
#include "finance/money_document_store.h"

#include "common/flat_document.h"
#include "common/fund_ledger.h"
#include "common/write_scope.h"
#include "money_document_fixtures.h"
#include "review/review_lists.h"
#include "review/review_service.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>
#include <atomic>

using finance::MoneyDocument;
using finance::MoneyDocumentStore;
using platform::Db;
using review::ReviewDecision;
namespace mx = money_fixtures;

namespace money_store_helpers {

// The -1 defaults mark a missing row, since 0 is a real value for both numbers: not effective, and
// level 0.
struct Stored {
    QString state1;
    QString state2;
    int effective = -1;
    int level = -1;
};

Stored stored(Db& db, const finance::MoneyDocumentKind& kind, const QString& number)
{
    // The table name is put into the text because SQL placeholders stand for values only; the
    // number is bound.
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 审核状态, 审核状态2, 状态, 级别 FROM %1 WHERE 编号 = ?").arg(kind.table), {number});
    if (rows.isEmpty())
        return {};
    return {platform::textOf(rows.at(0, 0)), platform::textOf(rows.at(0, 1)), rows.at(0, 2).toInt(), rows.at(0, 3).toInt()};
}

// Counts the whole table without a filter, so a test can see an unwanted second document as well
// as a missing one.
int documents(Db& db, const finance::MoneyDocumentKind& kind)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind.table)).toInt();
}

// Both kinds of document book into this one table, so the count is not limited to a kind.
int ledgerCount(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt();
}

// What a register shows of a stored document, to save it again.
MoneyDocument shownDocument(Db& db, const common::Session& session, const finance::MoneyDocumentKind& kind,
                            const QString& number)
{
    // The number must exist and be visible to the session, as the optional is dereferenced
    // unchecked. The returned document carries its number and version, which makes the next save a
    // change instead of a new document.
    return MoneyDocumentStore(db, session, kind).shown(number)->document;
}

// A review step by the superuser; the refusal's text, empty when done.
QString decide(Db& db, const finance::MoneyDocumentKind& kind, const QString& number, int step, ReviewDecision decision)
{
    // Kept in a named local so that the session outlives the store built on it.
    const common::Session reviewer = mx::superuser();
    return MoneyDocumentStore(db, reviewer, kind).review(number, step, decision, QStringLiteral("同意")).refusal.message;
}

void addKindColumn()
{
    // The column type must be the same as in QFETCH(int, kind); Qt Test stops on a mismatch.
    QTest::addColumn<int>("kind");
}

} // namespace money_store_helpers

using namespace money_store_helpers;

// Qt Test runs each slot once per row of the slot with the same name and "_data". Every run opens
// its own TestDb, and the counts below rely on the document and ledger tables starting empty.
class MoneyDocumentStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newDocumentTakesTheSitesLevel_data()
    {
        addKindColumn();
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("state");     // both review states
        QTest::addColumn<int>("effective");
        QTest::addColumn<QString>("memo");      // of the one ledger row; empty: none
        for (int kind : {0, 1}) {
            // At level 0 the memo starts with the site for an expense but with the subject for a
            // receipt. A pass by review books a different text, checked in reviewTransitions.
            const QString memo = kind == 0 ? QStringLiteral("一号工地其它支出(现金)") : QStringLiteral("工程付款收款(现金)");
            const QByteArray name = kind == 0 ? "expense" : "receipt";
            // Without review both states stay empty and the document is effective at once, with
            // its ledger row. Levels 1 and 2 start as waiting, not effective and not booked.
            QTest::newRow((name + " level 0").constData()) << kind << 0 << QString() << 1 << memo;
            QTest::newRow((name + " level 1").constData()) << kind << 1 << QStringLiteral("未审核") << 0 << QString();
            QTest::newRow((name + " level 2").constData()) << kind << 2 << QStringLiteral("未审核") << 0 << QString();
        }
    }
    void newDocumentTakesTheSitesLevel()
    {
        QFETCH(int, kind);
        QFETCH(int, level);
        QFETCH(QString, state);
        QFETCH(int, effective);
        QFETCH(QString, memo);
        TestDb t;
        const finance::MoneyDocumentKind& k = mx::kindOf(kind);
        // Must come before the save, which stores the site's level in the document.
        mx::setLevel(t.db(), k, level);
        const common::SaveOutcome outcome = MoneyDocumentStore(t.db(), mx::maker(), k).save(mx::document(k));
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        QCOMPARE(outcome.level, level);
        // The number takes the database server's date, not the document's. On 5 March 2024 it
        // would start with the kind's prefix and 240305.
        QVERIFY(outcome.number.startsWith(k.prefix + t->serverToday().toString(QStringLiteral("yyMMdd"))));
        const Stored s = stored(t.db(), k, outcome.number);
        QCOMPARE(s.state1, state);
        QCOMPARE(s.state2, state);
        QCOMPARE(s.effective, effective);
        QCOMPARE(s.level, level);
        // No WHERE is needed, as the table holds just the one document.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 制单人 FROM %1").arg(k.table)).toString(), QStringLiteral("张三"));
        const auto rows = common::ledgerRows(t.db(), outcome.number);
        QCOMPARE(int(rows.size()), memo.isEmpty() ? 0 : 1);
        // Leaves before rows[0] is read, because a waiting document has no ledger row.
        if (memo.isEmpty())
            return;
        QCOMPARE(rows[0].memo, memo);
        // The amount of 100 goes to one side only: a receipt gives 100 in and 0 out, an expense 0
        // in and 100 out.
        QCOMPARE(rows[0].moneyIn, kind == 1 ? 100.0 : 0.0);
        QCOMPARE(rows[0].moneyOut, kind == 0 ? 100.0 : 0.0);
        QCOMPARE(rows[0].way, common::kCashWay);
        // The ledger row is dated by the document, not by the day it was saved.
        QCOMPARE(rows[0].date, QDate(2024, 3, 5));
    }

    // A stored document saved again, by what happened to it before.
    void savedAgain_data()
    {
        addKindColumn();
        // Names the starting point. The digit in it is also the site's level at the first save.
        QTest::addColumn<QString>("before");   // level0, rejected1, rejected2
        QTest::addColumn<int>("newLevel");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("ledgerRows");
        for (int kind : {0, 1}) {
            const QByteArray name = kind == 0 ? "expense " : "receipt ";
            QTest::newRow((name + "level-0 edit").constData()) << kind << "level0" << 0 << QString() << 1;
            // Saving an effective document under a level that needs review takes it back to
            // waiting, so the ledger row it had must go.
            QTest::newRow((name + "effective re-saved at level 1").constData()) << kind << "level0" << 1 << "未审核" << 0;
            QTest::newRow((name + "rejected at 1 re-saved").constData()) << kind << "rejected1" << 1 << "未审核" << 0;
            QTest::newRow((name + "rejected at 2 re-saved").constData()) << kind << "rejected2" << 2 << "未审核" << 0;
            // At level 0 the save makes the document effective and books it, while the first state
            // keeps the earlier rejection.
            QTest::newRow((name + "rejected re-saved at level 0").constData()) << kind << "rejected1" << 0 << "未通过" << 1;
        }
    }
    void savedAgain()
    {
        QFETCH(int, kind);
        QFETCH(QString, before);
        QFETCH(int, newLevel);
        QFETCH(QString, state);
        QFETCH(int, ledgerRows);
        TestDb t;
        const finance::MoneyDocumentKind& k = mx::kindOf(kind);
        // "rejected2" needs a first save at level 2, "rejected1" at level 1, and "level0" at 0
        // with no decisions after it.
        const int firstLevel = before == QStringLiteral("rejected2") ? 2 : before == QStringLiteral("rejected1") ? 1 : 0;
        mx::setLevel(t.db(), k, firstLevel);
        const QString number = mx::saveNew(t.db(), mx::maker(), k, mx::document(k));
        if (firstLevel == 1)
            QCOMPARE(decide(t.db(), k, number, 1, ReviewDecision::Reject), QString());
        // The second level can only decide after the first has passed, so a rejection there takes
        // two steps.
        if (firstLevel == 2) {
            QCOMPARE(decide(t.db(), k, number, 1, ReviewDecision::Pass), QString());
            QCOMPARE(decide(t.db(), k, number, 2, ReviewDecision::Reject), QString());
        }
        // Changed after the decisions and before the second save, so that save has to take the new
        // level and not the one stored with the document.
        mx::setLevel(t.db(), k, newLevel);
        // Read only now, because the decisions above changed the document and an earlier copy
        // would be refused as stale.
        MoneyDocument d = shownDocument(t.db(), mx::maker(), k, number);
        // Differs from the first amount of 100, so a ledger row left over from the first save
        // would be noticed.
        d.amount = QStringLiteral("250.5");
        const common::SaveOutcome outcome = MoneyDocumentStore(t.db(), mx::maker(), k).save(d);
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        // Together with the count of one document at the end, this shows that the row was updated
        // and no second one was added.
        QCOMPARE(outcome.number, number);
        const Stored s = stored(t.db(), k, number);
        QCOMPARE(s.state1, state);
        QCOMPARE(s.effective, newLevel == 0 ? 1 : 0);
        QCOMPARE(s.level, newLevel);
        const auto rows = common::ledgerRows(t.db(), number);
        QCOMPARE(int(rows.size()), ledgerRows);
        // One side is zero for either kind, so the sum gives the amount without asking which: 0 +
        // 250.5 or 250.5 + 0.
        if (ledgerRows)
            QCOMPARE(rows[0].moneyIn + rows[0].moneyOut, 250.5);
        QCOMPARE(documents(t.db(), k), 1);
    }

    void entryChecks_data()
    {
        addKindColumn();
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("field");   // refused field; empty: saved
        for (int kind : {0, 1}) {
            const QByteArray name = kind == 0 ? "expense " : "receipt ";
            // The whole text has to be a number; a leading number followed by a unit is refused,
            // not cut down to 12.5.
            QTest::newRow((name + "amount with a unit").constData()) << kind << "12.5元" << "现金" << "" << mx::kSite << "amount";
            QTest::newRow((name + "amount 0").constData()) << kind << "0" << "现金" << "" << mx::kSite << "amount";
            QTest::newRow((name + "negative amount").constData()) << kind << "-5" << "现金" << "" << mx::kSite << "amount";
            QTest::newRow((name + "empty amount").constData()) << kind << "" << "现金" << "" << mx::kSite << "amount";
            // Blanks around the number are no error, unlike the unit above.
            QTest::newRow((name + "amount with blanks").constData()) << kind << " 12.5 " << "现金" << "" << mx::kSite << "";
            // A way made of a single blank counts as missing.
            QTest::newRow((name + "no way").constData()) << kind << "1" << " " << "" << mx::kSite << "way";
            QTest::newRow((name + "no site").constData()) << kind << "1" << "现金" << "" << "" << "site";
            // The maker's session holds one site only. A site outside it is refused on the same
            // field as an empty one.
            QTest::newRow((name + "site out of scope").constData()) << kind << "1" << "现金" << "" << mx::kOtherSite << "site";
            QTest::newRow((name + "cheque with bank").constData()) << kind << "1" << "支票" << "工商银行" << mx::kSite << "";
            // Money not in cash without an account is in no journal.
            QTest::newRow((name + "cheque without bank").constData()) << kind << "1" << "支票" << "" << mx::kSite << "bank";
            QTest::newRow((name + "transfer without bank").constData()) << kind << "1" << "网银" << "" << mx::kSite << "bank";
        }
    }
    void entryChecks()
    {
        QFETCH(int, kind);
        QFETCH(QString, amount);
        QFETCH(QString, way);
        QFETCH(QString, bank);
        QFETCH(QString, site);
        QFETCH(QString, field);
        TestDb t;
        const finance::MoneyDocumentKind& k = mx::kindOf(kind);
        MoneyDocument d = mx::document(k, amount, way);
        d.bank = bank;
        // The account goes with the bank, so the rows without a bank have neither.
        d.account = bank.isEmpty() ? QString() : QStringLiteral("6222001");
        d.site = site;
        // No level is set here, and a saved document is expected in the ledger at once, as at
        // level 0.
        const common::SaveOutcome outcome = MoneyDocumentStore(t.db(), mx::maker(), k).save(d);
        // The field is empty when nothing was refused, so one column serves as the expected field
        // and as the expected success.
        QCOMPARE(outcome.refusal.field, field);
        QCOMPARE(outcome.saved(), field.isEmpty());
        // A refused entry must leave neither a document nor a ledger row.
        QCOMPARE(documents(t.db(), k), field.isEmpty() ? 1 : 0);
        QCOMPARE(ledgerCount(t.db()), field.isEmpty() ? 1 : 0);
    }

    void cashEmptiesTheBankAndBlanksAreTrimmed()
    {
        TestDb t;
        const finance::MoneyDocumentKind& k = finance::receiptKind();
        // The blanks have to be gone before the way is compared with cash; otherwise the document
        // would count as not in cash and keep its bank and account.
        MoneyDocument d = mx::document(k, QStringLiteral("100"), QStringLiteral(" 现金 "));
        d.bank = QStringLiteral("工商银行");
        d.account = QStringLiteral("6222001");
        d.handler = QStringLiteral(" 王五 ");
        const QString number = mx::saveNew(t.db(), mx::maker(), k, d);
        const platform::Rows row =
            t->query(QStringLiteral("SELECT 收款方式, 银行, 银行帐号, 经办人 FROM 入帐表 WHERE 编号 = ?"), {number});
        QCOMPARE(row.row(0), (QVariantList{QStringLiteral("现金"), QString(), QString(), QStringLiteral("王五")}));
        // The ledger row must agree with the document, or cash would turn up under a bank account.
        QCOMPARE(common::ledgerRows(t.db(), number)[0].bankAccount, QString());
    }

    void theDaysLastNumberRefusesTheNext()
    {
        TestDb t;
        const finance::MoneyDocumentKind& k = finance::otherExpenseKind();
        // Takes the day's number 999 directly in the table. Running numbers have three digits, so
        // the next save has none left and must refuse instead of growing to four.
        t->exec(QStringLiteral("INSERT INTO 其它支出表(编号, 工地名称) VALUES (?, ?)"),
                {k.prefix + t->serverToday().toString(QStringLiteral("yyMMdd")) + QStringLiteral("999"), mx::kSite});
        QCOMPARE(MoneyDocumentStore(t.db(), mx::maker(), k).save(mx::document(k)).refusal.message, k.numbersUsedUp);
        // The one document is the row inserted above.
        QCOMPARE(documents(t.db(), k), 1);
    }

    void aFailedSaveStoresNothing()
    {
        TestDb t;
        const finance::MoneyDocumentKind& k = finance::otherExpenseKind();
        // Lets the document itself be written but not its ledger row, which a save without review
        // also needs. The save must then undo the document too.
        blockWrites(t.db(), QStringLiteral("资金流水表"), QStringLiteral("INSERT"));
        const common::SaveOutcome outcome = MoneyDocumentStore(t.db(), mx::maker(), k).save(mx::document(k));
        // A database error is reported as a status of the outcome; it does not reach the caller as
        // an exception.
        QCOMPARE(outcome.status, common::SaveOutcome::Status::Failed);
        QCOMPARE(documents(t.db(), k), 0);
        QCOMPARE(ledgerCount(t.db()), 0);
    }

    // Who may change, delete and print a document, by its state.
    void rights_data()
    {
        QTest::addColumn<QString>("who");
        // The first character is the level, each later one the decision at that step: "2PR" is
        // level 2, passed at the first step and rejected at the second.
        QTest::addColumn<QString>("history");   // level and decisions
        QTest::addColumn<bool>("canChange");
        QTest::addColumn<bool>("canPrint");
        QTest::addColumn<QString>("label");
        for (const char* who : {"maker", "other", "superuser"}) {
            // The superuser may do whatever the maker may, so only the other user is refused on
            // ownership.
            const bool mine = QByteArray(who) != "other";
            const QByteArray w = QByteArray(who) + " ";
            // The one state that can be both changed and printed: effective, but never reviewed,
            // so it has no label.
            QTest::newRow((w + "effective at save").constData()) << who << "0" << mine << true << "";
            QTest::newRow((w + "waiting at level 1").constData()) << who << "1" << mine << false << "未审核";
            // A pass locks the document for everybody, the superuser included, until the review is
            // undone.
            QTest::newRow((w + "passed at level 1").constData()) << who << "1P" << false << true << "通过";
            QTest::newRow((w + "rejected at level 1").constData()) << who << "1R" << mine << false << "未通过";
            QTest::newRow((w + "waiting at level 2").constData()) << who << "2" << mine << false << "二级审核未审核";
            // Half reviewed is the closed middle state: a decision already rests on the content,
            // so no changes, and it is not effective, so no voucher.
            QTest::newRow((w + "first level passed").constData()) << who << "2P" << false << false << "一级审核通过";
            QTest::newRow((w + "both passed").constData()) << who << "2PP" << false << true << "二级审核通过";
            QTest::newRow((w + "rejected at level 2").constData()) << who << "2PR" << mine << false << "二级审核未通过";
        }
    }
    void rights()
    {
        QFETCH(QString, who);
        QFETCH(QString, history);
        QFETCH(bool, canChange);
        QFETCH(bool, canPrint);
        QFETCH(QString, label);
        TestDb t;
        const finance::MoneyDocumentKind& k = finance::otherExpenseKind();
        mx::setLevel(t.db(), k, history.left(1).toInt());
        const QString number = mx::saveNew(t.db(), mx::maker(), k, mx::document(k));
        // The index is also the review step. For "2PR" the loop passes at step 1 and rejects at
        // step 2; for "0" it does not run.
        for (int step = 1; step < history.size(); ++step)
            QCOMPARE(decide(t.db(), k, number, step,
                            history.at(step) == u'P' ? ReviewDecision::Pass : ReviewDecision::Reject),
                     QString());
        const common::Session session = who == QStringLiteral("maker")   ? mx::maker()
                                        : who == QStringLiteral("other") ? mx::otherUser()
                                                                          : mx::superuser();
        // One store serves all checks below, so the flags shown and the actions tried belong to
        // the same session.
        MoneyDocumentStore store(t.db(), session, k);
        const std::optional<finance::ShownMoneyDocument> shown = store.shown(number);
        QVERIFY(shown);
        QCOMPARE(shown->canChange, canChange);
        QCOMPARE(shown->canPrint, canPrint);
        QCOMPARE(shown->reviewText, label);
        // The voucher comes back empty when printing is not allowed, so the store enforces the
        // rule itself and not just the button.
        QCOMPARE(!store.fillVoucher(number).isEmpty(), canPrint);
        // The store decides as the toolbar shows.
        QCOMPARE(store.save(shown->document).saved(), canChange);
        // A successful save ends the case; the checks below are for documents that must stay as
        // they are.
        if (canChange)
            return;
        // Uses the version of this moment, so the refusal must come from the right or the state
        // and not from a stale copy.
        QCOMPARE(store.remove(number, moneyDocumentVersionNow(t.db(), k, number)).ok, false);
        QCOMPARE(documents(t.db(), k), 1);
    }

    void aDocumentPassedSinceShownIsNotSaved()
    {
        TestDb t;
        const finance::MoneyDocumentKind& k = finance::receiptKind();
        mx::setLevel(t.db(), k, 1);
        const QString number = mx::saveNew(t.db(), mx::maker(), k, mx::document(k));
        const common::Session maker = mx::maker();
        MoneyDocumentStore store(t.db(), maker, k);
        // A copy from before the pass, with the version of that time. It stands for a register
        // left open while somebody else reviews.
        MoneyDocument shown = store.shown(number)->document;
        QCOMPARE(decide(t.db(), k, number, 1, ReviewDecision::Pass), QString());
        shown.amount = QStringLiteral("1");
        // The maker could have changed the waiting document. The version check reports that it has
        // moved on since it was shown.
        QCOMPARE(store.save(shown).refusal.message, common::kStaleDocument);
        QCOMPARE(store.remove(number, shown.version).refusal.message, common::kStaleDocument);
        // The booked amount is still 100, so the refused change to 1 did not reach the ledger.
        QCOMPARE(common::ledgerRows(t.db(), number)[0].moneyIn, 100.0);
    }

    void deleteTakesItsLedgerRows()
    {
        TestDb t;
        const finance::MoneyDocumentKind& k = finance::otherExpenseKind();
        // Saved without review and so booked at once, which gives the removal a ledger row to take
        // along.
        const QString number = mx::saveNew(t.db(), mx::maker(), k, mx::document(k));
        const common::Session maker = mx::maker();
        MoneyDocumentStore store(t.db(), maker, k);
        QVERIFY(store.remove(number, store.shown(number)->document.version).ok);
        QCOMPARE(documents(t.db(), k), 0);
        QCOMPARE(ledgerCount(t.db()), 0);
    }

    // Each review step of each kind from the state the history left.
    void reviewTransitions_data()
    {
        addKindColumn();
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("steps");     // e.g. "1P 2P 1U": step and Pass/Reject/Undo
        QTest::addColumn<QString>("refusal");   // of the last step
        QTest::addColumn<QString>("state1");
        QTest::addColumn<QString>("state2");
        QTest::addColumn<int>("effective");
        QTest::addColumn<int>("ledgerRows");
        // The general refusal for a step that does not fit the stored state, whether it comes too
        // late or too early.
        const QString changed = review::kStateChangedRefusal;
        for (int kind : {0, 1}) {
            const QByteArray name = kind == 0 ? "expense " : "receipt ";
            // The refusal for undoing the first level under a passed second one has its own text
            // for each kind.
            const QString second = mx::kindOf(kind).secondLevelPassed;
            // At level 1 the second state stays waiting throughout; only the first one decides.
            QTest::newRow((name + "pass at 1").constData()) << kind << 1 << "1P" << "" << "通过" << "未审核" << 1 << 1;
            QTest::newRow((name + "reject at 1").constData()) << kind << 1 << "1R" << "" << "未通过" << "未审核" << 0 << 0;
            QTest::newRow((name + "undo at 1").constData()) << kind << 1 << "1P 1U" << "" << "未审核" << "未审核" << 0 << 0;
            // The repeated pass is refused and the ledger keeps one row; booking again would
            // double the amount.
            QTest::newRow((name + "second pass from a stale screen").constData()) << kind << 1 << "1P 1P" << changed << "通过" << "未审核" << 1 << 1;
            QTest::newRow((name + "second undo from a stale screen").constData()) << kind << 1 << "1P 1U 1U" << changed << "未审核" << "未审核" << 0 << 0;
            // The same step as "pass at 1", but at level 2 it neither makes the document effective
            // nor books it.
            QTest::newRow((name + "first of two").constData()) << kind << 2 << "1P" << "" << "通过" << "未审核" << 0 << 0;
            QTest::newRow((name + "second level before the first").constData()) << kind << 2 << "2P" << changed << "未审核" << "未审核" << 0 << 0;
            QTest::newRow((name + "pass at 2").constData()) << kind << 2 << "1P 2P" << "" << "通过" << "通过" << 1 << 1;
            // The rejection also overwrites the first level's pass. The maker can then change the
            // document, and a new save starts the review over.
            QTest::newRow((name + "reject at 2 writes both").constData()) << kind << 2 << "1P 2R" << "" << "未通过" << "未通过" << 0 << 0;
            // Undoing the second level resets the first as well, and takes the ledger row away.
            QTest::newRow((name + "undo at 2 resets both").constData()) << kind << 2 << "1P 2P 2U" << "" << "未审核" << "未审核" << 0 << 0;
            // Refused with everything left in place: the levels have to be undone from the top, as
            // the booking rests on both.
            QTest::newRow((name + "undo at 1 after 2 passed").constData()) << kind << 2 << "1P 2P 1U" << second << "通过" << "通过" << 1 << 1;
            QTest::newRow((name + "undo at 1 before 2").constData()) << kind << 2 << "1P 1U" << "" << "未审核" << "未审核" << 0 << 0;
        }
    }
    void reviewTransitions()
    {
        QFETCH(int, kind);
        QFETCH(int, level);
        QFETCH(QString, steps);
        QFETCH(QString, refusal);
        QFETCH(QString, state1);
        QFETCH(QString, state2);
        QFETCH(int, effective);
        QFETCH(int, ledgerRows);
        TestDb t;
        const finance::MoneyDocumentKind& k = mx::kindOf(kind);
        mx::setLevel(t.db(), k, level);
        const QString number = mx::saveNew(t.db(), mx::maker(), k, mx::document(k));
        QString last;
        // "1P 2P 1U" becomes pass at 1, pass at 2, undo at 1. Only the last refusal is kept; an
        // earlier step that was refused would show in the states compared below.
        for (const QString& step : steps.split(u' ')) {
            const ReviewDecision decision = step.at(1) == u'P'   ? ReviewDecision::Pass
                                            : step.at(1) == u'R' ? ReviewDecision::Reject
                                                                 : ReviewDecision::Undo;
            last = decide(t.db(), k, number, step.at(0).digitValue(), decision);
        }
        QCOMPARE(last, refusal);
        const Stored s = stored(t.db(), k, number);
        QCOMPARE(s.state1, state1);
        QCOMPARE(s.state2, state2);
        QCOMPARE(s.effective, effective);
        const auto rows = common::ledgerRows(t.db(), number);
        QCOMPARE(int(rows.size()), ledgerRows);
        // Leaves before rows[0] is read when nothing is booked.
        if (ledgerRows == 0)
            return;
        // A booking by review names site, subject and way, unlike the shorter memo of a booking at
        // save.
        QCOMPARE(rows[0].memo, kind == 0 ? QStringLiteral("一号工地:其它支出(办公费,现金)")
                                         : QStringLiteral("一号工地:收款(工程付款,现金)"));
        // The document's own date again, not the day of the review.
        QCOMPARE(rows[0].date, QDate(2024, 3, 5));
    }

    void reviewNeedsItsRightAndTheSite()
    {
        TestDb t;
        const finance::MoneyDocumentKind& k = finance::otherExpenseKind();
        mx::setLevel(t.db(), k, 1);
        const QString number = mx::saveNew(t.db(), mx::maker(), k, mx::document(k));
        common::Session noRight = mx::otherUser();
        // All flags off, so the step fails on the right alone; the site is within this session's
        // scope.
        noRight.functionList = QString(200, u'0');
        QCOMPARE(MoneyDocumentStore(t.db(), noRight, k).review(number, 1, ReviewDecision::Pass, {}).refusal.message,
                 common::rightRefusalText(t.db(), k.rights->reviewFunction1));
        common::Session elsewhere = mx::otherUser();
        // The reverse case: every right, but for another site.
        elsewhere.sites = {mx::kOtherSite};
        QCOMPARE(MoneyDocumentStore(t.db(), elsewhere, k).review(number, 1, ReviewDecision::Pass, {}).refusal.message,
                 review::kSiteOutOfScope);
        // The same user with both right and site passes the same document, so the two refusals
        // before left it waiting.
        QCOMPARE(MoneyDocumentStore(t.db(), mx::otherUser(), k).review(number, 1, ReviewDecision::Pass, {}).ok, true);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 审核人 FROM 其它支出表")).toString(), QStringLiteral("李四"));
    }

    // The review lists: a typed "_" is a character, not a wildcard; a site
    // outside the reviewer's is not listed, for the superuser neither.
    void reviewListsKeepScopeAndTakeTextLiterally()
    {
        TestDb t;
        const finance::MoneyDocumentKind& k = finance::receiptKind();
        mx::setLevel(t.db(), k, 1);
        // The other site needs its own level; without it the third document would not be waiting
        // for review.
        mx::setLevel(t.db(), k, 1, mx::kOtherSite);
        MoneyDocument plain = mx::document(k);
        plain.handler = QStringLiteral("王五");
        MoneyDocument underscore = mx::document(k);
        // As a LIKE pattern "_" matches any single character and would find both handlers. Taken
        // literally it finds this one only.
        underscore.handler = QStringLiteral("王_五");
        const QString first = mx::saveNew(t.db(), mx::maker(), k, plain);
        const QString second = mx::saveNew(t.db(), mx::maker(), k, underscore);
        // The maker's session covers one site and could not save there, so a superuser session
        // with both sites does it.
        common::Session away = mx::superuser();
        away.sites = {mx::kSite, mx::kOtherSite};
        MoneyDocument elsewhere = mx::document(k);
        elsewhere.site = mx::kOtherSite;
        const QString third = mx::saveNew(t.db(), away, k, elsewhere);
        // An empty number means a save was refused, and the list counts below would then mislead.
        QVERIFY(!first.isEmpty() && !second.isEmpty() && !third.isEmpty());
        const review::ReviewKind& kind = *review::findKind(k.reviewKind);
        review::ReviewListShape shape;
        shape.filterColumns = {QStringLiteral("经办人"), QStringLiteral("工地名称"), QStringLiteral("项目")};
        // Both sessions hold the first site only, so the rights of the superuser are compared
        // under the same scope.
        for (const common::Session& session : {mx::otherUser(), mx::superuser()}) {
            shape.filterText = QStringLiteral("_");
            const auto filtered = review::pendingList(t.db(), session, kind, shape);
            QCOMPARE(int(filtered.size()), 1);
            QCOMPARE(filtered[0].number, second);
            shape.filterText.clear();
            // Without a filter the two documents of the first site are listed; the third, at the
            // other site, is not.
            QCOMPARE(int(review::pendingList(t.db(), session, kind, shape).size()), 2);
        }
        // Passed by 李四 here and at the other site: a typed filter keeps the
        // list's sites, and the superuser still sees every reviewer's passes.
        common::Session everywhere = mx::otherUser();
        everywhere.sites = {mx::kSite, mx::kOtherSite};
        // The second document stays waiting, so the reviewed lists can hold the first and the
        // third only.
        for (const QString& number : {first, third})
            QVERIFY(MoneyDocumentStore(t.db(), everywhere, k).review(number, 1, ReviewDecision::Pass, {}).ok);
        // Matches the handler of every document here, so what is missing from a list is missing
        // because of its site.
        shape.filterText = QStringLiteral("王");
        for (const common::Session& session : {mx::otherUser(), mx::superuser()}) {
            const auto passed = review::reviewedList(t.db(), session, kind, shape);
            QCOMPARE(int(passed.size()), 1);
            QCOMPARE(passed[0].number, first);
        }
        // The same filter with both sites in scope finds the third document too.
        QCOMPARE(int(review::reviewedList(t.db(), everywhere, kind, shape).size()), 2);
    }

    void concurrentNumbersAreDistinct()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("one writer at a time on SQLite");
        TestDb t;
        const finance::MoneyDocumentKind& k = finance::receiptKind();
        const common::Session session = mx::maker();
        // Four workstations save three documents each, 12 in all, and compete for the day's next
        // number.
        const QStringList failures = runWorkstations(t, 4, [&](Db& db, int) {
            for (int i = 0; i < 3; ++i)
                if (!MoneyDocumentStore(db, session, k).save(mx::document(k)).saved())
                    throw platform::DbError(QStringLiteral("save failed"));
        });
        QCOMPARE(failures.join(QString()), QString());
        // Two documents sharing a number would make the distinct count less than 12.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 入帐表")).toInt(), 12);
        QCOMPARE(ledgerCount(t.db()), 12);
    }

    void twoReviewersAtOnceBookOneRow()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("one writer at a time on SQLite");
        TestDb t;
        const finance::MoneyDocumentKind& k = finance::otherExpenseKind();
        mx::setLevel(t.db(), k, 1);
        const QString number = mx::saveNew(t.db(), mx::maker(), k, mx::document(k));
        // Atomic because several workstations may add to it at the same time.
        std::atomic<int> passed{0};
        const common::Session reviewer = mx::otherUser();
        // All four try the same pass on one waiting document. The first to get through changes the
        // state, and the others must find it changed and be refused.
        runWorkstations(t, 4, [&](Db& db, int) {
            if (MoneyDocumentStore(db, reviewer, k).review(number, 1, ReviewDecision::Pass, {}).ok)
                ++passed;
        });
        QCOMPARE(passed.load(), 1);
        // The count of successes alone would not show a refused step that had booked already.
        QCOMPARE(int(common::ledgerRows(t.db(), number).size()), 1);
    }

private:
    // Reads the version straight from the database and not from a shown document, so a test can
    // act on the current state whoever the session is.
    static QString moneyDocumentVersionNow(Db& db, const finance::MoneyDocumentKind& k, const QString& number)
    {
        return finance::moneyDocumentVersion(db, k, number);
    }
};

// With Q_OBJECT in a .cpp file, the moc file has to be included below the class, where its
// definition is known.
QUARROW_TEST(MoneyDocumentStoreTest)
#include "money_document_store_test.moc"
