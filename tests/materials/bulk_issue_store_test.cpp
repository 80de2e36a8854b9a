/*
 * Checks that saving, editing and deleting bulk issues keeps the stored lines and the stock rows
 * in step, also when a save is refused or several workstations write at once. Most tests add three
 * known stock rows, save an issue through BulkIssueStore and then compare the stock row with a
 * value worked out by hand. The stock row is the shared state: a save takes each line's quantity
 * and amount out of it, and a resave or delete first puts the stored ones back. An edit or delete
 * needs the version obtained by load, which is how a stale screen is recognised. The entry checks
 * run without a database.
 */
#include "common/session.h"
#include "common/write_scope.h"
#include "materials/bulk_issue_store.h"

#include "material_store_fixture.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>
#include <barrier>
#include <cmath>
#include <limits>

using materials::BulkIssue;
using materials::BulkIssueLine;
using materials::BulkIssueStore;
using platform::Db;
using Status = common::SaveOutcome::Status;

namespace {

using material_store_fixture::kMaker;
using material_store_fixture::kSite;
using material_store_fixture::saved;
using material_store_fixture::stockOf;
using material_store_fixture::user;

// Stock rows: 1 钢筋 Φ12 in 一号库 (20 吨, 200 元, 10), 2 砂 中砂 in 二号库
// (30 方, 90 元, 3); 3 水泥 in 一号库 under the sub-class 散装 (8, 86).
void addStock(Db& db)
{
    // Row 1 has NULL and row 2 an empty text as its sub-class. Lines made with an empty sub-class
    // have to find both, so the two forms are mixed on purpose and should stay so.
    material_store_fixture::addStock(db,
                                     "(1, '大材', NULL, '钢筋', 'Φ12', '吨', 1, 20, 200, 10), "
                                     "(2, '大材', '', '砂', '中砂', '方', 2, 30, 90, 3), "
                                     "(3, '大材', '散装', '水泥', 'P.O42.5', '吨', 1, 8, 86, 10.75)");
}

// Builds a line whose price follows from its amount; with amount 0 the price is 0 too, so a test
// that needs a price without an amount must set it afterwards. The unit is 吨 whatever the
// material, even for sand, whose stock row counts in 方.
BulkIssueLine line(const char* store, const char* name, const char* spec, double quantity, double amount,
                   const char* subclass = "")
{
    BulkIssueLine l;
    l.storeName = QString::fromUtf8(store);
    l.subclass = QString::fromUtf8(subclass);
    l.name = QString::fromUtf8(name);
    l.spec = QString::fromUtf8(spec);
    l.unit = QStringLiteral("吨");
    l.quantity = quantity;
    l.amount = amount;
    l.price = quantity == 0 ? 0 : amount / quantity;
    return l;
}

// These three helpers fix store, name, spec and sub-class so that a line hits exactly one row of
// addStock: steel row 1, sand row 2, cement row 3. Only quantity and amount are left to the test.
BulkIssueLine steel(double quantity, double amount) { return line("一号库", "钢筋", "Φ12", quantity, amount); }
BulkIssueLine sand(double quantity, double amount) { return line("二号库", "砂", "中砂", quantity, amount); }
BulkIssueLine cement(double quantity, double amount) { return line("一号库", "水泥", "P.O42.5", quantity, amount, "散装"); }

// The header comes filled in from the fixture, for example with department 木工班 and picker 王五, so a
// test states only its lines and blanks or changes the header fields it is about.
BulkIssue issue(std::vector<BulkIssueLine> lines)
{
    return material_store_fixture::pickingOf<BulkIssue>(std::move(lines));
}

int issueRows(Db& db)
{
    return material_store_fixture::rowsIn(db, "材料出库表");
}

} // namespace

