#include "common/session.h"
#include "materials/bulk_receipt_reports.h"
#include "platform/db/db.h"
#include "platform/db/sql_dialect.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "program_share.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using materials::BulkReceiptReportStore;
using materials::BulkReceiptReportWindow;
using materials::PaidState;
using materials::ReceiptReportFilter;
using materials::ReceiptReportKind;
using materials::StatisticsLayout;
using Outcome = BulkReceiptReportStore::Outcome;

Q_DECLARE_METATYPE(ReceiptReportFilter)
Q_DECLARE_METATYPE(BulkReceiptReportStore::Outcome)
Q_DECLARE_METATYPE(common::PaperChoice)
Q_DECLARE_METATYPE(materials::ReceiptReportKind)
Q_DECLARE_METATYPE(materials::DetailLayout)

namespace {

struct Line {
    const char* number;
    QDate date;
    const char* supplier;
    const char* name;
    double quantity;
    double price;
    const char* paid;
    const char* site;
    int effective;
};

// The user works on 甲工地. Amounts tell the lines apart: 50, 210 and 120
// count; 999 waits for review and 777 lies on another user's site.
void addReceipts(platform::Db& db)
{
    const Line lines[] = {
        {"DR240301001", QDate(2024, 3, 1), "宏达建材", "水泥", 10, 5, "已付", "甲工地", 1},
        {"DR240302001", QDate(2024, 3, 2), "宏达建材", "水泥", 30, 7, "未付", "甲工地", 1},
        {"DR240302002", QDate(2024, 3, 2), "远方砂石", "水泥", 20, 6, "已付", "甲工地", 1},
        {"DR240303001", QDate(2024, 3, 3), "宏达建材", "砂", 111, 9, "未付", "甲工地", 0},
        {"DR240303002", QDate(2024, 3, 3), "宏达建材", "砂", 111, 7, "已付", "乙工地", 1},
    };
    for (const Line& l : lines)
        db.exec("INSERT INTO 材料入库表 (编号, 日期, 姓名, 品名, 规格, 单位, 数量, 吨位, 总量, 单价, 金额, 付款标志, 工地名称, "
                "采购人, 类别2, 库房名称, 制单人, 状态, 级别, 审核状态) "
                "VALUES (?, ?, ?, ?, 'P42.5', '吨', 1, ?, ?, ?, ?, ?, ?, '张三', '胶凝材料', '一号库', '李四', ?, ?, ?)",
                {l.number, l.date, l.supplier, l.name, l.quantity, l.quantity, l.price, l.quantity * l.price, l.paid,
                 l.site, l.effective, 1 - l.effective, l.effective ? QVariant() : QVariant("未审核")});
}

common::Session clerk()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "李四";
    session.sites = {"甲工地"};
    return session;
}

ReceiptReportFilter undated()
{
    return ReceiptReportFilter{};
}

QList<double> amounts(platform::Db& db, const QString& table)
{
    const platform::Rows rows = db.query(QStringLiteral("SELECT 金额 FROM %1 ORDER BY 日期, 金额").arg(table));
    QList<double> result;
    for (int r = 0; r < rows.size(); ++r)
        result << rows.at(r, 0).toDouble();
    return result;
}

