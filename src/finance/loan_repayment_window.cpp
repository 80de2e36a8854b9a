/*
 * Builds the dialog for registering loans and repayments and for querying both together. Two
 * panels of one class, set apart by a spec, hand their list, check, save and delete steps to a
 * shared book page as hooks, and each hook reads or writes through an entry or store object made
 * for that call. The query page gathers its boxes into conditions, runs one query, and writes the
 * blocks into two grids, loans and debts in one, repayments and deductions in the other. Each
 * block's rows are numbered on from the block above it, so the blocks must be written in a fixed
 * order.
 */
#include "finance/loan_repayment_window.h"

#include "common/fund_ledger.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "employees/person_choice.h"
#include "finance/loan_repayment_query.h"
#include "finance/loan_store.h"
#include "finance/repayment_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/book_frame.h"
#include "ui/entry_layout.h"
#include "ui/grid_helper.h"
#include "ui/payment_fields.h"
#include "ui/report_frame.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace finance {

namespace {

namespace F = money_field;

// The word is 借款 or 还款; its first character plus 款人 names the person, so 还款 gives 还款人. The twelve
// headers stand in the order of the twelve cells listedRows copies, and panelDeclaration gives
// twelve widths to match.
QStringList listHeaders(const QString& word)
{
    return {QStringLiteral("编号"), word + QStringLiteral("日期"), word + QStringLiteral("类别"),
            word.left(1) + QStringLiteral("款人"), word + QStringLiteral("金额"), QStringLiteral("大写"),
            word + QStringLiteral("方式"), QStringLiteral("经办人"), QStringLiteral("工地名称"), QStringLiteral("备注"),
            QStringLiteral("银行"), QStringLiteral("银行帐号")};
}

// Apart from the leading 序号, the order is that of the columns LoanRepaymentQuery::documents
// selects, so showDocuments can copy them straight across. A column added to one must be added to
// the other and to kDetailWidths.
QStringList detailHeaders(const QString& word)
{
    return {QStringLiteral("序号"), QStringLiteral("编号"), word + QStringLiteral("日期"), word + QStringLiteral("类别"),
            word.left(1) + QStringLiteral("款人"), word + QStringLiteral("金额"), word + QStringLiteral("方式"),
            QStringLiteral("经办人"), QStringLiteral("工地名称"), QStringLiteral("备注"), QStringLiteral("部门"),
            QStringLiteral("员工编号")};
}

// A namesake's rows are told apart by the last two columns.
const QList<int> kDetailWidths{1500, 2000, 1800, 2500, 1500, 1800, 1500, 1800, 1800, 2000, 1500, 1500};
// Positions in detailHeaders, which the parts below fill by index. The last one, 11, also serves
// showDocuments as the number of query columns to copy, so it has to stay the last column.
constexpr int kPersonColumn = 4;
constexpr int kRemarkColumn = 9;
constexpr int kDepartmentColumn = 10;
constexpr int kEmployeeColumn = 11;

// Cells beyond the grid's columns are dropped, and a short list leaves the rest of the row without
// items, which is how a heading takes one cell only. The grid owns the items it is given.
void appendRow(QTableWidget* grid, const QStringList& cells)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    for (int column = 0; column < cells.size() && column < grid->columnCount(); ++column)
        grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
}

// A totals row: its caption in the first column, the sum under the amounts.
void appendTotal(QTableWidget* grid, const QString& caption, double total)
{
    // Sized to the grid so that the amount column, 5, can be set by index; the grid must therefore
    // have at least six columns. The sum comes ready from the query and is not added up again
    // here.
    QStringList cells(grid->columnCount());
    cells[0] = caption;
    cells[5] = common::plainNumber(total);
    appendRow(grid, cells);
}

// One block of documents numbered from 1, closed by its total when it has rows.
void showDocuments(QTableWidget* grid, const LoanRepaymentBlock& block)
{
    for (int row = 0; row < block.rows.size(); ++row) {
        QStringList cells{QString::number(row + 1)};
        // The row number takes cell 0, so query column 0 (编号) lands in grid column 1 and query
        // column 10 (员工编号) in grid column 11.
        for (int column = 0; column < kEmployeeColumn; ++column)
            cells << common::fieldText(block.rows.at(row, column));
        appendRow(grid, cells);
    }
    // An empty block writes nothing at all, not even a total of zero.
    if (block.rows.size() > 0)
        appendTotal(grid, QStringLiteral("合计:"), block.total);
}

