#include "common/session.h"
#include "materials/borrow_return_store.h"
#include "materials/borrow_store.h"

#include "material_store_fixture.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using materials::BorrowLine;
using materials::BorrowStore;
using platform::Db;
using Status = common::SaveOutcome::Status;

namespace {

using material_store_fixture::kSite;
using material_store_fixture::stockOf;
using material_store_fixture::user;

// Stock rows: 1 扣件 直角 in 一号库 (20 个, 200 元, 10); 2 扣件 直角 in
// 二号库 (4, 48, 12); 3 钢管 Φ48 in 一号库 (2.5, 25, 10).
void addLoanStock(Db& db)
{
    material_store_fixture::addStock(db,
                                     "(1, '零星材料', '', '扣件', '直角', '个', 1, 20, 200, 10), "
                                     "(2, '零星材料', '', '扣件', '直角', '个', 2, 4, 48, 12), "
                                     "(3, '零星材料', '', '钢管', 'Φ48', '根', 1, 2.5, 25, 10)");
}

BorrowLine loanOf(const char* store, const char* name, const char* spec, double quantity)
{
    BorrowLine l;
    l.number = QStringLiteral("JY");
    l.date = QDate(2024, 3, 15);
    l.name = QString::fromUtf8(name);
    l.spec = QString::fromUtf8(spec);
    l.quantity = quantity;
    l.person = QStringLiteral("王五");
    l.maker = QStringLiteral("别人");   // never stored: the saving user is the maker
    l.remark = QStringLiteral("无");
    l.site = kSite;
    l.department = QStringLiteral("木工班");
    l.unit = QStringLiteral("个");
    l.storeName = QString::fromUtf8(store);
    l.category = QStringLiteral("零星材料");
    return l;
}

BorrowLine clamps(double quantity, const char* store = "一号库") { return loanOf(store, "扣件", "直角", quantity); }
BorrowLine pipes(double quantity) { return loanOf("一号库", "钢管", "Φ48", quantity); }

// The stored line of a number as a search hands it back: its version with it.
BorrowLine foundLoan(BorrowStore& store, BorrowLine line, const QString& number)
{
    line.number = number;
    line.version = store.versionsOf({number})[number];
    return line;
}

QString loanRows(Db& db)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 编号, 数量, 制单人, 归还标志, 已还数量, 库房名称 FROM 借用表 ORDER BY 编号"));
    QStringList lines;
    for (int r = 0; r < rows.size(); ++r)
        lines << QStringLiteral("%1/%2/%3/%4/%5/%6")
                     .arg(rows.at(r, 0).toString())
                     .arg(rows.at(r, 1).toDouble())
                     .arg(rows.at(r, 2).toString(), rows.at(r, 3).toString())
                     .arg(rows.at(r, 4).toDouble())
                     .arg(rows.at(r, 5).toString());
    return lines.join(u' ');
}

} // namespace

class BorrowStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each line is a loan of its own, numbered consecutively in one save,
    // made by the saving user; stock leaves at the row's average price.
    void newLoansTakeStock()
    {
        TestDb t;
        addLoanStock(t.db());
        const common::Session session = user();
        BorrowStore store(t.db(), session);
        const common::SaveOutcome result = store.save({clamps(3), pipes(1), clamps(2, "二号库")}, true);
        QCOMPARE(int(result.status), int(Status::Saved));
        const QString day = material_store_fixture::today(t.db(), QStringLiteral("JY"));
        QCOMPARE(result.number, QStringList({day + "001", day + "002", day + "003"}).join(u','));
        QCOMPARE(t.db().query(QStringLiteral("SELECT 制单人, 归还标志, 已还数量 FROM 借用表 ORDER BY 编号")).at(0, 0).toString(),
                 material_store_fixture::kMaker);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 借用表 WHERE 归还标志 = '未还' AND 已还数量 = 0")).toInt(), 3);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("17/170/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("2/24/12"));
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("1.5/15/10"));
        QCOMPARE(store.previewNumber(), day + "004");
    }

    // The limit is the stock itself: 2.5 of 2.5 goes, 2.6 does not, and two
    // lines of one row count together.
    void lendsNoMoreThanTheRowHolds_data()
    {
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<bool>("saved");
        QTest::newRow("all of it") << QList<double>{2.5} << true;
        QTest::newRow("over it") << QList<double>{2.6} << false;
        QTest::newRow("two lines over it") << QList<double>{1.5, 1.5} << false;
    }
    void lendsNoMoreThanTheRowHolds()
    {
        QFETCH(QList<double>, quantities);
        QFETCH(bool, saved);
        TestDb t;
        addLoanStock(t.db());
        const common::Session session = user();
        BorrowStore store(t.db(), session);
        std::vector<BorrowLine> lines;
        for (double q : quantities)
            lines.push_back(pipes(q));
        const common::SaveOutcome result = store.save(lines, true);
        QCOMPARE(result.saved(), saved);
        if (saved) {
            QCOMPARE(stockOf(t.db(), 3), QStringLiteral("0/0/10"));
            return;
        }
        QVERIFY2(result.refusal.message.contains(BorrowStore::kOverStock), qPrintable(result.refusal.message));
        QCOMPARE(result.refusal.field, QStringLiteral("quantity"));
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("2.5/25/10"));
        QCOMPARE(material_store_fixture::rowsIn(t.db(), "借用表"), 0);
    }

    // A change reverses what is stored and lends the new line: 5 → 3 gives
    // 2 back, a change of store moves the loan to the other row, and a
    // change may lend again what it gave back.
    void changeRelendsFromTheStoredLine()
    {
        TestDb t;
        addLoanStock(t.db());
        const common::Session session = user();
        BorrowStore store(t.db(), session);
        const QString number = store.save({clamps(5)}, true).number;
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("15/150/10"));

        QVERIFY(store.save({foundLoan(store, clamps(3), number)}, false).saved());
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("17/170/10"));

        QVERIFY(store.save({foundLoan(store, clamps(4, "二号库"), number)}, false).saved());
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("0/0/12"));

        // All 20 of 一号库 again: what the stored line held counts as free.
        QVERIFY(store.save({foundLoan(store, clamps(20), number)}, false).saved());
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("0/0/10"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("4/48/12"));
        QCOMPARE(loanRows(t.db()), number + QStringLiteral("/20/张三/未还/0/一号库"));
    }

    // 1.111 t lent of a row of 3.333 t worth 9797.92 at 2939.67 leaves it
    // worth 6531.95: the loan takes 3265.97, as an issue of the same would.
    // Changed to 2.222 t it takes 6531.95; deleted, it gives that back.
    void loanMovesTheStockValueToTheFen()
    {
        TestDb t;
        material_store_fixture::addStock(t.db(), "(4, '零星材料', '', '钢板', 'Q235', 't', 1, 3.333, 9797.92, 2939.67)");
        const common::Session session = user();
        BorrowStore store(t.db(), session);
        const auto value = [&] { return t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 4")).toDouble(); };
        const QString number = store.save({loanOf("一号库", "钢板", "Q235", 1.111)}, true).number;
        QCOMPARE(value(), 6531.95);
        QVERIFY(store.save({foundLoan(store, loanOf("一号库", "钢板", "Q235", 2.222), number)}, false).saved());
        QCOMPARE(value(), 3265.97);
        QVERIFY(store.remove(number, store.versionsOf({number})[number]).ok);
        QCOMPARE(value(), 9797.92);
    }

    // One found loan twice on the grid would be given back once and lent
    // twice: refused, naming the second line, and nothing moves.
    void foundLoanTwiceRefused()
    {
        TestDb t;
        addLoanStock(t.db());
        const common::Session session = user();
        BorrowStore store(t.db(), session);
        const QStringList numbers = store.save({clamps(5), pipes(1)}, true).number.split(u',');
        QCOMPARE(numbers.size(), 2);
        const common::SaveOutcome twice =
            store.save({foundLoan(store, clamps(3), numbers[0]), foundLoan(store, pipes(1), numbers[1]),
                        foundLoan(store, clamps(3), numbers[0])},
                       false);
        QCOMPARE(int(twice.status), int(Status::Refused));
        QCOMPARE(twice.refusal.line, 3);
        QCOMPARE(twice.refusal.message, QStringLiteral("第3行：借用记录%1重复，请检查！").arg(numbers[0]));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("15/150/10"));
    }

    // A screen older than the stored line is refused, nothing moves.
    void staleChangeRefused()
    {
        TestDb t;
        addLoanStock(t.db());
        const common::Session session = user();
        BorrowStore store(t.db(), session);
        const QString number = store.save({clamps(5)}, true).number;
        const BorrowLine shown = foundLoan(store, clamps(4), number);
        QVERIFY(store.save({foundLoan(store, clamps(3), number)}, false).saved());
        const common::SaveOutcome stale = store.save({shown}, false);
        QCOMPARE(int(stale.status), int(Status::Refused));
        QCOMPARE(stale.refusal.message, common::kStaleDocument);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("17/170/10"));
    }

    // A delete gives back what is stored, whatever the panel shows.
    void deleteGivesBackTheStoredQuantity()
    {
        TestDb t;
        addLoanStock(t.db());
        const common::Session session = user();
        BorrowStore store(t.db(), session);
        const QString number = store.save({clamps(6)}, true).number;
        const BorrowLine shown = foundLoan(store, clamps(1), number);
        QVERIFY(store.remove(number, shown.version).ok);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(material_store_fixture::rowsIn(t.db(), "借用表"), 0);
        QVERIFY(!store.remove(number, shown.version).ok);
    }

    // What a line may lend is the stock row of its class, the row the save
    // takes from, not the material of every class in the store together.
    void availableFollowsTheLinesClass()
    {
        TestDb t;
        addLoanStock(t.db());
        t->exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                               "VALUES (9, '大材', '扣件', '直角', '个', 1, 100, 1000, 10)"));
        const common::Session session = user();
        BorrowStore store(t.db(), session);
        QCOMPARE(store.available(QStringLiteral("一号库"), QStringLiteral("零星材料"), QStringLiteral("扣件"),
                                 QStringLiteral("直角")),
                 20.0);
        QCOMPARE(store.save({clamps(21)}, true).refusal.field, QStringLiteral("quantity"));
    }

    // A line with a return booked on it stays: no change, no delete.
    void returnedLineRefused()
    {
        TestDb t;
        addLoanStock(t.db());
        const common::Session session = user();
        BorrowStore store(t.db(), session);
        const QString number = store.save({clamps(6)}, true).number;
        materials::BorrowReturnStore returns(t.db(), session);
        QVERIFY(returns.save({number, 1.0, materials::kLoanOpen, QStringLiteral("王五"), QDate(2024, 3, 20), {}}, {}).saved());
        const BorrowLine shown = foundLoan(store, clamps(2), number);
        const common::SaveOutcome change = store.save({shown}, false);
        QCOMPARE(change.refusal.message, QStringLiteral("第1行：") + BorrowStore::kReturned);
        QCOMPARE(change.refusal.line, 1);
        const common::WriteOutcome removal = store.remove(number, shown.version);
        QCOMPARE(removal.refusal.message, BorrowStore::kReturned);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("15/150/10"));
    }

    // A save after 查找 writes only the lines the user changed: a returned
    // loan left as it was stays with its return, and its stock is not
    // given back and lent again.
    void unchangedFoundLoansAreNotWrittenAgain()
    {
        TestDb t;
        addLoanStock(t.db());
        const common::Session session = user();
        BorrowStore store(t.db(), session);
        const QStringList numbers = store.save({clamps(6), pipes(1)}, true).number.split(u',');
        materials::BorrowReturnStore returns(t.db(), session);
        QVERIFY(returns.save({numbers[0], 1.0, materials::kLoanOpen, QStringLiteral("王五"), QDate(2024, 3, 20), {}}, {})
                    .saved());
        const QString returnedVersion = store.versionsOf({numbers[0]})[numbers[0]];
        BorrowLine returned = foundLoan(store, clamps(6), numbers[0]);
        returned.remark.clear();   // as the return left it
        const common::SaveOutcome saved = store.save({returned, foundLoan(store, pipes(2), numbers[1])}, false);
        QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
        QCOMPARE(store.versionsOf({numbers[0]})[numbers[0]], returnedVersion);
        QCOMPARE(loanRows(t.db()), numbers[0] + QStringLiteral("/6/张三/未还/1/一号库 ") + numbers[1] +
                                       QStringLiteral("/2/张三/未还/0/一号库"));
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("0.5/5/10"));
    }

    // A refusal on line 2 leaves line 1 unwritten and the stock as it was:
    // a missing row, a key that names several rows, an unknown store.
    void failureOnALaterLineLeavesEverything_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing row") << "螺栓" << "一号库" << "螺栓";
        QTest::newRow("ambiguous key") << "模板" << "一号库" << "模板";
        QTest::newRow("unknown store") << "扣件" << "三号库" << "库房名称不存在";
    }
    void failureOnALaterLineLeavesEverything()
    {
        QFETCH(QString, name);
        QFETCH(QString, store);
        QFETCH(QString, expected);
        TestDb t;
        addLoanStock(t.db());
        // Two rows of 模板 in 一号库 that differ only in their sub-class.
        t.db().exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES "
                                   "(4, '零星材料', '木', '模板', '直角', '块', 1, 9, 9, 1), "
                                   "(5, '零星材料', '钢', '模板', '直角', '块', 1, 9, 9, 1)"));
        const common::Session session = user();
        BorrowStore loans(t.db(), session);
        BorrowLine second = clamps(1, store.toUtf8().constData());
        second.name = name;
        const common::SaveOutcome result = loans.save({clamps(2), second}, true);
        QCOMPARE(int(result.status), int(Status::Refused));
        QVERIFY2(result.refusal.message.contains(expected), qPrintable(result.refusal.message));
        QCOMPARE(material_store_fixture::rowsIn(t.db(), "借用表"), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QCOMPARE(stockOf(t.db(), 4), QStringLiteral("9/9/1"));
        QCOMPARE(loans.previewNumber(), material_store_fixture::today(t.db(), QStringLiteral("JY")) + "001");
    }

    // Checks name their field; a site or store outside the user's refuses.
    void entryRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("store");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("person");
        QTest::newRow("zero") << "quantity" << kSite << "一号库" << 0.0 << "王五";
        QTest::newRow("no person") << "person" << kSite << "一号库" << 1.0 << " ";
        QTest::newRow("other site") << "site" << "二号工地" << "一号库" << 1.0 << "王五";
        QTest::newRow("unknown store") << "store" << kSite << "九号库" << 1.0 << "王五";
    }
    void entryRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, site);
        QFETCH(QString, store);
        QFETCH(double, quantity);
        QFETCH(QString, person);
        TestDb t;
        addLoanStock(t.db());
        t.db().exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, '一号工地'), (2, '二号工地')"));
        const common::Session session = user();
        BorrowStore loans(t.db(), session);
        BorrowLine line = clamps(quantity, store.toUtf8().constData());
        line.site = site;
        line.person = person;
        const common::SaveOutcome result = loans.save({line}, true);
        QCOMPARE(int(result.status), int(Status::Refused));
        QCOMPARE(result.refusal.field, field);
        QCOMPARE(material_store_fixture::rowsIn(t.db(), "借用表"), 0);
    }

    // Several workstations lend at once: each draws numbers of its own, and
    // of the last units of one row the row lock lets the first through and
    // refuses the others.
    void workstationsLendTheLastUnitsOnce()
    {
        TestDb t;
        addLoanStock(t.db());
        const common::Session session = user();
        constexpr int kWorkstations = 4;
        QMutex mutex;
        QStringList saved, refused;
        const QStringList failures = runWorkstations(t, kWorkstations, [&](Db& db, int) {
            BorrowStore store(db, session);
            for (const BorrowLine& line : {clamps(1), pipes(2)}) {
                const common::SaveOutcome result = store.save({line}, true);
                QMutexLocker lock(&mutex);
                if (result.saved())
                    saved << result.number;
                else
                    refused << result.refusal.message;
            }
        });
        QCOMPARE(failures, QStringList(kWorkstations));
        QCOMPARE(saved.size(), kWorkstations + 1);
        QCOMPARE(QSet<QString>(saved.begin(), saved.end()).size(), kWorkstations + 1);
        QCOMPARE(refused.size(), kWorkstations - 1);
        for (const QString& message : refused)
            QVERIFY2(message.contains(BorrowStore::kOverStock), qPrintable(message));
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("0.5/5/10"));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("16/160/10"));
    }
};

QUARROW_TEST(BorrowStoreTest)
#include "borrow_store_test.moc"
