#include "common/document_lines.h"
#include "common/names.h"
#include "common/session.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/material_picker_dialog.h"
#include "dialogs/return_search_dialog.h"
#include "materials/bulk_return_store.h"
#include "materials/bulk_return_window.h"
#include "materials/material_windows.h"
#include "material_window_fixture.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "return_window_driving.h"
#include "report_output.h"
#include "pg_proxy.h"
#include "common/outcome.h"

#include <QTemporaryDir>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>

using R = materials::BulkReturnRegister;

using namespace return_window;
using namespace material_window_fixture;

namespace {

// One site with a department, a stage and a picker; 一号库 holds 钢筋
// (20 吨 worth 200) and 水泥 (5 吨 worth 1500), 二号库 砂.
void addSiteAndStock(platform::Db& db)
{
    addSite(db, "木工班", "基础");
    addStockRows(db,
                 "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 20, 200, 10), "
                 "(2, '大材', '', '砂', '中砂', '方', 2, 30, 90, 3), "
                 "(3, '大材', '', '水泥', 'P42.5', '吨', 1, 5, 1500, 300)");
    db.exec("INSERT INTO 材料品名表(编号, 类别, 品名, 类别2) VALUES (1, '大材', '钢筋', ''), (2, '大材', '水泥', '')");
}

struct Program : RegisteredWindow<R> {
    Program() : RegisteredWindow(addSiteAndStock, storekeeper()) {}

    void check() { QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n'))); }

    // 钢筋 and 水泥 of 一号库 and 砂 of 二号库, saved as three returns
    // (…001 to …003), then found through 租赁材料查询.
    void saveThreeAndFind()
    {
        materials::BulkReturnStore store(t.db(), session);
        std::vector<materials::ReturnLine> lines;
        for (const auto& [name, spec, storeName, quantity, price] :
             {std::tuple{"钢筋", "Φ12", "一号库", 3.0, 10.0}, std::tuple{"砂", "中砂", "二号库", 9.0, 3.0},
              std::tuple{"水泥", "P42.5", "一号库", 1.0, 300.0}}) {
            materials::ReturnLine l;
            l.number = QStringLiteral("DT");
            l.date = t.db().serverToday();
            l.site = QStringLiteral("一号工地");
            l.department = QStringLiteral("木工班");
            l.name = QString::fromUtf8(name);
            l.spec = QString::fromUtf8(spec);
            l.quantity = quantity;
            l.stage = QStringLiteral("基础");
            l.person = QStringLiteral("王五");
            l.unit = QStringLiteral("吨");
            l.storeName = QString::fromUtf8(storeName);
            l.price = price;
            l.amount = quantity * price;
            lines.push_back(l);
        }
        QVERIFY(store.save(lines, true, {}).saved());
        prompter.expectDialog(dialogs::ReturnSearchDialog::kName, searchEverything);
        clickTool(*window, "查找");
        check();
    }

    QString day() { return "DT" + t.db().serverToday().toString("yyMMdd"); }

    // 添加, then a line of 2 吨 钢筋 of 一号库 for 木工班 at 基础, taken by
    // 王五, typed in the panel and not yet confirmed.
    void startSteelLine()
    {
        prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
        clickTool(*window, "添加");
        prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
        click(*window, "Cmbkf");
        prompter.expectDialog(dialogs::MaterialPickerDialog::kTreeName,
                              [](QDialog& picker) { return pickFromStore(picker, "一号库", "钢筋"); });
        click(*window, "CmdLoad");
        type(*window, "Cmb1", "木工班");
        type(*window, "Cmb4", "基础");
        type(*window, "Cmb5", "王五");
        typeText(*window, "Txt3", "2");
    }

    // The numbers 打印 put into the user's work table.
    QStringList printed()
    {
        prompter.expectDialog(names::window::kPaperChoice, [](QDialog&) { return int(QDialog::Accepted); });
        clickTool(*window, "打印");
        return t.db().query(QStringLiteral("SELECT 编号 FROM %1 ORDER BY 编号").arg(session.userTempTable())).texts();
    }
};

// The register over a connection through the proxy, whose faults it meets
// (PostgreSQL only).
struct ProxiedProgram {
    ProxiedProgram()
    {
        addSiteAndStock(t.db());
        if (!proxied.open())
            qFatal("no connection through the proxy: %s", qPrintable(proxied.lastError()));
        materials::registerMaterialWindows(registry);
        window.reset(qobject_cast<R*>(registry.create(R::kName, context)));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
    }

