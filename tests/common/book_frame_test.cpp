/*
 * Drives a register page through its toolbar, list and fields, against a small table the test
 * makes itself. Book wires the page's hooks to an EntryStore, which does the SQL, and to header
 * fields, which show and read one Entry; the page decides when each hook runs. The tests click
 * like a user and then compare three things: the boxes, the toolbar read as a string of 1 and 0,
 * and the table read directly. Messages and questions go to a scripted prompter, so what is
 * expected has to be queued before the click that brings it up. Rows added straight to the store
 * reach the list at the next 刷新.
 */
#include "ui/book_frame.h"
#include "ui/header_fields.h"
#include "ui/window_registry.h"

#include "platform/db/db.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

namespace book_trial {

using common::BookEntry;
using common::Refusal;
using common::SaveOutcome;
using common::WriteOutcome;
using namespace driving;

// The same constant is what the store or the check hook refuses with and what the prompter
// expects, so a test compares the message passed through the page, not a second copy of it.
const QString kNameMissing = QStringLiteral("名称不能为空！");
const QString kAskDelete = QStringLiteral("确定删除吗？");
const QString kInUse = QStringLiteral("在用，不能删除！");

// What the header fields bind to by member pointer: filling copies an Entry into the boxes,
// reading copies the boxes into an Entry.
struct Entry {
    QString number;
    QString name;
};

// A book of entries in a table made by the test: one row an entry, a
// version that each write moves on, and an in-use mark that keeps it.
class EntryStore {
public:
    // Creates the table at once, so a database can hold one EntryStore and the store must exist
    // before a test runs SQL of its own on 试验簿.
    explicit EntryStore(platform::Db& db) : db_(db)
    {
        db_.exec("CREATE TABLE 试验簿 (编号 VARCHAR(10) PRIMARY KEY, 名称 VARCHAR(20), 在用 INTEGER, 版本 INTEGER)");
    }

    // Writes past the page, as another program would. The version starts at 1, so the first saved
    // change carries 1 and leaves 2.
    void add(const QString& number, const QString& name, bool inUse = false)
    {
        db_.exec("INSERT INTO 试验簿 VALUES (?, ?, ?, 1)", {number, name, inUse ? 1 : 0});
    }

    // Gives a row's number twice, once as a shown cell and once as the row's key. The key is what
    // opens the entry later, so sorting the list cannot mix entries up. The last value is the
    // in-use mark, which inUse() later finds again as the row's colour.
    std::vector<common::BookRow> rows()
    {
        std::vector<common::BookRow> rows;
        const platform::Rows read = db_.query("SELECT 编号, 名称, 在用, 版本 FROM 试验簿 ORDER BY 编号");
        for (int r = 0; r < read.size(); ++r)
            rows.push_back({{read.at(r, 0).toString(), read.at(r, 1).toString()}, read.at(r, 0).toString(),
                            read.at(r, 2).toInt() != 0});
        return rows;
    }

    // Returns the entry with its version as text. The page holds that version while the entry is
    // open and hands it back in BookEntry, where save() and remove() turn it into a number again.
    // A number no longer in the table gives nullopt.
    std::optional<std::pair<Entry, QString>> shown(const QString& number)
    {
        const platform::Rows read = db_.query("SELECT 名称, 版本 FROM 试验簿 WHERE 编号 = ?", {number});
        if (read.size() == 0)
            return std::nullopt;
        return std::pair{Entry{number, read.at(0, 0).toString()}, read.at(0, 1).toString()};
    }

