/*
 * Drives the plan and budget review windows at both levels through real clicks and typing, then
 * compares what the widgets show with what the database holds. A test fills its own TestDb through
 * addDocument, queues the dialogs and messages it expects on a ScriptedPrompter, and only then
 * presses the button that raises them. Windows are reached by the main menu, by the review centre
 * or directly through OpenWindow. The prompter's done() closes each test, so an expected prompt
 * that never came fails it too.
 */
#include "app/main_window.h"
#include "common/permissions.h"
#include "common/session.h"
#include "purchasing/plan_review_window.h"
#include "purchasing/purchasing_windows.h"
#include "report_output.h"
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
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using purchasing::PlanReviewDocument;

// addColumn and QFETCH carry test data by Qt meta type, so this type has to be known to it. The
// macro must stand outside any namespace.
Q_DECLARE_METATYPE(PlanReviewDocument)

namespace {

// Sessions made here differ in name only: person number, site and functions stay the same, so a
// test that changes the name changes nothing else.
common::Session reviewer(const QString& name = QStringLiteral("王五"))
{
    common::Session session;
    session.personId = QStringLiteral("000002");
    session.personName = name;
    session.sites = {QStringLiteral("一号工地")};
    session.functionList = QString(app::kFunctionCount, u'0');
    // Function numbers count from 1 and string positions from 0: function 120 is the character at
    // index 119. Functions left out stay '0'.
    for (int f : {120, 121, 122, 123})
        session.functionList[f - 1] = u'1';
    session.queryList = QStringLiteral("No");
    return session;
}

// A document of two lines, the second with NULL unit and numbers, and its
// review row at level 2 in the given states.
void addDocument(platform::Db& db, PlanReviewDocument document, const QString& number, const QString& state1,
                 const QString& state2)
{
    // Bound to both lines of the document; the window is expected to show it as 2024-03-15.
    const QDate day(2024, 3, 15);
    if (document == PlanReviewDocument::Plan) {
        // The first line is complete and consistent, 40 at 2.5 making 100. The second leaves unit,
        // numbers and 类别2 NULL to show how the window fills gaps.
        db.exec("INSERT INTO 采购计划表(编号, 日期, 工地名称, 计划名称, 物资类别, 序号, 品名, 规格, 单位, 数量, 计划单价, "
                "计划金额, 备注, 计划人, 类别2) VALUES (?, ?, '一号工地', '三月计划', '大材', 1, '钢筋', 'Φ12', '吨', 40, "
                "2.5, 100, '急用', '张三', '螺纹钢'), (?, ?, '一号工地', '三月计划', '大材', 2, '水泥', 'P.O42.5', NULL, "
                "NULL, NULL, NULL, '急用', '张三', NULL)",
                {number, day, number, day});
    } else {
        db.exec("INSERT INTO 材料预算表(编号, 日期, 工地名称, 预算名称, 序号, 类别, 类别2, 品名, 规格, 单位, 预算数量, "
                "预算单价, 预算金额, 备注, 预算人) VALUES (?, ?, '一号工地', '主体预算', 1, '大材', '螺纹钢', '钢筋', 'Φ12', "
                "'吨', 40, 2.5, 100, '急用', '张三'), (?, ?, '一号工地', '主体预算', 2, '大材', NULL, '水泥', "
                "'P.O42.5', NULL, NULL, NULL, NULL, '急用', '张三')",
                {number, day, number, day});
    }
    // Plans and budgets share this review table, keyed by the document number alone, so the JH and
    // YS prefixes keep them apart. Reviewer and 状态 are derived from the states: 通过 and 未审核 store
    // 李四 with 状态 0, while 通过 twice stores 李四 with 状态 1.
    db.exec("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核人, 审核状态2, 状态, 级别) VALUES (?, ?, ?, ?, ?, 2)",
            {number, state1, state1 == "通过" ? "李四" : "", state2, state2 == "通过" ? 1 : 0});
}

// Clicks the button itself instead of triggering the action, so a disabled action would not
// respond, just as for a user. Actions are found by object name, which must equal the caption; a
// caption not on the bar gives a null pointer here.
void press(QWidget& window, const char* caption)
{
    auto* bar = window.findChild<QToolBar*>("Toolbar1");
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
}

// A click on a row of a list (0: pending, 1: reviewed), its tab first.
void clickListed(QWidget& window, int list, int row)
{
    // The list number serves three times: as tab index, as tab position to click and as suffix of
    // the grid's name, so list 1 is tab 1 and MSF1.
    QTabBar* tabs = window.findChild<QTabWidget*>("SSTab")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(list).center());
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("MSF%1").arg(list));
    // visualItemRect is in viewport coordinates, hence the click on the viewport and not on the
    // grid. The row must have an item in column 1.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 1)).center());
}

