/*
 * Checks how ReviewService takes a document from its save through passes, rejections and undos,
 * and what it refuses on the way. Most tests create a small document table and a ledger, store a
 * document of two lines, take decisions on it, and then compare the state read back with the
 * ledger. Set-up order matters: the tables come first, then the site's level, then the save,
 * because the level in force is stored with the document. Refusals arrive as exceptions, which a
 * helper turns into text to compare. One further test walks through the program's real kinds
 * instead of the made-up one.
 */
#include "review/review_service.h"

#include "common/names.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using platform::Db;
using review::DocumentKey;
using review::ReviewEffects;
using review::ReviewKind;
using review::ReviewService;

namespace {

const QString kSite = QStringLiteral("一号工地");

// A flat document of two lines with both review column sets, a settled flag
// and a ledger that its effects write, the shape the document kinds share.
ReviewKind testKind(int maxLevel = 2)
{
    ReviewKind kind;
    kind.name = QStringLiteral("借款");   // its levels are read under a real kind name
    kind.table = QStringLiteral("测试单据表");
    // One key column, so a DocumentKey of this kind holds exactly one value, the number.
    kind.keyColumns = {QStringLiteral("编号")};
    kind.siteColumn = QStringLiteral("工地名称");
    kind.maxLevel = maxLevel;
    // Stays true even for testKind(1), since the test table has both sets of columns whatever the
    // level.
    kind.twoColumnSets = true;
    // The document's own 结算标志 decides whether it is settled; the tests set it to 1 to settle a
    // document and to 0 to release it.
    kind.settled = review::SettledBy::OwnFlag;
    kind.rights = &common::rights::kLoan;
    return kind;
}

// 结算标志 defaults to 0 and saveDocument never writes it, so a newly stored document is unsettled.
void createTables(Db& db)
{
    db.execScript(QStringLiteral(
        "CREATE TABLE 测试单据表 (行ID @IDENTITY@, 编号 VARCHAR(11), 工地名称 VARCHAR(50), 金额 DOUBLE PRECISION,"
        " 审核状态 VARCHAR(20), 审核人 VARCHAR(50), 审核日期 DATE, 审核意见 VARCHAR(200),"
        " 审核状态2 VARCHAR(20), 审核人2 VARCHAR(50), 审核日期2 DATE, 审核意见2 VARCHAR(200),"
        " 状态 INTEGER, 级别 INTEGER, 结算标志 INTEGER DEFAULT 0);"
        "CREATE TABLE 测试流水表 (行ID @IDENTITY@, 单据编号 VARCHAR(11), 金额 DOUBLE PRECISION)"));
}

// Effects run from the stored rows: one ledger row with the document's total.
ReviewEffects ledgerEffects()
{
    // The total is summed from the stored lines, so apply must run after they are written: two
    // lines of 50 give one ledger row of 100. Apply only ever inserts, so running it twice leaves
    // a second row that ledgerRows reveals. GROUP BY makes a number without lines add no row at
    // all.
    ReviewEffects effects;
    effects.apply = [](Db& db, const DocumentKey& key) {
        db.exec(QStringLiteral("INSERT INTO 测试流水表(单据编号, 金额) SELECT 编号, SUM(金额) FROM 测试单据表 "
                               "WHERE 编号 = ? GROUP BY 编号"),
                key);
    };
    effects.reverse = [](Db& db, const DocumentKey& key) {
        db.exec(QStringLiteral("DELETE FROM 测试流水表 WHERE 单据编号 = ?"), key);
    };
    return effects;
}

// Saves (or re-saves) a document of two lines the way a document store does.
void saveDocument(Db& db, ReviewService& reviews, const ReviewKind& kind, const QString& number, double lineAmount)
{
    // Read once and handed to both columnsAtSave and afterSave, so the stored columns and the
    // effects follow the same level.
    const int level = reviews.levelAtSave(kind, kSite);
    platform::Transaction transaction(db);
    // Must come before the DELETE, while the old lines and their state can still be read. A
    // refusal thrown here leaves the function before any line is deleted and without a commit.
    reviews.beforeResave(kind, {number}, ledgerEffects());
    db.exec(QStringLiteral("DELETE FROM 测试单据表 WHERE 编号 = ?"), {number});
    const review::ReviewColumns columns = ReviewService::columnsAtSave(kind, level);
    // Both lines get the same review columns, because the state belongs to the document and is
    // repeated on each line.
    for (int line = 0; line < 2; ++line)
        db.exec(QStringLiteral("INSERT INTO 测试单据表(编号, 工地名称, 金额, 审核状态, 审核状态2, 状态, 级别) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {number, kSite, lineAmount, columns.state1, columns.state2, columns.effective, columns.level});
    // Must come after the inserts: at level 0 the effects are applied now, and they sum the lines
    // just written.
    reviews.afterSave(kind, {number}, level, ledgerEffects());
    transaction.commit();
}

// Deleting first keeps one row per site and kind, so a test may call this again to change the
// level.
void setLevel(Db& db, const QString& kindName, int level)
{
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = ?"), {kSite, kindName});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {kSite, kindName, level});
}

// SUM over no rows is NULL; COALESCE turns it into 0, so a document without effects reads as zero.
double ledgerTotal(Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(SUM(金额), 0) FROM 测试流水表 WHERE 单据编号 = ?"), {number}).toDouble();
}

// Counts the whole ledger, which is enough because each test that uses it stores a single document
// number.
int ledgerRows(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 测试流水表")).toInt();
}

// Returns an empty string when the action goes through. Only Refused is caught; a database error
// passes on and fails the test instead of looking like a refusal.
QString refusal(const std::function<void()>& action)
{
    try {
        action();
    } catch (const common::Refused& refused) {
        return refused.text();
    }
    return {};
}

// All sessions share one id, so two reviewers in a test differ by name only, and the name is what
// the review columns are checked for.
common::Session reviewer(const QString& name)
{
    common::Session session;
    session.personId = QStringLiteral("7");
    session.personName = name;
    session.sites = {kSite};
    session.functionList = QString(166, u'1');
    return session;
}

} // namespace

class ReviewServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unknownKindFailsTheAction();
    void levelInForceAtSave_data();
    void levelInForceAtSave();
    void levelZeroTakesEffectAtSaveAndResaveReplacesEffects();
    void levelTwoBecomesEffectiveOnlyAfterTheSecondPass();
    void rejectionsAndUndoFollowTheStateRead();
    void aDecisionIsTakenOnceWhateverTheReviewers();
    void passedOrSettledDocumentIsFrozen();
    void decisionFollowsTheStoredLevelNotTheSitesCurrentOne();
    void everyKindWhoseTableExistsPassesAndUndoes();
    void decideAddsTheDocumentsOwnRules();
};

void ReviewServiceTest::levelInForceAtSave_data()
{
    QTest::addColumn<int>("stored");     // -1: no row for the site
    QTest::addColumn<int>("maxLevel");
    QTest::addColumn<int>("expected");

    // The expected level is the smaller of the stored one and the kind's maximum, and a missing
    // row counts as 0: stored 2 with a maximum of 1 gives 1.
    QTest::newRow("no row") << -1 << 2 << 0;
    QTest::newRow("1 of 2") << 1 << 2 << 1;
    QTest::newRow("2 of 2") << 2 << 2 << 2;
    QTest::newRow("2 on a single-level kind") << 2 << 1 << 1;
    QTest::newRow("kind without review") << 2 << 0 << 0;
}

void ReviewServiceTest::levelInForceAtSave()
{
    QFETCH(int, stored);
    QFETCH(int, maxLevel);
    QFETCH(int, expected);
    TestDb t;
    if (stored >= 0)
        setLevel(t.db(), QStringLiteral("借款"), stored);
    // Another site's level never applies.
    t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ('二号工地', '借款', 2)"));
    const common::Session session = reviewer(QStringLiteral("张三"));
    ReviewService reviews(t.db(), session);
    // The blanks around the site name are deliberate: unless they are trimmed, the stored row is
    // not found and the level falls to 0.
    QCOMPARE(reviews.levelAtSave(testKind(maxLevel), QStringLiteral(" 一号工地 ")), expected);
}

void ReviewServiceTest::levelZeroTakesEffectAtSaveAndResaveReplacesEffects()
{
    TestDb t;
    createTables(t.db());
    const common::Session session = reviewer(QStringLiteral("张三"));
    ReviewService reviews(t.db(), session);
    const ReviewKind kind = testKind();

    // No level is set for the site, so the document is saved at level 0 and books 2 × 50 = 100
    // without any decision.
    saveDocument(t.db(), reviews, kind, QStringLiteral("JK001"), 50);
    review::ReviewState state = reviews.state(kind, {QStringLiteral("JK001")});
    QVERIFY(state.effective);
    QCOMPARE(state.level, 0);
    // At level 0 the state stays empty; kNotReviewed marks only a document that waits for someone.
    QVERIFY(state.state1.isEmpty());
    QCOMPARE(ledgerTotal(t.db(), QStringLiteral("JK001")), 100.0);

    // A re-save reverses the stored effects and applies the new ones once.
    saveDocument(t.db(), reviews, kind, QStringLiteral("JK001"), 70);
    // Row count and total are both needed: 140 in one row means 100 was taken out and 2 × 70 put
    // in, where a missing reversal would leave two rows and 240.
    QCOMPARE(ledgerRows(t.db()), 1);
    QCOMPARE(ledgerTotal(t.db(), QStringLiteral("JK001")), 140.0);

    // Settled: the re-save is refused and leaves everything as it was.
    t->exec(QStringLiteral("UPDATE 测试单据表 SET 结算标志 = 1 WHERE 编号 = 'JK001'"));
    QCOMPARE(refusal([&] { saveDocument(t.db(), reviews, kind, QStringLiteral("JK001"), 90); }),
             review::kSettledRefusal);
    // The refused save would have made 180. The ledger and the document lines are checked
    // separately, since either could have changed alone.
    QCOMPARE(ledgerTotal(t.db(), QStringLiteral("JK001")), 140.0);
    QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(金额) FROM 测试单据表")).toDouble(), 140.0);
}

void ReviewServiceTest::levelTwoBecomesEffectiveOnlyAfterTheSecondPass()
{
    TestDb t;
    createTables(t.db());
    // Set before the save, because the document keeps the level it was saved with.
    setLevel(t.db(), QStringLiteral("借款"), 2);
    const common::Session maker = reviewer(QStringLiteral("张三"));
    const common::Session first = reviewer(QStringLiteral("李四"));
    const common::Session second = reviewer(QStringLiteral("王五"));
    ReviewService makerReviews(t.db(), maker);
    ReviewService firstReviews(t.db(), first);
    ReviewService secondReviews(t.db(), second);
    const ReviewKind kind = testKind();
    const DocumentKey key = {QStringLiteral("JK002")};

    saveDocument(t.db(), makerReviews, kind, QStringLiteral("JK002"), 50);
    review::ReviewState state = makerReviews.state(kind, key);
    QCOMPARE(state.level, 2);
    QCOMPARE(state.state1, review::kNotReviewed);
    QCOMPARE(state.state2, review::kNotReviewed);
    QVERIFY(!state.effective);
    QCOMPARE(ledgerRows(t.db()), 0);

    // The second reviewer cannot go first: while the first level still waits, a pass at level 2 is
    // refused.
    QCOMPARE(refusal([&] { secondReviews.pass(kind, key, 2, {}, ledgerEffects()); }), review::kStateChangedRefusal);

    // The opinion is passed with blanks around it and expected back without them.
    firstReviews.pass(kind, key, 1, QStringLiteral(" 同意 "), ledgerEffects());
    state = firstReviews.state(kind, key);
    QCOMPARE(state.state1, review::kPassed);
    QVERIFY(!state.effective);
    QCOMPARE(ledgerRows(t.db()), 0);

    secondReviews.pass(kind, key, 2, {}, ledgerEffects());
    state = secondReviews.state(kind, key);
    QVERIFY(state.effective);
    QCOMPARE(ledgerTotal(t.db(), QStringLiteral("JK002")), 100.0);
    const platform::Rows rows = t->query(QStringLiteral(
        "SELECT 审核人, 审核意见, 审核人2, 审核日期2, 状态 FROM 测试单据表 WHERE 编号 = 'JK002' ORDER BY 行ID"));
    // Both lines are read, so a decision that updates only one of them fails in the loop.
    QCOMPARE(rows.size(), 2);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i, 0).toString(), QStringLiteral("李四"));
        QCOMPARE(rows.at(i, 1).toString(), QStringLiteral("同意"));
        QCOMPARE(rows.at(i, 2).toString(), QStringLiteral("王五"));
        // Compared with the database server's day, not with the clock of the machine that runs the
        // test.
        QCOMPARE(rows.at(i, 3).toDate(), t->serverToday());
        QCOMPARE(rows.at(i, 4).toInt(), 1);
    }

    // The first level cannot go back while the second stands.
    QCOMPARE(refusal([&] { firstReviews.undo(kind, key, 1, ledgerEffects()); }), review::kStateChangedRefusal);

    // Settled: the undo is refused, the flag re-read inside the transaction.
    t->exec(QStringLiteral("UPDATE 测试单据表 SET 结算标志 = 1 WHERE 编号 = 'JK002'"));
    QCOMPARE(refusal([&] { secondReviews.undo(kind, key, 2, ledgerEffects()); }), review::kSettledUndoRefusal);
    QVERIFY(secondReviews.state(kind, key).effective);
    // The refused undo must leave the ledger as well as the state, so the single row is still
    // there.
    QCOMPARE(ledgerRows(t.db()), 1);

    t->exec(QStringLiteral("UPDATE 测试单据表 SET 结算标志 = 0 WHERE 编号 = 'JK002'"));
    // Undo runs backwards: the second level first, which reverses the ledger, then the first,
    // which had booked nothing.
    secondReviews.undo(kind, key, 2, ledgerEffects());
    state = secondReviews.state(kind, key);
    QCOMPARE(state.state1, review::kPassed);
    QCOMPARE(state.state2, review::kNotReviewed);
    QVERIFY(!state.effective);
    QCOMPARE(ledgerRows(t.db()), 0);
    firstReviews.undo(kind, key, 1, ledgerEffects());
    QCOMPARE(firstReviews.state(kind, key).state1, review::kNotReviewed);
    // After the undo the date is NULL but the reviewer is an empty string, and the count of 2
    // covers both lines.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 测试单据表 WHERE 审核日期 IS NULL AND 审核人 = ''")).toInt(), 2);
}

