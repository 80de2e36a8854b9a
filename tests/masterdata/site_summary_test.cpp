/*
 * Runs the site summary and the usage table against a fresh test database, with the expected
 * results written as text lines joined by "|". Data-driven cases fill the document tables through
 * insert(), run a build and compare its rows as text, so one string checks key, figures and order
 * together. Further tests cover repeated, failing and concurrent builds, which matter because a
 * summary build leaves its result in a work table that rows() reads back afterwards. The last test
 * drives the chart window with mouse and keyboard and checks both its grid and its quantity axis.
 */
#include "common/number_format.h"
#include "common/session.h"
#include "common/work_table.h"
#include "masterdata/site_summary.h"
#include "masterdata/usage_chart.h"
#include "masterdata/usage_chart_window.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"
#include "workstations.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <cmath>

using masterdata::SiteSummary;
using masterdata::SummaryConditions;
using masterdata::SummaryRow;
using masterdata::UsageChart;
using masterdata::UsageTable;

namespace {

// One document line: the table, then column=value pairs. Every line is of
// 钢筋 Φ12 in 吨 at 甲工地 unless it says otherwise.
using Line = QStringList;

// Writes one document line. The defaults come first and the pairs of the line then replace or
// extend them, so a case names only what matters to it: {kIn, "总量=10"} becomes a row with 编号 X1,
// 钢筋, Φ12, 吨, 甲工地 and 总量 10. The line must have at least its table name, since line[0] is read
// unchecked.
void insert(platform::Db& db, const Line& line)
{
    QStringList columns{QStringLiteral("编号"), QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("单位")};
    QVariantList values{QStringLiteral("X1"), QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("吨")};
    // A transfer names its sites in 调出工地名称 and 调入工地名称, so it gets no default 工地名称; a case must
    // give the side it wants.
    if (line[0] != QStringLiteral("材料调拨表")) {
        columns << QStringLiteral("工地名称");
        values << QStringLiteral("甲工地");
    }
    for (int i = 1; i < line.size(); ++i) {
        // Only the first "=" separates column from value, so a value may itself contain one.
        const QString column = line[i].section(u'=', 0, 0);
        const QString value = line[i].section(u'=', 1);
        // The word NULL stands for a database NULL, bound as an invalid QVariant; the text "NULL"
        // itself can therefore not be stored through this helper.
        const QVariant bound = value == QStringLiteral("NULL") ? QVariant() : QVariant(value);
        // A column that already has a default is overwritten in place. Appending it again would
        // list it twice in the INSERT. It also means that the last of two pairs for the same
        // column wins.
        const int at = int(columns.indexOf(column));
        if (at >= 0) {
            values[at] = bound;
        } else {
            columns << column;
            values << bound;
        }
    }
    // Columns and values grow together, so the number of placeholders follows from the columns
    // alone: one "?" plus size - 1 repeats, for example "?, ?, ?, ?, ?" for five columns.
    db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (?%3)")
                .arg(line[0], columns.join(u','), QStringLiteral(", ?").repeated(columns.size() - 1)),
            values);
}

void insertAll(platform::Db& db, const QList<Line>& lines)
{
    for (const Line& line : lines)
        insert(db, line);
}

// A summary row as the user reads it: key, then the nine figures.
QString rowText(const SummaryRow& r)
{
    // The row number is part of the text, so the expected strings also fix the numbering, which
    // starts at 1 and runs on across both categories.
    QStringList cells{QString::number(r.id), r.category, r.name, r.spec, r.unit};
    for (double value : {r.receiptQuantity, r.receiptPrice, r.receiptAmount, r.issueQuantity, r.issuePrice,
                         r.issueAmount, r.returnQuantity, r.returnPrice, r.returnAmount})
        cells << common::plainNumber(value);
    return cells.join(u'|');
}

