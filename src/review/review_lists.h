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

// Which level a list serves and which of the kind's rows it may show.
// Step 2 lists what the first level passed: pending while 审核状态2 is
// 未审核, reviewed once its own reviewer (审核人2) passed it.
struct ReviewListScope {
    int step = 1;
    QString rowFilter = {};   // SQL from code, e.g. the rows without contract; empty: all
};

std::vector<ReviewListRow> pendingList(platform::Db& db, const common::Session& session, const ReviewKind& kind,
                                       const ReviewListScope& scope = {});
std::vector<ReviewListRow> reviewedList(platform::Db& db, const common::Session& session, const ReviewKind& kind,
                                        const ReviewListScope& scope = {});

// The stored rows of one document, each with the asked columns in the asked
// order, in the order the lines were entered. Empty when it is gone.
std::vector<QVariantList> documentRows(platform::Db& db, const ReviewKind& kind, const QString& number,
                                       const QStringList& columns);

} // namespace review
