/*
 * Checks the two shipped import templates and the staff import's row checks against the stores
 * that read them. One test compares each template's heading row with the column list its store
 * publishes, then imports both untouched into a fresh database. The other writes its own workbook
 * with one good and one bad row and expects a refusal that names the bad row. Both end by checking
 * that 员工表 is still empty.
 */
#include "common/import_store.h"
#include "employee_fixtures.h"
#include "employees/attendance_store.h"
#include "employees/employee_store.h"
#include "platform/xlsx.h"
#include "program_share.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using employees::AttendanceStore;
using employees::EmployeeStore;
namespace fx = employee_fixtures;

namespace {

QString moduleFile(const char* name)
{
    return checkoutFile(QStringLiteral("Module/") + QString::fromUtf8(name));
}

QStringList headingRow(const QString& path, const QString& sheet)
{
    QString problem;
    const std::optional<platform::xlsx::Sheet> read = common::readImportSheet(path, sheet, {30, 100}, &problem);
    // An unreadable or empty sheet comes back as a one-entry list holding the problem text, so the
    // failure surfaces in the caller's comparison. QCOMPARE cannot be used here, as its bare
    // return does not compile in a function that returns a list.
    if (!read || read->rows.empty())
        return {problem};
    QStringList headings;
    for (const QVariant& cell : read->rows.front())
        headings << common::importCellText(cell).trimmed();
    return headings;
}

} // namespace

class ImportTemplatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void templatesCarryTheColumnsTheImportsRead();
    void importRowsNeedNameAndTrade_data();
    void importRowsNeedNameAndTrade();
};

// The shipped templates are read by the program's own reader: their sheet
// is the one each import opens and their heading row the columns it takes,
// in order; imported untouched, each says it holds no data and stores nothing.
void ImportTemplatesTest::templatesCarryTheColumnsTheImportsRead()
{
    const QString staff = moduleFile("员工导入模板.xlsx");
    const QString attendance = moduleFile("员工考勤导入数据模板.xlsx");
    QCOMPARE(headingRow(staff, EmployeeStore::kSheetName), EmployeeStore::kImportColumns);
    QCOMPARE(headingRow(attendance, AttendanceStore::kSheetName), AttendanceStore::kTemplateColumns);

    TestDb t;
    fx::addSites(t.db());
    const common::Session session = fx::user();
    QCOMPARE(EmployeeStore(t.db(), session).importWorkbook(staff).refusal.message, EmployeeStore::kImportNothing);
    QCOMPARE(AttendanceStore(t.db(), session).importWorkbook(attendance).refusal.message,
             AttendanceStore::kImportNothing);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工表").toInt(), 0);
}

void ImportTemplatesTest::importRowsNeedNameAndTrade_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("trade");
    QTest::addColumn<QString>("message");
    // Each case blanks one cell and keeps the other filled, so the expected message can come from
    // that blank alone.
    QTest::newRow("no name") << "" << fx::kTrade << EmployeeStore::kNoName;
    QTest::newRow("no trade") << "乙" << "" << EmployeeStore::kNoDepartment;
}

// A row the register would refuse is refused by the import too, by its
// row, and nothing of the sheet is stored.
void ImportTemplatesTest::importRowsNeedNameAndTrade()
{
    QFETCH(QString, name);
    QFETCH(QString, trade);
    QFETCH(QString, message);
    TestDb t;
    fx::addSites(t.db());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("员工.xlsx"));
    std::vector<QVariantList> sheet = {QVariantList(EmployeeStore::kImportColumns.begin(),
                                                    EmployeeStore::kImportColumns.end())};
    // The good row comes first on purpose: the final count of 0 then shows that YG101 is not kept
    // when YG102 is refused.
    sheet.push_back({"YG101", "甲", "1101", fx::kTrade, "", "", QVariant(), "月工资", 3000.0, 0.0, "", fx::kSite});
    sheet.push_back({"YG102", name, "1102", trade, "", "", QVariant(), "月工资", 3000.0, 0.0, "", fx::kSite});
    QVERIFY(platform::xlsx::writeWorkbook(path, EmployeeStore::kSheetName, sheet));
    const common::Session session = fx::user();
    const common::SaveOutcome outcome = EmployeeStore(t.db(), session).importWorkbook(path);
    // Rows are counted from 1 with the heading included: heading 1, YG101 2, YG102 3.
    QCOMPARE(outcome.refusal.message, EmployeeStore::kImportBadRow.arg(3).arg(message));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工表").toInt(), 0);
}

QUARROW_TEST(ImportTemplatesTest)
#include "import_templates_test.moc"
