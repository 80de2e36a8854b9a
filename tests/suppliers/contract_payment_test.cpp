/*
 * Runs the store for supplier payments on contracts against a test database, from the first save
 * through review, change and delete. The tests build their own database, fill it with setUp, act
 * through contractStore and then read the tables back as short strings from stateOf and
 * settlementFlags, so one comparison covers review columns, effect, ledger and settlement. The
 * expected amounts all come from the figures setUp writes, so a change there shifts limits in many
 * tests. The last tests let two workstations act at the same moment to check that the store's
 * locking holds.
 */
#include "suppliers/supplier_payment_store.h"

#include "common/store_rights.h"
#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "purchasing/purchase_contract_review_store.h"
#include "common/names.h"
#include "review/review_service.h"
#include "suppliers/settlement_query.h"
#include "supplier_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using platform::Db;
using suppliers::PaymentBook;
using suppliers::ReviewDecision;
using suppliers::SupplierPayment;
using suppliers::SupplierPaymentStore;
namespace fx = supplier_fixtures;

namespace {

// The supplier's name and the settlement's number are also spelled out in the expected ledger
// memos, so changing either constant means changing those strings too.
const QString kSupplier = QStringLiteral("宏达");
const QString kContract = QStringLiteral("GX01");
const QString kSettled = QStringLiteral("GJS240301001");

// Writes a contract that is in effect without any review: not settled, 状态 1, 级别 0. The limit is a
// percentage of the goods received, so 80 lets 80 % of them be paid. Tests that need a waiting,
// rejected or settled contract update the row afterwards.
void addContract(Db& db, const QString& number, const QString& supplier, const QString& site, double limit)
{
    db.exec(QStringLiteral("INSERT INTO 供销合同表(编号, 日期, 工地名称, 乙方, 付款限额, 合同金额, 结算标志, 状态, 级别) "
                           "VALUES (?, '2024-02-01', ?, ?, ?, 50000, 0, 1, 0)"),
            {number, site, supplier, limit});
}

// 宏达 (bulk and sundry) received under GX01 (limit 80 %) unpaid effective
// goods of 1000 + 500 + 250.55 and holds an open payment of 300 on it:
// 1750.55 x 80 % - 300 = 1100.44 may be paid. Paid, pending, zero and
// other-contract receipts count nothing. Settlement GJS240301001 of GX01
// asks 1000, of which 700 are paid.
void setUp(Db& db, int level)
{
    // Two suppliers are needed because GX03 belongs to the second one, which gives a contract that
    // exists but is not the payer's. GX02 is the right supplier's but lies at the other site, for
    // the refusal by site.
    fx::addSupplier(db, 1, kSupplier, QStringLiteral("11000"));
    fx::addSupplier(db, 2, QStringLiteral("远方"), QStringLiteral("10000"));
    addContract(db, kContract, kSupplier, fx::kSite, 80);
    addContract(db, QStringLiteral("GX02"), kSupplier, fx::kOtherSite, 100);
    addContract(db, QStringLiteral("GX03"), QStringLiteral("远方"), fx::kSite, 100);
    const QDate day(2024, 3, 1);
    // The three receipts that count are spread over three tables, so the limit only comes out
    // right when all of them are summed: 1000 + 500 + 250.55 = 1750.55, of which 80 % is 1400.44.
    fx::addGoods(db, QStringLiteral("材料入库表"), kSupplier, 1000, day, QStringLiteral("未付"), fx::kSite, kContract);
    fx::addGoods(db, QStringLiteral("大材直进直出表"), kSupplier, 500, day, QStringLiteral("未付"), fx::kSite, kContract);
    fx::addGoods(db, QStringLiteral("零星材料直进直出表"), kSupplier, 250.55, day, QStringLiteral("未付"), fx::kSite,
                 kContract);
    fx::addGoods(db, QStringLiteral("材料入库表"), kSupplier, 900, day, QStringLiteral("已付"), fx::kSite, kContract);
    fx::addGoods(db, QStringLiteral("零星材料入库表"), kSupplier, 700, day, QStringLiteral("未付"), fx::kSite, kContract,
                 fx::Review::Pending);
    // GX09 has no row in the contract table; its 800 show up in a limit only if receipts were
    // summed by supplier instead of by contract.
    fx::addGoods(db, QStringLiteral("材料入库表"), kSupplier, 800, day, QStringLiteral("未付"), fx::kSite,
                 QStringLiteral("GX09"));
    fx::addPayment(db, QStringLiteral("FK240301001"), kSupplier, 300, fx::kSite, 0, kContract);
    db.exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 合同编号, 结算金额, 付款标志, 状态, 级别) "
                           "VALUES (?, ?, ?, ?, 1000, '未付', 1, 0)"),
            {kSettled, kSupplier, fx::kSite, kContract});
    // The 700 pay the settlement, not the open deliveries, so they leave the 1100.44 for "应付" as
    // it is and bring the settlement's rest to 1000 - 700 = 300.
    db.exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算编号, "
                           "结算标志, 合同编号, 经办人, 状态, 级别) VALUES ('FK240301002', '2024-03-02', ?, '现金', 700, "
                           "'结算付款', ?, ?, 1, ?, '张三', 1, 0)"),
            {kSupplier, fx::kSite, kSettled, kContract});
    // A site without a row in this table has level 0, where a payment takes effect on saving. The
    // function name has to be exactly the one the store looks up, or the tests of levels 1 and 2
    // would run at level 0.
    if (level > 0)
        db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供销(采购)合同付款', ?)"),
                {fx::kSite, level});
}

