#include "common/report_tables.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "platform/db/collation.h"
#include "platform/db/sql_dialect.h"

#include <QCollator>

#include <algorithm>
#include <initializer_list>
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

// The lines of a long table's first part, read as they are: every line up
// to the day of the line kFirstPartLines on from the first dated one, and
// those without a date (after, as a table written in date order holds them;
// the report puts them first). Read along the date index: in one statement
// where the server reads either range along it, else the day, whether any
// line has none, and each range by statements of their own. Empty of dated
// lines where they are fewer, and empty where the select does not give the
// date it orders by.
//
// Of one site (`bound` has its column as a range, `site` names it), the
// day is found along the index on the site and the date: by the date
// alone the server may take the date index for the cheaper way and read it
// through every other site's lines of those days. The day only bounds the
// first part: the report is the same whatever it is.
platform::Rows firstPartOf(platform::Db& db, const QString& select, const QVariantList& params,
                           const QString& bound, const QVariantList& boundParams, const QString& date,
                           const QString& site, const QString& order)
{
    const QString along = site.isEmpty() ? date : site + QStringLiteral(", ") + date;
    const QString lastDay = QStringLiteral("SELECT %1 FROM (%2 AND %1 IS NOT NULL ORDER BY %3 LIMIT 1 OFFSET %4) q")
                                .arg(date, bound, along)
                                .arg(kFirstPartLines);
    try {
        if (db.dialect().readsEitherRangeAlongAnIndex())
            return db.query(select + QStringLiteral(" AND (%1 IS NULL OR %1 <= (%2))").arg(date, lastDay) + order,
                            QVariantList(params) << boundParams);
        const platform::Rows found =
            db.query(QStringLiteral("SELECT (%1), (SELECT COUNT(*) FROM (%2 AND %3 IS NULL) u)").arg(lastDay, bound, date),
                     QVariantList(boundParams) << boundParams);
        if (found.at(0, 0).isNull())
            return {};
        const platform::Rows dated =
            db.query(select + QStringLiteral(" AND %1 <= ?").arg(date) + order, QVariantList(params) << found.at(0, 0));
        if (found.at(0, 1).toInt() == 0)
            return dated;
        const platform::Rows undated = db.query(select + QStringLiteral(" AND %1 IS NULL").arg(date) + order, params);
        std::vector<QVariantList> rows;
        for (const platform::Rows* part : std::initializer_list<const platform::Rows*>{&dated, &undated})
            for (int r = 0; r < part->size(); ++r)
                rows.push_back(part->row(r));
        return platform::Rows(dated.columns(), std::move(rows));
    } catch (const platform::DbError& e) {
        qWarning("report lines written whole: %s", qPrintable(e.logText()));
        return {};
    }
}

// Whether the first part holds a dated line: the lines are more than it.
bool holdsDatedLines(const platform::Rows& part, const QString& date)
{
    const int at = part.columnIndex(date);
    for (int r = 0; at >= 0 && r < part.size(); ++r)
        if (!part.at(r, at).isNull())
            return true;
    return false;
}

// A long work table in date order, its first part held as the lines were
// read: the report shows its first pages from them, and the table is
// written, whole, in one statement, once the pages after are asked for.
// Its lines are those a save made by then left matching.
class DateParts : public platform::TableRest {
public:
    DateParts(platform::Db& db, QString table, QString select, QVariantList params, QString date, QString order,
              platform::Rows firstPart)
        : db_(db)
        , table_(std::move(table))
        , select_(std::move(select))
        , params_(std::move(params))
        , date_(std::move(date))
        , order_(std::move(order))
        , firstPart_(std::move(firstPart))
    {
    }

    bool whole() const override { return whole_; }
    QString partColumn() const override { return date_; }
    const platform::Rows* heldFirstPart() const override { return whole_ ? nullptr : &firstPart_; }

    bool writeNext() override
    {
        if (whole_)
            return false;
        const platform::Db::ScratchWrites unflushed(db_);
        WorkTable(db_, table_).createAsSelect(select_ + order_, params_);
        // The report reads the table by it: its pages' days, and a part at
        // a time where it is laid out a line at a time.
        db_.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(platform::Db::checkedIdentifier(table_ + QStringLiteral("_d")), table_, date_));
        whole_ = true;
        firstPart_ = {};
        return true;
    }

private:
    platform::Db& db_;
    QString table_;
    QString select_;   // with its conditions
    QVariantList params_;
    QString date_;
    QString order_;
    platform::Rows firstPart_;
    bool whole_ = false;
};

// The values of `column` among the lines that come first in the report's
// order (pinyin, lines without one first), holding kFirstPartLines lines
// or more, counted by one grouped read; empty where they would be every
// value, or where the select does not give the column.
QVariantList firstValuesOf(platform::Db& db, const QString& select, const QVariantList& params, const QString& column)
{
    platform::Rows counted;
    try {
        counted = db.query(QStringLiteral("SELECT %1, COUNT(*) FROM (%2) q GROUP BY %1").arg(column, select), params);
    } catch (const platform::DbError& e) {
        qWarning("report lines written whole: %s", qPrintable(e.logText()));
        return {};
    }
    std::vector<std::pair<platform::SortKey, int>> values;
    for (int r = 0; r < counted.size(); ++r)
        values.emplace_back(platform::sortKeyOf(counted.at(r, 0)), r);
    const QCollator collator = platform::pinyinCollator();
    std::sort(values.begin(), values.end(), [&](const auto& a, const auto& b) {
        return platform::compareSortKeys(a.first, b.first, collator) < 0;
    });
    QVariantList first;
    int lines = 0;
    for (size_t i = 0; i < values.size() && lines < kFirstPartLines; ++i) {
        first << counted.at(values[i].second, 0);
        lines += counted.at(values[i].second, 1).toInt();
    }
    return first.size() < counted.size() ? first : QVariantList();
}

