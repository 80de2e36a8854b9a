/*
 * Runs the register window in which a contract is entered, found, saved and deleted. The document
 * frame calls the methods here, and they move one Contract between the header fields, the line
 * grid and the store: loadDocument() fills the screen, while checkEntry() and saveDocument() read
 * it back through contractOnScreen(). The party codes and the proposed number have no field of
 * their own, so members hold them and must change together with the fields they belong to. A
 * successful save goes on to the contract's Word text.
 */
#include "contracts/contract_window.h"

#include "admin/transfer_strip.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "contracts/contract_numbers.h"
#include "contracts/contract_seam.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/grid_helper.h"
#include "ui/line_grid.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace contracts {

namespace {

using R = ContractRegister;
using Field = common::HeaderField<Contract>;
using common::FieldAccess;
using common::FieldKind;
using C = common::DocumentCommand;

// One width for each column of ContractStore::listHeaders(), in its order: the running number and
// the 25 columns of 合同表, 26 in all. A column added to the list needs its width at the same place
// here.
const QList<int> kListWidths = {500,  2000, 2200, 2200, 1500, 1800, 1600, 2200, 1500, 1800, 1600, 2200, 1500,
                                1800, 1600, 2200, 1500, 1800, 1600, 2200, 1200, 1200, 1200, 1200, 800,  800};
const QStringList kTrades = {"半包",   "全包",     "瓦工",     "木工",     "钢筋工",       "架子工",
                             "水电工", "油漆工",   "防水工",   "电焊工",   "劳务工",       "消防安装",
                             "机电安装", "门窗班组", "幕墙班组", "生产加工班组", "扶手班组", "百叶班组"};
const QStringList kUnits = {"个", "平方米", "立方米", "米", "公里", "套", "樘"};

// Builds a field for a party detail shown beside the name. These ten differ only in name, caption,
// place and member, and their Picked access sets them apart from the fields the user types in.
Field shown(const char* objectName, const char* caption, const char* member, QString Contract::*holds, int row,
            int column)
{
    return {{.objectName = QString::fromUtf8(objectName), .caption = QString::fromUtf8(caption),
             .member = QString::fromUtf8(member), .access = FieldAccess::Picked, .row = row, .column = column},
            holds};
}

std::vector<Field> headerTable()
{
    using P = Contract;
    return {
        {{.objectName = "Txt0", .caption = "合同编号：", .member = "number", .access = FieldAccess::LockedWhenShown,
          .row = 1},
         &P::number},
        {{.objectName = "Cmb0", .caption = "合同类型：", .kind = FieldKind::List, .member = "kind",
          .items = {kMainContract, kSubcontract}, .row = 1, .column = 1},
         &P::kind},
        {{.objectName = "Cmb1", .caption = "工地名称：", .kind = FieldKind::List, .member = "site",
          .access = FieldAccess::Picked, .button = "cmdgd", .row = 2, .span = 2},
         &P::site},
        {{.objectName = "Cmb2", .caption = "甲方(发包方)：", .kind = FieldKind::List, .member = "partyA",
          .button = "Cmdzt0", .row = 3},
         &P::partyA},
        {{.objectName = "Cmb3", .caption = "乙方(承包方)：", .kind = FieldKind::List, .member = "partyB",
          .button = "Cmdzt1", .row = 3, .column = 1},
         &P::partyB},
        shown("Txt8", "甲方地址：", "partyAAddress", &P::partyAAddress, 4, 0),
        shown("Txt9", "甲方邮编：", "partyAPostcode", &P::partyAPostcode, 5, 0),
        shown("Txt10", "甲方电话：", "partyAPhone", &P::partyAPhone, 6, 0),
        shown("Txt11", "甲方法人：", "partyALegal", &P::partyALegal, 7, 0),
        shown("Txt12", "法人职务：", "partyALegalTitle", &P::partyALegalTitle, 8, 0),
        shown("Txt13", "乙方地址：", "partyBAddress", &P::partyBAddress, 4, 1),
        shown("Txt14", "乙方邮编：", "partyBPostcode", &P::partyBPostcode, 5, 1),
        shown("Txt15", "乙方电话：", "partyBPhone", &P::partyBPhone, 6, 1),
        shown("Txt16", "乙方法人：", "partyBLegal", &P::partyBLegal, 7, 1),
        shown("Txt17", "法人职务：", "partyBLegalTitle", &P::partyBLegalTitle, 8, 1),
        {{.objectName = "Txt1", .caption = "工程概述：", .member = "description", .row = 9, .span = 2}, &P::description},
        {{.objectName = "Txt2", .caption = "施工地址：", .member = "address", .row = 10, .span = 2}, &P::address},
        {{.objectName = "TxtRq0", .caption = "计划施工开始时间：", .kind = FieldKind::Date, .member = "start",
          .pickerName = "DTP0", .block = 1, .row = 0},
         &P::startText},
        {{.objectName = "TxtRq1", .caption = "计划施工结束时间：", .kind = FieldKind::Date, .member = "end",
          .pickerName = "DTP1", .block = 1, .row = 0, .column = 1},
         &P::endText},
        {{.objectName = "TxtRq2", .caption = "合同签订日期：", .kind = FieldKind::Date, .member = "signed",
          .pickerName = "DTP2", .block = 1, .row = 0, .column = 2},
         &P::signedText},
        {{.objectName = "Txt7", .caption = "质量保证金：", .member = "retention", .block = 1, .row = 1,
          .figure = common::FigureEntry::Unsigned, .figureRefusal = kNotANumber.arg(QStringLiteral("质量保证金"))},
         &P::retention},
        {{.objectName = "Txt18", .caption = "付款限额(%)：", .member = "paymentLimit", .block = 1, .row = 1,
          .column = 1, .figure = common::FigureEntry::Unsigned, .figureRefusal = kNotANumber.arg(QStringLiteral("付款限额"))},
         &P::paymentLimit},
        {{.objectName = "Txt19", .caption = "合同总金额：", .member = "amount", .block = 1, .row = 1, .column = 2},
         &P::amount},
        {{.objectName = "Txt6", .caption = "其它约束条款：", .member = "remark", .block = 1, .row = 2, .span = 3},
         &P::remark},
        {{.objectName = "Txt20", .caption = "制单人：", .member = "maker", .access = FieldAccess::Picked, .block = 1,
          .row = 3},
         &P::maker},
    };
}

// Depends on no member of the window, because the constructor passes its result to the base class
// before any member exists.
common::DocumentDeclaration declaration()
{
    common::DocumentDeclaration d;
    d.name = R::kName;
    d.caption = R::kCaption;
    d.size = {1150, 780};
    d.toolbar = {{C::Find, QStringLiteral("查询")}};
    d.toolbar += common::standardToolbar({C::Add, C::Delete, C::Save, C::Reset, C::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.states.newDocument = {C::Save};
    d.states.shown = {C::Find, C::Add, C::Delete, C::Save};
    d.states.saved = {C::Find, C::Add};
    d.listHeaders = ContractStore::listHeaders();
    d.listWidths = kListWidths;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细");
    return d;
}

} // namespace

ContractRegister::ContractRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                   ContractLinks links, QWidget* parent, QString dataRoot, QString shareRoot,
                                   common::StoreAccess access)
    : DocumentWindow(prompter, declaration(), parent)
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , store_(db, session, access)
    , text_(db, prompter, session, std::move(dataRoot), std::move(shareRoot))
    , header_(headerTable(), this)
{
    // This has to come first: buildEntryPanel() also fills textMenu_, whose button and strip go
    // onto the toolbar below.
    install(buildEntryPanel());
    // 扫描件 stands before 重置 on the frame's toolbar; 模板修复 and the
    // transfer indicator at its end.
    auto* toolbar = findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    // Counted from zero in the order of declaration(), 查询, 添加, 删除 and 保存 take 0 to 3, so 4 is 重置.
    // A command added before it shifts this index.
    toolbar->insertWidget(toolbar->actions().value(4), textMenu_.button)->setObjectName(kTextMenu);
    QAction* repair = toolbar->addAction(kRepair);
    repair->setObjectName(kRepair);
    connect(repair, &QAction::triggered, this, &ContractRegister::repairTemplate);
    toolbar->addWidget(textMenu_.strip);
}

ContractRegister::~ContractRegister() = default;

QWidget* ContractRegister::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    // Kept as a pointer because showTotal() writes to it and eventFilter() compares the focused
    // widget with it.
    total_ = header_.textBox(QStringLiteral("amount"));
    header_.textBox(QStringLiteral("remark"))->setMaxLength(ContractStore::kRemarkWidth);
    // The open cell editor is closed before the picker comes up, so what was typed in the grid is
    // not left pending. A window built without this link says that the function is not available.
    connect(header_.button(QStringLiteral("site")), &QPushButton::clicked, this, [this] {
        finishEditing();
        if (links_.pickSite)
            links_.pickSite(*this);
        else
            prompter().tell(app::WindowRegistry::kNotAvailable);
    });
    connect(header_.button(QStringLiteral("partyA")), &QPushButton::clicked, this, [this] { pickParty(true); });
    connect(header_.button(QStringLiteral("partyB")), &QPushButton::clicked, this, [this] { pickParty(false); });
    // A party comes with its details and its code: only the picker gives them.
    common::openPickerFromArrow(header_.list(QStringLiteral("partyA")), [this] { pickParty(true); });
    common::openPickerFromArrow(header_.list(QStringLiteral("partyB")), [this] { pickParty(false); });
    // Focus entering one of these fields is what eventFilter() reacts to. The party details are
    // left out, as they are not typed here.
    header_.watch(this, {"number", "kind", "site", "partyA", "partyB", "description", "address", "start", "end",
                         "signed", "retention", "paymentLimit", "amount", "remark", "maker"});

