/*
 * Puts up the attendance dialog, whose three pages enter or correct one site's sheet for a day,
 * show and print a month's table, and total or delete attendance. Attendance goes through store_,
 * while the lists offered by the fields are queried straight from db_. The entry page runs on
 * mode_, source_, removed_ and version_: 添加 or 查询 sets the state, 确定 lists the lines through
 * loadSheet(), saveSheet() sends them and endEntry() returns to idle. When the answer to a save
 * was lost and the day proves stored, it is listed again for correction. The table functions work
 * from a count of slots, 31 days or 12 months.
 */
#include "employees/attendance_window.h"

#include "common/employee_sites.h"
#include "employees/person_choice.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "common/unsettled_write.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/document_frame.h"
#include "ui/enter_walk.h"
#include "ui/entry_layout.h"
#include "ui/fill_from_sql.h"
#include "ui/grid_helper.h"
#include "ui/line_grid.h"
#include "ui/walk_progress.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace employees {

namespace {

namespace AF = attendance_field;

// Column positions of the sheet grid. They must keep the order of setup.columns in
// sheetGridSetup() and of the cells array in showLines(), which fills the grid by position and not
// by these names.
enum SheetColumn { ColDepartment = 0, ColPerson, ColPresent, ColPersonalLeave, ColSickLeave, ColOvertime, ColEmployee };

// Departments are offered from the trade table 工种; the name lists compare the chosen text with the
// column 工种 of 员工表, so the two have to hold the same names.
const QString kTradesSql = QStringLiteral("SELECT 名称 FROM 工种 WHERE 名称 IS NOT NULL ORDER BY 名称");

// The site caller codes of the pages' picker buttons cmdgd0 to cmdgd3.
constexpr int kSiteCodes[] = {names::check_list::kAttendanceSite, names::check_list::kAttendanceSummarySite,
                              names::check_list::kAttendanceDeletionSite,
                              names::check_list::kAttendanceDeletionSecondSite};

// Describes the sheet grid to LineGrid. A column added here also needs a place in SheetColumn,
// showLines(), gridLines() and the line text of sheetPrint(), or its value is lost on the way to
// the save or goes unnoticed as a change.
common::LineGridSetup sheetGridSetup()
{
    using common::EnterMove;
    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.keyRefusal = AttendanceStore::kNotNumber;
    setup.lastLine = common::LastLine::WrapToFirst;
    common::LineColumn department{QStringLiteral("部门名称"), 2000};
    department.key = true;
    // Overtime is the last figure to type, so Enter goes on to the next line and lands in 出勤
    // there, passing over the department and the name. On the last line the walk starts again at
    // the first.
    common::LineColumn overtime = common::numberColumn("加班", 1200, EnterMove::NextLine);
    overtime.enterColumn = ColPresent;
    setup.columns = {department,
                     common::LineColumn{QStringLiteral("姓名"), 2200},
                     common::numberColumn("出勤", 1200),
                     common::numberColumn("事假", 1200),
                     common::numberColumn("病假", 1200),
                     overtime,
                     // Whom the line is for: namesakes of one department are
                     // told apart by it, and the save stores it.
                     common::LineColumn{QStringLiteral("员工编号"), 1200}};
    return setup;
}

// Gives slots + 4 headers: three leading columns, the numbered slots and the total. With 31 slots
// that is 35, which has to agree with columnCount() of the model.
QStringList tableHeaders(int slots, const QString& suffix)
{
    QStringList headers{QStringLiteral("序号"), QStringLiteral("部门"), QStringLiteral("姓名")};
    for (int i = 1; i <= slots; ++i)
        headers << QString::number(i) + suffix;
    headers << QStringLiteral("合计");
    return headers;
}

// Widths in fifteenths of a pixel, in header order; showAttendanceTable() divides them by 15. A
// day column of 400 becomes 26 pixels, a month column of 600 becomes 40, and the total of 800
// becomes 53, since the division drops the remainder.
QList<int> tableWidths(int slots)
{
    QList<int> widths{500, 1200, 1200};
    for (int i = 0; i < slots; ++i)
        widths << (slots == 12 ? 600 : 400);
    widths << 800;
    return widths;
}

QLabel* titleLabel(const char* name, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromUtf8(name));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(15.75);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QComboBox* siteBox(const QString& name)
{
    // Filled only by its picker button.
    QComboBox* box = common::makeEditableCombo(name);
    // The box takes no typing or focus while disabled, so a refusal about the site has to send the
    // focus to the picker button beside it, as focusSheetField() does.
    box->setEnabled(false);
    return box;
}

} // namespace

// ---------------------------------------------------------------- tables

namespace {

// Read-only model of one attendance table. Column 0 is the row number, 1 the department, 2 the
// person, 3 to slots_ + 2 the slots and slots_ + 3 the total; with 31 slots the days are columns 3
// to 33 and the total is column 34. A row must bring at least slots_ cells, because data() indexes
// them without a check.
class AttendanceTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the whole table. The slot count changes inside the reset as well, since
    // columnCount() and the headers follow from it and the view must not ask for the old columns
    // in between.
    void show(std::vector<AttendanceTableRow> rows, int slots)
    {
        beginResetModel();
        rows_ = std::move(rows);
        slots_ = slots;
        endResetModel();
    }
    // A valid parent means a question about the children of a cell; a flat table answers 0 to
    // that, as Qt expects of table models.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : slots_ + 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const AttendanceTableRow& row = rows_[size_t(index.row())];
        const int c = index.column();
        // The number comes from the row's position and is not stored in the row, so it runs from 1
        // without gaps whatever rows are shown.
        if (c == 0)
            return QString::number(index.row() + 1);
        if (c == 1)
            return row.department;
        if (c == 2)
            return personEntry(row.person, row.employee, row.namesake);
        if (c == slots_ + 3)
            return common::plainNumber(row.total);
        // A slot without a value stays blank on screen, which keeps it apart from a recorded 0.
        // The first slot stands in column 3, hence the offset.
        const std::optional<double>& cell = row.cells[size_t(c - 3)];
        return cell ? common::plainNumber(*cell) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // Twelve slots are taken to be the months of a year and read 1月 to 12月; any other count is
        // headed by the bare number. value() gives an empty text for a section past the end.
        return tableHeaders(slots_, slots_ == 12 ? QStringLiteral("月") : QString()).value(section);
    }

private:
    std::vector<AttendanceTableRow> rows_{};
    // A view that was never filled already has the 35 columns of a month table.
    int slots_ = 31;
};

} // namespace

// Builds the view together with its model, which the view owns as its parent.
// showAttendanceTable() casts the model back to AttendanceTableModel unchecked, so it may be given
// only views made here.
QTableView* makeAttendanceTableView()
{
    auto* view = new QTableView;
    view->setObjectName(QStringLiteral("MSFHz"));
    view->setModel(new AttendanceTableModel(view));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->setWordWrap(false);
    common::attachGridBehaviour(view, common::GridBehaviour::WheelByRow);
    return view;
}

