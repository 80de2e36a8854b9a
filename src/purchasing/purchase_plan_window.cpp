/*
 * Lets a user enter, import, show, save, delete and print a purchase plan. Header fields and a
 * line grid hold the plan on screen; planOnScreen gathers them into a PurchasePlan, which
 * PurchasePlanStore checks and writes, and loadDocument takes the way back. Hooks given to the
 * grid decide which cells may be edited, which values they offer and which prices are proposed.
 * Finder, site picker, material picker and workbook chooser come from links_, and a link that is
 * not set leads to a "not available" message. Actions that change the grid from outside close the
 * open cell editor first.
 */
#include "purchasing/purchase_plan_window.h"

#include "common/save_protocol.h"
#include "common/catalogue_lookups.h"
#include "common/import_store.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "platform/xlsx.h"
#include "purchasing/plan_print_tables.h"
#include "ui/grid_helper.h"
#include "ui/walk_progress.h"
#include "ui/import_dialog.h"
#include "ui/line_grid.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace purchasing {

namespace {

using W = PurchasePlanWindow;
using Field = common::HeaderField<PurchasePlan>;
using common::FieldAccess;
using common::FieldKind;

const QString kNoPrintData = QStringLiteral("没有查询的数据系统无法打印！");
const QString kPrintDataError = QStringLiteral("打印数据出错！");

// Ties each header widget to a member of PurchasePlan. The member names are also the keys for
// header_.text and header_.focus, and the store's refusals use them as field names, so renaming
// one here breaks those lookups.
const std::vector<Field> kHeader = {
    {{.objectName = "Txt0", .caption = "计划单号：", .member = "number", .access = FieldAccess::ReadOnly},
     &PurchasePlan::number},
    {{.objectName = "Txt1", .caption = "计划名称：", .member = "planName", .column = 1}, &PurchasePlan::planName},
    {{.objectName = "Txt2", .caption = "计划日期：", .kind = FieldKind::Date, .member = "date", .column = 2},
     &PurchasePlan::date},
    {{.objectName = "Cmb0", .caption = "工地(项目)名称：", .kind = FieldKind::List, .member = "site",
      .button = "cmdgd", .row = 1},
     &PurchasePlan::site},
    {{.objectName = "Cmb1", .caption = "采购材料类别：", .kind = FieldKind::List, .member = "category",
      .items = {"大材", "零星材料", "机械设备"}, .row = 1, .column = 1},
     &PurchasePlan::category},
    {{.objectName = "Txt3", .caption = "计划人：", .member = "maker", .access = FieldAccess::ReadOnly, .row = 1,
      .column = 2},
     &PurchasePlan::maker},
    {{.objectName = "Txt4", .caption = "备注：", .member = "remark", .row = 2, .span = 3}, &PurchasePlan::remark},
};

// Gives the document frame its texts, buttons and result list. The captions in listHeaders and the
// numbers in listWidths belong together by position, eight of each.
common::DocumentDeclaration declaration()
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = W::kName;
    d.caption = W::kCaption;
    d.size = {1000, 640};
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Print, C::Reset, C::Exit});
    // Index 0 is the Find button because Find stands first in the list above; with another order a
    // different button would get this caption.
    d.toolbar[0].caption = QStringLiteral("查询");
    d.resultsCaption = QStringLiteral("查询结果");
    d.listHeaders = {"序号", "计划编号", "工地名称", "计划名称", "物资类别", "计划日期", "计划人", "备注"};
    d.listWidths = {1000, 2000, 2200, 2200, 1500, 1800, 1600, 2800};
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的计划单，系统将自动显示该计划单的明细");
    d.printOffer = QStringLiteral("是否打印计划单");
    return d;
}