// A part of wage documents under its heading, numbered on from `first`
// (rows of 编号, 日期, amount, 工地名称, 部门, 员工编号, 姓名), closed by its
// total; the number after its last row. A part of no document names its
// rows by `category`.
int showWagePart(QTableWidget* grid, const QString& heading, const LoanRepaymentBlock& block, int first,
                 const QString& category = {})
{
    // The heading and the total are written even for a block without rows; callers that want an
    // empty part left out test for rows first.
    appendRow(grid, {heading});
    const platform::Rows& rows = block.rows;
    for (int row = 0; row < rows.size(); ++row) {
        QStringList cells(grid->columnCount());
        // With first = 4 and two rows the part shows 4 and 5 and returns 6, the number at which
        // the next part starts.
        cells[0] = QString::number(first + row);
        cells[1] = common::fieldText(rows.at(row, 0));
        cells[2] = common::fieldText(rows.at(row, 1));
        cells[3] = category;
        cells[kPersonColumn] = common::fieldText(rows.at(row, 6));
        cells[5] = common::fieldText(rows.at(row, 2));
        cells[8] = common::fieldText(rows.at(row, 3));
        // Column 4 of the block is 部门 for settlements and fines, but 类别 for wage slips, as
        // readDeductions selects it; either is shown under 部门.
        cells[kDepartmentColumn] = common::fieldText(rows.at(row, 4));
        cells[kEmployeeColumn] = common::fieldText(rows.at(row, 5));
        appendRow(grid, cells);
    }
    appendTotal(grid, QStringLiteral("合计:"), block.total);
    return first + rows.size();
}

// After the repayments: the wage deductions and what his settlements
// withheld, numbered on, and the grand total of everything he repaid; then
// what he owes now, as the register says.
void showDeductions(QTableWidget* grid, const LoanRepaymentResult& result)
{
    // With three repayments and two deducting slips, the slips are numbered 4 and 5 and the
    // settlements start at 6.
    int next = result.repayments.rows.size() + 1;
    // Tested by hasWageSlips and not by the rows: a person whose slips deducted nothing still gets
    // the heading with a zero total, which tells him apart from one without slips.
    if (result.hasWageSlips)
        next = showWagePart(grid, QStringLiteral("工资单扣除借款"), result.deductions, next);
    if (result.settlementsWithheld.rows.size() > 0)
        showWagePart(grid, QStringLiteral("工资结算扣除欠款"), result.settlementsWithheld, next);
    // Without either part the 合计 of the repayments already is everything repaid, so no second
    // total is written. When a part was shown, the grand total covers the repayments too, not just
    // the parts.
    if (result.hasWageSlips || result.settlementsWithheld.rows.size() > 0)
        appendTotal(grid, QStringLiteral("总合计:"), result.grandTotal());
    // Each man the person names apart, by his number.
    for (const OwedNow& man : result.owed) {
        QStringList cells(grid->columnCount());
        cells[0] = LoanRepaymentWindow::kOwedNow;
        cells[kPersonColumn] = man.name;
        cells[5] = common::plainNumber(man.owed);
        cells[kDepartmentColumn] = man.department;
        cells[kEmployeeColumn] = man.employee;
        // An absent opening debt means it is not known, and the remark says so. A known opening
        // debt of 0 is a value like any other and gets no remark.
        if (!man.opening)
            cells[kRemarkColumn] = LoanRepaymentWindow::kOpeningUnknown;
        appendRow(grid, cells);
    }
}

// The captions of the first column (a part's heading, 总合计:) are read
// whole: the column is at least as wide as they need.
void fitCaptions(QTableWidget* grid)
{
    // Asked through the base class because QTableView makes sizeHintForColumn protected, while
    // QAbstractItemView has it public. The hint depends on the cells present, so this must run
    // after the rows are in; the larger of the two widths is kept, so the column never shrinks
    // from one query to the next.
    const QAbstractItemView* view = grid;
    grid->setColumnWidth(0, std::max(grid->columnWidth(0), view->sizeHintForColumn(0)));
}

