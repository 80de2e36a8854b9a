/*
 * Runs the register or the archive window of a record kind, as its declaration says: two lists by
 * state on the left, one record's sheet on the right. controls_ maps each column name to its
 * input, and filling, reading, clearing and focusing the sheet all go through that map. A toolbar
 * click reaches its step through onTool; the step hands the sheet to the store, and a stored
 * change ends in afterStored, which empties the sheet and reloads the lists. pending_ tells
 * whether the sheet holds a new record, a listed one or nothing, and shownVersion_ carries the
 * loaded version back to the store.
 */
#include "siterecords/site_record_window.h"

#include "common/messages.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "platform/prompter.h"
#include "ui/enter_walk.h"
#include "ui/entry_layout.h"
#include "ui/grid_helper.h"
#include "ui/lines_box.h"
#include "ui/widgets.h"
#include "platform/db/db.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <array>

namespace siterecords {

namespace {

// The order is fixed by use: loadLists fills the cells in it, and showListed reads the number from
// column 1, the site from 2 and the day from 3.
const QStringList kListHeaders = {QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("工地名称"),
                                  QStringLiteral("日期")};
const QList<int> kListWidths = {500, 1300, 2000, 900};
// The field of this column gets the pick button and is not opened for typing.
const QString kSiteColumn = QStringLiteral("工地名称");

// The captions are also the keys by which onTool picks a step and tools finds a button, so a
// changed caption must be changed there as well.
QStringList registerTools()
{
    return {QStringLiteral("添加"), QStringLiteral("保存"), QStringLiteral("删除"),
            QStringLiteral("打印"), QStringLiteral("刷新"), QStringLiteral("退出")};
}

// There is no 添加, 保存 or 删除 here, so an archive window changes records only by archiving and
// undoing it.
QStringList archiveTools()
{
    return {QStringLiteral("归档"), QStringLiteral("取消归档"), QStringLiteral("刷新"), QStringLiteral("退出")};
}

} // namespace

// The size is relative to the application's font: a 9 point default gives a 15 point title.
QLabel* makeSheetTitle(const QString& text)
{
    auto* title = new QLabel(text);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    title->setFont(font);
    return title;
}

// The store is built from the declaration's profile, so that pointer must be set. The lists and
// the sheet have to exist before the calls at the end, which clear the inputs, close them and fill
// the grids.
SiteRecordWindow::SiteRecordWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                   const RecordWindowDeclaration& declaration,
                                   std::function<void(QWidget&)> pickSite, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , declaration_(declaration)
    , store_(db, session, *declaration.profile)
    , pickSite_(std::move(pickSite))
{
    setObjectName(declaration.name);
    setWindowTitle(declaration.caption);
    const bool isRegister = declaration.window == RecordWindow::Register;
    toolbar_ = common::makeToolbar(QStringLiteral("Toolbar1"), isRegister ? registerTools() : archiveTools(),
                                   [this](const QString& caption) { onTool(caption); });

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("SSTab"));
    // Tab 0 holds the unarchived and tab 1 the archived records; loadLists queries the states in
    // the same order.
    const QString tabNames[2] = {kUnarchived, kArchived};
    for (int tab = 0; tab < 2; ++tab) {
        lists_[tab] = common::makeListGrid(QStringLiteral("MSF%1").arg(tab), kListHeaders, kListWidths);
        common::attachGridBehaviour(lists_[tab], common::GridBehaviour::SortOnHeaderClick);
        // The tab is captured by value, so each grid keeps its own index after the loop has ended.
        connect(lists_[tab], &QTableWidget::cellClicked, this, [this, tab](int row, int) { showListed(tab, row); });
        tabs_->addTab(lists_[tab], tabNames[tab]);
    }
    tabs_->setMinimumWidth(340);

    auto* body = new QHBoxLayout;
    body->addWidget(tabs_);
    sheet_ = buildSheet();
    body->addWidget(sheet_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar_);
    layout->addLayout(body);
    resize(1100, 720);
    common::keepCentredOnScreen(*this);
    clearSheet();
    openEntry(false);
    loadLists();
}