// The import dialog hands its lines to the grid's first free lines.
class GridImportDestination : public common::ImportDestination {
public:
    // Keeps a reference to the grid, which must outlive this object.
    explicit GridImportDestination(common::LineGrid& grid) : grid_(grid) {}
    bool appendLine(const common::ImportLine& line) override
    {
        // Cells are addressed by the caption of their grid column, not by index, because
        // writeLines takes caption and text pairs.
        common::LineValues values;
        for (const common::ImportCell& cell : common::importCells(common::ImportMode::BudgetCategoryToPlan, line))
            values.emplace_back(grid_.table()->horizontalHeaderItem(cell.column)->text(), cell.text);
        // Exactly one line was handed over, so any result other than 1 is reported to the dialog
        // as not appended.
        return grid_.writeLines({values}) == 1;
    }

private:
    common::LineGrid& grid_;
};

// Gives an empty text for a missing or null cell, which lets isBlank recognise the end of an
// imported sheet.
QString cellText(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? common::fieldText(value) : QString();
}


} // namespace

// The panel is built in the body because buildEntryPanel already uses header_, db_ and session_,
// which must be initialised by then.
PurchasePlanWindow::PurchasePlanWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                       PurchasePlanLinks links, QWidget* parent, common::PrinterProbe printerProbe)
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

PurchasePlanWindow::~PurchasePlanWindow() = default;

// Creates the grid, the import buttons and the layout, and connects them. header_ has created its
// site button beforehand, so it can be connected here.
QWidget* PurchasePlanWindow::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    // The grid takes its columns and hooks at construction; the reset then gives it its kLineRows
    // starting rows.
    grid_ = new common::LineGrid(prompter(), lineGridSetup());
    grid_->reset(kLineRows);

    auto* batch = common::makeBatchButton();
    batch->setObjectName(QStringLiteral("CmdLoad"));
    auto* budget = new QPushButton(QStringLiteral("预算导入"));
    budget->setObjectName(QStringLiteral("CmdLoadYs"));
    auto* excel = new QPushButton(QStringLiteral("EXCEL数据导入"));
    excel->setObjectName(QStringLiteral("CmdInport"));
    connect(batch, &QPushButton::clicked, this, &PurchasePlanWindow::pickMaterials);
    connect(budget, &QPushButton::clicked, this, &PurchasePlanWindow::importBudget);
    connect(excel, &QPushButton::clicked, this, &PurchasePlanWindow::importExcel);
    connect(header_.button(QStringLiteral("site")), &QPushButton::clicked, this, &PurchasePlanWindow::pickSite);
    refillSites();

    auto* title = new QLabel(QStringLiteral("<b>采购计划单</b>"));
    title->setObjectName(QStringLiteral("Label1"));
    title->setAlignment(Qt::AlignCenter);
    auto* notes = new QLabel(QStringLiteral(
        "注意：1、用户只能修改或删除自己所填写的单据（审核通过不能修改），其它用户只有查看和打印的权限\n"
        "2、材料明细表中的 数量、单价和金额可以通过回车键切换及换行"));
    notes->setObjectName(QStringLiteral("Label3"));
    notes->setWordWrap(true);

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addLayout(header_.layout(0));
    layout->addLayout(common::makeLineButtonRow(*grid_, batch, {budget, excel}));
    layout->addWidget(grid_->table(), 1);
    layout->addWidget(reviewPanel());
    layout->addWidget(notes);
    // 删除行 of a shown plan keeps a line that receipts cite.
    auto* deleteRow = panel->findChild<QPushButton*>(QStringLiteral("CmbDeleteRow"));
    // The button arrives connected to the grid's own deletion. Without the disconnect a click
    // would run both slots, and a line kept by deleteLine would still be deleted. The search works
    // only after the row was added to the layout, which makes the button a child of the panel.
    QObject::disconnect(deleteRow, &QPushButton::clicked, grid_, &common::LineGrid::deleteCurrentLine);
    connect(deleteRow, &QPushButton::clicked, this, &PurchasePlanWindow::deleteLine);
    return panel;
}

