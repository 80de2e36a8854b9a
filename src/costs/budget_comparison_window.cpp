/*
 * Shows one site's live cost beside its budget and prints the table. Choosing a site blanks the
 * figures and the method, and choosing a method then reads the budgets and cost items from the
 * store and works out the group and total figures. Both result sets live only as text in the
 * boxes, and printing reads them back from there, so the printout matches the screen. The table
 * builder has to run before anything else touches the scope boxes or the figures.
 */
#include "costs/budget_comparison_window.h"

#include "common/read_or.h"
#include "common/session.h"
#include "platform/prompter.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace costs {

namespace {

// The rows of the table: group label, item label, item field; a group
// label starts its group.
const std::tuple<const char*, const char*, int> kRows[] = {
    {"材料费", "大材支出", 1},          {"", "零星材料支出", 2}, {"", "租赁材料和租赁设备支出", 3},
    {"人工费", "分包商支出", 6},        {"", "员工工资支出", 7}, {"机械费", "固定资产折旧", 13},
    {"其它直接和间接费", "运力支出", 4}, {"", "其它支出", 5}};

QLabel* cell(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    return label;
}

// The box has no parent here; adding it to the grid layout hands it to the panel.
QLineEdit* figure(const QString& name)
{
    QLineEdit* box = common::makeTextBox(name);
    box->setAlignment(Qt::AlignRight);
    box->setFocusPolicy(Qt::ClickFocus);   // Tab passes the figures by
    return box;
}

} // namespace

BudgetComparisonWindow::BudgetComparisonWindow(platform::Db& db, platform::Prompter& prompter,
                                               const common::Session& session, QWidget* parent,
                                               common::PrinterProbe printerProbe)
    : CostWindow(kName, kCaption, db, prompter, session, std::move(printerProbe), parent)
{
    resize(960, 600);
    QToolBar* toolbar = common::makeToolbar(QStringLiteral("Tobar"), {QStringLiteral("打印"), QStringLiteral("退出")},
                                   [this](const QString& caption) {
                                       // Every caption other than 打印 closes the window, so a
                                       // further tool needs its own branch here.
                                       if (caption == QStringLiteral("打印"))
                                           print();
                                       else
                                           reject();
                                   });
    // The gate takes the toolbar's first tool, so 打印 must stay first in the caption list.
    gatePrintOn(firstTool(toolbar));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(buildTable(), 1);
    // Filling has to follow buildTable, which creates scope_.
    scope_->fillProjects();
}

QWidget* BudgetComparisonWindow::buildTable()
{
    auto* panel = new QWidget;
    scope_ = new ScopeBoxes(store_, prompter_, *this);
    connect(scope_, &ScopeBoxes::siteChosen, this, &BudgetComparisonWindow::clearFigures);
    method_ = scope_->method();
    // activated fires on a user's choice only, so the reset to -1 in clearFigures starts no
    // comparison, while picking the same method again recomputes.
    connect(method_, &QComboBox::activated, this, &BudgetComparisonWindow::compare);
    // These keys are the item fields in kRows plus 0, the heading box that shows the scope name. A
    // field added to kRows needs its key here, or the grid would be given a null box.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 13})
        items_.insert(i, figure(QStringLiteral("Txt%1").arg(i)));
    items_.value(0)->setAlignment(Qt::AlignCenter);
    for (int i = 0; i < 20; ++i)
        groups_[i] = figure(QStringLiteral("Txtys%1").arg(i));

    auto* grid = new QGridLayout(panel);
    auto* title = new QLabel(QStringLiteral("工地(项目)实时成本与预算对比"));
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 7);
    grid->addLayout(scope_->row(), 1, 0, 1, 7);
    grid->addWidget(items_.value(0), 2, 0, 1, 7);
    grid->addWidget(cell(QStringLiteral("项  目\n统  计")), 3, 0, 2, 2);
    grid->addWidget(cell(QStringLiteral("实际")), 3, 2, 1, 2);
    grid->addWidget(cell(QStringLiteral("分项")), 4, 2);
    grid->addWidget(cell(QStringLiteral("合计")), 4, 3);
    grid->addWidget(cell(QStringLiteral("预算")), 3, 4, 2, 1);
    grid->addWidget(cell(QStringLiteral("超预算金额")), 3, 5, 2, 1);
    grid->addWidget(cell(QStringLiteral("超预算率")), 3, 6, 2, 1);
    // Grid rows taken by each group, in kRows order. The sum must equal the number of kRows
    // entries, and each span its group's item count, or cells overlap.
    const int groupRows[] = {3, 2, 1, 2};
    int row = 5;
    int group = -1;
    for (const auto& [groupLabel, itemLabel, field] : kRows) {
        if (*groupLabel) {
            ++group;
            const int span = groupRows[group];
            grid->addWidget(cell(QString::fromUtf8(groupLabel)), row, 0, span, 1);
            // Group figures are stored column by column, four groups to a column: 合计 0-3, 预算 4-7,
            // 超预算金额 8-11, 超预算率 12-15. For 人工费, group 1, the boxes are 1, 5, 9 and 13, placed at
            // grid row 8 across two rows.
            for (int column = 0; column < 4; ++column)
                grid->addWidget(groups_[group + 4 * column], row, 3 + column, span, 1);
        }
        grid->addWidget(cell(QString::fromUtf8(itemLabel)), row, 1);
        grid->addWidget(items_.value(field), row++, 2);
    }
    grid->addWidget(cell(QStringLiteral("总计")), row, 0, 1, 3);
    // The last four boxes, 16 to 19, hold the totals of the same four columns.
    for (int column = 0; column < 4; ++column)
        grid->addWidget(groups_[16 + column], row, 3 + column);
    grid->addWidget(new QLabel(QStringLiteral("注：1、实际成本都是实时的")), ++row, 0, 1, 7);
    auto* note = new QLabel(ScopeBoxes::kReceiptNote);
    note->setWordWrap(true);
    grid->addWidget(note, ++row, 0, 1, 7);
    return panel;
}