    grid_ = new common::LineGrid(prompter(), lineGridSetup());
    lines_ = grid_->table();
    // Edits in the grid go straight to the total, so the amount field follows the lines without
    // the user leaving the grid.
    connect(grid_, &common::LineGrid::edited, this, &ContractRegister::showTotal);

    admin::layOutContractPanel(panel, {.header = header_.layout(0), .state = stateLabel(), .title = QStringLiteral("合 同 登 记"),
                                       .lineButtons = buildLineButtons(), .lines = lines_,
                                       .below = header_.layout(1), .review = reviewPanel()});
    buildTextMenu();
    return panel;
}

QLayout* ContractRegister::buildLineButtons()
{
    QPushButton* addRow = common::makeButton(QStringLiteral("CmdADDRow"), QStringLiteral("增加行"));
    QPushButton* deleteRow = common::makeButton(QStringLiteral("CmbDeleteRow"), QStringLiteral("删除行"));
    // A new line has no name and no amount, so the total need not be worked out again; deleting a
    // line below does need it.
    connect(addRow, &QPushButton::clicked, this, [this] {
        grid_->addLine();
        common::StripeGridRows(lines_);
    });
    connect(deleteRow, &QPushButton::clicked, this, [this] {
        grid_->deleteCurrentLine();
        common::StripeGridRows(lines_);
        showTotal();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("合同明细")));
    row->addStretch();
    row->addWidget(addRow);
    row->addWidget(deleteRow);
    return row;
}

