/*
 * Drives the cash, bank and report windows through simulated clicks and keys against a test
 * database, then compares grid cells, stored rows and printed output with balances worked out by
 * hand. Each test seeds the ledger, opens a window either through the registry or directly with
 * its own links, and reaches the controls through Driver. Messages and questions go to a scripted
 * prompter, so an expectation is queued before the click that raises it, and a closing check shows
 * that none is left over. Two tests put a proxy between window and server, so that the link can be
 * cut while the window is open.
 */
#include "admin/operation_password.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "finance/bank_window.h"
#include "finance/cash_window.h"
#include "finance/finance_windows.h"
#include "finance/journal_page_window.h"
#include "finance/opening_balance_store.h"

#include "finance_fixtures.h"
#include "pg_proxy.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"
#include "window_driving.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"
#include "common/names.h"

#include <algorithm>

#include <QHeaderView>
#include <QLabel>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace fx = finance_fixtures;

namespace {

// Keys and clicks on a window's controls, found by their names.
struct Driver {
    // Every lookup starts here, so it must be set before the first call: Opened sets it once its
    // window is built, the other tests pass &window in the braces.
    QWidget* root = nullptr;

    template <typename T>
    T* find(const QString& name) const
    {
        // findChild searches the whole tree under root, so a control is found however deep its
        // page nests it. A control of another type than T counts as not found.
        T* found = root->findChild<T*>(name);
        // qFatal ends the whole run, which is why callers use the returned pointer without
        // checking it.
        if (!found)
            qFatal("no %s", qPrintable(name));
        return found;
    }
    // Looks the button up by its caption and clicks the widget the toolbar made for the action, so
    // the click takes the path a user's click takes instead of triggering the action directly.
    void press(const char* bar, const char* caption)
    {
        auto* toolbar = find<QToolBar>(QString::fromUtf8(bar));
        for (QAction* action : toolbar->actions())
            if (action->text() == QString::fromUtf8(caption)) {
                // A disabled button swallows a click without a sign; checking first makes the test
                // fail here rather than at some later comparison.
                QVERIFY(action->isEnabled());
                QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
                return;
            }
        QFAIL("no such button");
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(QString::fromUtf8(button)), Qt::LeftButton); }
    // Replaces the content of a box as a user would: focus, select all, Delete, then the new text.
    // The box must be a line edit or an editable combo box, because a combo box without a line
    // edit has nothing to select in.
    void type(const char* box, const QString& text)
    {
        // Asked for as a plain QWidget because the name may belong to either kind of box; the cast
        // below relies on anything that is not a combo box being a line edit.
        QWidget* field = find<QWidget>(QString::fromUtf8(box));
        field->setFocus();
        if (auto* combo = qobject_cast<QComboBox*>(field))
            combo->lineEdit()->selectAll();
        else
            static_cast<QLineEdit*>(field)->selectAll();
        // The old text goes first, so that the new text replaces it instead of being added to it.
        // A combo box hands the key on to its line edit.
        QTest::keyClick(field, Qt::Key_Delete);
        typeCommitted(field, text);
    }
    void clickRow(const char* grid, int row)
    {
        auto* list = find<QTableWidget>(QString::fromUtf8(grid));
        // The row is the one now on screen, so after a sort it means the sorted position. The cell
        // in column 0 must hold an item, since its rectangle gives the point to click; mouse
        // positions are relative to the viewport, not to the table.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 0)).center());
    }
    void clickHeader(const char* grid, int column)
    {
        QHeaderView* header = find<QTableWidget>(QString::fromUtf8(grid))->horizontalHeader();
        // Aims at the middle of the header section, away from the borders that resize columns: a
        // column starting at x = 100 and 80 wide is clicked at x = 140.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    void clickTab(int index)
    {
        // The index counts the tabs of the bar, and the click goes to the bar itself, so the page
        // changes through the same signals as for a user.
        QTabBar* bar = find<QTabWidget>(QStringLiteral("SSTab1"))->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    QStringList column(const char* grid, int c) const
    {
        // Read from top to bottom as shown, so the result follows the current sort. A cell without
        // an item gives an empty string, which keeps the list as long as the table.
        QStringList cells;
        for (int r = 0; r < rows(grid); ++r)
            cells << cell(grid, r, c);
        return cells;
    }
    void clickTree(const QString& text)
    {
        auto* tree = find<QTreeWidget>(QStringLiteral("Tree"));
        // MatchRecursive alone means an exact match at any depth. The text must exist in the tree,
        // since the first hit is taken unchecked, and its parents must be expanded for it to have
        // a rectangle to click.
        const auto found = tree->findItems(text, Qt::MatchRecursive);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    }
    QString cell(const char* grid, int row, int column) const
    {
        const QTableWidgetItem* item = find<QTableWidget>(QString::fromUtf8(grid))->item(row, column);
        // A missing item and an empty one read the same, so a comparison with an empty string
        // accepts both.
        return item ? item->text() : QString();
    }
    int rows(const char* grid) const { return find<QTableWidget>(QString::fromUtf8(grid))->rowCount(); }
};

// A window built by the registry as its menu row opens it: the pages the
// row grants and the one it brings to the front.
struct Opened : Driver {
    // The window is built with references to the members above it. Members are destroyed in
    // reverse order, so window has to stay last: it then goes while prompter, session and registry
    // still exist.
    ScriptedPrompter prompter;
    common::Session session = fx::user();
    app::WindowRegistry registry;
    std::unique_ptr<QWidget> window;

    // The defaults, no pages and -1, serve the report windows, which are opened by name alone. The
    // database is the caller's and must outlive this object.
    Opened(platform::Db& db, const QString& name, QList<int> pages = {}, int selected = -1)
    {
        // The names must be registered before create can find one of them.
        finance::registerFinanceWindows(registry);
        app::WindowContext context{session, db, prompter, nullptr};
        app::WindowProfile profile;
        profile.visiblePages = std::move(pages);
        profile.selectedPage = selected;
        window.reset(registry.create(name, context, profile));
        QVERIFY(window);
        root = window.get();
        window->show();
        // Clicks are aimed by the geometry of the controls, which is only settled once the window
        // is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Called at the end of a test: an expected message that never came stays pending and is
    // printed as the reason for the failure.
    void checkPrompter() { QVERIFY2(prompter.done(), qPrintable(prompter.pending())); }
};

int count(platform::Db& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

} // namespace

// Qt Test runs the private slots one by one, and each test builds its own TestDb, so none depends
// on rows left by another. Because Q_OBJECT stands in a source file, the .moc file has to be
// included after the class.
class CashBankWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 期初现金余额设置 opens page 0: a site's balance is added, a second one
    // refused, letters refused in the amount; the tree brings the journal
    // page, whose year run lists March and June from the opening.
    void cashWindowFromItsMenuRow()
    {
        TestDb t;
        platform::Db& db = t.db();
        // Dated before 2017, so it must not appear as a month of that year but be carried into the
        // opening row.
        fx::post(db, QDate(2016, 12, 30), 100, 0);
        fx::post(db, QDate(2017, 3, 4), 500, 0, common::kCashWay, QStringLiteral("RZ1"));
        fx::post(db, QDate(2017, 6, 1), 0, 50.5, common::kCashWay, QStringLiteral("FK1"));
        Opened o(db, names::window::kCash, {0, 1}, 0);
        QCOMPARE(o.find<QTabWidget>(QStringLiteral("SSTab1"))->currentIndex(), 0);

        o.press("TobarQc", "添加");
        o.type("CmbGdName", fx::kSite);
        o.find<QLineEdit>(QStringLiteral("TxtQC"))->setFocus();
        // The minus key is refused with a message, and the digits typed after it still arrive, so
        // the box ends up with 1000 and not -1000.
        o.prompter.expectInform(finance::CashWindow::kDigitsOnly);
        QTest::keyClick(o.find<QLineEdit>(QStringLiteral("TxtQC")), Qt::Key_Minus);
        QTest::keyClicks(o.find<QLineEdit>(QStringLiteral("TxtQC")), QStringLiteral("1000"));
        o.prompter.expectInform(QStringLiteral("保存成功！"));
        o.press("TobarQc", "保存");
        o.checkPrompter();
        QCOMPARE(o.rows("MSFQc"), 1);
        QCOMPARE(o.cell("MSFQc", 0, 2), QStringLiteral("1000"));
        o.press("TobarQc", "添加");
        o.type("CmbGdName", fx::kSite);
        o.type("TxtQC", QStringLiteral("5"));
        // The second balance for the same site is stopped by the store when saving; the count
        // below shows that no row was written beside the first.
        o.prompter.expectInform(finance::OpeningBalanceStore::kExists);
        o.press("TobarQc", "保存");
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM 期初金额表")), 1);

        o.clickTree(QStringLiteral("现金日记帐"));
        QCOMPARE(o.find<QTabWidget>(QStringLiteral("SSTab1"))->currentIndex(), 1);
        // The run asks for the year first and for the site second. Each click without one of them
        // gets its own message, and the third click, with both set, fills the tables.
        o.prompter.expectInform(finance::JournalPage::kNoYear);
        o.click("CmdTj");
        o.find<QComboBox>(QStringLiteral("CmbTj0"))->setCurrentText(QStringLiteral("2017"));
        o.prompter.expectInform(finance::CashWindow::kNoJournalSite);
        o.click("CmdTj");
        o.type("Cmbgd", fx::kSite);
        o.click("CmdTj");
        // Three rows: the opening, March and June. The opening is 1000 + 100 = 1100, March brings
        // it to 1600, and June ends at 1600 - 50.5 = 1549.5.
        QCOMPARE(o.rows("MSFMX1"), 3);
        QCOMPARE(o.cell("MSFMX1", 0, 4), QStringLiteral("1100"));
        QCOMPARE(o.cell("MSFMX1", 1, 1), QStringLiteral("2017-3"));
        QCOMPARE(o.cell("MSFMX1", 2, 4), QStringLiteral("1549.5"));
        // The first month and its first day are shown; June runs on from March.
        QCOMPARE(o.cell("MSFMX3", 0, 5), QStringLiteral("RZ1"));
        // Row 2 is June. Clicking it refills the day table, and clicking a day there refills the
        // movement table, so the checks go down one level at a time.
        o.clickRow("MSFMX1", 2);
        QCOMPARE(o.cell("MSFMX2", 0, 1), QStringLiteral("2017-06-01"));
        QCOMPARE(o.cell("MSFMX2", 0, 4), QStringLiteral("1549.5"));
        // June has a single day, so the totals row follows directly in row 1.
        QCOMPARE(o.cell("MSFMX2", 1, 0), finance::JournalPage::kTotals);
        o.clickRow("MSFMX2", 0);
        QCOMPARE(o.cell("MSFMX3", 0, 5), QStringLiteral("FK1"));
        QCOMPARE(o.cell("MSFMX3", 1, 3), QStringLiteral("50.50"));
        // A header click sorts the months, a second one turns them round; a
        // month clicked then is the one on that row.
        o.clickHeader("MSFMX1", 1);
        const QStringList ascending = o.column("MSFMX1", 1);
        o.clickHeader("MSFMX1", 1);
        QStringList descending = o.column("MSFMX1", 1);
        // Comparing one order with the reverse of the other holds whichever direction the first
        // click gives. The opening row takes part in the sort too, since the whole column is
        // compared.
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(descending, ascending);
        // The row of June is looked up because the sort has moved it; a fixed number would tie the
        // test to one sort direction.
        o.clickRow("MSFMX1", int(o.column("MSFMX1", 1).indexOf(QStringLiteral("2017-6"))));
        QCOMPARE(o.cell("MSFMX2", 0, 1), QStringLiteral("2017-06-01"));
        o.click("CmdClear");
        QCOMPARE(o.rows("MSFMX1"), 0);
        // Clearing leaves nothing to print, so the print button must answer with a message.
        o.prompter.expectInform(finance::JournalPage::kNothingToPrint);
        o.click("CmdPrint1");
        o.checkPrompter();
    }

    // The 期初 row of the month table shows the balance set on the opening
    // page plus the ledger before the period, for the year and for one of
    // its months chosen from the lists; the bank book's from its account.
    void openingRowShowsTheOpeningBalance()
    {
        TestDb t;
        platform::Db& db = t.db();
        fx::post(db, QDate(2016, 12, 30), 100, 0);
        fx::post(db, QDate(2017, 3, 4), 500, 0);
        fx::post(db, QDate(2017, 3, 5), 0, 0.5);
        Opened o(db, names::window::kCash, {0, 1}, 0);
        o.press("TobarQc", "添加");
        o.type("CmbGdName", fx::kSite);
        // The third decimal is below a fen and must be dropped: 1000.004 is stored and shown as
        // 1000.
        o.type("TxtQC", QStringLiteral("1000.004"));
        // Told while the balance shows as stored, to the fen.
        QString shown;
        // The callback runs while the message is up, so it catches what the box shows at that
        // moment. Reading the box after press returns would be too late to prove that.
        o.prompter.expectInform(finance::CashWindow::kOpeningSaved,
                                [&] { shown = o.find<QLineEdit>(QStringLiteral("TxtQC"))->text(); });
        o.press("TobarQc", "保存");
        QCOMPARE(shown, QStringLiteral("1000"));
        o.clickTree(QStringLiteral("现金日记帐"));
        o.type("Cmbgd", fx::kSite);
        driving::chooseInList(*o.window, "CmbTj0", QStringLiteral("2017"));
        o.click("CmdTj");
        QCOMPARE(o.cell("MSFMX1", 0, 0).trimmed(), QStringLiteral("期初"));
        QCOMPARE(o.cell("MSFMX1", 0, 4), QStringLiteral("1100"));
        driving::chooseInList(*o.window, "CmbTj1", QStringLiteral("3"));
        o.click("CmdTj");
        // For March alone the opening row still holds everything before the month, 1000 + 100 =
        // 1100, and the month ends at 1100 + 500 - 0.5 = 1599.5.
        QCOMPARE(o.column("MSFMX1", 4), QStringList({"1100", "1599.50"}));
        o.checkPrompter();

        // The account's own balance is the start here: 2000 - 300 = 1700. The cash rows posted
        // above for the same site must not enter the bank book.
        fx::addAccount(db, QStringLiteral("ZH001"), fx::kAccount, 2000);
        fx::post(db, QDate(2017, 5, 2), 0, 300, QStringLiteral("支票"), QStringLiteral("Z"), fx::kSite, fx::kAccount);
        Opened bank(db, names::window::kBankAccounts, {0, 1, 2}, 1);
        bank.clickTree(QStringLiteral("银行日记帐"));
        bank.type("TxtBankNo", fx::kAccount);
        driving::chooseInList(*bank.window, "CmbTj0", QStringLiteral("2017"));
        bank.click("CmdTj");
        QCOMPARE(bank.column("MSFMX1", 4), QStringList({"2000", "1700"}));
        bank.checkPrompter();
    }

    // After a header sort each month and day still starts from the balance
    // before it in the book, and the day print takes the book's days
    // without the totals row.
    void cashJournalKeepsItsRowsThroughASort()
    {
        TestDb t;
        platform::Db& db = t.db();
        fx::addOpening(db, fx::kSite, 1000);
        fx::post(db, QDate(2016, 12, 30), 100, 0);
        fx::post(db, QDate(2017, 3, 4), 500, 0, common::kCashWay, QStringLiteral("RZ1"));
        fx::post(db, QDate(2017, 3, 10), 0, 200, common::kCashWay, QStringLiteral("FK1"));
        fx::post(db, QDate(2017, 6, 1), 0, 50.5, common::kCashWay, QStringLiteral("FK2"));
        QStringList printed;
        finance::CashLinks links;
        // Stands in for the printer and reads the work table during the call, in the order of 行ID.
        // The lambda keeps references to printed and db, which are both declared before the window
        // and so outlive it.
        links.print = [&](const QString& workTable, const QString&, const platform::report::Formulas&) {
            const platform::Rows rows =
                db.query(QStringLiteral("SELECT 日期, 余额 FROM %1 ORDER BY 行ID").arg(platform::Db::checkedIdentifier(workTable)));
            for (int r = 0; r < rows.size(); ++r)
                printed << common::fieldText(rows.at(r, 0)) + u'/' + common::plainNumber(rows.at(r, 1).toDouble());
        };
        ScriptedPrompter prompter;
        const common::Session session = fx::user();
        finance::CashWindow window(db, prompter, session, std::move(links));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Driver o{&window};
        o.clickTab(1);
        o.find<QComboBox>(QStringLiteral("CmbTj0"))->setCurrentText(QStringLiteral("2017"));
        o.type("Cmbgd", fx::kSite);
        o.click("CmdTj");
        // 1000 + 100 = 1100 before the year, + 500 - 200 = 1400 after March, - 50.5 = 1349.5 after
        // June.
        QCOMPARE(o.column("MSFMX1", 4), QStringList({"1100", "1400", "1349.5"}));

        o.clickHeader("MSFMX1", 1);
        o.clickHeader("MSFMX1", 1);   // descending: June above March
        QCOMPARE(o.cell("MSFMX1", 1, 1), QStringLiteral("2017-3"));
        o.clickRow("MSFMX1", 1);
        // The days of March start from 1100, the balance before March in the book: 1100 + 500 =
        // 1600, then 1600 - 200 = 1400. Taking the row above instead would start from June's
        // 1349.5. The last cell is the totals row, which has no balance.
        QCOMPARE(o.column("MSFMX2", 4), QStringList({"1600", "1400", ""}));
        o.clickHeader("MSFMX2", 1);
        o.clickHeader("MSFMX2", 1);   // descending: the 10th above the 4th
        const int fourth = int(o.column("MSFMX2", 1).indexOf(QStringLiteral("2017-03-04")));
        // Makes sure the sort really put the 4th below another row; otherwise the click below
        // would prove nothing about sorted rows.
        QVERIFY(fourth > 0);
        o.clickRow("MSFMX2", fourth);
        QCOMPARE(o.cell("MSFMX3", 0, 5), QStringLiteral("RZ1"));
        QCOMPARE(o.cell("MSFMX3", 0, 4), QStringLiteral("1600"));
        o.click("CmdPrint0");
        // The day table is still sorted descending on screen, yet the print lists the days in date
        // order and leaves the totals row out.
        QCOMPARE(printed, QStringList({"2017-03-04/1600", "2017-03-10/1400"}));

        o.clickRow("MSFMX1", int(o.column("MSFMX1", 1).indexOf(QStringLiteral("2017-6"))));
        // June also starts from March's 1400 in the book, although March is shown below it: 1400 -
        // 50.5 = 1349.5.
        QCOMPARE(o.column("MSFMX2", 4).first(), QStringLiteral("1349.5"));
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // Another site's opening balance is not the user's to see or change.
    void theOpeningBalancesAreTheUsersSites()
    {
        TestDb t;
        platform::Db& db = t.db();
        fx::addOpening(db, fx::kSite, 1000);
        // Only the first site belongs to the session, so this row is in the table but must not be
        // listed.
        fx::addOpening(db, QStringLiteral("三号工地"), 7);
        Opened o(db, names::window::kCash, {0}, 0);
        QCOMPARE(o.column("MSFQc", 1), QStringList({fx::kSite}));
        o.checkPrompter();
    }

    // 删除 hands the typed operation password to the store, which deletes
    // the balance of the row taken from the list.
    void openingBalanceDeletedWithItsPassword()
    {
        TestDb t;
        platform::Db& db = t.db();
        admin::setOperationPassword(db, admin::guarded::kDeleteCashOpening, QStringLiteral("钱箱1"));
        fx::addOpening(db, fx::kSite, 1000);
        fx::addOpening(db, QStringLiteral("三号工地"), 7);
        QString typed = QStringLiteral("猜的");
        finance::CashLinks links;
        // Captures typed by reference, so assigning a new value to it later changes what the next
        // deletion hands over.
        links.deletionPassword = [&](QWidget&) { return std::optional<QString>(typed); };
        ScriptedPrompter prompter;
        common::Session session = fx::user();
        // With the second site added to the session both balances are listed, which leaves one row
        // to remain after the deletion.
        session.sites << QStringLiteral("三号工地");
        finance::CashWindow window(db, prompter, session, std::move(links));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Driver o{&window};
        o.clickRow("MSFQc", 0);
        // The question comes before the password is tried, so the prompter must meet the two in
        // this order. The count of 2 below shows that a wrong password deletes nothing.
        prompter.expectAsk(finance::CashWindow::kConfirmDelete, true);
        prompter.expectInform(finance::OpeningBalanceStore::kWrongPassword);
        o.press("TobarQc", "删除");
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM 期初金额表")), 2);

        typed = QStringLiteral("钱箱1");
        // Read before the deletion, because the row is gone afterwards and the order of the list
        // is not assumed.
        const QString site = o.cell("MSFQc", 1, 1);
        o.clickRow("MSFQc", 1);
        prompter.expectAsk(finance::CashWindow::kConfirmDelete, true);
        o.press("TobarQc", "删除");
        QCOMPARE(o.column("MSFQc", 1).size(), 1);
        QVERIFY(!o.column("MSFQc", 1).contains(site));
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // 银行存款取款管理 opens page 1: a withdrawal saved through the keys
    // writes its two rows, taking it from the list and changing its amount
    // rewrites them, 删除 takes all three; the account page numbers ZH001.
    void bankWindowFromItsMenuRow()
    {
        TestDb t;
        platform::Db& db = t.db();
        Opened o(db, names::window::kBankAccounts, {0, 1, 2}, 1);
        QCOMPARE(o.find<QTabWidget>(QStringLiteral("SSTab1"))->currentIndex(), 1);
        // 添加 opens the site picker at once; it is closed without a choice.
        o.prompter.expectDialog(names::window::kCheckList, [](QDialog&) { return int(QDialog::Rejected); });
        o.press("TobarCQK", "添加");
        QVERIFY(o.find<QLineEdit>(QStringLiteral("TxtCQK0"))->text().startsWith(QStringLiteral("CK")));
        o.find<QComboBox>(QStringLiteral("CmbCQK0"))->setCurrentText(finance::kWithdrawal);
        o.type("TxtCQK1", QStringLiteral("500.004"));
        o.type("TxtRq", QStringLiteral("2024-03-05"));
        o.type("CmbCQK1", fx::kAccount);
        o.type("TxtCQK2", fx::kBank);
        // The site is the one field left empty. The message names it, and the focus moves to its
        // box.
        o.prompter.expectInform(QStringLiteral("填写项目不能为空：工地名称！"));
        o.press("TobarCQK", "保存");
        auto* siteBox = o.find<QComboBox>(QStringLiteral("CmbCQK2"));
        // An editable combo box may hold the focus itself or pass it to its line edit; both count
        // as the site box.
        QVERIFY(o.window->focusWidget() == siteBox || o.window->focusWidget() == siteBox->lineEdit());
        o.type("CmbCQK2", fx::kSite);
        // Asked while the movement shows as stored, to the fen.
        QString shown;
        // Makes a callback that notes the text of the named box while the question is open. It is
        // used for the movement here and for the account further down, and refers to shown and o,
        // so it must not outlive this test.
        const auto amountShown = [&](const char* box) {
            return [&shown, &o, box] { shown = o.find<QLineEdit>(QString::fromUtf8(box))->text(); };
        };
        o.prompter.expectAsk(finance::BankWindow::kSaveAnother, false, amountShown("TxtCQK1"));
        o.press("TobarCQK", "保存");
        QCOMPARE(shown, QStringLiteral("500"));
        QCOMPARE(o.rows("MSFCQK"), 1);
        // One movement in the list stands for two rows in the ledger.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM 资金流水表")), 2);

        o.clickRow("MSFCQK", 0);
        QVERIFY(!o.find<QComboBox>(QStringLiteral("CmbCQK0"))->isEnabled());
        QCOMPARE(o.find<QLabel>(QStringLiteral("Lab"))->text(), QStringLiteral("用途"));
        o.type("TxtCQK1", QStringLiteral("750"));
        o.prompter.expectAsk(finance::BankWindow::kSaveAnother, false);
        o.press("TobarCQK", "保存");
        // Debit and credit are summed over both rows, so 750 counts twice: 1500. Old rows left
        // behind would add to the sum, and rows left unchanged would give 1000.
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(借方金额) + SUM(贷方金额) FROM 资金流水表")).toDouble(), 1500.0);
        o.clickRow("MSFCQK", 0);
        o.press("TobarCQK", "删除");
        QCOMPARE(o.rows("MSFCQK"), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM 资金流水表")), 0);

        o.clickTree(QStringLiteral("银行存款管理"));
        o.press("TobarZh", "添加");
        QCOMPARE(o.find<QLineEdit>(QStringLiteral("Txtzh0"))->text(), QStringLiteral("ZH001"));
        o.type("Txtzh1", fx::kAccount);
        o.type("Txtzh3", QStringLiteral("2000.004"));
        // An empty bank name is named, and the box takes the focus.
        o.prompter.expectInform(QStringLiteral("填写项目不能为空：银行名称！"));
        o.press("TobarZh", "保存");
        QCOMPARE(o.window->focusWidget(), o.find<QLineEdit>(QStringLiteral("Txtzh2")));
        o.type("Txtzh2", fx::kBank);
        o.prompter.expectAsk(finance::BankWindow::kSaveAnother, false, amountShown("Txtzh3"));
        o.press("TobarZh", "保存");
        QCOMPARE(shown, QStringLiteral("2000"));
        QCOMPARE(o.cell("MSFZH", 0, 0), QStringLiteral("ZH001"));

        // The bank journal of the account starts from its 帐户余额.
        fx::post(db, QDate(2019, 5, 2), 0, 300, QStringLiteral("支票"), QStringLiteral("Z"), fx::kSite, fx::kAccount);
        o.clickTree(QStringLiteral("银行日记帐"));
        o.type("TxtBankNo", fx::kAccount);
        o.find<QComboBox>(QStringLiteral("CmbTj0"))->setCurrentText(QStringLiteral("2019"));
        o.click("CmdTj");
        // Row 0 is the opening 2000, row 1 the month: 2000 - 300 = 1700.
        QCOMPARE(o.cell("MSFMX1", 1, 4), QStringLiteral("1700"));
        o.checkPrompter();
    }

    // The bank journal offers the years its ledger holds, refuses a year
    // that is none, and its movement print keeps a document key longer than
    // twenty characters.
    void bankJournalYearsComeFromTheLedger()
    {
        TestDb t;
        platform::Db& db = t.db();
        fx::addAccount(db, QStringLiteral("ZH001"), fx::kAccount, 0);
        // 24 characters long, so a work table column cut at twenty would lose the end of the key
        // or refuse it.
        const QString longKey = QStringLiteral("HTFK240301001:供销合同付款:第二次");
        fx::post(db, QDate(2005, 5, 2), 300, 0, QStringLiteral("支票"), longKey, fx::kSite, fx::kAccount);
        QStringList printed;
        finance::BankLinks links;
        links.print = [&](const QString& workTable, const QString&, const platform::report::Formulas&) {
            printed = db.query(QStringLiteral("SELECT 单据编号 FROM %1").arg(platform::Db::checkedIdentifier(workTable)))
                          .texts();
        };
        ScriptedPrompter prompter;
        const common::Session session = fx::user();
        finance::BankWindow window(db, prompter, session, std::move(links));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Driver o{&window};
        o.clickTree(QStringLiteral("银行日记帐"));
        o.type("TxtBankNo", fx::kAccount);
        // A row posted after the page opened brings its year along.
        fx::post(db, QDate(2031, 1, 2), 0, 10, QStringLiteral("支票"), QStringLiteral("Z"), fx::kSite, fx::kAccount);
        // The third character is a capital letter O, not a zero, so the text looks like a year but
        // is no number.
        o.type("CmbTj0", QStringLiteral("2O05"));
        auto* years = o.find<QComboBox>(QStringLiteral("CmbTj0"));
        // The list runs without gaps from the first to the last year of the ledger: 27 entries,
        // although only 2005 and 2031 have rows.
        QCOMPARE(years->count(), 2031 - 2005 + 1);
        QCOMPARE(years->itemText(0), QStringLiteral("2005"));
        QCOMPARE(years->itemText(years->count() - 1), QStringLiteral("2031"));
        prompter.expectInform(finance::JournalPage::kNoYear);
        o.click("CmdTj");
        QCOMPARE(o.rows("MSFMX1"), 0);

        o.type("CmbTj0", QStringLiteral("2005"));
        o.click("CmdTj");
        QCOMPARE(o.cell("MSFMX1", 1, 1), QStringLiteral("2005-5"));
        QCOMPARE(o.cell("MSFMX3", 0, 5), longKey);
        o.click("CmdPrint1");
        // Exactly one key is printed, in full; the row of 2031 is not among the movements shown.
        QCOMPARE(printed, QStringList{longKey});
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // A deposit's bank row is kept under its number and a colon; the bank
    // journal shows the number.
    void bankJournalShowsTheDepositsNumber()
    {
        TestDb t;
        platform::Db& db = t.db();
        fx::addAccount(db, QStringLiteral("ZH001"), fx::kAccount, 0);
        // The key is stored with the trailing colon; the expected cell further down is the same
        // text without it.
        fx::post(db, QDate(2024, 3, 5), 500, 0, QStringLiteral("网银"), QStringLiteral("CK240305001:"), fx::kSite,
                 fx::kAccount);
        Opened o(db, names::window::kBankAccounts, {0, 1, 2}, 1);
        o.clickTree(QStringLiteral("银行日记帐"));
        o.type("TxtBankNo", fx::kAccount);
        o.find<QComboBox>(QStringLiteral("CmbTj0"))->setCurrentText(QStringLiteral("2024"));
        o.click("CmdTj");
        QCOMPARE(o.cell("MSFMX3", 0, 5), QStringLiteral("CK240305001"));
        o.checkPrompter();
    }

    // The server goes away and 刷新 cannot read a book page's list: the
    // clerk is told, and the list he saw stays instead of an empty one.
    void aFailedListReadIsTold()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a server that goes away (CashBankWindowTest_pg)");
        TestDb t;
        // Written over the test's own connection. Only the window's connection runs through the
        // proxy, so cutting the proxy cuts off the window alone.
        fx::addAccount(t.db(), QStringLiteral("ZH001"), QStringLiteral("111"), 10);
        PgProxy proxy(t.target().port);
        // Declared before the window, so that it is destroyed after it.
        platform::Db through(proxy.target(t.target()));
        QVERIFY2(through.open(), qPrintable(through.lastError()));
        Opened o(through, names::window::kBankAccounts, {0, 1, 2}, 0);
        QCOMPARE(o.column("MSFZH", 1), QStringList{QStringLiteral("111")});
        proxy.goDown();
        o.prompter.expectInform(common::kReadFailed);
        o.press("TobarZh", "刷新");
        // The transcript is added to the failure text, so a message other than the expected one
        // can be read there.
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'/')));
        QCOMPARE(o.column("MSFZH", 1), QStringList{QStringLiteral("111")});
    }

    // The server goes away with a month's days shown: their print says why
    // it cannot be written, beside its own words.
    void dayPrintWhileTheServerIsAwaySaysSo()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a server that goes away (CashBankWindowTest_pg)");
        TestDb t;
        fx::addOpening(t.db(), fx::kSite, 1000);
        fx::post(t.db(), QDate(2017, 3, 4), 500, 0, common::kCashWay, QStringLiteral("RZ1"));
        PgProxy proxy(t.target().port);
        platform::Db through(proxy.target(t.target()));
        QVERIFY2(through.open(), qPrintable(through.lastError()));
        ScriptedPrompter prompter;
        const common::Session session = fx::user();
        // Default links are enough: the work table cannot be written, so the print ends with the
        // message.
        finance::CashWindow window(through, prompter, session, finance::CashLinks{});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Driver o{&window};
        o.clickTab(1);
        o.find<QComboBox>(QStringLiteral("CmbTj0"))->setCurrentText(QStringLiteral("2017"));
        o.type("Cmbgd", fx::kSite);
        o.click("CmdTj");
        // Row 1 is March, below the opening row. Its days must be on screen before the link is
        // cut, since the print is to fail over days already shown.
        o.clickRow("MSFMX1", 1);
        QVERIFY(!o.column("MSFMX2", 1).isEmpty());
        proxy.goDown();
        // Both parts come in a single message, the print's own words first and the cause after
        // them.
        prompter.expectInform(common::kPrintDataError + common::kServerLinkBroken);
        o.click("CmdPrint0");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'/')));
    }

    // The account list sorted by a header: the row clicked is the account
    // changed, and the row clicked next the one deleted; the number of an
    // account in use stays with its journal.
    void accountListActsOnTheRowClickedAfterASort()
    {
        TestDb t;
        platform::Db& db = t.db();
        fx::addAccount(db, QStringLiteral("ZH001"), QStringLiteral("111"), 10);
        fx::addAccount(db, QStringLiteral("ZH002"), QStringLiteral("222"), 20);
        fx::addAccount(db, QStringLiteral("ZH003"), QStringLiteral("333"), 30);
        // This movement puts account 111 in use, which is what blocks the change of its number
        // below.
        fx::post(db, QDate(2024, 3, 1), 5, 0, QStringLiteral("支票"), QStringLiteral("Z"), fx::kSite, QStringLiteral("111"));
        Opened o(db, names::window::kBankAccounts, {0, 1, 2}, 0);
        o.clickHeader("MSFZH", 1);
        // The direction of the first click is not assumed: if 333 is not on top, a second click
        // turns the order round.
        if (o.cell("MSFZH", 0, 1) != QStringLiteral("333"))
            o.clickHeader("MSFZH", 1);
        QCOMPARE(o.column("MSFZH", 1), QStringList({"333", "222", "111"}));
        o.clickRow("MSFZH", 1);
        o.type("Txtzh2", QStringLiteral("建设银行"));
        o.prompter.expectAsk(finance::BankWindow::kSaveAnother, false);
        o.press("TobarZh", "保存");
        QCOMPARE(db.scalar(QStringLiteral("SELECT 开户行 FROM 银行帐户 WHERE 编号 = 'ZH002'")).toString(),
                 QStringLiteral("建设银行"));
        // The new bank name must be in one row only, so neither of the other accounts was written
        // along with ZH002.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM 银行帐户 WHERE 开户行 = '建设银行'")), 1);

        // The rows are looked up again after each save, because a save may reload the list in
        // another order.
        const int used = int(o.column("MSFZH", 1).indexOf(QStringLiteral("111")));
        o.clickRow("MSFZH", used);
        o.type("Txtzh1", QStringLiteral("999"));
        o.prompter.expectInform(finance::BankStore::kAccountNumberInUse);
        o.press("TobarZh", "保存");
        // The refusal must leave the stored number as it was.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM 银行帐户 WHERE 帐户 = '111'")), 1);

        const int third = int(o.column("MSFZH", 1).indexOf(QStringLiteral("333")));
        o.clickRow("MSFZH", third);
        // No question is scripted for this deletion, so none may come up.
        o.press("TobarZh", "删除");
        QCOMPARE(db.query(QStringLiteral("SELECT 编号 FROM 银行帐户 ORDER BY 编号")).texts(),
                 QStringList({"ZH001", "ZH002"}));
        o.checkPrompter();
    }

    // The deposit report from its menu row: nothing found says so; a
    // deposit of the user's site prints.
    void depositReportFromItsMenuRow()
    {
        TestDb t;
        platform::Db& db = t.db();
        const ProgramShare share;
        Opened o(db, names::window::kBankDepositReport);
        auto* frame = qobject_cast<common::ReportFrame*>(o.window.get());
        QVERIFY(frame);
        QTemporaryDir folder;
        // Sends the report to a PDF in a temporary folder, so its text can be searched and the
        // folder goes when the test ends.
        frame->setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath(QStringLiteral("r.pdf"))});
        o.type("Txt2", QStringLiteral("2024-01-01"));
        o.type("Txt3", QStringLiteral("2024-12-31"));
        // The table is still empty, so the same date range that prints below finds nothing here.
        o.prompter.expectInform(QStringLiteral("对不起，没有您要查找的记录！"));
        o.click("Command2");
        // Stored through the window's own session, for its site and with a date inside the range
        // typed above. The second click must then find it without the report being opened again.
        finance::BankStore(db, o.session).addMovement({{}, finance::kDeposit, QStringLiteral("321"),
                                                       QStringLiteral("2024-03-05"), fx::kAccount, fx::kBank, {}, {},
                                                       fx::kSite});
        o.click("Command2");
        QVERIFY(pdfText(folder.filePath(QStringLiteral("r.pdf"))).contains(QStringLiteral("321")));
        o.checkPrompter();
    }

    // The two journal detail reports from their menu rows: the cash report
    // never prints a bank row, the bank report never a cash row.
    void journalDetailReportsFromTheirMenuRows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("left");
        QTest::newRow("cash") << names::window::kCashJournalReport << "XJ001" << "YH001";
        QTest::newRow("bank") << names::window::kBankJournalReport << "YH001" << "XJ001";
    }
    void journalDetailReportsFromTheirMenuRows()
    {
        QFETCH(QString, window);
        QFETCH(QString, printed);
        QFETCH(QString, left);
        TestDb t;
        platform::Db& db = t.db();
        fx::post(db, QDate(2024, 3, 5), 10, 0, common::kCashWay, QStringLiteral("XJ001"));
        fx::post(db, QDate(2024, 3, 6), 0, 20, QStringLiteral("网银"), QStringLiteral("YH001"), fx::kSite, fx::kAccount);
        // A cash row of another site: neither report may print it, the cash report because of the
        // site, the bank report because it is cash.
        fx::post(db, QDate(2024, 3, 6), 0, 30, common::kCashWay, QStringLiteral("QT001"), fx::kOtherSite);
        const ProgramShare share;
        Opened o(db, window);
        auto* frame = qobject_cast<common::ReportFrame*>(o.window.get());
        QVERIFY(frame);
        QTemporaryDir folder;
        frame->setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath(QStringLiteral("r.pdf"))});
        o.type("Txt2", QStringLiteral("2024-03-01"));
        o.type("Txt3", QStringLiteral("2024-03-31"));
        o.click("Command2");
        const QString text = pdfText(folder.filePath(QStringLiteral("r.pdf")));
        QVERIFY2(text.contains(printed), qPrintable(text));
        // The PDF text is passed as the failure message, so a stray row can be seen at once.
        QVERIFY2(!text.contains(left) && !text.contains(QStringLiteral("QT001")), qPrintable(text));
        o.checkPrompter();
    }
};

QUARROW_TEST(CashBankWindowTest)
#include "cash_bank_window_test.moc"
