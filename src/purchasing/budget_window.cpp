/*
 * Runs the budget editor between the document frame and BudgetStore. kHeader and lineGridSetup()
 * declare the fields and columns, and buildEntryPanel() lays them out during construction. The
 * frame's calls then move a budget either way: loadDocument() spreads a stored one over header and
 * grid, and budgetOnScreen() gathers the screen again for checkEntry() and saveDocument(). isNew_
 * decides whether the number on screen is passed on and whether a price is proposed, and
 * reviewShown_ which print template is used. The version from the load travels back with a save or
 * delete.
 */
#include "purchasing/budget_window.h"

#include "common/save_protocol.h"
#include "common/catalogue_lookups.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/line_grid.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace purchasing {

namespace {

using R = BudgetRegister;
using Field = common::HeaderField<Budget>;
using common::FieldAccess;
using common::FieldKind;

// The member texts are the keys by which the code below reaches a field, as in
// header_.text("date") or header_.button("site"), so a renamed key must be changed there too.
// Block 1 sets the remark apart from block 0, and buildEntryPanel() places it under the grid.
const std::vector<Field> kHeader = {
    {{.objectName = "Txt0", .caption = "预算单号：", .member = "number", .access = FieldAccess::ReadOnly}, &Budget::number},
    {{.objectName = "Txt1", .caption = "预算名称：", .member = "name", .column = 1}, &Budget::name},
    {{.objectName = "Txt2", .caption = "预算日期：", .kind = FieldKind::Date, .member = "date", .column = 2},
     &Budget::date},
    {{.objectName = "Cmb0", .caption = "工地(项目)名称：", .kind = FieldKind::List, .member = "site", .button = "cmdgd",
      .row = 1, .span = 2},
     &Budget::site},
    {{.objectName = "Txt3", .caption = "预算人：", .member = "maker", .access = FieldAccess::ReadOnly, .row = 1,
      .column = 2},
     &Budget::maker},
    {{.objectName = "Txt4", .caption = "备注：", .member = "remark", .block = 1, .span = 3}, &Budget::remark},
};

common::DocumentDeclaration declaration()
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = R::kName;
    d.caption = R::kCaption;
    d.size = {1100, 720};
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Print, C::Reset, C::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    // Headers and widths pair up by position, seven each, so a column added to one list needs its
    // entry in the other.
    d.listHeaders = {"序号", "预算编号", "工地名称", "预算名称", "预算日期", "预算人", "备注"};
    d.listWidths = {1000, 2000, 2200, 2200, 1500, 1800, 1600};
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的预算单，系统将自动显示该计划单的明细");
    d.printOffer = kBudgetSaveOffer;
    d.askDelete = kBudgetDeleteQuestion;
    return d;
}

} // namespace

// The panel is built last because its code and callbacks use links_, store_ and header_, which are
// ready only once the initializer list is done. links and printerProbe are moved from there, so
// the body may use only the members.
BudgetRegister::BudgetRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                               BudgetLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : DocumentWindow(prompter, declaration(), parent)
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
    , header_(kHeader, this)
{
    install(buildEntryPanel());
}

BudgetRegister::~BudgetRegister() = default;

QWidget* BudgetRegister::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    // The list keeps to the user's sites, as the picker does.
    common::replaceItems(header_.list(QStringLiteral("site")),
                         common::readOr([&] { return common::userSites(db_, session_); }, QStringList()));
    connect(header_.button(QStringLiteral("site")), &QPushButton::clicked, this, [this] {
        // The link is tested at the click, so a window made with empty links still opens and
        // answers the button with a message.
        if (!links_.pickSite)
            prompter().tell(app::WindowRegistry::kNotAvailable);
        else
            links_.pickSite(*this);
    });
    // grid_ and lines_ are null until here. The button callbacks below reach grid_ through this
    // when they are clicked, not when they are connected.
    grid_ = new common::LineGrid(prompter(), lineGridSetup());
    lines_ = grid_->table();

    auto* batch = common::makeBatchButton();
    batch->setObjectName(QStringLiteral("CmdLoad"));
    connect(batch, &QPushButton::clicked, this, &BudgetRegister::pickMaterials);
    auto* addLine = new QPushButton(QStringLiteral("增加行"));
    addLine->setObjectName(QStringLiteral("CmdADDRow"));
    connect(addLine, &QPushButton::clicked, this, [this] { grid_->addLine(); });
    auto* import = new QPushButton(QStringLiteral("EXCEL数据导入"));
    import->setObjectName(QStringLiteral("CmdInport"));
    connect(import, &QPushButton::clicked, this, &BudgetRegister::importSheet);

    QGridLayout* header = header_.layout(0);
    auto* title = new QLabel(QStringLiteral("<b>材料预算单</b>"));
    title->setAlignment(Qt::AlignCenter);
    // The fields of block 0 take rows 0 and 1, so row 2 is the first free one for the title.
    header->addWidget(title, 2, 0, 1, 6);
    auto* notes = new QLabel(QStringLiteral(
        "注意：1、用户只能修改或删除自己所填写的单据（审核通过不能修改），其它用户只有查看和打印的权限\n"
        "2、材料明细表中的 数量、单价和金额可以通过回车键切换及换行"));
    notes->setWordWrap(true);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(header);
    layout->addLayout(common::makeLineButtonRow(*grid_, batch, {addLine, import}));
    layout->addWidget(lines_, 1);
    layout->addLayout(header_.layout(1));
    layout->addWidget(reviewPanel());
    layout->addWidget(notes);
    return panel;
}

