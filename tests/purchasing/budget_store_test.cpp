/*
 * Exercises BudgetStore against a test database: saving, loading and removing budgets, the review
 * row that goes with each, the rights derived from it, and the print table. Most tests save a
 * budget through saveNew, move its review row with setReview where needed, and then look at what a
 * store of some session shows or refuses. A level for the site has to be set before the save,
 * because the review row is created then. A loaded budget carries a version, which a later save or
 * remove has to match. The last test saves from several workstations at once.
 */
#include "common/session.h"
#include "common/write_scope.h"
#include "purchasing/budget_store.h"

#include "register_grants.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QSet>
#include <QTest>

using purchasing::Budget;
using purchasing::BudgetLine;
using purchasing::BudgetStore;
using platform::Db;

namespace {

const QString kSite = QStringLiteral("一号工地");
const QString kMaker = QStringLiteral("张三");

// The session may work on kSite only, so a budget of another site is refused. Pass another id
// together with another name when a test needs a second user.
common::Session person(const QString& name, const QString& id = QStringLiteral("7"))
{
    common::Session s;
    s.personId = id;
    s.personName = name;
    s.sites = {kSite};
    s.functionList = registerGrants();
    return s;
}

// The amount is computed from the two texts, "10" and "5" giving "50", because save refuses a line
// whose amount does not fit. QString::number keeps six significant digits, so choose numbers whose
// product fits in them.
BudgetLine line(const QString& name, const QString& spec, const QString& quantity = QStringLiteral("10"),
                const QString& price = QStringLiteral("5"))
{
    return {QStringLiteral("大材"), QString(), name, spec, QStringLiteral("吨"), quantity, price,
            QString::number(quantity.toDouble() * price.toDouble())};
}

Budget budget(std::vector<BudgetLine> lines = {line(QStringLiteral("钢筋"), QStringLiteral("Φ12"))})
{
    Budget b;
    b.name = QStringLiteral("主体");
    b.date = QStringLiteral("2026-03-01");
    b.site = kSite;
    b.maker = kMaker;
    // Shorter lists are filled up to five lines and longer ones stay as they are. The "gap" case
    // needs this, as it writes to lines[3] of a budget with two materials. Empty lines at the end
    // are not stored.
    lines.resize(std::max<size_t>(lines.size(), 5));   // the empty grid rows below
    b.lines = std::move(lines);
    return b;
}

// Call it before saving: the save takes the level from this table into the review row. Without a
// row the level is 0.
void setLevel(Db& db, int level)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '材料预算', ?)"), {kSite, level});
}

// A refusal is only logged and the test goes on with the number in the outcome, so a test that
// depends on the save has to check that number or what was stored.
QString saveNew(Db& db, const common::Session& s, const Budget& b = budget())
{
    const common::SaveOutcome o = BudgetStore(db, s).save(b);
    if (!o.saved())
        qWarning() << o.refusal.message;
    return o.number;
}

// Writes the review result straight into the row, which must already exist from a save; otherwise
// the UPDATE changes nothing. Both reviewers are filled in at each level, so a test can tell which
// of the two the store picks.
void setReview(Db& db, const QString& number, int level, const QString& state1, const QString& state2, int effective)
{
    db.exec(QStringLiteral("UPDATE 采购计划审核表 SET 级别 = ?, 审核状态 = ?, 审核状态2 = ?, 状态 = ?, 审核人 = '李四', "
                           "审核日期 = '2026-03-02', 审核人2 = '王五' WHERE 计划编号 = ?"),
            {level, state1, state2, effective, number});
}

} // namespace

// Each test opens its own TestDb, so the COUNT(*) queries without a condition see only what that
// test saved.
class BudgetStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void displayFollowsReviewRow_data();
    void displayFollowsReviewRow();
    void withoutReviewRowShowsNotReviewed();
    void longBudgetKeepsEveryLine();
    void checksRefuseWithField_data();
    void checksRefuseWithField();
    void blankRemarkIsStoredAsNone();
    void levelDecidesReviewRow_data();
    void levelDecidesReviewRow();
    void rejectedResaveStartsAgain();
    void passedBudgetStays();
    void otherUserMayNotChange();
    void failedDeleteKeepsEverything();
    void staleScreenIsRefused();
    void printTableHoldsReviewColumns();
    void concurrentNumbersDiffer();
};