// Reject takes no effects, unlike pass and undo: in these tests a document is rejected while it
// waits, before anything has been booked.
void ReviewServiceTest::rejectionsAndUndoFollowTheStateRead()
{
    TestDb t;
    createTables(t.db());
    setLevel(t.db(), QStringLiteral("借款"), 2);
    const common::Session session = reviewer(QStringLiteral("李四"));
    ReviewService reviews(t.db(), session);
    const ReviewKind kind = testKind();
    const DocumentKey key = {QStringLiteral("JK003")};
    saveDocument(t.db(), reviews, kind, QStringLiteral("JK003"), 10);

    // Rejected at the first level: no second decision, no pass.
    reviews.reject(kind, key, 1, QStringLiteral("单价不对"));
    QCOMPARE(reviews.state(kind, key).state1, review::kRejected);
    // A rejection closes both levels: the first is already decided, and the second never gets its
    // turn.
    QCOMPARE(refusal([&] { reviews.pass(kind, key, 1, {}, ledgerEffects()); }), review::kStateChangedRefusal);
    QCOMPARE(refusal([&] { reviews.pass(kind, key, 2, {}, ledgerEffects()); }), review::kStateChangedRefusal);

    // A rejected document may be corrected and saved again: it waits anew.
    saveDocument(t.db(), reviews, kind, QStringLiteral("JK003"), 12);
    // The re-save writes fresh review columns over the rejection, so the first reviewer can decide
    // again.
    QCOMPARE(reviews.state(kind, key).state1, review::kNotReviewed);

    reviews.pass(kind, key, 1, {}, ledgerEffects());
    reviews.reject(kind, key, 2, QStringLiteral("超支"));
    review::ReviewState state = reviews.state(kind, key);
    QCOMPARE(state.state2, review::kRejected);
    QVERIFY(!state.effective);
    QCOMPARE(ledgerRows(t.db()), 0);
    // Undoing the rejection puts it back before the second reviewer.
    reviews.undo(kind, key, 2, ledgerEffects());
    // The undo is given effects, yet there is nothing to reverse, because a rejected document
    // never booked any; the ledger stays empty.
    QCOMPARE(reviews.state(kind, key).state2, review::kNotReviewed);
    QCOMPARE(ledgerRows(t.db()), 0);

    // A number that matches no row has its own refusal, distinct from a state that has changed.
    QCOMPARE(refusal([&] { reviews.pass(kind, DocumentKey{QStringLiteral("JK999")}, 1, {}); }), review::kNotFoundRefusal);
}

