/*
 * Runs a modal list for one mode: the mode is looked up once as a spec, and that spec decides the
 * columns, the wording, whether records can be added and what goes back. Opening and adding read
 * the whole list, a keyword reads a narrowed one, and both end in the same row display. Confirming
 * leads the selected row back through the sort proxy to the model, writes its values into the
 * caller's controls where the spec names some, then stores the result and closes. A mode without a
 * spec leaves an empty list that cannot be confirmed.
 */
#include "dialogs/pick_list_dialog.h"

#include "common/permissions.h"
#include "ui/window_registry.h"
#include "ui/grid_helper.h"
#include "common/session.h"
#include "dialogs/caller_window.h"
#include "dialogs/list_rows_model.h"
#include "dialogs/pick_list_store.h"
#include "dialogs/pick_list_table.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "ui/search_box.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace dialogs {

namespace {

// A list that cannot be read; the driver's text went to the log.
const QString kListUnread = QStringLiteral("列表读取失败：") + common::kReadFailed;


// What the list holds, as the user names it: a site list does not ask for a supplier.
QString nounFor(const PickListSpec* spec)
{
    // Keyed by the table the spec reads, not by the mode, so modes sharing a table share a noun:
    // modes 23 and 24 both read 合同结算表 and say 结算单. A table without an entry falls back to 记录.
    static const QHash<QString, QString> nouns = {
        {QStringLiteral("原材料供应商"), QStringLiteral("供应商")}, {QStringLiteral("工地名称"), QStringLiteral("工地")},
        {QStringLiteral("工程项目表"), QStringLiteral("工程项目")},  {QStringLiteral("分包商"), QStringLiteral("合同主体")},
        {QStringLiteral("承包商"), QStringLiteral("施工单位")},      {QStringLiteral("材料预算表"), QStringLiteral("预算")},
        {QStringLiteral("合同结算表"), QStringLiteral("结算单")},    {QStringLiteral("采购计划表"), QStringLiteral("采购计划")},
        {QStringLiteral("供销合同表"), QStringLiteral("供销合同")},  {QStringLiteral("银行帐户"), QStringLiteral("银行帐户")}};
    return spec ? nouns.value(spec->table, QStringLiteral("记录")) : QStringLiteral("记录");
}

QString hintFor(const PickListSpec* spec)
{
    return QStringLiteral("选中%1，点击确定按钮即可。为了方便找到您需要的记录，可以点击列表头中任意一列进行排序。")
        .arg(nounFor(spec));
}

// One granted function out of those that show the menu item is enough; when none shows it, the
// loop has nothing to test and the user is refused.
bool userMayAdd(const common::Session& session, const QString& menuItem)
{
    for (int function : app::functionsShowing(menuItem)) {
        if (session.hasFunction(function))
            return true;
    }
    return false;
}

QString chooseFirst(const PickListSpec* spec)
{
    return QStringLiteral("请先在列表中选中%1，再点击确定！").arg(nounFor(spec));
}

} // namespace

// spec_ is looked up from the member request_, which is declared before it and so is already
// filled. The widgets must exist before the first fill, which writes to the model, proxy and grid.
// The context is held by reference and the caller and registry as plain pointers, so they must
// outlive the dialog.
PickListDialog::PickListDialog(app::WindowContext& context, PickListRequest request, CallerWindow* caller,
                               const app::WindowRegistry* registry)
    : QDialog(context.parent), context_(context), request_(std::move(request)), caller_(caller),
      registry_(registry), spec_(pickListSpec(request_.mode))
{
    setObjectName(kName);
    setWindowTitle(request_.caption.isEmpty() ? kName : request_.caption);
    build();
    FillPickList();
}

PickListDialog::~PickListDialog() = default;

// How the dialog ended is not asked: picked_ is set just before accept(), so closing the window
// without choosing leaves it empty. The result is copied out before the local dialog is destroyed.
std::optional<PickedRow> PickListDialog::pick(app::WindowContext& context, const PickListRequest& request,
                                              CallerWindow* caller, const app::WindowRegistry* registry)
{
    PickListDialog dialog(context, request, caller, registry);
    context.prompter.runDialog(dialog);
    return dialog.picked();
}

