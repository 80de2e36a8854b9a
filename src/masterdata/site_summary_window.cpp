#include "masterdata/site_summary_window.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/rounding.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "ui/wait_cursor.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace masterdata {

namespace {

constexpr int kColumns = 14;
constexpr int kHeaderRows = 2;
constexpr int kMergedColumns = 5;   // 序号 to 单位
const int kTwipWidths[kColumns] = {800, 1000, 1500, 1200, 800, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1200};
const char* const kKeyCaptions[] = {"序号", "类别", "品名", "规格", "单位"};
const char* const kGroups[] = {"入库汇总", "出库汇总", "退库汇总"};
const char* const kAmountCaptions[] = {"入库总量", "入库单价", "入库金额", "出库总量", "出库单价",
                                       "出库金额", "退库总量", "退库单价", "退库金额"};
// Three decimals for quantities and two for money, with the digit before
// the point: a zero reads 0.000 and a quarter 0.250, not .000 and .250.
const QString kQuantityMask = QStringLiteral("##0.000");
const QString kMoneyMask = QStringLiteral("##0.00");

QTableWidgetItem* headerItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setBackground(QColor(0xC0, 0xC0, 0xC0));
    return item;
}

QStringList lineCells(const SummaryRow& r)
{
    return {QString::number(r.id),
            r.category,
            r.name,
            r.spec,
            r.unit,
            common::formatNumber(r.receiptQuantity, kQuantityMask),
            common::formatNumber(r.receiptPrice, kMoneyMask),
            common::formatNumber(r.receiptAmount, kMoneyMask),
            common::formatNumber(r.issueQuantity, kQuantityMask),
            common::formatNumber(r.issuePrice, kMoneyMask),
            common::formatNumber(r.issueAmount, kMoneyMask),
            common::formatNumber(r.returnQuantity, kQuantityMask),
            common::formatNumber(r.returnPrice, kMoneyMask),
            common::formatNumber(r.returnAmount, kMoneyMask)};
}

// Equal neighbouring cells of the key columns join down the lines, each
// column on its own (a run of one 类别 shows one cell); an empty cell joins
// nothing.
void mergeKeyColumns(QTableWidget* grid)
{
    const auto text = [grid](int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    };
    for (int c = 0; c < kMergedColumns; ++c) {
        int top = kHeaderRows;
        for (int r = kHeaderRows + 1; r <= grid->rowCount(); ++r) {
            if (r < grid->rowCount() && !text(r, c).isEmpty() && text(r, c) == text(top, c))
                continue;
            if (r - top > 1)
                grid->setSpan(top, c, r - top, 1);
            top = r;
        }
    }
}

// The merged cells still answer for the line under the mouse: a click or a
// double click on a run of one 类别 picks the line clicked, not the run's
// first, so 明细 opens the material clicked.
class SummaryGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    QModelIndex indexAt(const QPoint& pos) const override
    {
        const int row = rowAt(pos.y());
        const int column = columnAt(pos.x());
        return row >= 0 && column >= 0 ? model()->index(row, column) : QModelIndex();
    }
};

// Each line adds its amount as shown, so a total is the sum of the amounts above it.
double shownAmount(double amount)
{
    return common::roundDecimals(amount, 2);
}

} // namespace

