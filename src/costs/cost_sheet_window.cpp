/*
 * Builds the cost sheet dialog and runs its statistics. Choosing a material method starts
 * runStatistics, which has the store check the scope and read the figures, formats them through
 * sheetTexts, fills the fifteen boxes and draws the chart. The boxes then hold the state: a budget
 * typed by hand updates the gross profit in eventFilter, and printing takes its texts from the
 * boxes instead of computing them again. Choosing another site clears the results and the method,
 * so the method has to be picked again before new figures appear.
 */
#include "costs/cost_sheet_window.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "costs/cost_chart_plot.h"
#include "platform/prompter.h"
#include "ui/figure_boxes.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace costs {

namespace {

// The row of nine cost columns, left to right: field, heading.
const std::pair<int, const char*> kCostColumns[] = {
    {1, "大材(主材)支出\n应付成本"},       {2, "零星材料(辅材)支出\n应付成本"},
    {3, "租赁材料和租赁设备支出\n应付成本合计"}, {14, "实际支出\n(不含现付)"},
    {6, "分包商支出\n已付分包合同款"},      {7, "员工工资支出\n实际支出"},
    {13, "固定资产折旧\n实际成本"},         {4, "运力支出\n应付合计"},
    {5, "其它支出\n实际支出"}};

// The group headings over the cost row: caption, first column, span.
const std::tuple<const char*, int, int> kGroups[] = {
    {"材料费", 1, 4}, {"人工费", 5, 2}, {"机械费", 7, 1}, {"其它直接和间接费", 8, 2}};

// The rows under the cost row: caption, field.
const std::pair<const char*, int> kTotals[] = {
    {"成本总合计", 8}, {"预付款金额：", 12}, {"工程预算金额", 9}, {"工程毛利润", 10}};

// onTool compares captions by index into this list, and its last branch takes whatever the first
// four do not match, so a reordering here changes what the buttons do.
const QStringList kTools{QStringLiteral("打印"), QStringLiteral("显示分析"), QStringLiteral("预算分析"),
                         QStringLiteral("批量统计"), QStringLiteral("退出")};

QLabel* centred(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    return label;
}

} // namespace

CostSheetWindow::CostSheetWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                 OpenWindow openWindow, QWidget* parent)
    : CostWindow(kName, kCaption, db, prompter, session, common::systemHasPrinter, parent)
    , openWindow_(std::move(openWindow))
{
    resize(1100, 680);
    QToolBar* toolbar = common::makeToolbar(QStringLiteral("Tobar"), kTools, [this](const QString& c) { onTool(c); });
    // Relies on the print caption being first in kTools.
    gatePrintOn(firstTool(toolbar));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(buildSheet(), 1);
    // Has to follow buildSheet, which creates scope_.
    scope_->fillProjects();
}

