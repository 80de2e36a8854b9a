/*
 * Runs FineStore against a database built anew in each test and checks what a fine does in three
 * places: its row in 罚款表, the employee's debt and the fund ledger. A typical test adds people,
 * sets the site's review level, opens a store for a session, then saves, edits, reviews or deletes
 * fines through it. At level 0 a fine takes effect at its save; at level 1 or 2 it waits for that
 * many passes. Once in effect, a fine from pay raises the debt and a cash fine adds a ledger row.
 * Edits and deletes must carry the stored version, so the tests read a fine back before they
 * change it.
 */
#include "employees/fine_store.h"
#include "chosen_people.h"

#include "employees/employee_debt.h"

#include "common/fund_ledger.h"
#include "common/messages.h"
#include "employee_fixtures.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QSet>
#include <QTest>

using employees::Fine;
using employees::FineStore;
using platform::Db;
using review::ReviewDecision;
namespace fx = employee_fixtures;

namespace {

// Gives a new fine that the store accepts as it stands once setUpPeople has run, so a test can
// change one field and blame the result on that field. The employee's number is left unset, which
// makes the store find the person by site, department and name.
Fine fine(const QString& amount, const QString& way = employees::kFromPay, const QString& person = QStringLiteral("张三"))
{
    Fine f;
    f.site = fx::kSite;
    f.department = fx::kTrade;
    f.person = person;
    f.reason = QStringLiteral("未戴安全帽");
    f.amount = amount;
    // Not the words for any amount: the store writes 大写 from the amount itself, as
    // chargesOnlyAnEmployee checks.
    f.capitals = QStringLiteral("元整");
    f.way = way;
    f.date = QStringLiteral("2024-03-01");
    return f;
}

// The fine as stored, ready for its next save or delete.
Fine stored(FineStore& store, const QString& number)
{
    const std::optional<employees::ShownFine> shown = store.shown(number);
    // QVERIFY returns without a value and so works only in void functions. A helper with a result
    // ends the run here rather than read an empty optional.
    if (!shown)
        qFatal("fine not stored");
    return shown->fine;
}

// For tests where the save is a step on the way and must succeed, whether the fine is new or
// edited. Tests about a refusal call store.save themselves and look at the outcome.
QString saved(FineStore& store, const Fine& f)
{
    const common::SaveOutcome outcome = store.save(f);
    if (!outcome.saved())
        qFatal("save refused: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

// Gives the four columns in the order the data tables write them. For example {"通过", "未审核", "1",
// "1"} is a fine passed at the first level, untouched at the second, in effect, and saved under
// level 1. The number must exist, since row 0 is read without a check.
QStringList reviewColumns(Db& db, const QString& number)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 审核状态, 审核状态2, 状态, 级别 FROM 罚款表 WHERE 编号 = ?"), {number});
    return {platform::textOf(rows.at(0, 0)), platform::textOf(rows.at(0, 1)), rows.at(0, 2).toString(),
            rows.at(0, 3).toString()};
}

// 李四 belongs to no site, yet he can be fined at kSite: the person list offers him there under
// kTrade, and an edit may move a fine to him. A test that wants a person who cannot be fined must
// use another name.
void setUpPeople(Db& db)
{
    fx::addSites(db);
    fx::addEmployee(db, "YG001", "张三", fx::kSite);
    fx::addEmployee(db, "YG002", "李四", QString());
}

} // namespace

// Qt Test calls the private slots one by one and feeds each slot the rows of its namesake ending
// in _data. No test leans on another, because each builds its own TestDb. The class is declared in
// a .cpp, so its moc output has to be included at the end of the file.
class FineStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newFineTakesEffectAtItsLevel_data();
    void newFineTakesEffectAtItsLevel();
    void editReplacesTheStoredEffect_data();
    void editReplacesTheStoredEffect();
    void deleteReversesOnlyAnEffectiveFine();
    void refusesBadEntries_data();
    void refusesBadEntries();
    void chargesOnlyAnEmployee();
    void cashFineOfANamesakeNamesHimByNumber();
    void failedSaveStoresNothing();
    void staleScreenChangesNothing();
    void concurrentNumbersAreDistinct();
    void reviewTransitions_data();
    void reviewTransitions();
    void doublePassAppliesOnce();
    void rights_data();
    void rights();
    void voucherOnlyForEffectiveFine();
    void listKeepsUserScope();
};

