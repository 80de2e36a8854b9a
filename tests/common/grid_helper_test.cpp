/*
 * Drives the grid helpers through real events and real files: header clicks and wheel turns go to
 * shown grids, colours are sampled from the painted viewport, and exported workbooks are read back
 * from disk. makeGrid() builds the same four rows as a table widget, a standard model or a sort
 * proxy, so one test body can run over several kinds. column() and headers() read through the
 * view's model, which makes them show the order after sorting. Tests that click or sample pixels
 * on the grid mostly wait for the window first, because section and cell positions depend on its
 * layout.
 */
#include "ui/grid_helper.h"

#include "platform/xlsx.h"
#include "scripted_prompter.h"
#include "test_registry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using common::attachGridBehaviour;
using common::ExportGridToExcel;
using common::GridSortProxy;
using common::HighlightGridRow;
using common::OpenWorkbookInExcel;
using common::ShadeEvenGridRows;
using common::StripeGridRows;

namespace {

const QStringList kHeaders{"编号", "名称", "数量", "日期"};
// The quantities tell a sort by value from a sort by text: as text 100 would come before 2. The
// third row has no quantity, to cover the blank cell, and the names differ, so a name identifies
// its row after a sort.
const QList<QStringList> kRows{
    {"1", "水泥", "10", "2016-02-01"},
    {"2", "钢筋", "2", "2016-01-15"},
    {"3", "砂", "", "2015-12-31"},
    {"4", "石子", "100", "2016-02-10"},
};

// The same list in each kind of grid the windows use.
enum class GridKind { Widget, StandardModel, Proxy };

// The returned pointer owns the whole grid: the model and the proxy are children of the view and
// go with it. A row may be shorter than the headers, but not longer.
std::unique_ptr<QTableView> makeGrid(GridKind kind, const QStringList& headers = kHeaders,
                                     const QList<QStringList>& rows = kRows)
{
    if (kind == GridKind::Widget) {
        auto table = std::make_unique<QTableWidget>(static_cast<int>(rows.size()), static_cast<int>(headers.size()));
        table->setHorizontalHeaderLabels(headers);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c)
                table->setItem(r, c, new QTableWidgetItem(rows[r][c]));
        }
        return table;
    }
    auto view = std::make_unique<QTableView>();
    auto* model = new QStandardItemModel(static_cast<int>(rows.size()), static_cast<int>(headers.size()), view.get());
    model->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            model->setItem(r, c, new QStandardItem(rows[r][c]));
    }
    if (kind == GridKind::StandardModel) {
        view->setModel(model);
    } else {
        // The proxy sits over the same kind of model as the other branch, so the view sees sorted
        // rows while the source model can keep its order.
        auto* proxy = new GridSortProxy(view.get());
        proxy->setSourceModel(model);
        view->setModel(proxy);
    }
    return view;
}

// Reads through the view's own model, so with a proxy the texts come in the order shown and not in
// the source's order.
QStringList column(const QTableView& grid, int c)
{
    QStringList texts;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        texts << grid.model()->index(r, c).data().toString();
    return texts;
}

QString headers(const QTableView& grid)
{
    QStringList texts;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        texts << grid.model()->headerData(c, Qt::Horizontal).toString();
    return texts.join(u'|');
}

// sectionViewportPosition() already takes the horizontal scroll into account, so the point is
// right in a scrolled grid too, provided the section's middle is in view. The click goes to the
// header's viewport, since that is the widget that receives a scroll area's mouse events.
void clickHeader(QTableView& grid, int c)
{
    QHeaderView* header = grid.horizontalHeader();
    const QPoint point(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
}

// Samples what is painted instead of asking the model for a background, so it does not matter how
// a kind of grid stores its colours. The point lies two pixels inside the corner of the cell in
// column 1, off the cell's border.
QColor cellColour(QTableView& grid, int row)
{
    const QRect cell = grid.visualRect(grid.model()->index(row, 1));
    return grid.viewport()->grab().toImage().pixelColor(cell.topLeft() + QPoint(2, 2));
}

QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

// delta is in eighths of a degree, so 120 is one notch of a common wheel and a negative value
// turns toward the user. sendEvent() delivers at once, so the caller can check the scroll position
// on the next line.
void turnWheel(QTableView& grid, int delta)
{
    const QPoint centre = grid.viewport()->rect().center();
    QWheelEvent event(centre, grid.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &event);
}

// Fifty rows are far more than the window can show, which leaves room to scroll.
std::unique_ptr<QTableWidget> longGrid()
{
    auto table = std::make_unique<QTableWidget>(50, 2);
    for (int r = 0; r < 50; ++r)
        table->setItem(r, 0, new QTableWidgetItem(QString::number(r)));
    table->resize(200, 150);
    return table;
}

} // namespace