// Deletes the current line unless the shown plan has receipts for it. The store's save refuses a
// dropped cited line as well; asking here tells the user before further work is done.
void PurchasePlanWindow::deleteLine()
{
    finishEditing();
    const int row = grid_->table()->currentRow();
    // The current row is -1 when no cell is selected; the name then stays empty and the store is
    // not asked.
    const QString name = row >= 0 ? platform::trimmedText(grid_->text(row, kColName)) : QString();
    // An unnumbered plan or a nameless line skips the query. The fallback is true, so when the
    // lookup fails the line counts as cited and stays.
    if (!shownNumber().isEmpty() && !name.isEmpty()
        && common::readOr([&] { return store_.lineCited(shownNumber(), name, grid_->text(row, kColSpec)); }, true)) {
        prompter().tell(kCitedLine);
        return;
    }
    grid_->deleteCurrentLine();
    // Fills the grid up again, so it does not shrink below its starting size with each deletion.
    while (grid_->lineCount() < kLineRows)
        grid_->addLine();
}

// Describes the columns and their behaviour. The hooks capture this window, so the grid may call
// them only while the window exists.
common::LineGridSetup PurchasePlanWindow::lineGridSetup()
{
    using common::CellProduct;
    using common::EnterMove;
    using common::listColumn;
    using common::numberColumn;
    using When = CellProduct::When;
    // The three uses below multiply the same two cells into 金额 and differ only in when they do so.
    const auto amount = [](When when) { return CellProduct{kColAmount, kColQuantity, kColPrice, when}; };
    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.keyRefusal = QStringLiteral("必须为数字!");
    setup.renumbersOnDelete = true;
    setup.columns.resize(kColumnCount);
    setup.columns[kColSerial] = {.caption = QStringLiteral("序号"), .width = 800, .numbered = true};
    setup.columns[kColName] = listColumn("品名", 2500);
    setup.columns[kColName].key = true;
    // A name taken away empties its whole line.
    setup.columns[kColName].clearsWhenEmptied = {kColSpec, kColUnit, kColQuantity, kColPrice, kColAmount, kColSubclass};
    setup.columns[kColSpec] = listColumn("规格", 1800);
    setup.columns[kColUnit] = listColumn("单位", 900);
    setup.columns[kColQuantity] = numberColumn("计划数量", 1550, EnterMove::NextCell, {amount(When::RightFilled)});
    setup.columns[kColPrice] = numberColumn("单价(元)", 1700, EnterMove::NextCell, {amount(When::BothNonZero)});
    setup.columns[kColAmount] = numberColumn("金额(元)", 2200, EnterMove::NextLine);
    // Enter in 金额 goes to the next line and lands on 计划数量, so a column of figures can be typed
    // without passing name, 规格 and unit again.
    setup.columns[kColAmount].enterColumn = kColQuantity;
    setup.columns[kColAmount].proposes = amount(When::Always);
    setup.columns[kColSubclass] = listColumn("二级类别", 1000);
    setup.hooks.entries = [this](int row, int column) { return lineList(row, column); };
    setup.hooks.beforeEdit = [this](int row, int column) { return lineMayBeEdited(row, column); };
    // Runs after a pick from a list, while committed below runs when a cell's entry is finished.
    // 规格 is the only column that reacts to either: the first brings unit and stock price, the
    // second the catalogue or last paid price.
    setup.hooks.afterChoice = [this](int row, int column, const QString&) {
        if (column == kColSpec)
            specChosen(row);
    };
    setup.hooks.committed = [this](int row, int column) {
        if (column == kColSpec)
            specLeft(row);
    };
    return setup;
}

// A line is begun by its name or its sub-class, under a chosen category.
bool PurchasePlanWindow::lineMayBeEdited(int row, int column)
{
    // Checked first for each cell, since the lists of names, 规格 and sub-classes all depend on the
    // category.
    if (header_.text(QStringLiteral("category")).isEmpty()) {
        prompter().tell(kChooseCategory);
        header_.focus(QStringLiteral("category"));
        return false;
    }
    const bool hasName = !common::isBlank(grid_->text(row, kColName));
    // With only a sub-class filled in, quantity or unit may be edited, but 规格 is still refused
    // below because its list needs a name.
    const bool begun = hasName || !common::isBlank(grid_->text(row, kColSubclass));
    if (column != kColName && column != kColSubclass && !begun) {
        prompter().tell(common::onEmptyLine(row, kChooseNameOrSubclass));
        return false;
    }
    if (column == kColSpec && !hasName) {
        prompter().tell(kChooseName);
        return false;
    }
    return true;
}

