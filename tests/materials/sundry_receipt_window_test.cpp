/*
 * Drives the receipt window as a user would, through its toolbar, header lists and line grid, and
 * checks what the grid shows and what reaches the database. Dialogs are replaced: links pick the
 * site and supplier, and a scripted prompter is told beforehand which question, message or dialog
 * must come. The order in a test is therefore fixture, window, 添加, header, lines, with each
 * expectation registered before the action that sets it off. Header widgets, toolbar and grids are
 * found by object name, so renaming one in the window breaks the helpers here.
 */
#include "common/catalogue_lookups.h"
#include "common/names.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "finder_answers.h"
#include "materials/material_windows.h"
#include "materials/sundry_receipt_window.h"
#include "scripted_prompter.h"
#include "register_grants.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QLabel>
#include <QTest>
#include <QToolBar>

using materials::SundryReceiptWindow;
using W = materials::SundryReceiptWindow;

namespace {

// A free-flow site, a plan-flow site, one store, two sundry materials in
// stock, a supplier with a price list and an open contract.
void addFixture(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程) VALUES (1, '一号工地', '不根据采购计划入库'), "
            "(2, '二号工地', '根据采购计划入库')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    // 钢筋 is 大材 and must stay out of the sundry lists. 安全帽 costs 30 as stock average, 28 on the
    // supplier's list and 27 in the contract, so the price a line shows tells which of these it
    // came from.
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(1, '零星材料', '五金', '元钉', '2寸', '盒', 1, 10, 2.5, 25), "
            "(2, '零星材料', '劳保', '安全帽', '红', '顶', 1, 0, 30, 0), "
            "(3, '大材', '', '钢筋', 'Φ12', '吨', 1, 0, 0, 0)");
    db.exec("INSERT INTO 原材料供应商(编号, 供应商名称) VALUES (5, '甲建材商行')");
    db.exec("INSERT INTO 材料价格表(编号, 供应商编号, 品名, 规格, 单位平均价格) VALUES (1, 5, '安全帽', '红', 28)");
    db.exec("INSERT INTO 供销合同表(编号, 乙方, 状态, 结算标志) VALUES ('HT1', '甲建材商行', 1, 0)");
    db.exec("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 类别2, 合同数量, 合同单价, 合同金额) VALUES "
            "('HT1', '零星材料', '安全帽', '红', '顶', '劳保', 5, 27, 135)");
    // One plan number over two rows: the plan list has to show JH1 once, and choosing it has to
    // fill two lines.
    db.exec("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 单位, 数量, 计划单价, 计划金额, 类别2) VALUES "
            "('JH1', '二号工地', '零星材料', '元钉', '2寸', '盒', 10, 2, 20, '五金'), "
            "('JH1', '二号工地', '零星材料', '安全帽', '红', '顶', 4, 30, 120, '劳保')");
    db.exec("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) VALUES ('JH1', '未审核', '未审核', 1, 0)");
}

// Both sites are allowed, so that one session serves the free flow and the plan flow; which site a
// receipt is for is decided by the link in pickers.
common::Session clerk()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "张三";
    session.sites = {"一号工地", "二号工地"};
    session.stores = {1};
    session.functionList = registerGrants();
    return session;
}

// Stands in for the two pick dialogs with fixed answers: one writes the site into the window's
// list, the other hands back the supplier. The site is captured by value because the link is
// called after this function has returned, when what the reference parameter was bound to may be
// gone.
materials::SundryReceiptLinks pickers(const QString& site = "一号工地")
{
    materials::SundryReceiptLinks links;
    links.pickSite = [site](QWidget& window) { window.findChild<QComboBox*>("Cmb0")->setEditText(site); };
    links.pickSupplier = [](QWidget&) { return std::optional<QString>("甲建材商行"); };
    return links;
}

void press(QWidget& window, const char* caption)
{
    window.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(QString::fromUtf8(caption))->trigger();
}

