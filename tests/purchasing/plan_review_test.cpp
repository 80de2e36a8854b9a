/*
 * Checks the two-level review of purchase plans and budgets: what each level's window lists, what
 * a decision writes or refuses, and how two decisions at the same moment end. Documents are
 * inserted directly in the state a case needs, then the list functions or PlanReviewStore act on
 * them and storedReview reads the row back. Both kinds keep their review rows in one table, so
 * most cases run once for each kind. Every data row starts from its own database.
 */
#include "common/messages.h"
#include "common/session.h"
#include "materials/receipt_posting.h"
#include "purchasing/plan_review_store.h"
#include "purchasing/plan_review_window.h"
#include "review/review_lists.h"
#include "review/review_service.h"
#include "report_output.h"
#include "common/store_rights.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>

using purchasing::PlanReviewDocument;
using purchasing::PlanReviewStore;

// Qt Test needs the type known to the meta-type system before addColumn and QFETCH can carry it.
// The macro specialises a Qt template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(PlanReviewDocument)

namespace {

// functions: the positions the user holds ('1' at each).
common::Session user(const QString& name, const QStringList& sites = {"一号工地"}, const QList<int>& functions = {120, 121, 122, 123})
{
    common::Session session;
    session.personId = QStringLiteral("000002");
    session.personName = name;
    session.sites = sites;
    session.functionList = QString(170, '0');
    // Positions count from 1 and the string from 0, so function 120 sets index 119. The list is
    // 170 long, which makes 170 the highest position that can be passed.
    for (int f : functions)
        session.functionList[f - 1] = '1';
    return session;
}

// One review row as the plan and budget windows save it.
struct ReviewRow {
    // The defaults describe a level 1 document still waiting at its first review. Callers fill the
    // struct by position, as in {2, passed, none, 0, "王五"}, and leave the rest to the defaults, so
    // reordering the fields would shift values without notice.
    int level = 1;
    QString state1 = QStringLiteral("未审核");
    QString state2 = QStringLiteral("未审核");
    // Stored as given and not worked out from the states, so the caller has to keep it in step
    // with them: a level 0 document is effective with both states at 未审核.
    int effective = 0;
    QString reviewer1 = {};
    QString reviewer2 = {};
};

// A document of two lines (the second with NULL unit and numbers) and its
// review row; plans and budgets share the review table.
void addDocument(platform::Db& db, PlanReviewDocument document, const QString& number, const QString& site,
                 const ReviewRow& review, const QString& category = QStringLiteral("大材"))
{
    // The same day as the 240315 in the document numbers used below.
    const QDate day(2024, 3, 15);
    if (document == PlanReviewDocument::Plan) {
        // Both lines carry the same number, so a list that returned lines instead of documents
        // would show each plan twice. The doubled quote stores one apostrophe in the remark. The
        // four placeholders of each line are number, day, site and category.
        db.exec("INSERT INTO 采购计划表(编号, 日期, 工地名称, 计划名称, 物资类别, 序号, 品名, 规格, 单位, 数量, 计划单价, "
                "计划金额, 备注, 计划人, 类别2) VALUES (?, ?, ?, '三月计划', ?, 1, '钢筋', 'Φ12', '吨', 40, 2.5, 100, "
                "'急用''料', '张三', '螺纹钢'), (?, ?, ?, '三月计划', ?, 2, '水泥', 'P.O42.5', NULL, NULL, NULL, NULL, "
                "'急用''料', '张三', NULL)",
                {number, day, site, category, number, day, site, category});
    } else {
        // A budget's class is written into the statement, so the category argument has effect for
        // plans only.
        db.exec("INSERT INTO 材料预算表(编号, 日期, 工地名称, 预算名称, 序号, 类别, 类别2, 品名, 规格, 单位, 预算数量, "
                "预算单价, 预算金额, 备注, 预算人) VALUES (?, ?, ?, '主体预算', 1, '大材', '螺纹钢', '钢筋', 'Φ12', '吨', "
                "40, 2.5, 100, '急用''料', '张三'), (?, ?, ?, '主体预算', 2, '大材', NULL, '水泥', 'P.O42.5', NULL, "
                "NULL, NULL, NULL, '急用''料', '张三')",
                {number, day, site, number, day, site});
    }
    // The values follow the column order of this statement, in which the level comes last, while
    // it is the first field of ReviewRow.
    db.exec("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核人, 审核状态2, 审核人2, 状态, 级别) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {number, review.state1, review.reviewer1, review.state2, review.reviewer2, review.effective, review.level});
}

// Plans and budgets get the same serials in these tests, so the prefix is what keeps their rows
// apart in the shared review table.
QString prefix(PlanReviewDocument document)
{
    return document == PlanReviewDocument::Plan ? QStringLiteral("JH") : QStringLiteral("YS");
}

// Every state a document of either kind can be in, on two sites.
void addEveryState(platform::Db& db, PlanReviewDocument document)
{
    const QString p = prefix(document);
    const QString passed = QStringLiteral("通过");
    const QString rejected = QStringLiteral("未通过");
    const QString none = QStringLiteral("未审核");
    addDocument(db, document, p + "240315001", "一号工地", {1});
    addDocument(db, document, p + "240315002", "一号工地", {2, passed, none, 0, "王五"});
    addDocument(db, document, p + "240315003", "一号工地", {2, passed, passed, 1, "李四", "王五"});
    addDocument(db, document, p + "240315004", "一号工地", {1, rejected, none, 0, "王五"});
    addDocument(db, document, p + "240315005", "一号工地", {0, none, none, 1});
    addDocument(db, document, p + "240315006", "二号工地", {1});
    addDocument(db, document, p + "240315007", "二号工地", {1, passed, none, 1, "王五"});
    addDocument(db, document, p + "240315008", "一号工地", {2, rejected, rejected, 0, "王五", "王五"});
    addDocument(db, document, p + "240315009", "一号工地", {2, passed, none, 0, "O'Brien"});
}

// Shortens a row to the last three digits plus its extra columns: a plan JH240315001 with the
// extra 大材 becomes "001/大材", a budget without extras "001". Since the prefix is dropped, a
// document of the other kind that slipped in would show up as an additional entry and fail the
// comparison.
QStringList numbers(const std::vector<review::ReviewListRow>& rows)
{
    QStringList result;
    for (const review::ReviewListRow& row : rows)
        result << row.number.right(3) + (row.extra.isEmpty() ? QString() : u'/' + row.extra.join(u'/'));
    return result;
}

// The dates are kept only as set or not set, so no check depends on the day the tests run.
struct Review {
    QString state1, reviewer1, opinion1, state2, reviewer2, opinion2;
    int effective = -1;
    bool date1 = false;
    bool date2 = false;
};

Review storedReview(platform::Db& db, const QString& number)
{
    const platform::Rows r = db.query("SELECT 审核状态, 审核人, 审核意见, 审核状态2, 审核人2, 审核意见2, 状态, 审核日期, 审核日期2 "
                                      "FROM 采购计划审核表 WHERE 计划编号 = ?",
                                      {number});
    auto text = [&](int c) { return platform::textOf(r.at(0, c)); };
    // Filled by position: the columns of the query stand in the order of the struct, with the two
    // dates moved to the end. The document must have a review row, as row 0 is read without a
    // check.
    return {text(0), text(1), text(2), text(3), text(4), text(5), r.at(0, 6).toInt(), !r.at(0, 7).isNull(),
            !r.at(0, 8).isNull()};
}

enum class Action { Pass, Reject, Undo };

// Lets one data column choose the store call. The opinion is dropped for Undo, which takes none.
common::WriteOutcome act(PlanReviewStore& store, Action action, const QString& number, const QString& opinion)
{
    switch (action) {
    case Action::Pass:
        return store.pass(number, opinion);
    case Action::Reject:
        return store.reject(number, opinion);
    case Action::Undo:
        return store.undo(number);
    }
    // Reached only by a value outside the enum, as each case returns.
    return {};
}

} // namespace

// Action lives in the unnamed namespace, so its declaration has to wait until that namespace is
// closed, yet come before the data functions that use it.
Q_DECLARE_METATYPE(Action)

class PlanReviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a test with its data by the _data suffix and runs the test once for each row,
    // so the two names must change together.
    void lists_data();
    void lists();
    void decisions_data();
    void decisions();
    void concurrentDecisionsOneWins_data();
    void concurrentDecisionsOneWins();
};

