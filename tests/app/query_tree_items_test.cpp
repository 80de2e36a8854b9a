#include "app/main_window.h"
#include "app/query_tree.h"
#include "common/names.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/store_access.h"
#include "contracts/adjustment_store.h"
#include "contracts/contract_store.h"
#include "contracts/contracts_windows.h"
#include "contracts/party_store.h"
#include "contracts/works_settlement_store.h"
#include "scripted_prompter.h"
#include "suppliers/settlement_query_window.h"
#include "suppliers/supplier_windows.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>

using app::MainWindow;
using app::WindowProfile;
using app::WindowRegistry;
using common::StoreAccess;

namespace {

// Used both as the user's site and as the site of the inserted settlements, so those rows belong
// to a site the user has.
const QString kSite = QStringLiteral("一号工地");

// Every function and query item except the first tab of the cash, bank and
// fixed-asset windows: a tab item then offers fewer tabs than it has.
common::Session queryUser()
{
    common::Session s;
    s.personId = "010001";
    s.personName = "张三";
    s.functionList = QString(app::kFunctionCount, u'1');
    // Functions are counted from 1 and the string from 0, so function 51 is the character at index
    // 50.
    for (int withheld : {51, 72, 74})
        s.functionList[withheld - 1] = u'0';
    s.queryList = QString(app::kQueryItemCount, u'1');
    s.sites = {kSite};
    return s;
}

// Searches all levels for the exact text. Returns null when nothing matches and also when several
// items do, so a doubled caption makes click() fail instead of hitting one of them.
QTreeWidgetItem* node(QTreeWidget& tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.size() == 1 ? found.first() : nullptr;
}

// The main window logged in as queryUser(), shown, clicking its tree.
struct QueryDesk {
    // The windows are registered before the main window is built, and the user is logged in before
    // it is shown. Waiting for exposure matters because click() works with real positions in the
    // tree.
    explicit QueryDesk(const std::function<void(WindowRegistry&)>& windows) : t(TestDb::Content::Seeded)
    {
        windows(registry);
        main = std::make_unique<MainWindow>(t.db(), prompter, registry, MainWindow::EndProgram{});
        main->logIn(queryUser());
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            qWarning("main window not shown");
    }
    // Returns false if the item is missing or not unique. For a modal window the call comes back
    // only after the scripted dialog handler has run.
    bool click(const QString& item)
    {
        auto* tree = driving::child<QTreeWidget>(*main, "Tree");
        QTreeWidgetItem* found = node(*tree, item);
        if (!found)
            return false;
        // Scrolling opens collapsed parents and brings the item into the viewport. Without it
        // visualItemRect() could give an empty or outlying rectangle, and the click would miss.
        tree->scrollToItem(found);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found).center());
        return true;
    }

    // The order of the members matters: main comes last and is destroyed first, while the
    // database, prompter and registry it was built with still exist.
    TestDb t;
    ScriptedPrompter prompter;
    WindowRegistry registry;
    std::unique_ptr<MainWindow> main;
};

// The profile is kept as a copy, because the creator receives it by reference and the test reads
// it after the click has returned.
struct Opened {
    QString name;
    WindowProfile profile;
};

// Every window a window item names, each noting the profile it was built with.
void recordEveryWindow(WindowRegistry& registry, QList<Opened>& log)
{
    namespace W = names::window;
    // Each creator keeps a reference to the log, which must outlive the registry, but its own copy
    // of the name, since the loop variable is gone by the time a window is opened.
    for (const QString& name :
         {W::kContractParties, W::kContracts, W::kContractChanges, W::kContractClaims, W::kContractRewards,
          W::kContractSettlements, W::kSettlementQuery, W::kMachineryRentalReport, W::kTransferQuery, W::kStockQuery,
          W::kSiteMaterialSummary, W::kFineReport, W::kLoanRepaymentQuery, W::kBankDepositReport,
          W::kCounterpartAccounts, W::kCash, W::kBankAccounts, W::kPlanExecutionQuery, W::kPlanQuery,
          W::kBudgetExecutionQuery, W::kFixedAssets, W::kPurchaseContractQuery})
        registry.add(name, [&log, name](app::WindowContext&, const WindowProfile& profile) {
            log << Opened{name, profile};
            auto* dialog = new QDialog;
            dialog->setObjectName(name);
            dialog->setAttribute(Qt::WA_DontShowOnScreen);
            return dialog;
        });
}

