#include "common/fund_ledger.h"
#include "common/session.h"
#include "common/stock_posting.h"
#include "materials/sundry_receipt_store.h"
#include "materials/sundry_receipt_window.h"
#include "material_store_fixture.h"
#include "materials/owed_amounts.h"
#include "review/review_kinds.h"
#include "scripted_prompter.h"
#include "supplier_payments.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"

#include <QLabel>
#include <QTest>

// FrmTh (退货管理) is the sundry receipt register under a second profile: its
// rules are the sundry receipt store's, seen here through that window.

using materials::SundryReceipt;
using materials::SundryReceiptLine;
using materials::SundryReceiptStore;
using materials::SundryReceiptWindow;
using platform::Db;
using Status = common::SaveOutcome::Status;
using W = materials::SundryReceiptWindow;

namespace {

using material_store_fixture::kMaker;
using material_store_fixture::stockOf;

const QString kFreeSite = material_store_fixture::kSite;
const QString kPlanSite = QStringLiteral("二号工地");
const QString kSupplier = QStringLiteral("甲建材商行");
const QString kOther = QStringLiteral("王五");

// Two sites (free flow, plan flow), two stores. Stock of 元钉 2寸: in 一号库
// under 五金 (10, 100) and under 劳保 (4, 20), in 二号库 under 五金 (0, 0);
// 安全帽 红 in 一号库 (0). Contract HT1 holds 安全帽 at 27. Plan JH1 of the
// plan-flow site: 元钉 10 at 2 (its amount typed apart as 25) and 安全帽
// 4 at 30; 3 元钉 came by a receipt and 2 by a direct delivery.
void addFixture(Db& db)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程) VALUES (1, '一号工地', '不根据采购计划入库'), "
            "(2, '二号工地', '根据采购计划入库')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES "
            "(1, '零星材料', '五金', '元钉', '2寸', '盒', 1, 10, 100, 10), "
            "(2, '零星材料', '劳保', '元钉', '2寸', '盒', 1, 4, 20, 5), "
            "(3, '零星材料', '五金', '元钉', '2寸', '盒', 2, 0, 0, 0), "
            "(4, '零星材料', '劳保', '安全帽', '红', '顶', 1, 0, 0, 30)");
    db.exec("INSERT INTO 原材料供应商(编号, 供应商名称) VALUES (5, '甲建材商行')");
    db.exec("INSERT INTO 供销合同表(编号, 乙方, 状态, 结算标志) VALUES ('HT1', '甲建材商行', 1, 0)");
    db.exec("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 类别2, 合同数量, 合同单价, 合同金额) VALUES "
            "('HT1', '零星材料', '安全帽', '红', '顶', '劳保', 5, 27, 135)");
    db.exec("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 单位, 数量, 计划单价, 计划金额, 类别2) VALUES "
            "('JH1', '二号工地', '零星材料', '元钉', '2寸', '盒', 10, 2, 25, '五金'), "
            "('JH1', '二号工地', '零星材料', '安全帽', '红', '顶', 4, 30, 120, '劳保')");
    db.exec("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) VALUES ('JH1', '未审核', '未审核', 1, 0)");
    db.exec("INSERT INTO 零星材料入库表(编号, 日期, 工地名称, 品名, 规格, 数量, 单价, 金额, 计划编号, 状态, 级别) VALUES "
            "('LR0001', '2024-01-05', '二号工地', '元钉', '2寸', 3, 2, 6, 'JH1', 1, 0)");
    db.exec("INSERT INTO 零星材料直进直出表(编号, 日期, 工地名称, 品名, 规格, 数量, 计划编号, 状态, 级别) VALUES "
            "('LZ0001', '2024-01-06', '二号工地', '元钉', '2寸', 2, 'JH1', 1, 0)");
}

// Documents against JH1 that wait for their review or were rejected: their
// quantities are stored, and no longer left to receive.
void addPendingAgainstThePlan(Db& db)
{
    db.exec("INSERT INTO 零星材料入库表(编号, 日期, 工地名称, 品名, 规格, 数量, 单价, 金额, 计划编号, 审核状态, 状态, 级别) "
            "VALUES ('LR0002', '2024-01-07', '二号工地', '元钉', '2寸', 1, 2, 2, 'JH1', '未审核', 0, 1)");
    db.exec("INSERT INTO 零星材料直进直出表(编号, 日期, 工地名称, 品名, 规格, 数量, 计划编号, 审核状态, 状态, 级别) VALUES "
            "('LZ0002', '2024-01-08', '二号工地', '安全帽', '红', 3, 'JH1', '未通过', 0, 1)");
}

