/*
 * Runs EmployeeStore against a test database and checks listing, number proposals, saving,
 * deleting and workbook import. Tests seed rows through the fixtures or plain SQL, call the store,
 * then look at the returned outcome and, where it matters, at the tables, so a refusal that still
 * wrote something fails. Changing or deleting an employee needs the version read from the store's
 * list after the row last changed. The import tests write real xlsx files into a temporary
 * directory and read them back through the store.
 */
#include "employees/employee_store.h"

#include "common/import_store.h"
#include "crafted_workbook.h"
#include "employee_fixtures.h"
#include "platform/xlsx.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using employees::Employee;
using employees::EmployeeStore;
using platform::Db;
namespace fx = employee_fixtures;

namespace {

// Fills the fields the store insists on, so a test can spoil one of them and know which one caused
// the refusal. The version stays empty, which is how these tests save a new employee; a change
// must set it from versionOf first.
Employee employee(const QString& number, const QString& name, const QString& site = fx::kSite)
{
    Employee e;
    e.number = number;
    e.name = name;
    e.department = fx::kTrade;
    e.site = site;
    e.baseWage = QStringLiteral("1500.5");
    return e;
}

// Searches the store's own list, so it finds only employees the session may see. An unknown or
// hidden number gives an empty string rather than a failure.
QString versionOf(EmployeeStore& store, const QString& number)
{
    const platform::Rows rows = store.list();
    for (int r = 0; r < rows.size(); ++r)
        if (rows.at(r, 0).toString() == number)
            return rows.at(r, EmployeeStore::kVersionColumn).toString();
    return {};
}

// The cells stand in the order of the headings written by workbook(), so a change to one needs the
// same change to the other. Arrival and debt are variants because the import must cope with a real
// date, a date typed as text and an empty cell.
QVariantList sheetRow(const QString& number, const QString& name, const QVariant& arrival, const QVariant& debt,
                      const QString& site)
{
    return {number, name, QStringLiteral("1101"), fx::kTrade, QStringLiteral("138"), QStringLiteral("路1号"),
            arrival, QStringLiteral("月工资"), 3000.0, debt, QStringLiteral("备注"), site};
}

// Each call in the same directory uses the same path, so a workbook has to be imported before the
// next one is written. A failed write ends the run with qFatal, since QVERIFY cannot be used in a
// function that returns a value.
QString workbook(const QTemporaryDir& dir, const std::vector<QVariantList>& rows)
{
    const QString path = dir.filePath(QStringLiteral("员工.xlsx"));
    std::vector<QVariantList> sheet = {{"编号", "姓名", "身份证", "部门", "电话", "住址", "到岗日期", "工资类型",
                                        "基本工资", "欠款金额", "备注", "工地名称"}};
    // The headings take sheet row 1, so the first employee is on row 2 and the fourth on row 5.
    // The row numbers expected in the import messages follow from this.
    sheet.insert(sheet.end(), rows.begin(), rows.end());
    if (!platform::xlsx::writeWorkbook(path, EmployeeStore::kSheetName, sheet))
        qFatal("workbook not written");
    return path;
}

// Counts the whole table without regard to the session's sites, so a row that the store's list
// would hide is still noticed.
int employeeCount(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工表")).toInt();
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// that one adds.
class EmployeeStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsUserSitesAndSiteless();
    void proposesNextNumber_data();
    void proposesNextNumber();
    void savesAndChangesWithoutTouchingDebt();
    void refusesBadEntries_data();
    void refusesBadEntries();
    void numberTakenIsRefused();
    void sameNumberAtOnceSavesOne();
    void namesakeIsAskedFirst();
    void daysANamesakeFitsTooAreAsked_data();
    void daysANamesakeFitsTooAreAsked();
    void deleteRefusedWhileNamedOrInDebt();
    void renameRefusedWhileNamed();
    void staleScreenIsRefused();
    void importsEveryRowOrNone();
    void importRefusesDuplicates();
    void importRefusesTextsNoFieldHolds_data();
    void importRefusesTextsNoFieldHolds();
    void cancelWhileWritingStoresNothing();
};

void EmployeeStoreTest::listsUserSitesAndSiteless()
{
    TestDb t;
    fx::addEmployee(t.db(), "YG001", "甲", fx::kSite);
    fx::addEmployee(t.db(), "YG002", "乙", fx::kOtherSite);
    fx::addEmployee(t.db(), "YG003", "丙", fx::kForeignSite);
    fx::addEmployee(t.db(), "YG004", "丁", QString());
    // Sets an empty text explicitly, while YG005 keeps what the fixture stores for a null QString.
    // Both ways of having no site must be listed.
    t->exec("UPDATE 员工表 SET 工地名称 = '' WHERE 编号 = 'YG004'");
    fx::addEmployee(t.db(), "YG005", "戊", QString());
    const common::Session session = fx::user();
    EmployeeStore store(t.db(), session);
    // Only YG003, at the site outside the user's, is missing. The comparison fixes the order by
    // number as well.
    QCOMPARE(store.list().texts(0), QStringList({"YG001", "YG002", "YG004", "YG005"}));
}

void EmployeeStoreTest::proposesNextNumber_data()
{
    QTest::addColumn<QString>("highest");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("first ever") << QString() << "YG001";
    QTest::newRow("after YG041") << "YG041" << "YG042";
    // With three digits exhausted the proposal is empty; it neither grows to a fourth digit nor
    // falls back to a gap, though YG002 to YG998 are free here.
    QTest::newRow("used up") << "YG999" << "";
}

void EmployeeStoreTest::proposesNextNumber()
{
    QFETCH(QString, highest);
    QFETCH(QString, proposed);
    TestDb t;
    // An empty value leaves the table empty. Otherwise two employees are stored, so the proposal
    // must follow the highest number and not the row count: YG001 and YG041 give YG042, where
    // counting would give YG003.
    if (!highest.isEmpty()) {
        fx::addEmployee(t.db(), "YG001", "甲", fx::kSite);
        fx::addEmployee(t.db(), highest, "乙", fx::kSite);
    }
    const common::Session session = fx::user();
    QCOMPARE(EmployeeStore(t.db(), session).previewNumber(), proposed);
}

void EmployeeStoreTest::savesAndChangesWithoutTouchingDebt()
{
    TestDb t;
    const common::Session session = fx::user();
    EmployeeStore store(t.db(), session);
    Employee e = employee("YG001", "张三", QString());
    e.arrival = QStringLiteral("2016-2-1");
    QVERIFY(store.save(e).saved());
    // The date was entered without leading zeros, as 2016-2-1, and must still arrive as a real
    // date.
    QCOMPARE(t->scalar("SELECT 到岗日期 FROM 员工表 WHERE 编号 = 'YG001'").toDate(), QDate(2016, 2, 1));
    QCOMPARE(t->scalar("SELECT 工地名称 FROM 员工表 WHERE 编号 = 'YG001'").toString(), QString());
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
    // A document raised his debt meanwhile: a change of his wage keeps it.
    t->exec("UPDATE 员工表 SET 欠款金额 = 80 WHERE 编号 = 'YG001'");
    // Has to be read after the direct UPDATE above, because a row that changed behind a held
    // version is refused as stale.
    e.version = versionOf(store, "YG001");
    e.baseWage = QStringLiteral("2000");
    // Emptying the field must clear the stored date to NULL, not leave the earlier 2016-02-01 in
    // place.
    e.arrival.clear();
    QVERIFY(store.save(e).saved());
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 80.0);
    QVERIFY(t->scalar("SELECT 到岗日期 FROM 员工表 WHERE 编号 = 'YG001'").isNull());
    QCOMPARE(t->scalar("SELECT 基本工资 FROM 员工表 WHERE 编号 = 'YG001'").toDouble(), 2000.0);
}

