/*
 * Exercises the settlement of purchase contracts against a real test database, from the figures
 * offered to the user through saving, reviewing and deleting. Helpers write the contract, its
 * lines, deliveries and payments directly as SQL rows. shown() then turns the store's own figures
 * into the form a user would submit, and snapshot() flattens the touched rows to text so that
 * states can be compared before and after. Tests change the database between filling the form and
 * saving it to provoke refusals, and two of them queue competing connections on a held row lock to
 * fix who goes first.
 */
#include "purchasing/purchase_contract_settlement_store.h"

#include "common/store_rights.h"
#include "purchasing/purchase_contract_review_store.h"
#include "suppliers/supplier_payment_store.h"

#include "common/write_scope.h"
#include "../suppliers/supplier_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <thread>

using platform::Db;
using review::ReviewDecision;
using purchasing::PurchaseContractSettlement;
using purchasing::PurchaseContractSettlementStore;
namespace fx = supplier_fixtures;

namespace {

const QString kWho = QStringLiteral("宏达");
const QString kContract = QStringLiteral("GXHT240301001");
const QString kOther = QStringLiteral("另一家");

// Adds a contract that is already effective (状态 1, 级别 0) and still open (结算标志 0), so it can be
// settled without going through a review. The site is fixed to fx::kSite; a test needing another
// site inserts its own row.
void addContract(Db& db, const QString& number = kContract, const QString& supplier = kWho)
{
    db.exec(QStringLiteral("INSERT INTO 供销合同表(编号, 乙方, 工地名称, 状态, 级别, 结算标志) VALUES (?, ?, ?, 1, 0, 0)"),
            {number, supplier, fx::kSite});
}

// Lines go to kContract only. Quantity 20 and price 10 are fixed, and the default amount of 200 is
// their product; a caller passing another amount, such as 50, changes the amount alone.
void addLine(Db& db, const QString& category, const QString& name, const QString& spec, double amount = 200)
{
    db.exec(QStringLiteral("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) "
                           "VALUES (?, ?, ?, ?, '吨', 20, 10, ?)"),
            {kContract, category, name, spec, amount});
}

// One delivery line of the contract; the quantity column is 总量 in the bulk
// tables, 数量 in the sundry ones.
void addDelivery(Db& db, const QString& table, const QString& name, const QString& spec, double quantity, double amount,
                 const QString& paid = QStringLiteral("未付"), fx::Review review = fx::Review::Effective,
                 const QString& supplier = kWho)
{
    // Table and column names cannot be bound as parameters, so they are spliced into the text
    // while the values stay bound. fx::reviewValues() must supply exactly the last three
    // placeholders, in the order 审核状态, 状态, 级别.
    const QString quantityColumn = table.startsWith(QStringLiteral("零星")) ? QStringLiteral("数量") : QStringLiteral("总量");
    db.exec(QStringLiteral("INSERT INTO %1(编号, 日期, 姓名, 品名, 规格, %2, 金额, 付款标志, 付款方式, 工地名称, 合同编号, "
                           "审核状态, 状态, 级别) VALUES ('X', '2024-03-02', ?, ?, ?, ?, ?, ?, '现金', ?, ?, ?, ?, ?)")
                .arg(table, quantityColumn),
            QVariantList{supplier, name, spec, quantity, amount, paid, fx::kSite, kContract} + fx::reviewValues(review));
}

// Sets how many review levels a new settlement at this site must pass; at 0 it takes effect as
// soon as it is saved. Call it before settle(), because the level is taken over into the
// settlement at that point.
void setLevel(Db& db, int level)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供销(采购)合同结算', ?)"),
            {fx::kSite, level});
}

// The contract with one bulk and one sundry line; 160 delivered on the
// first (two tables), 30 on the second, and 40 paid on it.
void setUp(Db& db)
{
    fx::addSupplier(db, 1, kWho, QStringLiteral("11000"));
    addContract(db);
    addLine(db, QStringLiteral("大材"), QStringLiteral("钢筋"), QStringLiteral("Φ12"));
    addLine(db, QStringLiteral("零星材料"), QStringLiteral("铁丝"), QStringLiteral("8#"), 50);
    addDelivery(db, QStringLiteral("材料入库表"), QStringLiteral("钢筋"), QStringLiteral("Φ12"), 10, 100);
    addDelivery(db, QStringLiteral("大材直进直出表"), QStringLiteral("钢筋"), QStringLiteral("Φ12"), 5, 60);
    addDelivery(db, QStringLiteral("零星材料入库表"), QStringLiteral("铁丝"), QStringLiteral("8#"), 3, 30);
    // This row was paid before any settlement, so its 10 counts nowhere and settling must leave it
    // alone. The open deliveries come to 100 + 60 + 30 = 190, and the payment of 40 below leaves
    // 150 to settle.
    addDelivery(db, QStringLiteral("零星材料直进直出表"), QStringLiteral("铁丝"), QStringLiteral("8#"), 1, 10,
                QStringLiteral("已付"));
    fx::addPayment(db, QStringLiteral("FK240305001"), kWho, 40, fx::kSite, 0, kContract);
}

