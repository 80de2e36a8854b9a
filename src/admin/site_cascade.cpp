#include "admin/site_cascade.h"

#include "common/accounts.h"

#include "common/outcome.h"
#include "common/read_or.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>

namespace admin {

namespace {

const QString kName = QStringLiteral("工地名称");
const QString kNumber = QStringLiteral("工地编号");

// The table whose numbers a sub-document column refers to, with the column
// that names the site there.
struct ParentOfSite {
    QString table;
    QString siteColumn;
};

ParentOfSite parentOf(SiteMatch match)
{
    switch (match) {
    case SiteMatch::ContractOfSite:
        return {QStringLiteral("合同表"), QStringLiteral("工程名称")};
    case SiteMatch::PurchaseContractOfSite:
        return {QStringLiteral("供销合同表"), kName};
    case SiteMatch::PlanOfSite:
        return {QStringLiteral("采购计划表"), kName};
    case SiteMatch::BudgetOfSite:
        return {QStringLiteral("材料预算表"), kName};
    default:
        return {};
    }
}

class TableCheck {
public:
    explicit TableCheck(platform::Db& db) : db_(db) {}
    bool exists(const QString& table)
    {
        auto found = known_.find(table);
        if (found == known_.end())
            found = known_.emplace(table, db_.tableExists(table)).first;
        return found->second;
    }

private:
    platform::Db& db_;
    std::map<QString, bool> known_;
};

void removeFromUserLists(platform::Db& db, const QString& siteName)
{
    const platform::Rows users =
        db.query(QStringLiteral("SELECT PersonID, GdList FROM 用户表 WHERE GdList IS NOT NULL ORDER BY PersonID"));
    for (int i = 0; i < users.size(); ++i) {
        const QString list = users.at(i, 1).toString();
        const QString kept = removeSiteFromList(list, siteName);
        if (kept != list)
            db.exec(QStringLiteral("UPDATE 用户表 SET GdList = ? WHERE PersonID = ?"), {kept, users.at(i, 0)});
    }
}

void runStep(platform::Db& db, TableCheck& tables, const CascadeStep& step, const QString& siteName, int siteNumber)
{
    // A site row without a name owns no rows elsewhere: an empty name must
    // not match the rows of other sites that lack one.
    if (siteName.isEmpty() && step.match != SiteMatch::SiteNumber)
        return;
    if (step.match == SiteMatch::UserSiteLists) {
        removeFromUserLists(db, siteName);
        return;
    }
    if (!tables.exists(step.table))
        return;
    const QString table = platform::Db::checkedIdentifier(step.table);
    const QString column = platform::Db::checkedIdentifier(step.column);
    switch (step.match) {
    case SiteMatch::SiteName:
        // The site's rows go whole: the accounts they name are left empty.
        common::markAccountsOfRows(db, table, column + QStringLiteral(" = ?"), {siteName});
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, column), {siteName});
        return;
    case SiteMatch::SiteNumber:
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, column), {siteNumber});
        return;
    default: {
        const ParentOfSite parent = parentOf(step.match);
        if (!tables.exists(parent.table))
            return;
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT 编号 FROM %3 WHERE %4 = ?)")
                    .arg(table, column, platform::Db::checkedIdentifier(parent.table),
                         platform::Db::checkedIdentifier(parent.siteColumn)),
                {siteName});
        return;
    }
    }
}

// The documents that name an employee by his number, and whether a row of
// them moves what he owes (a loan, a repayment, a fine, a wage row's
// repayment, a settlement's withholding or what it found overpaid): what
// ties him to a site.
const QString kEmployeeRows = QStringLiteral(
    "SELECT 员工编号, 工地名称, 1 AS 欠款 FROM 借款表 "
    "UNION ALL SELECT 员工编号, 工地名称, 1 FROM 还款表 "
    "UNION ALL SELECT 员工编号, 工地名称, 1 FROM 罚款表 "
    "UNION ALL SELECT 员工编号, 工地名称, CASE WHEN COALESCE(借款归还, 0) <> 0 THEN 1 ELSE 0 END FROM 工资表 "
    "UNION ALL SELECT 员工编号, 工地名称, CASE WHEN COALESCE(欠款金额, 0) <> 0 OR COALESCE(多付转欠款, 0) <> 0 THEN 1 ELSE 0 END "
    "FROM 员工工资结算表 "
    "UNION ALL SELECT 员工编号, 工地名称, 0 FROM 员工考勤表");

// %1: the employee, %2: his number, %3: the other site, %4: the site deleted.
const QString kEmployeeNamedElsewhere =
    QStringLiteral("员工%1（编号%2）在%3还有单据，删除%4会删去他的员工记录，无法删除！请先处理这些单据。");
// %1: the employee, %2: his number, %3: where he is now, %4: the site deleted.
const QString kDebtOfStayingEmployee = QStringLiteral(
    "%4的借款、还款、罚款或工资单据计入员工%1（编号%2，现属%3）的欠款，删除后他的欠款将与单据不符，无法删除！");

