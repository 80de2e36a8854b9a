/*
 * Drives several simulated users against one shared test database, then compares the tables they
 * leave behind with figures worked out separately from the documents. setUp seeds stores,
 * materials, suppliers and review levels; each Workstation then draws weighted random actions from
 * its own seeded generator and runs them through the real stores. Outcomes of every kind are
 * folded into Step, so that a refusal by a business rule can be told from a genuine failure. The
 * check functions read the tables directly and are run only once all workstations have stopped,
 * because they expect a state that no longer changes.
 */
#include "common/fund_ledger.h"
#include "common/session.h"
#include "materials/bulk_receipt_store.h"
#include "materials/direct_delivery_store.h"
#include "review/review_service.h"
#include "materials/owed_amounts.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_settlement_store.h"

#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QTest>
#include <atomic>
#include <cmath>

// The money chain with a supplier, as several users at several sites work
// it at once: receipts and direct deliveries (with and without a purchase
// contract), payments and settlements, each passed, rejected and undone at
// random. Afterwards the books must agree with the documents.

using platform::Db;
using suppliers::SupplierPayment;
using suppliers::SupplierPaymentStore;
using suppliers::SupplierSettlement;
using suppliers::SupplierSettlementStore;

namespace {

const QString kSiteA = QStringLiteral("一号工地");   // no review anywhere
const QString kSiteB = QStringLiteral("二号工地");   // one level for every kind
const QString kSiteC = QStringLiteral("三号工地");   // goods one level, money two
// Payments and settlements draw from this full list, goods documents from the user's own sites. A
// workstation therefore regularly asks for a site its user does not hold, and checkScope proves
// that no such document was stored.
const QStringList kSites = {kSiteA, kSiteB, kSiteC};
// A store's number is its position here plus one. setUp, myStore and checkScope all rely on that,
// so reordering the list changes which stores a user holds.
const QStringList kStores = {QStringLiteral("一号库"), QStringLiteral("二号库"), QStringLiteral("三号库")};
const QStringList kSuppliers = {QStringLiteral("宏达"), QStringLiteral("远大")};
const QString kContract = QStringLiteral("GX001");

// The goods tables and how their documents are reviewed.
struct GoodsTable {
    // Spliced into SQL text with arg(), since a table name cannot be a bound parameter.
    const char* table;
    const char* maker;
};
// The order matters: decideGoods draws an index into this array and picks the store class from the
// same index, 0 for receipts, 1 for bulk and 2 for sundry direct deliveries.
const GoodsTable kGoodsTables[] = {{"材料入库表", "制单人"}, {"大材直进直出表", "制单人"}, {"零星材料直进直出表", "制单人"}};

struct User {
    const char* name;
    QStringList sites;
    QList<int> stores;
};
// Any two users share exactly one site and one store, so they compete for the same documents,
// while each site and each store lies outside the scope of exactly one user. With identical scopes
// checkScope could no longer catch a breach.
const User kUsers[] = {
    {"张三", {kSiteA, kSiteB}, {1, 2}},
    {"李四", {kSiteB, kSiteC}, {2, 3}},
    {"王五", {kSiteA, kSiteC}, {1, 3}},
};

// Id and name are the same text, which lets userNamed find the user again from the maker stored
// with a document. The function list is alike for everyone, so users differ only in name, sites
// and stores.
common::Session sessionOf(const User& user)
{
    common::Session s;
    s.personId = QString::fromUtf8(user.name);
    s.personName = QString::fromUtf8(user.name);
    s.sites = user.sites;
    s.stores = user.stores;
    s.functionList = QString(200, u'1');
    return s;
}

// Gives null for an unknown name; checkScope treats that as a failure before it uses the pointer.
const User* userNamed(const QString& name)
{
    for (const User& user : kUsers)
        if (QString::fromUtf8(user.name) == name)
            return &user;
    return nullptr;
}

// Must run before the workstations start, as they name these stores, materials and suppliers in
// their documents.
void setUp(Db& db)
{
    for (int i = 0; i < kStores.size(); ++i) {
        db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (?, ?)"), {i + 1, kStores[i]});
        // Each store gets both materials under its own numbers: store 1 has rows 1 and 2, store 2
        // has 3 and 4, store 3 has 5 and 6. The opening figures agree with each other, 1000 units
        // at 10 making 10000.
        db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                               "VALUES (?, '大材', '', '钢筋', 'Φ12', '吨', ?, 1000, 10000, 10), "
                               "(?, '零星材料', '', '铁丝', '8#', '公斤', ?, 1000, 10000, 10)"),
                {2 * i + 1, i + 1, 2 * i + 2, i + 1});
    }
    for (int i = 0; i < kSuppliers.size(); ++i)
        db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) VALUES (?, '11000', ?, ?, 100, 1)"),
                {i + 1, kSuppliers[i], kSuppliers[i]});
    // kSiteA gets no row from either loop below. The kinds are names of their own and not the
    // table names in kGoodsTables.
    const auto level = [&db](const QString& site, const char* kind, int level) {
        db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
                {site, QString::fromUtf8(kind), level});
    };
    for (const char* kind : {"大材入库", "大材直进直出", "零星材料直进直出"}) {
        level(kSiteB, kind, 1);
        level(kSiteC, kind, 1);
    }
    for (const char* kind : {"供应商付款", "供应商结算"}) {
        level(kSiteB, kind, 1);
        level(kSiteC, kind, 2);
    }
}