// Stock is compared as the text quantity/amount/average from stockOf, so 16/160/10 means 16 units
// worth 160 at an average of 10. Each database test makes its own TestDb, which is why numbers
// start at 001 and stock at the values of addStock in each data row.
class BulkIssueStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One number on every line, drawn at the save from the server's day;
    // each store's row loses its own line's quantity and amount.
    void newIssueFromTwoStores()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkIssueStore store(t.db(), session);
        const QString number = saved(store, issue({steel(4, 40), sand(10, 30)}));
        // The date part comes from the database server's day, so the expectation asks the server
        // as well; the workstation's clock may differ.
        QCOMPARE(number, QStringLiteral("DC") + t.db().serverToday().toString(QStringLiteral("yyMMdd")) +
                             QStringLiteral("001"));
        // 20 - 4 = 16 and 200 - 40 = 160 for steel; 30 - 10 = 20 and 90 - 30 = 60 for sand.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("16/160/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("20/60/3"));

        const std::optional<BulkIssue> stored = store.load(number);
        QVERIFY(stored);
        QCOMPARE(int(stored->lines.size()), 2);
        QCOMPARE(stored->lines[1].storeName, QStringLiteral("二号库"));
        QCOMPARE(stored->department, QStringLiteral("木工班"));
        QCOMPARE(stored->picker, QStringLiteral("王五"));
        QCOMPARE(stored->maker, kMaker);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 材料出库表")).toInt(), 1);
        // The next issue of the same day continues the count, which shows that the first save kept
        // its number in the counter.
        QCOMPARE(saved(store, issue({steel(1, 10)})).right(3), QStringLiteral("002"));
    }

    // A line picked from stock brings its quantity and the stock's average
    // price but no amount: it is stored as quantity × price, and the stock
    // row's value falls with its quantity, its average unchanged.
    void pickedLineTakesItsValueOut()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkIssueStore store(t.db(), session);
        // steel(4, 0) derives price 0 from its amount, so the stock's average of 10 is set by
        // hand. The save has to turn 4 × 10 into the amount 40 before it posts to the stock.
        BulkIssueLine picked = steel(4, 0);
        picked.price = 10;
        const QString number = saved(store, issue({picked}));
        QVERIFY(!number.isEmpty());
        QCOMPARE(store.load(number)->lines[0].amount, 40.0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("16/160/10"));
    }

    void lineAndStockKeptToTheFen_data() { material_store_fixture::addAmountToTheFenRows(); }

    void lineAndStockKeptToTheFen()
    {
        QFETCH(double, amount);
        TestDb t;
        addStock(t.db());
        // A fourth row with fractions of a fen behind its average: 3.333 × 2939.67 is 9797.92011,
        // held as 9797.92. Whole numbers like those of addStock would not show a rounding
        // difference between line and stock.
        t.db().exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                                   "VALUES (4, '大材', '', '钢材', 'Q235', 't', 1, 3.333, 9797.92, 2939.67)"));
        const common::Session session = user(kMaker);
        BulkIssueStore store(t.db(), session);
        BulkIssueLine steelPlate = line("一号库", "钢材", "Q235", 1.111, amount);
        // line() would derive the price from the amount of the data row; fixing it at the stock's
        // average leaves the amount as the one thing that varies.
        steelPlate.price = 2939.67;
        material_store_fixture::checkKeptToTheFen(t.db(), store, issue({steelPlate}), "材料出库表");
    }

    // A line entered without its unit counts in its stock row's; one that
    // names a unit keeps it.
    void lineWithoutUnitTakesItsStockRowsUnit()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkIssueStore store(t.db(), session);
        BulkIssueLine bare = sand(2, 6);
        bare.unit.clear();
        BulkIssueLine named = cement(1, 10.75);
        // 袋 differs from the 吨 of the cement stock row, so a save that overwrote each unit with
        // the stock row's would be noticed here.
        named.unit = QStringLiteral("袋");
        const QString number = saved(store, issue({bare, named}));
        const std::optional<BulkIssue> stored = store.load(number);
        QVERIFY(stored);
        QCOMPARE(stored->lines[0].unit, QStringLiteral("方"));
        QCOMPARE(stored->lines[1].unit, QStringLiteral("袋"));
    }

    void resaveGivesBackTheStoredLines_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("stock");

        QTest::newRow("unchanged: stock as after the first save") << 10.0 << 100.0 << QStringLiteral("10/100/10");
        // After the first save the stock is 10/100. Giving back 10 for 100 makes it 20/200 again,
        // and taking 4 for 40 leaves 16/160.
        QTest::newRow("10 to 4 gives back 6") << 4.0 << 40.0 << QStringLiteral("16/160/10");
        QTest::newRow("10 to 12 takes 2 more") << 12.0 << 120.0 << QStringLiteral("8/80/10");
    }

    // The number stays; the stored lines go back before the new ones go out.
    void resaveGivesBackTheStoredLines()
    {
        QFETCH(double, quantity);
        QFETCH(double, amount);
        QFETCH(QString, stock);
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkIssueStore store(t.db(), session);
        const QString number = saved(store, issue({steel(10, 100)}));
        // The edit starts from a loaded issue because that carries the number and version; with
        // them the save replaces the stored issue instead of drawing a new number.
        BulkIssue shown = *store.load(number);
        shown.lines[0].quantity = quantity;
        shown.lines[0].amount = amount;
        QCOMPARE(saved(store, shown), number);
        QCOMPARE(stockOf(t.db(), 1), stock);
        // One row, not two: the edited line replaces the stored one.
        QCOMPARE(issueRows(t.db()), 1);
    }

    void deleteGivesBackAtTheStoredAmounts_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("afterIssue");

        // 8 / 86 less 3 @ 36 leaves 5 / 50; the delete restores 8 / 86 and
        // the average 86 / 8 = 10.750, not the issue's own price.
        QTest::newRow("3 @ 36 from 8 / 86") << 3.0 << 36.0 << QStringLiteral("5/50/10");
        // Reaching 0 leaves the average as it was.
        QTest::newRow("everything: 8 @ 90 leaves 0") << 8.0 << 90.0 << QStringLiteral("0/-4/10.75");
    }

    void deleteGivesBackAtTheStoredAmounts()
    {
        QFETCH(double, quantity);
        QFETCH(double, amount);
        QFETCH(QString, afterIssue);
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkIssueStore store(t.db(), session);
        const QString number = saved(store, issue({cement(quantity, amount)}));
        QCOMPARE(stockOf(t.db(), 3), afterIssue);
        const std::optional<BulkIssue> shown = store.load(number);
        // The delete takes the version as loaded after the save; an older one would be refused as
        // stale.
        const common::WriteOutcome removed = store.remove(number, shown->version);
        QVERIFY2(removed.ok, qPrintable(removed.refusal.message));
        // This holds for both rows only if the delete gives back the stored amount. Giving back 3
        // at the average of 10 left after the issue would end at 80 instead of 86.
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("8/86/10.75"));
        QCOMPARE(issueRows(t.db()), 0);
        QVERIFY(!store.load(number));
    }

    // The stock may go below zero: the save goes through and says so after
    // the commit.
    void negativeStockIsSavedWithAWarning()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkIssueStore store(t.db(), session);
        const common::SaveOutcome result = store.save(issue({steel(25, 250)}));
        QCOMPARE(result.status, Status::Saved);
        // The warning comes as a notice beside the status Saved, so a caller that looks only at
        // the status would not show it.
        QCOMPARE(result.notices.size(), 1);
        QVERIFY2(result.notices.first().contains(QStringLiteral("库存将为负数")), qPrintable(result.notices.first()));
        // 20 - 25 = -5 and 200 - 250 = -50; the average is still -50 / -5 = 10.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("-5/-50/10"));
    }

    void refusedSavesWriteNothing_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subclass");
        QTest::addColumn<QString>("message");

        // 钢筋 is in stock, but only in 一号库: a line must not fall back on another store's row.
        QTest::newRow("no stock row in that store") << "二号库" << "钢筋" << "" << "第2行：材料库中没有钢筋";
        // Name, spec and store all match the cement row; only the sub-class differs, and that
        // alone must refuse the line.
        QTest::newRow("sub-class without stock row") << "一号库" << "水泥" << "袋装" << "第2行：材料库中没有水泥";
        QTest::newRow("unknown store") << "三号库" << "钢筋" << "" << common::kUnknownStore;
    }

    // A line that cannot be posted refuses the whole save, naming the
    // line: the other line's stock row is untouched, no row is created.
    void refusedSavesWriteNothing()
    {
        QFETCH(QString, store);
        QFETCH(QString, name);
        QFETCH(QString, subclass);
        QFETCH(QString, message);
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkIssueStore issues(t.db(), session);
        BulkIssueLine bad = steel(1, 10);
        bad.storeName = store;
        bad.name = name;
        // The spec is matched to the material so that the line fails for the reason its data row
        // names and not for an unknown spec.
        bad.spec = name == QStringLiteral("水泥") ? QStringLiteral("P.O42.5") : QStringLiteral("Φ12");
        bad.subclass = subclass;
        // The good line comes first, so the refusal arrives at the second line and the sand row
        // must still read 30/90.
        const common::SaveOutcome result = issues.save(issue({sand(5, 15), bad}));
        QCOMPARE(result.status, Status::Refused);
        QVERIFY2(result.refusal.message.startsWith(message), qPrintable(result.refusal.message));
        QCOMPARE(result.refusal.line, 2);
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("30/90/3"));
        QCOMPARE(issueRows(t.db()), 0);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 材料规格表")).toInt(), 3);
        // A refused save uses up no number: the counter table has no row, so the next issue would
        // still start the day's count.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 编号计数表")).toInt(), 0);
    }

    // An edit that cannot be posted leaves the stored issue and the stock
    // as they were, although its stored lines had been given back.
    void refusedEditKeepsTheStoredIssue()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        BulkIssueStore store(t.db(), session);
        const QString number = saved(store, issue({steel(10, 100)}));
        BulkIssue shown = *store.load(number);
        // The first line alone could be posted; the second asks 一号库 for sand, which only 二号库 has.
        // The refusal must therefore undo both the return of the old 10 for 100 and the new line.
        shown.lines = {steel(4, 40), line("一号库", "砂", "中砂", 1, 3)};
        const common::SaveOutcome result = store.save(shown);
        QCOMPARE(result.status, Status::Refused);
        QCOMPARE(result.refusal.line, 2);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
        // An unchanged version means that a screen loaded before the refused edit can still be
        // saved.
        QCOMPARE(store.load(number)->version, shown.version);
    }

    // The stored maker decides, not the one on screen; a stale screen is
    // refused; neither changes anything.
    void rightsAndStaleScreens()
    {
        TestDb t;
        addStock(t.db());
        const common::Session maker = user(kMaker);
        const common::Session other = user(QStringLiteral("李四"));
        common::Session superuser = user(common::Session::kSuperuserName);
        BulkIssueStore mine(t.db(), maker);
        BulkIssueStore theirs(t.db(), other);
        BulkIssueStore velkan(t.db(), superuser);
        const QString number = saved(mine, issue({steel(10, 100)}));
        // Another user may load and see the issue; only changing it depends on the maker.
        BulkIssue shown = *theirs.load(number);
        QVERIFY(!theirs.mayChange(shown));
        QVERIFY(mine.mayChange(shown));
        QVERIFY(velkan.mayChange(shown));

        shown.maker = other.personName;   // what a screen says does not count
        shown.lines[0].quantity = 1;
        shown.lines[0].amount = 10;
        // Both attempts carry the current version, so they are refused for lack of rights and not
        // as stale.
        QCOMPARE(theirs.save(shown).status, Status::Refused);
        QVERIFY(!theirs.remove(number, shown.version).ok);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));

        // Kept from before the superuser's save, which gives the stored issue a new version.
        const QString oldVersion = shown.version;
        shown.maker = kMaker;
        QCOMPARE(saved(velkan, shown), number);   // the superuser may; the maker stays
        QCOMPARE(velkan.load(number)->maker, kMaker);
        // The superuser's edit went through with quantity 1 for 10: 20 - 1 = 19 and 200 - 10 =
        // 190.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("19/190/10"));
        // The maker has the right to delete, so the old version is the only ground for refusing
        // here.
        const common::WriteOutcome stale = mine.remove(number, oldVersion);
        QVERIFY(!stale.ok);
        QCOMPARE(stale.refusal.message, common::kStaleDocument);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("19/190/10"));
    }

    void entryChecks_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");

        QTest::newRow("no site") << "site" << "site" << 0 << "工地名称不能为空！";
        QTest::newRow("no department") << "department" << "department" << 0 << "领料部门不能为空！";
        QTest::newRow("no stage") << "stage" << "stage" << 0 << "工程进度不能为空！";
        QTest::newRow("no picker") << "picker" << "picker" << 0 << "领料人不能为空！";
        QTest::newRow("no date") << "date" << "date" << 0 << "出库日期不能为空！";
        // The text is 100 characters and a trailing space, and the space counts. entryAccepts has
        // the other side of the limit: 99 and a space, 100 in all, pass.
        QTest::newRow("remark of 101") << "remark" << "remark" << 0 << "备注字数超限制";
        QTest::newRow("no line") << "noLines" << "lines" << 1 << "入库明细必须顺序填写";
        QTest::newRow("gap before line 3") << "gap" << "lines" << 2 << "入库明细必须顺序填写";
        QTest::newRow("store without name") << "noName" << "lines" << 2 << "入库明细必须顺序填写";
        QTest::newRow("name without store") << "noStore" << "lines" << 2 << "第2行：列表中应选择库房名称";
        QTest::newRow("quantity 0") << "zero" << "lines" << 2 << "第2行出库数量不能为0或负数！";
        QTest::newRow("negative quantity") << "negative" << "lines" << 2 << "第2行出库数量不能为0或负数！";
        QTest::newRow("negative price") << "price" << "lines" << 2 << "单价";
        QTest::newRow("amount not a number") << "amount" << "lines" << 2 << "金额";
        // The second occurrence is reported, and the message puts store, name and spec together.
        // The quantities 1 and 2 differ, so the key alone decides what counts as the same
        // material.
        QTest::newRow("same material twice in one store") << "duplicate" << "lines" << 2 << "材料‘一号库钢筋Φ12’重复,请检查!";
    }

    void entryChecks()
    {
        QFETCH(QString, fault);
        QFETCH(QString, field);
        QFETCH(int, line);
        QFETCH(QString, message);
        BulkIssue r = issue({sand(1, 3), steel(1, 10)});
        // This refers into r.lines, so it must not be used once a branch below has replaced the
        // lines. Each data row sets a single fault, which keeps those branches apart.
        BulkIssueLine& second = r.lines[1];
        // Two spaces rather than an empty text: a site of blanks has to count as missing.
        if (fault == "site") r.site = QStringLiteral("  ");
        if (fault == "department") r.department.clear();
        if (fault == "stage") r.stage.clear();
        if (fault == "picker") r.picker.clear();
        if (fault == "date") r.date = QDate();
        if (fault == "remark") r.remark = QString(100, u'备') + u' ';
        if (fault == "noLines") r.lines = {BulkIssueLine{}};
        if (fault == "gap") r.lines = {sand(1, 3), BulkIssueLine{}, steel(1, 10)};
        if (fault == "noName") second.name.clear();
        if (fault == "noStore") second.storeName.clear();
        if (fault == "zero") second.quantity = 0;
        if (fault == "negative") second.quantity = -2;
        if (fault == "price") second.price = -1;
        // NaN is neither below nor above any number, so a plain comparison with 0 would let it
        // pass.
        if (fault == "amount") second.amount = std::numeric_limits<double>::quiet_NaN();
        if (fault == "duplicate") r.lines = {steel(1, 10), steel(2, 20)};
        // A fault name that matches no branch leaves a sound entry; checkEntry then returns
        // nothing and the next line fails the row, so a misspelt name cannot pass unnoticed.
        const std::optional<common::Refusal> problem = BulkIssueStore::checkEntry(r);
        QVERIFY(problem);
        QCOMPARE(problem->field, field);
        QCOMPARE(problem->line, line);
        QVERIFY2(problem->message.contains(message), qPrintable(problem->message));
    }

    void entryAccepts()
    {
        // The second line has amount 0 and so price 0, which the entry check accepts, unlike a
        // quantity of 0.
        BulkIssue r = issue({sand(1, 3), line("一号库", "砂", "中砂", 1, 0), BulkIssueLine{}, BulkIssueLine{}});
        r.remark = QString(99, u'备') + u' ';
        QVERIFY(!BulkIssueStore::checkEntry(r));   // same material from two stores, free lines at the end
    }

    // What the line editors offer: the stock row of the line's store (of
    // its sub-class when it names one), names only while in stock.
    void lineListsAndOffers()
    {
        TestDb t;
        addStock(t.db());
        // 石子 has a stock row but quantity 0, which separates the lists: lineNames must leave it
        // out, while lineSpecs still finds its spec.
        t.db().exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                                   "VALUES (4, '大材', '散装', '石子', '5-20', '方', 1, 0, 0, 50)"));
        const common::Session session = user(kMaker);
        BulkIssueStore store(t.db(), session);
        QCOMPARE(store.lineStores(), QStringList({"一号库", "二号库"}));
        // An empty sub-class sets no limit here, so 水泥 from 散装 is listed beside 钢筋, which has
        // none.
        QCOMPARE(store.lineNames(QStringLiteral("一号库"), QString()), QStringList({"水泥", "钢筋"}));
        QCOMPARE(store.lineNames(QStringLiteral("一号库"), QStringLiteral("散装")), QStringList({"水泥"}));
        QCOMPARE(store.lineSpecs(QStringLiteral("一号库"), QString(), QStringLiteral("石子")), QStringList({"5-20"}));
        const std::optional<materials::StockOffer> offer =
            store.stockOffer(QStringLiteral("一号库"), QStringLiteral("散装"), QStringLiteral("水泥"), QStringLiteral("P.O42.5"));
        QVERIFY(offer);
        QCOMPARE(offer->quantity, 8.0);
        QCOMPARE(offer->price, 10.75);
        // 水泥 is kept in 一号库 only, so 二号库 has nothing to offer, not an offer with quantity 0.
        QVERIFY(!store.stockOffer(QStringLiteral("二号库"), QString(), QStringLiteral("水泥"), QStringLiteral("P.O42.5")));
    }

    // Several workstations save new issues at the same moment: every issue
    // gets its own number.
    void concurrentNewIssuesGetDistinctNumbers()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        constexpr int kWorkstations = 4;
        constexpr int kEach = 3;
        QMutex mutex;
        QStringList numbers;
        const QStringList failures = runWorkstations(t, kWorkstations, [&](Db& db, int) {
            // Each workstation builds its store on its own database connection, so the numbers are
            // kept apart by the database and not by a shared object.
            BulkIssueStore store(db, session);
            for (int i = 0; i < kEach; ++i) {
                const common::SaveOutcome result = store.save(issue({steel(1, 10)}));
                // The lock protects the shared list and is taken after the save; held around the
                // save, it would line the workstations up and the test would prove nothing.
                QMutexLocker lock(&mutex);
                // A refusal goes into the list as its message, so two equal refusals make the
                // count of distinct entries fall short.
                numbers << (result.saved() ? result.number : result.refusal.message);
            }
        });
        // QStringList(n) is a list of n empty strings, so the expectation is one empty entry,
        // meaning no failure, for each workstation.
        QCOMPARE(failures, QStringList(kWorkstations));
        QCOMPARE(numbers.size(), kWorkstations * kEach);
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), kWorkstations * kEach);
        // 4 × 3 = 12 issues of 1 for 10 take 12 and 120 out of 20/200; a lost update would leave
        // more than 8/80.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("8/80/10"));
    }

    // One workstation deletes the issue while another saves its edit of the
    // same screen: one wins, the other is told the issue changed, and the
    // stock is given back once.
    void concurrentDeleteAndSaveGiveBackOnce()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user(kMaker);
        constexpr int kRounds = 6;
        QStringList numbers;
        {
            BulkIssueStore store(t.db(), session);
            // One issue for each round, made beforehand: 6 × 2 = 12 out of stock leaves the 8/80
            // checked below.
            for (int r = 0; r < kRounds; ++r)
                numbers << saved(store, issue({steel(2, 20)}));
        }
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("8/80/10"));
        // Both workstations must reach both waits in every round; leaving the loop early would
        // keep the other one waiting.
        std::barrier aligned(2);
        QMutex mutex;
        QStringList refusals;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
            BulkIssueStore store(db, session);
            for (int r = 0; r < kRounds; ++r) {
                std::optional<BulkIssue> shown = store.load(numbers[r]);
                // Both have loaded the same version before either writes. Without this wait the
                // slower one could load after the other's commit and find the new version, or no
                // issue at all.
                aligned.arrive_and_wait();
                bool ok = false;
                common::Refusal refusal;
                if (index == 0) {
                    const common::WriteOutcome outcome = store.remove(shown->number, shown->version);
                    ok = outcome.ok;
                    refusal = outcome.refusal;
                } else {
                    // The edit lowers the quantity from 2 to 1, so a won save and a won delete
                    // leave different stock, and the sums at the end can tell them apart.
                    shown->lines[0].quantity = 1;
                    shown->lines[0].amount = 10;
                    const common::SaveOutcome outcome = store.save(*shown);
                    ok = outcome.saved();
                    refusal = outcome.refusal;
                }
                if (!ok) {
                    QMutexLocker lock(&mutex);
                    refusals << refusal.message;
                }
                // The round ends for both before the next load, so each refusal belongs to a clash
                // over one issue.
                aligned.arrive_and_wait();
            }
        });
        QCOMPARE(failures, QStringList(2));
        // Exactly one refusal per round: fewer would mean that both writes went through on one
        // version, more that both were refused.
        QCOMPARE(refusals.size(), kRounds);
        for (const QString& message : refusals)
            QCOMPARE(message, common::kStaleDocument);
        // Whoever won each round, the stock equals 20 less what is stored.
        const double issued = t.db().scalar(QStringLiteral("SELECT COALESCE(SUM(总量), 0) FROM 材料出库表")).toDouble();
        const double value = t.db().scalar(QStringLiteral("SELECT COALESCE(SUM(金额), 0) FROM 材料出库表")).toDouble();
        // With 4 deletes and 2 saves won, for example, 2 × 1 remain issued and the stock must be
        // 18 worth 180. An issue given back twice would push it above that.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 数量 FROM 材料规格表 WHERE 编号 = 1")).toDouble(), 20 - issued);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 1")).toDouble(), 200 - value);
    }
};

QUARROW_TEST(BulkIssueStoreTest)
#include "bulk_issue_store_test.moc"