// The PDF's text without blanks: pdftotext drops the narrow ones between
// Chinese and digits.
QString pdfText(const QString& path, int page = 0)
{
    QProcess process;
    QStringList arguments{"-layout", path, "-"};
    if (page > 0)
        arguments = QStringList{"-f", QString::number(page), "-l", QString::number(page)} + arguments;
    process.start("pdftotext", arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

int pdfPages(const QString& path)
{
    QProcess process;
    process.start("pdfinfo", {path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdfinfo failed on %s", qPrintable(path));
    const QRegularExpression pages("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption);
    return pages.match(QString::fromUtf8(process.readAllStandardOutput())).captured(1).toInt();
}

// A site's years, more lines than a report holds whole, over `days` days
// (the first `firstDay` lines all on the first): each day's lines entered in
// no order of supplier, 品名 or 规格, every eighth on another site and every
// ninth waiting for review, some suppliers' names long enough to wrap,
// amounts in cents. One statement.
void addYearsOfReceipts(platform::Db& db, int count, int days, int firstDay = 0)
{
    const QString dayOf = QStringLiteral("CASE WHEN n < %1 THEN 0 ELSE n % %2 END").arg(firstDay).arg(days);
    const QString day = db.backend() == platform::Backend::SQLite
                            ? QStringLiteral("date('2024-01-01', '+' || (%1) || ' days')").arg(dayOf)
                            : QStringLiteral("CAST('2024-01-01' AS DATE) + CAST(%1 AS INTEGER)").arg(dayOf);
    db.exec(QStringLiteral(
                "INSERT INTO 材料入库表 (编号, 日期, 姓名, 品名, 规格, 单位, 数量, 吨位, 总量, 单价, 金额, 付款标志, "
                "工地名称, 采购人, 类别2, 库房名称, 制单人, 状态, 级别) "
                "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < %1) "
                "SELECT 'DR2401' || CAST(n AS VARCHAR(10)), %2, "
                "CASE n % 5 WHEN 0 THEN '张三建材' WHEN 1 THEN '李四砂石' WHEN 2 THEN '王五钢材' WHEN 3 THEN '安达' "
                "ELSE '宏达建材（集团）股份有限公司第二分公司驻工地供应站' END, "
                "CASE n % 3 WHEN 0 THEN '水泥' WHEN 1 THEN '钢筋' ELSE '河沙' END, "
                "CASE n % 4 WHEN 0 THEN 'P42.5' WHEN 1 THEN 'Φ8' WHEN 2 THEN 'Φ12' ELSE '中砂' END, '吨', 1, "
                "CAST(n % 9 + 1 AS DOUBLE PRECISION), CAST(n % 9 + 1 AS DOUBLE PRECISION), 10.25, "
                "CAST(n % 9 + 1 AS DOUBLE PRECISION) * 10.25 + CAST(n % 7 AS DOUBLE PRECISION) / 100, '已付', "
                "CASE WHEN n % 8 = 3 THEN '乙工地' ELSE '甲工地' END, '张三', '胶凝材料', '一号库', '李四', "
                "CASE WHEN n % 9 = 6 THEN 0 ELSE 1 END, 0 FROM s")
                .arg(count)
                .arg(day));
}

// More than a report holds whole of the lines that count, over `days`
// days (the first `firstDay` lines on the first), with `undatedLines`
// lines without a date and, where `buyerWraps`, a buyer's name long enough
// to take two lines.
void addLongYear(platform::Db& db, int days, int firstDay, int undatedLines, bool buyerWraps)
{
    addYearsOfReceipts(db, platform::report::kHeldReportRows * 3 / 2, days, firstDay);
    if (buyerWraps)
        db.exec("UPDATE 材料入库表 SET 采购人 = '欧阳建国（代办采购）' WHERE 行ID % 11 = 4");
    for (int i = 0; i < undatedLines; ++i)
        db.exec("INSERT INTO 材料入库表 (编号, 姓名, 品名, 规格, 单位, 数量, 总量, 单价, 金额, 工地名称, 状态, 级别) "
                "VALUES (?, '安达', '水泥', 'P42.5', '吨', 1, 2, 10, 20.5, '甲工地', 1, 0)",
                {QStringLiteral("DR2402%1").arg(i)});
}

} // namespace

class BulkReceiptReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detailLines_data();
    void detailLines();
    void badDateLeavesTheLastTable();
    void statisticsSums();
    void statisticsBlankBoxes();
    void reportsRender_data();
    void reportsRender();
    void reportsOfTextsStoredUntrimmed_data();
    void reportsOfTextsStoredUntrimmed();
    void longDetailReportPrintsAsHeld_data();
    void longDetailReportPrintsAsHeld();
    void byDateFirstPageIsPageOneAsItStays_data();
    void byDateFirstPageIsPageOneAsItStays();
    void bySupplierSendsAsManyStatementsWhateverItsSuppliers();
    void bySupplierPagesAsTheLinesSortedWhole_data();
    void bySupplierPagesAsTheLinesSortedWhole();
    void bySupplierFirstPageIsReadByTheIndex();
    void voucher_data();
    void voucher();
    void voucherPrintsThePriceAsStored();
    void windowPrintsThePeriodItQueried();
};

void BulkReceiptReportsTest::detailLines_data()
{
    QTest::addColumn<ReceiptReportFilter>("filter");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QList<double>>("lines");

    const auto with = [](auto change) {
        ReceiptReportFilter f = undated();
        change(f);
        return f;
    };
    QTest::newRow("nothing set: the effective lines of the user's sites")
        << undated() << Outcome::Built << QList<double>{50, 120, 210};
    QTest::newRow("a site outside the scope") << with([](auto& f) { f.site = "乙工地"; }) << Outcome::Built
                                              << QList<double>{};
    QTest::newRow("supplier, trimmed") << with([](auto& f) { f.supplier = " 宏达建材 "; }) << Outcome::Built
                                       << QList<double>{50, 210};
    QTest::newRow("blank boxes set nothing")
        << with([](auto& f) { f.supplier = f.subclass = f.material = f.buyer = f.site = "  "; }) << Outcome::Built
        << QList<double>{50, 120, 210};
    QTest::newRow("paid, no dates") << with([](auto& f) { f.paid = PaidState::Paid; }) << Outcome::Built
                                    << QList<double>{50, 120};
    QTest::newRow("unpaid") << with([](auto& f) { f.paid = PaidState::Unpaid; }) << Outcome::Built
                            << QList<double>{210};
    QTest::newRow("buyer, sub-class and material")
        << with([](auto& f) { f.buyer = "张三"; f.subclass = "胶凝材料"; f.material = "水泥"; }) << Outcome::Built
        << QList<double>{50, 120, 210};
    QTest::newRow("start typed short") << with([](auto& f) { f.start = "2024-3-2"; }) << Outcome::Built
                                       << QList<double>{120, 210};
    QTest::newRow("end day included") << with([](auto& f) { f.end = "2024-03-01"; }) << Outcome::Built
                                      << QList<double>{50};
    QTest::newRow("bad start") << with([](auto& f) { f.start = "2024-02-30"; f.end = "x"; }) << Outcome::BadStart
                               << QList<double>{};
    QTest::newRow("bad end") << with([](auto& f) { f.end = "2024-13-01"; }) << Outcome::BadEnd << QList<double>{};
}

void BulkReceiptReportsTest::detailLines()
{
    QFETCH(ReceiptReportFilter, filter);
    QFETCH(Outcome, outcome);
    QFETCH(QList<double>, lines);
    TestDb t;
    addReceipts(t.db());
    const common::Session session = clerk();
    BulkReceiptReportStore store(t.db(), session);
    const BulkReceiptReportStore::Build built = store.buildDetailTable(filter);
    QCOMPARE(built.outcome, outcome);
    if (outcome == Outcome::Built)
        QCOMPARE(amounts(t.db(), built.table), lines);
}

void BulkReceiptReportsTest::badDateLeavesTheLastTable()
{
    TestDb t;
    addReceipts(t.db());
    const common::Session session = clerk();
    BulkReceiptReportStore store(t.db(), session);
    ReceiptReportFilter filter;
    filter.paid = PaidState::Unpaid;
    QCOMPARE(store.buildDetailTable(filter).outcome, Outcome::Built);
    filter.paid = PaidState::All;
    filter.end = "2024-13-01";
    QCOMPARE(store.buildDetailTable(filter).outcome, Outcome::BadEnd);
    QCOMPARE(amounts(t.db(), store.workTable()), QList<double>{210});
}

void BulkReceiptReportsTest::statisticsSums()
{
    TestDb t;
    addReceipts(t.db());
    // A group whose quantities cancel out has no price and no row.
    t->exec("INSERT INTO 材料入库表 (编号, 日期, 姓名, 品名, 规格, 单位, 总量, 单价, 金额, 工地名称, 状态) VALUES "
            "('DR240304001', '2024-03-04', '宏达建材', '石子', '1-2', '吨', 5, 2, 10, '甲工地', 1), "
            "('DR240304002', '2024-03-04', '宏达建材', '石子', '1-2', '吨', -5, 2, -10, '甲工地', 1)");
    const common::Session session = clerk();
    BulkReceiptReportStore store(t.db(), session);
    const auto sums = [&](StatisticsLayout layout) {
        const BulkReceiptReportStore::Build built = store.buildStatisticsTables(undated(), layout);
        if (built.outcome != Outcome::Built || built.table != store.summaryTable())
            qFatal("statistics not built");
        const bool bySupplier = layout == StatisticsLayout::BySupplier;
        const platform::Rows rows = t->query(
            QStringLiteral("SELECT %1 品名, 总量, 金额, 单价 FROM %2 ORDER BY %1 品名")
                .arg(bySupplier ? "姓名," : "", store.summaryTable()));
        QStringList result;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (int c = 0; c < rows.columnCount(); ++c) {
                bool number = false;
                const double value = rows.at(r, c).toDouble(&number);
                cells << (number ? QString::number(value, 'g', 15) : rows.at(r, c).toString());
            }
            result << cells.join('|');
        }
        return result;
    };
    // 10 at 5 and 30 at 7: 40 for 260, at 6.5.
    QCOMPARE(sums(StatisticsLayout::BySupplier), QStringList({"宏达建材|水泥|40|260|6.5", "远方砂石|水泥|20|120|6"}));
    QCOMPARE(sums(StatisticsLayout::AllSuppliers), QStringList({"水泥|60|380|6.33333333333333"}));
}

void BulkReceiptReportsTest::statisticsBlankBoxes()
{
    TestDb t;
    addReceipts(t.db());
    const common::Session session = clerk();
    BulkReceiptReportStore store(t.db(), session);
    QCOMPARE(store.buildStatisticsTables(undated(), StatisticsLayout::AllSuppliers).outcome, Outcome::Built);

    // Blanks in the site or buyer box set nothing; in the supplier box they
    // ask for an empty supplier, which finds nothing and keeps the last sums.
    ReceiptReportFilter filter;
    filter.site = filter.buyer = "  ";
    QCOMPARE(store.buildStatisticsTables(filter, StatisticsLayout::AllSuppliers).outcome, Outcome::Built);
    filter.supplier = " ";
    QCOMPARE(store.buildStatisticsTables(filter, StatisticsLayout::BySupplier).outcome, Outcome::NothingFound);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(store.workTable())).toInt(), 0);
    QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(金额) FROM %1").arg(store.summaryTable())).toDouble(), 380.0);
}