// Chinese comes through the input method.
void typeChinese(QWidget* edit, const QString& text)
{
    edit->setFocus();
    // Select all and delete first, because a commit string is inserted at the cursor and would
    // otherwise join the old text.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QInputMethodEvent typed;
    typed.setCommitString(text);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack
    // and the text is in place on return.
    QApplication::sendEvent(edit, &typed);
}

// The decision box is an editable combo; typing goes to its line edit, since the combo itself is
// not the text field. Nothing is stored by this alone.
void typeDecision(QWidget& window, const QString& text)
{
    typeChinese(window.findChild<QComboBox*>("CmbSh")->lineEdit(), text);
}

// A missing item and an empty one both look blank on screen; the marker keeps them apart, so a
// test expecting "" also proves that the item exists.
QString cell(QTableWidget* grid, int row, int column)
{
    return grid->item(row, column) ? grid->item(row, column)->text() : QStringLiteral("<none>");
}

// Looks for a line edit, then a plain text edit. With neither, the marker comes back instead of a
// crash, which lets a test assert that a field is absent.
QString box(QWidget& window, const char* name)
{
    if (auto* line = window.findChild<QLineEdit*>(name))
        return line->text();
    if (auto* edit = window.findChild<QPlainTextEdit*>(name))
        return edit->toPlainText();
    return QStringLiteral("<no %1>").arg(QString::fromUtf8(name));
}

// Joins both review states and 状态 into one comparable string, such as 通过/未审核/0 after a first-level
// pass. The number must have a review row, as row 0 is read unchecked.
QString storedStates(platform::Db& db, const QString& number)
{
    const platform::Rows r = db.query("SELECT 审核状态, 审核状态2, 状态 FROM 采购计划审核表 WHERE 计划编号 = ?", {number});
    return platform::textOf(r.at(0, 0)) + u'/' + platform::textOf(r.at(0, 1)) + u'/' + r.at(0, 2).toString();
}

// Opens one review window directly, without menu, registry or login, and leaves it non-modal so
// that the test can go on clicking.
struct OpenWindow : review::ReviewWindow {
    OpenWindow(PlanReviewDocument document, int step, platform::Db& db, platform::Prompter& prompter,
               const common::Session& session)
        : review::ReviewWindow(purchasing::planReviewConfig(document, step, db, session), db, prompter, session)
    {
        // The helpers click at widget positions, so the window has to be on screen first. A check
        // failing inside a constructor could not end the calling test, hence only a warning.
        show();
        if (!QTest::qWaitForWindowExposed(this))
            qWarning("review window not exposed");
    }
};

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and _data. Every run builds
// its own TestDb, so stored states do not carry over.
class PlanReviewWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuRowsOpenTheReviewWindows_data();
    void menuRowsOpenTheReviewWindows();
    void undoAtTheFirstLevelRefusedOnceTheSecondPassed_data();
    void undoAtTheFirstLevelRefusedOnceTheSecondPassed();
    void printsTheShownDecisionUnsaved_data();
    void printsTheShownDecisionUnsaved();
    void reviewCentreOpensTheWindows();
};

void PlanReviewWindowTest::menuRowsOpenTheReviewWindows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<PlanReviewDocument>("document");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("passed");   // stored states after the pass

    // A first-level pass leaves 状态 at 0, as the review row asks for two levels; only the
    // second-level rows reach 1.
    QTest::newRow("jh1") << "jh1" << "采购计划审核管理" << "采购计划审核管理" << PlanReviewDocument::Plan << 1
                         << "通过/未审核/0";
    // The name the prompter waits for and the title shown are separate values: here Frmjhsh2 is
    // opened under a Chinese caption.
    QTest::newRow("jh2") << "jh2" << "Frmjhsh2" << "采购计划二级审核" << PlanReviewDocument::Plan << 2
                         << "通过/通过/1";
    QTest::newRow("ys1") << "ys1" << "材料预算审核管理" << "材料预算审核管理" << PlanReviewDocument::Budget << 1
                         << "通过/未审核/0";
    QTest::newRow("ys2") << "ys2" << "FrmYssh2" << "预算二级审核" << PlanReviewDocument::Budget << 2 << "通过/通过/1";
}

