/*
 * Drives a ReportFrame window with simulated keys and clicks against a test database, then checks
 * the text of the PDF it prints, the focus after a refused date, and what its combo boxes hold.
 * The tests share one declaration, one set of rows and one session, so an expected text rests on
 * all three helpers at once. Messages and dialogs are queued on the ScriptedPrompter before the
 * click that raises them, and done() is checked after it. Printing tests create the ShareFolder
 * before the frame, and reading the PDF back needs pdftotext on the search path.
 */
#include "ui/paper_choice_dialog.h"
#include "ui/report_frame.h"
#include "common/session.h"
#include "platform/db/db.h"

#include "scripted_prompter.h"
#include "user_input.h"
#include "test_db.h"
#include "test_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

using common::ReportBox;
using common::ReportDeclaration;
using common::ReportFrame;

namespace {

// Two templates and the dot-matrix twin of the first, in a share folder of
// the test's own.
class ShareFolder {
public:
    // The old value is read in the initializer list, before the body overwrites the variable, so
    // the destructor can put it back.
    ShareFolder() : previous_(qgetenv("QUARROW_SHARE_ROOT"))
    {
        qputenv("QUARROW_SHARE_ROOT", dir_.path().toUtf8());
        // QFile::open creates no directories; this one call makes both report and the folder below
        // it.
        QDir(dir_.path()).mkpath("report/" + common::kDotMatrixFolder);
        // A JSON tail without its opening brace: each write puts a title in front, so the title
        // alone tells the twin from the plain template.
        const QByteArray lines = R"("header": [{"formula": "Tjrq"}],
            "columns": [{"field": "日期"}, {"field": "品名"}, {"field": "金额", "decimals": 2, "total": true}],
            "grandTotal": "合计"})";
        write("report/lines.json", R"({"title": "清单报表", )" + lines);
        write("report/" + common::kDotMatrixFolder + "/lines(zs).json", R"({"title": "针式清单", )" + lines);
        write("report/sums.json", R"({"title": "汇总报表", "header": [{"formula": "Tjrq"}],
            "columns": [{"field": "品名"}, {"field": "金额", "decimals": 2}]})");
    }
    ~ShareFolder() { qputenv("QUARROW_SHARE_ROOT", previous_); }

private:
    void write(const QString& relative, const QByteArray& content)
    {
        QFile file(dir_.filePath(relative));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(relative));
        file.write(content);
    }

    QTemporaryDir dir_;
    QByteArray previous_;
};

// Amounts tell the lines apart: 10 and 20 count in March's first two days,
// 40 comes a day later, 80 waits for review and 160 lies on another site.
void addLines(platform::Db& db)
{
    struct Line {
        QDate date;
        const char* name;
        double amount;
        const char* site;
        int state;
    };
    // Each amount doubles the one before, so a total names its rows: 30 is 10 + 20, while 70 would
    // mean the row of 3 March slipped in.
    const Line lines[] = {
        {QDate(2024, 3, 1), "水泥", 10, "甲工地", 1}, {QDate(2024, 3, 2), "砂", 20, "甲工地", 1},
        {QDate(2024, 3, 3), "水泥", 40, "甲工地", 1}, {QDate(2024, 3, 2), "水泥", 80, "甲工地", 0},
        {QDate(2024, 3, 2), "水泥", 160, "乙工地", 1},
    };
    int number = 0;
    for (const Line& l : lines)
        db.exec("INSERT INTO 材料入库表 (编号, 日期, 品名, 金额, 工地名称, 状态) VALUES (?, ?, ?, ?, ?, ?)",
                {QStringLiteral("DR%1").arg(++number), l.date, l.name, l.amount, l.site, l.state});
    // Both sites are in the table, so a site list with one entry shows a restriction and not
    // missing data.
    db.exec("INSERT INTO 工地名称 (工地编号, 工地名称) VALUES (1, '甲工地'), (2, '乙工地')");
}

