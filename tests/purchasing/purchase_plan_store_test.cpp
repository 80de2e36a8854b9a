/*
 * Exercises purchase plans from entry check through saving, review, receiving and merging, mostly
 * against a test database. A test that needs the database builds its own TestDb, opens stores over
 * it with a session from user(), acts through the store or review services, and then reads the
 * tables with plain SQL, so that what was stored is checked apart from what the store reports. The
 * helpers produce a valid two-line plan, and a test changes just the part it is about. The order
 * of steps inside a test matters: levels are set before the first save, and a plan is loaded
 * before the decision that overtakes it.
 */
#include "common/session.h"
#include "materials/bulk_receipt_store.h"
#include "materials/plan_receipts.h"
#include "purchasing/plan_queries.h"
#include "purchasing/plan_review_store.h"
#include "purchasing/purchase_plan_store.h"
#include "review/review_kinds.h"
#include "review/review_service.h"
#include "common/names.h"
#include "common/import_store.h"
#include "common/write_scope.h"

#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QSet>
#include <QTest>

using platform::Db;
using purchasing::PlanLine;
using purchasing::PurchasePlan;
using purchasing::PurchasePlanStore;
using Status = common::SaveOutcome::Status;

// QTest keeps the values of a data column as QVariant, so the plan type is registered for the
// "entered" column of entryCheck_data().
Q_DECLARE_METATYPE(PurchasePlan)

namespace {

// The one site that user() grants to a session. A save to another site is therefore out of scope,
// except for the superuser.
const QString kSite = QStringLiteral("一号工地");
const QString kMaker = QStringLiteral("张三");

// Builds the session a store or review service acts under. Users are told apart by name: kMaker
// gets id 7, and everyone else, the superuser included, shares id 8.
common::Session user(const QString& name)
{
    common::Session s;
    s.personId = name == kMaker ? QStringLiteral("7") : QStringLiteral("8");
    s.personName = name;
    s.sites = {kSite};
    // The same flag in all positions, so a refusal in these tests does not come from a difference
    // between the users' function lists.
    s.functionList = QString(200, u'1');
    return s;
}

// Inserts a row and does not replace one, so a test calls it once and changes the level later with
// UPDATE. Without a call the site has no level row, which saveByLevel() shows to count as level 0.
void setLevel(Db& db, int level)
{
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '采购计划', ?)"),
            {kSite, level});
}

// The amount is derived from quantity and price, so the line passes the amount check as it stands:
// the defaults give 10 × 4 = 40. A test that changes the quantity afterwards must change the
// amount too.
PlanLine line(const QString& name, const QString& spec, double quantity = 10, double price = 4)
{
    return {name, spec, QStringLiteral("吨"), quantity, price, quantity * price, QStringLiteral("钢材")};
}

// A valid new plan on each call: it sets no number, so saving it creates a plan instead of
// rewriting one.
PurchasePlan plan(const QString& category = purchasing::kBulk)
{
    PurchasePlan p;
    p.planName = QStringLiteral("三月计划");
    p.date = QDate(2024, 3, 15);
    p.maker = kMaker;
    p.site = kSite;
    p.category = category;
    p.lines = {line(QStringLiteral("钢筋"), QStringLiteral("Φ12")), line(QStringLiteral("水泥"), QStringLiteral("P.O42.5"))};
    return p;
}

const review::ReviewKind& planKind()
{
    return *review::findKind(names::review_kind::kPurchasePlan);
}

// Saves and returns the plan's number, or a null string if the save was refused or failed. It logs
// the message but does not fail the test, so a caller that depends on the save checks the result.
QString saved(PurchasePlanStore& store, const PurchasePlan& p)
{
    const common::SaveOutcome outcome = store.save(p);
    if (!outcome.saved())
        qWarning() << "save refused:" << outcome.refusal.message;
    return outcome.saved() ? outcome.number : QString();
}

// Packs the review row into one text for a single comparison: 未审核/未审核/0/1 is both decisions open,
// 状态 0 and 级别 1. A count other than one comes back as "N rows", so a missing or doubled row shows
// up as a mismatch; rights() expects "0 rows" after a delete.
QString reviewRow(Db& db, const QString& number)
{
    const platform::Rows rows = db.query(QStringLiteral("SELECT 审核状态, 审核状态2, 状态, 级别 FROM 采购计划审核表 "
                                                        "WHERE 计划编号 = ? ORDER BY 计划编号"),
                                         {number});
    if (rows.size() != 1)
        return QStringLiteral("%1 rows").arg(rows.size());
    // The two texts go into one arg() call, which replaces both at once, so a percent sign in the
    // first could not be taken for a place marker. The numbers then fill %3 and %4.
    return QStringLiteral("%1/%2/%3/%4").arg(rows.at(0, 0).toString(), rows.at(0, 1).toString()).arg(rows.at(0, 2).toInt()).arg(rows.at(0, 3).toInt());
}

// The table holds one row per plan line, all under the plan's 编号, so the row count is the number
// of lines. Zero means the plan is gone.
int lineCount(Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 采购计划表 WHERE 编号 = ?"), {number}).toInt();
}