// In these rows printing follows the effective flag alone. The maker may change a budget until a
// review has passed it, and again once any review has rejected it.
void BudgetStoreTest::displayFollowsReviewRow_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("state1");
    QTest::addColumn<QString>("state2");
    QTest::addColumn<int>("effective");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("makerChanges");

    QTest::newRow("level 0") << 0 << "" << "" << 1 << "" << true << true;
    QTest::newRow("1 waiting") << 1 << "未审核" << "" << 0 << "未审核" << false << true;
    QTest::newRow("1 passed") << 1 << "通过" << "" << 1 << "通过" << true << false;
    QTest::newRow("1 rejected") << 1 << "未通过" << "" << 0 << "未通过" << false << true;
    // With both reviews open, the text already names the second level.
    QTest::newRow("2 waiting") << 2 << "未审核" << "未审核" << 0 << "二级审核未审核" << false << true;
    // The first pass locks the budget for its maker, although it is not yet effective and cannot
    // be printed.
    QTest::newRow("2 first passed") << 2 << "通过" << "未审核" << 0 << "一级审核通过" << false << false;
    QTest::newRow("2 first rejected") << 2 << "未通过" << "未审核" << 0 << "一级审核未通过" << false << true;
    QTest::newRow("2 both passed") << 2 << "通过" << "通过" << 1 << "二级审核通过" << true << false;
    // The first state still says 通过 here, so the right to change must look at the second state
    // too.
    QTest::newRow("2 second rejected") << 2 << "通过" << "未通过" << 0 << "二级审核未通过" << false << true;
    // An unknown level shows no text and ignores the passed state, but printing still needs the
    // effective flag.
    QTest::newRow("level 3 as 0") << 3 << "通过" << "" << 0 << "" << false << true;
}

// The review frame's text, 打印, and 删除/保存 for the maker, another user
// and the superuser.
void BudgetStoreTest::displayFollowsReviewRow()
{
    QFETCH(int, level);
    QFETCH(QString, state1);
    QFETCH(QString, state2);
    QFETCH(int, effective);
    QFETCH(QString, text);
    QFETCH(bool, print);
    QFETCH(bool, makerChanges);
    TestDb database;
    const QString number = saveNew(database.db(), person(kMaker));
    setReview(database.db(), number, level, state1, state2, effective);

    const auto shown = BudgetStore(database.db(), person(kMaker)).load(number);
    // load gives an empty result when there is nothing to show, so this check must precede the
    // dereferences.
    QVERIFY(shown);
    QCOMPARE(shown->review.stateText, text);
    QCOMPARE(shown->rights.canPrint, print);
    QCOMPARE(shown->rights.canChange, makerChanges);
    // The reviewer belongs to the level the text speaks of: "一级审核通过" names 李四, while "二级审核未审核"
    // names 王五.
    if (level == 1 || level == 2)
        QCOMPARE(shown->review.reviewer,
                 QString::fromUtf8((level == 2 && text.startsWith(u"二级")) ? "王五" : "李四"));
    // Another user may not change the budget in any of the states.
    QCOMPARE(BudgetStore(database.db(), person(QStringLiteral("赵六"), "8")).load(number)->rights.canChange, false);
    // The superuser gets the maker's rights and no more: a passed budget is closed to him as well.
    QCOMPARE(BudgetStore(database.db(), person(common::Session::kSuperuserName, "1")).load(number)->rights.canChange,
             makerChanges);
}

// A missing review row must count as waiting, not as level 0: the budget stays open for its maker
// but cannot be printed.
void BudgetStoreTest::withoutReviewRowShowsNotReviewed()
{
    TestDb database;
    const QString number = saveNew(database.db(), person(kMaker));
    database->exec(QStringLiteral("DELETE FROM 采购计划审核表"));
    const auto shown = BudgetStore(database.db(), person(kMaker)).load(number);
    QCOMPARE(shown->review.stateText, QStringLiteral("未审核"));
    QVERIFY(!shown->rights.canPrint);
    QVERIFY(shown->rights.canChange);
}

