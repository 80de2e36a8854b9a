/*
 * Drives the material picker through the windows that open it, with real clicks and typing over a
 * test database. Each test opens a registered window and scripts the dialogs it expects with the
 * prompter, in the order they will appear. It then presses the window's button, and the picker
 * runs inside the scripted callback while the window waits behind it. Picked rows reach the window
 * when the picker's Cmd0 is clicked, not through the dialog's result. The tests therefore read the
 * window's grid or boxes afterwards and check that no scripted dialog is left over.
 */
#include "ui/window_registry.h"
#include "admin/local_db.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/material_picker_dialog.h"
#include "masterdata/catalogue_window.h"
#include "masterdata/catalogue_windows.h"
#include "materials/bulk_receipt_window.h"
#include "materials/material_windows.h"
#include "platform/paths.h"

#include "material_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>

using dialogs::MaterialPickerDialog;
using R = materials::BulkReceiptRegister;

using namespace driving;

namespace {

// The windows as the program registers them, over one test database.
struct Program {
    // Runs after all members are built, so context already holds the session, database, prompter
    // and registry owner's other parts; only the tables and the registry's entries are still to be
    // filled.
    Program()
    {
        fixtures::addMaterialStock(t.db());
        t->exec("INSERT INTO 工地名称 (工地编号, 工地名称, 材料入库流程) VALUES (1, '一号工地', '不根据采购计划入库')");
        masterdata::registerCatalogueWindows(registry);
        materials::registerMaterialWindows(registry);
    }

    // The window must be shown and exposed before mouse events and visibility checks mean
    // anything. A window that is not exposed in time gives a warning and not a failure, because
    // QVERIFY cannot be used in a function that returns a value. The caller owns the window and
    // has to destroy it before this Program, which locals declared after the Program do by
    // themselves.
    std::unique_ptr<QWidget> open(const QString& name)
    {
        std::unique_ptr<QWidget> window(registry.create(name, context));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("%s not shown", qPrintable(name));
        return window;
    }

    TestDb t;
    common::Session session = fixtures::storekeeper();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    // Declared last because members are initialised in declaration order, and this one is built
    // from session, t and prompter.
    app::WindowContext context{session, t.db(), prompter, nullptr};
};

// The match is exact and covers all levels of the tree; with several nodes of the same text the
// first one found is clicked. A missing node only warns, so the failure shows up in the caller's
// next comparison.
void clickNode(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) {
        qWarning("no node %s", qPrintable(text));
        return;
    }
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the tree widget itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
}

// sectionViewportPosition takes horizontal scrolling into account, so the point lies in the middle
// of the section as it is currently placed, not as it would be in an unscrolled list.
void clickHeader(QTableView* list, int column)
{
    QHeaderView* header = list->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Reads through the view's own model, so the cells come in the order the list currently has, after
// any sorting or narrowing. The tests use this to check order as well as content.
QStringList column(const QTableView* list, int c)
{
    QStringList cells;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        cells << list->model()->index(r, c).data().toString();
    return cells;
}

// The tick lives in column 0 under CheckStateRole. A cell without that role gives an invalid
// variant, which converts to 0 and counts as not ticked.
QList<bool> ticks(const QTableView* list)
{
    QList<bool> ticked;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        ticked << (list->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
    return ticked;
}

// A QTableWidget cell that was never given an item yields a null pointer; it is reported as an
// empty string, so a missing item and an empty one compare equal.
QStringList line(const QTableWidget* grid, int row, QList<int> columns)
{
    QStringList cells;
    for (int c : columns)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells;
}

// A data root of its own holding this workstation's copy of the stores as
// the main window last refreshed it.
class RefreshedLocalCopy {
public:
    // The environment variable has to be set before localCopyFile() is asked for the path, or the
    // copy would be made under the previous data root. old_ is saved in the initialiser list,
    // before the body overwrites the variable.
    RefreshedLocalCopy(platform::Db& db, platform::Prompter& prompter) : old_(qgetenv("QUARROW_DATA_ROOT"))
    {
        qputenv("QUARROW_DATA_ROOT", root_.path().toUtf8());
        const QString path = platform::AppPaths::localCopyFile();
        if (!admin::CreateLocalDatabase(path, prompter) || !admin::CopyMaterialTablesToLocalDb(db, path))
            qWarning("no local copy");
    }
    // The body runs before the members are destroyed, so the variable no longer names the
    // temporary directory by the time that directory is removed.
    ~RefreshedLocalCopy() { qputenv("QUARROW_DATA_ROOT", old_); }

private:
    QTemporaryDir root_;
    QByteArray old_;
};

// The check list: the first row ticked and handed back.
int tickFirstRow(QDialog& dialog)
{
    showDialog(dialog);
    clickTick(child<QTableView>(dialog, "List"), 0);
    click(dialog, "Cmd0");
    return QDialog::Accepted;
}

} // namespace

class MaterialPickerWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs each private slot as a test of its own. A slot with the suffix _data is not run
    // as a test but supplies the rows for the slot of the same name.
    void receiptTakesLinesAfterADetourThroughTheCatalogue();
    void stockQueryTakesTheFirstTickedMaterial();
    void stocktakeListsItsRowsAndGrowsForWhatDoesNotFit();
    void catalogueTakesAName();
    void addNeedsTheCataloguesRight();
    void reportTakesNameAndSize_data();
    void reportTakesNameAndSize();
    void storeAddedInTheSessionReachesThePicker();
};

