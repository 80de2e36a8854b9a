/*
 * These Qt Test cases drive the supplier, transport tool and price stores against a test database
 * and read the tables back with plain SQL. A typical case seeds suppliers, goods, payments or
 * rental lines through the fixtures, calls a store as one shared clerk session, then compares both
 * the outcome and the rows left behind. Refusals are matched by message, so the cases also fix
 * which of several possible refusals a caller sees. Changing or deleting a row needs the version
 * read from the store beforehand, and a version that no longer matches the row is refused.
 */
#include "suppliers/supplier_records_store.h"

#include "supplier_fixtures.h"
#include "supplier_payments.h"
#include "materials/owed_amounts.h"
#include "common/messages.h"
#include "common/session.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>
#include <atomic>

using platform::Db;
using suppliers::PriceRecord;
using suppliers::PriceStore;
using suppliers::RowKey;
using suppliers::SupplierRecord;
using suppliers::SupplierStore;
using suppliers::ToolRecord;
using suppliers::ToolStore;
using Status = common::SaveOutcome::Status;
namespace fx = supplier_fixtures;

namespace {

// A user who holds the supplier register, its tools and its prices.
const common::Session& clerk()
{
    // Built once, on the first call, by the lambda that is run in place. Being static, it outlives
    // the stores made in the tests, so the returned reference stays valid for the whole run.
    static const common::Session clerk = [] {
        common::Session s;
        s.personId = QStringLiteral("7");
        s.personName = QStringLiteral("张三");
        s.functionList = QString(30, u'1');
        return s;
    }();
    return clerk;
}

// Builds a record as the add screen would hand it over, with no number or version. Cases that call
// change() must fill in both themselves. The kinds text holds five ticks in the order bulk,
// sundry, machinery, rental, haulage, so the default 10000 is a supplier of bulk goods alone.
SupplierRecord supplier(const QString& name, const QString& kinds = QStringLiteral("10000"), const QString& limit = {})
{
    SupplierRecord r;
    r.kinds = suppliers::kindTicks(kinds);
    r.name = name;
    r.limit = limit;
    return r;
}

// The record is filled by position with text values, so moving a member of ToolRecord would swap
// values here without a compile error. Name and load are fixed, which leaves supplier and plate as
// the parts a case can vary.
ToolRecord tool(const QString& supplierName, const QString& plate)
{
    return {supplierName, QStringLiteral("自卸车"), plate, QStringLiteral("20"), {}};
}

// The specification is fixed at Φ48, so two prices of one supplier with the same name collide as
// duplicates. The category defaults to the rented one, the kind of price that can touch rental
// lines; other cases pass 大材 or 运输.
PriceRecord price(const QString& supplierName, const QString& name, const QString& rent,
                  const QString& category = suppliers::kRentedCategory)
{
    return {category, supplierName, name, QStringLiteral("Φ48"), rent, {}, QStringLiteral("米")};
}

int count(Db& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toInt();
}

} // namespace