QStringList rowsText(const std::vector<SummaryRow>& rows)
{
    QStringList out;
    for (const SummaryRow& row : rows)
        out << rowText(row);
    return out;
}

// One user with both sites, so the tests can ask for either site under the same session, and two
// workstations can share it.
common::Session keeper()
{
    common::Session session;
    session.personId = QStringLiteral("000001");
    session.personName = QStringLiteral("李四");
    session.sites = {QStringLiteral("甲工地"), QStringLiteral("乙工地")};
    session.stores = {1};
    return session;
}

// Conditions for a site alone or for a site and one category. The remaining fields keep their
// defaults, and a case sets name, sub-class or period on top.
SummaryConditions at(const QString& site, const QString& category = {})
{
    SummaryConditions c;
    c.site = site;
    c.category = category;
    return c;
}

// The bulk tables hold their quantity in 总量, while the transfer and sundry tables hold it in 数量.
// The lines of a case must use the column of their table, or the INSERT fails.
const QString kIn = QStringLiteral("材料入库表");
const QString kDirect = QStringLiteral("大材直进直出表");
const QString kOut = QStringLiteral("材料出库表");
const QString kBack = QStringLiteral("材料退库表");
const QString kMove = QStringLiteral("材料调拨表");
const QString kSundryIn = QStringLiteral("零星材料入库表");
const QString kSundryOut = QStringLiteral("零星材料出库表");

// A site with two stages, 基础 and 主体.
void addStages(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, '甲工地'), (2, '乙工地')");
    db.exec("INSERT INTO 工程进度表(工地编号, 进度编号, 进度标志) VALUES (1, 1, '基础'), (1, 2, '主体'), (2, 1, '基础')");
}

