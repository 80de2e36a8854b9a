/*
 * Deletes building sites through the cascade and checks that the rows, user site lists and
 * contract files of one site go together or stay together. The helpers fill every table that
 * carries a site for one or two sites, and rowsOfSite turns the result into a list of
 * "table=count" texts that is compared before and after. Failures are forced with a database
 * trigger that refuses deletes for one site. The last test uses its own small set of loans,
 * repayments and settlements, where a deletion must be refused if it would split an employee from
 * his documents.
 */
#include "admin/site_cascade.h"
#include "common/session.h"
#include "test_db.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using admin::CascadeStep;
using admin::SiteMatch;

namespace {

// Holds both kinds of quotes, so a statement that pasted the name in unescaped would break on it.
const QString kSite = QStringLiteral("张三's \"工地\"");
const QString kOther = QStringLiteral("另一工地");

// The user who deletes sites: he holds 工地参数设置.
common::Session siteManager()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("李四");
    // Permissions go by position: a 1 in the first place grants function 1, and the list ends
    // there, so this user holds nothing else.
    s.functionList = QStringLiteral("1");
    return s;
}

// Tables of the shared schema that carry a site, with a key column that
// must be filled.
struct Holder {
    const char* table;
    const char* siteColumn;
    const char* keyColumn;
};
// The site column is not the same everywhere: 合同表 calls it 工程名称. The key column is filled with the
// prefix and "1", so the sites' rows can be told apart.
const Holder kHolders[] = {
    {"工资表", "工地名称", "工资编号"},     {"供应商帐目明细", "工地名称", "工资编号"},
    {"合同表", "工程名称", "编号"},         {"采购计划表", "工地名称", "编号"},
    {"借款表", "工地名称", "编号"},         {"还款表", "工地名称", "编号"},
    {"罚款表", "工地名称", "编号"},         {"供销合同表", "工地名称", "编号"},
    {"材料预算表", "工地名称", "编号"},     {"员工表", "工地名称", "编号"},
    {"员工工资结算表", "工地名称", "编号"},
};
// Stand-ins for the sub-documents whose tables later schemas bring: rows
// that reach the site only through a contract, purchase contract or plan.
const char* const kSubTables[] = {"测试合同子表", "测试供销子表", "测试计划子表"};

// Rows of one site in every holder table, its units, pickers and stages,
// and one sub-document row per stand-in. Keys start with `prefix`.
void addSiteRows(platform::Db& db, const QString& site, int number, const QString& prefix)
{
    // The site is entered under its number as well as its name, because the units, pickers and
    // stages below refer to the number and the holder tables to the name.
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (?, ?)", {number, site});
    for (const Holder& h : kHolders)
        db.exec(QStringLiteral("INSERT INTO %1(%2, %3) VALUES (?, ?)").arg(h.table, h.keyColumn, h.siteColumn),
                {prefix + "1", site});
    db.exec("INSERT INTO 承包商(工地编号, 承包商编号, 承包商名称) VALUES (?, 1, '班组')", {number});
    db.exec("INSERT INTO 提货人(工地编号, 承包商编号, 提货人编号, 提货人姓名) VALUES (?, 1, 1, '李四')", {number});
    db.exec("INSERT INTO 工程进度表(工地编号, 进度编号, 进度标志) VALUES (?, 1, '基础')", {number});
    // The key equals that of the contract, purchase contract and plan added above, for example
    // "A1". That shared key is the one link from these rows to the site.
    for (const char* sub : kSubTables)
        db.exec(QStringLiteral("INSERT INTO %1(编号) VALUES (?)").arg(sub), {prefix + "1"});
}

void createSubTables(platform::Db& db)
{
    for (const char* sub : kSubTables)
        db.exec(QStringLiteral("CREATE TABLE %1 (编号 VARCHAR(20))").arg(sub));
}

