/*
 * Exercises the store behind the team attendance list: saving new rows as a batch, saving an
 * edited list, and deleting. Rows are either built by teamRow and passed through the store, or
 * planted by addStored with plain SQL where a test needs a maker, number or site of its choice. A
 * record carries its number and a version from listing to saving, which is how the store notices
 * changes made in between. After a refused or failed save the tests read the table back, through
 * storedCounts or a direct query, to show that nothing was written.
 */
#include "employees/team_attendance_store.h"

#include "common/flat_document.h"
#include "common/messages.h"
#include "employee_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using employees::TeamAttendanceRecord;
using employees::TeamAttendanceStore;
using platform::Db;
namespace fx = employee_fixtures;

namespace {

// A row that passes the checks as it stands, so a test can spoil one field and know what the
// refusal is about. The counts are text, as typed, which lets a test pass values such as "1.5" or
// "1.2.3". Number and version are not set here.
TeamAttendanceRecord teamRow(const QString& contractor, const QString& skilled = "3", const QString& helpers = "2")
{
    TeamAttendanceRecord r;
    r.contractor = contractor;
    r.team = QStringLiteral("木工组");
    r.date = QStringLiteral("2016-02-01");
    r.skilled = skilled;
    r.helpers = helpers;
    r.site = fx::kSite;
    r.remark = QStringLiteral("无");
    return r;
}

QString todayPrefix(Db& db)
{
    // The date is the database server's, not the local clock's; on 1 February 2016 the prefix
    // would be BZ160201.
    return QStringLiteral("BZ") + db.serverToday().toString(QStringLiteral("yyMMdd"));
}

// Goes around the store, so none of its checks apply. Each row has 3 skilled workers, 2 helpers
// and the date 2016-02-01, which is the "3/2" the tests look for afterwards.
void addStored(Db& db, const QString& number, const QString& contractor, const QString& maker,
               const QString& site = fx::kSite)
{
    db.exec(QStringLiteral("INSERT INTO 班组考勤表(编号, 姓名, 工种, 日期, 大工人数, 小工人数, 工地名称, 制单人, 备注) "
                           "VALUES (?, ?, '木工组', ?, 3, 2, ?, ?, '无')"),
            {number, contractor, QDate(2016, 2, 1), site, maker});
}

QStringList storedCounts(Db& db)
{
    // One entry per row, such as "甲 3/2", ordered by number so that the expected lists are stable.
    // The counts are read as doubles so that a stored fraction would show up instead of being cut
    // to a whole number.
    const platform::Rows rows = db.query(QStringLiteral("SELECT 姓名, 大工人数, 小工人数 FROM 班组考勤表 ORDER BY 编号"));
    QStringList out;
    for (int r = 0; r < rows.size(); ++r)
        out << QStringLiteral("%1 %2/%3").arg(platform::textOf(rows.at(r, 0))).arg(rows.at(r, 1).toDouble()).arg(rows.at(r, 2).toDouble());
    return out;
}

} // namespace

class TeamAttendanceStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newBatchDrawsConsecutiveNumbers();
    void rowChecks_data();
    void rowChecks();
    void failedSaveWritesNothing();
    void storedRowsThatAreNoneAreRefusedNotRead();
    void onlyChangedOwnRowsAreWritten();
    void deleteMakerRule();
    void aRowOfASiteOutsideTheUsersStaysHis();
};

