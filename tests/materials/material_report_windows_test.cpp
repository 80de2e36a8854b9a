/*
 * Opens ten material report windows in turn and drives each through the same session as a user
 * would: entering boxes, choosing a site and department, typing part of a name and running the
 * report. A Report row tells the one test which declaration to open, what its boxes are called and
 * which messages it uses. Expected messages are queued on the ScriptedPrompter before the action
 * that raises them, and done() then confirms they all came. The steps build on each other, and the
 * last one renames the report's table, so nothing that needs it can follow.
 */
#include "common/session.h"
#include "materials/bulk_issue_reports.h"
#include "materials/bulk_return_reports.h"
#include "materials/direct_delivery_reports.h"
#include "materials/sundry_movement_report_window.h"
#include "materials/sundry_return_reports.h"
#include "ui/report_frame.h"

#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace driving;
using common::ReportFrame;

namespace {

// 甲工地 and 乙工地 are the clerk's, 丙工地 is not. Each has a department
// with a picker and a stage of its own; 木工班 is also a trade with an
// employee. HRB400 begins a name in three classes.
void addSitesAndPeople(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称 (工地编号, 工地名称) VALUES (1, '甲工地'), (2, '乙工地'), (3, '丙工地')");
    db.exec("INSERT INTO 承包商 (工地编号, 承包商编号, 承包商名称) VALUES (1, 1, '木工班'), (2, 1, '钢筋班'), "
            "(3, 1, '外地班')");
    // Contractor number 1 is used again at each site, so a picker is identified by site and
    // contractor together. A lookup by contractor alone would bring 赵六 and 外人 into the list for
    // 甲工地.
    db.exec("INSERT INTO 提货人 (工地编号, 承包商编号, 提货人编号, 提货人姓名) VALUES (1, 1, 1, '王五'), "
            "(2, 1, 1, '赵六'), (3, 1, 1, '外人')");
    db.exec("INSERT INTO 工程进度表 (工地编号, 进度编号, 进度标志) VALUES (1, 1, '基础'), (2, 1, '主体'), (3, 1, '装修')");
    // Emptied first so that 木工班 is the only trade, as the lists below are compared entry by entry.
    // 周八's trade 钢筋班 is deliberately not registered here.
    db.exec("DELETE FROM 工种");
    db.exec("INSERT INTO 工种 (编号, 名称) VALUES (1, '木工班')");
    db.exec("INSERT INTO 员工表 (编号, 姓名, 工种) VALUES ('E1', '孙七', '木工班'), ('E2', '周八', '钢筋班')");
    db.exec("INSERT INTO 材料品名表 (编号, 类别, 品名, 类别2) VALUES (9001, '大材', 'HRB400甲', ''), "
            "(9002, '零星材料', 'HRB400乙', ''), (9003, '租赁材料', 'HRB400丙', '')");
}

// Two sites rather than one, so the test can tell a list narrowed to the chosen site from one that
// covers everything the clerk may see.
common::Session clerk()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "张三";
    session.sites = {"甲工地", "乙工地"};
    return session;
}

// How one report window is opened and where its boxes are.
struct Report {
    // A function rather than a finished declaration: it is called when the test opens the window,
    // not while the rows are being set up.
    std::function<common::ReportDeclaration()> declare;
    const char* table;      // its lines; renamed, the work table cannot be built
    const char* mode;       // the option that shows the issue boxes; empty: none
    const char* site;
    const char* department;
    const char* person;
    const char* stage;      // empty: no stage box
    const char* personMessage;
    bool siteMayBeEmpty;    // the lists then hold every site of the user's
};

QList<QString> items(const QComboBox* box)
{
    QList<QString> out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Clicks into the box as a user would and then lets pending events run, so that the list is read
// only after the window has reacted to the entry.
void enter(QComboBox* box)
{
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    QCoreApplication::processEvents();
}

} // namespace

