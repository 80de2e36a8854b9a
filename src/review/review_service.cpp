/*
 * Moves a document through its one or two review levels: the level it is saved at, how a decision
 * or its undoing is stored, and when its effects on other figures are applied or taken back.
 * Deciding and undoing follow one path: check the right, open a transaction, lock, check the site,
 * read the state, refuse or update, run the effects, commit. A store calls beforeResave() before
 * it replaces a document's rows and afterSave() once they are written. Refusals are thrown as
 * common::Refused, so a refused step never reaches the commit.
 */
#include "review/review_service.h"

#include "common/accounts.h"

#include "common/lookups.h"
#include "common/session.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QSqlQuery>
#include <algorithm>

namespace review {

using platform::Db;
using platform::Transaction;

namespace {

const QString kPlanReviewTable = QStringLiteral("采购计划审核表");
const QString kPlanNumber = QStringLiteral("计划编号");

// 未审核 and an empty state, which a NULL column is read as, both count as undecided.
bool decided(const QString& state)
{
    return state == kPassed || state == kRejected;
}

// A null that still carries the text type, so a level the document does not need has no state at
// all rather than an empty text.
QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

} // namespace

ReviewService::ReviewService(Db& db, const common::Session& session) : db_(db), session_(session) {}

// A kind without a name or without levels needs no review and is not looked up. A missing setting
// counts as 0, and a stored one is held to what the kind supports: 3 becomes 2 when maxLevel is 2,
// and -1 becomes 0.
int ReviewService::levelAtSave(const ReviewKind& kind, const QString& site)
{
    if (kind.name.isEmpty() || kind.maxLevel == 0)
        return 0;
    const QVariant level = db_.scalar(
        QStringLiteral("SELECT 审核级别 FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = ?"),
        {platform::trimmedText(site), kind.name});
    return std::clamp(level.isNull() ? 0 : level.toInt(), 0, kind.maxLevel);
}

// A level has a state only if the document must pass it, and a document without levels is
// effective from its save. Level 2 for a kind with maxLevel 1 is clamped first and gives 未审核, NULL
// and effective 0; level 0 gives NULL, NULL and 1.
ReviewColumns ReviewService::columnsAtSave(const ReviewKind& kind, int level)
{
    ReviewColumns columns;
    columns.level = std::clamp(level, 0, kind.maxLevel);
    columns.state1 = columns.level > 0 ? QVariant(kNotReviewed) : nullText();
    columns.state2 = columns.level > 1 ? QVariant(kNotReviewed) : nullText();
    columns.effective = columns.level == 0 ? 1 : 0;
    return columns;
}

QString ReviewService::stateTable(const ReviewKind& kind) const
{
    return kind.storage == ReviewStorage::PlanReviewTable ? kPlanReviewTable : kind.table;
}

QString ReviewService::keyCondition(const ReviewKind& kind) const
{
    if (kind.storage == ReviewStorage::PlanReviewTable)
        return kPlanNumber + QStringLiteral(" = ?");
    // Qualified because the member of the same name hides the free function; unqualified, the name
    // would find only this method.
    return review::keyCondition(kind);
}

// A plan's state row is found by a single value, however many key columns the kind has. A key of
// the wrong size is refused as not found here, before it could be bound to the wrong number of
// placeholders.
QVariantList ReviewService::stateKey(const ReviewKind& kind, const DocumentKey& key) const
{
    if (key.size() != (kind.storage == ReviewStorage::PlanReviewTable ? 1 : kind.keyColumns.size()))
        throw common::Refused(kNotFoundRefusal);
    return key;
}

// One row speaks for the whole document, as the header is repeated on its lines and update()
// refuses to change only part of them. Columns a kind lacks are selected as NULL, so the positions
// read below stay the same for every kind.
ReviewState ReviewService::readState(const ReviewKind& kind, const DocumentKey& key)
{
    const QString table = Db::checkedIdentifier(stateTable(kind));
    const QString firstKey = kind.storage == ReviewStorage::PlanReviewTable ? kPlanNumber : kind.keyColumns.first();
    const QString sql = QStringLiteral("SELECT 级别, 审核状态, %1, %2 FROM %3 WHERE %4 ORDER BY %5 LIMIT 1")
                            .arg(kind.twoColumnSets ? QStringLiteral("审核状态2") : QStringLiteral("NULL"),
                                 kind.effectiveFlag ? QStringLiteral("状态") : QStringLiteral("NULL"), table,
                                 keyCondition(kind), Db::checkedIdentifier(firstKey));
    const platform::Rows rows = db_.query(sql, stateKey(kind, key));
    ReviewState state;
    if (rows.isEmpty())
        return state;
    state.found = true;
    state.level = rows.at(0, 0).isNull() ? 0 : rows.at(0, 0).toInt();
    state.state1 = platform::trimmedText(rows.at(0, 1).toString());
    state.state2 = platform::trimmedText(rows.at(0, 2).toString());
    // Without a 状态 column the effect follows from the document's last level. At level 2 with the
    // first level passed and the second still 未审核 it is not effective; at level 1 the same first
    // state is enough.
    if (kind.effectiveFlag)
        state.effective = !rows.at(0, 3).isNull() && rows.at(0, 3).toInt() != 0;
    else
        state.effective = state.level == 0 || (state.level == 1 ? state.state1 : state.state2) == kPassed;
    state.settled = readSettled(kind, key);
    return state;
}

// Tells whether a settlement already covers the document, which blocks its undoing and its
// editing. Except for the kind's own flag, the answer hangs on the first key value alone.
bool ReviewService::readSettled(const ReviewKind& kind, const DocumentKey& key)
{
    const QString number = key.value(0).toString();
    switch (kind.settled) {
    case SettledBy::Nothing:
        return false;
    case SettledBy::OwnFlag:
        // One flagged row is enough to settle the whole document; a NULL flag counts as not
        // settled.
        return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND COALESCE(结算标志, 0) <> 0")
                              .arg(Db::checkedIdentifier(kind.table), keyCondition(kind)),
                          key)
                   .toInt() > 0;
    case SettledBy::Contract:
        return !common::contractOpen(db_, number);
    case SettledBy::PurchaseContract:
        return common::PurchaseContractSettled(db_, number);
    case SettledBy::SupplierAccount:
        // A 结算付款 carries its settlement's flag from its first save: it
        // pays a settlement rather than being covered by one.
        return common::SupplierAccountSettled(db_, number)
               && platform::trimmedText(
                      db_.scalar(QStringLiteral("SELECT COALESCE(付款类别, '') FROM 供应商帐目明细 WHERE 工资编号 = ?"),
                                 {number})
                          .toString())
                      != QStringLiteral("结算付款");
    }
    return false;
}