// Lets a GridKind be stored in a QVariant, which the columns of a data-driven test need.
Q_DECLARE_METATYPE(GridKind)

class GridHelperTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerClicksSortAndMark_data();
    void headerClicksSortAndMark();
    void scrolledGridSortsTheColumnClicked();
    void sortMovesWholeRowsWithoutEdits();
    void stripesAndHighlight_data();
    void stripesAndHighlight();
    void exportsEveryCellHeaderFirst();
    void exportTypesNumbersAndDates_data();
    void exportTypesNumbersAndDates();
    void exportFailsSilently();
    void opensWorkbookWithTheDesktop();
    void wheelMovesOneRowOfTheFocusedGrid();
};

// clicks lists the header columns clicked in turn; ↓ marks ascending and ↑ descending. With {3, 3,
// 1} the date column goes ascending, then descending, then loses its mark as 名称 starts ascending.
// The expected name order 钢筋, 砂, 石子, 水泥 follows the pinyin (gang, sha, shi, shui); by code point
// it would run the other way.
void GridHelperTest::headerClicksSortAndMark_data()
{
    QTest::addColumn<GridKind>("kind");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("expectedHeaders");
    QTest::addColumn<QStringList>("expectedNames");

    const QList<QPair<QString, GridKind>> kinds{
        {"widget", GridKind::Widget}, {"standard model", GridKind::StandardModel}, {"proxy", GridKind::Proxy}};
    for (const auto& [kindName, kind] : kinds) {
        // newRow() returns a reference to data that cannot be copied, and a lambda with a deduced
        // return type would drop the reference. Handing back the address and dereferencing it at
        // the call avoids the copy.
        const auto row = [&](const char* name) { return &QTest::newRow(qPrintable(kindName + ": " + name)); };
        // Numbers by value, the empty cell first.
        *row("first click ascending") << kind << QList<int>{2} << "编号|名称|↓数量|日期"
                                      << QStringList{"砂", "钢筋", "水泥", "石子"};
        *row("second click descending") << kind << QList<int>{2, 2} << "编号|名称|↑数量|日期"
                                        << QStringList{"石子", "水泥", "钢筋", "砂"};
        *row("third click ascending") << kind << QList<int>{2, 2, 2} << "编号|名称|↓数量|日期"
                                      << QStringList{"砂", "钢筋", "水泥", "石子"};
        *row("another column takes the mark") << kind << QList<int>{2, 3} << "编号|名称|数量|↓日期"
                                              << QStringList{"砂", "钢筋", "水泥", "石子"};
        *row("a marked column then another") << kind << QList<int>{3, 3, 1} << "编号|↓名称|数量|日期"
                                             << QStringList{"钢筋", "砂", "石子", "水泥"};
        *row("dates descending") << kind << QList<int>{3, 3} << "编号|名称|数量|↑日期"
                                 << QStringList{"石子", "水泥", "钢筋", "砂"};
    }
}

void GridHelperTest::headerClicksSortAndMark()
{
    QFETCH(GridKind, kind);
    QFETCH(QList<int>, clicks);
    QFETCH(QString, expectedHeaders);
    QFETCH(QStringList, expectedNames);

    std::unique_ptr<QTableView> grid = makeGrid(kind);
    attachGridBehaviour(grid.get());
    attachGridBehaviour(grid.get());  // attaching twice must not sort twice
    grid->resize(600, 300);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    for (int c : clicks)
        clickHeader(*grid, c);

    QCOMPARE(headers(*grid), expectedHeaders);
    QCOMPARE(column(*grid, 1), expectedNames);
}

