#include "platform/report/grouped_rows.h"

#include "platform/report/ordering.h"
#include "platform/report/table_rows.h"
#include "platform/db/sql_dialect.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <iterator>
#include <limits>
#include <numeric>

namespace platform::report {

namespace {

// The rows a pass hands on first are kept: the first pages are painted
// from them as soon as they are laid out, with no read of their own.
constexpr size_t kRowsKeptFromPass = 200;
// A long report counted by runs holds its runs while it lays them out, some
// hundred bytes each: where they are more, its lines are not alike enough
// to count, and it is laid out row by row.
constexpr size_t kMostRuns = 100000;
// Above every locator either backend gives: PostgreSQL's last block and
// item, a rowid SQLite reaches only after trillions of rows.
constexpr qint64 kLastLocator = (qint64(1) << 48) - 1;

// One row of the table as a pass reads it, and where it came.
struct PassedRow {
    QVariantList values;
    std::vector<platform::SortKey> keys;
    qint64 locator = 0;
};

// Rows in the table's order whose first key never goes against the
// report's (the rows of one group of it, or of whole groups one after
// another) put in the report's order, ties in the table's, each handed on;
// `rows` is left empty. Their keys from `fromKey` on decide: 1 for the rows
// of one group.
void handOnInOrder(std::vector<PassedRow>& rows, const GridKeys& keys, size_t fromKey,
                   const std::function<void(PassedRow&)>& on)
{
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys.compare(rows[a].keys, rows[b].keys, fromKey) < 0; });
    for (const size_t i : order)
        on(rows[i]);
    rows.clear();
}

class GroupedRows : public TableRows {
public:
    GroupedRows(Db& db, const QString& table, QStringList columns, const QStringList& orderNames,
                const Template& layout, int size, int longestGroup, int partRows, OrderElse orderElse,
                std::shared_ptr<TableRest> rest)
        : TableRows(db, table)
        , db_(db)
        , table_(table)
        , columns_(std::move(columns))
        , keys_(keysAmong(columns_, orderNames, layout))
        , orderKeys_(orderKeys(orderNames, layout))
        , select_(locatedSelect(db, columns_, table))
        , orderSelect_(locatedSelect(db, orderNames, table))
        , size_(size)
        , longestGroup_(std::max(longestGroup, 1))
        , partRows_(std::max(partRows, 1))
        , orderElse_(std::move(orderElse))
        , rest_(std::move(rest))
        , partsEndGroups_(rest_ && !keys_.empty() && keys_.front().first >= 0
                          && columns_.at(keys_.front().first).compare(rest_->partColumn(), Qt::CaseInsensitive) == 0)
        , byNames_(partsEndGroups_ && !rest_->partsInServerOrder())
    {
    }

    // While a pass goes on, the rows it has handed on.
    int size() const override { return other_ ? other_->size() : size_; }
    const QStringList& columns() const override { return columns_; }

    void visit(const Visit& each, const std::function<void()>& restart) const override
    {
        pass_.reset();
        while (visitNext(each, restart)) {
        }
    }

    // A part. A table read by its first key: the next slice of it, the rest
    // written first once every row written is read. Another: the rows the
    // table holds past the last part's, the next part written first where
    // the table is still being written.
    bool visitNext(const Visit& each, const std::function<void()>& restart) const override
    {
        if (other_) {
            other_->visit(each, restart);
            return false;
        }
        // Not counted, a table written by names is put in order otherwise:
        // its parts follow the report's order, not the server's.
        if (byNames_) {
            visitOtherwise(each, restart);
            return false;
        }
        if (!pass_) {
            beginPass();
        } else if (!pass_->byParts && (!rest_ || !rest_->writeNext())) {
            endPass(each, restart);
            return false;
        }
        if (!passPart(each)) {
            visitOtherwise(each, restart);
            return false;
        }
        if (pass_->byParts) {
            // A slice ends its last group, whose rows count among those
            // handed on: a page painted now reads them (a first part of
            // one day is that group alone).
            if (!pass_->group.empty())
                endGroup(each);
            size_ = pass_->visited;
            if (!pass_->atEnd || (rest_ && !rest_->whole()))
                return true;
        } else if (rest_ && !rest_->whole()) {
            return true;
        }
        endPass(each, restart);
        return false;
    }

