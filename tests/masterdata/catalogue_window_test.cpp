/*
 * Drives the window for stores, material names and stock rows through its toolbars, fields, tree
 * and tabs, against a test database and with its questions answered from a script. A test fills
 * the database, queues the questions and messages it expects on the prompter, acts on the window,
 * then compares widgets and tables and checks that the script is used up. An expectation has to be
 * queued before the action that raises it, because the prompter answers while that action is still
 * running. Two ways of acting are mixed: helpers that set values directly and work on an unshown
 * window, and real mouse and key events, for which the window is shown first.
 */
#include "admin/operation_password.h"
#include "common/messages.h"
#include "common/session.h"
#include "masterdata/catalogue_window.h"
#include "masterdata/catalogue_windows.h"
#include "platform/xlsx.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using masterdata::CatalogueStore;
using masterdata::CatalogueWindow;

namespace {

// The counts in the tests rest on these rows. Numbers run up to 3 for both stores and stock rows,
// so the next free one is 4 in either. Store 3 is not in the user's KfList and must stay out of
// the window. Rows 1 and 2 lie in store 1; row 3 repeats row 1's material in store 2, so a filter
// by store has something to leave out.
void addCatalogue(platform::Db& db)
{
    db.exec("INSERT INTO 用户表(PersonID, PersonName, KfList) VALUES ('000001', '李四', '1,2,')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库'), (3, '外库')");
    db.exec("INSERT INTO 材料品名表(编号, 类别, 品名, 类别2) VALUES (1, '大材', '钢筋', '')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 10, 2, 20), "
            "(2, '零星材料', '五金', '钉子', '2寸', '斤', 1, 5, 1, 5), "
            "(3, '大材', '', '钢筋', 'Φ12', '吨', 2, 1, 2, 2)");
}

// Matches the user row of addCatalogue: the same person, with stores 1 and 2 as in KfList '1,2,'.
// The two have to be changed together, since newStoreQuestionComesBeforeTheWrite expects a new
// store to reach both.
common::Session keeper()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "李四";
    session.functionList = "01";   // 原材料参数设置
    session.stores = {1, 2};
    return session;
}

// Ends the whole run through qFatal when the name or the type does not match, so callers use the
// result without a null check.
template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

// Triggers the action itself, without mouse or focus, so it works on a window that is not shown. A
// failed QVERIFY returns from this helper alone: the test is marked failed but goes on with its
// next line.
void press(QWidget& window, const char* toolbar, const char* caption)
{
    QAction* action = child<QToolBar>(window, toolbar)->findChild<QAction*>(QString::fromUtf8(caption));
    QVERIFY(action && action->isEnabled());
    action->trigger();
}

// A toolbar button clicked with the mouse.
void clickButton(QWidget& window, const char* toolbar, const char* caption)
{
    auto* bar = child<QToolBar>(window, toolbar);
    QAction* action = bar->findChild<QAction*>(QString::fromUtf8(caption));
    QVERIFY(action && action->isEnabled());
    QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
}

QString text(QWidget& window, const QString& name)
{
    if (auto* edit = window.findChild<QLineEdit*>(name))
        return edit->text();
    return child<QComboBox>(window, name)->currentText();
}

// Sets the whole value at once, with no key presses and no focus change. Handlers on text changes
// run; those on entering a field do not, which is what enter is for. A combo box has to be
// editable, since setEditText has no effect otherwise.
void type(QWidget& window, const QString& name, const QString& value)
{
    if (auto* edit = window.findChild<QLineEdit*>(name))
        edit->setText(value);
    else
        child<QComboBox>(window, name)->setEditText(value);
}

// Hands the field a FocusIn event directly, as real focus would need a shown and active window.
// The field's focus handling runs without the focus moving.
void enter(QWidget* field)
{
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(field, &event);
}

QStringList column(QTableWidget* grid, int c)
{
    QStringList cells;
    for (int r = 0; r < grid->rowCount(); ++r)
        cells << grid->item(r, c)->text();
    return cells;
}

// Notes whether a question came while a transaction was open.
class WatchingPrompter : public ScriptedPrompter {
public:
    explicit WatchingPrompter(platform::Db& db) : db_(db) {}
    bool ask(const QString& title, const QString& text, platform::MessageIcon icon) override
    {
        // Or-ed with the earlier value, so one question inside a transaction is remembered through
        // the later ones. Messages and dialogs are not watched, as ask is the one method
        // overridden.
        askedInTransaction = askedInTransaction || db_.inTransaction();
        return ScriptedPrompter::ask(title, text, icon);
    }
    bool askedInTransaction = false;

private:
    platform::Db& db_;
};

} // namespace

class CatalogueWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stockRowsAreAddedOneAfterAnother();
    void treeNodesSelectTheStockList();
    void listsNeedAClassFirst();
    void storeDeletionWaitsForThePassword();
    void newStoreQuestionComesBeforeTheWrite();
    void importGoesThroughTheFileChooser();
    void seededNameKeepsOneRow();
    void leavingAsksOnlyAboutWhatIsUnsaved();
    void namesPageNoteNamesTheStockPage();
    void anEmptyFieldIsToldByItsName_data();
    void anEmptyFieldIsToldByItsName();
};

// A stock row saved with a required field empty says which, by the caption
// beside it, puts the focus there and stores nothing.
void CatalogueWindowTest::anEmptyFieldIsToldByItsName_data()
{
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("caption");
    QTest::newRow("品名") << "CmbSL1" << "品名";
    QTest::newRow("所属库房") << "CmbSL2" << "所属库房";
}

void CatalogueWindowTest::anEmptyFieldIsToldByItsName()
{
    QFETCH(QString, empty);
    QFETCH(QString, caption);
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    ScriptedPrompter prompter;
    CatalogueWindow window(t.db(), prompter, session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    clickButton(window, "TobarSL", "添加");
    driving::type(window, "CmbSL0", QStringLiteral("大材"));
    // Fill in what the data row does not withhold, so that the message has one cause. Average
    // price and amount stay blank in both data rows, yet the one message expected is about the
    // withheld field.
    if (empty != QStringLiteral("CmbSL1"))
        driving::type(window, "CmbSL1", QStringLiteral("角钢"));
    driving::typeText(window, "TxtSL1", QStringLiteral("L50"));
    driving::typeText(window, "TxtSL2", QStringLiteral("3"));
    if (empty != QStringLiteral("CmbSL2"))
        driving::type(window, "CmbSL2", QStringLiteral("一号库"));
    driving::type(window, "CmbSL4", QStringLiteral("吨"));
    prompter.expectInform(common::emptyFieldMessage(caption));
    clickButton(window, "TobarSL", "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    auto* field = child<QWidget>(window, empty);
    QVERIFY(window.focusWidget() == field || field->isAncestorOf(window.focusWidget()));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料规格表").toInt(), 3);
}

void CatalogueWindowTest::stockRowsAreAddedOneAfterAnother()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    ScriptedPrompter prompter;
    prompter.expectAsk(CatalogueWindow::kGoOnAdding, true).expectInform(CatalogueStore::kStockDuplicateOnAdd);
    CatalogueWindow window(t.db(), prompter, session);

    press(window, "TobarSL", "添加");
    QCOMPARE(text(window, "TxtSL0"), QString("4"));
    type(window, "CmbSL0", "大材");
    type(window, "CmbSL1", "角钢");
    type(window, "TxtSL1", "L50");
    type(window, "TxtSL2", "3");
    type(window, "TxtSL4", "2.5");
    QCOMPARE(text(window, "TxtSL3"), QString("7.5"));   // quantity × average price
    type(window, "TxtSL3", "8");                        // typed over, kept
    type(window, "CmbSL2", "一号库");
    type(window, "CmbSL4", "吨");
    press(window, "TobarSL", "保存");
    // The amount is stored as typed, 8 instead of the computed 7.5, so saving must not multiply
    // again.
    QCOMPARE(t->query("SELECT 品名, 数量, 单位平均价格, 金额 FROM 材料规格表 WHERE 编号 = 4").row(0),
             QVariantList({"角钢", 3.0, 2.5, 8.0}));

    // Yes: the next number, the material kept for its next spec.
    QCOMPARE(text(window, "TxtSL0"), QString("5"));
    QCOMPARE(text(window, "CmbSL1"), QString("角钢"));
    QCOMPARE(text(window, "CmbSL2"), QString("一号库"));
    QVERIFY(text(window, "TxtSL1").isEmpty());
    // With name and store carried over, typing L50 again makes this row equal to number 4 in name,
    // spec and store, which is what the save has to refuse. The count stays at 3 + 1 = 4.
    type(window, "TxtSL1", "L50");
    type(window, "CmbSL4", "吨");
    press(window, "TobarSL", "保存");   // the same spec again
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料规格表").toInt(), 4);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void CatalogueWindowTest::treeNodesSelectTheStockList()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    ScriptedPrompter prompter;
    CatalogueWindow window(t.db(), prompter, session);
    auto* tree = child<QTreeWidget>(window, "Tree");
    auto* grid = child<QTableWidget>(window, "MSFSL");
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QString("所有库房"));
    QCOMPARE(root->childCount(), 2);   // not 外库

    window.selectTreeNode(root->child(0));
    QCOMPARE(column(grid, 0), QStringList({"1", "2"}));
    window.selectTreeNode(root->child(0)->child(1));   // 零星材料
    QCOMPARE(column(grid, 3), QStringList({"钉子"}));

    // A chosen line is ready for a change; a deletion loads the next one.
    grid->setCurrentCell(0, 0);
    QCOMPARE(window.stockMode(), masterdata::CatalogueEditMode::Change);
    QCOMPARE(text(window, "TxtSL3"), QString("5"));   // the stored amount
    window.selectTreeNode(root->child(0));
    grid->setCurrentCell(0, 0);
    // No question is scripted for deleting a stock row. Once row 1 is gone row 2 moves up, and the
    // form has to hold row 2 in change mode, so that the next save or deletion concerns the row
    // the user sees.
    press(window, "TobarSL", "删除");
    QCOMPARE(column(grid, 0), QStringList({"2"}));
    QCOMPARE(text(window, "TxtSL0"), QString("2"));
    QCOMPARE(window.stockMode(), masterdata::CatalogueEditMode::Change);
    QVERIFY(!t->scalar("SELECT 1 FROM 材料规格表 WHERE 编号 = 1").isValid());

    // The root leaves the list as it is.
    window.selectTreeNode(root);
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void CatalogueWindowTest::listsNeedAClassFirst()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    ScriptedPrompter prompter;
    prompter.expectInform(CatalogueWindow::kChooseCategory);
    CatalogueWindow window(t.db(), prompter, session);
    auto* name = child<QComboBox>(window, "CmbSL1");
    // The name is entered while the class is still empty: the message comes, no list is loaded,
    // and the text already typed must survive.
    type(window, "CmbSL1", "typed");
    enter(name);
    QCOMPARE(name->count(), 0);
    QCOMPARE(name->currentText(), QString("typed"));

    type(window, "CmbSL0", "大材");
    // With a class chosen, entering loads the names of that class and clears the old text, so
    // 'typed' is gone and 钢筋, the one name stored under 大材, is offered.
    enter(name);
    QCOMPARE(name->currentText(), QString());
    QCOMPARE(name->count(), 1);
    QCOMPARE(name->itemText(0), QString("钢筋"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void CatalogueWindowTest::storeDeletionWaitsForThePassword()
{
    TestDb t;
    addCatalogue(t.db());
    admin::setOperationPassword(t.db(), admin::guarded::kDeleteStore, "pw");
    common::Session session = keeper();
    WatchingPrompter prompter(t.db());
    // Builds the handler that plays the user in the password dialog. The inner lambda copies the
    // password, because it runs later, when the parameter of the outer one no longer exists.
    const auto typePassword = [](const QString& password) {
        return [password](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("TxtPassword")->setText(password);
            dialog.findChild<QPushButton*>("Command1")->click();
            return dialog.result();
        };
    };
    // Three rounds: refused at the question, so no dialog follows; agreed, but the password dialog
    // is cancelled; agreed, with the right password. Only the third may delete.
    prompter.expectAsk(CatalogueWindow::kConfirmStoreDeletion, false)
        .expectAsk(CatalogueWindow::kConfirmStoreDeletion, true)
        .expectDialog("FrmCzmm", [](QDialog&) { return int(QDialog::Rejected); })
        .expectAsk(CatalogueWindow::kConfirmStoreDeletion, true)
        .expectDialog("FrmCzmm", typePassword("pw"));
    CatalogueWindow window(t.db(), prompter, session);
    auto* stores = child<QTableWidget>(window, "MSFKF");
    QCOMPARE(column(stores, 1), QStringList({"一号库", "二号库"}));

    // Rounds 0 and 1 must leave both rows of store 1 and all three stores. Round 2 takes the store
    // and its stock rows together: 2 rows become 0, 3 stores become 2.
    for (int attempt = 0; attempt < 3; ++attempt) {
        stores->setCurrentCell(0, 0);
        press(window, "TobarKF", "删除");
        const bool gone = attempt == 2;
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料规格表 WHERE 库房编号 = 1").toInt(), gone ? 0 : 2);
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 库房信息表").toInt(), gone ? 2 : 3);
    }
    QCOMPARE(column(stores, 1), QStringList({"二号库"}));
    QCOMPARE(child<QTreeWidget>(window, "Tree")->topLevelItem(0)->childCount(), 1);
    QVERIFY(!prompter.askedInTransaction);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void CatalogueWindowTest::newStoreQuestionComesBeforeTheWrite()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    WatchingPrompter prompter(t.db());
    prompter.expectAsk(CatalogueWindow::kManageNewStore, true).expectAsk(CatalogueWindow::kGoOnAdding, false);
    CatalogueWindow window(t.db(), prompter, session);
    press(window, "TobarKF", "添加");
    // Store 3 counts for the numbering although this user does not see it, so the new store gets
    // 4, not 3.
    QCOMPARE(text(window, "TxtKF0"), QString("4"));
    type(window, "TxtKF1", "四号库");
    press(window, "TobarKF", "保存");
    QVERIFY(!prompter.askedInTransaction);
    // Number and comma are appended, '1,2,' becoming '1,2,4,'. The window works on the caller's
    // session, which has to gain the store as well; otherwise the table would list a store that
    // the running session does not know.
    QCOMPARE(t->scalar("SELECT KfList FROM 用户表 WHERE PersonID = '000001'").toString(), QString("1,2,4,"));
    QCOMPARE(session.stores, QList<int>({1, 2, 4}));
    QCOMPARE(column(child<QTableWidget>(window, "MSFKF"), 1), QStringList({"一号库", "二号库", "四号库"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// 导入 opens 数据库恢复 in its import role: closed, it imports nothing; a
// folder searched there and an entry clicked and confirmed is imported.
void CatalogueWindowTest::importGoesThroughTheFileChooser()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    QTemporaryDir folder;
    const QString path = folder.filePath("材料库.xlsx");
    // One row with an unused number, 7, for store 2, which the user manages. The quantity stands
    // before the store number here, the other way round than in the insert of addCatalogue.
    QVERIFY(platform::xlsx::writeWorkbook(path, CatalogueStore::kImportSheet,
                                          {{"编号", "类别", "类别2", "品名", "规格", "单位", "数量", "库房编号", "单位平均价格", "金额"},
                                           {7, "大材", "", "角钢", "L50", "吨", 2, 2, 10, 20}}));
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    masterdata::registerCatalogueWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window(registry.create(CatalogueWindow::kName, context, {}));
    QVERIFY(window);
    QStringList shown;
    prompter.expectDialog("数据库恢复", [&](QDialog& chooser) {
        shown << chooser.windowTitle() << child<QLabel>(chooser, "Label2")->text()
              << child<QPushButton>(chooser, "Command1")->text();
        chooser.reject();
        return chooser.result();
    });
    press(*window, "TobarSL", "导入");
    QCOMPARE(shown, QStringList({"请选择要导入的数据文件", "导入Excel数据列表", "打开文件目录"}));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料规格表").toInt(), 3);

    // The folder question comes up inside this handler, at the click on Command1, so its answer is
    // queued right after the dialog. The chooser is shown because the mouse clicks and
    // visualItemRect need a widget that is laid out.
    prompter.expectDialog("数据库恢复", [&](QDialog& chooser) {
            chooser.show();
            QTest::mouseClick(child<QPushButton>(chooser, "Command1"), Qt::LeftButton);
            auto* list = child<QListWidget>(chooser, "List1");
            const QList<QListWidgetItem*> found = list->findItems("材料库.xlsx", Qt::MatchEndsWith);
            // Without exactly one match nothing is clicked, and the check for row 7 fails later
            // instead of first() being called on an empty list.
            if (found.size() == 1)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
            QTest::mouseClick(child<QPushButton>(chooser, "cmdok"), Qt::LeftButton);
            return chooser.result();
        })
        .expectFolder(folder.path())
        .expectInform(CatalogueWindow::kImported);
    press(*window, "TobarSL", "导入");
    QCOMPARE(t->scalar("SELECT 品名 FROM 材料规格表 WHERE 编号 = 7").toString(), QString("角钢"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A stock item typed for a seeded name without a sub-class: the name keeps
// its one row, and the name list offers it once.
void CatalogueWindowTest::seededNameKeepsOneRow()
{
    TestDb t(TestDb::Content::Seeded);
    t->exec("INSERT INTO 用户表(PersonID, PersonName, KfList) VALUES ('000001', '李四', '1,2,')");
    t->exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')");
    common::Session session = keeper();
    ScriptedPrompter prompter;
    CatalogueWindow window(t.db(), prompter, session);
    driving::showDialog(window);
    for (const char* name : {"水泥", "元钉"}) {
        clickButton(window, "TobarSL", "添加");
        driving::type(window, "CmbSL0", name == QString("水泥") ? "大材" : "零星材料");
        driving::type(window, "CmbSL1", QString::fromUtf8(name));
        driving::typeText(window, "TxtSL1", "P42.5-new");
        driving::type(window, "CmbSL2", "一号库");
        driving::type(window, "CmbSL4", "吨");
        prompter.expectAsk(CatalogueWindow::kGoOnAdding, false);
        clickButton(window, "TobarSL", "保存");
    }
    // Two names, one row for each: a save that registered its name again would make this 3 or 4.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料品名表 WHERE 品名 IN ('水泥', '元钉')").toInt(), 2);

    clickButton(window, "TobarSL", "添加");
    driving::type(window, "CmbSL0", "大材");
    auto* names = child<QComboBox>(window, "CmbSL1");
    QTest::mouseClick(names, Qt::LeftButton);
    QStringList listed;
    for (int i = 0; i < names->count(); ++i)
        listed << names->itemText(i);
    QCOMPARE(listed.count(QStringLiteral("水泥")), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
}

// A stock row saved, or loaded from the list, leaves nothing unsaved: the
// window closes without a question. One typed and not saved is asked about.
void CatalogueWindowTest::leavingAsksOnlyAboutWhatIsUnsaved()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    ScriptedPrompter prompter;
    CatalogueWindow window(t.db(), prompter, session);
    common::guardEntry(window, prompter);   // as the registry opens it
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    press(window, "TobarSL", "添加");
    type(window, "CmbSL0", "大材");
    type(window, "CmbSL1", "角钢");
    type(window, "TxtSL1", "L50");
    type(window, "TxtSL2", "3");
    type(window, "TxtSL4", "2.5");
    type(window, "CmbSL2", "一号库");
    type(window, "CmbSL4", "吨");
    prompter.expectAsk(CatalogueWindow::kGoOnAdding, false);
    press(window, "TobarSL", "保存");
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料规格表 WHERE 品名 = '角钢'").toInt(), 1);
    // The script is used up here, so a question on leaving would have no answer queued. The same
    // holds further down, after a row is loaded from the list: filling the fields from the table
    // must not count as typing.
    QVERIFY(driving::leavesAtOnce(window));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    auto* tree = child<QTreeWidget>(window, "Tree");
    QTreeWidgetItem* firstStore = tree->topLevelItem(0)->child(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(firstStore).center());
    auto* list = child<QTableWidget>(window, "MSFSL");
    QVERIFY(list->rowCount() > 0);
    driving::clickCell(list, 0, 1);
    QVERIFY(!text(window, "TxtSL0").isEmpty());
    QVERIFY(driving::leavesAtOnce(window));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    // One field changed in the loaded row is enough to make it unsaved. Escape then asks, and the
    // answer no has to keep the window open.
    type(window, "TxtSL1", "L63");
    prompter.expectAsk(common::kAskDiscardEntry, false);
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The names page says where else a name may be registered: on the page of
// that caption, reached from it by keys.
void CatalogueWindowTest::namesPageNoteNamesTheStockPage()
{
    TestDb t;
    addCatalogue(t.db());
    common::Session session = keeper();
    ScriptedPrompter prompter;
    CatalogueWindow window(t.db(), prompter, session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* tabs = child<QTabWidget>(window, "SSTab1");
    QTabBar* bar = tabs->tabBar();
    // Left from the page the window opens on leads to the names page, and Right leads back to the
    // stock page, so the two tabs have to stay neighbours in this order.
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QString("材料品名设置"));
    QString note;
    // isVisible holds for a label really on screen, so the note must be shown and not merely
    // exist. If none matches, note stays empty and the comparison below reports it.
    for (const QLabel* label : tabs->currentWidget()->findChildren<QLabel*>())
        if (label->text().startsWith("这里也可不用登记") && label->isVisible())
            note = label->text();
    // The page named in the note is the tab caption checked below; renaming the tab means
    // rewording the note.
    QCOMPARE(note, QString("这里也可不用登记，直接在材料库信息维护里登记"));
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QString("材料库信息维护"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(CatalogueWindowTest)
#include "catalogue_window_test.moc"
