/*
 * Drives the purchase contract register as a user does, with clicks and keys on widgets found by
 * object name, and checks the outcome in the widgets and in the database tables. Most tests build
 * the window directly with links(), which fills in the site and 乙方 without opening dialogs; two go
 * through the window registry and so get the links the program itself supplies. The helpers press
 * toolbar buttons, type into boxes and work the line grid, whose cell editor has to be placed
 * before it can be used. Messages, questions and dialogs are scripted in the prompter before the
 * action that raises them.
 */
#include "app/main_window.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "purchasing/purchase_contract_window.h"
#include "purchasing/purchasing_windows.h"
#include "dialogs/caller_window.h"
#include "dialogs/pick_list_dialog.h"
#include "review/reopen_handlers.h"
#include "ui/line_grid.h"
#include "ui/window_registry.h"

#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QMenu>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

using purchasing::PurchaseContractRegister;
using purchasing::PurchaseContractStore;
using R = purchasing::PurchaseContractRegister;

namespace {

// The session, the picker link and the inserted contracts all use this one site, so the clerk is
// entitled to what the tests store.
const QString kSite = QStringLiteral("一号工地");

// The name matches the 制单人 of the rejected contract below, which is what lets this user change it.
common::Session clerk()
{
    common::Session s;
    s.personId = QStringLiteral("000001");
    s.personName = QStringLiteral("张三");
    s.sites = {kSite};
    s.stores = {1};
    s.functionList = QString(200, u'1');
    return s;
}

// The three tables have to agree on class, second class and name, because the grid's lists are
// chosen one after the other from them. The specification is kept in store 1, which is in the
// clerk's stores, and its average price of 12.5 (125 / 10) is the price a new line is expected to
// take.
void addCatalogue(platform::Db& db)
{
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    db.exec("INSERT INTO 材料品名表(编号, 类别, 类别2, 品名) VALUES (1, '大材', '钢材', '钢筋')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(1, '大材', '钢材', '钢筋', 'Φ12', '吨', 1, 10, 12.5, 125)");
}

// What the finder would list: every contract, in the register's list order.
std::vector<QStringList> listedContracts(platform::Db& db)
{
    // Each entry is the running number from 1 followed by the contract number, so a single
    // contract gives {"1", "GXHT240305001"}.
    const platform::Rows rows = db.query(QStringLiteral("SELECT 编号 FROM 供销合同表 ORDER BY 编号"));
    std::vector<QStringList> listed;
    for (int r = 0; r < rows.size(); ++r)
        listed.push_back({QString::number(r + 1), rows.at(r, 0).toString()});
    return listed;
}

// The finder link keeps a reference to the database, so the database must outlive the window; the
// tests declare it first, and locals are destroyed in reverse order.
purchasing::PurchaseContractLinks links(platform::Db& db)
{
    purchasing::PurchaseContractLinks l;
    l.pickSite = [](QWidget& window) { window.findChild<QComboBox*>("Cmb1")->setEditText(kSite); };
    // Writes the party's name and its Txt9 box and also returns the name. The saved 乙方法人 is later
    // checked against the 刘六 set here.
    l.pickPartyB = [](QWidget& window) {
        window.findChild<QComboBox*>("Cmb3")->setEditText("宏达建材");
        window.findChild<QLineEdit*>("Txt9")->setText("刘六");
        return std::optional<QString>("宏达建材");
    };
    // Hands the list over at once, so the register's table is filled by the time the click on 查询
    // returns.
    l.findContracts = [&db](QWidget&, const dialogs::FinderTarget& target) { target.show(listedContracts(db)); };
    return l;
}

// Actions are found by object name, which equals the caption. The enabled check comes first
// because a click on a disabled button does nothing and would only show up as a puzzling failure
// later. Clicking the bar's own widget, rather than triggering the action, also proves that the
// button is there.
void press(QWidget& window, const QString& caption)
{
    auto* bar = window.findChild<QToolBar*>("Toolbar1");
    QAction* action = bar->findChild<QAction*>(caption);
    QVERIFY2(action, qPrintable(caption));
    QVERIFY2(action->isEnabled(), qPrintable(caption + " is disabled"));
    QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
}

// The caption must name an action of the bar, since the search result is used at once.
bool enabled(QWidget& window, const QString& caption)
{
    return window.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(caption)->isEnabled();
}

// Looks for a line edit first and falls back to a combo box, so callers need not know which kind a
// field is.
QString text(QWidget& window, const char* name)
{
    if (auto* box = window.findChild<QLineEdit*>(QString::fromUtf8(name)))
        return box->text();
    return window.findChild<QComboBox*>(QString::fromUtf8(name))->currentText();
}

// Empty keys only move the focus into the box, which is how a test sets off what the field does on
// being entered.
void typeInto(QWidget& window, const char* name, const QString& keys)
{
    QWidget* box = window.findChild<QLineEdit*>(QString::fromUtf8(name));
    if (!box)
        box = window.findChild<QComboBox*>(QString::fromUtf8(name))->lineEdit();
    box->setFocus(Qt::MouseFocusReason);
    if (!keys.isEmpty())
        typeCommitted(box, keys);
}

// A double-click as the user makes it: the press before it selects the row.
void doubleClickFirstRow(QTableWidget* list)
{
    const QPoint at = list->visualRect(list->model()->index(0, 1)).center();
    // The row is clicked through the viewport, which receives a table's mouse events, at the
    // position of its second cell.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // Lets queued follow-up work finish before the caller reads the form.
    QCoreApplication::processEvents();
}

// Opens the cell's editor as a click does and chooses an entry of its list.
void choose(R& window, int row, int column, const QString& entry)
{
    // The editor belongs to one cell at a time, so it has to be placed before editor() is asked
    // for.
    window.lineGrid().placeEditor(row, column);
    auto* list = qobject_cast<QComboBox*>(window.lineGrid().editor());
    QVERIFY2(list, qPrintable(QString("no list on %1,%2").arg(row).arg(column)));
    QVERIFY2(list->findText(entry) >= 0, qPrintable(entry));
    list->setCurrentIndex(list->findText(entry));
    // setCurrentIndex() does not emit textActivated, which Qt sends only for a user's choice, so
    // the signal is raised by hand.
    Q_EMIT list->textActivated(entry);
}

void typeNumber(R& window, int row, int column, const QString& keys)
{
    window.lineGrid().placeEditor(row, column);
    auto* edit = qobject_cast<QLineEdit*>(window.lineGrid().editor());
    QVERIFY(edit);
    // Selecting everything makes the keys replace a value already in the cell instead of adding to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, keys);
    // Closing the editor commits the text; only then do the cell and the amounts derived from it
    // change.
    window.lineGrid().closeEditor();
}

// The start state, 添加 and 重置 of the register as the menu opened it.
void driveFromStartToNew(QDialog& window, platform::Db& db, const common::Session& session)
{
    // The dialog handler runs instead of a modal loop, so it must show the window itself before
    // clicking in it.
    window.show();
    QVERIFY(enabled(window, "查询") && enabled(window, "添加"));
    QVERIFY(!enabled(window, "保存") && !enabled(window, "删除"));
    QVERIFY(!window.findChild<QToolButton*>(R::kTextMenu)->isEnabled());
    press(window, "添加");
    // The date is the database server's, not this machine's, because the number is built from it:
    // 5 March 2024 would give GXHT240305001.
    const QString day = db.serverToday().toString("yyMMdd");
    QCOMPARE(text(window, "Txt0"), "GXHT" + day + "001");
    QCOMPARE(text(window, "Txt14"), session.personName);
    QCOMPARE(text(window, "TxtRq"), db.serverToday().toString(Qt::ISODate));
    QVERIFY(enabled(window, "保存") && !enabled(window, "查询"));
    QVERIFY(window.findChild<QToolButton*>(R::kTextMenu)->isEnabled());
    // 重置 must drop the number and bring back the start state, in which 添加 is available and 保存 is
    // not.
    press(window, "重置");
    QVERIFY(text(window, "Txt0").isEmpty());
    QVERIFY(enabled(window, "添加") && !enabled(window, "保存"));
}

} // namespace

class PurchaseContractWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuRowOpensTheRegister();
    void typedContractIsSavedShownAndDeleted();
    void refusedSaveKeepsTheForm();
    void rejectedContractReopensInTheRegister();
    void partyPickersFillTheirBlocks();
    void saveNamesTheNumberDrawnInsteadOfThePreview();
    void enterInTheQuantityHandsTheFocusBackToTheGrid();
};

// 供销(采购)合同管理 opens the register through the registry in its start
// state; 添加 shows the number it would take, today and the user.
void PurchaseContractWindowTest::menuRowOpensTheRegister()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    purchasing::registerPurchasingWindows(registry);
    const common::Session session = clerk();
    app::MainWindow main(t.db(), prompter, registry, {});
    main.logIn(session);
    // Set inside the handler, so it proves that the menu command really opened the register.
    bool seen = false;
    prompter.expectDialog(R::kName, [&](QDialog& window) -> int {
        seen = true;
        driveFromStartToNew(window, t.db(), session);
        return int(QDialog::Rejected);
    });
    // The handler runs within this call, so the locals it captures by reference are still alive.
    main.runCommand("mnu_GxhtADD");
    QVERIFY(seen);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void PurchaseContractWindowTest::typedContractIsSavedShownAndDeleted()
{
    TestDb t;
    addCatalogue(t.db());
    ScriptedPrompter prompter;
    const common::Session session = clerk();
    R window(t.db(), prompter, session, links(t.db()));
    window.show();
    // Focus and mouse events need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    press(window, "添加");
    // Runs the site link, which enters kSite; without a site the save would be refused.
    QTest::mouseClick(window.findChild<QPushButton*>("cmdgd"), Qt::LeftButton);
    typeInto(window, "Cmb2", "本公司");
    QTest::mouseClick(window.findChild<QPushButton*>("CmdJF1"), Qt::LeftButton);
    typeInto(window, "Txt11", "80");

    // Class, second class, name and 规格 from their lists; the
    // 规格 brings the unit and, in a new contract, the average price.
    choose(window, 0, R::kColCategory, "大材");
    // The order matters: each list depends on the choice before it, and a second class without a
    // class is refused.
    choose(window, 0, R::kColSubclass, "钢材");
    choose(window, 0, R::kColName, "钢筋");
    choose(window, 0, R::kColSpec, "Φ12");
    common::LineGrid& grid = window.lineGrid();
    QCOMPARE(grid.text(0, R::kColUnit), QStringLiteral("吨"));
    QCOMPARE(grid.text(0, R::kColPrice), QStringLiteral("12.5"));
    // The amount follows from quantity times price: 3 × 12.5 = 37.5.
    typeNumber(window, 0, R::kColQuantity, "3");
    QCOMPARE(grid.text(0, R::kColAmount), QStringLiteral("37.5"));
    // Nothing is typed; entering the box is enough to make it take the total of the lines.
    typeInto(window, "Txt12", "");
    QCOMPARE(text(window, "Txt12"), QStringLiteral("37.5"));

    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The number is read from the table because a successful save clears the form.
    const QString number = t->scalar("SELECT 编号 FROM 供销合同表").toString();
    QVERIFY(number.startsWith("GXHT"));
    QVERIFY(text(window, "Txt0").isEmpty());
    QCOMPARE(t->scalar("SELECT 合同金额 FROM 供销合同表").toDouble(), 37.5);
    QCOMPARE(t->scalar("SELECT 乙方法人 FROM 供销合同表").toString(), QStringLiteral("刘六"));
    // The remark was left blank and is stored as 无.
    QCOMPARE(t->scalar("SELECT 备注 FROM 供销合同表").toString(), QStringLiteral("无"));
    QCOMPARE(t->scalar("SELECT 合同单价 * 合同数量 FROM 供销合同明细表").toDouble(), 37.5);

    press(window, "查询");
    auto* list = window.findChild<QTableWidget*>("MSF");
    QCOMPARE(list->rowCount(), 1);
    // The double-click loads the listed contract back into the form, lines included, and this time
    // 删除 becomes available too.
    doubleClickFirstRow(list);
    QCOMPARE(text(window, "Txt0"), number);
    QCOMPARE(grid.text(0, R::kColName), QStringLiteral("钢筋"));
    QVERIFY(enabled(window, "保存") && enabled(window, "删除"));

    // 本地合同文本 where no program opens a .docx: the user is told where
    // the text lies instead of nothing happening.
    auto* textButton = window.findChild<QToolButton*>(R::kTextMenu);
    // The false makes the opening fail, and the message is expected straight after it.
    prompter.expectOpenUrl(number + ".docx", false).expectInform(QStringLiteral("本机没有可以打开该文件的程序"));
    // Scheduled before the click because the popup menu runs its own event loop: the click below
    // does not return until the menu closes, so the entry must be chosen from a timer.
    QTimer::singleShot(300, [textButton] {
        QMenu* menu = textButton->menu();
        QAction* open = menu->findChild<QAction*>(R::kOpenText);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(open).center());
    });
    // Aims near the right edge, where a split tool button has the arrow that opens its menu.
    QTest::mouseClick(textButton, Qt::LeftButton, {}, QPoint(textButton->width() - 4, textButton->height() / 2));
    QTRY_VERIFY2(prompter.done(), qPrintable(prompter.pending()));

    prompter.expectAsk(QStringLiteral("您确认要删除该条记录吗！"), true);
    press(window, "删除");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Deleting a contract must take its lines along, so both tables are checked.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 供销合同表").toInt(), 0);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 供销合同明细表").toInt(), 0);
}

