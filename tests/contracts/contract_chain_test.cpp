// A seeded random walk over the contract chain: main contracts and
// sub-contracts, their changes, claims and rewards, their receipts and
// payments, their settlements and the settlements' payments, saved, passed,
// rejected, undone and deleted at review levels 0 and 1 through the stores.
// After every step:
//   - every stored settlement's figures are what its lines and the formula
//     give, its capitals the amount's;
//   - the ledger holds one row per effective payment, with its amount, and
//     no other row of a contract payment;
//   - a settlement's payments, and its retention returns, never exceed what
//     it settled.
// Then two PostgreSQL workstations pay one contract at once.

#include "adjustment_fixtures.h"
#include "contract_payment_fixtures.h"
#include "common/chinese_amount.h"
#include "contracts/adjustment_review_store.h"
#include "contracts/adjustment_store.h"
#include "contracts/contract_numbers.h"
#include "contracts/contract_payment_review_store.h"
#include "contracts/contract_payment_store.h"
#include "contracts/contract_seam.h"
#include "contracts/works_settlement_review_store.h"
#include "contracts/works_settlement_store.h"
#include "test_db.h"
#include "test_registry.h"
#include "works_settlement_fixtures.h"
#include "workstations.h"

#include <QRandomGenerator>
#include <QTest>

using contracts::AdjustmentKind;
using platform::Db;
using review::ReviewDecision;
using namespace contract_fixtures;

namespace {

constexpr qint64 cents(double amount)
{
    return qint64(amount * 100 + (amount < 0 ? -0.5 : 0.5));
}

// The order matters: prepareChain makes index 0 the main contract and the others sub-contracts,
// and the workstation test pays on index 1.
const QStringList kContracts = {QStringLiteral("ZBHT090315001"), QStringLiteral("FBHT090315002"),
                                QStringLiteral("FBHT090315003")};

// Gives every contract an amount of 3000 that its two work lines bear out: 10 * 100 + 20 * 100.
// With a payment limit of 80 % and a retention of 100, advances may reach 3000 * 0.8 - 100 = 2300.
void prepareChain(Db& db)
{
    contract_payment_fixtures::preparePaymentSites(db);
    for (int i = 0; i < kContracts.size(); ++i) {
        const QString kind = i == 0 ? QStringLiteral("总包合同") : QStringLiteral("分包合同");
        contract_payment_fixtures::addPaidContract(db, kContracts[i], kind, 3000, 80, 100);
        works_settlement_fixtures::addWorkLine(db, 1, "瓦工", 10, 100, {}, {}, {}, kContracts[i]);
        works_settlement_fixtures::addWorkLine(db, 2, "木工", 20, 100, {}, {}, {}, kContracts[i]);
    }
}

// Takes one random action per step() on one random contract. The actions don't check beforehand
// whether the stores will accept them, and mostly ignore the outcome: a refusal is a normal step,
// and brokenRule judges what is stored afterwards. The random choices all draw from random_, so
// adding or removing a draw changes the rest of the walk for every seed.
class Chain {
public:
    Chain(Db& db, quint32 seed) : db_(db), random_(seed) {}

    void step()
    {
        const QString contract = kContracts[pick(kContracts.size())];
        // A settled contract takes only what stands on its settlement.
        if (!contracts::contractOpen(db_, contract)) {
            switch (pick(5)) {
            case 0: case 1: savePayment(contract); break;
            case 2: decidePayment(contract); break;
            case 3: deletePayment(contract); break;
            case 4: decideOrDeleteSettlement(contract); break;
            }
            return;
        }
        // Saving a payment has two of the nine cases, so that there is more often something to
        // decide, delete or settle.
        switch (pick(9)) {
        case 0: saveAdjustment(contract); break;
        case 1: decideAdjustment(contract); break;
        case 2: deleteAdjustment(contract); break;
        case 3: case 4: savePayment(contract); break;
        case 5: decidePayment(contract); break;
        case 6: deletePayment(contract); break;
        case 7: settle(contract); break;
        case 8: decideOrDeleteSettlement(contract); break;
        }
    }

    int settlements = 0;          // saved during the walk
    // Re-saving a stored payment counts again, so this is a number of successful saves, not of
    // rows.
    int settlementPayments = 0;   // settlement payments and retention returns saved

