/*
 * Runs a register window for material issues: a header form, a grid of lines and a list of found
 * documents, with a function that prints a stored issue's voucher. The document frame calls the
 * overrides. Loading goes from the store to header and grid; checking and saving read the screen
 * back into an Issue and hand that to the store. The grid reaches the window through hooks, which
 * decide whether a cell may open, what it is offered and what a commit empties. The cell opened
 * last is shared state between these hooks. Printing copies the stored lines into the user's work
 * table first.
 */
#include "materials/issue_window.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/grid_helper.h"
#include "ui/line_grid.h"
#include "ui/paper_choice_dialog.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace materials {

namespace {

using R = IssueRegister;
using Field = common::HeaderField<Issue>;
using common::FieldAccess;
using common::FieldKind;

// Captions and widths pair up by position, nine of each: the fourth caption, 领料部门, gets the fourth
// width, 3500. A column added to one list needs its partner at the same place in the other.
const QStringList kListHeaders = {"序号", "出库单号", "工地名称", "领料部门", "出库日期", "领料人", "制单人", "备注", "进度标志"};
const QList<int> kListWidths = {1200, 2500, 2500, 3500, 1500, 2500, 2000, 2000, 1800};

// Number and maker come from the program, never from typing.
const std::vector<Field> kHeader = {
    {{.objectName = "Txt0", .caption = "出库单号：", .member = "number", .access = FieldAccess::ReadOnly}, &Issue::number},
    {{.objectName = "Txt1", .caption = "出库日期：", .kind = FieldKind::Date, .member = "date", .column = 1}, &Issue::date},
    {{.objectName = "Cmb0", .caption = "工地名称：", .kind = FieldKind::List, .member = "site", .button = "cmdgd",
      .column = 2},
     &Issue::site},
    {{.objectName = "Cmb1", .caption = "领料部门", .kind = FieldKind::List, .member = "department", .row = 1},
     &Issue::department},
    {{.objectName = "Cmb2", .caption = "分部工程或工程进度", .kind = FieldKind::List, .member = "stage", .row = 1,
      .column = 1},
     &Issue::stage},
    {{.objectName = "Cmb3", .caption = "领料人", .kind = FieldKind::List, .member = "picker", .row = 1, .column = 2},
     &Issue::picker},
    {{.objectName = "Txt2", .caption = "备注：", .member = "remark", .row = 2, .span = 2}, &Issue::remark},
    {{.objectName = "Txt3", .caption = "制单人", .member = "maker", .access = FieldAccess::Picked, .row = 2, .column = 2},
     &Issue::maker},
};

// Runs while the base class is being constructed, before any member of IssueRegister exists, so it
// may use only the spec passed in and constants.
common::DocumentDeclaration declaration(const IssueWindowSpec& spec)
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = spec.name;
    d.caption = spec.caption;
    d.size = {1100, 720};
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Print, C::Reset, C::Calculator, C::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.listHeaders = kListHeaders;
    d.listWidths = kListWidths;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的出库单，系统将自动显示该出库单的明细");
    d.printOffer = R::kAskPrint;
    return d;
}

bool blank(const QString& text)
{
    return common::isBlank(text);
}

} // namespace

// Both a wrong number and an issue outside the user's sites leave the table empty and come back as
// NoLines; only a failed database call gives Failed, the fallback handed to readOr.
IssueVoucher FillIssueVoucherTable(platform::Db& db, const common::Session& session, const IssueKind& kind,
                                   const QString& number)
{
    return common::readOr(
        [&] {
            common::WorkTable table(db, session.userTempTable());
            table.createEmptyCopy(kind.table);
            const common::SqlFragment scope = session.siteScope();
            // The order of the values must follow the question marks in the SQL: the number
            // belongs to 编号 = ?, which stands before the site condition and its parameters.
            QVariantList params{platform::trimmedText(number)};
            params += scope.params;
            const QString columns = QStringLiteral("行ID, ") + issueColumns(kind);
            // A table name cannot be bound as a parameter, so it passes through checkedIdentifier
            // before it enters the text. The site condition is joined directly after AND, so it
            // has to be a complete condition that brings its own separator.
            const QString where =
                QStringLiteral(" FROM %1 WHERE 编号 = ? AND").arg(platform::Db::checkedIdentifier(kind.table)) + scope.sql;
            // %2 is used twice so that the target and source columns are the same list in the same
            // order. 行ID is copied with the rest and also orders the rows, which keeps the lines
            // as they were entered.
            db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2").arg(table.name(), columns) + where +
                        QStringLiteral(" ORDER BY 行ID"),
                    params);
            // The insert itself does not tell whether it found anything, so the rows are counted
            // afterwards; a count of 0 would otherwise go on to print an empty voucher.
            const QVariant count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.name()));
            return count.toInt() == 0 ? IssueVoucher::NoLines : IssueVoucher::Filled;
        },
        IssueVoucher::Failed);
}