void PlanReviewTest::lists_data()
{
    QTest::addColumn<PlanReviewDocument>("document");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("reviewer");
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QStringList>("reviewed");

    // 001 waits at 1; 002 passed 1 by 王五, waits at 2; 003 passed both
    // (李四, 王五); 004 rejected at 1; 005 level 0; 006 waits at 1 on 二号工地;
    // 007 passed 1 by 王五 on 二号工地; 008 rejected at 2; 009 passed 1 by O'Brien.
    for (PlanReviewDocument document : {PlanReviewDocument::Plan, PlanReviewDocument::Budget}) {
        const bool plan = document == PlanReviewDocument::Plan;
        const QString kind = plan ? "plan" : "budget";
        // Plan lists carry the class as an extra column and budget lists do not, so the same
        // serials serve both kinds: "001" is expected as "001/大材" for a plan.
        auto listed = [plan](QStringList serials) {
            if (plan)
                for (QString& s : serials)
                    s += "/大材";
            return serials;
        };
        // 006 and 007 lie on a site this user does not have. 003 is missing from his decided list
        // because another reviewer passed its first level.
        QTest::addRow("%s level 1, reviewer of 一号工地", qPrintable(kind))
            << document << 1 << "王五" << listed({"001"}) << listed({"002"});
        // The superuser is not tied to his own decisions but stays within his sites, so 007 is
        // left out here too. 004 and 008 were rejected and 005 never went through a review.
        QTest::addRow("%s level 1, superuser sees every pass", qPrintable(kind))
            << document << 1 << "Velkan" << listed({"001"}) << listed({"002", "003", "009"});
        // The pending list does not depend on the name, so only the decided list becomes empty.
        QTest::addRow("%s level 1, a name only in letter case like the superuser", qPrintable(kind))
            << document << 1 << "velkan" << listed({"001"}) << QStringList();
        // The apostrophe must reach the query as part of the name for 009 to be found.
        QTest::addRow("%s level 1, a name with an apostrophe", qPrintable(kind))
            << document << 1 << "O'Brien" << listed({"001"}) << listed({"009"});
        // 002 waits here for the same person who passed it at level 1, so having decided the first
        // level does not rule him out at the second.
        QTest::addRow("%s level 2, reviewer", qPrintable(kind))
            << document << 2 << "王五" << listed({"002", "009"}) << listed({"003"});
        QTest::addRow("%s level 2, superuser", qPrintable(kind))
            << document << 2 << "Velkan" << listed({"002", "009"}) << listed({"003"});
        // He passed 003 at level 1, but the level 2 list goes by the second reviewer.
        QTest::addRow("%s level 2, first-level reviewer passed nothing here", qPrintable(kind))
            << document << 2 << "李四" << listed({"002", "009"}) << QStringList();
    }
}

