/*
 * Runs the masterdata stores for projects, sites, units, pickers, stages and completion flags
 * against a test database, and checks both what a store returns and what the tables then hold.
 * Each database test makes its own TestDb, seeds rows with plain SQL, builds a session and
 * constructs the store on the two. Row counts are compared with exact numbers, so a row added to a
 * seed changes the expected counts as well. The session is shared with the store by reference,
 * which one test relies on to see the user's scope grow. Refusal tests run once per data row and
 * also check that nothing was written.
 */
#include "admin/operation_password.h"
#include "common/session.h"
#include "common/number_format.h"
#include "masterdata/site_completion_store.h"
#include "masterdata/site_units_store.h"
#include "masterdata/sites_store.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using masterdata::EditMode;
using masterdata::ProjectForm;
using Status = common::SaveOutcome::Status;
using masterdata::SiteForm;

namespace {

// Holds both a single and a double quote, so a value pasted into SQL text instead of bound would
// break the statement. It serves as project name, site name and scope entry.
const QString kQuoted = QStringLiteral("张三's \"工地\"");

// A project form that passes validation if number and name do. The blanks around the client are
// there to be trimmed, and OtherBudget is left unset to show what an untouched amount reads back
// as.
ProjectForm projectForm(const QString& number, const QString& name)
{
    ProjectForm form;
    form[ProjectForm::Number] = number;
    form[ProjectForm::Name] = name;
    form[ProjectForm::Client] = QStringLiteral(" 建设局 ");
    form[ProjectForm::MaterialBudget] = QStringLiteral("1200.5");
    form[ProjectForm::LabourBudget] = QStringLiteral("12");
    return form;
}

// A valid site form in which each refusal test spoils one or two fields. The two dates use
// different notations on purpose, and the number is always 1, even where site 1 already exists.
SiteForm siteForm(const QString& name, const QString& project)
{
    SiteForm form;
    form[SiteForm::Number] = QStringLiteral("1");
    form[SiteForm::Name] = name;
    form[SiteForm::Start] = QStringLiteral("2024/1/5");
    form[SiteForm::End] = QStringLiteral("2025-06-30");
    form[SiteForm::ReceiptFlow] = QStringLiteral("根据采购计划入库");
    form[SiteForm::ProjectName] = project;
    form[SiteForm::Quantity] = QStringLiteral("3500");
    form[SiteForm::Unit] = QStringLiteral("平方米");
    form[SiteForm::Address] = QStringLiteral("  幸福路1号 ");
    return form;
}

// Writes the row directly, past the store's checks, so a test can start from states such as a
// finished project (flag 0) or an odd flag of 2. The default 1 means in progress.
void addProject(platform::Db& db, const QString& number, const QString& name, int flag = 1)
{
    db.exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES (?, ?, ?)", {number, name, flag});
}

// The caller picks the number, which allows gaps in the sequence. The project is a QVariant so
// that it can be null, and it need not name an existing project row.
void addSite(platform::Db& db, int number, const QString& name, const QVariant& project, int flag = 1)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号, 完结标志) VALUES (?, ?, ?, ?)",
            {number, name, project, flag});
}

// The person id must match the PersonID that newSiteJoinsTheUsersListAndScope inserts into 用户表,
// because the store finds the user's row by it. An empty site list makes scopeSites() return the
// fallback site.
common::Session sessionFor(const QStringList& sites)
{
    common::Session session;
    session.personId = "010001";
    session.personName = "张三";
    session.functionList = "1";   // 工地参数设置
    session.sites = sites;
    return session;
}

// "project: site site ..." per tree node.
QStringList treeText(const std::vector<masterdata::ProjectNode>& tree)
{
    QStringList out;
    for (const auto& project : tree) {
        // Flattening the tree lets one comparison check grouping and order together. A project
        // without sites still yields a line, such as "XM02:", so a node that should be absent
        // cannot go unnoticed.
        QString line = project.number + u':';
        for (const auto& site : project.sites)
            line += u' ' + site.name;
        out << line;
    }
    return out;
}

} // namespace

// Qt Test calls the private slots in the order declared. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row, so the two names must stay in step.
class SitesStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldsReadAsTheWindowReadsThem();
    void projectIsSavedAndUpdatedByItsNumber();
    void projectSaveRefuses_data();
    void projectSaveRefuses();
    void newSiteTakesTheNextFreeNumber();
    void siteSaveRefuses_data();
    void siteSaveRefuses();
    void siteUpdateKeepsTheName();
    void treeShowsActiveSitesInScopeUnderActiveProjects();
    void newSiteJoinsTheUsersListAndScope_data();
    void newSiteJoinsTheUsersListAndScope();
    void projectDeletionTakesItsSitesAndKeepsARowOnFailure();
    void unitsPickersAndStagesAreNumberedPerSite();
    void pickerNamesAreUniquePerUnit();
    void completionFlagsAreWrittenPerListAndNeverCopied();
};

