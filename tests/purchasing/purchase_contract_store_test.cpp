/*
 * Tests storing purchase contracts through PurchaseContractStore against a real test database:
 * numbering, review level, entry checks, version checks, deletion and saves from several
 * workstations at once. The helpers build a contract that is valid as it stands, and a test
 * changes the one thing it is about, saves, and reads the columns back by SQL. Review decisions,
 * receipts and payments are written straight into the tables, so the store meets them as changes
 * made elsewhere. A site's level has to be set before the save that should take it.
 */
#include "common/session.h"
#include "common/write_scope.h"
#include "materials/receipt_posting.h"
#include "purchasing/purchase_contract_review_store.h"
#include "purchasing/purchase_contract_store.h"
#include "review/review_service.h"

#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>
#include <set>

using platform::Db;
using purchasing::PurchaseContract;
using purchasing::PurchaseContractLine;
using purchasing::PurchaseContractStore;
using Status = common::SaveOutcome::Status;

namespace {

// The user below has this site alone, so a contract for another site is out of scope.
const QString kSite = QStringLiteral("一号工地");
const QString kSupplier = QStringLiteral("宏达建材");
const QString kMaker = QStringLiteral("张三");

// The maker gets person id 7 and anybody else 8, so sessions of different names differ in id as
// well. The superuser is made here too, by name.
common::Session user(const QString& name = kMaker)
{
    common::Session s;
    s.personId = name == kMaker ? QStringLiteral("7") : QStringLiteral("8");
    s.personName = name;
    s.sites = {kSite};
    s.functionList = QString(200, u'1');
    return s;
}

// Leaving this call out is a case of its own: a site without a level row is treated like one with
// level 0.
void setLevel(Db& db, int level)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {kSite, PurchaseContractStore::kKindName, level});
}

PurchaseContractLine line(const char* name, const char* spec, const char* quantity = "10", const char* price = "2.5")
{
    const double amount = QString::fromUtf8(quantity).toDouble() * QString::fromUtf8(price).toDouble();
    return {QStringLiteral("大材"), QStringLiteral("钢材"), QString::fromUtf8(name), QString::fromUtf8(spec),
            QStringLiteral("吨"), QString::fromUtf8(quantity), QString::fromUtf8(price), QString::number(amount)};
}

// Valid as it stands: two lines of 25 make the amount 50. The site carries a leading space on
// purpose, so that a save shows it is stored trimmed.
PurchaseContract contract()
{
    PurchaseContract c;
    c.dateText = QStringLiteral("2024-03-05");
    c.site = QStringLiteral(" ") + kSite;
    c.partyA = QStringLiteral("本公司");
    c.partyB = kSupplier;
    c.paymentLimit = QStringLiteral("80");
    c.amount = QStringLiteral("50");
    c.maker = kMaker;
    c.lines = {line("钢筋", "Φ12"), line("钢管", "48")};
    return c;
}

// Gives an empty string for a refused save and logs the refusal, so a comparison with a number
// fails with its reason in the output.
QString saved(PurchaseContractStore& store, const PurchaseContract& c)
{
    const common::SaveOutcome outcome = store.save(c);
    if (!outcome.saved())
        qWarning("save refused: %s", qPrintable(outcome.refusal.message));
    return outcome.saved() ? outcome.number : QString();
}

// The column name is pasted into the statement because it cannot be bound; the number is bound. A
// NULL comes back as a null QVariant, which some checks rely on.
QVariant column(Db& db, const QString& number, const char* name)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM 供销合同表 WHERE 编号 = ?").arg(QString::fromUtf8(name)), {number});
}

int lineCount(Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 供销合同明细表 WHERE 合同编号 = ?"), {number}).toInt();
}

} // namespace

class PurchaseContractStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveTakesTheSiteLevel_data();
    void saveTakesTheSiteLevel();
    void entryIsChecked_data();
    void entryIsChecked();
    void linesEndAtTheFirstRowWithoutClass();
    void staleSaveAndGuardedDeleteAreRefused();
    void concurrentNewContractsGetDistinctNumbers();
    void aContractPaidOnIsNotSavedAgain();
};

void PurchaseContractStoreTest::saveTakesTheSiteLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QVariant>("state1");
    QTest::addColumn<int>("effective");
    // -1 stands for no level row at all. It must end like level 0: no review state and effective
    // at once.
    QTest::newRow("no level row") << -1 << QVariant() << 1;
    QTest::newRow("level 0") << 0 << QVariant() << 1;
    QTest::newRow("level 1") << 1 << QVariant("未审核") << 0;
    QTest::newRow("level 2") << 2 << QVariant("未审核") << 0;
}

