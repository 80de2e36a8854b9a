#include "common/document_lines.h"
#include "common/session.h"
#include "common/work_table.h"
#include "materials/borrow_return_store.h"
#include "materials/borrow_store.h"

#include "material_store_fixture.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using materials::BorrowReturn;
using materials::BorrowReturnStore;
using materials::kLoanClosed;
using materials::kLoanOpen;
using platform::Db;
using Status = common::SaveOutcome::Status;

namespace {

using material_store_fixture::kSite;
using material_store_fixture::stockOf;
using material_store_fixture::user;

// A loan from stock row 1 of 一号库, made as the register makes it; its number.
QString lend(Db& db, const common::Session& session, const char* name, const char* spec, double quantity,
             const char* unit)
{
    materials::BorrowLine l;
    l.number = QStringLiteral("JY");
    l.date = QDate(2024, 3, 15);
    l.name = QString::fromUtf8(name);
    l.spec = QString::fromUtf8(spec);
    l.quantity = quantity;
    l.person = QStringLiteral("王五");
    l.site = kSite;
    l.department = QStringLiteral("木工班");
    l.unit = QString::fromUtf8(unit);
    l.storeName = QStringLiteral("一号库");
    l.category = QStringLiteral("零星材料");
    materials::BorrowStore loans(db, session);
    return loans.save({l}, true).number;
}

// A loan of 10 扣件 from 一号库 (stock left 10, 金额 100 at 10 each); its number.
QString lendTen(Db& db, const common::Session& session)
{
    material_store_fixture::addStock(db, "(1, '零星材料', '', '扣件', '直角', '个', 1, 20, 200, 10)");
    return lend(db, session, "扣件", "直角", 10, "个");
}

BorrowReturn returnOf(const QString& number, double quantity, const QString& flag = kLoanOpen)
{
    return {number, quantity, flag, QStringLiteral("李四"), QDate(2024, 3, 20), QStringLiteral("完好")};
}

// 已还数量/归还标志/归还人 of the loan.
QString loanState(Db& db, const QString& number)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 已还数量, 归还标志, 归还人 FROM 借用表 WHERE 编号 = ?"), {number});
    return QStringLiteral("%1/%2/%3").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toString(), rows.at(0, 2).toString());
}

} // namespace

class BorrowReturnStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 3 of 10 keeps the loan open with 7 out; 7 more with 已还 closes it
    // and it leaves the open list. Stock comes back at the row's average.
    void partialThenFullReturn()
    {
        TestDb t;
        const common::Session session = user();
        const QString number = lendTen(t.db(), session);
        BorrowReturnStore store(t.db(), session);
        QCOMPARE(store.openLoans().at(0).at(5), QStringLiteral("10"));

        materials::BorrowReturnVoucher voucher;
        QVERIFY(store.save(returnOf(number, 3), {}, &voucher).saved());
        QCOMPARE(loanState(t.db(), number), QStringLiteral("3/未还/李四"));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("13/130/10"));
        QCOMPARE(voucher.quantity, 3.0);
        QCOMPARE(store.openLoans().at(0).at(5), QStringLiteral("7"));

        QVERIFY(store.save(returnOf(number, 7, kLoanClosed), {}).saved());
        QCOMPARE(loanState(t.db(), number), QStringLiteral("10/已还/李四"));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QVERIFY(store.openLoans().empty());
        // Closed: a further return is refused and posts nothing.
        QCOMPARE(store.save(returnOf(number, 1), {}).refusal.message, BorrowReturnStore::kLoanGone);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
    }

    // The row's average stays whatever its 金额 says, and a NULL 已还数量
    // counts as nothing returned yet.
    void returnKeepsTheAverage()
    {
        TestDb t;
        const common::Session session = user();
        const QString number = lendTen(t.db(), session);
        t.db().exec(QStringLiteral("UPDATE 材料规格表 SET 金额 = 150, 单位平均价格 = 12 WHERE 编号 = 1"));
        t.db().exec(QStringLiteral("UPDATE 借用表 SET 已还数量 = NULL"));
        BorrowReturnStore store(t.db(), session);
        QVERIFY(store.save(returnOf(number, 10, kLoanClosed), {}).saved());
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/270/12"));
        QCOMPARE(loanState(t.db(), number), QStringLiteral("10/已还/李四"));
    }

    // 2.222 t lent of a row of 3.333 t worth 9797.92 at 2939.67 (3265.97
    // left), 1.111 t of it back: the return brings 3265.97, as an issue of
    // the same would take, and the row is worth 6531.94.
    void returnBringsTheValueBackToTheFen()
    {
        TestDb t;
        material_store_fixture::addStock(t.db(), "(1, '零星材料', '', '钢板', 'Q235', 't', 1, 3.333, 9797.92, 2939.67)");
        const common::Session session = user();
        const QString number = lend(t.db(), session, "钢板", "Q235", 2.222, "t");
        const auto value = [&] { return t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 1")).toDouble(); };
        QCOMPARE(value(), 3265.97);
        QVERIFY(BorrowReturnStore(t.db(), session).save(returnOf(number, 1.111), {}).saved());
        QCOMPARE(value(), 6531.94);
    }

    // 0, a negative and more than is out are refused, naming the quantity.
    void quantityOutOfRangeRefused_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -1.0;
        QTest::newRow("over") << 10.5;
    }
    void quantityOutOfRangeRefused()
    {
        QFETCH(double, quantity);
        TestDb t;
        const common::Session session = user();
        const QString number = lendTen(t.db(), session);
        BorrowReturnStore store(t.db(), session);
        const common::SaveOutcome result = store.save(returnOf(number, quantity), {});
        QCOMPARE(int(result.status), int(Status::Refused));
        QCOMPARE(result.refusal.field, QStringLiteral("quantity"));
        QCOMPARE(loanState(t.db(), number), QStringLiteral("0/未还/"));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
    }

    // A loan whose every unit came back but was kept 未还 is closed by a
    // return of 0 marked 已还; 0 closes nothing while some are still out.
    void fullyReturnedLoanKeptOpenCanBeClosed()
    {
        TestDb t;
        const common::Session session = user();
        const QString number = lendTen(t.db(), session);
        BorrowReturnStore store(t.db(), session);
        QCOMPARE(store.save(returnOf(number, 0, materials::kLoanClosed), {}).refusal.field, QStringLiteral("quantity"));
        QVERIFY(store.save(returnOf(number, 10), {}).saved());
        QCOMPARE(loanState(t.db(), number), QStringLiteral("10/未还/李四"));
        QVERIFY(store.save(returnOf(number, 0), {}).status == Status::Refused);
        const common::SaveOutcome closed = store.save(returnOf(number, 0, materials::kLoanClosed), {});
        QVERIFY2(closed.saved(), qPrintable(closed.refusal.message));
        QCOMPARE(loanState(t.db(), number), QStringLiteral("10/已还/李四"));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/200/10"));
        QVERIFY(store.openLoans().empty());
    }

    // Closing a loan with less than is out asks first; "Yes" closes it.
    void partialCloseAsksFirst()
    {
        TestDb t;
        const common::Session session = user();
        const QString number = lendTen(t.db(), session);
        BorrowReturnStore store(t.db(), session);
        const common::SaveOutcome asked = store.save(returnOf(number, 4, kLoanClosed), {});
        QCOMPARE(int(asked.status), int(Status::NeedsAnswers));
        QCOMPARE(asked.questions.at(0).text, BorrowReturnStore::kPartialClose);
        QCOMPARE(loanState(t.db(), number), QStringLiteral("0/未还/"));
        QVERIFY(store.save(returnOf(number, 4, kLoanClosed), {true, {0}}).saved());
        QCOMPARE(loanState(t.db(), number), QStringLiteral("4/已还/李四"));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("14/140/10"));
    }

    // A loan deleted since it was listed posts nothing.
    void vanishedLoanPostsNothing()
    {
        TestDb t;
        const common::Session session = user();
        const QString number = lendTen(t.db(), session);
        t.db().exec(QStringLiteral("DELETE FROM 借用表"));
        BorrowReturnStore store(t.db(), session);
        QCOMPARE(store.save(returnOf(number, 2), {}).refusal.message, BorrowReturnStore::kLoanGone);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
    }

    // The voucher of the committed return lands in the work table.
    void voucherHoldsTheReturn()
    {
        TestDb t;
        const common::Session session = user();
        const QString number = lendTen(t.db(), session);
        BorrowReturnStore store(t.db(), session);
        materials::BorrowReturnVoucher voucher;
        QVERIFY(store.save(returnOf(number, 2.5), {}, &voucher).saved());
        store.fillVoucherTable(voucher);
        common::WorkTable table(t.db(), session);
        const platform::Rows rows =
            t.db().query(QStringLiteral("SELECT 编号, 数量, 归还人, 归还日期, 库房名称 FROM %1").arg(table.name()));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0, 0).toString(), number);
        QCOMPARE(rows.at(0, 1).toDouble(), 2.5);
        QCOMPARE(rows.at(0, 2).toString(), QStringLiteral("李四"));
        QCOMPARE(common::readDate(rows.at(0, 3)), QDate(2024, 3, 20));
    }

    // Two workstations return on the same loan at once: both count.
    void concurrentReturnsBothCount()
    {
        TestDb t;
        const common::Session session = user();
        const QString number = lendTen(t.db(), session);
        QMutex mutex;
        QStringList refusals;
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int) {
            BorrowReturnStore store(db, session);
            const common::SaveOutcome result = store.save(returnOf(number, 3), {});
            QMutexLocker lock(&mutex);
            refusals << result.refusal.message;
        });
        QCOMPARE(failures, QStringList(2));
        QCOMPARE(refusals, QStringList(2));
        QCOMPARE(loanState(t.db(), number), QStringLiteral("6/未还/李四"));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("16/160/10"));
    }
};

QUARROW_TEST(BorrowReturnStoreTest)
#include "borrow_return_store_test.moc"