// Returns false after telling the user when there are no lines or the read failed; past the switch
// the result is that of PrintDocumentReport.
bool PrintIssueVoucher(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                       const IssueKind& kind, const QString& reportName, const QString& number,
                       common::PaperChoice paper, const common::ReportOutput& output,
                       const common::PrinterProbe& probe, QWidget* parent)
{
    switch (FillIssueVoucherTable(db, session, kind, number)) {
    case IssueVoucher::Filled:
        break;
    case IssueVoucher::NoLines:
        prompter.tell(kNoIssuePrintData, platform::MessageIcon::None);
        return false;
    case IssueVoucher::Failed:
        common::tellReadFailure(prompter, db, kIssuePrintDataError, platform::MessageIcon::None);
        return false;
    }
    // The report finds its rows by the work table's name, so this must be the same
    // session.userTempTable() that FillIssueVoucherTable has just filled.
    common::PrintRequest request;
    request.workTable = session.userTempTable();
    request.reportFile = common::reportFileFor(reportName, paper);
    request.output = output;
    return common::PrintDocumentReport(db, prompter, request, probe, parent);
}

// The base class is initialised before the members, so declaration(spec) still reads a whole spec;
// std::move empties it only afterwards. The database and the session are kept as references and
// must outlive the window.
IssueRegister::IssueRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                             const IssueKind& kind, IssueWindowSpec spec, IssueLinks links, QWidget* parent,
                             common::PrinterProbe printerProbe)
    : DocumentWindow(prompter, declaration(spec), parent)
    , db_(db)
    , session_(session)
    , spec_(std::move(spec))
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session, kind)
    , header_(kHeader, this)
{
    // The panel is built in the body because it needs spec_, header_ and the hooks' store_, all of
    // which are ready only by now.
    install(buildEntryPanel());
}

IssueRegister::~IssueRegister() = default;

// Widgets are created without a parent and pass to the panel through its layout. The grid has to
// exist before the row of line buttons, which works on it.
QWidget* IssueRegister::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    QPushButton* batch = common::makeBatchButton();
    // The site button exists because the site entry in kHeader names one; without that .button
    // value there would be nothing to connect here.
    connect(header_.button(QStringLiteral("site")), &QPushButton::clicked, this, &IssueRegister::pickSite);
    connect(batch, &QPushButton::clicked, this, &IssueRegister::pickMaterials);
    // These names are the .member values of kHeader, and all eight fields are listed. A new header
    // field has to be added here too if entering it should close the line editor.
    header_.watch(this, {"number", "date", "site", "department", "stage", "picker", "remark", "maker"});

    grid_ = new common::LineGrid(prompter(), lineGridSetup());
    // The table belongs to the grid; lines_ is a second pointer to it for layout, striping,
    // enabling and focus, while cell texts go through grid_.
    lines_ = grid_->table();

    QGridLayout* header = header_.layout(0);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(spec_.title));
    title->setObjectName(QStringLiteral("Label10"));
    title->setAlignment(Qt::AlignCenter);
    auto* notes = new QLabel(spec_.notes);
    notes->setObjectName(QStringLiteral("Label3"));
    notes->setWordWrap(true);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addLayout(header);
    layout->addLayout(common::makeLineButtonRow(*grid_, batch));
    layout->addWidget(lines_, 1);
    layout->addWidget(notes);
    return panel;
}

