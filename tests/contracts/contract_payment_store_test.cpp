/*
 * Checks the payment store from entry to booking: the entry checks, the payable for each payment
 * kind, the save, change and delete, and the list. Cases put contracts and older payments straight
 * into the tables, let the store act, then compare the payment row, the ledger and the
 * settlement's paid state. The payable is the figure that ties these together: it is worked out
 * from the contract, its adjustments and the payments already stored, and a save must stay within
 * it. Changes and deletes carry the version last loaded, so a test that alters a row directly has
 * to load it again first. The last test has several workstations pay on one contract at the same
 * time.
 */
#include "contracts/contract_payment_store.h"
#include "contracts/contract_numbers.h"

#include "common/messages.h"
#include "common/write_scope.h"
#include "contract_payment_fixtures.h"
#include "review/review_service.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using contracts::ContractPayment;
using contracts::ContractPaymentStore;
using namespace contract_payment_fixtures;
using namespace contract_fixtures;

namespace {

// A payment row written directly, in whatever state the case needs.
void addStoredPaymentRow(platform::Db& db, int serial, const QString& kind, double amount, int effective,
                   const QString& contract = kPaid)
{
    // Bypasses the store: no payable check, no ledger row and no paid state follow from this
    // insert. An effective row gets level 0, a waiting one level 1.
    db.exec(QStringLiteral("INSERT INTO 合同付款表(合同编号, 机器编号, 姓名, 付款类别, 金额, 付款方式, 制单人, 发生日期, 工地名称, "
                           "审核状态, 审核状态2, 状态, 级别) VALUES (?, ?, ?, ?, ?, '现金', ?, ?, ?, '未审核', '未审核', ?, ?)"),
            {contract, serial, kBuilder, kind, amount, kMaker, QDate(2024, 3, 1), kSite, effective, effective ? 0 : 1});
}

void addPaymentAdjustment(platform::Db& db, const char* table, int serial, double amount, int effective,
                   const QString& nature = {})
{
    // Changes are the adjustments that carry a nature, which says whether they add or take away.
    // When one is given the row goes to the change table whatever `table` names.
    if (nature.isEmpty())
        db.exec(QStringLiteral("INSERT INTO %1(合同编号, 机器编号, 金额, 状态) VALUES (?, ?, ?, ?)").arg(QString::fromUtf8(table)),
                {kPaid, serial, amount, effective});
    else
        db.exec(QStringLiteral("INSERT INTO 合同变更表(合同编号, 机器编号, 金额, 状态, 变更性质) VALUES (?, ?, ?, ?, ?)"),
                {kPaid, serial, amount, effective, nature});
}

// The advance figure of the worked example: 100000 × 80% − 5000 − 20000
// − 1000 − 500 + 3000 + 200. Payments count in every state, adjustments
// only while effective.
void addAdvanceExample(platform::Db& db)
{
    // Step by step: 80000 − 5000 = 75000, less the payments of 15000 and 5000 is 55000, less 1000
    // and 500 is 53500, plus 3000 and 200 is 56700. The 5000 counts although its row is not
    // effective. The three rows of 9000 must not count; with them the result would be 65700.
    addPaidContract(db);
    addStoredPaymentRow(db, 1, contracts::kAdvance, 15000, 1);
    addStoredPaymentRow(db, 2, contracts::kRetentionReturn, 5000, 0);
    addPaymentAdjustment(db, "合同变更表", 1, 3000, 1, QStringLiteral("增加"));
    addPaymentAdjustment(db, "合同变更表", 2, 1000, 1, QStringLiteral("减少"));
    addPaymentAdjustment(db, "合同索赔表", 1, 500, 1);
    addPaymentAdjustment(db, "合同奖励表", 1, 200, 1);
    addPaymentAdjustment(db, "合同变更表", 3, 9000, 0, QStringLiteral("增加"));
    addPaymentAdjustment(db, "合同索赔表", 2, 9000, 0);
    addPaymentAdjustment(db, "合同奖励表", 2, 9000, 0);
}

int paymentLedgerCount(platform::Db& db)
{
    // Counts the whole ledger, not one document, so a row left behind under any other number is
    // noticed too.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt();
}

} // namespace

// Each test builds its own TestDb, so none depends on what another one stored.
class ContractReceiptPaymentStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ledgerRowFollowsTheContractKind_data();
    void ledgerRowFollowsTheContractKind();
    void payable_data();
    void payable();
    void saveChecksThePayableUnderTheLock_data();
    void saveChecksThePayableUnderTheLock();
    void saves_data();
    void saves();
    void capitalsAreOfTheAmountKeptToTheFen();
    void settlementPaidStateFollowsEffectivePayments();
    void failedSaveLeavesNothing();
    void refusals_data();
    void refusals();
    void entryChecksInTheRegisterOrder_data();
    void entryChecksInTheRegisterOrder();
    void listWithinTheUserSites();
    void aContractWithPaymentsIsNotDeleted();
    void concurrentPaymentsShareThePayable();
};

