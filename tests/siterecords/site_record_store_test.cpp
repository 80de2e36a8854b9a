/*
 * Exercises SiteRecordStore against a new test database in each test, checking both what the store
 * answers and what the tables hold afterwards. The three record kinds share one set of helpers: a
 * short code in a data row picks the profile, recordOf fills a record that passes its checks, and
 * saved unwraps the number or stops the run. The sites are inserted before a store is used.
 * Sessions start with full rights, and a test then narrows the sites or blanks one right to see
 * the refusal. Changes and deletes pass back the version last loaded, so the tests reload between
 * steps.
 */
#include "siterecords/site_record_store.h"

#include "common/messages.h"
#include "common/write_scope.h"
#include "review/review_queues.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QSet>
#include <QTest>

using siterecords::SiteRecord;
using siterecords::SiteRecordStore;
using siterecords::RecordProfile;
using siterecords::RecordWindow;

namespace {

// The pair lets a session hold one site while a record lies at the other, which is how the listing
// and writing rules are told apart.
const QString kSiteA = QStringLiteral("一号工地");
const QString kSiteB = QStringLiteral("二号工地");

// Rights are characters in functionList: right n sits at index n - 1 and '1' grants it, so 300
// ones grant rights 1 to 300. A test withdraws one by writing '0' there.
common::Session userOf(const QString& name, const QStringList& sites)
{
    common::Session s;
    // Shared by each session made here, so where two users get different results, the name or the
    // sites make the difference, not the id.
    s.personId = QStringLiteral("7");
    s.personName = name;
    s.functionList = QString(300, u'1');
    s.sites = sites;
    return s;
}

// Call it once per database, before any store is used: it gives the sites the fixed numbers 1 and
// 2, in the order of the bound names.
void addInspectionSites(platform::Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?), (2, ?)"), {kSiteA, kSiteB});
}

// A complete record of the profile's kind at the site.
SiteRecord recordOf(const RecordProfile& profile, const QString& site, const QString& filler)
{
    SiteRecord r;
    // The required columns come first because insert replaces: should a profile also require the
    // site, the filler or the date, the placeholder 有 gives way to the real value set below.
    for (const siterecords::RequiredColumn& column : profile.required)
        r.values.insert(column.name, QStringLiteral("有"));
    r.values.insert(QStringLiteral("工地名称"), site);
    r.values.insert(profile.fillerColumn, filler);
    r.values.insert(QStringLiteral("日期"), QStringLiteral("2024-03-01"));
    return r;
}

SiteRecord inspection(const QString& site, const QString& filler)
{
    return recordOf(siterecords::safetyInspections(), site, filler);
}

// Stops the whole run with qFatal instead of QVERIFY, since QVERIFY returns without a value and
// cannot be used in a function that returns a QString. Callers may therefore use the number
// without checking it.
QString saved(const common::SaveOutcome& outcome)
{
    if (!outcome.saved())
        qFatal("not saved: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

// Gives the site of each row in the order listed, so comparing the result checks the order of the
// rows as well as which ones are there.
QStringList sitesOf(const std::vector<siterecords::ListedRecord>& rows)
{
    QStringList numbers;
    for (const auto& row : rows)
        numbers << row.site;
    return numbers;
}

// Any text other than AQ or ZL gives the meeting minutes, so a further profile needs its own case
// here before a data row can name it.
const RecordProfile& profileNamed(const QString& name)
{
    return name == "AQ" ? siterecords::safetyInspections()
        : name == "ZL"  ? siterecords::qualityInspections()
                        : siterecords::meetingMinutes();
}

} // namespace

// Qt Test finds the tests through the private slots and runs a slot ending in _data first, calling
// its partner once for each row added there. As the class is declared in a .cpp file, its moc
// output has to be included at the end.
class SiteRecordStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsFollowTheirRule_data();
    void listsFollowTheirRule();
    void fieldChecks_data();
    void fieldChecks();
    void inspectionDateIsReadBeforeReviewDate();
    void changeAndDeleteOnlyWhileUnarchived();
    void archiveAndUndoWriteTheirColumns();
    void twoArchivistsOneWins();
    void numbersIndependentAndDistinct();
    void rightsAreChecked();
    void writesStayInTheUsersSites();
    void archiveQueuesFollowTheirRights_data();
    void archiveQueuesFollowTheirRights();
    void theFillerIsTheUser_data();
    void theFillerIsTheUser();
};

