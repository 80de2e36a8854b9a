/*
 * Drives the contract report windows over a small set of dated documents and checks which rows
 * they select and what the printed PDF says. A helper loads the documents, a thin frame class
 * opens a report of the wanted kind, and the tests type conditions into its fields and press
 * Command2. The result is then read from the session's temporary work table or from the text of
 * the PDF. The output is pointed at a PDF in a temporary directory before Command2 is pressed,
 * since the text checks read that file afterwards.
 */
#include "contract_overview_fixtures.h"
#include "app/main_window.h"
#include "contracts/contract_reports_window.h"
#include "contracts/contracts_windows.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QAction>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace of = contract_overview_fixtures;

namespace {

// Documents of every kind on three contracts, dated through March.
void addContractReportData(platform::Db& db)
{
    // The three tables are emptied after the base data is in, so the change, payment and claim
    // counts expected below depend only on the rows inserted here. Rewards and settlements keep
    // their base rows and are only given new dates, the rewards a site as well.
    of::addOverviewData(db);
    db.exec("DELETE FROM 合同变更表");
    db.exec("DELETE FROM 合同付款表");
    db.exec("DELETE FROM 合同索赔表");
    // `effective` is stored in 状态. The day is parsed as an ISO date, so a mistyped day would be
    // bound as an invalid date and not stop the test here.
    const auto change = [&](const QString& contract, int serial, const char* nature, const char* day, int effective,
                            const QString& site) {
        db.exec("INSERT INTO 合同变更表(合同编号, 机器编号, 变更性质, 变更内容, 金额, 登记日期, 工地名称, 项目经理, 状态, 级别) "
                "VALUES (?, ?, ?, '加层', 100, ?, ?, '张三', ?, 1)",
                {contract, serial, QString::fromUtf8(nature), QDate::fromString(day, Qt::ISODate), site, effective});
    };
    change(of::kFirst, 1, "增加", "2024-03-01", 1, contract_fixtures::kSite);
    change(of::kFirst, 2, "减少", "2024-03-31", 1, contract_fixtures::kSite);
    // With 状态 0 this change belongs to none of the expected counts. A report without conditions
    // finds 3 of the 5 changes: this one and the one at kThirdSite stay out.
    change(of::kFirst, 3, "增加", "2024-04-01", 0, contract_fixtures::kSite);
    change(of::kMain, 1, "增加", "2024-03-15", 1, of::kSecondSite);
    change(of::kOutside, 1, "增加", "2024-03-15", 1, of::kThirdSite);
    db.exec("INSERT INTO 合同付款表(合同编号, 机器编号, 姓名, 付款类别, 金额, 发生日期, 工地名称, 状态, 级别) "
            "VALUES (?, 1, '宏达劳务', '预付', 800, ?, ?, 1, 1)",
            {of::kFirst, QDate(2024, 3, 31), contract_fixtures::kSite});
    db.exec("INSERT INTO 合同索赔表(合同编号, 机器编号, 项目名称, 计量单位, 成本单价, 数量, 金额, 登记日期, 工地名称, 状态, 级别) "
            "VALUES (?, 1, '误工', '天', 200, 3, 600, ?, ?, 1, 1)",
            {of::kFirst, QDate(2024, 3, 10), contract_fixtures::kSite});
    // There is no WHERE clause: every reward gets this day and site, which puts a start date of
    // 2024-03-20 exactly on the boundary.
    db.exec("UPDATE 合同奖励表 SET 登记日期 = ?, 工地名称 = ?", {QDate(2024, 3, 20), contract_fixtures::kSite});
    db.exec("UPDATE 合同结算表 SET 结算日期 = ?", {QDate(2024, 4, 2)});
}

// Waits for the window to be exposed because the tests send it clicks and keystrokes right after
// construction. A timeout only logs a warning and the test carries on.
struct ContractReportTestFrame : common::ReportFrame {
    ContractReportTestFrame(int kind, platform::Db& db, platform::Prompter& prompter, const common::Session& session)
        : common::ReportFrame(contracts::contractReport(kind, {}), db, prompter, session)
    {
        show();
        if (!QTest::qWaitForWindowExposed(this))
            qWarning("report frame not exposed");
    }
};

} // namespace

class ContractReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindsAndFilters_data();
    void kindsAndFilters();
    void claimsKeepTheirStoredItemColumns();
    void menuReportShowsPeriodAndUser();
    void receiptsAndPaymentsAreNeverAddedTogether();
};