// The register's 批量选取: 增加 opens the catalogue, whose store button
// opens a check list of its own; back in the picker a store node lists its
// bulk rows and 确定 still writes into the register, leaving the picker open.
void MaterialPickerWindowTest::receiptTakesLinesAfterADetourThroughTheCatalogue()
{
    Program p;
    std::unique_ptr<QWidget> window = p.open(R::kName);
    QString storeInCatalogue;
    // Expectations are queued in the order the dialogs will open: site check list, picker,
    // catalogue, store check list. The last two open while the picker's callback is still running,
    // because its click on CmdAdd starts them.
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);   // the receipt's site
    p.prompter.expectDialog(MaterialPickerDialog::kTreeName, [&](QDialog& picker) {
        // QCOMPARE and QVERIFY leave the enclosing function with a plain return, which does not
        // compile in a lambda that must return int. The checks sit in an inner void lambda that is
        // called at once, and the outer one supplies the dialog's result. The same pattern is used
        // in the other picker callbacks.
        [&] {
            showDialog(picker);
            // Its title is what the button says, not the form's name.
            QCOMPARE(picker.windowTitle(), QStringLiteral("批量选取"));
            auto* keyword = child<QLineEdit>(picker, "TxtPm");
            QVERIFY(!keyword->isEnabled());   // no node chosen: nothing to narrow
            // Comes back only after the scripted catalogue below has finished, so the following
            // lines test the picker after the detour.
            click(picker, "CmdAdd");
            clickNode(child<QTreeWidget>(picker, "Tree"), fixtures::kCommaStore);
            auto* list = child<QTableView>(picker, "List");
            QCOMPARE(column(list, 0), QStringList({"3", "6", "1", "2"}));
            QVERIFY(keyword->isEnabled());
            // Rows 0 and 2 are the materials numbered 3 and 1, which become the first and second
            // line of the register below.
            clickTick(list, 0);
            clickTick(list, 2);
            click(picker, "Cmd0");
            QVERIFY(picker.isVisible());
            // The ticks are cleared once their rows are written, so what is ticked next is not
            // mixed with rows already taken.
            QCOMPARE(ticks(list), QList<bool>({false, false, false, false}));
            click(picker, "Cmd1");
        }();
        // The result is Rejected although two rows were taken: Cmd0 hands rows over while the
        // picker stays open, and Cmd1 only closes it.
        return int(QDialog::Rejected);
    });
    p.prompter.expectDialog(MaterialPickerDialog::kCatalogueName, [&](QDialog& catalogue) {
        [&] {
            showDialog(catalogue);
            // Opened from the picker, the catalogue does not offer its own picker button; opened
            // as a window of its own it does, as catalogueTakesAName relies on.
            QVERIFY(!child<QPushButton>(catalogue, "CmdLoad")->isVisible());
            click(catalogue, "Cmdkf");
            // Copied out while the catalogue still exists and compared after the whole chain has
            // closed.
            storeInCatalogue = child<QComboBox>(catalogue, "CmbSL2")->currentText();
        }();
        return int(QDialog::Rejected);
    });
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);   // the catalogue's store

    clickTool(*window, QStringLiteral("添加"));
    click(*window, "CmdPl");
    // Checks that every scripted dialog really came up; without it a button that opens nothing
    // could go unnoticed. What is still waiting goes into the failure message.
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QCOMPARE(storeInCatalogue, fixtures::kCommaStore);
    auto* lines = child<QTableWidget>(*window, "MSH");
    const QList<int> written{R::kColName, R::kColSpec, R::kColUnit, R::kColPrice, R::kColSubclass};
    QCOMPARE(line(lines, 0, written), QStringList({"水泥", "P42.5", "吨", "300", ""}));
    QCOMPARE(line(lines, 1, written), QStringList({"钢筋", "Φ12", "吨", "2.5", "钢材"}));
    // Two rows were ticked, so the third line must still be free.
    QCOMPARE(line(lines, 2, {R::kColName}), QStringList({""}));
}

