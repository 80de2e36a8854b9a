// What the cost statistics cost on a busy site of a database of years: a
// year of documents in every table the site's figures count (100,000 lines,
// rented-material lines and fixed-asset stays among them) after the older
// rows of fifty sites and three years in the same tables, computed as
// FrmGdcbTj's row of the site and as the 收支平衡查询 sheet of it, against the
// bare aggregate selects those figures need. Then FrmGdcbTj over the project
// of the fifty sites of those years, timed.

#include "bench_db.h"
#include "bench_rounds.h"
#include "common/session.h"
#include "costs/cost_figures.h"
#include "costs/cost_store.h"
#include "platform/db/db.h"

#include <QElapsedTimer>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace bench;

constexpr int kLines = 100000;
constexpr int kRounds = kTightRounds;
const QString kProject = QStringLiteral("城南项目");
const QString kSupplier = QStringLiteral("甲供应商");

QString siteName(int i)
{
    return years::site(i);
}

// The tables the figures are summed from.
const QStringList kTables = {
    QStringLiteral("材料入库表"),     QStringLiteral("大材直进直出表"), QStringLiteral("材料出库表"),
    QStringLiteral("材料退库表"),     QStringLiteral("零星材料入库表"), QStringLiteral("零星材料直进直出表"),
    QStringLiteral("零星材料出库表"), QStringLiteral("零星材料退库表"), QStringLiteral("设备租赁表"),
    QStringLiteral("运力明细表"),     QStringLiteral("其它支出表"),     QStringLiteral("工资表"),
    QStringLiteral("员工工资结算表"), QStringLiteral("入帐表"),         QStringLiteral("供应商帐目明细"),
    QStringLiteral("租赁明细表"),     QStringLiteral("固定资产折旧表")};

// One statement per table, each line at a day of 2025.
const char* const kInserts[] = {
    "INSERT INTO 材料入库表(编号, 日期, 工地名称, 姓名, 金额, 状态, 付款标志) VALUES (?, ?, ?, ?, ?, 1, '未付')",
    "INSERT INTO 大材直进直出表(编号, 日期, 工地名称, 姓名, 金额, 状态, 付款标志) VALUES (?, ?, ?, ?, ?, 1, '已付')",
    "INSERT INTO 材料出库表(编号, 日期, 工地名称, 承包商名称, 金额) VALUES (?, ?, ?, ?, ?)",
    "INSERT INTO 材料退库表(编号, 日期, 工地名称, 承包商名称, 金额) VALUES (?, ?, ?, ?, ?)",
    "INSERT INTO 零星材料入库表(编号, 日期, 工地名称, 姓名, 金额, 状态, 付款标志) VALUES (?, ?, ?, ?, ?, 1, '未付')",
    "INSERT INTO 零星材料直进直出表(编号, 日期, 工地名称, 姓名, 金额, 状态, 付款标志) VALUES (?, ?, ?, ?, ?, 1, '已付')",
    "INSERT INTO 零星材料出库表(编号, 日期, 工地名称, 承包商名称, 金额) VALUES (?, ?, ?, ?, ?)",
    "INSERT INTO 零星材料退库表(编号, 日期, 工地名称, 承包商名称, 金额) VALUES (?, ?, ?, ?, ?)",
    "INSERT INTO 设备租赁表(编号, 日期, 工地名称, 供应商名称, 金额, 付款标志) VALUES (?, ?, ?, ?, ?, '未付')",
    "INSERT INTO 运力明细表(编号, 日期, 工地名称, 姓名, 金额, 付款标志) VALUES (?, ?, ?, ?, ?, 0)",
    "INSERT INTO 其它支出表(编号, 日期, 工地名称, 项目, 费用, 状态) VALUES (?, ?, ?, ?, ?, 1)",
    "INSERT INTO 工资表(工资编号, 日期, 工地名称, 姓名, 支取金额, 状态) VALUES (?, ?, ?, ?, ?, 1)",
    "INSERT INTO 员工工资结算表(编号, 结算日期, 工地名称, 姓名, 结算金额, 状态) VALUES (?, ?, ?, ?, ?, 1)",
    "INSERT INTO 入帐表(编号, 日期, 工地名称, 项目, 金额, 状态) VALUES (?, ?, ?, '工程付款', ?, 1)",
    "INSERT INTO 供应商帐目明细(工资编号, 日期, 工地名称, 姓名, 支取金额, 状态) VALUES (?, ?, ?, ?, ?, 1)",
};