// What each of the four windows lists, both within the user's sites:
// pending, and decided at its level by him (the superuser: by anyone);
// rejected documents and documents saved at level 0 in neither list.
void PlanReviewTest::lists()
{
    QFETCH(PlanReviewDocument, document);
    QFETCH(int, step);
    QFETCH(QString, reviewer);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, reviewed);
    TestDb t;
    addEveryState(t.db(), document);
    // The other kind's documents share the review table and stay out.
    addEveryState(t.db(), document == PlanReviewDocument::Plan ? PlanReviewDocument::Budget : PlanReviewDocument::Plan);
    const common::Session session = user(reviewer);
    // The lists are asked for with the step and extra columns of the config itself, so the config
    // is tested along with them.
    const review::ReviewWindowConfig config = purchasing::planReviewConfig(document, step, t.db(), session);
    const review::ReviewListShape shape{config.step, config.listExtraColumns};
    // Compares whole lists, so the order of the documents counts as well as their presence.
    QCOMPARE(numbers(review::pendingList(t.db(), session, config.kind, shape)), pending);
    QCOMPARE(numbers(review::reviewedList(t.db(), session, config.kind, shape)), reviewed);
}

void PlanReviewTest::decisions_data()
{
    QTest::addColumn<PlanReviewDocument>("document");
    QTest::addColumn<int>("level");        // 级别 of the document
    QTest::addColumn<QString>("from");     // stored 审核状态/审核状态2
    QTest::addColumn<int>("step");         // the window's level
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("to");       // 审核状态/审核状态2/状态 afterwards
    QTest::addColumn<QString>("refusal");  // empty: written

    const QString changed = review::kStateChangedRefusal;
    for (PlanReviewDocument document : {PlanReviewDocument::Plan, PlanReviewDocument::Budget}) {
        const bool plan = document == PlanReviewDocument::Plan;
        const char* kind = plan ? "plan" : "budget";
        const QString secondPassed = plan ? purchasing::kPlanSecondPassedRefusal : purchasing::kBudgetSecondPassedRefusal;
        QTest::addRow("%s: level 1 passed at 1 is effective", kind)
            << document << 1 << "未审核/未审核" << 1 << Action::Pass << "通过/未审核/1" << "";
        QTest::addRow("%s: level 1 rejected at 1", kind)
            << document << 1 << "未审核/未审核" << 1 << Action::Reject << "未通过/未审核/0" << "";
        QTest::addRow("%s: level 2 passed at 1 waits for 2", kind)
            << document << 2 << "未审核/未审核" << 1 << Action::Pass << "通过/未审核/0" << "";
        QTest::addRow("%s: level 2 rejected at 1", kind)
            << document << 2 << "未审核/未审核" << 1 << Action::Reject << "未通过/未审核/0" << "";
        QTest::addRow("%s: level 2 passed at 2 is effective", kind)
            << document << 2 << "通过/未审核" << 2 << Action::Pass << "通过/通过/1" << "";
        // The first level had passed before, yet its state is overwritten too, which leaves the
        // document waiting at neither level.
        QTest::addRow("%s: rejected at 2 marks both sets", kind)
            << document << 2 << "通过/未审核" << 2 << Action::Reject << "未通过/未通过/0" << "";
        QTest::addRow("%s: undo at 1 of an effective level 1", kind)
            << document << 1 << "通过/未审核" << 1 << Action::Undo << "未审核/未审核/0" << "";
        QTest::addRow("%s: undo at 1 while 2 waits", kind)
            << document << 2 << "通过/未审核" << 1 << Action::Undo << "未审核/未审核/0" << "";
        // The second level has to be undone first. Each kind has its own wording for this refusal.
        QTest::addRow("%s: undo at 1 refused once 2 passed", kind)
            << document << 2 << "通过/通过" << 1 << Action::Undo << "通过/通过/1" << secondPassed;
        // Undoing the second level also clears the first, so the document starts again at level 1
        // and does not wait at 2.
        QTest::addRow("%s: undo at 2 goes back to the first level", kind)
            << document << 2 << "通过/通过" << 2 << Action::Undo << "未审核/未审核/0" << "";
        QTest::addRow("%s: a level 1 document is not decided at 2", kind)
            << document << 1 << "通过/未审核" << 2 << Action::Pass << "通过/未审核/1" << changed;
        // Stands for a window that still shows the document as waiting while it has already been
        // passed.
        QTest::addRow("%s: decided since it was shown", kind)
            << document << 1 << "通过/未审核" << 1 << Action::Reject << "通过/未审核/1" << changed;
        QTest::addRow("%s: level 2 waits at 1, not yet at 2", kind)
            << document << 2 << "未审核/未审核" << 2 << Action::Pass << "未审核/未审核/0" << changed;
    }
}

