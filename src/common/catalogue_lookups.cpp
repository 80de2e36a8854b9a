/*
 * Answers the lookups behind material lines from 材料品名表 and 材料规格表, and adds names to the first of
 * them. Text arguments are trimmed before they are bound, so surrounding blanks never decide a
 * match. Lookups limited to the user's sites or stores end their conditions with the fragment the
 * session supplies, and its parameters go last. The one writing path reads what is listed, drops
 * what needs no row, then numbers and inserts the rest, all on the caller's connection.
 */
#include "common/catalogue_lookups.h"

#include "common/flat_document.h"
#include "common/row_ids.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

namespace common {

const QStringList kStandardUnits = {"吨", "公斤", "千克", "块", "平方米", "千块", "㎡", "米", "立方米", "m3",
                                    "Kg", "桶", "只", "个", "把", "樘", "扇", "台", "本", "瓶"};
const QStringList kSundryUnits = {"吨", "公斤", "千克", "块", "平方米", "㎡", "米", "立方米", "m3", "Kg",
                                  "桶", "只", "个", "把", "樘", "扇", "台", "本", "瓶"};

namespace {

std::optional<double> firstPrice(const platform::Rows& rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return rows.at(0, 0).toDouble();
}

} // namespace

QStringList userSites(platform::Db& db, const Session& session)
{
    // The fragment directly follows WHERE, so it has to be a complete condition with its own
    // separator, even for a user without limits.
    const SqlFragment scope = session.siteScope();
    return db.query(QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE") + scope.sql + QStringLiteral(" ORDER BY 工地名称"),
                    scope.params)
        .texts();
}

QStringList catalogueNames(platform::Db& db, const QString& category, const QString& subclass)
{
    QString sql = QStringLiteral("SELECT DISTINCT 品名 FROM 材料品名表 WHERE 类别 = ?");
    QVariantList params{platform::trimmedText(category)};
    // A blank sub-class means no filter here, not "names without a sub-class".
    if (!common::isBlank(subclass)) {
        sql += QStringLiteral(" AND 类别2 = ?");
        params << platform::trimmedText(subclass);
    }
    return db.query(sql + QStringLiteral(" ORDER BY 品名"), params).texts();
}

// Blanks alone count as empty too. The null carries the string type, so it is bound as a NULL
// text.
QVariant storedSubclass(const QString& subclass)
{
    const QString sub = platform::trimmedText(subclass);
    return sub.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(sub);
}

void listMaterialName(platform::Db& db, const QString& category, const QString& subclass, const QString& name,
                      bool anySubclass)
{
    listMaterialNames(db, {{category, subclass, name, anySubclass}});
}

// Works in two passes: the names are first checked against the table and against each other, and
// only those left over get a number and a row.
void listMaterialNames(platform::Db& db, const std::vector<ListedName>& names)
{
    if (names.empty())
        return;
    QStringList terms;
    QVariantList params;
    for (const ListedName& n : names) {
        terms << QStringLiteral("(类别 = ? AND 品名 = ?)");
        params << platform::trimmedText(n.category) << platform::trimmedText(n.name);
    }
    // The sub-class is selected, not filtered on, because each name decides for itself whether it
    // matters. Two names give two terms joined by OR and four parameters. COALESCE lets a stored
    // NULL equal the empty text compared below.
    const platform::Rows listed = db.query(
        QStringLiteral("SELECT 类别, 品名, COALESCE(类别2, '') FROM 材料品名表 WHERE %1 ORDER BY 编号")
            .arg(terms.join(QStringLiteral(" OR "))),
        params);
    // The rows of all names come back in one result, so category and name must be matched again
    // for each.
    const auto isListed = [&](const QString& category, const QString& name, const QString& subclass, bool any) {
        for (int r = 0; r < listed.size(); ++r)
            if (platform::textOf(listed.at(r, 0)) == category && platform::textOf(listed.at(r, 1)) == name
                && (any || platform::textOf(listed.at(r, 2)) == subclass))
                return true;
        return false;
    };
    std::vector<QVariantList> added;   // 类别, 品名, 类别2
    for (const ListedName& n : names) {
        // Compared with the rows read as they are bound.
        const QString category = platform::trimmedText(n.category), name = platform::trimmedText(n.name),
                      sub = platform::trimmedText(n.subclass);
        if (isListed(category, name, sub, n.anySubclass))
            continue;
        // A name listed earlier in this same call counts as listed.
        const bool again = std::any_of(added.begin(), added.end(), [&](const QVariantList& row) {
            // Order matters: sub-class A followed by the same name with anySubclass adds one row.
            // The other way round, with an empty sub-class first, adds two, because A does not
            // equal the empty text already added.
            return row.at(0).toString() == category && row.at(1).toString() == name
                   && (n.anySubclass || row.at(2).toString() == sub);
        });
        if (!again)
            added.push_back({category, name, sub});
    }
    // Leaves before any number is requested when every name is already listed.
    if (added.empty())
        return;
    const std::vector<int> ids = nextIntegerIds(db, QStringLiteral("材料品名表"), QStringLiteral("编号"), int(added.size()));
    std::vector<QVariantList> rows;
    // `added` keeps an empty sub-class as plain text for the comparisons above; it becomes NULL
    // only here. ids[i] belongs to added[i], so both must keep the same order and length.
    for (size_t i = 0; i < added.size(); ++i)
        rows.push_back({ids[i], added[i].at(0), added[i].at(1), storedSubclass(added[i].at(2).toString())});
    insertRows(db, QStringLiteral("材料品名表"),
               {QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("品名"), QStringLiteral("类别2")}, rows);
}

// A 规格 held in two of the user's stores is listed once per store.
QStringList stockSpecs(platform::Db& db, const Session& session, const QString& category, const QString& name,
                       const std::optional<QString>& subclass)
{
    const SqlFragment scope = session.storeNoScope();
    QString sql = QStringLiteral("SELECT 规格 FROM 材料规格表 WHERE 类别 = ? AND 品名 = ? AND");
    QVariantList params{platform::trimmedText(category), platform::trimmedText(name)};
    // Tests whether a sub-class was given, not whether it is blank: an empty one selects the rows
    // without a sub-class, while nullopt leaves the condition out.
    if (subclass) {
        sql += QStringLiteral(" COALESCE(类别2, '') = ? AND");
        params << platform::trimmedText(*subclass);
    }
    // Placeholders are filled by position: category, name, the optional sub-class, then the
    // scope's own values, in the order the SQL text names them.
    params << scope.params;
    return db.query(sql + scope.sql + QStringLiteral(" ORDER BY 规格, 编号"), params).texts();
}

QStringList stockSubclasses(platform::Db& db, const Session& session, const QString& category, const QString& name)
{
    const SqlFragment scope = session.storeNoScope();
    QString sql = QStringLiteral("SELECT DISTINCT 类别2 FROM 材料规格表 WHERE 类别 = ? AND 类别2 IS NOT NULL AND");
    QVariantList params{platform::trimmedText(category)};
    // With a blank name, the sub-classes of the whole category are offered.
    if (!common::isBlank(name)) {
        sql += QStringLiteral(" 品名 = ? AND");
        params << platform::trimmedText(name);
    }
    params << scope.params;
    return db.query(sql + scope.sql + QStringLiteral(" ORDER BY 类别2"), params).texts();
}

// Name and 规格 alone select the rows, so equal pairs under different categories pool their units.
QStringList stockUnits(platform::Db& db, const Session& session, const QString& name, const QString& spec)
{
    const SqlFragment scope = session.storeNoScope();
    QVariantList params{platform::trimmedText(name), platform::trimmedText(spec)};
    params << scope.params;
    return db.query(QStringLiteral("SELECT DISTINCT 单位 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? AND 单位 IS NOT NULL AND")
                        + scope.sql + QStringLiteral(" ORDER BY 单位"),
                    params)
        .texts();
}

// Applies no store scope and no DISTINCT: three stock rows in 吨 return 吨 three times, in 编号 order.
QStringList catalogueUnits(platform::Db& db, const QString& category, const QString& name, const QString& spec)
{
    return db.query(QStringLiteral("SELECT 单位 FROM 材料规格表 WHERE 类别 = ? AND 品名 = ? AND 规格 = ? "
                                   "AND 单位 IS NOT NULL ORDER BY 编号"),
                    {platform::trimmedText(category), platform::trimmedText(name), platform::trimmedText(spec)})
        .texts();
}

// Rows without a price are left out before the ordering, so the first store that has a price
// answers: with NULL in store 1 and 12.5 in store 2, the result is 12.5.
std::optional<double> stockAveragePrice(platform::Db& db, const Session& session, const QString& name,
                                        const QString& spec)
{
    const SqlFragment scope = session.storeNoScope();
    QVariantList params{platform::trimmedText(name), platform::trimmedText(spec)};
    params << scope.params;
    return firstPrice(db.query(QStringLiteral("SELECT 单位平均价格 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? AND "
                                              "单位平均价格 IS NOT NULL AND")
                                   + scope.sql + QStringLiteral(" ORDER BY 库房编号, 编号 LIMIT 1"),
                               params));
}

// Takes no session: the lowest 编号 with a price wins, even when its store lies outside the user's
// scope.
std::optional<double> anyStoreAveragePrice(platform::Db& db, const QString& name, const QString& spec)
{
    return firstPrice(db.query(QStringLiteral("SELECT 单位平均价格 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? "
                                              "AND 单位平均价格 IS NOT NULL ORDER BY 编号 LIMIT 1"),
                               {platform::trimmedText(name), platform::trimmedText(spec)}));
}

} // namespace common
