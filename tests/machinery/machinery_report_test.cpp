/*
 * Runs the machinery rental and haulage reports as a user would and checks which records they pick
 * up. Tests save records, open a report through the window registry, set its filters with apply
 * and click Command2, which lists the matching records in the session's temporary table and prints
 * them to a PDF. Results are read back from that table or from the PDF's text, so the table name
 * must come from the same session the report was opened with. The last test opens the rental
 * report from the main window's query tree.
 */
#include "app/main_window.h"
#include "common/names.h"
#include "machinery/haulage_store.h"
#include "machinery/machinery_rental_store.h"
#include "machinery/machinery_windows.h"
#include "machinery_fixtures.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using machinery::MachineryRental;
using machinery::MachineryRentalStore;
using platform::Db;
namespace fx = machinery_fixtures;
using namespace driving;

namespace {

// Rentals of 2024-03-01 (已付) and 2024-03-05 (未付) at the first site from
// the lessor, of 2024-03-10 (未付) at the second from another lessor, and
// one of 2024-03-07 at a site of another user's.
void addRentals(Db& db, const common::Session& session)
{
    MachineryRentalStore store(db, session);
    const std::tuple<QDate, const char*, QString, QString> rentals[] = {
        {QDate(2024, 3, 1), "已付", fx::kSite, fx::kLessor},
        {QDate(2024, 3, 5), "未付", fx::kSite, fx::kLessor},
        {QDate(2024, 3, 10), "未付", fx::kOtherSite, QStringLiteral("另一租赁")}};
    for (const auto& [date, flag, site, lessor] : rentals) {
        // The flag is held as a UTF-8 char pointer in the tuple, hence the explicit conversion.
        MachineryRental r = fx::rental(QString::fromUtf8(flag));
        r.date = date;
        r.site = site;
        r.lessor = lessor;
        fx::saved(store.save(r));
    }
    // Written straight to the table, past the store. Its date lies between the other rentals, so
    // if the site restriction failed, 2024-03-07 would turn up as an extra date in the open and
    // bounded date ranges.
    db.exec(QStringLiteral("INSERT INTO 设备租赁表(编号, 日期, 工地名称, 供应商名称, 付款标志, 设备名称, 金额) "
                           "VALUES ('SBZL240307001', ?, ?, ?, '未付', '吊车', 5)"),
            {QDate(2024, 3, 7), fx::kForeignSite, fx::kLessor});
}

// Registers the windows itself, so callers pass an empty registry. The frame is created without a
// parent and the returned pointer is its only owner. An unknown name, or a window that is no
// report, ends the whole run through qFatal.
std::unique_ptr<common::ReportFrame> openReport(const QString& name, Db& db, common::Session& session,
                                                ScriptedPrompter& prompter, app::WindowRegistry& registry)
{
    machinery::registerMachineryWindows(registry);
    app::WindowContext context{session, db, prompter, nullptr};
    std::unique_ptr<common::ReportFrame> frame(qobject_cast<common::ReportFrame*>(registry.create(name, context)));
    if (!frame)
        qFatal("report not registered");
    return frame;
}

// "name=text": a box typed into, a date box set, or an option clicked
// ("Opt1=").
void apply(common::ReportFrame& frame, const QStringList& settings)
{
    // Settings are applied in the order given. For an option the text after the sign is ignored;
    // for a box an empty text clears it, so "Txt2=" removes the start date.
    for (const QString& setting : settings) {
        const QByteArray name = setting.section(u'=', 0, 0).toUtf8();
        const QString value = setting.section(u'=', 1);
        if (name.startsWith("Opt"))
            click(frame, name.constData());
        else if (frame.findChild<QComboBox*>(QString::fromUtf8(name)))
            type(frame, name.constData(), value);
        else
            child<QLineEdit>(frame, name.constData())->setText(value);
    }
}

// Reads what the last report run left in the user's temporary table. DISTINCT folds several lines
// of one day into one entry, and left(10) keeps just the yyyy-MM-dd part, so the result compares
// directly with the expected lists.
QStringList listedDates(Db& db, const common::Session& session)
{
    QStringList dates;
    for (const QString& d : db.query(QStringLiteral("SELECT DISTINCT 日期 FROM ") + session.userTempTable()
                                     + QStringLiteral(" ORDER BY 日期"))
                                .texts())
        dates << d.left(10);
    return dates;
}

} // namespace

