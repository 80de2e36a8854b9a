/*
 * Tests the store behind direct deliveries against a real database, for the bulk and the sundry
 * kind. Most tests follow one path: fill a test database, build a store from database, session and
 * kind, save a delivery, then read the tables, the ledger or a reloaded delivery to see what was
 * written. The kinds differ in table, columns, messages and some rules, so many tests run once per
 * kind, with the kind named as text in the data rows. A loaded delivery carries a version, and
 * changing it with an old version is refused, so tests reload between writes. Review level,
 * payment and settlement together decide whether a ledger row exists and who may change a
 * delivery.
 */
#include "common/session.h"
#include "common/write_scope.h"
#include "materials/direct_delivery_store.h"
#include "common/fund_ledger.h"
#include "review/review_kinds.h"

#include "register_grants.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>
#include <barrier>

using materials::DirectDelivery;
using materials::DirectDeliveryKind;
using materials::DirectDeliveryLine;
using materials::DirectDeliveryStore;
using platform::Db;
using Status = common::SaveOutcome::Status;

namespace {

const QString kSite = QStringLiteral("一号工地");
const QString kSupplier = QStringLiteral("宏达建材");
// Also decides the person number in user(), and is the maker named in each delivery built here, so
// the rights tests depend on it.
const QString kMaker = QStringLiteral("张三");

// Data rows hold the kind as text and look it up here. Text other than "bulk" gives the sundry
// kind, so a misspelt name would quietly test that one.
const DirectDeliveryKind& kindNamed(const QString& name)
{
    return name == QStringLiteral("bulk") ? materials::bulkDirectDeliveryKind() : materials::sundryDirectDeliveryKind();
}

// Two stores; 钢筋 Φ12 and 砂 中砂 are listed in 一号库 under both classes.
void addStores(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
    // Four rows with a total quantity of 10: later tests count on both figures to see whether
    // saving listed a material or moved stock. The sub-class is NULL in some rows and empty in
    // others, so both forms of "none" are present.
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES "
                           "(1, '大材', NULL, '钢筋', 'Φ12', '吨', 1, 10, 100, 10), "
                           "(2, '大材', '', '砂', '中砂', '方', 1, 0, 0, 0), "
                           "(3, '零星材料', NULL, '钢筋', 'Φ12', '吨', 1, 0, 0, 0), "
                           "(4, '零星材料', '', '砂', '中砂', '方', 1, 0, 0, 0)"));
}

// A site without such a row counts as level 0, so tests call this only for higher levels.
void setLevel(Db& db, const DirectDeliveryKind& kind, int level)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {kSite, kind.reviewKind, level});
}

// The maker gets number 7 and all others 8, so two other users differ by name only. Without the
// reviewer flag a user has just the register grants, which do not include passing a delivery.
common::Session user(const QString& name, bool reviewer = false)
{
    common::Session s;
    s.personId = name == kMaker ? QStringLiteral("7") : QStringLiteral("8");
    s.personName = name;
    s.sites = {kSite};
    s.stores = {1, 2};
    s.functionList = reviewer ? QString(200, u'1') : registerGrants();
    return s;
}

// The amount is derived from quantity × price. A test that changes the quantity afterwards must
// set the amount itself, as the truck test does.
DirectDeliveryLine line(const char* name, const char* spec, double quantity, double price, const char* store = "一号库")
{
    DirectDeliveryLine l;
    l.name = QString::fromUtf8(name);
    l.spec = QString::fromUtf8(spec);
    l.quantity = quantity;
    l.price = price;
    l.amount = quantity * price;
    l.unit = QStringLiteral("吨");
    l.storeName = QString::fromUtf8(store);
    return l;
}

// 钢筋 10 × 10 = 100 and 砂 25 × 10.02 = 250.5: 350.5 in all.
DirectDelivery delivery(const QString& paid = materials::kPaid)
{
    // Both lines are listed in the catalogue by addStores, so saving this delivery asks no
    // question. Tests that want one swap in an unlisted material or spec.
    DirectDelivery d;
    d.date = QDate(2024, 3, 15);
    d.site = kSite;
    d.supplier = kSupplier;
    d.paidFlag = paid;
    d.paymentWay = QStringLiteral("现金");
    d.buyer = QStringLiteral("李四");
    d.maker = kMaker;
    d.department = QStringLiteral("木工班");
    d.picker = QStringLiteral("王五");
    d.stage = QStringLiteral("基础");
    d.lines = {line("钢筋", "Φ12", 10, 10), line("砂", "中砂", 25, 10.02)};
    return d;
}

int count(Db& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toInt();
}

int rowsOf(Db& db, const DirectDeliveryKind& kind)
{
    return count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind.table));
}

// Returns the number only for a completed save and an empty string for a refusal or an open
// question, with the reason in the log. Callers can thus compare the result directly with the
// number they expect.
QString saved(DirectDeliveryStore& store, const DirectDelivery& d, const common::Answers& answers = {})
{
    const common::SaveOutcome result = store.save(d, answers);
    if (result.status != Status::Saved)
        qWarning() << "save not done:" << int(result.status) << result.refusal.message;
    return result.status == Status::Saved ? result.number : QString();
}

