/*
 * Runs ContractStore against a test database and reads the stored rows back with direct SQL, so
 * what the store reports is checked against what it wrote. Contracts are built from the fixture,
 * changed in a field or two, then saved, loaded, listed or removed under a given session. States
 * that reviews or settlements would leave behind are written straight into the tables, after which
 * the contract is loaded again, because a save or delete carries the version it was shown with.
 * The last test runs stores on two workstations at once and needs PostgreSQL.
 */
#include "common/messages.h"
#include "contracts/contract_seam.h"
#include "contracts/contract_store.h"
#include "review/review_service.h"

#include "contract_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>

using contracts::Contract;
using contracts::ContractStore;
using platform::Db;
using namespace contract_fixtures;
using Status = common::SaveOutcome::Status;

class ContractStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveTakesTheSiteLevel_data();
    void saveTakesTheSiteLevel();
    void entryIsChecked_data();
    void entryIsChecked();
    void itemsEndAtTheFirstLineWithoutName();
    void passedSettledOrNamedContractStays();
    void listFollowsTheConditions();
    void concurrentWorkstations();
};

// The second column is the value expected in 状态: 1 when the site has no level or level 0, as no
// review is awaited, and 0 when one or two levels still have to pass.
void ContractStoreTest::saveTakesTheSiteLevel_data()
{
    QTest::addColumn<int>("level");   // -1: the site has no row
    QTest::addColumn<int>("effective");
    QTest::newRow("no level row") << -1 << 1;
    QTest::newRow("level 0") << 0 << 1;
    QTest::newRow("level 1") << 1 << 0;
    QTest::newRow("level 2") << 2 << 0;
}

// A new contract gets FBHT + today + serial; both review states read 未审核
// whatever the level, the contract is open. A rejected contract saved again
// by its maker waits from the first level, the site's level read anew.
void ContractStoreTest::saveTakesTheSiteLevel()
{
    QFETCH(int, level);
    QFETCH(int, effective);
    TestDb t;
    addParties(t.db());
    // For -1 nothing is written, so the store meets a level table without a row for the site.
    if (level >= 0)
        setLevel(t.db(), level);
    const common::Session maker = user();
    ContractStore store(t.db(), maker);
    // The day comes from the database server, not from this machine's clock. On 5 March 2024 the
    // text is 240305 and the first number FBHT240305001.
    const QString day = t->serverToday().toString(QStringLiteral("yyMMdd"));
    Contract c = contract();
    // The previewed number is set both as the proposal and as the contract's number, as when a
    // user leaves the offered number alone. It must be saved under that number and not be refused
    // or replaced by the next one.
    c.proposedNumber = store.previewNumber();
    c.number = c.proposedNumber;
    QCOMPARE(c.number, "FBHT" + day + "001");
    const QString first = saved(store, c);
    QCOMPARE(first, "FBHT" + day + "001");
    QCOMPARE(saved(store, contract()), "FBHT" + day + "002");

    // A missing level row is stored as 0, hence the max: -1 becomes 0, while 0, 1 and 2 stay as
    // they are.
    QCOMPARE(column(t.db(), first, "级别").toInt(), std::max(level, 0));
    QCOMPARE(column(t.db(), first, "状态").toInt(), effective);
    QCOMPARE(column(t.db(), first, "审核状态").toString(), QStringLiteral("未审核"));
    QCOMPARE(column(t.db(), first, "审核状态2").toString(), QStringLiteral("未审核"));
    QCOMPARE(column(t.db(), first, "结算标志").toInt(), -1);
    QVERIFY(contracts::contractOpen(t.db(), first));
    QCOMPARE(column(t.db(), first, "甲方编号").toString(), QStringLiteral("FBS001"));
    QCOMPARE(column(t.db(), first, "乙方编号").toString(), QStringLiteral("FBS002"));
    QCOMPARE(column(t.db(), first, "合同金额").toDouble(), 300.0);
    QCOMPARE(column(t.db(), first, "备注").toString(), QStringLiteral("无"));
    QVERIFY(column(t.db(), first, "开始时间").isNull());
    QCOMPARE(itemCount(t.db(), first), 2);

    // Rejection is written to both review states and the reviewer, so the re-save has something to
    // clear in each. Without a level there is no review to reject, and the row is left alone.
    if (level > 0)
        t->exec(QStringLiteral("UPDATE 合同表 SET 审核状态 = '未通过', 审核状态2 = '未通过', 审核人 = '李四' WHERE 编号 = ?"),
                {first});
    // The site's level is swapped between the saves: 3 - 1 = 2 and 3 - 2 = 1. A re-save that kept
    // the contract's old level would therefore fail below. For level 0 and for no row the table
    // stays empty, and 0 is expected again.
    t->exec(QStringLiteral("DELETE FROM 功能审核级别表"));
    if (level > 0)
        setLevel(t.db(), 3 - level);
    // The load has to come after the UPDATE above. The version it brings belongs to the row as it
    // now stands; one read earlier would have the re-save refused as stale.
    std::optional<Contract> shown = store.load(first);
    QVERIFY(shown);
    QCOMPARE(shown->partyB, kBuilder);
    QCOMPARE(shown->amount, QStringLiteral("300"));
    // One line replaces the fixture's two. 2 × 3 = 6 is then the contract amount, so nothing of
    // the earlier 300 may remain in it.
    shown->lines = {item("油漆工", "2", "3", "6")};
    QCOMPARE(saved(store, *shown), first);
    const int resaved = level > 0 ? 3 - level : 0;
    QCOMPARE(column(t.db(), first, "级别").toInt(), resaved);
    QCOMPARE(column(t.db(), first, "审核状态").toString(), QStringLiteral("未审核"));
    QCOMPARE(column(t.db(), first, "审核状态2").toString(), QStringLiteral("未审核"));
    QVERIFY(column(t.db(), first, "审核人").isNull());
    QCOMPARE(column(t.db(), first, "合同金额").toDouble(), 6.0);
    // The signing date is checked after the second save, to show that it survives a load and a
    // re-save.
    QCOMPARE(column(t.db(), first, "签订日期").toDate(), QDate(2024, 3, 5));
}

