/*
 * Runs the inspection store against a test database for its safety profile (numbers beginning AQ)
 * and its quality profile (ZL). Each test inserts two sites, makes a session with userOf and hands
 * database, session and profile to a store, then judges the outcome's message and what is read
 * back. The checks centre on the state of a record: saving and removing need it unarchived, and
 * archiving and its undoing move it between the two states. Two tests run several stores at once
 * through runWorkstations.
 */
#include "siterecords/inspection_store.h"

#include "common/messages.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QSet>
#include <QTest>

using siterecords::Inspection;
using siterecords::InspectionStore;
using siterecords::RecordProfile;
using siterecords::RecordWindow;

namespace {

const QString kSiteA = QStringLiteral("一号工地");
const QString kSiteB = QStringLiteral("二号工地");

// Makes a session holding all rights, as each of the 300 positions is '1'; a test that needs a
// missing right clears a position afterwards. All users share the person id 7, so the name is what
// tells one filler from another.
common::Session userOf(const QString& name, const QStringList& sites)
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = name;
    s.functionList = QString(300, u'1');
    s.sites = sites;
    return s;
}

void addInspectionSites(platform::Db& db)
{
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?), (2, ?)"), {kSiteA, kSiteB});
}

Inspection inspection(const QString& site, const QString& filler)
{
    Inspection r;
    r.site = site;
    r.kind = QStringLiteral("定期检查");
    r.inspected = QStringLiteral("一队");
    r.inspector = QStringLiteral("安全科");
    r.items = QStringLiteral("脚手架");
    r.findings = QStringLiteral("扣件松动");
    r.conclusion = QStringLiteral("限期整改");
    r.leader = QStringLiteral("李四");
    r.filler = filler;
    r.date = QStringLiteral("2024-03-01");
    return r;
}

// Ends the whole run with the refusal's message when a save fails. QVERIFY would not compile here,
// since it returns without a value.
QString saved(const common::SaveOutcome& outcome)
{
    if (!outcome.saved())
        qFatal("not saved: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

QStringList sitesOf(const std::vector<siterecords::ListedRecord>& rows)
{
    QStringList numbers;
    for (const auto& row : rows)
        numbers << row.site;
    return numbers;
}

const RecordProfile& profileNamed(const QString& name)
{
    return name == "AQ" ? siterecords::safetyInspections() : siterecords::qualityInspections();
}

} // namespace

class InspectionStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsFollowTheirRule_data();
    void listsFollowTheirRule();
    void fieldChecks_data();
    void fieldChecks();
    void changeAndDeleteOnlyWhileUnarchived();
    void archiveAndUndoWriteTheirColumns();
    void twoArchivistsOneWins();
    void numbersIndependentAndDistinct();
    void rightsAreChecked();
};

void InspectionStoreTest::listsFollowTheirRule_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("archiveWindow");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("sites");
    // Rows are listed by their site: A by 张三, B by 王五.
    QTest::newRow("safety register: own fillings, any site") << "AQ" << false << "王五" << QStringList{kSiteB};
    // The two profiles use opposite rules: safety lists own fillings in the register and the
    // user's sites in the archive, quality the other way round. 王五 reads with 一号工地 only, so a site
    // rule yields 张三's record at A and an own-filling rule yields his own at B.
    QTest::newRow("safety archive: the user's sites") << "AQ" << true << "王五" << QStringList{kSiteA};
    QTest::newRow("quality register: the user's sites") << "ZL" << false << "王五" << QStringList{kSiteA};
    QTest::newRow("quality archive: own fillings, any site") << "ZL" << true << "王五" << QStringList{kSiteB};
    // The superuser gets both records although the test gives this session no sites at all.
    QTest::newRow("superuser: all") << "AQ" << false << common::Session::kSuperuserName
                                    << QStringList{kSiteA, kSiteB};
}

void InspectionStoreTest::listsFollowTheirRule()
{
    QFETCH(QString, profile);
    QFETCH(bool, archiveWindow);
    QFETCH(QString, user);
    QFETCH(QStringList, sites);
    TestDb t;
    addInspectionSites(t.db());
    const common::Session zhang = userOf(QStringLiteral("张三"), {kSiteA, kSiteB});
    const common::Session wang = userOf(QStringLiteral("王五"), {kSiteA, kSiteB});
    InspectionStore(t.db(), zhang, profileNamed(profile)).save(inspection(kSiteA, zhang.personName));
    InspectionStore(t.db(), wang, profileNamed(profile)).save(inspection(kSiteB, wang.personName));

    // Both log in with 一号工地 only: 王五's own filling lies outside.
    const common::Session session = userOf(user, user == common::Session::kSuperuserName ? QStringList{} : QStringList{kSiteA});
    InspectionStore store(t.db(), session, profileNamed(profile));
    const RecordWindow window = archiveWindow ? RecordWindow::Archive : RecordWindow::Register;
    QCOMPARE(sitesOf(store.list(window, siterecords::kUnarchived)), sites);
    QVERIFY(store.list(window, siterecords::kArchived).empty());
}