// No test picks a site in Cmbgd, so this list of sites is what has to keep the 160 out.
common::Session clerk()
{
    common::Session session;
    session.personId = "000001";
    session.sites = {"甲工地"};
    return session;
}

ReportDeclaration declaration(bool choosePaper)
{
    ReportDeclaration d;
    d.name = "入库测试报表";
    d.title = "入库测试报表";
    ReportBox site;
    site.objectName = "Cmbgd";
    site.caption = "工地名称";
    site.column = "工地名称";
    site.list = ReportBox::List::Sites;
    ReportBox name;
    name.objectName = "Combo1";
    name.caption = "品名";
    name.column = "品名";
    name.list = ReportBox::List::OnFocus;
    name.listSql = "SELECT DISTINCT 品名 FROM 材料入库表 ORDER BY 品名";
    name.pickerName = "CmdLoad";   // no dialog behind it
    d.boxes = {site, name};
    // The order matters: the tests click Optfs0 for the first layout and Optfs1 for the second.
    // The period and the condition must already hold inside %1, since the grouped rows no longer
    // carry a date or a state.
    d.layouts = {{"清单", "lines", {}},
                 {"汇总", "sums", "SELECT 品名, SUM(金额) AS 金额 FROM %1 GROUP BY 品名 ORDER BY 品名"}};
    d.source.select = "SELECT 日期, 品名, 金额 FROM 材料入库表";
    d.source.condition = "状态 = 1";
    d.source.order = "日期, 行ID";
    d.choosePaper = choosePaper;
    return d;
}

