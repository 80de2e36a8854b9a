/*
 * Shows the stock query as a dialog: six filter boxes, a result grid with a total, and a toolbar
 * whose captions select the action. Entering a box reloads its list from the store class, using
 * what the boxes it depends on hold at that moment. A query goes from the boxes through filters()
 * to the store class and back into the grid. Export, print and detail then work on the grid, not
 * on a kept result, so the column order is shared by all of them. The ledger and both pickers are
 * callbacks from the opener and may be unset.
 */
#include "masterdata/stock_query_window.h"

#include "common/read_or.h"
#include "ui/window_registry.h"
#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "common/number_format.h"
#include "common/session.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/text_checks.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace masterdata {

namespace {

// The order is relied on by position elsewhere: RunStockQuery() fills the cells in it,
// showDetail() reads columns 2, 3, 4 and 7, and fillPrintTable() picks its values by the same
// indices.
const QStringList kHeaders = {QStringLiteral("序号"),     QStringLiteral("编号"),     QStringLiteral("材料类别"),
                              QStringLiteral("材料名称"), QStringLiteral("材料规格"), QStringLiteral("库存数量"),
                              QStringLiteral("单位"),     QStringLiteral("所属库房"), QStringLiteral("单位平均价格"),
                              QStringLiteral("库存金额")};
// One entry per header, since ResetStockGrid() runs its index over kHeaders. Each is divided by 15
// to get pixels.
const int kWidths[] = {900, 900, 2400, 2000, 2500, 2000, 1300, 1600, 1700, 1700};

QString appTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// The scroll bar's width is included even while none is visible, so its appearance does not cover
// part of the last column.
int columnsWidth(const QTableWidget& grid)
{
    int width = 2 * grid.frameWidth() + grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    for (int c = 0; c < grid.columnCount(); ++c)
        width += grid.columnWidth(c);
    return width;
}

// A value wider than its column widens the column.
void widenColumnsToContents(QTableWidget& grid)
{
    const QAbstractItemView& view = grid;   // the table's own override is protected
    // Taking the larger of the two means a column never shrinks here; ResetStockGrid() is what
    // brings it back to its base width.
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.setColumnWidth(c, std::max(grid.columnWidth(c), view.sizeHintForColumn(c)));
}

} // namespace

StockQueryWindow::StockQueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                   StockQueryLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("原材料查询"));
    resize(1100, 650);

    // The caption is also the key that command() compares, so a changed caption must be changed
    // there too.
    auto* toolbar = common::makeToolbar(QStringLiteral("Toolbar1"), {"查询", "清空", "数据导出", "明细", "打印", "退出"},
                                      [this](const QString& caption) { command(caption); });

    // The box numbers do not follow the form: 0 is the category, 3 the sub-class, 1 the name, 2
    // the spec, 4 the store and 5 the stock state. Only 0 and 5 have fixed lists; the others are
    // filled when the user enters them.
    cmb_[0] = filterBox(0, {QStringLiteral("大材"), QStringLiteral("零星材料"), QStringLiteral("租赁材料")});
    for (int i : {1, 2, 3, 4})
        cmb_[i] = filterBox(i);
    cmb_[5] = filterBox(5, {StockQueryStore::kInStock, StockQueryStore::kOutOfStock});
    auto* materialButton = new QPushButton(QStringLiteral("…"));
    materialButton->setObjectName(QStringLiteral("CmdLoad"));
    // Push buttons in a dialog are auto-default, so without this Enter in a filter box could click
    // the button.
    materialButton->setAutoDefault(false);
    connect(materialButton, &QPushButton::clicked, this, &StockQueryWindow::pickMaterial);
    auto* storeButton = new QPushButton(QStringLiteral("…"));
    storeButton->setObjectName(QStringLiteral("cmdgd"));
    storeButton->setAutoDefault(false);
    connect(storeButton, &QPushButton::clicked, this, &StockQueryWindow::pickStore);

    grid_ = new QTableWidget(0, int(kHeaders.size()));
    grid_->setObjectName(QStringLiteral("MSF"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    common::attachGridBehaviour(grid_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick) |
                                           common::GridBehaviour::WheelByRow);
    total_ = new QLineEdit;
    total_->setObjectName(QStringLiteral("Txt"));
    total_->setReadOnly(true);

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture2"));
    auto* filters = new QGridLayout;
    const auto caption = [](const QString& text) { return new QLabel(text); };
    filters->addWidget(caption(QStringLiteral("材料类别")), 0, 0);
    filters->addWidget(cmb_[0], 0, 1);
    filters->addWidget(caption(QStringLiteral("二级类别")), 0, 2);
    filters->addWidget(cmb_[3], 0, 3);
    filters->addWidget(caption(QStringLiteral("材料名称")), 0, 4);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(cmb_[1], 1);
    nameRow->addWidget(materialButton);
    filters->addLayout(nameRow, 0, 5);
    filters->addWidget(caption(QStringLiteral("规格型号")), 0, 6);
    filters->addWidget(cmb_[2], 0, 7);
    filters->addWidget(caption(QStringLiteral("库房")), 1, 0);
    auto* storeRow = new QHBoxLayout;
    storeRow->addWidget(cmb_[4], 1);
    storeRow->addWidget(storeButton);
    filters->addLayout(storeRow, 1, 1);
    filters->addWidget(caption(QStringLiteral("库存项")), 1, 2);
    filters->addWidget(cmb_[5], 1, 3);
    auto* bottom = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral(
        "如果要查看某一物资的进出明细，请在查询结果栏选种要查看的物资，然后点击主菜单上的明细安纽"));
    hint->setObjectName(QStringLiteral("Label2"));
    bottom->addWidget(hint, 1);
    bottom->addWidget(caption(QStringLiteral("查询金额合计：")));
    bottom->addWidget(total_);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(filters);
    panelLayout->addWidget(grid_);
    panelLayout->addLayout(bottom);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(panel);

    // Must come before columnsWidth(), which adds up the widths set here. They come to 1130
    // pixels, already more than the 1100 asked of resize(), so the minimum width decides.
    ResetStockGrid();
    // Every column whole beside the scroll bar: the window is as wide as the
    // columns need.
    grid_->setMinimumWidth(columnsWidth(*grid_));
    // A combo box given items selects its first one, so without this the window would open with 大材
    // and the in-stock state already chosen.
    ClearStockFilters();
    common::installEnterWalk(this);
}

