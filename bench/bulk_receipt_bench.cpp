// What the receipt store costs over the SQL a receipt must run anyway, on a
// database of years.
//
// SaveReceipt: a 100-line paid receipt saved through BulkReceiptStore against
// the statements an engineer would write by hand for the same save (number
// draw, review level, stock, lines, ledger row), in one transaction, each on
// a database of its own holding 1,000,000 older receipt lines that grows
// alike round after round.
// SaveOverOlderLines: the store's save there against the same save on empty
// tables.

#include "bench_db.h"
#include "bench_receipt.h"
#include "bench_rounds.h"
#include "common/session.h"
#include "materials/bulk_receipt_store.h"
#include "platform/db/db.h"

#include <QSqlQuery>
#include <functional>
#include <benchmark/benchmark.h>

namespace {

using namespace bench;

constexpr int kLines = 100;
const QString kSite = QStringLiteral("一号工地");

// A stock row of every material in every store the older lines use (the
// site's two, 一号库 and 二号库, and each other site's own), as the stock
// table of a database of years holds them: the save finds its rows among
// 25,500 by their keys, and asks no question.
void addStock(platform::Db& db)
{
    QStringList stores{years::store(0, 0), years::store(0, 1)};
    for (int site = 1; site < years::kSites; ++site)
        stores << years::store(site, 0);
    platform::Transaction t(db);
    QStringList rows;
    for (int i = 0; i < stores.size(); ++i)
        rows << QStringLiteral("(%1, '%2')").arg(i + 1).arg(stores[i]);
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES ") + rows.join(u','));
    // One statement a store: the names come from the code.
    int id = 0;
    for (int store = 0; store < stores.size(); ++store) {
        rows.clear();
        for (int m = 0; m < years::kMaterials; ++m)
            rows << QStringLiteral("(%1, '大材', '', '%2', '%3', '吨', %4, 0, 0, 0)")
                        .arg(++id)
                        .arg(years::material(m), years::kSpec)
                        .arg(store + 1);
        db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                               "VALUES ")
                + rows.join(u','));
    }
    t.commit();
}

materials::BulkReceipt receipt()
{
    return benchReceipt(kSite, kLines);
}

// Rounds of each comparison, after one round that only warms up. Each save
// draws a number of the day (999 is the day's limit): 21 rounds of 10 saves
// on one database stay well below it.
constexpr int kSaveRounds = 20;
constexpr int kSavesPerRound = 10;

// What the receipt's save must write anyway, as an engineer would write it by
// hand for this backend, in one transaction: the highest number of the day
// by its range and the day's counter, the review level, the stock of every
// line, the lines, the ledger row. On a server each statement is a round
// trip, so the lines go as one multi-row statement each (the stock by one
// UPDATE … FROM (VALUES …)); in SQLite's own process a statement costs
// little and one prepared statement per line is the plain way.
class BareSqlSave {
public:
    explicit BareSqlSave(BenchDb& b)
        : b_(b), db_(b.db()), r_(receipt()), server_(db_.backend() == platform::Backend::PostgreSQL),
          highest_(prepared(db_, QStringLiteral(
              "SELECT 编号 FROM 材料入库表 WHERE 编号 >= ? AND 编号 < ? ORDER BY 编号 DESC LIMIT 1"))),
          counter_(prepared(db_, QStringLiteral(
              "INSERT INTO 编号计数表(表名, 编号列, 日期, 序号) VALUES ('材料入库表', '编号', ?, CAST(? AS INTEGER) + 1) "
              "ON CONFLICT (表名, 编号列, 日期) DO UPDATE SET 序号 = CASE WHEN 编号计数表.序号 < CAST(? AS INTEGER) "
              "THEN CAST(? AS INTEGER) ELSE 编号计数表.序号 END + 1 RETURNING 序号"))),
          level_(prepared(db_, QStringLiteral(
              "SELECT 审核级别 FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = '大材入库'"))),
          stock_(prepared(db_, server_ ? batchedStockUpdate() : lineStockUpdate())),
          insert_(prepared(db_, lineInsert(server_ ? kLines : 1))),
          ledgerDelete_(prepared(db_, QStringLiteral("DELETE FROM 资金流水表 WHERE 单据编号 = ?"))),
          ledger_(prepared(db_, QStringLiteral(
              "INSERT INTO 资金流水表(日期, 摘要, 借方金额, 贷方金额, 交易方式, 单据编号, 银行帐号, 工地名称) "
              "VALUES (?, ?, 0, ?, ?, ?, ?, ?)")))
    {
    }

