/*
 * Exercises the store behind the subjects that receipts and other expenses are booked under. Both
 * kinds keep their subjects in the one table 综合项目表, so a store is built for one kind and the tests
 * check that its changes leave the other kind's rows and documents alone. Each test opens its own
 * seeded database, acts through a store, and then reads the result back through the store or by
 * plain SQL.
 */
#include "finance/subject_store.h"

#include "money_document_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using finance::SubjectStore;
using platform::Db;
namespace mx = money_fixtures;

namespace subject_store_helpers {

const common::Session kUser = mx::maker();

// Keeps the order the store returns and does not sort, so the tests can check that order and take
// the last name as the newest.
QStringList names(SubjectStore& store)
{
    QStringList list;
    for (const finance::Subject& s : store.subjects())
        list << s.name;
    return list;
}

// Counts over both kinds, since it does not filter by 类别: a name held by a receipt and an expense
// subject gives 2.
int subjectRows(Db& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 综合项目表 WHERE 名称 = ?"), {name}).toInt();
}

} // namespace subject_store_helpers

using namespace subject_store_helpers;

class SubjectStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSeededSubjects()
    {
        TestDb t(TestDb::Content::Seeded);
        SubjectStore receipts(t.db(), kUser, finance::receiptKind());
        SubjectStore expenses(t.db(), kUser, finance::otherExpenseKind());
        QCOMPARE(names(receipts), (QStringList{"工程付款", "固定资产报废清理", "废品清理", "其它收款"}));
        QCOMPARE(names(expenses), (QStringList{"招待费", "质检费", "菜金费", "劳动保护费", "差旅费", "临时设施摊销", "办公费",
                                               "上缴管理费", "税金", "其它各项支出"}));
        // The numbers run across both kinds: 4 receipt and 10 expense subjects are seeded, so the
        // next one is 15.
        QCOMPARE(expenses.nextNumber(), 15);
        QCOMPARE(expenses.categories(), (QStringList{"规费", "税金", "管理费", "措施费"}));
        // The seeded receipt subjects carry no category, and the expenses' categories must not
        // leak into their list.
        QCOMPARE(receipts.categories(), QStringList());
    }

    void namesAreUniqueAndNotEmptyPerKind_data()
    {
        // An empty refusal means that the add must succeed.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("new name") << "印花税" << "";
        QTest::newRow("name with blanks kept trimmed") << " 印花税 " << "";
        QTest::newRow("empty") << "" << SubjectStore::kNoName;
        QTest::newRow("blanks") << "   " << SubjectStore::kNoName;
        QTest::newRow("same kind") << "办公费" << SubjectStore::kDuplicate;
        // Duplicates are judged within one kind, so an expense may take a receipt's name.
        QTest::newRow("the other kind's name") << "工程付款" << "";
        // 21 characters, one more than the limit in the message.
        QTest::newRow("longer than an expense subject")
            << "一二三四五六七八九十一二三四五六七八九十一" << "科目名称不能超过20个字符！";
    }
    void namesAreUniqueAndNotEmptyPerKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        TestDb t(TestDb::Content::Seeded);
        SubjectStore store(t.db(), kUser, finance::otherExpenseKind());
        // The category is passed with blanks around it and must be stored as 规费, just as the name
        // is trimmed.
        const common::WriteOutcome outcome = store.add(name, QStringLiteral(" 规费 "));
        // Only the first six characters of the refusal are compared, so a message may go on
        // differently after them. A successful add must carry no message at all.
        QVERIFY2(refusal.isEmpty() ? outcome.refusal.message.isEmpty() : outcome.refusal.message.startsWith(refusal.left(6)),
                 qPrintable(outcome.refusal.message));
        QCOMPARE(outcome.ok, refusal.isEmpty());
        // 14 seeded rows over both kinds, plus one only if the add went through.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 综合项目表")).toInt(), refusal.isEmpty() ? 15 : 14);
        if (refusal.isEmpty()) {
            QCOMPARE(names(store).last(), name.trimmed());
            QCOMPARE(store.subjects().back().category, QStringLiteral("规费"));
            QCOMPARE(store.subjects().back().number, 15);
        }
    }

    // A rename carries the kind's documents; the other kind's documents of
    // the same name stay.
    void renameCarriesItsDocuments()
    {
        TestDb t(TestDb::Content::Seeded);
        SubjectStore expenses(t.db(), kUser, finance::otherExpenseKind());
        // The receipts are seeded with this name already, so both kinds now have a subject called
        // 工程付款 and a rename has something to confuse.
        QVERIFY(expenses.add(QStringLiteral("工程付款"), {}).ok);
        for (const auto* kind : {&finance::otherExpenseKind(), &finance::receiptKind()}) {
            finance::MoneyDocument d = mx::document(*kind);
            d.subject = QStringLiteral("工程付款");
            QVERIFY(!mx::saveNew(t.db(), mx::maker(), *kind, d).isEmpty());
        }
        // Reads the ledger memo of the document in the given table. The table name is put in with
        // arg because SQL cannot bind a name as a parameter. It relies on one document per table,
        // since scalar yields a single value.
        const auto memoOf = [&t](const char* table) {
            return t->scalar(QStringLiteral("SELECT 摘要 FROM 资金流水表 WHERE 单据编号 IN (SELECT 编号 FROM %1)")
                                 .arg(QString::fromUtf8(table)))
                .toString();
        };
        QVERIFY(expenses.rename(QStringLiteral("工程付款"), QStringLiteral("工程款"), QStringLiteral("规费")).ok);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 项目 FROM 其它支出表")).toString(), QStringLiteral("工程款"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 项目 FROM 入帐表")).toString(), QStringLiteral("工程付款"));
        // A receipt's ledger memo names its subject: it follows the rename.
        QVERIFY(memoOf("入帐表").contains(QStringLiteral("工程付款")));
        QVERIFY(SubjectStore(t.db(), kUser, finance::receiptKind())
                    .rename(QStringLiteral("工程付款"), QStringLiteral("进度款"), {})
                    .ok);
        QVERIFY2(memoOf("入帐表").startsWith(QStringLiteral("进度款")), qPrintable(memoOf("入帐表")));
        // One ledger row for each of the two documents: a rename rewrites the memo in place and
        // books nothing new.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 2);
        QCOMPARE(subjectRows(t.db(), QStringLiteral("进度款")), 1);
        // Renaming onto a name the same kind already has is refused, and so is renaming a subject
        // that does not exist.
        QCOMPARE(expenses.rename(QStringLiteral("工程款"), QStringLiteral("办公费"), {}).refusal.message,
                 SubjectStore::kDuplicate);
        QCOMPARE(expenses.rename(QStringLiteral("不存在"), QStringLiteral("新名"), {}).refusal.message, SubjectStore::kGone);
        // Both a seeded subject and the renamed 工程款 are in 规费, yet the category is listed once.
        QCOMPARE(expenses.categories().count(QStringLiteral("规费")), 1);
    }

    void deletes_data()
    {
        // Kind 0 is the expenses and kind 1 the receipts, as mx::kindOf maps them.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("unused") << 0 << "招待费" << "";
        QTest::newRow("nothing chosen") << 0 << " " << SubjectStore::kNothingChosen;
        QTest::newRow("used by a document") << 0 << "办公费" << SubjectStore::kInUse;
        QTest::newRow("what the cost statistics read") << 1 << "工程付款" << SubjectStore::kProtected;
        QTest::newRow("only this kind's row") << 1 << "其它" << "";
    }
    void deletes()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        TestDb t(TestDb::Content::Seeded);
        // 其它 is added to both kinds, so deleting the receipts' row takes the count from 2 to 1. A
        // delete by name alone would leave 0.
        QVERIFY(SubjectStore(t.db(), kUser, finance::otherExpenseKind()).add(QStringLiteral("其它"), {}).ok);
        QVERIFY(SubjectStore(t.db(), kUser, finance::receiptKind()).add(QStringLiteral("其它"), {}).ok);
        // This expense document is what puts 办公费 in use.
        QVERIFY(!mx::saveNew(t.db(), mx::maker(), finance::otherExpenseKind(), mx::document(finance::otherExpenseKind()))
                     .isEmpty());
        // Counted before the delete, because the expected count depends on the name: a refusal
        // must leave it as it was, a success must lower it by exactly one.
        const int before = subjectRows(t.db(), name.trimmed());
        const common::WriteOutcome outcome = SubjectStore(t.db(), kUser, mx::kindOf(kind)).remove(name);
        QCOMPARE(outcome.refusal.message, refusal);
        QCOMPARE(subjectRows(t.db(), name.trimmed()), refusal.isEmpty() ? before - 1 : before);
    }
};

QUARROW_TEST(SubjectStoreTest)
#include "subject_store_test.moc"
