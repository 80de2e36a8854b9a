/*
 * Runs the printing path from a filled work table and a JSON template to the preview, a PDF or a
 * refusal, with no real printer and no user. A ScriptedPrompter is told beforehand which dialogs
 * and messages to expect and how to answer; done() afterwards shows whether all of them came.
 * Templates come from a temporary share folder that an environment variable points to, so it has
 * to exist before anything is printed. PDFs are read back as text to see that the data arrived.
 * The paper choice, the waiting helper and a broken server link are tested on their own.
 */
#include "ui/paper_choice_dialog.h"
#include "ui/printing.h"
#include "ui/voucher_print.h"
#include "common/messages.h"
#include "common/read_or.h"
#include "pg_proxy.h"
#include "common/work_table.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"

#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using common::PaperChoice;
using common::PrintRequest;
using common::ReportOutput;

namespace {

// The INSERT statements below spell this name out, so a change here has to be made there too.
const QString kWorkTable = QStringLiteral("find010001");

// This and noPrinter are handed over as the printer check, so that results do not depend on what
// is installed on the machine running the tests.
bool printerInstalled()
{
    return true;
}

bool noPrinter()
{
    return false;
}

// Our share folder for one test: a report folder with one template.
class ShareFolder {
public:
    ShareFolder()
    {
        // Read before it is overwritten, as the destructor puts this value back.
        previous_ = qgetenv("QUARROW_SHARE_ROOT");
        qputenv("QUARROW_SHARE_ROOT", dir_.path().toUtf8());
        QDir(dir_.path()).mkpath("report/" + common::kDotMatrixFolder);
        // The file is cllb.json while requests ask for cllb.rpt: the report name is mapped to a
        // JSON template. The {title} in it is filled from the formula named "Title". The dot
        // matrix folder stays empty, which the "missing twin" row relies on.
        write("report/cllb.json", R"({"title": "{title}", "columns": [{"field": "品名"}, {"field": "数量"}]})");
    }
    // The body runs before dir_ is destroyed, so the variable has stopped naming the folder by the
    // time it is deleted.
    ~ShareFolder() { qputenv("QUARROW_SHARE_ROOT", previous_); }

    void write(const QString& relative, const QByteArray& content) const
    {
        QFile file(dir_.filePath(relative));
        // On failure QVERIFY returns from this helper only: the test is marked as failed, but its
        // caller goes on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString path(const QString& relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

// Leaves one row, 水泥 with 12.5, whose texts are looked for in the PDFs. The table has just these
// two columns, so a template asking for another one fails.
void fillWorkTable(platform::Db& db)
{
    common::WorkTable table(db, kWorkTable);
    table.createWithColumns({{"品名", common::WorkColumnType::Text, 50}, {"数量", common::WorkColumnType::Double}});
    db.exec("INSERT INTO find010001 (品名, 数量) VALUES ('水泥', 12.5)");
}

PrintRequest request(const QString& reportFile = "cllb.rpt")
{
    PrintRequest r;
    r.workTable = kWorkTable;
    r.reportFile = reportFile;
    r.formulas = {{"Title", "材料清单"}};
    return r;
}

// Needs the pdftotext program on the path; "-" sends the text to standard output. If it cannot
// start, the result is empty and the caller's search for a text fails.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Keeps the path each save chooser proposed.
class ProposalPrompter : public ScriptedPrompter {
public:
    QString chooseSaveFile(const QString& caption, const QString& path, const QString& filter) override
    {
        // Noted before the scripted answer is given, so a chooser that is then cancelled leaves
        // its proposal here too.
        proposed << path;
        return ScriptedPrompter::chooseSaveFile(caption, path, filter);
    }

    QStringList proposed;
};

// Finds the toolbar and the action by object name, the action's being its caption, and clicks the
// button itself. That tests the way a user takes, not just the action behind it.
void clickTool(QWidget& window, const QString& caption)
{
    QWidget* button = window.findChild<QToolBar*>("Toolbar1")->widgetForAction(window.findChild<QAction*>(caption));
    QTest::mouseClick(button, Qt::LeftButton);
}

QPushButton* setupHelpButton(QDialog& dialog)
{
    return dialog.findChild<QPushButton*>("cmdSz");
}

} // namespace

// There is no init() and no shared fixture: each slot builds what it needs as locals. Where a
// ShareFolder is used it is declared first, so it is destroyed last, after the database and the
// prompter.
class PrintingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printerCheck_data();
    void printerCheck();
    void delayKeepsTheWindowAlive();
    void reportFileForPaper_data();
    void reportFileForPaper();
    void periodText();
    void previewOpensMaximisedOverTheWorkTable();
    void noPrinterStillPreviewsAndWritesPdf();
    void previewSavesThePdfUnderTheDocumentNumber();
    void failuresEndSilently_data();
    void failuresEndSilently();
    void paperChoice_data();
    void paperChoice();
    void paperHelpOpensOurPageWhenThere();
    void voucherUnreadWhileTheServerIsAwaySaysSo();
};

void PrintingTest::printerCheck_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("printer") << true;
    QTest::newRow("none") << false;
}