// Unlike emptyFigures, this also blanks the scope name in box 0 and unsets the method, so figures
// of the former site cannot stand beside the new one.
void BudgetComparisonWindow::clearFigures()
{
    for (QLineEdit* box : std::as_const(items_))
        box->clear();
    for (QLineEdit* box : groups_)
        box->clear();
    method_->setCurrentIndex(-1);
}

void BudgetComparisonWindow::compare()
{
    for (QLineEdit* box : groups_)
        box->setText(QStringLiteral("0"));
    const auto scoped = store_.scope(scope_->project()->currentText(), scope_->site()->currentText());
    if (const auto* refusal = std::get_if<common::Refusal>(&scoped)) {
        prompter_.tell(refusal->message);
        return;
    }
    const CostScope& scope = std::get<CostScope>(scoped);
    items_.value(0)->setText(scope.name);
    CostItems items;
    GroupBudgets budgets{};
    // When run returns false, the boxes are left as they are and no partly loaded result reaches
    // them.
    if (!run(
            [&](const common::Progress& progress) {
                budgets = store_.groupBudgets(scope);
                items = store_.items(scope, scope_->chosenMethod(), progress);
            },
            [this] { emptyFigures(); }))
        return;
    const QHash<int, QString> texts = itemTexts(items);
    // Each key from itemTexts must have a box made in buildTable, since value() gives null for an
    // unknown key.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        items_.value(it.key())->setText(it.value());
    // The comparison is worked out from the item texts, not the raw items, and its result order
    // must match the box numbering set in buildTable.
    const std::array<QString, 20> groups = budgetComparison(texts, budgets);
    for (int i = 0; i < 20; ++i)
        groups_[i]->setText(groups[size_t(i)]);
}

// A figure that cannot be computed shows no figure and no total.
void BudgetComparisonWindow::emptyFigures()
{
    // Box 0 is left out, so the scope name stays visible above the emptied table.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 13})
        items_.value(i)->clear();
    for (QLineEdit* box : groups_)
        box->clear();
}

void BudgetComparisonWindow::print()
{
    QHash<int, QString> items;
    for (auto it = items_.cbegin(); it != items_.cend(); ++it)
        items.insert(it.key(), it.value()->text());
    std::array<QString, 20> groups;
    for (int i = 0; i < 20; ++i)
        groups[size_t(i)] = groups_[i]->text();
    // The callback holds items and groups by reference, so it must run before print returns. Item
    // 0, the scope name, is also passed on its own.
    printWorkTable([&] { return store_.comparisonIntoWorkTable(items, groups, items.value(0), session_.personName); },
                   QStringLiteral("ysfx"));
}

} // namespace costs
