/*
 * Builds the wage sheet's entry panel, carries text between its widgets and WageSheet values, and
 * leaves lookups, the pay rule and writes to store_. Lines arrive in three ways: fillMonth lays
 * out a whole month, personChosen fills one line picked by hand, and loadDocument restores a
 * stored sheet. Typing a figure goes through linesEdited, which has the store's rule work out the
 * amount, while amountRefusal guards a typed amount on leaving its cell. For checking and saving,
 * sheetOnPanel gathers the panel afresh, so the widgets are the only copy of the sheet being
 * edited. Grid and WageSheetLine meet through cellOf, which gives the field for a column constant.
 */
#include "employees/wage_sheet_window.h"

#include "employees/person_choice.h"

#include "common/chinese_amount.h"
#include "common/lookups.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "employees/wage_rules.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/form_picks.h"
#include "ui/line_grid.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace employees {

namespace {

using DC = common::DocumentCommand;
namespace SF = sheet_field;

common::DocumentDeclaration sheetDeclaration()
{
    common::DocumentDeclaration d;
    d.name = WageSheetWindow::kName;
    d.caption = QStringLiteral("员工工资批量生成");
    d.size = QSize(1100, 680);
    d.toolbar = common::standardToolbar({DC::Find, DC::Add, DC::Delete, DC::Save, DC::Print, DC::Reset, DC::Calculator, DC::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.listHeaders = {"序号",   "编号",     "工地名称", "日期",   "应付年份", "应付月份", "付款方式",
                     "银行",   "银行账号", "经办人",   "审核状态", "审核人", "审核日期", "审意见",
                     "审核状态2", "审核人2", "审核日期2", "审核意见2", "状态", "级别"};
    d.listWidths = {1000, 2000, 2200, 2200, 1500, 1800, 1600, 1200, 1200, 1200,
                    1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200};
    // Counted from zero, so 1 is 编号, the second header; the first is the serial number.
    d.numberColumn = 1;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的工资单，系统将自动显示该工资单的明细");
    d.printOffer = WageSheetWindow::kPrintOffer;
    return d;
}

// The figures a changed cell pays the line again by.
bool paysAgain(int column)
{
    return column == kRepaymentColumn || column == kBaseWageColumn || column == kDaysColumn
           || column == kBonusColumn || column == kDeductionsColumn;
}

} // namespace

// The database and session are kept by reference and must outlive the window.
WageSheetWindow::WageSheetWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                 WageSheetWindowLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : DocumentWindow(prompter, sheetDeclaration(), parent), db_(db), session_(session), links_(std::move(links)),
      printerProbe_(std::move(printerProbe)), store_(db, session)
{
    // Runs in the body, after the members are set: building the panel already asks db_ for the
    // server's year and connects handlers that use links_ and store_.
    install(buildEntryPanel());
}

// Describes the grid's columns and ties its hooks to this window. The hooks capture this, so the
// grid must not call them once the window is gone.
common::LineGridSetup WageSheetWindow::lineGridSetup()
{
    using common::CellEditor;
    using common::EnterMove;
    using common::LineColumn;
    const auto list = [this](const char* caption, int width) {
        return LineColumn{.caption = QString::fromUtf8(caption), .width = width, .editor = CellEditor::List,
                          .enter = EnterMove::NextCell};
    };
    // Only the columns that pass true accept a minus sign: the repayment and the amount. An amount
    // can fall below zero, as when a repayment of 500 meets earnings of 300.
    const auto number = [](const char* caption, int width, bool signAllowed = false) {
        return LineColumn{.caption = QString::fromUtf8(caption), .width = width, .editor = CellEditor::Number,
                          .signAllowed = signAllowed, .enter = EnterMove::NextCell};
    };
    const auto text = [](const char* caption, int width, EnterMove enter = EnterMove::NextCell) {
        return LineColumn{.caption = QString::fromUtf8(caption), .width = width, .editor = CellEditor::Text,
                          .enter = enter};
    };
    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    // The vector must have its full size before the assignments below, which write by index and do
    // not grow it.
    setup.columns.resize(kSheetColumns);
    setup.columns[kSerialColumn] = LineColumn{.caption = QStringLiteral("序号"), .width = 600, .numbered = true};
    setup.columns[kDepartmentColumn] = list("部门", 1050);
    setup.columns[kPersonColumn] = list("姓名", 850);
    setup.columns[kPersonColumn].key = true;
    setup.columns[kRepaymentColumn] = number("欠款归还", 850, true);
    setup.columns[kTypeColumn] = text("类型", 750);
    setup.columns[kBaseWageColumn] = number("基本工资", 850);
    setup.columns[kDaysColumn] = number("出勤天数", 700);
    setup.columns[kBonusColumn] = number("奖金", 850);
    setup.columns[kDeductionsColumn] = number("扣款", 850);
    setup.columns[kAmountColumn] = number("付款金额", 850, true);
    // No editor is named here: the capitals follow the amount and are written by linesEdited,
    // personChosen and writeLine.
    setup.columns[kCapitalsColumn] = LineColumn{.caption = QStringLiteral("大写"), .width = 1850};
    setup.columns[kVoucherColumn] = text("票据号码", 1100);
    setup.columns[kRemarkColumn] = text("备注", 1450, EnterMove::NextLine);
    // Enter on the last typed column goes on to the next line's department, because a person can
    // be chosen only after it.
    setup.columns[kRemarkColumn].enterColumn = kDepartmentColumn;
    // Whom the line pays: namesakes of one trade are told apart by it.
    setup.columns[kEmployeeColumn] = LineColumn{.caption = QStringLiteral("员工编号"), .width = 1000};
    // A refusal names a line by its place ("第N行"): the 序号 must say the same.
    setup.renumbersOnDelete = true;
    setup.hooks.entries = [this](int row, int column) { return lineList(row, column); };
    setup.hooks.beforeEdit = [this](int row, int column) { return lineMayBeOpened(row, column); };
    // Only the amount can hold the user in its cell; for other columns the empty string means
    // there is nothing to refuse.
    setup.hooks.leaving = [this](int row, int column) {
        return column == kAmountColumn ? amountRefusal(row) : QString();
    };
    // Choosing a person looks up his figures. Choosing a department drops the employee number,
    // since it was found under the earlier department and could tie the line to the wrong person;
    // the next choice of a name sets it again.
    setup.hooks.afterChoice = [this](int row, int column, const QString&) {
        if (column == kPersonColumn)
            personChosen(row);
        else if (column == kDepartmentColumn)
            grid_->setText(row, kEmployeeColumn, QString());
    };
    return setup;
}

QWidget* WageSheetWindow::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture1"));
    for (int i = 0; i < 3; ++i)
        txt_[size_t(i)] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
    // The number is drawn at save and the maker is the logged-in user.
    txt_[0]->setReadOnly(true);
    txt_[2]->setReadOnly(true);
    // Index 0 of cmb_ is never filled and stays null, so a loop over the combos has to start at 1.
    cmb_[1] = common::makeEditableCombo(QStringLiteral("Cmb1"));
    cmb_[2] = common::makeEditableCombo(QStringLiteral("Cmb2"), wagePayYears(db_.serverToday().year()));
    cmb_[3] = common::makeComboBox(QStringLiteral("Cmb3"), wagePayMonths());
    cmb_[4] = common::makeComboBox(QStringLiteral("Cmb4"), kWagePaymentWays);
    bank_ = common::makeTextBox(QStringLiteral("TxtBank"));
    account_ = common::makeTextBox(QStringLiteral("TxtBankNo"));
    // The activated signal comes only from a user's choice, not from code that sets the combo.
    // That lets loadDocument and clearDocument change the month without fillMonth replacing the
    // lines. Picking the same month again does lay the lines out afresh.
    connect(cmb_[3], &QComboBox::activated, this, [this] { fillMonth(); });
    connect(cmb_[4], &QComboBox::activated, this, [this] { applyWayRule(); });

    auto* pickSiteButton = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("..."));
    connect(pickSiteButton, &QPushButton::clicked, this, [this] { pickSite(); });
    findBank_ = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("..."));
    connect(findBank_, &QPushButton::clicked, this,
            [this] { common::pickBankAccountInto(links_.pickBankAccount, *this, *bank_, *account_); });

    // The grid must exist before the add-line button is connected to it and before the layout
    // below takes its table.
    grid_ = new common::LineGrid(prompter(), lineGridSetup());
    connect(grid_, &common::LineGrid::edited, this, [this] { linesEdited(); });
    auto* addLine = common::makeButton(QStringLiteral("CmdPl"), QStringLiteral("增加行"));
    connect(addLine, &QPushButton::clicked, grid_, &common::LineGrid::addLine);

    auto* title = new QLabel(QStringLiteral("<b>员工工资单</b>"));
    title->setAlignment(Qt::AlignCenter);
    auto* header = new QGridLayout;
    common::putField(header, 0, 0, "工地名称", common::besideButton(cmb_[1], pickSiteButton));
    common::putField(header, 0, 2, "编号：", txt_[0]);
    auto* payMonth = new QHBoxLayout;
    payMonth->addWidget(cmb_[2]);
    payMonth->addWidget(new QLabel(QStringLiteral("年")));
    payMonth->addWidget(cmb_[3]);
    payMonth->addWidget(new QLabel(QStringLiteral("月")));
    common::putField(header, 1, 0, "应付年月", payMonth);
    common::putField(header, 1, 1, "付款方式", cmb_[4]);
    common::putField(header, 1, 2, "付款日期：", txt_[1]);
    common::putField(header, 2, 0, "银行：", common::besideButton(bank_, findBank_));
    common::putField(header, 2, 1, "银行帐号：", account_);
    common::putField(header, 2, 2, "经办人：", txt_[2]);
    // This label and kAmountIsComputed only tell the user the rule; the store does the arithmetic,
    // so a change of the rule there has to be repeated in both texts. By the formula, a daily wage
    // of 100 for 26 days, with 200 repaid, a bonus of 50 and a deduction of 30, gives 2600 - 200 +
    // 50 - 30 = 2420.
    auto* notes = new QLabel(QStringLiteral(
        "注意：1、付款金额(系统自动计算)=基本工资*出勤天数-欠款金额+奖金-扣款；如果工资类型是月工资则系统将基本工资/30取整，"
        "工资类型为年工资则基本工资/365取整\n2、可以通过回车键切换及换行"));
    notes->setObjectName(QStringLiteral("Label3"));
    notes->setWordWrap(true);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addLayout(header);
    layout->addWidget(grid_->table(), 1);
    layout->addLayout(common::makeLineButtonRow(*grid_, addLine));
    layout->addWidget(reviewPanel());
    layout->addWidget(notes);
    grid_->reset(1);
    return panel;
}