// The category narrows names and sub-classes, a sub-class the names, the name
// the 规格 (in the user's stores) and sub-classes, name and 规格 the
// catalogue's units.
QStringList PurchasePlanWindow::lineList(int row, int column)
{
    // Gives the choices for one cell, worked out on each call from the current header and row, so
    // a changed category or name shows at once. Columns without a list get an empty one.
    const QString category = header_.text(QStringLiteral("category"));
    const QString name = platform::trimmedText(grid_->text(row, kColName));
    switch (column) {
    case kColName:
        return common::catalogueNames(db_, category, grid_->text(row, kColSubclass));
    case kColSpec:
        return common::stockSpecs(db_, session_, category, name);
    case kColUnit: {
        // The fixed units stay offered when the catalogue cannot be read.
        const QString spec = grid_->text(row, kColSpec);
        // Without a name the catalogue is not asked, and the standard units alone are offered.
        const QStringList catalogue = name.isEmpty() ? QStringList()
            : common::readOr([&] { return common::catalogueUnits(db_, category, name, spec); }, QStringList());
        return catalogue + common::kStandardUnits;
    }
    case kColSubclass:
        return common::stockSubclasses(db_, session_, category, name);
    default:
        return {};
    }
}

// A 规格 chosen from the list for a new plan brings its unit and the average
// price of the user's stores.
void PurchasePlanWindow::specChosen(int row)
{
    const QString name = platform::trimmedText(grid_->text(row, kColName));
    const QString spec = platform::trimmedText(grid_->text(row, kColSpec));
    // A shown plan is left alone here, so picking a 规格 again does not replace its unit and price
    // through this path.
    if (state() != common::DocumentState::New || name.isEmpty() || spec.isEmpty())
        return;
    common::tryDb([&] {
        // value(0) takes the first unit, or an empty text when the stores know none, which empties
        // the unit cell. The price differs: without an average it is left as it stands.
        grid_->setText(row, kColUnit, common::stockUnits(db_, session_, name, spec).value(0));
        if (const std::optional<double> price = common::stockAveragePrice(db_, session_, name, spec))
            grid_->setText(row, kColPrice, common::plainNumber(*price));
    });
}

// Leaving a 规格 sets the catalogue's average price, or without one the
// price last paid on or before the plan's date; with neither the price stays
// as it was.
void PurchasePlanWindow::specLeft(int row)
{
    // Needs only a name. Unlike specChosen it also runs for a shown plan and for an empty 规格, so
    // passing through that cell can renew the price.
    const QString name = platform::trimmedText(grid_->text(row, kColName));
    const QString spec = platform::trimmedText(grid_->text(row, kColSpec));
    if (name.isEmpty())
        return;
    common::tryDb([&] {
        // The two sources are asked in turn: an average of 12.5 is used at once, and
        // lastPurchasePrice is called only when there is none. A date text that gives no valid
        // date leads the store to return no price.
        std::optional<double> price = common::anyStoreAveragePrice(db_, name, spec);
        if (!price)
            price = store_.lastPurchasePrice(header_.text(QStringLiteral("category")), name, spec,
                                             common::dateFromText(header_.text(QStringLiteral("date"))));
        if (price)
            grid_->setText(row, kColPrice, common::plainNumber(*price));
    });
}

// Called when the panel is built and again for each new plan, so the list follows the user's
// sites. A failed read leaves an empty list instead of stopping the window.
void PurchasePlanWindow::refillSites()
{
    common::replaceItems(header_.list(QStringLiteral("site")),
                         common::readOr([&] { return common::userSites(db_, session_); }, QStringList()));
}

// ------------------------------------------------------------ the frame's calls

void PurchasePlanWindow::clearDocument()
{
    // The editor is closed first, so that no half-typed cell is still open while its line is
    // emptied.
    finishEditing();
    header_.clear();
    grid_->clear();
}

