/*
 * Opens the program's windows over a seeded test database and uses font metrics to measure whether
 * typical texts fit the widgets that show them. Program holds the database, session, prompter and
 * registry and creates windows by name; the free helpers then save a picture and check the layout.
 * Each test saves its picture before it measures, so a failing layout still leaves an image to
 * look at. Hidden widgets are skipped in the measuring. A failed QVERIFY2 returns from its own
 * helper alone, and the calling test goes on to the next check.
 */
#include "app/application.h"
#include "common/names.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>

// The windows a new user meets first, at their size on a 1440×900 screen:
// each is grabbed into screens/ of the test's folder, and the usual texts
// of their fields, columns and labels are measured against the room they get.
namespace screen_fit {

const QSize kScreen(1440, 900);
const QString kSite = QStringLiteral("城南一期工地");
const QString kSupplier = QStringLiteral("华强建材有限公司");
const QString kPlanNumber = QStringLiteral("JH261217001");
const QString kAmount = QStringLiteral("115000.00");

common::Session everyRight()
{
    common::Session s;
    s.personId = QStringLiteral("000001");
    s.personName = QStringLiteral("张三");
    // The site and store named here are the ones addUsualRecords inserts: kSite and store number
    // 1.
    s.sites = {kSite};
    s.stores = {1};
    s.functionList = QString(200, u'1');
    s.queryList = QString(200, u'1');
    return s;
}

// Adds to the seeded content, so it must run on an open, seeded database and before a window reads
// its lists from it.
void addUsualRecords(platform::Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?)"), {kSite});
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '城南一期材料库')"));
    // The supplier text is bound twice, for 供应商名称 and for 姓名, so both columns hold the long name.
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) VALUES (1, '11111', ?, ?, 100, 1)"),
            {kSupplier, kSupplier});
}

void saveScreen(QWidget& window, const QString& name)
{
    // The folder is relative to the working directory. mkpath also succeeds when the folder is
    // already there, and a later run replaces the picture of the same name.
    QDir().mkpath(QStringLiteral("screens"));
    const QString path = QDir(QStringLiteral("screens")).filePath(name + QStringLiteral(".png"));
    QVERIFY2(window.grab().save(path), qPrintable(path));
}

// The room the text of a drop-down field gets: its edit's text area.
int textRoom(const QComboBox& combo)
{
    // Only an editable box has a line edit. One with a contents width of 120 pixels gives 116; a
    // box without an edit that is 120 wide gives 90.
    const QLineEdit* edit = combo.lineEdit();
    return edit ? edit->contentsRect().width() - 4 : combo.width() - 30;
}

// Every drop-down shown reads a usual site, supplier or plan number whole.
void dropDownsHoldUsualNames(QWidget& window)
{
    int measured = 0;
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
        // Boxes that are not editable are left out, so the branch of textRoom for a missing line
        // edit is not taken from here.
        if (!combo->isVisible() || !combo->isEditable())
            continue;
        ++measured;
        // Each box must have room for all three texts, whichever of them it really lists, so the
        // widest one decides.
        for (const QString& text : {kSite, kSupplier, kPlanNumber}) {
            const int needed = combo->fontMetrics().horizontalAdvance(text);
            QVERIFY2(needed <= textRoom(*combo), qPrintable(QStringLiteral("%1 of %2: %3 needs %4, has %5")
                                                                .arg(combo->objectName(), window.objectName(), text)
                                                                .arg(needed)
                                                                .arg(textRoom(*combo))));
        }
    }
    // Without a visible editable box the loop checks nothing; the count turns such an empty pass
    // into a failure.
    QVERIFY2(measured > 0, qPrintable(window.objectName()));
}