// Qt Test pairs this with kindsAndFilters by the _data suffix and runs that test once per row. An
// empty string or option -1 leaves the field untouched.
void ContractReportsTest::kindsAndFilters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("option");   // -1: none chosen
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("contract");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("rows");     // 0: nothing found
    QTest::newRow("changes: no condition, the user's sites") << 1 << -1 << "" << "" << "" << "" << 3;
    QTest::newRow("main contracts") << 1 << 0 << "" << "" << "" << "" << 1;
    // kFirst counts as a sub-contract with two effective changes and kMain as the main contract
    // with one, so options 0, 1 and 2 give 1, 2 and 3.
    QTest::newRow("sub-contracts") << 1 << 1 << "" << "" << "" << "" << 2;
    QTest::newRow("all contracts") << 1 << 2 << "" << "" << "" << "" << 3;
    QTest::newRow("site") << 1 << -1 << contract_fixtures::kSite << "" << "" << "" << 2;
    QTest::newRow("contract") << 1 << -1 << "" << of::kMain << "" << "" << 1;
    // The start day itself is included: the kMain change of the 15th and the kFirst change of the
    // 31st remain, which makes 2. An exclusive start would leave 1.
    QTest::newRow("start only") << 1 << -1 << "" << "" << "2024-03-15" << "" << 2;
    // An exclusive end would lose the kFirst change of the 31st and give 2 instead of 3.
    QTest::newRow("end inclusive") << 1 << -1 << "" << "" << "" << "2024-03-31" << 3;
    QTest::newRow("one day") << 1 << -1 << "" << "" << "2024-03-31" << "2024-03-31" << 1;
    // kThirdSite does hold an effective change, so 0 shows that naming a site cannot widen the
    // user's own scope.
    QTest::newRow("a site outside the user's") << 1 << -1 << of::kThirdSite << "" << "" << "" << 0;
    QTest::newRow("payments by their date") << 2 << -1 << "" << "" << "2024-03-31" << "2024-03-31" << 1;
    QTest::newRow("claims") << 3 << 1 << "" << "" << "2024-03-01" << "2024-03-10" << 1;
    QTest::newRow("rewards") << 4 << -1 << "" << of::kFirst << "2024-03-20" << "" << 1;
    // Settlements are dated 2024-04-02: an end one day earlier finds nothing, an end on the day
    // itself finds one.
    QTest::newRow("settlements by their date") << 5 << -1 << "" << "" << "" << "2024-04-01" << 0;
    QTest::newRow("settlements") << 5 << -1 << "" << "" << "" << "2024-04-02" << 1;
}

void ContractReportsTest::kindsAndFilters()
{
    QFETCH(int, kind);
    QFETCH(int, option);
    QFETCH(QString, site);
    QFETCH(QString, contract);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, rows);
    TestDb t;
    ProgramShare share;
    addContractReportData(t.db());
    ScriptedPrompter prompter;
    const common::Session session = of::overviewUser();
    ContractReportTestFrame frame(kind, t.db(), prompter, session);
    QTemporaryDir dir;
    frame.setPrintOutput({common::ReportOutput::Kind::Pdf, dir.filePath("report.pdf")});
    // A start date filled in by default would quietly narrow the cases that type none, so the
    // field must open blank.
    QVERIFY(driving::child<QLineEdit>(frame, "Txt2")->text().isEmpty());
    if (option >= 0)
        clickOption(frame.findChild<QRadioButton*>(QStringLiteral("Opt%1").arg(option)));
    if (!site.isEmpty())
        driving::type(frame, "Txtfind1", site);
    if (!contract.isEmpty())
        driving::type(frame, "Cmb", contract);
    if (!start.isEmpty())
        driving::typeText(frame, "Txt2", start);
    if (!end.isEmpty())
        driving::typeText(frame, "Txt3", end);
    // The message comes up while the click is being handled, so it has to be scripted beforehand.
    if (rows == 0)
        prompter.expectInform(common::ReportFrame::kNoRecordMessage);
    driving::click(frame, "Command2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // When nothing is found, the scripted message is the whole check and the work table is not
    // read.
    if (rows > 0)
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(session.userTempTable())).toInt(), rows);
}

