#include "common/session.h"
#include "materials/bulk_receipt_store.h"
#include "materials/fund_ledger.h"
#include "review/review_service.h"

#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using materials::BulkReceipt;
using materials::BulkReceiptAnswers;
using materials::BulkReceiptFilter;
using materials::BulkReceiptLine;
using materials::BulkReceiptSaveResult;
using materials::BulkReceiptStore;
using platform::Db;
using Status = BulkReceiptSaveResult::Status;

namespace {

const QString kSite = QStringLiteral("一号工地");
const QString kOtherSite = QStringLiteral("二号工地");
const QString kSupplier = QStringLiteral("宏达建材");
const QString kMaker = QStringLiteral("张三");

// Stock rows: 1 钢筋 Φ12 in 一号库 (10 吨, 100 元), 2 砂 中砂 in 二号库 (0, 0).
void addStock(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                           "VALUES (1, '大材', NULL, '钢筋', 'Φ12', '吨', 1, 10, 100, 10), "
                           "(2, '大材', '', '砂', '中砂', '方', 2, 0, 0, 0)"));
}

void setLevel(Db& db, const QString& site, int level)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '大材入库', ?)"),
            {site, level});
}

common::Session user(const QString& name, bool reviewer = false)
{
    common::Session s;
    s.personId = name == kMaker ? QStringLiteral("7") : QStringLiteral("8");
    s.personName = name;
    s.sites = {kSite};
    s.functionList = QString(200, u'0');
    if (reviewer)
        s.functionList[materials::kReceiptReviewFunction - 1] = u'1';
    return s;
}

BulkReceiptLine line(const QString& name, const QString& spec, double quantity, double price, const QString& store)
{
    BulkReceiptLine l;
    l.name = name;
    l.spec = spec;
    l.quantity = quantity;
    l.price = price;
    l.amount = quantity * price;
    l.unit = QStringLiteral("吨");
    l.storeName = store;
    return l;
}

// Two lines: 钢筋 10 × 10 = 100 into 一号库, 砂 25 × 10 = 250 into 二号库.
BulkReceipt receipt(const QString& paid = materials::kPaid)
{
    BulkReceipt r;
    r.date = QDate(2024, 3, 15);
    r.site = kSite;
    r.supplier = kSupplier;
    r.paidFlag = paid;
    r.paymentWay = paid == materials::kPaid ? QStringLiteral("现金") : QString();
    r.buyer = QStringLiteral("李四");
    r.maker = kMaker;
    r.lines = {line(QStringLiteral("钢筋"), QStringLiteral("Φ12"), 10, 10, QStringLiteral("一号库")),
               line(QStringLiteral("砂"), QStringLiteral("中砂"), 25, 10, QStringLiteral("二号库"))};
    return r;
}

QString stockOf(Db& db, int id)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 数量, 金额, 单位平均价格 FROM 材料规格表 WHERE 编号 = ?"), {id});
    if (rows.isEmpty())
        return QStringLiteral("gone");
    return QStringLiteral("%1/%2/%3").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toDouble()).arg(rows.at(0, 2).toDouble());
}

int count(Db& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toInt();
}

QString savedNumber(BulkReceiptStore& store, const BulkReceipt& r)
{
    const BulkReceiptSaveResult result = store.save(r);
    if (result.status != Status::Saved)
        qWarning() << "save refused:" << result.message;
    return result.status == Status::Saved ? result.number : QString();
}

} // namespace

class BulkReceiptStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveByLevelAndPayment_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QVariant>("reviewState");
        QTest::addColumn<int>("effective");
        QTest::addColumn<int>("ledgerRows");

        const QVariant none(QMetaType(QMetaType::QString));
        QTest::newRow("level 0 paid: effective, one ledger row") << 0 << materials::kPaid << none << 1 << 1;
        QTest::newRow("level 0 unpaid: effective, no ledger row") << 0 << materials::kUnpaid << none << 1 << 0;
        QTest::newRow("level 1 paid: waiting, no ledger row")
            << 1 << materials::kPaid << QVariant(review::kNotReviewed) << 0 << 0;
    }

    // Stock moves at save whatever the level; the ledger only once effective and paid.
    void saveByLevelAndPayment()
    {
        QFETCH(int, level);
        QFETCH(QString, paid);
        QFETCH(QVariant, reviewState);
        QFETCH(int, effective);
        QFETCH(int, ledgerRows);
        TestDb t;
        addStock(t.db());
        if (level > 0)
            setLevel(t.db(), kSite, level);
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);

        const BulkReceiptSaveResult result = store.save(receipt(paid));
        QCOMPARE(int(result.status), int(Status::Saved));
        QCOMPARE(result.level, level);
        QCOMPARE(result.number, QStringLiteral("DR") + t->serverToday().toString(QStringLiteral("yyMMdd")) +
                                    QStringLiteral("001"));

        const platform::Rows rows = t->query(
            QStringLiteral("SELECT 审核状态, 状态, 级别, 制单人, 结算标志 FROM 材料入库表 WHERE 编号 = ? ORDER BY 行ID"),
            {result.number});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0, 0).isNull(), reviewState.isNull());
        QCOMPARE(platform::textOf(rows.at(0, 0)), reviewState.toString());
        QCOMPARE(rows.at(1, 1).toInt(), effective);
        QCOMPARE(rows.at(1, 2).toInt(), level);
        QCOMPARE(rows.at(0, 3).toString(), kMaker);
        QCOMPARE(rows.at(0, 4).toInt(), 0);

        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("25/250/10"));

        const auto ledger = materials::ledgerRows(t.db(), result.number);
        QCOMPARE(int(ledger.size()), ledgerRows);
        if (ledgerRows) {
            QCOMPARE(ledger[0].moneyOut, 350.0);
            QCOMPARE(ledger[0].moneyIn, 0.0);
            QCOMPARE(ledger[0].memo, QStringLiteral("从宏达建材采购材料(现金)"));
            QCOMPARE(ledger[0].way, QStringLiteral("现金"));
            QCOMPARE(ledger[0].date, QDate(2024, 3, 15));
            QCOMPARE(ledger[0].site, kSite);
        }
    }

    // Saving a shown receipt unchanged leaves stock and ledger as they were;
    // dropping a line takes exactly that line back out; going unpaid drops the ledger row.
    void editReversesThenReposts()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        const QString number = savedNumber(store, receipt());
        QVERIFY(!number.isEmpty());

        BulkReceipt shown = *store.load(number);
        QCOMPARE(int(store.save(shown).status), int(Status::Saved));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("25/250/10"));
        QCOMPARE(int(materials::ledgerRows(t.db(), number).size()), 1);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 编号 = ?"), {number}), 2);

        shown = *store.load(number);
        shown.lines.pop_back();
        const BulkReceiptSaveResult edited = store.save(shown);
        QCOMPARE(int(edited.status), int(Status::Saved));
        QCOMPARE(edited.number, number);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("0/0/10"));
        QCOMPARE(materials::ledgerRows(t.db(), number).at(0).moneyOut, 100.0);

        shown = *store.load(number);
        shown.paidFlag = materials::kUnpaid;
        QCOMPARE(int(store.save(shown).status), int(Status::Saved));
        QVERIFY(materials::ledgerRows(t.db(), number).empty());
    }

    void removeReversesStockAndLedger()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        BulkReceipt r = receipt();
        r.lines.front().quantity = 4;
        r.lines.front().amount = 42;
        const QString number = savedNumber(store, r);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("14/142/10.143"));

        QVERIFY(store.remove(number).ok);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("0/0/10"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表")), 0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 资金流水表")), 0);
    }

    void rightsAtTheMomentOfWriting_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("state");   // "", "settled", "passed"
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("allowed");

        for (bool remove : {false, true}) {
            const char* action = remove ? "delete" : "save";
            QTest::addRow("%s by another user", action) << QStringLiteral("王五") << QString() << remove << false;
            QTest::addRow("%s by the superuser", action) << QStringLiteral("Velkan") << QString() << remove << true;
            QTest::addRow("%s settled", action) << kMaker << QStringLiteral("settled") << remove << false;
            QTest::addRow("%s passed", action) << kMaker << QStringLiteral("passed") << remove << false;
        }
    }

    // Greyed buttons are not the guard: a refused write changes nothing.
    void rightsAtTheMomentOfWriting()
    {
        QFETCH(QString, who);
        QFETCH(QString, state);
        QFETCH(bool, remove);
        QFETCH(bool, allowed);
        TestDb t;
        addStock(t.db());
        const common::Session maker = user(kMaker);
        const QString number = [&] {
            BulkReceiptStore store(t.db(), maker);
            return savedNumber(store, receipt());
        }();
        if (state == QStringLiteral("settled"))
            t->exec(QStringLiteral("UPDATE 材料入库表 SET 结算标志 = 1"));
        if (state == QStringLiteral("passed"))
            t->exec(QStringLiteral("UPDATE 材料入库表 SET 审核状态 = '通过', 级别 = 1, 状态 = 1"));

        const common::Session session = user(who);
        BulkReceiptStore store(t.db(), session);
        bool ok = false;
        QString message;
        if (remove) {
            const auto result = store.remove(number);
            ok = result.ok;
            message = result.message;
        } else {
            BulkReceipt shown = *store.load(number);
            shown.lines.pop_back();
            const auto result = store.save(shown);
            ok = result.status == Status::Saved;
            message = result.message;
        }
        QCOMPARE(ok, allowed);
        if (allowed)
            return;
        QVERIFY(!message.isEmpty());
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 编号 = ?"), {number}), 2);
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("25/250/10"));
        QCOMPARE(int(materials::ledgerRows(t.db(), number).size()), 1);
    }

    // A renamed store must not let the reversal skip a line silently.
    void reversalRefusesWhenTheStockRowIsGone()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        const QString number = savedNumber(store, receipt());
        t->exec(QStringLiteral("UPDATE 库房信息表 SET 名称 = '新二号库' WHERE 编号 = 2"));

        const auto removed = store.remove(number);
        QVERIFY(!removed.ok);
        QVERIFY(!removed.message.isEmpty());
        QCOMPARE(int(store.save(*store.load(number)).status), int(Status::Refused));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 编号 = ?"), {number}), 2);
    }

    // A missing stock row is asked about before the transaction; "No" refuses the save.
    void missingStockRowIsAskedFirst()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        BulkReceipt r = receipt();
        r.lines.push_back(line(QStringLiteral("水泥"), QStringLiteral("P.O42.5"), 5, 400, QStringLiteral("一号库")));

        const BulkReceiptSaveResult asked = store.save(r);
        QCOMPARE(int(asked.status), int(Status::NeedsAnswers));
        QCOMPARE(int(asked.questions.size()), 1);
        QCOMPARE(asked.questions[0].line, 2);

        BulkReceiptAnswers no;
        no.answered = true;
        QCOMPARE(int(store.save(r, no).status), int(Status::Refused));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表")), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));

        BulkReceiptAnswers yes = no;
        yes.createRows.insert(2);
        const BulkReceiptSaveResult saved = store.save(r, yes);
        QCOMPARE(int(saved.status), int(Status::Saved));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料规格表 WHERE 品名 = '水泥' AND 数量 = 5")), 1);
        QCOMPARE(materials::ledgerRows(t.db(), saved.number).at(0).moneyOut, 2350.0);
    }

    void entryChecks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");

        QTest::newRow("no supplier") << "supplier" << QStringLiteral("供应商名称不能为空！");
        QTest::newRow("odd paid flag") << "flag" << QStringLiteral("付款标志必须是：“已付”或者“未付”");
        QTest::newRow("paid without way") << "way" << QStringLiteral("付款方式不能为空！");
        QTest::newRow("no lines") << "nolines" << QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！");
        QTest::newRow("remark of 100 passes") << "remark100" << QString();
        QTest::newRow("remark of 101 fails")
            << "remark101" << QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");
        QTest::newRow("zero quantity on line 2")
            << "zero" << QStringLiteral("第2行存在总量为空或0的情况或库房为空的情况，请检查！");
        QTest::newRow("negative quantity") << "negative" << QStringLiteral("第2行总量不能为负数，请检查！");
        QTest::newRow("bad line after an empty one is not checked") << "afterEmpty" << QString();
        QTest::newRow("plate too long") << "plate" << QStringLiteral("第1行车牌号不能超过20个字符！");
    }

    // The store refuses what the window should have refused, with the same message.
    void entryChecks()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        BulkReceipt r = receipt();
        if (change == "supplier")
            r.supplier = QStringLiteral("  ");
        if (change == "flag")
            r.paidFlag = QStringLiteral("部分");
        if (change == "way")
            r.paymentWay.clear();
        if (change == "nolines")
            r.lines.clear();
        if (change == "remark100" || change == "remark101")
            r.remark = QString(change == "remark100" ? 100 : 101, u' ');
        if (change == "zero")
            r.lines[1].quantity = 0;
        if (change == "negative")
            r.lines[1].quantity = -3;
        if (change == "plate")
            r.lines[0].plate = QString(21, u'A');
        if (change == "afterEmpty") {
            r.lines.push_back({});
            r.lines.push_back(line(QStringLiteral("石子"), QString(), 0, 0, QString()));
        }
        const auto problem = BulkReceiptStore::checkEntry(r);
        QCOMPARE(problem ? problem->message : QString(), message);

        if (message.isEmpty())
            return;
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        const auto result = store.save(r);
        QCOMPARE(int(result.status), int(Status::Refused));
        QCOMPARE(result.message, message);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
    }

    // Lines after the first line without a name are neither saved, posted nor paid.
    void linesStopAtTheFirstEmptyName()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        BulkReceipt r = receipt();
        r.lines.insert(r.lines.begin() + 1, BulkReceiptLine{});
        const QString number = savedNumber(store, r);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 编号 = ?"), {number}), 1);
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("0/0/0"));
        QCOMPARE(materials::ledgerRows(t.db(), number).at(0).moneyOut, 100.0);
    }

    // Pass books the ledger row; undo takes it back;
    // a rejected receipt saved again waits again.
    void reviewPassRejectUndo()
    {
        TestDb t;
        addStock(t.db());
        setLevel(t.db(), kSite, 1);
        const common::Session maker = user(kMaker);
        BulkReceiptStore makerStore(t.db(), maker);
        const QString first = savedNumber(makerStore, receipt());
        const QString second = savedNumber(makerStore, receipt());

        const common::Session reviewer = user(QStringLiteral("赵六"), true);
        BulkReceiptStore store(t.db(), reviewer);
        QVERIFY(!makerStore.pass(first, {}).ok);   // no review right

        QVERIFY(store.pass(first, QStringLiteral("同意")).ok);
        auto shown = *store.load(first);
        QCOMPARE(shown.state.reviewState, review::kPassed);
        QCOMPARE(shown.state.reviewer, QStringLiteral("赵六"));
        QVERIFY(shown.state.effective);
        QCOMPARE(materials::ledgerRows(t.db(), first).at(0).moneyOut, 350.0);
        QVERIFY(!store.pass(first, {}).ok);   // already decided
        QVERIFY(store.rightsFor(shown).canPrint);
        QVERIFY(!makerStore.rightsFor(shown).canChange);

        QVERIFY(store.reject(second, QStringLiteral("价格不对")).ok);
        shown = *store.load(second);
        QCOMPARE(shown.state.reviewState, review::kRejected);
        QVERIFY(!shown.state.effective);
        QVERIFY(materials::ledgerRows(t.db(), second).empty());

        QCOMPARE(int(makerStore.save(shown).status), int(Status::Saved));
        QCOMPARE(makerStore.load(second)->state.reviewState, review::kNotReviewed);

        QVERIFY(store.undo(first).ok);
        shown = *store.load(first);
        QCOMPARE(shown.state.reviewState, review::kNotReviewed);
        QVERIFY(!shown.state.effective);
        QVERIFY(materials::ledgerRows(t.db(), first).empty());
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("30/300/10"));   // stock never waited for the review
    }

    void listKeepsToTheUsersSites()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        const QString mine = savedNumber(store, receipt());
        BulkReceipt elsewhere = receipt(materials::kUnpaid);
        elsewhere.site = kOtherSite;
        elsewhere.supplier = QStringLiteral("100%_砂场");
        savedNumber(store, elsewhere);

        const auto rows = store.list({});
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].number, mine);
        QCOMPARE(rows[0].date, QDate(2024, 3, 15));
        BulkReceiptFilter bySite;
        bySite.site = kOtherSite;
        bySite.supplier = QStringLiteral("0%_");
        QCOMPARE(int(store.list(bySite).size()), 1);
        bySite.supplier = QStringLiteral("0%x");
        QVERIFY(store.list(bySite).empty());
        BulkReceiptFilter period;
        period.from = QDate(2024, 3, 15);
        period.to = QDate(2024, 3, 15);
        QCOMPARE(int(store.list(period).size()), 1);
        period.from = QDate(2024, 3, 16);
        period.to = {};
        QVERIFY(store.list(period).empty());
    }

    // Against a plan: what receipts and direct deliveries brought is taken off.
    void planLinesLeaveWhatWasReceived()
    {
        TestDb t;
        addStock(t.db());
        t->exec(QStringLiteral("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 单位, 数量, 计划单价, 计划金额) VALUES "
                               "('JH240301001', ?, '大材', '钢筋', 'Φ12', '吨', 30, 10, 300), "
                               "('JH240301001', ?, '大材', '砂', '中砂', '方', 20, 10, 200)"),
                {kSite, kSite});
        t->exec(QStringLiteral("INSERT INTO 大材直进直出表(编号, 计划编号, 品名, 规格, 总量) "
                               "VALUES ('DZJ240301001', 'JH240301001', '钢筋', 'Φ12', 5)"));
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        BulkReceipt r = receipt();
        r.planNumber = QStringLiteral("JH240301001");
        r.lines[1].quantity = 20;
        savedNumber(store, r);

        QString site;
        const auto lines = store.planLines(QStringLiteral("JH240301001"), &site);
        QCOMPARE(site, kSite);
        QCOMPARE(int(lines.size()), 1);   // 砂 fully received
        QCOMPARE(lines[0].quantity, 15.0);
        QCOMPARE(lines[0].amount, 150.0);
        QCOMPARE(store.planNumbers(kSite), QStringList{QStringLiteral("JH240301001")});
        setLevel(t.db(), kSite, 1);
        QVERIFY(store.planNumbers(kSite).isEmpty());   // not approved
    }

    void contractPricesTheLines()
    {
        TestDb t;
        t->exec(QStringLiteral("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) VALUES "
                               "('GXHT240301001', '大材', '钢筋', 'Φ12', '吨', 50, 12, 600), "
                               "('GXHT240301001', '零星材料', '砂', '中砂', '方', 1, 1, 1)"));
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        QCOMPARE(int(store.contractLines(QStringLiteral("GXHT240301001")).size()), 1);
        const auto lines = store.linesOnContract(QStringLiteral("GXHT240301001"), receipt().lines);
        QCOMPARE(int(lines.size()), 1);
        QCOMPARE(lines[0].price, 12.0);
        QCOMPARE(lines[0].amount, 120.0);
    }
};

QUARROW_TEST(BulkReceiptStoreTest)
#include "bulk_receipt_store_test.moc"