// After the loans: what he owed when registered, what his settlements
// turned into debt and the fines his pay bears, numbered on, and the total
// of all he came to owe.
void showSettledDebt(QTableWidget* grid, const LoanRepaymentResult& result)
{
    // Each part shown moves the number on and a part left out does not, so the numbering has no
    // gaps. With two loans and one opening debt, the debt is 3 and the first settlement 4. The
    // opening debts come first because they are older than any document.
    int next = result.loans.rows.size() + 1;
    if (result.openingDebts.rows.size() > 0)
        next = showWagePart(grid, LoanRepaymentWindow::kOpeningDebt, result.openingDebts, next,
                            LoanRepaymentWindow::kOpeningDebt);
    if (result.settlementsToDebt.rows.size() > 0)
        next = showWagePart(grid, QStringLiteral("工资结算多付转欠款"), result.settlementsToDebt, next);
    if (result.finesToDebt.rows.size() > 0)
        showWagePart(grid, LoanRepaymentWindow::kFinesFromPay, result.finesToDebt, next);
    // The loans' own 合计 suffices when no other part was shown. Otherwise lentTotal sums all four
    // blocks, the loans included.
    if (result.openingDebts.rows.size() > 0 || result.settlementsToDebt.rows.size() > 0
        || result.finesToDebt.rows.size() > 0)
        appendTotal(grid, QStringLiteral("总合计:"), result.lentTotal());
}

} // namespace

namespace {

// For the code JK this gives TxtJK0 to TxtJK3 and CmbJK0, 1, 2 and 4. Number 3 of the combo boxes
// is left free for the handler's box, which buildFields makes itself.
LoanFieldNames panelFieldNames(const QString& code)
{
    LoanFieldNames n;
    n.number = QStringLiteral("Txt%1%2").arg(code).arg(0);
    n.amount = QStringLiteral("Txt%1%2").arg(code).arg(1);
    n.capitals = QStringLiteral("Txt%1%2").arg(code).arg(2);
    n.remark = QStringLiteral("Txt%1%2").arg(code).arg(3);
    n.category = QStringLiteral("Cmb%1%2").arg(code).arg(0);
    n.person = QStringLiteral("Cmb%1%2").arg(code).arg(1);
    n.way = QStringLiteral("Cmb%1%2").arg(code).arg(2);
    n.site = QStringLiteral("Cmb%1%2").arg(code).arg(4);
    n.date = QStringLiteral("TxtRq") + code;
    n.datePicker = QStringLiteral("DTP") + code;
    return n;
}

} // namespace

// The spec keeps a pointer to the kind, so what loanKind() refers to must outlive the panel. The
// common field names are assigned as a whole first and the loan's own ones after; the other way
// round they would be overwritten.
LoanRepaymentPanelSpec loanPanelSpec()
{
    LoanRepaymentPanelSpec s;
    s.kind = &loanKind();
    s.code = QStringLiteral("JK");
    s.title = QStringLiteral("借款登记");
    s.word = QStringLiteral("借款");
    s.fields = panelFieldNames(s.code);
    s.fields.bank = QStringLiteral("CmbJkBank");
    s.fields.account = QStringLiteral("TxtJkBankNo");
    s.fields.bankButton = QStringLiteral("CmdFind");
    s.fields.siteButton = QStringLiteral("cmdgd0");
    s.fields.personLabel = QStringLiteral("Lab");
    s.noCategory = QStringLiteral("请选择借款类别");
    return s;
}

// Same order as for the loan. The names outside the numbered pattern differ from the loan's in
// more than the code, so they are spelled out and cannot be derived from it.
LoanRepaymentPanelSpec repaymentPanelSpec()
{
    LoanRepaymentPanelSpec s;
    s.kind = &repaymentKind();
    s.code = QStringLiteral("HK");
    s.title = QStringLiteral("还款登记");
    s.word = QStringLiteral("还款");
    s.fields = panelFieldNames(s.code);
    s.fields.bank = QStringLiteral("CmbHkBank");
    s.fields.account = QStringLiteral("TxtHkBankNo");
    s.fields.bankButton = QStringLiteral("Cmbfindbank");
    s.fields.siteButton = QStringLiteral("cmdgd1");
    s.fields.personLabel = QStringLiteral("Label50");
    s.noCategory = QStringLiteral("请选择还款类别");
    return s;
}

// ---------------------------------------------------------------- panel

