/*
 * Runs the direct delivery report windows from filter to result: deliveries are inserted, filter
 * boxes are filled by widget name, Command2 is clicked, and the outcome is read back from the
 * user's work table. The statistics tests read the table named after the work table plus "01", and
 * the grouping test also reads the text of the printed PDF. Both data-driven tests share the same
 * six deliveries and the same user, so a change to one of those lines shifts the expected numbers
 * of both. Print output is set before the click, because the click runs the report.
 */
#include "common/session.h"
#include "materials/direct_delivery_reports.h"
#include "platform/db/db.h"
#include "program_share.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using materials::DirectDeliveryClass;
using materials::DirectReportKind;

namespace {

// One delivery row to insert. The amount has no field here, as the insert computes quantity ×
// price; effective goes into 状态, where 1 counts and 0 still waits.
struct Line {
    const char* date;
    const char* supplier;
    const char* name;
    double quantity;
    double price;
    const char* paid;
    const char* site;
    int effective;
    const char* department;
};

// The user works on 甲工地. Amounts tell the lines apart: 50, 210, 120 and
// the unpriced 砂 count; 999 waits for review and 777 lies on another site.
void addDeliveries(platform::Db& db, const QString& table, const QString& quantityColumn)
{
    // The last line has price 0, so its stored amount is 0 too; the detail report has to find a
    // price for it elsewhere. The two 砂 lines of quantity 111 must stay out of each result, which
    // is why their amounts match no expected value.
    const Line lines[] = {
        {"2024-03-01", "宏达建材", "水泥", 10, 5, "已付", "甲工地", 1, "木工班"},
        {"2024-03-02", "宏达建材", "水泥", 30, 7, "未付", "甲工地", 1, "钢筋班"},
        {"2024-03-02", "远方砂石", "水泥", 20, 6, "已付", "甲工地", 1, "木工班"},
        {"2024-03-03", "宏达建材", "砂", 111, 9, "未付", "甲工地", 0, "木工班"},
        {"2024-03-03", "宏达建材", "砂", 111, 7, "已付", "乙工地", 1, "木工班"},
        {"2024-03-04", "宏达建材", "砂", 4, 0, "未付", "甲工地", 1, "木工班"},
    };
    // Gives the lines the numbers ZJ1 to ZJ6 in array order.
    int serial = 0;
    for (const Line& l : lines)
        db.exec(QStringLiteral("INSERT INTO %1 (编号, 日期, 姓名, 品名, 规格, 单位, %2, 单价, 金额, 付款标志, 工地名称, "
                               "施工单位, 类别2, 库房名称, 制单人, 状态) "
                               "VALUES (?, ?, ?, ?, '中', '吨', ?, ?, ?, ?, ?, ?, '胶凝材料', '一号库', '李四', ?)")
                    .arg(table, quantityColumn),
                {QStringLiteral("ZJ%1").arg(++serial), QString::fromLatin1(l.date), QString::fromUtf8(l.supplier),
                 QString::fromUtf8(l.name), l.quantity, l.price, l.quantity * l.price, QString::fromUtf8(l.paid),
                 QString::fromUtf8(l.site), QString::fromUtf8(l.department), l.effective});
    db.exec("INSERT INTO 原材料供应商(编号, 供应商名称) VALUES (5, '宏达建材')");
    db.exec("INSERT INTO 材料价格表(编号, 供应商编号, 品名, 规格, 单位平均价格) VALUES (1, 5, '砂', '中', 2.5)");
    // Both sites exist, so the 乙工地 line is left out because the user does not work there and not
    // because its site is unknown.
    db.exec("INSERT INTO 工地名称 (工地编号, 工地名称) VALUES (1, '甲工地'), (2, '乙工地')");
}

// The user has a single site, and that is what keeps the 乙工地 line out of the reports.
common::Session clerk()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "李四";
    session.sites = {"甲工地"};
    return session;
}

// Returns the PDF's text with all whitespace removed, so expected texts must be written without
// spaces and still match when a label and its figure stand in separate columns. Needs the
// pdftotext program on the machine.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    // A program that does not start, runs past 30 seconds or exits with an error ends the whole
    // test run through qFatal, not just the current test.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

