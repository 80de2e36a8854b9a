/*
 * Checks copying one store's material lines into another and emptying a store, through
 * StoreCopyStore directly and through the buttons of StoreCopyWindow. Each test makes its own
 * TestDb, seeds it with addStores and acts as keeper(), then reads 材料规格表 back, so a message is
 * checked together with what was really written. In the window tests a ScriptedPrompter must hold
 * the expected questions and messages before the click that raises them, and prompter.done() then
 * shows that none was left over.
 */
#include "admin/operation_password.h"
#include "common/outcome.h"
#include "common/session.h"
#include "masterdata/store_copy_store.h"
#include "masterdata/store_copy_window.h"
#include "pg_proxy.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using masterdata::StoreCopyStore;
using masterdata::StoreCopyWindow;

namespace {

// Store 1 holds 钢筋 Φ12, 钉子 2寸 and 铁丝 8#; store 2 already has 钉子 2寸
// under another class; store 3 is another keeper's. Number 9 leaves a gap.
void addStores(platform::Db& db)
{
    // 空库 gets no material lines, so it serves as a source with nothing to copy.
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库'), (3, '外库'), (4, '空库')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(1, '大材', NULL, '钢筋', 'Φ12', '吨', 1, 10, 2, 20), "
            "(2, '零星材料', '五金', '钉子', '2寸', '斤', 1, 5, 1, 5), "
            "(3, '零星材料', '五金', '铁丝', '8#', '斤', 1, 7, 3, 21), "
            "(4, '租赁材料', '', '钉子', '2寸', '斤', 2, 1, 1, 1), "
            "(9, '大材', '', '水泥', 'P42.5', '吨', 3, 4, 5, 20)");
}

common::Session keeper()
{
    common::Session session;
    session.personId = "000001";
    session.functionList = "01";   // 原材料参数设置, whose stock page opens the dialog
    // Store 3 is left out: 外库 exists in the table but must be treated as out of reach.
    session.stores = {1, 2, 4};
    return session;
}

// Each line becomes one string with cells joined by '|', in number order so lists compare exactly.
// A NULL and an empty text both come out as an empty cell, so 类别2 of 钢筋 reads the same either way.
QStringList rowsOf(platform::Db& db, int store)
{
    const platform::Rows rows = db.query(
        "SELECT 编号, 类别, 类别2, 品名, 规格, 单位, 数量, 单位平均价格, 金额 FROM 材料规格表 WHERE 库房编号 = ? ORDER BY 编号",
        {store});
    QStringList lines;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << rows.at(r, c).toString();
        lines << cells.join('|');
    }
    return lines;
}

} // namespace

class StoreCopyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyAddsWhatTheTargetLacks();
    // QTest calls a _data slot to supply the rows for the slot it is named after, so copyIsRefused
    // runs once for each of the six rows.
    void copyIsRefused_data();
    void copyIsRefused();
    void clearAsksFirstAndNeedsThePassword();
    void failedCopyIsToldPlainly();
    void lostCopyIsToldByItsStoresAndFoundDone();
};

void StoreCopyTest::copyAddsWhatTheTargetLacks()
{
    TestDb t;
    addStores(t.db());
    const common::Session session = keeper();
    StoreCopyStore store(t.db(), session);
    QCOMPARE(store.storeNames(), QStringList({"一号库", "二号库", "空库"}));

    // The blanks around the source name must not matter. Of the three lines in 一号库 only 钢筋 and 铁丝
    // go over, hence 2.
    const StoreCopyStore::CopyOutcome first = store.copy(" 一号库 ", "二号库");
    QCOMPARE(first.copied, 2);
    QCOMPARE(first.written.notices, QStringList{StoreCopyStore::kCopied});
    // 钉子 2寸 is there under another class and stays as it was; the new
    // lines start at zero above the highest number.
    QCOMPARE(rowsOf(t.db(), 2), QStringList({"4|租赁材料||钉子|2寸|斤|1|1|1", "10|大材||钢筋|Φ12|吨|0|0|0",
                                              "11|零星材料|五金|铁丝|8#|斤|0|0|0"}));
    // The source keeps its lines: this is a copy, not a move.
    QCOMPARE(rowsOf(t.db(), 1).size(), 3);

    // Now the target has all three materials, so repeating the copy adds none and ends in a
    // notice, not in duplicates. An empty source ends the same way.
    const StoreCopyStore::CopyOutcome second = store.copy("一号库", "二号库");
    QCOMPARE(second.copied, 0);
    QCOMPARE(second.written.notices, QStringList{StoreCopyStore::kNothingToCopy});
    QCOMPARE(store.copy("空库", "二号库").written.notices, QStringList{StoreCopyStore::kNothingToCopy});
    QCOMPARE(rowsOf(t.db(), 2).size(), 3);
}

void StoreCopyTest::copyIsRefused_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");

    // A source of blanks only counts as not given.
    QTest::newRow("no source") << " " << "二号库" << StoreCopyStore::kSourceMissing;
    QTest::newRow("no target") << "一号库" << "" << StoreCopyStore::kTargetMissing;
    // The leading blank has to be dropped before the names are compared, or this would be told as
    // an unknown target.
    QTest::newRow("same store") << "一号库" << " 一号库" << StoreCopyStore::kSameStore;
    QTest::newRow("unknown target") << "一号库" << "三号库" << StoreCopyStore::kTargetUnknown;
    // A store of another keeper gets the same answer as one that does not exist.
    QTest::newRow("another keeper's target") << "一号库" << "外库" << StoreCopyStore::kTargetUnknown;
    QTest::newRow("another keeper's source") << "外库" << "二号库" << StoreCopyStore::kSourceUnknown;
}