// Each entry of the review drop-down opens its window; the reviewer picks
// the waiting document, sees it as stored, passes it, and the lists follow.
void PlanReviewWindowTest::menuRowsOpenTheReviewWindows()
{
    QFETCH(QString, key);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(PlanReviewDocument, document);
    QFETCH(int, step);
    QFETCH(QString, passed);
    TestDb t(TestDb::Content::Seeded);
    const bool plan = document == PlanReviewDocument::Plan;
    const QString number = (plan ? "JH" : "YS") + QString("240315001");
    // The document must be waiting at the level under test: for level 2 the first state is already
    // 通过, for level 1 both are open.
    addDocument(t.db(), document, number, step == 2 ? "通过" : "未审核", "未审核");

    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    purchasing::registerPurchasingWindows(registry);
    app::MainWindow main(t.db(), prompter, registry, {});
    const common::Session session = reviewer();
    main.logIn(session);
    // Has to be queued before the menu action is triggered, because the handler runs while that
    // trigger is still in progress.
    prompter.expectDialog(window, [&](QDialog& dialog) {
        // QCOMPARE and QVERIFY leave by a plain return, which a handler returning int cannot
        // contain. The inner lambda takes them; after a failure the dialog still gets its result
        // and closes.
        [&] {
            QCOMPARE(dialog.windowTitle(), caption);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto* pending = dialog.findChild<QTableWidget*>("MSF0");
            QCOMPARE(pending->rowCount(), 1);
            QCOMPARE(pending->columnCount(), plan ? 4 : 3);
            clickListed(dialog, 0, 0);
            QCOMPARE(box(dialog, "Txt0"), number);
            QCOMPARE(box(dialog, "Txt1"), QString(plan ? "三月计划" : "主体预算"));
            QCOMPARE(box(dialog, "Txt2"), QString("2024-03-15"));
            QCOMPARE(box(dialog, "Cmb0"), QString("一号工地"));
            QCOMPARE(box(dialog, "Txt3"), QString("张三"));
            QCOMPARE(box(dialog, "Txt4"), QString("急用"));
            // Only plans have a material category in the header; for a budget the marker from box
            // proves that the field is not there.
            QCOMPARE(box(dialog, "Cmb1"), plan ? QString("大材") : QString("<no Cmb1>"));
            // The reviewer box shows who is logged in, even in the level 2 rows, where 李四 is
            // stored for the first level.
            QCOMPARE(box(dialog, "TxtSh1"), QString("王五"));
            QCOMPARE(dialog.findChild<QComboBox*>("CmbSh")->currentText(), QString("未审核"));
            auto* lines = dialog.findChild<QTableWidget*>("MSH");
            QCOMPARE(lines->rowCount(), 2);
            // Picks the same values in the same order from two column layouts: the product name is
            // column 1 for a plan and column 3 for a budget. The NULL unit must read 无, the NULL
            // numbers 0, and the NULL 类别2 an empty item.
            const QStringList second = plan ? QStringList{cell(lines, 1, 0), cell(lines, 1, 1), cell(lines, 1, 3),
                                                          cell(lines, 1, 4), cell(lines, 1, 6), cell(lines, 1, 7)}
                                            : QStringList{cell(lines, 1, 0), cell(lines, 1, 3), cell(lines, 1, 5),
                                                          cell(lines, 1, 6), cell(lines, 1, 8), cell(lines, 1, 2)};
            QCOMPARE(second, QStringList({"2", "水泥", "无", "0", "0", ""}));

            typeDecision(dialog, "通过");
            prompter.expectInform(review::kReviewed);
            press(dialog, "审核");
            QCOMPARE(storedStates(t.db(), number), passed);
            // The grid pointer was taken before the pass, so this also relies on the window
            // refilling its lists rather than replacing them.
            QCOMPARE(pending->rowCount(), 0);
            QCOMPARE(dialog.findChild<QTableWidget*>("MSF1")->rowCount(), 1);
            QVERIFY(box(dialog, "Txt0").isEmpty());
        }();
        // The button has already stored the decision, so closing the dialog as rejected takes
        // nothing back.
        return int(QDialog::Rejected);
    });
    main.findChild<QAction*>(key)->trigger();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void PlanReviewWindowTest::undoAtTheFirstLevelRefusedOnceTheSecondPassed_data()
{
    QTest::addColumn<PlanReviewDocument>("document");
    QTest::addColumn<QString>("message");
    QTest::newRow("plan") << PlanReviewDocument::Plan << purchasing::kPlanSecondPassedRefusal;
    QTest::newRow("budget") << PlanReviewDocument::Budget << purchasing::kBudgetSecondPassedRefusal;
}

// The first-level window asks, then refuses with its own message and keeps
// the document; the second-level window then sends it back to the first.
void PlanReviewWindowTest::undoAtTheFirstLevelRefusedOnceTheSecondPassed()
{
    QFETCH(PlanReviewDocument, document);
    QFETCH(QString, message);
    TestDb t;
    const QString number = (document == PlanReviewDocument::Plan ? "JH" : "YS") + QString("240315001");
    addDocument(t.db(), document, number, "通过", "通过");
    // addDocument stores 李四 as first reviewer. Making it the logged-in person leaves the
    // second-level pass as the obstacle this test is about.
    t->exec("UPDATE 采购计划审核表 SET 审核人 = '王五'");
    ScriptedPrompter prompter;
    const common::Session firstReviewer = reviewer();
    const common::Session superuser = reviewer("Velkan");
    {
        // The block closes this window before the second-level one opens, so the two are never
        // open on the document together.
        OpenWindow first(document, 1, t.db(), prompter, firstReviewer);
        clickListed(first, 1, 0);
        QVERIFY(!first.findChild<QToolBar*>("Toolbar1")->findChild<QAction*>("审核")->isEnabled());
        // The question comes first and is answered yes; the refusal follows only then.
        prompter.expectAsk(purchasing::kAskUndoPlanReview, true).expectInform(message);
        press(first, "反审核");
        QCOMPARE(storedStates(t.db(), number), QString("通过/通过/1"));
        QCOMPARE(box(first, "Txt0"), number);
    }
    OpenWindow second(document, 2, t.db(), prompter, superuser);
    // Nothing shown yet: 反审核 says what to choose and writes nothing.
    prompter.expectInform(purchasing::kChoosePlanToReview);
    press(second, "反审核");
    QCOMPARE(storedStates(t.db(), number), QString("通过/通过/1"));
    clickListed(second, 1, 0);
    prompter.expectAsk(purchasing::kAskUndoPlanReview, true).expectInform(review::kReviewUndone);
    press(second, "反审核");
    QCOMPARE(storedStates(t.db(), number), QString("未审核/未审核/0"));
    // Undone at level 2, the document loses its first-level pass as well, so it is neither waiting
    // nor reviewed here and both lists are empty.
    QCOMPARE(second.findChild<QTableWidget*>("MSF0")->rowCount(), 0);
    QCOMPARE(second.findChild<QTableWidget*>("MSF1")->rowCount(), 0);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void PlanReviewWindowTest::printsTheShownDecisionUnsaved_data()
{
    QTest::addColumn<PlanReviewDocument>("document");
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("printed");
    // The stored amount 100 is expected on paper with two decimals.
    QTest::newRow("plan, first level")
        << PlanReviewDocument::Plan << 1
        << QStringList{"采购计划审核单", "JH240315001", "三月计划", "钢筋", "Φ12", "100.00", "水泥", "物资类别：大材"};
    QTest::newRow("budget, second level")
        << PlanReviewDocument::Budget << 2
        << QStringList{"材料预算审核单", "YS240315001", "主体预算", "螺纹钢", "钢筋", "100.00", "水泥"};
}

// 打印 takes the view as shown, the decision typed but not saved included,
// and leaves the review row as it was.
void PlanReviewWindowTest::printsTheShownDecisionUnsaved()
{
    QFETCH(PlanReviewDocument, document);
    QFETCH(int, step);
    QFETCH(QStringList, printed);
    ProgramShare share;
    TestDb t;
    const QString number = (document == PlanReviewDocument::Plan ? "JH" : "YS") + QString("240315001");
    addDocument(t.db(), document, number, step == 2 ? "通过" : "未审核", "未审核");
    ScriptedPrompter prompter;
    const common::Session session = reviewer();
    OpenWindow window(document, step, t.db(), prompter, session);
    QTemporaryDir folder;
    const QString pdf = folder.filePath("sheet.pdf");
    // Sends the printout to a file in the temporary folder, where its text can be read back.
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});

    // With no document chosen, printing must stop at this message; the check after it makes sure
    // that no file was started.
    prompter.expectInform("没有查询的数据系统无法打印！");
    press(window, "打印");
    QVERIFY(!QFileInfo::exists(pdf));

    clickListed(window, 0, 0);
    typeDecision(window, "未通过");
    typeChinese(window.findChild<QPlainTextEdit*>("TxtSh3"), "价格偏高");
    press(window, "打印");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(QFileInfo::exists(pdf));
    QCOMPARE(storedStates(t.db(), number), QString(step == 2 ? "通过/未审核/0" : "未审核/未审核/0"));
    // The print table's name ends in the session's person number. It holds one row for each of the
    // document's two lines.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM find000002").toInt(), 2);
    // The printed review date is compared with the database server's day, not the workstation's
    // clock.
    QCOMPARE(t->scalar("SELECT 审核日期 FROM find000002 WHERE 行ID = 1").toDate(), t->serverToday());
    const QString text = pdfText(pdf);
    // QFETCH made a local copy, so the parts common to both rows can be added here. They are the
    // unsaved entries and the reviewer.
    printed << "审核状态：未通过" << "审核人：王五" << "审核意见：价格偏高";
    for (const QString& part : printed)
        QVERIFY2(text.contains(part), qPrintable(part + " not in " + text));
}