void BulkReceiptReportsTest::reportsRender_data()
{
    QTest::addColumn<ReceiptReportKind>("kind");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("detail by date") << ReceiptReportKind::Detail << int(materials::DetailLayout::ByDate)
                                    << QStringList{"大材入库明细报表", "统计日期：2024-03-01至", "2024-03-02远方砂石",
                                                   "合计380.00"};
    QTest::newRow("detail by supplier")
        << ReceiptReportKind::Detail << int(materials::DetailLayout::BySupplierAndMaterial)
        << QStringList{"供应商名称：宏达建材", "小计260.00", "供应商名称：远方砂石", "合计380.00"};
    QTest::newRow("statistics by supplier")
        << ReceiptReportKind::Statistics << int(StatisticsLayout::BySupplier)
        << QStringList{"大材入库统计报表", "供应商名称：宏达建材", "6.500", "合计380.00"};
    QTest::newRow("statistics over all suppliers")
        << ReceiptReportKind::Statistics << int(StatisticsLayout::AllSuppliers)
        << QStringList{"水泥P42.5吨", "6.333", "合计380.00"};
}

void BulkReceiptReportsTest::reportsRender()
{
    QFETCH(ReceiptReportKind, kind);
    QFETCH(int, layout);
    QFETCH(QStringList, texts);
    ProgramShare share;
    TestDb t;
    addReceipts(t.db());
    const common::Session session = clerk();
    BulkReceiptReportStore store(t.db(), session);
    ReceiptReportFilter filter;
    filter.start = "2024-03-01";
    const bool detail = kind == ReceiptReportKind::Detail;
    const BulkReceiptReportStore::Build built =
        detail ? store.buildDetailTable(filter) : store.buildStatisticsTables(filter, StatisticsLayout(layout));
    QCOMPARE(built.outcome, Outcome::Built);

    QTemporaryDir folder;
    common::PrintRequest request;
    request.workTable = built.table;
    request.reportFile = detail ? BulkReceiptReportStore::detailReport(materials::DetailLayout(layout))
                                : BulkReceiptReportStore::statisticsReport(StatisticsLayout(layout));
    request.formulas.insert("tjrq", common::periodText(built.start, built.end));
    request.output = {common::ReportOutput::Kind::Pdf, folder.filePath("report.pdf")};
    ScriptedPrompter prompter;
    QVERIFY(common::PrintDocumentReport(t.db(), prompter, request, [] { return false; }));
    const QString text = pdfText(request.output.pdfPath);
    for (const QString& part : texts)
        QVERIFY2(text.contains(part), qPrintable(part + " not in " + text));
}