void SiteRecordStoreTest::theFillerIsTheUser_data()
{
    QTest::addColumn<QString>("profile");
    QTest::newRow("safety inspection") << "AQ";
    QTest::newRow("quality inspection") << "ZL";
    QTest::newRow("minutes") << "HY";
}

// Who filled a record in is the user who added it, whatever the sheet
// says, and an edit by the sheet does not change it: the register's list
// of his own fillings finds it.
void SiteRecordStoreTest::theFillerIsTheUser()
{
    QFETCH(QString, profile);
    const RecordProfile& p = profileNamed(profile);
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    SiteRecordStore store(t.db(), session, p);
    // The record claims 别人 as its filler while 张三 is logged in, so the stored name shows which of
    // the two the store used.
    const QString number = saved(store.save(recordOf(p, kSiteA, QStringLiteral("别人"))));
    // Needs no WHERE clause because the table holds this one record throughout the test. The table
    // and column names are put in as text since SQL cannot bind them.
    const QString stored = QStringLiteral("SELECT %1 FROM %2").arg(p.fillerColumn, p.table);
    QCOMPARE(t->scalar(stored).toString(), session.personName);
    // Loaded rather than built anew, so that it carries the number and version that make the next
    // save a change of this record.
    SiteRecord shown = *store.load(number);
    shown.values.insert(p.fillerColumn, QStringLiteral("又一人"));
    // Getting the same number back shows that the record was changed in place and not added a
    // second time.
    QCOMPARE(saved(store.save(shown)), number);
    QCOMPARE(t->scalar(stored).toString(), session.personName);
}

void SiteRecordStoreTest::listsFollowTheirRule_data()
{
    // The two listing rules give opposite answers for 王五: listing by filler finds his record at
    // 二号工地, listing by the user's sites finds the one 张三 made at 一号工地. A window that followed the
    // wrong rule would thus show the wrong site, not merely a different count.
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("archiveWindow");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("sites");
    // Rows are listed by their site: A by 张三, B by 王五.
    QTest::newRow("safety register: own fillings, any site") << "AQ" << false << "王五" << QStringList{kSiteB};
    QTest::newRow("safety archive: the user's sites") << "AQ" << true << "王五" << QStringList{kSiteA};
    QTest::newRow("quality register: the user's sites") << "ZL" << false << "王五" << QStringList{kSiteA};
    QTest::newRow("quality archive: own fillings, any site") << "ZL" << true << "王五" << QStringList{kSiteB};
    QTest::newRow("minutes register: own records, any site") << "HY" << false << "王五" << QStringList{kSiteB};
    QTest::newRow("minutes archive: the user's sites") << "HY" << true << "王五" << QStringList{kSiteA};
    // This user gets an empty site list in the test and still expects both records, so neither the
    // filler nor the sites may limit what is listed.
    QTest::newRow("superuser: all") << "AQ" << false << common::Session::kSuperuserName
                                    << QStringList{kSiteA, kSiteB};
}

void SiteRecordStoreTest::listsFollowTheirRule()
{
    QFETCH(QString, profile);
    QFETCH(bool, archiveWindow);
    QFETCH(QString, user);
    QFETCH(QStringList, sites);
    TestDb t;
    addInspectionSites(t.db());
    // Both fillers hold both sites while saving, since a write outside the user's sites is
    // refused. The narrower session used for listing is built only after the records exist.
    const common::Session zhang = userOf(QStringLiteral("张三"), {kSiteA, kSiteB});
    const common::Session wang = userOf(QStringLiteral("王五"), {kSiteA, kSiteB});
    saved(SiteRecordStore(t.db(), zhang, profileNamed(profile)).save(recordOf(profileNamed(profile), kSiteA, zhang.personName)));
    saved(SiteRecordStore(t.db(), wang, profileNamed(profile)).save(recordOf(profileNamed(profile), kSiteB, wang.personName)));

    // Both log in with 一号工地 only: 王五's own filling lies outside.
    const common::Session session = userOf(user, user == common::Session::kSuperuserName ? QStringList{} : QStringList{kSiteA});
    SiteRecordStore store(t.db(), session, profileNamed(profile));
    const RecordWindow window = archiveWindow ? RecordWindow::Archive : RecordWindow::Register;
    QCOMPARE(sitesOf(store.list(window, siterecords::kUnarchived)), sites);
    // Neither record has been archived, so the archived state must come back empty in either
    // window, whichever rule it follows.
    QVERIFY(store.list(window, siterecords::kArchived).empty());
}

