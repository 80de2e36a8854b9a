/*
 * Exercises the bulk receipt store directly, without a window, and reads the results back from the
 * receipt, stock and ledger tables. The helpers set up two stock rows, a session and a valid
 * receipt of 350; a test changes one thing, calls save, remove, pass, reject or undo, and compares
 * the stock as one quantity/amount/average string. Edits and deletes start from load, because the
 * loaded version lets the store recognise a stale copy. Stock moves when a receipt is saved, while
 * the ledger row appears when it is both effective and paid. For most refusals the test also
 * checks that stored values stayed as they were.
 */
#include "common/session.h"
#include "common/stock_posting.h"
#include "materials/bulk_receipt_store.h"
#include "common/fund_ledger.h"
#include "review/review_service.h"

#include "register_grants.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>
#include <limits>

using materials::BulkReceipt;
using materials::BulkReceiptLine;
using materials::BulkReceiptStore;
using platform::Db;
using Status = common::SaveOutcome::Status;

namespace {

// The sessions made by user() cover kSite and not kOtherSite, which stands for a site outside the
// user's choice.
const QString kSite = QStringLiteral("一号工地");
const QString kOtherSite = QStringLiteral("二号工地");
const QString kSupplier = QStringLiteral("宏达建材");
const QString kMaker = QStringLiteral("张三");

// Stock rows: 1 钢筋 Φ12 in 一号库 (10 吨, 100 元), 2 砂 中砂 in 二号库 (0, 0).
void addStock(Db& db)
{
    // The secondary class is NULL in one stock row and an empty string in the other, and receipts
    // must find both. The unit of 砂 is 方 here while the receipt's line says 吨, so the unit plays
    // no part in finding the row.
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                           "VALUES (1, '大材', NULL, '钢筋', 'Φ12', '吨', 1, 10, 100, 10), "
                           "(2, '大材', '', '砂', '中砂', '方', 2, 0, 0, 0)"));
}

// A site without a row here has level 0, where a receipt is effective as soon as it is saved. The
// helper inserts and does not update, so a test calls it once for a site.
void setLevel(Db& db, const QString& site, int level)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '大材入库', ?)"),
            {site, level});
}

// Users other than the maker share the id 8 and differ by name alone. The review right is one
// character in the function list, at the function number less one.
common::Session user(const QString& name, bool reviewer = false)
{
    common::Session s;
    s.personId = name == kMaker ? QStringLiteral("7") : QStringLiteral("8");
    s.personName = name;
    s.sites = {kSite};
    s.stores = {1, 2};
    s.functionList = registerGrants();
    if (reviewer)
        s.functionList[materials::kReceiptReviewFunction - 1] = u'1';
    return s;
}

// The amount is the plain product, not rounded, so rounding to the fen is left to the code under
// test. The unit is the same for every material.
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
    // The payment way is filled in for a paid receipt and left empty for an unpaid one, since a
    // paid receipt without a way is refused. The bank fields stay empty, which cash allows. The
    // total is 350.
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

// Packs quantity, amount and average price into one string, so that a single comparison catches a
// change in any of them. A deleted stock row gives gone instead of zeros.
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

// Returns an empty string for any result but Saved, a question included. Tests whose receipt might
// need an answer call save themselves.
QString savedNumber(BulkReceiptStore& store, const BulkReceipt& r)
{
    const common::SaveOutcome result = store.save(r);
    if (result.status != Status::Saved)
        qWarning() << "save refused:" << result.refusal.message;
    return result.status == Status::Saved ? result.number : QString();
}

} // namespace

