// What the suppliers' payables of all sites cost over 1,000,000 rows in the
// six tables they are summed from (receipts and direct deliveries of both
// kinds, settlements, payments): the work table built and read into the
// grid's rows against the bare select of the seven grouped sums read into
// memory.

#include "bench_db.h"
#include "bench_rounds.h"
#include "contracts/counterpart_store.h"
#include "platform/db/db.h"

namespace {

using namespace bench;

constexpr int kSites = 10;
constexpr int kSuppliers = 40;
constexpr int kRounds = 5;

QString site(int i)
{
    return QStringLiteral("工地%1").arg(i % kSites);
}

QString supplier(int i)
{
    return QStringLiteral("供应商%1").arg((i / kSites) % kSuppliers);
}

// Rows of one table, some a statement: every fifth line paid, every ninth
// not yet effective.
void addRows(platform::Db& db, const QString& table, const QString& columns, const QString& values, int rows,
             const std::function<QVariantList(int)>& row)
{
    constexpr int kRowsPerInsert = 40;
    QSqlQuery insert = prepared(db, QStringLiteral("INSERT INTO %1(%2) VALUES ").arg(table, columns)
                                        + QStringList(kRowsPerInsert, values).join(u','));
    platform::Transaction t(db);
    QVariantList bound;
    for (int i = 0; i < rows; ++i) {
        bound += row(i);
        if ((i + 1) % kRowsPerInsert == 0) {
            run(insert, bound);
            bound.clear();
        }
    }
    t.commit();
}

void addAll(platform::Db& db)
{
    const auto delivery = [](const QString& prefix) {
        return [prefix](int i) {
            return QVariantList{prefix + QString::number(i), supplier(i), site(i), double(i % 997),
                                i % 5 == 0 ? QStringLiteral("已付") : QStringLiteral("未付"), i % 9 == 0 ? 0 : 1};
        };
    };
    const QString columns = QStringLiteral("编号, 姓名, 工地名称, 金额, 付款标志, 状态");
    const QString values = QStringLiteral("(?, ?, ?, ?, ?, ?)");
    addRows(db, QStringLiteral("材料入库表"), columns, values, 250000, delivery(QStringLiteral("RK")));
    addRows(db, QStringLiteral("大材直进直出表"), columns, values, 150000, delivery(QStringLiteral("ZC")));
    addRows(db, QStringLiteral("零星材料入库表"), columns, values, 150000, delivery(QStringLiteral("LR")));
    addRows(db, QStringLiteral("零星材料直进直出表"), columns, values, 150000, delivery(QStringLiteral("LZ")));
    addRows(db, QStringLiteral("供应商结算表"), QStringLiteral("编号, 姓名, 工地名称, 结算金额, 付款标志, 状态"), values, 50000,
            delivery(QStringLiteral("JS")));
    addRows(db, QStringLiteral("供应商帐目明细"), QStringLiteral("工资编号, 姓名, 工地名称, 支取金额, 付款类别, 结算标志, 状态"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, ?)"), 250000, [](int i) {
                const bool againstSettlement = i % 4 == 0;
                return QVariantList{QStringLiteral("FK%1").arg(i), supplier(i), site(i), double(i % 499),
                                    againstSettlement ? QStringLiteral("结算付款") : QStringLiteral("应付"),
                                    againstSettlement || i % 3 == 0 ? 1 : 0, i % 9 == 0 ? 0 : 1};
            });
}

void SupplierPayables(benchmark::State& state)
{
    QStringList sites;
    for (int i = 0; i < kSites; ++i)
        sites << site(i);
    BenchDb bench(sites);
    bench.session.functionList = QString(contracts::CounterpartStore::kFunction, u'1');
    platform::Db& db = bench.db();
    addAll(db);
    bench.settle();
    if (db.backend() == platform::Backend::SQLite)
        db.exec(QStringLiteral("ANALYZE"));

    contracts::CounterpartStore store(db, bench.session);
    size_t rows = 0;
    const auto payables = [&] { rows = store.supplierPayables({}, {}).grid.rows.size(); };
    const auto bareSelect = [&] {
        const contracts::PayablesSelect select = contracts::payablesSelect(bench.session, {}, {});
        QSqlQuery q = prepared(db, select.sql);
        run(q, select.params);
        QList<QVariantList> read;
        while (q.next())
            read << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
    };
    for (auto _ : state) {
        const Comparison c = interleave(kRounds, payables, bareSelect);
        state.counters["rows"] = double(rows);
        report(state, "payables", "Supplier payables of all sites over 1,000,000 rows / bare UNION ALL select", c, 1, 1.5);
    }
}

} // namespace

BENCHMARK(SupplierPayables)->Iterations(1)->Unit(benchmark::kMillisecond);