void FineStoreTest::newFineTakesEffectAtItsLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("debt");
    QTest::addColumn<int>("ledgerRows");
    QTest::addColumn<QStringList>("columns");   // 审核状态, 审核状态2, 状态, 级别
    // At level 0 both review columns stay blank and 状态 is 1 at once. Taking 50 from pay gives a
    // debt of 50 and no ledger row; paying 12.5 in cash gives no debt and one ledger row.
    QTest::newRow("from pay, level 0") << 0 << employees::kFromPay << "50" << 50.0 << 0 << QStringList{"", "", "1", "0"};
    QTest::newRow("cash, level 0") << 0 << employees::kCashNow << "12.5" << 0.0 << 1 << QStringList{"", "", "1", "0"};
    // Above level 0 both review columns start as 未审核, even where one level is enough. 状态 is 0, and
    // neither the debt nor the ledger moves until the last pass. 级别 records the level in force at
    // the save.
    QTest::newRow("from pay, level 1") << 1 << employees::kFromPay << "50" << 0.0 << 0
                                       << QStringList{"未审核", "未审核", "0", "1"};
    QTest::newRow("cash, level 2") << 2 << employees::kCashNow << "12.5" << 0.0 << 0
                                   << QStringList{"未审核", "未审核", "0", "2"};
}

void FineStoreTest::newFineTakesEffectAtItsLevel()
{
    QFETCH(int, level);
    QFETCH(QString, way);
    QFETCH(QString, amount);
    QFETCH(double, debt);
    QFETCH(int, ledgerRows);
    QFETCH(QStringList, columns);
    TestDb t;
    setUpPeople(t.db());
    // A site whose level was never set counts as level 0, so the level 0 rows test that default
    // rather than a stored 0.
    if (level > 0)
        fx::setFineLevel(t.db(), fx::kSite, level);
    const common::Session session = fx::user();
    FineStore store(t.db(), session);
    Fine f = fine(amount, way);
    f.maker = QStringLiteral("别人");   // the maker is the logged-in user, whatever the screen says
    const common::SaveOutcome outcome = store.save(f);
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    QCOMPARE(outcome.level, level);
    // The number takes the database server's date, not the fine's: a save on 5 June 2024 starts
    // with FAK240605 although the fine itself is dated 2024-03-01.
    QVERIFY(outcome.number.startsWith("FAK" + t->serverToday().toString("yyMMdd")));
    QCOMPARE(reviewColumns(t.db(), outcome.number), columns);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), debt);
    // The user of fx::user() bears the same name as the fined employee. What this shows is that
    // 别人, sent in by the screen, did not reach the row.
    QCOMPARE(t->scalar("SELECT 经办人 FROM 罚款表").toString(), QStringLiteral("张三"));
    const std::vector<common::FundFlowRow> ledger = common::ledgerRows(t.db(), outcome.number);
    QCOMPARE(int(ledger.size()), ledgerRows);
    // The fine is booked as money in, under its own date rather than the day of the save. The size
    // check above leaves the function on a mismatch, so ledger[0] exists here.
    if (ledgerRows == 1) {
        QCOMPARE(ledger[0].memo, QStringLiteral("员工张三罚款:12.5"));
        QCOMPARE(ledger[0].moneyIn, 12.5);
        QCOMPARE(ledger[0].moneyOut, 0.0);
        QCOMPARE(ledger[0].way, QStringLiteral("现金"));
        QCOMPARE(ledger[0].bankAccount, QStringLiteral("无"));
        QCOMPARE(ledger[0].site, fx::kSite);
        QCOMPARE(ledger[0].date, QDate(2024, 3, 1));
    }
}