// Builds the form as the user would see it at this moment. Anything a test changes afterwards
// makes the form outdated, which the refusal tests rely on. The supplier is fixed to kWho, so only
// that supplier's contracts fit here.
PurchaseContractSettlement shown(PurchaseContractSettlementStore& store, const QString& paidFlag = QStringLiteral("未付"),
                         const QString& contract = kContract)
{
    // The amounts and the open rows come from this one call, so they describe the same state of
    // the database. With the basic set-up it gives actual 190, paid 40 and amount 150.
    const purchasing::PurchaseContractSettlementFigures f = store.figures(kWho, contract);
    PurchaseContractSettlement s;
    s.supplier = kWho;
    s.contract = contract;
    s.actual = QString::number(f.actual);
    s.paid = QString::number(f.paid);
    s.amount = QString::number(f.amount());
    s.paidFlag = paidFlag;
    // A way of payment goes only with 已付. For an unpaid settlement it stays empty, and the
    // snapshots expect it empty in the delivery rows as well.
    s.way = paidFlag == QStringLiteral("已付") ? QStringLiteral("网银") : QString();
    s.bank = QStringLiteral("工行");
    s.account = QStringLiteral("6222");
    // Written without leading zeros on purpose: the snapshots expect it back as 2024-04-05, so
    // each settlement in these tests also covers the short form of a date.
    s.settledOn = QStringLiteral("2024-4-5");
    s.shownOpenRows = f.openRows;
    return s;
}

// Every row a settlement touches, as text: the four delivery tables, the
// payments, the contract and its lines.
QString snapshot(Db& db)
{
    QStringList out;
    for (const char* table : {"材料入库表", "大材直进直出表", "零星材料入库表", "零星材料直进直出表"}) {
        // The order by 行ID matters: without it the database may return updated rows in another
        // order, and two equal states would give different texts.
        const platform::Rows rows = db.query(
            QStringLiteral("SELECT 付款标志, 付款方式, 银行, 银行帐号, 结算标志, 结算日期 FROM %1 ORDER BY 行ID").arg(QString::fromUtf8(table)));
        // A missing date prints as nothing and a NULL flag prints as 0, the same as a stored 0. An
        // untouched paid row therefore reads 已付/现金///0/.
        for (int i = 0; i < rows.size(); ++i)
            out << QStringLiteral("%1/%2/%3/%4/%5/%6")
                       .arg(platform::textOf(rows.at(i, 0)), platform::textOf(rows.at(i, 1)), platform::textOf(rows.at(i, 2)),
                            platform::textOf(rows.at(i, 3)), QString::number(rows.at(i, 4).toInt()),
                            rows.at(i, 5).toDate().toString(Qt::ISODate));
    }
    const platform::Rows payments = db.query(QStringLiteral("SELECT 结算标志, 结算日期 FROM 供应商帐目明细 ORDER BY 行ID"));
    for (int i = 0; i < payments.size(); ++i)
        out << QStringLiteral("付%1/%2").arg(payments.at(i, 0).toInt()).arg(payments.at(i, 1).toDate().toString(Qt::ISODate));
    // Takes the first row without any ordering, so the result means something only while the
    // database holds a single contract. Tests with a second contract do not call snapshot().
    const platform::Rows contract = db.query(QStringLiteral("SELECT 结算标志, 结算日期 FROM 供销合同表"));
    out << QStringLiteral("合同%1/%2").arg(contract.at(0, 0).toInt()).arg(contract.at(0, 1).toDate().toString(Qt::ISODate));
    const platform::Rows lines = db.query(QStringLiteral("SELECT 实际数量, 实际单价, 实际金额 FROM 供销合同明细表 ORDER BY 行ID"));
    for (int i = 0; i < lines.size(); ++i)
        out << QStringLiteral("%1/%2/%3").arg(platform::textOf(lines.at(i, 0)), platform::textOf(lines.at(i, 1)),
                                              platform::textOf(lines.at(i, 2)));
    return out.join(u' ');
}

// Gives first review/reviewer/second review/reviewer/state. A first-level pass by 张三 with the
// second level waiting reads 通过/张三/未审核//0, and a settlement that needs no review reads ////1. The
// number must exist, since row 0 is read unchecked.
QString reviewOf(Db& db, const QString& number)
{
    const platform::Rows r = db.query(QStringLiteral("SELECT 审核状态, 审核人, 审核状态2, 审核人2, 状态 FROM 供应商结算表 WHERE 编号 = ?"),
                                      {number});
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(platform::textOf(r.at(0, 0)), platform::textOf(r.at(0, 1)), platform::textOf(r.at(0, 2)),
             platform::textOf(r.at(0, 3)))
        .arg(r.at(0, 4).toInt());
}

// Waits until `count` connections to the test's database wait for a lock;
// false after 20 s.
bool lockWaiters(Db& db, int count)
{
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // pg_locks covers the whole server, so the waiting processes are narrowed to those
        // connected to this database; otherwise another test run could be counted. A connection
        // waits for one lock at a time, so the row count equals the number of waiting connections.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND pid IN "
                                      "(SELECT pid FROM pg_stat_activity WHERE datname = current_database())")).toInt() >= count)
            return true;
        // The pause keeps the polling from loading the server while the other threads are trying
        // to reach their lock.
        QThread::msleep(20);
    }
    return false;
}

} // namespace

