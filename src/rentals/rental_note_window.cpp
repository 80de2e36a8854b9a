/*
 * Edits one rented-material note on screen and hands it to the store for checks and writes. The
 * header table ties each field to a member of RentalNote, so filling and reading the header go
 * through the same list, while the lines live only in the grid. The frame drives the class through
 * its overrides: a note is started or loaded, edited, then read back whole by noteOnScreen() for
 * the entry check and again for the save. Site, lessor, material and search dialogs come in as
 * links, and an unset link is answered with a notice. Grid hooks supply lists, edit conditions and
 * proposed values.
 */
#include "rentals/rental_note_window.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/line_grid.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rentals {

namespace {

using Field = common::HeaderField<RentalNote>;
using common::FieldAccess;
using common::FieldKind;

// The header above the lines (block 0) and below them (block 1).
const std::vector<Field> kNoteHeader = {
    {{.objectName = "Cmb0", .caption = "工地名称：", .kind = FieldKind::List, .member = "site",
      .access = FieldAccess::Picked, .button = "cmdgd0", .span = 2},
     &RentalNote::site},
    {{.objectName = "Txt0", .caption = "单据编号：", .member = "number", .access = FieldAccess::ReadOnly, .column = 2},
     &RentalNote::number},
    {{.objectName = "Cmb1", .caption = "租赁商", .kind = FieldKind::List, .member = "lessor",
      .access = FieldAccess::Picked, .button = "cmdgd1", .row = 1},
     &RentalNote::lessor},
    {{.objectName = "Cmb2", .caption = "业务类型", .kind = FieldKind::List, .member = "kind",
      .items = {"租", "还"}, .row = 1, .column = 1},
     &RentalNote::kind},
    {{.objectName = "Txt1", .caption = "发生日期：", .kind = FieldKind::Date, .member = "date", .row = 1, .column = 2},
     &RentalNote::dateText},
    {{.objectName = "Txt2", .caption = "备注：", .member = "remark", .block = 1, .span = 3}, &RentalNote::remark},
    {{.objectName = "Cmb3", .caption = "经办人", .kind = FieldKind::List, .member = "handler", .block = 1, .row = 1},
     &RentalNote::handler},
    {{.objectName = "Txt3", .caption = "制单人", .member = "maker", .access = FieldAccess::ReadOnly, .block = 1,
      .row = 1, .column = 2},
     &RentalNote::maker},
};

// Built by a free function because the base class needs it before any member of the window exists.
// The command sets per state are subsets of the toolbar: a listed note offers delete and save,
// while after a save only find and add remain.
common::DocumentDeclaration noteDeclaration()
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = RentalNoteWindow::kName;
    d.caption = RentalNoteWindow::kCaption;
    // No printed form of a note exists: the toolbar offers no 打印.
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Reset, C::Calculator, C::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.states.listing = {C::Find, C::Add};
    d.states.shown = {C::Find, C::Add, C::Delete, C::Save};
    d.states.saved = {C::Find, C::Add};
    // Headers and widths pair up by position, ten of each, so a column added to one list must be
    // added to the other at the same place.
    d.listHeaders = {"序号", "单据编号", "工地名称", "租赁商", "业务类型", "发生日期", "经办人", "制单人", "备注", "结算标志"};
    d.listWidths = {1200, 2500, 2500, 3500, 1500, 2500, 1600, 1600, 2000, 1200};
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的入库单，系统将自动显示该入库单的明细");
    d.saveFailedNotice = {};
    // A note counts when saved and the entry empties: say that it was stored.
    d.savedNotice = common::kSaved;
    return d;
}

// Caption and editor name arrive as char literals. The editor name goes through fromLatin1, so it
// must stay plain ASCII, unlike the Chinese caption.
common::LineColumn rentalList(const char* caption, int width, const char* editor)
{
    common::LineColumn c = common::listColumn(caption, width);
    c.editorName = QString::fromLatin1(editor);
    return c;
}

common::LineColumn rentalNumber(const char* caption, int width, const char* editor, common::EnterMove enter)
{
    common::LineColumn c = common::numberColumn(caption, width, enter);
    c.editorName = QString::fromLatin1(editor);
    return c;
}

} // namespace

RentalNoteWindow::RentalNoteWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                   RentalNoteLinks links, QWidget* parent)
    : DocumentWindow(prompter, noteDeclaration(), parent)
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , store_(db, session)
    , header_(kNoteHeader, this)
{
    // The panel is built in the body, not in the initialiser list, because it takes buttons and
    // layouts from header_, which must be constructed first.
    install(buildDocumentPanel());
}

RentalNoteWindow::~RentalNoteWindow() = default;

