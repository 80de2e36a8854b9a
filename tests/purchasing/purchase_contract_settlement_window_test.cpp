/*
 * Drives the purchase contract settlement window with real clicks and keystrokes and checks the
 * result on its widgets, in the database and in the printed PDF. The tests build an Opened, which
 * fills a fresh test database with one supplier, contract, deliveries and payment and opens the
 * window by its registered name. Dialogs and messages are scripted on its prompter before the
 * click that raises them, since they are answered inside that click. Some tests act through a
 * PurchaseContractSettlementStore on the direct connection, to change what is stored while the
 * window still shows the earlier state.
 */
#include "purchasing/purchase_contract_settlement_window.h"

#include "dialogs/pick_list_dialog.h"
#include "pg_proxy.h"
#include "report_output.h"
#include "review/review_centre_window.h"
#include "review/review_window.h"
#include "scripted_prompter.h"
#include "../suppliers/supplier_fixtures.h"
#include "purchasing/purchasing_windows.h"
#include "suppliers/supplier_windows.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using platform::Db;
using W = purchasing::PurchaseContractSettlementWindow;
namespace fx = supplier_fixtures;

namespace {

const QString kWho = QStringLiteral("宏达");
// The negative-settlement data below spells this number out inside an expected message, so the two
// must change together.
const QString kContract = QStringLiteral("GXHT240301001");

// One bulk line: 10 at 100 received and 5 at 60 delivered straight; 40 paid.
void setUp(Db& db)
{
    fx::addSupplier(db, 1, kWho, QStringLiteral("10000"));
    // State 1, level 0 and settlement flag 0 make the contract effective and still open. No total
    // is stored on it, so the 200 the window shows as contract amount comes from the line below,
    // 20 at 10.
    db.exec(QStringLiteral("INSERT INTO 供销合同表(编号, 乙方, 工地名称, 状态, 级别, 结算标志) VALUES (?, ?, ?, 1, 0, 0)"),
            {kContract, kWho, fx::kSite});
    db.exec(QStringLiteral("INSERT INTO 供销合同明细表(合同编号, 材料类别, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) "
                           "VALUES (?, '大材', '钢筋', 'Φ12', '吨', 20, 10, 200)"),
            {kContract});
    // Both deliveries name the contract and are marked 未付, which is what makes them count:
    // together 15 for 160. Both tuples deduce to the same type, which the braced list of the loop
    // needs. The table name is pasted in by arg() because a placeholder can bind values but not
    // identifiers.
    for (const auto& [table, quantity, amount] : {std::tuple{"材料入库表", 10, 100}, std::tuple{"大材直进直出表", 5, 60}})
        db.exec(QStringLiteral("INSERT INTO %1(编号, 日期, 姓名, 品名, 规格, 总量, 金额, 付款标志, 工地名称, 合同编号, 状态, 级别) "
                               "VALUES ('X', '2024-03-02', ?, '钢筋', 'Φ12', ?, ?, '未付', ?, ?, 1, 0)")
                    .arg(QString::fromUtf8(table)),
                {kWho, quantity, amount, fx::kSite, kContract});
    // This payment names the contract too, so 160 delivered less 40 paid leaves 120 to settle.
    fx::addPayment(db, QStringLiteral("FK240305001"), kWho, 40, fx::kSite, 0, kContract);
}

// Answers the supplier pick list as a script for the prompter: selects the first row, presses the
// button and hands back the dialog's own result. The cast is unchecked, so register it for
// PickListDialog::kName alone.
int chooseFirstRow(QDialog& dialog)
{
    // Shown without exec(), so the call returns at once and the view is laid out; visualRect()
    // below needs that to give a place that can be clicked.
    dialog.show();
    auto& list = static_cast<dialogs::PickListDialog&>(dialog);
    QTableView* grid = list.grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("cmd1")), Qt::LeftButton);
    return list.result();
}