void PurchasePlanWindow::resetDocument()
{
    grid_->reset(kLineRows);
}

// Prepares the header of a new plan. The maker shown is the logged-in user and the date is the
// server's, so a wrong clock on the workstation has no effect.
void PurchasePlanWindow::startDocument()
{
    header_.setText(QStringLiteral("number"), previewNumber([this] { return store_.previewNumber(); }));
    header_.setDate(QStringLiteral("date"), db_.serverToday());
    header_.setText(QStringLiteral("maker"), session_.personName);
    refillSites();
    header_.focus(QStringLiteral("planName"));
}

void PurchasePlanWindow::finishEditing()
{
    grid_->closeEditor();
}

// Opens the finder and gives it a callback that hands the chosen rows to showFound. The callback
// captures this window.
void PurchasePlanWindow::findDocuments()
{
    if (!links_.findPlans) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.findPlans(*this, {names::finder::kPurchasePlans, [this](const std::vector<QStringList>& rows) { showFound(rows); }});
}

// Fills header and grid from the store and returns what the frame needs to know. A failed read and
// a plan that no longer exists both end in the stale-document message, with the screen not yet
// touched.
std::optional<common::ShownDocument> PurchasePlanWindow::loadDocument(const QString& number)
{
    std::optional<PurchasePlan> plan = common::readOr([&] { return store_.load(number); }, std::optional<PurchasePlan>());
    if (!plan) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    // If this read fails, the default PlanDisplay has both permissions false, so the plan is shown
    // but can be neither changed nor printed.
    const PlanDisplay display = common::readOr([&] { return store_.display(*plan); }, PlanDisplay{});
    header_.fill(*plan);
    showLines(plan->lines);
    common::ShownDocument shown;
    shown.rights = {display.canChange, display.canPrint, {}};
    // The review date arrives as ISO text; an empty or unreadable one becomes an invalid QDate.
    shown.review = {display.siteLevel, display.review.state, display.review.reviewer,
                    QDate::fromString(display.review.date, Qt::ISODate), display.review.opinion};
    // saveDocument gets this back through shownVersion and passes it to the store with the plan.
    shown.version = plan->version;
    return shown;
}

// Uses the store's checks and changes only the date messages. The store sees just a date without a
// value, while the window still has the text: an empty field gives kDateRequired, unusable text
// gives kDateFormat. A valid date refused for another reason keeps the store's message.
std::optional<common::Refusal> PurchasePlanWindow::checkEntry()
{
    const PurchasePlan plan = planOnScreen();
    std::optional<common::Refusal> problem = PurchasePlanStore::checkEntry(plan);
    if (problem && problem->field == QStringLiteral("date") && !plan.date.isValid())
        problem->message = header_.text(QStringLiteral("date")).isEmpty() ? kDateRequired : kDateFormat;
    return problem;
}

// Reads the screen again instead of keeping the plan from checkEntry; the store repeats the checks
// on it.
common::SaveOutcome PurchasePlanWindow::saveDocument(const common::Answers&)
{
    return store_.save(planOnScreen());
}

common::WriteOutcome PurchasePlanWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// Prints the plan as stored, not as it stands on screen, so unsaved changes do not appear on
// paper.
void PurchasePlanWindow::printDocument(const QString& number)
{
    const std::optional<PurchasePlan> plan =
        common::readOr([&] { return store_.load(number); }, std::optional<PurchasePlan>());
    if (!plan || plan->lines.empty()) {
        prompter().tell(kNoPrintData);
        return;
    }
    const PlanDisplay display = common::readOr([&] { return store_.display(*plan); }, PlanDisplay{});
    // Decides both whether the review is written to the print table and which report is used. The
    // two must agree, or the report would not fit the table's contents.
    const bool withReview = display.siteLevel > 0;
    // The work table is filled before the report is requested; if that fails, the user is told and
    // no report is opened.
    if (!common::tryDb([&] { fillPlanPrintTable(db_, session_, *plan, withReview ? &display.review : nullptr); })) {
        common::tellReadFailure(prompter(), db_, kPrintDataError);
        return;
    }
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = common::reportFileFor(withReview ? kPlanReviewReport : kPlanReport, common::PaperChoice::StandardA4);
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter(), request, printerProbe_, this);
}