// A new contract gets GXHT + today's yymmdd + serial whatever its date;
// a re-save (by the superuser) keeps number and maker, takes the site's
// level again, and a rejected contract goes back to review.
void PurchaseContractStoreTest::saveTakesTheSiteLevel()
{
    QFETCH(int, level);
    QFETCH(QVariant, state1);
    QFETCH(int, effective);
    TestDb t;
    if (level >= 0)
        setLevel(t.db(), level);
    const common::Session maker = user();
    PurchaseContractStore store(t.db(), maker);
    const QString day = t->serverToday().toString(QStringLiteral("yyMMdd"));
    // The preview only looks: it takes no number, so the first save still gets 001 and the second
    // 002.
    QCOMPARE(store.previewNumber(), "GXHT" + day + "001");
    const QString first = saved(store, contract());
    QCOMPARE(first, "GXHT" + day + "001");
    QCOMPARE(saved(store, contract()), "GXHT" + day + "002");

    // Turns the -1 of the missing row into the 0 that is stored.
    const int stored = std::max(level, 0);
    QCOMPARE(column(t.db(), first, "级别").toInt(), stored);
    QCOMPARE(column(t.db(), first, "状态").toInt(), effective);
    // Compared as text, so a NULL state and the empty QVariant of levels 0 and below both read as
    // an empty string.
    QCOMPARE(column(t.db(), first, "审核状态").toString(), state1.toString());
    QCOMPARE(column(t.db(), first, "审核状态2").toString(), state1.toString());
    QCOMPARE(column(t.db(), first, "结算标志").toInt(), 0);
    // contract() leaves the remark empty, and an empty remark is stored as 无.
    QCOMPARE(column(t.db(), first, "备注").toString(), QStringLiteral("无"));
    QCOMPARE(column(t.db(), first, "工地名称").toString(), kSite);
    // A contract still waiting for review must not be offered, so the answer has to follow the
    // effective column of the data.
    QCOMPARE(lineCount(t.db(), first), 2);
    // Receipts offer the supplier's contract once it is effective.
    QCOMPARE(materials::openContracts(t.db(), kSupplier).contains(first), effective == 1);

    // Writes a rejection with reviewer and opinion by hand. The save below must put the state back
    // to 未审核 and clear the reviewer.
    if (level > 0)
        t->exec(QStringLiteral("UPDATE 供销合同表 SET 审核状态 = '未通过', 审核人 = '李四', 审核意见 = '价格高' WHERE 编号 = ?"),
                {first});
    const common::Session superuser = user(common::Session::kSuperuserName);
    PurchaseContractStore other(t.db(), superuser);
    std::optional<PurchaseContract> shown = other.load(first);
    QVERIFY(shown);
    QCOMPARE(shown->lines.size(), size_t(2));
    // One line replaces two, so the later count of 1 proves that the old lines are removed and not
    // added to.
    shown->lines = {line("钢筋", "Φ14", "3", "0.35")};
    shown->remark = QStringLiteral("按期交货");
    QCOMPARE(saved(other, *shown), first);
    QCOMPARE(column(t.db(), first, "制单人").toString(), kMaker);
    QCOMPARE(column(t.db(), first, "审核状态").toString(), state1.toString());
    QVERIFY(column(t.db(), first, "审核人").isNull());
    QCOMPARE(column(t.db(), first, "日期").toDate(), QDate(2024, 3, 5));
    QCOMPARE(lineCount(t.db(), first), 1);
    // The price must come back as it was typed, 0.35, without the digits a binary fraction can
    // bring along.
    QCOMPARE(other.load(first)->lines.at(0).price, QStringLiteral("0.35"));
}

