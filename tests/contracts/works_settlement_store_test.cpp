/*
 * Checks the store behind the works settlement: choosing a contract, the amount formula, saving at
 * each review level, deleting, the register query and the printed sheet. Each test starts with a
 * sub-contract of 900 and retention 50, so an untouched panel settles at 850. The usual path is
 * chosenPanel, an edit to the panel or the database, then saveSettlement, which checks the panel
 * against the contract again before it writes. The flag read by settledFlagOf tells the outcomes
 * apart: −1 before a save, 0 once settled, 1 after a delete.
 */
#include "contracts/works_settlement_store.h"

#include "common/messages.h"
#include "contracts/contract_numbers.h"
#include "contracts/contract_seam.h"
#include "review/review_kinds.h"
#include "test_db.h"
#include "test_registry.h"
#include "works_settlement_fixtures.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

// Needed for the query struct to be a column in registerQuery_data.
Q_DECLARE_METATYPE(contracts::WorksSettlementQuery)

using contracts::WorksSettlement;
using contracts::WorksSettlementStore;
using namespace works_settlement_fixtures;
using namespace contract_fixtures;

namespace {

// Leaves the contract open, effective and with a single line, but sets no review level. A test
// that wants a review adds the level itself before it saves.
void prepareSettlementSites(platform::Db& db)
{
    contract_payment_fixtures::preparePaymentSites(db);
    addSettlementContract(db);
}

// A new store for each save means that what the save knows of the contract comes from the database
// and the panel, not from an earlier choice.
common::SaveOutcome saveSettlement(platform::Db& db, const WorksSettlement& s, const common::Session& session = user())
{
    return WorksSettlementStore(db, session).save(s);
}

// A NULL flag would read as 0 too, the value of a settled contract, so tests also look at the
// settlement row or at contractOpen where that matters.
int settledFlagOf(platform::Db& db)
{
    return column(db, kSettled, "结算标志").toInt();
}

} // namespace

// The slots share no fields: what one test stores, no other can see, so they can be run singly or
// in any order.
class WorksSettlementStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choiceChecksInOrder_data();
    void choiceChecksInOrder();
    void settlementFormula_data();
    void settlementFormula();
    void actualsFallBackToAgreedFigures();
    void saveAtEachLevel_data();
    void saveAtEachLevel();
    void manyLinesAreUpdatedInPlace();
    void typedTotalsFollowTheLines_data();
    void typedTotalsFollowTheLines();
    void deleteTakesEverythingBack();
    void deleteRefusals_data();
    void deleteRefusals();
    void saveRefusesWhatChangedSinceTheChoice_data();
    void saveRefusesWhatChangedSinceTheChoice();
    void entryChecksInTheRegisterOrder_data();
    void entryChecksInTheRegisterOrder();
    void failedSaveLeavesNothing();
    void sheetPrintsOnlyAnEffectiveSettlement();
    void registerQuery_data();
    void registerQuery();
    void contractListsNarrowByPartyThenSite();
    void twoWorkstationsSettleOneContract();
};

void WorksSettlementStoreTest::choiceChecksInOrder_data()
{
    // The setup is a phrase that the test takes apart by its beginning and end, so "settled and
    // claim" brings both the settlement and the claim.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("contract");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("blank number") << "" << "  " << WorksSettlementStore::kNoContractChosen;
    QTest::newRow("settled, even unreviewed") << "settled" << kSettled << WorksSettlementStore::kAlreadySettled;
    // The claim is entered with 状态 0 and no review state. To the choice a document that is not
    // effective is pending, whether it waits or was rejected.
    QTest::newRow("a rejected claim") << "rejected claim" << kSettled << WorksSettlementStore::kPendingClaim;
    // The test enters the change before the reward, so the refusal shows the order of the checks
    // and not the order of entry.
    QTest::newRow("pending reward and change: the reward") << "reward and change" << kSettled
                                                           << WorksSettlementStore::kPendingReward;
    QTest::newRow("a waiting payment") << "payment" << kSettled << WorksSettlementStore::kPendingPayment;
    QTest::newRow("settled before a pending claim") << "settled and claim" << kSettled
                                                    << WorksSettlementStore::kAlreadySettled;
    QTest::newRow("no lines") << "no lines" << kSettled << WorksSettlementStore::kNoLines;
    // A contract outside the user's sites gets the same answer as one that is not effective: it is
    // missing, with no hint that it exists.
    QTest::newRow("another user's site") << "other site" << kSettled << WorksSettlementStore::kContractMissing;
    QTest::newRow("not effective") << "not effective" << kSettled << WorksSettlementStore::kContractMissing;
    QTest::newRow("chosen") << "" << kSettled << QString();
}