// Lets addColumn and QFETCH carry a Report. It has to stand at global scope, after the struct and
// before its first use as a column type.
Q_DECLARE_METATYPE(Report)

class MaterialReportWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsFollowTheSiteAndSayWhatWasFound_data();
    void listsFollowTheSiteAndSayWhatWasFound();
};

void MaterialReportWindowsTest::listsFollowTheSiteAndSayWhatWasFound_data()
{
    using materials::IssueReportKind;
    using materials::ReturnReportKind;
    using materials::SundryMovementReportKind;
    const QString returnMessage = QStringLiteral("请选择工地名称和退库部门");
    QTest::addColumn<Report>("report");
    QTest::newRow("大材出库明细报表") << Report{
        [] { return materials::BulkIssueReportWindow::declaration(IssueReportKind::Detail); }, "材料出库表", "",
        "Combo12", "Combo13", "Combo14", "Combo15", "请选择工地名称和领料部门", false};
    QTest::newRow("大材出库统计报表") << Report{
        [] { return materials::BulkIssueReportWindow::declaration(IssueReportKind::Statistics); }, "材料出库表", "",
        "Combo12", "Combo13", "Combo14", "Combo15", "请选择工地名称和领料部门", false};
    QTest::newRow("大材退库报表明细") << Report{
        [] { return materials::BulkReturnReportWindow::declaration(ReturnReportKind::Detail); }, "材料退库表", "",
        "Combo12", "Combo13", "Combo14", "", "请选择工地名称和退库部门", false};
    // The message ends in a full-width exclamation mark here, unlike the one for the detail
    // report.
    QTest::newRow("大材退库统计报表") << Report{
        [] { return materials::BulkReturnReportWindow::declaration(ReturnReportKind::Statistics); }, "材料退库表", "",
        "Combo12", "Combo13", "Combo14", "", "请选择工地名称和退库部门！", false};
    QTest::newRow("零星材料退库明细报表") << Report{
        [] { return materials::SundryReturnReportWindow::declaration(ReturnReportKind::Detail); }, "零星材料退库表",
        "", "Combo12", "Combo13", "Combo14", "", "请选择工地名称和领料部门", false};
    QTest::newRow("零星材料退库统计报表") << Report{
        [] { return materials::SundryReturnReportWindow::declaration(ReturnReportKind::Statistics); },
        "零星材料退库表", "", "Combo12", "Combo13", "Combo14", "", "请选择工地名称和领料部门", false};
    // Both sundry issue rows name Op1, which the test must choose before it uses the boxes, and
    // their stage box is Combo16 instead of Combo15.
    QTest::newRow("零星材料出库明细报表") << Report{
        [] { return materials::SundryMovementReportWindow::declaration(SundryMovementReportKind::Detail); },
        "零星材料出库表", "Op1", "Combo12", "Combo13", "Combo14", "Combo16", "请选择工地名称和领料部门", false};
    QTest::newRow("零星材料出库统计报表") << Report{
        [] { return materials::SundryMovementReportWindow::declaration(SundryMovementReportKind::Statistics); },
        "零星材料出库表", "Op1", "Combo12", "Combo13", "Combo14", "Combo16", "请选择工地名称和领料部门", false};
    // The message is empty because the branch for an optional site never asks for one.
    QTest::newRow("零星材料直进直出明细报表") << Report{
        [] { return materials::directDeliveryReport(materials::DirectDeliveryClass::Sundry, materials::DirectReportKind::Detail); },
        "零星材料直进直出表", "", "Combo12", "Cmb0", "Cmb1", "", "", true};
    QTest::newRow("零星材料直进直出统计报表") << Report{
        [] {
            return materials::directDeliveryReport(materials::DirectDeliveryClass::Sundry,
                                                   materials::DirectReportKind::Statistics);
        },
        "零星材料直进直出表", "", "Combo12", "Cmb0", "Cmb1", "", "", true};
}

