/*
 * Shows the staff trades in a grid and lets the user add, rename or delete one through two entry
 * fields. Choosing a row copies it into the fields; the add and modify buttons open them and set
 * editMode_, which save reads to tell an insert from a rename. Database work goes through a
 * StaffTradesStore built for the single call, so the window itself keeps no copy of the trades
 * beyond the grid's text. After a successful write, and on cancel, reload reads the table again
 * and returns the window to its idle state.
 */
#include "admin/staff_trades_window.h"

#include "common/names.h"
#include "admin/staff_trades_store.h"
#include "common/read_or.h"
#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace admin {

StaffTradesWindow::StaffTradesWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                     QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
{
    setObjectName(names::window::kStaffTrades);
    setWindowTitle(QStringLiteral("部门设置"));
    // The layout comes first: reload uses the grid, the fields and the buttons that it creates.
    buildLayout();
    common::installEnterWalk(this);
    reload();
}

void StaffTradesWindow::buildLayout()
{
    grid_ = new QTableWidget(0, 2);
    grid_->setObjectName(QStringLiteral("MSF"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("部门")});
    grid_->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Twips of the original layout at 15 to a pixel.
    grid_->setColumnWidth(0, 53);
    grid_->setColumnWidth(1, 200);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    common::attachGridBehaviour(grid_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick)
                                           | common::GridBehaviour::WheelByRow);
    common::declareRecordList(*grid_);
    // Both signals are needed: currentCellChanged follows the keyboard, while cellClicked also
    // fires on the row that is already current and so brings its values back into the fields.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { rowChosen(row); });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int) { rowChosen(row); });

    number_ = new QLineEdit;
    number_->setObjectName(QStringLiteral("Txt_0"));
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("Txt_1"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("编号"), number_);
    form->addRow(QStringLiteral("部门"), name_);

    // The order must match the Button values, since the connections below use them as indexes into
    // buttons_.
    const QString captions[] = {QStringLiteral("添加"), QStringLiteral("删除"), QStringLiteral("修改"),
                                QStringLiteral("保存"), QStringLiteral("退出"), QStringLiteral("取消")};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        buttons_[i] = new QPushButton(captions[i]);
        buttons_[i]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        // Push buttons in a QDialog are auto-default, so Enter in a field could press one of them
        // instead of moving on.
        buttons_[i]->setAutoDefault(false);
        buttons->addWidget(buttons_[i]);
    }
    connect(buttons_[Add], &QPushButton::clicked, this, &StaffTradesWindow::add);
    connect(buttons_[Delete], &QPushButton::clicked, this, &StaffTradesWindow::remove);
    connect(buttons_[Modify], &QPushButton::clicked, this, &StaffTradesWindow::modify);
    connect(buttons_[Save], &QPushButton::clicked, this, &StaffTradesWindow::save);
    connect(buttons_[Quit], &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons_[Cancel], &QPushButton::clicked, this, &StaffTradesWindow::reload);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setStyleSheet(common::kEntryFieldStyle);
    resize(420, 460);
}

// Centres the window again after every change of size, which includes the resize event Qt delivers
// when it is first shown.
void StaffTradesWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    centre();
}

