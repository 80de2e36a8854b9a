#include "common/report_tables.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/db/db.h"

#include <optional>

namespace common {

namespace {

bool counts(const ReportCondition& condition)
{
    return condition.blanks == BlankBox::AsksForEmpty ? !condition.value.isEmpty()
                                                      : !condition.value.trimmed().isEmpty();
}

// The where clause of a report, or the bad date that stops it.
struct Where {
    ReportBuild checked;   // Built once the dates passed
    QString sql;
    QVariantList params;
};

Where whereClause(const ReportSource& source, const ReportConditions& conditions, const Session& session)
{
    Where w;
    const SqlFragment scope = session.siteScope(source.siteColumn);
    w.sql = QStringLiteral(" WHERE") + scope.sql;
    w.params = scope.params;
    if (!source.condition.isEmpty())
        w.sql += QStringLiteral(" AND ") + source.condition;
    for (const ReportCondition& condition : conditions.equal) {
        if (!counts(condition))
            continue;
        w.sql += condition.sql.isEmpty()
                     ? QStringLiteral(" AND %1 = ?").arg(platform::Db::checkedIdentifier(condition.column))
                     : QStringLiteral(" AND ") + condition.sql;
        w.params << condition.value.trimmed();
    }
    const QString date = platform::Db::checkedIdentifier(source.dateColumn);
    if (!conditions.start.isEmpty()) {
        const std::optional<QDate> start = recognisedDate(conditions.start);
        if (!start) {
            w.checked.outcome = ReportOutcome::BadStart;
            return w;
        }
        w.sql += QStringLiteral(" AND %1 >= ?").arg(date);
        w.params << *start;
        w.checked.start = *start;
    }
    if (!conditions.end.isEmpty()) {
        const std::optional<QDate> end = recognisedDate(conditions.end);
        if (!end) {
            w.checked.outcome = ReportOutcome::BadEnd;
            return w;
        }
        w.sql += QStringLiteral(" AND %1 < ?").arg(date);
        w.params << end->addDays(1);
        w.checked.end = *end;
    }
    w.checked.outcome = ReportOutcome::Built;
    return w;
}

} // namespace

ReportTables::ReportTables(platform::Db& db, const Session& session) : db_(db), session_(session)
{
}

QString ReportTables::workTable() const
{
    return session_.userTempTable();
}

QString ReportTables::summaryTable() const
{
    return session_.userTempTable() + QStringLiteral("01");
}

ReportBuild ReportTables::build(const ReportSource& source, const ReportConditions& conditions, const QString& summary)
{
    const Where where = whereClause(source, conditions, session_);
    ReportBuild result = where.checked;
    if (result.outcome != ReportOutcome::Built)
        return result;
    const bool built = tryDb([&] {
        WorkTable lines(db_, workTable());
        QString select = source.select + where.sql;
        if (!source.order.isEmpty())
            select += QStringLiteral(" ORDER BY ") + source.order;
        lines.createAsSelect(select, where.params);
        if (source.emptyIsNothingFound && lines.rowCount() == 0) {
            result.outcome = ReportOutcome::NothingFound;
            return;
        }
        result.table = lines.name();
        if (!source.completion.isEmpty())
            db_.exec(source.completion.arg(lines.name()));
        if (!summary.isEmpty()) {
            WorkTable sums(db_, summaryTable());
            sums.createAsSelect(summary.arg(lines.name()));
            result.table = sums.name();
            // Groups that cancel out are left out: nothing may be left.
            if (source.emptyIsNothingFound && sums.rowCount() == 0)
                result.outcome = ReportOutcome::NothingFound;
        }
    });
    if (!built)
        result.outcome = ReportOutcome::Failed;
    return result;
}

QStringList ReportTables::siteNames()
{
    const SqlFragment scope = session_.siteScope();
    return db_
        .query(QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE") + scope.sql + QStringLiteral(" ORDER BY 工地编号"),
               scope.params)
        .texts();
}

} // namespace common