void SiteRecordStoreTest::fieldChecks_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no kind") << "AQ" << "检查类型" << "" << "请选择检查类型！";
    QTest::newRow("no site") << "ZL" << "工地名称" << "" << "请选择工地名称！";
    QTest::newRow("blank unit passes, no findings") << "AQ" << "检查记录" << "" << "请输入检查检查记录！";
    // Two spaces count as no date. Inspections answer a blank date and an unreadable one with the
    // same message, while the minutes have a wording of their own for a missing date, as the last
    // row shows.
    QTest::newRow("blank date") << "AQ" << "日期" << "  " << siterecords::kBadRecordDate;
    QTest::newRow("letters as review date") << "ZL" << "复查日期" << "abc" << siterecords::kBadRecordDate;
    QTest::newRow("minutes without participants") << "HY" << "参加人" << "" << "请输入参会人员！";
    QTest::newRow("minutes without a date") << "HY" << "日期" << "" << "请选择或输入会议日期！";
}

void SiteRecordStoreTest::fieldChecks()
{
    QFETCH(QString, profile);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    SiteRecordStore store(t.db(), session, profileNamed(profile));
    SiteRecord r = recordOf(profileNamed(profile), kSiteA, session.personName);
    // Set before the row's own column. Were a blank unit refused ahead of that column, the refusal
    // would name 被检查单位, and no row expects that.
    r.values.insert(QStringLiteral("被检查单位"), QStringLiteral(" "));
    // Replaces one value of an otherwise complete record, so the refusal can be traced to this
    // column alone.
    r.values.insert(column, value);
    const common::SaveOutcome outcome = store.save(r);
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, column);
    // A refused save must leave the table empty, so the checks have to come before anything is
    // stored.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + profileNamed(profile).table).toInt(), 0);
}

void SiteRecordStoreTest::inspectionDateIsReadBeforeReviewDate()
{
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    SiteRecordStore store(t.db(), session, siterecords::safetyInspections());
    SiteRecord r = inspection(kSiteA, session.personName);
    // Both dates are bad and share one message, so the field named in the refusal is what tells
    // which was read first. The other date, 2024-13-40, has the shape of a date but a month 13.
    r.values.insert(QStringLiteral("复查日期"), QStringLiteral("abc"));
    r.values.insert(QStringLiteral("日期"), QStringLiteral("2024-13-40"));
    const common::SaveOutcome outcome = store.save(r);
    QCOMPARE(outcome.refusal.message, siterecords::kBadRecordDate);
    QCOMPARE(outcome.refusal.field, QStringLiteral("日期"));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 安全检查记录表")).toInt(), 0);
}