void EmployeeStoreTest::refusesBadEntries_data()
{
    // The field name serves twice: it selects the member to spoil, and it is the name the refusal
    // must give back so that a window can tell which field is meant.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no number") << "number" << "" << EmployeeStore::kNoNumber;
    QTest::newRow("no name") << "name" << "  " << EmployeeStore::kNoName;
    // What a paste brings and shows nothing is no name, as it would be stored.
    QTest::newRow("name that shows nothing") << "name" << QStringLiteral("\u200B\uFEFF") << EmployeeStore::kNoName;
    QTest::newRow("number that shows nothing") << "number" << QStringLiteral("\uFEFF") << EmployeeStore::kNoNumber;
    QTest::newRow("no department") << "department" << "" << EmployeeStore::kNoDepartment;
    QTest::newRow("bad date") << "arrival" << "abc" << EmployeeStore::kBadDate;
    QTest::newRow("site outside the user's") << "site" << fx::kForeignSite << common::kSiteOutOfScope;
    QTest::newRow("remark too long") << "remark" << QString(61, u'字') << "备注";
}

void EmployeeStoreTest::refusesBadEntries()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestDb t;
    const common::Session session = fx::user();
    Employee e = employee("YG001", "张三");
    // At most one of these lines applies per data row. The other fields keep the valid values from
    // employee(), so the refusal can only come from the spoiled one.
    if (field == "number") e.number = value;
    if (field == "name") e.name = value;
    if (field == "department") e.department = value;
    if (field == "arrival") e.arrival = value;
    if (field == "site") e.site = value;
    if (field == "remark") e.remark = value;
    const common::SaveOutcome outcome = EmployeeStore(t.db(), session).save(e);
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    // Looks for a part of the message because the row for the long remark gives only the field's
    // caption, not the whole sentence.
    QVERIFY2(outcome.refusal.message.contains(message), qPrintable(outcome.refusal.message));
    QCOMPARE(outcome.refusal.field, field);
    QCOMPARE(employeeCount(t.db()), 0);
}

