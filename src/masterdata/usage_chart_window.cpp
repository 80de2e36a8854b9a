/*
 * Lets the user choose a site, stages and materials, and shows the computed usage as a grid and a
 * chart. The choices feed one another: the site decides the stage list, the category button
 * decides the material list, and the confirm button hands the selections to UsageChart::build. The
 * resulting table goes to showTable first and drawChart second. Database reads run inside
 * common::tryDb, so a failed read leaves a list unfilled or ends the build with a message.
 */
#include "masterdata/usage_chart_window.h"

#include "common/read_or.h"
#include "masterdata/usage_chart_plot.h"
#include "platform/prompter.h"
#include "ui/grid_helper.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace masterdata {

namespace {

// Indexed by the number of the radio button: options_[i], fillMaterials(i) and category() rely on
// this same order.
const char* const kCategories[] = {"大材", "租赁材料", "零星材料"};

// Walks the list from top to bottom, so the result follows the list and not the order of clicking.
// This sets the order of rows and columns in the built table.
QStringList selectedTexts(const QListWidget& list)
{
    QStringList chosen;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected())
            chosen << list.item(i)->text();
    return chosen;
}

} // namespace

UsageChartWindow::UsageChartWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                   QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), chart_(db, session)
{
    setObjectName(kName);
    setWindowTitle(kName);
    resize(1100, 700);

    site_ = common::makeComboBox(QStringLiteral("Cmbgd"));
    site_->installEventFilter(this);
    // A site picked from the list or typed and confirmed lists its stages.
    connect(site_, &QComboBox::textActivated, this, [this] { fillStages(); });
    // editingFinished also comes when the box loses the focus, so one choice can call fillStages
    // twice; the check on stagesSite_ there absorbs the repeat.
    connect(site_->lineEdit(), &QLineEdit::editingFinished, this, [this] { fillStages(); });
    stages_ = new QListWidget;
    stages_->setObjectName(QStringLiteral("List2"));
    stages_->setSelectionMode(QAbstractItemView::MultiSelection);
    materials_ = new QListWidget;
    materials_->setObjectName(QStringLiteral("List1"));
    materials_->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* categories = new QGroupBox(QStringLiteral("材料选择"));
    auto* categoryLayout = new QVBoxLayout(categories);
    for (int i = 0; i < 3; ++i) {
        options_[i] = new QRadioButton(QString::fromUtf8(kCategories[i]));
        options_[i]->setObjectName(QStringLiteral("Op%1").arg(i));
        connect(options_[i], &QRadioButton::clicked, this, [this, i] { fillMaterials(i); });
        categoryLayout->addWidget(options_[i]);
    }
    categoryLayout->addWidget(materials_);
    QPushButton* ok = common::makeButton(QStringLiteral("Command1"), QStringLiteral("确定"));
    connect(ok, &QPushButton::clicked, this, &UsageChartWindow::build);

    grid_ = new QTableWidget(0, 1);
    grid_->setObjectName(QStringLiteral("MSH"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    common::attachGridBehaviour(grid_, common::GridBehaviour::WheelByRow);

    // Null means the chart module did not load. The label then takes the view's place in the
    // layout, and later drawing calls do nothing because UsageChartPlot::available() stays false,
    // so the label is never treated as a chart view.
    chartView_ = UsageChartPlot::create(kName, this);
    if (!chartView_)
        chartView_ = new QLabel(kNoChart);
    chartView_->setObjectName(QStringLiteral("MSChart1"));
    chartView_->setMinimumHeight(300);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("请选择工地名称")));
    left->addWidget(site_);
    left->addWidget(new QLabel(QStringLiteral("分部工程或进度选择")));
    left->addWidget(stages_, 1);
    left->addWidget(categories, 1);
    left->addWidget(ok);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("对照表")));
    right->addWidget(grid_, 1);
    right->addWidget(chartView_, 2);
    right->addWidget(new QLabel(QStringLiteral(
        "注：该直观图针对出库,将统计出指定层的实际使用量（直进直出+出库-退库），一次最多统计100种材料")));
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    fillSites();
}

