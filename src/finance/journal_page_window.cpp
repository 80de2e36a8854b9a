/*
 * Drives three linked tables in which a selected month fills the days and a selected day fills the
 * movements. 统计 checks the conditions, reads the months through Journal and selects the first
 * month and first day itself, so one press can fill all three. Each row keeps its kind, starting
 * balance and book position as data on its first cell, and selection and printing rely on that
 * data, not on screen position. Printing copies the rows already shown into a work table and hands
 * its name to the window's print callback.
 */
#include "finance/journal_page_window.h"

#include "finance/ledger_years.h"

#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "ui/entry_layout.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/grid_helper.h"
#include "ui/wait_cursor.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace finance {

namespace {

// The movement print table keeps 单据编号 as wide as the ledger does, so
// any document's key (a bank movement's carries a suffix) fits.
constexpr int kLedgerDocumentWidth = 50;

const QStringList kMonthHeader{QStringLiteral("序号"), QStringLiteral("月份"), QStringLiteral("借方金额"),
                               QStringLiteral("贷方金额"), QStringLiteral("余额")};
// selectDay reads the date from column 1 and the day print takes columns by position, so a column
// moved here must move there too.
const QStringList kDayHeader{QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("借方金额"),
                             QStringLiteral("贷方金额"), QStringLiteral("余额")};
const QStringList kMovementHeader{QStringLiteral("序号"), QStringLiteral("摘要"), QStringLiteral("借方金额"),
                                  QStringLiteral("贷方金额"), QStringLiteral("余额"), QStringLiteral("单据号码")};

QString plain(double value)
{
    return common::plainNumber(value);
}

// Two decimals and no thousands separator: 1234.5 becomes 1234.50.
QString cents(double value)
{
    return common::formatNumber(value, QStringLiteral("###0.00"));
}

// What a row is and what it starts from travel with the row (on its first
// cell), so a header sort changes neither: a month's days start from the
// balance of the month before it in the book, not from the row above it on
// screen, and the print takes the book's lines in the book's order.
enum class RowKind { Opening, Line, Totals };
constexpr int kKindRole = Qt::UserRole;
constexpr int kBeforeRole = Qt::UserRole + 1;   // the balance the row starts from
constexpr int kOrderRole = Qt::UserRole + 2;    // its place in the book

// Rows must be appended in book order to an emptied table, because the row index at this moment
// becomes the book position. `before` matters only for Line rows that open a further table, so
// opening, totals and movement rows leave it at 0.
void appendRow(QTableWidget* grid, const QStringList& cells, RowKind kind, double before = 0)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells.at(column));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, column, item);
    }
    QTableWidgetItem* first = grid->item(row, 0);
    first->setData(kKindRole, int(kind));
    first->setData(kBeforeRole, before);
    first->setData(kOrderRole, row);
}

// QTableWidget::item gives null for a row out of range, so a stale or negative index simply counts
// as no line.
bool isLine(const QTableWidget* grid, int row)
{
    const QTableWidgetItem* item = grid->item(row, 0);
    return item && item->data(kKindRole).toInt() == int(RowKind::Line);
}

// Does not check for a missing cell, so call it only for a row that isLine has accepted.
double balanceBefore(const QTableWidget* grid, int row)
{
    return grid->item(row, 0)->data(kBeforeRole).toDouble();
}

// The book's lines of a table in the book's order, however it is sorted.
std::vector<int> linesInBookOrder(const QTableWidget* grid)
{
    // Pairs of book position and screen row: sorting by the first gives the second in book order.
    // Three days shown newest first carry positions 2, 1, 0 on rows 0, 1, 2, and the result is
    // rows 2, 1, 0.
    std::vector<std::pair<int, int>> lines;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (isLine(grid, row))
            lines.push_back({grid->item(row, 0)->data(kOrderRole).toInt(), row});
    std::sort(lines.begin(), lines.end());
    std::vector<int> rows;
    for (const auto& line : lines)
        rows.push_back(line.second);
    return rows;
}