void ContractReceiptPaymentStoreTest::ledgerRowFollowsTheContractKind_data()
{
    // The amount goes to one side and the other stays 0, so a booking on the wrong side or on both
    // fails the case.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("moneyIn");
    QTest::addColumn<double>("moneyOut");
    QTest::newRow("sub-contract pays out") << QStringLiteral("分包合同") << 0.0 << 500.0;
    QTest::newRow("main contract takes in") << QStringLiteral("总包合同") << 500.0 << 0.0;
}

// Serial 12 of FBHT090315001 books GbsFk:FBHT090315001:12 with the memo
// of its party and way, the amount on the side of the contract's kind.
void ContractReceiptPaymentStoreTest::ledgerRowFollowsTheContractKind()
{
    QFETCH(QString, kind);
    QFETCH(double, moneyIn);
    QFETCH(double, moneyOut);
    TestDb t;
    preparePaymentSites(t.db());
    addPaidContract(t.db(), kPaid, kind);
    // Eleven stored rows move the next serial to 12. Their amount is 0, so they take nothing from
    // the payable although payments count in every state.
    for (int serial = 1; serial <= 11; ++serial)
        addStoredPaymentRow(t.db(), serial, contracts::kRetentionReturn, 0, 0);
    ContractPayment p = payment(contracts::kAdvance, QStringLiteral("500"));
    p.way = QStringLiteral("支票");
    p.bank = QStringLiteral("工商银行");
    p.account = QStringLiteral("6222-01");
    // No payment level is set in this test, and the payment is booked by the save itself without a
    // review.
    QCOMPARE(savePayment(t.db(), user(), p), 12);
    const std::vector<common::FundFlowRow> rows = ledgerOf(t.db(), 12);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].document, QStringLiteral("GbsFk:FBHT090315001:12"));
    // The memo is made of the party's role and name and the way of payment, not of anything typed
    // as a remark.
    QCOMPARE(rows[0].memo, QStringLiteral("合同乙方宏达劳务付款(支票)"));
    QCOMPARE(rows[0].moneyIn, moneyIn);
    QCOMPARE(rows[0].moneyOut, moneyOut);
    QCOMPARE(rows[0].way, QStringLiteral("支票"));
    // The ledger's bank account is the payment's account number; the name of the bank is not what
    // is stored there.
    QCOMPARE(rows[0].bankAccount, QStringLiteral("6222-01"));
    QCOMPARE(rows[0].site, kSite);
    QCOMPARE(rows[0].date, QDate(2024, 3, 15));
}

void ContractReceiptPaymentStoreTest::payable_data()
{
    // Serial 0 asks for a new payment, any other serial for a change of that stored payment.
    // `expected` is compared only when no refusal is due, so the 0.0 beside a refusal is just a
    // filler.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("serial");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("refusal");
    const QString none;
    using namespace contracts;
    QTest::newRow("advance, unreviewed adjustments ignored") << "advance" << kAdvance << 0 << 56700.0 << none;
    // 30000 less 6000 and the waiting 4000 leaves 20000. The retention return of 2000 and the
    // advance of 9000 in the same setup do not reduce it.
    QTest::newRow("settlement less every settlement payment") << "settled" << kSettlementPayment << 0 << 20000.0 << none;
    // The retention of 5000 less the 2000 already returned leaves 3000, even though that return is
    // still waiting.
    QTest::newRow("retention less every return") << "settled" << kRetentionReturn << 0 << 3000.0 << none;
    // 1234.56789 at a limit of 100% and with no retention comes back as 1234.568.
    QTest::newRow("three decimals") << "odd amount" << kAdvance << 0 << 1234.568 << none;
    // The contract allows 5000 and payment 1 has used it up. Asked for that payment itself, its
    // own 5000 is left out, so it can be saved again at the same amount; for a new payment, in the
    // next row, 0 is left.
    QTest::newRow("a change adds back its own amount") << "paid off" << kAdvance << 1 << 5000.0 << none;
    QTest::newRow("paid off for a new payment") << "paid off" << kAdvance << 0 << 0.0 << none;
    // A settlement that is not effective gives a payable of 0 without a refusal, unlike the rows
    // below, where the payment kind does not fit the contract at all.
    QTest::newRow("no effective settlement pays nothing") << "unreviewed settlement" << kSettlementPayment << 0 << 0.0 << none;
    QTest::newRow("no effective settlement returns nothing") << "unreviewed settlement" << kRetentionReturn << 0 << 0.0 << none;
    QTest::newRow("advance on a settled contract") << "settled" << kAdvance << 0 << 0.0
                                                   << ContractPaymentStore::kAdvanceOnSettled;
    QTest::newRow("settlement payment on an open contract") << "advance" << kSettlementPayment << 0 << 0.0
                                                            << ContractPaymentStore::kSettledKindOnOpen;
    QTest::newRow("retention on an open contract") << "advance" << kRetentionReturn << 0 << 0.0
                                                   << ContractPaymentStore::kSettledKindOnOpen;
}

