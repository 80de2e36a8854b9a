#include "contracts/adjustment_window.h"

#include "adjustment_fixtures.h"
#include "app/query_tree.h"
#include "common/names.h"
#include "contracts/contracts_windows.h"
#include "dialogs/caller_window.h"
#include "dialogs/pick_list_dialog.h"
#include "pg_proxy.h"
#include "review/reopen_handlers.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolBar>

using namespace adjustment_fixtures;
using contract_fixtures::kSite;
using contracts::AdjustmentWindow;

namespace {

// The query tree's item that opens the register as a query.
QString queryItemOf(const QString& name)
{
    if (name == names::window::kContractClaims)
        return QStringLiteral("总(分)包合同索赔查询");
    if (name == names::window::kContractRewards)
        return QStringLiteral("总(分)包合同奖励查询");
    return QStringLiteral("总(分)包合同变更查询");
}

// A register as its menu row or the query tree opens it: by name through
// the registry, with its real site pick and voucher print.
// How the register's workstation reaches the database: straight, or
// through the proxy that loses a COMMIT's answer when told (on PostgreSQL).
enum class RegisterLink { Direct, ThroughProxy };

struct OpenedRegister {
    OpenedRegister(const QString& name, bool readOnly = false, RegisterLink link = RegisterLink::Direct)
        : proxy(link == RegisterLink::ThroughProxy ? std::make_unique<PgProxy>(t.target().port) : nullptr)
        , through(proxy ? std::make_unique<platform::Db>(proxy->target(t.target())) : nullptr)
    {
        if (through && !through->open())
            qFatal("no connection through the proxy: %s", qPrintable(through->lastError()));
        prepare(t.db());
        t.db().exec(QStringLiteral("INSERT INTO 项目表(编号, 项目名称, 计量单位, 成本单价) VALUES ('XM001', '误工费', '工日', 12.5)"));
        contracts::registerContractWindows(registry);
        app::WindowProfile profile;
        if (readOnly)
            profile = app::queryTreeWindow(queryItemOf(name))->profile;
        window.reset(registry.create(name, context, profile));
        if (window) {
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get()))
                qWarning("window not shown");
            QApplication::setActiveWindow(window.get());
        }
    }
    template <typename T>
    T* child(const char* name) const
    {
        return driving::child<T>(*window, name);
    }
    void press(const char* caption) { driving::clickTool(*window, caption); }
    bool offered(const char* caption) const
    {
        const QAction* action = driving::tool(*window, QString::fromUtf8(caption));
        return action->isVisible() && action->isEnabled();
    }
    // The site pick list: its first site.
    void expectSitePick()
    {
        prompter.expectDialog(dialogs::PickListDialog::kName, [](QDialog& dialog) {
            auto& list = static_cast<dialogs::PickListDialog&>(dialog);
            list.grid()->selectRow(0);
            list.HandBackPickedRow();
            return dialog.result();
        });
    }
    // A drop-down of the voucher: a click fills its list, the entry is
    // chosen from the list that drops down.
    void choose(const char* name, const QString& entry)
    {
        QApplication::setActiveWindow(window.get());
        QTest::mouseClick(child<QComboBox>(name)->lineEdit(), Qt::LeftButton);
        driving::chooseInList(*window, name, entry);
        // The closed list leaves the window without the activation.
        QApplication::setActiveWindow(window.get());
    }

    TestDb t;
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<platform::Db> through;
    common::Session session = contract_fixtures::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, through ? *through : t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
};

// 添加, the contract chosen (and a change's kind and unit), then each box
// of `typed` (box, text, box, text...) typed.
void typeNewDocument(OpenedRegister& o, const QString& name, const QStringList& typed)
{
    o.expectSitePick();
    o.press("添加");
    o.choose("cmbSp0", kContract);
    if (name == names::window::kContractChanges) {
        o.choose("cmbSp1", contracts::kIncrease);
        o.choose("cmbSp2", QStringLiteral("平方米"));
    }
    for (qsizetype i = 0; i + 1 < typed.size(); i += 2) {
        const QByteArray box = typed[i].toUtf8();
        if (auto* lines = o.window->findChild<QPlainTextEdit*>(typed[i])) {
            typeCommitted(lines, typed[i + 1]);
        } else {
            driving::typeText(*o.window, box.constData(), typed[i + 1]);
        }
    }
}

} // namespace

class AdjustmentWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void claimByKeysSavedFoundShownAndPrinted();
    void queryTreeOpensItReadOnly_data();
    void queryTreeOpensItReadOnly();
    void settledContractIsRefusedAtItsChoice();
    void rejectedDocumentReopensByItsSerial();
    void savedForReviewSaysSoOnce();
    void contractListOpensFullAfterTheSitePick();
    void correctionWhileAwayIsAChangeOfTheStoredDocument_data();
    void correctionWhileAwayIsAChangeOfTheStoredDocument();
    void leavingAfterALostAnswerStoresTheDocumentOnce_data();
    void leavingAfterALostAnswerStoresTheDocumentOnce();
};

// 添加 → site → contract → item → 4 × 12.5 = 50 → 保存; 查找 → 查询 lists
// it, a double-click shows it, and its voucher is the shown claim.
void AdjustmentWindowTest::claimByKeysSavedFoundShownAndPrinted()
{
    const ProgramShare share;
    OpenedRegister o(names::window::kContractClaims);
    QVERIFY(o.window);
    auto* window = qobject_cast<AdjustmentWindow*>(o.window.get());
    QVERIFY(window);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("fbhtsp.pdf"));
    window->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});

    o.expectSitePick();
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QCOMPARE(o.child<QComboBox>("CmbSpGd")->currentText(), kSite);
    QCOMPARE(o.child<QLineEdit>("TxtSp7")->text(), contract_fixtures::kMaker);
    o.choose("cmbSp0", kContract);
    QCOMPARE(o.child<QLineEdit>("TxtSp0")->text(), contract_fixtures::kBuilder);
    QCOMPARE(o.child<QLineEdit>("TxtSp1")->text(), QStringLiteral("1"));
    // A letter in the quantity is dropped with a word.
    o.prompter.expectInform(AdjustmentWindow::kDigitsOnly);
    driving::typeText(*o.window, "TxtSp4", QStringLiteral("4x"));
    QCOMPARE(o.child<QLineEdit>("TxtSp4")->text(), QStringLiteral("4"));
    o.choose("cmbSp1", QStringLiteral("误工费"));
    QCOMPARE(o.child<QLineEdit>("TxtSp2")->text(), QStringLiteral("工日"));
    QCOMPARE(o.child<QLineEdit>("TxtSp3")->text(), QStringLiteral("12.5"));
    QCOMPARE(o.child<QLineEdit>("TxtSp5")->text(), QStringLiteral("50"));
    o.prompter.expectInform(AdjustmentWindow::kSaved);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.t.db().scalar("SELECT 金额 FROM 合同索赔表 WHERE 合同编号 = ? AND 机器编号 = 1", {kContract}).toDouble(), 50.0);
    // Effective at once, the claim just saved is what 打印 prints.
    o.prompter.expectDialog(names::window::kPaperChoice, [](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("Opt0")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    o.press("打印");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QVERIFY2(pdfText(pdf).contains(kContract) && pdfText(pdf).contains(QStringLiteral("误工费")), qPrintable(pdfText(pdf)));
    QFile::remove(pdf);

    o.press("查找");
    driving::click(*o.window, "Button1");
    auto* list = o.child<QTableWidget>("MSF");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(driving::cell(list, 0, 2), QStringLiteral("误工费"));
    const QPoint cell = list->visualItemRect(list->item(0, 2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(o.child<QComboBox>("cmbSp0")->currentText(), kContract);
    QCOMPARE(o.child<QLineEdit>("TxtSp5")->text(), QStringLiteral("50"));
    // Saved where no review applies, the claim is effective and prints.
    QVERIFY(o.offered("删除") && o.offered("保存") && o.offered("打印"));
    // On A4 and on the dot-matrix twin.
    for (const char* option : {"Opt0", "Opt1"}) {
        o.prompter.expectDialog(names::window::kPaperChoice, [option](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QRadioButton*>(QString::fromUtf8(option)), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        o.press("打印");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(kContract) && text.contains(QStringLiteral("误工费")) && text.contains(QStringLiteral("50.00"))
                     && text.contains(QStringLiteral("合同索赔单")),
                 qPrintable(text));
        QFile::remove(pdf);
    }
}

// Saved where a review applies, the claim says it was saved and nothing
// more: no empty message after it, and no print offered.
void AdjustmentWindowTest::savedForReviewSaysSoOnce()
{
    OpenedRegister o(names::window::kContractClaims);
    QVERIFY(o.window);
    adjustment_fixtures::setAdjustmentLevel(o.t.db(), contracts::AdjustmentKind::Claim, 1);
    o.expectSitePick();
    o.press("添加");
    o.choose("cmbSp0", kContract);
    driving::typeText(*o.window, "TxtSp4", QStringLiteral("4"));
    o.choose("cmbSp1", QStringLiteral("误工费"));
    o.prompter.expectInform(AdjustmentWindow::kSaved);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.t.db().scalar("SELECT 级别 FROM 合同索赔表 WHERE 合同编号 = ?", {kContract}).toInt(), 1);
}

void AdjustmentWindowTest::queryTreeOpensItReadOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("claims") << names::window::kContractClaims;
    QTest::newRow("rewards") << names::window::kContractRewards;
    QTest::newRow("changes") << names::window::kContractChanges;
}

// As a query the register lists, shows and prints, and writes nothing.
void AdjustmentWindowTest::queryTreeOpensItReadOnly()
{
    QFETCH(QString, name);
    OpenedRegister o(name, true);
    QVERIFY(o.window);
    for (const char* caption : {"添加", "删除", "保存"})
        QVERIFY2(!o.offered(caption), caption);
    QVERIFY(o.offered("查找"));
    o.press("查找");
    o.prompter.expectInform(AdjustmentWindow::kNoRecord);
    driving::click(*o.window, "Button1");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
}

// A settled contract is named, then emptied: the save stops at the contract.
void AdjustmentWindowTest::settledContractIsRefusedAtItsChoice()
{
    OpenedRegister o(names::window::kContractRewards);
    settle(o.t.db());
    o.expectSitePick();
    o.press("添加");
    o.prompter.expectInform(QStringLiteral("该合同已结算，不可再添加奖励单，请重新选择合同！"));
    o.choose("cmbSp0", kContract);
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QCOMPARE(o.child<QComboBox>("cmbSp0")->currentText(), QString());
    driving::typeText(*o.window, "TxtSp2", QStringLiteral("300"));
    o.prompter.expectInform(contracts::AdjustmentStore::kContractRequired);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QCOMPARE(o.t.db().scalar("SELECT COUNT(*) FROM 合同奖励表").toInt(), 0);
}

// The review centre hands the maker his rejected changes: a double-click
// shows the serial clicked, not the contract's first, and its delete takes
// that row alone from the list.
void AdjustmentWindowTest::rejectedDocumentReopensByItsSerial()
{
    OpenedRegister o(names::window::kContractChanges);
    contracts::AdjustmentStore store(o.t.db(), o.session, contracts::adjustmentConfig(contracts::AdjustmentKind::Change));
    QVERIFY(store.save(change()).saved());
    QVERIFY(store.save(change(contracts::kDecrease, "2", "10", "20")).saved());
    const review::ReopenSpec* reopen = review::findReopen(QStringLiteral("总(分)包合同变更审核未通过"));
    QVERIFY(reopen);
    dialogs::WidgetCallerWindow caller(*o.window);
    for (const char* serial : {"1", "2"})
        review::prepareReopen(*reopen, kContract, QString::fromUtf8(serial), o.t.db(), o.prompter, caller);
    auto* list = o.child<QTableWidget>("MSF");
    QVERIFY(list->isVisible());
    QCOMPARE(list->rowCount(), 2);
    const QPoint cell = list->visualItemRect(list->item(1, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(o.child<QLineEdit>("TxtSp1")->text(), QStringLiteral("2"));
    QCOMPARE(o.child<QComboBox>("cmbSp1")->currentText(), contracts::kDecrease);
    QCOMPARE(o.child<QLineEdit>("TxtSp5")->text(), QStringLiteral("20"));
    // Its maker may correct it; the delete takes that serial alone.
    QVERIFY(o.offered("删除") && o.offered("保存"));
    o.prompter.expectAsk(contracts::changeWindowConfig().askDelete, true);
    o.prompter.expectInform(contracts::changeWindowConfig().deleted);
    o.press("删除");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.t.db().scalar("SELECT COUNT(*) FROM 合同变更表 WHERE 机器编号 = 1").toInt(), 1);
    QCOMPARE(o.t.db().scalar("SELECT COUNT(*) FROM 合同变更表 WHERE 机器编号 = 2").toInt(), 0);
    // The other change of the contract stays listed.
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(driving::cell(list, 0, 1), QStringLiteral("1"));
}

// Back from the site list the contract field keeps the focus it had: its
// list, opened by its arrow, holds the site's contracts as they are now.
void AdjustmentWindowTest::contractListOpensFullAfterTheSitePick()
{
    OpenedRegister o(names::window::kContractChanges);
    QVERIFY(o.window);
    o.expectSitePick();
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    auto* contract = o.child<QComboBox>("cmbSp0");
    contract->setFocus(Qt::ActiveWindowFocusReason);   // the window active again
    const QString registered = QStringLiteral("FBHT240305002");   // by another workstation meanwhile
    addContract(o.t.db(), registered);
    QCoreApplication::processEvents();
    QStyleOptionComboBox option;
    option.initFrom(contract);
    option.editable = contract->isEditable();
    option.subControls = QStyle::SC_All;
    QTest::mouseClick(contract, Qt::LeftButton, {},
                      contract->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, contract)
                          .center());
    const bool listed = contract->findText(kContract) >= 0 && contract->findText(registered) >= 0;
    contract->hidePopup();
    QVERIFY(listed);
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
}

void AdjustmentWindowTest::correctionWhileAwayIsAChangeOfTheStoredDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("typed");   // box, text, box, text...
    QTest::addColumn<QString>("amountBox");
    QTest::newRow("reward") << names::window::kContractRewards << "合同奖励表"
                            << QStringList{"TxtSp2", "300", "TxtSp3", "提前完工"} << "TxtSp2";
    QTest::newRow("change") << names::window::kContractChanges << "合同变更表"
                            << QStringList{"TxtSp2", "加砌隔墙", "TxtSp3", "3", "TxtSp4", "100"} << "TxtSp5";
}

// The answer to a save is lost and the server goes away; the clerk
// corrects the amount meanwhile. Back, 保存 finds the first save stored:
// the window shows that document, its serial, asks, and puts the
// correction back over it; the next 保存 changes it. Deleted with its
// answer lost too, the next 删除 finds it gone: the clerk's own delete.
void AdjustmentWindowTest::correctionWhileAwayIsAChangeOfTheStoredDocument()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (AdjustmentWindowTest_pg)");
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(QStringList, typed);
    QFETCH(QString, amountBox);
    OpenedRegister o(name, false, RegisterLink::ThroughProxy);
    QVERIFY(o.window);
    typeNewDocument(o, name, typed);
    QCOMPARE(o.child<QLineEdit>(amountBox.toUtf8().constData())->text(), QStringLiteral("300"));
    // Known by its contract and its serial there, never by a bare serial.
    const QString toldAs = kContract + QStringLiteral(" 序号 1");
    o.proxy->cutNextCommitAnswerAndGoDown();
    o.prompter.expectInform(common::kSaveNotKnown);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));

    auto* amount = o.child<QLineEdit>(amountBox.toUtf8().constData());
    amount->setFocus(Qt::TabFocusReason);
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("350"));
    o.proxy->comeUp();
    o.prompter.expectAsk(common::kEarlierSaveStoredKeepChange.arg(toldAs), true);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.child<QLineEdit>("TxtSp1")->text(), QStringLiteral("1"));
    QCOMPARE(amount->text(), QStringLiteral("350"));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
    QCOMPARE(o.t.db().scalar(count).toInt(), 1);

    o.prompter.expectInform(AdjustmentWindow::kSaved);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.t.db().scalar(count).toInt(), 1);
    QCOMPARE(o.t.db().scalar(QStringLiteral("SELECT 金额 FROM %1").arg(table)).toDouble(), 350.0);

    // Shown again and deleted, the delete's answer lost.
    o.press("查找");
    driving::click(*o.window, "Button1");
    auto* list = o.child<QTableWidget>("MSF");
    QCOMPARE(list->rowCount(), 1);
    const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
    o.proxy->cutNextCommitAnswerAndGoDown();
    const QString& askDelete = name == names::window::kContractChanges ? contracts::changeWindowConfig().askDelete
                                                                       : contracts::rewardWindowConfig().askDelete;
    o.prompter.expectAsk(askDelete, true);
    o.prompter.expectInform(common::kWriteOutcomeUnknown);
    o.press("删除");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    o.proxy->comeUp();
    o.prompter.expectInform(common::kEarlierWriteDone.arg(kContract));
    o.press("删除");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.t.db().scalar(count).toInt(), 0);
    QVERIFY(!o.offered("删除") && !o.offered("保存"));
}