void FineStoreTest::editReplacesTheStoredEffect_data()
{
    QTest::addColumn<int>("levelAtFirstSave");
    QTest::addColumn<int>("levelAtEdit");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("person");    // after the edit
    QTest::addColumn<double>("debt1");      // 张三 afterwards
    QTest::addColumn<double>("debt2");      // 李四 afterwards
    QTest::addColumn<QString>("memo");      // the ledger row afterwards; "" none
    // Each row edits a fine of 100 down to 80. A store that added the new effect without taking
    // back the old one would end at a debt of 180 here.
    QTest::newRow("100 to 80") << 0 << 0 << employees::kFromPay << "张三" << 80.0 << 0.0 << "";
    // Both debts are checked because the old 100 has to leave 张三 while the new 80 goes to 李四.
    QTest::newRow("to another person") << 0 << 0 << employees::kFromPay << "李四" << 0.0 << 80.0 << "";
    QTest::newRow("waiting fine") << 1 << 1 << employees::kFromPay << "张三" << 0.0 << 0.0 << "";
    // The first save charged 100 at level 0. The edit at level 1 turns the fine into a waiting
    // one, so the whole 100 is taken back and the 80 is not charged yet. The next row goes the
    // other way: nothing was charged at first, and the edit at level 0 charges 80.
    QTest::newRow("level rose") << 0 << 1 << employees::kFromPay << "张三" << 0.0 << 0.0 << "";
    QTest::newRow("level fell") << 1 << 0 << employees::kFromPay << "张三" << 80.0 << 0.0 << "";
    QTest::newRow("cash 100 to 80") << 0 << 0 << employees::kCashNow << "张三" << 0.0 << 0.0 << "员工张三罚款:80";
    // The ledger row of the first save has to go, since the edited fine now waits for two passes.
    QTest::newRow("cash, level rose") << 0 << 2 << employees::kCashNow << "张三" << 0.0 << 0.0 << "";
}

void FineStoreTest::editReplacesTheStoredEffect()
{
    QFETCH(int, levelAtFirstSave);
    QFETCH(int, levelAtEdit);
    QFETCH(QString, way);
    QFETCH(QString, person);
    QFETCH(double, debt1);
    QFETCH(double, debt2);
    QFETCH(QString, memo);
    TestDb t;
    setUpPeople(t.db());
    fx::setFineLevel(t.db(), fx::kSite, levelAtFirstSave);
    const common::Session session = fx::user();
    FineStore store(t.db(), session);
    const QString number = saved(store, fine("100", way));
    // The level changes between the two saves, which shows that an edit is judged by the level in
    // force at the edit and not by the one the fine was first saved under.
    fx::setFineLevel(t.db(), fx::kSite, levelAtEdit);
    Fine edit = stored(store, number);
    edit.amount = QStringLiteral("80");
    edit.person = person;
    // If the store followed the screen here, the row "100 to 80" would end with no debt and one
    // ledger row instead of a debt of 80.
    edit.way = way == employees::kCashNow ? employees::kFromPay : employees::kCashNow;   // a saved fine keeps its way
    // An edit keeps its number. The table holds this one fine, which is why the queries below need
    // no WHERE.
    QCOMPARE(saved(store, edit), number);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), debt1);
    QCOMPARE(fx::debtOf(t.db(), "YG002"), debt2);
    QCOMPARE(t->scalar("SELECT 付款方式 FROM 罚款表").toString(), way);
    QCOMPARE(t->scalar("SELECT 状态 FROM 罚款表").toInt(), levelAtEdit == 0 ? 1 : 0);
    const std::vector<common::FundFlowRow> ledger = common::ledgerRows(t.db(), number);
    QCOMPARE(int(ledger.size()), memo.isEmpty() ? 0 : 1);
    if (!memo.isEmpty())
        QCOMPARE(ledger[0].memo, memo);
}

void FineStoreTest::deleteReversesOnlyAnEffectiveFine()
{
    TestDb t;
    setUpPeople(t.db());
    const common::Session session = fx::user();
    FineStore store(t.db(), session);
    const QString effective = saved(store, fine("50"));
    const QString cash = saved(store, fine("12.5", employees::kCashNow));
    // Fines already saved keep their effect when the level rises; only the next save has to wait.
    fx::setFineLevel(t.db(), fx::kSite, 1);
    const QString waiting = saved(store, fine("30"));
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 50.0);
    // Removing the waiting fine must leave the debt at 50. A delete that reversed every fine alike
    // would bring it down to 20.
    QVERIFY(store.remove(waiting, stored(store, waiting).version).ok);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 50.0);
    // Kept in a variable because the second delete needs the version the screen held. After the
    // first delete stored() would find no fine and end the run.
    const QString version = stored(store, effective).version;
    QVERIFY(store.remove(effective, version).ok);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    // The same delete again, from the screen it was made on: nothing twice.
    QCOMPARE(store.remove(effective, version).refusal.message, common::kStaleDocument);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    // A cash fine never touched the debt, so its reversal shows in the ledger, where its row must
    // be gone.
    QVERIFY(store.remove(cash, stored(store, cash).version).ok);
    QCOMPARE(fx::ledgerRowCount(t.db(), cash), 0);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 罚款表").toInt(), 0);
}

