/*
 * Drives the purchase plan window and the plan query window through their real widgets against a
 * test database, and checks both what is shown and what lands in the tables. The helpers at the
 * top build the user session, type into grid cells, open rows of the found list and seed stock and
 * plans. In most tests the links structs replace the dialogs a window would open, and a scripted
 * prompter holds the expected messages and answers. An expectation has to be queued before the
 * action that raises it, because the window asks while the click is still being handled. Each test
 * ends by checking that the prompter has nothing left over.
 */
#include "common/import_store.h"
#include "common/names.h"
#include "common/session.h"
#include "dialogs/material_hand_back.h"
#include "platform/xlsx.h"
#include "purchasing/plan_query_window.h"
#include "purchasing/purchase_plan_window.h"
#include "purchasing/purchasing_windows.h"
#include "common/save_protocol.h"
#include "review/review_kinds.h"
#include "review/review_service.h"
#include "ui/line_grid.h"
#include "ui/walk_progress.h"
#include "ui/window_registry.h"

#include "../materials/finder_answers.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "window_driving.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using purchasing::PlanQueryWindow;
using purchasing::PurchasePlanWindow;
using W = purchasing::PurchasePlanWindow;

namespace {

// The one site the session may use. The seeded plans are booked on it as well, so they count as
// the user's own.
const QString kSite = QStringLiteral("一号工地");

// Builds a user of store 1 only, which is why stock seeded in store 2 has to stay out of the lists
// and prices.
common::Session clerk(const QString& name = QStringLiteral("张三"))
{
    common::Session session;
    // Only the default name gets 000001; any other name gets 000002. Two different non-default
    // users in one test would therefore share an id and differ by name alone.
    session.personId = name == QStringLiteral("张三") ? QStringLiteral("000001") : QStringLiteral("000002");
    session.personName = name;
    session.sites = {kSite};
    session.stores = {1};
    session.functionList = QString(200, u'1');
    return session;
}

// Looks the action up by object name, so the caption has to equal that name exactly. The caption
// is converted from UTF-8 because the literals are Chinese.
void press(QWidget& window, const char* caption)
{
    window.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(QString::fromUtf8(caption))->trigger();
}

bool enabled(QWidget& window, const char* caption)
{
    return window.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(QString::fromUtf8(caption))->isEnabled();
}

QString cell(QTableWidget* grid, int row, int column)
{
    // A cell that was never filled has no item, so an absent item and an empty text both read as
    // an empty string. Comparisons with an empty string rely on this.
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Types into a line cell as the user does: a click on the cell, the keys
// into its editor (a list's text box or the number box), then Enter.
void typeCell(PurchasePlanWindow& window, int row, int column, const QString& keys)
{
    // The click is what opens the editor, so it has to come before the editor is fetched. A column
    // may bring a combo box or a plain line edit, and both end up as one QLineEdit below.
    driving::clickCell(window.findChild<QTableWidget*>("MSH"), row, column);
    QWidget* editor = window.lineGrid().editor();
    QLineEdit* edit = qobject_cast<QLineEdit*>(editor);
    if (auto* list = qobject_cast<QComboBox*>(editor))
        edit = list->lineEdit();
    // On failure this macro returns from the helper, so the lines below do not touch a null edit.
    // The failure is recorded, but the calling test carries on with its next statement.
    QVERIFY2(edit, "no editor over the cell");
    // Selecting everything first makes the keys replace the old text. With empty keys the single
    // Backspace deletes the whole selection, which is how a cell is emptied.
    edit->selectAll();
    if (keys.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        typeCommitted(edit, keys);   // through the input method: QTest has no keys for Chinese
    // Enter commits the text and may move the editor to another cell. Queued work is then run, so
    // the caller sees the settled grid.
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// The entries the list editor over a cell offers, sorted when asked (the
// databases' collations order Chinese apart); the editor is left open.
QStringList listAt(PurchasePlanWindow& window, int row, int column, bool sorted = false)
{
    driving::clickCell(window.findChild<QTableWidget*>("MSH"), row, column);
    auto* list = qobject_cast<QComboBox*>(window.lineGrid().editor());
    QStringList entries;
    // If the click opened no combo box, the loop is skipped and the result is an empty list, so
    // the caller's comparison fails rather than the program.
    for (int i = 0; list && i < list->count(); ++i)
        entries << list->itemText(i);
    if (sorted)
        entries.sort();
    return entries;
}

// Two names of 大材, each stocked in the user's store 1 and in store 2.
void addCatalogue(platform::Db& db)
{
    // Store 1 belongs to the test user and store 2 does not.
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')");
    db.exec("INSERT INTO 材料品名表(编号, 品名, 类别, 类别2) VALUES (1, '钢筋', '大材', '钢材'), (2, '水泥', '大材', '胶凝材料')");
    // Φ12 costs 4.5 in store 1 and 4.8 in store 2, so the price shown tells which row was used.
    // Φ16 lies in store 2 only and has to stay hidden. 水泥 has no average price, which forces the
    // search on to the receipts.
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES "
            "(1, '大材', '钢材', '钢筋', 'Φ12', '吨', 1, 10, 45, 4.5),"
            "(2, '大材', '钢材', '钢筋', 'Φ12', '吨', 2, 10, 48, 4.8),"
            "(3, '大材', '钢材', '钢筋', 'Φ16', '吨', 2, 1, 5, 5),"
            "(4, '大材', '胶凝材料', '水泥', 'P.O42.5', '袋', 1, 1, NULL, NULL)");
}

// A new plan of 大材 with the window shown.
void startBulkPlan(PurchasePlanWindow& window)
{
    // The window has to be visible before cells are clicked. The category has to be set before any
    // line is typed, because without one a click on a cell brings a message and no editor.
    window.show();
    press(window, "添加");
    window.findChild<QComboBox*>("Cmb1")->setCurrentIndex(0);
}

// Fills one line in the order the grid demands: 规格 opens only once a name is there. The price
// comes last because choosing a 规格 can set a price itself, and the typed one has to win.
void typeLine(PurchasePlanWindow& window, int row, const QString& name, const QString& spec, const QString& quantity,
              const QString& price)
{
    typeCell(window, row, W::kColName, name);
    typeCell(window, row, W::kColSpec, spec);
    typeCell(window, row, W::kColQuantity, quantity);
    typeCell(window, row, W::kColPrice, price);
    // Enter in the price cell moves the editor on to the amount, so it is closed here. Otherwise
    // it would stay open over the grid when the next step starts.
    window.lineGrid().closeEditor();
}

// Opens a row of the found list as a user does, with a click and then a double click. The row is
// counted as displayed, so after sorting it is the sorted position.
void openListed(QWidget& window, int row)
{
    auto* list = window.findChild<QTableWidget*>("MSF");
    // Pending layout work has to run first, or the rectangle of a freshly filled row could still
    // be out of date and the click would miss it.
    QCoreApplication::processEvents();
    const QPoint at = list->visualItemRect(list->item(row, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// A plan straight in the tables, effective.
void addPlan(platform::Db& db, const QString& number, const QString& name, double planned,
             const QDate& date = QDate(2024, 3, 1))
{
    // The name serves as both plan name and material, so a test can recognise the plan by its
    // line. The price is fixed at 4 and the amount follows: 10 planned gives 40. The planner is
    // fixed too, which decides who may change the plan.
    db.exec("INSERT INTO 采购计划表(编号, 日期, 工地名称, 计划名称, 物资类别, 序号, 品名, 规格, 单位, 数量, 计划单价, 计划金额, 备注, 计划人) "
            "VALUES (?, ?, ?, ?, '大材', 1, ?, 'Φ12', '吨', ?, 4, ?, '无', '张三')",
            {number, date, kSite, name, name, planned, planned * 4});
    // 状态 1 with 级别 0 is a plan in force that no reviewer has passed. The print and review state
    // tests depend on this difference.
    db.exec("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) VALUES (?, '未审核', '未审核', 1, 0)", {number});
}

} // namespace

// Qt Test runs each private slot as a test. Each builds its own database, session and prompter, so
// no test depends on what another left behind, and they can run in any order.
class PurchasePlanWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The menu rows name these windows; the registration builds each.
    void menuRowsOpenTheWindows()
    {
        TestDb t;
        common::Session session = clerk();
        ScriptedPrompter prompter;
        app::WindowRegistry registry;
        // The registry starts empty; the windows have to be registered before create is called
        // with their names.
        purchasing::registerPurchasingWindows(registry);
        app::WindowContext context{session, t.db(), prompter, nullptr};
        for (const QString& name : {names::window::kPurchasePlans, names::window::kPlanExecutionQuery,
                                    names::window::kPlanQuery}) {
            // The test owns the created window and destroys it at the end of each round, while the
            // session, database and prompter it was built with are still alive.
            std::unique_ptr<QWidget> window(registry.create(name, context));
            QVERIFY2(window, qPrintable(name));
            QCOMPARE(window->objectName(), name);
        }
        QVERIFY(prompter.done());
    }

    // A plan typed, saved at level 0, found and shown again by its maker.
    void typedPlanIsSavedAndShown()
    {
        TestDb t;
        common::Session session = clerk();
        ScriptedPrompter prompter;
        purchasing::PurchasePlanLinks links;
        // Replaces the site dialog. The window calls it when cmdgd is clicked, and it writes the
        // site straight into the combo box.
        links.pickSite = [](QWidget& window) { window.findChild<QComboBox*>("Cmb0")->setEditText(kSite); };
        links.findPlans = finderOver(t.db(), session, prompter);
        // Declared after the database, session, prompter and links, so it is destroyed before
        // them. Keep this order in new tests.
        PurchasePlanWindow window(t.db(), prompter, session, links);
        window.show();
        auto* lines = window.findChild<QTableWidget*>("MSH");

        press(window, "添加");
        // 添加 gives the new plan its number and maker at once, before anything is typed.
        QVERIFY(window.findChild<QLineEdit*>("Txt0")->text().startsWith("JH"));
        QCOMPARE(window.findChild<QLineEdit*>("Txt3")->text(), QString("张三"));
        // While a plan is being entered it can be saved, but no search may start that would
        // replace it.
        QVERIFY(enabled(window, "保存") && !enabled(window, "查询"));
        window.findChild<QLineEdit*>("Txt1")->insert("三月计划");
        window.findChild<QPushButton*>("cmdgd")->click();
        window.findChild<QComboBox*>("Cmb1")->setCurrentIndex(0);   // 大材
        typeLine(window, 0, "钢筋", "Φ12", "10", "4");
        // 10 times 4 gives 40 without the amount being typed. The second line, 3 times 300, is
        // checked as 900 after the plan has been read back.
        QCOMPARE(cell(lines, 0, W::kColAmount), QString("40"));
        typeLine(window, 1, "水泥", "P.O42.5", "3", "300");

        // Without a review level for the site the plan is in force on saving, so the print
        // question follows at once. It is answered no here.
        prompter.expectAsk("是否打印计划单", false);
        press(window, "保存");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
        // An empty first line shows that a successful save clears the form. What is read later
        // therefore comes from the database and not from leftovers.
        QVERIFY(cell(lines, 0, W::kColName).isEmpty());
        // The table holds one row per material line, so one plan with two lines counts as 2.
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 采购计划表").toInt(), 2);

        // The date is taken from the database server, so the search range does not depend on this
        // machine's clock.
        const QString today = t->serverToday().toString("yyyy-M-d");
        prompter.expectDialog(names::window::kDocumentFinder, searchBetween(today, today));
        press(window, "查询");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        openListed(window, 0);
        QCOMPARE(QStringList({cell(lines, 0, W::kColName), cell(lines, 1, W::kColName), cell(lines, 1, W::kColAmount)}),
                 QStringList({"钢筋", "水泥", "900"}));
        // The shown plan belongs to the session's user, who may therefore change and delete it.
        // Printing is allowed because it is in force.
        QVERIFY(enabled(window, "保存") && enabled(window, "删除") && enabled(window, "打印"));
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // At a site with a review level the saved plan waits: 打印 stays off
    // after the save and on the shown plan until a reviewer passes it.
    void printsOnlyOnceEffective()
    {
        TestDb t;
        // This row alone separates the test from the one above: level 1 for this site and function
        // makes the saved plan wait for one review.
        t->exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '采购计划', 1)", {kSite});
        common::Session session = clerk();
        ScriptedPrompter prompter;
        purchasing::PurchasePlanLinks links;
        links.pickSite = [](QWidget& window) { window.findChild<QComboBox*>("Cmb0")->setEditText(kSite); };
        links.findPlans = finderOver(t.db(), session, prompter);
        PurchasePlanWindow window(t.db(), prompter, session, links);
        startBulkPlan(window);
        window.findChild<QPushButton*>("cmdgd")->click();
        typeLine(window, 0, "钢筋", "Φ12", "10", "4");
        // The waiting message takes the place of the print question. If the question came instead,
        // the prompter would not match.
        prompter.expectInform(common::kSavedAwaitingReview);
        press(window, "保存");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
        QVERIFY(!enabled(window, "打印"));

        const QString today = t->serverToday().toString("yyyy-M-d");
        prompter.expectDialog(names::window::kDocumentFinder, searchBetween(today, today));
        press(window, "查询");
        openListed(window, 0);
        // Checked a second time on the reopened plan, because the state now comes from the
        // database and no longer from the save just done.
        QVERIFY(!enabled(window, "打印"));
        const QString number = t->scalar("SELECT MIN(编号) FROM 采购计划表").toString();
        // The review is passed by another user directly through the service, outside the window.
        // The number is read from the table because the window generated it.
        review::ReviewService(t.db(), clerk(QStringLiteral("王审")))
            .pass(*review::findKind(names::review_kind::kPurchasePlan), {number}, 1, {});
        // The review happened behind the window's back, so the plan is searched and opened anew
        // before the print action is checked.
        prompter.expectDialog(names::window::kDocumentFinder, searchBetween(today, today));
        press(window, "查询");
        openListed(window, 0);
        QVERIFY(enabled(window, "打印"));
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // The found list sorted by a header: the row opened is the plan shown,
    // and 删除 deletes that plan.
    void sortedListOpensAndDeletesTheRowsPlan()
    {
        TestDb t;
        // Numbers and names differ in all three plans, so both the opened header and the opened
        // line tell which plan was taken.
        addPlan(t.db(), "JH240301001", "钢筋", 10);
        addPlan(t.db(), "JH240301002", "水泥", 2);
        addPlan(t.db(), "JH240301003", "砂", 3);
        common::Session session = clerk();
        ScriptedPrompter prompter;
        purchasing::PurchasePlanLinks links;
        links.findPlans = finderOver(t.db(), session, prompter);
        PurchasePlanWindow window(t.db(), prompter, session, links);
        window.show();
        prompter.expectDialog(names::window::kDocumentFinder, searchBetween("2024-3-1", "2024-3-1"));
        press(window, "查询");
        auto* list = window.findChild<QTableWidget*>("MSF");
        QHeaderView* header = list->horizontalHeader();
        // The middle of the header section is clicked, away from its edges, where a press would
        // start resizing the column.
        const QPoint at(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        // The first click may sort either way, so a second click follows if the highest number is
        // not on top yet. The order is then 003, 002, 001.
        if (cell(list, 0, 1) != QStringLiteral("JH240301003"))
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(cell(list, 0, 1), QStringLiteral("JH240301003"));
        // The number is read from the list before opening and compared with the form afterwards.
        // That ties the sorted row to the plan actually loaded.
        const QString chosen = cell(list, 1, 1);
        openListed(window, 1);
        QCOMPARE(window.findChild<QLineEdit*>("Txt0")->text(), chosen);
        QCOMPARE(cell(window.findChild<QTableWidget*>("MSH"), 0, W::kColName), QStringLiteral("水泥"));
        prompter.expectAsk("您确认要删除该条记录吗！", true);
        press(window, "删除");
        // Only 002 is gone. DISTINCT keeps the comparison on plan numbers, whatever count of lines
        // a plan has.
        QCOMPARE(t->query("SELECT DISTINCT 编号 FROM 采购计划表 ORDER BY 编号").texts(),
                 QStringList({"JH240301001", "JH240301003"}));
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // Three materials ticked in the picker go into the free rows 3 to 5 with
    // the catalogue's price; quantity and amount stay empty.
    void pickerFillsTheFreeRows()
    {
        TestDb t;
        common::Session session = clerk();
        ScriptedPrompter prompter;
        purchasing::PurchasePlanLinks links;
        QString askedCategory;
        // Replaces the picker dialog but keeps the real hand-back code, which writes into the
        // window through the sink it is given. The category is noted, to prove that the window
        // passes its own.
        links.pickMaterials = [&](QWidget&, const QString& category, common::LineSink& sink) {
            askedCategory = category;
            // Each row reads number, sub-class, name, 规格, unit, price and three blanks. The third
            // has 水泥 as both sub-class and name, and its price 310 is looked for in the last
            // filled line.
            const std::vector<QStringList> ticked = {
                {"1", "钢材", "钢筋", "Φ16", "吨", "4.2", "", "", ""},
                {"2", "钢材", "盘圆", "Φ8", "吨", "3.9", "", "", ""},
                {"3", "水泥", "水泥", "P.O42.5", "吨", "310", "", "", ""}};
            const dialogs::MaterialHandBackOutcome outcome = dialogs::handBackMaterials(
                names::batch_picker::kPurchasePlanLines, dialogs::PickerKind::Tree, ticked, {&sink, nullptr});
            QCOMPARE(outcome.handedBack.size(), size_t(3));
        };
        PurchasePlanWindow window(t.db(), prompter, session, links);
        window.show();
        auto* lines = window.findChild<QTableWidget*>("MSH");
        press(window, "添加");
        // Without a category the window only shows a message; the choice has to be made before
        // materials can be picked.
        prompter.expectInform(W::kChooseCategory);
        window.findChild<QPushButton*>("CmdLoad")->click();
        QVERIFY(prompter.done());
        window.findChild<QComboBox*>("Cmb1")->setCurrentIndex(0);
        // Two typed lines occupy grid rows 0 and 1, so the picked materials have to start at row 2
        // and leave these untouched.
        typeLine(window, 0, "砂", "中砂", "1", "1");
        typeLine(window, 1, "石", "碎石", "1", "1");
        window.findChild<QPushButton*>("CmdLoad")->click();
        QCOMPARE(askedCategory, QString("大材"));
        QCOMPARE(QStringList({cell(lines, 2, W::kColName), cell(lines, 3, W::kColName), cell(lines, 4, W::kColName)}),
                 QStringList({"钢筋", "盘圆", "水泥"}));
        QCOMPARE(QStringList({cell(lines, 4, W::kColSubclass), cell(lines, 4, W::kColPrice),
                              cell(lines, 4, W::kColQuantity), cell(lines, 4, W::kColAmount)}),
                 QStringList({"水泥", "310", "", ""}));
    }

    // The sheet 计划表 fills from the first free line and stops at the first
    // row without 品名; a quote arrives unchanged. A figure that is no number
    // ("4元") refuses the sheet naming its row, and nothing of it comes in.
    void excelSheetStopsAtEmptyName()
    {
        TestDb t;
        common::Session session = clerk();
        ScriptedPrompter prompter;
        QTemporaryDir dir;
        const QString path = dir.filePath("plan.xlsx");
        std::vector<QVariantList> rows = {{"序号", "二级类别", "品名", "规格", "单位", "数量", "单价", "金额"}};
        // Row i has quantity 2.5 times i, price 4 and amount 10 times i, so row 2 reads 5, 4 and
        // 20. The names end in an inch mark, which would break a query that pastes text in
        // unescaped.
        for (int i = 1; i <= 5; ++i)
            rows.push_back({i, "钢材", QStringLiteral("钢筋%1\"").arg(i), "Φ12", "吨", 2.5 * i, 4, 10.0 * i});
        // This row lacks only the name, so the name alone has to stop the reading. The row after
        // it is complete and would show up if the import merely skipped the nameless one.
        rows.push_back({6, "钢材", QVariant(), "Φ12", "吨", 1, 1, 1});
        rows.push_back({7, "钢材", "不读", "Φ12", "吨", 1, 1, 1});
        QVERIFY(platform::xlsx::writeWorkbook(path, "计划表", rows));
        purchasing::PurchasePlanLinks links;
        links.chooseWorkbook = [&](QWidget&) { return path; };
        PurchasePlanWindow window(t.db(), prompter, session, links);
        startBulkPlan(window);
        // One line typed by hand takes grid row 0, so the five sheet rows have to land in rows 1
        // to 5 and row 6 has to stay empty.
        typeLine(window, 0, "砂", "中砂", "1", "1");
        prompter.expectInform(W::kImported);
        window.findChild<QPushButton*>("CmdInport")->click();
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        auto* lines = window.findChild<QTableWidget*>("MSH");
        QCOMPARE(cell(lines, 1, W::kColName), QString("钢筋1\""));
        QCOMPARE(cell(lines, 5, W::kColName), QString("钢筋5\""));
        QCOMPARE(cell(lines, 6, W::kColName), QString());
        QCOMPARE(QStringList({cell(lines, 2, W::kColQuantity), cell(lines, 2, W::kColPrice), cell(lines, 2, W::kColAmount)}),
                 QStringList({"5", "4", "20"}));

        // A copy is changed so that the original rows stay valid for the wrong sheet name case
        // below.
        std::vector<QVariantList> priced = rows;
        // Index 2 is the third sheet row, because the heading is row 1, and index 6 is the 单价
        // column. The message therefore has to name row 3. The valid row before it must not come
        // in either.
        priced[2][6] = QStringLiteral("4元");
        const QString withUnit = dir.filePath("unit.xlsx");
        QVERIFY(platform::xlsx::writeWorkbook(withUnit, "计划表", priced));
        prompter.expectInform(common::kImportNotAFigure.arg(3).arg("单价"));
        QVERIFY(!window.importWorkbook(withUnit));
        QCOMPARE(cell(lines, 6, W::kColName), QString());

        // What is wrong, in the system's words: no file, no sheet of that name.
        prompter.expectInform(common::kImportFileUnreadable);
        QVERIFY(!window.importWorkbook(dir.filePath("missing.xlsx")));
        const QString otherSheet = dir.filePath("other.xlsx");
        // The same valid rows under another sheet name, so the name is the only reason left for
        // refusing.
        QVERIFY(platform::xlsx::writeWorkbook(otherSheet, "Sheet1", rows));
        prompter.expectInform(common::kImportSheetMissing.arg("计划表"));
        QVERIFY(!window.importWorkbook(otherSheet));
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    }

    // A read that takes a while shows its progress with 取消 over the
    // window; 取消 ends the import without a word and without a line.
    void excelReadCanBeCancelled()
    {
        TestDb t;
        common::Session session = clerk();
        ScriptedPrompter prompter;
        QTemporaryDir dir;
        const QString path = dir.filePath("plan.xlsx");
        std::vector<QVariantList> rows = {{"序号", "二级类别", "品名", "规格", "单位", "数量", "单价", "金额", "备注"}};
        // Notes of 8,000 characters each: megabytes to read.
        for (int i = 1; i <= 300; ++i)
            rows.push_back({i, "钢材", QStringLiteral("钢筋%1").arg(i), "Φ12", "吨", 1, 4, 4,
                            QString::number(i) + QString(8000, u'x')});
        QVERIFY(platform::xlsx::writeWorkbook(path, "计划表", rows));
        purchasing::PurchasePlanLinks links;
        links.chooseWorkbook = [&](QWidget&) { return path; };
        PurchasePlanWindow window(t.db(), prompter, session, links);
        startBulkPlan(window);
        bool shown = false;
        QTimer watch;
        // An interval of 0 fires whenever events are processed. The click below does not return
        // until the import ends, so the strip can only be caught from inside its event handling.
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* strip = window.findChild<QWidget*>(common::WalkProgress::kName);
            // The strip may not exist yet or may still be hidden; the timer simply tries again on
            // its next turn.
            if (!strip || !strip->isVisible())
                return;
            // Stopped before the click, so that events handled during the click cannot enter this
            // code again and press twice.
            watch.stop();
            shown = true;
            QTest::mouseClick(strip->findChild<QPushButton*>(), Qt::LeftButton);
        });
        watch.start();
        window.findChild<QPushButton*>("CmdInport")->click();
        // Needed for the case where the strip never appeared. The timer would otherwise go on and
        // cancel the second import; the check on shown then reports the failure.
        watch.stop();
        QVERIFY(shown);
        // The empty transcript shows that cancelling raised neither the success message nor an
        // error.
        QVERIFY2(prompter.done() && prompter.transcript().isEmpty(), qPrintable(prompter.transcript().join('\n')));
        auto* lines = window.findChild<QTableWidget*>("MSH");
        QCOMPARE(cell(lines, 0, W::kColName), QString());
        QVERIFY(!window.findChild<QWidget*>(common::WalkProgress::kName));

        // The same file is imported again with nobody cancelling. It has to run to the end and
        // start at row 0, which shows that the cancelled run left nothing behind.
        prompter.expectInform(W::kImported);
        window.findChild<QPushButton*>("CmdInport")->click();
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QCOMPARE(cell(lines, 0, W::kColName), QString("钢筋1"));
    }

    // No editor opens before the category, nor on a line without name or
    // sub-class; a sub-class narrows the names, the name the 规格
    // (once per stock row of the user's stores) and the sub-classes; a line
    // without name offers the twenty fixed units.
    void lineListsNarrowEachOther()
    {
        TestDb t;
        addCatalogue(t.db());
        common::Session session = clerk();
        ScriptedPrompter prompter;
        PurchasePlanWindow window(t.db(), prompter, session);
        window.show();
        press(window, "添加");
        auto* lines = window.findChild<QTableWidget*>("MSH");
        prompter.expectInform(W::kChooseCategory);
        driving::clickCell(lines, 0, W::kColName);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QVERIFY(!window.lineGrid().editor());

        window.findChild<QComboBox*>("Cmb1")->setCurrentIndex(0);
        // Both a list column and a number column are tried, since the rule holds for the line and
        // not for one kind of editor.
        for (int column : {int(W::kColSpec), int(W::kColQuantity)}) {
            prompter.expectInform(W::kChooseNameOrSubclass);
            driving::clickCell(lines, 0, column);
            QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
            QVERIFY(!window.lineGrid().editor());
        }
        // Sorted by character code, 水 (6C34) comes before 钢 (94A2), and 胶 (80F6) before 钢, which
        // gives the order expected here.
        QCOMPARE(listAt(window, 0, W::kColName, true), QStringList({"水泥", "钢筋"}));
        QCOMPARE(listAt(window, 0, W::kColSubclass, true), QStringList({"胶凝材料", "钢材"}));
        window.lineGrid().closeEditor();

        // A sub-class without a name is enough to open the unit list but not the 规格 list, as the
        // next checks show.
        typeCell(window, 0, W::kColSubclass, "钢材");
        const QStringList units = listAt(window, 0, W::kColUnit);
        QCOMPARE(units.size(), 20);
        QCOMPARE(QStringList({units.first(), units.last()}), QStringList({"吨", "瓶"}));
        window.lineGrid().closeEditor();
        // The message differs from the earlier one: a sub-class is already there, so now only the
        // name is asked for.
        prompter.expectInform(W::kChooseName);
        driving::clickCell(lines, 0, W::kColSpec);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        // The sub-class 钢材 removes 水泥 from the names, which were both offered while the line was
        // empty.
        QCOMPARE(listAt(window, 0, W::kColName), QStringList({"钢筋"}));
        window.lineGrid().closeEditor();
        typeCell(window, 0, W::kColName, "钢筋");
        QCOMPARE(listAt(window, 0, W::kColSpec), QStringList({"Φ12"}));   // Φ16 lies in another's store
        // The next line still offers both sub-classes: narrowing follows the contents of its own
        // line, not those of the line above.
        QCOMPARE(listAt(window, 1, W::kColSubclass, true), QStringList({"胶凝材料", "钢材"}));
        window.lineGrid().closeEditor();
        QCOMPARE(listAt(window, 0, W::kColSubclass), QStringList({"钢材"}));
        window.lineGrid().closeEditor();

        // The name taken away empties the line; its number stays.
        typeCell(window, 0, W::kColName, "");
        // The sub-class chosen earlier goes together with the name, since both describe the same
        // material.
        QCOMPARE(QStringList({driving::cell(lines, 0, W::kColSerial), driving::cell(lines, 0, W::kColSubclass)}),
                 QStringList({"1", ""}));
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // The price a 规格 brings: the catalogue's average when it has
    // one, else the latest receipt's on or before the plan date, else none.
    void specBringsItsPrice_data()
    {
        // The column names and types have to match the QFETCH calls below; a difference shows only
        // when the test runs.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("receiptDate");
        QTest::addColumn<QString>("price");
        // 4.5 is the average of store 1. A result of 4.8 would mean that the other store's row had
        // been used.
        QTest::newRow("catalogue average") << "钢筋" << "Φ12" << "" << "4.5";
        // Receipts exist for 1999 at 300 and for 2000 at 310, both before the plan date, so the
        // later one gives the price.
        QTest::newRow("last receipt") << "水泥" << "P.O42.5" << "2000-01-01" << "310";
        // The receipt at 310 now lies in 2999, after the plan date. It is passed over and the one
        // of 1999 gives 300.
        QTest::newRow("later receipt not yet made") << "水泥" << "P.O42.5" << "2999-01-01" << "300";
        QTest::newRow("nothing known") << "砂" << "中砂" << "" << "";
    }
    void specBringsItsPrice()
    {
        QFETCH(QString, name);
        QFETCH(QString, spec);
        QFETCH(QString, receiptDate);
        QFETCH(QString, price);
        TestDb t;
        addCatalogue(t.db());
        if (!receiptDate.isEmpty()) {
            // Both receipts belong to another site than the user's, so the expected prices also
            // show that the search is not limited to the plan's own site.
            t->exec("INSERT INTO 材料入库表(编号, 工地名称, 品名, 规格, 总量, 单价, 金额, 状态, 日期) "
                    "VALUES ('DR1', '二号工地', ?, ?, 1, 300, 300, 0, '1999-01-01'), "
                    "('DR2', '二号工地', ?, ?, 1, 310, 310, 0, ?)",
                    {name, spec, name, spec, QDate::fromString(receiptDate, Qt::ISODate)});
        }
        common::Session session = clerk();
        ScriptedPrompter prompter;
        PurchasePlanWindow window(t.db(), prompter, session);
        startBulkPlan(window);
        typeCell(window, 0, W::kColName, name);
        typeCell(window, 0, W::kColSpec, spec);
        auto* lines = window.findChild<QTableWidget*>("MSH");
        QCOMPARE(driving::cell(lines, 0, W::kColPrice), price);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // Chosen from the list in a new plan, a 规格 brings the unit of
    // the user's stores; leaving it then sets the first stock row's price.
    void chosenSpecBringsItsUnit()
    {
        TestDb t;
        addCatalogue(t.db());
        // Gives the row of store 2 a different unit, so that 吨 in the result can only come from
        // the user's own store.
        t->exec("UPDATE 材料规格表 SET 单位 = '千克' WHERE 编号 = 2");
        common::Session session = clerk();
        ScriptedPrompter prompter;
        PurchasePlanWindow window(t.db(), prompter, session);
        startBulkPlan(window);
        typeCell(window, 0, W::kColName, "钢筋");
        QCOMPARE(listAt(window, 0, W::kColSpec), QStringList({"Φ12"}));
        auto* list = qobject_cast<QComboBox*>(window.lineGrid().editor());
        // The list has a single entry. Clearing the choice first makes the Down key a real change
        // of entry, and a key press also counts as a user's choice, which setting the index by
        // code does not.
        list->setCurrentIndex(-1);
        QTest::keyClick(list, Qt::Key_Down);   // the user steps onto the entry
        QCoreApplication::processEvents();
        auto* lines = window.findChild<QTableWidget*>("MSH");
        QCOMPARE(QStringList({driving::cell(lines, 0, W::kColSpec), driving::cell(lines, 0, W::kColUnit),
                              driving::cell(lines, 0, W::kColPrice)}),
                 QStringList({"Φ12", "吨", "4.5"}));
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // Quantity and price make the amount, a zero factor leaves it; a minus
    // is refused; Enter walks quantity → price → amount → next line, and
    // ends where the next line has no name.
    void amountsAndEnterWalk()
    {
        TestDb t;
        common::Session session = clerk();
        ScriptedPrompter prompter;
        PurchasePlanWindow window(t.db(), prompter, session);
        startBulkPlan(window);
        auto* lines = window.findChild<QTableWidget*>("MSH");
        // The quantity is left empty, so the first line starts with a price of 3.5 and no product
        // to work out.
        typeLine(window, 0, "砂", "中砂", "", "3.5");
        // The second line needs a name, or the walk with Enter would end after the first.
        typeLine(window, 1, "石", "碎石", "1", "1");
        driving::clickCell(lines, 0, W::kColQuantity);
        auto* edit = qobject_cast<QLineEdit*>(window.lineGrid().editor());
        QVERIFY(edit);
        prompter.expectInform(QStringLiteral("必须为数字!"));
        // The minus must not reach the text. The 2 typed next gives 2 times 3.5, which is 7, and
        // the amount follows while typing, before Enter.
        QTest::keyClick(edit, Qt::Key_Minus);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QTest::keyClicks(edit, "2");
        QCOMPARE(driving::cell(lines, 0, W::kColAmount), QString("7"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(window.lineGrid().editorColumn(), int(W::kColPrice));
        // The editor is fetched again after each move, because the pointer from the previous
        // column need not be valid any more.
        edit = qobject_cast<QLineEdit*>(window.lineGrid().editor());
        edit->selectAll();
        // With a price of 0 the product would be 0. The amount stays at 7, so a zero factor does
        // not wipe out a figure already there.
        QTest::keyClicks(edit, "0");
        QCOMPARE(driving::cell(lines, 0, W::kColAmount), QString("7"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(window.lineGrid().editorColumn(), int(W::kColAmount));
        QTest::keyClick(window.lineGrid().editor(), Qt::Key_Return);
        QCOMPARE(window.lineGrid().editorRow(), 1);
        QCOMPARE(window.lineGrid().editorColumn(), int(W::kColQuantity));
        // Three Enters go from quantity to price, from price to amount and then towards the third
        // line, where the missing name closes the editor.
        QTest::keyClick(window.lineGrid().editor(), Qt::Key_Return);
        QTest::keyClick(window.lineGrid().editor(), Qt::Key_Return);
        QTest::keyClick(window.lineGrid().editor(), Qt::Key_Return);   // line 3 has no name
        QVERIFY(!window.lineGrid().editor());
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // 删除行 on line 3 of ten: the lines below move up, the numbers run 1 to
    // 99 without a gap and the grid keeps 99 lines.
    void deletedLineKeepsNinetyNineNumberedLines()
    {
        TestDb t;
        common::Session session = clerk();
        ScriptedPrompter prompter;
        purchasing::PurchasePlanLinks links;
        PurchasePlanWindow window(t.db(), prompter, session, links);
        startBulkPlan(window);
        auto* lines = window.findChild<QTableWidget*>("MSH");
        // Written straight into the grid, since only the names matter here and typing ten lines
        // would add nothing.
        for (int r = 0; r < 10; ++r)
            window.lineGrid().setText(r, W::kColName, QStringLiteral("料%1").arg(r + 1));
        // The click makes the line current without typing into it; the button then deletes the
        // current line. It held 料3, so 料4 has to stand there afterwards.
        driving::clickCell(lines, 2, W::kColSerial);
        driving::click(window, "CmbDeleteRow");
        QCOMPARE(lines->rowCount(), W::kLineRows);
        QCOMPARE(driving::cell(lines, 2, W::kColName), QString("料4"));
        // Every line is checked, including the empty ones, because the line added at the bottom
        // needs its number too.
        for (int r = 0; r < W::kLineRows; ++r)
            QCOMPARE(driving::cell(lines, r, W::kColSerial), QString::number(r + 1));
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // Another user's plan shows without 删除 and 保存.
    void anotherUsersPlanIsReadOnly()
    {
        TestDb t;
        addPlan(t.db(), "JH240301001", "钢筋", 10);
        // The seeded plan names another person as planner, and that is what takes the rights away.
        // Printing stays on because the plan is in force.
        common::Session session = clerk(QStringLiteral("李四"));
        ScriptedPrompter prompter;
        purchasing::PurchasePlanLinks links;
        links.findPlans = finderOver(t.db(), session, prompter);
        PurchasePlanWindow window(t.db(), prompter, session, links);
        window.show();
        prompter.expectDialog(names::window::kDocumentFinder, searchBetween("2024-3-1", "2024-3-1"));
        press(window, "查询");
        openListed(window, 0);
        QVERIFY(!enabled(window, "保存") && !enabled(window, "删除") && enabled(window, "打印"));
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // Lines received beyond the plan show red; 打印 after 下一条 prints the
    // plan on screen.
    void executionShowsOutstandingAndPrintsTheShownPlan()
    {
        TestDb t;
        addPlan(t.db(), "JH240301001", "钢筋", 10);
        addPlan(t.db(), "JH240301002", "水泥", 2, QDate(2024, 3, 2));
        // The receipt is tied to the second plan by plan number, name and 规格. It brings 3 against
        // 2 planned, while the first plan has received nothing.
        t->exec("INSERT INTO 材料入库表(编号, 工地名称, 计划编号, 品名, 规格, 总量, 金额, 状态) "
                "VALUES ('DR1', ?, 'JH240301002', '水泥', 'Φ12', 3, 900, 1)", {kSite});
        common::Session session = clerk();
        ScriptedPrompter prompter;
        purchasing::PlanQueryLinks links;
        links.findPlans = finderOver(t.db(), session, prompter);
        PlanQueryWindow window(t.db(), prompter, session, purchasing::PlanQueryKind::Execution, links);
        QTemporaryDir dir;
        // Printing goes to a file in a temporary folder, so no printer is needed. It has to be set
        // before 打印 is pressed.
        window.setPrintOutput({common::ReportOutput::Kind::Pdf, dir.filePath("plan.pdf")});
        window.show();
        // The range covers the dates of both plans, so that the second one is in the list for 下一条
        // to step to.
        prompter.expectDialog(names::window::kDocumentFinder, searchBetween("2024-3-1", "2024-3-2"));
        press(window, "查找");
        openListed(window, 0);
        auto* lines = window.findChild<QTableWidget*>("MSH");
        QCOMPARE(cell(lines, 0, 1), QString("钢筋"));
        // Planned 10 less 0 received leaves 10.000, and a line that is still open keeps its normal
        // colour.
        QCOMPARE(cell(lines, 0, 8), QString("10.000"));
        QVERIFY(lines->item(0, 1)->foreground().color() != QColor(255, 0, 0));

        window.findChild<QPushButton*>("Command22")->click();   // 下一条
        QCOMPARE(cell(lines, 0, 1), QString("水泥"));
        QCOMPARE(cell(lines, 0, 7), QString("3"));
        // Planned 2 less 3 received gives -1.000. The negative figure is what turns the line red.
        QCOMPARE(cell(lines, 0, 8), QString("-1.000"));
        QCOMPARE(lines->item(0, 1)->foreground().color(), QColor(255, 0, 0));

        ProgramShare share;
        press(window, "打印");
        QVERIFY(QFileInfo::exists(dir.filePath("plan.pdf")));
        // The report reads its rows from the user's work table. One row with the second plan's
        // number proves that the print followed the screen and not the row first opened.
        const QString work = session.userTempTable();
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(work)).toInt(), 1);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 编号 FROM %1").arg(work)).toString(), QString("JH240301002"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 未到货数量 FROM %1").arg(work)).toDouble(), -1.0);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // The comprehensive query tells whether the shown plan passed its
    // (first-level) review; a plan in force at level 0 has not.
    void comprehensiveQueryShowsTheReviewState()
    {
        TestDb t;
        addPlan(t.db(), "JH240301001", "钢筋", 10);
        addPlan(t.db(), "JH240301002", "水泥", 2, QDate(2024, 3, 2));
        // The second plan differs from the first in its review record, which now has the passed
        // state and level 1.
        t->exec("UPDATE 采购计划审核表 SET 审核状态 = '通过', 级别 = 1 WHERE 计划编号 = 'JH240301002'");
        common::Session session = clerk();
        ScriptedPrompter prompter;
        purchasing::PlanQueryLinks links;
        links.findPlans = finderOver(t.db(), session, prompter);
        PlanQueryWindow window(t.db(), prompter, session, purchasing::PlanQueryKind::Comprehensive, links);
        window.show();
        auto* state = window.findChild<QLabel*>("LabSh");
        // Before a plan is shown there is no review state to tell, so the label has to be hidden.
        QVERIFY(!state->isVisible());
        prompter.expectDialog(names::window::kDocumentFinder, searchBetween("2024-3-1", "2024-3-2"));
        press(window, "查询");
        openListed(window, 0);
        QVERIFY(state->isVisible());
        QCOMPARE(state->text(), PlanQueryWindow::kReviewNotPassed);
        window.findChild<QPushButton*>("Command22")->click();   // 下一条
        // Stepping to the next plan has to refresh the label too, not just the lines.
        QCOMPARE(state->text(), PlanQueryWindow::kReviewPassed);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }

    // 计划合并 asks in its frame "请选择合并条件" and writes the merged view
    // (30 / 4.50 / 140.00) into the query.
    void mergeWritesTheMergedView()
    {
        TestDb t;
        addPlan(t.db(), "JH240301001", "钢筋", 10);
        // Same material, 规格 and unit as the first plan, so both lines have to merge into one. The
        // quantities 10 and 20 give 30, and the amounts 40 and 100 give 140.
        t->exec("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 序号, 品名, 规格, 单位, 数量, 计划单价, 计划金额) "
                "VALUES ('JH240301002', ?, '大材', 1, '钢筋', 'Φ12', '吨', 20, 5, 100)", {kSite});
        common::Session session = clerk();
        ScriptedPrompter prompter;
        PlanQueryWindow window(t.db(), prompter, session, purchasing::PlanQueryKind::Comprehensive);
        window.show();
        QStringList framed;   // the conditions and buttons inside the captioned frame
        // The prompter hands the dialog over instead of running it. It is shown first because the
        // visibility check and the mouse click need a visible dialog.
        prompter.expectDialog(names::window::kPlanMergeConditions, [&framed](QDialog& dialog) {
            dialog.show();
            if (const auto* frame = dialog.findChild<QGroupBox*>("Frm"); frame && frame->isVisible()) {
                framed << frame->title();
                // Collected here and compared at the end of the test, so that a control placed
                // outside the frame shows up as a gap in the list.
                for (const char* name : {"Cmb0", "cmdgd", "Cmb1", "Cmd", "Button1"})
                    if (frame->isAncestorOf(dialog.findChild<QWidget*>(name)))
                        framed << QString::fromUtf8(name);
            }
            dialog.findChild<QComboBox*>("Cmb0")->setEditText(kSite);
            dialog.findChild<QComboBox*>("Cmb1")->setCurrentIndex(0);
            QTest::mouseClick(dialog.findChild<QPushButton*>("Cmd"), Qt::LeftButton);
            // The click on Cmd has already closed the dialog, and its result is returned as if the
            // user had finished it.
            return dialog.result();
        });
        prompter.expectAsk(PlanQueryWindow::kAskPrintMerged, false);
        press(window, "计划合并");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
        auto* lines = window.findChild<QTableWidget*>("MSH");
        QCOMPARE(lines->rowCount(), 1);
        // The price 4.50 is the plain mean of 4 and 5, not 140 divided by 30, which would be 4.67.
        // With nothing received, the average arrival price is 0 and all 30.00 is outstanding.
        QCOMPARE(QStringList({cell(lines, 0, 4), cell(lines, 0, 5), cell(lines, 0, 6), cell(lines, 0, 8), cell(lines, 0, 10)}),
                 QStringList({"30", "4.50", "140.00", "0", "30.00"}));
        // A merged view belongs to no single plan, so the number field is hidden.
        QVERIFY(!window.findChild<QLineEdit*>("Txt0")->isVisible());
        QVERIFY(enabled(window, "打印"));
        QCOMPARE(framed, QStringList({"请选择合并条件", "Cmb0", "cmdgd", "Cmb1", "Cmd", "Button1"}));
    }

    // The comprehensive view: 到货平均单价 "###.000" ("0" while nothing
    // arrived), 未到货数量 "###.00"; the single plan's print and the merged
    // print carry 到货平均单价 and 到货金额.
    void comprehensiveFormatsAndPrintedColumns()
    {
        TestDb t;
        addPlan(t.db(), "JH240301001", "钢筋", 10);
        addPlan(t.db(), "JH240301002", "水泥", 2, QDate(2024, 3, 2));
        // 4 received for a total of 2 gives an average price of 0.5, and 10 less 4 leaves 6
        // outstanding.
        t->exec("INSERT INTO 材料入库表(编号, 工地名称, 计划编号, 品名, 规格, 总量, 金额, 状态) "
                "VALUES ('DR1', ?, 'JH240301001', '钢筋', 'Φ12', 4, 2, 1)", {kSite});
        common::Session session = clerk();
        ScriptedPrompter prompter;
        purchasing::PlanQueryLinks links;
        links.findPlans = finderOver(t.db(), session, prompter);
        PlanQueryWindow window(t.db(), prompter, session, purchasing::PlanQueryKind::Comprehensive, links);
        QTemporaryDir dir;
        window.setPrintOutput({common::ReportOutput::Kind::Pdf, dir.filePath("plan.pdf")});
        window.show();
        prompter.expectDialog(names::window::kDocumentFinder, searchBetween("2024-3-1", "2024-3-2"));
        press(window, "查询");
        openListed(window, 0);
        auto* lines = window.findChild<QTableWidget*>("MSH");
        // The average appears as .500 without a leading zero, because the format has no fixed
        // digit before the point.
        QCOMPARE(QStringList({cell(lines, 0, 7), cell(lines, 0, 8), cell(lines, 0, 9), cell(lines, 0, 10)}),
                 QStringList({"4", ".500", "2", "6.00"}));

        ProgramShare share;
        press(window, "打印");
        QVERIFY(QFileInfo::exists(dir.filePath("plan.pdf")));
        const QString work = session.userTempTable();
        // The work table holds plain numbers, so they are compared as figures and not in the
        // format shown on screen.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 到货平均单价 FROM %1").arg(work)).toDouble(), 0.5);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 到货金额 FROM %1").arg(work)).toDouble(), 2.0);

        window.findChild<QPushButton*>("Command22")->click();   // 下一条
        // The second plan has no receipt: the average is a bare 0 rather than .000, there is no
        // division by zero, and all 2.00 is outstanding.
        QCOMPARE(QStringList({cell(lines, 0, 7), cell(lines, 0, 8), cell(lines, 0, 9), cell(lines, 0, 10)}),
                 QStringList({"0", "0", "0", "2.00"}));

        prompter.expectDialog(names::window::kPlanMergeConditions, [](QDialog& dialog) {
            dialog.show();
            dialog.findChild<QComboBox*>("Cmb0")->setEditText(kSite);
            dialog.findChild<QComboBox*>("Cmb1")->setCurrentIndex(0);
            QTest::mouseClick(dialog.findChild<QPushButton*>("Cmd"), Qt::LeftButton);
            return dialog.result();
        });
        // This time the print question is answered yes, so the merged rows go into the same work
        // table the single plan was printed from.
        prompter.expectAsk(PlanQueryWindow::kAskPrintMerged, true);
        press(window, "计划合并");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
        // The merged print holds both materials, so the query picks one by name. Its figures match
        // those of the single plan, since only that plan contains 钢筋.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 到货金额 FROM %1 WHERE 品名 = '钢筋'").arg(work)).toDouble(), 2.0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 到货平均单价 FROM %1 WHERE 品名 = '钢筋'").arg(work)).toDouble(), 0.5);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it. Without that include the program would not link.
QUARROW_TEST(PurchasePlanWindowTest)
#include "purchase_plan_window_test.moc"