// A header list is filled when the user enters it, and again when he opens
// it while it has the focus already (the focus came back to it from a
// picker or a message): what the site registered since is offered.
bool IssueRegister::eventFilter(QObject* watched, QEvent* event)
{
    // Only a move made by the user counts. The messages in fillHeaderList take the focus and give
    // it back on closing; if that return counted, a blank site would bring the same message again.
    if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)) {
        finishEditing();
        fillHeaderList(watched);
        // A click on an unfocused field sends FocusIn first and the press after it. The field is
        // remembered so that this press does not read the list a second time: FocusIn fills and
        // sets enteredByClick_, the press matches and clears it, and the next press finds null and
        // fills again. Entry by Tab stores null, so the first press then refills.
        const bool byClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        enteredByClick_ = byClick ? watched : nullptr;
    } else if (event->type() == QEvent::MouseButtonPress && qobject_cast<QComboBox*>(watched)) {
        if (enteredByClick_ != watched)
            fillHeaderList(watched);
        enteredByClick_ = nullptr;
    }
    // Both branches only look at the event, so it still goes on to the base class; swallowing it
    // would keep the combo box from opening.
    return DocumentWindow::eventFilter(watched, event);
}

// The department, stage and picker lists follow the site and department as
// they are when the field is entered; a list that cannot be read stays.
void IssueRegister::fillHeaderList(QObject* field)
{
    const QString site = header_.text(QStringLiteral("site"));
    const QString department = header_.text(QStringLiteral("department"));
    // read() finishes before replaceItems starts, so a failed query leaves the old entries whole.
    // The typed text is put back in either case, since replacing the items may change it and the
    // text need not be one of them.
    const auto fill = [&](const char* member, const std::function<QStringList()>& read) {
        QComboBox* list = header_.list(QString::fromLatin1(member));
        const QString typed = list->currentText();
        common::tryDb([&] { common::replaceItems(list, read()); });
        list->setEditText(typed);
    };
    if (field == header_.control(QStringLiteral("department"))) {
        if (blank(site)) {
            prompter().tell(kChooseSite);
            return;
        }
        fill("department", [&] { return store_.departments(site); });
    } else if (field == header_.control(QStringLiteral("stage"))) {
        fill("stage", [&] { return store_.stages(site); });
    } else if (field == header_.control(QStringLiteral("picker"))) {
        if (blank(site) || blank(department)) {
            prompter().tell(kChooseSiteAndDepartment);
            return;
        }
        fill("picker", [&] { return store_.pickers(site, department); });
    }
}

// ------------------------------------------------------------ the frame's calls

void IssueRegister::clearDocument()
{
    // The editor lies over a cell, so it is closed before the cells under it are emptied.
    finishEditing();
    header_.clear();
    grid_->clear();
}

void IssueRegister::resetDocument()
{
    grid_->reset(kLineRows);
    common::StripeGridRows(lines_);
}

void IssueRegister::startDocument()
{
    // The number is only a preview and reserves nothing. The date is the database server's, so a
    // wrong clock on the workstation does not reach the document.
    header_.setText(QStringLiteral("number"), previewNumber([&] { return store_.previewNumber(); }));
    header_.setDate(QStringLiteral("date"), db_.serverToday());
    header_.setText(QStringLiteral("maker"), session_.personName);
    lines_->setEnabled(true);
}

void IssueRegister::finishEditing()
{
    grid_->closeEditor();
}

void IssueRegister::findDocuments()
{
    if (!links_.findIssues) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // The callback holds a pointer to this window, so the finder may call it only while the window
    // lives.
    links_.findIssues(*this, {spec_.finderCode,
                              [this](const std::vector<QStringList>& rows) { showFound(rows); }});
}

// Returns nothing, after a message, when the store no longer has the number; header and lines are
// then left untouched.
std::optional<common::ShownDocument> IssueRegister::loadDocument(const QString& number)
{
    const std::optional<Issue> issue = store_.load(number);
    if (!issue) {
        prompter().tell(common::kStaleDocument);   // deleted since the search
        return std::nullopt;
    }
    header_.fill(*issue);
    showLines(issue->lines);
    common::ShownDocument shown;
    // An issue is effective from its save: it always prints.
    shown.rights = {store_.mayChange(*issue), true, QString()};
    // The version travels with the shown document: the frame returns it through shownVersion() for
    // a save and as an argument for a delete, and both pass it to the store as text.
    shown.version = issue->version;
    return shown;
}

// An Issue holds the same invalid date whether the field was empty or unreadable, so the field's
// text decides the message: nothing typed gives kDateRequired, a text such as 2024-13-40 gives
// kDateFormat. A valid date that the store refuses keeps the store's own message.
std::optional<common::Refusal> IssueRegister::checkEntry()
{
    const Issue issue = issueOnScreen();
    std::optional<common::Refusal> problem = store_.check(issue);
    if (problem && problem->field == QStringLiteral("date") && !issue.date.isValid())
        problem->message = header_.text(QStringLiteral("date")).isEmpty() ? kDateRequired : kDateFormat;
    return problem;
}

