// What 材料预算执行情况查询 costs over the grouped selects it needs: one site
// with 100,000 usage lines (issues, direct deliveries and returns of both
// classes) of 2,000 materials and a budget of 1,000 of them, after the older
// rows of fifty sites and three years in the same tables, queried to the
// filled result grid against the same groups read from the six tables into
// memory.

#include "bench_db.h"
#include "bench_rounds.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/widget_prompter.h"
#include "purchasing/budget_execution_window.h"

#include <QAction>
#include <QComboBox>
#include <QAbstractItemModel>
#include <QSet>
#include <QSqlRecord>
#include <QTableView>

namespace {

using namespace bench;

constexpr int kUsageLines = 100000;
constexpr int kMaterials = 2000;
constexpr int kBudgetLines = 1000;
constexpr int kRounds = kTightRounds;
const QString kSite = years::site(0);

struct UsageTable {
    const char* table;
    const char* quantity;
};
const UsageTable kTables[] = {
    {"材料出库表", "总量"},     {"大材直进直出表", "总量"},     {"材料退库表", "总量"},
    {"零星材料出库表", "数量"}, {"零星材料直进直出表", "数量"}, {"零星材料退库表", "数量"},
};

void addUsageAndBudget(platform::Db& db)
{
    platform::Transaction t(db);
    std::vector<QSqlQuery> inserts;
    for (const UsageTable& u : kTables)
        inserts.push_back(prepared(db, QStringLiteral("INSERT INTO %1(编号, 日期, 工地名称, 品名, 规格, 单位, 类别2, %2, 单价, 金额) "
                                                      "VALUES (?, ?, ?, ?, 'A', '吨', '', ?, 2, ?)")
                                           .arg(QString::fromUtf8(u.table), QString::fromUtf8(u.quantity))));
    const QDate first(2026, 1, 1);
    for (int i = 0; i < kUsageLines; ++i) {
        const double quantity = i % 7 + 1;
        run(inserts[size_t(i % 6)], {QStringLiteral("U%1").arg(i), first.addDays(i % 100).toString(Qt::ISODate), kSite,
                                     QStringLiteral("材料%1").arg(i % kMaterials), quantity, quantity * 2});
    }
    QSqlQuery budget = prepared(db, QStringLiteral("INSERT INTO 材料预算表(编号, 日期, 工地名称, 序号, 类别, 品名, 规格, 单位, "
                                                   "预算数量, 预算单价, 预算金额) VALUES ('YS260101001', '2026-01-01', ?, ?, "
                                                   "'大材', ?, 'A', '吨', 100, 2, 200)"));
    for (int i = 0; i < kBudgetLines; ++i)
        run(budget, {kSite, i + 1, QStringLiteral("材料%1").arg(i * 2)});
    t.commit();
}

void Execution(benchmark::State& state)
{
    QStringList tables{QStringLiteral("材料预算表")};
    for (const UsageTable& u : kTables)
        tables << QString::fromUtf8(u.table);
    BenchDb bench({kSite}, tables);
    platform::Db& db = bench.db();
    addUsageAndBudget(db);
    const common::Session& session = bench.session;

    platform::WidgetPrompter prompter;
    int rows = 0;
    const auto toFilledGrid = [&] {
        purchasing::BudgetExecutionWindow window(db, prompter, session);
        window.findChild<QComboBox*>(QStringLiteral("Cmb0"))->setCurrentText(kSite);
        window.findChild<QAction*>(QStringLiteral("查询"))->trigger();
        rows = window.findChild<QTableView*>(QStringLiteral("MSF"))->model()->rowCount();
    };
    // What the baseline read last: the budget groups, then the usage groups.
    std::vector<QVariantList> budgetRead;
    std::vector<QVariantList> usageRead;
    const auto bareSelects = [&] {
        const auto readAll = [&](const QString& sql, std::vector<QVariantList>& read) {
            read.clear();
            QSqlQuery q = prepared(db, sql);
            run(q, {kSite});
            const int columns = q.record().count();
            while (q.next()) {
                QVariantList row;
                for (int c = 0; c < columns; ++c)
                    row << q.value(c);
                read.push_back(row);
            }
        };
        // In the order the grid lists them, as the program reads them, with
        // the sub-class the printed work table carries.
        // Grouped in the order they are listed in: one sort each.
        readAll(QStringLiteral("SELECT 类别, 品名, 规格, 单位, 类别2, SUM(预算数量), SUM(预算金额) FROM 材料预算表 "
                               "WHERE 工地名称 = ? GROUP BY 类别, 类别2, 品名, 规格, 单位 HAVING SUM(预算数量) <> 0 "
                               "ORDER BY 类别, 类别2, 品名, 规格, 单位"),
                budgetRead);
        // Each usage table grouped once, as a hand reads it (the usage views
        // group by day first).
        usageRead.clear();
        std::vector<QVariantList> usage;
        for (const UsageTable& u : kTables) {
            readAll(QStringLiteral("SELECT 品名, 规格, 单位, 类别2, SUM(%1), SUM(金额) FROM %2 WHERE 工地名称 = ? "
                                   "GROUP BY 品名, 规格, 单位, 类别2 HAVING SUM(%1) <> 0 "
                                   "ORDER BY 品名, 规格, 单位, 类别2")
                        .arg(QString::fromUtf8(u.quantity), QString::fromUtf8(u.table)),
                    usage);
            usageRead.insert(usageRead.end(), usage.begin(), usage.end());
        }
    };
    // The grid lists each material the baseline read once (by name and
    // spec), then its totals row.
    const auto materialsRead = [&] {
        QSet<QPair<QString, QString>> keys;
        for (const QVariantList& row : budgetRead)
            keys.insert({row.at(1).toString(), row.at(2).toString()});
        for (const QVariantList& row : usageRead)
            keys.insert({row.at(0).toString(), row.at(1).toString()});
        return int(keys.size());
    };
    bench.settle(toFilledGrid);
    for (auto _ : state) {
        const Comparison c = interleave(kRounds, toFilledGrid, bareSelects);
        state.counters["rows"] = rows;
        if (rows != materialsRead() + 1) {
            reportFailure(state, "execution",
                          QStringLiteral("the grid lists %1 rows for %2 materials").arg(rows).arg(materialsRead()));
            return;
        }
        report(state, "execution", "Budget execution over 100,000 usage lines / bare grouped selects", c, 1, 1.25);
    }
}

} // namespace

BENCHMARK(Execution)->Iterations(1)->Unit(benchmark::kMillisecond);