QWidget* CostSheetWindow::buildSheet()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("Picture1"));
    scope_ = new ScopeBoxes(store_, prompter_, *this);
    connect(scope_, &ScopeBoxes::siteChosen, this, &CostSheetWindow::clearAfterSiteChoice);
    method_ = scope_->method();
    // activated fires on a choice by the user, not on setCurrentIndex, so resetting the method in
    // code does not start a run.
    connect(method_, &QComboBox::activated, this, &CostSheetWindow::runStatistics);
    // The index of a box is its index in SheetTexts; runStatistics and shownTexts copy between the
    // two by that number.
    for (int i = 0; i < 15; ++i) {
        fields_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        fields_[i]->setAlignment(i == 0 ? Qt::AlignCenter : Qt::AlignRight);
    }
    // The budget is the one box watched: eventFilter screens its keys and recomputes the gross
    // profit when it loses the focus.
    fields_[9]->installEventFilter(this);
    date_ = common::makeDatePicker(QStringLiteral("DTP"));
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date_->setDate(db_.serverToday());
    fields_[11]->setText(session_.personName);
    QPushButton* notice = common::makeButton(QStringLiteral("Cmd"), QStringLiteral("       系统正在统计，请稍后。。。。。。。。。"));
    notice->hide();
    showWhileRunning(notice);

    auto* grid = new QGridLayout(sheet);
    auto* title = new QLabel(QStringLiteral("工地(项目)成本实时统计单"));
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 10);
    grid->addLayout(scope_->row(), 1, 0, 1, 10);
    grid->addWidget(fields_[0], 2, 0, 1, 10);
    grid->addWidget(centred(QStringLiteral("项  目\n统  计")), 3, 0, 2, 1);
    // The spans must cover the cost columns below exactly: 4 + 2 + 1 + 2 = 9, starting at column 1
    // because column 0 holds the row captions.
    for (const auto& [caption, first, span] : kGroups)
        grid->addWidget(centred(QString::fromUtf8(caption)), 3, first, 1, span);
    int column = 1;
    for (const auto& [field, heading] : kCostColumns) {
        grid->addWidget(centred(QString::fromUtf8(heading)), 4, column);
        grid->addWidget(fields_[field], 5, column++);
    }
    // The four totals take rows 6 to 9; row then runs on, so another total pushes the signature
    // and notes down by itself.
    int row = 6;
    for (const auto& [caption, field] : kTotals) {
        grid->addWidget(centred(QString::fromUtf8(caption)), row, 0);
        grid->addWidget(fields_[field], row++, 1, 1, 9);
    }
    auto* signature = new QHBoxLayout;
    signature->addWidget(new QLabel(QStringLiteral("制表人：")));
    signature->addWidget(fields_[11]);
    signature->addStretch();
    signature->addWidget(new QLabel(QStringLiteral("制表日期：")));
    signature->addWidget(date_);
    grid->addLayout(signature, row++, 0, 1, 10);
    grid->addWidget(new QLabel(QStringLiteral("注：1、工程决算金额请手工填写。")), row++, 0, 1, 10);
    auto* note = new QLabel(ScopeBoxes::kReceiptNote);
    note->setWordWrap(true);
    grid->addWidget(note, row++, 0, 1, 10);
    grid->addWidget(notice, row++, 0, 1, 10);

    chartPanel_ = new QFrame(sheet);
    chartPanel_->setObjectName(QStringLiteral("Pic"));
    chartPanel_->hide();
    auto* chartLayout = new QVBoxLayout(chartPanel_);
    chartView_ = CostChartPlot::create(QStringLiteral("工地（项目）成本分析"), chartPanel_);
    // Without the chart module a label takes the place of the view, so chartView_ is never null in
    // the code that follows.
    if (!chartView_)
        chartView_ = new QLabel(kNoChart);
    chartView_->setObjectName(QStringLiteral("MSChart1"));
    chartView_->setMinimumSize(560, 360);
    chartLayout->addWidget(chartView_, 1);
    QPushButton* close = common::makeButton(QStringLiteral("VsNetBut1"), QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, chartPanel_, &QWidget::hide);
    chartLayout->addWidget(close, 0, Qt::AlignRight);
    // The panel shares these cells with the headings and boxes and lies over them when shown,
    // which is why onTool raises it.
    grid->addWidget(chartPanel_, 3, 1, 6, 8);
    return sheet;
}

// Returning true swallows a refused key before it reaches the box. The focus event is passed on
// after the update, since the box needs it for its own handling.
bool CostSheetWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fields_[9] && event->type() == QEvent::KeyPress
        && common::refuseFigureKey(prompter_, *fields_[9], *static_cast<QKeyEvent*>(event), kMustBeNumber)) {
        return true;
    }
    if (watched == fields_[9] && event->type() == QEvent::FocusOut)
        fields_[10]->setText(grossProfit(fields_[9]->text(), fields_[8]->text()));
    return QDialog::eventFilter(watched, event);
}

