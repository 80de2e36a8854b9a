/*
 * Builds the bank window with its three tabs and carries data between their boxes and BankStore.
 * The account and movement pages are BookPage objects driven by hooks: reading the list also fills
 * a map of cells by record number, selecting a row fills the boxes from that map, and saving reads
 * the boxes back into a record. An entry without a number is added, one with a number is changed.
 * For movements, shown_ additionally holds the record as displayed, which the store compares with
 * the stored one before it writes. The journal tab hands an account number to a JournalPage, which
 * does the rest.
 */
#include "finance/bank_window.h"

#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "platform/prompter.h"
#include "ui/book_frame.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "platform/db/db.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace finance {

namespace {

// 修改 and 查询 of the page toolbars do nothing: they are not shown.
const QStringList kPageTools{QStringLiteral("添加"), QStringLiteral("删除"), QStringLiteral("保存"),
                             QStringLiteral("刷新")};

// One row a record, its cells as read (after a running number when
// `numbered`), keyed by the cell at `keyColumn`; `listed` keeps each row's
// cells under its key.
std::vector<common::BookRow> listRows(const platform::Rows& rows, bool numbered, int keyColumn,
                                      std::map<QString, QStringList>& listed)
{
    // Emptied first so that a record gone since the last read can't be shown from its old cells.
    listed.clear();
    std::vector<common::BookRow> out;
    for (int i = 0; i < rows.size(); ++i) {
        QStringList cells;
        // The running number takes cell 0 and moves the columns one to the right, and `keyColumn`
        // counts it. Movements are numbered and use key column 1, accounts are not and use 0; both
        // arrive at 编号.
        if (numbered)
            cells << QString::number(i + 1);
        for (int column = 0; column < rows.columnCount(); ++column)
            cells << platform::trimmedText(common::fieldText(rows.at(i, column)));
        // Rows with the same key would overwrite each other here, so the key column must be
        // unique.
        listed[cells.at(keyColumn)] = cells;
        out.push_back({cells, cells.at(keyColumn)});
    }
    return out;
}

// For editable boxes. Dropping the selection first leaves no list entry chosen when the text isn't
// in the list. Changing the text also emits editTextChanged, which on the movement page runs
// showKindLabel.
void setBoxText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// The label has no parent yet; the layout it is put in gives it to its widget, which then owns it.
QLabel* label(const char* text)
{
    return new QLabel(QString::fromUtf8(text));
}

} // namespace

BankWindow::BankWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, BankLinks links,
                       QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links))
{
    setObjectName(names::window::kBankAccounts);
    setWindowTitle(QStringLiteral("银行帐管理"));
    // The tab order is what the page constants in the handler below have to agree with.
    tabs_ = new QTabWidget;
    tabs_->addTab(buildAccountPage(), QStringLiteral("帐户信息登记"));
    tabs_->addTab(buildMovementPage(), QStringLiteral("银行存取款管理"));
    tabs_->addTab(buildJournalPage(), QStringLiteral("银行日记帐"));
    common::layOutBookFrame(*this, QStringLiteral("功能选择区"), QStringLiteral("bh"), QStringLiteral("帐户信息登记"),
                            {{QStringLiteral("bh01"), QStringLiteral("银行存款管理")},
                             {QStringLiteral("bh02"), QStringLiteral("银行存取款管理")},
                             {QStringLiteral("bh03"), QStringLiteral("银行日记帐")}},
                            tabs_, [this](const QString& code) {
                                // The entries are named with the prefix bh, but the code compared
                                // here is the part after it: 02 for bh02. An unknown code gives
                                // -1, which is no tab.
                                const int page = code == QStringLiteral("01")   ? AccountPage
                                                 : code == QStringLiteral("02") ? MovementPage
                                                 : code == QStringLiteral("03") ? JournalPageIndex
                                                                                : -1;
                                common::showPageIfAvailable(tabs_, page);
                            });
    resize(1100, 720);
    // The lists are read only after the pages and the frame around them stand.
    accountPage_->reload();
    movementPage_->reload();
}

void BankWindow::applyProfile(const app::WindowProfile& profile)
{
    // A profile without a caption keeps the title set by the constructor.
    if (!profile.caption.isEmpty())
        setWindowTitle(profile.caption);
    common::applyPages(tabs_, profile);
}

// ---- accounts ----

