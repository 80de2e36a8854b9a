#include "common/report_tables.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "platform/db/collation.h"
#include "platform/db/sql_dialect.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <numeric>
#include <optional>

namespace common {

namespace {

bool counts(const ReportCondition& condition)
{
    return condition.blanks == BlankBox::AsksForEmpty ? !condition.value.isEmpty()
                                                      : !platform::trimmedText(condition.value).isEmpty();
}

// The where clause of a report, or the bad date that stops it.
struct Where {
    ReportBuild checked;   // Built once the dates passed
    QString sql;
    QVariantList params;
    bool oneSite = false;   // the user's sites are one
    bool siteFixed = false;   // its lines are of one site: his only one, or the one typed
};

bool listed(const QStringList& names, const QString& name)
{
    return names.contains(platform::trimmedText(name), Qt::CaseInsensitive);
}

// How the user's sites are written. One site as a range of one value is
// the same condition, but one the server cannot take for a constant: a
// date order led by the site is then read along the index on the site and
// the date (firstPartOf).
enum class SiteScope { List, OneAsRange };

// `pinyinNames`: a value typed for one of the source's pinyinColumns is
// compared in that collation, the same test of equality (pinyin ties are
// broken by code point), but one the index in that order serves.
Where whereClause(const ReportSource& source, const ReportConditions& conditions, const Session& session,
                  SiteScope sites = SiteScope::List, bool pinyinNames = false)
{
    Where w;
    const SqlFragment scope = session.siteScope(source.siteColumn);
    w.oneSite = scope.params.size() == 1;
    w.siteFixed = w.oneSite;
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
        const QString column = condition.sql.isEmpty() ? platform::Db::checkedIdentifier(condition.column) : QString();
        const bool pinyin = pinyinNames && listed(source.pinyinColumns, column);
        w.sql += condition.sql.isEmpty()
                     ? QStringLiteral(" AND %1%2 = ?").arg(column, pinyin ? QStringLiteral(" COLLATE pinyin") : QString())
                     : QStringLiteral(" AND ") + condition.sql;
        w.params << platform::trimmedText(condition.value);
        w.siteFixed = w.siteFixed || column.compare(source.siteColumn, Qt::CaseInsensitive) == 0;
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

// A long work table written a part at a time, cut by one of its columns:
// what is left to write of it in one statement, in a transaction of its
// own; once whole, the table has its index on that column, by which the
// report reads it from then on. Its lines are those a save made by then
// left matching.
class TableParts : public platform::TableRest {
public:
    TableParts(platform::Db& db, QString table, QString select, QVariantList params, QString column, QString order)
        : db_(db)
        , table_(std::move(table))
        , select_(std::move(select))
        , params_(std::move(params))
        , column_(std::move(column))
        , order_(std::move(order))
    {
    }

    bool whole() const override { return whole_; }
    QString partColumn() const override { return column_; }

    bool writeNext() override
    {
        if (whole_)
            return false;
        const platform::Db::ScratchWrites unflushed(db_);
        WorkTable table(db_, table_);
        writeRest(table);
        db_.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(platform::Db::checkedIdentifier(table_ + QStringLiteral("_p")), table_, column_));
        whole_ = true;
        return true;
    }

protected:
    // Writes what is left, `rest` (a condition) of the lines, in the
    // table's order.
    virtual void writeRest(WorkTable& table) = 0;
    QString lines(const QString& rest = {}) const { return select_ + rest + order_; }
    const QVariantList& params() const { return params_; }

private:
    platform::Db& db_;
    QString table_;
    QString select_;   // with its conditions
    QVariantList params_;
    QString column_;
    QString order_;
    bool whole_ = false;
};

// A long work table written whole in one statement once the pages after
// its first are asked for, some of its lines held meanwhile as they were
// read: of a table in date order, its first part (the lines of its first
// days, in the table's order); of one by names, the report's head (its
// first lines in its own order, read along the index in that order).
class HeldParts : public TableParts {
public:
    enum class Held { FirstPart, Head };