void StoreCopyTest::copyIsRefused()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, message);
    TestDb t;
    addStores(t.db());
    const common::Session session = keeper();
    const StoreCopyStore::CopyOutcome outcome = StoreCopyStore(t.db(), session).copy(source, target);
    QVERIFY(!outcome.written.ok);
    QCOMPARE(outcome.written.refusal.message, message);
    // The five seeded lines are still all there is, so no refusal came after a partial write.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料规格表").toInt(), 5);
}

void StoreCopyTest::clearAsksFirstAndNeedsThePassword()
{
    TestDb t;
    addStores(t.db());
    admin::setOperationPassword(t.db(), admin::guarded::kClearStore, "pw");
    const common::Session session = keeper();
    ScriptedPrompter prompter;
    // The script covers five clicks of Cmd21: declined, wrong password, another keeper's store, an
    // unregistered name (two messages after one question), and the clearing itself. A declined
    // question is followed by no message.
    prompter.expectAsk(StoreCopyStore::kClearQuestion, false)
        .expectAsk(StoreCopyStore::kClearQuestion, true)
        .expectInform(StoreCopyStore::kWrongPassword)
        .expectAsk(StoreCopyStore::kClearQuestion, true)
        .expectInform(StoreCopyStore::kStoreNotRegistered)   // another keeper's store
        .expectAsk(StoreCopyStore::kClearQuestion, true)
        .expectInform(StoreCopyStore::kNoSuchRecord)
        .expectInform(StoreCopyStore::kStoreNotRegistered)
        .expectAsk(StoreCopyStore::kClearQuestion, true)
        .expectInform(StoreCopyStore::kCleared);
    StoreCopyWindow window(t.db(), prompter, session);
    window.showClearPanel();
    auto* store = window.findChild<QComboBox*>("Cmb3");
    auto* password = window.findChild<QLineEdit*>("TxtPassword");
    auto* ok = window.findChild<QPushButton*>("Cmd21");
    QVERIFY(store && password && ok);
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    store->setEditText("一号库");
    password->setText("wrong");
    ok->click();   // declined: the password is not even looked at
    ok->click();
    QCOMPARE(rowsOf(t.db(), 1).size(), 3);

    // The password is right from here on, blanks around it aside, so the next two refusals are due
    // to the store name alone.
    password->setText(" pw ");
    store->setEditText("外库");
    ok->click();
    store->setEditText("三号库");
    ok->click();
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料规格表").toInt(), 5);

    store->setEditText("一号库");
    ok->click();
    QVERIFY(rowsOf(t.db(), 1).isEmpty());
    // Of five lines the three of 一号库 are gone; those of stores 2 and 3 stay.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 材料规格表").toInt(), 2);
    QCOMPARE(store->currentText(), QString("一号库"));   // the boxes keep their texts
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A copy the database fails keeps nothing and says so in a plain message:
// the driver's text goes to the log, never into the message box.
void StoreCopyTest::failedCopyIsToldPlainly()
{
    TestDb t;
    addStores(t.db());
    // Must follow addStores, whose own INSERT into this table would be blocked too.
    blockWrites(t.db(), QStringLiteral("材料规格表"), QStringLiteral("INSERT"));
    const common::Session session = keeper();
    ScriptedPrompter prompter;
    const QString told = QStringLiteral("复制失败：") + common::kWriteFailed;
    prompter.expectInform(told);
    StoreCopyWindow window(t.db(), prompter, session);
    window.findChild<QComboBox*>("Cmb0")->setEditText("一号库");
    window.findChild<QComboBox*>("Cmb1")->setEditText("二号库");
    // Has to be set before the click. QTest fails the test if the warning never comes, so this
    // also proves that the driver's text reached the log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("blocked by the test"));
    window.findChild<QPushButton*>("Cmd")->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The message must end right after the expected text, with no driver text appended.
    QVERIFY(prompter.transcript().last().endsWith(u'|' + told));
    QCOMPARE(rowsOf(t.db(), 2).size(), 1);
}

// The copy's COMMIT reaches the server and its answer is lost: told by the
// two stores, not as "this operation"; 确定 again once the server is back
// finds it done and copies nothing more.
void StoreCopyTest::lostCopyIsToldByItsStoresAndFoundDone()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (StoreCopyTest_pg)");
    TestDb t;
    addStores(t.db());
    // Only the window's connection runs through the proxy. t.db() keeps its direct one, so seeding
    // and the final count do not depend on the proxy being up.
    PgProxy proxy(t.target().port);
    platform::Db through(proxy.target(t.target()));
    QVERIFY2(through.open(), qPrintable(through.lastError()));
    const common::Session session = keeper();
    ScriptedPrompter prompter;
    StoreCopyWindow window(through, prompter, session);
    window.findChild<QComboBox*>("Cmb0")->setEditText("一号库");
    window.findChild<QComboBox*>("Cmb1")->setEditText("二号库");
    const QString copy = QStringLiteral("从一号库到二号库的库房物资复制");

    // Armed before the click, so that the COMMIT it cuts is the one of the copy.
    proxy.cutNextCommitAnswerAndGoDown();
    prompter.expectInform(common::kWriteOnOutcomeUnknown.arg(copy));
    window.findChild<QPushButton*>("Cmd")->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    proxy.comeUp();
    prompter.expectInform(common::kEarlierWriteOnDone.arg(copy));
    window.findChild<QPushButton*>("Cmd")->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    // One line of its own plus two copied. The count alone would not reveal a second run, which
    // would find nothing to add; the message expected above does.
    QCOMPARE(rowsOf(t.db(), 2).size(), 3);
}

QUARROW_TEST(StoreCopyTest)
#include "store_copy_test.moc"
