/*
 * Runs the stocktake window: it describes header, toolbar and line grid as data and answers the
 * calls of the DocumentWindow frame by moving values between the controls and StocktakeStore.
 * draft() gathers the controls into a StocktakeDraft, which checkEntry() judges and saveDocument()
 * stores; loadDocument() goes the other way. Lines come from typing, from the material picker or
 * from LoadAll(), which fetches the stock rows of a class. A hidden mark on the name cell carries
 * the sub-class of a row read from stock, so that the count returns to that row. Reads started by
 * focus moves or cell edits tolerate a failing database.
 */
#include "masterdata/stocktake_window.h"

#include "ui/window_registry.h"
#include "ui/line_grid.h"
#include "common/number_format.h"
#include "common/session.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/read_or.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// These values index both the grid's cells and setup.columns in lineGridSetup(), so a new column
// also needs the resize there to grow.
enum LineColumn { kColNumber = 0, kColName = 1, kColSpec = 2, kColUnit = 3, kColBook = 4, kColCount = 5 };

using Field = common::HeaderField<StocktakeDraft>;
using common::FieldAccess;
using common::FieldKind;

// The header (block 0, under the title) and the footer (block 1). The
// number can be typed in a new stocktake, never in a shown one.
const std::vector<Field> kHeader = {
    {{.objectName = "CmbPD2", .caption = "库房名称", .kind = FieldKind::List, .member = "storeName", .button = "Cmdkf",
      .row = 1},
     &StocktakeDraft::storeName},
    {{.objectName = "CmbPD0", .caption = "材料类别", .kind = FieldKind::List, .member = "category",
      .items = {"大材", "零星材料", "租赁材料"}, .row = 1, .column = 1},
     &StocktakeDraft::category},
    {{.objectName = "CmbLb", .caption = "二级类别", .kind = FieldKind::List, .member = "subclass", .row = 1, .column = 2},
     {}},
    {{.objectName = "Txt0", .caption = "盘点编号：", .member = "number", .access = FieldAccess::LockedWhenShown,
      .row = 1, .column = 3},
     {}},
    {{.objectName = "CmbPD1", .caption = "盘点人", .kind = FieldKind::List, .member = "counter", .block = 1},
     &StocktakeDraft::counter},
    {{.objectName = "TxtRq", .caption = "盘点日期", .kind = FieldKind::Date, .member = "date", .block = 1, .column = 1},
     &StocktakeDraft::dateText},
    {{.objectName = "Txt2", .caption = "制单人", .member = "maker", .block = 1, .column = 2}, {}},
    {{.objectName = "Txt1", .caption = "备注：", .member = "remark", .block = 1, .row = 1, .span = 3},
     &StocktakeDraft::remark},
};

// Fixed description of the window for the frame: its toolbar, the buttons listed for two of its
// states, and the columns of the result list.
common::DocumentDeclaration declaration()
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = StocktakeWindow::kName;
    d.caption = StocktakeWindow::kName;
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Save, C::Print, C::Reset, C::Calculator, C::Exit});
    d.resultsCaption = QStringLiteral("查看查询结果");
    // The list keeps 打印 for the stocktake shown or saved last; after a save
    // 保存 stays, to say that a stocktake is saved once.
    d.states.listing = {C::Find, C::Add, C::Print};
    d.states.saved = {C::Find, C::Add, C::Save, C::Print};
    // loadDocument() reads a listed row by position: cell 2 is 材料类别 and cell 7 is 库房名称. Moving a
    // column here means changing those indexes, and the widths below follow the same order.
    d.listHeaders = {"序号", "盘点编号", "材料类别", "盘点日期", "盘点人", "备注", "制单人", "库房名称"};
    d.listWidths = {1000, 1800, 2500, 2000, 1000, 1800, 1800, 1500};
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的盘点单，系统将自动显示该计划单的明细");
    d.printOffer = StocktakeWindow::kAskPrint;
    d.saveFailedNotice = StocktakeWindow::kUpdateFailed;
    return d;
}

// A line read from the stock rows keeps its row's sub-class on its name
// cell; the user's choosing another name or spec forgets it.
constexpr int kSubclassRole = Qt::UserRole + 1;

} // namespace