void SitesStoreTest::fieldsReadAsTheWindowReadsThem()
{
    // Only the front of the text is read: "-3.5e2x" gives -3.5 times 100, or -350, and the x is
    // dropped. Text without a number in front gives 0, so the result cannot tell an empty field
    // from a real zero.
    QCOMPARE(common::leadingNumber(" 12吨"), 12.0);
    QCOMPARE(common::leadingNumber("-3.5e2x"), -350.0);
    QCOMPARE(common::leadingNumber("吨12"), 0.0);
    QCOMPARE(common::leadingNumber(""), 0.0);
    // Here the whole text has to be a number, unlike with leadingNumber. Blanks around it and a
    // thousands comma are accepted; the text is also passed as the message, so a failure names the
    // culprit.
    for (const char* numeric : {"123", " 123 ", "12.5", "-4", "1,234", "1e5", ".5"})
        QVERIFY2(masterdata::isNumericText(numeric), numeric);
    // "1,23" fails because the group after the comma has two digits instead of three, and "- 4"
    // because of the blank after the sign. Empty text is not numeric either, so emptiness needs a
    // check of its own.
    for (const char* word : {"", "XM01", "12a", "e5", ".", "1,23", "- 4"})
        QVERIFY2(!masterdata::isNumericText(word), word);
    // The year comes first, with slashes or dashes and with or without leading zeros. A text of
    // the right shape but with no such day gives an invalid QDate, so callers have to test
    // isValid().
    QCOMPARE(masterdata::parseDateText("2024/1/5"), QDate(2024, 1, 5));
    QCOMPARE(masterdata::parseDateText(" 2024-01-05 "), QDate(2024, 1, 5));
    QVERIFY(!masterdata::parseDateText("2024-02-30").isValid());
    QVERIFY(!masterdata::parseDateText("5/1/2024").isValid());
}

// Follows one project through insert, load and update, with its number as the key throughout.
void SitesStoreTest::projectIsSavedAndUpdatedByItsNumber()
{
    TestDb t;
    common::Session session = sessionFor({});
    masterdata::SitesStore store(t.db(), session);
    // Saved as " XM01 " and loaded as "XM01", which only works if the number is trimmed before it
    // is stored.
    QVERIFY(store.saveProject(EditMode::New, projectForm(" XM01 ", kQuoted)).saved());
    auto loaded = store.loadProject("XM01");
    // QVERIFY leaves the test function on failure, so the dereferences below are not reached with
    // an empty result.
    QVERIFY(loaded);
    QCOMPARE((*loaded)[ProjectForm::Name], kQuoted);
    QCOMPARE((*loaded)[ProjectForm::Client], QStringLiteral("建设局"));
    QCOMPARE((*loaded)[ProjectForm::MaterialBudget], QStringLiteral("1200.5"));
    QCOMPARE((*loaded)[ProjectForm::LabourBudget], QStringLiteral("12"));
    // This amount was never filled in; it comes back as "0" and not as empty text.
    QCOMPARE((*loaded)[ProjectForm::OtherBudget], QStringLiteral("0"));
    QCOMPARE(t->scalar("SELECT 完结标志 FROM 工程项目表").toInt(), 1);

    // Editing starts from the loaded form, so the fields not touched here go back with the values
    // they had.
    ProjectForm changed = *loaded;
    changed[ProjectForm::Builder] = "三建";
    QVERIFY(store.saveProject(EditMode::Edit, changed).saved());
    QCOMPARE(t->scalar("SELECT 承建单位 FROM 工程项目表 WHERE 工程项目编号 = 'XM01'").toString(), QStringLiteral("三建"));
    // A finished project stays finished when its page is saved.
    t->exec("UPDATE 工程项目表 SET 完结标志 = 0");
    // An insert sets the flag to 1. An update that did the same would reopen the project that was
    // just marked finished.
    QVERIFY(store.saveProject(EditMode::Edit, changed).saved());
    QCOMPARE(t->scalar("SELECT 完结标志 FROM 工程项目表").toInt(), 0);

    QCOMPARE(store.saveProject(EditMode::None, changed).refusal.message, masterdata::kNothingToSave);
    // XM02 has no row, so the edit must be refused. The count of 1 below shows that it did not
    // fall back to an insert.
    changed[ProjectForm::Number] = "XM02";
    const auto gone = store.saveProject(EditMode::Edit, changed);
    QCOMPARE(gone.status, Status::Refused);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工程项目表").toInt(), 1);
}

