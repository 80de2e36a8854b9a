/*
 * Exercises search results from statement to spreadsheet: rows go into a fresh test database, a
 * statement is built for one find item and one session, a FindResult opens it, and its pages,
 * totals rows and exported sheet are checked. The helpers run and receipts bundle the build and
 * open steps; tests that fill search fields do these steps themselves. The order matters: insert,
 * build, open, then read. In numbered items cell 0 of a row holds the running number, or the label
 * in a totals row, so a record's columns sit one cell to the right of their place in item.columns.
 */
#include "app/find_results.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/xlsx.h"
#include "test_db.h"
#include "test_registry.h"

#include <QDate>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using app::find::FindResult;

namespace {

common::Session oneSite()
{
    common::Session session;
    session.personId = "1";
    session.personName = "张三";
    session.sites = {"一号工地"};
    return session;
}

// Receipts of 一号工地, one a day from 2016-01-01, amount 1..count.
void addReceiptLines(platform::Db& db, int count)
{
    // Number, day, amount and position rise together, so receipt 21 is SK0021, dated 2016-01-21
    // with amount 21. The number is padded to four digits so that sorting it as text gives the
    // numeric order.
    for (int i = 1; i <= count; ++i)
        db.exec("INSERT INTO 入帐表 (编号, 日期, 金额, 备注, 工地名称, 项目, 行ID) VALUES (?, ?, ?, ?, '一号工地', '进度款', ?)",
                {QString("SK%1").arg(i, 4, 10, QChar('0')), QDate(2016, 1, 1).addDays(i - 1), double(i),
                 QString("0%1").arg(i), i});
    // This row shares the first day but not the site. If it leaked in, the total of 45 receipts
    // would be 2035 instead of 1035.
    db.exec("INSERT INTO 入帐表 (编号, 日期, 金额, 工地名称, 行ID) VALUES ('SKX', '2016-01-01', 1000, '他人工地', 999)");
}

// Opens an item with no field filled, so just the session's site limits the rows. The mode must
// belong to an existing item, since the lookup is dereferenced unchecked, and std::get throws if
// the builder returns a refusal instead of a statement.
std::unique_ptr<FindResult> run(platform::Db& db, int mode)
{
    const app::find::FindItem& item = *app::find::findItemByMode(mode);
    auto statement = std::get<app::find::FindStatement>(app::find::buildFindStatement(item, {}, oneSite()));
    auto result = std::make_unique<FindResult>(db, item, statement);
    result->open();
    return result;
}

std::unique_ptr<FindResult> receipts(platform::Db& db)
{
    const app::find::FindItem& item = *app::find::findItemByMode(9);
    auto statement = std::get<app::find::FindStatement>(app::find::buildFindStatement(item, {}, oneSite()));
    auto result = std::make_unique<FindResult>(db, item, statement);
    result->open();
    return result;
}

} // namespace

class FindResultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesByTwenty();
    void totalsAreTheSumOfTheListedRows();
    void exportsEveryRecordAndTheTotals();
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once for
    // each row it added.
    void pagesOverATotalOrder_data();
    void pagesOverATotalOrder();
    void rentalTotalsByBusinessType();
    void exportWritesWhatTheGridShows();
    void wagesTellNamesakesApartByNumber_data();
    void wagesTellNamesakesApartByNumber();
    void materialItemsListTheirLinesAndTotals_data();
    void materialItemsListTheirLinesAndTotals();
};

