/*
 * Tests how FixedAssetStore saves, changes and removes purchases, and what it keeps in step with
 * them: the money ledger, supplier payments, settlements and stays. A typical test saves a fixture
 * purchase, changes it through resave or a copy of its own, and then compares both the refusal and
 * the stored rows, since a refused step must leave nothing behind. A change has to carry the
 * version last read, so tests that save several times read it again in between. The last tests
 * cover numbering by several workstations at once and the voucher tables.
 */
#include "assets/fixed_asset_store.h"

#include "asset_fixtures.h"
#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "materials/owed_amounts.h"
#include "supplier_payments.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QSet>
#include <QTest>

using assets::FixedAssetStore;
using assets::Purchase;
using platform::Db;
namespace fx = asset_fixtures;

namespace {

// For tests where the number of ledger rows is the point; a purchase without any gives 0.
int purchaseLedgerRows(Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表 WHERE 单据编号 = ?"), {number}).toInt();
}

// Saves the purchase again as listed, changed by `change`.
common::SaveOutcome resave(FixedAssetStore& store, const QString& number, const std::function<void(Purchase&)>& change)
{
    for (const assets::ListedPurchase& l : store.purchases())
        if (l.purchase.number == number) {
            // The listed purchase brings its current number and version, so the save counts as a
            // change of that row and is not refused as stale.
            Purchase p = l.purchase;
            change(p);
            return store.savePurchase(p);
        }
    // Reached when the session's list lacks the number; the test program ends, as there is no
    // outcome to return.
    qFatal("purchase not listed");
}

void settle(Db& db, const QString& number)
{
    // Marks the purchase as settled straight in the table and writes no ledger row, so a row found
    // later must have come from the store.
    db.exec(QStringLiteral("UPDATE 固定资产管理表 SET 付款标志 = '已付', 付款方式 = '现金', 结算标志 = 1, "
                           "结算日期 = ? WHERE 编号 = ?"),
            {QDate(2024, 4, 1), number});
}

} // namespace

// Each test that stores something opens a TestDb of its own, so numbering begins again at ZC001
// and no test relies on the rows of another.
class FixedAssetPurchaseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paidPurchaseOwnsOneLedgerRow();
    void ledgerFollowsThePaidFlag_data();
    void ledgerFollowsThePaidFlag();
    void numbersRunFromZC001ToZC999();
    void amountIsProposedInThePlainForm();
    void amountIsKeptToTheFen();
    void refusesBadEntries_data();
    void refusesBadEntries();
    void namesEveryEmptyField();
    void aStoredSupplierLeftTheRegisterStaysWhileUnchanged();
    void settledPurchaseKeepsItsMoney();
    void bankKeptOnlyWhenPaidThroughABank_data();
    void bankKeptOnlyWhenPaidThroughABank();
    void deleteRefusedWhileAStayNamesThePurchase();
    void paymentsOnThePurchaseStay_data();
    void paymentsOnThePurchaseStay();
    void staleEditIsRefused();
    void rightsAreCheckedByTheStore();
    void concurrentNumbersAreDistinct();
    void vouchersPrintTheStoredRow();
};

void FixedAssetPurchaseTest::paidPurchaseOwnsOneLedgerRow()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    // With the paid flag the fixture also sets the way to 支票, which the memo and the ledger row
    // below repeat.
    const QString number = fx::saved(store.savePurchase(fx::purchase("5", assets::kPaid)));
    QCOMPARE(number, QStringLiteral("ZC001"));
    const std::vector<common::FundFlowRow> rows = common::ledgerRows(t.db(), number);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].memo, QStringLiteral("从机械供应商采购固定资产塔吊(支票)"));
    QCOMPARE(rows[0].moneyOut, 5000.0);
    // A purchase is money going out, so the incoming side stays 0.
    QCOMPARE(rows[0].moneyIn, 0.0);
    QCOMPARE(rows[0].way, QStringLiteral("支票"));
    QCOMPARE(rows[0].bankAccount, QStringLiteral("6222"));
    QCOMPARE(rows[0].site, fx::kSite);
    QCOMPARE(rows[0].date, QDate(2024, 3, 1));
    QCOMPARE(fx::bookkeeping(t.db(), number), QStringLiteral("0/0"));
}