    HeldParts(platform::Db& db, QString table, QString select, QVariantList params, QString column, QString order,
              platform::Rows held, Held kind)
        : TableParts(db, std::move(table), std::move(select), std::move(params), std::move(column), std::move(order))
        , held_(std::move(held))
        , kind_(kind)
    {
    }

    const platform::Rows* heldFirstPart() const override { return heldAs(Held::FirstPart); }
    const platform::Rows* heldHead() const override { return heldAs(Held::Head); }
    // A date's lines follow the server's order of dates; a name's, pinyin.
    bool partsInServerOrder() const override { return kind_ == Held::FirstPart; }

private:
    const platform::Rows* heldAs(Held kind) const { return kind_ == kind && !whole() ? &held_ : nullptr; }

    void writeRest(WorkTable& table) override
    {
        table.createAsSelect(lines(), params());
        held_ = {};
    }

    platform::Rows held_;
    Held kind_;
};

// The values of `column` among the lines, each once, in one statement.
// Of one site, found one after another along an index on the site and the
// column (in pinyin order where `pinyin`, NULL first, as the index holds
// them), each step reading a line at most (a loose scan, which neither
// server makes of a DISTINCT); of several, by one grouped read of every
// line. Throws DbError where the select does not give the column.
QVariantList valuesOf(platform::Db& db, const QString& select, const QVariantList& params, const QString& column,
                      bool oneSite, bool pinyin)
{
    QVariantList values;
    if (!oneSite) {
        const platform::Rows grouped =
            db.query(QStringLiteral("SELECT %1 FROM (%2) q GROUP BY %1").arg(column, select), params);
        for (int r = 0; r < grouped.size(); ++r)
            values << grouped.at(r, 0);
        return values;
    }
    const QString collated = pinyin ? column + QStringLiteral(" COLLATE pinyin") : column;
    const QString along = pinyin ? collated + db.dialect().nullsFirst() : column;
    const QString next = QStringLiteral("(SELECT q.%1 FROM (%2 AND %3) q ORDER BY q.%4 LIMIT 1)");
    const platform::Rows found = db.query(
        QStringLiteral("WITH RECURSIVE v(x) AS (SELECT %1 UNION ALL SELECT %2 FROM v WHERE v.x IS NOT NULL) "
                       "SELECT x FROM v WHERE x IS NOT NULL "
                       "UNION ALL SELECT NULL WHERE EXISTS (SELECT 1 FROM (%3 AND %4 IS NULL) q)")
            .arg(next.arg(column, select, column + QStringLiteral(" IS NOT NULL"), along),
                 next.arg(column, select, collated + QStringLiteral(" > v.x"), along), select, column),
        params + params + params);
    for (int r = 0; r < found.size(); ++r)
        values << found.at(r, 0);
    return values;
}

// The values of `column` that come first in the report's order (pinyin,
// lines without one first): the first of them, and no value where there
// are lines of it; empty where they would be every value, or where the
// select does not give the column.
QVariantList firstValuesOf(platform::Db& db, const QString& select, const QVariantList& params, const QString& column,
                           bool oneSite, bool pinyin)
{
    QVariantList values;
    try {
        values = valuesOf(db, select, params, column, oneSite, pinyin);
    } catch (const platform::DbError& e) {
        qWarning("report lines written whole: %s", qPrintable(e.logText()));
        return {};
    }
    std::vector<platform::SortKey> keys;
    for (const QVariant& value : values)
        keys.push_back(platform::sortKeyOf(value));
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const QCollator collator = platform::pinyinCollator();
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return platform::compareSortKeys(keys[a], keys[b], collator) < 0; });
    // Values the report takes for one (stored with blanks or invisible
    // characters at their ends, or empty and NULL) all come first.
    QVariantList first;
    std::optional<size_t> firstNamed;
    for (const size_t i : order) {
        if (firstNamed && platform::compareSortKeys(keys[*firstNamed], keys[i], collator) != 0)
            break;
        first << values.at(qsizetype(i));
        if (!firstNamed && !values.at(qsizetype(i)).isNull())
            firstNamed = i;
    }
    return first.size() < values.size() ? first : QVariantList();
}

