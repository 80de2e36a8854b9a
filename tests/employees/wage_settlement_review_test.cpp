/*
 * Takes one wage settlement through both review windows, then checks that a rejected one reopens
 * in the settlement window. waitingSettlement stores the settlement and the loan, attendance and
 * review level it depends on; ReviewWindow opens a window for a reviewer and performs the clicks.
 * Both levels work on the same database row, so a decision in one window decides what the next one
 * lists. After a step the tests compare the lists, the ledger rows, the employee's stored debt and
 * the two review states.
 */
#include "employees/wage_settlement_review_window.h"

#include "common/names.h"
#include "dialogs/caller_window.h"
#include "employee_fixtures.h"
#include "employees/employee_windows.h"
#include "employees/wage_settlement_store.h"
#include "review/reopen_handlers.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QTest>
#include <memory>

using employees::WageSettlement;
using employees::WageSettlementStore;
using namespace driving;
namespace fx = employee_fixtures;

namespace {

// A settlement of 张三 at the first site, needing two levels, waiting for
// the first; he owes 300 (an effective loan) and worked 10 days at 100.
QString waitingSettlement(platform::Db& db, const common::Session& maker)
{
    fx::addSites(db);
    // The 300 is entered twice, as the employee's stored debt here and as an effective loan row
    // below. The two must agree: the settlement withholds what the loans leave open, and its pass
    // lowers the stored debt.
    fx::addEmployee(db, "YG001", "张三", fx::kSite, 300);
    db.exec("UPDATE 员工表 SET 基本工资 = 100, 工资类型 = '日工资' WHERE 编号 = 'YG001'");
    // One row dated 2024-03-05 carries all 10 days, so at 100 a day he earns 1000, enough to cover
    // the 300 he owes and leave 700 to pay.
    db.exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班) VALUES ('2024-03-05', 2024, 3, 5, ?, ?, '张三', 10, 0)",
            {fx::kSite, fx::kTrade});
    db.exec("INSERT INTO 借款表(编号, 借款类别, 借款人, 借款金额, 工地名称, 状态, 级别) VALUES ('JK1', '借出', '张三', 300, ?, 1, 0)",
            {fx::kSite});
    db.exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '员工工资结算', 2)", {fx::kSite});
    // Days, debt and amounts stay empty, as the store works them out from the rows above when it
    // saves.
    WageSettlement s;
    s.site = fx::kSite;
    s.department = fx::kTrade;
    s.person = QStringLiteral("张三");
    s.date = QStringLiteral("2024-03-31");
    s.way = QStringLiteral("现金");
    const common::SaveOutcome outcome = WageSettlementStore(db, maker).save(s);
    if (!outcome.saved())
        qFatal("save refused: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

struct ReviewWindow {
    ReviewWindow(TestDb& t, const QString& name) : context{session, t.db(), prompter, nullptr}
    {
        employees::registerEmployeeWindows(registry);
        window.reset(registry.create(name, context, {}));
        window->show();
        // A failed QVERIFY in a constructor would merely leave the constructor and let the test
        // run on, so this warns instead.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        QApplication::setActiveWindow(window.get());
    }
    // Selects the first row of the pending list (0) or of the passed list (any other value). With
    // an empty decision it stops there, which leaves the row selected for an undo; otherwise it
    // enters the decision and presses 审核, with the closing message scripted beforehand.
    void decide(int list, const QString& decision)
    {
        clickCell(child<QTableWidget>(*window, list == 0 ? "MSF0" : "MSF1"), 0, 1);
        if (!decision.isEmpty()) {
            QLineEdit* box = child<QComboBox>(*window, "CmbSh")->lineEdit();
            box->selectAll();
            typeCommitted(box, decision);
            prompter.expectInform(review::kReviewed);
            clickTool(*window, "审核");
        }
    }

    // Members are initialised in this order, whatever the constructor says: context is built from
    // session and prompter and must stay below them. window comes last so that it is destroyed
    // first.
    common::Session session = fx::user(QStringLiteral("审核员"), QStringLiteral("9"));
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context;
    std::unique_ptr<QWidget> window;
};

int rowsOf(QWidget& window, const char* list)
{
    return child<QTableWidget>(window, list)->rowCount();
}

} // namespace

class WageSettlementReviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoLevelsPassUndoAndReject();
    void rejectedSettlementReopensAsAListRow();
};

