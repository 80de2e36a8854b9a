/*
 * Drives the receipt review window with simulated clicks, typing and pasting, then checks the
 * outcome with direct SQL, the window's own widgets and the review queues. A test usually saves a
 * paid receipt as the maker, opens the window as the reviewer, picks a row in the pending or the
 * reviewed list and presses a toolbar button. Messages are scripted: the expected inform or
 * question is queued on the ScriptedPrompter before the press, and done() at the end shows that
 * none was left over. Each test builds its own TestDb, so no stored state passes from one to the
 * next.
 */
#include "common/session.h"
#include "dialogs/caller_window.h"
#include "materials/bulk_receipt_review_window.h"
#include "materials/bulk_receipt_store.h"
#include "materials/bulk_receipt_window.h"
#include "review/reopen_handlers.h"
#include "review/review_queues.h"
#include "review/review_service.h"
#include "review/review_window.h"
#include "common/read_or.h"
#include "pg_proxy.h"
#include "program_share.h"
#include "scripted_prompter.h"
#include "register_grants.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QDateEdit>
#include <QLabel>
#include <QTest>
#include <QToolBar>

using BulkReceiptReview = review::ReviewWindow;

namespace {

// A site whose receipts pass one review, a store with a stock row.
void addReviewedSite(platform::Db& db)
{
    // The flow text says that receipts do not follow a purchase plan, which suits savePaidReceipt:
    // it sets no plan number.
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程) VALUES (1, '一号工地', '不根据采购计划入库')");
    // Level 1 for 大材入库 makes a saved receipt wait for one pass. Without this row the receipt would
    // be effective at save and the pending list would stay empty.
    db.exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ('一号工地', '大材入库', 1)");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    // The saved receipts name 钢筋 Φ12 in 一号库, so this row must exist: a save that meets a missing
    // stock row comes back with a question, and savePaidReceipt passes no answers.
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
    // Function numbers count from 1 and string indexes from 0, hence f - 1 below: function 32 sets
    // index 31.
    session.functionList = registerGrants(QString(170, '0'));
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
    // The amounts are given, not computed, and agree with quantity times price: 40 × 2.5 = 100 and
    // 100 × 2.5 = 250. Their sum, 350, is what the tests expect in Txt12 and in the ledger.
    receipt.lines = {{"钢筋", "Φ12", 0, "", 0, "吨", 40, 2.5, 100, "", "一号库"},
                     {"钢筋", "Φ12", 0, "", 0, "吨", 100, 2.5, 250, "", "一号库"}};
    // A save that ends in any other way, a question included, is only logged, so the reason for a
    // broken set-up stands in the log beside the check that fails later.
    const common::SaveOutcome saved = materials::BulkReceiptStore(db, maker).save(receipt);
    if (saved.status != common::SaveOutcome::Status::Saved)
        qWarning() << "save refused:" << saved.refusal.message;
    return saved.number;
}

// FrmDcRkSh as the registry opens it, on the screen.
struct ReviewWindowOnScreen : BulkReceiptReview {
    // Binds the generic review window to the bulk receipt settings. The wait matters because the
    // helpers click at widget positions, which are settled once the window is laid out and
    // exposed. Tests declare the database, session and prompter before the window, so it is
    // destroyed first.
    ReviewWindowOnScreen(platform::Db& db, platform::Prompter& prompter, const common::Session& session)
        : BulkReceiptReview(materials::bulkReceiptReview(db, session), db, prompter, session)
    {
        show();
        if (!QTest::qWaitForWindowExposed(this))
            qWarning("review window not exposed");
    }
};

// Finds the action by its object name, which is the Chinese caption, and clicks the button the
// toolbar made for it. The click is handled before press returns, so messages it will raise must
// be queued on the prompter beforehand.
void press(QWidget& window, const char* caption)
{
    auto* bar = window.findChild<QToolBar*>("Toolbar1");
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
}

// A click on a row of a list (0: pending, 1: reviewed), its tab first.
void clickListed(QWidget& window, int list, int row)
{
    // The list number serves as both the tab index and the suffix of the grid's name (MSF0, MSF1).
    // The tab has to be opened first because a click on a grid of a hidden page would not reach a
    // visible row. The row must exist and have an item in column 1.
    QTabBar* tabs = window.findChild<QTabWidget*>("SSTab")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(list).center());
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("MSF%1").arg(list));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 1)).center());
}