QString cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Removes the rows and their stored data but keeps the header, which clear() would drop.
void clearRows(QTableWidget* grid)
{
    grid->setRowCount(0);
}

QTableWidget* journalGrid(const QString& name, const QStringList& header, const QList<int>& widths)
{
    QTableWidget* grid = common::makeListGrid(name, header, widths);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

// The group box is created without a parent; the layout it is added to gives it one.
QWidget* captioned(const QString& caption, QWidget* grid, QPushButton* print = nullptr)
{
    auto* box = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(box);
    if (print) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(print);
        layout->addLayout(row);
    }
    layout->addWidget(grid);
    return box;
}

} // namespace

// The database, prompter and session are kept as references and must outlive the page.
// `subjectRow` becomes a child of the conditions box once it is placed in the grid.
JournalPage::JournalPage(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         JournalPageSetup setup, QWidget* subjectRow, QWidget* parent)
    : QWidget(parent), db_(db), prompter_(prompter), session_(session), setup_(std::move(setup))
{
    QStringList monthNumbers;
    for (int m = 1; m <= 12; ++m)
        monthNumbers << QString::number(m);
    year_ = common::makeComboBox(QStringLiteral("CmbTj0"));
    // Needs year_ to exist already, since it reads the text typed in the box before replacing the
    // list.
    refillYears();
    common::refillOnEntry(year_, [this] { return common::readOr([&] { return ledgerYears(db_); }, QStringList()); });
    month_ = common::makeComboBox(QStringLiteral("CmbTj1"), monthNumbers);
    auto* run = common::makeButton(QStringLiteral("CmdTj"), QStringLiteral("统计"));
    auto* clear = common::makeButton(QStringLiteral("CmdClear"), QStringLiteral("重置"));
    connect(run, &QPushButton::clicked, this, &JournalPage::runStatistics);
    connect(clear, &QPushButton::clicked, this, &JournalPage::reset);

    auto* conditions = new QGroupBox(QStringLiteral("统计条件"));
    auto* grid = new QGridLayout(conditions);
    grid->addWidget(subjectRow, 0, 0, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("年份：")), 1, 0);
    grid->addWidget(year_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("月份：")), 1, 2);
    grid->addWidget(month_, 1, 3);
    grid->addWidget(run, 1, 4);
    grid->addWidget(clear, 1, 5);

    months_ = journalGrid(QStringLiteral("MSFMX1"), kMonthHeader, {1000, 1500, 2000, 2000, 2000});
    days_ = journalGrid(QStringLiteral("MSFMX2"), kDayHeader, {1000, 2000, 2000, 2000, 2000});
    movements_ = journalGrid(QStringLiteral("MSFMX3"), kMovementHeader, {800, 2500, 2000, 2000, 2000, 2000});
    // The tables may be re-sorted from here on, which is why no later step may take a row's index
    // for its place in the book.
    if (setup_.sortsByHeader)
        for (QTableWidget* table : {months_, days_, movements_})
            common::attachGridBehaviour(table, common::GridBehaviour::SortOnHeaderClick);
    auto* printDays = common::makeButton(QStringLiteral("CmdPrint0"), QStringLiteral("打印"));
    auto* printMovements = common::makeButton(QStringLiteral("CmdPrint1"), QStringLiteral("打印"));
    connect(printDays, &QPushButton::clicked, this, &JournalPage::printDays);
    connect(printMovements, &QPushButton::clicked, this, &JournalPage::printMovements);
    // Two signals for each table: currentCellChanged covers the keyboard, and cellClicked covers a
    // click on the cell that is already current, which changes nothing and so raises no first
    // signal. When both fire, the second run clears and refills the table, so rows are not
    // doubled. A current row of -1, sent when a table is emptied, is turned away by the handlers.
    connect(months_, &QTableWidget::currentCellChanged, this, [this](int row) { selectMonth(row); });
    connect(months_, &QTableWidget::cellClicked, this, [this](int row) { selectMonth(row); });
    connect(days_, &QTableWidget::currentCellChanged, this, [this](int row) { selectDay(row); });
    connect(days_, &QTableWidget::cellClicked, this, [this](int row) { selectDay(row); });

    auto* tables = new QHBoxLayout;
    tables->addWidget(captioned(QStringLiteral("月统计明细"), months_));
    tables->addWidget(captioned(QStringLiteral("日统计明细"), days_, printDays));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addLayout(tables);
    layout->addWidget(captioned(QStringLiteral("日流水明细"), movements_, printMovements));
}