// Never returns null: a missing child ends the whole run through qFatal, as QVERIFY's bare return
// does not fit a function that returns a value.
template <typename T>
T* child(QWidget& parent, const QString& name)
{
    T* found = parent.findChild<T*>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

void typeInto(QLineEdit* box, const QString& text)
{
    // Key clicks insert into the text already there, so whatever the box holds is selected and
    // deleted first.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// All white space is removed, so the cells of a row join up whatever the column widths; expected
// texts must be written without spaces, as in "2024-03-02砂20.00".
QString pdfText(const QString& path)
{
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

} // namespace

class ReportFrameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printsTheChosenLayoutAndPeriod_data();
    void printsTheChosenLayoutAndPeriod();
    void badDateFocusesItsBox_data();
    void badDateFocusesItsBox();
    void boxesFollowTheirDeclaration();
};

void ReportFrameTest::printsTheChosenLayoutAndPeriod_data()
{
    QTest::addColumn<QString>("layout");   // the option button clicked
    QTest::addColumn<bool>("dotMatrix");   // paper asked for and the twin chosen
    QTest::addColumn<QStringList>("texts");

    // Without the end day the sand row would be missing and the total would be 10.00.
    QTest::newRow("lines, end day included")
        << "Optfs0" << false << QStringList{"清单报表", "统计日期：2024-03-01至2024-03-02", "2024-03-02砂20.00", "合计30.00"};
    // Cement must be exactly 10.00: had the 40 been added, the sum would read 50.00, which the
    // search for "40.00" at the end of the test would not notice.
    QTest::newRow("sums over the lines")
        << "Optfs1" << false << QStringList{"汇总报表", "统计日期：2024-03-01至2024-03-02", "砂20.00", "水泥10.00"};
    QTest::newRow("the twin on dot-matrix paper")
        << "Optfs0" << true << QStringList{"针式清单", "合计30.00"};
}

// Typed as a user types, in the short form; printed through the chosen
// layout, with the period as the boxes hold it.
void ReportFrameTest::printsTheChosenLayoutAndPeriod()
{
    QFETCH(QString, layout);
    QFETCH(bool, dotMatrix);
    QFETCH(QStringList, texts);
    // Declared first and so destroyed last: the templates and the variable outlive the frame.
    ShareFolder share;
    TestDb t;
    addLines(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    if (dotMatrix)
        prompter.expectDialog(common::PaperChoiceDialog::kName, [](QDialog& dialog) {
            clickOption(child<QRadioButton>(dialog, "Opt1"));
            QTest::mouseClick(child<QPushButton>(dialog, "Cmd"), Qt::LeftButton);
            return dialog.result();
        });
    QTemporaryDir folder;
    const QString pdf = folder.filePath("report.pdf");
    ReportFrame frame(declaration(dotMatrix), t.db(), prompter, session, nullptr, [] { return false; });
    frame.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    typeInto(child<QLineEdit>(frame, ReportFrame::kStartName), "2024-3-1");
    typeInto(child<QLineEdit>(frame, ReportFrame::kEndName), "2024-03-02");
    clickOption(child<QRadioButton>(frame, layout));
    QTest::mouseClick(child<QPushButton>(frame, "Command2"), Qt::LeftButton);
    // Checked before the PDF is read, because a missing file would abort the run in pdfText and
    // hide what the prompter was still waiting for.
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const QString text = pdfText(pdf);
    for (const QString& part : texts)
        QVERIFY2(text.contains(part), qPrintable(part + " not in " + text));
    QVERIFY2(!text.contains("40.00") && !text.contains("80.00") && !text.contains("160.00"), qPrintable(text));
}

void ReportFrameTest::badDateFocusesItsBox_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("focused");
    // Both dates are bad here, yet one message is expected and the start box gets the focus, so
    // the start has to be checked first.
    QTest::newRow("no such day") << "2024-02-30" << "x" << ReportFrame::kStartName;
    QTest::newRow("bad end") << "2024-03-01" << "2024-13-01" << ReportFrame::kEndName;
}

void ReportFrameTest::badDateFocusesItsBox()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, focused);
    ShareFolder share;
    TestDb t;
    addLines(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    prompter.expectInform(ReportFrame::kDateFormatMessage);
    QTemporaryDir folder;
    const QString pdf = folder.filePath("report.pdf");
    ReportFrame frame(declaration(false), t.db(), prompter, session, nullptr, [] { return false; });
    frame.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    frame.show();
    // Active and not merely exposed: QApplication::focusWidget() is null while no window of the
    // program is active.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    typeInto(child<QLineEdit>(frame, ReportFrame::kStartName), start);
    typeInto(child<QLineEdit>(frame, ReportFrame::kEndName), end);
    QTest::mouseClick(child<QPushButton>(frame, "Command2"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(frame, focused));
    // A refused date must stop the report before any output is written.
    QVERIFY(!QFileInfo::exists(pdf));
}

// The site list holds the user's sites only; a list read at each focus
// follows the table as it is then; a button without its dialog says so.
void ReportFrameTest::boxesFollowTheirDeclaration()
{
    TestDb t;
    addLines(t.db());
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    ReportFrame frame(declaration(false), t.db(), prompter, session, nullptr, [] { return false; });
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    auto* site = child<QComboBox>(frame, "Cmbgd");
    QCOMPARE(site->count(), 1);
    QCOMPARE(site->itemText(0), QString("甲工地"));
    // QComboBox makes the first item added to an empty box current, so an empty text shows that
    // even a single site is not chosen for the user.
    QCOMPARE(site->currentText(), QString());

    // Inserted after the frame is shown, so a list read only at construction would lack this name.
    t->exec("INSERT INTO 材料入库表 (编号, 日期, 品名, 工地名称, 状态) VALUES ('DR9', '2024-03-09', '石子', '甲工地', 1)");
    auto* name = child<QComboBox>(frame, "Combo1");
    // Tab moves on from the focused widget, so the focus has to start on the site box for the name
    // box to receive it.
    site->setFocus();
    QTest::keyClick(site, Qt::Key_Tab);
    QVERIFY(name->hasFocus());
    QVERIFY(name->findText("石子") >= 0);
    QCOMPARE(name->currentText(), QString());

    prompter.expectInform("该功能窗口尚未提供");
    QTest::mouseClick(child<QPushButton>(frame, "CmdLoad"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(ReportFrameTest)
#include "report_frame_test.moc"