// Never yields Undo: that has to be asked for explicitly. Any other text, 未审核 included, gives no
// decision, and the caller must handle that.
std::optional<ReviewDecision> decisionOf(const QString& text)
{
    const QString decision = platform::trimmedText(text);
    if (decision == kPassed)
        return ReviewDecision::Pass;
    if (decision == kRejected)
        return ReviewDecision::Reject;
    return std::nullopt;
}

// Takes no lock, so the answer may be outdated by the time a decision is made; record() and undo()
// read the state again under the lock.
ReviewState ReviewService::state(const ReviewKind& kind, const DocumentKey& key)
{
    return readState(kind, key);
}

int ReviewService::update(const ReviewKind& kind, const DocumentKey& key, const QString& set, QVariantList setValues,
                          const QString& condition, const QVariantList& conditionValues)
{
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4")
                            .arg(Db::checkedIdentifier(stateTable(kind)), set, keyCondition(kind), condition);
    // The values must follow the order of the placeholders: SET first, then the key, then the
    // condition.
    setValues << stateKey(kind, key) << conditionValues;
    // Whatever account the document counts toward is marked by the one
    // place every decision passes, whether or not its store thought of it.
    common::markAccountsOfRows(db_, stateTable(kind), keyCondition(kind), stateKey(kind, key));
    // If one of three rows is in another state, 2 rows change and 3 are counted, which is refused.
    // If the document has no rows at all, 0 equals 0 and passes here, which is why both callers
    // refuse a result of 0 themselves.
    const int changed = db_.exec(sql, setValues).numRowsAffected();
    // A document is decided as a whole: rows left in another state would
    // split it, so the caller's transaction rolls the others back.
    const int rows = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                    .arg(Db::checkedIdentifier(stateTable(kind)), keyCondition(kind)),
                                stateKey(kind, key))
                         .toInt();
    if (changed != rows)
        throw common::Refused(kStateChangedRefusal);
    return changed;
}