void PrintingTest::printerCheck()
{
    QFETCH(bool, installed);
    ScriptedPrompter prompter;
    // Only the row without a printer expects a message; with a printer the check has to pass
    // without a word.
    if (!installed)
        prompter.expectInform(common::kNoPrinterMessage, platform::kPromptTitle);
    QCOMPARE(common::PrinterAvailable(prompter, [installed] { return installed; }), installed);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void PrintingTest::delayKeepsTheWindowAlive()
{
    bool handled = false;
    // A zero timer fires only when events are processed, so the flag tells whether Delay let the
    // window work while it waited.
    QTimer::singleShot(0, this, [&] { handled = true; });
    common::Delay(0);
    QVERIFY(!handled);   // returned at once, nothing handled
    QElapsedTimer clock;
    clock.start();
    common::Delay(60);
    // Only the lower bound is checked, as a busy machine may take longer.
    QVERIFY(clock.elapsed() >= 60);
    QVERIFY(handled);
}

void PrintingTest::reportFileForPaper_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QString>("file");
    QTest::newRow("A4") << int(PaperChoice::StandardA4) << "rkdBig.rpt";
    // The dot matrix twin differs in two ways: it lies in a folder of its own and has "(zs)"
    // before the extension.
    QTest::newRow("dot matrix") << int(PaperChoice::DotMatrix241) << "针式打印机单据模板/rkdBig(zs).rpt";
}

void PrintingTest::reportFileForPaper()
{
    QFETCH(int, paper);
    QFETCH(QString, file);
    QCOMPARE(common::reportFileFor("rkdBig", PaperChoice(paper)), file);
}

void PrintingTest::periodText()
{
    QCOMPARE(common::periodText(QDate(2016, 2, 1), QDate(2016, 2, 29)), QString("统计日期：2016-02-01至2016-02-29"));
    // A null start date leaves its place empty; the label and 至 stay.
    QCOMPARE(common::periodText(QDate(), QDate(2016, 2, 29)), QString("统计日期：至2016-02-29"));
}

// The checks on the window run inside the handler, while PrintDocumentReport is still waiting for
// its dialog. Closing the preview without printing still counts as success, so the call returns
// true although the handler answers Rejected.
void PrintingTest::previewOpensMaximisedOverTheWorkTable()
{
    ShareFolder share;
    TestDb t;
    fillWorkTable(t.db());
    ScriptedPrompter prompter;
    int pages = 0;
    prompter.expectDialog(platform::report::kPreviewName, [&](QDialog& dialog) {
        auto* preview = qobject_cast<platform::report::ReportPreview*>(&dialog);
        // QVERIFY expands to a plain return, which a lambda returning int cannot hold, hence the
        // inner one without a result. A failure leaves only that inner lambda, so the pointer is
        // tested again before pageCount().
        [&] {
            QVERIFY(preview);
            QVERIFY(dialog.windowState() & Qt::WindowMaximized);
        }();
        pages = preview ? preview->pageCount() : 0;
        return int(QDialog::Rejected);
    });
    QVERIFY(common::PrintDocumentReport(t.db(), prompter, request(), printerInstalled));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(pages, 1);
}