// The review row through every decision of the four windows, with the
// reviewer the logged-in user and the date the server's; what a refusal
// leaves is the row as it was.
void PlanReviewTest::decisions()
{
    QFETCH(PlanReviewDocument, document);
    QFETCH(int, level);
    QFETCH(QString, from);
    QFETCH(int, step);
    QFETCH(Action, action);
    QFETCH(QString, to);
    QFETCH(QString, refusal);
    TestDb t;
    const QStringList states = from.split('/');
    // A document is effective once the state at its own level is 通过. From 通过/未审核, level 1 reads
    // index 0 and gives 1, while level 2 reads index 1 and gives 0. The level must be 1 or 2, as
    // it is used as an index.
    const bool effective = states.at(level - 1) == "通过";
    const QString number = prefix(document) + "240315001";
    // Earlier passes are recorded under a name other than the one deciding below. Finding the
    // decider's name afterwards thus proves a write, and the undo cases show that a pass by
    // somebody else can be undone.
    addDocument(t.db(), document, number, "一号工地",
                {level, states.at(0), states.at(1), effective ? 1 : 0, states.at(0) == "通过" ? "李四" : "",
                 states.at(1) == "通过" ? "李四" : ""});
    const common::Session reviewer = user("王五");
    PlanReviewStore store(t.db(), reviewer, document, step);
    // The apostrophe in the opinion has to come back unchanged from the table.
    const common::WriteOutcome outcome = act(store, action, number, "同意'采购");
    QCOMPARE(outcome.refusal.message, refusal);
    QCOMPARE(outcome.ok, refusal.isEmpty());

    const Review stored = storedReview(t.db(), number);
    QCOMPARE(QStringList({stored.state1, stored.state2, QString::number(stored.effective)}).join('/'), to);
    if (!refusal.isEmpty())
        return;
    // Which review sets carry the decision: a pass or rejection at 1 writes the first, a pass at 2
    // the second alone, and a rejection at 2 both.
    const bool writesFirst = step == 1 || action != Action::Pass;
    const bool writesSecond = step == 2;
    if (action == Action::Undo) {
        // Undone sets are empty, the set of a level not undone stays.
        QVERIFY(stored.reviewer1.isEmpty() && !stored.date1);
        if (writesSecond)
            QVERIFY(stored.reviewer2.isEmpty() && stored.opinion2.isEmpty() && !stored.date2);
        return;
    }
    // Refused cases and undos have returned by now, so the checks from here on run only after a
    // written pass or rejection.
    if (writesFirst && !(step == 2 && action == Action::Pass)) {
        QCOMPARE(stored.reviewer1, QString("王五"));
        QCOMPARE(stored.opinion1, QString("同意'采购"));
        QVERIFY(stored.date1);
    }
    if (writesSecond) {
        QCOMPARE(stored.reviewer2, QString("王五"));
        QCOMPARE(stored.opinion2, QString("同意'采购"));
        QVERIFY(stored.date2);
    }
    // A plan counts for the receipt windows exactly while it is effective.
    if (document == PlanReviewDocument::Plan)
        QCOMPARE(materials::planNumbers(t.db(), "大材", "一号工地").contains(number), to.endsWith("/1"));

    // Without the window's function nobody but the superuser decides.
    const common::Session outsider = user("赵六", {"一号工地"}, {});
    PlanReviewStore refused(t.db(), outsider, document, step);
    // The same refusal is expected whatever state the decision above has left, so the missing
    // right is what answers and not the document's state.
    QCOMPARE(act(refused, Action::Undo, number, {}).refusal.message, common::rightRefusalText(t.db(), refused.function()));
}