// The buttons of the window's toolbars by object name: shown or not.
QStringList shownButtons(QWidget& window, const QStringList& names)
{
    // The action's own flag is not enough: a button that does not fit the toolbar is hidden
    // although its action is visible. Both must be visible, and an action without a widget is
    // passed over. The result follows toolbar order, so callers sort before comparing.
    QStringList shown;
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (names.contains(action->objectName()) && action->isVisible() && bar->widgetForAction(action)
                && bar->widgetForAction(action)->isVisible())
                shown << action->objectName();
    return shown;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A store's save and delete under one access.
using Writes = std::function<std::pair<common::SaveOutcome, common::WriteOutcome>(platform::Db&, const common::Session&,
                                                                                  StoreAccess)>;

// Dialog handler for tests that only care that the window was opened: it answers Rejected without
// touching the dialog.
int rejectAfter(QDialog&)
{
    return QDialog::Rejected;
}

} // namespace

// Lets the function type travel through QVariant, which test data columns and QFETCH need. It has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Writes)

class QueryTreeItemsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowItemOpensItsWindowWithItsProfile_data();
    void windowItemOpensItsWindowWithItsProfile();
    void windowNotBuiltSaysSo();
    void contractWindowShowsOnlyItsQueryButtons_data();
    void contractWindowShowsOnlyItsQueryButtons();
    void lookOnlyStoreRefusesEveryWrite_data();
    void lookOnlyStoreRefusesEveryWrite();
    void lookOnlyPartyStoreLeavesTheRegisterAsItWas();
    void settlementQueryShowsTheRowAndHandsNothingBack();
};

// The row name is the caption of the tree item: the test clicks whatever currentDataTag() returns,
// so it must match the tree's text exactly.
void QueryTreeItemsTest::windowItemOpensItsWindowWithItsProfile_data()
{
    namespace W = names::window;
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QList<int>>("pages");
    // Goes with pages: where no pages are listed it is -1, and otherwise it is one of the pages
    // listed.
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("caller");
    QTest::addColumn<bool>("modeless");
    QTest::addColumn<bool>("readOnly");
    const QStringList none;
    const QStringList adjustments = {"添加", "删除", "保存"};
    const QString own;   // the window's own caption
    // The return type is spelled out because a plain lambda would return the row by value, while
    // the columns have to be streamed into the row Qt Test holds.
    const auto row = [](const char* item) -> QTestData& { return QTest::newRow(item); };
    row("总(分)包合同主体查询") << W::kContractParties << own << QStringList{"添加", "删除", "保存", "刷新"}
                                << QList<int>{} << -1 << 0 << false << true;
    row("总(分)包合同查询") << W::kContracts << own << QStringList{"添加", "删除", "保存", "扫描件", "重置"}
                            << QList<int>{} << -1 << 0 << false << true;
    row("总(分)包合同变更查询") << W::kContractChanges << own << adjustments << QList<int>{} << -1 << 0 << false << true;
    row("总(分)包合同索赔查询") << W::kContractClaims << own << adjustments << QList<int>{} << -1 << 0 << false << true;
    row("总(分)包合同奖励查询") << W::kContractRewards << own << adjustments << QList<int>{} << -1 << 0 << false << true;
    row("总(分)包合同结算查询") << W::kContractSettlements << own << QStringList{"添加", "删除", "结算"}
                                << QList<int>{} << -1 << 0 << false << true;
    row("供应商结算查询") << W::kSettlementQuery << own << none << QList<int>{} << -1
                          << names::settle_query_mode::kShow << false << true;
    // The one modeless row, and one of the two with a caption of its own; the test compares that
    // caption with the title of the open window.
    row("租赁机械设备查询") << W::kMachineryRentalReport << QStringLiteral("租赁设备明细查询") << none << QList<int>{} << -1 << 0
                            << true << false;
    row("原材料调拨查询") << W::kTransferQuery << QStringLiteral("调拨明细查询") << none << QList<int>{} << -1 << 2 << false << true;
    row("原材料库存查询") << W::kStockQuery << own << none << QList<int>{} << -1 << 0 << false << false;
    row("工地材料综合查询") << W::kSiteMaterialSummary << own << none << QList<int>{} << -1 << 0 << false << false;
    row("罚款明细查询") << W::kFineReport << own << none << QList<int>{} << -1 << 0 << false << false;
    // Tabs: those granted in the item's range (the first tab of each withheld
    // where it has one to withhold), then the item's own tab current.
    row("借款还款查询") << W::kLoanRepaymentQuery << own << none << QList<int>{2} << 2 << 0 << false << false;
    row("银行存取款查询") << W::kBankDepositReport << own << none << QList<int>{} << -1 << 0 << false << false;
    row("单位外来查询") << W::kCounterpartAccounts << own << none << QList<int>{} << -1 << 0 << false << false;
    row("现金日记账查询") << W::kCash << own << none << QList<int>{1} << 1 << 0 << false << false;
    row("银行日记账查询") << W::kBankAccounts << own << none << QList<int>{1, 2} << 2 << 0 << false << false;
    row("采购计划执行情况查询") << W::kPlanExecutionQuery << own << none << QList<int>{} << -1 << 0 << false << false;
    row("采购计划综合查询") << W::kPlanQuery << own << none << QList<int>{} << -1 << 0 << false << false;
    row("预算执行情况查询") << W::kBudgetExecutionQuery << own << none << QList<int>{} << -1 << 0 << false << false;
    row("固定资产统计") << W::kFixedAssets << own << none << QList<int>{1, 2} << 2 << 0 << false << false;
    row("供销合同综合查询") << W::kPurchaseContractQuery << own << none << QList<int>{} << -1 << 0 << false << false;
}

