#include "platform/report/report.h"
#include "platform/report/report_preview.h"

#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using platform::Db;
using platform::report::Column;
using platform::report::Formulas;
using platform::report::readWorkTable;
using platform::report::Report;
using platform::report::ReportError;
using platform::report::Template;

namespace {

const QString kWorkTable = QStringLiteral("find010001");

// A receipt statistics layout: grouped by site, two summed columns.
const QByteArray kGroupedTemplate = R"({
  "title": "材料入库统计表",
  "page": {"size": "A4", "orientation": "landscape"},
  "header": [{"label": "", "formula": "Tjrq"}, {"label": "库房：", "field": "库房"}],
  "columns": [
    {"field": "品名", "caption": "品名", "width": 30},
    {"field": "日期", "caption": "日期", "width": 22},
    {"field": "数量", "caption": "数量", "width": 15, "align": "right", "decimals": 3, "total": true},
    {"field": "金额", "caption": "金额", "width": 20, "align": "right", "decimals": 2, "thousands": true, "total": true}
  ],
  "sort": ["品名"],
  "group": {"field": "工地名称", "label": "工地：", "subtotal": "小计"},
  "grandTotal": "合计",
  "signatures": ["制表人：{user}", "审核人："]
})";

const QByteArray kListTemplate = R"({
  "title": "{Title}",
  "columns": [
    {"field": "行ID", "caption": "序号", "width": 10},
    {"field": "品名", "caption": "品名", "width": 40}
  ]
})";

void createWorkTable(Db& db)
{
    db.execScript("CREATE TEMP TABLE find010001 (行ID INTEGER, 工地名称 VARCHAR(50), 库房 VARCHAR(50), "
                  "品名 VARCHAR(50), 日期 DATE, 数量 DOUBLE PRECISION, 金额 DOUBLE PRECISION)");
}