    void check() { QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n'))); }

    // A return of 3 吨 钢筋 to 一号库, saved by the store and found through
    // 租赁材料查询: its number.
    QString saveSteelAndFind()
    {
        materials::ReturnLine l;
        l.number = QStringLiteral("DT");
        l.date = t.db().serverToday();
        l.site = QStringLiteral("一号工地");
        l.department = QStringLiteral("木工班");
        l.name = QStringLiteral("钢筋");
        l.spec = QStringLiteral("Φ12");
        l.quantity = 3;
        l.stage = QStringLiteral("基础");
        l.person = QStringLiteral("王五");
        l.unit = QStringLiteral("吨");
        l.storeName = QStringLiteral("一号库");
        l.price = 10;
        l.amount = 30;
        const common::SaveOutcome saved = materials::BulkReturnStore(t.db(), session).save({l}, true, {});
        prompter.expectDialog(dialogs::ReturnSearchDialog::kName, searchEverything);
        clickTool(*window, "查找");
        return saved.saved() ? saved.number : QString();
    }

    TestDb t;
    PgProxy proxy{t.target().port};
    platform::Db proxied{proxy.target(t.target())};
    common::Session session = storekeeper();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, proxied, prompter, nullptr};
    std::unique_ptr<R> window;
};

} // namespace

class BulkReturnWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enterSaveFindChangeDelete();
    void panelRefusesNamingTheField();
    void sortedGridActsOnTheRowShown();
    void lineOfAnotherStoreLeavesNothingShown();
    void loadedLineOfANewReturnIsRewrittenNotCopied();
    void printsTheLineShownOrEveryFoundLine();
    void quantityOfNothingKeepsTheFocus();
    void proposedAmountKeptToTheFen();
    void dateIsReadAsTyped_data();
    void dateIsReadAsTyped();
    void correctionWhileAwayChangesTheStoredReturn();
    void deleteWhoseAnswerWasLostIsFoundDone();
    void lineClickedWhileTheServerIsAwayIsNotCalledUnknown();
    void aNumberNotReadAtAddIsToldBySave();
};

// 添加 while the numbers cannot be read: told, the box left empty; two
// lines typed, confirmed and saved once they can, the save tells the
// numbers it took.
void BulkReturnWindowTest::aNumberNotReadAtAddIsToldBySave()
{
    Program p;
    R& window = *p.window;
    p.t->exec("ALTER TABLE 编号计数表 RENAME TO 编号计数表_暂离");
    p.prompter.expectInform(common::kNumberNotRead).expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    clickTool(window, "添加");
    p.check();
    QCOMPARE(text(window, "Txt0"), QString());
    p.t->exec("ALTER TABLE 编号计数表_暂离 RENAME TO 编号计数表");
    for (const char* quantity : {"2", "3"}) {
        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
        click(window, "Cmbkf");
        p.prompter.expectDialog(dialogs::MaterialPickerDialog::kTreeName,
                                [](QDialog& picker) { return pickFromStore(picker, "一号库", "钢筋"); });
        click(window, "CmdLoad");
        type(window, "Cmb1", "木工班");
        type(window, "Cmb4", "基础");
        type(window, "Cmb5", "王五");
        typeText(window, "Txt3", quantity);
        p.prompter.expectAsk(R::kAskContinue, quantity == QByteArray("2"));
        click(window, "Cmd3");
        p.check();
    }
    const QString numbers = p.day() + "001," + p.day() + "002";
    p.prompter.expectInform(common::kSavedAsNumber.arg(numbers)).expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(p.t.db().query("SELECT 编号 FROM 材料退库表 ORDER BY 编号").texts().join(u','), numbers);
}