void FineStoreTest::refusesBadEntries_data()
{
    // The field names both the member to spoil and the field the refusal must point at, so one
    // column serves for input and for expectation.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no site") << "site" << "" << common::emptyFieldMessage("工地名称");
    // A name of blanks counts as empty and gets the message for an empty field, not the one for an
    // unknown employee.
    QTest::newRow("no person") << "person" << " " << common::emptyFieldMessage("被罚款人");
    QTest::newRow("zero amount") << "amount" << "0" << FineStore::kAmountNotPositive;
    QTest::newRow("negative amount") << "amount" << "-5" << FineStore::kAmountNotPositive;
    // An amount has to be a number from end to end. "5元" and "12abc" are not cut down to 5 and 12,
    // and "1,000" is not read as 1000.
    QTest::newRow("amount not a number") << "amount" << "5元" << FineStore::kAmountNotANumber;
    QTest::newRow("a tail after the number") << "amount" << "12abc" << FineStore::kAmountNotANumber;
    QTest::newRow("thousands separator") << "amount" << "1,000" << FineStore::kAmountNotANumber;
    // One character over the limit; the test itself checks that 100 still passes.
    QTest::newRow("reason of 101") << "reason" << QString(101, u'因') << FineStore::kReasonTooLong;
    // Characters that show nothing (a paste's zero-width space) are no reason.
    QTest::newRow("reason that shows nothing") << "reason" << QStringLiteral("\u200B") << common::emptyFieldMessage("罚款事由");
    QTest::newRow("person that shows nothing") << "person" << QStringLiteral("\uFEFF\u3000") << common::emptyFieldMessage("被罚款人");
    // Well formed but not in the calendar: February 2024 has 29 days. A check of the pattern alone
    // would let it through.
    QTest::newRow("bad date") << "date" << "2024-02-30" << FineStore::kBadDate;
    QTest::newRow("unknown way") << "way" << "刷卡" << FineStore::kBadWay;
    // The site exists and a superuser can save a fine for it, as listKeepsUserScope does. It is
    // refused here because of who asks.
    QTest::newRow("site outside the user's") << "site" << fx::kForeignSite << common::kSiteOutOfScope;
    QTest::newRow("nobody of that name") << "person" << "王五" << employees::kNoSuchEmployee.arg(fx::kSite, fx::kTrade, "王五");
}

void FineStoreTest::refusesBadEntries()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestDb t;
    setUpPeople(t.db());
    const common::Session session = fx::user();
    // Starts from a fine that would be accepted, so the one replaced field is the only ground for
    // the refusal.
    Fine f = fine("50");
    if (field == "site") f.site = value;
    if (field == "person") f.person = value;
    if (field == "amount") f.amount = value;
    if (field == "reason") f.reason = value;
    if (field == "date") f.date = value;
    if (field == "way") f.way = value;
    const common::SaveOutcome outcome = FineStore(t.db(), session).save(f);
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, field);
    // A refusal must come before anything is written, or leave nothing behind.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 罚款表").toInt(), 0);
    // A reason of exactly 100 characters passes.
    f = fine("50");
    f.reason = QString(100, u'因');
    QVERIFY(FineStore(t.db(), session).save(f).saved());
}

// A fine charges an employee whatever its way and level: one who is none
// is refused at the save; the person list offers only those the save takes
// (a site-less employee of another trade is not one of them); 大写 is the
// stored amount's, not the box's.
void FineStoreTest::chargesOnlyAnEmployee()
{
    TestDb t;
    setUpPeople(t.db());
    // 王五 has no site, like 李四, but another trade. He is therefore missing from the list for kTrade
    // and the only one in the list for 瓦工.
    fx::addEmployee(t.db(), "YG003", "王五", QString(), 0, QStringLiteral("瓦工"));
    const common::Session session = fx::user();
    FineStore store(t.db(), session);
    // At level 0 the fine would take effect at once and at level 1 it would wait. The refusal has
    // to be the same in both, and it holds for a cash fine too, which charges no debt.
    for (int level : {0, 1}) {
        fx::setFineLevel(t.db(), fx::kSite, level);
        const common::SaveOutcome outcome = store.save(fine("12.5", employees::kCashNow, QStringLiteral("路人")));
        QCOMPARE(outcome.refusal.message, employees::kNoSuchEmployee.arg(fx::kSite, fx::kTrade, "路人"));
        QCOMPARE(outcome.refusal.field, QStringLiteral("person"));
    }
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 罚款表").toInt(), 0);
    QCOMPARE(chosenNames(store.people(fx::kSite, fx::kTrade)), (QStringList{"张三", "李四"}));
    QCOMPARE(chosenNames(store.people(fx::kSite, QStringLiteral("瓦工"))), QStringList{"王五"});

    // The words sent in say ninety thousand while the amount is 50, so the stored 伍拾元整 can only
    // come from the amount. The site is still at level 1 from the loop, which shows that a waiting
    // fine gets its 大写 as well.
    Fine f = fine("50");
    f.capitals = QStringLiteral("玖万元整");
    const QString number = saved(store, f);
    QCOMPARE(t->scalar("SELECT 大写 FROM 罚款表 WHERE 编号 = ?", {number}).toString(), QStringLiteral("伍拾元整"));
}