void FixedAssetPurchaseTest::ledgerFollowsThePaidFlag_data()
{
    // Each step re-saves the purchase with "flag amount" ("delete" removes it);
    // after each step the purchase's ledger rows and their money.
    QTest::addColumn<QStringList>("steps");
    // "0" stands for no ledger row, "1:4200.5" for one row with 4200.5 going out.
    QTest::addColumn<QStringList>("ledger");
    QTest::newRow("未付 → 已付 → 未付") << QStringList{"未付 5000", "已付 5000", "未付 5000"}
                                       << QStringList{"0", "1:5000", "0"};
    QTest::newRow("amount change") << QStringList{"已付 5000", "已付 4200.5"} << QStringList{"1:5000", "1:4200.5"};
    QTest::newRow("delete") << QStringList{"已付 5000", "delete"} << QStringList{"1:5000", "0"};
}

void FixedAssetPurchaseTest::ledgerFollowsThePaidFlag()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, ledger);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    QString number;
    for (int i = 0; i < steps.size(); ++i) {
        // "已付 5000" becomes the flag and the amount. "delete" has no second part, so step[1] may
        // be read only in the other branches.
        const QStringList step = steps[i].split(u' ');
        if (step[0] == QStringLiteral("delete")) {
            QVERIFY(store.removePurchase(number, fx::purchaseVersion(store, number)).ok);
        } else if (number.isEmpty()) {
            // The first step creates the purchase; later ones change the same row, because number
            // is filled from here on.
            number = fx::saved(store.savePurchase(fx::purchase("5", step[0], step[1])));
        } else {
            // The way is set for 未付 steps too, and the store is expected to accept that.
            QVERIFY(resave(store, number, [&](Purchase& p) {
                        p.paidFlag = step[0];
                        p.way = QStringLiteral("现金");
                        p.amount = step[1];
                    }).saved());
        }
        // number keeps its value after a delete, so this also finds a ledger row left behind by a
        // removed purchase.
        const std::vector<common::FundFlowRow> rows = common::ledgerRows(t.db(), number);
        // Only the first row's money is read; a second booking would still show in the count, as
        // "2:5000".
        const QString seen = rows.empty() ? QStringLiteral("0")
                                          : QStringLiteral("%1:%2").arg(rows.size()).arg(rows[0].moneyOut);
        QCOMPARE(seen, ledger[i]);
    }
}

void FixedAssetPurchaseTest::numbersRunFromZC001ToZC999()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    // The preview reserves nothing: the save that follows gets the same ZC001.
    QCOMPARE(store.previewPurchaseNumber(), QStringLiteral("ZC001"));
    QCOMPARE(fx::saved(store.savePurchase(fx::purchase())), QStringLiteral("ZC001"));
    QCOMPARE(fx::saved(store.savePurchase(fx::purchase())), QStringLiteral("ZC002"));
    // Jumps to the last number without 999 saves. ZC003 is free at this point, yet the next save
    // is refused, so numbers go on from the highest one and gaps are not filled.
    t->exec(QStringLiteral("INSERT INTO 固定资产管理表(编号, 日期) VALUES ('ZC999', ?)"), {QDate(2024, 1, 1)});
    const common::SaveOutcome outcome = store.savePurchase(fx::purchase());
    QCOMPARE(outcome.refusal.message, FixedAssetStore::kNumbersUsedUp);
    // ZC001, ZC002 and ZC999; the refused save added no row.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 固定资产管理表")).toInt(), 3);
}

void FixedAssetPurchaseTest::amountIsProposedInThePlainForm()
{
    // In binary floating point 3 * 1.1 comes out as 3.3000000000000003; the proposal has to show
    // 3.3.
    QCOMPARE(assets::proposedAmount("3", "1.1"), QStringLiteral("3.3"));
    QCOMPARE(assets::proposedAmount("2", "0.1"), QStringLiteral("0.2"));
    // Without a price there is no product, and the proposal is empty, not 0.
    QCOMPARE(assets::proposedAmount("3", ""), QString());
}