// Qt Test runs a slot once for each row of the slot of the same name ending in _data. The slots
// that need a database create their own TestDb, which is why numbers can be expected to start from
// 1 in each of them and why no slot depends on the order of the others.
class SupplierRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A transport tool or a price with a field left empty is told which.
    void anEmptyToolOrPriceFieldIsNamed_data()
    {
        // Cell types must match the column types. Plain string literals are accepted for QString
        // columns because Qt Test converts them as UTF-8, which the Chinese captions rely on.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::newRow("tool name") << "tool" << "name" << "运输工具名称";
        QTest::newRow("plate") << "tool" << "plate" << "车牌号";
        QTest::newRow("load") << "tool" << "load" << "标准货载量";
        QTest::newRow("category") << "price" << "category" << "材料大类";
        QTest::newRow("price's supplier") << "price" << "supplier" << "供应商名称";
        QTest::newRow("material") << "price" << "name" << "品名";
        QTest::newRow("spec") << "price" << "spec" << "规格";
    }
    // Starts from a complete record, empties the one field named by the row and expects the
    // refusal to carry both its caption and its field name. The check functions are static and
    // work on the record alone, so no database is opened.
    void anEmptyToolOrPriceFieldIsNamed()
    {
        QFETCH(QString, record);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        std::optional<common::Refusal> refusal;
        if (record == QStringLiteral("tool")) {
            // The conditional picks a member by reference and the assignment empties it. Load is
            // the fallback branch, so a new tool row with another field name would empty the load
            // unless a branch is added. A single blank is used here and an empty string for
            // prices, so both count as an empty field.
            suppliers::ToolRecord tool{QStringLiteral("宏达"), QStringLiteral("自卸车"), QStringLiteral("川A1"),
                                       QStringLiteral("10"), QString()};
            (field == QStringLiteral("name") ? tool.name : field == QStringLiteral("plate") ? tool.plate : tool.load) =
                QStringLiteral(" ");
            refusal = suppliers::ToolStore::check(tool);
        } else {
            suppliers::PriceRecord price{QStringLiteral("大材"), QStringLiteral("宏达"), QStringLiteral("钢筋"),
                                         QStringLiteral("Φ12"), QStringLiteral("3"), QString(), QStringLiteral("吨")};
            (field == QStringLiteral("category") ? price.category
             : field == QStringLiteral("supplier") ? price.supplier
             : field == QStringLiteral("name")     ? price.name
                                                   : price.spec) = QString();
            refusal = suppliers::PriceStore::check(price);
        }
        QVERIFY(refusal);
        QCOMPARE(refusal->message, common::emptyFieldMessage(caption));
        QCOMPARE(refusal->field, field);
    }

    void checksRefuseBadKindsNamesAndLimits_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("storedLimit");
        // The message column doubles as the switch between the two outcomes: an empty text means
        // the record must be saved. The limit in the last column is compared for saved rows alone,
        // so the refused rows carry a filler of 0.0. It is written as a double because an int cell
        // would not match the column type.
        QTest::newRow("no kind") << "00000" << "甲" << "" << SupplierStore::kNoKind << 0.0;
        // The next three rows fix which ticks may not stand together: a goods kind (any of the
        // first three) with rental or haulage, and rental with haulage. Goods kinds may be
        // combined with each other, as 11100 further down shows.
        QTest::newRow("goods and rental") << "10010" << "甲" << "" << SupplierStore::kGoodsWithServices << 0.0;
        QTest::newRow("machinery and haulage") << "00101" << "甲" << "" << SupplierStore::kGoodsWithServices << 0.0;
        QTest::newRow("rental and haulage") << "00011" << "甲" << "" << SupplierStore::kRentalWithHaulage << 0.0;
        QTest::newRow("blank name") << "11100" << "  " << "" << SupplierStore::kNoName << 0.0;
        // Qt does not class U+200B and U+FEFF as spaces, so QString::trimmed() would leave this
        // name as it is. The name check has to treat them as blank too.
        QTest::newRow("name that shows nothing") << "11100" << "\u200B\uFEFF" << "" << SupplierStore::kNoName << 0.0;
        QTest::newRow("limit abc") << "10000" << "甲" << "abc" << SupplierStore::kLimitNotNumber << 0.0;
        // The bound lies between 1000, which is accepted below, and 10000, which is refused as too
        // long rather than as not a number.
        QTest::newRow("limit 10000") << "10000" << "甲" << "10000" << SupplierStore::kLimitTooLong << 0.0;
        QTest::newRow("goods combined, empty limit is 100") << "11100" << "甲" << "" << "" << 100.0;
        QTest::newRow("limit 1000") << "01000" << "甲" << "1000" << "" << 1000.0;
        QTest::newRow("rental alone") << "00010" << "甲" << "80" << "" << 80.0;
        QTest::newRow("haulage alone") << "00001" << "甲" << "100" << "" << 100.0;
    }
    void checksRefuseBadKindsNamesAndLimits()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, name);
        QFETCH(QString, limit);
        QFETCH(QString, refusal);
        QFETCH(double, storedLimit);
        TestDb t;
        const common::SaveOutcome outcome = SupplierStore(t.db(), clerk()).add(supplier(name, kinds, limit));
        // Covers both outcomes: a saved record has an empty refusal message, which equals the
        // empty text of its row.
        QCOMPARE(outcome.refusal.message, refusal);
        if (refusal.isEmpty()) {
            QCOMPARE(outcome.status, Status::Saved);
            const platform::Rows row = t->query(QStringLiteral("SELECT 类别, 付款限额, 姓名, 核算标志 FROM 原材料供应商"));
            QCOMPARE(row.at(0, 0).toString(), kinds);
            QCOMPARE(row.at(0, 1).toDouble(), storedLimit);
            QCOMPARE(row.at(0, 2).toString(), name);  // the contact defaults to the name
            QCOMPARE(row.at(0, 3).toInt(), 1);
        } else {
            // A refused add must leave no row behind.
            QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 原材料供应商")), 0);
        }
    }

    // The number shown on "添加" is a preview: the save draws its own, and a
    // trimmed name already there is refused.
    void addDrawsItsNumberAndRefusesATrimmedDuplicate()
    {
        TestDb t;
        SupplierStore store(t.db(), clerk());
        // The preview is taken while the table is empty and gives 1. The fixture then takes number
        // 1, as another workstation might, so the add that follows must end up with 2.
        QCOMPARE(store.previewNumber(), 1);
        fx::addSupplier(t.db(), 1, QStringLiteral("宏达建材"), QStringLiteral("10000"));
        const common::SaveOutcome second = store.add(supplier(QStringLiteral("  永兴钢材 ")));
        QCOMPARE(second.status, Status::Saved);
        QCOMPARE(second.number, QStringLiteral("2"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 供应商名称 FROM 原材料供应商 WHERE 编号 = 2")).toString(),
                 QStringLiteral("永兴钢材"));
        // The blanks differ from those of the stored name, so this is refused only if the name is
        // trimmed before it is compared. The refusal also names the field at fault.
        const common::SaveOutcome duplicate = store.add(supplier(QStringLiteral(" 宏达建材  ")));
        QCOMPARE(duplicate.refusal.message, SupplierStore::kNameTaken);
        QCOMPARE(duplicate.refusal.field, suppliers::supplier_field::kName);
    }

    void invisibleEndsAreNotKept_data()
    {
        QTest::addColumn<QString>("typed");
        const QChar bom(0xFEFF), zeroWidth(0x200B);
        QTest::newRow("U+FEFF before") << bom + QStringLiteral("永兴钢材");
        QTest::newRow("zero-width space after") << QStringLiteral("永兴钢材") + zeroWidth;
        // Blanks and invisible characters alternate at the ends: a zero-width space and then a
        // blank in front, an ideographic space and then U+FEFF behind. Stripping one sort once and
        // then the other could stop early, so both sorts have to be removed together until a
        // visible character is reached.
        QTest::newRow("both ends, with blanks") << zeroWidth + QStringLiteral(" 永兴钢材") + QChar(0x3000) + bom;
    }

    // A name pasted with characters that show nothing at its ends is stored
    // and found as the name the clerk sees, on either backend; a 法人 of
    // nothing else is none, and takes the name as an empty one does.
    void invisibleEndsAreNotKept()
    {
        QFETCH(QString, typed);
        TestDb t;
        SupplierStore store(t.db(), clerk());
        SupplierRecord record = supplier(typed);
        // The contact consists of U+FEFF alone. It must count as empty, so that the stored 姓名
        // falls back to the cleaned supplier name and not to the typed one.
        record.contact = QString(QChar(0xFEFF));
        const common::SaveOutcome added = store.add(record);
        QCOMPARE(added.status, Status::Saved);
        const platform::Rows stored =
            t->query(QStringLiteral("SELECT 供应商名称, 姓名 FROM 原材料供应商 WHERE 编号 = ?"), {added.number.toInt()});
        QCOMPARE(QStringList({stored.at(0, 0).toString(), stored.at(0, 1).toString()}),
                 QStringList({QStringLiteral("永兴钢材"), QStringLiteral("永兴钢材")}));
        // Lookup must clean its argument the same way as the save does: the visible name and the
        // name as typed both lead to the same number.
        QCOMPARE(store.numberOf(QStringLiteral("永兴钢材")), std::optional<int>(added.number.toInt()));
        QCOMPARE(store.numberOf(typed), std::optional<int>(added.number.toInt()));
        const platform::Rows listed = store.supplierList();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.value(0, QStringLiteral("供应商名称")).toString(), QStringLiteral("永兴钢材"));
        QCOMPARE(store.add(supplier(QStringLiteral("永兴钢材"))).refusal.message, SupplierStore::kNameTaken);
    }

    // Four workers add the same name at once, each through the Db it is handed. Exactly one may
    // win, and the other three must get the ordinary "name taken" refusal rather than a database
    // error, so checking the name and inserting the row have to act as one step.
    void twoWorkstationsAddingOneNameStoreItOnce()
    {
        TestDb t;
        std::atomic<int> saved = 0;
        std::atomic<int> refused = 0;
        const QStringList failures = runWorkstations(t, 4, [&](Db& db, int) {
            // The counters are atomic because all four workers update the same two. The
            // conditional yields a reference, so the increment lands on the chosen counter.
            const common::SaveOutcome outcome = SupplierStore(db, clerk()).add(supplier(QStringLiteral("宏达建材")));
            (outcome.saved() ? saved : refused)++;
            // A refusal for another reason is thrown so that it turns up in the list of failures
            // instead of being counted as a normal refusal.
            if (!outcome.saved() && outcome.refusal.message != SupplierStore::kNameTaken)
                throw std::runtime_error(outcome.refusal.message.toStdString());
        });
        // Four empty strings, one for each workstation that finished without an error.
        QCOMPARE(failures, QStringList(4));
        QCOMPARE(saved.load(), 1);
        QCOMPARE(refused.load(), 3);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 原材料供应商")), 1);
    }

    void changeKeepsTheNameAndDeleteRefusesAReferencedSupplier()
    {
        TestDb t;
        SupplierStore store(t.db(), clerk());
        fx::addSupplier(t.db(), 1, QStringLiteral("宏达建材"), QStringLiteral("10000"));
        fx::addSupplier(t.db(), 2, QStringLiteral("永兴钢材"), QStringLiteral("10000"));
        // The new name is there to be ignored: change() finds the row by number and writes kinds
        // and limit, while the name stays 宏达建材.
        SupplierRecord changed = supplier(QStringLiteral("改名"), QStringLiteral("01000"), QStringLiteral("50"));
        changed.number = 1;
        changed.version = store.version(1);
        QVERIFY(store.change(changed).saved());
        const platform::Rows row = t->query(QStringLiteral("SELECT 供应商名称, 类别, 付款限额 FROM 原材料供应商 WHERE 编号 = 1"));
        QCOMPARE(row.at(0, 0).toString(), QStringLiteral("宏达建材"));
        QCOMPARE(row.at(0, 1).toString(), QStringLiteral("01000"));
        QCOMPARE(row.at(0, 2).toDouble(), 50.0);

        fx::addGoods(t.db(), QStringLiteral("材料入库表"), QStringLiteral("宏达建材"), 100, QDate(2024, 3, 1));
        // The version is read afresh for every removal, so the refusal can come only from the
        // goods or tool that refer to the supplier and not from a stale record.
        QCOMPARE(store.remove(1, store.version(1)).refusal.message, SupplierStore::kInUse);
        QVERIFY(ToolStore(t.db(), clerk()).add(tool(QStringLiteral("永兴钢材"), QStringLiteral("川A1"))).saved());
        QCOMPARE(store.remove(2, store.version(2)).refusal.message, SupplierStore::kInUse);
        // Once the tool that referred to supplier 2 is gone, the same removal goes through.
        t->exec(QStringLiteral("DELETE FROM 运输工具表"));
        QVERIFY(store.remove(2, store.version(2)).ok);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 原材料供应商")), 1);
    }

    // 宏达建材 (bulk and sundry, paid up to 100 %) delivered 500 of bulk and
    // 100 of sundry goods at the site, unpaid, and was paid `paid` there. A
    // change of his record that lowers what he is owed below his "应付"
    // payments (a lower limit, a kind no longer ticked) is refused naming
    // them, and the record stays; a prepayment is never limited.
    void aChangeNeverLeavesHisPaymentsUncovered_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("refused");
        // With 500 of bulk and 100 of sundry goods, a limit of 50 % leaves 300 owed. A payment of
        // 500 is then uncovered, while one of exactly 300 in the next row still passes, so
        // equality is allowed.
        QTest::newRow("limit lowered below the payment") << "11000" << "50" << "应付" << 500.0 << true;
        QTest::newRow("limit lowered to the payment") << "11000" << "50" << "应付" << 300.0 << false;
        // Without the bulk tick only the 100 of sundry goods count. At 100 % that covers a payment
        // of 100 but not one of 500.
        QTest::newRow("bulk unticked") << "01000" << "100" << "应付" << 500.0 << true;
        QTest::newRow("bulk unticked, the payment covered") << "01000" << "100" << "应付" << 100.0 << false;
        // Here 50 would be owed against 600 paid, yet the change goes in because the payment is of
        // class 预付.
        QTest::newRow("a prepayment") << "01000" << "50" << "预付" << 600.0 << false;
    }
    void aChangeNeverLeavesHisPaymentsUncovered()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, limit);
        QFETCH(QString, paymentClass);
        QFETCH(double, paid);
        QFETCH(bool, refused);
        TestDb t;
        const QString who = QStringLiteral("宏达建材");
        fx::addSupplier(t.db(), 1, who, QStringLiteral("11000"));
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), who, 500, QDate(2024, 3, 1));
        fx::addGoods(t.db(), QStringLiteral("零星材料入库表"), who, 100, QDate(2024, 3, 1));
        supplier_payments::addEffective(t.db(), QStringLiteral("FK240316001"), who, fx::kSite, paid, paymentClass);
        SupplierStore store(t.db(), clerk());
        SupplierRecord changed = supplier(who, kinds, limit);
        changed.number = 1;
        changed.version = store.version(1);
        const common::SaveOutcome outcome = store.change(changed);
        // The refusal must quote the number of the uncovered payment, and on success the message
        // is empty. The row is then read back: a refused change leaves the old kinds 11000 and
        // limit 100, so neither column may be written without the other.
        QCOMPARE(outcome.refusal.message, refused ? materials::kPaymentsOverOwed.arg(QStringLiteral("FK240316001")) : QString());
        const platform::Rows row = t->query(QStringLiteral("SELECT 类别, 付款限额 FROM 原材料供应商 WHERE 编号 = 1"));
        QCOMPARE(row.at(0, 0).toString(), refused ? QStringLiteral("11000") : kinds);
        QCOMPARE(row.at(0, 1).toDouble(), refused ? 100.0 : limit.toDouble());
    }

    // 租赁站 took 10 钢管 at 2 a day on 2024-03-01 and was paid `paid` × D
    // of the 20 × D owed by today (D days). A rent carried into the open
    // line that leaves the payment uncovered is refused naming it, and the
    // line keeps its rent; a rent that still covers it goes in.
    void aCarriedRentNeverLeavesThePaymentsUncovered_data()
    {
        QTest::addColumn<QString>("rent");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("refused");
        // Ten pieces at a rent of 1 come to 10 × D, less than the 15 × D paid, so this is refused.
        // At 1.5 the amount is 15 × D and just covers the payment, and at 3 it is 30 × D against
        // 20 × D paid.
        QTest::newRow("rent halved") << "1" << 15.0 << true;
        QTest::newRow("rent lowered to the payment") << "1.5" << 15.0 << false;
        QTest::newRow("rent raised") << "3" << 20.0 << false;
    }
    void aCarriedRentNeverLeavesThePaymentsUncovered()
    {
        QFETCH(QString, rent);
        QFETCH(double, paid);
        QFETCH(bool, refused);
        TestDb t;
        const QString lessor = QStringLiteral("租赁站");
        fx::addSupplier(t.db(), 1, lessor, QStringLiteral("00010"));
        fx::addRentalLine(t.db(), lessor, QStringLiteral("租"), 10, 2, QDate(2024, 3, 1));
        // Rent runs up to the database's own date, so the days are counted to that date and not to
        // the local clock. Owed and paid both scale with this figure, so the rows hold on whatever
        // day the test runs.
        const double days = QDate(2024, 3, 1).daysTo(t->serverToday());
        supplier_payments::addEffective(t.db(), QStringLiteral("FK240316001"), lessor, fx::kSite, paid * days);
        // The question is answered in advance, so the add goes straight on to carrying the rent
        // and meets the payment check within a single call.
        common::Answers yes;
        yes.answered = true;
        yes.yes.insert(PriceStore::kCarryRentQuestion);
        const common::SaveOutcome outcome = PriceStore(t.db(), clerk()).add(price(lessor, QStringLiteral("钢管"), rent), yes);
        QCOMPARE(outcome.refusal.message, refused ? materials::kPaymentsOverOwed.arg(QStringLiteral("FK240316001")) : QString());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 日租金 FROM 租赁明细表")).toDouble(), refused ? 2.0 : rent.toDouble());
        // The price row and the carried rent stand or fall together: when the rent is refused, the
        // new price must not stay behind either.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料价格表")), refused ? 0 : 1);
    }

    // A record changed by another screen since it was shown is neither
    // changed nor deleted from the first.
    void staleRecordsAreRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("supplier") << "原材料供应商";
        QTest::newRow("tool") << "运输工具表";
        QTest::newRow("price") << "材料价格表";
    }
    void staleRecordsAreRefused()
    {
        QFETCH(QString, table);
        TestDb t;
        fx::addSupplier(t.db(), 1, QStringLiteral("甲运输"), QStringLiteral("00001"));
        QVERIFY(ToolStore(t.db(), clerk()).add(tool(QStringLiteral("甲运输"), QStringLiteral("川A1"))).saved());
        QVERIFY(PriceStore(t.db(), clerk()).add(price(QStringLiteral("甲运输"), QStringLiteral("运费"), QStringLiteral("3"),
                                              QStringLiteral("运输")), {}).saved());
        // A row key is the row's number within its supplier followed by the supplier's number.
        // Here it means row 1 of supplier 1 and serves both the tool and the price.
        const suppliers::RowKey key{1, 1};
        // This is the version as the first screen saw it. It must be read before the update below,
        // or the record would not count as stale.
        const QString shown = table == QStringLiteral("原材料供应商") ? SupplierStore(t.db()).version(1)
                              : table == QStringLiteral("运输工具表") ? ToolStore(t.db()).version(key)
                                                                  : PriceStore(t.db()).version(key);
        QVERIFY(!shown.isEmpty());
        // Plain SQL stands in for the other screen. The version has to notice a change in a column
        // that the first screen may not be editing at all, such as the phone number.
        t->exec(table == QStringLiteral("原材料供应商") ? QStringLiteral("UPDATE 原材料供应商 SET 电话 = '另一个屏幕'")
                : table == QStringLiteral("运输工具表") ? QStringLiteral("UPDATE 运输工具表 SET 标准货载 = 9")
                                                    : QStringLiteral("UPDATE 材料价格表 SET 备注 = '另一个屏幕'"));
        common::SaveOutcome changed;
        common::WriteOutcome removed;
        if (table == QStringLiteral("原材料供应商")) {
            SupplierRecord record = supplier(QStringLiteral("甲运输"), QStringLiteral("00001"), QStringLiteral("50"));
            record.number = 1;
            record.version = shown;
            changed = SupplierStore(t.db(), clerk()).change(record);
            // This supplier also has a tool and a price, and a tool alone is enough to have a
            // removal refused as in use. Since the stale message is expected, the version must be
            // checked before the references.
            removed = SupplierStore(t.db(), clerk()).remove(1, shown);
        } else if (table == QStringLiteral("运输工具表")) {
            changed = ToolStore(t.db(), clerk()).change({1, 1, shown}, tool(QStringLiteral("甲运输"), QStringLiteral("川A2")));
            removed = ToolStore(t.db(), clerk()).remove({1, 1, shown});
        } else {
            changed = PriceStore(t.db(), clerk()).change({1, 1, shown}, price(QStringLiteral("甲运输"), QStringLiteral("运费"),
                                                                     QStringLiteral("4"), QStringLiteral("运输")), {});
            removed = PriceStore(t.db(), clerk()).remove({1, 1, shown});
        }
        QCOMPARE(changed.refusal.message, common::kStaleDocument);
        QCOMPARE(removed.refusal.message, common::kStaleDocument);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
    }

    void searchTakesTheKeywordLiterally()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, QStringLiteral("50%折扣建材"), QStringLiteral("10000"));
        fx::addSupplier(t.db(), 2, QStringLiteral("500建材"), QStringLiteral("10000"));
        fx::addSupplier(t.db(), 3, QStringLiteral("王'氏_建材"), QStringLiteral("10000"));
        SupplierStore store(t.db(), clerk());
        // If % acted as a wildcard, 50% would find 500建材 as well. The blanks around the keyword
        // are dropped first. The next search does the same with an apostrophe and an underscore,
        // and an empty keyword lists every supplier.
        QCOMPARE(store.search(QStringLiteral(" 50% ")).texts(2), QStringList{QStringLiteral("50%折扣建材")});
        QCOMPARE(store.search(QStringLiteral("'氏_")).texts(2), QStringList{QStringLiteral("王'氏_建材")});
        QCOMPARE(store.search(QString()).size(), 3);
    }

    // Numbers run per supplier; a plate belongs to one tool on add and on
    // change; a change or delete reaches the listed tool only.
    void toolsAreNumberedPerSupplierAndKeepTheirPlatesApart()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, QStringLiteral("甲运输"), QStringLiteral("00001"));
        fx::addSupplier(t.db(), 2, QStringLiteral("乙运输"), QStringLiteral("00001"));
        ToolStore store(t.db(), clerk());
        QCOMPARE(store.add(tool(QStringLiteral("甲运输"), QStringLiteral("川A1"))).number, QStringLiteral("1"));
        QCOMPARE(store.add(tool(QStringLiteral("甲运输"), QStringLiteral("川A2"))).number, QStringLiteral("2"));
        QCOMPARE(store.add(tool(QStringLiteral("乙运输"), QStringLiteral("川B1"))).number, QStringLiteral("1"));
        QCOMPARE(store.previewNumber(QStringLiteral("乙运输")), 2);
        // Plates are unique across suppliers, not just within one: 川A1 belongs to 甲运输, and 乙运输
        // cannot take it even with blanks around it.
        QCOMPARE(store.add(tool(QStringLiteral("乙运输"), QStringLiteral(" 川A1 "))).refusal.message, ToolStore::kPlateTaken);
        // Tool 1 of supplier 2. Refused changes write nothing, so the version read here still
        // holds for the two refusals and for the successful change after them.
        suppliers::RowKey shown{1, 2};
        shown.version = store.version(shown);
        QCOMPARE(store.change(shown, tool(QStringLiteral("乙运输"), QStringLiteral("川A2"))).refusal.message,
                 ToolStore::kPlateTaken);
        // The shown tool 1 of 乙运输 with 甲运输 typed in: refused, 甲's tool 1 untouched.
        QCOMPARE(store.change(shown, tool(QStringLiteral("甲运输"), QStringLiteral("川B9"))).refusal.message,
                 ToolStore::kOtherSupplier);
        QVERIFY(store.change(shown, tool(QStringLiteral("乙运输"), QStringLiteral("川B9"))).saved());
        QCOMPARE(store.list(1).texts(3), (QStringList{QStringLiteral("川A1"), QStringLiteral("川A2")}));
        // The successful change altered the row, so the version must be read again before the
        // delete.
        shown.version = store.version(shown);
        QVERIFY(store.remove(shown).ok);
        QCOMPARE(store.list().size(), 2);
        QCOMPARE(store.list(2).size(), 0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 运力平均单价 FROM 运输工具表 WHERE 编号 = 1 AND 供应商编号 = 1")).toDouble(), 0.0);
    }

    // A rent asks before it goes into the lessor's rental lines, and reaches
    // only the unsettled ones of that 品名, whatever their 规格.
    void aRentIsCarriedIntoUnsettledRentalLinesOnlyWhenAnswered_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("rents");  // open 钢管 lines, settled 钢管 line, 扣件 line
        // Each text reads open 钢管 lines, then the settled line, then the 扣件 line. The new rent of
        // 3 may reach the first group alone; there it covers the taking line and the return line
        // alike.
        QTest::newRow("yes") << true << "3,3/2/2";
        QTest::newRow("no") << false << "2,2/2/2";
    }
    void aRentIsCarriedIntoUnsettledRentalLinesOnlyWhenAnswered()
    {
        QFETCH(bool, yes);
        QFETCH(QString, rents);
        TestDb t;
        fx::addSupplier(t.db(), 1, QStringLiteral("租赁站"), QStringLiteral("00010"));
        fx::addRentalLine(t.db(), QStringLiteral("租赁站"), QStringLiteral("租"), 10, 2, QDate(2024, 3, 1));
        fx::addRentalLine(t.db(), QStringLiteral("租赁站"), QStringLiteral("还"), 4, 2, QDate(2024, 3, 5));
        fx::addRentalLine(t.db(), QStringLiteral("租赁站"), QStringLiteral("租"), 1, 2, QDate(2024, 2, 1));
        // The settled line is picked out by its date, as the other lines are all dated in March.
        t->exec(QStringLiteral("UPDATE 租赁明细表 SET 结算标志 = 1 WHERE 日期 = '2024-02-01'"));
        fx::addRentalLine(t.db(), QStringLiteral("租赁站"), QStringLiteral("租"), 1, 2, QDate(2024, 3, 1), QStringLiteral("扣件"));

        PriceStore store(t.db(), clerk());
        // Adding with empty answers gives a question in place of a save and writes nothing, so the
        // caller can ask and then repeat the same call with the answers filled in.
        const common::SaveOutcome first = store.add(price(QStringLiteral("租赁站"), QStringLiteral("钢管"), QStringLiteral("3")), {});
        QCOMPARE(first.status, Status::NeedsAnswers);
        QCOMPARE(first.questions.at(0).text, PriceStore::kCarryRent);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料价格表")), 0);
        common::Answers answers;
        // This flag tells "asked, and the answer was no" apart from "not asked yet". With it set
        // and no entry in the yes set, the price is still saved and the rental lines keep their
        // rent of 2.
        answers.answered = true;
        if (yes)
            answers.yes.insert(PriceStore::kCarryRentQuestion);
        QVERIFY(store.add(price(QStringLiteral("租赁站"), QStringLiteral("钢管"), QStringLiteral("3")), answers).saved());
        const auto rentOf = [&](const char* where) {
            // The condition is pasted into the SQL, which is fine for the fixed texts used below.
            // Ordering by 行ID keeps the joined rents in a steady order.
            return t->query(QStringLiteral("SELECT 日租金 FROM 租赁明细表 WHERE %1 ORDER BY 行ID").arg(QString::fromUtf8(where)))
                .texts()
                .join(u',');
        };
        QCOMPARE(rentOf("品名 = '钢管' AND 结算标志 = 0") + u'/' + rentOf("结算标志 = 1") + u'/' + rentOf("品名 = '扣件'"),
                 rents);
        // The price was given no remark, and 无 is stored in its place.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 备注 FROM 材料价格表")).toString(), QStringLiteral("无"));
    }

    void pricesAreNumberedPerSupplierAndRefuseDuplicates()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, QStringLiteral("宏达建材"), QStringLiteral("10000"));
        fx::addSupplier(t.db(), 2, QStringLiteral("永兴钢材"), QStringLiteral("10000"));
        PriceStore store(t.db(), clerk());
        const auto bulk = [](const char* who, const char* name) {
            return price(QString::fromUtf8(who), QString::fromUtf8(name), QStringLiteral("12.5"), QStringLiteral("大材"));
        };
        QCOMPARE(store.add(bulk("宏达建材", "钢筋"), {}).number, QStringLiteral("1"));
        QCOMPARE(store.add(bulk("永兴钢材", "钢筋"), {}).number, QStringLiteral("1"));
        QCOMPARE(store.add(bulk("宏达建材", " 钢筋 "), {}).refusal.message, PriceStore::kDuplicate);
        // 永兴钢材 already has a 钢筋 price of the same specification, so this record would be a
        // duplicate there too. The expected message shows that the change of supplier is reported
        // first.
        QCOMPARE(store.change({1, 1, store.version({1, 1})}, bulk("永兴钢材", "钢筋"), {}).refusal.message,
                 PriceStore::kOtherSupplier);
        QVERIFY(store.remove({1, 2, store.version({1, 2})}).ok);
        QCOMPARE(store.list().texts(1), QStringList{QStringLiteral("宏达建材")});
        QCOMPARE(t->scalar(QStringLiteral("SELECT 单位平均价格 FROM 材料价格表")).toDouble(), 12.5);
        // 永兴钢材 lost its one price just above and is still counted, so the list follows the kinds
        // ticked for a supplier and not the price rows. Nobody here has haulage ticked, hence none
        // for 运输.
        QCOMPARE(store.suppliersOfCategory(QStringLiteral("大材")).size(), 2);
        QCOMPARE(store.suppliersOfCategory(QStringLiteral("运输")).size(), 0);
    }

    // A change that would make a second row of the supplier's (品名, 规格)
    // is refused as an add is, and the row keeps what it held; the row may
    // still be changed under its own material.
    void changeRefusesADuplicateAsAddDoes()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, QStringLiteral("宏达建材"), QStringLiteral("10000"));
        PriceStore store(t.db(), clerk());
        const auto bulk = [](const char* name, const char* amount) {
            return price(QStringLiteral("宏达建材"), QString::fromUtf8(name), QString::fromUtf8(amount), QStringLiteral("大材"));
        };
        QCOMPARE(store.add(bulk("钢筋", "12"), {}).number, QStringLiteral("1"));
        QCOMPARE(store.add(bulk("盘条", "8"), {}).number, QStringLiteral("2"));
        QCOMPARE(store.change({2, 1, store.version({2, 1})}, bulk(" 钢筋 ", "9"), {}).refusal.message,
                 PriceStore::kDuplicate);
        // The refused change must not leave a half-written row: price 2 still has both its old
        // name and its old amount.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料价格表 WHERE 品名 = '盘条' AND 单位平均价格 = 8")), 1);
        // The duplicate check has to leave out the row being changed, or a price could never be
        // altered without renaming its material.
        QVERIFY(store.change({1, 1, store.version({1, 1})}, bulk("钢筋", "13"), {}).saved());
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料价格表 WHERE 品名 = '钢筋'")), 1);
    }

    // The category is looked up in the catalogue by 品名 and 规格, also when
    // they hold an apostrophe; a material not in it shows none.
    void thePriceListLooksUpTheCategoryOfAnApostropheName()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, QStringLiteral("宏达建材"), QStringLiteral("10000"));
        t->exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 库房编号) VALUES (1, '大材', ?, ?, '吨', 1)"),
                {QStringLiteral("O'Neil钢"), QStringLiteral("5'")});
        PriceStore store(t.db(), clerk());
        QVERIFY(store.add(price(QStringLiteral("宏达建材"), QStringLiteral("O'Neil钢"), QStringLiteral("3"),
                                QStringLiteral("大材")), {}).saved());
        PriceRecord other = price(QStringLiteral("宏达建材"), QStringLiteral("砂"), QStringLiteral("3"), QStringLiteral("大材"));
        QVERIFY(store.add(other, {}).saved());
        // The price helper always writes Φ48, so the specification is set here to match the
        // catalogue row. The lookup then has an apostrophe in both of its keys.
        t->exec(QStringLiteral("UPDATE 材料价格表 SET 规格 = ? WHERE 品名 = ?"), {QStringLiteral("5'"), QStringLiteral("O'Neil钢")});
        const platform::Rows rows = store.list(1);
        QCOMPARE(rows.texts(3), (QStringList{QStringLiteral("O'Neil钢"), QStringLiteral("砂")}));
        QCOMPARE(platform::textOf(rows.at(0, 2)), QStringLiteral("大材"));
        // 砂 was saved with category 大材 and the list still shows none, so this column comes from
        // the catalogue and not from the category given with the price.
        QCOMPARE(platform::textOf(rows.at(1, 2)), QString());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc file has to be included here,
// after the class definition. Without it the build would lack the class's meta-object code.
QUARROW_TEST(SupplierRecordsTest)
#include "supplier_records_test.moc"
