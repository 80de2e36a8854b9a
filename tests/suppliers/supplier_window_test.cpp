/*
 * Drives the supplier window through mouse clicks and key strokes against a test database, then
 * checks both what the widgets show and what the tables hold. A test fills a TestDb, opens the
 * window through the Opened helper or the window registry, and queues the expected questions,
 * notices and dialogs on a ScriptedPrompter before the action that raises them. After the action
 * it asks the prompter whether the queue was used up. Tests of a lost connection put a PgProxy
 * between window and server, while the test's own TestDb handle goes on reading the tables
 * directly.
 */
#include "suppliers/supplier_window.h"

#include "common/names.h"
#include "dialogs/pick_list_dialog.h"
#include "common/outcome.h"
#include "common/save_protocol.h"

#include "common/messages.h"
#include "pg_proxy.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "suppliers/supplier_reports.h"
#include "suppliers/supplier_windows.h"
#include "supplier_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"
#include "ui/window_registry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

// Lets a profile be the type of a QTest data column, so that addColumn and QFETCH can carry it.
// The macro has to stand outside the namespaces, with the type's full name.
Q_DECLARE_METATYPE(app::WindowProfile)

using suppliers::SupplierWindow;
namespace fx = supplier_fixtures;

namespace {

// A shown window together with what it works on. Members are destroyed in reverse order, so the
// window goes first, while the prompter and the session it was built with still exist. Keep the
// window declared last.
struct Opened {
    ScriptedPrompter prompter;
    common::Session session = fx::user();
    std::unique_ptr<SupplierWindow> window;

    Opened(platform::Db& db, const app::WindowProfile& profile = {}, suppliers::SupplierLinks links = {})
    {
        window = std::make_unique<SupplierWindow>(db, prompter, session, std::move(links));
        window->applyProfile(profile);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    template <typename T>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    // The action is looked up by its object name, which equals its caption. The click goes to the
    // button the toolbar made for it instead of triggering the action, so a disabled button would
    // swallow it as it does for a user. The bar and the action must exist, since neither lookup is
    // checked.
    void press(const char* bar, const char* caption)
    {
        auto* toolbar = find<QToolBar>(QString::fromUtf8(bar));
        QTest::mouseClick(toolbar->widgetForAction(toolbar->findChild<QAction*>(QString::fromUtf8(caption))),
                          Qt::LeftButton);
    }
    // visualItemRect answers in viewport coordinates, so the click has to go to the viewport and
    // not to the table itself. The row needs an item in its first column and must be scrolled into
    // view.
    void clickRow(const char* grid, int row)
    {
        auto* list = find<QTableWidget>(QString::fromUtf8(grid));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 0)).center());
    }
    // MatchRecursive without another match flag compares the whole text, at any depth, so pass a
    // node's full caption. The first match is clicked; a caption that is not in the tree leaves
    // nothing for first() to return.
    void clickTree(const QString& text)
    {
        auto* tree = find<QTreeWidget>(QStringLiteral("Tree"));
        const auto found = tree->findItems(text, Qt::MatchRecursive);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    }
    // Gives the texts of one column from top to bottom, so a comparison checks row count and order
    // along with the contents. The cells of that column must have items.
    QStringList column(const char* grid, int column) const
    {
        auto* list = find<QTableWidget>(QString::fromUtf8(grid));
        QStringList texts;
        for (int row = 0; row < list->rowCount(); ++row)
            texts << list->item(row, column)->text();
        return texts;
    }
    // Tries a line edit of that name first and falls back to a combo box, so tests can read either
    // kind of field alike. For an editable combo box currentText is what stands in its edit field,
    // whether or not it is in the list.
    QString text(const QString& name) const
    {
        if (auto* box = find<QLineEdit>(name))
            return box->text();
        return find<QComboBox>(name)->currentText();
    }
};

// Builds a profile as a menu entry would hand it over. The page numbers are tab indexes: granted
// {0, 2} with selected 2 turns on the first and third pages and shows the third.
app::WindowProfile fromMenu(QList<int> granted, int selected)
{
    app::WindowProfile profile;
    profile.visiblePages = std::move(granted);
    profile.selectedPage = selected;
    return profile;
}

// Opens a drop-down list with a click on its arrow, as a user does.
QAbstractItemView* openList(QComboBox* combo)
{
    // The point lies 6 pixels from the right edge at half height, for example (94, 12) in a box of
    // 100 by 24. In an editable combo box a click further left would land in the edit field and
    // only place the cursor.
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
    QCoreApplication::processEvents();
    return combo->view();
}

// Chooses an entry of the open list with the mouse.
void clickEntry(QComboBox* combo, const QString& entry)
{
    // The list must already be open, because the click below is aimed at the rectangle its view
    // has on screen.
    QAbstractItemView* view = combo->view();
    // A release right after the press that opened the list is not a choice.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // findText gives -1 for an entry that is not listed. The check then ends this helper with the
    // missing entry as the message, before an invalid index is used for the click.
    const int row = combo->findText(entry);
    QVERIFY2(row >= 0, qPrintable(entry));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    QCoreApplication::processEvents();
}

// 宏达 and a receipt of his in March, to be settled.
void addMarchGoods(TestDb& t)
{
    // The code 10000 has a digit for each of five kinds, here the first one alone. The receipt of
    // 1000 is dated 5 March, inside the period from 1 to 31 March that settleMarch types, so it is
    // what the settlement finds.
    fx::addSupplier(t.db(), 1, QStringLiteral("宏达"), QStringLiteral("10000"));
    fx::addGoods(t.db(), QStringLiteral("材料入库表"), QStringLiteral("宏达"), 1000, QDate(2024, 3, 5));
}

// Answers the settlement page's two pickers without opening a dialog. The supplier comes back as a
// value, while the site is written by the link itself into the window's own combo box, so that
// link needs the window passed to it.
suppliers::SupplierLinks settlingLinks()
{
    suppliers::SupplierLinks links;
    links.pickSupplier = [](QWidget&) { return std::optional<QString>(QStringLiteral("宏达")); };
    links.pickSettlementSite = [](QWidget& window) {
        window.findChild<QComboBox*>(QStringLiteral("CmbJS3"))->setEditText(fx::kSite);
    };
    return links;
}

