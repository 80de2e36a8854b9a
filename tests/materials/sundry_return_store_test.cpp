#include "common/session.h"
#include "common/write_scope.h"
#include "materials/sundry_return_store.h"

#include "material_store_fixture.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using materials::ReturnLine;
using materials::SundryReturnStore;
using platform::Db;
using Status = common::SaveOutcome::Status;

namespace {

using material_store_fixture::kSite;
using material_store_fixture::stockOf;
using material_store_fixture::user;

// Stock rows: 1 手套 劳保 in 一号库 (20 双, 100 元, 5); 2 铁丝 8# in 二号库
// (30, 90, 3); 3 手套 劳保 in 一号库 under the sub-class 劳保用品 (4, 24, 6).
void addStock(Db& db)
{
    material_store_fixture::addStock(db,
                                     "(1, '零星材料', '', '手套', '劳保', '双', 1, 20, 100, 5), "
                                     "(2, '零星材料', '', '铁丝', '8#', '公斤', 2, 30, 90, 3), "
                                     "(3, '零星材料', '劳保用品', '手套', '劳保', '双', 1, 4, 24, 6)");
}

ReturnLine line(const char* store, const char* name, const char* spec, double quantity, double price,
                const char* subclass = "")
{
    ReturnLine l;
    l.number = QStringLiteral("LT");
    l.date = QDate(2024, 3, 15);
    l.site = kSite;
    l.department = QStringLiteral("水电班");
    l.name = QString::fromUtf8(name);
    l.spec = QString::fromUtf8(spec);
    l.quantity = quantity;
    l.stage = QStringLiteral("主体");
    l.person = QStringLiteral("王五");
    l.maker = QStringLiteral("张三");
    l.remark = QStringLiteral("无");
    l.unit = QStringLiteral("双");
    l.subclass = QString::fromUtf8(subclass);
    l.storeName = QString::fromUtf8(store);
    l.price = price;
    l.amount = quantity * price;
    return l;
}

ReturnLine gloves(double quantity, double price) { return line("一号库", "手套", "劳保", quantity, price); }
ReturnLine wire(double quantity, double price) { return line("二号库", "铁丝", "8#", quantity, price); }

int returnRows(Db& db)
{
    return material_store_fixture::rowsIn(db, "零星材料退库表");
}

QString today(Db& db)
{
    return material_store_fixture::today(db, QStringLiteral("LT"));
}

// A stored line as a search finds it: its number and version.
ReturnLine found(SundryReturnStore& store, ReturnLine l, const QString& number)
{
    l.number = number;
    l.version = store.versionsOf({number}).at(number);
    return l;
}

} // namespace

class SundryReturnStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each line is a return of its own, numbered consecutively in one save,
    // with who registered it; stock gains 数量 and 金额 on the line's own
    // sub-class and keeps its average price.
    void newReturnNumbersEveryLine()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        SundryReturnStore store(t.db(), session);
        const common::SaveOutcome result =
            store.save({gloves(2, 6), wire(10, 3), line("一号库", "手套", "劳保", 1, 6, "劳保用品")}, true, {});
        QCOMPARE(int(result.status), int(Status::Saved));
        const QString day = today(t.db());
        const QStringList numbers = {day + "001", day + "002", day + "003"};
        QCOMPARE(result.number, numbers.join(u','));
        QCOMPARE(t.db().query(QStringLiteral("SELECT 编号 FROM 零星材料退库表 ORDER BY 行ID")).texts(), numbers);
        QCOMPARE(t.db().query(QStringLiteral("SELECT 制单人 FROM 零星材料退库表 ORDER BY 行ID")).texts(),
                 QStringList(3, QStringLiteral("张三")));
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("22/112/5"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("40/120/3"));
        QCOMPARE(stockOf(t.db(), 3), QStringLiteral("5/30/6"));
        QCOMPARE(store.previewNumber(), day + "004");
    }

    // 1.111 kg of wire at 2.67, its amount typed as the product: the line
    // keeps 2.97, not 2.96637, and the row's value rises by just that.
    void amountKeptToTheFen()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        SundryReturnStore store(t.db(), session);
        const common::SaveOutcome added = store.save({wire(1.111, 2.67)}, true, {});
        QVERIFY2(added.saved(), qPrintable(added.refusal.message));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 零星材料退库表")).toDouble(), 2.97);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 2")).toDouble(), 92.97);
    }

    // The second of three lines cannot post (its store is unknown): nothing
    // of the save stays and no number is used.
    void failureOnLineTwoLeavesNothing()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        SundryReturnStore store(t.db(), session);
        const common::SaveOutcome result =
            store.save({gloves(2, 5), line("三号库", "铁丝", "8#", 1, 3), wire(1, 3)}, true, {});
        QCOMPARE(int(result.status), int(Status::Refused));
        QCOMPARE(result.refusal.message, common::kUnknownStore);
        QCOMPARE(result.refusal.line, 2);
        QCOMPARE(returnRows(t.db()), 0);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/100/5"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("30/90/3"));
        QCOMPARE(store.previewNumber(), today(t.db()) + "001");
    }

    // A missing stock row is asked with nothing stored; its "No" names the
    // material and the store.
    void missingStockRowNamesMaterialAndStore()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        SundryReturnStore store(t.db(), session);
        const common::SaveOutcome asked = store.save({gloves(1, 5), line("二号库", "扫帚", "竹", 3, 2)}, true, {});
        QCOMPARE(int(asked.status), int(Status::NeedsAnswers));
        QCOMPARE(int(asked.questions.size()), 1);
        QVERIFY(asked.questions[0].noRefusesSave);
        for (const char* part : {"二号库", "扫帚", "竹"})
            QVERIFY(asked.questions[0].declinedNotice.contains(QString::fromUtf8(part)));
        QCOMPARE(returnRows(t.db()), 0);
    }

    // Found again and changed, the stored line leaves stock and the new one
    // goes in; delete takes out what is stored, not what a screen shows, and
    // refuses a line changed since it was found.
    void editAndDeleteReverseTheStoredLine()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        SundryReturnStore store(t.db(), session);
        QVERIFY(store.save({gloves(4, 5), wire(2, 3)}, true, {}).saved());
        const QString number = today(t.db()) + "001";
        const QString shown = store.versionsOf({number}).at(number);

        ReturnLine moved = found(store, wire(3, 3), number);   // 手套 became 铁丝 in 二号库
        QVERIFY(store.save({moved}, false, {}).saved());
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/100/5"));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("35/105/3"));

        // Stale: changed since it was shown.
        QVERIFY(!store.remove(number, shown).ok);
        QCOMPARE(int(store.save({moved}, false, {}).status), int(Status::Refused));
        const common::WriteOutcome removed = store.remove(number, store.versionsOf({number}).at(number));
        QVERIFY(removed.ok);
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("32/96/3"));
        QCOMPARE(returnRows(t.db()), 1);
    }

    // A stored line whose store has gone cannot be taken back: the delete
    // refuses, naming material and store, and changes nothing.
    void goneStoreRefusesTheReversal()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        SundryReturnStore store(t.db(), session);
        QVERIFY(store.save({wire(2, 3)}, true, {}).saved());
        const QString number = today(t.db()) + "001";
        t.db().exec(QStringLiteral("DELETE FROM 库房信息表 WHERE 编号 = 2"));
        const common::WriteOutcome removed = store.remove(number, store.versionsOf({number}).at(number));
        // The stored line's store is no longer registered: refused, naming it.
        QVERIFY(!removed.ok);
        QCOMPARE(removed.refusal.message, common::kUnknownStore);
        QCOMPARE(removed.refusal.line, 1);
        QCOMPARE(returnRows(t.db()), 1);
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("32/96/3"));
    }

    void checkNamesTheField_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::newRow("blank maker") << "maker" << "maker" << "制单人";
        QTest::newRow("blank department") << "department" << "department" << "领料部门";
        QTest::newRow("no date") << "date" << "date" << "退库日期";
        QTest::newRow("no quantity") << "noQuantity" << "quantity" << "数量";
        QTest::newRow("zero quantity") << "zeroQuantity" << "quantity" << "退库数量";
        QTest::newRow("price not a number") << "noPrice" << "price" << "单价";
        QTest::newRow("negative price") << "negativePrice" << "price" << "单价";
    }
    void checkNamesTheField()
    {
        QFETCH(QString, change);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        TestDb t;
        const common::Session session = user();
        SundryReturnStore store(t.db(), session);
        ReturnLine l = gloves(1, 5);
        QVERIFY(!store.check(l));
        if (change == "maker") l.maker = "  ";
        if (change == "department") l.department = " ";
        if (change == "date") l.date = QDate();
        if (change == "noQuantity") l.quantity.reset();
        if (change == "zeroQuantity") l.quantity = 0;
        if (change == "noPrice") l.price.reset();
        if (change == "negativePrice") l.price = -1;
        const std::optional<common::Refusal> problem = store.check(l, 2);
        QVERIFY(problem);
        QCOMPARE(problem->field, field);
        QVERIFY2(problem->message.startsWith(QStringLiteral("第2行：") + caption), qPrintable(problem->message));
        QCOMPARE(int(store.save({l}, true, {}).status), int(Status::Refused));
    }
};

QUARROW_TEST(SundryReturnStoreTest)
#include "sundry_return_store_test.moc"