// 金额 is money: kept to the fen, as its ledger row and the list show it,
// new and changed; 单价 keeps its own precision.
void FixedAssetPurchaseTest::amountIsKeptToTheFen()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    // Paid, so that the ledger row exists and can be compared with the stored amount.
    Purchase p = fx::purchase("5", assets::kPaid, QStringLiteral("5000.004"));
    p.price = QStringLiteral("1000.0008");
    const QString number = fx::saved(store.savePurchase(p));
    // Runs its query at each call, so it shows the row as it is after the latest save.
    const auto stored = [&] {
        const platform::Rows row = t->query(QStringLiteral("SELECT 金额, 单价 FROM 固定资产管理表 WHERE 编号 = ?"), {number});
        return common::fieldText(row.at(0, 0)) + u' ' + common::fieldText(row.at(0, 1));
    };
    // The amount 5000.004 loses its third decimal, while the price keeps all four of its own.
    QCOMPARE(stored(), QStringLiteral("5000 1000.0008"));
    // A third decimal of 5 goes up: 4200.455 is stored as 4200.46.
    QVERIFY(resave(store, number, [](Purchase& q) { q.amount = QStringLiteral("4200.455"); }).saved());
    QCOMPARE(stored(), QStringLiteral("4200.46 1000.0008"));
    // The ledger must carry the rounded amount as well, or the two would differ by a fraction of a
    // fen.
    QCOMPARE(common::ledgerRows(t.db(), number).at(0).moneyOut, 4200.46);
}

void FixedAssetPurchaseTest::refusesBadEntries_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The message has a placeholder for the field's caption, filled in by arg in the rows below.
    const QString empty = FixedAssetStore::kEmptyField;
    // A single blank counts as empty, here and in the bank row below.
    QTest::newRow("规格 empty") << "spec" << " " << empty.arg("规格") << "spec";
    QTest::newRow("金额 empty") << "amount" << "" << empty.arg("金额") << "amount";
    // An empty supplier is reported as an empty field, not as one missing from the register.
    QTest::newRow("供应商 empty") << "supplier" << "" << empty.arg("供应商") << "supplier";
    QTest::newRow("单位 empty") << "unit" << "" << empty.arg("单位") << "unit";
    QTest::newRow("a supplier in no register") << "supplier" << "路边摊" << common::kUnknownSupplier << "supplier";
    QTest::newRow("a supplier of bulk materials only")
        << "supplier" << "大材供应商" << common::kUnknownSupplier << "supplier";
    // The fixture purchase is unpaid and has no way, so changing the flag alone is enough. The
    // focus goes to the way, the field to be filled in, and not to the flag that was changed.
    QTest::newRow("已付 without way") << "paidFlag" << "已付" << FixedAssetStore::kNoWay << "way";
    QTest::newRow("another flag") << "paidFlag" << "半付" << FixedAssetStore::kBadPaidFlag << "paidFlag";
    // One character over the limit; the end of the test shows that 100 are accepted.
    QTest::newRow("备注 101") << "remark" << QString(101, u'备') << FixedAssetStore::kRemarkTooLong << "remark";
    QTest::newRow("数量 not a number") << "quantity" << "五" << "数量必须为数字!" << "quantity";
    QTest::newRow("cheque without bank") << "bank" << " " << common::kNoBankForBankWay << "bank";
    QTest::newRow("cheque without account") << "account" << "" << common::kNoBankForBankWay << "account";
}

