/*
 * Reads, guards, writes and deletes the review rows of plans and budgets, and turns a row into the
 * state text shown to users. Saving and guarding go through ReviewService with the effects from
 * reviewEffects, while reading and deleting address the table directly. The text built by
 * reviewText is what reviewTextPassed later recognises, so the two must change together.
 */
#include "purchasing/plan_review_rows.h"

#include "common/document_lines.h"
#include "common/names.h"
#include "common/outcome.h"
#include "common/session.h"
#include "materials/plan_receipts.h"
#include "platform/db/db.h"
#include "review/review_service.h"

namespace purchasing {

using platform::Db;
using platform::textOf;

review::ReviewEffects reviewEffects(const review::ReviewKind& kind)
{
    review::ReviewEffects effects;
    if (kind.name != names::review_kind::kPurchasePlan)
        return effects;
    effects.checkDependents = [](Db& db, const review::DocumentKey& key) {
        const QString number = key.value(0).toString();
        const QStringList receipts = materials::effectiveDocumentsNamingPlan(db, number);
        // Refuses only when effective receipts name the plan and its row is not effective. A
        // missing row counts as not effective, since that is the default of ReviewRow.
        if (!receipts.isEmpty() && !readReviewRow(db, number).effective)
            throw common::Refused(kPlanReceivedRefusal.arg(receipts.join(QStringLiteral("、"))));
    };
    return effects;
}

common::BeforeChange reviewRowGuard(const review::ReviewKind& kind, const common::Session& session)
{
    // kind and session are captured by reference, so both must outlive the returned guard.
    return [&kind, &session](Db& db, const QString& number) {
        review::ReviewService(db, session).beforeResave(kind, {number}, reviewEffects(kind));
    };
}

void writeReviewRowAtSave(Db& db, const common::Session& session, const review::ReviewKind& kind,
                          const QString& number, int level)
{
    review::ReviewService(db, session).afterSave(kind, {number}, level, reviewEffects(kind));
}

void deleteReviewRow(Db& db, const QString& number)
{
    db.exec(QStringLiteral("DELETE FROM 采购计划审核表 WHERE 计划编号 = ?"), {platform::trimmedText(number)});
}

ReviewRow readReviewRow(Db& db, const QString& number)
{
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 审核状态, 审核日期, 审核人, 审核意见, 状态, 审核状态2, 审核日期2, 审核人2, 审核意见2, 级别 "
                       "FROM 采购计划审核表 WHERE 计划编号 = ? ORDER BY 计划编号"),
        {platform::trimmedText(number)});
    ReviewRow row;
    if (rows.isEmpty())
        return row;
    const auto text = [&](int column) { return platform::trimmedText(textOf(rows.at(0, column))); };
    // A missing or unreadable date becomes empty text.
    const auto day = [&](int column) {
        const QDate date = common::readDate(rows.at(0, column));
        return date.isValid() ? date.toString(Qt::ISODate) : QString();
    };
    row.found = true;
    row.state1 = text(0);
    row.date1 = day(1);
    row.reviewer1 = text(2);
    row.opinion1 = text(3);
    // NULL, or a number other than 1, reads as not effective.
    row.effective = !rows.at(0, 4).isNull() && rows.at(0, 4).toInt() == 1;
    row.state2 = text(5);
    row.date2 = day(6);
    row.reviewer2 = text(7);
    row.opinion2 = text(8);
    row.level = rows.at(0, 9).isNull() ? 0 : rows.at(0, 9).toInt();
    return row;
}

ReviewText reviewText(const ReviewRow& row)
{
    if (!row.found)
        return {review::kNotReviewed, {}, {}, {}};
    if (row.level == 1)
        return {row.state1, row.reviewer1, row.date1, row.opinion1};
    // A row at level 0, including one whose level is NULL, gives four empty texts, which
    // reviewTextPassed does not count as passed.
    if (row.level != 2)
        return {};
    // With the first level at 通过 and the second undecided, this yields 一级审核通过 with the first
    // reviewer's details. If neither has decided, the second-level text below is used.
    if (row.state2 == review::kNotReviewed && row.state1 != review::kNotReviewed)
        return {QStringLiteral("一级审核") + row.state1, row.reviewer1, row.date1, row.opinion1};
    return {QStringLiteral("二级审核") + row.state2, row.reviewer2, row.date2, row.opinion2};
}

bool reviewTextPassed(const QString& state)
{
    const QString s = platform::trimmedText(state);
    // The two literals repeat the prefixes joined in reviewText. A first-level pass already
    // counts, even while the second level is pending.
    return s == review::kPassed || s == QStringLiteral("一级审核通过") || s == QStringLiteral("二级审核通过");
}

} // namespace purchasing