void ContractRegister::buildTextMenu()
{
    // Number and maker are handed over as functions, not values, so the menu reads the fields when
    // a command runs and follows whichever contract is then on screen.
    textMenu_ = admin::makeContractTextMenu(
        text_, {.entries = {kOpenText, kDownloadText, kUploadText},
                .beforeCommand = [this] { finishEditing(); },
                .number = [this] { return header_.text(QStringLiteral("number")); },
                .maker = [this] { return header_.text(QStringLiteral("maker")); },
                .openText = [this](const QString& number) { openText(number); },
                .clicked = [this] { reviewPanel()->hide(); }});
    // Kept so that the upload entry can be hidden when the shown contract may not be changed, and
    // shown again for a new or reset document.
    uploadEntry_ = textMenu_.entry(kUploadText);
}

// Serves both parties; the flag selects the link to call and the code to replace. The picker gets
// the window itself so that it can write the name and details into the header.
void ContractRegister::pickParty(bool partyA)
{
    finishEditing();
    const auto& picker = partyA ? links_.pickPartyA : links_.pickPartyB;
    if (!picker) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // The list writes the party's block; the window keeps its 编号.
    if (const std::optional<QString> code = picker(*this))
        (partyA ? partyACode_ : partyBCode_) = *code;
}

// ------------------------------------------------------------ texts