    // An empty name is refused first, for new and existing entries alike, and the refusal names
    // the field so that the page can focus it. After that an empty number means a new entry, and
    // any other number means a change to the entry shown.
    SaveOutcome save(const Entry& e, const BookEntry& on)
    {
        if (e.name.isEmpty())
            return SaveOutcome::refused({kNameMissing, QStringLiteral("name")});
        if (on.number.isEmpty()) {
            // The number comes from the row count: with an empty table the count is 0 and the
            // first entry becomes B1.
            const QString number = "B" + QString::number(db_.scalar("SELECT COUNT(*) FROM 试验簿").toInt() + 1);
            add(number, e.name);
            return SaveOutcome::done(number);
        }
        // The version in the WHERE clause is the whole check against overwriting. If the page read
        // version 1 and another writer has since made it 2, no row matches, nothing is written and
        // the save is refused as stale. A row deleted in the meantime ends the same way.
        if (db_.exec("UPDATE 试验簿 SET 名称 = ?, 版本 = 版本 + 1 WHERE 编号 = ? AND 版本 = ?",
                     {e.name, on.number, on.version.toInt()})
                .numRowsAffected() != 1)
            return SaveOutcome::refused({common::kStaleDocument});
        return SaveOutcome::done(on.number);
    }

    WriteOutcome remove(const BookEntry& on)
    {
        // Deletes the row just as it was read: a changed version or a row already gone matches
        // nothing and is refused as stale.
        if (db_.exec("DELETE FROM 试验簿 WHERE 编号 = ? AND 版本 = ?", {on.number, on.version.toInt()})
                .numRowsAffected() != 1)
            return WriteOutcome::refused({common::kStaleDocument});
        return WriteOutcome::done();
    }

private:
    platform::Db& db_;
};

// A book of two pages: the entry page over its fields and a page of nothing.
class Book : public QDialog {
public:
    using Adjust = std::function<void(common::BookPageDeclaration&, common::BookPageHooks&)>;

    // The order matters. The store creates its table before anything can query it, the fields
    // exist before the page takes their layout, and reload() comes last because it calls the rows
    // hook. The hooks capture this and look up page and fields when they run, not when they are
    // made.
    Book(platform::Db& db, platform::Prompter& prompter, const Adjust& adjust = {}) : store(db)
    {
        fields = std::make_unique<common::HeaderFields<Entry>>(std::vector<common::HeaderField<Entry>>{
            {{.objectName = "TxtB0", .caption = "编号：", .member = "number", .access = common::FieldAccess::ReadOnly},
             &Entry::number},
            {{.objectName = "TxtB1", .caption = "名称：", .member = "name", .row = 1}, &Entry::name},
        });
        common::BookPageHooks hooks;
        hooks.rows = [this] { return store.rows(); };
        hooks.clear = [this] { fields->clear(); };
        hooks.start = [this] { fields->control("name")->setFocus(); };
        // Reads the entry before touching the boxes, so a key whose row has gone leaves them as
        // they were and reports nothing to show.
        hooks.show = [this](const QString& key) -> std::optional<common::BookShown> {
            const auto shown = store.shown(key);
            if (!shown)
                return std::nullopt;
            fields->fill(shown->first);
            // The second value tells the page whether the entry may be deleted. For a row in use
            // it is false, which turns 删除 off.
            return common::BookShown{shown->second, !inUse(key)};
        };
        // Reads into a fresh Entry. The read-only number box does not decide which row is written;
        // that is on.number, kept by the page.
        hooks.save = [this](const BookEntry& on) {
            Entry e;
            fields->read(e);
            return store.save(e, on);
        };
        hooks.remove = [this](const BookEntry& on) { return store.remove(on); };
        // Records the number instead of printing, so a test can tell which entry the page meant.
        hooks.print = [this](const QString& number) { printed << number; };
        // The field name in a refusal is the member name given to the header field, such as
        // "name".
        hooks.focus = [this](const Refusal& refusal) { fields->focus(refusal.field); };
        common::BookPageDeclaration declaration;
        declaration.code = "B";
        declaration.title = "试验登记";
        declaration.listCaption = "试验列表：";
        declaration.listHeaders = QStringList{"编号", "名称"};
        declaration.listWidths = {1200, 2000};
        declaration.askDelete = kAskDelete;
        // The default Adjust is an empty std::function, which tests false and leaves the standard
        // page. A given one must run here, before the hooks are moved into the page.
        if (adjust)
            adjust(declaration, hooks);
        page = new common::BookPage(prompter, declaration, std::move(hooks), fields->layout());
        // Three tabs, with content on the first. grantedPages expects three, as its strings have
        // one character a tab.
        tabs = new QTabWidget;
        tabs->addTab(page, "登记");
        tabs->addTab(new QWidget, "查询");
        tabs->addTab(new QWidget, "统计");
        common::layOutBookFrame(*this, "功能选择区", "bh", "试验", {{"bh01", "登记"}, {"bh02", "查询"}}, tabs,
                                [](const QString&) {});
        // Fills the list from the still empty table; entries a test adds afterwards need 刷新.
        page->reload();
    }