void EmployeeStoreTest::numberTakenIsRefused()
{
    TestDb t;
    fx::addEmployee(t.db(), "YG001", "甲", fx::kSite);
    const common::Session session = fx::user();
    // The number is entered with spaces around it and must still collide with the stored YG001;
    // the message quotes it trimmed. No version is set, so this is a new employee and not a change
    // of the existing one.
    const common::SaveOutcome outcome = EmployeeStore(t.db(), session).save(employee(" YG001 ", "乙"));
    QCOMPARE(outcome.refusal.message, EmployeeStore::kNumberTaken.arg("YG001"));
    QCOMPARE(outcome.refusal.field, QStringLiteral("number"));
    QCOMPARE(employeeCount(t.db()), 1);
}

// Two workstations save the number both were proposed: one employee is
// stored, the other save is told the number is taken.
void EmployeeStoreTest::sameNumberAtOnceSavesOne()
{
    TestDb t;
    const common::Session session = fx::user();
    // Sized beforehand so that each workstation writes to its own element by index and neither has
    // to append to a shared list.
    QStringList refusals(2);
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        refusals[index] =
            EmployeeStore(db, session).save(employee("YG001", index == 0 ? "甲" : "乙")).refusal.message;
    });
    // Two empty strings mean that neither workstation reported a failure of its own; being told
    // the number is taken is an ordinary refusal.
    QCOMPARE(failures, QStringList(2));
    // Either workstation may win, so the test counts one empty refusal and one refusal for the
    // taken number without tying them to an index.
    QCOMPARE(refusals.count(QString()), 1);
    QCOMPARE(refusals.count(EmployeeStore::kNumberTaken.arg("YG001")), 1);
    QCOMPARE(employeeCount(t.db()), 1);
}