QWidget* SiteRecordWindow::buildSheet()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("Picture1"));
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(makeSheetTitle(declaration_.title));

    statePanel_ = new QGroupBox;
    statePanel_->setObjectName(QStringLiteral("FrmSh"));
    auto* stateRow = new QHBoxLayout(statePanel_);
    const char* stateCaptions[2] = {"状态：", "归档人："};
    for (int i = 0; i < 2; ++i) {
        stateBoxes_[i] = common::makeTextBox(QStringLiteral("TxtSh%1").arg(i));
        stateRow->addWidget(new QLabel(QString::fromUtf8(stateCaptions[i])));
        stateRow->addWidget(stateBoxes_[i]);
    }
    // The panel only displays; it stays hidden until setShownState fills it for a chosen record.
    statePanel_->setEnabled(false);
    statePanel_->hide();
    column->addWidget(statePanel_);

    QHBoxLayout* row = nullptr;
    int rowNumber = -1;
    for (const RecordField& field : declaration_.fields) {
        // A new line starts whenever the row number differs from the previous field's, so fields
        // that share a line must be neighbours in the declaration. Rows 1, 1, 2 give two lines,
        // while 1, 2, 1 would give three.
        if (!row || field.row != rowNumber) {
            row = new QHBoxLayout;
            // The first field of a line decides whether it stretches, so a multi-line text should
            // lead its line if it is to take up spare height.
            column->addLayout(row, field.kind == FieldKind::Lines ? 1 : 0);
            rowNumber = field.row;
        }
        row->addWidget(new QLabel(field.caption));
        row->addWidget(fieldControl(field), 1);
        if (field.column == kSiteColumn) {
            QPushButton* pick = common::makeButton(QStringLiteral("CmdLoad2"), QStringLiteral("…"));
            pick->setMaximumWidth(28);
            const bool picks = declaration_.window == RecordWindow::Register || declaration_.archiveSheetOpen;
            // Without a callback the button stays disabled, because calling an empty std::function
            // throws.
            pick->setEnabled(picks && bool(pickSite_));
            connect(pick, &QPushButton::clicked, this, [this] { pickSite_(*this); });
            row->addWidget(pick);
        }
    }
    common::installEnterWalk(sheet);
    return sheet;
}

// Creates the input for one field, registers it under its column and sets whether it starts open.
// The returned widget is the one to lay out, which for a date is not the registered one.
QWidget* SiteRecordWindow::fieldControl(const RecordField& field)
{
    QWidget* control = nullptr;
    switch (field.kind) {
    case FieldKind::Line: {
        QLineEdit* box = common::makeTextBox(field.objectName);
        // The column's width: a longer text would fail the save on PostgreSQL.
        if (field.maxLength > 0)
            box->setMaxLength(field.maxLength);
        control = box;
        break;
    }
    case FieldKind::Lines:
        control = common::makeLinesBox(field.objectName, field.maxLength, field.column, prompter_);
        control->setMinimumHeight(60);
        break;
    case FieldKind::Choice: {
        QComboBox* choice = common::makeComboBox(field.objectName, field.items);
        // A combo box that is not editable has no line edit, so there is nothing to limit.
        if (field.maxLength > 0 && choice->lineEdit())
            choice->lineEdit()->setMaxLength(field.maxLength);
        control = choice;
        break;
    }
    case FieldKind::Date: {
        // The text box and its picker share one holder, so the layout and the enabling below treat
        // them as a single control.
        auto* holder = new QWidget;
        auto* pair = new QHBoxLayout(holder);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(0);
        QLineEdit* box = common::makeTextBox(field.objectName);
        pair->addWidget(box, 1);
        // The picker's name is derived from the box's: "TxtRq1" becomes "DTP1".
        const QString pickerName = QString(field.objectName).replace(QStringLiteral("TxtRq"), QStringLiteral("DTP"));
        pair->addWidget(common::makeDatePicker(pickerName, box));
        // The box is registered rather than the holder, because fieldText and setFieldText know
        // line edits but not a plain QWidget.
        controls_[field.column] = box;
        control = holder;
        break;
    }
    }
    if (field.kind != FieldKind::Date)
        controls_[field.column] = control;
    // Number, site and filler come from 添加, the site list and the login.
    const bool given = field.column == declaration_.numberColumn || field.column == kSiteColumn
        || field.column == declaration_.fillerField;
    bool open = !given;
    // In an archive whose sheet is closed, this replaces the rule above: only the columns the
    // archivist completes are open. For meeting minutes, which have none, every field would be
    // closed.
    if (declaration_.window == RecordWindow::Archive && !declaration_.archiveSheetOpen)
        open = declaration_.profile->archiveColumns.contains(field.column);
    control->setEnabled(open);
    return control;
}

