#include "app/main_window.h"
#include "purchase_contract_fixture.h"
#include "purchasing/purchase_contract_review_store.h"
#include "purchasing/purchase_contract_review_window.h"
#include "purchasing/purchasing_windows.h"
#include "review/review_centre_window.h"
#include "review/review_windows.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

namespace cf = contract_fixture;

namespace {

void pressContractReview(QWidget& window, const char* caption)
{
    auto* bar = window.findChild<QToolBar*>("Toolbar1");
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
}

void clickContractListed(QWidget& window, int list, int row)
{
    QTabBar* tabs = window.findChild<QTabWidget*>("SSTab")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(list).center());
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("MSF%1").arg(list));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 1)).center());
}

// Chinese comes through the input method.
void typeContractText(QWidget* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(edit, &typed);
}

QString contractBox(QWidget& window, const char* name)
{
    if (auto* line = window.findChild<QLineEdit*>(name))
        return line->text();
    if (auto* edit = window.findChild<QPlainTextEdit*>(name))
        return edit->toPlainText();
    return QStringLiteral("<no %1>").arg(QString::fromUtf8(name));
}

QStringList rowOf(QTableWidget* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells;
}

} // namespace

class PurchaseContractReviewWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toolbarEntriesReviewAContract_data();
    void toolbarEntriesReviewAContract();
    void undoGuardsSpeakTheWindowsWords();
    void reviewCentreOpensTheQueues();
};

void PurchaseContractReviewWindowTest::toolbarEntriesReviewAContract_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("decision");
    QTest::addColumn<QString>("stored");   // 审核状态/审核状态2/状态 afterwards
    QTest::addColumn<int>("reviewed");     // rows of 已审核 afterwards

    QTest::newRow("first, pass") << "gxhtsh1" << "供销合同审核管理" << "供销合同一级审核管理" << 1 << "通过"
                                 << "通过/未审核/0" << 1;
    QTest::newRow("second, pass") << "gxhtsh2" << "FrmGxHtSh2" << "供销(采购)合同二级审核" << 2 << "通过"
                                  << "通过/通过/1" << 1;
    QTest::newRow("second, reject") << "gxhtsh2" << "FrmGxHtSh2" << "供销(采购)合同二级审核" << 2 << "未通过"
                                    << "未通过/未通过/0" << 0;
}

