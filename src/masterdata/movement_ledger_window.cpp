#include "masterdata/movement_ledger_window.h"

#include "common/read_or.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/grid_helper.h"
#include "ui/wait_cursor.h"
#include "ui/widgets.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace masterdata {

// The listing as the grid shows it: the fixed header from the layout's
// format, its alignment marks on the whole column, title rows grey. A cell
// is made when the grid asks for it, from the lines of the pages in sight.
// The grid is given a stretch of the listing's rows at a time, from
// firstRow(): a view keeps a few bytes of its own for every row it has,
// which over a history of millions would grow with it.
class LedgerModel : public QAbstractTableModel {
public:
    static constexpr int kShownRows = MovementLedgerWindow::kGridRows;

    LedgerModel(MovementLedger& ledger, QObject* parent, int pagesPerRead = 1)
        : QAbstractTableModel(parent), ledger_(ledger), pagesPerRead_(pagesPerRead)
    {
    }

    void setListing(LedgerListing listing)
    {
        beginResetModel();
        listing_ = std::move(listing);
        pages_ = std::make_unique<LedgerPages>(ledger_, listing_, pagesPerRead_);
        first_ = 0;
        whole_ = false;
        headers_.clear();
        alignments_.clear();
        for (const QString& part : listing_.layout.headerFormat.split(u'|', Qt::SkipEmptyParts)) {
            const bool right = part.startsWith(u'>');
            headers_ << (right || part.startsWith(u'^') ? part.mid(1) : part);
            alignments_ << (int(right ? Qt::AlignRight : Qt::AlignHCenter) | int(Qt::AlignVCenter));
        }
        endResetModel();
    }
    const LedgerListing& listing() const { return listing_; }
    int firstRow() const { return first_; }
    // The stretch from `first` on.
    void showFrom(int first)
    {
        beginResetModel();
        first_ = std::clamp(first, 0, std::max(0, listing_.rowCount() - kShownRows));
        endResetModel();
    }
    // Every row at once (for the export, in a model no view shows), or the
    // stretch again.
    void showWhole(bool whole)
    {
        beginResetModel();
        whole_ = whole;
        endResetModel();
    }
    bool readFailed() const { return pages_ && pages_->readFailed(); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        return whole_ ? listing_.rowCount() : std::min(listing_.rowCount() - first_, kShownRows);
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : listing_.layout.columns;
    }

    // Called once, after the grid was drawn, when a page could not be read.
    void setReadFailed(std::function<void()> told) { readFailedTold_ = std::move(told); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return text(index);
        if (role == Qt::BackgroundRole && listing_.rowAt(row(index)).kind == LedgerRowKind::Title)
            return QColor(0xC0, 0xC0, 0xC0);
        if (role == Qt::TextAlignmentRole && index.column() < alignments_.size())
            return alignments_.at(index.column());
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section < headers_.size() ? headers_.at(section) : QString();
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    int row(const QModelIndex& index) const { return whole_ ? index.row() : first_ + index.row(); }

    QString text(const QModelIndex& index) const
    {
        if (!pages_)
            return {};
        const QString shown = pages_->text(row(index), index.column());
        if (pages_->readFailed() && readFailedTold_) {
            // Not from inside the painting that asked.
            QTimer::singleShot(0, this, std::exchange(readFailedTold_, {}));
        }
        return shown;
    }

    MovementLedger& ledger_;
    int pagesPerRead_ = 1;
    mutable std::function<void()> readFailedTold_;
    LedgerListing listing_;
    std::unique_ptr<LedgerPages> pages_;
    int first_ = 0;
    bool whole_ = false;
    QStringList headers_;
    QList<int> alignments_;
};

MovementLedgerWindow::MovementLedgerWindow(platform::Db& db, platform::Prompter& prompter,
                                           const common::Session& session, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , ledger_(db, session)
{
    setObjectName(kName);
    setWindowTitle(kName);
    resize(1100, 650);

    auto* toolbar = common::makeToolbar(QStringLiteral("Toolbar1"), {QStringLiteral("数据导出"), QStringLiteral("退出")},
                                        [this](const QString& caption) { command(caption); });
    model_ = new LedgerModel(ledger_, this);
    model_->setReadFailed(
        [this] { prompter_.inform(QGuiApplication::applicationDisplayName(), common::failedReadText(db_, kListFailed)); });
    grid_ = new QTableView;
    grid_->setObjectName(QStringLiteral("MSF"));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    common::attachGridBehaviour(grid_, common::GridBehaviour::WheelByRow);

    status_ = new QPushButton;
    status_->setObjectName(QStringLiteral("Cmd"));
    QFont font = status_->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 6);
    status_->setFont(font);
    status_->hide();

    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("Picture2"));
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("Picture1"));
    auto* innerLayout = new QVBoxLayout(inner);
    rows_ = new QScrollBar(Qt::Vertical);
    rows_->setObjectName(QStringLiteral("RowScroll"));
    rows_->hide();
    connect(rows_, &QScrollBar::valueChanged, this, [this](int top) { showTop(top); });
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { followGrid(value); });
    auto* gridRow = new QHBoxLayout;
    gridRow->setSpacing(0);
    gridRow->addWidget(grid_);
    gridRow->addWidget(rows_);
    innerLayout->addWidget(status_);
    innerLayout->addLayout(gridRow);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->addWidget(inner);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(outer);
}