    void save()
    {
        const QDate today = db_.serverToday();
        const QString day = today.toString(QStringLiteral("yyMMdd"));
        const QString date = r_.date.toString(Qt::ISODate);
        platform::Transaction t(db_);
        run(highest_, {QStringLiteral("DR") + day, QStringLiteral("DR") + today.addDays(1).toString(QStringLiteral("yyMMdd"))});
        const int stored = highest_.next() ? highest_.value(0).toString().mid(8, 3).toInt() : 0;
        highest_.finish();
        run(counter_, {day, stored, stored, stored});
        counter_.next();
        const QString number = QStringLiteral("DR%1%2").arg(day).arg(counter_.value(0).toInt(), 3, 10, QChar(u'0'));
        counter_.finish();
        run(level_, {r_.site});
        level_.finish();
        QVariantList stock;
        QVariantList lines;
        double total = 0;
        for (const materials::BulkReceiptLine& line : r_.lines) {
            // The stock row's sub-class is matched as the store matches it:
            // no sub-class is the empty one (a NULL would match no row).
            const QString subclass = line.subclass.isNull() ? QStringLiteral("") : line.subclass;
            if (server_)
                stock << line.quantity << line.amount << subclass << line.name << line.spec << line.storeName;
            else
                stock << line.quantity << line.amount << line.amount << line.quantity << subclass << line.name
                      << line.spec << line.storeName;
            lines << number << date << r_.supplier << line.name << line.spec << line.loads << line.loadWeight
                  << line.quantity << r_.remark << line.plate << r_.paidFlag << line.price << line.amount << line.unit
                  << r_.site << r_.buyer << b_.session.personName << r_.planNumber << r_.paymentWay << r_.bank
                  << r_.bankAccount << line.subclass << line.storeName << r_.contractNumber << r_.sourceNumber
                  << QVariant(QMetaType(QMetaType::QString)) << 1 << 0;
            total += line.amount;
            if (!server_) {
                run(stock_, stock);
                posted_ += stock_.numRowsAffected();
                run(insert_, lines);
                stock.clear();
                lines.clear();
            }
        }
        if (server_) {
            run(stock_, stock);
            posted_ += stock_.numRowsAffected();
            run(insert_, lines);
        }
        run(ledgerDelete_, {number});
        run(ledger_, {date, QStringLiteral("从宏达建材采购材料(现金)"), total, r_.paymentWay, number, r_.bankAccount, r_.site});
        t.commit();
        ++saves_;
    }

    // Whether every save posted the stock of every line, as the store does.
    bool postedEveryLine() const { return posted_ == saves_ * qsizetype(r_.lines.size()); }

private:
    static constexpr int kColumns = 28;

    static QString lineInsert(int rows)
    {
        const QString row = QLatin1Char('(') + QStringList(kColumns, QStringLiteral("?")).join(u',') + QLatin1Char(')');
        return QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 数量, 吨位, 总量, 备注, 车牌号, 付款标志, 单价, 金额, 单位, "
                              "工地名称, 采购人, 制单人, 计划编号, 付款方式, 银行, 银行帐号, 类别2, 库房名称, 合同编号, 原始单号, 审核状态, 状态, 级别) "
                              "VALUES ")
               + QStringList(rows, row).join(u',');
    }
    static QString lineStockUpdate()
    {
        return QStringLiteral(
            "UPDATE 材料规格表 SET 数量 = 数量 + ?, 金额 = 金额 + ?, 单位平均价格 = (金额 + ?) / NULLIF(数量 + ?, 0) "
            "WHERE 类别 = '大材' AND COALESCE(类别2, '') = ? AND 品名 = ? AND 规格 = ? "
            "AND 库房编号 = (SELECT 编号 FROM 库房信息表 WHERE 名称 = ?)");
    }
    static QString batchedStockUpdate()
    {
        const QString row = QStringLiteral("(CAST(? AS DOUBLE PRECISION), CAST(? AS DOUBLE PRECISION), CAST(? AS VARCHAR), "
                                           "CAST(? AS VARCHAR), CAST(? AS VARCHAR), CAST(? AS VARCHAR))");
        return QStringLiteral("UPDATE 材料规格表 s SET 数量 = s.数量 + v.q, 金额 = s.金额 + v.a, "
                              "单位平均价格 = (s.金额 + v.a) / NULLIF(s.数量 + v.q, 0) "
                              "FROM (VALUES %1) v(q, a, 类别2, 品名, 规格, 库房) JOIN 库房信息表 k ON k.名称 = v.库房 "
                              "WHERE s.类别 = '大材' AND COALESCE(s.类别2, '') = v.类别2 AND s.品名 = v.品名 AND s.规格 = v.规格 "
                              "AND s.库房编号 = k.编号")
            .arg(QStringList(kLines, row).join(u','));
    }

    BenchDb& b_;
    platform::Db& db_;
    const materials::BulkReceipt r_;
    const bool server_;
    QSqlQuery highest_, counter_, level_, stock_, insert_, ledgerDelete_, ledger_;
    qsizetype posted_ = 0;
    qsizetype saves_ = 0;
};

