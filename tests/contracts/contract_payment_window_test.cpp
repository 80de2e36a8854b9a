/*
 * Drives the contract payment register and its two review windows through simulated mouse and
 * keyboard input, then checks the screen, the payment table 合同付款表 and the fund ledger. A test
 * builds a PaymentDesk, which prepares the database and creates windows from the registry by name.
 * Questions, messages and dialogs are answered by a scripted prompter, so the expected ones are
 * queued before the click that raises them and done() is checked afterwards. The register may
 * reach the database through a proxy that drops a commit's answer, while the checks read over the
 * direct connection.
 */
#include "contracts/contract_payment_window.h"

#include "contract_payment_fixtures.h"
#include "contracts/contract_payment_review_store.h"
#include "contracts/contracts_windows.h"
#include "dialogs/caller_window.h"
#include "dialogs/pick_list_dialog.h"
#include "pg_proxy.h"
#include "report_output.h"
#include "review/reopen_handlers.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"

#include <QAbstractItemView>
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

using contracts::ContractPaymentStore;
using PaymentRegister = contracts::ContractReceiptPaymentWindow;
using namespace contract_payment_fixtures;

namespace {

// Handed to expectDialog as the answer to the site pick list. The cast is unchecked, so it fits
// only an expectation made under PickListDialog::kName. The click lands on row 0, column 1, so the
// list needs at least one row, and cmd1 then confirms the selection.
int chooseFirstListedRow(QDialog& dialog)
{
    // Shown before any click, because the cell's rectangle is taken from the grid as laid out on
    // screen.
    dialog.show();
    auto& list = static_cast<dialogs::PickListDialog&>(dialog);
    QTableView* grid = list.grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("cmd1")), Qt::LeftButton);
    return list.result();
}

// Opens the combo's list with a click on its arrow and clicks the entry.
void chooseWithTheMouse(QComboBox* combo, const QString& entry)
{
    // The arrow sits at the right edge, so the click goes 6 pixels in from it and halfway down.
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    // A failed check here leaves only this helper; the calling test runs on and meets the
    // consequences in its own checks.
    QVERIFY(combo->findText(entry) >= 0);
    // A combo box ignores a mouse release that follows the opening of its list within the
    // double-click interval, taking it for the end of the opening click. Without this wait the
    // entry could be clicked and the list stay open.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect item = view->visualRect(view->model()->index(combo->findText(entry), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!view->isVisible());
}

// How the register's workstation reaches the database: straight, or
// through the proxy that loses a COMMIT's answer when told (on PostgreSQL).
enum class DeskLink { Direct, ThroughProxy };