// Takes one inspection through its whole life: added, changed, refused as stale, archived, refused
// for change and delete, restored, and deleted. Each step depends on the state and version the one
// before it left.
void SiteRecordStoreTest::changeAndDeleteOnlyWhileUnarchived()
{
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    SiteRecordStore store(t.db(), session, siterecords::safetyInspections());
    const QString number = saved(store.save(inspection(kSiteA, session.personName)));
    QVERIFY(number.startsWith(QStringLiteral("AQ")));

    SiteRecord shown = *store.load(number);
    QCOMPARE(shown.state, siterecords::kUnarchived);
    QVERIFY(shown.value(QStringLiteral("复查日期")).isEmpty());
    // A review date left empty is stored as NULL, not as an empty text, though the loaded record
    // shows it as empty.
    QVERIFY(t->scalar(QStringLiteral("SELECT 复查日期 FROM 安全检查记录表")).isNull());
    shown.values.insert(QStringLiteral("检查记录"), QStringLiteral("已整改"));
    // A date may be typed with slashes and without leading zeros: 2024/3/5 is accepted and reads
    // back as 2024-03-05.
    shown.values.insert(QStringLiteral("复查日期"), QStringLiteral("2024/3/5"));
    QCOMPARE(saved(store.save(shown)), number);
    QCOMPARE(store.load(number)->value(QStringLiteral("检查记录")), QStringLiteral("已整改"));
    QCOMPARE(store.load(number)->value(QStringLiteral("复查日期")), QStringLiteral("2024-03-05"));

    // A screen older than the stored row is refused, whatever it holds.
    const common::SaveOutcome stale = store.save(shown);
    QCOMPARE(stale.refusal.message, common::kStaleDocument);
    shown = *store.load(number);

    QVERIFY(store.archive(shown).ok);
    // The copy was loaded before the archive, yet the answer expected concerns the state and not a
    // stale copy: the user learns that the record is archived.
    const common::SaveOutcome change = store.save(shown);
    QCOMPARE(change.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(change.refusal.message, siterecords::kRecordNotUnarchived);
    QCOMPARE(store.remove(number, shown.version).refusal.message, siterecords::kRecordNotUnarchived);
    // The version is read afresh for each of these calls, because the copy in hand dates from
    // before the archive.
    QVERIFY(store.undoArchive(number, store.load(number)->version).ok);
    QVERIFY(store.remove(number, store.load(number)->version).ok);
    // A record already deleted gets the same answer as an archived one: no unarchived record of
    // that number is left to remove.
    QCOMPARE(store.remove(number, shown.version).refusal.message, siterecords::kRecordNotUnarchived);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 安全检查记录表")).toInt(), 0);
}

void SiteRecordStoreTest::archiveAndUndoWriteTheirColumns()
{
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    SiteRecordStore store(t.db(), session, siterecords::meetingMinutes());
    const QString number = saved(store.save(recordOf(siterecords::meetingMinutes(), kSiteA, session.personName)));
    QVERIFY(number.startsWith(QStringLiteral("HY")));
    SiteRecord shown = *store.load(number);
    // Nothing typed into an archive window of minutes is stored.
    shown.values.insert(QStringLiteral("会议内容"), QStringLiteral("合格"));
    QVERIFY(store.archive(shown).ok);
    const SiteRecord filed = *store.load(number);
    QCOMPARE(filed.value(QStringLiteral("会议内容")), QStringLiteral("有"));
    QCOMPARE(filed.state, siterecords::kArchived);
    QCOMPARE(filed.archivist, session.personName);
    // The archive date is the database server's day, not the workstation's, so the expected value
    // is asked from the server too.
    QCOMPARE(filed.archiveDate, t->serverToday().toString(QStringLiteral("yyyy-MM-dd")));
    // Archiving from the same old copy a second time is refused by state, so the archivist and
    // date already written stay as they are.
    QCOMPARE(store.archive(shown).refusal.message, siterecords::kRecordNotUnarchived);

    QVERIFY(store.undoArchive(number, filed.version).ok);
    const SiteRecord back = *store.load(number);
    QCOMPARE(back.state, siterecords::kUnarchived);
    // Undoing clears the archivist and the date along with the state, leaving no trace of the
    // earlier archive on the record.
    QVERIFY(back.archivist.isEmpty());
    QVERIFY(back.archiveDate.isEmpty());
    QCOMPARE(store.undoArchive(number, back.version).refusal.message, siterecords::kRecordNotArchived);

    // An inspection's archivist completes the conclusion block, and only it.
    SiteRecordStore safety(t.db(), session, siterecords::safetyInspections());
    const QString inspected = saved(safety.save(inspection(kSiteA, session.personName)));
    SiteRecord completed = *safety.load(inspected);
    completed.values.insert(QStringLiteral("检查结论"), QStringLiteral("整改完毕"));
    completed.values.insert(QStringLiteral("复查日期"), QStringLiteral("2024-03-09"));
    // A changed finding is sent along with the conclusion and review date. The last comparison
    // expects 有, the value first saved, so the archive must drop this change without refusing the
    // rest.
    completed.values.insert(QStringLiteral("检查记录"), QStringLiteral("改过"));
    QVERIFY(safety.archive(completed).ok);
    const SiteRecord archived = *safety.load(inspected);
    QCOMPARE(archived.value(QStringLiteral("检查结论")), QStringLiteral("整改完毕"));
    QCOMPARE(archived.value(QStringLiteral("复查日期")), QStringLiteral("2024-03-09"));
    QCOMPARE(archived.value(QStringLiteral("检查记录")), QStringLiteral("有"));
}

void SiteRecordStoreTest::twoArchivistsOneWins()
{
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    const QString number =
        saved(SiteRecordStore(t.db(), session, siterecords::safetyInspections()).save(inspection(kSiteA, "张三")));
    // Both workstations archive from this one copy, so each starts out believing that the record
    // is unarchived.
    const SiteRecord shown = *SiteRecordStore(t.db(), session, siterecords::safetyInspections()).load(number);
    // One slot for each workstation, written only by its own index, so the two runs do not touch
    // the same string.
    QString refusals[2];
    const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int index) {
        const common::WriteOutcome outcome =
            SiteRecordStore(db, session, siterecords::safetyInspections()).archive(shown);
        if (!outcome.ok)
            refusals[index] = outcome.refusal.message;
    });
    // A list of two empty strings, one for each workstation: neither run failed, since a refused
    // archive is an ordinary outcome.
    QCOMPARE(failures, QStringList(2));
    // Joined without a separator, the two slots equal the message only if exactly one was refused.
    // Two refusals would give it twice and none would give an empty text.
    QCOMPARE(QStringList({refusals[0], refusals[1]}).join(QString()), siterecords::kRecordNotUnarchived);
}