QWidget* RentalNoteWindow::buildDocumentPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    // The names passed to button() are the member values of kNoteHeader; only the entries there
    // that declare a button, site and lessor, have one to connect.
    connect(header_.button(QStringLiteral("site")), &QPushButton::clicked, this, &RentalNoteWindow::pickSite);
    connect(header_.button(QStringLiteral("lessor")), &QPushButton::clicked, this, &RentalNoteWindow::pickLessor);
    auto* batch = common::makeBatchButton();
    batch->setObjectName(QStringLiteral("CmdPl"));
    connect(batch, &QPushButton::clicked, this, &RentalNoteWindow::pickMaterials);

    // The grid must exist before the layouts below, since the button row and the table are taken
    // from it. The hooks in its setup read grid_ only when they are called, so they may be created
    // before the pointer is assigned.
    grid_ = new common::LineGrid(prompter(), lineGridSetup());
    grid_->reset(kLines);

    QGridLayout* header = header_.layout(0);
    auto* title = new QLabel(QStringLiteral("租赁材料登记"));
    title->setAlignment(Qt::AlignCenter);
    auto* top = new QHBoxLayout;
    top->addWidget(stateLabel());
    top->addWidget(title, 1);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(top);
    layout->addLayout(header);
    layout->addLayout(common::makeLineButtonRow(*grid_, batch));
    layout->addWidget(grid_->table());
    layout->addLayout(header_.layout(1));
    auto* hint = new QLabel(QStringLiteral("注意：单价、总量和日租金可以通过回车键切换或换行"));
    hint->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(hint);
    return panel;
}

// ------------------------------------------------------------ the frame's calls

void RentalNoteWindow::clearDocument()
{
    header_.clear();
    grid_->clear();
}

void RentalNoteWindow::resetDocument()
{
    // Loading a long note adds lines beyond kLines; the reset goes back to that starting count,
    // where clearDocument() calls the grid's clear() without naming one.
    grid_->reset(kLines);
}

void RentalNoteWindow::finishEditing()
{
    grid_->closeEditor();
}

// Number, date and maker are preset. The number is only a preview, which noteOnScreen() drops
// again before saving, and the date is the server's day, so a wrong clock on the workstation does
// not reach the note.
void RentalNoteWindow::startDocument()
{
    header_.setText(QStringLiteral("number"),
                    previewNumber([this] { return store_.previewNumber(); }));
    header_.setDate(QStringLiteral("date"), db_.serverToday());
    header_.setText(QStringLiteral("maker"), session_.personName);
    // The result of tryDb is ignored on purpose: a new note can still be started when the
    // employees cannot be read.
    common::tryDb([&] { common::replaceItems(header_.list(QStringLiteral("handler")), store_.employees()); });
}

void RentalNoteWindow::findDocuments()
{
    // The link receives a callback instead of returning rows, so the result list is filled by
    // showFound() whenever the finder delivers its choice.
    if (!links_.findNotes) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.findNotes(*this, {names::finder::kRentedMaterials,
                             [this](const std::vector<QStringList>& rows) { showFound(rows); }});
}

// Returns nothing when the read fails or the note no longer exists; in both cases header and grid
// have not been touched yet. Otherwise it fills the screen and passes on the rights and the
// version.
std::optional<common::ShownDocument> RentalNoteWindow::loadDocument(const QString& number)
{
    std::optional<RentalNote> note;
    RentalRights rights;
    // Note and rights are read in one guarded step, so a note is never shown without its rights: a
    // failure in either read ends the load.
    if (!common::tryDb([&] {
            note = store_.load(number);
            if (note)
                rights = store_.rightsFor(*note);
        }))
        return std::nullopt;
    if (!note) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    // The handler list is refilled before header_.fill(), so the note's own handler is set last. A
    // failed read of the employees does not stop the load.
    common::tryDb([&] { common::replaceItems(header_.list(QStringLiteral("handler")), store_.employees()); });
    header_.fill(*note);
    for (size_t i = 0; i < note->lines.size(); ++i) {
        // A note may have more lines than the grid. With n lines present, indexes 0 to n-1 fit and
        // index n is the first to add one.
        if (int(i) >= grid_->lineCount())
            grid_->addLine();
        const RentalLine& line = note->lines[i];
        const int row = int(i);
        grid_->setText(row, kColSubclass, line.subclass);
        grid_->setText(row, kColName, line.name);
        grid_->setText(row, kColSpec, line.spec);
        grid_->setText(row, kColUnit, line.unit);
        grid_->setText(row, kColCount, common::plainNumber(line.count));
        grid_->setText(row, kColTotal, common::plainNumber(line.total));
        grid_->setText(row, kColRent, common::plainNumber(line.dailyRent));
        grid_->setText(row, kColStore, line.storeName);
    }
    common::ShownDocument shown;
    shown.rights = {rights.canChange, false, rights.settled ? QStringLiteral("已结算") : QStringLiteral("未结算")};
    // This version comes back through shownVersion() on save and as the argument of
    // deleteDocument(), which is how the store can tell that the note was changed after it was
    // shown.
    shown.version = note->version;
    return shown;
}

