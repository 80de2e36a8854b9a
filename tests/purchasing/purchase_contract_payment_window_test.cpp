/*
 * Drives the contract payment window and its two review windows with mouse clicks and key strokes
 * against a test database, then checks both what the widgets show and what the tables hold.
 * Register prepares one contract, registers the windows and opens the payment window by name; its
 * helpers find widgets by object name and toolbar actions by caption. Prompts and dialogs are
 * scripted on the prompter before the click that raises them, and done() afterwards tells whether
 * all of them came. Payments that need no typing are saved through SupplierPaymentStore instead,
 * before the window under test is opened.
 */
#include "purchasing/purchase_contract_payment_window.h"

#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "dialogs/caller_window.h"
#include "dialogs/pick_list_dialog.h"
#include "review/reopen_handlers.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "../suppliers/supplier_fixtures.h"
#include "purchasing/purchasing_windows.h"
#include "suppliers/supplier_windows.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <tuple>

using platform::Db;
using suppliers::PaymentBook;
using suppliers::SupplierPaymentStore;
using W = purchasing::PurchaseContractPaymentWindow;
namespace fx = supplier_fixtures;

namespace {

const QString kPayee = QStringLiteral("宏达");

// 宏达 received 2000 of bulk goods under GX01 (limit 50 %): 1000 may be paid.
void setUpContract(Db& db, int level)
{
    fx::addSupplier(db, 1, kPayee, QStringLiteral("10000"));
    db.exec(QStringLiteral("INSERT INTO 供销合同表(编号, 日期, 工地名称, 乙方, 付款限额, 结算标志, 状态, 级别) "
                           "VALUES ('GX01', '2024-02-01', ?, ?, 50, 0, 1, 0)"),
            {fx::kSite, kPayee});
    fx::addGoods(db, QStringLiteral("材料入库表"), kPayee, 2000, QDate(2024, 3, 1), QStringLiteral("未付"), fx::kSite,
                 QStringLiteral("GX01"));
    // Level 0 adds no row, and a payment is then effective as soon as it is saved; with level 1 or
    // 2 it has to pass that many reviews first.
    if (level > 0)
        db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供销(采购)合同付款', ?)"),
                {fx::kSite, level});
}

// Stands in for the user when the supplier list comes up: picks the first row and confirms with
// cmd1. It is passed to expectDialog for PickListDialog::kName, which the unchecked static_cast
// relies on. The dialog is shown first because the click position is taken from the laid-out grid,
// and the returned code is the one the dialog closed with.
int chooseFirstRow(QDialog& dialog)
{
    dialog.show();
    auto& list = static_cast<dialogs::PickListDialog&>(dialog);
    QTableView* grid = list.grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("cmd1")), Qt::LeftButton);
    return list.result();
}