void ContractReceiptPaymentStoreTest::payable()
{
    QFETCH(QString, setup);
    QFETCH(QString, kind);
    QFETCH(int, serial);
    QFETCH(double, expected);
    QFETCH(QString, refusal);
    TestDb t;
    preparePaymentSites(t.db());
    if (setup == QStringLiteral("advance")) {
        addAdvanceExample(t.db());
    } else if (setup == QStringLiteral("settled") || setup == QStringLiteral("unreviewed settlement")) {
        // One setup for two cases: they differ just in whether the settlement is effective, so the
        // payments below are the same in both.
        addPaidContract(t.db());
        settlePaidContract(t.db(), 30000, setup == QStringLiteral("settled") ? 1 : 0);
        addStoredPaymentRow(t.db(), 1, contracts::kSettlementPayment, 6000, 1);
        addStoredPaymentRow(t.db(), 2, contracts::kSettlementPayment, 4000, 0);
        addStoredPaymentRow(t.db(), 3, contracts::kRetentionReturn, 2000, 0);
        // The advance is put in directly, as a save would refuse it on this settled contract.
        addStoredPaymentRow(t.db(), 4, contracts::kAdvance, 9000, 1);
    } else if (setup == QStringLiteral("odd amount")) {
        addPaidContract(t.db(), kPaid, QStringLiteral("分包合同"), 1234.56789, 100, 0);
    } else {
        // Reached by "paid off", and by any setup name not listed above, so a new setup needs a
        // branch of its own before this one.
        addPaidContract(t.db(), kPaid, QStringLiteral("分包合同"), 5000, 100, 0);
        addStoredPaymentRow(t.db(), 1, contracts::kAdvance, 5000, 1);
    }
    const contracts::PayableAmount payable = ContractPaymentStore(t.db(), user()).payable(kind, kPaid, serial);
    // The refusal is optional: none is compared as an empty string, which is what the rows without
    // a refusal hold.
    QCOMPARE(payable.refusal ? payable.refusal->message : QString(), refusal);
    if (refusal.isEmpty())
        QCOMPARE(payable.amount, expected);
}

void ContractReceiptPaymentStoreTest::saveChecksThePayableUnderTheLock_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("message");
    // The message gives the payable itself, so the user sees how much could be paid; a whole
    // amount is written without decimals.
    const QString overLimit = ContractPaymentStore::kOverLimit.arg(QStringLiteral("56700"));
    QTest::newRow("the whole payable") << QStringLiteral("56700") << true << QString();
    QTest::newRow("a cent above") << QStringLiteral("56700.01") << false << overLimit;
    QTest::newRow("typed with a tail is no number") << QStringLiteral("56700abc") << false
                                                    << contracts::kNotANumber.arg(QStringLiteral("支取金额"));
}

void ContractReceiptPaymentStoreTest::saveChecksThePayableUnderTheLock()
{
    QFETCH(QString, amount);
    QFETCH(bool, saved);
    QFETCH(QString, message);
    TestDb t;
    preparePaymentSites(t.db());
    addAdvanceExample(t.db());
    // Saved through the store and not through savePayment, which would give back 0 and drop the
    // message and field compared below.
    const common::SaveOutcome outcome = ContractPaymentStore(t.db(), user()).save(payment(contracts::kAdvance, amount));
    QCOMPARE(outcome.saved(), saved);
    if (!saved) {
        QCOMPARE(outcome.refusal.message, message);
        // Both refusals, over the limit and not a number, point at the amount.
        QCOMPARE(outcome.refusal.field, contracts::contract_payment_field::kAmount);
    }
}