void addRow(Db& db, int id, const QString& site, const QString& name, double quantity, double amount)
{
    db.exec("INSERT INTO find010001 (行ID, 工地名称, 库房, 品名, 日期, 数量, 金额) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {id, site, QStringLiteral("一号库"), name, QDate(2016, 2, id % 28 + 1), quantity, amount});
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the PDF as laid out, optionally of one page only.
QString pdfText(const QString& path, int page = 0)
{
    QStringList arguments{"-layout"};
    if (page > 0)
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    return run("pdftotext", arguments << path << "-");
}

int pdfPages(const QString& path)
{
    const QRegularExpression pages("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption);
    return pages.match(run("pdfinfo", {path})).captured(1).toInt();
}

// Every blank run squeezed to one blank, so that a line reads "小计 30.000".
QString squeezed(const QString& text)
{
    return QString(text).replace(QRegularExpression("[ \\t]+"), " ");
}

// pdftotext drops the narrow blanks between Chinese and digits.
QString withoutBlanks(const QString& text)
{
    return QString(text).remove(QRegularExpression("\\s"));
}

QString render(Db& db, const QByteArray& json, const Formulas& formulas, const QString& path)
{
    const Template layout = Template::parse(json, "test");
    const Report report(layout, readWorkTable(db, kWorkTable, layout), formulas);
    QString error;
    if (!platform::report::writePdf(report, path, &error))
        qFatal("%s", qPrintable(error));
    return path;
}

} // namespace

class ReportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void groupsSubtotalsAndGrandTotal();
    void longListSpillsOntoASecondPage();
    void previewPaintsThePageItShows();
    void facesAndPages_data();
    void facesAndPages();
    void badTemplatesAreRefused_data();
    void badTemplatesAreRefused();
    void fieldMissingFromTheWorkTableIsRefused();
    void reportFileNames_data();
    void reportFileNames();
    void cellTexts_data();
    void cellTexts();
    void numbersAndDatesNeverWrap();

private:
    QTemporaryDir dir_;
};

void ReportTest::groupsSubtotalsAndGrandTotal()
{
    TestDb t;
    createWorkTable(t.db());
    // Written out of order: the template's grouping and sort decide.
    addRow(t.db(), 1, "二号工地", "水泥", 10, 1000.5);
    addRow(t.db(), 2, "一号工地", "钢筋", 2.5, 20);
    addRow(t.db(), 3, "一号工地", "河沙", 7.5, 10);
    addRow(t.db(), 4, "二号工地", "碎石", 1, 0.25);

    const QString path = render(t.db(), kGroupedTemplate,
                                {{"TJRQ", "统计日期：2016-02-01至2016-02-29"}, {"User", "张三"}},
                                dir_.filePath("grouped.pdf"));
    QCOMPARE(pdfPages(path), 1);
    const QString text = squeezed(pdfText(path));
    for (const char* expected : {"材料入库统计表", "统计日期：2016-02-01至2016-02-29", "库房：一号库", "制表人：张三",
                                 "河沙 2016-02-04 7.500 10.00", "小计 10.000 30.00", "小计 11.000 1,000.75",
                                 "合计 21.000 1,030.75"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

    // Sites in order, each followed by its subtotal; names sorted inside.
    const QStringList order{"工地：一号工地", "河沙", "钢筋", "小计 10.000", "工地：二号工地", "水泥", "碎石",
                            "小计 11.000", "合计"};
    qsizetype at = 0;
    for (const QString& part : order) {
        const qsizetype next = text.indexOf(part, at);
        QVERIFY2(next >= 0, qPrintable(part));
        at = next + 1;
    }
}

void ReportTest::longListSpillsOntoASecondPage()
{
    TestDb t;
    createWorkTable(t.db());
    for (int i = 1; i <= 60; ++i)
        addRow(t.db(), i, "一号工地", QStringLiteral("材料%1").arg(i, 3, 10, QChar(u'0')), 1, 1);

    const QString path = render(t.db(), kListTemplate, {{"title", "材料清单"}}, dir_.filePath("long.pdf"));
    QCOMPARE(pdfPages(path), 2);
    const QString first = pdfText(path, 1);
    const QString second = pdfText(path, 2);
    QVERIFY(first.contains("材料001"));
    QVERIFY(!first.contains("材料060"));
    QVERIFY(withoutBlanks(first).contains("第1页共2页"));
    // Title and column captions head every page.
    QVERIFY(second.contains("材料清单"));
    QVERIFY(second.contains("序号"));
    QVERIFY(second.contains("材料060"));
    QVERIFY(withoutBlanks(second).contains("第2页共2页"));
}

// The preview lays the report out as it prints and paints one page at a
// time; printing goes through the print dialog.
void ReportTest::previewPaintsThePageItShows()
{
    TestDb t;
    createWorkTable(t.db());
    for (int i = 1; i <= 60; ++i)
        addRow(t.db(), i, "一号工地", QStringLiteral("材料%1").arg(i, 3, 10, QChar(u'0')), 1, 1);
    const Template layout = Template::parse(kListTemplate, "test");
    const Report report(layout, readWorkTable(t.db(), kWorkTable, layout), {{"title", "材料清单"}});
    ScriptedPrompter prompter;
    platform::report::ReportPreview preview(report, prompter);
    QCOMPARE(preview.objectName(), platform::report::kPreviewName);
    QVERIFY(preview.windowState() & Qt::WindowMaximized);
    QCOMPARE(preview.pageCount(), 2);

    auto* pageLabel = preview.findChild<QLabel*>("PageLabel");
    auto sheet = [&] {
        for (QLabel* label : preview.findChildren<QLabel*>())
            if (!label->pixmap().isNull())
                return label->pixmap().toImage();
        return QImage();
    };
    auto inked = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    const QImage first = sheet();
    QVERIFY(inked(first) > 100);
    QCOMPARE(pageLabel->text(), QString("第 1 页 共 2 页"));

    auto press = [&](const char* caption) { preview.findChild<QAction*>(QString::fromUtf8(caption))->trigger(); };
    press("下一页");
    QCOMPARE(preview.currentPage(), 1);
    QVERIFY(sheet() != first);
    press("下一页");
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(pageLabel->text(), QString("第 2 页 共 2 页"));
    press("首页");
    QCOMPARE(sheet(), first);
    const int width = first.width();
    press("放大");
    QVERIFY(sheet().width() > width);

    prompter.expectDialog("打印", [](QDialog&) { return int(QDialog::Rejected); });
    press("打印");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ReportTest::facesAndPages_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("pageSize");   // as pdfinfo says it, in points

    const QByteArray columns = R"("columns": [{"field": "品名"}])";
    QTest::newRow("plain A4") << "{" + columns + "}" << "WenQuanYiMicroHei " << "595 x 842";
    QTest::newRow("landscape") << R"({"page": {"orientation": "landscape"}, )" + columns + "}"
                               << "WenQuanYiMicroHei " << "842 x 595";
    // A dot-matrix twin: 241 mm continuous paper, one character width.
    QTest::newRow("dot-matrix twin")
        << R"({"page": {"widthMm": 241, "heightMm": 140}, "font": {"monospace": true}, )" + columns + "}"
        << "WenQuanYiMicroHeiMono" << "683 x 397";
}

void ReportTest::facesAndPages()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, face);
    QFETCH(QString, pageSize);
    TestDb t;
    createWorkTable(t.db());
    addRow(t.db(), 1, "一号工地", "水泥", 1, 1);
    const QString path = render(t.db(), json, {}, dir_.filePath("faces.pdf"));
    // The named face is embedded: no fallback that would break pages elsewhere.
    QVERIFY(run("pdffonts", {path}).contains(face));
    QVERIFY2(run("pdfinfo", {path}).contains("Page size:       " + pageSize), qPrintable(run("pdfinfo", {path})));
}

void ReportTest::badTemplatesAreRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");

    QTest::newRow("not json") << QByteArray("{\"columns\": [") << "格式错误";
    QTest::newRow("misspelt key") << QByteArray(R"({"colums": []})") << "colums";
    QTest::newRow("no columns") << QByteArray(R"({"title": "x"})") << "没有列";
    QTest::newRow("column without field") << QByteArray(R"({"columns": [{"caption": "x"}]})") << "field";
    QTest::newRow("unknown alignment")
        << QByteArray(R"({"columns": [{"field": "a", "align": "middle"}]})") << "align";
    QTest::newRow("total not a flag") << QByteArray(R"({"columns": [{"field": "a", "total": 1}]})") << "total";
    QTest::newRow("unknown paper")
        << QByteArray(R"({"page": {"size": "A9"}, "columns": [{"field": "a"}]})") << "A9";
}