// The same key the document's store locks before it reads its rows: a
// decision and an edit of one document never interleave.
// What the document counts against is locked first, as its save does.
void ReviewService::lockDocument(const ReviewKind& kind, const DocumentKey& key, const ReviewEffects& effects)
{
    // Taking the two locks in the same order everywhere keeps two transactions from each holding
    // one and waiting for the other.
    if (effects.lockCountedAgainst)
        effects.lockCountedAgainst(db_, key);
    // Only the first key value is locked, so documents that share it, such as two claims of one
    // contract, wait for each other. The lock goes by the kind's own table even when the state is
    // kept in 采购计划审核表.
    db_.lockDocument(kind.table, key.value(0).toString());
}

// A reviewer decides for the sites he chose at login only.
void ReviewService::ensureInScope(const ReviewKind& kind, const DocumentKey& key)
{
    if (session_.isSuperuser() || kind.siteColumn.isEmpty() || kind.keyColumns.isEmpty())
        return;
    const QVariant site = db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %3 LIMIT 1")
                                         .arg(Db::checkedIdentifier(kind.siteColumn), Db::checkedIdentifier(kind.table),
                                              Db::checkedIdentifier(kind.keyColumns.first())),
                                     {key.value(0)});
    // When no row is found there is no site to test; the callers read the state next and refuse
    // the missing document there.
    if (site.isValid() && !session_.scopeSites().contains(platform::trimmedText(site.toString())))
        throw common::Refused(kSiteOutOfScope);
}

// Stores a pass or a rejection. The right and the opinion's text are checked before the
// transaction opens, so such refusals hold no lock. Everything read for the decision is read after
// the lock.
void ReviewService::record(const ReviewKind& kind, const DocumentKey& key, int step, Decision decision,
                           const QString& opinion, const ReviewEffects& effects)
{
    ensureReviewRight(kind, step);
    if (auto problem = common::textProblem(opinion, QStringLiteral("审核意见"), kOpinionWidth, QStringLiteral("opinion")))
        throw common::Refused(*problem);
    Transaction transaction(db_);
    lockDocument(kind, key, effects);
    ensureInScope(kind, key);
    const ReviewState read = readState(kind, key);
    if (!read.found)
        throw common::Refused(kNotFoundRefusal);
    // The level in question must still be open: a decided one has to be undone before it can be
    // decided again. The second level also needs a document saved at level 2 and a passed first
    // level. A step other than 1 or 2 is refused.
    const bool allowed = step == 1 ? read.level >= 1 && read.state1 == kNotReviewed
                                   : step == 2 && kind.twoColumnSets && read.level >= 2
                                         && read.state1 == kPassed && read.state2 == kNotReviewed;
    if (!allowed)
        throw common::Refused(kStateChangedRefusal);

    // Only a pass at the document's own last level takes effect. The level is the one copied at
    // its save: step 1 completes a one-level document, but leaves a two-level one waiting for step
    // 2.
    const bool becomesEffective = decision == Decision::Pass && step == read.level;
    const QString suffix = step == 2 ? QStringLiteral("2") : QString();
    QString set = QStringLiteral("审核状态%1 = ?, 审核人%1 = ?, 审核日期%1 = ?, 审核意见%1 = ?").arg(suffix);
    const QVariantList decisionValues = {decision == Decision::Pass ? kPassed : kRejected, session_.personName,
                                         db_.serverToday(), platform::trimmedText(opinion)};
    QVariantList values = decisionValues;
    // For such kinds a rejection at the second level overwrites the first reviewer's four columns
    // too, so both levels read as rejected.
    if (step == 2 && decision == Decision::Reject && kind.secondLevelCoversFirst) {
        set += QStringLiteral(", 审核状态 = ?, 审核人 = ?, 审核日期 = ?, 审核意见 = ?");
        values << decisionValues;
    }
    // Written on every decision, so a rejection and a pass that is not the last set it to 0.
    if (kind.effectiveFlag) {
        set += QStringLiteral(", 状态 = ?");
        values << (becomesEffective ? 1 : 0);
    }
    // Only from the state read: a second reviewer who read the same state
    // finds nothing left to update.
    QString condition = QStringLiteral("审核状态 = ? AND 级别 = ?");
    QVariantList conditionValues = {read.state1, read.level};
    if (step == 2) {
        condition += QStringLiteral(" AND 审核状态2 = ?");
        conditionValues << read.state2;
    }
    if (update(kind, key, set, values, condition, conditionValues) == 0)
        throw common::Refused(kStateChangedRefusal);
    // The limits are checked after the effect is applied, so they can be tested with this document
    // counted in. If either step throws, the commit is not reached and the decision does not
    // stand.
    if (becomesEffective && effects.apply)
        effects.apply(db_, key);
    if (becomesEffective && effects.checkLimits)
        effects.checkLimits(db_, key);
    // A rejected document is one nothing may stand on (a rejected contract
    // is not paid), whatever took effect on it while it waited.
    if (decision == Decision::Reject && effects.checkDependents)
        effects.checkDependents(db_, key);
    transaction.commit();
}

