/*
 * Runs SupplierPaymentStore against a test database and checks what a save, a delete or a review
 * decision leaves behind: the payment row, the settlement's 付款标志, the 付款状态 of its payments and the
 * ledger rows. The database tests start from setUp's one settlement and one payment, build a
 * SupplierPayment with payment(), pass it to the store and read the tables back with the small
 * query helpers. A new payment goes in without a number; to change it, a test puts back the number
 * that save returned and a freshly read version, since an older version is refused as stale.
 * Refusals are compared by message and, where it matters, by the field they name.
 */
#include "suppliers/supplier_payment_store.h"

#include "common/store_rights.h"
#include "common/number_format.h"
#include "common/fund_ledger.h"
#include "common/write_scope.h"
#include "review/review_service.h"
#include "supplier_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using platform::Db;
using suppliers::SupplierPayment;
using suppliers::SupplierPaymentStore;
using Status = common::SaveOutcome::Status;
namespace fx = supplier_fixtures;

namespace {

const QString kWho = QStringLiteral("宏达");
const QString kSettlement = QStringLiteral("GJS240301001");

// 宏达 (bulk, limit 100 %) delivered 1000 at the site; settlement
// GJS240301001 of 500 has one effective payment of 200 (FK240301001, made
// by 张三) with its ledger row. The site has no review level.
void setUp(Db& db)
{
    fx::addSupplier(db, 1, kWho, QStringLiteral("10000"));
    // The 1000 delivered is the base of the 应付 limit: at 100 % a payable of 1000.00 passes and
    // 1000.01 does not.
    fx::addGoods(db, QStringLiteral("材料入库表"), kWho, 1000, QDate(2024, 3, 1));
    // 500 less the 200 paid below leaves 300 open, the figure the settlement tests work with.
    db.exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 结算金额, 付款标志, 状态, 级别) VALUES (?, ?, ?, 500, '未付', 1, 0)"),
            {kSettlement, kWho, fx::kSite});
    db.exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算编号, 结算标志, "
                           "经办人, 状态, 级别) VALUES ('FK240301001', '2024-03-02', ?, '现金', 200, '结算付款', ?, ?, 1, '张三', 1, 0)"),
            {kWho, fx::kSite, kSettlement});
    // The payment above was inserted by plain SQL, past the store, so its ledger row has to be
    // posted here too; the delete test expects to see that row go.
    platform::Transaction tx(db);
    common::postLedgerRow(db, {QDate(2024, 3, 2), QStringLiteral("旧"), 0, 200, QStringLiteral("现金"),
                                  QStringLiteral("FK240301001"), {}, fx::kSite});
    tx.commit();
}

// The amount stays text, as a screen sends it, so a test can pass figures such as 1000.01 or
// 500.005 unrounded. Number, version and remark are left empty: the result is a new payment until
// the caller fills in the first two.
SupplierPayment payment(const QString& paymentClass, const QString& amount, const QString& way = QStringLiteral("现金"))
{
    SupplierPayment p;
    p.date = QDate(2024, 3, 20);
    p.kind = QStringLiteral("大材");
    p.supplier = kWho;
    p.way = way;
    p.amount = amount;
    p.paymentClass = paymentClass;
    p.site = fx::kSite;
    // A 应付 or 预付 payment names no settlement, so the store cannot count it towards GJS240301001.
    if (paymentClass == suppliers::kSettlementPayment)
        p.settlement = kSettlement;
    return p;
}

QString settlementFlag(Db& db)
{
    return db.scalar(QStringLiteral("SELECT 付款标志 FROM 供应商结算表 WHERE 编号 = ?"), {kSettlement}).toString();
}

// Adds up 付款状态 over the settlement's payments, which gives the number of payments marked 1.
// setUp's row does not set the column, so a null is read as 0.
int paidStates(Db& db)
{
    return db.scalar(QStringLiteral("SELECT SUM(COALESCE(付款状态, 0)) FROM 供应商帐目明细 WHERE 结算编号 = ?"), {kSettlement})
        .toInt();
}