// The years the ledger holds, read again whenever the box is entered: rows
// posted since the page opened bring their year along.
void JournalPage::refillYears()
{
    // Replacing the items would disturb what the user has typed, so the text is put back
    // afterwards. When the read fails, both the list and the text stay as they are.
    const QString typed = year_->currentText();
    QStringList years;
    if (!common::tryDb([&] { years = ledgerYears(db_); }))
        return;
    common::replaceItems(year_, years);
    year_->setEditText(typed);
}


// setup_.subject is called without a check, unlike the focus, clear and print callbacks, so the
// window must supply it.
Book JournalPage::book() const
{
    return {setup_.kind, platform::trimmedText(setup_.subject())};
}

// The year, month and subject are checked in that order, and the first one that fails is reported.
// The tables are not touched until all three pass, so a refused run leaves the previous result on
// screen.
void JournalPage::runStatistics()
{
    const std::optional<int> year = journalYear(year_->currentText());
    if (!year) {
        prompter_.tell(kNoYear);
        year_->setFocus();
        return;
    }
    const QString monthText = platform::trimmedText(month_->currentText());
    // toInt gives 0 for text that is no number, so "abc" fails the same range check as 13. An
    // empty month is allowed and asks for the whole year.
    const int monthNumber = monthText.toInt();
    if (!monthText.isEmpty() && (monthNumber < 1 || monthNumber > 12)) {
        prompter_.tell(kNoMonth);
        month_->setFocus();
        return;
    }
    if (common::isBlank(setup_.subject())) {
        prompter_.tell(setup_.noSubjectMessage);
        if (setup_.focusSubject)
            setup_.focusSubject();
        return;
    }
    // Emptied before the read, so a failed read cannot leave old figures standing under new
    // conditions.
    for (QTableWidget* grid : {months_, days_, movements_})
        clearRows(grid);
    const std::optional<int> month = monthText.isEmpty() ? std::nullopt : std::optional<int>(monthNumber);
    // The optional tells a failed read from a table without months: the first stops here, the
    // second still shows its opening balance.
    const std::optional<MonthTable> table = common::readOr(
        [&] {
            const common::WaitCursor waiting;
            return std::optional<MonthTable>(Journal(db_).monthTable(book(), *year, month));
        },
        std::optional<MonthTable>());
    if (!table)
        return;
    fillMonthTable(*table, *year, month.has_value());
    // Row 0 is the opening balance, so fewer than two rows means there is no month to select.
    if (months_->rowCount() < 2)
        return;
    // Called directly, because the fill runs with signals blocked and does not select anything.
    // Row 0 of the days can be the totals row, which selectDay ignores.
    selectMonth(1);
    if (days_->rowCount() > 0)
        selectDay(0);
}

