/*
 * Runs the entry window for purchase contracts on top of a generic document frame. The constructor
 * declares header fields, toolbar and line grid; after that the frame calls the overridden methods
 * to start, find, load, check, save and delete a contract. Loading fills the screen from the
 * store, and checking and saving gather the screen back into one contract object together with the
 * version that was loaded. Pickers and imports come in as optional links, and a missing one gives
 * a message. An open cell editor is closed before another action uses the grid or the header.
 */
#include "purchasing/purchase_contract_window.h"

#include "admin/transfer_strip.h"
#include "common/save_protocol.h"
#include "common/catalogue_lookups.h"
#include "common/import_store.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/grid_helper.h"
#include "ui/line_grid.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace purchasing {

namespace {

using R = PurchaseContractRegister;
using Field = common::HeaderField<PurchaseContract>;
using common::FieldAccess;
using common::FieldKind;
using C = common::DocumentCommand;

const QStringList kListHeaders = {
    "序号",   "编号",     "日期",       "工地名称", "甲方",     "甲方地址", "甲方邮编", "甲方电话",
    "甲方法人", "甲方法人职务", "乙方",   "乙方地址", "乙方邮编", "乙方电话", "乙方法人", "乙方法人职务",
    "付款限额", "合同金额", "备注",       "制单人",   "审核状态", "审核意见", "审核日期", "审核人",
    "结算标志", "审核状态2", "审核意见2", "审核日期2", "审核人2", "状态",     "级别"};
// Widths belong to kListHeaders by position, 31 of each: 编号 stands second and gets 2000. A column
// added to one list needs its entry at the same place in the other.
const QList<int> kListWidths = {1000, 2000, 2200, 2200, 1500, 1800, 1600, 2200, 1500, 1800, 1600,
                                2200, 1500, 1800, 1600, 2200, 1500, 1800, 1600, 2200, 1500, 1800,
                                1600, 2200, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
const QStringList kCategories = {"大材", "零星材料"};

// Covers the plain typed field and leaves kind, access, button and span at their defaults. Fields
// that need one of those are written out in full in headerTable.
Field text(const char* objectName, const char* caption, const char* member, QString PurchaseContract::*holds,
           int block, int row, int column)
{
    return {{.objectName = QString::fromUtf8(objectName), .caption = QString::fromUtf8(caption),
             .member = QString::fromUtf8(member), .block = block, .row = row, .column = column},
            holds};
}

// The site only from its picker, the number from the save; the parties are
// typed or picked. Block 0 above the lines, block 1 below them.
std::vector<Field> headerTable()
{
    using P = PurchaseContract;
    // The member strings are keys: the window looks up "site", "number", "amount" and others by
    // them, and the watch list in buildEntryPanel repeats them. Renaming one means changing those
    // places too. In block 0 column 0 holds 甲方 and column 1 holds 乙方, with matching boxes on the
    // same row, such as both addresses on row 3.
    std::vector<Field> t = {
        {{.objectName = "Cmb1", .caption = "工地名称：", .kind = FieldKind::List, .member = "site",
          .access = FieldAccess::Picked, .button = "cmdgd", .row = 1},
         &P::site},
        {{.objectName = "Txt0", .caption = "合同编号：", .member = "number", .access = FieldAccess::ReadOnly, .row = 1,
          .column = 1},
         &P::number},
        {{.objectName = "Cmb2", .caption = "甲方：", .kind = FieldKind::List, .member = "partyA", .button = "CmdJF0",
          .row = 2},
         &P::partyA},
        {{.objectName = "Cmb3", .caption = "乙方(供应商)：", .kind = FieldKind::List, .member = "partyB",
          .button = "CmdJF1", .row = 2, .column = 1},
         &P::partyB},
        text("Txt1", "甲方地址：", "partyAAddress", &P::partyAAddress, 0, 3, 0),
        text("Txt2", "甲方邮编：", "partyAPostcode", &P::partyAPostcode, 0, 4, 0),
        text("Txt3", "甲方电话：", "partyAPhone", &P::partyAPhone, 0, 5, 0),
        text("Txt4", "甲方法人：", "partyALegal", &P::partyALegal, 0, 6, 0),
        text("Txt5", "法人职务：", "partyALegalTitle", &P::partyALegalTitle, 0, 7, 0),
        text("Txt6", "乙方地址：", "partyBAddress", &P::partyBAddress, 0, 3, 1),
        text("Txt7", "乙方邮编：", "partyBPostcode", &P::partyBPostcode, 0, 4, 1),
        text("Txt8", "乙方电话：", "partyBPhone", &P::partyBPhone, 0, 5, 1),
        text("Txt9", "乙方法人：", "partyBLegal", &P::partyBLegal, 0, 6, 1),
        text("Txt10", "法人职务：", "partyBLegalTitle", &P::partyBLegalTitle, 0, 7, 1),
        {{.objectName = "Txt11", .caption = "付款限额(%)：", .member = "paymentLimit", .block = 1,
          .figure = common::FigureEntry::Unsigned},
         &P::paymentLimit},
        text("Txt12", "合同总金额：", "amount", &P::amount, 1, 0, 1),
        {{.objectName = "Txt13", .caption = "其它约束条款：", .member = "remark", .block = 1, .row = 1, .span = 2},
         &P::remark},
        {{.objectName = "Txt14", .caption = "操作员：", .member = "maker", .access = FieldAccess::Picked, .block = 1,
          .row = 2},
         &P::maker},
        {{.objectName = "TxtRq", .caption = "签订日期：", .kind = FieldKind::Date, .member = "date", .block = 1,
          .row = 2, .column = 1},
         &P::dateText},
    };
    return t;
}

common::DocumentDeclaration declaration()
{
    common::DocumentDeclaration d;
    d.name = R::kName;
    d.caption = R::kCaption;
    d.size = {1150, 760};
    d.toolbar = {{C::Find, QStringLiteral("查询")}};
    d.toolbar += common::standardToolbar({C::Add, C::Delete, C::Save, C::Reset, C::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    // A new contract offers neither a search nor a delete, and a saved one neither a second save
    // nor a delete. Reset and Exit are on the toolbar but named in none of the three lists.
    d.states.newDocument = {C::Save};
    d.states.shown = {C::Find, C::Add, C::Delete, C::Save};
    d.states.saved = {C::Find, C::Add};
    d.listHeaders = kListHeaders;
    d.listWidths = kListWidths;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的合同，系统将自动显示该合同的明细");
    return d;
}

} // namespace

PurchaseContractRegister::PurchaseContractRegister(platform::Db& db, platform::Prompter& prompter,
                                                   const common::Session& session, PurchaseContractLinks links,
                                                   QWidget* parent, QString dataRoot)
    : DocumentWindow(prompter, declaration(), parent)
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , store_(db, session)
    , text_(db, prompter, session, std::move(dataRoot))
    , header_(headerTable(), this)
{
    // Runs once the members exist, because building the panel wires header_ and fills textMenu_,
    // whose button and strip go into the toolbar below.
    install(buildEntryPanel());
    // 扫描件 stands before 重置 on the frame's toolbar, the indicator at its end.
    auto* toolbar = findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    // Actions count from 0: find, add, delete, save, reset, so value(4) is 重置. A command declared
    // ahead of it in declaration() shifts this index. With fewer actions value(4) would be null,
    // and Qt would then append the button at the end.
    toolbar->insertWidget(toolbar->actions().value(4), textMenu_.button);
    toolbar->addWidget(textMenu_.strip);
}

PurchaseContractRegister::~PurchaseContractRegister() = default;

QWidget* PurchaseContractRegister::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    // Kept so that eventFilter can tell the total's box from the other watched fields and
    // showTotal can write to it.
    total_ = header_.textBox(QStringLiteral("amount"));
    header_.textBox(QStringLiteral("partyALegal"))->setMaxLength(10);
    header_.textBox(QStringLiteral("partyBLegal"))->setMaxLength(10);
    // The link is looked up at the click, not when the panel is built. An unset one leaves the
    // button usable but answers with the not-available message.
    connect(header_.button(QStringLiteral("site")), &QPushButton::clicked, this, [this] {
        finishEditing();
        if (links_.pickSite)
            links_.pickSite(*this);
        else
            prompter().tell(app::WindowRegistry::kNotAvailable);
    });
    connect(header_.button(QStringLiteral("partyA")), &QPushButton::clicked, this,
            [this] { pickParty(links_.pickPartyA); });
    connect(header_.button(QStringLiteral("partyB")), &QPushButton::clicked, this,
            [this] { pickParty(links_.pickPartyB); });
    // Entering a header field puts the line editor away; the total is added
    // up again when its box is entered.
    header_.watch(this, {"site", "number", "partyA", "partyB", "partyAAddress", "partyAPostcode", "partyAPhone",
                         "partyALegal", "partyALegalTitle", "partyBAddress", "partyBPostcode", "partyBPhone",
                         "partyBLegal", "partyBLegalTitle", "paymentLimit", "amount", "remark", "maker", "date"});

    // The grid has to exist before the panel is laid out, because buildLineButtons dereferences
    // grid_ and the layout takes its table.
    grid_ = new common::LineGrid(prompter(), lineGridSetup());
    lines_ = grid_->table();
    connect(grid_, &common::LineGrid::edited, this, &PurchaseContractRegister::showTotal);

    admin::layOutContractPanel(panel, {.header = header_.layout(0), .state = stateLabel(), .title = QStringLiteral("供销合同登记"),
                                       .lineButtons = buildLineButtons(), .lines = lines_,
                                       .below = header_.layout(1), .review = reviewPanel()});
    buildTextMenu();
    return panel;
}

// Makes the row of buttons above the lines. The two imports differ only in the mode they pass to
// importLines; picking materials and adding a row have their own handlers.
QLayout* PurchaseContractRegister::buildLineButtons()
{
    QPushButton* batch = common::makeBatchButton();
    batch->setObjectName(QStringLiteral("CmdLoad"));
    QPushButton* budget = common::makeButton(QStringLiteral("CmdLoadYs"), QStringLiteral("预算导入"));
    QPushButton* plan = common::makeButton(QStringLiteral("CmdLadJh"), QStringLiteral("计划导入"));
    QPushButton* addRow = common::makeButton(QStringLiteral("CmdADDRow"), QStringLiteral("增加行"));
    connect(batch, &QPushButton::clicked, this, &PurchaseContractRegister::pickMaterials);
    connect(budget, &QPushButton::clicked, this, [this] { importLines(common::ImportMode::BudgetToContract); });
    connect(plan, &QPushButton::clicked, this, [this] { importLines(common::ImportMode::PlanToContract); });
    connect(addRow, &QPushButton::clicked, this, [this] {
        // The row colours are set again after each added row, since the grid has grown by a row
        // that was not there at the last striping.
        grid_->addLine();
        common::StripeGridRows(lines_);
    });
    QHBoxLayout* row = common::makeLineButtonRow(*grid_, batch, {budget, plan, addRow});
    row->insertWidget(0, new QLabel(QStringLiteral("材料列表：")));
    return row;
}

void PurchaseContractRegister::buildTextMenu()
{
    // Number and maker are handed over as functions, so a command reads the header as it stands at
    // that moment and not as it was when the menu was built.
    textMenu_ = admin::makeContractTextMenu(
        text_, {.entries = {kOpenText, kUploadText, kDownloadText},
                .beforeCommand = [this] { finishEditing(); },
                .number = [this] { return header_.text(QStringLiteral("number")); },
                .maker = [this] { return header_.text(QStringLiteral("maker")); },
                .openText = [this](const QString& number) { text_.open(number); },
                // The button itself only puts the review panel away.
                .clicked = [this] { reviewPanel()->hide(); }});
    // Held apart from the other entries because loadDocument shows or hides it for each contract.
    downloadEntry_ = textMenu_.entry(kDownloadText);
}

// 扫描件 is off until a contract is searched, added or shown; a shown
// contract's lock rule decides its download entry.
void PurchaseContractRegister::enableTextMenu(bool on)
{
    // Visibility is restored on each call, whether the button goes on or off. Otherwise a contract
    // that hid the download entry would leave it hidden for the next one.
    textMenu_.button->setEnabled(on);
    downloadEntry_->setVisible(true);
}

// Receives the focus events of the header fields registered with header_.watch. It only reacts and
// never swallows an event: each one goes on to the frame's own filter.
bool PurchaseContractRegister::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back from a message box or a drop-down is no new entry.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            finishEditing();
            if (watched == total_)
                showTotal();
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}

// Shared by both party buttons. The returned name is not used here, as the picker itself writes
// the chosen row into the window's boxes.
void PurchaseContractRegister::pickParty(const std::function<std::optional<QString>(QWidget&)>& picker)
{
    finishEditing();
    if (!picker) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    picker(*this);
}

void PurchaseContractRegister::pickMaterials()
{
    finishEditing();
    if (!links_.pickMaterials) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterials(*this, *grid_);
}

// The site is asked for before the link is tested, so an empty site is reported even where no
// import is connected. The chosen mode and site go to the link, which writes into the grid
// directly.
void PurchaseContractRegister::importLines(common::ImportMode mode)
{
    finishEditing();
    const QString site = header_.text(QStringLiteral("site"));
    if (site.isEmpty()) {
        prompter().tell(kChooseSite);
        return;
    }
    if (!links_.importLines) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.importLines(*this, mode, site, *grid_);
}

// ------------------------------------------------------------ the frame's calls

void PurchaseContractRegister::clearDocument()
{
    // Closed first, so that no editor is left standing over cells that are being emptied.
    finishEditing();
    header_.clear();
    grid_->clear();
}

void PurchaseContractRegister::resetDocument()
{
    // Returns the grid to its starting 100 rows, even if a longer contract had made it grow, then
    // colours them and switches the text menu off.
    grid_->reset(kLineRows);
    common::StripeGridRows(lines_);
    enableTextMenu(false);
}

// Fills in what a new contract starts with. The number is only a preview from the store, the date
// comes from the database server and not from this computer's clock, and the maker is the
// logged-in user.
void PurchaseContractRegister::startDocument()
{
    enableTextMenu(true);
    header_.setText(QStringLiteral("number"), previewNumber([this] { return store_.previewNumber(); }));
    header_.setDate(QStringLiteral("date"), db_.serverToday());
    header_.setText(QStringLiteral("maker"), session_.personName);
}

void PurchaseContractRegister::finishEditing()
{
    grid_->closeEditor();
}

void PurchaseContractRegister::findDocuments()
{
    // Switched on before the link is tested, so the menu becomes usable even when no search is
    // connected.
    enableTextMenu(true);
    if (!links_.findContracts) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // Nothing is returned here: the finder hands its rows to showFound through the callback.
    links_.findContracts(*this, {names::finder::kPurchaseContracts,
                                 [this](const std::vector<QStringList>& rows) { showFound(rows); }});
}

// Reads the contract, fills header and lines, then works out the rights. A contract that is gone
// gives a message and no value, before this method has changed any field. The version returned
// here is what shownVersion later supplies to a save, so the store can compare it with the stored
// one.
std::optional<common::ShownDocument> PurchaseContractRegister::loadDocument(const QString& number)
{
    const std::optional<PurchaseContract> contract = store_.load(number);
    if (!contract) {
        prompter().tell(common::kStaleDocument);   // deleted since the search
        return std::nullopt;
    }
    header_.fill(*contract);
    showLines(contract->lines);
    const PurchaseContractRights rights = store_.rightsFor(*contract);
    enableTextMenu(true);
    // Has to follow enableTextMenu, which makes the entry visible again and would undo this.
    downloadEntry_->setVisible(rights.canChange);
    common::ShownDocument shown;
    shown.rights = {rights.canChange, false, rights.stateLabel};
    shown.review = {contract->state.level, rights.reviewText, rights.reviewer, rights.reviewDate, rights.opinion};
    shown.version = contract->version;
    return shown;
}

// Checks the same object that saveDocument passes to the store, since both gather it through
// contractOnScreen.
std::optional<common::Refusal> PurchaseContractRegister::checkEntry()
{
    return PurchaseContractStore::checkEntry(contractOnScreen());
}

common::SaveOutcome PurchaseContractRegister::saveDocument(const common::Answers&)
{
    common::SaveOutcome outcome = store_.save(contractOnScreen());
    // The register prints nothing: a save under review ends without the
    // frame's note on printing after review.
    outcome.level = 0;
    return outcome;
}

common::WriteOutcome PurchaseContractRegister::deleteDocument(const QString& number, const QVariant& version)
{
    // The version goes along with the number, so the store knows which state of the contract the
    // user was looking at.
    return store_.remove(number, version.toString());
}

void PurchaseContractRegister::focusProblem(const common::Refusal& refusal)
{
    // The header is tried first and reports whether the field is one of its own. Only a refusal it
    // does not know is looked for in the lines.
    if (header_.focus(refusal.field))
        return;
    common::focusRefusedLine(*lines_, refusal, kColName);
}

// ------------------------------------------------------------ line grid

common::LineGridSetup PurchaseContractRegister::lineGridSetup()
{
    using common::CellProduct;
    using common::EnterMove;
    using common::listColumn;
    using common::numberColumn;
    using When = CellProduct::When;
    // Describes 金额 as quantity times price: 3 at 12.5 gives 37.5. The condition varies with the
    // cell. An entered quantity asks for a filled price, an entered price asks for both figures to
    // be other than zero, and the amount cell proposes the product in any case.
    const auto amount = [](When when) { return CellProduct{kColAmount, kColQuantity, kColPrice, when}; };

    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.keyRefusal = kDigitsOnly;
    setup.renumbersOnDelete = true;
    // Sized from the enum and then filled by index, so the order of Column is the order on screen.
    // A new enum value needs its setup here, and showLines depends on the same order.
    setup.columns.resize(kColumnCount);
    setup.columns[kColNumber] = {.caption = QStringLiteral("序号"), .width = 800, .numbered = true};
    setup.columns[kColCategory] = listColumn("类别", 1000);
    setup.columns[kColCategory].key = true;
    setup.columns[kColSubclass] = listColumn("二级类别", 1500);
    setup.columns[kColName] = listColumn("品名", 1600);
    setup.columns[kColSpec] = listColumn("规格", 1750);
    setup.columns[kColUnit] = listColumn("单位", 800);
    setup.columns[kColQuantity] = numberColumn("合同数量", 1500, EnterMove::End, {amount(When::RightFilled)});
    setup.columns[kColPrice] = numberColumn("合同单价(元)", 1500, EnterMove::End, {amount(When::BothNonZero)});
    // The caption carries the unit (元), while the name set here leaves it out. The amount column
    // is treated the same way.
    setup.columns[kColPrice].name = QStringLiteral("合同单价");
    setup.columns[kColAmount] = numberColumn("合同金额(元)", 1800, EnterMove::End);
    setup.columns[kColAmount].name = QStringLiteral("合同金额");
    setup.columns[kColAmount].proposes = amount(When::Always);

    setup.hooks.entries = [this](int row, int column) { return lineList(row, column); };
    setup.hooks.beforeEdit = [this](int row, int column) { return lineMayBeEdited(row, column); };
    setup.hooks.afterChoice = [this](int row, int column, const QString& text) { lineChosen(row, column, text); };
    return setup;
}

// Keeps the order of choice within a line: the subclass list is read by category and the 规格 list
// by name, so each needs its cell filled first. A refusal for that reason comes with a message;
// the number column is refused silently.
bool PurchaseContractRegister::lineMayBeEdited(int row, int column)
{
    if (column == kColSubclass && grid_->text(row, kColCategory).isEmpty()) {
        prompter().tell(kChooseSubclassFirst);
        return false;
    }
    if (column == kColSpec && grid_->text(row, kColName).isEmpty()) {
        prompter().tell(kChooseName);
        return false;
    }
    return column != kColNumber;
}

// Each list is narrowed by what the row already holds: subclasses by category, names by category
// and subclass, 规格 by those and the name, units by name and 规格. Only the categories are fixed.
// Columns of figures have no list and get an empty one.
QStringList PurchaseContractRegister::lineList(int row, int column)
{
    const QString category = grid_->text(row, kColCategory);
    switch (column) {
    case kColCategory:
        return kCategories;
    case kColSubclass:
        return store_.subclasses(category);
    case kColName:
        return common::catalogueNames(db_, category, grid_->text(row, kColSubclass));
    case kColSpec:
        return common::stockSpecs(db_, session_, category, grid_->text(row, kColName), grid_->text(row, kColSubclass));
    case kColUnit:
        return common::stockUnits(db_, session_, grid_->text(row, kColName), grid_->text(row, kColSpec));
    default:
        return {};
    }
}

// A chosen 规格 brings its unit and, in a new contract, the
// catalogue's average price.
void PurchaseContractRegister::lineChosen(int row, int column, const QString& text)
{
    if (column != kColSpec)
        return;
    const QString name = grid_->text(row, kColName);
    const QString spec = grid_->text(row, kColSpec);
    const bool adding = state() == common::DocumentState::New;
    // Applies to new contracts only. In a shown contract the unit is looked up again even with one
    // of the two blank, and the price is left as agreed.
    if (adding && (common::isBlank(name) || common::isBlank(spec)))
        return;
    // One guard covers both lookups, so an error in the unit query also skips the price. If no
    // unit is found, value(0) is an empty string and clears the cell; if no average price is
    // found, the price cell stays as it was.
    common::tryDb([&] {
        grid_->setText(row, kColUnit, common::stockUnits(db_, session_, name, spec).value(0));
        if (!adding)
            return;
        if (const std::optional<double> price = common::stockAveragePrice(db_, session_, name, spec))
            grid_->setText(row, kColPrice, common::plainNumber(*price));
    });
}

// Adds up the amounts that parse as numbers and passes over the rest: "100", "", "abc" and "50.5"
// make 150.5. The flag separates no figures at all, which empties the box, from figures that add
// up to 0, which are shown. A total typed by hand is replaced at the next edit of a line or when
// its box is entered.
void PurchaseContractRegister::showTotal()
{
    double total = 0;
    bool any = false;
    for (int r = 0; r < grid_->filledLines(); ++r) {
        bool isNumber = false;
        const double amount = platform::trimmedText(grid_->text(r, kColAmount)).toDouble(&isNumber);
        if (isNumber) {
            total += amount;
            any = true;
        }
    }
    total_->setText(any ? common::plainNumber(total) : QString());
}

// ------------------------------------------------------------ contract

PurchaseContract PurchaseContractRegister::contractOnScreen() const
{
    // Number and version are set after the header is read, so they replace whatever the number box
    // supplied. Blank rows are copied along with filled ones, which keeps a line's index equal to
    // its grid row.
    PurchaseContract contract;
    header_.read(contract);
    // A new contract shows only a preview: the save draws its number.
    contract.number = shownNumber();
    contract.version = shownVersion().toString();
    for (int r = 0; r < grid_->lineCount(); ++r)
        contract.lines.push_back({grid_->text(r, kColCategory), grid_->text(r, kColSubclass), grid_->text(r, kColName),
                                  grid_->text(r, kColSpec), grid_->text(r, kColUnit), grid_->text(r, kColQuantity),
                                  grid_->text(r, kColPrice), grid_->text(r, kColAmount)});
    return contract;
}

void PurchaseContractRegister::showLines(const std::vector<PurchaseContractLine>& lines)
{
    // The grid grows as needed: 120 lines on a grid of 100 rows add 20. Rows beyond the given
    // lines are not cleared here, so earlier contents must be gone before the call.
    for (int r = 0; r < int(lines.size()); ++r) {
        while (r >= grid_->lineCount())
            grid_->addLine();
        const PurchaseContractLine& l = lines[size_t(r)];
        // These eight values follow the enum from kColCategory to kColAmount, so c = 0 writes
        // column 1 and c = 7 writes column 8. The number column is not written here.
        const QString cells[] = {l.category, l.subclass, l.name, l.spec, l.unit, l.quantity, l.price, l.amount};
        for (int c = 0; c < 8; ++c)
            grid_->setText(r, kColCategory + c, cells[c]);
    }
    common::StripeGridRows(lines_);
}

} // namespace purchasing