void ReviewServiceTest::aDecisionIsTakenOnceWhateverTheReviewers()
{
    // Two workstations: both show the document waiting; the second pass finds
    // the state changed and books nothing.
    TestDb t;
    createTables(t.db());
    setLevel(t.db(), QStringLiteral("借款"), 1);
    // A connection of its own stands for the other workstation; both services work on the same
    // stored document.
    std::unique_ptr<Db> other = t.connect();
    const common::Session a = reviewer(QStringLiteral("李四"));
    const common::Session b = reviewer(QStringLiteral("王五"));
    ReviewService here(t.db(), a);
    ReviewService there(*other, b);
    const ReviewKind kind = testKind(1);
    const DocumentKey key = {QStringLiteral("JK004")};
    saveDocument(t.db(), here, kind, QStringLiteral("JK004"), 10);
    // The other reviewer reads the waiting state first, so the refusals below show that a decision
    // checks the stored state again and does not rely on an earlier read.
    QCOMPARE(there.state(kind, key).state1, review::kNotReviewed);

    here.pass(kind, key, 1, {}, ledgerEffects());
    QCOMPARE(refusal([&] { there.pass(kind, key, 1, {}, ledgerEffects()); }), review::kStateChangedRefusal);
    QCOMPARE(refusal([&] { there.reject(kind, key, 1, {}); }), review::kStateChangedRefusal);
    // One row proves that the refused pass did not book the document a second time.
    QCOMPARE(ledgerRows(t.db()), 1);
    QCOMPARE(t->scalar(QStringLiteral("SELECT MIN(审核人) FROM 测试单据表")).toString(), QStringLiteral("李四"));
}

