/*
 * Answers what the logged-in user may do and builds the SQL conditions that limit lists to his
 * sites and stores. Column names are checked and written into the text, while values are bound as
 * parameters. An empty list is replaced before it can yield an empty IN.
 */
#include "common/session.h"

#include "platform/db/db.h"

namespace common {

namespace {

// A column, or a table's (alias's) column: "e.工地名称".
QString checkedColumn(const QString& column)
{
    const qsizetype dot = column.indexOf(u'.');
    if (dot < 0)
        return platform::Db::checkedIdentifier(column);
    // Only the first dot splits; each side is checked by itself, because the dot is no part of an
    // identifier.
    return platform::Db::checkedIdentifier(column.left(dot)) + u'.' + platform::Db::checkedIdentifier(column.mid(dot + 1));
}

SqlFragment inList(const QString& column, const QVariantList& values)
{
    return {QStringLiteral(" %1 IN (%2)").arg(checkedColumn(column), platform::placeholders(values.size())), values};
}

} // namespace

bool Session::hasFunction(int functionId) const
{
    // Ids count from 1: with "101", id 3 reads index 2 and is granted, and id 4 lies past the end
    // and is denied.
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

SqlFragment Session::storeScope(const QString& column) const
{
    // "IN ()" is not valid SQL, hence a condition that is false for every row.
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
    QString list = platform::trimmedText(text);
    // One comma only: "1,2,," still yields an empty third entry, which storeNumbers then drops.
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
        const int n = platform::trimmedText(entry).toInt(&ok);
        if (ok)
            numbers << n;
    }
    return numbers;
}

} // namespace common
