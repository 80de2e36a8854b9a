/*
 * Shows projects and the sites of one chosen project as two tick lists, and saves the ticks of
 * both. The constructor builds the widgets and reads the projects; the site list stays empty until
 * a click in the project list or grid, or a changed tick, calls showProjectSites. The tree widgets
 * hold the only copy of unsaved ticks, which the function ticks collects again on saving. Each
 * filling of a list therefore discards what was ticked in it.
 */
#include "masterdata/site_completion_window.h"

#include "ui/widgets.h"
#include "common/names.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/read_or.h"
#include "common/save_protocol.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace masterdata {

SiteCompletionWindow::SiteCompletionWindow(platform::Db& db, platform::Prompter& prompter,
                                           const common::Session& session, QWidget* parent)
    : QDialog(parent)
    , prompter_(prompter)
    , store_(db, session)
{
    setObjectName(names::window::kSiteCompletion);
    setWindowTitle(QStringLiteral("工地完结设置"));
    resize(595, 619);

    listXm_ = checkList(QStringLiteral("ListXm"), QStringLiteral("项目名称"));
    list_ = checkList(QStringLiteral("List"), QStringLiteral("工地名称"));
    // Column 1 holds the name in both tick lists and in the grid; it is the only link from a
    // clicked row back to its project.
    connect(listXm_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showProjectSites(platform::trimmedText(item->text(1))); });
    // itemChanged fires for changes made by code as well as by the user, which is why
    // fillCheckList has to silence the list while it fills it.
    connect(listXm_, &QTreeWidget::itemChanged, this, &SiteCompletionWindow::projectTicked);

    msf_ = new QTableWidget(0, 2);
    msf_->setObjectName(QStringLiteral("MSF"));
    msf_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("项目名称")});
    msf_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msf_->setSelectionBehavior(QAbstractItemView::SelectRows);
    msf_->verticalHeader()->hide();
    msf_->setColumnWidth(0, 40);
    msf_->setColumnWidth(1, 220);
    // cellClicked reports a cell even where no item was set, so the item is tested before its text
    // is read.
    connect(msf_, &QTableWidget::cellClicked, this, [this](int row) {
        if (QTableWidgetItem* item = msf_->item(row, 1))
            showProjectSites(platform::trimmedText(item->text()));
    });

    auto* captions = new QHBoxLayout;
    auto* projectsCaption = new QLabel(QStringLiteral("项目列表："));
    projectsCaption->setObjectName(QStringLiteral("Label20"));
    auto* sitesCaption = new QLabel(QStringLiteral("工地列表："));
    sitesCaption->setObjectName(QStringLiteral("Label21"));
    captions->addWidget(projectsCaption, 1);
    captions->addWidget(sitesCaption, 1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(listXm_);
    lists->addWidget(list_);

    auto* hint = new QLabel(QStringLiteral(
        "在□里打上√表示正在进行中的项目工地,没有打√则表示已经完结不会在系统中显示"));
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("Cmd0"));
    // Push buttons in a dialog are auto-default unless told otherwise; switching this off on both
    // keeps Enter in a list from saving or closing the window.
    ok->setAutoDefault(false);
    auto* quit = new QPushButton(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("Cmd1"));
    quit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &SiteCompletionWindow::saveCompletionFlags);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* bar = new QHBoxLayout;
    bar->addWidget(hint, 1);
    bar->addWidget(ok);
    bar->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(captions);
    layout->addLayout(lists, 1);
    layout->addLayout(bar);
    // The project grid lies below the bar: seen only in an enlarged window.
    layout->addWidget(msf_);
    msf_->setMaximumHeight(120);

    // The list and the grid show the same projects: read once.
    const bool loaded = common::tryDb([&] {
        // Both views are filled from one result, so their rows have the same order and numbering.
        // A failed read still lets the window open, with a warning and no projects.
        const std::vector<CompletionRow> projects = store_.projects();
        fillCheckList(listXm_, projects);
        loadProjectGrid(projects);
    });
    if (!loaded)
        prompter_.tell(QStringLiteral("读取项目列表失败：") + common::kReadFailed, platform::MessageIcon::Warning);
}