namespace {

// No 打印 here: the voucher is offered after a save. After 刷新 保存 stays
// on, and runs the entry check alone.
common::BookPageDeclaration panelDeclaration(const LoanRepaymentPanelSpec& spec)
{
    common::BookPageDeclaration d;
    d.code = spec.code;
    d.listHeaders = listHeaders(spec.word);
    d.listWidths = {1500, 2000, 1800, 2000, 2500, 1500, 1800, 1800, 1800, 2000, 1800, 2000};
    d.askDelete = common::kConfirmDeleteRecord;
    d.tools = {QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除"),
               QStringLiteral("保存"), QStringLiteral("查询"), QStringLiteral("刷新")};
    // The tools left on after 刷新: 修改 and 删除 are not among them.
    d.states.refreshed = {QStringLiteral("添加"), QStringLiteral("保存"), QStringLiteral("查询"), QStringLiteral("刷新")};
    d.loadOnRowChange = true;
    return d;
}

} // namespace

// The base class is built before any member, so panelDeclaration still reads the whole spec before
// spec_ takes it over by move. The database, prompter and session are held by reference and must
// outlive the panel.
LoanRepaymentPanel::LoanRepaymentPanel(LoanRepaymentPanelSpec spec, platform::Db& db, platform::Prompter& prompter,
                                       const common::Session& session, std::function<void(QWidget&)> pickSite,
                                       std::function<std::optional<std::pair<QString, QString>>(QWidget&)> pickBankAccount,
                                       LoanVoucherPrint printVoucher, std::function<void()> showQuery)
    : common::BookPage(prompter, panelDeclaration(spec))
    , spec_(std::move(spec))
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , pickSite_(std::move(pickSite))
    , pickBankAccount_(std::move(pickBankAccount))
    , printVoucher_(std::move(printVoucher))
    , showQuery_(std::move(showQuery))
{
    // The fields come before build because the hooks use fields_ and handler_, which buildFields
    // creates.
    QLayout* fields = buildFields();
    build(hooks(), fields);
}

QLayout* LoanRepaymentPanel::buildFields()
{
    const QString& c = spec_.code;
    auto* panel = new QGroupBox(spec_.title);
    panel->setObjectName(QStringLiteral("Picture1") + (c == QStringLiteral("JK") ? QStringLiteral("1") : QStringLiteral("0")));
    fields_ = new LoanFields(*spec_.kind, spec_.word, spec_.fields, prompter_, *this,
                             [this] { if (pickSite_) pickSite_(*window()); }, pickBankAccount_);
    LoanFields& f = *fields_;
    f.remark->setMaxLength(100);
    // The handler is whoever saves the document: the store writes him.
    handler_ = common::makeEditableCombo(QStringLiteral("Cmb%1%2").arg(c).arg(3));
    // The name is set by the code only, from the session for a new document or from the stored
    // one, and cannot be typed over.
    handler_->lineEdit()->setReadOnly(true);
    common::replaceItems(f.site, session_.scopeSites());
    // The activated signal comes from a choice by the user, not from setting the box in code, so
    // filling the fields from a stored document does not run chooseCategory.
    connect(f.category, &QComboBox::activated, this, [this] { chooseCategory(); });

    const QByteArray word = spec_.word.toUtf8();
    // The joined text is a temporary that lives until the end of the statement, so its constData()
    // pointer is good for that one call.
    const auto caption = [&word](const char* tail) { return word + tail; };
    auto* grid = new QGridLayout;
    common::putField(grid, 0, 0, caption("编号：").constData(), f.number);
    common::putField(grid, 0, 1, caption("类别").constData(), f.category);
    common::putField(grid, 0, 2, caption("日期").constData(), common::besideButton(f.date, f.datePicker));
    grid->addWidget(f.personLabel, 1, 0);
    grid->addWidget(f.person, 1, 1);
    common::putField(grid, 1, 1, caption("金额").constData(), f.amount);
    common::putField(grid, 1, 2, "大写", f.capitals);
    common::putField(grid, 2, 0, caption("方式").constData(), f.way);
    common::putField(grid, 2, 1, "经办人", handler_);
    common::putField(grid, 2, 2, "工地名称", common::besideButton(f.site, f.siteButton));
    common::putField(grid, 3, 0, "银行", common::besideButton(f.bank, f.bankButton));
    common::putField(grid, 3, 1, "银行帐号", f.account);
    common::putField(grid, 3, 2, "备注：", f.remark);
    panel->setLayout(grid);
    // The entry order: category down to the remark; the amount is followed
    // by its capitals.
    QWidget* order[] = {f.category, f.datePicker, f.person, f.amount, f.capitals, f.way,
                        handler_,   f.site,       f.bank,   f.account, f.remark};
    // Chains each field to the one before it. It runs after setLayout, which gives the fields
    // their common parent; setTabOrder needs both widgets in the same window.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    return common::framedFields(panel);
}