void ReportTest::badTemplatesAreRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    try {
        Template::parse(json, "bad");
        QFAIL("parsed");
    } catch (const ReportError& e) {
        QVERIFY2(e.text().contains("bad") && e.text().contains(reason), qPrintable(e.text()));
    }
}

void ReportTest::fieldMissingFromTheWorkTableIsRefused()
{
    TestDb t;
    createWorkTable(t.db());
    const Template layout = Template::parse(R"({"columns": [{"field": "品名"}], "sort": ["单价"]})", "prices");
    try {
        readWorkTable(t.db(), kWorkTable, layout);
        QFAIL("read");
    } catch (const ReportError& e) {
        QVERIFY2(e.text().contains("单价"), qPrintable(e.text()));
    }
}

void ReportTest::reportFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");   // empty: refused

    QTest::newRow("base name") << "YGmx" << "YGmx.json";
    QTest::newRow("old extension") << "rkdBig.rpt" << "rkdBig.json";
    QTest::newRow("twin, backslash") << "针式打印机单据模板\\rkdBig(zs).rpt" << "针式打印机单据模板/rkdBig(zs).json";
    QTest::newRow("climbs out") << "../secret" << "";
    QTest::newRow("other folder") << "other/rkdBig" << "";
    QTest::newRow("absolute") << "/etc/passwd" << "";
}