QWidget* BankWindow::buildAccountPage()
{
    // Box index, caption, list column and BankAccount member share one order here, and the show
    // hook and accountInEditor depend on it.
    const char* captions[] = {"编号", "银行帐号", "银行名称", "期初余额"};
    auto* frame = new QGroupBox(QStringLiteral("银行帐户信息登记"));
    auto* fields = new QGridLayout(frame);
    for (int i = 0; i < 4; ++i) {
        txtZh_[size_t(i)] = common::makeTextBox(QStringLiteral("Txtzh%1").arg(i));
        // Two label and box pairs to a row: box 3 has its label in row 1, column 2 and itself in
        // column 3.
        fields->addWidget(label(captions[i]), i / 2, (i % 2) * 2);
        fields->addWidget(txtZh_[size_t(i)], i / 2, (i % 2) * 2 + 1);
    }
    // The store draws the number, so the user can't type one.
    txtZh_[0]->setReadOnly(true);
    // Sends the balance box's keys through eventFilter, which recognises it by its pointer.
    txtZh_[3]->installEventFilter(this);
    common::declareFigure(*txtZh_[3],
                          {QStringLiteral("期初余额"), bank_field::kBalance, false, BankStore::kBadBalance, true});

    common::BookPageHooks hooks;
    // A failed read gives nullopt, which is not the same as an empty list. listRows doesn't run
    // then, so listedAccounts_ keeps its earlier rows.
    hooks.rows = [this] {
        const auto rows = common::readListOrTell(prompter_, [&] { return BankStore(db_, session_).accounts(); });
        return rows ? std::optional(listRows(*rows, false, 0, listedAccounts_)) : std::nullopt;
    };
    hooks.clear = [this] {
        for (QLineEdit* box : txtZh_)
            box->clear();
    };
    hooks.start = [this] {
        // Only a preview; addAccount draws the number that is stored.
        txtZh_[0]->setText(common::previewNumberOrTell(prompter_, [&] { return BankStore(db_, session_).previewAccountNumber(); }));
        txtZh_[1]->setFocus();
    };
    // Fills the boxes from the last list read without asking the database. A key that isn't in the
    // map shows nothing, and value() gives an empty text for a missing cell.
    hooks.show = [this](const QString& key) -> std::optional<common::BookShown> {
        const auto found = listedAccounts_.find(key);
        if (found == listedAccounts_.end())
            return std::nullopt;
        for (int i = 0; i < 4; ++i)
            txtZh_[size_t(i)]->setText(found->second.value(i));
        return common::BookShown{};
    };
    // The entry's number decides, not box 0: during a new entry that box already holds the
    // preview.
    hooks.save = [this](const common::BookEntry& shown) {
        BankStore store(db_, session_);
        return shown.number.isEmpty() ? store.addAccount(accountInEditor()) : store.changeAccount(accountInEditor());
    };
    hooks.remove = [this](const common::BookEntry& shown) { return BankStore(db_, session_).removeAccount(shown.number); };
    // The number box has no entry because it is read-only.
    hooks.focus = [this](const common::Refusal& refusal) {
        focusRefused(refusal, {{bank_field::kAccount, txtZh_[1]}, {bank_field::kBank, txtZh_[2]},
                               {bank_field::kBalance, txtZh_[3]}});
    };
    // Asked while the page still shows the account as stored.
    hooks.afterSave = [this](const common::SaveOutcome&) {
        const bool another = prompter_.confirm(kSaveAnother);
        accountPage_->reload();
        if (another)
            accountPage_->startEntry();
    };
    common::BookPageDeclaration page;
    page.code = QStringLiteral("Zh");
    page.listCaption = QStringLiteral("帐户信息列表");
    page.listHeaders = {QStringLiteral("编号"), QStringLiteral("帐户"), QStringLiteral("银行名称"),
                        QStringLiteral("期初帐户余额")};
    page.listWidths = {1500, 3000, 2500, 2500};
    page.tools = kPageTools;
    page.loadOnRowChange = true;
    // Rows are looked up by key rather than by position, so sorting doesn't make a row show
    // another record.
    page.listBehaviours = common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick);
    // The hooks reach accountPage_ through `this` when they run, so the page can be created after
    // them. `page` and `hooks` are moved from here and mustn't be used again.
    accountPage_ = new common::BookPage(prompter_, std::move(page), std::move(hooks), common::framedFields(frame));
    // The list's name keeps its capitals.
    accountPage_->list()->setObjectName(QStringLiteral("MSFZH"));
    return accountPage_;
}