// Chains the months through `before`: with an opening of 1000 and a January balance of 1150,
// January's row carries 1000 and February's carries 1150.
void JournalPage::fillMonthTable(const MonthTable& table, int year, bool singleMonth)
{
    // Inserting rows must not set off selectMonth while the table is half filled.
    const QSignalBlocker quiet(months_);
    appendRow(months_, {kOpeningRow, {}, {}, {}, plain(table.opening)}, RowKind::Opening);
    // The balance is read back from its displayed text, so the days start from the same figure the
    // user sees; text that is no number counts as 0.
    double before = common::typedNumber(plain(table.opening)).value_or(0);
    for (const JournalLine& line : table.months) {
        // A single month shows its balance with two decimals, a whole year shows balances in plain
        // form.
        const QString balance = singleMonth ? cents(line.balance) : plain(line.balance);
        appendRow(months_, {QString::number(line.number), QStringLiteral("%1-%2").arg(year).arg(line.month),
                            plain(line.moneyIn), plain(line.moneyOut), balance},
                  RowKind::Line, before);
        // The next month starts from this one's balance as shown.
        before = common::typedNumber(balance).value_or(0);
    }
}

// A month row's text is "2024-3": its days start from the row above it.
void JournalPage::selectMonth(int row)
{
    // The opening row is no Line, so clicking it leaves the days as they are.
    if (row < 0 || !isLine(months_, row) || cell(months_, row, 1).isEmpty())
        return;
    const QString text = cell(months_, row, 1);
    // "2024-3" splits at the hyphen into 2024 and 3 and becomes 1 March 2024, from which
    // monthPeriod takes the month.
    const QDate first(text.section(u'-', 0, 0).toInt(), text.section(u'-', 1, 1).toInt(), 1);
    if (!first.isValid())
        return;
    selectionText_ = text;
    // A failed read yields an empty DayTable, so the days are then emptied and not left showing
    // another month.
    const DayTable table = common::readOr(
        [&] { return Journal(db_).dayTable(book(), monthPeriod(first), balanceBefore(months_, row)); }, DayTable());
    const QSignalBlocker quiet(days_);
    clearRows(days_);
    // The first day takes the month's own starting balance; each later one takes the balance shown
    // for the day before, as in fillMonthTable.
    double before = balanceBefore(months_, row);
    for (const JournalLine& line : table.days) {
        appendRow(days_, {QString::number(line.number), line.day.toString(QStringLiteral("yyyy-MM-dd")),
                          plain(line.moneyIn), plain(line.moneyOut), plain(line.balance)},
                  RowKind::Line, before);
        before = common::typedNumber(plain(line.balance)).value_or(0);
    }
    // The Totals kind keeps this row from being selected as a day or copied to the print table.
    // Only a bank book shows its outgoing total with two decimals here.
    if (table.hasTotals)
        appendRow(days_, {kTotals, {}, plain(table.totalIn),
                          setup_.kind == BookKind::Bank ? cents(table.totalOut) : plain(table.totalOut), {}},
                  RowKind::Totals);
}

// The first day starts from the month before, every later day from the day
// above it.
void JournalPage::selectDay(int row)
{
    if (row < 0 || row >= days_->rowCount() || !isLine(days_, row))
        return;
    const QString text = cell(days_, row, 1);
    // Replaces the month's text that selectMonth stored.
    selectionText_ = text;
    const QSignalBlocker quiet(movements_);
    clearRows(movements_);
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return;
    // Taken from the row's own data, so the movements run on from the right balance even when the
    // days are sorted differently on screen.
    const double before = balanceBefore(days_, row);
    const MovementTable table =
        common::readOr([&] { return Journal(db_).movements(book(), day, before); }, MovementTable());
    // The table is already cleared and gets no totals row, so printMovements finds it empty and
    // refuses.
    if (table.movements.empty())
        return;
    for (const JournalLine& line : table.movements)
        appendRow(movements_, {QString::number(line.number), line.memo, plain(line.moneyIn), plain(line.moneyOut),
                               plain(line.balance), line.document},
                  RowKind::Line);
    appendRow(movements_, {kTotals, {}, plain(table.totalIn), cents(table.totalOut), {}, {}}, RowKind::Totals);
}

