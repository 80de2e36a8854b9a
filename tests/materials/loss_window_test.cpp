#include "common/save_protocol.h"
#include "common/session.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/material_picker_dialog.h"
#include "materials/loss_store.h"
#include "ui/document_frame.h"
#include "materials/loss_window.h"
#include "materials/material_windows.h"
#include "pg_proxy.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>

using W = materials::LossWindow;

using namespace driving;

namespace {

void addSiteAndStock(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, '一号工地')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES "
            "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 20, 200, 10), (2, '大材', '', '砂', '中砂', '方', 1, 30, 90, 3)");
    db.exec("INSERT INTO 员工表(编号, 姓名) VALUES ('0001', '王五')");
}

common::Session storekeeper()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "张三";
    session.sites = {"一号工地"};
    session.stores = {1};
    session.functionList = QString(200, u'1');
    return session;
}

// A connection to the test database through the proxy (PostgreSQL only).
std::unique_ptr<platform::Db> connectThrough(const PgProxy& proxy, const TestDb& t)
{
    auto db = std::make_unique<platform::Db>(proxy.target(t.target()));
    if (!db->open())
        qFatal("no connection through the proxy: %s", qPrintable(db->lastError()));
    return db;
}

struct Program {
    // `throughProxy`: the window's connection meets the proxy's faults.
    explicit Program(QList<int> pages = {0, 1}, int selected = 0, bool throughProxy = false)
        : proxy(throughProxy ? std::make_unique<PgProxy>(t.target().port) : nullptr),
          proxied(proxy ? connectThrough(*proxy, t) : nullptr),
          context{session, proxied ? *proxied : t.db(), prompter, nullptr}
    {
        addSiteAndStock(t.db());
        materials::registerMaterialWindows(registry);
        app::WindowProfile profile;
        profile.visiblePages = pages;
        profile.selectedPage = selected;
        window.reset(qobject_cast<W*>(registry.create(W::kName, context, profile)));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        QApplication::setActiveWindow(window.get());
    }

    TestDb t;
    common::Session session = storekeeper();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<platform::Db> proxied;
    app::WindowContext context;
    std::unique_ptr<W> window;
};

// A write-off of steel at 1 a ton on 2024-03-15, saved by the store.
bool saveSteelLoss(Program& p, double quantity)
{
    materials::Loss loss;
    loss.date = QDate(2024, 3, 15);
    loss.site = QStringLiteral("一号工地");
    loss.category = QStringLiteral("大材");
    loss.name = QStringLiteral("钢筋");
    loss.spec = QStringLiteral("Φ12");
    loss.unit = QStringLiteral("吨");
    loss.quantity = quantity;
    loss.price = 1;
    loss.amount = quantity;
    loss.reporter = QStringLiteral("王五");
    loss.storeName = QStringLiteral("一号库");
    return materials::LossStore(p.t.db(), p.session).save(loss).saved();
}

void clickEntryTool(QWidget& window, const char* caption)
{
    auto* bar = child<QToolBar>(window, "TobarBS");
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
}

void typeInList(QWidget& window, const char* name, const QString& text)
{
    auto* box = child<QComboBox>(window, name);
    box->lineEdit()->selectAll();
    typeCommitted(box->lineEdit(), text);
}

int tickFirstRow(QDialog& dialog)
{
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        qWarning("dialog not shown");
    clickTick(child<QTableView>(dialog, "List"), 0);
    click(dialog, "Cmd0");
    return int(QDialog::Accepted);
}

// 批量选取 (code 7): ticks the row of 钢筋, 确定, then closes it.
int pickSteel(QDialog& picker)
{
    picker.show();
    if (!QTest::qWaitForWindowExposed(&picker))
        qWarning("dialog not shown");
    auto* list = child<QTableView>(picker, "List");
    for (int r = 0; r < list->model()->rowCount(); ++r)
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (list->model()->index(r, c).data().toString() == "钢筋") {
                clickTick(list, r);
                click(picker, "Cmd0");
            }
    click(picker, "Cmd1");
    return int(QDialog::Rejected);
}