// The first line is the heading with the materials, then comes one line per stage. values runs
// parallel to stages, and within a stage its numbers follow the order of the materials.
QStringList tableText(const UsageTable& table)
{
    QStringList out{(QStringList{QStringLiteral("进度名称")} + table.materials).join(u'|')};
    for (int s = 0; s < table.stages.size(); ++s) {
        QStringList cells{table.stages[s]};
        for (qint64 value : table.values[size_t(s)])
            cells << QString::number(value);
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

class SiteSummaryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void summary_data();
    void summary();
    void secondBuildReplacesTheFirst();
    void buildSendsAFixedNumberOfStatements();
    void twoWorkstationsKeepTheirOwnRows();
    void failedBuildLeavesNoRows();
    void usage_data();
    void usage();
    void usageLimits();
    void twoUsageBuildsAtOnce();
    void chartWindowShowsTheUsage();
};

void SiteSummaryTest::summary_data()
{
    QTest::addColumn<SummaryConditions>("conditions");
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QStringList>("rows");

    const SummaryConditions bulk = at("甲工地", "大材");
    // A direct delivery counts on both sides. Received: 10 + 2 = 12 for 1000 + 220 = 1220, so the
    // price is 1220 / 12, shown as 101.67. Issued: 5 + 2 + 1 transferred out = 8, at 836 / 8 =
    // 104.5.
    QTest::newRow("worked example")
        << bulk
        << QList<Line>{{kIn, "总量=10", "金额=1000"},
                       {kDirect, "总量=2", "金额=220"},
                       {kOut, "总量=5", "金额=525"},
                       {kMove, "调出工地名称=甲工地", "类别=大材", "数量=1", "金额=101"},
                       {kBack, "总量=1", "金额=100"}}
        << QStringList{"1|大材|钢筋|Φ12|吨|12|101.67|1220|8|104.5|836|1|100|100"};
    // The site is given with blanks around it and still matches 甲工地. No category is set, so both
    // run; sundry rows come second although their document was inserted first.
    QTest::newRow("both categories: bulk rows first, sundry after")
        << at(" 甲工地 ")
        << QList<Line>{{kSundryIn, "品名=铁钉", "规格=3寸", "单位=kg", "数量=4", "金额=20"},
                       {kIn, "总量=2", "金额=200"},
                       {kSundryOut, "品名=铁钉", "规格=3寸", "单位=kg", "数量=1", "金额=6"}}
        << QStringList{"1|大材|钢筋|Φ12|吨|2|100|200|0|0|0|0|0|0", "2|零星材料|铁钉|3寸|kg|4|5|20|1|6|6|0|0|0"};
    // Receipts of 10 and -10 cancel within one table, and an issue of quantity 0 is dropped even
    // though it has an amount of 5. No row is left.
    QTest::newRow("groups that sum to zero are dropped")
        << bulk
        << QList<Line>{{kIn, "总量=10", "金额=1000"}, {kIn, "总量=-10", "金额=-1000"}, {kOut, "总量=0", "金额=5"}}
        << QStringList{};
    // Only the first transfer counts, 33 / 3 = 11. The second goes to the same site but is of
    // 零星材料, which the bulk condition keeps out.
    QTest::newRow("other sites stay out, transfers in count as receipts")
        << bulk
        << QList<Line>{{kIn, "工地名称=乙工地", "总量=7", "金额=70"},
                       {kMove, "调出工地名称=乙工地", "调入工地名称=甲工地", "类别=大材", "数量=3", "金额=33"},
                       {kMove, "编号=X2", "调入工地名称=甲工地", "类别=零星材料", "数量=9", "金额=9"}}
        << QStringList{"1|大材|钢筋|Φ12|吨|3|11|33|0|0|0|0|0|0"};
    // Here the zero arises only when two sources are added, 10 from the receipt and -10 from the
    // transfer. Unlike a group that is zero in itself, the row stays, and its price is 0 instead
    // of a division by zero.
    QTest::newRow("a transfer in that cancels the receipt leaves price 0")
        << bulk
        << QList<Line>{{kIn, "总量=10", "金额=100"}, {kMove, "调入工地名称=甲工地", "类别=大材", "数量=-10", "金额=-100"}}
        << QStringList{"1|大材|钢筋|Φ12|吨|0|0|0|0|0|0|0|0|0"};
    QTest::newRow("issue without receipt: a bulk row of its own")
        << bulk << QList<Line>{{kOut, "总量=4", "金额=40"}}
        << QStringList{"1|大材|钢筋|Φ12|吨|0|0|0|4|10|40|0|0|0"};
    // The counterpart of the bulk case above: a sundry issue with no sundry receipt to join
    // creates no row here.
    SummaryConditions sundryNail = at("甲工地", "零星材料");
    sundryNail.name = "铁钉";
    QTest::newRow("sundry with a name: an issue alone adds nothing")
        << sundryNail << QList<Line>{{kSundryOut, "品名=铁钉", "规格=3寸", "数量=1", "金额=6"}} << QStringList{};
    // Unlike the site, the category is not trimmed. " 大材" equals neither category, so it does not
    // narrow the summary and the sundry receipt appears too. That receipt shows 吨 because insert()
    // supplies the unit.
    QTest::newRow("a category with a blank is no category: both run")
        << at("甲工地", " 大材")
        << QList<Line>{{kIn, "总量=1", "金额=10"}, {kSundryIn, "品名=铁钉", "规格=3寸", "数量=2", "金额=4"}}
        << QStringList{"1|大材|钢筋|Φ12|吨|1|10|10|0|0|0|0|0|0", "2|零星材料|铁钉|3寸|吨|2|2|4|0|0|0|0|0|0"};
    // The documents one day outside each end carry 100, so a bound that let one in would show at
    // once. Inside are 1 + 2 = 3 for 10 + 20 = 30.
    SummaryConditions period = bulk;
    period.from = QDate(2026, 3, 1);
    period.to = QDate(2026, 3, 31);
    QTest::newRow("period: both ends included")
        << period
        << QList<Line>{{kIn, "日期=2026-02-28", "总量=100", "金额=100"},
                       {kIn, "日期=2026-03-01", "总量=1", "金额=10"},
                       {kIn, "日期=2026-03-31", "总量=2", "金额=20"},
                       {kIn, "日期=2026-04-01", "总量=100", "金额=100"}}
        << QStringList{"1|大材|钢筋|Φ12|吨|3|10|30|0|0|0|0|0|0"};
    SummaryConditions subclass = at("甲工地");
    subclass.subclass = "线材";
    QTest::newRow("a sub-class narrows without a category")
        << subclass
        << QList<Line>{{kIn, "类别2=线材", "总量=1", "金额=10"}, {kIn, "品名=水泥", "类别2=胶凝", "总量=5", "金额=5"}}
        << QStringList{"1|大材|钢筋|Φ12|吨|1|10|10|0|0|0|0|0|0"};
    // The return has the default unit 吨 and lands in the first row. Its NULL amount reads as 0,
    // which gives a quantity of 2 at price 0.
    QTest::newRow("units apart make two rows, later flows merge into the first")
        << bulk
        << QList<Line>{{kIn, "单位=吨", "总量=1", "金额=10"}, {kIn, "单位=根", "总量=4", "金额=8"},
                       {kBack, "总量=2", "金额=NULL"}}
        << QStringList{"1|大材|钢筋|Φ12|吨|1|10|10|0|0|0|2|0|0", "2|大材|钢筋|Φ12|根|4|2|8|0|0|0|0|0|0"};
}

// Runs one case. The rows are read twice, once from the return value of build() and once from
// rows(), and both must agree, so the list on screen cannot drift from the stored result.
void SiteSummaryTest::summary()
{
    QFETCH(SummaryConditions, conditions);
    QFETCH(QList<Line>, lines);
    TestDb t;
    insertAll(t.db(), lines);
    common::Session session = keeper();
    SiteSummary summary(t.db(), session);
    // The list shows what the build returns: exactly what the work table holds.
    const QStringList shown = rowsText(summary.build(conditions));
    QTEST(rowsText(summary.rows()), "rows");
    QCOMPARE(shown, rowsText(summary.rows()));
}

// The second site has another material, so a leftover of the first build would show as an extra
// row. The number 1 also shows that counting starts afresh.
void SiteSummaryTest::secondBuildReplacesTheFirst()
{
    TestDb t;
    insertAll(t.db(), {{kIn, "总量=1", "金额=10"}, {kIn, "工地名称=乙工地", "品名=水泥", "总量=2", "金额=2"}});
    common::Session session = keeper();
    SiteSummary summary(t.db(), session);
    summary.build(at("甲工地"));
    summary.build(at("乙工地"));
    QCOMPARE(rowsText(summary.rows()), QStringList{"1|大材|水泥|Φ12|吨|2|1|2|0|0|0|0|0|0"});
}

// What a build sends does not grow with the rows it writes: one material
// and forty cost the same statements, on either backend.
void SiteSummaryTest::buildSendsAFixedNumberOfStatements()
{
    TestDb t;
    insert(t.db(), {kIn, "总量=1", "金额=10"});
    common::Session session = keeper();
    SiteSummary summary(t.db(), session);
    // Counts only what lies between the two readings, so the inserts that prepare the data are not
    // included.
    const auto statementsOfBuild = [&] {
        const qint64 before = t->statementCount();
        summary.build(at("甲工地"));
        return t->statementCount() - before;
    };
    const qint64 oneRow = statementsOfBuild();
    for (int i = 0; i < 40; ++i)
        insert(t.db(), {kIn, QStringLiteral("品名=材料%1").arg(i), "总量=1", "金额=10"});
    QCOMPARE(statementsOfBuild(), oneRow);
    QCOMPARE(int(summary.rows().size()), 41);
    // Equal counts alone would also hold for a build that is costly from the start, so the number
    // itself is limited to ten.
    QVERIFY2(oneRow <= 10, qPrintable(QString::number(oneRow)));
}

// The same user on two workstations, building over and over at the same
// time: each reads back only the rows of his own site.
void SiteSummaryTest::twoWorkstationsKeepTheirOwnRows()
{
    TestDb t;
    insertAll(t.db(), {{kIn, "总量=1", "金额=10"}, {kIn, "工地名称=乙工地", "品名=水泥", "总量=2", "金额=2"}});
    const common::Session session = keeper();
    const QStringList sites{"甲工地", "乙工地"};
    const QStringList names{"钢筋", "水泥"};
    // Both workstations use the same session and differ only in site and material. A work table
    // shared between them would sooner or later show the wrong row in one of the 15 rounds.
    const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int index) {
        SiteSummary summary(db, session);
        for (int round = 0; round < 15; ++round) {
            summary.build(at(sites[index]));
            const std::vector<SummaryRow> rows = summary.rows();
            // The size is tested first, because rows[0] may be read only when there is a row.
            if (rows.size() != 1 || rows[0].site != sites[index] || rows[0].name != names[index])
                throw platform::DbError(QStringLiteral("saw rows of the other workstation"));
        }
    });
    QCOMPARE(failures, (QStringList{"", ""}));
}