void WorksSettlementStoreTest::choiceChecksInOrder()
{
    QFETCH(QString, setup);
    QFETCH(QString, contract);
    QFETCH(QString, refusal);
    TestDb t;
    prepareSettlementSites(t.db());
    // Matches "settled" as well as "settled and claim". The second must still say already settled,
    // which puts that check ahead of the pending documents.
    if (setup.startsWith(QStringLiteral("settled")))
        contract_payment_fixtures::settlePaidContract(t.db(), 10, 0);
    if (setup.endsWith(QStringLiteral("claim")))
        addContractDocument(t.db(), "合同索赔表", 1, 5, 0);
    if (setup == QStringLiteral("reward and change")) {
        addContractDocument(t.db(), "合同变更表", 1, 5, 0, contracts::kIncrease);
        addContractDocument(t.db(), "合同奖励表", 1, 5, 0);
    }
    if (setup == QStringLiteral("payment"))
        addContractDocument(t.db(), "合同付款表", 1, 5, 0);
    // Only the lines go; the contract itself stays effective, so the refusal is about its lines
    // and not a missing contract.
    if (setup == QStringLiteral("no lines"))
        t->exec(QStringLiteral("DELETE FROM 合同明细表"));
    if (setup == QStringLiteral("not effective"))
        t->exec(QStringLiteral("UPDATE 合同表 SET 状态 = 0"));
    const common::Session session = setup == QStringLiteral("other site")
                                        ? user(kMaker, {contract_payment_fixtures::kPaymentOtherSite})
                                        : user();
    common::Refusal got;
    const auto choice = WorksSettlementStore(t.db(), session).choose(contract, &got);
    QCOMPARE(got.message, refusal);
    // The two results must agree: a choice comes exactly when there is no refusal text.
    QCOMPARE(choice.has_value(), refusal.isEmpty());
    if (choice) {
        QCOMPARE(choice->site, kSite);
        QCOMPARE(choice->party, kBuilder);
        QCOMPARE(choice->kind, QStringLiteral("分包合同"));
    }
}

void WorksSettlementStoreTest::settlementFormula_data()
{
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("state");
    // Before payments the figure is 900 − 50 + 20 − 10 − 5 + 3 = 858, so 600 paid leaves 258.
    QTest::newRow("a balance") << 600.0 << 258.0 << contracts::kSettlementUnpaid;
    QTest::newRow("nothing left") << 858.0 << 0.0 << contracts::kSettlementPaid;
    // Overpaying gives 858 − 1000 = −142, and the state is unpaid: it is a result of exactly 0
    // that counts as paid, not one below it.
    QTest::newRow("more paid than due") << 1000.0 << -142.0 << contracts::kSettlementUnpaid;
}

// 900 − 50 + 20 − 10 − 5 + 3 − paid, only effective documents counted.
void WorksSettlementStoreTest::settlementFormula()
{
    QFETCH(double, paid);
    QFETCH(double, amount);
    QFETCH(QString, state);
    TestDb t;
    prepareSettlementSites(t.db());
    addContractDocument(t.db(), "合同变更表", 1, 20, 1, contracts::kIncrease);
    addContractDocument(t.db(), "合同变更表", 2, 10, 1, contracts::kDecrease);
    addContractDocument(t.db(), "合同索赔表", 1, 5, 1);
    addContractDocument(t.db(), "合同奖励表", 1, 3, 1);
    // Entered without a kind, so it is an advance; paid before the settlement, it lowers what is
    // left.
    addContractDocument(t.db(), "合同付款表", 1, paid, 1);
    const auto choice = WorksSettlementStore(t.db(), user()).choose(kSettled);
    QVERIFY(choice);
    QCOMPARE(choice->agreedAmount, 900.0);
    QCOMPARE(choice->retention, 50.0);
    QCOMPARE(choice->sums.increases, 20.0);
    QCOMPARE(choice->sums.decreases, 10.0);
    QCOMPARE(choice->sums.claims, 5.0);
    QCOMPARE(choice->sums.rewards, 3.0);
    QCOMPARE(choice->sums.paid, paid);
    QCOMPARE(choice->settlementAmount, amount);
    // The state is worked out from the amount as text, the form the panel holds, so the number
    // goes through plainNumber first.
    QCOMPARE(contracts::worksSettlementPaymentState(common::plainNumber(amount)), state);
}

// A null or 0 actual figure shows the agreed one; a set one shows itself.
// Both contract amounts start as the agreed sum.
void WorksSettlementStoreTest::actualsFallBackToAgreedFigures()
{
    TestDb t;
    prepareSettlementSites(t.db());
    addWorkLine(t.db(), 2, "木工", 4, 12.5, 0, 0, 0);
    addWorkLine(t.db(), 3, "钢筋", 2, 100, 3, 90, 270);
    const auto choice = WorksSettlementStore(t.db(), user()).choose(kSettled);
    QVERIFY(choice);
    QCOMPARE(choice->lines.size(), size_t(3));
    // The three cells are compared as text because that is what the grid shows: 12.5 keeps its
    // decimal and 90 gets none.
    const auto actuals = [&](size_t i) {
        const contracts::WorksSettlementLine& l = choice->lines[i];
        return QStringList{l.actualQuantity, l.actualPrice, l.actualAmount};
    };
    QCOMPARE(actuals(0), QStringList({"10", "90", "900"}));
    QCOMPARE(actuals(1), QStringList({"4", "12.5", "50"}));
    QCOMPARE(actuals(2), QStringList({"3", "90", "270"}));
    // This adds the agreed amounts, 900 + 4 × 12.5 + 2 × 100 = 1150. With the actual 270 of the
    // third line it would be 1220.
    QCOMPARE(choice->agreedAmount, 1150.0);
}

