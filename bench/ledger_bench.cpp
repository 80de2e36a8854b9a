// What 原材料库存明细 costs over the selects it needs: one material with
// 100,000 movements spread over the receipt, direct-delivery, issue, return,
// loss, stocktake and transfer tables of one store, listed to the filled grid
// against the selects a hand-written ledger would send, one per section in
// the listing's order, read into memory. The listing should stay under half
// a second.

#include "bench_db.h"
#include "bench_rounds.h"
#include "common/session.h"
#include "masterdata/movement_ledger.h"
#include "masterdata/movement_ledger_window.h"
#include "platform/db/db.h"
#include "platform/widget_prompter.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace {

using namespace bench;
using masterdata::MovementLedger;

constexpr int kMovements = 100000;
constexpr int kRounds = 5;
const QString kSite = QStringLiteral("一号工地");
const QString kStore = QStringLiteral("一号库");

// Each movement goes into one of the tables in turn, the transfers both out
// of and into the store.
void addMovements(platform::Db& db)
{
    const QStringList inserts = {
        QStringLiteral("INSERT INTO 材料入库表(编号, 品名, 规格, 数量, 总量, 库房名称, 工地名称) VALUES (?, '钢筋', 'Φ12', 1, ?, ?, ?)"),
        QStringLiteral("INSERT INTO 大材直进直出表(编号, 品名, 规格, 数量, 总量, 库房名称, 工地名称) VALUES (?, '钢筋', 'Φ12', 1, ?, ?, ?)"),
        QStringLiteral("INSERT INTO 材料出库表(编号, 品名, 规格, 数量, 总量, 库房名称, 工地名称) VALUES (?, '钢筋', 'Φ12', 1, ?, ?, ?)"),
        QStringLiteral("INSERT INTO 材料退库表(编号, 品名, 规格, 数量, 总量, 库房名称, 工地名称) VALUES (?, '钢筋', 'Φ12', 1, ?, ?, ?)"),
        QStringLiteral("INSERT INTO 材料报损表(编号, 品名, 规格, 数量, 库房名称, 工地名称) VALUES (?, '钢筋', 'Φ12', ?, ?, ?)"),
        QStringLiteral("INSERT INTO 盘点表(编号, 品名, 规格, 现数量, 库房名称, 类别) VALUES (?, '钢筋', 'Φ12', ?, ?, ?)"),
        QStringLiteral("INSERT INTO 材料调拨表(编号, 品名, 规格, 数量, 调出库房名称, 调入库房名称, 类别) "
                       "VALUES (?, '钢筋', 'Φ12', ?, ?, '二号库', ?)"),
        QStringLiteral("INSERT INTO 材料调拨表(编号, 品名, 规格, 数量, 调入库房名称, 调出库房名称, 类别) "
                       "VALUES (?, '钢筋', 'Φ12', ?, ?, '二号库', ?)"),
    };
    platform::Transaction t(db);
    std::vector<QSqlQuery> queries;
    for (const QString& sql : inserts)
        queries.push_back(prepared(db, sql));
    for (int i = 0; i < kMovements; ++i) {
        const int table = i % int(queries.size());
        const QVariant last = table >= 5 ? QVariant(QStringLiteral("大材")) : QVariant(kSite);
        run(queries[size_t(table)], {QStringLiteral("M%1").arg(i), double(i % 9 + 1), kStore, last});
    }
    t.commit();
}

void Ledger(benchmark::State& state)
{
    BenchDb bench({kSite});
    platform::Db& db = bench.db();
    addMovements(db);
    bench.settle();
    const common::Session& session = bench.session;

    platform::WidgetPrompter prompter;
    int rows = 0;
    const auto toFilledGrid = [&] {
        masterdata::MovementLedgerWindow window(db, prompter, session);
        window.ViewJg(MovementLedger::kBulk, QStringLiteral("钢筋"), QStringLiteral("Φ12"), kStore);
        rows = window.findChild<QTableView*>(QStringLiteral("MSF"))->model()->rowCount();
    };
    // What a hand-written ledger reads: each section's lines by its own
    // select, in the order the ledger lists them (by day, then by number).
    const auto bareSelects = [&] {
        const common::SqlFragment scope = session.siteScope();
        for (const masterdata::LedgerSection& section : MovementLedger::storeSections(MovementLedger::kBulk)) {
            const QStringList& fields = section.kind->fields;
            QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE 品名 = ? AND 规格 = ? AND %3 = ?")
                              .arg(fields.join(u','), section.table, section.placeColumn);
            QVariantList params{QStringLiteral("钢筋"), QStringLiteral("Φ12"), kStore};
            if (!section.matchColumn.isEmpty()) {
                sql += QStringLiteral(" AND %1 = ?").arg(section.matchColumn);
                params << section.matchValue;
            }
            if (section.userSitesOnly) {
                sql += QStringLiteral(" AND") + scope.sql;
                params += scope.params;
            }
            const auto day = std::find_if(fields.begin(), fields.end(),
                                          [](const QString& f) { return f.endsWith(QStringLiteral("日期")); });
            sql += QStringLiteral(" ORDER BY %1, 编号").arg(*day);
            QSqlQuery q = prepared(db, sql);
            run(q, params);
            QList<QVariantList> lines;
            const int columns = int(fields.size());
            while (q.next()) {
                QVariantList line;
                for (int i = 0; i < columns; ++i)
                    line << q.value(i);
                lines << line;
            }
        }
    };
    for (auto _ : state) {
        const Comparison c = interleave(kRounds, toFilledGrid, bareSelects);
        state.counters["rows"] = rows;
        report(state, "ledger", "Ledger of one material over 100,000 movements / bare selects", c, 1, 1.5);
    }
}

} // namespace

BENCHMARK(Ledger)->Iterations(1)->Unit(benchmark::kMillisecond);
