/*
 * Fills a test database with budgets and a plan, opens the import dialog on it and works it as a
 * user would: pick or type a number, query, double-click lines. addSources() sets up the data,
 * query() and doubleClickRow() act on widgets found by object name, and TestDestination collects
 * the copied lines so that a test can compare them. ScriptedPrompter is told beforehand which
 * messages to expect, and done() at the end shows whether they came. The dialog needs prepare()
 * with a site before a query. The last two tests check the plain functions behind it without a
 * dialog.
 */
#include "ui/import_dialog.h"

#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QComboBox>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using common::ImportCell;
using common::ImportDialog;
using common::ImportLine;
using common::ImportMode;
using platform::Db;

namespace {

// The apostrophe would end a string literal in SQL put together from text, so finding this site's
// lines shows that the name reaches the database intact.
const QString kSite = QStringLiteral("O'Neil工地");
const QString kOtherSite = QStringLiteral("二号工地");

// Takes what the dialog hands over, until its line rows are used up.
class TestDestination : public common::ImportDestination {
public:
    explicit TestDestination(int freeRows = 99) : freeRows_(freeRows) {}
    bool appendLine(const ImportLine& line) override
    {
        // A refused line leaves the collected ones as they are; with room for 3, the fourth call
        // returns false.
        if (int(lines.size()) >= freeRows_)
            return false;
        lines.push_back(line);
        return true;
    }
    std::vector<ImportLine> lines;

private:
    int freeRows_;
};

// 规格 and 单位 are fixed at Φ12 and 吨, which the copied line in the full-destination test relies on.
// subCategory is a QVariant so that a caller can store NULL.
void addBudgetLine(Db& db, const QString& number, const QString& site, const QString& category,
                   const QVariant& subCategory, const QString& name, double quantity, double price, double amount)
{
    db.exec("INSERT INTO 材料预算表(编号, 工地名称, 类别, 类别2, 品名, 规格, 单位, 预算数量, 预算单价, 预算金额) "
            "VALUES (?, ?, ?, ?, ?, 'Φ12', '吨', ?, ?, ?)",
            {number, site, category, subCategory, name, quantity, price, amount});
}

void addPlanLine(Db& db, const QString& number, const QString& site, const QString& category, const QString& name)
{
    db.exec("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 类别2, 品名, 规格, 单位, 数量, 计划单价, 计划金额) "
            "VALUES (?, ?, ?, '板材', ?, '1220*2440', '张', 10, 45.5, 455)",
            {number, site, category, name});
}

// Two budgets and a plan at the test site (names with quotes, a NULL
// sub-class, an amount with binary noise), one budget at another site.
void addSources(Db& db)
{
    // A QVariant with a string type but no value, so the column gets NULL and not an empty text.
    const QVariant null(QMetaType(QMetaType::QString));
    addBudgetLine(db, "YS160201001", kSite, "大材", "钢筋", "螺纹钢", 2.5, 4000, 10000);
    addBudgetLine(db, "YS160201001", kSite, "零星材料", null, "铁钉", 3, 0.1, 0.30000000000000004);
    addBudgetLine(db, "YS160201001", kSite, "大材", "钢筋", "盘圆\"A\"", 1, 3800, 3800);
    addBudgetLine(db, "YS'160202", kSite, "零星材料", "五金", "扎丝", 5, 6, 30);
    addBudgetLine(db, "YS160203001", kOtherSite, "大材", "水泥", "水泥", 40, 400, 16000);
    addPlanLine(db, "JH160201001", kSite, "零星材料", "胶合板");
    addPlanLine(db, "JH160201001", kSite, "大材", "方木");
    db.exec("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) VALUES ('YS160201001', '未审核', '未审核', 1, 0)");
}

// Finds an action by its caption. A caption that is not there ends the run through qFatal(), so
// callers can use the result without a null check.
QAction* toolbarAction(QDialog& dialog, const QString& text)
{
    auto* toolbar = dialog.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    for (QAction* action : toolbar->actions())
        if (action->text() == text)
            return action;
    qFatal("no toolbar action");
}

// Cmb0 holds the site and Cmb1 the number of the source document.
QComboBox* field(QDialog& dialog, int element)
{
    return dialog.findChild<QComboBox*>(QStringLiteral("Cmb%1").arg(element));
}

QTableWidget* grid(QDialog& dialog)
{
    return dialog.findChild<QTableWidget*>(QStringLiteral("MSF"));
}

// item() returns null for a cell that was never given an item, so this works only on columns the
// dialog fills in each row, blank ones included.
QStringList column(QDialog& dialog, int c)
{
    QStringList texts;
    for (int r = 0; r < grid(dialog)->rowCount(); ++r)
        texts << grid(dialog)->item(r, c)->text();
    return texts;
}

// Sends a plain click before the double click. The dialog must already be shown, since
// visualRect() needs a laid-out table; a window that does not appear stops the run instead of
// letting the clicks miss. In an empty grid the index is invalid and the clicks hit no row.
void doubleClickRow(QDialog& dialog, int row)
{
    QTableWidget* table = grid(dialog);
    if (!QTest::qWaitForWindowExposed(&dialog))
        qFatal("the dialog was not shown");
    const QRect rect = table->visualRect(table->model()->index(row, 3));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

// Types the number instead of choosing it from the list, so a test can also ask for a number the
// list does not offer, or for none.
void query(ImportDialog& dialog, const QString& number)
{
    field(dialog, 1)->setEditText(number);
    toolbarAction(dialog, "查询")->trigger();
}

} // namespace

class ImportDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachModeListsAndCopiesItsSource_data();
    void eachModeListsAndCopiesItsSource();
    void siteDecidesWhichLinesAreFound();
    void missingNumberIsRefusedAndGridKept();
    void failedQueryIsShownAndDialogStaysOpen();
    void doubleClicksCopyUntilTheDestinationIsFull();
    void resetEmptiesTheFieldsOnly();
    void copyMapPerMode_data();
    void copyMapPerMode();
    void openingWindowChecks();
};