    // Answers from the list's colours rather than the database, so it is as old as the last load
    // of the list. The first cell must be exactly red, and a key not in the list counts as not in
    // use.
    bool inUse(const QString& key) const
    {
        for (int r = 0; r < page->list()->rowCount(); ++r)
            if (common::bookRowKey(page->list(), r) == key)
                return page->list()->item(r, 0)->background().color() == QColor(255, 0, 0);
        return false;
    }

    // Public so that tests can add rows behind the page's back and look at its parts.
    EntryStore store;
    std::unique_ptr<common::HeaderFields<Entry>> fields;
    common::BookPage* page = nullptr;
    QTabWidget* tabs = nullptr;
    QStringList printed;
};

// Clicks the real button, so a disabled one does nothing, as for a user. The caption is looked up
// as the action's object name and must exist in the bar. Events are run before returning, so that
// queued work is done when the test compares.
void press(QWidget& window, const char* caption)
{
    auto* bar = child<QToolBar>(window, "TobarB");
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
    QCoreApplication::processEvents();
}

// The page's toolbar as 1/0 by button, in its order.
QString states(QWidget& window)
{
    // Separators are skipped, so the string has one character a button: seven on the standard
    // page, six on the page with its own tools.
    QString seen;
    for (QAction* action : child<QToolBar>(window, "TobarB")->actions())
        if (!action->isSeparator())
            seen += action->isEnabled() ? u'1' : u'0';
    return seen;
}

// Counts in the table, not in the list, so tests can tell what was stored from what is shown.
int count(platform::Db& db)
{
    return db.scalar("SELECT COUNT(*) FROM 试验簿").toInt();
}

// Each test makes its own database, prompter and Book, in that order, because the Book keeps using
// the other two and must be destroyed first.
class BookFrameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A row sorted by its header still opens its own entry; the toolbar
    // follows idle, shown (删除 off for a row in use) and new.
    void aListedRowOpensByItsKeyWhateverTheSort()
    {
        TestDb t;
        ScriptedPrompter prompter;
        Book book(t.db(), prompter);
        book.store.add("B1", "甲");
        book.store.add("B2", "乙", true);
        book.store.add("B3", "丙");
        showDialog(book);
        press(book, "刷新");
        QCOMPARE(states(book), QStringLiteral("1000101"));
        QTableWidget* list = book.page->list();
        QHeaderView* header = list->horizontalHeader();
        // The middle of the name column's header, in the coordinates of the header's viewport,
        // where the click is sent.
        const QPoint onName(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        // The second click turns the order round. No particular order is expected.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        const QString first = cell(list, 0, 0);
        // B1 must have left the top row; otherwise a page that opened entries by row position
        // would pass as well.
        QVERIFY(first != QStringLiteral("B1"));
        clickCell(list, 0, 1);
        QCOMPARE(text(book, "TxtB0"), first);
        QCOMPARE(text(book, "TxtB1"), cell(list, 0, 1));
        // B2 is searched for by its number, since the sort decides which row it stands in.
        for (int r = 0; r < list->rowCount(); ++r)
            if (cell(list, r, 0) == QStringLiteral("B2"))
                clickCell(list, r, 0);
        QCOMPARE(text(book, "TxtB1"), QStringLiteral("乙"));
        // The single 0, in third place, is 删除: B2 was added as in use.
        QCOMPARE(states(book), QStringLiteral("1101111"));
        press(book, "打印");
        QCOMPARE(book.printed, QStringList{"B2"});
        press(book, "添加");
        // 添加 empties the boxes and puts the cursor in the name, through the clear and start hooks.
        QCOMPARE(states(book), QStringLiteral("0001101"));
        QCOMPARE(text(book, "TxtB0"), QString());
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(book, "TxtB1"));
        QVERIFY(prompter.done());
    }

