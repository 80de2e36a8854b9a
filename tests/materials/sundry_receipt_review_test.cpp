/*
 * Follows a sundry receipt through its review: saved by its maker, then passed, rejected or undone
 * by a reviewer, and reopened by the maker after a rejection. Each test fills a new database with
 * addReviewedSite(), saves one receipt of 350 with saveReceipt() and acts either through the
 * review window or directly on SundryReceiptStore. The outcome is read from the receipt rows, from
 * the ledger and from the review queues. The two sessions made by user() differ in their
 * functions, which decide who may review.
 */
#include "common/session.h"
#include "dialogs/caller_window.h"
#include "materials/sundry_receipt_review_window.h"
#include "materials/sundry_receipt_store.h"
#include "materials/sundry_receipt_window.h"
#include "platform/db/db.h"
#include "review/reopen_handlers.h"
#include "review/review_queues.h"
#include "review/review_window.h"
#include "scripted_prompter.h"
#include "register_grants.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using Review = review::ReviewWindow;

namespace {

// The review level of 1 is what makes a saved receipt wait instead of taking effect. The two
// materials must match the lines in saveReceipt() by name, 规格, unit and store; their stock starts
// at nothing.
void addReviewedSite(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程) VALUES (1, '一号工地', '不根据采购计划入库')");
    db.exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ('一号工地', '零星材料入库', 1)");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(1, '零星材料', '', '元钉', '2寸', '盒', 1, 0, 0, 0), (2, '零星材料', '', '铁丝', '8#', '公斤', 1, 0, 0, 0)");
}

common::Session user(const QString& id, const QString& name, const QList<int>& functions)
{
    common::Session session;
    session.personId = id;
    session.personName = name;
    session.sites = {"一号工地"};
    session.stores = {1};
    // Function numbers count from 1 and the string from 0, so function 35 is the character at
    // index 34. A number must lie within the string's length.
    session.functionList = registerGrants(QString(170, '0'));
    for (int f : functions)
        session.functionList[f - 1] = '1';
    return session;
}

// The maker's receipt of two lines, 100 + 250, waiting for review.
QString saveReceipt(platform::Db& db, const common::Session& maker, const QString& paid = materials::kPaid)
{
    materials::SundryReceipt r;
    r.date = QDate(2024, 3, 15);
    r.site = "一号工地";
    r.supplier = "甲建材商行";
    r.paidFlag = paid;
    // A payment way is given only for a paid receipt; an unpaid one leaves it empty.
    r.paymentWay = paid == materials::kPaid ? "现金" : "";
    r.buyer = "李四";
    r.remark = "三月";
    r.maker = maker.personName;
    // Each amount is quantity times price, 40 * 2.5 = 100 and 100 * 2.5 = 250. The sum of 350 is
    // expected in the window and in the ledger.
    r.lines = {{"元钉", "2寸", "盒", 40, 2.5, 100, "", "一号库"}, {"铁丝", "8#", "公斤", 100, 2.5, 250, "", "一号库"}};
    const common::SaveOutcome saved = materials::SundryReceiptStore(db, maker).save(r);
    // A refusal is just logged, as this helper cannot end the test that called it; decisions()
    // checks the returned number itself.
    if (saved.status != common::SaveOutcome::Status::Saved)
        qWarning() << "save refused:" << saved.refusal.message;
    return saved.number;
}

// Shows itself and waits while being built, because the mouse clicks that follow need a window
// that is on screen.
struct ReviewOnScreen : Review {
    ReviewOnScreen(platform::Db& db, platform::Prompter& prompter, const common::Session& session)
        : Review(materials::sundryReceiptReview(db, session), db, prompter, session)
    {
        show();
        if (!QTest::qWaitForWindowExposed(this))
            qWarning("review window not exposed");
    }
};

// Finds the action by its object name, which equals the caption, and clicks its button. As this is
// a real click, a disabled button does nothing.
void press(QWidget& window, const char* caption)
{
    auto* bar = window.findChild<QToolBar*>("Toolbar1");
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
}

// Tab number `list` belongs to the grid named MSF plus that number. The tab is chosen first, since
// a grid on a hidden page cannot be clicked; the row needs an item in column 1.
void clickListed(QWidget& window, int list, int row)
{
    QTabBar* tabs = window.findChild<QTabWidget*>("SSTab")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(list).center());
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("MSF%1").arg(list));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 1)).center());
}