// ------------------------------------------------------------ the frame's calls

void BudgetRegister::clearDocument()
{
    // An open editor holds text the cells do not have yet. Closing it before the clearing keeps
    // that text from landing in an emptied cell.
    finishEditing();
    header_.clear();
    grid_->clear();
    reviewShown_ = false;
}

// Brings the grid back to its starting size, which showLines() or importSheet() may have exceeded,
// and ends the state of a new budget.
void BudgetRegister::resetDocument()
{
    grid_->reset(kLineRows);
    isNew_ = false;
}

void BudgetRegister::startDocument()
{
    isNew_ = true;
    // The number is only shown: budgetOnScreen() drops it again while isNew_ is set.
    header_.setText(QStringLiteral("number"), previewNumber([this] { return store_.previewNumber(); }));
    // The date is the database server's, so a wrong clock on the user's PC does not reach the
    // budget.
    header_.setDate(QStringLiteral("date"), db_.serverToday());
    header_.setText(QStringLiteral("maker"), session_.personName);
    header_.focus(QStringLiteral("name"));
}

// Needed before code that reads or fills the grid, since budgetOnScreen() and the search for a
// free row in importSheet() see the cells and not an open editor.
void BudgetRegister::finishEditing()
{
    grid_->closeEditor();
}

void BudgetRegister::findDocuments()
{
    if (!links_.findBudgets) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // The callback holds this, so the finder may call it only while the window lives.
    links_.findBudgets(*this, {names::finder::kBudgets, [this](const std::vector<QStringList>& rows) { showFound(rows); }});
}

std::optional<common::ShownDocument> BudgetRegister::loadDocument(const QString& number)
{
    // A failed read and a budget without lines both end as nullopt, so the user gets the same
    // message for either, and header and grid stay untouched.
    const std::optional<LoadedBudget> loaded =
        common::readOr([&] { return store_.load(number); }, std::optional<LoadedBudget>());
    if (!loaded) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    // From here a save concerns the loaded budget: budgetOnScreen() keeps its number only while
    // isNew_ is false.
    isNew_ = false;
    header_.fill(loaded->budget);
    showLines(loaded->budget.lines);
    reviewShown_ = true;
    common::ShownDocument shown;
    shown.rights = {loaded->rights.canChange, loaded->rights.canPrint, {}};
    // The review frame shows for every budget displayed, its text as the
    // review row gives it.
    shown.review = {1, loaded->review.stateText, loaded->review.reviewer,
                    QDate::fromString(loaded->review.reviewDate, Qt::ISODate), loaded->review.opinion};
    // Comes back through shownVersion() on a save and as an argument on a delete, so the store
    // learns which state of the rows the user was looking at.
    shown.version = loaded->budget.version;
    return shown;
}

std::optional<common::Refusal> BudgetRegister::checkEntry()
{
    Budget budget = budgetOnScreen();
    // The store takes the budget by reference and may fill in a blank remark, so the remark is
    // written back to keep the screen equal to what is stored. No other field is copied back; a
    // further change made by the check would be lost with this local budget.
    std::optional<common::Refusal> problem = store_.checkEntry(budget);
    header_.setText(QStringLiteral("remark"), budget.remark);
    return problem;
}

common::SaveOutcome BudgetRegister::saveDocument(const common::Answers&)
{
    common::SaveOutcome outcome = store_.save(budgetOnScreen());
    // An unsuccessful save leaves both flags alone, so the next try still counts as new or stored
    // as before. After a successful one the plain template is used until the budget is loaded
    // again.
    if (outcome.saved()) {
        isNew_ = false;
        reviewShown_ = false;
    }
    return outcome;
}

common::WriteOutcome BudgetRegister::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

