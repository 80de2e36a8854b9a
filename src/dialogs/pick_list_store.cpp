/*
 * Turns a mode's spec into one SELECT and returns its rows as texts. Both public reads share one
 * routine and differ in whether a keyword pointer is passed; table and column names come from the
 * spec, while the site, the user's scope and the keyword are bound.
 */
#include "dialogs/pick_list_store.h"

#include "common/number_format.h"
#include "common/session.h"
#include "dialogs/pick_list_table.h"
#include "platform/db/db.h"

namespace dialogs {

PickListRows PickListStore::load(int mode, const QString& site)
{
    // A null pointer means no keyword condition at all, unlike an empty keyword, which still drops
    // rows whose compared columns are all NULL.
    return read(mode, site, nullptr);
}

PickListRows PickListStore::search(int mode, const QString& keyword, const QString& site)
{
    return read(mode, site, &keyword);
}

PickListRows PickListStore::read(int mode, const QString& site, const QString* keyword)
{
    PickListRows result;
    result.spec = pickListSpec(mode);
    if (!result.spec)
        return result;
    const PickListSpec& spec = *result.spec;

    // Placeholders are filled by position, so each condition with a ? must append its values at
    // the same step. Mode 18 with a keyword binds the site, then the scope's values, then the
    // pattern.
    QStringList conditions;
    QVariantList params;
    if (!spec.condition.isEmpty())
        conditions << spec.condition;
    if (spec.approvedBudgets) {
        conditions << QStringLiteral("编号 IN (SELECT 计划编号 FROM 采购计划审核表 WHERE 状态 = 1)");
        conditions << QStringLiteral("工地名称 = ?");
        params << site.trimmed();
    }
    if (spec.scoping != Scoping::None) {
        const common::SqlFragment scope = session_.siteScope(QStringLiteral("工地名称"));
        if (spec.scoping == Scoping::BySiteName)
            conditions << scope.sql.trimmed();
        else
            conditions << QStringLiteral("工地编号 IN (SELECT 工地编号 FROM 工地名称 WHERE") + scope.sql +
                              QStringLiteral(")");
        params << scope.params;
    }
    if (keyword) {
        QStringList anyColumn;
        const QString pattern = platform::likeContains(keyword->trimmed());
        for (const QString& column : spec.keywordColumns) {
            anyColumn << column + QStringLiteral(" LIKE ? ESCAPE '!'");
            params << pattern;
        }
        // Without the parentheses the OR would escape the AND, and a keyword match could bring in
        // rows outside the user's sites.
        conditions << QStringLiteral("(") + anyColumn.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }

    QString sql = QStringLiteral("SELECT ") + (spec.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                  spec.columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + spec.table;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + spec.orderBy;

    db_.ensureConnection();
    const platform::Rows rows = db_.query(sql, params);
    result.rows.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << common::fieldText(rows.at(r, c));
        result.rows.push_back(std::move(cells));
    }
    return result;
}

} // namespace dialogs