void TeamAttendanceStoreTest::newBatchDrawsConsecutiveNumbers()
{
    TestDb t;
    fx::addSites(t.db());
    const QString prefix = todayPrefix(t.db());
    // Starting from a stored 007 shows that numbering continues after the highest one of the day:
    // the preview and the first saved row both give 008, so previewing does not use a number up.
    addStored(t.db(), prefix + "007", "甲", "张三");
    const common::Session session = fx::user();
    TeamAttendanceStore store(t.db(), session);
    QCOMPARE(store.previewNumber(), prefix + "008");
    // "1.0" counts as a whole number and is stored as 1, unlike the "1.5" refused in rowChecks.
    TeamAttendanceRecord provisional = teamRow("乙", "1.0");
    provisional.number = prefix + "001";   // what the list showed; the save draws its own
    QStringList numbers;
    const common::SaveOutcome outcome = store.saveNew({provisional, teamRow("丙"), teamRow(" 丁 ", "0", "0")}, &numbers);
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    QCOMPARE(numbers, (QStringList{prefix + "008", prefix + "009", prefix + "010"}));
    // " 丁 " was stored without its blanks, and 0/0 is a valid pair of counts.
    QCOMPARE(storedCounts(t.db()), (QStringList{"甲 3/2", "乙 1/2", "丙 3/2", "丁 0/0"}));
    // teamRow sets no maker, so the name stored here was filled in by the store.
    QCOMPARE(t->scalar("SELECT 制单人 FROM 班组考勤表 WHERE 编号 = ?", {prefix + "010"}).toString(), QStringLiteral("张三"));
}

void TeamAttendanceStoreTest::rowChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // The first column does double duty: it selects the field to spoil in rowChecks and is also
    // the field name the refusal must report.
    QTest::newRow("blank contractor") << "contractor" << " " << common::emptyFieldMessage("分包商名称");
    QTest::newRow("no team") << "team" << "" << common::emptyFieldMessage("所属班组");
    QTest::newRow("a team not listed") << "team" << "电工组" << TeamAttendanceStore::kUnknownTeam;
    // Well formed, but February 2016 has 29 days, so the check has to go by the calendar and not
    // just the pattern.
    QTest::newRow("not a date") << "date" << "2016-02-30" << TeamAttendanceStore::kBadDate;
    QTest::newRow("a fraction") << "skilled" << "1.5" << TeamAttendanceStore::kBadCount.arg("大工人数");
    QTest::newRow("negative") << "helpers" << "-2" << TeamAttendanceStore::kBadCount.arg("小工人数");
    QTest::newRow("two points") << "helpers" << "1.2.3" << TeamAttendanceStore::kBadCount.arg("小工人数");
    QTest::newRow("site outside the user's") << "site" << fx::kForeignSite << common::kSiteOutOfScope;
}

void TeamAttendanceStoreTest::rowChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestDb t;
    fx::addSites(t.db());
    const common::Session session = fx::user();
    TeamAttendanceStore store(t.db(), session);
    TeamAttendanceRecord bad = teamRow("乙");
    // Any name not matched here falls through to the site, so a data row for a further field needs
    // its own branch, or it would spoil the wrong one.
    QString* target = field == "contractor" ? &bad.contractor
                      : field == "team"     ? &bad.team
                      : field == "date"     ? &bad.date
                      : field == "skilled"  ? &bad.skilled
                      : field == "helpers"  ? &bad.helpers
                                            : &bad.site;
    *target = value;
    const common::SaveOutcome outcome = store.saveNew({teamRow("甲"), bad});
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, field);
    // For the site case the message and field are checked, but the line is left open.
    if (field != "site")
        QCOMPARE(outcome.refusal.line, 2);
    QCOMPARE(storedCounts(t.db()), QStringList());
}

void TeamAttendanceStoreTest::failedSaveWritesNothing()
{
    TestDb t;
    fx::addSites(t.db());
    const common::Session session = fx::user();
    TeamAttendanceStore store(t.db(), session);
    // Both rows pass the checks, so the save gets as far as the insert and breaks there. That is
    // reported as Failed, apart from the Refused status of a row that breaks a rule, and still
    // needs a message to show.
    blockWrites(t.db(), "班组考勤表", "INSERT");
    const common::SaveOutcome outcome = store.saveNew({teamRow("甲"), teamRow("乙")});
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Failed);
    QVERIFY(!outcome.refusal.message.isEmpty());
    QCOMPARE(storedCounts(t.db()), QStringList());
}