void SitesStoreTest::projectSaveRefuses_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    // The mode travels through the data table as an int and is cast back to EditMode in the test.
    const int n = int(EditMode::New);
    const int e = int(EditMode::Edit);
    // The refusal says what the number lacks: something besides digits.
    const QString numeric = QStringLiteral("工程项目编号不能全是数字，必须是字母或汉字与数字的组合（如XM01）！");
    // Two blanks count as empty. The last column names the form field that the refusal has to
    // point at.
    QTest::newRow("no number") << n << "  " << "新项目" << "工程项目编号不能为空！" << ProjectForm::fieldName(ProjectForm::Number);
    QTest::newRow("digits") << n << "123" << "新项目" << numeric << ProjectForm::fieldName(ProjectForm::Number);
    QTest::newRow("digits led by a zero") << n << "01" << "新项目" << numeric << ProjectForm::fieldName(ProjectForm::Number);
    QTest::newRow("digits within blanks") << n << " 123 " << "新项目" << numeric << ProjectForm::fieldName(ProjectForm::Number);
    // These two contain a character that is no digit and are still refused, because the rule is
    // whether the whole text reads as a number. XM01 passes that rule since its letters keep it
    // from being one.
    QTest::newRow("decimal") << n << "12.5" << "新项目" << numeric << ProjectForm::fieldName(ProjectForm::Number);
    QTest::newRow("negative") << n << "-4" << "新项目" << numeric << ProjectForm::fieldName(ProjectForm::Number);
    QTest::newRow("no name") << n << "XM09" << " " << "工程项目名称不能为空！" << ProjectForm::fieldName(ProjectForm::Name);
    // Each of the two duplicate rows has a single fault: here the number XM09 is free and only the
    // name is taken, in the next row it is the other way round.
    QTest::newRow("name taken") << n << "XM09" << "老项目" << "该工程项目名称已经存在！" << ProjectForm::fieldName(ProjectForm::Name);
    QTest::newRow("number taken") << n << "XM01" << "新项目" << "该工程项目编号已经存在！" << ProjectForm::fieldName(ProjectForm::Number);
    // In edit mode XM02 exists under the name 二期, and 老项目 belongs to XM01. The name check
    // therefore has to look at the other projects on an update too.
    QTest::newRow("renamed onto another") << e << "XM02" << "老项目" << "该工程项目名称已经存在！"
                                          << ProjectForm::fieldName(ProjectForm::Name);
    // 51 characters is the first length beyond the limit of 50.
    QTest::newRow("name too long") << n << "XM09" << QString(51, u'项') << "工程项目名称不能超过50个字符！"
                                   << ProjectForm::fieldName(ProjectForm::Name);
}

void SitesStoreTest::projectSaveRefuses()
{
    QFETCH(int, mode);
    QFETCH(QString, number);
    QFETCH(QString, name);
    TestDb t;
    // The data rows refer to these two projects: XM01 is the taken number, 老项目 the taken name, and
    // XM02 the project that is renamed.
    addProject(t.db(), "XM01", "老项目");
    addProject(t.db(), "XM02", "二期");
    common::Session session = sessionFor({});
    masterdata::SitesStore store(t.db(), session);
    const auto outcome = store.saveProject(EditMode(mode), projectForm(number, name));
    QCOMPARE(outcome.status, Status::Refused);
    // QTEST compares with the column of that name in the current data row, which is why message
    // and field are not fetched above.
    QTEST(outcome.refusal.message, "message");
    QTEST(outcome.refusal.field, "field");
    // A refusal must leave no trace: no third row from the inserts, and no new name on XM02 from
    // the rename.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工程项目表").toInt(), 2);
    QCOMPARE(t->scalar("SELECT 工程项目名称 FROM 工程项目表 WHERE 工程项目编号 = 'XM02'").toString(),
             QStringLiteral("二期"));
}