void BulkReceiptReportsTest::reportsOfTextsStoredUntrimmed_data()
{
    QTest::addColumn<QString>("end");   // what an older build left at the ends of names and 品名
    QTest::newRow("a blank") << QStringLiteral(" ");
    QTest::newRow("U+3000") << QString(QChar(0x3000));
    QTest::newRow("U+FEFF") << QString(QChar(0xFEFF));
}

// Names and 品名 an older build stored with a blank or an invisible
// character at their ends: once the database is brought up to this build,
// the reports by supplier, detail and statistics, print the heads, 小计 and
// 合计 of the same lines stored trimmed, and their conditions on the
// supplier and the 品名 find the same lines.
void BulkReceiptReportsTest::reportsOfTextsStoredUntrimmed()
{
    QFETCH(QString, end);
    ProgramShare share;
    TestDb t;
    addReceipts(t.db());
    const common::Session session = clerk();
    BulkReceiptReportStore store(t.db(), session);
    QTemporaryDir folder;
    const auto printed = [&](ReceiptReportKind kind, const ReceiptReportFilter& filter) {
        const bool detail = kind == ReceiptReportKind::Detail;
        const BulkReceiptReportStore::Build built =
            detail ? store.buildDetailTable(filter) : store.buildStatisticsTables(filter, StatisticsLayout::BySupplier);
        if (built.outcome != Outcome::Built)
            return QStringLiteral("nothing found");
        common::PrintRequest request;
        request.workTable = built.table;
        request.reportFile = detail ? BulkReceiptReportStore::detailReport(materials::DetailLayout::BySupplierAndMaterial)
                                    : BulkReceiptReportStore::statisticsReport(StatisticsLayout::BySupplier);
        request.output = {common::ReportOutput::Kind::Pdf, folder.filePath("report.pdf")};
        ScriptedPrompter prompter;
        if (!common::PrintDocumentReport(t.db(), prompter, request, [] { return false; }))
            return QStringLiteral("not printed");
        return pdfText(request.output.pdfPath);
    };
    ReceiptReportFilter ofSupplier;
    ofSupplier.supplier = QStringLiteral("宏达建材");
    ReceiptReportFilter ofMaterial;
    ofMaterial.material = QStringLiteral("水泥");
    const auto reports = [&] {
        QStringList texts;
        for (const ReceiptReportFilter& filter : {undated(), ofSupplier, ofMaterial})
            texts << printed(ReceiptReportKind::Detail, filter) << printed(ReceiptReportKind::Statistics, filter);
        return texts;
    };
    const QStringList trimmed = reports();
    QVERIFY2(trimmed.at(0).contains("供应商名称：宏达建材") && trimmed.at(0).contains("小计260.00")
                 && trimmed.at(0).contains("合计380.00") && trimmed.at(2).contains("合计260.00"),
             qPrintable(trimmed.join(u'\n')));
    t->exec(QStringLiteral("UPDATE 材料入库表 SET 姓名 = 姓名 || '%1' WHERE 编号 = 'DR240302001'").arg(end));
    t->exec(QStringLiteral("UPDATE 材料入库表 SET 品名 = 品名 || '%1' WHERE 编号 = 'DR240302002'").arg(end));
    bringUpToThisBuild(t.db());
    QCOMPARE(reports(), trimmed);
}

void BulkReceiptReportsTest::longDetailReportPrintsAsHeld_data()
{
    QTest::addColumn<materials::DetailLayout>("layout");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("firstDay");   // lines on the first day
    QTest::addColumn<bool>("longDays");   // a day of more lines than a read
    QTest::addColumn<int>("undatedLines");
    QTest::addColumn<bool>("buyerWraps");       // a text outside the report's order on two lines
    QTest::addColumn<bool>("firstPageFirst");   // shown before the rest is written
    // Some seven of nine lines count (the user's, effective): of the first
    // day's, more than a read.
    const int longDay = platform::report::kHeldReportRows * 27 / 20;
    // The report by date shows its first page from the first days, and
    // counts the rest by its days and suppliers (whose long name wraps);
    // the one by supplier shows its first page from its first lines read
    // along the index in its order, then counts the whole.
    QTest::newRow("by date") << materials::DetailLayout::ByDate << 25 << 0 << false << 0 << false << true;
    QTest::newRow("by supplier and material") << materials::DetailLayout::BySupplierAndMaterial << 25 << 0 << false
                                              << 0 << false << true;
    // A long day is counted too, its pages read by their lines' places,
    // the pages after it by their days'.
    QTest::newRow("by date, a day longer than a read") << materials::DetailLayout::ByDate << 25 << longDay << true
                                                       << 0 << false << true;
    // Lines without a date come first, on both backends.
    QTest::newRow("by date, lines without a date") << materials::DetailLayout::ByDate << 25 << 0 << false << 3
                                                   << false << true;
    // Lines of two heights among lines alike in the order: laid out a line
    // at a time, the table read by its days a part at a time, each part
    // of whole days.
    QTest::newRow("by date, a buyer's name on two lines") << materials::DetailLayout::ByDate << 25 << 0 << false << 0
                                                          << true << true;
    // Not counted, the report by supplier is put in order here once its
    // first page is shown.
    QTest::newRow("by supplier, a buyer's name on two lines") << materials::DetailLayout::BySupplierAndMaterial << 25
                                                              << 0 << false << 0 << true << true;
}

