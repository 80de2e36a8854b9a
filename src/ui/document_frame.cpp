/*
 * Drives a document window through its states, from a toolbar caption down to the window's own
 * overrides. A caption passes through command() and onCommand() to a step such as start(), find()
 * or save(), which calls those overrides and lets applyState() switch the toolbar and the entry
 * panel. The shown number, second key and version are cleared together when a document goes, and
 * save() reads an empty shownNumber_ as a new entry. The derived constructor must end with
 * install(), because the steps use the entry panel, the guard and the unsettled write set there.
 */
#include "ui/document_frame.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "ui/enter_walk.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/line_grid.h"
#include "common/unsettled_write.h"
#include "common/store_transaction.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

namespace common {

namespace {

struct CommandCaption {
    DocumentCommand command;
    const char* caption;
};

// A command needs a row here to have a standard caption; without one commandCaption() answers an
// empty string and its button would have no text.
constexpr CommandCaption kCaptions[] = {
    {DocumentCommand::Find, "查找"},   {DocumentCommand::Add, "添加"},   {DocumentCommand::Delete, "删除"},
    {DocumentCommand::Save, "保存"},   {DocumentCommand::Print, "打印"}, {DocumentCommand::Reset, "重置"},
    {DocumentCommand::Calculator, "计算器"}, {DocumentCommand::Exit, "退出"},
};

// The commands whose state the toolbar states decide.
constexpr DocumentCommand kSwitched[] = {DocumentCommand::Find, DocumentCommand::Add, DocumentCommand::Delete,
                                         DocumentCommand::Save, DocumentCommand::Print};

// Takes a document's rows out of the list; the row walked from moves with
// them, so that 上一条/下一条 go on from where the document stood.
QString listedText(const QTableWidget& list, int row, int column)
{
    // A column of -1 stands for a key the list does not have. It reads as empty, as a cell without
    // an item does, so it compares equal to an empty key.
    const QTableWidgetItem* item = column >= 0 ? list.item(row, column) : nullptr;
    return item ? platform::trimmedText(item->text()) : QString();
}

// Both keys must match for a row to go. Where the list has no second key column both sides are
// empty, and the number decides alone.
void removeListedRows(QTableWidget& list, int numberColumn, const QString& number, int secondKeyColumn,
                      const QString& secondKey, int& walkedRow)
{
    // Runs from the bottom up, so that removing a row does not shift those still to be checked.
    // With row 3 walked from and rows 2 and 3 matching, walkedRow goes from 3 to 2 to 1, and 下一条
    // then opens row 2, which was row 4 before.
    for (int row = list.rowCount() - 1; row >= 0; --row) {
        if (listedText(list, row, numberColumn) != number || listedText(list, row, secondKeyColumn) != secondKey)
            continue;
        list.removeRow(row);
        if (row <= walkedRow)
            --walkedRow;
    }
}

} // namespace

QString commandCaption(DocumentCommand command)
{
    for (const CommandCaption& c : kCaptions)
        if (c.command == command)
            return QString::fromUtf8(c.caption);
    return {};
}

QList<ToolbarCommand> standardToolbar(const QList<DocumentCommand>& commands)
{
    QList<ToolbarCommand> toolbar;
    for (DocumentCommand command : commands)
        toolbar.append({command, commandCaption(command)});
    return toolbar;
}

// The parameter has been moved from by the time the body runs, so the body reads declaration_
// only. The entry panel does not exist yet: the list panel is built here, and install() lays it
// out.
DocumentWindow::DocumentWindow(platform::Prompter& prompter, DocumentDeclaration declaration, QWidget* parent)
    : QDialog(parent), prompter_(prompter), declaration_(std::move(declaration))
{
    setObjectName(declaration_.name);
    setWindowTitle(declaration_.caption);
    resize(declaration_.size);

    QStringList captions;
    for (const ToolbarCommand& c : declaration_.toolbar)
        captions << c.caption;
    // The button hands back its caption, and command() finds the command by it. Captions go in
    // toolbar order, which enable() relies on to match buttons with commands by position.
    toolbar1_ = makeToolbar(declaration_.toolbarName, captions, [this](const QString& caption) { command(caption); });
    toolbar2_ = new QToolBar;
    toolbar2_->setObjectName(QStringLiteral("Toolbar2"));
    if (!declaration_.resultsCaption.isEmpty()) {
        QAction* showList = toolbar2_->addAction(declaration_.resultsCaption);
        showList->setObjectName(declaration_.resultsCaption);
        // Showing the list panel is enough: eventFilter() hides the entry panel in answer.
        connect(showList, &QAction::triggered, this, [this] { listPanel_->setVisible(true); });
    }
    previous_ = makeButton(QStringLiteral("Command21"), QStringLiteral("上一条"));
    next_ = makeButton(QStringLiteral("Command22"), QStringLiteral("下一条"));
    connect(previous_, &QPushButton::clicked, this, [this] { walk(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { walk(1); });

    listPanel_ = new QWidget;
    listPanel_->setObjectName(QStringLiteral("Picture2"));
    list_ = makeListGrid(QStringLiteral("MSF"), declaration_.listHeaders, declaration_.listWidths);
    attachGridBehaviour(list_, GridBehaviours(GridBehaviour::SortOnHeaderClick) | GridBehaviour::WheelByRow);
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openListed(row); });
    auto* title = new QLabel(QStringLiteral("<b>数据显示区</b>"));
    title->setObjectName(QStringLiteral("lblTitle"));
    auto* listLayout = new QVBoxLayout(listPanel_);
    listLayout->addWidget(title);
    listLayout->addWidget(list_);
    if (!declaration_.listNote.isEmpty())
        listLayout->addWidget(new QLabel(declaration_.listNote));
}

DocumentWindow::~DocumentWindow() = default;

// Runs inside the window's constructor, once its fields exist. The order matters: entry_ is set
// before the event filter and the guard that work on it, and the guard and the unsettled write
// exist before reset() puts the window in its first state.
void DocumentWindow::install(QWidget* entryPanel)
{
    entry_ = entryPanel;
    auto* top = new QHBoxLayout;
    top->addWidget(toolbar1_);
    top->addStretch();
    top->addWidget(previous_);
    top->addWidget(next_);
    top->addWidget(toolbar2_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(entry_);
    layout->addWidget(listPanel_);
    // The list lies over the entry panel: showing one hides the other.
    listPanel_->installEventFilter(this);
    // What is unsaved is the entry panel's, against the document as it was
    // started, shown or saved: the frame marks each of those itself.
    declareEntryPanel(*this, *entry_);
    // The guard takes the window as holding an entry while a new document is typed or a shown one
    // may be changed. A shown document without canChange does not count, and neither do the other
    // states.
    guard_ = new EntryGuard(*this, prompter_, kAskDiscard);
    guard_->setHoldsEntry([this] {
        return state_ == DocumentState::New || (state_ == DocumentState::Shown && rights_.canChange);
    });
    guard_->marksItself();
    unsettled_ = new UnsettledWrite(*this, prompter_, [this](const QString& number) { showStored(number); });
    UnsettledWrite::TypedEntry typed = typedEntry();
    // These two answers are the frame's and replace whatever typedEntry() put there, since only
    // the frame knows the state and the rights.
    typed.takesChange = [this] { return state_ == DocumentState::Shown && takesChange(); };
    typed.asSaved = [this] { holdStoredAsSaved(); };
    unsettled_->keepsTyping(std::move(typed));
    // Calls the window's clearDocument() and resetDocument(), so each field they touch must have
    // been built before install().
    reset();
    installEnterWalk(entry_);
}

// Made without a parent; the window that asks for it lays it out in its entry panel. A window that
// never asks has no review panel, which is why other methods test the pointer.
QGroupBox* DocumentWindow::reviewPanel()
{
    if (reviewPanel_)
        return reviewPanel_;
    reviewPanel_ = new QGroupBox;
    reviewPanel_->setObjectName(QStringLiteral("FrmSh"));
    auto* grid = new QGridLayout(reviewPanel_);
    const char* labels[] = {"审核状态：", "审核人", "审核日期", "审核意见："};
    // Two label and box pairs to a row: i = 1 gives row 0, columns 2 and 3, and i = 2 gives row 1,
    // columns 0 and 1. showReview() fills the boxes in this same order.
    for (int i = 0; i < 4; ++i) {
        reviewBox_[i] = makeTextBox(QStringLiteral("TxtSh%1").arg(i));
        reviewBox_[i]->setReadOnly(true);
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i])), i / 2, (i % 2) * 2);
        grid->addWidget(reviewBox_[i], i / 2, (i % 2) * 2 + 1);
    }
    reviewPanel_->hide();
    return reviewPanel_;
}

