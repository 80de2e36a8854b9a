#pragma once

#include "common/names.h"
#include "purchasing/budget_execution.h"
#include "purchasing/budget_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolBar;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace purchasing {

class ExecutionModel;

struct BudgetExecutionLinks {
    std::function<void(QWidget& window)> pickSite;                                    // 批量选取Person, code 118
    std::function<std::optional<QString>(QWidget& window, const QString& site)> pickBudget;   // 银行帐号查询 mode 18
    // 批量选取 over the stock rows of the class and sub-class where given; writes Cmb3.
    std::function<void(QWidget& window, const QString& category, const QString& subclass)> pickMaterial;
    // 原材料库存明细 of one material at the site.
    std::function<void(QWidget& window, const QString& category, const QString& name, const QString& spec,
                       const QString& site)>
        showLedger;
};

// 材料预算执行情况查询: the site's budget lines beside its use per material,
// with the overrun, the totals, the print and the movement ledger.
class BudgetExecutionWindow : public QDialog {
    Q_OBJECT
public:
    BudgetExecutionWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                          BudgetExecutionLinks links = {}, QWidget* parent = nullptr,
                          common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kBudgetExecutionQuery;
    static inline const QString kSiteRequired = QStringLiteral("工地名称不能为空！");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kChooseClass = QStringLiteral("如果想通过查询二级类别，请选择要查询的大类！");
    static inline const QString kNothingToPrint = QStringLiteral("列表中没有符合的打印数据，请先查询，再打印！");
    static inline const QString kFailed = QStringLiteral("查询数据出错，请稍后再试！");
    static constexpr int kHeaderRows = 0;

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }
    // The rows the last query showed (the totals row not counted).
    int resultRows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void command(const QString& caption);
    void resetWindow();
    void runQuery();
    void print();
    void drillDown();
    void pickBudget();
    ExecutionConditions conditions() const;

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    BudgetExecutionLinks links_;
    common::PrinterProbe printerProbe_;
    BudgetExecution execution_;
    QComboBox* combos_[5] = {};
    QLineEdit* dates_[2] = {};
    QDateEdit* pickers_[2] = {};
    ExecutionModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QPushButton* wait_ = nullptr;
    common::ReportOutput printOutput_;
};

} // namespace purchasing