// A site's removal takes its employees and its documents together, and
// nothing else may lose its other half: an employee of the site whom
// another site's documents still name, or a document of the site that
// moved the debt of an employee who stays.
void refuseSplittingEmployees(platform::Db& db, const QString& siteName)
{
    const platform::Rows split = db.query(
        QStringLiteral("SELECT e.编号, e.姓名, COALESCE(e.工地名称, ''), x.工地名称, "
                       "CASE WHEN e.工地名称 = ? THEN 1 ELSE 0 END "
                       "FROM 员工表 e JOIN (")
            + kEmployeeRows
            + QStringLiteral(") x ON x.员工编号 = e.编号 "
                             "WHERE (e.工地名称 = ? AND COALESCE(x.工地名称, '') <> ?) "
                             "OR (x.工地名称 = ? AND x.欠款 <> 0 AND COALESCE(e.工地名称, '') <> ?) "
                             "ORDER BY e.编号, x.工地名称 LIMIT 1"),
        {siteName, siteName, siteName, siteName, siteName});
    if (split.isEmpty())
        return;
    const QString employee = platform::trimmedText(platform::textOf(split.at(0, 1)));
    const QString number = platform::trimmedText(platform::textOf(split.at(0, 0)));
    if (split.at(0, 4).toInt() == 1)
        throw common::Refused(kEmployeeNamedElsewhere.arg(
            employee, number, platform::trimmedText(platform::textOf(split.at(0, 3))), siteName));
    const QString now = platform::trimmedText(platform::textOf(split.at(0, 2)));
    throw common::Refused(kDebtOfStayingEmployee.arg(employee, number, now.isEmpty() ? QStringLiteral("无工地") : now, siteName));
}

QStringList contractsOfSite(platform::Db& db, TableCheck& tables, const QString& siteName)
{
    QStringList numbers;
    if (!tables.exists(QStringLiteral("合同表")))
        return numbers;
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 编号 FROM 合同表 WHERE 工程名称 = ? ORDER BY 编号"), {siteName});
    for (int i = 0; i < rows.size(); ++i)
        numbers << platform::trimmedText(rows.at(i, 0).toString());
    return numbers;
}

// Removes the contracts' text files; returns those still there. A number
// that is not a plain file name never reaches the file system.
QStringList removeContractFiles(const QString& folder, const QStringList& contracts)
{
    QStringList left;
    for (const QString& number : contracts) {
        const QString fileName = number + QStringLiteral(".docx");
        if (number.isEmpty() || QFileInfo(fileName).fileName() != fileName || number.contains(u'/')
            || number.contains(QStringLiteral("..")))
            continue;
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            left << path;
    }
    return left;
}

} // namespace

