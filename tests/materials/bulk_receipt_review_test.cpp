#include "common/session.h"
#include "dialogs/caller_window.h"
#include "materials/bulk_receipt_review_window.h"
#include "materials/bulk_receipt_store.h"
#include "materials/bulk_receipt_window.h"
#include "review/reopen_handlers.h"
#include "review/review_queues.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using materials::BulkReceiptReview;

namespace {

// A site whose receipts pass one review, a store with a stock row.
void addReviewedSite(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程) VALUES (1, '一号工地', '不根据采购计划入库')");
    db.exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ('一号工地', '大材入库', 1)");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 0, 0, 0)");
}

// functions: the positions the user holds ('1' at each).
common::Session user(const QString& id, const QString& name, const QList<int>& functions)
{
    common::Session session;
    session.personId = id;
    session.personName = name;
    session.sites = {"一号工地"};
    session.stores = {1};
    session.functionList = QString(170, '0');
    for (int f : functions)
        session.functionList[f - 1] = '1';
    return session;
}

// The maker's paid receipt of two lines, 100 + 250, waiting for review.
QString savePaidReceipt(platform::Db& db, const common::Session& maker)
{
    materials::BulkReceipt receipt;
    receipt.date = QDate(2024, 3, 15);
    receipt.site = "一号工地";
    receipt.supplier = "宏达建材";
    receipt.paidFlag = materials::kPaid;
    receipt.paymentWay = "现金";
    receipt.buyer = "李四";
    receipt.remark = "三月钢筋";
    receipt.maker = maker.personName;
    receipt.lines = {{"钢筋", "Φ12", 0, "", 0, "吨", 40, 2.5, 100, "", "一号库"},
                     {"钢筋", "Φ12", 0, "", 0, "吨", 100, 2.5, 250, "", "一号库"}};
    const common::SaveOutcome saved = materials::BulkReceiptStore(db, maker).save(receipt);
    if (saved.status != common::SaveOutcome::Status::Saved)
        qWarning() << "save refused:" << saved.refusal.message;
    return saved.number;
}

void press(QWidget& window, const char* caption)
{
    window.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(QString::fromUtf8(caption))->trigger();
}

QStringList queueLabels(platform::Db& db, const common::Session& session)
{
    QStringList labels;
    for (const review::QueueRow& row : review::collectReviewQueues(db, session))
        labels << row.label + ":" + row.number;
    return labels;
}

} // namespace

class BulkReceiptReviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decisions_data();
    void decisions();
    void undoReturnsToPending();
    void reviewNeedsAShownReceiptAndADecision();
    void rejectedReceiptReopensInTheRegister();
};

void BulkReceiptReviewTest::decisions_data()
{
    QTest::addColumn<QString>("decision");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("effective");
    QTest::addColumn<QString>("ledger");         // 贷方金额 of the one row, or "" for none
    QTest::addColumn<bool>("makerSeesRejected");
    QTest::addColumn<int>("reviewed");           // rows of 已审核

    QTest::newRow("pass: effective, one ledger row of the total") << "通过" << "通过" << 1 << "350" << false << 1;
    QTest::newRow("reject: back to the maker, no ledger row") << "未通过" << "未通过" << 0 << "" << true << 0;
    QTest::newRow("other text: nothing written, still pending") << "未审核" << "未审核" << 0 << "" << false << 0;
}

