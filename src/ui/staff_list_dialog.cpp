/*
 * Lists the employees matching four optional conditions and prints them by way of a work table. A
 * click on 确定 passes the raw box texts to StaffListStore, which turns them into bound conditions
 * and fills the table; the dialog turns the outcome into a message and focus, and prints only when
 * rows were listed. The table's name is all that links building and printing, so the build has to
 * come first.
 */
#include "ui/staff_list_dialog.h"

#include "common/read_or.h"
#include "ui/date_dialog.h"
#include "common/db_routines.h"
#include "ui/enter_walk.h"
#include "ui/widgets.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace common {

namespace {

} // namespace

// Tries each format in turn and takes the first that gives a valid date. Empty text, blanks and
// impossible days such as 2024-2-30 all give nullopt, so a caller that allows an empty box must
// test for that first.
std::optional<QDate> recognisedDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QStringList formats{QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy.M.d"),
                        QStringLiteral("yyyy年M月d日")};
    // The form the calendar writes into the box.
    QString localeFormat = QLocale().dateFormat(QLocale::ShortFormat);
    // Widens a two-digit year, so d/M/yy becomes d/M/yyyy; Qt would read the short form as a year
    // of the 1900s. The lookarounds leave an existing yyyy whole.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    formats << localeFormat.replace(shortYear, QStringLiteral("yyyy"));
    for (const QString& format : formats) {
        const QDate date = QLocale().toDate(trimmed, format);
        if (date.isValid())
            return date;
        const QDate plain = QDate::fromString(trimmed, format);
        if (plain.isValid())
            return plain;
    }
    return std::nullopt;
}

StaffListStore::StaffListStore(platform::Db& db, QString workTable)
    : db_(db), workTable_(std::move(workTable))
{
}

// Both dates are checked before the database is touched, so a bad date leaves the work table as it
// was; with two bad dates the first is reported. Each condition is appended together with its
// parameter, which keeps the values in the order of the question marks.
StaffListStore::Outcome StaffListStore::buildStaffListTable(const StaffListFilter& filter)
{
    QStringList conditions;
    QVariantList params;
    if (const QString department = filter.department.trimmed(); !department.isEmpty()) {
        conditions << QStringLiteral("工种 = ?");
        params << department;
    }
    if (const QString wageType = filter.wageType.trimmed(); !wageType.isEmpty()) {
        conditions << QStringLiteral("工资类型 = ?");
        params << wageType;
    }
    // A box of blanks only is not empty: it fails the date test.
    if (!filter.firstArrival.isEmpty()) {
        const std::optional<QDate> first = recognisedDate(filter.firstArrival);
        if (!first)
            return Outcome::BadFirstDate;
        conditions << QStringLiteral("到岗日期 >= ?");
        params << *first;
    }
    if (!filter.lastArrival.isEmpty()) {
        const std::optional<QDate> last = recognisedDate(filter.lastArrival);
        if (!last)
            return Outcome::BadLastDate;
        // The day after, exclusive, keeps the whole last day: 2024-03-31 becomes < 2024-04-01, so
        // an arrival on the 31st counts even if its value carries a time.
        conditions << QStringLiteral("到岗日期 < ?");
        params << last->addDays(1);
    }

    QString select = QStringLiteral("SELECT * FROM 员工表");
    // With every box empty there is no WHERE, and all employees are listed.
    if (!conditions.isEmpty())
        select += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    select += QStringLiteral(" ORDER BY 到岗日期, 编号");
    return readOr(
        [&] {
            WorkTable table(db_, workTable_);
            table.createAsSelect(select, params);
            // The count is taken after the table is made, so NothingFound leaves an empty work
            // table behind, not the previous list.
            return table.rowCount() > 0 ? Outcome::Listed : Outcome::NothingFound;
        },
        Outcome::Failed);
}

StaffListDialog::StaffListDialog(platform::Db& db, platform::Prompter& prompter, const QString& workTable,
                                 QWidget* parent, PrinterProbe printerProbe)
    : QDialog(parent), db_(db), prompter_(prompter), workTable_(workTable), printerProbe_(std::move(printerProbe))
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("员工报表"));
    build();
    installEnterWalk(this);
}

