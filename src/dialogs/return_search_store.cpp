/*
 * Reads the lines behind the return and loan search, for the table, columns and conditions that
 * one ReturnSearchCaller row describes. Both search, which works from typed conditions, and
 * stored, which works from known document numbers, build a WHERE list with matching values and
 * leave the reading to found. The user's site limits are part of both. The other methods supply
 * the dialog's lists, and storedLinesOf picks the caller row by window name.
 */
#include "dialogs/return_search_store.h"

#include "common/document_versions.h"
#include "common/number_format.h"
#include "common/session.h"
#include "common/site_people.h"
#include "platform/db/db.h"

namespace dialogs {

using platform::Db;

ReturnSearchResult ReturnSearchStore::search(const ReturnSearchConditions& c)
{
    ReturnSearchResult result;
    QStringList where;
    QVariantList params;
    // A field of blanks counts as not given. The column name cannot be bound like a value, so it
    // goes through checkedIdentifier before it enters the text.
    const auto equal = [&](const QString& column, const QString& value) {
        if (value.trimmed().isEmpty())
            return;
        where << Db::checkedIdentifier(column) + QStringLiteral(" = ?");
        params << value.trimmed();
    };
    equal(QStringLiteral("编号"), c.number);
    equal(QStringLiteral("工地名称"), c.site);
    // The site chosen or not, the user's sites bound the search.
    const common::SqlFragment scope = session_.siteScope();
    where << scope.sql.trimmed();
    // Has to happen right here: the values must follow the order of the conditions, and the site
    // limits stand between the site and the department.
    params += scope.params;
    if (!caller_.departmentLocked)
        equal(QStringLiteral("承包商名称"), c.department);
    equal(QStringLiteral("品名"), c.name);
    for (const auto& [text, op, caption, field] :
         {std::tuple{c.from, ">=", "开始日期", "from"}, std::tuple{c.to, "<", "结束日期", "to"}}) {
        if (text.trimmed().isEmpty())
            continue;
        const std::optional<QDate> day = common::recognisedDate(text);
        if (!day) {
            // Leaves before any query is sent. The second part names the box at fault, which the
            // dialog uses to place the cursor.
            result.refusal = common::Refusal{QStringLiteral("%1格式输入不正确，正确格式应为( ####-##-##)。").arg(QString::fromUtf8(caption)),
                                             QString::fromUtf8(field)};
            return result;
        }
        // The end day counts whole: before the next day.
        where << QStringLiteral("日期 %1 ?").arg(QString::fromLatin1(op));
        // Only the end date uses "<", so only it moves on a day: an end of 2024-12-31 is bound as
        // 2025-01-01.
        params << (QString::fromLatin1(op) == QStringLiteral("<") ? day->addDays(1) : *day);
    }
    equal(caller_.personColumn, c.person);
    // Can go in front without upsetting the values only because it has no placeholder of its own.
    if (!caller_.fixedCondition.isEmpty())
        where.prepend(caller_.fixedCondition);

    return found(where, params);
}

// Reads documents again by number, with the same limits and cell layout as a search, so the lines
// can stand in for those of a search.
ReturnSearchResult ReturnSearchStore::stored(const QStringList& numbers)
{
    // An empty list would give IN (), which is not valid SQL in common databases.
    if (numbers.isEmpty())
        return {};
    const common::SqlFragment scope = session_.siteScope();
    QStringList marks;
    QVariantList params;
    for (const QString& number : numbers) {
        marks << QStringLiteral("?");
        params << number.trimmed();
    }
    // The numbers fill the IN list, which comes first in the text, so the site values go after
    // them.
    params += scope.params;
    QStringList where{QStringLiteral("编号 IN (%1)").arg(marks.join(u',')), scope.sql.trimmed()};
    if (!caller_.fixedCondition.isEmpty())
        where.prepend(caller_.fixedCondition);
    return found(where, params);
}

// Expects at least one condition, since WHERE is written in any case; both callers add the site
// limits.
ReturnSearchResult ReturnSearchStore::found(const QStringList& where, const QVariantList& params)
{
    ReturnSearchResult result;
    // Every column, so each row's version comes from the very values shown.
    const platform::Rows rows =
        db_.query(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY 日期, 行ID")
                      .arg(Db::checkedIdentifier(caller_.table), where.join(QStringLiteral(" AND "))),
                  params);
    // A table without 编号 can still be listed; its rows then get empty versions.
    const bool numbered = rows.columnIndex(QStringLiteral("编号")) >= 0;
    const std::map<QString, QString> versions = numbered ? common::documentVersions(rows) : std::map<QString, QString>{};
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells{QString::number(r + 1)};
        for (const QString& column : caller_.columns) {
            const QVariant value = rows.value(r, column);
            // The remainder is worked out, not read: 100 in its column and 30 in the lessColumn
            // show as 70. A NULL counts as 0 in this sum.
            cells << (column == caller_.remainderColumn && !caller_.remainderColumn.isEmpty()
                          ? common::plainNumber(value.toDouble() - rows.value(r, caller_.lessColumn).toDouble())
                          : common::fieldText(value));
        }
        result.rows.push_back(cells);
        const QString number = numbered ? platform::textOf(rows.value(r, QStringLiteral("编号"))).trimmed() : QString();
        // Pushed for every row, even if empty, to keep both lists the same length. Rows of one
        // document share its version.
        result.versions.push_back(versions.count(number) ? versions.at(number) : QString());
    }
    return result;
}

QStringList ReturnSearchStore::sites()
{
    const common::SqlFragment scope = session_.siteScope();
    // No blank follows WHERE here, so the scope text has to bring its own; elsewhere it is trimmed
    // before joining.
    return db_.query(QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE") + scope.sql + QStringLiteral(" ORDER BY 工地编号"),
                     scope.params)
        .texts();
}

QStringList ReturnSearchStore::departments(const QString& site)
{
    return common::siteDepartments(db_, session_, site);
}

QStringList ReturnSearchStore::materialNames()
{
    return db_.query(QStringLiteral("SELECT DISTINCT 品名 FROM 材料品名表 WHERE 类别 = ? ORDER BY 品名"),
                     {caller_.materialClass})
        .texts();
}

QStringList ReturnSearchStore::people(const QString& site, const QString& department)
{
    // Without both values there is nobody to offer, and the database is not asked.
    if (site.trimmed().isEmpty() || department.trimmed().isEmpty())
        return {};
    return common::departmentPeople(db_, session_, site, department);
}

// Takes the first built caller row for the window; if several share it, the later ones are not
// used. An unknown window gives an empty result, just as if no number matched.
ReturnSearchResult storedLinesOf(platform::Db& db, const common::Session& session, const QString& window,
                                 const QStringList& numbers)
{
    for (const ReturnSearchCaller& caller : returnSearchCallers())
        if (caller.window == window && caller.windowBuilt)
            return ReturnSearchStore(db, session, caller).stored(numbers);
    return {};
}

} // namespace dialogs