void BulkReceiptReviewTest::decisions()
{
    QFETCH(QString, decision);
    QFETCH(QString, state);
    QFETCH(int, effective);
    QFETCH(QString, ledger);
    QFETCH(bool, makerSeesRejected);
    QFETCH(int, reviewed);
    TestDb t;
    addReviewedSite(t.db());
    const common::Session maker = user("000001", "张三", {32});   // 大材入库管理: his rejected receipts
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    const QString number = savePaidReceipt(t.db(), maker);
    QVERIFY(!number.isEmpty());
    QCOMPARE(queueLabels(t.db(), reviewer), QStringList({"材料入库审核:" + number}));

    ScriptedPrompter prompter;
    BulkReceiptReview window(t.db(), prompter, reviewer);
    auto* pending = window.findChild<QTableWidget*>("MSF0");
    QCOMPARE(pending->rowCount(), 1);
    window.showListedReceipt(0, 0);
    QCOMPARE(window.findChild<QLineEdit*>("Txt12")->text(), QString("350"));
    QCOMPARE(window.findChild<QLineEdit*>("TxtSh1")->text(), QString("王五"));
    QCOMPARE(window.findChild<QTableWidget*>("MSH")->rowCount(), 2);
    window.findChild<QComboBox*>("CmbSh")->setEditText(decision);
    press(window, "审核");

    const platform::Rows rows = t->query("SELECT DISTINCT 审核状态, 审核人, 状态 FROM 材料入库表 WHERE 编号 = ?", {number});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(platform::textOf(rows.value(0, "审核状态")), state);
    QCOMPARE(rows.value(0, "状态").toInt(), effective);
    if (decision != "未审核")
        QCOMPARE(platform::textOf(rows.value(0, "审核人")), QString("王五"));
    const platform::Rows ledgerRows = t->query("SELECT 贷方金额, 借方金额 FROM 资金流水表 WHERE 单据编号 = ? ORDER BY 行ID",
                                               {number});
    QCOMPARE(ledgerRows.size(), ledger.isEmpty() ? 0 : 1);
    if (!ledger.isEmpty()) {
        QCOMPARE(ledgerRows.value(0, "贷方金额").toDouble(), ledger.toDouble());
        QCOMPARE(ledgerRows.value(0, "借方金额").toDouble(), 0.0);
    }

    // The lists are rebuilt; the review centre follows the stored state.
    QCOMPARE(pending->rowCount(), decision == "未审核" ? 1 : 0);
    QCOMPARE(window.findChild<QTableWidget*>("MSF1")->rowCount(), reviewed);
    QCOMPARE(queueLabels(t.db(), reviewer).size(), decision == "未审核" ? 1 : 0);
    QCOMPARE(queueLabels(t.db(), maker).contains("大材入库审核未通过:" + number), makerSeesRejected);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void BulkReceiptReviewTest::undoReturnsToPending()
{
    TestDb t;
    addReviewedSite(t.db());
    const common::Session maker = user("000001", "张三", {});
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    const QString number = savePaidReceipt(t.db(), maker);
    ScriptedPrompter prompter;
    BulkReceiptReview window(t.db(), prompter, reviewer);
    window.showListedReceipt(0, 0);
    window.findChild<QComboBox*>("CmbSh")->setEditText("通过");
    press(window, "审核");
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 1);

    window.showListedReceipt(1, 0);
    auto* toolbar = window.findChild<QToolBar*>("Toolbar1");
    QVERIFY(!toolbar->findChild<QAction*>("审核")->isEnabled());
    prompter.expectAsk(BulkReceiptReview::kAskUndo, false);
    press(window, "反审核");
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 1);

    prompter.expectAsk(BulkReceiptReview::kAskUndo, true);
    press(window, "反审核");
    QCOMPARE(t->scalar("SELECT DISTINCT 审核状态 FROM 材料入库表 WHERE 编号 = ?", {number}).toString(), QString("未审核"));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 0);
    QCOMPARE(window.findChild<QTableWidget*>("MSF0")->rowCount(), 1);
    QCOMPARE(window.findChild<QTableWidget*>("MSF1")->rowCount(), 0);

    // Settled since: the undo is refused and nothing changes.
    window.showListedReceipt(0, 0);
    window.findChild<QComboBox*>("CmbSh")->setEditText("通过");
    press(window, "审核");
    t->exec("UPDATE 材料入库表 SET 结算标志 = 1 WHERE 编号 = ?", {number});
    window.showListedReceipt(1, 0);
    prompter.expectAsk(BulkReceiptReview::kAskUndo, true).expectInform("该单据已经结算过，无法删除！");
    press(window, "反审核");
    QCOMPARE(t->scalar("SELECT DISTINCT 审核状态 FROM 材料入库表 WHERE 编号 = ?", {number}).toString(), QString("通过"));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void BulkReceiptReviewTest::reviewNeedsAShownReceiptAndADecision()
{
    TestDb t;
    addReviewedSite(t.db());
    const common::Session maker = user("000001", "张三", {});
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    savePaidReceipt(t.db(), maker);
    ScriptedPrompter prompter;
    BulkReceiptReview window(t.db(), prompter, reviewer);
    prompter.expectInform(BulkReceiptReview::kChooseReceipt);
    press(window, "审核");
    window.showListedReceipt(0, 0);
    window.findChild<QComboBox*>("CmbSh")->setEditText(" ");   // a pending receipt shows 未审核; cleared here
    prompter.expectInform(BulkReceiptReview::kDecisionRequired);
    press(window, "审核");
    QCOMPARE(window.findChild<QTableWidget*>("MSF0")->rowCount(), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The maker's rejected queue opens the register with the receipt listed,
// each cell under its own heading.
void BulkReceiptReviewTest::rejectedReceiptReopensInTheRegister()
{
    TestDb t;
    addReviewedSite(t.db());
    const common::Session maker = user("000001", "张三", {32});
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    const QString number = savePaidReceipt(t.db(), maker);
    ScriptedPrompter prompter;
    {
        BulkReceiptReview review(t.db(), prompter, reviewer);
        review.showListedReceipt(0, 0);
        review.findChild<QComboBox*>("CmbSh")->setEditText("未通过");
        press(review, "审核");
    }

    materials::BulkReceiptRegister reg(t.db(), prompter, maker);
    dialogs::WidgetCallerWindow caller(reg);
    const review::ReopenSpec* spec = review::findReopen("大材入库审核未通过");
    QVERIFY(spec);
    QCOMPARE(spec->window, materials::BulkReceiptRegister::kName);
    review::prepareReopen(*spec, number, {}, t.db(), prompter, caller);

    auto* list = reg.findChild<QTableWidget*>("MSF");
    QCOMPARE(list->rowCount(), 1);
    auto cell = [&](const QString& heading) {
        for (int c = 0; c < list->columnCount(); ++c)
            if (list->horizontalHeaderItem(c)->text() == heading)
                return list->item(0, c) ? list->item(0, c)->text() : QString();
        return QStringLiteral("<no column %1>").arg(heading);
    };
    QCOMPARE(cell("入库单号"), number);
    QCOMPARE(cell("供应商名称"), QString("宏达建材"));
    QCOMPARE(cell("入库日期"), QString("2024-03-15"));
    QCOMPARE(cell("付款标志"), QString(materials::kPaid));
    QCOMPARE(cell("制单人"), QString("张三"));
    QCOMPARE(cell("备注"), QString("三月钢筋"));
    QCOMPARE(cell("付款方式"), QString("现金"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(BulkReceiptReviewTest)
#include "bulk_receipt_review_test.moc"