// The list is made without a parent; adding it to the window's layout gives it one, and with it an
// owner. Column 0 carries the tick box and the running number, column 1 the name.
QTreeWidget* SiteCompletionWindow::checkList(const QString& name, const QString& nameHeader)
{
    auto* list = new QTreeWidget;
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("序号"), nameHeader});
    list->setColumnWidth(0, 47);
    list->setColumnWidth(1, 247);
    return list;
}

void SiteCompletionWindow::fillCheckList(QTreeWidget* list, const std::vector<CompletionRow>& rows)
{
    // Setting flags and check states would emit itemChanged for each row, and projectTicked would
    // then query the sites once per project while the list is only half filled.
    const QSignalBlocker block(list);
    list->clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Passing the list as parent appends the item and hands over its ownership, so the clear
        // above deletes the items of the filling before. Numbers start at 1.
        auto* item = new QTreeWidgetItem(list, {QStringLiteral(" %1").arg(i + 1), rows[i].name});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, rows[i].inProgress ? Qt::Checked : Qt::Unchecked);
    }
}

// The inverse of fillCheckList: it reads the name from column 1 and the tick from column 0, for
// every row whether changed or not. A save therefore writes all rows shown.
std::vector<CompletionRow> SiteCompletionWindow::ticks(const QTreeWidget* list)
{
    std::vector<CompletionRow> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows.push_back({item->text(1), item->checkState(0) == Qt::Checked});
    }
    return rows;
}

// Lets a database error through, so the caller wraps it in tryDb. The rows are read before the
// list is cleared, and a failed read leaves the old list standing.
void SiteCompletionWindow::loadProjectList()
{
    fillCheckList(listXm_, store_.projects());
}

void SiteCompletionWindow::loadProjectGrid(const std::vector<CompletionRow>& projects)
{
    msf_->setRowCount(int(projects.size()));
    for (int r = 0; r < int(projects.size()); ++r) {
        // setItem takes ownership and deletes the item it replaces. It must come before the
        // alignment call, since item returns null for a cell that has none.
        msf_->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        msf_->item(r, 0)->setTextAlignment(Qt::AlignCenter);
        msf_->setItem(r, 1, new QTableWidgetItem(projects[size_t(r)].name));
    }
}

void SiteCompletionWindow::showProjectSites(const QString& projectName)
{
    if (!common::tryDb([&] { fillCheckList(list_, store_.sitesOfProject(projectName)); })) {
        // A failed query leaves the list untouched. Emptying it keeps the sites of the project
        // shown before from standing under the new choice and from being written by the next save.
        fillCheckList(list_, {});
        prompter_.tell(QStringLiteral("读取工地列表失败：") + common::kReadFailed, platform::MessageIcon::Warning);
    }
}

void SiteCompletionWindow::projectTicked(QTreeWidgetItem* item)
{
    // A tick in the project list chooses that project: its sites are read
    // afresh, and unsaved site ticks of the project shown before are dropped.
    listXm_->setCurrentItem(item);
    // Making an item current emits no itemClicked, so the sites have to be requested here.
    showProjectSites(platform::trimmedText(item->text(1)));
}

void SiteCompletionWindow::saveCompletionFlags()
{
    // The ticks are gathered when saveEntry runs the callback. The site list holds just the
    // project last shown, so sites of other projects are not written.
    const common::WriteOutcome outcome = common::writeOutcomeOf(common::saveEntry(
        *this, prompter_, [&] { return common::saveOutcomeOf(store_.save(ticks(list_), ticks(listXm_))); }));
    if (!outcome.ok) {
        // An earlier save asked after has told its own word.
        if (outcome.refusal.isEmpty())
            return;
        prompter_.tell(QStringLiteral("保存失败，所有标志保持原样：") + outcome.refusal.message,
                       platform::MessageIcon::Warning);
        return;
    }
    // The flags are already stored at this point; a failure here concerns only the rereading,
    // hence the different message.
    if (!common::tryDb([&] { loadProjectList(); }))
        prompter_.tell(QStringLiteral("读取项目列表失败：") + common::kReadFailed, platform::MessageIcon::Warning);
}

} // namespace masterdata
