#pragma once

// The review workflow every reviewable document uses. A document store calls
// it inside its own transaction:
//
//   save:    const int level = reviews.levelAtSave(kind, site);      // before the txn
//            Transaction t(db);
//            reviews.lockForChange(kind, key, effects);  // re-save only: before the document's lock
//            reviews.beforeResave(kind, key, effects);   // re-save only: refuses a passed or
//                                                        // settled document, reverses stored effects
//            ... write the rows with reviews.columnsAtSave(kind, level) ...
//            reviews.afterSave(kind, key, level, effects);  // level 0: applies effects now;
//                                                           // then checks what stands on it
//            t.commit();
//   review:  reviews.decide(kind, key, step, decision, opinion, rules);   // step 1 or 2
//            (or reviews.pass / reject / undo, each in its own transaction)
//   edit:    reviews.ensureChangeable(kind, key);               // before a change or delete
//   delete:  reviews.lockForChange(kind, key, effects); ... lock, delete the rows ...;
//            reviews.afterDelete(kind, key, effects);
//
// The reviewer is always the logged-in user; he needs the review function
// the kind's store declares for the level (common/store_rights.h), and he decides only documents
// of the sites he chose at login (the superuser any). Each decision locks the
// document as its store does (Db::lockDocument on the document table and
// number) and is a conditional update from the state that allows it, so two
// reviewers at once cannot pass a document twice; the effects run from the
// stored rows in the same transaction. The service runs inside its
// caller's transaction (saveInTransaction / writeInTransaction): a refusal
// throws common::Refused with the message to show, which rolls that
// transaction back and comes out as the caller's Refused outcome. The
// opinion is checked like any text (length in characters, control
// characters) naming "opinion".

#include "common/outcome.h"
#include "review/review_kinds.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace common { class Session; }
namespace platform { class Db; }

namespace review {

// What becoming effective does for a document (ledger row, stock, debt,
// settlement marks) and its exact inverse, and the limits that hold between
// it and the documents it counts against. Any may be empty.
//
// A limit checked at save against what is already effective must hold on
// every other path too: a second waiting document passed, a contract undone
// under its payments, a reward cut below what was advanced on it. The
// service runs the checks at each of those steps; a store declares them
// once, here, and never decides at a decision of its own.
struct ReviewEffects {
    using Hook = std::function<void(platform::Db&, const DocumentKey&)>;
    Hook apply;
    Hook reverse;
    // Locks what the document counts against (its contract, settlement,
    // the supplier's payables at the site, the employee), in the order its
    // save takes them: run before the document's own lock at every
    // decision, and by lockForChange before a re-save or a delete takes it,
    // so a save and a decision, or two decisions, never wait on each other
    // crosswise. It may run more than once in one step (an undo locks
    // before the document's own undo rules and again for the undo): a lock
    // taken twice is harmless, and what a hook reads there it reads once.
    Hook lockCountedAgainst;
    // The save's own limit, run when a decision makes the document
    // effective: after its effects, with the document itself counted as
    // effective, inside the decision's transaction. Throws common::Refused
    // naming the limit, as the save says it.
    Hook checkLimits;
    // What stands on the document (payments on a contract or a settlement,
    // advances on a reward, receipts on a plan) still within its limits:
    // run after an undo, a reject, a re-save's new rows and their effects,
    // and a delete. Throws common::Refused naming the documents.
    Hook checkDependents;
};

inline const QString kSettledRefusal = QStringLiteral("该单据已经结算过，无法删除！");
inline const QString kSettledUndoRefusal = QStringLiteral("该单据已经结算，无法反审核！");
inline const QString kFrozenRefusal = QStringLiteral("审核通过或结算的单据不能修改！");
inline const QString kNotFoundRefusal = QStringLiteral("系统没有查询到记录！");
inline const QString kStateChangedRefusal = QStringLiteral("该单据的审核状态已经改变，请重新查询后再操作！");
inline const QString kSiteOutOfScope = QStringLiteral("该单据不属于您登录时选择的工地，不能审核！");
// 审核意见 holds this many characters on every document table.
inline constexpr int kOpinionWidth = 200;

// What a reviewer does at one level of a document.
enum class ReviewDecision { Pass, Reject, Undo };
inline const QString kUnknownDecision = QStringLiteral("审核状态只能是“通过”或“未通过”！");
// Told once a decision or its undo is written.
inline const QString kReviewed = QStringLiteral("审核成功！");
inline const QString kReviewUndone = QStringLiteral("反审核成功！");
// The decision typed into a review window: "通过" or "未通过" (trimmed);
// any other text is none.
std::optional<ReviewDecision> decisionOf(const QString& text);

// What a document's store adds to a reviewer's decision.
struct DecisionRules {
    // Run from the document's own stored state, whatever the site's level
    // reads now.
    ReviewEffects effects;
    // Said for an undo of the first level while the second stands passed,
    // read under the document's lock; empty: refuseUndo says what it needs.
    common::Refusal secondLevelPassed;
    // The document's further refusals of an undo, under the same lock.
    std::function<void()> refuseUndo;
    // What every decision changes beyond the document, in its transaction.
    std::function<void()> afterDecision;
};

// A document's review state as stored.
struct ReviewState {
    bool found = false;
    int level = 0;         // the level copied at save; NULL reads 0
    QString state1;
    QString state2;
    bool effective = false;
    bool settled = false;
    bool passedSomewhere() const { return state1 == kPassed || state2 == kPassed; }
};

// The review values a save writes on the document's rows (or, for plans and
// budgets, on their 采购计划审核表 row, which afterSave writes itself).
struct ReviewColumns {
    QVariant state1;       // "未审核", or NULL at level 0
    QVariant state2;       // "未审核" when a second level waits, else NULL
    int effective = 0;     // 状态
    int level = 0;         // 级别
};

class ReviewService {
public:
    ReviewService(platform::Db& db, const common::Session& session);

