/*
 * Shows the parties as a list with an entry form above it, through which they are added, changed,
 * deleted and printed. mode_ tells what the form holds: nothing (Idle), a new party (Adding) or a
 * stored one (Editing), and save() and remove() depend on it. The version of the party shown is
 * kept in version_ from the moment it is loaded and goes back to PartyStore with each write, which
 * can then refuse an outdated change. After a successful write the list is read again and the form
 * cleared.
 */
#include "contracts/party_window.h"

#include "common/messages.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "ui/widgets.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace contracts {

namespace {

// Txt1 element i: what it holds and where it stands.
struct FieldPlace {
    const char* caption;
    // The column counts pairs of label and box, so build() doubles it: column 1 puts the label in
    // grid column 2 and the box in 3. A maxLength of 0 sets no limit on the box.
    int row, column, maxLength;
};
// The order is that of Party's members and of fields_. partyOnScreen(), cellsOf() and the key list
// in save() all rely on it.
constexpr FieldPlace kFields[10] = {
    {"合同主体编号：", 0, 1, 0}, {"合同主体名称：", 1, 0, 25}, {"法人代表：", 1, 1, 10}, {"法人职务：", 2, 0, 10},
    {"邮政编号：", 2, 1, 0},     {"联系电话：", 3, 0, 0},       {"地址：", 3, 1, 0},       {"银行名称：", 4, 0, 30},
    {"帐号：", 4, 1, 30},        {"备注：", 5, 0, 100},
};

// The list's columns, and the field each shows.
const QStringList kHeaders = {"编号", "分包商名称", "电话", "地址", "银行", "银行帐号", "备注", "法人代表", "法人职务", "邮政编号"};
const QList<int> kWidths = {900, 2500, 1800, 2500, 2000, 2500, 2500, 2000, 2000, 2000};
// Maps a list column to a form field: column 2 shows 电话, which is field 5. Each field appears
// exactly once, so showRow() can refill the whole form from a row.
constexpr int kFieldOfColumn[10] = {0, 1, 5, 6, 7, 8, 9, 2, 3, 4};

const QStringList kCommands = {"添加", "删除", "保存", "查询", "刷新", "打印", "退出"};
// Numbered from 1 in the order of kCommands; a button inserted in one has to be inserted at the
// same place in the other.
enum Button { kAdd = 1, kDelete, kSave, kQuery, kRefresh, kPrint, kExit };

// Puts a party's values into column order; showRow() uses the same map to bring them back.
QStringList cellsOf(const Party& p)
{
    const QString fields[10] = {p.number, p.name, p.legal, p.legalTitle, p.postcode,
                                p.phone,  p.address, p.bank, p.account, p.remark};
    QStringList cells;
    for (int field : kFieldOfColumn)
        cells << fields[field];
    return cells;
}

} // namespace

PartyWindow::PartyWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         PartyWindowLinks links, QWidget* parent, common::PrinterProbe printerProbe,
                         common::StoreAccess access)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session, access)
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    build();
    common::installEnterWalk(this);
    clearForm();
    setMode(Idle);
    // Comes after clearForm(), which turns delete and save off, and switches all the buttons on.
    // With nothing chosen those two answer kNothingChosen.
    enable({kAdd, kDelete, kSave, kQuery, kRefresh, kPrint, kExit}, {});
    loadList();
}

// The fields take typing only while a party is added or shown: typed with
// none, it would go nowhere.
void PartyWindow::setMode(Mode mode)
{
    mode_ = mode;
    // Starts at 1 because field 0 is the number, which build() disables for good: it comes from
    // the store and is not typed.
    for (int i = 1; i < 10; ++i)
        fields_[i]->setEnabled(mode != Idle);
}