void WorksSettlementStoreTest::saveAtEachLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("effective");
    QTest::addColumn<QVariant>("state");
    // −1 means that no level row is entered at all, which has to act like level 0: effective at
    // once, with both review states NULL.
    QTest::newRow("no level row") << -1 << 1 << QVariant();
    QTest::newRow("level 0") << 0 << 1 << QVariant();
    QTest::newRow("level 1") << 1 << 0 << QVariant(review::kNotReviewed);
    // The save alone never gets further than not reviewed, so levels 1 and 2 look the same here
    // except for 级别.
    QTest::newRow("level 2") << 2 << 0 << QVariant(review::kNotReviewed);
}

// The row, the lines' actual figures and the settled flag in one save;
// the site and party are the contract's, the totals those of the lines.
void WorksSettlementStoreTest::saveAtEachLevel()
{
    QFETCH(int, level);
    QFETCH(int, effective);
    QFETCH(QVariant, state);
    TestDb t;
    prepareSettlementSites(t.db());
    if (level >= 0)
        setSettlementLevel(t.db(), level);
    WorksSettlement s = chosenPanel(t.db(), user());
    s.lines[0].actualQuantity = QStringLiteral("12");
    s.lines[0].actualPrice = QStringLiteral("80");
    s.lines[0].actualAmount = QStringLiteral("960");
    // The save compares the totals with the lines, so they must be brought along after an edit: 12
    // × 80 = 960, and 960 − 50 = 910. Without this call the panel would still say 900 and be
    // refused.
    followLines(s);
    // These typed values must not reach the row; further down, site and party are read back as the
    // contract's own.
    s.site = QStringLiteral(" typed ");
    s.party = QStringLiteral("typed");
    s.remark = QStringLiteral(" 备注 ");
    const common::SaveOutcome outcome = saveSettlement(t.db(), s);
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    // std::max turns the −1 of the missing level row into the 0 that the save reports and stores.
    QCOMPARE(outcome.level, std::max(level, 0));
    QCOMPARE(settlementColumn(t.db(), "状态").toInt(), effective);
    QCOMPARE(settlementColumn(t.db(), "级别").toInt(), std::max(level, 0));
    // NULL is checked apart from the text, because toString gives an empty string for NULL and
    // could not tell the two.
    QCOMPARE(settlementColumn(t.db(), "审核状态").isNull(), state.isNull());
    QCOMPARE(settlementColumn(t.db(), "审核状态2").isNull(), state.isNull());
    if (!state.isNull()) {
        QCOMPARE(settlementColumn(t.db(), "审核状态").toString(), state.toString());
        QCOMPARE(settlementColumn(t.db(), "审核状态2").toString(), state.toString());
    }
    // A save fills in no reviewer, not even where the settlement is effective at once.
    QVERIFY(settlementColumn(t.db(), "审核人").isNull());
    QCOMPARE(settlementColumn(t.db(), "工地名称").toString(), kSite);
    QCOMPARE(settlementColumn(t.db(), "姓名").toString(), kBuilder);
    QCOMPARE(settlementColumn(t.db(), "合同金额").toDouble(), 960.0);
    QCOMPARE(settlementColumn(t.db(), "合同结算金额").toDouble(), 910.0);
    QCOMPARE(settlementColumn(t.db(), "大写").toString(), QStringLiteral("玖佰壹拾元整"));
    QCOMPARE(settlementColumn(t.db(), "质保金").toDouble(), 50.0);
    QCOMPARE(settlementColumn(t.db(), "付款状态").toString(), contracts::kSettlementUnpaid);
    QCOMPARE(settlementColumn(t.db(), "备注").toString(), QStringLiteral("备注"));
    QCOMPARE(settlementColumn(t.db(), "制单人").toString(), kMaker);
    QCOMPARE(settlementColumn(t.db(), "结算日期").toDate(), QDate(2024, 5, 1));
    QCOMPARE(settledFlagOf(t.db()), 0);
    QVERIFY(!contracts::contractOpen(t.db(), kSettled));
    const platform::Rows line = t->query(QStringLiteral("SELECT 实际工作量, 实际单价, 实际金额, 工作量, 单价, 金额 FROM 合同明细表"));
    QCOMPARE(line.at(0, 0).toDouble(), 12.0);
    QCOMPARE(line.at(0, 1).toDouble(), 80.0);
    QCOMPARE(line.at(0, 2).toDouble(), 960.0);
    // The agreed amount must stay 900 beside the actual 960: a delete can then clear the actuals
    // and lose nothing that was agreed.
    QCOMPARE(line.at(0, 5).toDouble(), 900.0);
    // Effective at once only without a review.
    QCOMPARE(contracts::effectiveWorksSettlementAmount(t.db(), kSettled).has_value(), effective == 1);
}

