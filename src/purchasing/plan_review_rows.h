#pragma once

// The review row of a purchase plan or a material budget: one row per
// document in 采购计划审核表, keyed by its number. Plans and budgets keep the
// same rules, so both stores call these.
//
//   save:    FlatDocuments::open(number, version, reviewRowGuard(kind, session))
//            ... write the lines ...
//            writeReviewRowAtSave(db, session, kind, number, level);
//   delete:  FlatDocuments::open(number, version, reviewRowGuard(kind, session), Purpose::Delete)
//            deleteReviewRow(db, number);
//
// The rights rule under the document's lock: FlatDocuments refuses anybody
// but the stored maker or the superuser; the guard then reads the review row
// as it is now (a pass made after the document was shown counts) and
// refuses a document that any level passed. A rejected document may change:
// its save writes a fresh row, so it goes back to 未审核 at the site's
// current level.

#include "common/flat_document.h"
#include "review/review_kinds.h"
#include "review/review_service.h"

#include <QString>

namespace common { class Session; }
namespace platform { class Db; }

namespace purchasing {

// What the kind's saves, decisions and deletes keep: a purchase plan stays
// effective while effective receipts or direct deliveries name it (they
// were drawn from it); a budget declares nothing.
review::ReviewEffects reviewEffects(const review::ReviewKind& kind);
inline const QString kPlanReceivedRefusal =
    QStringLiteral("该计划单已有生效的入库单（%1）按该计划入库，不能反审核、驳回或改为未审核！");

// Refuses, under the document's lock, a document that a review level passed.
common::BeforeChange reviewRowGuard(const review::ReviewKind& kind, const common::Session& session);

// The fresh review row of a saved document: 未审核 at both levels, effective
// at once at level 0, with the level copied.
void writeReviewRowAtSave(platform::Db& db, const common::Session& session, const review::ReviewKind& kind,
                          const QString& number, int level);

void deleteReviewRow(platform::Db& db, const QString& number);

// The stored row's state (found = false when there is none).
struct ReviewRow {
    bool found = false;
    int level = 0;
    QString state1, reviewer1, date1, opinion1;
    QString state2, reviewer2, date2, opinion2;
    bool effective = false;
};
ReviewRow readReviewRow(platform::Db& db, const QString& number);

// What the document window shows as the review state of a row read at a
// site whose current level is `siteLevel` (> 0): "未审核" without a row, the
// first level's state for a one-level row, "一级审核…" while a two-level row
// waits for its second level after a first decision, "二级审核…" otherwise.
struct ReviewText {
    QString state, reviewer, date, opinion;
};
ReviewText reviewText(const ReviewRow& row);

// Texts that mean a level passed the document: it may no longer change.
bool reviewTextPassed(const QString& state);

} // namespace purchasing
