/*
 * Saves one deliberately altered document through the material stores and checks the outcome, the
 * refusal's message, field and line, and the tables afterwards. An Edit names the alteration;
 * siteFor, storeFor and lineSpecs turn it into values, and one save function per document shape
 * fills the store's own type from them and calls save. storeCases puts those functions behind one
 * signature, so a _data function can walk the stores and its test can find its case again by name
 * through storeCase. Each test row builds its own TestDb and fills it with addStock before saving,
 * because the row counts are exact.
 */
#include "common/session.h"
#include "common/write_scope.h"
#include "masterdata/stocktake_store.h"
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

// The rules every material document store gets from the shared document
// code, asked of each store the same way: where it may write, what its
// amounts must be, which lines are the same material.
namespace {

const QString kSite = QStringLiteral("一号工地");
const QString kOtherSite = QStringLiteral("三号工地");   // not one of the user's sites
const QString kOtherStore = QStringLiteral("三号库");    // registered, not one of his stores
const QString kNoStore = QStringLiteral("无此库");       // not registered at all

// 一号库 and 二号库 are the user's, 三号库 is not; each holds 钢筋 Φ12 and
// 钉子 of both classes (数量 100, 金额 1000).
void addStock(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库'), (3, '三号库')"));
    // Numbers run from 1 to 18: three stores, two classes, three materials. 钉子5 0mm is stocked
    // besides the two real materials so that both lines of the concatenated twin have a stock row
    // of their own in either class.
    int id = 0;
    for (int store = 1; store <= 3; ++store)
        for (const char* category : {"大材", "零星材料"})
            for (const auto& [name, spec] : {std::pair{"钢筋", "Φ12"}, std::pair{"钉子", "50mm"}, std::pair{"钉子5", "0mm"}})
                db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, "
                                       "单位平均价格) VALUES (?, ?, '', ?, ?, '吨', ?, 100, 1000, 10)"),
                        {++id, QString::fromUtf8(category), QString::fromUtf8(name), QString::fromUtf8(spec), store});
}

// The store numbers are those addStock gives 一号库 and 二号库. Number 3 is left out, and that alone
// makes 三号库 registered but out of scope; adding it here would turn the StoreOutside cases into
// valid documents.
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

// What a case changes in an otherwise valid document of the store.
enum class Fault { None, SiteOutside, EmptySite, StoreOutside, UnknownStore, AmountTyped, ConcatenatedTwin };

// Built as an aggregate, so the order of the members matters: {Fault::AmountTyped, 1} spoils the
// second line, and {} is the unaltered document the in-scope check saves. A remark is set apart
// from the fault, which then stays None.
struct Edit {
    Fault fault = Fault::None;
    // The line (0-based) whose store or amount the fault changes.
    int line = 1;
    QString remark = {};
};

// Faults that don't concern the site give the user's own site, so the save functions can call this
// for every case without asking which one it is.
QString siteFor(Fault fault)
{
    return fault == Fault::SiteOutside ? kOtherSite : fault == Fault::EmptySite ? QString() : kSite;
}

// Gives back the caller's store unless the fault is about stores. That lets lineSpecs,
// saveTransfer and saveStocktake each pass the valid store of their own document and apply this
// unconditionally.
QString storeFor(Fault fault, const QString& store)
{
    return fault == Fault::StoreOutside ? kOtherStore : fault == Fault::UnknownStore ? kNoStore : store;
}

// Two lines: 钢筋 Φ12 4 × 2 = 8 in 一号库, and a second in 二号库 that is
// 钉子 50mm, or 钉子5 0mm where the case asks for the concatenated twin
// of... itself: the first line then is 钉子 50mm, the second 钉子5 0mm.
struct LineSpec {
    QString name;
    QString spec;
    QString store;
    // These three belong together: 4 × 2 = 8 must hold or the valid document breaks the amount
    // rule as well. The quantity also stays far below the 100 in each stock row, so issues and
    // transfers have enough to draw on.
    double quantity = 4;
    double price = 2;
    double amount = 8;
};

