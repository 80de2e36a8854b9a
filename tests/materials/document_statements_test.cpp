#include "common/session.h"
#include "masterdata/stocktake_store.h"
#include "materials/borrow_store.h"
#include "materials/bulk_issue_store.h"
#include "materials/bulk_receipt_store.h"
#include "materials/bulk_return_store.h"
#include "materials/direct_delivery_store.h"
#include "materials/loss_store.h"
#include "materials/sundry_issue_store.h"
#include "materials/sundry_receipt_store.h"
#include "materials/sundry_return_store.h"
#include "materials/transfer_store.h"

#include "test_db.h"
#include "test_registry.h"

#include <QTest>
#include <functional>

using platform::Db;
using Status = common::SaveOutcome::Status;

// A workstation over a slow link waits one round trip per statement: the
// statements of a save and of a load of every material document are held
// here, and a document of ten lines sends exactly what one of one line does.
namespace document_statements {

const QString kSite = QStringLiteral("一号工地");

QString material(int i)
{
    return QStringLiteral("料%1").arg(i);
}

QString storeOf(int i)
{
    return i % 2 ? QStringLiteral("二号库") : QStringLiteral("一号库");
}

// Ten materials in both stores, of both classes, 100 of each at 10.
void addStock(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
    QStringList rows;
    int id = 0;
    for (int store = 1; store <= 2; ++store)
        for (const char* category : {"大材", "零星材料"})
            for (int i = 0; i < 10; ++i)
                rows << QStringLiteral("(%1, '%2', '', '%3', 'Φ12', '吨', %4, 100, 1000, 10)")
                            .arg(++id)
                            .arg(QString::fromUtf8(category), material(i))
                            .arg(store);
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES ") +
            rows.join(u','));
}

common::Session user()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    s.sites = {kSite};
    s.stores = {1, 2};
    s.functionList = QString(200, u'1');
    return s;
}

template <class Line>
Line receiptLine(int i)
{
    Line l;
    l.name = material(i);
    l.spec = QStringLiteral("Φ12");
    l.unit = QStringLiteral("吨");
    l.quantity = 4;
    l.price = 2;
    l.amount = 8;
    l.storeName = storeOf(i);
    return l;
}

template <class Document>
Document receiptHeader()
{
    Document d;
    d.date = QDate(2024, 3, 15);
    d.site = kSite;
    d.supplier = QStringLiteral("宏达建材");
    d.paidFlag = materials::kPaid;
    d.paymentWay = QStringLiteral("现金");
    d.buyer = QStringLiteral("李四");
    return d;
}

// What one case does: save a document of n lines (its number back), load
// it again (its version back), delete it.
struct Case {
    std::function<QString(Db&, const common::Session&, int)> save;
    std::function<std::optional<QString>(Db&, const common::Session&, const QString&)> load;
    std::function<bool(Db&, const common::Session&, const QString&, const QString&)> remove = {};
};

template <class Store, class... Kind>
auto loaded(Kind&&... kind)
{
    return [=](Db& db, const common::Session& s, const QString& number) -> std::optional<QString> {
        const auto document = Store(db, s, kind...).load(number);
        return document ? std::optional<QString>(document->version) : std::nullopt;
    };
}

template <class Store, class... Kind>
auto removed(Kind&&... kind)
{
    return [=](Db& db, const common::Session& s, const QString& number, const QString& version) {
        return Store(db, s, kind...).remove(number, version).ok;
    };
}

QString numberOf(const common::SaveOutcome& outcome)
{
    if (outcome.status != Status::Saved)
        qWarning("not saved: %s", qPrintable(outcome.refusal.message));
    return outcome.status == Status::Saved ? outcome.number : QString();
}

Case bulkReceipt()
{
    return {[](Db& db, const common::Session& s, int n) {
                auto d = receiptHeader<materials::BulkReceipt>();
                for (int i = 0; i < n; ++i)
                    d.lines.push_back(receiptLine<materials::BulkReceiptLine>(i));
                return numberOf(materials::BulkReceiptStore(db, s).save(d));
            },
            loaded<materials::BulkReceiptStore>(), removed<materials::BulkReceiptStore>()};
}

Case sundryReceipt()
{
    return {[](Db& db, const common::Session& s, int n) {
                auto d = receiptHeader<materials::SundryReceipt>();
                for (int i = 0; i < n; ++i)
                    d.lines.push_back(receiptLine<materials::SundryReceiptLine>(i));
                return numberOf(materials::SundryReceiptStore(db, s).save(d));
            },
            loaded<materials::SundryReceiptStore>(), removed<materials::SundryReceiptStore>()};
}

