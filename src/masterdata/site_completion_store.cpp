/*
 * Reads and writes the completion flag of projects and sites in their two tables. Both lists pass
 * through completionRows, which turns the stored flag into a bool, and save goes the other way
 * through writeFlags, inside one transaction. Rows are identified by trimmed name alone, on
 * reading and on writing, so no key travels with them.
 */
#include "masterdata/site_completion_store.h"

#include "platform/db/db.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"

namespace masterdata {

namespace {

// Works by position: a query handed to this must select the name first and the flag second.
std::vector<CompletionRow> completionRows(const platform::Rows& rows)
{
    std::vector<CompletionRow> out;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariant flag = rows.at(i, 1);
        out.push_back({platform::trimmedText(rows.at(i, 0).toString()), !flag.isNull() && flag.toDouble() == 1.0});
    }
    return out;
}

// The statement must take the flag first and the name second. The name is the whole key, so rows
// of the same name all receive the flag, and the last of two entries with one name wins.
void writeFlags(platform::Db& db, const QString& update, const std::vector<CompletionRow>& rows)
{
    for (const CompletionRow& row : rows)
        if (!common::isBlank(row.name))
            db.exec(update, {row.inProgress ? 1 : 0, platform::trimmedText(row.name)});
}

} // namespace

SiteCompletionStore::SiteCompletionStore(platform::Db& db, const common::Session& session)
    : db_(db)
    , session_(session)
{
}

std::vector<CompletionRow> SiteCompletionStore::projects()
{
    db_.ensureConnection();
    return completionRows(
        db_.query(QStringLiteral("SELECT 工程项目名称, 完结标志 FROM 工程项目表 ORDER BY 工程项目编号")));
}

std::vector<CompletionRow> SiteCompletionStore::sitesOfProject(const QString& projectName)
{
    // IN rather than = lets the subquery return several numbers when projects share a name; the
    // sites of all of them are then listed.
    db_.ensureConnection();
    return completionRows(db_.query(
        QStringLiteral("SELECT 工地名称, 完结标志 FROM 工地名称 WHERE 工程项目编号 IN "
                       "(SELECT 工程项目编号 FROM 工程项目表 WHERE 工程项目名称 = ?) ORDER BY 工地编号"),
        {platform::trimmedText(projectName)}));
}

common::WriteOutcome SiteCompletionStore::save(const std::vector<CompletionRow>& sites,
                                               const std::vector<CompletionRow>& projects)
{
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kSiteCompletion, common::StoreAction::Register);
        writeFlags(db_, QStringLiteral("UPDATE 工地名称 SET 完结标志 = ? WHERE 工地名称 = ?"), sites);
        writeFlags(db_, QStringLiteral("UPDATE 工程项目表 SET 完结标志 = ? WHERE 工程项目名称 = ?"), projects);
        return QStringList();
    });
}

} // namespace masterdata