void ContractReportsTest::claimsKeepTheirStoredItemColumns()
{
    TestDb t;
    ProgramShare share;
    addContractReportData(t.db());
    ScriptedPrompter prompter;
    const common::Session session = of::overviewUser();
    ContractReportTestFrame frame(3, t.db(), prompter, session);
    QTemporaryDir dir;
    frame.setPrintOutput({common::ReportOutput::Kind::Pdf, dir.filePath("report.pdf")});
    driving::click(frame, "Command2");
    const platform::Rows work = t->query(QStringLiteral("SELECT * FROM %1").arg(session.userTempTable()));
    // The condition 1 = 0 matches no row but still yields the columns, which gives the width of
    // the claim table without listing it here. Only the number of columns is compared; two values
    // are then read by name from row 0, the single claim stored.
    const platform::Rows source = t->query(QStringLiteral("SELECT * FROM 合同索赔表 WHERE 1 = 0"));
    QCOMPARE(work.columnCount(), source.columnCount());
    QCOMPARE(work.value(0, "项目名称").toString(), QString("误工"));
    QCOMPARE(work.value(0, "成本单价").toDouble(), 200.0);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ContractReportsTest::menuReportShowsPeriodAndUser()
{
    TestDb t(TestDb::Content::Seeded);
    ProgramShare share;
    addContractReportData(t.db());
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    contracts::registerContractWindows(registry);
    app::MainWindow main(t.db(), prompter, registry, {});
    main.logIn(of::overviewUser());
    QTemporaryDir dir;
    // The checking macros leave the enclosing function with a plain return, which would not
    // compile in a handler that returns int. The inner lambda returns nothing and takes that early
    // exit, while the outer one still hands back the dialog result.
    prompter.expectDialog("合同报表", [&](QDialog& dialog) {
        [&] {
            driving::showDialog(dialog);
            // Checked before the cast below: with another title the lambda ends here, and the
            // dialog is not treated as a ReportFrame.
            QCOMPARE(dialog.windowTitle(), QString("合同变更明细报表"));
            static_cast<common::ReportFrame&>(dialog).setPrintOutput(
                {common::ReportOutput::Kind::Pdf, dir.filePath("rptHtBg.pdf")});
            driving::typeText(dialog, "Txt2", "2024-03-01");
            driving::typeText(dialog, "Txt3", "2024-03-31");
            driving::click(dialog, "Command2");
            const QString text = pdfText(dir.filePath("rptHtBg.pdf"));
            QVERIFY2(text.contains("统计日期：2024-03-01至2024-03-31"), qPrintable(text));
            QVERIFY2(text.contains("制表人：" + contract_fixtures::kMaker), qPrintable(text));
            QVERIFY2(text.contains(of::kMain), qPrintable(text));
            driving::click(dialog, "Command3");
        }();
        return int(QDialog::Rejected);
    });
    main.findChild<QAction*>("mnu_rptHtBgMx")->trigger();
    // Also shows that the dialog was really opened. Had the menu action done nothing, the checks
    // inside the handler would not have run at all.
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A receipt on the main contract and a payment on a sub-contract flow in
// opposite directions: the payment report totals each contract on its own
// and never adds the two.
void ContractReportsTest::receiptsAndPaymentsAreNeverAddedTogether()
{
    TestDb t;
    ProgramShare share;
    addContractReportData(t.db());
    t->exec("INSERT INTO 合同付款表(合同编号, 机器编号, 姓名, 付款类别, 金额, 发生日期, 工地名称, 状态, 级别) "
            "VALUES (?, 1, '本公司', '预付', 5000, ?, ?, 1, 0)",
            {of::kMain, QDate(2024, 3, 30), of::kSecondSite});
    ScriptedPrompter prompter;
    const common::Session session = of::overviewUser();
    ContractReportTestFrame frame(2, t.db(), prompter, session);
    QTemporaryDir dir;
    frame.setPrintOutput({common::ReportOutput::Kind::Pdf, dir.filePath("rptHtFk.pdf")});
    driving::click(frame, "Command2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const QString text = pdfText(dir.filePath("rptHtFk.pdf"));
    // 5000 and 800 must both be printed, but not their sum 5800. The last condition matters for
    // the second one too, because "5,800.00" itself contains "800.00".
    QVERIFY2(text.contains("5,000.00") && text.contains("800.00") && !text.contains("5,800.00"), qPrintable(text));
}

QUARROW_TEST(ContractReportsTest)
#include "contract_reports_test.moc"