void SiteRecordStoreTest::numbersIndependentAndDistinct()
{
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    QStringList numbers[6];
    const QStringList failures = runWorkstations(t, 6, [&](platform::Db& db, int index) {
        // Workstations 0 and 3 draw AQ numbers, 1 and 4 ZL, 2 and 5 HY. With three saves each, two
        // stations compete for six numbers of every kind.
        const RecordProfile& profile = profileNamed(QStringList{"AQ", "ZL", "HY"}.at(index % 3));
        SiteRecordStore store(db, session, profile);
        for (int i = 0; i < 3; ++i)
            numbers[index] << saved(store.save(recordOf(profile, kSiteA, session.personName)));
    });
    QCOMPARE(failures, QStringList(6));
    QSet<QString> all;
    for (const QStringList& drawn : numbers)
        for (const QString& number : drawn)
            all.insert(number);
    // The set drops duplicates, so a size of 18 from 6 times 3 saves means that no number was
    // given out twice.
    QCOMPARE(all.size(), 18);
    const QString today = t->serverToday().toString(QStringLiteral("yyMMdd"));
    for (const QString& prefix : {QStringLiteral("AQ"), QStringLiteral("ZL"), QStringLiteral("HY")})
        for (int serial = 1; serial <= 6; ++serial)
            QVERIFY(all.contains(prefix + today + QString::number(serial).rightJustified(3, u'0')));
}

void SiteRecordStoreTest::rightsAreChecked()
{
    TestDb t;
    addInspectionSites(t.db());
    common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    const QString number =
        saved(SiteRecordStore(t.db(), session, siterecords::safetyInspections()).save(inspection(kSiteA, "张三")));
    // Right 161 covers adding and deleting safety inspections. Archiving below still succeeds
    // without it.
    session.functionList[161 - 1] = u'0';
    SiteRecordStore store(t.db(), session, siterecords::safetyInspections());
    QCOMPARE(store.save(inspection(kSiteA, "张三")).refusal.message, common::kNotPermitted);
    QCOMPARE(store.remove(number, store.load(number)->version).refusal.message, common::kNotPermitted);
    QVERIFY(store.archive(*store.load(number)).ok);
    // The store was built before this change, and the refusal expected next depends on it seeing
    // the changed list. Right 162 covers undoing an archive.
    session.functionList[162 - 1] = u'0';
    QCOMPARE(store.undoArchive(number, store.load(number)->version).refusal.message, common::kNotPermitted);
}