// Captions without a button in this window are skipped. The second list is applied last, so a
// caption in both ends up disabled.
void SiteRecordWindow::tools(const QStringList& on, const QStringList& off)
{
    for (const QString& caption : on)
        if (QAction* action = toolbar_->findChild<QAction*>(caption))
            action->setEnabled(true);
    for (const QString& caption : off)
        if (QAction* action = toolbar_->findChild<QAction*>(caption))
            action->setEnabled(false);
}

void SiteRecordWindow::onTool(const QString& caption)
{
    // The state belongs to the record last chosen, so any tool hides it; choosing a record shows
    // it again.
    statePanel_->hide();
    if (caption == QStringLiteral("退出"))
        reject();
    else if (caption == QStringLiteral("添加"))
        add();
    else if (caption == QStringLiteral("保存"))
        save();
    else if (caption == QStringLiteral("删除"))
        remove();
    else if (caption == QStringLiteral("打印"))
        print();
    else if (caption == QStringLiteral("刷新"))
        refresh();
    else if (caption == QStringLiteral("归档"))
        archive(false);
    else if (caption == QStringLiteral("取消归档"))
        archive(true);
}

void SiteRecordWindow::loadLists()
{
    const QString states[2] = {kUnarchived, kArchived};
    // Both states are read in one call, so a failure leaves both grids as they were instead of
    // refreshing only one.
    const auto read = common::readListOrTell(prompter_, [&] {
        return std::array{store_.list(declaration_.window, states[0]), store_.list(declaration_.window, states[1])};
    });
    if (!read)
        return;
    for (int tab = 0; tab < 2; ++tab) {
        QTableWidget* grid = lists_[tab];
        const std::vector<ListedRecord>& rows = (*read)[size_t(tab)];
        // Dropping to zero rows first deletes the old cells before the new ones are set.
        grid->setRowCount(0);
        grid->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            // The first cell is the row's place in the query result, counted from 1, not a stored
            // value.
            const QString cells[4] = {QString::number(r + 1), rows[r].number, rows[r].site, rows[r].date};
            for (int c = 0; c < 4; ++c)
                grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
}

// Leaves pending_ alone, so each caller sets it to suit.
void SiteRecordWindow::clearSheet()
{
    for (const auto& [column, control] : controls_)
        setFieldText(column, QString());
    stateBoxes_[0]->clear();
    stateBoxes_[1]->clear();
    // The version goes with the fields; otherwise the next write could carry the version of a
    // record no longer on the sheet.
    shownVersion_.clear();
}

// A column without an input reads as empty text.
QString SiteRecordWindow::fieldText(const QString& column) const
{
    const auto found = controls_.find(column);
    if (found == controls_.end())
        return {};
    if (auto* box = qobject_cast<QLineEdit*>(found->second))
        return box->text();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(found->second))
        return lines->toPlainText();
    if (auto* choice = qobject_cast<QComboBox*>(found->second))
        return choice->currentText();
    return {};
}

void SiteRecordWindow::setFieldText(const QString& column, const QString& text)
{
    const auto found = controls_.find(column);
    if (found == controls_.end())
        return;
    if (auto* box = qobject_cast<QLineEdit*>(found->second))
        box->setText(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(found->second))
        lines->setPlainText(text);
    else if (auto* choice = qobject_cast<QComboBox*>(found->second)) {
        // A text that is not among the items gives index -1, which selects nothing. An editable
        // box then still shows the stored text, while a fixed one stays blank.
        choice->setCurrentIndex(choice->findText(text));
        if (choice->isEditable())
            choice->setEditText(text);
    }
}

// The number goes into record.number and is kept out of the values, since save decides by it
// between adding and changing. The version is the one read by showListed, or empty for a new
// record.
SiteRecord SiteRecordWindow::sheetRecord() const
{
    SiteRecord record;
    for (const auto& [column, control] : controls_)
        if (column != declaration_.numberColumn)
            record.values.insert(column, fieldText(column));
    record.number = platform::trimmedText(fieldText(declaration_.numberColumn));
    record.version = shownVersion_;
    return record;
}