// Fills the grid and then sets its widths and hidden columns, in that order, because the columns
// must exist first. slots is the number of slots the model holds; shownSlots is how many of them
// are visible, and a negative value shows them all.
void showAttendanceTable(QTableView& grid, std::vector<AttendanceTableRow> rows, int slots, int shownSlots)
{
    static_cast<AttendanceTableModel*>(grid.model())->show(std::move(rows), slots);
    const QList<int> widths = tableWidths(slots);
    // A figure such as 1.5 stays on one line, in a column it fits.
    const int figure = grid.fontMetrics().horizontalAdvance(QStringLiteral("10.5")) + 8;
    for (int c = 0; c < widths.size(); ++c)
        grid.setColumnWidth(c, c >= 3 ? std::max(widths.at(c) / 15, figure) : widths.at(c) / 15);
    // The department and a namesake's name with his number show whole.
    const QAbstractItemModel& shown = *grid.model();
    // These two columns start at 80 pixels and widen to the longest text in any row plus a margin
    // of 12. Every row is measured, including those scrolled out of view.
    for (int c : {1, 2}) {
        int widest = grid.columnWidth(c);
        for (int r = 0; r < shown.rowCount(); ++r)
            widest = std::max(widest, grid.fontMetrics().horizontalAdvance(shown.index(r, c).data().toString()) + 12);
        grid.setColumnWidth(c, widest);
    }
    // A month has the days it has; the table keeps its 31 for the print.
    const int days = shownSlots < 0 ? slots : shownSlots;
    // Each slot column is set either way, so days hidden for a short month come back for a longer
    // one. With 28 days shown, columns 31 to 33, the days 29 to 31, are hidden; the total in
    // column 34 lies outside the loop and stays.
    for (int c = 3; c < slots + 3; ++c)
        grid.setColumnHidden(c, c - 3 >= days);
}

// Copies the grid's present contents into a work table and has the report read that table. Returns
// false after a message when there are no rows or the table cannot be written; otherwise it
// returns what the report call gives.
bool printAttendanceTable(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                          const QTableView& grid, const AttendanceTablePrint& print,
                          const common::ReportOutput& output, QWidget* parent)
{
    const QAbstractItemModel& shown = *grid.model();
    // Reads the text on display, not the stored row, so that the printed names and figures are
    // those the user sees.
    const auto cellOf = [&shown](int r, int c) { return platform::trimmedText(shown.index(r, c).data().toString()); };
    if (shown.rowCount() == 0) {
        prompter.tell(AttendanceWindow::kNothingToPrint);
        return false;
    }
    using common::WorkColumn;
    using common::WorkColumnType;
    // The report's work table has its slot columns named with the prefix in front, 日1 or 月1,
    // unlike the screen headers. The report depends on these names.
    const QString slotPrefix = print.slots == 12 ? QStringLiteral("月") : QStringLiteral("日");
    QList<WorkColumn> columns{{QStringLiteral("部门"), WorkColumnType::Text, 30},
                              {QStringLiteral("姓名"), WorkColumnType::Text, 30}};
    for (int i = 1; i <= print.slots; ++i)
        columns << WorkColumn{slotPrefix + QString::number(i), WorkColumnType::Double};
    columns << WorkColumn{QStringLiteral("合计"), WorkColumnType::Double};
    // Rows as the grid shows them now: its order, and an empty cell as 0.
    std::vector<QVariantList> rows;
    for (int r = 0; r < shown.rowCount(); ++r) {
        QVariantList values{cellOf(r, 1), cellOf(r, 2)};
        // The upper bound takes in the total, so 31 slots give 32 figures; with the two texts that
        // makes 34 values, one for each entry of columns and in the same order. A hidden slot goes
        // in as null, so day 31 of a 30-day month differs from an empty day, which becomes 0.
        for (int c = 3; c <= print.slots + 3; ++c)
            values << (grid.isColumnHidden(c) ? QVariant(QMetaType(QMetaType::Double))
                                              : QVariant(common::typedNumber(cellOf(r, c)).value_or(0)));
        rows.push_back(values);
    }
    // Declared outside the tryDb block because the report finds the table by its name later on;
    // the object has to live until PrintDocumentReport() has returned.
    common::WorkTable table(db, session);
    // Creating and filling count as one step: if either fails, nothing is printed and the user
    // gets a single message.
    const bool filled = common::tryDb([&] {
        table.createWithColumns(columns);
        table.insertRows(columns, rows);
    });
    if (!filled) {
        prompter.tell(common::kReadFailed);
        return false;
    }
    common::PrintRequest request;
    request.workTable = table.name();
    request.reportFile = common::reportFileFor(print.reportBase, common::PaperChoice::StandardA4);
    request.formulas.insert(QStringLiteral("TitleName"), print.title);
    request.output = output;
    return common::PrintDocumentReport(db, prompter, request, common::systemHasPrinter, parent);
}

// Offers seven years around the server's current one: in 2024 the list runs from 2019 to 2025. If
// the server cannot be asked, the local clock decides, so the window still opens with a usable
// list.
QStringList attendanceYears(platform::Db& db)
{
    const int year = common::readOr([&] { return db.serverToday().year(); }, QDate::currentDate().year());
    QStringList years;
    for (int y = year - 5; y <= year + 1; ++y)
        years << QString::number(y);
    return years;
}

// ---------------------------------------------------------------- window

AttendanceWindow::AttendanceWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                   AttendanceWindowLinks links, QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links)),
      store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("员工考勤管理"));
    // Found stored after all: the sheet is the stored day, and what was
    // typed since may go back over it as its correction; an import has
    // nothing more to show than that.
    unsettledSheet_ = new common::UnsettledWrite(*this, prompter_, [this](const QString&) { showStoredDay(); },
                                                 QStringLiteral("sheet"));
    // The callbacks work on the live sheet: sheetPrint() tells one state of the typing from
    // another, takeTypedSheet() keeps a copy that can be put back over the stored day, and
    // holdStoredDayAsSaved() closes the sheet when nothing was put back.
    unsettledSheet_->keepsTyping(
        {[this] { return sheetPrint(); }, [this] { return takeTypedSheet(); }, {}, [this] { holdStoredDayAsSaved(); }});
    unsettledImport_ = new common::UnsettledWrite(*this, prompter_, {}, QStringLiteral("import"));
    build();
    // Built after the toolbars, so that 保存 coming on or off is seen; the
    // registry's own would not know 刷新 drops the sheet.
    guard_ = new common::EntryGuard(*this, prompter_);
    common::installEnterWalk(this);
    // Has to follow build(), whose toolbar and boxes it switches, and the making of guard_, which
    // watches 保存 being switched.
    setEntryState(AttendanceMode::Idle);
    resize(1100, 720);
    common::keepCentredOnScreen(*this);
}

