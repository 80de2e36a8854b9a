#pragma once

// 员工考勤管理: the daily sheet (员工考勤登记), the month table with its
// print and the way to the yearly summary (月考勤汇总), the period totals
// and the deletion by month (考勤删除), one tab each, switched by the tree
// and by the user's rights. The store decides every write.

#include "employees/attendance_year_window.h"
#include "common/names.h"
#include "employees/attendance_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolBar;
class QTreeWidget;

namespace app {
struct WindowProfile;
}
namespace common {
class EntryGuard;
class LineGrid;
class UnsettledWrite;
}

namespace employees {

struct AttendanceWindowLinks {
    // 批量选取Person with a site's caller code (35 to 38): the chosen site
    // goes into that page's site box.
    std::function<void(QWidget& window, int callerCode)> pickSite;
    // 批量选取Person over the employees 增加 offers: the ticked rows
    // (编号, 部门, 姓名).
    std::function<QList<QStringList>(QWidget& window, std::vector<QStringList> offered)> pickEmployees;
    // 数据库恢复 for the import: the chosen workbook, "" when none.
    std::function<QString(QWidget& window)> chooseImportFile;
    // FrmKqZhHz, modally; nothing handed over either way.
    // 年度汇总, with the site, department and year the month tab holds.
    std::function<void(QWidget& window, const YearSummaryConditions& conditions)> openYearSummary;
};

// What a month or year table prints: the rows shown, under a title.
struct AttendanceTablePrint {
    QString reportBase;   // kqhz, kqndhz
    QString title;        // TitleName: the table's caption
    int slots = 31;       // day or month columns between 姓名 and 合计
};

// The grid of a month or year table (MSFHz): 序号, 部门, 姓名, the slots,
// 合计. Its model holds the rows as read and writes a cell's text only when
// the cell is shown: a site of thousands of people fills at once. Of the
// slots only the first `shownSlots` are shown (a month's days; -1: all);
// the print writes the others empty.
QTableView* makeAttendanceTableView();
void showAttendanceTable(QTableView& grid, std::vector<AttendanceTableRow> rows, int slots, int shownSlots = -1);
// The rows of the shown table, made anew in the user's work table on every
// print (a second print shows the same), through the template. False when
// nothing was shown or written; the user has been told why.
bool printAttendanceTable(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                          const QTableView& grid, const AttendanceTablePrint& print,
                          const common::ReportOutput& output, QWidget* parent);
// The years the year lists offer: around the server's year.
QStringList attendanceYears(platform::Db& db);

class AttendanceWindow : public QDialog {
    Q_OBJECT
public:
    AttendanceWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                     AttendanceWindowLinks links, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kAttendance;
    static inline const QString kChooseSite = QStringLiteral("工地名称不能为空，请选择工地名称！");
    static inline const QString kAskNextDay = QStringLiteral("保存成功，是否继续添加下一条记录?");
    static inline const QString kImported = QStringLiteral("数据导入成功！");
    static inline const QString kAskDeletion =
        QStringLiteral("删除操作将不可恢复，您确信要删除您选择的符合条件的%1条考勤记录吗?");
    static inline const QString kNothingToPrint = QStringLiteral("没有可打印的考勤汇总，请先点击确定！");
    enum Tab { EntryTab = 0, MonthTab = 1, DeletionTab = 2 };

    void applyProfile(const app::WindowProfile& profile);
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What 确定 of the sheet loads: the employees for a new day, or the
    // stored rows of a day.
    enum class LoadSource { None, Employees, SavedDay };

    void build();
    QWidget* buildEntryTab();
    QWidget* buildMonthTab();
    QWidget* buildDeletionTab();
    QPushButton* sitePicker(int index, int callerCode);
    void treeClicked(const QString& key);
    void sheetCommand(const QString& caption);

    void beginNewDay();
    void beginCorrection();
    void endEntry();
    void setEntryState(AttendanceMode mode);
    void loadSheet();
    void showLines(const std::vector<AttendanceLine>& lines);
    std::vector<AttendanceLine> gridLines() const;
    void addEmployees();
    void deleteLine();
    void saveSheet();
    void showSheetSaved();
    void showStoredDay();
    void holdStoredDayAsSaved();
    QString sheetPrint() const;
    std::function<void()> takeTypedSheet();
    void importWorkbook();
    void focusSheetField(const common::Refusal& refusal);

    void showMonthTable();
    void printMonthTable();
    void showTotals();
    void deleteMonth();
    void refillOnEntry(QComboBox* combo);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    AttendanceWindowLinks links_;
    AttendanceStore store_;
    common::ReportOutput printOutput_;

    QTreeWidget* tree_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QToolBar* sheetBar_ = nullptr;
    QGroupBox* frm1_ = nullptr;
    QWidget* pic1_ = nullptr;
    std::array<QComboBox*, 3> cmbKq_{};
    QLabel* nameLabel_ = nullptr;
    QLineEdit* txtKq_ = nullptr;
    QLabel* labHead_ = nullptr;
    common::LineGrid* grid_ = nullptr;

    std::array<QComboBox*, 4> cmbHz_{};
    QLabel* labHz_ = nullptr;
    QTableView* msfHz_ = nullptr;

    std::array<QComboBox*, 7> cmbDel_{};
    std::array<QLineEdit*, 7> txt_{};

    AttendanceMode mode_ = AttendanceMode::Idle;
    LoadSource source_ = LoadSource::None;
    QString version_;                        // of the day loaded for correction
    // Saves whose outcome is not known yet (a day's sheet, an import); owned by the window.
    common::UnsettledWrite* unsettledSheet_ = nullptr;
    common::EntryGuard* guard_ = nullptr;   // owned by the window
    common::UnsettledWrite* unsettledImport_ = nullptr;
    std::vector<AttendanceLine> removed_{};  // stored lines taken off the grid, until the save
    // The day whose sheet went out while its outcome is not known: what the
    // stored day is shown by once it is found stored.
    struct SentDay {
        QString site, date, department;
    };
    SentDay sentDay_{};
};

} // namespace employees