// Made on first use like the review panel, and hidden until showReview() has a text for it.
QLabel* DocumentWindow::stateLabel()
{
    if (!stateLabel_) {
        stateLabel_ = new QLabel;
        stateLabel_->setObjectName(QStringLiteral("LabSh"));
        stateLabel_->hide();
    }
    return stateLabel_;
}

// ------------------------------------------------------------ commands

void DocumentWindow::command(const QString& caption)
{
    // A caption the toolbar does not declare matches nothing and does nothing.
    for (const ToolbarCommand& c : declaration_.toolbar)
        if (c.caption == caption)
            onCommand(c.command);
}

void DocumentWindow::onCommand(DocumentCommand command)
{
    // 保存 takes what an open line editor holds as Enter would, and stops
    // where Enter would refuse it: a typed figure is never replaced unsaid.
    if (command == DocumentCommand::Save && !commitLineEditors())
        return;
    // Floating editors are closed before the command runs, so that it does not clear or reload the
    // panel under an open one.
    finishEditing();
    switch (command) {
    case DocumentCommand::Find: find(); break;
    case DocumentCommand::Add:
        // A save not known yet stays the entry's: asked about, never dropped.
        if (unsettled_->mayLeave(kAddEntryStep))
            start();
        break;
    case DocumentCommand::Delete: remove(); break;
    case DocumentCommand::Save: save(); break;
    // Prints the number kept for printing, not shownNumber_: after a save shownNumber_ is already
    // empty while printNumber_ still names the saved document.
    case DocumentCommand::Print: printDocument(printNumber_); break;
    case DocumentCommand::Reset:
        // It drops the entry as Esc does, and asks before it as Esc does,
        // in its own words: the window stays.
        if (guard_->mayDrop(kAskReset))
            reset();
        break;
    case DocumentCommand::Calculator:
        if (!openCalculator())
            prompter_.tell(kNoCalculator);
        break;
    case DocumentCommand::Exit: reject(); break;
    }
}

