// The query panel's run over a database of years, 1,000,000 lines (times the
// scale) of fifty sites and three years in each table: 大材入库查询 and 大材出库查询, site left
// empty (the user's fifty sites) and the last year's period, from 查询 to the
// first page and its totals row — the statement built and run through
// FindResult, as the panel does — against the bare paged select and the bare
// SUM of the same conditions read into memory. The issues have no totals
// row, so their baseline is the paged select alone.

#include "app/find_items.h"
#include "app/find_results.h"
#include "bench_db.h"
#include "bench_rounds.h"
#include "platform/db/db.h"

#include <QDate>

#include <cstdio>

namespace {

using namespace bench;

// The issues' first page alone takes a fraction of a millisecond, where a
// busy machine's noise would outweigh it: many runs a round, many rounds.
// The receipts' sum over a year's lines is slow enough to time once.
constexpr int kReceiptRounds = 7;
constexpr int kReceiptRuns = 1;
constexpr int kIssueRounds = 31;
constexpr int kIssueRuns = 50;
const QDate kPeriodStart(2023, 1, 1);
const QDate kPeriodEnd = years::kLastDay;

// What the panel does on 查询: the statement from the fields, then the first
// page and the totals through FindResult.
struct PanelRun {
    platform::Db& db;
    const common::Session& session;
    const app::find::FindItem& item;
    app::find::FindFields fields;
    int rows = 0;
    int totals = 0;

    void operator()()
    {
        const auto built = app::find::buildFindStatement(item, fields, session);
        if (!std::holds_alternative<app::find::FindStatement>(built))
            qFatal("the query was refused: %s", qPrintable(std::get<common::Refusal>(built).message));
        app::find::FindResult result(db, item, std::get<app::find::FindStatement>(built));
        result.open();
        rows = int(result.pageRows().size());
        totals = int(result.totalsRows().size());
    }
};

// The same conditions written by hand: the sites as one IN list, the period
// as a half-open range of days.
struct BareRun {
    BareRun(platform::Db& db, const QString& table, const QStringList& columns, const QStringList& sums,
            const QStringList& sites)
    {
        const QString where = QStringLiteral(" WHERE 工地名称 IN (%1) AND 日期 >= ? AND 日期 < ?")
                                  .arg(QStringList(sites.size(), QStringLiteral("?")).join(u','));
        for (const QString& s : sites)
            values << s;
        values << kPeriodStart.toString(Qt::ISODate) << kPeriodEnd.addDays(1).toString(Qt::ISODate);
        // A row more than the page, as any pager reads to know whether
        // another page follows.
        page = prepared(db, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY 日期, 行ID LIMIT %4")
                                .arg(columns.join(u','), table, where)
                                .arg(app::find::kPageSize + 1));
        width = int(columns.size());
        if (sums.isEmpty())
            return;
        QStringList summed;
        for (const QString& column : sums)
            summed << QStringLiteral("SUM(%1)").arg(column);
        total = prepared(db, QStringLiteral("SELECT %1 FROM %2%3").arg(summed.join(u','), table, where));
        sumCount = int(sums.size());
    }

    void operator()()
    {
        read(page, width);
        if (sumCount)
            read(total, sumCount);
    }

    void read(QSqlQuery& q, int columns)
    {
        run(q, values);
        QList<QVariantList> lines;
        while (q.next()) {
            QVariantList line;
            for (int i = 0; i < columns; ++i)
                line << q.value(i);
            lines << line;
        }
        q.finish();
    }