// A build that fails leaves neither its part nor the last result, and the
// next build works again.
void SiteSummaryTest::failedBuildLeavesNoRows()
{
    TestDb t;
    insertAll(t.db(), {{kIn, "总量=1", "金额=10"}, {kBack, "总量=1", "金额=10"}});
    common::Session session = keeper();
    SiteSummary summary(t.db(), session);
    // This build must succeed, so that there is an earlier result which the failing one could
    // leave behind.
    summary.build(at("甲工地"));
    QCOMPARE(summary.rows().size(), size_t(1));

    // The returns are read last: everything before them has been merged.
    t->exec("ALTER TABLE 材料退库表 RENAME TO 退库表暂存");
    QVERIFY_THROWS_EXCEPTION(platform::DbError, summary.build(at("甲工地")));
    // Looks for the work table through a second object on the same connection and session,
    // independent of what summary itself remembers.
    common::WorkTable table(t.db(), session);
    QVERIFY(!table.exists());

    t->exec("ALTER TABLE 退库表暂存 RENAME TO 材料退库表");
    summary.build(at("甲工地"));
    QCOMPARE(rowsText(summary.rows()), QStringList{"1|大材|钢筋|Φ12|吨|1|10|10|0|0|0|1|10|10"});
}

void SiteSummaryTest::usage_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("materials");
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QStringList>("table");

    const QStringList steel{"钢筋"};
    // 5 + 3 issued, Φ12 and Φ14 together, + 2 delivered directly - 1 returned = 9. The 50 of the
    // other site stay out.
    QTest::newRow("issues plus direct deliveries minus returns, specs together")
        << "大材" << steel
        << QList<Line>{{kOut, "进度标志=基础", "总量=5"},
                       {kOut, "进度标志=基础", "规格=Φ14", "总量=3"},
                       {kDirect, "进度标志=基础", "总量=2"},
                       {kBack, "进度标志=基础", "总量=1"},
                       {kOut, "工地名称=乙工地", "进度标志=基础", "总量=50"}}
        << QStringList{"进度名称|钢筋", "基础|9", "主体|0"};
    // A return is subtracted only where the stage has some use: 基础 has 4 returned and nothing
    // issued and shows 0, while 主体 gives 1 - 3 = -2.
    QTest::newRow("returns only show 0, more returned is negative")
        << "大材" << steel
        << QList<Line>{{kBack, "进度标志=基础", "总量=4"},
                       {kOut, "进度标志=主体", "总量=1"},
                       {kBack, "进度标志=主体", "总量=3"}}
        << QStringList{"进度名称|钢筋", "基础|0", "主体|-2"};
    QTest::newRow("12.5 is shown as 12")
        << "大材" << steel << QList<Line>{{kOut, "进度标志=主体", "总量=12.5"}}
        << QStringList{"进度名称|钢筋", "基础|0", "主体|12"};
    // 钢筋 shows 0 although 5 were issued, because that issue is in the bulk table, which a sundry
    // chart does not read.
    QTest::newRow("sundry reads its own tables")
        << "零星材料" << QStringList{"铁钉", "钢筋"}
        << QList<Line>{{kSundryOut, "品名=铁钉", "进度标志=基础", "数量=7"}, {kOut, "进度标志=基础", "总量=5"}}
        << QStringList{"进度名称|铁钉|钢筋", "基础|7|0", "主体|0|0"};
    QTest::newRow("no material: the stages alone")
        << "大材" << QStringList{} << QList<Line>{{kOut, "进度标志=基础", "总量=5"}}
        << QStringList{"进度名称", "基础", "主体"};
    // The issue of 钢筋 is there to show that this category does not fall back on the bulk tables;
    // the stages and materials are still listed, with zeros.
    QTest::newRow("rented materials have no usage")
        << "租赁材料" << steel << QList<Line>{{kOut, "进度标志=基础", "总量=5"}}
        << QStringList{"进度名称|钢筋", "基础|0", "主体|0"};
}