    // A refused save is told, its field focused and the entry kept; a row
    // changed by another since it was shown is not written over; 删除 asks.
    void refusedSavesKeepTheEntryAndDeleteAsks()
    {
        TestDb t;
        ScriptedPrompter prompter;
        Book book(t.db(), prompter);
        QWidget* name = child<QWidget>(book, "TxtB1");
        showDialog(book);
        press(book, "添加");
        // Queued before the click, as the message comes up while press() is still running.
        prompter.expectInform(kNameMissing);
        press(book, "保存");
        QVERIFY(prompter.done());
        QCOMPARE(QApplication::focusWidget(), name);
        // The page is still in its new state, so the next 保存 inserts the entry.
        QCOMPARE(states(book), QStringLiteral("0001101"));
        typeText(book, "TxtB1", QStringLiteral("new"));
        press(book, "保存");
        // One row in the table and one in the list: a save refreshes the list without 刷新.
        QCOMPARE(count(t.db()), 1);
        QCOMPARE(book.page->list()->rowCount(), 1);
        QCOMPARE(states(book), QStringLiteral("1000101"));

        clickCell(book.page->list(), 0, 0);
        // Plays the other user: the row moves from version 1 to 2 while the page still holds 1, so
        // the UPDATE of the next save matches nothing.
        t->exec("UPDATE 试验簿 SET 版本 = 版本 + 1");
        typeText(book, "TxtB1", QStringLiteral("mine"));
        prompter.expectInform(common::kStaleDocument);
        press(book, "保存");
        QVERIFY(prompter.done());
        // The table keeps the other user's state and the box keeps what was typed, so nobody's
        // text is lost.
        QCOMPARE(t->scalar("SELECT 名称 FROM 试验簿").toString(), QStringLiteral("new"));
        QCOMPARE(text(book, "TxtB1"), QStringLiteral("mine"));

        // Opening the row again picks up version 2; with the old version the deletion would be
        // refused as stale.
        press(book, "刷新");
        clickCell(book.page->list(), 0, 0);
        // The second argument is the scripted answer: with false the row stays, with true it goes.
        prompter.expectAsk(kAskDelete, false);
        press(book, "删除");
        QCOMPARE(count(t.db()), 1);
        prompter.expectAsk(kAskDelete, true);
        press(book, "删除");
        QVERIFY(prompter.done());
        QCOMPARE(count(t.db()), 0);
        QCOMPARE(book.page->list()->rowCount(), 0);
        QCOMPARE(states(book), QStringLiteral("1000101"));
    }