// Each test opens its own TestDb, so no test depends on rows left by another or on the order they
// run in. A slot ending in _data feeds the slot of the same name, which runs once for each row.
class PurchaseContractSettlementStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Line figures: deliveries of each material once, in their category's
    // two tables; paid or pending deliveries left out; deliveries of no
    // line counted in a line of their own.
    void lineFigures()
    {
        TestDb t;
        setUp(t.db());
        addLine(t.db(), QStringLiteral("大材"), QStringLiteral("钢筋"), QStringLiteral("Φ12"));           // the same material again
        addLine(t.db(), QStringLiteral("其它"), QStringLiteral("钢筋"), QStringLiteral("Φ12"));           // no category of deliveries
        // Neither of the next two receipts may count, the first because it waits for review, the
        // second because it is paid. Letting in just one of them would raise the actual total from
        // 215 to 285.
        addDelivery(t.db(), QStringLiteral("材料入库表"), QStringLiteral("钢筋"), QStringLiteral("Φ12"), 7, 70,
                    QStringLiteral("未付"), fx::Review::Pending);
        addDelivery(t.db(), QStringLiteral("材料入库表"), QStringLiteral("钢筋"), QStringLiteral("Φ12"), 7, 70,
                    QStringLiteral("已付"));
        // No contract line names this material, so it has to appear as the fifth line. Its
        // quantity is 0 while its amount is 25, so no unit price can be derived from it.
        addDelivery(t.db(), QStringLiteral("材料入库表"), QStringLiteral("螺纹钢"), QStringLiteral("Φ20"), 0, 25);
        const common::Session session = fx::user();
        PurchaseContractSettlementStore store(t.db(), session);
        const purchasing::PurchaseContractSettlementFigures f = store.figures(kWho, kContract);
        QCOMPARE(int(f.lines.size()), 5);
        // The two bulk tables are added up: 10 + 5 = 15 and 100 + 60 = 160. The price is 160 / 15
        // rounded to two decimals; QCOMPARE would not accept the unrounded 10.666… as 10.67.
        QCOMPARE(f.lines[0].actualQuantity, 15.0);
        QCOMPARE(f.lines[0].actualAmount, 160.0);
        QCOMPARE(f.lines[0].actualPrice, 10.67);
        QCOMPARE(f.lines[1].actualAmount, 30.0);
        QCOMPARE(f.lines[2].actualAmount, 0.0);   // the duplicate takes nothing
        QCOMPARE(f.lines[3].actualAmount, 0.0);
        // Row id 0 marks a line that exists only in the figures and has no row in the contract's
        // line table.
        QCOMPARE(f.lines[4].rowId, qint64(0));
        QCOMPARE(f.lines[4].name, QStringLiteral("螺纹钢"));
        QCOMPARE(f.lines[4].actualAmount, 25.0);
        QVERIFY(!f.lines[4].priced());
        // The contract total adds every contract line, the repeated material included: 200 + 50 +
        // 200 + 200. The delivery without a line adds nothing to it.
        QCOMPARE(f.contractTotal, 650.0);
        // The actual total does include the delivery without a line: 160 + 30 + 25 = 215. Less the
        // payment of 40, that leaves 175.
        QCOMPARE(f.actual, 215.0);
        QCOMPARE(f.paid, 40.0);
        QCOMPARE(f.amount(), 175.0);
    }

    // Settling at level 0 or 2, paid or not: every effect at save, the
    // review columns by level, no ledger row; deleting gives back exactly
    // what every row had, an earlier stamp included.
    void settleAndDeleteRestoresExactly_data()
    {
        // Column names and types must match the QFETCH calls of the test. The review column holds
        // the text reviewOf() gives right after saving.
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("review");
        QTest::newRow("level 0, unpaid") << 0 << false << "////1";
        QTest::newRow("level 0, paid") << 0 << true << "////1";
        // With two levels both review sets start as 未审核 and the state stays 0. The deliveries,
        // payments and contract are nevertheless marked at once, so the snapshot expected below
        // does not depend on the level.
        QTest::newRow("level 2, unpaid") << 2 << false << "未审核//未审核//0";
        QTest::newRow("level 2, paid") << 2 << true << "未审核//未审核//0";
    }
    void settleAndDeleteRestoresExactly()
    {
        QFETCH(int, level);
        QFETCH(bool, paid);
        QFETCH(QString, review);
        TestDb t;
        setUp(t.db());
        setLevel(t.db(), level);
        if (paid)   // nothing left to pay: the payments cover the deliveries
            fx::addPayment(t.db(), QStringLiteral("FK240305002"), kWho, 150, fx::kSite, 0, kContract);
        // Gives the 铁丝 line an earlier quantity and amount and leaves its price unset. Deleting
        // must bring back 1 and 2, which a delete that merely cleared the three columns would fail
        // to do. The snapshot has to come after this statement to hold those values.
        t->exec(QStringLiteral("UPDATE 供销合同明细表 SET 实际数量 = 1, 实际金额 = 2 WHERE 品名 = '铁丝'"));
        const QString before = snapshot(t.db());
        const common::Session session = fx::user();
        PurchaseContractSettlementStore store(t.db(), session);
        const common::SaveOutcome outcome = store.settle(shown(store, paid ? QStringLiteral("已付") : QStringLiteral("未付")));
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        QVERIFY(outcome.number.startsWith(QStringLiteral("GJS")));
        QCOMPARE(outcome.level, level);
        QCOMPARE(reviewOf(t.db(), outcome.number), review);
        const QString way = paid ? QStringLiteral("网银") : QString();
        // The paid case has a second payment of 150, so two payment rows get the settled mark
        // instead of one.
        const QString settledPayments = paid ? QStringLiteral("付1/2024-04-05 付1/2024-04-05") : QStringLiteral("付1/2024-04-05");
        // The three open deliveries become 已付 with the form's way, bank, account and date, whether
        // or not the settlement itself is paid. The fourth was paid earlier and keeps its 现金. The
        // line stamps replace the earlier ones: 15/10.67/160 and 3/10/30.
        QCOMPARE(snapshot(t.db()),
                 QStringLiteral("已付/%1/工行/6222/1/2024-04-05 已付/%1/工行/6222/1/2024-04-05 已付/%1/工行/6222/1/2024-04-05 "
                                "已付/现金///0/ %2 合同1/2024-04-05 15/10.67/160 3/10/30")
                     .arg(way, settledPayments));
        const platform::Rows row = t->query(QStringLiteral("SELECT 入库未付款金额, 已付款金额, 结算金额, 类别, 合同编号 FROM 供应商结算表"));
        // The unpaid receipts are stored in full, before payments are taken off: 190 in both
        // cases. The settled amount is 190 - 40 = 150 when unpaid, and 190 - 40 - 150 = 0 when
        // paid.
        QCOMPARE(row.at(0, 0).toDouble(), 190.0);
        QCOMPARE(row.at(0, 2).toDouble(), paid ? 0.0 : 150.0);
        QVERIFY(row.at(0, 3).isNull());
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 0);

        // The form is filled anew after the first settlement, so it is not outdated. The refusal
        // must come from the contract's settled mark and not from changed figures.
        QCOMPARE(store.settle(shown(store)).refusal.message, PurchaseContractSettlementStore::kSettled);
        const common::WriteOutcome removed = store.remove(outcome.number, store.versionOf(outcome.number));
        QVERIFY2(removed.ok, qPrintable(removed.refusal.message));
        QCOMPARE(snapshot(t.db()), before);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
        // The mark rows keep what the settled rows held before, as the column 原实际金额 shows. They
        // must go together with the settlement once the old values are back.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算标记表")).toInt(), 0);
    }

    // What the store refuses under the contract's lock, and that a refused
    // settle writes nothing. A paid receipt waiting for review stops nothing.
    void settleRefusals_data()
    {
        // The change is either SQL run between filling the form and saving it, or one of the
        // keywords amount, paid and site, which alter the form or the session instead.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // The condition on 付款标志 picks the unpaid pending receipt only, so the paid one added for
        // every case keeps waiting.
        QTest::newRow("receipt passed after the choice")
            << "UPDATE 材料入库表 SET 状态 = 1, 审核状态 = '通过' WHERE 状态 = 0 AND 付款标志 = '未付'"
            << PurchaseContractSettlementStore::kFiguresChanged;
        QTest::newRow("payment waiting") << "UPDATE 供应商帐目明细 SET 状态 = 0, 审核状态 = '未审核', 级别 = 1"
                                         << QStringLiteral("该供应商在付款记录中有未审核的付款单,不能进行结算！");
        QTest::newRow("contract settled elsewhere") << "UPDATE 供销合同表 SET 结算标志 = 1" << PurchaseContractSettlementStore::kSettled;
        // A contract that exists but is not effective gets the same answer as one that is not
        // known.
        QTest::newRow("contract not effective") << "UPDATE 供销合同表 SET 状态 = 0, 级别 = 1, 审核状态 = '未审核'"
                                                << PurchaseContractSettlementStore::kUnknownContract;
        QTest::newRow("amount typed over") << "amount" << PurchaseContractSettlementStore::kAmountNotFigures;
        QTest::newRow("paid with money left") << "paid" << PurchaseContractSettlementStore::kPaidNeedsNothingLeft;
        QTest::newRow("site outside the user's") << "site" << common::kSiteOutOfScope;
    }
    void settleRefusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        TestDb t;
        setUp(t.db());
        addDelivery(t.db(), QStringLiteral("材料入库表"), QStringLiteral("钢筋"), QStringLiteral("Φ12"), 1, 10,
                    QStringLiteral("已付"), fx::Review::Pending);
        common::Session session = fx::user();
        // The store is created before the site case replaces session.sites, so that case depends
        // on the store seeing the change made to the caller's session.
        PurchaseContractSettlementStore store(t.db(), session);
        // Recognises the first case by a piece of its SQL that no other case contains. Rewording
        // that statement means changing this test as well.
        const bool passedAfterChoice = change.contains(QStringLiteral("付款标志 = '未付'"));
        // The pending receipt of 20 must be there before the form is filled. The form then shows
        // 150, and passing the receipt raises what is due to 190 + 20 - 40 = 170, so the form no
        // longer fits.
        if (passedAfterChoice)
            addDelivery(t.db(), QStringLiteral("材料入库表"), QStringLiteral("钢筋"), QStringLiteral("Φ12"), 2, 20,
                        QStringLiteral("未付"), fx::Review::Pending);
        PurchaseContractSettlement s = shown(store);
        if (change == QStringLiteral("amount"))
            s.amount = QStringLiteral("100");
        else if (change == QStringLiteral("paid"))
            s.paidFlag = QStringLiteral("已付"), s.way = QStringLiteral("现金");
        else if (change == QStringLiteral("site"))
            session.sites = {fx::kOtherSite};
        else
            t->exec(change);
        // Taken after the change, so the comparison shows only what settle() did and not what the
        // test altered itself.
        const QString changed = snapshot(t.db());
        QCOMPARE(store.settle(s).refusal.message, message);
        QCOMPARE(snapshot(t.db()), changed);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
    }

    // The entry checks in the window's order, each naming its field.
    void entryChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        using S = PurchaseContractSettlementStore;
        QTest::newRow("no supplier") << "supplier" << "" << S::kNoSupplier;
        // Only an empty supplier is refused; a single space counts as filled in. An empty expected
        // message means that the check passes.
        QTest::newRow("blank supplier passes") << "supplier" << " " << QString();
        QTest::newRow("no amount") << "amount" << "" << S::kNoAmount;
        QTest::newRow("amount abc") << "amount" << "abc" << QStringLiteral("结算金额不是有效的数字，请检查！");
        QTest::newRow("amount with a thousands separator") << "amount" << "1,000"
                                                           << QStringLiteral("结算金额不是有效的数字，请检查！");
        QTest::newRow("no such day") << "date" << "2009-02-30" << S::kBadDate;
        QTest::newRow("short date") << "date" << "2009-2-3" << QString();
        // The limit counts characters and not bytes: 100 of these take 300 bytes in UTF-8 and
        // still pass, while 101 are refused.
        QTest::newRow("remark 100") << "remark" << QString(100, u'字') << QString();
        QTest::newRow("remark 101") << "remark" << QString(101, u'字') << S::kRemarkTooLong;
        QTest::newRow("paid without way") << "way" << "" << S::kNoWay;
    }
    void entryChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // Neither the supplier nor the contract is added here, so the cases that pass also show
        // that check() judges the form alone.
        TestDb t;
        const common::Session session = fx::user();
        PurchaseContractSettlementStore store(t.db(), session);
        // Starts from a form that passes and then replaces one field, so a refusal can only come
        // from that field. A field name not listed in the choice below ends up in the way of
        // payment, so a new field needs its own branch.
        PurchaseContractSettlement s;
        s.supplier = kWho;
        s.contract = kContract;
        s.actual = s.paid = s.amount = QStringLiteral("0");
        s.paidFlag = QStringLiteral("已付");
        s.way = QStringLiteral("现金");
        s.settledOn = QStringLiteral("2024-04-05");
        (field == QStringLiteral("supplier") ? s.supplier
         : field == QStringLiteral("amount") ? s.amount
         : field == QStringLiteral("date")   ? s.settledOn
         : field == QStringLiteral("remark") ? s.remark
                                             : s.way) = value;
        const std::optional<common::Refusal> refusal = store.check(s);
        QCOMPARE(refusal ? refusal->message : QString(), message);
    }

    // Delete: refused while a payment names the settlement, for another
    // maker and once a review passed it.
    void deleteGuards()
    {
        TestDb t;
        setUp(t.db());
        setLevel(t.db(), 1);
        const common::Session session = fx::user();
        PurchaseContractSettlementStore store(t.db(), session);
        // The maker is the logged-in user whatever 经办制单人 held: he, not
        // the name typed, may delete it and gets it back when rejected.
        PurchaseContractSettlement typedMaker = shown(store);
        typedMaker.handler = QStringLiteral("李四");
        const QString number = store.settle(typedMaker).number;
        QVERIFY(!number.isEmpty());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 经办人 FROM 供应商结算表")).toString(), session.personName);
        // This user bears the very name typed as handler. If the typed name had been stored as the
        // maker, the delete below would be allowed.
        common::Session other = fx::user();
        other.personName = QStringLiteral("李四");
        QCOMPARE(PurchaseContractSettlementStore(t.db(), other).remove(number, store.versionOf(number)).refusal.message,
                 PurchaseContractSettlementStore::kNotMaker);
        // From here a payment names the settlement, which blocks deleting it and later undoing its
        // review, but not passing it. The order of the next steps shows each guard separately.
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 结算编号 = ?"), {number});
        QCOMPARE(store.remove(number, store.versionOf(number)).refusal.message, PurchaseContractSettlementStore::kPaidAgainst);
        QCOMPARE(store.decide(number, 1, ReviewDecision::Pass).refusal.message, QString());
        QCOMPARE(store.decide(number, 1, ReviewDecision::Undo).refusal.message, PurchaseContractSettlementStore::kPaidAgainstUndo);
        // The payment is released first, so the next refusal can only come from the passed review.
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 结算编号 = NULL"));
        QCOMPARE(store.remove(number, store.versionOf(number)).refusal.message, review::kFrozenRefusal);
        // The version is read while the settlement is passed. Undoing the review changes it, so
        // deleting with the old version is refused as stale, and the same delete with a fresh
        // version succeeds.
        const QString version = store.versionOf(number);
        QVERIFY(store.decide(number, 1, ReviewDecision::Undo).ok);
        QCOMPARE(store.remove(number, version).refusal.message, common::kStaleDocument);
        QVERIFY(store.remove(number, store.versionOf(number)).ok);
    }

    // Settling marks the contract's lines and deleting gives them back in as
    // many statements for ten lines as for one.
    void settleSendsAFixedNumberWhateverItsLines()
    {
        const common::Session session = fx::user();
        // Gives the number of statements for settling and for deleting, or -1 where one failed.
        // The return type is spelled out because the braced pairs could not be deduced. QVERIFY
        // cannot be used inside, as it returns without a value.
        const auto statements = [&](int lines) -> std::pair<qint64, qint64> {
            TestDb t;
            fx::addSupplier(t.db(), 1, kWho, QStringLiteral("10000"));
            addContract(t.db());
            for (int i = 0; i < lines; ++i) {
                // Each line gets its own specification, from Φ10 upwards, so that each delivery
                // belongs to a different line and ten lines really mean ten to mark.
                const QString spec = QStringLiteral("Φ%1").arg(10 + i);
                addLine(t.db(), QStringLiteral("大材"), QStringLiteral("钢筋"), spec);
                addDelivery(t.db(), QStringLiteral("材料入库表"), QStringLiteral("钢筋"), spec, 10, 100);
            }
            PurchaseContractSettlementStore store(t.db(), session);
            const PurchaseContractSettlement s = shown(store);
            // Counting starts after the form is filled, and for the delete after the version is
            // read, so the store's preparing queries stay out of both numbers.
            const qint64 before = t->statementCount();
            const common::SaveOutcome outcome = store.settle(s);
            if (!outcome.saved()) {
                qWarning("not settled: %s", qPrintable(outcome.refusal.message));
                return {-1, -1};
            }
            const qint64 settling = t->statementCount() - before;
            const QString version = store.versionOf(outcome.number);
            const qint64 beforeDelete = t->statementCount();
            const bool deleted = store.remove(outcome.number, version).ok;
            return {settling, deleted ? t->statementCount() - beforeDelete : -1};
        };
        // Without this check two failed runs would both give -1 and compare as equal.
        const auto one = statements(1);
        QVERIFY(one.first > 0 && one.second > 0);
        QCOMPARE(statements(10), one);
    }

    // The contracts offered to settle: open, effective and at the user's sites.
    void openContractsKeepToTheUsersSites()
    {
        TestDb t;
        setUp(t.db());
        const QString elsewhere = QStringLiteral("GXHT240301002");
        // Written out because addContract() knows only one site. Apart from number and site the
        // row equals the first contract, so the site alone decides whether it is offered.
        t->exec(QStringLiteral("INSERT INTO 供销合同表(编号, 乙方, 工地名称, 状态, 级别, 结算标志) VALUES (?, ?, ?, 1, 0, 0)"),
                {elsewhere, kWho, fx::kOtherSite});
        QCOMPARE(PurchaseContractSettlementStore(t.db(), fx::user()).openContracts(kWho), QStringList{kContract});
        common::Session both = fx::user();
        both.sites = {fx::kSite, fx::kOtherSite};
        QCOMPARE(PurchaseContractSettlementStore(t.db(), both).openContracts(kWho), QStringList({kContract, elsewhere}));
    }

    // The maker is the user who settles, whatever 经办制单人 says: the one
    // typed there may not delete it, the user may.
    void typedMakerIsIgnored()
    {
        TestDb t;
        setUp(t.db());
        const common::Session session = fx::user();
        PurchaseContractSettlementStore store(t.db(), session);
        PurchaseContractSettlement s = shown(store);
        s.handler = QStringLiteral("李四");
        const QString number = store.settle(s).number;
        QVERIFY(!number.isEmpty());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 经办人 FROM 供应商结算表 WHERE 编号 = ?"), {number}).toString(),
                 session.personName);
        common::Session typed = fx::user();
        typed.personName = QStringLiteral("李四");
        QCOMPARE(PurchaseContractSettlementStore(t.db(), typed).remove(number, store.versionOf(number)).refusal.message,
                 PurchaseContractSettlementStore::kNotMaker);
        QVERIFY(store.remove(number, store.versionOf(number)).ok);
    }

    // A statement failing midway leaves every row as it was.
    void failureMidwayLeavesNothing()
    {
        TestDb t;
        setUp(t.db());
        const QString before = snapshot(t.db());
        // Makes the write of the old line values fail while the rest of the schema is intact.
        // snapshot() does not read this table, so the comparison still works. settle() is expected
        // to report the failure as an unsaved outcome, not to throw.
        t->exec(QStringLiteral("ALTER TABLE 供应商结算标记表 DROP COLUMN 原实际金额"));
        const common::Session session = fx::user();
        PurchaseContractSettlementStore store(t.db(), session);
        const common::SaveOutcome outcome = store.settle(shown(store));
        QVERIFY(!outcome.saved());
        QCOMPARE(snapshot(t.db()), before);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
    }

    // Both review levels: a level-1 pass makes it effective; at level 2 the
    // second pass does, the first level's undo is refused after it, a
    // second-level rejection writes both sets and its undo clears both.
    void reviewTransitions()
    {
        TestDb t;
        setUp(t.db());
        setLevel(t.db(), 2);
        const common::Session session = fx::user();
        PurchaseContractSettlementStore store(t.db(), session);
        const QString number = store.settle(shown(store)).number;
        // Taken after settling, so it holds the settled marks that the reviews must leave alone.
        const QString touched = snapshot(t.db());
        QVERIFY(store.decide(number, 1, ReviewDecision::Pass).ok);
        QCOMPARE(reviewOf(t.db(), number), QStringLiteral("通过/张三/未审核//0"));
        QVERIFY(store.decide(number, 2, ReviewDecision::Pass).ok);
        QCOMPARE(reviewOf(t.db(), number), QStringLiteral("通过/张三/通过/张三/1"));
        QCOMPARE(store.decide(number, 1, ReviewDecision::Undo).refusal.message, PurchaseContractSettlementStore::kSecondLevelPassed);
        // Undoing the second level clears the first as well, which is why the first level has to
        // pass again before the rejection can be tried.
        QVERIFY(store.decide(number, 2, ReviewDecision::Undo).ok);
        QCOMPARE(reviewOf(t.db(), number), QStringLiteral("未审核//未审核//0"));
        QVERIFY(store.decide(number, 1, ReviewDecision::Pass).ok);
        // Rejecting at the second level also overwrites the first level's pass: both sets read 未通过
        // and the state stays 0.
        QVERIFY(store.decide(number, 2, ReviewDecision::Reject, QStringLiteral("价格不对")).ok);
        QCOMPARE(reviewOf(t.db(), number), QStringLiteral("未通过/张三/未通过/张三/0"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 审核意见 FROM 供应商结算表")).toString(), QStringLiteral("价格不对"));
        QCOMPARE(snapshot(t.db()), touched);   // the reviews touch the settlement row only
        common::Session stranger = fx::user();
        // A function list of zeros grants nothing, so the undo must be refused for the missing
        // second-level right, even though the settlement is in a state with something to undo.
        stranger.functionList = QString(200, u'0');
        QCOMPARE(PurchaseContractSettlementStore(t.db(), stranger).decide(number, 2, ReviewDecision::Undo).refusal.message,
                 common::rightRefusalText(t.db(), common::rights::kContractSettlement.reviewFunction2));
    }

    // A reviewer undoes the contract's review while another workstation
    // settles it: whichever goes first, a settled contract stays reviewed.
    // A third connection holds the contract's row so that both are queued,
    // the settlement first.
    void undoRacingASettlementNeverLeavesItUnreviewed()
    {
        // The queueing below needs row locks taken with FOR UPDATE and the pg_locks view.
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("several workstations share a PostgreSQL server");
        TestDb t;
        setUp(t.db());
        // Gives the contract a passed first-level review, since the undo needs something to take
        // back. The form is filled only after this, while no lock is held yet.
        t->exec(QStringLiteral("UPDATE 供销合同表 SET 级别 = 1, 审核状态 = '通过', 审核人 = '李四', 状态 = 1"));
        const common::Session session = fx::user();
        PurchaseContractSettlementStore store(t.db(), session);
        const PurchaseContractSettlement panel = shown(store);

        std::unique_ptr<Db> holder = t.connect();
        // Held by pointer so that the transaction can be ended in the middle of the test. The row
        // stays locked until the commit below.
        auto hold = std::make_unique<platform::Transaction>(*holder);
        holder->query(QStringLiteral("SELECT 1 FROM 供销合同表 WHERE 编号 = ? FOR UPDATE"), {kContract});
        QString settled, undone;
        // Each thread opens a connection of its own and writes its own string. The strings are
        // read only after both joins, so they need no mutex.
        std::thread settling([&] {
            std::unique_ptr<Db> db = t.connect();
            const common::SaveOutcome outcome = PurchaseContractSettlementStore(*db, session).settle(panel);
            settled = outcome.saved() ? QStringLiteral("settled") : outcome.refusal.message;
        });
        // The undo starts only once the settlement is seen waiting. Starting both threads together
        // would leave the order to chance.
        const bool settlementWaits = lockWaiters(t.db(), 1);
        std::thread undoing([&] {
            std::unique_ptr<Db> db = t.connect();
            const common::WriteOutcome outcome =
                purchasing::PurchaseContractReviewStore(*db, session, 1).decide(kContract, ReviewDecision::Undo, {});
            undone = outcome.ok ? QStringLiteral("undone") : outcome.refusal.message;
        });
        const bool bothWait = lockWaiters(t.db(), 2);
        // Lets both go on: the settlement gets the row first, and the undo then finds the contract
        // settled.
        hold->commit();
        hold.reset();
        settling.join();
        undoing.join();
        // Checked only after the joins, because QVERIFY leaves the function on failure and
        // destroying a thread that was not joined ends the whole program.
        QVERIFY(settlementWaits && bothWait);
        QCOMPARE(settled, QStringLiteral("settled"));
        QCOMPARE(undone, purchasing::kContractSettledUndoRefusal);
        const platform::Rows contract = t->query(QStringLiteral("SELECT 结算标志, 审核状态, 状态 FROM 供销合同表"));
        QCOMPARE(contract.at(0, 0).toInt(), 1);
        QCOMPARE(platform::textOf(contract.at(0, 1)), review::kPassed);
        QCOMPARE(contract.at(0, 2).toInt(), 1);
    }

    // A reviewer undoes a payment the settlement is counting: the undo waits
    // for the settlement and is then refused, so the settlement never counts
    // a payment that is no longer paid. A third connection holds the
    // payment's row so that both are queued, the settlement first.
    void paymentUndoRacingASettlementIsRefused()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("several workstations share a PostgreSQL server");
        TestDb t;
        setUp(t.db());
        const QString payment = QStringLiteral("FK240305001");
        // Gives the payment a passed review to undo. It stays effective, so the form below still
        // counts its 40.
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 级别 = 1, 审核状态 = '通过', 审核人 = '李四', 状态 = 1"));
        const common::Session session = fx::user();
        PurchaseContractSettlementStore store(t.db(), session);
        const PurchaseContractSettlement panel = shown(store);

        std::unique_ptr<Db> holder = t.connect();
        auto hold = std::make_unique<platform::Transaction>(*holder);
        // Locks the payment and not the contract, so the settlement stalls where it needs the
        // payment's row. The undo then queues behind it for the same row.
        holder->query(QStringLiteral("SELECT 1 FROM 供应商帐目明细 WHERE 工资编号 = ? FOR UPDATE"), {payment});
        QString settled, undone;
        std::thread settling([&] {
            std::unique_ptr<Db> db = t.connect();
            const common::SaveOutcome outcome = PurchaseContractSettlementStore(*db, session).settle(panel);
            settled = outcome.saved() ? QStringLiteral("settled") : outcome.refusal.message;
        });
        const bool settlementWaits = lockWaiters(t.db(), 1);
        std::thread undoing([&] {
            std::unique_ptr<Db> db = t.connect();
            const common::WriteOutcome outcome = suppliers::SupplierPaymentStore(*db, session, suppliers::PaymentBook::OnContract)
                                                     .reviewPayment(payment, 1, ReviewDecision::Undo, {});
            undone = outcome.ok ? QStringLiteral("undone") : outcome.refusal.message;
        });
        const bool bothWait = lockWaiters(t.db(), 2);
        // Once released, the settlement marks the payment as settled and commits. The undo then
        // sees that mark and must be refused, leaving the payment passed and effective.
        hold->commit();
        hold.reset();
        settling.join();
        undoing.join();
        QVERIFY(settlementWaits && bothWait);
        QCOMPARE(settled, QStringLiteral("settled"));
        QCOMPARE(undone, suppliers::SupplierPaymentStore::kSettledNoUndo2);
        const platform::Rows row = t->query(QStringLiteral("SELECT 状态, 审核状态, 结算标志 FROM 供应商帐目明细"));
        QCOMPARE(row.at(0, 0).toInt(), 1);
        QCOMPARE(platform::textOf(row.at(0, 1)), review::kPassed);
        QCOMPARE(row.at(0, 2).toInt(), 1);
    }

    // Two workstations settle one contract at once: one wins. Two
    // contracts settled at once get numbers of their own.
    void workstationsSettlingAtOnce()
    {
        TestDb t;
        setUp(t.db());
        const QString second = QStringLiteral("GXHT240301002");
        addContract(t.db(), second);
        // The second contract has a line but no deliveries or payments, so its figures are all
        // zero; it is still expected to settle. addLine() cannot be used, since it writes to the
        // first contract.
        t->exec(QStringLiteral("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格) VALUES (?, '大材', '钢筋', 'Φ12')"), {second});
        const common::Session session = fx::user();
        PurchaseContractSettlementStore store(t.db(), session);
        QMutex mutex;
        QStringList outcomes;
        // Runs both settlements on separate connections and collects either the number or the
        // refusal. A failing QCOMPARE in here leaves only the lambda, so the counts checked after
        // each call are needed too.
        const auto settleAtOnce = [&](const PurchaseContractSettlement& a, const PurchaseContractSettlement& b) {
            outcomes.clear();
            const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
                const common::SaveOutcome outcome = PurchaseContractSettlementStore(db, session).settle(index == 0 ? a : b);
                // Both workstation threads append to the same list, so the append has to be
                // locked.
                QMutexLocker lock(&mutex);
                outcomes << (outcome.saved() ? outcome.number : outcome.refusal.message);
            });
            QCOMPARE(failures, QStringList({QString(), QString()}));
            // Which workstation finishes first varies from run to run; sorting makes the list
            // independent of that.
            outcomes.sort();
        };
        // Both workstations submit this same form, filled while the contract was open. The loser
        // must therefore be stopped by the settled mark found at saving, not by anything in its
        // form.
        const PurchaseContractSettlement first = shown(store);
        settleAtOnce(first, first);
        QCOMPARE(outcomes.filter(QStringLiteral("GJS")).size(), 1);
        QCOMPARE(outcomes.filter(PurchaseContractSettlementStore::kSettled).size(), 1);

        // Two reviewers pass the waiting settlement at once: one pass.
        const QString number = outcomes.filter(QStringLiteral("GJS")).constFirst();
        // Puts the settlement by hand into the state of one waiting at its first and only level,
        // so that two reviewers can compete for it.
        t->exec(QStringLiteral("UPDATE 供应商结算表 SET 级别 = 1, 状态 = 0, 审核状态 = '未审核'"));
        QStringList decisions;
        const QStringList reviewFailures = runWorkstations(t, 2, [&](Db& db, int) {
            const common::WriteOutcome outcome = PurchaseContractSettlementStore(db, session).decide(number, 1, ReviewDecision::Pass);
            QMutexLocker lock(&mutex);
            decisions << (outcome.ok ? QStringLiteral("passed") : outcome.refusal.message);
        });
        QCOMPARE(reviewFailures, QStringList({QString(), QString()}));
        decisions.sort();
        QCOMPARE(decisions, QStringList({QStringLiteral("passed"), review::kStateChangedRefusal}));
        // A passed settlement cannot be deleted, so the undo comes first. The delete reopens the
        // first contract, which the next round settles again.
        QVERIFY(store.decide(number, 1, ReviewDecision::Undo).ok);
        QVERIFY(store.remove(number, store.versionOf(number)).ok);
        settleAtOnce(shown(store), shown(store, QStringLiteral("未付"), second));
        QCOMPARE(outcomes.filter(QStringLiteral("GJS")).size(), 2);
        // Both settlements succeed here, so distinct numbers show that two savings at the same
        // time do not take the same next number.
        QVERIFY(outcomes.at(0) != outcomes.at(1));
    }
};

QUARROW_TEST(PurchaseContractSettlementStoreTest)
#include "purchase_contract_settlement_test.moc"