void ReportTest::reportFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    if (file.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(ReportError, platform::report::templateFile(name));
        return;
    }
    QCOMPARE(platform::report::templateFile(name), platform::report::reportFolder() + "/" + file);
}

void ReportTest::cellTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<QString>("text");

    QTest::newRow("null") << QVariant() << 2 << false << "";
    QTest::newRow("fixed decimals") << QVariant(0.5) << 3 << false << "0.500";
    QTest::newRow("grouped") << QVariant(1234567.891) << 2 << true << "1,234,567.89";
    QTest::newRow("negative nothing") << QVariant(-0.001) << 2 << false << "0.00";
    QTest::newRow("negative nothing, grouped") << QVariant(-0.004) << 2 << true << "0.00";
    QTest::newRow("negative, grouped") << QVariant(-1234.5) << 2 << true << "-1,234.50";
    QTest::newRow("negative below one") << QVariant(-0.05) << 1 << false << "-0.1";
    QTest::newRow("plain double") << QVariant(0.1 + 0.2) << -1 << false << "0.3";
    QTest::newRow("number stored as text") << QVariant("12.5") << 1 << false << "12.5";
    QTest::newRow("text in a number column") << QVariant("见备注") << 2 << false << "见备注";
    QTest::newRow("date") << QVariant(QDate(2016, 2, 1)) << -1 << false << "2016-02-01";
    QTest::newRow("integer") << QVariant(42) << -1 << false << "42";
    QTest::newRow("tiny, plain digits") << QVariant(5e-05) << -1 << false << "0.00005";
    QTest::newRow("tiny negative") << QVariant(-1.5e-7) << -1 << false << "-0.00000015";
    QTest::newRow("huge, plain digits") << QVariant(1e20) << -1 << false << "100000000000000000000";
    QTest::newRow("sixteen digits") << QVariant(1234567890123456.0) << -1 << false << "1234567890123460";
    QTest::newRow("huge, fixed decimals") << QVariant(1e20) << 2 << true << "100,000,000,000,000,000,000.00";
}

void ReportTest::cellTexts()
{
    QFETCH(QVariant, value);
    QFETCH(int, decimals);
    QFETCH(bool, thousands);
    QFETCH(QString, text);
    Column column;
    column.decimals = decimals;
    column.thousands = thousands;
    QCOMPARE(Report::cellText(value, column), text);
}

// Narrow cells: a number or a date shrinks to fit on one line, a text wraps.
void ReportTest::numbersAndDatesNeverWrap()
{
    TestDb t;
    createWorkTable(t.db());
    addRow(t.db(), 1, "一号工地", "特种混凝土外加剂", 5e-05, 1457012504.2);
    const QByteArray narrow = R"({
      "columns": [
        {"field": "工地名称", "width": 100},
        {"field": "品名", "width": 8},
        {"field": "日期", "width": 8},
        {"field": "数量", "width": 8, "align": "right"},
        {"field": "金额", "width": 8, "align": "right", "decimals": 2, "thousands": true, "total": true}
      ],
      "grandTotal": "合计"
    })";
    const QString text = pdfText(render(t.db(), narrow, {}, dir_.filePath("narrow.pdf")));
    const QStringList words = text.split(QRegularExpression("\\s+"));
    QCOMPARE(words.count("1,457,012,504.20"), 2);   // the line and the grand total
    QVERIFY2(words.contains("0.00005") && words.contains("2016-02-02"), qPrintable(text));
    // The name is longer than its cell: it goes on over the next line.
    QVERIFY2(!text.contains("特种混凝土外加剂") && withoutBlanks(text).contains("特种"), qPrintable(text));
}

QUARROW_TEST(ReportTest)
#include "report_test.moc"