void SiteRecordStoreTest::writesStayInTheUsersSites()
{
    TestDb t;
    addInspectionSites(t.db());
    const common::Session filler = userOf(QStringLiteral("张三"), {kSiteA, kSiteB});
    SiteRecordStore own(t.db(), filler, siterecords::qualityInspections());
    const QString number = saved(own.save(inspection(kSiteB, filler.personName)));
    // He logs in again with 一号工地 only: his record of 二号工地 stays listed
    // in the quality archive (by filler) but is no longer his to write.
    const common::Session narrowed = userOf(QStringLiteral("张三"), {kSiteA});
    SiteRecordStore store(t.db(), narrowed, siterecords::qualityInspections());
    // The name is the same in both sessions, so the listing by filler still finds the record
    // although its site is no longer among the user's.
    QCOMPARE(store.list(RecordWindow::Archive, siterecords::kUnarchived).size(), size_t(1));
    const SiteRecord shown = *store.load(number);
    QCOMPARE(store.archive(shown).refusal.message, common::kSiteOutOfScope);
    QCOMPARE(store.remove(number, shown.version).refusal.message, common::kSiteOutOfScope);
    // Read back to show that the refused archive and delete left the record in place and
    // unarchived.
    QCOMPARE(store.load(number)->state, siterecords::kUnarchived);
}

void SiteRecordStoreTest::archiveQueuesFollowTheirRights_data()
{
    // Holds the number of the one right taken away, or 0 to leave them all in place.
    QTest::addColumn<int>("withheld");
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<QStringList>("queues");
    const QString safety = QStringLiteral("安全检查记录归档");
    const QString quality = QStringLiteral("质量检查记录归档");
    const QString minutes = QStringLiteral("会议纪要归档");
    QTest::newRow("all three") << 0 << QStringList{kSiteA} << QStringList{safety, quality, minutes};
    QTest::newRow("without 162") << 162 << QStringList{kSiteA} << QStringList{quality, minutes};
    QTest::newRow("without 164") << 164 << QStringList{kSiteA} << QStringList{safety, minutes};
    QTest::newRow("without 166") << 166 << QStringList{kSiteA} << QStringList{safety, quality};
    // The one record at 二号工地 is already archived when the queues are collected, so this archivist
    // has nothing waiting despite holding each right.
    QTest::newRow("another site") << 0 << QStringList{kSiteB} << QStringList{};
}

void SiteRecordStoreTest::archiveQueuesFollowTheirRights()
{
    QFETCH(int, withheld);
    QFETCH(QStringList, sites);
    QFETCH(QStringList, queues);
    TestDb t;
    addInspectionSites(t.db());
    const common::Session filler = userOf(QStringLiteral("张三"), {kSiteA, kSiteB});
    for (const RecordProfile* profile :
         {&siterecords::safetyInspections(), &siterecords::qualityInspections(), &siterecords::meetingMinutes()})
        saved(SiteRecordStore(t.db(), filler, *profile).save(recordOf(*profile, kSiteA, filler.personName)));
    // An archived record waits no more.
    const RecordProfile& archivedOnly = siterecords::qualityInspections();
    saved(SiteRecordStore(t.db(), filler, archivedOnly).save(recordOf(archivedOnly, kSiteB, filler.personName)));
    // Sets the state directly in the table, which needs no archivist and leaves the other records
    // waiting.
    t->exec(QStringLiteral("UPDATE 质量检查记录表 SET 归档状态 = '已归档' WHERE 工地名称 = ?"), {kSiteB});

    common::Session archivist = userOf(QStringLiteral("李四"), sites);
    // Zero must skip this step, as it would otherwise index position -1.
    if (withheld)
        archivist.functionList[withheld - 1] = u'0';
    QStringList shown;
    for (const review::QueueRow& row : review::collectReviewQueues(t.db(), archivist))
        if (row.label.endsWith(QStringLiteral("归档")))
            shown << row.label;
    QCOMPARE(shown, queues);
}

QUARROW_TEST(SiteRecordStoreTest)
#include "site_record_store_test.moc"