void addKinds()
{
    QTest::addColumn<QString>("kind");
}

} // namespace

// Each test builds its own database, so they do not depend on each other's order. A slot ending in
// _data supplies the rows for the slot of the same name.
class DirectDeliveryStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveCases_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("reviewState");
        QTest::addColumn<int>("effective");
        QTest::addColumn<double>("ledger");   // 0: no ledger row
        for (const char* kind : {"bulk", "sundry"}) {
            const QString k = QString::fromLatin1(kind);
            // Effective and paid: the ledger takes the full 100 + 250.5 = 350.5. The next two rows
            // each drop one of these conditions, and with it the ledger row.
            QTest::addRow("%s level 0 paid", kind) << k << 0 << materials::kPaid << QString() << 1 << 350.5;
            QTest::addRow("%s level 0 unpaid", kind) << k << 0 << materials::kUnpaid << QString() << 1 << 0.0;
            QTest::addRow("%s level 1 paid", kind) << k << 1 << materials::kPaid << review::kNotReviewed << 0 << 0.0;
        }
    }

    // The rows take the level's state; the ledger row exists only while
    // effective and paid; nothing of the stock moves.
    void saveCases()
    {
        QFETCH(QString, kind);
        QFETCH(int, level);
        QFETCH(QString, paid);
        QFETCH(QString, reviewState);
        QFETCH(int, effective);
        QFETCH(double, ledger);
        TestDb t;
        addStores(t.db());
        const DirectDeliveryKind& k = kindNamed(kind);
        if (level > 0)
            setLevel(t.db(), k, level);
        const common::Session session = user(kMaker);
        DirectDeliveryStore store(t.db(), session, k);
        const QString number = saved(store, delivery(paid));
        QVERIFY(number.startsWith(k.prefix + QStringLiteral("240")) || number.startsWith(k.prefix));
        QCOMPARE(number.size(), 12);
        // At level 0 the review state may be NULL; COALESCE turns it into the empty text the data
        // rows expect. Ordering by 行ID keeps the lines as entered, so index 0 is 钢筋 and index 1 is
        // 砂.
        const platform::Rows rows = t->query(QStringLiteral("SELECT COALESCE(审核状态, ''), 状态, 级别, %1, 施工单位 "
                                                            "FROM %2 WHERE 编号 = ? ORDER BY 行ID")
                                                 .arg(k.quantityColumn, k.table),
                                             {number});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0, 0).toString(), reviewState);
        QCOMPARE(rows.at(0, 1).toInt(), effective);
        QCOMPARE(rows.at(0, 2).toInt(), level);
        QCOMPARE(rows.at(1, 3).toDouble(), 25.0);
        QCOMPARE(rows.at(0, 4).toString(), QStringLiteral("木工班"));
        const auto ledgerRows = common::ledgerRows(t.db(), number);
        QCOMPARE(int(ledgerRows.size()), ledger > 0 ? 1 : 0);
        if (ledger > 0) {
            QCOMPARE(ledgerRows[0].moneyOut, ledger);
            // The memo is put together from the supplier and the way of payment of the delivery.
            QCOMPARE(ledgerRows[0].memo, QStringLiteral("从宏达建材采购材料(现金)"));
        }
        // The catalogue still holds the 10 it started with, although 10 of 钢筋 and 25 of 砂 were
        // delivered: the goods do not pass through the store.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT SUM(数量) FROM 材料规格表")), 10);
    }

    // The bulk lines keep their trucks: 车数, 车载量 and the quantity.
    void bulkLinesKeepTheirTrucks()
    {
        TestDb t;
        addStores(t.db());
        const common::Session session = user(kMaker);
        DirectDeliveryStore store(t.db(), session, materials::bulkDirectDeliveryKind());
        DirectDelivery d = delivery();
        // Two loads of 30 make 60, and 60 at price 10 makes 600. The columns are easily mixed up:
        // 数量 holds the number of loads, 吨位 the weight of one, and 总量 the quantity.
        d.lines[0].loads = 2;
        d.lines[0].loadWeight = 30;
        d.lines[0].quantity = 60;
        d.lines[0].amount = 600;
        d.lines[0].plate = QStringLiteral("川A12345");
        const QString number = saved(store, d);
        const platform::Rows rows = t->query(
            QStringLiteral("SELECT 数量, 吨位, 总量, 车牌号 FROM 大材直进直出表 WHERE 编号 = ? ORDER BY 行ID"), {number});
        QCOMPARE(rows.at(0, 0).toDouble(), 2.0);
        QCOMPARE(rows.at(0, 1).toDouble(), 30.0);
        QCOMPARE(rows.at(0, 2).toDouble(), 60.0);
        // load gives an optional, and reading it without a check relies on the save above having
        // worked.
        const DirectDelivery shown = *store.load(number);
        QCOMPARE(shown.lines[0].plate, QStringLiteral("川A12345"));
        QCOMPARE(shown.lines[0].loadWeight, 30.0);
        QCOMPARE(shown.department, QStringLiteral("木工班"));
    }

    void resaves_data()
    {
        addKinds();
        QTest::newRow("bulk") << QStringLiteral("bulk");
        QTest::newRow("sundry") << QStringLiteral("sundry");
    }

    // Saved again: 3 lines become 2 under the same number, paid becomes
    // 未付 and its ledger row goes; a stale screen is refused.
    void resaves()
    {
        QFETCH(QString, kind);
        TestDb t;
        addStores(t.db());
        const DirectDeliveryKind& k = kindNamed(kind);
        const common::Session session = user(kMaker);
        DirectDeliveryStore store(t.db(), session, k);
        DirectDelivery d = delivery();
        // 钢筋 Φ14 is not in the catalogue, so this line would raise a question. The answers below
        // are marked as given but contain no yes: the delivery is saved and the material stays
        // unlisted.
        d.lines.push_back(line("钢筋", "Φ14", 1, 1));
        common::Answers no;
        no.answered = true;
        const QString number = saved(store, d, no);
        QCOMPARE(common::ledgerRows(t.db(), number).size(), size_t(1));

        // Loading brings the current version along, which is what allows the next save to replace
        // the stored rows.
        DirectDelivery shown = *store.load(number);
        shown.lines.pop_back();
        shown.paidFlag = materials::kUnpaid;
        // The same number comes back, and the row count below shows that the old rows were
        // replaced and not added to: 2 and not 3 + 2.
        QCOMPARE(saved(store, shown), number);
        QCOMPARE(rowsOf(t.db(), k), 2);
        QVERIFY(common::ledgerRows(t.db(), number).empty());

        // The screen still shows the version before that save.
        const common::SaveOutcome stale = store.save(shown);
        QCOMPARE(int(stale.status), int(Status::Refused));
        QCOMPARE(stale.refusal.message, common::kStaleDocument);
        // Removing checks the version as saving does, so an old screen can neither overwrite nor
        // delete the newer delivery.
        QVERIFY(!store.remove(number, shown.version).ok);
        QCOMPARE(rowsOf(t.db(), k), 2);
    }

    void unknownStoreStoresNothing_data()
    {
        addKinds();
        QTest::newRow("bulk") << QStringLiteral("bulk");
        QTest::newRow("sundry") << QStringLiteral("sundry");
    }

    // A store name no store holds, on line 3: nothing of the document is
    // stored, not even the catalogue rows agreed for the lines before.
    void unknownStoreStoresNothing()
    {
        QFETCH(QString, kind);
        TestDb t;
        addStores(t.db());
        const DirectDeliveryKind& k = kindNamed(kind);
        const common::Session session = user(kMaker);
        DirectDeliveryStore store(t.db(), session, k);
        DirectDelivery d = delivery();
        d.lines = {line("水泥", "P.O42.5", 1, 1), line("钢筋", "Φ12", 1, 1), line("砂", "中砂", 1, 1, "三号库")};
        common::Answers yes;
        yes.answered = true;
        yes.yes = {0};
        // Runs without answers and with consent. Both must end in the same refusal, so the store
        // name is checked before a question is put and before an agreed material is listed.
        for (const common::Answers& answers : {common::Answers{}, yes}) {
            const common::SaveOutcome result = store.save(d, answers);
            QCOMPARE(int(result.status), int(Status::Refused));
            // Refusals count lines from 1, unlike question ids.
            QCOMPARE(result.refusal.line, 3);
            QCOMPARE(result.refusal.message, common::kUnknownStore);
        }
        QCOMPARE(rowsOf(t.db(), k), 0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料规格表")), 4);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 资金流水表")), 0);
    }

    void catalogueConsent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("subclass");
        QTest::addColumn<int>("stockRows");
        QTest::addColumn<int>("nameRows");
        // 材料品名表 holds 水泥 under the sub-class 胶凝 for both classes.
        QTest::newRow("bulk yes, name of another sub-class") << "bulk" << true << "" << 5 << 2;
        // The catalogue grows from 4 to 5 rows with a yes. For bulk, a name counts as listed only
        // under the same sub-class, so 水泥 without one is added as a second name, while here the
        // existing one serves.
        QTest::newRow("bulk yes, name of that sub-class") << "bulk" << true << "胶凝" << 5 << 1;
        QTest::newRow("bulk no") << "bulk" << false << "" << 4 << 1;
        // For sundry the sub-class does not matter: the name is found under 胶凝 although the line
        // has none, so the count stays at 1.
        QTest::newRow("sundry yes, name already listed") << "sundry" << true << "" << 5 << 1;
        QTest::newRow("sundry no") << "sundry" << false << "" << 4 << 1;
    }

    // A material its store does not list: one question for its two lines,
    // asked before anything is written; Yes lists it (and its name where
    // missing), No saves the delivery and lists nothing.
    void catalogueConsent()
    {
        QFETCH(QString, kind);
        QFETCH(bool, yes);
        QFETCH(QString, subclass);
        QFETCH(int, stockRows);
        QFETCH(int, nameRows);
        TestDb t;
        addStores(t.db());
        const DirectDeliveryKind& k = kindNamed(kind);
        t->exec(QStringLiteral("INSERT INTO 材料品名表(编号, 类别, 品名, 类别2) VALUES (1, ?, '水泥', '胶凝')"), {k.category});
        const common::Session session = user(kMaker);
        DirectDeliveryStore store(t.db(), session, k);
        DirectDelivery d = delivery();
        // The two 水泥 lines share name, spec and store, so they must lead to one question and one
        // catalogue row. The 钢筋 line is listed already and raises none.
        d.lines = {line("钢筋", "Φ12", 1, 1), line("水泥", "P.O42.5", 2, 300), line("水泥", "P.O42.5", 1, 300)};
        d.lines[1].subclass = d.lines[2].subclass = subclass;
        if (kind == QStringLiteral("sundry"))
            d.lines.pop_back();   // one material once per delivery

        const common::SaveOutcome asked = store.save(d);
        QCOMPARE(int(asked.status), int(Status::NeedsAnswers));
        QCOMPARE(int(asked.questions.size()), 1);
        QCOMPARE(asked.questions[0].id, 1);
        // Declining does not block the save; the delivery is stored without listing the material.
        QVERIFY(!asked.questions[0].noRefusesSave);
        QVERIFY(asked.questions[0].text.contains(QStringLiteral("一号库")));
        QCOMPARE(rowsOf(t.db(), k), 0);

        common::Answers answers;
        answers.answered = true;
        // Without this the answers are still marked as given, which the store takes as No and not
        // as a question left open.
        if (yes)
            answers.yes = {1};
        const QString number = saved(store, d, answers);
        QVERIFY(!number.isEmpty());
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料规格表")), stockRows);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM 材料品名表")), nameRows);
        if (yes) {
            const platform::Rows added = t->query(
                QStringLiteral("SELECT 类别, 库房编号, 单位平均价格, COALESCE(数量, 0) FROM 材料规格表 WHERE 品名 = '水泥'"));
            // The new row takes the class of the kind, the line's store and its price of 300 as
            // the average. Its quantity is 0, because a direct delivery brings nothing into stock.
            QCOMPARE(added.at(0, 0).toString(), k.category);
            QCOMPARE(added.at(0, 1).toInt(), 1);
            QCOMPARE(added.at(0, 2).toDouble(), 300.0);
            QCOMPARE(added.at(0, 3).toDouble(), 0.0);
            // Listed now: saving it again asks nothing.
            QCOMPARE(int(store.save(*store.load(number)).status), int(Status::Saved));
        }
    }

    void entryChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("line");
        QTest::newRow("bulk gap") << "bulk" << "gap" << "单据明细必须顺序填写不能空行或隔行填写！" << "lines" << 3;
        QTest::newRow("bulk no department") << "bulk" << "department" << "填写项目不能为空：领料部门！" << "department" << 0;
        QTest::newRow("bulk zero quantity")
            << "bulk" << "zero" << "第2行存在总量为空或0的情况或库房存在为空的情况，请检查！" << "lines" << 2;
        QTest::newRow("bulk paid without way") << "bulk" << "way" << "付款方式不能为空！" << "paymentWay" << 0;
        // Paid through a bank: its bank and account both, each named when
        // missing (the ledger would take an account without its bank).
        for (const char* kind : {"bulk", "sundry"}) {
            QTest::addRow("%s cheque without a bank", kind) << kind << "noBank" << common::kNoBankForBankWay << "bank" << 0;
            QTest::addRow("%s transfer without an account", kind)
                << kind << "noAccount" << common::kNoBankForBankWay << "bankAccount" << 0;
        }
        QTest::newRow("bulk paid flag typed")
            << "bulk" << "flag" << "付款标志必须是：“已付”或者“未付”" << "paidFlag" << 0;
        QTest::newRow("sundry paid flag typed")
            << "sundry" << "flag" << "付款标志必须是：“已付”或者“未付”" << "paidFlag" << 0;
        QTest::newRow("bulk quantity below zero") << "bulk" << "negative" << "第2行数量不能为负数，请检查！" << "lines" << 2;
        QTest::newRow("sundry quantity below zero")
            << "sundry" << "negative" << "第2行数量不能为负数，请检查！" << "lines" << 2;
        // The two kinds differ here: bulk may list one material several times, while sundry
        // refuses the second line that repeats it.
        QTest::newRow("bulk same material twice passes") << "bulk" << "twice" << "" << "" << 0;
        QTest::newRow("sundry same material twice")
            << "sundry" << "twice" << "材料‘钢筋Φ12’重复,请检查!" << "lines" << 2;
        QTest::newRow("sundry no department passes") << "sundry" << "department" << "" << "" << 0;
        QTest::newRow("sundry paid without way") << "sundry" << "way" << "请选择付款方式！" << "paymentWay" << 0;
        QTest::newRow("sundry gap") << "sundry" << "gap" << "入库明细必须顺序填写不能空行或隔行填写！" << "lines" << 3;
        // Here nearly everything is empty, not just the site, so the row also fixes that the site
        // is the first thing reported.
        QTest::newRow("bulk without site, first") << "bulk" << "site" << common::kEmptySite << "site" << 0;
        QTest::newRow("sundry without site, first") << "sundry" << "site" << common::kEmptySite << "site" << 0;
        QTest::newRow("bulk: a long remark before no lines")
            << "bulk" << "remark" << "备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)" << "remark" << 0;
        QTest::newRow("sundry: no lines before a long remark")
            << "sundry" << "remark" << "入库明细必须顺序填写不能空行或隔行填写！" << "lines" << 1;
    }

    void entryChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, line);
        // The database gets no stores or materials, so the results come from the entry itself and
        // not from catalogue rows.
        TestDb t;
        const common::Session session = user(kMaker);
        DirectDeliveryStore store(t.db(), session, kindNamed(kind));
        DirectDelivery d = delivery();
        if (fault == QStringLiteral("gap"))
            d.lines = {d.lines[0], d.lines[1], DirectDeliveryLine{}, d.lines[0]};
        else if (fault == QStringLiteral("department"))
            d.department = QStringLiteral("  ");
        else if (fault == QStringLiteral("zero"))
            d.lines[1].quantity = 0;
        else if (fault == QStringLiteral("negative"))
            d.lines[1].quantity = -2;
        else if (fault == QStringLiteral("way"))
            d.paymentWay.clear();
        else if (fault == QStringLiteral("noBank") || fault == QStringLiteral("noAccount")) {
            // Fills just one of the two bank fields: the cheque gets an account but no bank, the
            // online transfer a bank but no account. The refusal must then name the field left
            // empty.
            d.paymentWay = fault == QStringLiteral("noBank") ? QStringLiteral("支票") : QStringLiteral("网银");
            (fault == QStringLiteral("noBank") ? d.bankAccount : d.bank) = QStringLiteral("6222");
        } else if (fault == QStringLiteral("flag"))
            d.paidFlag = QStringLiteral("付了一半");
        else if (fault == QStringLiteral("twice"))
            d.lines[1] = d.lines[0];
        else if (fault == QStringLiteral("site")) {
            // Drops the prepared values altogether; a site of one space must count as empty.
            d = DirectDelivery{};
            d.site = QStringLiteral(" ");
        } else if (fault == QStringLiteral("remark")) {
            // One character over the limit of 100. With the lines removed as well, two rules are
            // broken at once, and the expected message shows which one each kind checks first.
            d.remark = QString(101, u'字');
            d.lines.clear();
        }
        const std::optional<common::Refusal> problem = store.checkEntry(d);
        QCOMPARE(problem ? problem->message : QString(), message);
        QCOMPARE(problem ? problem->field : QString(), field);
        QCOMPARE(problem ? problem->line : 0, line);
    }

    // Being passed or settled closes a delivery to all who are tested, the superuser included.
    // Until then the maker and the superuser may change it, and at level 0 another user may not.
    void rights_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("canChange");
        QTest::addColumn<QString>("label");
        const QString maker = kMaker, other = QStringLiteral("赵六"), super = QStringLiteral("Velkan");
        QTest::newRow("maker, level 0") << maker << "level0" << true << "";
        QTest::newRow("other, level 0") << other << "level0" << false << "";
        QTest::newRow("superuser, level 0") << super << "level0" << true << "";
        QTest::newRow("maker, waiting") << maker << "waiting" << true << "";
        QTest::newRow("superuser, waiting") << super << "waiting" << true << "";
        QTest::newRow("maker, passed") << maker << "passed" << false << "已通过审核";
        QTest::newRow("superuser, passed") << super << "passed" << false << "已通过审核";
        QTest::newRow("maker, settled") << maker << "settled" << false << "已结算";
        QTest::newRow("other, settled") << other << "settled" << false << "已结算";
        QTest::newRow("superuser, settled") << super << "settled" << false << "已结算";
    }

    // Shown rights, and the store's own refusal at the moment of writing.
    void rights()
    {
        QFETCH(QString, viewer);
        QFETCH(QString, state);
        QFETCH(bool, canChange);
        QFETCH(QString, label);
        TestDb t;
        addStores(t.db());
        const DirectDeliveryKind& k = materials::bulkDirectDeliveryKind();
        if (state != QStringLiteral("level0"))
            setLevel(t.db(), k, 1);
        const common::Session maker = user(kMaker);
        DirectDeliveryStore makerStore(t.db(), maker, k);
        // The delivery is unpaid, which on its own gives a bulk delivery no label; the labels
        // expected below come from its review or settlement.
        const QString number = saved(makerStore, delivery(materials::kUnpaid));
        // Passed by the superuser, whose session here has only the register grants and who may
        // review all the same.
        if (state == QStringLiteral("passed"))
            QVERIFY(DirectDeliveryStore(t.db(), user(QStringLiteral("Velkan")), k).pass(number, {}).ok);
        // Set directly in the table. The delivery has not been passed at this point, so the label
        // and the lock come from the settlement alone.
        if (state == QStringLiteral("settled"))
            t->exec(QStringLiteral("UPDATE 大材直进直出表 SET 结算标志 = 1"));
        common::Session session = user(viewer);
        DirectDeliveryStore store(t.db(), session, k);
        const DirectDelivery shown = *store.load(number);
        const materials::ReceiptRights rights = store.rightsFor(shown);
        QCOMPARE(rights.canChange, canChange);
        QCOMPARE(rights.stateLabel, label);
        // The store must decide as the shown rights do, even when a caller ignores them and saves
        // anyway.
        QCOMPARE(store.save(shown).saved(), canChange);
        // A successful save makes the earlier version old, so the delivery is loaded again.
        // Otherwise the removal would be refused for its version and would say nothing about
        // rights.
        const DirectDelivery again = *store.load(number);
        QCOMPARE(store.remove(number, again.version).ok, canChange);
    }

    // Remaining 10 − 4 (receipt) − 2 (a receipt waiting for its review: its
    // quantity is stored) − 3 (direct delivery) = 1, worth 1 × its price; a
    // plan fully delivered gives nothing; a contract reprices the lines it
    // names and drops the others.
    void planAndContractLines()
    {
        TestDb t;
        // JH1 plans 10 of 钢筋 at price 5; JH2 plans 3 of 砂, which the direct delivery DZJ2 below
        // uses up completely.
        t->exec(QStringLiteral("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 单位, 数量, 计划单价, 计划金额) VALUES "
                               "('JH1', ?, '大材', '钢筋', 'Φ12', '吨', 10, 5, 50), "
                               "('JH2', ?, '大材', '砂', '中砂', '方', 3, 5, 15)"),
                {kSite, kSite});
        t->exec(QStringLiteral("INSERT INTO 材料入库表(编号, 计划编号, 品名, 规格, 总量, 状态) VALUES "
                               "('DR1', 'JH1', '钢筋', 'Φ12', 4, 1), ('DR2', 'JH1', '钢筋', 'Φ12', 2, 0)"));
        t->exec(QStringLiteral("INSERT INTO 大材直进直出表(编号, 计划编号, 品名, 规格, 总量, 状态) VALUES "
                               "('DZJ1', 'JH1', '钢筋', 'Φ12', 3, 1), ('DZJ2', 'JH2', '砂', '中砂', 3, 1)"));
        t->exec(QStringLiteral("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) VALUES "
                               "('HT1', '大材', '钢筋', 'Φ12', '吨', 50, 12, 600)"));
        const common::Session session = user(kMaker);
        DirectDeliveryStore store(t.db(), session, materials::bulkDirectDeliveryKind());
        QString site;
        // The second argument receives the plan's site, so the caller learns it from the same
        // call.
        const auto lines = store.planLines(QStringLiteral("JH1"), &site);
        QCOMPARE(site, kSite);
        QCOMPARE(int(lines.size()), 1);
        QCOMPARE(lines[0].quantity, 1.0);
        // The amount is worked out again for what remains, 1 × 5, and is not the planned 50.
        QCOMPARE(lines[0].amount, 5.0);
        QVERIFY(store.planLines(QStringLiteral("JH2")).empty());

        std::vector<DirectDeliveryLine> onPlan = lines;
        // 砂 is not on the contract, so this line has to disappear from the result while 钢筋 stays.
        onPlan.push_back(line("砂", "中砂", 2, 5));
        const auto priced = store.linesOnContract(QStringLiteral("HT1"), onPlan);
        QCOMPARE(int(priced.size()), 1);
        QCOMPARE(priced[0].price, 12.0);
        // The quantity stays that of the plan line: 1 × the contract's 12 = 12. The contract's own
        // quantity of 50 plays no part.
        QCOMPARE(priced[0].amount, 12.0);
        // No line in common gives an empty list and not the lines unchanged.
        QVERIFY(store.linesOnContract(QStringLiteral("HT1"), {line("砂", "中砂", 2, 5)}).empty());
    }

    void review_data()
    {
        addKinds();
        QTest::newRow("bulk") << QStringLiteral("bulk");
        QTest::newRow("sundry") << QStringLiteral("sundry");
    }

    // Pass makes it effective with its ledger row; a second pass is refused;
    // undo takes both back; reject leaves it ineffective; a settled one
    // cannot be undone.
    void review()
    {
        QFETCH(QString, kind);
        TestDb t;
        addStores(t.db());
        const DirectDeliveryKind& k = kindNamed(kind);
        setLevel(t.db(), k, 1);
        const common::Session maker = user(kMaker);
        DirectDeliveryStore makerStore(t.db(), maker, k);
        const QString first = saved(makerStore, delivery());
        // The second delivery is kept for the settlement check, as the steps below end with the
        // first one rejected.
        const QString second = saved(makerStore, delivery());
        const common::Session reviewer = user(QStringLiteral("赵六"), true);
        DirectDeliveryStore store(t.db(), reviewer, k);
        QVERIFY(!makerStore.pass(first, {}).ok);   // no review right

        // One action on the first delivery with the state it must leave behind, whether the action
        // succeeds or is refused.
        struct Step {
            const char* what;
            std::function<common::WriteOutcome()> act;
            bool ok;
            QString state;
            bool effective;
            int ledger;
        };
        // The order matters, since each step starts from the state the one before left. The
        // refused second pass must change nothing, so one ledger row remains and not two; the undo
        // makes the delivery open to a decision again before the reject.
        const std::vector<Step> steps = {
            {"pass", [&] { return store.pass(first, QStringLiteral("同意")); }, true, review::kPassed, true, 1},
            {"second pass", [&] { return store.pass(first, {}); }, false, review::kPassed, true, 1},
            {"undo", [&] { return store.undo(first); }, true, review::kNotReviewed, false, 0},
            {"reject", [&] { return store.reject(first, QStringLiteral("价格不对")); }, true, review::kRejected, false, 0},
        };
        for (const Step& step : steps) {
            QCOMPARE(step.act().ok, step.ok);
            // Read back from the database after each step, so the checks see what was stored and
            // not what the call reported.
            const DirectDelivery shown = *store.load(first);
            QCOMPARE(shown.state.reviewState, step.state);
            QCOMPARE(shown.state.effective, step.effective);
            QCOMPARE(int(common::ledgerRows(t.db(), first).size()), step.ledger);
        }
        QVERIFY(store.pass(second, {}).ok);
        QCOMPARE(common::ledgerRows(t.db(), second).at(0).moneyOut, 350.5);
        // Settled after passing, and only for this number. The undo must then fail and leave both
        // the passed state and the ledger row in place.
        t->exec(QStringLiteral("UPDATE %1 SET 结算标志 = 1 WHERE 编号 = ?").arg(k.table), {second});
        QVERIFY(!store.undo(second).ok);
        QCOMPARE(store.load(second)->state.reviewState, review::kPassed);
        QCOMPARE(int(common::ledgerRows(t.db(), second).size()), 1);
    }

    // A chosen 规格: the supplier's price, else the catalogue's average in
    // the user's stores (a sundry line never takes a bulk row's), else 0.
    // A typed one: the supplier's price, else (sundry) the last delivery on
    // or before the date; nothing otherwise (-1 below).
    void prices_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<double>("price");
        // The catalogue holds an average of 9 for this spec too, so 12.5 shows that the supplier's
        // price comes first.
        QTest::newRow("chosen: supplier's price") << "sundry" << false << "2寸" << 12.5;
        QTest::newRow("chosen: catalogue's average") << "sundry" << false << "3寸" << 8.0;
        QTest::newRow("chosen: no last delivery") << "sundry" << false << "4寸" << 0.0;
        QTest::newRow("chosen sundry: not a bulk row's average") << "sundry" << false << "6寸" << 0.0;
        QTest::newRow("chosen bulk: its own average") << "bulk" << false << "6寸" << 20.0;
        QTest::newRow("typed: supplier's price") << "sundry" << true << "2寸" << 12.5;
        // Deliveries exist at 5, 6 and 7 for 1, 10 and 20 March. For 15 March the one of the 10th
        // is the latest not after the date, so 6 is expected.
        QTest::newRow("typed: last delivery on or before the date") << "sundry" << true << "4寸" << 6.0;
        QTest::newRow("typed: not the catalogue's average") << "sundry" << true << "3寸" << -1.0;
        QTest::newRow("typed bulk: no last delivery price") << "bulk" << true << "4寸" << -1.0;
    }

    void prices()
    {
        QFETCH(QString, kind);
        QFETCH(bool, typed);
        QFETCH(QString, spec);
        QFETCH(double, price);
        TestDb t;
        addStores(t.db());
        t->exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 供应商名称) VALUES (5, ?)"), {kSupplier});
        t->exec(QStringLiteral("INSERT INTO 材料价格表(编号, 供应商编号, 品名, 规格, 单位平均价格) VALUES (1, 5, '元钉', '2寸', 12.5)"));
        // The three averages play different parts: 2寸 competes with a supplier's price, 3寸 has
        // only the catalogue, and 6寸 is listed for bulk alone, so a sundry line must not find it.
        t->exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 库房编号, 单位平均价格) VALUES "
                               "(9, '零星材料', '元钉', '2寸', 1, 9), (10, '零星材料', '元钉', '3寸', 1, 8), "
                               "(11, '大材', '元钉', '6寸', 1, 20)"));
        const DirectDeliveryKind& k = kindNamed(kind);
        for (const auto& [date, value] : {std::pair{"2024-03-01", 5.0}, std::pair{"2024-03-10", 6.0},
                                          std::pair{"2024-03-20", 7.0}})
            t->exec(QStringLiteral("INSERT INTO %1(编号, 日期, 品名, 规格, 单价) VALUES ('X', ?, '元钉', '4寸', ?)").arg(k.table),
                    {QString::fromLatin1(date), value});
        common::Session session = user(kMaker);
        // Limited to the store that lists the 元钉 rows, since the catalogue's average is taken from
        // the user's own stores.
        session.stores = {1};
        DirectDeliveryStore store(t.db(), session, k);
        // The two lookups report "no price" differently: a typed spec gives an empty optional,
        // shown here as -1, while a chosen one gives 0.
        if (typed)
            QCOMPARE(store.typedSpecPrice(QStringLiteral("元钉"), spec, kSupplier, QDate(2024, 3, 15)).value_or(-1), price);
        else
            QCOMPARE(store.chosenSpecPrice(QStringLiteral("元钉"), spec, kSupplier), price);
    }

    // The plan list follows the kind's review level at the site: every
    // plan of the class at level 0, only the effective ones above.
    void planListFollowsTheReviewLevel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("plans");
        QTest::newRow("bulk, level 0") << "bulk" << 0 << QStringList{"JH1", "JH2"};
        QTest::newRow("bulk, level 2") << "bulk" << 2 << QStringList{"JH1"};
        QTest::newRow("sundry, level 0") << "sundry" << 0 << QStringList{"JH3"};
        // JH3 is still waiting, so nothing is offered once the kind has a review level.
        QTest::newRow("sundry, level 1") << "sundry" << 1 << QStringList{};
    }

    void planListFollowsTheReviewLevel()
    {
        QFETCH(QString, kind);
        QFETCH(int, level);
        QFETCH(QStringList, plans);
        TestDb t;
        const DirectDeliveryKind& k = kindNamed(kind);
        if (level > 0)
            setLevel(t.db(), k, level);
        t->exec(QStringLiteral("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 数量) VALUES "
                               "('JH1', ?, '大材', '钢筋', 'Φ12', 1), ('JH2', ?, '大材', '砂', '中砂', 1), "
                               "('JH3', ?, '零星材料', '元钉', '2寸', 1)"),
                {kSite, kSite, kSite});
        // JH1 has passed both of its reviews and is effective. JH2 has passed the first of two and
        // JH3 none, so both have 状态 0 and appear only at level 0.
        t->exec(QStringLiteral("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) VALUES "
                               "('JH1', '通过', '通过', 1, 2), ('JH2', '通过', '未审核', 0, 2), "
                               "('JH3', '未审核', '未审核', 0, 1)"));
        const common::Session session = user(kMaker);
        QCOMPARE(DirectDeliveryStore(t.db(), session, k).planNumbers(kSite), plans);
    }

    // A plan's or contract's line without a unit names "无".
    void sourceLinesWithoutUnit()
    {
        TestDb t;
        // The insert leaves out the unit column, and so does the contract's below; the store has
        // to fill in the word on reading.
        t->exec(QStringLiteral("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 数量, 计划单价) VALUES "
                               "('JH1', ?, '零星材料', '元钉', '2寸', 4, 2)"),
                {kSite});
        t->exec(QStringLiteral("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 合同数量, 合同单价, 合同金额) VALUES "
                               "('HT1', '零星材料', '元钉', '2寸', 5, 3, 15)"));
        const common::Session session = user(kMaker);
        DirectDeliveryStore store(t.db(), session, materials::sundryDirectDeliveryKind());
        QCOMPARE(store.planLines(QStringLiteral("JH1")).at(0).unit, QStringLiteral("无"));
        QCOMPARE(store.contractLines(QStringLiteral("HT1")).at(0).unit, QStringLiteral("无"));
    }

    // An unpaid delivery not yet settled says so where the kind shows it.
    void unsettledLabel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("label");
        QTest::newRow("sundry, unpaid") << "sundry" << materials::kUnpaid << "未结算";
        QTest::newRow("sundry, paid") << "sundry" << materials::kPaid << "";
        // Bulk shows no label for the same unpaid state, so the label depends on the kind and not
        // just on the payment.
        QTest::newRow("bulk, unpaid") << "bulk" << materials::kUnpaid << "";
    }

    void unsettledLabel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, paid);
        QFETCH(QString, label);
        TestDb t;
        addStores(t.db());
        const common::Session session = user(kMaker);
        DirectDeliveryStore store(t.db(), session, kindNamed(kind));
        const QString number = saved(store, delivery(paid));
        // No review level is set, so neither a review nor a settlement adds a label of its own
        // here.
        QCOMPARE(store.rightsFor(*store.load(number)).stateLabel, label);
    }

    // Workstations saving at the same moment draw distinct numbers.
    void concurrentSavesGetDistinctNumbers()
    {
        TestDb t;
        addStores(t.db());
        const common::Session session = user(kMaker);
        constexpr int kWorkstations = 4;
        constexpr int kEach = 5;
        QMutex mutex;
        QStringList numbers;
        // Each round holds the workstations until all four have arrived, so their saves start
        // together. Without it they could run one after another and not compete for a number.
        std::barrier aligned(kWorkstations);
        const QStringList failures = runWorkstations(t, kWorkstations, [&](Db& db, int) {
            // Each workstation uses the database handle it is given and a store of its own; only
            // the session, the barrier and the list of numbers are shared.
            DirectDeliveryStore store(db, session, materials::bulkDirectDeliveryKind());
            for (int i = 0; i < kEach; ++i) {
                aligned.arrive_and_wait();
                const QString number = store.save(delivery()).number;
                // The list is shared by all workstations, so adding to it is locked. The save
                // stays outside the lock, which would otherwise put the saves in sequence and
                // defeat the test.
                QMutexLocker lock(&mutex);
                numbers << number;
            }
        });
        QCOMPARE(failures.join(QString()), QString());
        numbers.removeDuplicates();
        // A save that failed gives an empty number. Removing those as well as duplicates means
        // that either problem shows as a count below 4 × 5 = 20.
        numbers.removeAll(QString());
        QCOMPARE(numbers.size(), kWorkstations * kEach);
        // Counts the table as well as the returned numbers, so two deliveries stored under one
        // number would show even if the callers had been told different ones.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 大材直进直出表")), kWorkstations * kEach);
    }
};

// The moc include below has to remain in this source, where the Q_OBJECT class is defined.
QUARROW_TEST(DirectDeliveryStoreTest)
#include "direct_delivery_store_test.moc"