// build() returns an optional, so it is checked before the table is read.
void SiteSummaryTest::usage()
{
    QFETCH(QString, category);
    QFETCH(QStringList, materials);
    QFETCH(QList<Line>, lines);
    TestDb t;
    addStages(t.db());
    insertAll(t.db(), lines);
    common::Session session = keeper();
    UsageChart chart(t.db(), session);
    const std::optional<UsageTable> table = chart.build("甲工地", category, {"基础", "主体"}, materials);
    QVERIFY(table);
    QTEST(tableText(*table), "table");
}

// Exactly the maximum of stages and materials is accepted, and one more of either gives no table.
// The other list stays at its maximum, so each refusal comes from the one extra entry.
void SiteSummaryTest::usageLimits()
{
    TestDb t;
    common::Session session = keeper();
    UsageChart chart(t.db(), session);
    QStringList stages;
    QStringList materials;
    for (int i = 0; i < UsageChart::kMaxMaterials; ++i)
        materials << QStringLiteral("料%1").arg(i);
    for (int i = 0; i < UsageChart::kMaxStages; ++i)
        stages << QStringLiteral("层%1").arg(i);
    QVERIFY(chart.build("甲工地", "大材", stages, materials));
    QVERIFY(!chart.build("甲工地", "大材", stages + QStringList{"层x"}, materials));
    QVERIFY(!chart.build("甲工地", "大材", stages, materials + QStringList{"料x"}));
}