// The project, its sites, and the suppliers: the benchmark's own and those
// of the older rows, every other one counted.
void addSites(platform::Db& db, int sites)
{
    db.exec(QStringLiteral("INSERT INTO 工程项目表(工程项目编号, 工程项目名称) VALUES ('P1', ?)"), {kProject});
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 供应商名称, 核算标志) VALUES (1, ?, 1)"), {kSupplier});
    for (int i = 0; i < 40; ++i)
        db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 供应商名称, 核算标志) VALUES (?, ?, ?)"),
                {i + 2, years::supplier(i), i % 2});
    for (int i = 0; i < sites; ++i)
        db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号, 预算金额) VALUES (?, ?, 'P1', 1000000)"),
                {i + 1, siteName(i)});
}

// Rows of one table gathered and written many to a statement: the set-up
// of five million rows one statement each took most of a benchmark run on
// PostgreSQL. `sql` is an INSERT of one row; its VALUES group repeats.
class BatchInsert {
public:
    BatchInsert(platform::Db& db, const QString& sql)
        : db_(db), head_(sql.section(QStringLiteral(" VALUES "), 0, 0)), row_(sql.section(QStringLiteral(" VALUES "), 1)),
          // SQLite's driver looks each bound value up among all of its
          // statement's: a few rows each there; many on a server.
          perStatement_(db.backend() == platform::Backend::SQLite ? 16 : 1000)
    {
    }
    ~BatchInsert() { flush(); }

    void add(const QVariantList& values)
    {
        params_ += values;
        if (++rows_ == perStatement_)
            flush();
    }
    void flush()
    {
        if (rows_ == 0)
            return;
        db_.exec(head_ + QStringLiteral(" VALUES ") + QStringList(rows_, row_).join(u','), params_);
        params_.clear();
        rows_ = 0;
    }

private:
    platform::Db& db_;
    QString head_;
    QString row_;
    int perStatement_;
    int rows_ = 0;
    QVariantList params_;
};

// A year of one site: the lines spread over the tables and the days, a
// tenth of the rented-material lines returns and some stays closed.
void addYear(platform::Db& db, int site, int lines)
{
    const QString name = siteName(site);
    const QDate first(2025, 1, 1);
    platform::Transaction t(db);
    std::vector<std::unique_ptr<BatchInsert>> tables;
    for (const char* sql : kInserts)
        tables.push_back(std::make_unique<BatchInsert>(db, QString::fromUtf8(sql)));
    BatchInsert rent(db, QStringLiteral("INSERT INTO 租赁明细表(编号, 日期, 工地名称, 业务类型, 品名, 总量, 日租金) "
                                        "VALUES (?, ?, ?, ?, '钢管', ?, 0.02)"));
    BatchInsert stay(db, QStringLiteral("INSERT INTO 固定资产折旧表(编号, 工地名称, 数量, 日折旧额, 进场日期, 出场日期, 折旧额) "
                                        "VALUES (?, ?, 2, 3, ?, ?, ?)"));
    const int kinds = int(tables.size()) + 2;
    for (int i = 0; i < lines; ++i) {
        const QString number = QStringLiteral("S%1L%2").arg(site).arg(i);
        const QDate day = first.addDays(i % 365);
        const int kind = i % kinds;
        const double amount = double(i % 97 + 1) * 10.5;
        if (kind < int(tables.size())) {
            QVariantList values{number, day, name};
            if (kind != 13)
                values << kSupplier;
            values << amount;
            tables[size_t(kind)]->add(values);
        } else if (kind == int(tables.size())) {
            rent.add({number, day, name, i % 10 == 0 ? QStringLiteral("还") : QStringLiteral("租"), double(i % 50 + 1)});
        } else {
            const bool closed = i % 3 == 0;
            stay.add({number, name, day, closed ? QVariant(day.addDays(30)) : QVariant(QMetaType(QMetaType::QDate)),
                      closed ? 180.0 : 0.0});
        }
    }
    for (auto& table : tables)
        table->flush();
    rent.flush();
    stay.flush();
    t.commit();
}

// One pass of one row: its figures and what follows them (FROM …).
struct Pass {
    QStringList figures;
    QString from;
};
// The widest pass: the contract changes' four sums.
constexpr int kPassWidth = 4;