    // Every row written first; then the table's rows counted by its keys in
    // grouped reads, and its spans found from the counts, no row read. A
    // table written by another key than the order's first (by date for a
    // report by supplier) is read by the values of its first key, through
    // an index on it made here; the order of its runs is the grids', not
    // the database's, so it may descend. A table written by names has its
    // first part counted by itself first, its spans read by their names.
    std::optional<CountedRuns> countRuns(const RunCounting& counting) const override
    {
        if (!rest_ || other_ || (partsEndGroups_ && keys_.front().second))
            return std::nullopt;
        const bool firstPart = byNames_ && !rest_->whole() && !firstPartCounted_;
        firstPartCounted_ = firstPartCounted_ || firstPart;
        while (!firstPart && rest_->writeNext()) {
        }
        if (!partsEndGroups_ && !keyIndexed_) {
            const QString& key = columns_.at(keys_.front().first);
            db_.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(Db::checkedIdentifier(table_ + QStringLiteral("_k")), table_, key));
            keyIndexed_ = true;
        }
        std::vector<int> longest;
        std::optional<std::vector<RowRun>> runs = runsBy(1, counting, &longest);
        const std::optional<int> keys = runs ? runKeys(counting, longest, *runs) : std::nullopt;
        if (keys && *keys > 1)
            runs = runsBy(*keys, counting, nullptr);
        if (!keys || !runs || !putInOrder(*runs))
            return std::nullopt;
        spansOfRuns(*runs);
        return CountedRuns{std::move(*runs), rest_->whole()};
    }

    // Span by span, a long one a read at a time: each row read once.
    void visitInOrder(const Visit& each) const override
    {
        ensurePassed();
        if (other_) {
            other_->visitInOrder(each);
            return;
        }
        int visited = 0;
        for (size_t span = 0; span < spans_.size(); ++span)
            for (int first = spans_[span].start, end = spanEnd(span); first < end; first += kRowsPerRead)
                for (const QVariantList& values : read(first, std::min(kRowsPerRead, end - first)))
                    each(visited++, values);
    }

    bool visitsInOrder() const override { return !other_ || other_->visitsInOrder(); }
    int visitedAt(int position) const override { return other_ ? other_->visitedAt(position) : position; }
    // A table written by another key than the order's first gives no first
    // page before it is whole; one written by names, none before its first
    // part is counted.
    bool countedFirst() const override { return rest_ && (!partsEndGroups_ || byNames_); }

    // A long span by itself, each run of short ones as one range; the
    // first pages from the rows the pass kept.
    std::vector<QVariantList> read(int first, int count) const override
    {
        ensurePassed();
        if (other_)
            return other_->read(first, count);
        first = std::max(first, 0);
        // A held first part is every row there is while the table is not
        // written: kept whole.
        const size_t kept = keptFromPass_.size();
        if (count > 0 && size_t(first) < kept && (size_t(first) + size_t(count) <= kept || heldPart())) {
            const size_t end = std::min(kept, size_t(first) + size_t(count));
            return {keptFromPass_.begin() + first, keptFromPass_.begin() + qsizetype(end)};
        }
        const int end = first + std::max(std::min(count, size_ - first), 0);
        const size_t wanted = size_t(end - first);
        std::vector<QVariantList> lines;
        lines.reserve(wanted);
        for (size_t span = spans_.empty() ? 0 : spanIndexAt(first); first < end && span < spans_.size();) {
            size_t last = span;
            while (!isLong(span) && last + 1 < spans_.size() && spans_[last + 1].start < end && !isLong(last + 1))
                ++last;
            const int upTo = std::min(end, spanEnd(last));
            std::vector<QVariantList> part =
                isLong(span) ? readLongSpan(span, first, upTo) : readShortSpans(span, last, first, upTo);
            std::move(part.begin(), part.end(), std::back_inserter(lines));
            first = upTo;
            span = last + 1;
        }
        lines.resize(wanted);
        return lines;
    }

    // Its first row needs the pass, or its first group: a row further on
    // may come before it.
    QVariantList first() const override
    {
        if (pass_ && spans_.empty())
            return {};
        ensurePassed();
        return other_ ? other_->first() : TableRows::first();
    }