// numbers is what the combo box must offer, number the one queried, names and categories the lines
// it must bring. For 大材 the first mode leaves out YS'160202, whose single line is 零星材料, and drops
// 铁钉 from YS160201001. YS160203001 belongs to the other site and is offered in no mode.
void ImportDialogTest::eachModeListsAndCopiesItsSource_data()
{
    QTest::addColumn<ImportMode>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("categories");

    // Mode 1 keeps to the plan's category, in the list and in the lines.
    QTest::newRow("budget category into plan")
        << ImportMode::BudgetCategoryToPlan << "预算导入" << QStringList{"YS160201001"} << "YS160201001"
        << QStringList{"螺纹钢", "盘圆\"A\""} << QStringList{"大材", "大材"};
    // prepare() gets 大材 in this mode too, but a contract takes lines of every category, so all
    // three come. The number is offered once although three lines carry it.
    QTest::newRow("budget into contract")
        << ImportMode::BudgetToContract << "预算导入" << QStringList{"YS'160202", "YS160201001"} << "YS160201001"
        << QStringList{"螺纹钢", "铁钉", "盘圆\"A\""} << QStringList{"大材", "零星材料", "大材"};
    QTest::newRow("budget number with a quote")
        << ImportMode::BudgetToContract << "预算导入" << QStringList{"YS'160202", "YS160201001"} << "YS'160202"
        << QStringList{"扎丝"} << QStringList{"零星材料"};
    QTest::newRow("plan into contract")
        << ImportMode::PlanToContract << "计划导入" << QStringList{"JH160201001"} << "JH160201001"
        << QStringList{"胶合板", "方木"} << QStringList{"零星材料", "大材"};
}