// Starts from two valid lines and lets the fault change them, so a case differs from a good
// document in one respect. Callers may rely on exactly two lines, in this order.
std::vector<LineSpec> lineSpecs(const Edit& edit)
{
    std::vector<LineSpec> lines = {{QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("一号库")},
                                   {QStringLiteral("钉子"), QStringLiteral("50mm"), QStringLiteral("二号库")}};
    // Both twins go into 一号库. With different stores the lines could be told apart by store, and
    // the case would no longer show that name and spec are compared separately.
    if (edit.fault == Fault::ConcatenatedTwin) {
        lines[0] = {QStringLiteral("钉子"), QStringLiteral("50mm"), QStringLiteral("一号库")};
        lines[1] = {QStringLiteral("钉子5"), QStringLiteral("0mm"), QStringLiteral("一号库")};
    }
    // The line index must be 0 or 1, as nothing checks it before the access. For faults that
    // aren't about stores this writes the same name back.
    lines[size_t(edit.line)].store = storeFor(edit.fault, lines[size_t(edit.line)].store);
    // Quantity and price stay 4 and 2, so the product is still 8 while the amount says 1000000000;
    // no rounding allowance can bridge that.
    if (edit.fault == Fault::AmountTyped)
        lines[size_t(edit.line)].amount = 1e9;
    return lines;
}

// Works for any line type with these seven members, which is why the receipts, direct deliveries
// and issues share it. Return and transfer lines name their fields differently or carry more of
// them, and are filled by hand.
template <class Line>
Line receiptLine(const LineSpec& s)
{
    Line l;
    l.name = s.name;
    l.spec = s.spec;
    l.unit = QStringLiteral("吨");
    l.quantity = s.quantity;
    l.price = s.price;
    l.amount = s.amount;
    l.storeName = s.store;
    return l;
}

// Fills the fields the two receipts and the direct delivery have in common. The lines are left
// empty: each caller adds them in its own line type, and a direct delivery also needs department,
// picker and stage.
template <class Document>
Document receiptHeader(const Edit& edit)
{
    Document d;
    d.date = QDate(2024, 3, 15);
    d.site = siteFor(edit.fault);
    d.supplier = QStringLiteral("宏达建材");
    d.paidFlag = materials::kUnpaid;
    d.buyer = QStringLiteral("李四");
    d.remark = edit.remark;
    return d;
}

common::SaveOutcome saveBulkReceipt(Db& db, const common::Session& s, const Edit& edit)
{
    auto d = receiptHeader<materials::BulkReceipt>(edit);
    for (const LineSpec& spec : lineSpecs(edit))
        d.lines.push_back(receiptLine<materials::BulkReceiptLine>(spec));
    return materials::BulkReceiptStore(db, s).save(d, {true, {0, 1}});
}

common::SaveOutcome saveSundryReceipt(Db& db, const common::Session& s, const Edit& edit)
{
    auto d = receiptHeader<materials::SundryReceipt>(edit);
    for (const LineSpec& spec : lineSpecs(edit))
        d.lines.push_back(receiptLine<materials::SundryReceiptLine>(spec));
    return materials::SundryReceiptStore(db, s).save(d, {true, {0, 1}});
}

// Bulk and sundry direct deliveries share one store class and one document type; the kind passed
// in is what separates them, so storeCases wraps this in a lambda for each.
common::SaveOutcome saveDirectDelivery(Db& db, const common::Session& s, const Edit& edit,
                                       const materials::DirectDeliveryKind& kind)
{
    auto d = receiptHeader<materials::DirectDelivery>(edit);
    d.department = QStringLiteral("木工班");
    d.picker = QStringLiteral("王五");
    d.stage = QStringLiteral("基础");
    for (const LineSpec& spec : lineSpecs(edit))
        d.lines.push_back(receiptLine<materials::DirectDeliveryLine>(spec));
    return materials::DirectDeliveryStore(db, s, kind).save(d, {true, {0, 1}});
}

