#pragma once

#include "common/names.h"
#include "ui/printing.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;

namespace platform {
class Db;
class Prompter;
}

namespace common {

// What the staff list is filtered by, as typed. An empty field sets no
// condition.
struct StaffListFilter {
    QString department;   // matched against 员工表.工种, where the register keeps it
    QString wageType;
    QString firstArrival; // date box texts
    QString lastArrival;
};

// A date as the user may type it: 2016-02-01, 2016/2/1, 2016.2.1,
// 2016年2月1日 or the locale's short form with its four-digit year.
std::optional<QDate> recognisedDate(const QString& text);

// The staff list's data: the matching rows of 员工表, every site, copied into
// the user's work table.
class StaffListStore {
public:
    StaffListStore(platform::Db& db, QString workTable);

    enum class Outcome { Listed, BadFirstDate, BadLastDate, NothingFound, Failed };
    Outcome buildStaffListTable(const StaffListFilter& filter);

    static inline const QString kDepartmentsSql = QStringLiteral("SELECT DISTINCT 名称 FROM 工种 ORDER BY 名称");
    static inline const QString kReportFile = QStringLiteral("YGmx.rpt");

private:
    platform::Db& db_;
    QString workTable_;
};

// FrmTy (员工报表): filters the employees by department, wage type and
// arrival dates and previews the staff list. It stays open after each
// preview so the user can change the filters and print again.
class StaffListDialog : public QDialog {
    Q_OBJECT
public:
    StaffListDialog(platform::Db& db, platform::Prompter& prompter, const QString& workTable,
                    QWidget* parent = nullptr, PrinterProbe printerProbe = systemHasPrinter);

    static inline const QString kName = names::window::kStaffList;
    static inline const QString kDateFormatMessage =
        QStringLiteral("日期格式输入不正确，正确格式\n应为( ####-##-##)。");
    static inline const QString kNothingFoundMessage = QStringLiteral("对不起，没有您要查询的结果！");

    // Checks the filters and fills the work table; true when someone matched.
    bool BuildStaffListTable();
    // Runs the staff list template over the work table into the preview.
    void PrintStaffList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void pickDate(QLineEdit* box);
    void reloadDepartments();
    StaffListFilter filter() const;

    platform::Db& db_;
    platform::Prompter& prompter_;
    QString workTable_;
    PrinterProbe printerProbe_;
    QComboBox* department_ = nullptr;
    QComboBox* wageType_ = nullptr;
    QLineEdit* firstArrival_ = nullptr;
    QLineEdit* lastArrival_ = nullptr;
};

} // namespace common
