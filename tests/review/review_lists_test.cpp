/*
 * Checks the pending and reviewed lists of review documents twice: through the list functions,
 * with chosen users and searches, and through a whole review window whose grid is read cell by
 * cell. Both tests are data-driven: the slot ending in _data adds the cases, and its partner runs
 * once for each case on a database of its own. The first test fills a document table with rows in
 * different states, the second takes its documents from the shared window fixtures. Expected rows
 * are plain text, number@site or caption=value, so one comparison covers both content and order.
 */
#include "review/review_lists.h"

#include "common/session.h"
#include "review/review_window.h"
#include "review_window_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTableWidget>
#include <QTest>

using platform::Db;

namespace {

// Receipts (or direct deliveries) in every review state, at the user's site
// and another; a document of two lines is listed once.
void addDocuments(Db& db, const QString& table)
{
    // A default QVariant holds no value, so a row built with it has no state or no reviewer.
    const QVariant none;
    struct Row {
        const char* number;
        const char* site;
        QVariant state;
        int level;
        QVariant reviewer;
    };
    // The rows differ from one another in one condition where possible: 002 and 004 repeat 001 and
    // 003 at the other site, and 005 differs from 003 only in its reviewer. A list that drops one
    // of its conditions therefore shows an extra number that names the condition.
    const Row rows[] = {
        {"DR240301001", "一号工地", "未审核", 1, none},   {"DR240301001", "一号工地", "未审核", 1, none},
        {"DR240301002", "二号工地", "未审核", 1, none},   {"DR240301003", "一号工地", "通过", 1, "王五"},
        {"DR240301004", "二号工地", "通过", 1, "王五"},   {"DR240301005", "一号工地", "通过", 1, "赵六"},
        {"DR240301006", "一号工地", "未通过", 1, "王五"}, {"DR240301007", "一号工地", none, 0, none},
    };
    // The table name goes in as text because a placeholder can stand for a value but not for an
    // identifier; the values themselves stay bound.
    for (const Row& r : rows)
        db.exec(QStringLiteral("INSERT INTO %1(编号, 工地名称, 审核状态, 级别, 审核人, 品名) VALUES (?, ?, ?, ?, ?, '钢筋')")
                    .arg(table),
                {QString::fromUtf8(r.number), QString::fromUtf8(r.site), r.state, r.level, r.reviewer});
}

// The id and the single site are fixed, so the cases tell one user from another by name alone.
common::Session user(const QString& name)
{
    common::Session session;
    session.personId = QStringLiteral("000002");
    session.personName = name;
    session.sites = {QStringLiteral("一号工地")};
    return session;
}

// Keeps the order and the repeats of the list, so a document listed once per line, or two
// documents swapped, fails the comparison.
QStringList numbers(const std::vector<review::ReviewListRow>& rows)
{
    QStringList result;
    for (const review::ReviewListRow& row : rows)
        result << row.number + u'@' + row.site;
    return result;
}

} // namespace

// Q_OBJECT inside a .cpp file needs the moc output included at the end of that same file.
class ReviewListsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lists_data();
    void lists();
    void windowsListEveryColumn_data();
    void windowsListEveryColumn();
};

void ReviewListsTest::lists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QStringList>("reviewed");

    // Both lists keep to his sites; reviewed: his passes, the superuser's
    // every reviewer's; rejected and level-0 documents in neither. A search
    // narrows what the page shows and never changes whose or where.
    const QStringList pending = {"DR240301001@一号工地"};
    // Both kinds run the same two cases because addDocuments writes the same rows into whichever
    // table the kind names.
    for (const char* kind : {"大材入库", "大材直进直出"}) {
        QTest::addRow("%s, reviewer", kind) << kind << "王五" << "" << pending << QStringList{"DR240301003@一号工地"};
        QTest::addRow("%s, superuser", kind)
            << kind << "Velkan" << "" << pending << QStringList{"DR240301003@一号工地", "DR240301005@一号工地"};
    }
    QTest::addRow("reviewer searches") << "大材入库" << "王五" << "DR2403" << pending
                                       << QStringList{"DR240301003@一号工地"};
    QTest::addRow("superuser searches") << "大材入库" << "Velkan" << "DR2403" << pending
                                        << QStringList{"DR240301003@一号工地", "DR240301005@一号工地"};
    // Only DR240301005 contains "005", so the pending list is expected empty although DR240301001
    // still waits at the site. It also shows that the search text may match at the end of a
    // number.
    QTest::addRow("search narrows") << "大材入库" << "Velkan" << "005" << QStringList{}
                                    << QStringList{"DR240301005@一号工地"};
    // This user has passed nothing, yet sees the same pending document as the others: who reviews
    // matters only to the reviewed list.
    QTest::addRow("nothing reviewed yet") << "大材入库" << "李四" << "" << pending << QStringList{};
}