// The printer check belongs to printing on paper: without a printer, 打印
// in the preview offers the PDF instead of the print dialog, and No keeps
// the preview as it was.
void PrintingTest::noPrinterStillPreviewsAndWritesPdf()
{
    ShareFolder share;
    TestDb t;
    fillWorkTable(t.db());
    ScriptedPrompter prompter;
    prompter.expectDialog(platform::report::kPreviewName, [&](QDialog& preview) {
        // Shown before the clicks, because simulated mouse events aim at a visible button that has
        // been laid out.
        preview.show();
        // Only the question is expected: answering No must open neither a file chooser nor a
        // message. The second click answers Yes and expects all three in order: question, file
        // name, and the note that the PDF is saved.
        prompter.expectAsk(platform::report::kNoPrinterSavePdf, false);
        clickTool(preview, "打印");
        prompter.expectAsk(platform::report::kNoPrinterSavePdf, true)
            .expectSaveFile(share.path("printed.pdf"))
            .expectInform(platform::report::kPdfSaved.arg(share.path("printed.pdf")));
        clickTool(preview, "打印");
        return int(QDialog::Rejected);
    });
    QVERIFY(common::PrintDocumentReport(t.db(), prompter, request(), noPrinter));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(pdfText(share.path("printed.pdf")).contains("水泥"));

    // With a PDF named as the output, the report goes straight to the file. Nothing more is
    // scripted, so no preview and no question about the printer is expected, even though the check
    // says there is none.
    PrintRequest toFile = request();
    toFile.output = ReportOutput{ReportOutput::Kind::Pdf, share.path("out.pdf")};
    QVERIFY(common::PrintDocumentReport(t.db(), prompter, toFile, noPrinter));
    const QString text = pdfText(share.path("out.pdf"));
    QVERIFY2(text.contains("材料清单") && text.contains("水泥") && text.contains("12.5"), qPrintable(text));
    QVERIFY(prompter.done());
}

// 保存为PDF proposes the document's number in the documents folder; a name
// typed without ".pdf" gets it.
void PrintingTest::previewSavesThePdfUnderTheDocumentNumber()
{
    ShareFolder share;
    // numberField names the column whose value becomes the proposed file name, here CK240301001.
    // The table is built by hand because fillWorkTable has no such column.
    share.write("report/voucher.json",
                R"({"title": "材料出库单", "numberField": "编号", "columns": [{"field": "编号"}, {"field": "品名"}]})");
    TestDb t;
    common::WorkTable table(t.db(), kWorkTable);
    table.createWithColumns({{"编号", common::WorkColumnType::Text, 20}, {"品名", common::WorkColumnType::Text, 50}});
    // Φ and × lie outside ASCII; the search in the PDF text below shows that they survive the
    // printing.
    t.db().exec("INSERT INTO find010001 (编号, 品名) VALUES ('CK240301001', 'HRB400E Φ25×12000')");
    ProposalPrompter prompter;
    prompter.expectDialog(platform::report::kPreviewName, [&](QDialog& preview) {
        preview.show();
        // The PDF written says where it is.
        prompter.expectSaveFile(share.path("出库单")).expectInform(platform::report::kPdfSaved.arg(share.path("出库单.pdf")));
        clickTool(preview, platform::report::kSavePdf);
        prompter.expectSaveFile(QString());   // the user cancels: nothing written
        clickTool(preview, platform::report::kSavePdf);
        return int(QDialog::Rejected);
    });
    QVERIFY(common::PrintDocumentReport(t.db(), prompter, request("voucher.rpt"), printerInstalled));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const QString proposal = platform::AppPaths::documentsFolder() + "/CK240301001.pdf";
    // Both proposals are the same: the name typed for the first save does not replace the document
    // number in the second.
    QCOMPARE(prompter.proposed, QStringList({proposal, proposal}));
    const QString text = pdfText(share.path("出库单.pdf"));
    QVERIFY2(text.contains("CK240301001") && text.contains("HRB400E Φ25×12000"), qPrintable(text));
    // Exactly one PDF shows two things at once: the cancelled save wrote nothing, and the name
    // typed without an extension was completed to 出库单.pdf.
    QCOMPARE(QDir(share.path("")).entryList({"*.pdf"}), QStringList{"出库单.pdf"});
}

void PrintingTest::failuresEndSilently_data()
{
    QTest::addColumn<QString>("reportFile");
    QTest::addColumn<QByteArray>("layout");
    QTest::newRow("missing template") << "nosuch.rpt" << QByteArray();
    // The folder exists and report/cllb.json is there, but the twin is not: the print fails and
    // does not fall back to the A4 template. The path uses a backslash, unlike the one
    // reportFileFor gives.
    QTest::newRow("missing twin") << "针式打印机单据模板\\cllb(zs).rpt" << QByteArray();
    QTest::newRow("field not in the work table") << "bad.rpt" << QByteArray(R"({"columns": [{"field": "单价"}]})");
}