// Every column titled as an amount shows a usual amount whole.
void amountColumnsHoldUsualAmounts(QWidget& window)
{
    // Nothing is counted here, so a window without a visible amount column passes.
    for (QTableWidget* grid : window.findChildren<QTableWidget*>()) {
        if (!grid->isVisible())
            continue;
        for (int c = 0; c < grid->columnCount(); ++c) {
            // The header item is null for a column that was never given one, and must be tested
            // before its text is read.
            const QTableWidgetItem* title = grid->horizontalHeaderItem(c);
            if (!title || !title->text().contains(QStringLiteral("金额")) || grid->isColumnHidden(c))
                continue;
            // Asks for 8 pixels beyond the text: an amount 70 pixels wide needs a column of at
            // least 78.
            const int needed = grid->fontMetrics().horizontalAdvance(kAmount) + 8;
            QVERIFY2(grid->columnWidth(c) >= needed, qPrintable(QStringLiteral("%1 column %2 of %3: %4 < %5")
                                                                    .arg(grid->objectName())
                                                                    .arg(c)
                                                                    .arg(window.objectName())
                                                                    .arg(grid->columnWidth(c))
                                                                    .arg(needed)));
        }
    }
}

void labelsAreWhole(QWidget& window)
{
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // A label that wraps may spread its text over several lines, so its width on one line
        // would say nothing about clipping.
        if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
            continue;
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(label->contentsRect().width() >= needed,
                 qPrintable(QStringLiteral("%1 of %2 clipped").arg(label->text(), window.objectName())));
    }
}

void fitsTheScreen(QWidget& window)
{
    // The width and height of a widget leave out the window frame. A window of exactly 1440×900
    // still passes.
    QVERIFY2(window.width() <= kScreen.width() && window.height() <= kScreen.height(),
             qPrintable(QStringLiteral("%1 is %2×%3").arg(window.objectName()).arg(window.width()).arg(window.height())));
}

// Clicks the button the toolbar made for the action instead of triggering the action, so the press
// takes the path a user's click takes. The action is found by object name, which the caption has
// to match.
void clickTool(QWidget& window, const char* toolbar, const char* caption)
{
    auto* bar = window.findChild<QToolBar*>(QString::fromUtf8(toolbar));
    QAction* action = bar ? bar->findChild<QAction*>(QString::fromUtf8(caption)) : nullptr;
    // A missing toolbar and a missing action both leave the pointer null. The return on failure
    // also keeps a null toolbar from being used in the next statement.
    QVERIFY2(action, caption);
    QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
}

// The surroundings a window needs, built afresh for each test. Members are constructed in the
// order they are declared, and context comes last because it is built from the session, the
// database and the prompter. The constructor body runs after that, when the registry can be
// filled.
struct Program {
    Program() : t(TestDb::Content::Seeded)
    {
        addUsualRecords(t.db());
        app::registerAllWindows(registry, prompter);
    }
    // The caller owns the window. The result is null when the registry yields none, so callers
    // must check it; a window that is not exposed in time brings a warning but is still returned.
    std::unique_ptr<QWidget> open(const QString& name)
    {
        std::unique_ptr<QWidget> window(registry.create(name, context));
        if (!window) {
            qWarning("no window %s", qPrintable(name));
            return window;
        }
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("%s not shown", qPrintable(name));
        return window;
    }

    TestDb t;
    common::Session session = everyRight();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
};

} // namespace screen_fit

namespace sf = screen_fit;

class ScreenFitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentWindowsHoldUsualTexts_data();
    void documentWindowsHoldUsualTexts();
    void suppliersShowTheirListsAndNoEmptyTabs();
    void permissionListShowsWholeNames();
    void finderLabelsAreWhole();
};

void ScreenFitTest::documentWindowsHoldUsualTexts_data()
{
    QTest::addColumn<QString>("name");
    namespace W = names::window;
    QTest::newRow("建材入库登记") << W::kBulkReceipts;
    QTest::newRow("大材出库登记") << W::kBulkIssues;
    QTest::newRow("采购计划管理") << W::kPurchasePlans;
    QTest::newRow("供应商付款单") << W::kSupplierPayments;
    QTest::newRow("原材料使用直观图") << W::kUsageChart;
}

