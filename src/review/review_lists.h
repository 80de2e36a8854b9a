#pragma once

// What a review window reads of one review kind: the documents waiting for
// its reviewer, those he decided, and the stored columns of one document.
// Kinds keep their state in columns of their own flat table here (header
// repeated on every line, 级别 copied at save); the document is named by the
// kind's first key column.
//
//   pending   审核状态 未审核 at a level above 0, within the user's sites;
//   reviewed  passed by this user, of any site (the superuser: every passed
//             document); rejected documents are in neither list.

#include "review/review_kinds.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace review {

// One row of a review window's lists.
struct ReviewListRow {
    QString number;
    QString site;
};

// Step 2 lists the second level: pending once the first passed, reviewed
// by the second reviewer. `condition` (from code, never from input) narrows
// a table that holds two kinds (settlements with and without contract).
std::vector<ReviewListRow> pendingList(platform::Db& db, const common::Session& session, const ReviewKind& kind,
                                       int step = 1, const QString& condition = {});
std::vector<ReviewListRow> reviewedList(platform::Db& db, const common::Session& session, const ReviewKind& kind,
                                        int step = 1, const QString& condition = {});

// The stored rows of one document, each with the asked columns in the asked
// order, in the order the lines were entered. Empty when it is gone.
std::vector<QVariantList> documentRows(platform::Db& db, const ReviewKind& kind, const QString& number,
                                       const QStringList& columns);

} // namespace review
