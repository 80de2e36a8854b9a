#include "common/session.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/material_picker_dialog.h"
#include "dialogs/return_search_dialog.h"
#include "materials/material_windows.h"
#include "materials/sundry_return_window.h"
#include "platform/xlsx.h"
#include "return_window_driving.h"
#include "material_window_fixture.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"

#include <QTemporaryDir>
#include <memory>

using R = materials::SundryReturnRegister;
using namespace return_window;
using namespace material_window_fixture;

namespace {

// One site with a department, a stage and a picker; 一号库 holds 手套
// (20 双 worth 100) and 铁丝 (30 公斤 worth 90).
void addSiteAndStock(platform::Db& db)
{
    addSite(db, "水电班", "主体", 1);
    addStockRows(db,
                 "(1, '零星材料', '劳保用品', '手套', '劳保', '双', 1, 20, 100, 5), "
                 "(2, '零星材料', '五金', '铁丝', '8#', '公斤', 1, 30, 90, 3)");
    db.exec("INSERT INTO 材料品名表(编号, 类别, 品名, 类别2) VALUES (1, '零星材料', '手套', '劳保用品'), "
            "(2, '零星材料', '铁丝', '五金')");
}

struct Program : RegisteredWindow<R> {
    Program() : RegisteredWindow(addSiteAndStock, storekeeper({1})) {}

    void check() { QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n'))); }

    // One line through the panel: store, site, material, the lists, 数量.
    void enterLine(const char* name, const QString& quantity)
    {
        QWidget& w = *window;
        if (text(w, "Cmb7").isEmpty()) {
            prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
            click(w, "Cmdkf");
        }
        prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
        click(w, "cmdgd");
        prompter.expectDialog(dialogs::MaterialPickerDialog::kTreeName,
                              [name](QDialog& picker) { return pickFromStore(picker, "一号库", name); });
        click(w, "CmdLoad");
        type(w, "Cmb4", "水电班");
        type(w, "Cmb5", "王五");
        type(w, "Cmb2", "主体");
        typeText(w, "Txt2", quantity);
    }
};

} // namespace

class SundryReturnWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enterSaveExportFindChange();
    void panelRefusesNamingTheField();
    void quantityWantsAMaterialAndMoreThanNothing();
    void amountKeptToTheFen();
    void typedDateIsTheLinesDate_data();
    void typedDateIsTheLinesDate();
};

// Two lines entered in the panel become grid lines numbered one after the
// other and are saved as two returns. Found again through 租赁材料查询, the
// grid exports to a workbook; a line changed in the panel and saved moves
// stock by the difference.
void SundryReturnWindowTest::enterSaveExportFindChange()
{
    Program p;
    R& window = *p.window;
    auto* grid = child<QTableWidget>(window, "MSH");
    const QString day = "LT" + p.t.db().serverToday().toString("yyMMdd");

    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);   // the store, at 添加
    clickTool(window, "添加");
    QCOMPARE(text(window, "Cmb7"), QStringLiteral("一号库"));
    QCOMPARE(text(window, "Txt0"), day + "001");
    QCOMPARE(text(window, "Txt4"), QStringLiteral("张三"));

    p.enterLine("手套", "2");
    p.check();
    QCOMPARE(text(window, "Cmb0"), QStringLiteral("手套"));
    QCOMPARE(text(window, "Cmb1"), QStringLiteral("劳保"));
    QCOMPARE(text(window, "Cmb6"), QStringLiteral("双"));
    QCOMPARE(text(window, "Txt7"), QStringLiteral("5"));
    QCOMPARE(text(window, "Txt8"), QStringLiteral("10"));
    p.prompter.expectAsk(R::kAskContinue, true);
    click(window, "Cmd3");
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(cell(grid, 0, R::kColSubclass), QStringLiteral("劳保用品"));
    QCOMPARE(cell(grid, 0, R::kColRemark), QStringLiteral("无"));
    // The next line starts afresh, numbered after the last.
    QCOMPARE(text(window, "Txt0"), day + "002");
    QCOMPARE(text(window, "Cmb7"), QString());
    QCOMPARE(text(window, "Txt4"), QStringLiteral("张三"));

    p.enterLine("铁丝", "3");
    p.prompter.expectAsk(R::kAskContinue, false);
    click(window, "Cmd3");
    p.check();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(cell(grid, 1, R::kColRow), QStringLiteral("2"));
    QCOMPARE(cell(grid, 1, R::kColNumber), day + "002");
    QCOMPARE(cell(grid, 1, R::kColAmount), QStringLiteral("9"));

    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(p.t.db().query("SELECT 编号 FROM 零星材料退库表 ORDER BY 编号").texts(), QStringList({day + "001", day + "002"}));
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("22/110/5"));
    QCOMPARE(stockOf(p.t.db(), 2), QStringLiteral("33/99/3"));

    // 查找 through 租赁材料查询 (code 7); the found grid exports.
    p.prompter.expectDialog(dialogs::ReturnSearchDialog::kName, searchEverything);
    clickTool(window, "查找");
    p.check();
    QCOMPARE(grid->rowCount(), 2);
    QTemporaryDir folder;
    const QString path = folder.filePath("退库.xlsx");
    p.prompter.expectSaveFile(path);
    click(window, "Cmd5");
    p.check();
    const std::optional<platform::xlsx::Sheet> sheet = platform::xlsx::readSheet(path, "结果");
    QVERIFY(sheet);
    QCOMPARE(int(sheet->rows.size()), 3);
    QCOMPARE(int(sheet->rows[0].size()), int(R::kColumnCount));
    QCOMPARE(sheet->rows[0].value(R::kColQuantity).toString(), QStringLiteral("数量"));
    QCOMPARE(sheet->rows[1].value(R::kColNumber).toString(), day + "001");
    QCOMPARE(sheet->rows[1].value(R::kColQuantity).typeId(), int(QMetaType::Double));
    QCOMPARE(sheet->rows[1].value(R::kColQuantity).toDouble(), 2.0);

    // A found line clicked comes into the panel, is changed and saved.
    clickCell(grid, 0, R::kColName);
    QCOMPARE(text(window, "Txt0"), day + "001");
    QCOMPARE(text(window, "Txt2"), QStringLiteral("2"));
    QVERIFY(toolEnabled(window, "删除") && toolEnabled(window, "保存"));
    typeText(window, "Txt2", "4");
    click(window, "Cmd3");
    QCOMPARE(cell(grid, 0, R::kColQuantity), QStringLiteral("4"));
    QCOMPARE(cell(grid, 0, R::kColAmount), QStringLiteral("20"));
    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(stockOf(p.t.db(), 1), QStringLiteral("24/120/5"));
    QCOMPARE(stockOf(p.t.db(), 2), QStringLiteral("33/99/3"));
    QCOMPARE(p.t.db().query("SELECT 编号 FROM 零星材料退库表 ORDER BY 编号").texts(), QStringList({day + "001", day + "002"}));
}