// Types the decision over what CmbSh shows; Chinese comes through the
// input method.
void typeDecision(QWidget& window, const QString& text)
{
    // Selecting all and deleting first is needed because the commit string is inserted at the
    // cursor: left in place, 未审核 would become 未审核通过.
    QLineEdit* edit = window.findChild<QComboBox*>("CmbSh")->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(edit, &typed);
}

// Joins each queue row as label:number, so one string comparison covers both the queue a receipt
// is in and which receipt it is.
QStringList queueLabels(platform::Db& db, const common::Session& session)
{
    QStringList labels;
    for (const review::QueueRow& row : review::collectReviewQueues(db, session))
        labels << row.label + ":" + row.number;
    return labels;
}

// The PDF's text without blanks.
QString pdfText(const QString& path)
{
    // Needs pdftotext on the search path; if it is missing, takes over 30 seconds or exits with an
    // error, qFatal ends the whole run. Blanks go because -layout pads the columns with spaces, so
    // callers must look for text written without any.
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

// Passes the first waiting receipt through the window.
void passFirstPending(QWidget& window)
{
    // Passing raises the kReviewed message, so the caller queues that expectation first.
    // Afterwards the receipt is in the reviewed list and no receipt is shown.
    clickListed(window, 0, 0);
    typeDecision(window, "通过");
    press(window, "审核");
}

// Pastes text into the opinion box, as a reviewer pastes a long opinion.
void pasteOpinion(QWidget& window, const QString& text)
{
    // Goes through the clipboard and Ctrl+V so that the box's own paste handling is exercised.
    // Whatever the clipboard held before is replaced.
    auto* opinion = window.findChild<QPlainTextEdit*>("TxtSh3");
    opinion->setFocus();
    QApplication::clipboard()->setText(text);
    QTest::keyClick(opinion, Qt::Key_V, Qt::ControlModifier);
}

QString cell(QTableWidget* grid, int row, int column)
{
    return grid->item(row, column) ? grid->item(row, column)->text() : QString("<none>");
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
    void showsTheStoredReceipt();
    void opinionLength_data();
    void opinionLength();
    void printsTheReviewSheet_data();
    void printsTheReviewSheet();
    void reviewSheetUnreadWhileTheServerIsAwaySaysSo();
    void listsAreNotClipped();
    void eachListSaysWhatItHolds();
};

// Each row types one decision and lists what must follow in the receipt, the ledger, the maker's
// queue and the reviewed list. In the last row 未审核 is typed as a decision and is also the state
// that stays, since a refused decision leaves the receipt as it was saved.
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
    QTest::newRow("other text: refused, nothing written") << "未审核" << "未审核" << 0 << "" << false << 0;
}

// Follows one decision from the window to the stored rows, the ledger and both users' queues. The
// three cases share one path, and the expected message depends on whether the decision is one the
// review knows.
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
    ReviewWindowOnScreen window(t.db(), prompter, reviewer);
    auto* pending = window.findChild<QTableWidget*>("MSF0");
    QCOMPARE(pending->rowCount(), 1);
    clickListed(window, 0, 0);
    // The click has loaded the receipt: Txt12 holds 100 + 250, and the reviewer's name is already
    // filled in from the session.
    QCOMPARE(window.findChild<QLineEdit*>("Txt12")->text(), QString("350"));
    QCOMPARE(window.findChild<QLineEdit*>("TxtSh1")->text(), QString("王五"));
    QCOMPARE(window.findChild<QTableWidget*>("MSH")->rowCount(), 2);
    typeDecision(window, decision);
    if (decision == "未审核")
        prompter.expectInform(review::kUnknownDecision);   // any other decision is refused
    else
        prompter.expectInform(review::kReviewed);
    press(window, "审核");

    // DISTINCT over the receipt's two lines must give one row. Had the decision reached one line
    // and not the other, two rows would come back.
    const platform::Rows rows = t->query("SELECT DISTINCT 审核状态, 审核人, 状态 FROM 材料入库表 WHERE 编号 = ?", {number});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(platform::textOf(rows.value(0, "审核状态")), state);
    QCOMPARE(rows.value(0, "状态").toInt(), effective);
    if (decision != "未审核")
        QCOMPARE(platform::textOf(rows.value(0, "审核人")), QString("王五"));
    // The pass books the receipt as a whole: one row with 350 on the credit side, not one row for
    // each line.
    const platform::Rows ledgerRows = t->query("SELECT 贷方金额, 借方金额 FROM 资金流水表 WHERE 单据编号 = ? ORDER BY 行ID",
                                               {number});
    QCOMPARE(ledgerRows.size(), ledger.isEmpty() ? 0 : 1);
    if (!ledger.isEmpty()) {
        QCOMPARE(ledgerRows.value(0, "贷方金额").toDouble(), ledger.toDouble());
        QCOMPARE(ledgerRows.value(0, "借方金额").toDouble(), 0.0);
    }

    // The lists are rebuilt; the review centre follows the stored state.
    QCOMPARE(pending->rowCount(), decision == "未审核" ? 1 : 0);
    // A rejected receipt leaves the pending list without entering this one, so the reject case
    // expects 0 in both.
    QCOMPARE(window.findChild<QTableWidget*>("MSF1")->rowCount(), reviewed);
    QCOMPARE(queueLabels(t.db(), reviewer).size(), decision == "未审核" ? 1 : 0);
    QCOMPARE(queueLabels(t.db(), maker).contains("大材入库审核未通过:" + number), makerSeesRejected);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Takes one receipt through a pass, a declined undo, a confirmed undo and a second pass, then
