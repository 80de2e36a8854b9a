/*
 * Builds the settings dialog and steers it by one mode number: 0 idle, 1 adding, 2 a row chosen, 3
 * deleting. The toolbar and the grid set the mode, and saveOrRemove reads it to pick the store
 * call. After a write that went through, resetWindow clears the entry, reloads the grid and
 * returns to mode 0; otherwise mode and input stay for another try. The store is created afresh
 * for each load or write, so the window keeps no copy of the passwords' state beyond the grid.
 */
#include "admin/operation_password_window.h"

#include "common/names.h"
#include "admin/operation_password.h"
#include "admin/operation_password_settings_store.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kGoOnAdding = QStringLiteral("保存成功，是否继续添加下一条记录?");

} // namespace

OperationPasswordWindow::OperationPasswordWindow(platform::Db& db, platform::Prompter& prompter,
                                                 const common::Session& session, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
{
    setObjectName(names::window::kOperationPasswords);
    setWindowTitle(QStringLiteral("重要功能操作密码设置"));
    // Must come before resetWindow, which uses the widgets created here.
    buildLayout();
    common::installEnterWalk(this);
    resetWindow();
}

void OperationPasswordWindow::buildLayout()
{
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("TobarYG"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QString captions[] = {QStringLiteral("添加"), QStringLiteral("删除"), QStringLiteral("保存"),
                                QStringLiteral("刷新"), QStringLiteral("退出")};
    // The loop index doubles as the Button value, so the captions must stand in the order of that
    // enum. Object names count from one: Add (0) is TobarYG_1 and Quit (4) is TobarYG_5.
    for (int i = 0; i < 5; ++i) {
        buttons_[i] = bar->addAction(captions[i]);
        buttons_[i]->setObjectName(QStringLiteral("TobarYG_%1").arg(i + 1));
    }
    connect(buttons_[Add], &QAction::triggered, this, &OperationPasswordWindow::add);
    connect(buttons_[Delete], &QAction::triggered, this, &OperationPasswordWindow::remove);
    connect(buttons_[Save], &QAction::triggered, this, &OperationPasswordWindow::save);
    connect(buttons_[Refresh], &QAction::triggered, this, &OperationPasswordWindow::resetWindow);
    connect(buttons_[Quit], &QAction::triggered, this, &QDialog::reject);

    auto* title = new QLabel(QStringLiteral("重要功能操作密码设置"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    title->setFont(font);

    action_ = new QComboBox;
    action_->setObjectName(QStringLiteral("Cmb"));
    // Limits the choice to guardedActions, the same list checkInput tests against when saving.
    action_->setEditable(false);
    action_->addItems(guardedActions());
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("Txt"));
    password_->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作功能名称"), action_);
    form->addRow(QStringLiteral("操作密码："), password_);

    grid_ = new QTableWidget(0, 3);
    grid_->setObjectName(QStringLiteral("MSF"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("操作功能名称"),
                                      QStringLiteral("操作密码")});
    // Twips of the original layout at 15 to a pixel.
    grid_->setColumnWidth(0, 100);
    grid_->setColumnWidth(1, 267);
    grid_->setColumnWidth(2, 167);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    common::attachGridBehaviour(grid_);
    common::declareRecordList(*grid_);
    // Both signals are needed: the change of current cell follows the keyboard, while the click
    // also catches a row that is already current. A click on another row may run rowChosen twice,
    // which ends in the same state.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { rowChosen(row); });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int) { rowChosen(row); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("已经设置列表：")));
    layout->addWidget(grid_, 1);
    layout->addWidget(new QLabel(QStringLiteral("注：1.操作功能名称只能在下拉框中选择，不能自行设置")));
    layout->addWidget(new QLabel(QStringLiteral("2.给用户操作后，为了确保数据安全，请更改这里的操作密码")));
    setStyleSheet(common::kEntryFieldStyle);
    resize(600, 480);
}

void OperationPasswordWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Runs on each resize, so a window the user has enlarged is centred again.
    common::centreOnScreen(*this);
}


void OperationPasswordWindow::setButtons(bool add, bool remove, bool save)
{
    buttons_[Add]->setEnabled(add);
    buttons_[Delete]->setEnabled(remove);
    buttons_[Save]->setEnabled(save);
    // Refresh and quit stay available in each mode, so an entry can be abandoned at any time.
    buttons_[Refresh]->setEnabled(true);
    buttons_[Quit]->setEnabled(true);
}

void OperationPasswordWindow::resetWindow()
{
    // Index -1 leaves the box without a choice; its text is then empty, and a save without
    // choosing is refused with kNoAction.
    action_->setCurrentIndex(-1);
    action_->setEnabled(true);
    password_->clear();
    setButtons(true, false, false);
    loadGrid();
    setEditMode(0);
}

// The password takes typing only while an entry is added or a row shown:
// typed with none, it would go nowhere.
void OperationPasswordWindow::setEditMode(int mode)
{
    editMode_ = mode;
    password_->setEnabled(mode != 0);
}

void OperationPasswordWindow::loadGrid()
{
    // Emptying the grid and moving its current cell can emit currentCellChanged; the flag keeps
    // rowChosen from taking that for the user's choice and switching to mode 2.
    loading_ = true;
    grid_->setRowCount(0);
    // A failed read gives an empty grid instead of an exception leaving the window.
    const QStringList actions =
        common::readOr([&] { return OperationPasswordSettingsStore(db_, session_).setActions(); }, {});
    grid_->setRowCount(int(actions.size()));
    for (int row = 0; row < actions.size(); ++row) {
        // The number is only the position in the list, so row 0 shows 1 and numbers shift after a
        // deletion. The mask is a constant and tells nothing about the password's length.
        const QString cells[] = {QString::number(row + 1), actions.at(row), OperationPasswordSettingsStore::kMask};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(row, column, item);
        }
    }
    common::StripeGridRows(grid_);
    // No row stays current after loading, so moving to any row, the first included, counts as a
    // change. It has to happen while loading_ is still set.
    grid_->setCurrentCell(-1, -1);
    loading_ = false;
}

void OperationPasswordWindow::rowChosen(int row)
{
    // The row is -1 when the grid has no current cell.
    if (loading_ || row < 0 || !grid_->item(row, 1))
        return;
    action_->setCurrentText(platform::trimmedText(grid_->item(row, 1)->text()));
    // The action is the key of the row being changed, so only its password can be edited;
    // resetWindow unlocks the box.
    action_->setEnabled(false);
    // The stored password exists only as a hash, so there is nothing to show; replacing it means
    // typing a new one.
    password_->clear();
    setButtons(false, true, true);
    setEditMode(2);
}

void OperationPasswordWindow::add()
{
    // The reset has to come first: it returns to mode 0 and disables saving, which the next two
    // calls then override.
    resetWindow();
    setEditMode(1);
    setButtons(false, false, true);
    action_->setFocus();
}

void OperationPasswordWindow::remove()
{
    // Mode 3 sends saveOrRemove down its deletion branch; only a deletion that went through resets
    // the window.
    setEditMode(3);
    if (saveOrRemove())
        resetWindow();
}

void OperationPasswordWindow::save()
{
    // In mode 0 there is no entry to save, and saveOrRemove would treat it as a change.
    if (editMode_ == 0)
        return;
    if (!saveOrRemove())
        return;
    // Reset before the question, so the window is already idle and the list current if the user
    // answers no.
    resetWindow();
    if (prompter_.confirm(kGoOnAdding))
        add();
}

// True when the write went through; a refusal or a failure is told and
// leaves everything as it was (after a failed deletion "保存" repeats it).
bool OperationPasswordWindow::saveOrRemove()
{
    OperationPasswordSettingsStore store(db_, session_);
    common::Refusal refusal;
    if (editMode_ == 3) {
        // Read once, so the action handed to runDelete and the one deleted are the same.
        const QString action = action_->currentText();
        const common::WriteOutcome outcome =
            common::runDelete(*this, prompter_, action, {}, [&] { return store.remove(action); });
        if (outcome.ok)
            return true;
        refusal = outcome.refusal;   // told there
    } else {
        const common::SaveOutcome outcome = common::saveEntry(
            *this, prompter_, [&] { return store.save(action_->currentText(), password_->text(), editMode_ == 1); });
        if (outcome.saved())
            return true;
        refusal = outcome.refusal;
        prompter_.tell(refusal.message);
    }
    // Puts the cursor where the refusal points; a refusal naming neither field leaves the focus
    // alone.
    if (refusal.field == operation_password_field::kPassword)
        password_->setFocus();
    else if (refusal.field == operation_password_field::kAction)
        action_->setFocus();
    return false;
}

} // namespace admin