// The department, person and stage lists hold what the chosen site has (or,
// where the site may stay empty, every site of the user's), never another
// site's; the name box searches every class while the user types; a run
// that finds nothing or cannot build its table says so and previews nothing.
void MaterialReportWindowsTest::listsFollowTheSiteAndSayWhatWasFound()
{
    QFETCH(Report, report);
    TestDb t;
    addSitesAndPeople(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    // Declared after the database, session and prompter, so it is destroyed before them and never
    // outlives what it was given.
    ReportFrame window(report.declare(), t.db(), prompter, session, nullptr, [] { return false; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Tests the first character, so an empty string means there is no option to choose. The
    // pointer itself must not be null; the same goes for stage.
    if (*report.mode)
        clickOption(child<QRadioButton>(window, report.mode));
    auto* site = child<QComboBox>(window, report.site);
    auto* department = child<QComboBox>(window, report.department);
    auto* person = child<QComboBox>(window, report.person);

    if (report.siteMayBeEmpty) {
        enter(department);
        // 木工班 of 甲工地, 钢筋班 of 乙工地, then the trade 木工班: the repeated name is expected to stay. 外地班
        // belongs to 丙工地 and must not show.
        QCOMPARE(items(department), (QList<QString>{"木工班", "钢筋班", "木工班"}));
        enter(person);
        QCOMPARE(items(person), (QList<QString>{"王五", "赵六"}));
    } else {
        // Queued before the click, because the window raises the message while it handles the
        // entry. Focus may reach the site box a little later, so that is polled for.
        prompter.expectInform(ReportFrame::kNoSiteMessage);
        enter(department);
        QTRY_VERIFY(site->hasFocus());
        prompter.expectInform(report.personMessage);
        enter(person);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
    }
    QCOMPARE(items(site), (QList<QString>{"甲工地", "乙工地"}));

    typeCommitted(site->lineEdit(), "甲工地");
    enter(department);
    QCOMPARE(items(department), (QList<QString>{"木工班", "木工班"}));   // the site's unit, then the trade
    typeCommitted(department->lineEdit(), "木工班");
    enter(person);
    // 周八 is left out because his trade is 钢筋班, not the chosen department.
    QCOMPARE(items(person), (QList<QString>{"王五", "孙七"}));   // the unit's picker, then the trade's people
    if (*report.stage) {
        auto* stage = child<QComboBox>(window, report.stage);
        enter(stage);
        QCOMPARE(items(stage), QList<QString>{"基础"});
    }

    auto* name = child<QComboBox>(window, "Combo10");
    name->lineEdit()->setFocus();
    QTest::keyClicks(name->lineEdit(), "RB4");
    // Sorted because only the set of names matters, not the order of the list. The sort goes by
    // character code, which puts 丙 before 乙 before 甲.
    const auto sortedNames = [name] {
        QList<QString> found = items(name);
        std::sort(found.begin(), found.end());
        return found.join(',');
    };
    // RB4 stands in the middle of each name, so this also needs a match inside the text and not
    // just at its start. The list may fill after a delay, hence the wait of up to 3000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(sortedNames(), QStringLiteral("HRB400丙,HRB400乙,HRB400甲"), 3000);
    // Refilling the list must not replace what the user has typed so far.
    QCOMPARE(name->currentText(), QStringLiteral("RB4"));
    name->lineEdit()->clear();

    // No lines were ever inserted into the report's table, so a run that works properly finds
    // nothing.
    prompter.expectInform(ReportFrame::kNoRecordMessage);
    click(window, "Command2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));

    // With the table gone the same click must give a different message, so a failed build can't
    // pass for an empty result.
    t->exec(QStringLiteral("ALTER TABLE %1 RENAME TO 已移走").arg(QString::fromUtf8(report.table)));
    prompter.expectInform(ReportFrame::kBuildFailedMessage);
    click(window, "Command2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join('\n')));
}

QUARROW_TEST(MaterialReportWindowsTest)
#include "material_report_windows_test.moc"