// settles it and tries again. The ledger count is the witness throughout: 1 while passed, 0 once
// undone.
void BulkReceiptReviewTest::undoReturnsToPending()
{
    TestDb t;
    addReviewedSite(t.db());
    const common::Session maker = user("000001", "张三", {});
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    const QString number = savePaidReceipt(t.db(), maker);
    ScriptedPrompter prompter;
    ReviewWindowOnScreen window(t.db(), prompter, reviewer);
    // Nothing shown yet: 反审核 says what to choose and writes nothing.
    prompter.expectInform(materials::kChooseReceiptToReview);
    press(window, "反审核");
    clickListed(window, 0, 0);
    typeDecision(window, "通过");
    prompter.expectInform(review::kReviewed);
    press(window, "审核");
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 1);

    clickListed(window, 1, 0);
    auto* toolbar = window.findChild<QToolBar*>("Toolbar1");
    // A receipt shown from the reviewed list has 审核 greyed, so 反审核 is the step left for it.
    QVERIFY(!toolbar->findChild<QAction*>("审核")->isEnabled());
    // The scripted answer false is a No to the question: the ledger row must still be there after
    // it.
    prompter.expectAsk(BulkReceiptReview::kAskUndo, false);
    press(window, "反审核");
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 1);

    // On Yes the ledger row is deleted, not balanced by a counter-entry, so the count returns to 0
    // and the receipt is listed as pending again.
    prompter.expectAsk(BulkReceiptReview::kAskUndo, true).expectInform(review::kReviewUndone);
    press(window, "反审核");
    QCOMPARE(t->scalar("SELECT DISTINCT 审核状态 FROM 材料入库表 WHERE 编号 = ?", {number}).toString(), QString("未审核"));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 0);
    QCOMPARE(window.findChild<QTableWidget*>("MSF0")->rowCount(), 1);
    QCOMPARE(window.findChild<QTableWidget*>("MSF1")->rowCount(), 0);

    // Settled since: the undo is refused and nothing changes.
    clickListed(window, 0, 0);
    typeDecision(window, "通过");
    prompter.expectInform(review::kReviewed);
    press(window, "审核");
    // The flag is set straight in the table while the window is open. The question still comes
    // first and the refusal follows it, which is the order the prompter expects below.
    t->exec("UPDATE 材料入库表 SET 结算标志 = 1 WHERE 编号 = ?", {number});
    clickListed(window, 1, 0);
    prompter.expectAsk(BulkReceiptReview::kAskUndo, true).expectInform("该单据已经结算，无法反审核！");
    press(window, "反审核");
    QCOMPARE(t->scalar("SELECT DISTINCT 审核状态 FROM 材料入库表 WHERE 编号 = ?", {number}).toString(), QString("通过"));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// 审核 has two conditions, checked one after the other: a receipt must be shown, then a decision