void PartyWindow::build()
{
    toolbar_ = common::makeToolbar(QStringLiteral("Tobar1"), kCommands, [this](const QString& c) { command(c); });
    auto* title = new QLabel(QStringLiteral("<b>合同主体登记</b>"));
    title->setAlignment(Qt::AlignCenter);
    auto* form = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
        fields_[i] = common::makeTextBox(QStringLiteral("Txt1%1").arg(i));
        if (kFields[i].maxLength > 0)
            fields_[i]->setMaxLength(kFields[i].maxLength);
        form->addWidget(new QLabel(QString::fromUtf8(kFields[i].caption)), kFields[i].row, kFields[i].column * 2);
        // The remark, field 9, has its row to itself and spans three grid columns to fill it.
        form->addWidget(fields_[i], kFields[i].row, kFields[i].column * 2 + 1, 1, i == 9 ? 3 : 1);
    }
    fields_[0]->setEnabled(false);
    list_ = common::makeListGrid(QStringLiteral("MSFZT"), kHeaders, kWidths);
    common::attachGridBehaviour(list_, common::GridBehaviours(common::GridBehaviour::WheelByRow));
    common::declareRecordList(*list_);
    // Both signals are needed. Moving by keyboard sends only currentCellChanged, while a click on
    // the row that is already current, as when going back to it after 添加, sends only cellClicked.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) { showRow(row); });
    connect(list_, &QTableWidget::currentCellChanged, this, [this](int row, int) { showRow(row); });
    auto* note = new QLabel(QStringLiteral("注：本单位作为一个合同主体(合同签订的一方),也要登记进系统,便于合同登记"));
    note->setStyleSheet(QStringLiteral("color: red;"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("合同主体列表：")));
    layout->addWidget(list_, 1);
    layout->addWidget(note);
    setStyleSheet(common::kEntryFieldStyle);
    resize(1000, 620);
}

