#include "suppliers/supplier_payment_store.h"
#include "suppliers/settlement_query.h"

#include "common/store_transaction.h"
#include "materials/owed_amounts.h"
#include "platform/db/db.h"

#include "common/store_rights.h"
#include "common/fund_ledger.h"
#include "review/review_service.h"
#include "common/names.h"
#include "common/number_format.h"
#include "supplier_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>
#include <QThread>
#include <atomic>

using platform::Db;
using suppliers::ReviewDecision;
using suppliers::SupplierPayment;
using suppliers::SupplierPaymentStore;
namespace fx = supplier_fixtures;

using suppliers::ListedSettlement;

namespace {

const QString kWho = QStringLiteral("宏达");
const QString kSettlement = QStringLiteral("GJS240301001");

// 宏达 (bulk, paid up to 80 %) delivered 1000 at the site and holds an open
// payment of 300: 500 may still be paid. Settlement GJS240301001 of 1000 has
// a payment of 400 already.
void setUp(Db& db, int level)
{
    fx::addSupplier(db, 1, kWho, QStringLiteral("10000"), 80);
    fx::addGoods(db, QStringLiteral("材料入库表"), kWho, 1000, QDate(2024, 3, 1));
    fx::addPayment(db, QStringLiteral("FK240301001"), kWho, 300);
    db.exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 结算金额, 付款标志, 状态, 级别) "
                           "VALUES (?, ?, ?, 1000, '未付', 1, 0)"),
            {kSettlement, kWho, fx::kSite});
    db.exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算编号, 结算标志, 状态) "
                           "VALUES ('FK240301002', '2024-03-02', ?, '现金', 400, '结算付款', ?, ?, -1, 1)"),
            {kWho, fx::kSite, kSettlement});
    if (level > 0)
        db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供应商付款', ?)"),
                {fx::kSite, level});
}

// The supplier's limit and the settlement raised for a while: room for
// payments the terms of setUp would not let in side by side.
void widenTerms(Db& db)
{
    db.exec(QStringLiteral("UPDATE 原材料供应商 SET 付款限额 = 200"));
    db.exec(QStringLiteral("UPDATE 供应商结算表 SET 结算金额 = 2000"));
}

void narrowTerms(Db& db)
{
    db.exec(QStringLiteral("UPDATE 原材料供应商 SET 付款限额 = 80"));
    db.exec(QStringLiteral("UPDATE 供应商结算表 SET 结算金额 = 1000"));
}

SupplierPayment payment(const QString& paymentClass, const QString& amount)
{
    SupplierPayment p;
    p.date = QDate(2024, 3, 20);
    p.supplier = kWho;
    p.way = QStringLiteral("支票");
    p.bank = QStringLiteral("工商银行");
    p.account = QStringLiteral("6222 01");
    p.amount = amount;
    p.paymentClass = paymentClass;
    p.site = fx::kSite;
    if (paymentClass == suppliers::kSettlementPayment)
        p.settlement = kSettlement;
    return p;
}

common::Session userNamed(const QString& name)
{
    common::Session s = fx::user();
    s.personName = name;
    return s;
}

