/*
 * Lays out a window of entry pages and runs the single entry page, with its toolbar, fields and
 * list. In BookPage, mode_ decides which tools are on and whether the fields take input, while
 * shown_ holds the number and version that a save or delete acts on. Toolbar clicks go through
 * command and list rows through showRow; the hooks do the window's own reading and writing. When
 * the entry on the page changes, markEntryUnchanged makes the new contents the ones later typing
 * is compared with. build has to run before the other methods, since it creates the toolbar, the
 * list and the UnsettledWrite they use.
 */
#include "ui/book_frame.h"

#include "common/outcome_book.h"

#include "common/read_or.h"
#include "common/save_protocol.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/enter_walk.h"
#include "ui/figure_boxes.h"
#include "ui/fill_from_sql.h"
#include "ui/grid_helper.h"
#include "common/unsettled_write.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace common {

void layOutBookFrame(QDialog& window, const QString& title, const QString& rootKey, const QString& rootText,
                     const std::vector<std::pair<QString, QString>>& nodes, QTabWidget* tabs,
                     const std::function<void(const QString& code)>& nodeClicked, int queryPage,
                     QWidget* underTree)
{
    auto* top = common::makeToolbar(QStringLiteral("Toolbar1"), {QStringLiteral("查询"), QStringLiteral("退出")},
                                    [&window, tabs, queryPage](const QString& caption) {
                                        // A query page that exists but is not granted leaves the
                                        // click without effect; the window closes just when there
                                        // is no query page at all.
                                        if (caption == QStringLiteral("查询") && queryPage >= 0)
                                            showPageIfAvailable(tabs, queryPage);
                                        else
                                            window.reject();
                                    });
    auto* tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("Tree"));
    tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree, {rootText});
    root->setData(0, Qt::UserRole, rootKey);
    for (const auto& [key, text] : nodes) {
        auto* item = new QTreeWidgetItem(root, {text});
        item->setData(0, Qt::UserRole, key);
    }
    tree->expandAll();
    // The root is clickable too and goes through the same cut, so nodeClicked has to cope with
    // what is left of rootKey. A key of two characters or fewer arrives as an empty code.
    QObject::connect(tree, &QTreeWidget::itemClicked, &window, [nodeClicked](QTreeWidgetItem* item, int) {
        nodeClicked(item->data(0, Qt::UserRole).toString().mid(2));
    });

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("lblTitle"));
    leftLayout->addWidget(heading);
    leftLayout->addWidget(tree, 1);
    if (underTree)
        leftLayout->addWidget(underTree, 2);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    // Reads the titles from the tabs, so the pages have to be added before this function is
    // called; one added later would lack the property.
    for (int page = 0; page < tabs->count(); ++page)
        tabs->widget(page)->setProperty(OutcomeBook::kPageTitle, tabs->tabText(page));
    auto* splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(tabs);
    splitter->setStretchFactor(1, 4);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(top);
    layout->addWidget(splitter, 1);
    window.setStyleSheet(common::kEntryFieldStyle);
    common::installEnterWalk(&window);
    common::keepCentredOnScreen(window);
}

void applyPages(QTabWidget* tabs, const app::WindowProfile& profile)
{
    if (profile.selectedPage < 0)
        return;
    // Has to come before a page is chosen, because the choice below reads these enabled flags.
    for (int page = 0; page < tabs->count(); ++page)
        tabs->setTabEnabled(page, profile.visiblePages.isEmpty() || profile.visiblePages.contains(page));
    int page = profile.selectedPage;
    // Finds the first granted page when the wanted one is not. With four pages, 1 and 3 granted
    // and 0 wanted, the loop stops at 1. If none is granted it ends at the page count, which
    // showPageIfAvailable ignores, leaving the front page as it is.
    if (page >= tabs->count() || !tabs->isTabEnabled(page))
        for (page = 0; page < tabs->count() && !tabs->isTabEnabled(page); ++page) {
        }
    showPageIfAvailable(tabs, page);
}