void ContractReceiptPaymentStoreTest::saves_data()
{
    // The last four columns follow from the last save: the row takes the level the site has at
    // that moment, is effective at level 0, and is in the ledger just while it is effective. A
    // delete leaves neither row, whichever level applies by then.
    QTest::addColumn<QString>("action");   // new, change to 900, delete
    QTest::addColumn<int>("levelAtSave");  // the site's level for the first save
    QTest::addColumn<int>("levelAfter");   // the site's level for the change or delete
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("effective");
    QTest::addColumn<int>("storedLevel");
    QTest::addColumn<int>("ledgerRows");
    QTest::addColumn<double>("ledgerAmount");
    QTest::newRow("new at level 0") << "new" << 0 << 0 << 1 << 1 << 0 << 1 << 800.0;
    QTest::newRow("new at level 2 waits") << "new" << 2 << 2 << 1 << 0 << 2 << 0 << 0.0;
    QTest::newRow("800 to 900 at level 0") << "change" << 0 << 0 << 1 << 1 << 0 << 1 << 900.0;
    // The payment was booked at level 0. Its change falls under level 1, so it has to wait again
    // and the 800 booked earlier must leave the ledger.
    QTest::newRow("change once the level rose") << "change" << 0 << 1 << 1 << 0 << 1 << 0 << 0.0;
    // The other way round: a payment that was waiting becomes effective and is booked by its own
    // change, with no review, because the site's level is now 0.
    QTest::newRow("change of a waiting payment at level 0") << "change" << 1 << 0 << 1 << 1 << 0 << 1 << 900.0;
    QTest::newRow("change of a rejected payment at level 0") << "change rejected" << 1 << 0 << 1 << 1 << 0 << 1 << 900.0;
    QTest::newRow("delete at level 0") << "delete" << 0 << 0 << 0 << 0 << 0 << 0 << 0.0;
    // The raised level does not protect the booking: the payment was effective without a review,
    // and deleting it removes its ledger row as well.
    QTest::newRow("delete after the level rose") << "delete" << 0 << 2 << 0 << 0 << 0 << 0 << 0.0;
}

// The ledger row exists exactly while the stored row is effective,
// whatever the site's level did in between.
void ContractReceiptPaymentStoreTest::saves()
{
    QFETCH(QString, action);
    QFETCH(int, levelAtSave);
    QFETCH(int, levelAfter);
    QFETCH(int, rows);
    QFETCH(int, effective);
    QFETCH(int, storedLevel);
    QFETCH(int, ledgerRows);
    QFETCH(double, ledgerAmount);
    TestDb t;
    preparePaymentSites(t.db());
    addPaidContract(t.db());
    setPaymentLevel(t.db(), levelAtSave);
    const common::Session s = user();
    // The same store is used before and after the level changes, so it has to look up the site's
    // level at each save.
    ContractPaymentStore store(t.db(), s);
    QCOMPARE(savePayment(t.db(), s, payment()), 1);
    setPaymentLevel(t.db(), levelAfter);
    // Written directly over a payment waiting at level 1. This has to come before the version is
    // loaded, or the change below would carry an old one.
    if (action == QStringLiteral("change rejected"))
        t->exec(QStringLiteral("UPDATE 合同付款表 SET 审核状态 = ?, 审核状态2 = ?"), {review::kRejected, review::kRejected});
    const QString version = store.load(kPaid, 1)->payment.version;
    // Matches "change rejected" too, so the rejected payment goes through the same change.
    if (action.startsWith(QStringLiteral("change"))) {
        ContractPayment p = payment(contracts::kAdvance, QStringLiteral("900"));
        // A serial together with the loaded version makes this a change of payment 1 and not a
        // second payment.
        p.serial = 1;
        p.version = version;
        const common::SaveOutcome outcome = store.save(p);
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        // The outcome reports the level the change was saved under, not the one of the first save.
        QCOMPARE(outcome.level, levelAfter);
        // The capitals are the stored amount's; the user is told his were not.
        QCOMPARE(paymentColumn(t.db(), "大写").toString(), QStringLiteral("玖佰元整"));
        // The fixture still holds the capitals of 800 while the amount is 900, so the store
        // replaces them and says so in a notice.
        QCOMPARE(outcome.notices, QStringList{contracts::capitalsReplacedNotice(p.capitals, QStringLiteral("玖佰元整"))});
    } else if (action == QStringLiteral("delete")) {
        const common::WriteOutcome outcome = store.remove(kPaid, 1, version);
        QVERIFY2(outcome.ok, qPrintable(outcome.refusal.message));
    }
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同付款表")).toInt(), rows);
    QCOMPARE(paymentLedgerCount(t.db()), ledgerRows);
    // After a delete there is no row left whose columns could be read.
    if (rows == 0)
        return;
    QCOMPARE(paymentColumn(t.db(), "状态").toInt(), effective);
    QCOMPARE(paymentColumn(t.db(), "级别").toInt(), storedLevel);
    // Not reviewed in every remaining case, also where both states were set to rejected before the
    // change.
    QCOMPARE(paymentColumn(t.db(), "审核状态").toString(), review::kNotReviewed);
    QCOMPARE(paymentColumn(t.db(), "审核状态2").toString(), review::kNotReviewed);
    QCOMPARE(paymentColumn(t.db(), "制单人").toString(), kMaker);
    QCOMPARE(paymentColumn(t.db(), "姓名").toString(), kBuilder);
    if (ledgerRows == 1)
        QCOMPARE(ledgerOf(t.db()).at(0).moneyOut, ledgerAmount);
}

