// What may be paid on a works contract holds on every path, not only at the
// payment's save: a contract undone or cut under its payments, a payment
// passed on a contract that no longer counts, a claim passed after the
// contract was paid out, a reward taken back after it was advanced upon.

#include "adjustment_fixtures.h"
#include "contract_payment_fixtures.h"
#include "contracts/adjustment_review_store.h"
#include "contracts/adjustment_store.h"
#include "contracts/contract_payment_review_store.h"
#include "contracts/contract_payment_store.h"
#include "contracts/contract_review_store.h"
#include "contracts/contract_store.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using contracts::AdjustmentKind;
using contracts::ContractPaymentStore;
using contracts::ContractReviewStore;
using contracts::ContractStore;
using platform::Db;
using review::ReviewDecision;
using namespace contract_fixtures;
namespace pay = contract_payment_fixtures;

// Its own names: the unity batch holds the other contract tests.
namespace contract_limits {

const QString kLimitReviewer = QStringLiteral("李审核");

void setLevelOf(Db& db, const QString& kind, int level)
{
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = ?"), {kSite, kind});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"), {kSite, kind, level});
}

// A sub-contract of one work item of 1000, payable in full (100 %, no
// retention), saved through the register at `level`.
contracts::Contract fullContract()
{
    contracts::Contract c = contract();
    c.paymentLimit = QStringLiteral("100");
    c.retention = QStringLiteral("0");
    c.lines = {item("瓦工", "10", "100", "1000")};
    return c;
}

QString savedFullContract(Db& db, int level)
{
    pay::preparePaymentSites(db);
    setLevelOf(db, ContractStore::kKindName, level);
    const common::Session maker = user();
    ContractStore store(db, maker);
    const QString number = saved(store, fullContract());
    if (level == 1)
        [&] { QVERIFY(ContractReviewStore(db, user(kLimitReviewer), 1).pass(number, {}).ok); }();
    return number;
}

// An advance saved at `level`; its serial, 0 when refused.
int advance(Db& db, const QString& contract, const QString& amount, int level = 0)
{
    pay::setPaymentLevel(db, level);
    return pay::savePayment(db, user(), pay::payment(contracts::kAdvance, amount, contract));
}

QString limitRefusal(const common::WriteOutcome& outcome)
{
    return outcome.ok ? QString() : outcome.refusal.message;
}

QString limitRefusal(const common::SaveOutcome& outcome)
{
    return outcome.saved() ? QString() : outcome.refusal.message;
}

QString overLimitBy(const char* serials, const char* by)
{
    return ContractPaymentStore::kPaymentsOverLimit.arg(QString::fromUtf8(serials), QString::fromUtf8(by));
}

} // namespace contract_limits

using namespace contract_limits;

class ContractLimitsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contractUndoneUnderItsPayments();
    void contractResavedUnderItsPayments_data();
    void contractResavedUnderItsPayments();
    void paymentPassedOnAContractThatNoLongerCounts_data();
    void paymentPassedOnAContractThatNoLongerCounts();
    void adjustmentsKeepThePaymentsWithinTheLimit_data();
    void adjustmentsKeepThePaymentsWithinTheLimit();
    void adjustmentPassedOnlyOnAnEffectiveContract_data();
    void adjustmentPassedOnlyOnAnEffectiveContract();
};

// A contract paid in full in advance is not undone, nor rejected after it:
// its advance would stand on nothing.
void ContractLimitsTest::contractUndoneUnderItsPayments()
{
    TestDb t;
    const QString number = savedFullContract(t.db(), 1);
    QCOMPARE(advance(t.db(), number, QStringLiteral("1000")), 1);
    const common::Session reviewer = user(kLimitReviewer);
    QCOMPARE(limitRefusal(ContractReviewStore(t.db(), reviewer, 1).undo(number)),
             ContractPaymentStore::kPaidOnContract.arg(QStringLiteral("1")));
    QCOMPARE(column(t.db(), number, "审核状态").toString(), review::kPassed);
    QCOMPARE(column(t.db(), number, "状态").toInt(), 1);
    QCOMPARE(limitRefusal(ContractReviewStore(t.db(), reviewer, 1).reject(number, {})), review::kStateChangedRefusal);

    // Once the advance is gone the contract may go back.
    const common::Session maker = user();
    ContractPaymentStore payments(t.db(), maker);
    QVERIFY(payments.remove(number, 1, payments.load(number, 1)->payment.version).ok);
    QCOMPARE(limitRefusal(ContractReviewStore(t.db(), reviewer, 1).undo(number)), QString());
    QCOMPARE(limitRefusal(ContractReviewStore(t.db(), reviewer, 1).reject(number, {})), QString());
}