// Supplies the choices for the department and person cells; other columns get an empty list. If
// departments cannot be read, the fallback is an empty list too.
QStringList WageSheetWindow::lineList(int row, int column)
{
    if (column == kDepartmentColumn)
        return common::readOr([&] { return store_.departments(); }, QStringList());
    if (column != kPersonColumn)
        return {};
    // The entries are made by personEntry, and personChosen rebuilds the same text to find who was
    // picked. Both must go on calling it with the same arguments, or a namesake would no longer be
    // recognised.
    QStringList entries;
    for (const ChosenPerson& p : peopleOf(row))
        entries << personEntry(p.name, p.number, p.namesake);
    return entries;
}

// A name is chosen within its department.
bool WageSheetWindow::lineMayBeOpened(int row, int column)
{
    // Only the person cell has a condition. A blank department would leave peopleOf nothing to
    // narrow the site's people by.
    if (column != kPersonColumn || !common::isBlank(grid_->text(row, kDepartmentColumn)))
        return true;
    prompter().tell(kChooseDepartment);
    return false;
}

// Asks the store anew on each call, with the site and department as they stand on screen, once to
// show the list and again to resolve the choice.
std::vector<ChosenPerson> WageSheetWindow::peopleOf(int row)
{
    return common::readOr([&] { return store_.people(cmb_[1]->currentText(), grid_->text(row, kDepartmentColumn)); },
                          std::vector<ChosenPerson>());
}