void EmployeeStoreTest::namesakeIsAskedFirst()
{
    TestDb t;
    // This 张三 has no site, so he can be meant at kSite too. That is why the later save at kSite
    // raises the question, while the 李四 of another site does not.
    fx::addEmployee(t.db(), "YG001", "张三", QString());
    const common::Session session = fx::user();
    EmployeeStore store(t.db(), session);
    // Another site's namesake is no question: a document finds one of them.
    fx::addEmployee(t.db(), "YG002", "李四", fx::kOtherSite);
    QVERIFY(store.save(employee("YG003", "李四")).saved());

    const common::SaveOutcome asked = store.save(employee("YG004", "张三"));
    QCOMPARE(asked.status, common::SaveOutcome::Status::NeedsAnswers);
    QCOMPARE(asked.questions.size(), size_t(1));
    QVERIFY(asked.questions[0].text.contains("YG001"));
    // YG001, YG002 and YG003 are there. Asking must not store YG004 yet.
    QCOMPARE(employeeCount(t.db()), 3);
    // Questions are answered by saving the same employee again with the answers: answered says
    // they were put to the user, and yes holds the keys of those agreed to.
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(EmployeeStore::kNamesakeQuestion);
    QVERIFY(store.save(employee("YG004", "张三"), yes).saved());
    QCOMPARE(employeeCount(t.db()), 4);
}

// A day kept by name alone that the registered 张三 fits, and a second
// 张三 registered: whose the day is, is asked; 是 gives it to the
// newcomer, 否 leaves it the first one's.
void EmployeeStoreTest::daysANamesakeFitsTooAreAsked_data()
{
    QTest::addColumn<bool>("newcomers");
    QTest::newRow("是") << true;
    QTest::newRow("否") << false;
}

void EmployeeStoreTest::daysANamesakeFitsTooAreAsked()
{
    QFETCH(bool, newcomers);
    TestDb t;
    fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
    // The attendance row is tied to a person by site, department and name only; 员工编号 is left out.
    // The newcomer YG002 has the same three values, which makes the day doubtful.
    t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班) "
            "VALUES ('2024-03-04', 2024, 3, 4, ?, ?, '张三', 1, 0, 0, 0)",
            {fx::kSite, fx::kTrade});
    const common::Session session = fx::user();
    EmployeeStore store(t.db(), session);
    const common::SaveOutcome asked = store.save(employee("YG002", "张三"));
    QCOMPARE(asked.status, common::SaveOutcome::Status::NeedsAnswers);
    QCOMPARE(asked.questions.size(), size_t(2));
    // The namesake question comes first and the one about the days second. The text gives the
    // count and the first and last day, here 1 and twice 2024-03-04 because there is a single day.
    QCOMPARE(asked.questions[1].text,
             EmployeeStore::kDoubtfulDays.arg(fx::kTrade, "张三").arg(1).arg("2024-03-04", "2024-03-04", "YG002"));
    // Declining this question must not block the save: 否 only decides who keeps the day.
    QVERIFY(!asked.questions[1].noRefusesSave);
    common::Answers answers;
    answers.answered = true;
    // The namesake question is agreed to in both data rows, so the answer about the days is the
    // only difference between them.
    answers.yes.insert(EmployeeStore::kNamesakeQuestion);
    if (newcomers)
        answers.yes.insert(EmployeeStore::kDoubtfulDaysQuestion);
    QVERIFY(store.save(employee("YG002", "张三"), answers).saved());
    // Either answer leaves the day with an employee number, so it is no longer held by name alone.
    QCOMPARE(t->scalar("SELECT 员工编号 FROM 员工考勤表").toString(), newcomers ? QStringLiteral("YG002") : QStringLiteral("YG001"));
}