// A change is written as a word, or as a word and a value with a colon between them. The message
// is the text the refusal must contain, and the field is the entry the refusal points to.
void ContractStoreTest::entryIsChecked_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");   // empty: saved
    QTest::addColumn<QString>("field");
    QTest::newRow("no type") << "kind" << ContractStore::kKindRequired << "kind";
    QTest::newRow("no site") << "site" << ContractStore::kSiteRequired << "site";
    QTest::newRow("no party A") << "partyA" << ContractStore::kPartiesRequired << "partyA";
    // The value here is a single blank, so the row shows that blanks count as no limit at all and
    // not as a limit that is no number.
    QTest::newRow("no limit") << "limit: " << ContractStore::kLimitRequired << "paymentLimit";
    QTest::newRow("limit of letters") << "limit:八十" << "付款限额必须是数字" << "paymentLimit";
    QTest::newRow("limit not whole") << "limit:80.5" << ContractStore::kLimitNotWhole << "paymentLimit";
    QTest::newRow("retention of letters") << "retention:5百" << "质量保证金必须是数字" << "retention";
    QTest::newRow("end month 13") << "end:2024-13-01" << ContractStore::kDateFormat << "end";
    // 250 and 251 stand on either side of the longest remark accepted. The number is a count of
    // characters, from which the test builds the remark.
    QTest::newRow("remark of 250") << "remark:250" << "" << "";
    QTest::newRow("remark of 251") << "remark:251" << ContractStore::kRemarkTooLong << "remark";
    QTest::newRow("quantity of letters") << "quantity:十" << "工作量必须是数字" << "lines";
    QTest::newRow("unknown party") << "partyB:无名公司" << ContractStore::kUnknownParty << "partyB";
    // The party keeps its valid name; a second party of the same name is stored instead, so the
    // name no longer tells which one is meant.
    QTest::newRow("ambiguous party") << "ambiguous" << ContractStore::kAmbiguousParty << "partyB";
    QTest::newRow("typed number taken") << "typedTaken" << ContractStore::kNumberTaken << "number";
    QTest::newRow("typed number free") << "typedFree" << "" << "";
    QTest::newRow("site not his") << "site:二号工地" << QString(common::kSiteOutOfScope) << "site";
}

