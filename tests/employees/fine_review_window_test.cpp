/*
 * Takes one fine through both review windows by clicks and checks that the debt moves only with
 * the finished review and goes back when the second level is undone. The fine is saved through
 * FineStore, then each window is created from the registry with the same context and database. The
 * levels must run in order, because the second window has the fine to review only after the first
 * has passed it. Messages are announced to the prompter before the click that raises them.
 */
#include "employees/fine_review_window.h"

#include "common/names.h"
#include "employee_fixtures.h"
#include "employees/employee_windows.h"
#include "employees/fine_store.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace driving;
namespace fx = employee_fixtures;

class FineReviewWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passesAtBothLevelsByClicks();
};

// A fine of a two-level site waits at level 1, then at level 2; each
// reviewer picks it from the list, sees himself and today proposed and
// passes it. The second pass makes it effective: the debt moves.
void FineReviewWindowTest::passesAtBothLevelsByClicks()
{
    // A read that fails is only logged as a warning and could pass for an empty list; this turns
    // it into a test failure.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("database read failed")));
    TestDb t;
    fx::addSites(t.db());
    fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
    // Set before the fine is saved, so that the fine finds its site already at two levels.
    fx::setFineLevel(t.db(), fx::kSite, 2);
    // One superuser reviews at both levels, so the same name is expected as the proposed reviewer
    // in both windows.
    common::Session super = fx::superuser();
    employees::Fine f;
    f.site = fx::kSite;
    f.department = fx::kTrade;
    f.person = QStringLiteral("张三");
    f.reason = QStringLiteral("未戴安全帽");
    f.amount = QStringLiteral("50");
    f.capitals = QStringLiteral("伍拾元整");
    f.way = employees::kFromPay;
    f.date = QStringLiteral("2024-03-01");
    const common::SaveOutcome saved = employees::FineStore(t.db(), super).save(f);
    QVERIFY(saved.saved());

    app::WindowRegistry registry;
    employees::registerEmployeeWindows(registry);
    ScriptedPrompter prompter;
    app::WindowContext context{super, t.db(), prompter, nullptr};
    // Each pass builds a fresh window and destroys it at the end, so the second reads the state
    // that the first left in the database.
    for (const QString& name : {names::window::kFineReview1, names::window::kFineReview2}) {
        std::unique_ptr<QWidget> window(registry.create(name, context, {}));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        auto* pending = child<QTableWidget>(*window, "MSF0");
        QCOMPARE(pending->rowCount(), 1);
        // Choosing the row fills the boxes checked next: the fine's number, the reviewer and the
        // date.
        clickCell(pending, 0, 1);
        QCOMPARE(child<QLineEdit>(*window, "TxtFK0")->text(), saved.number);
        QCOMPARE(child<QLineEdit>(*window, "TxtSh1")->text(), super.personName);
        QVERIFY(!child<QLineEdit>(*window, "TxtSh2")->text().isEmpty());
        // The reason's column is called by what it holds.
        QCOMPARE(pending->horizontalHeaderItem(5)->text(), QStringLiteral("罚款事由"));
        QCOMPARE(cell(pending, 0, 5), f.reason);
        QLineEdit* decision = child<QComboBox>(*window, "CmbSh")->lineEdit();
        // Selects what the box already shows, so that the typed decision replaces it and is not
        // added to it.
        decision->selectAll();
        typeCommitted(decision, QStringLiteral("通过"));
        prompter.expectInform(QStringLiteral("审核成功！"));
        clickTool(*window, "审核");
        QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n') + prompter.pending()));
        // The decided fine must leave the pending list MSF0 and turn up in MSF1 without the window
        // being reopened.
        QCOMPARE(pending->rowCount(), 0);
        QCOMPARE(child<QTableWidget>(*window, "MSF1")->rowCount(), 1);
    }
    QCOMPARE(t->scalar("SELECT 状态 FROM 罚款表 WHERE 编号 = ?", {saved.number}).toInt(), 1);
    // The employee started without debt, so the whole 50 comes from this one fine, now effective
    // after its second pass.
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 50.0);

    // The second level's undo asks to take the decision back, not to delete
    // anything, and says when it is done.
    std::unique_ptr<QWidget> second(registry.create(names::window::kFineReview2, context, {}));
    // The windows of the loop are gone by now, so the undo starts from a newly created one whose
    // lists come from the database.
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    QApplication::setActiveWindow(second.get());
    // The undo starts from MSF1, the list of decided fines, where the second pass put this one.
    clickCell(child<QTableWidget>(*second, "MSF1"), 0, 1);
    prompter.expectAsk(QStringLiteral("您确认要撤销该罚款单的审核吗？"), true)
        .expectInform(QStringLiteral("反审核成功！"));
    clickTool(*second, "反审核");
    QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n') + prompter.pending()));
    QCOMPARE(t->scalar("SELECT 审核状态2 FROM 罚款表 WHERE 编号 = ?", {saved.number}).toString(), QStringLiteral("未审核"));
    // Taking back the second decision alone is enough to end the fine's effect: the debt falls
    // from 50 to 0.
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
}

QUARROW_TEST(FineReviewWindowTest)
#include "fine_review_window_test.moc"