// The ledger is read without the fine beside it: its 摘要 is all that tells
// which of two 张三 paid, whether the fine took effect at its save or at its
// pass. A name alone shared by no other stays plain.
void FineStoreTest::cashFineOfANamesakeNamesHimByNumber()
{
    TestDb t;
    setUpPeople(t.db());
    fx::addEmployee(t.db(), "YG003", "张三", fx::kSite);
    const common::Session session = fx::user();
    FineStore store(t.db(), session);
    Fine his = fine("100", employees::kCashNow);
    // With two employees called 张三 at the site, this number says which of them is meant.
    his.employee = QStringLiteral("YG003");
    const QString now = saved(store, his);
    fx::setFineLevel(t.db(), fx::kSite, 1);
    // The same fine is saved a second time, now waiting, so that its ledger row is written by the
    // review and not by the save.
    const QString passed = saved(store, his);
    const common::Session reviewer = fx::user(QStringLiteral("审核员"), QStringLiteral("9"));
    const common::WriteOutcome pass = FineStore(t.db(), reviewer).review(passed, 1, ReviewDecision::Pass, {});
    QVERIFY2(pass.refusal.message.isEmpty(), qPrintable(pass.refusal.message));
    Fine other = fine("40", employees::kCashNow, QStringLiteral("李四"));
    // Back to level 0 so that the fine of 李四 reaches the ledger at its save, without a review.
    fx::setFineLevel(t.db(), fx::kSite, 0);
    const QString plain = saved(store, other);

    // Both ways into the ledger must give the same text, with the number in brackets after the
    // shared name.
    for (const QString& number : {now, passed}) {
        const std::vector<common::FundFlowRow> ledger = common::ledgerRows(t.db(), number);
        QCOMPARE(int(ledger.size()), 1);
        QCOMPARE(ledger[0].memo, QStringLiteral("员工张三（YG003）罚款:100"));
    }
    QCOMPARE(common::ledgerRows(t.db(), plain).at(0).memo, QStringLiteral("员工李四罚款:40"));
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    QCOMPARE(fx::debtOf(t.db(), "YG003"), 0.0);
}

void FineStoreTest::failedSaveStoresNothing()
{
    TestDb t;
    setUpPeople(t.db());
    const common::Session session = fx::user();
    FineStore store(t.db(), session);
    // A cash fine at level 0 needs two writes, the fine and its ledger row. With the second one
    // blocked, the first has to be undone too. A fine from pay writes no ledger row and would not
    // show this.
    blockWrites(t.db(), "资金流水表", "INSERT");
    const common::SaveOutcome outcome = store.save(fine("12.5", employees::kCashNow));
    // Failed is kept apart from Refused: the entry was good, but the database could not store it.
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Failed);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 罚款表").toInt(), 0);
}

void FineStoreTest::staleScreenChangesNothing()
{
    TestDb t;
    setUpPeople(t.db());
    const common::Session session = fx::user();
    FineStore store(t.db(), session);
    const QString number = saved(store, fine("100"));
    Fine first = stored(store, number);
    // Two screens opened on the same fine, both holding the same version.
    Fine second = first;
    first.amount = "80";
    QVERIFY(store.save(first).saved());
    second.amount = "60";
    // The first save made this version outdated, so the 60 is turned down and the debt stays at
    // 80. If the last writer won, it would be 60.
    QCOMPARE(store.save(second).refusal.message, common::kStaleDocument);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 80.0);
}

