// What the receipt store costs over the SQL a receipt must run anyway, and
// how long the detail report takes to its first page over a large table.
//
//   make bench && build-bench/bench/quarrow_bench
//
// SaveReceipt/Store saves a 100-line paid receipt through BulkReceiptStore;
// SaveReceipt/BareSql runs the same statements written by hand on one
// prepared query each (number draw, review level, a store lookup and a stock
// update per line, the line inserts, the ledger row), in one transaction.
// The ratio of the two is printed at the end and should stay under 1.5.

#include "common/session.h"
#include "materials/bulk_receipt_reports.h"
#include "materials/bulk_receipt_store.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/widget_prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kLines = 100;
constexpr int kReportLines = 100000;
const QString kSite = QStringLiteral("一号工地");

struct BenchDb {
    QTemporaryDir dir;
    std::unique_ptr<platform::Db> db;
    common::Session session;

    BenchDb()
    {
        platform::DbTarget target;
        target.backend = platform::Backend::SQLite;
        target.sqlitePath = dir.filePath(QStringLiteral("bench.db"));
        db = std::make_unique<platform::Db>(target);
        if (!db->open())
            qFatal("cannot open %s", qPrintable(db->lastError()));
        platform::migrateSchema(*db);
        session.personId = QStringLiteral("1");
        session.personName = QStringLiteral("张三");
        session.sites = {kSite};
        addStock();
    }

    // One stock row per line's material, in two stores: no question is asked.
    void addStock()
    {
        platform::Transaction t(*db);
        db->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
        for (int i = 0; i < kLines; ++i)
            db->exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                                    "VALUES (?, '大材', '', ?, 'Φ12', '吨', ?, 0, 0, 0)"),
                     {i + 1, QStringLiteral("材料%1").arg(i), i % 2 + 1});
        t.commit();
    }
};

materials::BulkReceipt receipt()
{
    materials::BulkReceipt r;
    r.date = QDate(2024, 3, 15);
    r.site = kSite;
    r.supplier = QStringLiteral("宏达建材");
    r.paidFlag = materials::kPaid;
    r.paymentWay = QStringLiteral("现金");
    r.buyer = QStringLiteral("李四");
    for (int i = 0; i < kLines; ++i) {
        materials::BulkReceiptLine line;
        line.name = QStringLiteral("材料%1").arg(i);
        line.spec = QStringLiteral("Φ12");
        line.unit = QStringLiteral("吨");
        line.quantity = 2 + i % 7;
        line.price = 10.5;
        line.amount = line.quantity * line.price;
        line.storeName = i % 2 ? QStringLiteral("二号库") : QStringLiteral("一号库");
        r.lines.push_back(line);
    }
    return r;
}

// Each iteration draws a number of the day; 999 is the day's limit.
constexpr int kIterations = 300;
std::map<std::string, double> g_seconds;

void SaveReceiptStore(benchmark::State& state)
{
    BenchDb b;
    materials::BulkReceiptStore store(*b.db, b.session);
    const materials::BulkReceipt r = receipt();
    for (auto _ : state) {
        const auto result = store.save(r);
        if (result.status != common::SaveOutcome::Status::Saved)
            state.SkipWithError(qPrintable(result.refusal.message));
    }
}

QSqlQuery prepared(platform::Db& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.prepare(sql))
        qFatal("%s", qPrintable(q.lastError().text()));
    return q;
}

void run(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
}

