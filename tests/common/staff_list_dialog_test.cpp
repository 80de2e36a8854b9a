/*
 * Runs the staff list dialog against a test database: filters typed into its fields select
 * employees into a work table, which the report then prints. ScriptedPrompter stands in for the
 * user, so a test first scripts the messages or dialogs it expects, then clicks, then checks
 * done() to see that the script was used up. The result is read back from the work table with
 * listed(), from the preview's page count, or from the text of a PDF. Object names such as Cmb0,
 * Txt2 and Command2 tie the tests to the dialog's widgets.
 */
#include "ui/date_dialog.h"
#include "ui/staff_list_dialog.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"

#include "program_share.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using common::StaffListDialog;
using common::StaffListStore;

namespace {

// listed() spells this table name out in its SQL, so the two must change together.
const QString kWorkTable = QStringLiteral("find010001");

// Employees of two sites, two departments and all three wage types; one
// without an arrival date.
void addEmployees(platform::Db& db)
{
    // The columns given as '' stay blank here; the PDF test fills them for one employee.
    const QString insert = "INSERT INTO 员工表 (编号, 姓名, 身份证, 工种, 电话, 住址, 到岗日期, 工资类型, 基本工资, "
                           "欠款金额, 备注, 工地名称) VALUES (?, ?, '', ?, '', '', ?, ?, ?, 0, '', ?)";
    // Neither numbers nor dates rise in insertion order, so a list that comes out sorted was
    // sorted by the query.
    db.exec(insert, {"YG003", "王五", "木工", QDate(2016, 1, 15), "日工资", 150.0, "一号工地"});
    db.exec(insert, {"YG001", "张三", "木工", QDate(2016, 2, 1), "月工资", 4500.0, "一号工地"});
    db.exec(insert, {"YG002", "李四", "钢筋工", QDate(2016, 2, 1), "日工资", 180.5, "二号工地"});
    db.exec(insert, {"YG004", "赵六", "钢筋工", QDate(2016, 3, 1), "年工资", 60000.0, "二号工地"});
    // A typed null QVariant stores SQL NULL as the arrival date.
    db.exec(insert, {"YG005", "钱七", "杂工", QVariant(QMetaType(QMetaType::QDate)), "日工资", 120.0, "一号工地"});
    // 木工 stands under two numbers on purpose: three rows but two distinct names, which the
    // department list test relies on.
    db.exec("INSERT INTO 工种 (编号, 名称) VALUES (1, '钢筋工'), (2, '木工'), (3, '木工')");
}

QStringList listed(platform::Db& db)
{
    QStringList numbers;
    // Databases differ on where NULL sorts, so the CASE puts it first explicitly. Ties on the date
    // fall back to the number: YG001 comes before YG002, both of 2016-02-01.
    const platform::Rows rows =
        db.query("SELECT 编号 FROM find010001 ORDER BY CASE WHEN 到岗日期 IS NULL THEN 0 ELSE 1 END, 到岗日期, 编号");
    for (int i = 0; i < rows.size(); ++i)
        numbers << rows.at(i, 0).toString();
    return numbers;
}

template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    // qFatal aborts the run, so callers may use the returned pointer without a null check.
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

void fill(StaffListDialog& dialog, const QString& department, const QString& wageType, const QString& first,
          const QString& last)
{
    // setEditText acts like typing: it takes text that is not in the list, such as 电工 or a name
    // with blanks around it.
    child<QComboBox>(dialog, "Cmb0")->setEditText(department);
    child<QComboBox>(dialog, "Cmb1")->setEditText(wageType);
    child<QLineEdit>(dialog, "Txt2")->setText(first);
    child<QLineEdit>(dialog, "Txt3")->setText(last);
}

// Passed where the dialog and the print call ask whether a printer exists.
bool noPrinter()
{
    return false;
}

} // namespace

class StaffListDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters_data();
    void filters();
    void badDatesAreRefused_data();
    void badDatesAreRefused();
    void previewsTheListAndStaysOpen();
    void staffListTemplatePrintsEveryColumn();
    void calendarButtonWritesTheDate();
    void departmentListFollowsTheTrades();
};