// The order of lines in date order (writtenByParts) found by another
// index than the date's: the first part's lines of one name, which along
// the date index would be looked for among every line of the site.
QString sortedAfterReading(platform::Db& db, const ReportSource& source)
{
    QStringList terms = source.order.split(u',');
    terms.front() = db.dialect().sortedAfterReading(terms.front().trimmed());
    return QStringLiteral(" ORDER BY ") + terms.join(u',');
}

// A long work table whose report is ordered first by a name (by supplier)
// rather than the date: its first part, written at once, holds the lines
// of the name that comes first in the report's order, and those without
// one; the rest, every other name's, follows once the pages after are
// asked for.
class NameParts : public TableParts {
public:
    NameParts(platform::Db& db, QString table, QString select, QVariantList params, QString column, QString order,
              const QVariantList& first)
        : TableParts(db, std::move(table), std::move(select), std::move(params), std::move(column), std::move(order))
        , first_(platform::oneOfValues(partColumn(), first).second)
    {
    }

    bool partsInServerOrder() const override { return false; }

private:
    void writeRest(WorkTable& table) override
    {
        // Lines without a name come first: they are in the first part.
        const QString column = partColumn();
        QString rest = QStringLiteral(" AND %1 IS NOT NULL").arg(column);
        if (!first_.isEmpty())
            rest += QStringLiteral(" AND %1 NOT IN (%2)").arg(column, platform::placeholders(first_.size()));
        table.appendSelect(lines(rest), QVariantList(params()) << first_);
    }

    QVariantList first_;   // the first part's names
};

// ---- the head of a report by names: its first lines along the index in its order

// Lines a report by names reads besides its head's that the index places
// apart from the report's order; past this many its first name's lines are
// written and put in order instead.
constexpr int kOddLinesAtMost = 2000;

// A key of the report's order as the index holds it: a text in pinyin, or
// the date.
struct IndexedKey {
    QString column;
    bool text = false;
};

// What the head's read found: the head, fewer lines than it (the table is
// then written whole at once), or nothing it can tell.
struct Head {
    enum class Found { Head, Short, Unknown } found = Found::Unknown;
    platform::Rows rows;
};

// The select's columns with `items` before them; empty where the select
// is not a plain "SELECT columns FROM …".
QString withColumnsBefore(const QString& select, const QString& items)
{
    const QString head = QStringLiteral("SELECT ");
    if (!select.startsWith(head, Qt::CaseInsensitive) || select.mid(head.size()).startsWith(u"DISTINCT", Qt::CaseInsensitive))
        return {};
    return head + items + QStringLiteral(", ") + select.mid(head.size());
}

// The report's order as the index holds it, and the column that tells the
// lines apart, the last of the source's order (the date before it); empty
// where the index does not give the order: a key outside it or descending,
// no date among the keys (the lines' ties are by date, then that column).
std::pair<std::vector<IndexedKey>, QString> indexedOrder(const ReportSource& source, const ReportOrder& order)
{
    const QStringList terms = source.order.split(u',');
    if (terms.size() != 2 || terms.front().trimmed().compare(source.dateColumn, Qt::CaseInsensitive) != 0)
        return {};
    std::vector<IndexedKey> keys;
    bool dated = false;
    for (const ReportOrderKey& key : order) {
        const bool date = key.field.compare(source.dateColumn, Qt::CaseInsensitive) == 0;
        if (key.descending || (!date && !listed(source.pinyinColumns, key.field)))
            return {};
        keys.push_back({platform::Db::checkedIdentifier(key.field), !date});
        dated = dated || date;
    }
    if (!dated)
        return {};
    return {keys, platform::Db::checkedIdentifier(terms.back().trimmed())};
}

