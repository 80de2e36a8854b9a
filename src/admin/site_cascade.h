#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

// Deleting a site removes every row that belongs to it, in every table, in
// one transaction; deleting a project does so for each of its sites.
namespace admin {

// How a table's rows are matched to the site being deleted.
enum class SiteMatch {
    SiteName,                // column = the site's name
    SiteNumber,              // column = the site's number
    ContractOfSite,          // column names a 合同表 contract whose 工程名称 is the site
    PurchaseContractOfSite,  // column names a 供销合同表 contract of the site
    PlanOfSite,              // column names a 采购计划表 plan of the site
    BudgetOfSite,            // column names a 材料预算表 budget of the site
    UserSiteLists,           // no row goes: every 用户表.GdList loses the site
};

struct CascadeStep {
    QString table;
    QString column;
    SiteMatch match;
};

// The deletions in the order they run. A table that no schema has created
// yet is passed over, so a later schema only adds its line here.
const std::vector<CascadeStep>& siteCascadeSteps();

// What became of one site.
struct SiteDeletion {
    QString siteName;
    bool deleted = false;
    QString refusal;                // why it was refused, when it was (the user's right)
    QStringList contractFilesLeft;  // text files that could not be removed after the commit
};

// Deletes the site's rows from every table of `steps` that exists, the
// site's own rows among them, and takes the site out of every user's site
// list, all in one transaction: any failure rolls everything back. The text
// files of the site's main and sub-contracts (<contract number>.docx in
// contractFolder) are removed only after the commit, so a rolled-back
// deletion keeps them. Asks and tells nothing: the caller has asked for the
// operation password and the confirmation, and reports the outcome. The
// user must hold the right to delete sites.
SiteDeletion DeleteSiteData(platform::Db& db, const common::Session& session, const QString& siteName, int siteNumber,
                            const QString& contractFolder, const std::vector<CascadeStep>& steps = siteCascadeSteps());

// DeleteSiteData for every site of the project (each in its own
// transaction), in site number order. Nothing when the project's sites
// could not be read; the sites deleted before a failure stay deleted.
std::optional<std::vector<SiteDeletion>> DeleteProjectSites(platform::Db& db, const common::Session& session,
                                                            const QString& projectNumber, const QString& contractFolder);

// "您已经成功删除…工地所有信息！", the refusal, or "错误删除工地数据".
QString siteDeletionMessage(const SiteDeletion& deletion);

// A stored site list without the entries naming the site: an entry is a
// name followed by a comma; the others keep their order.
QString removeSiteFromList(const QString& list, const QString& siteName);

} // namespace admin