// 结算查询 lists everything; a double-click on the first row picks it.
int pickFirstSettlement(QDialog& query)
{
    query.show();
    // A failure in here cannot use QVERIFY, which returns no value. Rejected is returned instead,
    // so nothing is picked and the caller's next check on the window fails.
    if (!QTest::qWaitForWindowExposed(&query))
        return QDialog::Rejected;
    // The list is filled by this search; the events are processed afterwards so that its rows
    // stand before they are counted.
    driving::clickTool(query, "查询");
    QCoreApplication::processEvents();
    auto* list = query.findChild<QTableWidget*>(QStringLiteral("MSF"));
    if (!list || list->rowCount() == 0)
        return QDialog::Rejected;
    const QPoint row = list->visualItemRect(list->item(0, 1)).center();
    // A Qt item view takes a double-click only on the item that was pressed just before, so a
    // plain click on the same row goes first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    // Set by the double-click if it accepted the dialog; a QDialog that nothing closed still reads
    // Rejected.
    return query.result();
}

// The settlement of the set-up contract as the window shows it.
purchasing::PurchaseContractSettlement settledAsShown()
{
    purchasing::PurchaseContractSettlement s;
    s.supplier = kWho;
    s.contract = kContract;
    s.actual = QStringLiteral("160");
    s.paid = QStringLiteral("40");
    s.amount = QStringLiteral("120");
    s.paidFlag = QStringLiteral("未付");
    s.settledOn = QStringLiteral("2024-04-05");
    return s;
}

// How the window's workstation reaches the database: straight, or through
// the proxy that loses a COMMIT's answer when told (on PostgreSQL).
enum class OpenedLink { Direct, ThroughProxy };

// The window as the menu row 供销(采购)合同结算管理 opens it: by its name.
struct Opened {
    // Builds the whole workstation in a fixed order: the optional proxy and its connection, the
    // data, the registered window names and last the window, which is already shown and active
    // when a test begins.
    explicit Opened(OpenedLink link = OpenedLink::Direct)
        : proxy(link == OpenedLink::ThroughProxy ? std::make_unique<PgProxy>(t.target().port) : nullptr)
        , through(proxy ? std::make_unique<Db>(proxy->target(t.target())) : nullptr)
    {
        // Without this connection the window would have no database to work on, so qFatal ends the
        // run here with the reason instead of letting later checks fail obscurely.
        if (through && !through->open())
            qFatal("no connection through the proxy: %s", qPrintable(through->lastError()));
        // Written over the direct connection even when a proxy is used, so the set-up does not
        // pass through the link whose commits a test may cut.
        setUp(t.db());
        // create() finds a window by name, so both sets of names are registered before it is
        // called.
        suppliers::registerSupplierWindows(registry);
        purchasing::registerPurchasingWindows(registry);
        window.reset(registry.create(names::window::kPurchaseContractSettlements, context, {}));
        window->show();
        // Only a warning: the constructor carries on, and a window that never appeared shows up in
        // the checks of the test itself.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        // Key events need an active window. A scripted dialog can take the activation away, which
        // is why tests repeat this call after picking a supplier.
        QApplication::setActiveWindow(window.get());
    }
    QString text(const char* name) { return driving::text(*window, name); }
    // Finds the action by object name, which on this toolbar equals the caption. A caption that
    // does not exist gives null, and on() would then dereference it, so spell captions exactly.
    QAction* action(const char* caption) const
    {
        return window->findChild<QToolBar*>(QStringLiteral("TobarFK"))->findChild<QAction*>(QString::fromUtf8(caption));
    }
    bool on(const char* caption) const { return action(caption)->isEnabled(); }
    // Clicks the button itself instead of triggering the action, so a disabled button ignores it
    // just as it would a clerk. Dialogs raised by the click are answered before mouseClick
    // returns; script them beforehand.
    void press(const char* caption)
    {
        QTest::mouseClick(window->findChild<QToolBar*>(QStringLiteral("TobarFK"))->widgetForAction(action(caption)),
                          Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Replaces the amount by keystrokes, so the window reacts as it does to typing. The Delete
    // matters for an empty amount: keyClicks with no text sends nothing, and the old figure would
    // stay.
    void typeAmount(const QString& amount)
    {
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("TxtFK4"));
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, amount);
    }