// The stock query's 单一选取: the keyword box waits for a node and then for
// the user to stop typing; a header click sorts prices by value; 确定 takes
// the first ticked row into the conditions and leaves the others ticked.
void MaterialPickerWindowTest::stockQueryTakesTheFirstTickedMaterial()
{
    Program p;
    std::unique_ptr<QWidget> window = p.open(QStringLiteral("原材料库存查询"));
    p.prompter.expectDialog(MaterialPickerDialog::kTreeName, [&](QDialog& picker) {
        [&] {
            showDialog(picker);
            QCOMPARE(picker.windowTitle(), QStringLiteral("单一选取"));
            clickNode(child<QTreeWidget>(picker, "Tree"), fixtures::kCommaStore);
            auto* list = child<QTableView>(picker, "List");
            // The same store node lists six rows here, where the receipt's picker showed only its
            // four bulk rows.
            QCOMPARE(column(list, 0), QStringList({"3", "6", "1", "2", "5", "4"}));
            // Sorted as text, "12" would come before "2.5".
            clickHeader(list, 5);   // 单位平均价格: 12 after 2.5
            QCOMPARE(column(list, 0), QStringList({"2", "5", "6", "1", "4", "3"}));

            typeCommitted(child<QLineEdit>(picker, "TxtPm"), QStringLiteral("钢"));
            QCOMPARE(list->model()->rowCount(), 6);   // not yet: the search waits for a pause
            // QTRY_COMPARE keeps the event loop running until the delayed search has refilled the
            // list. The expected order is the unsorted one without 3 and 4: 3,6,1,2,5,4 becomes
            // 6,1,2,5. Had the price sort survived, it would be 2,5,6,1. Waiting also matters for
            // the next clicks, which must hit the new rows.
            QTRY_COMPARE(column(list, 0), QStringList({"6", "1", "2", "5"}));
            clickTick(list, 1);
            clickTick(list, 2);
            click(picker, "Cmd0");
            QVERIFY(picker.isVisible());   // 确定 hands back and stays open
            // Rows 1 and 2, numbers 1 and 2, were ticked. Only number 1 was taken and lost its
            // tick; number 2 is still ticked.
            QCOMPARE(ticks(list), QList<bool>({false, false, true, false}));
            click(picker, "Cmd1");
        }();
        return int(QDialog::Rejected);
    });
    typeCommitted(child<QComboBox>(*window, "Cmb0")->lineEdit(), QStringLiteral("大材"));
    click(*window, "CmdLoad");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QStringList conditions;
    // The boxes are read as class, sub-class, name, size and store, which is not the order of
    // their numbers. The store comes from the clicked node, and the comma in its name must arrive
    // unchanged.
    for (const char* box : {"Cmb0", "Cmb3", "Cmb1", "Cmb2", "Cmb4"})
        conditions << child<QComboBox>(*window, box)->currentText();
    QCOMPARE(conditions, QStringList({"大材", "钢材", "钢筋", "Φ12", "一号,库"}));
}