bool DocumentWindow::commitLineEditors()
{
    // Searches the whole window at any depth and stops at the first grid that refuses, leaving the
    // grids after it uncommitted.
    for (LineGrid* grid : findChildren<LineGrid*>())
        if (!grid->commitEditor())
            return false;
    return true;
}

void DocumentWindow::enable(DocumentCommand command, bool on)
{
    // The toolbar's actions carry no command, so the position links the two: action i belongs to
    // declared command i. An action added in between would shift the rest; the size check only
    // keeps the index in range.
    const QList<QAction*> actions = toolbar1_->actions();
    for (int i = 0; i < declaration_.toolbar.size() && i < actions.size(); ++i)
        if (declaration_.toolbar[i].command == command)
            actions[i]->setEnabled(on);
}

// Whether 保存 is offered on a shown document: its state's and its rights'.
bool DocumentWindow::takesChange() const
{
    return declaration_.states.shown.contains(DocumentCommand::Save) && rights_.canChange;
}

// The one place where state_ and rights_ change. Rights left out fall back to none, so a caller
// that still needs the old ones must save them first, as find() does, or pass them on.
void DocumentWindow::applyState(DocumentState state, const DocumentRights& rights)
{
    state_ = state;
    // Each state change ends the mark of an earlier save, so showStored() can set it only after
    // the document has been shown.
    showsEarlierSave_ = false;
    rights_ = rights;
    // The entry panel takes input only while a document is open, new or
    // shown: after a save, a delete or 重置 what was typed would be dropped
    // by the next 添加 without a word. (While the finder runs it stays as it
    // was: a search that fails leaves the lines found before.)
    if (entry_ && state != DocumentState::Listing)
        entry_->setEnabled(state == DocumentState::New || state == DocumentState::Shown);
    const ToolbarStates& s = declaration_.states;
    const QList<DocumentCommand>& on = state == DocumentState::Opened    ? s.opened
                                       : state == DocumentState::Listing ? s.listing
                                       : state == DocumentState::New     ? s.newDocument
                                       : state == DocumentState::Shown   ? s.shown
                                                                         : s.saved;
    // Rights only narrow what the state offers, and only in the shown state. With 保存 in the shown
    // list and canChange false the button is off; with canChange true and 保存 not in the list it
    // stays off as well.
    for (DocumentCommand command : kSwitched) {
        bool enabled = on.contains(command);
        if (state == DocumentState::Shown && (command == DocumentCommand::Delete || command == DocumentCommand::Save))
            enabled = enabled && rights.canChange;
        if (state == DocumentState::Shown && command == DocumentCommand::Print)
            enabled = enabled && rights.canPrint;
        enable(command, enabled);
    }
}