// Walks 45 receipts as pages of 20, 20 and 5, which start at offsets 0, 20 and 40, then back
// again, with one step too many at either end.
void FindResultsTest::pagesByTwenty()
{
    TestDb t;
    addReceiptLines(t.db(), 45);
    auto result = receipts(t.db());
    QCOMPARE(int(result->pageRows().size()), 20);
    QVERIFY(!result->hasPrevious());
    QVERIFY(result->hasNext());
    result->next();
    QCOMPARE(int(result->pageRows().size()), 20);
    // Cell 0 is the running number, which goes on across pages instead of restarting at 1; cell 1
    // is the record's own 编号.
    QCOMPARE(result->pageRows().front().at(0).toInt(), 21);
    QCOMPARE(result->pageRows().back().at(0).toInt(), 40);
    QCOMPARE(result->pageRows().front().at(1).toString(), QString("SK0021"));
    result->next();
    QCOMPARE(int(result->pageRows().size()), 5);
    QVERIFY(!result->hasNext());
    QVERIFY(result->hasPrevious());
    result->next();  // nothing follows: the page stays
    QCOMPARE(result->pageStart(), 40);
    result->previous();
    result->previous();
    QCOMPARE(result->pageStart(), 0);
    QVERIFY(!result->hasPrevious());
    result->previous();
    QCOMPARE(result->pageRows().front().at(0).toInt(), 1);
}

void FindResultsTest::totalsAreTheSumOfTheListedRows()
{
    TestDb t;
    addReceiptLines(t.db(), 45);
    auto result = receipts(t.db());
    QCOMPARE(int(result->totalsRows().size()), 1);
    const QVariantList& totals = result->totalsRows().front();
    QCOMPARE(totals.at(0).toString(), QString("合计"));
    QCOMPARE(totals.at(3).toDouble(), 45.0 * 46 / 2);  // 金额, the other site's 1000 left out
    // A column without a sum holds a null value, not 0 or an empty text.
    QVERIFY(totals.at(1).isNull());
}

void FindResultsTest::exportsEveryRecordAndTheTotals()
{
    TestDb t;
    addReceiptLines(t.db(), 45);
    auto result = receipts(t.db());
    QTemporaryDir dir;
    const QString path = dir.filePath("结果.xlsx");
    QString error;
    QVERIFY2(app::find::exportFindRows(path, result->item(), result->allRows(), &error),
             qPrintable(error));
    const auto sheet = platform::xlsx::readSheet(path, "结果", &error);
    QVERIFY2(sheet, qPrintable(error));
    QCOMPARE(int(sheet->rows.size()), 1 + 45 + 1);
    QCOMPARE(sheet->rows.at(0).at(0).toString(), QString("序号"));
    // The heading takes sheet row 0, so record n is at sheet row n and record 45 is the last
    // before the totals.
    QCOMPARE(sheet->rows.at(45).at(0).toDouble(), 45.0);
    QCOMPARE(sheet->rows.at(45).at(3).toDouble(), 45.0);             // amounts stay numbers
    // 备注 was stored as 01; were the cell written as a number, its leading zero would be lost.
    QCOMPARE(sheet->rows.at(1).at(4).toString(), QString("01"));
    QCOMPARE(sheet->rows.at(1).at(6).typeId(), int(QMetaType::QString));  // the seventh column is text
    QCOMPARE(sheet->rows.back().at(0).toString(), QString("合计"));
    QCOMPARE(sheet->rows.back().at(3).toDouble(), 1035.0);
}

// Records of one day: the pages over them neither repeat nor lose one,
// whatever order the backend returns equal dates in.
void FindResultsTest::pagesOverATotalOrder_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("insert");
    // An insert has one placeholder, for 编号. Date and site are constant, so the date cannot order
    // the records and the next key of the statement has to.
    QTest::newRow("other expenses") << 7
        << "INSERT INTO 其它支出表 (编号, 日期, 费用, 工地名称) VALUES (?, '2016-01-01', 1, '一号工地')";
    QTest::newRow("receipts") << 9
        << "INSERT INTO 入帐表 (编号, 日期, 金额, 工地名称) VALUES (?, '2016-01-01', 1, '一号工地')";
    QTest::newRow("rentals, one number on many lines") << 11
        << "INSERT INTO 租赁明细表 (编号, 日期, 业务类型, 品名, 总量, 工地名称) VALUES (?, '2016-01-01', '租', "
           "'钢管', 1, '一号工地')";
}