// The detail report over more lines than a report holds whole, its table
// written a part at a time as the preview lays out its pages: the first
// page shown before the rest of the table is written, then the same pages,
// the same lines on each, the same totals and the same page count as the
// lines of the whole table read whole and sorted here.
void BulkReceiptReportsTest::longDetailReportPrintsAsHeld()
{
    QFETCH(materials::DetailLayout, layout);
    QFETCH(int, days);
    QFETCH(int, firstDay);
    QFETCH(bool, longDays);
    QFETCH(int, undatedLines);
    QFETCH(bool, buyerWraps);
    QFETCH(bool, firstPageFirst);
    ProgramShare share;
    TestDb t;
    addLongYear(t.db(), days, firstDay, undatedLines, buyerWraps);
    const common::Session session = clerk();
    BulkReceiptReportStore store(t.db(), session);
    namespace report = platform::report;
    const report::Template layoutFile =
        report::Template::load(report::templateFile(BulkReceiptReportStore::detailReport(layout)));
    const qint64 beforeBuild = t->statementCount();
    const BulkReceiptReportStore::Build built =
        store.buildDetailTable(undated(), platform::report::reportOrder(BulkReceiptReportStore::detailReport(layout)));
    QCOMPARE(built.outcome, Outcome::Built);
    QVERIFY(built.rest && !built.rest->whole());
    const report::Formulas formulas{{"Tjrq", "统计日期：2024-01-01至2024-01-25"}};
    // Parts of a few hundred lines: several a pass, each of whole days.
    report::LongReportLimits limits;
    limits.passedInPartsOf = 400;
    const report::Report left(layoutFile, report::openWorkTable(t.db(), built.table, layoutFile, limits, built.rest),
                              formulas);
    ScriptedPrompter prompter;
    report::ReportPreview preview(left, prompter);
    QCOMPARE(!built.rest->whole() && !preview.pageCountKnown(), firstPageFirst);
    // The first page is the lines of its first days, read as they are:
    // nothing written, no table read.
    if (firstPageFirst && layout == materials::DetailLayout::ByDate)
        QVERIFY2(t->statementCount() - beforeBuild <= (t->dialect().readsEitherRangeAlongAnIndex() ? 1 : 3),
                 qPrintable(QString::number(t->statementCount() - beforeBuild)));
    QVERIFY(preview.pageCount() >= 1);
    preview.waitForPageCount();
    QVERIFY(built.rest->whole());
    // Counted, or by date on the pass that wrote the table: on both
    // backends; by supplier and not counted, found here once it was whole.
    QCOMPARE(left.rows().visitsInOrder(), layout == materials::DetailLayout::ByDate || !buyerWraps);

    const report::Report held(layoutFile, report::readWorkTable(t.db(), built.table, layoutFile), formulas);
    QVERIFY(held.rows().size() > report::kHeldReportRows);
    QCOMPARE(left.rows().size(), held.rows().size());
    const int longestDay =
        t->scalar("SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM " + built.table + " GROUP BY 日期) d").toInt();
    QCOMPARE(longestDay > report::kHeldReportRows, longDays);
    QTemporaryDir folder;
    const QString heldPdf = folder.filePath("held.pdf");
    const QString leftPdf = folder.filePath("left.pdf");
    QVERIFY(report::writePdf(held, heldPdf));
    QVERIFY(report::writePdf(left, leftPdf));
    const int pages = pdfPages(heldPdf);
    QVERIFY(pages > 40);
    QCOMPARE(pdfPages(leftPdf), pages);
    const QString whole = pdfText(heldPdf);
    QVERIFY(whole.contains("合计") && whole.contains("宏达建材"));
    QCOMPARE(pdfText(leftPdf), whole);
    // As the preview showed it, its count once known.
    QCOMPARE(preview.pageCount(), pages);
    QCOMPARE(preview.findChild<QLabel*>("PageLabel")->text(), QStringLiteral("第 1 页 共 %1 页").arg(pages));
}

void BulkReceiptReportsTest::voucher_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<common::PaperChoice>("paper");
    QTest::addColumn<QString>("message");   // empty: printed

    QTest::newRow("effective, A4") << "DR240301001" << common::PaperChoice::StandardA4 << "";
    QTest::newRow("effective, dot-matrix") << "DR240302002" << common::PaperChoice::DotMatrix241 << "";
    QTest::newRow("waiting for review") << "DR240303001" << common::PaperChoice::StandardA4
                                        << materials::kNotEffectiveMessage;
    QTest::newRow("another user's site") << "DR240303002" << common::PaperChoice::StandardA4
                                         << materials::kNoPrintDataMessage;
    QTest::newRow("deleted meanwhile") << "DR240309009" << common::PaperChoice::StandardA4
                                       << materials::kNoPrintDataMessage;
}

void BulkReceiptReportsTest::voucher()
{
    QFETCH(QString, number);
    QFETCH(common::PaperChoice, paper);
    QFETCH(QString, message);
    ProgramShare share;
    TestDb t;
    addReceipts(t.db());
    // A second line, so the voucher keeps the entry order of the stored lines.
    t->exec("INSERT INTO 材料入库表 (编号, 日期, 姓名, 品名, 规格, 总量, 单价, 金额, 工地名称, 状态, 制单人) "
            "SELECT 编号, 日期, 姓名, '砂', '中砂', 2, 3, 6, 工地名称, 状态, 制单人 FROM 材料入库表 WHERE 编号 = ?",
            {number});
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    if (!message.isEmpty())
        prompter.expectInform(message);
    QTemporaryDir folder;
    const QString pdf = folder.filePath("voucher.pdf");
    const bool printed = materials::PrintReceiptVoucher(t.db(), prompter, session, number, paper,
                                                        {common::ReportOutput::Kind::Pdf, pdf});
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(printed, message.isEmpty());
    QCOMPARE(QFileInfo::exists(pdf), message.isEmpty());
    const platform::Rows lines = t->query("SELECT 编号, 品名, 金额, 制单人, 审核状态 FROM find000001 ORDER BY 行ID");
    if (!message.isEmpty()) {
        QCOMPARE(lines.size(), 0);
        return;
    }
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.value(1, "品名").toString(), QString("砂"));
    QCOMPARE(lines.value(0, "制单人").toString(), QString("李四"));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("材料入库单") && text.contains(number) && text.contains("中砂"), qPrintable(text));
}

