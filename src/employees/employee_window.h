#pragma once

// 员工登记: the employees of the user's sites and those without a site in
// one list, one employee in the fields above it. The store decides every
// write (number free, namesakes asked about, documents that name him).

#include "common/names.h"
#include "employees/employee_store.h"

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;
class QToolBar;

namespace common {
class UnsettledWrite;
}
namespace platform {
class Db;
class Prompter;
}

namespace employees {

struct EmployeeWindowLinks {
    std::function<void(QWidget& window)> pickSite;                   // writes TxtYG9
    std::function<QString(QWidget& window)> chooseImportFile;         // 数据库恢复; "" when none chosen
    std::function<void(QWidget& window)> openStaffReport;            // FrmTy
};

class EmployeeWindow : public QDialog {
    Q_OBJECT
public:
    EmployeeWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                   EmployeeWindowLinks links, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kEmployees;
    static inline const QString kAskNext = QStringLiteral("保存成功，是否继续添加下一条记录?");
    static inline const QString kAskDelete = QStringLiteral("您确认要删除该条记录吗！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kImported = QStringLiteral("数据导入成功！");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void command(const QString& caption);
    void clearForm();
    void loadList();
    void choose(int row);
    void add();
    void save();
    void showSaved();
    void showStored(const QString& number);
    void holdStoredAsSaved();
    void removeChosen();
    void refresh();
    void import();
    Employee employeeOnForm() const;
    void focusField(const QString& field);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    EmployeeWindowLinks links_;
    EmployeeStore store_;
    common::UnsettledWrite* unsettled_ = nullptr;   // a save whose outcome is not known yet; owned by the window

    QToolBar* toolbar_ = nullptr;
    QWidget* fields_ = nullptr;   // open only while an employee is added or chosen
    std::array<QLineEdit*, 10> txt_{};
    std::array<QComboBox*, 2> cmb_{};
    QDateEdit* picker_ = nullptr;
    QTableWidget* msf_ = nullptr;
    int editMode_ = 0;          // 0 idle, 1 adding, 2 an employee chosen
    QString chosenVersion_;
};

} // namespace employees