void ContractLimitsTest::contractResavedUnderItsPayments_data()
{
    QTest::addColumn<QString>("amount");      // the work item's new 金额
    QTest::addColumn<QString>("limit");       // 付款限额
    QTest::addColumn<QString>("retention");   // 质保金
    QTest::addColumn<int>("siteLevel");       // the contract's level at the re-save
    QTest::addColumn<QString>("refusal");
    const QString ok;
    QTest::newRow("amount cut under the advance") << "100" << "100" << "0" << 0 << overLimitBy("1", "900");
    QTest::newRow("limit cut under it") << "1000" << "50" << "0" << 0 << overLimitBy("1", "500");
    QTest::newRow("retention raised over it") << "1000" << "100" << "200" << 0 << overLimitBy("1", "200");
    QTest::newRow("sent back to review") << "1000" << "100" << "0" << 1
                                         << ContractPaymentStore::kPaidOnContract.arg(QStringLiteral("1"));
    QTest::newRow("kept within it") << "1200" << "90" << "80" << 0 << ok;
}

// A contract effective at its save may be saved again while nobody passed
// it, but not below what is paid on it, nor back into review.
void ContractLimitsTest::contractResavedUnderItsPayments()
{
    QFETCH(QString, amount);
    QFETCH(QString, limit);
    QFETCH(QString, retention);
    QFETCH(int, siteLevel);
    QFETCH(QString, refusal);
    TestDb t;
    const QString number = savedFullContract(t.db(), 0);
    QCOMPARE(advance(t.db(), number, QStringLiteral("1000")), 1);
    setLevelOf(t.db(), ContractStore::kKindName, siteLevel);
    const common::Session maker = user();
    ContractStore store(t.db(), maker);
    contracts::Contract shown = *store.load(number);
    shown.lines.front().amount = amount;
    shown.paymentLimit = limit;
    shown.retention = retention;
    QCOMPARE(limitRefusal(store.save(shown)), refusal);
    QCOMPARE(column(t.db(), number, "合同金额").toDouble(), refusal.isEmpty() ? amount.toDouble() : 1000.0);
    QCOMPARE(column(t.db(), number, "状态").toInt(), 1);
}

void ContractLimitsTest::paymentPassedOnAContractThatNoLongerCounts_data()
{
    QTest::addColumn<bool>("contractRejected");   // else its amount is cut behind the register's back
    QTest::addColumn<QString>("refusal");
    QTest::newRow("contract undone and rejected") << true << ContractPaymentStore::kContractMissing;
    QTest::newRow("contract amount cut under it") << false << overLimitBy("1", "400");
}

// A waiting advance is passed only while the save would take it: on an
// effective contract and within what may be paid.
void ContractLimitsTest::paymentPassedOnAContractThatNoLongerCounts()
{
    QFETCH(bool, contractRejected);
    QFETCH(QString, refusal);
    TestDb t;
    const QString number = savedFullContract(t.db(), 1);
    QCOMPARE(advance(t.db(), number, QStringLiteral("500"), 1), 1);
    const common::Session reviewer = user(kLimitReviewer);
    if (contractRejected) {
        QCOMPARE(limitRefusal(ContractReviewStore(t.db(), reviewer, 1).undo(number)), QString());
        QCOMPARE(limitRefusal(ContractReviewStore(t.db(), reviewer, 1).reject(number, {})), QString());
        QCOMPARE(limitRefusal(ContractPaymentStore(t.db(), user()).save(pay::payment(contracts::kAdvance, QStringLiteral("100"), number))),
                 refusal);
    } else {
        t->exec(QStringLiteral("UPDATE 合同表 SET 合同金额 = 100 WHERE 编号 = ?"), {number});
    }
    // The pass names the contract: the review window shows no contract to choose.
    QCOMPARE(limitRefusal(contracts::ContractPaymentReviewStore(t.db(), reviewer, 1)
                           .decide(number, 1, ReviewDecision::Pass, {})),
             contractRejected ? ContractPaymentStore::kContractMissingAtPass.arg(number) : refusal);
    QCOMPARE(pay::paymentColumn(t.db(), "状态", 1, number).toInt(), 0);
    QCOMPARE(pay::paymentColumn(t.db(), "审核状态", 1, number).toString(), review::kNotReviewed);
    QVERIFY(pay::ledgerOf(t.db(), 1, number).empty());
}