SiteSummaryWindow::SiteSummaryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                     SiteSummaryLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , summary_(db, session)
{
    setObjectName(kName);
    setWindowTitle(kName);
    resize(1150, 680);

    auto* toolbar = common::makeToolbar(QStringLiteral("Toolbar1"), {"查询", "清空", "打印", "明细", "退出"},
                                        [this](const QString& caption) { command(caption); });
    for (int i = 0; i < 4; ++i) {
        cmb_[i] = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        cmb_[i]->setEditable(true);
        cmb_[i]->setInsertPolicy(QComboBox::NoInsert);
        cmb_[i]->installEventFilter(this);
    }
    common::replaceItems(cmb_[1], {SiteSummary::kBulk, SiteSummary::kSundry});
    for (int i = 0; i < 2; ++i) {
        // A date typed here counts as one chosen in its calendar.
        txt_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i + 1));
        dtp_[i] = common::makeDatePicker(QStringLiteral("DTP%1").arg(i + 1), txt_[i]);
        connect(dtp_[i], &QDateEdit::dateChanged, this,
                [this, i](const QDate& day) { txt_[i]->setText(day.toString(Qt::ISODate)); });
    }
    QPushButton* siteButton = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    connect(siteButton, &QPushButton::clicked, this, &SiteSummaryWindow::pickSite);
    QPushButton* materialButton = common::makeButton(QStringLiteral("CmdLoad"), QStringLiteral("…"));
    connect(materialButton, &QPushButton::clicked, this, &SiteSummaryWindow::pickMaterial);

    notice_ = common::makeButton(QStringLiteral("Cmd"), kWaitNotice);
    notice_->hide();

    grid_ = new SummaryGrid(0, kColumns);
    grid_->setObjectName(QStringLiteral("MSF"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    common::attachGridBehaviour(grid_, common::GridBehaviour::WheelByRow);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { showDetail(); });

    auto* conditions = new QGridLayout;
    const auto put = [&](int row, int column, const char* caption, QWidget* field, QWidget* extra = nullptr) {
        conditions->addWidget(new QLabel(QString::fromUtf8(caption)), row, column * 3);
        conditions->addWidget(field, row, column * 3 + 1);
        if (extra)
            conditions->addWidget(extra, row, column * 3 + 2);
    };
    put(0, 0, "工地名称", cmb_[0], siteButton);
    put(0, 1, "大类", cmb_[1]);
    put(0, 2, "二级类别", cmb_[2]);
    put(0, 3, "材料名称", cmb_[3], materialButton);
    put(1, 0, "开始日期：", txt_[0], dtp_[0]);
    put(1, 1, "结束日期：", txt_[1], dtp_[1]);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addLayout(conditions);
    layout->addWidget(new QLabel(QStringLiteral("注意：1、如果想查看某种材料的进出明细则首先在列表中选择要查看的材料"
                                                "然后点击菜单上的明细按钮或者直接用鼠标双击要查看的材料")));
    layout->addWidget(new QLabel(QStringLiteral("2、入库和出库汇总中包含直进直出材料，调拨入库和调拨出库")));
    layout->addWidget(notice_);
    layout->addWidget(grid_, 1);

    ResetQuery();
    common::installEnterWalk(this);
}

void SiteSummaryWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

bool SiteSummaryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back from a message box or a drop-down is no new entry.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (int i = 0; i < 4; ++i)
                if (watched == cmb_[i])
                    enteredCondition(i);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The lists are read again each time a box is entered; a list that cannot be
// read stays as it was.
void SiteSummaryWindow::enteredCondition(int index)
{
    const QString category = cmb_[1]->currentText();
    if (index == 2 && common::isBlank(category)) {
        prompter_.tell(kChooseCategoryFirst);
        cmb_[1]->setFocus(Qt::OtherFocusReason);
        return;
    }
    QStringList items;
    if (!common::tryDb([&] {
            if (index == 0)
                items = summary_.sites();
            else if (index == 2)
                items = summary_.subclasses(category);
            else if (index == 3)
                items = summary_.names(category, category.isEmpty() ? QString() : cmb_[2]->currentText());
        }) ||
        index == 1)
        return;
    common::replaceItems(cmb_[index], items);
}

void SiteSummaryWindow::command(const QString& caption)
{
    if (caption == QStringLiteral("查询"))
        runQuery();
    else if (caption == QStringLiteral("清空"))
        ResetQuery();
    else if (caption == QStringLiteral("打印"))
        print();
    else if (caption == QStringLiteral("明细"))
        showDetail();
    else if (caption == QStringLiteral("退出"))
        reject();
}

// The empty conditions and the empty list under its two header rows; the
// summary of the last query stays in the work table.
void SiteSummaryWindow::ResetQuery()
{
    common::centreOnScreen(*this);
    for (QComboBox* box : cmb_)
        box->setEditText(QString());
    for (int i = 0; i < 2; ++i) {
        const QSignalBlocker quiet(dtp_[i]);
        dtp_[i]->setDate(QDate::currentDate());
        txt_[i]->clear();
    }
    grid_->clearContents();
    grid_->setRowCount(kHeaderRows);
    setHeaderSpans();
    for (int c = 0; c < 5; ++c) {
        grid_->setItem(0, c, headerItem(QString::fromUtf8(kKeyCaptions[c])));
        grid_->setItem(1, c, headerItem(QString::fromUtf8(kKeyCaptions[c])));
    }
    for (int g = 0; g < 3; ++g) {
        for (int c = 5 + g * 3; c < 8 + g * 3; ++c)
            grid_->setItem(0, c, headerItem(QString::fromUtf8(kGroups[g])));
    }
    for (int c = 5; c < kColumns; ++c)
        grid_->setItem(1, c, headerItem(QString::fromUtf8(kAmountCaptions[c - 5])));
    for (int c = 0; c < kColumns; ++c)
        grid_->setColumnWidth(c, kTwipWidths[c] / 15);
}