// The bulk and the sundry issue store take the same materials::Issue, so only the store type
// varies. It has to be named explicitly, as in saveIssue<materials::BulkIssueStore>, because no
// argument lets the compiler deduce it.
template <class Store>
common::SaveOutcome saveIssue(Db& db, const common::Session& s, const Edit& edit)
{
    materials::Issue d;
    d.date = QDate(2024, 3, 15);
    d.site = siteFor(edit.fault);
    d.department = QStringLiteral("木工班");
    d.stage = QStringLiteral("基础");
    d.picker = QStringLiteral("王五");
    d.remark = edit.remark;
    for (const LineSpec& spec : lineSpecs(edit)) {
        materials::IssueLine l = receiptLine<materials::IssueLine>(spec);
        l.subclass.clear();
        d.lines.push_back(l);
    }
    return Store(db, s).save(d, {true, {}});
}

template <class Store>
common::SaveOutcome saveReturn(Db& db, const common::Session& s, const Edit& edit)
{
    std::vector<materials::ReturnLine> lines;
    for (const LineSpec& spec : lineSpecs(edit)) {
        materials::ReturnLine l;
        l.number = QStringLiteral("T");
        l.date = QDate(2024, 3, 15);
        l.site = siteFor(edit.fault);
        l.department = QStringLiteral("木工班");
        l.name = spec.name;
        l.spec = spec.spec;
        l.quantity = spec.quantity;
        l.stage = QStringLiteral("基础");
        l.person = QStringLiteral("王五");
        l.maker = QStringLiteral("张三");
        l.remark = edit.remark;
        l.unit = QStringLiteral("吨");
        l.storeName = spec.store;
        l.price = spec.price;
        l.amount = spec.amount;
        lines.push_back(l);
    }
    return Store(db, s).save(lines, true, {true, {}});
}

common::SaveOutcome saveLoss(Db& db, const common::Session& s, const Edit& edit)
{
    // A loss is a single record, so only the first spec is used. The line index is forced to 0
    // whatever the case asked for; with the default of 1 the fault would land on the second spec,
    // which is dropped here, and the document would be valid.
    const LineSpec spec = lineSpecs({edit.fault, 0}).front();
    materials::Loss l;
    l.date = QDate(2024, 3, 15);
    l.site = siteFor(edit.fault);
    l.category = QStringLiteral("大材");
    l.name = spec.name;
    l.spec = spec.spec;
    l.unit = QStringLiteral("吨");
    l.quantity = spec.quantity;
    l.price = spec.price;
    l.amount = spec.amount;
    l.reporter = QStringLiteral("王五");
    l.remark = edit.remark;
    l.storeName = spec.store;
    return materials::LossStore(db, s).save(l);
}

// spec.store is not used: a transfer names two stores, and both are fixed to ones the user has.
// The fault's store is put in afterwards by saveTransfer.
materials::TransferLine transferLine(const LineSpec& spec, const QString& site, const QString& remark)
{
    materials::TransferLine l;
    l.date = QDate(2024, 3, 15);
    l.name = spec.name;
    l.spec = spec.spec;
    l.unit = QStringLiteral("吨");
    l.category = QStringLiteral("大材");
    l.quantity = spec.quantity;
    l.price = spec.price;
    l.amount = spec.amount;
    l.sourceStore = QStringLiteral("一号库");
    l.targetStore = QStringLiteral("二号库");
    l.sourceSite = site;
    l.transferrer = QStringLiteral("张三");
    l.collector = QStringLiteral("王五");
    l.remark = remark;
    return l;
}