// A namesake chosen by his entry is that employee: the line shows his name
// and keeps his number.
void WageSheetWindow::personChosen(int row)
{
    // Starts as the bare cell text with no number. Only a namesake's entry replaces it below, so
    // for anyone else the store is asked by name with an empty number.
    ChosenPerson chosen{platform::trimmedText(grid_->text(row, kPersonColumn)), {}, false};
    if (chosen.name.isEmpty())
        return;
    for (const ChosenPerson& p : peopleOf(row))
        if (p.namesake && personEntry(p.name, p.number, true) == chosen.name)
            chosen = p;
    // Written before the lookup, so the cell shows the plain name and loses any earlier employee's
    // number even when the store returns no line.
    grid_->setText(row, kPersonColumn, chosen.name);
    grid_->setText(row, kEmployeeColumn, chosen.number);
    // toInt gives 0 for blank or non-numeric text, so an unchosen year or month reaches the store
    // as 0.
    const int year = platform::trimmedText(cmb_[2]->currentText()).toInt();
    const int month = platform::trimmedText(cmb_[3]->currentText()).toInt();
    // Both store calls below get the number of the sheet on screen, so they can tell its own lines
    // from those of other sheets.
    const QString ownSheet = shownNumber();
    const std::optional<WageSheetLine> line = store_.employeeLine(
        cmb_[1]->currentText(), year, month, grid_->text(row, kDepartmentColumn), chosen.name, chosen.number, ownSheet);
    if (!line)
        return;
    for (int c : {kRepaymentColumn, kTypeColumn, kBaseWageColumn, kDaysColumn, kAmountColumn, kCapitalsColumn,
                  kEmployeeColumn})
        grid_->setText(row, c, cellOf(*line, c));
    // No day of the month is left to pay him: say what paid them (a
    // settlement, or his slips and sheets), as his slip does.
    if (wageFigure(line->days) == 0)
        if (const std::optional<QString> why = store_.noDayLeft(cmb_[1]->currentText(), year, month,
                                                                grid_->text(row, kDepartmentColumn), chosen.name,
                                                                chosen.number, ownSheet))
            prompter().tell(*why);
}