Case directDelivery(const materials::DirectDeliveryKind& (*kind)())
{
    return {[kind](Db& db, const common::Session& s, int n) {
                auto d = receiptHeader<materials::DirectDelivery>();
                d.department = QStringLiteral("木工班");
                d.picker = QStringLiteral("王五");
                d.stage = QStringLiteral("基础");
                for (int i = 0; i < n; ++i)
                    d.lines.push_back(receiptLine<materials::DirectDeliveryLine>(i));
                return numberOf(materials::DirectDeliveryStore(db, s, kind()).save(d));
            },
            [kind](Db& db, const common::Session& s, const QString& number) -> std::optional<QString> {
                const auto document = materials::DirectDeliveryStore(db, s, kind()).load(number);
                return document ? std::optional<QString>(document->version) : std::nullopt;
            },
            [kind](Db& db, const common::Session& s, const QString& number, const QString& version) {
                return materials::DirectDeliveryStore(db, s, kind()).remove(number, version).ok;
            }};
}

template <class Store>
Case issue()
{
    return {[](Db& db, const common::Session& s, int n) {
                materials::Issue d;
                d.date = QDate(2024, 3, 15);
                d.site = kSite;
                d.department = QStringLiteral("木工班");
                d.stage = QStringLiteral("基础");
                d.picker = QStringLiteral("王五");
                for (int i = 0; i < n; ++i) {
                    auto l = receiptLine<materials::IssueLine>(i);
                    l.subclass.clear();
                    d.lines.push_back(l);
                }
                return numberOf(Store(db, s).save(d));
            },
            loaded<Store>(), removed<Store>()};
}

template <class Store>
Case stockReturn()
{
    return {[](Db& db, const common::Session& s, int n) {
                std::vector<materials::ReturnLine> lines;
                for (int i = 0; i < n; ++i) {
                    materials::ReturnLine l;
                    l.number = QStringLiteral("T");
                    l.date = QDate(2024, 3, 15);
                    l.site = kSite;
                    l.department = QStringLiteral("木工班");
                    l.name = material(i);
                    l.spec = QStringLiteral("Φ12");
                    l.quantity = 4;
                    l.stage = QStringLiteral("基础");
                    l.person = QStringLiteral("王五");
                    l.maker = QStringLiteral("张三");
                    l.unit = QStringLiteral("吨");
                    l.storeName = storeOf(i);
                    l.price = 2;
                    l.amount = 8;
                    lines.push_back(l);
                }
                return numberOf(Store(db, s).save(lines, true, {}));
            },
            {}};
}

Case transfer()
{
    return {[](Db& db, const common::Session& s, int n) {
                std::vector<materials::TransferLine> lines;
                for (int i = 0; i < n; ++i) {
                    materials::TransferLine l;
                    l.date = QDate(2024, 3, 15);
                    l.name = material(i);
                    l.spec = QStringLiteral("Φ12");
                    l.unit = QStringLiteral("吨");
                    l.category = QStringLiteral("大材");
                    l.quantity = 4;
                    l.price = 2;
                    l.amount = 8;
                    l.sourceStore = QStringLiteral("一号库");
                    l.targetStore = QStringLiteral("二号库");
                    l.sourceSite = kSite;
                    l.transferrer = QStringLiteral("张三");
                    l.collector = QStringLiteral("王五");
                    lines.push_back(l);
                }
                return numberOf(materials::TransferStore(db, s).save(lines).outcome);
            },
            {}};
}

Case stocktake()
{
    return {[](Db& db, const common::Session& s, int n) {
                masterdata::StocktakeDraft d{QStringLiteral("大材"), QStringLiteral("王五"), QStringLiteral("一号库"),
                                             QString(), QStringLiteral("2024-05-31"), {}};
                for (int i = 0; i < n; ++i)
                    d.lines.push_back({material(i), QStringLiteral("Φ12"), QStringLiteral("吨"), QStringLiteral("100"),
                                       QStringLiteral("90"), std::nullopt});
                return numberOf(masterdata::StocktakeStore(db, s).save(d));
            },
            [](Db& db, const common::Session& s, const QString& number) -> std::optional<QString> {
                if (masterdata::StocktakeStore(db, s).lines(number).empty())
                    return std::nullopt;
                return QString();
            }};
}

Case borrowing()
{
    return {[](Db& db, const common::Session& s, int n) {
                std::vector<materials::BorrowLine> lines;
                for (int i = 0; i < n; ++i) {
                    materials::BorrowLine l;
                    l.date = QDate(2024, 3, 15);
                    l.name = material(i);
                    l.spec = QStringLiteral("Φ12");
                    l.quantity = 4;
                    l.person = QStringLiteral("王五");
                    l.site = kSite;
                    l.department = QStringLiteral("木工班");
                    l.unit = QStringLiteral("吨");
                    l.storeName = storeOf(i);
                    l.category = QStringLiteral("零星材料");
                    lines.push_back(l);
                }
                const common::SaveOutcome outcome = materials::BorrowStore(db, s).save(lines, true);
                return outcome.status == Status::Saved ? QStringLiteral("saved") : numberOf(outcome);
            },
            {}};
}

