#pragma once

#include "common/names.h"
#include "costs/cost_window.h"
#include "costs/scope_boxes.h"

#include <QHash>

class QComboBox;
class QLineEdit;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace costs {

// FrmCbDb (caption "预算与实际成本对比分析"): the actual cost of a site or
// project in its four cost groups against the group budgets, with the
// amounts and rates over budget, printed through ysfx.
class BudgetComparisonWindow : public CostWindow {
    Q_OBJECT
public:
    BudgetComparisonWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                           QWidget* parent = nullptr, common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kBudgetComparison;
    static inline const QString kCaption = QStringLiteral("预算与实际成本对比分析");

private:
    QWidget* buildTable();
    void clearFigures();
    void compare();
    void emptyFigures();
    void print();

    ScopeBoxes* scope_ = nullptr;
    QComboBox* method_ = nullptr;
    QHash<int, QLineEdit*> items_;   // Txt 0 to 7 and 13
    QLineEdit* groups_[20] = {};     // Txtys 0 to 19
};

} // namespace costs