void ReviewListsTest::lists()
{
    // QFETCH finds a column by the variable's name and type, so a column renamed or retyped in the
    // _data slot must change here too.
    QFETCH(QString, kind);
    QFETCH(QString, user);
    QFETCH(QString, search);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, reviewed);
    TestDb t;
    const review::ReviewKind* reviewKind = review::findKind(kind);
    // Ends the case when the kind is not found, before the pointer is followed below.
    QVERIFY(reviewKind);
    addDocuments(t.db(), reviewKind->table);
    // The fetched variable hides the helper of the same name; the leading :: reaches the function.
    const common::Session session = ::user(user);
    review::ReviewListShape shape;
    // The filter column is set even when the search is empty, so those cases also require that an
    // empty text filters nothing out.
    shape.filterColumns = {QStringLiteral("编号")};
    shape.filterText = search;
    QCOMPARE(numbers(review::pendingList(t.db(), session, *reviewKind, shape)), pending);
    QCOMPARE(numbers(review::reviewedList(t.db(), session, *reviewKind, shape)), reviewed);
    // An exact search keeps the same rule.
    if (!search.isEmpty())
        return;
    // The exact match asks for the site the session is already limited to, so it must return the
    // full reviewed list. Cases with a search text have left by now, since their expected list may
    // be narrower: "005" expects one document where this would find two.
    review::ReviewListShape exact;
    exact.equals = {qMakePair(QStringLiteral("工地名称"), QStringLiteral("一号工地"))};
    QCOMPARE(numbers(review::reviewedList(t.db(), session, *reviewKind, exact)), reviewed);
}