// The next number is the highest one in use plus one, and it is settled when the site is saved,
// not when the form is opened.
void SitesStoreTest::newSiteTakesTheNextFreeNumber()
{
    TestDb t;
    addProject(t.db(), "XM01", kQuoted);
    common::Session session = sessionFor({});
    masterdata::SitesStore store(t.db(), session);
    // An empty table starts at 1. With 1, 2 and 7 in use the next is 8, so the gap from 3 to 6 is
    // not filled.
    QCOMPARE(store.nextSiteNumber(), 1);
    for (int n : {1, 2, 7})
        addSite(t.db(), n, QStringLiteral("工地%1").arg(n), "XM01");
    QCOMPARE(store.nextSiteNumber(), 8);

    // The form still shows 1, as 添加 offered it before the others were saved.
    const auto saved = store.saveSite(EditMode::New, siteForm(" " + kQuoted + " ", kQuoted));
    QVERIFY(saved.saved());
    // The number given differs from the one in the form, so a caller has to take it from the
    // outcome to find the new site again.
    QCOMPARE(saved.number, QStringLiteral("8"));
    const auto site = store.loadSite(8);
    QVERIFY(site);
    QCOMPARE((*site)[SiteForm::Name], kQuoted);
    // Entered as 2024/1/5 and read back in the dashed form with leading zeros.
    QCOMPARE((*site)[SiteForm::Start], QStringLiteral("2024-01-05"));
    QCOMPARE((*site)[SiteForm::End], QStringLiteral("2025-06-30"));
    QCOMPARE((*site)[SiteForm::Address], QStringLiteral("幸福路1号"));
    QCOMPARE((*site)[SiteForm::ProjectName], kQuoted);
    QCOMPARE((*site)[SiteForm::Budget], QStringLiteral("0"));
    QCOMPARE((*site)[SiteForm::Quantity], QStringLiteral("3500"));
    // The form carries the project's name while the table holds its number. Saving turns 张三's "工地"
    // into XM01, and loading turns it back.
    QCOMPARE(t->scalar("SELECT 工程项目编号 FROM 工地名称 WHERE 工地编号 = 8").toString(), QStringLiteral("XM01"));
    QCOMPARE(t->scalar("SELECT 完结标志 FROM 工地名称 WHERE 工地编号 = 8").toInt(), 1);
}

// Each row changes one field of a valid form, or two when field2 is filled. The focus column is
// the field the refusal should name.
void SitesStoreTest::siteSaveRefuses_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field2");
    QTest::addColumn<QString>("value2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString dateMessage = masterdata::SitesStore::kDateMessage;
    QTest::newRow("name of blanks") << "Name" << "  " << "" << "" << "工地名称不能为空！" << SiteForm::fieldName(SiteForm::Name);
    QTest::newRow("no start") << "Start" << "" << "" << "" << "开始日期不能为空！" << SiteForm::fieldName(SiteForm::Start);
    // Both dates are wrong in different ways: the start is no date and the end is empty. The
    // expected refusal concerns the end, so the check for empty fields has to run before any date
    // is parsed.
    QTest::newRow("emptiness comes before the date form")
        << "Start" << "下周" << "End" << "" << "计划竣工日期不能为空！" << SiteForm::fieldName(SiteForm::End);
    QTest::newRow("no such day") << "Start" << "2024-02-30" << "" << "" << dateMessage << SiteForm::fieldName(SiteForm::Start);
    QTest::newRow("end no date") << "End" << "明年" << "" << "" << dateMessage << SiteForm::fieldName(SiteForm::End);
    QTest::newRow("no receipt flow") << "ReceiptFlow" << " " << "" << "" << "请选择材料入库流程！"
                                     << SiteForm::fieldName(SiteForm::ReceiptFlow);
    // A missing project choice is refused without naming a field, whereas an unknown project name
    // in the next row points at the project field.
    QTest::newRow("no project") << "ProjectName" << " " << "" << "" << "请选择该工地所属的上层项目名称！" << QString();
    QTest::newRow("unknown project") << "ProjectName" << "别的项目" << "" << ""
                                     << "所属工程项目不存在，请从下拉框中选择所属工程项目！"
                                     << SiteForm::fieldName(SiteForm::ProjectName);
    // This is the name of the site the test seeds; the other fields are valid, so only the name
    // can cause the refusal.
    QTest::newRow("name taken") << "Name" << "一号工地" << "" << "" << "该工地名称已经存在，请检查！"
                                << SiteForm::fieldName(SiteForm::Name);
    // It would split users' stored site lists and grant 一号工地.
    QTest::newRow("comma in the name") << "Name" << "二号,一号工地" << "" << ""
                                       << masterdata::SitesStore::kCommaInName << SiteForm::fieldName(SiteForm::Name);
    QTest::newRow("address too long") << "Address" << QString(51, u'路') << "" << "" << "项目地址不能超过50个字符！"
                                      << SiteForm::fieldName(SiteForm::Address);
}