// must be present. Each has its own message, and the receipt stays pending after both.
void BulkReceiptReviewTest::reviewNeedsAShownReceiptAndADecision()
{
    TestDb t;
    addReviewedSite(t.db());
    const common::Session maker = user("000001", "张三", {});
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    savePaidReceipt(t.db(), maker);
    ScriptedPrompter prompter;
    ReviewWindowOnScreen window(t.db(), prompter, reviewer);
    prompter.expectInform(materials::kChooseReceiptToReview);
    press(window, "审核");
    clickListed(window, 0, 0);
    // A single space replaces the text, and a decision of blanks counts as none.
    typeDecision(window, " ");   // a pending receipt shows 未审核; cleared here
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
        // The inner block destroys the review window before the maker's register is created, as
        // the two belong to different users.
        ReviewWindowOnScreen review(t.db(), prompter, reviewer);
        clickListed(review, 0, 0);
        typeDecision(review, "未通过");
        prompter.expectInform(review::kReviewed);
        press(review, "审核");
    }

    materials::BulkReceiptRegister reg(t.db(), prompter, maker);
    dialogs::WidgetCallerWindow caller(reg);
    // The queue label is the key that leads from the review centre to the window to open. It is
    // the same text decisions() looks for in the maker's queue, so a changed label has to change
    // in both places.
    const review::ReopenSpec* spec = review::findReopen("大材入库审核未通过");
    QVERIFY(spec);
    QCOMPARE(spec->window, materials::BulkReceiptRegister::kName);
    review::prepareReopen(*spec, number, {}, t.db(), prompter, caller);

    auto* list = reg.findChild<QTableWidget*>("MSF");
    QCOMPARE(list->rowCount(), 1);
    // Looks the column up by its heading, so the test holds if columns are moved. A missing
    // heading gives a marker naming it, which cannot be confused with an empty cell. Inside this
    // test it hides the cell helper above.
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

