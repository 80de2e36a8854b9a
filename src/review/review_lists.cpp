#include "review/review_lists.h"

#include "common/session.h"
#include "platform/db/db.h"

namespace review {

using platform::Db;

namespace {

QString numberColumn(const ReviewKind& kind)
{
    return Db::checkedIdentifier(kind.keyColumns.value(0));
}

// One row per document: a flat table repeats the number and site on every
// line.
std::vector<ReviewListRow> listRows(Db& db, const ReviewKind& kind, const QString& condition,
                                    const QVariantList& params)
{
    const QString number = numberColumn(kind);
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT DISTINCT %1, %2 FROM %3 WHERE %4 ORDER BY %1")
                     .arg(number, Db::checkedIdentifier(kind.siteColumn), Db::checkedIdentifier(kind.table), condition),
                 params);
    std::vector<ReviewListRow> result;
    result.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        result.push_back({platform::textOf(rows.at(i, 0)), platform::textOf(rows.at(i, 1))});
    return result;
}

} // namespace

namespace {

QString narrowed(QString sql, const QString& condition)
{
    return condition.isEmpty() ? sql : sql + QStringLiteral(" AND ") + condition;
}

} // namespace

std::vector<ReviewListRow> pendingList(Db& db, const common::Session& session, const ReviewKind& kind, int step,
                                       const QString& condition)
{
    const common::SqlFragment scope = session.siteScope(Db::checkedIdentifier(kind.siteColumn));
    QVariantList params = {kNotReviewed};
    QString sql = QStringLiteral("审核状态 = ? AND 级别 > 0");
    if (step == 2) {
        sql = QStringLiteral("审核状态 = ? AND 审核状态2 = ? AND 级别 > 1");
        params = {kPassed, kNotReviewed};
    }
    params << scope.params;
    return listRows(db, kind, narrowed(sql + QStringLiteral(" AND") + scope.sql, condition), params);
}

std::vector<ReviewListRow> reviewedList(Db& db, const common::Session& session, const ReviewKind& kind, int step,
                                        const QString& condition)
{
    QString sql = step == 2 ? QStringLiteral("审核状态2 = ? AND 级别 > 1") : QStringLiteral("审核状态 = ? AND 级别 > 0");
    QVariantList params = {kPassed};
    if (!session.isSuperuser()) {
        sql += step == 2 ? QStringLiteral(" AND 审核人2 = ?") : QStringLiteral(" AND 审核人 = ?");
        params << session.personName;
    }
    return listRows(db, kind, narrowed(sql, condition), params);
}

std::vector<QVariantList> documentRows(Db& db, const ReviewKind& kind, const QString& number,
                                       const QStringList& columns)
{
    QStringList checked;
    for (const QString& column : columns)
        checked << Db::checkedIdentifier(column);
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY 行ID")
                     .arg(checked.join(QStringLiteral(", ")), Db::checkedIdentifier(kind.table), numberColumn(kind)),
                 {number.trimmed()});
    std::vector<QVariantList> result;
    result.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        result.push_back(rows.row(i));
    return result;
}

} // namespace review
