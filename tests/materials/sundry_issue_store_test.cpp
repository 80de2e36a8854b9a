/*
 * Runs the store that saves, loads, edits and removes 零星材料 issues against a test database, with no
 * window involved. A test fills the stock, builds an issue from the short line helpers, saves it,
 * then reads the stock rows and the issue table back by SQL, so a posting is judged by what the
 * tables hold. Stock is compared as one text of quantity, amount and price, such as 16/160/10. The
 * entry checks alone need no database, as they look only at the issue handed in.
 */
#include "common/session.h"
#include "materials/sundry_issue_store.h"

#include "material_store_fixture.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using materials::Issue;
using materials::IssueLine;
using materials::SundryIssueStore;
using platform::Db;
using Status = common::SaveOutcome::Status;

namespace {

using material_store_fixture::kMaker;
using material_store_fixture::kSite;
using material_store_fixture::saved;
using material_store_fixture::stockOf;
using material_store_fixture::today;
using material_store_fixture::user;

// Stock rows: 1 铁钉 2寸 under 五金 in 一号库 (20 个 worth 200) and 2 the
// same 铁钉 under 劳保 (8 worth 40): two rows that differ only by their
// sub-class; 3 手套 棉 in 二号库 without a sub-class (30 worth 90).
void addStock(Db& db)
{
    material_store_fixture::addStock(db,
                                     "(1, '零星材料', '五金', '铁钉', '2寸', '个', 1, 20, 200, 10), "
                                     "(2, '零星材料', '劳保', '铁钉', '2寸', '个', 1, 8, 40, 5), "
                                     "(3, '零星材料', NULL, '手套', '棉', '双', 2, 30, 90, 3)");
}

// The price is derived, so quantity must not be 0: nails(4, 40) gets 10. The unit is 个 for every
// line, though the stock row of 手套 is kept in 双; the tests expect that row to be found all the
// same.
IssueLine line(const char* store, const char* subclass, const char* name, const char* spec, double quantity,
               double amount)
{
    IssueLine l;
    l.storeName = QString::fromUtf8(store);
    l.subclass = QString::fromUtf8(subclass);
    l.name = QString::fromUtf8(name);
    l.spec = QString::fromUtf8(spec);
    l.unit = QStringLiteral("个");
    l.quantity = quantity;
    l.amount = amount;
    l.price = amount / quantity;
    return l;
}

// Matches stock row 1; an amount of 10 for each piece keeps the row's price at 10 after the
// posting.
IssueLine nails(double quantity, double amount) { return line("一号库", "五金", "铁钉", "2寸", quantity, amount); }
// The empty sub-class here has to find stock row 3, whose 类别2 is NULL.
IssueLine gloves(double quantity, double amount) { return line("二号库", "", "手套", "棉", quantity, amount); }

Issue issue(std::vector<IssueLine> lines)
{
    return material_store_fixture::pickingOf<Issue>(std::move(lines));
}

// Counts stored lines, not issues: an issue of nails and gloves makes 2.
int issueRows(Db& db)
{
    return material_store_fixture::rowsIn(db, "零星材料出库表");
}

} // namespace

