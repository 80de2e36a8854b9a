#pragma once

// The versions of documents read together with the values they guard: a
// list that shows stored rows and later saves them takes each document's
// version from the very rows it shows, read in the one statement, so an
// edit that lands between two reads can never hide behind a fresh version.

#include "platform/db/db.h"

#include <QString>
#include <map>

namespace common {

// The version of each document in `rows`, by its number (trimmed). `rows`
// holds every column of every row of each document, a document's rows in
// 行ID order (other documents' rows may lie between them), as
// FlatDocuments::storedRows reads one.
std::map<QString, QString> documentVersions(const platform::Rows& rows,
                                            const QString& numberColumn = QStringLiteral("编号"));

// The version of one record (a row of its own, keyed by more than a number)
// from the row a list or a load read with its values: every column of it.
QString rowVersion(const platform::Rows& rows, int row);
// The same from a read that puts the columns it shows first: the version
// of the record's own columns, from `firstColumn` on, which a read of the
// whole record (SELECT *, as SingleRowDocuments reads it) gives too.
QString rowVersion(const platform::Rows& rows, int row, int firstColumn);

} // namespace common
