#pragma once

#include "common/store_rights.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace review {

// Where a kind keeps its review state: columns on the document's own rows,
// or one row per document number in 采购计划审核表 (plans and budgets).
enum class ReviewStorage { DocumentColumns, PlanReviewTable };

// How "settled" is read for a kind; a settled document is neither changed
// nor reviewed back.
enum class SettledBy {
    Nothing,                 // the kind is never settled
    OwnFlag,                 // the document's 结算标志 is non-zero
    Contract,                // its main/sub-contract (key column 1) is settled
    PurchaseContract,        // the purchase contract itself is settled
    SupplierAccount,         // a settlement covers the supplier payment
};

// One document kind as the review service sees it. Kinds differ as data
// only; their effects (ledger rows, stock, debt) come from the document's
// store as hooks (review_service.h).
struct ReviewKind {
    QString name;              // 功能名称 in 功能审核级别表; empty: no review
    QString table;             // the document table
    QStringList keyColumns;    // what identifies one document (flat tables: its number)
    QString siteColumn;        // whose level applies
    int maxLevel = 0;          // highest level offered; 0: takes effect at save
    ReviewStorage storage = ReviewStorage::DocumentColumns;
    bool twoColumnSets = true; // 审核状态2/审核人2/... exist
    bool effectiveFlag = true; // a 状态 column marks the effective document
    SettledBy settled = SettledBy::Nothing;
    // A second-level rejection marks the first set too, and a second-level
    // undo sends the document back to the first level (plans, budgets,
    // purchase contracts, fines, other expenses and receipts): the document
    // then leaves both levels' lists at once.
    bool secondLevelCoversFirst = false;
    // What keeps a document's rows in entry order on a flat table; empty
    // for a table of one row per document (contract claims and payments).
    QString rowOrderColumn = QStringLiteral("行ID");
    // The store that keeps the documents declares who decides each level;
    // every decision checks it first.
    const common::StoreRights* rights = nullptr;
};

// The values of a kind's key columns, in the kind's order: a document's
// number, or for a kind keyed on two columns (a contract's claims) its
// contract number and serial.
using DocumentKey = QVariantList;

// "col1 = ? AND col2 = ?" over the kind's key columns on its document table,
// to bind with a DocumentKey of the same kind.
QString keyCondition(const ReviewKind& kind);
// What a read of one document's rows orders by: the entry order, or the
// key where the table holds one row per document.
QString documentRowOrder(const ReviewKind& kind);

// The one meaning of "effective" for a kind: taken effect at save (level 0)
// or passed at its stored level, as the review service reads it. A SQL
// condition over the kind's document table (its columns prefixed by
// `alias` and a dot when an alias is given), constant text from code with
// nothing to bind. Every reader that sums a kind's documents, offers them to
// a follow-up document or marks them uses it, never a test of its own.
QString effectiveCondition(const ReviewKind& kind, const QString& alias = {});
// The same by the kind's name; a name that is no kind is a programming error
// (throws std::logic_error).
QString effectiveCondition(const QString& kindName, const QString& alias = {});
// The one meaning of "not rejected": no review set of the document reads
// 未通过, so a waiting document counts with an effective one (a wage slip
// already drawn up pays its month, waiting or not). The same kind of SQL
// condition as effectiveCondition, for a kind whose states are columns of
// its document table (any other is a programming error: std::logic_error).
QString notRejectedCondition(const ReviewKind& kind, const QString& alias = {});
QString notRejectedCondition(const QString& kindName, const QString& alias = {});

// The 24 reviewable kinds in the order of the review-level window.
const std::vector<ReviewKind>& reviewKinds();
// The kind of that 功能名称, or null.
const ReviewKind* findKind(const QString& name);
// The kind of a name the code itself gives. A name no kind has fails the
// action that asked (platform::DbError, in the users' words) instead of
// being followed as null.
const ReviewKind& kindNamed(const QString& name);
QStringList reviewKindNames();

// Review states as stored.
inline const QString kNotReviewed = QStringLiteral("未审核");
inline const QString kPassed = QStringLiteral("通过");
inline const QString kRejected = QStringLiteral("未通过");

} // namespace review
