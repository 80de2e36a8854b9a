/*
 * Runs the supplier settlement store against a test database through settling, deleting and
 * reviewing, and checks both the refusal returned and the rows left behind. A test opens its
 * TestDb, lets setUp write one delivery, one payment and the site's review level, then reads the
 * figures with shown() and hands them to settle(). The number that comes back leads into remove()
 * or decide(), often under another session. Outcomes are compared by refusal message, where empty
 * text means accepted, and the tables are then read with plain SQL. Tests with several
 * workstations share one TestDb between threads, and there the moment at which shown() reads the
 * figures decides the result.
 */
#include "suppliers/supplier_settlement_store.h"
#include "suppliers/supplier_payment_store.h"

#include "common/store_rights.h"
#include "admin/operation_password.h"
#include "platform/db/db.h"
#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "common/outcome.h"
#include "review/review_service.h"
#include "supplier_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>
#include <QThread>

using platform::Db;
using suppliers::DeleteGuard;
using suppliers::SupplierSettlement;
using suppliers::SupplierSettlementStore;
namespace fx = supplier_fixtures;

namespace {

const QString kWho = QStringLiteral("宏达");
// Takes in both rows of setUp: the goods of 10 March and the payment, which the fixture dates 1
// March, the first day of the period.
const suppliers::Period kMarch{QDate(2024, 3, 1), QDate(2024, 3, 31)};

// Differs from the fixture user in personName alone; id, site and rights stay the same. A refusal
// that depends on who is acting therefore comes from the name, and one that depends on rights
// needs functionList changed as well.
common::Session reviewer(const QString& name)
{
    common::Session s = fx::user();
    s.personName = name;
    return s;
}

// Leaves the supplier with 1000 delivered and 300 paid, so a settlement of March comes to 700.
// Call it once per TestDb and before shown(), which reads these rows.
void setUp(Db& db, int level)
{
    fx::addSupplier(db, 1, kWho, QStringLiteral("10000"));
    fx::addGoods(db, QStringLiteral("材料入库表"), kWho, 1000, QDate(2024, 3, 10));
    fx::addPayment(db, QStringLiteral("FK240305001"), kWho, 300);
    db.exec(QStringLiteral("UPDATE 材料入库表 SET 状态 = 1"));
    db.exec(QStringLiteral("UPDATE 供应商帐目明细 SET 状态 = 1"));
    // The level has to be stored before settle() runs, since the settlement takes its own 级别 and
    // review columns from it. Level 0 is written as a row too.
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供应商结算', ?)"),
            {fx::kSite, level});
    // Gives the "wrong password" case of deleteRefusals a stored password to differ from.
    admin::setOperationPassword(db, admin::guarded::kDeleteSupplierSettlement, QStringLiteral("8888"));
}

// A settlement as the window shows it after reading the figures.
SupplierSettlement shown(SupplierSettlementStore& store, const QString& paidFlag = QStringLiteral("未付"))
{
    // The figures are those of this moment. A result kept while the goods or payments change is a
    // stale document, which several tests use on purpose.
    const suppliers::SettlementFigures f = store.figures(kWho, fx::kSite, kMarch);
    SupplierSettlement s;
    s.supplier = kWho;
    s.site = fx::kSite;
    s.period = kMarch;
    s.unpaid = common::plainNumber(f.unpaid);
    s.paid = common::plainNumber(f.paid);
    // With the rows of setUp this is 1000 - 300 = 700, the moneyOut the ledger row is later
    // compared with.
    s.amount = common::plainNumber(f.difference());
    s.paidFlag = paidFlag;
    s.way = QStringLiteral("现金");
    s.settledOn = QDate(2024, 4, 5);
    s.shownOpenRows = f.openRows;
    return s;
}