// The voucher prints a line's price as stored, beside its amount to the
// fen: 数量 × 单价 is 金额 on paper.
void BulkReceiptReportsTest::voucherPrintsThePriceAsStored()
{
    ProgramShare share;
    TestDb t;
    addReceipts(t.db());
    t->exec("UPDATE 材料入库表 SET 总量 = 2.333, 单价 = 4200.127, 金额 = 9798.9 WHERE 编号 = 'DR240301001'");
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    QTemporaryDir folder;
    const QString pdf = folder.filePath("voucher.pdf");
    QVERIFY(materials::PrintReceiptVoucher(t.db(), prompter, session, "DR240301001", common::PaperChoice::StandardA4,
                                           {common::ReportOutput::Kind::Pdf, pdf}));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("2.3334200.1279,798.90"), qPrintable(text));
}

void BulkReceiptReportsTest::windowPrintsThePeriodItQueried()
{
    ProgramShare share;
    TestDb t;
    addReceipts(t.db());
    t->exec("INSERT INTO 工地名称 (工地编号, 工地名称) VALUES (1, '甲工地'), (2, '乙工地')");
    const common::Session session = clerk();
    ScriptedPrompter prompter;
    prompter.expectInform(BulkReceiptReportWindow::kDateFormatMessage)
        .expectInform(BulkReceiptReportWindow::kNothingFoundMessage);
    QTemporaryDir folder;
    const QString pdf = folder.filePath("detail.pdf");

    BulkReceiptReportWindow detail(ReceiptReportKind::Detail, t.db(), prompter, session, {}, nullptr,
                                   [] { return false; });
    detail.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    auto* start = detail.findChild<QLineEdit*>("Txt2");
    auto* end = detail.findChild<QLineEdit*>("Txt3");
    QCOMPARE(start->text(), end->text());   // today, at load
    auto* site = detail.findChild<QComboBox*>("Cmbgd");
    QCOMPARE(site->count(), 1);   // the user's sites only
    QCOMPARE(site->itemText(0), QString("甲工地"));
    QCOMPARE(detail.findChild<QComboBox*>("Combo2")->currentText(), QString());

    start->setText("2024-03-01");
    end->setText("2024-3-32");
    detail.findChild<QPushButton*>("Command2")->click();
    QVERIFY(!QFileInfo::exists(pdf));

    // The heading names the period the lines came from, not a value of an
    // earlier query: the end box is empty, so is its part.
    end->clear();
    detail.findChild<QRadioButton*>("Opt2")->setChecked(true);
    detail.findChild<QPushButton*>("Command2")->click();
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("统计日期：2024-03-01至"), qPrintable(text));
    QVERIFY2(!text.contains("2024-3-32") && text.contains("合计210.00"), qPrintable(text));

    BulkReceiptReportWindow statistics(ReceiptReportKind::Statistics, t.db(), prompter, session, {}, nullptr,
                                       [] { return false; });
    QCOMPARE(statistics.objectName(), BulkReceiptReportWindow::kStatisticsName);
    statistics.findChild<QLineEdit*>("Txt2")->setText("2030-01-01");
    statistics.findChild<QLineEdit*>("Txt3")->clear();
    statistics.findChild<QPushButton*>("Command2")->click();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The long report by supplier finds the site's suppliers before its first
// part is written: five of them or sixty, the same statements, so that a
// workstation over a slow link waits no longer for a site of many.
void BulkReceiptReportsTest::bySupplierSendsAsManyStatementsWhateverItsSuppliers()
{
    ProgramShare share;
    TestDb t;
    addYearsOfReceipts(t.db(), platform::report::kHeldReportRows * 3 / 2, 25);
    const common::Session session = clerk();
    BulkReceiptReportStore store(t.db(), session);
    const auto statementsToBuild = [&] {
        const qint64 before = t->statementCount();
        const BulkReceiptReportStore::Build built = store.buildDetailTable(
            undated(), platform::report::reportOrder(BulkReceiptReportStore::detailReport(materials::DetailLayout::BySupplierAndMaterial)));
        return built.outcome == Outcome::Built && built.rest && !built.rest->whole() ? t->statementCount() - before : -1;
    };
    const qint64 fiveSuppliers = statementsToBuild();
    QVERIFY(fiveSuppliers > 0);
    t->exec("UPDATE 材料入库表 SET 姓名 = '供应商' || CAST(行ID % 60 AS VARCHAR(10))");
    QCOMPARE(statementsToBuild(), fiveSuppliers);
}