// Takes the user to the place a refusal names. header_.focus reports whether it knows the field;
// only then is the grid tried.
void PurchasePlanWindow::focusProblem(const common::Refusal& refusal)
{
    if (header_.focus(refusal.field))
        return;
    if (refusal.field == QStringLiteral("lines")) {
        grid_->table()->setCurrentCell(std::max(refusal.line - 1, 0), kColName);
        grid_->table()->setFocus(Qt::OtherFocusReason);
    }
}

// ------------------------------------------------------------ lines

PurchasePlan PurchasePlanWindow::planOnScreen() const
{
    // Collects the plan for checking and saving. Number and version come from the frame's shown
    // document and overwrite what the header fields gave.
    PurchasePlan plan;
    header_.read(plan);
    plan.number = shownNumber();   // a new plan's number is only a preview: the save draws it
    plan.version = shownVersion().toString();
    // Every line, so that the check sees a line typed below a free one.
    int last = grid_->lineCount() - 1;
    // Drops the free rows at the end only. With names in rows 0 and 2, last becomes 2 and three
    // lines are passed on, the middle one without a name, which the store's gap check then
    // refuses. With no name at all, last ends at -1 and the plan has no lines.
    while (last >= 0 && common::isBlank(grid_->text(last, kColName)))
        --last;
    for (int r = 0; r <= last; ++r)
        plan.lines.push_back({grid_->text(r, kColName), grid_->text(r, kColSpec), grid_->text(r, kColUnit),
                              grid_->number(r, kColQuantity), grid_->number(r, kColPrice),
                              grid_->number(r, kColAmount), grid_->text(r, kColSubclass)});
    return plan;
}

// Writes the lines from row 0 and adds rows when the plan is longer than the grid. Rows below the
// last line are not emptied here, so the grid must be clear beforehand.
void PurchasePlanWindow::showLines(const std::vector<PlanLine>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const int row = int(i);
        while (row >= grid_->lineCount())
            grid_->addLine();
        const PlanLine& line = lines[i];
        grid_->setText(row, kColName, line.name);
        grid_->setText(row, kColSpec, line.spec);
        // An empty unit is shown as 无, and since planOnScreen reads the cell, the next save stores
        // that text.
        grid_->setText(row, kColUnit, line.unit.isEmpty() ? QStringLiteral("无") : line.unit);
        grid_->setText(row, kColQuantity, common::plainNumber(line.quantity));
        grid_->setText(row, kColPrice, common::plainNumber(line.price));
        grid_->setText(row, kColAmount, common::plainNumber(line.amount));
        grid_->setText(row, kColSubclass, line.subclass);
    }
    common::StripeGridRows(grid_->table());
}

// Leaves the choice of a site to the linked picker, which gets this window and works from there.
void PurchasePlanWindow::pickSite()
{
    finishEditing();
    if (!links_.pickSite) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickSite(*this);
}

// The category is required before the picker opens, because it is passed on to it. The picker
// receives the grid itself.
void PurchasePlanWindow::pickMaterials()
{
    finishEditing();
    const QString category = header_.text(QStringLiteral("category"));
    if (category.isEmpty()) {
        prompter().tell(kChooseCategory);
        header_.focus(QStringLiteral("category"));
        return;
    }
    if (!links_.pickMaterials) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterials(*this, category, *grid_);
}

// Runs the budget import for the chosen site and category. Both are checked before the dialog is
// created, as dialog.prepare needs them.
void PurchasePlanWindow::importBudget()
{
    finishEditing();
    const QString site = header_.text(QStringLiteral("site"));
    const QString category = header_.text(QStringLiteral("category"));
    const QString problem = common::importSourceProblem(common::ImportMode::BudgetCategoryToPlan, site, category);
    if (!problem.isEmpty()) {
        prompter().tell(problem);
        // With a site present the focus goes to the category; without one it stays where it is.
        if (!site.isEmpty())
            header_.focus(QStringLiteral("category"));
        return;
    }
    // The dialog works on this local object, so it must stay alive until runDialog returns, which
    // it does as both belong to this call.
    GridImportDestination destination(*grid_);
    common::ImportDialog dialog(db_, prompter(), common::ImportMode::BudgetCategoryToPlan, destination, {}, this);
    dialog.prepare(site, category);
    prompter().runDialog(dialog);
}