// The window as the menu row 供销(采购)合同付款管理 opens it: by its name.
struct Register {
    explicit Register(int level, const QString& user = QStringLiteral("张三"))
    {
        // The contract is stored before open() creates the window, so a test can still alter it in
        // between.
        setUpContract(t.db(), level);
        session.personName = user;
        suppliers::registerSupplierWindows(registry);
        purchasing::registerPurchasingWindows(registry);
    }
    void open()
    {
        window.reset(registry.create(names::window::kPurchaseContractPayments, context, {}));
        window->show();
        // A window that does not appear is just logged here; the test goes on and fails at a later
        // check.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        // Typing and focus changes need an active window, so tests repeat this after a dialog has
        // taken the activation away.
        QApplication::setActiveWindow(window.get());
    }
    template <typename T>
    T* child(const QString& name) const
    {
        // A missing widget yields null, which the callers here dereference; the warning leaves its
        // name in the log first.
        T* found = window->findChild<T*>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    QAction* action(const char* caption) const
    {
        return child<QToolBar>(QStringLiteral("TobarFK"))->findChild<QAction*>(QString::fromUtf8(caption));
    }
    void press(const char* caption)
    {
        auto* bar = child<QToolBar>(QStringLiteral("TobarFK"));
        // Clicks the tool button rather than triggering the action, so a disabled action stays as
        // inert as it is for a user. The events are processed afterwards so that queued updates
        // are done before the test looks.
        QTest::mouseClick(bar->widgetForAction(action(caption)), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void type(const QString& name, const QString& text)
    {
        // For a combo box the keys have to reach its inner line edit, not the combo itself.
        QWidget* box = child<QWidget>(name);
        if (auto* combo = qobject_cast<QComboBox*>(box))
            box = combo->lineEdit();
        typeCommitted(box, text);
        QCoreApplication::processEvents();
    }
    QString text(const QString& name) const
    {
        // Line edits are tried first without a warning, since the same call also serves combo
        // boxes; a name that fits neither is reported by child().
        if (auto* box = window->findChild<QLineEdit*>(name))
            return box->text();
        return child<QComboBox>(name)->currentText();
    }
    // 查找, 查询, then a double-click on the first listed payment.
    void showFirstListed()
    {
        press("查找");
        QTest::mouseClick(child<QPushButton>(QStringLiteral("Button1")), Qt::LeftButton);
        auto* list = child<QTableWidget>(QStringLiteral("MSF"));
        QCoreApplication::processEvents();
        // The item rectangle is in viewport coordinates, which is why both clicks go to the
        // viewport. At least one payment must be listed, or item(0, 1) is null.
        const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
    }
    // One digit for each of 删除, 保存 and 打印, 1 meaning enabled: "110" offers deleting and saving but
    // no printing.
    QString buttons() const
    {
        QString enabled;
        for (const char* caption : {"删除", "保存", "打印"})
            enabled += action(caption)->isEnabled() ? u'1' : u'0';
        return enabled;
    }

    // The declaration order matters: context is built from session, the database and the prompter,
    // so these come before it. The window is last and is therefore destroyed first, while
    // everything it was created with still exists.
    TestDb t;
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
};

// Saves a payment of 100 on GX01 through the store and returns its number. Its review state
// follows the level given to setUpContract, so the Register has to exist already.
QString savedPayment(Db& db, const common::Session& maker, const QString& paymentClass = suppliers::kPrepayment)
{
    suppliers::SupplierPayment payment;
    payment.date = QDate(2024, 3, 20);
    payment.supplier = kPayee;
    payment.contract = QStringLiteral("GX01");
    payment.way = QStringLiteral("支票");
    payment.bank = QStringLiteral("工商银行");
    payment.account = QStringLiteral("6222 01");
    payment.amount = QStringLiteral("100");
    payment.paymentClass = paymentClass;
    return SupplierPaymentStore(db, maker, PaymentBook::OnContract).save(payment).number;
}

// Opens a review level by its name, as its menu row does, and passes the
// first waiting payment: "pending before/decided after".
QString passInReviewWindow(Register& p, const QString& name, const QString& number)
{
    // The window lives for this call alone, so the next call opens a new one whose lists are read
    // afresh. Problems are returned as text because QVERIFY expands to a bare return and cannot be
    // used in a function with a result.
    std::unique_ptr<QWidget> window(p.registry.create(name, p.context, {}));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return QStringLiteral("not shown");
    QApplication::setActiveWindow(window.get());
    auto* pending = window->findChild<QTableWidget*>(QStringLiteral("MSF0"));
    const int before = pending->rowCount();
    // Nothing waits at this level: the answer stops after the slash, which sets it apart from a
    // payment that was decided.
    if (before == 0)
        return QStringLiteral("0/");
    QTest::mouseClick(pending->viewport(), Qt::LeftButton, {}, pending->visualItemRect(pending->item(0, 1)).center());
    // Makes sure the click showed the expected payment before deciding it. CmbFK1 is a plain line
    // edit here, while the payment window has a combo box under that name.
    if (window->findChild<QLineEdit*>(QStringLiteral("TxtFK0"))->text() != number
        || window->findChild<QLineEdit*>(QStringLiteral("CmbFK1"))->text() != QStringLiteral("GX01"))
        return QStringLiteral("other payment shown");
    QLineEdit* decision = window->findChild<QComboBox*>(QStringLiteral("CmbSh"))->lineEdit();
    // The selection makes the typed decision replace whatever the box holds instead of adding to
    // it.
    decision->selectAll();
    typeCommitted(decision, QStringLiteral("通过"));
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    p.prompter.expectInform(review::kReviewed);
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QStringLiteral("审核"))), Qt::LeftButton);
    // Read after the click: "1/1" means one payment was waiting before and one is listed as
    // decided now.
    return QStringLiteral("%1/%2").arg(before).arg(window->findChild<QTableWidget*>(QStringLiteral("MSF1"))->rowCount());
}

} // namespace