void StaffListDialog::build()
{
    // The widgets are made without a parent; adding the grid and the button row to the dialog's
    // own layout at the end hands them to the dialog.
    department_ = new QComboBox;
    department_->setObjectName(QStringLiteral("Cmb0"));
    department_->setEditable(true);
    wageType_ = new QComboBox;
    wageType_->setObjectName(QStringLiteral("Cmb1"));
    wageType_->setEditable(true);
    wageType_->addItems({QStringLiteral("日工资"), QStringLiteral("月工资"), QStringLiteral("年工资")});
    // Adding items to an empty combo box selects the first one; without this the window would open
    // already filtered to 日工资.
    wageType_->setCurrentIndex(-1);
    firstArrival_ = new QLineEdit;
    firstArrival_->setObjectName(QStringLiteral("Txt2"));
    lastArrival_ = new QLineEdit;
    lastArrival_->setObjectName(QStringLiteral("Txt3"));

    auto* grid = new QGridLayout;
    const auto addRow = [grid](int row, const QString& label, QWidget* field, QWidget* button = nullptr) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(field, row, 1);
        if (button)
            grid->addWidget(button, row, 2);
    };
    const auto dateButton = [this](int index, QLineEdit* box) {
        auto* button = new QPushButton(QStringLiteral("…"));
        // Index 0 gives Command10 and index 1 gives Command11.
        button->setObjectName(QStringLiteral("Command1%1").arg(index));
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("……")) + 8);
        // In a dialog a focused push button otherwise becomes the default, and Enter would open
        // the calendar instead of pressing 确定.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, box] { pickDate(box); });
        return button;
    };
    addRow(0, QStringLiteral("部门"), department_);
    addRow(1, QStringLiteral("工资类型"), wageType_);
    addRow(2, QStringLiteral("到岗开始日期"), firstArrival_, dateButton(0, firstArrival_));
    addRow(3, QStringLiteral("到岗结束日期"), lastArrival_, dateButton(1, lastArrival_));

    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("Command2"));
    ok->setDefault(true);
    auto* quit = new QPushButton(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("Command3"));
    quit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (BuildStaffListTable())
            PrintStaffList();
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    for (QWidget* field : {static_cast<QWidget*>(department_), static_cast<QWidget*>(wageType_),
                           static_cast<QWidget*>(firstArrival_), static_cast<QWidget*>(lastArrival_)})
        field->installEventFilter(this);
}

// Shades the field on gaining and losing focus, then passes the event on so the field still
// handles it. The cast relies on the filter being installed on widgets only, as build does.
bool StaffListDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return QDialog::eventFilter(watched, event);
    auto* field = static_cast<QWidget*>(watched);
    const bool focused = event->type() == QEvent::FocusIn;
    common::shadeForFocus(field, focused);
    if (focused) {
        if (field == department_)
            reloadDepartments();
        // Null for the two combo boxes, so only the date boxes get their text selected.
        if (auto* box = qobject_cast<QLineEdit*>(field))
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

// Runs at each focus of the box; build leaves the list empty, so this is what first fills it.
void StaffListDialog::reloadDepartments()
{
    // The list follows 工种 as it is now; what the user typed stays.
    const QString typed = department_->currentText();
    FillComboFromSql(db_, StaffListStore::kDepartmentsSql, {}, *department_);
    // The text need not be in the new list; it still counts as the 工种 condition.
    department_->setEditText(typed);
}

// The calendar gets the server's today, not this machine's, and its date is caught only after the
// dialog has returned.
void StaffListDialog::pickDate(QLineEdit* box)
{
    DateDialog calendar(db_.serverToday(), this);
    prompter_.runDialog(calendar);
    calendar.catchDate(*box);
}

// The texts go out untrimmed, because the store tells an empty date box from one holding blanks.
StaffListFilter StaffListDialog::filter() const
{
    return StaffListFilter{department_->currentText(), wageType_->currentText(), firstArrival_->text(),
                           lastArrival_->text()};
}

// True only when rows were listed. After a bad date, setFocus brings the box back through
// eventFilter, which selects its text so that typing replaces it. Failed shows no message here.
bool StaffListDialog::BuildStaffListTable()
{
    StaffListStore store(db_, workTable_);
    switch (store.buildStaffListTable(filter())) {
    case StaffListStore::Outcome::Listed:
        return true;
    case StaffListStore::Outcome::BadFirstDate:
        prompter_.tell(kDateFormatMessage, platform::MessageIcon::None);
        firstArrival_->setFocus();
        return false;
    case StaffListStore::Outcome::BadLastDate:
        prompter_.tell(kDateFormatMessage, platform::MessageIcon::None);
        lastArrival_->setFocus();
        return false;
    case StaffListStore::Outcome::NothingFound:
        prompter_.tell(kNothingFoundMessage, platform::MessageIcon::None);
        return false;
    case StaffListStore::Outcome::Failed:
        return false;
    }
    return false;
}

// Prints what the work table holds now without looking at the boxes again, so it belongs directly
// after a BuildStaffListTable that returned true.
void StaffListDialog::PrintStaffList()
{
    PrintRequest request;
    request.workTable = workTable_;
    request.reportFile = StaffListStore::kReportFile;
    PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

} // namespace common