std::vector<CascadeStep> stepsWithSubTables()
{
    // The sub-document steps are put before the real ones. They find their rows through the parent
    // documents, so they have to run while those parents still exist.
    std::vector<CascadeStep> steps = {
        {"测试合同子表", "编号", SiteMatch::ContractOfSite},
        {"测试供销子表", "编号", SiteMatch::PurchaseContractOfSite},
        {"测试计划子表", "编号", SiteMatch::PlanOfSite},
    };
    const auto& real = admin::siteCascadeSteps();
    steps.insert(steps.end(), real.begin(), real.end());
    return steps;
}

// How many rows each table holds for the site: "table=count", in a fixed order.
QStringList rowsOfSite(platform::Db& db, const QString& site, int number, const QString& prefix)
{
    // Three ways of finding the rows follow: by site name, by site number, and by document key for
    // the tables that have no site column.
    QStringList out;
    for (const Holder& h : kHolders)
        out << QStringLiteral("%1=%2").arg(h.table).arg(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(h.table, h.siteColumn), {site})
                .toInt());
    for (const char* t : {"工地名称", "承包商", "提货人", "工程进度表"})
        out << QStringLiteral("%1=%2").arg(t).arg(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 工地编号 = ?").arg(t), {number}).toInt());
    for (const char* sub : kSubTables)
        out << QStringLiteral("%1=%2").arg(sub).arg(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 编号 = ?").arg(sub), {prefix + "1"}).toInt());
    return out;
}

QStringList allCounts(const QStringList& rows, int count)
{
    // Keeps the text before the "=" and puts the given count after it: "工资表=1" with count 0
    // becomes "工资表=0". This gives the expected list without repeating the table names.
    QStringList out;
    for (const QString& row : rows)
        out << row.section(u'=', 0, 0) + u'=' + QString::number(count);
    return out;
}

void addUser(platform::Db& db, const QString& id, const QString& gdList)
{
    db.exec("INSERT INTO 用户表(PersonID, PersonName, GdList) VALUES (?, ?, ?)", {id, "用户" + id, gdList});
}

QString gdListOf(platform::Db& db, const QString& id)
{
    return db.scalar("SELECT GdList FROM 用户表 WHERE PersonID = ?", {id}).toString();
}

// Makes every delete of the table's rows of `site` fail, as a lost
// connection or a refusing server would half-way through the cascade.
void blockDeletes(platform::Db& db, const QString& table, const QString& name)
{
    // The name goes into the text of a trigger, where it cannot be bound, so single quotes are
    // doubled: 张三's becomes 张三''s.
    const QString site = QString(name).replace(u'\'', QStringLiteral("''"));
    // Both triggers test OLD.工地名称, so the table must have a column of that name; 合同表 would not do.
    // The condition lets deletes for other sites pass.
    if (db.backend() == platform::Backend::SQLite) {
        db.exec(QStringLiteral("CREATE TRIGGER block_delete BEFORE DELETE ON %1 WHEN OLD.工地名称 = '%2' "
                               "BEGIN SELECT RAISE(ABORT, 'blocked'); END")
                    .arg(table, site));
    } else {
        // PostgreSQL triggers call a function instead of holding their statements, so the function
        // has to exist before the trigger. Both have fixed names, which allows one call per
        // database.
        db.exec("CREATE FUNCTION block_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'blocked'; END $$ "
                "LANGUAGE plpgsql");
        db.exec(QStringLiteral("CREATE TRIGGER block_delete BEFORE DELETE ON %1 FOR EACH ROW "
                               "WHEN (OLD.工地名称 = '%2') EXECUTE FUNCTION block_delete()")
                    .arg(table, site));
    }
}

const QString kFirst = QStringLiteral("一号工地");
const QString kSecond = QStringLiteral("二号工地");

// 李工 (E1) and what his documents at the two sites hold, as the
// registers leave them: effective at level 0, his debt the one figure.
void addEmployee(platform::Db& db, const QString& number, const QString& site, double owed)
{
    // The debt is written as given and not worked out, so the caller must pass the figure that his
    // documents add up to.
    db.exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES (?, '李工', '木工', ?, ?)", {number, site, owed});
}

void addLoan(platform::Db& db, const QString& number, const QString& site, const QString& day, double amount)
{
    db.exec("INSERT INTO 借款表(编号, 日期, 借款类别, 部门, 借款人, 员工编号, 借款金额, 工地名称, 级别) "
            "VALUES (?, ?, '借出', '木工', '李工', 'E1', ?, ?, 0)",
            {number, day, amount, site});
}

void addRepayment(platform::Db& db, const QString& site, const QString& day, double amount)
{
    // The document number is fixed, as each fixture needs no more than one repayment.
    db.exec("INSERT INTO 还款表(编号, 日期, 还款类别, 部门, 还款人, 员工编号, 还款金额, 工地名称, 级别) "
            "VALUES ('H1', ?, '收入', '木工', '李工', 'E1', ?, ?, 0)",
            {day, amount, site});
}

void addWithholdingSettlement(platform::Db& db, const QString& site, const QString& day, double withheld)
{
    db.exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 欠款金额, 级别, 状态) "
            "VALUES ('S1', ?, '木工', '李工', 'E1', ?, ?, 0, 1)",
            {site, day, withheld});
}