const std::vector<CascadeStep>& siteCascadeSteps()
{
    using M = SiteMatch;
    static const std::vector<CascadeStep> steps = {
        {QStringLiteral("工资表"), kName, M::SiteName},
        {QStringLiteral("供应商帐目明细"), kName, M::SiteName},
        {QStringLiteral("零星材料入库表"), kName, M::SiteName},
        {QStringLiteral("零星材料出库表"), kName, M::SiteName},
        {QStringLiteral("零星材料退库表"), kName, M::SiteName},
        {QStringLiteral("材料入库表"), kName, M::SiteName},
        {QStringLiteral("材料出库表"), kName, M::SiteName},
        {QStringLiteral("材料退库表"), kName, M::SiteName},
        {QStringLiteral("租赁明细表"), kName, M::SiteName},
        {QStringLiteral("借用表"), kName, M::SiteName},
        {QStringLiteral("其它支出表"), kName, M::SiteName},
        {QStringLiteral("入帐表"), kName, M::SiteName},
        {QStringLiteral("员工考核表"), kName, M::SiteName},
        {QStringLiteral("运力明细表"), kName, M::SiteName},
        // The documents of the site's main and sub-contracts, then the contracts.
        {QStringLiteral("合同索赔表"), QStringLiteral("合同编号"), M::ContractOfSite},
        {QStringLiteral("合同变更表"), QStringLiteral("合同编号"), M::ContractOfSite},
        {QStringLiteral("合同奖励表"), QStringLiteral("合同编号"), M::ContractOfSite},
        {QStringLiteral("合同付款表"), QStringLiteral("合同编号"), M::ContractOfSite},
        {QStringLiteral("合同结算表"), QStringLiteral("合同编号"), M::ContractOfSite},
        {QStringLiteral("合同明细表"), QStringLiteral("合同编号"), M::ContractOfSite},
        {QStringLiteral("合同表"), QStringLiteral("工程名称"), M::SiteName},
        // Review rows of the site's plans go before the plans they point to.
        {QStringLiteral("采购计划审核表"), QStringLiteral("计划编号"), M::PlanOfSite},
        {QStringLiteral("采购计划表"), kName, M::SiteName},
        {QStringLiteral("借款表"), kName, M::SiteName},
        {QStringLiteral("还款表"), kName, M::SiteName},
        {QStringLiteral("罚款表"), kName, M::SiteName},
        {QStringLiteral("期初金额表"), kName, M::SiteName},
        {QStringLiteral("资金流水表"), kName, M::SiteName},
        {QStringLiteral("银行存款表"), kName, M::SiteName},
        {QStringLiteral("材料报损表"), kName, M::SiteName},
        {QStringLiteral("大材直进直出表"), kName, M::SiteName},
        {QStringLiteral("零星材料直进直出表"), kName, M::SiteName},
        {QStringLiteral("供应商结算表"), kName, M::SiteName},
        {QStringLiteral("供销合同明细表"), QStringLiteral("合同编号"), M::PurchaseContractOfSite},
        {QStringLiteral("供销合同表"), kName, M::SiteName},
        {QStringLiteral("功能审核级别表"), kName, M::SiteName},
        {QStringLiteral("员工考勤表"), kName, M::SiteName},
        {QStringLiteral("班组考勤表"), kName, M::SiteName},
        {QStringLiteral("施工日志表"), kName, M::SiteName},
        // The site itself and its units, pickers and stages, by number.
        {QStringLiteral("工地名称"), kNumber, M::SiteNumber},
        {QStringLiteral("承包商"), kNumber, M::SiteNumber},
        {QStringLiteral("提货人"), kNumber, M::SiteNumber},
        {QStringLiteral("工程进度表"), kNumber, M::SiteNumber},
        {QStringLiteral("用户表"), QStringLiteral("GdList"), M::UserSiteLists},
        {QStringLiteral("功能审核级别表"), kName, M::SiteName},
        {QStringLiteral("会议纪要"), kName, M::SiteName},
        {QStringLiteral("质量检查记录表"), kName, M::SiteName},
        // Budgets keep their review rows in the plans' review table.
        {QStringLiteral("采购计划审核表"), QStringLiteral("计划编号"), M::BudgetOfSite},
        {QStringLiteral("材料预算表"), kName, M::SiteName},
        {QStringLiteral("员工表"), kName, M::SiteName},
        // Later documents that belong to one site as well.
        {QStringLiteral("员工工资结算表"), kName, M::SiteName},
        {QStringLiteral("设备租赁表"), kName, M::SiteName},
        {QStringLiteral("安全检查记录表"), kName, M::SiteName},
    };
    return steps;
}

QString removeSiteFromList(const QString& list, const QString& siteName)
{
    QStringList entries = list.split(u',');
    // What follows the last comma is no whole entry: it stays as it is.
    const QString tail = entries.takeLast();
    QString kept;
    for (const QString& entry : entries)
        if (entry != siteName)
            kept += entry + u',';
    return kept + tail;
}

SiteDeletion DeleteSiteData(platform::Db& db, const common::Session& session, const QString& siteName, int siteNumber,
                            const QString& contractFolder, const std::vector<CascadeStep>& steps)
{
    SiteDeletion outcome;
    outcome.siteName = siteName;
    QStringList contracts;
    const common::WriteOutcome written = common::writeInTransaction(db, [&] {
        common::ensureRight(db, session, common::rights::kSiteDeletion, common::StoreAction::Delete);
        TableCheck tables(db);
        if (!siteName.isEmpty())
            refuseSplittingEmployees(db, siteName);
        contracts = contractsOfSite(db, tables, siteName);
        for (const CascadeStep& step : steps)
            runStep(db, tables, step, siteName, siteNumber);
        return QStringList();
    });
    if (!written.ok) {
        if (!written.failed)
            outcome.refusal = written.refusal.message;
        return outcome;
    }
    outcome.deleted = true;
    outcome.contractFilesLeft = removeContractFiles(contractFolder, contracts);
    return outcome;
}

std::optional<std::vector<SiteDeletion>> DeleteProjectSites(platform::Db& db, const common::Session& session,
                                                            const QString& projectNumber, const QString& contractFolder)
{
    platform::Rows sites;
    const bool read = common::tryDb([&] {
        db.ensureConnection();
        sites = db.query(QStringLiteral("SELECT 工地编号, 工地名称 FROM 工地名称 WHERE 工程项目编号 = ? "
                                        "ORDER BY 工地编号"),
                         {platform::trimmedText(projectNumber)});
    });
    if (!read)
        return std::nullopt;
    std::vector<SiteDeletion> outcomes;
    for (int i = 0; i < sites.size(); ++i)
        outcomes.push_back(DeleteSiteData(db, session, platform::trimmedText(sites.at(i, 1).toString()),
                                          sites.at(i, 0).toInt(), contractFolder));
    return outcomes;
}

QString siteDeletionMessage(const SiteDeletion& deletion)
{
    if (deletion.deleted)
        return QStringLiteral("您已经成功删除") + deletion.siteName + QStringLiteral("工地所有信息！");
    return deletion.refusal.isEmpty() ? QStringLiteral("错误删除工地数据") : deletion.refusal;
}

} // namespace admin