void PurchaseContractStoreTest::entryIsChecked_data()
{
    // Names the one change made to a valid contract, with an optional value after a colon, as in
    // "date:2024-13-01".
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");   // empty: saved
    // The field the refusal points at, by which a screen can find where to put the cursor.
    QTest::addColumn<QString>("field");
    const QString p = PurchaseContractStore::kPartiesRequired;
    QTest::newRow("no site") << "site" << PurchaseContractStore::kSiteRequired << "site";
    QTest::newRow("no party B") << "partyB" << p << "partyB";
    QTest::newRow("no payment limit") << "paymentLimit" << PurchaseContractStore::kRequiredEmpty << "paymentLimit";
    QTest::newRow("month 13") << "date:2024-13-01" << PurchaseContractStore::kDateFormat << "date";
    QTest::newRow("not a date") << "date:五月" << PurchaseContractStore::kDateFormat << "date";
    QTest::newRow("empty date") << "date:" << "" << "";
    // A missing class on the first line is reported at partyALegal, whereas the later cases with a
    // gap further down are reported at lines.
    QTest::newRow("first line without class") << "firstLine" << PurchaseContractStore::kLinesInOrder << "partyALegal";
    // The pair marks the border: 300 characters are saved, 301 are refused.
    QTest::newRow("clauses of 300") << "remark:300" << "" << "";
    QTest::newRow("clauses of 301") << "remark:301" << PurchaseContractStore::kRemarkTooLong << "remark";
    QTest::newRow("same material twice") << "duplicate" << "材料‘钢筋Φ12’重复,请检查!" << "lines";
    // 品名 and 规格 are a pair: joined, these two read alike.
    QTest::newRow("joined keys alike, pairs differ") << "joined" << "" << "";
    // The second line is 4 × 2 = 8 but carries an amount of 1000000000; the message names the
    // line, counted from 1, and the right product.
    QTest::newRow("amount not quantity × price") << "amount" << "第2行合同金额与数量×单价（8）不符" << "lines";
    // An expected message may be just a part of the real one, here the name of the column, since
    // the check uses contains().
    QTest::newRow("ESC in a spec") << "escape" << "规格" << "lines";
    QTest::newRow("site not his") << "otherSite" << QString(common::kSiteOutOfScope) << "site";
    QTest::newRow("a line below the gap") << "belowGap" << PurchaseContractStore::kLinesInOrder << "lines";
    QTest::newRow("a line without its class") << "noClass" << PurchaseContractStore::kLinesInOrder << "lines";
    QTest::newRow("party A too long") << "longPartyA" << "甲方" << "partyA";
}

void PurchaseContractStoreTest::entryIsChecked()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, field);
    PurchaseContract c = contract();
    // "remark:301" splits into "remark" and "301"; "date:" leaves an empty value, which clears the
    // date; a plain "site" has no value at all.
    const QString what = change.section(u':', 0, 0);
    const QString value = change.section(u':', 1);
    // Each branch touches one thing of a contract that would otherwise save, so a refusal can be
    // laid to that change alone.
    if (what == "site")
        c.site = QStringLiteral("  ");
    else if (what == "partyB")
        c.partyB.clear();
    else if (what == "paymentLimit")
        c.paymentLimit = QStringLiteral(" ");
    else if (what == "date")
        c.dateText = value;
    else if (what == "firstLine")
        c.lines.front().category.clear();
    else if (what == "remark")
        c.remark = QString(value.toInt(), u'款');
    else if (what == "duplicate")
        c.lines.push_back(line("钢筋", "Φ12"));
    else if (what == "joined")
        c.lines = {line("钉子", "50mm"), line("钉子5", "0mm")};
    else if (what == "amount")
        c.lines[1] = {QStringLiteral("大材"), {}, QStringLiteral("砂"), {}, {}, QStringLiteral("4"), QStringLiteral("2"),
                      QStringLiteral("1000000000")};
    else if (what == "escape")
        c.lines[0].spec = QStringLiteral("Φ") + QChar(0x1b) + QStringLiteral("12");
    else if (what == "otherSite")
        c.site = QStringLiteral("二号工地");
    else if (what == "belowGap")
        c.lines = {line("钢筋", "Φ12"), {}, line("钢管", "48")};
    else if (what == "noClass")
        c.lines[1].category = QStringLiteral(" ");
    else if (what == "longPartyA")
        c.partyA = QString(51, u'甲');

    TestDb t;
    const common::Session maker = user();
    PurchaseContractStore store(t.db(), maker);
    const common::SaveOutcome outcome = store.save(c);
    if (message.isEmpty()) {
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        // An empty date is allowed and stored as NULL, not as today.
        const QVariant date = column(t.db(), outcome.number, "日期");
        QCOMPARE(date.isNull(), c.dateText.isEmpty());
        // An empty remark is stored as 无, which is 1 character; any other must keep its full
        // length, so the 300 are shown not to be cut.
        QCOMPARE(column(t.db(), outcome.number, "备注").toString().size(), c.remark.isEmpty() ? 1 : c.remark.size());
        return;
    }
    QCOMPARE(outcome.status, Status::Refused);
    QVERIFY2(outcome.refusal.message.contains(message), qPrintable(outcome.refusal.message));
    QCOMPARE(outcome.refusal.field, field);
    // Lines count from 1. Below the gap the blank row is 2, and the refusal names the filled row 3
    // after it; without its class the second line itself is named.
    if (what == "belowGap" || what == "noClass")
        QCOMPARE(outcome.refusal.line, what == "belowGap" ? 3 : 2);
    // A refusal must leave nothing behind, not even the head of the contract.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供销合同表")).toInt(), 0);
}

