#include "common/outcome.h"
#include "finance/money_document_store.h"
#include "materials/bulk_receipt_store.h"
#include "pg_proxy.h"
#include "review/review_kinds.h"
#include "store_documents.h"
#include "test_db.h"
#include "test_registry.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace docs = store_documents;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::Db;
using platform::textOf;

namespace lost_commit {

common::Session keeper()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = docs::kUser;
    s.functionList = QString(166, u'1');
    s.sites = {docs::kSite};
    s.stores = {1, 2};
    return s;
}

// A workstation whose connection to the test database runs through the
// proxy on PostgreSQL; straight to the file on SQLite, where a commit is a
// local call and nothing stands between.
struct Workstation {
    TestDb t{TestDb::Content::Seeded};
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<Db> db;

    Workstation()
    {
        docs::addReferences(t.db());
        if (TestDb::backend() != platform::Backend::PostgreSQL) {
            db = t.connect();
            return;
        }
        proxy = std::make_unique<PgProxy>(t.target().port);
        db = std::make_unique<Db>(proxy->target(t.target()));
        if (!db->open())
            qFatal("no connection through the proxy: %s", qPrintable(db->lastError()));
    }
    int stored(const QString& table, const QString& number)
    {
        return t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 编号 = ?").arg(table), {number}).toInt();
    }
};

// One kind of write, as its window sends it: what it writes, where its
// rows are, and what the user's second try does once the first was
// reported saved (a save of the shown document again, a second decision).
struct Write {
    QString table;
    std::function<void(Db&)> prepare;
    // The write; the number it is about, and whether it was reported done.
    std::function<std::pair<QString, bool>(Db&)> first;
    std::function<bool(Db&, const QString& number)> again;
};

materials::BulkReceiptStore receipts(Db& db)
{
    static const common::Session s = keeper();
    return materials::BulkReceiptStore(db, s);
}

finance::MoneyDocumentStore receiptsOfMoney(Db& db)
{
    static const common::Session s = keeper();
    return finance::MoneyDocumentStore(db, s, finance::receiptKind());
}

std::pair<QString, bool> saved(const SaveOutcome& outcome)
{
    return {outcome.number, outcome.saved()};
}

Write receiptSave()
{
    return {QStringLiteral("材料入库表"), {},
            [](Db& db) { return saved(receipts(db).save(docs::bulkReceipt(), docs::allYes())); },
            [](Db& db, const QString& number) {
                std::optional<materials::BulkReceipt> shown = receipts(db).load(number);
                return shown && receipts(db).save(*shown, docs::allYes()).saved();
            }};
}

Write moneySave()
{
    return {QStringLiteral("入帐表"), {},
            [](Db& db) { return saved(receiptsOfMoney(db).save(docs::moneyDocument(finance::receiptKind()))); },
            [](Db& db, const QString& number) {
                std::optional<finance::ShownMoneyDocument> shown = receiptsOfMoney(db).shown(number);
                return shown && receiptsOfMoney(db).save(shown->document).saved();
            }};
}

// A first-level pass of a receipt saved for review: the decision that
// makes it effective and posts its stock.
Write reviewPass()
{
    static QString number;
    return {QStringLiteral("材料入库表"),
            [](Db& db) {
                db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '大材入库', 1)"),
                        {docs::kSite});
                number = receipts(db).save(docs::bulkReceipt(), docs::allYes()).number;
            },
            [](Db& db) { return std::pair{number, receipts(db).pass(number, {}).ok}; },
            [](Db& db, const QString& n) { return receipts(db).pass(n, {}).ok; }};
}

// What the receipt's rows say of it: effective and its review state.
QString receiptState(Db& db, const QString& number)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 状态, 审核状态 FROM 材料入库表 WHERE 编号 = ? ORDER BY 行ID"), {number});
    return rows.isEmpty() ? QString() : textOf(rows.at(0, 0)) + u'/' + textOf(rows.at(0, 1));
}

} // namespace lost_commit

using namespace lost_commit;
Q_DECLARE_METATYPE(lost_commit::Write)

class LostCommitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void committedWriteIsReportedDoneOnce_data();
    void committedWriteIsReportedDoneOnce();
    void commitTheServerNeverSawIsNotSaved();
    void unreachableServerLeavesTheOutcomeOpen();
};

void LostCommitTest::committedWriteIsReportedDoneOnce_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<bool>("secondGoesThrough");   // a save again is an edit; a second pass is refused
    QTest::newRow("receipt save") << receiptSave() << true;
    QTest::newRow("money document save") << moneySave() << true;
    QTest::newRow("review decision") << reviewPass() << false;
}

// The COMMIT reaches the server and its answer is lost with the connection:
// the server is asked what became of it, and the write is reported as what
// it was, done, with its number. The user's next try finds it stored: a
// save again is the stored document's edit, a second decision is refused,
// and nothing is there twice. On SQLite nothing stands between: the same
// writes, as ever.
void LostCommitTest::committedWriteIsReportedDoneOnce()
{
    QFETCH(Write, write);
    Workstation w;
    if (write.prepare)
        write.prepare(*w.db);
    if (w.proxy)
        w.proxy->cutNextCommitAnswer();
    const auto [number, done] = write.first(*w.db);
    if (w.proxy)
        QCOMPARE(w.proxy->cuts(), 1);
    QVERIFY(done);
    QVERIFY(!number.isEmpty());
    QCOMPARE(w.stored(write.table, number), 1);
    const QString state = receiptState(w.t.db(), number);
    if (write.prepare)
        QCOMPARE(state, QStringLiteral("1/") + review::kPassed);

    QFETCH(bool, secondGoesThrough);
    QCOMPARE(write.again(*w.db, number), secondGoesThrough);
    QCOMPARE(w.stored(write.table, number), 1);
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(write.table)).toInt(),
             write.table == QStringLiteral("材料入库表") ? 2 : 1);
    QCOMPARE(receiptState(w.t.db(), number), state);
}

// The COMMIT is lost before the server saw it: the server rolls the
// transaction back, and the save is reported not saved, as it is.
void LostCommitTest::commitTheServerNeverSawIsNotSaved()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    Workstation w;
    w.proxy->dropNextCommit();
    const SaveOutcome outcome = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes());
    QCOMPARE(w.proxy->cuts(), 1);
    QCOMPARE(int(outcome.status), int(SaveOutcome::Status::Failed));
    QCOMPARE(outcome.refusal.message, common::kWriteFailed);
    QCOMPARE(w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料入库表")).toInt(), 1);
}

// The answer is lost and the server stays away: nobody can say yet. The
// user is told so, with the number to look for, and never that it was
// not saved; once the server is back the document is there.
void LostCommitTest::unreachableServerLeavesTheOutcomeOpen()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (LostCommitTest_pg)");
    Workstation w;
    w.proxy->cutNextCommitAnswerAndGoDown();
    const SaveOutcome outcome = receipts(*w.db).save(docs::bulkReceipt(), docs::allYes());
    QCOMPARE(int(outcome.status), int(SaveOutcome::Status::Unknown));
    QVERIFY(!outcome.number.isEmpty());
    QCOMPARE(outcome.refusal.message, common::kSaveOutcomeUnknown.arg(outcome.number));
    QVERIFY(!outcome.refusal.message.contains(QStringLiteral("未保存")));
    w.proxy->comeUp();
    QCOMPARE(w.stored(QStringLiteral("材料入库表"), outcome.number), 1);
    QVERIFY(receipts(*w.db).load(outcome.number).has_value());
}

QUARROW_TEST(LostCommitTest)
#include "lost_commit_test.moc"