void showPageIfAvailable(QTabWidget* tabs, int page)
{
    if (page >= 0 && page < tabs->count() && tabs->isTabEnabled(page))
        tabs->setCurrentIndex(page);
}

void refillOnFocus(QComboBox* box, platform::Db& db, const QString& sql)
{
    // The statement is copied but the database is held by reference, so it has to outlive the box.
    // An empty list stands in for a failed read.
    common::refillOnEntry(box, [&db, sql] { return common::readOr([&] { return db.query(sql).texts(); }, QStringList()); });
}

QLayout* framedFields(QWidget* frame)
{
    // Returned without an owner: build passes it to setLayout, which takes over the layout and
    // makes the frame a child of the fields widget.
    auto* layout = new QVBoxLayout;
    layout->addWidget(frame);
    return layout;
}

void appendBookRow(QTableWidget* grid, const BookRow& row)
{
    const int at = grid->rowCount();
    grid->insertRow(at);
    // Cells beyond the grid's columns are dropped, and columns beyond the row's cells get no item,
    // so code that reads the grid has to expect null items.
    for (int column = 0; column < row.cells.size() && column < grid->columnCount(); ++column) {
        auto* item = new QTableWidgetItem(row.cells.at(column));
        item->setTextAlignment(Qt::AlignCenter);
        grid->setItem(at, column, item);
    }
    // The key sits on the first cell, so it moves with the row in a sort. A row without cells has
    // nowhere to keep one.
    if (!row.key.isNull() && grid->item(at, 0))
        grid->item(at, 0)->setData(Qt::UserRole, row.key);
    if (row.red)
        HighlightGridRow(at, grid);
}

void fillBookList(QTableWidget* grid, const std::vector<BookRow>& rows)
{
    grid->clearContents();
    grid->setRowCount(0);
    for (const BookRow& row : rows)
        appendBookRow(grid, row);
}

QString bookRowKey(const QTableWidget* grid, int row)
{
    // A row of -1, which Qt reports when there is no current cell, has no item and so gives an
    // empty key; showEntry then does nothing.
    const QTableWidgetItem* item = grid->item(row, 0);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// ---------------------------------------------------------------- page

BookPage::BookPage(platform::Prompter& prompter, BookPageDeclaration declaration, BookPageHooks hooks,
                   QLayout* fields, QWidget* parent)
    : BookPage(prompter, std::move(declaration), parent)
{
    build(std::move(hooks), fields);
}

BookPage::BookPage(platform::Prompter& prompter, BookPageDeclaration declaration, QWidget* parent)
    : QWidget(parent), prompter_(prompter), declaration_(std::move(declaration))
{
}

void BookPage::build(BookPageHooks hooks, QLayout* fields)
{
    hooks_ = std::move(hooks);
    toolbar_ = makeToolbar(QStringLiteral("Tobar") + declaration_.code, declaration_.tools,
                           [this](const QString& caption) { command(caption); });
    list_ = makeListGrid(QStringLiteral("MSF") + declaration_.code, declaration_.listHeaders, declaration_.listWidths);
    if (declaration_.listBehaviours)
        attachGridBehaviour(list_, declaration_.listBehaviours);
    declareRecordList(*list_);
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) { showRow(row); });
    // With this on, a click on another row arrives through both signals. Once the first has loaded
    // the entry, the second finds its key already in shown_ and asks nothing.
    if (declaration_.loadOnRowChange)
        connect(list_, &QTableWidget::currentCellChanged, this, [this](int row, int) {
            // While reload empties and refills the list the current cell can change by itself;
            // without this test those changes would load entries nobody chose.
            if (!filling_)
                showRow(row);
        });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    if (!declaration_.title.isEmpty())
        layout->addWidget(new QLabel(declaration_.title));
    // One widget around the fields lets setMode open or close them all at once while the toolbar
    // and the list stay usable.
    fields_ = new QWidget;
    fields->setContentsMargins(0, 0, 0, 0);
    fields_->setLayout(fields);
    layout->addWidget(fields_);
    if (!declaration_.listCaption.isEmpty())
        layout->addWidget(new QLabel(declaration_.listCaption));
    layout->addWidget(list_, 1);
    unsettled_ = new UnsettledWrite(*this, prompter_, [this](const QString& number) { showStored(number); });
    UnsettledWrite::TypedEntry typed = typedEntryOf(*this);
    typed.asSaved = [this] { holdStoredAsSaved(); };
    unsettled_->keepsTyping(std::move(typed));
    // Comes last because it needs the toolbar and the fields. The list is still empty here: the
    // rows hook is first called by reload.
    setMode(Mode::Idle);
}

