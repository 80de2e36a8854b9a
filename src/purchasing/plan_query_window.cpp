/*
 * Shows purchase plans read-only, in a grid of planned against received quantities, and prints
 * what is on screen. One class serves both query kinds; the kind selects captions, grid columns,
 * report file and whether the review label and merge command exist. A plan picked in the finder's
 * list arrives through loadDocument, while a merge runs from the condition dialog through
 * mergePlans to showMerged. The two views share one grid and one set of header boxes, and
 * clearDocument resets both before either is filled. Whether merged_ holds lines decides which of
 * the two is printed.
 */
#include "purchasing/plan_query_window.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/prompter.h"
#include "purchasing/plan_print_tables.h"
#include "ui/grid_helper.h"
#include "ui/header_fields.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QAction>
#include <QComboBox>
#include <QToolBar>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace purchasing {

namespace {

const QString kNoPrintData = QStringLiteral("没有查询的数据系统无法打印！");
const QString kPrintDataError = QStringLiteral("打印数据出错！");
const QColor kOverDelivered(255, 0, 0);

// The average price of what arrived, "0" while nothing did.
QString receivedAverageText(double receivedQuantity, double average)
{
    // The quantity is tested again here so that an empty line reads "0" and not a zero formatted
    // with three decimals.
    return receivedQuantity == 0 ? QStringLiteral("0") : common::formatNumber(average, QStringLiteral("###.000"));
}

// Header boxes in the order of the finder's list columns 1..7.
struct HeaderBox {
    const char* name;
    const char* caption;
    // The remark box is not marked, so it stays visible, though empty, in the merged view.
    bool planOnly;   // hidden in the merged view
};
// The order is relied on by index: loadDocument fills box i from list column i + 1, and showMerged
// writes the site to box 1 and the category to box 3. Moving an entry means changing both, as well
// as the list headers.
const HeaderBox kBoxes[] = {{"Txt0", "计划单号：", true},     {"Cmb0", "工地(项目)名称：", false},
                            {"Txt1", "计划名称：", true},     {"Cmb1", "采购材料类别：", false},
                            {"Txt2", "计划日期：", true},     {"Txt3", "计划人：", true},
                            {"Txt4", "备注：", false}};

QStringList lineHeaders(PlanQueryKind kind)
{
    // The headers fix the grid's column count, 9 here and 11 below. showProgress builds its cells
    // by position, so a new column has to be added in both places.
    if (kind == PlanQueryKind::Execution)
        return {"序号", "品名", "规格", "单位", "计划数量", "单价(元)", "金额(元)", "已到货数量", "未到货数量"};
    return {"序号", "品名", "规格", "单位", "计划数量", "计划单价(元)", "计划金额(元)", "到货数量", "到货平均单价", "到货金额",
            "未到货数量"};
}

// Takes the kind as a parameter because the constructor calls it for the base class, before kind_
// is initialised.
common::DocumentDeclaration declaration(PlanQueryKind kind)
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    const bool execution = kind == PlanQueryKind::Execution;
    d.name = execution ? names::window::kPlanExecutionQuery : names::window::kPlanQuery;
    d.caption = d.name;
    d.size = {1000, 640};
    d.toolbar = common::standardToolbar({C::Find, C::Print, C::Reset, C::Exit});
    // Entry 0 is taken to be Find, the first command in the list above, so the order of that list
    // matters here.
    d.toolbar[0].caption = execution ? QStringLiteral("查找") : QStringLiteral("查询");
    d.resultsCaption = QStringLiteral("查询结果");
    d.states.opened = {C::Find};
    d.states.listing = {C::Find};
    d.states.newDocument = {};
    // Print is listed for this state alone; the merged view reaches it by ending in showDocument.
    d.states.shown = {C::Find, C::Print};
    d.states.saved = {C::Find};
    // Column 0 is the running number, which is why the header boxes start at column 1. The widths
    // below pair with these headers by position.
    d.listHeaders = {"序号", "计划编号", "工地名称", "计划名称", "物资类别", "计划日期", "计划人", "备注"};
    d.listWidths = {1000, 2000, 2500, 2500, 1500, 2000, 1800, 3000};
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的计划单，系统将自动显示该计划单的明细");
    return d;
}

