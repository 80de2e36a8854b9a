/*
 * Shows a list of rows with check boxes and hands the ticked ones to the window that opened it, to
 * other open windows, or just back as cells. Rows come either from the offered set or from
 * CheckListStore, and both ways end in showRows, which resets the sort and fills the model. The
 * view shows the model through a sorting proxy, so row numbers on screen must be mapped before the
 * model is asked. OK runs handBackTickedRows, which calls handBack per row and gathers
 * handedBack_; pick and pickAmong return that list after the modal run.
 */
#include "dialogs/check_list_dialog.h"

#include "ui/window_registry.h"
#include "dialogs/caller_window.h"
#include "dialogs/check_list_store.h"
#include "dialogs/check_list_table.h"
#include "dialogs/list_rows_model.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "ui/search_box.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace dialogs {

namespace {

// A list that cannot be read; the driver's text went to the log.
const QString kListUnread = QStringLiteral("列表读取失败：") + common::kReadFailed;

constexpr int kNumberWidth = 1000;
constexpr int kNameWidth = 5500;

const QString kHint =
    QStringLiteral("在□里打上√,为了更方便的找到您需要的记录,可以用鼠标点击列表头中任意一列进行排序");

// The headers the list shows before any layout replaces them.
QList<ListRowsModel::Column> initialColumns()
{
    return {{QStringLiteral("编号")}, {QStringLiteral("部门")}, {QStringLiteral("姓名")}};
}

} // namespace

CheckListDialog::CheckListDialog(app::WindowContext& context, int callerCode, CallerWindow* caller,
                                 std::optional<std::vector<QStringList>> offered)
    : QDialog(context.parent), context_(context), code_(callerCode), layout_(checkListLayout(callerCode)),
      caller_(caller), offered_(std::move(offered))
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("选择"));
    build();
    // An offered set that is empty still counts as offered: the list is then empty and the
    // database is not asked.
    if (offered_) {
        showRows(*offered_);
        return;
    }
    const bool shown = common::tryDb([&] {
        CheckListStore store(context_.db, context_.session);
        showRows(store.load(layout_));
    });
    // The dialog stays usable after a failed read, since a keyword search tries the database
    // again.
    if (!shown)
        context_.prompter.tell(kListUnread, platform::MessageIcon::Warning);
}

CheckListDialog::~CheckListDialog() = default;

QList<QStringList> CheckListDialog::pick(app::WindowContext& context, int callerCode, CallerWindow* caller)
{
    CheckListDialog dialog(context, callerCode, caller);
    context.prompter.runDialog(dialog);
    // The dialog lives on the stack, so the rows are copied out before it is destroyed.
    return dialog.handedBack();
}

QList<QStringList> CheckListDialog::pickAmong(app::WindowContext& context, int callerCode,
                                             std::vector<QStringList> offered)
{
    // With a null caller handBack writes nothing and reports success, so the ticked rows are only
    // gathered. The code still decides the layout and whether one row or all ticked rows are
    // taken.
    CheckListDialog dialog(context, callerCode, nullptr, std::move(offered));
    context.prompter.runDialog(dialog);
    return dialog.handedBack();
}

void CheckListDialog::build()
{
    model_ = new ListRowsModel(this);
    model_->setCheckable(true);
    model_->setColumns(initialColumns());
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    // The order changes only through sort(), so unticking rows during the hand-back does not set
    // off a new sort under the loop.
    proxy_->setDynamicSortFilter(false);

    list_ = new QTableView;
    list_->setObjectName(QStringLiteral("List"));
    list_->setModel(proxy_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSectionsClickable(true);
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, &CheckListDialog::sortByColumn);

    auto* keywordLabel = new QLabel(QStringLiteral("关键字快速搜索"));
    keywordLabel->setObjectName(QStringLiteral("Label2"));
    keyword_ = new common::SearchBox(QStringLiteral("TxtGjz"));
    connect(keyword_, &common::SearchBox::searchRequested, this, &CheckListDialog::searchByKeyword);

    auto* hint = new QLabel(kHint);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("Cmd0"));
    // Buttons in a QDialog are auto-default, so Enter in the keyword box would otherwise press one
    // of them and could close the dialog in the middle of a search.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CheckListDialog::handBackTickedRows);
    auto* quit = new QPushButton(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("Cmd1"));
    quit->setAutoDefault(false);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(keywordLabel);
    top->addWidget(keyword_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(ok);
    bottom->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);
    resize(520, 460);
}