// The slots share no state: each has its own database, registry and prompter, and those that print
// use their own temporary folder.
class MachineryReportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rentalReportFilters_data();
    void rentalReportFilters();
    void rentalReportPrintsPeriodAndUser();
    void haulageReportKeepsToTheUsersSites();
    void queryTreeOpensTheRentalReportBesideTheMainWindow();
};

void MachineryReportTest::rentalReportFilters_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message");
    // With both bounds cleared no date is excluded, so the rows built on this list test one other
    // filter at a time.
    const QStringList allDates{"Txt2=", "Txt3="};
    QTest::newRow("every date, the user's sites") << allDates << QStringList{"2024-03-01", "2024-03-05", "2024-03-10"}
                                                  << "";
    QTest::newRow("全部") << allDates + QStringList{"Opt0="} << QStringList{"2024-03-01", "2024-03-05", "2024-03-10"}
                        << "";
    QTest::newRow("已付款") << allDates + QStringList{"Opt1="} << QStringList{"2024-03-01"} << "";
    QTest::newRow("未付款") << allDates + QStringList{"Opt2="} << QStringList{"2024-03-05", "2024-03-10"} << "";
    QTest::newRow("one lessor") << allDates + QStringList{"Combo1=另一租赁"} << QStringList{"2024-03-10"} << "";
    // Blanks are taken as a lessor's name that matches nobody, not as an empty filter that would
    // list everything.
    QTest::newRow("a lessor of blanks finds nothing")
        << allDates + QStringList{"Combo1=  "} << QStringList{} << common::ReportFrame::kNoRecordMessage;
    QTest::newRow("one site") << allDates + QStringList{"Cmbgd=一号工地"} << QStringList{"2024-03-01", "2024-03-05"}
                              << "";
    // The rentals of the 5th and the 10th lie exactly on the bounds and must stay; the one of the
    // 1st drops out.
    QTest::newRow("both bounds inclusive") << QStringList{"Txt2=2024-03-05", "Txt3=2024-03-10"}
                                           << QStringList{"2024-03-05", "2024-03-10"} << "";
    QTest::newRow("start after end") << QStringList{"Txt2=2024-03-06", "Txt3=2024-03-05"} << QStringList{}
                                     << common::ReportFrame::kNoRecordMessage;
    // Month 13 is refused with the message about the date format, not treated as a search without
    // results.
    QTest::newRow("a start that is no date") << QStringList{"Txt2=2024-13-01"} << QStringList{}
                                             << common::ReportFrame::kDateFormatMessage;
}

void MachineryReportTest::rentalReportFilters()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);
    ProgramShare share;
    QTemporaryDir folder;
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    common::Session session = fx::user();
    addRentals(t.db(), session);
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    auto frame = openReport(names::window::kMachineryRentalReport, t.db(), session, prompter, registry);
    // Printing goes to a file in the temporary folder, so no printer is needed and the file is
    // removed with the folder.
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath(QStringLiteral("r.pdf"))});
    showDialog(*frame);
    apply(*frame, settings);
    // The message comes up during the click, so it has to be expected beforehand.
    if (!message.isEmpty())
        prompter.expectInform(message);
    click(*frame, "Command2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The temporary table is read only for a run that gave no message.
    if (message.isEmpty())
        QCOMPARE(listedDates(t.db(), session), listed);
}