void addSites(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?), (2, ?)", {kFirst, kSecond});
}

// What his standing documents leave him owing: loans less repayments and
// what settlements withheld.
double owedByDocuments(platform::Db& db)
{
    // SUM over no rows is NULL, and NULL in a subtraction would make the whole result NULL, so
    // each sum falls back to 0. The "repaid" fixture gives 400 - 100 - 300 = 0.
    return db.scalar("SELECT (SELECT COALESCE(SUM(借款金额), 0) FROM 借款表 WHERE 员工编号 = 'E1') "
                     "- (SELECT COALESCE(SUM(还款金额), 0) FROM 还款表 WHERE 员工编号 = 'E1') "
                     "- (SELECT COALESCE(SUM(欠款金额), 0) FROM 员工工资结算表 WHERE 员工编号 = 'E1')")
        .toDouble();
}

void touch(const QString& path)
{
    QFile file(path);
    // On failure QVERIFY records the error and returns from this helper only; the calling test
    // runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("contract text");
}

} // namespace

class SiteCascadeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void siteIsGoneFromEveryTableAndOthersStay();
    void failureHalfWayLeavesEveryRowAndFile();
    void siteListLosesOnlyWholeEntries_data();
    void siteListLosesOnlyWholeEntries();
    void projectWalkGoesOnPastAFailedSite();
    void employeeAndDebtStayWhole_data();
    void employeeAndDebtStayWhole();
};

void SiteCascadeTest::siteIsGoneFromEveryTableAndOthersStay()
{
    TestDb t;
    createSubTables(t.db());
    addSiteRows(t.db(), kSite, 1, "A");
    addSiteRows(t.db(), kOther, 2, "B");
    addUser(t.db(), "010001", kOther + "," + kSite + ",");
    addUser(t.db(), "010002", kOther + ",");
    QTemporaryDir contracts;
    // The files are named after the contract keys: contract A1 of the first site has A1.docx.
    touch(contracts.filePath("A1.docx"));
    touch(contracts.filePath("B1.docx"));
    const QStringList otherBefore = rowsOfSite(t.db(), kOther, 2, "B");
    // Makes sure that each table really starts with one row for a site. Without this the zeros
    // after the deletion could come from a table that was never filled.
    QCOMPARE(otherBefore, allCounts(otherBefore, 1));

    const admin::SiteDeletion outcome = admin::DeleteSiteData(t.db(), siteManager(), kSite, 1, contracts.path(), stepsWithSubTables());
    QVERIFY(outcome.deleted);
    QCOMPARE(admin::siteDeletionMessage(outcome), QStringLiteral("您已经成功删除") + kSite + "工地所有信息！");

    const QStringList gone = rowsOfSite(t.db(), kSite, 1, "A");
    QCOMPARE(gone, allCounts(gone, 0));
    QCOMPARE(rowsOfSite(t.db(), kOther, 2, "B"), otherBefore);
    // The entry goes with its comma, so the list still ends in one. The second user's list did not
    // name the site and is unchanged.
    QCOMPARE(gdListOf(t.db(), "010001"), kOther + ",");
    QCOMPARE(gdListOf(t.db(), "010002"), kOther + ",");
    // The text file of the site's contract went after the commit; the other
    // site's stays.
    QVERIFY(!QFile::exists(contracts.filePath("A1.docx")));
    QVERIFY(QFile::exists(contracts.filePath("B1.docx")));
    QVERIFY(!t->inTransaction());
}

