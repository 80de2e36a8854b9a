/*
 * Drives the loan and repayment windows, and two of their review windows, with real clicks and
 * keys against a seeded test database. Every test builds its own LoanProgram, which owns the
 * database, session, scripted prompter and window registry that the windows work with. A dialog or
 * message has to be queued on the prompter before the click that raises it, and `done()` then
 * shows that the queue was used up. Outcomes are read twice where it matters: from the widgets the
 * user sees, and from the document, ledger and employee tables.
 */
#include "finance/loan_window.h"
#include "employees/employee_accounts.h"

#include "common/fund_ledger.h"
#include "common/messages.h"
#include "common/names.h"
#include "dialogs/caller_window.h"
#include "finance/finance_windows.h"
#include "loan_fixtures.h"
#include "report_output.h"
#include "review/reopen_handlers.h"
#include "ui/report_frame.h"
#include "review/review_service.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using finance::LoanWindow;
using namespace driving;
namespace lx = loan_fixtures;

namespace loan_window_helpers {

// One running program per test. Members initialise in the order they are declared, so the
// database, session and prompter must stay above the context, whose initialiser uses them.
struct LoanProgram {
    // The session, the fixture people and the window registrations must all be in place before the
    // registry builds the window. If the registry yields something other than a LoanWindow, the
    // cast leaves `created` null, and `show()` needs it non-null.
    explicit LoanProgram(const QString& window)
    {
        session = lx::maker();
        lx::addSitesAndPeople(t.db());
        finance::registerFinanceWindows(registry);
        created.reset(qobject_cast<LoanWindow*>(registry.create(window, context)));
    }
    // Waits for exposure and activates the window, since the tests go on to send mouse and key
    // events and check focus. A window that is not exposed in time only logs a warning; the test
    // itself carries on.
    void show()
    {
        created->show();
        if (!QTest::qWaitForWindowExposed(created.get()))
            qWarning("window not shown");
        QApplication::setActiveWindow(created.get());
    }
    // The site picker: ticks the first site and confirms.
    void expectSitePick()
    {
        prompter.expectDialog(names::window::kCheckList, [](QDialog& dialog) {
            showDialog(dialog);
            QAbstractItemModel* model = child<QTableView>(dialog, "List")->model();
            // The tick is set through the model's check-state role, not by a click, so it does not
            // depend on where the box is drawn. Row 0 is the site the tests later expect as
            // `lx::kSite`.
            model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
            click(dialog, "Cmd0");
            return int(QDialog::Accepted);
        });
    }
    void expectPaper(const QString& option)
    {
        // The option is captured by value because the handler runs after this function has
        // returned, when the reference parameter may no longer be valid.
        prompter.expectDialog(names::window::kPaperChoice, [option](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QRadioButton*>(option), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
    }

    TestDb t{TestDb::Content::Seeded};
    common::Session session;
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // Declared last so that it is destroyed first: the window goes while the registry, prompter
    // and database still exist.
    std::unique_ptr<LoanWindow> created;
};

// Opens a listed document the way a user does. The row must exist and have an item in column 1,
// whose centre is the point clicked. `visualItemRect` gives viewport coordinates, so the events go
// to the viewport and not to the grid. Pending events are processed before returning, so that
// queued reactions have run when the caller checks the fields.
void doubleClickListed(QTableWidget* grid, int row)
{
    const QPoint at = grid->visualItemRect(grid->item(row, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// Failure text for the `done()` checks: what the prompter still waits for, followed by its
// transcript, one entry per line.
QString loanSteps(const ScriptedPrompter& prompter)
{
    return prompter.pending() + prompter.transcript().join(u'\n');
}

} // namespace loan_window_helpers

using namespace loan_window_helpers;

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in `_data`. Each row builds a new LoanProgram, so no test relies on another having run.
class LoanWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 添加 → site picker → category, department, employee, amount → 保存 →
    // 查找 → 查询 → double-click, by keys and clicks.
    void repaymentWalk()
    {
        LoanProgram p(names::window::kRepayments);
        QVERIFY(p.created);
        // The debt equals the amount repaid below, so 300 - 300 must leave exactly 0.
        lx::owes(p.t.db(), 300);
        p.show();
        LoanWindow& window = *p.created;
        p.expectSitePick();
        clickTool(window, "添加");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        const QString number = text(window, "TxtJK0");
        // Only the prefix is fixed: HK and the date as yyMMdd, so 2 March 2025 gives HK250302. The
        // date is the server's, which may differ from that of the machine running the test.
        QVERIFY(number.startsWith(QStringLiteral("HK") + p.t->serverToday().toString(QStringLiteral("yyMMdd"))));
        QCOMPARE(text(window, "CmbJK4"), lx::kSite);
        QCOMPARE(text(window, "TxtJK4"), QStringLiteral("张三"));
        chooseInList(window, "CmbJK0", QStringLiteral("收入"));
        chooseInList(window, "CmbJK1", lx::kTrade);
        chooseInList(window, "CmbJK2", QStringLiteral("王五"));
        // Typing 3x00 raises the message once, for the x, which is then left out. The digits
        // around it stay, giving 300 and its capitals.
        p.prompter.expectInform(LoanWindow::kDigitsOnly);
        typeText(window, "TxtJK1", QStringLiteral("3x00"));
        QCOMPARE(text(window, "TxtJK1"), QStringLiteral("300"));
        QCOMPARE(text(window, "TxtJK2"), QStringLiteral("叁佰元整"));
        chooseInList(window, "CmbJK3", QStringLiteral("现金"));
        // The answer is no, so the save ends here and no voucher is printed.
        p.prompter.expectAsk(QStringLiteral("是否打印还款单"), false);
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        QCOMPARE(lx::debtOf(p.t.db()), 0.0);
        // The cast is there because QCOMPARE wants both sides of the same type, and a container's
        // `size()` need not be int.
        QCOMPARE(int(common::ledgerRows(p.t.db(), number).size()), 1);

        clickTool(window, "查找");
        // A date typed as the register takes it is a condition; one that
        // is none is said, not dropped.
        const QDate today = p.t->serverToday();
        // Tomorrow as the condition must leave out the repayment saved today, and the empty result
        // is announced as well as shown by an empty grid.
        typeText(window, "Txtfind0", today.addDays(1).toString(QStringLiteral("yyyy/M/d")));
        p.prompter.expectInform(LoanWindow::kNothingFound);
        click(window, "Button1");
        auto* list = child<QTableWidget>(window, "MSF");
        QCOMPARE(list->rowCount(), 0);
        // Not a calendar date even in a leap year, when February ends on the 29th, so it must
        // bring the format message and not a search without the condition.
        typeText(window, "Txtfind0", QStringLiteral("2024-02-30"));
        p.prompter.expectInform(common::ReportFrame::kDateFormatMessage);
        click(window, "Button1");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        typeText(window, "Txtfind0", today.toString(QStringLiteral("yyyy/M/d")));
        click(window, "Button1");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(cell(list, 0, 5), QStringLiteral("王五"));
        // The double-click loads the stored repayment back into the entry fields. No review level
        // was set here, so it can be both saved and printed, unlike the rejected one in
        // `rejectedQueueReopens`.
        doubleClickListed(list, 0);
        QCOMPARE(text(window, "TxtJK0"), number);
        QCOMPARE(text(window, "CmbJK0"), QStringLiteral("收入"));
        QCOMPARE(text(window, "TxtJK1"), QStringLiteral("300"));
        QVERIFY(toolEnabled(window, "保存"));
        QVERIFY(toolEnabled(window, "打印"));
    }

    // 王五 owes 2000: 还款管理 refuses a repayment of 2500 naming his debt,
    // keeps the entry with the amount in focus and stores nothing; all he
    // owes is then taken.
    void repaymentBeyondDebtIsRefused()
    {
        LoanProgram p(names::window::kRepayments);
        lx::owes(p.t.db(), 2000);
        p.show();
        LoanWindow& window = *p.created;
        p.expectSitePick();
        clickTool(window, "添加");
        chooseInList(window, "CmbJK0", QStringLiteral("收入"));
        chooseInList(window, "CmbJK1", lx::kTrade);
        chooseInList(window, "CmbJK2", QStringLiteral("王五"));
        typeText(window, "TxtJK1", QStringLiteral("2500"));
        chooseInList(window, "CmbJK3", QStringLiteral("现金"));
        // The arguments are the amount entered, the borrower with his number, and the debt. The
        // list offers his bare name, but the message adds the number.
        p.prompter.expectInform(employees::kBeyondDebt.arg(QStringLiteral("2500"), QStringLiteral("王五（E1）"),
                                                           QStringLiteral("2000")));
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        QCOMPARE(window.focusWidget(), child<QWidget>(window, "TxtJK1"));
        QCOMPARE(text(window, "TxtJK1"), QStringLiteral("2500"));
        QCOMPARE(lx::debtOf(p.t.db()), 2000.0);
        // Counts cannot be negative, so a sum of 0 proves that both the repayment table and the
        // ledger are empty.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 还款表")).toInt()
                     + p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(),
                 0);

        // Only the amount is retyped, which shows that the refusal kept the other fields. 2000
        // against a debt of 2000 is the limit case: it is accepted and leaves 0.
        typeText(window, "TxtJK1", QStringLiteral("2000"));
        p.prompter.expectAsk(QStringLiteral("是否打印还款单"), false);
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        QCOMPARE(lx::debtOf(p.t.db()), 0.0);
    }

    // The kind → borrower cascade: no site asks for it, 借入 names a party
    // typed freely, a department offers the employees the debt may charge.
    void loanKindCascade()
    {
        LoanProgram p(names::window::kLoans);
        p.show();
        LoanWindow& window = *p.created;
        // Cancelling the picker leaves the new entry without a site, which is the state the next
        // step needs.
        p.prompter.expectDialog(names::window::kCheckList, [](QDialog&) { return int(QDialog::Rejected); });
        clickTool(window, "添加");
        // Choosing a category without a site first brings the message and then the picker again,
        // so both are queued, in that order, before the choice.
        p.prompter.expectInform(LoanWindow::kChooseSite);
        p.expectSitePick();
        chooseInList(window, "CmbJK0", QStringLiteral("借入"));
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        QCOMPARE(text(window, "CmbJK4"), lx::kSite);
        auto* label = child<QLabel>(window, "Lab");
        // Chosen again now that a site is set, so that the label and the borrower list are checked
        // for this category.
        chooseInList(window, "CmbJK0", QStringLiteral("借入"));
        QCOMPARE(label->text(), QStringLiteral("借款对象"));
        // Nobody is offered for 借入, as the other party is typed and need not be an employee.
        QCOMPARE(child<QComboBox>(window, "CmbJK2")->count(), 0);
        auto* kind = child<QComboBox>(window, "CmbJK0");
        kind->setFocus();
        // 借出 stands directly above 借入, so one Up key reaches it. The label must follow a change by
        // keyboard just as it follows one by mouse.
        QTest::keyClick(kind, Qt::Key_Up);   // back to 借出, chosen by the keyboard
        QCOMPARE(kind->currentText(), QStringLiteral("借出"));
        QCOMPARE(label->text(), QStringLiteral("借款人"));
        chooseInList(window, "CmbJK1", lx::kTrade);
        auto* people = child<QComboBox>(window, "CmbJK2");
        QStringList offered;
        for (int i = 0; i < people->count(); ++i)
            offered << people->itemText(i);
        // Names that occur once at the site are offered without a number; `namesakeChosenByNumber`
        // covers the other case.
        QCOMPARE(offered, (QStringList{"王五", "赵六", "孙七"}));
        // 支票 without a bank is refused before any database work.
        chooseInList(window, "CmbJK2", QStringLiteral("赵六"));
        typeText(window, "TxtJK1", QStringLiteral("500.004"));
        chooseInList(window, "CmbJK3", QStringLiteral("支票"));
        p.prompter.expectInform(finance::MoneyDocumentStore::kNoBankAccount);
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 借款表")).toInt(), 0);
        auto* way = child<QComboBox>(window, "CmbJK3");
        way->setFocus();
        QTest::keyClick(way, Qt::Key_Up);   // back to 现金
        QCOMPARE(way->currentText(), QStringLiteral("现金"));
        // Cash needs no bank account, so going back to it must disable the bank box. The save
        // below then succeeds without one.
        QVERIFY(!child<QWidget>(window, "CmbJkBank")->isEnabled());
        // Typed past the fen, the loan is kept to the fen and shown so, with
        // its capitals, while its voucher is offered.
        QString shown;
        // The callback reads the fields while the question is open, because the entry is cleared
        // once the save is over. It writes to `shown` by reference, so that variable must outlive
        // the click on 保存. The typed 500.004 is cut to two decimals, 500.00, and shown as 500.
        p.prompter.expectAsk(QStringLiteral("是否打印借款单"), false,
                             [&] { shown = text(window, "TxtJK1") + u' ' + text(window, "TxtJK2"); });
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        QCOMPARE(shown, QStringLiteral("500 伍佰元整"));
        QCOMPARE(lx::debtOf(p.t.db(), QStringLiteral("赵六")), 500.0);
    }

    // A loan saved with a field left empty is told which, and that field
    // takes the focus; nothing is stored.
    void anEmptyFieldIsToldByItsName_data()
    {
        // Holds a widget's object name, which serves twice: to skip filling that field and to find
        // it again for the focus check.
        QTest::addColumn<QString>("empty");   // the field left so
        QTest::addColumn<QString>("caption");
        QTest::newRow("amount") << "TxtJK1" << "借款金额";
        QTest::newRow("way") << "CmbJK3" << "借款方式";
        // This caption belongs to 借出, the category chosen in the test; under 借入 the same field is
        // labelled 借款对象.
        QTest::newRow("borrower") << "CmbJK2" << "借款人";
    }
    void anEmptyFieldIsToldByItsName()
    {
        QFETCH(QString, empty);
        QFETCH(QString, caption);
        LoanProgram p(names::window::kLoans);
        p.show();
        LoanWindow& window = *p.created;
        p.expectSitePick();
        clickTool(window, "添加");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        chooseInList(window, "CmbJK0", QStringLiteral("借出"));
        chooseInList(window, "CmbJK1", lx::kTrade);
        // Of the three conditions here exactly one fails per row, so a single field is left empty
        // and the message can only be about that one.
        if (empty != QStringLiteral("CmbJK2"))
            chooseInList(window, "CmbJK2", QStringLiteral("赵六"));
        if (empty != QStringLiteral("TxtJK1"))
            typeText(window, "TxtJK1", QStringLiteral("500"));
        if (empty != QStringLiteral("CmbJK3"))
            chooseInList(window, "CmbJK3", QStringLiteral("现金"));
        p.prompter.expectInform(common::emptyFieldMessage(caption));
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        QWidget* field = child<QWidget>(window, empty.toUtf8().constData());
        // An editable combo box passes the focus to the line edit inside it, so a focused child
        // counts as the field having the focus.
        QVERIFY(window.focusWidget() == field || field->isAncestorOf(window.focusWidget()));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 借款表")).toInt(), 0);
    }

    // Two carpenters 王五 at the site: 借款管理 and 还款管理 offer each by
    // his number, and the one chosen is the one the document names and
    // whose debt it moves; his namesake's stays.
    void namesakeChosenByNumber_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("voucher");
        // The amount is 300 in both rows: a loan takes the debt from 0 to 300, a repayment from
        // 300 to 0.
        QTest::addColumn<double>("owed");   // E4's before
        QTest::addColumn<double>("debt");
        QTest::newRow("借款管理") << names::window::kLoans << "借出" << "是否打印借款单" << 0.0 << 300.0;
        QTest::newRow("还款管理") << names::window::kRepayments << "收入" << "是否打印还款单" << 300.0 << 0.0;
    }
    void namesakeChosenByNumber()
    {
        QFETCH(QString, window);
        QFETCH(QString, category);
        QFETCH(QString, voucher);
        QFETCH(double, owed);
        QFETCH(double, debt);
        LoanProgram p(window);
        // Added after the window was built but before a department is chosen. The list checked
        // below includes E4, so it has to be read at the time of the choice.
        p.t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES ('E4', '王五', ?, ?, ?)",
                  {lx::kTrade, lx::kSite, owed});
        p.show();
        LoanWindow& w = *p.created;
        p.expectSitePick();
        clickTool(w, "添加");
        chooseInList(w, "CmbJK0", category);
        chooseInList(w, "CmbJK1", lx::kTrade);
        auto* people = child<QComboBox>(w, "CmbJK2");
        QStringList offered;
        for (int i = 0; i < people->count(); ++i)
            offered << people->itemText(i);
        // Only the shared name carries a number; the others stay bare.
        QCOMPARE(offered, (QStringList{"王五（E1）", "赵六", "孙七", "王五（E4）"}));
        chooseInList(w, "CmbJK2", QStringLiteral("王五（E4）"));
        typeText(w, "TxtJK1", QStringLiteral("300"));
        chooseInList(w, "CmbJK3", QStringLiteral("现金"));
        p.prompter.expectAsk(voucher, false);
        clickTool(w, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        // A table name cannot be a bound parameter, so one of two fixed names is put into the SQL
        // text. The test saves a single document, so the query has one row to return.
        const QString table = window == names::window::kLoans ? QStringLiteral("借款表") : QStringLiteral("还款表");
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 员工编号 FROM %1").arg(table)).toString(), QStringLiteral("E4"));
        QCOMPARE(p.t->scalar("SELECT 欠款金额 FROM 员工表 WHERE 编号 = 'E4'").toDouble(), debt);
        // E1 must still owe 0: matching by name instead of number would have moved his debt too.
        QCOMPARE(p.t->scalar("SELECT 欠款金额 FROM 员工表 WHERE 编号 = 'E1'").toDouble(), 0.0);
    }

    // The voucher offered after a save fails to print: the loan stays saved
    // and the window says the print failed, not the save.
    void printFailureKeepsTheSave()
    {
        // Declared before the program, so it is destroyed after the window. Both tests that print
        // hold one.
        ProgramShare share;
        LoanProgram p(names::window::kLoans);
        p.show();
        LoanWindow& window = *p.created;
        // The folder does not exist, so the PDF cannot be created and printing fails after the
        // loan has been stored.
        window.setPrintOutput({common::ReportOutput::Kind::Pdf, QStringLiteral("/nonexistent/folder/jkd.pdf")});
        p.expectSitePick();
        clickTool(window, "添加");
        chooseInList(window, "CmbJK0", QStringLiteral("借入"));
        // Typed freely instead of chosen, because 借入 offers no list.
        type(window, "CmbJK2", QStringLiteral("城建公司"));
        typeText(window, "TxtJK1", QStringLiteral("200"));
        chooseInList(window, "CmbJK3", QStringLiteral("现金"));
        // The yes leads to the print attempt and then to the failure message, in that order. No
        // paper choice is queued here, unlike for the 打印 button in `voucherText`.
        p.prompter.expectAsk(QStringLiteral("是否打印借款单"), true).expectInform(common::kPrintFailed);
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 借款人 FROM 借款表")).toString(), QStringLiteral("城建公司"));
        // The loan's number is looked up in the table because the window has already cleared its
        // own field, as the last check confirms.
        QCOMPARE(int(common::ledgerRows(p.t.db(), p.t->scalar(QStringLiteral("SELECT 编号 FROM 借款表")).toString()).size()), 1);
        QVERIFY(toolEnabled(window, "添加"));
        QCOMPARE(text(window, "TxtJK0"), QString());
    }

    // The vouchers on both papers, from the stored effective document.
    void voucherText_data()
    {
        // 0 is a loan, 1 a repayment; the paper column names the radio button to click in the
        // paper dialog.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("paper");
        QTest::newRow("jkd") << 0 << "Opt0";
        QTest::newRow("jkd(zs)") << 0 << "Opt1";
        QTest::newRow("hkd") << 1 << "Opt0";
        QTest::newRow("hkd(zs)") << 1 << "Opt1";
    }
    void voucherText()
    {
        QFETCH(int, kind);
        QFETCH(QString, paper);
        ProgramShare share;
        LoanProgram p(kind == 0 ? names::window::kLoans : names::window::kRepayments);
        const finance::MoneyDocumentKind& k = lx::kindOf(kind);
        // Covers the repayment rows: 1250.5 can only be repaid if at least that much is owed.
        lx::owes(p.t.db(), 1250.5);
        const QString number = lx::saveNew(p.t.db(), p.session, k, lx::document(k, QStringLiteral("1250.5")));
        p.show();
        LoanWindow& window = *p.created;
        // Searches without typing a condition, so that the stored document is listed and can be
        // opened.
        clickTool(window, "查找");
        click(window, "Button1");
        doubleClickListed(child<QTableWidget>(window, "MSF"), 0);
        // The folder and its PDF vanish at the end of the test, so the text has to be read before
        // then.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
        window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        p.expectPaper(paper);
        clickTool(window, "打印");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        const QString printed = pdfText(pdf);
        // The stored 1250.5 is printed with a thousands separator and two decimals, while the
        // capitals spell the fraction digit by digit after 点. On failure the whole printed text is
        // shown.
        for (const QString& expected : {number, QStringLiteral("王五"), QStringLiteral("1,250.50"),
                                        QStringLiteral("壹仟贰佰伍拾点伍元整")})
            QVERIFY2(printed.contains(expected), qPrintable(expected + u'\n' + printed));
    }

    // The review centre's rejected queue reopens the register on the
    // repayment; its maker corrects it and it waits for review again.
    void rejectedQueueReopens()
    {
        LoanProgram p(names::window::kRepayments);
        const finance::MoneyDocumentKind& k = finance::repaymentKind();
        // The level must be set before the save: it makes the new repayment wait for review
        // instead of taking effect at once.
        lx::setLevel(p.t.db(), k, 1);
        const QString number = lx::saveNew(p.t.db(), p.session, k, lx::document(k));
        const common::Session reviewer = lx::superuser();
        QVERIFY(finance::MoneyDocumentStore(p.t.db(), reviewer, k).review(number, 1, review::ReviewDecision::Reject, {}).ok);
        p.show();
        LoanWindow& window = *p.created;
        dialogs::WidgetCallerWindow target(window);
        // The queue's title is the lookup key, and the result is dereferenced straight away, so
        // the text must match a registered handler exactly.
        review::prepareReopen(*review::findReopen(QStringLiteral("还款审核未通过")), number, {}, p.t.db(), p.prompter,
                              target);
        auto* list = child<QTableWidget>(window, "MSF");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(cell(list, 0, 5), QStringLiteral("王五"));
        doubleClickListed(list, 0);
        QCOMPARE(text(window, "TxtSh0"), QStringLiteral("未通过"));
        // A rejected document may be corrected but not printed.
        QVERIFY(toolEnabled(window, "保存"));
        QVERIFY(!toolEnabled(window, "打印"));
        typeText(window, "TxtJK1", QStringLiteral("99"));
        // Saving puts the repayment back in the queue, so this notice comes in place of the print
        // question. The borrower owes nothing in this test, yet 99 is stored: a waiting repayment
        // is not yet set against the debt.
        p.prompter.expectInform(QStringLiteral("请审核通过后，再进行打印！"));
        clickTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 审核状态 FROM 还款表")).toString(), QStringLiteral("未审核"));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 还款金额 FROM 还款表")).toDouble(), 99.0);
    }

    // A repayment of 2000 waits at level 1; he repaid 500 meanwhile. FrmHkSh1
    // refuses its pass naming what he owes now, and it keeps waiting.
    void repaymentPassedBeyondDebtIsRefused()
    {
        LoanProgram p(names::window::kRepayments);
        const finance::MoneyDocumentKind& k = finance::repaymentKind();
        lx::owes(p.t.db(), 2000);
        lx::setLevel(p.t.db(), k, 1);
        const QString number = lx::saveNew(p.t.db(), p.session, k, lx::document(k, QStringLiteral("2000")));
        // Back to level 0 so that the repayment of 500 takes effect at once: 2000 - 500 = 1500.
        // The first one, saved under level 1, goes on waiting.
        lx::setLevel(p.t.db(), k, 0);
        QVERIFY(!lx::saveNew(p.t.db(), p.session, k, lx::document(k, QStringLiteral("500"))).isEmpty());
        // Switched before the review window is created, so that the review is done by someone
        // other than the maker.
        p.session = lx::otherUser();
        std::unique_ptr<QWidget> window(p.registry.create(names::window::kRepaymentReview1, p.context, {}));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        clickCell(child<QTableWidget>(*window, "MSF0"), 0, 1);
        QCOMPARE(child<QLineEdit>(*window, "TxtJK0")->text(), number);
        QLineEdit* decision = child<QComboBox>(*window, "CmbSh")->lineEdit();
        // The box is editable, so its text is selected first and the typing replaces it instead of
        // adding to it.
        decision->selectAll();
        typeCommitted(decision, QStringLiteral("通过"));
        p.prompter.expectInform(employees::kBeyondDebt.arg(QStringLiteral("2000"), QStringLiteral("王五（E1）"),
                                                           QStringLiteral("1500")));
        clickTool(*window, "审核");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        // Refusing the pass must leave all three as they were: the debt at 1500, the status
        // waiting, and no ledger row for this number.
        QCOMPARE(lx::debtOf(p.t.db()), 1500.0);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 审核状态 FROM 还款表 WHERE 编号 = ?"), {number}).toString(),
                 QStringLiteral("未审核"));
        QCOMPARE(int(common::ledgerRows(p.t.db(), number).size()), 0);
    }

    // FrmJkSh2 from its registry row: the second pass makes the loan
    // effective; its undo takes the ledger row and the debt back.
    void secondLevelReviewWindow()
    {
        LoanProgram p(names::window::kLoans);
        const finance::MoneyDocumentKind& k = finance::loanKind();
        lx::setLevel(p.t.db(), k, 2);
        const QString number = lx::saveNew(p.t.db(), p.session, k, lx::document(k));
        // The first pass goes straight through the store, as only the second level is tested
        // through its window. With two levels set, the loan is still waiting afterwards and turns
        // up in the level 2 grid.
        QVERIFY(finance::MoneyDocumentStore(p.t.db(), lx::superuser(), k).review(number, 1, review::ReviewDecision::Pass, {}).ok);
        p.session = lx::otherUser();
        std::unique_ptr<QWidget> window(p.registry.create(names::window::kLoanReview2, p.context, {}));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        auto* pending = child<QTableWidget>(*window, "MSF0");
        QCOMPARE(pending->rowCount(), 1);
        clickCell(pending, 0, 1);
        QCOMPARE(child<QLineEdit>(*window, "TxtJK0")->text(), number);
        QCOMPARE(child<QLineEdit>(*window, "TxtJK3")->text(), QStringLiteral("王五"));
        QLineEdit* decision = child<QComboBox>(*window, "CmbSh")->lineEdit();
        decision->selectAll();
        typeCommitted(decision, QStringLiteral("通过"));
        p.prompter.expectInform(review::kReviewed);
        clickTool(*window, "审核");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        // The loan counts as debt only from the second pass: 0 + 1000, the fixture's amount.
        QCOMPARE(lx::debtOf(p.t.db()), 1000.0);
        // The ledger memo is put together from the borrower, the word for loan and the way of
        // payment in brackets.
        QCOMPARE(common::ledgerRows(p.t.db(), number).at(0).memo, QStringLiteral("王五借款(现金)"));
        auto* passed = child<QTableWidget>(*window, "MSF1");
        QCOMPARE(passed->rowCount(), 1);
        // MSF1 lists the passed documents, and the undo works on the row selected there. It asks
        // for confirmation before reporting success.
        clickCell(passed, 0, 1);
        p.prompter.expectAsk(QStringLiteral("您确认要删除该条借款审核吗！"), true).expectInform(review::kReviewUndone);
        clickTool(*window, "反审核");
        QVERIFY2(p.prompter.done(), qPrintable(loanSteps(p.prompter)));
        // The undo reverses every effect: 1000 - 1000 = 0 owed, the ledger row gone and the status
        // back to waiting.
        QCOMPARE(lx::debtOf(p.t.db()), 0.0);
        QCOMPARE(int(common::ledgerRows(p.t.db(), number).size()), 0);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 审核状态 FROM 借款表")).toString(), QStringLiteral("未审核"));
    }
};

// The class is declared in a source file and uses Q_OBJECT, so its generated moc code has to be
// included after it.
QUARROW_TEST(LoanWindowTest)
#include "loan_window_test.moc"