std::optional<common::Refusal> RentalNoteWindow::checkEntry()
{
    return RentalNoteStore::checkEntry(noteOnScreen());
}

common::SaveOutcome RentalNoteWindow::saveDocument(const common::Answers& answers)
{
    // The screen is read anew on each call, so a second call with answers carries the note as it
    // stands then, not a copy kept from the first.
    return store_.save(noteOnScreen(), answers);
}

common::WriteOutcome RentalNoteWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// The column is chosen by words in the message: kNoStore contains 库房 and goes to the store,
// kNoTotal contains 总量 and goes to the total, while kGap and kMoreThanOut go to the name.
// Rewording those messages can therefore move the focus. A refusal that concerns no line goes to
// the header field, whose name must match a member in kNoteHeader.
void RentalNoteWindow::focusProblem(const common::Refusal& problem)
{
    const int column = problem.message.contains(QStringLiteral("库房")) ? kColStore
                       : problem.message.contains(QStringLiteral("总量")) ? kColTotal
                                                                          : kColName;
    if (!common::focusRefusedLine(*grid_->table(), problem, column))
        header_.focus(problem.field);
}

RentalNote RentalNoteWindow::noteOnScreen() const
{
    RentalNote n;
    header_.read(n);
    // An empty number is what makes RentalNote::isNew() true. For a note already stored the
    // frame's number is used, not the text in the header field.
    if (state() == common::DocumentState::New)
        n.number.clear();   // the preview reserves nothing: the save draws the number
    else
        n.number = shownNumber();
    n.version = shownVersion().toString();
    // Every grid line is copied, blank ones too, so that positions match the rows on screen and
    // the entry check can see a gap. The values follow the field order of RentalLine.
    for (int r = 0; r < grid_->lineCount(); ++r)
        n.lines.push_back({grid_->text(r, kColSubclass), grid_->text(r, kColName), grid_->text(r, kColSpec),
                           grid_->text(r, kColUnit), grid_->number(r, kColCount), grid_->number(r, kColTotal),
                           grid_->number(r, kColRent), grid_->text(r, kColStore)});
    return n;
}

// ------------------------------------------------------------ picks

void RentalNoteWindow::pickSite()
{
    if (!links_.pickSite) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // Unlike the lessor, no result is taken here: the link gets the window itself, and nothing is
    // written to the site field by this method.
    links_.pickSite(*this);
}

void RentalNoteWindow::pickLessor()
{
    if (!links_.pickLessor) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // Closed without a choice, the list leaves no lessor.
    header_.setText(QStringLiteral("lessor"), links_.pickLessor(*this).value_or(QString()));
}

void RentalNoteWindow::pickMaterials()
{
    if (!links_.pickMaterials) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterials(*this, *grid_);
}

// ------------------------------------------------------------ lines

common::LineGridSetup RentalNoteWindow::lineGridSetup()
{
    using common::EnterMove;
    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.columns.resize(kColumns);
    setup.columns[kColSubclass] = rentalList("二级类别", 1600, "CmbIn0");
    setup.columns[kColName] = rentalList("品名", 1700, "CmbIn1");
    setup.columns[kColName].key = true;
    // Subclass, spec, unit and count describe the named material, so they go when the name is
    // emptied.
    setup.columns[kColName].clearsWhenEmptied = {kColSubclass, kColSpec, kColUnit, kColCount};
    setup.columns[kColSpec] = rentalList("规格", 1900, "CmbIn2");
    setup.columns[kColSpec].refuseEmpty = kSpecEmpty;
    setup.columns[kColUnit] = rentalList("单位", 900, "CmbIn3");
    setup.columns[kColCount] = rentalNumber("数量", 1400, "TxtIn0", EnterMove::NextCell);
    setup.columns[kColTotal] = rentalNumber("总量", 1600, "TxtIn1", EnterMove::NextCell);
    setup.columns[kColRent] = rentalNumber("日租金", 1400, "TxtIn2", EnterMove::NextLine);
    // Enter runs from count to total to rent and then to the count of the next line, so figures
    // can be typed for many lines without passing through the list columns.
    setup.columns[kColRent].enterColumn = kColCount;
    setup.columns[kColStore] = rentalList("库房名称", 1700, "CmbIn4");
    setup.keyRefusal = kNotANumber;
    setup.lastLine = common::LastLine::Leave;
    setup.hooks.entries = [this](int row, int column) { return lineList(row, column); };
    setup.hooks.beforeEdit = [this](int row, int column) { return beforeEdit(row, column); };
    setup.hooks.proposal = [this](int row, int column) { return proposal(row, column); };
    setup.hooks.afterChoice = [this](int row, int column, const QString& text) { copyStoreDown(row, column, text); };
    return setup;
}