// The stocktake's 批量选取 lists the store's rows of the class at once;
// a row that finds no free line gets a new one at the end of the grid.
void MaterialPickerWindowTest::stocktakeListsItsRowsAndGrowsForWhatDoesNotFit()
{
    Program p;
    std::unique_ptr<QWidget> window = p.open(QStringLiteral("库存盘点管理"));
    auto* lines = child<QTableWidget>(*window, "MSH");
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);   // the stocktake's store
    p.prompter.expectDialog(MaterialPickerDialog::kPlainName, [&](QDialog& picker) {
        [&] {
            showDialog(picker);
            QCOMPARE(picker.windowTitle(), MaterialPickerDialog::kPlainName);
            auto* list = child<QTableView>(picker, "List");
            QCOMPARE(column(list, 0), QStringList({"3", "6", "1", "2"}));
            clickTick(list, 0);
            clickTick(list, 2);
            click(picker, "Cmd0");
            QCOMPARE(ticks(list), QList<bool>({false, false, false, false}));
            click(picker, "Cmd1");
        }();
        return int(QDialog::Rejected);
    });

    clickTool(*window, QStringLiteral("添加"));
    typeCommitted(child<QComboBox>(*window, "CmbPD0")->lineEdit(), QStringLiteral("大材"));
    for (int row = 0; row + 1 < lines->rowCount(); ++row)
        lines->item(row, 1)->setText(QStringLiteral("已有"));
    // Counted after 添加 and the class have been entered, so only the growth caused by the picker is
    // measured.
    const int rowsBefore = lines->rowCount();
    click(*window, "CmdPl");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QCOMPARE(lines->rowCount(), rowsBefore + 1);
    // The first picked row takes the last free line before the grid grows. The negative figure is
    // carried over as it stands.
    QCOMPARE(line(lines, rowsBefore - 1, {1, 2, 3, 4, 5}), QStringList({"水泥", "P42.5", "吨", "-2", ""}));
    QCOMPARE(line(lines, rowsBefore, {1, 2, 3}), QStringList({"钢筋", "Φ12", "吨"}));
}

// The catalogue's names list: four columns, no 增加 (it is the catalogue).
void MaterialPickerWindowTest::catalogueTakesAName()
{
    Program p;
    std::unique_ptr<QWidget> window = p.open(MaterialPickerDialog::kCatalogueName);
    p.prompter.expectDialog(MaterialPickerDialog::kPlainName, [&](QDialog& picker) {
        [&] {
            // This picker opens without a tree, so the list is already filled and can be checked
            // and ticked straight away.
            showDialog(picker);
            auto* list = child<QTableView>(picker, "List");
            QStringList headers;
            for (int c = 0; c < list->model()->columnCount(); ++c)
                headers << list->model()->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(headers, QStringList({"编号", "类别", "二级类", "品名"}));
            QVERIFY(!child<QPushButton>(picker, "CmdAdd")->isVisible());
            clickTick(list, 1);
            click(picker, "Cmd0");
            click(picker, "Cmd1");
        }();
        return int(QDialog::Rejected);
    });
    click(*window, "CmdLoad");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QStringList fields;
    for (const char* box : {"CmbSL0", "CmbSL3", "CmbSL1"})
        fields << child<QComboBox>(*window, box)->currentText();
    // The middle value is the sub-class, which the picked row does not have; its box has to be
    // empty and not hold something left from before.
    QCOMPARE(fields, QStringList({"零星材料", "", "钉子"}));
}

// 增加 opens the catalogue only for a user who may open it from the menu.
void MaterialPickerWindowTest::addNeedsTheCataloguesRight()
{
    Program p;
    // Withdraws one right and leaves the others of the storekeeper, so the stock query itself
    // still opens. It is done before the window is created.
    p.session.functionList[1] = u'0';   // 原材料参数设置
    std::unique_ptr<QWidget> window = p.open(QStringLiteral("原材料库存查询"));
    // Contains no QVERIFY or QCOMPARE, so it needs no inner lambda.
    p.prompter.expectDialog(MaterialPickerDialog::kTreeName, [&](QDialog& picker) {
        showDialog(picker);
        click(picker, "CmdAdd");
        click(picker, "Cmd1");
        return int(QDialog::Rejected);
    });
    // Queued after the picker because the refusal appears while the picker is open. No catalogue
    // dialog is scripted, since CmdAdd must stop at the message.
    p.prompter.expectInform(app::WindowRegistry::kNotPermitted);
    typeCommitted(child<QComboBox>(*window, "Cmb0")->lineEdit(), QStringLiteral("大材"));
    click(*window, "CmdLoad");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
}

// The row is a position in the picker's list, not a material number. The column names must match
// those fetched with QFETCH. Both issue reports leave out the sub-class; the return and sundry
// reports take it.
void MaterialPickerWindowTest::reportTakesNameAndSize_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("takesSubclass");
    QTest::newRow("bulk issue detail") << names::window::kBulkIssueDetailReport << 2 << false;
    QTest::newRow("bulk issue statistics") << names::window::kBulkIssueStatisticsReport << 2 << false;
    QTest::newRow("bulk return detail") << names::window::kBulkReturnDetailReport << 2 << true;
    QTest::newRow("bulk return statistics") << names::window::kBulkReturnStatisticsReport << 2 << true;
    QTest::newRow("sundry movement detail") << names::window::kSundryMovementDetailReport << 0 << true;
    QTest::newRow("sundry movement statistics") << names::window::kSundryMovementStatisticsReport << 0 << true;
}