common::BookPageHooks LoanRepaymentPanel::hooks()
{
    common::BookPageHooks h;
    h.rows = [this] { return listedRows(); };
    h.clear = [this] { clearFields(); };
    h.start = [this] { proposeEntry(); };
    h.show = [this](const QString& number) { return showDocument(number); };
    // The check runs on an empty entry, so the document it sees carries no stored version. The
    // capitals are passed beside it as they stand on the screen.
    h.check = [this] { return entry().check(documentOnScreen({}), fields_->capitals->text()); };
    // A new document's number is drawn by the save; the one shown was a preview.
    h.save = [this](const common::BookEntry& shown) {
        MoneyDocument d = documentOnScreen(shown);
        // The number of the entry shown replaces the one documentOnScreen read from the field, so
        // the text in that box does not decide which document is written.
        d.number = shown.number;
        d.remark = platform::trimmedText(d.remark);
        return entry().save(d);
    };
    h.remove = [this](const common::BookEntry& shown) { return entry().remove(shown.number, shown.version); };
    h.focus = [this](const common::Refusal& refusal) { focusField(refusal.field); };
    h.edit = [this] { fields_->amount->setFocus(); };
    // Called without a test, unlike the site and print callbacks, so showQuery_ must be set; the
    // window passes one to both panels.
    h.query = [this] { showQuery_(); };
    h.afterSave = [this](const common::SaveOutcome& saved) { afterSave(saved); };
    return h;
}

// Made afresh for each use, so no state carries over from one check, save or read to the next.
LoanRepaymentEntry LoanRepaymentPanel::entry()
{
    return LoanRepaymentEntry(db_, session_, *spec_.kind);
}

void LoanRepaymentPanel::clearFields()
{
    fields_->clear();
    handler_->setCurrentIndex(-1);
    handler_->setEditText(QString());
}

// No value means the read failed, and the user has been told; an empty vector means there are no
// documents.
std::optional<std::vector<common::BookRow>> LoanRepaymentPanel::listedRows()
{
    const auto read = common::readListOrTell(prompter_, [&] { return entry().list(); });
    if (!read)
        return std::nullopt;
    const platform::Rows& rows = *read;
    std::vector<common::BookRow> listed;
    for (int row = 0; row < rows.size(); ++row) {
        QStringList cells;
        for (int column = 0; column < 12; ++column)
            cells << common::fieldText(rows.at(row, column));
        // The thirteenth column, where the list has one, is not displayed: any value other than 0
        // marks the row red.
        const bool red = rows.columns().size() > 12 && rows.at(row, 12).toInt() != 0;
        listed.push_back({cells, cells.at(0), red});
    }
    return listed;
}

void LoanRepaymentPanel::proposeEntry()
{
    // The day is the database server's, so a wrong clock on the workstation does not date the
    // document.
    fields_->date->setText(db_.serverToday().toString(Qt::ISODate));
    fields_->number->setText(common::previewNumberOrTell(prompter_, [&] { return MoneyDocumentStore(db_, session_, *spec_.kind).previewNumber(); }));
    handler_->setEditText(session_.personName);
    // The category comes first because choosing it fills the list of people.
    fields_->category->setFocus();
}

// The document as stored now, with the version its save must find.
std::optional<common::BookShown> LoanRepaymentPanel::showDocument(const QString& number)
{
    // A failed read and a number that finds no document both end as no value here, and the fields
    // are left as they were.
    const std::optional<ShownMoneyDocument> shown = common::readOr(
        [&] { return MoneyDocumentStore(db_, session_, *spec_.kind).shown(number); },
        std::optional<ShownMoneyDocument>());
    if (!shown)
        return std::nullopt;
    fields_->fill(*shown);
    handler_->setEditText(shown->maker);
    return common::BookShown{shown->document.version};
}