// A new write-off of steel from 一号库 entered through the pickers, its
// quantity typed and its amount proposed; the number 添加 showed.
QString enterSteelLoss(Program& p, const char* quantity)
{
    W& window = *p.window;
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    clickEntryTool(window, "添加");
    const QString number = text(window, "TxtBs0");
    p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
    click(window, "Cmdkf");
    typeInList(window, "CmbBS1", "大材");
    p.prompter.expectDialog(dialogs::MaterialPickerDialog::kPlainName, pickSteel);
    click(window, "CmdLoad0");
    typeText(window, "TxtBs2", quantity);
    QTest::mouseClick(child<QLineEdit>(window, "TxtBs4"), Qt::LeftButton);
    typeInList(window, "CmbBS4", "王五");
    return number;
}

// 保存 whose COMMIT answer is lost, the server gone with it.
void saveWithTheAnswerLost(Program& p, const QString& number)
{
    p.proxy->cutNextCommitAnswerAndGoDown();
    p.prompter.expectInform(common::kSaveNotKnown);
    clickEntryTool(*p.window, "保存");
    if (!p.prompter.done())
        qWarning("%s", qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
}

QString stock(platform::Db& db)
{
    const platform::Rows rows = db.query("SELECT 数量, 金额 FROM 材料规格表 WHERE 编号 = 1");
    return QStringLiteral("%1/%2").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toDouble());
}

} // namespace

class LossWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A write-off entered through the pickers: the stock row proposes unit,
    // quantity and price, 3 × 2.5 gives 7.5, the save lists it and a click
    // on it brings it back to be changed.
    void entrySaveListAndEdit()
    {
        Program p;
        W& window = *p.window;
        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);   // the site, at 添加
        clickEntryTool(window, "添加");
        QCOMPARE(text(window, "CmbBS0"), QStringLiteral("一号工地"));
        QCOMPARE(text(window, "TxtBs0"), "BS" + p.t.db().serverToday().toString("yyMMdd") + "001");
        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);   // the store
        click(window, "Cmdkf");
        QCOMPARE(text(window, "CmbBS5"), QStringLiteral("一号库"));

        p.prompter.expectInform(W::kChooseCategory);
        click(window, "CmdLoad0");
        typeInList(window, "CmbBS1", "大材");
        p.prompter.expectDialog(dialogs::MaterialPickerDialog::kPlainName, pickSteel);
        click(window, "CmdLoad0");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(text(window, "CmbBS2"), QStringLiteral("钢筋"));
        QCOMPARE(text(window, "CmbBS3"), QStringLiteral("Φ12"));
        QCOMPARE(text(window, "TxtBs1"), QStringLiteral("吨"));
        QCOMPARE(text(window, "TxtBs2"), QStringLiteral("20"));
        QCOMPARE(text(window, "TxtBs3"), QStringLiteral("10"));

        p.prompter.expectInform(W::kDigitsOnly);
        typeText(window, "TxtBs2", "3x");
        QCOMPARE(text(window, "TxtBs2"), QStringLiteral("3"));
        typeText(window, "TxtBs3", "2.5");
        QTest::mouseClick(child<QLineEdit>(window, "TxtBs4"), Qt::LeftButton);
        QCOMPARE(text(window, "TxtBs4"), QStringLiteral("7.5"));
        typeInList(window, "CmbBS4", "王五");
        p.prompter.expectAsk(W::kAskPrint, false);
        clickEntryTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(stock(p.t.db()), QStringLiteral("17/192.5"));
        QCOMPARE(window.mode(), W::Mode::Idle);
        QCOMPARE(text(window, "CmbBS5"), QStringLiteral("一号库"));   // kept for the next write-off

        auto* list = child<QTableWidget>(window, "MSFBS");
        QCOMPARE(list->rowCount(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 7)).center());
        QCOMPARE(window.mode(), W::Mode::Editing);
        QCOMPARE(text(window, "TxtBs2"), QStringLiteral("3"));
        QVERIFY(!child<QPushButton>(window, "Cmdkf")->isEnabled());
        typeText(window, "TxtBs2", "2");
        QTest::mouseClick(child<QLineEdit>(window, "TxtBs4"), Qt::LeftButton);
        QCOMPARE(text(window, "TxtBs4"), QStringLiteral("5"));
        p.prompter.expectAsk(W::kAskPrint, false);
        clickEntryTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(stock(p.t.db()), QStringLiteral("18/195"));
        QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM 材料报损表").toInt(), 1);
    }

    // The number 添加 shows is a preview: another workstation's write-off
    // saved meanwhile takes it, this one is stored under the next and the
    // user is told, once.
    void numberTakenMeanwhileIsToldOnSave()
    {
        Program p;
        W& window = *p.window;
        const QString day = "BS" + p.t.db().serverToday().toString("yyMMdd");
        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
        clickEntryTool(window, "添加");
        QCOMPARE(text(window, "TxtBs0"), day + "001");
        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
        click(window, "Cmdkf");
        typeInList(window, "CmbBS1", "大材");
        p.prompter.expectDialog(dialogs::MaterialPickerDialog::kPlainName, pickSteel);
        click(window, "CmdLoad0");
        typeText(window, "TxtBs2", "3");
        QTest::mouseClick(child<QLineEdit>(window, "TxtBs4"), Qt::LeftButton);
        typeInList(window, "CmbBS4", "王五");
        QVERIFY(saveSteelLoss(p, 1));
        p.prompter.expectInform(common::kSavedUnderAnotherNumber.arg(day + "002", day + "001"));
        p.prompter.expectAsk(W::kAskPrint, false);
        clickEntryTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM 材料报损表 WHERE 编号 = ?", {day + "002"}).toInt(), 1);
    }

    // The server stops while the COMMIT of a new write-off is on its way:
    // the user is told nobody can say yet, and a second 保存 while it is
    // away writes nothing. Once it is back 保存 asks it first: the write-off
    // was stored, so it is not stored again; the user reads its number, the
    // list shows it and the entry shows that stored write-off as a save
    // leaves it, nothing of it to be typed over.
    void saveAgainAfterALostCommitAnswerStoresNothingTwice()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (LossWindowTest_pg)");
        Program p({0, 1}, 0, true);
        W& window = *p.window;
        const QString number = enterSteelLoss(p, "3");
        saveWithTheAnswerLost(p, number);
        p.prompter.expectInform(QStringLiteral("保存的单据是否已经存入") + common::kNotAskedYet);
        clickEntryTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(window.mode(), W::Mode::Adding);
        QCOMPARE(text(window, "TxtBs2"), QStringLiteral("3"));

        p.proxy->comeUp();
        p.prompter.expectInform(common::kEarlierSaveStored.arg(number));
        clickEntryTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM 材料报损表").toInt(), 1);
        QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM 材料报损表 WHERE 编号 = ?", {number}).toInt(), 1);
        QCOMPARE(stock(p.t.db()), QStringLiteral("17/170"));
        QCOMPARE(window.mode(), W::Mode::Idle);
        QCOMPARE(text(window, "TxtBs0"), number);
        QCOMPARE(child<QTableWidget>(window, "MSFBS")->rowCount(), 1);
    }

    // A save whose answer was lost stays the write-off's when the clerk
    // leaves it, by 刷新 or Esc: each asks in the save's own words (No keeps
    // the entry). Back, the window's next step (添加 a new one, or 保存 on the
    // entry kept) finds it stored and says so: the stock goes down once.
    void leavingAfterALostAnswerStoresTheLossOnce_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("刷新") << QStringLiteral("刷新");
        QTest::newRow("Esc") << QStringLiteral("退出");
    }
    void leavingAfterALostAnswerStoresTheLossOnce()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (LossWindowTest_pg)");
        QFETCH(QString, step);
        Program p({0, 1}, 0, true);
        W& window = *p.window;
        const QString number = enterSteelLoss(p, "3");
        saveWithTheAnswerLost(p, number);
        const bool refresh = step == QStringLiteral("刷新");
        const auto leave = [&] {
            if (refresh)
                clickEntryTool(window, "刷新");
            else
                QTest::keyClick(&window, Qt::Key_Escape);
            QCoreApplication::processEvents();
        };
        const QString question = common::kLeavingSaveNotKnown.arg(step);
        p.prompter.expectAsk(question, false);
        leave();
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QVERIFY(window.isVisible());
        QCOMPARE(text(window, "TxtBs2"), QStringLiteral("3"));
        p.prompter.expectAsk(question, true);
        // The list read again while the server is away says it failed.
        if (refresh)
            p.prompter.expectInform(common::kReadFailed);
        leave();
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));

        p.proxy->comeUp();
        if (refresh) {
            QCOMPARE(text(window, "TxtBs2"), QString());
            p.prompter.expectInform(common::kEarlierSaveStored.arg(number));
            p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
            clickEntryTool(window, "添加");
            QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        } else {
            QVERIFY(!window.isVisible());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QApplication::setActiveWindow(&window);
            // (The figure left as the window closed is taken as typed since:
            // asked whether to keep it, No.)
            const qsizetype from = p.prompter.transcript().size();
            p.prompter.answerEveryQuestion(false);
            clickEntryTool(window, "保存");
            const QString told = p.prompter.transcript().mid(from).join('\n');
            QVERIFY2(told.contains(common::kEarlierSaveStored.arg(number).chopped(1)), qPrintable(told));
            QCOMPARE(window.mode(), W::Mode::Idle);
            QCOMPARE(text(window, "TxtBs0"), number);
        }
        QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM 材料报损表").toInt(), 1);
        QCOMPARE(stock(p.t.db()), QStringLiteral("17/170"));
    }

    // The quantity corrected while the server was away: back, 保存 finds
    // the write-off stored and shows it; asked, the correction is put back
    // over it and the next 保存 changes that write-off, never a second one.
    // Declined, the stored write-off stays as stored, shown as a save
    // leaves it: 保存 stores nothing more.
    void correctionWhileAwayIsAChangeOfTheStoredLoss_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("shown");   // the quantity shown once asked
        QTest::addColumn<QString>("stockAfter");   // after the next 保存
        QTest::newRow("kept") << true << "4" << "16/160";
        QTest::newRow("declined") << false << "3" << "17/170";
    }
    void correctionWhileAwayIsAChangeOfTheStoredLoss()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (LossWindowTest_pg)");
        QFETCH(bool, keep);
        QFETCH(QString, shown);
        QFETCH(QString, stockAfter);
        Program p({0, 1}, 0, true);
        W& window = *p.window;
        const QString number = enterSteelLoss(p, "3");
        saveWithTheAnswerLost(p, number);
        typeText(window, "TxtBs2", "4");
        QTest::mouseClick(child<QLineEdit>(window, "TxtBs4"), Qt::LeftButton);
        QCOMPARE(text(window, "TxtBs4"), QStringLiteral("40"));

        p.proxy->comeUp();
        p.prompter.expectAsk(common::kEarlierSaveStoredKeepChange.arg(number), keep);
        clickEntryTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(window.mode(), keep ? W::Mode::Editing : W::Mode::Idle);
        QCOMPARE(text(window, "TxtBs0"), number);
        QCOMPARE(text(window, "TxtBs2"), shown);

        if (keep)
            p.prompter.expectAsk(W::kAskPrint, false);
        clickEntryTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(p.t.db().query("SELECT 编号 FROM 材料报损表").texts(), QStringList({number}));
        QCOMPARE(p.t->scalar("SELECT 数量 FROM 材料报损表").toString(), shown);
        QCOMPARE(stock(p.t.db()), stockAfter);
    }

    // A delete whose COMMIT answer was lost: 删除 again while the server is
    // away deletes nothing and says so; once it is back it is found done,
    // told as this clerk's own, and the stock is given back once.
    void deleteWhoseAnswerWasLostIsFoundDone()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (LossWindowTest_pg)");
        Program p({0, 1}, 0, true);
        QVERIFY(saveSteelLoss(p, 3));
        W& window = *p.window;
        clickEntryTool(window, "刷新");
        auto* list = child<QTableWidget>(window, "MSFBS");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 7)).center());
        const QString number = text(window, "TxtBs0");
        QCOMPARE(stock(p.t.db()), QStringLiteral("17/197"));

        p.proxy->cutNextCommitAnswerAndGoDown();
        p.prompter.expectInform(common::kWriteOutcomeUnknown);
        clickEntryTool(window, "删除");
        p.prompter.expectInform(QStringLiteral("对单据 %1 的操作是否已经生效").arg(number) + common::kNotAskedYet);
        clickEntryTool(window, "删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));

        p.proxy->comeUp();
        p.prompter.expectInform(common::kEarlierWriteDone.arg(number));
        clickEntryTool(window, "删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(window.mode(), W::Mode::Idle);
        QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM 材料报损表").toInt(), 0);
        QCOMPARE(stock(p.t.db()), QStringLiteral("20/200"));
        QCOMPARE(list->rowCount(), 0);
    }

    // The list sorted by a header: a click opens the write-off on that row,
    // and 删除 then deletes that one and no other.
    void sortedListOpensAndDeletesTheRowShown()
    {
        Program p;
        for (double quantity : {3.0, 9.0, 1.0})
            QVERIFY(saveSteelLoss(p, quantity));
        W& window = *p.window;
        clickEntryTool(window, "刷新");
        auto* list = child<QTableWidget>(window, "MSFBS");
        QCOMPARE(list->rowCount(), 3);
        const QString day = "BS" + p.t.db().serverToday().toString("yyMMdd");
        QHeaderView* header = list->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(7) + header->sectionSize(7) / 2, header->height() / 2));
        // Either way round the write-off of 3 sits in the middle, 9 has left it.
        QCOMPARE(list->item(1, 7)->text(), QStringLiteral("3"));
        const int row = list->item(0, 7)->text() == QStringLiteral("9") ? 0 : 2;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 7)).center());
        QCOMPARE(text(window, "TxtBs0"), day + "002");
        QCOMPARE(text(window, "TxtBs2"), QStringLiteral("9"));
        clickEntryTool(window, "删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QCOMPARE(p.t.db().query("SELECT 编号 FROM 材料报损表 ORDER BY 编号").texts(), QStringList({day + "001", day + "003"}));
        QCOMPARE(stock(p.t.db()), QStringLiteral("16/196"));
    }

    void amountTypedOverItsProposal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("refusal");   // empty: saved
        QTest::addColumn<QString>("shown");     // what the box holds after the typing
        QTest::newRow("the price typed again replaces the proposal") << "3.456" << false << "" << "3.456";
        QTest::newRow("a second point pasted") << "3.4563.456" << true << "报损金额不是有效的数字，请检查！"
                                               << "3.4563.456";
        QTest::newRow("a unit after it, pasted") << "3.456元" << true << "报损金额不是有效的数字，请检查！" << "3.456元";
        QTest::newRow("emptied") << "" << false << "填写项目不能为空：报损金额！" << "";
        QTest::newRow("a tenth of a cent off the product") << "3.4563" << false << "报损金额与数量×单价（3.456）不符，请检查！"
                                                           << "3.4563";
        // The comma is refused and told; the focus coming back from the
        // message proposes nothing over the figure typed.
        QTest::newRow("a comma typed") << "3,456" << false << "报损金额与数量×单价（3.456）不符，请检查！" << "3456";
    }

    // 1 kg of 5 written off at 3.456: a click into 报损金额 proposes 3.46
    // (money, to the fen) selected, so the price typed again replaces it;
    // the loss keeps 3.46 and the stock 4 kg worth 13.82. What is no number
    // as a whole, an empty amount and
    // an amount off the product are refused naming 报损金额, which takes the
    // focus, and nothing is stored.
    void amountTypedOverItsProposal()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        Program p;
        p.t->exec("UPDATE 材料规格表 SET 数量 = 5, 金额 = 17.28, 单位平均价格 = 3.456 WHERE 编号 = 1");
        W& window = *p.window;
        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
        clickEntryTool(window, "添加");
        p.prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstRow);
        click(window, "Cmdkf");
        typeInList(window, "CmbBS1", "大材");
        p.prompter.expectDialog(dialogs::MaterialPickerDialog::kPlainName, pickSteel);
        click(window, "CmdLoad0");
        QCOMPARE(text(window, "TxtBs3"), QStringLiteral("3.456"));
        typeText(window, "TxtBs2", "1");
        typeInList(window, "CmbBS4", "王五");

        auto* amount = child<QLineEdit>(window, "TxtBs4");
        QTest::mouseClick(amount, Qt::LeftButton, {}, QPoint(amount->width() - 4, amount->height() / 2));
        QCOMPARE(amount->text(), QStringLiteral("3.46"));
        QCOMPARE(amount->selectedText(), QStringLiteral("3.46"));
        if (typed.isEmpty()) {
            QTest::keyClick(amount, Qt::Key_Backspace);
        } else if (pasted) {
            QApplication::clipboard()->setText(typed);
            QTest::keyClick(amount, Qt::Key_V, Qt::ControlModifier);
        } else {
            if (typed != shown)
                p.prompter.expectInform(W::kDigitsOnly);
            QTest::keyClicks(amount, typed);
        }
        if (typed != shown) {
            // As a message box takes the focus and gives it back.
            QWidget message;
            message.show();
            QApplication::setActiveWindow(&message);
            message.hide();
            QApplication::setActiveWindow(&window);
            QCoreApplication::processEvents();
        }
        QApplication::setActiveWindow(&window);
        QCOMPARE(amount->text(), shown);
        if (refusal.isEmpty())
            p.prompter.expectAsk(W::kAskPrint, false);
        else
            p.prompter.expectInform(refusal);
        clickEntryTool(window, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        if (refusal.isEmpty()) {
            QCOMPARE(stock(p.t.db()), QStringLiteral("4/13.82"));
            QCOMPARE(p.t->scalar("SELECT 金额 FROM 材料报损表").toDouble(), 3.46);
            return;
        }
        QCOMPARE(QApplication::focusWidget(), amount);
        QCOMPARE(stock(p.t.db()), QStringLiteral("5/17.28"));
        QCOMPARE(p.t->scalar("SELECT COUNT(*) FROM 材料报损表").toInt(), 0);
        QCOMPARE(window.mode(), W::Mode::Adding);
    }

    void escAsksWhileTheEntryHoldsInput_data()
    {
        QTest::addColumn<bool>("sitePicked");
        QTest::addColumn<QString>("typed");
        QTest::newRow("quantity typed") << true << "3";
        QTest::newRow("site picked") << true << "";
        QTest::newRow("nothing picked or typed") << false << "";
    }

    // Esc asks, as in every document window, once the user has entered
    // something in a new write-off, the site he ticked in the picker 添加
    // opens included; a new one left as started closes.
    void escAsksWhileTheEntryHoldsInput()
    {
        QFETCH(bool, sitePicked);
        QFETCH(QString, typed);
        Program p;
        W& window = *p.window;
        p.prompter.expectDialog(dialogs::CheckListDialog::kName,
                                sitePicked ? std::function<int(QDialog&)>(tickFirstRow)
                                           : [](QDialog&) { return int(QDialog::Rejected); });
        clickEntryTool(window, "添加");
        auto* quantity = child<QLineEdit>(window, "TxtBs2");
        if (!typed.isEmpty())
            typeText(window, "TxtBs2", typed);
        if (sitePicked) {
            p.prompter.expectAsk(common::DocumentWindow::kAskDiscard, false);
            QTest::keyClick(quantity, Qt::Key_Escape);
            QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
            QVERIFY(window.isVisible());
            QCOMPARE(quantity->text(), typed);
            p.prompter.expectAsk(common::DocumentWindow::kAskDiscard, true);
        }
        QTest::keyClick(quantity, Qt::Key_Escape);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QVERIFY(!window.isVisible());
    }

    // A stored write-off opened from the list and only its date moved in
    // the calendar box is unsaved: Esc asks, and No keeps the new date.
    void escAsksWhenAStoredWriteOffsDateIsMoved()
    {
        Program p;
        QVERIFY(saveSteelLoss(p, 2));
        W& window = *p.window;
        clickEntryTool(window, "刷新");
        auto* list = child<QTableWidget>(window, "MSFBS");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 7)).center());
        QCOMPARE(window.mode(), W::Mode::Editing);
        auto* date = child<QDateEdit>(window, "DTPBS");
        QCOMPARE(date->date(), QDate(2024, 3, 15));
        QVERIFY(window.isVisible());
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClick(date, Qt::Key_Up);
        QVERIFY(date->date() != QDate(2024, 3, 15));
        const QDate moved = date->date();

        p.prompter.expectAsk(common::DocumentWindow::kAskDiscard, false);
        QTest::keyClick(date, Qt::Key_Escape);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
        QVERIFY(window.isVisible());
        QCOMPARE(date->date(), moved);
    }

    void pagePermissions_data()
    {
        QTest::addColumn<int>("granted");
        QTest::addColumn<QString>("other");

        QTest::newRow("entry page only") << 0 << "材料报损查询";
        QTest::newRow("query page only") << 1 << "材料报损登记";
    }

    // The page the user's functions do not grant stays shut, by its tab and
    // by the tree.
    void pagePermissions()
    {
        QFETCH(int, granted);
        QFETCH(QString, other);
        Program p({granted}, granted);
        auto* tabs = child<QTabWidget>(*p.window, "SSTab1");
        QCOMPARE(tabs->currentIndex(), granted);
        QVERIFY(!tabs->isTabEnabled(1 - granted));
        auto* tree = child<QTreeWidget>(*p.window, "Tree");
        QTreeWidgetItem* node = tree->findItems(other, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        QVERIFY(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        QCOMPARE(tabs->currentIndex(), granted);
    }
};

QUARROW_TEST(LossWindowTest)
#include "loss_window_test.moc"