// Puts a listed record on the sheet. The list's own cells go in first, so number, site and day are
// still shown if the load brings nothing back.
void SiteRecordWindow::showListed(int tab, int row)
{
    clearSheet();
    pending_ = Pending::Shown;
    QTableWidget* grid = lists_[tab];
    if (row < 0 || row >= grid->rowCount())
        return;
    const QString number = platform::trimmedText(grid->item(row, 1)->text());
    setFieldText(declaration_.numberColumn, number);
    setFieldText(kSiteColumn, grid->item(row, 2)->text());
    setFieldText(declaration_.dayField, grid->item(row, 3)->text());
    const std::optional<SiteRecord> record =
        common::readOr([&] { return store_.load(number); }, std::optional<SiteRecord>());
    if (record) {
        // The stored values then replace those from the list, which may have been read some time
        // ago.
        for (const auto& [column, control] : controls_)
            if (column != declaration_.numberColumn)
                setFieldText(column, record->value(column));
        shownVersion_ = record->version;
    }
    setShownState(record ? record->state : QString(), record ? record->archivist : QString());
    // Comes after the last fill, as does the same call in add, refresh and afterStored.
    common::markEntryUnchanged(*this);
}

// Any state other than 已归档, an empty one included, is treated as unarchived.
void SiteRecordWindow::setShownState(const QString& state, const QString& archivist)
{
    stateBoxes_[0]->setText(state);
    stateBoxes_[1]->setText(archivist);
    statePanel_->show();
    const bool archived = state == kArchived;
    openEntry(!archived);
    if (declaration_.window == RecordWindow::Register) {
        tools({QStringLiteral("添加"), QStringLiteral("打印")}, {});
        if (archived)
            tools({}, {QStringLiteral("保存"), QStringLiteral("删除")});
        else
            tools({QStringLiteral("保存"), QStringLiteral("删除")}, {});
    } else {
        // Only the step that fits the state is offered: an archived record can be undone, any
        // other can be archived.
        tools({QStringLiteral("刷新"), archived ? QStringLiteral("取消归档") : QStringLiteral("归档")},
              {archived ? QStringLiteral("归档") : QStringLiteral("取消归档")});
    }
}

void SiteRecordWindow::focusColumn(const QString& column)
{
    const auto found = controls_.find(column);
    // Qt gives no focus to a disabled widget, so a closed field is passed over.
    if (found != controls_.end() && found->second->isEnabled())
        found->second->setFocus(Qt::OtherFocusReason);
}

// The refusal names its field by column, the same key that controls_ uses, so the cursor can go
// straight to the input at fault.
void SiteRecordWindow::refuse(const common::Refusal& refusal)
{
    prompter_.tell(refusal.message);
    focusColumn(refusal.field);
}

// The sheet is cleared before the given values are set, as clearing afterwards would wipe them.
void SiteRecordWindow::add()
{
    pending_ = Pending::New;
    tools({QStringLiteral("添加"), QStringLiteral("保存"), QStringLiteral("打印")}, {QStringLiteral("删除")});
    clearSheet();
    openEntry(true);
    setFieldText(declaration_.fillerField, session_.personName);
    setFieldText(declaration_.numberColumn, common::previewNumberOrTell(prompter_, [&] { return store_.previewNumber(); }));
    // The day comes from the server, so a wrong clock on the workstation does not date the record.
    setFieldText(declaration_.dayField, db_.serverToday().toString(QStringLiteral("yyyy-MM-dd")));
    // The cursor starts in the first required column, so a profile must have at least one; it is
    // 检查类型 for inspections and 会议性质 for minutes.
    focusColumn(declaration_.profile->required.front().name);
    common::markEntryUnchanged(*this);
}

void SiteRecordWindow::save()
{
    if (pending_ == Pending::Nothing) {
        prompter_.tell(kNothingPending);
        return;
    }
    SiteRecord record = sheetRecord();
    // The number on a new sheet is only a preview. Dropping it makes the store insert the record
    // and draw a number; keeping it would make the store look for a stored record under that
    // number.
    if (pending_ == Pending::New)
        record.number.clear();
    const common::SaveOutcome outcome = common::saveEntry(*this, prompter_, [&] { return store_.save(record); });
    if (!outcome.saved()) {
        refuse(outcome.refusal);
        return;
    }
    // 保存 and 删除 go off because the emptied sheet has nothing left for them to act on.
    afterStored({QStringLiteral("添加"), QStringLiteral("打印")}, {QStringLiteral("保存"), QStringLiteral("删除")});
    // The sheet empties either way; without a word the user cannot tell a
    // stored record from a dropped one.
    prompter_.tell(kSaved);
}

void SiteRecordWindow::remove()
{
    const QString number = platform::trimmedText(fieldText(declaration_.numberColumn));
    // A new sheet shows a number as well, but one that may meanwhile belong to someone else's
    // record, so only a record chosen from a list can be deleted.
    if (number.isEmpty() || pending_ != Pending::Shown) {
        prompter_.tell(kChooseRecord);
        return;
    }
    if (!prompter_.confirm(common::kConfirmDeleteRecord))
        return;
    const common::WriteOutcome outcome = store_.remove(number, shownVersion_);
    if (!outcome.ok) {
        refuse(outcome.refusal);
        return;
    }
    afterStored({QStringLiteral("添加"), QStringLiteral("打印")}, {QStringLiteral("保存"), QStringLiteral("删除")});
}