// The box takes free text, and NoInsert keeps that text from being added to the list on Enter. The
// event filter is what makes enteredFilter() run for it.
QComboBox* StockQueryWindow::filterBox(int index, const QStringList& items)
{
    auto* box = new QComboBox;
    box->setObjectName(QStringLiteral("Cmb%1").arg(index));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->installEventFilter(this);
    return box;
}

// Runs at every change of size, so the window is centred again after the user resizes it.
void StockQueryWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

// The focus event is only observed and then handed on, so the box still receives it.
bool StockQueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (common::isUsersFocusMove(*event)) {
            for (int i = 0; i < 6; ++i)
                if (watched == cmb_[i])
                    enteredFilter(i);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reloads the list of the box just entered. Sub-classes depend on the category, names on category
// and sub-class, specs on category, name and sub-class; reading on entry picks up whatever was
// changed in those boxes since the last visit. Boxes 0 and 5 fall to the default and keep their
// fixed lists.
void StockQueryWindow::enteredFilter(int index)
{
    const QString category = cmb_[0]->currentText();
    // A list that cannot be read stays empty.
    common::tryDb([&] {
        switch (index) {
        case 3:
            if (category.isEmpty()) {
                prompter_.tell(kChooseCategory);
                cmb_[0]->setFocus(Qt::OtherFocusReason);
                return;
            }
            common::replaceItems(cmb_[3], store_.subclasses(category));
            break;
        case 1:
            // Emptied before the check, so names of an earlier category do not linger when the
            // category is missing or the read fails. The spec list below is handled the same way.
            common::replaceItems(cmb_[1], {});
            if (category.isEmpty()) {
                prompter_.tell(kChooseCategory);
                cmb_[0]->setFocus(Qt::OtherFocusReason);
                return;
            }
            common::replaceItems(cmb_[1], store_.names(category, cmb_[3]->currentText()));
            break;
        case 2: {
            const QString name = cmb_[1]->currentText();
            common::replaceItems(cmb_[2], {});
            if (name.isEmpty() || category.isEmpty()) {
                prompter_.tell(kChooseCategoryAndName);
                return;
            }
            common::replaceItems(cmb_[2], store_.specs(category, name, cmb_[3]->currentText()));
            break;
        }
        case 4:
            common::replaceItems(cmb_[4], store_.storeNames());
            break;
        default:
            break;
        }
    });
}

StockQueryFilters StockQueryWindow::filters() const
{
    // The values are matched to StockQueryFilters by position, which is why box 3, the sub-class,
    // comes second.
    return {cmb_[0]->currentText(), cmb_[3]->currentText(), cmb_[1]->currentText(),
            cmb_[2]->currentText(), cmb_[4]->currentText(), cmb_[5]->currentText()};
}

void StockQueryWindow::command(const QString& caption)
{
    if (caption == QStringLiteral("查询")) {
        // The old rows go first, so a failed query leaves an empty grid and not the previous
        // answer under new filters.
        ResetStockGrid();
        // The boxes are cleared only after a successful query; after a failure the user's entries
        // stay for another try.
        if (RunStockQuery())
            ClearStockFilters();
    } else if (caption == QStringLiteral("清空")) {
        ClearStockFilters();
        ResetStockGrid();
    } else if (caption == QStringLiteral("数据导出")) {
        ExportStockGrid();
    } else if (caption == QStringLiteral("明细")) {
        showDetail();
    } else if (caption == QStringLiteral("打印")) {
        if (grid_->rowCount() > 0)
            PrintStockList();
        else
            prompter_.tell(kNothingToPrint);
    } else if (caption == QStringLiteral("退出")) {
        reject();
    }
}

void StockQueryWindow::ClearStockFilters()
{
    // Clears only the text and leaves the lists in place. That is enough, because filters() reads
    // currentText(), which in an editable box is the edit text.
    for (QComboBox* box : cmb_)
        box->setEditText(QString());
}

void StockQueryWindow::ResetStockGrid()
{
    grid_->clearContents();
    grid_->setRowCount(0);
    grid_->setHorizontalHeaderLabels(kHeaders);
    // Undoes the widening done for an earlier result. The division is integral: 900 becomes 60,
    // 2500 becomes 166.
    for (int c = 0; c < int(kHeaders.size()); ++c)
        grid_->setColumnWidth(c, kWidths[c] / 15);
}

// Returns false only when the read failed, after telling the user; a query that finds nothing is a
// success with no rows and a total of 0. The grid is not touched until the whole result has been
// read.
bool StockQueryWindow::RunStockQuery()
{
    StockQueryResult result;
    if (!common::tryDb([&] { result = store_.query(filters()); })) {
        common::tellReadFailure(prompter_, db_, kQueryFailed);
        return false;
    }
    // With sorting on, setting a cell in the sorted column could move the row at once, and the
    // rest of its cells would land in another row.
    grid_->setSortingEnabled(false);
    grid_->setRowCount(int(result.lines.size()));
    int row = 0;
    for (const StockQueryLine& line : result.lines) {
        // The running number is made here from 1 and is not part of StockQueryLine; the nine
        // fields after it complete the ten columns of kHeaders.
        const QStringList cells{QString::number(row + 1), line.number,    line.category,
                                line.name,                line.spec,      line.quantity,
                                line.unit,                line.storeName, line.price,
                                line.value};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(row, c, item);
        }
        ++row;
    }
    widenColumnsToContents(*grid_);
    // Shows the sum the store class made from the unrounded amounts, not one of the cell texts.
    total_->setText(common::plainNumber(result.total));
    return true;
}