void PartyWindow::resizeEvent(QResizeEvent* event)
{
    // The window is centred again after every change of size.
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

void PartyWindow::enable(const QList<int>& on, const QList<int>& off)
{
    common::enableActions(toolbar_, on, off);
}

void PartyWindow::command(const QString& caption)
{
    // 保存 stands at index 2 and so becomes 3, kSave. An unknown caption gives -1, becomes 0 and
    // falls to the default.
    const int button = int(kCommands.indexOf(caption)) + 1;
    switch (button) {
    case kAdd: return add();
    case kDelete: return remove();
    case kSave: return save();
    case kQuery: return query();
    case kRefresh:
        loadList();
        clearForm();
        return setMode(Idle);
    case kPrint: return print();
    case kExit: return void(reject());
    default: return;
    }
}

void PartyWindow::loadList()
{
    // A failed read shows as an empty list.
    const std::vector<Party> parties = common::readOr([&] { return store_.list(); }, std::vector<Party>());
    // Emptying and refilling the list can change the current cell, which would run showRow() in
    // the middle of the reload and put a party into the form. The blocker lasts to the end of the
    // function and so covers setCurrentCell as well.
    const QSignalBlocker quiet(list_);
    list_->setRowCount(0);
    list_->setRowCount(int(parties.size()));
    for (int r = 0; r < int(parties.size()); ++r) {
        const QStringList cells = cellsOf(parties[size_t(r)]);
        for (int c = 0; c < cells.size(); ++c)
            list_->setItem(r, c, new QTableWidgetItem(cells[c]));
        // The row keeps the version it was listed with.
        list_->item(r, 0)->setData(Qt::UserRole, parties[size_t(r)].version);
    }
    // With no row current, the next one the user moves to counts as a change, the first row
    // included.
    list_->setCurrentCell(-1, -1);
}

// Leaves mode_ as it is, so the callers follow with setMode() or add().
void PartyWindow::clearForm()
{
    for (QLineEdit* field : fields_)
        field->clear();
    // A version left over from the last party must not go out with the next one.
    version_.clear();
    enable({kAdd, kQuery, kRefresh}, {kDelete, kSave});
    common::markEntryUnchanged(*this);
}

void PartyWindow::showRow(int row)
{
    // The row is -1 when the list loses its current cell.
    if (row < 0 || row >= list_->rowCount())
        return;
    for (int c = 0; c < 10; ++c) {
        const QTableWidgetItem* item = list_->item(row, c);
        fields_[kFieldOfColumn[c]]->setText(item ? platform::trimmedText(item->text()) : QString());
    }
    // Taken from the row and not read afresh: it has to match the values shown, so that a party
    // changed since the list was loaded is refused on saving.
    version_ = list_->item(row, 0)->data(Qt::UserRole).toString();
    enable({kDelete, kSave, kQuery, kRefresh, kPrint}, {kAdd});
    setMode(Editing);
    common::markEntryUnchanged(*this);
}

void PartyWindow::add()
{
    const QString number = common::previewNumberOrTell(prompter_, [this] { return store_.previewNumber(); });
    fields_[0]->setText(number);
    version_.clear();
    // Has to precede setFocus, since a field still disabled from Idle cannot take the focus.
    setMode(Adding);
    fields_[1]->setFocus(Qt::OtherFocusReason);
    enable({kSave, kQuery, kRefresh, kPrint, kExit}, {kAdd, kDelete});
    common::markEntryUnchanged(*this);
}

Party PartyWindow::partyOnScreen() const
{
    // Filled by position, in the order of Party's members.
    Party p{fields_[0]->text(), fields_[1]->text(), fields_[2]->text(), fields_[3]->text(), fields_[4]->text(),
            fields_[5]->text(), fields_[6]->text(), fields_[7]->text(), fields_[8]->text(), fields_[9]->text()};
    // A new party's number is only a preview: the save draws its own.
    if (mode_ == Adding)
        p.number.clear();
    p.version = version_;
    return p;
}

void PartyWindow::remove()
{
    const QString number = platform::trimmedText(fields_[0]->text());
    // While a party is being added the number on screen is a preview and names no stored record,
    // so deleting requires Editing.
    if (mode_ != Editing || number.isEmpty()) {
        prompter_.tell(kNothingChosen);
        return;
    }
    // Asked with the program's own title; a party a contract names stays
    // on screen with its message, before any question.
    if (prompter_.ask(QCoreApplication::applicationName(), kAskDelete)) {
        const common::WriteOutcome outcome = store_.remove(number, version_);
        // The party is still there and unchanged, so the form stays as it is. Other refusals get a
        // second message and then the reload below, which brings the list up to date.
        if (!outcome.ok && outcome.refusal.message == PartyStore::kInUse) {
            prompter_.tell(outcome.refusal.message);
            return;
        }
        if (!outcome.ok) {
            prompter_.tell(outcome.refusal.message);
            prompter_.tell(kDeleteFailed);
        }
    }
    loadList();
    clearForm();
    setMode(Idle);
}

void PartyWindow::save()
{
    if (mode_ == Idle) {
        prompter_.tell(kNothingChosen);
        return;
    }
    // Kept before the form is cleared, so finishSave() receives the previewed number beside the
    // outcome with the number really drawn. It is empty for a change to a listed party.
    const QString previewed = mode_ == Adding ? platform::trimmedText(fields_[0]->text()) : QString();
    const common::SaveOutcome outcome = common::saveEntry(*this, prompter_, [&] { return store_.save(partyOnScreen()); });
    if (!outcome.saved()) {
        prompter_.tell(outcome.refusal.message);
        const QStringList names = {"number", "name", "legal", "legalTitle", "postcode",
                                   "phone",  "address", "bank", "account", "remark"};
        // The position of the key is the index of the field: "phone" is 5. A refusal with another
        // key or none gives -1 and leaves the focus alone. Form and mode stay, so the user can
        // correct the entry and save again.
        if (const qsizetype field = names.indexOf(outcome.refusal.field); field >= 0)
            fields_[field]->setFocus(Qt::OtherFocusReason);
        return;
    }
    common::finishSave(prompter_, outcome, {.waitingNotice = {}, .previewedNumber = previewed});
    // The list shows the party as saved, also when the next one is entered.
    loadList();
    clearForm();
    // add() finds the form already cleared, so the next party starts with blank fields and a new
    // preview.
    if (prompter_.confirm(kAskNext)) {
        add();
        return;
    }
    setMode(Idle);
}

void PartyWindow::query()
{
    if (!links_.query) {
        prompter_.tell(common::kNotAvailable);
        return;
    }
    links_.query(*this);
    // The link reports its choice through the form: the number is read back from field 0, and an
    // empty one means there is no party to edit.
    const QString number = platform::trimmedText(fields_[0]->text());
    if (number.isEmpty())
        return;
    // This party did not come from a list row, so its version is read from the store. A failed
    // read leaves it empty.
    version_ = common::readOr([&] { return store_.versionOf(number); }, QString());
    enable({kAdd, kDelete, kSave, kQuery, kRefresh, kPrint, kExit}, {});
    setMode(Editing);
    common::markEntryUnchanged(*this);
}

// The list of every party, straight from the table.
void PartyWindow::print()
{
    QString table;
    // The table is created anew for each printout, so it holds the stored parties and not what the
    // list last loaded. If that fails, no report is started.
    if (!common::tryDb([&] {
            common::WorkTable work(db_, session_);
            work.createAsSelect(QStringLiteral("SELECT * FROM 分包商 ORDER BY 编号"));
            table = work.name();
        }))
        return;
    common::PrintRequest request;
    request.workTable = table;
    request.reportFile = kReport;
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

} // namespace contracts