// Lays out the function tree on the left and the pages on the right. The pages are added in the
// order that EntryTab, MonthTab and DeletionTab count them, and the tree keys follow the same
// order.
void AttendanceWindow::build()
{
    auto* side = common::makeToolbar(QStringLiteral("Toolbar1"), {QStringLiteral("查询"), QStringLiteral("退出")},
                                     [this](const QString&) { reject(); });
    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("Tree"));
    tree_->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("员工考勤管理")});
    root->setData(0, Qt::UserRole, QStringLiteral("bh"));
    // The digits of a key are the page's position counted from 1; treeClicked() works the tab
    // index out from them. A new page needs its key in step with its tab.
    const char* children[][2] = {{"bh01", "员工考勤登记"}, {"bh02", "月考勤汇总"}, {"bh03", "考勤删除"}};
    for (const auto& child : children) {
        auto* item = new QTreeWidgetItem(root, {QString::fromUtf8(child[1])});
        item->setData(0, Qt::UserRole, QString::fromUtf8(child[0]));
    }
    tree_->expandAll();
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { treeClicked(item->data(0, Qt::UserRole).toString()); });

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    auto* caption = new QLabel(QStringLiteral("功能选择区"));
    caption->setObjectName(QStringLiteral("lblTitle"));
    leftLayout->addWidget(caption);
    leftLayout->addWidget(tree_, 1);
    leftLayout->addWidget(side);
    left->setMaximumWidth(220);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    tabs_->addTab(buildEntryTab(), QStringLiteral("员工考勤登记"));
    tabs_->addTab(buildMonthTab(), QStringLiteral("月考勤汇总"));
    tabs_->addTab(buildDeletionTab(), QStringLiteral("考勤删除"));
    // The user's rights decide the tabs; a profile may narrow them.
    tabs_->setTabEnabled(EntryTab, store_.mayEnter());
    tabs_->setTabEnabled(MonthTab, store_.mayReadMonth());
    tabs_->setTabEnabled(DeletionTab, store_.mayDelete());
    // Opens the first page the user may use. When no page is allowed, the loop ends without
    // choosing one.
    for (int tab = 0; tab < tabs_->count(); ++tab)
        if (tabs_->isTabEnabled(tab)) {
            tabs_->setCurrentIndex(tab);
            break;
        }

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left);
    layout->addWidget(tabs_, 1);
}

// Applies a caption, a choice of pages and a starting page on top of the user's rights. It can
// switch tabs off but does not switch any on, so a profile cannot grant a page that store_
// refused.
void AttendanceWindow::applyProfile(const app::WindowProfile& profile)
{
    if (!profile.caption.isEmpty())
        setWindowTitle(profile.caption);
    // An empty list means no restriction, not that all pages are hidden.
    if (!profile.visiblePages.isEmpty())
        for (int tab = 0; tab < tabs_->count(); ++tab)
            if (!profile.visiblePages.contains(tab))
                tabs_->setTabEnabled(tab, false);
    // A negative page means that the profile makes no choice. isTabEnabled() is false for an index
    // past the last tab too, so such a page is ignored.
    if (profile.selectedPage >= 0 && tabs_->isTabEnabled(profile.selectedPage))
        tabs_->setCurrentIndex(profile.selectedPage);
}

// Makes the button that chooses a site. The index goes into the object name, by which
// focusSheetField() finds cmdgd0, and the caller code tells the picker which page is asking.
// Without a pickSite link the click does nothing.
QPushButton* AttendanceWindow::sitePicker(int index, int callerCode)
{
    auto* button = common::makeButton(QStringLiteral("cmdgd%1").arg(index), QStringLiteral("…"));
    button->setMaximumWidth(28);
    connect(button, &QPushButton::clicked, this, [this, callerCode] {
        if (links_.pickSite)
            links_.pickSite(*this, callerCode);
    });
    return button;
}

QWidget* AttendanceWindow::buildEntryTab()
{
    // The order of these captions fixes the action numbers 1 to 5 that setEntryState() switches,
    // and sheetCommand() compares the texts themselves. Both must follow when a caption is moved
    // or renamed.
    sheetBar_ = common::makeToolbar(QStringLiteral("TobarKQ"),
                                    {QStringLiteral("添加"), QStringLiteral("保存"), QStringLiteral("查询"),
                                     QStringLiteral("刷新"), QStringLiteral("导入")},
                                    [this](const QString& caption) { sheetCommand(caption); });

    frm1_ = new QGroupBox(QStringLiteral("考勤参数设定"));
    frm1_->setObjectName(QStringLiteral("Frm1"));
    cmbKq_[0] = siteBox(QStringLiteral("CmbKq0"));
    cmbKq_[1] = common::makeEditableCombo(QStringLiteral("CmbKq1"));
    cmbKq_[2] = common::makeEditableCombo(QStringLiteral("CmbKq2"));
    txtKq_ = common::makeTextBox(QStringLiteral("TxtKq"));
    QDateEdit* picker = common::makeDatePicker(QStringLiteral("DTPKqdj"), txtKq_);
    auto* confirm = common::makeButton(QStringLiteral("Cmd0"), QStringLiteral("确定"));
    auto* reset = common::makeButton(QStringLiteral("Cmd1"), QStringLiteral("重置"));
    connect(confirm, &QPushButton::clicked, this, &AttendanceWindow::loadSheet);
    connect(reset, &QPushButton::clicked, this, [this] {
        // A day whose save is not known yet goes with its heading (the
        // guard asked first): lines of no day would stay, and be taken for
        // a change of it once it is found stored.
        if (unsettledSheet_->isPending())
            endEntry();
        // endEntry() does not touch the heading fields, so they are emptied here whether or not a
        // save was pending. With none pending, the listed lines stay as they are.
        for (QComboBox* box : cmbKq_)
            box->setEditText(QString());
        txtKq_->clear();
    });
    nameLabel_ = new QLabel(QStringLiteral("姓名"));
    nameLabel_->setObjectName(QStringLiteral("Label50"));
    auto* fields = new QGridLayout(frm1_);
    fields->addWidget(new QLabel(QStringLiteral("工地名称")), 0, 0);
    fields->addLayout(common::besideButton(cmbKq_[0], sitePicker(0, kSiteCodes[0])), 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("部门")), 0, 2);
    fields->addWidget(cmbKq_[1], 0, 3);
    fields->addWidget(nameLabel_, 0, 4);
    fields->addWidget(cmbKq_[2], 0, 5);
    fields->addWidget(new QLabel(QStringLiteral("考勤日期：")), 1, 0);
    fields->addLayout(common::besideButton(txtKq_, picker), 1, 1);
    fields->addWidget(confirm, 1, 4);
    fields->addWidget(reset, 1, 5);

    pic1_ = new QWidget;
    pic1_->setObjectName(QStringLiteral("Pic1"));
    labHead_ = titleLabel("LabHead", QString());
    grid_ = new common::LineGrid(prompter_, sheetGridSetup());
    grid_->reset(0);
    auto* add = common::makeButton(QStringLiteral("Cmd2"), QStringLiteral("增加"));
    auto* remove = common::makeButton(QStringLiteral("Cmd3"), QStringLiteral("删除行"));
    connect(add, &QPushButton::clicked, this, &AttendanceWindow::addEmployees);
    connect(remove, &QPushButton::clicked, this, &AttendanceWindow::deleteLine);
    auto* note = new QLabel(QStringLiteral("注意：考勤明细可以通过回车键切换及换行"));
    note->setObjectName(QStringLiteral("Label3"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(note, 1);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    auto* gridLayout = new QVBoxLayout(pic1_);
    gridLayout->addWidget(labHead_);
    gridLayout->addLayout(buttons);
    gridLayout->addWidget(grid_->table(), 1);

    // The filter shades a field while it has the focus and refills the lists of the boxes. The
    // site box is left out: it is disabled and has no list of its own to read.
    for (QComboBox* box : {cmbKq_[1], cmbKq_[2]})
        box->installEventFilter(this);
    txtKq_->installEventFilter(this);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(sheetBar_);
    layout->addWidget(frm1_);
    layout->addWidget(pic1_, 1);
    return page;
}

QWidget* AttendanceWindow::buildMonthTab()
{
    auto* frame = new QGroupBox(QStringLiteral("考勤查询汇总条件"));
    frame->setObjectName(QStringLiteral("Frm2"));
    cmbHz_[0] = siteBox(QStringLiteral("CmbHz0"));
    cmbHz_[1] = common::makeEditableCombo(QStringLiteral("CmbHz1"));
    cmbHz_[2] = common::makeEditableCombo(QStringLiteral("CmbHz2"), attendanceYears(db_));
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m);
    cmbHz_[3] = common::makeEditableCombo(QStringLiteral("CmbHz3"), months);
    // Nothing stands chosen at the start, not even the first year or month of a filled list.
    // showMonthTable() can then tell a user who has not chosen from one who has.
    for (QComboBox* box : cmbHz_)
        box->setEditText(QString());
    cmbHz_[1]->installEventFilter(this);
    const char* captions[] = {"确定", "重置", "打印", "年度汇总"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* button = common::makeButton(QStringLiteral("CmdHz%1").arg(i), QString::fromUtf8(captions[i]));
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, i] {
            switch (i) {
            case 0: showMonthTable(); break;
            case 1:
                for (QComboBox* box : cmbHz_)
                    box->setEditText(QString());
                break;
            case 2: printMonthTable(); break;
            default:
                // The year summary is another window, reached through the link. It gets the site,
                // the department and the year as typed; the month plays no part.
                if (links_.openYearSummary)
                    links_.openYearSummary(*this, {cmbHz_[0]->currentText(), cmbHz_[1]->currentText(),
                                                   cmbHz_[2]->currentText()});
            }
        });
    }
    auto* fields = new QGridLayout(frame);
    fields->addWidget(new QLabel(QStringLiteral("工地名称")), 0, 0);
    fields->addLayout(common::besideButton(cmbHz_[0], sitePicker(1, kSiteCodes[1])), 0, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("部门")), 0, 4);
    fields->addWidget(cmbHz_[1], 0, 5);
    fields->addWidget(new QLabel(QStringLiteral("汇总时间：")), 1, 0);
    fields->addWidget(cmbHz_[2], 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("年")), 1, 2);
    fields->addWidget(cmbHz_[3], 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("月")), 1, 4);
    fields->addLayout(buttons, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("说明：查询汇总出来的每天考勤包括正常出勤加上加班")), 2, 0, 1, 6);

    labHz_ = titleLabel("LabHz", QStringLiteral("工地名称"));
    msfHz_ = makeAttendanceTableView();

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addWidget(labHz_);
    layout->addWidget(msfHz_, 1);
    return page;
}