// A receipt or direct delivery row that names a plan line.
void receive(Db& db, const char* table, const char* quantityColumn, const QString& plan, const QString& name,
             const QString& spec, double quantity, double amount, int state, const QString& site = kSite,
             const QString& number = QStringLiteral("X1"))
{
    // Table and column names cannot be bound as parameters, so they are spliced into the text; the
    // values are bound. The column differs by table: 总量 for bulk, 数量 for sundry. 状态 1 makes the
    // row effective, 0 leaves it waiting.
    db.exec(QStringLiteral("INSERT INTO %1(编号, 工地名称, 计划编号, 品名, 规格, %2, 金额, 状态) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(QString::fromUtf8(table), QString::fromUtf8(quantityColumn)),
            {number, site, plan, name, spec, quantity, amount, state});
}

} // namespace

// QTest runs a slot once per row of its _data partner, and once if it has none. The slots share no
// members, so they can run alone or in another order.
class PurchasePlanStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The message column is a fragment to look for in the refusal, and a row without one expects
    // the entry to be accepted. Line numbers count from 1; 0 means the refusal concerns the plan's
    // head and not a line.
    void entryCheck_data()
    {
        QTest::addColumn<PurchasePlan>("entered");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("lineNo");

        PurchasePlan p = plan();
        // Applies the change to a fresh valid plan, so a row has one fault and cannot inherit one
        // from the row before.
        const auto with = [](std::function<void(PurchasePlan&)> change) {
            PurchasePlan q = plan();
            change(q);
            return q;
        };
        // Two blanks, not an empty text: the site has to be trimmed before it is tested.
        QTest::newRow("no site") << with([](PurchasePlan& q) { q.site = QStringLiteral("  "); })
                                 << "项目或工地名称不能为空！" << "site" << 0;
        QTest::newRow("no category") << with([](PurchasePlan& q) { q.category.clear(); }) << "采购物资类别不能为空！"
                                     << "category" << 0;
        QTest::newRow("no date") << with([](PurchasePlan& q) { q.date = QDate(); }) << "入库日期不能为空！" << "date" << 0;
        // The year 1600 makes a valid QDate, so this row passes the test for a missing date and
        // reaches the range check.
        QTest::newRow("date beyond the columns") << with([](PurchasePlan& q) { q.date = QDate(1600, 1, 1); })
                                                 << "日期" << "date" << 0;
        QTest::newRow("first line empty") << with([](PurchasePlan& q) { q.lines.front().name = QStringLiteral(" "); })
                                          << QString(purchasing::kNoLines) << "lines" << 1;
        QTest::newRow("gap before a line")
            << with([](PurchasePlan& q) { q.lines.insert(q.lines.begin() + 1, PlanLine{}); })
            << QString(purchasing::kNoLines) << "lines" << 2;
        // This row and the next pin the limit from both sides: 101 characters are refused and 100
        // are accepted.
        QTest::newRow("remark of 101") << with([](PurchasePlan& q) { q.remark = QString(101, u'备'); })
                                       << "备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)" << "remark" << 0;
        QTest::newRow("remark of 100") << with([](PurchasePlan& q) { q.remark = QString(100, u'备'); }) << "" << "" << 0;
        QTest::newRow("pair repeated")
            << with([](PurchasePlan& q) { q.lines.push_back(line(QStringLiteral("水泥 "), QStringLiteral("P.O42.5"))); })
            << "材料‘水泥P.O42.5’重复,请检查!" << "lines" << 3;
        QTest::newRow("same name, other spec")
            << with([](PurchasePlan& q) { q.lines.push_back(line(QStringLiteral("水泥"), QStringLiteral("P.O32.5"))); })
            << "" << "" << 0;
        QTest::newRow("name too long") << with([](PurchasePlan& q) { q.lines.front().name = QString(17, u'钢'); })
                                       << "品名" << "lines" << 1;
        // 品名 and 规格 are a pair: joined, these two read alike.
        QTest::newRow("joined texts alike, pairs differ") << with([](PurchasePlan& q) {
            // Both lines join to 钉子50mm, so a comparison of the joined text would refuse this plan
            // as a repetition.
            q.lines = {line(QStringLiteral("钉子"), QStringLiteral("50mm")), line(QStringLiteral("钉子5"), QStringLiteral("0mm"))};
        }) << "" << "" << 0;
        // A control character is refused although the remark is far below its length limit.
        QTest::newRow("ESC in the remark") << with([](PurchasePlan& q) { q.remark = QStringLiteral("备") + QChar(0x1b) + QStringLiteral("注"); })
                                           << "备注" << "remark" << 0;
        QTest::newRow("broken Unicode in a spec")
            << with([](PurchasePlan& q) { q.lines[1].spec = QStringLiteral("P.O") + QChar(0xD800); }) << "规格" << "lines"
            << 2;
        // 4 × 2 = 8, which the message quotes beside the line number. The spec and unit are left
        // empty, and the refusal is still about the amount.
        QTest::newRow("amount is not quantity × price")
            << with([](PurchasePlan& q) { q.lines[1] = {QStringLiteral("水泥"), {}, {}, 4, 2, 1e9, {}}; })
            << "第2行金额与数量×单价（8）不符" << "lines" << 2;
        // 3 × 0.333 = 0.999, which is 1.00 in cents, so 1.01 is one cent too much.
        QTest::newRow("amount a cent off") << with([](PurchasePlan& q) {
            q.lines[0].quantity = 3, q.lines[0].price = 0.333, q.lines[0].amount = 1.01;
        }) << "金额" << "lines" << 1;
        // The same product with the amount 1 is accepted although 0.999 is not exactly 1: the
        // comparison is made in cents.
        QTest::newRow("amount as its cents show it") << with([](PurchasePlan& q) {
            q.lines[0].quantity = 3, q.lines[0].price = 0.333, q.lines[0].amount = 1;
        }) << "" << "" << 0;
    }

    // The checks stop at the first that fails, naming the field (and line).
    void entryCheck()
    {
        QFETCH(PurchasePlan, entered);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, lineNo);
        // The check is static and needs neither database nor session, so this test creates no
        // TestDb.
        const std::optional<common::Refusal> problem = PurchasePlanStore::checkEntry(entered);
        if (message.isEmpty()) {
            QVERIFY2(!problem, qPrintable(problem ? problem->message : QString()));
            return;
        }
        // Must come before the dereferences below: QVERIFY returns from the slot on failure, so an
        // empty optional is not read.
        QVERIFY(problem);
        // A fragment is enough, since some rows give only the field's label and not the full
        // message.
        QVERIFY2(problem->message.contains(message), qPrintable(problem->message));
        QCOMPARE(problem->field, field);
        QCOMPARE(problem->line, lineNo);
    }

    // The rows cover both ways a plan can reach a site, as a new plan and by moving a stored one,
    // so that neither path escapes the check.
    void writeScope_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("stored");      // a stored plan of his site, moved to the site below
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("new plan, his site") << kMaker << false << kSite << "";
        QTest::newRow("new plan, a site not his") << kMaker << false << "二号工地" << common::kSiteOutOfScope;
        QTest::newRow("stored plan moved to a site not his") << kMaker << true << "二号工地" << common::kSiteOutOfScope;
        // user() gives the superuser kSite alone, so this save succeeds by his rank and not by his
        // site list.
        QTest::newRow("superuser, any registered site") << common::Session::kSuperuserName << false << "二号工地" << "";
        // His rank lifts the scope check, but the name must still be a registered site.
        QTest::newRow("superuser, a name that is no site")
            << common::Session::kSuperuserName << false << "无此工地" << common::kUnknownSite;
    }

    // The site is checked where the plan is written, naming the site field;
    // a refused save writes nothing.
    void writeScope()
    {
        QFETCH(QString, who);
        QFETCH(bool, stored);
        QFETCH(QString, site);
        QFETCH(QString, refusal);
        TestDb t;
        // With the second site registered, the maker's refusal comes from his scope and not from
        // an unknown name. The superuser's row needs it to save at all.
        t->exec(QStringLiteral("INSERT INTO 工地名称 (工地编号, 工地名称) VALUES (2, '二号工地')"));
        const common::Session session = user(who);
        PurchasePlanStore store(t.db(), session);
        PurchasePlan p = plan();
        if (stored)
            p = *store.load(saved(store, plan()));
        p.site = site;
        // Counted after the optional first save, so the comparison below measures just the save
        // under test.
        const int before = t->scalar(QStringLiteral("SELECT COUNT(*) FROM 采购计划表")).toInt();
        const common::SaveOutcome outcome = store.save(p);
        if (refusal.isEmpty()) {
            QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
            return;
        }
        QCOMPARE(outcome.status, Status::Refused);
        QCOMPARE(outcome.refusal.message, refusal);
        QCOMPARE(outcome.refusal.field, QStringLiteral("site"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 采购计划表")).toInt(), before);
        // The total alone would miss a stored plan moved in place, since that leaves the number of
        // rows unchanged.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 采购计划表 WHERE 工地名称 = ?"), {site}).toInt(), 0);
    }

    // A plan waiting for its review does not print; once passed it does,
    // whatever the site's level is by then.
    void printsOnceEffective()
    {
        TestDb t;
        setLevel(t.db(), 1);
        const common::Session session = user(kMaker);
        PurchasePlanStore store(t.db(), session);
        const QString number = saved(store, plan());
        // Lowering the site's level must not release a plan already waiting. It was saved under
        // level 1 and still needs its pass, so canPrint stays false until then.
        t->exec(QStringLiteral("UPDATE 功能审核级别表 SET 审核级别 = 0"));
        QVERIFY(!store.display(*store.load(number)).canPrint);
        review::ReviewService(t.db(), user(QStringLiteral("王审"))).pass(planKind(), {number}, 1, {});
        QVERIFY(store.display(*store.load(number)).canPrint);
    }

    // The expected row is in the format of reviewRow(). At level 0 the plan gets 状态 1 at once,
    // while both decisions still read 未审核: effective does not imply that somebody passed it.
    void saveByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("row");
        // Here -1 tells the test to skip setLevel(), so the table has no row for the site.
        QTest::newRow("no level row: effective") << -1 << "未审核/未审核/1/0";
        QTest::newRow("level 0: effective") << 0 << "未审核/未审核/1/0";
        QTest::newRow("level 1: waiting") << 1 << "未审核/未审核/0/1";
        QTest::newRow("level 2: waiting") << 2 << "未审核/未审核/0/2";
    }

    // Lines up to the first free one, 序号 1..n, remark 无, one review row.
    void saveByLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, row);
        TestDb t;
        if (level >= 0)
            setLevel(t.db(), level);
        const common::Session session = user(kMaker);
        PurchasePlanStore store(t.db(), session);
        PurchasePlan p = plan();
        // A free line at the end is allowed and not stored: three lines go in and two rows are
        // expected below.
        p.lines.push_back(PlanLine{});
        const common::SaveOutcome outcome = store.save(p);
        QVERIFY(outcome.saved());
        // A missing level row is reported as 0, so -1 is raised to 0 for the comparison.
        QCOMPARE(outcome.level, std::max(level, 0));
        // The number carries the database server's date, not the plan's own date. On a server day
        // of 15 March 2024 it would start with JH240315.
        QVERIFY(outcome.number.startsWith(QStringLiteral("JH") + t->serverToday().toString(QStringLiteral("yyMMdd"))));
        QCOMPARE(reviewRow(t.db(), outcome.number), row);
        const platform::Rows rows = t->query(QStringLiteral("SELECT 序号, 品名, 备注, 计划人, 日期 FROM 采购计划表 "
                                                            "WHERE 编号 = ? ORDER BY 序号"),
                                             {outcome.number});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1, 0).toInt(), 2);
        QCOMPARE(rows.at(1, 1).toString(), QStringLiteral("水泥"));
        // plan() leaves the remark unset, and the store writes 无 in its place.
        QCOMPARE(rows.at(0, 2).toString(), QStringLiteral("无"));
        QCOMPARE(rows.at(0, 3).toString(), kMaker);
    }

    // A rejected plan saved again goes back to the first-level queue; a plan
    // saved at level 0 waits once the site's level was raised.
    void resaveRewritesReviewRow()
    {
        TestDb t;
        setLevel(t.db(), 1);
        const common::Session session = user(kMaker);
        PurchasePlanStore store(t.db(), session);
        const QString number = saved(store, plan());
        // A rejection marks the first decision 未通过 and leaves 状态 at 0, so the plan is not
        // effective and its maker may still change it.
        review::ReviewService(t.db(), session).reject(planKind(), {number}, 1, QStringLiteral("价格偏高"));
        QCOMPARE(reviewRow(t.db(), number), QStringLiteral("未通过/未审核/0/1"));

        std::optional<PurchasePlan> shown = store.load(number);
        QVERIFY(shown);
        QVERIFY(store.display(*shown).canChange);
        // Quantity and amount change together, 12 × 4 = 48; the old amount of 40 would fail the
        // entry check.
        shown->lines.front().quantity = 12;
        shown->lines.front().amount = 48;
        QVERIFY(store.save(*shown).saved());
        // The decision is cleared and there is still a single review row; a second one would make
        // reviewRow() answer "2 rows".
        QCOMPARE(reviewRow(t.db(), number), QStringLiteral("未审核/未审核/0/1"));
        QCOMPARE(lineCount(t.db(), number), 2);
    }

    // The maker decides who may change or delete the plan: a new plan is
    // the logged-in user's whatever the 计划人 box says; a plan saved again
    // by the superuser stays its maker's.
    void makerIsTheLoggedInUser()
    {
        TestDb t;
        const common::Session maker = user(kMaker);
        PurchasePlan typed = plan();
        typed.maker = QStringLiteral("李四");
        PurchasePlanStore store(t.db(), maker);
        const QString number = saved(store, typed);
        QVERIFY(!number.isEmpty());
        // DISTINCT over the plan's rows yields one name, so all its lines carry the same maker.
        QCOMPARE(t->query(QStringLiteral("SELECT DISTINCT 计划人 FROM 采购计划表 WHERE 编号 = ?"), {number}).texts(),
                 QStringList{kMaker});

        // Another user may not take it over by typing his name.
        const common::Session other = user(QStringLiteral("李四"));
        // Loading is open to another user; it is the save that is refused.
        std::optional<PurchasePlan> shown = PurchasePlanStore(t.db(), other).load(number);
        QVERIFY(shown);
        QCOMPARE(PurchasePlanStore(t.db(), other).save(*shown).refusal.message, purchasing::kNotPlanMaker);

        const common::Session velkan = user(common::Session::kSuperuserName);
        shown = PurchasePlanStore(t.db(), velkan).load(number);
        // Even a maker changed in the loaded plan is not written. Otherwise the superuser's
        // correction would take the plan away from its maker.
        shown->maker = common::Session::kSuperuserName;
        QVERIFY(PurchasePlanStore(t.db(), velkan).save(*shown).saved());
        QCOMPARE(t->query(QStringLiteral("SELECT DISTINCT 计划人 FROM 采购计划表 WHERE 编号 = ?"), {number}).texts(),
                 QStringList{kMaker});
    }

    // The decision column is applied between loading and saving, so the rights the user saw may no
    // longer hold when he writes.
    void rights_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("decision");   // made after the plan was shown
        QTest::addColumn<QString>("refusal");
        QTest::newRow("maker") << kMaker << "" << "";
        QTest::newRow("superuser") << common::Session::kSuperuserName << "" << "";
        QTest::newRow("another user") << "李四" << "" << QString(purchasing::kNotPlanMaker);
        // A pass freezes the plan even for its maker, while the rejection in the next row leaves
        // it open to him.
        QTest::newRow("passed after showing") << kMaker << "pass" << QString(review::kFrozenRefusal);
        QTest::newRow("rejected after showing") << kMaker << "reject" << "";
    }

    // Rights are read again under the plan's lock, for the save and the delete.
    void rights()
    {
        QFETCH(QString, who);
        QFETCH(QString, decision);
        QFETCH(QString, refusal);
        TestDb t;
        setLevel(t.db(), 1);
        const common::Session maker = user(kMaker);
        const QString number = [&] {
            PurchasePlanStore store(t.db(), maker);
            return saved(store, plan());
        }();
        const common::Session session = user(who);
        PurchasePlanStore store(t.db(), session);
        // Loaded before the decision on purpose: the save and the delete below work from this
        // older copy and its version.
        std::optional<PurchasePlan> shown = store.load(number);
        QVERIFY(shown);
        const common::Session reviewer = user(QStringLiteral("王审"));
        review::ReviewService reviews(t.db(), reviewer);
        if (decision == QStringLiteral("pass"))
            reviews.pass(planKind(), {number}, 1, {});
        else if (decision == QStringLiteral("reject"))
            reviews.reject(planKind(), {number}, 1, {});

        // The rejected row saves from the copy loaded earlier, so a review decision by itself does
        // not make that copy stale.
        const common::SaveOutcome save = store.save(*shown);
        // Tried whether or not the save went through. After a successful save the version in shown
        // is outdated and the delete must fail; after a refused one the delete must fail for the
        // same reason as the save.
        const common::WriteOutcome removal = store.remove(number, shown->version);
        if (refusal.isEmpty()) {
            QVERIFY2(save.saved(), qPrintable(save.refusal.message));
            QVERIFY2(!removal.ok, "the save changed the plan: its old version is stale");
            // The same delete succeeds with the version read afresh, which shows that the earlier
            // failure came from the version alone.
            const common::WriteOutcome again = store.remove(number, store.load(number)->version);
            QVERIFY2(again.ok, qPrintable(again.refusal.message));
            QCOMPARE(lineCount(t.db(), number), 0);
            // The review row goes with the lines, so no orphan is left under the deleted number.
            QCOMPARE(reviewRow(t.db(), number), QStringLiteral("0 rows"));
        } else {
            QCOMPARE(save.status, Status::Refused);
            QCOMPARE(save.refusal.message, refusal);
            QVERIFY(!removal.ok);
            QCOMPARE(removal.refusal.message, refusal);
            QCOMPARE(lineCount(t.db(), number), 2);
        }
    }

    // The four tables in which a document can name a plan. The plan under test is a bulk one, yet
    // a row in the sundry tables blocks its delete as well.
    void deleteRefusedWhileCited_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("bulk receipt") << "材料入库表" << "总量";
        QTest::newRow("bulk direct delivery") << "大材直进直出表" << "总量";
        QTest::newRow("sundry receipt") << "零星材料入库表" << "数量";
        QTest::newRow("sundry direct delivery") << "零星材料直进直出表" << "数量";
    }

    void deleteRefusedWhileCited()
    {
        QFETCH(QString, table);
        QFETCH(QString, quantity);
        TestDb t;
        const common::Session session = user(kMaker);
        PurchasePlanStore store(t.db(), session);
        const QString number = saved(store, plan());
        // 状态 0 is deliberate: a document still waiting for its own review is enough to keep the
        // plan.
        receive(t.db(), table.toUtf8().constData(), quantity.toUtf8().constData(), number, QStringLiteral("钢筋"),
                QStringLiteral("Φ12"), 1, 4, 0);
        // Uses the current version, so the refusal is about the citation and not about a stale
        // copy.
        const common::WriteOutcome removal = store.remove(number, store.load(number)->version);
        QVERIFY(!removal.ok);
        QCOMPARE(removal.refusal.message, purchasing::kCitedPlan);
        QCOMPARE(lineCount(t.db(), number), 2);
        QCOMPARE(reviewRow(t.db(), number), QStringLiteral("未审核/未审核/1/0"));
    }

    void effectiveWhileReceiptsStandOnIt_data()
    {
        QTest::addColumn<int>("level");        // the plan's; 0: re-saved once the site's level is 1
        QTest::addColumn<int>("received");     // 状态 of the receipts
        QTest::addColumn<QString>("refusal");
        // The refusal names both documents, the receipt and the direct delivery, joined by 、 in
        // one text.
        const QString standing = purchasing::kPlanReceivedRefusal.arg(QStringLiteral("RK001、ZJ001"));
        QTest::newRow("undone under effective receipts") << 1 << 1 << standing;
        QTest::newRow("second level undone under them") << 2 << 1 << standing;
        QTest::newRow("re-saved to wait for review under them") << 0 << 1 << standing;
        // Waiting receipts do not hold the plan. This is looser than the delete, which a waiting
        // document does block.
        QTest::newRow("undone under waiting receipts") << 1 << 0 << QString();
    }

    // What was received against a plan stands on it: the plan is not
    // undone, nor saved back into review, while effective receipts and
    // direct deliveries name it.
    void effectiveWhileReceiptsStandOnIt()
    {
        QFETCH(int, level);
        QFETCH(int, received);
        QFETCH(QString, refusal);
        TestDb t;
        setLevel(t.db(), level);
        const common::Session session = user(kMaker);
        PurchasePlanStore store(t.db(), session);
        const QString number = saved(store, plan());
        const common::Session reviewer = user(QStringLiteral("王审"));
        // A review store acts for one step, so a level 2 plan is passed by step 1 and then step 2.
        // At level 0 the loop does nothing, because the plan was effective when saved.
        for (int step = 1; step <= level; ++step)
            QVERIFY(purchasing::PlanReviewStore(t.db(), reviewer, purchasing::PlanReviewDocument::Plan, step).pass(number, {}).ok);
        receive(t.db(), "材料入库表", "总量", number, QStringLiteral("钢筋"), QStringLiteral("Φ12"), 1, 4, received, kSite,
                QStringLiteral("RK001"));
        receive(t.db(), "大材直进直出表", "总量", number, QStringLiteral("钢筋"), QStringLiteral("Φ12"), 1, 4, received, kSite,
                QStringLiteral("ZJ001"));
        const QString before = reviewRow(t.db(), number);
        QString outcome;
        // Two ways to take a plan out of force: re-saving it after the site's level rose from 0 to
        // 1, which would send it to wait, or undoing its last passed step.
        if (level == 0) {
            t->exec(QStringLiteral("UPDATE 功能审核级别表 SET 审核级别 = 1"));
            const common::SaveOutcome resaved = store.save(*store.load(number));
            outcome = resaved.saved() ? QString() : resaved.refusal.message;
        } else {
            const common::WriteOutcome undone =
                purchasing::PlanReviewStore(t.db(), reviewer, purchasing::PlanReviewDocument::Plan, level).undo(number);
            outcome = undone.ok ? QString() : undone.refusal.message;
        }
        QCOMPARE(outcome, refusal);
        // A refusal must leave the review row untouched. In the accepted case the row does change,
        // so it is not compared.
        if (!refusal.isEmpty())
            QCOMPARE(reviewRow(t.db(), number), before);
    }

    // The steps are searched for as words in the text, so "undo,reject" triggers both.
    void receiptPassedOnlyOnAnEffectivePlan_data()
    {
        QTest::addColumn<QString>("planSteps");   // what happens to the passed plan meanwhile
        QTest::addColumn<bool>("refused");
        QTest::newRow("plan in force") << "" << false;
        QTest::newRow("plan undone") << "undo" << true;
        QTest::newRow("plan undone and rejected") << "undo,reject" << true;
    }

    // A receipt waiting for its review against a plan in force (the only
    // plans its window offers) is passed only while the plan still is.
    void receiptPassedOnlyOnAnEffectivePlan()
    {
        QFETCH(QString, planSteps);
        QFETCH(bool, refused);
        TestDb t;
        setLevel(t.db(), 1);
        // Receipts get a review level of their own, so the receipt saved below waits instead of
        // taking effect at once.
        t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '大材入库', 1)"), {kSite});
        t->exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')"));
        t->exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) "
                               "VALUES (1, '大材', '钢筋', 'Φ12', '吨', 1, 0, 0, 0)"));
        common::Session maker = user(kMaker);
        // Matches the number of the store inserted above, which the receipt line names as its
        // destination.
        maker.stores = {1};
        PurchasePlanStore store(t.db(), maker);
        const QString number = saved(store, plan());
        const common::Session reviewer = user(QStringLiteral("王审"));
        purchasing::PlanReviewStore plans(t.db(), reviewer, purchasing::PlanReviewDocument::Plan, 1);
        // The plan is passed before the receipt is saved; what happens to it afterwards is what
        // the rows vary.
        QVERIFY(plans.pass(number, {}).ok);

        materials::BulkReceipt r;
        r.date = QDate(2024, 3, 20);
        r.site = kSite;
        r.supplier = QStringLiteral("宏达建材");
        r.paidFlag = QStringLiteral("未付");
        r.buyer = QStringLiteral("李四");
        r.planNumber = number;
        materials::BulkReceiptLine l;
        l.name = QStringLiteral("钢筋");
        l.spec = QStringLiteral("Φ12");
        l.unit = QStringLiteral("吨");
        l.quantity = 5;
        l.price = 4;
        l.amount = 20;
        l.storeName = QStringLiteral("一号库");
        r.lines = {l};
        materials::BulkReceiptStore receipts(t.db(), maker);
        const common::SaveOutcome receipt = receipts.save(r);
        QVERIFY2(receipt.saved(), qPrintable(receipt.refusal.message));

        // The undo comes first, so the rejection meets a plan that is waiting again and not one
        // already passed.
        if (planSteps.contains(QStringLiteral("undo")))
            QVERIFY(plans.undo(number).ok);
        if (planSteps.contains(QStringLiteral("reject")))
            QVERIFY(plans.reject(number, QStringLiteral("不买了")).ok);
        const common::WriteOutcome passed = materials::BulkReceiptStore(t.db(), reviewer).pass(receipt.number, {});
        // Both outcomes fit one comparison: a null text if the pass went through, otherwise the
        // refusal with the plan's number filled in.
        QCOMPARE(passed.ok ? QString() : passed.refusal.message,
                 refused ? materials::kPlanNotEffectiveRefusal.arg(number) : QString());
        // The stored state is read back too, so a refused pass must also have left the receipt
        // without effect.
        QCOMPARE(receipts.load(receipt.number)->state.effective, !refused);
    }

    // A line that a receipt cites stays in the plan; another may go.
    void citedLineStays()
    {
        TestDb t;
        const common::Session session = user(kMaker);
        PurchasePlanStore store(t.db(), session);
        const QString number = saved(store, plan());
        receive(t.db(), "材料入库表", "总量", number, QStringLiteral("钢筋"), QStringLiteral("Φ12"), 1, 4, 1);
        // A citation is looked up by plan number, 品名 and 规格; the receipt names 钢筋 Φ12, so 水泥
        // counts as free.
        QVERIFY(store.lineCited(number, QStringLiteral("钢筋"), QStringLiteral("Φ12")));
        QVERIFY(!store.lineCited(number, QStringLiteral("水泥"), QStringLiteral("P.O42.5")));

        PurchasePlan shown = *store.load(number);
        shown.lines.erase(shown.lines.begin());
        const common::SaveOutcome refused = store.save(shown);
        QCOMPARE(refused.status, Status::Refused);
        QCOMPARE(refused.refusal.message, purchasing::kCitedLine);
        QCOMPARE(lineCount(t.db(), number), 2);

        // Loaded again to get back the cited line erased from the copy above; the refused save
        // left both lines stored.
        shown = *store.load(number);
        shown.lines.pop_back();
        QVERIFY(store.save(shown).saved());
        QCOMPARE(lineCount(t.db(), number), 1);
    }

    // A failing write leaves the stored plan and its review row as they were.
    void failedSaveRollsBack()
    {
        TestDb t;
        const common::Session session = user(kMaker);
        PurchasePlanStore store(t.db(), session);
        const QString number = saved(store, plan());
        // Placed after the first save, which needs this insert itself. The second save then breaks
        // at the review row.
        blockWrites(t.db(), QStringLiteral("采购计划审核表"), QStringLiteral("INSERT"));
        PurchasePlan shown = *store.load(number);
        shown.lines.pop_back();
        // Failed is a database error, as opposed to Refused, which is a rule saying no. The new
        // copy has one line, so finding two below proves that the old rows came back.
        QCOMPARE(store.save(shown).status, Status::Failed);
        QCOMPARE(lineCount(t.db(), number), 2);
        QCOMPARE(reviewRow(t.db(), number), QStringLiteral("未审核/未审核/1/0"));
    }

    // Workstations saving new plans at once draw distinct numbers.
    void concurrentNumbersDistinct()
    {
        TestDb t;
        const common::Session session = user(kMaker);
        // Sized beforehand, so a workstation writes to its own slot by index and the list does not
        // grow while several run.
        QStringList numbers(6);
        const QStringList failures = runWorkstations(t, 6, [&](Db& db, int index) {
            PurchasePlanStore store(db, session);
            numbers[index] = saved(store, plan());
        });
        QCOMPARE(failures.join(QString()), QString());
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 6);
        // Needed beside the set size: one failed save leaves a null string, which still counts as
        // a distinct value and would let six pass.
        QVERIFY(!numbers.contains(QString()));
    }

    // Received: effective rows of both tables of the category with the plan's
    // number, 品名 and 规格; anything else is ignored.
    void receivedAgainstPlan()
    {
        TestDb t;
        const common::Session session = user(kMaker);
        PurchasePlanStore store(t.db(), session);
        const QString number = saved(store, plan());
        const QString steel = QStringLiteral("钢筋"), spec = QStringLiteral("Φ12");
        // This row and the next are the two that count for steel: 3 + 4 = 7 in quantity and 12 +
        // 20 = 32 in amount. The rows of 100 after them would show at once in the totals if one
        // slipped in.
        receive(t.db(), "材料入库表", "总量", number, steel, spec, 3, 12, 1);
        receive(t.db(), "大材直进直出表", "总量", number, steel, spec, 4, 20, 1);
        receive(t.db(), "材料入库表", "总量", number, steel, spec, 100, 1, 0);                   // not effective
        receive(t.db(), "材料入库表", "总量", number, steel, QStringLiteral("Φ14"), 100, 1, 1);  // another 规格
        receive(t.db(), "材料入库表", "总量", QStringLiteral("JH999"), steel, spec, 100, 1, 1);   // another plan
        receive(t.db(), "零星材料入库表", "数量", number, steel, spec, 100, 1, 1);               // another category
        receive(t.db(), "材料入库表", "总量", number, QStringLiteral("水泥"), QStringLiteral("P.O42.5"), 11, 44, 1);

        const std::vector<purchasing::PlanProgressLine> lines = purchasing::planProgress(t.db(), number, purchasing::kBulk);
        QCOMPARE(lines.size(), size_t(2));
        QCOMPARE(lines[0].received.quantity, 7.0);
        QCOMPARE(lines[0].received.amount, 32.0);
        // 10 planned less 7 received leaves 3. For cement it is 10 − 11 = −1: the outstanding
        // quantity is not cut off at zero, and below zero means over-delivered.
        QCOMPARE(lines[0].outstanding(), 3.0);
        QVERIFY(!lines[0].overDelivered());
        QCOMPARE(lines[1].outstanding(), -1.0);
        QVERIFY(lines[1].overDelivered());
        // The category chooses which receipt tables are read, so the bulk receipts vanish when the
        // same plan is asked for as machinery.
        QCOMPARE(purchasing::planProgress(t.db(), number, purchasing::kMachinery)[0].received.quantity, 0.0);
    }

    // Two plans of 10 × 4 = 40 and 20 × 5 = 100 merge into 30 at the plain
    // mean price 4.50 and 140.00; another unit stays its own line.
    void mergeExample()
    {
        // The mean is taken over the plans' prices, (4 + 5) / 2 = 4.50, and not weighted by
        // quantity, which would give about 4.67. The amount is the sum 40 + 100 and not 30 × 4.50
        // = 135.
        TestDb t;
        const common::Session session = user(kMaker);
        PurchasePlanStore store(t.db(), session);
        PurchasePlan first = plan();
        first.lines = {line(QStringLiteral("钢筋"), QStringLiteral("Φ12"), 10, 4)};
        PurchasePlan second = plan();
        second.lines = {line(QStringLiteral("钢筋"), QStringLiteral("Φ12"), 20, 5)};
        PurchasePlan third = plan();
        third.lines = {line(QStringLiteral("钢筋"), QStringLiteral("Φ12"), 2, 3)};
        third.lines.front().unit = QStringLiteral("根");
        for (const PurchasePlan& p : {first, second, third})
            QVERIFY(!saved(store, p).isEmpty());
        // Names no plan and has 状态 0, yet it counts in the merge, unlike in planProgress().
        receive(t.db(), "大材直进直出表", "总量", QString(), QStringLiteral("钢筋"), QStringLiteral("Φ12"), 5, 30, 0);

        // The blanks around the site show that it is trimmed before the plans are looked up.
        const std::vector<purchasing::MergedPlanLine> lines = purchasing::mergePlans(t.db(), QStringLiteral(" 一号工地 "), purchasing::kBulk);
        QCOMPARE(lines.size(), size_t(2));
        // The order of the merged lines is not relied on; they are told apart by unit.
        const purchasing::MergedPlanLine& tons = lines[1].unit == QStringLiteral("吨") ? lines[1] : lines[0];
        const purchasing::MergedPlanLine& bars = lines[1].unit == QStringLiteral("吨") ? lines[0] : lines[1];
        QCOMPARE(tons.quantity, 30.0);
        QCOMPARE(tons.price, 4.5);
        QCOMPARE(tons.amount, 140.0);
        QCOMPARE(bars.quantity, 2.0);
        // The comparison ignores the unit, plan and review state.
        QCOMPARE(tons.received.quantity, 5.0);
        // The same 5 appears on both lines, so received quantities must not be added up across
        // units.
        QCOMPARE(bars.received.quantity, 5.0);
        // 30 received in amount over 5 in quantity gives 6.
        QCOMPARE(tons.averageReceivedPrice(), 6.0);
    }

    // The budget import offers the site's budgets of the category in force only.
    void budgetImportTakesEffectiveBudgets()
    {
        TestDb t;
        for (const char* number : {"YS240301001", "YS240301002", "YS240301003"})
            t->exec(QStringLiteral("INSERT INTO 材料预算表(编号, 工地名称, 类别, 品名) VALUES (?, ?, '大材', '钢筋')"),
                    {QString::fromUtf8(number), kSite});
        // The first budget is effective, the second is waiting, and the third gets no review row
        // at all. A budget without a review row is not offered either.
        t->exec(QStringLiteral("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) VALUES "
                               "('YS240301001', '通过', '未审核', 1, 1), ('YS240301002', '未审核', '未审核', 0, 1)"));
        const QStringList numbers = common::ImportStore(t.db()).sourceNumbers(
            common::ImportMode::BudgetCategoryToPlan, kSite, purchasing::kBulk);
        QCOMPARE(numbers, QStringList{QStringLiteral("YS240301001")});
    }
};

// Registers the class with the test runner. The moc output is included below because a Q_OBJECT
// class declared in a .cpp file needs it in the same translation unit.
QUARROW_TEST(PurchasePlanStoreTest)
#include "purchase_plan_store_test.moc"
