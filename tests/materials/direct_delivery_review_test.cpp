/*
 * Works the review window for direct deliveries through real mouse clicks and typing. One test
 * stores a delivery that waits for review, passes it, checks its ledger row and prints it; the
 * order matters, because passing moves the delivery from the first list to the second, where it is
 * then printed. The other test opens the window for both kinds and reads the note on each page.
 * Widgets are found by object name, so those names are part of what is tested.
 */
#include "common/session.h"
#include "materials/direct_delivery_review_window.h"
#include "materials/direct_delivery_store.h"
#include "common/fund_ledger.h"
#include "review/review_window.h"
#include "program_share.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// Site, store 1 and the all-'1' function list fit the delivery that waitingDelivery stores, so
// this user may review it. The name reappears on the printed sheet as the reviewer.
common::Session reviewer()
{
    common::Session session;
    session.personId = "000002";
    session.personName = "赵六";
    session.sites = {"一号工地"};
    session.stores = {1};
    session.functionList = QString(170, '1');
    return session;
}

// A paid bulk delivery of 350.5 waiting for its one review.
QString waitingDelivery(platform::Db& db, const common::Session& session)
{
    // Level 1 makes the saved delivery wait for one review. Without this row the site has level 0
    // and the delivery would take effect on saving, leaving nothing to pass.
    db.exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ('一号工地', '大材直进直出', 1)");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    // Lists the delivered material in its store. An unlisted material would make the save come
    // back with a question instead of a number.
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号) VALUES (1, '大材', '', '钢筋', 'Φ12', '吨', 1)");
    materials::DirectDelivery d;
    d.date = QDate(2024, 3, 15);
    d.site = "一号工地";
    d.supplier = "宏达建材";
    d.paidFlag = materials::kPaid;
    d.paymentWay = "现金";
    d.buyer = "李四";
    d.department = "木工班";
    d.picker = "王五";
    d.stage = "基础";
    // Filled by position, so the order must follow the struct's fields. Quantity 10 × price 35.05
    // = 350.5, the amount that the window and the ledger are later checked against.
    d.lines = {{"钢筋", "Φ12", 0, "", 0, "吨", 10, 35.05, 350.5, "", "一号库"}};
    return materials::DirectDeliveryStore(db, session, materials::bulkDirectDeliveryKind()).save(d).number;
}

// Finds the action by its object name, which must therefore equal the caption, and clicks the tool
// button that the toolbar made for it.
void press(QWidget& window, const char* caption)
{
    auto* bar = window.findChild<QToolBar*>("Toolbar1");
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
}

// The list index picks both the tab and the grid, MSF0 or MSF1. The tab is clicked first, because
// a grid on a hidden page cannot take a user's click.
void clickListed(QWidget& window, int list, int row)
{
    QTabBar* tabs = window.findChild<QTabWidget*>("SSTab")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(list).center());
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("MSF%1").arg(list));
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the grid itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 1)).center());
}

// Whitespace is removed from the result, so texts to look for must contain none; a failing
// pdftotext ends the whole run.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

} // namespace

class DirectDeliveryReviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // FrmDcZjZcSh shows who received the goods, passes the delivery with
    // its ledger row, and prints the stored delivery through its voucher
    // template with the review.
    void passShowAndPrint()
    {
        ProgramShare share;
        TestDb t;
        const common::Session session = reviewer();
        const QString number = waitingDelivery(t.db(), session);
        // Stops here when the delivery was not stored, as the steps below need it in the first
        // list.
        QVERIFY(!number.isEmpty());
        ScriptedPrompter prompter;
        review::ReviewWindow window(materials::directDeliveryReview(materials::bulkDirectDeliveryKind(), t.db(), session),
                                    t.db(), prompter, session, nullptr, [] { return false; });
        QTemporaryDir folder;
        const QString pdf = folder.filePath("sheet.pdf");
        window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        window.show();
        QCOMPARE(window.objectName(), names::window::kBulkDirectDeliveryReview);

        clickListed(window, 0, 0);
        QCOMPARE(window.findChild<QLineEdit*>("Txt13")->text(), QString("木工班"));
        QCOMPARE(window.findChild<QLineEdit*>("Txt12")->text(), QString("350.5"));
        QLineEdit* decision = window.findChild<QComboBox*>("CmbSh")->lineEdit();
        // Selecting the old text first makes the typed decision replace it instead of being added
        // to it.
        decision->selectAll();
        typeCommitted(decision, "通过");
        // The expected message is registered before the button is pressed, since it appears during
        // the press.
        prompter.expectInform(review::kReviewed);
        press(window, "审核");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
        // The whole amount has left as one payment: the delivery is paid, and its single review
        // has now made it effective.
        QCOMPARE(common::ledgerRows(t.db(), number).at(0).moneyOut, 350.5);

        // Once passed, the delivery is listed on the second page and has to be chosen again there
        // before printing.
        clickListed(window, 1, 0);
        press(window, "打印");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("大材直进直出单") && text.contains(number) && text.contains("审核人：赵六"), qPrintable(text));
    }

    // Each page's note in the window's own words: the sundry window's
    // lack the 的 of the bulk one's.
    void eachListSaysWhatItHolds_data()
    {
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("bulk") << true
                              << QStringList{"注：待审核显示本用户有权限审核的单据", "注：已审核显示由本用户所审核的单据"};
        QTest::newRow("sundry") << false
                                << QStringList{"注：待审核显示本用户有权限审核单据", "注：已审核显示由本用户所审核单据"};
    }
    void eachListSaysWhatItHolds()
    {
        QFETCH(bool, bulk);
        QFETCH(QStringList, notes);
        TestDb t;
        const common::Session session = reviewer();
        ScriptedPrompter prompter;
        const materials::DirectDeliveryKind& kind =
            bulk ? materials::bulkDirectDeliveryKind() : materials::sundryDirectDeliveryKind();
        review::ReviewWindow window(materials::directDeliveryReview(kind, t.db(), session), t.db(), prompter, session,
                                    nullptr, [] { return false; });
        window.show();
        // Waits until the window is on screen, so that the tabs have their final places when they
        // are clicked.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTabBar* tabs = window.findChild<QTabWidget*>("SSTab")->tabBar();
        for (int page = 0; page < 2; ++page) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
            auto* note = window.findChild<QLabel*>(QStringLiteral("Label3%1").arg(page));
            // A label on a page that is not in front counts as invisible, so this also shows that
            // the click changed the page and that the note belongs to it.
            QVERIFY(note->isVisible());
            QCOMPARE(note->text(), notes.at(page));
        }
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }
};

// The moc include below belongs to the Q_OBJECT class defined in this source, so the two must stay
// together.
QUARROW_TEST(DirectDeliveryReviewTest)
#include "direct_delivery_review_test.moc"
