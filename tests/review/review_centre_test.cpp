/*
 * Drives the window listing a user's review work against a test database, with a scripted prompter
 * answering the dialogs and messages it raises. Each test stores loans or contracts, builds a
 * session whose rights decide which queues appear, and then clicks or dispatches a grid row. A
 * review row hands a window name to the first callback; a rejected row asks the second callback
 * for a registration window, which the prompter then runs. Expectations must be queued before the
 * dispatch, because the dialog is run and answered inside that call.
 */
#include "review/review_centre_window.h"

#include "common/session.h"
#include "review/reopen_handlers.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

using platform::Db;
using review::ReviewCentreWindow;

namespace {

const QString kSite = QStringLiteral("一号工地");

// Leaving out state2 stores NULL in 审核状态2, which suits a level-1 loan. The amount is fixed at 500
// because no test here looks at it.
void addLoan(Db& db, const QString& number, const QString& maker, int level, const QVariant& state1,
             const QVariant& state2 = {})
{
    db.exec(QStringLiteral("INSERT INTO 借款表(编号, 工地名称, 经办人, 借款金额, 级别, 审核状态, 审核状态2) "
                           "VALUES (?, ?, ?, 500, ?, ?, ?)"),
            {number, kSite, maker, level, state1, state2});
}

// Function numbers count from 1 while the string counts from 0, so right 66 sets the character at
// index 65. Numbers must lie between 1 and 170, the length of the string.
common::Session maker(const QList<int>& functions)
{
    common::Session session;
    session.personId = QStringLiteral("5");
    session.personName = QStringLiteral("张三");
    session.sites = {kSite};
    session.functionList = QString(170, u'0');
    for (int f : functions)
        session.functionList[f - 1] = u'1';
    return session;
}

// Joins each grid row with bars so that a whole grid compares in one step. A cell without an item
// reads as empty text, which is why a review row with no last value ends in a bar, as in
// "2|JK1|借款一级审核|".
QStringList rowsOf(const QTableWidget* grid)
{
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << cells.join(u'|');
    }
    return rows;
}

// A registration window as the reopen sees it: its document list, list
// panel and toolbar, hidden by its load.
QDialog* registrationWindow(const QString& name, int = 0)
{
    // The window has no parent, so whoever receives the pointer has to take care of its lifetime.
    auto* window = new QDialog;
    window->setObjectName(name);
    auto* layout = new QVBoxLayout(window);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture2"));
    auto* toolbar = new QToolBar;
    toolbar->setObjectName(QStringLiteral("Toolbar2"));
    // The list is a child of the panel and is hidden along with it; the reopen has to show the
    // panel again before the list can be seen.
    auto* list = new QTableWidget(0, 26, panel);
    list->setObjectName(QStringLiteral("MSF"));
    layout->addWidget(toolbar);
    layout->addWidget(panel);
    panel->hide();
    toolbar->hide();
    return window;
}

} // namespace

class ReviewCentreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queuesAreReadAgainOnceAReviewWindowCloses();
    void everyRightOpensWithoutAFailedStatement();
    void unknownLabelDoesNothing();
    void rejectedDocumentReturnsInItsRegistrationWindow();
    void reopenOfAMissingDocumentSaysSoAndStillOpens();
    void rejectedContractReopensTheRegister();
};