// Centred in the main window, or on the screen when opened without one.
void StaffTradesWindow::centre()
{
    QRect area;
    // The owner's top-level window is used because its geometry is in screen coordinates, as move
    // expects for a dialog. With an area starting at 100 and 1000 wide, a dialog 420 wide goes to
    // 100 + 580 / 2 = 390. If there is neither owner nor screen, the area stays invalid and the
    // dialog is not moved.
    if (QWidget* owner = parentWidget())
        area = owner->window()->geometry();
    else if (QScreen* screen = QApplication::primaryScreen())
        area = screen->geometry();
    if (area.isValid())
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

// The fields keep their text, and the number field stays locked after "修改".
void StaffTradesWindow::reload()
{
    editMode_ = 0;
    // Emptying the grid and resetting its current cell can emit currentCellChanged; the flag makes
    // rowChosen ignore that, so the fields are not overwritten.
    loading_ = true;
    grid_->setRowCount(0);
    // A failed read gives an empty list, so the grid is then shown without rows.
    const QList<Trade> trades = common::readOr([&] { return StaffTradesStore(db_, session_).trades(); }, {});
    grid_->setRowCount(int(trades.size()));
    for (int row = 0; row < trades.size(); ++row) {
        auto* number = new QTableWidgetItem(QString::number(trades.at(row).number));
        number->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(row, 0, number);
        grid_->setItem(row, 1, new QTableWidgetItem(trades.at(row).name));
    }
    // No row is current after a reload, so a delete or change works on what the fields hold, not
    // on a highlighted row.
    grid_->setCurrentCell(-1, -1);
    loading_ = false;
    // Undoes the disabling done by add and modify. Quit and Cancel are never disabled here.
    for (Button button : {Add, Delete, Modify, Save})
        buttons_[button]->setEnabled(true);
    openFields(false);
    common::markEntryUnchanged(*this);
}

// The fields take typing only while a trade is being added or changed:
// with none open, what is typed would be dropped by the next "添加".
void StaffTradesWindow::openFields(bool open)
{
    number_->setEnabled(open);
    name_->setEnabled(open);
}

void StaffTradesWindow::rowChosen(int row)
{
    // The row is -1 when the current cell is cleared, and a row may not have its items yet.
    if (loading_ || row < 0 || !grid_->item(row, 0))
        return;
    number_->setText(platform::trimmedText(grid_->item(row, 0)->text()));
    name_->setText(grid_->item(row, 1) ? platform::trimmedText(grid_->item(row, 1)->text()) : QString());
    common::markEntryUnchanged(*this);
}

void StaffTradesWindow::add()
{
    int proposed = 0;
    // If the highest number cannot be read, the window stays in the mode it was in, with its
    // fields untouched.
    if (!common::tryDb([&] { proposed = StaffTradesStore(db_, session_).proposedNumber(); }))
        return;
    number_->setText(QString::number(proposed));
    name_->clear();
    openFields(true);
    // The fields must be open by now, as a disabled widget does not take the focus.
    name_->setFocus();
    editMode_ = 1;
    buttons_[Delete]->setEnabled(false);
    buttons_[Modify]->setEnabled(false);
    common::markEntryUnchanged(*this);
}

void StaffTradesWindow::remove()
{
    const common::WriteOutcome outcome = StaffTradesStore(db_, session_).remove(number_->text());
    if (!outcome.ok) {
        prompter_.tell(outcome.refusal.message);
        return;
    }
    reload();
}

void StaffTradesWindow::modify()
{
    // The number tells the store which row to rename, so it must not be edited along with the
    // name.
    number_->setReadOnly(true);
    openFields(true);
    name_->setFocus();
    buttons_[Add]->setEnabled(false);
    buttons_[Delete]->setEnabled(false);
    editMode_ = 2;
}

void StaffTradesWindow::save()
{
    if (editMode_ == 0) {
        // Nothing to write; a name already there is still pointed out.
        bool taken = false;
        if (!common::tryDb([&] { taken = StaffTradesStore(db_, session_).nameTaken(name_->text()); }))
            return;
        if (taken) {
            prompter_.tell(StaffTradesStore::kNameExists);
            return;
        }
        reload();
        return;
    }
    const common::SaveOutcome outcome = common::saveEntry(
        *this, prompter_, [&] { return StaffTradesStore(db_, session_).save(number_->text(), name_->text(), editMode_ == 1); });
    // On a refusal editMode_ and the fields stay as they are, so the user can correct the entry
    // and save again. A refusal that names no field, such as a trade that is gone, moves no focus.
    if (!outcome.saved()) {
        prompter_.tell(outcome.refusal.message);
        if (outcome.refusal.field == trade_field::kNumber)
            number_->setFocus();
        else if (outcome.refusal.field == trade_field::kName)
            name_->setFocus();
        return;
    }
    // The store saved the trimmed name, and reload does not refill the fields, so the field is
    // brought into line here.
    name_->setText(platform::trimmedText(name_->text()));
    reload();
    prompter_.tell(kSaved);
}

} // namespace admin
