#include "common/session.h"
#include "common/write_scope.h"
#include "finance/bank_store.h"
#include "finance/opening_balance_store.h"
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
#include "purchasing/budget_store.h"
#include "purchasing/purchase_contract_store.h"
#include "purchasing/purchase_plan_store.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_settlement_store.h"

#include "test_db.h"
#include "test_registry.h"

#include <QTest>
#include <functional>

using platform::Db;
using common::SaveOutcome;
using common::Session;

// Where every document store may write, asked of each store the same way: a
// valid document of the user's site and stores, then the site or one store
// moved out of his scope (or the site left empty). A refusal names the field
// (and the line of a line's store) and leaves the database as it was:
// document rows, review rows, stock, the fund-flow ledger and the number
// counters alike.
namespace {

const QString kSite = QStringLiteral("一号工地");
const QString kOtherSite = QStringLiteral("三号工地");   // registered nowhere in his scope
const QString kStoreA = QStringLiteral("一号库");        // his
const QString kStoreB = QStringLiteral("二号库");        // his
const QString kOtherStore = QStringLiteral("三号库");    // registered, not his
const QString kSupplier = QStringLiteral("宏达建材");
const QDate kDay(2024, 3, 15);

Session user()
{
    Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    s.sites = {kSite};
    s.stores = {1, 2};
    s.functionList = QString(200, u'1');
    return s;
}

// 一号库 and 二号库 are the user's, 三号库 is not; each holds 钢筋 Φ12 and
// 钉子 50mm of both classes (数量 100, 金额 1000).
void addStock(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, ?), (2, ?), (3, ?)"),
            {kStoreA, kStoreB, kOtherStore});
    int id = 0;
    for (int store = 1; store <= 3; ++store)
        for (const char* category : {"大材", "零星材料"})
            for (const auto& [name, spec] : {std::pair{"钢筋", "Φ12"}, std::pair{"钉子", "50mm"}})
                db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, "
                                       "单位平均价格) VALUES (?, ?, '', ?, ?, '吨', ?, 100, 1000, 10)"),
                        {++id, QString::fromUtf8(category), QString::fromUtf8(name), QString::fromUtf8(spec), store});
}

// What a case does to the otherwise valid document: its site, and the
// store it puts on one line (empty: the line keeps its own). A transfer
// line has two stores; `source` picks the one that moves.
struct Target {
    QString site = kSite;
    QString store = {};
    int line = 0;
    bool source = false;
};

// The document's stores: 一号库 on line 1, 二号库 on line 2, the case's
// store on its line.
QString storeOn(const Target& t, int line)
{
    if (t.line == line && !t.store.isEmpty())
        return t.store;
    return line == 1 ? kStoreA : kStoreB;
}

struct Material {
    QString name;
    QString spec;
};
const Material kMaterials[] = {{QStringLiteral("钢筋"), QStringLiteral("Φ12")}, {QStringLiteral("钉子"), QStringLiteral("50mm")}};

// ---- one adapter per store: a minimal valid document, moved as the case says

template <class Line>
Line goodsLine(int line, const Target& t)
{
    Line l;
    l.name = kMaterials[line - 1].name;
    l.spec = kMaterials[line - 1].spec;
    l.unit = QStringLiteral("吨");
    l.quantity = 4;
    l.price = 2;
    l.amount = 8;
    l.storeName = storeOn(t, line);
    return l;
}

template <class Document, class Line>
Document goodsDocument(const Target& t)
{
    Document d;
    d.date = kDay;
    d.site = t.site;
    d.supplier = kSupplier;
    d.paidFlag = materials::kUnpaid;
    d.buyer = QStringLiteral("李四");
    for (int line = 1; line <= 2; ++line)
        d.lines.push_back(goodsLine<Line>(line, t));
    return d;
}

SaveOutcome saveBulkReceipt(Db& db, const Session& s, const Target& t)
{
    return materials::BulkReceiptStore(db, s).save(goodsDocument<materials::BulkReceipt, materials::BulkReceiptLine>(t),
                                                   {true, {0, 1}});
}

SaveOutcome saveSundryReceipt(Db& db, const Session& s, const Target& t)
{
    return materials::SundryReceiptStore(db, s).save(
        goodsDocument<materials::SundryReceipt, materials::SundryReceiptLine>(t), {true, {0, 1}});
}

