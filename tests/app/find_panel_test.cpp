/*
 * Runs queries from the tree for a user with few rights and checks the outcome: rows and totals,
 * paging, the xlsx export, the messages for a bad date or an empty result, and the banner during a
 * run. ReceiptsPanel stores the receipts, logs the user in and clicks 收款查询, so a test built on it
 * starts with that item laid out but not yet run. The expected counts and sums follow from the
 * number of receipts passed in. As prompts are scripted, each expectation has to be queued before
 * the click that raises it.
 */
#include "app/find_panel.h"
#include "app/main_window.h"
#include "app/query_tree.h"
#include "common/names.h"
#include "common/session.h"
#include "platform/xlsx.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using app::MainWindow;
using app::WindowRegistry;

namespace {

constexpr int kReceiptQuery = 9;  // 收款查询 in the query catalogue

// May use 收款查询 alone, at one site. The receipts and employees added below carry the same site
// name, which is what brings them within his reach.
common::Session receiptUser()
{
    common::Session s;
    s.personId = "010001";
    s.personName = "张三";
    s.functionList = QString(app::kFunctionCount, u'0');
    QString queries(app::kQueryItemCount, u'0');
    // Query numbers count from 1 and characters from 0: number 9 is the character at index 8.
    queries[kReceiptQuery - 1] = u'1';
    s.queryList = queries;
    s.sites = {"一号工地"};
    return s;
}

void addGrantedReceipts(platform::Db& db, int count)
{
    // Removed first, so that the insert meets no row with this FunctionID and the node gets the
    // very name that the tests look up.
    db.exec("DELETE FROM 系统功能表 WHERE FunctionID = ?", {app::kFirstQueryItemId + kReceiptQuery});
    db.exec("INSERT INTO 系统功能表 (FunctionID, FunctionName) VALUES (?, '收款查询')",
            {app::kFirstQueryItemId + kReceiptQuery});
    // Receipt i has the amount i and the date i - 1 days after 1 January 2016. The last of 45 is
    // SK0045 over 45.0, dated 14 February, and n receipts add up to n * (n + 1) / 2.
    for (int i = 1; i <= count; ++i)
        db.exec("INSERT INTO 入帐表 (编号, 日期, 金额, 工地名称, 项目, 行ID) VALUES (?, ?, ?, '一号工地', '进度款', ?)",
                {QString("SK%1").arg(i, 4, 10, QChar('0')), QDate(2016, 1, 1).addDays(i - 1), double(i), i});
}

// Null when the user's tree has no such node; the caller has to check before clicking.
QTreeWidgetItem* receiptNode(QTreeWidget& tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void clickTreeNode(QTreeWidget& tree, QTreeWidgetItem* item)
{
    tree.scrollToItem(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
}

// The main window of a user granted 收款查询, over `receipts` receipts, with
// that item chosen in the tree.
struct ReceiptsPanel {
    explicit ReceiptsPanel(int receipts)
    {
        // Comes before the window and the login, as the entry in 系统功能表 has to be there when the
        // tree is built.
        addGrantedReceipts(t.db(), receipts);
        main = std::make_unique<MainWindow>(t.db(), prompter, registry, MainWindow::EndProgram{});
        main->logIn(receiptUser());
        main->show();
        auto* tree = driving::child<QTreeWidget>(*main, "Tree");
        QTreeWidgetItem* item = receiptNode(*tree, "收款查询");
        // A QVERIFY would only leave the constructor and let the test go on without a chosen item;
        // qFatal ends the run with the reason.
        if (!item)
            qFatal("收款查询 is not in the query tree");
        clickTreeNode(*tree, item);
    }

    // Members are set up in this order before the constructor's body runs, and main goes first on
    // destruction, ahead of what it refers to.
    TestDb t{TestDb::Content::Seeded};
    ScriptedPrompter prompter;
    WindowRegistry registry;
    std::unique_ptr<MainWindow> main;
};

} // namespace

class FindPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsPagesAndExportsFromTheTree();
    void namesABadDateAndSaysWhenNothingIsFound();
    void showsItsCaptionWhileTheQueryRuns();
    void namesakeEntriesReadWhole();
};

// Two 李四 of the user's site: 员工工资查询 offers each by his number, its
// list shows every entry whole, and the one chosen reads whole in its box.
void FindPanelTest::namesakeEntriesReadWhole()
{
    TestDb t{TestDb::Content::Seeded};
    for (const char* number : {"YG001", "YG002"})
        t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES (?, '李四', '木工', '一号工地')", {QString::fromUtf8(number)});
    ScriptedPrompter prompter;
    WindowRegistry registry;
    MainWindow main(t.db(), prompter, registry, MainWindow::EndProgram{});
    common::Session user = receiptUser();
    user.queryList[15 - 1] = u'1';   // 员工工资查询
    main.logIn(user);
    main.show();
    auto* tree = driving::child<QTreeWidget>(main, "Tree");
    QTreeWidgetItem* item = receiptNode(*tree, "员工工资查询");
    QVERIFY(item);
    clickTreeNode(*tree, item);
    auto* name = driving::child<QComboBox>(main, "Combo10");
    QVERIFY(name->findText(QStringLiteral("李四（YG002）")) >= 0);
    QCOMPARE(driving::entriesCutShort(name), QStringList());
    driving::chooseEntry(name, QStringLiteral("李四（YG002）"));
    QCOMPARE(name->currentText(), QStringLiteral("李四（YG002）"));
    // currentText() is complete even if the box cuts it off on screen, so the text's width in
    // pixels is held against the edit line's.
    QVERIFY(name->lineEdit()->width() >= name->fontMetrics().horizontalAdvance(name->currentText()));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void FindPanelTest::runsPagesAndExportsFromTheTree()
{
    // 45 receipts at 20 to a page make pages of 20, 20 and 5, each check below adding one row for
    // the total.
    ReceiptsPanel panel(45);
    MainWindow& main = *panel.main;
    ScriptedPrompter& prompter = panel.prompter;
    auto* run = driving::child<QPushButton>(main, "Command10");
    auto* next = driving::child<QPushButton>(main, "Command31");
    auto* previous = driving::child<QPushButton>(main, "Command32");
    auto* grid = driving::child<QTableWidget>(main, "MSH");

    QVERIFY(run->isEnabled());
    QVERIFY(!next->isEnabled());
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("序号"));
    auto* end = driving::child<QLineEdit>(main, "Text11");
    QTest::keyClicks(end, "2016-02-14");  // 45 days: the whole end day counts
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 20 + 1);
    // The page is shaded on its even rows through the shared striping.
    QVERIFY(grid->alternatingRowColors());
    QCOMPARE(grid->palette().color(QPalette::AlternateBase), QApplication::palette().color(QPalette::Active, QPalette::Button));
    QCOMPARE(grid->item(20, 0)->text(), QString("合计"));
    // The total covers the whole result, not the page: 1 + 2 + ... + 45 = 1035, where the first 20
    // alone would give 210.
    QCOMPARE(grid->item(20, 3)->text().toDouble(), 1035.0);
    QVERIFY(next->isEnabled());
    QVERIFY(!previous->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    // Row numbers run on across pages instead of starting again at 1.
    QCOMPARE(grid->item(0, 0)->text(), QString("21"));
    QCOMPARE(grid->item(19, 0)->text(), QString("40"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 5 + 1);
    QVERIFY(!next->isEnabled());
    QVERIFY(previous->isEnabled());

    QTemporaryDir dir;
    const QString path = dir.filePath("收款.xlsx");
    prompter.expectSaveFile(path);
    QTest::mouseClick(driving::child<QPushButton>(main, "Command4"), Qt::LeftButton);
    // The shared banner tells the outcome, no message box.
    auto* banner = driving::child<QPushButton>(main, "Cmd");
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->text(), QString("数据导出成功！"));
    // Waits with events running, which lets the banner disappear without a click.
    QTRY_VERIFY(!banner->isVisible());
    const auto sheet = platform::xlsx::readSheet(path, "结果");
    QVERIFY(sheet);
    // The export holds all 45 receipts although the grid shows the last five: one heading row, 45
    // rows and one total.
    QCOMPARE(int(sheet->rows.size()), 1 + 45 + 1);

    prompter.expectSaveFile("");  // cancelled: nothing written, nothing said
    QTest::mouseClick(driving::child<QPushButton>(main, "Command4"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void FindPanelTest::namesABadDateAndSaysWhenNothingIsFound()
{
    ReceiptsPanel panel(3);
    MainWindow& main = *panel.main;
    ScriptedPrompter& prompter = panel.prompter;
    auto* start = driving::child<QLineEdit>(main, "Text10");
    auto* run = driving::child<QPushButton>(main, "Command10");

    // February 2016 has 29 days, so this is well formed but no date. The message names the field
    // at fault.
    QTest::keyClicks(start, "2016-02-30");
    prompter.expectInform("开始日期");
    QTest::mouseClick(run, Qt::LeftButton);

    // keyClicks() types into what is already there, so the bad date has to go first.
    start->clear();
    QTest::keyClicks(start, "2017-01-01");
    prompter.expectInform("对不起，没有您要查询的信息！！");
    QTest::mouseClick(run, Qt::LeftButton);
    // The three receipts end on 3 January 2016. With nothing found there is not even a total row,
    // and the export button is disabled.
    QCOMPARE(driving::child<QTableWidget>(main, "MSH")->rowCount(), 0);
    QVERIFY(!driving::child<QPushButton>(main, "Command4")->isEnabled());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Looked at from inside the run: a timer that fires whenever events are
// let through, until it sees the banner.
void FindPanelTest::showsItsCaptionWhileTheQueryRuns()
{
    ReceiptsPanel panel(3);
    MainWindow& main = *panel.main;
    auto* banner = driving::child<QPushButton>(main, "Cmd");
    auto* grid = driving::child<QTableWidget>(main, "MSH");

    QString caption;
    // -1 would mean that the timer never saw the banner; 0 means that it did, with the grid still
    // empty.
    int rowsThen = -1;
    QTimer watch;
    // An interval of 0 fires each time events are processed, so the check gets its turn inside the
    // run as soon as the query lets events through.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!banner->isVisible())
            return;
        caption = banner->text();
        rowsThen = grid->rowCount();
        watch.stop();
    });
    watch.start();
    QTest::mouseClick(driving::child<QPushButton>(main, "Command10"), Qt::LeftButton);
    // Stops the timer as well when the banner was never seen and the handler did not stop it.
    watch.stop();
    QCOMPARE(caption, app::FindPanel::kQuerying);
    QCOMPARE(rowsThen, 0);   // before the result came
    QCOMPARE(grid->rowCount(), 3 + 1);
    QVERIFY(!banner->isVisible());
    QVERIFY(banner->text().isEmpty());
    QVERIFY2(panel.prompter.done(), qPrintable(panel.prompter.pending()));
}

QUARROW_TEST(FindPanelTest)
#include "find_panel_test.moc"
