#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/walk_progress.h"

#include "program_share.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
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

// The rows of a long fixture, made by the database in one statement: the
// `values` of each n = 0 … count - 1, in that order, into `columns`.
void insertSeries(Db& db, const QString& table, const QString& columns, const QString& values, int count,
                  const QVariantList& params = {})
{
    db.exec(QStringLiteral("INSERT INTO %1 (%2) WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s "
                           "WHERE n + 1 < %3) SELECT %4 FROM s ORDER BY n")
                .arg(table, columns)
                .arg(count)
                .arg(values),
            params);
}

// The day `days` (an expression of n) after `first`, as each backend keeps a date.
QString dayAfter(Db& db, const QString& first, const QString& days)
{
    return db.backend() == platform::Backend::SQLite
               ? QStringLiteral("date('%1', (%2) || ' days')").arg(first, days)
               : QStringLiteral("CAST('%1' AS DATE) + CAST(%2 AS INTEGER)").arg(first, days);
}

// The text of `texts` at `index` (an expression of n), each bound; "<null>" is NULL.
QString pick(const QStringList& texts, const QString& index, QVariantList& params)
{
    QString cases = QStringLiteral("CASE %1").arg(index);
    for (int i = 0; i < texts.size(); ++i) {
        cases += QStringLiteral(" WHEN %1 THEN CAST(? AS VARCHAR(100))").arg(i);
        params << (texts.at(i) == "<null>" ? QVariant() : QVariant(texts.at(i)));
    }
    return cases + QStringLiteral(" END");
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

QString pdfOf(const Report& report, const QString& path)
{
    QString error;
    if (!platform::report::writePdf(report, path, &error))
        qFatal("%s", qPrintable(error));
    return path;
}

QString render(Db& db, const QByteArray& json, const Formulas& formulas, const QString& path)
{
    const Template layout = Template::parse(json, "test");
    return pdfOf(Report(layout, readWorkTable(db, kWorkTable, layout), formulas), path);
}

// Our own templates, as the program reads them beside itself.
Template programTemplate(const QString& name)
{
    const ProgramShare share;
    return Template::load(platform::report::templateFile(name));
}

// A voucher's work table: the columns of the receipt and payment vouchers.
void createVoucherTable(Db& db)
{
    QStringList columns{"行ID INTEGER"};
    for (const char* text : {"编号", "日期", "姓名", "工地名称", "原始单号", "付款标志", "付款方式", "采购人", "计划编号",
                             "合同编号", "银行", "银行帐号", "制单人", "备注", "品名", "规格", "类别2", "车牌号", "单位",
                             "库房名称", "工资编号", "类别", "大写", "票据号码", "付款类别", "结算编号", "经办人"})
        columns << QString::fromUtf8(text) + " VARCHAR(100)";
    for (const char* number : {"数量", "吨位", "总量", "单价", "金额", "支取金额"})
        columns << QString::fromUtf8(number) + " DOUBLE PRECISION";
    db.execScript("CREATE TEMP TABLE find010001 (" + columns.join(", ") + ")");
}

void addVoucherLine(Db& db, int id, const QString& name, const QString& spec, const QString& remark = {})
{
    db.exec("INSERT INTO find010001 (行ID, 编号, 日期, 姓名, 工地名称, 付款标志, 采购人, 制单人, 备注, 品名, 规格, 车牌号, "
            "单位, 库房名称, 数量, 吨位, 总量, 单价, 金额) "
            "VALUES (?, 'RK240301001', '2024-03-01', '华强建材有限公司', '城南一期工地', '未付', '李四', '张三', ?, ?, ?, "
            "'苏A12345', '吨', '一号库', 1, 30, 30, 4200, 126000)",
            {id, remark, name, spec});
}

// The lines of the PDF's text that hold `part` whole.
QStringList linesWith(const QString& text, const QString& part)
{
    return text.split(u'\n').filter(part);
}

// Each word of the PDF with its height in points, as pdftotext places it.
QMap<QString, double> wordHeights(const QString& path)
{
    const QString html = run("pdftotext", {"-bbox", path, "-"});
    const QRegularExpression word(R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re");
    QMap<QString, double> heights;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        heights.insert(m.captured(3), m.captured(2).toDouble() - m.captured(1).toDouble());
    }
    return heights;
}

// A work table written a part at a time from a table of its lines: the
// days after the last part's, ten at a time; a late line of the first day
// in the last part, where asked.
class DaysLeftToWrite : public platform::TableRest {
public:
    DaysLeftToWrite(Db& db, int lastDay, int days, bool lateLine)
        : db_(db), written_(lastDay), days_(days), lateLine_(lateLine)
    {
    }

    bool whole() const override { return written_ >= days_; }
    QString partColumn() const override { return QStringLiteral("日期"); }
    bool writeNext() override
    {
        if (whole())
            return false;
        const int upTo = std::min(written_ + 10, days_);
        db_.exec("INSERT INTO find010001 SELECT * FROM lines_to_write WHERE 日 > ? AND 日 <= ? ORDER BY 日, 编号",
                 {written_, upTo});
        written_ = upTo;
        if (whole() && lateLine_)
            db_.exec("INSERT INTO find010001 (编号, 日, 日期, 姓名, 金额) VALUES (-1, 0, '2016-01-01', '安达', 1)");
        ++parts_;
        return true;
    }
    int parts() const { return parts_; }

private:
    Db& db_;
    int written_;
    int days_;
    bool lateLine_;
    int parts_ = 0;
};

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
    void textsBreakBetweenWords_data();
    void textsBreakBetweenWords();
    void receiptVoucherKeepsCodesWhole_data();
    void receiptVoucherKeepsCodesWhole();
    void paymentVoucherPrintsItsAmountReadably();
    void signaturesStayWithTheLastLines();
    void rowsSortAsTheGridsDo();
    void longTablesSortAsHeldRows_data();
    void longTablesSortAsHeldRows();
    void nearlyOrderedTablesReadAsHeldRows_data();
    void nearlyOrderedTablesReadAsHeldRows();
    void aLongTableStaysInTheTable_data();
    void aLongTableStaysInTheTable();
    void aTableStillWrittenShowsItsFirstPageFirst_data();
    void aTableStillWrittenShowsItsFirstPageFirst();
    void pdfFileNames_data();
    void pdfFileNames();
    void aLongPrintoutShowsItsProgressAndCancelLeavesNoFile_data();
    void aLongPrintoutShowsItsProgressAndCancelLeavesNoFile();
    void previewOfAWorkTableGoneSaysToRunTheReportAgain();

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

    // Sites in pinyin order (二 er before 一 yi), each followed by its
    // subtotal; names in pinyin order inside (钢 gang before 河 he).
    const QStringList order{"工地：二号工地", "水泥", "碎石", "小计 11.000", "工地：一号工地", "钢筋", "河沙",
                            "小计 10.000", "合计"};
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

void ReportTest::textsBreakBetweenWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("whole");   // each on one line of the PDF
    QTest::addColumn<QString>("broken");      // what no line may hold: the text did wrap

    QTest::newRow("material grade and size") << "HRB400E Φ25×12000" << QStringList{"HRB400E", "Φ25×12000"}
                                   << "HRB400E Φ25×12000";
    QTest::newRow("phone number in a remark") << "请送货前电话联系13800000000谢谢"
                                              << QStringList{"13800000000"} << "请送货前电话联系13800000000谢谢";
    QTest::newRow("document number") << "FK240301001" << QStringList{"FK240301001"} << "";
    QTest::newRow("bank account") << "6222021234567890123" << QStringList{"6222021234567890123"} << "";
}

