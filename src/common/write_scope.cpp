#include "common/write_scope.h"

#include "common/session.h"
#include "platform/db/db.h"

#include <QHash>

#include <algorithm>

namespace common {

namespace {

// The superuser is not held to the sites he ticked, but a name that is no
// site would give his document no review level and no list.
std::optional<Refusal> siteProblem(platform::Db& db, const Session& session, const WriteScope& scope)
{
    const QString site = platform::trimmedText(scope.site);
    if (site.isEmpty())
        return scope.siteMayBeEmpty ? std::nullopt : std::optional<Refusal>(Refusal(kEmptySite, scope.siteField));
    if (session.scopeSites().contains(site))
        return std::nullopt;
    if (!session.isSuperuser())
        return Refusal(kSiteOutOfScope, scope.siteField);
    const bool registered =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM 工地名称 WHERE 工地名称 = ?"), {site}).toInt() > 0;
    return registered ? std::nullopt : std::optional<Refusal>(Refusal(kUnknownSite, scope.siteField));
}

// The numbers of the named stores, in one read; a name not registered has
// none, a name registered twice has both.
KnownStores storeNumbersByName(platform::Db& db, const std::vector<ScopedStore>& stores)
{
    QStringList names;
    for (const ScopedStore& store : stores)
        if (const QString name = platform::trimmedText(store.name); !name.isEmpty() && !names.contains(name))
            names << name;
    KnownStores numbers;
    if (names.isEmpty())
        return numbers;
    QVariantList params;
    for (const QString& name : names) {
        params << name;
        numbers.add(name, {});
    }
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 名称, 编号 FROM 库房信息表 WHERE 名称 IN (%1) ORDER BY 编号")
            .arg(platform::placeholders(names.size())),
        params);
    for (int r = 0; r < rows.size(); ++r)
        numbers.addNumber(platform::trimmedText(rows.at(r, 0).toString()), rows.at(r, 1).toInt());
    return numbers;
}

std::optional<Refusal> storeProblem(const KnownStores& numbers, const Session& session,
                                    const std::vector<ScopedStore>& stores)
{
    for (const ScopedStore& store : stores) {
        const QString name = platform::trimmedText(store.name);
        if (name.isEmpty())
            continue;
        const QList<int> registered = numbers.numbers(name);
        if (registered.isEmpty())
            return Refusal(kUnknownStore, store.field, store.line);
        // A name registered twice: the user's own store of that name counts.
        const bool his = std::any_of(registered.cbegin(), registered.cend(),
                                     [&](int number) { return session.stores.contains(number); });
        if (!session.isSuperuser() && !his)
            return Refusal(kStoreOutOfScope, store.field, store.line);
    }
    return std::nullopt;
}

// The first problem of the scope, and what was read of its stores.
std::optional<Refusal> scopeProblem(platform::Db& db, const Session& session, const WriteScope& scope,
                                    KnownStores& read)
{
    if (auto problem = siteProblem(db, session, scope))
        return problem;
    read = storeNumbersByName(db, scope.stores);
    return storeProblem(read, session, scope.stores);
}

} // namespace

std::optional<Refusal> writeScopeProblem(platform::Db& db, const Session& session, const WriteScope& scope)
{
    KnownStores read;
    return scopeProblem(db, session, scope, read);
}

void ensureWriteScopes(platform::Db& db, const Session& session, const std::vector<WriteScope>& scopes)
{
    std::vector<ScopedStore> stores;
    for (const WriteScope& scope : scopes)
        stores.insert(stores.end(), scope.stores.begin(), scope.stores.end());
    const KnownStores numbers = storeNumbersByName(db, stores);
    QHash<QString, std::optional<Refusal>> sites;
    for (const WriteScope& scope : scopes) {
        const QString key =
            platform::trimmedText(scope.site) + u'\n' + scope.siteField + (scope.siteMayBeEmpty ? u'1' : u'0');
        auto site = sites.find(key);
        if (site == sites.end())
            site = sites.insert(key, siteProblem(db, session, scope));
        if (*site)
            throw Refused(**site);
        if (auto problem = storeProblem(numbers, session, scope.stores))
            throw Refused(*problem);
    }
}

// All scopes at once; only a refused save looks for the scope again, to
// name its line.
void ensureWriteScopes(platform::Db& db, const Session& session, const std::vector<WriteScope>& scopes,
                       const std::vector<int>& lines)
{
    try {
        ensureWriteScopes(db, session, scopes);
    } catch (const Refused&) {
        for (size_t i = 0; i < scopes.size(); ++i)
            if (auto problem = writeScopeProblem(db, session, scopes[i])) {
                problem->line = i < lines.size() ? lines[i] : 0;
                throw Refused(*problem);
            }
        throw;
    }
}

KnownStores ensureWriteScope(platform::Db& db, const Session& session, const WriteScope& scope)
{
    KnownStores read;
    if (auto problem = scopeProblem(db, session, scope, read))
        throw Refused(*problem);
    return read;
}

} // namespace common