void BulkReceiptReportsTest::bySupplierPagesAsTheLinesSortedWhole_data()
{
    QTest::addColumn<QStringList>("changes");   // to the site's years
    QTest::addColumn<bool>("readAlongItsOrder");   // its first page from a page of lines, nothing written
    // 安达 comes first, then 宏达建材: where the index's order of their lines
    // and the report's part, the first page shows it. Lines alike on every
    // key of the order (a supplier's material on a day) are many.
    QTest::newRow("names alike") << QStringList() << true;
    QTest::newRow("lines without a supplier, figures for names")
        << QStringList{"UPDATE 材料入库表 SET 姓名 = NULL WHERE 行ID % 37 = 1",
                       "UPDATE 材料入库表 SET 姓名 = '' WHERE 行ID % 41 = 2",
                       "UPDATE 材料入库表 SET 规格 = CASE 行ID % 3 WHEN 0 THEN '8' WHEN 1 THEN '10' ELSE '8.0' END "
                       "WHERE 姓名 IN ('安达', '宏达建材（集团）股份有限公司第二分公司驻工地供应站') AND 行ID % 2 = 0",
                       "UPDATE 材料入库表 SET 品名 = '325水泥' WHERE 姓名 = '安达' AND 行ID % 7 = 0"}
        << true;
    QTest::newRow("days left empty") << QStringList{"UPDATE 材料入库表 SET 日期 = NULL WHERE 行ID % 13 = 0"} << true;
    QTest::newRow("letters alike but for their case")
        << QStringList{"UPDATE 材料入库表 SET 品名 = CASE 行ID % 3 WHEN 0 THEN 'abc板' WHEN 1 THEN 'ABC板' ELSE 'Abc板' END "
                       "WHERE 姓名 = '安达'"}
        << true;
    // An older database's texts, with what the report does not compare at
    // their ends (the index would hold them apart from the same texts
    // without), the database then brought up to this build.
    const QString bom(QChar(0xFEFF)), zeroWidth(QChar(0x200B)), ideographic(QChar(0x3000)), nbsp(QChar(0x00A0));
    QTest::newRow("blanks at the ends of names, 品名 and 规格")
        << QStringList{"UPDATE 材料入库表 SET 品名 = ' ' || 品名 WHERE 姓名 = '安达' AND 行ID % 2 = 0",
                       "UPDATE 材料入库表 SET 姓名 = '安达  ' WHERE 姓名 = '安达' AND 行ID % 3 = 0",
                       QStringLiteral("UPDATE 材料入库表 SET 规格 = '%1' || 规格 || '\t' WHERE 行ID % 11 = 5").arg(ideographic),
                       QStringLiteral("UPDATE 材料入库表 SET 姓名 = 姓名 || '%1' WHERE 姓名 LIKE '宏达%' AND 行ID % 4 = 0")
                           .arg(nbsp)}
        << true;
    QTest::newRow("invisible characters at the ends of names, 品名 and 规格")
        << QStringList{QStringLiteral("UPDATE 材料入库表 SET 品名 = '%1' || 品名 WHERE 姓名 = '安达' AND 行ID % 2 = 1").arg(bom),
                       QStringLiteral("UPDATE 材料入库表 SET 姓名 = '安达%1' WHERE 姓名 = '安达' AND 行ID % 3 = 1").arg(zeroWidth),
                       QStringLiteral("UPDATE 材料入库表 SET 规格 = 规格 || '%1' WHERE 行ID % 7 = 2").arg(bom),
                       QStringLiteral("UPDATE 材料入库表 SET 姓名 = '%1' || 姓名 WHERE 姓名 LIKE '宏达%' AND 行ID % 5 = 1")
                           .arg(zeroWidth)}
        << true;
    // More such lines than the report reads besides a page: its first
    // supplier's lines are written and put in order here.
    QTest::newRow("most lines without a supplier")
        << QStringList{"UPDATE 材料入库表 SET 姓名 = NULL WHERE 行ID % 100 > 4"} << false;
}

// The report by supplier, its first page as the preview shows it first
// and then its every page, against the same lines read whole and sorted
// here: the same lines on each page, in the same order, with the same
// 小计 and 合计, on both backends. Read along the index in its order, that
// first page costs two statements whatever the lines, and nothing is
// written before it.
void BulkReceiptReportsTest::bySupplierPagesAsTheLinesSortedWhole()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, readAlongItsOrder);
    ProgramShare share;
    TestDb t;
    addYearsOfReceipts(t.db(), platform::report::kHeldReportRows * 3 / 2, 25);
    for (const QString& change : changes)
        t->exec(change);
    bringUpToThisBuild(t.db());
    const common::Session session = clerk();
    BulkReceiptReportStore store(t.db(), session);
    namespace report = platform::report;
    const QString reportFile = BulkReceiptReportStore::detailReport(materials::DetailLayout::BySupplierAndMaterial);
    const report::Template layout = report::Template::load(report::templateFile(reportFile));
    const qint64 beforeBuild = t->statementCount();
    const BulkReceiptReportStore::Build built = store.buildDetailTable(undated(), platform::report::reportOrder(reportFile));
    QCOMPARE(built.outcome, Outcome::Built);
    QVERIFY(built.rest && !built.rest->whole());
    QCOMPARE(built.rest->heldHead() != nullptr, readAlongItsOrder);
    const report::Report left(layout, report::openWorkTable(t.db(), built.table, layout, {}, built.rest));
    QTemporaryDir folder;
    const QString firstPdf = folder.filePath("first.pdf");
    {
        QPdfWriter writer(firstPdf);
        writer.setResolution(600);
        writer.setPageLayout(layout.page.layout());
        const report::PagedReport paged(left, writer);
        QPainter painter(&writer);
        paged.paintPage(painter, 0);
    }
    if (readAlongItsOrder) {
        QVERIFY(!built.rest->whole());
        QVERIFY2(t->statementCount() - beforeBuild <= 2, qPrintable(QString::number(t->statementCount() - beforeBuild)));
    }
    const QString leftPdf = folder.filePath("left.pdf");
    QVERIFY(report::writePdf(left, leftPdf));
    QVERIFY(built.rest->whole());

    const report::Report held(layout, report::readWorkTable(t.db(), built.table, layout));
    const QString heldPdf = folder.filePath("held.pdf");
    QVERIFY(report::writePdf(held, heldPdf));
    const QString whole = pdfText(heldPdf);
    QVERIFY(whole.contains("小计") && whole.contains("合计") && whole.contains("安达"));
    QCOMPARE(pdfText(leftPdf), whole);
    // Its footer counts the pages once they are known.
    const QRegularExpression footer("第\\d+页(共\\d+页)?");
    QCOMPARE(pdfText(firstPdf).remove(footer), pdfText(heldPdf, 1).remove(footer));
}