// A narrow cell: the text wraps at its blanks, between Chinese characters
// and after punctuation; a run of digits or Latin letters wider than the
// cell shrinks whole instead.
void ReportTest::textsBreakBetweenWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, whole);
    QFETCH(QString, broken);
    TestDb t;
    createWorkTable(t.db());
    addRow(t.db(), 1, "一号工地", text, 1, 1);
    const QByteArray narrow = R"({"columns": [{"field": "工地名称", "width": 100}, {"field": "品名", "width": 7}]})";
    const QString pdf = pdfText(render(t.db(), narrow, {}, dir_.filePath("words.pdf")));
    for (const QString& part : whole)
        QVERIFY2(!linesWith(squeezed(pdf), part).isEmpty(), qPrintable(part + "\n" + pdf));
    if (!broken.isEmpty())
        QVERIFY2(linesWith(squeezed(pdf), broken).isEmpty(), qPrintable(pdf));
}

void ReportTest::receiptVoucherKeepsCodesWhole_data()
{
    QTest::addColumn<QString>("reportFile");
    QTest::newRow("A4") << "rkdBig.rpt";
    QTest::newRow("dot-matrix") << "针式打印机单据模板\\rkdBig(zs).rpt";
}

// Our receipt voucher: a material size (规格) and a phone number in the remark
// each stay on one line.
void ReportTest::receiptVoucherKeepsCodesWhole()
{
    QFETCH(QString, reportFile);
    TestDb t;
    createVoucherTable(t.db());
    addVoucherLine(t.db(), 1, "螺纹钢", "HRB400E Φ25×12000", "送货前请电话联系13800000000");
    addVoucherLine(t.db(), 2, "螺纹钢", "HRB400E Φ12×9000");
    const Template layout = programTemplate(reportFile);
    const QString text = squeezed(pdfText(pdfOf(Report(layout, readWorkTable(t.db(), kWorkTable, layout)),
                                                   dir_.filePath("receipt.pdf"))));
    for (const char* part : {"HRB400E Φ25×12000", "HRB400E Φ12×9000", "13800000000"})
        QVERIFY2(!linesWith(text, QString::fromUtf8(part)).isEmpty(), qPrintable(QString::fromUtf8(part) + "\n" + text));
}