// More lines than the register's grid once had: each keeps its key and its
// agreed columns; an empty actual cell is stored as 0.
void WorksSettlementStoreTest::manyLinesAreUpdatedInPlace()
{
    TestDb t;
    prepareSettlementSites(t.db());
    for (int serial = 2; serial <= 25; ++serial)
        addWorkLine(t.db(), serial, "木工", serial, 2);
    // The snapshot holds the row keys and the agreed columns. Lines deleted and inserted again
    // would get new keys and show up as a difference, even with equal figures.
    const QString keysBefore =
        t->query(QStringLiteral("SELECT 行ID, 序号, 项目名称, 工作量, 单价, 金额, bz1 FROM 合同明细表 ORDER BY 行ID")).texts().join(u',');
    WorksSettlement s = chosenPanel(t.db(), user());
    QCOMPARE(s.lines.size(), size_t(25));
    // Every amount becomes 7, whatever quantity and price say, so the total is 25 × 7 = 175. The
    // save takes an actual amount as entered and does not hold it to quantity times price.
    for (contracts::WorksSettlementLine& line : s.lines)
        line.actualAmount = QStringLiteral("7");
    // Index 24 is the line with serial 25, the last one, which is looked up by that serial below.
    s.lines[24].actualQuantity.clear();
    followLines(s);
    QVERIFY(saveSettlement(t.db(), s).saved());
    const QString keysAfter =
        t->query(QStringLiteral("SELECT 行ID, 序号, 项目名称, 工作量, 单价, 金额, bz1 FROM 合同明细表 ORDER BY 行ID")).texts().join(u',');
    QCOMPARE(keysAfter, keysBefore);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同明细表 WHERE 实际金额 = 7")).toInt(), 25);
    QCOMPARE(t->scalar(QStringLiteral("SELECT 实际工作量 FROM 合同明细表 WHERE 序号 = 25")).toDouble(), 0.0);
    QVERIFY(!t->scalar(QStringLiteral("SELECT 实际工作量 FROM 合同明细表 WHERE 序号 = 25")).isNull());
}

// Row gone, contract open again, actuals NULL; the contract can be chosen
// again.
void WorksSettlementStoreTest::typedTotalsFollowTheLines_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("field");
    // A wrong total is refused and names its field, while wrong capitals or a wrong state are
    // replaced and reported as a notice. So a row has either a refusal or a notice.
    QTest::addColumn<QString>("notice");
    using S = WorksSettlementStore;
    QTest::newRow("合同实际金额 off the lines") << "actual" << "99999" << S::kActualNotLines.arg("900") << "actualAmount" << "";
    QTest::newRow("结算金额 off the formula") << "amount" << "12345" << S::kAmountNotFormula.arg("850") << "amount" << "";
    // The comparison goes down to the cent: 850.01 against 850 is refused, not rounded away.
    QTest::newRow("a cent off") << "amount" << "850.01" << S::kAmountNotFormula.arg("850") << "amount" << "";
    QTest::newRow("capitals typed") << "capitals" << "壹万元整" << "" << ""
                                    << contracts::capitalsReplacedNotice("壹万元整", "捌佰伍拾元整");
    QTest::newRow("paid typed over a balance") << "state" << "已付" << "" << ""
                                               << S::kPaymentStateReplaced.arg(contracts::kSettlementUnpaid);
}

// What the settlement stores, and what its settlement payments may reach,
// is the lines' sum and the formula, whatever the boxes held.
void WorksSettlementStoreTest::typedTotalsFollowTheLines()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, field);
    QFETCH(QString, notice);
    TestDb t;
    prepareSettlementSites(t.db());
    WorksSettlement s = chosenPanel(t.db(), user());
    if (box == QStringLiteral("actual"))
        s.actualAmount = typed;
    if (box == QStringLiteral("amount"))
        s.amount = typed;
    if (box == QStringLiteral("capitals"))
        s.capitals = typed;
    if (box == QStringLiteral("state")) {
        // A paid state comes with a way and a bank here, so that it would be complete if it were
        // kept. As 850 is still owed, it is replaced by unpaid and the bank is not stored.
        s.paymentState = typed;
        s.paymentWay = QStringLiteral("支票");
        s.bank = QStringLiteral("工行");
    }
    const common::SaveOutcome outcome = saveSettlement(t.db(), s);
    QCOMPARE(outcome.refusal.message, refusal);
    QCOMPARE(outcome.refusal.field, field);
    if (!refusal.isEmpty()) {
        // A refused total leaves no trace: no settlement row, and the contract's flag still at its
        // −1.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同结算表")).toInt(), 0);
        QCOMPARE(settledFlagOf(t.db()), -1);
        return;
    }
    // Exactly one notice is expected, so correcting one box must not report the others.
    QCOMPARE(outcome.notices, QStringList{notice});
    QCOMPARE(settlementColumn(t.db(), "合同金额").toDouble(), 900.0);
    QCOMPARE(settlementColumn(t.db(), "合同结算金额").toDouble(), 850.0);
    QCOMPARE(settlementColumn(t.db(), "大写").toString(), QStringLiteral("捌佰伍拾元整"));
    QCOMPARE(settlementColumn(t.db(), "付款状态").toString(), contracts::kSettlementUnpaid);
    // Reads as empty for NULL and for an empty text alike; either will do.
    QCOMPARE(settlementColumn(t.db(), "结算状态").toString(), QString());
    QCOMPARE(settlementColumn(t.db(), "银行").toString(), QString());
    // With no level row the settlement is effective at once, so its amount is what payments may
    // use. value_or(0) makes a missing amount fail the comparison.
    QCOMPARE(contracts::effectiveWorksSettlementAmount(t.db(), kSettled).value_or(0), 850.0);
}