    // A page of its own tools (no 打印) and states: after 刷新 its 保存 runs
    // the entry check and saves nothing; moving the current row by keys
    // loads the row; 修改 does what the page declares.
    void aPageDeclaresItsToolsAndStates()
    {
        TestDb t;
        ScriptedPrompter prompter;
        // The lambda captures book while it is still being constructed. That works because it only
        // stores the reference in the two hooks, which use it when a button is pressed later.
        Book book(t.db(), prompter, [&book](common::BookPageDeclaration& d, common::BookPageHooks& hooks) {
            d.tools = QStringList{"添加", "修改", "删除", "保存", "查询", "刷新"};
            // Names the buttons enabled after 刷新. Four of the six tools give 100111, with 修改 and
            // 删除 off.
            d.states.refreshed = QStringList{"添加", "保存", "查询", "刷新"};
            d.loadOnRowChange = true;
            hooks.check = [&book]() -> std::optional<Refusal> {
                if (book.fields->text("name").isEmpty())
                    return Refusal{kNameMissing, QStringLiteral("name")};
                return std::nullopt;
            };
            hooks.edit = [&book] { book.fields->control("name")->setFocus(); };
        });
        book.store.add("B1", "甲");
        book.store.add("B2", "乙");
        showDialog(book);
        // A tool left out of the declaration has no action at all, rather than a disabled one.
        QVERIFY(!child<QToolBar>(book, "TobarB")->findChild<QAction*>(QStringLiteral("打印")));
        press(book, "刷新");
        QCOMPARE(states(book), QStringLiteral("100111"));
        prompter.expectInform(kNameMissing);
        press(book, "保存");
        QVERIFY(prompter.done());
        // With no entry open the fields take no typing, and 保存 there still
        // only checks: nothing typed is dropped, nothing is stored.
        typeText(book, "TxtB1", QStringLiteral("C"));
        QCOMPARE(text(book, "TxtB1"), QString());
        prompter.expectInform(kNameMissing);
        press(book, "保存");
        QVERIFY(prompter.done());
        // Still the two rows added above: neither 保存 stored anything.
        QCOMPARE(count(t.db()), 2);
        QCOMPARE(states(book), QStringLiteral("100111"));

        QTableWidget* list = book.page->list();
        clickCell(list, 0, 1);
        QCOMPARE(text(book, "TxtB0"), QStringLiteral("B1"));
        // The arrow key moves the current row without a click, so B2 appears only because
        // loadOnRowChange is set.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(text(book, "TxtB0"), QStringLiteral("B2"));
        QCOMPARE(text(book, "TxtB1"), QStringLiteral("乙"));
        // B2 is not in use in this test, so 删除 is on as well.
        QCOMPARE(states(book), QStringLiteral("111111"));
        press(book, "修改");
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(book, "TxtB1"));
        QVERIFY(prompter.done());
    }

    void grantedPages_data()
    {
        // The pages the profile grants and the one it selects; the page
        // shown and those that can be selected.
        QTest::addColumn<QList<int>>("granted");
        // Pages are tab indexes counted from 0, and usable has one character a tab, 1 where the
        // tab is enabled.
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("usable");
        QTest::newRow("one granted") << QList<int>{1} << 1 << 1 << "010";
        // An empty list of grants means no restriction, not that nothing is granted.
        QTest::newRow("none named: all") << QList<int>{} << 2 << 2 << "111";
        // Page 0 is asked for but not granted, so the first granted page, 1, is shown instead.
        QTest::newRow("selected not granted") << QList<int>{1, 2} << 0 << 1 << "011";
        // With -1 selected the grants are not applied: all three tabs stay enabled and the first
        // stays current, though the list names page 2.
        QTest::newRow("no page to show") << QList<int>{2} << -1 << 0 << "111";
    }

    void grantedPages()
    {
        QFETCH(QList<int>, granted);
        QFETCH(int, selected);
        QFETCH(int, shown);
        QFETCH(QString, usable);
        TestDb t;
        ScriptedPrompter prompter;
        Book book(t.db(), prompter);
        app::WindowProfile profile;
        profile.visiblePages = granted;
        profile.selectedPage = selected;
        common::applyPages(book.tabs, profile);
        QCOMPARE(book.tabs->currentIndex(), shown);
        QString seen;
        for (int page = 0; page < book.tabs->count(); ++page)
            seen += book.tabs->isTabEnabled(page) ? u'1' : u'0';
        QCOMPARE(seen, usable);
    }
};

QUARROW_TEST(BookFrameTest)

} // namespace book_trial

#include "book_frame_test.moc"
