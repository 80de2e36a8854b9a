/*
 * Exercises the store of sundry receipts on a fresh test database and compares what a save, edit,
 * removal or refusal leaves in the receipt rows, the stock rows and the money ledger. The helpers
 * build a known session, receipt and pair of stock rows; a test then works through the store and
 * reads the tables back by SQL. Expected totals start from the helpers' figures, so a changed
 * quantity or price there moves numbers in many tests. The entry rules are checked on a receipt
 * alone, without a database. Plan offers and price lookups are tested against rows inserted for
 * them.
 */
#include "common/session.h"
#include "common/write_scope.h"
#include "common/fund_ledger.h"
#include "materials/sundry_receipt_store.h"
#include "review/review_service.h"

#include "materials/owed_amounts.h"
#include "register_grants.h"
#include "supplier_payments.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using materials::SundryReceipt;
using materials::SundryReceiptLine;
using materials::SundryReceiptStore;
using platform::Db;
using Status = common::SaveOutcome::Status;

namespace {

// The session's sites, the review level row and the receipt all take the site from here. If they
// differed, setLevel would set a level for a site the receipt is not booked at, and the level 1
// case would no longer wait for review.
const QString kSite = QStringLiteral("一号工地");
const QString kSupplier = QStringLiteral("甲建材商行");
const QString kMaker = QStringLiteral("张三");

// Stock rows: 1 元钉 2寸 in 一号库 (10 个, 100 元), 2 铁丝 8# in 二号库 (0, 0).
void addStock(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
    // Row 2 keeps 类别2 as NULL while the receipt's 铁丝 line carries an empty sub-class; the tests
    // expect the two to meet on this row. 铁丝 starts at zero quantity, value and price, so its
    // figures after a save are those of the receipt alone.
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                           "VALUES (1, '零星材料', '五金', '元钉', '2寸', '个', 1, 10, 100, 10), "
                           "(2, '零星材料', NULL, '铁丝', '8#', '公斤', 2, 0, 0, 0)"));
}

void setLevel(Db& db, int level)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '零星材料入库', ?)"),
            {kSite, level});
}

common::Session user(const QString& name, bool reviewer = false)
{
    common::Session s;
    // The id follows from the name: the maker gets 7 and anyone else 8, so two sessions of the
    // same name are the same person and 王五 is another one.
    s.personId = name == kMaker ? QStringLiteral("7") : QStringLiteral("8");
    s.personName = name;
    s.sites = {kSite};
    s.stores = {1, 2};
    s.functionList = registerGrants();
    if (reviewer)
        s.functionList[materials::kSundryReceiptReviewFunction - 1] = u'1';
    return s;
}

// Builds one line with amount worked out as quantity × price. A test that later changes quantity
// or price has to set amount too, since it does not follow. The unit is 个 for each line, also for
// 铁丝, whose stock row says 公斤; the expected stock shows that the line still lands on that row.
SundryReceiptLine line(const QString& name, const QString& spec, double quantity, double price, const QString& store,
                       const QString& subclass = {})
{
    SundryReceiptLine l;
    l.name = name;
    l.spec = spec;
    l.unit = QStringLiteral("个");
    l.quantity = quantity;
    l.price = price;
    l.amount = quantity * price;
    l.subclass = subclass;
    l.storeName = store;
    return l;
}

// 元钉 10 × 10 = 100 into 一号库, 铁丝 25 × 10 = 250 into 二号库.
SundryReceipt receipt(const QString& paid = materials::kPaid)
{
    SundryReceipt r;
    r.date = QDate(2024, 3, 15);
    r.site = kSite;
    r.supplier = kSupplier;
    r.paidFlag = paid;
    r.paymentWay = paid == materials::kPaid ? QStringLiteral("现金") : QString();
    r.buyer = QStringLiteral("李四");
    r.maker = kMaker;
    r.lines = {line(QStringLiteral("元钉"), QStringLiteral("2寸"), 10, 10, QStringLiteral("一号库"), QStringLiteral("五金")),
               line(QStringLiteral("铁丝"), QStringLiteral("8#"), 25, 10, QStringLiteral("二号库"))};
    return r;
}