void BulkReceiptReportsTest::byDateFirstPageIsPageOneAsItStays_data()
{
    QTest::addColumn<int>("firstDay");   // lines on the first day
    QTest::addColumn<int>("undatedLines");
    QTest::addColumn<bool>("buyerWraps");
    QTest::newRow("by day") << 0 << 0 << false;
    QTest::newRow("lines without a date") << 0 << 3 << false;
    QTest::newRow("a day longer than a read") << platform::report::kHeldReportRows * 27 / 20 << 0 << false;
    QTest::newRow("a buyer's name on two lines") << 0 << 0 << true;
}

// The report by date shows its first page from its first days, before the
// rest of its table is written: that page is page 1 as the whole report
// has it, the same lines and nothing of its totals but what page 1 holds.
void BulkReceiptReportsTest::byDateFirstPageIsPageOneAsItStays()
{
    QFETCH(int, firstDay);
    QFETCH(int, undatedLines);
    QFETCH(bool, buyerWraps);
    ProgramShare share;
    TestDb t;
    addLongYear(t.db(), 25, firstDay, undatedLines, buyerWraps);
    const common::Session session = clerk();
    BulkReceiptReportStore store(t.db(), session);
    namespace report = platform::report;
    const QString reportFile = BulkReceiptReportStore::detailReport(materials::DetailLayout::ByDate);
    const report::Template layout = report::Template::load(report::templateFile(reportFile));
    const BulkReceiptReportStore::Build built = store.buildDetailTable(undated(), report::reportOrder(reportFile));
    QCOMPARE(built.outcome, Outcome::Built);
    QVERIFY(built.rest && !built.rest->whole());
    const report::Formulas formulas{{"Tjrq", "统计日期：2024-01-01至2024-01-25"}};
    const report::Report left(layout, report::openWorkTable(t.db(), built.table, layout, {}, built.rest), formulas);
    QTemporaryDir folder;
    const QString firstPdf = folder.filePath("first.pdf");
    {
        QPdfWriter writer(firstPdf);
        writer.setResolution(600);
        writer.setPageLayout(layout.page.layout());
        report::PagedReport paged(left, writer);
        QPainter painter(&writer);
        paged.paintPage(painter, 0);
        QVERIFY(!built.rest->whole());
        // Every page after it laid out, as the preview goes on to.
        paged.layOutPages(std::numeric_limits<int>::max());
    }
    QVERIFY(built.rest->whole());
    const report::Report held(layout, report::readWorkTable(t.db(), built.table, layout), formulas);
    const QString heldPdf = folder.filePath("held.pdf");
    QVERIFY(report::writePdf(held, heldPdf));
    const QRegularExpression footer("第\\d+页(共\\d+页)?");
    const QString pageOne = pdfText(heldPdf, 1).remove(footer);
    QVERIFY(pageOne.contains("2024-01-01"));
    QCOMPARE(pdfText(firstPdf).remove(footer), pageOne);
}

namespace {

// The plan each backend chooses for a read, one step a line. PostgreSQL
// cannot prepare an EXPLAIN: there the values (plain texts) are written
// into the statement.
QStringList planOf(platform::Db& db, const common::ReportRead& read)
{
    platform::Rows plan;
    if (db.backend() == platform::Backend::SQLite) {
        plan = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + read.sql, read.params);
    } else {
        QString literal = read.sql;
        qsizetype at = 0;
        for (const QVariant& value : read.params) {
            at = literal.indexOf(u'?', at);
            const QString quoted = u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
            literal.replace(at, 1, quoted);
            at += quoted.size();
        }
        plan = db.query(QStringLiteral("EXPLAIN ") + literal);
    }
    QStringList lines;
    for (int r = 0; r < plan.size(); ++r)
        lines << plan.at(r, plan.columnCount() - 1).toString();
    return lines;
}

} // namespace

// The report by supplier's first page is read along the index in the
// report's order: the read neither sorts the site's lines nor passes over
// them.
// PostgreSQL is told to take neither way where it has another, so that a
// small table shows what the index serves.
void BulkReceiptReportsTest::bySupplierFirstPageIsReadByTheIndex()
{
    ProgramShare share;
    TestDb t;
    addYearsOfReceipts(t.db(), 3000, 25);
    if (t->backend() == platform::Backend::PostgreSQL) {
        // As the server sees a site of a million lines: what it guesses of
        // each condition decides between walking the index for the first
        // lines and sorting every line of the site.
        t->exec("ANALYZE 材料入库表");
        t->exec("UPDATE pg_class SET reltuples = reltuples * 400 WHERE relname = '材料入库表'");
    }
    const common::Session session = clerk();
    BulkReceiptReportStore store(t.db(), session);
    const std::vector<common::ReportRead> reads = store.firstPageReads(
        undated(),
        platform::report::reportOrder(BulkReceiptReportStore::detailReport(materials::DetailLayout::BySupplierAndMaterial)));
    QCOMPARE(int(reads.size()), 1);
    const QStringList plan = planOf(t.db(), reads.front());
    const QString shown = plan.join(u'\n');
    QVERIFY2(shown.contains(QStringLiteral("ix_材料入库表_工地供应商顺序")), qPrintable(shown));
    for (const QString& step : plan) {
        QVERIFY2(!step.contains(QStringLiteral("TEMP B-TREE")) && !step.contains(QStringLiteral("Sort")), qPrintable(shown));
        QVERIFY2(!step.contains(QStringLiteral("Seq Scan")) && !step.startsWith(QStringLiteral("SCAN")), qPrintable(shown));
    }
}

QUARROW_TEST(BulkReceiptReportsTest)
#include "bulk_receipt_reports_test.moc"