// The list must not be empty. The result refers into the list, so a caller with a temporary or
// local list has to copy the value before the list goes away.
template <typename T>
const T& pick(QRandomGenerator& random, const QList<T>& items)
{
    return items[random.bounded(int(items.size()))];
}

// The outcome of one step: refusals are the rules at work, a failure is not.
struct Step {
    // Both flags false means a refusal, which the run tolerates. Only failed puts the message on
    // the list that must end up empty.
    bool ok = false;
    bool failed = false;
    QString message;
};

// A step that found nothing to act on.
Step nothingToDo()
{
    // Counts as ok, so an early draw that finds an empty table still adds to the steps done.
    return {true, false, {}};
}

Step stepOf(const common::SaveOutcome& o)
{
    // Any status other than saved or Failed leaves both flags false and so reads as a refusal.
    return {o.saved(), o.status == common::SaveOutcome::Status::Failed, o.refusal.message};
}

Step stepOf(const common::WriteOutcome& o)
{
    return {o.ok, o.failed, o.refusal.message};
}

// One user at one connection. The session and the generator belong to the workstation alone, so
// only the database is shared between the concurrent runs.
class Workstation {
public:
    Workstation(Db& db, const User& user, quint32 seed) : db_(db), session_(sessionOf(user)), random_(seed) {}

    // Settlements this workstation made; a later delete may take them out of
    // the table again, so the run counts them as they are made.
    int settlements = 0;

    // Takes one step, chosen by cumulative bounds out of 100: 18 receipts, 12 deliveries, 14 goods
    // decisions, 16 payments, 14 payment decisions, 10 settlements, 11 settlement decisions and 5
    // removals. A changed bound shifts weight between its two neighbours.
    Step act()
    {
        const int op = int(random_.bounded(100));
        if (op < 18)
            return saveReceipt();
        if (op < 30)
            return saveDelivery();
        if (op < 44)
            return decideGoods();
        if (op < 60)
            return savePayment();
        if (op < 74)
            return decidePayment();
        if (op < 84)
            return settle();
        if (op < 95)
            return decideSettlement();
        return removeSomething();
    }

private:
    QString paidFlag() { return random_.bounded(3) == 0 ? materials::kPaid : materials::kUnpaid; }
    QString contract() { return random_.bounded(4) == 0 ? kContract : QString(); }
    // Turns a drawn store number into a list index. For a user with stores {1, 3}, drawing
    // position 1 gives number 3 and so kStores[2].
    QString myStore() { return kStores[session_.stores[random_.bounded(int(session_.stores.size()))] - 1]; }

    // Works for receipts and direct deliveries alike because both have these fields under the same
    // names.
    template <typename Header>
    void fillHeader(Header& h)
    {
        h.date = QDate(2024, 3, 1 + int(random_.bounded(28)));
        // The materials stores keep their own scope rules: goods are entered
        // at the user's own sites here; payments and settlements try any.
        h.site = pick(random_, session_.sites);
        h.supplier = pick(random_, kSuppliers);
        h.paidFlag = paidFlag();
        h.paymentWay = QStringLiteral("现金");
        h.buyer = QStringLiteral("采购员");
        h.contractNumber = contract();
    }