// A typed figure pays the line again; a typed amount shows its capitals
// until it is committed.
void WageSheetWindow::linesEdited()
{
    // The signal carries no position, so the cell is taken from the open editor. A negative row
    // means no cell is being edited and there is nothing to work out.
    const int row = grid_->editorRow();
    const int column = grid_->editorColumn();
    if (row < 0)
        return;
    // The typed amount itself is left alone and only its capitals follow. Text that is not a
    // number counts as 0.
    if (column == kAmountColumn) {
        grid_->setText(row, kCapitalsColumn,
                       common::storedAmountInCapitals(common::typedNumber(grid_->text(row, kAmountColumn), true).value_or(0)));
        return;
    }
    if (!paysAgain(column))
        return;
    // Works on a copy of the line and writes back only the amount and capitals, so the cell being
    // typed in is not touched.
    WageSheetLine line = lineAt(row);
    WageSheetStore::recompute(line);
    grid_->setText(row, kAmountColumn, line.amount);
    grid_->setText(row, kCapitalsColumn, line.capitals);
}

// A line the rules pay is paid the rule's amount: a typed amount that
// disagrees keeps the editor open, saying what the line pays; a line of a
// wage type they do not know is paid what is typed.
QString WageSheetWindow::amountRefusal(int row) const
{
    // Holds a value only when the typed amount must give way to the rule. If the rule pays 2420
    // and 2400 was typed, the message names 2420; with no value the empty result lets the cell
    // close.
    const std::optional<double> pay = WageSheetStore::payTypedOver(lineAt(row));
    if (!pay)
        return {};
    return kAmountIsComputed.arg(common::plainNumber(*pay));
}

// Reads from kDepartmentColumn on, leaving out the serial number the grid keeps itself. A new
// column needs a field in cellOf, because this loop, writeLine and sheetOnPanel pass through all
// the columns from there.
WageSheetLine WageSheetWindow::lineAt(int row) const
{
    WageSheetLine line;
    for (int c = kDepartmentColumn; c < kSheetColumns; ++c)
        cellOf(line, c) = grid_->text(row, c);
    return line;
}

// Replaces all lines in the grid with those the store proposes for the site, year and month. The
// year is checked first because the month can be picked while it is still blank.
void WageSheetWindow::fillMonth()
{
    if (common::isBlank(cmb_[2]->currentText())) {
        prompter().tell(WageSheetStore::kFillWithoutYear);
        cmb_[2]->setFocus(Qt::OtherFocusReason);
        return;
    }
    const SheetFill fill = store_.fill(cmb_[1]->currentText(), platform::trimmedText(cmb_[2]->currentText()).toInt(),
                                       platform::trimmedText(cmb_[3]->currentText()).toInt());
    // Returning before the reset keeps the lines already on screen when the store refuses.
    if (fill.refusal) {
        prompter().tell(fill.refusal->message);
        focusProblem(*fill.refusal);
        return;
    }
    // With no one to pay, one blank line remains for entry by hand; with 12 lines the grid gets 12
    // rows.
    grid_->reset(std::max(1, int(fill.lines.size())));
    for (int r = 0; r < int(fill.lines.size()); ++r)
        writeLine(r, fill.lines[size_t(r)]);
}