void FixedAssetPurchaseTest::refusesBadEntries()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    // The bank fields count only on a purchase paid by cheque.
    Purchase p = field == "bank" || field == "account" ? fx::purchase(QStringLiteral("5"), assets::kPaid) : fx::purchase();
    // quantity is the fallback, so a field name new to the table needs its own branch here;
    // without one its value would end up in the quantity.
    QString* member = field == "bank"       ? &p.bank
                      : field == "account"  ? &p.account
                      : field == "spec"     ? &p.spec
                      : field == "amount"   ? &p.amount
                      : field == "supplier" ? &p.supplier
                      : field == "unit"     ? &p.unit
                      : field == "paidFlag" ? &p.paidFlag
                      : field == "remark"   ? &p.remark
                                            : &p.quantity;
    *member = value;
    const common::SaveOutcome outcome = store.savePurchase(p);
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, focus);
    // Counting the rows shows that the refusal came before anything was stored.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 固定资产管理表")).toInt(), 0);
    // Starts again from a valid purchase, so the remark of exactly 100 characters is the only
    // thing tried.
    p = fx::purchase();
    p.remark = QString(100, u'备');
    QVERIFY(store.savePurchase(p).saved());
}

// The check says at once which fields are missing, and the focus goes to
// the first of them in the page's order.
void FixedAssetPurchaseTest::namesEveryEmptyField()
{
    Purchase p = fx::purchase();
    p.quantity.clear();
    p.amount = QStringLiteral(" ");
    p.unit.clear();
    // Called on the class without a store or database, so this check depends on the purchase
    // alone.
    const std::optional<common::Refusal> refusal = FixedAssetStore::checkPurchase(p);
    QVERIFY(refusal);
    // The order is that of the page: 金额 comes before 单位, and the amount holding only a blank is
    // named like the cleared fields.
    QCOMPARE(refusal->message, QStringLiteral("填写项目不能为空：数量、金额、单位！"));
    QCOMPARE(refusal->field, assets::asset_field::kQuantity);
}

// A purchase keeps the supplier it was bought from after the supplier left
// the register (or its machinery kind); changing it to a name the page does
// not list is refused.
void FixedAssetPurchaseTest::aStoredSupplierLeftTheRegisterStaysWhileUnchanged()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString number = fx::saved(store.savePurchase(fx::purchase()));
    t->exec(QStringLiteral("DELETE FROM 原材料供应商 WHERE 供应商名称 = ?"), {fx::kSupplier});
    // Number 3, since 1 and 2 were given out by the fixture. This supplier is one the page
    // accepts.
    t->exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称) VALUES (3, '00110', '机械租赁站')"));
    // Built from the fixture and not from the list; the number set below turns the save into a
    // change of the stored row, and the version lets it through.
    Purchase p = fx::purchase();
    p.number = number;
    p.version = fx::purchaseVersion(store, number);
    p.remark = QStringLiteral("改备注");
    // The supplier is gone from the register, but the name equals the stored one, so only the
    // remark changes and the save passes.
    QVERIFY(store.savePurchase(p).saved());
    // The save above changed the version; the old one would bring the refusal for a stale document
    // instead of the one for the supplier.
    p.version = fx::purchaseVersion(store, number);
    p.supplier = QStringLiteral("大材供应商");
    QCOMPARE(store.savePurchase(p).refusal.message, common::kUnknownSupplier);
    // The refused save left the version valid, so it is not read again. The trailing blank is
    // dropped: the last check finds the name stored without it.
    p.supplier = QStringLiteral("机械租赁站 ");
    QVERIFY(store.savePurchase(p).saved());
    p.version = fx::purchaseVersion(store, number);
    // The stored supplier is now 机械租赁站, so going back to the deleted one counts as a change and is
    // refused.
    p.supplier = fx::kSupplier;
    const common::SaveOutcome refused = store.savePurchase(p);
    QCOMPARE(refused.refusal.message, common::kUnknownSupplier);
    QCOMPARE(refused.refusal.field, assets::asset_field::kSupplier);
    // No WHERE is needed, as the test has only one purchase.
    QCOMPARE(t->scalar(QStringLiteral("SELECT 供应商名称 FROM 固定资产管理表")).toString(), QStringLiteral("机械租赁站"));
}