void InspectionStoreTest::fieldChecks_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::newRow("no kind") << "kind" << "" << "请选择检查类型！" << "kind";
    QTest::newRow("no site") << "site" << "" << "请选择工地名称！" << "site";
    QTest::newRow("blank unit passes, no findings") << "findings" << "" << "请输入检查检查记录！" << "findings";
    // Blanks count as no date here, while an empty review date is accepted.
    QTest::newRow("blank date") << "date" << "  " << siterecords::kBadInspectionDate << "date";
    QTest::newRow("letters as review date") << "reviewDate" << "abc" << siterecords::kBadInspectionDate
                                            << "reviewDate";
}

void InspectionStoreTest::fieldChecks()
{
    QFETCH(QString, member);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, field);
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    InspectionStore store(t.db(), session, siterecords::safetyInspections());
    Inspection r = inspection(kSiteA, session.personName);
    // Set in each run: a unit of one blank must pass, or its own refusal could appear in place of
    // the expected message.
    r.inspected = QStringLiteral(" ");
    // Turns the row's text into a pointer to member, so one body can spoil a different field per
    // row. A name not listed here falls through to reviewDate.
    QString Inspection::*target = member == "kind" ? &Inspection::kind
        : member == "site"                         ? &Inspection::site
        : member == "findings"                     ? &Inspection::findings
        : member == "date"                         ? &Inspection::date
                                                   : &Inspection::reviewDate;
    r.*target = value;
    const common::SaveOutcome outcome = store.save(r);
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, field);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 安全检查记录表")).toInt(), 0);
}

void InspectionStoreTest::changeAndDeleteOnlyWhileUnarchived()
{
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    InspectionStore store(t.db(), session, siterecords::safetyInspections());
    const QString number = saved(store.save(inspection(kSiteA, session.personName)));
    QVERIFY(number.startsWith(QStringLiteral("AQ")));

    Inspection shown = *store.load(number);
    QCOMPARE(shown.state, siterecords::kUnarchived);
    QVERIFY(shown.reviewDate.isEmpty());
    // An empty review date is stored as NULL and read back as an empty string.
    QVERIFY(t->scalar(QStringLiteral("SELECT 复查日期 FROM 安全检查记录表")).isNull());
    shown.findings = QStringLiteral("已整改");
    // Slashes and single digits are accepted and come back as 2024-03-05. The save below returns
    // the same number, so a loaded record is changed in place and not added again.
    shown.reviewDate = QStringLiteral("2024/3/5");
    QCOMPARE(saved(store.save(shown)), number);
    QCOMPARE(store.load(number)->findings, QStringLiteral("已整改"));
    QCOMPARE(store.load(number)->reviewDate, QStringLiteral("2024-03-05"));

    QVERIFY(store.archive(shown).ok);
    // shown still says unarchived, as it was loaded before the archiving, so the refusal has to
    // come from the stored state. Otherwise an outdated copy could overwrite an archived record.
    const common::SaveOutcome change = store.save(shown);
    QCOMPARE(change.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(change.refusal.message, siterecords::kRecordNotUnarchived);
    QCOMPARE(store.remove(number).refusal.message, siterecords::kRecordNotUnarchived);
    QVERIFY(store.undoArchive(number).ok);
    QVERIFY(store.remove(number).ok);
    // The record is gone by now; a missing number gets the same message as an archived one.
    QCOMPARE(store.remove(number).refusal.message, siterecords::kRecordNotUnarchived);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 安全检查记录表")).toInt(), 0);
}

void InspectionStoreTest::archiveAndUndoWriteTheirColumns()
{
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    InspectionStore store(t.db(), session, siterecords::qualityInspections());
    const QString number = saved(store.save(inspection(kSiteA, session.personName)));
    Inspection shown = *store.load(number);
    // Set on the copy in hand and not saved, so reading it back below shows that archive writes
    // the review itself.
    shown.review = QStringLiteral("合格");
    QVERIFY(store.archive(shown).ok);
    const Inspection filed = *store.load(number);
    QCOMPARE(filed.review, QStringLiteral("合格"));
    QCOMPARE(filed.state, siterecords::kArchived);
    QCOMPARE(filed.archivist, session.personName);
    QCOMPARE(filed.archiveDate, t->serverToday().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(store.archive(shown).refusal.message, siterecords::kRecordNotUnarchived);

    QVERIFY(store.undoArchive(number).ok);
    const Inspection back = *store.load(number);
    QCOMPARE(back.state, siterecords::kUnarchived);
    // Undoing clears the archivist and the archive date but keeps the review text.
    QVERIFY(back.archivist.isEmpty());
    QVERIFY(back.archiveDate.isEmpty());
    QCOMPARE(back.review, QStringLiteral("合格"));
    QCOMPARE(store.undoArchive(number).refusal.message, siterecords::kRecordNotArchived);
}

void InspectionStoreTest::twoArchivistsOneWins()
{
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    const QString number =
        saved(InspectionStore(t.db(), session, siterecords::safetyInspections()).save(inspection(kSiteA, "张三")));
    // Loaded once before either workstation starts, so both archive from a copy that says
    // unarchived and only the stored state can decide between them.
    const Inspection shown = *InspectionStore(t.db(), session, siterecords::safetyInspections()).load(number);
    QString refusals[2];
    const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int index) {
        const common::WriteOutcome outcome =
            InspectionStore(db, session, siterecords::safetyInspections()).archive(shown);
        if (!outcome.ok)
            refusals[index] = outcome.refusal.message;
    });
    // QStringList(2) is a list of two empty strings, one per workstation, meaning that neither
    // reported a failure.
    QCOMPARE(failures, QStringList(2));
    // Joining counts the refusals: none gives an empty text, one gives the message once and two
    // give it twice, so exactly one refusal passes.
    QCOMPARE(QStringList({refusals[0], refusals[1]}).join(QString()), siterecords::kRecordNotUnarchived);
}

