#pragma once

#include "common/names.h"
#include "costs/cost_store.h"
#include "costs/scope_boxes.h"
#include "ui/printing.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QLineEdit;
class QToolBar;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace costs {

// FrmCbDb (caption "预算与实际成本对比分析"): the actual cost of a site or
// project in its four cost groups against the group budgets, with the
// amounts and rates over budget, printed through ysfx.
class BudgetComparisonWindow : public QDialog {
    Q_OBJECT
public:
    BudgetComparisonWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                           QWidget* parent = nullptr, common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kBudgetComparison;
    static inline const QString kCaption = QStringLiteral("预算与实际成本对比分析");

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTable();
    void clearFigures();
    void compare();
    void fail(const QString& message);
    void print();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    common::PrinterProbe printerProbe_;
    CostStore store_;
    ScopeBoxes* scope_ = nullptr;
    QComboBox* method_ = nullptr;
    QHash<int, QLineEdit*> items_;   // Txt 0 to 7 and 13
    QLineEdit* groups_[20] = {};     // Txtys 0 to 19
    QToolBar* toolbar_ = nullptr;
    common::ReportOutput printOutput_;
};

} // namespace costs