// A figure typed past the fen is kept to the fen, and so are its capitals:
// on the new payment, on its change and on its voucher.
void ContractReceiptPaymentStoreTest::capitalsAreOfTheAmountKeptToTheFen()
{
    TestDb t;
    preparePaymentSites(t.db());
    addPaidContract(t.db());
    setPaymentLevel(t.db(), 0);
    const common::Session s = user();
    ContractPaymentStore store(t.db(), s);
    // The save keeps 300.46 for the typed 300.456, and the capitals are written from the kept
    // figure, not from the text.
    QCOMPARE(savePayment(t.db(), s, payment(contracts::kAdvance, QStringLiteral("300.456"))), 1);
    QCOMPARE(paymentColumn(t.db(), "金额").toDouble(), 300.46);
    QCOMPARE(paymentColumn(t.db(), "大写").toString(), QStringLiteral("叁佰点肆陆元整"));

    // Half a fen goes up: 12.005 is kept as 12.01. The fixture's capitals of 800 are replaced here
    // as well and reported.
    ContractPayment p = payment(contracts::kAdvance, QStringLiteral("12.005"));
    p.serial = 1;
    p.version = store.load(kPaid, 1)->payment.version;
    const common::SaveOutcome outcome = store.save(p);
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    QCOMPARE(paymentColumn(t.db(), "金额").toDouble(), 12.01);
    QCOMPARE(paymentColumn(t.db(), "大写").toString(), QStringLiteral("壹拾贰点零壹元整"));
    QCOMPARE(outcome.notices, QStringList{contracts::capitalsReplacedNotice(p.capitals, QStringLiteral("壹拾贰点零壹元整"))});

    // The voucher is filled into a table whose name is returned, so the name is put into the query
    // text.
    const QString voucher = contracts::fillPaymentVoucherTable(t.db(), s, kPaid, 1);
    QCOMPARE(t->scalar(QStringLiteral("SELECT 大写 FROM %1").arg(voucher)).toString(), QStringLiteral("壹拾贰点零壹元整"));
}

void ContractReceiptPaymentStoreTest::settlementPaidStateFollowsEffectivePayments()
{
    TestDb t;
    preparePaymentSites(t.db());
    addPaidContract(t.db());
    // The settlement of 100 is paid in two halves, so the paid state has to come from the sum of
    // the payments and not from a single one.
    settlePaidContract(t.db(), 100);
    const common::Session s = user();
    ContractPaymentStore store(t.db(), s);
    QCOMPARE(savePayment(t.db(), s, payment(contracts::kSettlementPayment, QStringLiteral("50"))), 1);
    // 50 of 100 is effective, which is not yet enough.
    QCOMPARE(paidState(t.db()), QStringLiteral("未付"));
    QCOMPARE(savePayment(t.db(), s, payment(contracts::kSettlementPayment, QStringLiteral("50"))), 2);
    QCOMPARE(paidState(t.db()), QStringLiteral("已付"));
    // Nothing is left for a third.
    QCOMPARE(store.save(payment(contracts::kSettlementPayment, QStringLiteral("0.01"))).refusal.message,
             ContractPaymentStore::kOverLimit.arg(QStringLiteral("0")));
    // Deleting the second half takes the effective sum from 100 back to 50, so the paid state has
    // to go back as well.
    QVERIFY(store.remove(kPaid, 2, store.load(kPaid, 2)->payment.version).ok);
    QCOMPARE(paidState(t.db()), QStringLiteral("未付"));
    // A retention return never pays the settlement.
    QCOMPARE(savePayment(t.db(), s, payment(contracts::kRetentionReturn, QStringLiteral("5000"))), 2);
    // The return took serial 2 again, freed by the delete. Its 5000 with the 50 would exceed the
    // settlement of 100, so the state stays unpaid only if returns are left out of the sum.
    QCOMPARE(paidState(t.db()), QStringLiteral("未付"));
}

void ContractReceiptPaymentStoreTest::failedSaveLeavesNothing()
{
    TestDb t;
    preparePaymentSites(t.db());
    addPaidContract(t.db());
    settlePaidContract(t.db(), 800);
    // The ledger insert is made to fail. The payment of 800 would pay off the whole settlement, so
    // the rollback can be seen in two places: the payment row and the paid state.
    blockWrites(t.db(), QStringLiteral("资金流水表"), QStringLiteral("INSERT"));
    const common::SaveOutcome outcome =
        ContractPaymentStore(t.db(), user()).save(payment(contracts::kSettlementPayment, QStringLiteral("800")));
    // Failed is a status apart from a refusal: the checks were passed and the writing broke off.
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Failed);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同付款表")).toInt(), 0);
    QCOMPARE(paidState(t.db()), QStringLiteral("未付"));
}

