/*
 * Checks that a document identified by two columns, a contract number and a serial, keeps both
 * parts wherever a review handles it. The claims are chosen so that either part alone is
 * ambiguous, which makes a lookup that drops one of them return the wrong claim or too many. The
 * tests follow the key from the pending list through single-document reads and the review window
 * to the filled sheet. The window test replaces the decisions with recorders, so it shows which
 * key a decision received without changing the stored claim.
 */
#include "review/review_window.h"

#include "common/session.h"
#include "platform/db/db.h"
#include "review/review_lists.h"
#include "review/review_sheet.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

using platform::Db;

namespace {

const QString kKeyedSite = QStringLiteral("一号工地");

// Claims are keyed (合同编号, 机器编号): the same serial on two contracts
// and two serials on one contract are three documents.
void addClaims(Db& db)
{
    struct Claim {
        const char* contract;
        int serial;
        const char* item;
        const char* state;
        int effective;
    };
    // The third claim is passed but has no reviewer name, so it is missing from the window's
    // passed list until a test fills in 审核人.
    const Claim claims[] = {
        {"HT0001", 1, "窝工", "未审核", 0},
        {"HT0001", 2, "停电", "未审核", 0},
        {"HT0002", 1, "返工", "通过", 1},
    };
    for (const Claim& c : claims)
        db.exec(QStringLiteral("INSERT INTO 合同索赔表(合同编号, 机器编号, 项目名称, 金额, 工地名称, 审核状态, 状态, 级别) "
                               "VALUES (?, ?, ?, 50, ?, ?, ?, 1)"),
                {QString::fromUtf8(c.contract), c.serial, QString::fromUtf8(c.item), kKeyedSite,
                 QString::fromUtf8(c.state), c.effective});
}

common::Session keyedReviewer()
{
    common::Session session;
    session.personId = QStringLiteral("000002");
    session.personName = QStringLiteral("王五");
    session.sites = {kKeyedSite};
    return session;
}

// The name must be one that findKind knows, because its result is dereferenced directly.
const review::ReviewKind& claimKind()
{
    return *review::findKind(QStringLiteral("总(分)包合同索赔"));
}

// Writes a key as contract#serial, for example HT0001#2, so that a mix-up of either part shows in
// a failed comparison.
QString keyedText(const review::DocumentKey& key)
{
    return key.value(0).toString() + u'#' + QString::number(key.value(1).toInt());
}

// A window over claims whose decisions only record the key they were given.
review::ReviewWindowConfig claimWindow(QStringList& decided)
{
    review::ReviewWindowConfig c;
    c.name = QStringLiteral("ClaimKeyReview");
    c.kind = claimKind();
    // Two headers read 序号. The first is the row number; the one at column 3 shows 机器编号, the second
    // half of the key, and column 4 holds the item.
    c.listHeaders = {"序号", "合同编号", "工地名称", "序号", "项目名称"};
    c.listTwips = {300, 1400, 2000, 500, 2000};
    c.listExtraColumns = {"机器编号", "项目名称"};
    c.boxes = {{"TxtSp1", "合同编号：", "合同编号"}, {"TxtSp2", "流水号：", "机器编号"}, {"TxtSp4", "项目：", "项目名称"}};
    c.chooseDocument = QStringLiteral("请选择");
    // Builds one callback per decision. Each keeps a reference to the caller's list, so that list
    // has to outlive the window using this configuration.
    const auto record = [&decided](const char* what) {
        return [&decided, what](const review::DocumentKey& key, const QString&) {
            decided << QString::fromUtf8(what) + u' ' + keyedText(key);
            // A default outcome is returned and nothing is written, so the claim stays 未审核 in the
            // database even after a recorded pass.
            return common::WriteOutcome{};
        };
    };
    c.pass = record("pass");
    c.reject = record("reject");
    c.undo = record("undo");
    return c;
}

// Needs both texts, since HT0001 alone fits two rows. Returns -1 when no row matches.
int keyedRowOf(const QTableWidget* list, const QString& contract, const QString& serial)
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (driving::cell(list, r, 1) == contract && driving::cell(list, r, 3) == serial)
            return r;
    return -1;
}

} // namespace

// A review window over a kind keyed on two columns names each document by
// both, through the lists, the shown document, the decision and the sheet.
class ReviewDocumentKeyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listRowsCarryTheWholeKey();
    void readsOneDocumentByItsKey();
    void windowDecidesTheClickedDocumentAfterASort();
    void sheetHoldsOnlyTheKeyedDocument();
};

void ReviewDocumentKeyTest::listRowsCarryTheWholeKey()
{
    TestDb t;
    addClaims(t.db());
    QStringList pending;
    for (const review::ReviewListRow& row : review::pendingList(t.db(), keyedReviewer(), claimKind()))
        pending << keyedText(row.key);
    // HT0002#1 is already passed and so is not pending. The two serials of HT0001 stay separate
    // entries.
    QCOMPARE(pending, (QStringList{"HT0001#1", "HT0001#2"}));
    // A kind keyed on its number alone keeps the number as its key.
    t.db().exec(QStringLiteral("INSERT INTO 借款表(编号, 工地名称, 级别, 审核状态) VALUES ('JK001', ?, 1, '未审核')"), {kKeyedSite});
    const auto loans = review::pendingList(t.db(), keyedReviewer(), *review::findKind(QStringLiteral("借款")));
    QCOMPARE(int(loans.size()), 1);
    QCOMPARE(loans.front().key, (review::DocumentKey{QStringLiteral("JK001")}));
}