void FindResultsTest::pagesOverATotalOrder()
{
    QFETCH(int, mode);
    QFETCH(QString, insert);
    TestDb t;
    // Numbers inserted out of order; the rental lines share a few numbers.
    for (int i = 0; i < 45; ++i) {
        // 17 and 45 share no factor, so n takes each value from 0 to 44 once in a scattered order:
        // 0, 17, 34, 6, 23 and so on.
        const int n = (i * 17) % 45;
        // For rentals n % 4 leaves the four numbers N000 to N003 for 45 lines, so a number there
        // cannot tell two lines apart.
        t.db().exec(insert, {QString("N%1").arg(mode == 11 ? n % 4 : n, 3, 10, QChar('0'))});
    }
    auto result = run(t.db(), mode);
    QStringList seen;
    for (;;) {
        for (const QVariantList& row : result->pageRows())
            seen << QString("%1/%2").arg(row.at(1).toString()).arg(row.at(0).toInt());
        if (!result->hasNext())
            break;
        result->next();
    }
    QCOMPARE(seen.size(), 45);
    QStringList again;
    for (const QVariantList& row : result->allRows())
        if (row.at(0).toString() != "合计" && !row.at(0).toString().endsWith("合计"))
            again << QString("%1/%2").arg(row.at(1).toString()).arg(row.at(0).toInt());
    QCOMPARE(again, seen);
    QStringList numbers;
    for (const QString& entry : seen)
        numbers << entry.section('/', 0, 0);
    // Rental numbers repeat here, so the check for 45 distinct numbers below cannot hold for them.
    if (mode == 11)
        return;
    QStringList sorted = numbers;
    sorted.sort();
    QCOMPARE(numbers, sorted);   // equal dates, then the unique number
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 45);
}

// The rental item sums each business type in a row of its own, under the
// 总量 column; a type other than 租 and 还 gets none.
void FindResultsTest::rentalTotalsByBusinessType()
{
    TestDb t;
    const char* insert = "INSERT INTO 租赁明细表 (编号, 日期, 业务类型, 品名, 总量, 工地名称) VALUES (?, '2016-01-02', ?, '钢管', ?, ?)";
    // The two 租 lines of this site give 10.5 + 4 = 14.5 and the 还 line gives 3. The 修 line is
    // listed without being summed, and the line of the other site is neither, so four rows are
    // shown with two totals.
    t.db().exec(insert, {"ZL1", "租", 10.5, "一号工地"});
    t.db().exec(insert, {"ZL2", "租", 4.0, "一号工地"});
    t.db().exec(insert, {"HL1", "还", 3.0, "一号工地"});
    t.db().exec(insert, {"XX1", "修", 7.0, "一号工地"});
    t.db().exec(insert, {"ZL9", "租", 100.0, "他人工地"});
    auto result = run(t.db(), 11);
    QCOMPARE(int(result->pageRows().size()), 4);
    QCOMPARE(int(result->totalsRows().size()), 2);
    const int total = int(result->item().columns.indexOf("总量")) + 1;
    QStringList shown;
    for (const QVariantList& row : result->totalsRows()) {
        for (int c = 1; c < row.size(); ++c)
            if (c != total)
                QVERIFY2(row.at(c).isNull(), qPrintable(QString("%1 column %2").arg(row.at(0).toString()).arg(c)));
        shown << QString("%1=%2").arg(row.at(0).toString()).arg(row.at(total).toDouble());
    }
    QCOMPARE(shown, QStringList({"租赁合计=14.5", "归还合计=3"}));
    app::find::FindFields returns;
    // For the rental item the site field holds a business type, not a site.
    returns.site = "还";
    const app::find::FindItem& item = result->item();
    // A second result on the same database, with the 租 lines filtered out. A type with no listed
    // line gets no totals row at all, instead of one showing 0.
    FindResult only(t.db(), item, std::get<app::find::FindStatement>(app::find::buildFindStatement(item, returns, oneSite())));
    only.open();
    QCOMPARE(int(only.totalsRows().size()), 1);
    QCOMPARE(only.totalsRows().front().at(0).toString(), QString("归还合计"));
}