// Our payment voucher: the number and the bank account whole, and an
// amount of hundreds of billions as large as the captions.
void ReportTest::paymentVoucherPrintsItsAmountReadably()
{
    TestDb t;
    createVoucherTable(t.db());
    t.db().exec("INSERT INTO find010001 (工资编号, 日期, 姓名, 类别, 支取金额, 大写, 银行, 银行帐号, 票据号码, 备注, 付款类别, "
                "工地名称, 结算编号, 经办人) VALUES ('FK240301001', '2024-03-01', '华强建材有限公司', '网银', "
                "987654321012.34, '玖仟捌佰柒拾陆亿伍仟肆佰叁拾贰万壹仟零壹拾贰元叁角肆分', '中国工商银行城南支行', "
                "'6222021234567890123', '10203040', '三月份钢材货款，联系人王五13800000000', '货款', "
                "'城南一期工地', 'JS240301001', '张三')");
    const Template layout = programTemplate("fkd.rpt");
    const QString path = pdfOf(Report(layout, readWorkTable(t.db(), kWorkTable, layout), {{"JbPerson", "Velkan"}}),
                                  dir_.filePath("payment.pdf"));
    const QString text = squeezed(pdfText(path));
    for (const char* part : {"FK240301001", "6222021234567890123", "987,654,321,012.34", "13800000000", "张三", "Velkan"})
        QVERIFY2(!linesWith(text, QString::fromUtf8(part)).isEmpty(), qPrintable(QString::fromUtf8(part) + "\n" + text));
    const QMap<QString, double> heights = wordHeights(path);
    QVERIFY2(heights.contains("987,654,321,012.34") && heights.contains("支取金额"), qPrintable(text));
    QVERIFY2(heights.value("987,654,321,012.34") >= 0.9 * heights.value("支取金额"),
             qPrintable(QString("amount %1 pt, caption %2 pt")
                            .arg(heights.value("987,654,321,012.34"))
                            .arg(heights.value("支取金额"))));
}

// A voucher on dot-matrix paper that fills its last page: the total and
// the signature line take the last lines with them onto the next page; no
// page holds the title, the header and the signatures alone.
void ReportTest::signaturesStayWithTheLastLines()
{
    const Template layout = programTemplate("针式打印机单据模板\\rkdBig(zs).rpt");
    TestDb t;
    createVoucherTable(t.db());
    const auto name = [](int line) { return QStringLiteral("钢材%1").arg(line, 3, 10, QChar(u'0')); };
    for (int i = 1; i < 60; ++i)
        addVoucherLine(t.db(), i, name(i), "Φ12");
    for (int lines = 60; lines <= 80; ++lines) {
        addVoucherLine(t.db(), lines, name(lines), "Φ12");
        const QString path = pdfOf(Report(layout, readWorkTable(t.db(), kWorkTable, layout)),
                                      dir_.filePath("long-voucher.pdf"));
        QStringList pages = pdfText(path).split(u'\f');
        pages.removeAll(QString());
        for (const QString& page : pages)
            QVERIFY2(page.contains("钢材"), qPrintable(QString("%1 lines:\n%2").arg(lines).arg(page)));
        const QString& last = pages.last();
        QVERIFY2(last.contains(name(lines)) && last.contains("合计") && last.contains("负责人"),
                 qPrintable(QString("%1 lines:\n%2").arg(lines).arg(last)));
    }
}

// Texts in pinyin order, numbers (also those stored as text) by value,
// empty first, whatever the column's type; a descending key turns it all.
void ReportTest::rowsSortAsTheGridsDo()
{
    TestDb t;
    t.db().execScript("CREATE TEMP TABLE find010001 (行ID INTEGER, 姓名 VARCHAR(50), 规格 VARCHAR(50), 日期 DATE)");
    const QList<QVariantList> rows{{1, "张三", "10", QDate(2016, 2, 3)},
                                   {2, "李四", "9", QDate(2016, 2, 1)},
                                   {3, "王五", "Φ8", QDate(2016, 2, 2)},
                                   {4, QVariant(), "", QVariant()},
                                   {5, "李四", "10", QDate(2016, 1, 31)}};
    for (const QVariantList& row : rows)
        t.db().exec("INSERT INTO find010001 (行ID, 姓名, 规格, 日期) VALUES (?, ?, ?, ?)", row);
    const auto order = [&](const QByteArray& sort) {
        const Template layout =
            Template::parse(R"({"columns": [{"field": "姓名"}, {"field": "规格"}], "sort": )" + sort + "}", "order");
        const platform::Rows read = readWorkTable(t.db(), kWorkTable, layout);
        QList<int> ids;
        for (int r = 0; r < read.size(); ++r)
            ids << read.value(r, "行ID").toInt();
        return ids;
    };
    QCOMPARE(order(R"(["姓名", "规格"])"), QList<int>({4, 2, 5, 3, 1}));
    QCOMPARE(order(R"([{"field": "姓名", "descending": true}])"), QList<int>({1, 3, 2, 5, 4}));
    QCOMPARE(order(R"(["规格"])"), QList<int>({4, 2, 1, 5, 3}));
    QCOMPARE(order(R"(["日期"])"), QList<int>({4, 5, 2, 3, 1}));
}

