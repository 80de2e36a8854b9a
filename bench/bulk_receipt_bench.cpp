// What the receipt store costs over the SQL a receipt must run anyway.
//
// SaveReceipt: a 100-line paid receipt saved through BulkReceiptStore against
// the same statements written by hand on one prepared query each (number
// draw, review level, a store lookup and a stock update per line, the line
// inserts, the ledger row), in one transaction, each on a database of its
// own that grows alike round after round.

#include "bench_db.h"
#include "bench_receipt.h"
#include "bench_rounds.h"
#include "common/session.h"
#include "materials/bulk_receipt_store.h"
#include "platform/db/db.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace bench;

constexpr int kLines = 100;
const QString kSite = QStringLiteral("一号工地");

// One stock row per line's material, in two stores: no question is asked.
void addStock(platform::Db& db)
{
    platform::Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
    for (int i = 0; i < kLines; ++i)
        db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                               "VALUES (?, '大材', '', ?, 'Φ12', '吨', ?, 0, 0, 0)"),
                {i + 1, QStringLiteral("材料%1").arg(i), i % 2 + 1});
    t.commit();
}

materials::BulkReceipt receipt()
{
    return benchReceipt(kSite, kLines);
}

// Rounds of each comparison, after one round that only warms up. Each save
// draws a number of the day (999 is the day's limit): 21 rounds of 15 saves
// stay well below it.
constexpr int kSaveRounds = 20;
constexpr int kSavesPerRound = 15;

// The statements a receipt save must run anyway, written by hand.
class BareSqlSave {
public:
    explicit BareSqlSave(BenchDb& b)
        : b_(b), db_(b.db()), r_(receipt()),
          highest_(prepared(db_, QStringLiteral("SELECT MAX(编号) FROM 材料入库表 WHERE 编号 LIKE ?"))),
          counter_(prepared(db_, QStringLiteral(
              "INSERT INTO 编号计数表(表名, 编号列, 日期, 序号) VALUES ('材料入库表', '编号', ?, 1) "
              "ON CONFLICT (表名, 编号列, 日期) DO UPDATE SET 序号 = 编号计数表.序号 + 1 RETURNING 序号"))),
          level_(prepared(db_, QStringLiteral(
              "SELECT 审核级别 FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = '大材入库'"))),
          storeId_(prepared(db_, QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ?"))),
          stock_(prepared(db_, QStringLiteral(
              "UPDATE 材料规格表 SET 数量 = 数量 + ?, 金额 = 金额 + ?, 单位平均价格 = (金额 + ?) / NULLIF(数量 + ?, 0) "
              "WHERE 类别 = '大材' AND COALESCE(类别2, '') = ? AND 品名 = ? AND 规格 = ? AND 库房编号 = ?"))),
          insert_(prepared(db_, QStringLiteral(
              "INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 数量, 吨位, 总量, 备注, 车牌号, 付款标志, 单价, 金额, 单位, "
              "工地名称, 采购人, 制单人, 计划编号, 付款方式, 银行, 银行帐号, 类别2, 库房名称, 合同编号, 原始单号, 审核状态, 状态, 级别) "
              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"))),
          ledgerDelete_(prepared(db_, QStringLiteral("DELETE FROM 资金流水表 WHERE 单据编号 = ?"))),
          ledger_(prepared(db_, QStringLiteral(
              "INSERT INTO 资金流水表(日期, 摘要, 借方金额, 贷方金额, 交易方式, 单据编号, 银行帐号, 工地名称) "
              "VALUES (?, ?, 0, ?, ?, ?, ?, ?)")))
    {
    }

    void save()
    {
        const QString day = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
        const QString date = r_.date.toString(Qt::ISODate);
        platform::Transaction t(db_);
        run(highest_, {QStringLiteral("DR") + day + u'%'});
        highest_.finish();
        run(counter_, {day});
        counter_.next();
        const QString number = QStringLiteral("DR%1%2").arg(day).arg(counter_.value(0).toInt(), 3, 10, QChar(u'0'));
        counter_.finish();
        run(level_, {r_.site});
        level_.finish();
        double total = 0;
        for (const materials::BulkReceiptLine& line : r_.lines) {
            run(storeId_, {line.storeName});
            storeId_.next();
            const QVariant store = storeId_.value(0);
            storeId_.finish();
            run(stock_, {line.quantity, line.amount, line.amount, line.quantity, line.subclass, line.name, line.spec,
                         store});
            run(insert_, {number, date, r_.supplier, line.name, line.spec, line.loads, line.loadWeight, line.quantity,
                          r_.remark, line.plate, r_.paidFlag, line.price, line.amount, line.unit, r_.site, r_.buyer,
                          b_.session.personName, r_.planNumber, r_.paymentWay, r_.bank, r_.bankAccount, line.subclass,
                          line.storeName, r_.contractNumber, r_.sourceNumber, QVariant(QMetaType(QMetaType::QString)),
                          1, 0});
            total += line.amount;
        }
        run(ledgerDelete_, {number});
        run(ledger_, {date, QStringLiteral("从宏达建材采购材料(现金)"), total, r_.paymentWay, number, r_.bankAccount, r_.site});
        t.commit();
    }

private:
    BenchDb& b_;
    platform::Db& db_;
    const materials::BulkReceipt r_;
    QSqlQuery highest_, counter_, level_, storeId_, stock_, insert_, ledgerDelete_, ledger_;
};

// The store and the bare statements, each on a database of its own; both
// start alike and grow by the same lines round after round.
void SaveReceipt(benchmark::State& state)
{
    BenchDb storeDb({kSite});
    BenchDb bareDb({kSite});
    addStock(storeDb.db());
    addStock(bareDb.db());
    // The keeper of both stores, with every right: a save writes only to
    // the user's stores and needs the register right.
    storeDb.session.stores = {1, 2};
    storeDb.session.functionList = QString(200, u'1');
    materials::BulkReceiptStore store(storeDb.db(), storeDb.session);
    BareSqlSave bare(bareDb);
    const materials::BulkReceipt r = receipt();
    QString failure;
    for (auto _ : state) {
        const Comparison c = interleave(
            kSaveRounds,
            [&] {
                for (int i = 0; i < kSavesPerRound && failure.isEmpty(); ++i) {
                    const auto result = store.save(r);
                    if (result.status != common::SaveOutcome::Status::Saved)
                        failure = result.refusal.message.isEmpty() ? QStringLiteral("not saved") : result.refusal.message;
                }
            },
            [&] {
                for (int i = 0; i < kSavesPerRound; ++i)
                    bare.save();
            });
        if (!failure.isEmpty()) {
            reportFailure(state, "save", failure);
            return;
        }
        report(state, "save", "Saving a 100-line receipt, store / bare SQL", c, kSavesPerRound, 1.5);
    }
}

} // namespace

// One iteration each: the rounds are inside, interleaved.
BENCHMARK(SaveReceipt)->Iterations(1)->Unit(benchmark::kMillisecond);