// A click on a queue opens its review window; once it is closed the
// queues are read again: a level-1 pass shows the document in the level-2
// queue at once, a window closed without a decision leaves its row.
void ReviewCentreTest::queuesAreReadAgainOnceAReviewWindowCloses()
{
    TestDb t;
    // JK1 waits at the first of its two levels, and JK3 is the session user's own rejected loan.
    // Right 66 brings the rejected row, 153 the level-1 queue and 154 the level-2 queue, so JK1
    // can still be seen after it moves up.
    addLoan(t.db(), "JK1", "李四", 2, "未审核", "未审核");
    addLoan(t.db(), "JK3", "张三", 1, "未通过");
    common::Session session = maker({66, 153, 154});
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    QStringList opened;
    // Captured by reference, so clearing it later changes what the same callback does on the
    // second click.
    bool passes = true;
    // The callback stands for a review window that has opened and closed by the time it returns.
    // Its UPDATE is therefore already stored when the centre reads the queues again.
    ReviewCentreWindow centre(
        context,
        [&](const QString& name) {
            opened << name;
            if (passes)
                t->exec("UPDATE 借款表 SET 审核状态 = '通过' WHERE 编号 = 'JK1'");
        },
        {});
    QCOMPARE(centre.windowTitle(), QStringLiteral("我的工作单"));
    centre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&centre));
    QCOMPARE(rowsOf(centre.grid()), (QStringList{"1|JK3|借款审核未通过|张三", "2|JK1|借款一级审核|"}));
    const auto clickRow = [&](int row) {
        QTableWidget* grid = centre.grid();
        // visualItemRect gives viewport coordinates, so the click must go to the viewport and not
        // to the grid itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 1)).center());
    };

    clickRow(1);
    QCOMPARE(opened, QStringList{"FrmJkSh1"});
    // With 审核状态 now 通过 and 审核状态2 still 未审核, JK1 keeps its place in the grid but carries the
    // level-2 label, and the next click on that row opens FrmJkSh2.
    QCOMPARE(rowsOf(centre.grid()), (QStringList{"1|JK3|借款审核未通过|张三", "2|JK1|借款二级审核|"}));
    passes = false;
    clickRow(1);
    QCOMPARE(opened, (QStringList{"FrmJkSh1", "FrmJkSh2"}));
    QCOMPARE(rowsOf(centre.grid()), (QStringList{"1|JK3|借款审核未通过|张三", "2|JK1|借款二级审核|"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Every queue of every right on the stored schema: the kinds whose tables
// are not built yet are passed over, none of them fails in the log.
void ReviewCentreTest::everyRightOpensWithoutAFailedStatement()
{
    TestDb t;
    addLoan(t.db(), "JK1", "李四", 1, "未审核");
    common::Session session = maker({});
    // Turns on all 170 rights, so the window goes through the queues of each of them.
    session.functionList.fill(u'1');
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // Must be set before the window is built: the queues are read during construction, and a
    // warning logged earlier than this call would not fail the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("database read failed")));
    ReviewCentreWindow centre(context, [](const QString&) {}, {});
    QVERIFY(rowsOf(centre.grid()).contains(QStringLiteral("1|JK1|借款一级审核|")));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ReviewCentreTest::unknownLabelDoesNothing()
{
    TestDb t;
    addLoan(t.db(), "JK1", "李四", 1, "未审核");
    common::Session session = maker({153});
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    QStringList opened;
    ReviewCentreWindow centre(context, [&](const QString& name) { opened << name; }, {});
    // Labels compare exactly: a trailing blank is another text.
    centre.grid()->item(0, 2)->setText(QStringLiteral("借款一级审核 "));
    centre.dispatchRow(0);
    // The grid has a single row, so row 5 lies past its end and must be ignored just like the
    // unknown label.
    centre.dispatchRow(5);
    QVERIFY(opened.isEmpty());
    QCOMPARE(centre.grid()->rowCount(), 1);
}

void ReviewCentreTest::rejectedDocumentReturnsInItsRegistrationWindow()
{
    TestDb t;
    // JK3 passed level 1 and failed level 2, which still counts as rejected. JK4 has the same
    // maker but is not reviewed yet, so it stays out of the queue and JK3 is row 0.
    addLoan(t.db(), "JK3", "张三", 2, "通过", "未通过");
    addLoan(t.db(), "JK4", "张三", 1, "未审核");
    common::Session session = maker({66});
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    QStringList built;
    ReviewCentreWindow centre(context, {}, [&](const QString& name, int) {
        built << name;
        return registrationWindow(name);
    });
    centre.grid()->item(0, 1)->setText(QStringLiteral("JK3  "));   // cells are trimmed
    prompter.expectDialog(QStringLiteral("FrmJk"), [](QDialog& window) {
        auto* list = window.findChild<QTableWidget*>(QStringLiteral("MSF"));
        // QCOMPARE and QVERIFY leave the enclosing function with a plain return, which does not
        // compile in a lambda returning int. The inner void lambda gives them something to return
        // from.
        [&] {
            QCOMPARE(list->rowCount(), 1);
            QCOMPARE(list->item(0, 0)->text(), QStringLiteral("1"));
            QCOMPARE(list->item(0, 1)->text(), QStringLiteral("JK3"));
            // isHidden tells whether the widget itself was hidden, so the check works even if the
            // dialog has not been shown on screen.
            QVERIFY(!window.findChild<QWidget*>(QStringLiteral("Picture2"))->isHidden());
            QVERIFY(!window.findChild<QWidget*>(QStringLiteral("Toolbar2"))->isHidden());
        }();
        return int(QDialog::Rejected);
    });
    centre.dispatchRow(0);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(built, QStringList{"FrmJk"});
    // The row goes although the dialog ended as Rejected and the test left the stored loan at 未通过.
    QCOMPARE(centre.grid()->rowCount(), 0);
}

void ReviewCentreTest::reopenOfAMissingDocumentSaysSoAndStillOpens()
{
    TestDb t;
    addLoan(t.db(), "JK3", "张三", 1, "未通过");
    common::Session session = maker({66});
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    ReviewCentreWindow centre(context, {}, registrationWindow);
    // The delete comes after the window has read its queues, so the grid still offers a row whose
    // document is gone.
    t->exec(QStringLiteral("DELETE FROM 借款表"));   // deleted on another workstation meanwhile
    // The message is expected ahead of the dialog: the user is told first, then the registration
    // window opens with an empty list.
    prompter.expectInform(review::kNoRecord, platform::kPromptTitle);
    prompter.expectDialog(QStringLiteral("FrmJk"), [](QDialog& window) {
        return window.findChild<QTableWidget*>(QStringLiteral("MSF"))->rowCount() == 0 ? int(QDialog::Rejected) : -1;
    });
    centre.dispatchRow(0);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(centre.grid()->rowCount(), 0);
}

void ReviewCentreTest::rejectedContractReopensTheRegister()
{
    // A rejected contract opens the contract register with the contract as
    // the only line of its list; as the first row the queue keeps it (the
    // contract queue's rule), a later row goes.
    TestDb t;
    t->exec(QStringLiteral("INSERT INTO 合同表(编号, 工程名称, 制单人, 级别, 审核状态) VALUES ('HT1', ?, '张三', 1, '未通过')"),
            {kSite});
    t->exec(QStringLiteral("INSERT INTO 合同表(编号, 工程名称, 制单人, 级别, 审核状态) VALUES ('HT2', ?, '张三', 1, '未通过')"),
            {kSite});
    common::Session session = maker({17});
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    ReviewCentreWindow centre(context, {}, registrationWindow);
    QCOMPARE(centre.grid()->rowCount(), 2);
    for (const char* number : {"HT1", "HT2"}) {
        // The number is captured by value because the script runs after the loop has ended.
        prompter.expectDialog(QStringLiteral("工程合同"), [number](QDialog& window) {
            auto* list = window.findChild<QTableWidget*>(QStringLiteral("MSF"));
            [&] {
                QCOMPARE(list->rowCount(), 1);
                QCOMPARE(list->item(0, 0)->text(), QStringLiteral("1"));
                QCOMPARE(list->item(0, 1)->text(), QString::fromUtf8(number));
                QVERIFY(!window.findChild<QWidget*>(QStringLiteral("Picture2"))->isHidden());
            }();
            return int(QDialog::Rejected);
        });
    }
    centre.dispatchRow(0);
    // HT1 was row 0, so its line stays. HT2 at row 1 is removed by the next dispatch, leaving HT1
    // alone in the grid.
    QCOMPARE(centre.grid()->rowCount(), 2);
    centre.dispatchRow(1);
    QCOMPARE(rowsOf(centre.grid()), QStringList{"1|HT1|总(分)包合同审核未通过|张三"});
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
QUARROW_TEST(ReviewCentreTest)
#include "review_centre_test.moc"