// The sheet holds the cells as the grid shows them: the haulage flag as
// 已付/未付, amounts with two decimals (as numbers), and the totals row.
void FindResultsTest::exportWritesWhatTheGridShows()
{
    TestDb t;
    const char* insert = "INSERT INTO 运力明细表 (编号, 姓名, 日期, 数量, 工地名称, 付款标志, 金额) VALUES (?, '顺达', ?, 2, '一号工地', ?, ?)";
    // A non-zero mark counts as paid, so -1 must come out as 已付 and 0 as 未付.
    t.db().exec(insert, {"YL1", "2016-01-01", -1, 12.5});
    t.db().exec(insert, {"YL2", "2016-01-02", 0, 3.0});
    auto result = run(t.db(), 10);
    QTemporaryDir dir;
    const QString path = dir.filePath("运力.xlsx");
    QString error;
    QVERIFY2(app::find::exportFindRows(path, result->item(), result->allRows(), &error), qPrintable(error));
    const auto sheet = platform::xlsx::readSheet(path, "结果", &error);
    QVERIFY2(sheet, qPrintable(error));
    QCOMPARE(int(sheet->rows.size()), 1 + 2 + 1);
    const int flag = int(result->item().columns.indexOf("付款标志")) + 1;
    const int amount = int(result->item().columns.indexOf("金额")) + 1;
    QCOMPARE(sheet->rows.at(0).at(flag).toString(), QString("付款标志"));
    QCOMPARE(sheet->rows.at(1).at(flag).toString(), QString("已付"));
    QCOMPARE(sheet->rows.at(2).at(flag).toString(), QString("未付"));
    QCOMPARE(sheet->rows.at(1).at(amount).toDouble(), 12.5);
    QCOMPARE(sheet->rows.at(3).at(0).toString(), QString("合计"));
    QCOMPARE(sheet->rows.at(3).at(amount).toDouble(), 15.5);
}

// Three 李四 paid at 一号工地 and a 李四四: a namesake's entry finds his
// slips by number; the name alone finds every name holding it. The export
// heads each column with its caption alone and ends with 员工编号.
void FindResultsTest::wagesTellNamesakesApartByNumber_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("slips");
    QTest::newRow("a namesake's entry") << "李四（YG004）" << QStringList{"GZ2"};
    QTest::newRow("the name") << "李四" << QStringList{"GZ1", "GZ2", "GZ3", "GZ4"};
}

void FindResultsTest::wagesTellNamesakesApartByNumber()
{
    QFETCH(QString, name);
    QFETCH(QStringList, slips);
    TestDb t;
    for (const char* number : {"YG002", "YG004", "YG005"})
        t.db().exec("INSERT INTO 员工表 (编号, 姓名, 工种, 工地名称) VALUES (?, '李四', '木工', '一号工地')",
                    {QString::fromLatin1(number)});
    const char* insert = "INSERT INTO 工资表 (工资编号, 姓名, 类别, 日期, 支取金额, 工地名称, 员工编号) "
                         "VALUES (?, ?, '木工', '2016-01-05', ?, '一号工地', ?)";
    t.db().exec(insert, {"GZ1", "李四", 100.0, "YG002"});
    t.db().exec(insert, {"GZ2", "李四", 200.0, "YG004"});
    t.db().exec(insert, {"GZ3", "李四", 300.0, "YG005"});
    // A null text: this slip carries no employee number, so a name search can find it but a number
    // search cannot.
    t.db().exec(insert, {"GZ4", "李四四", 400.0, QVariant(QMetaType(QMetaType::QString))});
    const common::Session session = oneSite();
    QCOMPARE(common::EmployeeEntries(t.db(), session), (QStringList{"李四（YG002）", "李四（YG004）", "李四（YG005）"}));
    const app::find::FindItem& item = *app::find::findItem("员工工资查询");
    app::find::FindFields fields;
    fields.name = name;
    auto statement = std::get<app::find::FindStatement>(app::find::buildFindStatement(item, fields, session));
    FindResult result(t.db(), item, statement);
    result.open();
    QStringList listed;
    for (const QVariantList& row : result.allRows())
        if (row.at(0).toString() != "合计")
            listed << row.at(1).toString();
    listed.sort();
    QCOMPARE(listed, slips);

    QTemporaryDir dir;
    const QString path = dir.filePath("工资.xlsx");
    QString error;
    QVERIFY2(app::find::exportFindRows(path, item, result.allRows(), &error), qPrintable(error));
    const auto sheet = platform::xlsx::readSheet(path, "结果", &error);
    QVERIFY2(sheet, qPrintable(error));
    QStringList headings;
    for (const QVariant& cell : sheet->rows.at(0))
        headings << cell.toString();
    // mid(9) runs to the end of the row, so the check also proves that 员工编号 is the last of 14
    // headings.
    QCOMPARE(headings.mid(9), (QStringList{"借款归还", "基本工资", "奖金", "扣款", "员工编号"}));
    // Cell 13 is 员工编号. A single slip is GZ2 of YG004; with four, the first record is GZ1 of YG002.
    QCOMPARE(sheet->rows.at(1).at(13).toString(), QString(slips.size() == 1 ? "YG004" : "YG002"));
}