// Stored rows another writer left with 2.5 or −1 workers or no date: as
// listed they are refused naming the field and line; put right, saved.
void TeamAttendanceStoreTest::storedRowsThatAreNoneAreRefusedNotRead()
{
    TestDb t;
    fx::addSites(t.db());
    addStored(t.db(), "BZ160201001", "甲", "张三");
    addStored(t.db(), "BZ160201002", "乙", "张三");
    addStored(t.db(), "BZ160201003", "丙", "张三");
    // Planted by direct updates, one defect to a row, so each refusal can be traced to a single
    // cause.
    t->exec("UPDATE 班组考勤表 SET 大工人数 = 2.5 WHERE 编号 = 'BZ160201001'");
    t->exec("UPDATE 班组考勤表 SET 小工人数 = -1 WHERE 编号 = 'BZ160201002'");
    t->exec("UPDATE 班组考勤表 SET 日期 = NULL WHERE 编号 = 'BZ160201003'");
    const common::Session session = fx::user();
    TeamAttendanceStore store(t.db(), session);
    // Null bounds leave the period open. The row whose date is NULL is listed too, which a
    // comparison with real dates would drop.
    std::vector<TeamAttendanceRecord> listed = store.records({}, {});
    QCOMPARE(listed.size(), size_t(3));
    namespace TF = employees::team_field;
    const std::pair<QString, int> expected[] = {{TF::kSkilled, 1}, {TF::kHelpers, 2}, {TF::kDate, 3}};
    for (const auto& [field, line] : expected) {
        // The same list is used throughout without reading it again: a refused save writes
        // nothing, so the versions it holds are still current.
        const common::SaveOutcome outcome = store.saveListed(listed);
        QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
        QCOMPARE(outcome.refusal.field, field);
        QCOMPARE(outcome.refusal.line, line);
        if (line == 1)
            listed[0].skilled = "2";
        else if (line == 2)
            listed[1].helpers = "1";
        else
            listed[2].date = "2016-02-02";
        if (line == 3)
            QVERIFY(store.saveListed(listed).saved());
    }
    QCOMPARE(storedCounts(t.db()), (QStringList{"甲 2/2", "乙 3/1", "丙 3/2"}));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 班组考勤表 WHERE 日期 IS NULL").toInt(), 0);
}

void TeamAttendanceStoreTest::onlyChangedOwnRowsAreWritten()
{
    TestDb t;
    fx::addSites(t.db());
    addStored(t.db(), "BZ160201001", "甲", "张三");
    addStored(t.db(), "BZ160201002", "乙", "李四");
    addStored(t.db(), "BZ160201003", "丙", "张三");
    const common::Session session = fx::user();
    TeamAttendanceStore store(t.db(), session);
    // Both ends of the period are included, so the same day twice lists that day's rows.
    std::vector<TeamAttendanceRecord> listed = store.records(QDate(2016, 2, 1), QDate(2016, 2, 1));
    QCOMPARE(listed.size(), size_t(3));
    listed[0].skilled = "5";   // mine, changed
    // 乙 (another maker's) and 丙 (mine) unchanged: left alone.
    common::SaveOutcome outcome = store.saveListed(listed);
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    // After saving a list, the outcome's number holds how many rows were written: 1 here, although
    // three were passed in.
    QCOMPARE(outcome.number, QStringLiteral("1"));
    QCOMPARE(storedCounts(t.db()), (QStringList{"甲 5/2", "乙 3/2", "丙 3/2"}));

    // Read again so that the next edits start from the rows as they are stored after the save.
    listed = store.records({}, {});
    listed[1].helpers = "9";   // another maker's record
    // The user's own row and a permitted change, but it shares the list with the refused 乙: 丙
    // stays at 3/2, so the list is saved whole or not at all.
    listed[2].helpers = "7";
    outcome = store.saveListed(listed);
    QCOMPARE(outcome.refusal.message, TeamAttendanceStore::kNotMaker);
    QCOMPARE(outcome.refusal.line, 2);
    QCOMPARE(storedCounts(t.db()), (QStringList{"甲 5/2", "乙 3/2", "丙 3/2"}));

    // Changed by another workstation since listed.
    listed = store.records({}, {});
    // Happens after the listing, so the version held in listed[2] no longer matches. The save is
    // refused and the 4 survives, which the last comparison of this test shows as "丙 3/4".
    t->exec("UPDATE 班组考勤表 SET 小工人数 = 4 WHERE 编号 = 'BZ160201003'");
    listed[2].helpers = "7";
    QCOMPARE(store.saveListed(listed).refusal.message, common::kStaleDocument);

    const common::Session velkan = fx::superuser();
    listed = TeamAttendanceStore(t.db(), velkan).records({}, {});
    listed[1].helpers = "9";
    // The maker rule does not bind the superuser, so 李四's row becomes 3/9. A different store
    // object did the listing, so what the save needs travels in the records.
    QVERIFY(TeamAttendanceStore(t.db(), velkan).saveListed(listed).saved());
    QCOMPARE(storedCounts(t.db()), (QStringList{"甲 5/2", "乙 3/9", "丙 3/4"}));
}