// "state1/state2/状态/ledger rows"
QString stateOf(Db& db, const QString& number)
{
    const platform::Rows row = db.query(
        QStringLiteral("SELECT 审核状态, 审核状态2, 状态 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {number});
    return QStringLiteral("%1/%2/%3/%4")
        .arg(platform::textOf(row.at(0, 0)), platform::textOf(row.at(0, 1)), QString::number(row.at(0, 2).toInt()),
             QString::number(common::ledgerRows(db, number).size()));
}

QString settlementFlag(Db& db)
{
    return db.scalar(QStringLiteral("SELECT 付款标志 FROM 供应商结算表 WHERE 编号 = ?"), {kSettlement}).toString();
}

} // namespace

class SupplierPaymentReviewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What one save leaves by the site's level and the payment's class.
    void saveByLevelAndClass_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<QString>("state");     // 审核状态/审核状态2/状态/ledger rows
        QTest::addColumn<int>("settledFlag");
        QTest::newRow("level 0 payable") << 0 << "应付" << "//1/1" << 0;
        QTest::newRow("level 0 settlement") << 0 << "结算付款" << "//1/1" << -1;
        QTest::newRow("level 1 payable") << 1 << "应付" << "未审核/未审核/0/0" << 0;
        QTest::newRow("level 1 settlement") << 1 << "结算付款" << "未审核/未审核/0/0" << -1;
        QTest::newRow("level 2 payable") << 2 << "应付" << "未审核/未审核/0/0" << 0;
        QTest::newRow("level 2 settlement") << 2 << "结算付款" << "未审核/未审核/0/0" << -1;
    }
    void saveByLevelAndClass()
    {
        QFETCH(int, level);
        QFETCH(QString, paymentClass);
        QFETCH(QString, state);
        QFETCH(int, settledFlag);
        TestDb t;
        setUp(t.db(), level);
        const common::Session session = fx::user();
        const common::SaveOutcome outcome = SupplierPaymentStore(t.db(), session).save(payment(paymentClass, "500"));
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        QCOMPARE(outcome.level, level);
        QVERIFY(outcome.number.startsWith(QStringLiteral("FK")));
        QCOMPARE(stateOf(t.db(), outcome.number), state);
        const platform::Rows row = t->query(QStringLiteral("SELECT 级别, 经办人, 结算标志, 结算编号, 付款状态, 备注 "
                                                           "FROM 供应商帐目明细 WHERE 工资编号 = ?"),
                                            {outcome.number});
        QCOMPARE(row.at(0, 0).toInt(), level);
        QCOMPARE(row.at(0, 1).toString(), QStringLiteral("张三"));
        QCOMPARE(row.at(0, 2).toInt(), settledFlag);
        QCOMPARE(row.at(0, 5).toString(), QStringLiteral("无"));
        if (paymentClass == suppliers::kSettlementPayment) {
            // 400 + 500 of 1000: not complete at any level.
            QCOMPARE(row.at(0, 3).toString(), kSettlement);
            QCOMPARE(settlementFlag(t.db()), QStringLiteral("未付"));
        } else {
            QVERIFY(row.at(0, 3).isNull());
        }
        if (level == 0) {
            const auto ledger = common::ledgerRows(t.db(), outcome.number);
            QCOMPARE(ledger.at(0).moneyOut, 500.0);
            QCOMPARE(ledger.at(0).way, QStringLiteral("支票"));
            QCOMPARE(ledger.at(0).bankAccount, QStringLiteral("6222 01"));
            QCOMPARE(ledger.at(0).memo, paymentClass == suppliers::kSettlementPayment
                                            ? QStringLiteral("供应商宏达结算付款(GJS240301001)(支票)")
                                            : QStringLiteral("供应商宏达付款(支票)"));
        }
    }

    // A settlement left unpaid, paid off later by a settlement payment,
    // reads as paid the way that payment paid it (cash: no bank), in its
    // own row as the query lists it; the payment gone, it is unpaid again
    // with no way.
    void aSettlementPaidOffLaterTakesThePaymentsWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("account");
        QTest::newRow("cash") << "现金" << "" << "";
        QTest::newRow("cheque") << "支票" << "工商银行" << "6222 01";
    }
    void aSettlementPaidOffLaterTakesThePaymentsWay()
    {
        QFETCH(QString, way);
        QFETCH(QString, bank);
        QFETCH(QString, account);
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        SupplierPayment rest = payment(suppliers::kSettlementPayment, "600");
        rest.way = way;
        rest.bank = bank;
        rest.account = account;
        const QString number = store.save(rest).number;
        QVERIFY(!number.isEmpty());
        const auto stored = [&t] {
            const platform::Rows row = t->query(
                QStringLiteral("SELECT 付款标志, 付款方式, 银行, 银行帐号 FROM 供应商结算表 WHERE 编号 = ?"), {kSettlement});
            QStringList texts;
            for (int c = 0; c < 4; ++c)
                texts << platform::textOf(row.at(0, c));
            return texts.join(u'/');
        };
        QCOMPARE(stored(), QStringList({QStringLiteral("已付"), way, bank, account}).join(u'/'));
        const std::vector<ListedSettlement> listed = suppliers::listSettlements(t.db(), session, {});
        QCOMPARE(listed.size(), size_t(1));
        QCOMPARE(listed.front().cell(suppliers::settlement_cell::Way), way);

        QVERIFY(store.removePayment(number, store.shown(number)->payment.version).ok);
        QCOMPARE(stored(), QStringLiteral("未付///"));
    }

    // A payment waiting for its review takes its part of what is left as
    // soon as it is saved: a second one is not offered it again, nor saved
    // over it; rejected, it pays nothing and its part is free again.
    void aWaitingPaymentIsNotOfferedAgain_data()
    {
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<double>("left");   // 500 may be paid, 600 of the settlement are left
        QTest::newRow("payable") << "应付" << 500.0;
        QTest::newRow("settlement payment") << "结算付款" << 600.0;
    }
    void aWaitingPaymentIsNotOfferedAgain()
    {
        QFETCH(QString, paymentClass);
        QFETCH(double, left);
        TestDb t;
        setUp(t.db(), 1);
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        const SupplierPayment entered = payment(paymentClass, common::plainNumber(left));
        QCOMPARE(*store.allowedAmount(entered), left);
        const QString first = store.save(entered).number;
        QVERIFY(!first.isEmpty());
        QCOMPARE(stateOf(t.db(), first), QStringLiteral("未审核/未审核/0/0"));
        QCOMPARE(*store.allowedAmount(entered), 0.0);
        if (paymentClass == suppliers::kSettlementPayment) {
            QCOMPARE(store.settlementChoice(kSettlement, kWho).left, 0.0);
            // The supplier window's older page takes what the picker proposes.
            const std::vector<ListedSettlement> listed = suppliers::listSettlements(t.db(), session, {fx::kSite, kWho, {}, {}, {}});
            QCOMPARE(suppliers::pickToPay(t.db(), names::settle_query_mode::kSupplierPayment, listed.at(0), {kWho, {}}).rest,
                     QStringLiteral("0"));
        } else {
            QCOMPARE(store.payable(kWho, fx::kSite), 0.0);
        }
        QCOMPARE(store.save(payment(paymentClass, "0.01")).refusal.message, SupplierPaymentStore::kOverLimit.arg(0));

        QVERIFY(store.reviewPayment(first, 1, ReviewDecision::Reject, {}).ok);
        QCOMPARE(*store.allowedAmount(entered), left);
        QVERIFY(store.save(entered).saved());
    }

    // 80 % of 1000 less the open 300; the store checks at save whatever the
    // window said, and the limit is not rounded to cents.
    void payableLimitIsCheckedAtSave()
    {
        TestDb t;
        setUp(t.db(), 1);
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        QCOMPARE(store.payable(kWho, fx::kSite), 500.0);
        const common::SaveOutcome over = store.save(payment(suppliers::kPayable, "500.01"));
        QCOMPARE(over.refusal.message, SupplierPaymentStore::kOverLimit.arg(500));
        QCOMPARE(over.refusal.field, suppliers::payment_field::kAmount);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 2);
        QVERIFY(store.save(payment(suppliers::kPayable, "500")).saved());
        QVERIFY(store.save(payment(suppliers::kPrepayment, "9000")).saved());

        // 1000.01 at 85 %: 850.0085 may be paid, compared in cents, so the
        // 850.01 the window proposes is taken and 850.02 is not.
        fx::addSupplier(t.db(), 2, QStringLiteral("远大"), QStringLiteral("10000"), 85);
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), QStringLiteral("远大"), 1000.01, QDate(2024, 3, 1));
        SupplierPayment odd = payment(suppliers::kPayable, "850.02");
        odd.supplier = QStringLiteral("远大");
        QCOMPARE(store.save(odd).refusal.message, SupplierPaymentStore::kOverLimit.arg(QStringLiteral("850.0085")));
        odd.amount = common::formatNumber(store.payable(odd.supplier, fx::kSite), QStringLiteral("##0.00"));
        QCOMPARE(odd.amount, QStringLiteral("850.01"));
        QVERIFY(store.save(odd).saved());
    }

    // A change may take back its own stored amount while the limit counts
    // it (it is effective): the limit plus what it paid; a settlement
    // payment what is left of the settlement plus it.
    void aChangeCountsItsOwnAmount()
    {
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        SupplierPayment p = payment(suppliers::kPayable, "500");
        p.number = store.save(p).number;
        QCOMPARE(store.payable(kWho, fx::kSite), 0.0);
        p.version = store.shown(p.number)->payment.version;
        p.amount = QStringLiteral("500.01");
        QCOMPARE(store.save(p).refusal.message, SupplierPaymentStore::kOverLimit.arg(500));
        p.amount = QStringLiteral("450");
        QVERIFY(store.save(p).saved());

        // S − Q + its own: 1000 − (400 + 300) + 300.
        SupplierPayment s = payment(suppliers::kSettlementPayment, "300");
        s.number = store.save(s).number;
        s.version = store.shown(s.number)->payment.version;
        QCOMPARE(*store.allowedAmount(s), 600.0);
        s.amount = QStringLiteral("600.01");
        QCOMPARE(store.save(s).refusal.message, SupplierPaymentStore::kOverLimit.arg(600));
        s.amount = QStringLiteral("600");
        QVERIFY(store.save(s).saved());
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("已付"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(付款状态) FROM 供应商帐目明细 WHERE 结算编号 = ?"), {kSettlement}).toInt(), 2);
    }

    // Who may change or delete which payment: the maker or the superuser,
    // and nobody once a level passed it.
    void theLockIsTheStores_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("decisions");   // "1+" passes level 1, "1-" rejects it
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("refusal");
        const QString notMaker = SupplierPaymentStore::kNotMaker;
        const QString frozen = review::kFrozenRefusal;
        QTest::newRow("maker, level 0") << 0 << "" << "张三" << "";
        QTest::newRow("other, level 0") << 0 << "" << "李四" << notMaker;
        QTest::newRow("superuser, level 0") << 0 << "" << "Velkan" << "";
        QTest::newRow("maker, waiting") << 1 << "" << "张三" << "";
        QTest::newRow("maker, rejected") << 1 << "1-" << "张三" << "";
        QTest::newRow("maker, passed") << 1 << "1+" << "张三" << frozen;
        QTest::newRow("superuser, passed") << 1 << "1+" << "Velkan" << frozen;
        QTest::newRow("maker, first of two passed") << 2 << "1+" << "张三" << frozen;
        QTest::newRow("other, waiting") << 2 << "" << "李四" << notMaker;
    }
    void theLockIsTheStores()
    {
        QFETCH(int, level);
        QFETCH(QString, decisions);
        QFETCH(QString, who);
        QFETCH(QString, refusal);
        TestDb t;
        setUp(t.db(), level);
        const common::Session maker = fx::user();
        SupplierPaymentStore store(t.db(), maker);
        SupplierPayment p = payment(suppliers::kPayable, "100");
        p.number = store.save(p).number;
        if (decisions == QStringLiteral("1+"))
            QVERIFY(store.reviewPayment(p.number, 1, ReviewDecision::Pass, {}).ok);
        else if (decisions == QStringLiteral("1-"))
            QVERIFY(store.reviewPayment(p.number, 1, ReviewDecision::Reject, {}).ok);
        const common::Session session = userNamed(who);
        SupplierPaymentStore as(t.db(), session);
        p.version = as.shown(p.number)->payment.version;
        p.amount = QStringLiteral("90");
        QCOMPARE(as.save(p).refusal.message, refusal);
        if (!refusal.isEmpty())
            QCOMPARE(as.removePayment(p.number, p.version).refusal.message, refusal);
    }

    void aStaleScreenIsRefused()
    {
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        SupplierPayment p = payment(suppliers::kPayable, "100");
        p.number = store.save(p).number;
        SupplierPayment other = store.shown(p.number)->payment;
        p.version = other.version;
        other.amount = QStringLiteral("120");
        QVERIFY(store.save(other).saved());
        p.amount = QStringLiteral("90");
        QCOMPARE(store.save(p).refusal.message, common::kStaleDocument);
        QCOMPARE(store.removePayment(p.number, p.version).refusal.message, common::kStaleDocument);
        QCOMPARE(common::ledgerRows(t.db(), p.number).at(0).moneyOut, 120.0);
    }

    // Each row: the decisions in order ("1+" pass, "1-" reject, "1u" undo
    // at level 1; "2+" ... at level 2; "settle" a settlement covers it),
    // then the state it ends in and the refusal of the last decision.
    void reviewTransitions_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("state");   // 审核状态/审核状态2/状态/ledger rows
        QTest::addColumn<QString>("refusal");
        const QString payable = suppliers::kPayable;
        const QString settlement = suppliers::kSettlementPayment;
        QTest::newRow("one level passes") << 1 << payable << QStringList{"1+"} << "通过/未审核/1/1" << "";
        QTest::newRow("one level rejects") << 1 << payable << QStringList{"1-"} << "未通过/未审核/0/0" << "";
        QTest::newRow("one level undone") << 1 << payable << QStringList{"1+", "1u"} << "未审核/未审核/0/0" << "";
        QTest::newRow("passed twice") << 1 << payable << QStringList{"1+", "1+"} << "通过/未审核/1/1"
                                      << review::kStateChangedRefusal;
        QTest::newRow("settled, no undo") << 1 << payable << QStringList{"1+", "settle", "1u"} << "通过/未审核/1/1"
                                          << SupplierPaymentStore::kSettledNoUndo1;
        QTest::newRow("settlement payment undone") << 1 << settlement << QStringList{"1+", "1u"} << "未审核/未审核/0/0" << "";
        QTest::newRow("first of two") << 2 << payable << QStringList{"1+"} << "通过/未审核/0/0" << "";
        QTest::newRow("both pass") << 2 << payable << QStringList{"1+", "2+"} << "通过/通过/1/1" << "";
        QTest::newRow("first undone while second waits") << 2 << payable << QStringList{"1+", "1u"} << "未审核/未审核/0/0" << "";
        QTest::newRow("first no undo after second") << 2 << payable << QStringList{"1+", "2+", "1u"} << "通过/通过/1/1"
                                                    << SupplierPaymentStore::kSecondLevelPassed;
        QTest::newRow("second undo starts again") << 2 << payable << QStringList{"1+", "2+", "2u"} << "未审核/未审核/0/0" << "";
        QTest::newRow("passed again after undo") << 2 << payable << QStringList{"1+", "2+", "2u", "1+", "2+"}
                                                 << "通过/通过/1/1" << "";
        QTest::newRow("second rejects both") << 2 << payable << QStringList{"1+", "2-"} << "未通过/未通过/0/0" << "";
        QTest::newRow("settled, no second undo") << 2 << payable << QStringList{"1+", "2+", "settle", "2u"} << "通过/通过/1/1"
                                                 << SupplierPaymentStore::kSettledNoUndo2;
        QTest::newRow("settlement payment, second undo") << 2 << settlement << QStringList{"1+", "2+", "2u"}
                                                         << "未审核/未审核/0/0" << "";
    }
    void reviewTransitions()
    {
        QFETCH(int, level);
        QFETCH(QString, paymentClass);
        QFETCH(QStringList, steps);
        QFETCH(QString, state);
        QFETCH(QString, refusal);
        TestDb t;
        setUp(t.db(), level);
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        const QString number = store.save(payment(paymentClass, "100")).number;
        common::WriteOutcome last = common::WriteOutcome::done();
        for (const QString& step : steps) {
            if (step == QStringLiteral("settle")) {
                t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 结算标志 = 1 WHERE 工资编号 = ?"), {number});
                continue;
            }
            const ReviewDecision decision = step.endsWith(u'+')   ? ReviewDecision::Pass
                                            : step.endsWith(u'-') ? ReviewDecision::Reject
                                                                  : ReviewDecision::Undo;
            last = store.reviewPayment(number, step.left(1).toInt(), decision, QStringLiteral("好"));
        }
        QCOMPARE(last.refusal.message, refusal);
        QCOMPARE(stateOf(t.db(), number), state);
        if (state.startsWith(QStringLiteral("未通过/未通过")))
            QCOMPARE(t->scalar(QStringLiteral("SELECT 审核人 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {number}).toString(),
                     QStringLiteral("张三"));
    }

    // A settlement payment pays once it is effective: waiting, its
    // settlement stays open and it counts in no limit; rejected, its amount
    // is free again until the maker sends it back and it passes.
    void aSettlementPaymentPaysOnceEffective()
    {
        TestDb t;
        setUp(t.db(), 1);
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        SupplierPayment p = payment(suppliers::kSettlementPayment, "600");
        p.number = store.save(p).number;
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("未付"));
        QCOMPARE(store.settlementLeft(kSettlement), 600.0);
        p.version = store.shown(p.number)->payment.version;
        QCOMPARE(*store.allowedAmount(p), 600.0);
        QVERIFY(store.reviewPayment(p.number, 1, ReviewDecision::Reject, {}).ok);
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("未付"));
        QCOMPARE(store.settlementLeft(kSettlement), 600.0);
        p.version = store.shown(p.number)->payment.version;
        QVERIFY(store.save(p).saved());
        QCOMPARE(stateOf(t.db(), p.number), QStringLiteral("未审核/未审核/0/0"));
        QVERIFY(store.reviewPayment(p.number, 1, ReviewDecision::Pass, {}).ok);
        QCOMPARE(settlementFlag(t.db()), QStringLiteral("已付"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(付款状态) FROM 供应商帐目明细 WHERE 结算编号 = ?"), {kSettlement}).toInt(), 2);
    }

    void reviewNeedsTheRight()
    {
        TestDb t;
        setUp(t.db(), 2);
        common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        const QString number = store.save(payment(suppliers::kPayable, "100")).number;
        session.functionList = QString(200, u'0');
        QCOMPARE(store.reviewPayment(number, 1, ReviewDecision::Pass, {}).refusal.message,
                 common::rightRefusalText(t.db(), common::rights::kSupplierPayment.reviewFunction1));
        QCOMPARE(stateOf(t.db(), number), QStringLiteral("未审核/未审核/0/0"));
    }

    // Two workstations pay the same settlement at once: the second sees
    // what the first paid and may not pass what is left.
    void twoPaymentsOnOneSettlementAtOnce()
    {
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        QMutex mutex;
        QStringList outcomes;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int) {
            const common::SaveOutcome outcome =
                SupplierPaymentStore(db, session).save(payment(suppliers::kSettlementPayment, "400"));
            QMutexLocker lock(&mutex);
            outcomes << (outcome.saved() ? QStringLiteral("saved") : outcome.refusal.message);
        });
        QCOMPARE(failures, QStringList({QString(), QString()}));
        QStringList expected{SupplierPaymentStore::kOverLimit.arg(200), QStringLiteral("saved")};
        expected.sort();
        outcomes.sort();
        QCOMPARE(outcomes, expected);
        QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 结算编号 = ?"), {kSettlement}).toDouble(),
                 800.0);
    }

    // Workstations show the same payment and save it, each adding one to
    // the amount it was shown. A save from a screen whose values are older
    // than its version would lose an earlier one; with the version read in
    // the same statement as the values, the amount counts every save.
    void workstationsShowingAndSavingOnePaymentLoseNoEdit()
    {
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        const QString number = SupplierPaymentStore(t.db(), session).save(payment(suppliers::kPrepayment, "10")).number;
        constexpr int kWorkstations = 6;
        constexpr int kSaves = 40;
        std::atomic<int> saved{0};
        QMutex mutex;
        QStringList refusals;
        const QStringList failures = runWorkstations(t, kWorkstations, [&](Db& db, int) {
            SupplierPaymentStore store(db, session);
            for (int done = 0, tries = 0; done < kSaves && tries < 2000; ++tries) {
                std::optional<suppliers::ShownPayment> shown = store.shown(number);
                if (!shown)
                    return;
                SupplierPayment p = shown->payment;
                p.amount = QString::number(p.amount.toInt() + 1);
                const common::SaveOutcome outcome = store.save(p);
                if (outcome.saved()) {
                    ++saved;
                    ++done;
                } else if (outcome.refusal.message != common::kStaleDocument) {
                    QMutexLocker lock(&mutex);
                    refusals << outcome.refusal.message;
                    return;
                }
            }
        });
        QCOMPARE(failures, QStringList(kWorkstations));
        QCOMPARE(refusals, QStringList());
        QCOMPARE(saved.load(), kWorkstations * kSaves);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 支取金额 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {number}).toInt(),
                 10 + saved.load());
    }

    // Two waiting payments entered while the terms allowed both (the
    // supplier's limit or the settlement cut since, or two workstations
    // saving at once); the pass that makes one effective checks the limit
    // again, the payment itself counted, and refuses the one that would
    // pass it: an "应付" payment by the supplier's payables account, naming
    // his payments there ("account"), a settlement's payment with the
    // save's message.
    void aPassChecksTheSavesLimit_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("secondState");
        QTest::addColumn<QString>("settlement");   // its 付款标志 afterwards
        const QString over0 = SupplierPaymentStore::kOverLimit.arg(0);
        // 500 may still be paid: 400, then 400 of the 100 left.
        QTest::newRow("payable") << 1 << "应付" << "400" << "account" << "未审核/未审核/0/0" << "未付";
        QTest::newRow("payable, second level") << 2 << "应付" << "400" << "account" << "通过/未审核/0/0" << "未付";
        // 600 of the settlement are left: 600, then 600 of nothing.
        QTest::newRow("settlement payment") << 1 << "结算付款" << "600" << over0 << "未审核/未审核/0/0" << "已付";
        QTest::newRow("settlement payment, second level") << 2 << "结算付款" << "600" << over0 << "通过/未审核/0/0"
                                                          << "已付";
    }
    void aPassChecksTheSavesLimit()
    {
        QFETCH(int, level);
        QFETCH(QString, paymentClass);
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        QFETCH(QString, secondState);
        QFETCH(QString, settlement);
        TestDb t;
        setUp(t.db(), level);
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        const QString first = store.save(payment(paymentClass, amount)).number;
        widenTerms(t.db());
        const QString second = store.save(payment(paymentClass, amount)).number;
        narrowTerms(t.db());
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        const auto passAll = [&](const QString& number) {
            common::WriteOutcome last = common::WriteOutcome::done();
            for (int step = 1; step <= level && last.ok; ++step)
                last = store.reviewPayment(number, step, ReviewDecision::Pass, {});
            return last;
        };
        QVERIFY(passAll(first).ok);
        const common::WriteOutcome refused = passAll(second);
        const bool byAccount = refusal == QStringLiteral("account");
        QCOMPARE(refused.refusal.message,
                 byAccount ? materials::kPaymentsOverOwed.arg(QStringList{QStringLiteral("FK240301001"), first, second}.join(u'、'))
                           : refusal);
        QCOMPARE(refused.refusal.field, byAccount ? QString() : suppliers::payment_field::kAmount);
        QCOMPARE(stateOf(t.db(), first), level == 1 ? QStringLiteral("通过/未审核/1/1") : QStringLiteral("通过/通过/1/1"));
        QCOMPARE(stateOf(t.db(), second), secondState);
        QCOMPARE(settlementFlag(t.db()), settlement);
        // What is left to enter counts the one still waiting.
        QCOMPARE(store.payable(kWho, fx::kSite), paymentClass == suppliers::kPayable ? 100.0 - 400 : 500.0);
    }

    // Two reviewers pass two waiting payments of 400 at once (entered while
    // the terms allowed both) where 500 may still be paid: the second waits
    // at COMMIT for the first's lock of the supplier's payables account at
    // the site and finds the 100 left.
    void twoReviewersPassingTwoPaymentsAtOnce()
    {
        TestDb t;
        setUp(t.db(), 1);
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        widenTerms(t.db());
        const QStringList numbers{store.save(payment(suppliers::kPayable, "400")).number,
                                  store.save(payment(suppliers::kPayable, "400")).number};
        narrowTerms(t.db());
        QMutex mutex;
        QStringList outcomes;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
            const common::WriteOutcome outcome =
                SupplierPaymentStore(db, session).reviewPayment(numbers[index], 1, ReviewDecision::Pass, {});
            QMutexLocker lock(&mutex);
            outcomes << (outcome.ok ? QStringLiteral("passed") : outcome.refusal.message);
        });
        QCOMPARE(failures, QStringList({QString(), QString()}));
        QStringList expected{materials::kPaymentsOverOwed.arg(
                                 QStringList{QStringLiteral("FK240301001"), numbers[0], numbers[1]}.join(u'、')),
                             QStringLiteral("passed")};
        expected.sort();
        outcomes.sort();
        QCOMPARE(outcomes, expected);
        QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 状态 = 1 AND 付款类别 = '应付'"))
                     .toDouble(),
                 700.0);
        // The 100 left, less the refused one still waiting.
        QCOMPARE(store.payable(kWho, fx::kSite), 100.0 - 400);
    }

    // 宏达 and 永兴 are each owed 500 and each hold a waiting "应付"
    // payment (300 and 500). The maker moves 宏达's payment to 永兴 (while
    // 永兴's limit left room for it); then
    // both payments are passed at once, each pass held open at its COMMIT
    // until the other is there too. Whichever commits second reads the
    // other's pass under the lock of 永兴's payables, taken at COMMIT from
    // the rows as the pass leaves them, and is refused naming both: 永兴 is
    // never paid beyond what he is owed. No other lock orders the two
    // passes: each holds its own payment.
    void aPaymentMovedWhileItAndTheOthersArePassed()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("several workstations share a PostgreSQL server");
        TestDb t;
        const QString other = QStringLiteral("永兴");
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("10000"));
        fx::addSupplier(t.db(), 2, other, QStringLiteral("10000"));
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), kWho, 500, QDate(2024, 3, 1));
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), other, 500, QDate(2024, 3, 1));
        t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供应商付款', 1)"), {fx::kSite});
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        const QString moved = store.save(payment(suppliers::kPayable, "300")).number;
        SupplierPayment others = payment(suppliers::kPayable, "500");
        others.supplier = other;
        const QString own = store.save(others).number;
        QVERIFY(!moved.isEmpty() && !own.isEmpty());
        // Moved while 永兴's limit left room for both (as two workstations
        // saving at once can): his waiting 500 takes all of it now.
        SupplierPayment change = store.shown(moved)->payment;
        change.supplier = other;
        t->exec(QStringLiteral("UPDATE 原材料供应商 SET 付款限额 = 200 WHERE 供应商名称 = ?"), {other});
        QCOMPARE(store.save(change).status, common::SaveOutcome::Status::Saved);
        t->exec(QStringLiteral("UPDATE 原材料供应商 SET 付款限额 = 100 WHERE 供应商名称 = ?"), {other});

        QMutex mutex;
        QStringList passes;
        std::atomic<int> ready{0};
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
            // The pass's own transaction is nested in one that holds it
            // open: the account's rule runs at the outer COMMIT.
            const common::WriteOutcome outcome = common::writeInTransaction(db, [&]() -> common::WriteOutcome {
                const common::WriteOutcome pass =
                    SupplierPaymentStore(db, session).reviewPayment(index == 0 ? moved : own, 1, ReviewDecision::Pass, {});
                ++ready;
                for (int waited = 0; ready.load() < 2 && waited < 200; ++waited)
                    QThread::msleep(10);
                return pass;
            });
            QMutexLocker lock(&mutex);
            passes << (outcome.ok ? QStringLiteral("passed") : outcome.refusal.message);
        });
        QCOMPARE(failures, QStringList(2));
        QStringList expected{materials::kPaymentsOverOwed.arg(moved + u'、' + own), QStringLiteral("passed")};
        expected.sort();
        passes.sort();
        QCOMPARE(passes, expected);
        QVERIFY(t->scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 状态 = 1 AND 姓名 = ?"), {other})
                    .toDouble()
                <= 500.0);
    }

    // 宏达 and 永兴 are each owed 1000 and each hold an effective "应付"
    // payment; round after round, two workstations move them crosswise at
    // once (宏达's to 永兴 while 永兴's goes to 宏达), each save held open
    // until both are ready to commit. Each save marks both payables
    // accounts, locked at COMMIT in one order: every move goes through at
    // once, none waits for a deadlock to be found and runs again, and
    // neither supplier is paid beyond what he is owed.
    void paymentsMovedCrosswiseAtOnce()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("several workstations share a PostgreSQL server");
        TestDb t;
        const QString other = QStringLiteral("永兴");
        fx::addSupplier(t.db(), 1, kWho, QStringLiteral("10000"));
        fx::addSupplier(t.db(), 2, other, QStringLiteral("10000"));
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), kWho, 1000, QDate(2024, 3, 1));
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), other, 1000, QDate(2024, 3, 1));
        const common::Session session = fx::user();
        SupplierPaymentStore store(t.db(), session);
        SupplierPayment second = payment(suppliers::kPayable, "200");
        second.supplier = other;
        const QStringList numbers{store.save(payment(suppliers::kPayable, "300")).number, store.save(second).number};
        QVERIFY(!numbers[0].isEmpty() && !numbers[1].isEmpty());

        RetryCounter retries;
        for (int round = 0; round < 4; ++round) {
            std::vector<SupplierPayment> moves;
            for (const QString& number : numbers) {
                SupplierPayment p = store.shown(number)->payment;
                p.supplier = p.supplier == kWho ? other : kWho;
                moves.push_back(p);
            }
            std::atomic<int> ready{0};
            QMutex mutex;
            QStringList outcomes;
            const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
                platform::runInTransaction(db, [&] {
                    const common::SaveOutcome outcome = SupplierPaymentStore(db, session).save(moves[size_t(index)]);
                    QMutexLocker lock(&mutex);
                    outcomes << (outcome.saved() ? QStringLiteral("saved") : outcome.refusal.message);
                    lock.unlock();
                    ++ready;
                    for (int waited = 0; ready.load() < 2 && waited < 200; ++waited)
                        QThread::msleep(10);
                });
            });
            QCOMPARE(failures, QStringList(2));
            QCOMPARE(outcomes, QStringList({QStringLiteral("saved"), QStringLiteral("saved")}));
            QCOMPARE(t->scalar(QStringLiteral("SELECT 姓名 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {numbers[0]}).toString(),
                     round % 2 == 0 ? other : kWho);
        }
        QCOMPARE(retries.count(), 0);
        QCOMPARE(store.payable(kWho, fx::kSite), 700.0);
        QCOMPARE(store.payable(other, fx::kSite), 800.0);
        QVERIFY(materials::OwedCalculator(t.db(), t->serverToday())
                    .paymentsOverOwed({materials::supplierPayablesKey(kWho, fx::kSite),
                                       materials::supplierPayablesKey(other, fx::kSite)})
                    .empty());
    }

    void aDoublePassAtOnceWritesOneLedgerRow()
    {
        TestDb t;
        setUp(t.db(), 1);
        const common::Session session = fx::user();
        const QString number = SupplierPaymentStore(t.db(), session).save(payment(suppliers::kPayable, "100")).number;
        QMutex mutex;
        QStringList outcomes;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int) {
            const common::WriteOutcome outcome =
                SupplierPaymentStore(db, session).reviewPayment(number, 1, ReviewDecision::Pass, {});
            QMutexLocker lock(&mutex);
            outcomes << (outcome.ok ? QStringLiteral("passed") : outcome.refusal.message);
        });
        QCOMPARE(failures, QStringList({QString(), QString()}));
        QStringList expected{review::kStateChangedRefusal, QStringLiteral("passed")};
        expected.sort();
        outcomes.sort();
        QCOMPARE(outcomes, expected);
        QCOMPARE(stateOf(t.db(), number), QStringLiteral("通过/未审核/1/1"));
    }
};

QUARROW_TEST(SupplierPaymentReviewTest)
#include "supplier_payment_review_test.moc"