// Sends the text as an input method commit, because simulated key presses cannot produce Chinese
// characters. The old text is removed first, as a commit inserts at the cursor.
void typeDecision(QWidget& window, const QString& text)
{
    QLineEdit* edit = window.findChild<QComboBox*>("CmbSh")->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(edit, &typed);
}

// Joins label and number as "label:number", so one search tells both which queue and which
// receipt.
QStringList queueLabels(platform::Db& db, const common::Session& session)
{
    QStringList labels;
    for (const review::QueueRow& row : review::collectReviewQueues(db, session))
        labels << row.label + ":" + row.number;
    return labels;
}

// Counts the whole ledger, which is enough while a test has a single receipt.
int ledgerCount(TestDb& t)
{
    return t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt();
}

} // namespace

class SundryReceiptReviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only a receipt that is both paid and passed reaches the ledger. `effective` is the expected
    // 状态, and the last column says whether the maker finds the receipt among the rejected ones.
    void decisions_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("decision");
        QTest::addColumn<int>("effective");
        QTest::addColumn<int>("ledgerRows");
        QTest::addColumn<bool>("makerSeesRejected");
        QTest::newRow("paid pass: one ledger row") << materials::kPaid << "通过" << 1 << 1 << false;
        QTest::newRow("unpaid pass: no ledger row") << materials::kUnpaid << "通过" << 1 << 0 << false;
        QTest::newRow("reject: back to the maker") << materials::kPaid << "未通过" << 0 << 0 << true;
    }

    void decisions()
    {
        QFETCH(QString, paid);
        QFETCH(QString, decision);
        QFETCH(int, effective);
        QFETCH(int, ledgerRows);
        QFETCH(bool, makerSeesRejected);
        TestDb t;
        addReviewedSite(t.db());
        const common::Session maker = user("000001", "张三", {35});
        const common::Session reviewer = user("000002", "王五", {materials::kSundryReceiptReviewFunction});
        const QString number = saveReceipt(t.db(), maker, paid);
        QVERIFY(!number.isEmpty());
        // The reviewer must be told of the waiting receipt before any window is opened.
        QVERIFY(queueLabels(t.db(), reviewer).join(',').contains(number));

        ScriptedPrompter prompter;
        ReviewOnScreen window(t.db(), prompter, reviewer);
        QCOMPARE(window.findChild<QTableWidget*>("MSF0")->rowCount(), 1);
        clickListed(window, 0, 0);
        QCOMPARE(window.findChild<QLineEdit*>("Txt12")->text(), QString("350"));
        typeDecision(window, decision);
        prompter.expectInform(review::kReviewed);
        press(window, "审核");

        // The receipt has two lines; DISTINCT leaves one row only if both got the same decision,
        // reviewer and state.
        const platform::Rows rows = t->query("SELECT DISTINCT 审核状态, 审核人, 状态 FROM 零星材料入库表 WHERE 编号 = ?", {number});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(platform::textOf(rows.value(0, "审核状态")), decision);
        QCOMPARE(platform::textOf(rows.value(0, "审核人")), QString("王五"));
        QCOMPARE(rows.value(0, "状态").toInt(), effective);
        QCOMPARE(ledgerCount(t), ledgerRows);
        // The ledger holds the receipt's total, 100 + 250, in one row and not one row per line.
        if (ledgerRows)
            QCOMPARE(t->scalar("SELECT 贷方金额 FROM 资金流水表 WHERE 单据编号 = ?", {number}).toDouble(), 350.0);
        // The decided receipt must leave the waiting list without the window being opened again.
        QCOMPARE(window.findChild<QTableWidget*>("MSF0")->rowCount(), 0);
        QCOMPARE(queueLabels(t.db(), maker).contains("零星材料入库审核未通过:" + number), makerSeesRejected);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // An undo takes back all that the pass did, ledger row included, so the receipt can be passed
    // again. Once it is settled, the undo is refused and changes nothing.
    void undoReturnsToPendingUnlessSettled()
    {
        TestDb t;
        addReviewedSite(t.db());
        const common::Session maker = user("000001", "张三", {});
        const common::Session reviewer = user("000002", "王五", {materials::kSundryReceiptReviewFunction});
        const QString number = saveReceipt(t.db(), maker);
        materials::SundryReceiptStore store(t.db(), reviewer);
        QVERIFY(store.pass(number, "同意").ok);
        QCOMPARE(ledgerCount(t), 1);
        QVERIFY(store.undo(number).ok);
        QCOMPARE(t->scalar("SELECT DISTINCT 审核状态 FROM 零星材料入库表 WHERE 编号 = ?", {number}).toString(), QString("未审核"));
        // The highest state of the two lines being 0 means that neither is in effect.
        QCOMPARE(t->scalar("SELECT MAX(状态) FROM 零星材料入库表 WHERE 编号 = ?", {number}).toInt(), 0);
        QCOMPARE(ledgerCount(t), 0);

        QVERIFY(store.pass(number, "同意").ok);
        // Sets the settled flag directly in the table, which spares the test a real settlement.
        t->exec("UPDATE 零星材料入库表 SET 结算标志 = 1 WHERE 编号 = ?", {number});
        QVERIFY(!store.undo(number).ok);
        QCOMPARE(t->scalar("SELECT DISTINCT 审核状态 FROM 零星材料入库表 WHERE 编号 = ?", {number}).toString(), QString("通过"));
        QCOMPARE(ledgerCount(t), 1);

        // Without the review function the store refuses, whatever the window shows.
        materials::SundryReceiptStore makers(t.db(), maker);
        QVERIFY(!makers.reject(number, {}).ok);
    }

    // Two reviewers pass the same receipt at once: one pass, one ledger row.
    void doublePassGivesOneLedgerRow()
    {
        TestDb t;
        addReviewedSite(t.db());
        const common::Session maker = user("000001", "张三", {});
        const common::Session reviewer = user("000002", "王五", {materials::kSundryReceiptReviewFunction});
        const QString number = saveReceipt(t.db(), maker);
        // Atomic because both workstations may add to it at the same time.
        QAtomicInt done;
        const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int) {
            materials::SundryReceiptStore store(db, reviewer);
            // The one that comes second is expected to be refused, which is no failure; only
            // successes are counted.
            if (store.pass(number, "同意").ok)
                done.fetchAndAddRelaxed(1);
        });
        QCOMPARE(failures.join(""), QString());
        QCOMPARE(done.loadRelaxed(), 1);
        QCOMPARE(ledgerCount(t), 1);
    }

    void rejectedReceiptReopensInTheWindow()
    {
        TestDb t;
        addReviewedSite(t.db());
        const common::Session maker = user("000001", "张三", {35});
        const common::Session reviewer = user("000002", "王五", {materials::kSundryReceiptReviewFunction});
        const QString number = saveReceipt(t.db(), maker);
        QVERIFY(materials::SundryReceiptStore(t.db(), reviewer).reject(number, "价格不对").ok);

        ScriptedPrompter prompter;
        materials::SundryReceiptWindow window(t.db(), prompter, maker);
        dialogs::WidgetCallerWindow caller(window);
        // The queue label is the key to the window that reopens the receipt, so it must be the
        // same text that decisions() finds in the maker's queue.
        const review::ReopenSpec* spec = review::findReopen("零星材料入库审核未通过");
        QVERIFY(spec);
        QCOMPARE(spec->window, materials::SundryReceiptWindow::kName);
        // Leaves the receipt listed in the maker's window but not yet open; openListedReceipt()
        // below does that.
        review::prepareReopen(*spec, number, {}, t.db(), prompter, caller);
        auto* list = window.findChild<QTableWidget*>("MSF");
        QCOMPARE(list->rowCount(), 1);
        QStringList cells;
        // Starts at column 1, where the number stands. A cell without an item reads as empty,
        // which is what the last of the five is expected to be.
        for (int c = 1; c < 6; ++c)
            cells << (list->item(0, c) ? list->item(0, c)->text() : QString());
        QCOMPARE(cells, QStringList({number, "一号工地", "甲建材商行", "2024-03-15", ""}));

        window.openListedReceipt(0);
        QCOMPARE(window.findChild<QLineEdit*>("TxtSh0")->text(), QString("未通过"));
        // The maker may correct and save the rejected receipt again but not print it.
        QVERIFY(window.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>("保存")->isEnabled());
        QVERIFY(!window.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>("打印")->isEnabled());
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }
};

QUARROW_TEST(SundryReceiptReviewTest)
#include "sundry_receipt_review_test.moc"