// The answer to a new return's COMMIT is lost and the server goes; the
// clerk corrects the quantity of the line the panel still shows. Back, 保存 finds the return
// stored: the window shows it (its number, as found lines are shown) and,
// asked, puts the change back over it; the next 保存 changes that return,
// and no second one is stored.
void BulkReturnWindowTest::correctionWhileAwayChangesTheStoredReturn()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (BulkReturnWindowTest_pg)");
    ProxiedProgram p;
    R& window = *p.window;
    auto* grid = child<QTableWidget>(window, "MSH");
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    clickTool(window, "添加");
    const QString number = text(window, "Txt0");
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    click(window, "Cmbkf");
    p.prompter.expectDialog(dialogs::MaterialPickerDialog::kTreeName,
                            [](QDialog& picker) { return pickFromStore(picker, "一号库", "钢筋"); });
    click(window, "CmdLoad");
    type(window, "Cmb1", "木工班");
    type(window, "Cmb4", "基础");
    type(window, "Cmb5", "王五");
    typeText(window, "Txt3", "2");
    p.prompter.expectAsk(R::kAskContinue, false);
    click(window, "Cmd3");

    p.proxy.cutNextCommitAnswerAndGoDown();
    p.prompter.expectInform(common::kSaveNotKnown);
    clickTool(window, "保存");
    p.check();
    // The line still in the panel, its quantity corrected there.
    typeText(window, "Txt3", "5");

    p.proxy.comeUp();
    p.prompter.expectAsk(common::kEarlierSaveStoredKeepChange.arg(number), true);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(window.state(), common::DocumentState::Shown);
    QCOMPARE(window.shownNumber(), number);
    QCOMPARE(text(window, "Txt0"), number);
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(cell(grid, 0, R::kColNumber), number);
    QCOMPARE(cell(grid, 0, R::kColQuantity), QStringLiteral("5"));
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("22/220/10"));

    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(p.t.db().query("SELECT 编号 FROM 材料退库表 ORDER BY 编号").texts(),
             QStringList({number}));
    QCOMPARE(p.t.db().scalar("SELECT 总量 FROM 材料退库表").toDouble(), 5.0);
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("25/250/10"));
}

// Two lines typed in the panel become two grid lines numbered one after the
// other; saved, each is a return of its own. Found again through the
// search dialog, a line changed in the panel and saved moves stock by the
// difference; deleted, it takes back what it stored.
void BulkReturnWindowTest::enterSaveFindChangeDelete()
{
    Program p;
    R& window = *p.window;
    auto* grid = child<QTableWidget>(window, "MSH");
    QVERIFY(toolEnabled(window, "查找") && toolEnabled(window, "添加") && !toolEnabled(window, "保存"));

    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);   // the site, at 添加
    clickTool(window, "添加");
    const QString day = "DT" + p.t.db().serverToday().toString("yyMMdd");
    QCOMPARE(text(window, "Cmb0"), QStringLiteral("一号工地"));
    QCOMPARE(text(window, "Txt0"), day + "001");
    QVERIFY(toolEnabled(window, "保存") && !toolEnabled(window, "查找"));

    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);   // the store
    click(window, "Cmbkf");
    QCOMPARE(text(window, "Cmb7"), QStringLiteral("一号库"));
    p.prompter.expectDialog(dialogs::MaterialPickerDialog::kTreeName,
                            [](QDialog& picker) { return pickFromStore(picker, "一号库", "钢筋"); });
    click(window, "CmdLoad");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(text(window, "Cmb2"), QStringLiteral("钢筋"));
    QCOMPARE(text(window, "Cmb3"), QStringLiteral("Φ12"));
    QCOMPARE(text(window, "Cmb6"), QStringLiteral("吨"));
    QCOMPARE(text(window, "Txt6"), QStringLiteral("10"));

    type(window, "Cmb1", "木工班");
    QVERIFY(child<QComboBox>(window, "Cmb1")->findText("木工班") >= 0);   // the site's departments
    type(window, "Cmb4", "基础");
    type(window, "Cmb5", "王五");
    QVERIFY(child<QComboBox>(window, "Cmb5")->findText("王五") >= 0);
    p.prompter.expectInform(R::kDigitsOnly);
    typeText(window, "Txt3", "2x");
    QCOMPARE(text(window, "Txt3"), QStringLiteral("2"));
    QCOMPARE(text(window, "Txt7"), QStringLiteral("20"));

    p.prompter.expectAsk(R::kAskContinue, true);
    click(window, "Cmd3");
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(cell(grid, 0, R::kColRow), QStringLiteral("1"));
    QCOMPARE(cell(grid, 0, R::kColNumber), day + "001");
    QCOMPARE(cell(grid, 0, R::kColRemark), QStringLiteral("无"));
    // The next line keeps the occasion and the store, numbered after the last.
    QCOMPARE(text(window, "Txt0"), day + "002");
    QCOMPARE(text(window, "Cmb2"), QString());
    QCOMPARE(text(window, "Cmb1"), QStringLiteral("木工班"));

    // The 规格 values listed are those of the line's own store.
    type(window, "Cmb2", "水泥");
    auto* specs = child<QComboBox>(window, "Cmb3");
    activate(window);
    specs->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(specs->count(), 1);
    specs->setCurrentIndex(0);
    Q_EMIT specs->activated(0);
    QCOMPARE(text(window, "Cmb6"), QStringLiteral("吨"));
    typeText(window, "Txt3", "3");
    typeText(window, "Txt6", "310");
    p.prompter.expectAsk(R::kAskContinue, false);
    click(window, "Cmd3");
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(cell(grid, 1, R::kColRow), QStringLiteral("2"));
    QCOMPARE(cell(grid, 1, R::kColNumber), day + "002");
    QCOMPARE(cell(grid, 1, R::kColAmount), QStringLiteral("930"));

    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(p.t.db().query("SELECT 编号 FROM 材料退库表 ORDER BY 编号").texts(), QStringList({day + "001", day + "002"}));
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("22/220/10"));
    QCOMPARE(stockOf(p.t.db(), 3), QStringLiteral("8/2430/300"));   // the average stays

    // 查找 through 租赁材料查询; a line clicked comes into the panel.
    p.prompter.expectDialog(dialogs::ReturnSearchDialog::kName, searchEverything);
    clickTool(window, "查找");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(grid->rowCount(), 2);
    clickCell(grid, 0, R::kColName);
    QCOMPARE(text(window, "Txt0"), day + "001");
    QCOMPARE(text(window, "Txt3"), QStringLiteral("2"));
    QVERIFY(toolEnabled(window, "删除") && toolEnabled(window, "保存"));
    typeText(window, "Txt3", "5");
    click(window, "Cmd3");
    QCOMPARE(cell(grid, 0, R::kColQuantity), QStringLiteral("5"));
    QCOMPARE(cell(grid, 0, R::kColAmount), QStringLiteral("50"));
    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("25/250/10"));
    QCOMPARE(p.t.db().query("SELECT 编号 FROM 材料退库表 ORDER BY 编号").texts(), QStringList({day + "001", day + "002"}));

    // Deleting the second line takes back what it stored; the first stays.
    p.prompter.expectDialog(dialogs::ReturnSearchDialog::kName, searchEverything);
    clickTool(window, "查找");
    clickCell(grid, 1, R::kColName);
    typeText(window, "Txt3", "1");   // the panel's value is not what is taken back
    p.prompter.expectAsk(QStringLiteral("您确认要删除该条记录吗！"), true);
    clickTool(window, "删除");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(stockOf(p.t.db(), 3), QStringLiteral("5/1500/300"));
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(p.t.db().query("SELECT 编号 FROM 材料退库表").texts(), QStringList({day + "001"}));
}