// Null units, quantities and prices as the grid shows them, dates as
// yyyy-MM-dd on both backends, the lines numbered from 1 and their total.
void BulkReceiptReviewTest::showsTheStoredReceipt()
{
    TestDb t;
    // Written past the store so that the columns can hold NULL. State 未审核 with level 1 is enough
    // to list the receipt as pending. The dates are bound as parameters to suit both backends.
    t->exec("INSERT INTO 材料入库表(编号, 日期, 工地名称, 姓名, 品名, 规格, 单位, 总量, 单价, 金额, 库房名称, 审核状态, 级别, 制单人, 备注) "
            "VALUES ('DR240315001', ?, '一号工地', '宏达建材', '钢筋', 'Φ12', NULL, NULL, NULL, 0.1, '一号库', '未审核', 1, '张三', '三月'), "
            "('DR240315001', ?, '一号工地', '宏达建材', '砂', '中砂', '吨', 2, 3.5, 0.2, '一号库', '未审核', 1, '张三', '三月')",
            {QDate(2024, 3, 15), QDate(2024, 3, 15)});
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    ScriptedPrompter prompter;
    ReviewWindowOnScreen window(t.db(), prompter, reviewer);
    clickListed(window, 0, 0);
    auto box = [&](const char* name) { return window.findChild<QLineEdit*>(name)->text(); };
    QCOMPARE(box("Txt1"), QString("DR240315001"));
    QCOMPARE(box("Txt4"), QString("2024-03-15"));
    QCOMPARE(box("Txt5"), QString("宏达建材"));
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3, so the box must show a rounded
    // total and not the raw sum.
    QCOMPARE(box("Txt12"), QString("0.3"));
    QCOMPARE(box("Txt17"), QString("张三"));
    QCOMPARE(window.findChild<QPlainTextEdit*>("Txt16")->toPlainText(), QString("三月"));
    QCOMPARE(window.findChild<QComboBox*>("CmbSh")->currentText(), QString("未审核"));
    // The review date is today by the database server, so the test compares with the server's date
    // and not with that of the machine it runs on.
    QCOMPARE(window.findChild<QLineEdit*>("TxtSh2")->text(), t->serverToday().toString(Qt::ISODate));
    // The review date's picker is greyed, and shows the date beside it.
    auto* picker = window.findChild<QDateEdit*>("DTP");
    QVERIFY(!picker->isEnabled());
    QCOMPARE(picker->text(), t->serverToday().toString(Qt::ISODate));
    QStringList notes;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("注：")))
            notes << label->text();
    QVERIFY(notes.contains(QStringLiteral("注：已审核显示由本用户所审核的的单据")));
    auto* lines = window.findChild<QTableWidget*>("MSH");
    QCOMPARE(lines->rowCount(), 2);
    // Columns 0, 2, 4, 5, 6 and 8 are line number, name, unit, quantity, price and store. The NULL
    // unit reads 无, and the NULL quantity and price read 0.
    const QStringList first = {cell(lines, 0, 0), cell(lines, 0, 2), cell(lines, 0, 4), cell(lines, 0, 5),
                               cell(lines, 0, 6), cell(lines, 0, 8)};
    QCOMPARE(first, QStringList({"1", "钢筋", "无", "0", "0", "一号库"}));
    QCOMPARE(cell(lines, 1, 0), QString("2"));
    QCOMPARE(cell(lines, 1, 6), QString("3.5"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void BulkReceiptReviewTest::opinionLength_data()
{
    QTest::addColumn<QString>("opinion");
    QTest::addColumn<bool>("passes");
    QTest::newRow("200 characters") << QString(200, QChar(0x540C)) << true;
    // U+20000 takes two UTF-16 units, so this QString has a size of 400 yet holds 200 characters.
    // A limit measured with size() would refuse it.
    QTest::newRow("200 characters beyond the basic plane") << QString::fromUcs4(U"\U00020000").repeated(200) << true;
    QTest::newRow("201 characters") << QString(201, QChar(0x540C)) << false;
}

// The opinion is checked in characters before anything is written: a longer
// one names the field and the receipt stays shown and pending.
void BulkReceiptReviewTest::opinionLength()
{
    QFETCH(QString, opinion);
    QFETCH(bool, passes);
    TestDb t;
    addReviewedSite(t.db());
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    const QString number = savePaidReceipt(t.db(), user("000001", "张三", {}));
    ScriptedPrompter prompter;
    ReviewWindowOnScreen window(t.db(), prompter, reviewer);
    clickListed(window, 0, 0);
    typeDecision(window, "通过");
    pasteOpinion(window, opinion);
    prompter.expectInform(passes ? review::kReviewed : BulkReceiptReview::opinionTooLong());
    press(window, "审核");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const platform::Rows rows = t->query("SELECT DISTINCT 审核状态, 审核意见 FROM 材料入库表 WHERE 编号 = ?", {number});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(platform::textOf(rows.value(0, "审核状态")), QString(passes ? "通过" : "未审核"));
    // Reading the opinion back whole shows that the column holds all 200 characters, the two-unit
    // ones included.
    if (passes)
        QCOMPARE(platform::textOf(rows.value(0, "审核意见")), opinion);
    else
        QCOMPARE(window.findChild<QLineEdit*>("Txt1")->text(), number);
}

void BulkReceiptReviewTest::printsTheReviewSheet_data()
{
    // An empty message means that a PDF is expected; otherwise the message is the reason why none
    // is written.
    QTest::addColumn<int>("list");       // the list the receipt is shown from; -1: none shown
    QTest::addColumn<QString>("message");

    QTest::newRow("passed: its review sheet") << 1 << QString();
    QTest::newRow("waiting: not before the pass") << 0 << "审核通过后方可打印！";
    QTest::newRow("nothing shown") << -1 << "没有查询的数据系统无法打印！";
}

// 打印 prints the review sheet of the stored receipt, its review included,
// never the receipt voucher.
void BulkReceiptReviewTest::printsTheReviewSheet()
{
    QFETCH(int, list);
    QFETCH(QString, message);
    ProgramShare share;
    TestDb t;
    addReviewedSite(t.db());
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    const common::Session maker = user("000001", "张三", {});
    // The first of two receipts is the one passFirstPending will take, so the pending list has to
    // show the earlier one first. The second stays waiting and serves the row that prints from
    // list 0.
    const QString passed = savePaidReceipt(t.db(), maker);
    savePaidReceipt(t.db(), maker);
    ScriptedPrompter prompter;
    ReviewWindowOnScreen window(t.db(), prompter, reviewer);
    prompter.expectInform(review::kReviewed);
    passFirstPending(window);
    QTemporaryDir folder;
    const QString pdf = folder.filePath("sheet.pdf");
    // Sends the print to a file in a temporary folder, so no printer is needed and the result can
    // be read back.
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    // With -1 nothing is clicked after the pass, so that case also depends on the pass having
    // cleared the receipt from the window.
    if (list >= 0)
        clickListed(window, list, 0);
    if (!message.isEmpty())
        prompter.expectInform(message);
    press(window, "打印");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(QFileInfo::exists(pdf), message.isEmpty());
    if (!message.isEmpty())
        return;
    // The table's suffix is the reviewer's person id; it holds two rows, one for each line of the
    // receipt.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM find000002").toInt(), 2);
    const QString text = pdfText(pdf);
    // The parts contain no blanks because pdfText removes them. 350.00 can only be the total, as
    // the lines are 100 and 250.
    for (const QString& part : {QString("大材入库审核单"), passed, QString("审核状态：通过"), QString("审核人：王五"),
                                QString("宏达建材"), QString("Φ12"), QString("350.00")})
        QVERIFY2(text.contains(part), qPrintable(part + " not in " + text));
}

// The passed receipt shown, the link to the server breaks: 打印 says why
// its sheet cannot be read, beside its own words.
void BulkReceiptReviewTest::reviewSheetUnreadWhileTheServerIsAwaySaysSo()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a server that goes away (BulkReceiptReviewTest_pg)");
    ProgramShare share;
    TestDb t;
    addReviewedSite(t.db());
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    savePaidReceipt(t.db(), user("000001", "张三", {}));
    // The window reads through the proxy while t keeps its direct connection, so only the window's
    // link breaks when the proxy goes down.
    PgProxy proxy(t.target().port);
    platform::Db through(proxy.target(t.target()));
    QVERIFY2(through.open(), qPrintable(through.lastError()));
    ScriptedPrompter prompter;
    ReviewWindowOnScreen window(through, prompter, reviewer);
    prompter.expectInform(review::kReviewed);
    passFirstPending(window);
    clickListed(window, 1, 0);
    // Cut after the receipt is shown, so the lists and the receipt are already loaded and the
    // failure falls on the reading done for the print.
    proxy.goDown();
    prompter.expectInform(review::kPrintDataError + common::kServerLinkBroken);
    press(window, "打印");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'/')));
}