    // Replaces the whole level table and draws level 0 or 1 for each kind. As it is called again
    // during the walk, a document saved under one level may be re-saved or decided under another.
    void setLevels()
    {
        db_.exec(QStringLiteral("DELETE FROM 功能审核级别表"));
        for (const QString& kind : {names::review_kind::kContractClaim, names::review_kind::kContractReward,
                                    names::review_kind::kContractChange, names::review_kind::kContractPayment,
                                    names::review_kind::kContractSettlement})
            db_.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
                     {kSite, kind, pick(2)});
    }

private:
    // Gives 0 to n - 1; n must be above zero, which is why anySerial tests for an empty list
    // before it picks.
    int pick(int n) { return int(random_.bounded(quint32(n))); }
    // Whole figures from 1 to upTo, about a third of them with a half added: amount(300) lies
    // between "1" and "300.5".
    QString amount(int upTo) { return QString::number(1 + pick(upTo)) + (pick(3) == 0 ? QStringLiteral(".5") : QString()); }
    ReviewDecision decision() { return std::array{ReviewDecision::Pass, ReviewDecision::Reject, ReviewDecision::Undo}[pick(3)]; }
    AdjustmentKind adjustmentKind() { return std::array{AdjustmentKind::Claim, AdjustmentKind::Reward, AdjustmentKind::Change}[pick(3)]; }

    // A random stored serial of the contract, or 0 when it has none. The rows are ordered because
    // the pick is by position: in an unordered result the same draw could land on another
    // document. The table name is put into the text since SQL can't bind an identifier.
    int anySerial(const char* table, const QString& contract)
    {
        const QStringList serials = db_.query(QStringLiteral("SELECT 机器编号 FROM %1 WHERE 合同编号 = ? ORDER BY 机器编号")
                                                  .arg(QString::fromUtf8(table)),
                                              {contract})
                                        .texts();
        return serials.isEmpty() ? 0 : serials[pick(serials.size())].toInt();
    }

    void saveAdjustment(const QString& contract)
    {
        const AdjustmentKind kind = adjustmentKind();
        // Kept in a variable because the fixtures are given pointers into it; they must stay valid
        // until the document is built.
        const QByteArray a = amount(300).toUtf8();
        contracts::Adjustment doc = kind == AdjustmentKind::Claim    ? adjustment_fixtures::claim("1", a.constData(), a.constData())
                                  : kind == AdjustmentKind::Reward ? adjustment_fixtures::reward(a.constData())
                                                                   : adjustment_fixtures::change(
                                                                         pick(2) ? contracts::kIncrease : contracts::kDecrease,
                                                                         "1", a.constData(), a.constData());
        doc.contract = contract;
        contracts::AdjustmentStore(db_, session_, contracts::adjustmentConfig(kind)).save(doc);
    }

    void decideAdjustment(const QString& contract)
    {
        const AdjustmentKind kind = adjustmentKind();
        // The temporary byte array lives to the end of this full expression, so the pointer holds
        // for the whole call.
        const int serial = anySerial(contracts::adjustmentConfig(kind).table.toUtf8().constData(), contract);
        contracts::AdjustmentReviewStore store(db_, session_, kind);
        // The decision is drawn without a look at the document's state, so passing twice or
        // undoing what was never passed is tried as well, also with serial 0 when there is no
        // document.
        switch (decision()) {
        case ReviewDecision::Pass: store.pass(contract, serial, {}); break;
        case ReviewDecision::Reject: store.reject(contract, serial, {}); break;
        case ReviewDecision::Undo: store.undo(contract, serial); break;
        }
    }

    void deleteAdjustment(const QString& contract)
    {
        const AdjustmentKind kind = adjustmentKind();
        contracts::AdjustmentStore store(db_, session_, contracts::adjustmentConfig(kind));
        const int serial = anySerial(contracts::adjustmentConfig(kind).table.toUtf8().constData(), contract);
        // Loaded just before the removal to hand over the current version; with no such document
        // the step does nothing.
        if (const auto doc = store.load(contract, serial))
            store.remove(contract, serial, doc->version);
    }

    void savePayment(const QString& contract)
    {
        contracts::ContractPaymentStore store(db_, session_);
        const bool open = contracts::contractOpen(db_, contract);
        // An open contract takes advances. A settled one takes settlement payments in two draws of
        // three and retention returns in the third.
        const QString kind = open ? contracts::kAdvance : (pick(3) ? contracts::kSettlementPayment : contracts::kRetentionReturn);
        contracts::ContractPayment p = contract_payment_fixtures::payment(kind, amount(open ? 900 : 400), contract);
        // About one save in three tries to re-save a stored payment; 0 means a new one, also when
        // the contract has none yet.
        const int serial = pick(3) == 0 ? anySerial("合同付款表", contract) : 0;
        if (serial > 0) {
            const auto stored = store.load(contract, serial);
            // Only serial and version come from the stored payment. Kind and amount stay as drawn,
            // so an advance made before the settlement may be offered again as a settlement
            // payment.
            p.serial = serial;
            p.version = stored->payment.version;
        }
        if (store.save(p).saved() && kind != contracts::kAdvance)
            ++settlementPayments;
    }