    Step saveReceipt()
    {
        materials::BulkReceipt r;
        fillHeader(r);
        materials::BulkReceiptLine line;
        line.name = QStringLiteral("钢筋");
        line.spec = QStringLiteral("Φ12");
        line.unit = QStringLiteral("吨");
        line.storeName = myStore();
        // The upper bound is exclusive: quantities run from 1 to 9 and prices from 1 to 49, so a
        // line comes to between 1 and 441 in whole units.
        line.quantity = random_.bounded(1, 10);
        line.price = random_.bounded(1, 50);
        line.amount = line.quantity * line.price;
        r.lines = {line};
        return stepOf(materials::BulkReceiptStore(db_, session_).save(r, {true, {0, 1, 2}}));
    }

    Step saveDelivery()
    {
        // This one draw decides name, spec, unit and the kind of store together; the four must
        // stay in step, as setUp knows each material only in its own combination.
        const bool bulk = random_.bounded(2) == 0;
        materials::DirectDelivery d;
        fillHeader(d);
        d.department = QStringLiteral("一队");
        d.picker = QStringLiteral("领料员");
        d.stage = QStringLiteral("基础");
        materials::DirectDeliveryLine line;
        line.name = bulk ? QStringLiteral("钢筋") : QStringLiteral("铁丝");
        line.spec = bulk ? QStringLiteral("Φ12") : QStringLiteral("8#");
        line.unit = bulk ? QStringLiteral("吨") : QStringLiteral("公斤");
        line.storeName = myStore();
        line.quantity = random_.bounded(1, 10);
        line.price = random_.bounded(1, 50);
        line.amount = line.quantity * line.price;
        d.lines = {line};
        materials::DirectDeliveryStore store(db_, session_, bulk ? materials::bulkDirectDeliveryKind()
                                                                 : materials::sundryDirectDeliveryKind());
        return stepOf(store.save(d, {true, {0, 1, 2}}));
    }

    // Picks a value from the first column of the query, or gives an empty string when there are no
    // rows, which callers turn into nothingToDo. The chosen document may be changed or deleted by
    // another workstation before the caller acts on it.
    QString anyNumber(const QString& sql)
    {
        const QStringList numbers = db_.query(sql).texts(0);
        return numbers.isEmpty() ? QString() : pick(random_, numbers);
    }

    Step decideGoods()
    {
        const int which = int(random_.bounded(3));
        const QString table = QString::fromUtf8(kGoodsTables[which].table);
        // A document may have several rows, so DISTINCT gives each number the same chance. The
        // fixed order keeps a draw from depending on how the database happens to return rows.
        const QString number = anyNumber(QStringLiteral("SELECT DISTINCT 编号 FROM %1 ORDER BY 编号").arg(table));
        if (number.isEmpty())
            return nothingToDo();
        const int decision = int(random_.bounded(10));
        // Draws 0 to 5 pass, 6 and 7 reject, 8 and 9 undo. The document's present state is not
        // looked at, so decisions that do not fit it are tried too.
        const auto decide = [&](materials::ReceiptStore& store) {
            return stepOf(decision < 6   ? store.pass(number, QStringLiteral("同意"))
                          : decision < 8 ? store.reject(number, QStringLiteral("退回"))
                                         : store.undo(number));
        };
        if (which == 0) {
            materials::BulkReceiptStore store(db_, session_);
            return decide(store);
        }
        materials::DirectDeliveryStore store(
            db_, session_, which == 1 ? materials::bulkDirectDeliveryKind() : materials::sundryDirectDeliveryKind());
        return decide(store);
    }

    Step savePayment()
    {
        SupplierPayment p;
        p.date = QDate(2024, 3, 1 + int(random_.bounded(28)));
        p.supplier = pick(random_, kSuppliers);
        p.way = QStringLiteral("现金");
        p.site = pick(random_, kSites);
        const int kind = int(random_.bounded(10));
        // Six in ten payments are payable, two are prepayments and two pay a settlement.
        p.paymentClass = kind < 6 ? suppliers::kPayable : kind < 8 ? suppliers::kPrepayment : suppliers::kSettlementPayment;
        p.amount = QString::number(random_.bounded(1, 200));
        // A settlement payment takes supplier and site from an unpaid settlement, replacing the
        // random ones drawn above, so that the payment matches what it pays. With no unpaid
        // settlement the step ends without saving.
        if (p.paymentClass == suppliers::kSettlementPayment) {
            const platform::Rows open = db_.query(
                QStringLiteral("SELECT 编号, 姓名, 工地名称 FROM 供应商结算表 WHERE 付款标志 = '未付' ORDER BY 编号"));
            if (open.isEmpty())
                return nothingToDo();
            const int row = int(random_.bounded(open.size()));
            p.settlement = platform::textOf(open.at(row, 0));
            p.supplier = platform::textOf(open.at(row, 1));
            p.site = platform::textOf(open.at(row, 2));
        }
        return stepOf(SupplierPaymentStore(db_, session_).save(p));
    }