// At 1440×900 both lists show every column whole: each column as wide as
// its heading and cells, the list as wide as its columns.
void BulkReceiptReviewTest::listsAreNotClipped()
{
    TestDb t;
    addReviewedSite(t.db());
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    const common::Session maker = user("000001", "张三", {});
    // Two receipts, so that one in each list remains after a single pass and both lists have cells
    // to measure.
    savePaidReceipt(t.db(), maker);
    savePaidReceipt(t.db(), maker);
    ScriptedPrompter prompter;
    ReviewWindowOnScreen window(t.db(), prompter, reviewer);
    prompter.expectInform(review::kReviewed);
    passFirstPending(window);
    QVERIFY(window.width() <= 1440 && window.height() <= 900);
    for (int i = 0; i < 2; ++i) {
        clickListed(window, i, 0);
        auto* list = window.findChild<QTableWidget*>(QStringLiteral("MSF%1").arg(i));
        QCOMPARE(list->rowCount(), 1);
        for (int c = 0; c < list->columnCount(); ++c) {
            // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, hence
            // the cast; the call is virtual and still reaches the table's own version.
            const int needed = qMax(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c),
                                    list->horizontalHeader()->sectionSizeHint(c));
            QVERIFY2(list->columnWidth(c) >= needed,
                     qPrintable(QString("MSF%1 column %2: %3 < %4").arg(i).arg(c).arg(list->columnWidth(c)).arg(needed)));
        }
        // A maximum of 0 means there is nothing to scroll sideways: the columns together fit in
        // the list.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    }
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Each page's note in the window's own words, as the user sees it on the
// page he opened.
void BulkReceiptReviewTest::eachListSaysWhatItHolds()
{
    TestDb t;
    const common::Session reviewer = user("000002", "王五", {materials::kReceiptReviewFunction});
    ScriptedPrompter prompter;
    ReviewWindowOnScreen window(t.db(), prompter, reviewer);
    QTabBar* tabs = window.findChild<QTabWidget*>("SSTab")->tabBar();
    const QString notes[2] = {"注：待审核显示本用户有权限审核的单据", "注：已审核显示由本用户所审核的的单据"};
    for (int page = 0; page < 2; ++page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        // The labels are Label30 and Label31, numbered like the pages. isVisible holds only while
        // the label's page is the open one, so the tab is clicked first.
        auto* note = window.findChild<QLabel*>(QStringLiteral("Label3%1").arg(page));
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), notes[page]);
    }
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The moc include that follows is needed because a class with Q_OBJECT is declared in a .cpp file:
// its generated code has to be compiled together with it.
QUARROW_TEST(BulkReceiptReviewTest)
#include "bulk_receipt_review_test.moc"
