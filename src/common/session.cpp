#include "common/session.h"

#include "platform/db/db.h"

namespace common {

namespace {

SqlFragment inList(const QString& column, const QVariantList& values)
{
    return {QStringLiteral(" %1 IN (%2)").arg(platform::Db::checkedIdentifier(column), platform::placeholders(values.size())),
            values};
}

} // namespace

bool Session::hasFunction(int functionId) const
{
    return functionId >= 1 && functionId <= functionList.size() && functionList.at(functionId - 1) == u'1';
}

bool Session::hasQuery(int position) const
{
    return position >= 1 && position <= queryList.size() && queryList.at(position - 1) == u'1';
}

QStringList Session::scopeSites() const
{
    return sites.isEmpty() ? QStringList{kFallbackSite} : sites;
}

SqlFragment Session::siteScope(const QString& column) const
{
    QVariantList values;
    for (const QString& site : scopeSites())
        values << site;
    return inList(column, values);
}

SqlFragment Session::siteScopeOrNone(const QString& column) const
{
    const SqlFragment scope = siteScope(column);
    const QString name = platform::Db::checkedIdentifier(column);
    return {QStringLiteral(" (%1 OR %2 IS NULL OR %2 = '')").arg(scope.sql, name), scope.params};
}

SqlFragment Session::storeScope(const QString& column) const
{
    if (stores.isEmpty())
        return {QStringLiteral(" 1 = 0"), {}};
    QVariantList values;
    for (int store : stores)
        values << store;
    return inList(column, values);
}

void Session::addSite(const QString& site)
{
    if (!sites.contains(site))
        sites << site;
}

void Session::addStore(int store)
{
    if (!stores.contains(store))
        stores << store;
}

QStringList splitStoredList(const QString& text)
{
    QString list = text.trimmed();
    if (list.endsWith(u','))
        list.chop(1);
    if (list.isEmpty())
        return {};
    return list.split(u',');
}

QList<int> storeNumbers(const QString& text)
{
    QList<int> numbers;
    for (const QString& entry : splitStoredList(text)) {
        bool ok = false;
        const int n = entry.trimmed().toInt(&ok);
        if (ok)
            numbers << n;
    }
    return numbers;
}

} // namespace common