    QVariantList values;
    QSqlQuery page;
    QSqlQuery total;
    int width = 0;
    int sumCount = 0;
};

// The plan each backend chooses for a statement of the panel, printed with
// the figures so that a slow run shows at once which index it did not use.
// PostgreSQL cannot prepare an EXPLAIN: there the bench's own constant
// values are written into the statement.
void printPlan(platform::Db& db, const QString& what, const QString& sql, const QVariantList& values)
{
    platform::Rows plan;
    if (db.backend() == platform::Backend::SQLite) {
        plan = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
    } else {
        QString literal = sql;
        qsizetype at = 0;
        for (const QVariant& value : values) {
            at = literal.indexOf(QLatin1Char('?'), at);
            const QString text = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString();
            const QString quoted = QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
            literal.replace(at, 1, quoted);
            at += quoted.size();
        }
        plan = db.query(QStringLiteral("EXPLAIN ") + literal);
    }
    std::printf("plan of %s (%s):\n", qPrintable(what), backendName());
    const int column = plan.columnCount() - 1;  // SQLite's detail, PostgreSQL's one column
    for (int r = 0; r < plan.size(); ++r)
        std::printf("  %s\n", qPrintable(plan.at(r, column).toString().left(160)));
}

void printPlans(platform::Db& db, const app::find::FindItem& item, const app::find::FindFields& fields,
                const common::Session& session)
{
    const auto statement = std::get<app::find::FindStatement>(app::find::buildFindStatement(item, fields, session));
    printPlan(db, item.text + QStringLiteral(" first page"),
              statement.sql() + QStringLiteral(" LIMIT %1 OFFSET 0").arg(app::find::kPageSize + 1), statement.params);
    if (!statement.totalsSql.isEmpty())
        printPlan(db, item.text + QStringLiteral(" totals"), statement.totalsSql, statement.params);
}

std::function<void()> repeated(int runs, const std::function<void()>& work)
{
    return [runs, work] {
        for (int i = 0; i < runs; ++i)
            work();
    };
}

void QueryPanel(benchmark::State& state)
{
    const QStringList sites = years::sites();
    BenchDb bench(sites, {QStringLiteral("材料入库表"), QStringLiteral("材料出库表")});
    platform::Db& db = bench.db();

    app::find::FindFields receiptFields;
    receiptFields.start = kPeriodStart.toString(Qt::ISODate);
    receiptFields.end = kPeriodEnd.toString(Qt::ISODate);
    app::find::FindFields issueFields = receiptFields;

    const app::find::FindItem& receipts = *app::find::findItemByMode(3);
    const app::find::FindItem& issues = *app::find::findItemByMode(12);
    PanelRun receiptRun{db, bench.session, receipts, receiptFields};
    PanelRun issueRun{db, bench.session, issues, issueFields};
    bench.settle([&] {
        receiptRun();
        issueRun();
    });
    BareRun bareReceipts(db, receipts.table, receipts.columns, receipts.sums, sites);
    BareRun bareIssues(db, issues.table, issues.columns, issues.sums, sites);
    printPlans(db, receipts, receiptFields, bench.session);
    printPlans(db, issues, issueFields, bench.session);

    for (auto _ : state) {
        const Comparison receiptComparison =
            interleave(kReceiptRounds, repeated(kReceiptRuns, std::ref(receiptRun)), repeated(kReceiptRuns, std::ref(bareReceipts)));
        const Comparison issueComparison =
            interleave(kIssueRounds, repeated(kIssueRuns, std::ref(issueRun)), repeated(kIssueRuns, std::ref(bareIssues)));
        if (receiptRun.rows != app::find::kPageSize || receiptRun.totals != 1 || issueRun.rows != app::find::kPageSize) {
            reportFailure(state, "query", QStringLiteral("the first page or its totals row is missing"));
            return;
        }
        const bool receiptsWorse = median(receiptComparison.ratios) >= median(issueComparison.ratios);
        report(state, "query 大材入库查询",
               "大材入库查询 over " + yearsRowsText(receipts.table) + " lines, first page and totals / bare page and SUM",
               receiptComparison, kReceiptRuns, 1.2);
        report(state, "query 大材出库查询",
               "大材出库查询 over " + yearsRowsText(issues.table) + " lines, first page / bare page", issueComparison,
               kIssueRuns, 1.2);
        report(state, "query", "The query panel, the worse of its two items",
               receiptsWorse ? receiptComparison : issueComparison, receiptsWorse ? kReceiptRuns : kIssueRuns, 1.2);
    }
}

} // namespace

BENCHMARK(QueryPanel)->Iterations(1)->Unit(benchmark::kMillisecond);