// Combines the screen with the entry: the field values, number and handler come from the boxes,
// the version from the entry, so a save can tell whether the stored document has changed since it
// was shown.
MoneyDocument LoanRepaymentPanel::documentOnScreen(const common::BookEntry& shown) const
{
    MoneyDocument d = fields_->read();
    d.number = platform::trimmedText(fields_->number->text());
    d.version = shown.version;
    d.handler = platform::trimmedText(handler_->currentText());
    return d;
}

void LoanRepaymentPanel::afterSave(const common::SaveOutcome& saved)
{
    // The number saved may differ from the preview, so it is put on the screen before the voucher
    // is offered. The list is reread once finishSave has returned.
    fields_->number->setText(saved.number);
    common::finishSave(prompter_, saved, {kPrintOffer, [this](const QString& number) {
                                              if (printVoucher_)
                                                  printVoucher_(*window(), number, true, printOutput_);
                                          }});
    reload();
}

void LoanRepaymentPanel::chooseCategory()
{
    const QString category = platform::trimmedText(fields_->category->currentText());
    // An emptied category cannot say whom to offer, so the user is told, and the label and the
    // list of people stay as they were.
    if (category.isEmpty()) {
        prompter_.tell(spec_.noCategory);
        fields_->category->setFocus();
        return;
    }
    fields_->showPersonLabel(category);
    // Namesakes are offered with their numbers, and the one chosen is charged by his.
    employees::offerPeople(*fields_->person, common::readOr([&] { return entry().personChoices(category); },
                                                            std::vector<employees::ChosenPerson>()));
}

void LoanRepaymentPanel::focusField(const QString& field)
{
    // The handler's box belongs to the panel and not to LoanFields, so a refusal about it is
    // caught here once fields_ has found no such field.
    if (!fields_->focus(field) && field == F::kHandler)
        handler_->setFocus();
}

// ---------------------------------------------------------------- window

LoanRepaymentWindow::LoanRepaymentWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                         LoanRepaymentLinks links, QList<int> availableTabs, int selectedTab,
                                         QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links))
{
    setObjectName(names::window::kLoanRepaymentQuery);
    setWindowTitle(QStringLiteral("借款还款管理"));
    tabs_ = new QTabWidget;
    const auto showQuery = [this] { common::showPageIfAvailable(tabs_, QueryTab); };
    panels_[0] = new LoanRepaymentPanel(loanPanelSpec(), db_, prompter_, session_, links_.pickLoanSite,
                                        links_.pickBankAccount, links_.printLoan, showQuery);
    panels_[1] = new LoanRepaymentPanel(repaymentPanelSpec(), db_, prompter_, session_,
                                        links_.pickRepaymentSite, links_.pickBankAccount, links_.printRepayment, showQuery);
    // Tabs are added in the order of LoanTab, RepaymentTab and QueryTab, since these constants
    // serve as tab positions, and the first two as indexes into panels_ as well.
    tabs_->addTab(panels_[0], QStringLiteral("借款管理"));
    tabs_->addTab(panels_[1], QStringLiteral("还款管理"));
    tabs_->addTab(buildQueryPage(), QStringLiteral("借款还款查询"));
    common::layOutBookFrame(*this, QStringLiteral("功能选择区"), QStringLiteral("bh"), QStringLiteral("借款管理"),
                    {{QStringLiteral("bh01"), QStringLiteral("借款管理")},
                     {QStringLiteral("bh02"), QStringLiteral("还款管理")},
                     {QStringLiteral("bh03"), QStringLiteral("借款还款查询")}},
                    tabs_, [this](const QString& code) {
                        // Codes count from 1 and tabs from 0, so 02 becomes tab 1. Text that is no
                        // number converts to 0, gives -1 and is ignored by the range test.
                        const int tab = code.toInt() - 1;
                        if (tab >= LoanTab && tab <= QueryTab)
                            common::showPageIfAvailable(tabs_, tab);
                    },
                    QueryTab);
    // A tab that is off is neither filled nor chosen.
    for (int tab = LoanTab; tab <= QueryTab; ++tab)
        tabs_->setTabEnabled(tab, availableTabs.contains(tab));
    // Only the two document tabs have a list to load; the query page reads its numbers and people
    // when the user enters those boxes.
    for (int tab : {LoanTab, RepaymentTab})
        if (availableTabs.contains(tab))
            panels_[size_t(tab)]->reload();
    common::showPageIfAvailable(tabs_, selectedTab);
    resize(1100, 700);
}