// An empty path ends the export without a message; otherwise the user is told of success or
// failure.
void StockQueryWindow::ExportStockGrid()
{
    const QString path = common::ChooseExportFile(prompter_, QStringLiteral("保存文件的路径及文件名..."));
    if (path.isEmpty())
        return;
    prompter_.tell(common::ExportGridToExcel(grid_, path) ? kExported : kExportFailed);
}

// Prints in two steps: the grid's rows are written to the user's work table, then the report is
// run on that table. Both steps must name the same table.
void StockQueryWindow::PrintStockList()
{
    const std::vector<QStringList> rows = common::shownRows(*grid_);
    // When the table cannot be filled, the report is not started, so it never prints from a table
    // left incomplete.
    if (!common::tryDb([&] { store_.fillPrintTable(session_.userTempTable(), rows); }))
        return;
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = StockQueryStore::kReportFile;
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

void StockQueryWindow::showDetail()
{
    // Is -1 while no cell is current, as after a reset of the grid.
    const int row = grid_->currentRow();
    if (row < 0) {
        prompter_.tell(kChooseLine);
        return;
    }
    // Calling an empty std::function throws, so an unset link is answered with a message. Both
    // pickers do the same.
    if (!links_.showLedger) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    const auto cell = [&](int c) { return grid_->item(row, c) ? grid_->item(row, c)->text() : QString(); };
    // Passes category, name, spec and store name as shown in the row; the material's number in
    // column 1 is not handed over.
    links_.showLedger(*this, cell(2), cell(3), cell(4), cell(7));
}

void StockQueryWindow::pickStore()
{
    if (!links_.pickStore) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickStore(*this);
}

void StockQueryWindow::pickMaterial()
{
    // Blanks count as no category here, whereas enteredFilter() tests only for an empty text. The
    // check comes before the one for the link, so a missing category is reported first.
    if (common::isBlank(cmb_[0]->currentText())) {
        prompter_.inform(appTitle(), QStringLiteral("请选择材料类别！"));
        cmb_[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!links_.pickMaterial) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterial(*this);
}

} // namespace masterdata