void ContractLimitsTest::adjustmentsKeepThePaymentsWithinTheLimit_data()
{
    QTest::addColumn<int>("kindValue");       // an AdjustmentKind
    QTest::addColumn<QString>("nature");      // a change's 变更性质
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("advanceFirst");   // the advance before the document, else after it took effect
    QTest::addColumn<QString>("advanced");
    QTest::addColumn<QString>("action");      // save (at level 0), pass, undo, delete, cut (re-saved at 200)
    QTest::addColumn<QString>("refusal");
    const int reward = int(AdjustmentKind::Reward), change = int(AdjustmentKind::Change), claim = int(AdjustmentKind::Claim);
    const QString ok;
    const QString up = contracts::kIncrease;
    const QString down = contracts::kDecrease;
    QTest::newRow("reward advanced upon, undone") << reward << "" << "500" << false << "1500" << "undo" << overLimitBy("1", "500");
    QTest::newRow("reward advanced upon, deleted") << reward << "" << "500" << false << "1500" << "delete"
                                                   << overLimitBy("1", "500");
    QTest::newRow("reward advanced upon, cut") << reward << "" << "500" << false << "1500" << "cut" << overLimitBy("1", "300");
    QTest::newRow("reward partly advanced upon, undone") << reward << "" << "500" << false << "1000" << "undo" << ok;
    QTest::newRow("increase advanced upon, undone") << change << up << "500" << false << "1500" << "undo"
                                                    << overLimitBy("1", "500");
    QTest::newRow("claim passed after a full advance") << claim << "" << "300" << true << "1000" << "pass"
                                                       << overLimitBy("1", "300");
    QTest::newRow("claim saved effective after a full advance") << claim << "" << "300" << true << "1000" << "save"
                                                                << overLimitBy("1", "300");
    QTest::newRow("claim within what is left") << claim << "" << "300" << true << "700" << "pass" << ok;
    QTest::newRow("decrease passed after a full advance") << change << down << "300" << true << "1000" << "pass"
                                                          << overLimitBy("1", "300");
}

// Claims and decreases take from what may be paid, rewards and increases
// add to it: no way a document comes or goes leaves the contract's
// payments above it.
void ContractLimitsTest::adjustmentsKeepThePaymentsWithinTheLimit()
{
    QFETCH(int, kindValue);
    const auto kind = AdjustmentKind(kindValue);
    QFETCH(QString, nature);
    QFETCH(QString, amount);
    QFETCH(bool, advanceFirst);
    QFETCH(QString, advanced);
    QFETCH(QString, action);
    QFETCH(QString, refusal);
    TestDb t;
    pay::preparePaymentSites(t.db());
    pay::addPaidContract(t.db(), adjustment_fixtures::kContract, QStringLiteral("分包合同"), 1000, 100, 0);
    const common::Session s = user();
    const contracts::AdjustmentConfig& config = contracts::adjustmentConfig(kind);
    contracts::AdjustmentStore store(t.db(), s, config);
    const common::Session reviewer = user(kLimitReviewer);
    contracts::AdjustmentReviewStore reviews(t.db(), reviewer, kind);
    const QByteArray figure = amount.toUtf8();
    const char* f = figure.constData();
    const contracts::Adjustment doc = kind == AdjustmentKind::Claim    ? adjustment_fixtures::claim("1", f, f)
                                    : kind == AdjustmentKind::Reward ? adjustment_fixtures::reward(f)
                                                                     : adjustment_fixtures::change(nature, "1", f, f);
    if (advanceFirst)
        QCOMPARE(advance(t.db(), adjustment_fixtures::kContract, advanced), 1);
    const bool effectiveAtSave = action != QStringLiteral("pass") && action != QStringLiteral("undo");
    adjustment_fixtures::setAdjustmentLevel(t.db(), kind, effectiveAtSave ? 0 : 1);
    const common::SaveOutcome first = store.save(doc);
    if (action == QStringLiteral("save")) {
        QCOMPARE(limitRefusal(first), refusal);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(config.table)).toInt(), refusal.isEmpty() ? 1 : 0);
        return;
    }
    QVERIFY2(first.saved(), qPrintable(first.refusal.message));
    if (action == QStringLiteral("undo"))
        QCOMPARE(limitRefusal(reviews.pass(adjustment_fixtures::kContract, 1, {})), QString());
    if (!advanceFirst)
        QCOMPARE(advance(t.db(), adjustment_fixtures::kContract, advanced), 1);

    QString outcome;
    if (action == QStringLiteral("pass")) {
        outcome = limitRefusal(reviews.pass(adjustment_fixtures::kContract, 1, {}));
    } else if (action == QStringLiteral("undo")) {
        outcome = limitRefusal(reviews.undo(adjustment_fixtures::kContract, 1));
    } else if (action == QStringLiteral("delete")) {
        outcome = limitRefusal(store.remove(adjustment_fixtures::kContract, 1, store.load(adjustment_fixtures::kContract, 1)->version));
    } else {
        contracts::Adjustment shown = *store.load(adjustment_fixtures::kContract, 1);
        shown.values[contracts::kAmountColumn] = QStringLiteral("200");
        outcome = limitRefusal(store.save(shown));
    }
    QCOMPARE(outcome, refusal);
    if (refusal.isEmpty())
        return;
    // A refusal leaves the document as it stood: effective but where it
    // was to become so.
    QCOMPARE(t->scalar(QStringLiteral("SELECT 状态 FROM %1 WHERE 合同编号 = ? AND 机器编号 = 1").arg(config.table),
                       {adjustment_fixtures::kContract})
                 .toInt(),
             action == QStringLiteral("pass") ? 0 : 1);
    if (action == QStringLiteral("cut"))
        QCOMPARE(t->scalar(QStringLiteral("SELECT 金额 FROM %1 WHERE 合同编号 = ?").arg(config.table),
                           {adjustment_fixtures::kContract})
                     .toDouble(),
                 amount.toDouble());
}