const QStringList& BookPage::toolsOn(Mode mode) const
{
    const BookStates& states = declaration_.states;
    switch (mode) {
    case Mode::Refreshed:
        return states.refreshed.isEmpty() ? states.idle : states.refreshed;
    case Mode::New:
        return states.entering;
    case Mode::Shown:
        return declaration_.tools;
    case Mode::Idle:
        break;
    }
    return states.idle;
}

void BookPage::setMode(Mode mode, bool deletable)
{
    mode_ = mode;
    // The fields take input only while an entry is open, new or shown: with
    // none, what was typed would be dropped by the next 添加 without a word.
    if (fields_)
        fields_->setEnabled(mode == Mode::New || mode == Mode::Shown);
    const QStringList& on = toolsOn(mode);
    // Tools are matched by caption, so the texts in BookStates must equal the toolbar's exactly.
    // With the default states a new entry leaves 保存, 查询 and 刷新 on; a shown entry that may not be
    // deleted has everything on but 删除.
    for (QAction* action : toolbar_->actions())
        action->setEnabled(on.contains(action->text()) && (deletable || action->text() != QStringLiteral("删除")));
}

void BookPage::reload()
{
    hooks_.clear();
    // Emptied before the list is read, so that even if the read fails no number or version of the
    // previous entry is left for a save or delete to act on.
    shown_ = {};
    filling_ = true;
    if (const auto rows = hooks_.rows())
        fillBookList(list_, *rows);
    // Without a current cell, the next move by keys is a change of row whichever row it reaches,
    // the first included, and so loads it.
    if (declaration_.loadOnRowChange)
        list_->setCurrentCell(-1, -1);
    filling_ = false;
    setMode(Mode::Idle);
    markEntryUnchanged(*this);
}

void BookPage::refresh()
{
    reload();
    // Has to follow reload, which ends by setting the idle mode.
    setMode(Mode::Refreshed);
}

void BookPage::startEntry()
{
    hooks_.clear();
    shown_ = {};
    // The fields are opened before start runs, because start sets the focus and a disabled widget
    // cannot take it.
    setMode(Mode::New);
    hooks_.start();
    markEntryUnchanged(*this);
    if (hooks_.pickOnStart)
        hooks_.pickOnStart();
}

void BookPage::command(const QString& caption)
{
    // A save not known yet stays the entry's: the steps that leave it ask.
    if ((caption == QStringLiteral("添加") || caption == QStringLiteral("刷新")) && !unsettled_->mayLeave(caption))
        return;
    // A caption whose hook is empty matches no later branch either, so its click does nothing. 打印
    // also checks the mode, since declared states could leave it on with no entry shown, and there
    // would be no number to print.
    if (caption == QStringLiteral("添加"))
        startEntry();
    else if (caption == QStringLiteral("修改") && hooks_.edit)
        hooks_.edit();
    else if (caption == QStringLiteral("查询") && hooks_.query)
        hooks_.query();
    else if (caption == QStringLiteral("删除"))
        remove();
    else if (caption == QStringLiteral("保存"))
        save();
    else if (caption == QStringLiteral("打印") && mode_ == Mode::Shown)
        hooks_.print(shown_.number);
    else if (caption == QStringLiteral("刷新"))
        refresh();
}

