#include "contracts/works_settlement_window.h"

#include "app/query_tree.h"
#include "common/names.h"
#include "contracts/contract_seam.h"
#include "contracts/contracts_windows.h"
#include "contracts/works_settlement_review_store.h"
#include "dialogs/caller_window.h"
#include "dialogs/pick_list_dialog.h"
#include "pg_proxy.h"
#include "report_output.h"
#include "review/review_kinds.h"
#include "review/reopen_handlers.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"
#include "works_settlement_fixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using contracts::WorksSettlementRegister;
using contracts::WorksSettlementStore;
using namespace works_settlement_fixtures;
using namespace contract_fixtures;

namespace {

enum { ActualQuantity = 6, ActualPrice = 7, ActualAmount = 8 };

// The register as its menu row opens it, over a sub-contract of one line
// 10 × 90 with retention 50 and nothing paid.
// How the register's workstation reaches the database: straight, or
// through the proxy that loses a COMMIT's answer when told (on PostgreSQL).
enum class SettlementLink { Direct, ThroughProxy };

struct SettlementDesk {
    explicit SettlementDesk(int level = 0, SettlementLink link = SettlementLink::Direct)
        : proxy(link == SettlementLink::ThroughProxy ? std::make_unique<PgProxy>(t.target().port) : nullptr)
        , through(proxy ? std::make_unique<platform::Db>(proxy->target(t.target())) : nullptr)
    {
        if (through && !through->open())
            qFatal("no connection through the proxy: %s", qPrintable(through->lastError()));
        contract_payment_fixtures::preparePaymentSites(t.db());
        addSettlementContract(t.db());
        setSettlementLevel(t.db(), level);
        contracts::registerContractWindows(registry);
        window.reset(registry.create(names::window::kContractSettlements, context, {}));
        if (!window)
            return;
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        QApplication::setActiveWindow(window.get());
    }
    template <typename T>
    T* child(const char* name) const
    {
        return driving::child<T>(*window, name);
    }
    QString text(const char* name) const { return driving::text(*window, name); }
    QTableWidget* lines() const { return child<QTableWidget>("MSH"); }
    // 添加 picks the contract's party; its contracts drop down in CmbJS.
    void startWithTheContract()
    {
        prompter.expectDialog(dialogs::PickListDialog::kName, [](QDialog& dialog) {
            auto& list = static_cast<dialogs::PickListDialog&>(dialog);
            const QAbstractItemModel* rows = list.grid()->model();
            for (int r = 0; r < rows->rowCount(); ++r)
                if (rows->index(r, 1).data().toString() == kBuilder)
                    list.grid()->selectRow(r);
            list.HandBackPickedRow();
            return dialog.result();
        });
        driving::clickTool(*window, "添加");
        QApplication::setActiveWindow(window.get());
        QTest::mouseClick(child<QComboBox>("CmbJS")->lineEdit(), Qt::LeftButton);
        driving::chooseInList(*window, "CmbJS", kSettled);
        QApplication::setActiveWindow(window.get());
    }

    TestDb t;
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<platform::Db> through;
    common::Session session = user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, through ? *through : t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
};

// A click, then a double-click on the first listed settlement.
void openFirstListed(QTableWidget* list)
{
    const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
}

} // namespace

class WorksSettlementWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actualFiguresTypedOverTheGrid();
    void settledFoundShownAndPrinted();
    void rejectedReopensInTheRegister();
    void queryTreeOpensItReadOnly();
    void reviewWindowSearchesShowsAndPasses();
    void detailListsPrintBesideTheirFigures();
    void correctionWhileAwayIsNotTakenByTheStoredSettlement();
};

