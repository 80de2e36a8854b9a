/*
 * Builds the sundry return report in its detail and statistics kinds and checks what each takes
 * from one fixed set of stored returns. Each test run fills its own TestDb, builds from a
 * declaration plus conditions, and reads back the table that the build names. Expected numbers and
 * sums follow from kRows, so a row changed there can break both tests.
 */
#include "common/report_tables.h"
#include "common/session.h"
#include "materials/sundry_return_reports.h"

#include "material_report_fixture.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using materials::ReturnReportKind;
using materials::SundryReturnReportWindow;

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
    {"LT240229001", "2024-02-29", "甲工地", "水电班", "王五", "手套", 1},
    {"LT240301001", "2024-03-01", "甲工地", "水电班", "王五", "手套", 3},
    {"LT240315001", "2024-03-15", "甲工地", "木工班", "赵六", "手套", 4},
    {"LT240315002", "2024-03-15", "甲工地", "水电班", "王五", "铁丝", 2},
    {"LT240331001", "2024-03-31", "甲工地", "水电班", "赵六", "铁丝", 5},
    {"LT240401001", "2024-04-01", "甲工地", "水电班", "王五", "手套", 5},
    {"LT240310001", "2024-03-10", "乙工地", "水电班", "王五", "手套", 7},
};

void addReturns(platform::Db& db)
{
    // Price is fixed at 5 and the amount follows from it: quantity 3 stores 15. 规格 and unit are
    // the same on all rows, 铁丝 included, so here the statistics can split only by site and name.
    for (const ReturnRow& r : kRows)
        db.exec("INSERT INTO 零星材料退库表 (编号, 日期, 工地名称, 承包商名称, 经手人, 制单人, 品名, 规格, 数量, 单价, 金额, 单位, 类别2, 库房名称) "
                "VALUES (?, ?, ?, ?, ?, '张三', ?, '劳保', ?, 5, ?, '双', '', '一号库')",
                {r.number, QDate::fromString(r.date, Qt::ISODate), r.site, r.department, r.person, r.name, r.quantity,
                 r.quantity * 5});
}

} // namespace

class SundryReturnReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with detailLines by the _data suffix; column names and types must match
    // the QFETCH calls there.
    void detailLines_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("outcome");
        const int built = int(common::ReportOutcome::Built);
        // 2024-02-29 and 2024-04-01 lie one day outside, 03-01 and 03-31 on the ends. 乙工地's return
        // of 03-10 is inside the period, so only the site limit keeps it out.
        QTest::newRow("March, both ends included, the user's sites only")
            << "" << "" << "2024-03-01" << "2024-03-31"
            << QStringList{"LT240301001", "LT240315001", "LT240315002", "LT240331001"} << built;
        // 赵六 returned for two departments, so a match on department could not give this pair.
        QTest::newRow("who brought it back") << "" << "赵六" << "" << ""
                                             << QStringList{"LT240315001", "LT240331001"} << built;
        // LT240310001 is stored for this site, so the empty result comes from the user's limit,
        // not from missing data.
        QTest::newRow("another user's site chosen finds nothing of it")
            << "乙工地" << "" << "" << "" << QStringList{} << int(common::ReportOutcome::NothingFound);
        QTest::newRow("a start that is no date") << "" << "" << "2024-13-45" << "" << QStringList{}
                                                 << int(common::ReportOutcome::BadStart);
        QTest::newRow("an end that is no date") << "" << "" << "" << "明天" << QStringList{}
                                                << int(common::ReportOutcome::BadEnd);
    }

    void detailLines()
    {
        QFETCH(QString, site);
        QFETCH(QString, person);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, numbers);
        QFETCH(int, outcome);
        TestDb t;
        addReturns(t.db());
        const common::ReportConditions conditions =
            period(start, end, {common::ReportCondition{"工地名称", site}, common::ReportCondition{"经手人", person}});
        const common::ReportBuild built = build(t.db(), SundryReturnReportWindow::declaration(ReturnReportKind::Detail), conditions);
        QCOMPARE(int(built.outcome), outcome);
        // Without a built report there is no list to read; those cases are decided by the outcome
        // alone.
        if (outcome == int(common::ReportOutcome::Built))
            QCOMPARE(builtNumbers(t.db(), built), numbers);
    }

    // One row per site, name, 规格 and unit: 3 + 4 give 7 whichever
    // department brought them back.
    void statisticsSums()
    {
        TestDb t;
        addReturns(t.db());
        const common::ReportConditions march = period("2024-03-01", "2024-03-31");
        const common::ReportBuild built = build(t.db(), SundryReturnReportWindow::declaration(ReturnReportKind::Statistics), march, true);
        QCOMPARE(int(built.outcome), int(common::ReportOutcome::Built));
        const platform::Rows rows =
            t->query(QStringLiteral("SELECT 工地名称, 品名, 数量 FROM %1 ORDER BY 品名").arg(built.table));
        QStringList sums;
        for (int r = 0; r < rows.size(); ++r)
            sums << QStringLiteral("%1 %2 %3").arg(rows.at(r, 0).toString(), rows.at(r, 1).toString()).arg(rows.at(r, 2).toDouble());
        // Sorting here makes the comparison independent of the database's collation of Chinese
        // names.
        sums.sort();
        // 铁丝 is 2 + 5 over two people. Letting in April would make 手套 12.
        QCOMPARE(sums, QStringList({"甲工地 手套 7", "甲工地 铁丝 7"}));
    }
};

QUARROW_TEST(SundryReturnReportsTest)
#include "sundry_return_reports_test.moc"