void SiteCascadeTest::failureHalfWayLeavesEveryRowAndFile()
{
    TestDb t;
    createSubTables(t.db());
    addSiteRows(t.db(), kSite, 1, "A");
    addUser(t.db(), "010001", kSite + ",");
    QTemporaryDir contracts;
    touch(contracts.filePath("A1.docx"));
    // 借款表 comes after the contracts, the plans and the wage rows.
    blockDeletes(t.db(), "借款表", kSite);
    // Taken after the trigger is in place and before the attempt, so it is the state that the
    // rollback has to restore.
    const QStringList before = rowsOfSite(t.db(), kSite, 1, "A");

    const admin::SiteDeletion outcome = admin::DeleteSiteData(t.db(), siteManager(), kSite, 1, contracts.path(), stepsWithSubTables());
    QVERIFY(!outcome.deleted);
    QCOMPARE(admin::siteDeletionMessage(outcome), QStringLiteral("错误删除工地数据"));
    // The deletes that had succeeded before 借款表 must be undone too, not just the refused one.
    QCOMPARE(rowsOfSite(t.db(), kSite, 1, "A"), before);
    QCOMPARE(gdListOf(t.db(), "010001"), kSite + ",");
    // A deleted file cannot be rolled back, so the files may go only once the database work is
    // committed.
    QVERIFY(QFile::exists(contracts.filePath("A1.docx")));
    QVERIFY(!t->inTransaction());
}

void SiteCascadeTest::siteListLosesOnlyWholeEntries_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("expected");
    QTest::newRow("middle entry") << "A,B,C," << "B" << "A,C,";
    // Shows why the list is split at commas: cutting the text "1号楼," wherever it occurs would also
    // hit the end of "11号楼," and leave a lone "1".
    QTest::newRow("name inside another") << "11号楼,1号楼," << "1号楼" << "11号楼,";
    QTest::newRow("named twice") << "1号楼,A,1号楼," << "1号楼" << "A,";
    QTest::newRow("not there") << "A,B," << "C" << "A,B,";
    QTest::newRow("empty list") << "" << "A" << "";
    // An entry counts when a comma ends it. The trailing "B" has none, so it is neither matched
    // nor dropped.
    QTest::newRow("text after the last comma is no entry") << "A,B" << "B" << "A,B";
}

void SiteCascadeTest::siteListLosesOnlyWholeEntries()
{
    QFETCH(QString, list);
    QFETCH(QString, site);
    QTEST(admin::removeSiteFromList(list, site), "expected");
}

void SiteCascadeTest::projectWalkGoesOnPastAFailedSite()
{
    TestDb t;
    createSubTables(t.db());
    const QStringList names = {"一号工地", "二号工地", "三号工地"};
    for (int i = 0; i < names.size(); ++i) {
        // The prefixes P0, P1 and P2 give the documents of the three sites different keys: P01,
        // P11 and P21.
        addSiteRows(t.db(), names[i], i + 1, QStringLiteral("P%1").arg(i));
        t->exec("UPDATE 工地名称 SET 工程项目编号 = 'XM01' WHERE 工地编号 = ?", {i + 1});
    }
    // Blocks the second of three sites, so that there is one before it and one after it to show
    // that the walk goes on.
    blockDeletes(t.db(), "员工表", names[1]);
    QTemporaryDir contracts;

    const auto outcomes = admin::DeleteProjectSites(t.db(), siteManager(), " XM01 ", contracts.path());
    QVERIFY(outcomes.has_value());
    QCOMPARE(int(outcomes->size()), 3);
    QCOMPARE(outcomes->at(0).deleted, true);
    // Each site succeeds or fails by itself: the failure of the second undoes neither the first
    // nor the third.
    QCOMPARE(outcomes->at(1).deleted, false);
    QCOMPARE(outcomes->at(2).deleted, true);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工地名称").toInt(), 1);
    // The loan of the blocked site is still there, so its own deletion was undone as a whole.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 借款表 WHERE 工地名称 = ?", {names[1]}).toInt(), 1);

    // A project without sites gives an empty list, which is different from no value.
    const auto none = admin::DeleteProjectSites(t.db(), siteManager(), "XM99", contracts.path());
    QVERIFY(none.has_value() && none->empty());
}