// 审核状态|审核状态2|状态 of the settlement, NULL as "-".
QString reviewState(Db& db, const QString& number)
{
    // 审核人 is read as well and closes the text as a fourth part, so an untouched level 2 settlement
    // reads 未审核|未审核|0|-.
    const platform::Rows r =
        db.query(QStringLiteral("SELECT 审核状态, 审核状态2, 状态, 审核人 FROM 供应商结算表 WHERE 编号 = ?"), {number});
    // NULL and empty text must stay apart: a settlement nobody has reviewed has a NULL 审核人 and
    // ends in "-", while an undone one has it emptied and ends in a bare "|".
    const auto text = [](const QVariant& v) { return v.isNull() ? QStringLiteral("-") : platform::textOf(v); };
    return QStringLiteral("%1|%2|%3|%4").arg(text(r.at(0, 0)), text(r.at(0, 1)), text(r.at(0, 2)), text(r.at(0, 3)));
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table first, and its
// partner then runs once per row. Every run sets up its own TestDb, which the checks that count or
// read a whole table without a WHERE rely on.
class SupplierSettlementReviewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The site's level decides the review columns; a settlement paid at once
    // books its ledger row only when it is effective at once.
    void settleStoresTheSiteLevel_data()
    {
        // state is the text reviewState gives, and ledgerRows counts the ledger rows carrying the
        // settlement's number.
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("ledgerRows");
        // Qt Test stores a plain literal streamed into a row as a QString, so it fits the column's
        // type; an int column needs an int.
        QTest::newRow("0 已付") << 0 << "已付" << "-|-|1|-" << 1;
        QTest::newRow("0 未付") << 0 << "未付" << "-|-|1|-" << 0;
        QTest::newRow("1 已付") << 1 << "已付" << "未审核|-|0|-" << 0;
        QTest::newRow("2 已付") << 2 << "已付" << "未审核|未审核|0|-" << 0;
        QTest::newRow("2 未付") << 2 << "未付" << "未审核|未审核|0|-" << 0;
    }
    void settleStoresTheSiteLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, flag);
        QFETCH(QString, state);
        QFETCH(int, ledgerRows);
        TestDb t;
        setUp(t.db(), level);
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        // The figures are read and settled with nothing in between, so no row here can be refused
        // as stale.
        const common::SaveOutcome outcome = store.settle(shown(store, flag));
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        QCOMPARE(outcome.level, level);
        QCOMPARE(reviewState(t.db(), outcome.number), state);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 级别 FROM 供应商结算表")).toInt(), level);
        const auto ledger = common::ledgerRows(t.db(), outcome.number);
        QCOMPARE(int(ledger.size()), ledgerRows);
        // A failed QCOMPARE leaves the function, so past the size check above ledger[0] exists
        // whenever ledgerRows is 1.
        if (ledgerRows)
            QCOMPARE(ledger[0].moneyOut, 700.0);
        // The goods are marked 已付 once a settlement takes them, in every row of the table: also
        // when the settlement itself is 未付 or still waits for its review.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 付款标志 FROM 材料入库表")).toString(), QStringLiteral("已付"));
    }

    // Figures read before another settlement took the rows are refused; so
    // is the second of two workstations settling the same rows at once.
    void aSettleOfRowsAnotherTookIsRefused()
    {
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        SupplierSettlementStore store(t.db(), session);
        // Must be read before the settle below. That one takes the goods and the payment, after
        // which these figures no longer match what is open.
        const SupplierSettlement stale = shown(store);
        QVERIFY(store.settle(shown(store)).saved());
        const common::SaveOutcome second = store.settle(stale);
        QCOMPARE(second.refusal.message, common::kStaleDocument);
        // The refused settle has left no row of its own.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 1);
    }
    void twoWorkstationsSettlingTheSameRowsGiveOneSettlement()
    {
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        // Read once, before the threads start, so both workstations hand in the same figures. The
        // store used for reading is gone when the lambda returns.
        const SupplierSettlement s = [&] {
            SupplierSettlementStore store(t.db(), session);
            return shown(store);
        }();
        // The bodies run on different threads and append to one list, so each append takes the
        // lock. settle() stays outside it, or the two would run one after the other and never
        // meet.
        QMutex mutex;
        QStringList refusals;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int) {
            const common::SaveOutcome outcome = SupplierSettlementStore(db, session).settle(s);
            QMutexLocker lock(&mutex);
            refusals << outcome.refusal.message;
        });
        // QStringList(2) is a list of two empty strings: one entry per workstation, none with a
        // failure.
        QCOMPARE(failures, QStringList(2));
        // Either workstation may win. Sorting puts the winner's empty text first whichever it was.
        refusals.sort();
        QCOMPARE(refusals, (QStringList{QString(), common::kStaleDocument}));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 1);
        // Two marks for the two rows of setUp, the goods and the payment, as one settlement leaves
        // them.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算标记表")).toInt(), 2);
    }

    // While the supplier's payment at the site is re-saved (its row held
    // until the save commits), he is settled there from the figures shown
    // before: the settle waits for the row and finds them changed, the
    // payment keeps its new amount. Neither waits on the other crosswise
    // (the payables account is locked by both only at COMMIT), so neither
    // runs twice.
    void aSettleBesideAPaymentsReSaveWaitsForItsRow()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("several workstations share a PostgreSQL server");
        TestDb t;
        setUp(t.db(), 0);
        const common::Session session = fx::user();
        SupplierSettlementStore settlements(t.db(), session);
        // Read while the payment is still 300, so it shows a difference of 700; after the re-save
        // it would be 600.
        const SupplierSettlement settlement = shown(settlements);
        // The re-save starts from the payment as stored and alters just the amount, so it changes
        // the existing row and does not add a second payment.
        const std::optional<suppliers::ShownPayment> stored =
            suppliers::SupplierPaymentStore(t.db(), session).shown(QStringLiteral("FK240305001"));
        QVERIFY(stored);
        suppliers::SupplierPayment changed = stored->payment;
        changed.amount = QStringLiteral("400");
        // Has to exist before the workstations start, as its count is compared with 0 once they
        // are done.
        RetryCounter retries;
        common::SaveOutcome resave, settle;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
            if (index == 0) {
                // The outer transaction keeps the saved row uncommitted through the sleep. Without
                // it the save could commit before the settle began, and no waiting would be
                // tested.
                platform::runInTransaction(db, [&] {
                    resave = suppliers::SupplierPaymentStore(db, session).save(changed);
                    QThread::msleep(800);
                });
                return;
            }
            // Starts the settle about 300 ms in, after the save and well before the commit at
            // about 800 ms. Keep this delay long enough for the save and shorter than the other
            // sleep.
            QThread::msleep(300);
            settle = SupplierSettlementStore(db, session).settle(settlement);
        });
        QCOMPARE(failures, QStringList(2));
        QCOMPARE(retries.count(), 0);
        QVERIFY2(resave.saved(), qPrintable(resave.refusal.message));
        // The settle came with 300 paid and finds 400 after the wait, so it is refused and the
        // settlement table stays empty.
        QCOMPARE(settle.refusal.message, common::kStaleDocument);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 支取金额 FROM 供应商帐目明细 WHERE 工资编号 = 'FK240305001'")).toDouble(), 400.0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
        // Settled from what it shows now, it counts the payment as re-saved.
        const common::SaveOutcome again = settlements.settle(shown(settlements));
        QVERIFY2(again.saved(), qPrintable(again.refusal.message));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 已付款金额 FROM 供应商结算表")).toDouble(), 400.0);
    }

    // The delete of the settlement window: the maker's own, unpassed, not
    // paid against, as shown; the older page's password on top.
    void deleteRefusals_data()
    {
        // change names what happens to the stored rows between making and deleting the settlement,
        // user is who deletes, "-" as password means none is given, and an empty refusal means the
        // delete goes through.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("refusal");
        const QString maker = fx::user().personName;
        QTest::newRow("deleted") << "" << maker << "-" << "";
        // The superuser did not make the settlement either, yet is not held to the maker's rule
        // that stops 李四 in the next row.
        QTest::newRow("superuser") << "" << common::Session::kSuperuserName << "-" << "";
        QTest::newRow("not maker") << "" << "李四" << "-" << SupplierSettlementStore::kNotMaker;
        QTest::newRow("passed") << "pass" << maker << "-" << review::kFrozenRefusal;
        QTest::newRow("paid against") << "payment" << maker << "-" << SupplierSettlementStore::kPaidAgainst;
        QTest::newRow("changed since shown") << "remark" << maker << "-" << common::kStaleDocument;
        QTest::newRow("wrong password") << "" << maker << "0000" << SupplierSettlementStore::kWrongPassword;
    }
    void deleteRefusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, refusal);
        TestDb t;
        setUp(t.db(), 1);
        const common::Session maker = fx::user();
        SupplierSettlementStore store(t.db(), maker);
        const QString number = store.settle(shown(store)).number;
        // Kept from before the change below, for the one case that has to delete with an outdated
        // version.
        const QString version = store.versionOf(number);
        // Written with SQL and not through decide(), so the case rests on the stored state alone
        // and needs no reviewer.
        if (change == QStringLiteral("pass"))
            t->exec(QStringLiteral("UPDATE 供应商结算表 SET 审核状态 = '通过', 状态 = 1"));
        // Lets the payment of setUp name the settlement, which is enough to count as paid against;
        // no new payment is saved.
        if (change == QStringLiteral("payment"))
            t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 结算编号 = ?"), {number});
        if (change == QStringLiteral("remark"))
            t->exec(QStringLiteral("UPDATE 供应商结算表 SET 备注 = 'x'"));
        // Only "remark" hands in the old version. The other cases read it again after their
        // change, so that their refusal comes from the rule they test and not from an outdated
        // version.
        const QString shownVersion = change == QStringLiteral("remark") ? version : store.versionOf(number);
        // Without a password the guard has its second field true; with one it is false. Just the
        // "wrong password" row takes the second form.
        DeleteGuard guard{std::nullopt, true};
        if (password != QStringLiteral("-"))
            guard = DeleteGuard{password, false};
        const common::Session session = reviewer(user);
        const common::WriteOutcome outcome = SupplierSettlementStore(t.db(), session).remove(number, shownVersion, guard);
        QCOMPARE(outcome.refusal.message, refusal);
        // A refusal must leave everything in place: the settlement stays and its goods remain 已付.
        // A delete removes the row and opens the goods again as 未付.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), refusal.isEmpty() ? 0 : 1);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 付款标志 FROM 材料入库表")).toString(),
                 refusal.isEmpty() ? QStringLiteral("未付") : QStringLiteral("已付"));
    }

    // Each step from the stored state: "pass1", "reject2", ... in order; the
    // last one's refusal or the state it leaves.
    void reviewTransitions_data()
    {
        // The digit closing a step is the review level it acts on. state is compared after the
        // last step, so for a refused step it is what the steps before it left.
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("1 pass") << 1 << QStringList{"pass1"} << "通过|-|1|王审" << "";
        QTest::newRow("1 reject") << 1 << QStringList{"reject1"} << "未通过|-|0|王审" << "";
        QTest::newRow("1 pass undo") << 1 << QStringList{"pass1", "undo1"} << "未审核|-|0|" << "";
        QTest::newRow("2 pass1") << 2 << QStringList{"pass1"} << "通过|未审核|0|王审" << "";
        // 审核人 still names 王审 although 赵审 passed the second level: that pass leaves the first
        // reviewer's name, while the rejection in the next row replaces it with 赵审.
        QTest::newRow("2 pass both") << 2 << QStringList{"pass1", "pass2"} << "通过|通过|1|王审" << "";
        QTest::newRow("2 reject2 writes both") << 2 << QStringList{"pass1", "reject2"} << "未通过|未通过|0|赵审" << "";
        // Once the second level has passed, the first can't be undone on its own; undo2 in the
        // next row takes both levels back together.
        QTest::newRow("2 undo1 after pass2") << 2 << QStringList{"pass1", "pass2", "undo1"} << "通过|通过|1|王审"
                                             << SupplierSettlementStore::kSecondLevelPassed;
        QTest::newRow("2 undo2 resets both") << 2 << QStringList{"pass1", "pass2", "undo2"} << "未审核|未审核|0|" << "";
        QTest::newRow("2 undo1 before pass2") << 2 << QStringList{"pass1", "undo1"} << "未审核|未审核|0|" << "";
        // Refused before anything is written, so 审核人 is still NULL and shows as "-", not as the
        // empty text an undo leaves.
        QTest::newRow("2 pass2 before pass1") << 2 << QStringList{"pass2"} << "未审核|未审核|0|-"
                                              << review::kStateChangedRefusal;
    }
    void reviewTransitions()
    {
        QFETCH(int, level);
        QFETCH(QStringList, steps);
        QFETCH(QString, state);
        QFETCH(QString, refusal);
        TestDb t;
        setUp(t.db(), level);
        const common::Session maker = fx::user();
        SupplierSettlementStore made(t.db(), maker);
        // Made as 已付, so that becoming effective has a ledger row to book and an undo has one to
        // take away.
        const QString number = made.settle(shown(made, QStringLiteral("已付"))).number;
        common::WriteOutcome last = common::WriteOutcome::done();
        for (const QString& step : steps) {
            // "reject2" gives 2. The digit picks both the level passed to decide() and the
            // reviewer, so each level has its own person.
            const int at = step.right(1).toInt();
            const common::Session session = reviewer(at == 1 ? QStringLiteral("王审") : QStringLiteral("赵审"));
            SupplierSettlementStore store(t.db(), session);
            using D = review::ReviewDecision;
            // Only the outcome of the last step is kept; the earlier steps are checked through the
            // state they lead to.
            last = step.startsWith(QStringLiteral("pass"))     ? store.decide(number, at, D::Pass, QStringLiteral("ok"))
                   : step.startsWith(QStringLiteral("reject")) ? store.decide(number, at, D::Reject, QStringLiteral("no"))
                                                               : store.decide(number, at, D::Undo);
        }
        QCOMPARE(last.refusal.message, refusal);
        QCOMPARE(reviewState(t.db(), number), state);
        // Paid at once, it has its ledger row exactly while it is effective.
        QCOMPARE(int(common::ledgerRows(t.db(), number).size()), state.section(u'|', 2, 2) == QStringLiteral("1") ? 1 : 0);
    }

    // Each level's decisions need that level's right, checked by the store
    // whatever window calls it.
    void eachLevelChecksItsRight_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("function");
        QTest::newRow("first level") << 1 << common::rights::kSupplierSettlement.reviewFunction1;
        QTest::newRow("second level") << 2 << common::rights::kSupplierSettlement.reviewFunction2;
    }
    void eachLevelChecksItsRight()
    {
        QFETCH(int, step);
        QFETCH(int, function);
        TestDb t;
        setUp(t.db(), 2);
        const common::Session maker = fx::user();
        SupplierSettlementStore made(t.db(), maker);
        const QString number = made.settle(shown(made)).number;
        // The second level can be decided only after the first has passed. Without this step a
        // refusal could come from the state and not from the missing right.
        if (step == 2)
            QVERIFY(made.decide(number, 1, review::ReviewDecision::Pass).ok);
        const QString before = reviewState(t.db(), number);
        common::Session session = reviewer(QStringLiteral("王审"));
        // Functions are numbered from 1 and the text is indexed from 0, so function n is character
        // n - 1. Only this one right is taken away; the rest stay granted.
        session.functionList[function - 1] = u'0';
        SupplierSettlementStore store(t.db(), session);
        // All three run against the same stored state, as a refusal changes nothing. Even Undo at
        // a level nobody has decided must name the missing right.
        for (const review::ReviewDecision d :
             {review::ReviewDecision::Pass, review::ReviewDecision::Reject, review::ReviewDecision::Undo})
            QCOMPARE(store.decide(number, step, d).refusal.message, common::rightRefusalText(t.db(), function));
        QCOMPARE(reviewState(t.db(), number), before);
    }

    // What pays a settlement stands on it: while a settlement payment names
    // it, it is neither undone nor rejected, and its goods stay paid; once
    // the payment is gone it may go back.
    void paymentsStandOnTheSettlement_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("decision");      // undo1, undo2
        QTest::addColumn<int>("paymentLevel");      // 1: the payment waits for its review
        QTest::newRow("undone under an effective payment") << 1 << "undo1" << 0;
        QTest::newRow("undone at the second level under one") << 2 << "undo2" << 0;
        QTest::newRow("undone under a waiting payment") << 1 << "undo1" << 1;
    }
    void paymentsStandOnTheSettlement()
    {
        QFETCH(int, level);
        QFETCH(QString, decision);
        QFETCH(int, paymentLevel);
        TestDb t;
        setUp(t.db(), level);
        // The payment has a review level of its own, stored under another 功能名称 than the
        // settlement's, so either can wait while the other is effective.
        t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供应商付款', ?)"),
                {fx::kSite, paymentLevel});
        const common::Session maker = fx::user();
        SupplierSettlementStore made(t.db(), maker);
        const QString number = made.settle(shown(made)).number;
        const common::Session first = reviewer(QStringLiteral("王审"));
        QVERIFY(SupplierSettlementStore(t.db(), first).decide(number, 1, review::ReviewDecision::Pass).ok);
        // A payment stands only on an effective settlement: passed at every level.
        if (level == 2)
            QVERIFY(SupplierSettlementStore(t.db(), reviewer(QStringLiteral("赵审"))).decide(number, 2, review::ReviewDecision::Pass).ok);

        suppliers::SupplierPayment p;
        p.date = QDate(2024, 4, 6);
        p.kind = QStringLiteral("大材");
        p.supplier = kWho;
        p.way = QStringLiteral("现金");
        // The whole difference of the settlement, 1000 - 300.
        p.amount = QStringLiteral("700");
        p.paymentClass = suppliers::kSettlementPayment;
        p.site = fx::kSite;
        p.settlement = number;
        suppliers::SupplierPaymentStore payments(t.db(), maker);
        const common::SaveOutcome paid = payments.save(p);
        QVERIFY2(paid.saved(), qPrintable(paid.refusal.message));

        // Read after the payment is saved and before the decision, so the comparison below shows
        // what the refused decision did, and nothing else.
        const QString state = reviewState(t.db(), number);
        const int step = decision.right(1).toInt();
        const common::Session decider = reviewer(step == 1 ? QStringLiteral("王审") : QStringLiteral("赵审"));
        SupplierSettlementStore store(t.db(), decider);
        // Called twice with the same step and reviewer: refused while the payment stands, accepted
        // once it is removed. The payment is all that changes between the two calls.
        const auto decide = [&] {
            return decision.startsWith(QStringLiteral("undo")) ? store.decide(number, step, review::ReviewDecision::Undo)
                                                               : store.decide(number, step, review::ReviewDecision::Reject);
        };
        QCOMPARE(decide().refusal.message, SupplierSettlementStore::kPaidAgainstUndo);
        QCOMPARE(reviewState(t.db(), number), state);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 付款标志 FROM 材料入库表")).toString(), QStringLiteral("已付"));

        // The version is read right before the removal, since the payment is deleted as it stands
        // now.
        QVERIFY(payments.removePayment(paid.number, payments.version(paid.number)).ok);
        QCOMPARE(decide().refusal.message, QString());
    }

    void twoReviewersAtOnceOneWins()
    {
        TestDb t;
        setUp(t.db(), 1);
        const common::Session maker = fx::user();
        SupplierSettlementStore made(t.db(), maker);
        const QString number = made.settle(shown(made)).number;
        QMutex mutex;
        QStringList refusals;
        // Both try to pass the same first level, under different names. One finds it 未审核 and
        // passes it; the other must find it decided and get kStateChangedRefusal, not pass it a
        // second time.
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
            const common::Session session = reviewer(index == 0 ? QStringLiteral("王审") : QStringLiteral("赵审"));
            const common::WriteOutcome outcome = SupplierSettlementStore(db, session).decide(number, 1, review::ReviewDecision::Pass);
            QMutexLocker lock(&mutex);
            refusals << outcome.refusal.message;
        });
        QCOMPARE(failures, QStringList(2));
        refusals.sort();
        QCOMPARE(refusals, (QStringList{QString(), review::kStateChangedRefusal}));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表 WHERE 审核状态 = '通过'")).toInt(), 1);
    }
};

QUARROW_TEST(SupplierSettlementReviewTest)
#include "settlement_review_test.moc"