// The values of a text key the index may place apart from the report's
// order: none, or below pinyinAboveFigures() (empty, a figure, a date: the
// report sorts those by kind and value). Both lie first among a key's
// values in the index, as NULL does in the report's order; a date without
// one lies first in both.
QStringList oddValues(const IndexedKey& key)
{
    return {QStringLiteral("%1 IS NULL").arg(key.column), QStringLiteral("%1 COLLATE pinyin < ?").arg(key.column)};
}

// Whether a value surely lies where the index puts it in the report's order
// too: a date, or a text that begins with a Chinese character or a Latin or
// Greek letter, which both collations place above pinyinAboveFigures().
bool surelyPlain(const IndexedKey& key, const QVariant& value)
{
    if (!key.text)
        return true;
    const QString text = value.isNull() ? QString() : value.toString();
    if (text.isEmpty() || !text.front().isLetter())
        return false;
    const QChar::Script script = text.front().script();
    return script == QChar::Script_Han || script == QChar::Script_Latin || script == QChar::Script_Greek;
}

// A key as a condition reads it, in the index's collation.
QString indexed(const IndexedKey& key)
{
    return key.text ? key.column + QStringLiteral(" COLLATE pinyin") : key.column;
}

const QString kRowColumn = QStringLiteral("报表行号");

// Each value's platform::SortKey, found once per distinct text: a page's
// lines repeat their names and days.
class SortKeys {
public:
    const platform::SortKey& of(const QVariant& value)
    {
        if (value.typeId() != QMetaType::QString) {
            scratch_ = platform::sortKeyOf(value);
            return scratch_;
        }
        const QString text = value.toString();
        auto known = known_.constFind(text);
        if (known == known_.cend())
            known = known_.insert(text, platform::sortKeyOf(value));
        return *known;
    }

private:
    QHash<QString, platform::SortKey> known_;
    platform::SortKey scratch_;
};

// The first kFirstPartLines of `lines` (each line once: the second read
// may hold lines of the first), in the report's order: each key by
// platform::SortKey, as the report compares them, ties by the lines' own
// order (kRowColumn, their first column). Without that column.
platform::Rows inReportOrder(const std::vector<const platform::Rows*>& parts, const std::vector<IndexedKey>& keys)
{
    const QStringList columns = parts.front()->columns();
    std::vector<int> at;
    for (const IndexedKey& key : keys)
        at.push_back(parts.front()->columnIndex(key.column));
    struct Line {
        const QVariantList* values;
        qint64 row;
        std::vector<platform::SortKey> keys;
    };
    std::vector<Line> lines;
    QSet<qint64> seen;
    std::vector<SortKeys> known(keys.size());
    for (const platform::Rows* part : parts)
        for (int r = 0; r < part->size(); ++r) {
            const qint64 row = part->at(r, 0).toLongLong();
            if (seen.contains(row))
                continue;
            seen.insert(row);
            Line line{&part->row(r), row, {}};
            for (size_t k = 0; k < at.size(); ++k)
                line.keys.push_back(known[k].of(part->at(r, at[k])));
            lines.push_back(std::move(line));
        }
    const QCollator collator = platform::pinyinCollator();
    const auto before = [&](const Line& a, const Line& b) {
        for (size_t k = 0; k < at.size(); ++k)
            if (const int c = platform::compareSortKeys(a.keys[k], b.keys[k], collator); c != 0)
                return c < 0;
        return a.row < b.row;
    };
    const size_t count = std::min(lines.size(), size_t(kFirstPartLines));
    std::partial_sort(lines.begin(), lines.begin() + qsizetype(count), lines.end(), before);
    std::vector<QVariantList> head;
    for (size_t i = 0; i < count; ++i)
        head.push_back(lines[i].values->mid(1));
    return platform::Rows(columns.mid(1), std::move(head));
}