void SitesStoreTest::siteSaveRefuses()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, field2);
    QFETCH(QString, value2);
    TestDb t;
    addProject(t.db(), "XM01", "一期");
    addSite(t.db(), 1, "一号工地", "XM01");
    common::Session session = sessionFor({});
    masterdata::SitesStore store(t.db(), session);
    SiteForm form = siteForm("二号工地", "一期");
    // The two lists run in parallel: the position of a name here picks the field below. A field
    // name used in the data table must be added to both at the same position, since an unlisted
    // one gives index -1.
    const QStringList names = {"Name", "Start", "End", "ReceiptFlow", "ProjectName", "Address"};
    const SiteForm::Field fields[] = {SiteForm::Name, SiteForm::Start, SiteForm::End, SiteForm::ReceiptFlow,
                                      SiteForm::ProjectName, SiteForm::Address};
    form[fields[names.indexOf(field)]] = value;
    if (!field2.isEmpty())
        form[fields[names.indexOf(field2)]] = value2;
    const auto outcome = store.saveSite(EditMode::New, form);
    QCOMPARE(outcome.status, Status::Refused);
    QTEST(outcome.refusal.message, "message");
    QTEST(outcome.refusal.field, "focus");
    // Only the seeded site may be left after a refusal.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工地名称").toInt(), 1);
}

// An update writes the project and the other fields but ignores a changed site name. The save
// still succeeds, so the caller gets no sign that the name was left alone.
void SitesStoreTest::siteUpdateKeepsTheName()
{
    TestDb t;
    addProject(t.db(), "XM01", "一期");
    addProject(t.db(), "XM02", "二期");
    addSite(t.db(), 3, "一号工地", "XM01");
    common::Session session = sessionFor({});
    masterdata::SitesStore store(t.db(), session);
    SiteForm form = *store.loadSite(3);
    form[SiteForm::Name] = "改了名";
    form[SiteForm::ProjectName] = "二期";
    form[SiteForm::Structure] = "框架";
    // The seeded row has neither receipt flow nor dates. They are filled in here because these are
    // fields a save insists on.
    form[SiteForm::ReceiptFlow] = "不根据采购计划入库";
    form[SiteForm::Start] = "2024-03-01";
    form[SiteForm::End] = "2024-12-01";
    QVERIFY(store.saveSite(EditMode::Edit, form).saved());
    const platform::Rows row = t->query("SELECT 工地名称, 工程项目编号, 结构 FROM 工地名称 WHERE 工地编号 = 3");
    QCOMPARE(row.at(0, 0).toString(), QStringLiteral("一号工地"));
    // The form named the project 二期, which the save resolved to its number XM02.
    QCOMPARE(row.at(0, 1).toString(), QStringLiteral("XM02"));
    QCOMPARE(row.at(0, 2).toString(), QStringLiteral("框架"));

    // A number that names no site (added and never saved) is no success.
    form[SiteForm::Number] = "9";
    QCOMPARE(store.saveSite(EditMode::Edit, form).status, Status::Refused);
}

// A site appears only if it is active, lies in the session's scope and belongs to an active
// project. Sites 1 and 6 meet all three conditions; each of the others fails exactly one.
void SitesStoreTest::treeShowsActiveSitesInScopeUnderActiveProjects()
{
    TestDb t;
    addProject(t.db(), "XM01", "一期");
    addProject(t.db(), "XM02", "已完项目", 0);
    addProject(t.db(), "XM03", "三期");
    addSite(t.db(), 1, kQuoted, "XM01");
    addSite(t.db(), 2, "已完工地", "XM01", 0);
    addSite(t.db(), 3, "别人的工地", "XM01");
    addSite(t.db(), 4, "完结项目下的工地", "XM02");
    // A null of string type, so the site has no project at all, which differs from one with an
    // empty project number.
    addSite(t.db(), 5, "无项目工地", QVariant(QMetaType(QMetaType::QString)));
    addSite(t.db(), 6, "三期工地", "XM03");
    // Only 别人的工地 is left out of the scope. The finished site, the one under a finished project and
    // the one without a project are in it, so their absence from the tree has to come from the
    // other conditions.
    common::Session session =
        sessionFor({kQuoted, "已完工地", "完结项目下的工地", "无项目工地", "三期工地"});
    masterdata::SitesStore store(t.db(), session);
    QCOMPARE(treeText(store.projectTree()), (QStringList{"XM01: " + kQuoted, "XM03: 三期工地"}));
    // The site's project choice offers finished projects too.
    QCOMPARE(store.projectNames(), (QStringList{"一期", "已完项目", "三期"}));
}