MovementLedgerWindow::~MovementLedgerWindow() = default;

void MovementLedgerWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

void MovementLedgerWindow::ViewJg(const QString& category, const QString& name, const QString& spec,
                                  const QString& storeName)
{
    db_.ensureConnection();
    LedgerListing listing;
    {
        const common::WaitCursor waiting;
        listing = ledger_.inStore(category, name, spec, storeName);
    }
    showListing(std::move(listing));
}

void MovementLedgerWindow::ViewJg1(const QString& category, const QString& name, const QString& spec,
                                   const QString& siteName)
{
    db_.ensureConnection();
    LedgerListing listing;
    {
        const common::WaitCursor waiting;
        listing = ledger_.atSite(category, name, spec, siteName);
    }
    showListing(std::move(listing));
}

void MovementLedgerWindow::showListing(LedgerListing listing)
{
    // Another category leaves the grid as it was.
    if (!listing.categoryKnown)
        return;
    const bool failed = listing.failed;
    model_->setListing(std::move(listing));
    const QList<int>& widths = model_->listing().layout.twipWidths;
    for (int c = 0; c < widths.size(); ++c)
        grid_->setColumnWidth(c, widths.at(c) / 15);
    // A listing longer than the grid's stretch scrolls by a bar of its own
    // over all its rows; the grid's bar then only moves within the stretch.
    const int rows = model_->listing().rowCount();
    const bool stretched = rows > kGridRows;
    grid_->setVerticalScrollBarPolicy(stretched ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    {
        const QSignalBlocker quiet(rows_);
        rows_->setRange(0, std::max(0, rows - 1));
        rows_->setPageStep(grid_->verticalScrollBar()->pageStep());
        rows_->setValue(0);
    }
    rows_->setVisible(stretched);
    if (failed)
        prompter_.inform(QGuiApplication::applicationDisplayName(), common::failedReadText(db_, kListFailed));
}

// The listing's row `top` at the top of the grid: the stretch moves so that
// it is well inside it, the current row staying the current one.
void MovementLedgerWindow::showTop(int top)
{
    if (following_)
        return;
    following_ = true;
    const int first = model_->firstRow();
    if (top < first + kStretchMargin || top > first + kGridRows - kStretchMargin) {
        const QModelIndex current = grid_->currentIndex();
        const int currentRow = current.isValid() ? first + current.row() : -1;
        model_->showFrom(top - kGridRows / 2);
        const int row = currentRow - model_->firstRow();
        if (currentRow >= 0 && row >= 0 && row < model_->rowCount())
            grid_->setCurrentIndex(model_->index(row, current.column()));
    }
    grid_->verticalScrollBar()->setValue(top - model_->firstRow());
    following_ = false;
}

// The grid scrolled within its stretch (a wheel, the keys): the bar over
// the listing follows, and near the stretch's edge the stretch moves on.
void MovementLedgerWindow::followGrid(int value)
{
    if (following_ || !rows_->isVisible())
        return;
    const int top = model_->firstRow() + value;
    const bool nearEdge = (value < kStretchMargin && model_->firstRow() > 0)
                          || (value > kGridRows - kStretchMargin
                              && model_->firstRow() + kGridRows < model_->listing().rowCount());
    {
        const QSignalBlocker quiet(rows_);
        rows_->setValue(top);
    }
    if (nearEdge)
        showTop(top);
}

void MovementLedgerWindow::command(const QString& caption)
{
    if (caption == QStringLiteral("数据导出"))
        exportList();
    else if (caption == QStringLiteral("退出"))
        reject();
}

// The status panel shows how the export went. The rows are read page by
// page by a model of their own that no view shows: the grid keeps its
// stretch, and no view keeps a record for each of the listing's rows. A
// line that cannot be read fails the export, and nothing is written.
void MovementLedgerWindow::exportList()
{
    common::ExportShowingBanner(prompter_, status_, [this](const QString& path) {
        const common::WaitCursor waiting;
        // Ten pages a statement: a few thousand lines held, a few hundred
        // statements for a million.
        LedgerModel whole(ledger_, nullptr, 10);
        whole.setListing(model_->listing());
        whole.showWhole(true);
        return common::ExportModelToExcel(whole, path, !grid_->horizontalHeader()->isHidden(),
                                          [&whole] { return whole.readFailed(); });
    });
}

} // namespace masterdata
