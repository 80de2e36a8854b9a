/*
 * Compares a site's material budget with its actual use and shows the result in a read-only grid.
 * The boxes are gathered by conditions() and passed to BudgetExecution::compute, and the rows
 * reach the grid through ExecutionModel, which adds a totals row after them. Printing and the
 * drill-down read back from that model, so they work on the last query that succeeded, not on
 * conditions typed since, except that the drill-down takes its site from the box. Choosing a site,
 * budget or material and opening the ledger are callbacks in links_ that may be left unset, so
 * they are tested before use.
 */
#include "purchasing/budget_execution_window.h"

#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/grouped_header.h"
#include "ui/header_fields.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace purchasing {

namespace {

// Headers and widths are matched by index, 14 entries each for columns 0 to 13. A new column needs
// an entry at the same position in both, and it shifts the group spans given to setGroupedHeader.
const QStringList kHeaders = {"序号",     "类别",     "品名",     "规格",     "单位",       "预算数量", "预算单价",
                              "预算金额", "实际用量", "实际单价", "实际金额", "超预算用量", "超预算率", "超预算金额"};
const QList<int> kWidths = {800, 1000, 1500, 1200, 800, 1000, 1000, 1000, 1000, 1000, 1200, 1200, 1000, 1200};
// command() compares against these same texts, so a caption changed here but not there leaves its
// button doing nothing.
const QStringList kCommands = {"查询", "清空", "打印", "明细", "退出"};

QPushButton* pickerButton(const char* name)
{
    QPushButton* button = common::makeButton(QString::fromUtf8(name), QStringLiteral("…"));
    // The width follows the font, three times the advance of "…", so the button stays narrow but
    // still fits its text when the font grows.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3);
    return button;
}

} // namespace

// The last result as the grid shows it: its rows and the totals row after
// them. A cell becomes text only when it is drawn, so a long result fills
// the grid at once instead of building an item per cell.
class ExecutionModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<ExecutionRow> rows)
    {
        // Rows, totals and flag change between the begin and end calls so that attached views drop
        // their old indexes and read one consistent state. The totals are taken from rows_ because
        // the parameter has been moved from by then.
        beginResetModel();
        rows_ = std::move(rows);
        totals_ = totalsCells(rows_);
        shown_ = true;
        endResetModel();
    }
    void clear()
    {
        beginResetModel();
        rows_.clear();
        totals_.clear();
        shown_ = false;
        endResetModel();
    }
    const std::vector<ExecutionRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The extra row is the totals row. Three result rows give 4, a query without matches gives
        // 1, and a grid with no query gives 0. A valid parent gives 0 because table cells have no
        // children.
        return parent.isValid() || !shown_ ? 0 : int(rows_.size()) + 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kExecutionColumns; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const size_t row = size_t(index.row());
        // The index just past the last result row is the totals row. This test has to come before
        // rows_.at(row), which would throw for that index.
        if (row == rows_.size())
            return totals_.value(index.column());
        return executionCell(index.row() + 1, rows_.at(row), index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return kHeaders.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    std::vector<ExecutionRow> rows_;
    QStringList totals_;
    // Separates a query that found nothing from no query at all; rows_ is empty in both cases.
    bool shown_ = false;
};