// Each list narrows by the cells before it: names by subclass, specs by name, units by name and
// spec. A failed read gives an empty list, as do the number columns.
QStringList RentalNoteWindow::lineList(int row, int column)
{
    return common::readOr(
        [&] {
            switch (column) {
            case kColSubclass: return store_.subclasses();
            case kColName: return store_.names(grid_->text(row, kColSubclass));
            case kColSpec: return store_.specs(grid_->text(row, kColName));
            case kColUnit: return store_.units(grid_->text(row, kColName), grid_->text(row, kColSpec));
            case kColStore: return store_.userStores();
            default: return QStringList();
            }
        },
        QStringList());
}

// Returning false refuses the edit after telling the user what to choose first. With a name but no
// spec, for example, the spec cell opens and the unit cell does not. The remaining columns have no
// condition.
bool RentalNoteWindow::beforeEdit(int row, int column)
{
    const bool named = !common::isBlank(grid_->text(row, kColName));
    if (column == kColSpec && !named) {
        prompter().tell(kChooseName);
        return false;
    }
    if (column == kColUnit && (!named || common::isBlank(grid_->text(row, kColSpec)))) {
        prompter().tell(kChooseNameAndSpec);
        return false;
    }
    return true;
}

// 总量 of lengths and pieces from 规格 × 数量; 日租金 from the lessor's
// price list into an empty cell.
std::optional<QString> RentalNoteWindow::proposal(int row, int column)
{
    if (column == kColTotal) {
        // With unit 根, spec 6m and count 10 the proposal is 60. It is worked out whether or not
        // the cell already holds a total, in contrast to the rent below.
        const std::optional<double> total = proposedTotal(grid_->text(row, kColUnit), grid_->text(row, kColSpec),
                                                          grid_->text(row, kColCount));
        if (!total)
            return std::nullopt;
        return common::plainNumber(*total);
    }
    if (column != kColRent)
        return std::nullopt;
    const QString lessor = header_.text(QStringLiteral("lessor"));
    if (lessor.isEmpty()) {
        prompter().tell(RentalNoteStore::kNoLessor);
        return std::nullopt;
    }
    // A rent already in the cell, typed or proposed before, stays.
    if (common::isBlank(grid_->text(row, kColName)) || common::isBlank(grid_->text(row, kColSpec)) ||
        !common::isBlank(grid_->text(row, kColRent)))
        return std::nullopt;
    const QString name = grid_->text(row, kColName);
    // The lookup goes by name only, and a failed read counts as no price. For a note of kind 还 the
    // search then goes on: if the latest matching 租 line on or before the note's day has a rent of
    // 0.5, 0.5 is proposed.
    std::optional<double> rent =
        common::readOr([&] { return store_.dailyRent(lessor, name); }, std::optional<double>());
    // Without a price, material given back goes at the rent it was taken in at.
    if (!rent && platform::trimmedText(header_.text(QStringLiteral("kind"))) == kGiveBack) {
        // A date that cannot be recognised is passed on as a null QDate.
        const QDate day =
            common::recognisedDate(platform::trimmedText(header_.text(QStringLiteral("date")))).value_or(QDate());
        rent = common::readOr(
            [&] {
                return store_.rentedAt(header_.text(QStringLiteral("site")), lessor, name,
                                       grid_->text(row, kColSpec), day);
            },
            std::optional<double>());
    }
    // An empty string, not nullopt, reports that a rent was looked for and none found; nullopt is
    // kept for the cases where no search was made.
    return rent ? common::plainNumber(*rent) : QString();
}

// A store chosen on a new note goes down into the following lines that name
// a material and no store yet.
void RentalNoteWindow::copyStoreDown(int row, int column, const QString& store)
{
    if (column != kColStore || state() != common::DocumentState::New)
        return;
    // The loop runs to the last line and skips instead of stopping. Chosen in row 1, the store
    // reaches a named row 4 without a store even when row 2 is blank and row 3 has its own. Rows
    // above are left alone.
    for (int r = row + 1; r < grid_->lineCount(); ++r)
        if (!common::isBlank(grid_->text(r, kColName)) && common::isBlank(grid_->text(r, kColStore)))
            grid_->setText(r, kColStore, store);
}

} // namespace rentals