void GridHelperTest::scrolledGridSortsTheColumnClicked()
{
    QStringList names;
    QList<QStringList> rows{{}, {}, {}};
    // 7 leaves 1 when divided by 3, so the cell at row r and column c is (r + c) % 3. Each column
    // thus holds 0, 1 and 2 once: column 9 from the top as 0, 1, 2 and column 2 as 2, 0, 1.
    for (int c = 0; c < 12; ++c) {
        names << QStringLiteral("列%1").arg(c);
        for (int r = 0; r < 3; ++r)
            rows[r] << QString::number((r * 7 + c) % 3);
    }
    std::unique_ptr<QTableView> grid = makeGrid(GridKind::Widget, names, rows);
    attachGridBehaviour(grid.get());
    grid->resize(250, 200);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));

    grid->scrollTo(grid->model()->index(0, 9));
    // Without a real scroll offset the click would prove nothing about translating a viewport
    // position into a column.
    QVERIFY(grid->horizontalScrollBar()->value() > 0);
    clickHeader(*grid, 9);
    QVERIFY(grid->model()->headerData(9, Qt::Horizontal).toString().startsWith("↓"));
    QCOMPARE(column(*grid, 9), (QStringList{"0", "1", "2"}));

    grid->scrollTo(grid->model()->index(0, 2));
    clickHeader(*grid, 2);
    QStringList expected = names;
    expected[2] = "↓列2";
    QCOMPARE(headers(*grid), expected.join(u'|'));
}

void GridHelperTest::sortMovesWholeRowsWithoutEdits()
{
    std::unique_ptr<QTableView> view = makeGrid(GridKind::Widget);
    auto* table = static_cast<QTableWidget*>(view.get());
    // 砂 has the blank quantity, so sorting by column 2 takes this row from 2 to 0, and the 42 must
    // be found there. A sort that copied only the texts would leave it behind.
    table->item(2, 1)->setData(Qt::UserRole, 42);
    attachGridBehaviour(table);
    table->resize(600, 300);
    table->show();
    // The editor is looked up through QApplication::focusWidget(), which needs an active window
    // and not just an exposed one.
    QVERIFY(QTest::qWaitForWindowActive(table));

    // A cell being edited when the sort comes keeps its row. (A header click
    // takes the focus first; a sort called by the window does not.)
    table->editItem(table->item(0, 1));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText("水泥425");
    QSignalSpy edits(table, &QTableWidget::itemChanged);
    // The open editor belongs to row 0, 水泥. Its text has to be committed before the rows move,
    // because afterwards row 0 is 砂 and the new text would land on the wrong item.
    common::SortGridByHeaderClick(table, 2);

    QCOMPARE(edits.count(), 1);  // the editor's commit, not the sort
    QCOMPARE(column(*table, 1), (QStringList{"砂", "钢筋", "水泥425", "石子"}));
    QCOMPARE(column(*table, 2), (QStringList{"", "2", "10", "100"}));
    QCOMPARE(column(*table, 0), (QStringList{"3", "2", "1", "4"}));
    QCOMPARE(table->item(0, 1)->data(Qt::UserRole).toInt(), 42);  // the item itself moved
}

void GridHelperTest::stripesAndHighlight_data()
{
    QTest::addColumn<GridKind>("kind");
    QTest::newRow("widget") << GridKind::Widget;
    QTest::newRow("standard model") << GridKind::StandardModel;
}