void BudgetStoreTest::longBudgetKeepsEveryLine()
{
    TestDb database;
    std::vector<BudgetLine> lines;
    for (int i = 1; i <= 250; ++i)
        lines.push_back(line(QStringLiteral("钢筋%1").arg(i), QStringLiteral("Φ12"), QString::number(i)));
    // A line without spec, unit and numbers is valid; its empty fields are filled with defaults,
    // as checked below.
    lines.push_back({QStringLiteral("零星材料"), QString(), QStringLiteral("钉子"), QString(), QString(), "", "", ""});
    const QString number = saveNew(database.db(), person(kMaker), budget(lines));
    QVERIFY(number.startsWith(u"YS"));
    const auto shown = BudgetStore(database.db(), person(kMaker)).load(number);
    QCOMPARE(int(shown->budget.lines.size()), 251);
    QCOMPARE(shown->budget.lines[249].name, QStringLiteral("钢筋250"));
    QCOMPARE(shown->budget.lines[249].quantity, QStringLiteral("250"));
    // No 规格 and 单位 show "无", empty numbers 0.
    QCOMPARE(shown->budget.lines[250].spec, QStringLiteral("无"));
    QCOMPARE(shown->budget.lines[250].price, QStringLiteral("0"));
}

// An empty field means the save must succeed. An empty message with a field means it must be
// refused, but the wording is left open. Line numbers count from 1, and 0 means the refusal
// concerns no line.
void BudgetStoreTest::checksRefuseWithField_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("lineNumber");

    QTest::newRow("no site") << "site" << "项目或工地名称不能为空！" << "site" << 0;
    QTest::newRow("no date") << "date" << "预算日期不能为空！" << "date" << 0;
    QTest::newRow("bad date") << "baddate" << "日期格式输入不正确，正确格式\r\n应为( ####-##-##)。" << "date" << 0;
    QTest::newRow("first line empty") << "firstempty" << "预算明细必须顺序填写不能空行或隔行填写！" << "lines" << 1;
    QTest::newRow("gap") << "gap" << "预算明细必须顺序填写不能空行或隔行填写！" << "lines" << 4;
    // The second name has a trailing space, so names are trimmed before they are compared, and the
    // message shows the trimmed form.
    QTest::newRow("same pair") << "duplicate" << "材料‘钢筋Φ12’重复,请检查!" << "lines" << 2;
    // AB + C and A + BC both join to ABC. They are different materials, so name and spec must be
    // compared separately.
    QTest::newRow("split differs") << "split" << "" << "" << 0;
    // ab / c and AB / C count as two materials; the comparison keeps letter case.
    QTest::newRow("letter case") << "case" << "" << "" << 0;
    // 99 characters and a final space make exactly 100. The next row has 100 and a space, and is
    // refused: the length is taken before trimming.
    QTest::newRow("remark 100") << "remark100" << "" << "" << 0;
    QTest::newRow("remark 101") << "remark101" << "备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)" << "remark" << 0;
    QTest::newRow("slashed date") << "slashdate" << "" << "" << 0;
    QTest::newRow("long name") << "longname" << "" << "lines" << 1;
    // 4 × 2 = 8 is the amount the message offers against the one entered.
    QTest::newRow("amount not quantity × price") << "amount" << "第2行预算金额与数量×单价（8）不符，请检查！" << "lines" << 2;
    QTest::newRow("ESC in a name") << "escape" << "" << "lines" << 1;
    QTest::newRow("NUL in the remark") << "nul" << "" << "remark" << 0;
    QTest::newRow("site not his") << "othersite" << QString(common::kSiteOutOfScope) << "site" << 0;
}

