#include "common/names.h"
#include "common/session.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/material_picker_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "finder_answers.h"
#include "material_window_fixture.h"
#include "materials/material_windows.h"
#include "materials/sundry_receipt_store.h"
#include "materials/sundry_receipt_window.h"
#include "return_window_driving.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/document_frame.h"
#include "ui/window_registry.h"
#include "window_driving.h"
#include "workstations.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <barrier>
#include <memory>

using materials::SundryReceiptWindow;
using W = materials::SundryReceiptWindow;
using namespace driving;

namespace {

const QString kFreeSite = QStringLiteral("一号工地");
const QString kPlanSite = QStringLiteral("二号工地");

// 一号工地 takes receipts freely, 二号工地 by its purchase plan JH1; one
// store with two sundry materials; two sundry suppliers; two bank accounts.
void addFixture(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程) VALUES (1, '一号工地', '不根据采购计划入库'), "
            "(2, '二号工地', '根据采购计划入库')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(1, '零星材料', '五金', '元钉', '2寸', '盒', 1, 10, 2.5, 25), "
            "(2, '零星材料', '劳保', '安全帽', '红', '顶', 1, 0, 30, 0)");
    db.exec("INSERT INTO 原材料供应商(编号, 供应商名称, 类别) VALUES (5, '甲建材商行', '01000'), (6, '乙五金店', '01000')");
    db.exec("INSERT INTO 银行帐户(编号, 帐户, 开户行) VALUES ('1', '6222001', '工商银行'), ('2', '6222002', '建设银行')");
    db.exec("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 单位, 数量, 计划单价, 计划金额, 类别2) VALUES "
            "('JH1', '二号工地', '零星材料', '元钉', '2寸', '盒', 10, 2, 20, '五金')");
}

common::Session clerk()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "张三";
    session.sites = {kFreeSite, kPlanSite};
    session.stores = {1};
    session.functionList = QString(200, u'1');
    return session;
}

// An unpaid receipt of one 元钉 at 一号工地, as a store saves it.
materials::SundryReceipt oneNail(const QDate& date)
{
    materials::SundryReceipt receipt;
    receipt.date = date;
    receipt.site = kFreeSite;
    receipt.supplier = QStringLiteral("甲建材商行");
    receipt.paidFlag = materials::kUnpaid;
    receipt.buyer = QStringLiteral("李四");
    receipt.maker = QStringLiteral("张三");
    materials::SundryReceiptLine line;
    line.name = QStringLiteral("元钉");
    line.spec = QStringLiteral("2寸");
    line.unit = QStringLiteral("盒");
    line.quantity = 1;
    line.price = 2.5;
    line.amount = 2.5;
    line.subclass = QStringLiteral("五金");
    line.storeName = QStringLiteral("一号库");
    receipt.lines = {line};
    return receipt;
}

// Both registers as the program opens them, side by side.
struct TwoRegisters {
    TwoRegisters()
    {
        addFixture(t.db());
        materials::registerMaterialWindows(registry);
        returns.reset(qobject_cast<W*>(registry.create(W::kGoodsReturnName, context)));
        receipts.reset(qobject_cast<W*>(registry.create(W::kName, context)));
        for (W* window : {returns.get(), receipts.get()}) {
            window->show();
            if (!QTest::qWaitForWindowExposed(window))
                qWarning("window not shown");
        }
    }

    TestDb t;
    common::Session session = clerk();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<W> returns;
    std::unique_ptr<W> receipts;
};

// The row of a dialog's list that shows `text` in any column; -1 when none.
int listedRow(const QAbstractItemView* list, const QString& text)
{
    const QAbstractItemModel* model = list->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toString() == text)
                return r;
    return -1;
}

// 批量选取Person: ticks the site and confirms.
std::function<int(QDialog&)> tickSite(const QString& site)
{
    return [site](QDialog& dialog) {
        showDialog(dialog);
        auto* list = child<QTableView>(dialog, "List");
        const int row = listedRow(list, site);
        if (row < 0) {
            qWarning("%s not listed", qPrintable(site));
            return int(QDialog::Rejected);
        }
        clickTick(list, row);
        click(dialog, "Cmd0");
        return dialog.result();
    };
}