void InspectionStoreTest::numbersIndependentAndDistinct()
{
    TestDb t;
    addInspectionSites(t.db());
    const common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    QStringList numbers[4];
    const QStringList failures = runWorkstations(t, 4, [&](platform::Db& db, int index) {
        // Workstations 0 and 2 draw safety numbers, 1 and 3 quality numbers. With three saves
        // each, that is six per profile and twelve in all.
        const RecordProfile& profile = index % 2 ? siterecords::qualityInspections() : siterecords::safetyInspections();
        InspectionStore store(db, session, profile);
        for (int i = 0; i < 3; ++i)
            numbers[index] << saved(store.save(inspection(kSiteA, session.personName)));
    });
    QCOMPARE(failures, QStringList(4));
    QSet<QString> all;
    for (const QStringList& drawn : numbers)
        for (const QString& number : drawn)
            all.insert(number);
    // A number drawn twice would collapse in the set and leave fewer than 12.
    QCOMPARE(all.size(), 12);
    const QString today = t->serverToday().toString(QStringLiteral("yyMMdd"));
    // Each prefix has its own serials, so both must run from 001 to 006 without a gap; on
    // 2024-03-01 the first would be AQ240301001.
    for (const QString& prefix : {QStringLiteral("AQ"), QStringLiteral("ZL")})
        for (int serial = 1; serial <= 6; ++serial)
            QVERIFY(all.contains(prefix + today + QString::number(serial).rightJustified(3, u'0')));
}

void InspectionStoreTest::rightsAreChecked()
{
    TestDb t;
    addInspectionSites(t.db());
    common::Session session = userOf(QStringLiteral("张三"), {kSiteA});
    const QString number =
        saved(InspectionStore(t.db(), session, siterecords::safetyInspections()).save(inspection(kSiteA, "张三")));
    // Rights are numbered from 1 and the string from 0, so right 161 is at index 160. Without it
    // save and remove are refused, while load and archive still work.
    session.functionList[161 - 1] = u'0';
    InspectionStore store(t.db(), session, siterecords::safetyInspections());
    QCOMPARE(store.save(inspection(kSiteA, "张三")).refusal.message, common::kNotPermitted);
    QCOMPARE(store.remove(number).refusal.message, common::kNotPermitted);
    QVERIFY(store.archive(*store.load(number)).ok);
    // The store was made before this change and must still refuse, so it looks at the caller's
    // session and not at a copy; the session has to outlive the store.
    session.functionList[162 - 1] = u'0';
    QCOMPARE(store.undoArchive(number).refusal.message, common::kNotPermitted);
}

QUARROW_TEST(InspectionStoreTest)
#include "inspection_store_test.moc"