// Takes the window back to how it opened: unlike start(), it also drops the found rows, the row
// walked from and the number kept for printing.
void DocumentWindow::reset()
{
    clearDocument();
    resetDocument();
    list_->setRowCount(0);
    shownNumber_.clear();
    shownSecondKey_.clear();
    shownVersion_.clear();
    printNumber_.clear();
    previewedNumber_.clear();
    previewFailed_ = false;
    listRow_ = -1;
    applyState(DocumentState::Opened);
    entry_->setEnabled(false);
    // The review panel and the state label are null in a window that never asked for them.
    for (QWidget* w : std::initializer_list<QWidget*>{listPanel_, toolbar2_, previous_, next_, reviewPanel_, stateLabel_})
        if (w)
            w->hide();
    markUnchanged();
}

// Begins a new entry. The found rows stay in the hidden list, but the button that brings it back
// is hidden too until a search or showList() shows it again.
void DocumentWindow::start()
{
    previous_->hide();
    next_->hide();
    toolbar2_->hide();
    listPanel_->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{reviewPanel_, stateLabel_})
        if (w)
            w->hide();
    entry_->setEnabled(true);
    clearDocument();
    shownNumber_.clear();
    shownSecondKey_.clear();
    shownVersion_.clear();
    // Cleared before startDocument(), which may read a new preview through previewNumber() and set
    // both fields again.
    previewedNumber_.clear();
    previewFailed_ = false;
    applyState(DocumentState::New);
    startDocument();
    // Marked after startDocument(), so that the values it fills in do not count as changes, and
    // before pickOnStart(), so that what the user picks does.
    markUnchanged();
    pickOnStart();
}

void DocumentWindow::find()
{
    previous_->hide();
    next_->hide();
    // A second 查找 from the list keeps the state stored by the first. Otherwise hideList() would go
    // back to the listing state instead of the document. The rights are kept because applyState()
    // below resets them.
    if (state_ != DocumentState::Listing) {
        stateBeforeList_ = state_;
        rightsBeforeList_ = rights_;
    }
    applyState(DocumentState::Listing);
    findDocuments();
}

void DocumentWindow::save()
{
    // A typed figure that is no number is refused before the window's own
    // checks: whatever else they say, it would be read wrongly.
    const SaveOutcome outcome = runSave(*this, prompter_, {figuresFirst(*entry_, [this] { return checkEntry(); }),
                                                    [this](const Answers& answers) { return saveDocument(answers); },
                                                    declaration_.saveFailedNotice, {}, [this] { return entryPrint(*this); }});
    // Nothing has been cleared here, so the user goes on with the same entry. A refusal about a
    // figure takes the focus first; focusProblem() gets those that focusFigure() does not handle.
    if (!outcome.saved()) {
        if (!focusFigure(*entry_, outcome.refusal))
            focusProblem(outcome.refusal);
        return;
    }
    // Only a new entry has a preview to compare, so this must be read before shownNumber_ is
    // cleared below. If 添加 showed 12 and the save took 13, finishSave() gets both; for a changed
    // document it gets an empty preview. The exchange also empties the fields for the next entry.
    const QString previewed = shownNumber_.isEmpty() ? std::exchange(previewedNumber_, {}) : QString();
    const bool previewFailed = shownNumber_.isEmpty() && std::exchange(previewFailed_, false);
    shownNumber_.clear();
    shownSecondKey_.clear();
    shownVersion_.clear();
    // Set before finishSave(), whose print callback reads it. It keeps the number as the save
    // returned it, while the copy in told carries the one the user knows.
    printNumber_ = outcome.number;
    SaveOutcome told = outcome;
    told.number = storedNumber(outcome);
    showMoneyAsStored(*entry_);
    finishSave(prompter_, told,
               {declaration_.printOffer, [this](const QString&) { printDocument(printNumber_); },
                declaration_.waitingNotice, previewed, previewFailed, declaration_.savedNotice});
    // Comes after finishSave(), so the messages and the print offer run while the panel still
    // holds the document; it is emptied at the end.
    applyState(DocumentState::Saved);
    // A document waiting for its review prints only once it is effective:
    // 打印 stays off until it is shown again.
    if (outcome.level > 0) {
        printNumber_.clear();
        enable(DocumentCommand::Print, false);
    }
    clearDocument();
    markUnchanged();
}