void LoanRepaymentWindow::setPrintOutput(const common::ReportOutput& output)
{
    // Both panels get it, as each prints its own voucher from afterSave.
    for (LoanRepaymentPanel* panel : panels_)
        panel->setPrintOutput(output);
}

QWidget* LoanRepaymentWindow::buildQueryPage()
{
    // The order fixes what each index of cmbTj_ means, from 0 for the document kind to 4 for the
    // site; refillCondition, runQuery and eventFilter rely on it.
    const char* captions[] = {"查询单据类型", "单据类别", "单据号", "借款对象：\n(借款人或还款人)", "工地名称"};
    for (int i = 0; i < 5; ++i) {
        cmbTj_[size_t(i)] = common::makeEditableCombo(QStringLiteral("CmbTj%1").arg(i));
        cmbTj_[size_t(i)]->installEventFilter(this);
    }
    // The kinds and the sites are filled once here. The three boxes between them are refilled as
    // the user enters them.
    common::replaceItems(cmbTj_[0], {kLoanKindText, kRepaymentKindText});
    common::replaceItems(cmbTj_[4], session_.scopeSites());
    QDateEdit* pickers[2] = {};
    for (int i = 0; i < 2; ++i) {
        const common::DateCondition condition = common::makeDateCondition(i, db_.serverToday());
        // Index 0 is the start and 1 the end of the period. Only the text boxes are kept, since
        // runQuery reads the dates from them and not from the pickers.
        txtTj_[size_t(i)] = condition.box;
        txtTj_[size_t(i)]->setObjectName(QStringLiteral("TxtTj%1").arg(i));
        pickers[i] = condition.picker;
    }
    auto* pickSite = common::makeButton(QStringLiteral("cmdgd2"), QStringLiteral("..."));
    connect(pickSite, &QPushButton::clicked, this, [this] {
        if (links_.pickQuerySite)
            links_.pickQuerySite(*this);
    });
    auto* run = common::makeButton(QStringLiteral("CmdTj"), QStringLiteral("统计"));
    connect(run, &QPushButton::clicked, this, [this] { runQuery(); });
    auto* clear = common::makeButton(QStringLiteral("CmdClear"), QStringLiteral("重置"));
    connect(clear, &QPushButton::clicked, this, [this] { clearQuery(); });

    auto* frame = new QGroupBox(QStringLiteral("统计查询条件"));
    frame->setObjectName(QStringLiteral("Frm"));
    auto* conditions = new QGridLayout(frame);
    // Two to a row: box 3, the person, goes to row 1, column 1.
    for (int i = 0; i < 4; ++i)
        common::putCondition(conditions, i / 2, i % 2, captions[i], cmbTj_[size_t(i)]);
    common::putCondition(conditions, 2, 0, captions[4], cmbTj_[4], pickSite);
    common::putCondition(conditions, 3, 0, "统计开始日期：", txtTj_[0], pickers[0]);
    common::putCondition(conditions, 3, 1, "统计结束日期：", txtTj_[1], pickers[1]);
    conditions->addWidget(run, 4, 4);
    conditions->addWidget(clear, 4, 5);

    loanGrid_ = common::makeListGrid(QStringLiteral("MSFMX1"), detailHeaders(QStringLiteral("借款")), kDetailWidths);
    repaymentGrid_ = common::makeListGrid(QStringLiteral("MSFMX2"), detailHeaders(QStringLiteral("还款")), kDetailWidths);
    for (QTableWidget* grid : {loanGrid_, repaymentGrid_})
        common::attachGridBehaviour(grid, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick)
                                              | common::GridBehaviour::WheelByRow);
    auto* results = new QGroupBox(QStringLiteral("借款还款统计明细"));
    results->setObjectName(QStringLiteral("Picture2"));
    auto* resultLayout = new QVBoxLayout(results);
    resultLayout->addWidget(new QLabel(QStringLiteral("借款明细")));
    resultLayout->addWidget(loanGrid_, 1);
    resultLayout->addWidget(new QLabel(
        QStringLiteral("还款明细(如果员工借款还款的(并选择借款对象作为查询条件之一）,该明细中将包含工资单中还款记录)")));
    resultLayout->addWidget(repaymentGrid_, 1);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addWidget(new QLabel(QStringLiteral("注：不选择查询条件系统将查询所有借款，还款单据")));
    layout->addWidget(results, 1);
    return page;
}