// The register as its menu row opens it: by its name.
struct PaymentDesk {
    // The level is the number of reviews a payment must pass: with 0 a saved payment is booked at
    // once, with 1 or 2 it waits. Sites, contract and level are written over the direct
    // connection, so a proxy carries only the window's own traffic.
    explicit PaymentDesk(int level, DeskLink link = DeskLink::Direct)
        : proxy(link == DeskLink::ThroughProxy ? std::make_unique<PgProxy>(t.target().port) : nullptr)
        , through(proxy ? std::make_unique<platform::Db>(proxy->target(t.target())) : nullptr)
    {
        // Aborts the whole test program, since a constructor has no test result to return and the
        // windows would work on a dead connection.
        if (through && !through->open())
            qFatal("no connection through the proxy: %s", qPrintable(through->lastError()));
        preparePaymentSites(t.db());
        addPaidContract(t.db());
        setPaymentLevel(t.db(), level);
        contracts::registerContractWindows(registry);
    }
    void open()
    {
        // Calling open again destroys the previous register and starts with a new one.
        window.reset(registry.create(names::window::kContractPayments, context, {}));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        // Keyboard focus goes only to widgets of the active window, and the typing helpers and the
        // focus check depend on it.
        QApplication::setActiveWindow(window.get());
    }
    template <typename T>
    T* child(const QString& name) const
    {
        // A wrong name gives null; the warning puts that name in the log ahead of whatever follows
        // from it.
        T* found = window->findChild<T*>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    QAction* action(const char* caption) const
    {
        // The lookup is by object name, so the toolbar's actions must carry their caption as
        // object name too.
        return child<QToolBar>(QStringLiteral("TobarFK"))->findChild<QAction*>(QString::fromUtf8(caption));
    }
    void press(const char* caption)
    {
        auto* bar = child<QToolBar>(QStringLiteral("TobarFK"));
        // Clicks the real toolbar button instead of triggering the action, so the press takes the
        // same route as a user's, focus changes included.
        QTest::mouseClick(bar->widgetForAction(action(caption)), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QString text(const QString& name) const
    {
        // Line edits are tried first and combo boxes second, so one call reads either kind of
        // field.
        if (auto* box = window->findChild<QLineEdit*>(name))
            return box->text();
        return child<QComboBox>(name)->currentText();
    }
    // 添加, the site from the pick list, the kind, the contract typed and
    // confirmed, the way, then a click into the amount: what it proposes.
    QString startPayment(const QString& kind, const QStringList& told = {})
    {
        // The pick list opens while 添加 is being handled, so its answer has to be queued before the
        // press. Messages in told are queued after it, in the order they are expected.
        prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstListedRow);
        for (const QString& message : told)
            prompter.expectInform(message);
        press("添加");
        // The pick list took the activation, so the register is made active again before anything
        // is typed.
        QApplication::setActiveWindow(window.get());
        // The kind comes before the contract, because the register refuses a contract while no
        // kind is chosen.
        typeCommitted(child<QComboBox>(QStringLiteral("CmbFK0"))->lineEdit(), kind);
        QLineEdit* contract = child<QComboBox>(QStringLiteral("CmbFK1"))->lineEdit();
        typeCommitted(contract, kPaid);
        // Return confirms the typed contract, which brings up its party, serial and settlement
        // state.
        QTest::keyClick(contract, Qt::Key_Return);
        typeCommitted(child<QComboBox>(QStringLiteral("CmbFK2"))->lineEdit(), QStringLiteral("现金"));
        // Entering the amount field makes the register propose what may still be paid, so the text
        // returned is the proposal, such as 75000, and nothing typed here.
        QTest::mouseClick(child<QLineEdit>(QStringLiteral("TxtFK2")), Qt::LeftButton);
        return text(QStringLiteral("TxtFK2"));
    }
    void typeAmount(const QString& amount)
    {
        auto* box = child<QLineEdit>(QStringLiteral("TxtFK2"));
        // The field usually holds a proposal; selecting it lets the typed digits replace it
        // instead of joining it.
        box->selectAll();
        QTest::keyClicks(box, amount);
    }
    // 查找, 查询, then a double-click on the first listed payment.
    void showFirstListed()
    {
        press("查找");
        QTest::mouseClick(child<QPushButton>(QStringLiteral("Button1")), Qt::LeftButton);
        auto* list = child<QTableWidget>(QStringLiteral("MSF"));
        QCoreApplication::processEvents();
        // The position is worked out before the clicks and used for both. It needs a listed row,
        // since item(0, 1) is null in an empty table.
        const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
    }
    // One digit for each action in the order delete, save, print: "110" means that the payment can
    // be deleted and saved but not printed.
    QString buttons() const
    {
        QString enabled;
        for (const char* caption : {"删除", "保存", "打印"})
            enabled += action(caption)->isEnabled() ? u'1' : u'0';
        return enabled;
    }

    // The order of these members matters. They are built from top to bottom, so the proxy can ask
    // t for its port, the second connection can ask the proxy for its target, and the context can
    // pick between the two connections. They are destroyed in reverse, so the window goes before
    // the prompter, registry and database it was created with.
    TestDb t;
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<platform::Db> through;
    common::Session session = contract_fixtures::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, through ? *through : t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
};

// Opens a review level by its name, as its menu row does, and passes the
// first waiting payment: "pending before/decided after".
QString passInPaymentReview(PaymentDesk& p, const QString& name)
{
    std::unique_ptr<QWidget> window(p.registry.create(name, p.context, {}));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return QStringLiteral("not shown");
    QApplication::setActiveWindow(window.get());
    auto* pending = window->findChild<QTableWidget*>(QStringLiteral("MSF0"));
    const int before = pending->rowCount();
    if (before == 0)
        return QStringLiteral("0/");
    QTest::mouseClick(pending->viewport(), Qt::LeftButton, {}, pending->visualItemRect(pending->item(0, 1)).center());
    // Guards against deciding the wrong row: the fields must show the fixture's contract and
    // serial 1. In this window TxtFK2 holds the contract number, whereas in the register it holds
    // the amount.
    if (window->findChild<QLineEdit*>(QStringLiteral("TxtFK2"))->text() != kPaid
        || window->findChild<QLineEdit*>(QStringLiteral("TxtFK4"))->text() != QStringLiteral("1"))
        return QStringLiteral("other payment shown");
    QLineEdit* decision = window->findChild<QComboBox*>(QStringLiteral("CmbSh"))->lineEdit();
    decision->selectAll();
    typeCommitted(decision, QStringLiteral("通过"));
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    // The confirmation appears during the click on 审核, so it is queued first.
    p.prompter.expectInform(review::kReviewed);
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QStringLiteral("审核"))), Qt::LeftButton);
    return QStringLiteral("%1/%2").arg(before).arg(window->findChild<QTableWidget*>(QStringLiteral("MSF1"))->rowCount());
}

} // namespace

class ContractReceiptPaymentWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 添加 picks the site, the contract brings its party and serial, the
    // amount proposes what may be paid; 保存 books it and prints its
    // voucher; 查询 lists it and a double-click shows it.
    void enteringSavingPrintingAndFindingAPayment()
    {
        PaymentDesk p(0);
        const ProgramShare share;
        p.open();
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("fbhtfkd.pdf"));
        // Printing goes to a PDF in a temporary folder, whose text can be read back further down.
        static_cast<PaymentRegister*>(p.window.get())->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});

        // 100000 × 80% − 5000.
        QCOMPARE(p.startPayment(contracts::kAdvance), QStringLiteral("75000"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.text(QStringLiteral("CmbFkGd")), contract_fixtures::kSite);
        QCOMPARE(p.text(QStringLiteral("TxtFK0")), contract_fixtures::kBuilder);
        QCOMPARE(p.text(QStringLiteral("TxtFK1")), QStringLiteral("1"));
        QCOMPARE(p.text(QStringLiteral("TxtFK8")), contract_fixtures::kMaker);
        QCOMPARE(p.child<QLabel>(QStringLiteral("LabSh"))->text(), QStringLiteral("未结算"));
        p.typeAmount(QStringLiteral("800"));
        QCOMPARE(p.text(QStringLiteral("TxtFK3")), QStringLiteral("捌佰元整"));

        // Saving raises two prompts in turn: the offer to print, answered yes, and then the paper
        // choice, which is accepted as it stands.
        p.prompter.expectAsk(PaymentRegister::kPrintOffer, true).expectDialog(names::window::kPaperChoice, [](QDialog&) {
            return int(QDialog::Accepted);
        });
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(paymentColumn(p.t.db(), "金额").toDouble(), 800.0);
        // At level 0 no review stands between saving and booking, so the payment has state 1 and
        // its ledger row straight away.
        QCOMPARE(paymentColumn(p.t.db(), "状态").toInt(), 1);
        QCOMPARE(ledgerOf(p.t.db()).size(), size_t(1));
        const QString text = pdfText(pdf);
        for (const QString& part : {kPaid, contract_fixtures::kBuilder, QStringLiteral("捌佰元整"), QStringLiteral("800.00")})
            QVERIFY2(text.contains(part), qPrintable(text));
        // After a successful save the form is cleared for the next payment, so the checks below
        // have to fetch this one from the list.
        QVERIFY(p.text(QStringLiteral("TxtFK2")).isEmpty());

        p.showFirstListed();
        QCOMPARE(p.text(QStringLiteral("CmbFK1")), kPaid);
        QCOMPARE(p.text(QStringLiteral("TxtFK1")), QStringLiteral("1"));
        QCOMPARE(p.text(QStringLiteral("TxtFK2")), QStringLiteral("800"));
        // A stored payment is identified by contract and serial, and the contract cannot be
        // changed once the payment is shown.
        QVERIFY(!p.child<QComboBox>(QStringLiteral("CmbFK1"))->isEnabled());
        QCOMPARE(p.buttons(), QStringLiteral("111"));

        p.prompter.expectAsk(PaymentRegister::kAskDelete, true);
        p.press("删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同付款表")).toInt(), 0);
        // Deleting a booked payment takes its ledger row along, so the ledger does not keep money
        // for a payment that is gone.
        QCOMPARE(ledgerOf(p.t.db()).size(), size_t(0));
    }

    // The answer to a save is lost and the server goes away; the clerk
    // corrects the amount meanwhile. Back, 保存 finds the payment stored:
    // the window shows it, asks, and puts the correction back over it; the
    // next 保存 changes that payment. One payment, one ledger row, of the
    // corrected amount. Deleted with its answer lost, the next 删除 finds
    // it gone, the clerk's own delete.
    void correctionWhileAwayIsAChangeOfTheStoredPayment()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (ContractReceiptPaymentWindowTest_pg)");
        PaymentDesk p(0, DeskLink::ThroughProxy);
        p.open();
        QCOMPARE(p.startPayment(contracts::kAdvance), QStringLiteral("75000"));
        p.typeAmount(QStringLiteral("800"));
        // Armed only now, after the entry is complete, so that the next commit to pass the proxy
        // is the one made by 保存. The server commits but the window never learns of it, hence the
        // message that the outcome is not known.
        p.proxy->cutNextCommitAnswerAndGoDown();
        p.prompter.expectInform(common::kSaveNotKnown);
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));

        p.typeAmount(QStringLiteral("900"));
        p.proxy->comeUp();
        // A payment is numbered within its contract: named by both.
        p.prompter.expectAsk(common::kEarlierSaveStoredKeepChange.arg(QStringLiteral("FBHT090315001 序号 1")), true);
        // This press settles the earlier save and does not yet store the correction. The answer
        // yes keeps 900 on screen over the stored 800, and the count stays at 1 because no second
        // payment is inserted.
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.text(QStringLiteral("CmbFK1")), kPaid);
        QCOMPARE(p.text(QStringLiteral("TxtFK1")), QStringLiteral("1"));
        QCOMPARE(p.text(QStringLiteral("TxtFK2")), QStringLiteral("900"));
        const QString payments = QStringLiteral("SELECT COUNT(*) FROM 合同付款表");
        QCOMPARE(p.t->scalar(payments).toInt(), 1);

        p.prompter.expectAsk(PaymentRegister::kPrintOffer, false);
        // Now the register holds serial 1 as an existing payment, so 保存 updates it: still one
        // payment and one ledger row, with 900 in place of 800. The print offer is declined.
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.t->scalar(payments).toInt(), 1);
        QCOMPARE(paymentColumn(p.t.db(), "金额").toDouble(), 900.0);
        QCOMPARE(ledgerOf(p.t.db()).size(), size_t(1));

        p.showFirstListed();
        // The payment is listed and shown before the cut, because that needs a working connection;
        // the delete's commit is then the next one.
        p.proxy->cutNextCommitAnswerAndGoDown();
        p.prompter.expectAsk(PaymentRegister::kAskDelete, true);
        p.prompter.expectInform(common::kWriteOutcomeUnknown);
        p.press("删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        p.proxy->comeUp();
        p.prompter.expectInform(common::kEarlierWriteDone.arg(kPaid));
        // The delete had already reached the database, so this press asks nothing again. It only
        // reports that the earlier one was carried out.
        p.press("删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.t->scalar(payments).toInt(), 0);
        QCOMPARE(ledgerOf(p.t.db()).size(), size_t(0));
    }

    // More than may be paid is refused on 保存, and nothing is stored; a
    // payment waiting for review says so instead of printing.
    // "未结算" comes up once the contract is chosen, on a line kept for it:
    // no field moves under the mouse.
    void theSettlementStateMovesNoField()
    {
        PaymentDesk p(0);
        p.open();
        p.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstListedRow);
        p.press("添加");
        QApplication::setActiveWindow(p.window.get());
        typeCommitted(p.child<QComboBox>(QStringLiteral("CmbFK0"))->lineEdit(), contracts::kAdvance);
        auto* amount = p.child<QLineEdit>(QStringLiteral("TxtFK2"));
        // Measured relative to the window, so a shift of a surrounding panel would show up as well
        // as one of the field itself. The label has not been filled for a contract yet at this
        // point.
        const QPoint before = amount->mapTo(p.window.get(), QPoint());
        QLineEdit* contract = p.child<QComboBox>(QStringLiteral("CmbFK1"))->lineEdit();
        typeCommitted(contract, kPaid);
        QTest::keyClick(contract, Qt::Key_Return);
        // A layout change is carried out by posted events; they must run before the position is
        // compared.
        QCoreApplication::processEvents();
        QVERIFY(p.child<QLabel>(QStringLiteral("LabSh"))->isVisible());
        QCOMPARE(p.child<QLabel>(QStringLiteral("LabSh"))->text(), QStringLiteral("未结算"));
        QCOMPARE(amount->mapTo(p.window.get(), QPoint()), before);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    void aboveTheLimitRefusedAndAWaitingPaymentNotPrinted()
    {
        PaymentDesk p(1);
        p.open();
        QCOMPARE(p.startPayment(contracts::kAdvance), QStringLiteral("75000"));
        // One hundredth above the proposal of 75000, the smallest excess the amount can express in
        // two decimals.
        p.typeAmount(QStringLiteral("75000.01"));
        p.prompter.expectInform(ContractPaymentStore::kOverLimit.arg(QStringLiteral("75000")));
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同付款表")).toInt(), 0);

        // Exactly the limit is accepted. Only the amount is retyped, since the refused entry
        // stayed in the form.
        p.typeAmount(QStringLiteral("75000"));
        p.prompter.expectInform(PaymentRegister::kPrintAfterReview);
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        // At level 1 the saved payment stays in state 0, and no ledger row exists until a review
        // passes it.
        QCOMPARE(paymentColumn(p.t.db(), "状态").toInt(), 0);
        QVERIFY(ledgerOf(p.t.db()).empty());

        p.showFirstListed();
        QCOMPARE(p.child<QLabel>(QStringLiteral("LabSh"))->text(), review::kNotReviewed);
        QCOMPARE(p.buttons(), QStringLiteral("110"));
    }

    // A two-level payment through both review windows opened by name: the
    // first pass hands it on, the second books it.
    void bothReviewWindowsDecideAPayment()
    {
        PaymentDesk p(2);
        // The reviewer is set before any window is created and differs from the maker, who is
        // passed to savePayment separately. The name 李四 must then turn up in 审核人2.
        p.session = contract_fixtures::user(QStringLiteral("李四"));
        QCOMPARE(savePayment(p.t.db(), contract_fixtures::user(), payment()), 1);
        // The second level is opened first to show that a payment does not reach it before the
        // first level has passed it.
        QCOMPARE(passInPaymentReview(p, names::window::kContractPaymentReview2), QStringLiteral("0/"));
        QCOMPARE(passInPaymentReview(p, names::window::kContractPaymentReview1), QStringLiteral("1/1"));
        // The first pass moves the payment on without booking it; the ledger row comes with the
        // last of the required reviews.
        QVERIFY(ledgerOf(p.t.db()).empty());
        QCOMPARE(passInPaymentReview(p, names::window::kContractPaymentReview2), QStringLiteral("1/1"));
        const std::vector<common::FundFlowRow> ledger = ledgerOf(p.t.db());
        QCOMPARE(ledger.size(), size_t(1));
        QCOMPARE(ledger.front().memo, QStringLiteral("合同乙方宏达劳务付款(现金)"));
        QCOMPARE(paymentColumn(p.t.db(), "审核人2").toString(), QStringLiteral("李四"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // The review centre hands a rejected payment back: the list holds it in
    // the register's column order and a double-click shows it for change.
    void aRejectedPaymentComesBackToItsMaker()
    {
        PaymentDesk p(1);
        QCOMPARE(savePayment(p.t.db(), p.session, payment()), 1);
        // The rejection is made straight through the store, by someone other than the maker, for
        // serial 1 at review level 1.
        QVERIFY(contracts::ContractPaymentReviewStore(p.t.db(), contract_fixtures::user(QStringLiteral("李四")), 1)
                    .decide(kPaid, 1, review::ReviewDecision::Reject, QStringLiteral("重填"))
                    .ok);
        p.open();
        const review::ReopenSpec* spec = review::findReopen(QStringLiteral("总(分)包合同付款审核未通过"));
        // Checked before use, as the lookup by title yields null when no entry matches.
        QVERIFY(spec);
        QCOMPARE(spec->window, PaymentRegister::kName);
        dialogs::WidgetCallerWindow caller(*p.window);
        // Fills the register's list for this contract and serial without 查找 or 查询 being pressed,
        // and brings the list panel Picture2 into view.
        review::prepareReopen(*spec, kPaid, QStringLiteral("1"), p.t.db(), p.prompter, caller);
        auto* list = p.child<QTableWidget>(QStringLiteral("MSF"));
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->item(0, 1)->text(), kPaid);
        // Column 15 is where the register's list shows the review state, so a shifted column order
        // would fail here.
        QCOMPARE(list->item(0, 15)->text(), review::kRejected);
        QVERIFY(p.child<QWidget>(QStringLiteral("Picture2"))->isVisible());
        const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(p.text(QStringLiteral("TxtFK2")), QStringLiteral("800"));
        QCOMPARE(p.child<QLabel>(QStringLiteral("LabSh"))->text(), QStringLiteral("未通过审核"));
        // A rejected payment can be corrected and saved again or deleted, but it has no voucher to
        // print.
        QCOMPARE(p.buttons(), QStringLiteral("110"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // A contract chosen before the kind is refused once, and the focus goes
    // to the kind.
    void aContractBeforeTheKindIsRefusedOnce()
    {
        PaymentDesk p(0);
        p.open();
        p.prompter.expectDialog(dialogs::PickListDialog::kName, chooseFirstListedRow);
        p.press("添加");
        QApplication::setActiveWindow(p.window.get());
        auto* contract = p.child<QComboBox>(QStringLiteral("CmbFK1"));
        // Only one refusal is queued, so a second one raised by the same choice would be
        // unscripted. The mouse is used because picking from the open list also moves the focus,
        // which typing into the field would not reproduce.
        p.prompter.expectInform(PaymentRegister::kChooseKind);
        chooseWithTheMouse(contract, kPaid);
        QCoreApplication::processEvents();
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.transcript().join('\n')));
        // The check is retried for a while, since the focus may arrive only after further events.
        QTRY_VERIFY(p.child<QComboBox>(QStringLiteral("CmbFK0"))->hasFocus());
    }

    // A settled contract warns an advance off when it is picked.
    void aKindThatDoesNotFitTheContractIsWarned()
    {
        PaymentDesk p(0);
        // Settled before the register opens, so the contract is already in that state when it is
        // picked.
        settlePaidContract(p.t.db(), 100);
        p.open();
        // Two messages are expected, in this order: an advance does not fit a settled contract,
        // and nothing is left to pay. The proposal is therefore 0 where the unsettled contract
        // gives 75000.
        QCOMPARE(p.startPayment(contracts::kAdvance,
                                {ContractPaymentStore::kAdvanceOnSettled, ContractPaymentStore::kNothingLeft}),
                 QStringLiteral("0"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.child<QLabel>(QStringLiteral("LabSh"))->text(), QStringLiteral("已结算"));
    }
};

// The test class is declared with Q_OBJECT in a source file, so its generated meta-object code has
// to be included after the class, at the end.
QUARROW_TEST(ContractReceiptPaymentWindowTest)
#include "contract_payment_window_test.moc"