void ContractStoreTest::entryIsChecked()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, field);
    TestDb t;
    addParties(t.db());
    const common::Session maker = user();
    ContractStore store(t.db(), maker);
    // One valid contract is stored first. It supplies the number that the taken-number row types
    // in, and it is the one contract with two items that the counts at the end expect.
    const QString existing = saved(store, contract());
    Contract c = contract();
    // "limit:80.5" gives "limit" and "80.5"; a change without a colon, such as "kind", gives an
    // empty value.
    const QString what = change.section(u':', 0, 0);
    const QString value = change.section(u':', 1);
    // The words must match those in the data rows: one that matches no branch leaves the contract
    // valid, and it would be saved. A site without a value becomes two blanks, so a blank site is
    // tested as a missing one.
    if (what == "kind")
        c.kind.clear();
    else if (what == "site")
        c.site = value.isEmpty() ? QStringLiteral("  ") : value;
    else if (what == "partyA")
        c.partyA.clear();
    else if (what == "partyB")
        c.partyB = value;
    else if (what == "limit")
        c.paymentLimit = value;
    else if (what == "retention")
        c.retention = value;
    else if (what == "end")
        c.endText = value;
    else if (what == "remark")
        c.remark = QString(value.toInt(), u'款');
    else if (what == "quantity")
        c.lines[1].quantity = value;
    else if (what == "ambiguous")
        addParty(t.db(), QStringLiteral("FBS003"), kBuilder);
    else if (what == "typedTaken")
        c.number = existing;
    else if (what == "typedFree")
        c.number = QStringLiteral("HT-2024-01");

    const common::SaveOutcome outcome = store.save(c);
    // An empty message stands for a change the store accepts. A number typed freely must then come
    // back as typed, not replaced by one of the FBHT series.
    if (message.isEmpty()) {
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        if (what == "typedFree")
            QCOMPARE(outcome.number, QStringLiteral("HT-2024-01"));
        return;
    }
    QCOMPARE(outcome.status, Status::Refused);
    // The message may hold more words than the data row lists, so it is searched and not compared
    // whole.
    QVERIFY2(outcome.refusal.message.contains(message), qPrintable(outcome.refusal.message));
    QCOMPARE(outcome.refusal.field, field);
    // A refused save may leave neither a contract nor stray items: the one contract and its two
    // items from the start are what remains.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同表")).toInt(), 1);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 合同明细表")).toInt(), 2);
}

// Lines 1 to 3 named, line 4 not, line 5 named: three items, and the
// amount is theirs; empty numbers are 0, an empty grid no items.
void ContractStoreTest::itemsEndAtTheFirstLineWithoutName()
{
    TestDb t;
    addParties(t.db());
    const common::Session maker = user();
    ContractStore store(t.db(), maker);
    Contract c = contract();
    // The amount is 250 + 0 + 1 = 251. The 81 of the unnamed line and the 1000 of the named line
    // after it are left out, though that last line would be valid by itself.
    c.lines = {item("瓦工", "10", "25", "250"), item("木工", "", "", ""), item("钢筋工", "1", "1", "1"),
               item("", "9", "9", "81"), item("架子工", "1", "1", "1000")};
    const QString number = saved(store, c);
    QCOMPARE(itemCount(t.db(), number), 3);
    QCOMPARE(column(t.db(), number, "合同金额").toDouble(), 251.0);
    // The second line was entered with empty numbers and comes back from the database as 0, not as
    // an empty text.
    QCOMPARE(store.load(number)->lines.at(1).amount, QStringLiteral("0"));

    // Here the very first line has no name, so the named second line is not reached: no items, and
    // an amount of 0 instead of 10.
    c.lines = {item("", "1", "1", "5"), item("瓦工", "1", "1", "5")};
    const QString empty = saved(store, c);
    QCOMPARE(itemCount(t.db(), empty), 0);
    QCOMPARE(store.load(empty)->amount, QStringLiteral("0"));
}