// Each test makes its own TestDb and fills it, so none relies on the stock or the serials another
// one left.
class SundryIssueStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One LC number on every line; each line leaves its own store's row of
    // its own sub-class, and the row of the other sub-class stays.
    void newIssueFromTwoStores()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        SundryIssueStore store(t.db(), session);
        const QString number = saved(store, issue({nails(4, 40), gloves(10, 30)}));
        QCOMPARE(number, QStringLiteral("LC") + today(t.db()) + QStringLiteral("001"));
        // 20 less 4 and 200 less 40; the price stays 10. Row 3 likewise goes from 30/90 to 20/60.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("16/160/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("8/40/5"));
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("20/60/3"));

        // Ordered by 行ID so that row 0 is the nails line and row 1 the gloves line, as they stood
        // in the issue.
        const platform::Rows rows = t.db().query(
            QStringLiteral("SELECT 编号, 数量, 经手人, 类别2, 库房名称 FROM 零星材料出库表 ORDER BY 行ID"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1, 0).toString(), number);
        QCOMPARE(rows.at(0, 1).toDouble(), 4.0);
        QCOMPARE(rows.at(1, 2).toString(), QStringLiteral("王五"));
        QCOMPARE(rows.at(0, 3).toString(), QStringLiteral("五金"));
        QCOMPARE(rows.at(1, 4).toString(), QStringLiteral("二号库"));
        const std::optional<Issue> stored = store.load(number);
        QVERIFY(stored);
        QCOMPARE(stored->picker, QStringLiteral("王五"));
        QCOMPARE(int(stored->lines.size()), 2);
        QCOMPARE(stored->lines[0].quantity, 4.0);
    }

    void lineAndStockKeptToTheFen_data() { material_store_fixture::addAmountToTheFenRows(); }
    void lineAndStockKeptToTheFen()
    {
        QFETCH(double, amount);
        TestDb t;
        // Calls the fixture directly, not the addStock above, so the steel row is the only stock
        // this test puts in.
        material_store_fixture::addStock(t.db(), "(4, '零星材料', NULL, '钢材', 'Q235', 't', 1, 3.333, 9797.92, 2939.67)");
        const common::Session session = user();
        SundryIssueStore store(t.db(), session);
        IssueLine steel = line("一号库", "", "钢材", "Q235", 1.111, amount);
        // Set by hand because line() divides the amount by the quantity: 3265.97 / 1.111 gives
        // about 2939.667, not the stock row's 2939.67.
        steel.price = 2939.67;
        material_store_fixture::checkKeptToTheFen(t.db(), store, issue({steel}), "零星材料出库表");
    }

    void editPutsBackAndReposts_data()
    {
        // The stock columns hold rows 1 and 3 after the second save; row 2 changes in one case
        // only and is checked in the test itself.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("nailsStock");
        QTest::addColumn<QString>("glovesStock");
        QTest::addColumn<int>("rows");

        QTest::newRow("unchanged") << "none" << "16/160/10" << "20/60/3" << 2;
        // The 4 come back first, making 20/200, then 6 worth 60 leave: 14/140.
        QTest::newRow("quantity 4 to 6") << "more" << "14/140/10" << "20/60/3" << 2;
        QTest::newRow("gloves line removed") << "removed" << "16/160/10" << "30/90/3" << 1;
        // Row 1 gets its 4 back and loses nothing; row 2 gives 2 worth 10 and goes from 8/40 to
        // 6/30.
        QTest::newRow("nails moved to 劳保") << "subclass" << "20/200/10" << "20/60/3" << 2;
    }

    // The stored lines go back to their rows before the shown lines are
    // taken out again; a removed line stays given back.
    void editPutsBackAndReposts()
    {
        QFETCH(QString, change);
        QFETCH(QString, nailsStock);
        QFETCH(QString, glovesStock);
        QFETCH(int, rows);
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        SundryIssueStore store(t.db(), session);
        const QString number = saved(store, issue({nails(4, 40), gloves(10, 30)}));
        // The edit starts from the loaded issue, not a newly built one, so the second save
        // replaces the stored lines under the same number.
        Issue shown = *store.load(number);
        if (change == "more")
            shown.lines[0] = nails(6, 60);
        if (change == "removed")
            shown.lines.pop_back();
        if (change == "subclass")
            shown.lines[0] = line("一号库", "劳保", "铁钉", "2寸", 2, 10);
        QCOMPARE(saved(store, shown), number);
        QCOMPARE(stockOf(t.db(), 1), nailsStock);
        QCOMPARE(stockOf(t.db(), 2), change == "subclass" ? QStringLiteral("6/30/5") : QStringLiteral("8/40/5"));
        QCOMPARE(stockOf(t.db(), 3), glovesStock);
        QCOMPARE(issueRows(t.db()), rows);

        // Loaded again so that remove is given the version the issue has after the second save.
        // Removing must bring all three stock rows back to their starting figures, whichever edit
        // came before.
        const Issue again = *store.load(number);
        QVERIFY(store.remove(number, again.version).ok);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("8/40/5"));
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("30/90/3"));
        QCOMPARE(issueRows(t.db()), 0);
    }

    void missingStockRowIsAskedThenRefused_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("answered Yes") << true;
        QTest::newRow("answered No") << false;
    }

    // A line whose sub-class has no stock row in its store: the first save
    // asks (and stores nothing), and the save with either answer refuses
    // naming the line, the material and the store; the other line is not
    // posted and no number is used.
    void missingStockRowIsAskedThenRefused()
    {
        QFETCH(bool, yes);
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        SundryIssueStore store(t.db(), session);
        // 手套 棉 does lie in 二号库, but without a sub-class, so 劳保 alone makes the second line miss.
        // The nails line is good and shows that one bad line holds back the whole issue.
        const Issue r = issue({nails(4, 40), line("二号库", "劳保", "手套", "棉", 1, 3)});
        const common::SaveOutcome asked = store.save(r);
        QCOMPARE(asked.status, Status::NeedsAnswers);
        QCOMPARE(int(asked.questions.size()), 1);
        QCOMPARE(asked.questions[0].text, QStringLiteral("材料库中没有手套,棉该种物资请核实！"));
        QVERIFY(asked.questions[0].noRefusesSave);
        QVERIFY(asked.questions[0].declinedNotice.startsWith(QStringLiteral("第2行：")));

        common::Answers answers;
        // Set for both cases: a No is an answered question whose id is not in the yes set, which
        // differs from a question not yet asked.
        answers.answered = true;
        if (yes)
            answers.yes.insert(asked.questions[0].id);
        const common::SaveOutcome result = store.save(r, answers);
        QCOMPARE(result.status, Status::Refused);
        QCOMPARE(result.refusal.line, 2);
        for (const char* part : {"第2行", "手套,棉", "二号库"})
            QVERIFY2(result.refusal.message.contains(QString::fromUtf8(part)), qPrintable(result.refusal.message));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(issueRows(t.db()), 0);
        // Still 3: a Yes does not create the stock row that was missing.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 材料规格表")).toInt(), 3);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 编号计数表")).toInt(), 0);
        // The refused saves used up no serial, so the next good issue gets 001.
        QCOMPARE(saved(store, issue({nails(1, 10)})).right(3), QStringLiteral("001"));
    }

    void serialFollowsTheDay_data()
    {
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<QString>("serial");
        QTest::newRow("005 of today: 006") << 0 << "006";
        QTest::newRow("005 of yesterday: a new day starts at 001") << 1 << "001";
    }

    // The serial follows the highest number of the day of the save, whatever
    // the issue's own date.
    void serialFollowsTheDay()
    {
        QFETCH(int, daysBack);
        QFETCH(QString, serial);
        TestDb t;
        addStock(t.db());
        const QDate day = t.db().serverToday().addDays(-daysBack);
        // Written by SQL past the store, so the serial 005 is known only from the issue table.
        // With daysBack 1 the number carries yesterday's date and must not count for today.
        t.db().exec(QStringLiteral("INSERT INTO 零星材料出库表(编号, 日期, 工地名称) VALUES (?, ?, ?)"),
                    {QStringLiteral("LC") + day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("005"), day, kSite});
        const common::Session session = user();
        SundryIssueStore store(t.db(), session);
        QCOMPARE(saved(store, issue({nails(1, 10)})), QStringLiteral("LC") + today(t.db()) + serial);
    }

    void entryChecks_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");

        QTest::newRow("department of blanks") << "department" << "department" << 0 << "施工单位或分包商不能为空！";
        QTest::newRow("picker longer than 10") << "picker" << "picker" << 0 << "领料人";
        QTest::newRow("free line 2 before line 3") << "gap" << "lines" << 2 << "第2行：入库明细必须顺序填写";
        QTest::newRow("name without store") << "noStore" << "lines" << 2 << "第2行：列表中存在没有选择库房的材料项";
        QTest::newRow("quantity 0") << "zero" << "lines" << 2 << "第2行出库数量不能为0或负数！";
        // The sub-class does not tell lines apart here: store, name and spec alone make the
        // duplicate.
        QTest::newRow("same material from two sub-classes") << "duplicate" << "lines" << 2 << "材料‘一号库铁钉2寸’重复";
    }

    void entryChecks()
    {
        QFETCH(QString, fault);
        QFETCH(QString, field);
        QFETCH(int, line);
        QFETCH(QString, message);
        Issue r = issue({gloves(1, 3), nails(1, 10)});
        // Refers into r.lines, so it must not be used once a case has assigned a new list; each
        // data row runs just one of the cases below.
        IssueLine& second = r.lines[1];
        if (fault == "department") r.department = QStringLiteral("   ");
        // 11 characters, one over the limit.
        if (fault == "picker") r.picker = QString(11, u'王');
        if (fault == "gap") r.lines = {gloves(1, 3), IssueLine{}, nails(1, 10)};
        if (fault == "noStore") second.storeName = QStringLiteral("  ");
        if (fault == "zero") second.quantity = 0;
        // The :: is needed because the fetched int line hides the helper of that name.
        if (fault == "duplicate") r.lines = {nails(1, 10), ::line("一号库", "劳保", "铁钉", "2寸", 1, 5)};
        const std::optional<common::Refusal> problem = SundryIssueStore::checkEntry(r);
        QVERIFY(problem);
        QCOMPARE(problem->field, field);
        QCOMPARE(problem->line, line);
        QVERIFY2(problem->message.contains(message), qPrintable(problem->message));
    }

    // The line lists read the sundry rows of the line's own store.
    void lineListsFollowTheLinesStore()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        SundryIssueStore store(t.db(), session);
        // 铁钉 has two stock rows in 一号库 but is listed once, and the empty sub-class does not narrow
        // the list.
        QCOMPARE(store.lineNames(QStringLiteral("一号库"), QString()), QStringList({"铁钉"}));
        // Blanks around the store's name are ignored.
        QCOMPARE(store.lineNames(QStringLiteral(" 二号库 "), QString()), QStringList({"手套"}));
        QCOMPARE(store.lineSubclasses(QStringLiteral("一号库")), QStringList({"五金", "劳保"}));
        const std::optional<materials::StockOffer> offer =
            store.stockOffer(QStringLiteral("一号库"), QStringLiteral("劳保"), QStringLiteral("铁钉"), QStringLiteral("2寸"));
        QVERIFY(offer);
        // The figures of row 2; had the sub-class been overlooked, row 1 would offer 20 at 10.
        QCOMPARE(offer->quantity, 8.0);
        QCOMPARE(offer->price, 5.0);
    }
};

QUARROW_TEST(SundryIssueStoreTest)
#include "sundry_issue_store_test.moc"
