/*
 * Runs the entry windows for bulk and sundry direct deliveries from one class, with a
 * DirectDeliveryWindowSpec choosing the titles, list columns, grid columns and store kind. header_
 * and grid_ hold what is typed, and deliveryOnScreen() reads them afresh for the entry check and
 * again for the save. Data goes the other way through loadDocument(), which shows stored lines by
 * showLines(), and through lineSources(), which puts a plan's or contract's lines in the grid.
 * lineGridSetup() ties the grid to the store: its lists and hooks call back into this class for
 * choices, prices and load weights. Cells are addressed by LineField through column(), so the same
 * code serves both grid layouts.
 */
#include "materials/direct_delivery_window.h"

#include "common/catalogue_lookups.h"
#include "common/line_amounts.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "materials/bulk_receipt_reports.h"
#include "materials/direct_delivery_reports.h"
#include "ui/grid_helper.h"
#include "ui/line_grid.h"
#include "ui/payment_fields.h"
#include "ui/widgets.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QLineEdit>

namespace materials {

namespace {

using Field = common::HeaderField<DirectDelivery>;
using common::FieldKind;
using F = LineField;

const QString kNotes = QStringLiteral(
    "注：1、如果该供应商不计算车数则车数、车牌号和车载量可以不用输入。如果不按照材料入库统计工地材料用量则工地名称也可不用输入\n"
    "2、用户只能修改或删除自己所填写的单据（审核通过或结算的单据不能修改），其它用户只有查看和打印的权限\n"
    "3、材料明细表中的 数量、单价和金额可以通过回车键切换及换行");
// The sundry window's notes tell how to reach a delivery to change it.
const QString kSundryNotes = QStringLiteral(
    "说明：1、如果想对一入库单进行修改删除或打印操作，则首先要通过查找功能将想要修改的入库单查找出来。\n"
    "2、用户只能修改或删除自己所填写的单据(审核通过或结算过的单据不能修改)，其它用户只有查看和打印的权限\n"
    "3、材料明细表中的 数量、单价和金额可以通过回车键切换及换行");

DirectDeliveryWindowSpec bulkSpec()
{
    DirectDeliveryWindowSpec s;
    s.name = names::window::kBulkDirectDeliveries;
    s.documentTitle = QStringLiteral("大材直进直出单");
    s.finderCode = names::finder::kBulkDirectDeliveries;
    s.kind = &bulkDirectDeliveryKind();
    s.voucher = &bulkDirectDeliveryVoucher();
    // Headers and widths pair by position, 19 of each, so a column moved in one list must move in
    // the other. 原始单号 is last here and sixth in the sundry list, and its width of 1800 sits at the
    // matching place in both.
    s.listHeaders = {"序号",     "入库单号", "供应商名称", "入库日期", "付款标志", "工地名称", "采购人",
                     "制单人",   "备注",     "计划编号",   "付款方式", "银行",     "银行帐号", "领料部门",
                     "领料人",   "工程进度", "合同编号",   "结算标志", "原始单号"};
    s.listWidths = {1000, 1800, 2500, 2000, 1000, 1800, 1800, 1500, 2000, 2000,
                    1200, 2000, 2000, 2000, 2000, 2000, 1800, 800,  1800};
    // The position in this list is the grid column number that column() returns: here 数量 is column
    // 6, while in the shorter sundry list it is column 3. Reordering the list moves the grid's
    // columns without further changes, but 数量, 单价 and 金额 should stay adjacent because Enter walks
    // through them cell by cell.
    s.columns = {F::Name, F::Spec, F::Loads, F::Plate, F::LoadWeight, F::Unit,
                 F::Quantity, F::Price, F::Amount, F::Subclass, F::Store};
    s.units = common::kStandardUnits;
    s.askPrint = QStringLiteral("是否打印直进直出单据");
    s.waitingNotice = QStringLiteral("审核通过后方可以打印！");
    s.notes = kNotes;
    return s;
}

DirectDeliveryWindowSpec sundrySpec()
{
    DirectDeliveryWindowSpec s;
    s.name = names::window::kSundryDirectDeliveries;
    s.documentTitle = QStringLiteral("零星材料直进直出单");
    s.finderCode = names::finder::kSundryDirectDeliveries;
    s.kind = &sundryDirectDeliveryKind();
    s.voucher = &sundryDirectDeliveryVoucher();
    s.listHeaders = {"序号",     "入库单号", "工地名称", "供应商名称", "入库日期", "原始单号", "付款标志",
                     "采购人",   "制单人",   "备注",     "计划编号",   "付款方式", "银行",     "银行帐号",
                     "领料部门", "领料人",   "工程进度", "合同编号",   "结算标志"};
    s.listWidths = {1000, 1800, 1800, 2500, 2000, 1800, 1000, 1500, 1500, 2000,
                    2000, 1200, 2000, 2000, 2000, 2000, 2000, 1800, 800};
    // Without the three truck columns, column() gives -1 for them; cell(), number() and setCell()
    // allow for that, while direct indexing into the grid setup does not.
    s.columns = {F::Name, F::Spec, F::Unit, F::Quantity, F::Price, F::Amount, F::Subclass, F::Store};
    s.units = common::kSundryUnits;
    s.askPrint = QStringLiteral("是否打印单据");
    // Handed on to lineMayBeOpened() by the beforeEdit hook; the bulk spec leaves it at its
    // default.
    s.lineNeedsPaymentWay = true;
    s.notes = kSundryNotes;
    return s;
}

// A delivery's footer names who took the materials on site.
const std::vector<Field> kHeader = receiptHeaderFields<DirectDelivery>(
    {.numberCaption = QStringLiteral("单据编号："),
     .contractName = QStringLiteral("Cmb7"),
     .footerRow = {{{.objectName = "Cmb4", .caption = "领料部门", .kind = FieldKind::List, .member = "department",
                     .block = 1, .row = 1},
                    &DirectDelivery::department},
                   {{.objectName = "Cmb5", .caption = "领料人:", .kind = FieldKind::List, .member = "picker",
                     .block = 1, .row = 1, .column = 1},
                    &DirectDelivery::picker},
                   {{.objectName = "Cmb6", .caption = "分部工程或工程进度", .kind = FieldKind::List,
                     .member = "stage", .block = 1, .row = 1, .column = 2},
                    &DirectDelivery::stage}}});

// Title, notes, finder code and voucher come from the spec; the two pick rules are the same for
// both kinds of delivery.
ReceiptWindowRules rulesOf(const DirectDeliveryWindowSpec& spec)
{
    ReceiptWindowRules r;
    r.title = spec.documentTitle;
    r.notes = spec.notes;
    r.finderCode = spec.finderCode;
    r.voucher = spec.voucher;
    r.pickClosesEditor = true;
    r.pickNeedsSupplier = true;
    return r;
}

// The braces fill ReceiptLinks by position, so the order here must follow the order of its
// members. The links are taken by value so that their callbacks can be moved out.
ReceiptLinks receiptLinks(DirectDeliveryLinks links)
{
    return {std::move(links.pickSite), std::move(links.pickSupplier), std::move(links.pickBankAccount),
            std::move(links.findDeliveries), std::move(links.pickMaterials)};
}

// The caption points at a string literal, which lives as long as the program, so a ColumnLook can
// be copied freely. It is plain UTF-8 and has to be decoded with fromUtf8() before it is shown.
struct ColumnLook {
    const char* caption;
    int width;
};

// The switch has no default, so a compiler that checks enum switches can point out a LineField
// added without a look. The return after it serves a value that no case names.
ColumnLook lookOf(LineField field, bool trucks)
{
    switch (field) {
    case F::Name: return {"品名", 1500};
    case F::Spec: return {"规格", 1400};
    case F::Loads: return {"车数", 600};
    case F::Plate: return {"车牌号", 1400};
    case F::LoadWeight: return {"车载量", 800};
    case F::Unit: return {"单位", 800};
    case F::Quantity: return {"数量", trucks ? 1400 : 1200};
    case F::Price: return {"单价(元)", 1400};
    case F::Amount: return {"金额(元)", 1500};
    case F::Subclass: return {"二级类别", 1200};
    case F::Store: return {"库房名称", 1700};
    }
    return {"", 1000};
}

} // namespace

// The static local is built on the first call and lasts until the program ends, so the returned
// reference stays valid for any window. The first call must not come from the construction of
// another file's static object, because kNotes, which the spec copies, may not exist yet.
const DirectDeliveryWindowSpec& bulkDirectDeliveryWindow()
{
    static const DirectDeliveryWindowSpec spec = bulkSpec();
    return spec;
}

const DirectDeliveryWindowSpec& sundryDirectDeliveryWindow()
{
    static const DirectDeliveryWindowSpec spec = sundrySpec();
    return spec;
}

// The base class is built before any member, so its arguments read the parameter spec and not
// spec_. The spec must have its kind set, since *spec.kind is dereferenced to build store_.
DirectDeliveryWindow::DirectDeliveryWindow(const DirectDeliveryWindowSpec& spec, platform::Db& db,
                                           platform::Prompter& prompter, const common::Session& session,
                                           DirectDeliveryLinks links, QWidget* parent,
                                           common::PrinterProbe printerProbe)
    : ReceiptWindow(db, prompter, session,
                    receiptDeclaration({.name = spec.name,
                                        .caption = spec.name,
                                        .size = {1100, 760},
                                        .headers = spec.listHeaders,
                                        .widths = spec.listWidths,
                                        .note = QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示该单据的明细"),
                                        .askPrint = spec.askPrint,
                                        .waitingNotice = spec.waitingNotice}),
                    receiptLinks(std::move(links)), rulesOf(spec), parent, std::move(printerProbe))
    , spec_(spec)
    , store_(db, session, *spec.kind)
    , header_(kHeader, this)
{
    // Runs in the body because it needs finished members: store_ and header_ are passed in, and
    // lineGridSetup() reads spec_ through column(). The line sources are handed over as a callback
    // rather than built here.
    install(buildPanel<DirectDeliveryLine>(store_, header_, lineGridSetup(), [this] { return lineSources(); },
                                           {"number", "site", "planNumber", "sourceNumber", "supplier",
                                            "contractNumber", "date", "buyer", "total", "department", "picker",
                                            "stage", "remark", "maker"}));
}

DirectDeliveryWindow::~DirectDeliveryWindow() = default;

// Finds the grid column by searching the spec's list, and returns -1 when this kind of delivery
// lacks the field. 车数 gives 2 in the bulk grid and -1 in the sundry one. Check the result before
// indexing with it, unless both specs list the field.
int DirectDeliveryWindow::column(LineField field) const
{
    for (size_t i = 0; i < spec_.columns.size(); ++i)
        if (spec_.columns[i] == field)
            return int(i);
    return -1;
}

// The buyer, department, picker and stage lists follow the site as it is now.
void DirectDeliveryWindow::fillListOnEntry(QObject* field)
{
    // The base class handles the field first, whichever it is; the branches below add only
    // department, picker and stage.
    ReceiptWindow::fillListOnEntry(field);
    const QString site = header_.text(QStringLiteral("site"));
    const QString department = header_.text(QStringLiteral("department"));
    const auto fill = [&](const char* member, const QStringList& items) {
        common::replaceItems(header_.list(QString::fromLatin1(member)), items);
    };
    // The department list needs a site, and the picker list needs a site and a department. When
    // one is missing the user is told and the list keeps the items it had. The stage list is
    // fetched without such a check, so an empty site goes to the store as it is.
    if (field == header_.control(QStringLiteral("department"))) {
        if (site.isEmpty())
            prompter().tell(kSiteRequired);
        else
            fill("department", store_.departments(site));
    } else if (field == header_.control(QStringLiteral("picker"))) {
        if (site.isEmpty() || department.isEmpty())
            prompter().tell(kChooseSiteAndDepartment);
        else
            fill("picker", store_.pickers(site, department));
    } else if (field == header_.control(QStringLiteral("stage"))) {
        fill("stage", store_.stages(site));
    }
}

// The callback puts the stored lines into the grid through showLines(), so header and lines are
// shown by the same call.
std::optional<common::ShownDocument> DirectDeliveryWindow::loadDocument(const QString& number)
{
    return showStored(store_, header_, number, [this](const std::vector<DirectDeliveryLine>& lines) { showLines(lines); });
}

std::optional<common::Refusal> DirectDeliveryWindow::checkEntry()
{
    return checkOnScreen(store_, deliveryOnScreen());
}

// The screen is read on every call. When the first save comes back with questions, the second one
// therefore stores what the screen holds at that moment, together with the answers.
common::SaveOutcome DirectDeliveryWindow::saveDocument(const common::Answers& answers)
{
    return store_.save(deliveryOnScreen(), answers);
}

// The version travels as a QVariant but the store compares text; a variant that holds no value
// becomes an empty string.
common::WriteOutcome DirectDeliveryWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// ------------------------------------------------------------ line grid

common::LineGridSetup DirectDeliveryWindow::lineGridSetup()
{
    using common::CellEditor;
    using common::CellProduct;
    using common::EnterMove;
    using When = CellProduct::When;
    const bool trucks = spec_.kind->carriesTrucks;
    // These numbers are copied into the lambdas below, some of which are stored in the setup and
    // run long after this function has returned.
    const int quantity = column(F::Quantity), price = column(F::Price), amount = column(F::Amount);
    const auto amountOf = [amount, quantity, price](When when) {
        return CellProduct{amount, quantity, price, when, true};
    };
    // 数量 is 车数 × 车载量: 3 loads of 12.5 give 37.5. Use it only when the kind carries trucks, because
    // in the sundry grid both factor columns would be -1.
    const auto loadsTimesLoad = [this, quantity](When when) {
        return CellProduct{quantity, column(F::Loads), column(F::LoadWeight), when};
    };

    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.keyRefusal = kDigitsOnly;
    // The columns are sized before the loop takes references into them, and index i means the same
    // field here as in spec_.columns.
    setup.columns.resize(spec_.columns.size());
    for (size_t i = 0; i < spec_.columns.size(); ++i) {
        const LineField field = spec_.columns[i];
        const ColumnLook look = lookOf(field, trucks);
        common::LineColumn& c = setup.columns[i];
        c.caption = QString::fromUtf8(look.caption);
        c.width = look.width;
        const bool numeric = field == F::Loads || field == F::LoadWeight || field == F::Quantity || field == F::Price
                             || field == F::Amount;
        if (numeric) {
            c.editor = CellEditor::Number;
            c.signAllowed = true;
            c.enter = EnterMove::NextCell;
        } else {
            // Columns that are not numeric get a list. The row is passed when the list is asked
            // for, so lineList() can filter by what the line holds then; i is captured by value
            // because the loop variable is gone by that time.
            c.editor = CellEditor::List;
            c.list = [this, i](int row) { return lineList(row, int(i)); };
        }
    }
    // 品名 is the key of a line, and emptying it clears the cells named below. 二级类别 and 库房名称 are not
    // among them and keep their text. The test for a column of 0 or more skips the truck fields in
    // the sundry grid.
    setup.columns[column(F::Name)].key = true;
    for (const LineField cleared : {F::Spec, F::Loads, F::Plate, F::LoadWeight, F::Unit, F::Quantity, F::Price, F::Amount})
        if (column(cleared) >= 0)
            setup.columns[column(F::Name)].clearsWhenEmptied.push_back(column(cleared));
    // A change of truck count or plate recomputes the quantity unconditionally. The load weight
    // does so only when both factors are non-zero, so filling it beside an empty truck count does
    // not replace a typed quantity.
    if (trucks) {
        setup.columns[column(F::Loads)].recomputes = {loadsTimesLoad(When::Always)};
        setup.columns[column(F::Plate)].recomputes = {loadsTimesLoad(When::Always)};
        setup.columns[column(F::LoadWeight)].recomputes = {loadsTimesLoad(When::BothNonZero)};
    }
    // The bulk grid puts conditions on recomputing the amount from quantity or price, while the
    // sundry grid recomputes it unconditionally.
    setup.columns[quantity].recomputes = {amountOf(trucks ? When::RightFilled : When::Always)};
    setup.columns[price].recomputes = {amountOf(trucks ? When::BothNonZero : When::Always)};
    // The amount always follows quantity and price, whatever is typed over it.
    setup.columns[amount].recomputes = {amountOf(When::Always)};
    // Enter steps from quantity to price to amount and then to the quantity of the next line:
    // columns 6, 7, 8 and back to 6 in the bulk grid, and 3, 4, 5 and back to 3 in the sundry one.
    setup.columns[amount].enter = EnterMove::NextLine;
    setup.columns[amount].enterColumn = quantity;
    // The amount is quantity × price, as the save holds it: a typed amount
    // that is not the product is refused where it is typed, in the save's
    // words, instead of being kept for the save to refuse.
    if (trucks)
        setup.hooks.leaving = [this, amount](int row, int c) { return typedAmountRefusal(row, c, amount); };
    setup.columns[column(F::Store)].refuseEmpty = kStoreRequired;

    // The hooks capture this, so the setup must not be used after the window is gone.
    setup.hooks.beforeEdit = [this](int row, int c) {
        return lineMayBeOpened(row, c,
                               {column(F::Name), column(F::Subclass), column(F::Spec), column(F::Price),
                                spec_.lineNeedsPaymentWay});
    };
    setup.hooks.proposal = [this](int row, int column) { return proposedLoad(row, column); };
    setup.hooks.afterChoice = [this](int row, int column, const QString& text) { lineChosen(row, column, text); };
    // Only a typed 规格 is acted on here, and it brings a price alone. A 规格 picked from the list
    // goes through lineChosen(), which also fills unit and sub-class.
    setup.hooks.typedIn = [this](int row, int c) {
        if (c == column(F::Spec))
            priceTypedSpec(row);
    };
    return setup;
}

// Returns the message that keeps the user in the cell, or an empty string to let them leave. The
// typed value is taken from the open editor, not from the cell. With quantity 10 and price 2.5, a
// typed 30 is refused because the product is 25. Text that does not parse as a number is not
// judged here.
QString DirectDeliveryWindow::typedAmountRefusal(int row, int c, int amountColumn) const
{
    auto* editor = qobject_cast<QLineEdit*>(grid_->editor());
    if (c != amountColumn || !editor)
        return {};
    const std::optional<double> typed = common::typedNumber(editor->text());
    if (!typed)
        return {};
    // Grid rows count from 0 and the message counts lines from 1, hence row + 1.
    const std::optional<common::Refusal> problem = common::amountProblem(
        number(row, F::Quantity), number(row, F::Price), *typed, QStringLiteral("lines"), row + 1);
    return problem ? problem->message : QString();
}

// A field this kind of delivery lacks reads as empty text here and as 0 in number(), and setCell()
// ignores it. Lines can therefore be read and written in full without asking which kind is shown.
QString DirectDeliveryWindow::cell(int row, LineField field) const
{
    const int c = column(field);
    return c < 0 ? QString() : grid_->text(row, c);
}

double DirectDeliveryWindow::number(int row, LineField field) const
{
    const int c = column(field);
    return c < 0 ? 0 : grid_->number(row, c);
}

void DirectDeliveryWindow::setCell(int row, LineField field, const QString& text)
{
    if (const int c = column(field); c >= 0)
        grid_->setText(row, c, text);
}

// The plate's standard load, proposed in 车载量.
std::optional<QString> DirectDeliveryWindow::proposedLoad(int row, int c)
{
    // In the sundry grid the plate reads as empty, so nothing is ever proposed there.
    const QString plate = platform::trimmedText(cell(row, F::Plate));
    if (c != column(F::LoadWeight) || plate.isEmpty())
        return std::nullopt;
    // The empty string is the fallback for a read that fails, so an unknown load and an unreadable
    // one both end without a proposal.
    const QString load = common::readOr([&] { return store_.standardLoad(plate); }, QString());
    if (!load.isEmpty())
        return load;
    return std::nullopt;
}

// Plan, contract, supplier and the line's own cells are read when the list opens, so it follows
// the latest choices: names are narrowed by the line's sub-class, and specs by its name. The
// default branch is for numeric columns, which have no list.
QStringList DirectDeliveryWindow::lineList(int row, int c)
{
    const QString plan = platform::trimmedText(plan_->currentText());
    const QString contract = platform::trimmedText(contract_->currentText());
    switch (spec_.columns[size_t(c)]) {
    case F::Name:
        return store_.lineNames(sources_->siteFlow(), plan, contract, platform::trimmedText(cell(row, F::Subclass)));
    case F::Spec:
        return store_.lineSpecs(sources_->siteFlow(), plan, contract, platform::trimmedText(cell(row, F::Name)));
    case F::Plate:
        return store_.platesOf(header_.text(QStringLiteral("supplier")));
    case F::Unit:
        return spec_.units;
    case F::Subclass:
        return store_.lineSubclasses();
    case F::Store:
        return store_.lineStores();
    default:
        return {};
    }
}

// Follows up a choice from a list. Choosing a store on a new delivery copies it downwards to named
// lines only: with rows 0 to 3 named, a choice on row 1 also sets rows 2 and 3 and leaves row 0
// alone. On a saved delivery just the chosen line changes.
void DirectDeliveryWindow::lineChosen(int row, int c, const QString& text)
{
    // A look-up that cannot be read leaves the line as it is.
    common::tryDb([&] {
        const LineField field = spec_.columns[size_t(c)];
        if (field == F::Spec && !common::isBlank(cell(row, F::Name)) && !common::isBlank(text)) {
            lookUpMaterial(row);
        } else if (field == F::Plate) {
            // The load must be written first, because the next statement reads it back from the
            // cell to compute the quantity. With 3 loads, a plate whose load is 12.5 sets the
            // quantity to 37.5.
            setCell(row, F::LoadWeight, store_.supplierLoad(text, header_.text(QStringLiteral("supplier"))));
            setCell(row, F::Quantity, common::plainNumber(number(row, F::Loads) * number(row, F::LoadWeight)));
        } else if (field == F::Store && shownNumber().isEmpty()) {
            // A new delivery's later lines come from the same store.
            for (int later = row + 1; later < grid_->lineCount(); ++later)
                if (!common::isBlank(cell(later, F::Name)))
                    setCell(later, F::Store, text);
        }
    });
}

// Replaces unit, sub-class and price with what the store returns, whatever the cells held. The
// caller makes sure that name and 规格 are not blank and wraps the call in tryDb().
void DirectDeliveryWindow::lookUpMaterial(int row)
{
    const QString name = platform::trimmedText(cell(row, F::Name));
    const QString spec = platform::trimmedText(cell(row, F::Spec));
    setCell(row, F::Unit, store_.materialUnit(name, spec));
    setCell(row, F::Subclass, store_.materialSubclass(name, spec));
    setCell(row, F::Price, common::plainNumber(store_.chosenSpecPrice(name, spec, header_.text(QStringLiteral("supplier")))));
}

// A typed 规格 takes its price as a chosen one does, from the supplier's
// list or the last delivery; with neither the price stays.
void DirectDeliveryWindow::priceTypedSpec(int row)
{
    const QString name = platform::trimmedText(cell(row, F::Name));
    const QString spec = platform::trimmedText(cell(row, F::Spec));
    if (name.isEmpty() || spec.isEmpty())
        return;
    common::tryDb([&] {
        const std::optional<double> price =
            store_.typedSpecPrice(name, spec, header_.text(QStringLiteral("supplier")),
                                  common::dateFromText(header_.text(QStringLiteral("date"))));
        // Tests whether a price was found, not whether it is zero: a found price of 0 is written.
        if (price)
            setCell(row, F::Price, common::plainNumber(*price));
    });
}

double DirectDeliveryWindow::totalOnScreen() const
{
    return grid_->total(column(F::Amount));
}

// A plan starts a new delivery, whatever was shown before.
ReceiptLineSources<DirectDeliveryLine> DirectDeliveryWindow::lineSources()
{
    // The callbacks differ in reach: writeSourceLines() replaces the whole grid, while writeLine()
    // changes one row and leaves the others as they are.
    return newReceiptSources<DirectDeliveryLine>(
        store_, [this] { return linesOnScreen(); },
        [this](const std::vector<DirectDeliveryLine>& lines) { writeSourceLines(lines); },
        [this](int row, const DirectDeliveryLine& line) { writeLine(row, line); });
}

// ------------------------------------------------------------ delivery

std::vector<DirectDeliveryLine> DirectDeliveryWindow::linesOnScreen() const
{
    std::vector<DirectDeliveryLine> lines;
    // Up to the last line in use: a line below a free one is refused, not lost.
    for (int r = 0; r < grid_->lineCount(); ++r) {
        DirectDeliveryLine line;
        line.name = platform::trimmedText(cell(r, F::Name));
        line.spec = platform::trimmedText(cell(r, F::Spec));
        line.loads = number(r, F::Loads);
        line.plate = platform::trimmedText(cell(r, F::Plate));
        line.loadWeight = number(r, F::LoadWeight);
        line.unit = platform::trimmedText(cell(r, F::Unit));
        line.quantity = number(r, F::Quantity);
        line.price = number(r, F::Price);
        line.amount = number(r, F::Amount);
        line.subclass = platform::trimmedText(cell(r, F::Subclass));
        line.storeName = platform::trimmedText(cell(r, F::Store));
        lines.push_back(line);
    }
    // Only the unnamed lines at the end are dropped, even if other cells in them are filled. Rows
    // A, empty, B, empty give three lines, and the gap in the middle stays for the entry check to
    // refuse. A grid without any name gives an empty list.
    while (!lines.empty() && lines.back().name.isEmpty())
        lines.pop_back();
    return lines;
}

// Header and lines are gathered in one place so that the check and the save judge the same reading
// of the screen.
DirectDelivery DirectDeliveryWindow::deliveryOnScreen() const
{
    DirectDelivery delivery;
    readOnScreen(header_, delivery);
    delivery.lines = linesOnScreen();
    return delivery;
}

void DirectDeliveryWindow::writeLine(int row, const DirectDeliveryLine& line)
{
    // The grid grows until the row exists, so a delivery with more lines than the grid has at
    // first is still shown in full.
    while (row >= grid_->lineCount())
        grid_->addLine();
    setCell(row, F::Name, line.name);
    setCell(row, F::Spec, line.spec);
    setCell(row, F::Loads, common::plainNumber(line.loads));
    setCell(row, F::Plate, line.plate);
    setCell(row, F::LoadWeight, common::plainNumber(line.loadWeight));
    setCell(row, F::Unit, line.unit);
    setCell(row, F::Quantity, common::plainNumber(line.quantity));
    setCell(row, F::Price, common::plainNumber(line.price));
    setCell(row, F::Amount, common::plainNumber(line.amount));
    setCell(row, F::Subclass, line.subclass);
    setCell(row, F::Store, line.storeName);
}

// A plan's or contract's lines replace whatever the grid held: a line left
// over would be saved and paid with them.
void DirectDeliveryWindow::writeSourceLines(const std::vector<DirectDeliveryLine>& lines)
{
    // Clearing comes first so that cells not written below, such as the store and the truck
    // fields, keep nothing from the earlier lines. The store is then chosen in the grid; on a new
    // delivery, choosing it on the first line fills the named lines below.
    grid_->clear();
    double total = 0;
    for (int i = 0; i < int(lines.size()) && i < grid_->lineCount(); ++i) {
        const DirectDeliveryLine& line = lines[size_t(i)];
        setCell(i, F::Name, line.name);
        setCell(i, F::Spec, line.spec);
        setCell(i, F::Quantity, common::plainNumber(line.quantity));
        setCell(i, F::Unit, line.unit);
        setCell(i, F::Price, common::plainNumber(line.price));
        setCell(i, F::Amount, common::plainNumber(line.amount));
        setCell(i, F::Subclass, line.subclass);
        total += line.amount;
    }
    // The total is summed from the lines as they are written: amounts of 100 and 250 show 350.
    total_->setText(common::plainNumber(total));
}

void DirectDeliveryWindow::showLines(const std::vector<DirectDeliveryLine>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        writeLine(int(i), lines[i]);
    // Striping comes last because writeLine() may have added rows.
    common::StripeGridRows(lines_);
}

} // namespace materials