void ReportTest::longTablesSortAsHeldRows_data()
{
    QTest::addColumn<QStringList>("values");   // the sort column's values, "<null>" for NULL
    QTest::addColumn<bool>("descending");

    const QStringList mixed{"张三", "李四", "10", "9", "-2.5", "+3", ".5", "", "<null>", "Φ8", "abc", "ABC", "Abc",
                            "2016-02-01", "2016-01-31 08:30:00", "2016-01-31", "  李四", "王五 ", "a b", "HRB400E"};
    QTest::newRow("texts, numbers, dates and empties") << mixed << false;
    QTest::newRow("the same, descending") << mixed << true;
    // Read by the grids as numbers and dates too, where the database's
    // plain patterns do not: the long order must still be theirs.
    const QStringList odd{"1,234", "12%", "2016-2-1", "2016/01/05", "1e3", "2016-02-30", "二", "10", "9", "\t空"};
    QTest::newRow("odd numbers and dates") << odd << false;
    QTest::newRow("odd, descending") << odd << true;
}

// A long table sorted here or by the database: the same order as the
// rows held whole, whatever the values, ties kept in the table's order.
void ReportTest::longTablesSortAsHeldRows()
{
    QFETCH(QStringList, values);
    QFETCH(bool, descending);
    TestDb t;
    t.db().execScript("CREATE TEMP TABLE find010001 (编号 INTEGER, 规格 VARCHAR(50), 数量 DOUBLE PRECISION)");
    QVariantList params;
    const QString value = pick(values, QStringLiteral("n * 7 % %1").arg(values.size()), params);
    insertSeries(t.db(), kWorkTable, "编号, 规格, 数量",
                 "n, " + value + ", CASE WHEN n % 3 = 0 THEN NULL ELSE n % 5 END",
                 platform::report::kHeldReportRows + 100, params);
    const QByteArray sort = descending ? R"([{"field": "规格", "descending": true}, "数量"])" : R"(["规格", "数量"])";
    const Template layout =
        Template::parse(R"({"columns": [{"field": "编号"}, {"field": "规格"}], "sort": )" + sort + "}", "order");
    const auto idsOf = [](const platform::report::ReportRows& rows) {
        // A pass first, as a report lays itself out before it paints.
        rows.visit([](int, const QVariantList&) {}, [] {});
        QList<int> ids;
        for (const QVariantList& row : rows.read(0, rows.size()))
            ids << row.at(rows.columnIndex("编号")).toInt();
        return ids;
    };
    const platform::report::HeldRows held(readWorkTable(t.db(), kWorkTable, layout));
    const QList<int> expected = idsOf(held);
    QCOMPARE(idsOf(*platform::report::openWorkTable(t.db(), kWorkTable, layout)), expected);
    QCOMPARE(idsOf(*platform::report::openWorkTable(t.db(), kWorkTable, layout, {0})), expected);
    QCOMPARE(idsOf(*platform::report::openWorkTable(t.db(), kWorkTable, layout, {0, 0})), expected);
}

void ReportTest::nearlyOrderedTablesReadAsHeldRows_data()
{
    QTest::addColumn<int>("lateRows");   // rows of the first days written last
    QTest::addColumn<int>("rowsADay");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("longestGroup");   // the longest day put in order on the pass
    QTest::addColumn<bool>("onePass");       // whether one pass finds the order
    const int longest = platform::report::LongReportLimits{}.groupedOnThePassUpTo;
    constexpr int kRead = platform::report::kHeldReportRows;
    QTest::newRow("grouped by date") << 0 << 45 << false << longest << true;
    QTest::newRow("grouped by date, latest first") << 0 << 45 << true << longest << true;
    QTest::newRow("late rows of the first days") << 30 << 45 << false << longest << false;
    QTest::newRow("a day longer than a read") << 0 << kRead + 1 << false << longest << true;
    QTest::newRow("days longer than a read, a short one last") << 0 << kRead * 5 / 4 << false << longest << true;
    QTest::newRow("the same, latest first") << 0 << kRead * 5 / 4 << true << longest << true;
    QTest::newRow("a day longer than the longest held") << 0 << kRead * 5 / 4 << false << kRead * 5 / 4 - 1
                                                       << false;
}

