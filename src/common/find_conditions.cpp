/*
 * Appends filter clauses and their bound values in step, so placeholders and parameters stay in
 * the same order.
 */
#include "common/find_conditions.h"

namespace common {

void addEqual(QString& where, QVariantList& params, const char* column, const QString& value)
{
    if (value.trimmed().isEmpty())
        return;
    where += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
    params << value.trimmed();
}

void addDateRange(QString& where, QVariantList& params, const QDate& from, const QDate& to)
{
    if (from.isValid()) {
        where += QStringLiteral(" AND 日期 >= ?");
        params << from;
    }
    if (to.isValid()) {
        where += QStringLiteral(" AND 日期 < ?");
        // A `to` of 2024-03-31 binds 2024-04-01, so times during the last day still match.
        params << to.addDays(1);
    }
}

} // namespace common