void WorksSettlementStoreTest::deleteTakesEverythingBack()
{
    TestDb t;
    prepareSettlementSites(t.db());
    // At level 1 the settlement still waits for its review, a state in which its maker may delete
    // it.
    setSettlementLevel(t.db(), 1);
    QVERIFY(saveSettlement(t.db(), chosenPanel(t.db(), user())).saved());
    const common::Session session = user();
    WorksSettlementStore store(t.db(), session);
    // The version from this load goes into remove, which refuses if the row has changed since.
    const auto stored = store.load(kSettled);
    QVERIFY(stored);
    QVERIFY(contracts::mayDeleteWorksSettlement(*stored, user()));
    const common::WriteOutcome outcome = store.remove(kSettled, stored->version);
    QVERIFY2(outcome.ok, qPrintable(outcome.refusal.message));
    QVERIFY(!store.load(kSettled));
    // A delete writes 1 and does not bring back the −1 from before; contractOpen takes it as open.
    QCOMPARE(settledFlagOf(t.db()), 1);
    QVERIFY(contracts::contractOpen(t.db(), kSettled));
    // The contract has one line, so a count of 1 means that all of its actual figures were
    // cleared.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同明细表 WHERE 实际工作量 IS NULL AND 实际单价 IS NULL "
                                      "AND 实际金额 IS NULL")).toInt(),
             1);
    // Choosing again proves more than the flag: no settlement row or pending document is left in
    // the way either.
    QVERIFY(store.choose(kSettled));
}

void WorksSettlementStoreTest::deleteRefusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("refusal");
    // The payment was made against the settlement's amount, so the settlement cannot go while it
    // stands. A return of the retention holds it in the same way.
    QTest::newRow("effective settlement payment") << "settlement payment" << WorksSettlementStore::kPaidAgainst;
    QTest::newRow("effective retention return") << "retention return" << WorksSettlementStore::kPaidAgainst;
    QTest::newRow("another maker") << "another maker" << WorksSettlementStore::kNotMaker;
    QTest::newRow("first level passed") << "passed" << WorksSettlementStore::kPassedNotDeleted;
    QTest::newRow("without the right") << "no right" << common::kNotPermitted;
    QTest::newRow("changed since shown") << "changed" << common::kStaleDocument;
    QTest::newRow("a pending settlement payment blocks too") << "pending payment" << WorksSettlementStore::kPaidAgainst;
    QTest::newRow("the superuser deletes another's") << "superuser" << QString();
}

void WorksSettlementStoreTest::deleteRefusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, refusal);
    TestDb t;
    prepareSettlementSites(t.db());
    // Keeps the settlement unreviewed, so that each row is refused for its own reason and not
    // because it was passed.
    setSettlementLevel(t.db(), 1);
    QVERIFY(saveSettlement(t.db(), chosenPanel(t.db(), user())).saved());
    common::Session session = user();
    if (setup == QStringLiteral("settlement payment") || setup == QStringLiteral("pending payment"))
        addContractDocument(t.db(), "合同付款表", 1, 5, setup == QStringLiteral("pending payment") ? 0 : 1,
                            contracts::kSettlementPayment);
    if (setup == QStringLiteral("retention return"))
        addContractDocument(t.db(), "合同付款表", 1, 5, 1, contracts::kRetentionReturn);
    // Only the name changes; sites and rights are those of user(). The superuser below is no more
    // the maker than this user, yet may delete.
    if (setup == QStringLiteral("another maker"))
        session = user(QStringLiteral("李四"));
    if (setup == QStringLiteral("superuser"))
        session = user(common::Session::kSuperuserName);
    // Written straight into the table, which gives the state a review would leave without going
    // through the review store.
    if (setup == QStringLiteral("passed"))
        t->exec(QStringLiteral("UPDATE 合同结算表 SET 审核状态 = ?, 状态 = 1"), {review::kPassed});
    if (setup == QStringLiteral("no right"))
        session.functionList = QString(200, u'0');
    // Read after the setup and before the "changed" edit: taken earlier, the passed row would be
    // stale as well and get the wrong refusal. It also shows that loading works without the
    // function right.
    const QString shown = WorksSettlementStore(t.db(), session).load(kSettled)->version;
    // A change to the payment state alone is enough to make the version out of date.
    if (setup == QStringLiteral("changed"))
        t->exec(QStringLiteral("UPDATE 合同结算表 SET 付款状态 = '已付'"));
    const common::WriteOutcome outcome = WorksSettlementStore(t.db(), session).remove(kSettled, shown);
    QCOMPARE(outcome.refusal.message, refusal);
    QCOMPARE(outcome.ok, refusal.isEmpty());
    // 1 means that the delete opened the contract, 0 that the refused delete left it settled.
    QCOMPARE(settledFlagOf(t.db()), refusal.isEmpty() ? 1 : 0);
}