SaveOutcome saveDirectDelivery(Db& db, const Session& s, const Target& t, const materials::DirectDeliveryKind& kind)
{
    auto d = goodsDocument<materials::DirectDelivery, materials::DirectDeliveryLine>(t);
    d.department = QStringLiteral("木工班");
    d.picker = QStringLiteral("王五");
    d.stage = QStringLiteral("基础");
    return materials::DirectDeliveryStore(db, s, kind).save(d, {true, {0, 1}});
}

template <class Store>
SaveOutcome saveIssue(Db& db, const Session& s, const Target& t)
{
    materials::Issue d;
    d.date = kDay;
    d.site = t.site;
    d.department = QStringLiteral("木工班");
    d.stage = QStringLiteral("基础");
    d.picker = QStringLiteral("王五");
    for (int line = 1; line <= 2; ++line)
        d.lines.push_back(goodsLine<materials::IssueLine>(line, t));
    return Store(db, s).save(d, {true, {}});
}

template <class Store>
SaveOutcome saveReturn(Db& db, const Session& s, const Target& t)
{
    std::vector<materials::ReturnLine> lines;
    for (int line = 1; line <= 2; ++line) {
        materials::ReturnLine l;
        l.date = kDay;
        l.site = t.site;
        l.department = QStringLiteral("木工班");
        l.name = kMaterials[line - 1].name;
        l.spec = kMaterials[line - 1].spec;
        l.quantity = 4;
        l.stage = QStringLiteral("基础");
        l.person = QStringLiteral("王五");
        l.maker = QStringLiteral("张三");
        l.unit = QStringLiteral("吨");
        l.storeName = storeOn(t, line);
        l.price = 2;
        l.amount = 8;
        lines.push_back(l);
    }
    return Store(db, s).save(lines, true, {true, {}});
}

SaveOutcome saveLoss(Db& db, const Session& s, const Target& t)
{
    materials::Loss l;
    l.date = kDay;
    l.site = t.site;
    l.category = QStringLiteral("大材");
    l.name = kMaterials[0].name;
    l.spec = kMaterials[0].spec;
    l.unit = QStringLiteral("吨");
    l.quantity = 4;
    l.price = 2;
    l.amount = 8;
    l.reporter = QStringLiteral("王五");
    l.storeName = t.store.isEmpty() ? kStoreA : t.store;
    return materials::LossStore(db, s).save(l);
}

// Two lines from 一号库 to 二号库; the case's store replaces the source or
// the target of its line.
SaveOutcome saveTransfer(Db& db, const Session& s, const Target& t)
{
    std::vector<materials::TransferLine> lines;
    for (int line = 1; line <= 2; ++line) {
        materials::TransferLine l;
        l.date = kDay;
        l.name = kMaterials[line - 1].name;
        l.spec = kMaterials[line - 1].spec;
        l.unit = QStringLiteral("吨");
        l.category = QStringLiteral("大材");
        l.quantity = 4;
        l.price = 2;
        l.amount = 8;
        l.sourceStore = kStoreA;
        l.targetStore = kStoreB;
        if (t.line == line && !t.store.isEmpty())
            (t.source ? l.sourceStore : l.targetStore) = t.store;
        l.sourceSite = t.site;
        l.transferrer = QStringLiteral("张三");
        l.collector = QStringLiteral("王五");
        lines.push_back(l);
    }
    return materials::TransferStore(db, s).save(lines, {true, {}}).outcome;
}

SaveOutcome saveStocktake(Db& db, const Session& s, const Target& t)
{
    masterdata::StocktakeDraft d{QStringLiteral("大材"), QStringLiteral("王五"), t.store.isEmpty() ? kStoreA : t.store, {},
                                 QStringLiteral("2024-05-31"),
                                 {{kMaterials[0].name, kMaterials[0].spec, QStringLiteral("吨"), QStringLiteral("100"),
                                   QStringLiteral("90"), std::nullopt}}};
    return masterdata::StocktakeStore(db, s).save(d, {true, {}});
}