// Builds two independent groups over shared arrays. Of cmbDel_, 0 to 3 are the deletion's site,
// department, year and month, and 4 to 6 the site, department and person of the totals. Of txt_, 0
// and 1 are the date range and 2 to 6 the results.
QWidget* AttendanceWindow::buildDeletionTab()
{
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m);
    cmbDel_[0] = siteBox(QStringLiteral("CmbDel0"));
    cmbDel_[1] = common::makeEditableCombo(QStringLiteral("CmbDel1"));
    cmbDel_[2] = common::makeEditableCombo(QStringLiteral("CmbDel2"), attendanceYears(db_));
    cmbDel_[3] = common::makeEditableCombo(QStringLiteral("CmbDel3"), months);
    cmbDel_[4] = siteBox(QStringLiteral("CmbDel4"));
    cmbDel_[5] = common::makeEditableCombo(QStringLiteral("CmbDel5"));
    cmbDel_[6] = common::makeEditableCombo(QStringLiteral("CmbDel6"));
    for (QComboBox* box : cmbDel_)
        box->setEditText(QString());
    for (int i : {1, 5, 6})
        cmbDel_[size_t(i)]->installEventFilter(this);
    // The first two boxes take dates; the results from index 2 on are read-only because
    // showTotals() writes them.
    for (int i = 0; i < 7; ++i) {
        txt_[size_t(i)] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        txt_[size_t(i)]->installEventFilter(this);
        if (i >= 2)
            txt_[size_t(i)]->setReadOnly(true);
    }

    auto* deletion = new QGroupBox(QStringLiteral("删除条件"));
    deletion->setObjectName(QStringLiteral("Frm"));
    auto* remove = common::makeButton(QStringLiteral("CmdDel"), QStringLiteral("删除"));
    connect(remove, &QPushButton::clicked, this, &AttendanceWindow::deleteMonth);
    auto* d = new QGridLayout(deletion);
    d->addWidget(new QLabel(QStringLiteral("工地名称")), 0, 0);
    d->addLayout(common::besideButton(cmbDel_[0], sitePicker(2, kSiteCodes[2])), 0, 1);
    d->addWidget(new QLabel(QStringLiteral("部门")), 0, 2);
    d->addWidget(cmbDel_[1], 0, 3);
    d->addWidget(new QLabel(QStringLiteral("删除年份")), 1, 0);
    d->addWidget(cmbDel_[2], 1, 1);
    d->addWidget(new QLabel(QStringLiteral("删除月份")), 1, 2);
    d->addWidget(cmbDel_[3], 1, 3);
    d->addWidget(remove, 1, 4);
    d->addWidget(new QLabel(QStringLiteral("说明：考勤删除后将不可恢复，请谨慎操作")), 2, 0, 1, 5);

    auto* totals = new QGroupBox(QStringLiteral("考勤综合条件"));
    totals->setObjectName(QStringLiteral("Frame1"));
    auto* query = common::makeButton(QStringLiteral("Command1"), QStringLiteral("查询"));
    connect(query, &QPushButton::clicked, this, &AttendanceWindow::showTotals);
    auto* t = new QGridLayout(totals);
    t->addWidget(new QLabel(QStringLiteral("工地名称")), 0, 0);
    t->addLayout(common::besideButton(cmbDel_[4], sitePicker(3, kSiteCodes[3])), 0, 1);
    t->addWidget(new QLabel(QStringLiteral("部门")), 0, 2);
    t->addWidget(cmbDel_[5], 0, 3);
    t->addWidget(new QLabel(QStringLiteral("姓名")), 0, 4);
    t->addWidget(cmbDel_[6], 0, 5);
    for (int i = 0; i < 2; ++i) {
        t->addWidget(new QLabel(QString::fromUtf8(i == 0 ? "开始日期" : "结束日期")), 1, 2 * i);
        QDateEdit* picker = common::makeDatePicker(QStringLiteral("DTPfind%1").arg(i), txt_[size_t(i)]);
        t->addLayout(common::besideButton(txt_[size_t(i)], picker), 1, 2 * i + 1);
    }
    t->addWidget(query, 1, 5);
    t->addWidget(new QLabel(QStringLiteral("查询结果")), 2, 0);
    const char* results[] = {"出勤合计", "加班合计", "事假合计", "病假合计", "统计"};
    // Three results go on a row, each a label and a box: the fourth, i = 3, starts row 4 at column
    // 0, and the fifth stands at columns 2 and 3. The captions must keep the order of the shown
    // array in showTotals().
    for (int i = 0; i < 5; ++i) {
        t->addWidget(new QLabel(QString::fromUtf8(results[i])), 3 + i / 3, 2 * (i % 3));
        t->addWidget(txt_[size_t(i + 2)], 3 + i / 3, 2 * (i % 3) + 1);
    }
    t->addWidget(new QLabel(QStringLiteral("统计结果只统计出勤和加班:统计=出勤+加班")), 5, 0, 1, 6);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(deletion);
    layout->addWidget(totals);
    layout->addStretch(1);
    return page;
}