ContractTextFields ContractRegister::textFields() const
{
    const auto t = [this](const char* member) { return header_.text(QString::fromUtf8(member)); };
    // The values are matched to ContractTextFields by position alone. As they are all strings, two
    // swapped entries would still compile and put, say, the site at the address bookmark, so a
    // field added to the struct needs its value at the same place here.
    ContractTextFields f{t("number"),        t("partyA"),       t("partyAAddress"), t("partyAPostcode"),
                         t("partyAPhone"),   t("partyALegal"),  t("partyALegalTitle"), t("partyB"),
                         t("partyBAddress"), t("partyBPostcode"), t("partyBPhone"),  t("partyBLegal"),
                         t("partyBLegalTitle"), t("site"),      t("address"),       t("start"),
                         t("end"),           t("retention"),    t("remark"),        t("signed")};
    for (int c = 0; c < kColumnCount; ++c)
        f.titles << lines_->horizontalHeaderItem(c)->text();
    // Every grid line is passed on, nameless ones too: the text's table keeps the height of the
    // grid and itself stops writing at the first line without a name.
    for (int r = 0; r < grid_->lineCount(); ++r) {
        QStringList line;
        for (int c = 0; c < kColumnCount; ++c)
            line << grid_->text(r, c);
        f.lines << line;
    }
    return f;
}

// The detailed reason goes to the log, and the callers show the user a general message instead.
bool ContractRegister::generateText()
{
    QString error;
    if (text_.generate(textFields(), &error))
        return true;
    qWarning("contract text: %s", qPrintable(error));
    return false;
}

// A sub-contract's text follows what was saved, the user agreeing to lose
// an earlier text, and opens when he asks, as a main contract's does; a
// main contract's text is his own to fill.
void ContractRegister::textAfterSave(const QString& number)
{
    if (header_.text(QStringLiteral("kind")) == kSubcontract) {
        // The question comes up only when a text is already there. If the user declines, that text
        // is neither rewritten nor opened.
        if (text_.exists(number) && !prompter().confirm(kAskRegenerate))
            return;
        if (!generateText())
            prompter().tell(kTextFailed);
        else if (prompter().confirm(kAskOpenText))
            text_.open(number);
        return;
    }
    // The order of the two conditions matters: the empty document is made only after the user
    // agreed, and opened only if making it succeeded.
    if (prompter().confirm(kAskScan) && text_.makeEmpty(number))
        text_.open(number);
}

// A sub-contract's text is made from what is shown when there is none; a
// main contract's starts empty.
void ContractRegister::openText(const QString& number)
{
    // A text is named after its contract's number, so without one there is nothing to open.
    if (number.isEmpty()) {
        prompter().tell(ContractText::kNoContract);
        return;
    }
    if (header_.text(QStringLiteral("kind")) == kSubcontract) {
        // An existing text is opened as it is and not made anew, so changes made to it in Word are
        // kept. Only a save offers to replace it.
        if (text_.exists(number) || generateText())
            text_.open(number);
        else
            prompter().tell(kTextFailed);
    } else if (text_.makeEmpty(number)) {
        text_.open(number);
    }
}

void ContractRegister::repairTemplate()
{
    finishEditing();
    // Asked first because the repair deletes the data root's template together with any changes
    // the user made to it.
    if (!prompter().ask(kWarning, kAskRepair))
        return;
    if (text_.repairTemplate())
        prompter().tell(kRepaired);
}

// ------------------------------------------------------------ the frame's calls

bool ContractRegister::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back from a message box or a drop-down is no new entry.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Closing the cell editor first puts the typed cell into the grid, so the total taken
            // next includes it. Entering the amount field brings back the sum of the lines,
            // whatever was typed there before.
            finishEditing();
            if (watched == total_)
                showTotal();
        }
    }
    // The event is passed on rather than swallowed, so the field still receives its focus.
    return DocumentWindow::eventFilter(watched, event);
}

// The codes are cleared with the names. A code left behind would go into the next contract through
// contractOnScreen() and point to a party that is no longer on screen.
void ContractRegister::clearDocument()
{
    finishEditing();
    header_.clear();
    grid_->clear();
    partyACode_.clear();
    partyBCode_.clear();
    proposedNumber_.clear();
}

void ContractRegister::resetDocument()
{
    // Brings the grid back to its starting height of kLineRows, which a long contract may have
    // exceeded through showLines().
    grid_->reset(kLineRows);
    common::StripeGridRows(lines_);
    uploadEntry_->setVisible(true);
}

