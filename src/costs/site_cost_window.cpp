/*
 * Shows one row of cost figures per site of a chosen project, read from the store, and prints
 * them. A query passes three checks (project, method, dates), reads the sites and their figures
 * inside run(), and only then turns them into text rows below the two heading rows. Printing
 * collects its rows from the grid's own text, so it prints what the last query left there and
 * reads no figures again. The grid is thus the only place where results are kept between the two
 * commands.
 */
#include "costs/site_cost_window.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/prompter.h"
#include "ui/report_frame.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace costs {

namespace {

// mergeHeadings joins cells by comparing these texts, with their neighbours and with kSecondRow
// below, so changing a single string also changes the spans. Both arrays need kColumns entries in
// the same column order that siteRow fills.
const char* const kTopRow[] = {"序号",     "工地名称", "材料费",           "材料费",           "材料费",
                               "人工费",   "人工费",   "机械费",           "其它直接和间接费", "其它直接和间接费",
                               "成本总额", "预付款金额", "工程预算金额",   "工程毛利润",       "应付款金额",
                               "应收款金额"};
const char* const kSecondRow[] = {"序号",       "工地名称",   "大材支出",     "零星材料支出", "租赁支出",
                                  "分包商支出", "员工工资支出", "固定资产折旧", "运力支出",     "其它支出",
                                  "成本总额",   "预付款金额", "工程预算金额", "工程毛利润",   "应付款金额",
                                  "应收款金额"};
constexpr int kColumns = 16;
// Counts the heading rows too: a new grid has 2 of them and 48 empty lines.
constexpr int kFreshRows = 50;

// onTool compares the clicked caption with these by position, so reordering the list changes which
// command a button runs.
const QStringList kTools{QStringLiteral("查询"), QStringLiteral("清空"), QStringLiteral("打印"),
                         QStringLiteral("退出")};

QTableWidgetItem* headerItem(const char* text)
{
    auto* item = new QTableWidgetItem(QString::fromUtf8(text));
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// Equal neighbouring heading cells join: across each heading row, then down
// the two rows where a column's two headings are one.
void mergeHeadings(QTableWidget* grid)
{
    for (int row = 0; row < SiteCostWindow::kHeaderRows; ++row) {
        const char* const* texts = row == 0 ? kTopRow : kSecondRow;
        int first = 0;
        // Runs one step past the last column, so that a group reaching the right edge is closed
        // too. In kTopRow columns 2 to 4 are equal: at c = 5 the group is 3 wide, gets setSpan(0,
        // 2, 1, 3), and first moves on to 5.
        for (int c = 1; c <= kColumns; ++c) {
            if (c < kColumns && qstrcmp(texts[c], texts[first]) == 0)
                continue;
            if (c - first > 1)
                grid->setSpan(row, first, 1, c - first);
            first = c;
        }
    }
    // Columns 0, 1 and 10 to 15 have the same text in both rows and become one cell two rows high.
    // None of them lies in a sideways span, so the spans do not overlap.
    for (int c = 0; c < kColumns; ++c)
        if (qstrcmp(kTopRow[c], kSecondRow[c]) == 0)
            grid->setSpan(0, c, 2, 1);
}

} // namespace

SiteCostWindow::SiteCostWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                               QWidget* parent, common::PrinterProbe printerProbe)
    : CostWindow(kName, kCaption, db, prompter, session, std::move(printerProbe), parent)
{
    resize(1200, 700);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(common::makeToolbar(QStringLiteral("Toolbar1"), kTools, [this](const QString& c) { onTool(c); }));
    layout->addWidget(buildConditions());
    buildGrid();
    layout->addWidget(grid_, 1);
    QPushButton* notice =
        common::makeButton(QStringLiteral("Cmd"), QStringLiteral("       系统正在查询汇总数据，请稍后。。。。。。。。。"));
    notice->hide();
    showWhileRunning(notice);
    layout->addWidget(notice);
    layout->addWidget(new QLabel(QStringLiteral("注意：1、应付账款含供应商和分包商未付款")));
    layout->addWidget(new QLabel(QStringLiteral("2、应收账款含总包合同和收款中工程付款科目")));
    // The list stays empty when the read fails; the window still opens, and query() then stops at
    // its project check.
    QStringList projects;
    common::tryDb([&] { projects = store_.projects(); });
    common::replaceItems(project_, projects);
}

QWidget* SiteCostWindow::buildConditions()
{
    auto* panel = new QWidget;
    project_ = common::makeComboBox(QStringLiteral("cmbxm"));
    method_ = new QComboBox;
    method_->setObjectName(QStringLiteral("CmbFs"));
    method_->addItems({kByIssue, kByReceipt});
    // Without this Qt would select the first entry, and query() could no longer tell that no
    // method was chosen.
    method_->setCurrentIndex(-1);
    auto* grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(QStringLiteral("项目名称")), 0, 0);
    grid->addWidget(project_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("请选择材料统计方式：")), 1, 0);
    grid->addWidget(method_, 1, 1);
    const char* headings[] = {"工程开始日期", "工程竣工日期"};
    for (int i = 0; i < 4; ++i) {
        dates_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i + 1));
        QDateEdit* picker = common::makeDatePicker(QStringLiteral("DTP%1").arg(i + 1), dates_[i]);
        // Boxes 0 and 1 (start from, to) share column 2, boxes 2 and 3 (completion from, to)
        // column 5. For i = 3 this gives Txt4 in row 2, column 5.
        const int column = 2 + (i / 2) * 3;
        if (i % 2 == 0)
            grid->addWidget(new QLabel(QString::fromUtf8(headings[i / 2])), 0, column, 1, 3);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(i % 2 == 0 ? QStringLiteral("从") : QStringLiteral("到")));
        row->addWidget(dates_[i]);
        row->addWidget(picker);
        grid->addLayout(row, 1 + i % 2, column, 1, 3);
    }
    return panel;
}