void EmployeeStoreTest::deleteRefusedWhileNamedOrInDebt()
{
    TestDb t;
    fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
    fx::addEmployee(t.db(), "YG002", "李四", fx::kSite, 12.5);
    fx::addEmployee(t.db(), "YG003", "王五", fx::kSite);
    // The fine names 张三 by site, department and name, without his number, and that is enough to
    // block deleting YG001. YG002 is blocked by a debt of 12.5 alone, and YG003 has neither.
    t->exec("INSERT INTO 罚款表(编号, 工地名称, 部门, 姓名, 金额, 状态, 级别) VALUES ('FAK1', ?, ?, '张三', 5, 0, 1)",
            {fx::kSite, fx::kTrade});
    const common::Session session = fx::user();
    EmployeeStore store(t.db(), session);
    QCOMPARE(store.remove("YG001", versionOf(store, "YG001")).refusal.message, EmployeeStore::kNamedByDocuments);
    QCOMPARE(store.remove("YG002", versionOf(store, "YG002")).refusal.message, EmployeeStore::kStillOwes.arg("12.5"));
    QVERIFY(store.remove("YG003", versionOf(store, "YG003")).ok);
    // Confirms that the two refused deletions left their rows in place and that only YG003 went.
    QCOMPARE(store.list().texts(0), QStringList({"YG001", "YG002"}));
}

void EmployeeStoreTest::renameRefusedWhileNamed()
{
    TestDb t;
    fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
    // The loan knows its borrower by name in 借款人, so renaming the employee would cut the loan off
    // from him.
    t->exec("INSERT INTO 借款表(编号, 工地名称, 部门, 借款人, 借款金额, 借款类别, 状态) VALUES ('JK1', ?, ?, '张三', 5, '借出', 1)",
            {fx::kSite, fx::kTrade});
    const common::Session session = fx::user();
    EmployeeStore store(t.db(), session);
    Employee e = employee("YG001", "张三丰");
    e.version = versionOf(store, "YG001");
    QCOMPARE(store.save(e).refusal.message, EmployeeStore::kRenameNamed);
    // Other fields still change.
    e.name = QStringLiteral("张三");
    e.phone = QStringLiteral("139");
    // The version read before the refused rename is used again. It still holds because a refused
    // save leaves the row untouched.
    QVERIFY(store.save(e).saved());
    QCOMPARE(t->scalar("SELECT 电话 FROM 员工表 WHERE 编号 = 'YG001'").toString(), QStringLiteral("139"));
}

void EmployeeStoreTest::staleScreenIsRefused()
{
    TestDb t;
    fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
    const common::Session session = fx::user();
    EmployeeStore store(t.db(), session);
    Employee e = employee("YG001", "张三");
    e.version = versionOf(store, "YG001");
    // Stands for another workstation changing the row after this screen read its version. From
    // here e.version is out of date for both save and remove.
    t->exec("UPDATE 员工表 SET 电话 = '1' WHERE 编号 = 'YG001'");
    QCOMPARE(store.save(e).refusal.message, common::kStaleDocument);
    QCOMPARE(store.remove("YG001", e.version).refusal.message, common::kStaleDocument);
}