void FindResultsTest::materialItemsListTheirLinesAndTotals_data()
{
    QTest::addColumn<int>("mode");
    for (int mode : {3, 6, 11, 12, 13, 14, 15, 18, 19})
        QTest::addRow("%s", qPrintable(app::find::findItemByMode(mode)->text)) << mode;
}

// Lines of the chosen material at the user's site are listed by date, with
// their sums; another material and another site's lines stay out.
void FindResultsTest::materialItemsListTheirLinesAndTotals()
{
    QFETCH(int, mode);
    TestDb t;
    const app::find::FindItem& item = *app::find::findItemByMode(mode);
    // L2 is stored before L1, so the listed order must come from the statement and not from
    // insertion. LX and LY would lift the sum of 5 to 105 or 55 if the site or the material term
    // were missing.
    const struct {
        const char* number;
        const char* day;
        const char* name;
        const char* site;
        double quantity;
    } lines[] = {{"L2", "2016-01-02", "钢筋", "一号工地", 2},
                 {"L1", "2016-01-01", "钢筋", "一号工地", 3},
                 {"LX", "2016-01-01", "钢筋", "他人工地", 100},
                 {"LY", "2016-01-01", "水泥", "一号工地", 50}};
    for (const auto& line : lines) {
        // The insert is put together per item, because the tables have different sum columns; the
        // same quantity goes into each of them, so one expected total fits all.
        QStringList columns{"编号", "日期", "品名", "规格", "工地名称"};
        QVariantList values{line.number, line.day, line.name, "Φ12", line.site};
        for (const QString& sum : item.sums) {
            columns << sum;
            values << line.quantity;
        }
        // Rental totals are made per business type, so without 租 this item would have no totals
        // row to compare.
        if (mode == 11) {
            columns << "业务类型";
            values << "租";
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << "?";
        t.db().exec(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(item.table, columns.join(','), marks.join(',')), values);
    }
    app::find::FindFields fields;
    fields.material = "钢筋";
    FindResult result(t.db(), item,
                      std::get<app::find::FindStatement>(app::find::buildFindStatement(item, fields, oneSite())));
    result.open();
    // Items that are not numbered have no running number in cell 0, so their columns are not
    // shifted.
    const int number = int(item.columns.indexOf("编号")) + (item.numbered ? 1 : 0);
    QStringList listed;
    for (const QVariantList& row : result.pageRows())
        listed << row.at(number).toString();
    QCOMPARE(listed, QStringList({"L1", "L2"}));
    QCOMPARE(int(result.totalsRows().size()), item.sums.isEmpty() ? 0 : 1);
    if (item.sums.isEmpty())
        return;
    const QVariantList& totals = result.totalsRows().front();
    QCOMPARE(totals.at(0).toString(), mode == 11 ? QString("租赁合计") : QString("合计"));
    for (const QString& sum : item.sums)
        QCOMPARE(totals.at(int(item.columns.indexOf(sum)) + 1).toDouble(), 5.0);
}

QUARROW_TEST(FindResultsTest)
#include "find_results_test.moc"