void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Clears just the editable bit, so cells can still be selected.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // The grid takes ownership of the item and deletes any item it replaces. The row must already
    // exist, so callers set the row count first.
    grid->setItem(row, column, item);
}

// 采购计划合并条件: the site and category whose plans merge into the query.
class MergeConditions : public QDialog {
public:
    MergeConditions(platform::Prompter& prompter, const common::Session& session,
                    const std::function<void(QWidget&)>& pickSite, QWidget* parent)
        : QDialog(parent), prompter_(prompter)
    {
        setObjectName(names::window::kPlanMergeConditions);
        setWindowTitle(names::window::kPlanMergeConditions);
        site_ = new QComboBox;
        site_->setObjectName(QStringLiteral("Cmb0"));
        site_->setEditable(true);
        site_->addItems(session.scopeSites());
        // Adding items to an empty combo box selects the first one. Clearing the text makes the
        // user choose, and an untouched dialog then fails the blank check on OK.
        site_->setEditText({});
        category_ = new QComboBox;
        category_->setObjectName(QStringLiteral("Cmb1"));
        category_->setEditable(true);
        category_->addItems({QStringLiteral("大材"), QStringLiteral("零星材料")});
        category_->setEditText({});
        auto* pick = new QPushButton(QStringLiteral("…"));
        pick->setObjectName(QStringLiteral("cmdgd"));
        auto* ok = new QPushButton(QStringLiteral("确定"));
        ok->setObjectName(QStringLiteral("Cmd"));
        auto* quit = new QPushButton(QStringLiteral("退出"));
        quit->setObjectName(QStringLiteral("Button1"));
        // The conditions stand in their frame on the dialog's panel.
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("Picture1"));
        auto* frame = new QGroupBox(QStringLiteral("请选择合并条件"));
        frame->setObjectName(QStringLiteral("Frm"));
        (new QVBoxLayout(this))->addWidget(panel);
        (new QVBoxLayout(panel))->addWidget(frame);
        // The widgets are created without a parent; adding them to this layout hands them to the
        // frame, which the dialog owns through the panel.
        auto* grid = new QGridLayout(frame);
        grid->addWidget(new QLabel(QStringLiteral("工地(项目)名称：")), 0, 0);
        grid->addWidget(site_, 0, 1);
        grid->addWidget(pick, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("材料类别：")), 1, 0);
        grid->addWidget(category_, 1, 1);
        grid->addWidget(ok, 2, 1);
        grid->addWidget(quit, 2, 2);
        common::installFocusShade(site_);
        common::installFocusShade(category_);
        // pickSite is captured by value, so the handler does not depend on the constructor's
        // reference argument. The picker is given the dialog itself and is expected to write into
        // its site box.
        connect(pick, &QPushButton::clicked, this, [this, pickSite] {
            if (pickSite)
                pickSite(*this);
            else
                prompter_.tell(app::WindowRegistry::kNotAvailable);
        });
        // The dialog is accepted only with both texts filled in; otherwise it stays open with the
        // focus on the first blank box. merge can therefore rely on two non-blank values.
        connect(ok, &QPushButton::clicked, this, [this] {
            if (common::isBlank(site_->currentText())) {
                prompter_.tell(PlanQueryWindow::kNoMergeSite);
                site_->setFocus();
            } else if (common::isBlank(category_->currentText())) {
                prompter_.tell(PlanQueryWindow::kNoMergeCategory);
                category_->setFocus();
            } else {
                accept();
            }
        });
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    }
    // Both boxes are editable, so the result can be typed text that is not among the offered
    // items.
    QString site() const { return site_->currentText(); }
    QString category() const { return category_->currentText(); }