void EmployeeStoreTest::importsEveryRowOrNone()
{
    TestDb t;
    fx::addSites(t.db());
    QTemporaryDir dir;
    const common::Session session = fx::user();
    EmployeeStore store(t.db(), session);
    // The three rows cover the forms a cell may take: a real date, an empty cell and a date as
    // text, with a debt that is given, empty and zero. The apostrophe in O'Neil checks that quotes
    // in a name survive.
    std::vector<QVariantList> rows = {sheetRow("YG101", "O'Neil", QDate(2020, 5, 1), 120.5, fx::kSite),
                                      sheetRow("YG102", "乙", QVariant(), QVariant(), QString()),
                                      sheetRow("YG103", "丙", QStringLiteral("2021-3-4"), 0.0, fx::kOtherSite)};
    // A fourth row of a site outside the user's: nothing is stored, the row is named.
    std::vector<QVariantList> bad = rows;
    bad.push_back(sheetRow("YG104", "丁", QVariant(), 0.0, fx::kForeignSite));
    const common::SaveOutcome refused = store.importWorkbook(workbook(dir, bad));
    QCOMPARE(refused.status, common::SaveOutcome::Status::Refused);
    // The fourth data row is sheet row 5, counting the headings. The three good rows before it
    // must not be stored either.
    QVERIFY2(refused.refusal.message.startsWith(QStringLiteral("第5行：")), qPrintable(refused.refusal.message));
    QCOMPARE(employeeCount(t.db()), 0);
    // The text has the shape of a date, but there is no month 13 and no day 45.
    bad.back() = sheetRow("YG104", "丁", QStringLiteral("2021-13-45"), 0.0, fx::kSite);
    QVERIFY(store.importWorkbook(workbook(dir, bad)).refusal.message.contains(EmployeeStore::kBadDate));
    QCOMPARE(employeeCount(t.db()), 0);
    // A name of nothing but what shows nothing (a paste's zero-width space) is none.
    bad.back() = sheetRow("YG104", "\u200B", QVariant(), 0.0, fx::kSite);
    QCOMPARE(store.importWorkbook(workbook(dir, bad)).refusal.message,
             EmployeeStore::kImportBadRow.arg(5).arg(EmployeeStore::kNoName));
    QCOMPARE(employeeCount(t.db()), 0);
    // A debt below nothing would be money owed to him that no window shows.
    bad.back() = sheetRow("YG104", "丁", QVariant(), -300.0, fx::kSite);
    QCOMPARE(store.importWorkbook(workbook(dir, bad)).refusal.message,
             EmployeeStore::kImportBadRow.arg(5).arg(QStringLiteral("欠款金额不能为负数，请检查！")));
    QCOMPARE(employeeCount(t.db()), 0);

    // Imports the three good rows that stood in each refused workbook. Had any of those attempts
    // left a row behind, its number would now be taken.
    const common::SaveOutcome saved = store.importWorkbook(workbook(dir, rows));
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
    // For an import the outcome's number carries how many employees were stored, not an employee
    // number.
    QCOMPARE(saved.number, QStringLiteral("3"));
    QCOMPARE(store.list().texts(0), QStringList({"YG101", "YG102", "YG103"}));
    QCOMPARE(fx::debtOf(t.db(), "YG101"), 120.5);
    QCOMPARE(t->scalar("SELECT 姓名 FROM 员工表 WHERE 编号 = 'YG101'").toString(), QStringLiteral("O'Neil"));
    QCOMPARE(t->scalar("SELECT 到岗日期 FROM 员工表 WHERE 编号 = 'YG101'").toDate(), QDate(2020, 5, 1));
    QVERIFY(t->scalar("SELECT 到岗日期 FROM 员工表 WHERE 编号 = 'YG102'").isNull());
    // The empty debt cell is stored as zero, just as the empty arrival date above becomes NULL.
    QCOMPARE(fx::debtOf(t.db(), "YG102"), 0.0);
    QCOMPARE(t->scalar("SELECT 到岗日期 FROM 员工表 WHERE 编号 = 'YG103'").toDate(), QDate(2021, 3, 4));
}

void EmployeeStoreTest::importRefusesDuplicates()
{
    TestDb t;
    QTemporaryDir dir;
    fx::addEmployee(t.db(), "YG001", "甲", fx::kSite);
    const common::Session session = fx::user();
    EmployeeStore store(t.db(), session);
    const common::SaveOutcome inFile = store.importWorkbook(
        workbook(dir, {sheetRow("YG101", "乙", QVariant(), 0.0, fx::kSite), sheetRow("YG101", "丙", QVariant(), 0.0, fx::kSite)}));
    // The second occurrence is blamed: YG101 stands on sheet rows 2 and 3, and the message names
    // row 3.
    QCOMPARE(inFile.refusal.message, EmployeeStore::kImportBadRow.arg(3).arg(EmployeeStore::kImportDuplicate.arg("YG101")));
    const common::SaveOutcome inTable = store.importWorkbook(
        workbook(dir, {sheetRow("YG102", "乙", QVariant(), 0.0, fx::kSite), sheetRow("YG001", "丙", QVariant(), 0.0, fx::kSite)}));
    // YG102 on row 2 is fine by itself but must be dropped with the rest, so the count below stays
    // at the one seeded employee.
    QCOMPARE(inTable.refusal.message, EmployeeStore::kImportBadRow.arg(3).arg(EmployeeStore::kNumberTaken.arg("YG001")));
    QCOMPARE(employeeCount(t.db()), 1);
}