StocktakeWindow::StocktakeWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                 StocktakeLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : DocumentWindow(prompter, declaration(), parent)
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
    , header_(kHeader, this)
{
    // Built last, because the panel takes its controls from header_, which the initialiser list
    // has to finish first.
    install(buildDocumentPanel());
}

StocktakeWindow::~StocktakeWindow() = default;

QWidget* StocktakeWindow::buildDocumentPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    // These pointers are shortcuts to controls that header_ also reaches by member name.
    category_ = header_.list(QStringLiteral("category"));
    subclass_ = header_.list(QStringLiteral("subclass"));
    storeButton_ = header_.button(QStringLiteral("storeName"));
    connect(storeButton_, &QPushButton::clicked, this, &StocktakeWindow::pickStore);
    // The three filtered controls each have their own case in eventFilter(): the store is tested
    // when its button loses the focus, the two lists are refilled when they gain it.
    storeButton_->installEventFilter(this);
    subclass_->installEventFilter(this);
    header_.control(QStringLiteral("counter"))->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        options_[i] = new QRadioButton(i == 0 ? QStringLiteral("自定义") : QStringLiteral("所有所选类别"));
        options_[i]->setObjectName(QStringLiteral("Opt%1").arg(i));
        // Connected to clicked, which setChecked() does not emit. chooseOption() can therefore
        // uncheck the button after a refusal without calling itself again. The index is captured
        // by value, as the loop variable is gone by then.
        connect(options_[i], &QRadioButton::clicked, this, [this, i] { chooseOption(i); });
    }
    batch_ = common::makeBatchButton();
    connect(batch_, &QPushButton::clicked, this, &StocktakeWindow::pickMaterials);
    auto* zero = common::makeButton(QStringLiteral("CmdQL"), QStringLiteral("清0"));
    connect(zero, &QPushButton::clicked, this, &StocktakeWindow::zeroCounts);
    auto* add = common::makeButton(QStringLiteral("CmdAddRow"), QStringLiteral("增加行"));
    connect(add, &QPushButton::clicked, this, &StocktakeWindow::addLine);

    // lineGridSetup() looks up the 盘点人 control, so the header must exist by now. Its callbacks use
    // grid_, which is set only once this constructor returns.
    grid_ = new common::LineGrid(prompter(), lineGridSetup());
    lines_ = grid_->table();
    // Needs grid_, so it cannot move above the two lines before it.
    LoadMsh();

    QGridLayout* header = header_.layout(0);
    auto* title = new QLabel(QStringLiteral("库存盘点单"));
    title->setAlignment(Qt::AlignCenter);
    // Row 0 is free for the title because the fields of this block are declared from row 1 on.
    header->addWidget(title, 0, 0, 1, 8);
    QHBoxLayout* buttons = common::makeLineButtonRow(*grid_, batch_, {zero, add});
    // The options go in at positions 0 and 1, which puts them in front of the buttons already in
    // the row.
    buttons->insertWidget(0, options_[0]);
    buttons->insertWidget(1, options_[1]);
    QGridLayout* footer = header_.layout(1);
    // Row 2 lies below the footer's fields, which take rows 0 and 1.
    footer->addWidget(new QLabel(QStringLiteral("注：1、自定义为：自己选择要盘的物资 ")), 2, 0, 1, 6);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(header);
    layout->addLayout(buttons);
    layout->addWidget(lines_);
    layout->addLayout(footer);
    return panel;
}

// Refreshes the lists as the user enters them and tests the store as the user leaves its button.
// It only informs: the event is passed on in each case, and a bad store is refused later by
// check().
bool StocktakeWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the user's own focus moves count (never a key, never the focus
    // coming back from a message box).
    if (!common::isUsersFocusMove(*event))
        return DocumentWindow::eventFilter(watched, event);
    // Past the test above, an event that is not a focus-in is taken to be a focus-out.
    const bool focusIn = event->type() == QEvent::FocusIn;
    const bool focusOut = !focusIn;
    // A list that cannot be read stays as it was.
    common::tryDb([&] {
        if (focusIn && watched == subclass_) {
            if (common::isBlank(category_->currentText())) {
                prompter().tell(kChooseFirstCategory);
                // OtherFocusReason marks this as the program's move rather than a click or the Tab
                // key.
                category_->setFocus(Qt::OtherFocusReason);
            } else {
                common::replaceItems(subclass_, store_.subclasses(category_->currentText()));
            }
        } else if (focusIn && watched == header_.control(QStringLiteral("counter"))) {
            // Read again on each entry, so the list follows the staff table while the window stays
            // open.
            common::replaceItems(header_.list(QStringLiteral("counter")), store_.counters());
        } else if (focusOut && watched == storeButton_ && entryPanel()->isEnabled()) {
            // A disabled entry panel means that nothing is being entered, so there is no store to
            // complain about.
            if (const auto problem = store_.storeProblem(header_.text(QStringLiteral("storeName"))))
                prompter().tell(problem->message);
        }
    });
    return DocumentWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------ the frame's calls