common::SaveOutcome IssueRegister::saveDocument(const common::Answers& answers)
{
    return store_.save(issueOnScreen(), answers);
}

common::WriteOutcome IssueRegister::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

void IssueRegister::printDocument(const QString& number)
{
    if (number.isEmpty()) {
        prompter().tell(kNoIssuePrintData);
        return;
    }
    // The choice is kept in paper_ and passed in again next time, so the dialog starts from the
    // paper used last in this window.
    paper_ = common::ChoosePaper(prompter(), paper_, this);
    PrintIssueVoucher(db_, prompter(), session_, store_.kind(), spec_.voucherReport, number, paper_, printOutput_,
                      printerProbe_, this);
}

// The header is tried first; a refusal whose field is not there is taken to concern a line.
void IssueRegister::focusProblem(const common::Refusal& refusal)
{
    if (header_.focus(refusal.field))
        return;
    common::focusRefusedLine(*lines_, refusal, kColStore);
}

// ------------------------------------------------------------ line grid

common::LineGridSetup IssueRegister::lineGridSetup()
{
    using common::CellProduct;
    using common::EnterMove;
    using common::listColumn;
    // Issue lines take a minus sign as well as digits and the point.
    const auto number = [](const char* caption, int width, EnterMove enter) {
        // The sign is allowed while typing in all three number columns. For the quantity the
        // leaving hook still refuses the result: -2 and 0 are turned down, 0.5 passes.
        common::LineColumn column = common::numberColumn(caption, width, enter);
        column.signAllowed = true;
        return column;
    };
    // One product shared by quantity and price, so a change in either refreshes the amount: 4 at
    // 2.5 gives 10. While one of them is zero the amount is not recomputed.
    const CellProduct amount{kColAmount, kColQuantity, kColPrice, CellProduct::When::BothNonZero, true};

    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.keyRefusal = kDigitsOnly;
    // The columns are filled by index below, so the list must have its full size first.
    setup.columns.resize(kColumnCount);
    setup.columns[kColStore] = listColumn("库房名称", 1600);
    setup.columns[kColSubclass] = listColumn("二级类别", 1500);
    setup.columns[kColName] = listColumn("品名", 1700);
    setup.columns[kColName].key = true;
    // Emptying the name empties everything to its right, but store and sub-class stay, as they do
    // not depend on it.
    setup.columns[kColName].clearsWhenEmptied = {kColSpec, kColUnit, kColQuantity, kColPrice, kColAmount};
    setup.columns[kColSpec] = listColumn("规格", 1800);
    setup.columns[kColUnit] = listColumn("单位", 800);
    setup.columns[kColQuantity] = number("数量", 1500, EnterMove::NextCell);
    setup.columns[kColQuantity].recomputes = {amount};
    setup.columns[kColPrice] = number("单价", 1600, EnterMove::NextCell);
    setup.columns[kColPrice].recomputes = {amount};
    setup.columns[kColPrice].proposalMask = spec_.priceMask;
    setup.columns[kColAmount] = number("金额", 1700, EnterMove::NextLine);
    setup.columns[kColAmount].proposalMask = spec_.amountMask;
    // Enter runs from quantity to price to amount and then to the next line, where it lands in the
    // quantity again.
    setup.columns[kColAmount].enterColumn = kColQuantity;

    // The hooks read grid_ when they are called, not now: this setup is an argument to the grid's
    // constructor, so grid_ is still null here and no hook may run before the constructor has
    // returned.
    setup.hooks.entries = [this](int row, int column) { return lineList(row, column); };
    setup.hooks.beforeEdit = [this](int row, int column) { return lineMayBeEdited(row, column); };
    setup.hooks.proposal = [this](int row, int column) { return offer(row, column); };
    setup.hooks.committed = [this](int row, int column) { lineCommitted(row, column); };
    setup.hooks.leaving = [this](int row, int column) {
        return column == kColQuantity && grid_->number(row, column) <= 0 ? kQuantityNotPositive : QString();
    };
    return setup;
}

void IssueRegister::placeEditor(int row, int column)
{
    grid_->placeEditor(row, column);
}