void ReviewServiceTest::passedOrSettledDocumentIsFrozen()
{
    TestDb t;
    createTables(t.db());
    setLevel(t.db(), QStringLiteral("借款"), 2);
    const common::Session session = reviewer(QStringLiteral("李四"));
    ReviewService reviews(t.db(), session);
    const ReviewKind kind = testKind();
    const DocumentKey key = {QStringLiteral("JK005")};
    saveDocument(t.db(), reviews, kind, QStringLiteral("JK005"), 10);
    // Called without the refusal helper, so a refusal here would escape and fail the test.
    reviews.ensureChangeable(kind, key);   // waiting: still the maker's

    // The first of two passes does not make the document effective, but it already freezes it for
    // its maker.
    reviews.pass(kind, key, 1, {});
    QCOMPARE(refusal([&] { reviews.ensureChangeable(kind, key); }), review::kFrozenRefusal);
    QCOMPARE(refusal([&] { saveDocument(t.db(), reviews, kind, QStringLiteral("JK005"), 99); }),
             review::kFrozenRefusal);
    // Two lines of 10 are still there; the refused save would have left 198.
    QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(金额) FROM 测试单据表")).toDouble(), 20.0);
}

void ReviewServiceTest::decisionFollowsTheStoredLevelNotTheSitesCurrentOne()
{
    TestDb t;
    createTables(t.db());
    setLevel(t.db(), QStringLiteral("借款"), 1);
    const common::Session session = reviewer(QStringLiteral("李四"));
    ReviewService reviews(t.db(), session);
    const ReviewKind kind = testKind();
    const DocumentKey key = {QStringLiteral("JK006")};
    saveDocument(t.db(), reviews, kind, QStringLiteral("JK006"), 10);

    // The site moves to two levels after the document was saved with one. The stored level counts,
    // so the pass at level 1 is final and books the effects.
    setLevel(t.db(), QStringLiteral("借款"), 2);
    reviews.pass(kind, key, 1, {}, ledgerEffects());
    QVERIFY(reviews.state(kind, key).effective);
    QCOMPARE(ledgerRows(t.db()), 1);
    // Refused although the kind allows two levels and the site now asks for two: this document has
    // no second step.
    QCOMPARE(refusal([&] { reviews.pass(kind, key, 2, {}); }), review::kStateChangedRefusal);
}