// The site's box loses the focus while the dialog takes its children down:
// the stages must not be looked for then.
UsageChartWindow::~UsageChartWindow()
{
    site_->lineEdit()->disconnect(this);
}

void UsageChartWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

bool UsageChartWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == site_ && event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event))
        fillSites();
    return QDialog::eventFilter(watched, event);
}

// At open and whenever the user enters the list: the site list may hold the
// focus from the start, and a click on its arrow then enters nothing.
void UsageChartWindow::fillSites()
{
    QStringList sites;
    // The items are replaced after a successful read only; a failure keeps the sites already
    // listed.
    if (common::tryDb([&] { sites = chart_.sites(); }))
        common::replaceItems(site_, sites);
}

void UsageChartWindow::fillStages()
{
    // Without this return, leaving the box after picking a site would clear the stages the user
    // has just selected. stagesSite_ starts empty, so leaving an untouched empty box reads nothing
    // either.
    if (site_->currentText() == stagesSite_)
        return;
    stagesSite_ = site_->currentText();
    stages_->clear();
    QStringList stages;
    if (common::tryDb([&] { stages = chart_.stages(site_->currentText()); }))
        stages_->addItems(stages);
}

void UsageChartWindow::fillMaterials(int option)
{
    // clicked also fires for a button that is already checked, so pressing the same category again
    // reads its names anew and drops the selection.
    materials_->clear();
    QStringList names;
    if (common::tryDb([&] { names = chart_.materials(QString::fromUtf8(kCategories[option])); }))
        materials_->addItems(names);
}

QString UsageChartWindow::category() const
{
    for (int i = 0; i < 3; ++i)
        if (options_[i]->isChecked())
            return QString::fromUtf8(kCategories[i]);
    // No category is chosen yet: the caller gets an empty string.
    return {};
}

void UsageChartWindow::build()
{
    // A stage is required before anything is read. An empty material selection is not refused here
    // and goes on to UsageChart::build.
    const QStringList stages = selectedTexts(*stages_);
    if (stages.isEmpty()) {
        prompter_.tell(kChooseStage);
        return;
    }
    std::optional<UsageTable> table;
    // Two outcomes without a table are kept apart: a failed statement makes tryDb return false and
    // is reported, while too many choices leave `table` empty.
    if (!common::tryDb([&] { table = chart_.build(site_->currentText(), category(), stages, selectedTexts(*materials_)); })) {
        common::tellReadFailure(prompter_, db_, kBuildFailed);
        return;
    }
    // More stages or materials than one build takes end it quietly.
    if (!table)
        return;
    showTable(*table);
    drawChart(*table);
}

void UsageChartWindow::showTable(const UsageTable& table)
{
    // clear() removes items and headers but keeps the grid's size, so both counts are set
    // afterwards. The column count must precede the labels, because labels beyond the existing
    // columns are ignored. Two materials give three columns: the stage name and one per material.
    grid_->clear();
    grid_->setColumnCount(int(table.materials.size()) + 1);
    grid_->setHorizontalHeaderLabels(QStringList{QStringLiteral("进度名称")} + table.materials);
    grid_->setRowCount(int(table.stages.size()));
    for (int s = 0; s < table.stages.size(); ++s) {
        QStringList cells{table.stages[s]};
        // values[s] belongs to stages[s] and holds its numbers in the order of `materials`, so
        // appending them after the stage name lines them up with the headers.
        for (qint64 value : table.values[size_t(s)])
            cells << QString::number(value);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(s, c, item);
        }
    }
    // Every column gets the same width, 1500 / 15 = 100 pixels.
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnWidth(c, 1500 / 15);
    common::StripeGridRows(grid_);
}

void UsageChartWindow::drawChart(const UsageTable& table)
{
    UsageChartPlot::draw(chartView_, table);
}

} // namespace masterdata