void FineStoreTest::concurrentNumbersAreDistinct()
{
    TestDb t;
    setUpPeople(t.db());
    const common::Session session = fx::user();
    // One list for each workstation, picked by its index, so the workstations never append to the
    // same list.
    QStringList numbers[3];
    const QStringList failures = runWorkstations(t, 3, [&](Db& db, int index) {
        FineStore store(db, session);
        for (int i = 0; i < 4; ++i) {
            const common::SaveOutcome outcome = store.save(fine("1"));
            // QVERIFY would only leave the lambda here and let the run go on; the exception ends
            // this workstation's work with the refusal as its text.
            if (!outcome.saved())
                throw platform::DbError(outcome.refusal.message);
            numbers[index] << outcome.number;
        }
    });
    // QStringList(3) is a list of three empty strings, one for each workstation without a failure.
    QCOMPARE(failures, QStringList(3));
    const QStringList all = numbers[0] + numbers[1] + numbers[2];
    // Three workstations with four fines each make 12 numbers, and the set shrinks if two are
    // alike. Twelve fines of 1 must also add up to a debt of 12, so no charge may overwrite
    // another.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 12);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 12.0);
}

void FineStoreTest::reviewTransitions_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("steps");     // "pass1", "reject2", "undo1", "level 2" (the site's level changes)
    QTest::addColumn<QString>("refusal");       // of the last step; "" none
    QTest::addColumn<QStringList>("columns");   // 审核状态, 审核状态2, 状态, 级别
    QTest::addColumn<double>("debt");
    QTest::addColumn<int>("ledgerRows");
    const QString pay = employees::kFromPay;
    const QString cash = employees::kCashNow;
    // The state right after the save. An accepted undo must lead back to exactly this, with 级别
    // still the level the fine was saved under.
    const QStringList waiting1 = {"未审核", "未审核", "0", "1"};
    const QStringList waiting2 = {"未审核", "未审核", "0", "2"};
    QTest::newRow("1: pass") << 1 << pay << QStringList{"pass1"} << "" << QStringList{"通过", "未审核", "1", "1"} << 50.0 << 0;
    QTest::newRow("1: cash pass") << 1 << cash << QStringList{"pass1"} << "" << QStringList{"通过", "未审核", "1", "1"} << 0.0 << 1;
    QTest::newRow("1: reject") << 1 << pay << QStringList{"reject1"} << "" << QStringList{"未通过", "未审核", "0", "1"} << 0.0 << 0;
    QTest::newRow("1: pass, undo") << 1 << pay << QStringList{"pass1", "undo1"} << "" << waiting1 << 0.0 << 0;
    // The second undo finds nothing to undo. It is refused and must not lower the debt again,
    // below 0.
    QTest::newRow("1: pass, undo twice") << 1 << pay << QStringList{"pass1", "undo1", "undo1"} << review::kStateChangedRefusal
                                         << waiting1 << 0.0 << 0;
    QTest::newRow("1: cash pass, undo") << 1 << cash << QStringList{"pass1", "undo1"} << "" << waiting1 << 0.0 << 0;
    // The fine keeps its own level: the site has moved to 2 meanwhile, yet the undo goes back to a
    // fine waiting at level 1.
    QTest::newRow("1: pass, level now 2, undo") << 1 << pay << QStringList{"pass1", "level 2", "undo1"} << "" << waiting1 << 0.0 << 0;
    QTest::newRow("1: pass twice") << 1 << pay << QStringList{"pass1", "pass1"} << review::kStateChangedRefusal
                                   << QStringList{"通过", "未审核", "1", "1"} << 50.0 << 0;
    // A fine of level 1 has no second review, so deciding it is refused and changes nothing.
    QTest::newRow("1: second level") << 1 << pay << QStringList{"pass2"} << review::kStateChangedRefusal << waiting1 << 0.0 << 0;
    // The first of two passes is recorded but has no effect yet: 状态 stays 0 and nothing is
    // charged.
    QTest::newRow("2: pass first") << 2 << pay << QStringList{"pass1"} << "" << QStringList{"通过", "未审核", "0", "2"} << 0.0 << 0;
    QTest::newRow("2: pass both") << 2 << pay << QStringList{"pass1", "pass2"} << "" << QStringList{"通过", "通过", "1", "2"} << 50.0 << 0;
    QTest::newRow("2: cash pass both") << 2 << cash << QStringList{"pass1", "pass2"} << "" << QStringList{"通过", "通过", "1", "2"} << 0.0 << 1;
    // Rejecting at the second level overwrites the first level's pass as well, so both columns
    // read 未通过.
    QTest::newRow("2: reject second") << 2 << pay << QStringList{"pass1", "reject2"} << ""
                                      << QStringList{"未通过", "未通过", "0", "2"} << 0.0 << 0;
    QTest::newRow("2: undo first") << 2 << pay << QStringList{"pass1", "undo1"} << "" << waiting2 << 0.0 << 0;
    // Undoing the second level clears both levels, so the fine needs both passes again and the 50
    // is taken back.
    QTest::newRow("2: undo second") << 2 << pay << QStringList{"pass1", "pass2", "undo2"} << "" << waiting2 << 0.0 << 0;
    QTest::newRow("2: undo second, level now 1") << 2 << cash << QStringList{"pass1", "pass2", "level 1", "undo2"} << ""
                                                 << waiting2 << 0.0 << 0;
    // The first level cannot be undone beneath a standing second pass. The refusal leaves the fine
    // in effect with its debt of 50.
    QTest::newRow("2: undo first after second") << 2 << pay << QStringList{"pass1", "pass2", "undo1"}
                                                << FineStore::kSecondLevelPassed << QStringList{"通过", "通过", "1", "2"}
                                                << 50.0 << 0;
}