// The answer to 结算 is lost and the server goes away; the clerk corrects
// an actual figure meanwhile. Back, 结算 finds the settlement stored and
// shows it as stored: a stored settlement takes no change (it is deleted
// and entered anew), so the clerk is told the correction was not kept and
// is not offered it. One settlement, of the figures that went out.
void WorksSettlementWindowTest::correctionWhileAwayIsNotTakenByTheStoredSettlement()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (WorksSettlementWindowTest_pg)");
    SettlementDesk d(0, SettlementLink::ThroughProxy);
    QVERIFY(d.window);
    d.startWithTheContract();
    driving::typeIntoCell(d.lines(), 0, ActualQuantity, QStringLiteral("12"));
    QCOMPARE(d.text("TxtJS9"), QStringLiteral("1030"));
    d.proxy->cutNextCommitAnswerAndGoDown();
    d.prompter.expectInform(common::kSaveNotKnown);
    driving::clickTool(*d.window, "结算");
    QVERIFY2(d.prompter.done(), qPrintable(d.prompter.pending() + d.prompter.transcript().join(u'/')));

    driving::typeIntoCell(d.lines(), 0, ActualQuantity, QStringLiteral("13"));
    QCOMPARE(d.text("TxtJS9"), QStringLiteral("1120"));
    d.proxy->comeUp();
    d.prompter.expectInform(common::kEarlierSaveStored.arg(kSettled));
    d.prompter.expectInform(common::kEarlierSaveStoredChangeNotKept.arg(kSettled));
    driving::clickTool(*d.window, "结算");
    QVERIFY2(d.prompter.done(), qPrintable(d.prompter.pending() + d.prompter.transcript().join(u'/')));
    QCOMPARE(d.text("CmbJS"), kSettled);
    QCOMPARE(d.text("TxtJS9"), QStringLiteral("1030"));
    QCOMPARE(driving::cell(d.lines(), 0, ActualQuantity), QStringLiteral("12"));
    QVERIFY(!driving::toolEnabled(*d.window, "结算"));
    QCOMPARE(d.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同结算表")).toInt(), 1);
    QCOMPARE(settlementColumn(d.t.db(), "合同结算金额").toDouble(), 1030.0);
}

// The product follows a typed quantity or price, a typed amount stands
// until a factor changes, a cleared price makes the line 0; 合同实际金额
// and the settlement amount follow every committed edit.
void WorksSettlementWindowTest::actualFiguresTypedOverTheGrid()
{
    SettlementDesk d;
    QVERIFY(d.window);
    d.startWithTheContract();
    QVERIFY2(d.prompter.done(), qPrintable(d.prompter.pending()));
    QCOMPARE(d.text("CmbJsGd"), kSite);
    QCOMPARE(d.text("TxtJS0"), kBuilder);
    QCOMPARE(d.text("TxtJS1"), QStringLiteral("900"));
    QCOMPARE(d.text("TxtJS2"), QStringLiteral("900"));
    QCOMPARE(d.text("TxtJS9"), QStringLiteral("850"));
    QCOMPARE(d.text("Cmbfkzt"), contracts::kSettlementUnpaid);
    QCOMPARE(d.child<QLabel>("LabSh")->text(), WorksSettlementRegister::kNotSettled);

    const struct {
        int column;
        const char* typed;
        const char* lineAmount;
        const char* settlement;
    } edits[] = {
        {ActualQuantity, "12", "1080", "1030"},   // 12 × 90
        {ActualAmount, "999", "999", "949"},
        {ActualPrice, "80", "960", "910"},         // 12 × 80 replaces 999
        {ActualPrice, "", "0", "-50"},
    };
    for (const auto& edit : edits) {
        driving::typeIntoCell(d.lines(), 0, edit.column, QString::fromUtf8(edit.typed));
        QCOMPARE(driving::cell(d.lines(), 0, ActualAmount), QString::fromUtf8(edit.lineAmount));
        QCOMPARE(d.text("TxtJS2"), QString::fromUtf8(edit.lineAmount));
        QCOMPARE(d.text("TxtJS9"), QString::fromUtf8(edit.settlement));
    }
    // A letter is no figure; a row without a line opens no editor.
    d.prompter.expectInform(WorksSettlementRegister::kDigitsOnly);
    driving::typeIntoCell(d.lines(), 0, ActualQuantity, QStringLiteral("x"));
    QVERIFY2(d.prompter.done(), qPrintable(d.prompter.pending()));
    driving::clickCell(d.lines(), 3, ActualQuantity);
    QVERIFY(!d.lines()->viewport()->findChild<QLineEdit*>(QStringLiteral("TxtIn"))
            || !d.lines()->viewport()->findChild<QLineEdit*>(QStringLiteral("TxtIn"))->isVisible());
}