void CostSheetWindow::onTool(const QString& caption)
{
    if (caption == kTools[0]) {
        // A budget still being edited may not have lost the focus yet, so the gross profit is
        // brought up to date before the boxes are read for printing.
        fields_[10]->setText(grossProfit(fields_[9]->text(), fields_[8]->text()));
        if (!print())
            common::tellReadFailure(prompter_, db_, kPrintFailed);
    } else if (caption == kTools[1]) {
        chartPanel_->show();
        chartPanel_->raise();
    } else if (caption == kTools[2]) {
        openWindow_(*this, names::window::kBudgetComparison);
    } else if (caption == kTools[3]) {
        openWindow_(*this, names::window::kSiteCostStatistics);
    } else {
        reject();
    }
}

// A new site empties the sheet but the income and depreciation, and asks
// for the method again. 制表人 is who draws the sheet up, whatever its site.
void CostSheetWindow::clearAfterSiteChoice()
{
    for (int i = 0; i <= 10; ++i)
        fields_[i]->clear();
    fields_[14]->clear();
    // No method is selected at -1, so even the method used last counts as a new choice and runs
    // the statistics for the new site.
    method_->setCurrentIndex(-1);
}

// Nothing is read until the scope is accepted; a refusal is told and the focus goes to the box it
// names.
void CostSheetWindow::runStatistics()
{
    const auto scoped = store_.scope(scope_->project()->currentText(), scope_->site()->currentText());
    if (const auto* refusal = std::get_if<common::Refusal>(&scoped)) {
        prompter_.tell(refusal->message);
        (refusal->field == QStringLiteral("site") ? scope_->site() : scope_->project())->setFocus();
        return;
    }
    const CostScope& scope = std::get<CostScope>(scoped);
    fields_[0]->setText(scope.name);
    CostItems items;
    double budget = 0;
    // The callback fills items and budget. When run reports failure, the method leaves before
    // formatting, so half-read figures never reach the boxes.
    if (!run(
            [&](const common::Progress& progress) {
                items = store_.items(scope, scope_->chosenMethod(), progress);
                budget = store_.sheetBudget(scope);
            },
            [this] { emptyFigures(); }))
        return;
    // The maker is taken from its own box, so filling all fifteen boxes keeps a name typed over
    // the default. A budget typed by hand, however, is replaced by the stored one.
    const SheetTexts texts = sheetTexts(scope.name, items, budget, fields_[11]->text());
    for (int i = 0; i < 15; ++i)
        fields_[i]->setText(texts[size_t(i)]);
    fillChart(texts);
}

// A figure that cannot be computed shows none: no total and no chart.
void CostSheetWindow::emptyFigures()
{
    // The scope name (0), the budget (9) and the maker (11) stay, as none of them is a computed
    // cost figure.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14})
        fields_[i]->clear();
}

void CostSheetWindow::fillChart(const SheetTexts& texts)
{
    const QList<ChartShare> shares = chartShares(texts);
    if (shares.isEmpty())
        return;
    // Labels and values are filled in step, because the chart pairs them by index. The labels are
    // a member so that chartLabels can return them after drawing.
    chartLabels_.clear();
    QList<double> values;
    for (const ChartShare& share : shares) {
        chartLabels_ << share.label;
        values << share.share;
    }
    CostChartPlot::draw(chartView_, texts[0] + QStringLiteral("成本分析"), chartLabels_, values);
}

// Reads the boxes rather than the last result, so the hand-typed budget and the gross profit that
// follows from it are what gets printed.
SheetTexts CostSheetWindow::shownTexts() const
{
    SheetTexts texts;
    for (int i = 0; i < 15; ++i)
        texts[size_t(i)] = fields_[i]->text();
    return texts;
}

// The callback writes the sheet into the user's work table, and itself returns false when a text
// is too long for its column.
bool CostSheetWindow::print()
{
    return printWorkTable([&] { return store_.sheetIntoWorkTable(shownTexts(), date_->date()); },
                          QStringLiteral("szph"));
}

} // namespace costs