// Shades the watched fields on gaining and losing focus. A list is read again when the focus move
// counts as the user's own, and text boxes drop out there because the cast to a combo box gives
// null. The event is passed on, so the field still handles it.
bool AttendanceWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* field = qobject_cast<QWidget*>(watched);
        common::shadeForFocus(field, event->type() == QEvent::FocusIn);
        if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event))
            if (auto* combo = qobject_cast<QComboBox*>(watched))
                refillOnEntry(combo);
    }
    return QDialog::eventFilter(watched, event);
}

// The lists a field offers are read again each time the user enters it.
void AttendanceWindow::refillOnEntry(QComboBox* combo)
{
    // The four department boxes share one list, and the text already in the box survives the
    // refill.
    if (combo == cmbKq_[1] || combo == cmbHz_[1] || combo == cmbDel_[1] || combo == cmbDel_[5]) {
        common::RefillComboKeepingText(db_, kTradesSql, {}, *combo);
        return;
    }
    if (combo == cmbKq_[2]) {
        // The people a sheet of the site can hold: the site's and those
        // without a site, of the department when one is chosen.
        const common::SqlFragment staff = common::EmployeesOfSite(cmbKq_[0]->currentText());
        // The values are bound in the order of the question marks: first those of the site
        // condition, then the department twice, once for the test for blank and once for the
        // comparison. A blank department therefore lets every trade through. The site condition is
        // joined directly to AND, so it has to begin with a space or a bracket.
        common::RefillComboKeepingText(db_,
                                       QStringLiteral("SELECT DISTINCT 姓名 FROM 员工表 WHERE 姓名 IS NOT NULL AND") + staff.sql
                                           + QStringLiteral(" AND (CAST(? AS VARCHAR(30)) = '' OR 工种 = ?) ORDER BY 姓名"),
                                       staff.params
                                           + QVariantList{platform::trimmedText(cmbKq_[1]->currentText()),
                                                          platform::trimmedText(cmbKq_[1]->currentText())},
                                       *combo);
        return;
    }
    // The totals offer names from the whole register, narrowed by department but not by the site
    // chosen beside them.
    if (combo == cmbDel_[6])
        common::RefillComboKeepingText(
            db_,
            QStringLiteral("SELECT DISTINCT 姓名 FROM 员工表 WHERE 姓名 IS NOT NULL "
                           "AND (CAST(? AS VARCHAR(30)) = '' OR 工种 = ?) ORDER BY 姓名"),
            {platform::trimmedText(cmbDel_[5]->currentText()), platform::trimmedText(cmbDel_[5]->currentText())},
            *combo);
}

// Turns a tree key into a tab: bh02 gives 02, then 2 - 1 = 1, the month page. The root's key bh
// has no digits and gives -1, so a click on it changes nothing, and neither does a click on the
// entry of a disabled tab.
void AttendanceWindow::treeClicked(const QString& key)
{
    const int tab = key.mid(2).toInt() - 1;
    if (key.size() == 4 && tab >= 0 && tab < tabs_->count() && tabs_->isTabEnabled(tab))
        tabs_->setCurrentIndex(tab);
}

// ---------------------------------------------------------------- sheet

void AttendanceWindow::sheetCommand(const QString& caption)
{
    // A save not known yet stays the sheet's: the steps that leave it ask.
    if ((caption == QStringLiteral("添加") || caption == QStringLiteral("查询")) && !unsettledSheet_->mayLeave(caption))
        return;
    // Of the steps below, 保存, 刷新 and 导入 get here without the question about a pending save; 刷新
    // asks through guard_ instead.
    if (caption == QStringLiteral("添加"))
        beginNewDay();
    else if (caption == QStringLiteral("保存"))
        saveSheet();
    else if (caption == QStringLiteral("查询"))
        beginCorrection();
    else if (caption == QStringLiteral("刷新")) {
        // A sheet typed (or refused at its save) is not dropped unasked.
        if (guard_->mayDrop(common::DocumentWindow::kAskReset, caption))
            endEntry();
    }
    else if (caption == QStringLiteral("导入"))
        importWorkbook();
}

// The toolbar, the fields and the name box as each state has them.
void AttendanceWindow::setEntryState(AttendanceMode mode)
{
    mode_ = mode;
    const bool idle = mode == AttendanceMode::Idle;
    const bool correcting = mode == AttendanceMode::Correction;
    // The numbers are toolbar positions from 1: 添加, 保存, 查询, 刷新, 导入. The first list is switched on,
    // the second off. Idle has nothing to save; a correction must be left before a new day is
    // begun; a new day allows neither 添加 nor 查询. 刷新 and 导入 stay on in all three states.
    common::enableActions(sheetBar_, idle ? QList<int>{1, 3, 4, 5} : correcting ? QList<int>{2, 3, 4, 5}
                                                                                : QList<int>{2, 4, 5},
                          idle ? QList<int>{2} : correcting ? QList<int>{1} : QList<int>{1, 3});
    // While idle, neither the heading nor the lines can be typed in. Lines left on show by
    // holdStoredDayAsSaved() are read-only for this reason.
    frm1_->setEnabled(!idle);
    pic1_->setEnabled(!idle);
    nameLabel_->setVisible(correcting);
    cmbKq_[2]->setVisible(correcting);
}

// Opens the heading for a new day. source_ makes the next 确定 list employees and not stored lines.
// The date starts at the server's today, or the local one when the server cannot be read.
void AttendanceWindow::beginNewDay()
{
    setEntryState(AttendanceMode::NewDay);
    source_ = LoadSource::Employees;
    cmbKq_[0]->setEditText(QString());
    cmbKq_[1]->setEditText(QString());
    cmbKq_[2]->setEditText(QString());
    const QDate today = common::readOr([&] { return db_.serverToday(); }, QDate::currentDate());
    txtKq_->setText(today.toString(Qt::ISODate));
    // Lines taken off and a version belong to a stored day; carried over, they would be sent along
    // with the new day's save.
    removed_.clear();
    version_.clear();
    cmbKq_[1]->setFocus(Qt::OtherFocusReason);
}