QString stockOf(Db& db, int id)
{
    const platform::Rows rows = db.query(QStringLiteral("SELECT 数量, 金额, 单位平均价格 FROM 材料规格表 WHERE 编号 = ?"), {id});
    return QStringLiteral("%1/%2/%3").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toDouble()).arg(rows.at(0, 2).toDouble());
}

int rowsOf(Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 零星材料入库表 WHERE 编号 = ?"), {number}).toInt();
}

// Saves without passing any answers and gives the number, or an empty string when the save did not
// go through. The message goes to the log, so a caller that only checks for an empty number still
// leaves the reason behind.
QString saved(SundryReceiptStore& store, const SundryReceipt& r)
{
    const common::SaveOutcome result = store.save(r);
    if (result.status != Status::Saved)
        qWarning() << "save refused:" << result.refusal.message;
    return result.status == Status::Saved ? result.number : QString();
}

} // namespace

// The class has no fields, so a slot cannot see what another one saved. Qt Test runs a slot once
// per row of the slot with the same name plus _data and calls it anew each time, so a test that
// makes a TestDb gets a new one for each row as well.
class SundryReceiptStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveByLevelAndPayment_data()
    {
        QTest::addColumn<int>("level");   // -1: the site has no level row
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("reviewState");
        QTest::addColumn<int>("effective");
        QTest::addColumn<int>("ledgerRows");
        QTest::newRow("level 0 paid") << 0 << materials::kPaid << QString() << 1 << 1;
        QTest::newRow("level 0 unpaid") << 0 << materials::kUnpaid << QString() << 1 << 0;
        // At level 1 the same paid receipt is stored as not reviewed with 状态 0, and its money is
        // not booked yet.
        QTest::newRow("level 1 paid waits") << 1 << materials::kPaid << review::kNotReviewed << 0 << 0;
        // With -1 no level row is inserted at all; the 级别 expected on the lines is still 0, from
        // max(-1, 0).
        QTest::newRow("no level row saves at 0") << -1 << materials::kPaid << QString() << 1 << 1;
    }

    // Stock moves at save whatever the level; the ledger only once effective and paid.
    void saveByLevelAndPayment()
    {
        QFETCH(int, level);
        QFETCH(QString, paid);
        QFETCH(QString, reviewState);
        QFETCH(int, effective);
        QFETCH(int, ledgerRows);
        TestDb t;
        addStock(t.db());
        if (level >= 0)
            setLevel(t.db(), level);
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);

        const common::SaveOutcome result = store.save(receipt(paid));
        QCOMPARE(int(result.status), int(Status::Saved));
        // The number is LR, the server's day as yyMMdd and a three-digit count. The day is the
        // server's, not the receipt's 2024-03-15; the count is 001 because this database has no
        // earlier receipt.
        QCOMPARE(result.number, QStringLiteral("LR") + t->serverToday().toString(QStringLiteral("yyMMdd")) + QStringLiteral("001"));
        const platform::Rows rows = t->query(
            QStringLiteral("SELECT 审核状态, 状态, 级别, 类别2 FROM 零星材料入库表 WHERE 编号 = ? ORDER BY 行ID"), {result.number});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(platform::textOf(rows.at(0, 0)), reviewState);
        QCOMPARE(rows.at(1, 1).toInt(), effective);
        QCOMPARE(rows.at(1, 2).toInt(), std::max(level, 0));
        QCOMPARE(platform::textOf(rows.at(0, 3)), QStringLiteral("五金"));
        // The line without a sub-class lands on the row whose 类别2 is missing.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        // From zero the row takes 25 at 10: the value becomes 0 + 250 = 250, and 250 / 25 = 10 is
        // the new average.
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("25/250/10"));

        const auto ledger = common::ledgerRows(t.db(), result.number);
        QCOMPARE(int(ledger.size()), ledgerRows);
        if (ledgerRows) {
            QCOMPARE(ledger[0].moneyOut, 350.0);
            QCOMPARE(ledger[0].moneyIn, 0.0);
            QCOMPARE(ledger[0].memo, QStringLiteral("从甲建材商行采购材料(现金)"));
            // The ledger takes the receipt's own date, whereas the number above was built from the
            // server's day.
            QCOMPARE(ledger[0].date, QDate(2024, 3, 15));
            QCOMPARE(ledger[0].site, kSite);
        }
    }

    // An edit takes the stored lines back out before posting the new ones,
    // and the ledger row follows the paid flag without ever doubling.
    void editReversesThenReposts()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        const QString number = saved(store, receipt());
        QVERIFY(!number.isEmpty());

        // The edit works on a loaded receipt so that it is saved under the same number; a receipt
        // without one, such as `back` in aReturnIsCheckedAgainstThePayments, is stored as a new
        // receipt. The QVERIFY before it makes sure that there is something to load.
        SundryReceipt shown = *store.load(number);
        shown.lines[0].quantity = 4;
        shown.lines[0].price = 15;
        shown.lines[0].amount = 60;
        QCOMPARE(int(store.save(shown).status), int(Status::Saved));
        // Stock was 20/200 after the first save. Taking the stored line out gives 10/100, posting
        // 4 × 15 gives 14/160, and 160 / 14 rounds to 11.429. Without the reversal the row would
        // hold 24/260.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("14/160/11.429"));
        QCOMPARE(rowsOf(t.db(), number), 2);

        shown = *store.load(number);
        shown.paidFlag = materials::kUnpaid;
        QCOMPARE(int(store.save(shown).status), int(Status::Saved));
        QCOMPARE(int(common::ledgerRows(t.db(), number).size()), 0);
        shown = *store.load(number);
        shown.paidFlag = materials::kPaid;
        shown.paymentWay = QStringLiteral("现金");
        QCOMPARE(int(store.save(shown).status), int(Status::Saved));
        const auto ledger = common::ledgerRows(t.db(), number);
        QCOMPARE(int(ledger.size()), 1);
        // The sum is that of the edited lines, 4 × 15 = 60 and 25 × 10 = 250, not the 350 first
        // booked.
        QCOMPARE(ledger[0].moneyOut, 310.0);
    }

    // A line that cannot be posted (no such store) undoes the whole receipt.
    void failureOnThirdLineLeavesNothing()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        SundryReceipt r = receipt();
        // The bad line comes after two that can be posted, so the checks below also see whether
        // the rows and stock of those two were rolled back.
        r.lines.push_back(line(QStringLiteral("螺帽"), QStringLiteral("M8"), 3, 1, QStringLiteral("没有的库")));
        const common::SaveOutcome result = store.save(r, common::Answers{true, QSet<int>{}});
        QCOMPARE(int(result.status), int(Status::Refused));
        QCOMPARE(result.refusal.message, common::kUnknownStore);
        QCOMPARE(result.refusal.line, 3);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 零星材料入库表")).toInt(), 0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
        // The average is back at 0 too. A removal leaves 10 there, as deleteTakesBothStoresBack
        // shows, so this figure tells a rollback from a save that was posted and then reversed.
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("0/0/0"));
    }

    void deleteTakesBothStoresBack()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        const QString number = saved(store, receipt());
        const SundryReceipt shown = *store.load(number);
        QVERIFY(store.remove(number, shown.version).ok);
        QCOMPARE(rowsOf(t.db(), number), 0);
        QCOMPARE(int(common::ledgerRows(t.db(), number).size()), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
        // Quantity and value return to 0, but the price stays at 10, the average from the receipt
        // just removed: with a quantity of 0 there is nothing to divide by.
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("0/0/10"));
    }

    // Greyed buttons are not the guard: the store refuses another user.
    void nonMakerIsRefusedByTheStore()
    {
        TestDb t;
        addStock(t.db());
        const common::Session maker = user(kMaker);
        SundryReceiptStore makers(t.db(), maker);
        const QString number = saved(makers, receipt());
        // The other user has the same site, stores and grants and differs only in name and id, so
        // what the refusals below turn on is not being the maker.
        const common::Session other = user(QStringLiteral("王五"));
        SundryReceiptStore store(t.db(), other);
        SundryReceipt shown = *store.load(number);
        QVERIFY(!store.rightsFor(shown).canChange);
        shown.remark = QStringLiteral("改");
        QCOMPARE(int(store.save(shown).status), int(Status::Refused));
        QVERIFY(!store.remove(number, shown.version).ok);
        QCOMPARE(rowsOf(t.db(), number), 2);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
    }

    void checkEntry_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("line");
        QTest::newRow("no supplier") << "supplier" << "供应商名称不能为空！" << "supplier" << 0;
        QTest::newRow("paid flag typed") << "paid 付了" << "付款标志必须是：“已付”或者“未付”" << "paidFlag" << 0;
        QTest::newRow("paid without way") << "no way" << "请选择付款方式！" << "paymentWay" << 0;
        // Paid through a bank: its bank and account both, each named when
        // missing (the ledger would take an account without its bank).
        QTest::newRow("cheque without a bank") << "no bank" << common::kNoBankForBankWay << "bank" << 0;
        QTest::newRow("transfer without an account") << "no account" << common::kNoBankForBankWay << "bankAccount" << 0;
        QTest::newRow("no buyer") << "buyer" << "采购经办人不能为空！" << "buyer" << 0;
        QTest::newRow("no date") << "no date" << "入库日期不能为空！" << "date" << 0;
        QTest::newRow("first line empty") << "first empty" << "入库明细必须顺序填写不能空行或隔行填写！" << "maker" << 1;
        QTest::newRow("remark 101") << "remark 101" << "备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)" << "remark" << 0;
        QTest::newRow("gap before a line") << "gap" << "入库明细必须顺序填写不能空行或隔行填写！" << "lines" << 2;
        QTest::newRow("quantity 0") << "quantity 0" << "第2行存在数量为空或0的情况，请检查！" << "lines" << 2;
        QTest::newRow("no store") << "no store" << "入库库房名称不能为空，请检查！" << "lines" << 2;
        // The second line is still in another store and has no sub-class, yet it is refused as a
        // repeat: neither store nor sub-class makes it a different material.
        QTest::newRow("same key") << "duplicate" << "材料‘元钉2寸’重复,请检查!" << "lines" << 2;
        // 元钉2/寸 and 元钉/2寸 run together alike, yet are two materials.
        QTest::newRow("split key is another material") << "split key" << "" << "" << 0;
        // Goods sent back: a negative quantity at the price.
        QTest::newRow("quantity -2 passes") << "quantity -2" << "" << "" << 0;
        QTest::newRow("price -15") << "price -15" << "第2行单价不能为负数，请检查！" << "lines" << 2;
        // The limit seen from the inside: 100 characters are allowed where 101 are not, with
        // spaces counted, and a quantity may be a fraction.
        QTest::newRow("remark 100 and 0.5 pass") << "fine" << "" << "" << 0;
    }

    void checkEntry()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, line);
        SundryReceipt r = receipt();
        // `second` refers into r.lines. The gap row assigns a new list, after which the reference
        // must not be used; that holds because a row matches one `if` only, so no later edit
        // touches it. An unconditional edit placed after the gap would break this.
        SundryReceiptLine& second = r.lines[1];
        if (change == "supplier") r.supplier = QStringLiteral("  ");
        if (change == "paid 付了") r.paidFlag = QStringLiteral("付了");
        if (change == "no way") r.paymentWay.clear();
        if (change == "no bank") { r.paymentWay = QStringLiteral("支票"); r.bankAccount = QStringLiteral("6222"); }
        if (change == "no account") { r.paymentWay = QStringLiteral("网银"); r.bank = QStringLiteral("工商银行"); }
        if (change == "buyer") r.buyer.clear();
        if (change == "no date") r.date = QDate();
        if (change == "first empty") r.lines[0].name.clear();
        if (change == "remark 101") r.remark = QString(101, u'字');
        if (change == "gap") r.lines = {r.lines[0], SundryReceiptLine{}, r.lines[1]};
        if (change == "quantity 0") second.quantity = 0;
        if (change == "no store") second.storeName.clear();
        if (change == "duplicate") { second.name = QStringLiteral("元钉"); second.spec = QStringLiteral("2寸"); }
        if (change == "split key") { r.lines[0].name = QStringLiteral("元钉2"); r.lines[0].spec = QStringLiteral("寸");
                                     second.name = QStringLiteral("元钉"); second.spec = QStringLiteral("2寸"); }
        if (change == "quantity -2") { second.quantity = -2; second.amount = -2 * second.price; }
        if (change == "price -15") { second.price = -15; second.amount = second.quantity * -15; }
        if (change == "fine") { r.remark = QString(100, u' '); second.quantity = 0.5; second.amount = 0.5 * second.price; }
        const std::optional<common::Refusal> problem = SundryReceiptStore::checkEntry(r);
        // The two must agree both ways: a refusal where none is expected fails, and so does a
        // missing one. The early return keeps an empty optional from being read below.
        QCOMPARE(problem.has_value(), !message.isEmpty());
        if (!problem)
            return;
        QCOMPARE(problem->message, message);
        QCOMPARE(problem->field, field);
        QCOMPARE(problem->line, line);
    }

    // Goods sent back are a line of negative quantity at their price. 元钉
    // holds 20 for 250 after an unpaid receipt of 10 at 15, owed to the
    // supplier, who was paid `paid` on it ("应付" or "预付"). The return
    // takes quantity and value out of stock and what is owed down: refused
    // while it leaves his "应付" payment uncovered, naming it ("account"),
    // as a cut is. A credit at a negative price would add quantity to stock
    // at a negative value: refused naming the price.
    void aReturnIsCheckedAgainstThePayments_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stock");
        // The bought 10 × 15 = 150 is owed. Sending 2 back leaves 120, just what was paid, so it
        // passes: 20 - 2 = 18, 250 - 30 = 220, and 220 / 18 rounds to 12.222.
        QTest::newRow("a return leaving the payment covered") << -2.0 << 15.0 << "应付" << 120.0 << "" << "18/220/12.222";
        // Sending all 10 back would leave 0 owed against 150 paid. The word account stands for the
        // message that names the payment; stock stays as it was after the purchase.
        QTest::newRow("a return of what was paid for") << -10.0 << 15.0 << "应付" << 150.0 << "account" << "20/250/12.5";
        QTest::newRow("a prepayment is never limited") << -10.0 << 15.0 << "预付" << 150.0 << "" << "10/100/10";
        QTest::newRow("a credit at a negative price") << 10.0 << -15.0 << "应付" << 0.0 << "第1行单价不能为负数，请检查！"
                                                      << "20/250/12.5";
    }
    void aReturnIsCheckedAgainstThePayments()
    {
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(QString, paymentClass);
        QFETCH(double, paid);
        QFETCH(QString, refusal);
        QFETCH(QString, stock);
        TestDb t;
        addStock(t.db());
        t->exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 付款限额) VALUES (1, '01000', ?, 100)"), {kSupplier});
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        SundryReceipt bought = receipt(materials::kUnpaid);
        bought.lines = {line(QStringLiteral("元钉"), QStringLiteral("2寸"), 10, 15, QStringLiteral("一号库"), QStringLiteral("五金"))};
        QVERIFY(!saved(store, bought).isEmpty());
        if (paid > 0)
            supplier_payments::addEffective(t.db(), QStringLiteral("FK240316001"), kSupplier, kSite, paid, paymentClass);
        // `bought` still has no number, as the save works on a const reference, so its copy is
        // stored as a second receipt and not as an edit of the first. The final count checks this:
        // 2 receipts, or 1 after a refusal.
        SundryReceipt back = bought;
        back.lines = {line(QStringLiteral("元钉"), QStringLiteral("2寸"), quantity, price, QStringLiteral("一号库"),
                           QStringLiteral("五金"))};
        const common::SaveOutcome outcome = store.save(back);
        QCOMPARE(outcome.refusal.message,
                 refusal == QStringLiteral("account") ? materials::kPaymentsOverOwed.arg(QStringLiteral("FK240316001")) : refusal);
        QCOMPARE(outcome.saved(), refusal.isEmpty());
        QCOMPARE(stockOf(t.db(), 1), stock);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 零星材料入库表")).toInt(), refusal.isEmpty() ? 2 : 1);
    }

    // Bank fields are the bank's: not kept for cash or an unpaid receipt.
    void bankFieldsOnlyForBankPayments_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("account");
        // Each row enters the same bank and account 6222; the last column is what remains after
        // loading. The unpaid row also has a cheque as its way, so the paid flag outweighs the
        // way.
        QTest::newRow("paid by cheque") << materials::kPaid << "支票" << "6222";
        QTest::newRow("paid in cash") << materials::kPaid << "现金" << "";
        QTest::newRow("unpaid") << materials::kUnpaid << "支票" << "";
    }

    void bankFieldsOnlyForBankPayments()
    {
        QFETCH(QString, paid);
        QFETCH(QString, way);
        QFETCH(QString, account);
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        SundryReceipt r = receipt(paid);
        r.paymentWay = way;
        r.bank = QStringLiteral("工商银行");
        r.bankAccount = QStringLiteral("6222");
        const QString number = saved(store, r);
        QCOMPARE(store.load(number)->bankAccount, account);
        QCOMPARE(store.load(number)->bank.isEmpty(), account.isEmpty());
    }

    // The open quantity of a plan line is planned − received; a fully
    // received line is not offered, a partly received one at its share.
    void planOffersWhatIsOpen_data()
    {
        QTest::addColumn<QList<double>>("received");
        QTest::addColumn<double>("open");
        // 4 and 6 are saved as two receipts, so the open quantity has to add up over receipts: 10
        // - (4 + 6) = 0, and no line is offered.
        QTest::newRow("10 - 4 - 6 offers nothing") << QList<double>{4, 6} << 0.0;
        QTest::newRow("10 - 9 offers 1") << QList<double>{9} << 1.0;
        QTest::newRow("nothing received offers 10") << QList<double>{} << 10.0;
    }

    void planOffersWhatIsOpen()
    {
        QFETCH(QList<double>, received);
        QFETCH(double, open);
        TestDb t;
        addStock(t.db());
        // 计划金额 is 999 and not 10 × 3 = 30, so an offer that copied it would fail: the expected
        // amount is open × 3, such as 1 × 3 = 3 after 9 received.
        t->exec(QStringLiteral("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 单位, 数量, 计划单价, 计划金额, 类别2) "
                               "VALUES ('JH1', ?, '零星材料', '元钉', '2寸', '个', 10, 3, 999, '五金')"),
                {kSite});
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        for (double quantity : received) {
            SundryReceipt r = receipt();
            r.planNumber = QStringLiteral("JH1");
            r.lines = {line(QStringLiteral("元钉"), QStringLiteral("2寸"), quantity, 3, QStringLiteral("一号库"), QStringLiteral("五金"))};
            QVERIFY(!saved(store, r).isEmpty());
        }
        QString site;
        const auto lines = store.planLines(QStringLiteral("JH1"), &site);
        QCOMPARE(site, kSite);
        QCOMPARE(int(lines.size()), open > 0 ? 1 : 0);
        if (open > 0) {
            QCOMPARE(lines[0].quantity, open);
            QCOMPARE(lines[0].amount, open * 3);
            QCOMPARE(lines[0].subclass, QStringLiteral("五金"));
        }
        t->exec(QStringLiteral("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) "
                               "VALUES ('JH1', '未审核', '未审核', 1, 0)"));
        // The number is listed in all three cases, also when everything has been received; it is
        // planLines that leaves out what is no longer open.
        QCOMPARE(store.planNumbers(kSite), QStringList{QStringLiteral("JH1")});
    }

    // A chosen 规格: the supplier's list price, else the sundry stock
    // average in the user's stores (never another class's), else 0. A typed
    // one: the list price, else the last receipt on or before the date.
    void priceSourcesInOrder()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        t->exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 供应商名称) VALUES (5, ?)"), {kSupplier});
        t->exec(QStringLiteral("INSERT INTO 材料价格表(编号, 供应商编号, 品名, 规格, 单位平均价格) VALUES (1, 5, '元钉', '2寸', 12.5)"));
        // 角钢 has an average of 50 in a store the user may use, but it belongs to 大材, so the lookup
        // below has to pass over it and give 0.
        t->exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 库房编号, 单位平均价格) "
                               "VALUES (3, '大材', '角钢', 'L50', 1, 50)"));
        QCOMPARE(store.chosenSpecPrice(QStringLiteral("元钉"), QStringLiteral("2寸"), kSupplier), 12.5);
        QCOMPARE(store.chosenSpecPrice(QStringLiteral("元钉"), QStringLiteral("2寸"), QStringLiteral("别家")), 10.0);
        QCOMPARE(store.chosenSpecPrice(QStringLiteral("角钢"), QStringLiteral("L50"), kSupplier), 0.0);

        SundryReceipt r = receipt();
        // 螺杆 is neither on the price list nor in addStock's rows, so this receipt of 2024-03-15 is
        // where the typed price of 7.5 has to come from.
        r.lines = {line(QStringLiteral("螺杆"), QStringLiteral("M10"), 2, 7.5, QStringLiteral("一号库"))};
        QVERIFY(!store.save(r, common::Answers{true, QSet<int>{0}}).number.isEmpty());
        const auto typed = [&](const char* name, const char* spec, const QDate& day) {
            return store.typedSpecPrice(QString::fromUtf8(name), QString::fromUtf8(spec), kSupplier, day);
        };
        QCOMPARE(typed("元钉", "2寸", QDate(2024, 1, 1)), std::optional<double>(12.5));
        QCOMPARE(typed("螺杆", "M10", QDate(2024, 3, 15)), std::optional<double>(7.5));
        // A receipt counts from its own day on: the 15th finds it, the 14th does not. Nothing
        // found is nullopt here, where chosenSpecPrice gives 0.
        QCOMPARE(typed("螺杆", "M10", QDate(2024, 3, 14)), std::nullopt);
        QCOMPARE(typed("没有", "的", QDate(2024, 3, 15)), std::nullopt);
    }

    // The plan list follows the receipts' review level at the site: every
    // sundry plan of the site at level 0, only the effective ones above.
    void planListFollowsTheReviewLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("plans");
        QTest::newRow("level 0: every plan") << 0 << QStringList{"JH1", "JH2"};
        QTest::newRow("level 1: effective plans") << 1 << QStringList{"JH1"};
    }

    void planListFollowsTheReviewLevel()
    {
        QFETCH(int, level);
        QFETCH(QStringList, plans);
        TestDb t;
        if (level > 0)
            setLevel(t.db(), level);
        // JH3 is a plan of 大材 at the same site and appears in neither expected list.
        t->exec(QStringLiteral("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 数量) VALUES "
                               "('JH1', ?, '零星材料', '元钉', '2寸', 1), ('JH2', ?, '零星材料', '元钉', '2寸', 1), "
                               "('JH3', ?, '大材', '钢筋', 'Φ12', 1)"),
                {kSite, kSite, kSite});
        t->exec(QStringLiteral("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) VALUES "
                               "('JH1', '通过', '未审核', 1, 1), ('JH2', '未审核', '未审核', 0, 1)"));
        const common::Session session = user(kMaker);
        QCOMPARE(SundryReceiptStore(t.db(), session).planNumbers(kSite), plans);
    }

    // A day's numbers that cannot be read are a failure of the database,
    // never "used up": the save fails and nothing is written.
    void unreadableNumbersFailTheSave()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        // The save draws its number with the help of this table, so dropping it makes the read
        // itself fail, which is not the same as a count that has run out.
        t->exec(QStringLiteral("DROP TABLE 编号计数表"));
        const common::SaveOutcome outcome = store.save(receipt());
        QCOMPARE(outcome.status, Status::Failed);
        QVERIFY(!outcome.refusal.message.contains(QStringLiteral("用完")));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 零星材料入库表")).toInt(), 0);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included in that same file after
// the class, so the include below has to stay behind it and follow the file's name.
QUARROW_TEST(SundryReceiptStoreTest)
#include "sundry_receipt_store_test.moc"