// Prepares a new contract with a number, the signing date and the maker filled in. The number is
// only a preview; nothing is reserved in the database by showing it.
void ContractRegister::startDocument()
{
    // Remembered apart from the field so that the store can tell an untouched proposal, for which
    // it draws the number itself, from a number the user typed, which is kept and must be free.
    proposedNumber_ =
        previewNumber([this] { return store_.previewNumber(); });
    header_.setText(QStringLiteral("number"), proposedNumber_);
    // The day comes from the database server, so a wrong clock on the workstation does not get
    // into the contract.
    header_.setDate(QStringLiteral("signed"), db_.serverToday());
    header_.setText(QStringLiteral("maker"), session_.personName);
    uploadEntry_->setVisible(true);
}

// Cell text still in an open editor is not yet part of the grid. Whatever reads the lines, clears
// them or opens another window calls this beforehand.
void ContractRegister::finishEditing()
{
    grid_->closeEditor();
}

void ContractRegister::findDocuments()
{
    // The dialog hands each query back through this function while it is still open. If the
    // database fails, showFound() is skipped and the results already in the window stay.
    ContractQueryDialog dialog(links_.queryPickers,
                               [this](const ContractQuery& query) {
                                   std::vector<QStringList> rows;
                                   if (common::tryDb([&] { rows = store_.list(query); }))
                                       showFound(rows);
                               },
                               this);
    prompter().runDialog(dialog);
}

std::optional<common::ShownDocument> ContractRegister::loadDocument(const QString& number)
{
    const std::optional<Contract> contract = common::readOr([&] { return store_.load(number); }, std::optional<Contract>());
    if (!contract) {
        prompter().tell(common::kStaleDocument);   // deleted since the search
        return std::nullopt;
    }
    header_.fill(*contract);
    // The header shows the parties by name only. Keeping their codes lets a re-save name the same
    // party even when several share that name.
    partyACode_ = contract->partyACode;
    partyBCode_ = contract->partyBCode;
    // Comes after the header is filled, because it ends in showTotal(): the amount shown is then
    // the sum of the lines, not the text the header brought along.
    showLines(contract->lines);
    const ContractRights rights = store_.rightsFor(*contract);
    uploadEntry_->setVisible(rights.canChange);
    common::ShownDocument shown;
    shown.rights = {rights.canChange, false, rights.stateLabel};
    shown.review = {contract->state.level, rights.reviewText, rights.reviewer, rights.reviewDate, rights.opinion};
    // The frame holds on to this version; contractOnScreen() and deleteDocument() hand it back to
    // the store with the next write.
    shown.version = contract->version;
    return shown;
}

// Checks the same reading of the screen that saveDocument() stores, so a field added to
// contractOnScreen() reaches both.
std::optional<common::Refusal> ContractRegister::checkEntry()
{
    return ContractStore::checkEntry(contractOnScreen());
}

// Stores the contract first and deals with its text afterwards, so a text that cannot be made, or
// that the user declines, does not undo the save. A refused save skips the whole block and goes
// back to the frame as it is.
common::SaveOutcome ContractRegister::saveDocument(const common::Answers&)
{
    common::SaveOutcome outcome = store_.save(contractOnScreen());
    if (outcome.saved()) {
        // The store may have drawn another number than the one proposed. The field must show the
        // final one before textAfterSave() runs, since the text takes its number from the header.
        header_.setText(QStringLiteral("number"), outcome.number);
        // Said before the text is offered: the contract is stored, and
        // whether it counts now or once its review passes it.
        prompter().tell(outcome.level > 0 ? kSavedForReview : kSaved);
        textAfterSave(outcome.number);
    }
    // The register prints nothing: no note on printing after review.
    outcome.level = 0;
    return outcome;
}

common::WriteOutcome ContractRegister::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

void ContractRegister::focusProblem(const common::Refusal& refusal)
{
    // A refusal about a header field is settled here; one whose field the header does not know is
    // taken to concern a grid line.
    if (header_.focus(refusal.field))
        return;
    common::focusRefusedLine(*lines_, refusal, kColName);
}

// ------------------------------------------------------------ line grid