void PurchaseContractWindowTest::refusedSaveKeepsTheForm()
{
    TestDb t;
    ScriptedPrompter prompter;
    const common::Session session = clerk();
    R window(t.db(), prompter, session, links(t.db()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    press(window, "添加");
    // Only 甲方 is filled in. The missing site is what gets reported, though 乙方 is empty as well.
    typeInto(window, "Cmb2", "本公司");
    prompter.expectInform(PurchaseContractStore::kSiteRequired);
    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The entry stays and 保存 stays enabled, so the user can add what is missing and save again.
    QCOMPARE(text(window, "Cmb2"), QStringLiteral("本公司"));
    QVERIFY(enabled(window, "保存"));

    // The second class of a line without class is refused.
    prompter.expectInform(R::kChooseSubclassFirst);
    // The refusal comes when the editor is placed, so the cell must be left without one.
    window.lineGrid().placeEditor(0, R::kColSubclass);
    QVERIFY(!window.lineGrid().editor());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 供销合同表").toInt(), 0);
}

// The review centre lists the rejected contract in the register; opening it
// shows the reviewer's decision, and its maker may change it.
void PurchaseContractWindowTest::rejectedContractReopensInTheRegister()
{
    TestDb t;
    // The contract was turned down at level 2, and its maker is the clerk's name. Its amount of 50
    // equals the single line added below, 2 × 25.
    t->exec("INSERT INTO 供销合同表(编号, 日期, 工地名称, 甲方, 乙方, 付款限额, 合同金额, 备注, 制单人, 审核状态, 审核意见, "
            "审核人, 结算标志, 审核状态2, 状态, 级别) VALUES ('GXHT240305001', '2024-03-05', '一号工地', '本公司', "
            "'宏达建材', 80, 50, '无', '张三', '未通过', '价格高', '王五', 0, '未通过', 0, 2)");
    t->exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ('一号工地', '供销(采购)合同', 2)");
    t->exec("UPDATE 供销合同表 SET 审核人2 = '王五', 审核意见2 = '价格高' WHERE 编号 = 'GXHT240305001'");
    t->exec("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) "
            "VALUES ('GXHT240305001', '大材', '钢筋', 'Φ12', '吨', 2, 25, 50)");
    ScriptedPrompter prompter;
    const common::Session session = clerk();
    R window(t.db(), prompter, session, links(t.db()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    dialogs::WidgetCallerWindow target(window);
    // The padded number must still find the contract. The result of findReopen() is dereferenced
    // directly, so the name has to be one that it knows.
    review::prepareReopen(*review::findReopen("供销(采购)合同审核未通过"), " GXHT240305001 ", {}, t.db(), prompter,
                          target);

    // Reopening ends in the list with just this contract; the form is filled only after the
    // double-click.
    auto* list = window.findChild<QTableWidget*>("MSF");
    QVERIFY(list->isVisible());
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(list->item(0, 30)->text(), QStringLiteral("2"));
    doubleClickFirstRow(list);
    QCOMPARE(text(window, "Txt0"), QStringLiteral("GXHT240305001"));
    // Combines the level with the state held for it: level 2 and 未通过 read as 二级审核未通过.
    QCOMPARE(text(window, "TxtSh0"), QStringLiteral("二级审核未通过"));
    QCOMPARE(text(window, "TxtSh1"), QStringLiteral("王五"));
    QCOMPARE(window.lineGrid().text(0, R::kColAmount), QStringLiteral("50"));
    QVERIFY(enabled(window, "保存") && enabled(window, "删除"));

    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Saving a rejected contract sends it back to the start of the approval, with both states 未审核.
    // Joining them in the query checks the two at once.
    QCOMPARE(t->scalar("SELECT 审核状态 || 审核状态2 FROM 供销合同表").toString(), QStringLiteral("未审核未审核"));
}

// The 乙方 and 甲方 "…" buttons of the register as the program opens it:
// the row chosen fills the party and its particulars; the 甲方 list has no
// register to add to and offers no 添加.
void PurchaseContractWindowTest::partyPickersFillTheirBlocks()
{
    TestDb t;
    // Every particular has a value of its own, so a value landing in the wrong box shows up below.
    // The two party tables also name the person differently, 姓名 here and 法人代表 in 分包商.
    t->exec("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 法人职务, 邮政编号, 电话, 地址) "
            "VALUES (1, '10000', '华强建材有限公司', '刘六', '经理', '518000', '0755-1234', '南山路1号')");
    t->exec("INSERT INTO 分包商(编号, 分包商名称, 法人代表, 法人职务, 邮政编号, 电话, 地址) "
            "VALUES ('FBS1', '城南建设', '陈七', '董事长', '518001', '0755-5678', '北环路2号')");
    ScriptedPrompter prompter;
    common::Session session = clerk();
    app::WindowRegistry registry;
    purchasing::registerPurchasingWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // The window comes from the registry, so the real pick list dialogs open. The pointer owns it
    // and, declared last, destroys it before the database and prompter it uses.
    std::unique_ptr<QWidget> window(registry.create(R::kName, context));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    press(*window, "添加");

    // Each dialog overwrites this flag, so the check at the end speaks of the 甲方 list, which is
    // opened second.
    bool addOffered = true;
    const auto chooseFirst = [&addOffered](QDialog& dialog) {
        dialog.show();
        // The cast relies on the expectation naming PickListDialog, so no other dialog reaches
        // this handler.
        auto& list = static_cast<dialogs::PickListDialog&>(dialog);
        addOffered = !list.findChild<QPushButton*>("CmdAdd")->isHidden();
        QTableView* grid = list.grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        // Selecting the row is not enough; this button confirms it, and the dialog's own result is
        // passed back as if it had run modally.
        QTest::mouseClick(list.findChild<QPushButton*>("cmd1"), Qt::LeftButton);
        return list.result();
    };
    prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirst);
    QTest::mouseClick(window->findChild<QPushButton*>("CmdJF1"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QStringList partyB;
    // The box names are in the order of the expected values: party, address, postcode, telephone,
    // person, position.
    for (const char* name : {"Cmb3", "Txt6", "Txt7", "Txt8", "Txt9", "Txt10"})
        partyB << text(*window, name);
    QCOMPARE(partyB, (QStringList{"华强建材有限公司", "南山路1号", "518000", "0755-1234", "刘六", "经理"}));

    prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirst);
    QTest::mouseClick(window->findChild<QPushButton*>("CmdJF0"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QStringList partyA;
    for (const char* name : {"Cmb2", "Txt1", "Txt2", "Txt3", "Txt4", "Txt5"})
        partyA << text(*window, name);
    QCOMPARE(partyA, (QStringList{"城南建设", "北环路2号", "518001", "0755-5678", "陈七", "董事长"}));
    QVERIFY(!addOffered);
}

// 添加 shows the next number as a preview; when another workstation saves a
// contract under it first, the save stores the next one and says which.
void PurchaseContractWindowTest::saveNamesTheNumberDrawnInsteadOfThePreview()
{
    TestDb t;
    addCatalogue(t.db());
    ScriptedPrompter prompter;
    const common::Session session = clerk();
    R window(t.db(), prompter, session, links(t.db()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    press(window, "添加");
    const QString day = t->serverToday().toString("yyMMdd");
    const QString shown = "GXHT" + day + "001";
    QCOMPARE(text(window, "Txt0"), shown);
    QTest::mouseClick(window.findChild<QPushButton*>("cmdgd"), Qt::LeftButton);
    typeInto(window, "Cmb2", "本公司");
    QTest::mouseClick(window.findChild<QPushButton*>("CmdJF1"), Qt::LeftButton);
    typeInto(window, "Txt11", "80");
    choose(window, 0, R::kColCategory, "大材");
    choose(window, 0, R::kColSubclass, "钢材");
    choose(window, 0, R::kColName, "钢筋");
    choose(window, 0, R::kColSpec, "Φ12");
    typeNumber(window, 0, R::kColQuantity, "3");

    // Stored only after the form is filled in, so the window still shows 001 while that number is
    // already taken in the table.
    t->exec("INSERT INTO 供销合同表(编号, 日期, 工地名称, 乙方, 状态, 结算标志) VALUES (?, ?, ?, '宏达建材', 1, 0)",
            {shown, t->serverToday(), kSite});
    const QString stored = "GXHT" + day + "002";
    // The stored number goes in first and the one shown before second, here 002 and then 001.
    prompter.expectInform(common::kSavedUnderAnotherNumber.arg(stored, shown));
    press(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    // The typed contract must be found under 002 with its own 3 × 12.5 = 37.5, leaving the other
    // workstation's row as it was.
    QCOMPARE(t->scalar("SELECT 合同金额 FROM 供销合同表 WHERE 编号 = ?", {stored}).toDouble(), 37.5);
}

QUARROW_TEST(PurchaseContractWindowTest)
// Enter in a line's 合同数量 commits the editor and the grid takes the focus
// back on the same cell; the keyboard opens no editor, the 单价 is edited by
// clicking it.
void PurchaseContractWindowTest::enterInTheQuantityHandsTheFocusBackToTheGrid()
{
    TestDb t;
    addCatalogue(t.db());
    ScriptedPrompter prompter;
    R window(t.db(), prompter, clerk(), links(t.db()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    press(window, "添加");
    common::LineGrid& grid = window.lineGrid();
    QTableWidget* table = grid.table();
    // Clicks the cell itself instead of calling placeEditor(), because this test is about how
    // focus moves on real input.
    const auto clickCell = [&](int column) {
        const QPoint at = table->visualRect(table->model()->index(0, column)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    };

    clickCell(R::kColQuantity);
    auto* quantity = qobject_cast<QLineEdit*>(grid.editor());
    QVERIFY(quantity && quantity->isVisible());
    // Focus may arrive a little later than the click, so it is waited for rather than checked
    // once.
    QTRY_VERIFY(quantity->hasFocus());
    QTest::keyClicks(quantity, QStringLiteral("4"));
    QTest::keyClick(quantity, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(grid.text(0, R::kColQuantity), QStringLiteral("4"));
    // Reads through the old pointer, so it depends on the grid hiding the editor after Enter and
    // not destroying it.
    QVERIFY(!quantity->isVisible());
    QTRY_VERIFY(table->hasFocus());
    QCOMPARE(table->currentColumn(), int(R::kColQuantity));

    QTest::keyClick(table, Qt::Key_Right);
    // Either no editor or a hidden one will do, as the grid may keep the last one.
    QVERIFY(!grid.editor() || !grid.editor()->isVisible());

    clickCell(R::kColPrice);
    auto* price = qobject_cast<QLineEdit*>(grid.editor());
    QVERIFY(price && price->isVisible());
    QTRY_VERIFY(price->hasFocus());
    // No specification is chosen in this test, so the price comes from this key and not from the
    // catalogue's 12.5.
    QTest::keyClicks(price, QStringLiteral("2"));
    QTest::keyClick(price, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(grid.text(0, R::kColPrice), QStringLiteral("2"));
    // Quantity 4 from the first edit times price 2 gives 8, so the earlier commit has to have
    // lasted.
    QCOMPARE(grid.text(0, R::kColAmount), QStringLiteral("8"));
    QTRY_VERIFY(table->hasFocus());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

#include "purchase_contract_window_test.moc"