// Each test starts from a Register of its own and so from the single contract GX01; the level
// passed to it chooses between immediate effect and one or two reviews.
class PurchaseContractPaymentWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 添加 picks the supplier, the contract brings its site, entering the
    // amount proposes what may be paid; 保存 stores it effective and prints
    // its voucher on request; 查找 lists it and a double-click shows it.
    void enteringSavingPrintingAndFindingAPayment()
    {
        Register p(0);
        const ProgramShare share;
        p.open();
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("fkd.pdf"));
        // The registry returns a plain QWidget, hence the cast. The output has to be redirected
        // before 保存, because the voucher is printed within that click.
        static_cast<W*>(p.window.get())->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});

        // Scripted before the press, as the list opens while 添加 is still being handled.
        p.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstRow);
        p.press("添加");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QApplication::setActiveWindow(p.window.get());
        QCOMPARE(p.text("CmbFK0"), kPayee);
        QCOMPARE(p.text("TxtFK8"), QStringLiteral("张三"));
        QVERIFY(p.text("TxtFK0").startsWith(QStringLiteral("FK")));
        QVERIFY(!p.action("查找")->isEnabled());

        p.type(QStringLiteral("CmbFK1"), QStringLiteral("GX01"));
        QCOMPARE(p.text("CmbFK2"), fx::kSite);
        p.type(QStringLiteral("CmbFK3"), suppliers::kPayable);
        p.type(QStringLiteral("CmbFK4"), QStringLiteral("现金"));
        // The click into the empty amount triggers the proposal: 50 % of the 2000 received, with
        // nothing paid so far, gives 1000.00.
        QTest::mouseClick(p.child<QLineEdit>(QStringLiteral("TxtFK2")), Qt::LeftButton);
        QCOMPARE(p.text("TxtFK2"), QStringLiteral("1000.00"));
        auto* amount = p.child<QLineEdit>(QStringLiteral("TxtFK2"));
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("800"));
        QVERIFY(p.text("TxtFK3").endsWith(QStringLiteral("元整")));

        // Two prompts follow one another on 保存: the offer to print, answered yes, then the choice
        // of paper, accepted as it stands.
        p.prompter.expectAsk(W::kPrintOffer, true).expectDialog(names::window::kPaperChoice, [](QDialog&) {
            return int(QDialog::Accepted);
        });
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        // The form is emptied by saving, so the number is fetched from the table by the amount
        // just typed.
        const QString number =
            p.t->scalar(QStringLiteral("SELECT 工资编号 FROM 供应商帐目明细 WHERE 支取金额 = 800")).toString();
        QVERIFY(number.startsWith(QStringLiteral("FK")));
        // With no review level set up, the payment is effective straight away.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 状态 FROM 供应商帐目明细")).toInt(), 1);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(number) && text.contains(QStringLiteral("打印人：张三")), qPrintable(text));
        // Saved, the emptied form holds nothing unsaved: leaving asks nothing.
        QVERIFY(driving::leavesAtOnce(*p.window));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));

        p.showFirstListed();
        QCOMPARE(p.text("TxtFK0"), number);
        QCOMPARE(p.text("CmbFK1"), QStringLiteral("GX01"));
        // A stored payment is shown without padding, 800, while the proposal above came with two
        // decimals.
        QCOMPARE(p.text("TxtFK2"), QStringLiteral("800"));
        QCOMPARE(p.buttons(), QStringLiteral("111"));
        // Showing a payment must not count as an edit: leaving without a question proves that the
        // form is still regarded as unchanged.
        QVERIFY(driving::leavesAtOnce(*p.window));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));

        // Answering no must leave the row in place; the same press answered yes then removes it.
        p.prompter.expectAsk(W::kAskDelete, false);
        p.press("删除");
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 1);
        p.prompter.expectAsk(W::kAskDelete, true);
        p.press("删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 0);
        // The fund ledger rows booked under the number must go together with the payment.
        QCOMPARE(common::ledgerRows(p.t.db(), number).size(), size_t(0));
        p.press("删除");   // nothing shown any more: nothing asked
    }

    // A payment typed to a tenth of a fen is stored to the fen with the
    // capitals of the stored amount, and the form shows both so while the
    // print is offered; the next 添加 lays the form out where the first did,
    // so a click by position lands in the same field.
    void aSavedPaymentShowsAsStoredAndTheFormStaysPut()
    {
        Register p(0);
        p.open();
        auto* amount = p.child<QLineEdit>(QStringLiteral("TxtFK2"));
        // Measured relative to the window, so moving the window itself makes no difference to the
        // comparison at the end.
        const auto amountAt = [&] { return amount->mapTo(p.window.get(), QPoint()); };
        p.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstRow);
        p.press("添加");
        QApplication::setActiveWindow(p.window.get());
        const QPoint firstAdd = amountAt();
        p.type(QStringLiteral("CmbFK1"), QStringLiteral("GX01"));
        p.type(QStringLiteral("CmbFK3"), suppliers::kPayable);
        p.type(QStringLiteral("CmbFK4"), QStringLiteral("现金"));
        QTest::mouseClick(amount, Qt::LeftButton);
        amount->selectAll();
        // Three decimals on purpose: 300.125 lies halfway between two fen and is rounded up to
        // 300.13, which the capitals have to follow.
        QTest::keyClicks(amount, QStringLiteral("300.125"));
        QString shown;
        // The callback reads the form while the question is open; once 保存 has finished the fields
        // are empty and there would be nothing left to compare.
        p.prompter.expectAsk(W::kPrintOffer, false, [&] { shown = p.text("TxtFK2") + u' ' + p.text("TxtFK3"); });
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(shown, QStringLiteral("300.13 叁佰点壹叁元整"));
        const platform::Rows stored = p.t->query(QStringLiteral("SELECT 支取金额, 大写 FROM 供应商帐目明细"));
        // Compares the table with the text captured from the form, so the two cannot differ by the
        // rounding.
        QCOMPARE(common::fieldText(stored.at(0, 0)) + u' ' + platform::textOf(stored.at(0, 1)), shown);
        p.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstRow);
        p.press("添加");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        // The second 添加 comes after a completed save, so any shift of the layout caused by saving
        // or emptying the form would show here.
        QCOMPARE(amountAt(), firstAdd);
    }

    // While a payment is added only 保存 and 重置 are offered, 退出 among
    // the buttons held back; 重置 asks about the picked supplier, then
    // offers every button but those with nothing to act on (删除, 保存, 打印).
    void addingHoldsBackEveryButtonButSaveAndReset()
    {
        Register p(0);
        p.open();
        // Seven digits in the order of the captions: "0001010" means that 保存 and 重置 are enabled,
        // "1100011" means 查找, 添加, 重置 and 退出.
        const auto offered = [&p] {
            QString enabled;
            for (const char* caption : {"查找", "添加", "删除", "保存", "打印", "重置", "退出"})
                enabled += p.action(caption)->isEnabled() ? u'1' : u'0';
            return enabled;
        };
        p.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstRow);
        p.press("添加");
        QCOMPARE(offered(), QStringLiteral("0001010"));
        p.prompter.expectAsk(common::kAskResetEntry, true);
        p.press("重置");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(offered(), QStringLiteral("1100011"));
    }

    // An amount above what may be paid is refused on 保存 and nothing is stored.
    void anAmountAboveTheLimitIsRefused()
    {
        Register p(0);
        p.open();
        p.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstRow);
        p.press("添加");
        QApplication::setActiveWindow(p.window.get());
        p.type(QStringLiteral("CmbFK1"), QStringLiteral("GX01"));
        p.type(QStringLiteral("CmbFK3"), suppliers::kPayable);
        p.type(QStringLiteral("CmbFK4"), QStringLiteral("现金"));
        auto* amount = p.child<QLineEdit>(QStringLiteral("TxtFK2"));
        QTest::mouseClick(amount, Qt::LeftButton);
        amount->selectAll();
        // One fen above the 1000 that may be paid, the smallest excess there is.
        QTest::keyClicks(amount, QStringLiteral("1000.01"));
        // The message names the limit without decimals, so the argument is 1000 and not 1000.00.
        p.prompter.expectInform(SupplierPaymentStore::kOverLimit.arg("1000"));
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 0);
    }

    // Entering the amount of a new 预付 offers (合同金额 - 已付款金额) ×
    // 付款限额, as the window's note says, after every payment on the
    // contract; a larger prepayment is still saved, a prepayment being
    // unlimited.
    void aPrepaymentIsOfferedWhatTheNotePromises()
    {
        Register p(0);
        // Makes the figures easy to follow: 60 % of 90100 is 54060. The 2000 of goods received
        // play no part in what a prepayment is offered.
        p.t->exec(QStringLiteral("UPDATE 供销合同表 SET 合同金额 = 90100, 付款限额 = 60 WHERE 编号 = 'GX01'"));
        p.open();
        // The second round depends on the first: after 60000 is paid, (90100 - 60000) × 60 % gives
        // 18060. Both typed amounts exceed their offer, so each round also shows that a larger
        // prepayment is accepted.
        for (const auto& [offered, words, typed] : {std::tuple{"54060.00", "伍万肆仟零陆拾元整", "60000"},
                                                    std::tuple{"18060.00", "壹万捌仟零陆拾元整", "20000"}}) {
            p.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstRow);
            p.press("添加");
            QApplication::setActiveWindow(p.window.get());
            p.type(QStringLiteral("CmbFK1"), QStringLiteral("GX01"));
            p.type(QStringLiteral("CmbFK3"), suppliers::kPrepayment);
            p.type(QStringLiteral("CmbFK4"), QStringLiteral("现金"));
            auto* amount = p.child<QLineEdit>(QStringLiteral("TxtFK2"));
            // The amount is clicked after contract, class and way have been entered, since the
            // offer is worked out from the contract and the class.
            QTest::mouseClick(amount, Qt::LeftButton);
            QCOMPARE(p.text("TxtFK2"), QString::fromUtf8(offered));
            // The capitals read the figure offered, not its two decimals.
            QCOMPARE(p.text("TxtFK3"), QString::fromUtf8(words));
            amount->selectAll();
            QTest::keyClicks(amount, QString::fromUtf8(typed));
            p.prompter.expectAsk(W::kPrintOffer, false);
            p.press("保存");
            QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        }
        // 60000 + 20000: both payments were stored as typed, not cut down to the offer.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细")).toDouble(), 80000.0);
    }

    // Going back into the amount keeps what was typed there: a proposal
    // goes only into an empty box or over one left untouched, which a
    // click selects again.
    void goingBackIntoTheAmountKeepsWhatWasTyped()
    {
        Register p(0);
        p.t->exec(QStringLiteral("UPDATE 供销合同表 SET 合同金额 = 90100, 付款限额 = 60 WHERE 编号 = 'GX01'"));
        p.open();
        p.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstRow);
        p.press("添加");
        QApplication::setActiveWindow(p.window.get());
        p.type(QStringLiteral("CmbFK1"), QStringLiteral("GX01"));
        p.type(QStringLiteral("CmbFK3"), suppliers::kPrepayment);
        p.type(QStringLiteral("CmbFK4"), QStringLiteral("现金"));
        auto* amount = p.child<QLineEdit>(QStringLiteral("TxtFK2"));
        QLineEdit* way = p.child<QComboBox>(QStringLiteral("CmbFK4"))->lineEdit();
        QTest::mouseClick(amount, Qt::LeftButton);
        // Clicking into another field takes the focus away, so that the next click really enters
        // the amount again.
        QTest::mouseClick(way, Qt::LeftButton);
        QTest::mouseClick(amount, Qt::LeftButton);
        QCOMPARE(p.text("TxtFK2"), QStringLiteral("54060.00"));
        // Typed without selecting first: the result is 30000 alone only because the click had
        // selected the untouched proposal. Otherwise the digits would have mixed with 54060.00.
        QTest::keyClicks(amount, QStringLiteral("30000"));
        QCOMPARE(p.text("TxtFK2"), QStringLiteral("30000"));
        QTest::mouseClick(way, Qt::LeftButton);
        QTest::mouseClick(amount, Qt::LeftButton);
        // The proposal would still be 54060.00 here, so an unchanged 30000 shows that typed input
        // wins over it.
        QCOMPARE(p.text("TxtFK2"), QStringLiteral("30000"));
        QCOMPARE(p.text("TxtFK3"), QStringLiteral("叁万元整"));
        p.prompter.expectAsk(W::kPrintOffer, false);
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        // What is saved is the typed amount, not the proposal it replaced.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细")).toDouble(), 30000.0);
    }

    // A shown payment: who may delete and save it, whether it prints, and
    // the review state it shows.
    void rightsOfAShownPayment_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("stateOfPayment");
        QTest::addColumn<QString>("buttons");   // 删除 保存 打印
        QTest::addColumn<QString>("label");
        // `open` and `closed` are button patterns as Register::buttons() returns them, for users
        // who may change the payment and for those who may not. A waiting payment cannot be
        // printed by either; a passed or settled one can be printed but no longer changed by
        // either.
        const struct {
            const char* state;
            const char* open;
            const char* closed;
            const char* label;
        } states[] = {{"level0", "111", "001", ""},
                      {"waiting", "110", "000", "未审核"},
                      {"passed", "001", "001", "已审核"},
                      {"settled", "001", "001", ""}};
        for (const char* user : {"张三", "李四", "Velkan"}) {
            for (const auto& s : states) {
                // True for everyone but 李四, so the third user is expected to have the same buttons
                // as 张三.
                const bool maker = QString::fromUtf8(user) != QStringLiteral("李四");
                // User and state together name the row, so a failure tells which of the twelve
                // combinations broke.
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromUtf8(user), QString::fromUtf8(s.state))))
                    << QString::fromUtf8(user) << QString::fromUtf8(s.state)
                    << QString::fromUtf8(maker ? s.open : s.closed) << QString::fromUtf8(s.label);
            }
        }
    }
    void rightsOfAShownPayment()
    {
        QFETCH(QString, user);
        QFETCH(QString, stateOfPayment);
        QFETCH(QString, buttons);
        QFETCH(QString, label);
        // "level0" and "settled" need a payment that is effective on saving; "waiting" and
        // "passed" need one review level.
        Register p(stateOfPayment == QStringLiteral("level0") || stateOfPayment == QStringLiteral("settled") ? 0 : 1, user);
        // The payment is entered under a session of its own, because p.session carries the user
        // whose rights are being tested.
        const common::Session maker = fx::user();
        SupplierPaymentStore store(p.t.db(), maker, PaymentBook::OnContract);
        suppliers::SupplierPayment payment;
        payment.date = QDate(2024, 3, 20);
        payment.supplier = kPayee;
        payment.contract = QStringLiteral("GX01");
        payment.way = QStringLiteral("现金");
        payment.amount = QStringLiteral("100");
        payment.paymentClass = suppliers::kPrepayment;
        const QString number = store.save(payment).number;
        if (stateOfPayment == QStringLiteral("passed"))
            QVERIFY(store.reviewPayment(number, 1, suppliers::ReviewDecision::Pass, {}).ok);
        // The flag is set directly in the table, without a WHERE since this payment is the only
        // row.
        if (stateOfPayment == QStringLiteral("settled"))
            p.t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 结算标志 = 1"));
        // Opened after the payment has reached its state, so the list and the form read the final
        // row.
        p.open();
        p.showFirstListed();
        QCOMPARE(p.text("TxtFK0"), number);
        QCOMPARE(p.buttons(), buttons);
        QCOMPARE(p.child<QLabel>(QStringLiteral("LabSh"))->text(), label);
    }

    // A two-level payment through both review windows opened by name: the
    // first pass hands it on, the second books it.
    void bothReviewWindowsDecideAPayment()
    {
        Register p(2, QStringLiteral("李四"));
        const QString number = savedPayment(p.t.db(), fx::user());
        // The second level must not see the payment while the first has yet to decide.
        QCOMPARE(passInReviewWindow(p, names::window::kPurchaseContractPaymentReview2, number), QStringLiteral("0/"));
        QCOMPARE(passInReviewWindow(p, names::window::kPurchaseContractPaymentReview1, number), QStringLiteral("1/1"));
        // The first of two passes books nothing; the ledger row appears with the last one.
        QCOMPARE(common::ledgerRows(p.t.db(), number).size(), size_t(0));
        QCOMPARE(passInReviewWindow(p, names::window::kPurchaseContractPaymentReview2, number), QStringLiteral("1/1"));
        const std::vector<common::FundFlowRow> ledger = common::ledgerRows(p.t.db(), number);
        // Checked before front() is used: QCOMPARE leaves the test on a mismatch, so an empty
        // ledger is never read.
        QCOMPARE(ledger.size(), size_t(1));
        // The memo is put together from the supplier and the way of payment, 支票, that savedPayment
        // stored.
        QCOMPARE(ledger.front().memo, QStringLiteral("供应商宏达付款(支票)"));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 审核人2 FROM 供应商帐目明细")).toString(), QStringLiteral("李四"));
    }

    // A rejected payment is in no plain list; the pending page's search
    // finds it, and it is passed from there like a pending one.
    void aRejectedPaymentIsFoundBySearchAndPassedAgain()
    {
        Register p(1, QStringLiteral("李四"));
        const QString number = savedPayment(p.t.db(), fx::user());
        QVERIFY(SupplierPaymentStore(p.t.db(), p.session, PaymentBook::OnContract)
                    .reviewPayment(number, 1, suppliers::ReviewDecision::Reject, QStringLiteral("重填"))
                    .ok);
        // Declared after p and so destroyed before it, while the context the window was created
        // with still exists.
        std::unique_ptr<QWidget> window(
            p.registry.create(names::window::kPurchaseContractPaymentReview1, p.context, {}));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        auto* pending = window->findChild<QTableWidget*>(QStringLiteral("MSF0"));
        QCOMPARE(pending->rowCount(), 0);
        auto* search = window->findChild<QLineEdit*>(QStringLiteral("TxtMh0"));
        search->setFocus();
        // Part of the contract number GX01 is enough to find the payment.
        QTest::keyClicks(search, QStringLiteral("GX0"));
        // Retries for a while instead of comparing once, since the list may fill some time after
        // the last key.
        QTRY_COMPARE(pending->rowCount(), 1);
        QTest::mouseClick(pending->viewport(), Qt::LeftButton, {}, pending->visualItemRect(pending->item(0, 1)).center());
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("TxtFK0"))->text(), number);
        QLineEdit* decision = window->findChild<QComboBox*>(QStringLiteral("CmbSh"))->lineEdit();
        decision->selectAll();
        typeCommitted(decision, QStringLiteral("通过"));
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        p.prompter.expectInform(review::kReviewed);
        QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QStringLiteral("审核"))), Qt::LeftButton);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        // The pass replaces the earlier rejection, makes the payment effective and books it once,
        // just as a first decision would.
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 审核状态 FROM 供应商帐目明细")).toString(), review::kPassed);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 状态 FROM 供应商帐目明细")).toInt(), 1);
        QCOMPARE(common::ledgerRows(p.t.db(), number).size(), size_t(1));
    }

    // The review centre hands a rejected payment back: the list holds it in
    // the window's column order and a double-click shows it.
    void aRejectedPaymentComesBackToItsMaker()
    {
        Register p(1);
        const QString number = savedPayment(p.t.db(), fx::user());
        // Rejected through the store before the window opens, so nothing in the window has seen
        // the payment yet.
        QVERIFY(SupplierPaymentStore(p.t.db(), p.session, PaymentBook::OnContract)
                    .reviewPayment(number, 1, suppliers::ReviewDecision::Reject, QStringLiteral("重填"))
                    .ok);
        p.open();
        const review::ReopenSpec* spec = review::findReopen(QStringLiteral("供销(采购)合同付款审核未通过"));
        QVERIFY(spec);
        // The review centre's entry must lead to this very window, as the list is filled through
        // it below.
        QCOMPARE(spec->window, W::kName);
        // Wraps the window that is already open; prepareReopen then fills its list instead of
        // opening another one.
        dialogs::WidgetCallerWindow caller(*p.window);
        review::prepareReopen(*spec, number, {}, p.t.db(), p.prompter, caller);
        auto* list = p.child<QTableWidget>(QStringLiteral("MSF"));
        QCOMPARE(list->rowCount(), 1);
        // Columns 3 and 16 hold the contract and the review state; checking two columns this far
        // apart catches a list filled in a different order.
        QCOMPARE(list->item(0, 3)->text(), QStringLiteral("GX01"));
        QCOMPARE(list->item(0, 16)->text(), QStringLiteral("未通过"));
        QVERIFY(p.child<QWidget>(QStringLiteral("Picture2"))->isVisible());
        const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(p.text("TxtFK0"), number);
        // The form words the state as 未通过审核, while the list shows the stored 未通过.
        QCOMPARE(p.child<QLabel>(QStringLiteral("LabSh"))->text(), QStringLiteral("未通过审核"));
        // A rejected payment gives its maker the same buttons as a waiting one: it can be
        // corrected or deleted, but not printed.
        QCOMPARE(p.buttons(), QStringLiteral("110"));
    }
};

// Registers the class with the test runner. The moc file has to be included after the class,
// because a Q_OBJECT class defined in a .cpp has no header from which its meta-object code could
// be built.
QUARROW_TEST(PurchaseContractPaymentWindowTest)
#include "purchase_contract_payment_window_test.moc"