SaveOutcome savePlan(Db& db, const Session& s, const Target& t)
{
    purchasing::PurchasePlan p;
    p.planName = QStringLiteral("三月计划");
    p.date = kDay;
    p.maker = s.personName;
    p.site = t.site;
    p.category = purchasing::kBulk;
    for (const Material& m : kMaterials)
        p.lines.push_back({m.name, m.spec, QStringLiteral("吨"), 10, 4, 40, QStringLiteral("钢材")});
    return purchasing::PurchasePlanStore(db, s).save(p);
}

SaveOutcome saveBudget(Db& db, const Session& s, const Target& t)
{
    purchasing::Budget b;
    b.name = QStringLiteral("主体");
    b.date = QStringLiteral("2024-03-15");
    b.site = t.site;
    b.maker = s.personName;
    for (const Material& m : kMaterials)
        b.lines.push_back({purchasing::kBulk, QStringLiteral("钢材"), m.name, m.spec, QStringLiteral("吨"),
                           QStringLiteral("10"), QStringLiteral("4"), QStringLiteral("40")});
    b.lines.resize(5);   // the grid's empty rows below
    return purchasing::BudgetStore(db, s).save(b);
}

SaveOutcome saveContract(Db& db, const Session& s, const Target& t)
{
    purchasing::PurchaseContract c;
    c.dateText = QStringLiteral("2024-03-05");
    c.site = t.site;
    c.partyA = QStringLiteral("本公司");
    c.partyB = kSupplier;
    c.paymentLimit = QStringLiteral("80");
    c.amount = QStringLiteral("50");
    c.maker = s.personName;
    for (const Material& m : kMaterials)
        c.lines.push_back({purchasing::kBulk, QStringLiteral("钢材"), m.name, m.spec, QStringLiteral("吨"),
                           QStringLiteral("10"), QStringLiteral("2.5"), QStringLiteral("25")});
    return purchasing::PurchaseContractStore(db, s).save(c);
}

const QString kAccount = QStringLiteral("6222001");

void addAccount(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 银行帐户(编号, 帐户, 开户行, 帐户余额) VALUES ('ZH001', ?, '工商银行', 0)"), {kAccount});
}

SaveOutcome saveBankMovement(Db& db, const Session& s, const Target& t)
{
    return finance::BankStore(db, s).addMovement({{}, finance::kDeposit, QStringLiteral("500"), QStringLiteral("2024-03-05"),
                                                  kAccount, QStringLiteral("工商银行"), QStringLiteral("备用金"), {}, t.site});
}

SaveOutcome saveOpeningBalance(Db& db, const Session& s, const Target& t)
{
    return finance::OpeningBalanceStore(db, s).add(t.site, QStringLiteral("100"));
}

void addSupplier(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) VALUES (1, '10000', ?, ?, 100, 1)"),
            {kSupplier, kSupplier});
}

// A prepayment: no owed amount limits it, so only the scope can refuse it.
suppliers::SupplierPayment payment(const Target& t)
{
    suppliers::SupplierPayment p;
    p.date = kDay;
    p.kind = purchasing::kBulk;
    p.supplier = kSupplier;
    p.way = QStringLiteral("现金");
    p.amount = QStringLiteral("300");
    p.paymentClass = suppliers::kPrepayment;
    p.site = t.site;
    return p;
}

// Both the payment window and the supplier window's page save through here.
SaveOutcome savePayment(Db& db, const Session& s, const Target& t)
{
    return suppliers::SupplierPaymentStore(db, s).save(payment(t));
}

// The supplier delivered effective, unpaid goods in March both at the
// user's site and at the other one, so a settlement anywhere finds rows to
// mark: only the scope can refuse it.
void addSettlementGoods(Db& db)
{
    addSupplier(db);
    for (const QString& site : {kSite, kOtherSite})
        db.exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 合同编号, 状态) "
                               "VALUES ('RK240310001', ?, ?, '钢筋', 1000, '未付', ?, '', 1)"),
                {QDate(2024, 3, 10), kSupplier, site});
}