void FixedAssetPurchaseTest::bankKeptOnlyWhenPaidThroughABank_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("bank");   // as stored
    QTest::newRow("paid by cheque") << "已付" << "支票" << "工商银行";
    // The fixture fills bank and account whatever the flag, so the empty text expected here means
    // that the store dropped them.
    QTest::newRow("paid in cash") << "已付" << "现金" << "";
    QTest::newRow("unpaid") << "未付" << "" << "";
}

// A bank left in the boxes stays out of a purchase that did not go through
// one, as money documents keep it out.
void FixedAssetPurchaseTest::bankKeptOnlyWhenPaidThroughABank()
{
    QFETCH(QString, flag);
    QFETCH(QString, way);
    QFETCH(QString, bank);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    assets::Purchase p = fx::purchase(QStringLiteral("5"), flag);
    // Replaces the way chosen by the fixture, which is 支票 for a paid purchase.
    p.way = way;
    QVERIFY(store.savePurchase(p).saved());
    const platform::Rows rows = t->query(QStringLiteral("SELECT 银行, 银行帐号 FROM 固定资产管理表"));
    QCOMPARE(platform::textOf(rows.at(0, 0)), bank);
    // The account must be kept or dropped together with the bank; its value is not compared.
    QCOMPARE(platform::textOf(rows.at(0, 1)).isEmpty(), bank.isEmpty());
}

void FixedAssetPurchaseTest::settledPurchaseKeepsItsMoney()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    // Saved unpaid, so there is no ledger row before the settlement.
    const QString number = fx::saved(store.savePurchase(fx::purchase()));
    settle(t.db(), number);
    QCOMPARE(resave(store, number, [](Purchase& p) { p.amount = "4000"; }).refusal.message,
             FixedAssetStore::kSettledMoney);
    // Taking back the paid flag would undo the settlement, so it is refused like a change of the
    // amount.
    QCOMPARE(resave(store, number, [](Purchase& p) { p.paidFlag = assets::kUnpaid; }).refusal.message,
             FixedAssetStore::kSettledMoney);
    // What the settlement paid is not booked a second time by the purchase.
    QVERIFY(resave(store, number, [](Purchase& p) { p.remark = QStringLiteral("已进场"); }).saved());
    // The row now says 已付, which on an ordinary purchase means one ledger row; for a settled one
    // the count has to stay 0.
    QCOMPARE(purchaseLedgerRows(t.db(), number), 0);
    QCOMPARE(store.removePurchase(number, fx::purchaseVersion(store, number)).refusal.message,
             FixedAssetStore::kSettledDelete);
    // Still the first amount after two refused changes, an accepted remark and a refused delete.
    QCOMPARE(t->scalar(QStringLiteral("SELECT 金额 FROM 固定资产管理表 WHERE 编号 = ?"), {number}).toDouble(), 5000.0);
}

void FixedAssetPurchaseTest::deleteRefusedWhileAStayNamesThePurchase()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString number = fx::saved(store.savePurchase(fx::purchase("5", assets::kPaid)));
    const QDate day = t->serverToday();
    // The stay is already closed, which shows that a finished stay blocks the delete as much as an
    // open one.
    const QString stay = fx::saved(store.saveStay(fx::stay(number, "1", day.addDays(-3), day)));
    QCOMPARE(store.removePurchase(number, fx::purchaseVersion(store, number)).refusal.message,
             FixedAssetStore::kNamedByStay);
    // The refused delete must not have taken the ledger row away.
    QCOMPARE(purchaseLedgerRows(t.db(), number), 1);
    // The stay goes first; once nothing names the purchase, the same delete succeeds and takes the
    // ledger row with it.
    QVERIFY(store.removeStay(stay, fx::storedStay(store, stay).version).ok);
    QVERIFY(store.removePurchase(number, fx::purchaseVersion(store, number)).ok);
    QCOMPARE(purchaseLedgerRows(t.db(), number), 0);
    QVERIFY(store.purchases().empty());
}