BankAccount BankWindow::accountInEditor() const
{
    return {txtZh_[0]->text(), txtZh_[1]->text(), txtZh_[2]->text(), txtZh_[3]->text()};
}

// ---- deposits and withdrawals ----

QWidget* BankWindow::buildMovementPage()
{
    // The indexes stand for 编号, amount, bank name, purpose and remark, in that order. Account,
    // kind, site and date have boxes of their own, so the index doesn't follow the column order of
    // the list.
    for (int i = 0; i < 5; ++i)
        txtCqk_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtCQK%1").arg(i));
    txtCqk_[0]->setReadOnly(true);
    txtCqk_[1]->installEventFilter(this);
    common::declareFigure(*txtCqk_[1], {QStringLiteral("金额"), bank_field::kAmount, false, BankStore::kBadAmount, true});
    // Box 0 is the kind, box 1 the account, box 2 the site.
    cmbCqk_[0] = common::makeComboBox(QStringLiteral("CmbCQK0"), {kDeposit, kWithdrawal});
    cmbCqk_[1] = common::makeComboBox(QStringLiteral("CmbCQK1"));
    cmbCqk_[2] = common::makeComboBox(QStringLiteral("CmbCQK2"));
    // Tied to the focus rather than filled once, so an account registered meanwhile on the first
    // page can be offered.
    common::refillOnFocus(cmbCqk_[1], db_, QStringLiteral("SELECT 帐户 FROM 银行帐户 ORDER BY 编号"));
    // Offers the user's own sites; the store tests the site again at the save.
    common::replaceItems(cmbCqk_[2], session_.scopeSites());
    // All three boxes are connected, but showKindLabel reads the kind alone. A change of account
    // or site therefore sets the label again from the present kind.
    for (QComboBox* box : cmbCqk_)
        connect(box, &QComboBox::editTextChanged, this, [this] { showKindLabel(); });
    date_ = common::makeTextBox(QStringLiteral("TxtRq"));
    datePicker_ = common::makeDatePicker(QStringLiteral("DTP"), date_);
    // Runs one way only: the picker writes the text box, and the text box is what gets saved. A
    // date loaded into the text box doesn't move the picker.
    connect(datePicker_, &QDateEdit::dateChanged, this,
            [this](const QDate& day) { date_->setText(day.toString(QStringLiteral("yyyy-MM-dd"))); });
    auto* findAccount = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("…"));
    connect(findAccount, &QPushButton::clicked, this, [this] {
        if (!links_.pickAccount)
            return;
        // The pair holds the bank name first and the account number second. Without a pick both
        // boxes are emptied, so name and number change together.
        const auto picked = links_.pickAccount(*this);
        setBoxText(cmbCqk_[1], picked ? picked->second : QString());
        txtCqk_[2]->setText(picked ? picked->first : QString());
    });
    auto* findSite = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    connect(findSite, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this);
    });
    // Kept as a member because its text follows the kind: a source of funds for a deposit, a use
    // for a withdrawal.
    purposeLabel_ = label("用途：");
    purposeLabel_->setObjectName(QStringLiteral("Lab"));

    auto* frame = new QGroupBox(QStringLiteral("银行存取款登记"));
    auto* fields = new QGridLayout(frame);
    fields->addWidget(label("编号："), 0, 0);
    fields->addWidget(txtCqk_[0], 0, 1);
    fields->addWidget(label("类别："), 0, 2);
    fields->addWidget(cmbCqk_[0], 0, 3);
    fields->addWidget(label("金额："), 1, 0);
    fields->addWidget(txtCqk_[1], 1, 1);
    fields->addWidget(label("发生日期："), 1, 2);
    fields->addLayout(common::besideButton(date_, datePicker_), 1, 3);
    fields->addWidget(label("银行帐号："), 2, 0);
    fields->addLayout(common::besideButton(cmbCqk_[1], findAccount), 2, 1);
    fields->addWidget(label("银行名称"), 2, 2);
    fields->addWidget(txtCqk_[2], 2, 3);
    fields->addWidget(purposeLabel_, 3, 0);
    fields->addWidget(txtCqk_[3], 3, 1);
    fields->addWidget(label("备注："), 3, 2);
    fields->addWidget(txtCqk_[4], 3, 3);
    fields->addWidget(label("工地名称："), 4, 0);
    fields->addLayout(common::besideButton(cmbCqk_[2], findSite), 4, 1);

    common::BookPageDeclaration page;
    page.code = QStringLiteral("CQK");
    // Ten headings for nine stored columns, as the running number comes first.
    page.listHeaders = {QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("金额"),
                        QStringLiteral("日期"), QStringLiteral("银行帐户"), QStringLiteral("银行名称"),
                        QStringLiteral("备注1"), QStringLiteral("备注"), QStringLiteral("工地名称")};
    page.listWidths = {800, 2500, 2000, 2000, 2500, 2000, 2000, 2000, 2000, 2000};
    page.tools = kPageTools;
    page.loadOnRowChange = true;
    page.listBehaviours = {};
    movementPage_ = new common::BookPage(prompter_, std::move(page), movementHooks(), common::framedFields(frame));
    return movementPage_;
}