// The first level passes into the second level's list; the second pass
// pays out and lowers the debt, its undo gives both back and sends the
// settlement to the first level; a second-level rejection marks both sets.
void WageSettlementReviewTest::twoLevelsPassUndoAndReject()
{
    TestDb t;
    const QString number = waitingSettlement(t.db(), fx::user());
    {
        // The inner block closes the first-level window before the second-level one is opened,
        // which therefore loads its list after the first pass.
        ReviewWindow first(t, names::window::kWageSettlementReview1);
        QCOMPARE(first.window->windowTitle(), QStringLiteral("员工工资结算一级审核"));
        QCOMPARE(rowsOf(*first.window, "MSF0"), 1);
        first.decide(0, QStringLiteral("通过"));
        QVERIFY2(first.prompter.done(), qPrintable(first.prompter.pending()));
        QCOMPARE(rowsOf(*first.window, "MSF0"), 0);
        QCOMPARE(rowsOf(*first.window, "MSF1"), 1);
        // One pass of two has no effect on money yet: the ledger row comes with the second.
        QCOMPARE(fx::ledgerRowCount(t.db(), number), 0);
    }
    ReviewWindow second(t, names::window::kWageSettlementReview2);
    QCOMPARE(rowsOf(*second.window, "MSF0"), 1);
    second.decide(0, QStringLiteral("通过"));
    QVERIFY2(second.prompter.done(), qPrintable(second.prompter.pending()));
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 1);
    // The 300 withheld is taken off the debt of 300, which leaves 0.
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    QCOMPARE(t->scalar("SELECT 审核人2 FROM 员工工资结算表").toString(), QStringLiteral("审核员"));

    // An empty decision just selects the passed settlement, so that 反审核 has one to work on.
    second.decide(1, {});
    QCOMPARE(text(*second.window, "TxtFK0"), number);
    second.prompter.expectAsk(employees::kAskUndoSettlementReview, true).expectInform(review::kReviewUndone);
    clickTool(*second.window, "反审核");
    QVERIFY2(second.prompter.done(), qPrintable(second.prompter.pending()));
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 0);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 300.0);
    QCOMPARE(t->scalar("SELECT 审核状态 || '/' || 审核状态2 FROM 员工工资结算表").toString(), QStringLiteral("未审核/未审核"));

    // The undo sent the settlement back to the first level. It is passed there through the store,
    // behind the open window, so 重置 has to reload the list before decide() can click its row.
    QVERIFY(WageSettlementStore(t.db(), second.session).review(number, 1, review::ReviewDecision::Pass, {}).ok);
    clickTool(*second.window, "重置");
    second.decide(0, QStringLiteral("未通过"));
    QVERIFY2(second.prompter.done(), qPrintable(second.prompter.transcript().join('\n') + second.prompter.pending()));
    QCOMPARE(t->scalar("SELECT 审核状态 || '/' || 审核状态2 FROM 员工工资结算表").toString(), QStringLiteral("未通过/未通过"));
    // A rejected settlement never took effect this time, so the 300 restored by the undo is still
    // owed.
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 300.0);
}

void WageSettlementReviewTest::rejectedSettlementReopensAsAListRow()
{
    TestDb t;
    const common::Session maker = fx::user();
    const QString number = waitingSettlement(t.db(), maker);
    // Rejected at the first of its two levels, which is enough for the reopen to find it.
    QVERIFY(WageSettlementStore(t.db(), fx::superuser()).review(number, 1, review::ReviewDecision::Reject, {}).ok);
    const review::ReopenSpec* spec = review::findReopen(QStringLiteral("员工工资结算审核未通过"), t.db(), number);
    QVERIFY(spec);
    QCOMPARE(spec->window, names::window::kWageSettlements);
    // The one who made the settlement reopens it, not the superuser who rejected it.
    common::Session session = maker;
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    employees::registerEmployeeWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window(registry.create(spec->window, context, {}));
    QVERIFY(window);
    dialogs::WidgetCallerWindow caller(*window);
    review::prepareReopen(*spec, number, {}, t.db(), prompter, caller);
    QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n') + prompter.pending()));
    auto* list = child<QTableWidget>(*window, "MSH");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 1), number);
    QCOMPARE(cell(list, 0, 21), QStringLiteral("未通过"));
}

QUARROW_TEST(WageSettlementReviewTest)
#include "wage_settlement_review_test.moc"