void MachineryReportTest::rentalReportPrintsPeriodAndUser()
{
    ProgramShare share;
    QTemporaryDir folder;
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    common::Session session = fx::user();
    addRentals(t.db(), session);
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    auto frame = openReport(names::window::kMachineryRentalReport, t.db(), session, prompter, registry);
    const QString pdf = folder.filePath(QStringLiteral("zlsbmx.pdf"));
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    showDialog(*frame);
    apply(*frame, {"Txt2=2024-03-01", "Txt3=2024-03-10"});
    click(*frame, "Command2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const QString shown = pdfText(pdf);
    // The heading must repeat the two bounds typed into the boxes above.
    QVERIFY2(shown.contains(QStringLiteral("统计日期：2024-03-01至2024-03-10")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("制表人：张三")), qPrintable(shown));
    // The spec of a rented machine shows that the detail lines were printed as well as the
    // heading.
    QVERIFY2(shown.contains(QStringLiteral("QTZ40")), qPrintable(shown));
}

// Today's lines of the user's sites by site; a site typed outside them finds nothing.
void MachineryReportTest::haulageReportKeepsToTheUsersSites()
{
    ProgramShare share;
    QTemporaryDir folder;
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    common::Session session = fx::user();
    std::vector<machinery::HaulageLine> lines = {fx::haulageLine(true, 100, fx::kOtherSite),
                                                 fx::haulageLine(false, 200, fx::kSite),
                                                 fx::haulageLine(false, 300, fx::kSite)};
    // Only the lines of 100 and 200 are dated today; the one of 300 keeps the fixture's own date
    // and must be left out, as no dates are typed in this test.
    lines[0].date = lines[1].date = t->serverToday();
    QVERIFY(machinery::HaulageStore(t.db(), session).save(lines).saved());
    // This row is also dated today but belongs to a site outside the user's, so only the site
    // restriction can keep it out.
    t->exec(QStringLiteral("INSERT INTO 运力明细表(编号, 日期, 姓名, 工地名称, 金额, 付款标志) VALUES ('YL000000999', ?, '外人', ?, 9, 0)"),
            {t->serverToday(), fx::kForeignSite});
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    auto frame = openReport(names::window::kHaulageReport, t.db(), session, prompter, registry);
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath(QStringLiteral("ylmx.pdf"))});
    showDialog(*frame);
    click(*frame, "Command2");
    // Two rows remain of four: the 300 falls out by its date and the 9 by its site.
    QCOMPARE(t->query(QStringLiteral("SELECT 工地名称, 金额 FROM ") + session.userTempTable()
                      + QStringLiteral(" ORDER BY 工地名称, 金额"))
                 .size(),
             2);
    QVERIFY(!child<QComboBox>(*frame, "Cmb1")->isEnabled());
    // Naming the foreign site doesn't unlock it: its row exists for today, yet the report must say
    // there is no record.
    apply(*frame, {QStringLiteral("Cmb0=") + fx::kForeignSite});
    prompter.expectInform(common::ReportFrame::kNoRecordMessage);
    click(*frame, "Command2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void MachineryReportTest::queryTreeOpensTheRentalReportBesideTheMainWindow()
{
    TestDb t(TestDb::Content::Seeded);
    common::Session session = fx::user();
    // The string holds one flag per query item. Only index 13, the fourteenth, is switched on.
    session.queryList = QString(27, u'0');
    session.queryList[13] = u'1';   // item 1114
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    machinery::registerMachineryWindows(registry);
    app::MainWindow main(t.db(), prompter, registry, {});
    main.logIn(session);
    main.show();
    auto* tree = main.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    // The search goes through all levels of the tree, and exactly one entry may carry this title.
    const QList<QTreeWidgetItem*> items = tree->findItems(QStringLiteral("租赁机械设备查询"), Qt::MatchRecursive);
    QCOMPARE(items.size(), 1);
    // The signal is emitted directly, so the entry need not be expanded or scrolled into view as
    // it would for a real mouse click.
    Q_EMIT tree->itemClicked(items.first(), 0);
    QWidget* report = nullptr;
    // The report is a window of its own, so it is looked for by object name among the top-level
    // widgets. Hidden ones are passed over, as a window can remain in that list without being
    // shown.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == names::window::kMachineryRentalReport && top->isVisible())
            report = top;
    QVERIFY(report);
    QCOMPARE(report->windowTitle(), QStringLiteral("租赁设备明细查询"));
    // The report must not block the main window: it is not modal, the main window stays enabled
    // and no other modal window is active.
    QVERIFY(!report->isModal());
    QVERIFY(main.isEnabled());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // A second click raises the same window.
    Q_EMIT tree->itemClicked(items.first(), 0);
    // Each matching visible window adds 1, so a second copy opened by the second click would give
    // 2.
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        shown += top->objectName() == names::window::kMachineryRentalReport && top->isVisible();
    QCOMPARE(shown, 1);
    // Closed here so that the window doesn't stay on screen after the test.
    report->close();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(MachineryReportTest)
#include "machinery_report_test.moc"