void ContractLimitsTest::adjustmentPassedOnlyOnAnEffectiveContract_data()
{
    QTest::addColumn<int>("kindValue");
    QTest::addColumn<bool>("contractRejected");   // undone and rejected while the document waits
    for (const auto& [name, kind] : {std::pair{"reward", AdjustmentKind::Reward}, std::pair{"claim", AdjustmentKind::Claim},
                                     std::pair{"change", AdjustmentKind::Change}}) {
        QTest::addRow("%s on a contract in force", name) << int(kind) << false;
        QTest::addRow("%s on a contract undone and rejected", name) << int(kind) << true;
    }
}

// A reward, claim or change waiting for its review is passed only while
// its contract counts, as its save found it.
void ContractLimitsTest::adjustmentPassedOnlyOnAnEffectiveContract()
{
    QFETCH(int, kindValue);
    const auto kind = AdjustmentKind(kindValue);
    QFETCH(bool, contractRejected);
    TestDb t;
    const QString number = savedFullContract(t.db(), 1);
    adjustment_fixtures::setAdjustmentLevel(t.db(), kind, 1);
    const common::Session maker = user();
    contracts::AdjustmentStore store(t.db(), maker, contracts::adjustmentConfig(kind));
    contracts::Adjustment doc = adjustment_fixtures::sample(kind);
    doc.contract = number;
    const common::SaveOutcome saved = store.save(doc);
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
    const common::Session reviewer = user(kLimitReviewer);
    if (contractRejected) {
        QCOMPARE(limitRefusal(ContractReviewStore(t.db(), reviewer, 1).undo(number)), QString());
        QCOMPARE(limitRefusal(ContractReviewStore(t.db(), reviewer, 1).reject(number, {})), QString());
    }
    contracts::AdjustmentReviewStore reviews(t.db(), reviewer, kind);
    QCOMPARE(limitRefusal(reviews.pass(number, 1, {})),
             contractRejected ? contracts::AdjustmentStore::kContractMissing : QString());
    QCOMPARE(t->scalar(QStringLiteral("SELECT 状态 FROM %1 WHERE 合同编号 = ? AND 机器编号 = 1")
                           .arg(contracts::adjustmentConfig(kind).table),
                       {number})
                 .toInt(),
             contractRejected ? 0 : 1);
}

QUARROW_TEST(ContractLimitsTest)
#include "contract_limits_test.moc"