void SiteCostWindow::buildGrid()
{
    grid_ = new QTableWidget(kFreshRows, kColumns);
    grid_->setObjectName(QStringLiteral("MSF"));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int twips[kColumns] = {600, 2000, 1300, 1300, 1300, 1300, 1300, 1300,
                                 1300, 1300, 1300, 1300, 1300, 1300, 1300, 1300};
    for (int c = 0; c < kColumns; ++c) {
        grid_->setItem(0, c, headerItem(kTopRow[c]));
        grid_->setItem(1, c, headerItem(kSecondRow[c]));
        // 15 twips make one pixel at 96 dpi; the division drops the remainder, so 600 gives 40 and
        // 1300 gives 86.
        grid_->setColumnWidth(c, twips[c] / 15);
    }
    mergeHeadings(grid_);
}

void SiteCostWindow::onTool(const QString& caption)
{
    if (caption == kTools[0]) {
        query();
    } else if (caption == kTools[1]) {
        // Only the dates are emptied; the project, the method and the rows shown stay.
        for (QLineEdit* box : dates_)
            box->clear();
    } else if (caption == kTools[2]) {
        print();
    } else {
        reject();
    }
}

// The date boxes in order; the first that is no date is said and takes
// the focus.
bool SiteCostWindow::readDates(SiteDates& dates)
{
    // Same order as dates_, from Txt1 to Txt4. When box 2 is refused, startFrom is already filled,
    // so the caller must drop the whole structure on false.
    QDate* targets[] = {&dates.startFrom, &dates.startTo, &dates.endFrom, &dates.endTo};
    for (int i = 0; i < 4; ++i) {
        const std::optional<QDate> day = common::optionalDate(dates_[i]->text());
        if (!day) {
            prompter_.tell(common::ReportFrame::kDateFormatMessage);
            dates_[i]->setFocus();
            return false;
        }
        *targets[i] = *day;
    }
    return true;
}

void SiteCostWindow::query()
{
    if (common::isBlank(project_->currentText())) {
        prompter_.tell(kChooseProject);
        return;
    }
    if (common::isBlank(method_->currentText())) {
        prompter_.tell(kChooseMethod);
        return;
    }
    SiteDates dates;
    if (!readDates(dates))
        return;
    // Up to here a refused query leaves the earlier result standing. From here the old rows are
    // gone, even if run() fails, so they cannot be taken for the answer to the new conditions.
    grid_->setRowCount(kHeaderRows);
    QStringList sites;
    std::vector<SiteFigures> figures;
    if (!run([&](const common::Progress& progress) {
            sites = store_.listedSites(project_->currentText(), dates);
            figures = store_.siteFigures(sites, progress);
        }))
        return;
    // Asked after run() has ended, so an empty project gets its message while a failed read
    // returns above without this one.
    if (sites.isEmpty()) {
        prompter_.tell(kNoSites);
        return;
    }
    // The method plays no part in the reading; it is applied only when siteRow makes the cells.
    const MaterialMethod method = methodOf(method_->currentText());
    // The running number comes from the row count before the row is added: 2 heading rows give 1
    // for the first site, 3 rows give 2 for the next.
    for (const SiteFigures& site : figures)
        appendRow(siteRow(grid_->rowCount() - 1, site, method));
}

void SiteCostWindow::appendRow(const QStringList& cells)
{
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    for (int c = 0; c < kColumns; ++c) {
        // value() gives an empty text for a missing cell, so a short list still fills all columns.
        auto* item = new QTableWidgetItem(cells.value(c));
        item->setTextAlignment(c < 2 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(row, c, item);
    }
}

// The data rows as the grid shows them now, in grid order; rows without a
// site (the fresh grid's empty lines) are no data.
bool SiteCostWindow::print()
{
    std::vector<QStringList> rows;
    for (int r = kHeaderRows; r < grid_->rowCount(); ++r) {
        QStringList cells;
        // The fresh grid's lines have no items at all, hence the null check.
        for (int c = 0; c < kColumns; ++c)
            cells << (grid_->item(r, c) ? grid_->item(r, c)->text() : QString());
        if (!cells.value(1).isEmpty())
            rows.push_back(cells);
    }
    return printWorkTable(
        [&] {
            store_.siteRowsIntoWorkTable(rows);
            return true;
        },
        QStringLiteral("GdCbMx"));
}

} // namespace costs