void StocktakeWindow::clearDocument()
{
    header_.clear();
    grid_->clear();
}

void StocktakeWindow::resetDocument()
{
    // Makes the number box editable again after a shown stocktake had locked it.
    header_.lockForShown(false);
}

void StocktakeWindow::finishEditing()
{
    // draft() reads the cells and not an editor that is still open over one of them.
    grid_->closeEditor();
}

void StocktakeWindow::startDocument()
{
    header_.lockForShown(false);
    // For display only: the number box is bound to no member of the draft, so draft() leaves the
    // number of a new stocktake empty and the save draws its own.
    header_.setText(QStringLiteral("number"), previewNumber([this] { return store_.previewNumber(); }));
    header_.setDate(QStringLiteral("date"), db_.serverToday());
    // Also for display; the maker that gets stored is the one the store's document returns on
    // saving.
    header_.setText(QStringLiteral("maker"), session_.personName);
}

void StocktakeWindow::pickOnStart()
{
    // Without a picker the start passes silently, whereas pickStore() on a click would say that
    // the dialog is not available.
    if (links_.pickStore)
        pickStore();
}

void StocktakeWindow::findDocuments()
{
    if (!links_.findStocktakes) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // The finder does not return its result; it hands the rows to the callback, and showFound()
    // takes over from there.
    links_.findStocktakes(*this, {names::finder::kStocktakes,
                                  [this](const std::vector<QStringList>& rows) { showFound(rows); }});
}

// The header as the finder listed it, else (stored by a save whose answer
// was lost) as its rows repeat it; the lines from the store.
std::optional<common::ShownDocument> StocktakeWindow::loadDocument(const QString& number)
{
    // No rows means that the number no longer stands for a stored stocktake, so the user is told
    // the list is out of date and nothing is shown.
    std::optional<StoredStocktake> stored = store_.stored(number);
    if (!stored) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    StocktakeDraft& d = stored->draft;
    // Only the header is taken from the listed row. Lines and version still come from the store,
    // and the version is what a later correction hands back.
    if (const QStringList cells = listedCells(); !cells.isEmpty()) {
        d.category = cells.value(2);
        d.dateText = cells.value(3);
        d.counter = cells.value(4);
        d.remark = cells.value(5);
        stored->maker = cells.value(6);
        d.storeName = cells.value(7);
    }
    header_.setText(QStringLiteral("category"), d.category);
    header_.setText(QStringLiteral("number"), number);
    header_.setText(QStringLiteral("counter"), d.counter);
    header_.setText(QStringLiteral("date"), d.dateText);
    header_.setText(QStringLiteral("remark"), d.remark);
    header_.setText(QStringLiteral("maker"), stored->maker);
    header_.setText(QStringLiteral("storeName"), d.storeName);
    // Tested before any line goes into the grid: a stocktake of a store the user does not manage
    // is not opened.
    if (const auto problem = store_.storeProblem(d.storeName)) {
        prompter().tell(problem->message);
        return std::nullopt;
    }
    header_.lockForShown(true);
    // The grid grows to fit but does not shrink. With 10 lines in the grid and 12 stored, n = 10
    // and n = 11 each add one; with fewer stored, the remaining grid lines stay as they are, so
    // the grid has to be empty beforehand.
    for (size_t n = 0; n < d.lines.size(); ++n) {
        if (int(n) >= grid_->lineCount())
            grid_->addLine();
        setLineCells(int(n), d.lines[n], true);
    }
    common::ShownDocument shown;
    // Only its maker may press 保存, which says it is saved already.
    shown.rights = {stored->maker == session_.personName, true, {}};
    // Kept by the frame and read back through shownVersion() when draft() builds a correction.
    shown.version = d.version;
    return shown;
}