QWidget* IssueRegister::lineEditor() const
{
    return grid_->editor();
}

// The first matching rule gives the message, so the order matters. With store and name chosen but
// no spec, the unit cell answers kChooseSpec and the quantity cell kChooseStoreNameOrSpec. The
// store cell opens in any state, and an empty sub-class blocks nothing.
bool IssueRegister::lineMayBeEdited(int row, int column)
{
    const bool noStore = blank(grid_->text(row, kColStore));
    const bool noName = blank(grid_->text(row, kColName));
    const bool noSpec = blank(grid_->text(row, kColSpec));
    QString refusal;
    if (column >= kColSubclass && column <= kColUnit && noStore)
        refusal = kChooseIssueStore;
    else if ((column == kColSpec || column == kColUnit) && noName)
        refusal = kChooseName;
    else if (column == kColUnit && noSpec)
        refusal = kChooseSpec;
    else if (column == kColQuantity && (noStore || noName || noSpec))
        refusal = kChooseStoreNameOrSpec;
    else if (column == kColPrice && noStore)
        refusal = kChooseStore;
    else if (column == kColPrice && (noName || noSpec))
        refusal = kChooseNameOrSpec;
    else if (column == kColAmount && (blank(grid_->text(row, kColQuantity)) || blank(grid_->text(row, kColPrice))))
        refusal = kEnterQuantityOrPrice;
    if (!refusal.isEmpty()) {
        prompter().tell(refusal);
        return false;
    }
    // Taken before the user changes anything, since lineCommitted needs the old text to tell a
    // real change from the same choice made again.
    opened_ = {row, column, grid_->text(row, column)};
    return true;
}

// A new issue's line is offered what its stock row holds (the most that
// can be issued) and its average price, but only into an empty cell: what
// the user typed stays. The amount is quantity × price, given again each
// time its cell is entered.
std::optional<QString> IssueRegister::offer(int row, int column)
{
    // Has to come before the test for a filled cell, which would otherwise stop the amount from
    // being refreshed.
    if (column == kColAmount)
        return common::plainNumber(common::amountAt(grid_->number(row, kColQuantity), grid_->number(row, kColPrice)));
    if (!blank(grid_->text(row, column)))
        return std::nullopt;
    if ((column != kColQuantity && column != kColPrice) || state() != common::DocumentState::New)
        return std::nullopt;
    const std::optional<StockOffer> stock = common::readOr(
        [&] {
            return store_.stockOffer(grid_->text(row, kColStore), grid_->text(row, kColSubclass),
                                     grid_->text(row, kColName), grid_->text(row, kColSpec));
        },
        std::optional<StockOffer>());
    // No stock row and a failed read end the same way, with the values of a default StockOffer.
    const StockOffer held = stock.value_or(StockOffer{});
    return common::plainNumber(column == kColQuantity ? held.quantity : held.price);
}

// Each list is narrowed by the cells before it, except that units are looked up by store, name and
// spec without the sub-class. Number columns have no list.
QStringList IssueRegister::lineList(int row, int column)
{
    const QString store = grid_->text(row, kColStore);
    const QString subclass = grid_->text(row, kColSubclass);
    const QString name = grid_->text(row, kColName);
    switch (column) {
    case kColStore:
        return store_.lineStores();
    case kColSubclass:
        return store_.lineSubclasses(store);
    case kColName:
        return store_.lineNames(store, subclass);
    case kColSpec:
        return store_.lineSpecs(store, subclass, name);
    case kColUnit:
        return store_.lineUnits(store, name, grid_->text(row, kColSpec));
    default:
        return {};
    }
}

// What a line's store or name held decided what came after it: a changed
// store or name empties those cells, so no line keeps the quantity or price
// of another stock row.
void IssueRegister::lineCommitted(int row, int column)
{
    // Done before the comparison below, so choosing the same spec again still fills a sub-class or
    // unit that is blank.
    if (column == kColSpec) {
        takeStockSubclass(row);
        takeStockUnit(row);
    }
    // Taking the record also resets it to row -1, which matches no real cell, so a later commit is
    // not measured against an old text.
    const OpenedCell opened = std::exchange(opened_, OpenedCell{});
    if (opened.row != row || opened.column != column || opened.text == grid_->text(row, column))
        return;
    // A changed store (column 0) empties columns 1 to 7, a changed name (2) empties 3 to 7. For
    // other columns the start is kColumnCount, 8, and the loop does not run.
    const int firstDependent = column == kColStore ? kColSubclass : column == kColName ? kColSpec : kColumnCount;
    for (int c = firstDependent; c < kColumnCount; ++c)
        grid_->setText(row, c, QString());
}