BudgetExecutionWindow::BudgetExecutionWindow(platform::Db& db, platform::Prompter& prompter,
                                             const common::Session& session, BudgetExecutionLinks links,
                                             QWidget* parent, common::PrinterProbe printerProbe)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , execution_(db, session)
{
    setObjectName(kName);
    setWindowTitle(kName);
    resize(1100, 700);
    // The index fixes what a box holds, as conditions() reads it: 0 site, 1 class, 2 sub-class, 3
    // material name, 4 budget number. The event filter is what refills the lists of 0, 2 and 3 on
    // entry.
    for (int i = 0; i < 5; ++i) {
        combos_[i] = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        combos_[i]->setEditable(true);
        combos_[i]->installEventFilter(this);
    }
    // This list is fixed and filled once; eventFilter has no branch for it.
    combos_[1]->addItems({kBulk, kSundry});
    for (int i = 0; i < 2; ++i) {
        dates_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i + 1));
        pickers_[i] = common::makeDatePicker(QStringLiteral("DTP%1").arg(i + 1), dates_[i]);
        dates_[i]->hide();   // the condition as the query reads it, behind its picker
        // conditions() reads the hidden text and not the picker, so a picker still showing today's
        // date after a reset sets no limit on the query.
        connect(pickers_[i], &QDateEdit::dateChanged, this,
                [this, i](const QDate& day) { dates_[i]->setText(day.toString(Qt::ISODate)); });
    }
    auto* siteButton = pickerButton("cmdgd");
    auto* budgetButton = pickerButton("CmdGys");
    auto* materialButton = pickerButton("CmdLoad");
    connect(siteButton, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this);
        else
            prompter_.tell(app::WindowRegistry::kNotAvailable);
    });
    connect(budgetButton, &QPushButton::clicked, this, &BudgetExecutionWindow::pickBudget);
    connect(materialButton, &QPushButton::clicked, this, [this] {
        if (links_.pickMaterial)
            links_.pickMaterial(*this, platform::trimmedText(combos_[1]->currentText()),
                                platform::trimmedText(combos_[2]->currentText()));
        else
            prompter_.tell(app::WindowRegistry::kNotAvailable);
    });

    auto* conditions = new QGridLayout;
    const auto place = [&](int row, int column, const char* caption, QWidget* field, QWidget* button = nullptr) {
        // A logical column takes three grid columns for caption, field and button. The field of
        // logical column 2 lands in grid column 2 * 3 + 1 = 7, and the stretch below goes to 1, 4
        // and 7 so that the fields take the spare width.
        conditions->addWidget(new QLabel(QString::fromUtf8(caption)), row, column * 3);
        conditions->addWidget(field, row, column * 3 + 1);
        if (button)
            conditions->addWidget(button, row, column * 3 + 2);
    };
    place(0, 0, "工地名称", combos_[0], siteButton);
    place(0, 1, "预算编号", combos_[4], budgetButton);
    place(0, 2, "大类", combos_[1]);
    place(1, 0, "二级类别", combos_[2]);
    place(1, 1, "材料名称", combos_[3], materialButton);
    // The hidden date text takes the button cell, which gives it an owner in the window. Having
    // been hidden explicitly, it stays hidden when the window is shown.
    place(2, 0, "开始日期：", pickers_[0], dates_[0]);
    place(2, 1, "结束日期：", pickers_[1], dates_[1]);
    for (int column = 0; column < 3; ++column)
        conditions->setColumnStretch(column * 3 + 1, 1);
    auto* note = new QLabel(QStringLiteral("注意：1、实际用量汇总中包含：直进直出材料+出库-退库"));
    note->setObjectName(QStringLiteral("Label2"));

    model_ = new ExecutionModel(this);
    grid_ = new QTableView;
    grid_->setObjectName(QStringLiteral("MSF"));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    // Integer division turns the listed widths into pixels: 1500 becomes 100 and 800 becomes 53.
    for (int c = 0; c < kWidths.size(); ++c)
        grid_->setColumnWidth(c, kWidths.at(c) / 15);
    // An entry is first column, span and caption: columns 5 to 7, 8 to 10 and 11 to 13. The
    // numbers must follow the order of kHeaders.
    common::setGroupedHeader(grid_, {{5, 3, QStringLiteral("预算")}, {8, 3, QStringLiteral("实际")},
                                     {11, 3, QStringLiteral("超预算")}});
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this] { drillDown(); });
    wait_ = common::makeButton(QStringLiteral("Cmd"), QStringLiteral("       系统正在查询汇总数据，请稍后。。。。。。。。。"));
    wait_->hide();

    auto* toolbar = common::makeToolbar(QStringLiteral("Toolbar1"), kCommands,
                                        [this](const QString& caption) { command(caption); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addLayout(conditions);
    layout->addWidget(note);
    layout->addWidget(wait_);
    layout->addWidget(grid_, 1);
    // Comes last because the reset uses the combo boxes, pickers and model_, which have to exist
    // by then.
    resetWindow();
}

void BudgetExecutionWindow::command(const QString& caption)
{
    if (caption == QStringLiteral("查询"))
        runQuery();
    else if (caption == QStringLiteral("清空"))
        resetWindow();
    else if (caption == QStringLiteral("打印"))
        print();
    else if (caption == QStringLiteral("明细"))
        drillDown();
    else if (caption == QStringLiteral("退出"))
        reject();
}

void BudgetExecutionWindow::resetWindow()
{
    for (QComboBox* combo : combos_)
        combo->setCurrentText(QString());
    for (int i = 0; i < 2; ++i) {
        // With the picker's signals blocked, setting today's date does not run the dateChanged
        // handler, so the date text is left empty and means "no limit".
        const QSignalBlocker block(pickers_[i]);
        pickers_[i]->setDate(QDate::currentDate());
        dates_[i]->clear();
    }
    model_->clear();
}

int BudgetExecutionWindow::resultRows() const
{
    return int(model_->rows().size());
}

// The lists are read when their box is entered, so what changed elsewhere
// shows; the text typed or picked stays.
bool BudgetExecutionWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn)
        return QDialog::eventFilter(watched, event);
    // The cast is valid because the event type was checked above. Returning to the window or
    // closing a popup is not an entry by the user; without this test, closing a drop-down would
    // read its list again, and reactivating the window could repeat the class prompt.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return QDialog::eventFilter(watched, event);
    const QString category = platform::trimmedText(combos_[1]->currentText());
    const auto refill = [](QComboBox* combo, const QStringList& items) {
        // The text is kept and put back because replacing the items can change what the box shows.
        const QString text = combo->currentText();
        common::replaceItems(combo, items);
        combo->setCurrentText(text);
    };
    if (watched == combos_[0]) {
        refill(combos_[0], execution_.sites());
    } else if (watched == combos_[2]) {
        // The sub-class list depends on the class, so without one the focus goes to the class box.
        // Returning true keeps the event from the sub-class box. The material list below has no
        // such condition and is read with an empty class too.
        if (category.isEmpty()) {
            prompter_.tell(kChooseClass);
            combos_[1]->setFocus(Qt::OtherFocusReason);
            return true;
        }
        refill(combos_[2], execution_.subclasses(category));
    } else if (watched == combos_[3]) {
        refill(combos_[3], execution_.materialNames(category, combos_[2]->currentText()));
    }
    return QDialog::eventFilter(watched, event);
}