// 银行帐号查询 (either mode): clicks the row and confirms.
std::function<int(QDialog&)> pickRow(const QString& text)
{
    return [text](QDialog& dialog) {
        showDialog(dialog);
        QTableView* grid = static_cast<dialogs::PickListDialog&>(dialog).grid();
        const int row = listedRow(grid, text);
        if (row < 0) {
            qWarning("%s not listed", qPrintable(text));
            return int(QDialog::Rejected);
        }
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        click(dialog, "cmd1");
        return dialog.result();
    };
}

// 批量选取New: opens 一号库 in the tree, ticks each material in turn with
// 确定 after each, then closes.
std::function<int(QDialog&)> pickMaterials(const QStringList& names)
{
    return [names](QDialog& picker) {
        showDialog(picker);
        auto* tree = child<QTreeWidget>(picker, "Tree");
        const QList<QTreeWidgetItem*> stores = tree->findItems("一号库", Qt::MatchExactly | Qt::MatchRecursive);
        if (stores.isEmpty())
            qWarning("no store node");
        else
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(stores.first()).center());
        auto* list = child<QTableView>(picker, "List");
        for (const QString& name : names) {
            const int row = listedRow(list, name);
            if (row < 0) {
                qWarning("%s not listed", qPrintable(name));
                continue;
            }
            clickTick(list, row);
            click(picker, "Cmd0");
        }
        click(picker, "Cmd1");
        return int(QDialog::Rejected);
    };
}

// Chooses an entry of the list editor over a line cell by the keyboard.
void chooseInCell(W& window, int row, int column, const QString& text)
{
    clickCell(child<QTableWidget>(window, "MSH"), row, column);
    QVERIFY2(qobject_cast<QComboBox*>(window.lineEditor()), qPrintable(QString("no list editor on %1,%2").arg(row).arg(column)));
    chooseInList(window, "CmbIn", text);
}

// Types into the number editor now over the grid, then Enter.
void typeAndEnter(W& window, const QString& keys)
{
    auto* edit = qobject_cast<QLineEdit*>(window.lineEditor());
    QVERIFY2(edit, "no number editor");
    if (!keys.isEmpty()) {
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
}

QString lineName(W& window, int row)
{
    return cell(child<QTableWidget>(window, "MSH"), row, W::kColName);
}

bool visible(W& window, const char* name)
{
    return child<QWidget>(window, name)->isVisible();
}

// A receipt typed from 添加 to 保存: the site and supplier picked, the two
// materials through the batch picker, the store by the keyboard, the
// quantities by the Enter walk. Returns its number.
QString enterReceipt(TwoRegisters& p, W& window, const QString& supplier)
{
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickSite(kFreeSite));
    clickTool(window, "添加");
    const QString number = text(window, "Txt0");
    p.prompter.expectDialog(dialogs::PickListDialog::kName, pickRow(supplier));
    click(window, "CmdGys");
    chooseInList(window, "Cmb2", "未付");
    type(window, "Cmb3", "李四");
    p.prompter.expectDialog(dialogs::MaterialPickerDialog::kTreeName, pickMaterials({"元钉", "安全帽"}));
    click(window, "CmdPl");
    chooseInCell(window, 0, W::kColStore, "一号库");   // copied down to the second line
    clickCell(child<QTableWidget>(window, "MSH"), 0, W::kColQuantity);
    typeAndEnter(window, "4");
    typeAndEnter(window, {});   // 单价 kept
    typeAndEnter(window, {});   // 金额: on to the next line's 数量
    typeAndEnter(window, "2");
    p.prompter.expectAsk(W::kAskPrint, false);
    clickTool(window, "保存");
    return number;
}

} // namespace

class GoodsReturnWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 退货管理 by keys and clicks, with 零星材料入库管理 open beside it: a
    // receipt entered and saved, a second one saved in the other register,
    // both found, shown, walked with 上一条/下一条, and the first deleted.
    void walkByKeysAndClicks()
    {
        TwoRegisters p;
        W& returns = *p.returns;
        W& receipts = *p.receipts;
        QCOMPARE(returns.windowTitle(), QString("退货管理"));
        QVERIFY(!toolEnabled(returns, "删除") && !toolEnabled(returns, "保存") && !toolEnabled(returns, "打印"));

        const QString first = enterReceipt(p, returns, "甲建材商行");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QVERIFY(first.startsWith("LR"));
        QCOMPARE(lineName(receipts, 0), QString());   // nothing of it reached the other register
        QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM 零星材料入库表 WHERE 编号 = ?", {first}).toInt(), 2);
        QCOMPARE(p.t->scalar("SELECT 数量 FROM 材料规格表 WHERE 编号 = 1").toDouble(), 14.0);
        QCOMPARE(p.t->scalar("SELECT 数量 FROM 材料规格表 WHERE 编号 = 2").toDouble(), 2.0);

        const QString second = enterReceipt(p, receipts, "乙五金店");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(second.right(3).toInt(), first.right(3).toInt() + 1);   // one LR series

        // Each register finds the other's receipt.
        const QString today = p.t->serverToday().toString("yyyy-M-d");
        for (W* window : {&receipts, &returns}) {
            p.prompter.expectDialog(names::window::kDocumentFinder, searchBetween(today, today));
            clickTool(*window, "查找");
            QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
            QCOMPARE(child<QTableWidget>(*window, "MSF")->rowCount(), 2);
        }

        auto* list = child<QTableWidget>(returns, "MSF");
        const int firstRow = material_window_fixture::rowWith(list, 1, first);
        const int secondRow = material_window_fixture::rowWith(list, 1, second);
        QVERIFY(firstRow >= 0 && secondRow >= 0);
        material_window_fixture::doubleClickRow(list, 0);
        QCOMPARE(text(returns, "Txt2"), QString("70"));   // 4 × 2.5 + 2 × 30
        QCOMPARE(lineName(returns, 1), QString("安全帽"));
        QVERIFY(visible(returns, "Command21") && visible(returns, "Command22"));

        click(returns, "Command22");
        QCOMPARE(text(returns, "Txt0"), cell(list, 1, 1));
        QCOMPARE(text(returns, "Cmb1"), cell(list, 1, 3));
        p.prompter.expectInform(common::DocumentWindow::kLastDocument);
        click(returns, "Command22");
        QCOMPARE(text(returns, "Txt0"), cell(list, 1, 1));
        click(returns, "Command21");
        QCOMPARE(text(returns, "Txt0"), cell(list, 0, 1));
        p.prompter.expectInform(common::DocumentWindow::kFirstDocument);
        click(returns, "Command21");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));

        // The receipt on show is taken out of stock and deleted.
        if (text(returns, "Txt0") != first)
            click(returns, "Command22");
        QCOMPARE(text(returns, "Txt0"), first);
        QVERIFY(toolEnabled(returns, "删除"));
        p.prompter.expectAsk(W::kAskDelete, true);
        clickTool(returns, "删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM 零星材料入库表 WHERE 编号 = ?", {first}).toInt(), 0);
        QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM 零星材料入库表 WHERE 编号 = ?", {second}).toInt(), 2);
        QCOMPARE(p.t->scalar("SELECT 数量 FROM 材料规格表 WHERE 编号 = 1").toDouble(), 14.0);
        QCOMPARE(p.t->scalar("SELECT 数量 FROM 材料规格表 WHERE 编号 = 2").toDouble(), 2.0);
    }

    // With both registers open, every dialog one of them opens hands back
    // into that one: the finder's list, the site (and the set-up for its
    // receipt flow), the supplier, the bank account and the batch picker's
    // lines. The other register keeps its own site and flow.
    void handBacksLandInTheirOpener_data()
    {
        QTest::addColumn<bool>("returnsOpen");
        QTest::newRow("退货管理 opens them") << true;
        QTest::newRow("零星材料入库管理 opens them") << false;
    }

    void handBacksLandInTheirOpener()
    {
        QFETCH(bool, returnsOpen);
        TwoRegisters p;
        W& opener = returnsOpen ? *p.returns : *p.receipts;
        W& other = returnsOpen ? *p.receipts : *p.returns;
        {
            materials::SundryReceiptStore store(p.t.db(), p.session);
            QVERIFY(store.save(oneNail(p.t->serverToday())).saved());
        }

        // The other register receives by plan at 二号工地.
        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickSite(kPlanSite));
        clickTool(other, "添加");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(text(other, "Cmb0"), kPlanSite);
        QVERIFY(visible(other, "CmbJH") && !visible(other, "CmdPl"));

        const QString today = p.t->serverToday().toString("yyyy-M-d");
        p.prompter.expectDialog(names::window::kDocumentFinder, searchBetween(today, today));
        clickTool(opener, "查找");
        QCOMPARE(child<QTableWidget>(opener, "MSF")->rowCount(), 1);
        QCOMPARE(child<QTableWidget>(other, "MSF")->rowCount(), 0);

        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickSite(kFreeSite));
        clickTool(opener, "添加");
        QCOMPARE(text(opener, "Cmb0"), kFreeSite);
        QCOMPARE(text(other, "Cmb0"), kPlanSite);
        QVERIFY(!visible(opener, "CmbJH") && visible(opener, "CmdPl"));
        QVERIFY(visible(other, "CmbJH") && !visible(other, "CmdPl"));

        p.prompter.expectDialog(dialogs::PickListDialog::kName, pickRow("乙五金店"));
        click(opener, "CmdGys");
        QCOMPARE(text(opener, "Cmb1"), QString("乙五金店"));
        QCOMPARE(text(other, "Cmb1"), QString());

        chooseInList(opener, "Cmb2", "已付");
        chooseInList(opener, "CmbFkFs", "支票");
        p.prompter.expectDialog(dialogs::PickListDialog::kName, pickRow("建设银行"));
        click(opener, "CmdFind");
        QCOMPARE(text(opener, "TxtBank") + '/' + text(opener, "TxtBankNo"), QString("建设银行/6222002"));
        QCOMPARE(text(other, "TxtBank") + text(other, "TxtBankNo"), QString());

        p.prompter.expectDialog(dialogs::MaterialPickerDialog::kTreeName, pickMaterials({"安全帽"}));
        click(opener, "CmdPl");
        QCOMPARE(lineName(opener, 0), QString("安全帽"));
        QCOMPARE(lineName(other, 0), QString());

        // The other register's plan fills its own lines alone.
        chooseInList(other, "CmbJH", "JH1");
        QCOMPARE(lineName(other, 0), QString("元钉"));
        QCOMPARE(lineName(opener, 0), QString("安全帽"));
        QCOMPARE(lineName(opener, 1), QString());
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    }

    // Receipts saved at once from several workstations, some through 退货管理
    // and some through 零星材料入库管理 (one store behind both), each draw a
    // number of their own from the one LR series.
    void concurrentSavesDrawDistinctNumbers()
    {
        TestDb t;
        addFixture(t.db());
        const common::Session session = clerk();
        constexpr int kWorkstations = 4;
        constexpr int kEach = 4;
        QMutex mutex;
        QStringList numbers;
        std::barrier aligned(kWorkstations);
        const QStringList failures = runWorkstations(t, kWorkstations, [&](platform::Db& db, int) {
            materials::SundryReceiptStore store(db, session);
            for (int i = 0; i < kEach; ++i) {
                aligned.arrive_and_wait();
                const common::SaveOutcome outcome = store.save(oneNail(QDate::currentDate()));
                QMutexLocker lock(&mutex);
                numbers << outcome.number;
            }
        });
        QCOMPARE(failures.join(QString()), QString());
        numbers.removeAll(QString());
        numbers.removeDuplicates();
        QCOMPARE(numbers.size(), kWorkstations * kEach);
        for (const QString& number : numbers)
            QVERIFY2(number.startsWith("LR"), qPrintable(number));
        QCOMPARE(t->scalar("SELECT COUNT(DISTINCT 编号) FROM 零星材料入库表").toInt(), kWorkstations * kEach);
        QCOMPARE(t->scalar("SELECT 数量 FROM 材料规格表 WHERE 编号 = 1").toDouble(), 10.0 + kWorkstations * kEach);
    }
};

QUARROW_TEST(GoodsReturnWindowTest)
#include "goods_return_window_test.moc"