// Stage and material are the same for both workstations and only the quantities differ, 5 and 8,
// so a mix-up shows in the single number.
void SiteSummaryTest::twoUsageBuildsAtOnce()
{
    TestDb t;
    addStages(t.db());
    insertAll(t.db(), {{kOut, "进度标志=基础", "总量=5"}, {kOut, "工地名称=乙工地", "进度标志=基础", "总量=8"}});
    const common::Session session = keeper();
    const QStringList sites{"甲工地", "乙工地"};
    const QList<qint64> expected{5, 8};
    const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int index) {
        UsageChart chart(db, session);
        for (int round = 0; round < 15; ++round) {
            const std::optional<UsageTable> table = chart.build(sites[index], "大材", {"基础"}, {"钢筋"});
            if (!table || table->values[0][0] != expected[index])
                throw platform::DbError(QStringLiteral("saw the usage of the other workstation"));
        }
    });
    QCOMPARE(failures, (QStringList{"", ""}));
}

// The user picks the site, two stages, the category and the material, and
// reads the table.
void SiteSummaryTest::chartWindowShowsTheUsage()
{
    TestDb t;
    addStages(t.db());
    t->exec("INSERT INTO 材料品名表(编号, 类别, 品名) VALUES (1, '大材', '钢筋'), (2, '大材', '水泥')");
    insertAll(t.db(), {{kOut, "进度标志=主体", "总量=6.7"}, {kBack, "进度标志=主体", "总量=1"}});
    common::Session session = keeper();
    ScriptedPrompter prompter;
    masterdata::UsageChartWindow window(t.db(), prompter, session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* ok = window.findChild<QPushButton*>("Command1");
    // The expected message is registered before the click that raises it. OK with no stage chosen
    // must ask for one.
    prompter.expectInform(masterdata::UsageChartWindow::kChooseStage);
    QTest::mouseClick(ok, Qt::LeftButton);

    // Listed from the start: the list may hold the focus before any click.
    auto* site = window.findChild<QComboBox*>("Cmbgd");
    QCOMPARE(site->count(), 2);
    QTest::mouseClick(site->lineEdit(), Qt::LeftButton);
    // Clicking into the field must not fill the list a second time.
    QCOMPARE(site->count(), 2);
    typeCommitted(site->lineEdit(), "甲工地");
    // The order of the steps matters: the stages are read once the site is entered, and the
    // materials are checked only after the category option is clicked.
    QTest::keyClick(site->lineEdit(), Qt::Key_Return);
    auto* stages = window.findChild<QListWidget*>("List2");
    QCOMPARE(stages->count(), 2);
    // Each click adds its stage to the choice and does not replace the one before, as both stages
    // are expected in the grid.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(stages->viewport(), Qt::LeftButton, {}, stages->visualItemRect(stages->item(i)).center());
    clickOption(window.findChild<QRadioButton*>("Op0"));
    auto* materials = window.findChild<QListWidget*>("List1");
    QCOMPARE(materials->count(), 2);
    QTest::mouseClick(materials->viewport(), Qt::LeftButton, {}, materials->visualItemRect(materials->item(0)).center());
    QTest::mouseClick(ok, Qt::LeftButton);

    auto* grid = window.findChild<QTableWidget*>("MSH");
    QStringList shown{grid->horizontalHeaderItem(0)->text() + u'|' + grid->horizontalHeaderItem(1)->text()};
    for (int r = 0; r < grid->rowCount(); ++r)
        shown << grid->item(r, 0)->text() + u'|' + grid->item(r, 1)->text();
    // 6.7 issued - 1 returned = 5.7, shown as 5: the fraction is cut off, not rounded.
    QCOMPARE(shown, (QStringList{"进度名称|钢筋", "基础|0", "主体|5"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    // The quantity axis counts from nought in round steps (1, 2 or 5 times
    // a power of ten) up to at least the largest use.
    const auto axes = window.findChild<QChartView*>("MSChart1")->chart()->axes(Qt::Vertical);
    QCOMPARE(axes.size(), 1);
    const auto* axis = qobject_cast<const QValueAxis*>(axes.first());
    QVERIFY(axis);
    QCOMPARE(axis->min(), 0.0);
    QVERIFY(axis->max() >= 5);
    // The ticks include both ends, so there is one step fewer than ticks: 0 to 6 with 4 ticks
    // gives steps of 2.
    const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    // The power of ten at or below the step; dividing by it leaves the leading figure. A step of
    // 20 gives scale 10 and leading 2, and 0.5 gives scale 0.1 and leading 5. The comparison is
    // fuzzy because such quotients are not exact in floating point.
    const double scale = std::pow(10.0, std::floor(std::log10(step)));
    const double leading = step / scale;
    QVERIFY2(qFuzzyCompare(leading, 1.0) || qFuzzyCompare(leading, 2.0) || qFuzzyCompare(leading, 5.0),
             qPrintable(QString::number(step)));
}

QUARROW_TEST(SiteSummaryTest)
#include "site_summary_test.moc"