void ContractReceiptPaymentStoreTest::refusals_data()
{
    // The last three situations are tried with a new payment, the others with a change and a
    // delete of the stored one.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("no right to pay") << "no right" << common::kNotPermitted;
    QTest::newRow("another user's payment") << "other maker" << ContractPaymentStore::kNotMaker;
    QTest::newRow("passed at the first level") << "passed" << review::kFrozenRefusal;
    QTest::newRow("an advance once the contract is settled") << "settled advance"
                                                             << ContractPaymentStore::kAdvanceOfSettledContract;
    QTest::newRow("changed since it was shown") << "stale" << common::kStaleDocument;
    QTest::newRow("no such contract") << "missing contract" << ContractPaymentStore::kContractMissing;
    QTest::newRow("contract not effective") << "unreviewed contract" << ContractPaymentStore::kContractMissing;
    QTest::newRow("contract of another user's site") << "other site" << common::kSiteOutOfScope;
}

// Each refusal leaves the stored payment and its ledger row as they were,
// for the change and the delete alike.
void ContractReceiptPaymentStoreTest::refusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    TestDb t;
    preparePaymentSites(t.db());
    addPaidContract(t.db());
    // A contract at a site the default user does not have, for the "other site" case.
    addPaidContract(t.db(), QStringLiteral("FBHT090315002"), QStringLiteral("分包合同"), 1000, 80, 0, true, kPaymentOtherSite);
    const common::Session maker = user();
    // Saved at no set level, so the payment is effective and in the ledger before the situation is
    // arranged.
    QCOMPARE(savePayment(t.db(), maker, payment()), 1);
    common::Session s = maker;
    // 700 differs from the stored 800, so a change that slipped through would show in the amount
    // checked at the end.
    ContractPayment change = payment(contracts::kAdvance, QStringLiteral("700"));
    change.serial = 1;
    // Read before the situation is arranged, which makes it the outdated version that the stale
    // case needs.
    change.version = ContractPaymentStore(t.db(), maker).load(kPaid, 1)->payment.version;
    if (situation == QStringLiteral("no right"))
        s.functionList[ContractPaymentStore::kFunction - 1] = u'0';
    else if (situation == QStringLiteral("other maker"))
        s = user(QStringLiteral("李四"));
    else if (situation == QStringLiteral("passed"))
        t->exec(QStringLiteral("UPDATE 合同付款表 SET 审核状态 = '通过'"));
    else if (situation == QStringLiteral("settled advance"))
        t->exec(QStringLiteral("UPDATE 合同表 SET 结算标志 = 0"));
    else if (situation == QStringLiteral("stale"))
        t->exec(QStringLiteral("UPDATE 合同付款表 SET 备注 = '改过'"));
    // The direct updates above alter the row, so the version is read again; with the old one the
    // cases could be refused as stale and hide the refusal under test. It is loaded as the maker
    // because `s` may have lost its rights.
    QString version = ContractPaymentStore(t.db(), maker).load(kPaid, 1)->payment.version;
    // The stale case keeps the old version for the delete, and the change already has it; in the
    // other cases both get the new one.
    if (situation == QStringLiteral("stale"))
        version = change.version;
    else
        change.version = version;
    // Taken after the situation is arranged, so the comparison at the end sees the work of the
    // refused calls alone.
    const int ledgerBefore = paymentLedgerCount(t.db());
    if (situation == QStringLiteral("missing contract") || situation == QStringLiteral("unreviewed contract")
        || situation == QStringLiteral("other site")) {
        ContractPayment fresh = payment();
        fresh.contract = situation == QStringLiteral("other site") ? QStringLiteral("FBHT090315002") : QStringLiteral("FBHT000000000");
        // An existing contract that is not effective gets the same message as one that does not
        // exist.
        if (situation == QStringLiteral("unreviewed contract")) {
            fresh.contract = kPaid;
            t->exec(QStringLiteral("UPDATE 合同表 SET 状态 = 0"));
        }
        QCOMPARE(ContractPaymentStore(t.db(), s).save(fresh).refusal.message, message);
    } else {
        QCOMPARE(ContractPaymentStore(t.db(), s).save(change).refusal.message, message);
        // The delete is tried after the refused change and must give the same message, so the
        // change cannot have touched the row or its version.
        QCOMPARE(ContractPaymentStore(t.db(), s).remove(kPaid, 1, version).refusal.message, message);
    }
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同付款表")).toInt(), 1);
    QCOMPARE(paymentColumn(t.db(), "金额").toDouble(), 800.0);
    QCOMPARE(paymentLedgerCount(t.db()), ledgerBefore);
}