// As the window opens: every drop-down, amount column and label is
// measured, and the window is grabbed.
void ScreenFitTest::documentWindowsHoldUsualTexts()
{
    QFETCH(QString, name);
    sf::Program p;
    // Declared after the program, so the window is destroyed before the database, prompter and
    // registry it was opened with.
    std::unique_ptr<QWidget> window = p.open(name);
    QVERIFY(window);
    // Lets pending layout and paint events run before the picture is taken and sizes are read.
    QCoreApplication::processEvents();
    sf::saveScreen(*window, name);
    sf::fitsTheScreen(*window);
    sf::dropDownsHoldUsualNames(*window);
    sf::amountColumnsHoldUsualAmounts(*window);
    sf::labelsAreWhole(*window);
}

// 供应商管理 lists its suppliers and each page's records in more than one
// row, and shows a tab for each page it offers.
void ScreenFitTest::suppliersShowTheirListsAndNoEmptyTabs()
{
    sf::Program p;
    std::unique_ptr<QWidget> window = p.open(names::window::kSuppliers);
    QVERIFY(window);
    sf::saveScreen(*window, names::window::kSuppliers);
    sf::fitsTheScreen(*window);
    for (QTableWidget* grid : window->findChildren<QTableWidget*>()) {
        if (!grid->isVisible())
            continue;
        // Counts the rows there is room for, not the rows filled. With rows of 30 pixels, a
        // viewport of 100 gives 3 and passes, while one of 89 gives 2 and fails.
        const int rows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
        QVERIFY2(rows >= 3, qPrintable(QStringLiteral("%1 shows %2 rows").arg(grid->objectName()).arg(rows)));
    }
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("SSTab"));
    // A tab may keep the text "_" as long as it is hidden; a visible one with that text fails.
    for (int i = 0; i < tabs->count(); ++i)
        QVERIFY2(!tabs->isTabVisible(i) || tabs->tabText(i) != QStringLiteral("_"), qPrintable(QString::number(i)));
}

// The function lists of 用户管理, filled by a click in its tree, show their
// longest names whole.
void ScreenFitTest::permissionListShowsWholeNames()
{
    sf::Program p;
    std::unique_ptr<QWidget> window = p.open(names::window::kUserManagement);
    QVERIFY(window);
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("Tree"));
    // Item rectangles are in viewport coordinates, so the click has to go to the viewport and not
    // to the tree itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
    QCoreApplication::processEvents();
    sf::saveScreen(*window, names::window::kUserManagement);
    sf::fitsTheScreen(*window);
    int measured = 0;
    for (QListWidget* list : window->findChildren<QListWidget*>()) {
        if (!list->isVisible())
            continue;
        for (int i = 0; i < list->count(); ++i) {
            // The viewport excludes the list's frame and a vertical scroll bar that takes up room,
            // so these count against the text. A name 100 pixels wide needs 124.
            const int needed = list->fontMetrics().horizontalAdvance(list->item(i)->text()) + 24;
            QVERIFY2(list->viewport()->width() >= needed,
                     qPrintable(QStringLiteral("%1 in %2: %3 < %4")
                                    .arg(list->item(i)->text(), list->objectName())
                                    .arg(list->viewport()->width())
                                    .arg(needed)));
            ++measured;
        }
    }
    // Fails when the click left no visible list with entries, in which case the loops above would
    // have checked nothing.
    QVERIFY(measured > 0);
}

// The finder as 建材入库登记's 查找 opens it: every label whole.
void ScreenFitTest::finderLabelsAreWhole()
{
    sf::Program p;
    std::unique_ptr<QWidget> window = p.open(names::window::kBulkReceipts);
    QVERIFY(window);
    // Queued first, since the click further down is what brings the finder up; the handler does
    // the measuring and then rejects the dialog.
    p.prompter.expectDialog(names::window::kDocumentFinder, [](QDialog& finder) {
        // The helpers skip widgets that are not visible. In a dialog not yet shown every label
        // would be passed over and no drop-down counted.
        finder.show();
        (void)QTest::qWaitForWindowExposed(&finder);
        sf::saveScreen(finder, names::window::kDocumentFinder);
        sf::fitsTheScreen(finder);
        sf::labelsAreWhole(finder);
        sf::dropDownsHoldUsualNames(finder);
        return int(QDialog::Rejected);
    });
    sf::clickTool(*window, "Toolbar1", "查找");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

QUARROW_TEST(ScreenFitTest)
#include "screen_fit_test.moc"