void PrintingTest::failuresEndSilently()
{
    QFETCH(QString, reportFile);
    QFETCH(QByteArray, layout);
    ShareFolder share;
    // An empty layout means that no template is written, so the first two rows fail for want of a
    // file and the third for its unknown column 单价.
    if (!layout.isEmpty())
        share.write("report/bad.json", layout);
    TestDb t;
    fillWorkTable(t.db());
    ScriptedPrompter prompter;   // no message, no preview
    QVERIFY(!common::PrintDocumentReport(t.db(), prompter, request(reportFile), printerInstalled));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void PrintingTest::paperChoice_data()
{
    QTest::addColumn<QStringList>("clicks");   // option buttons, in order
    QTest::addColumn<bool>("confirm");         // 确定, else the close box
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("helpShown");
    QTest::addColumn<int>("paper");

    const int a4 = int(PaperChoice::StandardA4);
    const int zs = int(PaperChoice::DotMatrix241);
    // The last paper was the dot matrix one, yet confirming at once gives A4: the last choice does
    // not preselect an option.
    QTest::newRow("confirm at once") << QStringList() << true << zs << false << a4;
    QTest::newRow("dot matrix") << QStringList{"Opt1"} << true << a4 << true << zs;
    QTest::newRow("back to A4") << QStringList{"Opt1", "Opt0"} << true << zs << false << a4;
    // Opt0 was clicked but not confirmed, so the last paper is returned and not the A4 on screen.
    QTest::newRow("close box keeps the last") << QStringList{"Opt0"} << false << zs << false << zs;
}

void PrintingTest::paperChoice()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, confirm);
    QFETCH(int, last);
    QFETCH(bool, helpShown);
    QFETCH(int, paper);
    ScriptedPrompter prompter;
    bool helpSeen = false;
    prompter.expectDialog(common::PaperChoiceDialog::kName, [&](QDialog& dialog) {
        [&] {
            QCOMPARE(dialog.windowTitle(), QString("打印纸张选择"));
            QVERIFY(dialog.findChild<QRadioButton*>("Opt0")->isChecked());   // every opening starts on A4
            QVERIFY(setupHelpButton(dialog)->isHidden());
        }();
        for (const QString& option : clicks)
            dialog.findChild<QRadioButton*>(option)->click();
        // isHidden() reads the button's own flag. isVisible() would also be false whenever the
        // dialog itself is not on screen, and would tell nothing about the button.
        helpSeen = !setupHelpButton(dialog)->isHidden();
        if (!confirm)
            return int(QDialog::Rejected);
        // The click has to close the dialog with a result of its own, which is then handed back as
        // if the dialog had been run.
        dialog.findChild<QPushButton*>("Cmd")->click();
        return dialog.result();
    });
    QCOMPARE(int(common::ChoosePaper(prompter, PaperChoice(last))), paper);
    QCOMPARE(helpSeen, helpShown);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void PrintingTest::paperHelpOpensOurPageWhenThere()
{
    ShareFolder share;
    ScriptedPrompter prompter;
    common::PaperChoiceDialog dialog(prompter);
    dialog.findChild<QRadioButton*>("Opt1")->click();
    setupHelpButton(dialog)->click();   // no page of ours: nothing happens
    QVERIFY(prompter.done());

    // Written after the dialog was built and after a first click without effect, so the page has
    // to be looked for at each click and not once at the start. It lies in the share folder
    // itself, not under report.
    share.write("PrintPage.html", "<p>241</p>");
    prompter.expectOpenUrl("PrintPage.html");
    setupHelpButton(dialog)->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A voucher whose rows cannot be read because the link to the server broke
// says so, beside the print's own words: not a fault of the document.
void PrintingTest::voucherUnreadWhileTheServerIsAwaySaysSo()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a server that goes away (PrintingTest_pg)");
    TestDb t;
    // The proxy stands between the test and the real server, so the link can be cut while the
    // server and the test database stay up.
    PgProxy proxy(t.target().port);
    platform::Db through(proxy.target(t.target()));
    QVERIFY2(through.open(), qPrintable(through.lastError()));
    ScriptedPrompter prompter;
    QWidget window;
    const common::VoucherPrinter printer(through, prompter);
    // The result of the query is dropped and a table name returned, so the return value carries no
    // sign that the read failed.
    const common::VoucherFill fill = [&] {
        through.scalar(QStringLiteral("SELECT 1"));
        return QStringLiteral("find7");
    };
    // Cut only after open() has succeeded: the case is a link lost during work, not a login that
    // never came about.
    proxy.goDown();
    prompter.expectInform(common::kPrintDataError + common::kServerLinkBroken);
    printer.print(window, fill, {QStringLiteral("fkd"), {}, false, {}});
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
}

QUARROW_TEST(PrintingTest)
#include "printing_test.moc"