void CheckListDialog::showRows(std::vector<QStringList> rows)
{
    // Column -1 brings back the order in which the rows were delivered. Clearing descending_ along
    // with it makes the next header click sort descending, as sortByColumn flips the flag before
    // using it.
    proxy_->sort(-1);
    descending_ = false;
    // Sites always show their own headers; stores only once they have rows;
    // employees keep the initial ones.
    const bool replaceHeaders =
        layout_ == CheckListLayout::Sites || (layout_ == CheckListLayout::Stores && !rows.empty());
    if (replaceHeaders) {
        const bool sites = layout_ == CheckListLayout::Sites;
        model_->setColumns({{sites ? QStringLiteral("工地编号") : QStringLiteral("编号")},
                            {sites ? QStringLiteral("工地名称") : QStringLiteral("名称")}});
        list_->setColumnWidth(0, twipsToPixels(kNumberWidth));
        list_->setColumnWidth(1, twipsToPixels(kNameWidth));
    }
    model_->setRows(std::move(rows));
}

void CheckListDialog::searchByKeyword()
{
    // Drops a delayed search still waiting in the box, so that a direct call is not followed by a
    // second run.
    keyword_->cancelPending();
    // Emptied before the read, so that after a failure no rows of the previous keyword remain
    // under the new one.
    model_->clear();
    if (offered_) {
        // The name is the last cell of every layout's row; the keyword as
        // the store's search binds it.
        const QString keyword = platform::trimmedText(keyword_->text());
        std::vector<QStringList> found;
        // Filters the full offered set each time, so shortening the keyword brings rows back. An
        // empty keyword matches every row that has cells; the comparison is case-sensitive. The
        // isEmpty test must come first, because last() needs at least one cell.
        for (const QStringList& row : *offered_)
            if (!row.isEmpty() && row.last().contains(keyword))
                found.push_back(row);
        showRows(std::move(found));
        return;
    }
    const bool shown = common::tryDb([&] {
        CheckListStore store(context_.db, context_.session);
        showRows(store.search(layout_, keyword_->text()));
    });
    if (!shown)
        context_.prompter.tell(kListUnread, platform::MessageIcon::Warning);
}

void CheckListDialog::sortByColumn(int column)
{
    // One flag serves all columns: a click on column 0 sorts descending, and a following click on
    // column 1 sorts that one ascending.
    descending_ = !descending_;
    proxy_->sort(column, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool CheckListDialog::handBack(const QStringList& cells)
{
    const CheckListHandBack* target = checkListHandBack(code_);
    // Having nowhere to write counts as success, so the row still reaches handedBack_.
    if (!target || !caller_)
        return true;
    if (target->intoGrid)
        return caller_->appendGridRow(target->control, attendanceLine(cells.value(1), cells.value(2)));
    // Cell 1 is the name in the site and store layouts; the number in cell 0 is not written.
    const QString value = cells.value(1);
    if (!caller_->setText(target->control, value))
        return false;
    if (target->writesAllWindows) {
        // The opening window was written above and is skipped. The others are extras: whether
        // their setText succeeds does not affect the result.
        for (const QString& window : target->windows) {
            if (window == caller_->windowName())
                continue;
            // The other window shows the site only while it is open.
            if (QWidget* open = findOpenWindow(window)) {
                WidgetCallerWindow other(*open);
                other.setText(target->control, value);
            }
        }
    }
    return true;
}

bool CheckListDialog::handBackTickedRows()
{
    const CheckListHandBack* target = checkListHandBack(code_);
    const bool everyTicked = target && target->everyTicked;
    // The list's present order, after any sort; no 16-bit row count.
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        // After a sort, screen row 0 may be model row 7, and the ticks and cells belong to the
        // model's numbering.
        const int source = proxy_->mapToSource(proxy_->index(row, 0)).row();
        if (!model_->isChecked(source))
            continue;
        const QStringList cells = model_->rowCells(source);
        if (!handBack(cells)) {
            qWarning("check list: code %d cannot write %s", code_,
                     qPrintable(target ? target->control : QString()));
            // Rows handled before the failure stay handed back. With A, B and C ticked and B
            // refused, A is already in handedBack_ and unticked, so another OK starts at B and
            // does not write A twice.
            return false;
        }
        handedBack_ << cells;
        model_->setChecked(source, false);
        // Where only one row is wanted, the topmost ticked row on screen wins, and the other ticks
        // are ignored.
        if (!everyTicked)
            break;
    }
    // Also reached when nothing is ticked; the dialog then closes with an empty result.
    accept();
    return true;
}

} // namespace dialogs