// A click on a window item opens that window alone, with the item's
// profile; a modal one waits in the click, a modeless one does not.
void QueryTreeItemsTest::windowItemOpensItsWindowWithItsProfile()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QStringList, hidden);
    QFETCH(QList<int>, pages);
    QFETCH(int, selected);
    QFETCH(int, caller);
    QFETCH(bool, modeless);
    QFETCH(bool, readOnly);
    // Declared before the desk because the recording creators write into it as long as the
    // registry exists.
    QList<Opened> opened;
    QueryDesk desk([&opened](WindowRegistry& registry) { recordEveryWindow(registry, opened); });
    // Only a modal window passes through the prompter. Scripting a modeless one would leave the
    // expectation unmet and done() false.
    if (!modeless)
        desk.prompter.expectDialog(window, rejectAfter);
    QVERIFY(desk.click(QString::fromUtf8(QTest::currentDataTag())));
    QVERIFY2(desk.prompter.done(), qPrintable(desk.prompter.pending() + desk.prompter.transcript().join('\n')));
    // Exactly one entry: neither a second window nor a second build of the same one is allowed.
    QCOMPARE(opened.size(), 1);
    const WindowProfile& profile = opened.first().profile;
    QCOMPARE(opened.first().name, window);
    QCOMPARE(profile.caption, caption);
    QCOMPARE(profile.hiddenButtons, hidden);
    QCOMPARE(profile.visiblePages, pages);
    QCOMPARE(profile.selectedPage, selected);
    QCOMPARE(profile.callerCode, caller);
    QCOMPARE(profile.modeless, modeless);
    QCOMPARE(profile.readOnly, readOnly);
    if (modeless) {
        // Nobody hands out a pointer to a modeless window, so it is looked up by object name among
        // the top-level widgets.
        QWidget* beside = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == window)
                beside = top;
        QVERIFY(beside && beside->isVisible());
        // The recording creator sets no title, so the caption can only have been put there by the
        // code that opened the window.
        QCOMPARE(beside->windowTitle(), caption);
        beside->close();
    }
}

