/*
 * Dialog for entering a batch of team attendance rows and for changing or deleting records already
 * stored. Rows go from the fields into the grid on 确认 and reach the database on 保存, so the grid is
 * the working copy in between. Two members steer this: newBatch_ decides whether a save inserts or
 * updates, and mode_ whether 确认 appends a row or overwrites the chosen one. Each listed record
 * carries its version in its number cell, which the store compares on saving and deleting. The
 * guard tracks unsaved input and must be told whenever the program itself fills or empties the
 * fields.
 */
#include "employees/team_attendance_window.h"

#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/unsettled_write.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/enter_walk.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/widgets.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace employees {

namespace {

namespace TF = team_field;

// Toolbar positions counted from 1 in the order of the captions given to makeToolbar; a caption
// inserted there shifts these too.
enum Tool { ToolFind = 1, ToolAdd, ToolDelete, ToolSave, ToolPrint, ToolReset };
// Indexes cmd_ and the captions array in the constructor, so the three orders must agree.
enum Entry { CmdContinue = 0, CmdChange, CmdClear, CmdConfirm, CmdCancel };
// Indexes txt_; the boxes are named Txt0 to Txt7 by the same numbers. The team is a combo box and
// stands apart.
enum Box { TxtNumber = 0, TxtContractor, TxtDate, TxtSkilled, TxtHelpers, TxtSite, TxtMaker, TxtRemark };

// The record's next provisional number after the list's last one: the
// save draws the real ones.
QString nextProvisional(const QString& last)
{
    // Rests on an eight-character prefix and a three-digit serial: BZ240305007 gives 007 + 1 = 8,
    // padded to 008 behind BZ240305, so BZ240305008.
    const int serial = last.right(3).toInt() + 1;
    return last.left(8) + QStringLiteral("%1").arg(serial, 3, 10, QLatin1Char('0'));
}

} // namespace

// Leaves out the last two of the nine teams, 钢结构工组 and 给排水工组. It depends on the order of teams().
QStringList TeamAttendanceWindow::queriedTeams()
{
    return TeamAttendanceStore::teams().mid(0, 7);
}