// One shared text, every cell of 127,581 rows pointing at it: refused
// within the reader's time, the text never copied or trimmed cell by cell.
void EmployeeStoreTest::importRefusesTextsNoFieldHolds_data()
{
    // The length is in bytes: 30 << 20 is 31,457,280. With 12 cells a row, 127,581 rows make
    // 1,530,972 references to that one text.
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("rows");
    // For the shorter text the message names the first data cell, row 2 and column A, and gives
    // the longest field's 100 as the limit.
    QTest::addColumn<QString>("message");
    // Past what Excel lets a cell hold: the reader refuses the file.
    QTest::newRow("30 MiB of blanks") << (30 << 20) << 127581 << common::kImportFileTooLarge.arg("员工.xlsx");
    // Within Excel's limit, past the longest field (住址, 100); fewer rows, the
    // reader's own time for a million cells being no point here.
    QTest::newRow("32,000 blanks") << 32000 << 1000 << common::kImportTextTooLong.arg(2).arg("A").arg(100);
}

void EmployeeStoreTest::importRefusesTextsNoFieldHolds()
{
    QFETCH(int, length);
    QFETCH(int, rows);
    QFETCH(QString, message);
    TestDb t;
    fx::addSites(t.db());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("员工.xlsx"));
    QVERIFY(writeSharedTextWorkbook(path, EmployeeStore::kSheetName, QByteArray(length, ' '), rows, 12));
    // The file stays below 409,600 bytes although its text unpacks to as much as 30 MiB, so the
    // refusal cannot rest on the file's size on disk.
    QVERIFY(QFileInfo(path).size() < 400 * 1024);
    const common::Session session = fx::user();
    EmployeeStore store(t.db(), session);
    // Started once the workbook is built, so only the import counts towards the 15 seconds.
    QElapsedTimer clock;
    clock.start();
    const common::SaveOutcome outcome = store.importWorkbook(path);
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString("%1 ms").arg(clock.elapsed())));
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(employeeCount(t.db()), 0);
}

// 取消 taken while the rows go in: the import stops there and none of them
// is stored.
void EmployeeStoreTest::cancelWhileWritingStoresNothing()
{
    TestDb t;
    fx::addSites(t.db());
    QTemporaryDir dir;
    std::vector<QVariantList> rows;
    // The numbers run from YG0000 to YG0599, padded to four digits so that they are all different
    // and of equal length.
    for (int i = 0; i < 600; ++i)
        rows.push_back(sheetRow(QStringLiteral("YG%1").arg(i, 4, 10, QChar(u'0')), "甲", QVariant(), 0.0, fx::kSite));
    const QString path = workbook(dir, rows);
    const common::Session session = fx::user();
    EmployeeStore store(t.db(), session);
    bool writing = false;
    // The progress callback cancels by returning false. It counts through the same Db the import
    // writes with, so it sees rows that are not committed yet and lets the import run until the
    // first of them is in.
    QVERIFY_THROWS_EXCEPTION(common::Cancelled, store.importWorkbook(path, [&](int, int) {
        writing = writing || employeeCount(t.db()) > 0;
        return !writing;
    }));
    // Proves that the cancel came while rows were going in; without it an import stopped before
    // its first row would look the same.
    QVERIFY(writing);
    // The transaction must be closed as well as undone, or the next user of this connection would
    // work inside it.
    QVERIFY(!t->inTransaction());
    QCOMPARE(employeeCount(t.db()), 0);
}

QUARROW_TEST(EmployeeStoreTest)
#include "employee_store_test.moc"