// Passed at a level, settled, made by another, shown before a later save,
// or named by another document: the contract stays as it was.
void ContractStoreTest::passedSettledOrNamedContractStays()
{
    TestDb t;
    addParties(t.db());
    setLevel(t.db(), 2);
    const common::Session maker = user();
    ContractStore store(t.db(), maker);
    const QString number = saved(store, contract());
    // This copy keeps the version of the first save. Saving the changed copy moves the stored
    // version on, so both a save and a delete with the old copy must be refused.
    const Contract shown = *store.load(number);
    Contract changed = shown;
    changed.lines = {item("瓦工", "1", "1", "1")};
    QCOMPARE(saved(store, changed), number);
    QCOMPARE(store.save(shown).refusal.message, common::kStaleDocument);
    QCOMPARE(store.remove(number, shown.version).refusal.message, common::kStaleDocument);

    // The contract is loaded afresh, so its version is current and the refusal can come from the
    // maker's name alone.
    const common::Session stranger = user(QStringLiteral("王五"));
    ContractStore strangers(t.db(), stranger);
    Contract current = *store.load(number);
    QVERIFY(!strangers.rightsFor(current).canChange);
    QCOMPARE(strangers.remove(number, current.version).refusal.message, ContractStore::kNotMaker);

    // A direct UPDATE also changes the row behind the copy held here, hence the load after it.
    // With the older copy the refusal could be for a stale version and would say nothing about the
    // review.
    t->exec(QStringLiteral("UPDATE 合同表 SET 审核状态 = '通过' WHERE 编号 = ?"), {number});
    current = *store.load(number);
    QCOMPARE(store.rightsFor(current).reviewText, QStringLiteral("一级审核通过"));
    QVERIFY(!store.rightsFor(current).canChange);
    QCOMPARE(store.save(current).refusal.message, review::kFrozenRefusal);

    // The review state is set back to 未审核 so that the pass no longer freezes the contract. What
    // refuses the save and the delete now is the settlement flag of 0, which must still be 0
    // afterwards.
    t->exec(QStringLiteral("UPDATE 合同表 SET 审核状态 = '未审核', 结算标志 = 0 WHERE 编号 = ?"), {number});
    current = *store.load(number);
    QCOMPARE(store.rightsFor(current).stateLabel, QStringLiteral("二级审核未审核"));
    QVERIFY(!store.rightsFor(current).canChange);
    QCOMPARE(store.save(current).refusal.message, review::kSettledRefusal);
    QCOMPARE(store.remove(number, current.version).refusal.message, review::kSettledRefusal);
    QCOMPARE(column(t.db(), number, "结算标志").toInt(), 0);

    // Its settlement deleted, the contract is open again and keeps the flag a re-save finds.
    t->exec(QStringLiteral("UPDATE 合同表 SET 结算标志 = 1 WHERE 编号 = ?"), {number});
    // With flag 1 the contract may be changed and saved, even while a settlement names it. The
    // delete is another matter: it is refused with a message that names 合同结算, since the settlement
    // would be left pointing at nothing.
    t->exec(QStringLiteral("INSERT INTO 合同结算表(合同编号, 工地名称) VALUES (?, ?)"), {number, kSite});
    current = *store.load(number);
    QVERIFY(store.rightsFor(current).canChange);
    QCOMPARE(saved(store, current), number);
    QCOMPARE(column(t.db(), number, "结算标志").toInt(), 1);
    current = *store.load(number);
    QVERIFY(store.remove(number, current.version).refusal.message.contains(QStringLiteral("合同结算")));
    // Once the settlement row is gone the same version still serves for the delete, as the
    // contract's own row has not changed meanwhile. Its items must go with it.
    t->exec(QStringLiteral("DELETE FROM 合同结算表"));
    QVERIFY(store.remove(number, current.version).ok);
    QVERIFY(!store.load(number));
    QCOMPARE(itemCount(t.db(), number), 0);
}