void ReviewDocumentKeyTest::readsOneDocumentByItsKey()
{
    TestDb t;
    addClaims(t.db());
    // Blanks around the contract number are ignored, and serial 2 picks 停电 where serial 1 would
    // give 窝工.
    const auto rows = review::documentRows(t.db(), claimKind(), {QStringLiteral(" HT0001 "), 2}, {"项目名称"});
    QCOMPARE(int(rows.size()), 1);
    QCOMPARE(rows.front().value(0).toString(), QStringLiteral("停电"));
    QVERIFY(review::storedDecision(t.db(), claimKind(), {QStringLiteral("HT0002"), 1}, 1).state == review::kPassed);
    // Contract HT0002 exists and serial 2 exists, but not together. A lookup by either part alone
    // would find a claim here.
    QCOMPARE(review::storedDecision(t.db(), claimKind(), {QStringLiteral("HT0002"), 2}, 1).found, false);
    // The number alone names no document of such a kind.
    QVERIFY(review::documentRows(t.db(), claimKind(), {QStringLiteral("HT0001")}, {"项目名称"}).empty());
}

void ReviewDocumentKeyTest::windowDecidesTheClickedDocumentAfterASort()
{
    TestDb t;
    addClaims(t.db());
    const common::Session session = keyedReviewer();
    ScriptedPrompter prompter;
    // Declared before the window, so it is destroyed after it and the recorders' reference stays
    // valid.
    QStringList decided;
    review::ReviewWindow window(claimWindow(decided), t.db(), prompter, session);
    window.show();
    auto* pending = window.findChild<QTableWidget*>("MSF0");
    // A header click sorts the rows by item (停电 before 窝工); each row
    // keeps its key.
    QTest::mouseClick(pending->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(pending->horizontalHeader()->sectionViewportPosition(4) + 5, 5));
    const int second = keyedRowOf(pending, "HT0001", "2");
    // In key order serial 2 would be at row 1. Finding it at row 0 proves that the sort took
    // place, so the click below really tests a moved row.
    QCOMPARE(second, 0);
    driving::clickCell(pending, second, 1);
    QCOMPARE(window.findChild<QLineEdit*>("TxtSp4")->text(), QStringLiteral("停电"));
    QCOMPARE(window.findChild<QComboBox*>("CmbSh")->currentText(), review::kNotReviewed);

    QLineEdit* decision = window.findChild<QComboBox*>("CmbSh")->lineEdit();
    decision->setFocus();
    // Clears the preset 未审核 first; otherwise the new text would be added to it.
    QTest::keyClick(decision, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(decision, Qt::Key_Delete);
    // Chinese text reaches an editor as an input-method commit rather than as key presses, so the
    // decision is entered through that event.
    QInputMethodEvent typed;
    typed.setCommitString(review::kPassed);
    QApplication::sendEvent(decision, &typed);
    driving::clickTool(window, "审核");
    QCOMPARE(decided, (QStringList{"pass HT0001#2"}));

    // The passed claim of the other contract, same serial as the first.
    prompter.expectAsk(review::ReviewWindow::kAskUndo, true);
    auto* passed = window.findChild<QTableWidget*>("MSF1");
    window.findChild<QTabWidget*>("SSTab")->setCurrentIndex(1);
    // HT0002 is stored as passed but without a reviewer, so the list starts empty. Setting 审核人 to
    // the session's own name and pressing 重置 makes the window read it in.
    QCOMPARE(passed->rowCount(), 0);
    t.db().exec(QStringLiteral("UPDATE 合同索赔表 SET 审核人 = '王五' WHERE 合同编号 = 'HT0002'"));
    driving::clickTool(window, "重置");
    driving::clickCell(passed, keyedRowOf(passed, "HT0002", "1"), 1);
    QCOMPARE(window.findChild<QLineEdit*>("TxtSp4")->text(), QStringLiteral("返工"));
    driving::clickTool(window, "反审核");
    // The undo carries HT0002#1, not HT0001#1, although both claims have serial 1.
    QCOMPARE(decided, (QStringList{"pass HT0001#2", "undo HT0002#1"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ReviewDocumentKeyTest::sheetHoldsOnlyTheKeyedDocument()
{
    TestDb t;
    addClaims(t.db());
    // All three claims become passed and effective, so the key is the one thing that can keep the
    // other two out of the sheet.
    t.db().exec(QStringLiteral("UPDATE 合同索赔表 SET 审核状态 = '通过', 状态 = 1"));
    const common::Session session = keyedReviewer();
    QCOMPARE(review::fillReviewSheet(t.db(), session, claimKind(), {QStringLiteral("HT0001"), 2}),
             review::ReviewSheet::Filled);
    // The sheet is filled into the user's own temporary table, which is read back directly to see
    // exactly which documents it holds.
    const platform::Rows rows =
        t.db().query(QStringLiteral("SELECT 合同编号, 机器编号 FROM %1 ORDER BY 机器编号").arg(session.userTempTable()));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0, 1).toInt(), 2);
    // Serial 7 does not exist on HT0001. The result must be NothingFound even though the contract
    // has other claims.
    QCOMPARE(review::fillReviewSheet(t.db(), session, claimKind(), {QStringLiteral("HT0001"), 7}),
             review::ReviewSheet::NothingFound);
}

QUARROW_TEST(ReviewDocumentKeyTest)
#include "review_document_key_test.moc"