// Every one-row aggregate the site's figures need, as a hand writes them:
// one pass over each table the figures read (the contract tables too,
// empty here), its figures as conditional sums.
std::vector<Pass> figurePasses()
{
    const QString effective = QStringLiteral("COALESCE(状态, 0) <> 0");
    const QString counted = QStringLiteral("姓名 IN (SELECT 供应商名称 FROM 原材料供应商 WHERE COALESCE(核算标志, 0) <> 0)");
    const QString unpaid = QStringLiteral("付款标志 = '未付'");
    const auto when = [](const QString& condition, const char* column) {
        return QStringLiteral("SUM(CASE WHEN %1 THEN %2 END)").arg(condition, QString::fromUtf8(column));
    };
    const auto pass = [](const QStringList& sums, const char* table, const QString& where = {}) {
        return Pass{sums, QStringLiteral(" FROM %1 WHERE 工地名称 = ?%2").arg(QString::fromUtf8(table), where)};
    };
    const auto contractPass = [](const QStringList& sums, const char* table) {
        return Pass{sums, QStringLiteral(" FROM %1 t JOIN 合同表 c ON c.编号 = t.合同编号 "
                                         "WHERE c.工程名称 = ? AND COALESCE(t.状态, 0) <> 0")
                              .arg(QString::fromUtf8(table))};
    };
    const QString sub = QStringLiteral("c.合同名称 = '分包合同'");
    const QString main = QStringLiteral("COALESCE(c.合同名称, '') <> '分包合同'");
    const auto both = [&](const QString& extra) {
        return QStringList{when(sub + extra, "t.金额"), when(main + extra, "t.金额")};
    };
    const QStringList purchase{when(effective + QStringLiteral(" AND ") + counted, "金额"), when(effective + QStringLiteral(" AND ") + unpaid, "金额")};
    const QStringList direct{when(effective, "金额"), when(effective + QStringLiteral(" AND ") + counted, "金额"),
                             when(effective + QStringLiteral(" AND ") + unpaid, "金额")};
    return {Pass{{QStringLiteral("预算金额")}, QStringLiteral(" FROM 工地名称 WHERE 工地名称 = ?")},
            pass(purchase, "材料入库表"),
            pass(direct, "大材直进直出表"),
            pass({QStringLiteral("SUM(金额)")}, "材料出库表"),
            pass({QStringLiteral("SUM(金额)")}, "材料退库表"),
            pass(purchase, "零星材料入库表"),
            pass(direct, "零星材料直进直出表"),
            pass({QStringLiteral("SUM(金额)")}, "零星材料出库表"),
            pass({QStringLiteral("SUM(金额)")}, "零星材料退库表"),
            pass({QStringLiteral("SUM(金额)"), when(unpaid, "金额")}, "设备租赁表"),
            pass({QStringLiteral("SUM(金额)"), when(QStringLiteral("COALESCE(付款标志, 0) = 0"), "金额")}, "运力明细表"),
            pass({QStringLiteral("SUM(支取金额)")}, "工资表", QStringLiteral(" AND ") + effective),
            pass({QStringLiteral("SUM(结算金额)")}, "员工工资结算表", QStringLiteral(" AND ") + effective),
            pass({QStringLiteral("SUM(折旧额)")}, "固定资产折旧表", QStringLiteral(" AND 出场日期 IS NOT NULL")),
            pass({QStringLiteral("SUM(费用)")}, "其它支出表", QStringLiteral(" AND ") + effective),
            pass({QStringLiteral("SUM(金额)")}, "入帐表", QStringLiteral(" AND %1 AND 项目 = '工程付款'").arg(effective)),
            pass({when(QStringLiteral("COALESCE(合同编号, '') = ''"), "支取金额"),
                  when(QStringLiteral("COALESCE(合同编号, '') <> ''"), "支取金额"), when(counted, "支取金额")},
                 "供应商帐目明细", QStringLiteral(" AND ") + effective),
            Pass{{when(sub, "c.合同金额"), when(main, "c.合同金额")},
                 QStringLiteral(" FROM 合同表 c WHERE c.工程名称 = ? AND COALESCE(c.状态, 0) <> 0")},
            contractPass(both({}), "合同付款表"),
            contractPass(both(QStringLiteral(" AND t.变更性质 = '增加'")) + both(QStringLiteral(" AND t.变更性质 = '减少'")),
                         "合同变更表"),
            contractPass(both({}), "合同奖励表"),
            contractPass(both({}), "合同索赔表")};
}

// The passes in one statement (one round trip to a server): a UNION ALL
// of a numbered row each, its figures padded to the widest, which a server
// may run side by side as it runs the program's view; or (`crossJoined`)
// one row of them all, which a server runs one pass after the other.
QString passesStatement(const std::vector<Pass>& passes, bool crossJoined)
{
    QStringList parts;
    for (size_t i = 0; i < passes.size(); ++i) {
        const Pass& p = passes[i];
        if (crossJoined) {
            parts << QStringLiteral("(SELECT %1%2) p%3").arg(p.figures.join(QStringLiteral(", ")), p.from).arg(i);
            continue;
        }
        const QStringList padding(kPassWidth - int(p.figures.size()), QStringLiteral("CAST(NULL AS DOUBLE PRECISION)"));
        parts << QStringLiteral("SELECT %1, %2%3").arg(i).arg((p.figures + padding).join(QStringLiteral(", ")), p.from);
    }
    return crossJoined ? QStringLiteral("SELECT * FROM ") + parts.join(QStringLiteral(" CROSS JOIN "))
                       : parts.join(QStringLiteral(" UNION ALL "));
}