// The read of a report's head that needs nothing read before it: its
// first lines along the index in its order (kFirstPartLines of them).
// Empty where the index does not give the report's order or the lines are
// of several sites.
struct HeadReads {
    std::vector<IndexedKey> keys;
    QString select;   // the source's, with the lines' own order first (kRowColumn)
    ReportRead first;
};

HeadReads headReads(platform::Db& db, const ReportSource& source, const Where& where, const ReportOrder& order)
{
    const auto [keys, rowKey] = indexedOrder(source, order);
    const QString select = withColumnsBefore(source.select, QStringLiteral("%1 AS %2").arg(rowKey, kRowColumn));
    if (keys.empty() || select.isEmpty() || !where.siteFixed)
        return {};
    QStringList along;
    for (const IndexedKey& key : keys)
        along << indexed(key) + db.dialect().nullsFirst();
    along << rowKey;
    HeadReads reads{keys, select, {}};
    reads.first = {select + where.sql +
                       QStringLiteral(" ORDER BY %1 LIMIT %2").arg(along.join(QStringLiteral(", "))).arg(kFirstPartLines),
                   where.params};
    return reads;
}

// The reads of the lines that share the keys of the last line read along
// the index (`first`) before one where it has a value the index may place
// apart (see oddValues), and have such a value there or at a key after it.
void addOddLines(QStringList& parts, QVariantList& params, const HeadReads& reads, const Where& where,
                 const platform::Rows& first)
{
    const QVariantList& last = first.row(first.size() - 1);
    QString prefix;
    QVariantList prefixParams;
    bool odd = false;
    for (const IndexedKey& key : reads.keys) {
        const QVariant& value = last.at(first.columnIndex(key.column));
        odd = odd || !surelyPlain(key, value);
        for (const QString& condition : odd && key.text ? oddValues(key) : QStringList()) {
            parts << reads.select + where.sql + prefix + QStringLiteral(" AND ") + condition;
            params << where.params << prefixParams;
            if (condition.endsWith(u'?'))
                params << platform::pinyinAboveFigures();
        }
        prefix += value.isNull() ? QStringLiteral(" AND %1 IS NULL").arg(key.column)
                                 : QStringLiteral(" AND %1 = ?").arg(indexed(key));
        if (!value.isNull())
            prefixParams << value;
    }
}

