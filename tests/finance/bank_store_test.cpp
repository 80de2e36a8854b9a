/*
 * Exercises the bank movement, bank account and opening balance stores against a test database,
 * reading the tables back with plain SQL instead of trusting the returned outcome alone. A test
 * opens a TestDb, builds a session that says which sites the user may write, makes a store from
 * the two and then checks both the outcome and the rows left behind. Many counts have no WHERE
 * clause, so the tests rely on starting without movements, accounts or opening balances of their
 * own. Table-driven tests take their cases from the slot of the same name ending in _data, and the
 * concurrency tests give each workstation its own connection and store.
 */
#include "admin/operation_password.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/store_rights.h"
#include "common/write_scope.h"
#include "finance/bank_store.h"
#include "finance/opening_balance_store.h"

#include "finance_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>
#include <barrier>

using finance::BankMovement;
using finance::BankStore;
using finance::OpeningBalanceStore;
namespace fx = finance_fixtures;

namespace {

// Builds a movement that the store accepts as it stands, so a test changes just the member it is
// about. The number stays empty because the store draws it at the save.
BankMovement movement(const QString& kind, const QString& amount = QStringLiteral("500"))
{
    // The members are filled by position. The date and the default amount of 500 are repeated as
    // literals in expectations further down, so a change here must be carried there.
    return {{}, kind, amount, QStringLiteral("2024-03-05"), fx::kAccount, fx::kBank,
            QStringLiteral("备用金"), {}, fx::kSite};
}

// Reads the first column of the first row as an int, with the values bound to the question marks
// in order.
int count(platform::Db& db, const QString& sql, const QVariantList& values = {})
{
    return db.scalar(sql, values).toInt();
}

// 借方金额, 贷方金额, 交易方式 of the row under `key`.
QString sides(platform::Db& db, const QString& key)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 借方金额, 贷方金额, 交易方式, 摘要, 日期, 工地名称 FROM 资金流水表 WHERE 单据编号 = ?"), {key});
    // A missing or doubled row comes back as text such as "0 rows", so the comparison in the
    // caller fails with the count in its message and no absent row is read.
    if (rows.size() != 1)
        return QStringLiteral("%1 rows").arg(rows.size());
    // Numbers are printed with the default six significant digits: 500.0 gives "500" and 1200.46
    // gives "1200.46", but 12000.46 would give "12000.5". Expected amounts must stay within six
    // digits.
    return QStringLiteral("%1/%2 %3").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toDouble()).arg(rows.at(0, 2).toString());
}

// Tests that delete an opening balance first store this under kDeleteCashOpening in their own
// database, then hand it to remove().
const QString kPassword = QStringLiteral("钱箱1");

// A user of both sites, who writes the other site's documents of a case.
common::Session bothSites()
{
    // Starts from the ordinary user and replaces the site list only. Without the second site,
    // writes to kOtherSite are refused, as movementScope shows.
    common::Session s = fx::user();
    s.sites = {fx::kSite, fx::kOtherSite};
    return s;
}

} // namespace