// Then the rental lines and the open stays.
std::vector<QString> bareSelects(const std::vector<Pass>& passes)
{
    return {passesStatement(passes, false),
            QStringLiteral("SELECT 日期, 业务类型, SUM(总量), 日租金 FROM 租赁明细表 WHERE 工地名称 = ? "
                           "GROUP BY 日期, 业务类型, 日租金"),
            QStringLiteral("SELECT 进场日期, 日折旧额, SUM(数量) FROM 固定资产折旧表 WHERE 出场日期 IS NULL AND 工地名称 = ? "
                           "GROUP BY 进场日期, 日折旧额")};
}

// Each pass's figures, in the order of the passes, as the statement reads them.
std::vector<QVariant> figuresRead(platform::Db& db, const std::vector<Pass>& passes, const QString& site,
                                  bool crossJoined)
{
    const QString sql = passesStatement(passes, crossJoined);
    QSqlQuery q = prepared(db, sql);
    run(q, QVariantList(sql.count(u'?'), site));
    std::vector<QVariant> figures;
    if (crossJoined) {
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                figures.push_back(q.value(c));
        return figures;
    }
    std::map<int, std::vector<QVariant>> byPass;
    while (q.next())
        for (int c = 0; c < int(passes[size_t(q.value(0).toInt())].figures.size()); ++c)
            byPass[q.value(0).toInt()].push_back(q.value(c + 1));
    for (const auto& [pass, values] : byPass)
        figures.insert(figures.end(), values.begin(), values.end());
    return figures;
}

// Whether the UNION ALL reads what the passes joined into one row read: the
// baseline's shape changes its cost, not its figures.
bool sameFigures(const std::vector<QVariant>& a, const std::vector<QVariant>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].isNull() != b[i].isNull())
            return false;
        const double x = a[i].toDouble();
        const double y = b[i].toDouble();
        // Summed in another order by a parallel plan.
        if (std::abs(x - y) > 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}))
            return false;
    }
    return true;
}

void readAll(platform::Db& db, const std::vector<QString>& selects, const QString& site)
{
    for (const QString& sql : selects) {
        QSqlQuery q = prepared(db, sql);
        run(q, QVariantList(sql.count(u'?'), site));
        while (q.next()) {
        }
    }
}

void SiteCostComputation(benchmark::State& state)
{
    BenchDb bench({siteName(0)}, kTables);
    platform::Db& db = bench.db();
    addSites(db, 1);
    addYear(db, 0, kLines);
    costs::CostStore store(db, bench.session);
    const QString site = siteName(0);
    QString total;
    const auto computed = [&] {
        // FrmGdcbTj's row of the site, then the sheet of the site.
        const costs::SiteFigures figures = store.siteFigures({site}).at(0);
        total = costs::siteRow(1, figures, costs::MaterialMethod::ByIssue).at(10);
        const auto scoped = store.scope({}, site);
        store.items(std::get<costs::CostScope>(scoped), costs::MaterialMethod::ByIssue);
        store.sheetBudget(std::get<costs::CostScope>(scoped));
    };
    bench.settle(computed);
    const std::vector<Pass> passes = figurePasses();
    if (!sameFigures(figuresRead(db, passes, site, false), figuresRead(db, passes, site, true))) {
        reportFailure(state, "cost", QStringLiteral("the passes as a UNION ALL read other figures than joined in one row"));
        return;
    }
    const std::vector<QString> selects = bareSelects(passes);
    const auto bare = [&] {
        readAll(db, selects, site);
        readAll(db, selects, site);
    };
    for (auto _ : state) {
        const Comparison c = interleave(kRounds, computed, bare);
        report(state, "cost", "Site cost row and sheet over 100,000 lines / bare aggregate selects", c, 1, 1.25);
    }
}

// FrmGdcbTj over the fifty sites of the older rows: the time of one query.
void ProjectOfFiftySites(benchmark::State& state)
{
    constexpr int kSites = years::kSites;
    BenchDb bench(years::sites(), kTables);
    platform::Db& db = bench.db();
    addSites(db, kSites);
    costs::CostStore store(db, bench.session);
    const auto project = [&] {
        int rows = 0;
        for (const costs::SiteFigures& figures : store.siteFigures(store.listedSites(kProject, {})))
            rows += int(costs::siteRow(rows + 1, figures, costs::MaterialMethod::ByIssue).size() > 0);
        return rows;
    };
    bench.settle(project);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        state.counters["rows"] = project();
        std::printf("cost project of %d sites (%s): %lld ms\n", kSites, backendName(), qint64(timer.elapsed()));
    }
}

} // namespace

BENCHMARK(SiteCostComputation)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ProjectOfFiftySites)->Iterations(1)->Unit(benchmark::kMillisecond);
