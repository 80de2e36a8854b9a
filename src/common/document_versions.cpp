/*
 * Groups rows by trimmed document number and hashes each group with documentVersion, so one read
 * can serve many documents; the rowVersion overloads hash a single row the same way.
 */
#include "common/document_versions.h"

#include "common/flat_document.h"
#include "platform/db/db.h"

#include <vector>

namespace common {

std::map<QString, QString> documentVersions(const platform::Rows& rows, const QString& numberColumn)
{
    std::map<QString, std::vector<QVariantList>> byNumber;
    const int numberAt = rows.columnIndex(numberColumn);
    // Rows keep their given order within a group, and the version depends on it.
    for (int r = 0; r < rows.size(); ++r)
        byNumber[platform::trimmedText(platform::textOf(rows.at(r, numberAt)))].push_back(rows.row(r));
    std::map<QString, QString> versions;
    for (auto& [number, documentRows] : byNumber)
        versions[number] = documentVersion(platform::Rows(rows.columns(), std::move(documentRows)));
    return versions;
}

QString rowVersion(const platform::Rows& rows, int row)
{
    return documentVersion(platform::Rows(rows.columns(), {rows.row(row)}));
}

QString rowVersion(const platform::Rows& rows, int row, int firstColumn)
{
    // Names and values are cut at the same index: with firstColumn 3, columns 0 to 2 leave the
    // version unchanged.
    return documentVersion(platform::Rows(rows.columns().mid(firstColumn), {rows.row(row).mid(firstColumn)}));
}

} // namespace common