// A long table filled nearly in the report's order, as a report's table
// filled by date is. Grouped by date, one pass over the table puts each
// day in order, a day longer than a read too; pages of short days lie
// together in the table and are read as the ranges they span, those whose
// days straddle two pages among them; a long day's pages by its rows'
// places. Late rows of the first days, or a day too long to hold, and the
// order is found otherwise. Either way every page, however cut (within a
// long day, across two, from a long day into a short one), and the first
// row asked before any pass hold the rows held whole put there.
void ReportTest::nearlyOrderedTablesReadAsHeldRows()
{
    QFETCH(int, lateRows);
    QFETCH(int, rowsADay);
    QFETCH(bool, descending);
    QFETCH(int, longestGroup);
    QFETCH(bool, onePass);
    TestDb t;
    t.db().execScript("CREATE TEMP TABLE find010001 (编号 INTEGER, 日期 DATE, 姓名 VARCHAR(50))");
    const QStringList names{"张三", "李四", "王五", "赵六", "钱七"};
    constexpr int kRows = platform::report::kHeldReportRows * 3;
    QVariantList params;
    const QString name = pick(names, QStringLiteral("n * 7 % %1").arg(names.size()), params);
    const QString day = QStringLiteral("%1(CASE WHEN n < %2 THEN n / %3 ELSE n % 3 END)")
                            .arg(descending ? "-" : "")
                            .arg(kRows - lateRows)
                            .arg(rowsADay);
    insertSeries(t.db(), kWorkTable, "编号, 日期, 姓名", "n, " + dayAfter(t.db(), "2016-01-01", day) + ", " + name, kRows,
                 params);
    const QByteArray sort = descending ? R"([{"field": "日期", "descending": true}, "姓名"])" : R"(["日期", "姓名"])";
    const Template layout = Template::parse(
        R"({"columns": [{"field": "编号"}, {"field": "日期"}, {"field": "姓名"}], "sort": )" + sort + "}", "order");
    const auto idsOf = [](const std::vector<QVariantList>& rows, int at) {
        QList<int> ids;
        for (const QVariantList& row : rows)
            ids << row.value(at, -1).toInt();
        return ids;
    };
    const platform::report::HeldRows held(readWorkTable(t.db(), kWorkTable, layout));
    const int at = held.columnIndex("编号");
    const platform::report::LongReportLimits defaults{};
    for (const platform::report::LongReportLimits& limits :
         {platform::report::LongReportLimits{defaults.sortedOnThePassUpTo, defaults.orderedFirstUpTo, longestGroup},
          platform::report::LongReportLimits{0, defaults.orderedFirstUpTo, longestGroup}}) {
        const auto left = platform::report::openWorkTable(t.db(), kWorkTable, layout, limits);
        const int leftAt = left->columnIndex("编号");
        QCOMPARE(left->first().value(leftAt).toInt(), held.first().at(at).toInt());
        QList<int> visited;
        const qint64 before = t->statementCount();
        left->visit([&](int, const QVariantList& values) { visited << values.at(leftAt).toInt(); },
                    [&] { visited.clear(); });
        // Found in one pass, the rows come in order from one read of the table.
        QCOMPARE(t->statementCount() - before == 1 && left->visitsInOrder(), onePass);
        if (left->visitsInOrder())
            QCOMPARE(visited, idsOf(held.read(0, kRows), at));
        for (const auto& [first, count] :
             {std::pair{0, kRows}, std::pair{0, 1}, std::pair{1990, 25}, std::pair{2000, 2000}, std::pair{2400, 40},
              std::pair{rowsADay * 2 - 20, 40}, std::pair{kRows - 7, 7}, std::pair{kRows - 7, 100}})
            QCOMPARE(idsOf(left->read(first, count), leftAt), idsOf(held.read(first, count), at));
        // Pages that follow one another (past the first, which the pass
        // kept) read a statement each: a long day's order is read once for
        // them.
        left->read(300, 40);
        const qint64 beforePage = t->statementCount();
        QCOMPARE(idsOf(left->read(340, 40), leftAt), idsOf(held.read(340, 40), at));
        QCOMPARE(t->statementCount() - beforePage, 1);
    }
}

void ReportTest::aLongTableStaysInTheTable_data()
{
    QTest::addColumn<int>("sortedOnThePassUpTo");
    QTest::addColumn<qint64>("orderedFirstUpTo");
    const platform::report::LongReportLimits limits;
    QTest::newRow("sorted on the pass") << limits.sortedOnThePassUpTo << limits.orderedFirstUpTo;
    QTest::newRow("ordered first") << 0 << limits.orderedFirstUpTo;
    QTest::newRow("sorted by the database") << 0 << qint64(0);
}

