#pragma once

// FrmKqZhHz (考勤年度汇总): one site's year of attendance, one row per
// department and person, one figure per month (出勤 + 加班), printed from
// the rows shown. Opened only from 年度汇总 of 员工考勤管理, with the site,
// department and year its month tab holds.

#include "common/names.h"
#include "employees/attendance_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QTableView;

namespace employees {

// What the year summary opens with; empty boxes where nothing is given.
struct YearSummaryConditions {
    QString site, department, year;
};

class AttendanceYearWindow : public QDialog {
    Q_OBJECT
public:
    AttendanceYearWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         const YearSummaryConditions& conditions = {}, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kAttendanceYear;

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showYearTable();
    void printYearTable();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    AttendanceStore store_;
    common::ReportOutput printOutput_;
    std::array<QComboBox*, 3> cmbHz_{};
    QLabel* labHz_ = nullptr;
    QTableView* msfHz_ = nullptr;
};

} // namespace employees