// The row must already exist: both callers first reset the grid to the number of lines they are
// about to write.
void WageSheetWindow::writeLine(int row, const WageSheetLine& line)
{
    for (int c = kDepartmentColumn; c < kSheetColumns; ++c)
        grid_->setText(row, c, cellOf(line, c));
}

// Cash goes through no bank: its fields are greyed, their text stays.
void WageSheetWindow::applyWayRule()
{
    // Cash is recognised as the first entry of kWagePaymentWays, so reordering that list would
    // grey the fields for another way. A blank way is not cash and leaves them open.
    const bool cash = platform::trimmedText(cmb_[4]->currentText()) == kWagePaymentWays.first();
    // The casts give the braced list one element type; line edits and a button would not deduce to
    // a common one.
    for (QWidget* w : {static_cast<QWidget*>(bank_), static_cast<QWidget*>(account_), static_cast<QWidget*>(findBank_)})
        w->setEnabled(!cash);
}

void WageSheetWindow::pickSite()
{
    common::openPick(prompter(), links_.pickSite, *this);
}

void WageSheetWindow::finishEditing()
{
    grid_->closeEditor();
}

void WageSheetWindow::clearDocument()
{
    for (QLineEdit* field : txt_)
        field->clear();
    // setEditText has no effect on a combo without an edit line, which is why the month and way
    // are also cleared by index below.
    for (int i = 1; i <= 4; ++i)
        cmb_[size_t(i)]->setEditText(QString());
    cmb_[3]->setCurrentIndex(-1);
    cmb_[4]->setCurrentIndex(-1);
    bank_->clear();
    account_->clear();
    // Clearing the way in code does not trigger applyWayRule, so fields greyed by a previous cash
    // sheet have to be opened here.
    for (QWidget* w : {static_cast<QWidget*>(bank_), static_cast<QWidget*>(account_), static_cast<QWidget*>(findBank_)})
        w->setEnabled(true);
    grid_->reset(1);
}

void WageSheetWindow::startDocument()
{
    txt_[1]->setText(db_.serverToday().toString(Qt::ISODate));
    txt_[2]->setText(session_.personName);
    // Only a preview: saveDocument replaces it with the number the store gives the sheet.
    txt_[0]->setText(previewNumber([this] { return store_.previewNumber(); }));
}

void WageSheetWindow::pickOnStart()
{
    pickSite();
}

void WageSheetWindow::findDocuments()
{
    if (!links_.query) {
        prompter().tell(common::kNotAvailable);
        return;
    }
    // Each list falls back to an empty one by itself, so the query dialog still opens when one of
    // them cannot be read.
    const QStringList people = common::readOr([&] { return common::EmployeeEntries(db_, session_); }, QStringList());
    links_.query(*this, people, common::readOr([&] { return store_.departments(); }, QStringList()));
}

// Puts a stored sheet on the panel and hands the frame its rights, review state and version. The
// panel is not touched until the sheet has been read, so a number that yields nothing leaves the
// screen as it was.
std::optional<common::ShownDocument> WageSheetWindow::loadDocument(const QString& number)
{
    const std::optional<ShownWageSheet> shown = common::readOr([&] { return store_.shown(number); },
                                                               std::optional<ShownWageSheet>());
    if (!shown) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    const WageSheet& s = shown->sheet;
    txt_[0]->setText(s.number);
    txt_[1]->setText(s.date);
    txt_[2]->setText(s.maker);
    const std::pair<QComboBox*, QString> choices[] = {
        {cmb_[1], s.site}, {cmb_[2], s.year}, {cmb_[3], s.month}, {cmb_[4], s.way}};
    for (const auto& [combo, text] : choices)
        combo->setEditText(text);
    // On a combo without an edit line this selects the entry with the same text, so the stored
    // month and way must be spelled as in their lists to be shown.
    cmb_[3]->setCurrentText(s.month);
    cmb_[4]->setCurrentText(s.way);
    bank_->setText(s.bank);
    account_->setText(s.account);
    // Needed explicitly, since setting the way in code does not send the signal that applies the
    // rule.
    applyWayRule();
    grid_->reset(std::max(1, int(s.lines.size())));
    for (int r = 0; r < int(s.lines.size()); ++r)
        writeLine(r, s.lines[size_t(r)]);
    common::ShownDocument document;
    document.rights.canChange = shown->canChange;
    document.rights.canPrint = shown->canPrint;
    document.review = {shown->frame.level, shown->frame.state, shown->frame.reviewer, shown->frame.date,
                       shown->frame.opinion};
    // This version comes back through shownVersion() at save and as an argument at delete, which
    // lets the store notice that the sheet has changed since it was shown.
    document.version = s.version;
    return document;
}