void ContractStoreTest::listFollowsTheConditions()
{
    TestDb t;
    addParties(t.db());
    addParty(t.db(), QStringLiteral("FBS003"), QStringLiteral("远方建设"));
    // A project is tied to contracts through their sites: both sites carry P1, so asking for 滨江项目
    // has to find the contracts of both.
    t->exec(QStringLiteral("INSERT INTO 工程项目表(工程项目编号, 工程项目名称) VALUES ('P1', '滨江项目')"));
    t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号) VALUES ('1', ?, 'P1'), ('2', '二号工地', 'P1')"),
            {kSite});
    // The session covers both sites. With the usual one the second contract could be neither saved
    // nor listed, as a store keeps to the sites of its session.
    const common::Session maker = user(kMaker, {kSite, QStringLiteral("二号工地")});
    ContractStore store(t.db(), maker);
    const QString sub = saved(store, contract());
    Contract main = contract();
    main.kind = contracts::kMainContract;
    main.partyB = QStringLiteral("远方建设");
    main.site = QStringLiteral("二号工地");
    const QString other = saved(store, main);
    // Flag 0 marks the second contract as settled, while the first keeps the -1 of a new one; the
    // last two checks read these as 已结算 and 未结算.
    t->exec(QStringLiteral("UPDATE 合同表 SET 结算标志 = 0 WHERE 编号 = ?"), {other});

    // A new store is made for the session given, so one query can be run for different users.
    // Column 1 of a row holds the contract number, and the order of the rows is compared too.
    const auto numbers = [&](const contracts::ContractQuery& q, const common::Session& who) {
        QStringList found;
        for (const QStringList& row : ContractStore(t.db(), who).list(q))
            found << row.value(1);
        return found;
    };
    QCOMPARE(numbers({}, maker), QStringList({sub, other}));
    QCOMPARE(numbers({.kind = contracts::kSubcontract}, maker), QStringList({sub}));
    QCOMPARE(numbers({.number = sub.right(3)}, maker), QStringList({sub}));
    // The blanks around the project's name must be trimmed before the search. An unknown project,
    // in the next check, has to give an empty list and not drop the condition.
    QCOMPARE(numbers({.project = QStringLiteral(" 滨江项目 ")}, maker), QStringList({sub, other}));
    QCOMPARE(numbers({.project = QStringLiteral("无此项目")}, maker), QStringList());
    QCOMPARE(numbers({.site = QStringLiteral("二号工地")}, maker), QStringList({other}));
    QCOMPARE(numbers({.partyB = kBuilder}, maker), QStringList({sub}));
    // A wildcard typed in the number is a character, not a pattern.
    QCOMPARE(numbers({.number = QStringLiteral("%")}, maker), QStringList());
    // No condition is set here, so it is the session's sites that keep both contracts out of the
    // list.
    QCOMPARE(numbers({}, user(QStringLiteral("王五"), {QStringLiteral("三号工地")})), QStringList());
    const std::vector<QStringList> rows = store.list({});
    // Callers read the row by position, which is why its width is checked: column 0 is the running
    // number and column 18 the settlement state in words.
    QCOMPARE(rows.at(0).size(), 26);
    QCOMPARE(rows.at(0).value(0), QStringLiteral("1"));
    QCOMPARE(rows.at(0).value(18), QStringLiteral("未结算"));
    QCOMPARE(rows.at(1).value(18), QStringLiteral("已结算"));
}

// Two workstations adding at once get distinct numbers; a save that read
// the contract before another's save is refused.
void ContractStoreTest::concurrentWorkstations()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    TestDb t;
    addParties(t.db());
    const common::Session maker = user();
    QMutex mutex;
    QStringList numbers;
    // Each workstation works through the Db handed to it and a store of its own. The list of
    // numbers is what they both write to, and the mutex guards it.
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int) {
        ContractStore store(db, maker);
        for (int i = 0; i < 5; ++i) {
            const common::SaveOutcome outcome = store.save(contract());
            // The lock is taken after the save. Taken before it, the saves would run one after
            // another and the numbers would never be drawn at the same time.
            QMutexLocker lock(&mutex);
            // A refusal's message is put in place of the number, so it shows up below as a text
            // that does not start with FBHT, or as a duplicate.
            numbers << (outcome.saved() ? outcome.number : outcome.refusal.message);
        }
    });
    QVERIFY2(failures.join(QString()).isEmpty(), qPrintable(failures.join(u'\n')));
    QCOMPARE(numbers.size(), 10);
    // 2 workstations with 5 saves each make 10 entries; fewer after this call would mean that a
    // number was given twice.
    numbers.removeDuplicates();
    QCOMPARE(numbers.size(), 10);
    for (const QString& number : numbers)
        QVERIFY2(number.startsWith(QStringLiteral("FBHT")), qPrintable(number));

    ContractStore store(t.db(), maker);
    // The contract is read once, before the race, so both workstations start from the same
    // version.
    const Contract shown = *store.load(numbers.first());
    QStringList outcomes;
    const QStringList racing = runWorkstations(t, 2, [&](Db& db, int i) {
        ContractStore mine(db, maker);
        Contract c = shown;
        c.remark = QString::number(i);
        QString outcome;
        // Workstation 0 saves and workstation 1 deletes, both with the version read above.
        if (i == 0) {
            const common::SaveOutcome save = mine.save(c);
            outcome = save.saved() ? QStringLiteral("saved") : save.refusal.message;
        } else {
            const common::WriteOutcome removal = mine.remove(c.number, c.version);
            outcome = removal.ok ? QStringLiteral("deleted") : removal.refusal.message;
        }
        QMutexLocker lock(&mutex);
        outcomes << outcome;
    });
    QVERIFY2(racing.join(QString()).isEmpty(), qPrintable(racing.join(u'\n')));
    QCOMPARE(outcomes.size(), 2);
    // Which of the two comes first is not fixed, so the check does not ask for it. Whoever comes
    // second must be told that the document is stale, and that also holds for a save after the
    // delete.
    QCOMPARE(outcomes.count(common::kStaleDocument), 1);
}

QUARROW_TEST(ContractStoreTest)
#include "contract_store_test.moc"