void WorksSettlementStoreTest::saveRefusesWhatChangedSinceTheChoice_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a claim passed") << "claim passed" << WorksSettlementStore::kFiguresChanged;
    // A waiting payment is in no sum, so the figures still agree; the check for pending documents
    // has to run again at the save to find it.
    QTest::newRow("a payment entered, waiting") << "payment waiting" << WorksSettlementStore::kPendingPayment;
    QTest::newRow("settled meanwhile") << "settled" << WorksSettlementStore::kAlreadySettled;
    QTest::newRow("a line added") << "line added" << WorksSettlementStore::kLinesChanged;
    // With no lines left the answer is the one the choice gives, not that the lines changed.
    QTest::newRow("every line gone") << "lines gone" << WorksSettlementStore::kNoLines;
    QTest::newRow("retention changed") << "retention" << WorksSettlementStore::kFiguresChanged;
}

void WorksSettlementStoreTest::saveRefusesWhatChangedSinceTheChoice()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    TestDb t;
    prepareSettlementSites(t.db());
    // One claim is already in the chosen figures, so the panel starts at 900 − 50 − 5 = 845 and is
    // not refused merely for having a claim.
    addContractDocument(t.db(), "合同索赔表", 1, 5, 1);
    // Chosen before the change below and never refreshed, like a window left open while others
    // work on the contract.
    const WorksSettlement s = chosenPanel(t.db(), user());
    // Claims rise from 5 to 12, so the contract now gives 838 against the 845 on the panel.
    if (change == QStringLiteral("claim passed"))
        addContractDocument(t.db(), "合同索赔表", 2, 7, 1);
    if (change == QStringLiteral("payment waiting"))
        addContractDocument(t.db(), "合同付款表", 1, 7, 0);
    if (change == QStringLiteral("settled"))
        contract_payment_fixtures::settlePaidContract(t.db(), 10, 0);
    if (change == QStringLiteral("line added"))
        addWorkLine(t.db(), 2, "木工", 1, 1);
    if (change == QStringLiteral("lines gone"))
        t->exec(QStringLiteral("DELETE FROM 合同明细表"));
    // With retention 60 the amount would be 835, while the panel still holds 50 and 845.
    if (change == QStringLiteral("retention"))
        t->exec(QStringLiteral("UPDATE 合同表 SET 质保金 = 60"));
    const common::SaveOutcome outcome = saveSettlement(t.db(), s);
    QCOMPARE(outcome.refusal.message, refusal);
    // No refusal may leave an actual figure on a line. Where the lines were deleted this holds by
    // itself.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同明细表 WHERE 实际金额 IS NOT NULL")).toInt(), 0);
}

void WorksSettlementStoreTest::entryChecksInTheRegisterOrder_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal");
    using S = WorksSettlementStore;
    QTest::newRow("site") << "site" << "" << S::kNoSite;
    QTest::newRow("party") << "party" << "" << S::kNoParty;
    QTest::newRow("payment state") << "paymentState" << "" << S::kNoPaymentState;
    // "paid" is not a field of its own: the test sets the paid state and leaves the way of payment
    // empty. The missing way is reported before the state is compared with the amount.
    QTest::newRow("paid without a way") << "paid" << "" << S::kNoPaymentWay;
    QTest::newRow("amount") << "amount" << "" << S::kNoAmount;
    QTest::newRow("capitals") << "capitals" << "" << S::kNoCapitals;
    QTest::newRow("date") << "date" << "" << S::kNoDate;
    // The thirteenth month is text but no date, and so gets a refusal other than the empty box.
    QTest::newRow("no date") << "date" << "2024-13-01" << S::kBadDate;
    // The length is taken before trimming: 101 blanks are refused although nothing would be left
    // of them, and 100 pass.
    QTest::newRow("remark of 101") << "remark" << QString(101, u' ') << S::kRemarkTooLong;
    QTest::newRow("remark of 100 blanks") << "remark" << QString(100, u' ') << QString();
    // A blank is enough for this check, as the stored site is taken from the contract and not from
    // the box.
    QTest::newRow("a blank site passes") << "site" << " " << QString();
}