// The supplier is owed the unpaid purchase of 5000 at the site and was paid
// 4000 on it. A change that takes the purchase out of what is owed is
// refused while the payment would pass what is left, naming it.
void FixedAssetPurchaseTest::paymentsOnThePurchaseStay_data()
{
    QTest::addColumn<QString>("step");   // delete, paid, site, supplier, or cut:<the new amount>
    QTest::addColumn<bool>("refused");
    QTest::newRow("delete") << "delete" << true;
    // 3000 owed against 4000 paid: the payment would be 1000 over, so the cut is refused.
    QTest::newRow("cut below the payment") << "cut:3000" << true;
    // 4000 owed against 4000 paid leaves exactly nothing, which is still allowed.
    QTest::newRow("cut to the payment") << "cut:4000" << false;
    QTest::newRow("marked paid") << "paid" << true;
    QTest::newRow("moved to another site") << "site" << true;
    QTest::newRow("moved to another supplier") << "supplier" << true;
}

void FixedAssetPurchaseTest::paymentsOnThePurchaseStay()
{
    QFETCH(QString, step);
    QFETCH(bool, refused);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString number = fx::saved(store.savePurchase(fx::purchase()));
    // The payment must match the purchase in both supplier and site, as it is set against what is
    // owed for that pair: 5000 - 4000 leaves 1000.
    supplier_payments::addEffective(t.db(), QStringLiteral("FK240316001"), fx::kSupplier, fx::kSite, 4000);
    // Read before the step, both for the delete and for comparing afterwards.
    const QString shown = fx::purchaseVersion(store, number);

    // Stays empty when the step is accepted, which is what the accepted row compares with.
    common::Refusal refusal;
    if (step == QStringLiteral("delete"))
        refusal = store.removePurchase(number, shown).refusal;
    else
        refusal = resave(store, number, [&](Purchase& p) {
                      if (step == QStringLiteral("paid")) {
                          p.paidFlag = assets::kPaid;
                          // Without a way the save would be refused for that reason, and the
                          // payment rule would not be reached.
                          p.way = QStringLiteral("现金");
                      } else if (step == QStringLiteral("site")) {
                          p.site = fx::kOtherSite;
                      } else if (step == QStringLiteral("supplier")) {
                          // The new supplier has to be in the register first, or the refusal would
                          // be about an unknown supplier.
                          t->exec(QStringLiteral(
                              "INSERT INTO 原材料供应商(编号, 类别, 供应商名称) VALUES (3, '00100', '机械租赁站')"));
                          p.supplier = QStringLiteral("机械租赁站");
                      } else {
                          // Drops the four characters of "cut:", so "cut:3000" gives an amount of
                          // 3000.
                          p.amount = step.mid(4);
                      }
                  }).refusal;
    QCOMPARE(refusal.message, refused ? materials::kPaymentsOverOwed.arg(QStringLiteral("FK240316001")) : QString());
    if (refused) {
        // An unchanged version means that the stored row was not written.
        QCOMPARE(fx::purchaseVersion(store, number), shown);
        // Matters most for the step that marks the purchase paid, which would otherwise book a
        // ledger row.
        QCOMPARE(purchaseLedgerRows(t.db(), number), 0);
    }
}

void FixedAssetPurchaseTest::staleEditIsRefused()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString number = fx::saved(store.savePurchase(fx::purchase()));
    Purchase first = store.purchases().at(0).purchase;
    // Both copies carry the same version, as if two users had opened the purchase at the same
    // time.
    Purchase second = first;
    first.amount = "4800";
    // Storing the first copy gives the row a new version, and the second copy is stale from here
    // on.
    QVERIFY(store.savePurchase(first).saved());
    second.amount = "4600";
    QCOMPARE(store.savePurchase(second).refusal.message, common::kStaleDocument);
    // A delete is checked against the version too, so nobody removes a purchase that has changed
    // since they saw it.
    QCOMPARE(store.removePurchase(number, second.version).refusal.message, common::kStaleDocument);
    QCOMPARE(t->scalar(QStringLiteral("SELECT 金额 FROM 固定资产管理表 WHERE 编号 = ?"), {number}).toDouble(), 4800.0);
}