void FineStoreTest::reviewTransitions()
{
    QFETCH(int, level);
    QFETCH(QString, way);
    QFETCH(QStringList, steps);
    QFETCH(QString, refusal);
    QFETCH(QStringList, columns);
    QFETCH(double, debt);
    QFETCH(int, ledgerRows);
    TestDb t;
    setUpPeople(t.db());
    fx::setFineLevel(t.db(), fx::kSite, level);
    const common::Session session = fx::user();
    const common::Session reviewer = fx::user(QStringLiteral("审核员"), QStringLiteral("9"));
    // saved() takes a reference that a temporary store cannot bind to. The unique_ptr gives it an
    // object to refer to, which lives until the end of this statement.
    const QString number = saved(*std::make_unique<FineStore>(t.db(), session), fine("50", way));
    FineStore store(t.db(), reviewer);
    common::WriteOutcome last = common::WriteOutcome::done();
    for (const QString& step : steps) {
        // "level " has six characters, so mid(6) of "level 2" leaves "2". This step changes the
        // site and not the fine, and it leaves the last review outcome alone.
        if (step.startsWith("level ")) {
            fx::setFineLevel(t.db(), fx::kSite, step.mid(6).toInt());
            continue;
        }
        const ReviewDecision decision = step.startsWith("pass")     ? ReviewDecision::Pass
                                        : step.startsWith("reject") ? ReviewDecision::Reject
                                                                    : ReviewDecision::Undo;
        // The last character is the review level, so "reject2" is a rejection at level 2. Each
        // step overwrites the outcome before it; an earlier step that went wrong shows in the
        // columns instead.
        last = store.review(number, step.right(1).toInt(), decision, QStringLiteral("意见"));
    }
    QCOMPARE(last.refusal.message, refusal);
    QCOMPARE(reviewColumns(t.db(), number), columns);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), debt);
    QCOMPARE(fx::ledgerRowCount(t.db(), number), ledgerRows);
    // While the first pass stands, its reviewer must be on the row, and that is 审核员 and not the
    // maker.
    if (columns[0] == review::kPassed)
        QCOMPARE(t->scalar("SELECT 审核人 FROM 罚款表").toString(), QStringLiteral("审核员"));
}

// Two reviewers pass the same fine at the same moment: one pass counts,
// the other is told the state changed, and the debt rises once.
void FineStoreTest::doublePassAppliesOnce()
{
    TestDb t;
    setUpPeople(t.db());
    fx::setFineLevel(t.db(), fx::kSite, 1);
    const common::Session session = fx::user();
    const QString number = saved(*std::make_unique<FineStore>(t.db(), session), fine("50"));
    // Sized beforehand so that each workstation writes its own element and the list does not grow
    // while both are at work.
    QStringList refusals(2);
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        refusals[index] = FineStore(db, session).review(number, 1, ReviewDecision::Pass, {}).refusal.message;
    });
    QCOMPARE(failures, QStringList(2));
    // An empty message means the pass was accepted. Two accepted passes would charge 100.
    QCOMPARE(refusals.count(QString()), 1);
    QCOMPARE(refusals.count(review::kStateChangedRefusal), 1);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 50.0);
}

void FineStoreTest::rights_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("canChange");
    QTest::addColumn<bool>("canPrint");
    // Three users times five states make 15 rows.
    for (const char* who : {"maker", "other", "superuser"}) {
        const bool mine = QString::fromUtf8(who) != "other";
        // Changing asks who the user is and whether a pass stands: the maker and the superuser may
        // change a fine until its first pass. Printing asks only whether the fine is in effect.
        // After the first of two passes neither is allowed, not even to the superuser.
        QTest::addRow("%s, effective", who) << who << "effective" << mine << true;
        QTest::addRow("%s, waiting", who) << who << "waiting" << mine << false;
        QTest::addRow("%s, rejected", who) << who << "rejected" << mine << false;
        QTest::addRow("%s, first of two passed", who) << who << "first passed" << false << false;
        QTest::addRow("%s, passed", who) << who << "passed" << false << true;
    }
}