void SitesStoreTest::newSiteJoinsTheUsersListAndScope_data()
{
    // The stored list ends each name with a comma, so adding C to "A,B," gives "A,B,C,". This is
    // the form in which the list must be written back.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("expectedList");
    QTest::addColumn<QStringList>("expectedScope");
    QTest::newRow("two sites") << "A,B," << QStringList{"A", "B"} << "A,B,C," << QStringList{"A", "B", "C"};
    // Without a ticked site the scope holds the fallback site, and keeps it.
    QTest::newRow("none") << "" << QStringList{} << "C," << QStringList{"测试工地", "C"};
}

// Adding a site has to change two places: the list in 用户表 for later sessions and the scope of the
// session now running.
void SitesStoreTest::newSiteJoinsTheUsersListAndScope()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, ticked);
    TestDb t;
    t->exec("INSERT INTO 用户表(PersonID, PersonName, GdList) VALUES ('010001', '张三', ?)", {stored});
    common::Session session = sessionFor(ticked);
    masterdata::SitesStore store(t.db(), session);
    // The blanks must go before the name is appended, or the stored list would hold a name that
    // matches no site.
    QVERIFY(store.addSiteToUser(" C ").ok);
    QTEST(t->scalar("SELECT GdList FROM 用户表 WHERE PersonID = '010001'").toString(), "expectedList");
    // Reads the test's own session object, which shows that the store changed it in place and did
    // not work on a copy.
    QTEST(session.scopeSites(), "expectedScope");
}

// Deleting a project deletes its sites and their dependent rows first, and the project row goes
// only if every site went.
void SitesStoreTest::projectDeletionTakesItsSitesAndKeepsARowOnFailure()
{
    TestDb t;
    addProject(t.db(), "XM01", "一期");
    addProject(t.db(), "XM02", "二期");
    addSite(t.db(), 1, kQuoted, "XM01");
    addSite(t.db(), 2, "二号工地", "XM01");
    addSite(t.db(), 3, "三号工地", "XM02");
    // These rows refer to a site by name. J1 hangs on a site of XM01 and J2 on the site of XM02,
    // so each project deletion concerns one of them.
    t->exec("INSERT INTO 借款表(编号, 工地名称) VALUES ('J1', ?), ('J2', '三号工地')", {kQuoted});
    // Gives the store a contracts directory of its own, which is removed when the test ends.
    QTemporaryDir contracts;
    common::Session session = sessionFor({});
    masterdata::SitesStore store(t.db(), session, contracts.path());
    admin::setOperationPassword(t.db(), admin::guarded::kDeleteProject, "删项目");
    admin::setOperationPassword(t.db(), admin::guarded::kDeleteSite, "删工地");

    // Each deletion asks its own password in the store: no caller gets past it.
    for (const QString wrong : {"", "删工地", "删项"}) {
        // The three tries are an empty password, the one for deleting sites and one cut short. A
        // refusal comes back as a filled result with its message, not as an empty one.
        const auto refused = store.deleteProject("XM01", wrong);
        QVERIFY(refused && !refused->projectDeleted && refused->sites.empty());
        QCOMPARE(refused->refusal, admin::kWrongOperationPassword);
        // The site password would be right here, so that round uses the project password instead.
        // Each operation must reject the password of the other.
        const auto site = store.deleteSite(3, wrong == "删工地" ? "删项目" : wrong);
        QVERIFY(site && !site->deleted);
        QCOMPARE(site->refusal, admin::kWrongOperationPassword);
    }
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工程项目表").toInt(), 2);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工地名称").toInt(), 3);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 借款表").toInt(), 2);

    // With the right password but a blank or unknown number the result is empty, which tells "no
    // such project" apart from a refused or failed deletion.
    QVERIFY(!store.deleteProject("  ", "删项目"));
    QVERIFY(!store.deleteProject("XM09", "删项目"));
    // Blanks around both the number and the password are ignored.
    const auto deleted = store.deleteProject(" XM01 ", " 删项目 ");
    QVERIFY(deleted && deleted->projectDeleted);
    // The result has one entry for each site of the project, so a caller can report them one by
    // one.
    QCOMPARE(int(deleted->sites.size()), 2);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工程项目表").toInt(), 1);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工地名称").toInt(), 1);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 借款表").toInt(), 1);

    // A site that cannot go keeps its project, so that it stays reachable.
    if (t->backend() == platform::Backend::SQLite) {
        // The trigger fires per deleted row, so it needs J2 to be still there. Deleting the site
        // of XM02 then fails at its row in 借款表.
        t->exec("CREATE TRIGGER block BEFORE DELETE ON 借款表 BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    } else {
        // A trigger in PL/pgSQL calls a function, which must exist before the trigger is created.
        t->exec("CREATE FUNCTION block() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'blocked'; END $$ "
                "LANGUAGE plpgsql");
        t->exec("CREATE TRIGGER block BEFORE DELETE ON 借款表 FOR EACH ROW EXECUTE FUNCTION block()");
    }
    // The password is right and the project exists, so the result is filled; it reports the
    // failure through the site's entry and the project that was kept.
    const auto kept = store.deleteProject("XM02", "删项目");
    QVERIFY(kept && !kept->projectDeleted);
    QCOMPARE(int(kept->sites.size()), 1);
    QVERIFY(!kept->sites.front().deleted);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工程项目表").toInt(), 1);
    // The error arose in 借款表, yet the row in 工地名称 is still there: a failed deletion must not leave
    // the site half removed.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工地名称").toInt(), 1);
}