common::BookPageHooks BankWindow::movementHooks()
{
    common::BookPageHooks hooks;
    hooks.rows = [this] {
        const auto rows = common::readListOrTell(prompter_, [&] { return BankStore(db_, session_).movements(); });
        return rows ? std::optional(listRows(*rows, true, 1, listedMovements_)) : std::nullopt;
    };
    hooks.clear = [this] { clearMovement(); };
    hooks.start = [this] {
        // Setting the picker may write today into the date box, so the box is cleared afterwards.
        // In the reverse order a new entry could start with a date nobody entered.
        datePicker_->setDate(db_.serverToday());
        date_->clear();
        txtCqk_[0]->setText(common::previewNumberOrTell(prompter_, [&] { return BankStore(db_, session_).previewMovementNumber(); }));
    };
    hooks.pickOnStart = [this] {
        if (links_.pickSite)
            links_.pickSite(*this);
    };
    hooks.show = [this](const QString& key) -> std::optional<common::BookShown> {
        const auto found = listedMovements_.find(key);
        if (found == listedMovements_.end())
            return std::nullopt;
        // Also sets shown_, without which the save hook would add a movement instead of changing
        // this one.
        showMovement(found->second);
        return common::BookShown{};
    };
    hooks.save = [this](const common::BookEntry& entry) {
        BankStore store(db_, session_);
        // A change needs the record as it was shown, so without shown_ the entry is added; the
        // same test guards the dereference.
        return entry.number.isEmpty() || !shown_ ? store.addMovement(movementInEditor())
                                                 : store.changeMovement(*shown_, movementInEditor());
    };
    hooks.remove = [this](const common::BookEntry& entry) {
        return BankStore(db_, session_).removeMovement(entry.number);
    };
    hooks.focus = [this](const common::Refusal& refusal) {
        focusRefused(refusal, {{bank_field::kAmount, txtCqk_[1]}, {bank_field::kBank, txtCqk_[2]},
                               {bank_field::kKind, cmbCqk_[0]}, {bank_field::kAccount, cmbCqk_[1]},
                               {bank_field::kSite, cmbCqk_[2]}, {bank_field::kDate, date_},
                               {bank_field::kPurpose, txtCqk_[3]}, {bank_field::kRemark, txtCqk_[4]}});
    };
    // Asked while the page still shows the movement as stored.
    hooks.afterSave = [this](const common::SaveOutcome&) {
        const bool another = prompter_.ask(QCoreApplication::applicationName(), kSaveAnother);
        movementPage_->reload();
        if (another)
            movementPage_->startEntry();
    };
    return hooks;
}

// The site box, the label and the date picker keep what they show.
void BankWindow::clearMovement()
{
    // Undoes what showMovement set: the kind can be chosen again, and without shown_ the next save
    // is an addition. An empty kind matches neither word in showKindLabel, so the label keeps its
    // text.
    for (QLineEdit* box : txtCqk_)
        box->clear();
    setBoxText(cmbCqk_[0], QString());
    cmbCqk_[0]->setEnabled(true);
    setBoxText(cmbCqk_[1], QString());
    date_->clear();
    shown_.reset();
}