// An earlier save of the entry on screen was committed after all: the
// entry is that stored document now, shown as a listed one is (its rights,
// its review). Where it cannot be read back it goes as after any save.
void DocumentWindow::showStored(const QString& number)
{
    // The answer can come late: once the window is closed or has left the new state, the entry it
    // concerned is no longer on screen.
    if (!isVisible() || state_ != DocumentState::New)
        return;
    finishEditing();
    clearDocument();
    previewedNumber_.clear();
    previewFailed_ = false;
    // No list row stands behind this document, so listedCells() must give nothing while it loads.
    openingRow_ = -1;
    bool shown = false;
    // An empty number skips the read and ends below without a message. showStoredEntry() runs
    // inside tryDb() because reading the key or the document may fail in the database.
    if (!number.isEmpty() && !tryDb([&] { shown = showStoredEntry(number); }))
        prompter_.tell(kReadFailed);
    if (!shown) {
        // Emptied a second time, because a load that failed midway may have filled part of the
        // panel.
        clearDocument();
        forgetShownDocument();
        printNumber_.clear();
        applyState(DocumentState::Saved);
        // The saved state would normally offer 打印, but no number is left to print.
        enable(DocumentCommand::Print, false);
        markUnchanged();
        return;
    }
    // Set after showStoredEntry(), whose way through applyState() clears it.
    showsEarlierSave_ = true;
    markUnchanged();
}

// The stored document stays on screen as a save leaves the window: its
// fields take no typing and 保存 is off, so that the next entry is begun by
// 添加, never typed over it as its change.
void DocumentWindow::holdStoredAsSaved()
{
    if (state_ != DocumentState::Shown || !showsEarlierSave_)
        return;
    const DocumentRights rights = rights_;
    applyState(DocumentState::Saved, rights);
    // applyState() narrows 打印 by the rights only in the shown state, so in the saved state
    // canPrint has to be applied here.
    enable(DocumentCommand::Print, declaration_.states.saved.contains(DocumentCommand::Print) && rights.canPrint);
    markUnchanged();
}

bool DocumentWindow::showStoredEntry(const QString& number)
{
    // The key may differ from the number; from here on the document is known by the key, which
    // later saves and deletes use.
    const QString key = storedKey(number);
    const std::optional<ShownDocument> shown = loadDocument(key);
    if (!shown)
        return false;
    showDocument(key, *shown);
    showReview(shown->review, shown->rights);
    return true;
}

UnsettledWrite::TypedEntry DocumentWindow::typedEntry()
{
    return typedEntryOf(*this);
}

// Without a shown number there is nothing stored to delete. The version goes along as it was
// loaded, and if the delete does not go through, the document stays as it was.
void DocumentWindow::remove()
{
    if (shownNumber_.isEmpty())
        return;
    const WriteOutcome outcome = runDelete(*this, prompter_, DeleteOf{shownNumber_, shownDocumentNumber()},
                                           declaration_.askDelete,
                                           [this] { return deleteDocument(shownNumber_, shownVersion_); });
    if (!outcome.ok)
        return;
    // A deleted document leaves the list it was opened from.
    removeListedRows(*list_, declaration_.numberColumn, shownNumber_, declaration_.secondKeyColumn,
                     shownSecondKey_, listRow_);
    if (list_->rowCount() == 0)
        toolbar2_->hide();
    // The walking buttons can only be taken away here, never brought back: one that was hidden
    // stays hidden, and both go when fewer than two rows remain.
    previous_->setVisible(!previous_->isHidden() && list_->rowCount() >= 2);
    next_->setVisible(!next_->isHidden() && list_->rowCount() >= 2);
    shownNumber_.clear();
    shownSecondKey_.clear();
    shownVersion_.clear();
    printNumber_.clear();   // the voucher of a deleted document is gone with it
    // afterDelete() runs first and may empty the panel. The old rights are passed on for a window
    // that stays in the shown state after a delete.
    applyState(afterDelete(), rights_);
    markUnchanged();
}