// The report's first lines, kFirstPartLines of them, in its own order
// (platform::SortKey of each key, ties by the lines' own order), read along
// the index in that order: the first lines the index gives, and, where the
// last of them has a value the index may place apart (see oddValues), the
// lines that share its keys before that one and have such a value of it or
// of a key after it. Every line past those read comes after them in the
// report's order too: in the index each key's odd values lie first among
// the values its keys before it share, so an odd line past the last read
// shares those keys with it, and the last read is odd there as well. The
// texts are stored as the report compares them (trimmed, as the program
// binds them and as a database is brought up to this build): a blank or an
// invisible character at a text's end would have the index place its line
// elsewhere. Read, put in the report's order here, they give the head: one
// statement, or two where the page ends on an odd value.
Head headOf(platform::Db& db, const ReportSource& source, const Where& where, const ReportOrder& order)
{
    const HeadReads reads = headReads(db, source, where, order);
    if (reads.keys.empty())
        return {};
    const std::vector<IndexedKey>& keys = reads.keys;
    try {
        const platform::Rows first = db.query(reads.first.sql, reads.first.params);
        for (const IndexedKey& key : keys)
            if (first.columnIndex(key.column) < 0)
                return {};
        // Fewer lines than a head: every line is read, and the table is
        // written whole at once.
        if (first.size() < kFirstPartLines)
            return {Head::Found::Short, {}};
        QStringList parts;
        QVariantList params;
        addOddLines(parts, params, reads, where, first);
        if (parts.isEmpty())
            return {Head::Found::Head, inReportOrder({&first}, keys)};
        const platform::Rows besides = db.query(QStringLiteral("SELECT * FROM (%1) q LIMIT %2")
                                                    .arg(parts.join(QStringLiteral(" UNION ALL ")))
                                                    .arg(kOddLinesAtMost + 1),
                                                params);
        if (besides.size() > kOddLinesAtMost)
            return {};
        return {Head::Found::Head, inReportOrder({&first, &besides}, keys)};
    } catch (const platform::DbError& e) {
        qWarning("report lines read by their first name: %s", qPrintable(e.logText()));
        return {};
    }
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

ReportBuild ReportTables::build(const ReportSource& source, const ReportConditions& conditions, const QString& summary,
                                const ReportOrder& order)
{
    const QString orderLead = order.isEmpty() ? QString() : order.first().field;
    const Where where = whereClause(source, conditions, session_);
    ReportBuild result = where.checked;
    if (result.outcome != ReportOutcome::Built)
        return result;
    const bool built = tryDb([&] {
        WorkTable lines(db_, workTable());
        const QString select = source.select + where.sql;
        const QString orderBy = source.order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + source.order;
        const bool byName = !orderLead.isEmpty() && orderLead.compare(source.dateColumn, Qt::CaseInsensitive) != 0;
        if (byName && writtenByParts(source, summary)) {
            const QString column = platform::Db::checkedIdentifier(orderLead);
            const Head head =
                headOf(db_, source, whereClause(source, conditions, session_, SiteScope::List, true), order);
            if (head.found == Head::Found::Head) {
                result.table = lines.name();
                result.rest = std::make_shared<HeldParts>(db_, lines.name(), select, where.params, column, orderBy,
                                                          head.rows, HeldParts::Held::Head);
                return;
            }
            const QVariantList first =
                head.found == Head::Found::Short
                    ? QVariantList()
                    : firstValuesOf(db_, select, where.params, column, where.oneSite, listed(source.pinyinColumns, column));
            if (!first.isEmpty()) {
                const auto [among, values] = platform::oneOfValues(column, first);
                const platform::Db::ScratchWrites unflushed(db_);
                lines.createAsSelect(select + QStringLiteral(" AND (%1)").arg(among) + sortedAfterReading(db_, source),
                                     QVariantList(where.params) << values);
                result.table = lines.name();
                result.rest =
                    std::make_shared<NameParts>(db_, lines.name(), select, where.params, column, orderBy, first);
                return;
            }
        } else if (writtenByParts(source, summary)) {
            const QString date = platform::Db::checkedIdentifier(source.dateColumn);
            const Where bound = whereClause(source, conditions, session_, SiteScope::OneAsRange);
            const QString site = bound.oneSite ? platform::Db::checkedIdentifier(source.siteColumn) : QString();
            platform::Rows first = firstPartOf(db_, select, where.params, source.select + bound.sql, bound.params, date,
                                               site, orderBy);
            if (holdsDatedLines(first, date)) {
                result.table = lines.name();
                result.rest = std::make_shared<HeldParts>(db_, lines.name(), select, where.params, date, orderBy,
                                                          std::move(first), HeldParts::Held::FirstPart);
                return;
            }
        }
        const platform::Db::ScratchWrites unflushed(db_);
        lines.createAsSelect(select + orderBy, where.params);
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

std::vector<ReportRead> ReportTables::firstPageReads(const ReportSource& source, const ReportConditions& conditions,
                                                    const ReportOrder& order)
{
    const Where where = whereClause(source, conditions, session_, SiteScope::List, true);
    if (where.checked.outcome != ReportOutcome::Built)
        return {};
    const HeadReads reads = headReads(db_, source, where, order);
    if (reads.keys.empty())
        return {};
    return {reads.first};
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