// A site's removal takes an employee with his documents, never one half of
// them: 一号工地 goes with its data while 李工's loan or his record stands
// at 二号工地, and what he is recorded to owe stays what his documents leave.
void SiteCascadeTest::employeeAndDebtStayWhole_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("refusal");
    // His record would go with 一号工地 while the loan at 二号工地 stayed, naming an employee who no
    // longer exists.
    QTest::newRow("moved away from his loan") << "moved" << false
                                              << "员工李工（编号E1）在二号工地还有单据，删除一号工地会删去他的员工记录，无法删除！请先处理这些单据。";
    QTest::newRow("repaid at the site deleted")
        << "repaid" << false
        << "一号工地的借款、还款、罚款或工资单据计入员工李工（编号E1，现属二号工地）的欠款，删除后他的欠款将与单据不符，无法删除！";
    QTest::newRow("everything at the site deleted") << "whole" << true << "";
}

void SiteCascadeTest::employeeAndDebtStayWhole()
{
    QFETCH(QString, fixture);
    QFETCH(bool, deleted);
    QFETCH(QString, refusal);
    TestDb t;
    addSites(t.db());
    if (fixture == "moved") {
        // Lent 300 at 二号工地, then moved to 一号工地.
        addEmployee(t.db(), "E1", kFirst, 300);
        addLoan(t.db(), "J1", kSecond, "2026-03-01", 300);
    } else if (fixture == "repaid") {
        // 300 withheld by his settlement at 二号工地, a later 100 repaid at 一号工地.
        addEmployee(t.db(), "E1", kSecond, 0);
        addLoan(t.db(), "J1", kSecond, "2026-03-01", 300);
        addWithholdingSettlement(t.db(), kSecond, "2026-03-10", 300);
        addLoan(t.db(), "J2", kSecond, "2026-03-15", 100);
        addRepayment(t.db(), kFirst, "2026-03-20", 100);
    } else {
        // Record, loan and repayment lie at the same site, 300 - 100 = 200, so nothing of his is
        // left behind and the deletion may go ahead.
        addEmployee(t.db(), "E1", kFirst, 200);
        addLoan(t.db(), "J1", kFirst, "2026-03-01", 300);
        addRepayment(t.db(), kFirst, "2026-03-20", 100);
    }
    QTemporaryDir contracts;
    const admin::SiteDeletion outcome = admin::DeleteSiteData(t.db(), siteManager(), kFirst, 1, contracts.path());
    QCOMPARE(outcome.deleted, deleted);
    QCOMPARE(outcome.refusal, refusal);
    const QVariant owed = t->scalar("SELECT 欠款金额 FROM 员工表 WHERE 编号 = 'E1'");
    if (deleted) {
        // His row is gone, so the query finds no value, and no document of his may be left to
        // count: the sum is 0.
        QVERIFY(owed.isNull());
        QCOMPARE(owedByDocuments(t.db()), 0.0);
    } else {
        // After a refusal the recorded debt and the documents must still agree: 300 for "moved", 0
        // for "repaid".
        QCOMPARE(owed.toDouble(), owedByDocuments(t.db()));
    }
}

QUARROW_TEST(SiteCascadeTest)
#include "site_cascade_test.moc"
