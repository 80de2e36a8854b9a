/*
 * Puts a fixed set of issue lines into a test database, builds the bulk issue reports over them
 * and checks which lines or sums come out. The tests share one path: addIssues fills the table,
 * period makes the conditions, build runs the declaration of one report kind, and the result is
 * read back from what was built. Each run has its own TestDb, so the expected values follow from
 * kRows and the fixture. A changed row there can shift the expectations of both tests.
 */
#include "common/report_tables.h"
#include "common/session.h"
#include "materials/bulk_issue_reports.h"

#include "material_report_fixture.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using materials::BulkIssueReportWindow;
using materials::IssueReportKind;

using namespace material_report_fixture;

namespace {

// One line of an issue, not a whole issue: the two entries numbered DC240315001 belong together.
struct IssueRow {
    const char* number;
    const char* date;
    const char* site;
    const char* department;
    const char* name;
    double quantity;
    double amount;
};

// 甲工地's issues around March 2024, one of 乙工地 (not the user's).
const IssueRow kRows[] = {
    {"DC240229001", "2024-02-29", "甲工地", "木工班", "钢筋", 1, 10},
    {"DC240301001", "2024-03-01", "甲工地", "木工班", "钢筋", 3, 30},
    {"DC240315001", "2024-03-15", "甲工地", "木工班", "钢筋", 2, 20},
    {"DC240315001", "2024-03-15", "甲工地", "木工班", "砂", 2, 6},
    {"DC240331001", "2024-03-31", "甲工地", "木工班", "砂", -2, -6},
    {"DC240331002", "2024-03-31", "甲工地", "钢筋班", "钢筋", 4, 40},
    {"DC240401001", "2024-04-01", "甲工地", "木工班", "钢筋", 5, 50},
    {"DC240310001", "2024-03-10", "乙工地", "木工班", "钢筋", 7, 70},
};

void addIssues(platform::Db& db)
{
    // The price is derived as amount / quantity, so the line of -2 for -6 gets 3; a quantity of 0
    // would get price 0 instead of a division by zero.
    for (const IssueRow& r : kRows)
        db.exec("INSERT INTO 材料出库表 (编号, 日期, 工地名称, 承包商名称, 品名, 规格, 总量, 单价, 金额, 单位, 类别2, 制单人) "
                "VALUES (?, ?, ?, ?, ?, 'Φ12', ?, ?, ?, '吨', '', '张三')",
                {r.number, QDate::fromString(r.date, Qt::ISODate), r.site, r.department, r.name, r.quantity,
                 r.quantity == 0 ? 0 : r.amount / r.quantity, r.amount});
}

} // namespace

class BulkIssueReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detailLines_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("numbers");

        // The lines of 29 February and 1 April lie one day outside the range. DC240315001 is
        // expected twice because the detail report lists lines, not issues. An empty department
        // sets no limit.
        QTest::newRow("March, both ends included, the user's sites only")
            << "" << "2024-03-01" << "2024-03-31"
            << QStringList{"DC240301001", "DC240315001", "DC240315001", "DC240331001", "DC240331002"};
        QTest::newRow("a department") << "钢筋班" << "" << "" << QStringList{"DC240331002"};
        // The short form must be read as 31 March: that day's line is in, while those of 1 and 15
        // March are out.
        QTest::newRow("start typed short") << "木工班" << "2024-3-31" << "" << QStringList{"DC240331001", "DC240401001"};
    }

    void detailLines()
    {
        QFETCH(QString, department);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, numbers);
        TestDb t;
        addIssues(t.db());
        const common::ReportConditions conditions = period(start, end, {common::ReportCondition{"承包商名称", department}});
        const common::ReportBuild built = build(t.db(), BulkIssueReportWindow::declaration(IssueReportKind::Detail), conditions);
        QCOMPARE(int(built.outcome), int(common::ReportOutcome::Built));
        QCOMPARE(builtNumbers(t.db(), built), numbers);
    }

    // One row per site, department, material and unit; its price is the
    // amount over the quantity, and a group whose quantities cancel out has
    // no price instead of failing the report.
    void statisticsSums()
    {
        TestDb t;
        addIssues(t.db());
        const common::ReportConditions march = period("2024-03-01", "2024-03-31");
        const common::ReportBuild built = build(t.db(), BulkIssueReportWindow::declaration(IssueReportKind::Statistics), march, true);
        QCOMPARE(int(built.outcome), int(common::ReportOutcome::Built));
        const platform::Rows rows =
            t->query(QStringLiteral("SELECT 承包商名称, 品名, 数量, 金额, 单价 FROM %1 ORDER BY 承包商名称, 品名").arg(built.table));
        QStringList sums;
        for (int r = 0; r < rows.size(); ++r)
            sums << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(rows.at(r, 0).toString(), rows.at(r, 1).toString())
                        .arg(rows.at(r, 2).toDouble())
                        .arg(rows.at(r, 3).toDouble())
                        .arg(rows.at(r, 4).isNull() ? QStringLiteral("-") : QString::number(rows.at(r, 4).toDouble()));
        // Sorting again makes the comparison follow QString order rather than the database's
        // collation of Chinese text.
        sums.sort();
        // 木工班 has 3 + 2 = 5 钢筋 for 30 + 20 = 50, hence price 10; its 砂 comes to 2 - 2 = 0, so the
        // price is NULL and shows as a dash.
        QCOMPARE(sums, QStringList({"木工班 砂 0 0 -", "木工班 钢筋 5 50 10", "钢筋班 钢筋 4 40 10"}));
    }
};

QUARROW_TEST(BulkIssueReportsTest)
#include "bulk_issue_reports_test.moc"