// Asks for a file and reports success only if importWorkbook returns true. An empty path means
// nothing was chosen and ends quietly.
void PurchasePlanWindow::importExcel()
{
    finishEditing();
    if (!links_.chooseWorkbook) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    const QString path = links_.chooseWorkbook(*this);
    if (path.isEmpty())
        return;
    if (importWorkbook(path))
        prompter().inform(QString(), kImported);
}

// Appends the lines of a workbook to the grid. It works in two passes, first reading and checking
// the sheet, then writing, and returns false if reading stops, the sheet cannot be used or a
// figure is refused.
bool PurchasePlanWindow::importWorkbook(const QString& path)
{
    QString problem;
    std::optional<platform::xlsx::Sheet> sheet;
    if (!common::readWithProgress(this, [&](const common::Progress& progress) {
            // The columns up to 金额; 规格 is the longest text of a line.
            sheet = common::readImportSheet(path, kSheetName, {8, 80}, &problem, progress);
        }))
        return false;
    if (!sheet) {
        prompter().tell(problem);
        return false;
    }
    // The first sheet row holds the titles; an empty 品名 ends the lines.
    // Every figure is read before a line is written: a sheet with one that
    // is no number imports nothing.
    std::vector<std::pair<const QVariantList*, std::array<QString, 3>>> lines;
    for (size_t s = 1; s < sheet->rows.size(); ++s) {
        const QVariantList& cells = sheet->rows[s];
        // value(2) gives an invalid QVariant when the row is shorter than that, so a short row
        // ends the lines just like an empty name.
        if (common::isBlank(cellText(cells.value(2))))
            break;
        std::array<QString, 3> figures;
        // The figures stand in cells 5, 6 and 7, so i = 1 reads cell 6 as 单价. The caption is kept
        // beside the index for the message.
        for (const auto& [i, caption] : {std::pair{0, "计划数量"}, std::pair{1, "单价"}, std::pair{2, "金额"}}) {
            const std::optional<QString> figure = common::importCellFigure(cells.value(5 + i));
            if (!figure) {
                // s counts from 0 with the titles at 0, so s + 1 is the row number a user sees in
                // the sheet: the first data line, s = 1, is reported as row 2.
                prompter().tell(common::kImportNotAFigure.arg(s + 1).arg(QString::fromUtf8(caption)));
                return false;
            }
            figures[size_t(i)] = *figure;
        }
        // Stores a pointer to the row, not a copy. It stays valid because sheet is not changed
        // before the second pass ends.
        lines.emplace_back(&cells, figures);
    }
    // Finds the first row without a name, so imported lines follow those already there: with names
    // in rows 0 to 4, writing starts at row 5.
    int row = 0;
    while (row < grid_->lineCount() && !common::isBlank(grid_->text(row, kColName)))
        ++row;
    for (const auto& [cells, figures] : lines) {
        while (row >= grid_->lineCount())
            grid_->addLine();
        grid_->setText(row, kColSubclass, cellText(cells->value(1)));
        grid_->setText(row, kColName, cellText(cells->value(2)));
        grid_->setText(row, kColSpec, cellText(cells->value(3)));
        grid_->setText(row, kColUnit, cellText(cells->value(4)));
        grid_->setText(row, kColQuantity, figures[0]);
        grid_->setText(row, kColPrice, figures[1]);
        // The sheet's own amount is taken over, not computed from quantity and price. Whether it
        // fits them is checked by checkEntry when the plan is saved.
        grid_->setText(row, kColAmount, figures[2]);
        ++row;
    }
    return true;
}

} // namespace purchasing