void BudgetRegister::printDocument(const QString& number)
{
    // Read once, so that table and template agree: the review columns are asked for exactly when
    // kBudgetReviewPrint is chosen.
    const bool withReview = reviewShown_;
    // An empty number, a budget without lines and a failed fill end in the same message. The table
    // has to be filled before the report is requested, since the request only names it.
    if (number.isEmpty()
        || !common::readOr([&] { return store_.fillPrintTable(number, withReview); }, false)) {
        prompter().tell(QStringLiteral("没有查询的数据，系统无法打印！"));
        return;
    }
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = withReview ? kBudgetReviewPrint : kBudgetPrint;
    if (withReview)
        request.formulas.insert(QStringLiteral("Title"), QStringLiteral("材料预算单"));
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter(), request, printerProbe_, this);
}

void BudgetRegister::focusProblem(const common::Refusal& refusal)
{
    if (header_.focus(refusal.field))
        return;
    if (refusal.field == QStringLiteral("lines")) {
        lines_->setCurrentCell(std::max(0, refusal.line - 1), kColCategory);
        lines_->setFocus(Qt::OtherFocusReason);
    }
}

// ------------------------------------------------------------ lines

common::LineGridSetup BudgetRegister::lineGridSetup()
{
    using common::CellProduct;
    using common::EnterMove;
    using common::listColumn;
    using common::numberColumn;
    using When = CellProduct::When;
    // 金额 is 数量 × 单价, the rule the save insists on: 12 at 3.5 gives 42. The quantity column and the
    // proposal in the amount cell share this product, while the price column carries its own
    // because its condition differs.
    const CellProduct amount{kColAmount, kColQuantity, kColPrice, When::RightFilled};

    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.keyRefusal = R::kDigitsOnly;
    setup.renumbersOnDelete = true;
    setup.columns.resize(kColumnCount);
    setup.columns[kColSerial] = {.caption = QStringLiteral("序号"), .width = 800, .numbered = true};
    setup.columns[kColCategory] = listColumn("类别", 1000);
    // This column decides whether a line is in use: BudgetLine::filled() tests it, and
    // importSheet() looks for the first row where it is empty.
    setup.columns[kColCategory].key = true;
    setup.columns[kColSubclass] = listColumn("二级类别", 1500);
    setup.columns[kColName] = listColumn("品名", 1600);
    setup.columns[kColSpec] = listColumn("规格", 1750);
    setup.columns[kColUnit] = listColumn("单位", 800);
    setup.columns[kColQuantity] = numberColumn("预算数量", 1500, EnterMove::NextCell, {amount});
    setup.columns[kColPrice] = numberColumn("预算单价(元)", 1500, EnterMove::NextCell,
                                      {{kColAmount, kColQuantity, kColPrice, When::BothNonZero}});
    setup.columns[kColAmount] = numberColumn("预算金额(元)", 1800, EnterMove::NextLine);
    // Enter runs through 数量, 单价 and 金额 and then drops to 数量 of the next line, so figures can be
    // typed down the grid without passing the text columns.
    setup.columns[kColAmount].enterColumn = kColQuantity;
    setup.columns[kColAmount].proposes = amount;
    setup.hooks.entries = [this](int row, int column) { return lineList(row, column); };
    setup.hooks.beforeEdit = [this](int row, int column) { return lineMayBeEdited(row, column); };
    // Chosen from the list or typed, a 规格 brings its unit (and price).
    setup.hooks.committed = [this](int row, int column) {
        if (column == kColSpec)
            specChosen(row);
    };
    return setup;
}

// Most lists are narrowed by cells further left, read at the moment of the call, so a changed 类别
// gives other entries. Mind the argument order: catalogueNames() takes the subclass second,
// stockSpecs() takes it last, after the name.
QStringList BudgetRegister::lineList(int row, int column)
{
    const auto cell = [&](int c) { return grid_->text(row, c); };
    switch (column) {
    case kColCategory:
        return {kBulk, kSundry};
    case kColSubclass:
        return store_.subclasses(cell(kColCategory));
    case kColName:
        return common::catalogueNames(db_, cell(kColCategory), cell(kColSubclass));
    case kColSpec:
        return common::stockSpecs(db_, session_, cell(kColCategory), cell(kColName), cell(kColSubclass));
    // Of the list columns only 单位 is left to end up here.
    default:
        return common::kStandardUnits;
    }
}

// The lists of 二级类别 and 规格 are looked up by a cell to their left, so the user is sent there first.
// The other columns open in any order.
bool BudgetRegister::lineMayBeEdited(int row, int column)
{
    if (column == kColSubclass && grid_->text(row, kColCategory).isEmpty()) {
        prompter().tell(kChooseCategory);
        return false;
    }
    if (column == kColSpec && grid_->text(row, kColName).isEmpty()) {
        prompter().tell(kChooseName);
        return false;
    }
    return true;
}