// The review drop-down opens the level's window; the reviewer picks the
// waiting contract, sees its sheet and lines, decides, and the lists follow.
void PurchaseContractReviewWindowTest::toolbarEntriesReviewAContract()
{
    QFETCH(QString, key);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(int, step);
    QFETCH(QString, decision);
    QFETCH(QString, stored);
    QFETCH(int, reviewed);
    TestDb t(TestDb::Content::Seeded);
    cf::ContractRow row;
    row.level = 2;
    row.state1 = step == 2 ? "通过" : "未审核";
    row.reviewer1 = step == 2 ? "李四" : "";
    cf::addContract(t.db(), row);
    cf::addLines(t.db(), row.number, {{"大材", "钢筋", "Φ12", "吨", 10, 100, 1000},
                                  {"零星材料", "铁丝", "8#", QVariant(), QVariant(), QVariant(), QVariant()}});

    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    purchasing::registerPurchasingWindows(registry);
    app::MainWindow main(t.db(), prompter, registry, {});
    main.logIn(cf::user("王五"));
    prompter.expectDialog(window, [&](QDialog& dialog) {
        [&] {
            QCOMPARE(dialog.windowTitle(), caption);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto* pending = dialog.findChild<QTableWidget*>("MSF0");
            QCOMPARE(pending->rowCount(), 1);
            QCOMPARE(pending->columnCount(), 26);
            QCOMPARE(rowOf(pending, 0).mid(0, 4), QStringList({"1", row.number, "2024-03-15", "一号工地"}));
            QCOMPARE(rowOf(pending, 0).mid(20), QStringList({"未审核", "", "", "", "0", "2"}));
            clickContractListed(dialog, 0, 0);
            QCOMPARE(contractBox(dialog, "Txt0"), row.number);
            QCOMPARE(contractBox(dialog, "Txt8"), QString("宏达建材"));
            QCOMPARE(contractBox(dialog, "Txt13"), QString("董事长"));
            QCOMPARE(contractBox(dialog, "Txt16"), QString("按月结算"));
            QCOMPARE(contractBox(dialog, "Txt18"), QString("2024-03-15"));
            QCOMPARE(contractBox(dialog, "TxtSh1"), QString("王五"));
            auto* lines = dialog.findChild<QTableWidget*>("MSH");
            QCOMPARE(lines->rowCount(), 2);
            QCOMPARE(rowOf(lines, 1), QStringList({"2", "零星材料", "", "铁丝", "8#", "无", "0", "0", "0"}));

            typeContractText(dialog.findChild<QComboBox*>("CmbSh")->lineEdit(), decision);
            typeContractText(dialog.findChild<QPlainTextEdit*>("TxtSh3"), "价格合理");
            prompter.expectInform(review::kReviewed);
            pressContractReview(dialog, "审核");
            const cf::ReviewColumns after = cf::storedReview(t.db(), row.number);
            QCOMPARE(QStringList({after.state1, after.state2, QString::number(after.effective)}).join(u'/'), stored);
            QCOMPARE(step == 2 ? after.opinion2 : after.opinion1, QString("价格合理"));
            QCOMPARE(pending->rowCount(), 0);
            QCOMPARE(dialog.findChild<QTableWidget*>("MSF1")->rowCount(), reviewed);
            QVERIFY(contractBox(dialog, "Txt0").isEmpty());
        }();
        return int(QDialog::Rejected);
    });
    main.findChild<QAction*>(key)->trigger();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The first level asks, then refuses while the second level stands passed;
// the second level refuses a settled contract; an unsettled one goes back
// to the first level's pending list.
void PurchaseContractReviewWindowTest::undoGuardsSpeakTheWindowsWords()
{
    TestDb t;
    cf::ContractRow row;
    row.level = 2;
    row.state1 = row.state2 = "通过";
    row.reviewer1 = row.reviewer2 = "王五";
    row.effective = 1;
    cf::addContract(t.db(), row);
    ScriptedPrompter prompter;
    const common::Session reviewer = cf::user("王五");
    {
        std::unique_ptr<review::ReviewWindow> window(purchasing::newPurchaseContractReview(1, t.db(), prompter, reviewer));
        review::ReviewWindow& first = *window;
        QVERIFY(!first.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>("打印")->isVisible());
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        clickContractListed(first, 1, 0);
        QVERIFY(!first.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>("审核")->isEnabled());
        prompter.expectAsk(purchasing::kAskUndoContractReview, true).expectInform(purchasing::kContractSecondPassedRefusal);
        pressContractReview(first, "反审核");
        QCOMPARE(cf::storedReview(t.db(), row.number).state2, QString("通过"));
    }
    std::unique_ptr<review::ReviewWindow> window(purchasing::newPurchaseContractReview(2, t.db(), prompter, reviewer));
    review::ReviewWindow& second = *window;
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    t->exec("UPDATE 供销合同表 SET 结算标志 = 1");
    clickContractListed(second, 1, 0);
    prompter.expectAsk(purchasing::kAskUndoContractReview, true).expectInform(purchasing::kContractSettledUndoRefusal);
    pressContractReview(second, "反审核");
    QCOMPARE(cf::storedReview(t.db(), row.number).effective, 1);

    t->exec("UPDATE 供销合同表 SET 结算标志 = 0");
    prompter.expectAsk(purchasing::kAskUndoContractReview, true).expectInform(review::kReviewUndone);
    pressContractReview(second, "反审核");
    const cf::ReviewColumns after = cf::storedReview(t.db(), row.number);
    QCOMPARE(QStringList({after.state1, after.state2, QString::number(after.effective)}),
             QStringList({"未审核", "未审核", "0"}));
    QCOMPARE(second.findChild<QTableWidget*>("MSF1")->rowCount(), 0);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The centre's queues of the first and second level open their windows; a
// maker's rejected contract opens in the register.
void PurchaseContractReviewWindowTest::reviewCentreOpensTheQueues()
{
    TestDb t;
    cf::addContract(t.db(), {});
    cf::ContractRow second;
    second.number = "GXHT240315002";
    second.level = 2;
    second.state1 = "通过";
    second.reviewer1 = "李四";
    cf::addContract(t.db(), second);
    cf::ContractRow rejected;
    rejected.number = "GXHT240315003";
    rejected.state1 = "未通过";
    rejected.reviewer1 = "李四";
    cf::addContract(t.db(), rejected);
    common::Session maker = cf::user("张三", {"一号工地"}, {25, 133, 134});
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    review::registerReviewWindows(registry);
    purchasing::registerPurchasingWindows(registry);
    app::WindowContext context{maker, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> centre(registry.create(review::ReviewCentreWindow::kName, context));
    QVERIFY(centre);
    centre->show();
    QVERIFY(QTest::qWaitForWindowExposed(centre.get()));
    auto* queue = static_cast<review::ReviewCentreWindow*>(centre.get())->grid();
    QCOMPARE(queue->rowCount(), 3);
    auto clickQueue = [queue](const QString& name) {
        const QList<QTableWidgetItem*> found = queue->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        QTest::mouseClick(queue->viewport(), Qt::LeftButton, {},
                          queue->visualItemRect(queue->item(found.first()->row(), 1)).center());
    };
    const std::pair<const char*, const char*> waiting[] = {{"供销采购合同一级审核", "供销合同审核管理"},
                                                           {"供销采购合同二级审核", "FrmGxHtSh2"}};
    for (const auto& [name, window] : waiting) {
        prompter.expectDialog(window, [](QDialog& dialog) {
            [&] { QCOMPARE(dialog.findChild<QTableWidget*>("MSF0")->rowCount(), 1); }();
            return int(QDialog::Rejected);
        });
        clickQueue(name);
    }
    prompter.expectDialog("供销合同", [](QDialog& dialog) {
        [&] {
            auto* list = dialog.findChild<QTableWidget*>("MSF");
            QVERIFY(list);
            QVERIFY(!list->findItems("GXHT240315003", Qt::MatchExactly).isEmpty());
        }();
        return int(QDialog::Rejected);
    });
    clickQueue("供销(采购)合同审核未通过");
    // The two queues were closed without a decision: they still wait.
    QCOMPARE(queue->rowCount(), 2);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(PurchaseContractReviewWindowTest)
#include "purchase_contract_review_window_test.moc"