// The supplier and the site picked, March typed, its figures read and
// settled, as the user does it.
void settleMarch(Opened& o)
{
    // The page is chosen by index and not through its tab, so this works whether or not the tab is
    // visible.
    o.find<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(SupplierWindow::SettlementPage);
    QTest::mouseClick(o.find<QPushButton>(QStringLiteral("CmdGys2")), Qt::LeftButton);
    QTest::mouseClick(o.find<QPushButton>(QStringLiteral("cmdgd1")), Qt::LeftButton);
    QTest::mouseClick(o.find<QLineEdit>(QStringLiteral("TxtRq0")), Qt::LeftButton);
    QTest::keyClicks(o.find<QLineEdit>(QStringLiteral("TxtRq0")), QStringLiteral("2024-03-01"));
    QTest::mouseClick(o.find<QLineEdit>(QStringLiteral("TxtRq1")), Qt::LeftButton);
    QTest::keyClicks(o.find<QLineEdit>(QStringLiteral("TxtRq1")), QStringLiteral("2024-03-31"));
    // The click on another field takes the focus from the period's end box, and the figures
    // compared next depend on the period being complete. Without this step the dates would stand
    // in the boxes with nothing done on leaving the last one.
    QTest::mouseClick(o.find<QLineEdit>(QStringLiteral("TxtJS4")), Qt::LeftButton);
    QCOMPARE(o.text(QStringLiteral("TxtJS0")), QStringLiteral("1000"));
    QCOMPARE(o.text(QStringLiteral("TxtJS3")), QStringLiteral("1000"));
    // The question is queued before the press because it is asked while the click is being
    // handled. Whether it really was asked is left to the caller, which checks the prompter after
    // this helper returns; a failed comparison above ends only this helper.
    o.prompter.expectAsk(SupplierWindow::kConfirmSettle, true);
    o.press("TobarJS", "结算");
}

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the slot of the
// same name. Every test makes its own TestDb, so none relies on rows left by another.
class SupplierWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The main window hands over the pages the user's functions grant and
    // the one to show; an opener that hands over neither gets every page.
    void openersOfferTheirPages_data()
    {
        QTest::addColumn<app::WindowProfile>("profile");
        QTest::addColumn<QString>("enabled");  // a digit per page
        QTest::addColumn<int>("shown");
        // The page left showing after clicks on the transport node, the price node and the root,
        // in that order. With pages 0, 1 and 2 on it goes to 1, then 2, and stays there. With page
        // 1 alone the price click does nothing, so it ends on 1.
        QTest::addColumn<int>("afterTreeClicks");
        QTest::newRow("GYSDJ, all three") << fromMenu({0, 1, 2}, 0) << "11100" << 0 << 2;
        QTest::newRow("GYSGJ, transport only") << fromMenu({1}, 1) << "01000" << 1 << 1;
        QTest::newRow("GYSJG, prices and suppliers") << fromMenu({0, 2}, 2) << "10100" << 2 << 2;
        QTest::newRow("quick launch, all three") << fromMenu({0, 1, 2}, 2) << "11100" << 2 << 2;
        // An empty profile means no restriction, not an empty grant, so the money pages are on as
        // well.
        QTest::newRow("no pages handed over") << app::WindowProfile{} << "11111" << 0 << 2;
    }
    void openersOfferTheirPages()
    {
        QFETCH(app::WindowProfile, profile);
        QFETCH(QString, enabled);
        QFETCH(int, shown);
        QFETCH(int, afterTreeClicks);
        TestDb t;
        Opened o(t.db(), profile);
        auto* tabs = o.find<QTabWidget>(QStringLiteral("SSTab"));
        // One character per tab in tab order, so a difference in the comparison shows at once
        // which page is wrong.
        QString pages;
        for (int i = 0; i < tabs->count(); ++i)
            pages += tabs->isTabEnabled(i) ? u'1' : u'0';
        QCOMPARE(pages, enabled);
        QCOMPARE(tabs->currentIndex(), shown);
        QCOMPARE(tabs->tabText(3), QStringLiteral("_"));
        // The tree reaches only pages that are on; the root reaches none.
        o.clickTree(QStringLiteral("供应商运输工具登记"));
        // For the profile {0, 2} the click before this one aims at a page that is off and leaves
        // page 2 showing. This one asks for page 2 itself, and the root after it must not move
        // away from it.
        o.clickTree(QStringLiteral("供应商原材料价格设置"));
        o.clickTree(QStringLiteral("供应商管理"));
        QCOMPARE(tabs->currentIndex(), afterTreeClicks);
        QVERIFY(o.prompter.done());
    }

    // The pick list's 添加 opens 供应商管理 through the registry on its first
    // page alone: the record the list offers is added there, not its
    // payments or prices; the list shows the supplier added.
    void thePickListsAddOpensTheFirstPageOnly()
    {
        TestDb t;
        common::Session session = fx::user();
        ScriptedPrompter prompter;
        // The pick list opens the supplier window by its registered name, so the registry has to
        // be filled before the list is given it.
        app::WindowRegistry registry;
        suppliers::registerSupplierWindows(registry);
        app::WindowContext context{session, t.db(), prompter, nullptr};
        dialogs::PickListDialog list(context, dialogs::PickListRequest{names::pick_list::kBulkSuppliers}, nullptr,
                                     &registry);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The results are collected here and compared after the click. The handler returns an int,
        // and the QTest check macros leave with a plain return, which does not compile inside it.
        QString pages;
        int shown = -1;
        // The handler stands in for the user while the supplier window is open from the list, so
        // it has to be queued before CmdAdd is pressed. It shows the window itself before reading
        // the tabs.
        prompter.expectDialog(names::window::kSuppliers, [&](QDialog& window) {
            window.show();
            auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("SSTab"));
            for (int i = 0; i < tabs->count(); ++i)
                pages += tabs->isTabEnabled(i) ? u'1' : u'0';
            shown = tabs->currentIndex();
            // The row is written straight to the table, as if it had been saved in the window. The
            // list was read before this, so showing it takes a fresh read once the window closes.
            t->exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称) VALUES (9, '10000', '新建材')"));
            // The window is closed with Rejected on purpose: the list must show the new supplier
            // whatever result the window returns.
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("CmdAdd")), Qt::LeftButton);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QCOMPARE(pages, QStringLiteral("10000"));
        QCOMPARE(shown, 0);
        // The supplier table starts empty, so the one row is the supplier inserted while the
        // window was open.
        QCOMPARE(list.grid()->model()->rowCount(), 1);
    }

    // A supplier typed in and ticked by keys; the duplicate of a trimmed
    // name is refused; a click in the left list narrows the pages' lists.
    void aSupplierIsAddedByKeysAndItsRecordsShown()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, QStringLiteral("宏达建材"), QStringLiteral("10000"));
        // The vehicle belongs to supplier 1. It is the row that must vanish and come back as the
        // selection in the left list changes at the end of the test.
        t->exec(QStringLiteral("INSERT INTO 运输工具表(编号, 供应商编号, 运输工具, 车牌号, 标准货载, 运力平均单价) "
                               "VALUES (1, 1, '自卸车', '川A1', 20, 0)"));
        Opened o(t.db());
        o.press("TobarGYSH", "添加");
        // Supplier 1 is stored already, so 添加 proposes 2. The query below relies on that number to
        // find the saved row.
        QCOMPARE(o.text(QStringLiteral("Txt0")), QStringLiteral("2"));
        // The blanks on both sides must not reach the table; the row read back below has the name
        // without them.
        typeCommitted(o.find<QLineEdit>(QStringLiteral("Txt1")), QStringLiteral(" 永兴钢材 "));
        auto* kinds = o.find<QListWidget>(QStringLiteral("List1"));
        // Ticking the first two kinds gives the code 11000, a 1 at the position of each ticked
        // entry and 0 elsewhere.
        clickTick(kinds, 0);
        clickTick(kinds, 1);
        o.prompter.expectInform(SupplierWindow::kDigitsOnly);
        // The x raises the digits-only notice and is kept out of the box while the digits around
        // it stay, so 8x0 is stored as 80.
        QTest::keyClicks(o.find<QLineEdit>(QStringLiteral("Txt7")), QStringLiteral("8x0"));
        o.prompter.expectAsk(SupplierWindow::kSaveAnother, false);
        o.press("TobarGYSH", "保存");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        const platform::Rows row = t->query(QStringLiteral("SELECT 类别, 付款限额, 姓名 FROM 原材料供应商 WHERE 编号 = 2"));
        QCOMPARE(row.at(0, 0).toString(), QStringLiteral("11000"));
        QCOMPARE(row.at(0, 1).toDouble(), 80.0);
        // Nothing was typed for 姓名 in this test, yet it holds the supplier's name, trimmed like
        // the name itself.
        QCOMPARE(row.at(0, 2).toString(), QStringLiteral("永兴钢材"));
        QCOMPARE(o.column("MSF", 2), (QStringList{QStringLiteral("宏达建材"), QStringLiteral("永兴钢材")}));
        QCOMPARE(o.column("MSF", 1), (QStringList{QStringLiteral("大材"), QStringLiteral("大材、零星材料")}));
        // The kinds by name, not as the stored code; a click ticks them again.
        QCOMPARE(o.column("MSFGYSH", 1).last(), QStringLiteral("大材、零星材料"));
        // The new supplier is in the last row. Clicking it must turn the stored 11000 back into
        // ticks on entries 0 and 1, and leave entry 2 unticked.
        o.clickRow("MSFGYSH", o.find<QTableWidget>(QStringLiteral("MSFGYSH"))->rowCount() - 1);
        QCOMPARE(kinds->item(0)->checkState(), Qt::Checked);
        QCOMPARE(kinds->item(1)->checkState(), Qt::Checked);
        QCOMPARE(kinds->item(2)->checkState(), Qt::Unchecked);

        o.press("TobarGYSH", "添加");
        // Without its two trailing blanks this is the name of supplier 1. Comparing the raw text
        // would let the duplicate through.
        typeCommitted(o.find<QLineEdit>(QStringLiteral("Txt1")), QStringLiteral("宏达建材  "));
        clickTick(kinds, 0);
        o.prompter.expectInform(suppliers::SupplierStore::kNameTaken);
        o.press("TobarGYSH", "保存");
        QVERIFY(o.prompter.done());

        // Row 1 is the supplier just added, who has no vehicle, so the transport grid must come
        // out empty and not keep the vehicle of supplier 1. Row 0 then brings that vehicle back.
        o.clickRow("MSF", 1);
        QCOMPARE(o.column("MSFGYSH", 2), QStringList{QStringLiteral("永兴钢材")});
        QCOMPARE(o.find<QTableWidget>(QStringLiteral("MSFGJ"))->rowCount(), 0);
        o.clickRow("MSF", 0);
        QCOMPARE(o.column("MSFGJ", 3), QStringList{QStringLiteral("川A1")});
    }

    // A name pasted as nothing but characters that show nothing is no name,
    // as a box left empty is none: refused by its name, the focus put there.
    void aNameThatShowsNothingIsRefused()
    {
        TestDb t;
        Opened o(t.db());
        // The test later asks which widget has the focus, and QApplication::focusWidget gives null
        // while none of the program's windows is active.
        o.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(o.window.get()));
        o.press("TobarGYSH", "添加");
        // A zero-width space is a format character and not white space, so QString::trimmed leaves
        // it in place and isEmpty is false. The refusal therefore takes more than trimming. The
        // byte order mark pasted into the next box is of the same sort.
        pasteInto(o.find<QLineEdit>(QStringLiteral("Txt1")), QStringLiteral("\u200B"));
        pasteInto(o.find<QLineEdit>(QStringLiteral("Txt2")), QStringLiteral("\uFEFF"));   // 法人
        // A kind is ticked so that the missing name is the one thing left to refuse.
        clickTick(o.find<QListWidget>(QStringLiteral("List1")), 0);
        o.prompter.expectInform(suppliers::SupplierStore::kNoName);
        o.press("TobarGYSH", "保存");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
        QCOMPARE(QApplication::focusWidget(), o.find<QLineEdit>(QStringLiteral("Txt1")));
        // Counting the rows shows that the save was stopped, not merely remarked on.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 原材料供应商")).toInt(), 0);
    }

    // A limit of five digits is told as the box is left by Tab, naming the
    // box, which keeps the focus.
    void aLimitTooLongIsToldByItsName()
    {
        TestDb t;
        Opened o(t.db());
        // Tab moves the focus only in an active window, and the last check compares the focused
        // widget.
        o.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(o.window.get()));
        o.press("TobarGYSH", "添加");
        auto* limit = o.find<QLineEdit>(QStringLiteral("Txt7"));
        limit->setFocus();
        QTest::keyClicks(limit, QStringLiteral("12345"));
        // Five digits are one more than the notice allows. It is queued after the typing and
        // before Tab, because leaving the box is what raises it.
        o.prompter.expectInform(QStringLiteral("付款限额的数字位数不能大于4位！"));
        QTest::keyClick(limit, Qt::Key_Tab);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(QApplication::focusWidget(), limit);
    }

    // The answer to a supplier's save is lost and the server goes away; the
    // clerk corrects its limit meanwhile. Back, 保存 finds the first save
    // stored: the page shows that supplier, asks, and puts the correction
    // back as its change; the next 保存 changes it. One supplier.
    void correctionWhileAwayIsAChangeOfTheStoredSupplier()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (SupplierWindowTest_pg)");
        TestDb t;
        // The window's connection runs through the proxy, while t stays connected to the server
        // itself. That is why the counts below can be read whatever state the proxy is in. The
        // window is declared after the connection and the connection after the proxy, so they are
        // taken down in the opposite order.
        PgProxy proxy(t.target().port);
        platform::Db through(proxy.target(t.target()));
        QVERIFY2(through.open(), qPrintable(through.lastError()));
        Opened o(through);
        o.press("TobarGYSH", "添加");
        // Kept to show later that the page has come back to the same supplier and not to one with
        // a new number.
        const QString number = o.text(QStringLiteral("Txt0"));
        typeCommitted(o.find<QLineEdit>(QStringLiteral("Txt1")), QStringLiteral("永兴钢材"));
        clickTick(o.find<QListWidget>(QStringLiteral("List1")), 0);
        auto* limit = o.find<QLineEdit>(QStringLiteral("Txt7"));
        QTest::keyClicks(limit, QStringLiteral("80"));
        // Known by his name: his 编号 is no number the clerk looks for.
        const QString toldAs = QStringLiteral("供应商 永兴钢材");
        // Armed just before the save, since it applies to the next commit on this connection,
        // whichever that is. The server carries the commit out and only the answer is lost, so the
        // window cannot tell whether the supplier was stored.
        proxy.cutNextCommitAnswerAndGoDown();
        o.prompter.expectInform(common::kSaveNotKnown);
        o.press("TobarGYSH", "保存");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'/')));

        // The box now says 90 while the stored row has the 80 that was sent with the first save.
        // This difference is what the question after the reconnect is about.
        limit->selectAll();
        QTest::keyClicks(limit, QStringLiteral("90"));
        proxy.comeUp();
        // The answer true keeps the clerk's 90 in the box. This press settles what became of the
        // first save; the correction itself waits for the next press.
        o.prompter.expectAsk(common::kEarlierSaveStoredKeepChange.arg(toldAs), true);
        o.press("TobarGYSH", "保存");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'/')));
        QCOMPARE(o.text(QStringLiteral("Txt0")), number);
        QCOMPARE(o.text(QStringLiteral("Txt1")), QStringLiteral("永兴钢材"));
        QCOMPARE(limit->text(), QStringLiteral("90"));
        const QString count = QStringLiteral("SELECT COUNT(*) FROM 原材料供应商 WHERE 供应商名称 = '永兴钢材'");
        // A second insert under a new number would make this 2.
        QCOMPARE(t->scalar(count).toInt(), 1);

        // The page now holds a stored supplier with a change, so this save ends in the ordinary
        // question after a save and must update the row. The count stays 1 and the limit becomes
        // 90.
        o.prompter.expectAsk(SupplierWindow::kSaveAnother, false);
        o.press("TobarGYSH", "保存");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'/')));
        QCOMPARE(t->scalar(count).toInt(), 1);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 付款限额 FROM 原材料供应商 WHERE 编号 = ?"), {number.toInt()}).toDouble(), 90.0);
    }

    // A supplier clicked while the server is away: the read of his pages
    // fails and says so, and the pages keep what they showed; an emptied
    // list would read as "he has none".
    void aFailedListReadIsTold()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a server that goes away (SupplierWindowTest_pg)");
        TestDb t;
        fx::addSupplier(t.db(), 1, QStringLiteral("宏达建材"), QStringLiteral("10000"));
        fx::addSupplier(t.db(), 2, QStringLiteral("永兴钢材"), QStringLiteral("10000"));
        PgProxy proxy(t.target().port);
        platform::Db through(proxy.target(t.target()));
        QVERIFY2(through.open(), qPrintable(through.lastError()));
        Opened o(through);
        // The first click is made while the server can be reached, so the grid holds a known
        // supplier that the failed read must leave in place.
        o.clickRow("MSF", 0);
        QCOMPARE(o.column("MSFGYSH", 2), QStringList{QStringLiteral("宏达建材")});
        // Cuts the window's connection between the two clicks, so the second click's read is the
        // one that fails.
        proxy.goDown();
        o.prompter.expectInform(common::kReadFailed);
        o.clickRow("MSF", 1);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'/')));
        // The left list now stands on the second supplier while this grid still shows the first.
        // The notice tells the clerk that the read failed.
        QCOMPARE(o.column("MSFGYSH", 2), QStringList{QStringLiteral("宏达建材")});
    }

    // The answer to a delete on a page is lost and the server goes away.
    // Once it is back, the clerk's next 删除 of the same row learns that his
    // delete went through: told so and done, not refused as gone.
    void aLostDeleteIsFoundDone_data()
    {
        // The page travels as an int because QTest columns need a type known to the meta-type
        // system; the enum values are cast for it in the rows.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("rows");
        // The number column is what the final notice names: the supplier's 编号 here, the payment's
        // own number in the other row.
        QTest::newRow("a supplier") << int(SupplierWindow::SupplierPage) << "TobarGYSH" << "MSFGYSH"
                                    << SupplierWindow::kConfirmSupplierDelete << "1"
                                    << "SELECT COUNT(*) FROM 原材料供应商";
        QTest::newRow("a payment") << int(SupplierWindow::PaymentPage) << "TobarFK" << "MSFFK"
                                   << common::kConfirmDeleteRecord << "FK240301001"
                                   << "SELECT COUNT(*) FROM 供应商帐目明细";
    }
    void aLostDeleteIsFoundDone()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (SupplierWindowTest_pg)");
        QFETCH(int, page);
        QFETCH(QString, bar);
        QFETCH(QString, list);
        QFETCH(QString, question);
        QFETCH(QString, number);
        QFETCH(QString, rows);
        TestDb t;
        fx::addSupplier(t.db(), 1, QStringLiteral("宏达建材"), QStringLiteral("10000"));
        // The payment is added for the payment row alone, so in the other row the supplier is
        // deleted with no payment recorded against him.
        if (page == SupplierWindow::PaymentPage)
            fx::addPayment(t.db(), QStringLiteral("FK240301001"), QStringLiteral("宏达建材"), 300);
        PgProxy proxy(t.target().port);
        platform::Db through(proxy.target(t.target()));
        QVERIFY2(through.open(), qPrintable(through.lastError()));
        Opened o(through);
        // Here the page is chosen by clicking its tab, which needs the tab visible. It is, because
        // Opened gets an empty profile; with the three menu pages granted the payment tab is
        // hidden.
        QTabBar* tabs = o.find<QTabWidget>(QStringLiteral("SSTab"))->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        o.clickRow(list.toUtf8().constData(), 0);
        // Kept in a variable because its bytes are used by two presses. The temporary in the line
        // above may be used directly, since it lives until that call returns.
        const QByteArray toolbar = bar.toUtf8();
        proxy.cutNextCommitAnswerAndGoDown();
        // The question comes before the commit and the notice after it, and they are queued in
        // that order. The notice says that the outcome is unknown, neither done nor failed.
        o.prompter.expectAsk(question, true);
        o.prompter.expectInform(common::kWriteOutcomeUnknown);
        o.press(toolbar.constData(), "删除");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'/')));

        proxy.comeUp();
        // No question is queued this time: the second press is answered by the notice alone, with
        // the number of the row that is already gone.
        o.prompter.expectInform(common::kEarlierWriteDone.arg(number));
        o.press(toolbar.constData(), "删除");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'/')));
        QCOMPARE(t->scalar(rows).toInt(), 0);
        // The row was still listed after the first press, as its fate was unknown. Once the delete
        // is known to be done it has to leave the grid too.
        QCOMPARE(o.find<QTableWidget>(list)->rowCount(), 0);
    }

    // A 品名 with an apostrophe is listed with its category and shown in the
    // fields; a rent change asks about the rental lines before saving.
    void thePriceListShowsAnApostropheNameAndAsksAboutTheRent()
    {
        TestDb t;
        // The fourth digit marks another kind than the first-kind suppliers elsewhere in these
        // tests; the material added next is in the category 租赁材料.
        fx::addSupplier(t.db(), 1, QStringLiteral("租赁站"), QStringLiteral("00010"));
        // The name is bound to a placeholder because its apostrophe would end a quoted SQL
        // literal. The window's own queries meet the same name when they look up the category and
        // the rental lines.
        t->exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 库房编号) VALUES (1, '租赁材料', ?, 'Φ48', '米', 1)"),
                {QStringLiteral("O'Neil钢管")});
        t->exec(QStringLiteral("INSERT INTO 材料价格表(编号, 供应商编号, 品名, 规格, 单位平均价格, 备注, 单位) "
                               "VALUES (1, 1, ?, 'Φ48', 2, '无', '米')"),
                {QStringLiteral("O'Neil钢管")});
        fx::addRentalLine(t.db(), QStringLiteral("租赁站"), QStringLiteral("租"), 10, 2, QDate(2024, 3, 1),
                          QStringLiteral("O'Neil钢管"));
        Opened o(t.db(), fromMenu({0, 1, 2}, 2));
        QCOMPARE(o.column("MSFJG", 3), QStringList{QStringLiteral("O'Neil钢管")});
        // The price table row was inserted without a category, so the one shown must have been
        // found through the material's row in 材料规格表. A lookup that stumbles over the apostrophe
        // would leave this cell wrong.
        QCOMPARE(o.column("MSFJG", 2), QStringList{QStringLiteral("租赁材料")});
        o.clickRow("MSFJG", 0);
        QCOMPARE(o.text(QStringLiteral("CmbJG2")), QStringLiteral("O'Neil钢管"));
        auto* price = o.find<QLineEdit>(QStringLiteral("TxtJG1"));
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("3"));
        // Two questions in a fixed order: first whether the rental lines follow the new rent, then
        // whether to go on with another price. Answering true to the first is what makes the
        // rental line change below.
        o.prompter.expectAsk(suppliers::PriceStore::kCarryRent, true).expectAsk(SupplierWindow::kSaveAnother, false);
        o.press("TobarJG", "保存");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        // The rental line and the price list must both go from 2 to 3, so one save has written two
        // tables.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 日租金 FROM 租赁明细表")).toDouble(), 3.0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 单位平均价格 FROM 材料价格表")).toDouble(), 3.0);
    }

    // The price page tells its use in its three notes, and names the price
    // with its colon until a category chosen names it by that category.
    void thePricePageShowsItsNotesAndNamesThePrice()
    {
        TestDb t;
        Opened o(t.db(), fromMenu({0, 1, 2}, 2));
        auto* label = o.find<QLabel>(QStringLiteral("LabJG1"));
        // Climbs from the label to the page that holds it. QTabWidget keeps its pages in a
        // QStackedWidget, so the widget whose parent is one is the page itself. The label must lie
        // on a tab page, or the climb runs out of parents.
        QWidget* page = label;
        while (!qobject_cast<QStackedWidget*>(page->parentWidget()))
            page = page->parentWidget();
        QStringList notes;
        // Takes the labels that begin with a digit and the mark 、, with or without 注： before them.
        // Field captions do not fit that pattern and stay out, and a fourth note would make the
        // comparison fail.
        for (const QLabel* note : page->findChildren<QLabel*>())
            if (QRegularExpression(QStringLiteral("^(注：)?\\d、")).match(note->text()).hasMatch())
                notes << note->text();
        QCOMPARE(notes, (QStringList{
                            QStringLiteral("注：1、对于固定的长期合作的供应商，可以在设置他们各种所供材料的价格,在材料入库时将自动调用它们到入库单"),
                            QStringLiteral("2、由于租赁材料比较特殊，同种材料不同规格的日租金基本是一样的,如果是一样的，只要设置一种规格"
                                           "的单价就可以了，系统默认所有规格都以当前设置的价格"),
                            QStringLiteral("3、此功能选用，不用不影响系统操作。")}));
        QCOMPARE(label->text(), QStringLiteral("单位平均价格："));
        o.press("TobarJG", "添加");
        auto* category = o.find<QComboBox>(QStringLiteral("CmbJG0"));
        QAbstractItemView* categories = openList(category);
        // Opening the list may take a few turns of the event loop, so the check is repeated until
        // it holds or times out.
        QTRY_VERIFY(categories->isVisible());
        clickEntry(category, QStringLiteral("租赁材料"));
        // The caption changes in wording and loses its colon, which shows that it was set by the
        // choice of category.
        QCOMPARE(label->text(), QStringLiteral("单位日租金"));
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'/')));
    }

    // Lists opened and chosen from with the mouse: the transport page's
    // supplier stays chosen; the price page's 品名 list opens with the
    // category's names. The money pages show no tab of their own.
    void dropDownsTakeAMouseChoice()
    {
        // Seeded content is needed for the price page: its lists must offer the category 大材 and
        // the name 水泥, which this test does not insert itself.
        TestDb t(TestDb::Content::Seeded);
        fx::addSupplier(t.db(), 1, QStringLiteral("华强建材有限公司"), QStringLiteral("10000"));
        fx::addSupplier(t.db(), 2, QStringLiteral("宏达建材"), QStringLiteral("10000"));
        Opened o(t.db(), fromMenu({0, 1, 2}, 1));
        auto* tabs = o.find<QTabWidget>(QStringLiteral("SSTab"));
        // Hidden is a stronger demand than switched off: with these three pages granted the money
        // tabs must not be seen at all.
        for (int page : {SupplierWindow::PaymentPage, SupplierWindow::SettlementPage})
            QVERIFY(!tabs->isTabVisible(page));

        o.press("TobarGJ", "添加");
        auto* supplier = o.find<QComboBox>(QStringLiteral("CmbGJ0"));
        QAbstractItemView* suppliers = openList(supplier);
        QTRY_VERIFY(suppliers->isVisible());
        clickEntry(supplier, QStringLiteral("华强建材有限公司"));
        // The list must close on the choice, and the text is compared after that, so a choice
        // undone by the closing list would be caught.
        QTRY_VERIFY(!suppliers->isVisible());
        QCOMPARE(supplier->currentText(), QStringLiteral("华强建材有限公司"));
        QCOMPARE(o.text(QStringLiteral("TxtGJ1")), QStringLiteral("1"));

        o.clickTree(QStringLiteral("供应商原材料价格设置"));
        o.press("TobarJG", "添加");
        auto* category = o.find<QComboBox>(QStringLiteral("CmbJG0"));
        QAbstractItemView* categories = openList(category);
        QTRY_VERIFY(categories->isVisible());
        clickEntry(category, QStringLiteral("大材"));
        QCOMPARE(category->currentText(), QStringLiteral("大材"));
        auto* name = o.find<QComboBox>(QStringLiteral("CmbJG2"));
        QAbstractItemView* names = openList(name);
        // A fixed wait instead of a repeated check: the list has to be still open after 50 ms. A
        // list that opens and closes again at once, for example because its entries are filled in
        // late, would pass a check that stops at the first success.
        QTest::qWait(50);
        QVERIFY(names->isVisible());
        QVERIFY(name->findText(QStringLiteral("水泥")) >= 0);
        clickEntry(name, QStringLiteral("水泥"));
        QCOMPARE(name->currentText(), QStringLiteral("水泥"));
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'/')));
    }

    // 80 % of 1000 delivered less 300 paid: entering the amount of a new
    // "应付" proposes 500; leaving it above that is refused and set back.
    void thePaymentPageProposesAndLimitsTheAmount()
    {
        TestDb t;
        // The last argument is the percentage that may be paid, which gives 1000 × 80 % = 800,
        // less the 300 already paid = 500.
        fx::addSupplier(t.db(), 1, QStringLiteral("宏达"), QStringLiteral("10000"), 80);
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), QStringLiteral("宏达"), 1000, QDate(2024, 3, 1));
        fx::addPayment(t.db(), QStringLiteral("FK240301001"), QStringLiteral("宏达"), 300);
        suppliers::SupplierLinks links;
        links.pickSupplier = [](QWidget&) { return std::optional<QString>(QStringLiteral("宏达")); };
        links.pickPaymentSite = [](QWidget& window) {
            window.findChild<QComboBox*>(QStringLiteral("CmbFK4"))->setEditText(fx::kSite);
        };
        Opened o(t.db(), {}, links);
        QCOMPARE(o.column("MSFFK", 0), QStringList{QStringLiteral("FK240301001")});
        o.find<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(SupplierWindow::PaymentPage);
        o.press("TobarFK", "添加");
        // Supplier, site, means and kind are entered before the amount box is touched, because the
        // proposal is worked out from them when the box gets the focus.
        QTest::mouseClick(o.find<QPushButton>(QStringLiteral("CmdGys1")), Qt::LeftButton);
        QTest::mouseClick(o.find<QPushButton>(QStringLiteral("cmdgd0")), Qt::LeftButton);
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbFK2"))->lineEdit(), QStringLiteral("现金"));
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbFK3"))->lineEdit(), QStringLiteral("应付"));
        auto* amount = o.find<QLineEdit>(QStringLiteral("TxtFK1"));
        // A click and not setText, since it is entering the empty box that fills in the proposal.
        QTest::mouseClick(amount, Qt::LeftButton);
        QCOMPARE(amount->text(), QStringLiteral("500.00"));
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("600"));
        o.prompter.expectInform(QStringLiteral("可付款金额为：500元"));
        // Clicking another field makes the amount lose the focus, which is when 600 is held
        // against the 500 that may be paid. The notice has to be queued before this click.
        QTest::mouseClick(o.find<QLineEdit>(QStringLiteral("TxtFK5")), Qt::LeftButton);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        // Only the beginning is compared, so the amount may be set back as 500 or as 500.00.
        QVERIFY(amount->text().startsWith(QStringLiteral("500")));
        // Typed past the fen, it is stored to the fen with the capitals of
        // what is stored, and the page shows both so while the print is offered.
        amount->selectAll();
        // Half a fen past 400.00 has to go up to 400.01. The capitals must be made from the
        // rounded amount, or figure and words on the voucher would disagree.
        QTest::keyClicks(amount, QStringLiteral("400.005"));
        QString shown;
        // The callback runs while the question is open and copies both fields at that moment.
        // Reading them after the press would show whatever the page holds once the save has
        // finished.
        o.prompter.expectAsk(SupplierWindow::kPrintPayment, false, [&] {
            shown = amount->text() + u' ' + o.find<QLineEdit>(QStringLiteral("TxtFK2"))->text();
        });
        o.press("TobarFK", "保存");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(shown, QStringLiteral("400.01 肆佰点零壹元整"));
        // The earlier payment is 300, so the condition picks out the new row alone.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 大写 FROM 供应商帐目明细 WHERE 支取金额 > 400")).toString(),
                 QStringLiteral("肆佰点零壹元整"));
        // 300 paid before and 400.01 now. QCOMPARE compares doubles with a small tolerance, so the
        // sum need not match to the last bit.
        QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细")).toDouble(), 700.01);
        QCOMPARE(o.find<QTableWidget>(QStringLiteral("MSFFK"))->rowCount(), 2);
    }

    // The payment grid keeps the version read with its values: a payment
    // another user changed after the list was read is refused as stale when
    // its row is saved, and his change stays.
    void aPaymentChangedSinceListedIsNotOverwritten()
    {
        TestDb t;
        fx::addSupplier(t.db(), 1, QStringLiteral("宏达"), QStringLiteral("10000"));
        fx::addGoods(t.db(), QStringLiteral("材料入库表"), QStringLiteral("宏达"), 1000, QDate(2024, 3, 1));
        fx::addPayment(t.db(), QStringLiteral("FK240301001"), QStringLiteral("宏达"), 300);
        fx::addPayment(t.db(), QStringLiteral("FK240301002"), QStringLiteral("宏达"), 100);
        Opened o(t.db());
        o.find<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(SupplierWindow::PaymentPage);
        QCOMPARE(o.column("MSFFK", 0), (QStringList{QStringLiteral("FK240301001"), QStringLiteral("FK240301002")}));
        // Written through the test's own handle after the window has read its list, so the window
        // cannot know of it. The statement changes nothing but the amount.
        t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 支取金额 = 250 WHERE 工资编号 = 'FK240301001'"));

        // Selecting the row must not pick up the newer version along the way. If it did, the save
        // below would go through with the old values on the page.
        o.clickRow("MSFFK", 0);
        auto* remark = o.find<QLineEdit>(QStringLiteral("TxtFK6"));
        remark->selectAll();
        QTest::keyClicks(remark, QStringLiteral("new"));
        o.prompter.expectInform(common::kStaleDocument);
        o.press("TobarFK", "保存");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        // 250 is the other user's amount; the 300 that the window had listed would mean that his
        // change was overwritten.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 支取金额 FROM 供应商帐目明细 WHERE 工资编号 = 'FK240301001'")).toDouble(), 250.0);

        // The other row was not changed since: its save goes through.
        o.clickRow("MSFFK", 1);
        remark->selectAll();
        QTest::keyClicks(remark, QStringLiteral("new"));
        o.prompter.expectAsk(SupplierWindow::kPrintPayment, false);
        o.press("TobarFK", "保存");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 备注 FROM 供应商帐目明细 WHERE 工资编号 = 'FK240301002'")).toString(),
                 QStringLiteral("new"));
    }

    // The payment page as a pick list's add button opens it: 预览 prints the
    // listed payment on the paper chosen (the dot-matrix voucher here), a
    // print that cannot be written says so, and 删除 asks first.
    void thePaymentVoucherTakesThePaperAndDeleteAsksFirst()
    {
        TestDb t;
        // Has a name so that it lives until the end of the test, through both print attempts.
        const ProgramShare share;
        fx::addSupplier(t.db(), 1, QStringLiteral("宏达"), QStringLiteral("10000"));
        // The size of the amount shows that the voucher prints twelve digits before the point in
        // full, grouped by thousands and with both decimals, and not in exponent form.
        fx::addPayment(t.db(), QStringLiteral("FK240301001"), QStringLiteral("宏达"), 987654321012.34);
        ScriptedPrompter prompter;
        common::Session session = fx::user();
        app::WindowRegistry registry;
        suppliers::registerSupplierWindows(registry);
        app::WindowContext context{session, t.db(), prompter, nullptr};
        // The registry makes the window as it would for any opener, with no profile handed over.
        // The pointer it returns is owned here and frees the window at the end of the test. The
        // cast below gives null if another class was registered under that name.
        std::unique_ptr<QWidget> created(registry.create(names::window::kSuppliers, context, {}));
        auto* window = qobject_cast<SupplierWindow*>(created.get());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("fkd.pdf"));
        // Sends the print to a PDF file, so the test needs no printer and can read the voucher's
        // text back.
        window->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        window->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(SupplierWindow::PaymentPage);
        auto* grid = window->findChild<QTableWidget*>(QStringLiteral("MSFFK"));
        // The row is selected with the mouse because 预览 and 删除 below act on the payment shown on
        // the page.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
        const auto press = [&](const char* caption) {
            auto* bar = window->findChild<QToolBar*>(QStringLiteral("TobarFK"));
            QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
        };
        // Answers the paper dialog by choosing the second kind and accepting. It is shared by both
        // previews, so the second differs from the first in its file alone.
        const auto dotMatrix = [](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("Opt1")), Qt::LeftButton);
            return int(QDialog::Accepted);
        };
        prompter.expectDialog(names::window::kPaperChoice, dotMatrix);
        press("预览");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("FK240301001")) && text.contains(QStringLiteral("987,654,321,012.34"))
                     && text.contains(QStringLiteral("制单：张三")),
                 qPrintable(text));

        // The folder none does not exist inside the temporary folder, so the file cannot be
        // created. The paper is still asked for first, and the failure notice comes after it.
        window->setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath(QStringLiteral("none/fkd.pdf"))});
        prompter.expectDialog(names::window::kPaperChoice, dotMatrix).expectInform(common::kPrintFailed);
        press("预览");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

        // First the answer no, which must leave the row in place, then yes. One row and then none
        // shows that the answer decides and not the mere asking.
        prompter.expectAsk(common::kConfirmDeleteRecord, false);
        press("删除");
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 1);
        prompter.expectAsk(common::kConfirmDeleteRecord, true);
        press("删除");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 0);
        QCOMPARE(grid->rowCount(), 0);
    }

    // After a settle 退出 leaves at once: the emptied period box losing the
    // focus to the voucher's preview in front is no period left empty.
    void exitAfterASettleTellsNothing()
    {
        TestDb t;
        addMarchGoods(t);
        Opened o(t.db(), {}, settlingLinks());
        settleMarch(o);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(o.text(QStringLiteral("TxtRq1")), QString());
        // Gives the emptied box the focus first. Otherwise activating the other window would take
        // the focus from some other widget and the case would not be tried.
        QTest::mouseClick(o.find<QLineEdit>(QStringLiteral("TxtRq1")), Qt::LeftButton);
        QWidget preview;
        preview.show();
        // Takes the place of the voucher's preview: the supplier window loses activation and with
        // it the focus in the period box. No notice is queued, so one raised here or by 退出 would
        // be unexpected.
        QApplication::setActiveWindow(&preview);
        QApplication::setActiveWindow(o.window.get());   // clicked on its 退出
        o.press("Toolbar1", "退出");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QVERIFY(!o.window->isVisible());
    }

    // Deleting a settlement asks for the operation password; a wrong one
    // changes nothing.
    void aSettlementIsSettledAndItsDeleteAsksForThePassword()
    {
        TestDb t;
        addMarchGoods(t);
        const suppliers::SupplierLinks links = settlingLinks();
        Opened o(t.db(), {}, links);
        settleMarch(o);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 付款标志 FROM 材料入库表")).toString(), QStringLiteral("已付"));
        // Read from the table, as the number is given out during the settlement. It is compared
        // further on with the number the page shows for the loaded settlement.
        const QString number = t->scalar(QStringLiteral("SELECT 编号 FROM 供应商结算表")).toString();
        QCOMPARE(o.text(QStringLiteral("TxtBh")), QString());

        // Settling empties the page, number included, so a delete pressed straight afterwards has
        // no settlement to act on and must say so before any question or password.
        o.prompter.expectInform(suppliers::SupplierSettlementStore::kNothingLoaded);
        o.press("TobarJS", "删除结算");
        // The settlement query hands the listed settlement back (mode 4).
        o.window->close();
        suppliers::SupplierLinks loading = links;
        // Stays -1 if 查询 never calls the link, so the comparison below also fails in that case.
        int askedMode = -1;
        // Stands in for the query dialog and returns the first settlement listed, the one just
        // made. It refers to t and askedMode, which are declared before the second window and so
        // outlive it.
        loading.pickSettlement = [&](QWidget&, int mode, const suppliers::PaymentCaller&) {
            askedMode = mode;
            const auto listed = suppliers::listSettlements(t.db(), fx::user(), {});
            return std::optional<suppliers::PickedSettlement>(suppliers::PickedSettlement{listed.at(0), {}});
        };
        Opened again(t.db(), {}, loading);
        again.find<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(SupplierWindow::SettlementPage);
        again.press("TobarJS", "查询");
        QCOMPARE(askedMode, names::settle_query_mode::kSupplierPage);
        QCOMPARE(again.text(QStringLiteral("TxtBh")), number);
        // The settled sum comes back with the record, matching the single receipt of 1000.
        QCOMPARE(again.text(QStringLiteral("TxtJS2")), QStringLiteral("1000"));
        // The three steps are queued in the order the user meets them: the question, the password
        // dialog, and the refusal. The dialog is accepted, so it is the password's check that
        // stops the delete and not a cancelled dialog.
        again.prompter.expectAsk(SupplierWindow::kConfirmSettlementDelete, true)
            .expectDialog(QStringLiteral("FrmCzmm"), [](QDialog& dialog) {
                dialog.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("wrong"));
                return int(QDialog::Accepted);
            })
            .expectInform(suppliers::SupplierSettlementStore::kWrongPassword);
        again.press("TobarJS", "删除结算");
        QVERIFY2(again.prompter.done(), qPrintable(again.prompter.pending()));
        // The settlement is still there, although the question was answered with yes.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 1);
    }

    // Settled, March's receipt is open no longer; loaded through 查询, the
    // settlement's 打印明细 prints it, as the settlement counted it.
    void aLoadedSettlementPrintsTheGoodsItSettled()
    {
        TestDb t;
        // The first window lives in the block below and is gone before the second opens, so what
        // is printed must come from the stored settlement and not from figures left on the page.
        addMarchGoods(t);
        {
            Opened o(t.db(), {}, settlingLinks());
            settleMarch(o);
            QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        }
        suppliers::SupplierLinks loading = settlingLinks();
        loading.pickSettlement = [&](QWidget&, int, const suppliers::PaymentCaller&) {
            const auto listed = suppliers::listSettlements(t.db(), fx::user(), {});
            return std::optional<suppliers::PickedSettlement>(suppliers::PickedSettlement{listed.at(0), {}});
        };
        QString printed;
        QString report;
        // Takes the place of the real print and notes the name of the table holding the rows and
        // the report file. Both are read after the click.
        loading.print = [&](const QString& table, const QString& file) {
            printed = table;
            report = file;
        };
        Opened again(t.db(), {}, loading);
        again.find<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(SupplierWindow::SettlementPage);
        again.press("TobarJS", "查询");
        // The receipt is marked as paid by now, so a list of unpaid goods would be empty. The
        // button has to gather the rows by the settlement that was loaded.
        QTest::mouseClick(again.find<QPushButton>(QStringLiteral("CmdJS1")), Qt::LeftButton);
        QCOMPARE(report, suppliers::kUnpaidDeliveriesReport);
        // The table name is put into the statement as text because a name cannot be bound as a
        // parameter. The result must be the single value 1000, the receipt once and at its full
        // amount.
        QCOMPARE(t->query(QStringLiteral("SELECT 金额 FROM %1").arg(printed)).texts(0), QStringList{"1000"});
        QVERIFY2(again.prompter.done(), qPrintable(again.prompter.pending()));
    }
};

// Enters the class with the test runner. The moc include after it is needed because the Q_OBJECT
// class is defined in a source file, so its meta-object code has to be compiled in here.
QUARROW_TEST(SupplierWindowTest)
#include "supplier_window_test.moc"