// A saved stocktake has taken effect once; it is never posted again, but
// for the entry whose save's answer was lost, shown as stored: what was
// typed since is that stocktake's own correction.
std::optional<common::Refusal> StocktakeWindow::checkEntry()
{
    // Two cases reach the store's check: a new stocktake, and a shown one that an earlier save had
    // stored. Any other shown stocktake is refused as already saved, and every remaining state
    // asks the user to start a new one.
    const bool correctsEarlierSave = state() == common::DocumentState::Shown && showsEarlierSave();
    if (state() != common::DocumentState::New && !correctsEarlierSave)
        return common::Refusal{state() == common::DocumentState::Shown ? StocktakeStore::kAlreadySaved : kStartNew, {},
                               0, true};
    return store_.check(draft());
}

common::SaveOutcome StocktakeWindow::saveDocument(const common::Answers& answers)
{
    // The draft is read from the controls anew on each call. Answers refer to lines by index, so
    // the grid must not change between the question and the call that carries the answers.
    return store_.save(draft(), answers);
}

void StocktakeWindow::printDocument(const QString& number)
{
    // Two failures are kept apart: a read that breaks off is reported as a database problem, while
    // an empty number or a stocktake without rows leaves this false and is reported as nothing to
    // print.
    bool filled = false;
    if (!common::tryDb([&] { filled = !number.isEmpty() && store_.fillPrintTable(session_.userTempTable(), number); })) {
        common::tellReadFailure(prompter(), db_, common::kPrintDataError);
        return;
    }
    if (!filled) {
        prompter().tell(kNothingToPrint);
        return;
    }
    common::PrintRequest request;
    // Has to be the table that fillPrintTable() filled above, since the report is built from it.
    request.workTable = session_.userTempTable();
    request.reportFile = StocktakeStore::kReportFile;
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter(), request, printerProbe_, this);
}