void setLevel(Db& db, const QString& site, int level)
{
    db.exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '零星材料入库', ?)", {site, level});
}

// A user of both sites over both stores.
common::Session user(const QString& name)
{
    common::Session s = material_store_fixture::user(name);
    s.sites << kPlanSite;
    return s;
}

SundryReceiptLine line(const QString& name, const QString& spec, double quantity, double price, const QString& store,
                       const QString& subclass)
{
    SundryReceiptLine l;
    l.name = name;
    l.spec = spec;
    l.unit = QStringLiteral("盒");
    l.quantity = quantity;
    l.price = price;
    l.amount = quantity * price;
    l.subclass = subclass;
    l.storeName = store;
    return l;
}

// 元钉 10 × 15 = 150 into 一号库 under 五金, paid in cash.
SundryReceipt receipt(const QString& site = kFreeSite)
{
    SundryReceipt r;
    r.date = QDate(2024, 3, 15);
    r.site = site;
    r.supplier = kSupplier;
    r.paidFlag = materials::kPaid;
    r.paymentWay = QStringLiteral("现金");
    r.buyer = QStringLiteral("李四");
    r.maker = kMaker;
    r.lines = {line(QStringLiteral("元钉"), QStringLiteral("2寸"), 10, 15, QStringLiteral("一号库"), QStringLiteral("五金"))};
    return r;
}

QStringList allStock(Db& db)
{
    QStringList stock;
    for (int id = 1; id <= 4; ++id)
        stock << stockOf(db, id);
    return stock;
}

int rowsOf(Db& db, const QString& number)
{
    return db.scalar("SELECT COUNT(*) FROM 零星材料入库表 WHERE 编号 = ?", {number}).toInt();
}

materials::SundryReceiptLinks pickers(const QString& site)
{
    materials::SundryReceiptLinks links;
    links.pickSite = [site](QWidget& window) { window.findChild<QComboBox*>("Cmb0")->setEditText(site); };
    links.pickSupplier = [](QWidget&) { return std::optional<QString>(kSupplier); };
    return links;
}

// The goods-return register, shown.
struct Returns {
    Returns(Db& db, const common::Session& session, const QString& site = kFreeSite)
        : window(db, prompter, session, pickers(site), nullptr, common::systemHasPrinter, materials::goodsReturnProfile())
    {
        window.show();
        lines = window.findChild<QTableWidget*>("MSH");
    }

    // 添加 with the paid flag 未付, the supplier and the buyer.
    void start()
    {
        driving::clickTool(window, "添加");
        driving::chooseInList(window, "Cmb2", materials::kUnpaid);
        driving::click(window, "CmdGys");
        driving::type(window, "Cmb3", QStringLiteral("李四"));
    }

    // The receipt as the finder lists it, double-clicked.
    void open(const QString& number)
    {
        window.showFound({QStringList{QStringLiteral("1"), number}});
        window.openListedReceipt(0);
    }

    // Opens the list editor over the cell and chooses the entry by the keyboard.
    void chooseInCell(int row, int column, const QString& text)
    {
        driving::clickCell(lines, row, column);
        auto* list = qobject_cast<QComboBox*>(window.lineEditor());
        QVERIFY2(list, "no list editor");
        const int target = list->findText(text);
        QVERIFY2(target >= 0, qPrintable(text));
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        for (int entry = std::max(list->currentIndex(), 0); entry < target; ++entry)
            QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QString stateLabel() const
    {
        const auto* label = window.findChild<QLabel*>("LabSh");
        return label && label->isVisibleTo(&window) ? label->text() : QString();
    }

    ScriptedPrompter prompter;
    SundryReceiptWindow window;
    QTableWidget* lines = nullptr;
};

} // namespace

class GoodsReturnStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Who may change, delete and print a shown receipt, by its maker, its
    // review and its settlement; the store refuses whatever the buttons do.
    void lockTable_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("review");   // 审核状态
        QTest::addColumn<int>("effective");    // 状态
        QTest::addColumn<int>("settled");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("changes");     // 删除 and 保存
        QTest::addColumn<bool>("prints");
        QTest::addColumn<QString>("label");

        const QString paid = materials::kPaid;
        const QString unpaid = materials::kUnpaid;
        const QString none;
        const QString waiting = review::kNotReviewed;
        const QString passed = review::kPassed;
        const QString rejected = review::kRejected;
        const QString velkan = common::Session::kSuperuserName;
        QTest::newRow("maker, level 0") << kMaker << 0 << none << 1 << 0 << paid << true << true << "";
        QTest::newRow("maker, level 0 unpaid") << kMaker << 0 << none << 1 << 0 << unpaid << true << true << "未结算";
        QTest::newRow("other, level 0") << kOther << 0 << none << 1 << 0 << paid << false << true << "";
        QTest::newRow("superuser, level 0") << velkan << 0 << none << 1 << 0 << paid << true << true << "";
        QTest::newRow("maker, level 0 settled") << kMaker << 0 << none << 1 << 1 << paid << false << true << "已结算";
        QTest::newRow("superuser, level 0 settled") << velkan << 0 << none << 1 << 1 << unpaid << false << true << "已结算";
        QTest::newRow("maker, level 1 waiting") << kMaker << 1 << waiting << 0 << 0 << paid << true << false << "";
        QTest::newRow("other, level 1 waiting") << kOther << 1 << waiting << 0 << 0 << unpaid << false << false << "未结算";
        QTest::newRow("superuser, level 1 waiting") << velkan << 1 << waiting << 0 << 0 << paid << true << false << "";
        QTest::newRow("maker, level 1 rejected") << kMaker << 1 << rejected << 0 << 0 << paid << true << false << "";
        QTest::newRow("maker, level 1 passed") << kMaker << 1 << passed << 1 << 0 << paid << false << true << "";
        QTest::newRow("maker, level 1 passed unpaid") << kMaker << 1 << passed << 1 << 0 << unpaid << false << true
                                                      << "已通过审核";
        QTest::newRow("superuser, level 1 passed") << velkan << 1 << passed << 1 << 0 << paid << false << true << "";
        QTest::newRow("other, level 1 passed settled") << kOther << 1 << passed << 1 << 1 << paid << false << true
                                                       << "已通过审核";
        QTest::newRow("maker, level 2 waiting") << kMaker << 2 << waiting << 0 << 0 << paid << true << false << "";
        QTest::newRow("maker, level 2 passed at one level") << kMaker << 2 << passed << 0 << 0 << unpaid << false << false
                                                            << "未结算";
        QTest::newRow("superuser, level 2 passed at one level") << velkan << 2 << passed << 0 << 0 << paid << false
                                                                << false << "";
        QTest::newRow("maker, level 2 passed at both levels") << kMaker << 2 << passed << 1 << 0 << unpaid << false
                                                              << true << "已通过审核";
        QTest::newRow("superuser, level 2 passed at both levels") << velkan << 2 << passed << 1 << 0 << paid << false
                                                                  << true << "";
        QTest::newRow("maker, level 2 rejected") << kMaker << 2 << rejected << 0 << 0 << paid << true << false << "";
    }

    void lockTable()
    {
        QFETCH(QString, who);
        QFETCH(int, level);
        QFETCH(QString, review);
        QFETCH(int, effective);
        QFETCH(int, settled);
        QFETCH(QString, paid);
        QFETCH(bool, changes);
        QFETCH(bool, prints);
        QFETCH(QString, label);
        TestDb t;
        addFixture(t.db());
        const common::Session maker = user(kMaker);
        SundryReceipt r = receipt();
        r.paidFlag = paid;
        r.paymentWay = paid == materials::kPaid ? QStringLiteral("现金") : QString();
        const common::SaveOutcome saved = SundryReceiptStore(t.db(), maker).save(r);
        QCOMPARE(int(saved.status), int(Status::Saved));
        const QString number = saved.number;
        t->exec("UPDATE 零星材料入库表 SET 级别 = ?, 审核状态 = ?, 状态 = ?, 结算标志 = ? WHERE 编号 = ?",
                {level, review.isEmpty() ? QVariant() : QVariant(review), effective, settled, number});
        const QStringList stockBefore = allStock(t.db());

        const common::Session session = user(who);
        Returns returns(t.db(), session);
        returns.open(number);
        QCOMPARE(returns.window.shownNumber(), number);
        QCOMPARE(driving::toolEnabled(returns.window, "删除"), changes);
        QCOMPARE(driving::toolEnabled(returns.window, "保存"), changes);
        QCOMPARE(driving::toolEnabled(returns.window, "打印"), prints);
        QCOMPARE(returns.stateLabel(), label);

        // The store, asked all the same, decides as the buttons did.
        SundryReceiptStore store(t.db(), session);
        SundryReceipt shown = *store.load(number);
        shown.remark = QStringLiteral("改过");
        QCOMPARE(store.save(shown).status == Status::Saved, changes);
        shown = *store.load(number);
        QCOMPARE(store.remove(number, shown.version).ok, changes);
        QCOMPARE(rowsOf(t.db(), number), changes ? 0 : 1);
        if (!changes)
            QCOMPARE(allStock(t.db()), stockBefore);
    }

    // Stock moves at save whatever the level; the ledger holds one row only
    // for an effective, paid receipt. A site asking two levels gets one: the
    // receipt's review has a single level, so it waits there.
    void saveByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("review");
        QTest::addColumn<int>("effective");
        QTest::addColumn<int>("storedLevel");
        QTest::addColumn<int>("ledgerRows");
        QTest::newRow("level 0 paid") << 0 << QString() << 1 << 0 << 1;
        QTest::newRow("level 1 waits") << 1 << review::kNotReviewed << 0 << 1 << 0;
        QTest::newRow("level 2 waits") << 2 << review::kNotReviewed << 0 << 1 << 0;
    }

    void saveByLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, review);
        QFETCH(int, effective);
        QFETCH(int, storedLevel);
        QFETCH(int, ledgerRows);
        TestDb t;
        addFixture(t.db());
        setLevel(t.db(), kFreeSite, level);
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        const common::SaveOutcome saved = store.save(receipt());
        QCOMPARE(int(saved.status), int(Status::Saved));
        QCOMPARE(saved.level, storedLevel);
        const platform::Rows rows =
            t->query("SELECT 审核状态, 状态, 级别 FROM 零星材料入库表 WHERE 编号 = ?", {saved.number});
        QCOMPARE(platform::textOf(rows.at(0, 0)), review);
        QCOMPARE(rows.at(0, 1).toInt(), effective);
        QCOMPARE(rows.at(0, 2).toInt(), storedLevel);
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("20/250/12.5"));
        const auto ledger = common::ledgerRows(t.db(), saved.number);
        QCOMPARE(int(ledger.size()), ledgerRows);
        if (ledgerRows)
            QCOMPARE(ledger[0].moneyOut, 150.0);
    }

    // An edit moving the line to the other store takes it off the stock row
    // of its own sub-class (not the first row of the material) and onto the
    // new store's; the ledger row is rewritten from the stored lines. The
    // delete then leaves stock and ledger as they were before the receipt.
    void editMovesStoresAndDeleteReversesExactly()
    {
        TestDb t;
        addFixture(t.db());
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        const QStringList before = allStock(t.db());
        SundryReceipt r = receipt();
        r.lines.push_back(
            line(QStringLiteral(" 元钉 "), QStringLiteral("2寸 "), 2, 5, QStringLiteral("一号库"), QStringLiteral("劳保")));
        r.lines[1].name = QStringLiteral("安全帽");
        r.lines[1].spec = QStringLiteral(" 红 ");
        r.remark = QStringLiteral("  退回  ");
        const common::SaveOutcome saved = store.save(r);
        QCOMPARE(int(saved.status), int(Status::Saved));
        QCOMPARE(allStock(t.db()), QStringList({"20/250/12.5", "4/20/5", "0/0/0", "2/10/5"}));
        // Texts are stored trimmed.
        QCOMPARE(t->scalar("SELECT 备注 FROM 零星材料入库表 WHERE 编号 = ? AND 品名 = '安全帽'", {saved.number}).toString(),
                 QStringLiteral("退回"));
        QCOMPARE(t->scalar("SELECT 规格 FROM 零星材料入库表 WHERE 编号 = ? AND 品名 = '安全帽'", {saved.number}).toString(),
                 QStringLiteral("红"));

        SundryReceipt shown = *store.load(saved.number);
        shown.lines[0].storeName = QStringLiteral("二号库");
        shown.lines[0].quantity = 4;
        shown.lines[0].amount = 60;
        QCOMPARE(int(store.save(shown).status), int(Status::Saved));
        QCOMPARE(allStock(t.db()), QStringList({"10/100/10", "4/20/5", "4/60/15", "2/10/5"}));
        auto ledger = common::ledgerRows(t.db(), saved.number);
        QCOMPARE(int(ledger.size()), 1);
        QCOMPARE(ledger[0].moneyOut, 70.0);

        shown = *store.load(saved.number);
        QVERIFY(store.remove(saved.number, shown.version).ok);
        QCOMPARE(rowsOf(t.db(), saved.number), 0);
        QCOMPARE(int(common::ledgerRows(t.db(), saved.number).size()), 0);
        QStringList after = allStock(t.db());
        // Stock rows emptied by the delete keep their last average price.
        QCOMPARE(after, QStringList({before[0], before[1], "0/0/15", "0/0/5"}));
    }

    // A material without a stock row is asked about before anything is
    // written; "No" refuses the save and leaves nothing behind.
    void declinedStockRowRefuses()
    {
        TestDb t;
        addFixture(t.db());
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        SundryReceipt r = receipt();
        r.lines.push_back(line(QStringLiteral("螺帽"), QStringLiteral("M8"), 3, 1, QStringLiteral("一号库"), QString()));
        const QStringList before = allStock(t.db());

        const common::SaveOutcome asked = store.save(r);
        QCOMPARE(int(asked.status), int(Status::NeedsAnswers));
        QCOMPARE(int(asked.questions.size()), 1);
        QVERIFY(asked.questions[0].text.contains(QStringLiteral("螺帽")));
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 零星材料入库表 WHERE 品名 = '螺帽'").toInt(), 0);

        const common::SaveOutcome declined = store.save(r, common::Answers{true, QSet<int>{}});
        QCOMPARE(int(declined.status), int(Status::Refused));
        QVERIFY(declined.refusal.message.contains(common::stockCreateFailedText()));
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 零星材料入库表").toInt(), 1);   // the fixture's
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 0);
        QCOMPARE(allStock(t.db()), before);
    }

    // The save refuses, with nothing written: a line after a gap, a quantity
    // of 0, a price below 0, one material twice by its (品名, 规格) pair.
    void refusedLinesWriteNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        QTest::newRow("gap") << "gap" << "入库明细必须顺序填写不能空行或隔行填写！" << 2;
        QTest::newRow("quantity 0") << "zero" << "第2行存在数量为空或0的情况，请检查！" << 2;
        QTest::newRow("price -30") << "negative" << "第2行单价不能为负数，请检查！" << 2;
        QTest::newRow("same pair in another store") << "twice" << "材料‘元钉2寸’重复,请检查!" << 2;
    }

    void refusedLinesWriteNothing()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(int, line);
        TestDb t;
        addFixture(t.db());
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        SundryReceipt r = receipt();
        SundryReceiptLine second =
            ::line(QStringLiteral("安全帽"), QStringLiteral("红"), 1, 30, QStringLiteral("一号库"), QStringLiteral("劳保"));
        if (change == "gap")
            r.lines = {r.lines[0], SundryReceiptLine{}, second};
        if (change == "zero")
            second.quantity = 0;
        if (change == "negative") {
            second.price = -30;
            second.amount = -30;
        }
        if (change == "twice") {
            second.name = QStringLiteral(" 元钉");
            second.spec = QStringLiteral("2寸");
            second.storeName = QStringLiteral("二号库");
        }
        if (change != "gap")
            r.lines.push_back(second);
        const common::SaveOutcome result = store.save(r, common::Answers{true, QSet<int>{0, 1, 2}});
        QCOMPARE(int(result.status), int(Status::Refused));
        QCOMPARE(result.refusal.message, message);
        QCOMPARE(result.refusal.line, line);
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 零星材料入库表").toInt(), 1);   // the fixture's
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("10/100/10"));
    }

    // What the plan still has to bring: planned − received − delivered, at
    // the plan's price (the amount typed on the plan does not count). Every
    // stored document counts whatever its review state: here a receipt
    // saved against the plan at a site that reviews them, still waiting, a
    // pending one and a rejected delivery. A second receipt is offered only
    // what none of them holds.
    void planLinesBringWhatIsOpen()
    {
        TestDb t;
        addFixture(t.db());
        addPendingAgainstThePlan(t.db());
        setLevel(t.db(), kPlanSite, 1);
        const common::Session session = user(kMaker);
        SundryReceiptStore store(t.db(), session);
        SundryReceipt waiting = receipt(kPlanSite);
        waiting.planNumber = QStringLiteral("JH1");
        waiting.lines[0].quantity = 2;
        waiting.lines[0].amount = 30;
        const common::SaveOutcome saved = store.save(waiting);
        QCOMPARE(int(saved.status), int(Status::Saved));
        QCOMPARE(t->scalar("SELECT MAX(状态) FROM 零星材料入库表 WHERE 编号 = ?", {saved.number}).toInt(), 0);

        QString site;
        const std::vector<SundryReceiptLine> lines = store.planLines(QStringLiteral("JH1"), &site);
        QCOMPARE(site, kPlanSite);
        QCOMPARE(int(lines.size()), 2);
        // 元钉 10 − 3 − 2 − 1 − 2, 安全帽 4 − 3.
        QCOMPARE(QList<double>({lines[0].quantity, lines[0].price, lines[0].amount}), QList<double>({2, 2, 4}));
        QCOMPARE(lines[0].subclass, QStringLiteral("五金"));
        QCOMPARE(QList<double>({lines[1].quantity, lines[1].price, lines[1].amount}), QList<double>({1, 30, 30}));
    }

    // In the window: the plan fills its open lines; a contract chosen on a
    // plan keeps the plan lines it holds, at its price; a contract without a
    // plan replaces whatever lines were typed.
    void planAndContractLines_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QStringList>("lines");   // 品名/数量/单价/金额 of the first three lines
        QTest::newRow("plan 10 - 3 - 2") << kPlanSite << QString()
                                         << QStringList{"元钉/5/2/10", "安全帽/4/30/120", "///"};
        QTest::newRow("contract against the plan") << kPlanSite << QStringLiteral("HT1")
                                                   << QStringList{"安全帽/4/27/108", "///", "///"};
        QTest::newRow("contract replaces typed lines") << kFreeSite << QStringLiteral("HT1")
                                                       << QStringList{"安全帽/5/27/135", "///", "///"};
    }

    void planAndContractLines()
    {
        QFETCH(QString, site);
        QFETCH(QString, contract);
        QFETCH(QStringList, lines);
        TestDb t;
        addFixture(t.db());
        const common::Session session = user(kMaker);
        Returns returns(t.db(), session, site);
        returns.start();
        if (site == kPlanSite) {
            driving::chooseInList(returns.window, "CmbJH", QStringLiteral("JH1"));
            driving::click(returns.window, "CmdGys");
        } else {
            for (int row = 0; row < 2; ++row) {
                driving::typeIntoCell(returns.lines, row, W::kColName, row == 0 ? "元钉" : "螺帽");
                driving::typeIntoCell(returns.lines, row, W::kColQuantity, "3");
            }
        }
        if (!contract.isEmpty())
            driving::chooseInList(returns.window, "Cmb4", contract);
        QVERIFY2(returns.prompter.done(), qPrintable(returns.prompter.pending() + returns.prompter.transcript().join('\n')));
        QStringList shown;
        for (int row = 0; row < 3; ++row) {
            QStringList cells;
            for (int column : {int(W::kColName), int(W::kColQuantity), int(W::kColPrice), int(W::kColAmount)})
                cells << driving::cell(returns.lines, row, column);
            shown << cells.join(u'/');
        }
        QCOMPARE(shown, lines);
    }

    // Goods sent back, typed into 退货管理 as a line of negative quantity at
    // their price: 元钉 holds 20 for 250 under 五金 after an unpaid receipt
    // of 10 at 15 owed to the supplier, who was paid `paid` on it. A return
    // that leaves the payment covered takes its quantity and value out of
    // stock; one that would not is told naming the payment, and nothing
    // moves.
    void aReturnTypedAsANegativeQuantity_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("stock");
        QTest::newRow("the payment stays covered") << "-2" << 120.0 << true << "18/220/12.222";
        QTest::newRow("the payment left uncovered") << "-10" << 150.0 << false << "20/250/12.5";
    }
    void aReturnTypedAsANegativeQuantity()
    {
        QFETCH(QString, quantity);
        QFETCH(double, paid);
        QFETCH(bool, saved);
        QFETCH(QString, stock);
        TestDb t;
        addFixture(t.db());
        t->exec("UPDATE 原材料供应商 SET 类别 = '01000', 付款限额 = 100 WHERE 编号 = 5");
        const common::Session session = user(kMaker);
        SundryReceipt bought = receipt();
        bought.paidFlag = materials::kUnpaid;
        bought.paymentWay.clear();
        QCOMPARE(int(SundryReceiptStore(t.db(), session).save(bought).status), int(Status::Saved));
        supplier_payments::addEffective(t.db(), QStringLiteral("FK240316001"), kSupplier, kFreeSite, paid);

        Returns returns(t.db(), session);
        returns.start();
        returns.chooseInCell(0, W::kColName, QStringLiteral("元钉"));
        returns.chooseInCell(0, W::kColSpec, QStringLiteral("2寸"));
        returns.chooseInCell(0, W::kColSubclass, QStringLiteral("五金"));
        returns.chooseInCell(0, W::kColStore, QStringLiteral("一号库"));
        driving::typeIntoCell(returns.lines, 0, W::kColQuantity, quantity);
        driving::typeIntoCell(returns.lines, 0, W::kColPrice, QStringLiteral("15"));
        if (saved)
            returns.prompter.expectAsk(W::kAskPrint, false);
        else
            returns.prompter.expectInform(materials::kPaymentsOverOwed.arg(QStringLiteral("FK240316001")));
        driving::clickTool(returns.window, "保存");
        QVERIFY2(returns.prompter.done(), qPrintable(returns.prompter.pending() + returns.prompter.transcript().join('\n')));
        QCOMPARE(stockOf(t.db(), 1), stock);
        QCOMPARE(t->scalar("SELECT COUNT(DISTINCT 编号) FROM 零星材料入库表 WHERE 姓名 = ?", {kSupplier}).toInt(), saved ? 2 : 1);
    }

    // A contract of more lines than the grid has rows: the grid grows, every
    // line is saved, and the receipt shows whole again.
    void moreLinesThanTheGridHolds()
    {
        TestDb t;
        addFixture(t.db());
        const int count = SundryReceiptWindow::kLineRows + 5;
        t->exec("INSERT INTO 供销合同表(编号, 乙方, 状态, 结算标志) VALUES ('HT9', '甲建材商行', 1, 0)");
        for (int i = 1; i <= count; ++i) {
            const QString spec = QStringLiteral("M%1").arg(i);
            t->exec("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 类别2, 合同数量, 合同单价, 合同金额) "
                    "VALUES ('HT9', '零星材料', '螺栓', ?, '个', '五金', 2, 1, 2)",
                    {spec});
            t->exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                    "VALUES (?, '零星材料', '五金', '螺栓', ?, '个', 1, 0, 0, 0)",
                    {100 + i, spec});
        }
        const common::Session session = user(kMaker);
        Returns returns(t.db(), session);
        returns.start();
        driving::chooseInList(returns.window, "Cmb4", QStringLiteral("HT9"));
        QVERIFY(returns.lines->rowCount() >= count);
        QCOMPARE(driving::cell(returns.lines, count - 1, W::kColSpec), QStringLiteral("M%1").arg(count));
        QCOMPARE(driving::text(returns.window, "Txt2"), QString::number(2 * count));
        // The store of the first line goes down to every later one.
        returns.chooseInCell(0, W::kColStore, QStringLiteral("一号库"));
        QCOMPARE(driving::cell(returns.lines, count - 1, W::kColStore), QStringLiteral("一号库"));

        returns.prompter.expectAsk(W::kAskPrint, false);
        driving::clickTool(returns.window, "保存");
        QVERIFY2(returns.prompter.done(), qPrintable(returns.prompter.pending() + returns.prompter.transcript().join('\n')));
        const QString number =
            t->scalar("SELECT MAX(编号) FROM 零星材料入库表 WHERE 合同编号 = 'HT9'").toString();
        QCOMPARE(rowsOf(t.db(), number), count);
        QCOMPARE(t->scalar("SELECT SUM(数量) FROM 材料规格表 WHERE 品名 = '螺栓'").toDouble(), 2.0 * count);

        returns.open(number);
        QCOMPARE(driving::cell(returns.lines, count - 1, W::kColSpec), QStringLiteral("M%1").arg(count));
        QCOMPARE(driving::text(returns.window, "Txt2"), QString::number(2 * count));
    }
};

QUARROW_TEST(GoodsReturnStoreTest)
#include "goods_return_store_test.moc"