    // The level in force for (site, kind): 0 without a row, never above the
    // kind's highest level.
    int levelAtSave(const ReviewKind& kind, const QString& site);
    static ReviewColumns columnsAtSave(const ReviewKind& kind, int level);

    ReviewState state(const ReviewKind& kind, const DocumentKey& key);

    // A re-save or a delete of a stored document, before it takes the
    // document's own lock: what the document counts against, so that the
    // order is the one every decision takes. Nothing for a new document
    // (an empty number).
    void lockForChange(const ReviewKind& kind, const DocumentKey& key, const ReviewEffects& effects);
    // Inside the save's transaction, before the old rows go.
    void beforeResave(const ReviewKind& kind, const DocumentKey& key, const ReviewEffects& effects);
    // Inside the save's transaction, after the new rows are written.
    void afterSave(const ReviewKind& kind, const DocumentKey& key, int level, const ReviewEffects& effects);
    // A passed or settled document may not be changed or deleted.
    void ensureChangeable(const ReviewKind& kind, const DocumentKey& key);
    // Inside the delete's transaction, after the document's rows are gone:
    // what stood on it must still hold without it.
    void afterDelete(const ReviewKind& kind, const DocumentKey& key, const ReviewEffects& effects);

    // One reviewer's decision at one level, with the document's own rules.
    void decide(const ReviewKind& kind, const DocumentKey& key, int step, ReviewDecision decision,
                const QString& opinion, const DecisionRules& rules = {});

    void pass(const ReviewKind& kind, const DocumentKey& key, int step, const QString& opinion,
              const ReviewEffects& effects = {});
    void reject(const ReviewKind& kind, const DocumentKey& key, int step, const QString& opinion,
                const ReviewEffects& effects = {});
    void undo(const ReviewKind& kind, const DocumentKey& key, int step, const ReviewEffects& effects = {});

private:
    enum class Decision { Pass, Reject };
    void record(const ReviewKind& kind, const DocumentKey& key, int step, Decision decision,
                const QString& opinion, const ReviewEffects& effects);
    ReviewState readState(const ReviewKind& kind, const DocumentKey& key);
    bool readSettled(const ReviewKind& kind, const DocumentKey& key);
    QString stateTable(const ReviewKind& kind) const;
    QString keyCondition(const ReviewKind& kind) const;
    QVariantList stateKey(const ReviewKind& kind, const DocumentKey& key) const;
    void lockDocument(const ReviewKind& kind, const DocumentKey& key, const ReviewEffects& effects = {});
    void ensureReviewRight(const ReviewKind& kind, int step);
    void ensureInScope(const ReviewKind& kind, const DocumentKey& key);
    int update(const ReviewKind& kind, const DocumentKey& key, const QString& set, QVariantList setValues,
               const QString& condition, const QVariantList& conditionValues);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace review