// Only prepares a correction: the heading fields stay as they are, and the lines and their version
// arrive when 确定 runs loadSheet().
void AttendanceWindow::beginCorrection()
{
    setEntryState(AttendanceMode::Correction);
    source_ = LoadSource::SavedDay;
    removed_.clear();
}

// The sheet's heading goes with its lines: the next day's sheet shows its
// own once 确定 lists it.
void AttendanceWindow::endEntry()
{
    grid_->clear();
    labHead_->clear();
    removed_.clear();
    version_.clear();
    setEntryState(AttendanceMode::Idle);
    // Comes last, so that emptying the grid and switching the toolbar do not count as typing that
    // the user would be asked about.
    guard_->markUnchanged();
}

// Lists the sheet for the heading, from the employees or from the stored day as source_ says. Site
// and date are checked first for both. The lines are read in full before the grid is touched, so a
// failed read leaves the listed sheet as it was.
void AttendanceWindow::loadSheet()
{
    const QString site = platform::trimmedText(cmbKq_[0]->currentText());
    if (site.isEmpty()) {
        prompter_.tell(kChooseSite);
        return;
    }
    if (common::isBlank(txtKq_->text()) || !AttendanceStore::sheetDate(txtKq_->text())) {
        prompter_.tell(common::isBlank(txtKq_->text()) ? AttendanceStore::kEmptyDate : AttendanceStore::kBadDate);
        txtKq_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QDate date = *AttendanceStore::sheetDate(txtKq_->text());
    const QString department = cmbKq_[1]->currentText();
    // A new day's lines depend on the site and the department; the date matters for the heading
    // and the later save.
    if (source_ == LoadSource::Employees) {
        std::vector<AttendanceLine> lines;
        if (!common::tryDb([&] { lines = store_.newDayLines(site, department); })) {
            prompter_.tell(common::kReadFailed);
            return;
        }
        labHead_->setText(cmbKq_[0]->currentText() + platform::trimmedText(txtKq_->text()) + QStringLiteral("员工考勤表"));
        showLines(lines);
        // Listed from the register: nothing typed yet.
        guard_->markUnchanged();
        return;
    }
    if (source_ != LoadSource::SavedDay)
        return;
    LoadedDay day;
    if (!common::tryDb([&] { day = store_.savedDay(site, date, department, cmbKq_[2]->currentText()); })) {
        prompter_.tell(common::kReadFailed);
        return;
    }
    // Shown even when empty, so that the lines of a day listed earlier do not stay under the new
    // conditions.
    showLines(day.lines);
    removed_.clear();
    // The version read with these lines goes back to the store in saveSheet(), so it must be
    // replaced whenever the lines are read again, and never on its own.
    version_ = day.version;
    guard_->markUnchanged();
    if (day.lines.empty()) {
        prompter_.tell(AttendanceStore::kNothingFound);
        return;
    }
    labHead_->setText(site + date.toString(Qt::ISODate) + QStringLiteral("员工考勤表"));
}

// Replaces all lines of the grid. The cells array follows SheetColumn, and its length has to match
// the 7 in the loop below.
void AttendanceWindow::showLines(const std::vector<AttendanceLine>& lines)
{
    grid_->reset(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const AttendanceLine& line = lines[size_t(r)];
        const QString cells[] = {line.department, line.person, line.present, line.personalLeave, line.sickLeave,
                                 line.overtime, line.employee};
        for (int c = 0; c < 7; ++c)
            grid_->setText(r, c, cells[c]);
    }
}

// Reads the grid back in the field order of AttendanceLine. Blank lines are kept and nothing is
// trimmed, so entry r is grid row r; deleteLine() counts on that.
std::vector<AttendanceLine> AttendanceWindow::gridLines() const
{
    std::vector<AttendanceLine> lines;
    for (int r = 0; r < grid_->lineCount(); ++r)
        lines.push_back({grid_->text(r, ColDepartment), grid_->text(r, ColPerson), grid_->text(r, ColPresent),
                         grid_->text(r, ColPersonalLeave), grid_->text(r, ColSickLeave),
                         grid_->text(r, ColOvertime), grid_->text(r, ColEmployee)});
    return lines;
}

// Offers the site's employees that can still be added and appends those picked. The sheet is
// rebuilt only at the end, so a failed read or an empty pick leaves the grid untouched.
void AttendanceWindow::addEmployees()
{
    const QString site = platform::trimmedText(cmbKq_[0]->currentText());
    if (site.isEmpty()) {
        prompter_.tell(kChooseSite);
        return;
    }
    if (!links_.pickEmployees)
        return;
    std::vector<AttendanceLine> listed = gridLines();
    std::vector<AttendanceLine> addable;
    if (!common::tryDb([&] { addable = store_.addableEmployees(site, listed); })) {
        prompter_.tell(common::kReadFailed);
        return;
    }
    // Number, department, name is the order in both directions: the picked rows are read back
    // below by the same positions.
    std::vector<QStringList> offered;
    for (const AttendanceLine& line : addable)
        offered.push_back({line.employee, line.department, line.person});
    const QList<QStringList> picked = links_.pickEmployees(*this, std::move(offered));
    // The listed lines stay, wherever blank lines stood between them; the
    // picked ones follow the last of them.
    std::vector<AttendanceLine> lines;
    for (const AttendanceLine& line : listed)
        if (!common::isBlank(line.department) || !common::isBlank(line.person))
            lines.push_back(line);
    // Remembers how many lines were there before. If all the picked people are listed already, the
    // size is still the same, and the grid is not redrawn and keeps its blank lines.
    const size_t kept = lines.size();
    for (const QStringList& row : picked) {
        AttendanceLine line;
        line.department = platform::trimmedText(row.value(1));
        line.person = platform::trimmedText(row.value(2));
        line.employee = platform::trimmedText(row.value(0));
        // A line without a number is whoever its names fit; one with a
        // number is that employee only, a namesake of his being another.
        const bool already = std::any_of(lines.begin(), lines.end(), [&](const AttendanceLine& l) {
            // When both sides have a number, the numbers alone decide: 12 and 15 with the same
            // name and department are two people. If either lacks one, department and name are
            // compared. The search covers lines added in this same run, so a person picked twice
            // is added once.
            if (!common::isBlank(l.employee) && !line.employee.isEmpty())
                return platform::trimmedText(l.employee) == line.employee;
            return platform::trimmedText(l.department) == line.department
                   && platform::trimmedText(l.person) == line.person;
        });
        // One duplicate does not end the run; the user is told and the other picks are still
        // added.
        if (already) {
            prompter_.tell(line.person + AttendanceStore::kAlreadyListed);
            continue;
        }
        lines.push_back(line);
    }
    if (lines.size() != kept)
        showLines(lines);
}

void AttendanceWindow::deleteLine()
{
    const int row = grid_->table()->currentRow();
    // The current row may be -1 when nothing is selected, or lie past the last sheet line; neither
    // can be deleted.
    if (mode_ == AttendanceMode::Idle || row < 0 || row >= grid_->lineCount())
        return;
    // A stored line goes with the save, not at the click.
    if (mode_ == AttendanceMode::Correction && !common::isBlank(grid_->text(row, ColDepartment)))
        removed_.push_back(gridLines()[size_t(row)]);
    // By now a line to be remembered is in removed_, which had to happen while it still stood in
    // the grid. The sole line goes by reset(0), which leaves a sheet of no lines.
    if (grid_->lineCount() == 1)
        grid_->reset(0);
    else
        grid_->deleteCurrentLine();
}

// Leads the user to the cause of a refused save. The site box is disabled, so its picker gets the
// focus; a refusal about neither date nor site is looked for among the lines, starting from 出勤.
// The name cmdgd0 must match the one set by sitePicker().
void AttendanceWindow::focusSheetField(const common::Refusal& refusal)
{
    if (refusal.field == AF::kDate)
        txtKq_->setFocus(Qt::OtherFocusReason);
    else if (refusal.field == AF::kSite)
        findChild<QPushButton*>(QStringLiteral("cmdgd0"))->setFocus(Qt::OtherFocusReason);
    else
        common::focusRefusedLine(*grid_->table(), refusal, ColPresent);
}

void AttendanceWindow::saveSheet()
{
    // A cell still being edited has not reached the grid's text yet, so it is committed before
    // gridLines() reads it. If the commit is refused, the save ends here with the editor's value
    // still to be put right.
    if (!grid_->commitEditor())
        return;
    // One copy of the sheet serves both the check and the save, so the two cannot see different
    // contents. The steps hold it by reference, and it therefore has to outlive runSave().
    AttendanceSheet sheet;
    sheet.mode = mode_;
    sheet.site = cmbKq_[0]->currentText();
    sheet.date = txtKq_->text();
    sheet.version = version_;
    sheet.lines = gridLines();
    sheet.removed = removed_;
    common::SaveSteps steps;
    steps.check = [&] { return AttendanceStore::check(sheet); };
    steps.save = [&](const common::Answers&) { return store_.saveDay(sheet); };
    // The same day's sheet is asked after first; the lines listed again by
    // 确定 are still that sheet.
    unsettledSheet_->about(platform::trimmedText(sheet.site) + u'|' + platform::trimmedText(sheet.date));
    steps.entry = QStringLiteral("sheet");
    steps.fields = [this] { return sheetPrint(); };
    const common::SaveOutcome outcome = common::runSave(*this, prompter_, steps);
    // The store's answer did not arrive. The day is noted as it was sent, because the user may
    // change the heading before it is found stored and showStoredDay() has to list it.
    if (outcome.status == common::SaveOutcome::Status::Unknown)
        sentDay_ = {platform::trimmedText(sheet.site), platform::trimmedText(sheet.date), cmbKq_[1]->currentText()};
    // An unsaved sheet stays open with its lines, so the user can correct the marked field and
    // save again.
    if (!outcome.saved()) {
        focusSheetField(outcome.refusal);
        return;
    }
    showSheetSaved();
}

// The sheet is put away, and the next day's may be begun at once.
void AttendanceWindow::showSheetSaved()
{
    // The sheet is closed before the question, so a no leaves the window idle with an empty
    // heading and a yes starts a new day from a clean state.
    endEntry();
    for (QComboBox* box : {cmbKq_[0], cmbKq_[1]})
        box->setEditText(QString());
    txtKq_->clear();
    if (prompter_.confirm(kAskNextDay))
        beginNewDay();
}

// The sheet whose save was found stored after all: its day as 查询 and
// 确定 show it, for correction.
void AttendanceWindow::showStoredDay()
{
    // A closed window or a sheet already put away has no place to show the day.
    if (!isVisible() || mode_ == AttendanceMode::Idle)
        return;
    // beginCorrection() comes first, since it points source_ at the stored day, and the fields are
    // filled before loadSheet() reads them. The person is left blank so that the whole
    // department's day is listed.
    beginCorrection();
    cmbKq_[0]->setEditText(sentDay_.site);
    txtKq_->setText(sentDay_.date);
    cmbKq_[1]->setEditText(sentDay_.department);
    cmbKq_[2]->setEditText(QString());
    loadSheet();
}

// Shown, nothing typed put back over it: the stored day stays listed as a
// save leaves the sheet, taking no typing, 添加 on.
void AttendanceWindow::holdStoredDayAsSaved()
{
    // The user may have moved on to another state since the day was shown; that state is left
    // alone. Unlike endEntry(), the steps below keep the lines and the title on screen.
    if (mode_ != AttendanceMode::Correction)
        return;
    removed_.clear();
    version_.clear();
    setEntryState(AttendanceMode::Idle);
    guard_->markUnchanged();
}

// What the sheet's save sends: its day, its lines and the stored lines
// taken off.
QString AttendanceWindow::sheetPrint() const
{
    // The cells of a line are joined with a bar, as in A|B|1|0|0|2|7, and a line taken off gets a
    // minus in front. Without the sign, a line listed and the same line removed could give the
    // same text and the change would be missed.
    const auto lineText = [](const AttendanceLine& l) {
        return QStringList{l.department, l.person, l.present, l.personalLeave, l.sickLeave, l.overtime, l.employee}
            .join(u'|');
    };
    QStringList parts{platform::trimmedText(cmbKq_[0]->currentText()), platform::trimmedText(txtKq_->text())};
    for (const AttendanceLine& line : gridLines())
        parts << lineText(line);
    for (const AttendanceLine& line : removed_)
        parts << u'-' + lineText(line);
    return parts.join(QChar(0x1f));
}

// The lines typed, put back whole over the stored day: each carries whom
// it is for, so the correction names the same person-days, whatever order
// the stored day is listed in.
std::function<void()> AttendanceWindow::takeTypedSheet()
{
    // The lines are copied now, while they are still in the grid; the function returned is run
    // after the stored day has been listed over them. It leaves version_ alone, so the next save
    // carries the version just read with the stored day.
    return [this, typed = gridLines(), removed = removed_] {
        showLines(typed);
        removed_ = removed;
    };
}

// Imports a workbook chosen through the link. A missing link or an empty path ends it without a
// message.
void AttendanceWindow::importWorkbook()
{
    const QString path = links_.chooseImportFile ? links_.chooseImportFile(*this) : QString();
    if (path.isEmpty())
        return;
    // Each read of the file (the question runs the import twice) can be
    // stopped, which ends the import without a word; the strip is gone
    // before the question shows.
    common::SaveSteps steps;
    // The outcome starts as a refusal without text. If the read is stopped before the store
    // answers, that is what comes back, and so nothing counts as imported. The answers carry the
    // user's replies into the second run.
    steps.save = [&](const common::Answers& answers) {
        common::SaveOutcome outcome = common::SaveOutcome::refused({});
        common::readWithProgress(this, [&](const common::Progress& progress) {
            outcome = store_.importWorkbook(path, answers, progress);
        });
        return outcome;
    };
    // The path identifies the import: choosing the same file again after a lost answer is the same
    // write, another file is a new one.
    unsettledImport_->about(path);
    steps.entry = QStringLiteral("import");
    if (common::runSave(*this, prompter_, steps).saved())
        prompter_.inform(QString(), kImported);
}

// ---------------------------------------------------------------- month table

void AttendanceWindow::showMonthTable()
{
    // Emptied before any check, so a refusal or a failed read does not leave another month's rows
    // under the conditions now in the fields.
    showAttendanceTable(*msfHz_, {}, 31);
    const QString site = platform::trimmedText(cmbHz_[0]->currentText());
    if (site.isEmpty()) {
        prompter_.tell(AttendanceStore::kEmptySite);
        return;
    }
    if (common::isBlank(cmbHz_[2]->currentText())) {
        prompter_.tell(AttendanceStore::kEmptyYear);
        cmbHz_[2]->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (common::isBlank(cmbHz_[3]->currentText())) {
        prompter_.tell(AttendanceStore::kEmptyMonth);
        cmbHz_[3]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The boxes can be typed in, so the number at the start of the text is used, and a fraction is
    // cut off.
    const int year = int(common::leadingNumber(cmbHz_[2]->currentText()));
    const int month = int(common::leadingNumber(cmbHz_[3]->currentText()));
    AttendanceTableAnswer answer;
    if (!common::tryDb([&] { answer = store_.monthTable(site, cmbHz_[1]->currentText(), year, month); })) {
        prompter_.tell(common::kReadFailed);
        return;
    }
    // A refusal is an answer of the store about the conditions, apart from a failed read, which
    // tryDb reports above. In both cases the table stays empty.
    if (!answer.refusal.isEmpty()) {
        common::tellRefusal(prompter_, answer.refusal);
        return;
    }
    labHz_->setText(site + platform::trimmedText(cmbHz_[2]->currentText()) + QStringLiteral("年") +
                    platform::trimmedText(cmbHz_[3]->currentText()) + QStringLiteral("月份考勤"));
    // The model gets all 31 slots and the view shows as many as the month has: 30 for April, 28 or
    // 29 for February.
    showAttendanceTable(*msfHz_, std::move(answer.rows), 31, QDate(year, month, 1).daysInMonth());
}

void AttendanceWindow::printMonthTable()
{
    // Prints the table as last shown, under the title set with it; conditions changed since then
    // have no effect until 确定 is pressed.
    printAttendanceTable(db_, prompter_, session_, *msfHz_, {QStringLiteral("kqhz"), labHz_->text(), 31},
                         printOutput_, this);
}

// ---------------------------------------------------------------- totals and deletion

void AttendanceWindow::showTotals()
{
    // Sums attendance by site, department, person and dates, then writes five figures into the
    // read-only boxes. They change only after a successful answer, so a refusal leaves the earlier
    // result standing.
    AttendanceFilter filter;
    filter.site = cmbDel_[4]->currentText();
    filter.department = cmbDel_[5]->currentText();
    filter.person = cmbDel_[6]->currentText();
    // Box 0 is the start date and box 1 the end. A blank one leaves its side of the filter unset;
    // one that is no date stops the query and gets the focus.
    for (int i = 0; i < 2; ++i) {
        const QString text = platform::trimmedText(txt_[size_t(i)]->text());
        if (text.isEmpty())
            continue;
        const std::optional<QDate> day = AttendanceStore::sheetDate(text);
        if (!day) {
            prompter_.tell(AttendanceStore::kBadDate);
            txt_[size_t(i)]->setFocus(Qt::OtherFocusReason);
            return;
        }
        (i == 0 ? filter.from : filter.to) = *day;
    }
    AttendanceTotalsAnswer answer;
    if (!common::tryDb([&] { answer = store_.totals(filter); })) {
        prompter_.tell(common::kReadFailed);
        return;
    }
    if (!answer.refusal.isEmpty()) {
        common::tellRefusal(prompter_, answer.refusal);
        return;
    }
    const AttendanceTotals& t = answer.totals;
    // The order is that of the result captions: present, overtime, personal leave, sick leave,
    // then the sum. Present 22 and overtime 3.5 give 25.5; leave is not counted in.
    const double shown[] = {t.present, t.overtime, t.personalLeave, t.sickLeave, t.present + t.overtime};
    for (int i = 0; i < 5; ++i)
        txt_[size_t(i + 2)]->setText(common::plainNumber(shown[i]));
}

// Deletes a month's attendance under the chosen conditions. The rows are counted first, the user
// confirms that number, and then the same filter is used to delete, so the question and the
// deletion speak of the same conditions.
void AttendanceWindow::deleteMonth()
{
    AttendanceFilter filter;
    filter.site = cmbDel_[0]->currentText();
    filter.department = cmbDel_[1]->currentText();
    filter.year = int(common::leadingNumber(cmbDel_[2]->currentText()));
    filter.month = int(common::leadingNumber(cmbDel_[3]->currentText()));
    // The same conditions are the same deletion: one whose answer was lost
    // is asked after before its rows are counted again.
    QStringList conditions;
    // Joined with bars, the four trimmed texts name this deletion to runDelete(); blank ones keep
    // their place, so a missing department cannot be confused with a missing month.
    for (int i = 0; i < 4; ++i)
        conditions << platform::trimmedText(cmbDel_[size_t(i)]->currentText());
    // Lives outside the call because the step below fills it and it is read after runDelete() has
    // returned.
    QStringList notices;
    const common::WriteOutcome outcome =
        common::runDelete(*this, prompter_, common::DeleteOf{conditions.join(u'|'), {}}, {}, [&] {
            // A refusal of the conditions ends the step here, before the user is asked to confirm
            // anything.
            const AttendanceCountAnswer count = store_.deletionCount(filter);
            if (!count.refusal.isEmpty())
                return common::WriteOutcome::refused(count.refusal);
            if (!prompter_.confirm(kAskDeletion.arg(count.count)))
                return common::WriteOutcome{};
            common::WriteOutcome done = store_.deleteMonth(filter);
            // Told below, in a box of the program's own title.
            notices = std::exchange(done.notices, {});
            return done;
        });
    // The conditions stay in the fields when nothing was deleted. Refusals about the year or the
    // month lead to their box; others leave the focus where it is.
    if (!outcome.ok) {
        if (outcome.refusal.field == AF::kYear)
            cmbDel_[2]->setFocus(Qt::OtherFocusReason);
        else if (outcome.refusal.field == AF::kMonth)
            cmbDel_[3]->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (const QString& notice : notices)
        prompter_.inform(QString(), notice);
    // Clears the deletion's own four boxes, so another click does not repeat the deletion; the
    // conditions of the totals, from index 4 on, are kept.
    for (int i = 0; i < 4; ++i)
        cmbDel_[size_t(i)]->setEditText(QString());
}

} // namespace employees