// A click on a listed row loads it, whatever was being typed.
void BookPage::showRow(int row)
{
    const QString key = bookRowKey(list_, row);
    // A new entry has an empty number in shown_, so a row with a key always counts as another
    // entry and asks first.
    if (!key.isEmpty() && key != shown_.number && !unsettled_->mayLeave(kOpenAnotherEntryStep))
        return;
    showEntry(key);
}

void BookPage::showEntry(const QString& key)
{
    if (key.isEmpty())
        return;
    const std::optional<BookShown> shown = hooks_.show(key);
    // When the hook returns nothing, shown_ and the mode stay as they were, so a failed load does
    // not change which entry a save acts on.
    if (!shown)
        return;
    // The version is the one read along with the fields, so a later save or delete tells its hook
    // which state of the entry the user was looking at.
    shown_ = {key, shown->version};
    setMode(Mode::Shown, shown->deletable);
    markEntryUnchanged(*this);
}

// A tool runs only where its state leaves it on.
bool BookPage::toolOn(const QString& caption) const
{
    for (const QAction* action : toolbar_->actions())
        if (action->text() == caption)
            return action->isEnabled();
    return false;
}

void BookPage::save()
{
    if (!toolOn(QStringLiteral("保存")))
        return;
    SaveSteps steps;
    steps.check = figuresFirst(*this, hooks_.check);
    steps.save = [this](const Answers&) {
        // After 刷新 shown_ is empty, which the save hook would take for a new entry. The refusal
        // without content stops there, once the check has run.
        return mode_ == Mode::Refreshed ? SaveOutcome::refused({}) : hooks_.save(shown_);
    };
    steps.fields = [this] { return entryPrint(*this); };
    const SaveOutcome outcome = runSave(*this, prompter_, steps);
    // A save that did not go through leaves the mode, shown_ and the fields as they are, so the
    // user can correct the entry and save again. The figure boxes are tried for the focus first,
    // and the window's hook when none of them matches.
    if (!outcome.saved()) {
        if (!focusFigure(*this, outcome.refusal))
            hooks_.focus(outcome.refusal);
        return;
    }
    afterSaved(outcome);
}

// A save whose answer was lost, found stored: the page shows that entry, as
// the list reads it now, for its next save to change it. One stored without
// a number is answered as after any save.
void BookPage::showStored(const QString& number)
{
    if (number.isEmpty()) {
        afterSaved(SaveOutcome::done(number));
        return;
    }
    // Comes first because it clears the fields and shown_; showEntry then takes the version as
    // stored now. If the entry cannot be loaded, the page stays idle.
    reload();
    showEntry(number);
}

// Shown, nothing typed put back over it: the page as after a save, the
// entry still on screen but taking no typing, 添加 on.
void BookPage::holdStoredAsSaved()
{
    if (mode_ != Mode::Shown)
        return;
    shown_ = {};
    setMode(Mode::Idle);
    markEntryUnchanged(*this);
}

void BookPage::afterSaved(const SaveOutcome& outcome)
{
    showMoneyAsStored(*fields_);
    if (hooks_.afterSave) {
        // The version held is the one from before this save, so it is dropped, and the entry has
        // to be opened again from the list to be changed. The list is not read on this path; a
        // hook that wants the new row in it has to see to that.
        shown_ = {};
        setMode(Mode::Idle);
        hooks_.afterSave(outcome);
        markEntryUnchanged(*this);
    } else {
        reload();
    }
}

void BookPage::remove()
{
    if (!toolOn(QStringLiteral("删除")))
        return;
    // Whatever keeps the result from being ok leaves the entry shown with its version, so the
    // delete can be tried again.
    if (!runDelete(prompter_, declaration_.askDelete, [this] { return hooks_.remove(shown_); }).ok)
        return;
    if (hooks_.afterRemove) {
        // Cleared before the hook runs, so the deleted entry is no longer the one shown when the
        // window's code takes over.
        shown_ = {};
        setMode(Mode::Idle);
        hooks_.afterRemove();
        markEntryUnchanged(*this);
    } else {
        reload();
    }
}

} // namespace common