void BudgetStoreTest::checksRefuseWithField()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(int, lineNumber);
    TestDb database;
    // Two valid lines to start from, so that each change below breaks one rule only and the
    // refusal can be tied to it.
    Budget b = budget({line(QStringLiteral("钢筋"), QStringLiteral("Φ12")), line(QStringLiteral("砂"), QStringLiteral("中砂"))});
    if (change == "site")
        b.site = QStringLiteral("  ");
    else if (change == "date")
        b.date.clear();
    else if (change == "baddate")
        b.date = QStringLiteral("2026-13-45");
    else if (change == "slashdate")
        b.date = QStringLiteral("2016/2/1");
    else if (change == "firstempty")
        b.lines[0] = {};
    else if (change == "gap")
        b.lines[3] = line(QStringLiteral("水泥"), QStringLiteral("P42.5"));
    else if (change == "duplicate")
        b.lines[1] = line(QStringLiteral("钢筋 "), QStringLiteral("Φ12"));
    else if (change == "split")
        b.lines = budget({line(QStringLiteral("AB"), QStringLiteral("C")), line(QStringLiteral("A"), QStringLiteral("BC"))}).lines;
    else if (change == "case")
        b.lines = budget({line(QStringLiteral("ab"), QStringLiteral("c")), line(QStringLiteral("AB"), QStringLiteral("C"))}).lines;
    else if (change == "remark100")
        b.remark = QString(99, u'注') + u' ';
    else if (change == "remark101")
        b.remark = QString(100, u'注') + u' ';
    else if (change == "longname")
        b.lines[0].name = QString(81, u'钢');
    else if (change == "amount")
        b.lines[1] = {QStringLiteral("大材"), {}, QStringLiteral("砂"), {}, {}, QStringLiteral("4"), QStringLiteral("2"),
                      QStringLiteral("1000000000")};
    else if (change == "escape")
        b.lines[0].name = QStringLiteral("钢") + QChar(0x1b) + QStringLiteral("筋");
    else if (change == "nul")
        b.remark = QStringLiteral("备") + QChar(0) + QStringLiteral("注");
    else if (change == "othersite")
        b.site = QStringLiteral("二号工地");

    const common::SaveOutcome o = BudgetStore(database.db(), person(kMaker)).save(b);
    // The cases that must save end here; those after the return expect a refusal.
    if (field.isEmpty()) {
        QVERIFY2(o.saved(), qPrintable(o.refusal.message));
        if (change == "slashdate")
            QCOMPARE(database->scalar(QStringLiteral("SELECT MIN(日期) FROM 材料预算表")).toDate(), QDate(2016, 2, 1));
        return;
    }
    QVERIFY(!o.saved());
    if (!message.isEmpty())
        QCOMPARE(o.refusal.message, message);
    QCOMPARE(o.refusal.field, field);
    QCOMPARE(o.refusal.line, lineNumber);
    // A refused save must leave no line behind, not even the valid ones before the faulty line.
    QCOMPARE(database->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料预算表")).toInt(), 0);
}

void BudgetStoreTest::blankRemarkIsStoredAsNone()
{
    TestDb database;
    // A price of 0 is accepted, as the amount 1.2 × 0 = 0 agrees with it.
    Budget b = budget({line(QStringLiteral("钢筋"), QStringLiteral("Φ12"), QStringLiteral("1.2"), QStringLiteral("0"))});
    b.remark = QStringLiteral("   ");
    saveNew(database.db(), person(kMaker), b);
    const platform::Rows rows = database->query(QStringLiteral("SELECT 备注, 预算数量, 预算单价, 预算人 FROM 材料预算表"));
    QCOMPARE(rows.at(0, 0).toString(), QStringLiteral("无"));
    QCOMPARE(rows.at(0, 1).toDouble(), 1.2);
    QCOMPARE(rows.at(0, 2).toDouble(), 0.0);
    QCOMPARE(rows.at(0, 3).toString(), kMaker);
}

// Level −1 stands for no row in the level table. Where there is nothing to review, the budget is
// effective at once.
void BudgetStoreTest::levelDecidesReviewRow_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("effective");
    QTest::newRow("no row") << -1 << 1;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("2") << 2 << 0;
}