common::LineGridSetup ContractRegister::lineGridSetup()
{
    using common::CellProduct;
    using common::EnterMove;
    using When = CellProduct::When;
    // Both products multiply quantity by price into the amount. The operands are swapped so that
    // RightFilled looks at the cell not being edited: the price after a quantity, the quantity
    // after a price. A quantity of 10 without a price gives no product yet; a price of 25 entered
    // next makes the amount 250.
    const CellProduct amount{kColAmount, kColQuantity, kColPrice, When::RightFilled};
    const CellProduct amountFromPrice{kColAmount, kColPrice, kColQuantity, When::RightFilled};

    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.keyRefusal = kDigitsOnly;
    setup.renumbersOnDelete = true;
    // The columns must exist before they are set by index below.
    setup.columns.resize(kColumnCount);
    setup.columns[kColSerial] = {.caption = QStringLiteral("序号"), .width = 500, .numbered = true};
    setup.columns[kColName] = common::listColumn("合同分项(子项)名称", 4300);
    // The name is the key column: a line without one ends the filled lines that showTotal() adds
    // up.
    setup.columns[kColName].key = true;
    setup.columns[kColName].list = [](int) { return kTrades; };
    setup.columns[kColName].enter = EnterMove::NextCell;
    setup.columns[kColQuantity] = common::numberColumn("工作量", 1200, EnterMove::NextCell, {amount});
    setup.columns[kColPrice] = common::numberColumn("单价", 1300, EnterMove::NextCell, {amountFromPrice});
    setup.columns[kColUnit] = common::listColumn("单位", 900);
    setup.columns[kColUnit].list = [](int) { return kUnits; };
    setup.columns[kColUnit].enter = EnterMove::NextCell;
    setup.columns[kColAmount] = common::numberColumn("合同金额(元)", 1800, EnterMove::NextCell);
    // Enter in the last column leads to the name in the next line, passing over the numbered 序号,
    // so lines can be entered without the mouse.
    setup.columns[kColRemark] = {.caption = QStringLiteral("备注"), .width = 3000, .editor = common::CellEditor::Text,
                                 .enter = EnterMove::NextLine, .enterColumn = kColName};
    return setup;
}

// The contract amount: the line amounts above the first line without a
// name, as the save stores them.
void ContractRegister::showTotal()
{
    // Amounts of 100 and 50 followed by a nameless line with 30 give 150. A cell that holds no
    // number counts as 0.
    double total = 0;
    for (int r = 0; r < grid_->filledLines(); ++r)
        total += common::typedNumber(grid_->text(r, kColAmount), false).value_or(0);
    // Without a single named line the field is emptied rather than set to 0, so no amount is shown
    // for a contract that has no work items.
    total_->setText(grid_->filledLines() > 0 ? common::plainNumber(total) : QString());
}

// ------------------------------------------------------------ contract

Contract ContractRegister::contractOnScreen() const
{
    // Gathers the header, the members without a field and the grid into one Contract, leaving the
    // screen unchanged.
    Contract contract;
    header_.read(contract);
    contract.isNew = state() == common::DocumentState::New;
    // For a contract already stored, the number comes from the frame and not from the field, so
    // the save goes to the contract that was loaded whatever the field holds.
    if (!contract.isNew)
        contract.number = shownNumber();
    contract.proposedNumber = proposedNumber_;
    contract.partyACode = partyACode_;
    contract.partyBCode = partyBCode_;
    contract.version = shownVersion().toString();
    // Nameless lines go along as well; Contract::savedLines() decides where the stored ones end.
    // The cells are matched to ContractLine by position, so their order must be that of the
    // struct.
    for (int r = 0; r < grid_->lineCount(); ++r)
        contract.lines.push_back({grid_->text(r, kColSerial), grid_->text(r, kColName), grid_->text(r, kColQuantity),
                                  grid_->text(r, kColPrice), grid_->text(r, kColUnit), grid_->text(r, kColAmount),
                                  grid_->text(r, kColRemark)});
    return contract;
}

// Writes from the first row on and leaves rows beyond the last given line untouched, so the grid
// has to be empty beforehand or old lines remain below.
void ContractRegister::showLines(const std::vector<ContractLine>& lines)
{
    for (int r = 0; r < int(lines.size()); ++r) {
        // The grid grows as needed: with 10 rows, the line at index 10 adds an eleventh.
        while (r >= grid_->lineCount())
            grid_->addLine();
        const ContractLine& l = lines[size_t(r)];
        // The order must match the column constants of the grid, since c serves as index to both.
        const QString cells[] = {l.serial, l.name, l.quantity, l.price, l.unit, l.amount, l.remark};
        for (int c = 0; c < kColumnCount; ++c)
            grid_->setText(r, c, cells[c]);
    }
    // Added rows need their stripes, and the total is worked out once, after the last line is in.
    common::StripeGridRows(lines_);
    showTotal();
}

} // namespace contracts