void BulkReturnWindowTest::panelRefusesNamingTheField()
{
    Program p;
    R& window = *p.window;
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    clickTool(window, "添加");
    activate(window);
    p.prompter.expectInform(QStringLiteral("总量不能为空"));
    click(window, "Cmd3");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(window, "Txt3"));
    QCOMPARE(child<QTableWidget>(window, "MSH")->rowCount(), 0);
}

// Found lines sorted by a header keep their own numbers and versions: the
// line deleted is the one on the row clicked, and the rest save again as
// found, not as stale.
void BulkReturnWindowTest::sortedGridActsOnTheRowShown()
{
    Program p;
    R& window = *p.window;
    {
        materials::BulkReturnStore store(p.t.db(), p.session);
        std::vector<materials::ReturnLine> lines;
        for (const auto& [name, spec, storeName, quantity, price] :
             {std::tuple{"钢筋", "Φ12", "一号库", 3.0, 10.0}, std::tuple{"砂", "中砂", "二号库", 9.0, 3.0},
              std::tuple{"水泥", "P42.5", "一号库", 1.0, 300.0}}) {
            materials::ReturnLine l;
            l.number = QStringLiteral("DT");
            l.date = p.t.db().serverToday();
            l.site = QStringLiteral("一号工地");
            l.department = QStringLiteral("木工班");
            l.name = QString::fromUtf8(name);
            l.spec = QString::fromUtf8(spec);
            l.quantity = quantity;
            l.stage = QStringLiteral("基础");
            l.person = QStringLiteral("王五");
            l.unit = QStringLiteral("吨");
            l.storeName = QString::fromUtf8(storeName);
            l.price = price;
            l.amount = quantity * price;
            lines.push_back(l);
        }
        QVERIFY(store.save(lines, true, {}).saved());
    }
    const QString day = "DT" + p.t.db().serverToday().toString("yyMMdd");
    p.prompter.expectDialog(dialogs::ReturnSearchDialog::kName, searchEverything);
    clickTool(window, "查找");
    auto* grid = child<QTableWidget>(window, "MSH");
    QCOMPARE(grid->rowCount(), 3);
    clickHeader(grid, R::kColQuantity);
    const int sand = rowWith(grid, R::kColName, QStringLiteral("砂"));
    QVERIFY(sand >= 0);
    // Either way round 钢筋 (3) sits in the middle and 砂 (9) has left it.
    QCOMPARE(cell(grid, 1, R::kColName), QStringLiteral("钢筋"));
    clickCell(grid, sand, R::kColName);
    QCOMPARE(text(window, "Txt0"), day + "002");
    p.prompter.expectAsk(QStringLiteral("您确认要删除该条记录吗！"), true);
    clickTool(window, "删除");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(p.t.db().query("SELECT 编号 FROM 材料退库表 ORDER BY 编号").texts(), QStringList({day + "001", day + "003"}));
    QCOMPARE(stockOf(p.t.db(), 2), QStringLiteral("30/90/3"));
    QCOMPARE(grid->rowCount(), 2);

    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("23/230/10"));
    QCOMPARE(stockOf(p.t.db(), 3), QStringLiteral("6/1800/300"));
}