// Every value of every payment, to see that a refusal wrote nothing.
QStringList paymentRows(Db& db)
{
    // The fixed order by 行ID lets two snapshots be compared as plain lists: a changed value, a new
    // row or a missing one makes them differ.
    const platform::Rows rows = db.query(QStringLiteral("SELECT * FROM 供应商帐目明细 ORDER BY 行ID"));
    QStringList texts;
    for (int r = 0; r < rows.size(); ++r)
        for (const QVariant& value : rows.row(r))
            texts << platform::textOf(value);
    return texts;
}

} // namespace

// QTest runs each private slot as a test, and one with a partner named _data once for each of its
// rows. The slots that use the database build their own TestDb, so they do not depend on one
// another's rows or order.
class SupplierPaymentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addChecksItsLimitAndBooksItsLedgerRow_data()
    {
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("flag");     // the settlement's 付款标志 afterwards
        QTest::addColumn<int>("paidStates");   // payments of the settlement with 付款状态 1
        // The refusal text carries a placeholder for the limit, filled in with the figure each row
        // expects.
        const QString over = SupplierPaymentStore::kOverLimit;
        QTest::newRow("cash payable") << "应付" << "300" << "" << "未付" << 0;
        QTest::newRow("payable to the cent") << "应付" << "1000.00" << "" << "未付" << 0;
        QTest::newRow("payable over the limit") << "应付" << "1000.01" << over.arg(1000) << "未付" << 0;
        // 5000 is far above the 1000 delivered, yet it passes: the limit on 应付 does not apply to
        // 预付.
        QTest::newRow("prepayment has no limit") << "预付" << "5000" << "" << "未付" << 0;
        // 200 + 300 reaches the 500, so the settlement turns 已付 and both its payments, the old one
        // included, get 付款状态 1: a sum of 2.
        QTest::newRow("completing a settlement") << "结算付款" << "300" << "" << "已付" << 2;
        // 200 + 100 = 300 falls short of 500, so the flag stays 未付 and neither payment is marked.
        QTest::newRow("short of a settlement") << "结算付款" << "100" << "" << "未付" << 0;
        // Only 500 - 200 = 300 is left, and that remainder is the limit the refusal names, not the
        // 1000 delivered.
        QTest::newRow("more than is left") << "结算付款" << "300.5" << over.arg(300) << "未付" << 0;
    }
    void addChecksItsLimitAndBooksItsLedgerRow()
    {
        QFETCH(QString, paymentClass);
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        QFETCH(QString, flag);
        QFETCH(int, paidStates);
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        const common::SaveOutcome outcome = SupplierPaymentStore(t.db(), session).save(payment(paymentClass, amount));
        QCOMPARE(outcome.refusal.message, refusal);
        QCOMPARE(settlementFlag(t.db()), flag);
        // The fetched variable paidStates hides the helper of the same name; the leading ::
        // reaches the function.
        QCOMPARE(::paidStates(t.db()), paidStates);
        // After a refusal setUp's payment must still be the only row. There is no number to look
        // up, so the ledger checks below are left out.
        if (!refusal.isEmpty()) {
            QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 1);
            return;
        }
        // The number takes the server's current day, not the payment's own date of 2024-03-20.
        QVERIFY(outcome.number.startsWith(QStringLiteral("FK") + t->serverToday().toString(QStringLiteral("yyMMdd"))));
        const auto rows = common::ledgerRows(t.db(), outcome.number);
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].moneyOut, common::leadingNumber(amount));
        QCOMPARE(rows[0].moneyIn, 0.0);
        QCOMPARE(rows[0].way, QStringLiteral("现金"));
        QCOMPARE(rows[0].bankAccount, QString());
        // The memo names the settlement for 结算付款 alone; the other classes get the shorter text.
        QCOMPARE(rows[0].memo, paymentClass == suppliers::kSettlementPayment
                                   ? QStringLiteral("供应商宏达结算付款(GJS240301001)(现金)")
                                   : QStringLiteral("供应商宏达付款(现金)"));
        const platform::Rows stored = t->query(
            QStringLiteral("SELECT 结算标志, 结算编号, 备注 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {outcome.number});
        // The flag is compared as zero or not zero, so the test does not depend on which non-zero
        // value is stored.
        QCOMPARE(stored.at(0, 0).toInt() != 0, paymentClass == suppliers::kSettlementPayment);
        // payment() leaves the remark empty, and the store writes 无 in its place.
        QCOMPARE(stored.at(0, 2).toString(), QStringLiteral("无"));
    }

    void aSettledSettlementOrAnotherSuppliersIsNotPaid()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierPaymentStore store(t.db(), session);
        // Just 200 of the 500 is paid, so a payment of 1 would fit the amount; the refusal comes
        // from the flag alone.
        t->exec(QStringLiteral("UPDATE 供应商结算表 SET 付款标志 = '已付'"));
        QCOMPARE(store.save(payment(suppliers::kSettlementPayment, QStringLiteral("1"))).refusal.message,
                 SupplierPaymentStore::kSettlementPaid);
        // The flag goes back to 未付 together with the new supplier name, so that the earlier
        // refusal cannot stand in for the one about the supplier.
        t->exec(QStringLiteral("UPDATE 供应商结算表 SET 付款标志 = '未付', 姓名 = '别家'"));
        QCOMPARE(store.save(payment(suppliers::kSettlementPayment, QStringLiteral("1"))).refusal.message,
                 SupplierPaymentStore::kOtherSupplier);
    }

    // The settlement reads paid while its effective payments reach its
    // amount, whichever save or delete moves them; a deleted payment's
    // ledger rows go.
    void changeAndDeleteReopenTheSettlement()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierPaymentStore store(t.db(), session);
        SupplierPayment completing = payment(suppliers::kSettlementPayment, QStringLiteral("300"), QStringLiteral("网银"));
        completing.bank = QStringLiteral("工商银行");
        completing.account = QStringLiteral("6222 01");
        // Keeping the number turns the later saves of this object into changes of the stored
        // payment.
        completing.number = store.save(completing).number;
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("已付"));

        // 200 + 250 = 450 is below 500, so the change must reopen the settlement and clear 付款状态 on
        // both payments.
        completing.amount = QStringLiteral("250");
        completing.paymentClass = suppliers::kPayable;  // the class stays as stored
        completing.version = store.version(completing.number);
        QVERIFY(store.save(completing).saved());
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("未付"));
        QCOMPARE(paidStates(t.db()), 0);
        const auto ledger = common::ledgerRows(t.db(), completing.number);
        QCOMPARE(ledger.at(0).moneyOut, 250.0);
        QCOMPARE(ledger.at(0).bankAccount, QStringLiteral("6222 01"));
        // The screen that showed 250 is stale once the payment changed.
        const QString shownAt250 = store.version(completing.number);
        completing.amount = QStringLiteral("300");
        // The object still carries the version read before the change to 250 was saved, so this
        // save is stale.
        QCOMPARE(store.save(completing).refusal.message, common::kStaleDocument);
        completing.version = shownAt250;
        // shownAt250 was current until this update. It touches only 票据号码, a field this test never
        // sends, which shows that the version notices more than a changed amount.
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 票据号码 = '另一个屏幕' WHERE 工资编号 = ?"), {completing.number});
        QCOMPARE(store.save(completing).refusal.message, common::kStaleDocument);
        completing.version = store.version(completing.number);
        QVERIFY(store.save(completing).saved());
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("已付"));
        completing.amount = QStringLiteral("301");
        completing.version = store.version(completing.number);
        // The limit is again 500 - 200 = 300: the payment's own stored 300 does not count against
        // it. It also shows that the class stayed 结算付款, for as 应付 the 301 would fit within 1000.
        QCOMPARE(store.save(completing).refusal.message, SupplierPaymentStore::kOverLimit.arg(300));

        t->exec(QStringLiteral("UPDATE 供应商结算表 SET 付款标志 = '已付'"));
        const QString shown = store.version(QStringLiteral("FK240301001"));
        // A delete needs the current version just as a change does; a wrong one removes nothing,
        // and the real one works on the next call.
        QCOMPARE(store.removePayment(QStringLiteral("FK240301001"), QStringLiteral("stale")).refusal.message,
                 common::kStaleDocument);
        // Without the 200 only 300 of the 500 remains paid, so the settlement must read 未付 again.
        QVERIFY(store.removePayment(QStringLiteral("FK240301001"), shown).ok);
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("未付"));
        QVERIFY(common::ledgerRows(t.db(), QStringLiteral("FK240301001")).empty());
        // The same version that allowed the delete is stale now, because the payment it described
        // is gone.
        QCOMPARE(store.removePayment(QStringLiteral("FK240301001"), shown).refusal.message, common::kStaleDocument);
    }

    // A figure typed past the fen is kept to the fen, and its 大写 names the
    // kept amount, whatever capitals the screen sent: new and changed.
    void theCapitalsAreOfTheStoredAmount()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierPaymentStore store(t.db(), session);
        // A half fen is rounded up, here 500.005 to 500.01 and below 30000.125 to 30000.13;
        // rounding halves to even would give 500.00 and 30000.12.
        SupplierPayment p = payment(suppliers::kPrepayment, QStringLiteral("500.005"));
        // These capitals spell the unrounded figure, so the check fails if the store keeps what
        // was sent instead of working them out again.
        p.capitals = QStringLiteral("伍佰点零零伍元整");
        p.number = store.save(p).number;
        // Reads the row anew at each call and joins amount and capitals into one text, so a single
        // comparison catches the two disagreeing. It holds p by reference and needs p.number to be
        // set before it is called.
        const auto stored = [&] {
            const platform::Rows row =
                t->query(QStringLiteral("SELECT 支取金额, 大写 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {p.number});
            return common::fieldText(row.at(0, 0)) + u' ' + platform::textOf(row.at(0, 1));
        };
        QCOMPARE(stored(), QStringLiteral("500.01 伍佰点零壹元整"));
        p.amount = QStringLiteral("30000.125");
        p.capitals = QStringLiteral("叁万点壹贰伍元整");
        p.version = store.version(p.number);
        QVERIFY(store.save(p).saved());
        QCOMPARE(stored(), QStringLiteral("30000.13 叁万点壹叁元整"));
    }

    void aPaymentASettlementTookInIsKept()
    {
        TestDb t;
        const common::Session session = fx::user();
        setUp(t.db());
        SupplierPaymentStore store(t.db(), session);
        SupplierPayment p = payment(suppliers::kPayable, QStringLiteral("100"));
        p.number = store.save(p).number;
        // Sets the mark directly, in place of a settlement that takes the payment in.
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 结算标志 = 1 WHERE 工资编号 = ?"), {p.number});
        // The version is read after the update; with an earlier one the save could be refused as
        // stale and never reach the settled check.
        p.version = store.version(p.number);
        QCOMPARE(store.save(p).refusal.message, review::kSettledRefusal);
        QCOMPARE(store.removePayment(p.number, p.version).refusal.message, review::kSettledRefusal);
        QCOMPARE(int(common::ledgerRows(t.db(), p.number).size()), 1);
    }

    // One store for the page and the payment window: the right to pay, the
    // user's sites (the stored payment's too), nothing written on a refusal.
    void aPaymentIsWrittenUnderItsRightAndInItsScope_data()
    {
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("field");
        // "right": the shared refusal naming the function to pay.
        QTest::newRow("save without the right to pay") << "no right" << "right" << "";
        QTest::newRow("delete without the right to pay") << "delete, no right" << "right" << "";
        QTest::newRow("a site outside his sites") << "other site" << common::kSiteOutOfScope << "site";
        QTest::newRow("another site's payment") << "other site's payment" << common::kSiteOutOfScope << "site";
        QTest::newRow("no site") << "no site" << SupplierPaymentStore::kNoSite << "site";
    }
    void aPaymentIsWrittenUnderItsRightAndInItsScope()
    {
        QFETCH(QString, act);
        QFETCH(QString, refusal);
        QFETCH(QString, field);
        TestDb t;
        setUp(t.db());
        common::Session session = fx::user();
        // The ending matches both "no right" and "delete, no right". The function list holds one
        // character per function, counted from 1, so function n stands at index n - 1.
        if (act.endsWith(QStringLiteral("no right")))
            session.functionList[common::rights::kSupplierPayment.registerFunction - 1] = u'0';
        // The superuser's payment at the other site, which the clerk may not
        // touch; the superuser writes to registered sites only.
        t->exec(QStringLiteral("INSERT INTO 工地名称 (工地编号, 工地名称) VALUES (2, ?)"), {fx::kOtherSite});
        // The two sessions differ in the name alone, which is what makes this one the superuser's.
        common::Session boss = fx::user();
        boss.personName = common::Session::kSuperuserName;
        SupplierPayment elsewhere = payment(suppliers::kPrepayment, QStringLiteral("10"));
        elsewhere.site = fx::kOtherSite;
        const QString otherNumber = SupplierPaymentStore(t.db(), boss).save(elsewhere).number;
        // Had this save been refused, the number would be empty and the "other site's payment" row
        // would try to delete nothing.
        QVERIFY(!otherNumber.isEmpty());
        // Taken after the superuser's payment is stored, so the snapshot covers both rows a
        // refused call might touch.
        const QStringList before = paymentRows(t.db());

        SupplierPaymentStore store(t.db(), session);
        SupplierPayment p = payment(suppliers::kPrepayment, QStringLiteral("100"));
        common::Refusal got;
        if (act == QStringLiteral("delete, no right")) {
            // The version passed is the current one, so the refusal must come from the missing
            // right and not from a stale document.
            got = store.removePayment(QStringLiteral("FK240301001"), store.version(QStringLiteral("FK240301001"))).refusal;
        } else if (act == QStringLiteral("other site's payment")) {
            got = store.removePayment(otherNumber, store.version(otherNumber)).refusal;
        } else {
            // In the "no right" row neither branch applies: an ordinary payment at the user's own
            // site is sent and only the right is lacking. The blank site shows that a space counts
            // as no site.
            if (act == QStringLiteral("other site"))
                p.site = fx::kOtherSite;
            else if (act == QStringLiteral("no site"))
                p.site = QStringLiteral(" ");
            got = store.save(p).refusal;
        }
        // The data rows can only hold a marker here, because the real text is built from the
        // database, which exists once the test itself runs.
        if (refusal == QStringLiteral("right"))
            refusal = common::rightRefusalText(t.db(), common::rights::kSupplierPayment.registerFunction);
        QCOMPARE(got.message, refusal);
        QCOMPARE(got.field, field);
        QCOMPARE(paymentRows(t.db()), before);
        // A refused delete must leave the ledger row in place as well as the payment.
        QCOMPARE(int(common::ledgerRows(t.db(), QStringLiteral("FK240301001")).size()), 1);
    }

    // At a site with a review level the page's payment waits like the
    // payment window's: maker, level and state stored, no ledger row until
    // it passes, and then its amount stays.
    void thePagesPaymentWaitsForItsReview()
    {
        TestDb t;
        setUp(t.db());
        // The level must be in the table before the save, which stores it with the payment.
        t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供应商付款', 1)"), {fx::kSite});
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        SupplierPayment p = payment(suppliers::kPayable, QStringLiteral("100"));
        const common::SaveOutcome saved = store.save(p);
        QCOMPARE(saved.level, 1);
        const platform::Rows stored = t->query(
            QStringLiteral("SELECT 经办人, 级别, 状态, 审核状态, 供应商类别 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {saved.number});
        // 状态 0 marks the payment as not yet effective, and 级别 1 is the level taken from the table
        // above.
        QCOMPARE(stored.row(0), (QVariantList{QStringLiteral("张三"), 1, 0, QStringLiteral("未审核"), QStringLiteral("大材")}));
        QVERIFY(common::ledgerRows(t.db(), saved.number).empty());

        common::Session other = fx::user();
        other.personName = QStringLiteral("李四");
        p.number = saved.number;
        // With the current version in hand, the other user can be refused only for not being the
        // maker.
        p.version = store.version(p.number);
        QCOMPARE(SupplierPaymentStore(t.db(), other).save(p).refusal.message, SupplierPaymentStore::kNotMaker);

        // The pass, not the save, posts the ledger row.
        QVERIFY(store.reviewPayment(p.number, 1, suppliers::ReviewDecision::Pass, {}).ok);
        QCOMPARE(common::ledgerRows(t.db(), p.number).at(0).moneyOut, 100.0);
        // The pass changed the row, so the version is read again; the refusal below is then about
        // the frozen amount and not about staleness.
        p.version = store.version(p.number);
        p.amount = QStringLiteral("90");
        QCOMPARE(store.save(p).refusal.message, review::kFrozenRefusal);
        QCOMPARE(common::ledgerRows(t.db(), p.number).at(0).moneyOut, 100.0);
    }

    // What is left of a settlement counts its effective payments only: a
    // waiting one leaves it open, a rejected one gives its amount back.
    void aRejectedSettlementPaymentFreesItsAmount()
    {
        TestDb t;
        setUp(t.db());
        t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供应商付款', 1)"), {fx::kSite});
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        // 300 is all that is left of the settlement, so from here on this payment alone decides
        // whether it reads paid.
        const QString waiting = store.save(payment(suppliers::kSettlementPayment, QStringLiteral("300"))).number;
        QVERIFY(!waiting.isEmpty());
        // 500 - 200 = 300: the waiting payment takes nothing off yet. Once passed it does, and 500
        // - 200 - 300 = 0.
        QCOMPARE(store.settlementLeft(kSettlement), 300.0);
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("未付"));
        QVERIFY(store.reviewPayment(waiting, 1, suppliers::ReviewDecision::Pass, {}).ok);
        QCOMPARE(store.settlementLeft(kSettlement), 0.0);
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("已付"));
        // Undoing the pass makes the payment wait again and reopens the settlement; the rejection
        // that follows is then given to a waiting payment, not to a passed one.
        QVERIFY(store.reviewPayment(waiting, 1, suppliers::ReviewDecision::Undo, {}).ok);
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("未付"));
        QVERIFY(store.reviewPayment(waiting, 1, suppliers::ReviewDecision::Reject, {}).ok);
        QCOMPARE(store.settlementLeft(kSettlement), 300.0);
        // A second payment of the full 300 is accepted although the rejected row still names the
        // same settlement.
        const common::SaveOutcome again = store.save(payment(suppliers::kSettlementPayment, QStringLiteral("300")));
        QVERIFY2(again.saved(), qPrintable(again.refusal.message));
    }

    void checksNameTheirField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("supplier") << "supplier" << QStringLiteral("填写项目不能为空：供应商名称！");
        QTest::newRow("way") << "way" << QStringLiteral("填写项目不能为空：付款方式！");
        // This row and the next share the field "class"; the test tells them apart by the refusal
        // they expect.
        QTest::newRow("no class") << "class" << QStringLiteral("填写项目不能为空：付款类别！");
        QTest::newRow("a class outside the list") << "class" << SupplierPaymentStore::kUnknownClass;
        QTest::newRow("amount") << "amount" << SupplierPaymentStore::kNoAmount;
        QTest::newRow("date") << "date" << SupplierPaymentStore::kNoDate;
        QTest::newRow("remark of 151") << "remark" << SupplierPaymentStore::kRemarkTooLong;
    }
    void checksNameTheirField()
    {
        QFETCH(QString, field);
        QFETCH(QString, refusal);
        SupplierPayment p = payment(suppliers::kPayable, QStringLiteral("1"));
        // Each branch spoils one field of a payment that is otherwise complete, so the first
        // problem found can only be that one. Two blanks count as no supplier, while 定金 is a class
        // that is filled in but not in the list.
        if (field == QStringLiteral("supplier"))
            p.supplier = QStringLiteral("  ");
        else if (field == QStringLiteral("way"))
            p.way.clear();
        else if (field == QStringLiteral("class"))
            p.paymentClass = refusal == SupplierPaymentStore::kUnknownClass ? QStringLiteral("定金") : QString();
        else if (field == QStringLiteral("amount"))
            p.amount.clear();
        else if (field == QStringLiteral("date"))
            p.date = {};
        else
            p.remark = QString(151, u' ') + u'x';
        // check is called without a store, so these rules need neither a database nor a session.
        const auto problem = SupplierPaymentStore::check(p);
        // Stops the test when nothing was found, before the result is dereferenced below.
        QVERIFY(problem);
        QCOMPARE(problem->message, refusal);
        QCOMPARE(problem->field, field);
        // 149 letters and a blank make 150 characters and pass. The refused remark was 151 blanks
        // and a letter, so blanks in front count towards the length.
        SupplierPayment fits = payment(suppliers::kPayable, QStringLiteral("1"));
        fits.remark = QString(149, u'x') + u' ';
        QVERIFY(!SupplierPaymentStore::check(fits));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included after
// it; without that the test would not link.
QUARROW_TEST(SupplierPaymentTest)
#include "supplier_payment_test.moc"