void BankWindow::showMovement(const QStringList& cells)
{
    // Cell 0 is the running number, so the fields run from cell 1, 编号, to cell 9, the site.
    txtCqk_[0]->setText(cells.value(1));
    setBoxText(cmbCqk_[0], cells.value(2));
    txtCqk_[1]->setText(cells.value(3));
    date_->setText(cells.value(4));
    setBoxText(cmbCqk_[1], cells.value(5));
    txtCqk_[2]->setText(cells.value(6));
    txtCqk_[3]->setText(cells.value(7));
    txtCqk_[4]->setText(cells.value(8));
    setBoxText(cmbCqk_[2], cells.value(9));
    // Comes after the boxes are filled because filling them runs showKindLabel, which would
    // replace 资金来源 with its own shorter 来源.
    const QString kind = platform::trimmedText(cmbCqk_[0]->currentText());
    if (kind == kDeposit)
        purposeLabel_->setText(QStringLiteral("资金来源"));
    else if (kind == kWithdrawal)
        purposeLabel_->setText(QStringLiteral("用途"));
    // The kind of a stored movement can't be changed in this window; clearMovement unlocks the
    // box.
    cmbCqk_[0]->setEnabled(false);
    // Has to be last, when every box holds the stored value. Taken earlier it would mix in the
    // previous record, and changeMovement would refuse the save as stale.
    shown_ = movementInEditor();
}

BankMovement BankWindow::movementInEditor() const
{
    // Filled in BankMovement's member order, not by box index: the bank name in box 2 comes after
    // the account. Texts go over as typed, and the store trims and converts them.
    return {txtCqk_[0]->text(),        cmbCqk_[0]->currentText(), txtCqk_[1]->text(), date_->text(),
            cmbCqk_[1]->currentText(), txtCqk_[2]->text(),        txtCqk_[3]->text(), txtCqk_[4]->text(),
            cmbCqk_[2]->currentText()};
}

void BankWindow::showKindLabel()
{
    // A kind that is neither word, such as one half typed, leaves the label as it was.
    const QString kind = platform::trimmedText(cmbCqk_[0]->currentText());
    if (kind == kWithdrawal)
        purposeLabel_->setText(QStringLiteral("用途"));
    else if (kind == kDeposit)
        purposeLabel_->setText(QStringLiteral("来源"));
}

// The store's refusal was told; its field takes the focus where it can.
void BankWindow::focusRefused(const common::Refusal& refusal, const std::map<QString, QWidget*>& fields)
{
    // A refusal whose field has no box here leaves the focus where it is. So does one on a
    // disabled box, such as the kind while a stored movement is shown.
    const auto field = fields.find(refusal.field);
    if (field != fields.end() && field->second->isEnabled())
        field->second->setFocus();
}

// ---- journal ----

QWidget* BankWindow::buildJournalPage()
{
    journalBank_ = common::makeTextBox(QStringLiteral("TxtBankName"));
    journalAccount_ = common::makeTextBox(QStringLiteral("TxtBankNo"));
    auto* pick = common::makeButton(QStringLiteral("Command1"), QStringLiteral("…"));
    connect(pick, &QPushButton::clicked, this, [this] {
        if (!links_.pickAccount)
            return;
        // Same pair as on the movement page: bank name first, account number second, and both
        // emptied without a pick.
        const auto picked = links_.pickAccount(*this);
        journalBank_->setText(picked ? picked->first : QString());
        journalAccount_->setText(picked ? picked->second : QString());
    });
    auto* subject = new QWidget;
    auto* row = new QHBoxLayout(subject);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label("银行名称"));
    row->addWidget(journalBank_, 1);
    row->addWidget(label("银行帐号"));
    row->addWidget(journalAccount_, 1);
    row->addWidget(pick);

    JournalPageSetup setup;
    setup.kind = BookKind::Bank;
    setup.noSubjectMessage = kNoAccount;
    // Read each time it is called, so a number typed by hand counts as well as a picked one. The
    // bank name isn't passed on and doesn't narrow the journal.
    setup.subject = [this] { return journalAccount_->text(); };
    setup.dayTemplate = QStringLiteral("Bankrtj.rpt");
    setup.movementTemplate = QStringLiteral("BankrtjMx.rpt");
    // Copied, not moved: links_ stays in use for the buttons of the window.
    setup.print = links_.print;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label("银行统计明细"));
    layout->addWidget(new JournalPage(db_, prompter_, session_, std::move(setup), subject), 1);
    return page;
}

bool BankWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the balance and the amount box are screened, and the comparison with these two line
    // edits is what makes the casts below valid.
    if ((watched == txtZh_[3] || watched == txtCqk_[1]) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The paste shortcut is refused outright, since it would bring in several characters at
        // once past a test made key by key. Returning true ends the event here, so the box never
        // receives the key.
        if (common::refusesFigureKey(*static_cast<QLineEdit*>(watched), *key) || key->matches(QKeySequence::Paste)) {
            common::tellRefusedKey(prompter_, *static_cast<QLineEdit*>(watched), key->text(), kDigitsOnly);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace finance