// Each test creates its own TestDb and so starts from empty receipt and ledger tables. Level 0
// applies unless a test calls setLevel.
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

        // A null variant of string type: at level 0 the stored review state is NULL, which the
        // test keeps apart from an empty text.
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
        // The maker has no review right here, and saving needs none.
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);

        const common::SaveOutcome result = store.save(receipt(paid));
        QCOMPARE(int(result.status), int(Status::Saved));
        QCOMPARE(result.level, level);
        // The number is DR, the server's current date and a three-digit count. The receipt's own
        // date, 2024-03-15, does not enter into it.
        QCOMPARE(result.number, QStringLiteral("DR") + t->serverToday().toString(QStringLiteral("yyMMdd")) +
                                    QStringLiteral("001"));

        const platform::Rows rows = t->query(
            QStringLiteral("SELECT 审核状态, 状态, 级别, 制单人, 结算标志 FROM 材料入库表 WHERE 编号 = ? ORDER BY 行ID"),
            {result.number});
        QCOMPARE(rows.size(), 2);
        // Null is compared separately because the text comparison on the next line would take NULL
        // and an empty string as equal.
        QCOMPARE(rows.at(0, 0).isNull(), reviewState.isNull());
        QCOMPARE(platform::textOf(rows.at(0, 0)), reviewState.toString());
        QCOMPARE(rows.at(1, 1).toInt(), effective);
        QCOMPARE(rows.at(1, 2).toInt(), level);
        QCOMPARE(rows.at(0, 3).toString(), kMaker);
        QCOMPARE(rows.at(0, 4).toInt(), 0);

        // The same figures hold for all three cases. 钢筋: 10 + 10 = 20 and 100 + 100 = 200, average
        // 10. 砂: 0 + 25 and 0 + 250, average 10.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("25/250/10"));

        const auto ledger = common::ledgerRows(t.db(), result.number);
        QCOMPARE(int(ledger.size()), ledgerRows);
        if (ledgerRows) {
            // One row carries both lines, 100 + 250, as money going out.
            QCOMPARE(ledger[0].moneyOut, 350.0);
            QCOMPARE(ledger[0].moneyIn, 0.0);
            QCOMPARE(ledger[0].memo, QStringLiteral("从宏达建材采购材料(现金)"));
            QCOMPARE(ledger[0].way, QStringLiteral("现金"));
            // The ledger row takes the receipt's date, unlike the document number, which uses the
            // server's.
            QCOMPARE(ledger[0].date, QDate(2024, 3, 15));
            QCOMPARE(ledger[0].site, kSite);
        }
    }

    // A line's amount is money: quantity × price kept to the fen, in the
    // line, the stock's value, the receipt's total and its ledger row; the
    // price keeps its own decimals.
    void aLineAmountIsKeptToTheFen()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        BulkReceipt r = receipt();
        // 2.333 × 4200.127 = 9798.896291, which is kept as 9798.90; 5 × 900.25 = 4501.25 needs no
        // rounding. The total is 14300.15.
        r.lines = {line(QStringLiteral("钢筋"), QStringLiteral("Φ12"), 2.333, 4200.127, QStringLiteral("一号库")),
                   line(QStringLiteral("砂"), QStringLiteral("中砂"), 5, 900.25, QStringLiteral("二号库"))};
        QCOMPARE(r.total(), 14300.15);
        const QString number = savedNumber(store, r);
        QVERIFY(!number.isEmpty());
        const platform::Rows rows =
            t->query(QStringLiteral("SELECT 单价, 金额 FROM 材料入库表 WHERE 编号 = ? ORDER BY 行ID"), {number});
        // The price is stored with its three decimals although the amount has two, so price times
        // quantity no longer gives the stored amount exactly.
        QCOMPARE(rows.row(0), (QVariantList{4200.127, 9798.9}));
        QCOMPARE(rows.at(1, 1).toDouble(), 4501.25);
        // 10 + 2.333 = 12.333 and 100 + 9798.90 = 9898.90; dividing gives an average of 802.635 to
        // three decimals.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("12.333/9898.9/802.635"));
        QCOMPARE(common::ledgerRows(t.db(), number).at(0).moneyOut, 14300.15);
        QCOMPARE(store.load(number)->total(), 14300.15);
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

        // The loaded copy carries its number and version, so saving it edits the receipt instead
        // of adding a new one.
        BulkReceipt shown = *store.load(number);
        QCOMPARE(int(store.save(shown).status), int(Status::Saved));
        // An edit takes the old lines out and posts the new ones: 20 − 10 + 10 = 20. Without the
        // reversal the stock would reach 30 and a second ledger row could appear.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("25/250/10"));
        QCOMPARE(int(common::ledgerRows(t.db(), number).size()), 1);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 编号 = ?"), {number}), 2);

        // Each save changes the version, so the receipt is loaded afresh before the next edit; the
        // earlier copy would be refused as stale.
        shown = *store.load(number);
        shown.lines.pop_back();
        const common::SaveOutcome edited = store.save(shown);
        QCOMPARE(int(edited.status), int(Status::Saved));
        QCOMPARE(edited.number, number);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        // The whole 25 and 250 are taken back. With nothing left in stock there is nothing to
        // divide by, and the last average, 10, is kept.
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("0/0/10"));
        // The ledger row follows the new total: only the 钢筋 line of 100 remains.
        QCOMPARE(common::ledgerRows(t.db(), number).at(0).moneyOut, 100.0);

        shown = *store.load(number);
        shown.paidFlag = materials::kUnpaid;
        QCOMPARE(int(store.save(shown).status), int(Status::Saved));
        QVERIFY(common::ledgerRows(t.db(), number).empty());
    }

    void removeReversesStockAndLedger()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        BulkReceipt r = receipt();
        // A price that differs from the average shows that the reversal uses the line's own
        // amount. 10 + 4 = 14 and 100 + 42 = 142, and 142 / 14 = 10.142857 is stored as 10.143.
        r.lines.front().quantity = 4;
        r.lines.front().price = 10.5;
        r.lines.front().amount = 42;
        const QString number = savedNumber(store, r);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("14/142/10.143"));

        QVERIFY(store.remove(number, store.load(number)->version).ok);
        // Taking out the 42 restores 100 for 10 units exactly. Removing 4 at the average of 10.143
        // would have left 59.43 less than 142 is not, but 101.43.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
        // The average of 砂 was 0 before the receipt and stays at 10 after it is removed: an
        // emptied row keeps its last average.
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

        // Runs the same four situations for delete and for save, so that both ways of writing
        // follow one set of rights. The row names are built from a format, hence addRow.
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
        // The receipt is saved by its maker in a scope of its own, and the attempt under test then
        // uses a second store with another session.
        const QString number = [&] {
            BulkReceiptStore store(t.db(), maker);
            return savedNumber(store, receipt());
        }();
        // Set directly in the table, without a condition, as it holds this one receipt.
        if (state == QStringLiteral("settled"))
            t->exec(QStringLiteral("UPDATE 材料入库表 SET 结算标志 = 1"));
        // The receipt was saved at level 0 and already has its ledger row. Forcing the passed
        // state leaves that row in place, which is why one row is expected at the end.
        if (state == QStringLiteral("passed"))
            t->exec(QStringLiteral("UPDATE 材料入库表 SET 审核状态 = '通过', 级别 = 1, 状态 = 1"));

        const common::Session session = user(who);
        BulkReceiptStore store(t.db(), session);
        bool ok = false;
        QString message;
        if (remove) {
            const auto result = store.remove(number, store.load(number)->version);
            ok = result.ok;
            message = result.refusal.message;
        } else {
            BulkReceipt shown = *store.load(number);
            // Dropping the 砂 line gives the save something to change: had a refused save gone
            // through, stock row 2 would read 0/0/10 and one receipt line would be left.
            shown.lines.pop_back();
            const auto result = store.save(shown);
            ok = result.status == Status::Saved;
            message = result.refusal.message;
        }
        QCOMPARE(ok, allowed);
        if (allowed)
            return;
        // A refusal must also give the user a reason; its wording is left open here.
        QVERIFY(!message.isEmpty());
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 编号 = ?"), {number}), 2);
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("25/250/10"));
        QCOMPARE(int(common::ledgerRows(t.db(), number).size()), 1);
    }

    // A renamed store must not let the reversal skip a line silently.
    void reversalRefusesWhenTheStockRowIsGone()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        const QString number = savedNumber(store, receipt());
        // A receipt line keeps the store's name and not its number, so after the renaming nothing
        // leads from the line to its stock row.
        t->exec(QStringLiteral("UPDATE 库房信息表 SET 名称 = '新二号库' WHERE 编号 = 2"));

        const auto removed = store.remove(number, store.load(number)->version);
        QVERIFY(!removed.ok);
        QVERIFY(!removed.refusal.message.isEmpty());
        // Saving an unchanged receipt is refused too, because an edit begins by taking the old
        // lines back.
        QCOMPARE(int(store.save(*store.load(number)).status), int(Status::Refused));
        // The 钢筋 line could have been reversed on its own, but the write is all or nothing, so its
        // stock stays at 20.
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
        // 水泥 has no stock row. As the third line it has index 2, and that index is the id of the
        // question.
        r.lines.push_back(line(QStringLiteral("水泥"), QStringLiteral("P.O42.5"), 5, 400, QStringLiteral("一号库")));

        const common::SaveOutcome asked = store.save(r);
        QCOMPARE(int(asked.status), int(Status::NeedsAnswers));
        QCOMPARE(int(asked.questions.size()), 1);
        QCOMPARE(asked.questions[0].id, 2);

        // Answered with an empty set of Yes ids means No to every question. Without the flag the
        // store would see no answers at all.
        common::Answers no;
        no.answered = true;
        QCOMPARE(int(store.save(r, no).status), int(Status::Refused));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表")), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));

        // The same receipt is saved again with id 2 among the Yes answers, which lets the store
        // create the stock row.
        common::Answers yes = no;
        yes.yes.insert(2);
        const common::SaveOutcome saved = store.save(r, yes);
        QCOMPARE(int(saved.status), int(Status::Saved));
        // The new stock row starts from nothing and holds just this line's quantity, 5.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料规格表 WHERE 品名 = '水泥' AND 数量 = 5")), 1);
        // 100 + 250 + 5 × 400 = 2350.
        QCOMPARE(common::ledgerRows(t.db(), saved.number).at(0).moneyOut, 2350.0);
    }

    void invisibleEndsAreNotKept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("supplier");
        const QChar bom(0xFEFF), zeroWidth(0x200B);
        QTest::newRow("U+FEFF before the name") << bom + QStringLiteral("中砂") << QStringLiteral("P1") << kSupplier;
        QTest::newRow("zero-width space after the spec")
            << QStringLiteral("中砂") << QStringLiteral("P1") + zeroWidth << kSupplier;
        // Mixes ordinary blanks, a tab, the ideographic space, the no-break space and characters
        // of no width, so both ends must be stripped of all these kinds in any order.
        QTest::newRow("both ends, with blanks and U+3000")
            << zeroWidth + QStringLiteral(" 中砂") + bom << QChar(0x3000) + QStringLiteral("P1\t") + QChar(0x2060)
            << bom + kSupplier + QChar(0x00A0) + zeroWidth;
    }

    // A material pasted with characters that show nothing at its ends is the
    // material the clerk sees: its stock row is created once and found, its
    // lines stored and read back without them, on either backend.
    void invisibleEndsAreNotKept()
    {
        QFETCH(QString, name);
        QFETCH(QString, spec);
        QFETCH(QString, supplier);
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        BulkReceipt r = receipt();
        r.supplier = supplier;
        r.lines = {line(name, spec, 10, 10, QStringLiteral("一号库"))};
        // The stock has 砂 with the spec 中砂 but no material called 中砂, so the save has to ask
        // first. The only line has index 0, hence the id in the answer below.
        const common::SaveOutcome asked = store.save(r);
        QCOMPARE(int(asked.status), int(Status::NeedsAnswers));
        common::Answers yes;
        yes.answered = true;
        yes.yes.insert(0);
        const common::SaveOutcome saved = store.save(r, yes);
        QCOMPARE(saved.refusal.message, QString());
        QCOMPARE(int(saved.status), int(Status::Saved));
        // The count is taken with the clean name and spec, so a row created with the invisible
        // characters would not be found.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料规格表 WHERE 品名 = '中砂' AND 规格 = 'P1' "
                                              "AND 数量 = 10")),
                 1);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 品名 = '中砂' AND 规格 = 'P1' "
                                              "AND 姓名 = '宏达建材'")),
                 1);
        const std::optional<BulkReceipt> loaded = store.load(saved.number);
        QVERIFY(loaded && loaded->lines.size() == 1);
        QCOMPARE(loaded->supplier, kSupplier);
        QCOMPARE(loaded->lines[0].name, QStringLiteral("中砂"));
        QCOMPARE(loaded->lines[0].spec, QStringLiteral("P1"));
        // A second receipt of the same material finds its row.
        QCOMPARE(int(store.save(r).status), int(Status::Saved));
        // Saved without answers, the second receipt had to find the row by the cleaned name: 10 +
        // 10 = 20 in one row. A row missed here would have brought the question back.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料规格表 WHERE 品名 = '中砂' AND 数量 = 20")), 1);
    }

    void entryChecks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");

        QTest::newRow("no supplier") << "supplier" << QStringLiteral("供应商名称不能为空！");
        // What shows nothing (a paste's U+FEFF, a zero-width space) is nothing.
        QTest::newRow("supplier that shows nothing") << "invisibleSupplier" << QStringLiteral("供应商名称不能为空！");
        QTest::newRow("品名 that shows nothing")
            << "invisibleName" << QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！");
        QTest::newRow("odd paid flag") << "flag" << QStringLiteral("付款标志必须是：“已付”或者“未付”");
        QTest::newRow("paid without way") << "way" << QStringLiteral("付款方式不能为空！");
        // Paid through a bank: its bank and account both, each named when
        // missing (the ledger would take an account without its bank).
        QTest::newRow("cheque without a bank") << "noBank" << common::kNoBankForBankWay;
        QTest::newRow("transfer without an account") << "noAccount" << common::kNoBankForBankWay;
        QTest::newRow("no lines") << "nolines" << QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！");
        // The remark is made of spaces, so this pair of rows fixes two things: 100 is allowed and
        // 101 is not, and spaces count.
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
        // Starts from a receipt that passes, and each change breaks one rule, so the message can
        // come from that rule alone.
        BulkReceipt r = receipt();
        if (change == "supplier")
            r.supplier = QStringLiteral("  ");
        if (change == "invisibleSupplier")
            r.supplier = QStringLiteral("\uFEFF");
        // With its first name counted as empty the receipt has no line at all, because lines end
        // at the first empty name. The message is therefore the one for missing lines.
        if (change == "invisibleName")
            r.lines[0].name = QStringLiteral("\u200B");
        if (change == "flag")
            r.paidFlag = QStringLiteral("部分");
        if (change == "way")
            r.paymentWay.clear();
        // A cheque gets an account without a bank, a transfer a bank without an account. Both give
        // the same message, and the problem's field tells which of the two is missing.
        if (change == "noBank" || change == "noAccount") {
            r.paymentWay = change == "noBank" ? QStringLiteral("支票") : QStringLiteral("网银");
            r.bank = change == "noBank" ? QString() : QStringLiteral("工商银行");
            r.bankAccount = change == "noBank" ? QStringLiteral("6222") : QString();
        }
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
        // The 石子 line has no quantity and no store and would fail by itself, but it stands after
        // an empty line and so is not part of the receipt.
        if (change == "afterEmpty") {
            r.lines.push_back({});
            r.lines.push_back(line(QStringLiteral("石子"), QString(), 0, 0, QString()));
        }
        // checkEntry needs no database, so a window can call it before saving.
        const auto problem = BulkReceiptStore::checkEntry(r);
        QCOMPARE(problem ? problem->message : QString(), message);
        if (change == "flag")
            QCOMPARE(problem->field, QStringLiteral("paidFlag"));
        if (change == "noBank" || change == "noAccount")
            QCOMPARE(problem->field, change == "noBank" ? QStringLiteral("bank") : QStringLiteral("bankAccount"));

        // Rows that expect a message go on to a real save, which must refuse with the same words.
        // Rows expected to pass are checked by checkEntry alone.
        if (message.isEmpty())
            return;
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        const auto result = store.save(r);
        QCOMPARE(int(result.status), int(Status::Refused));
        QCOMPARE(result.refusal.message, message);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
    }

    void saveOutcomes_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");

        // Each row ends the save in a different way, and the last two columns are the refusal's
        // message and field, both empty when the save succeeds.
        QTest::newRow("refused with its field") << "noSupplier" << int(Status::Refused)
                                                << QStringLiteral("供应商名称不能为空！") << "supplier";
        QTest::newRow("questions, all Yes: saved") << "allYes" << int(Status::Saved) << QString() << QString();
        // The text has three parts on separate lines: the material that is missing, the stock row
        // that was not created and the stock update that failed.
        QTest::newRow("a No: refused, nothing stored")
            << "aNo" << int(Status::Refused)
            << QStringLiteral("材料库中没有水泥,P.O42.5该种物资请核实！\n") + common::stockCreateFailedText() +
                   QStringLiteral("\n更新库存失败，请稍后再试！")
            << QString();
        QTest::newRow("database fails: plain message, nothing stored")
            << "dbFails" << int(Status::Failed) << common::kWriteFailed << QString();
        QTest::newRow("stale screen") << "stale" << int(Status::Refused) << common::kStaleDocument << QString();
    }

    // One answer shape for every way a save ends; only Saved stores anything.
    void saveOutcomes()
    {
        QFETCH(QString, case_);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        BulkReceipt r = receipt();
        // The 水泥 line has no stock row and so brings up the question. The case without a supplier
        // is refused before that, and the stale case replaces this receipt.
        r.lines.push_back(line(QStringLiteral("水泥"), QStringLiteral("P.O42.5"), 5, 400, QStringLiteral("一号库")));
        if (case_ == "noSupplier")
            r.supplier.clear();
        // A paid receipt at level 0 has to write to the ledger, so without that table the save
        // breaks off, and stock and receipt rows must be rolled back.
        if (case_ == "dbFails") {
            dropTable(t.db(), QStringLiteral("资金流水表"));
        }
        if (case_ == "stale") {
            const QString number = savedNumber(store, receipt());
            QVERIFY(!number.isEmpty());
            // Two copies of one loaded version: the other is saved first, which makes the version
            // in this one out of date.
            const BulkReceipt shown = *store.load(number);
            BulkReceipt other = shown;
            other.remark = QStringLiteral("另一台电脑");
            QCOMPARE(int(store.save(other).status), int(Status::Saved));
            r = shown;
        }
        // Measured after the set-up, because the stale case has already saved a receipt and its
        // stock stands at 20 and not at 10.
        const QString stockBefore = stockOf(t.db(), 1);
        const int rowsBefore = count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表"));

        common::SaveOutcome outcome = store.save(r);
        // Questions come back before anything is written, so the same receipt is saved a second
        // time, now with answers. The failing case answers Yes as well, since it has to get past
        // the question to reach the write.
        if (outcome.status == Status::NeedsAnswers) {
            QCOMPARE(int(outcome.questions.size()), 1);
            QCOMPARE(outcome.questions[0].id, 2);
            // This flag tells the caller that a No will end the save and not merely skip the line.
            QVERIFY(outcome.questions[0].noRefusesSave);
            common::Answers answers;
            answers.answered = true;
            if (case_ != "aNo")
                answers.yes.insert(outcome.questions[0].id);
            outcome = store.save(r, answers);
        }
        QCOMPARE(int(outcome.status), status);
        QCOMPARE(outcome.refusal.message, message);
        QCOMPARE(outcome.refusal.field, field);
        if (outcome.saved()) {
            QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
            QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料规格表 WHERE 品名 = '水泥' AND 数量 = 5")), 1);
            return;
        }
        QCOMPARE(stockOf(t.db(), 1), stockBefore);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表")), rowsBefore);
        // A stock row for 水泥 created on the way has to vanish with the rest when the save does not
        // succeed.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料规格表 WHERE 品名 = '水泥'")), 0);
    }

    void staleScreensAreRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("remove");
        // An edit, a delete and a review decision all have to outdate a copy read earlier, for
        // saving and deleting alike.
        for (bool remove : {false, true}) {
            const char* action = remove ? "delete" : "save";
            QTest::addRow("%s after an edit elsewhere", action) << "edited" << remove;
            QTest::addRow("%s after a delete elsewhere", action) << "deleted" << remove;
            QTest::addRow("%s after a review decision", action) << "rejected" << remove;
        }
    }

    // The last save no longer wins silently, and a deleted receipt never comes back.
    void staleScreensAreRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, remove);
        TestDb t;
        addStock(t.db());
        // At level 1 the receipt waits for review, which the reject below depends on. The one
        // session holds the review right too, so a single store plays both parts.
        setLevel(t.db(), kSite, 1);
        const common::Session session = user(kMaker, true);
        BulkReceiptStore store(t.db(), session);
        const QString number = savedNumber(store, receipt());
        const BulkReceipt shown = *store.load(number);
        // An empty version would leave the store nothing to compare, and the refusals below would
        // prove little.
        QVERIFY(!shown.version.isEmpty());

        if (meanwhile == "edited") {
            BulkReceipt other = shown;
            other.lines.pop_back();
            QCOMPARE(int(store.save(other).status), int(Status::Saved));
        } else if (meanwhile == "deleted") {
            QVERIFY(store.remove(number, shown.version).ok);
        } else {
            QVERIFY(store.reject(number, QStringLiteral("价格不对")).ok);
        }
        // Taken after the other user's step, since that step may have moved stock or removed rows
        // itself: after the edit 砂 stands at 0, after the reject still at 25.
        const QString stockAfter = stockOf(t.db(), 2);
        const int rowsAfter = count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表"));

        common::Refusal refusal;
        if (remove) {
            const common::WriteOutcome outcome = store.remove(number, shown.version);
            QVERIFY(!outcome.ok);
            refusal = outcome.refusal;
        } else {
            const common::SaveOutcome outcome = store.save(shown);
            QCOMPARE(int(outcome.status), int(Status::Refused));
            refusal = outcome.refusal;
        }
        // A receipt deleted in the meantime gives the same message as a changed one, and the row
        // count shows that the save did not insert it again.
        QCOMPARE(refusal.message, common::kStaleDocument);
        QCOMPARE(stockOf(t.db(), 2), stockAfter);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表")), rowsAfter);
        // The refusal concerns the old copy and not the user: loaded again, the receipt can be
        // saved, a rejected one included.
        if (meanwhile != "deleted")
            QCOMPARE(int(store.save(*store.load(number)).status), int(Status::Saved));   // reloaded: fine
    }

    void valueChecks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // Lines count from 1 as in the messages; 0 means that the problem lies in the receipt's
        // head and the field names the box.
        QTest::addColumn<int>("line");

        const QString badText = QStringLiteral("含有不能保存的字符（控制字符或残缺的文字），请检查！");
        QTest::newRow("NaN price") << "nanPrice" << QStringLiteral("第2行单价不是有效的数字，请检查！") << "lines" << 2;
        QTest::newRow("infinite amount") << "infAmount" << QStringLiteral("第1行金额不是有效的数字，请检查！") << "lines" << 1;
        QTest::newRow("NaN quantity") << "nanQuantity" << QStringLiteral("第1行总量不是有效的数字，请检查！") << "lines" << 1;
        QTest::newRow("negative loads") << "negativeLoads" << QStringLiteral("第2行车数不能为负数，请检查！") << "lines" << 2;
        QTest::newRow("negative price") << "negativePrice" << QStringLiteral("第1行单价不能为负数，请检查！") << "lines" << 1;
        QTest::newRow("absurd tonnage") << "hugeWeight" << QStringLiteral("第1行吨位超出允许的范围，请检查！") << "lines" << 1;
        QTest::newRow("NUL in the supplier") << "nulSupplier" << QStringLiteral("供应商名称") + badText << "supplier" << 0;
        QTest::newRow("escape character in the buyer") << "controlBuyer" << QStringLiteral("采购经办人") + badText << "buyer" << 0;
        QTest::newRow("lone surrogate in a spec") << "brokenSpec" << QStringLiteral("第2行规格") + badText << "lines" << 2;
        QTest::newRow("80 characters outside the basic plane pass") << "wideName" << QString() << QString() << 0;
        // Together with the row above this sets the limit in characters: 80 of them are 160 UTF-16
        // units and pass, 81 do not.
        QTest::newRow("81 of them do not") << "widerName" << QStringLiteral("第1行品名不能超过80个字符！") << "lines" << 1;
        QTest::newRow("year 1700") << "oldDate" << QStringLiteral("入库日期超出允许的范围（1753年至9999年），请检查！") << "date" << 0;
        QTest::newRow("year 10000") << "farDate" << QStringLiteral("入库日期超出允许的范围（1753年至9999年），请检查！") << "date" << 0;
    }

    // What the columns cannot hold, or would hold wrongly, is refused by name
    // before anything is written; nothing is cut, stored as NULL or left to
    // the database to reject.
    void valueChecks()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Inside this test the name hides the line() helper, so the lines of the receipt are
        // changed in place.
        QFETCH(int, line);
        BulkReceipt r = receipt();
        const QString wide = QString::fromUcs4(U"\U00020000");   // one character, two UTF-16 units
        if (change == "nanPrice")
            r.lines[1].price = std::nan("");
        if (change == "infAmount")
            r.lines[0].amount = std::numeric_limits<double>::infinity();
        if (change == "nanQuantity")
            r.lines[0].quantity = std::nan("");
        if (change == "negativeLoads")
            r.lines[1].loads = -2;
        if (change == "negativePrice")
            r.lines[0].price = -1;
        // A finite number, so the check for invalid numbers lets it through and the range check
        // has to stop it.
        if (change == "hugeWeight")
            r.lines[0].loadWeight = 1e300;
        // The character is added through QChar because a NUL inside a plain string literal could
        // end the text early.
        if (change == "nulSupplier")
            r.supplier = QStringLiteral("宏达") + QChar(u'\0') + QStringLiteral("建材");
        if (change == "controlBuyer")
            r.buyer = QStringLiteral("李") + QChar(u'\x1b') + QStringLiteral("四");
        // U+D800 is the first half of a surrogate pair; without its second half it is no character
        // and cannot be encoded as UTF-8.
        if (change == "brokenSpec")
            r.lines[1].spec = QStringLiteral("中砂") + QChar(0xD800);
        if (change == "wideName" || change == "widerName")
            r.lines[0].name = wide.repeated(change == "wideName" ? 80 : 81);
        if (change == "oldDate")
            r.date = QDate(1700, 1, 1);
        if (change == "farDate")
            r.date = QDate(10000, 1, 1);

        // The message, field and line are compared first without a database; the save further down
        // must then give the same message.
        const auto problem = BulkReceiptStore::checkEntry(r);
        QCOMPARE(problem ? problem->message : QString(), message);
        // Only the name of 80 characters gets here without a problem, and it is not saved.
        if (!problem)
            return;
        QCOMPARE(problem->field, field);
        QCOMPARE(problem->line, line);
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        QCOMPARE(store.save(r).refusal.message, message);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表")), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
    }

    // The store 二号库 was cleared (its stock row deleted) after the receipt:
    // its line cannot be taken back, so delete and edit are refused naming
    // it, and every stock row stays as it was.
    void clearedStockRowRefusesTheReversal()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        const QString gone =
            QStringLiteral("砂 中砂在库房二号库中的库存记录已被删除，该行原数量无法从库存中冲回，请核实！");

        const QString number = savedNumber(store, receipt());
        // The store still exists under its name, but the stock row for 砂 is gone. This differs
        // from the renamed store, where the row is there and the name no longer leads to it.
        t->exec(QStringLiteral("DELETE FROM 材料规格表 WHERE 编号 = 2"));
        const QString before = stockOf(t.db(), 1);

        const common::WriteOutcome deletion = store.remove(number, store.load(number)->version);
        QVERIFY(!deletion.ok);
        QCOMPARE(deletion.refusal.message, gone);
        QCOMPARE(stockOf(t.db(), 1), before);

        // The edit touches the 钢筋 line alone, yet it is refused as well, because all the old lines
        // are taken back before the new ones are posted.
        BulkReceipt shown = *store.load(number);
        shown.lines[0].quantity = 5;
        shown.lines[0].amount = 50;
        const common::SaveOutcome outcome = store.save(shown);
        QCOMPARE(int(outcome.status), int(Status::Refused));
        // A save adds further text after this reason, while a delete gives it alone, so only the
        // beginning is compared.
        QVERIFY2(outcome.refusal.message.startsWith(gone), qPrintable(outcome.refusal.message));
        QCOMPARE(stockOf(t.db(), 1), before);
        // The stored line still has its 10: the edited quantity of 5 was not kept.
        QCOMPARE(store.load(number)->lines.at(0).quantity, receipt().lines.at(0).quantity);
    }

    void negativeStockIsJudgedOnTheFinalValue_data()
    {
        QTest::addColumn<double>("editedQuantity");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("stays above zero") << 8.0 << QStringList();
        // With 2 the row ends at 5 − 10 + 2 = −3 and brings the notice. With 8 it ends at 5 − 10 +
        // 8 = 3, and the −5 passed on the way is not reported.
        QTest::newRow("ends below zero")
            << 2.0 << QStringList{QStringLiteral("钢筋 Φ12数量超过库存,请核实;库存将为负数！")};
    }

    // Issued since the receipt, the row holds 5; an edit takes the receipt's
    // 10 back (−5 on the way) and posts the new quantity.
    void negativeStockIsJudgedOnTheFinalValue()
    {
        QFETCH(double, editedQuantity);
        QFETCH(QStringList, notices);
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        BulkReceipt r = receipt();
        r.lines.pop_back();
        const QString number = savedNumber(store, r);
        // After the save the row holds 20 and 200; setting it to 5 and 50 stands for 15 units
        // issued since.
        t->exec(QStringLiteral("UPDATE 材料规格表 SET 数量 = 5, 金额 = 50 WHERE 编号 = 1"));

        BulkReceipt shown = *store.load(number);
        shown.lines[0].quantity = editedQuantity;
        shown.lines[0].amount = editedQuantity * 10;
        const common::SaveOutcome outcome = store.save(shown);
        // Stock below zero does not stop the save; it is reported in the notices.
        QCOMPARE(int(outcome.status), int(Status::Saved));
        QCOMPARE(outcome.notices, notices);
    }

    void reviewRefusals_data()
    {
        QTest::addColumn<QString>("reviewer");
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<int>("opinionLength");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");

        // An opinion of exactly 200 characters is the longest that passes; the last row has one
        // more.
        QTest::newRow("his own site") << "赵六" << QStringList{kSite} << 200 << QString() << QString();
        QTest::newRow("a site he did not choose")
            << "赵六" << QStringList{kOtherSite} << 10 << review::kSiteOutOfScope << QString();
        QTest::newRow("the superuser anywhere") << "Velkan" << QStringList{kOtherSite} << 10 << QString() << QString();
        QTest::newRow("opinion of 201 characters")
            << "赵六" << QStringList{kSite} << 201 << QStringLiteral("审核意见不能超过200个字符！") << "opinion";
    }

    // A reviewer decides for the sites he chose at login, and his opinion
    // fits its column; a refused decision changes nothing.
    void reviewRefusals()
    {
        QFETCH(QString, reviewer);
        QFETCH(QStringList, sites);
        QFETCH(int, opinionLength);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        addStock(t.db());
        setLevel(t.db(), kSite, 1);
        // The maker's store has the right site, so the receipt is saved in every case and the
        // refusals can come only from the reviewer's side.
        const common::Session maker = user(kMaker);
        BulkReceiptStore makerStore(t.db(), maker);
        const QString number = savedNumber(makerStore, receipt());

        // The review right is granted throughout. What varies is the list of sites, which replaces
        // the one user() gives.
        common::Session session = user(reviewer, true);
        session.sites = sites;
        BulkReceiptStore store(t.db(), session);
        const common::WriteOutcome outcome = store.pass(number, QString(opinionLength, u'好'));
        QCOMPARE(outcome.refusal.message, message);
        QCOMPARE(outcome.refusal.field, field);
        QCOMPARE(outcome.ok, message.isEmpty());
        // A refusal leaves the receipt waiting and without a ledger row. A pass sets the state and
        // books the one row, since the receipt is paid.
        QCOMPARE(store.load(number)->state.reviewState, outcome.ok ? review::kPassed : review::kNotReviewed);
        QCOMPARE(int(common::ledgerRows(t.db(), number).size()), outcome.ok ? 1 : 0);
    }

    // Lines after the first line without a name are neither saved, posted nor paid.
    void linesStopAtTheFirstEmptyName()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        BulkReceipt r = receipt();
        // The empty line goes between the two, so 砂 moves to the third place and falls behind the
        // end of the receipt.
        r.lines.insert(r.lines.begin() + 1, BulkReceiptLine{});
        const QString number = savedNumber(store, r);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 编号 = ?"), {number}), 1);
        // The row is untouched, its average included: a line posted and taken back would have left
        // the average at 10.
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("0/0/0"));
        QCOMPARE(common::ledgerRows(t.db(), number).at(0).moneyOut, 100.0);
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
        // Two receipts, one to be passed and undone, the other to be rejected and saved again.
        // Both put their stock in at once.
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
        QCOMPARE(common::ledgerRows(t.db(), first).at(0).moneyOut, 350.0);
        // A decision is taken on a waiting receipt only: to change it, the pass has to be undone
        // first.
        QVERIFY(!store.pass(first, {}).ok);   // already decided
        // The rights follow the state: a passed receipt may be printed, and its maker may no
        // longer change it.
        QVERIFY(store.rightsFor(shown).canPrint);
        QVERIFY(!makerStore.rightsFor(shown).canChange);

        QVERIFY(store.reject(second, QStringLiteral("价格不对")).ok);
        shown = *store.load(second);
        QCOMPARE(shown.state.reviewState, review::kRejected);
        QVERIFY(!shown.state.effective);
        QVERIFY(common::ledgerRows(t.db(), second).empty());

        // The copy was loaded after the reject, so its version is current. Saving it as the maker
        // puts it back in line for review without any edit being required.
        QCOMPARE(int(makerStore.save(shown).status), int(Status::Saved));
        QCOMPARE(makerStore.load(second)->state.reviewState, review::kNotReviewed);

        QVERIFY(store.undo(first).ok);
        shown = *store.load(first);
        QCOMPARE(shown.state.reviewState, review::kNotReviewed);
        QVERIFY(!shown.state.effective);
        QVERIFY(common::ledgerRows(t.db(), first).empty());
        // 10 + 10 + 10 = 30 and 100 + 100 + 100 = 300: neither the reject nor the undo took stock
        // out.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("30/300/10"));   // stock never waited for the review
    }

    // 宏达建材 (bulk, paid up to 100 %) is owed the unpaid receipt of 350
    // and was paid on it. A step that takes the receipt out of what is owed
    // is refused while his "应付" payments at the site would pass what is
    // owed without it, naming them; a prepayment is never limited, a paid
    // receipt was never owed, and another delivery may cover the payment.
    void paymentsOnTheReceiptStay_data()
    {
        QTest::addColumn<QString>("step");            // undo, delete, or cut:<the second line's new amount>
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<QString>("paidFlag");
        QTest::addColumn<double>("otherDelivery");    // an effective unpaid direct delivery of his there
        QTest::addColumn<bool>("refused");
        QTest::newRow("undo under a payment") << "undo" << "应付" << "未付" << 0.0 << true;
        QTest::newRow("undo under a prepayment") << "undo" << "预付" << "未付" << 0.0 << false;
        QTest::newRow("undo of a paid receipt") << "undo" << "应付" << "已付" << 0.0 << false;
        QTest::newRow("undo, another delivery covers") << "undo" << "应付" << "未付" << 300.0 << false;
        QTest::newRow("delete under a payment") << "delete" << "应付" << "未付" << 0.0 << true;
        QTest::newRow("delete, another delivery covers") << "delete" << "应付" << "未付" << 300.0 << false;
        // The second line is cut and the first stays at 100. With 50 he is owed 150, less than the
        // 200 paid, so it is refused; with 100 he is owed exactly 200, which is allowed.
        QTest::newRow("cut below the payment") << "cut:50" << "应付" << "未付" << 0.0 << true;
        QTest::newRow("cut to the payment") << "cut:100" << "应付" << "未付" << 0.0 << false;
    }
    void paymentsOnTheReceiptStay()
    {
        QFETCH(QString, step);
        QFETCH(QString, paymentClass);
        QFETCH(QString, paidFlag);
        QFETCH(double, otherDelivery);
        QFETCH(bool, refused);
        TestDb t;
        addStock(t.db());
        // Only an undo needs a review to take back. At level 0 the receipt is effective, and so
        // owed, from the moment it is saved.
        const bool reviewed = step == QStringLiteral("undo");
        if (reviewed)
            setLevel(t.db(), kSite, 1);
        t->exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) "
                               "VALUES (1, '10000', ?, ?, 100, 1)"),
                {kSupplier, kSupplier});
        const common::Session maker = user(kMaker);
        const common::Session reviewer = user(QStringLiteral("赵六"), true);
        BulkReceiptStore store(t.db(), maker);
        const QString number = savedNumber(store, receipt(paidFlag));
        QVERIFY(!number.isEmpty());
        if (reviewed)
            QVERIFY(BulkReceiptStore(t.db(), reviewer).pass(number, {}).ok);
        // The delivery is unpaid, effective and at the same site, so it adds 300 to what he is
        // owed: enough for the 200 even with the receipt gone.
        if (otherDelivery > 0)
            t->exec(QStringLiteral("INSERT INTO 大材直进直出表(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 状态, 级别) "
                                   "VALUES ('DZ001', '2024-03-16', ?, '钢筋', ?, '未付', ?, 1, 0)"),
                    {kSupplier, otherDelivery, kSite});
        // The payment is 200 against a receipt of 350, so it is covered until the step under test
        // lowers what is owed. Its class comes from the row, as a prepayment is treated
        // differently.
        t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算标志, "
                               "经办人, 状态, 级别) VALUES ('FK240316001', '2024-03-16', ?, '现金', 200, ?, ?, 0, ?, 1, 0)"),
                {kSupplier, paymentClass, kSite, kMaker});

        // Condenses all the receipt's rows into one value, so a single comparison at the end shows
        // that a refused step changed no column.
        const QString before = common::documentVersion(
            t->query(QStringLiteral("SELECT * FROM 材料入库表 WHERE 编号 = ? ORDER BY 行ID"), {number}));
        common::Refusal refusal;
        if (step == QStringLiteral("undo")) {
            refusal = BulkReceiptStore(t.db(), reviewer).undo(number).refusal;
        } else if (step == QStringLiteral("delete")) {
            refusal = store.remove(number, store.load(number)->version).refusal;
        } else {
            // mid(4) drops the four characters of cut: and leaves the amount. The price is 10, so
            // 50 becomes a quantity of 5.
            BulkReceipt shown = *store.load(number);
            shown.lines.back().quantity = step.mid(4).toDouble() / 10;
            shown.lines.back().amount = step.mid(4).toDouble();
            refusal = store.save(shown).refusal;
        }
        // The message carries the number of the payment that stands in the way, so the user knows
        // which one to look at.
        QCOMPARE(refusal.message, refused ? materials::kPaymentsOverOwed.arg(QStringLiteral("FK240316001")) : QString());
        if (refused)
            QCOMPARE(common::documentVersion(
                         t->query(QStringLiteral("SELECT * FROM 材料入库表 WHERE 编号 = ? ORDER BY 行ID"), {number})),
                     before);
    }

    // 宏达建材 was paid 200 at the site on nothing he is owed. A new receipt
    // is checked against the payables it counts toward as it is written: an
    // unpaid one under the payment is refused, naming it, and leaves
    // nothing; one that covers it, a paid one and another supplier's go in.
    void newReceiptsCountTowardTheirSuppliersPayables_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("paidFlag");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("refused");
        // 100 owed against 200 paid is refused and 350 is enough. The paid receipt adds nothing to
        // what he is owed, and the other supplier has no payment to cover, so both go in at 100.
        QTest::newRow("unpaid under the payment") << kSupplier << "未付" << 100.0 << true;
        QTest::newRow("unpaid, covering it") << kSupplier << "未付" << 350.0 << false;
        QTest::newRow("paid") << kSupplier << "已付" << 100.0 << false;
        QTest::newRow("another supplier") << "其他建材" << "未付" << 100.0 << false;
    }
    void newReceiptsCountTowardTheirSuppliersPayables()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, paidFlag);
        QFETCH(double, amount);
        QFETCH(bool, refused);
        TestDb t;
        addStock(t.db());
        t->exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) "
                               "VALUES (1, '10000', ?, ?, 100, 1)"),
                {kSupplier, kSupplier});
        t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算标志, "
                               "经办人, 状态, 级别) VALUES ('FK240316001', '2024-03-16', ?, '现金', 200, '应付', ?, 0, ?, 1, 0)"),
                {kSupplier, kSite, kMaker});
        BulkReceipt r = receipt(paidFlag);
        r.supplier = supplier;
        // The quantity is derived from the amount at a price of 10: an amount of 350 gives 35.
        r.lines = {line(QStringLiteral("钢筋"), QStringLiteral("Φ12"), amount / 10, 10, QStringLiteral("一号库"))};

        const common::SaveOutcome result = BulkReceiptStore(t.db(), user(kMaker)).save(r);
        QCOMPARE(result.refusal.message, refused ? materials::kPaymentsOverOwed.arg(QStringLiteral("FK240316001")) : QString());
        // The check depends on the receipt being counted as it is written, so a refusal has to
        // take its rows back out again.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料入库表")), refused ? 0 : 1);
        // For 350 the stock becomes 10 + 35 = 45 and 100 + 350 = 450, for 100 it becomes 20 and
        // 200; the average stays at 10.
        QCOMPARE(stockOf(t.db(), 1), refused ? QStringLiteral("10/100/10") : QStringLiteral("%1/%2/10").arg(10 + amount / 10).arg(100 + amount));
    }

    // A store name registered twice: the user's store of that name lets the
    // line in, and the stock row of its lowest number takes it, at save and
    // at delete alike.
    void aStoreNamedTwicePostsToItsLowestNumber()
    {
        TestDb t;
        addStock(t.db());
        // Stores 1 and 3 now share a name, and each has a stock row for the same material with the
        // same figures.
        t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (3, '一号库')"));
        t->exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                               "VALUES (3, '大材', NULL, '钢筋', 'Φ12', '吨', 3, 10, 100, 10)"));
        common::Session session = user(kMaker);
        // The user holds store 3 and not store 1. Access is decided by the name, so the line is
        // let in although the stock goes to store 1.
        session.stores = {3, 2};
        BulkReceiptStore store(t.db(), session);
        const QString number = savedNumber(store, receipt());
        QVERIFY(!number.isEmpty());
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("10/100/10"));

        // The delete has to pick the same row as the save did. Taking the 10 out of store 3 would
        // leave both rows wrong while their sum still looked right.
        QVERIFY(store.remove(number, store.load(number)->version).ok);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("10/100/10"));
    }

    // Against a plan: what receipts and direct deliveries brought is taken
    // off, a delivery still waiting for its review included.
    void planLinesLeaveWhatWasReceived()
    {
        TestDb t;
        addStock(t.db());
        t->exec(QStringLiteral("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 单位, 数量, 计划单价, 计划金额) VALUES "
                               "('JH240301001', ?, '大材', '钢筋', 'Φ12', '吨', 30, 10, 300), "
                               "('JH240301001', ?, '大材', '砂', '中砂', '方', 20, 10, 200)"),
                {kSite, kSite});
        // The first delivery is effective; the second waits for its review with 状态 0 and still
        // counts against the plan.
        t->exec(QStringLiteral("INSERT INTO 大材直进直出表(编号, 计划编号, 品名, 规格, 总量, 审核状态, 状态, 级别) VALUES "
                               "('DZJ240301001', 'JH240301001', '钢筋', 'Φ12', 5, NULL, 1, 0), "
                               "('DZJ240301002', 'JH240301001', '钢筋', 'Φ12', 3, '未审核', 0, 1)"));
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        BulkReceipt r = receipt();
        r.planNumber = QStringLiteral("JH240301001");
        // Brings 砂 to exactly the 20 planned, so nothing is left of that line.
        r.lines[1].quantity = 20;
        r.lines[1].amount = 200;
        savedNumber(store, r);

        QString site;
        // The plan's site is handed back through the pointer, next to the lines still open.
        const auto lines = store.planLines(QStringLiteral("JH240301001"), &site);
        QCOMPARE(site, kSite);
        QCOMPARE(int(lines.size()), 1);   // 砂 fully received
        QCOMPARE(lines[0].quantity, 12.0);   // 30 − 10 − 5 − 3
        // The amount is worked out again for what is left: 12 at the planned price of 10, not the
        // 300 of the whole line.
        QCOMPARE(lines[0].amount, 120.0);
        // Where receipts are not reviewed every plan of the site is offered;
        // where they are, only a plan in force.
        QCOMPARE(store.planNumbers(kSite), QStringList{QStringLiteral("JH240301001")});
        // Sets the level for receipts at this site, which changes which plans are offered without
        // touching the plan itself.
        setLevel(t.db(), kSite, 1);
        QVERIFY(store.planNumbers(kSite).isEmpty());   // no review row: not in force
        t->exec(QStringLiteral("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) "
                               "VALUES ('JH240301001', '未审核', '未审核', 0, 1)"));
        QVERIFY(store.planNumbers(kSite).isEmpty());   // waiting for its review
        // At level 1 the first state and 状态 are enough to put the plan in force; 审核状态2 stays at
        // 未审核.
        t->exec(QStringLiteral("UPDATE 采购计划审核表 SET 审核状态 = '通过', 状态 = 1"));
        QCOMPARE(store.planNumbers(kSite), QStringList{QStringLiteral("JH240301001")});
    }

    void contractPricesTheLines()
    {
        TestDb t;
        // The second line is of the class 零星材料, so it is not among the contract's lines for bulk
        // receipts. No stock or site rows are needed, as nothing is saved here.
        t->exec(QStringLiteral("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) VALUES "
                               "('GXHT240301001', '大材', '钢筋', 'Φ12', '吨', 50, 12, 600), "
                               "('GXHT240301001', '零星材料', '砂', '中砂', '方', 1, 1, 1)"));
        const common::Session session = user(kMaker);
        BulkReceiptStore store(t.db(), session);
        QCOMPARE(int(store.contractLines(QStringLiteral("GXHT240301001")).size()), 1);
        // Takes the receipt's own two lines and keeps those found on the contract. 砂 drops out
        // because its contract line belongs to the other class.
        const auto lines = store.linesOnContract(QStringLiteral("GXHT240301001"), receipt().lines);
        QCOMPARE(int(lines.size()), 1);
        QCOMPARE(lines[0].price, 12.0);
        // The contract's price of 12 replaces the receipt's 10, and the amount follows from the
        // receipt's quantity: 10 × 12 = 120, not the 600 of the contract.
        QCOMPARE(lines[0].amount, 120.0);
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so its moc output is included after it.
QUARROW_TEST(BulkReceiptStoreTest)
#include "bulk_receipt_store_test.moc"