// A found line of a store that is not the user's leaves nothing shown: the
// line clicked before is not deleted or printed in its place.
void BulkReturnWindowTest::lineOfAnotherStoreLeavesNothingShown()
{
    ProgramShare share;
    Program p;
    R& window = *p.window;
    QTemporaryDir folder;
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath("tkd.pdf")});
    p.saveThreeAndFind();
    auto* grid = child<QTableWidget>(window, "MSH");
    clickCell(grid, rowWith(grid, R::kColName, QStringLiteral("钢筋")), R::kColName);
    QCOMPARE(text(window, "Txt0"), p.day() + "001");
    p.session.stores = {1};
    p.prompter.expectInform(R::kUnknownStore);
    clickCell(grid, rowWith(grid, R::kColName, QStringLiteral("砂")), R::kColName);
    p.check();
    clickTool(window, "删除");   // nothing shown: nothing asked, nothing deleted
    p.check();
    QCOMPARE(p.t.db().query("SELECT COUNT(*) FROM 材料退库表").texts(), QStringList({"3"}));
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("23/230/10"));
    QCOMPARE(p.printed(), QStringList({p.day() + "001", p.day() + "002", p.day() + "003"}));
    p.check();
}

// After "是否继续添加?" No, a line of the new return clicked and confirmed
// is written over itself: saved once, its stock posted once.
void BulkReturnWindowTest::loadedLineOfANewReturnIsRewrittenNotCopied()
{
    Program p;
    R& window = *p.window;
    auto* grid = child<QTableWidget>(window, "MSH");
    p.startSteelLine();
    p.prompter.expectAsk(R::kAskContinue, false);
    click(window, "Cmd3");
    p.check();
    QCOMPARE(grid->rowCount(), 1);

    clickCell(grid, 0, R::kColName);
    typeText(window, "Txt3", "4");
    click(window, "Cmd3");
    p.check();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(cell(grid, 0, R::kColQuantity), QStringLiteral("4"));
    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(p.t.db().query("SELECT COUNT(*) FROM 材料退库表").texts(), QStringList({"1"}));
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("24/240/10"));
}

// 打印 prints the line shown in the panel; with none shown, every found
// line, whichever is on top.
void BulkReturnWindowTest::printsTheLineShownOrEveryFoundLine()
{
    ProgramShare share;
    Program p;
    R& window = *p.window;
    QTemporaryDir folder;
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath("tkd.pdf")});
    p.saveThreeAndFind();
    QCOMPARE(p.printed(), QStringList({p.day() + "001", p.day() + "002", p.day() + "003"}));
    auto* grid = child<QTableWidget>(window, "MSH");
    clickCell(grid, rowWith(grid, R::kColName, QStringLiteral("砂")), R::kColName);
    QCOMPARE(p.printed(), QStringList({p.day() + "002"}));
    p.check();
}