ExecutionConditions BudgetExecutionWindow::conditions() const
{
    ExecutionConditions c;
    c.site = platform::trimmedText(combos_[0]->currentText());
    c.category = platform::trimmedText(combos_[1]->currentText());
    c.subclass = platform::trimmedText(combos_[2]->currentText());
    c.name = platform::trimmedText(combos_[3]->currentText());
    c.budgetNumber = platform::trimmedText(combos_[4]->currentText());
    for (int i = 0; i < 2; ++i) {
        const QDate day = common::dateFromText(platform::trimmedText(dates_[i]->text()));
        // A text that gives no valid date leaves that limit at its default instead of stopping the
        // query.
        if (day.isValid())
            (i == 0 ? c.start : c.end) = day;
    }
    return c;
}

void BudgetExecutionWindow::runQuery()
{
    const ExecutionConditions c = conditions();
    // The site is the one condition that must be given; the others may stay empty.
    if (c.site.isEmpty()) {
        prompter_.tell(kSiteRequired);
        return;
    }
    wait_->show();
    std::vector<ExecutionRow> rows;
    // The result reaches the grid only whole; the print writes it out.
    const bool ok = common::tryDb([&] { rows = execution_.compute(c); });
    wait_->hide();
    // The rows were collected in a local vector, so after a failure the grid still shows the
    // previous result.
    if (!ok) {
        common::tellReadFailure(prompter_, db_, kFailed);
        return;
    }
    model_->setRows(std::move(rows));
}

void BudgetExecutionWindow::print()
{
    // The totals row is not counted, so a query without matches stops here although the grid shows
    // one row.
    if (resultRows() == 0) {
        prompter_.tell(kNothingToPrint);
        return;
    }
    // The report reads the work table; it is written here, from the rows the
    // grid shows, so a query the user does not print writes nothing.
    if (!common::tryDb([&] { execution_.writeWorkTable(model_->rows()); })) {
        common::tellReadFailure(prompter_, db_, kFailed);
        return;
    }
    common::PrintRequest request;
    // The report is pointed at the session's work table, so the write above has to succeed before
    // this request is made.
    request.workTable = session_.userTempTable();
    request.reportFile = kBudgetExecutionReport;
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

void BudgetExecutionWindow::drillDown()
{
    if (!links_.showLedger) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // The row is -1 when no cell is current, and equals resultRows() on the totals row. In both
    // cases cell() gives empty texts and the ledger is still opened, with just the site filled in.
    const int row = grid_->currentIndex().row();
    const auto cell = [&](int column) {
        return row >= 0 && row < resultRows() ? model_->index(row, column).data().toString() : QString();
    };
    // Columns 1, 2 and 3 are 类别, 品名 and 规格 in kHeaders. The site is the box's text at this moment.
    links_.showLedger(*this, cell(1), cell(2), cell(3), platform::trimmedText(combos_[0]->currentText()));
}

void BudgetExecutionWindow::pickBudget()
{
    const QString site = platform::trimmedText(combos_[0]->currentText());
    // A budget is picked within a site. After offering the site choice the method returns, so the
    // user presses the budget button again once a site is set.
    if (site.isEmpty()) {
        prompter_.tell(kChooseSite);
        if (links_.pickSite)
            links_.pickSite(*this);
        return;
    }
    if (!links_.pickBudget) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // When the picker returns no value, the budget number box is emptied rather than left as it
    // was.
    combos_[4]->setCurrentText(links_.pickBudget(*this, site).value_or(QString()));
}

} // namespace purchasing
