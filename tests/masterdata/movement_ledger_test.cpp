/*
 * Checks the movement history of one material at three levels: the listing that MovementLedger
 * builds, the lines that LedgerPages reads for it, and the window whose grid and Excel export show
 * them. A listing holds counts, sums and an anchor per page but no lines; these are fetched from
 * the database when a row's text is asked for. That is why several tests count statements, and why
 * some change the tables between listing and reading to see what is kept. Rows are compared as
 * text joined by "|", built by the same helper for the listing, the grid and the written sheet.
 */
#include "common/number_format.h"
#include "common/session.h"
#include "masterdata/catalogue_windows.h"
#include "masterdata/movement_ledger.h"
#include "masterdata/movement_ledger_window.h"
#include "masterdata/stock_query_window.h"
#include "platform/db/sql_dialect.h"
#include "platform/xlsx.h"
#include "scripted_prompter.h"
#include "common/accounts.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <tuple>
#include <QToolBar>

using masterdata::LedgerListing;
using masterdata::MovementLedger;
using masterdata::MovementLedgerWindow;

namespace {

// One movement: the table, then column=value pairs. Every line is of 钢筋 Φ12
// unless it says otherwise.
using Movement = QStringList;

// Turns the pairs into one INSERT. 品名 and 规格 start with defaults, and a pair for either of them
// replaces the value in place, so no column is named twice. For example {材料入库表, 编号=R1, 总量=4} gives
// the columns 品名, 规格, 编号, 总量 and four marks.
void insert(platform::Db& db, const Movement& movement)
{
    QStringList columns{QStringLiteral("品名"), QStringLiteral("规格")};
    QVariantList values{QStringLiteral("钢筋"), QStringLiteral("Φ12")};
    for (int i = 1; i < movement.size(); ++i) {
        const QString column = movement[i].section(u'=', 0, 0);
        const QString value = movement[i].section(u'=', 1);
        const int at = int(columns.indexOf(column));
        // The word NULL stands for a database NULL, not for that text; an invalid QVariant is
        // bound as one.
        const QVariant bound = value == QStringLiteral("NULL") ? QVariant() : QVariant(value);
        if (at >= 0)
            values[at] = bound;
        else {
            columns << column;
            values << bound;
        }
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)").arg(movement[0], columns.join(u','), marks.join(u',')),
            values);
}

// A row as the user reads it: its cells joined by "|", trailing empty cells left off.
QString rowText(QStringList cells)
{
    // Empty cells in between are kept, since they show which column a value stands in: 1, R1, two
    // empty cells, 钢筋, Φ12, two empty cells, 4 and one empty cell read as 1|R1|||钢筋|Φ12|||4.
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells.join(u'|');
}

// Reads through a LedgerPages of its own, which runs further statements, so a test that counts
// those of the listing has to count before calling this.
QStringList listingText(MovementLedger& ledger, const LedgerListing& listing)
{
    masterdata::LedgerPages pages(ledger, listing);
    QStringList rows;
    for (int r = 0; r < listing.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < listing.layout.columns; ++c)
            cells << pages.text(r, c);
        rows << rowText(cells);
    }
    return rows;
}

QStringList gridText(const QAbstractItemModel& model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data().toString();
        rows << rowText(cells);
    }
    return rows;
}

// May see site 甲工地 and store 1. The tests use 乙工地 as the site outside this scope, to tell the
// sections that obey it from those that do not.
common::Session keeper()
{
    common::Session session;
    session.personId = QStringLiteral("000001");
    session.personName = QStringLiteral("李四");
    session.sites = {QStringLiteral("甲工地")};
    session.stores = {1};
    return session;
}

void clickTool(QWidget& window, const QString& caption)
{
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(caption)), Qt::LeftButton);
}

const QString kReceipt = QStringLiteral("材料入库表");
// The first section's title comes even when the section has no lines. Its column headings are not
// a row of the listing but the header of the grid; later sections with other columns bring a
// heading row of their own.
const char* const kReceiptTitle = "一|钢筋入库明细";

// `count` lines of one 钢筋 Φ12 each in 一号库 at 甲工地, numbered `prefix`1,
// `prefix`2, …, in one statement.
void insertLines(platform::Db& db, const QString& table, const QString& prefix, int count)
{
    // The recursive query counts from 1 up to count; a count of 0 would still give one line.
    // Quantity is 1 a line, so the section's total equals count. The numbers are not padded, and
    // as text R10 sorts before R2, so a test should look at 序号 and totals here, not at which 编号
    // stands where.
    db.exec(QStringLiteral("INSERT INTO %1(编号, 品名, 规格, 总量, 库房名称, 工地名称) WITH RECURSIVE "
                           "s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) "
                           "SELECT ? || n, '钢筋', 'Φ12', 1, '一号库', '甲工地' FROM s")
                .arg(table)
                .arg(count),
            {prefix});
}

} // namespace

class MovementLedgerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ledger_data();
    void ledger();
    void longHistoryIsHeldAsFigures();
    void pagesReadFromTheirAnchors();
    void longListingScrollsByStretches();
    void failedQueryKeepsWhatWasListed();
    void unreadablePageShowsEmptyLines();
    void exportWritesTheGrid();
    void exportWritesEveryRowOfALongListing();
    void unreadableLineFailsTheExport();
    void stockQueryOpensTheLedgerOfItsRow();
};