WageSheet WageSheetWindow::sheetOnPanel() const
{
    WageSheet s;
    s.number = shownNumber();
    s.version = shownVersion().toString();
    s.site = cmb_[1]->currentText();
    s.year = cmb_[2]->currentText();
    s.month = cmb_[3]->currentText();
    s.way = cmb_[4]->currentText();
    s.date = txt_[1]->text();
    // Text in greyed bank fields is gathered too, so a cash sheet can reach the store with a bank
    // and account still filled in.
    s.bank = bank_->text();
    s.account = account_->text();
    s.maker = txt_[2]->text();
    // Blank lines are not skipped, so a line's index in the sheet equals its row in the grid and a
    // refusal that names a line by its place points to the right one.
    for (int r = 0; r < grid_->lineCount(); ++r) {
        WageSheetLine line;
        for (int c = kDepartmentColumn; c < kSheetColumns; ++c)
            cellOf(line, c) = grid_->text(r, c);
        s.lines.push_back(line);
    }
    return s;
}

// Judges only what is on the panel: the check is static and has no access to the database through
// store_.
std::optional<common::Refusal> WageSheetWindow::checkEntry()
{
    return WageSheetStore::check(sheetOnPanel());
}

common::SaveOutcome WageSheetWindow::saveDocument(const common::Answers& answers)
{
    // Not const, because save writes the final number into it; the number box takes it only after
    // a successful save and otherwise keeps what it showed.
    WageSheet sheet = sheetOnPanel();
    common::SaveOutcome outcome = store_.save(sheet, answers);
    if (outcome.saved())
        txt_[0]->setText(sheet.number);
    return outcome;
}

common::WriteOutcome WageSheetWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// From the stored rows at print time, and only while the sheet is effective.
void WageSheetWindow::printDocument(const QString& number)
{
    if (common::isBlank(number)) {
        prompter().tell(QStringLiteral("没有查询的数据，系统无法打印！"));
        return;
    }
    QString table;
    // A refusal by the store is shown in its own words, while a database failure gets the general
    // print data message. In both cases nothing goes to the printer.
    try {
        table = store_.fillPrint(number);
    } catch (const common::Refused& refused) {
        prompter().tell(refused.text());
        return;
    } catch (const platform::DbError&) {
        common::tellReadFailure(prompter(), db_, common::kPrintDataError);
        return;
    }
    common::PrintRequest request;
    request.workTable = table;
    request.reportFile = common::reportFileFor(QStringLiteral("Gzd"), common::PaperChoice::StandardA4);
    request.output = printOutput_;
    if (!common::PrintDocumentReport(db_, prompter(), request, printerProbe_, this))
        prompter().tell(common::kPrintFailed);
}

// Moves the focus to what a refusal is about. A refusal about a line is handled by the grid
// helper, which ends the search; otherwise the header field is found by name, and a name not
// listed here leaves the focus where it is.
void WageSheetWindow::focusProblem(const common::Refusal& refusal)
{
    if (common::focusRefusedLine(*grid_->table(), refusal, kPersonColumn))
        return;
    const std::pair<QString, QWidget*> fields[] = {{SF::kSite, cmb_[1]}, {SF::kYear, cmb_[2]}, {SF::kMonth, cmb_[3]},
                                                   {SF::kWay, cmb_[4]},  {SF::kDate, txt_[1]}, {SF::kBank, bank_},
                                                   {SF::kAccount, account_}};
    // A greyed field cannot take the focus, so bank fields closed by the cash rule are passed
    // over.
    for (const auto& [name, widget] : fields)
        if (name == refusal.field && widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
}

} // namespace employees