// What the slip offers is what the store then does.
void FineStoreTest::rights()
{
    QFETCH(QString, who);
    QFETCH(QString, state);
    QFETCH(bool, canChange);
    QFETCH(bool, canPrint);
    TestDb t;
    setUpPeople(t.db());
    const common::Session maker = fx::user();
    // "effective" needs level 0 and "first passed" needs 2, so that one pass leaves the fine half
    // way. The other states need 1, where a single decision settles the fine.
    const int level = state == "effective" ? 0 : state == "first passed" ? 2 : 1;
    fx::setFineLevel(t.db(), fx::kSite, level);
    const QString number = saved(*std::make_unique<FineStore>(t.db(), maker), fine("50"));
    const common::Session superuser = fx::superuser();
    FineStore reviewing(t.db(), superuser);
    if (state == "rejected")
        QVERIFY(reviewing.review(number, 1, ReviewDecision::Reject, {}).ok);
    if (state == "passed" || state == "first passed")
        QVERIFY(reviewing.review(number, 1, ReviewDecision::Pass, {}).ok);
    const common::Session session = who == "maker" ? maker : who == "other" ? fx::user("李四", "8") : superuser;
    FineStore store(t.db(), session);
    const employees::ShownFine shown = *store.shown(number);
    QCOMPARE(shown.canChange, canChange);
    QCOMPARE(shown.canPrint, canPrint);
    bool printed = true;
    // Only Refused counts as an answer; any other exception leaves the test and fails it.
    try {
        store.fillVoucherTable(number);
    } catch (const common::Refused&) {
        printed = false;
    }
    QCOMPARE(printed, canPrint);
    Fine edit = shown.fine;
    edit.amount = "60";
    QCOMPARE(store.save(edit).saved(), canChange);
    // The version is read again because an accepted save has just replaced it. With the version
    // from the first look, an allowed delete would be refused as stale.
    QCOMPARE(store.remove(number, store.shown(number)->fine.version).ok, canChange);
}

void FineStoreTest::voucherOnlyForEffectiveFine()
{
    TestDb t;
    setUpPeople(t.db());
    const common::Session session = fx::user();
    FineStore store(t.db(), session);
    const QString number = saved(store, fine("50"));
    const QString table = store.fillVoucherTable(number);
    // The store hands back the name of the table it filled. A table name cannot be bound as a
    // parameter, so it is put into the text of the query.
    QCOMPARE(t->scalar(QStringLiteral("SELECT 姓名 FROM %1").arg(table)).toString(), QStringLiteral("张三"));
    fx::setFineLevel(t.db(), fx::kSite, 1);
    const QString waiting = saved(store, fine("30"));
    QVERIFY_THROWS_EXCEPTION(common::Refused, store.fillVoucherTable(waiting));
}

void FineStoreTest::listKeepsUserScope()
{
    TestDb t;
    setUpPeople(t.db());
    fx::addEmployee(t.db(), "YG003", "王五", fx::kForeignSite);
    const common::Session user = fx::user();
    const common::Session superuser = fx::superuser();
    FineStore mine(t.db(), user);
    const QString own = saved(mine, fine("50"));
    Fine foreign = fine("20", employees::kFromPay, "王五");
    foreign.site = fx::kForeignSite;
    // Saved through a superuser's store, since the user's own store refuses this site.
    const QString other = saved(*std::make_unique<FineStore>(t.db(), superuser), foreign);
    QCOMPARE(mine.query({}).texts(0), QStringList{own});
    employees::FineQuery q;
    // Both ends of the period count: from and to are the fine's own day, and the fine is found.
    q.from = QDate(2024, 3, 1);
    q.to = QDate(2024, 3, 1);
    QCOMPARE(mine.query(q).texts(0), QStringList{own});
    // The period now starts a day after it ends, which gives an empty list and not an error.
    q.from = QDate(2024, 3, 2);
    QVERIFY(mine.query(q).isEmpty());
    QVERIFY(!other.isEmpty());
}

QUARROW_TEST(FineStoreTest)
#include "fine_store_test.moc"