void FixedAssetPurchaseTest::rightsAreCheckedByTheStore()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session full = fx::user();
    // Saved by a user with every right, so the restricted session below has an existing purchase
    // to try to delete.
    const QString number = fx::saved(FixedAssetStore(t.db(), full).savePurchase(fx::purchase()));
    const common::Session noPurchases = fx::userWithout(FixedAssetStore::kPurchaseFunction);
    FixedAssetStore store(t.db(), noPurchases);
    const QString noPurchaseRight = common::rightRefusalText(t.db(), FixedAssetStore::kPurchaseFunction);
    QCOMPARE(store.savePurchase(fx::purchase()).refusal.message, noPurchaseRight);
    // Number and version are both current, which leaves the missing right as the only ground for
    // refusal.
    QCOMPARE(store.removePurchase(number, fx::purchaseVersion(store, number)).refusal.message, noPurchaseRight);
    // Stays need their own function only.
    QVERIFY(store.saveStay(fx::stay(number, "1", QDate(2024, 3, 2))).saved());
    const common::Session noStays = fx::userWithout(FixedAssetStore::kStayFunction);
    QCOMPARE(FixedAssetStore(t.db(), noStays).saveStay(fx::stay(number, "1", QDate(2024, 3, 2))).refusal.message,
             common::rightRefusalText(t.db(), FixedAssetStore::kStayFunction));
    // A site outside the user's is refused, an empty one is a purchase of no site.
    Purchase foreign = fx::purchase();
    foreign.site = fx::kForeignSite;
    // Comparing the field shows that the site caused the refusal, since this session has every
    // right.
    QCOMPARE(FixedAssetStore(t.db(), full).savePurchase(foreign).refusal.field, assets::asset_field::kSite);
    foreign.site.clear();
    QVERIFY(FixedAssetStore(t.db(), full).savePurchase(foreign).saved());
}

void FixedAssetPurchaseTest::concurrentNumbersAreDistinct()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    // One list for each workstation, so that none of them writes to a list another one uses.
    QStringList numbers[3];
    const QStringList failures = runWorkstations(t, 3, [&](Db& db, int index) {
        FixedAssetStore store(db, session);
        for (int i = 0; i < 3; ++i) {
            const common::SaveOutcome outcome = store.savePurchase(fx::purchase("1", assets::kPaid));
            // A refusal comes back as an outcome and would pass unnoticed; throwing ends this
            // workstation's run.
            if (!outcome.saved())
                throw platform::DbError(outcome.refusal.message);
            numbers[index] << outcome.number;
        }
    });
    // Three empty texts, one for each workstation, meaning that none of them failed.
    QCOMPARE(failures, QStringList(3));
    const QStringList all = numbers[0] + numbers[1] + numbers[2];
    // The set drops duplicates, so 3 workstations * 3 purchases give 9 only if no number was
    // handed out twice.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 9);
    // Every purchase here is paid and books one ledger row, so a save stored without its booking,
    // or booked twice, would change this count.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 9);
}

void FixedAssetPurchaseTest::vouchersPrintTheStoredRow()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    FixedAssetStore store(t.db(), session);
    const QString number = fx::saved(store.savePurchase(fx::purchase()));
    // The result is the name of the filled table, to be joined into the SQL text; it cannot be
    // passed as a bound value.
    const QString table = store.fillPurchaseVoucher(number);
    QCOMPARE(t->scalar(QStringLiteral("SELECT 编号 || '/' || 资产名称 FROM ") + table).toString(),
             QStringLiteral("ZC001/塔吊"));
    const QString stay = fx::saved(store.saveStay(fx::stay(number, "2", QDate(2024, 3, 1))));
    QCOMPARE(t->scalar(QStringLiteral("SELECT 编号 FROM ") + store.fillStayVoucher(stay)).toString(), stay);
    // There is no outcome to carry a refusal here, so an unknown number is reported by throwing
    // Refused.
    QVERIFY_THROWS_EXCEPTION(common::Refused, store.fillPurchaseVoucher(QStringLiteral("ZC404")));
}

QUARROW_TEST(FixedAssetPurchaseTest)
#include "fixed_asset_purchase_test.moc"