Case caseNamed(const QString& name)
{
    static const std::map<QString, std::function<Case()>> cases = {
        {QStringLiteral("大材入库"), bulkReceipt},
        {QStringLiteral("零星材料入库"), sundryReceipt},
        {QStringLiteral("大材直进直出"), [] { return directDelivery(materials::bulkDirectDeliveryKind); }},
        {QStringLiteral("零星材料直进直出"), [] { return directDelivery(materials::sundryDirectDeliveryKind); }},
        {QStringLiteral("大材出库"), issue<materials::BulkIssueStore>},
        {QStringLiteral("零星材料出库"), issue<materials::SundryIssueStore>},
        {QStringLiteral("大材退库"), stockReturn<materials::BulkReturnStore>},
        {QStringLiteral("零星材料退库"), stockReturn<materials::SundryReturnStore>},
        {QStringLiteral("材料调拨"), transfer},
        {QStringLiteral("库存盘点"), stocktake},
        {QStringLiteral("材料借用"), borrowing},
    };
    return cases.at(name)();
}

struct Counts {
    qint64 save = 0;
    qint64 load = -1;
    qint64 remove = -1;
};

// One document of n lines saved, loaded and deleted, on a database of its
// own; -2 where a step did not go through.
Counts countsOf(const Case& c, int lines)
{
    TestDb t;
    addStock(t.db());
    const common::Session session = user();
    Counts counts;
    QString number;
    const auto counted = [&](const std::function<bool()>& step) {
        const qint64 before = t->statementCount();
        return step() ? t->statementCount() - before : -2;
    };
    counts.save = counted([&] { return !(number = c.save(t.db(), session, lines)).isEmpty(); });
    if (counts.save < 0 || !c.load)
        return counts;
    std::optional<QString> version;
    counts.load = counted([&] { return (version = c.load(t.db(), session, number)).has_value(); });
    if (counts.load >= 0 && c.remove)
        counts.remove = counted([&] { return c.remove(t.db(), session, number, *version); });
    return counts;
}

} // namespace document_statements

using namespace document_statements;

class DocumentStatementsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveAndLoadSendAFixedNumber_data();
    void saveAndLoadSendAFixedNumber();
};

// The statements of a save, a load and a delete (-1: the kind has none of
// its own here), on SQLite and on PostgreSQL.
void DocumentStatementsTest::saveAndLoadSendAFixedNumber_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("saveSqlite");
    QTest::addColumn<int>("savePg");
    QTest::addColumn<int>("load");
    QTest::addColumn<int>("removeSqlite");
    QTest::addColumn<int>("removePg");
    QTest::newRow("大材入库") << "大材入库" << 12 << 11 << 1 << 11 << 12;
    QTest::newRow("零星材料入库") << "零星材料入库" << 12 << 11 << 1 << 11 << 12;
    QTest::newRow("大材直进直出") << "大材直进直出" << 14 << 13 << 1 << 8 << 9;
    QTest::newRow("零星材料直进直出") << "零星材料直进直出" << 14 << 13 << 1 << 8 << 9;
    QTest::newRow("大材出库") << "大材出库" << 10 << 10 << 1 << 8 << 9;
    QTest::newRow("零星材料出库") << "零星材料出库" << 10 << 10 << 1 << 8 << 9;
    QTest::newRow("大材退库") << "大材退库" << 8 << 8 << -1 << -1 << -1;
    QTest::newRow("零星材料退库") << "零星材料退库" << 8 << 8 << -1 << -1 << -1;
    QTest::newRow("材料调拨") << "材料调拨" << 11 << 11 << -1 << -1 << -1;
    QTest::newRow("库存盘点") << "库存盘点" << 9 << 9 << 1 << -1 << -1;
    QTest::newRow("材料借用") << "材料借用" << 9 << 9 << -1 << -1 << -1;
}

void DocumentStatementsTest::saveAndLoadSendAFixedNumber()
{
    QFETCH(QString, kind);
    QFETCH(int, saveSqlite);
    QFETCH(int, savePg);
    QFETCH(int, load);
    QFETCH(int, removeSqlite);
    QFETCH(int, removePg);
    const Case c = caseNamed(kind);
    const Counts one = countsOf(c, 1);
    const Counts ten = countsOf(c, 10);
    QVERIFY2(one.save > 0, "the document of one line was not saved");
    QCOMPARE(ten.save, one.save);
    QCOMPARE(ten.load, one.load);
    QCOMPARE(ten.remove, one.remove);
    const bool server = TestDb::backend() == platform::Backend::PostgreSQL;
    QCOMPARE(one.save, qint64(server ? savePg : saveSqlite));
    QCOMPARE(one.load, qint64(load));
    // A delete locks its document first, on the server.
    QCOMPARE(one.remove, qint64(server ? removePg : removeSqlite));
}

QUARROW_TEST(DocumentStatementsTest)
#include "document_statements_test.moc"