void ReviewServiceTest::everyKindWhoseTableExistsPassesAndUndoes()
{
    // The kinds' column sets must match the tables the schema gives them.
    TestDb t;
    const common::Session session = reviewer(QStringLiteral("李四"));
    ReviewService reviews(t.db(), session);
    // Counts the kinds really tried; without it, a loop that skipped every kind would pass
    // unnoticed.
    int checked = 0;
    for (const ReviewKind& kind : review::reviewKinds()) {
        if (!t->tableExists(kind.table))
            continue;
        ++checked;
        DocumentKey key;
        QStringList columns;
        for (const QString& column : kind.keyColumns) {
            columns << column;
            // Key values must fit the column: 机器编号 gets a number, any other key column the text
            // K1.
            key << (column == QStringLiteral("机器编号") ? QVariant(1) : QVariant(QStringLiteral("K1")));
        }
        // A kind keeps its review state either in the document's own columns or apart from them.
        // The first sort can be inserted complete; the second needs a plain row, and afterSave
        // then creates its state.
        if (kind.storage == review::ReviewStorage::DocumentColumns) {
            columns << QStringLiteral("级别") << QStringLiteral("审核状态");
            if (kind.twoColumnSets)
                columns << QStringLiteral("审核状态2");
            if (kind.table == QStringLiteral("合同表"))
                columns << QStringLiteral("结算标志");
            QVariantList values = key;
            // Values go in the same order as the columns above: key, level, first state, then the
            // optional second state, settled flag and site. A change to one list needs the same
            // change in the other.
            values << kind.maxLevel << review::kNotReviewed;
            if (kind.twoColumnSets)
                values << review::kNotReviewed;
            if (kind.table == QStringLiteral("合同表"))
                values << -1;   // registered, open
            if (!kind.siteColumn.isEmpty()) {   // a document of the reviewer's site
                columns << kind.siteColumn;
                values << kSite;
            }
            QStringList marks;
            for (int i = 0; i < values.size(); ++i)
                marks << QStringLiteral("?");
            // The state is written directly, without saveDocument, so it is the real schema that
            // must accept these columns.
            t->exec(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                        .arg(kind.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
        } else {
            t->exec(QStringLiteral("INSERT INTO %1(编号, %2) VALUES (?, ?)").arg(kind.table, kind.siteColumn),
                    {key.value(0), kSite});
            platform::Transaction transaction(t.db());
            // Opens the review at level 2, so the first pass is not the last step.
            reviews.afterSave(kind, key, 2, {});
            transaction.commit();
        }
        // A document on a contract stands on an open one.
        if (kind.settled == review::SettledBy::Contract && kind.table != QStringLiteral("合同表"))
            t->exec(QStringLiteral("INSERT INTO 合同表(编号, 结算标志) VALUES (?, -1)"), {key.value(0)});
        // A QVERIFY2 that fails inside the lambda records the failure but returns only from the
        // lambda, so the checks after it still run for this kind.
        const QString refused = refusal([&] {
            reviews.pass(kind, key, 1, {});
            QVERIFY2(reviews.state(kind, key).state1 == review::kPassed, qPrintable(kind.name));
            reviews.undo(kind, key, 1);
        });
        QVERIFY2(refused.isEmpty(), qPrintable(kind.name + refused));
        QVERIFY2(reviews.state(kind, key).state1 == review::kNotReviewed, qPrintable(kind.name));
        // Kinds may share a table, and most documents use the key K1, so both tables are emptied
        // before the next kind inserts its own.
        t->exec(QStringLiteral("DELETE FROM %1").arg(kind.table));
        t->exec(QStringLiteral("DELETE FROM 合同表"));
    }
    // A lower bound, so a schema that gains tables does not break the test, while one that loses
    // several does.
    QVERIFY(checked >= 12);
}

// A store's decision: its second-level refusal before an undo, then its own
// refusals, and its further writes after every decision taken.
void ReviewServiceTest::decideAddsTheDocumentsOwnRules()
{
    TestDb t;
    createTables(t.db());
    setLevel(t.db(), QStringLiteral("借款"), 2);
    const common::Session session = reviewer(QStringLiteral("李四"));
    ReviewService reviews(t.db(), session);
    const ReviewKind kind = testKind();
    const DocumentKey key = {QStringLiteral("JK006")};
    saveDocument(t.db(), reviews, kind, QStringLiteral("JK006"), 10);
    const QString secondPassed = QStringLiteral("该单据已经通过二级审核，无法反审核！");
    const QString paid = QStringLiteral("该单据已经付款，无法反审核！");
    // The rule captures this by reference, so the test can switch the payment on and off between
    // decisions.
    bool paidAgainst = false;
    int afterwards = 0;
    review::DecisionRules rules;
    rules.effects = ledgerEffects();
    rules.secondLevelPassed = secondPassed;
    rules.refuseUndo = [&] {
        if (paidAgainst)
            throw common::Refused(paid);
    };
    rules.afterDecision = [&] { ++afterwards; };
    // The caller opens the transaction around decide and commits afterwards; when a rule refuses,
    // the exception skips the commit.
    const auto decide = [&](int step, review::ReviewDecision decision) {
        platform::Transaction transaction(t.db());
        reviews.decide(kind, key, step, decision, {}, rules);
        transaction.commit();
    };
    using D = review::ReviewDecision;

    decide(1, D::Pass);
    decide(2, D::Pass);
    // The further writes ran after both passes, the effects only once, at the pass that made the
    // document effective.
    QCOMPARE(afterwards, 2);
    QCOMPARE(ledgerRows(t.db()), 1);

    paidAgainst = true;
    // Both rules would refuse this undo, since the payment flag is set too. Getting the
    // second-level text shows that it is checked before refuseUndo.
    QCOMPARE(refusal([&] { decide(1, D::Undo); }), secondPassed);
    QCOMPARE(refusal([&] { decide(2, D::Undo); }), paid);
    // Still 2: a refused decision must not run the further writes.
    QCOMPARE(afterwards, 2);
    QVERIFY(reviews.state(kind, key).effective);

    paidAgainst = false;
    decide(2, D::Undo);
    decide(1, D::Undo);
    decide(1, D::Reject);
    // The two undos and the rejection each add one to the earlier 2, so every decision taken
    // counts, whatever its sort.
    QCOMPARE(afterwards, 5);
    QCOMPARE(reviews.state(kind, key).state1, review::kRejected);
    QCOMPARE(ledgerRows(t.db()), 0);
}

// A kind the program names but does not have fails the action in the
// users' words; it is never followed as null.
void ReviewServiceTest::unknownKindFailsTheAction()
{
    // Comparing addresses shows that both lookups lead to the same kind object, not to a copy.
    QCOMPARE(&review::kindNamed(names::review_kind::kFine), review::findKind(names::review_kind::kFine));
    // An unknown name raises a DbError, not a Refused, so the refusal helper above would not catch
    // it.
    QVERIFY_THROWS_EXCEPTION(platform::DbError, review::kindNamed(QStringLiteral("无此单据")));
    QVERIFY_THROWS_EXCEPTION(platform::DbError, review::effectiveCondition(QStringLiteral("无此单据")));
}

QUARROW_TEST(ReviewServiceTest)
#include "review_service_test.moc"