// Holds no state between tests: database, session and store are locals of each slot, so the slots
// don't depend on the order they run in.
class BankStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A withdrawal brings cash to the site and takes it from the account; a
    // deposit the reverse. The cash row is keyed by the number, the bank
    // row by the number and a colon.
    void movementWritesTwoRows_data()
    {
        // The expected sides use the format of sides(), debit/credit and then the payment method.
        // Plain char literals in the rows below are stored as QString, which matches these
        // columns.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cashRow");
        QTest::addColumn<QString>("bankRow");
        QTest::addColumn<QString>("memo");
        // The cash and bank rows mirror each other: 500 is debited to cash and credited to the
        // bank. The expected 摘要 is text that depends on the kind, not the 备用金 carried by the
        // record.
        QTest::newRow("withdrawal") << "取款" << "500/0 现金" << "0/500 支票" << "从工商银行6222001(提现)";
        QTest::newRow("deposit") << "存款" << "0/500 现金" << "500/0 支票" << "在工商银行6222001(存入现金)";
    }
    void movementWritesTwoRows()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cashRow);
        QFETCH(QString, bankRow);
        QFETCH(QString, memo);
        TestDb t;
        const common::Session session = fx::user();
        BankStore store(t.db(), session);
        const common::SaveOutcome saved = store.addMovement(movement(kind));
        QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
        // The date inside the number is the server's current day, not the movement's own
        // 2024-03-05. On 1 June 2025 the number would begin with CK250601.
        QVERIFY(saved.number.startsWith(QStringLiteral("CK") + t->serverToday().toString(QStringLiteral("yyMMdd"))));
        QCOMPARE(sides(t.db(), saved.number), cashRow);
        QCOMPARE(sides(t.db(), saved.number + u':'), bankRow);
        // A count of 2 shows that the cash row and the bank row carry the same memo and the same
        // document date.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 资金流水表 WHERE 摘要 = ? AND 日期 = ?"),
                       {memo, QDate(2024, 3, 5)}),
                 2);
        // Two journal rows still make one entry in the list.
        QCOMPARE(store.movements().size(), 1);
    }

    // A change rewrites both rows (amount, date, site, sides); a record
    // changed by someone else since it was shown is refused.
    void changeRewritesBothRows()
    {
        TestDb t;
        // The edit below moves the movement to the other site, which a user of one site may not
        // do.
        const common::Session session = bothSites();
        BankStore store(t.db(), session);
        // Stands for the record as a screen displayed it. It is passed again as the old state, so
        // it must keep its original values after the change.
        BankMovement shown = movement(finance::kWithdrawal);
        shown.number = store.addMovement(shown).number;
        BankMovement edited = shown;
        edited.kind = finance::kDeposit;
        edited.amount = QStringLiteral("800.5");
        edited.date = QStringLiteral("2024-04-01");
        edited.site = fx::kOtherSite;
        // The first argument is what the user saw, the second what he wants. The store compares
        // the first with the stored record before it writes.
        const common::SaveOutcome changed = store.changeMovement(shown, edited);
        QVERIFY2(changed.saved(), qPrintable(changed.refusal.message));
        // Turning the withdrawal into a deposit swaps the sides as well as the amount: the cash
        // row goes from 500/0 to 0/800.5.
        QCOMPARE(sides(t.db(), shown.number), QStringLiteral("0/800.5 现金"));
        QCOMPARE(sides(t.db(), shown.number + u':'), QStringLiteral("800.5/0 支票"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 资金流水表 WHERE 日期 = ? AND 工地名称 = ?"),
                       {QDate(2024, 4, 1), fx::kOtherSite}),
                 2);
        // Still two rows in total, so the change left no old rows beside the new ones.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 资金流水表")), 2);
        // The list still shows the old record.
        const common::SaveOutcome stale = store.changeMovement(shown, edited);
        // The stored record is now a deposit of 800.5 while shown still says withdrawal of 500.
        // That mismatch alone refuses the save, even though the edited values equal what is
        // already stored.
        QCOMPARE(stale.status, common::SaveOutcome::Status::Refused);
        QCOMPARE(stale.refusal.message, common::kStaleDocument);
    }

    // Money is kept to the fen: the record and the list hold what its
    // journal rows and the report show, new and changed, and so do an
    // account's and a site's opening balance; an amount under a fen is none.
    void amountsAreKeptToTheFen()
    {
        TestDb t;
        const common::Session session = fx::user();
        BankStore store(t.db(), session);
        // The extra 0.004 is below half a fen and must vanish: 1000.004 is kept as 1000.
        BankMovement shown = movement(finance::kDeposit, QStringLiteral("1000.004"));
        shown.number = store.addMovement(shown).number;
        // Queries the record anew at each call, so the same lambda serves before and after the
        // change.
        const auto stored = [&] {
            return common::fieldText(t->scalar(QStringLiteral("SELECT 金额 FROM 银行存款表 WHERE 编号 = ?"), {shown.number}));
        };
        QCOMPARE(stored(), QStringLiteral("1000"));
        QCOMPARE(common::fieldText(store.movements().at(0, 2)), QStringLiteral("1000"));
        QCOMPARE(sides(t.db(), shown.number + u':'), QStringLiteral("1000/0 支票"));
        // Takes the amount back from the list, as a screen would, so the old state passed to the
        // change is the stored 1000 and not the typed 1000.004.
        shown.amount = common::fieldText(store.movements().at(0, 2));
        BankMovement edited = shown;
        // A half fen rounds away from zero: 1200.455 becomes 1200.46 in the record and in the
        // journal alike.
        edited.amount = QStringLiteral("1200.455");
        QVERIFY(store.changeMovement(shown, edited).saved());
        QCOMPARE(stored(), QStringLiteral("1200.46"));
        QCOMPARE(sides(t.db(), shown.number), QStringLiteral("0/1200.46 现金"));
        // Rounding comes before the test for a positive amount, so 0.004 becomes 0 and is refused.
        // The check is static and needs no database.
        QCOMPARE(BankStore::check(movement(finance::kDeposit, QStringLiteral("0.004")))->message, BankStore::kBadAmount);
        QVERIFY(store.addAccount({{}, QStringLiteral("6222999"), fx::kBank, QStringLiteral("1000.005")}).saved());
        QCOMPARE(common::fieldText(t->scalar(QStringLiteral("SELECT 帐户余额 FROM 银行帐户 WHERE 帐户 = '6222999'"))),
                 QStringLiteral("1000.01"));
        // An opening balance may be negative, unlike a movement's amount, and is rounded the same
        // way: -2000.004 becomes -2000.
        QVERIFY(OpeningBalanceStore(t.db(), session).add(fx::kSite, QStringLiteral("-2000.004")).saved());
        QCOMPARE(common::fieldText(t->scalar(QStringLiteral("SELECT 现金余额 FROM 期初金额表"))), QStringLiteral("-2000"));
    }

    // The record and its two rows go together, or nothing goes.
    void deleteRemovesThreeAtomically()
    {
        TestDb t;
        const common::Session session = fx::user();
        BankStore store(t.db(), session);
        QVERIFY(store.addMovement(movement(finance::kDeposit)).saved());
        const QString number = store.addMovement(movement(finance::kWithdrawal)).number;
        // Makes deletes on the journal table fail while the record's own table stays writable.
        // Without a common transaction the record could go and its rows stay.
        blockWrites(t.db(), QStringLiteral("资金流水表"), QStringLiteral("DELETE"));
        const common::WriteOutcome failed = store.removeMovement(number);
        // A write that broke in the database sets failed in addition to clearing ok.
        QVERIFY(!failed.ok && failed.failed);
        // Both records and all four journal rows, two per movement, must still be there after the
        // failed delete.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 银行存款表")), 2);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 资金流水表")), 4);
    }

    // The successful counterpart of the test above: the deposit is a bystander that must survive
    // when the withdrawal is deleted.
    void deleteRemovesRecordAndRows()
    {
        TestDb t;
        const common::Session session = fx::user();
        BankStore store(t.db(), session);
        QVERIFY(store.addMovement(movement(finance::kDeposit)).saved());
        const QString number = store.addMovement(movement(finance::kWithdrawal)).number;
        QVERIFY(store.removeMovement(number).ok);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 银行存款表")), 1);
        // Looks under both keys, since the bank row's key has the trailing colon and a delete by
        // the bare number would leave it behind.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 资金流水表 WHERE 单据编号 IN (?, ?)"),
                       {number, number + u':'}),
                 0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 资金流水表")), 2);
        // The number no longer exists, so a second delete gets the same refusal as a record
        // changed by someone else.
        QCOMPARE(store.removeMovement(number).refusal.message, common::kStaleDocument);
    }

    // Bad input is refused with a message naming the field; nothing is stored.
    void badMovementRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refusedField");
        // The value is filled in but is neither 取款 nor 存款, hence a different message from the
        // blank kind below.
        QTest::newRow("kind") << "kind" << "转账" << BankStore::kBadKind << "kind";
        // A single space counts as empty, so the required-field message is given and not kBadKind.
        QTest::newRow("empty kind") << "kind" << " " << "填写项目不能为空：类别！" << "kind";
        QTest::newRow("amount text") << "amount" << "12a" << BankStore::kBadAmount << "amount";
        QTest::newRow("amount zero") << "amount" << "0" << BankStore::kBadAmount << "amount";
        QTest::newRow("amount negative") << "amount" << "-5" << BankStore::kBadAmount << "amount";
        QTest::newRow("no date") << "date" << "" << BankStore::kNoDate << "date";
        // Has the right shape but month 13 and day 45, so the date must be checked against the
        // calendar.
        QTest::newRow("bad date") << "date" << "2024-13-45" << BankStore::kBadDate << "date";
        QTest::newRow("no site") << "site" << "" << "填写项目不能为空：工地名称！" << "site";
        QTest::newRow("no account") << "account" << "" << "填写项目不能为空：银行帐号！" << "account";
    }
    void badMovementRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, refusedField);
        TestDb t;
        const common::Session session = fx::user();
        BankStore store(t.db(), session);
        BankMovement m = movement(finance::kWithdrawal);
        // Points at the one member to spoil; the others stay valid, so the refusal can come from
        // that member only. A name not listed falls through to account, so a row for a further
        // field needs its own branch here.
        QString* target = field == "kind" ? &m.kind : field == "amount" ? &m.amount : field == "date" ? &m.date
                        : field == "site" ? &m.site : &m.account;
        *target = value;
        const common::SaveOutcome outcome = store.addMovement(m);
        QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
        QCOMPARE(outcome.refusal.message, message);
        QCOMPARE(outcome.refusal.field, refusedField);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 银行存款表")), 0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 资金流水表")), 0);
    }

    // Accounts: numbered ZH001, ZH002 at the save; an account that a deposit
    // or a ledger row names cannot be deleted, an unused one can.
    void accountsAndTheirUse()
    {
        TestDb t;
        const common::Session session = fx::user();
        BankStore store(t.db(), session);
        // The empty first member is the account's number in the list, ZH001 and so on, which the
        // store assigns. It is not the bank's account number that follows.
        const auto first = store.addAccount({{}, fx::kAccount, fx::kBank, QStringLiteral("1000")});
        const auto second = store.addAccount({{}, QStringLiteral("6222999"), fx::kBank, QStringLiteral("0")});
        QCOMPARE(first.number, QStringLiteral("ZH001"));
        QCOMPARE(second.number, QStringLiteral("ZH002"));
        // This account number is already registered, yet the answer is about the empty bank:
        // required fields are checked before duplicates. The bad balance below likewise comes
        // before the duplicate.
        const common::SaveOutcome noBank = store.addAccount({{}, fx::kAccount, QString(), QStringLiteral("1")});
        QCOMPARE(noBank.refusal.message, QStringLiteral("填写项目不能为空：银行名称！"));
        QCOMPARE(noBank.refusal.field, finance::bank_field::kBank);
        QCOMPARE(store.addAccount({{}, fx::kAccount, fx::kBank, QStringLiteral("x")}).refusal.message,
                 BankStore::kBadBalance);
        // The movement names fx::kAccount, which is ZH001, and so puts that account in use while
        // ZH002 stays free.
        QVERIFY(store.addMovement(movement(finance::kDeposit)).saved());
        const common::WriteOutcome refused = store.removeAccount(QStringLiteral("ZH001"));
        QCOMPARE(refused.refusal.message, BankStore::kAccountInUse);
        QVERIFY(store.removeAccount(QStringLiteral("ZH002")).ok);
        // Being in use blocks deletion but not a new opening balance, as long as the account
        // number itself is unchanged.
        QVERIFY(store.changeAccount({QStringLiteral("ZH001"), fx::kAccount, fx::kBank, QStringLiteral("1500")}).saved());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 帐户余额 FROM 银行帐户 WHERE 编号 = 'ZH001'")).toDouble(), 1500.0);
        QCOMPARE(store.accounts().size(), 1);
    }

    // Workstations saving at the same moment draw distinct CK numbers.
    void concurrentMovementsGetDistinctNumbers()
    {
        TestDb t;
        const common::Session session = fx::user();
        constexpr int kWorkstations = 4;
        constexpr int kEach = 4;
        QMutex mutex;
        QStringList numbers;
        // Its size must equal the number of threads, and each thread must arrive the same number
        // of times, or the others would wait forever.
        std::barrier aligned(kWorkstations);
        const QStringList failures = runWorkstations(t, kWorkstations, [&](platform::Db& db, int) {
            // The store is bound to this workstation's own connection, so the saves compete in the
            // database and not inside one object.
            BankStore store(db, session);
            for (int i = 0; i < kEach; ++i) {
                // Lines the workstations up again before each save, so that collisions are
                // provoked in all four rounds and not just the first.
                aligned.arrive_and_wait();
                const QString number = store.addMovement(movement(finance::kWithdrawal)).number;
                // Taken only after the save, to guard the shared list without making the saves
                // themselves run one after another.
                QMutexLocker lock(&mutex);
                numbers << number;
            }
        });
        // Joining the failures puts their texts into the test's message if there are any.
        QCOMPARE(failures.join(QString()), QString());
        // A refused save yields an empty number. Duplicates and empties are both dropped, so the
        // size reaches 16 only if all 4 x 4 saves got a number of their own.
        numbers.removeDuplicates();
        numbers.removeAll(QString());
        QCOMPARE(numbers.size(), kWorkstations * kEach);
        // Each of the 16 movements must have written its two rows, 32 in all.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 资金流水表")), 2 * kWorkstations * kEach);
    }

    // One opening balance per site: a second add is refused, also when
    // workstations add the same site at once.
    void openingBalanceUniquePerSite()
    {
        TestDb t;
        admin::setOperationPassword(t.db(), admin::guarded::kDeleteCashOpening, kPassword);
        const common::Session session = bothSites();
        OpeningBalanceStore store(t.db(), session);
        QVERIFY(store.add(fx::kSite, QStringLiteral("1500")).saved());
        // The site name is compared without its surrounding spaces, so the padded name meets the
        // existing balance.
        const common::SaveOutcome again = store.add(QStringLiteral(" ") + fx::kSite + u' ', QStringLiteral("10"));
        QCOMPARE(again.refusal.message, OpeningBalanceStore::kExists);
        QCOMPARE(store.add(fx::kOtherSite, QStringLiteral("1.2.3")).refusal.field, finance::opening_field::kAmount);
        QCOMPARE(store.add(QStringLiteral("  "), QStringLiteral("1")).refusal.message, OpeningBalanceStore::kNoSite);
        QVERIFY(store.change(fx::kSite, QStringLiteral("-100")).saved());
        // Can do without a WHERE clause because the refused adds stored nothing, leaving one row
        // in the table.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 现金余额 FROM 期初金额表")).toDouble(), -100.0);

        constexpr int kWorkstations = 4;
        QMutex mutex;
        int saved = 0;
        std::barrier aligned(kWorkstations);
        const QStringList failures = runWorkstations(t, kWorkstations, [&](platform::Db& db, int) {
            OpeningBalanceStore own(db, session);
            aligned.arrive_and_wait();
            // All four add the same site at once. The losers must come back with an outcome that
            // isn't saved, not with an error, since failures is expected to be empty.
            const common::SaveOutcome outcome = own.add(fx::kOtherSite, QStringLiteral("7"));
            QMutexLocker lock(&mutex);
            saved += outcome.saved() ? 1 : 0;
        });
        QCOMPARE(failures.join(QString()), QString());
        // Exactly one of the four may win, and the count below confirms that the table agrees with
        // what the callers were told.
        QCOMPARE(saved, 1);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 期初金额表 WHERE 工地名称 = ?"), {fx::kOtherSite}), 1);
        // Removing the other site's balance must leave the first site's, which the list size then
        // shows.
        QVERIFY(store.remove(fx::kOtherSite, kPassword).ok);
        QCOMPARE(store.list().size(), 1);
    }

    void openingBalanceDeleteIsGuarded_data()
    {
        // An empty refusal marks the case where the delete must succeed; the test branches on it.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("granted");   // the function 期初现金余额设置
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("field");
        QTest::newRow("his site, right password") << fx::kSite << kPassword << true << "" << "";
        QTest::newRow("wrong password") << fx::kSite << "guess" << true << OpeningBalanceStore::kWrongPassword << "";
        QTest::newRow("no password") << fx::kSite << "" << true << OpeningBalanceStore::kWrongPassword << "";
        // Here the password is right, so only the missing function can cause the refusal.
        QTest::newRow("function not granted") << fx::kSite << kPassword << false << common::kNotPermitted << "";
        // The password and the function are both in order, leaving the site as the sole reason. It
        // is also the one case here that names a field.
        QTest::newRow("a site not his") << fx::kOtherSite << kPassword << true << common::kSiteOutOfScope << "site";
    }

    // The store itself asks for the password, the right and the site: a
    // refused delete leaves the balance.
    void openingBalanceDeleteIsGuarded()
    {
        QFETCH(QString, site);
        QFETCH(QString, password);
        QFETCH(bool, granted);
        QFETCH(QString, refusal);
        QFETCH(QString, field);
        TestDb t;
        admin::setOperationPassword(t.db(), admin::guarded::kDeleteCashOpening, kPassword);
        // Inserted by the fixture without a session, so a balance can be set up even for a site
        // the user may not write.
        fx::addOpening(t.db(), site, 100);
        common::Session session = fx::user();
        // The list holds one character per function, '1' for granted. Register numbers count from
        // 1 and string positions from 0, so function 12 would sit at index 11.
        session.functionList[common::rights::kOpeningBalance.registerFunction - 1] = granted ? u'1' : u'0';
        const common::WriteOutcome outcome = OpeningBalanceStore(t.db(), session).remove(site, password);
        const int left = count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 期初金额表 WHERE 工地名称 = ?"), {site});
        if (refusal.isEmpty()) {
            QVERIFY2(outcome.ok, qPrintable(outcome.refusal.message));
            QCOMPARE(left, 0);
            // The success case ends here; the checks below expect a refusal and a remaining row.
            return;
        }
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.refusal.message, refusal);
        QCOMPARE(outcome.refusal.field, field);
        QCOMPARE(left, 1);
    }

    // Adding or changing the balance of a site not his is refused too.
    void openingBalanceOfAnotherSiteIsRefused()
    {
        TestDb t;
        fx::addOpening(t.db(), fx::kOtherSite, 100);
        const common::Session session = fx::user();
        OpeningBalanceStore store(t.db(), session);
        // Both calls run, add first, while the list is built and before the loop body starts.
        // Neither site belongs to this user, and the same message and field are expected for both.
        for (const common::SaveOutcome& outcome :
             {store.add(QStringLiteral("三号工地"), QStringLiteral("5")), store.change(fx::kOtherSite, QStringLiteral("5"))}) {
            QCOMPARE(outcome.refusal.message, common::kSiteOutOfScope);
            QCOMPARE(outcome.refusal.field, finance::opening_field::kSite);
        }
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 期初金额表")), 1);
        // The single row still holds 100, so the refused change didn't touch it.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 现金余额 FROM 期初金额表")).toDouble(), 100.0);
    }

    void movementScope_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("add at a site not his") << "add";
        QTest::newRow("his movement moved to a site not his") << "move";
        QTest::newRow("change another site's movement") << "changeOther";
        QTest::newRow("delete another site's movement") << "deleteOther";
    }

    // A movement writes to its site's cash book: the site is checked in the
    // store, naming the site field, and nothing is written.
    void movementScope()
    {
        QFETCH(QString, action);
        TestDb t;
        const common::Session both = bothSites();
        const common::Session session = fx::user();
        BankMovement other = movement(finance::kDeposit);
        other.site = fx::kOtherSite;
        // Created with the session of both sites, because the user under test could not add it
        // himself.
        other.number = BankStore(t.db(), both).addMovement(other).number;
        BankMovement mine = movement(finance::kDeposit);
        mine.number = BankStore(t.db(), session).addMovement(mine).number;
        // With an empty number, the change and delete cases below would not be aimed at an
        // existing movement.
        QVERIFY(!other.number.isEmpty() && !mine.number.isEmpty());
        const auto before = t->query(QStringLiteral("SELECT * FROM 资金流水表 ORDER BY 单据编号")).size();

        BankStore store(t.db(), session);
        common::Refusal refusal;
        if (action == "add") {
            refusal = store.addMovement(other).refusal;
        } else if (action == "move") {
            // The movement is his, so a check of the stored site alone would let this through; the
            // new site must be checked too.
            BankMovement moved = mine;
            moved.site = fx::kOtherSite;
            refusal = store.changeMovement(mine, moved).refusal;
        } else if (action == "changeOther") {
            BankMovement changed = other;
            // Differs from the stored 500, so the query for 金额 = 500 below would reveal a change
            // that slipped through.
            changed.amount = QStringLiteral("1");
            refusal = store.changeMovement(other, changed).refusal;
        } else {
            // Only the number is passed, so the site has to be found from the stored movement, not
            // from the caller.
            refusal = store.removeMovement(other.number).refusal;
        }
        QCOMPARE(refusal.message, common::kSiteOutOfScope);
        QCOMPARE(refusal.field, finance::bank_field::kSite);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 银行存款表")), 2);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 银行存款表 WHERE 工地名称 = ? AND 金额 = 500"),
                       {fx::kOtherSite}),
                 1);
        QCOMPARE(t->query(QStringLiteral("SELECT * FROM 资金流水表 ORDER BY 单据编号")).size(), before);
    }

    // 帐户 names one account: a number registered is refused for another
    // account, and the number of an account its journal uses stays.
    void accountNumberIsUniqueAndKeptUnderItsJournal()
    {
        TestDb t;
        const common::Session session = fx::user();
        BankStore store(t.db(), session);
        QVERIFY(store.addAccount({{}, fx::kAccount, fx::kBank, QStringLiteral("1000")}).saved());
        QVERIFY(store.addAccount({{}, QStringLiteral("6222999"), fx::kBank, QStringLiteral("0")}).saved());
        // Spaces around the account number are ignored, so this is the number ZH002 already has.
        const common::SaveOutcome twice = store.addAccount({{}, QStringLiteral(" 6222999 "), fx::kBank, QStringLiteral("0")});
        QCOMPARE(twice.refusal.message, BankStore::kAccountExists);
        QCOMPARE(twice.refusal.field, finance::bank_field::kAccount);
        // Uniqueness is enforced on change as well as on add: ZH002 may not take over the number
        // of ZH001.
        const common::SaveOutcome taken = store.changeAccount({QStringLiteral("ZH002"), fx::kAccount, fx::kBank, QStringLiteral("0")});
        QCOMPARE(taken.refusal.message, BankStore::kAccountExists);

        QVERIFY(store.addMovement(movement(finance::kDeposit)).saved());
        // The deposit above names the old number, and renaming the account would leave those
        // journal rows pointing at a number no account has.
        const common::SaveOutcome renamed =
            store.changeAccount({QStringLiteral("ZH001"), QStringLiteral("6222888"), fx::kBank, QStringLiteral("1000")});
        QCOMPARE(renamed.refusal.message, BankStore::kAccountNumberInUse);
        QCOMPARE(renamed.refusal.field, finance::bank_field::kAccount);
        // Its bank and opening balance may still change; an unused number may move.
        QVERIFY(store.changeAccount({QStringLiteral("ZH001"), fx::kAccount, QStringLiteral("建设银行"), QStringLiteral("900")}).saved());
        QVERIFY(store.changeAccount({QStringLiteral("ZH002"), QStringLiteral("6222777"), fx::kBank, QStringLiteral("0")}).saved());
        const platform::Rows rows = store.accounts();
        QCOMPARE(rows.size(), 3 - 1);
        // Reads the account number and bank of ZH001, then the number of ZH002, so it relies on
        // the list coming in that order.
        QCOMPARE(QStringList({rows.at(0, 1).toString(), rows.at(0, 2).toString(), rows.at(1, 1).toString()}),
                 QStringList({fx::kAccount, QStringLiteral("建设银行"), QStringLiteral("6222777")}));
        // The database holds the rule for any writer.
        bool refusedByIndex = false;
        try {
            // Goes straight to the table, past the store's own check. ZH009 is a new number but
            // fx::kAccount is taken by ZH001, so the insert must throw.
            fx::addAccount(t.db(), QStringLiteral("ZH009"), fx::kAccount, 0);
        } catch (const platform::DbError&) {
            refusedByIndex = true;
        }
        QVERIFY(refusedByIndex);
    }
};

QUARROW_TEST(BankStoreTest)
#include "bank_store_test.moc"