void PurchaseContractStoreTest::linesEndAtTheFirstRowWithoutClass()
{
    TestDb t;
    const common::Session maker = user();
    PurchaseContractStore store(t.db(), maker);
    PurchaseContract c = contract();
    // Rows 1 and 2 filled, the rest of the grid blank.
    c.lines = {line("钢筋", "Φ12"), line("钢管", "48"), {}, {}};
    // Zero is a limit that was entered and is stored as 0; a blank one is refused in the entry
    // checks above.
    c.paymentLimit = QStringLiteral("0");
    // 10 × 2.5004 is 25.004, which agrees with 25.00 once rounded to cents. The comparison must
    // not be exact, or prices with four decimals could not be saved.
    c.lines[1].price = QStringLiteral("2.5004");
    c.lines[1].amount = QStringLiteral("25.00");   // 10 × 2.5004 to the cent
    // The lines add up to 25 + 25 = 50, so a stored 12.5 would show that the typed text was taken.
    c.amount = QStringLiteral("12.5元");             // a typed total that disagrees with the lines
    const QString number = saved(store, c);
    QCOMPARE(lineCount(t.db(), number), 2);
    QCOMPARE(column(t.db(), number, "付款限额").toDouble(), 0.0);
    // 合同金额 is what the stored lines add up to, not the typed total.
    QCOMPARE(column(t.db(), number, "合同金额").toDouble(), 50.0);
    // A NULL unit and quantity read back as the register shows them.
    t->exec(QStringLiteral("UPDATE 供销合同明细表 SET 单位 = NULL, 合同数量 = NULL WHERE 合同编号 = ?"), {number});
    const PurchaseContractLine read = store.load(number)->lines.at(0);
    QCOMPARE(read.unit, QStringLiteral("无"));
    QCOMPARE(read.quantity, QStringLiteral("0"));
}

// A screen older than the stored contract, a passed or settled contract, a
// user who did not make it, and a contract other documents name are all
// refused and leave it as it was.
void PurchaseContractStoreTest::staleSaveAndGuardedDeleteAreRefused()
{
    TestDb t;
    // Level 1 keeps the contract waiting after the save, a state in which its maker may still
    // change and delete it.
    setLevel(t.db(), 1);
    const common::Session maker = user();
    PurchaseContractStore store(t.db(), maker);
    const QString number = saved(store, contract());
    // Keeps the version of this moment; the save of `changed` below moves the stored one on and
    // makes this copy stale.
    const PurchaseContract shown = *store.load(number);

    PurchaseContract changed = shown;
    changed.lines = {line("钢筋", "Φ16")};
    QCOMPARE(saved(store, changed), number);
    // Only the lines changed: the first screen is stale all the same.
    QCOMPARE(store.save(shown).refusal.message, common::kStaleDocument);
    QCOMPARE(store.remove(number, shown.version).refusal.message, common::kStaleDocument);

    const common::Session stranger = user(QStringLiteral("王五"));
    PurchaseContractStore strangers(t.db(), stranger);
    // Loaded again so that the version is current and the refusal can come only from the user not
    // being the maker.
    const PurchaseContract current = *store.load(number);
    QVERIFY(!strangers.rightsFor(current).canChange);
    QCOMPARE(strangers.remove(number, current.version).refusal.message, PurchaseContractStore::kNotMaker);

    // A receipt that names the contract blocks the delete, and the message says which kind of
    // document it is.
    t->exec(QStringLiteral("INSERT INTO 材料入库表(编号, 工地名称, 合同编号) VALUES ('RK1', ?, ?)"), {kSite, number});
    QVERIFY(store.remove(number, current.version).refusal.message.contains("大材入库"));
    // Taken away again so that the next refusals have one cause each.
    t->exec(QStringLiteral("DELETE FROM 材料入库表"));

    t->exec(QStringLiteral("UPDATE 供销合同表 SET 审核状态 = '通过', 状态 = 1 WHERE 编号 = ?"), {number});
    // Read again after the direct update, so that the save is refused for the passed review and
    // not for an old screen.
    PurchaseContract passed = *store.load(number);
    QVERIFY(!store.rightsFor(passed).canChange);
    QCOMPARE(store.rightsFor(passed).reviewText, QStringLiteral("通过"));
    QCOMPARE(store.save(passed).refusal.message, review::kFrozenRefusal);
    // The review is set back to waiting while the contract is marked settled, so the settled flag
    // alone must refuse the delete.
    t->exec(QStringLiteral("UPDATE 供销合同表 SET 审核状态 = '未审核', 状态 = 0, 结算标志 = 1 WHERE 编号 = ?"), {number});
    PurchaseContract settled = *store.load(number);
    QCOMPARE(store.rightsFor(settled).stateLabel, QStringLiteral("已结算"));
    QCOMPARE(store.remove(number, settled.version).refusal.message, review::kSettledRefusal);
    QCOMPARE(lineCount(t.db(), number), 1);

    // With the last obstacle gone the same maker can delete. This shows that the refusals above
    // came from their own causes, and that the lines go with the contract.
    t->exec(QStringLiteral("UPDATE 供销合同表 SET 结算标志 = 0 WHERE 编号 = ?"), {number});
    const PurchaseContract open = *store.load(number);
    QVERIFY(store.rightsFor(open).canChange);
    QVERIFY(store.remove(number, open.version).ok);
    QVERIFY(!store.load(number));
    QCOMPARE(lineCount(t.db(), number), 0);
}