void ContractReceiptPaymentStoreTest::entryChecksInTheRegisterOrder_data()
{
    // `focus` is the field a refusal names. Empty message and focus together mean that the entry
    // is accepted.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    namespace F = contracts::contract_payment_field;
    using S = ContractPaymentStore;
    QTest::newRow("site") << "site" << "" << S::kNoSite << F::kSite;
    // Kind and contract are both empty, and the single refusal is the kind's: the checks stop at
    // the first fault.
    QTest::newRow("kind before contract") << "kind and contract" << "" << S::kNoKind << F::kKind;
    QTest::newRow("contract") << "contract" << "" << S::kNoContract << F::kContract;
    QTest::newRow("way") << "way" << "" << S::kNoWay << F::kWay;
    QTest::newRow("amount") << "amount" << "" << S::kNoAmount << F::kAmount;
    QTest::newRow("party") << "party" << "" << S::kNoParty << F::kParty;
    QTest::newRow("unknown kind") << "kind" << "应付" << S::kUnknownKind << F::kKind;
    // The whole text a plain number, as every other store reads it.
    const QString notANumber = contracts::kNotANumber.arg(QStringLiteral("支取金额"));
    QTest::newRow("amount of letters") << "amount" << "abc" << notANumber << F::kAmount;
    QTest::newRow("negative amount") << "amount" << "-50" << S::kAmountNotPositive << F::kAmount;
    QTest::newRow("a tail after the number") << "amount" << "12abc" << notANumber << F::kAmount;
    QTest::newRow("thousands separator") << "amount" << "1,000" << notANumber << F::kAmount;
    // Refused as no number although it is one in exponent form: the amount has to be written out
    // in plain digits.
    QTest::newRow("an exponent") << "amount" << "1e-320" << notANumber << F::kAmount;
    QTest::newRow("zero") << "amount" << "0" << S::kAmountNotPositive << F::kAmount;
    // 0.004 is 0 once kept to the fen, so it gets the same answer as a typed zero.
    QTest::newRow("below a cent") << "amount" << "0.004" << S::kAmountNotPositive << F::kAmount;
    // The limit counts characters, not bytes: 50 Chinese characters pass and the 51st is too many.
    QTest::newRow("remark of 51") << "remark" << QString(51, u'备') << S::kRemarkTooLong << F::kRemark;
    QTest::newRow("remark of 50 passes") << "remark" << QString(50, u'备') << "" << "";
}

void ContractReceiptPaymentStoreTest::entryChecksInTheRegisterOrder()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Starts from a payment that passes every check, so the refusal can only come from the field
    // changed below.
    ContractPayment p = payment();
    if (field == QStringLiteral("site"))
        p.site = value;
    else if (field == QStringLiteral("kind and contract"))
        p.kind = p.contract = value;
    else if (field == QStringLiteral("kind"))
        p.kind = value;
    else if (field == QStringLiteral("contract"))
        p.contract = value;
    else if (field == QStringLiteral("way"))
        p.way = value;
    else if (field == QStringLiteral("amount"))
        p.amount = value;
    else if (field == QStringLiteral("party"))
        p.party = value;
    else
        p.remark = value;
    // Called without a database or session: these checks look at the entry alone. Whether the
    // contract exists and what it can pay is left to the save.
    const std::optional<common::Refusal> refusal = ContractPaymentStore::checkEntry(p);
    QCOMPARE(refusal ? refusal->message : QString(), message);
    QCOMPARE(refusal ? refusal->field : QString(), focus);
}

// Every maker's payments of the user's sites, oldest first, each with the
// version a change carries.
void ContractReceiptPaymentStoreTest::listWithinTheUserSites()
{
    TestDb t;
    preparePaymentSites(t.db());
    addPaidContract(t.db());
    addPaidContract(t.db(), QStringLiteral("FBHT090315002"), QStringLiteral("分包合同"), 100000, 80, 0, true, kPaymentOtherSite);
    const common::Session both = user(kMaker, {kSite, kPaymentOtherSite});
    ContractPayment later = payment();
    // Saved first but dated five days after the next one, so that the order by date differs from
    // the order by serial.
    later.date = QDate(2024, 3, 20);
    QCOMPARE(savePayment(t.db(), both, later), 1);
    QCOMPARE(savePayment(t.db(), user(QStringLiteral("李四"), {kSite}), payment()), 2);
    // This payment lies at the second site and must be missing from the list of a user who has the
    // first site alone.
    QCOMPARE(savePayment(t.db(), both, payment(contracts::kAdvance, QStringLiteral("10"), QStringLiteral("FBHT090315002"))), 1);
    const std::vector<contracts::StoredContractPayment> listed = ContractPaymentStore(t.db(), user()).query({});
    QCOMPARE(listed.size(), size_t(2));
    // Serial 2 of 15 March comes before serial 1 of 20 March: the list goes by date.
    QCOMPARE(listed[0].payment.serial, 2);
    QCOMPARE(listed[0].maker, QStringLiteral("李四"));
    QCOMPARE(listed[1].payment.date, QDate(2024, 3, 20));
    QVERIFY(!listed[0].payment.version.isEmpty());
    contracts::ContractPaymentQuery q;
    q.from = QDate(2024, 3, 16);
    // The end date is the payment's own date and still finds it, so the range includes its last
    // day. The payment of 15 March falls just before the start.
    q.to = QDate(2024, 3, 20);
    QCOMPARE(ContractPaymentStore(t.db(), user()).query(q).size(), size_t(1));
    // The conditions apply together: this maker's payment is dated 15 March, outside the range
    // still set, so nothing is left.
    q.maker = QStringLiteral("李四");
    QCOMPARE(ContractPaymentStore(t.db(), user()).query(q).size(), size_t(0));
    // The query's contract list keeps to the same sites.
    QCOMPARE(ContractPaymentStore(t.db(), user()).contractsFor({}, {}), QStringList{kPaid});
    // Asking for a site the user does not have gives an empty list and no contract of that site.
    QCOMPARE(ContractPaymentStore(t.db(), user()).contractsFor(kPaymentOtherSite, {}), QStringList{});
    QCOMPARE(ContractPaymentStore(t.db(), both).contractsFor({}, {}), QStringList({kPaid, "FBHT090315002"}));
}