void WorksSettlementStoreTest::entryChecksInTheRegisterOrder()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    TestDb t;
    prepareSettlementSites(t.db());
    WorksSettlement s = chosenPanel(t.db(), user());
    if (field == QStringLiteral("site"))
        s.site = value;
    if (field == QStringLiteral("party"))
        s.party = value;
    if (field == QStringLiteral("paymentState"))
        s.paymentState = value;
    if (field == QStringLiteral("paid")) {
        s.paymentState = contracts::kSettlementPaid;
        s.paymentWay = value;
    }
    if (field == QStringLiteral("amount")) {
        s.amount = value;
        // With the capitals empty too, the refusal must still be the one for the amount, which
        // proves that the amount is checked first.
        s.capitals.clear();
    }
    if (field == QStringLiteral("capitals"))
        s.capitals = value;
    if (field == QStringLiteral("date"))
        s.dateText = value;
    if (field == QStringLiteral("remark"))
        s.remark = value;
    // Asks the entry check alone first and the whole save after it. Both must give the same text,
    // so no check on the database may come ahead of the entry checks.
    QCOMPARE(WorksSettlementStore::checkEntry(s).value_or(common::Refusal()).message, refusal);
    const common::SaveOutcome outcome = saveSettlement(t.db(), s);
    QCOMPARE(outcome.refusal.message, refusal);
    QCOMPARE(settledFlagOf(t.db()), refusal.isEmpty() ? 0 : -1);
}

// A screen whose line is not the contract's (same count, other key) is
// refused before anything is written: the contract stays open.
void WorksSettlementStoreTest::failedSaveLeavesNothing()
{
    TestDb t;
    prepareSettlementSites(t.db());
    WorksSettlement s = chosenPanel(t.db(), user());
    s.lines[0].rowId = 99999;   // a key the contract does not hold
    const common::SaveOutcome outcome = saveSettlement(t.db(), s);
    // Count and figures still agree with the contract, so only a comparison of the row keys can
    // find this.
    QCOMPARE(outcome.refusal.message, WorksSettlementStore::kLinesChanged);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同结算表")).toInt(), 0);
    QCOMPARE(settledFlagOf(t.db()), -1);
}

// Level 0 gives the sheet at once; a settlement waiting for its review
// gives nothing until it is passed.
void WorksSettlementStoreTest::sheetPrintsOnlyAnEffectiveSettlement()
{
    TestDb t;
    prepareSettlementSites(t.db());
    // Without this row the settlement would be effective at once and the first fill would already
    // return a table.
    setSettlementLevel(t.db(), 1);
    QVERIFY(saveSettlement(t.db(), chosenPanel(t.db(), user())).saved());
    const common::Session s = user();
    // An empty table name is the sign that there is nothing to print.
    QVERIFY(contracts::fillWorksSettlementSheetTable(t.db(), s, kSettled).isEmpty());
    t->exec(QStringLiteral("UPDATE 合同结算表 SET 审核状态 = ?, 状态 = 1"), {review::kPassed});
    const QString table = contracts::fillWorksSettlementSheetTable(t.db(), s, kSettled);
    // The sheet goes into the user's own temporary table, so a caller should read it before the
    // next fill for that user.
    QCOMPARE(table, s.userTempTable());
    const platform::Rows rows = t->query(QStringLiteral("SELECT 合同编号, 合同结算金额, 姓名 FROM %1").arg(table));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0, 0).toString(), kSettled);
    QCOMPARE(rows.at(0, 1).toDouble(), 850.0);
    QCOMPARE(rows.at(0, 2).toString(), kBuilder);
}

void WorksSettlementStoreTest::registerQuery_data()
{
    QTest::addColumn<contracts::WorksSettlementQuery>("query");
    QTest::addColumn<QStringList>("contracts");
    // The second contract has the higher number and is saved later but carries the earlier date,
    // so the expected order can come from the date alone.
    const QString first = kSettled, second = QStringLiteral("FBHT090315002");
    using Q = contracts::WorksSettlementQuery;
    // The fields are filled by position: site, party, contract, review state, first day, last day.
    // Adding one in the middle would shift the rows below without a word.
    QTest::newRow("everything of the user's sites, oldest first") << Q{} << QStringList{second, first};
    QTest::newRow("by contract, blanks trimmed") << Q{{}, {}, QStringLiteral(" ") + first + QStringLiteral(" ")}
                                                 << QStringList{first};
    // The first settlement was saved before the level was set and has no review state, so it must
    // not turn up here.
    QTest::newRow("by review state") << Q{{}, {}, {}, review::kNotReviewed} << QStringList{second};
    QTest::newRow("both dates included") << Q{{}, {}, {}, {}, QDate(2024, 4, 1), QDate(2024, 4, 1)}
                                         << QStringList{second};
    // With the last day left out the range is open, and the settlement of 1 April falls just
    // outside it.
    QTest::newRow("from the later day") << Q{{}, {}, {}, {}, QDate(2024, 4, 2)} << QStringList{first};
    QTest::newRow("by party") << Q{{}, kBuilder} << QStringList{second, first};
    QTest::newRow("another site") << Q{contract_payment_fixtures::kPaymentOtherSite} << QStringList{};
}