    Step decidePayment()
    {
        const platform::Rows rows =
            db_.query(QStringLiteral("SELECT 工资编号, 级别 FROM 供应商帐目明细 ORDER BY 工资编号"));
        if (rows.isEmpty())
            return nothingToDo();
        const int row = int(random_.bounded(rows.size()));
        // The second review step is tried only on a payment with two levels, and then half the
        // time. Nothing checks that the first step has been passed, so steps out of order are put
        // to the store as well.
        const int step = rows.at(row, 1).toInt() == 2 && random_.bounded(2) ? 2 : 1;
        return stepOf(SupplierPaymentStore(db_, session_).reviewPayment(platform::textOf(rows.at(row, 0)), step,
                                                                        decision(), QStringLiteral("意见")));
    }

    Step settle()
    {
        SupplierSettlement s;
        s.supplier = pick(random_, kSuppliers);
        s.site = pick(random_, kSites);
        // The period begins on the first of March and ends on a random day up to the 28th, the
        // same range the documents are dated in, so a settlement may cover all of them or just the
        // earliest.
        s.period = {QDate(2024, 3, 1), QDate(2024, 3, 1 + int(random_.bounded(28)))};
        s.paidFlag = paidFlag();
        s.way = QStringLiteral("现金");
        s.settledOn = QDate(2024, 4, 1);
        const Step step = stepOf(SupplierSettlementStore(db_, session_).settle(s));
        // Counted only when stored; the main loop compares this counter before and after each
        // act() to learn of a new settlement.
        if (step.ok)
            ++settlements;
        return step;
    }

    Step decideSettlement()
    {
        const platform::Rows rows = db_.query(QStringLiteral("SELECT 编号, 级别 FROM 供应商结算表 ORDER BY 编号"));
        if (rows.isEmpty())
            return nothingToDo();
        const int row = int(random_.bounded(rows.size()));
        const int step = rows.at(row, 1).toInt() == 2 && random_.bounded(2) ? 2 : 1;
        return stepOf(SupplierSettlementStore(db_, session_).decide(platform::textOf(rows.at(row, 0)), step, decision(),
                                                                    QStringLiteral("意见")));
    }

    Step removeSomething()
    {
        if (random_.bounded(2)) {
            SupplierSettlementStore store(db_, session_);
            const QString number = anyNumber(QStringLiteral("SELECT 编号 FROM 供应商结算表 ORDER BY 编号"));
            if (number.isEmpty())
                return nothingToDo();
            // The version is read just before the call, which leaves a short gap in which another
            // workstation can change the same settlement.
            return stepOf(store.remove(number, store.versionOf(number), suppliers::DeleteGuard{std::nullopt, true}));
        }
        SupplierPaymentStore store(db_, session_);
        const QString number = anyNumber(QStringLiteral("SELECT 工资编号 FROM 供应商帐目明细 ORDER BY 工资编号"));
        if (number.isEmpty())
            return nothingToDo();
        return stepOf(store.removePayment(number, store.version(number)));
    }

    review::ReviewDecision decision()
    {
        const int d = int(random_.bounded(10));
        return d < 6 ? review::ReviewDecision::Pass : d < 8 ? review::ReviewDecision::Reject : review::ReviewDecision::Undo;
    }

    Db& db_;
    common::Session session_;
    QRandomGenerator random_;
};

// SUM over no rows yields NULL in SQL; that counts as zero here, so a supplier without documents
// at a site still compares.
double sum(Db& db, const QString& sql, const QVariantList& params)
{
    const QVariant value = db.scalar(sql, params);
    return value.isNull() ? 0 : value.toDouble();
}

// Every row a settlement marked is effective and outside contracts.
void checkMarkedRows(Db& db)
{
    // The mark's key is cast to an integer to join it to the row id. COALESCE makes a missing
    // state count as not effective and a missing contract number as no contract, so NULLs cannot
    // slip past the comparison.
    for (const GoodsTable& g : kGoodsTables) {
        const QString table = QString::fromUtf8(g.table);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算标记表 m JOIN %1 d ON d.行ID = CAST(m.行键 AS INTEGER) "
                                          "WHERE m.表名 = ? AND (COALESCE(d.状态, 0) <> 1 OR COALESCE(d.合同编号, '') <> '')")
                               .arg(table),
                           {table})
                     .toInt(),
                 0);
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算标记表 m JOIN 供应商帐目明细 p ON p.行ID = CAST(m.行键 AS INTEGER) "
                                      "WHERE m.表名 = '供应商帐目明细' AND (COALESCE(p.状态, 0) <> 1 OR COALESCE(p.合同编号, '') <> '')"))
                 .toInt(),
             0);
}