// Leaving 总量 at nothing while a line is entered says so and keeps the
// focus there.
void BulkReturnWindowTest::quantityOfNothingKeepsTheFocus()
{
    Program p;
    R& window = *p.window;
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    clickTool(window, "添加");
    activate(window);
    auto* quantity = child<QLineEdit>(window, "Txt3");
    QTest::mouseClick(quantity, Qt::LeftButton);
    QTest::keyClick(quantity, Qt::Key_0);
    p.prompter.expectInform(R::kQuantityNotPositive);
    QTest::mouseClick(child<QWidget>(window, "Txt4"), Qt::LeftButton);
    p.check();
    QTRY_COMPARE(QApplication::focusWidget(), quantity);
}

// 1.111 吨 at 2939.67 typed into the panel: 金额 proposes 3265.97, money to
// the fen as the line will store it, not 3265.97337 (an empty 单价 proposes
// 0). Confirmed and saved, the line keeps it and the stock row's value
// rises by just that.
void BulkReturnWindowTest::proposedAmountKeptToTheFen()
{
    Program p;
    R& window = *p.window;
    p.startSteelLine();
    typeText(window, "Txt3", "1.111");
    typeText(window, "Txt6", "");
    QCOMPARE(text(window, "Txt7"), QStringLiteral("0"));
    typeText(window, "Txt6", "2939.67");
    QCOMPARE(text(window, "Txt7"), QStringLiteral("3265.97"));
    p.prompter.expectAsk(R::kAskContinue, false);
    click(window, "Cmd3");
    QCOMPARE(cell(child<QTableWidget>(window, "MSH"), 0, R::kColAmount), QStringLiteral("3265.97"));
    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(p.t.db().scalar("SELECT 金额 FROM 材料退库表").toDouble(), 3265.97);
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("21.111/3465.97/10"));
}

void BulkReturnWindowTest::dateIsReadAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("slashes") << QStringLiteral("2024/3/5");
    QTest::newRow("single digits") << QStringLiteral("2024-3-5");
    QTest::newRow("as the calendar writes it") << QStringLiteral("2024-03-05");
}

// The date box takes a date as the other registers do, not only as the
// calendar writes it.
void BulkReturnWindowTest::dateIsReadAsTyped()
{
    QFETCH(QString, typed);
    Program p;
    R& window = *p.window;
    p.startSteelLine();
    typeText(window, "Txt1", typed);
    p.prompter.expectAsk(R::kAskContinue, false);
    click(window, "Cmd3");
    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(common::readDate(p.t->scalar("SELECT 日期 FROM 材料退库表")), QDate(2024, 3, 5));
}

// A found return deleted while the answer to its COMMIT is lost: 删除 once
// the server is back finds the delete done, says so and takes the line out
// of the grid; the stock it took back is not taken twice.
void BulkReturnWindowTest::deleteWhoseAnswerWasLostIsFoundDone()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (BulkReturnWindowTest_pg)");
    ProxiedProgram p;
    R& window = *p.window;
    auto* grid = child<QTableWidget>(window, "MSH");
    const QString number = p.saveSteelAndFind();
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("23/230/10"));
    clickCell(grid, 0, R::kColName);
    QCOMPARE(window.shownNumber(), number);

    p.proxy.cutNextCommitAnswerAndGoDown();
    p.prompter.expectAsk(QStringLiteral("您确认要删除该条记录吗！"), true);
    p.prompter.expectInform(common::kWriteOutcomeUnknown);
    clickTool(window, "删除");
    p.check();
    QCOMPARE(grid->rowCount(), 1);

    p.proxy.comeUp();
    p.prompter.expectInform(common::kEarlierWriteDone.arg(number));
    clickTool(window, "删除");
    p.check();
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(p.t.db().scalar("SELECT COUNT(*) FROM 材料退库表").toInt(), 0);
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("20/200/10"));
}

// A found line clicked while the server is away cannot be checked: the
// clerk reads that the database could not be read, not that its store does
// not exist, and nothing is left shown for 删除 to act on.
void BulkReturnWindowTest::lineClickedWhileTheServerIsAwayIsNotCalledUnknown()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("the server goes away behind the proxy (BulkReturnWindowTest_pg)");
    ProxiedProgram p;
    R& window = *p.window;
    QVERIFY(!p.saveSteelAndFind().isEmpty());
    p.proxy.goDown();
    p.prompter.expectInform(common::kReadFailed);
    clickCell(child<QTableWidget>(window, "MSH"), 0, R::kColName);
    p.check();
    QVERIFY(window.shownNumber().isEmpty());
}

QUARROW_TEST(BulkReturnWindowTest)
#include "bulk_return_window_test.moc"