void StocktakeWindow::focusProblem(const common::Refusal& problem)
{
    if (problem.line > 0) {
        lines_->setCurrentCell(problem.line - 1, kColName);
        lines_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // header_.focus() fails for a name that is no header field; "lines" then means the grid as a
    // whole.
    if (!header_.focus(problem.field) && problem.field == QStringLiteral("lines"))
        lines_->setFocus(Qt::OtherFocusReason);
}

StocktakeDraft StocktakeWindow::draft() const
{
    StocktakeDraft d;
    header_.read(d);
    // The same condition as in checkEntry(). Number and version go along only for a correction;
    // without them the store takes the draft as a new stocktake.
    if (state() == common::DocumentState::Shown && showsEarlierSave()) {
        d.number = shownNumber();
        d.version = shownVersion().toString();
    }
    // Blank lines are copied too, so that draft line i is grid row i and a refusal points at the
    // right row. The store drops the blank ones at the end.
    for (int r = 0; r < grid_->lineCount(); ++r) {
        const QTableWidgetItem* name = grid_->table()->item(r, kColName);
        // A cell that was never marked, or was cleared, gives an invalid QVariant and so no
        // sub-class. A marked cell holding an empty text is different: it stands for a stock row
        // without a sub-class.
        const QVariant subclass = name ? name->data(kSubclassRole) : QVariant();
        d.lines.push_back({grid_->text(r, kColName), grid_->text(r, kColSpec), grid_->text(r, kColUnit),
                           grid_->text(r, kColBook), grid_->text(r, kColCount),
                           subclass.isValid() ? std::optional<QString>(subclass.toString()) : std::nullopt});
    }
    return d;
}

void StocktakeWindow::pickStore()
{
    if (!links_.pickStore) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickStore(*this);
}

void StocktakeWindow::pickMaterials()
{
    // Only the category is required. Sub-class and store are handed to the picker as they stand,
    // blank or not.
    if (common::isBlank(category_->currentText())) {
        prompter().tell(QStringLiteral("请选择材料类别！"));
        category_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!links_.pickMaterials) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterials(*this, *grid_, platform::trimmedText(category_->currentText()),
                         platform::trimmedText(subclass_->currentText()), header_.text(QStringLiteral("storeName")));
}

// ------------------------------------------------------------ lines

void StocktakeWindow::LoadMsh()
{
    // Serves the first build of the panel and the option 自定义, so choosing that option starts again
    // with kInitialLines lines.
    grid_->reset(kInitialLines);
}

// `numbered` writes the line number into the first column: loadDocument() asks for it, LoadAll()
// does not, as it has just reset the grid to the right size.
void StocktakeWindow::setLineCells(int row, const StocktakeLine& line, bool numbered)
{
    if (numbered)
        grid_->setText(row, kColNumber, QString::number(row + 1));
    grid_->setText(row, kColName, line.name);
    grid_->setText(row, kColSpec, line.spec);
    grid_->setText(row, kColUnit, line.unit);
    grid_->setText(row, kColBook, line.bookQuantity);
    grid_->setText(row, kColCount, line.count);
    // Comes after the texts, when the name cell should exist. A line without a sub-class writes an
    // invalid QVariant, which also removes a mark left by the line shown there before.
    if (QTableWidgetItem* name = grid_->table()->item(row, kColName))
        name->setData(kSubclassRole, line.subclass ? QVariant(*line.subclass) : QVariant());
}

bool StocktakeWindow::LoadAll()
{
    std::vector<StocktakeLine> lines;
    // The rows are read before the grid is touched, so a failed read returns false and leaves the
    // lines as they were. A read that finds nothing succeeds and resets the grid to zero lines.
    const bool read = common::tryDb([&] {
        lines = store_.allLines(header_.text(QStringLiteral("storeName")), category_->currentText(), subclass_->currentText());
    });
    if (!read)
        return false;
    grid_->reset(int(lines.size()));
    for (size_t n = 0; n < lines.size(); ++n)
        setLineCells(int(n), lines[n], false);
    return true;
}

void StocktakeWindow::chooseOption(int option)
{
    // Puts the option back after a refusal. Qt does not let the checked button of an exclusive
    // group be unchecked, so exclusiveness is lifted for that one call; afterwards neither option
    // is selected.
    const auto refuse = [this, option](const QString& message) {
        prompter().tell(message);
        options_[option]->setAutoExclusive(false);
        options_[option]->setChecked(false);
        options_[option]->setAutoExclusive(true);
    };
    if (common::isBlank(header_.text(QStringLiteral("storeName")))) {
        refuse(kChooseStore);
        return;
    }
    if (common::isBlank(category_->currentText())) {
        refuse(kChooseCategory);
        category_->setFocus(Qt::OtherFocusReason);
        return;
    }
    std::optional<common::Refusal> problem;
    // Goes on only with a store that exists and belongs to the user, because LoadAll() would
    // answer any other with an empty list and no explanation.
    if (!common::tryDb([&] { problem = store_.storeProblem(header_.text(QStringLiteral("storeName"))); }))
        return;
    if (problem) {
        refuse(problem->message);
        return;
    }
    // Picking single materials makes sense only for a list put together by hand, so the button
    // goes away when all lines are loaded.
    batch_->setVisible(option == 0);
    if (option == 0)
        LoadMsh();
    else
        LoadAll();
}

void StocktakeWindow::zeroCounts()
{
    // Stops at the filled lines, so the blank ones stay blank. A written 0 is a valid count:
    // saving it sets the stock row to 0, and the book quantity beside it is kept.
    for (int r = 0; r < grid_->filledLines(); ++r)
        grid_->setText(r, kColCount, QStringLiteral("0"));
}

void StocktakeWindow::addLine()
{
    grid_->addLine();
}

void StocktakeWindow::deleteLine()
{
    grid_->deleteCurrentLine();
}

// Works from the store box as it stands at the moment of the call. A failed read and a store
// outside the user's scope both give nothing, and the lists built on it are then empty.
std::optional<int> StocktakeWindow::storeNumber()
{
    return common::readOr([&] { return store_.countedStoreNumber(header_.text(QStringLiteral("storeName"))); },
                          std::nullopt);
}

QStringList StocktakeWindow::namesForLines()
{
    const std::optional<int> store = storeNumber();
    return common::readOr(
        [&] { return store ? store_.lineNames(category_->currentText(), *store) : QStringList(); }, {});
}

QStringList StocktakeWindow::specsForLine(int row)
{
    const std::optional<int> store = storeNumber();
    return common::readOr(
        [&] {
            return store ? store_.lineSpecs(grid_->text(row, kColName), category_->currentText(), *store)
                         : QStringList();
        },
        {});
}

// lineCommitted() takes the first entry of this list as the unit of a newly chosen spec, so the
// order matters as well as the content.
QStringList StocktakeWindow::unitsForLine(int row)
{
    const std::optional<int> store = storeNumber();
    return common::readOr(
        [&] {
            return store ? store_.lineUnits(grid_->text(row, kColName), grid_->text(row, kColSpec),
                                            category_->currentText(), *store)
                         : QStringList();
        },
        {});
}

// ------------------------------------------------------------ line grid

common::LineGridSetup StocktakeWindow::lineGridSetup()
{
    using common::CellEditor;
    // Name, spec and unit share this shape and differ in caption, editor name and source of
    // entries. The source is a callback given the row, because the specs and units offered depend
    // on what that row already holds.
    const auto list = [](const char* caption, const char* editorName, std::function<QStringList(int)> entries) {
        return common::LineColumn{.caption = QString::fromUtf8(caption), .width = 2000, .editor = CellEditor::List,
                                  .list = std::move(entries), .editorName = QString::fromLatin1(editorName)};
    };
    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.columns.resize(6);
    setup.columns[kColNumber] = {.caption = QStringLiteral("序号"), .width = 1500, .numbered = true};
    setup.columns[kColName] = list("品名", "CmbIn0", [this](int) { return namesForLines(); });
    setup.columns[kColName].key = true;
    // A line without a name is refused as a gap or dropped at the end, so emptying the name takes
    // the values that belonged to it along.
    setup.columns[kColName].clearsWhenEmptied = {kColSpec, kColUnit, kColBook, kColCount};
    setup.columns[kColSpec] = list("规格", "CmbIn1", [this](int row) { return specsForLine(row); });
    setup.columns[kColUnit] = list("单位", "CmbIn2", [this](int row) { return unitsForLine(row); });
    setup.columns[kColUnit].width = 1500;
    // No editor is given: the figure comes from the stock rows, through LoadAll() or
    // lineCommitted().
    setup.columns[kColBook] = {.caption = QStringLiteral("原数量"), .width = 2000, .name = QStringLiteral("原数量")};
    // Enter in a count moves down to the next line's count; from the last
    // line on to 盘点人.
    setup.columns[kColCount] = {.caption = QStringLiteral("盘点数量"), .width = 2000, .editor = CellEditor::Number,
                                .enter = common::EnterMove::NextLine};
    setup.lastLine = common::LastLine::Leave;
    setup.leaveTo = header_.control(QStringLiteral("counter"));
    setup.typingEdits = true;
    // Returning false refuses the edit. The specs are looked up by name, so without a name there
    // would be nothing to choose from.
    setup.hooks.beforeEdit = [this](int row, int column) {
        if (column == kColSpec && common::isBlank(grid_->text(row, kColName))) {
            prompter().tell(kChooseName);
            return false;
        }
        return true;
    };
    setup.hooks.committed = [this](int row, int column) { lineCommitted(row, column); };
    return setup;
}

// A chosen spec brings the unit and the book quantity of that material in
// the store.
void StocktakeWindow::lineCommitted(int row, int column)
{
    // Editing the unit or the count leaves the mark alone, so a loaded line still goes to its own
    // stock row after it is counted.
    if (column == kColName || column == kColSpec)
        if (QTableWidgetItem* item = grid_->table()->item(row, kColName))
            item->setData(kSubclassRole, QVariant());   // chosen by hand: no longer the row it was read from
    const QString name = platform::trimmedText(grid_->text(row, kColName));
    const QString spec = platform::trimmedText(grid_->text(row, kColSpec));
    // Only a committed spec with a name beside it identifies a material; any other edit ends here.
    if (column != kColSpec || name.isEmpty() || spec.isEmpty())
        return;
    // value(0) gives an empty text when the list is empty, so an unknown material clears the unit
    // instead of keeping the old one.
    grid_->setText(row, kColUnit, unitsForLine(row).value(0));
    // Stays 0 when the store cannot be resolved or the read fails. For 钉子 with 50mm and 120 in
    // stock, the cell shows 120.
    double book = 0;
    if (const std::optional<int> store = storeNumber()) {
        book = common::readOr([&] { return store_.bookQuantity(name, spec, category_->currentText(), *store); }, 0.0);
    }
    grid_->setText(row, kColBook, common::plainNumber(book));
}

} // namespace masterdata