// Units and stages are numbered within their site, pickers within their unit. A new entry takes
// the highest number plus one, whatever number the caller passes.
void SitesStoreTest::unitsPickersAndStagesAreNumberedPerSite()
{
    TestDb t;
    addSite(t.db(), 1, "一号工地", "XM01");
    addSite(t.db(), 2, "二号工地", "XM01");
    const common::Session session = sessionFor({});
    masterdata::SiteUnitsStore store(t.db(), session);
    QCOMPARE(store.nextUnitNumber(1), 1);
    for (int n : {1, 2, 5})
        t->exec("INSERT INTO 承包商(工地编号, 承包商编号, 承包商名称) VALUES (1, ?, ?)", {n, QStringLiteral("班组%1").arg(n)});
    // Units 1, 2 and 5 lead to 6, while site 2 has no units and starts at 1.
    QCOMPARE(store.nextUnitNumber(1), 6);
    QCOMPARE(store.nextUnitNumber(2), 1);
    // The number shown (here a stale 2) is a preview: the insert takes the next free one.
    const auto unit = store.saveUnit(EditMode::New, 1, 2, " 木工班 ");
    QVERIFY(unit.saved());
    QCOMPARE(unit.number, QStringLiteral("6"));
    // Taking the last element relies on units() returning them in order of number, so that the new
    // unit 6 comes at the end.
    QCOMPARE(store.units(1).back().name, QStringLiteral("木工班"));
    // In edit mode the number passed does count: it selects the unit to rename.
    QVERIFY(store.saveUnit(EditMode::Edit, 1, 6, "瓦工班").saved());
    QCOMPARE(store.units(1).back().name, QStringLiteral("瓦工班"));
    // Site number 0 stands for no site chosen and is refused with a message of its own.
    QCOMPARE(store.saveUnit(EditMode::New, 0, 1, "x").refusal.message, masterdata::SiteUnitsStore::kNoSite);
    QCOMPARE(store.saveUnit(EditMode::New, 1, 1, " ").refusal.message, QStringLiteral("施工单位名称不能为空！"));
    QCOMPARE(store.saveUnit(EditMode::None, 1, 1, "x").refusal.message, masterdata::kNothingToSave);

    QCOMPARE(store.nextPickerNumber(1, 1), 1);
    // The fourth argument, the picker's number, is 0 because a new picker gets its number from the
    // store. 李四 and 王五 both become 1, being in different units, and 赵六 becomes 2 in the second.
    QCOMPARE(store.savePicker(EditMode::New, 1, 1, 0, "李四").number, QStringLiteral("1"));
    QCOMPARE(store.savePicker(EditMode::New, 1, 2, 0, "王五").number, QStringLiteral("1"));
    QCOMPARE(store.savePicker(EditMode::New, 1, 2, 0, "赵六").number, QStringLiteral("2"));
    QCOMPARE(store.nextPickerNumber(1, 2), 3);
    // Site 1 has units 1, 2, 5 and 6 by now, so unit 9 cannot take a picker.
    QCOMPARE(store.savePicker(EditMode::New, 1, 9, 0, "钱七").refusal.message, masterdata::SiteUnitsStore::kNoUnit);

    QCOMPARE(store.nextStageNumber(1), 1);
    QCOMPARE(store.saveStage(EditMode::New, 1, 0, "基础").number, QStringLiteral("1"));
    QCOMPARE(store.saveStage(EditMode::New, 1, 0, "主体").number, QStringLiteral("2"));
    // One character over the limit of 30. No row may result, or the count after the deletion below
    // would be 2.
    QCOMPARE(store.saveStage(EditMode::New, 1, 0, QString(31, u'段')).refusal.message,
             QStringLiteral("进度名称不能超过30个字符！"));
    QVERIFY(store.deleteStage(1, 1).ok);
    QCOMPARE(store.stages(1).size(), size_t(1));

    // A unit goes with its pickers and nothing else.
    QVERIFY(store.deleteUnit(1, 2).ok);
    QCOMPARE(store.pickers(1, 2).size(), size_t(0));
    QCOMPARE(store.pickers(1, 1).size(), size_t(1));
    QCOMPARE(store.units(1).size(), size_t(3));
}