void GridHelperTest::stripesAndHighlight()
{
    QFETCH(GridKind, kind);
    std::unique_ptr<QTableView> grid = makeGrid(kind);
    grid->resize(600, 300);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    const QColor white(Qt::white);
    const QColor red(255, 0, 0);

    StripeGridRows(grid.get());
    QCOMPARE(cellColour(*grid, 0), white);
    QCOMPARE(cellColour(*grid, 1), buttonFace());
    QCOMPARE(cellColour(*grid, 2), white);
    QCOMPARE(cellColour(*grid, 3), buttonFace());

    // Rows count from 0, so 3 is the last of the four and 4 is refused with false. Highlighting
    // row 2 afterwards does not clear row 3; both are found red below.
    QVERIFY(HighlightGridRow(3, grid.get()));
    QVERIFY(HighlightGridRow(2, grid.get()));
    QVERIFY(!HighlightGridRow(4, grid.get()));
    QCOMPARE(cellColour(*grid, 3), red);

    // Shading greys the second and fourth rows and leaves the others.
    ShadeEvenGridRows(grid.get());
    QCOMPARE(cellColour(*grid, 3), buttonFace());
    QCOMPARE(cellColour(*grid, 2), red);
    QCOMPARE(cellColour(*grid, 0), white);

    // Striping recolours every row.
    StripeGridRows(grid.get());
    QCOMPARE(cellColour(*grid, 2), white);
}

namespace {

// A date cell reads back as its serial.
QVariant serial(const QDate& day)
{
    // Counts days from 1899-12-30, so 2016-01-15 gives 42384. The result is a double because
    // numbers are read back from the sheet as doubles.
    return double(QDate(1899, 12, 30).daysTo(day));
}

} // namespace

void GridHelperTest::exportsEveryCellHeaderFirst()
{
    QTemporaryDir dir;
    std::unique_ptr<QTableView> grid = makeGrid(GridKind::Widget, kHeaders, kRows.mid(0, 3));
    attachGridBehaviour(grid.get());
    clickHeader(*grid, 1);   // sorted by name: the mark stays in the grid
    QCOMPARE(headers(*grid), QString("编号|↓名称|数量|日期"));
    const QString path = dir.filePath("list.xlsx");
    QVERIFY(ExportGridToExcel(grid.get(), path));

    const auto sheet = platform::xlsx::readSheet(path, "结果");
    QVERIFY(sheet);
    QCOMPARE(sheet->rows.size(), size_t(4));
    // The header row is written without the ↓ that the grid still shows on 名称.
    QCOMPARE(sheet->rows[0], (QVariantList{"编号", "名称", "数量", "日期"}));
    // In the grid's order (钢筋, 砂, 水泥); an empty cell stays empty.
    QCOMPARE(sheet->rows[1], (QVariantList{2.0, "钢筋", 2.0, serial(QDate(2016, 1, 15))}));
    QCOMPARE(sheet->rows[2], (QVariantList{3.0, "砂", QVariant(), serial(QDate(2015, 12, 31))}));
}

// shown is what the model holds, written is what the sheet must give back, in type as well as
// value.
void GridHelperTest::exportTypesNumbersAndDates_data()
{
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<QVariant>("written");

    QTest::newRow("whole number") << QVariant("120") << QVariant(120.0);
    QTest::newRow("negative decimal") << QVariant("-3.045") << QVariant(-3.045);
    QTest::newRow("under one") << QVariant("0.5") << QVariant(0.5);
    // The sum is 0.30000000000000004 in binary; the file gets the 0.3 that a user sees.
    QTest::newRow("typed double as shown") << QVariant(0.1 + 0.2) << QVariant(0.3);
    QTest::newRow("date") << QVariant("2016-02-29") << serial(QDate(2016, 2, 29));
    QTest::newRow("typed date") << QVariant(QDate(2016, 2, 1)) << serial(QDate(2016, 2, 1));
    // As a number this would come back as 12, so a leading zero keeps the cell text.
    QTest::newRow("code with a leading zero") << QVariant("0012") << QVariant("0012");
    // A double holds about 15 to 17 significant digits, so 19 digits stay exact only as text.
    QTest::newRow("account of 19 digits") << QVariant("6222021234567890123") << QVariant("6222021234567890123");
    QTest::newRow("no such day") << QVariant("2016-02-30") << QVariant("2016-02-30");
    QTest::newRow("number with a unit") << QVariant("12吨") << QVariant("12吨");
    QTest::newRow("document number") << QVariant("DR160201001") << QVariant("DR160201001");
}