// A keeper of both stores, with every right: a save writes only to the
// user's stores and needs the register right.
void makeKeeper(BenchDb& b)
{
    b.session.stores = {1, 2};
    b.session.functionList = QString(200, u'1');
}

const QStringList kYears = {QStringLiteral("材料入库表"), QStringLiteral("资金流水表")};

// Ready for the rounds: the stock, the keeper, a save before the
// benchmark's as an earlier session made one, and what the close of that
// session left.
void prepare(BenchDb& b, const materials::BulkReceipt& r)
{
    addStock(b.db());
    makeKeeper(b);
    b.settle([&] { materials::BulkReceiptStore(b.db(), b.session).save(r); });
}

// kSavesPerRound saves through `store`; the first refusal ends them and is
// kept in `failure`.
std::function<void()> saves(materials::BulkReceiptStore& store, const materials::BulkReceipt& r, QString& failure)
{
    return [&store, &r, &failure] {
        for (int i = 0; i < kSavesPerRound && failure.isEmpty(); ++i) {
            const auto result = store.save(r);
            if (result.status != common::SaveOutcome::Status::Saved)
                failure = result.refusal.message.isEmpty() ? QStringLiteral("not saved") : result.refusal.message;
        }
    };
}

// The store and the bare statements, each on a database of years of its own
// (1,000,000 older receipt lines); both start alike and grow by the same
// lines round after round.
void SaveReceipt(benchmark::State& state)
{
    BenchDb storeDb({kSite}, kYears);
    BenchDb bareDb({kSite}, kYears);
    const materials::BulkReceipt r = receipt();
    prepare(storeDb, r);
    prepare(bareDb, r);
    materials::BulkReceiptStore store(storeDb.db(), storeDb.session);
    BareSqlSave bare(bareDb);
    QString failure;
    for (auto _ : state) {
        const Comparison c = interleave(kSaveRounds, saves(store, r, failure), [&] {
            for (int i = 0; i < kSavesPerRound; ++i)
                bare.save();
        });
        if (!failure.isEmpty() || !bare.postedEveryLine()) {
            reportFailure(state, "save", failure.isEmpty() ? QStringLiteral("the bare save posted no stock") : failure);
            return;
        }
        report(state, "save", "Saving a 100-line receipt over " + yearsRowsText(kYears[0]) + " older lines, store / bare SQL", c,
               kSavesPerRound, 1.5);
    }
}

// The store on its database of years against the store on empty tables:
// the older lines must not slow a save.
void SaveOverOlderLines(benchmark::State& state)
{
    BenchDb yearsDb({kSite}, kYears);
    BenchDb emptyDb({kSite});
    const materials::BulkReceipt r = receipt();
    prepare(yearsDb, r);
    prepare(emptyDb, r);
    materials::BulkReceiptStore overYears(yearsDb.db(), yearsDb.session);
    materials::BulkReceiptStore onEmpty(emptyDb.db(), emptyDb.session);
    QString failure;
    for (auto _ : state) {
        const Comparison c = interleave(kSaveRounds, saves(overYears, r, failure), saves(onEmpty, r, failure));
        if (!failure.isEmpty()) {
            reportFailure(state, "save older lines", failure);
            return;
        }
        report(state, "save older lines",
               "Saving a 100-line receipt, over " + yearsRowsText(kYears[0]) + " older lines / on empty tables", c,
               kSavesPerRound, 1.5);
    }
}

} // namespace

// One iteration each: the rounds are inside, interleaved.
BENCHMARK(SaveReceipt)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveOverOlderLines)->Iterations(1)->Unit(benchmark::kMillisecond);