void PickListDialog::build()
{
    model_ = new ListRowsModel(this);
    proxy_ = new common::GridSortProxy(this);
    proxy_->setSourceModel(model_);
    // The proxy does not re-sort by itself when the model's rows change; the order changes on an
    // explicit sort.
    proxy_->setDynamicSortFilter(false);

    grid_ = new QTableView;
    grid_->setObjectName(QStringLiteral("MSF"));
    grid_->setModel(proxy_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    // Sorted by a header click, scrolled a row per wheel step; not striped.
    common::attachGridBehaviour(grid_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick) |
                                           common::GridBehaviour::WheelByRow);

    auto* keywordLabel = new QLabel(QStringLiteral("名称关键字快速查询"));
    keywordLabel->setObjectName(QStringLiteral("LabPm"));
    keyword_ = new common::SearchBox(QStringLiteral("TxtPm"));
    connect(keyword_, &common::SearchBox::searchRequested, this, &PickListDialog::RefillPickListByKeyword);

    auto* hint = new QLabel(hintFor(spec_));
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("cmd1"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in the keyword
    // box could then press it.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &PickListDialog::HandBackPickedRow);
    auto* add = new QPushButton(QStringLiteral("添加"));
    add->setObjectName(QStringLiteral("CmdAdd"));
    add->setAutoDefault(false);
    // A list with no register to add to offers no 添加 that would do nothing.
    add->setVisible(request_.addVisible && spec_ && !spec_->addWindow.isEmpty());
    connect(add, &QPushButton::clicked, this, &PickListDialog::AddPickListRecord);

    auto* top = new QHBoxLayout;
    top->addWidget(keywordLabel);
    top->addWidget(keyword_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(add);
    bottom->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);
    resize(560, 420);
}

// Needs a non-null rows.spec; both fills return early when the mode has none.
void PickListDialog::showRows(const PickListRows& rows)
{
    // A refill shows the database's order again, without sort marks.
    proxy_->sort(-1);
    // Columns come first, because a width given to a column the header does not have yet is
    // ignored. The widths are in twips, 1440 to the inch.
    model_->setColumns(ListRowsModel::columnsFromFormat(rows.spec->format));
    for (int c = 0; c < rows.spec->widths.size(); ++c)
        grid_->setColumnWidth(c, twipsToPixels(rows.spec->widths.at(c)));
    model_->setRows(rows.rows);
}

// Reads with load(), so text in the keyword box does not narrow this fill. Clearing first keeps
// old rows from passing for the result when the read fails.
void PickListDialog::FillPickList()
{
    model_->clear();
    if (!spec_)
        return;
    const bool shown = common::tryDb([&] {
        PickListStore store(context_.db, context_.session);
        showRows(store.load(request_.mode, request_.site));
    });
    if (!shown) {
        model_->clear();
        context_.prompter.tell(kListUnread, platform::MessageIcon::Warning);
    }
}

void PickListDialog::RefillPickListByKeyword()
{
    // Drops a search still waiting in the box, since this call reads the current text anyway.
    keyword_->cancelPending();
    model_->clear();
    if (!spec_)
        return;
    // The site goes along with the keyword, so in mode 18 a search stays within the requested
    // site's budgets.
    const bool shown = common::tryDb([&] {
        PickListStore store(context_.db, context_.session);
        showRows(store.search(request_.mode, keyword_->text(), request_.site));
    });
    if (!shown) {
        model_->clear();
        context_.prompter.tell(kListUnread, platform::MessageIcon::Warning);
    }
}

// The writes into the caller come before picked_ is set, so a refused control leaves no result
// behind.
bool PickListDialog::HandBackPickedRow()
{
    const QModelIndexList selected = grid_->selectionModel()->selectedRows();
    if (!spec_)
        return false;
    if (selected.isEmpty()) {
        // With rows to choose from, 确定 alone says what it waits for; the
        // caller would otherwise go on with nothing and refuse that instead.
        if (proxy_->rowCount() > 0)
            context_.prompter.tell(chooseFirst(spec_), platform::MessageIcon::None);
        return false;
    }
    // The row the user clicked, wherever a sort has put it.
    const int sourceRow = proxy_->mapToSource(selected.first()).row();
    PickedRow row;
    row.mode = request_.mode;
    row.cells = model_->rowCells(sourceRow);
    // The order of valueColumns becomes the order of values: mode 0 has {2, 1}, so a row of
    // number, account and bank gives the bank first and the account second.
    for (int column : spec_->valueColumns)
        row.values << row.cells.value(column);

    if (caller_) {
        // Controls and values pair by index. In mode 19 the values are cells 1 to 6, so Cmb3
        // receives cell 1, the supplier name, and Txt10 receives cell 6.
        for (qsizetype i = 0; i < spec_->controls.size(); ++i) {
            if (!caller_->setText(spec_->controls.at(i), row.values.value(i))) {
                qWarning("pick list: %s has no control %s", qPrintable(caller_->windowName()),
                         qPrintable(spec_->controls.at(i)));
                return false;
            }
        }
    }
    picked_ = row;
    accept();
    return true;
}

void PickListDialog::AddPickListRecord()
{
    if (spec_ && !spec_->addWindow.isEmpty()) {
        // The right is checked before the registry, so a user without it reads the spec's refusal
        // even when no registry was passed.
        if (!userMayAdd(context_.session, spec_->addMenuItem)) {
            context_.prompter.tell(spec_->addDenied, platform::MessageIcon::None);
        } else if (registry_) {
            app::WindowContext here{context_.session, context_.db, context_.prompter, this};
            app::WindowProfile profile;
            // The register's first page alone: what is added here is the
            // record the list offers, not its payments or settlements.
            profile.callerCode = 0;
            profile.selectedPage = 0;
            profile.visiblePages = {0};
            registry_->open(spec_->addWindow, here, profile);
        } else {
            context_.prompter.tell(app::WindowRegistry::kNotAvailable);
        }
    }
    // A record just added is listed; the keyword stays in its box.
    FillPickList();
}

} // namespace dialogs
