/*
 * Lets the user look up a source document and copy single lines of it into a destination. prepare
 * presets the fields and loads the document numbers, query reads the chosen document into lines_,
 * showLines draws them, and a double click hands one over through copyLine. Grid row r always
 * stands for lines_[r], so lines_ and the grid have to change together. Failed reads are told to
 * the user and leave the dialog open.
 */
#include "ui/import_dialog.h"

#include "common/names.h"
#include "common/db_routines.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/text_checks.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace common {

namespace {

// A source that cannot be read; the driver's text went to the log.
const QString kSourceUnread = QStringLiteral("读取导入源单据失败：") + kReadFailed;

// Grid widths are given in twips; 15 twips make a pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;

// The captions, the widths below and the texts in showLines are matched by position; a column
// added or moved has to change in all three.
const QStringList kHeaders = {
    QStringLiteral("序号"), QStringLiteral("类别"), QStringLiteral("二级类别"),
    QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("单位"),
    QStringLiteral("预算数量"), QStringLiteral("单价"), QStringLiteral("金额")};
const int kWidths[] = {800, 1500, 1600, 2000, 2000, 1500, 1800, 1800, 1800};

QComboBox* combo(const QString& name, bool enabled)
{
    // Editable even where disabled: the opening window and the site picker
    // write texts that need not be in the list.
    QComboBox* box = makeComboBox(name);
    // Greying stops only the user: setEditText still works on a disabled box, which is how prepare
    // and pickSite fill it.
    box->setEnabled(enabled);
    box->setMinimumWidth(180);
    return box;
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

ImportDialog::ImportDialog(platform::Db& db, platform::Prompter& prompter, ImportMode mode,
                           ImportDestination& destination, SitePicker pickSite, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , mode_(mode)
    , destination_(destination)
    , pickSite_(std::move(pickSite))
    , store_(db)
{
    setObjectName(names::window::kImport);
    setWindowTitle(importCaption(mode));
    // Creates the boxes and the grid that the other methods use, so it has to run before any of
    // them.
    buildLayout();
}

void ImportDialog::buildLayout()
{
    auto* toolbar = new QToolBar;
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(toolbar->addAction(QStringLiteral("查询")), &QAction::triggered, this, &ImportDialog::query);
    connect(toolbar->addAction(QStringLiteral("重置")), &QAction::triggered, this, &ImportDialog::reset);
    connect(toolbar->addAction(QStringLiteral("退出")), &QAction::triggered, this, &QDialog::reject);

    site_ = combo(QStringLiteral("Cmb0"), false);
    number_ = combo(QStringLiteral("Cmb1"), true);
    category_ = combo(QStringLiteral("Cmb2"), false);
    auto* pick = new QToolButton;
    pick->setObjectName(QStringLiteral("Cmdgd"));
    pick->setText(QStringLiteral("…"));
    connect(pick, &QToolButton::clicked, this, &ImportDialog::pickSite);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("工地名称")), 0, 0);
    fields->addWidget(site_, 0, 1);
    fields->addWidget(pick, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("导入源单据编号")), 0, 3);
    fields->addWidget(number_, 0, 4);
    fields->addWidget(new QLabel(QStringLiteral("类别")), 0, 5);
    fields->addWidget(category_, 0, 6);

    grid_ = new QTableWidget(0, int(kHeaders.size()));
    grid_->setObjectName(QStringLiteral("MSF"));
    grid_->setHorizontalHeaderLabels(kHeaders);
    grid_->verticalHeader()->hide();
    // With editing off, a double click opens no cell editor and is free to mean copying the line.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Integer division drops the remainder: 800 twips become 53 pixels, 1500 become 100.
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnWidth(c, kWidths[c] / kTwipsPerPixel);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { copyLine(row); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addLayout(fields);
    layout->addWidget(grid_, 1);
    layout->addWidget(new QLabel(QStringLiteral("注意：1、导入源单据编号：是指你要导入数据来源的单据，如计划单、预算等")));
    layout->addWidget(new QLabel(QStringLiteral("2、操作方法：查询结果后，鼠标双击你要导入的材料即可")));
    resize(1000, 520);
}

// The category is written in one mode only, but its box is read back for the number search in
// every mode, so it has to be set before that search. If the search fails, the user is told and
// the number list stays empty.
void ImportDialog::prepare(const QString& site, const QString& category)
{
    site_->setEditText(site);
    if (mode_ == ImportMode::BudgetCategoryToPlan)
        category_->setEditText(category);
    number_->clear();
    if (!tryDb([&] { number_->addItems(store_.sourceNumbers(mode_, site, category_->currentText())); }))
        prompter_.tell(kSourceUnread, platform::MessageIcon::Warning);
    // Adding items to an empty combo box makes the first one current; clearing the text makes the
    // user choose a number, and query refuses a blank one.
    number_->setEditText(QString());
}

void ImportDialog::query()
{
    EnsureConnection(db_);
    if (common::isBlank(number_->currentText())) {
        prompter_.tell(QStringLiteral("请选择导入源单据编号！"));
        return;
    }
    // The grid is emptied first: after a failed read it must not offer the
    // lines of an earlier document as if they were this one's.
    lines_.clear();
    showLines();
    // The assignment happens only after sourceLines has returned, so a read that throws leaves
    // lines_ empty, in step with the emptied grid.
    const bool read = tryDb([&] {
        lines_ = store_.sourceLines(mode_, site_->currentText(), number_->currentText(), category_->currentText());
    });
    if (!read) {
        prompter_.tell(kSourceUnread, platform::MessageIcon::Warning);
        return;
    }
    showLines();
}

void ImportDialog::showLines()
{
    // Going through zero rows deletes the old cell items before the new rows are made.
    grid_->setRowCount(0);
    grid_->setRowCount(int(lines_.size()));
    for (int r = 0; r < int(lines_.size()); ++r) {
        const ImportLine& line = lines_[size_t(r)];
        // The first text is only a running number, one more than the row: row 0 shows 1. It is no
        // key of the line.
        const QString texts[] = {QString::number(r + 1), line.category, line.subCategory, line.name,
                                 line.spec, line.unit, line.quantity, line.unitPrice, line.amount};
        for (int c = 0; c < int(std::size(texts)); ++c)
            grid_->setItem(r, c, cell(texts[c]));
    }
}

// As lines_ is kept along with the grid, a double click after a reset still copies the line shown.
// The next query, however, reads the emptied boxes and asks for a number again.
void ImportDialog::reset()
{
    // The number list and the grid stay; only the texts go.
    site_->setEditText(QString());
    number_->setEditText(QString());
    category_->setEditText(QString());
}

void ImportDialog::pickSite()
{
    // The picker is optional, and calling an empty std::function would throw.
    if (!pickSite_)
        return;
    const QString site = pickSite_();
    // An empty answer keeps the site that was there.
    if (!site.isEmpty())
        site_->setEditText(site);
}

void ImportDialog::copyLine(int row)
{
    if (row < 0 || row >= int(lines_.size()))
        return;
    // The dialog stays open, so several lines can be taken one after another; a second double
    // click on the same row hands that line over again.
    destination_.appendLine(lines_[size_t(row)]);
}

} // namespace common
