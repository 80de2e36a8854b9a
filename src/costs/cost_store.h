#pragma once

// The one reader of the cost statistics (收支平衡查询, FrmCbDb, FrmGdcbTj):
// the scope a project or site choice stands for, the figures of its sites
// (a read of 工地成本汇总视图 a site, which the user can follow and stop,
// one grouped read of the rental lines and one of the open fixed-asset
// stays, all names bound as one list) and the
// budgets. Rent and open stays accrue to the server's today, computed here
// from what was read. A figure that cannot be computed is an error, never a
// silent 0: reads throw platform::DbError, a site whose figures make no
// sense throws CostFailure naming it.

#include "common/outcome.h"
#include "common/progress.h"
#include "costs/cost_figures.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <variant>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace costs {

// The sites a choice of project and site covers, and the name the sheet
// shows for it.
struct CostScope {
    QString project;       // trimmed; empty when a site alone was chosen
    QString site;          // trimmed; empty: every site of the project
    QString name;          // Txt 0: the site, or the project
    QStringList sites;     // the sites summed, at least one
};

// A site whose figures cannot be computed (a rental line or an open stay
// without its date): the window names it and shows no figure.
class CostFailure : public std::runtime_error {
public:
    CostFailure(QString site, QString what);
    QString message() const;
    const QString& site() const { return site_; }

private:
    QString site_;
    QString what_;
};

// The period conditions of FrmGdcbTj on the sites' dates; an invalid date
// sets no condition, an end counts its whole day.
struct SiteDates {
    QDate startFrom, startTo;   // 开始日期
    QDate endFrom, endTo;       // 竣工日期
};

class CostStore {
public:
    CostStore(platform::Db& db, const common::Session& session);

    static inline const QString kNoSites = QStringLiteral("该工程项目没有工地！");
    static inline const QString kNoChoice = QStringLiteral("工地名称和项目名称不能同时为空！");
    static inline const QString kNotListed = QStringLiteral("请从列表中选择工地名称！");
    static inline const QString kFailed = QStringLiteral("成本统计失败，请稍后再试！");

    // The user's work table, which the prints fill.
    QString workTable() const;

    // Every project, finished ones too, by name.
    QStringList projects();
    // The project's sites within the user's sites: the site box's list.
    QStringList projectSites(const QString& project);

    // What a project and site choice covers: a chosen site alone (it must
    // be one the site box lists), else every site of the project whatever
    // the user's sites. Refusals name the field ("site", "project").
    std::variant<CostScope, common::Refusal> scope(const QString& project, const QString& site);

    // The figures of each site, in the order given; a site missing from the
    // site register is left out. A site is a step of `progress`; stopped
    // there, it throws common::Cancelled. What the sites owe their suppliers
    // is read only for `Payables::Read` (FrmGdcbTj's rows show it, no sheet
    // does).
    enum class Payables { Read, Skip };
    std::vector<SiteFigures> siteFigures(const QStringList& sites, const common::Progress& progress = {},
                                         Payables payables = Payables::Read);
    // The cost items of the scope: its sites' items added up.
    CostItems items(const CostScope& scope, MaterialMethod method, const common::Progress& progress = {});

    // 收支平衡查询's budget: the site's 预算金额, or the sum of the project's
    // four budgets; 0 for a missing row or NULL.
    double sheetBudget(const CostScope& scope);
    // FrmCbDb's four budgets: the project's own for a project as a whole,
    // else the site's; all 0 when the row is missing.
    GroupBudgets groupBudgets(const CostScope& scope);

    // FrmGdcbTj: every site of the project (by name, whatever the user's
    // sites) whose dates meet the conditions, in register order.
    QStringList listedSites(const QString& project, const SiteDates& dates);

    // The print tables, each the user's work table made anew with one row
    // per sheet or site row, the texts trimmed. False when a text is longer
    // than its column (nothing is written then).
    bool sheetIntoWorkTable(const SheetTexts& texts, const QDate& date);
    bool comparisonIntoWorkTable(const QHash<int, QString>& items, const std::array<QString, 20>& groups,
                                 const QString& name, const QString& maker);
    // FrmGdcbTj's rows (16 cells each) in grid order: ID follows that order.
    void siteRowsIntoWorkTable(const std::vector<QStringList>& rows);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace costs