    void decidePayment(const QString& contract)
    {
        contracts::ContractPaymentReviewStore(db_, session_, 1)
            .decide(contract, anySerial("合同付款表", contract), decision(), {});
    }

    void deletePayment(const QString& contract)
    {
        contracts::ContractPaymentStore store(db_, session_);
        const int serial = anySerial("合同付款表", contract);
        if (const auto stored = store.load(contract, serial))
            store.remove(contract, serial, stored->payment.version);
    }

    // Follows the window's path: choose the contract, fill the panel from the choice, change some
    // lines, save. A contract that can't be chosen ends the step.
    void settle(const QString& contract)
    {
        common::Refusal refusal;
        const auto choice = contracts::WorksSettlementStore(db_, session_).choose(contract, &refusal);
        if (!choice)
            return;
        contracts::WorksSettlement s = works_settlement_fixtures::panelOf(*choice, contract);
        for (contracts::WorksSettlementLine& line : s.lines)
            if (pick(2))
                line.actualAmount = amount(3000);
        // Comes after the line amounts are changed and before the typed figure below, which is
        // meant to disagree with the lines.
        works_settlement_fixtures::followLines(s);
        // Whatever save() makes of this figure, brokenRule still requires the stored 合同结算金额 to
        // equal the formula.
        if (pick(4) == 0)
            s.amount = amount(5000);   // a typed figure the formula does not give
        if (s.paymentState == contracts::kSettlementPaid)
            s.paymentWay = QStringLiteral("现金");
        if (contracts::WorksSettlementStore(db_, session_).save(s).saved())
            ++settlements;
    }

    // Of nine calls, on average three try a deletion, four a pass, one a rejection and one an
    // undo: the pass gets half of the decisions outright and a third of the other half.
    void decideOrDeleteSettlement(const QString& contract)
    {
        if (pick(3) == 0) {
            contracts::WorksSettlementStore store(db_, session_);
            if (const auto stored = store.load(contract))
                store.remove(contract, stored->version);
            return;
        }
        // Passes come first: a rejected settlement is only ever deleted.
        contracts::WorksSettlementReviewStore(db_, session_, 1)
            .decide(contract, pick(2) ? ReviewDecision::Pass : decision(), {});
    }

    Db& db_;
    QRandomGenerator random_;
    const common::Session session_ = user();
};

// The rules of the chain over what is stored; empty when they hold.
QString brokenRule(Db& db)
{
    // Sums come from subqueries, not joins, so that several lines and several payments don't
    // multiply each other. Columns 0 to 9 are the settlement's own; 10 is the sum of the lines, 11
    // the settlement payments, 12 the retention returns and 13 the contract's retention. COALESCE
    // turns a sum over no rows into 0.
    const platform::Rows settlements = db.query(QStringLiteral(
        "SELECT s.合同编号, s.合同金额, s.质保金, s.合同变更增项金额, s.合同变更减项金额, s.合同索赔金额, s.合同奖励金额, "
        "s.合同付款金额, s.合同结算金额, s.大写, (SELECT COALESCE(SUM(l.实际金额), 0) FROM 合同明细表 l WHERE l.合同编号 = s.合同编号), "
        "(SELECT COALESCE(SUM(p.金额), 0) FROM 合同付款表 p WHERE p.合同编号 = s.合同编号 AND p.付款类别 = ?), "
        "(SELECT COALESCE(SUM(p.金额), 0) FROM 合同付款表 p WHERE p.合同编号 = s.合同编号 AND p.付款类别 = ?), "
        "(SELECT 质保金 FROM 合同表 c WHERE c.编号 = s.合同编号) FROM 合同结算表 s ORDER BY 1"),
        {contracts::kSettlementPayment, contracts::kRetentionReturn});
    for (int r = 0; r < settlements.size(); ++r) {
        const auto figure = [&](int c) { return settlements.at(r, c).toDouble(); };
        const QString contract = platform::textOf(settlements.at(r, 0));
        const contracts::WorksSettlementSums sums{figure(3), figure(4), figure(5), figure(6), figure(7)};
        if (cents(figure(1)) != cents(figure(10)))
            return contract + QStringLiteral(": 合同金额 is not its lines' sum");
        if (cents(figure(8)) != cents(contracts::worksSettlementAmount(figure(1), figure(2), sums)))
            return contract + QStringLiteral(": 合同结算金额 is not the formula");
        if (platform::textOf(settlements.at(r, 9)) != common::storedAmountInCapitals(figure(8)))
            return contract + QStringLiteral(": 大写 is not the amount's");
        // Claims and decreases can push a settlement below zero; it then allows no payments at
        // all, hence the floor of 0.
        if (cents(figure(11)) > std::max<qint64>(0, cents(figure(8))))
            return contract + QStringLiteral(": settlement payments exceed the settlement");
        if (cents(figure(12)) > cents(figure(13)))
            return contract + QStringLiteral(": retention returns exceed the retention");
    }
    // No settlement payment or retention return without its settlement.
    const int orphans = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同付款表 p WHERE p.付款类别 IN (?, ?) AND NOT EXISTS "
                                                 "(SELECT 1 FROM 合同结算表 s WHERE s.合同编号 = p.合同编号)"),
                                  {contracts::kSettlementPayment, contracts::kRetentionReturn})
                              .toInt();
    // The loop above starts from the settlements, so payments whose settlement is gone would slip
    // past it.
    if (orphans > 0)
        return QStringLiteral("a settlement payment outlived its settlement");
    // One ledger row per effective payment with its amount, and no other.
    const platform::Rows payments = db.query(QStringLiteral("SELECT 合同编号, 机器编号, 金额, COALESCE(状态, 0) FROM 合同付款表"));
    int effective = 0;
    for (int r = 0; r < payments.size(); ++r) {
        const QString number = contracts::paymentLedgerNumber(platform::textOf(payments.at(r, 0)), payments.at(r, 1).toInt());
        const std::vector<common::FundFlowRow> rows = common::ledgerRows(db, number);
        const bool isEffective = payments.at(r, 3).toInt() != 0;
        effective += isEffective ? 1 : 0;
        // An effective payment needs exactly one row; a waiting or rejected one must have none.
        if (int(rows.size()) != (isEffective ? 1 : 0))
            return number + QStringLiteral(": ledger rows do not follow its state");
        // In and out are added so that one check serves receipts as well as payments.
        if (isEffective && cents(rows.front().moneyIn + rows.front().moneyOut) != cents(payments.at(r, 2).toDouble()))
            return number + QStringLiteral(": ledger amount is not the payment's");
    }
    // The loop finds ledger rows only through existing payments. Once each effective payment has
    // its one row, a surplus in this count is a row whose payment was deleted.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表 WHERE 单据编号 LIKE 'GbsFk:%'")).toInt() != effective)
        return QStringLiteral("a contract payment's ledger row stands without its payment");
    return {};
}

} // namespace

class ContractChainTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomWalkKeepsTheRules_data()
    {
        QTest::addColumn<quint32>("seed");
        // The seed is in the row's name, so a failing walk can be run again alone.
        for (quint32 seed : {7u, 1009u, 424242u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void randomWalkKeepsTheRules()
    {
        QFETCH(quint32, seed);
        TestDb t;
        prepareChain(t.db());
        Chain chain(t.db(), seed);
        for (int step = 0; step < 240; ++step) {
            // True at step 0 too, so levels are set before the first document is saved.
            if (step % 60 == 0)
                chain.setLevels();
            chain.step();
            // Checked after each step, so the message names the very step that broke a rule.
            const QString broken = brokenRule(t.db());
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(broken)));
        }
        // The walk reached the settlements and their payments.
        QVERIFY(chain.settlements > 0);
        // Without these two checks a walk whose settlements were all refused would pass while
        // testing little.
        QVERIFY(chain.settlementPayments > 0);
    }

    // Two workstations pay one contract at once, round after round: what
    // is paid in advance never passes the contract's limit.
    void workstationsPayingOneContract()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("several workstations share a PostgreSQL server");
        TestDb t;
        prepareChain(t.db());
        const QString contract = kContracts[1];
        const common::Session s = user();
        const double limit = 3000 * 0.8 - 100;
        for (int round = 0; round < 6; ++round) {
            // The workstations offer 300 and 370 at the same time. Over six rounds that is 4020
            // against a limit of 2300, so later saves must be refused. The save's outcome is
            // ignored for that reason; failures is only expected to hold an empty text for each
            // workstation.
            const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
                contracts::ContractPaymentStore(db, s).save(
                    contract_payment_fixtures::payment(contracts::kAdvance, QString::number(300 + 70 * index), contract));
            });
            QCOMPARE(failures, QStringList({QString(), QString()}));
            const double paid =
                t->scalar(QStringLiteral("SELECT COALESCE(SUM(金额), 0) FROM 合同付款表 WHERE 合同编号 = ?"), {contract}).toDouble();
            QVERIFY2(cents(paid) <= cents(limit), qPrintable(QString::number(paid)));
            QCOMPARE(brokenRule(t.db()), QString());
        }
        // Six payments fit in any mix, as 6 * 370 = 2220 is below 2300; fewer would mean that
        // saves were lost or refused without need.
        QVERIFY(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同付款表")).toInt() >= 6);
    }
};

QUARROW_TEST(ContractChainTest)
#include "contract_chain_test.moc"
