/*
 * Drives the receipts and other-expense registers, and one review window, by simulated keys and
 * clicks, then checks the result in the widgets, in the database and in the printed PDF. A test
 * builds a Program, which ties a seeded database, a session and a scripted prompter to a window
 * made by the registry. The messages, questions and dialogs a step should raise are queued on the
 * prompter before the click that raises them, and done() afterwards tells whether they came.
 * Documents that have to exist beforehand are stored through the money_fixtures helpers instead of
 * the screen.
 */
#include "finance/money_document_window.h"
#include "finance/money_document_store.h"
#include "platform/widget_prompter.h"

#include "common/fund_ledger.h"
#include "common/names.h"
#include "common/number_format.h"
#include "dialogs/caller_window.h"
#include "finance/finance_windows.h"
#include "money_document_fixtures.h"
#include "report_output.h"
#include "review/reopen_handlers.h"
#include "review/review_service.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using finance::MoneyDocumentWindow;
using namespace driving;
namespace mx = money_fixtures;

namespace money_window_helpers {

// Member order matters here: context is built from session, the database and prompter, so these
// are declared before it, and created comes last so that the window is destroyed before everything
// it works with.
struct Program {
    // The session is filled in before the window is created, so the window opens for the maker.
    // created stays null when the registry's widget is not a MoneyDocumentWindow, because
    // qobject_cast then gives null.
    explicit Program(const QString& window)
    {
        session = mx::maker();
        finance::registerFinanceWindows(registry);
        created.reset(qobject_cast<MoneyDocumentWindow*>(registry.create(window, context)));
    }
    // Kept apart from the constructor so that a test can store documents or change the review
    // level before the window appears.
    void show()
    {
        created->show();
        if (!QTest::qWaitForWindowExposed(created.get()))
            qWarning("window not shown");
        // Keyboard focus belongs to the active window: without this QApplication::focusWidget()
        // may be null, and the check on where the focus went after a refused save would fail.
        QApplication::setActiveWindow(created.get());
    }