// Builds a payment as the entry window would hand it over, without number or version, so that save
// treats it as new. To change a stored one, a test fills in both. The amount stays text because
// the store also has to judge input that is no number.
SupplierPayment payment(const QString& paymentClass, const QString& amount, const QString& contract = kContract)
{
    SupplierPayment p;
    p.date = QDate(2024, 3, 20);
    p.supplier = kSupplier;
    p.contract = contract;
    p.way = QStringLiteral("支票");
    p.bank = QStringLiteral("工商银行");
    p.account = QStringLiteral("6222 01");
    p.amount = amount;
    p.paymentClass = paymentClass;
    // Only a settlement payment names a settlement; for the other classes the field stays empty,
    // so they leave the settlement's flags alone.
    if (paymentClass == suppliers::kSettlementPayment)
        p.settlement = kSettled;
    return p;
}

// Same rights and sites as the usual user under another name, so a difference in outcome can come
// only from who made or reviews the payment.
common::Session userNamed(const QString& name)
{
    common::Session s = fx::user();
    s.personName = name;
    return s;
}

SupplierPaymentStore contractStore(Db& db, const common::Session& session)
{
    return SupplierPaymentStore(db, session, PaymentBook::OnContract);
}

// "审核状态/审核状态2/状态/ledger rows"
QString stateOf(Db& db, const QString& number)
{
    // The three columns show how far the review has come and whether the payment counts. At level
    // 0 both review columns read as empty text, which is why a payment booked at once appears as
    // "//1/1".
    const platform::Rows row = db.query(
        QStringLiteral("SELECT 审核状态, 审核状态2, 状态 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {number});
    // Once the payment is deleted its ledger rows are still counted: "gone/0" means both went,
    // while "gone/1" would reveal a ledger row left behind.
    if (row.isEmpty())
        return QStringLiteral("gone/%1").arg(common::ledgerRows(db, number).size());
    return QStringLiteral("%1/%2/%3/%4")
        .arg(platform::textOf(row.at(0, 0)), platform::textOf(row.at(0, 1)), QString::number(row.at(0, 2).toInt()),
             QString::number(common::ledgerRows(db, number).size()));
}

// "付款标志/付款状态 of its payments"
QString settlementFlags(Db& db)
{
    const QString flag = db.scalar(QStringLiteral("SELECT 付款标志 FROM 供应商结算表 WHERE 编号 = ?"), {kSettled}).toString();
    // DISTINCT folds the payments of the settlement into the values that occur. "已付/1" therefore
    // says that all its payments are marked, "未付/0" that none is, and a half-done update would
    // show as "0,1". A null counts as 0.
    const platform::Rows states = db.query(
        QStringLiteral("SELECT DISTINCT COALESCE(付款状态, 0) FROM 供应商帐目明细 WHERE 结算编号 = ? ORDER BY 1"), {kSettled});
    QStringList paid;
    for (int r = 0; r < states.size(); ++r)
        paid << QString::number(states.at(r, 0).toInt());
    return flag + u'/' + paid.join(u',');
}

// Reads the version a change or delete must present. Each successful save makes the earlier one
// stale, so tests fetch it again right before the next write. A payment that is not found gives an
// empty string.
QString versionOf(SupplierPaymentStore& store, const QString& number)
{
    const std::optional<suppliers::ShownPayment> shown = store.shown(number);
    return shown ? shown->payment.version : QString();
}

} // namespace

// Qt Test runs the private slots and feeds a slot named x from the rows of x_data, so the two
// names must be changed together. No test relies on rows left by another, since every one starts
// with a new TestDb and its own setUp.
class ContractPaymentStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new payment by kind and level: its review columns, its ledger row
    // with the memo of its kind, its stored contract facts and the flags of
    // the settlement it pays.
    void saveByKindAndLevel_data()
    {
        // The state column is in the format of stateOf, the flags column in that of
        // settlementFlags, and an empty memo means that no ledger row is expected.
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("flags");
        const QString payMemo = QStringLiteral("供应商宏达付款(支票)");
        const QString settleMemo = QStringLiteral("供应商宏达结算付款(GJS240301001)(支票)");
        QTest::newRow("level 0 payable") << 0 << "应付" << "500" << "//1/1" << payMemo << "未付/0";
        // 5000 is far above the 1100.44 payable on the contract and still goes through, because a
        // prepayment is not bound by the deliveries.
        QTest::newRow("level 0 prepayment") << 0 << "预付" << "5000" << "//1/1" << payMemo << "未付/0";
        // These two rows sit on either side of the boundary: 700 + 300 = 1000 reaches the
        // settlement's amount and marks it paid, 700 + 299 = 999 does not.
        QTest::newRow("level 0 700 + 300 pays the settlement") << 0 << "结算付款" << "300" << "//1/1" << settleMemo
                                                              << "已付/1";
        QTest::newRow("level 0 700 + 299 leaves it open") << 0 << "结算付款" << "299" << "//1/1" << settleMemo << "未付/0";
        QTest::newRow("level 1 payable waits") << 1 << "应付" << "500" << "未审核/未审核/0/0" << "" << "未付/0";
        // The same 300 that complete the settlement at level 0 leave it open here: a waiting
        // payment is not yet effective, so only its pass may mark the settlement.
        QTest::newRow("level 1 settlement pays once passed") << 1 << "结算付款" << "300" << "未审核/未审核/0/0" << ""
                                                             << "未付/0";
        QTest::newRow("level 2 prepayment waits") << 2 << "预付" << "500" << "未审核/未审核/0/0" << "" << "未付/0";
    }
    void saveByKindAndLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, paymentClass);
        QFETCH(QString, amount);
        QFETCH(QString, state);
        QFETCH(QString, memo);
        QFETCH(QString, flags);
        TestDb t;
        setUp(t.db(), level);
        const common::Session session = fx::user();
        const common::SaveOutcome outcome = contractStore(t.db(), session).save(payment(paymentClass, amount));
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        // The level comes back from the store, which took it from the level table for the
        // contract's site; the payment itself never states one.
        QCOMPARE(outcome.level, level);
        QCOMPARE(outcome.number.left(2), QStringLiteral("FK"));
        QCOMPARE(stateOf(t.db(), outcome.number), state);
        const std::vector<common::FundFlowRow> ledger = common::ledgerRows(t.db(), outcome.number);
        // The ternary keeps front() from being called on an empty ledger and turns "no row" into
        // the empty memo of the waiting cases.
        QCOMPARE(ledger.empty() ? QString() : ledger.front().memo, memo);
        if (!ledger.empty()) {
            QCOMPARE(ledger.front().moneyOut, amount.toDouble());
            QCOMPARE(ledger.front().site, fx::kSite);
        }
        QCOMPARE(settlementFlags(t.db()), flags);
        const platform::Rows row = t->query(QStringLiteral("SELECT 级别, 工地名称, 合同编号, 结算标志, 经办人 FROM 供应商帐目明细 "
                                                           "WHERE 工资编号 = ?"),
                                            {outcome.number});
        QCOMPARE(row.at(0, 0).toInt(), level);
        QCOMPARE(row.at(0, 1).toString(), fx::kSite);   // the contract's site
        QCOMPARE(row.at(0, 2).toString(), kContract);
        // 结算标志 is set from the start on a payment that pays a settlement. The undo check meets the
        // same flag on payments that a settlement covers, so the flag alone does not tell the two
        // apart.
        QCOMPARE(row.at(0, 3).toInt(), paymentClass == suppliers::kSettlementPayment ? 1 : 0);
        QCOMPARE(row.at(0, 4).toString(), QStringLiteral("张三"));
    }

    // Changes and deletes: a change after the site's level rose sends the
    // payment back to review and drops its ledger row; a change back to
    // level 0 books it again; a delete drops the row and opens the settlement.
    void changesAndDeletesFollowTheState()
    {
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        SupplierPaymentStore store = contractStore(t.db(), session);
        SupplierPayment p = payment(suppliers::kSettlementPayment, "300");
        p.number = store.save(p).number;
        QCOMPARE(stateOf(t.db(), p.number), QStringLiteral("//1/1"));
        QCOMPARE(settlementFlags(t.db()), QStringLiteral("已付/1"));

        // The level rises after the payment was booked at level 0. The change must therefore read
        // the level anew instead of keeping the one stored with the payment, which would leave it
        // booked without a review.
        t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供销(采购)合同付款', 1)"),
                {fx::kSite});
        // The save before has given the row a version this object does not know yet; without
        // reading it the change would be refused as stale.
        p.version = versionOf(store, p.number);
        p.way = QStringLiteral("现金");
        QVERIFY(store.save(p).saved());
        QCOMPARE(stateOf(t.db(), p.number), QStringLiteral("未审核/未审核/0/0"));
        QCOMPARE(settlementFlags(t.db()), QStringLiteral("未付/0"));

        // Without any level row the site is back at level 0, so the next save books the payment
        // again and the settlement is once more paid in full.
        t->exec(QStringLiteral("DELETE FROM 功能审核级别表"));
        p.version = versionOf(store, p.number);
        QVERIFY(store.save(p).saved());
        // The memo ends in 现金, the way of paying entered with the earlier change, which shows that
        // the ledger row is written afresh and not brought back from the first booking.
        QCOMPARE(common::ledgerRows(t.db(), p.number).front().memo, QStringLiteral("供应商宏达结算付款(GJS240301001)(现金)"));
        QCOMPARE(settlementFlags(t.db()), QStringLiteral("已付/1"));

        // A delete needs the current version just as a change does. Afterwards only the 700
        // remain, so the settlement has to be open again.
        const common::WriteOutcome removed = store.removePayment(p.number, versionOf(store, p.number));
        QVERIFY2(removed.ok, qPrintable(removed.refusal.message));
        QCOMPARE(stateOf(t.db(), p.number), QStringLiteral("gone/0"));
        QCOMPARE(settlementFlags(t.db()), QStringLiteral("未付/0"));
    }

    // What a new payment may be, checked by the store under the contract's
    // lock whatever the window proposed. A contract still waiting for its
    // review may be paid; one its reviewer rejected may not.
    void limitsAndContractChecks_data()
    {
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("contractState");   // "", settled, waiting, rejected
        QTest::addColumn<QString>("refusal");
        // The refusal text has a place for the amount that may still be paid, so the rows check
        // the computed rest as well as the refusal: 1400.44 - 300 = 1100.44 for the deliveries,
        // 1000 - 700 = 300 for the settlement.
        const QString over = SupplierPaymentStore::kOverLimit;
        QTest::newRow("payable up to the limit") << "应付" << "1100.44" << kContract << "" << "";
        QTest::newRow("payable a cent above") << "应付" << "1100.45" << kContract << "" << over.arg("1100.44");
        QTest::newRow("settlement rest") << "结算付款" << "300" << kContract << "" << "";
        QTest::newRow("settlement above its rest") << "结算付款" << "300.01" << kContract << "" << over.arg("300");
        QTest::newRow("prepayment unlimited") << "预付" << "99999" << kContract << "" << "";
        QTest::newRow("prepayment on a settled contract") << "预付" << "10" << kContract << "settled"
                                                          << SupplierPaymentStore::kSettledNoPrepayment;
        // Waiting and rejected contracts both have 状态 0, so the store cannot decide by that column
        // alone; it is the review state that separates the one that may be paid from the one that
        // may not.
        QTest::newRow("prepayment on a contract waiting for its review") << "预付" << "10" << kContract << "waiting"
                                                                         << "";
        QTest::newRow("prepayment on a rejected contract")
            << "预付" << "10" << kContract << "rejected" << SupplierPaymentStore::kRejectedContract.arg(kContract);
        QTest::newRow("another supplier's contract") << "预付" << "10" << "GX03" << ""
                                                     << SupplierPaymentStore::kContractOfOther;
        QTest::newRow("no such contract") << "预付" << "10" << "GX99" << "" << SupplierPaymentStore::kUnknownContract;
        QTest::newRow("zero") << "预付" << "0" << kContract << "" << SupplierPaymentStore::kAmountNotPositive;
        // Text that is no number gets the same refusal as zero, so a mistyped amount is never
        // stored as 0.
        QTest::newRow("no number") << "预付" << "abc" << kContract << "" << SupplierPaymentStore::kAmountNotPositive;
        QTest::newRow("a class outside the list") << "定金" << "10" << kContract << ""
                                                  << SupplierPaymentStore::kUnknownClass;
    }
    void limitsAndContractChecks()
    {
        QFETCH(QString, paymentClass);
        QFETCH(QString, amount);
        QFETCH(QString, contract);
        QFETCH(QString, contractState);
        QFETCH(QString, refusal);
        TestDb t;
        setUp(t.db(), 0);
        // The contract is changed directly in its table, after setUp and before the save, so the
        // payment meets it in that state. An empty contractState leaves it effective and
        // unsettled.
        if (contractState == QStringLiteral("settled"))
            t->exec(QStringLiteral("UPDATE 供销合同表 SET 结算标志 = 1 WHERE 编号 = ?"), {kContract});
        else if (!contractState.isEmpty())
            t->exec(QStringLiteral("UPDATE 供销合同表 SET 审核状态 = ?, 状态 = 0, 级别 = 1 WHERE 编号 = ?"),
                    {contractState == QStringLiteral("waiting") ? review::kNotReviewed : review::kRejected, kContract});
        const common::Session session = fx::user();
        const common::SaveOutcome outcome = contractStore(t.db(), session).save(payment(paymentClass, amount, contract));
        QCOMPARE(outcome.refusal.message, refusal);
        if (contractState == QStringLiteral("rejected"))
            QCOMPARE(outcome.refusal.field, QStringLiteral("contract"));
        if (refusal == SupplierPaymentStore::kUnknownClass)
            QCOMPARE(outcome.refusal.field, QStringLiteral("class"));
        // setUp leaves two payments, so 3 means the new one was stored and 2 that the refusal
        // wrote nothing. At level 0 an accepted payment has its one ledger row at once.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), refusal.isEmpty() ? 3 : 2);
        QCOMPARE(common::ledgerRows(t.db(), outcome.number).size(), size_t(refusal.isEmpty() ? 1 : 0));
    }

    // The entry's contract list leaves out what may not be paid; a search
    // still names every contract of the supplier.
    void theEntryListLeavesRejectedContractsOut()
    {
        TestDb t;
        setUp(t.db(), 0);
        // The first level passed and the second rejected. A check that looked at 审核状态 alone would
        // take this contract for payable.
        t->exec(QStringLiteral("UPDATE 供销合同表 SET 审核状态 = '通过', 审核状态2 = '未通过', 状态 = 0, 级别 = 2 "
                               "WHERE 编号 = ?"),
                {kContract});
        const common::Session session = fx::user();
        SupplierPaymentStore store = contractStore(t.db(), session);
        // GX02 stays in the list although it lies at another site; a site the user may not work
        // for is turned down only when the payment is saved.
        QCOMPARE(store.payableContractsOf(kSupplier), QStringList{QStringLiteral("GX02")});
        QCOMPARE(store.contractsOf(kSupplier), (QStringList{kContract, QStringLiteral("GX02")}));
    }

    // A contract of a site outside the user's: refused, nothing written.
    void aContractOutsideTheUsersSitesIsRefused()
    {
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        // A prepayment of 10 on an unsettled contract of the right supplier passes the other
        // checks, which leaves the site as the reason for the refusal.
        const common::SaveOutcome outcome =
            contractStore(t.db(), session).save(payment(suppliers::kPrepayment, "10", QStringLiteral("GX02")));
        QVERIFY(!outcome.saved());
        QVERIFY(!outcome.refusal.message.isEmpty());
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 2);
    }

    // A change leaves its own amount out of what was paid: an "应付" of
    // 1000 may become 1100.44, not more; a settlement payment changed below
    // its settlement opens it again.
    void aChangeCountsItsOwnAmount()
    {
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        SupplierPaymentStore store = contractStore(t.db(), session);
        SupplierPayment p = payment(suppliers::kPayable, "1000");
        p.number = store.save(p).number;
        p.amount = QStringLiteral("1100.45");
        p.version = versionOf(store, p.number);
        // Had the stored 1000 been counted as paid by others, only 100.44 would be left and the
        // message would name that amount. It names 1100.44, so the payment's own amount was taken
        // out first.
        QCOMPARE(store.save(p).refusal.message, SupplierPaymentStore::kOverLimit.arg("1100.44"));
        p.amount = QStringLiteral("1100.44");
        QVERIFY(store.save(p).saved());
        // The rest comes from sums of binary fractions, so it is compared to within half a cent
        // instead of exactly with 0.
        QVERIFY(qAbs(store.contractPayable(kSupplier, kContract)) < 0.005);

        SupplierPayment s = payment(suppliers::kSettlementPayment, "300");
        s.number = store.save(s).number;
        QCOMPARE(settlementFlags(t.db()), QStringLiteral("已付/1"));
        // 700 + 200 = 900 falls short of the 1000 asked, so the mark that the 300 had earned must
        // go from the settlement and from all its payments.
        s.amount = QStringLiteral("200");
        s.version = versionOf(store, s.number);
        QVERIFY(store.save(s).saved());
        QCOMPARE(settlementFlags(t.db()), QStringLiteral("未付/0"));
    }

    // The decisions of both levels, one action after another ("1P" = pass
    // at level 1, "2R" = reject at level 2, "1U" = undo level 1, ...): the
    // state after the last one and what the last one was told.
    void reviewTransitions_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("lastRefusal");
        const QString changed = review::kStateChangedRefusal;
        QTest::newRow("1: pass books") << 1 << "1P" << "通过/未审核/1/1" << "";
        QTest::newRow("1: reject") << 1 << "1R" << "未通过/未审核/0/0" << "";
        QTest::newRow("1: undo unbooks") << 1 << "1P,1U" << "未审核/未审核/0/0" << "";
        QTest::newRow("1: passed twice") << 1 << "1P,1P" << "通过/未审核/1/1" << changed;
        QTest::newRow("2: first pass waits") << 2 << "1P" << "通过/未审核/0/0" << "";
        // The first level has not decided yet, so a decision of the second finds the wrong state
        // and changes nothing.
        QTest::newRow("2: waiting at 1 cannot pass at 2") << 2 << "2P" << "未审核/未审核/0/0" << changed;
        QTest::newRow("2: second pass books") << 2 << "1P,2P" << "通过/通过/1/1" << "";
        QTest::newRow("2: second reject marks both") << 2 << "1P,2R" << "未通过/未通过/0/0" << "";
        QTest::newRow("2: second undo resets both") << 2 << "1P,2P,2U" << "未审核/未审核/0/0" << "";
        // The levels must be undone from the top down. Undoing the first under a passed second
        // would leave a booked payment whose first review is open; undoing the second resets both.
        QTest::newRow("2: first undo after the second passed")
            << 2 << "1P,2P,1U" << "通过/通过/1/1" << SupplierPaymentStore::kContractSecondLevelPassed;
        QTest::newRow("2: first undo before the second") << 2 << "1P,1U" << "未审核/未审核/0/0" << "";
    }
    void reviewTransitions()
    {
        QFETCH(int, level);
        QFETCH(QString, actions);
        QFETCH(QString, state);
        QFETCH(QString, lastRefusal);
        TestDb t;
        setUp(t.db(), level);
        const common::Session maker = fx::user();
        const QString number = contractStore(t.db(), maker).save(payment(suppliers::kPayable, "500")).number;
        // The reviewer has another name than the maker, so the later check of 审核人 cannot be met by
        // the maker's name.
        const common::Session reviewer = userNamed(QStringLiteral("李四"));
        SupplierPaymentStore store = contractStore(t.db(), reviewer);
        QString told;
        for (const QString& action : actions.split(u',')) {
            // The last letter picks the decision and the first character the level. Every letter
            // other than P and R counts as an undo, so a typing slip in the data would not be
            // reported.
            const ReviewDecision decision = action.endsWith(u'P')   ? ReviewDecision::Pass
                                            : action.endsWith(u'R') ? ReviewDecision::Reject
                                                                    : ReviewDecision::Undo;
            // Overwritten by each action, so only the last answer is compared; a successful one
            // leaves it empty. A refusal in the middle of a row would show only through the state
            // it led to.
            told = store.reviewPayment(number, action.left(1).toInt(), decision, QStringLiteral("同意")).refusal.message;
        }
        QCOMPARE(told, lastRefusal);
        QCOMPARE(stateOf(t.db(), number), state);
        // "未通过" does not begin with "通过", so rejected payments are skipped here and the reviewer
        // is checked where the first level has passed.
        if (state.startsWith(QStringLiteral("通过")))
            QCOMPARE(t->scalar(QStringLiteral("SELECT 审核人 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {number}).toString(),
                     QStringLiteral("李四"));
    }

    // The undo of a pass a settlement covers is refused, unless the payment
    // pays that settlement; a settlement payment's pass and undo mark and
    // open its settlement.
    void undoGuardsAndSettlementMarks()
    {
        TestDb t;
        setUp(t.db(), 1);
        const common::Session session = fx::user();
        SupplierPaymentStore store = contractStore(t.db(), session);
        const QString payable = store.save(payment(suppliers::kPayable, "500")).number;
        QVERIFY(store.reviewPayment(payable, 1, ReviewDecision::Pass, {}).ok);
        // Sets the flag a covering settlement would leave on the payment, without going through a
        // settlement.
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 结算标志 = 1 WHERE 工资编号 = ?"), {payable});
        QCOMPARE(store.reviewPayment(payable, 1, ReviewDecision::Undo, {}).refusal.message,
                 SupplierPaymentStore::kSettledNoUndo2);
        QCOMPARE(stateOf(t.db(), payable), QStringLiteral("通过/未审核/1/1"));

        // This payment carries 结算标志 as well, from its own save, and its undo below must still
        // work. The guard therefore has to look at the kind of payment too; with the flag alone no
        // settlement payment could ever be undone.
        const QString settling = store.save(payment(suppliers::kSettlementPayment, "300")).number;
        QCOMPARE(settlementFlags(t.db()), QStringLiteral("未付/0"));
        QVERIFY(store.reviewPayment(settling, 1, ReviewDecision::Pass, {}).ok);
        QCOMPARE(settlementFlags(t.db()), QStringLiteral("已付/1"));
        QVERIFY(store.reviewPayment(settling, 1, ReviewDecision::Undo, {}).ok);
        QCOMPARE(stateOf(t.db(), settling), QStringLiteral("未审核/未审核/0/0"));
        QCOMPARE(settlementFlags(t.db()), QStringLiteral("未付/0"));
    }

    // A payment waiting for its review takes its part of what the contract
    // or its settlement leaves to pay as soon as it is saved: a second one
    // is not offered it again (the settlement as the picker proposes it),
    // nor saved over it; rejected, it pays nothing and its part is free
    // again.
    void aWaitingPaymentIsNotOfferedAgain_data()
    {
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<double>("left");   // 1100.44 of the deliveries, 300 of the settlement
        QTest::newRow("payable") << "应付" << 1100.44;
        QTest::newRow("settlement payment") << "结算付款" << 300.0;
    }
    void aWaitingPaymentIsNotOfferedAgain()
    {
        QFETCH(QString, paymentClass);
        QFETCH(double, left);
        TestDb t;
        setUp(t.db(), 1);
        const common::Session session = fx::user();
        SupplierPaymentStore store = contractStore(t.db(), session);
        // Asks for the rest the way each kind is proposed: from the deliveries for "应付", through
        // the settlement list and its pick otherwise. A pick that is refused gives -1, which
        // cannot be mistaken for a rest of 0.
        const auto offered = [&] {
            if (paymentClass == suppliers::kPayable)
                return store.contractPayable(kSupplier, kContract);
            const std::vector<suppliers::ListedSettlement> listed =
                suppliers::listSettlements(t.db(), session, {fx::kSite, kSupplier, kContract, {}, {}});
            const suppliers::SettlementToPay pick =
                suppliers::pickToPay(t.db(), names::settle_query_mode::kContractPayment, listed.at(0), {kSupplier, kContract});
            return pick.refusal ? -1.0 : pick.rest.toDouble();
        };
        const SupplierPayment entered = payment(paymentClass, common::plainNumber(left));
        QCOMPARE(offered(), left);
        // The entered payment is not stored yet, so the amount allowed for it must equal what is
        // offered to anyone.
        QCOMPARE(*store.allowedAmount(entered), left);
        const QString first = store.save(entered).number;
        QVERIFY(!first.isEmpty());
        QCOMPARE(stateOf(t.db(), first), QStringLiteral("未审核/未审核/0/0"));
        // QCOMPARE compares doubles relative to their size, so against 0.0 only an exact zero
        // passes; a tiny remainder from the subtraction would fail here.
        QCOMPARE(offered(), 0.0);
        QCOMPARE(*store.allowedAmount(entered), 0.0);
        QCOMPARE(store.save(payment(paymentClass, "0.01")).refusal.message, SupplierPaymentStore::kOverLimit.arg(0));

        // The rejected payment keeps its row but frees its part, so the same amount is offered and
        // can be saved a second time.
        QVERIFY(store.reviewPayment(first, 1, ReviewDecision::Reject, {}).ok);
        QCOMPARE(offered(), left);
        QVERIFY(store.save(entered).saved());
    }

    // The contract's settlement asks 1000, of which 700 are paid: two
    // waiting payments of the 300 left (the second saved while the
    // settlement asked more for a while) and the pass of the second is
    // refused with the save's message.
    void aPassChecksWhatIsLeftOfTheSettlement()
    {
        TestDb t;
        setUp(t.db(), 1);
        const common::Session session = fx::user();
        SupplierPaymentStore store = contractStore(t.db(), session);
        const QString first = store.save(payment(suppliers::kSettlementPayment, "300")).number;
        // Raising the settlement to 1300 leaves 1300 - 700 - 300 = 300, just enough for the second
        // payment. Once it is back at 1000, two waiting payments claim the same 300.
        t->exec(QStringLiteral("UPDATE 供应商结算表 SET 结算金额 = 1300 WHERE 编号 = ?"), {kSettled});
        const QString second = store.save(payment(suppliers::kSettlementPayment, "300")).number;
        t->exec(QStringLiteral("UPDATE 供应商结算表 SET 结算金额 = 1000 WHERE 编号 = ?"), {kSettled});
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // This pass succeeds although the second payment is still waiting. Unlike a save, a pass
        // must count only effective payments as taken, or two waiting payments would block each
        // other and neither could ever be passed.
        QVERIFY(store.reviewPayment(first, 1, ReviewDecision::Pass, {}).ok);
        const common::WriteOutcome over = store.reviewPayment(second, 1, ReviewDecision::Pass, {});
        QCOMPARE(over.refusal.message, SupplierPaymentStore::kOverLimit.arg(0));
        QCOMPARE(stateOf(t.db(), first), QStringLiteral("通过/未审核/1/1"));
        QCOMPARE(stateOf(t.db(), second), QStringLiteral("未审核/未审核/0/0"));
        // 700 + 300: had the second pass gone through as well, the settlement would have been paid
        // 1300.
        QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 结算编号 = ? AND 状态 = 1"), {kSettled})
                     .toDouble(),
                 1000.0);
    }

    // A prepayment saved while its contract waited for its review, the
    // contract then turned down: the pass is refused as the save would
    // refuse it, naming the contract, and books nothing.
    void aPaymentOnARejectedContractIsNotPassed()
    {
        TestDb t;
        setUp(t.db(), 1);
        const QString waiting = QStringLiteral("GX04");
        // No goods were received under this contract, so it leaves nothing payable for "应付"; a
        // prepayment has no such limit and can be saved on it.
        addContract(t.db(), waiting, kSupplier, fx::kSite, 100);
        t->exec(QStringLiteral("UPDATE 供销合同表 SET 审核状态 = '未审核', 审核状态2 = '未审核', 状态 = 0, 级别 = 1 "
                               "WHERE 编号 = ?"),
                {waiting});
        const common::Session session = fx::user();
        SupplierPaymentStore store = contractStore(t.db(), session);
        const QString prepaid = store.save(payment(suppliers::kPrepayment, "100", waiting)).number;
        QVERIFY(!prepaid.isEmpty());
        // The contract is turned down through its own review store, so the payment's check is
        // tested against the state a real rejection writes, not one set by hand.
        const common::WriteOutcome turnedDown =
            purchasing::PurchaseContractReviewStore(t.db(), session, 1).decide(waiting, ReviewDecision::Reject, {});
        QVERIFY2(turnedDown.ok, qPrintable(turnedDown.refusal.message));
        const common::WriteOutcome passed = store.reviewPayment(prepaid, 1, ReviewDecision::Pass, {});
        QCOMPARE(passed.refusal.message, SupplierPaymentStore::kRejectedContract.arg(waiting));
        QCOMPARE(stateOf(t.db(), prepaid), QStringLiteral("未审核/未审核/0/0"));
        QCOMPARE(store.save(payment(suppliers::kPrepayment, "100", waiting)).refusal.message,
                 SupplierPaymentStore::kRejectedContract.arg(waiting));
    }

    // Who may save and delete a stored payment: its maker or the superuser,
    // while no level passed it and no settlement covers it; and the rights
    // of the function table.
    void rights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("stateOfPayment");   // level0, waiting, passed, settled
        QTest::addColumn<bool>("allowed");
        for (const char* user : {"张三", "李四", "Velkan"}) {
            for (const char* stateName : {"level0", "waiting", "passed", "settled"}) {
                // Only the second user is neither the maker nor the superuser, so all four of his
                // rows expect a refusal.
                const bool maker = QString::fromUtf8(user) != QStringLiteral("李四");
                // A level 0 payment is already booked but may still be changed: what closes a
                // payment is a level's pass or a settlement, not its being in effect.
                const bool open = QByteArray(stateName) == "level0" || QByteArray(stateName) == "waiting";
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromUtf8(user), QString::fromUtf8(stateName))))
                    << QString::fromUtf8(user) << QString::fromUtf8(stateName) << (maker && open);
            }
        }
    }
    void rights()
    {
        QFETCH(QString, user);
        QFETCH(QString, stateOfPayment);
        QFETCH(bool, allowed);
        TestDb t;
        setUp(t.db(), stateOfPayment == QStringLiteral("level0") ? 0 : 1);
        const common::Session maker = fx::user();
        const QString number = contractStore(t.db(), maker).save(payment(suppliers::kPrepayment, "50")).number;
        if (stateOfPayment == QStringLiteral("passed"))
            QVERIFY(contractStore(t.db(), maker).reviewPayment(number, 1, ReviewDecision::Pass, {}).ok);
        if (stateOfPayment == QStringLiteral("settled"))
            t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 结算标志 = 1 WHERE 工资编号 = ?"), {number});
        const common::Session session = userNamed(user);
        SupplierPaymentStore store = contractStore(t.db(), session);
        // Another user may still see the payment; only changing and deleting it are reserved.
        const std::optional<suppliers::ShownPayment> shown = store.shown(number);
        QVERIFY(shown);
        // The answer given for the screen and the store's own refusals below must agree, or a
        // window could offer a change that the save then turns down.
        QCOMPARE(suppliers::mayChange(*shown, session), allowed);
        SupplierPayment p = shown->payment;
        p.amount = QStringLiteral("60");
        QCOMPARE(store.save(p).saved(), allowed);
        // The version is read again because an allowed save has just replaced it. With the old one
        // the delete would be refused as stale, whoever asks.
        QCOMPARE(store.removePayment(number, versionOf(store, number)).ok, allowed);
    }

    // The store itself refuses a user without the function's right, whatever a window has enabled.
    // The payment is saved while both rights are still there, because the review part needs one
    // that waits.
    void theFunctionRightsAreTheStores()
    {
        TestDb t;
        setUp(t.db(), 1);
        common::Session session = fx::user();
        const QString number = contractStore(t.db(), session).save(payment(suppliers::kPrepayment, "50")).number;
        session.functionList[60] = u'0';    // 供销(采购)合同付款管理
        session.functionList[134] = u'0';   // its first review level
        SupplierPaymentStore store = contractStore(t.db(), session);
        QCOMPARE(store.save(payment(suppliers::kPrepayment, "50")).refusal.message,
                 common::rightRefusalText(t.db(), common::rights::kContractPayment.registerFunction));
        QCOMPARE(store.reviewPayment(number, 1, ReviewDecision::Pass, {}).refusal.message,
                 common::rightRefusalText(t.db(), common::rights::kContractPayment.reviewFunction1));
        QCOMPARE(stateOf(t.db(), number), QStringLiteral("未审核/未审核/0/0"));
    }

    // Two workstations paying on one contract at once: numbers of their own;
    // the limit read under the contract's lock, so the second of two that
    // together pass it is refused; a change from a stale screen is refused.
    void workstationsPayingOnOneContractAtOnce()
    {
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        QMutex mutex;
        QStringList outcomes;
        // Both workstations pay the same amount, each through its own connection. The mutex guards
        // the shared list, and the list is sorted because either of them may finish first.
        const auto payAtOnce = [&](const char* amount) {
            outcomes.clear();
            const QStringList failures = runWorkstations(t, 2, [&](Db& db, int) {
                const common::SaveOutcome outcome = contractStore(db, session).save(payment(suppliers::kPayable, amount));
                QMutexLocker lock(&mutex);
                outcomes << (outcome.saved() ? outcome.number : outcome.refusal.message);
            });
            QCOMPARE(failures, QStringList({QString(), QString()}));
            outcomes.sort();
        };
        // 1100.44 - 500 - 500 = 100.44, so both fit. They must not receive the same number
        // although they ask for one at the same time.
        payAtOnce("500");
        QVERIFY(outcomes.at(0).startsWith(QStringLiteral("FK")) && outcomes.at(1).startsWith(QStringLiteral("FK")));
        QVERIFY(outcomes.at(0) != outcomes.at(1));
        // Either 60 fits into the 100.44 left, but both together need 120. The one that gets the
        // lock second must see the first one's payment and be told 40.44; without the lock both
        // could read 100.44 and be saved.
        payAtOnce("60");
        QVERIFY2(outcomes.filter(SupplierPaymentStore::kOverLimit.arg("40.44")).size() == 1, qPrintable(outcomes.join(u'|')));
        // 300 from setUp + 2 x 500 + 60 = 1360: the refused payment is not among them.
        QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 付款类别 = '应付'")).toDouble(), 1360.0);

        SupplierPaymentStore store = contractStore(t.db(), session);
        SupplierPayment p = payment(suppliers::kPrepayment, "10");
        p.number = store.save(p).number;
        p.version = versionOf(store, p.number);
        // Both copies hold the same version, like two screens opened on one payment. The first
        // save uses that version up, so the second is refused and does not overwrite the 20.
        SupplierPayment other = p;
        other.amount = QStringLiteral("20");
        QVERIFY(store.save(other).saved());
        QCOMPARE(store.save(p).refusal.message, common::kStaleDocument);
    }

    // Two reviewers pass the same payment at once: one pass, one ledger row.
    void twoReviewersPassingAtOnceBookOnce()
    {
        TestDb t;
        setUp(t.db(), 1);
        const common::Session session = fx::user();
        const QString number = contractStore(t.db(), session).save(payment(suppliers::kPayable, "500")).number;
        QMutex mutex;
        QStringList outcomes;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int) {
            const common::WriteOutcome outcome = contractStore(db, session).reviewPayment(number, 1, ReviewDecision::Pass, {});
            QMutexLocker lock(&mutex);
            outcomes << (outcome.ok ? QStringLiteral("passed") : outcome.refusal.message);
        });
        QCOMPARE(failures, QStringList({QString(), QString()}));
        // Which reviewer wins is open, so the answers are sorted before they are compared: exactly
        // one pass, and for the other the message that the state has changed.
        outcomes.sort();
        QCOMPARE(outcomes, QStringList({QStringLiteral("passed"), review::kStateChangedRefusal}));
        // The final 1 is the number of ledger rows; a second booking of the same payment would
        // make it 2.
        QCOMPARE(stateOf(t.db(), number), QStringLiteral("通过/未审核/1/1"));
    }
};

// The test class has Q_OBJECT and is defined in a source file, so its moc file has to be included
// below the class.
QUARROW_TEST(ContractPaymentStoreTest)
#include "contract_payment_test.moc"
