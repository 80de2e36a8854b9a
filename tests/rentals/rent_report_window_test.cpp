/*
 * Drives the rent report window through its widgets and checks the text of the PDF it prints, or
 * that nothing was printed. Report sets up each test alike: a database with 100 tubes rented on 1
 * March and 40 returned on 11 March, a scripted prompter, and a shown window that prints into a
 * temporary folder. The tests type dates by widget name, click cmd, check that the prompter is
 * done and then look at the file.
 */
#include "rentals/rent_report_window.h"
#include "rentals/rental_note_store.h"

#include "rental_fixtures.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using rentals::RentReportWindow;
using Kind = rentals::RentReportWindow::Kind;
namespace fx = rental_fixtures;
using namespace driving;

namespace {

// window is the last member, so it is destroyed first, while the database, session, prompter and
// folder it was set up with still exist.
struct Report {
    explicit Report(Kind kind)
    {
        fx::addReferenceData(t.db());
        fx::addLine(t.db(), "2024-03-01", rentals::kRentIn, fx::kTube, 100, 0.02);
        fx::addLine(t.db(), "2024-03-11", rentals::kGiveBack, fx::kTube, 40, 0.02);
        window = std::make_unique<RentReportWindow>(kind, t.db(), prompter, session);
        window->setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath("report.pdf")});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void typeDate(const char* name, const QString& text) { typeText(*window, name, text); }
    QString pdf() { return pdfText(folder.filePath("report.pdf")); }
    // QFileInfo::size gives 0 for a missing file, so no file and an empty one both count as not
    // printed.
    bool printed() { return QFileInfo(folder.filePath("report.pdf")).size() > 0; }
    QString pending() { return prompter.pending() + prompter.transcript().join(u'\n'); }

    ProgramShare share;
    TestDb t;
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    QTemporaryDir folder;
    std::unique_ptr<RentReportWindow> window;
};

} // namespace

class RentReportWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detailPrintsAmountPeriodsAndTubeTotals();
    void badDatesAreToldAndFocused_data();
    void badDatesAreToldAndFocused();
    void summaryPrints();
    void balancePrintsThePeriodItCounted();
};

void RentReportWindowTest::detailPrintsAmountPeriodsAndTubeTotals()
{
    Report r(Kind::Detail);
    QCOMPARE(r.window->objectName(), QStringLiteral("租赁材料明细报表"));
    QCOMPARE(text(*r.window, "Txt1"), r.t->serverToday().toString(Qt::ISODate));
    QVERIFY(child<QComboBox>(*r.window, "Combo1")->findText(fx::kLessor) >= 0);
    child<QComboBox>(*r.window, "Combo1")->setEditText(fx::kLessor);
    // The rent-in runs 30 days to 31 March less the 9 discount days: 100 × 0.02 × 21 = 42. The
    // return runs 20 days less the 3 from 11 to 14 March: 40 × 0.02 × 17 = 13.6. The net is 28.4.
    r.typeDate("Txt1", "2024-03-31");
    r.typeDate("Txt2", "2024-03-05");
    r.typeDate("Txt3", "2024-03-14");
    click(*r.window, "cmd");
    QVERIFY2(r.prompter.done(), qPrintable(r.pending()));
    const QString pdf = r.pdf();
    QVERIFY2(pdf.contains("28.4"), qPrintable(pdf));
    QVERIFY2(pdf.contains("结算日期段：至2024-03-31"), qPrintable(pdf));
    QVERIFY2(pdf.contains("优惠日期段：2024-03-05至2024-03-14"), qPrintable(pdf));
    QVERIFY2(pdf.contains("钢管租赁：100钢管已还：40钢管剩余：60"), qPrintable(pdf));
    QVERIFY2(pdf.contains("13.6"), qPrintable(pdf));
}

void RentReportWindowTest::badDatesAreToldAndFocused_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("discountEnd");
    QTest::addColumn<QString>("focused");
    // The window fills Txt1 itself, so the empty end in this row has to clear that default.
    QTest::newRow("no end") << "" << "" << "" << "Txt1";
    QTest::newRow("unreadable start") << "2024-02-30" << "2024-03-31" << "" << "Txt0";
    // Focus goes to the missing discount start, not to the end date that was typed.
    QTest::newRow("discount end alone") << "" << "2024-03-31" << "2024-03-09" << "Txt2";
}

void RentReportWindowTest::badDatesAreToldAndFocused()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, discountEnd);
    QFETCH(QString, focused);
    Report r(Kind::Detail);
    r.typeDate("Txt0", start);
    r.typeDate("Txt1", end);
    r.typeDate("Txt3", discountEnd);
    r.prompter.expectInform(QString());
    click(*r.window, "cmd");
    QVERIFY2(r.prompter.done(), qPrintable(r.pending()));
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    QVERIFY(!r.printed());
}

void RentReportWindowTest::summaryPrints()
{
    Report r(Kind::Summary);
    // Added after the window is open, yet expected in the print, so the lines have to be read when
    // cmd is clicked.
    fx::addLine(r.t.db(), "2024-03-01", rentals::kRentIn, fx::kTube, 60, 0.02);
    r.typeDate("Txt1", "2024-03-31");
    click(*r.window, "cmd");
    QVERIFY2(r.prompter.done(), qPrintable(r.pending()));
    const QString pdf = r.pdf();
    // 100 + 60 on one day make one row of 160: 96 less the return's 16.
    QVERIFY2(pdf.contains("160") && pdf.contains("80") && pdf.contains("优惠日期段：至"), qPrintable(pdf));
}

void RentReportWindowTest::balancePrintsThePeriodItCounted()
{
    Report r(Kind::Balance);
    QCOMPARE(r.window->objectName(), QStringLiteral("租赁材料结余清单报表"));
    // An empty end is accepted here, unlike in the detail report, and the heading must name the
    // day actually used.
    r.typeDate("Txt1", "");
    click(*r.window, "cmd");
    QVERIFY2(r.prompter.done(), qPrintable(r.pending()));
    const QString pdf = r.pdf();
    QVERIFY2(pdf.contains("统计日期：至" + r.t->serverToday().toString(Qt::ISODate)), qPrintable(pdf));
    // 100 rented and 40 returned are neighbouring cells whose extracted text runs together as
    // 10040; 60 is what remains.
    QVERIFY2(pdf.contains("10040") && pdf.contains("60"), qPrintable(pdf));
}

QUARROW_TEST(RentReportWindowTest)
#include "rent_report_window_test.moc"