// A work table longer than a report holds, sorted here or by the database:
// the same pages, groups spanning pages, subtotals, wrapped texts and
// totals as the rows read whole, and a page shown reads its own rows only,
// in one statement.
void ReportTest::aLongTableStaysInTheTable()
{
    QFETCH(int, sortedOnThePassUpTo);
    QFETCH(qint64, orderedFirstUpTo);
    TestDb t;
    createWorkTable(t.db());
    const QStringList sites{"二号工地", "一号工地", "三号工地"};
    const QStringList names{"水泥", "钢筋", "河沙", "碎石", "砖", "特种混凝土外加剂（高效减水型，含早强组分）"};
    // As addRow writes the row of 行ID i = n + 1.
    QVariantList params;
    const QString site = pick(sites, "(n + 1) % 3", params);
    const QString name = pick(names, "(n + 1) % 6", params);
    insertSeries(t.db(), kWorkTable, "行ID, 工地名称, 库房, 品名, 日期, 数量, 金额",
                 "n + 1, " + site + ", '一号库', " + name + " || CAST((n + 1) % 11 AS VARCHAR(2)), " +
                     dayAfter(t.db(), "2016-02-01", "(n + 1) % 28") + ", (n + 1) % 7 + 0.5, (n + 1) % 13 * 10.25",
                 platform::report::kHeldReportRows + 150, params);
    const Template layout = Template::parse(kGroupedTemplate, "test");
    const Formulas formulas{{"TJRQ", "统计日期：2016-02-01至2016-02-29"}, {"User", "张三"}};
    const Report held(layout, readWorkTable(t.db(), kWorkTable, layout), formulas);
    const Report left(layout,
                      platform::report::openWorkTable(t.db(), kWorkTable, layout, {sortedOnThePassUpTo, orderedFirstUpTo}),
                      formulas);
    QCOMPARE(left.rows().size(), held.rows().size());
    const QString heldPdf = pdfOf(held, dir_.filePath("held.pdf"));
    const QString leftPdf = pdfOf(left, dir_.filePath("left.pdf"));
    const int pages = pdfPages(heldPdf);
    QCOMPARE(pdfPages(leftPdf), pages);
    const QString whole = pdfText(heldPdf);
    QVERIFY(whole.contains("合计") && whole.contains("外加剂"));
    QCOMPARE(pdfText(leftPdf), whole);
    // Each site's rows run over many pages: a page that opens with a
    // site's rows carries no heading of its own.
    QVERIFY(!pdfText(heldPdf, 2).contains("工地："));

    ScriptedPrompter prompter;
    platform::report::ReportPreview preview(left, prompter);
    QCOMPARE(preview.pageCount(), pages);
    const qint64 before = t->statementCount();
    preview.findChild<QAction*>("末页")->trigger();
    QCOMPARE(preview.currentPage(), preview.pageCount() - 1);
    QCOMPARE(t->statementCount() - before, 1);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void ReportTest::aTableStillWrittenShowsItsFirstPageFirst_data()
{
    QTest::addColumn<bool>("lateLine");   // written after its day
    QTest::newRow("written by day") << false;
    QTest::newRow("a late line of the first day") << true;
}

// A work table written by day, its first days in it and the rest left to
// write: the preview lays out and paints its first page from the first
// days alone, its footer and label without the count; the pages after
// follow while it is shown, every part written and the lines counted by
// their days; a page asked for ahead is laid out then; 打印 waits for the
// count. Once every part is in: the pages, totals and count of the rows
// held whole, also where a late line of the first day was written after
// that day was shown.
void ReportTest::aTableStillWrittenShowsItsFirstPageFirst()
{
    QFETCH(bool, lateLine);
    constexpr int kDays = 30;
    TestDb t;
    t.db().execScript("CREATE TEMP TABLE lines_to_write (编号 INTEGER, 日 INTEGER, 日期 DATE, 姓名 VARCHAR(50), "
                      "金额 DOUBLE PRECISION)");
    const QStringList names{"张三", "李四", "王五", "赵六", "安达"};
    QVariantList params;
    const QString name = pick(names, QStringLiteral("n * 7 % %1").arg(names.size()), params);
    const QString day = QStringLiteral("n % %1 + 1").arg(kDays);
    insertSeries(t.db(), "lines_to_write", "编号, 日, 日期, 姓名, 金额",
                 "n, " + day + ", " + dayAfter(t.db(), "2016-01-01", day) + ", " + name + ", n % 13 * 1.25",
                 platform::report::kHeldReportRows * 3 / 2, params);
    t.db().execScript("CREATE TEMP TABLE find010001 AS SELECT * FROM lines_to_write WHERE 日 <= 10 ORDER BY 日, 编号");
    t.db().execScript("CREATE INDEX find010001_d ON find010001 (日期)");
    const auto rest = std::make_shared<DaysLeftToWrite>(t.db(), 10, kDays, lateLine);
    const Template layout = Template::parse(R"({"title": "入库明细",
      "columns": [{"field": "日期"}, {"field": "姓名"}, {"field": "编号"},
                  {"field": "金额", "decimals": 2, "total": true}],
      "sort": ["日期", "姓名"], "grandTotal": "合计"})",
                                            "days");
    const Report left(layout, platform::report::openWorkTable(t.db(), kWorkTable, layout, {}, rest));
    ScriptedPrompter prompter;
    platform::report::ReportPreview preview(left, prompter);
    QCOMPARE(rest->parts(), 0);
    QVERIFY(!preview.pageCountKnown());
    auto* pageLabel = preview.findChild<QLabel*>("PageLabel");
    QCOMPARE(pageLabel->text(), QStringLiteral("第 1 页 已排 %1 页…").arg(preview.pageCount()));
    const int firstPart = preview.pageCount();
    // A page past those laid out, laid out as it is asked for.
    preview.showPage(firstPart + 1);
    QCOMPARE(preview.currentPage(), firstPart + 1);
    QVERIFY(rest->parts() >= 1);
    QTRY_VERIFY(preview.pageCountKnown());
    QCOMPARE(rest->parts(), 2);
    // Counted by its days once whole, the late line among its own day's:
    // no order found again.
    QVERIFY(left.rows().visitsInOrder());
    const int pages = preview.pageCount();
    QCOMPARE(pageLabel->text(), QStringLiteral("第 %1 页 共 %2 页").arg(firstPart + 2).arg(pages));

    const Report held(layout, readWorkTable(t.db(), kWorkTable, layout));
    const QString heldPdf = pdfOf(held, dir_.filePath("held.pdf"));
    QCOMPARE(pdfPages(heldPdf), pages);
    QCOMPARE(pdfText(pdfOf(left, dir_.filePath("left.pdf"))), pdfText(heldPdf));
    QVERIFY(pdfText(heldPdf).contains("合计"));

    // 打印 in a preview shown again from the first part lays out every page first.
    t.db().execScript("DROP TABLE find010001");
    t.db().execScript("CREATE TEMP TABLE find010001 AS SELECT * FROM lines_to_write WHERE 日 <= 10 ORDER BY 日, 编号");
    t.db().execScript("CREATE INDEX find010001_d ON find010001 (日期)");
    const Report again(layout, platform::report::openWorkTable(t.db(), kWorkTable, layout, {},
                                                               std::make_shared<DaysLeftToWrite>(t.db(), 10, kDays,
                                                                                                 lateLine)));
    platform::report::ReportPreview printed(again, prompter);
    QVERIFY(!printed.pageCountKnown());
    int countedWhenAsked = 0;
    prompter.expectDialog("打印", [&](QDialog&) {
        countedWhenAsked = printed.pageCountKnown() ? printed.pageCount() : -1;
        return int(QDialog::Rejected);
    });
    printed.findChild<QAction*>("打印")->trigger();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(countedWhenAsked, pages);
}