private:
    platform::Prompter& prompter_;
    QComboBox* site_ = nullptr;
    QComboBox* category_ = nullptr;
};

} // namespace

PlanQueryWindow::PlanQueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                 PlanQueryKind kind, PlanQueryLinks links, QWidget* parent,
                                 common::PrinterProbe printerProbe)
    : DocumentWindow(prompter, declaration(kind), parent)
    , db_(db)
    , session_(session)
    , kind_(kind)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
{
    // The panel depends on kind_ for its columns and review label, so it is built in the body,
    // after the members are initialised.
    install(buildEntryPanel());
    if (kind_ == PlanQueryKind::Comprehensive)
        addMergeCommand();
}

// 计划合并 stays enabled in every state. It goes after the frame's buttons,
// which the frame switches by their place on the toolbar.
void PlanQueryWindow::addMergeCommand()
{
    auto* toolbar = findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    auto* merge = new QAction(QStringLiteral("计划合并"), toolbar);
    merge->setObjectName(merge->text());
    toolbar->addAction(merge);
    connect(merge, &QAction::triggered, this, &PlanQueryWindow::merge);
}

PlanQueryWindow::~PlanQueryWindow() = default;

QWidget* PlanQueryWindow::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    auto* header = new QGridLayout;
    int i = 0;
    // fields_ and captions_ are filled in step with kBoxes; showPlanFields, loadDocument and
    // showMerged index them on that basis.
    for (const HeaderBox& box : kBoxes) {
        auto* caption = new QLabel(QString::fromUtf8(box.caption));
        auto* field = new QLineEdit;
        field->setObjectName(QString::fromUtf8(box.name));
        field->setReadOnly(true);
        // Three caption and box pairs go on each row. The date box, i = 4, lands in row 1 with its
        // caption in column 2 and its field in column 3.
        header->addWidget(caption, i / 3, (i % 3) * 2);
        header->addWidget(field, i / 3, (i % 3) * 2 + 1);
        fields_ << field;
        captions_ << caption;
        ++i;
    }
    lines_ = new QTableWidget(0, int(lineHeaders(kind_).size()));
    lines_->setObjectName(QStringLiteral("MSH"));
    lines_->setHorizontalHeaderLabels(lineHeaders(kind_));
    lines_->verticalHeader()->hide();
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* layout = new QVBoxLayout(panel);
    auto* heading = new QLabel(kind_ == PlanQueryKind::Execution ? QStringLiteral("<b>采购计划执行明细</b>")
                                                                 : QStringLiteral("<b>采购计划综合查询</b>"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    layout->addLayout(header);
    // Under the other kind reviewState_ stays null, so every later use tests it first. The label
    // remains hidden until loadDocument has a state to show.
    if (kind_ == PlanQueryKind::Comprehensive) {
        reviewState_ = new QLabel;
        reviewState_->setObjectName(QStringLiteral("LabSh"));
        reviewState_->hide();
        layout->addWidget(reviewState_);
    }
    layout->addWidget(lines_, 1);
    auto* note = new QLabel(kind_ == PlanQueryKind::Execution
                                ? QStringLiteral("注意：首先通过查找功能查询出想要查看的采购计划，在进行其他操作如打印。")
                                : QStringLiteral("注意：首先选择工具条上的查找功能，查询出符合需要的采购计划再进行操作。"));
    note->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(note);
    return panel;
}

void PlanQueryWindow::showPlanFields(bool shown)
{
    for (int i = 0; i < fields_.size(); ++i)
        if (kBoxes[i].planOnly) {
            fields_[i]->setVisible(shown);
            captions_[i]->setVisible(shown);
        }
}

// Returns the window to an empty single-plan state. Emptying merged_ matters beyond the display:
// otherwise printDocument would go on printing the old merge after another plan was opened.
void PlanQueryWindow::clearDocument()
{
    for (QLineEdit* field : fields_)
        field->clear();
    lines_->setRowCount(0);
    shown_ = {};
    shownLines_.clear();
    merged_.clear();
    showPlanFields(true);
    if (reviewState_)
        reviewState_->hide();
}

void PlanQueryWindow::findDocuments()
{
    // The links default to empty, so a window built without a finder answers with a message
    // instead of calling an empty function.
    if (!links_.findPlans) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    const int code = kind_ == PlanQueryKind::Execution ? names::finder::kPlanExecutionQuery : names::finder::kPlanQuery;
    // The finder hands its rows to the callback, which passes them to the frame's list; a plan's
    // own lines are read later, in loadDocument.
    links_.findPlans(*this, {code, [this](const std::vector<QStringList>& rows) { showFound(rows); }});
}

// Fills the header from the finder's list row and queries the database only for the lines and the
// review state. Returning no value reports that the lines could not be read.
std::optional<common::ShownDocument> PlanQueryWindow::loadDocument(const QString& number)
{
    const QStringList cells = listedCells();
    clearDocument();
    // value() yields an empty string past the end of the list, so a short or missing row leaves
    // boxes blank instead of failing.
    for (int i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(cells.value(i + 1));
    shown_.number = platform::trimmedText(number);
    shown_.site = cells.value(2);
    shown_.planName = cells.value(3);
    shown_.category = cells.value(4);
    shown_.date = common::dateFromText(cells.value(5));
    shown_.maker = cells.value(6);
    shown_.remark = cells.value(7);
    // The assignment happens only if planProgress returns. After a failed read shownLines_ is
    // still empty from clearDocument, so printing is refused even though the header boxes are
    // filled.
    bool read = common::tryDb([&] { shownLines_ = planProgress(db_, shown_.number, shown_.category); });
    if (!read)
        return std::nullopt;
    showProgress(shownLines_);
    if (reviewState_) {
        // A review state that cannot be read falls back to "not passed"; the plan's lines are
        // shown all the same.
        const bool passed = common::readOr([&] { return planReviewPassed(db_, shown_.number); }, false);
        reviewState_->setText(passed ? kReviewPassed : kReviewNotPassed);
        reviewState_->show();
    }
    common::ShownDocument shown;
    shown.rights = {false, true, {}};
    return shown;
}

void PlanQueryWindow::showProgress(const std::vector<PlanProgressLine>& lines)
{
    const bool execution = kind_ == PlanQueryKind::Execution;
    lines_->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const PlanProgressLine& line = lines[size_t(r)];
        // These eight cells are common to both kinds. Execution adds one for its 9 columns,
        // Comprehensive adds three for its 11.
        QStringList cells = {QString::number(r + 1), line.name, line.spec, line.unit, common::plainNumber(line.planned),
                             common::plainNumber(line.price), common::plainNumber(line.amount),
                             common::plainNumber(line.received.quantity)};
        if (execution)
            cells << common::formatNumber(line.outstanding(), QStringLiteral("###.000"));
        else
            cells << receivedAverageText(line.received.quantity, line.averageReceivedPrice())
                  << common::plainNumber(line.received.amount)
                  << common::formatNumber(line.outstanding(), QStringLiteral("###.00"));
        for (int c = 0; c < cells.size(); ++c) {
            setCell(lines_, r, c, cells[c]);
            // The colour can be set only after setCell, because item() is null until a cell has
            // its item. Each cell of the row is coloured: 10 planned and 12 received turn the
            // whole line red, while exactly 10 received does not.
            if (line.overDelivered())
                lines_->item(r, c)->setForeground(kOverDelivered);
        }
    }
}

void PlanQueryWindow::printDocument(const QString& number)
{
    // merged_ doubles as the mode flag. merge never shows an empty result and clearDocument
    // empties the list, so it holds lines only while a merge is on screen. The number is ignored
    // in that case.
    if (!merged_.empty()) {
        printMerged();
        return;
    }
    // What is on screen is printed: the plan shown last, by its number.
    if (shownLines_.empty() || shown_.number != platform::trimmedText(number)) {
        prompter().tell(kNoPrintData);
        return;
    }
    // Both kinds fill the same print table; only the report file chosen below differs. A failed
    // fill ends here, before any report is requested.
    if (!common::tryDb([&] { fillExecutionPrintTable(db_, session_, shown_, shownLines_); })) {
        common::tellReadFailure(prompter(), db_, kPrintDataError);
        return;
    }
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = common::reportFileFor(kind_ == PlanQueryKind::Execution ? kPlanExecutionReport : kPlanComprehensiveReport,
                                               common::PaperChoice::StandardA4);
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter(), request, printerProbe_, this);
}