// " AND (column IN (?, …) OR column IS NULL)" for the values given, NULL among them or not.
QString amongValues(const QString& column, const QVariantList& values)
{
    QStringList marks;
    bool none = false;
    for (const QVariant& value : values) {
        if (value.isNull())
            none = true;
        else
            marks << QStringLiteral("?");
    }
    QStringList either;
    if (!marks.isEmpty())
        either << QStringLiteral("%1 IN (%2)").arg(column, marks.join(u','));
    if (none)
        either << QStringLiteral("%1 IS NULL").arg(column);
    return QStringLiteral(" AND (%1)").arg(either.join(QStringLiteral(" OR ")));
}

QVariantList withoutNull(const QVariantList& values)
{
    QVariantList kept;
    for (const QVariant& value : values)
        if (!value.isNull())
            kept << value;
    return kept;
}

// A long work table whose report is ordered first by a name (by supplier)
// rather than the date: its first part, written at once, holds the lines
// of the names that come first in the report's order; the rest, every
// other name's, follows in one statement once the pages after are asked
// for, and the table is then indexed on the name. Its lines are those a
// save made by then left matching.
class NameParts : public platform::TableRest {
public:
    NameParts(platform::Db& db, QString table, QString select, QVariantList params, QString column, QString order,
              QVariantList first)
        : db_(db)
        , table_(std::move(table))
        , select_(std::move(select))
        , params_(std::move(params))
        , column_(std::move(column))
        , order_(std::move(order))
        , first_(withoutNull(first))
    {
    }

    bool whole() const override { return whole_; }
    QString partColumn() const override { return column_; }
    bool partsInServerOrder() const override { return false; }

    bool writeNext() override
    {
        if (whole_)
            return false;
        QStringList marks;
        for (qsizetype i = 0; i < first_.size(); ++i)
            marks << QStringLiteral("?");
        // Lines without a name come first: they are in the first part.
        QString rest = QStringLiteral(" AND %1 IS NOT NULL").arg(column_);
        if (!marks.isEmpty())
            rest += QStringLiteral(" AND %1 NOT IN (%2)").arg(column_, marks.join(u','));
        const platform::Db::ScratchWrites unflushed(db_);
        WorkTable(db_, table_).appendSelect(select_ + rest + order_, QVariantList(params_) << first_);
        db_.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(platform::Db::checkedIdentifier(table_ + QStringLiteral("_n")), table_, column_));
        whole_ = true;
        return true;
    }

private:
    platform::Db& db_;
    QString table_;
    QString select_;   // with its conditions
    QVariantList params_;
    QString column_;
    QString order_;
    QVariantList first_;   // the first part's names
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

ReportBuild ReportTables::build(const ReportSource& source, const ReportConditions& conditions, const QString& summary,
                                const QString& orderLead)
{
    const Where where = whereClause(source, conditions, session_);
    ReportBuild result = where.checked;
    if (result.outcome != ReportOutcome::Built)
        return result;
    const bool built = tryDb([&] {
        WorkTable lines(db_, workTable());
        const QString select = source.select + where.sql;
        const QString order = source.order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + source.order;
        const bool byName = !orderLead.isEmpty() && orderLead.compare(source.dateColumn, Qt::CaseInsensitive) != 0;
        if (byName && writtenByParts(source, summary)) {
            const QString column = platform::Db::checkedIdentifier(orderLead);
            const QVariantList first = firstValuesOf(db_, select, where.params, column);
            if (!first.isEmpty()) {
                const platform::Db::ScratchWrites unflushed(db_);
                lines.createAsSelect(select + amongValues(column, first) + order,
                                     QVariantList(where.params) << withoutNull(first));
                result.table = lines.name();
                result.rest =
                    std::make_shared<NameParts>(db_, lines.name(), select, where.params, column, order, first);
                return;
            }
        } else if (writtenByParts(source, summary)) {
            const QString date = platform::Db::checkedIdentifier(source.dateColumn);
            const Where bound = whereClause(source, conditions, session_, SiteScope::OneAsRange);
            const QString site = bound.oneSite ? platform::Db::checkedIdentifier(source.siteColumn) : QString();
            platform::Rows first = firstPartOf(db_, select, where.params, source.select + bound.sql, bound.params, date,
                                               site, order);
            if (holdsDatedLines(first, date)) {
                result.table = lines.name();
                result.rest =
                    std::make_shared<DateParts>(db_, lines.name(), select, where.params, date, order, std::move(first));
                return;
            }
        }
        const platform::Db::ScratchWrites unflushed(db_);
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