void ReportTest::pdfFileNames_data()
{
    QTest::addColumn<QByteArray>("numberField");
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QString>("file");

    QTest::newRow("the document's number") << QByteArray(R"("numberField": "品名", )") << QVariant("FK240301001")
                                           << "FK240301001.pdf";
    QTest::newRow("no number: the title") << QByteArray(R"("numberField": "品名", )") << QVariant() << "材料清单.pdf";
    QTest::newRow("a report: the title") << QByteArray() << QVariant("FK240301001") << "材料清单.pdf";
    QTest::newRow("never a path") << QByteArray(R"("numberField": "品名", )") << QVariant("../a/b:c") << "_.._a_b_c.pdf";
}

void ReportTest::pdfFileNames()
{
    QFETCH(QByteArray, numberField);
    QFETCH(QVariant, number);
    QFETCH(QString, file);
    TestDb t;
    createWorkTable(t.db());
    t.db().exec("INSERT INTO find010001 (行ID, 品名) VALUES (1, ?)", {number});
    const Template layout = Template::parse("{" + numberField + R"("title": "材料清单", "columns": [{"field": "品名"}]})");
    QCOMPARE(Report(layout, readWorkTable(t.db(), kWorkTable, layout)).pdfFileName(), file);
}

// The link to the server was lost and made again (a server restarted):
// the work table went with the session it was made in. The open preview
// says the report is to be run again, not to try again later, at a page
// it has not read and at 打印.
void ReportTest::previewOfAWorkTableGoneSaysToRunTheReportAgain()
{
    TestDb t;
    createWorkTable(t.db());
    insertSeries(t.db(), kWorkTable, "行ID, 品名", "n + 1, '材料' || CAST(n AS VARCHAR(10))",
                 platform::report::kHeldReportRows * 2);
    const Template layout = Template::parse(kListTemplate, "test");
    const Report report(layout, platform::report::openWorkTable(t.db(), kWorkTable, layout), {{"title", "材料清单"}});
    ScriptedPrompter prompter;
    platform::report::ReportPreview preview(report, prompter);
    driving::showDialog(preview);
    QTRY_VERIFY(preview.pageCountKnown());
    QVERIFY(t->reopen());
    prompter.expectInform(platform::report::kReportRowsGone);
    driving::clickTool(preview, QStringLiteral("末页"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    prompter.expectInform(platform::report::kReportRowsGone);
    driving::clickTool(preview, QStringLiteral("打印"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
}

void ReportTest::aLongPrintoutShowsItsProgressAndCancelLeavesNoFile_data()
{
    QTest::addColumn<bool>("printed");   // by a printer that writes a file
    QTest::newRow("保存为PDF") << false;
    QTest::newRow("打印 to a file") << true;
}

// A long report saved as a PDF, or printed by a printer that writes a file:
// the strip over the preview says the pages painted of all while the
// preview repaints, the preview's tools showing as off, for they take no
// click meanwhile, and on again after. 取消 stops it, says so, and leaves
// no file where the user chose. Written through, the strip reaches every
// page, the file holds them and the user is told where it went.
void ReportTest::aLongPrintoutShowsItsProgressAndCancelLeavesNoFile()
{
    QFETCH(bool, printed);
    TestDb t;
    createWorkTable(t.db());
    insertSeries(t.db(), kWorkTable, "行ID, 品名", "n + 1, '材料' || CAST(n AS VARCHAR(10))",
                 platform::report::kHeldReportRows * 2);
    const Template layout = Template::parse(kListTemplate, "test");
    const Report report(layout, platform::report::openWorkTable(t.db(), kWorkTable, layout), {{"title", "材料清单"}});
    ScriptedPrompter prompter;
    platform::report::ReportPreview preview(report, prompter);
    driving::showDialog(preview);
    QTRY_VERIFY(preview.pageCountKnown());
    const int pages = preview.pageCount();
    QVERIFY(pages > 50);
    const QString path = dir_.filePath(printed ? "printed/long.pdf" : "saved/long.pdf");
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const auto choose = [&] {
        if (!printed) {
            prompter.expectSaveFile(path);
            return;
        }
        prompter.expectDialog("打印", [&](QDialog& dialog) {
            static_cast<QPrintDialog&>(dialog).printer()->setOutputFileName(path);
            return int(QDialog::Accepted);
        });
    };
    const QStringList tools{"打印", platform::report::kSavePdf, "关闭", "下一页"};
    const auto toolsOn = [&] {
        int on = 0;
        for (const QString& tool : tools)
            on += preview.findChild<QAction*>(tool)->isEnabled();
        return on;
    };

    // What the strip showed while the file was written, its 取消 clicked
    // once some pages were painted.
    struct Seen {
        int done = 0;
        int of = 0;
        int paints = 0;
        QString said;          // the strip's words once the pages were counted
        int toolsOn = 0;       // the most of `tools` on at once meanwhile
    } seen;
    bool cancel = true;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &preview, [&] {
        auto* strip = preview.findChild<QWidget*>(platform::WalkProgress::kName);
        if (!strip)
            return;
        const auto* bar = strip->findChild<QProgressBar*>();
        seen.done = std::max(seen.done, bar->value());
        seen.of = bar->maximum();
        ++seen.paints;
        seen.toolsOn = std::max(seen.toolsOn, toolsOn());
        if (const auto* said = strip->findChild<QLabel*>(); said && bar->maximum() > 0)
            seen.said = said->text() + u'|' + QString::number(bar->value());
        // The window is laid out and painted again meanwhile.
        preview.resize(preview.width() - 1, preview.height());
        if (cancel && bar->maximum() > 0 && bar->value() >= 3)
            QTest::mouseClick(strip->findChild<QPushButton*>(), Qt::LeftButton);
    });
    watch.start(1);
    const QString command = printed ? QStringLiteral("打印") : platform::report::kSavePdf;
    choose();
    prompter.expectInform(printed ? platform::report::kPrintToFileCancelled : platform::report::kPdfCancelled);
    driving::clickTool(preview, command);
    QCOMPARE(seen.of, pages);
    QVERIFY2(seen.done >= 3 && seen.done < pages, qPrintable(QString::number(seen.done)));
    QVERIFY(seen.paints > 1);
    const QString painted = seen.said.section(u'|', 1);
    QCOMPARE(seen.said, QStringLiteral("第 %1 / %2 页|%1").arg(painted).arg(pages));
    QCOMPARE(seen.toolsOn, 0);
    QCOMPARE(toolsOn(), int(tools.size()));
    QVERIFY(!preview.findChild<QWidget*>(platform::WalkProgress::kName));
    QVERIFY(QDir(QFileInfo(path).path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    cancel = false;
    seen = {};
    choose();
    if (printed)
        prompter.expectInform(QStringLiteral("报表已打印到文件：%1，共 %2 页").arg(QDir::toNativeSeparators(path)).arg(pages));
    else
        prompter.expectInform("报表已保存为PDF文件");
    driving::clickTool(preview, command);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(seen.done, pages);
    QCOMPARE(seen.said, QStringLiteral("第 %1 / %1 页|%1").arg(pages));
    QCOMPARE(toolsOn(), int(tools.size()));
    QCOMPARE(pdfPages(path), pages);
}

QUARROW_TEST(ReportTest)
#include "report_test.moc"