void PlanQueryWindow::merge()
{
    // The dialog lives on the stack until this method ends, so its texts can still be read after
    // it has closed.
    MergeConditions conditions(prompter(), session_, links_.pickMergeSite, this);
    if (prompter().runDialog(conditions) != QDialog::Accepted)
        return;
    // The result goes into a local first. A failed query or an empty merge then leaves the plan on
    // screen untouched and still printable.
    std::vector<MergedPlanLine> merged;
    if (!common::tryDb([&] { merged = mergePlans(db_, conditions.site(), conditions.category()); }))
        return;
    if (merged.empty()) {
        prompter().tell(kNothingToMerge);
        return;
    }
    showMerged(conditions.site(), conditions.category(), merged);
    // Printing follows the display because printMerged works from merged_, mergedSite_ and
    // mergedCategory_, which showMerged has just set. Declining keeps the merged view, and Print
    // can still be used on it.
    if (prompter().confirm(kAskPrintMerged))
        printMerged();
}

void PlanQueryWindow::showMerged(const QString& site, const QString& category, const std::vector<MergedPlanLine>& lines)
{
    // Clearing comes first because it empties merged_ and makes the plan-only boxes visible again;
    // later it would undo the steps below. For the same reason the caller must not pass merged_
    // itself as lines.
    clearDocument();
    merged_ = lines;
    mergedSite_ = site;
    mergedCategory_ = category;
    showPlanFields(false);
    fields_[1]->setText(site);
    fields_[3]->setText(category);
    lines_->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const MergedPlanLine& line = lines[size_t(r)];
        // Two decimals here against three in the single-plan view, so receivedAverageText is not
        // shared.
        const QString average = line.received.quantity == 0
                                    ? QStringLiteral("0")
                                    : common::formatNumber(line.averageReceivedPrice(), QStringLiteral("###.00"));
        const QStringList cells = {QString::number(r + 1), line.name, line.spec, line.unit,
                                   common::plainNumber(line.quantity), common::formatNumber(line.price, QStringLiteral("###.00")),
                                   common::formatNumber(line.amount, QStringLiteral("###.00")),
                                   common::plainNumber(line.received.quantity), average,
                                   common::plainNumber(line.received.amount),
                                   common::formatNumber(line.outstanding(), QStringLiteral("###.00"))};
        // The cells match the 11 comprehensive columns. This method is public, and in an Execution
        // window the column bound stops the loop at 9, where item() and setItem have no further
        // column.
        for (int c = 0; c < cells.size() && c < lines_->columnCount(); ++c)
            setCell(lines_, r, c, cells[c]);
    }
    // The merged view is what 打印 prints now; it has no number of its own.
    common::ShownDocument shown;
    shown.rights = {false, true, {}};
    showDocument(QString(), shown);
    markUnchanged();
}

void PlanQueryWindow::printMerged()
{
    // Works from the stored merge and does not query again, so the paper shows the figures on
    // screen even if receipts have changed since.
    if (!common::tryDb([&] { fillMergedPrintTable(db_, session_, mergedSite_, mergedCategory_, merged_); })) {
        common::tellReadFailure(prompter(), db_, kPrintDataError);
        return;
    }
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = common::reportFileFor(kMergedReport, common::PaperChoice::StandardA4);
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter(), request, printerProbe_, this);
}

} // namespace purchasing