// The other site's settlement is outside the user's sites and never listed.
void WorksSettlementStoreTest::registerQuery()
{
    QFETCH(contracts::WorksSettlementQuery, query);
    // The name has to match the column. It hides the namespace of the same name, but before ::
    // only namespaces and types are looked up, so contracts:: still works below.
    QFETCH(QStringList, contracts);
    TestDb t;
    prepareSettlementSites(t.db());
    const QString second = QStringLiteral("FBHT090315002"), third = QStringLiteral("FBHT090315003");
    addSettlementContract(t.db(), second);
    contract_payment_fixtures::addPaidContract(t.db(), third, QStringLiteral("分包合同"), 900, 100, 50, true,
                                               contract_payment_fixtures::kPaymentOtherSite);
    // A contract without lines cannot be chosen, and this one was not made by
    // addSettlementContract, which adds a line.
    addWorkLine(t.db(), 1, "瓦工", 1, 1, {}, {}, {}, third);
    QVERIFY(saveSettlement(t.db(), chosenPanel(t.db(), user())).saved());
    // Set between the saves on purpose of the data rows: the first settlement is effective without
    // a review, the second waits for one.
    setSettlementLevel(t.db(), 1);
    WorksSettlement older = chosenPanel(t.db(), user(), second);
    older.dateText = QStringLiteral("2024-04-01");
    QVERIFY(saveSettlement(t.db(), older).saved());
    const common::Session everywhere = user(kMaker, {kSite, contract_payment_fixtures::kPaymentOtherSite});
    // Needs the session with both sites, as user() could not choose this contract. Its amount is 1
    // − 50 = −49, so a negative settlement saves as well.
    QVERIFY(saveSettlement(t.db(), chosenPanel(t.db(), everywhere, third), everywhere).saved());
    QStringList listed;
    // Queried by the user with the default sites, so the third settlement is in the table but must
    // stay out of the list.
    for (const contracts::StoredWorksSettlement& s : WorksSettlementStore(t.db(), user()).query(query))
        listed << s.settlement.contract;
    QCOMPARE(listed, contracts);
}

void WorksSettlementStoreTest::contractListsNarrowByPartyThenSite()
{
    TestDb t;
    prepareSettlementSites(t.db());
    contract_payment_fixtures::addPaidContract(t.db(), QStringLiteral("FBHT090315002"), QStringLiteral("分包合同"), 1, 100, 0,
                                               true, contract_payment_fixtures::kPaymentOtherSite);
    const common::Session both = user(kMaker, {kSite, contract_payment_fixtures::kPaymentOtherSite});
    WorksSettlementStore store(t.db(), both);
    const QStringList all = {kSettled, QStringLiteral("FBHT090315002")};
    QCOMPARE(store.contractsFor({}, {}), all);
    QCOMPARE(store.contractsFor(kSite, {}), QStringList{kSettled});
    // Once a party is given the site no longer narrows: the second contract is of the other site
    // and is listed all the same.
    QCOMPARE(store.contractsFor(kSite, kBuilder), all);
    QCOMPARE(store.contractsFor({}, kCompany), QStringList{});
    // With no filter the user's own sites still limit the list.
    QCOMPARE(WorksSettlementStore(t.db(), user()).contractsFor({}, {}), QStringList{kSettled});
}

// Two workstations settle one contract: one wins, the other is told the
// contract is settled, and the lines hold the winner's figures.
void WorksSettlementStoreTest::twoWorkstationsSettleOneContract()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    TestDb t;
    prepareSettlementSites(t.db());
    const common::Session s = user();
    // Both workstations start from this one choice, made while the contract was open, so neither
    // is stopped before its save.
    const WorksSettlement panel = chosenPanel(t.db(), s);
    QMutex mutex;
    QStringList outcomes;
    const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int index) {
        // Each workstation edits its own copy; the shared panel is only read.
        WorksSettlement mine = panel;
        // The amounts 100 and 101 tell the two apart, and followLines brings the totals to 50 and
        // 51, so neither save is refused for its figures.
        mine.lines[0].actualAmount = QString::number(100 + index);
        followLines(mine);
        const common::SaveOutcome outcome = WorksSettlementStore(db, s).save(mine);
        // The callbacks may run at the same time, so the shared list is locked, but only after the
        // save: a lock around it would line up the very saves that should compete.
        QMutexLocker lock(&mutex);
        outcomes << (outcome.saved() ? QStringLiteral("saved") : outcome.refusal.message);
    });
    QVERIFY2(failures.join(QString()).isEmpty(), qPrintable(failures.join(u'\n')));
    // Either may win, so the outcomes are sorted before they are compared.
    outcomes.sort();
    QCOMPARE(outcomes, QStringList({QStringLiteral("saved"), WorksSettlementStore::kAlreadySettled}));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同结算表")).toInt(), 1);
    QCOMPARE(settledFlagOf(t.db()), 0);
}

QUARROW_TEST(WorksSettlementStoreTest)
#include "works_settlement_store_test.moc"
