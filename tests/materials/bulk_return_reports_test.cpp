/*
 * Builds the detail and the statistics report over one small set of stored returns and compares
 * what lands in the result table. addReturns puts kRows into the database, period turns the dates
 * into conditions, and build runs the declaration of the chosen report kind with them. Its result
 * carries an outcome and, when that is Built, the table to read. The detail test checks which
 * returns are found, the statistics test how they are summed.
 */
#include "common/report_tables.h"
#include "common/session.h"
#include "materials/bulk_return_reports.h"

#include "material_report_fixture.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using materials::BulkReturnReportWindow;
using materials::ReturnReportKind;

using namespace material_report_fixture;

namespace {

struct ReturnRow {
    const char* number;
    const char* date;
    const char* site;
    const char* department;
    const char* person;
    const char* name;
    double quantity;
};

// 甲工地's returns around March 2024, one of 乙工地 (not the user's).
const ReturnRow kRows[] = {
    {"DT240229001", "2024-02-29", "甲工地", "木工班", "王五", "钢筋", 1},
    {"DT240301001", "2024-03-01", "甲工地", "木工班", "王五", "钢筋", 3},
    {"DT240315001", "2024-03-15", "甲工地", "木工班", "赵六", "钢筋", 4},
    {"DT240315002", "2024-03-15", "甲工地", "木工班", "王五", "砂", 2},
    {"DT240331001", "2024-03-31", "甲工地", "木工班", "王五", "砂", -2},
    {"DT240331002", "2024-03-31", "甲工地", "钢筋班", "王五", "钢筋", 6},
    {"DT240401001", "2024-04-01", "甲工地", "木工班", "王五", "钢筋", 5},
    {"DT240310001", "2024-03-10", "乙工地", "木工班", "王五", "钢筋", 7},
};

void addReturns(platform::Db& db)
{
    // 数量 is stored as 0 and the figure goes into 总量, so the 7 that statisticsSums expects cannot
    // come from adding up 数量. The price is 10 throughout: the row of -2 gets an amount of -20.
    for (const ReturnRow& r : kRows)
        db.exec("INSERT INTO 材料退库表 (编号, 日期, 工地名称, 承包商名称, 提货人姓名, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 类别2, 库房名称) "
                "VALUES (?, ?, ?, ?, ?, ?, 'Φ12', 0, ?, 10, ?, '吨', '', '一号库')",
                {r.number, QDate::fromString(r.date, Qt::ISODate), r.site, r.department, r.person, r.name, r.quantity,
                 r.quantity * 10});
}

} // namespace

class BulkReturnReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detailLines_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("outcome");
        const int built = int(common::ReportOutcome::Built);
        // The returns of 29 February and 1 April lie one day outside, those of 1 and 31 March on
        // the limits. DT240310001 has a fitting date and drops out only because of its site.
        QTest::newRow("March, both ends included, the user's sites only")
            << "" << "2024-03-01" << "2024-03-31"
            << QStringList{"DT240301001", "DT240315001", "DT240315002", "DT240331001", "DT240331002"} << built;
        // No dates are given, so the site alone must keep DT240310001 out.
        QTest::newRow("another user's site chosen finds nothing of it")
            << "乙工地" << "" << "" << QStringList{} << int(common::ReportOutcome::NothingFound);
        // Both dates are valid, so this counts as an empty result and not as BadStart.
        QTest::newRow("a start after the end") << "" << "2024-04-01" << "2024-03-01" << QStringList{}
                                               << int(common::ReportOutcome::NothingFound);
        QTest::newRow("a start that is no date") << "" << "2024-13-45" << "" << QStringList{}
                                                 << int(common::ReportOutcome::BadStart);
        QTest::newRow("an end that is no date") << "" << "" << "明天" << QStringList{}
                                                << int(common::ReportOutcome::BadEnd);
    }

    void detailLines()
    {
        QFETCH(QString, site);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, numbers);
        QFETCH(int, outcome);
        TestDb t;
        addReturns(t.db());
        const common::ReportConditions conditions = period(start, end, {common::ReportCondition{"工地名称", site}});
        const common::ReportBuild built = build(t.db(), BulkReturnReportWindow::declaration(ReturnReportKind::Detail), conditions);
        QCOMPARE(int(built.outcome), outcome);
        // The refused and empty cases end with the outcome; a result table is read only after
        // Built.
        if (outcome == int(common::ReportOutcome::Built))
            QCOMPARE(builtNumbers(t.db(), built), numbers);
    }

    // One row per site, department, name, 规格 and unit: 3 + 4
    // give 7 whoever brought them back, and a group adding up to nothing
    // still gives its row.
    void statisticsSums()
    {
        TestDb t;
        addReturns(t.db());
        const common::ReportConditions march = period("2024-03-01", "2024-03-31");
        const common::ReportBuild built = build(t.db(), BulkReturnReportWindow::declaration(ReturnReportKind::Statistics), march, true);
        QCOMPARE(int(built.outcome), int(common::ReportOutcome::Built));
        // A table name cannot be a bound parameter, so it is put into the text with arg.
        const platform::Rows rows =
            t->query(QStringLiteral("SELECT 承包商名称, 品名, 数量 FROM %1 ORDER BY 承包商名称, 品名").arg(built.table));
        QStringList sums;
        for (int r = 0; r < rows.size(); ++r)
            sums << QStringLiteral("%1 %2 %3").arg(rows.at(r, 0).toString(), rows.at(r, 1).toString()).arg(rows.at(r, 2).toDouble());
        // The database's order depends on its collation; sorting again by character code gives the
        // order of the expected list.
        sums.sort();
        // 砂 is 2 on 15 March and -2 on 31 March. A leak from 29 February or 1 April would turn the
        // 7 into 8 or 12, and 乙工地's return would add a fourth row.
        QCOMPARE(sums, QStringList({"木工班 砂 0", "木工班 钢筋 7", "钢筋班 钢筋 6"}));
    }
};

QUARROW_TEST(BulkReturnReportsTest)
#include "bulk_return_reports_test.moc"