void MovementLedgerTest::ledger_data()
{
    QTest::addColumn<bool>("atSite");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QList<Movement>>("movements");
    QTest::addColumn<QStringList>("rows");

    const QString store = QStringLiteral("库房名称=一号库");
    const QString mine = QStringLiteral("工地名称=甲工地");
    // The heading for a store's transfers. Asked by site, the listing has site columns in place of
    // the store ones, as the last data row spells out.
    const QStringList transferHeading{
        "序号|调拨编号|日期|调入库房名称|调出库房名称|类别|品名|规格|单位|数量|调拨人"};

    QTest::newRow("no movement: the first title only")
        << false << "大材" << QList<Movement>{{kReceipt, "编号=R0", "库房名称=二号库", mine, "总量=4"}}
        << QStringList{kReceiptTitle};
    // The trailing blank makes it another category: the name is compared exactly, and an unknown
    // one gives no rows at all, not even the first title.
    QTest::newRow("another category lists nothing") << false << "大材 " << QList<Movement>{} << QStringList{};
    // The total adds up the counted quantity, 5, not the 3 before it. Sections without lines are
    // skipped, yet the stocktake keeps its numeral 六.
    QTest::newRow("stocktake only")
        << false << "大材"
        << QList<Movement>{{"盘点表", "编号=P1", "日期=2026-01-05", "类别=大材", "单位=吨", "原数量=3", "现数量=5",
                            "盘点人=王", "制单人=李", "备注=年末", store}}
        << QStringList{kReceiptTitle, "六|钢筋盘点明细",
                       "序号|盘点编号|日期|类别|品名|规格|单位|盘点前数量|盘点数量|盘点人|制单人|备注",
                       "1|P1|2026-01-05|大材|钢筋|Φ12|吨|3|5|王|李|年末", "|合计：|||||||5"};
    QTest::newRow("a self-transfer is out and in")
        << false << "大材"
        << QList<Movement>{{"材料调拨表", "编号=D1", "类别=大材", "数量=2.5", "调出库房名称=一号库",
                            "调入库房名称=一号库", "调出工地名称=乙工地"}}
        << QStringList{kReceiptTitle, "七|钢筋调拨出库", transferHeading[0], "1|D1||一号库|一号库|大材|钢筋|Φ12||2.5",
                       "|合计：||||||||2.5", "八|钢筋调拨入库", transferHeading[0],
                       "1|D1||一号库|一号库|大材|钢筋|Φ12||2.5", "|合计：||||||||2.5"};
    // 5 + (-5) = 0, so no total row follows although two lines are listed. 状态 1 and 状态 0 are
    // listed alike.
    QTest::newRow("a zero sum has no total, a pending receipt is listed")
        << false << "大材"
        << QList<Movement>{{kReceipt, "编号=R1", "总量=5", "数量=5", "状态=1", store, mine},
                           {kReceipt, "编号=R2", "总量=-5", "数量=-5", "状态=0", store, mine}}
        << QStringList{kReceiptTitle, "1|R1|||钢筋|Φ12|5||5", "2|R2|||钢筋|Φ12|-5||-5"};
    QTest::newRow("a negative sum is shown")
        << false << "大材" << QList<Movement>{{kReceipt, "编号=R1", "总量=-2", store, mine}}
        << QStringList{kReceiptTitle, "1|R1|||钢筋|Φ12|||-2", "|合计：|||||||-2"};
    // Receipts are narrowed to the keeper's sites, so R1 of 乙工地 is left out. Transfers go by the
    // store without regard to those sites: D1 arrives for 乙工地 and is still shown.
    QTest::newRow("other sites' receipts hidden, their transfers shown")
        << false << "大材"
        << QList<Movement>{{kReceipt, "编号=R1", "总量=4", store, "工地名称=乙工地"},
                           {"材料调拨表", "编号=D1", "类别=大材", "数量=1", "调出库房名称=二号库",
                            "调入库房名称=一号库", "调入工地名称=乙工地"}}
        << QStringList{kReceiptTitle, "八|钢筋调拨入库", transferHeading[0], "1|D1||一号库|二号库|大材|钢筋|Φ12||1",
                       "|合计：||||||||1"};
    // A NULL quantity leaves its cell empty, but the line keeps its number, and the sum is 0 + 4 =
    // 4.
    QTest::newRow("an empty quantity counts 0")
        << false << "大材"
        << QList<Movement>{{kReceipt, "编号=R1", "总量=NULL", store, mine},
                           {kReceipt, "编号=R2", "总量=4", store, mine}}
        << QStringList{kReceiptTitle, "1|R1|||钢筋|Φ12", "2|R2|||钢筋|Φ12|||4", "|合计：|||||||4"};
    // The cell reading 无 comes from no value given for L1, so the listing fills it in. The issues
    // have other columns than the receipts, hence the heading row under their title.
    QTest::newRow("sundry receipts show 无, issues their own heading")
        << false << "零星材料"
        << QList<Movement>{{"零星材料入库表", "编号=L1", "数量=3", "经手人=王", store, mine},
                           {"零星材料出库表", "编号=C1", "数量=1", "经手人=赵", store, mine}}
        << QStringList{"一|钢筋入库明细", "1|L1||钢筋|Φ12|3|王||无", "|合计：||||3", "三|钢筋出库明细",
                       "序号|出库编号|日期|品名|规格|数量|领料人|制单人|进度标志|备注|工地名称|施工单位",
                       "1|C1||钢筋|Φ12|1|赵||||甲工地", "|合计：||||1"};
    // The loss is booked under 大材 but listed for 租赁材料, so losses are not filtered by category
    // here.
    QTest::newRow("rented: losses of the store are listed")
        << false << "租赁材料"
        << QList<Movement>{{"材料报损表", "编号=S1", "类别=大材", "数量=1", store, mine}}
        << QStringList{"一|钢筋租进明细", "三|钢筋报损明细",
                       "序号|报损编号|日期|工地名称|类别|品名|规格|单位|数量|报损人",
                       "1|S1||甲工地|大材|钢筋|Φ12||1", "|合计：|||||||1"};
    const QString rentals = QStringLiteral("租赁明细表");
    // 10 came in and 4 + 6 = 10 went back; both totals stay, with no netting to 0. Z4 to Z7 each
    // miss one condition and must drop out: the kind of business, the site, the store and the
    // spec, in that order.
    QTest::newRow("rented in and given back: each its own total, no balance")
        << false << "租赁材料"
        << QList<Movement>{{rentals, "编号=Z1", "日期=2026-01-05", "业务类型=租", "姓名=宏达", "单位=根", "数量=10",
                            "总量=10", store, mine},
                           {rentals, "编号=Z2", "日期=2026-02-01", "业务类型=还", "姓名=宏达", "单位=根", "数量=4",
                            "总量=4", store, mine},
                           {rentals, "编号=Z3", "日期=2026-02-02", "业务类型=还", "姓名=宏达", "单位=根", "数量=6",
                            "总量=6", store, mine},
                           {rentals, "编号=Z4", "业务类型=修", "总量=1", store, mine},
                           {rentals, "编号=Z5", "业务类型=租", "总量=7", store, "工地名称=乙工地"},
                           {rentals, "编号=Z6", "业务类型=租", "总量=8", "库房名称=二号库", mine},
                           {rentals, "编号=Z7", "业务类型=租", "规格=Φ16", "总量=9", store, mine}}
        << QStringList{"一|钢筋租进明细", "1|Z1|2026-01-05|租|宏达|钢筋|Φ12|根|10|10", "|合计：||||||||10",
                       "二|钢筋已还明细", "1|Z2|2026-02-01|还|宏达|钢筋|Φ12|根|4|4",
                       "2|Z3|2026-02-02|还|宏达|钢筋|Φ12|根|6|6", "|合计：||||||||10"};
    // The numerals differ from those of 大材: stocktakes are 四 here and 六 there, transfers out 五
    // here and 七 there. D1 goes to 二号库, so it is listed as outgoing and not as incoming.
    QTest::newRow("rented: stocktakes and transfers of the store after the rentals")
        << false << "租赁材料"
        << QList<Movement>{{"盘点表", "编号=P1", "日期=2026-01-05", "类别=租赁材料", "单位=根", "原数量=3", "现数量=5",
                            "盘点人=王", "制单人=李", "备注=年末", store},
                           {"材料调拨表", "编号=D1", "类别=租赁材料", "数量=2", "调出库房名称=一号库",
                            "调入库房名称=二号库", "调拨人=赵", "调出工地名称=乙工地"}}
        << QStringList{"一|钢筋租进明细", "四|钢筋盘点明细",
                       "序号|盘点编号|日期|类别|品名|规格|单位|盘点前数量|盘点数量|盘点人|制单人|备注",
                       "1|P1|2026-01-05|租赁材料|钢筋|Φ12|根|3|5|王|李|年末", "|合计：|||||||5", "五|钢筋调拨出库",
                       transferHeading[0], "1|D1||二号库|一号库|租赁材料|钢筋|Φ12||2|赵", "|合计：||||||||2"};
    // Asked by site, the store no longer matters and the keeper's own sites do not limit the
    // result: Z1 lies in 二号库 at 乙工地. D1 stays out although its site and category match.
    QTest::newRow("site: rentals of the site in any store and scope, no transfers")
        << true << "租赁材料"
        << QList<Movement>{{rentals, "编号=Z1", "业务类型=租", "总量=3", "库房名称=二号库", "工地名称=乙工地"},
                           {"材料调拨表", "编号=D1", "类别=租赁材料", "数量=1", "调出工地名称=乙工地"}}
        << QStringList{"一|钢筋租进明细", "1|Z1||租||钢筋|Φ12|||3", "|合计：||||||||3"};
    QTest::newRow("site: any store, transfers of the category only")
        << true << "大材"
        << QList<Movement>{{kReceipt, "编号=R1", "总量=4", "库房名称=二号库", "工地名称=乙工地"},
                           {"材料调拨表", "编号=D1", "类别=零星材料", "数量=1", "调出工地名称=乙工地"},
                           {"材料调拨表", "编号=D2", "类别=大材", "数量=2", "调出工地名称=乙工地"}}
        << QStringList{kReceiptTitle, "1|R1|||钢筋|Φ12|||4", "|合计：|||||||4", "六|钢筋调拨出库",
                       "序号|调拨编号|日期|调入工地名称|调出工地名称|类别|品名|规格|单位|数量|调拨人",
                       "1|D2|||乙工地|大材|钢筋|Φ12||2", "|合计：||||||||2"};
}