// A chosen 规格 brings its unit from the user's stores, and for a
// new budget also its average price.
void BudgetRegister::specChosen(int row)
{
    const QString name = platform::trimmedText(grid_->text(row, kColName));
    const QString spec = platform::trimmedText(grid_->text(row, kColSpec));
    // With one of the two still blank, a new budget keeps the unit and price it has.
    if (isNew_ && (name.isEmpty() || spec.isEmpty()))
        return;
    common::tryDb([&] {
        // value(0) gives an empty text when no unit is found, which clears the cell. The unit is
        // written before the price is looked up, so it stays even if that second lookup fails.
        grid_->setText(row, kColUnit, common::stockUnits(db_, session_, name, spec).value(0));
        // A stored budget keeps the price it was saved with. For a new one without an average
        // price, the price cell is left as it is.
        if (!isNew_)
            return;
        if (const std::optional<double> price = common::stockAveragePrice(db_, session_, name, spec))
            grid_->setText(row, kColPrice, common::plainNumber(*price));
    });
}

Budget BudgetRegister::budgetOnScreen() const
{
    Budget b;
    header_.read(b);
    // Taken as text after read(), because Budget::date carries the date as typed and the check has
    // to see it that way.
    b.date = header_.text(QStringLiteral("date"));
    // An empty number is what makes Budget::isNew() true.
    if (isNew_)
        b.number.clear();
    b.version = shownVersion().toString();
    // Every row goes over, empty ones too, so positions in lines equal grid rows, which
    // focusProblem() relies on. The subclass is read from the item itself and not through
    // grid_->text(), as it is kept untrimmed; a cell without an item counts as empty.
    for (int row = 0; row < grid_->lineCount(); ++row)
        b.lines.push_back({grid_->text(row, kColCategory), grid_->table()->item(row, kColSubclass)
                                                                ? grid_->table()->item(row, kColSubclass)->text()
                                                                : QString(),
                           grid_->text(row, kColName), grid_->text(row, kColSpec), grid_->text(row, kColUnit),
                           grid_->text(row, kColQuantity), grid_->text(row, kColPrice), grid_->text(row, kColAmount)});
    return b;
}

void BudgetRegister::showLines(const std::vector<BudgetLine>& lines)
{
    // A long budget grows the grid; it never loses a line.
    while (grid_->lineCount() < int(lines.size()))
        grid_->addLine();
    // Only as many rows are written as there are lines. Rows after them keep their content, so the
    // grid must be cleared beforehand if they are to be empty.
    for (int row = 0; row < int(lines.size()); ++row)
        writeLine(row, lines[size_t(row)]);
}

void BudgetRegister::writeLine(int row, const BudgetLine& line)
{
    // The texts follow the order of Column: column 1 takes cells[0] and column 8 takes cells[7]. A
    // column added in between needs its entry here too, or the loop reads past the array.
    const QString cells[] = {line.category, line.subclass, line.name, line.spec,
                             line.unit,     line.quantity, line.price, line.amount};
    for (int c = kColCategory; c <= kColAmount; ++c)
        grid_->setText(row, c, cells[c - kColCategory]);
}

// Sheet lines go after the lines already there, from the first line
// without 类别, growing the grid as needed.
void BudgetRegister::importSheet()
{
    finishEditing();
    if (!links_.chooseImportFile) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    const QString path = links_.chooseImportFile(*this);
    if (path.isEmpty())
        return;
    QString problem;
    const std::optional<std::vector<BudgetLine>> lines = readBudgetSheet(path, &problem);
    if (!lines) {
        prompter().tell(problem);
        return;
    }
    // Going on at the first row without 类别 joins the sheet to the block in use. A gap would cut
    // the later lines off, since a budget is read only up to such a row.
    int row = 0;
    while (row < grid_->lineCount() && !grid_->text(row, kColCategory).isEmpty())
        ++row;
    // With 199 rows, 5 of them in use, a sheet of 200 lines puts 194 into rows 5 to 198 and adds 6
    // rows for the rest.
    for (const BudgetLine& line : *lines) {
        if (row >= grid_->lineCount())
            grid_->addLine();
        writeLine(row++, line);
    }
    prompter().tell(kImported);
}

void BudgetRegister::pickMaterials()
{
    finishEditing();
    if (!links_.pickMaterials) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // The grid is handed over as the line sink, so the picker delivers its choice there and
    // nothing is returned here.
    links_.pickMaterials(*this, *grid_);
}

} // namespace purchasing