// "name=value" per box; "Opt2" and "Optfs1" check that option.
void fill(QWidget& window, const QStringList& settings)
{
    // Settings apply in list order, and each must name a widget of the window, since the found
    // pointer is used without a check.
    for (const QString& setting : settings) {
        if (!setting.contains('=')) {
            window.findChild<QRadioButton*>(setting)->setChecked(true);
            continue;
        }
        // Only the first '=' separates name and value; later ones stay part of the value. A combo
        // box is looked for first, then a line edit, so callers need not know which of the two a
        // name belongs to.
        const QString name = setting.section('=', 0, 0);
        if (auto* box = window.findChild<QComboBox*>(name))
            box->setEditText(setting.section('=', 1));
        else
            window.findChild<QLineEdit*>(name)->setText(setting.section('=', 1));
    }
}

// The work table's rows as "column:value|column:value", in their order.
QStringList tableRows(platform::Db& db, const QString& table, const QStringList& columns)
{
    const platform::Rows rows = db.query(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(','), table));
    QStringList result;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant value = rows.at(r, c);
            // Whole and floating numbers take the same path, so 50 and 50.0 both read "50"
            // whichever type the database returns.
            const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
                                || value.typeId() == QMetaType::LongLong;
            // Six significant digits hide rounding noise and fix how expected values are written:
            // 380 / 60 reads 6.33333.
            cells << (number ? QString::number(value.toDouble(), 'g', 6) : platform::textOf(value));
        }
        result << cells.join('|');
    }
    // Sorting is by text and not by number, so expected lists must be written in that order: 10,
    // 120, 210, 50.
    result.sort();
    return result;
}

} // namespace

class DirectDeliveryReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expected amounts follow from the inserted lines: 10 × 5 = 50, 30 × 7 = 210, 20 × 6 = 120,
    // and 4 × 2.5 = 10 for the unpriced one.
    void bulkDetailFilters_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("amounts");
        // Covers each inserted date, so in the rows that add a filter to it that filter alone
        // decides what remains.
        const QStringList period = {"Txt2=2024-03-01", "Txt3=2024-03-31"};
        QTest::newRow("effective lines of the user's sites, unpriced one priced")
            << period << QStringList{"10", "120", "210", "50"};
        QTest::newRow("supplier") << period + QStringList{"Combo2=远方砂石"} << QStringList{"120"};
        QTest::newRow("department") << period + QStringList{"Cmb0=钢筋班"} << QStringList{"210"};
        QTest::newRow("paid only") << period + QStringList{"Opt1"} << QStringList{"120", "50"};
        QTest::newRow("unpaid only") << period + QStringList{"Opt2"} << QStringList{"10", "210"};
        // Both ends of the period count: the same day as start and end still finds the two lines
        // of 2024-03-02.
        QTest::newRow("period") << QStringList{"Txt2=2024-03-02", "Txt3=2024-03-02"} << QStringList{"120", "210"};
        // Three lines hold 砂, but one waits and one lies on the other site, so only the priced 10
        // is left.
        QTest::newRow("material") << period + QStringList{"Combo1=砂"} << QStringList{"10"};
    }

    void bulkDetailFilters()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, amounts);
        ProgramShare share;
        TestDb t;
        addDeliveries(t.db(), "大材直进直出表", "总量");
        const common::Session session = clerk();
        ScriptedPrompter prompter;
        QTemporaryDir folder;
        common::ReportFrame window(materials::directDeliveryReport(DirectDeliveryClass::Bulk, DirectReportKind::Detail),
                                   t.db(), prompter, session, nullptr, [] { return false; });
        window.setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath("r.pdf")});
        fill(window, settings);
        window.findChild<QPushButton*>("Command2")->click();
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        // The amount alone identifies a line here, so one column is enough to show which lines
        // passed the filters.
        QCOMPARE(tableRows(t.db(), session.userTempTable(), {"金额"}), amounts);
    }

    // By supplier, 宏达建材 has 10 + 30 = 40 for 50 + 210 = 260, which is 6.5 each. Over all suppliers
    // it is 60 for 380, or 6.33333. The rows without a supplier start with an empty cell.
    void statisticsGroupings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("bulk by supplier")
            << int(DirectDeliveryClass::Bulk) << "Optfs0"
            << QStringList{"宏达建材|水泥|40|260|6.5", "远方砂石|水泥|20|120|6"}
            << QStringList{"大材直进直出统计报表", "统计日期：2024-03-01至2024-03-31", "供应商名称：宏达建材", "合计380.00"};
        QTest::newRow("bulk over all suppliers")
            << int(DirectDeliveryClass::Bulk) << "Optfs1" << QStringList{"|水泥|60|380|6.33333"}
            << QStringList{"6.333", "合计380.00"};
        QTest::newRow("sundry") << int(DirectDeliveryClass::Sundry) << "" << QStringList{"|水泥|60|380|6.33333"}
                                << QStringList{"零星材料直进直出统计报表", "合计380.00"};
    }

    // The group's price is its amount over its quantity; the unpriced 砂
    // whose quantity is taken back by a negative line sums to 0 and is dropped.
    void statisticsGroupings()
    {
        QFETCH(int, kind);
        QFETCH(QString, layout);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, texts);
        ProgramShare share;
        TestDb t;
        const bool bulk = DirectDeliveryClass(kind) == DirectDeliveryClass::Bulk;
        const QString table = bulk ? "大材直进直出表" : "零星材料直进直出表";
        const QString quantity = bulk ? "总量" : "数量";
        addDeliveries(t.db(), table, quantity);
        // Same supplier, name, spec and unit as the unpriced 砂 line, so both fall into one group
        // under either layout: 4 − 4 = 0.
        t->exec(QStringLiteral("INSERT INTO %1 (编号, 日期, 姓名, 品名, 规格, 单位, %2, 单价, 金额, 工地名称, 状态) "
                               "VALUES ('ZJ9', '2024-03-05', '宏达建材', '砂', '中', '吨', -4, 0, 0, '甲工地', 1)")
                    .arg(table, quantity));
        const common::Session session = clerk();
        ScriptedPrompter prompter;
        QTemporaryDir folder;
        const QString pdf = folder.filePath("r.pdf");
        common::ReportFrame window(materials::directDeliveryReport(DirectDeliveryClass(kind), DirectReportKind::Statistics),
                                   t.db(), prompter, session, nullptr, [] { return false; });
        window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        fill(window, {"Txt2=2024-03-01", "Txt3=2024-03-31"});
        // Sundry rows carry an empty layout and choose no option, since an empty string would name
        // no radio button.
        if (!layout.isEmpty())
            fill(window, {layout});
        window.findChild<QPushButton*>("Command2")->click();
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        const QString summary = session.userTempTable() + "01";
        // Only the by-supplier layout is compared with its supplier. Otherwise the literal '' is
        // selected, which keeps five cells per row and gives the leading "|" in the expected text.
        const QString supplier = bulk && layout == "Optfs0" ? "姓名" : "''";
        QCOMPARE(tableRows(t.db(), summary, {supplier, "品名", quantity, "金额", "单价"}), rows);
        const QString text = pdfText(pdf);
        for (const QString& part : texts)
            QVERIFY2(text.contains(part), qPrintable(part + " not in " + text));
    }

    // 10 for 20.00 and 30 for 90.00: 40 for 110.00, 2.75 each.
    void sundryAveragePrice()
    {
        ProgramShare share;
        TestDb t;
        // The quantities differ on purpose: a plain mean of the prices 2 and 3 would be 2.5, while
        // amount over quantity gives 110 / 40 = 2.75.
        t->exec("INSERT INTO 零星材料直进直出表 (编号, 日期, 品名, 规格, 单位, 数量, 单价, 金额, 工地名称, 状态) VALUES "
                "('LZJ1', '2024-03-01', '元钉', '2寸', '斤', 10, 2, 20, '甲工地', 1), "
                "('LZJ2', '2024-03-02', '元钉', '2寸', '斤', 30, 3, 90, '甲工地', 1)");
        const common::Session session = clerk();
        ScriptedPrompter prompter;
        QTemporaryDir folder;
        common::ReportFrame window(
            materials::directDeliveryReport(DirectDeliveryClass::Sundry, DirectReportKind::Statistics), t.db(), prompter,
            session, nullptr, [] { return false; });
        window.setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath("r.pdf")});
        fill(window, {"Txt2=2024-03-01", "Txt3=2024-03-31"});
        window.findChild<QPushButton*>("Command2")->click();
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QCOMPARE(tableRows(t.db(), session.userTempTable() + "01", {"数量", "金额", "单价"}), QStringList{"40|110|2.75"});
    }

    void nothingFound()
    {
        TestDb t;
        const common::Session session = clerk();
        ScriptedPrompter prompter;
        // Has to be set before the click, because the report runs, and gives its message, inside
        // it. The database holds no deliveries at all.
        prompter.expectInform(common::ReportFrame::kNothingFoundMessage);
        common::ReportFrame window(materials::directDeliveryReport(DirectDeliveryClass::Bulk, DirectReportKind::Detail),
                                   t.db(), prompter, session, nullptr, [] { return false; });
        window.findChild<QPushButton*>("Command2")->click();
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }
};

// The moc include after this line has to stay, because the Q_OBJECT class is defined in this
// source and not in a header.
QUARROW_TEST(DirectDeliveryReportsTest)
#include "direct_delivery_reports_test.moc"