void MovementLedgerTest::ledger()
{
    QFETCH(bool, atSite);
    QFETCH(QString, category);
    QFETCH(QList<Movement>, movements);
    QFETCH(QStringList, rows);
    TestDb t;
    for (const Movement& movement : movements)
        insert(t.db(), movement);
    const common::Session session = keeper();
    MovementLedger ledger(t.db(), session);
    const qint64 before = t->statementCount();
    const LedgerListing listing = atSite ? ledger.atSite(category, "钢筋", "Φ12", "乙工地")
                                         : ledger.inStore(category, "钢筋", "Φ12", "一号库");
    // One statement for every section on a server, one a section in
    // SQLite's own process: however many lines they have.
    const auto& sections = atSite ? MovementLedger::siteSections(category) : MovementLedger::storeSections(category);
    // A database that sorts in the process's own memory is asked section by section, so the number
    // expected is that of the sections the category has, with or without lines. An unknown
    // category is turned down before any statement is run, which gives 0.
    const qint64 statements = t->dialect().sortsInProcessMemory() ? qint64(sections.size()) : 1;
    QCOMPARE(t->statementCount() - before, rows.isEmpty() ? 0 : statements);
    QVERIFY(!listing.failed);
    QCOMPARE(listing.categoryKnown, !rows.isEmpty());
    QCOMPARE(listingText(ledger, listing), rows);
}