void ImportDialogTest::eachModeListsAndCopiesItsSource()
{
    QFETCH(ImportMode, mode);
    QFETCH(QString, caption);
    QFETCH(QStringList, numbers);
    QFETCH(QString, number);
    QFETCH(QStringList, names);
    QFETCH(QStringList, categories);

    TestDb t;
    addSources(t.db());
    ScriptedPrompter prompter;
    TestDestination destination;
    ImportDialog dialog(t.db(), prompter, mode, destination, {});
    dialog.prepare(kSite, "大材");
    dialog.show();
    QCOMPARE(dialog.windowTitle(), caption);
    QStringList listed;
    for (int i = 0; i < field(dialog, 1)->count(); ++i)
        listed << field(dialog, 1)->itemText(i);
    QCOMPARE(listed, numbers);
    // Filling the list must not select its first entry; the user has to choose a number.
    QCOMPARE(field(dialog, 1)->currentText(), QString());

    query(dialog, number);
    // Column 0 counts the lines from 1, so the expected texts are cut to the number of names: two
    // names give 1 and 2.
    QCOMPARE(column(dialog, 0), QStringList({"1", "2", "3"}).mid(0, names.size()));
    QCOMPARE(column(dialog, 1), categories);
    QCOMPARE(column(dialog, 3), names);

    // The last row is used because copying the first line regardless of the row clicked would then
    // show up.
    doubleClickRow(dialog, names.size() - 1);
    QCOMPARE(destination.lines.size(), size_t(1));
    QCOMPARE(destination.lines[0].name, names.last());
    QCOMPARE(destination.lines[0].category, categories.last());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ImportDialogTest::siteDecidesWhichLinesAreFound()
{
    TestDb t;
    addSources(t.db());
    ScriptedPrompter prompter;
    TestDestination destination;
    QString picked;
    // The picker callback reads picked by reference, so the test changes the user's answer between
    // clicks. An empty string stands for closing the picker without a choice.
    ImportDialog dialog(t.db(), prompter, ImportMode::BudgetToContract, destination, [&picked] { return picked; });
    dialog.prepare(kSite);

    // Typed number of another site's budget: nothing at this site.
    query(dialog, "YS160203001");
    QCOMPARE(dialog.lineCount(), 0);

    // A picker closed without a choice keeps the site.
    auto* pick = dialog.findChild<QToolButton*>("Cmdgd");
    pick->click();
    QCOMPARE(field(dialog, 0)->currentText(), kSite);

    picked = kOtherSite;
    pick->click();
    QCOMPARE(field(dialog, 0)->currentText(), kOtherSite);
    // The number list is still the first site's; the typed number is searched at the new site.
    QCOMPARE(field(dialog, 1)->count(), 2);
    query(dialog, "YS160203001");
    QCOMPARE(column(dialog, 3), QStringList{"水泥"});
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ImportDialogTest::missingNumberIsRefusedAndGridKept()
{
    TestDb t;
    addSources(t.db());
    ScriptedPrompter prompter;
    prompter.expectInform("请选择导入源单据编号！", "Velkan提示");
    TestDestination destination;
    ImportDialog dialog(t.db(), prompter, ImportMode::PlanToContract, destination, {});
    dialog.prepare(kSite);
    // A successful query comes first, so there are lines in the grid that the refused one could
    // wrongly clear.
    query(dialog, "JH160201001");
    query(dialog, "");
    QCOMPARE(column(dialog, 3), QStringList({"胶合板", "方木"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ImportDialogTest::failedQueryIsShownAndDialogStaysOpen()
{
    TestDb t;
    addSources(t.db());
    ScriptedPrompter prompter;
    prompter.expectInform("读取导入源单据失败", "Velkan提示");
    TestDestination destination;
    ImportDialog dialog(t.db(), prompter, ImportMode::BudgetToContract, destination, {});
    dialog.prepare(kSite);
    dialog.show();
    query(dialog, "YS160201001");
    QCOMPARE(dialog.lineCount(), 3);

    // The query that has just returned three lines now fails in the database, while the dialog and
    // its number stay the same.
    dropTable(t.db(), "材料预算表");
    query(dialog, "YS160201001");
    QVERIFY(dialog.isVisible());
    // The earlier document's lines are gone: they are not this number's.
    QCOMPARE(grid(dialog)->rowCount(), 0);
    // With the rows gone the dialog must not hand over a line it still remembers from the earlier
    // query.
    doubleClickRow(dialog, 0);
    QVERIFY(destination.lines.empty());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ImportDialogTest::doubleClicksCopyUntilTheDestinationIsFull()
{
    TestDb t;
    addSources(t.db());
    ScriptedPrompter prompter;   // a full destination says nothing
    TestDestination destination(3);
    ImportDialog dialog(t.db(), prompter, ImportMode::BudgetToContract, destination, {});
    dialog.prepare(kSite);
    dialog.show();
    query(dialog, "YS160201001");
    // The same row may be copied twice. Rows 1, 1 and 0 use up the three places, and the double
    // click on row 2 is refused without a message.
    doubleClickRow(dialog, 1);
    doubleClickRow(dialog, 1);
    doubleClickRow(dialog, 0);
    doubleClickRow(dialog, 2);
    QVERIFY(dialog.isVisible());
    QCOMPARE(destination.lines.size(), size_t(3));
    // The NULL sub-class arrives as an empty text, the quantity 3.0 as 3, and the stored amount
    // 0.30000000000000004 as 0.3.
    const ImportLine nails{"零星材料", "", "铁钉", "Φ12", "吨", "3", "0.1", "0.3"};
    QCOMPARE(destination.lines[0], nails);
    QCOMPARE(destination.lines[1], nails);
    QCOMPARE(destination.lines[2].name, QString("螺纹钢"));
    QCOMPARE(destination.lines[2].quantity, QString("2.5"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ImportDialogTest::resetEmptiesTheFieldsOnly()
{
    TestDb t;
    addSources(t.db());
    ScriptedPrompter prompter;
    TestDestination destination;
    ImportDialog dialog(t.db(), prompter, ImportMode::BudgetCategoryToPlan, destination, {});
    dialog.prepare(kSite, "大材");
    query(dialog, "YS160201001");
    toolbarAction(dialog, "重置")->trigger();
    for (int element = 0; element < 3; ++element)
        QCOMPARE(field(dialog, element)->currentText(), QString());
    // Only the typed text is cleared: the list still offers its one number, and the two lines
    // found before stay both in the dialog and in the grid.
    QCOMPARE(field(dialog, 1)->count(), 1);
    QCOMPARE(dialog.lineCount(), 2);
    QCOMPARE(grid(dialog)->rowCount(), 2);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ImportDialogTest::copyMapPerMode_data()
{
    QTest::addColumn<ImportMode>("mode");
    QTest::addColumn<QList<ImportCell>>("cells");

    // The plan grid has no category column and keeps the sub-class last.
    QTest::newRow("plan grid") << ImportMode::BudgetCategoryToPlan
                               << QList<ImportCell>{{1, "品"}, {2, "规"}, {3, "单"}, {4, "1"},
                                                    {5, "2"}, {6, "3"}, {7, "二"}};
    // Each cell pairs a target column, counted from 1, with the text that goes into it. Both
    // contract modes share this map, so a contract line looks the same whichever source it came
    // from.
    const QList<ImportCell> contract{{1, "类"}, {2, "二"}, {3, "品"}, {4, "规"}, {5, "单"}, {6, "1"}, {7, "2"}, {8, "3"}};
    QTest::newRow("contract grid from budget") << ImportMode::BudgetToContract << contract;
    QTest::newRow("contract grid from plan") << ImportMode::PlanToContract << contract;
}

void ImportDialogTest::copyMapPerMode()
{
    QFETCH(ImportMode, mode);
    QFETCH(QList<ImportCell>, cells);
    // The line's eight fields hold different texts, so a swapped pair cannot go unnoticed. In the
    // plan map 类 is left out, 品 moves up to column 1 and 二 goes to column 7; in the contract map
    // the fields keep their order.
    QCOMPARE(common::importCells(mode, {"类", "二", "品", "规", "单", "1", "2", "3"}), cells);
}

void ImportDialogTest::openingWindowChecks()
{
    using common::importSourceProblem;
    // An empty answer means the import can go ahead. A site is needed to begin with; a category is
    // asked for only when a budget goes into a plan, so the two contract modes accept an empty
    // one.
    QCOMPARE(importSourceProblem(ImportMode::BudgetToContract, "", ""), QString("请选择工地名称！"));
    QCOMPARE(importSourceProblem(ImportMode::BudgetCategoryToPlan, kSite, ""), QString("请选择材料类别！"));
    QCOMPARE(importSourceProblem(ImportMode::BudgetToContract, kSite, ""), QString());
    QCOMPARE(importSourceProblem(ImportMode::PlanToContract, kSite, ""), QString());
}

QUARROW_TEST(ImportDialogTest)
#include "import_dialog_test.moc"