// An item whose window is not there yet names it and opens nothing.
void QueryTreeItemsTest::windowNotBuiltSaysSo()
{
    // An empty registry, so no item can find its window.
    QueryDesk desk([](WindowRegistry&) {});
    // The first item's profile has a caption of its own, which the message uses; the second has
    // none and is named by its window. Each message belongs to one of the two clicks below, in
    // this order.
    desk.prompter.expectInform(common::kNotAvailable + QStringLiteral("（租赁设备明细查询）"));
    desk.prompter.expectInform(common::kNotAvailable + QStringLiteral("（") + names::window::kContractClaims
                               + QStringLiteral("）"));
    QVERIFY(desk.click(QStringLiteral("租赁机械设备查询")));
    QVERIFY(desk.click(QStringLiteral("总(分)包合同索赔查询")));
    QVERIFY2(desk.prompter.done(), qPrintable(desk.prompter.pending() + desk.prompter.transcript().join('\n')));
}

// Both lists hold object names of toolbar actions. A button that is in neither list is not
// checked.
void QueryTreeItemsTest::contractWindowShowsOnlyItsQueryButtons_data()
{
    namespace W = names::window;
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    const QStringList adjustmentShown = {"查找", "打印", "重置", "退出"};
    const QStringList adjustmentHidden = {"添加", "删除", "保存"};
    QTest::newRow("总(分)包合同主体查询") << W::kContractParties << QStringList{"查询", "打印", "退出"}
                                          << QStringList{"添加", "删除", "保存", "刷新"};
    // 模板修复, the eighth button, stays as it is.
    QTest::newRow("总(分)包合同查询") << W::kContracts << QStringList{"查询", "退出", "模板修复"}
                                      << QStringList{"添加", "删除", "保存", "扫描件", "重置"};
    QTest::newRow("总(分)包合同变更查询") << W::kContractChanges << adjustmentShown << adjustmentHidden;
    QTest::newRow("总(分)包合同索赔查询") << W::kContractClaims << adjustmentShown << adjustmentHidden;
    QTest::newRow("总(分)包合同奖励查询") << W::kContractRewards << adjustmentShown << adjustmentHidden;
    QTest::newRow("总(分)包合同结算查询") << W::kContractSettlements << adjustmentShown
                                          << QStringList{"添加", "删除", "结算"};
}

// The real register, opened from the tree: the buttons that write are off
// its toolbar, those that look are on it.
void QueryTreeItemsTest::contractWindowShowsOnlyItsQueryButtons()
{
    QFETCH(QString, window);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QueryDesk desk([](WindowRegistry& registry) { contracts::registerContractWindows(registry); });
    QStringList seen;
    // Runs during the click, while the dialog is open, so the captured locals are still alive. The
    // dialog has to be shown first, because a button counts as visible only inside a visible
    // window.
    desk.prompter.expectDialog(window, [&](QDialog& dialog) {
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        // Asking for both lists lets either mistake show: a write button still on the toolbar adds
        // a name to seen, and a missing query button leaves one out.
        seen = shownButtons(dialog, shown + hidden);
        return int(QDialog::Rejected);
    });
    QVERIFY(desk.click(QString::fromUtf8(QTest::currentDataTag())));
    QVERIFY2(desk.prompter.done(), qPrintable(desk.prompter.pending() + desk.prompter.transcript().join('\n')));
    QCOMPARE(sorted(seen), sorted(shown));
}

