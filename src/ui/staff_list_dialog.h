#pragma once

#include "common/names.h"
#include "common/staff_list_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

namespace platform {
class Db;
class Prompter;
}

namespace common {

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