void ContractReceiptPaymentStoreTest::aContractWithPaymentsIsNotDeleted()
{
    TestDb t;
    preparePaymentSites(t.db());
    addPaidContract(t.db());
    // Not effective and owned by the session's user, the state in which the delete at the end goes
    // through, so the payment is what stands in the way before that.
    t->exec(QStringLiteral("UPDATE 合同表 SET 状态 = 0, 制单人 = ?"), {kMaker});
    // A waiting payment of 10 is enough to block the delete; it need not be effective.
    addStoredPaymentRow(t.db(), 1, contracts::kAdvance, 10, 0);
    const common::Session maker = user();
    contracts::ContractStore contracts(t.db(), maker);
    const QString version = contracts.load(kPaid)->version;
    // The refusal has to say what holds the contract, so the text is searched for the payments'
    // name.
    QVERIFY(contracts.remove(kPaid, version).refusal.message.contains(QStringLiteral("合同付款")));
    t->exec(QStringLiteral("DELETE FROM 合同付款表"));
    // With its payments gone the same contract can be deleted; the version is loaded afresh for
    // it.
    QVERIFY(contracts.remove(kPaid, contracts.load(kPaid)->version).ok);
}

// Two workstations pay 60 each on a payable 100: the contract's lock lets
// one through and shows the other what is left; the serials stay distinct.
void ContractReceiptPaymentStoreTest::concurrentPaymentsShareThePayable()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    TestDb t;
    preparePaymentSites(t.db());
    // 100 at a limit of 100% and with no retention makes the payable exactly 100, so one payment
    // of 60 fits and two do not.
    addPaidContract(t.db(), kPaid, QStringLiteral("分包合同"), 100, 100, 0);
    const common::Session s = user();
    QMutex mutex;
    QStringList refusals;
    QList<int> serials;
    const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int) {
        const common::SaveOutcome outcome = ContractPaymentStore(db, s).save(payment(contracts::kAdvance, QStringLiteral("60")));
        // Locked after the save has finished, so the mutex orders the two lists but not the saves
        // that are meant to overlap.
        QMutexLocker lock(&mutex);
        if (outcome.saved())
            serials << outcome.number.toInt();
        else
            refusals << outcome.refusal.message;
    });
    QVERIFY2(failures.join(QString()).isEmpty(), qPrintable(failures.join(u'\n')));
    // One payment was stored, with serial 1; the refused one took no serial.
    QCOMPARE(serials, QList<int>({1}));
    // The loser is told 100 − 60 = 40, so its payable was worked out after the winner's payment
    // was stored and not before.
    QCOMPARE(refusals, QStringList({ContractPaymentStore::kOverLimit.arg(QStringLiteral("40"))}));

    // The second round counts on the same contract: three payments of 10 fit into the 40 left, so
    // here all must be saved and the serials are what is tested.
    serials.clear();
    const QStringList more = runWorkstations(t, 3, [&](platform::Db& db, int) {
        // A refused payment would give serial 0 and so break the comparison below.
        const int serial = savePayment(db, s, payment(contracts::kAdvance, QStringLiteral("10")));
        QMutexLocker lock(&mutex);
        serials << serial;
    });
    QVERIFY2(more.join(QString()).isEmpty(), qPrintable(more.join(u'\n')));
    // The workstations finish in no fixed order. After serial 1 from the first round the three
    // saves must have taken 2, 3 and 4, with no number twice and none left out.
    std::sort(serials.begin(), serials.end());
    QCOMPARE(serials, QList<int>({2, 3, 4}));
}

QUARROW_TEST(ContractReceiptPaymentStoreTest)
#include "contract_payment_store_test.moc"