// The fault's store goes in as the second line's target store.
common::SaveOutcome saveTransfer(Db& db, const common::Session& s, const Edit& edit)
{
    std::vector<materials::TransferLine> lines;
    // Only the amount fault is passed on to lineSpecs. Store faults are applied to targetStore
    // below, site faults come in through siteFor, and every other case gets the two plain lines.
    for (const LineSpec& spec : lineSpecs({edit.fault == Fault::AmountTyped ? edit.fault : Fault::None, edit.line}))
        lines.push_back(transferLine(spec, siteFor(edit.fault), edit.remark));
    lines[size_t(edit.line)].targetStore = storeFor(edit.fault, lines[size_t(edit.line)].targetStore);
    return materials::TransferStore(db, s).save(lines, {true, {}}).outcome;
}

// Builds its one counted material directly and ignores lineSpecs, so of the faults only the two
// about the store have an effect. The draft has no site and no amount, and the tests leave those
// cases out for it.
common::SaveOutcome saveStocktake(Db& db, const common::Session& s, const Edit& edit)
{
    masterdata::StocktakeDraft d{QStringLiteral("大材"), QStringLiteral("王五"), storeFor(edit.fault, QStringLiteral("一号库")),
                                 edit.remark, QStringLiteral("2024-05-31"),
                                 {{QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("吨"), QStringLiteral("100"),
                                   QStringLiteral("90"), std::nullopt}}};
    return masterdata::StocktakeStore(db, s).save(d, {true, {}});
}

// One row of the store table. The name is both the test row's label and the key storeCase searches
// for, so it must be unique; the table is the one whose rows are counted after the save.
struct StoreCase {
    const char* name;
    std::function<common::SaveOutcome(Db&, const common::Session&, const Edit&)> save;
    const char* table;
    // True leaves out the empty-site case. For 库存盘点 it is never read, since writeScope_data moves
    // on to the next store before reaching that check.
    bool siteMayBeEmpty = false;
};

// The vector is a function-local static that is built once and never changed, so the references
// storeCase hands out stay valid for the whole run.
const std::vector<StoreCase>& storeCases()
{
    static const std::vector<StoreCase> cases = {
        {"大材入库", saveBulkReceipt, "材料入库表"},
        {"零星材料入库", saveSundryReceipt, "零星材料入库表"},
        {"大材直进直出", [](Db& db, const common::Session& s, const Edit& e) {
             return saveDirectDelivery(db, s, e, materials::bulkDirectDeliveryKind()); }, "大材直进直出表"},
        {"零星材料直进直出", [](Db& db, const common::Session& s, const Edit& e) {
             return saveDirectDelivery(db, s, e, materials::sundryDirectDeliveryKind()); }, "零星材料直进直出表"},
        {"大材出库", saveIssue<materials::BulkIssueStore>, "材料出库表"},
        {"零星材料出库", saveIssue<materials::SundryIssueStore>, "零星材料出库表"},
        {"大材退库", saveReturn<materials::BulkReturnStore>, "材料退库表"},
        {"零星材料退库", saveReturn<materials::SundryReturnStore>, "零星材料退库表"},
        {"材料报损", saveLoss, "材料报损表", true},
        {"材料调拨", saveTransfer, "材料调拨表", true},
        {"库存盘点", saveStocktake, "盘点表", true},
    };
    return cases;
}

// The name must match exactly. The tests pass names that came from storeCases or were typed out by
// hand, and a misspelt one ends the program through qFatal, so no return is needed after it.
const StoreCase& storeCase(const QString& name)
{
    for (const StoreCase& c : storeCases())
        if (QString::fromUtf8(c.name) == name)
            return c;
    qFatal("no such store case");
}

// The table name is put into the SQL text because a name can't be a bound parameter. It comes from
// the fixed list in storeCases.
int rowsIn(Db& db, const char* table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))).toInt();
}

// Quantity and value summed over all stock rows, compared before and after a refused save. With
// addStock's 18 rows the starting sums are 1800 and 18000; a receipt of 4 worth 8 that slipped
// through would show as 1804 and 18008.
QString stockTotals(Db& db)
{
    const platform::Rows rows = db.query(QStringLiteral("SELECT SUM(数量), SUM(金额) FROM 材料规格表"));
    return QStringLiteral("%1/%2").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toDouble());
}

} // namespace

class MaterialDocumentRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Where a document may write, asked of every material store: a site
    // outside the user's, an empty one where a review level could apply, a
    // store outside his stores or not registered at all is refused naming
    // its field and line, and nothing is written, stock included.
    void writeScope_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("line");
        for (const StoreCase& c : storeCases()) {
            const QString name = QString::fromUtf8(c.name);
            // The line is the number the refusal must carry, counted from 1, with 0 meaning the
            // document as a whole. The fault travels as an int and is cast back in writeScope.
            const auto row = [&](const char* what, Fault fault, const QString& message, const char* field, int line) {
                QTest::addRow("%s %s", c.name, what) << name << int(fault) << message << QString::fromUtf8(field) << line;
            };
            const bool stocktake = name == QStringLiteral("库存盘点");
            const bool transfer = name == QStringLiteral("材料调拨");
            const bool loss = name == QStringLiteral("材料报损");
            const bool perLine = name.endsWith(QStringLiteral("退库"));
            if (stocktake) {
                row("store outside", Fault::StoreOutside, masterdata::StocktakeStore::kStoreOutOfScope, "storeName", 0);
                row("unknown store", Fault::UnknownStore, masterdata::StocktakeStore::kStoreUnknown, "storeName", 0);
                continue;
            }
            row("site outside", Fault::SiteOutside, common::kSiteOutOfScope, transfer ? "sourceSite" : "site", 0);
            // A store's own entry check may say it first, in the same words.
            if (!c.siteMayBeEmpty)
                row("empty site", Fault::EmptySite, QStringLiteral("工地名称不能为空"), "site", perLine ? 1 : 0);
            const char* storeField = transfer ? "targetStore" : loss || perLine ? "store" : "lines";
            const int storeLine = loss ? 0 : 2;
            row("store outside", Fault::StoreOutside, common::kStoreOutOfScope, storeField, storeLine);
            row("unknown store", Fault::UnknownStore, common::kUnknownStore, storeField, storeLine);
        }
    }
    void writeScope()
    {
        QFETCH(QString, store);
        QFETCH(int, fault);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, line);
        TestDb t;
        addStock(t.db());
        const StoreCase& c = storeCase(store);
        const QString before = stockTotals(t.db());
        // With two-line documents a store fault hits the second line only. The first is valid, so
        // finding no rows below also shows that it was not kept on its own.
        const common::SaveOutcome outcome = c.save(t.db(), user(), {Fault(fault), 1});
        QCOMPARE(outcome.status, Status::Refused);
        QVERIFY2(outcome.refusal.message.contains(message), qPrintable(outcome.refusal.message));
        QCOMPARE(outcome.refusal.field, field);
        QCOMPARE(outcome.refusal.line, line);
        QCOMPARE(rowsIn(t.db(), c.table), 0);
        QCOMPARE(stockTotals(t.db()), before);
        // The same document inside his scope goes through.
        const common::SaveOutcome inScope = c.save(t.db(), user(), {});
        // Saved in the same database after the refusal. It guards against a case that passes for
        // the wrong reason: if the document were refused for something other than the fault, this
        // save would fail too.
        QVERIFY2(inScope.saved(), qPrintable(inScope.refusal.message));
    }

    // 4 × 2 typed as 1e9 would move a stock row's value (and what is owed)
    // by a billion: every store with an amount refuses it, naming the line.
    void amountMustBeQuantityTimesPrice_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("line");
        for (const StoreCase& c : storeCases()) {
            const QString name = QString::fromUtf8(c.name);
            if (name == QStringLiteral("库存盘点"))
                continue;   // a count carries no amount
            QTest::addRow("%s", c.name) << name << (name == QStringLiteral("材料报损") ? 0 : 2);
        }
    }
    void amountMustBeQuantityTimesPrice()
    {
        QFETCH(QString, store);
        QFETCH(int, line);
        TestDb t;
        addStock(t.db());
        const StoreCase& c = storeCase(store);
        // Turns the expected line number into the index to spoil: 2 becomes index 1, and the
        // loss's 0 stays 0.
        const common::SaveOutcome outcome = c.save(t.db(), user(), {Fault::AmountTyped, line == 0 ? 0 : 1});
        QCOMPARE(outcome.status, Status::Refused);
        QVERIFY2(outcome.refusal.message.contains(QStringLiteral("金额与数量乘以单价不符")), qPrintable(outcome.refusal.message));
        QCOMPARE(outcome.refusal.line, line);
        QCOMPARE(rowsIn(t.db(), c.table), 0);
    }

    // "钉子" with "50mm" and "钉子5" with "0mm" run together alike but are
    // two materials: the stores that refuse a material typed twice let both
    // lines through.
    void materialIsAPairNotAString_data()
    {
        QTest::addColumn<QString>("store");
        // Listed by hand rather than taken from storeCases, since only some stores have the rule
        // about a material typed twice. Each name must still be one that storeCase finds.
        for (const char* name : {"零星材料入库", "大材直进直出", "零星材料直进直出", "大材出库", "零星材料出库"})
            QTest::addRow("%s", name) << QString::fromUtf8(name);
    }
    void materialIsAPairNotAString()
    {
        QFETCH(QString, store);
        TestDb t;
        addStock(t.db());
        const StoreCase& c = storeCase(store);
        // Both lines read 钉子50mm when name and spec are joined, and they share a store, so a store
        // that compared the joined text would refuse the second as a duplicate.
        const common::SaveOutcome outcome = c.save(t.db(), user(), {Fault::ConcatenatedTwin, 1});
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        QCOMPARE(rowsIn(t.db(), c.table), 2);
    }

    // Every remark goes through the shared text checks, not a length alone:
    // a NUL would fail at the database, ESC and a lone surrogate would be
    // stored. Refused naming the remark, nothing written.
    void remarkIsCheckedForBrokenText_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("remark");
        // The NUL and the surrogate are appended as QChar because a QString keeps its length and
        // can hold both. 0xD800 is the first half of a surrogate pair with no second half after
        // it. The ESC escape ends at the bracket, which is not a hex digit.
        const std::pair<const char*, QString> bad[] = {{"NUL", QStringLiteral("一层") + QChar(u'\0')},
                                                       {"ESC", QStringLiteral("一层\x1b[2J")},
                                                       {"lone surrogate", QStringLiteral("一层") + QChar(0xD800)}};
        for (const StoreCase& c : storeCases())
            for (const auto& [what, remark] : bad)
                QTest::addRow("%s %s", c.name, what) << QString::fromUtf8(c.name) << remark;
    }
    void remarkIsCheckedForBrokenText()
    {
        QFETCH(QString, store);
        QFETCH(QString, remark);
        TestDb t;
        addStock(t.db());
        const StoreCase& c = storeCase(store);
        Edit edit;
        edit.remark = remark;
        const common::SaveOutcome outcome = c.save(t.db(), user(), edit);
        QCOMPARE(outcome.status, Status::Refused);
        QVERIFY2(outcome.refusal.message.contains(QStringLiteral("备注")), qPrintable(outcome.refusal.message));
        // Where the remark belongs to the header the field must be remark; where each line has its
        // own, a line number is enough. The message has to mention 备注 in both cases.
        QVERIFY2(outcome.refusal.field == QStringLiteral("remark") || outcome.refusal.line > 0,
                 qPrintable(outcome.refusal.field));
        QCOMPARE(rowsIn(t.db(), c.table), 0);
    }
};

// The moc include that follows is needed because a Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
QUARROW_TEST(MaterialDocumentRulesTest)
#include "material_document_rules_test.moc"