void SaveReceiptBareSql(benchmark::State& state)
{
    BenchDb b;
    platform::Db& db = *b.db;
    const materials::BulkReceipt r = receipt();
    QSqlQuery highest = prepared(db, QStringLiteral("SELECT MAX(编号) FROM 材料入库表 WHERE 编号 LIKE ?"));
    QSqlQuery counter = prepared(db, QStringLiteral(
        "INSERT INTO 编号计数表(表名, 编号列, 日期, 序号) VALUES ('材料入库表', '编号', ?, 1) "
        "ON CONFLICT (表名, 编号列, 日期) DO UPDATE SET 序号 = 编号计数表.序号 + 1 RETURNING 序号"));
    QSqlQuery level = prepared(db, QStringLiteral(
        "SELECT 审核级别 FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = '大材入库'"));
    QSqlQuery storeId = prepared(db, QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ?"));
    QSqlQuery stock = prepared(db, QStringLiteral(
        "UPDATE 材料规格表 SET 数量 = 数量 + ?, 金额 = 金额 + ?, 单位平均价格 = (金额 + ?) / NULLIF(数量 + ?, 0) "
        "WHERE 类别 = '大材' AND COALESCE(类别2, '') = ? AND 品名 = ? AND 规格 = ? AND 库房编号 = ?"));
    QSqlQuery insert = prepared(db, QStringLiteral(
        "INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 数量, 吨位, 总量, 备注, 车牌号, 付款标志, 单价, 金额, 单位, "
        "工地名称, 采购人, 制单人, 计划编号, 付款方式, 银行, 银行帐号, 类别2, 库房名称, 合同编号, 原始单号, 审核状态, 状态, 级别) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    QSqlQuery ledgerDelete = prepared(db, QStringLiteral("DELETE FROM 资金流水表 WHERE 单据编号 = ?"));
    QSqlQuery ledger = prepared(db, QStringLiteral(
        "INSERT INTO 资金流水表(日期, 摘要, 借方金额, 贷方金额, 交易方式, 单据编号, 银行帐号, 工地名称) "
        "VALUES (?, ?, 0, ?, ?, ?, ?, ?)"));
    const QString day = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    const QString date = r.date.toString(Qt::ISODate);
    for (auto _ : state) {
        platform::Transaction t(db);
        run(highest, {QStringLiteral("DR") + day + u'%'});
        highest.finish();
        run(counter, {day});
        counter.next();
        const QString number = QStringLiteral("DR%1%2").arg(day).arg(counter.value(0).toInt(), 3, 10, QChar(u'0'));
        counter.finish();
        run(level, {r.site});
        level.finish();
        double total = 0;
        for (const materials::BulkReceiptLine& line : r.lines) {
            run(storeId, {line.storeName});
            storeId.next();
            const QVariant store = storeId.value(0);
            storeId.finish();
            run(stock, {line.quantity, line.amount, line.amount, line.quantity, line.subclass, line.name, line.spec,
                        store});
            run(insert, {number, date, r.supplier, line.name, line.spec, line.loads, line.loadWeight, line.quantity,
                         r.remark, line.plate, r.paidFlag, line.price, line.amount, line.unit, r.site, r.buyer,
                         b.session.personName, r.planNumber, r.paymentWay, r.bank, r.bankAccount, line.subclass,
                         line.storeName, r.contractNumber, r.sourceNumber, QVariant(QMetaType(QMetaType::QString)),
                         1, 0});
            total += line.amount;
        }
        run(ledgerDelete, {number});
        run(ledger, {date, QStringLiteral("从宏达建材采购材料(现金)"), total, r.paymentWay, number, r.bankAccount, r.site});
        t.commit();
    }
}

// 100,000 effective lines: the detail report's table built and read, the
// preview laid out to its pages and its first page painted: the time the
// user waits.
void DetailReportFirstPage(benchmark::State& state)
{
    BenchDb b;
    platform::Db& db = *b.db;
    {
        platform::Transaction t(db);
        QSqlQuery insert = prepared(db, QStringLiteral(
            "INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 数量, 总量, 付款标志, 单价, 金额, 单位, 工地名称, 采购人, 制单人, 状态, 级别) "
            "VALUES (?, ?, ?, ?, 'Φ12', 1, ?, '已付', 10, ?, '吨', ?, '李四', '张三', 1, 0)"));
        for (int i = 0; i < kReportLines; ++i)
            run(insert, {QStringLiteral("DR240315%1").arg(i / 100 % 1000, 3, 10, QChar(u'0')),
                         QDate(2024, 1, 1).addDays(i % 300).toString(Qt::ISODate),
                         QStringLiteral("供应商%1").arg(i % 20), QStringLiteral("材料%1").arg(i % 100), double(i % 9 + 1),
                         double(i % 9 + 1) * 10, kSite});
        t.commit();
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        materials::BulkReceiptReportStore store(db, b.session);
        const auto built = store.buildDetailTable({});
        if (built.outcome != materials::BulkReceiptReportStore::Outcome::Built) {
            state.SkipWithError("the detail table was not built");
            break;
        }
        const auto layout = platform::report::Template::load(platform::report::templateFile(
            materials::BulkReceiptReportStore::detailReport(materials::DetailLayout::ByDate)));
        platform::report::Report report(layout, platform::report::readWorkTable(db, built.table, layout));
        state.counters["table_ms"] = double(clock.elapsed());
        platform::WidgetPrompter prompter;
        const platform::report::ReportPreview preview(report, prompter);
        state.counters["pages"] = preview.pageCount();
        state.counters["rows"] = report.rows().size();
    }
}

// Keeps each benchmark's real time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                g_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
};

} // namespace

BENCHMARK(SaveReceiptStore)->Name("SaveReceipt/Store")->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveReceiptBareSql)->Name("SaveReceipt/BareSql")->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(DetailReportFirstPage)->Name("DetailReport/100000Lines")->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto store = g_seconds.find("SaveReceipt/Store/iterations:300");
    const auto bare = g_seconds.find("SaveReceipt/BareSql/iterations:300");
    if (store != g_seconds.end() && bare != g_seconds.end() && bare->second > 0)
        std::printf("\nSaving a %d-line receipt, store / bare SQL: %.2f (limit 1.5)\n", kLines,
                    store->second / bare->second);
    return 0;
}