// The same name may occur in two units of a site but not twice in one.
void SitesStoreTest::pickerNamesAreUniquePerUnit()
{
    TestDb t;
    addSite(t.db(), 1, "一号工地", "XM01");
    t->exec("INSERT INTO 承包商(工地编号, 承包商编号, 承包商名称) VALUES (1, 1, '甲'), (1, 2, '乙')");
    const common::Session session = sessionFor({});
    masterdata::SiteUnitsStore store(t.db(), session);
    QVERIFY(store.savePicker(EditMode::New, 1, 1, 0, "李四").saved());
    const QString taken = QStringLiteral("对不起次领料人已经设置，请重新设置！");
    // The blanks are trimmed before the comparison, so they do not make the name a different one.
    QCOMPARE(store.savePicker(EditMode::New, 1, 1, 0, " 李四 ").refusal.message, taken);
    // Saving a picker under the name he already has is refused as well.
    QCOMPARE(store.savePicker(EditMode::Edit, 1, 1, 1, "李四").refusal.message, taken);
    QVERIFY(store.savePicker(EditMode::New, 1, 2, 0, "李四").saved());
    QCOMPARE(store.savePicker(EditMode::New, 1, 1, 0, "").refusal.message, QStringLiteral("领料人姓名不能为空！"));
    // One 李四 in each unit; none of the refused saves added a row.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 提货人").toInt(), 2);
}

// The store turns flags into ticks and writes the ticks back, separately for projects and sites.
// Finishing a project must not finish its sites.
void SitesStoreTest::completionFlagsAreWrittenPerListAndNeverCopied()
{
    TestDb t;
    addProject(t.db(), "XM01", kQuoted, 1);
    addProject(t.db(), "XM02", "二期", 0);
    addProject(t.db(), "XM03", "三期", 2);
    // The flag column is left out to get NULL, which addProject cannot produce because its flag is
    // an int.
    t->exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称) VALUES ('XM04', '四期')");
    addSite(t.db(), 1, "一号工地", "XM01", 1);
    addSite(t.db(), 2, "二号工地", "XM01", 0);
    addSite(t.db(), 3, "别的工地", "XM02", 1);
    const common::Session session = sessionFor({});
    masterdata::SiteCompletionStore store(t.db(), session);
    auto projects = store.projects();
    QCOMPARE(int(projects.size()), 4);
    // Only a flag of 1 is ticked: 0, 2 and NULL are not.
    QCOMPARE(projects[0].inProgress, true);
    QCOMPARE(projects[1].inProgress, false);
    QCOMPARE(projects[2].inProgress, false);
    QCOMPARE(projects[3].inProgress, false);
    // Sites are looked up by the project's name, blanks ignored. The finished second site is
    // included, since it must be possible to tick it again, and the site of XM02 is not.
    auto sites = store.sitesOfProject(" " + kQuoted + " ");
    QCOMPARE(int(sites.size()), 2);
    QCOMPARE(sites[1].name, QStringLiteral("二号工地"));

    // The project is finished, its sites are left as they were ticked.
    projects[0].inProgress = false;
    sites[1].inProgress = true;
    // Every entry passed in is written as 1 or 0 according to its tick, even if nobody changed it:
    // the 2 of XM03 becomes 0.
    QVERIFY(store.save(sites, projects).ok);
    // The sort order ties row 0 to XM01, row 2 to XM03 and row 3 to XM04.
    const platform::Rows flags = t->query("SELECT 工程项目编号, 完结标志 FROM 工程项目表 ORDER BY 工程项目编号");
    QCOMPARE(flags.at(0, 1).toInt(), 0);
    QCOMPARE(flags.at(2, 1).toInt(), 0);
    QCOMPARE(flags.at(3, 1).toInt(), 0);
    // Site 1 stays active although its project was just finished, site 2 follows its own new tick,
    // and site 3 was in neither list and keeps its flag.
    QCOMPARE(t->scalar("SELECT 完结标志 FROM 工地名称 WHERE 工地编号 = 1").toInt(), 1);
    QCOMPARE(t->scalar("SELECT 完结标志 FROM 工地名称 WHERE 工地编号 = 2").toInt(), 1);
    QCOMPARE(t->scalar("SELECT 完结标志 FROM 工地名称 WHERE 工地编号 = 3").toInt(), 1);
}

QUARROW_TEST(SitesStoreTest)
#include "sites_store_test.moc"