// The settlement as its window shows it after reading the figures of the
// site; the supplier window's page settles through here too.
SaveOutcome settle(Db& db, const Session& s, const Target& t)
{
    suppliers::SupplierSettlementStore store(db, s);
    const suppliers::Period march{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    const suppliers::SettlementFigures f = store.figures(kSupplier, t.site, march);
    suppliers::SupplierSettlement d;
    d.supplier = kSupplier;
    d.site = t.site;
    d.period = march;
    d.unpaid = QString::number(f.unpaid);
    d.paid = QString::number(f.paid);
    d.amount = QString::number(f.difference());
    d.paidFlag = QStringLiteral("已付");
    d.way = QStringLiteral("现金");
    d.settledOn = QDate(2024, 4, 5);
    d.shownOpenRows = f.openRows;
    return store.settle(d);
}

// ---- the stores

// Where each kind of case applies to a store, and what its refusal names.
struct StoreCase {
    const char* name;
    std::function<SaveOutcome(Db&, const Session&, const Target&)> save;
    const char* table;                        // where a saved document's rows go
    std::function<void(Db&)> prepare = {};    // what the document needs besides the stock
    const char* siteField = "site";           // nullptr: the document has no site
    bool emptySiteRefused = true;             // false: no review level applies
    const char* storeField = nullptr;         // nullptr: the document has no store
    int storeLine = 0;                        // 0: one store in the header
    const char* sourceStoreField = nullptr;   // a line's second store, the one it takes from
};

const std::vector<StoreCase>& storeCases()
{
    using materials::bulkDirectDeliveryKind;
    using materials::sundryDirectDeliveryKind;
    static const std::vector<StoreCase> cases = {
        {"bulk receipt", saveBulkReceipt, "材料入库表", {}, "site", true, "lines", 2},
        {"sundry receipt", saveSundryReceipt, "零星材料入库表", {}, "site", true, "lines", 2},
        {"bulk direct delivery",
         [](Db& db, const Session& s, const Target& t) { return saveDirectDelivery(db, s, t, bulkDirectDeliveryKind()); },
         "大材直进直出表", {}, "site", true, "lines", 2},
        {"sundry direct delivery",
         [](Db& db, const Session& s, const Target& t) { return saveDirectDelivery(db, s, t, sundryDirectDeliveryKind()); },
         "零星材料直进直出表", {}, "site", true, "lines", 2},
        {"bulk issue", saveIssue<materials::BulkIssueStore>, "材料出库表", {}, "site", true, "lines", 2},
        {"sundry issue", saveIssue<materials::SundryIssueStore>, "零星材料出库表", {}, "site", true, "lines", 2},
        {"bulk return", saveReturn<materials::BulkReturnStore>, "材料退库表", {}, "site", true, "store", 2},
        {"sundry return", saveReturn<materials::SundryReturnStore>, "零星材料退库表", {}, "site", true, "store", 2},
        {"loss (write-off)", saveLoss, "材料报损表", {}, "site", false, "store", 0},
        {"transfer", saveTransfer, "材料调拨表", {}, "sourceSite", false, "targetStore", 2, "sourceStore"},
        {"stocktake", saveStocktake, "盘点表", {}, nullptr, false, "storeName", 0},
        {"purchase plan", savePlan, "采购计划表"},
        {"material budget", saveBudget, "材料预算表"},
        {"purchase contract", saveContract, "供销合同表"},
        {"bank deposit/withdrawal", saveBankMovement, "银行存款表", addAccount, "site", false},
        {"cash opening balance", saveOpeningBalance, "期初金额表", {}, "site", false},
        {"supplier payment", savePayment, "供应商帐目明细", addSupplier},
        {"supplier settlement", settle, "供应商结算表", addSettlementGoods},
    };
    return cases;
}

const StoreCase& storeCase(const QString& name)
{
    for (const StoreCase& c : storeCases())
        if (QString::fromUtf8(c.name) == name)
            return c;
    qFatal("no such store case");
}

// Every table a document save writes to, the fund-flow ledger and the
// number counters among them, and the stock's quantity and value: "nothing
// was written" is this picture unchanged.
const char* const kWrittenTables[] = {
    "材料入库表", "零星材料入库表", "大材直进直出表", "零星材料直进直出表", "材料出库表", "零星材料出库表", "材料退库表",
    "零星材料退库表", "材料报损表", "材料调拨表", "盘点表", "采购计划表", "采购计划审核表", "材料预算表", "供销合同表",
    "供销合同明细表", "银行存款表", "期初金额表", "供应商帐目明细", "供应商结算表", "供应商结算标记表", "资金流水表",
    "编号计数表", "材料规格表"};

QStringList picture(Db& db)
{
    QStringList lines;
    for (const char* table : kWrittenTables)
        lines << QStringLiteral("%1 %2").arg(QString::fromUtf8(table),
                                             db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table)))
                                                 .toString());
    const platform::Rows stock = db.query(QStringLiteral("SELECT SUM(数量), SUM(金额) FROM 材料规格表"));
    lines << QStringLiteral("stock %1/%2").arg(stock.at(0, 0).toDouble()).arg(stock.at(0, 1).toDouble());
    // Goods rows a settlement would mark paid.
    lines << QStringLiteral("unpaid %1").arg(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 付款标志 = '未付'")).toInt());
    return lines;
}