// The review centre opens a waiting plan's review window; a rejected plan
// goes back to the plan window, listed there for its maker.
void PlanReviewWindowTest::reviewCentreOpensTheWindows()
{
    TestDb t;
    addDocument(t.db(), PlanReviewDocument::Plan, "JH240315001", "未审核", "未审核");
    addDocument(t.db(), PlanReviewDocument::Plan, "JH240315002", "未通过", "未审核");
    // Named like the 计划人 that addDocument stores, so this one person is both maker of the rejected
    // plan and reviewer of the waiting one.
    common::Session maker = reviewer("张三");
    maker.functionList[27 - 1] = u'1';   // 采购计划管理: his rejected plans
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    review::registerReviewWindows(registry);
    purchasing::registerPurchasingWindows(registry);
    app::WindowContext context{maker, t.db(), prompter, nullptr};
    // Created without a parent, so the unique_ptr is its owner.
    std::unique_ptr<QWidget> centre(registry.create(review::ReviewCentreWindow::kName, context));
    QVERIFY(centre);
    centre->show();
    QVERIFY(QTest::qWaitForWindowExposed(centre.get()));
    auto* queue = static_cast<review::ReviewCentreWindow*>(centre.get())->grid();
    QCOMPARE(queue->rowCount(), 2);
    // Reads the row's position at each click, as the queue may have been refilled since the last
    // one.
    auto clickRow = [queue](int row) {
        QTest::mouseClick(queue->viewport(), Qt::LeftButton, {}, queue->visualItemRect(queue->item(row, 1)).center());
    };

    // Row 1 is the waiting plan. Its review window lists one document only, since the rejected
    // plan is not pending.
    prompter.expectDialog("采购计划审核管理", [](QDialog& window) {
        [&] { QCOMPARE(window.findChild<QTableWidget*>("MSF0")->rowCount(), 1); }();
        return int(QDialog::Rejected);
    });
    clickRow(1);
    // Closed without a decision: the plan still waits in its queue.
    QCOMPARE(queue->rowCount(), 2);
    prompter.expectDialog("采购计划管理", [](QDialog& window) {
        [&] {
            auto* list = window.findChild<QTableWidget*>("MSF");
            QVERIFY(list);
            QVERIFY(!list->findItems("JH240315002", Qt::MatchExactly).isEmpty());
        }();
        return int(QDialog::Rejected);
    });
    // Row 0 is the rejected plan. Opening it is enough to take it off the queue, though the
    // handler changes nothing, and the waiting plan remains.
    clickRow(0);
    QCOMPARE(queue->rowCount(), 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(PlanReviewWindowTest)
#include "plan_review_window_test.moc"