// 添加 → party → contract → actuals → 结算 at level 0 prints the sheet;
// 查找 → 查询 lists it, a double-click shows it with 删除 and 打印.
void WorksSettlementWindowTest::settledFoundShownAndPrinted()
{
    const ProgramShare share;
    SettlementDesk d;
    QVERIFY(d.window);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("Fbjs.pdf"));
    static_cast<WorksSettlementRegister*>(d.window.get())->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    d.startWithTheContract();
    driving::typeIntoCell(d.lines(), 0, ActualQuantity, QStringLiteral("12"));
    QCOMPARE(d.text("TxtJS9"), QStringLiteral("1030"));

    d.prompter.expectAsk(WorksSettlementRegister::kAskPrint, true);
    driving::clickTool(*d.window, "结算");
    QVERIFY2(d.prompter.done(), qPrintable(d.prompter.pending()));
    QCOMPARE(settlementColumn(d.t.db(), "合同结算金额").toDouble(), 1030.0);
    QCOMPARE(settlementColumn(d.t.db(), "合同金额").toDouble(), 1080.0);
    QCOMPARE(d.t->scalar(QStringLiteral("SELECT 实际金额 FROM 合同明细表")).toDouble(), 1080.0);
    const QString sheet = pdfText(pdf);
    for (const QString& part : {kSettled, kBuilder, QStringLiteral("1,030.00")})
        QVERIFY2(sheet.contains(part), qPrintable(sheet));

    driving::clickTool(*d.window, "查找");
    driving::click(*d.window, "Button1");
    auto* list = d.child<QTableWidget>("MSF");
    QCOMPARE(list->rowCount(), 1);
    openFirstListed(list);
    QCOMPARE(d.text("CmbJS"), kSettled);
    QCOMPARE(d.text("TxtJS2"), QStringLiteral("1080"));
    QCOMPARE(d.text("TxtJS9"), QStringLiteral("1030"));
    QCOMPARE(d.text("TxtJS14"), QStringLiteral("分包合同"));
    QCOMPARE(driving::cell(d.lines(), 0, ActualQuantity), QStringLiteral("12"));
    QVERIFY(driving::toolEnabled(*d.window, "删除"));
    QVERIFY(driving::toolEnabled(*d.window, "打印"));
    QVERIFY(!driving::toolEnabled(*d.window, "结算"));
}