void ReviewListsTest::windowsListEveryColumn_data()
{
    namespace W = names::window;
    QTest::addColumn<QString>("window");
    // The number becomes part of the grid's object name: 0 leads to MSF0, the pending list, and 1
    // to MSF1, the decided one.
    QTest::addColumn<int>("list");
    QTest::addColumn<QStringList>("row");

    // One document passed at the first level by 王一 and waiting at the
    // second: his decided list at the first level, the pending list at the
    // second. Each column under its caption, in the window's order; the
    // review columns are the window's own level's.
    const QStringList contract = {"序号=1",          "编号=FBHT240301001", "合同类型=分包合同", "工地名称=一号工地",
                                  "甲方编号=JF01",   "乙方编号=YF01",      "工程概述=主体工程", "施工地址=东街1号",
                                  "开始日期=2024-03-01", "结束日期=2024-09-30", "签订日期=2024-02-20",
                                  "备注=按月付款",   "质保金=5000",        "付款限额=80"};
    QTest::newRow("contracts, first level")
        << W::kContractReview1 << 1
        << contract + QStringList{"审核状态=通过", "审核人=王一", "审核日期=2024-03-02", "审核意见=同意",
                                  "制单人=张三", "结算标志=1", "级别=2"};
    // The review columns are written out per level because their order differs as well as their
    // content: here 结算标志 stands before 制单人, at the first level after it.
    QTest::newRow("contracts, second level")
        << W::kContractReview2 << 0
        << contract + QStringList{"审核状态=未审核", "审核人=", "审核日期=", "审核意见=补材料", "结算标志=1",
                                  "制单人=张三", "级别=2"};

    // The caption 序号 occurs twice, with 1 and with 3. The expected row is therefore an ordered
    // list; a map keyed by caption would lose one of the two.
    const QStringList payment = {"序号=1",         "工地名称=一号工地", "合同编号=FBHT240301001", "序号=3",
                                 "分包商=建工队",  "付款类别=预付款",   "支取金额=1200.5",        "大写=壹仟贰佰元伍角",
                                 "付款方式=现金",  "银行=工行",         "银行帐号=6222",          "票据编号=PJ01",
                                 "备注=首付",      "经办人=张三",       "登记日期=2024-03-05"};
    QTest::newRow("contract payments, first level")
        << W::kContractPaymentReview1 << 1
        << payment + QStringList{"审核状态=通过", "审核人=王一", "审核日期=2024-03-02", "审核意见=同意", "级别=2"};
    QTest::newRow("contract payments, second level")
        << W::kContractPaymentReview2 << 0
        << payment + QStringList{"审核状态=未审核", "审核人=", "审核日期=", "审核意见=补材料", "级别=2"};

    // Loans and repayments share one layout, and the word is put in front of several captions: 借款
    // gives 借款金额=800, 还款 gives 还款金额=800.
    for (const QString word : {QStringLiteral("借款"), QStringLiteral("还款")}) {
        const bool loan = word == QStringLiteral("借款");
        const QStringList money = {"序号=1",
                                   "编号=" + QString(loan ? "JK240301001" : "HK240301001"),
                                   word + "类别=备用金",
                                   "部门=木工",
                                   word + "人=王五",
                                   word + "金额=800",
                                   "大写=捌佰元整",
                                   word + "方式=现金",
                                   "工地名称=一号工地",
                                   "银行=工行",
                                   "银行帐号=6222",
                                   "备注=买工具",
                                   "经办人=张三",
                                   word + "日期=2024-03-05"};
        QTest::addRow("%s, first level", loan ? "loans" : "repayments")
            << (loan ? W::kLoanReview1 : W::kRepaymentReview1) << 1
            << money + QStringList{"审核状态=通过", "审核人=王一", "审核日期=2024-03-02", "审核意见=同意", "级别=2"};
        QTest::addRow("%s, second level", loan ? "loans" : "repayments")
            << (loan ? W::kLoanReview2 : W::kRepaymentReview2) << 0
            << money + QStringList{"审核状态=未审核", "审核人=", "审核日期=", "审核意见=补材料", "级别=2"};
    }
}

void ReviewListsTest::windowsListEveryColumn()
{
    QFETCH(QString, window);
    QFETCH(int, list);
    QFETCH(QStringList, row);
    namespace F = review_window_fixtures;
    TestDb t;
    // Each case stores all four documents, so the single row expected below also shows that a
    // window leaves the other kinds out.
    F::addContract(t.db());
    F::addContractPayment(t.db());
    F::addMoneyDocument(t.db(), QStringLiteral("借款"), QStringLiteral("JK240301001"));
    F::addMoneyDocument(t.db(), QStringLiteral("还款"), QStringLiteral("HK240301001"));
    const common::Session session = F::reviewer();
    ScriptedPrompter prompter;
    // Declared after the database, the session and the prompter it is given, so it is destroyed
    // before them.
    review::ReviewWindow shown(F::configNamed(window, t.db(), session), t.db(), prompter, session);
    // findChild returns null when no table has that name, hence the check before use. Further
    // down, 1 - list turns 0 into 1 and 1 into 0 to reach the page's other grid.
    auto* grid = shown.findChild<QTableWidget*>(QStringLiteral("MSF%1").arg(list));
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(F::captionedRow(grid, 0), row);
    // The other list of the page holds the same columns.
    QCOMPARE(shown.findChild<QTableWidget*>(QStringLiteral("MSF%1").arg(1 - list))->columnCount(), int(row.size()));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(ReviewListsTest)
#include "review_lists_test.moc"