// A line whose 二级类别 was left empty takes the one its stock row holds, so
// that what it is offered and what its save posts are the same row; a
// material held under several sub-classes waits for the user's choice.
void IssueRegister::takeStockSubclass(int row)
{
    if (!blank(grid_->text(row, kColSubclass)))
        return;
    const std::optional<QString> subclass = common::readOr(
        [&] {
            return store_.stockSubclass(grid_->text(row, kColStore), grid_->text(row, kColName),
                                        grid_->text(row, kColSpec));
        },
        std::optional<QString>());
    if (subclass)
        grid_->setText(row, kColSubclass, *subclass);
}

// A line's unit is its stock row's: where the store holds the material
// in one unit, the line takes it, as the unit list would offer it alone.
void IssueRegister::takeStockUnit(int row)
{
    if (!blank(grid_->text(row, kColUnit)))
        return;
    const QStringList units = common::readOr(
        [&] { return store_.lineUnits(grid_->text(row, kColStore), grid_->text(row, kColName), grid_->text(row, kColSpec)); },
        QStringList());
    // Exactly one unit is taken over. With none, with several such as 吨 and 公斤, or after a failed
    // read, the cell stays blank for the user.
    if (units.size() == 1)
        grid_->setText(row, kColUnit, units.first());
}

// ------------------------------------------------------------ pickers

void IssueRegister::pickSite()
{
    if (!links_.pickSite) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // Closing the dialog without a choice gives an empty text, which replaces the site shown.
    header_.setText(QStringLiteral("site"), links_.pickSite(*this).value_or(QString()));
}

void IssueRegister::pickMaterials()
{
    finishEditing();
    // The picker writes into the grid itself, so the remembered cell is dropped; a later commit
    // could otherwise compare a picked line with the text from before and empty it.
    opened_ = {};
    if (!links_.pickMaterials) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterials(*this, *grid_);
}

// ------------------------------------------------------------ issue

Issue IssueRegister::issueOnScreen() const
{
    Issue issue;
    // Must come before the next assignments: the header also reads the number field, and the
    // frame's number then replaces what was shown there.
    header_.read(issue);
    // A new issue shows only a preview: the save draws its number.
    issue.number = shownNumber();
    issue.version = shownVersion().toString();
    // Rows are not filtered, so an index in issue.lines equals the grid row; leaving out blank
    // rows here would shift the lines after them.
    for (int r = 0; r < grid_->lineCount(); ++r) {
        IssueLine line;
        line.storeName = platform::trimmedText(grid_->text(r, kColStore));
        line.subclass = platform::trimmedText(grid_->text(r, kColSubclass));
        line.name = platform::trimmedText(grid_->text(r, kColName));
        line.spec = platform::trimmedText(grid_->text(r, kColSpec));
        line.unit = platform::trimmedText(grid_->text(r, kColUnit));
        line.quantity = grid_->number(r, kColQuantity);
        line.price = grid_->number(r, kColPrice);
        line.amount = grid_->number(r, kColAmount);
        issue.lines.push_back(line);
    }
    return issue;
}

// Writes only as many rows as the issue has and leaves the rest alone, so the grid should be
// cleared beforehand or older lines stay below.
void IssueRegister::showLines(const std::vector<IssueLine>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const int row = int(i);
        // Grows the grid for long issues: with 50 rows, the line at index 50 adds one row and is
        // written there.
        while (row >= grid_->lineCount())
            grid_->addLine();
        const IssueLine& line = lines[i];
        grid_->setText(row, kColStore, line.storeName);
        grid_->setText(row, kColSubclass, line.subclass);
        grid_->setText(row, kColName, line.name);
        grid_->setText(row, kColSpec, line.spec);
        grid_->setText(row, kColUnit, line.unit);
        grid_->setText(row, kColQuantity, common::plainNumber(line.quantity));
        grid_->setText(row, kColPrice, common::plainNumber(line.price));
        grid_->setText(row, kColAmount, common::plainNumber(line.amount));
    }
    // Striped last, so that rows added in the loop are coloured as well.
    common::StripeGridRows(lines_);
}

} // namespace materials