// The review centre's rejected queue puts the one settlement into the
// register's list; shown, its maker may delete it, and the contract opens.
void WorksSettlementWindowTest::rejectedReopensInTheRegister()
{
    SettlementDesk d(1);
    QVERIFY(d.window);
    QVERIFY(WorksSettlementStore(d.t.db(), d.session).save(chosenPanel(d.t.db(), d.session)).saved());
    QVERIFY(contracts::WorksSettlementReviewStore(d.t.db(), user(QStringLiteral("王五")), 1)
                .decide(kSettled, review::ReviewDecision::Reject, {})
                .ok);
    const review::ReopenSpec* spec = review::findReopen(QStringLiteral("总(分)包合同结算审核未通过"));
    QVERIFY(spec);
    QCOMPARE(spec->window, names::window::kContractSettlements);
    dialogs::WidgetCallerWindow caller(*d.window);
    review::prepareReopen(*spec, kSettled, {}, d.t.db(), d.prompter, caller);
    auto* list = d.child<QTableWidget>("MSF");
    QCOMPARE(list->rowCount(), 1);
    openFirstListed(list);
    QCOMPARE(d.text("CmbJS"), kSettled);
    QCOMPARE(d.child<QLabel>("LabSh")->text(), QStringLiteral("未通过审核"));
    QVERIFY(driving::toolEnabled(*d.window, "删除"));
    QVERIFY(!driving::toolEnabled(*d.window, "打印"));
    d.prompter.expectAsk(WorksSettlementRegister::kAskDelete, true);
    driving::clickTool(*d.window, "删除");
    QVERIFY2(d.prompter.done(), qPrintable(d.prompter.pending()));
    QCOMPARE(d.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同结算表")).toInt(), 0);
    QVERIFY(contracts::contractOpen(d.t.db(), kSettled));
}

// From the query tree the register lists, shows and prints only.
void WorksSettlementWindowTest::queryTreeOpensItReadOnly()
{
    SettlementDesk d;
    const app::WindowProfile profile = app::queryTreeWindow(QStringLiteral("总(分)包合同结算查询"))->profile;
    std::unique_ptr<QWidget> query(d.registry.create(names::window::kContractSettlements, d.context, profile));
    QVERIFY(query);
    for (const char* caption : {"添加", "删除", "结算"})
        QVERIFY(!driving::tool(*query, QString::fromUtf8(caption))->isVisible());
    for (const char* caption : {"查找", "打印", "重置", "退出"})
        QVERIFY(driving::tool(*query, QString::fromUtf8(caption))->isVisible());
}

// The first level lists the waiting settlement; the exact search finds it
// by its party typed with blanks and not by a part of the name; a click
// shows it with its contract's kind and agreed amount; 通过 makes it
// effective and moves it to the decided list.
void WorksSettlementWindowTest::reviewWindowSearchesShowsAndPasses()
{
    SettlementDesk d(1);
    QVERIFY(WorksSettlementStore(d.t.db(), d.session).save(chosenPanel(d.t.db(), d.session)).saved());
    std::unique_ptr<QWidget> review(d.registry.create(names::window::kContractSettlementReview1, d.context, {}));
    QVERIFY(review);
    review->show();
    QVERIFY(QTest::qWaitForWindowExposed(review.get()));
    auto* pending = driving::child<QTableWidget>(*review, "MSF0");
    auto* decided = driving::child<QTableWidget>(*review, "MSF1");
    QCOMPARE(pending->rowCount(), 1);
    const struct {
        QString party;
        int found;
    } searches[] = {{QStringLiteral(" %1 ").arg(kBuilder), 1}, {kBuilder.left(2), 0}, {QString(), 1}};
    for (const auto& search : searches) {
        driving::child<QLineEdit>(*review, "Txtfind2")->setText(search.party);
        driving::click(*review, "VsNetBut10");
        QCOMPARE(pending->rowCount(), search.found);
    }
    driving::clickCell(pending, 0, 1);
    QCOMPARE(driving::text(*review, "Txt1"), kSettled);
    QCOMPARE(driving::text(*review, "Txt3"), QStringLiteral("分包合同"));
    QCOMPARE(driving::text(*review, "Txt4"), QStringLiteral("900"));
    QCOMPARE(driving::cell(driving::child<QTableWidget>(*review, "MSH"), 0, 1), QStringLiteral("瓦工"));
    driving::type(*review, "CmbSh", review::kPassed);
    d.prompter.expectInform(review::kReviewed);
    driving::clickTool(*review, "审核");
    QCOMPARE(settlementColumn(d.t.db(), "状态").toInt(), 1);
    QCOMPARE(pending->rowCount(), 0);
    QCOMPARE(decided->rowCount(), 1);
}

// Each 打印查看明细 prints its template over the rows behind its figure.
void WorksSettlementWindowTest::detailListsPrintBesideTheirFigures()
{
    const ProgramShare share;
    SettlementDesk d;
    QVERIFY(d.window);
    addContractDocument(d.t.db(), "合同变更表", 1, 20, 1, contracts::kIncrease);
    addContractDocument(d.t.db(), "合同变更表", 2, 10, 1, contracts::kDecrease);
    addContractDocument(d.t.db(), "合同索赔表", 1, 5, 1);
    addContractDocument(d.t.db(), "合同奖励表", 1, 3, 1);
    addContractDocument(d.t.db(), "合同付款表", 1, 600, 1);
    d.startWithTheContract();
    QCOMPARE(d.text("TxtJS9"), QStringLiteral("258"));
    QTemporaryDir folder;
    const char* figures[] = {"20.00", "10.00", "5.00", "3.00", "600.00"};
    for (int i = 1; i <= 5; ++i) {
        const QString pdf = folder.filePath(QStringLiteral("%1.pdf").arg(i));
        static_cast<WorksSettlementRegister*>(d.window.get())->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        driving::click(*d.window, qPrintable(QStringLiteral("CmdJS%1").arg(i)));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QString::fromUtf8(figures[i - 1])), qPrintable(text));
    }
}

QUARROW_TEST(WorksSettlementWindowTest)
#include "works_settlement_window_test.moc"