    TestDb t{TestDb::Content::Seeded};
    common::Session session;
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<MoneyDocumentWindow> created;
};

// The query dialog as it opens: today in both dates, 查询.
int queryToday(QDialog& query)
{
    // Runs as the callback of expectDialog, while the click on 查找 is still waiting for its dialog.
    // The returned Accepted stands for the dialog's result.
    showDialog(query);
    click(query, "cmd10");
    return int(QDialog::Accepted);
}

// The row needs an item in column 1, since its rectangle gives the point to click. That rectangle
// is in viewport coordinates, so the events go to the viewport and not to the table itself. A
// plain click comes first, as it does with a real mouse.
void doubleClickRow(QTableWidget* grid, int row)
{
    const QPoint at = grid->visualItemRect(grid->item(row, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// Text for a failed QVERIFY2: what the prompter still waits for, then what it was asked so far, so
// that a missing message can be told from a different one.
QString steps(const ScriptedPrompter& prompter)
{
    return prompter.pending() + prompter.transcript().join(u'\n');
}

} // namespace money_window_helpers

using namespace money_window_helpers;

// The slots don't depend on one another or on their order, as a Program with its own TestDb is
// built in each test. A slot ending in _data is no test: Qt Test calls it to get the rows for the
// test of the same name, which runs once per row.
class MoneyDocumentWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 添加 → fields → 保存 → 查找 → double-click → 打印, by keys and clicks.
    void receiptWalk()
    {
        ProgramShare share;
        Program p(names::window::kReceipts);
        QVERIFY(p.created);
        p.show();
        MoneyDocumentWindow& window = *p.created;
        clickTool(window, "添加");
        const QString number = child<QLineEdit>(window, "Txt0")->text();
        // The date in the number is the database server's, not this machine's: on 5 March 2024 the
        // number would start with SK240305. The rest of the number is left open.
        QVERIFY(number.startsWith(QStringLiteral("SK") + p.t->serverToday().toString(QStringLiteral("yyMMdd"))));
        QCOMPARE(child<QLineEdit>(window, "TxtZDR")->text(), QStringLiteral("张三"));
        // Queued before the typing, because the message comes up at the letter itself, in the
        // middle of the text. The "a" is dropped and the keys after it still arrive, so 25a0.5
        // ends as 250.5.
        p.prompter.expectInform(MoneyDocumentWindow::kDigitsOnly);
        typeText(window, "Txt2", QStringLiteral("25a0.5"));
        QCOMPARE(child<QLineEdit>(window, "Txt2")->text(), QStringLiteral("250.5"));
        type(window, "Cmb", mx::kSite);
        type(window, "cmbxm", QStringLiteral("工程付款"));
        type(window, "CmbSkFs", QStringLiteral("现金"));
        // The print question is answered with no, so the receipt is stored but not printed yet;
        // printing is tried further down from the reopened document.
        p.prompter.expectAsk(QStringLiteral("是否打印收款单"), false);
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(steps(p.prompter)));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 金额 FROM 入帐表 WHERE 编号 = ?"), {number}).toDouble(), 250.5);

        // The callback has to be in place before 查找 is clicked, since the click doesn't return
        // until the dialog has been answered.
        p.prompter.expectDialog(names::window::kQueryConditions, queryToday);
        clickTool(window, "查找");
        QVERIFY2(p.prompter.done(), qPrintable(steps(p.prompter)));
        auto* list = child<QTableWidget>(window, "MSH");
        QCOMPARE(list->rowCount(), 1);
        QVERIFY(child<QWidget>(window, "Pic11")->isVisible());
        doubleClickRow(list, 0);
        // The same number shows that the double-click loaded the stored receipt back into the
        // fields.
        QCOMPARE(child<QLineEdit>(window, "Txt0")->text(), number);
        QVERIFY(toolEnabled(window, "打印"));
        QVERIFY(toolEnabled(window, "保存"));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("skd.pdf"));
        // Sends the voucher to a file, so the test needs no printer and can read the text back.
        window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        clickTool(window, "打印");
        QVERIFY2(p.prompter.done(), qPrintable(steps(p.prompter)));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(number), qPrintable(text));
        // The amount typed as 250.5 is printed with two decimals.
        QVERIFY2(text.contains(QStringLiteral("250.50")), qPrintable(text));
    }

    void voucherThatCannotBeFilledSaysSo_data()
    {
        // The table travels with the window name because the two kinds are stored in different
        // tables, and the test has to take away the one its window reads.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::newRow("receipt") << names::window::kReceipts << QStringLiteral("入帐表");
        QTest::newRow("other expense") << names::window::kOtherExpenses << QStringLiteral("其它支出表");
    }

    // 打印 reads the stored document again: when that read fails (its table
    // gone since it was shown) the voucher says "打印数据出错！" and prints
    // nothing.
    void voucherThatCannotBeFilledSaysSo()
    {
        QFETCH(QString, window);
        QFETCH(QString, table);
        Program p(window);
        // The choice knows two windows: a name other than kReceipts is taken as other expense, so
        // a row for a third kind needs a change here too.
        const finance::MoneyDocumentKind& k =
            window == names::window::kReceipts ? finance::receiptKind() : finance::otherExpenseKind();
        finance::MoneyDocument d = mx::document(k);
        // queryToday leaves both dates of the query at today, so a document with another date
        // would not be listed.
        d.date = p.t->serverToday();
        const QString number = mx::saveNew(p.t.db(), p.session, k, d);
        QVERIFY(!number.isEmpty());
        p.show();
        MoneyDocumentWindow& register_ = *p.created;
        p.prompter.expectDialog(names::window::kQueryConditions, queryToday);
        clickTool(register_, "查找");
        doubleClickRow(child<QTableWidget>(register_, "MSH"), 0);
        QCOMPARE(child<QLineEdit>(register_, "Txt0")->text(), number);
        QVERIFY(toolEnabled(register_, "打印"));

        // Renamed only after the document is on screen: done earlier, the query and the
        // double-click would already fail. The name goes in by arg() because SQL can't bind a
        // table name as a parameter.
        p.t->exec(QStringLiteral("ALTER TABLE %1 RENAME TO 已移走").arg(table));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
        register_.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        p.prompter.expectInform(QStringLiteral("打印数据出错！"));
        clickTool(register_, "打印");
        QVERIFY2(p.prompter.done(), qPrintable(steps(p.prompter)));
        // The temporary directory is new, so a file here could only come from this print. Even an
        // empty voucher left behind would fail the test.
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // "1e5x" typed fast into 支出金额, the real message box up at the "e":
    // the box holds the keys as typed, whatever came in behind the message,
    // and 保存 refuses it naming the field; nothing is stored.
    void lettersInAnAmountAreNeverAnotherNumber()
    {
        // Real message boxes take the place of the scripted prompter, and therefore a second
        // window is made with its own context. It shares Program's database and session, while
        // Program's own window stays hidden. boxes is declared before window and so outlives it.
        platform::WidgetPrompter boxes;
        Program p(names::window::kOtherExpenses);
        app::WindowContext context{p.session, p.t.db(), boxes, nullptr};
        std::unique_ptr<MoneyDocumentWindow> window(
            qobject_cast<MoneyDocumentWindow*>(p.registry.create(names::window::kOtherExpenses, context)));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        clickTool(*window, "添加");
        type(*window, "Cmb", mx::kSite);
        type(*window, "cmbxm", QStringLiteral("办公费"));
        type(*window, "CmbFkFs", QStringLiteral("现金"));
        QStringList told;
        QTimer answer;
        // A modal box holds up the code that raised it, keyClicks below included, so it has to be
        // answered from a timer that fires inside the box's event loop. Ticks without a box do
        // nothing. The first box gets "5x" before Return, as from someone typing on without
        // looking; later boxes get Return alone.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            told << box->text();
            QWidget* keys = box->focusWidget() ? box->focusWidget() : box;
            if (told.size() == 1)
                QTest::keyClicks(keys, QStringLiteral("5x"));
            QTest::keyClick(keys, Qt::Key_Return);
        });
        answer.start(20);
        auto* amount = child<QLineEdit>(*window, "Txt2");
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("1e"));
        // "1" and "e" were typed into the field, "5x" into the box. If letters were silently
        // dropped, the text would become 15, an amount nobody entered.
        QCOMPARE(amount->text(), QStringLiteral("1e5x"));
        // One message for the whole burst: the "x" that came in behind the box doesn't raise a
        // second one.
        QCOMPARE(told, QStringList{MoneyDocumentWindow::kDigitsOnly});
        // The timer must still be running here, since 保存 opens a box of its own that would
        // otherwise wait for ever. It is stopped once the save has returned.
        clickTool(*window, "保存");
        answer.stop();
        // The count is checked first because at(1) needs two entries; a failed QCOMPARE leaves the
        // function before reaching it.
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.at(1), finance::MoneyDocumentStore::kBadAmount.arg(QStringLiteral("支出金额")));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 其它支出表")).toInt(), 0);
    }

    // Money typed to a tenth of a fen is kept in cents, in the document and
    // in the journal alike, as the screens show it, and the amount shows so
    // while the print is offered; below a cent nothing is paid and the
    // amount is refused.
    void anAmountIsKeptInCents_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");   // 0: refused
        // The third decimal decides: 300.456 goes up to 300.46, 3884.544 down to 3884.54, and
        // 0.004 comes to 0.00, which is no amount to pay.
        QTest::newRow("a tenth of a fen up") << "300.456" << 300.46;
        QTest::newRow("a tenth of a fen down") << "3884.544" << 3884.54;
        QTest::newRow("cents as typed") << "1100.46" << 1100.46;
        QTest::newRow("below a cent") << "0.004" << 0.0;
    }
    void anAmountIsKeptInCents()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        Program p(names::window::kOtherExpenses);
        p.show();
        MoneyDocumentWindow& window = *p.created;
        clickTool(window, "添加");
        typeText(window, "Txt2", typed);
        type(window, "Cmb", mx::kSite);
        type(window, "cmbxm", QStringLiteral("办公费"));
        type(window, "CmbFkFs", QStringLiteral("现金"));
        // Filled by the callback while the print question is up, so it holds what the field shows
        // at that moment and not after the save has ended. If the question never came it would
        // stay empty and fail the comparison below.
        QString shownWhileAsked;
        // The exact comparison with 0 is sound because the refused row hands over the literal 0.0,
        // not a computed value.
        if (stored == 0)
            p.prompter.expectInform(finance::MoneyDocumentStore::kBadAmount.arg(QStringLiteral("支出金额")));
        else
            p.prompter.expectAsk(QStringLiteral("是否打印"), false,
                                 [&] { shownWhileAsked = child<QLineEdit>(window, "Txt2")->text(); });
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(steps(p.prompter)));
        if (stored == 0) {
            QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 其它支出表")).toInt(), 0);
            return;
        }
        QCOMPARE(shownWhileAsked, common::plainNumber(stored));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 费用 FROM 其它支出表")).toDouble(), stored);
        // Money going out stands in the journal's credit column. Reading it without a WHERE works
        // because this save is the one entry in the table.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 贷方金额 FROM 资金流水表")).toDouble(), stored);
    }

    // An expense by cheque or transfer names its bank and account, or no
    // journal would show it: 保存 says so, the focus goes to 银行, nothing
    // is stored.
    void bankWayWithoutAccountIsRefused_data()
    {
        QTest::addColumn<QString>("way");
        // Both rows are ways of paying through a bank; cash, used by the other tests, is saved
        // without bank or account.
        QTest::newRow("cheque") << "支票";
        QTest::newRow("transfer") << "网银";
    }
    void bankWayWithoutAccountIsRefused()
    {
        QFETCH(QString, way);
        Program p(names::window::kOtherExpenses);
        p.show();
        MoneyDocumentWindow& window = *p.created;
        clickTool(window, "添加");
        typeText(window, "Txt2", QStringLiteral("1000"));
        type(window, "Cmb", mx::kSite);
        type(window, "cmbxm", QStringLiteral("办公费"));
        type(window, "CmbFkFs", way);
        p.prompter.expectInform(common::kNoBankForBankWay);
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(steps(p.prompter)));
        // Depends on show() having made the window active, as focusWidget() looks at the active
        // window.
        QCOMPARE(QApplication::focusWidget(), child<QComboBox>(window, "CmbBank"));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 其它支出表")).toInt(), 0);
        // The journal is counted as well as the document table, so a save that wrote one of the
        // two before refusing would be caught.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 0);
    }

    // A receipt waiting for review prints nothing and its maker's toolbar
    // follows the store; "现金" greys the bank fields.
    void waitingReceiptAndCashRule()
    {
        Program p(names::window::kReceipts);
        // Set before the receipt is saved, so that the save leaves it waiting instead of taking
        // effect at once.
        mx::setLevel(p.t.db(), finance::receiptKind(), 1);
        p.show();
        MoneyDocumentWindow& window = *p.created;
        clickTool(window, "添加");
        typeText(window, "Txt2", QStringLiteral("80"));
        type(window, "Cmb", mx::kSite);
        type(window, "cmbxm", QStringLiteral("废品清理"));
        auto* way = child<QComboBox>(window, "CmbSkFs");
        way->setFocus();
        // Going down and up again makes a real change of the combo's index that ends on 现金, even
        // if 现金 was already the current entry.
        QTest::keyClick(way, Qt::Key_Down);
        QTest::keyClick(way, Qt::Key_Up);   // back to 现金, chosen from the list
        QCOMPARE(way->currentText(), QStringLiteral("现金"));
        QVERIFY(!child<QWidget>(window, "CmbBank")->isEnabled());
        QVERIFY(!child<QWidget>(window, "CmdFind")->isEnabled());
        // With a review level set, the save ends in this notice. No print question is queued, in
        // contrast to receiptWalk.
        p.prompter.expectInform(finance::MoneyDocumentWindow::kWaitingNotice);
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(steps(p.prompter)));
        QVERIFY(!toolEnabled(window, "打印"));
        // Receipts keep this state in 审核状态2, other expenses in 审核状态; a query copied from one kind
        // to the other has to change the column as well.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 审核状态2 FROM 入帐表")).toString(), QStringLiteral("未审核"));
    }

    // The review centre's rejected queue reopens the register on the
    // document; its maker corrects it and it waits for review again.
    void rejectedQueueReopens()
    {
        Program p(names::window::kOtherExpenses);
        const finance::MoneyDocumentKind& k = finance::otherExpenseKind();
        // The level comes first, then the save, then the rejection: the document has to be waiting
        // at level 1 before a reviewer can reject it there.
        mx::setLevel(p.t.db(), k, 1);
        const QString number = mx::saveNew(p.t.db(), p.session, k, mx::document(k));
        // A different user from the maker in p.session, who stored the document and corrects it
        // below.
        const common::Session reviewer = mx::superuser();
        QVERIFY(finance::MoneyDocumentStore(p.t.db(), reviewer, k).review(number, 1, review::ReviewDecision::Reject, {}).ok);
        p.show();
        MoneyDocumentWindow& window = *p.created;
        dialogs::WidgetCallerWindow target(window);
        // The entry is looked up by the queue's title. prepareReopen works on the register through
        // target, so the list is filled without a query dialog.
        review::prepareReopen(*review::findReopen(QStringLiteral("其它支出审核未通过")), number, {}, p.t.db(), p.prompter,
                              target);
        auto* list = child<QTableWidget>(window, "MSH");
        QCOMPARE(list->rowCount(), 1);
        QVERIFY(child<QWidget>(window, "Picture2")->isVisible());
        doubleClickRow(list, 0);
        QCOMPARE(child<QLineEdit>(window, "TxtSh0")->text(), QStringLiteral("未通过"));
        // A rejected document can be changed and saved again, but not printed.
        QVERIFY(toolEnabled(window, "保存"));
        QVERIFY(!toolEnabled(window, "打印"));
        typeText(window, "Txt2", QStringLiteral("99"));
        p.prompter.expectInform(finance::MoneyDocumentWindow::kWaitingNotice);
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(steps(p.prompter)));
        // The correction takes the state from 未通过 back to 未审核, and the new amount replaces the old
        // one.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 审核状态 FROM 其它支出表")).toString(), QStringLiteral("未审核"));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 费用 FROM 其它支出表")).toDouble(), 99.0);
    }
    // 其它支出审核管理 from its registry row: a decision other than 通过 or
    // 未通过 is refused, a pass books the row and moves the document to the
    // passed list.
    void firstLevelReviewWindow()
    {
        Program p(names::window::kOtherExpenses);
        const finance::MoneyDocumentKind& k = finance::otherExpenseKind();
        mx::setLevel(p.t.db(), k, 1);
        const QString number = mx::saveNew(p.t.db(), p.session, k, mx::document(k));
        // The document was stored by the maker; from here on another user is at work. p.context
        // follows the change, which is why the reviewer recorded at the end is 李四.
        p.session = mx::otherUser();
        std::unique_ptr<QWidget> window(p.registry.create(names::window::kOtherExpenseReview1, p.context, {}));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        auto* pending = child<QTableWidget>(*window, "MSF0");
        QCOMPARE(pending->rowCount(), 1);
        QCOMPARE(cell(pending, 0, 3), QStringLiteral("办公费"));
        clickCell(pending, 0, 1);
        QCOMPARE(child<QLineEdit>(*window, "TxtFK1")->text(), number);
        QLineEdit* decision = child<QComboBox>(*window, "CmbSh")->lineEdit();
        decision->selectAll();
        // 未审核 is a proper state of a document but not a decision, so it tests the refusal better
        // than a random word. selectAll() comes first so that the typing replaces the old text
        // instead of adding to it.
        typeCommitted(decision, QStringLiteral("未审核"));
        p.prompter.expectInform(review::kUnknownDecision);
        clickTool(*window, "审核");
        QVERIFY2(p.prompter.done(), qPrintable(steps(p.prompter)));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 审核状态 FROM 其它支出表")).toString(), QStringLiteral("未审核"));
        decision->selectAll();
        typeCommitted(decision, QStringLiteral("通过"));
        p.prompter.expectInform(review::kReviewed);
        clickTool(*window, "审核");
        QVERIFY2(p.prompter.done(), qPrintable(steps(p.prompter)));
        // With the level at 1 a single pass finishes the review: the document leaves the pending
        // list and is booked in the same step.
        QCOMPARE(pending->rowCount(), 0);
        QCOMPARE(child<QTableWidget>(*window, "MSF1")->rowCount(), 1);
        const auto rows = common::ledgerRows(p.t.db(), number);
        QCOMPARE(int(rows.size()), 1);
        // The memo is put together from site, kind, subject and way of payment.
        QCOMPARE(rows[0].memo, QStringLiteral("一号工地:其它支出(办公费,现金)"));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 审核人 FROM 其它支出表")).toString(), QStringLiteral("李四"));
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in a .cpp file; without it
// the meta-object code would be missing at link time.
QUARROW_TEST(MoneyDocumentWindowTest)
#include "money_document_window_test.moc"