void JournalPage::reset()
{
    // Index -1 alone does not remove typed text when no item was selected to begin with, so the
    // edit text is emptied as well.
    year_->setCurrentIndex(-1);
    month_->setCurrentIndex(-1);
    year_->setEditText(QString());
    month_->setEditText(QString());
    if (setup_.clearSubject)
        setup_.clearSubject();
    for (QTableWidget* grid : {months_, days_, movements_})
        clearRows(grid);
}

namespace {

using common::WorkColumn;
using common::WorkColumnType;

// The book's lines a table shows, its totals row left out, in the book's
// order whatever header sorted the table.
void fillPrintTable(platform::Db& db, const QString& name, const QTableWidget* grid, const QList<WorkColumn>& columns)
{
    common::WorkTable table(db, name);
    table.createWithColumns(columns);
    std::vector<QVariantList> rows;
    for (const int row : linesInBookOrder(grid)) {
        QVariantList values;
        for (int column = 0; column < columns.size(); ++column) {
            const QString text = cell(grid, row, column);
            switch (columns.at(column).type) {
            // Cells are text and are converted by the work column's type: a number that cannot be
            // read is stored as 0, an unreadable date as an invalid QDate.
            case WorkColumnType::Integer: values << platform::trimmedText(text).toInt(); break;
            case WorkColumnType::Double: values << common::typedNumber(text).value_or(0); break;
            case WorkColumnType::Date: values << QDate::fromString(text, QStringLiteral("yyyy-MM-dd")); break;
            default: values << platform::trimmedText(text); break;
            }
        }
        rows.push_back(values);
    }
    table.insertRows(columns, rows);
}

} // namespace

void JournalPage::printDays()
{
    // Looks at the table on screen, not the database: what was last selected is what gets printed.
    if (days_->rowCount() == 0) {
        prompter_.tell(kNothingToPrint);
        return;
    }
    const QString name = session_.userTempTable();
    const bool built = common::tryDb([&] {
        fillPrintTable(db_, name, days_,
                   {{QStringLiteral("序号"), WorkColumnType::Integer}, {QStringLiteral("日期"), WorkColumnType::Date},
                    {QStringLiteral("借方金额"), WorkColumnType::Double}, {QStringLiteral("贷方金额"), WorkColumnType::Double},
                    {QStringLiteral("余额"), WorkColumnType::Double}});
    });
    // Reported and stopped here, so the template is not run over a missing or half-filled work
    // table.
    if (!built) {
        common::tellReadFailure(prompter_, db_, common::kPrintDataError);
        return;
    }
    if (setup_.print)
        setup_.print(name, setup_.dayTemplate,
                     {{QStringLiteral("CreatePerson"), session_.personName},
                      {QStringLiteral("TjRq"), QStringLiteral("统计日期：") + selectionText_}});
}

void JournalPage::printMovements()
{
    if (movements_->rowCount() == 0) {
        prompter_.tell(kNothingToPrint);
        return;
    }
    const QString name = session_.userTempTable();
    const bool built = common::tryDb([&] {
        // The last column is 单据编号 in the work table but 单据号码 on screen; the match is by position.
        // The text widths bound what a memo and a document key may hold.
        fillPrintTable(db_, name, movements_,
                   {{QStringLiteral("序号"), WorkColumnType::Integer}, {QStringLiteral("摘要"), WorkColumnType::Text, 200},
                    {QStringLiteral("借方金额"), WorkColumnType::Double}, {QStringLiteral("贷方金额"), WorkColumnType::Double},
                    {QStringLiteral("余额"), WorkColumnType::Double},
                    {QStringLiteral("单据编号"), WorkColumnType::Text, kLedgerDocumentWidth}});
    });
    if (!built) {
        common::tellReadFailure(prompter_, db_, common::kPrintDataError);
        return;
    }
    if (setup_.print)
        setup_.print(name, setup_.movementTemplate,
                     {{QStringLiteral("CreatePerson"), session_.personName},
                      {QStringLiteral("TjRq"), QStringLiteral("统计日期：") + selectionText_}});
}

} // namespace finance
