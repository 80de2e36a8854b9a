/*
 * Lets the user choose a unit type, name, site and contract, fetches the matching ledger from
 * CounterpartStore and lays it into one grid, which can be exported or, for suppliers, printed.
 * Entering the name or contract field refills its list from the field it depends on, so the type
 * comes before the name and the name before the contract. query() checks the entries, then
 * RunCounterpartQuery() fetches a LedgerOutcome and layLedger() draws it. Printing reads the
 * store's work table and not the grid, so payablesPrintable_ carries from the query to the print
 * whether that table was written.
 */
#include "contracts/counterpart_window.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/read_or.h"
#include "common/session.h"
#include "contracts/counterpart_store.h"
#include "platform/prompter.h"
#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "ui/wait_cursor.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace contracts {

namespace {

// The values index fields_, number the CmbTj object names and give each entry its place in the
// form row, so the order here, in the captions and in build() has to agree.
enum Field { kType = 0, kName = 1, kSite = 2, kContract = 3 };

const QColor kColumnTitleShade(0xC0, 0xC0, 0xC0);

// The first character of a title is its alignment mark: ^ centres and > sets right. Anything else,
// a < or an empty title included, sets left.
Qt::Alignment alignmentOf(const QString& title)
{
    if (title.startsWith(u'^'))
        return Qt::AlignCenter;
    if (title.startsWith(u'>'))
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The empty test comes first because at(0) needs a character to read. One mark is taken off and no
// more: "^A" becomes "A", and "^^A" becomes "^A".
QString withoutMark(const QString& title)
{
    return !title.isEmpty() && QStringLiteral("^<>").contains(title.at(0)) ? title.mid(1) : title;
}

// The grid laid out afresh: the fixed row's titles and the columns'
// alignment from the format, the widths, then every row; column-title rows
// shaded grey across the grid.
void layLedger(QTableWidget* grid, const LedgerGrid& ledger)
{
    // The old items and headers go before the new size is set, so a ledger with fewer rows or
    // columns than the last keeps none of its cells.
    grid->clear();
    grid->setRowCount(0);
    // The widths decide how many columns there are. With three widths and two titles in the
    // format, value(2) gives an empty title and the third column is left-aligned without a
    // heading; titles beyond the widths are not used.
    const int columns = int(ledger.widths.size());
    grid->setColumnCount(columns);
    const QStringList titles = ledger.format.split(u'|');
    QList<Qt::Alignment> alignments;
    QStringList headers;
    for (int c = 0; c < columns; ++c) {
        const QString title = titles.value(c);
        alignments << alignmentOf(title);
        headers << withoutMark(title);
        // Integer division: a ledger width of 900 makes a column 60 pixels wide, and 910 also
        // gives 60.
        grid->setColumnWidth(c, ledger.widths.at(c) / 15);
    }
    grid->setHorizontalHeaderLabels(headers);
    grid->setRowCount(int(ledger.rows.size()));
    for (int r = 0; r < int(ledger.rows.size()); ++r) {
        const LedgerRow& row = ledger.rows.at(size_t(r));
        for (int c = 0; c < columns; ++c) {
            // A row with fewer cells than the grid has columns is filled up with empty texts, so
            // every position holds an item that can carry alignment and shading. The grid owns the
            // item once setItem has taken it.
            auto* item = new QTableWidgetItem(row.cells.value(c));
            item->setTextAlignment(alignments.at(c));
            if (row.kind == LedgerRowKind::ColumnTitles)
                item->setBackground(kColumnTitleShade);
            grid->setItem(r, c, item);
        }
    }
}

} // namespace

// The database, prompter and session are kept as references and must outlive the window. The store
// is built on the same database and session.
CounterpartWindow::CounterpartWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                     CounterpartWindowLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(std::make_unique<CounterpartStore>(db, session))
{
    setObjectName(names::window::kCounterpartAccounts);
    setWindowTitle(QStringLiteral("单位往来综合查询"));
    build();
    resize(1000, 640);
    common::keepCentredOnScreen(*this);
    common::installEnterWalk(this);
}

// Defined here and not in the header, where CounterpartStore is only declared: unique_ptr needs
// the complete type to delete it.
CounterpartWindow::~CounterpartWindow() = default;

void CounterpartWindow::build()
{
    // The toolbar hands back the caption of the button pressed, and command() compares it as text,
    // so a caption changed here has to change there too.
    auto* toolbar = common::makeToolbar(QStringLiteral("Toolbar1"), {QStringLiteral("退出"), QStringLiteral("导出")},
                                        [this](const QString& caption) { command(caption); });
    status_ = common::makeButton(QStringLiteral("Cmddd"),
                                 QStringLiteral("       系统正在查询数据，请稍后。。。。。。。。。"));
    status_->setFlat(true);
    status_->hide();
    auto* entries = new QGridLayout;
    const char* const captions[] = {"单位类型", "单位名称", "工地名称", "合同编号"};
    // Each entry takes three grid columns: label, combo box and a spare one. The site is entry 2,
    // so its label stands in column 6, its box in 7 and the picker button in 8.
    for (int i = 0; i < 4; ++i) {
        fields_[i] = common::makeComboBox(QStringLiteral("CmbTj%1").arg(i));
        fields_[i]->setMinimumWidth(180);
        // Lets eventFilter() see the focus arriving, which is what refills the name and contract
        // lists.
        fields_[i]->installEventFilter(this);
        auto* label = new QLabel(QString::fromUtf8(captions[i]));
        entries->addWidget(label, 0, i * 3);
        entries->addWidget(fields_[i], 0, i * 3 + 1);
        if (i == kContract) {
            contractLabel_ = label;
            contractLabel_->setObjectName(QStringLiteral("Labht"));
        }
    }
    fields_[kType]->addItems({kUnitSubcontractor, kUnitSupplier, kUnitEmployee});
    // Adding items to an empty combo box selects the first one. This undoes that, so no type
    // counts as chosen until the user picks one.
    fields_[kType]->setCurrentIndex(-1);
    // The activated signal comes from the user's choice alone; setting the index or text in code
    // does not send it and so does not run typeChosen().
    connect(fields_[kType], &QComboBox::activated, this,
            [this](int index) { typeChosen(fields_[kType]->itemText(index)); });
    // The picker is the only way to set a site, 重置 the only way to clear it.
    fields_[kSite]->setEnabled(false);
    auto* pickSite = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    pickSite->setMaximumWidth(28);
    // The link is optional. Without it the button answers with a message, since calling an empty
    // std::function would throw.
    connect(pickSite, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this);
        else
            prompter_.tell(common::kNotAvailable);
    });
    entries->addWidget(pickSite, 0, kSite * 3 + 2);
    // The contract entry keeps its place while hidden: showing it for a
    // sub-contractor neither grows the window nor moves the field the
    // user's next click aims at.
    for (QWidget* widget : std::initializer_list<QWidget*>{fields_[kContract], contractLabel_}) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
        widget->hide();
    }

    auto* buttons = new QHBoxLayout;
    const char* const commands[] = {"查询", "重置", "打印"};
    QPushButton* made[3] = {};
    for (int i = 0; i < 3; ++i) {
        made[i] = common::makeButton(QStringLiteral("Cmd%1").arg(i), QString::fromUtf8(commands[i]));
        buttons->addWidget(made[i]);
    }
    buttons->addStretch();
    connect(made[0], &QPushButton::clicked, this, &CounterpartWindow::query);
    connect(made[1], &QPushButton::clicked, this, &CounterpartWindow::reset);
    print_ = made[2];
    print_->hide();
    connect(print_, &QPushButton::clicked, this, &CounterpartWindow::PrintSupplierAccounts);

    // Made without headers or widths, because layLedger() sets the columns afresh for each ledger.
    grid_ = common::makeListGrid(QStringLiteral("MSF"), {}, {});
    auto* note1 = new QLabel(QStringLiteral("说明 1：如果需要审核的付款单据必须通过审核后才参与这里的计算"));
    note1->setObjectName(QStringLiteral("Label3"));
    auto* note2 = new QLabel(QStringLiteral("说明 2：一旦结算：结算前付款不再显示， 应付款为：结算金额，已付款为结算后付款"));
    note2->setObjectName(QStringLiteral("Label2"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(status_);
    layout->addLayout(entries);
    layout->addLayout(buttons);
    // The stretch factor gives the grid the spare height when the window grows.
    layout->addWidget(grid_, 1);
    layout->addWidget(note1);
    layout->addWidget(note2);
}

void CounterpartWindow::command(const QString& caption)
{
    if (caption == QStringLiteral("退出")) {
        QDialog::reject();
    } else if (caption == QStringLiteral("导出")) {
        ExportGridToFile();
        // Holds the outcome on the status line for 300 ms before the line is hidden again.
        common::Delay(kExportNoticeMs);
        status_->hide();
    }
}

// The type chosen from the list decides which entries show; a typed type
// changes nothing.
void CounterpartWindow::typeChosen(const QString& type)
{
    // A supplier gets the print button and no contract entry, a sub-contractor the reverse, and an
    // employee neither.
    const bool subcontractor = type == kUnitSubcontractor;
    fields_[kContract]->setVisible(subcontractor);
    contractLabel_->setVisible(subcontractor);
    print_->setVisible(type == kUnitSupplier);
}

void CounterpartWindow::focusLater(QWidget* field)
{
    // The zero timer waits until the event being handled is finished. enterName() and
    // enterContract() run inside a focus change, and moving the focus at once would interfere with
    // it. With the field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

// The names depend on the type, so the list is read anew each time the user enters the field.
// Without a type there is nothing to list, and the user is sent back to choose one.
void CounterpartWindow::enterName()
{
    const QString type = fields_[kType]->currentText();
    if (type.isEmpty()) {
        prompter_.tell(kTypeRequiredOnName, platform::MessageIcon::None);
        focusLater(fields_[kType]);
        return;
    }
    // Clearing the box also wipes its text, and adding items selects the first name. The text is
    // therefore kept and put back, or merely entering the field would change the party. A failed
    // read leaves an empty list but the same text.
    const QString text = fields_[kName]->currentText();
    fields_[kName]->clear();
    fields_[kName]->addItems(common::readOr([&] { return store_->unitNames(type); }, QStringList()));
    fields_[kName]->setEditText(text);
}

// Works as enterName() does, one step on: the contracts listed are those of the party named, and
// the text already in the box survives the refill.
void CounterpartWindow::enterContract()
{
    const QString name = fields_[kName]->currentText();
    if (name.isEmpty()) {
        prompter_.tell(kChooseParty, platform::MessageIcon::None);
        focusLater(fields_[kName]);
        return;
    }
    const QString text = fields_[kContract]->currentText();
    fields_[kContract]->clear();
    fields_[kContract]->addItems(common::readOr([&] { return store_->contractsOfParty(name); }, QStringList()));
    fields_[kContract]->setEditText(text);
}

void CounterpartWindow::query()
{
    const QString type = fields_[kType]->currentText();
    // Tells the reason and sends the user to the field at fault. The checks run from type to name
    // to contract, so with several entries missing the first is the one reported.
    const auto refuse = [this](const QString& message, Field field) {
        prompter_.tell(message, platform::MessageIcon::None);
        focusLater(fields_[field]);
    };
    if (type.isEmpty())
        return refuse(kChooseType, kType);
    // The suppliers' ledger alone runs without a name, where a blank covers all suppliers.
    if (platform::trimmedText(type) != kUnitSupplier && common::isBlank(fields_[kName]->currentText()))
        return refuse(kChooseName, kName);
    // The contract is asked for with sub-contractors only; for the other types its entry is
    // hidden.
    if (type == kUnitSubcontractor && common::isBlank(fields_[kContract]->currentText()))
        return refuse(kChooseContract, kContract);
    RunCounterpartQuery();
}

// One of the three ledgers by the type as it stands; any other text runs
// none and leaves the grid as it was.
void CounterpartWindow::RunCounterpartQuery()
{
    const QString type = fields_[kType]->currentText();
    const QString name = platform::trimmedText(fields_[kName]->currentText());
    const QString site = platform::trimmedText(fields_[kSite]->currentText());
    // Stays empty when the type matches none of the three or the store call does not complete, and
    // the function then returns with the grid untouched.
    std::optional<LedgerOutcome> outcome;
    common::tryDb([&] {
        // Lives inside the lambda, so the wait cursor's scope has ended before any message below
        // is shown.
        const common::WaitCursor waiting;
        if (type == kUnitSubcontractor)
            outcome = store_->subcontractorLedger(fields_[kContract]->currentText());
        else if (type == kUnitSupplier)
            outcome = store_->supplierPayables(name, site);
        else if (type == kUnitEmployee)
            outcome = store_->employeeLedger(name, site);
    });
    if (!outcome)
        return;
    // Set before the refusal returns, so a refused supplier query, or a ledger of another type,
    // also withdraws the right to print what an earlier supplier query left.
    payablesPrintable_ = type == kUnitSupplier && outcome->workTableWritten && !outcome->refused();
    if (outcome->refused()) {
        prompter_.tell(outcome->refusal.message, platform::MessageIcon::None);
        // Only a refusal about the contract moves the focus; after others it stays where it was.
        if (outcome->refusal.field == QStringLiteral("contract"))
            focusLater(fields_[kContract]);
        return;
    }
    showLedger(outcome->grid);
}

void CounterpartWindow::showLedger(const LedgerGrid& grid)
{
    layLedger(grid_, grid);
}

// What the supplier query left in the work table, with the supplier's name
// (empty for all suppliers) on the report.
void CounterpartWindow::PrintSupplierAccounts()
{
    // An empty second cell in the first row counts as nothing to print. item() may also return
    // null, as it does before any ledger has been laid out.
    const QTableWidgetItem* first = grid_->rowCount() > 0 ? grid_->item(0, 1) : nullptr;
    if (!first || first->text().isEmpty()) {
        prompter_.tell(kNothingToPrint, platform::MessageIcon::None);
        return;
    }
    // The report prints the work table: one that could not be written
    // would print an empty statement under the grid's figures.
    if (!payablesPrintable_) {
        prompter_.tell(common::kPrintFailed);
        return;
    }
    common::PrintRequest request;
    request.workTable = store_->payablesTable();
    request.reportFile = common::reportFileFor(kReportBase, common::PaperChoice::StandardA4);
    request.formulas.insert(QStringLiteral("gysname"), fields_[kName]->currentText());
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

void CounterpartWindow::reset()
{
    // setEditText does not send activated, so typeChosen() does not run when the type is cleared
    // below; the contract entry is hidden here by hand.
    fields_[kName]->setEditText(QString());
    fields_[kSite]->setEditText(QString());
    // The contract entry keeps its place while hidden: showing it for a
    // sub-contractor neither grows the window nor moves the field the
    // user's next click aims at.
    for (QWidget* widget : std::initializer_list<QWidget*>{fields_[kContract], contractLabel_}) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
        widget->hide();
    }
    fields_[kType]->setEditText(QString());
}

void CounterpartWindow::ExportGridToFile()
{
    const QString path = common::ChooseExportFile(prompter_, QStringLiteral("保存文件的路径及文件名..."));
    // No path means no export, and the status line is left as it was.
    if (path.isEmpty())
        return;
    status_->setText(kExporting);
    status_->show();
    // The export runs on this thread and holds up the event loop, so the notice has to be painted
    // now to be seen while it works.
    status_->repaint();
    try {
        status_->setText(common::ExportGridToExcel(grid_, path) ? kExported : kExportFailed);
    } catch (const std::exception& e) {
        // Not the workbook's own failure (that is kExportFailed): said on
        // the status line all the same, the reason to the log.
        qWarning("export: %s", e.what());
        status_->setText(kExportUnknownFailure);
    }
}

// The lists are refilled before the combo box handles the focus event itself. The event is then
// passed on to the base class, so the box still takes the focus as usual.
bool CounterpartWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)) {
        if (watched == fields_[kName])
            enterName();
        else if (watched == fields_[kContract])
            enterContract();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace contracts