void PurchaseContractStoreTest::concurrentNewContractsGetDistinctNumbers()
{
    // Returns before a database is made: the race between workstations needs a server they can
    // share.
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    TestDb t;
    const common::Session maker = user();
    constexpr int kWorkstations = 4;
    constexpr int kEach = 5;
    // Guards the two lists, which the workstations append to at the same time.
    QMutex mutex;
    QStringList numbers;
    QStringList refusals;
    const QStringList failures = runWorkstations(t, kWorkstations, [&](Db& db, int) {
        PurchaseContractStore store(db, maker);
        for (int i = 0; i < kEach; ++i) {
            // Saved before the lock is taken. If the mutex were held here the saves would queue up
            // one by one and the numbering would never be put to the test.
            const common::SaveOutcome outcome = store.save(contract());
            QMutexLocker lock(&mutex);
            if (outcome.saved())
                numbers << outcome.number;
            else
                refusals << outcome.refusal.message;
        }
    });
    // Joined before the check, so a list that holds nothing but empty strings counts as no
    // failure.
    QVERIFY2(failures.join(QString()).isEmpty(), qPrintable(failures.join(u'\n')));
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(u'\n')));
    // A set drops duplicates: 4 × 5 = 20 numbers must still be 20 afterwards. The count of lines
    // then shows that each contract kept its two, 40 in all.
    QCOMPARE(std::set<QString>(numbers.begin(), numbers.end()).size(), size_t(kWorkstations * kEach));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供销合同明细表")).toInt(), kWorkstations * kEach * 2);
}

// A waiting contract with an effective payment on it (its site pays
// without review) is not saved again: the payment was made on its figures.
// Refused naming the payment, the contract as it was; once the payment is
// no longer effective the contract saves.
void PurchaseContractStoreTest::aContractPaidOnIsNotSavedAgain()
{
    TestDb t;
    // At level 1 the contract itself waits for review, so without the payment it could still be
    // saved.
    setLevel(t.db(), 1);
    const common::Session maker = user();
    PurchaseContractStore store(t.db(), maker);
    const QString number = saved(store, contract());
    // State 1 with level 0 makes the payment effective; it is tied to the contract by the contract
    // number.
    t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算标志, 合同编号, "
                           "经办人, 状态, 级别) VALUES ('FK240316001', '2024-03-16', ?, '现金', 40, '预付', ?, 0, ?, ?, 1, 0)"),
            {kSupplier, kSite, number, kMaker});
    // Loaded after the payment is in, so the refusal cannot be taken for a stale version.
    PurchaseContract shown = *store.load(number);
    shown.lines = {line("钢筋", "Φ12", "1")};
    QCOMPARE(store.save(shown).refusal.message, purchasing::kContractPaidRefusal.arg(QStringLiteral("FK240316001")));
    QCOMPARE(lineCount(t.db(), number), 2);
    // The refused save must not move the version either; that is why the same `shown` can be saved
    // below without loading it again.
    QCOMPARE(store.load(number)->version, shown.version);
    // Puts the payment back to waiting for review. It needs no WHERE, since this is the one
    // payment in the table.
    t->exec(QStringLiteral("UPDATE 供应商帐目明细 SET 状态 = 0, 审核状态 = '未审核', 级别 = 1"));
    QCOMPARE(saved(store, shown), number);
    // One line instead of two shows that this time the changed lines were really stored.
    QCOMPARE(lineCount(t.db(), number), 1);
}

QUARROW_TEST(PurchaseContractStoreTest)
#include "purchase_contract_store_test.moc"