void PlanReviewTest::concurrentDecisionsOneWins_data()
{
    QTest::addColumn<PlanReviewDocument>("document");
    QTest::addColumn<int>("step");
    QTest::newRow("plan, first level") << PlanReviewDocument::Plan << 1;
    QTest::newRow("budget, second level") << PlanReviewDocument::Budget << 2;
}

// Two reviewers decide one document at the same moment, one passing and
// one rejecting: one decision stands whole, the other is refused.
void PlanReviewTest::concurrentDecisionsOneWins()
{
    QFETCH(PlanReviewDocument, document);
    QFETCH(int, step);
    TestDb t;
    const QString number = prefix(document) + "240315001";
    // The document must be waiting at the step under test: step 2 needs a first pass on record,
    // step 1 needs none. The level is 2 in both rows, so a pass at step 1 would not make it
    // effective.
    addDocument(t.db(), document, number, "一号工地",
                {2, step == 2 ? "通过" : "未审核", "未审核", 0, step == 2 ? "李四" : ""});
    const QStringList names = {"王五", "赵六"};
    // Sized beforehand, so each workstation writes only its own slot and the list does not grow
    // while they run.
    QStringList outcomes(2);
    // Each workstation works through the database object it is handed, not through t.db().
    const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int index) {
        const common::Session reviewer = user(names.at(index));
        PlanReviewStore store(db, reviewer, document, step);
        const common::WriteOutcome outcome = index == 0 ? store.pass(number, "同意") : store.reject(number, "不同意");
        outcomes[index] = outcome.ok ? QStringLiteral("ok") : outcome.refusal.message;
    });
    QCOMPARE(failures, QStringList({"", ""}));
    QCOMPARE(outcomes.count("ok"), 1);
    // The loser must be told that the state has changed; another error would not pass as a
    // refusal.
    QVERIFY2(outcomes.contains(review::kStateChangedRefusal), qPrintable(outcomes.join(" | ")));
    // The index ties the checks together: if 1 won, the row must show 赵六, 未通过 and 不同意. Taking
    // reviewer, state and opinion from the same winner shows that the two writes did not mix.
    const int winner = int(outcomes.indexOf("ok"));
    const Review stored = storedReview(t.db(), number);
    const QString reviewer = step == 2 ? stored.reviewer2 : stored.reviewer1;
    QCOMPARE(reviewer, names.at(winner));
    QCOMPARE(step == 2 ? stored.state2 : stored.state1, QString(winner == 0 ? "通过" : "未通过"));
    QCOMPARE(step == 2 ? stored.opinion2 : stored.opinion1, QString(winner == 0 ? "同意" : "不同意"));
}

QUARROW_TEST(PlanReviewTest)
#include "plan_review_test.moc"