// Any step other than 2 is checked against the first level's right; an invalid step is turned away
// later, by the state checks.
void ReviewService::ensureReviewRight(const ReviewKind& kind, int step)
{
    common::ensureDeclaredRight(db_, session_, kind.rights, kind.table,
                                step == 2 ? common::StoreAction::Review2 : common::StoreAction::Review1);
}

// Single entry for the three decisions, with the document's own rules around them. The right is
// checked again inside record() and undo(), which can also be reached without this method.
void ReviewService::decide(const ReviewKind& kind, const DocumentKey& key, int step, ReviewDecision decision,
                           const QString& opinion, const DecisionRules& rules)
{
    // Before the document's own undo refusals, which read under its lock.
    ensureReviewRight(kind, step);
    switch (decision) {
    case ReviewDecision::Pass:
        pass(kind, key, step, opinion, rules.effects);
        break;
    case ReviewDecision::Reject:
        record(kind, key, step, Decision::Reject, opinion, rules.effects);
        break;
    case ReviewDecision::Undo:
        lockDocument(kind, key, rules.effects);
        // undo() would refuse this case as well, but only with the general message; a kind that
        // supplies its own text gets it shown here.
        if (step == 1 && !rules.secondLevelPassed.isEmpty() && readState(kind, key).state2 == kPassed)
            throw common::Refused(rules.secondLevelPassed);
        if (rules.refuseUndo)
            rules.refuseUndo();
        undo(kind, key, step, rules.effects);
        break;
    }
    // Reached only when the decision went through, since a refusal leaves by exception.
    if (rules.afterDecision)
        rules.afterDecision();
}

void ReviewService::pass(const ReviewKind& kind, const DocumentKey& key, int step, const QString& opinion,
                         const ReviewEffects& effects)
{
    record(kind, key, step, Decision::Pass, opinion, effects);
}

void ReviewService::reject(const ReviewKind& kind, const DocumentKey& key, int step, const QString& opinion,
                           const ReviewEffects& effects)
{
    record(kind, key, step, Decision::Reject, opinion, effects);
}

// Puts one level back to 未审核 and takes back what the document had brought about. A rejection can
// be undone like a pass.
void ReviewService::undo(const ReviewKind& kind, const DocumentKey& key, int step, const ReviewEffects& effects)
{
    ensureReviewRight(kind, step);
    Transaction transaction(db_);
    lockDocument(kind, key, effects);
    ensureInScope(kind, key);
    const ReviewState read = readState(kind, key);
    if (!read.found)
        throw common::Refused(kNotFoundRefusal);
    // The second level goes back first; the first only while the second is open.
    const bool allowed = step == 1 ? decided(read.state1) && !(kind.twoColumnSets && decided(read.state2))
                                   : step == 2 && kind.twoColumnSets && decided(read.state2);
    // With both levels passed, step 1 is refused and step 2 allowed; once step 2 is undone, step 1
    // becomes possible.
    if (!allowed)
        throw common::Refused(kStateChangedRefusal);
    if (read.settled)
        throw common::Refused(kSettledUndoRefusal);

    const QString suffix = step == 2 ? QStringLiteral("2") : QString();
    QString set = QStringLiteral("审核状态%1 = ?, 审核人%1 = '', 审核日期%1 = NULL, 审核意见%1 = ''").arg(suffix);
    QVariantList values = {kNotReviewed};
    // Mirrors record(): where a second-level rejection also fills the first level, undoing reopens
    // both. This holds for an undone pass too, so the first reviewer has to decide again.
    if (step == 2 && kind.secondLevelCoversFirst) {
        set += QStringLiteral(", 审核状态 = ?, 审核人 = '', 审核日期 = NULL, 审核意见 = ''");
        values << kNotReviewed;
    }
    if (kind.effectiveFlag)
        set += QStringLiteral(", 状态 = 0");
    QString condition = QStringLiteral("审核状态 = ?");
    QVariantList conditionValues = {read.state1};
    if (kind.twoColumnSets) {
        // A one-level document has no second state: compare with '', never NULL.
        condition += QStringLiteral(" AND COALESCE(审核状态2, '') = ?");
        conditionValues << (read.state2.isEmpty() ? QStringLiteral("") : read.state2);
    }
    if (update(kind, key, set, values, condition, conditionValues) == 0)
        throw common::Refused(kStateChangedRefusal);
    // read.effective is the state from before the update. Undoing a rejection, or a first-level
    // pass of a two-level document, has no effect to take back, so both calls are skipped.
    if (read.effective && effects.reverse)
        effects.reverse(db_, key);
    if (read.effective && effects.checkDependents)
        effects.checkDependents(db_, key);
    transaction.commit();
}