private:
    // Its rows lie between two locators, among none of another span where
    // the table holds its rows in order. A table written a part at a time
    // may put a row where an earlier part left room (PostgreSQL): its spans
    // are read by their first keys.
    struct Span {
        int start = 0;   // its first row's place in the report's order
        qint64 firstLocator = 0;
        qint64 lastLocator = 0;
        platform::SortKey firstKey;   // of its first and last groups
        platform::SortKey lastKey;
        QVariant firstValue;   // the same as the table holds them
        QVariant lastValue;
        // Read by the first key's values (see byValues_): each of them.
        QVariantList values;
    };

    // The report's order of one long span's rows: its locators in the
    // table's order, and for each of its rows in the report's order, the
    // place of its locator among them.
    struct SpanOrder {
        size_t span = std::numeric_limits<size_t>::max();
        std::vector<qint64> inTable;
        std::vector<int> places;
    };

    static QString locatedSelect(Db& db, const QStringList& columns, const QString& table)
    {
        return QStringLiteral("SELECT %1, %2 AS %3 FROM %4")
            .arg(columns.join(u','), db.dialect().rowLocatorColumn(), kLocatorColumn, table);
    }

    size_t spanIndexAt(int position) const
    {
        const auto after = std::upper_bound(spans_.begin(), spans_.end(), position,
                                            [](int p, const Span& span) { return p < span.start; });
        return size_t(std::prev(after) - spans_.begin());
    }

    int spanEnd(size_t span) const { return span + 1 < spans_.size() ? spans_[span + 1].start : size_; }
    bool isLong(size_t span) const { return spanEnd(span) - spans_[span].start > kRowsPerRead; }

    // The rows whose first key is one of the values of spans `from` to
    // `to`, read by the table's index on it.
    std::pair<QString, QVariantList> keyValues(size_t from, size_t to) const
    {
        QVariantList values;
        for (size_t span = from; span <= to; ++span)
            values << spans_[span].values;
        const auto [condition, bound] = oneOfValues(columns_.at(keys_.front().first), values);
        return {QStringLiteral(" WHERE ") + condition, bound};
    }

    // The rows whose first key lies from `first` to `last` (the first
    // part's NULL first), read by the table's index on it.
    std::pair<QString, QVariantList> keyRange(const QVariant& first, const QVariant& last) const
    {
        const QString& key = columns_.at(keys_.front().first);
        if (last.isNull())
            return {QStringLiteral(" WHERE %1 IS NULL").arg(key), {}};
        if (first.isNull())
            return {QStringLiteral(" WHERE (%1 IS NULL OR %1 <= ?)").arg(key), {last}};
        return {QStringLiteral(" WHERE %1 >= ? AND %1 <= ?").arg(key), {first, last}};
    }

    // The rows of spans `from` to `to` as the pass met them, in the table's
    // order, each with its keys: those between their locators (in a table
    // written by parts, between their first keys) whose first key lies
    // between theirs.
    // `keys` null: their values alone, the rows of spans read by their
    // first key's values (which need no sifting by it).
    std::vector<PassedRow> rowsBetween(const QString& select, GridKeys* keys, size_t from, size_t to,
                                       bool withValues) const
    {
        const SqlDialect& dialect = db_.dialect();
        std::pair<QString, QVariantList> range{QStringLiteral(" WHERE ") + dialect.rowLocatorRangeCondition(),
                                               {dialect.rowLocatorValue(spans_[from].firstLocator),
                                                dialect.rowLocatorValue(spans_[to].lastLocator)}};
        if (byValues_)
            range = keyValues(from, to);
        else if (partsEndGroups_)
            range = keyRange(spans_[from].firstValue, spans_[to].lastValue);
        const Rows rows = db_.query(select + range.first, range.second);
        std::vector<PassedRow> passed;
        passed.reserve(size_t(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            PassedRow row;
            QVariantList values = rows.row(r);
            row.locator = dialect.rowLocatorOf(values.takeLast());
            if (keys) {
                keys->keysOf(values, row.keys);
                if (keys->compareAt(0, spans_[from].firstKey, row.keys.front()) > 0
                    || keys->compareAt(0, row.keys.front(), spans_[to].lastKey) > 0)
                    continue;
            }
            if (withValues)
                row.values = std::move(values);
            passed.push_back(std::move(row));
        }
        std::sort(passed.begin(), passed.end(), [](const PassedRow& a, const PassedRow& b) { return a.locator < b.locator; });
        return passed;
    }

    // The rows from `first` up to `end` of the short spans `from` to `to`:
    // their whole range read and put in order again.
    std::vector<QVariantList> readShortSpans(size_t from, size_t to, int first, int end) const
    {
        GridKeys keys(keys_);
        std::vector<PassedRow> passed = rowsBetween(select_, &keys, from, to, true);
        std::vector<QVariantList> lines;
        lines.reserve(size_t(end - first));
        int at = spans_[from].start;
        handOnInOrder(passed, keys, 0, [&](PassedRow& row) {
            if (at >= first && at < end)
                lines.push_back(std::move(row.values));
            ++at;
        });
        lines.resize(size_t(end - first));
        return lines;
    }

    // The rows from `first` up to `end` of long span `span`, read by their
    // locators in its order: as the range they span where they lie
    // together in the table, within twice their count.
    std::vector<QVariantList> readLongSpan(size_t span, int first, int end) const
    {
        const SpanOrder& order = orderOf(span);
        std::vector<std::pair<qint64, int>> wanted;
        wanted.reserve(size_t(end - first));
        int low = std::numeric_limits<int>::max();
        int high = -1;
        for (int at = first; at < end; ++at) {
            // Rows the table no longer holds are left empty.
            const size_t position = size_t(at - spans_[span].start);
            if (position >= order.places.size())
                break;
            const int place = order.places[position];
            wanted.emplace_back(order.inTable[size_t(place)], at - first);
            low = std::min(low, place);
            high = std::max(high, place);
        }
        const bool together = qint64(high) - low < 2 * qint64(end - first);
        const SqlDialect& dialect = db_.dialect();
        return readAtLocators(db_, select_, std::move(wanted), end - first, together,
                              [&dialect](const QVariant& locator) { return dialect.rowLocatorOf(locator); });
    }

    // The order of a long span's rows, from what the order reads of them,
    // ties in the table's order as the pass put them.
    const SpanOrder& orderOf(size_t span) const
    {
        if (spanOrder_.span == span)
            return spanOrder_;
        spanOrder_ = SpanOrder();
        GridKeys keys(orderKeys_);
        const std::vector<PassedRow> passed = rowsBetween(orderSelect_, byValues_ ? nullptr : &keys, span, span, true);
        SpanOrder order;
        order.span = span;
        order.inTable.reserve(passed.size());
        for (const PassedRow& row : passed)
            order.inTable.push_back(row.locator);
        // Sorted by ranks, as rows sorted here are: one of a supplier's
        // thousands of lines compares numbers, not texts.
        std::vector<SortColumn> columns;
        for (const auto& [at, descending] : orderKeys_) {
            SortColumnBuilder builder;
            builder.reserve(passed.size());
            for (const PassedRow& row : passed)
                builder.add(row.values.value(at));
            columns.push_back(builder.finish(descending));
        }
        order.places = rowOrder(columns, passed.size());
        spanOrder_ = std::move(order);
        return spanOrder_;
    }

    // The first part as the lines were read, while the table is not written.
    const platform::Rows* heldPart() const { return rest_ ? rest_->heldFirstPart() : nullptr; }

    // Reads while a pass goes on find the groups it has ended.
    void ensurePassed() const
    {
        if (passed_ || other_ || pass_)
            return;
        const auto none = [](int, const QVariantList&) {};
        visit(none, [] {});
    }

    // The rest of the table written, its rows in the order found otherwise
    // and visited from the first.
    void visitOtherwise(const Visit& each, const std::function<void()>& restart) const
    {
        pass_.reset();
        keptFromPass_.clear();
        spans_.clear();
        if (rest_)
            while (rest_->writeNext()) {
            }
        const int size = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table_)).toInt();
        other_ = orderElse_(size);
        forgetFirst();
        restart();
        other_->visit(each, restart);
    }

    // Where a pass over the table stands between its parts.
    struct Pass {
        explicit Pass(const std::vector<std::pair<int, bool>>& keys) : keys(keys) {}
        GridKeys keys;
        std::vector<PassedRow> group;   // the open group's rows
        std::optional<platform::SortKey> lastGroup;   // the first key of the group ended last
        // Read a slice at a time by the first key, through the table's
        // index on it; a table without one is read straight through.
        bool byParts = false;
        bool sliced = false;   // the first slice, the rows without a key among them, is read
        QVariant after;        // the first key's value the slices read end with
        bool atEnd = false;    // the last slice held every row written past them
        int visited = 0;
        qint64 lastLocator = -1;   // of the last row read
    };

    void beginPass() const
    {
        pass_.emplace(keys_);
        pass_->byParts = partsEndGroups_;
        keptFromPass_.clear();
        spans_.clear();
        passed_ = false;
        size_ = 0;
    }

    // The rows past the slices read: after the first key's value they end
    // with (the first slice: every row with a key).
    std::pair<QString, QVariantList> pastSlices() const
    {
        const QString& key = columns_.at(keys_.front().first);
        if (pass_->after.isValid())
            return {QStringLiteral(" WHERE %1 > ?").arg(key), {pass_->after}};
        return {QStringLiteral(" WHERE %1 IS NOT NULL").arg(key), {}};
    }

    // The first key's value of the row `rows` on past the slices read, in
    // the order of the key's index; invalid where none is that far on.
    QVariant keyOfRowOn(int rows) const
    {
        const QString& key = columns_.at(keys_.front().first);
        const auto [past, params] = pastSlices();
        return db_.scalar(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %1 LIMIT 1 OFFSET ?").arg(key, table_, past),
                          QVariantList(params) << rows);
    }

    // The next slice: the rows past those read up to the day (the key's
    // value) of the row a part on, that day whole; the rest of what is
    // written where fewer are left. Once every row written is read, the
    // rest is written first.
    std::pair<QString, QVariantList> nextSlice() const
    {
        Pass& pass = *pass_;
        // The first part, written for the first pages, is read whole.
        if (!pass.sliced && rest_ && !rest_->whole()) {
            pass.sliced = true;
            pass.atEnd = true;
            return {};
        }
        // The table read from here on holds the first part held till now.
        if (heldPart())
            rest_->writeNext();
        QVariant upTo = keyOfRowOn(partRows_);
        if (!upTo.isValid() && rest_ && !rest_->whole() && pass.sliced && !keyOfRowOn(0).isValid()) {
            rest_->writeNext();
            upTo = keyOfRowOn(partRows_);
        }
        pass.atEnd = !upTo.isValid();
        const QString& key = columns_.at(keys_.front().first);
        if (!pass.sliced) {
            pass.sliced = true;
            if (pass.atEnd)
                return {};
            return {QStringLiteral(" WHERE %1 IS NULL OR %1 <= ?").arg(key), {upTo}};
        }
        auto [past, params] = pastSlices();
        if (!pass.atEnd) {
            past += QStringLiteral(" AND %1 <= ?").arg(key);
            params << upTo;
        }
        return {past, params};
    }

    // The open group put in order and handed on, its span kept: a run
    // that would grow past a read starts anew, so a long group is always a
    // run of its own, and the run after it too.
    void endGroup(const Visit& each) const
    {
        Pass& pass = *pass_;
        std::vector<PassedRow>& group = pass.group;
        const auto [low, high] = std::minmax_element(group.begin(), group.end(), [](const PassedRow& a, const PassedRow& b) {
            return a.locator < b.locator;
        });
        const platform::SortKey& key = group.front().keys.front();
        const QVariant& value = group.front().values.value(keys_.front().first);
        if (spans_.empty() || pass.visited + int(group.size()) - spans_.back().start > kRowsPerRead) {
            spans_.push_back({pass.visited, low->locator, high->locator, key, key, value, value, {}});
        } else {
            Span& span = spans_.back();
            span.firstLocator = std::min(span.firstLocator, low->locator);
            span.lastLocator = std::max(span.lastLocator, high->locator);
            span.lastKey = key;
            span.lastValue = value;
        }
        pass.lastGroup = key;
        const bool held = heldPart();
        handOnInOrder(group, pass.keys, 1, [&](PassedRow& row) {
            if (held || pass.visited < kRowsKeptFromPass)
                keptFromPass_.push_back(row.values);
            each(pass.visited++, row.values);
        });
    }

    // The rows of the next part (see visitNext), handed on in the report's
    // order a group at a time, the open group kept for the next part. A
    // part cut by the order's first key is put in order of that key first:
    // PostgreSQL puts a row where it has room, not always after the one
    // written before it. False where the table does not give its rows so;
    // rows handed on till then are to be forgotten.
    bool passPart(const Visit& each) const
    {
        const SqlDialect& dialect = db_.dialect();
        const int width = int(columns_.size());
        Pass& pass = *pass_;
        bool grouped = true;
        const auto take = [&](PassedRow&& row) {
            if (!grouped)
                return;
            // A group ended with its part has no rows in the next.
            if (pass.group.empty() && pass.lastGroup)
                grouped = pass.keys.compareAt(0, *pass.lastGroup, row.keys.front()) < 0;
            if (grouped && !pass.group.empty()) {
                const PassedRow& last = pass.group.back();
                const int byFirst = pass.keys.compareAt(0, last.keys.front(), row.keys.front());
                grouped = byFirst <= 0 && (byFirst < 0 || pass.group.size() < size_t(longestGroup_));
                // A group read again by its key holds one value of it.
                if (grouped && byFirst == 0 && partsEndGroups_)
                    grouped = sameValue(last, row);
                if (grouped && byFirst < 0)
                    endGroup(each);
            }
            if (grouped)
                pass.group.push_back(std::move(row));
        };
        QString select = select_;
        QVariantList bounds;
        // The first slice of a part held: its rows as they were read, each
        // placed by its turn among them.
        const platform::Rows* held = pass.byParts && !pass.sliced ? heldPart() : nullptr;
        if (pass.byParts) {
            const auto [slice, params] = nextSlice();
            select += slice;
            bounds = params;
        } else if (pass.lastLocator >= 0) {
            select += QStringLiteral(" WHERE ") + dialect.rowLocatorRangeCondition();
            bounds = {dialect.rowLocatorValue(pass.lastLocator + 1), dialect.rowLocatorValue(kLastLocator)};
        }
        std::vector<PassedRow> part;
        const auto passed = [&](PassedRow&& row) {
            pass.keys.keysOf(row.values, row.keys);
            if (pass.byParts) {
                part.push_back(std::move(row));
                return;
            }
            grouped = row.locator > pass.lastLocator;
            pass.lastLocator = row.locator;
            take(std::move(row));
        };
        if (held) {
            QList<int> from;
            for (const QString& column : columns_)
                from << held->columnIndex(column);
            for (int r = 0; r < held->size(); ++r) {
                PassedRow row;
                row.values.reserve(width);
                for (const int c : from)
                    row.values << (c >= 0 ? held->at(r, c) : QVariant());
                row.locator = r;
                passed(std::move(row));
            }
        } else {
            db_.scan(select, bounds, [&](const QSqlQuery& q) {
                // The rest of the table passes unread: only a statement read
                // to its end leaves the connection as it was.
                if (!grouped)
                    return;
                PassedRow row;
                row.values.reserve(width);
                for (int c = 0; c < width; ++c)
                    row.values << q.value(c);
                row.locator = dialect.rowLocatorOf(q.value(width));
                passed(std::move(row));
            });
        }
        // By its first key, ties in the table's order.
        std::sort(part.begin(), part.end(), [&](const PassedRow& a, const PassedRow& b) {
            const int byKey = pass.keys.compareAt(0, a.keys.front(), b.keys.front());
            return byKey != 0 ? byKey < 0 : a.locator < b.locator;
        });
        // The slices after it begin past the last key read.
        if (!part.empty() && !part.back().values.value(keys_.front().first).isNull())
            pass.after = part.back().values.value(keys_.front().first);
        for (PassedRow& row : part)
            take(std::move(row));
        size_ = pass.visited;
        return grouped;
    }

    // The place of a field among the order's keys; -1 where it is none.
    int keyPlaceOf(const QString& field) const
    {
        for (size_t k = 0; k < keys_.size(); ++k)
            if (columns_.at(keys_[k].first).compare(field, Qt::CaseInsensitive) == 0)
                return int(k);
        return -1;
    }

    int columnOf(const QString& field) const
    {
        for (int c = 0; c < columns_.size(); ++c)
            if (columns_.at(c).compare(field, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }

    // How far a report may wrap each shown field, as the table's own
    // column holds it; empty where it never wraps, and for the first key,
    // whose every value a run holds.
    QStringList wrappableLengths(const RunCounting& counting) const
    {
        if (lengths_.isEmpty()) {
            const SqlDialect& dialect = db_.dialect();
            const QSqlRecord record =
                db_.exec(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns_.join(u','), table_)).record();
            for (const QString& field : counting.shown) {
                const int c = columnOf(field);
                lengths_ << (c < 0 || c == keys_.front().first
                                 ? QString()
                                 : dialect.wrappableLength(columns_.at(c), record.field(c).metaType().id()));
            }
        }
        return lengths_;
    }

    // How many of the order's first keys a run of rows shares: the first,
    // and on up to the last key a value of which lays a line out apart.
    // Only the texts of a field longer than surely fit on one line are read,
    // each distinct one once, in one statement. None where a field outside
    // the keys, or a summed one, lays a line out apart: the lines are then
    // not alike.
    std::optional<int> runKeys(const RunCounting& counting, const std::vector<int>& longest,
                               const std::vector<RowRun>& firstKeys) const
    {
        bool alike = true;
        const auto apart = [&](int at) {
            const QString& field = counting.shown.at(at);
            const int key = keyPlaceOf(field);
            alike = alike && key >= 0 && !counting.summed.contains(field, Qt::CaseInsensitive);
            return key;
        };
        int keys = 1;
        for (int at = 0; at < counting.shown.size(); ++at)
            if (columnOf(counting.shown.at(at)) == keys_.front().first)
                for (const RowRun& run : firstKeys)
                    if (alike && counting.apart(at, run.values.at(keys_.front().first)))
                        apart(at);
        const QStringList lengths = wrappableLengths(counting);
        QStringList texts;
        QVariantList bounds;
        for (int at = 0; at < counting.shown.size(); ++at) {
            const int oneLine = counting.oneLineUpTo(at);
            if (lengths.at(at).isEmpty() || longest.at(size_t(at)) <= oneLine)
                continue;
            texts << QStringLiteral("SELECT %1 AS 列, %2 AS 值 FROM %3 WHERE %4 > ? GROUP BY %2")
                         .arg(at)
                         .arg(columns_.at(columnOf(counting.shown.at(at))), table_, lengths.at(at));
            bounds << oneLine;
        }
        if (alike && !texts.isEmpty())
            db_.scan(texts.join(QStringLiteral(" UNION ALL ")), bounds, [&](const QSqlQuery& q) {
                // Read to its end all the same: only then is the connection as it was.
                const int at = q.value(0).toInt();
                if (alike && counting.apart(at, q.value(1)))
                    keys = std::max(keys, apart(at) + 1);
            });
        if (!alike)
            return std::nullopt;
        return keys;
    }

    // The runs of rows alike on the first `keys` keys, as the table's
    // grouped read gives them, with their counts and sums and, where
    // `longest` is asked for, the longest wrappable text of each shown
    // field. None where they are too many to hold.
    std::optional<std::vector<RowRun>> runsBy(int keys, const RunCounting& counting, std::vector<int>* longest) const
    {
        QStringList grouped;
        for (int k = 0; k < keys; ++k)
            grouped << columns_.at(keys_[size_t(k)].first);
        QStringList figures{QStringLiteral("COUNT(*)")};
        for (const QString& field : counting.summed) {
            const int c = columnOf(field);
            figures << (c < 0 ? QStringLiteral("0") : QStringLiteral("SUM(%1)").arg(columns_.at(c)));
        }
        const int sums = int(counting.summed.size());
        const QStringList lengths = longest ? wrappableLengths(counting) : QStringList();
        for (const QString& length : lengths)
            figures << (length.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("MAX(%1)").arg(length));
        if (longest)
            longest->assign(size_t(lengths.size()), -1);
        std::vector<RowRun> runs;
        bool held = true;
        db_.scan(QStringLiteral("SELECT %1, %2 FROM %3 GROUP BY %1").arg(grouped.join(u','), figures.join(u','), table_), {},
                 [&](const QSqlQuery& q) {
                     held = held && runs.size() < kMostRuns;
                     if (!held)
                         return;
                     RowRun run;
                     run.values = QVariantList(columns_.size());
                     for (int k = 0; k < keys; ++k)
                         run.values[keys_[size_t(k)].first] = q.value(k);
                     run.count = q.value(keys).toInt();
                     for (int i = 0; i < sums; ++i)
                         run.sums.push_back(q.value(keys + 1 + i).toDouble());
                     for (int i = 0; i < lengths.size(); ++i) {
                         const QVariant length = q.value(keys + 1 + sums + i);
                         int& most = (*longest)[size_t(i)];
                         if (!length.isNull())
                             most = std::max(most, length.toInt());
                     }
                     runs.push_back(std::move(run));
                 });
        if (!held)
            return std::nullopt;
        return runs;
    }

    // The runs in the report's order; false where two of them tie in the
    // grids' order (their rows would mix), or where a first key the grids
    // take for another's holds rows of both.
    bool putInOrder(std::vector<RowRun>& runs) const
    {
        GridKeys grid(keys_);
        std::vector<std::vector<platform::SortKey>> sortKeys(runs.size());
        for (size_t r = 0; r < runs.size(); ++r)
            grid.keysOf(runs[r].values, sortKeys[r]);
        std::vector<size_t> order(runs.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return grid.compare(sortKeys[a], sortKeys[b], 0) < 0; });
        for (size_t i = 1; i < order.size(); ++i) {
            const std::vector<platform::SortKey>& last = sortKeys[order[i - 1]];
            const std::vector<platform::SortKey>& next = sortKeys[order[i]];
            const bool firstTies = grid.compareAt(0, last.front(), next.front()) == 0
                                   && !sameKeyValue(runs[order[i - 1]], runs[order[i]]);
            if (firstTies || grid.compare(last, next, 0) == 0)
                return false;
        }
        std::vector<RowRun> inOrder;
        inOrder.reserve(runs.size());
        for (const size_t r : order)
            inOrder.push_back(std::move(runs[r]));
        runs = std::move(inOrder);
        return true;
    }

    // The spans of the report, found from its runs as a pass would find
    // them, each first key's rows a group; of a table not written by that
    // key, read by its values.
    void spansOfRuns(const std::vector<RowRun>& runs) const
    {
        byValues_ = !partsEndGroups_ || byNames_;
        GridKeys grid(keys_);
        std::vector<platform::SortKey> keys;
        std::vector<Span> spans;
        int visited = 0;
        for (size_t r = 0; r < runs.size();) {
            size_t next = r;
            int rows = 0;
            while (next < runs.size() && (next == r || sameKeyValue(runs[r], runs[next])))
                rows += runs[next++].count;
            grid.keysOf(runs[r].values, keys);
            const QVariant& value = runs[r].values.at(keys_.front().first);
            if (spans.empty() || visited + rows - spans.back().start > kRowsPerRead) {
                spans.push_back({visited, 0, 0, keys.front(), keys.front(), value, value, {}});
            } else {
                spans.back().lastKey = keys.front();
                spans.back().lastValue = value;
            }
            if (byValues_)
                spans.back().values << value;
            visited += rows;
            r = next;
        }
        pass_.reset();
        // Lines written since the pass may come before those it kept.
        keptFromPass_.clear();
        spans_ = std::move(spans);
        spanOrder_ = SpanOrder();
        size_ = visited;
        passed_ = true;
        forgetFirst();
    }

    // Whether two rows hold one value of the first key, as the table holds it.
    bool sameKeyValue(const RowRun& a, const RowRun& b) const
    {
        const int at = keys_.front().first;
        const QVariant& x = a.values.at(at);
        const QVariant& y = b.values.at(at);
        return x.isNull() == y.isNull() && (x.isNull() || x == y);
    }

    bool sameValue(const PassedRow& a, const PassedRow& b) const
    {
        const int at = keys_.front().first;
        const QVariant& x = a.values.value(at);
        const QVariant& y = b.values.value(at);
        return x.isNull() == y.isNull() && (x.isNull() || x == y);
    }

    // The last group handed on. A table written a part at a time is
    // counted: a row written where a part before it was read is one the
    // pass missed, and the order is then found otherwise.
    void endPass(const Visit& each, const std::function<void()>& restart) const
    {
        if (!pass_->group.empty())
            endGroup(each);
        size_ = pass_->visited;
        if (rest_ && db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table_)).toInt() != size_) {
            visitOtherwise(each, restart);
            return;
        }
        pass_.reset();
        passed_ = true;
    }

    Db& db_;
    QString table_;
    QStringList columns_;
    std::vector<std::pair<int, bool>> keys_;        // the order's keys among columns_
    std::vector<std::pair<int, bool>> orderKeys_;   // the same among what the order reads
    QString select_;
    QString orderSelect_;
    mutable int size_ = 0;
    int longestGroup_ = 1;
    int partRows_ = 1;   // of a pass by the first key
    OrderElse orderElse_;
    std::shared_ptr<TableRest> rest_;
    bool partsEndGroups_ = false;   // the rest is written cut by the order's first key
    bool byNames_ = false;   // cut by names, in the report's order of them, not the server's
    mutable bool firstPartCounted_ = false;
    mutable QStringList lengths_;   // wrappableLengths, once asked
    mutable bool keyIndexed_ = false;   // the first key has its index (made for a count by its values)
    mutable bool byValues_ = false;     // spans read by their first key's values
    mutable std::vector<QVariantList> keptFromPass_;   // the first rows the last pass handed on
    mutable std::optional<Pass> pass_;   // a pass that goes on
    mutable bool passed_ = false;
    mutable std::vector<Span> spans_;
    mutable SpanOrder spanOrder_;   // of the long span a page read last
    mutable std::shared_ptr<const ReportRows> other_;   // the order found otherwise
};

} // namespace

std::shared_ptr<const ReportRows> groupedRows(Db& db, const QString& table, QStringList columns,
                                              const QStringList& orderNames, const Template& layout, int size,
                                              int longestGroup, int partRows, OrderElse orderElse,
                                              std::shared_ptr<TableRest> rest)
{
    return std::make_shared<GroupedRows>(db, table, std::move(columns), orderNames, layout, size, longestGroup,
                                         partRows, std::move(orderElse), std::move(rest));
}

} // namespace platform::report