void GridHelperTest::exportTypesNumbersAndDates()
{
    QFETCH(QVariant, shown);
    QFETCH(QVariant, written);
    QTemporaryDir dir;
    QTableView view;
    QStandardItemModel model(1, 1);
    model.setHorizontalHeaderLabels({"值"});
    model.setData(model.index(0, 0), shown);
    view.setModel(&model);
    const QString path = dir.filePath("cell.xlsx");
    QVERIFY(ExportGridToExcel(&view, path));
    const auto sheet = platform::xlsx::readSheet(path, "结果");
    QVERIFY(sheet);
    // QVariant compares numbers of different types by value, so equality alone would let an
    // integer pass for a double. Row 0 is the header, hence row 1 for the cell.
    QCOMPARE(sheet->rows.at(1).at(0).typeId(), written.typeId());
    QCOMPARE(sheet->rows.at(1).at(0), written);
}

void GridHelperTest::exportFailsSilently()
{
    QTemporaryDir dir;
    std::unique_ptr<QTableView> grid = makeGrid(GridKind::Widget);
    // QTemporaryDir creates only its own folder, so missing/ does not exist, and the export is
    // expected to fail instead of creating it.
    QVERIFY(!ExportGridToExcel(grid.get(), dir.filePath("missing/list.xlsx")));
    QVERIFY(!ExportGridToExcel(grid.get(), dir.path()));  // a folder, not a file
    QVERIFY(!ExportGridToExcel(nullptr, dir.filePath("list.xlsx")));
}

void GridHelperTest::opensWorkbookWithTheDesktop()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("backup-list.xlsx");
    ScriptedPrompter prompter;
    QVERIFY(!OpenWorkbookInExcel(path, prompter));  // not there: nothing opened, nothing said

    // The same path is tried again once the file exists, so its presence is the only difference
    // between the two calls.
    QVERIFY(platform::xlsx::writeWorkbook(path, "结果", {{"a"}}));
    prompter.expectOpenUrl("backup-list.xlsx");
    QVERIFY(OpenWorkbookInExcel(path, prompter));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void GridHelperTest::wheelMovesOneRowOfTheFocusedGrid()
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // The layout makes the grids children of window, yet the unique pointers still own them. They
    // are declared after window and so are destroyed first, and a dying child takes itself off its
    // parent's list, so nothing is deleted twice.
    std::unique_ptr<QTableWidget> first = longGrid();
    std::unique_ptr<QTableWidget> second = longGrid();
    layout->addWidget(first.get());
    layout->addWidget(second.get());
    attachGridBehaviour(first.get());
    attachGridBehaviour(second.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();

    turnWheel(*first, -120);  // toward the user: down one row
    // rowAt(0) is the row at the top edge of the viewport, so it tells how many rows the grid has
    // scrolled.
    QCOMPARE(first->rowAt(0), 1);
    turnWheel(*first, -360);  // one event of three notches
    QCOMPARE(first->rowAt(0), 4);
    turnWheel(*first, -60);  // half a notch waits for the other half
    QCOMPARE(first->rowAt(0), 4);
    turnWheel(*first, -60);
    QCOMPARE(first->rowAt(0), 5);
    // The grid stands at row 5: five notches bring it to row 0 and the sixth has nowhere to go.
    for (int i = 0; i < 6; ++i)
        turnWheel(*first, 120);
    QCOMPARE(first->rowAt(0), 0);  // already at the top: stays

    // The grid without the focus does not move; once it has it, it does.
    turnWheel(*second, -120);
    QCOMPARE(second->rowAt(0), 0);
    second->setFocus();
    turnWheel(*second, -120);
    QCOMPARE(second->rowAt(0), 1);
    // The focus is now on the second grid, so the first, which moved before, has to ignore the
    // wheel.
    turnWheel(*first, -120);
    QCOMPARE(first->rowAt(0), 0);
}

QUARROW_TEST(GridHelperTest)
#include "grid_helper_test.moc"