// Opens the editor of a cell and gives the entries its list offers, without blank ones. If the
// cell has no list, the text returned in its place fails the caller's comparison with a readable
// reason, where using the null pointer would end the run.
QStringList listOf(SundryReceiptWindow& window, int row, int column)
{
    window.placeEditor(row, column);
    auto* list = qobject_cast<QComboBox*>(window.lineEditor());
    if (!list)
        return {"no list editor"};
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        if (!list->itemText(i).isEmpty())
            items << list->itemText(i);
    return items;
}

// Picks an entry in a cell's list. setCurrentIndex alone does not emit textActivated, which Qt
// sends only for a user's choice, so the signal is emitted by hand for the window to react.
// QVERIFY2 returns from this helper only: the test goes on after a failed pick, though it counts
// as failed.
void choose(SundryReceiptWindow& window, int row, int column, const QString& text)
{
    window.placeEditor(row, column);
    auto* list = qobject_cast<QComboBox*>(window.lineEditor());
    QVERIFY2(list, qPrintable(QString("no list editor on %1,%2").arg(row).arg(column)));
    QVERIFY2(list->findText(text) >= 0, qPrintable(text));
    list->setCurrentIndex(list->findText(text));
    Q_EMIT list->textActivated(text);
}

// Types into the open cell editor and presses Enter; empty keys keep the value that is there.
// Queued events are run before it returns, and the editor is asked for anew on each call, since
// Enter moves on to another cell.
void typeAndEnter(SundryReceiptWindow& window, const QString& keys)
{
    auto* edit = qobject_cast<QLineEdit*>(window.lineEditor());
    QVERIFY(edit);
    if (!keys.isEmpty())
        QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
}

QString cell(QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void startFreeReceipt(SundryReceiptWindow& window, int paidIndex = 0)
{
    // 添加 comes first because it starts a new receipt, and the header is filled in after it. The
    // supplier button gets its answer from the pickSupplier link.
    press(window, "添加");
    window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(paidIndex);
    window.findChild<QPushButton*>("CmdGys")->click();
    window.findChild<QComboBox*>("Cmb3")->setEditText("李四");
}

// Chooses from a header list's drop-down by the keyboard.
void chooseInList(QWidget& window, const char* name, const QString& text)
{
    auto* list = window.findChild<QComboBox*>(name);
    QVERIFY2(list->findText(text) >= 0, qPrintable(text));
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* drop = list->view();
    // A list with nothing chosen has index -1, and the walk then counts from row 0. From row 0 to
    // entry 2 makes two Down presses. It only walks downwards, so the wanted entry has to be at or
    // below the current one.
    for (int row = std::max(list->currentIndex(), 0); row < list->findText(text); ++row)
        QTest::keyClick(drop, Qt::Key_Down);
    QTest::keyClick(drop, Qt::Key_Return);
}

QStringList namesOnLines(QTableWidget* lines, int count)
{
    QStringList names;
    for (int row = 0; row < count; ++row)
        names << cell(lines, row, W::kColName);
    return names;
}

} // namespace

class SundryReceiptWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Typed as a storekeeper does: the spec brings unit, sub-class and price,
    // the store of line 1 is copied down, Enter walks 数量 → 单价 → 金额 → the
    // next line's 数量; saved, found again, shown with its total.
    void typedReceiptIsSavedAndFound()
    {
        TestDb t;
        addFixture(t.db());
        common::Session session = clerk();
        ScriptedPrompter prompter;
        materials::SundryReceiptLinks links = pickers();
        links.findReceipts = finderOver(t.db(), session, prompter);
        SundryReceiptWindow window(t.db(), prompter, session, links);
        window.show();
        auto* lines = window.findChild<QTableWidget*>("MSH");
        startFreeReceipt(window);
        QVERIFY(window.findChild<QLineEdit*>("Txt0")->text().startsWith("LR"));

        choose(window, 0, W::kColName, "元钉");
        choose(window, 0, W::kColSpec, "2寸");
        choose(window, 1, W::kColName, "安全帽");
        choose(window, 1, W::kColSpec, "红");
        // 元钉 is not on the supplier's list and takes its stock average 2.5; 安全帽 is on it and takes
        // 28 in place of its average 30. 盒 and 五金 come from stock row 1.
        QCOMPARE(QStringList({cell(lines, 0, W::kColUnit), cell(lines, 0, W::kColSubclass), cell(lines, 0, W::kColPrice),
                              cell(lines, 1, W::kColPrice)}),
                 QStringList({"盒", "五金", "2.5", "28"}));   // stock average, then the supplier's list price
        choose(window, 0, W::kColStore, "一号库");
        QCOMPARE(cell(lines, 1, W::kColStore), QString("一号库"));

        // The editor is placed once; from here on only Enter moves it. The 2 typed further down
        // reaches the second line's 数量 only if each Enter before it went to the right cell.
        window.placeEditor(0, W::kColQuantity);
        typeAndEnter(window, "4");
        typeAndEnter(window, {});   // 单价 kept
        typeAndEnter(window, {});   // 金额: on to the next line's 数量
        // 4 × 2.5 = 10 here, 2 × 28 = 56 on the next line, and Txt2 adds them up to 66.
        QCOMPARE(cell(lines, 0, W::kColAmount), QString("10"));
        typeAndEnter(window, "2");
        QCOMPARE(cell(lines, 1, W::kColAmount), QString("56"));
        QCOMPARE(window.findChild<QLineEdit*>("Txt2")->text(), QString("66"));

        // The answer to the print question is scripted before 保存 is pressed, because the question
        // comes up while the press is being handled; false declines it.
        prompter.expectAsk(W::kAskPrint, false);
        press(window, "保存");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
        // A saved receipt leaves the lines empty, so what is checked after the search has been
        // read back from the database and is not left over from typing.
        QVERIFY(cell(lines, 0, W::kColName).isEmpty());
        QCOMPARE(t->scalar("SELECT 数量 FROM 材料规格表 WHERE 编号 = 2").toDouble(), 2.0);

        const QString today = t->serverToday().toString("yyyy-M-d");
        prompter.expectDialog(names::window::kDocumentFinder, searchBetween(today, today));
        press(window, "查找");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        auto* list = window.findChild<QTableWidget*>("MSF");
        // The search lists receipts, not lines: two lines were saved, one row is found.
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(cell(list, 0, 3), QString("甲建材商行"));
        window.openListedReceipt(0);
        QCOMPARE(window.findChild<QLineEdit*>("Txt2")->text(), QString("66"));
        QCOMPARE(cell(lines, 1, W::kColName), QString("安全帽"));
        auto* toolbar = window.findChild<QToolBar*>("Toolbar1");
        QVERIFY(toolbar->findChild<QAction*>("删除")->isEnabled());
        QVERIFY(toolbar->findChild<QAction*>("打印")->isEnabled());
    }

    // What the 品名 list offers by the site's flow, the contract and the
    // line's sub-class.
    void nameLists_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("subclass");
        QTest::addColumn<QStringList>("names");
        // The free-flow names are the sundry materials of the fixture, which leaves 钢筋 out; a
        // sub-class or a contract then narrows them.
        QTest::newRow("free flow: sundry catalogue") << "一号工地" << "" << "" << QStringList{"元钉", "安全帽"};
        QTest::newRow("free flow, sub-class") << "一号工地" << "" << "五金" << QStringList{"元钉"};
        QTest::newRow("free flow, contract") << "一号工地" << "HT1" << "" << QStringList{"安全帽"};
        QTest::newRow("plan flow: the plan") << "二号工地" << "" << "" << QStringList{"元钉", "安全帽"};
        QTest::newRow("plan flow, contract") << "二号工地" << "HT1" << "" << QStringList{"安全帽"};
    }

    void nameLists()
    {
        QFETCH(QString, site);
        QFETCH(QString, contract);
        QFETCH(QString, subclass);
        QFETCH(QStringList, names);
        TestDb t;
        addFixture(t.db());
        const common::Session session = clerk();
        ScriptedPrompter prompter;
        SundryReceiptWindow window(t.db(), prompter, session, pickers(site));
        window.show();
        startFreeReceipt(window);
        if (site == "二号工地") {
            auto* plan = window.findChild<QComboBox*>("CmbJH");
            QCOMPARE(plan->count(), 1);
            plan->setCurrentIndex(0);
            Q_EMIT plan->textActivated(plan->currentText());
            // The plan's open lines: 金额 = open quantity × plan price.
            auto* lines = window.findChild<QTableWidget*>("MSH");
            // 10 × 2 and 4 × 30: nothing has been received yet, so the whole planned quantity is
            // open.
            QCOMPARE(cell(lines, 0, W::kColAmount), QString("20"));
            QCOMPARE(cell(lines, 1, W::kColAmount), QString("120"));
            // The plan starts the receipt again: paid flag and supplier anew.
            window.findChild<QComboBox*>("Cmb2")->setCurrentIndex(0);
            window.findChild<QPushButton*>("CmdGys")->click();
        }
        if (!contract.isEmpty())
            window.findChild<QComboBox*>("Cmb4")->setEditText(contract);
        if (!subclass.isEmpty())
            choose(window, 5, W::kColSubclass, subclass);
        // Row 5 lies below the plan's two lines, so the list is asked for on a line that has no
        // material yet, at most a sub-class.
        QCOMPARE(listOf(window, 5, W::kColName), names);
    }

    // A plan restarts the receipt from its open lines under the same number,
    // date and maker; a contract then keeps only the plan lines it covers.
    // Without a plan a contract offers its own lines.
    void planAndContractFillTheLines_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("linesOpen");
        QTest::newRow("plan alone") << "二号工地" << "" << QStringList{"元钉", "安全帽"} << "" << true;
        // 安全帽 was the plan's second line and moves up to the first when 元钉 drops out; the empty
        // second name shows that the old line does not stay behind.
        QTest::newRow("plan, contract covers one line") << "二号工地" << "HT1" << QStringList{"安全帽", ""} << "" << true;
        // HT2 holds only 手套, so no plan line remains: the message comes, both lines are empty and
        // the grid is disabled.
        QTest::newRow("plan, contract covers none")
            << "二号工地" << "HT2" << QStringList{"", ""} << W::kContractMissesPlan << false;
        QTest::newRow("contract without plan") << "一号工地" << "HT1" << QStringList{"安全帽", ""} << "" << true;
    }

    void planAndContractFillTheLines()
    {
        QFETCH(QString, site);
        QFETCH(QString, contract);
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        QFETCH(bool, linesOpen);
        TestDb t;
        addFixture(t.db());
        t->exec("INSERT INTO 供销合同表(编号, 乙方, 状态, 结算标志) VALUES ('HT2', '甲建材商行', 1, 0)");
        t->exec("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 类别2, 合同数量, 合同单价, 合同金额) "
                "VALUES ('HT2', '零星材料', '手套', '白', '双', '劳保', 5, 3, 15)");
        const common::Session session = clerk();
        ScriptedPrompter prompter;
        SundryReceiptWindow window(t.db(), prompter, session, pickers(site));
        window.show();
        startFreeReceipt(window);
        auto* lines = window.findChild<QTableWidget*>("MSH");
        if (site == "二号工地") {
            const QStringList header = {"Txt0", "Txt1", "Txt4"};
            QStringList before;
            for (const QString& name : header)
                before << window.findChild<QLineEdit*>(name)->text();
            chooseInList(window, "CmbJH", "JH1");
            QCOMPARE(namesOnLines(lines, 2), QStringList({"元钉", "安全帽"}));
            QCOMPARE(window.findChild<QComboBox*>("Cmb0")->currentText(), site);
            for (int i = 0; i < header.size(); ++i)
                QCOMPARE(window.findChild<QLineEdit*>(header[i])->text(), before[i]);
            // The supplier is picked again because choosing the plan has started the receipt over;
            // the contract is chosen only after that.
            window.findChild<QPushButton*>("CmdGys")->click();
        }
        if (!message.isEmpty())
            prompter.expectInform(message);
        if (!contract.isEmpty())
            chooseInList(window, "Cmb4", contract);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
        QCOMPARE(namesOnLines(lines, 2), names);
        QCOMPARE(lines->isEnabled(), linesOpen);
    }

    // The grid is refused as typed: a gap, and a date that is no date.
    void entryRefusals_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("secondLine");
        QTest::addColumn<QString>("message");
        // secondLine is a row index: 2 leaves row 1 empty between the two filled lines, while 1
        // puts them next to each other. An empty date leaves the box as 添加 filled it.
        QTest::newRow("line after a gap") << "" << 2 << "入库明细必须顺序填写不能空行或隔行填写！";
        QTest::newRow("date 2024-13-01") << "2024-13-01" << 1 << W::kDateFormat;
        // Typed on from 2026-02-3, a day: the picker shows no day of its own.
        QTest::newRow("date 2026-02-30") << "2026-02-30" << 1 << "入库日期格式输入不正确，正确格式\r\n应为( ####-##-##)。";
        // A single space is not empty, so the box gets cleared, and trimming leaves nothing to
        // type: this is how the row asks for a blank date.
        QTest::newRow("no date") << " " << 1 << "入库日期不能为空！";
    }

    void entryRefusals()
    {
        QFETCH(QString, date);
        QFETCH(int, secondLine);
        QFETCH(QString, message);
        TestDb t;
        addFixture(t.db());
        const common::Session session = clerk();
        ScriptedPrompter prompter;
        SundryReceiptWindow window(t.db(), prompter, session, pickers());
        window.show();
        startFreeReceipt(window);
        // Both lines get a name, spec, store and quantity, so the gap or the date is what remains
        // to be refused.
        for (const auto& [row, name, spec] : {std::tuple{0, "元钉", "2寸"}, std::tuple{secondLine, "安全帽", "红"}}) {
            choose(window, row, W::kColName, name);
            choose(window, row, W::kColSpec, spec);
            choose(window, row, W::kColStore, "一号库");
            window.placeEditor(row, W::kColQuantity);
            typeAndEnter(window, "1");
        }
        if (!date.isEmpty()) {
            auto* dateBox = window.findChild<QLineEdit*>("Txt1");
            dateBox->clear();
            QTest::keyClicks(dateBox, date.trimmed());
            // This holds for the cleared box as well: the picker must not go on showing the day
            // that was there before.
            if (!common::dateFromText(date).isValid())
                QVERIFY(common::isBlankDate(*window.findChild<QDateEdit*>("DTP")));
        }
        prompter.expectInform(message);
        press(window, "保存");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 零星材料入库表").toInt(), 0);
    }

    // A line opens only once the paid flag (and a paid receipt's way) is
    // chosen, and starts with its name or sub-class; the unit list is the
    // sundry one; a store left empty is refused; a name taken away empties
    // the line's figures and keeps its sub-class and store.
    void lineEntryGuards()
    {
        TestDb t;
        addFixture(t.db());
        const common::Session session = clerk();
        ScriptedPrompter prompter;
        SundryReceiptWindow window(t.db(), prompter, session, pickers());
        window.show();
        auto* lines = window.findChild<QTableWidget*>("MSH");
        press(window, "添加");
        QVERIFY(window.findChild<QComboBox*>("Cmb2")->currentText().isEmpty());

        // The guards are met one after the other: paid flag, way of payment, then name or
        // sub-class. Each click is answered by one message and must leave no editor open, or text
        // could be typed into a line whose header is unfinished.
        prompter.expectInform(W::kChoosePaidFlag);
        driving::clickCell(lines, 0, W::kColName);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QVERIFY(!window.lineEditor());
        chooseInList(window, "Cmb2", "已付");
        prompter.expectInform(W::kChoosePaymentWay);
        driving::clickCell(lines, 0, W::kColName);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QVERIFY(!window.lineEditor());
        chooseInList(window, "CmbFkFs", "现金");

        prompter.expectInform(W::kChooseNameOrSubclass);
        driving::clickCell(lines, 0, W::kColQuantity);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QVERIFY(!window.lineEditor());

        driving::typeIntoCell(lines, 0, W::kColName, "元钉");
        driving::typeIntoCell(lines, 0, W::kColSpec, "2寸");
        driving::typeIntoCell(lines, 0, W::kColSubclass, "五金");
        driving::typeIntoCell(lines, 0, W::kColStore, "一号库");
        driving::typeIntoCell(lines, 0, W::kColQuantity, "4");
        driving::typeIntoCell(lines, 0, W::kColPrice, "2");
        // Amount follows from the quantity and the typed price: 4 × 2 = 8.
        QCOMPARE(cell(lines, 0, W::kColAmount), QString("8"));

        driving::clickCell(lines, 0, W::kColUnit);
        auto* units = qobject_cast<QComboBox*>(window.lineEditor());
        QVERIFY(units);
        QStringList offered;
        for (int i = 0; i < units->count(); ++i)
            offered << units->itemText(i);
        // Comparing the whole list also fixes its order, and fails if an entry is missing or
        // extra.
        QCOMPARE(offered, common::kSundryUnits);
        QVERIFY(!offered.contains("千块"));

        // Emptying the store is refused and the old value comes back, unlike the name further
        // down, which may be emptied.
        prompter.expectInform(W::kStoreRequired);
        driving::typeIntoCell(lines, 0, W::kColStore, QString());
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QCOMPARE(cell(lines, 0, W::kColStore), QString("一号库"));

        driving::typeIntoCell(lines, 0, W::kColName, QString());
        QStringList kept;
        for (int c = 0; c < W::kColumnCount; ++c)
            kept << cell(lines, 0, c);
        // One entry per column in grid order; a column added to the grid needs its own entry here,
        // as the lists must be of equal length.
        QCOMPARE(kept, QStringList({"", "", "", "", "", "", "五金", "一号库"}));
        QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n')));
    }

    // 添加 over numbers that cannot be read says the database failed, and
    // shows no number, rather than taking the day for used up.
    void unreadableNumberIsSaidSo()
    {
        TestDb t;
        addFixture(t.db());
        // The number is already drawn at 添加, not only at 保存, so the table has to be gone before
        // that press for the failure to show.
        t->exec("DROP TABLE 编号计数表");
        const common::Session session = clerk();
        ScriptedPrompter prompter;
        SundryReceiptWindow window(t.db(), prompter, session, pickers());
        window.show();
        prompter.expectInform(common::kNumberNotRead);
        press(window, "添加");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
        QVERIFY(window.findChild<QLineEdit*>("Txt0")->text().isEmpty());
    }

    // A typed 规格 is priced as a chosen one is: the supplier's list price,
    // else the last receipt's on or before the receipt's date (a later one
    // does not count); with neither the price stays as it was.
    void typedSpecTakesItsPrice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("price");
        QTest::newRow("supplier's list") << "安全帽" << "红" << "28";
        QTest::newRow("last receipt up to the date") << "螺杆" << "M10" << "7.5";
        // M12 has no price on the list or in a receipt: the cell stays empty, and no message comes
        // up.
        QTest::newRow("nothing known") << "螺杆" << "M12" << "";
    }

    void typedSpecTakesItsPrice()
    {
        QFETCH(QString, name);
        QFETCH(QString, spec);
        QFETCH(QString, price);
        TestDb t;
        addFixture(t.db());
        const QDate today = t->serverToday();
        // LR1 lies three days back at another site and still counts; LR2 is at the receipt's own
        // site but two days ahead, so its 9 must not appear. The dates are worked out from the
        // server's day, which keeps them on either side of a receipt started today, whenever the
        // test runs.
        t->exec("INSERT INTO 零星材料入库表(编号, 日期, 工地名称, 品名, 规格, 单价) VALUES "
                "('LR1', ?, '外地工地', '螺杆', 'M10', 7.5), ('LR2', ?, '一号工地', '螺杆', 'M10', 9)",
                {today.addDays(-3).toString(Qt::ISODate), today.addDays(2).toString(Qt::ISODate)});
        const common::Session session = clerk();
        ScriptedPrompter prompter;
        SundryReceiptWindow window(t.db(), prompter, session, pickers());
        window.show();
        auto* lines = window.findChild<QTableWidget*>("MSH");
        startFreeReceipt(window);
        driving::typeIntoCell(lines, 0, W::kColName, name);
        driving::typeIntoCell(lines, 0, W::kColSpec, spec);
        QCOMPARE(cell(lines, 0, W::kColPrice), price);
        QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n')));
    }

    // FrmTh is the same register under its own name and caption: a receipt
    // of each window draws the next LR number of the one series, and each
    // window's 查找 finds both.
    void goodsReturnsShareTheRegister()
    {
        TestDb t;
        addFixture(t.db());
        common::Session session = clerk();
        ScriptedPrompter prompter;
        app::WindowRegistry registry;
        materials::registerMaterialWindows(registry);
        app::WindowContext context{session, t.db(), prompter, nullptr};
        // The registry's window is handed to a unique_ptr, which deletes it at the end of the
        // test.
        std::unique_ptr<QWidget> opened(registry.create(W::kGoodsReturnName, context));
        QVERIFY(opened);
        QCOMPARE(opened->objectName(), names::window::kGoodsReturns);
        QCOMPARE(opened->windowTitle(), QString("退货管理"));
        bool titled = false;
        for (const QLabel* label : opened->findChildren<QLabel*>())
            titled = titled || label->text().contains("退货管理");
        QVERIFY(titled);

        materials::SundryReceiptLinks links = pickers();
        links.findReceipts = finderOver(t.db(), session, prompter);
        // The profile passed last makes this the return window; the one after it is built without
        // a profile. Both use the same database, session and links.
        SundryReceiptWindow returns(t.db(), prompter, session, links, nullptr, common::systemHasPrinter,
                                    materials::goodsReturnProfile());
        SundryReceiptWindow receipts(t.db(), prompter, session, links);
        QStringList numbers;
        // One window saves before the other presses 添加. The check on the numbers rests on that
        // order, since the first number is taken by the time the second is drawn.
        for (SundryReceiptWindow* window : {&returns, &receipts}) {
            window->show();
            startFreeReceipt(*window);
            choose(*window, 0, W::kColName, "元钉");
            choose(*window, 0, W::kColSpec, "2寸");
            choose(*window, 0, W::kColStore, "一号库");
            window->placeEditor(0, W::kColQuantity);
            typeAndEnter(*window, "1");
            // The number is read before 保存, because the window is emptied once the receipt is
            // saved.
            numbers << window->findChild<QLineEdit*>("Txt0")->text();
            prompter.expectAsk(W::kAskPrint, false);
            press(*window, "保存");
            QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
        }
        QCOMPARE(t->scalar("SELECT COUNT(DISTINCT 编号) FROM 零星材料入库表 WHERE 编号 LIKE 'LR%'").toInt(), 2);
        // right(3) takes the count at the end of the number, so 001 has to be followed by 002.
        QCOMPARE(numbers.at(1).right(3).toInt(), numbers.at(0).right(3).toInt() + 1);

        const QString today = t->serverToday().toString("yyyy-M-d");
        for (SundryReceiptWindow* window : {&returns, &receipts}) {
            prompter.expectDialog(names::window::kDocumentFinder, searchBetween(today, today));
            press(*window, "查找");
            QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
            // Each list holds both receipts, whichever window saved them.
            QCOMPARE(window->findChild<QTableWidget*>("MSF")->rowCount(), 2);
        }
    }
};

// The moc output for the Q_OBJECT class above is included after it, which a class defined in a
// .cpp file needs in order to link.
QUARROW_TEST(SundryReceiptWindowTest)
#include "sundry_receipt_window_test.moc"