// 确认 with a field left empty says which and puts the focus there.
void SundryReturnWindowTest::panelRefusesNamingTheField()
{
    Program p;
    R& window = *p.window;
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    clickTool(window, "添加");
    activate(window);
    p.prompter.expectInform(QStringLiteral("数量不能为空"));
    click(window, "Cmd3");
    p.check();
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(window, "Txt2"));
    QCOMPARE(child<QTableWidget>(window, "MSH")->rowCount(), 0);
}

// 数量 entered before 品名 and 规格 says so, and the user may type on; left
// at nothing it keeps the focus.
void SundryReturnWindowTest::quantityWantsAMaterialAndMoreThanNothing()
{
    Program p;
    R& window = *p.window;
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    clickTool(window, "添加");
    activate(window);
    auto* quantity = child<QLineEdit>(window, "Txt2");
    p.prompter.expectInform(R::kQuantityNeedsMaterial);
    QTest::mouseClick(quantity, Qt::LeftButton);
    p.check();
    QTest::keyClick(quantity, Qt::Key_0);
    QCOMPARE(quantity->text(), QStringLiteral("0"));
    p.prompter.expectInform(R::kQuantityNotPositive);
    QTest::mouseClick(child<QWidget>(window, "Txt7"), Qt::LeftButton);
    p.check();
    QTRY_COMPARE(QApplication::focusWidget(), quantity);
}

// 1.111 公斤 of wire at 2.67: 金额 proposes 2.97, money to the fen, not
// 2.96637; the product typed over it is stored as 2.97 too, and the stock
// row's value rises by just that.
void SundryReturnWindowTest::amountKeptToTheFen()
{
    Program p;
    R& window = *p.window;
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    clickTool(window, "添加");
    p.enterLine("铁丝", "1.111");
    typeText(window, "Txt7", "2.67");
    QCOMPARE(text(window, "Txt8"), QStringLiteral("2.97"));
    typeText(window, "Txt8", "2.96637");
    p.prompter.expectAsk(R::kAskContinue, false);
    click(window, "Cmd3");
    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(p.t.db().scalar("SELECT 金额 FROM 零星材料退库表").toDouble(), 2.97);
    QCOMPARE(stockOf(p.t.db(), 2), QStringLiteral("31.111/92.97/3"));
}

// The return date typed over the one the panel proposes is the line's date,
// in the grid and as saved, in whichever form a date is typed; text that is
// no date is refused at 确认, naming the field, and nothing is stored.
void SundryReturnWindowTest::typedDateIsTheLinesDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");   // empty: refused
    QTest::newRow("as the calendar writes it") << "2024-03-05" << "2024-03-05";
    QTest::newRow("without leading zeros") << "2024-3-5" << "2024-03-05";
    QTest::newRow("with slashes") << "2024/3/5" << "2024-03-05";
    QTest::newRow("no such day") << "2024-02-30" << "";
    QTest::newRow("no date at all") << "昨天" << "";
}

void SundryReturnWindowTest::typedDateIsTheLinesDate()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Program p;
    R& window = *p.window;
    auto* grid = child<QTableWidget>(window, "MSH");
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    clickTool(window, "添加");
    p.enterLine("手套", "2");
    auto* date = child<QLineEdit>(window, "Txt1");
    date->selectAll();
    typeCommitted(date, typed);
    if (stored.isEmpty()) {
        p.prompter.expectInform(QStringLiteral("日期"));
        click(window, "Cmd3");
        p.check();
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(QApplication::focusWidget(), date);
        return;
    }
    p.prompter.expectAsk(R::kAskContinue, false);
    click(window, "Cmd3");
    p.check();
    QCOMPARE(cell(grid, 0, R::kColDate), stored);
    p.prompter.expectAsk(R::kAskPrint, false);
    clickTool(window, "保存");
    p.check();
    QCOMPARE(p.t.db().scalar("SELECT 日期 FROM 零星材料退库表").toDate(), QDate::fromString(stored, Qt::ISODate));
}

QUARROW_TEST(SundryReturnWindowTest)
#include "sundry_return_window_test.moc"