void BudgetStoreTest::levelDecidesReviewRow()
{
    QFETCH(int, level);
    QFETCH(int, effective);
    TestDb database;
    if (level >= 0)
        setLevel(database.db(), level);
    const common::SaveOutcome o = BudgetStore(database.db(), person(kMaker)).save(budget());
    QVERIFY(o.saved());
    // For −1 the expected level is max(−1, 0) = 0, so a site without a setting behaves like one
    // set to 0.
    QCOMPARE(o.level, std::max(level, 0));
    const platform::Rows row =
        database->query(QStringLiteral("SELECT 状态, 级别 FROM 采购计划审核表 WHERE 计划编号 = ?"), {o.number});
    // There is one review row at each level, 0 included; the display and the rights are read from
    // it.
    QCOMPARE(row.size(), 1);
    QCOMPARE(row.at(0, 0).toInt(), effective);
    QCOMPARE(row.at(0, 1).toInt(), std::max(level, 0));
}

void BudgetStoreTest::rejectedResaveStartsAgain()
{
    TestDb database;
    setLevel(database.db(), 1);
    const QString number = saveNew(database.db(), person(kMaker));
    setReview(database.db(), number, 1, QStringLiteral("未通过"), QString(), 0);
    const common::Session storeSession = person(kMaker);
    BudgetStore store(database.db(), storeSession);
    auto shown = store.load(number);
    shown->budget.lines[0].quantity = QStringLiteral("20");
    // Has to change together with the quantity, 20 × 5 = 100; with the old amount the save would
    // be refused for the mismatch.
    shown->budget.lines[0].amount = QStringLiteral("100");
    const common::SaveOutcome o = store.save(shown->budget);
    QVERIFY2(o.saved(), qPrintable(o.refusal.message));
    // The loaded budget carries its number, so saving it replaces the budget instead of creating a
    // second one.
    QCOMPARE(o.number, number);
    const auto again = store.load(number);
    QCOMPARE(again->review.stateText, QStringLiteral("未审核"));
    QCOMPARE(again->budget.lines[0].quantity, QStringLiteral("20"));
    // The rejected row was reset, not joined by a new one.
    QCOMPARE(database->scalar(QStringLiteral("SELECT COUNT(*) FROM 采购计划审核表")).toInt(), 1);
}