WriteOutcome DocumentWindow::deleteDocument(const QString&, const QVariant&)
{
    return WriteOutcome::refused({});
}

// ------------------------------------------------------------ list

void DocumentWindow::showFound(const std::vector<QStringList>& rows)
{
    // The old rows go even when nothing was found, so that none of them can be opened as a result
    // of this search.
    list_->setRowCount(0);
    if (rows.empty()) {
        prompter_.tell(kNothingFound);
        return;
    }
    list_->setRowCount(int(rows.size()));
    // Cells beyond the last column are dropped. A short row leaves cells without an item, which is
    // why the code that reads the list tests for null.
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size() && c < list_->columnCount(); ++c)
            list_->setItem(r, c, new QTableWidgetItem(rows[size_t(r)].at(c)));
    listPanel_->show();
    toolbar2_->show();
}

void DocumentWindow::showQueried(const std::function<platform::Rows()>& read, const QString& nothingFound)
{
    // A failed read returns before the list is touched, so the rows found earlier stay.
    const std::optional<platform::Rows> found = readListOrTell(prompter_, read);
    if (!found)
        return;
    const platform::Rows& rows = *found;
    if (rows.isEmpty()) {
        list_->setRowCount(0);
        prompter_.tell(nothingFound);
        return;
    }
    std::vector<QStringList> cells;
    for (int r = 0; r < rows.size(); ++r) {
        // The running number takes column 0 and shifts the rest by one: the first queried column
        // lands in list column 1, the default numberColumn.
        QStringList row{QString::number(r + 1)};
        for (int c = 0; c < rows.columnCount(); ++c)
            row << fieldText(rows.at(r, c));
        cells.push_back(row);
    }
    showFound(cells);
}

// Serves the double-click and walk(). A row out of range or without a number is ignored.
void DocumentWindow::openListed(int row)
{
    if (row < 0 || row >= list_->rowCount())
        return;
    const QTableWidgetItem* item = list_->item(row, declaration_.numberColumn);
    const QString number = item ? platform::trimmedText(item->text()) : QString();
    if (number.isEmpty())
        return;
    finishEditing();
    // Asked before anything is cleared, so that a refusal leaves the document on screen as it is.
    if (!unsettled_->mayLeave(kOpenAnotherEntryStep))
        return;
    clearDocument();
    std::optional<ShownDocument> shown;
    // Set before the load, because loadDocument() may read the row through listedCells().
    openingRow_ = row;
    // Only a database failure is told here; when loadDocument() returns nothing, it has told why
    // itself.
    if (!tryDb([&] { shown = loadDocument(number); }))
        prompter_.tell(kReadFailed);
    if (!shown) {
        // Nothing half shown: the list stays, and the emptied panel is no
        // document the toolbar could save or delete.
        forgetShownDocument();
        printNumber_.clear();
        applyState(DocumentState::Listing);
        markUnchanged();
        return;
    }
    // The keys are taken over only after a successful load, so 保存 and 删除 never act on a document
    // that did not come up.
    shownNumber_ = number;
    shownSecondKey_ = listedText(*list_, row, declaration_.secondKeyColumn);
    shownVersion_ = shown->version;
    printNumber_ = number;
    applyState(DocumentState::Shown, shown->rights);
    showReview(shown->review, shown->rights);
    listPanel_->hide();
    entry_->setEnabled(true);
    // Moved only on success: after a failed load 上一条 and 下一条 still count from the last document
    // opened.
    listRow_ = row;
    previous_->setVisible(list_->rowCount() >= 2);
    next_->setVisible(list_->rowCount() >= 2);
    markUnchanged();
}