void StaffListDialogTest::filters_data()
{
    // The columns follow the order of fill()'s parameters, with the expected numbers last in
    // listed()'s order.
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("wageType");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("expected");   // empty: nothing found

    QTest::newRow("no filter: every site") << "" << "" << "" << ""
                                           << QStringList{"YG005", "YG003", "YG001", "YG002", "YG004"};
    QTest::newRow("department typed with blanks") << " 木工 " << "" << "" << "" << QStringList{"YG003", "YG001"};
    QTest::newRow("department not in the list") << "电工" << "" << "" << "" << QStringList();
    QTest::newRow("wage type") << "" << "日工资" << "" << "" << QStringList{"YG005", "YG003", "YG002"};
    // YG005 has no arrival date, so either date limit leaves it out, while the unfiltered list
    // shows it.
    QTest::newRow("from a day on") << "" << "" << "2016-02-01" << "" << QStringList{"YG001", "YG002", "YG004"};
    QTest::newRow("up to a day, inclusive") << "" << "" << "" << "2016-02-01"
                                            << QStringList{"YG003", "YG001", "YG002"};
    // Slashes, dots and missing leading zeros are accepted too. 2016 is a leap year, so 2016.2.29
    // is a real day.
    QTest::newRow("other date form") << "" << "" << "2016/2/1" << "2016.2.29" << QStringList{"YG001", "YG002"};
    // A reversed range is not refused as a bad date; it simply finds nothing.
    QTest::newRow("start after end") << "" << "" << "2016-03-01" << "2016-02-01" << QStringList();
    // 赵六 is also 钢筋工 and arrived within the year, but is paid by the year, so only YG002 is left.
    QTest::newRow("all four") << "钢筋工" << "日工资" << "2016-01-01" << "2016-12-31" << QStringList{"YG002"};
}

void StaffListDialogTest::filters()
{
    QFETCH(QString, department);
    QFETCH(QString, wageType);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, expected);
    TestDb t;
    addEmployees(t.db());
    ScriptedPrompter prompter;
    // No template here: the list is built all the same, and nothing shows.
    if (expected.isEmpty())
        prompter.expectInform(StaffListDialog::kNothingFoundMessage, platform::kPromptTitle);
    StaffListDialog dialog(t.db(), prompter, kWorkTable, nullptr, noPrinter);
    fill(dialog, department, wageType, first, last);
    child<QPushButton>(dialog, "Command2")->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The query would fail without its table, so this also shows that the table is built when
    // nobody matches.
    QCOMPARE(listed(t.db()), expected);
}

void StaffListDialogTest::badDatesAreRefused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("focused");
    // An empty box means no limit, but one that holds only blanks counts as a bad date.
    QTest::newRow("blanks only") << "   " << "" << "Txt2";
    QTest::newRow("not a date") << "2016-02-30" << "" << "Txt2";
    // The start date is valid here, so the focus must go to the end date, the field that is wrong.
    QTest::newRow("bad end") << "2016-02-01" << "明天" << "Txt3";
}

void StaffListDialogTest::badDatesAreRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, focused);
    TestDb t;
    addEmployees(t.db());
    ScriptedPrompter prompter;
    prompter.expectInform(StaffListDialog::kDateFormatMessage, platform::kPromptTitle);
    StaffListDialog dialog(t.db(), prompter, kWorkTable, nullptr, noPrinter);
    dialog.show();
    // focusWidget() returns null unless one of the application's windows is active, so the focus
    // check further down needs this wait.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    fill(dialog, "", "", first, last);
    child<QPushButton>(dialog, "Command2")->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(dialog, focused));
    // Both dates are tested before the work table is touched.
    QVERIFY(!t->tableExists(kWorkTable));   // nothing built
}

void StaffListDialogTest::previewsTheListAndStaysOpen()
{
    ProgramShare share;
    TestDb t;
    addEmployees(t.db());
    ScriptedPrompter prompter;
    // Builds a handler for one scripted dialog. It writes the page count into the caller's
    // variable and closes the preview; any other kind of dialog gives 0 pages, which fails the
    // comparison with 1. The reference is kept in the handler, so the counters must outlive the
    // clicks.
    const auto preview = [](int& pages) {
        return [&pages](QDialog& dialog) {
            auto* preview = qobject_cast<platform::report::ReportPreview*>(&dialog);
            pages = preview ? preview->pageCount() : 0;
            return int(QDialog::Rejected);
        };
    };
    int firstPages = 0, secondPages = 0;
    prompter.expectDialog(platform::report::kPreviewName, preview(firstPages));
    prompter.expectDialog(platform::report::kPreviewName, preview(secondPages));
    // Here the printer question is answered with yes, and a ProgramShare exists, unlike in
    // filters(), where nothing is shown.
    StaffListDialog dialog(t.db(), prompter, kWorkTable, nullptr, [] { return true; });
    dialog.show();
    child<QPushButton>(dialog, "Command2")->click();
    fill(dialog, "木工", "", "", "");
    child<QPushButton>(dialog, "Command2")->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(firstPages, 1);
    QCOMPARE(secondPages, 1);
    QVERIFY(dialog.isVisible());
    // The second search replaced the first one's rows in the same table; without that, all five
    // employees would still be there.
    QCOMPARE(listed(t.db()), QStringList({"YG003", "YG001"}));
    child<QPushButton>(dialog, "Command3")->click();
    QVERIFY(!dialog.isVisible());
}