// An early check without a lock; beforeResave() repeats it under the lock. A missing document may
// be changed, and when a document is both settled and passed the settled message is given.
void ReviewService::ensureChangeable(const ReviewKind& kind, const DocumentKey& key)
{
    const ReviewState read = readState(kind, key);
    if (read.found && (read.passedSomewhere() || read.settled))
        throw common::Refused(read.settled ? kSettledRefusal : kFrozenRefusal);
}

// Locks only what the document counts against, not the document itself, and does nothing when the
// first key value is blank.
void ReviewService::lockForChange(const ReviewKind&, const DocumentKey& key, const ReviewEffects& effects)
{
    if (effects.lockCountedAgainst && !common::isBlank(key.value(0).toString()))
        effects.lockCountedAgainst(db_, key);
}

// To be called once the rows are gone but before the caller commits, so that a refusal from the
// check can still cancel the deletion.
void ReviewService::afterDelete(const ReviewKind&, const DocumentKey& key, const ReviewEffects& effects)
{
    if (effects.checkDependents)
        effects.checkDependents(db_, key);
}

// Must run while the old rows are still stored, as the state is read from them. A document that is
// not found is a first save and passes without further checks.
void ReviewService::beforeResave(const ReviewKind& kind, const DocumentKey& key, const ReviewEffects& effects)
{
    lockDocument(kind, key, effects);
    const ReviewState read = readState(kind, key);
    if (!read.found)
        return;
    if (read.passedSomewhere() || read.settled)
        throw common::Refused(read.settled ? kSettledRefusal : kFrozenRefusal);
    // Takes back the old effect because afterSave() applies the new one. Otherwise a level 0
    // document that added 10 and is saved again with 12 would count 22.
    if (read.effective && effects.reverse)
        effects.reverse(db_, key);
}

void ReviewService::afterSave(const ReviewKind& kind, const DocumentKey& key, int level, const ReviewEffects& effects)
{
    const ReviewColumns columns = columnsAtSave(kind, level);
    if (kind.storage == ReviewStorage::PlanReviewTable) {
        // A plan's or budget's row reads 未审核 at both levels whatever the
        // level: the queues select by 级别, the row is always complete.
        db_.exec(QStringLiteral("DELETE FROM 采购计划审核表 WHERE 计划编号 = ?"), stateKey(kind, key));
        // Replaces the deleted row instead of updating it, so a re-saved plan loses its earlier
        // decisions, such as a rejection, and starts over at both levels.
        db_.exec(QStringLiteral("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) VALUES (?, ?, ?, ?, ?)"),
                 {key.value(0), kNotReviewed, kNotReviewed, columns.effective, columns.level});
    }
    // Tests the clamped level, not the argument: a kind with maxLevel 0 takes effect at once
    // whatever was passed in. With any higher level the effect waits for the last pass in
    // record().
    if (columns.level == 0 && effects.apply)
        effects.apply(db_, key);
    // A re-save may cut the figures others stand on (a contract's amount
    // under its payments); a first save has nothing standing on it yet.
    if (effects.checkDependents)
        effects.checkDependents(db_, key);
}

} // namespace review