// The header's captions over two rows and its group headings over three
// columns; the lines' merges of the last result go with them.
void SiteSummaryWindow::setHeaderSpans()
{
    grid_->clearSpans();
    for (int c = 0; c < kMergedColumns; ++c)
        grid_->setSpan(0, c, 2, 1);
    for (int g = 0; g < 3; ++g)
        grid_->setSpan(0, 5 + g * 3, 1, 3);
}

void SiteSummaryWindow::runQuery()
{
    if (common::isBlank(cmb_[0]->currentText())) {
        prompter_.tell(kSiteRequired);
        return;
    }
    SummaryConditions conditions;
    // An empty box sets no limit on its side; a text that is no date is
    // refused, never read as no limit.
    QDate* const days[] = {&conditions.from, &conditions.to};
    for (int i = 0; i < 2; ++i) {
        const QString typed = platform::trimmedText(txt_[i]->text());
        if (typed.isEmpty())
            continue;
        const std::optional<QDate> day = common::recognisedDate(typed);
        if (!day) {
            prompter_.tell(i == 0 ? kStartDate : kEndDate);
            txt_[i]->setFocus();
            return;
        }
        *days[i] = *day;
    }
    conditions.site = cmb_[0]->currentText();
    conditions.category = cmb_[1]->currentText();
    conditions.subclass = cmb_[2]->currentText();
    conditions.name = cmb_[3]->currentText();
    BuildSummary(conditions);
}

// A build that fails says so once and leaves neither a part of its result
// nor the last one, in the list or in the work table; the next query starts
// afresh.
void SiteSummaryWindow::BuildSummary(const SummaryConditions& conditions)
{
    notice_->show();
    QCoreApplication::processEvents();
    std::vector<SummaryRow> rows;
    const bool built = common::tryDb([&] {
        const common::WaitCursor waiting;
        rows = summary_.build(conditions);
    });
    notice_->hide();
    grid_->setRowCount(kHeaderRows);
    setHeaderSpans();
    if (!built) {
        common::tellReadFailure(prompter_, db_, kBuildFailed);
        return;
    }
    showRows(rows);
}

void SiteSummaryWindow::showRows(const std::vector<SummaryRow>& rows)
{
    double receipts = 0;
    double issues = 0;
    double returns = 0;
    for (const SummaryRow& row : rows) {
        appendLine(lineCells(row));
        receipts += shownAmount(row.receiptAmount);
        issues += shownAmount(row.issueAmount);
        returns += shownAmount(row.returnAmount);
    }
    QStringList totals(kColumns);
    totals[0] = QStringLiteral("合计：");
    totals[7] = common::plainNumber(receipts);
    totals[10] = common::plainNumber(issues);
    totals[13] = common::plainNumber(returns);
    appendLine(totals);
    mergeKeyColumns(grid_);
}

void SiteSummaryWindow::appendLine(const QStringList& cells)
{
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    for (int c = 0; c < kColumns; ++c) {
        auto* item = new QTableWidgetItem(cells.value(c));
        item->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(row, c, item);
    }
}

void SiteSummaryWindow::print()
{
    const QTableWidgetItem* first = grid_->item(kHeaderRows, 1);
    if (!first || first->text().isEmpty()) {
        prompter_.tell(kNothingToPrint);
        return;
    }
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = kReportFile;
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

// The line is not checked first: the totals line or no line opens an empty ledger.
void SiteSummaryWindow::showDetail()
{
    if (!links_.showLedger) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    const int row = grid_->currentRow();
    const auto cell = [&](int c) {
        const QTableWidgetItem* item = row >= kHeaderRows ? grid_->item(row, c) : nullptr;
        return item ? item->text() : QString();
    };
    links_.showLedger(*this, cell(1), cell(2), cell(3), platform::trimmedText(cmb_[0]->currentText()));
}

void SiteSummaryWindow::pickSite()
{
    if (!links_.pickSite) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickSite(*this);
}

void SiteSummaryWindow::pickMaterial()
{
    if (!links_.pickMaterial) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterial(*this);
}

} // namespace masterdata