// A history longer than the pages a grid holds: the listing keeps an anchor
// a page and a sum a section, the lines are read a page at a time as they are
// shown, and 序号, the totals and the rows at the pages' edges are those of
// the listing read whole.
void MovementLedgerTest::longHistoryIsHeldAsFigures()
{
    // Long enough for three pages: with 200 lines a page, 450 receipts and 30 issues make 480
    // lines, and (480 + 199) / 200 rounds down to 3.
    constexpr int kReceipts = 2 * masterdata::LedgerPages::kPageLines + 50;
    constexpr int kIssues = 30;
    TestDb t;
    {
        platform::Transaction tx(t.db());
        // Numbers are padded to four digits so that their order as text is the order of i; the
        // receipts share one day, which leaves the number to decide. The quantities are multiples
        // of a half, which a double holds exactly, so the sum can be compared with one added up
        // here.
        for (int i = 0; i < kReceipts; ++i)
            insert(t.db(), {kReceipt, QStringLiteral("编号=R%1").arg(i, 4, 10, QChar(u'0')), "日期=2026-01-05",
                            QStringLiteral("总量=%1").arg(i % 7 + 0.5), "库房名称=一号库", "工地名称=甲工地"});
        for (int i = 0; i < kIssues; ++i)
            insert(t.db(), {"材料出库表", QStringLiteral("编号=C%1").arg(i, 4, 10, QChar(u'0')), "日期=2026-02-01",
                            "总量=2", "库房名称=一号库", "工地名称=甲工地"});
        // Seeded in one transaction, and checked as any write of them is.
        common::markAccountsOfRows(t.db(), kReceipt, QStringLiteral("1 = 1"), {});
        tx.commit();
    }
    const common::Session session = keeper();
    MovementLedger ledger(t.db(), session);
    const LedgerListing listing = ledger.inStore("大材", "钢筋", "Φ12", "一号库");
    QVERIFY(!listing.failed);
    QCOMPARE(listing.lineCount, kReceipts + kIssues);
    QCOMPARE(int(listing.pageAnchors.size()), (kReceipts + kIssues + masterdata::LedgerPages::kPageLines - 1)
                                                  / masterdata::LedgerPages::kPageLines);
    QCOMPARE(int(listing.listed.size()), 2);
    double receipts = 0;
    for (int i = 0; i < kReceipts; ++i)
        receipts += i % 7 + 0.5;
    QCOMPARE(listing.listed[0].sum, receipts);
    QCOMPARE(listing.listed[1].sum, 2.0 * kIssues);
    // The first title, the receipts, their total, the issues' title and
    // heading, the issues, their total.
    const int issuesTitle = 1 + kReceipts + 1;
    // With 450 receipts: title in row 0, receipts in 1 to 450, total in 451, the issues' title in
    // 452, heading in 453, issues in 454 to 483 and their total in 484, so 485 rows.
    QCOMPARE(listing.rowCount(), issuesTitle + 2 + kIssues + 1);

    masterdata::LedgerPages pages(ledger, listing);
    const auto row = [&](int r) {
        QStringList cells;
        for (int c = 0; c < listing.layout.columns; ++c)
            cells << pages.text(r, c);
        return rowText(cells);
    };
    // Row 0 is the title, so row r holds the line numbered r. Row edge is then the last line of
    // the first page and row edge + 1 the first of the second. With 200 lines a page, row 200 is
    // R0199 with 199 % 7 + 0.5 = 3.5 and row 201 is R0200 with 4.5.
    const int edge = masterdata::LedgerPages::kPageLines;   // line 200 opens the second page
    const qint64 before = t->statementCount();
    QCOMPARE(row(edge), QStringLiteral("%1|R%2||2026-01-05|钢筋|Φ12|||%3")
                            .arg(edge).arg(edge - 1, 4, 10, QChar(u'0')).arg((edge - 1) % 7 + 0.5));
    QCOMPARE(row(edge + 1), QStringLiteral("%1|R%2||2026-01-05|钢筋|Φ12|||%3")
                                .arg(edge + 1).arg(edge, 4, 10, QChar(u'0')).arg(edge % 7 + 0.5));
    // A row asks for its cells one by one, yet two rows cost two statements, because a page once
    // read is held.
    QCOMPARE(t->statementCount() - before, 2);   // one page each side of the edge
    QCOMPARE(row(kReceipts + 1), QStringLiteral("|合计：|||||||%1").arg(common::plainNumber(receipts)));
    QCOMPARE(row(issuesTitle), QStringLiteral("三|钢筋出库明细"));
    QCOMPARE(row(issuesTitle + 2), QStringLiteral("1|C0000|2026-02-01|甲工地||钢筋|Φ12||2"));
    QCOMPARE(row(listing.rowCount() - 1), QStringLiteral("|合计：|||||||%1").arg(2 * kIssues));
    for (int r = 0; r < listing.rowCount(); ++r)
        row(r);
    QVERIFY(pages.heldLines() <= masterdata::LedgerPages::kHeldPages * masterdata::LedgerPages::kPageLines);
    QVERIFY(!pages.readFailed());
}