int rowsIn(Db& db, const char* table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))).toInt();
}

} // namespace

class DocumentWriteScopeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row per store and case: the user's own site and stores save (so
    // every refusal below is the scope's, not a broken fixture's); a site
    // outside his, an empty site where a review level could apply, and a
    // store outside his on a line are refused naming the field and line,
    // with nothing written.
    void writeScope_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("storeName");
        QTest::addColumn<int>("storeLine");
        QTest::addColumn<bool>("source");
        QTest::addColumn<QString>("field");    // empty: the save goes through
        QTest::addColumn<int>("line");        // of a line's store; -1: a site, whatever line it names
        QTest::addColumn<QString>("message");  // part of the refusal's text; empty: the store's own words
        for (const StoreCase& c : storeCases()) {
            const QString name = QString::fromUtf8(c.name);
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", c.name, what) << name;
            };
            row("his site and store") << kSite << QString() << 0 << false << QString() << 0 << QString();
            if (c.siteField) {
                const QString field = QString::fromUtf8(c.siteField);
                row("site outside his sites")
                    << kOtherSite << QString() << 0 << false << field << -1 << common::kSiteOutOfScope;
                if (c.emptySiteRefused)
                    row("empty site") << QString() << QString() << 0 << false << field << -1 << QString();
            }
            if (c.storeField) {
                const int line = c.storeLine;
                // The stocktake (the one store without a site) says it in its own words.
                const QString message =
                    c.siteField ? common::kStoreOutOfScope : masterdata::StocktakeStore::kStoreOutOfScope;
                row("store outside his stores") << kSite << kOtherStore << line << false << QString::fromUtf8(c.storeField)
                                                << line << message;
            }
            if (c.sourceStoreField)
                row("source store outside his stores") << kSite << kOtherStore << c.storeLine << true
                                                       << QString::fromUtf8(c.sourceStoreField) << c.storeLine
                                                       << common::kStoreOutOfScope;
        }
    }
    void writeScope()
    {
        QFETCH(QString, store);
        QFETCH(QString, site);
        QFETCH(QString, storeName);
        QFETCH(int, storeLine);
        QFETCH(bool, source);
        QFETCH(QString, field);
        QFETCH(int, line);
        QFETCH(QString, message);
        TestDb t;
        addStock(t.db());
        const StoreCase& c = storeCase(store);
        if (c.prepare)
            c.prepare(t.db());
        const QStringList before = picture(t.db());
        const int documentRows = rowsIn(t.db(), c.table);

        const SaveOutcome outcome = c.save(t.db(), user(), {site, storeName, storeLine, source});

        if (field.isEmpty()) {
            QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
            QVERIFY(rowsIn(t.db(), c.table) > documentRows);
            return;
        }
        QVERIFY2(outcome.status == SaveOutcome::Status::Refused,
                 qPrintable(QStringLiteral("not refused; %1 rows in %2").arg(rowsIn(t.db(), c.table)).arg(c.table)));
        QCOMPARE(outcome.refusal.field, field);
        if (line >= 0)
            QCOMPARE(outcome.refusal.line, line);
        QVERIFY2(outcome.refusal.message.contains(message), qPrintable(outcome.refusal.message));
        QCOMPARE(picture(t.db()), before);
    }
};

QUARROW_TEST(DocumentWriteScopeTest)
#include "document_write_scope_test.moc"