// What each supplier is owed at each site: effective unpaid deliveries
// outside contracts less effective open payments outside contracts.
void checkOwed(Db& db)
{
    // The date lies after every document and settlement date used in the run.
    materials::OwedCalculator owed(db, QDate(2024, 6, 30));
    for (const QString& supplier : kSuppliers) {
        for (const QString& site : kSites) {
            double unpaid = 0;
            for (const GoodsTable& g : kGoodsTables)
                unpaid += sum(db,
                              QStringLiteral("SELECT SUM(金额) FROM %1 WHERE 姓名 = ? AND 工地名称 = ? AND 付款标志 = '未付' "
                                             "AND 状态 = 1 AND COALESCE(合同编号, '') = ''")
                                  .arg(QString::fromUtf8(g.table)),
                              {supplier, site});
            const double open = sum(db,
                                    QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细 WHERE 姓名 = ? AND 工地名称 = ? "
                                                   "AND COALESCE(结算标志, 0) = 0 AND 状态 = 1 AND COALESCE(合同编号, '') = ''"),
                                    {supplier, site});
            // The calculator's answer is held against the plain sums above. With 200 of unpaid
            // deliveries and 50 of open payments both sides must come to 150; the result may be
            // negative when payments exceed deliveries.
            const double computed = owed.unpaid(supplier, site, owed.kindsOf(supplier)).total() - owed.openPayments(supplier, site);
            QVERIFY2(std::abs(computed - (unpaid - open)) < 0.005,
                     qPrintable(QStringLiteral("%1 %2: %3 against %4").arg(supplier, site).arg(computed).arg(unpaid - open)));
        }
    }
}

// One ledger row per effective paid document with its amount, and no other.
void checkLedger(Db& db)
{
    // All kinds of document share this map under their numbers, so numbers have to be unique
    // across the tables; an equal number would replace the earlier entry.
    QMap<QString, double> expected;
    for (const GoodsTable& g : kGoodsTables) {
        // Paid when saved: a settlement marks only unpaid rows, and pays them
        // through itself.
        const platform::Rows paid = db.query(
            QStringLiteral("SELECT 编号, SUM(金额) FROM %1 WHERE 状态 = 1 AND 付款标志 = '已付' AND COALESCE(结算标志, 0) = 0 "
                           "GROUP BY 编号 ORDER BY 编号")
                .arg(QString::fromUtf8(g.table)));
        for (int i = 0; i < paid.size(); ++i)
            expected.insert(platform::textOf(paid.at(i, 0)), paid.at(i, 1).toDouble());
    }
    const platform::Rows payments =
        db.query(QStringLiteral("SELECT 工资编号, 支取金额 FROM 供应商帐目明细 WHERE 状态 = 1 ORDER BY 工资编号"));
    for (int i = 0; i < payments.size(); ++i)
        expected.insert(platform::textOf(payments.at(i, 0)), payments.at(i, 1).toDouble());
    // A paid settlement is expected under its own number only if no payment refers to it;
    // otherwise the payment loop above covers the money and it would be counted twice. Deliveries
    // of 300 with 120 already paid give an expected 180.
    const platform::Rows settlements = db.query(
        QStringLiteral("SELECT 编号, 入库未付款金额 - 已付款金额 FROM 供应商结算表 s WHERE 状态 = 1 AND 付款标志 = '已付' "
                       "AND NOT EXISTS (SELECT 1 FROM 供应商帐目明细 p WHERE p.结算编号 = s.编号) ORDER BY 编号"));
    for (int i = 0; i < settlements.size(); ++i)
        expected.insert(platform::textOf(settlements.at(i, 0)), settlements.at(i, 1).toDouble());

    const platform::Rows ledger =
        db.query(QStringLiteral("SELECT 单据编号, COUNT(*), SUM(贷方金额) FROM 资金流水表 GROUP BY 单据编号 ORDER BY 单据编号"));
    QMap<QString, double> booked;
    for (int i = 0; i < ledger.size(); ++i) {
        // Undoing a document must take its ledger row away: an entry kept beside a reversing one
        // would make the count 2.
        QCOMPARE(ledger.at(i, 1).toInt(), 1);
        booked.insert(platform::textOf(ledger.at(i, 0)), ledger.at(i, 2).toDouble());
    }
    // QMap returns its keys sorted, so this finds both missing and surplus ledger documents. It
    // has to come before the amounts, because value() gives 0 for an absent key.
    QCOMPARE(booked.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(std::abs(booked.value(it.key()) - it.value()) < 0.005, qPrintable(it.key()));
}

// Every document's site is one of its maker's sites, every line's store
// one of his stores.
void checkScope(Db& db)
{
    // Tables without a store column select an empty text instead, which keeps three columns in
    // every result.
    const auto check = [&db](const QString& table, const QString& makerColumn, bool stores) {
        const platform::Rows rows = db.query(QStringLiteral("SELECT %1, 工地名称, %2 FROM %3 ORDER BY 行ID")
                                                 .arg(makerColumn, stores ? QStringLiteral("库房名称") : QStringLiteral("''"), table));
        for (int i = 0; i < rows.size(); ++i) {
            const User* maker = userNamed(platform::textOf(rows.at(i, 0)).trimmed());
            // A failing check returns from the lambda only, so the remaining tables are still
            // examined.
            QVERIFY2(maker, qPrintable(table));
            QVERIFY2(maker->sites.contains(platform::textOf(rows.at(i, 1)).trimmed()), qPrintable(table));
            if (stores)
                QVERIFY2(maker->stores.contains(int(kStores.indexOf(platform::textOf(rows.at(i, 2)).trimmed())) + 1),
                         qPrintable(table));
        }
    };
    for (const GoodsTable& g : kGoodsTables)
        check(QString::fromUtf8(g.table), QString::fromUtf8(g.maker), true);
    check(QStringLiteral("供应商帐目明细"), QStringLiteral("经办人"), false);
    check(QStringLiteral("供应商结算表"), QStringLiteral("经办人"), false);
}

} // namespace

class MoneyChainTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void manyUsersWorkTheChainAtOnce()
    {
        TestDb t;
        setUp(t.db());
        constexpr int kSteps = 60;
        QMutex mutex;
        QStringList failures;
        std::atomic<int> done{0};
        // A settlement needs every document of its supplier at its site
        // decided, and how the workstations interleave decides how often that
        // holds: under load a run of kSteps may end with none made. The
        // workstations then go on, for a bounded while, until one is made.
        std::atomic<int> settled{0};
        const QStringList crashed = runWorkstations(t, int(std::size(kUsers)), [&](Db& db, int index) {
            Workstation station(db, kUsers[index], 4200 + quint32(index));
            // Each workstation takes at least 60 steps. Beyond that it goes on only while nobody
            // has made a settlement, and stops at 300 at the latest, so the test always ends.
            for (int step = 0; step < kSteps || (settled == 0 && step < 5 * kSteps); ++step) {
                const int before = station.settlements;
                const Step result = station.act();
                settled += station.settlements - before;
                // Locked only after act(), so the database work of the workstations really
                // overlaps; the lock guards the shared failure list.
                QMutexLocker lock(&mutex);
                if (result.ok)
                    ++done;
                if (result.failed)
                    failures << result.message;
            }
        });
        // Expects one empty entry for each workstation.
        QCOMPARE(crashed, QStringList(int(std::size(kUsers))));
        QCOMPARE(failures, QStringList());
        // With three users this asks for more than 60 successful steps out of at least 180, so
        // that a run made up mostly of refusals does not pass.
        QVERIFY(done > int(std::size(kUsers)) * kSteps / 3);
        // Without a settlement the checks on marks below would hold trivially.
        QVERIFY(settled > 0);
        // Every settlement still stored with figures marked the rows they
        // came from (one over an empty period settles nothing and marks none).
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表 s WHERE (入库未付款金额 <> 0 OR 已付款金额 <> 0) "
                                          "AND NOT EXISTS (SELECT 1 FROM 供应商结算标记表 m WHERE m.结算编号 = s.编号)"))
                     .toInt(),
                 0);
        checkMarkedRows(t.db());
        checkOwed(t.db());
        checkLedger(t.db());
        checkScope(t.db());
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it.
QUARROW_TEST(MoneyChainTest)
#include "money_chain_test.moc"