// A report's 单一选取 lists the stock rows of its class; 确定 writes the
// ticked row's name and 规格 (and sub-class, where the report has it) into
// the conditions.
void MaterialPickerWindowTest::reportTakesNameAndSize()
{
    QFETCH(QString, report);
    QFETCH(int, row);
    QFETCH(bool, takesSubclass);
    Program p;
    std::unique_ptr<QWidget> window = p.open(report);
    QStringList picked;
    p.prompter.expectDialog(MaterialPickerDialog::kPlainName, [&](QDialog& picker) {
        [&] {
            showDialog(picker);
            QCOMPARE(picker.windowTitle(), QStringLiteral("单一选取"));
            auto* list = child<QTableView>(picker, "List");
            QVERIFY(list->model()->rowCount() > row);
            clickTick(list, row);
            // The expected values are read from the list itself, before Cmd0 is clicked, so the
            // test does not depend on which material stands in that row. The order name, size,
            // sub-class must match the order in which shown is built below.
            picked = {column(list, 2).value(row), column(list, 3).value(row)};
            if (takesSubclass)
                picked << column(list, 1).value(row);
            click(picker, "Cmd0");
            // 确定 has written the pick while the picker stays open for more.
            QVERIFY(picker.isVisible());
            QCOMPARE(child<QComboBox>(*window, "Combo10")->currentText(), picked.value(0));
            click(picker, "Cmd1");
        }();
        return int(QDialog::Rejected);
    });
    click(*window, "CmdLoad");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    // If the callback had stopped early or the row had no name, empty boxes could equal an empty
    // pick; this rules that out.
    QVERIFY(!picked.value(0).isEmpty());
    QStringList shown = {child<QComboBox>(*window, "Combo10")->currentText(),
                         child<QComboBox>(*window, "Combo11")->currentText()};
    if (takesSubclass)
        shown << child<QComboBox>(*window, "CmbLb")->currentText();
    QCOMPARE(shown, picked);
}

// A store the user adds and takes into his care in 原材料参数设置 is a node
// of the receipt's 批量选取 at once, though the workstation's copy of the
// stores was refreshed before it was added.
void MaterialPickerWindowTest::storeAddedInTheSessionReachesThePicker()
{
    Program p;
    // Made before the store is added, so the copy cannot contain it. The picker can therefore pass
    // only if it learns of the store some other way.
    const RefreshedLocalCopy copy(p.t.db(), p.prompter);
    {
        std::unique_ptr<QWidget> catalogue = p.open(masterdata::CatalogueWindow::kName);
        // The answers are yes to taking the new store into the user's care and no to adding
        // another, which ends the entry after one store.
        p.prompter.expectAsk(masterdata::CatalogueWindow::kManageNewStore, true)
            .expectAsk(masterdata::CatalogueWindow::kGoOnAdding, false);
        child<QToolBar>(*catalogue, "TobarKF")->findChild<QAction*>(QStringLiteral("添加"))->trigger();
        typeCommitted(child<QLineEdit>(*catalogue, "TxtKF1"), QStringLiteral("四号库"));
        child<QToolBar>(*catalogue, "TobarKF")->findChild<QAction*>(QStringLiteral("保存"))->trigger();
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }
    std::unique_ptr<QWidget> window = p.open(R::kName);
    QStringList stores;
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);   // the receipt's site
    p.prompter.expectDialog(MaterialPickerDialog::kTreeName, [&](QDialog& picker) {
        showDialog(picker);
        // topLevelItem gives a null pointer for an empty tree. The loop then does nothing, stores
        // stays empty and the last check fails with a readable message instead of a crash.
        const QTreeWidgetItem* all = child<QTreeWidget>(picker, "Tree")->topLevelItem(0);
        for (int i = 0; all && i < all->childCount(); ++i)
            stores << all->child(i)->text(0);
        click(picker, "Cmd1");
        return int(QDialog::Rejected);
    });
    clickTool(*window, QStringLiteral("添加"));
    click(*window, "CmdPl");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    QVERIFY2(stores.contains(QStringLiteral("四号库")), qPrintable(stores.join(u',')));
}

// The class is defined in a .cpp file, so the code moc generates for it is included below, after
// the definition.
QUARROW_TEST(MaterialPickerWindowTest)
#include "material_picker_window_test.moc"