void BudgetStoreTest::passedBudgetStays()
{
    TestDb database;
    setLevel(database.db(), 2);
    const QString number = saveNew(database.db(), person(kMaker));
    // The superuser is used so that the refusals below can only come from the review and not from
    // the rule about the maker.
    const common::Session storeSession = person(common::Session::kSuperuserName, "1");
    BudgetStore store(database.db(), storeSession);
    // Loaded while the review was still open. The pass comes afterwards, so save and remove must
    // look at the stored state, not at what the screen last showed.
    const auto shown = store.load(number);
    setReview(database.db(), number, 2, QStringLiteral("通过"), QStringLiteral("未审核"), 0);
    QVERIFY(!store.save(shown->budget).saved());
    QVERIFY(!store.remove(number, shown->budget.version).ok);
    QCOMPARE(database->scalar(QStringLiteral("SELECT 审核状态 FROM 采购计划审核表")).toString(), QStringLiteral("通过"));
    QCOMPARE(database->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料预算表")).toInt(), 1);
}

void BudgetStoreTest::otherUserMayNotChange()
{
    TestDb database;
    const QString number = saveNew(database.db(), person(kMaker));
    const common::Session otherSession = person(QStringLiteral("赵六"), "8");
    BudgetStore other(database.db(), otherSession);
    const auto shown = other.load(number);
    // The number and version are the right ones, so only the user can be the reason for these two
    // refusals.
    QVERIFY(!other.save(shown->budget).saved());
    QVERIFY(!other.remove(number, shown->budget.version).ok);
    // The superuser keeps the maker.
    const common::Session superuserSession = person(common::Session::kSuperuserName, "1");
    BudgetStore superuser(database.db(), superuserSession);
    QVERIFY(superuser.save(shown->budget).saved());
    QCOMPARE(superuser.load(number)->budget.maker, kMaker);
    // The save above made the shown version stale, so the current one is loaded again for the
    // removal.
    QVERIFY(superuser.remove(number, superuser.load(number)->budget.version).ok);
    // Removing the budget takes its review row along.
    QCOMPARE(database->scalar(QStringLiteral("SELECT COUNT(*) FROM 采购计划审核表")).toInt(), 0);
}

void BudgetStoreTest::failedDeleteKeepsEverything()
{
    TestDb database;
    const QString number = saveNew(database.db(), person(kMaker));
    const common::Session storeSession = person(kMaker);
    BudgetStore store(database.db(), storeSession);
    // Read before the block is set, so that the removal fails at the DELETE and not for a wrong
    // version.
    const QString version = store.load(number)->budget.version;
    blockWrites(database.db(), QStringLiteral("材料预算表"), QStringLiteral("DELETE"));
    QVERIFY(!store.remove(number, version).ok);
    // The review row must survive as well: both deletions succeed together or neither does, in
    // whichever order they run.
    QCOMPARE(database->scalar(QStringLiteral("SELECT COUNT(*) FROM 采购计划审核表")).toInt(), 1);
    QCOMPARE(database->scalar(QStringLiteral("SELECT COUNT(*) FROM 材料预算表")).toInt(), 1);
}

// Both screens belong to the same user and hold the same version. The first save wins; the other
// must be refused, or it would silently overwrite the new name.
void BudgetStoreTest::staleScreenIsRefused()
{
    TestDb database;
    const QString number = saveNew(database.db(), person(kMaker));
    const common::Session storeSession = person(kMaker);
    BudgetStore store(database.db(), storeSession);
    const auto first = store.load(number);
    auto second = store.load(number);
    second->budget.name = QStringLiteral("改过");
    QVERIFY(store.save(second->budget).saved());
    QVERIFY(!store.save(first->budget).saved());
    QCOMPARE(store.load(number)->budget.name, QStringLiteral("改过"));
}

void BudgetStoreTest::printTableHoldsReviewColumns()
{
    TestDb database;
    const common::Session s = person(kMaker);
    const QString number = saveNew(database.db(), s);
    BudgetStore store(database.db(), s);
    // With true the table also gets the review columns. The site has no level, so the state is
    // empty.
    QVERIFY(store.fillPrintTable(number, true));
    const platform::Rows rows =
        database->query(QStringLiteral("SELECT 编号, 品名, 审核状态 FROM ") + s.userTempTable());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0, 0).toString(), number);
    QCOMPARE(rows.at(0, 2).toString(), QString());
    // The second call for the same session must rebuild the table: with false its columns are just
    // those of the budget table, and none of the review columns may be left over.
    QVERIFY(store.fillPrintTable(number, false));
    QCOMPARE(database->query(QStringLiteral("SELECT * FROM ") + s.userTempTable()).columnCount(),
             database->query(QStringLiteral("SELECT * FROM 材料预算表")).columnCount());
}

void BudgetStoreTest::concurrentNumbersDiffer()
{
    // The test needs connections that really write at the same time, so it is skipped on the other
    // backend.
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations need the server");
    TestDb database;
    QStringList numbers;
    QMutex mutex;
    // Four workstations with three saves each give 12 numbers. Each one works on the Db handed to
    // it and under its own person id, 10 to 13.
    const QStringList failures = runWorkstations(database, 4, [&](Db& db, int index) {
        for (int i = 0; i < 3; ++i) {
            const QString number = saveNew(db, person(kMaker, QString::number(10 + index)));
            // Taken after the save: the lock guards only the shared list, and holding it earlier
            // would line up the very saves that are meant to collide.
            QMutexLocker lock(&mutex);
            numbers << number;
        }
    });
    QCOMPARE(failures.join(QString()), QString());
    QCOMPARE(numbers.size(), 12);
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 12);
    // Needed beside the set size: one refused save could add a single empty number and still leave
    // 12 different entries.
    QVERIFY(!numbers.contains(QString()));
}

QUARROW_TEST(BudgetStoreTest)
#include "budget_store_test.moc"