// Pages read by keyset from their anchors: lines of one day and number in
// the order they were entered, lines without a day where the database
// sorts NULL, a page that starts in one section and ends in the next, and
// lines deleted after the listing (the anchor of a page among them): the
// page's other lines keep their order and nothing of the next page or
// section comes in.
void MovementLedgerTest::pagesReadFromTheirAnchors()
{
    constexpr int kPage = masterdata::LedgerPages::kPageLines;
    constexpr int kReceipts = kPage + 30;
    // These sizes put a section's edge inside the second page. With 200 lines a page there are 230
    // receipts and 200 issues: page two holds the last 30 receipts and the first 170 issues, page
    // three the last 30 issues.
    constexpr int kIssues = kPage;
    TestDb t;
    struct Receipt {
        bool dated;
        QString number;
        int entered;
    };
    std::vector<Receipt> receipts;
    {
        platform::Transaction tx(t.db());
        for (int i = 0; i < kReceipts; ++i) {
            // Every 23rd line, from the first on, has no day, and just two numbers occur, so day
            // and number leave long ties that the order of entry must break. The note r0, r1 and
            // so on is what tells the lines apart.
            const Receipt r{i % 23 != 0, i < 100 ? QStringLiteral("R1") : QStringLiteral("R2"), i};
            receipts.push_back(r);
            insert(t.db(), {kReceipt, "编号=" + r.number, r.dated ? "日期=2026-01-05" : "日期=NULL", "总量=1",
                            QStringLiteral("备注=r%1").arg(i), "库房名称=一号库", "工地名称=甲工地"});
        }
        for (int i = 0; i < kIssues; ++i)
            insert(t.db(), {"材料出库表", "编号=C1", "日期=2026-02-01", "总量=2", QStringLiteral("备注=c%1").arg(i),
                            "库房名称=一号库", "工地名称=甲工地"});
        common::markAccountsOfRows(t.db(), kReceipt, QStringLiteral("1 = 1"), {});
        tx.commit();
    }
    // By day (NULL where the database puts it), then number, then as entered.
    const bool nullsFirst = t->dialect().sortsNullsFirst();
    const auto rank = [&](const Receipt& r) { return r.dated ? 1 : (nullsFirst ? 0 : 2); };
    std::sort(receipts.begin(), receipts.end(), [&](const Receipt& a, const Receipt& b) {
        return std::tuple(rank(a), a.number, a.entered) < std::tuple(rank(b), b.number, b.entered);
    });
    QStringList expected;
    for (const Receipt& r : receipts)
        expected << QStringLiteral("r%1").arg(r.entered);
    for (int i = 0; i < kIssues; ++i)
        expected << QStringLiteral("c%1").arg(i);

    const common::Session session = keeper();
    MovementLedger ledger(t.db(), session);
    const LedgerListing listing = ledger.inStore("大材", "钢筋", "Φ12", "一号库");
    QVERIFY(!listing.failed);
    QCOMPARE(listing.lineCount, kReceipts + kIssues);
    QCOMPARE(int(listing.pageAnchors.size()), 3);
    // A line's row: the receipts after the first title, the issues after
    // the receipts' total and the issues' title and heading.
    const auto rowOf = [&](int line) { return line < kReceipts ? 1 + line : 1 + kReceipts + 1 + 2 + line - kReceipts; };
    // Collects the notes of the lines from `from` up to but not including `to`. 备注 is column 9 in
    // the receipts and column 11 in the issues. With 230 receipts rowOf(229) is row 230 and
    // rowOf(230) is row 234, past the total, the title and the heading.
    const auto notes = [&](masterdata::LedgerPages& pages, int from, int to) {
        QStringList shown;
        for (int line = from; line < to; ++line)
            shown << pages.text(rowOf(line), line < kReceipts ? 9 : 11);
        return shown;
    };
    {
        masterdata::LedgerPages pages(ledger, listing);
        QCOMPARE(notes(pages, 0, listing.lineCount), expected);
        // 序号 runs on across the page edge within a section, and starts again at 1 with the issues,
        // in the middle of a page.
        QCOMPARE(pages.text(rowOf(kPage - 1), 0), QString::number(kPage));
        QCOMPARE(pages.text(rowOf(kPage), 0), QString::number(kPage + 1));
        QCOMPARE(pages.text(rowOf(kReceipts), 0), QStringLiteral("1"));
        QVERIFY(!pages.readFailed());
    }
    {
        // Two pages a statement, as an export reads: the same lines, each
        // section's part of the pair bounded by the anchor after it.
        masterdata::LedgerPages pages(ledger, listing, 2);
        const qint64 before = t->statementCount();
        QCOMPARE(notes(pages, 0, listing.lineCount), expected);
        QCOMPARE(t->statementCount() - before, 2);
    }

    // The first line of the second page and one after it are deleted.
    const QString anchorLine = expected.at(kPage);
    const QString laterLine = expected.at(kPage + 10);
    t.db().exec(QStringLiteral("DELETE FROM 材料入库表 WHERE 备注 IN (?, ?)"), {anchorLine, laterLine});
    QStringList after = expected;
    after.removeOne(anchorLine);
    after.removeOne(laterLine);
    after.insert(kReceipts - 2, QString());
    after.insert(kReceipts - 2, QString());
    masterdata::LedgerPages pages(ledger, listing);
    const qint64 before = t->statementCount();
    QCOMPARE(notes(pages, kPage, 2 * kPage), after.mid(kPage, kPage));
    QCOMPARE(t->statementCount() - before, 1);   // the page in one statement
    QCOMPARE(notes(pages, 0, kPage), expected.mid(0, kPage));
    QCOMPARE(notes(pages, 2 * kPage, listing.lineCount), expected.mid(2 * kPage));
    // The sums and numbers stay the listing's.
    QCOMPARE(pages.text(rowOf(kReceipts - 1) + 1, 8), common::plainNumber(kReceipts));
    QCOMPARE(pages.text(rowOf(kReceipts - 1), 0), QString::number(kReceipts));
    QVERIFY(!pages.readFailed());
}

