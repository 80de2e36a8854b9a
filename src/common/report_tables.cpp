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
    bool oneSite = false;   // the user's sites are one
};

// How the user's sites are written. One site as a range of one value is
// the same condition, but one the server cannot take for a constant: a
// date order led by the site is then read along the index on the site and
// the date (firstPartOf).
enum class SiteScope { List, OneAsRange };

Where whereClause(const ReportSource& source, const ReportConditions& conditions, const Session& session,
                  SiteScope sites = SiteScope::List)
{
    Where w;
    const SqlFragment scope = session.siteScope(source.siteColumn);
    w.oneSite = scope.params.size() == 1;
    if (sites == SiteScope::OneAsRange && w.oneSite) {
        const QString column = platform::Db::checkedIdentifier(source.siteColumn);
        w.sql = QStringLiteral(" WHERE %1 >= ? AND %1 <= ?").arg(column);
        w.params = {scope.params.first(), scope.params.first()};
    } else {
        w.sql = QStringLiteral(" WHERE") + scope.sql;
        w.params = scope.params;
    }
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

// Lines a long table's first part holds at least: its first page, of as
// many lines as a page of the smallest face holds. The rest follows in one
// statement.
constexpr int kFirstPartLines = 60;

// Lines in date order, neither summed nor completed afterwards, are
// written a part at a time.
bool writtenByParts(const ReportSource& source, const QString& summary)
{
    const QString first = source.order.section(u',', 0, 0).trimmed();
    return summary.isEmpty() && source.completion.isEmpty() && !source.emptyIsNothingFound
           && first.compare(source.dateColumn, Qt::CaseInsensitive) == 0;
}

// Where a long table's first part ends: the day of the line
// kFirstPartLines on from the first dated one, and whether any line has no
// date, both read along an index in one statement. The day is invalid
// where the lines are fewer, or where the select does not give the date it
// orders by.
//
// Of one site (`site` names its column, `select` has it as a range), the
// order is led by the site: by the date alone the server may take the date
// index for the cheaper way and read it through every other site's lines
// of those days. The day only bounds the first part: the parts are the
// same whatever it is.
struct FirstPart {
    QVariant lastDay;
    bool undated = false;
};

FirstPart firstPartOf(platform::Db& db, const QString& select, const QVariantList& params, const QString& date,
                      const QString& site)
{
    const QString order = site.isEmpty() ? date : site + QStringLiteral(", ") + date;
    try {
        const platform::Rows found = db.query(
            QStringLiteral("SELECT (SELECT %1 FROM (%2 AND %1 IS NOT NULL ORDER BY %3 LIMIT 1 OFFSET %4) q), "
                           "(SELECT COUNT(*) FROM (%2 AND %1 IS NULL) u)")
                .arg(date, select, order)
                .arg(kFirstPartLines),
            QVariantList(params) << params);
        const QVariant& lastDay = found.at(0, 0);
        return {lastDay.isNull() ? QVariant() : lastDay, found.at(0, 1).toInt() > 0};
    } catch (const platform::DbError& e) {
        qWarning("report lines written whole: %s", qPrintable(e.logText()));
        return {};
    }
}

// The rest of a work table written by date: every day after the first
// part's, in one statement. Its lines are those a save made by then left
// matching.
class DateParts : public platform::TableRest {
public:
    DateParts(platform::Db& db, QString table, QString select, QVariantList params, QString date, QString order,
              QVariant after)
        : db_(db)
        , table_(std::move(table))
        , select_(std::move(select))
        , params_(std::move(params))
        , date_(std::move(date))
        , order_(std::move(order))
        , after_(std::move(after))
    {
    }

    bool whole() const override { return whole_; }
    QString partColumn() const override { return date_; }

    bool writeNext() override
    {
        if (whole_)
            return false;
        const platform::Db::ScratchWrites unflushed(db_);
        WorkTable(db_, table_).appendSelect(select_ + QStringLiteral(" AND %1 > ?").arg(date_) + order_,
                                            QVariantList(params_) << after_);
        // The report reads the table by it from here on: its pages' days,
        // and a part at a time where it is laid out a line at a time. The
        // first part, short, needed none.
        db_.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(platform::Db::checkedIdentifier(table_ + QStringLiteral("_d")), table_, date_));
        whole_ = true;
        return true;
    }

private:
    platform::Db& db_;
    QString table_;
    QString select_;   // with its conditions
    QVariantList params_;
    QString date_;
    QString order_;
    QVariant after_;   // the first part's last day
    bool whole_ = false;
};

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
        const QString select = source.select + where.sql;
        const QString order = source.order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + source.order;
        const QString date = platform::Db::checkedIdentifier(source.dateColumn);
        // Asked before the table's writes begin: a read that fails there
        // would end them.
        FirstPart first;
        if (writtenByParts(source, summary)) {
            const Where bound = whereClause(source, conditions, session_, SiteScope::OneAsRange);
            const QString site = bound.oneSite ? platform::Db::checkedIdentifier(source.siteColumn) : QString();
            first = firstPartOf(db_, source.select + bound.sql, bound.params, date, site);
        }
        const platform::Db::ScratchWrites unflushed(db_);
        if (const QVariant& lastDay = first.lastDay; lastDay.isValid()) {
            // Lines without a date first, as the report orders them; each
            // half read along the date index.
            const QString dated = select + QStringLiteral(" AND %1 <= ?").arg(date) + order;
            const QVariantList datedParams = QVariantList(where.params) << lastDay;
            if (first.undated) {
                lines.createAsSelect(select + QStringLiteral(" AND %1 IS NULL").arg(date) + order, where.params);
                lines.appendSelect(dated, datedParams);
            } else {
                lines.createAsSelect(dated, datedParams);
            }
            result.table = lines.name();
            result.rest = std::make_shared<DateParts>(db_, lines.name(), select, where.params, date, order, lastDay);
            return;
        }
        lines.createAsSelect(select + order, where.params);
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