// Each row packs one store's save and delete into a function, so that the test can run the same
// calls under both kinds of access. The braces of std::pair fix the order: save first, then
// remove.
void QueryTreeItemsTest::lookOnlyStoreRefusesEveryWrite_data()
{
    QTest::addColumn<Writes>("writes");
    QTest::newRow("parties") << Writes([](platform::Db& db, const common::Session& s, StoreAccess access) {
        contracts::PartyStore store(db, s, access);
        return std::pair{store.save({}), store.remove(QStringLiteral("FB0001"), {})};
    });
    QTest::newRow("contracts") << Writes([](platform::Db& db, const common::Session& s, StoreAccess access) {
        contracts::ContractStore store(db, s, access);
        return std::pair{store.save({}), store.remove(QStringLiteral("FBHT0001"), {})};
    });
    // The three kinds share AdjustmentStore and differ in the configuration passed to it. The kind
    // is captured by value because the function runs long after this loop has ended.
    for (const auto kind : {contracts::AdjustmentKind::Claim, contracts::AdjustmentKind::Reward,
                            contracts::AdjustmentKind::Change}) {
        const char* tag = kind == contracts::AdjustmentKind::Claim    ? "claims"
                          : kind == contracts::AdjustmentKind::Reward ? "rewards"
                                                                      : "changes";
        QTest::newRow(tag) << Writes([kind](platform::Db& db, const common::Session& s, StoreAccess access) {
            contracts::AdjustmentStore store(db, s, contracts::adjustmentConfig(kind), access);
            return std::pair{store.save({}), store.remove(QStringLiteral("FBHT0001"), 1, {})};
        });
    }
    QTest::newRow("settlements") << Writes([](platform::Db& db, const common::Session& s, StoreAccess access) {
        contracts::WorksSettlementStore store(db, s, access);
        return std::pair{store.save({}), store.remove(QStringLiteral("FBHT0001"), {})};
    });
}