// A condition list refills when the user enters it; the category and the
// number need the document kind first.
void LoanRepaymentWindow::refillCondition(int index)
{
    const QString kind = platform::trimmedText(cmbTj_[0]->currentText());
    const bool loans = kind == kLoanKindText;
    if ((index == 1 || index == 2) && kind.isEmpty()) {
        // The old choices are removed too, so that entries of a kind no longer chosen are not
        // offered.
        common::replaceItems(cmbTj_[size_t(index)], {});
        prompter_.tell(index == 1 ? kChooseKindForCategory : kChooseKindForNumber);
        return;
    }
    QComboBox* box = cmbTj_[size_t(index)];
    LoanRepaymentQuery query(db_, session_);
    // The categories come from the kind itself without a read; text that is neither kind leaves
    // the list as it is. The number and person lists are read from the database, and a failed read
    // leaves them empty. The borrowers do not depend on the kind.
    if (index == 1 && (loans || kind == kRepaymentKindText))
        common::refillKeepingText(box, (loans ? loanKind() : repaymentKind()).person->categories);
    else if (index == 2)
        common::refillKeepingText(box, common::readOr([&] { return query.numbers(loans); }, QStringList()));
    else if (index == 3)
        common::refillKeepingText(box, common::readOr([&] { return query.borrowers(); }, QStringList()));
}

void LoanRepaymentWindow::runQuery()
{
    // The document kind in box 0 is not among the conditions: it only steers the lists, and both
    // loans and repayments are queried whatever it says. The texts go in untrimmed, as the query
    // trims them.
    LoanRepaymentConditions c;
    c.category = cmbTj_[1]->currentText();
    c.number = cmbTj_[2]->currentText();
    c.person = cmbTj_[3]->currentText();
    c.site = cmbTj_[4]->currentText();
    for (int i = 0; i < 2; ++i) {
        const QString text = platform::trimmedText(txtTj_[size_t(i)]->text());
        // A blank box leaves its date invalid, which the query takes as an open end of the period.
        if (text.isEmpty())
            continue;
        const std::optional<QDate> day = common::recognisedDate(text);
        // Dates are checked before the grids are cleared, so after a mistyped one the previous
        // result stays on the screen.
        if (!day) {
            prompter_.tell(common::ReportFrame::kDateFormatMessage);
            txtTj_[size_t(i)]->setFocus();
            return;
        }
        (i == 0 ? c.from : c.to) = *day;
    }
    // Cleared before the read, so that a failed query leaves empty grids and not figures that
    // belong to other conditions.
    clearGrids();
    LoanRepaymentResult result;
    if (!common::tryDb([&] { result = LoanRepaymentQuery(db_, session_).run(c); })) {
        prompter_.tell(common::kReadFailed);
        return;
    }
    // The documents go in before the further parts, whose numbers continue from the count of
    // documents.
    showDocuments(loanGrid_, result.loans);
    showSettledDebt(loanGrid_, result);
    showDocuments(repaymentGrid_, result.repayments);
    showDeductions(repaymentGrid_, result);
    for (QTableWidget* grid : {loanGrid_, repaymentGrid_})
        fitCaptions(grid);
}

void LoanRepaymentWindow::clearGrids()
{
    // Removes the rows with their items; the headers and the column widths stay.
    loanGrid_->setRowCount(0);
    repaymentGrid_->setRowCount(0);
}

// The lists stay; a date still shown in a picker no longer limits.
void LoanRepaymentWindow::clearQuery()
{
    for (QComboBox* box : cmbTj_) {
        // Dropping the selection alone is not relied on to remove typed text, so the text is
        // emptied as well. This covers the document kind too, so the category and number boxes ask
        // for it again.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    for (QLineEdit* box : txtTj_)
        box->clear();
    clearGrids();
}

bool LoanRepaymentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // All five boxes send their events here, but only 1 to 3 have lists to refill. The event is
    // then passed on to QDialog and not swallowed, so the box still takes the focus.
    if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event))
        for (int i = 1; i <= 3; ++i)
            if (watched == cmbTj_[size_t(i)])
                refillCondition(i);
    return QDialog::eventFilter(watched, event);
}

} // namespace finance