void StaffListDialogTest::staffListTemplatePrintsEveryColumn()
{
    ProgramShare share;
    TestDb t;
    addEmployees(t.db());
    // Fills the columns that addEmployees leaves blank, so that the printed line for YG002 shows a
    // value in every one of them.
    t->exec("UPDATE 员工表 SET 身份证 = '510101199001011234', 电话 = '13800000000', 住址 = '成都', 备注 = '班长' "
            "WHERE 编号 = 'YG002'");
    // An empty filter lists everybody. The print call below reads the table this builds, so it has
    // to come first.
    QVERIFY(StaffListStore(t.db(), kWorkTable).buildStaffListTable({}) == StaffListStore::Outcome::Listed);

    QTemporaryDir dir;
    common::PrintRequest request;
    request.workTable = kWorkTable;
    request.reportFile = StaffListStore::kReportFile;
    request.output = {common::ReportOutput::Kind::Pdf, dir.filePath("staff.pdf")};
    ScriptedPrompter prompter;
    // Writing a PDF must succeed even though noPrinter reports that there is no printer.
    QVERIFY(common::PrintDocumentReport(t.db(), prompter, request, noPrinter));
    QProcess pdftotext;
    // Needs the pdftotext program on the path; the "-" sends the text to standard output. If it
    // cannot start, waitForFinished returns false and the test fails.
    pdftotext.start("pdftotext", {"-layout", dir.filePath("staff.pdf"), "-"});
    QVERIFY(pdftotext.waitForFinished(30000));
    // simplified() turns each run of blanks and line breaks into one blank, so the column gaps of
    // -layout do not matter and a table row can be compared as one string.
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    for (const char* expected : {"员工报表", "部门", "YG002 李四 510101199001011234 钢筋工 13800000000 成都 2016-02-01 日工资 "
                                 "180.50 0.00 二号工地 班长"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    // By arrival date; no date first.
    QVERIFY(text.indexOf("钱七") < text.indexOf("王五"));
    QVERIFY(text.indexOf("王五") < text.indexOf("赵六"));
}

void StaffListDialogTest::calendarButtonWritesTheDate()
{
    TestDb t;
    addEmployees(t.db());
    const QDate day(2016, 2, 1);
    ScriptedPrompter prompter;
    // The static_cast relies on the dialog titled 日期 being a DateDialog. clickDay closes it with
    // its result, which goes back as the prompter's answer.
    prompter.expectDialog("日期", [day](QDialog& dialog) {
        static_cast<common::DateDialog&>(dialog).clickDay(day);
        return dialog.result();
    });
    StaffListDialog dialog(t.db(), prompter, kWorkTable, nullptr, noPrinter);
    // Command11 belongs to the end date, so Txt3 changes and Txt2 stays empty.
    child<QPushButton>(dialog, "Command11")->click();
    const QString written = child<QLineEdit>(dialog, "Txt3")->text();
    QCOMPARE(written, common::DateDialog::shortDateText(day));
    QVERIFY(child<QLineEdit>(dialog, "Txt2")->text().isEmpty());
    // What the calendar writes passes the date test.
    child<QPushButton>(dialog, "Command2")->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Arrivals up to and including 2016-02-01: YG004 came later and YG005 has no date.
    QCOMPARE(listed(t.db()), QStringList({"YG003", "YG001", "YG002"}));
}

void StaffListDialogTest::departmentListFollowsTheTrades()
{
    TestDb t;
    addEmployees(t.db());
    ScriptedPrompter prompter;
    StaffListDialog dialog(t.db(), prompter, kWorkTable, nullptr, noPrinter);
    auto* department = child<QComboBox>(dialog, "Cmb0");
    department->setEditText("木");
    // The focus events are sent by hand, so the window need not be shown or active.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(department, &focusIn);
    QCOMPARE(department->count(), 2);   // distinct names
    // Refilling the list must not lose what the user has typed so far.
    QCOMPARE(department->currentText(), QString("木"));
    QCOMPARE(department->palette().color(QPalette::Base), QColor(0xEF, 0xEF, 0xEF));

    t->exec("INSERT INTO 工种 (编号, 名称) VALUES (4, '电工')");
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(department, &focusOut);
    QCOMPARE(department->palette().color(QPalette::Base), QColor(Qt::white));
    // The trades are read again at each focus-in, so the 电工 added meanwhile appears: two names
    // become three.
    QApplication::sendEvent(department, &focusIn);
    QCOMPARE(department->count(), 3);
}

QUARROW_TEST(StaffListDialogTest)
#include "staff_list_dialog_test.moc"
