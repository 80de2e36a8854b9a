#pragma once

// The budget execution of a site: its budget lines beside what it used
// (direct deliveries + issues − returns, read from the six usage tables),
// per material. The budget lines and each usage table are read once, grouped; the
// merge runs in memory; the result goes back to the window as rows, and into
// the user's work table in one batched insert when the window prints it.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace purchasing {

inline const QString kBudgetExecutionReport = QStringLiteral("yszxhz.rpt");
inline const QString kTotalsCaption = QStringLiteral("合计：");

struct ExecutionConditions {
    QString site;
    QString budgetNumber;   // empty: every budget of the site, summed per material
    QString category;       // 大材 / 零星材料 chooses three tables; anything else all six
    QString subclass;
    QString name;
    std::optional<QDate> start;
    std::optional<QDate> end;   // inclusive
};

// One row of the result: a budget line (or a material summed over the
// site's budgets) or a material used without a budget. An empty value is
// nullopt.
struct ExecutionRow {
    QString site;
    QString category;
    QString subclass;
    QString name;
    QString spec;
    QString unit;
    std::optional<double> budgetQuantity;
    std::optional<double> budgetPrice;
    std::optional<double> budgetAmount;
    std::optional<double> actualQuantity;
    std::optional<double> actualPrice;
    std::optional<double> actualAmount;
};

enum class UsageKind { Issue, DirectDelivery, Return };

// One grouped usage row of a usage table: quantity and amount over the period.
struct UsageRow {
    QString name;
    QString spec;
    QString unit;
    QString subclass;
    double quantity = 0;
    double amount = 0;
};

// What the merge of one usage table does, given the condition's material name.
void mergeUsage(std::vector<ExecutionRow>& rows, const QString& site, const std::vector<UsageRow>& usage,
                UsageKind kind, bool insertUnmatched);
// Gives every row without a class that class.
void fillCategory(std::vector<ExecutionRow>& rows, const QString& category);

inline constexpr int kExecutionColumns = 14;

// One of the 14 cells of a result row (the serial first), as the grid and
// the tests show it; the grid asks only for the cells it draws.
QString executionCell(int serial, const ExecutionRow& row, int column);
QStringList executionCells(int serial, const ExecutionRow& row);
// The totals row.
QStringList totalsCells(const std::vector<ExecutionRow>& rows);

class BudgetExecution {
public:
    BudgetExecution(platform::Db& db, const common::Session& session);

    // Reads and merges; throws DbError.
    std::vector<ExecutionRow> compute(const ExecutionConditions& conditions);
    // The rows into the user's work table (outside any transaction), for
    // the print.
    void writeWorkTable(const std::vector<ExecutionRow>& rows);

    // The condition lists of the window.
    QStringList sites();
    QStringList subclasses(const QString& category);
    QStringList materialNames(const QString& category, const QString& subclass);
    // Effective budgets of the site, within the user's sites: number, name.
    std::vector<std::pair<QString, QString>> effectiveBudgets(const QString& site);

private:
    std::vector<ExecutionRow> budgetRows(const ExecutionConditions& c);
    std::vector<UsageRow> usage(const QString& table, const QString& quantity, const ExecutionConditions& c);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace purchasing