// What is printed is the record as stored under the number on the sheet.
void SiteRecordWindow::print()
{
    const QString number = platform::trimmedText(fieldText(declaration_.numberColumn));
    if (number.isEmpty()) {
        prompter_.tell(declaration_.nothingToPrint);
        return;
    }
    // A new record's number is only a preview: another workstation may have
    // stored its own record under it since.
    if (pending_ == Pending::New) {
        prompter_.tell(kNotStored);
        return;
    }
    // The report reads from the user's own work table, which is made empty first and then receives
    // just this record.
    const QString workTable = session_.userTempTable();
    if (!common::CreateEmptyCopyTable(db_, prompter_, workTable, declaration_.profile->table))
        return;
    // A failed copy and a record that is no longer stored both come back as false and get the same
    // message.
    if (!common::readOr([&] { return store_.copyForPrint(number, workTable); }, false)) {
        prompter_.tell(kNotStored);
        return;
    }
    common::PrintRequest request;
    request.workTable = workTable;
    request.reportFile = declaration_.reportFile;
    request.output = printOutput_;
    if (!common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this))
        prompter_.tell(common::kPrintFailed);
}

void SiteRecordWindow::refresh()
{
    pending_ = Pending::Nothing;
    openEntry(false);
    // 保存 is enabled here with nothing pending; until a record is added or chosen, save answers it
    // with kNothingPending.
    if (declaration_.window == RecordWindow::Register)
        tools({QStringLiteral("添加"), QStringLiteral("保存"), QStringLiteral("打印")}, {QStringLiteral("删除")});
    else
        tools({QStringLiteral("归档"), QStringLiteral("取消归档")}, {QStringLiteral("刷新")});
    clearSheet();
    // The lists as the server holds them now: a write whose answer was lost
    // may have moved a record from one to the other.
    loadLists();
    common::markEntryUnchanged(*this);
}

// An archive or its undo whose answer was lost is the record's until the
// server says: the next one about it asks first, and one found done is
// told so and not sent again.
void SiteRecordWindow::archive(bool undo)
{
    const QString number = platform::trimmedText(fieldText(declaration_.numberColumn));
    // Only the undo asks for a number here. Archiving an empty sheet goes on to the store, whose
    // required columns refuse it.
    if (undo && number.isEmpty()) {
        prompter_.tell(kChooseRecord);
        return;
    }
    // The step and the number together form the key of the kept write, so archiving record 5 and
    // undoing it are two different writes.
    const QString step = undo ? QStringLiteral("取消归档") : QStringLiteral("归档");
    const common::WriteOutcome outcome = common::runKeptWrite(
        *this, prompter_, QStringLiteral("archive"),
        {step + u'\x1f' + number, number, QStringLiteral("对记录 %1 的%2").arg(number, step)},
        [&] { return undo ? store_.undoArchive(number, shownVersion_) : store_.archive(sheetRecord()); });
    if (!outcome.ok) {
        // An outcome can fail without a message; then nothing is told and the sheet stays as it
        // is.
        if (!outcome.refusal.message.isEmpty())
            refuse(outcome.refusal);
        return;
    }
    afterStored({QStringLiteral("归档")}, {QStringLiteral("取消归档"), QStringLiteral("刷新")});
}

// A write went through: nothing is pending, the sheet is empty, the lists
// show the stored state.
void SiteRecordWindow::afterStored(const QStringList& on, const QStringList& off)
{
    // The state is reset before the sheet is cleared and the lists are read, so even if reading
    // the lists fails, no further save or delete can act on the record just written.
    pending_ = Pending::Nothing;
    openEntry(false);
    tools(on, off);
    clearSheet();
    loadLists();
    common::markEntryUnchanged(*this);
}

// A register's sheet takes typing only while a record is added or an
// unarchived one is shown; an archive's sheet keeps the fields its
// declaration opens.
void SiteRecordWindow::openEntry(bool open)
{
    // In an archive window this does nothing, so the fields keep the state that fieldControl gave
    // them.
    if (declaration_.window == RecordWindow::Register)
        common::openEntryFields(*sheet_, open);
}

} // namespace siterecords