// A listing longer than the grid holds: the grid has a stretch of its rows
// at a time, and the bar over all of them brings its end and its start
// into the grid.
void MovementLedgerTest::longListingScrollsByStretches()
{
    // With the title and the total the listing has kGridRows + 502 rows, so it cannot fit into the
    // grid's one stretch.
    constexpr int kLines = MovementLedgerWindow::kGridRows + 500;
    TestDb t;
    insertLines(t.db(), kReceipt, QStringLiteral("R"), kLines);
    const common::Session session = keeper();
    ScriptedPrompter prompter;
    MovementLedgerWindow window(t.db(), prompter, session);
    window.ViewJg("大材", "钢筋", "Φ12", "一号库");
    window.show();
    auto* grid = window.findChild<QTableView*>("MSF");
    auto* rows = window.findChild<QScrollBar*>("RowScroll");
    QVERIFY(rows->isVisible());
    QCOMPARE(grid->model()->rowCount(), MovementLedgerWindow::kGridRows);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("钢筋入库明细"));

    // The keys go to the bar over the whole listing, not to the grid. End has to exchange the
    // first stretch for the last one, which again has kGridRows rows and closes with the total.
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_End);
    const QAbstractItemModel& model = *grid->model();
    QCOMPARE(model.rowCount(), MovementLedgerWindow::kGridRows);
    QCOMPARE(gridText(model).last(), QStringLiteral("|合计：|||||||%1").arg(kLines));
    QCOMPARE(model.index(model.rowCount() - 2, 0).data().toString(), QString::number(kLines));
    // The grid shows the listing's last rows.
    const QRect view = grid->viewport()->rect();
    // Either of the last two rows will do at the bottom edge. indexAt gives row -1 for a point
    // below the last row, so a gap under the rows fails the check too.
    QCOMPARE(grid->indexAt(QPoint(5, view.bottom() - 2)).row() >= model.rowCount() - 2, true);

    QTest::keyClick(rows, Qt::Key_Home);
    QCOMPARE(grid->indexAt(QPoint(5, 2)).data().toString(), QStringLiteral("一"));
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("1"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A query that fails ends the listing with one message; what came before it
// stays in the grid.
void MovementLedgerTest::failedQueryKeepsWhatWasListed()
{
    TestDb t;
    insert(t.db(), {kReceipt, "编号=R1", "总量=4", "库房名称=一号库", "工地名称=甲工地"});
    insert(t.db(), {"材料报损表", "编号=S1", "数量=1", "库房名称=一号库", "工地名称=甲工地"});
    t->exec("ALTER TABLE 材料出库表 RENAME TO 材料出库表_gone");   // views still lean on it
    const common::Session session = keeper();
    ScriptedPrompter prompter;
    prompter.expectInform(MovementLedgerWindow::kListFailed);
    MovementLedgerWindow window(t.db(), prompter, session);
    window.ViewJg("大材", "钢筋", "Φ12", "一号库");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(!QGuiApplication::overrideCursor());   // the wait is over, failed or not
    auto* grid = window.findChild<QTableView*>("MSF");
    // S1 lies in a table that can still be read but is absent here: the listing stops at the
    // failed query and does not go on to further sections.
    QCOMPARE(gridText(*grid->model()), (QStringList{kReceiptTitle, "1|R1|||钢筋|Φ12|||4", "|合计：|||||||4"}));
}

// A page that cannot be read once listed: its lines show empty under their
// numbers, the titles and totals stay, and the user is told once.
void MovementLedgerTest::unreadablePageShowsEmptyLines()
{
    TestDb t;
    insert(t.db(), {kReceipt, "编号=R1", "总量=4", "库房名称=一号库", "工地名称=甲工地"});
    insert(t.db(), {"材料出库表", "编号=C1", "总量=1", "库房名称=一号库", "工地名称=甲工地"});
    const common::Session session = keeper();
    ScriptedPrompter prompter;
    MovementLedgerWindow window(t.db(), prompter, session);
    // The listing is complete before the table is renamed; the lines themselves are first read
    // when the grid's cells are asked for.
    window.ViewJg("大材", "钢筋", "Φ12", "一号库");
    t->exec("ALTER TABLE 材料出库表 RENAME TO 材料出库表_gone");
    prompter.expectInform(MovementLedgerWindow::kListFailed);
    window.show();
    auto* grid = window.findChild<QTableView*>("MSF");
    // R1's table is untouched, yet its line is empty too, since both lines belong to the one page
    // that fails. Titles, numbers and totals come from the listing and need no reading.
    QCOMPARE(gridText(*grid->model()), (QStringList{kReceiptTitle, "1", "|合计：|||||||4", "三|钢筋出库明细",
                                                    "序号|出库编号|日期|工地名称|施工单位|品名|规格|数量|总量|进度标志|领料人|备注",
                                                    "1", "|合计：|||||||1"}));
    QTRY_VERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QTest::qWait(50);   // told once, however often the grid is drawn
    window.grab();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

namespace {

// The rows of a written sheet as the user reads them.
QStringList sheetText(const QString& path)
{
    const auto sheet = platform::xlsx::readSheet(path, "结果");
    // A file or sheet that cannot be read becomes a row of its own, so the caller's comparison
    // fails with a word to read instead of an empty result being dereferenced.
    if (!sheet)
        return {QStringLiteral("unreadable")};
    QStringList rows;
    for (const QVariantList& row : sheet->rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << cell.toString();
        rows << rowText(cells);
    }
    return rows;
}

} // namespace

void MovementLedgerTest::exportWritesTheGrid()
{
    TestDb t;
    insert(t.db(), {kReceipt, "编号=R1", "总量=4", "库房名称=一号库", "工地名称=甲工地"});
    const common::Session session = keeper();
    QTemporaryDir folder;
    const QString path = folder.filePath("ledger.xlsx");
    ScriptedPrompter prompter;
    // An empty path is how a cancelled file dialog answers. The first click gets it, the second
    // gets a real path.
    prompter.expectSaveFile("").expectSaveFile(path);
    MovementLedgerWindow window(t.db(), prompter, session);
    window.ViewJg("大材", "钢筋", "Φ12", "一号库");
    window.show();
    auto* status = window.findChild<QPushButton*>("Cmd");

    clickTool(window, "数据导出");   // cancelled
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QString());
    // After a cancel the status button appears without text and goes away by itself, whereas the
    // outcome of a finished export waits for a click.
    QTRY_VERIFY(!status->isVisible());

    clickTool(window, "数据导出");
    QCOMPARE(status->text(), MovementLedgerWindow::kExported);
    QCOMPARE(sheetText(path), (QStringList{"序号|入库编号|供应商|日期|品名|规格|数量|吨位|总量|备注", kReceiptTitle,
                                "1|R1|||钢筋|Φ12|||4", "|合计：|||||||4"}));
    // The outcome stays to be read; a click puts it away.
    QTest::qWait(1000);
    QVERIFY(status->isVisible());
    QTest::mouseClick(status, Qt::LeftButton);
    QVERIFY(!status->isVisible());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A listing longer than the grid's stretch, its end in sight: the workbook
// holds every row in the listing's order, 序号 counting each section's own
// lines, while the grid keeps its stretch (no view is handed every row)
// and its place.
void MovementLedgerTest::exportWritesEveryRowOfALongListing()
{
    constexpr int kReceipts = MovementLedgerWindow::kGridRows + 700;
    constexpr int kIssues = 250;
    TestDb t;
    // Adding 100000 gives the numbers six digits throughout, so sorting them as text follows n,
    // and line k of a section is number 100000 + k. insertLines, with its unpadded numbers, would
    // not allow that.
    const auto series = [&](const QString& table, const QString& prefix, int count) {
        t->exec(QStringLiteral("INSERT INTO %1(编号, 品名, 规格, 总量, 库房名称, 工地名称) WITH RECURSIVE "
                               "s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) "
                               "SELECT '%3' || (100000 + n), '钢筋', 'Φ12', n % 7 + 0.5, '一号库', '甲工地' FROM s")
                    .arg(table)
                    .arg(count)
                    .arg(prefix));
    };
    series(kReceipt, "R", kReceipts);
    series("材料出库表", "C", kIssues);
    const common::Session session = keeper();
    QTemporaryDir folder;
    const QString path = folder.filePath("ledger.xlsx");
    ScriptedPrompter prompter;
    prompter.expectSaveFile(path);
    MovementLedgerWindow window(t.db(), prompter, session);
    window.ViewJg("大材", "钢筋", "Φ12", "一号库");
    window.show();
    auto* grid = window.findChild<QTableView*>("MSF");
    auto* rows = window.findChild<QScrollBar*>("RowScroll");
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_End);
    const int firstShown = rows->value();
    int mostGridRows = grid->model()->rowCount();
    // Putting the whole listing into the grid for the export would show as a model reset with more
    // rows. Recording the highest count catches this even if the stretch is back by the time the
    // click returns.
    connect(grid->model(), &QAbstractItemModel::modelReset, this,
            [&] { mostGridRows = std::max(mostGridRows, grid->model()->rowCount()); });

    clickTool(window, "数据导出");
    QCOMPARE(window.findChild<QPushButton*>("Cmd")->text(), MovementLedgerWindow::kExported);
    QCOMPARE(mostGridRows, MovementLedgerWindow::kGridRows);
    QCOMPARE(rows->value(), firstShown);
    QVERIFY(gridText(*grid->model()).last().startsWith(QStringLiteral("|合计：|")));

    MovementLedger ledger(t.db(), session);
    const LedgerListing listing = ledger.inStore("大材", "钢筋", "Φ12", "一号库");
    const QStringList written = sheetText(path);
    QCOMPARE(written.size(), 1 + listing.rowCount());
    QCOMPARE(written.first(), QStringLiteral("序号|入库编号|供应商|日期|品名|规格|数量|吨位|总量|备注"));
    QCOMPARE(written.mid(1), listingText(ledger, listing));
    // Spelled out where the pages and the stretch meet, and at the sections' edges.
    for (const int line : {1, 200, 201, MovementLedgerWindow::kGridRows, MovementLedgerWindow::kGridRows + 1, kReceipts})
        QCOMPARE(written.at(1 + line), QStringLiteral("%1|R%2|||钢筋|Φ12|||%3").arg(line).arg(100000 + line).arg(line % 7 + 0.5));
    const int issuesTitle = 1 + 1 + kReceipts + 1;
    QCOMPARE(written.at(issuesTitle), QStringLiteral("三|钢筋出库明细"));
    QCOMPARE(written.at(issuesTitle + 2), QStringLiteral("1|C100001||甲工地||钢筋|Φ12||%1").arg(1 % 7 + 0.5));
    QCOMPARE(written.at(issuesTitle + 1 + kIssues), QStringLiteral("%1|C%2||甲工地||钢筋|Φ12||%3").arg(kIssues).arg(100000 + kIssues).arg(kIssues % 7 + 0.5));
    QVERIFY(written.last().startsWith(QStringLiteral("|合计：|")));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Lines that cannot be read when the listing is exported (pages the grid
// has not held) fail the export: the workbook that was at the path stays
// as it was, and nothing is left beside it.
void MovementLedgerTest::unreadableLineFailsTheExport()
{
    // One page more than LedgerPages holds, so whatever the grid has read already, the export must
    // go back to the database for some of the lines.
    constexpr int kIssues = (masterdata::LedgerPages::kHeldPages + 1) * masterdata::LedgerPages::kPageLines;
    TestDb t;
    insert(t.db(), {kReceipt, "编号=R1", "总量=4", "库房名称=一号库", "工地名称=甲工地"});
    insertLines(t.db(), QStringLiteral("材料出库表"), QStringLiteral("C"), kIssues);
    const common::Session session = keeper();
    QTemporaryDir folder;
    const QString path = folder.filePath("ledger.xlsx");
    // A readable workbook already stands at the path, so that both overwriting it and deleting it
    // would show in the checks below.
    QVERIFY(platform::xlsx::writeWorkbook(path, "结果", {{"上次导出"}}));
    ScriptedPrompter prompter;
    prompter.expectSaveFile(path);
    MovementLedgerWindow window(t.db(), prompter, session);
    window.ViewJg("大材", "钢筋", "Φ12", "一号库");
    window.show();
    window.grab();   // the grid has read what it shows
    t->exec("ALTER TABLE 材料出库表 RENAME TO 材料出库表_gone");

    clickTool(window, "数据导出");
    QCOMPARE(window.findChild<QPushButton*>("Cmd")->text(), MovementLedgerWindow::kExportFailed);
    QCOMPARE(sheetText(path), QStringList{"上次导出"});
    // Hidden files are listed as well, so a temporary file left under a dotted name would be found
    // too.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ledger.xlsx"});
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Follows the way from the stock query to the ledger: the clicked row has to supply category,
// name, spec and store, so the rows shown are those that ViewJg gives for 大材, 钢筋, Φ12 and 一号库.
void MovementLedgerTest::stockQueryOpensTheLedgerOfItsRow()
{
    TestDb t;
    t->exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    t->exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量) VALUES "
            "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 4)");
    insert(t.db(), {kReceipt, "编号=R1", "总量=4", "库房名称=一号库", "工地名称=甲工地"});
    common::Session session = keeper();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    masterdata::registerCatalogueWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> query(registry.create(masterdata::StockQueryWindow::kName, context));
    query->show();
    clickTool(*query, "查询");
    auto* list = query->findChild<QTableWidget*>("MSF");
    QCOMPARE(list->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 3)).center());

    QStringList shown;
    prompter.expectDialog(MovementLedgerWindow::kName, [&](QDialog& ledger) {
        shown = gridText(*ledger.findChild<QTableView*>("MSF")->model());
        return int(QDialog::Rejected);
    });
    clickTool(*query, "明细");
    QCOMPARE(shown, (QStringList{kReceiptTitle, "1|R1|||钢筋|Φ12|||4", "|合计：|||||||4"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(MovementLedgerTest)
#include "movement_ledger_test.moc"