// Under a query profile the store says why before any other check, even
// to the superuser; writing, the same calls meet the store's own checks.
void QueryTreeItemsTest::lookOnlyStoreRefusesEveryWrite()
{
    QFETCH(Writes, writes);
    TestDb t(TestDb::Content::Seeded);
    // The query user with only the name exchanged; the name is what marks the superuser in a
    // session.
    common::Session superuser = queryUser();
    superuser.personName = common::Session::kSuperuserName;
    // An empty record and made-up versions would fail other checks as well, so getting exactly
    // kLookOnly shows that access is tested first.
    const auto [lookSave, lookRemove] = writes(t.db(), superuser, StoreAccess::LookOnly);
    QCOMPARE(lookSave.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(lookSave.refusal.message, common::kLookOnly);
    QVERIFY(!lookRemove.ok);
    QCOMPARE(lookRemove.refusal.message, common::kLookOnly);
    // With write access the empty record must still be refused, but for another reason. For the
    // delete only the message is compared, not whether it went through.
    const auto [save, remove] = writes(t.db(), superuser, StoreAccess::Write);
    QVERIFY(!save.saved());
    QVERIFY(save.refusal.message != common::kLookOnly);
    QVERIFY(remove.refusal.message != common::kLookOnly);
}

// A party the register holds stays as it is under a look-only store: not
// renamed, not deleted; the same store writing changes it.
void QueryTreeItemsTest::lookOnlyPartyStoreLeavesTheRegisterAsItWas()
{
    TestDb t(TestDb::Content::Seeded);
    const common::Session user = queryUser();
    contracts::PartyStore writing(t.db(), user);
    contracts::Party party;
    party.name = QStringLiteral("宏远建筑");
    party.legal = QStringLiteral("王五");
    party.legalTitle = QStringLiteral("经理");
    party.phone = QStringLiteral("0571-1234567");
    const common::SaveOutcome added = writing.save(party);
    QVERIFY2(added.saved(), qPrintable(added.refusal.message));
    // The store gives out the number, and the version is read back after saving. With both filled
    // in, the later saves address the stored party and not a new one.
    party.number = added.number;
    party.version = writing.versionOf(party.number);
    party.name = QStringLiteral("宏远建设");

    // The new name is already set in the record, so an accepted save would show up in the
    // register.
    contracts::PartyStore looking(t.db(), user, StoreAccess::LookOnly);
    QCOMPARE(looking.save(party).refusal.message, common::kLookOnly);
    QCOMPARE(looking.remove(party.number, party.version).refusal.message, common::kLookOnly);
    // Reads the name from the table on each call, past both stores, so it shows what is really
    // stored.
    const auto name = [&] {
        return t.db().scalar(QStringLiteral("SELECT 分包商名称 FROM 分包商 WHERE 编号 = ?"), {party.number}).toString();
    };
    QCOMPARE(name(), QStringLiteral("宏远建筑"));
    // The same record with the version read before the refused calls is accepted now, so it was
    // the access alone that stood in the way.
    QVERIFY(writing.save(party).saved());
    QCOMPARE(name(), QStringLiteral("宏远建设"));
}

// "供应商结算查询" opens the plain query whatever a picker did before: a
// double-click shows the row in the detail panel and the window stays,
// handing nothing back and writing nothing.
void QueryTreeItemsTest::settlementQueryShowsTheRowAndHandsNothingBack()
{
    QueryDesk desk([](WindowRegistry& registry) { suppliers::registerSupplierWindows(registry); });
    // Two settlements, so that the test can pick the second row. With only one, a window that
    // always showed the first row would pass as well.
    for (const char* number : {"GJS240301001", "GJS240315001"})
        desk.t.db().exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 结算日期, 结算金额, 付款标志, 状态, "
                                        "经办人) VALUES (?, '宏达', ?, ?, 5000, '未付', 1, '张三')"),
                         {QString::fromUtf8(number), kSite, QDate(2024, 3, 1)});
    // Snapshot for the comparison at the end: one "number|payment flag|paid amount" text per
    // settlement, then the row count of the account details. The ordering keeps two snapshots of
    // unchanged data equal.
    const auto stored = [&] {
        const platform::Rows rows =
            desk.t.db().query(QStringLiteral("SELECT 编号, 付款标志, 已付款金额 FROM 供应商结算表 ORDER BY 编号"));
        QStringList out;
        for (int r = 0; r < rows.size(); ++r)
            out << rows.at(r, 0).toString() + u'|' + rows.at(r, 1).toString() + u'|' + rows.at(r, 2).toString();
        return out << desk.t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toString();
    };
    const QStringList before = stored();
    // Both start with the value that fails the test, so a handler that returns early cannot pass
    // by default.
    bool stayed = false;
    bool handedBack = true;
    QString shown;
    QString second;
    desk.prompter.expectDialog(names::window::kSettlementQuery, [&](QDialog& dialog) {
        dialog.setAttribute(Qt::WA_DontShowOnScreen);
        dialog.show();
        driving::clickTool(dialog, "查询");
        auto* list = driving::child<QTableWidget>(dialog, "MSF");
        // Without both rows there is nothing to click. Returning here leaves second empty, which
        // the check after the click reports.
        if (list->rowCount() != 2)
            return int(QDialog::Rejected);
        // Read before the clicks, as the number the detail panel is expected to show.
        second = driving::cell(list, 1, suppliers::settlement_cell::Number);
        const QPoint cell = list->visualItemRect(list->item(1, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
        // The number is taken only if the panel is visible; text in a hidden panel leaves shown
        // empty and fails the comparison.
        if (driving::child<QGroupBox>(dialog, "PicMX")->isVisible())
            shown = driving::child<QLineEdit>(dialog, "TxtBh")->text();
        // A window that took the double-click as a choice would have closed itself or set its
        // result to Accepted.
        stayed = dialog.isVisible() && dialog.result() != QDialog::Accepted;
        // The cast is not checked at run time. It relies on the registry building a
        // SettlementQueryWindow under this name.
        handedBack = static_cast<suppliers::SettlementQueryWindow&>(dialog).picked().has_value();
        return int(QDialog::Rejected);
    });
    QVERIFY(desk.click(QStringLiteral("供应商结算查询")));
    QVERIFY2(desk.prompter.done(), qPrintable(desk.prompter.pending() + desk.prompter.transcript().join('\n')));
    // Needed before the comparison below, which two empty texts would also satisfy.
    QVERIFY(!second.isEmpty());
    QCOMPARE(shown, second);
    QVERIFY(stayed);
    QVERIFY(!handedBack);
    QCOMPARE(stored(), before);
}

QUARROW_TEST(QueryTreeItemsTest)
#include "query_tree_items_test.moc"