void DocumentWindow::setListConditions(QWidget* conditions)
{
    // The cast holds because the constructor gives the panel a QVBoxLayout; another layout there
    // would break it. Position 0 puts the conditions above the title.
    static_cast<QVBoxLayout*>(listPanel_->layout())->insertWidget(0, conditions);
}

void DocumentWindow::showList()
{
    listPanel_->show();
    toolbar2_->show();
}

void DocumentWindow::hideList()
{
    listPanel_->hide();
    // The search left shownNumber_ alone, so the old state and rights fit the document again. If
    // another state was set meanwhile, that one stands.
    if (state_ == DocumentState::Listing)
        applyState(stateBeforeList_, rightsBeforeList_);
}

QStringList DocumentWindow::listedCells() const
{
    QStringList cells;
    // Without a row being opened the loop does not start and the result is empty. A missing item
    // still adds an empty text, so that positions match the list's columns.
    for (int c = 0; openingRow_ >= 0 && openingRow_ < list_->rowCount() && c < list_->columnCount(); ++c) {
        const QTableWidgetItem* item = list_->item(openingRow_, c);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

void DocumentWindow::showReview(const ReviewView& review, const DocumentRights& rights)
{
    if (reviewPanel_) {
        // Level 0 hides the panel and also blanks the boxes, so that no text of the document shown
        // before remains in them.
        reviewPanel_->setVisible(review.level > 0);
        const QString texts[] = {review.state, review.reviewer, review.date.toString(Qt::ISODate), review.opinion};
        for (int i = 0; i < 4; ++i)
            reviewBox_[i]->setText(review.level > 0 ? texts[i] : QString());
    }
    if (stateLabel_) {
        stateLabel_->setText(rights.stateLabel);
        stateLabel_->setVisible(!rights.stateLabel.isEmpty());
    }
}

void DocumentWindow::walk(int step)
{
    finishEditing();
    // From listRow_ 0 a step of -1 gives -1 and the first-document message; in a list of 5 a step
    // of 1 from row 4 gives 5 and the last-document message.
    const int target = listRow_ + step;
    if (target < 0) {
        prompter_.tell(kFirstDocument);
        return;
    }
    if (target >= list_->rowCount()) {
        prompter_.tell(kLastDocument);
        return;
    }
    list_->setCurrentCell(target, 0);
    openListed(target);
}

void DocumentWindow::showDocument(const QString& number, const ShownDocument& shown)
{
    shownNumber_ = number;
    // No list row is behind this document, so a second key left from a listed one must not stay
    // with it.
    shownSecondKey_.clear();
    shownVersion_ = shown.version;
    printNumber_ = number;
    applyState(DocumentState::Shown, shown.rights);
    entry_->setEnabled(true);
}

QString DocumentWindow::previewNumber(const std::function<QString()>& read)
{
    previewedNumber_ = previewNumberOrTell(prompter_, read);
    // An empty number is the sign of failure. It is kept apart from the number because save()
    // passes both to finishSave(), and setPreviewedNumbers() does nothing after a failure.
    previewFailed_ = previewedNumber_.isEmpty();
    return previewedNumber_;
}

// Leaves the state, the rights and the print number alone. With the number gone, 删除 returns at
// once and the next 保存 counts as one of a new entry.
void DocumentWindow::forgetShownDocument()
{
    shownNumber_.clear();
    shownSecondKey_.clear();
    shownVersion_.clear();
}

// ------------------------------------------------------------ leaving

void DocumentWindow::markUnchanged()
{
    // There is no guard before install() has made it.
    if (guard_)
        guard_->markUnchanged();
}

bool DocumentWindow::hasUnsavedChanges() const
{
    return guard_ && guard_->isUnsaved();
}

void DocumentWindow::reject()
{
    finishEditing();
    // A refusal returns without calling the base class, and that keeps the window open.
    if (guard_ && !guard_->mayLeave())
        return;
    QDialog::reject();
}

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Ties the two panels together in one place, so the other methods only show or hide the list.
    // The event still goes on to the base class.
    if (watched == listPanel_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        entry_->setVisible(event->type() == QEvent::Hide);
    return QDialog::eventFilter(watched, event);
}

void DocumentWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    centreOnScreen(*this);
}

} // namespace common