TeamAttendanceWindow::TeamAttendanceWindow(platform::Db& db, platform::Prompter& prompter,
                                           const common::Session& session, TeamAttendanceWindowLinks links,
                                           QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links)),
      store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("班组考勤管理"));
    toolbar_ = common::makeToolbar(QStringLiteral("Toolbar1"),
                                   {QStringLiteral("查找"), QStringLiteral("添加"), QStringLiteral("删除"),
                                    QStringLiteral("保存"), QStringLiteral("打印"), QStringLiteral("重置"),
                                    QStringLiteral("计算器"), QStringLiteral("退出")},
                                   [this](const QString& caption) { command(caption); });
    auto* title = new QLabel(QStringLiteral("班组考勤登记"));
    title->setAlignment(Qt::AlignCenter);

    for (int i = 0; i < 8; ++i) {
        txt_[size_t(i)] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        // Sends the box's focus and key events through eventFilter below.
        txt_[size_t(i)]->installEventFilter(this);
    }
    txt_[TxtNumber]->setReadOnly(true);
    txt_[TxtMaker]->setReadOnly(true);
    team_ = common::makeEditableCombo(QStringLiteral("CmbBz"), TeamAttendanceStore::teams());
    QDateEdit* picker = common::makeDatePicker(QStringLiteral("DTP"), txt_[TxtDate]);
    auto* findContractor = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("…"));
    auto* findSite = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    connect(findContractor, &QPushButton::clicked, this, [this] {
        // A pick that returns no value empties the box.
        if (links_.pickContractor)
            txt_[TxtContractor]->setText(links_.pickContractor(*this).value_or(QString()));
    });
    connect(findSite, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this);
    });

    // The complaint about a bad figure is the store's own text, so the user reads the same words
    // whether the box or check refuses it.
    for (const auto& [box, caption, field] : {std::tuple{TxtSkilled, "大工人数", TF::kSkilled},
                                              std::tuple{TxtHelpers, "小工人数", TF::kHelpers}})
        common::declareFigure(*txt_[box], {QString::fromUtf8(caption), field, false,
                                           TeamAttendanceStore::kBadCount.arg(QString::fromUtf8(caption))});
    auto* fields = new QGridLayout;
    common::putField(fields, 0, 2, "机器编号：", txt_[TxtNumber]);
    common::putField(fields, 1, 0, "分包商名称：", common::besideButton(txt_[TxtContractor], findContractor));
    common::putField(fields, 1, 1, "所属班组：", team_);
    common::putField(fields, 1, 2, "发生日期：", common::besideButton(txt_[TxtDate], picker));
    common::putField(fields, 2, 0, "大工人数：", txt_[TxtSkilled]);
    common::putField(fields, 2, 1, "小工人数：", txt_[TxtHelpers]);
    common::putField(fields, 2, 2, "工地名称：", common::besideButton(txt_[TxtSite], findSite));
    common::putField(fields, 3, 0, "制单人：", txt_[TxtMaker]);
    fields->addWidget(new QLabel(QStringLiteral("备注：")), 4, 0);
    fields->addWidget(txt_[TxtRemark], 4, 1, 1, 5);

    const char* captions[] = {"继续增加", "修改", "清除", "确认", "取消"};
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (int i = 0; i < 5; ++i) {
        cmd_[size_t(i)] = common::makeButton(QStringLiteral("Cmd%1").arg(i), QString::fromUtf8(captions[i]));
        buttons->addWidget(cmd_[size_t(i)]);
    }
    // 继续增加 runs through the question after 确认; 修改 is a row's choice.
    cmd_[CmdContinue]->setEnabled(false);
    cmd_[CmdChange]->setEnabled(false);
    connect(cmd_[CmdClear], &QPushButton::clicked, this, &TeamAttendanceWindow::clearRow);
    connect(cmd_[CmdConfirm], &QPushButton::clicked, this, &TeamAttendanceWindow::confirm);
    connect(cmd_[CmdCancel], &QPushButton::clicked, this, &TeamAttendanceWindow::cancel);

    list_ = common::makeListGrid(QStringLiteral("MSH"),
                                 {QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("分包商名称"),
                                  QStringLiteral("所属班组"), QStringLiteral("发生日期"), QStringLiteral("大工人数"),
                                  QStringLiteral("小工人数"), QStringLiteral("工地名称"), QStringLiteral("制单人"),
                                  QStringLiteral("备注")},
                                 {1000, 2000, 2500, 2000, 2000, 1500, 1500, 2500, 1800, 2500});
    common::attachGridBehaviour(list_);
    // Both signals are needed. A click on the row that is already current changes no cell, yet
    // must fill the fields again after 确认 emptied them; moving by keyboard changes the cell
    // without a click.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) { choose(row); });
    connect(list_, &QTableWidget::currentCellChanged, this, [this](int row, int) { choose(row); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    layout->addWidget(title);
    fields_ = common::makeEntryFields(fields);
    layout->addWidget(fields_);
    layout->addLayout(buttons);
    layout->addWidget(list_, 1);
    common::installEnterWalk(this);
    guard_ = new common::EntryGuard(*this, prompter_, kAskDiscard);
    guard_->marksItself();
    // Found stored after all: the rows show their numbers as after a save.
    unsettled_ = new common::UnsettledWrite(*this, prompter_, [this](const QString&) { showSaved(unsettledNumbers_); });
    // Comes after the guard is made, because load ends the entry through guard_. It also needs the
    // toolbar, buttons, fields and list built above.
    load();
    resize(1100, 680);
    common::keepCentredOnScreen(*this);
}

bool TeamAttendanceWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Shading does not consume the event; it goes on to the base class, so the box still gets its
    // focus handling.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        common::shadeForFocus(qobject_cast<QWidget*>(watched), event->type() == QEvent::FocusIn);
    // Returning true swallows the key, so a refused character never reaches the box. Pasted text
    // does not pass here as single keys; figuresRead and check look at the finished text in
    // confirm.
    if (event->type() == QEvent::KeyPress && (watched == txt_[TxtSkilled] || watched == txt_[TxtHelpers])
        && common::refuseFigureKey(prompter_, *static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TeamAttendanceWindow::command(const QString& caption)
{
    // A save not known yet stays the entry's: the steps that leave it ask.
    if ((caption == QStringLiteral("查找") || caption == QStringLiteral("添加")) && !unsettled_->mayLeave(caption))
        return;
    if (caption == QStringLiteral("查找"))
        find();
    else if (caption == QStringLiteral("添加"))
        add();
    else if (caption == QStringLiteral("删除"))
        removeChosen();
    else if (caption == QStringLiteral("保存"))
        save();
    else if (caption == QStringLiteral("重置")) {
        // 重置 drops what is unsaved as leaving does: it asks the same.
        if (guard_->mayDrop(kAskDiscard, common::EntryGuard::kResetStep))
            load();
    } else if (caption == QStringLiteral("计算器")) {
        if (!common::openCalculator())
            prompter_.tell(common::kNoCalculator);
    } else if (caption == QStringLiteral("退出"))
        reject();
}

// Qt routes Escape and the title bar's close button here as well as 退出, so this one question
// covers the ways of leaving the dialog.
void TeamAttendanceWindow::reject()
{
    if (!guard_->mayLeave())
        return;
    QDialog::reject();
}

// Nothing listed or typed is left to lose.
void TeamAttendanceWindow::entrySettled()
{
    guard_->markUnchanged();
}

void TeamAttendanceWindow::setEntryButtons(bool clearOn, bool confirmOn, bool cancelOn)
{
    cmd_[CmdClear]->setEnabled(clearOn);
    cmd_[CmdConfirm]->setEnabled(confirmOn);
    cmd_[CmdCancel]->setEnabled(cancelOn);
}

// Back to the state of a freshly opened window: fields empty and closed, nothing listed, no batch
// begun. It asks nothing, so a caller with possible unsaved input has to ask first, as 重置 does.
void TeamAttendanceWindow::load()
{
    for (QLineEdit* box : txt_)
        box->clear();
    team_->setEditText(QString());
    common::openEntryFields(*fields_, false);
    setEntryButtons(false, false, false);
    cmd_[CmdClear]->setVisible(true);
    entrySettled();
    common::enableActions(toolbar_, {ToolFind, ToolAdd, ToolPrint}, {ToolDelete, ToolSave});
    list_->setRowCount(0);
    mode_ = EntryMode::Idle;
    newBatch_ = false;
}

void TeamAttendanceWindow::find()
{
    common::enableActions(toolbar_, {ToolDelete, ToolSave, ToolPrint}, {ToolAdd});
    // With no query link, or one that returns false, the list's versions, newBatch_ and the guard
    // stay as they were.
    if (!links_.query || !links_.query(*this))
        return;
    // Writing versions into the cells must not fire list signals that would load a row into the
    // fields.
    const QSignalBlocker quiet(list_);
    refreshVersions();
    // From here on a save updates the listed records instead of drawing new numbers.
    newBatch_ = false;
    entrySettled();
}

// The versions of the listed records, kept with each row through a sort.
void TeamAttendanceWindow::refreshVersions()
{
    QStringList numbers;
    for (int r = 0; r < list_->rowCount(); ++r)
        numbers << common::cellText(list_, r, ColNumber);
    QStringList versions;
    // After a failed read the cells keep the versions they had. A row without one goes to the
    // store with an empty version, which is compared like any other.
    if (!common::tryDb([&] { versions = store_.versions(numbers); })) {
        prompter_.tell(common::kReadFailed);
        return;
    }
    for (int r = 0; r < list_->rowCount(); ++r)
        if (QTableWidgetItem* item = list_->item(r, ColNumber))
            item->setData(Qt::UserRole, versions.value(r));
}

// Starts a new batch: the list is emptied, so it has to follow the question about an unsettled
// save that command asks. 查找, 添加 and 删除 stay off while the batch is open.
void TeamAttendanceWindow::add()
{
    mode_ = EntryMode::Adding;
    newBatch_ = true;
    common::openEntryFields(*fields_, true);
    for (QLineEdit* box : txt_)
        box->clear();
    team_->setEditText(QString());
    common::enableActions(toolbar_, {ToolSave, ToolReset}, {ToolFind, ToolAdd, ToolDelete});
    setEntryButtons(false, true, true);
    cmd_[CmdClear]->setVisible(true);
    {
        const QSignalBlocker quiet(list_);
        list_->setRowCount(0);
    }
    // The server's date is preferred, as numbers are drawn by it too; the PC's date stands in when
    // the read fails.
    const QDate today = common::readOr([&] { return db_.serverToday(); }, QDate::currentDate());
    txt_[TxtDate]->setText(today.toString(Qt::ISODate));
    txt_[TxtNumber]->setText(common::previewNumberOrTell(prompter_, [&] { return store_.previewNumber(); }));
    txt_[TxtMaker]->setText(session_.personName);
    txt_[TxtDate]->setFocus(Qt::OtherFocusReason);
    // Last, after the date, number and maker were filled in, so these defaults do not count as the
    // user's typing.
    guard_->markUnchanged();
}

// The fields as the guard needs them: after choose or cancel their present contents are declared
// shown, not typed.
QList<QWidget*> TeamAttendanceWindow::rowFields() const
{
    QList<QWidget*> fields(txt_.begin(), txt_.end());
    fields << team_;
    return fields;
}

// The version stays empty, since the fields do not hold it; for a listed row it lives in the grid.
TeamAttendanceRecord TeamAttendanceWindow::panelRecord() const
{
    TeamAttendanceRecord record;
    record.number = txt_[TxtNumber]->text();
    record.contractor = txt_[TxtContractor]->text();
    record.team = team_->currentText();
    record.date = txt_[TxtDate]->text();
    record.skilled = txt_[TxtSkilled]->text();
    record.helpers = txt_[TxtHelpers]->text();
    record.site = txt_[TxtSite]->text();
    record.maker = txt_[TxtMaker]->text();
    record.remark = txt_[TxtRemark]->text();
    return record;
}

TeamAttendanceRecord TeamAttendanceWindow::listedRecord(int row) const
{
    const auto cell = [&](int column) { return common::cellText(list_, row, column); };
    // Filled by position in the order the struct declares its members. The empty second value is
    // the version, set below from the number cell.
    TeamAttendanceRecord record{cell(ColNumber), QString(),     cell(ColContractor), cell(ColTeam),
                                cell(ColDate),   cell(ColSkilled), cell(ColHelpers), cell(ColSite),
                                cell(ColMaker),  cell(ColRemark)};
    if (const QTableWidgetItem* item = list_->item(row, ColNumber))
        record.version = item->data(Qt::UserRole).toString();
    return record;
}

void TeamAttendanceWindow::writeRow(int row, const TeamAttendanceRecord& r)
{
    const QSignalBlocker quiet(list_);
    // Must follow the grid's column order. The first cell is the row's place counted from 1, so
    // row 0 shows 1.
    const QString cells[] = {QString::number(row + 1), r.number, r.contractor, r.team, r.date, r.skilled,
                             r.helpers, r.site, r.maker, r.remark};
    for (int c = 0; c < ColumnCount; ++c) {
        if (c == ColRow && list_->item(row, c))
            continue;   // a changed row keeps its number
        QTableWidgetItem* item = list_->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            list_->setItem(row, c, item);
        }
        // Changing the text leaves the item's data alone, so an edited row keeps the version it
        // was listed with and a later save can still tell whether someone else changed the record.
        item->setText(cells[c]);
    }
}

// Maps the field names used in the store's refusals to their widgets; an unknown or empty name
// moves no focus.
void TeamAttendanceWindow::focusField(const QString& field)
{
    const std::pair<QString, QWidget*> fields[] = {
        {TF::kContractor, txt_[TxtContractor]}, {TF::kTeam, team_},           {TF::kDate, txt_[TxtDate]},
        {TF::kSkilled, txt_[TxtSkilled]},       {TF::kHelpers, txt_[TxtHelpers]}, {TF::kSite, txt_[TxtSite]},
        {TF::kRemark, txt_[TxtRemark]}};
    for (const auto& [name, widget] : fields)
        if (name == field)
            widget->setFocus(Qt::OtherFocusReason);
}

// Moves the fields into the grid; nothing is written to the database here. A refused entry leaves
// the fields open with what was typed.
void TeamAttendanceWindow::confirm()
{
    if (!common::figuresRead(prompter_, *this))
        return;
    const TeamAttendanceRecord record = panelRecord();
    // The user cannot type into these two boxes, so check does not cover them. The number can be
    // missing when its preview could not be read.
    if (record.number.isEmpty() || record.maker.isEmpty()) {
        prompter_.tell(common::emptyFieldMessage(record.number.isEmpty() ? QStringLiteral("机器编号")
                                                                         : QStringLiteral("制单人")));
        return;
    }
    if (auto refusal = TeamAttendanceStore::check(record, 0)) {
        prompter_.tell(refusal->message);
        focusField(refusal->field);
        return;
    }
    const EntryMode was = mode_;
    if (was == EntryMode::Adding) {
        const int row = list_->rowCount();
        {
            // The new row has no cells yet; signals stay quiet until writeRow has filled them.
            const QSignalBlocker quiet(list_);
            list_->insertRow(row);
        }
        writeRow(row, record);
    } else if (was == EntryMode::Editing && list_->currentRow() >= 0) {
        writeRow(list_->currentRow(), record);
    }
    common::StripeGridRows(list_);
    for (int box : {TxtNumber, TxtContractor, TxtSkilled, TxtHelpers, TxtSite, TxtRemark})
        txt_[size_t(box)]->clear();
    team_->setEditText(QString());
    setEntryButtons(true, false, false);
    common::openEntryFields(*fields_, false);
    // Asked after an added row, not after an edited one. A yes keeps the mode on adding; a no
    // closes the entry and leaves the rows waiting for 保存.
    if (was == EntryMode::Adding && prompter_.confirm(kAskContinue)) {
        continueAdding();
        return;
    }
    mode_ = EntryMode::Idle;
}

void TeamAttendanceWindow::continueAdding()
{
    mode_ = EntryMode::Adding;
    common::openEntryFields(*fields_, true);
    for (int box : {TxtContractor, TxtDate, TxtSkilled, TxtHelpers, TxtRemark})
        txt_[size_t(box)]->clear();
    const int last = list_->rowCount() - 1;
    // Nothing of the batch is stored yet, so a new preview would repeat the first number; counting
    // on from the last listed row gives each row its own. With an empty list the preview is right
    // again.
    txt_[TxtNumber]->setText(last < 0 ? common::previewNumberOrTell(prompter_, [&] { return store_.previewNumber(); })
                                      : nextProvisional(common::cellText(list_, last, ColNumber)));
    txt_[TxtMaker]->setText(session_.personName);
    setEntryButtons(false, true, true);
    txt_[TxtDate]->setFocus(Qt::OtherFocusReason);
}

// Takes the row out of the grid alone; a stored record stays in the database and is deleted
// through 删除.
void TeamAttendanceWindow::clearRow()
{
    const QSignalBlocker quiet(list_);
    // A single row goes even when it is not the current one, and with it the last unsaved input,
    // so the guard is settled. With more rows, one must be current or nothing is removed.
    if (list_->rowCount() == 1) {
        list_->setRowCount(0);
        entrySettled();
    } else if (list_->currentRow() >= 0) {
        list_->removeRow(list_->currentRow());
    }
    common::StripeGridRows(list_);
}

void TeamAttendanceWindow::cancel()
{
    mode_ = EntryMode::Idle;
    txt_[TxtDate]->clear();
    txt_[TxtSkilled]->clear();
    setEntryButtons(false, false, false);
    common::openEntryFields(*fields_, false);
    // Text left in the fields is no longer an entry in progress. Rows confirmed earlier remain in
    // the list and can still be saved.
    guard_->markShown(rowFields());
}

void TeamAttendanceWindow::save()
{
    if (list_->rowCount() == 0) {
        prompter_.tell(TeamAttendanceStore::kNothingToSave);
        return;
    }
    std::vector<TeamAttendanceRecord> rows;
    // Collected in grid order, so line n of a refusal is grid row n - 1. The user may have sorted
    // the grid since the rows were entered.
    for (int r = 0; r < list_->rowCount(); ++r)
        rows.push_back(listedRecord(r));
    QStringList numbers;
    // A new batch shows a number a row, the first read and the next ones following it.
    QStringList previewed;
    if (newBatch_)
        for (int r = 0; r < list_->rowCount(); ++r)
            previewed << platform::trimmedText(common::cellText(list_, r, ColNumber));
    common::SaveSteps steps;
    // A new batch is inserted under freshly drawn numbers, listed records are updated under their
    // own. numbers is filled by saveNew alone and stays empty for listed records.
    steps.save = [&](const common::Answers&) {
        return newBatch_ ? store_.saveNew(rows, &numbers) : store_.saveListed(rows);
    };
    steps.failedNotice = TeamAttendanceStore::kSaveFailed;
    const common::SaveOutcome outcome = common::runSave(*this, prompter_, steps);
    // The rows may have been stored. The numbers are kept for unsettled_, whose callback shows
    // them if the batch is found in the database later.
    if (outcome.status == common::SaveOutcome::Status::Unknown)
        unsettledNumbers_ = numbers;
    if (!outcome.saved()) {
        // The rows stay listed, still to be saved.
        if (outcome.refusal.line > 0)
            list_->selectRow(outcome.refusal.line - 1);
        return;
    }
    // Told as the rows were shown: every number drawn, not the first only.
    common::SaveOutcome stored = outcome;
    // Two rows give BZ240305001,BZ240305002, for instance. For listed records the outcome keeps
    // the count of rows written that saveListed returned.
    if (newBatch_)
        stored.number = numbers.join(u',');
    // The grid is brought up to date before the user is told, so the numbers in the message are
    // already on the screen. For listed records the empty list changes no number and the call
    // refreshes the versions.
    showSaved(numbers);
    // Previewed and drawn numbers are joined alike and in the same row order, so the two texts are
    // equal when every row got the number it showed.
    common::finishSave(prompter_, stored, {.waitingNotice = {}, .previewedNumber = previewed.join(u',')});
}

// The rows listed as stored, under the numbers drawn for a new batch; the
// fields closed.
void TeamAttendanceWindow::showSaved(const QStringList& numbers)
{
    {
        const QSignalBlocker quiet(list_);
        // Stops at the shorter of the two, so an empty or short list of numbers leaves the
        // remaining rows alone.
        for (int r = 0; r < numbers.size() && r < list_->rowCount(); ++r)
            list_->item(r, ColNumber)->setText(numbers.at(r));
        // The save changed the stored versions. Without this read the user's next change to the
        // same rows would be refused as stale because of his own save.
        refreshVersions();
    }
    // The rows are stored records now; a second 保存 must update them, not insert them again under
    // new numbers.
    newBatch_ = false;
    entrySettled();
    mode_ = EntryMode::Idle;
    common::enableActions(toolbar_, {ToolFind, ToolAdd, ToolPrint}, {ToolDelete, ToolSave});
    setEntryButtons(false, false, false);
    common::openEntryFields(*fields_, false);
}

// Deletes the record whose number the fields show, once the user agrees. The grid row goes after
// the store has deleted the record, so a refusal leaves the list as it was.
void TeamAttendanceWindow::removeChosen()
{
    const QString number = platform::trimmedText(txt_[TxtNumber]->text());
    if (number.isEmpty()) {
        prompter_.tell(kChooseRecord);
        return;
    }
    if (!prompter_.confirm(kAskDelete))
        return;
    const int row = list_->currentRow();
    // The version comes from the current grid row; with none current it is empty, and the store
    // decides on that.
    const QString version = row >= 0 ? listedRecord(row).version : QString();
    const common::WriteOutcome outcome = store_.remove(number, version);
    if (!outcome.ok) {
        common::tellRefusal(prompter_, outcome.refusal);
        return;
    }
    {
        // Removing a row moves the current cell; without the blocker, choose would load the
        // neighbouring row in the middle of the removal.
        const QSignalBlocker quiet(list_);
        if (list_->rowCount() <= 1)
            list_->setRowCount(0);
        else if (row >= 0)
            list_->removeRow(row);
    }
    common::StripeGridRows(list_);
    common::enableActions(toolbar_, {ToolFind, ToolAdd}, {});
    common::openEntryFields(*fields_, false);
    entrySettled();
}

// The same rule as the store's refuseOthersRecord, used here to set buttons and fields. The store
// decides again from the stored maker, so this is a convenience for the user.
bool TeamAttendanceWindow::mayChange(const QString& maker) const
{
    return session_.isSuperuser() || platform::trimmedText(maker) == session_.personName;
}

void TeamAttendanceWindow::choose(int row)
{
    // The list reports row -1 when it loses its current cell, and a row just inserted may have no
    // number yet; neither has a record to show.
    if (row < 0 || row >= list_->rowCount() || common::cellText(list_, row, ColNumber).isEmpty())
        return;
    const TeamAttendanceRecord record = listedRecord(row);
    txt_[TxtNumber]->setText(record.number);
    txt_[TxtContractor]->setText(record.contractor);
    team_->setEditText(record.team);
    txt_[TxtDate]->setText(record.date);
    txt_[TxtSkilled]->setText(record.skilled);
    txt_[TxtHelpers]->setText(record.helpers);
    txt_[TxtSite]->setText(record.site);
    txt_[TxtMaker]->setText(record.maker);
    txt_[TxtRemark]->setText(record.remark);
    // The fields show a listed row: no change of the user's, whatever rows
    // wait to be saved.
    guard_->markShown(rowFields());
    // Lets 确认 overwrite this row. While a new batch is open the mode is left as it stands.
    if (!newBatch_)
        mode_ = EntryMode::Editing;
    // Someone else's record is shown but stays closed: the fields cannot be edited, and 确认, 删除 and
    // 保存 are off.
    const bool may = mayChange(record.maker);
    // A record of a batch not saved yet is no stored record to delete.
    common::enableActions(toolbar_, may ? QList<int>{ToolSave} : QList<int>{},
                          may ? QList<int>{} : QList<int>{ToolDelete, ToolSave});
    if (may && !newBatch_)
        common::enableActions(toolbar_, {ToolDelete}, {});
    cmd_[CmdConfirm]->setEnabled(may);
    cmd_[CmdClear]->setVisible(may);
    // Opened last, once the values are in and the buttons fit the record's maker.
    common::openEntryFields(*fields_, may);
}

} // namespace employees