void AdjustmentWindowTest::leavingAfterALostAnswerStoresTheDocumentOnce_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("重置") << QStringLiteral("重置");
    QTest::newRow("Esc") << QStringLiteral("退出");
}

// A save whose answer was lost stays the entry's when the clerk leaves it,
// by 重置 or Esc: each asks in the save's own words, never "单据尚未保存"
// (No keeps the entry). Back, the window's next step (添加, or 保存 on the
// entry kept) finds it stored and says so: one document, shown unchanged.
void AdjustmentWindowTest::leavingAfterALostAnswerStoresTheDocumentOnce()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (AdjustmentWindowTest_pg)");
    QFETCH(QString, step);
    const QString& name = names::window::kContractRewards;
    OpenedRegister o(name, false, RegisterLink::ThroughProxy);
    QVERIFY(o.window);
    typeNewDocument(o, name, {"TxtSp2", "300", "TxtSp3", "提前完工"});
    const QString told = kContract + QStringLiteral(" 序号 1");   // its contract and its serial there
    o.proxy->cutNextCommitAnswerAndGoDown();
    o.prompter.expectInform(common::kSaveNotKnown);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));

    const bool reset = step == QStringLiteral("重置");
    const auto leave = [&] {
        if (reset)
            o.press("重置");
        else
            QTest::keyClick(o.window.get(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    };
    const QString question = common::kLeavingSaveNotKnown.arg(step);
    o.prompter.expectAsk(question, false);
    leave();
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QVERIFY(o.window->isVisible());
    QCOMPARE(o.child<QLineEdit>("TxtSp2")->text(), QStringLiteral("300"));
    o.prompter.expectAsk(question, true);
    leave();
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));

    o.proxy->comeUp();
    o.prompter.expectInform(common::kEarlierSaveStored.arg(told));
    if (reset) {
        o.expectSitePick();
        o.press("添加");
    } else {
        QVERIFY(!o.window->isVisible());
        o.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(o.window.get()));
        QApplication::setActiveWindow(o.window.get());
        o.press("保存");
        QCOMPARE(o.child<QLineEdit>("TxtSp1")->text(), QStringLiteral("1"));
    }
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 合同奖励表")).toInt(), 1);
    // The stored document shown as stored: 重置 has nothing to ask.
    if (!reset) {
        o.press("重置");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    }
}

QUARROW_TEST(AdjustmentWindowTest)
#include "adjustment_window_test.moc"