void TeamAttendanceStoreTest::deleteMakerRule()
{
    TestDb t;
    fx::addSites(t.db());
    addStored(t.db(), "BZ160201001", "甲", "张三");
    addStored(t.db(), "BZ160201002", "乙", "李四");
    const common::Session session = fx::user();
    TeamAttendanceStore store(t.db(), session);
    // Reads the version at the moment of the call, so a refusal that follows cannot be due to a
    // stale one.
    const auto versionOf = [&](const char* number) {
        return common::recordVersion(t.db(), "班组考勤表", "编号 = ?", {QString::fromUtf8(number)});
    };
    // Each refusal has one cause: here the version is current but the maker is someone else, in
    // the next line the maker is right but the version is not.
    QCOMPARE(store.remove("BZ160201002", versionOf("BZ160201002")).refusal.message, TeamAttendanceStore::kNotMaker);
    QCOMPARE(store.remove("BZ160201001", "stale").refusal.message, common::kStaleDocument);
    QVERIFY(store.remove("BZ160201001", versionOf("BZ160201001")).ok);
    const common::Session velkan = fx::superuser();
    QVERIFY(TeamAttendanceStore(t.db(), velkan).remove("BZ160201002", versionOf("BZ160201002")).ok);
    QCOMPARE(storedCounts(t.db()), QStringList());
    // Takes the ordinary user and switches off all 300 positions of the function list. The row
    // itself is valid, so the refusal comes from the missing right.
    const common::Session noRight = [] {
        common::Session s = fx::user();
        s.functionList = QString(300, u'0');
        return s;
    }();
    QCOMPARE(TeamAttendanceStore(t.db(), noRight).saveNew({teamRow("甲")}).refusal.message, common::kNotPermitted);
}

// A row the user made at a site no longer his (a screen shown before his
// sites were narrowed): he can neither move it into his sites nor delete it.
void TeamAttendanceStoreTest::aRowOfASiteOutsideTheUsersStaysHis()
{
    TestDb t;
    fx::addSites(t.db());
    addStored(t.db(), "BZ160201001", "甲", "张三", fx::kForeignSite);
    const common::Session session = fx::user();
    TeamAttendanceStore store(t.db(), session);
    // teamRow puts the record at fx::kSite while the stored row is at fx::kForeignSite, so saving
    // it would be a move. The new site alone would pass; the refusal shows that the stored one is
    // checked as well.
    TeamAttendanceRecord moved = teamRow("甲");
    moved.number = QStringLiteral("BZ160201001");
    // With a current version and the user as maker, neither of those rules can be what refuses the
    // save or the deletion.
    moved.version = common::recordVersion(t.db(), "班组考勤表", "编号 = ?", {moved.number});
    const common::SaveOutcome outcome = store.saveListed({moved});
    QCOMPARE(outcome.refusal.message, common::kSiteOutOfScope);
    QCOMPARE(outcome.refusal.line, 1);
    const common::WriteOutcome removed = store.remove(moved.number, moved.version);
    QCOMPARE(removed.refusal.message, common::kSiteOutOfScope);
    QCOMPARE(t->scalar("SELECT 工地名称 FROM 班组考勤表 WHERE 编号 = 'BZ160201001'").toString(), fx::kForeignSite);
}

QUARROW_TEST(TeamAttendanceStoreTest)
#include "team_attendance_store_test.moc"