    // The order of these members is a rule: they are initialised from top to bottom, and the proxy
    // needs the test database's port, the second connection needs the proxy, and the context needs
    // the session, connection and prompter. Destruction runs backwards, so the window goes first,
    // while what it works with still exists.
    TestDb t;
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<Db> through;
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    // With a proxy the window works over `through`, while tests keep reading and writing by
    // t.db(). They can therefore look at the database even when the window's link is down.
    app::WindowContext context{session, through ? *through : t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
};

} // namespace

class PurchaseContractSettlementWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 添加 picks the supplier, choosing the contract fills its lines and
    // amounts; 结算 settles it and prints the sheet naming the user; 查找
    // shows it again with its stored figures, and its maker deletes it.
    void settleFindAndDeleteByKeysAndClicks()
    {
        Opened o;
        const ProgramShare share;
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("Gysjs.pdf"));
        // Sends the print to a file so that the test can read the sheet's text back. The cast
        // relies on the registry creating this very class for the name.
        static_cast<W*>(o.window.get())->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        // Before an entry or a found settlement there is nothing to settle or delete, so searching
        // is open and those two are not.
        QVERIFY(!o.on("删除") && !o.on("结算") && o.on("查找"));
        QVERIFY(!o.window->findChild<QGroupBox*>(QStringLiteral("FrmSh"))->isVisible());
        // The empty grid is padded to 49 blank rows; a row count therefore says nothing about how
        // many lines a contract has.
        QCOMPARE(o.window->findChild<QTableWidget*>(QStringLiteral("MSH"))->rowCount(), 49);

        o.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstRow);
        o.press("添加");
        // Checked after a scripted press to prove that the expected dialogs really came; pending()
        // names what is still waiting if they did not.
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QApplication::setActiveWindow(o.window.get());
        QCOMPARE(o.text("CmbFK0"), kWho);
        QCOMPARE(o.text("TxtFK9"), QStringLiteral("张三"));
        QVERIFY(o.text("TxtFK0").startsWith(QStringLiteral("GJS")));
        QCOMPARE(o.text("CmbFK3"), QStringLiteral("未付"));
        QVERIFY(!o.window->findChild<QComboBox*>(QStringLiteral("CmbFK4"))->isEnabled());
        // While an entry is open 查找 is closed, so a found settlement cannot replace the one being
        // typed.
        QVERIFY(o.on("结算") && !o.on("查找"));

        // Choosing the contract joins both deliveries in one row: 10 + 5 = 15 and 100 + 60 = 160,
        // whose unit price 160 / 15 = 10.666… is shown as 10.67. The amount due is 160 - 40 = 120.
        driving::chooseInList(*o.window, "CmbFK1", kContract);
        QCOMPARE(o.text("CmbFK2"), fx::kSite);
        auto* grid = o.window->findChild<QTableWidget*>(QStringLiteral("MSH"));
        QCOMPARE(driving::cell(grid, 0, 9), QStringLiteral("15"));
        QCOMPARE(driving::cell(grid, 0, 10), QStringLiteral("10.67"));
        QCOMPARE(driving::cell(grid, 0, 11), QStringLiteral("160"));
        QCOMPARE(o.text("TxtFK1"), QStringLiteral("200"));
        QCOMPARE(o.text("TxtFK2"), QStringLiteral("160"));
        QCOMPARE(o.text("TxtFK3"), QStringLiteral("40"));
        QCOMPARE(o.text("TxtFK4"), QStringLiteral("120"));
        QVERIFY(o.text("TxtFK5").endsWith(QStringLiteral("元整")));

        // Answered in this order: the settlement is confirmed first, the offer to print comes
        // after it.
        o.prompter.expectAsk(W::kConfirmSettle, true).expectAsk(W::kAskPrint, true);
        o.press("结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        // Read from the table, which holds one settlement here, because the window has already
        // emptied its number field.
        const QString number = o.t->scalar(QStringLiteral("SELECT 编号 FROM 供应商结算表")).toString();
        QVERIFY(number.startsWith(QStringLiteral("GJS")));
        // Settling turns the contract's flag from 0 to 1; the delete at the end must turn it back.
        QCOMPARE(o.t->scalar(QStringLiteral("SELECT 结算标志 FROM 供销合同表")).toInt(), 1);
        const QString sheet = pdfText(pdf);
        QVERIFY2(sheet.contains(number) && sheet.contains(QStringLiteral("打印人：张三")), qPrintable(sheet));
        QCOMPARE(o.text("TxtFK0"), QString());
        // Settled, nothing is left unsaved: leaving asks nothing.
        QVERIFY(driving::leavesAtOnce(*o.window));
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));

        o.prompter.expectDialog(names::window::kSettlementQuery, pickFirstSettlement);
        o.press("查找");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(o.text("TxtFK0"), number);
        QCOMPARE(o.text("CmbFK1"), kContract);
        QCOMPARE(o.text("TxtFK4"), QStringLiteral("120"));
        QCOMPARE(driving::cell(grid, 0, 10), QStringLiteral("10.67"));
        // The review box, hidden when the window opened, appears now that a stored settlement is
        // shown.
        QVERIFY(o.window->findChild<QGroupBox*>(QStringLiteral("FrmSh"))->isVisible());
        QVERIFY(o.on("删除") && o.on("打印"));
        QVERIFY(driving::leavesAtOnce(*o.window));
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));

        // A delete asks twice, and both questions have to be answered yes before anything is
        // removed.
        o.prompter.expectAsk(W::kConfirmDelete, true).expectAsk(W::kConfirmDeleteAgain, true);
        o.press("删除");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(o.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
        QCOMPARE(o.t->scalar(QStringLiteral("SELECT 结算标志 FROM 供销合同表")).toInt(), 0);
        // The one receipt from setUp() reads 未付 after the delete, so its 100 can count in a later
        // settlement of the contract.
        QCOMPARE(o.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表 WHERE 付款标志 = '未付'")).toInt(), 1);
    }

    // A delete whose answer was lost while the server went away: back, the
    // next 删除 finds it done, the clerk's own, and asks nothing more; the
    // contract is open again.
    void deleteWhoseAnswerWasLostIsFoundDone()
    {
        // Checked before Opened is built, because the proxy stands in front of a server port.
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (PurchaseContractSettlementWindowTest_pg)");
        Opened o(OpenedLink::ThroughProxy);
        // Settled over the direct connection, so this commit does not pass through the proxy that
        // is to cut a later one.
        QVERIFY(purchasing::PurchaseContractSettlementStore(o.t.db(), o.session).settle(settledAsShown()).saved());
        const QString number = o.t->scalar(QStringLiteral("SELECT 编号 FROM 供应商结算表")).toString();
        o.prompter.expectDialog(names::window::kSettlementQuery, pickFirstSettlement);
        o.press("查找");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(o.text("TxtFK0"), number);

        // Armed only after the search, right before the delete, so that the commit whose answer is
        // lost is the delete's own.
        o.proxy->cutNextCommitAnswerAndGoDown();
        o.prompter.expectAsk(W::kConfirmDelete, true).expectAsk(W::kConfirmDeleteAgain, true);
        // The window cannot tell whether the server carried out the commit, so it must say the
        // outcome is unknown and claim neither success nor failure.
        o.prompter.expectInform(common::kWriteOutcomeUnknown);
        o.press("删除");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'/')));
        // The proxy has to be up again before the second press, which must ask the database what
        // became of the first.
        o.proxy->comeUp();
        // No question is scripted this time: the window reports the earlier delete as done, with
        // the settlement's number, instead of starting another.
        o.prompter.expectInform(common::kEarlierWriteDone.arg(number));
        o.press("删除");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'/')));
        QCOMPARE(o.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
        QCOMPARE(o.t->scalar(QStringLiteral("SELECT 结算标志 FROM 供销合同表")).toInt(), 0);
        QCOMPARE(o.text("TxtFK0"), QString());
    }

    // 打印 prints the shown settlement only: nothing after 重置 or with
    // nothing found, and a settlement whose review was undone since it was
    // shown is read again and refused, its sheet not printed.
    void printNeedsAnEffectiveShownSettlement()
    {
        Opened o;
        const ProgramShare share;
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("Gysjs.pdf"));
        static_cast<W*>(o.window.get())->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        // The site's level goes in before settle(), so that the settlement waits for one review
        // instead of being effective at once.
        o.t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供销(采购)合同结算', 1)"),
                  {fx::kSite});
        // Works on the same database behind the window's back, as another workstation would: the
        // window is not told of the decisions made here.
        purchasing::PurchaseContractSettlementStore store(o.t.db(), o.session);
        const QString number = store.settle(settledAsShown()).number;
        QVERIFY(store.decide(number, 1, review::ReviewDecision::Pass).ok);

        o.prompter.expectInform(W::kNothingToPrint);
        o.press("打印");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));

        o.prompter.expectDialog(names::window::kSettlementQuery, pickFirstSettlement);
        o.press("查找");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QVERIFY(o.on("打印"));
        // Undone while the window still shows the settlement as passed, with 打印 enabled. The
        // refusal that follows can come only from reading the stored state again.
        QVERIFY(store.decide(number, 1, review::ReviewDecision::Undo).ok);
        o.prompter.expectInform(W::kAwaitReview);
        o.press("打印");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QVERIFY(!QFile::exists(pdf));

        // Passed again, the same shown settlement prints without a new search and without a
        // message.
        QVERIFY(store.decide(number, 1, review::ReviewDecision::Pass).ok);
        o.press("打印");
        QVERIFY(QFile::exists(pdf));
        // Removed so that the last check proves 重置 stopped the print; the file left from before
        // would make it fail.
        QFile::remove(pdf);
        o.press("重置");
        o.prompter.expectInform(W::kNothingToPrint);
        o.press("打印");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QVERIFY(!QFile::exists(pdf));
    }

    // The sheet is read again at 打印: a read that fails (the settlements'
    // table gone since it was shown) says "打印数据出错！" and prints nothing.
    void sheetThatCannotBeReadSaysSo()
    {
        Opened o;
        const ProgramShare share;
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("Gysjs.pdf"));
        static_cast<W*>(o.window.get())->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        // No review level is set for the site in this test, so review does not stand in the way of
        // printing and the failed read is what remains.
        purchasing::PurchaseContractSettlementStore store(o.t.db(), o.session);
        QVERIFY(!store.settle(settledAsShown()).number.isEmpty());
        o.prompter.expectDialog(names::window::kSettlementQuery, pickFirstSettlement);
        o.press("查找");
        QVERIFY(o.on("打印"));
        // Renaming the table makes the next read of it fail while the connection itself stays
        // good.
        o.t->exec(QStringLiteral("ALTER TABLE 供应商结算表 RENAME TO 已移走"));
        o.prompter.expectInform(QStringLiteral("打印数据出错！"));
        o.press("打印");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QVERIFY(!QFile::exists(pdf));
    }

    // A settlement its reviewer rejected goes back to its maker: the review
    // centre's row lists it in 结算查询, and picking it there shows it in the
    // settlement window.
    void aRejectedSettlementReopensInTheWindow()
    {
        Opened o;
        o.t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供销(采购)合同结算', 1)"),
                  {fx::kSite});
        purchasing::PurchaseContractSettlementStore store(o.t.db(), o.session);
        const QString number = store.settle(settledAsShown()).number;
        QVERIFY(store.decide(number, 1, review::ReviewDecision::Reject, QStringLiteral("重算")).ok);

        // The centre opens windows through this callback. It uses the same registry and context as
        // the window and passes the caller code on in the profile, so the opened window knows
        // where it was called from. The callback holds `o` by reference, and `o` was built first,
        // so it outlives the centre.
        review::ReviewCentreWindow centre(o.context, {}, [&o](const QString& name, int code) {
            app::WindowProfile profile;
            profile.callerCode = code;
            return qobject_cast<QDialog*>(o.registry.create(name, o.context, profile));
        });
        // The row is looked up by its text in column 2, not by position; -1 stays if none matches
        // and fails the check before dispatchRow() could use it.
        int row = -1;
        for (int r = 0; r < centre.grid()->rowCount(); ++r)
            if (centre.grid()->item(r, 2)->text() == QStringLiteral("供销(采购)合同结算审核未通过"))
                row = r;
        QVERIFY(row >= 0);
        QString shown;
        QString reviewState;
        // Unlike pickFirstSettlement(), this never presses 查询: called from the centre, the query
        // must come up already holding exactly the one rejected settlement. The int(...) casts
        // give the lambda's returns one type, as result() is an int.
        o.prompter.expectDialog(names::window::kSettlementQuery, [](QDialog& query) {
            query.show();
            if (!QTest::qWaitForWindowExposed(&query))
                return int(QDialog::Rejected);
            auto* list = query.findChild<QTableWidget*>(QStringLiteral("MSF"));
            if (!list || list->rowCount() != 1)
                return int(QDialog::Rejected);
            const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
            return query.result();
        });
        // The settlement window comes second, as a dialog opened from the pick. Its texts are
        // copied out here, because the window need not exist once the handler has returned.
        o.prompter.expectDialog(names::window::kPurchaseContractSettlements, [&](QDialog& window) {
            shown = driving::text(window, "TxtFK0");
            reviewState = driving::text(window, "TxtSh0");
            return int(QDialog::Rejected);
        });
        // Both scripted dialogs are answered inside this call, so the copied texts are ready when
        // it returns.
        centre.dispatchRow(row);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(shown, number);
        QCOMPARE(reviewState, QStringLiteral("未通过"));
    }

    // Both review levels open by their names; a pass at each level makes a
    // two-level settlement effective, and the settlement window then prints it.
    void bothReviewLevelsPassBySettlementWindows()
    {
        Opened o;
        o.t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供销(采购)合同结算', 2)"),
                  {fx::kSite});
        purchasing::PurchaseContractSettlementStore store(o.t.db(), o.session);
        const QString number = store.settle(settledAsShown()).number;
        QVERIFY(!number.isEmpty());
        // The order is part of the test: the first level passes before the second level's window
        // is opened. Each window lives for one round, so the second reads the lists afresh.
        for (const QString& name : {names::window::kPurchaseContractSettlementReview1,
                                    names::window::kPurchaseContractSettlementReview2}) {
            std::unique_ptr<QWidget> window(o.registry.create(name, o.context, {}));
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QApplication::setActiveWindow(window.get());
            auto* pending = window->findChild<QTableWidget*>(QStringLiteral("MSF0"));
            QCOMPARE(pending->rowCount(), 1);
            // Selecting the waiting row loads the settlement into the fields and lines checked
            // below.
            QTest::mouseClick(pending->viewport(), Qt::LeftButton, {}, pending->visualItemRect(pending->item(0, 1)).center());
            QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("TxtFK0"))->text(), number);
            // The contract's lines with the figures the settlement stored.
            auto* lines = window->findChild<QTableWidget*>(QStringLiteral("MSH"));
            // The review grid holds just the contract's one line, without the blank rows that pad
            // the settlement window's grid.
            QCOMPARE(lines->rowCount(), 1);
            QCOMPARE(driving::cell(lines, 0, 3), QStringLiteral("钢筋"));
            // Columns 8 to 11 hold the contract amount 200, then the delivered 15 at 10.67 for
            // 160.
            QCOMPARE(driving::cell(lines, 0, 8), QStringLiteral("200"));
            QCOMPARE(driving::cell(lines, 0, 9), QStringLiteral("15"));
            QCOMPARE(driving::cell(lines, 0, 10), QStringLiteral("10.67"));
            QCOMPARE(driving::cell(lines, 0, 11), QStringLiteral("160"));
            QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("TxtFK1"))->text(), QStringLiteral("200"));
            QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("TxtFK5"))->text(), QStringLiteral("壹佰贰拾元整"));
            QLineEdit* decision = window->findChild<QComboBox*>(QStringLiteral("CmbSh"))->lineEdit();
            // The text is selected first so that the typed decision replaces what stands in the
            // box instead of joining it.
            decision->selectAll();
            typeCommitted(decision, QStringLiteral("通过"));
            auto* bar = window->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
            o.prompter.expectInform(review::kReviewed);
            QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QStringLiteral("审核"))), Qt::LeftButton);
            // The pass moves the settlement from the waiting list to the reviewed one: 1 and 0
            // rows become 0 and 1.
            QCOMPARE(pending->rowCount(), 0);
            QCOMPARE(window->findChild<QTableWidget*>(QStringLiteral("MSF1"))->rowCount(), 1);
        }
        // State 1 is checked after both rounds, since a two-level settlement becomes effective
        // with its second pass.
        QCOMPARE(o.t->scalar(QStringLiteral("SELECT 状态 FROM 供应商结算表")).toInt(), 1);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    }

    // The review's two detail buttons print what the settlement paid for:
    // the contract's deliveries and its payments.
    void reviewPrintsTheContractsDetails_data()
    {
        // Each row pairs a button with a text its sheet must contain: the material's name for the
        // deliveries, the payment's number for the payments.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shows");
        QTest::newRow("入库明细") << "CmdJS1" << "钢筋";
        QTest::newRow("付款明细") << "CmdJS0" << "FK240305001";
    }
    void reviewPrintsTheContractsDetails()
    {
        QFETCH(QString, button);
        QFETCH(QString, shows);
        Opened o;
        const ProgramShare share;
        QTemporaryDir folder;
        // With level 1 the settlement stays waiting, so the first review window has a row to
        // select.
        o.t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供销(采购)合同结算', 1)"),
                  {fx::kSite});
        purchasing::PurchaseContractSettlementStore store(o.t.db(), o.session);
        const QString number = store.settle(settledAsShown()).number;
        QVERIFY(!number.isEmpty());
        std::unique_ptr<QWidget> window(o.registry.create(names::window::kPurchaseContractSettlementReview1, o.context, {}));
        const QString pdf = folder.filePath(QStringLiteral("detail.pdf"));
        static_cast<review::ReviewWindow*>(window.get())->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* pending = window->findChild<QTableWidget*>(QStringLiteral("MSF0"));
        // The row must be selected before a detail button is pressed; the details printed are
        // those of the contract it shows.
        QTest::mouseClick(pending->viewport(), Qt::LeftButton, {}, pending->visualItemRect(pending->item(0, 1)).center());
        QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY2(pdfText(pdf).contains(shows), qPrintable(pdfText(pdf)));
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    }

    // Each contract choice shows its own lines only: after a contract
    // without lines the grid holds nothing of the one chosen before.
    void eachChoiceShowsOnlyItsOwnLines()
    {
        Opened o;
        // A second contract of the same supplier, effective and open like the first but with no
        // lines, so both are offered in the list.
        const QString bare = QStringLiteral("GXHT240301002");
        o.t->exec(QStringLiteral("INSERT INTO 供销合同表(编号, 乙方, 工地名称, 状态, 级别, 结算标志) VALUES (?, ?, ?, 1, 0, 0)"),
                  {bare, kWho, fx::kSite});
        o.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstRow);
        o.press("添加");
        QApplication::setActiveWindow(o.window.get());
        auto* grid = o.window->findChild<QTableWidget*>(QStringLiteral("MSH"));
        driving::chooseInList(*o.window, "CmbFK1", kContract);
        QCOMPARE(driving::cell(grid, 0, 3), QStringLiteral("钢筋"));
        o.prompter.expectInform(purchasing::PurchaseContractSettlementStore::kNoLines);
        driving::chooseInList(*o.window, "CmbFK1", bare);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(driving::cell(grid, 0, 3), QString());
        // Clearing keeps the 49 blank rows, so the grid looks as it did before a choice.
        QCOMPARE(grid->rowCount(), 49);
        QCOMPARE(o.text("TxtFK1"), QStringLiteral("0"));
        QCOMPARE(o.text("TxtFK2"), QStringLiteral("0"));
    }

    // A settlement below zero says why before it is booked: nothing
    // delivered against the contract, or more paid than delivered.
    void negativeSettlementSaysWhy_data()
    {
        QTest::addColumn<QString>("deliveries");
        QTest::addColumn<double>("paidMore");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("why");
        // With the deliveries marked 已付 none of them counts, so the amount is 0 - 40 = -40. The
        // contract number in the text is kContract.
        QTest::newRow("nothing delivered") << "已付" << 0.0 << "-40"
                                           << "结算金额-40为负数：没有未付款的入库单或直进直出单指明合同GXHT240301001";
        // The extra payment brings the paid sum to 40 + 200 = 240 against 160 delivered: 160 - 240
        // = -80.
        QTest::newRow("paid beyond") << "未付" << 200.0 << "-80"
                                     << "已付款金额(包括预付)240大于实际到货总金额160";
    }
    void negativeSettlementSaysWhy()
    {
        QFETCH(QString, deliveries);
        QFETCH(double, paidMore);
        QFETCH(QString, amount);
        QFETCH(QString, why);
        Opened o;
        // Done before the window reads the contract. The value 未付 leaves the rows as setUp() wrote
        // them, so the second case differs by its payment only.
        for (const char* table : {"材料入库表", "大材直进直出表"})
            o.t->exec(QStringLiteral("UPDATE %1 SET 付款标志 = ?").arg(QString::fromUtf8(table)), {deliveries});
        if (paidMore != 0)
            fx::addPayment(o.t.db(), QStringLiteral("FK240305002"), kWho, paidMore, fx::kSite, 0, kContract);
        o.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstRow);
        o.press("添加");
        QApplication::setActiveWindow(o.window.get());
        driving::chooseInList(*o.window, "CmbFK1", kContract);
        QCOMPARE(o.text("TxtFK4"), amount);
        // The reason comes as a question, and it is answered no: the settlement must then not be
        // booked, which the zero count confirms.
        o.prompter.expectAsk(why, false);
        o.press("结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(o.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
    }

    // The fields take typing only from 添加 until the entry ends: as the
    // window opens and after 重置 nothing typed could be settled.
    void fieldsOpenOnlyWhileAnEntryIs()
    {
        Opened o;
        auto* fields = o.window->findChild<QWidget*>(QStringLiteral("Picture1"));
        QVERIFY(!fields->isEnabled());
        // The pick list is dismissed on purpose: 添加 opens the entry even without a supplier.
        o.prompter.expectDialog(dialogs::PickListDialog::kName, [](QDialog&) { return int(QDialog::Rejected); });
        o.press("添加");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QVERIFY(fields->isEnabled());
        o.press("重置");
        QVERIFY(!fields->isEnabled());
    }

    // Whatever the amount reads: 0 (or no number) opens the payment
    // fields as "已付", any other amount locks them empty as "未付". An
    // amount that cannot be read (none typed, no number) leaves "元整"
    // alone in 大写, without a message; 0 reads 零.
    void amountRule_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("capitals");
        // 0 and 0.00 are the same amount and read 零元整; the empty and unreadable ones below also
        // open the payment fields but give 元整 alone.
        QTest::newRow("0") << "0" << "已付" << true << "零元整";
        QTest::newRow("0.00") << "0.00" << "已付" << true << "零元整";
        QTest::newRow("empty") << "" << "已付" << true << "元整";
        QTest::newRow("abc") << "abc" << "已付" << true << "元整";
        QTest::newRow("-50") << "-50" << "未付" << false << "负伍拾元整";
        QTest::newRow("120") << "120" << "未付" << false << "壹佰贰拾元整";
    }
    void amountRule()
    {
        QFETCH(QString, amount);
        QFETCH(QString, state);
        QFETCH(bool, open);
        QFETCH(QString, capitals);
        Opened o;
        o.prompter.expectDialog(dialogs::PickListDialog::kName, [](QDialog&) { return int(QDialog::Rejected); });
        o.press("添加");
        QApplication::setActiveWindow(o.window.get());
        // The payment fields open at 0, which lets 支票 be chosen. The amount under test then has
        // something to keep or to clear: 120 empties the box, 0.00 leaves 支票 in it.
        o.typeAmount(QStringLiteral("0"));
        driving::chooseInList(*o.window, "CmbFK4", QStringLiteral("支票"));
        o.typeAmount(amount);
        QCOMPARE(o.text("CmbFK3"), state);
        QCOMPARE(o.window->findChild<QComboBox*>(QStringLiteral("CmbFK4"))->isEnabled(), open);
        QCOMPARE(o.window->findChild<QPushButton*>(QStringLiteral("Cmdjsbh"))->isEnabled(), open);
        QCOMPARE(o.text("CmbFK4"), open ? QStringLiteral("支票") : QString());
        QCOMPARE(o.text("TxtFK5"), capitals);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    }
};

// Registers the class with the test runner. The .moc include that follows is needed because a
// class with Q_OBJECT is defined in a .cpp file.
QUARROW_TEST(PurchaseContractSettlementWindowTest)
#include "purchase_contract_settlement_window_test.moc"
