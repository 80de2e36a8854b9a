/*
 * Sorts report rows in memory by turning cell values into plain numbers first and then sorting row
 * indexes, not the rows themselves. A SortColumnBuilder collects a column's values in row order,
 * its finish ranks the distinct ones, and rowOrder compares rows through the resulting columns,
 * the first column weighing most. sortedRows runs that whole path for rows already held, with
 * orderKeys choosing the columns.
 */
#include "platform/report/ordering.h"

#include <algorithm>
#include <numeric>

namespace platform::report {

namespace {

// Below zero when a comes first by code point: what breaks a pinyin tie.
int codePointCompare(const QString& a, const QString& b)
{
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive);
}

// Dense ranks of distinct keys as the grids order them: by kind, then
// numbers and dates by value, texts in pinyin and ties by code point; keys
// that compare the same share a rank.
std::vector<quint32> ranksOf(const std::vector<platform::SortKey>& distinct)
{
    const QCollator collator = platform::pinyinCollator();
    std::vector<QCollatorSortKey> collated;
    // Maps a distinct key to its place in collated; -1 marks a key that is not text. compare reads
    // it only once both kinds are known to be Text, so the -1 is never used as an index.
    std::vector<int> collatedAt(distinct.size(), -1);
    for (size_t i = 0; i < distinct.size(); ++i)
        if (distinct[i].kind == platform::SortKind::Text) {
            collatedAt[i] = int(collated.size());
            collated.push_back(collator.sortKey(distinct[i].text));
        }
    const auto compare = [&](int a, int b) {
        const platform::SortKey& x = distinct[size_t(a)];
        const platform::SortKey& y = distinct[size_t(b)];
        if (x.kind != y.kind)
            return x.kind < y.kind ? -1 : 1;
        if (x.kind != platform::SortKind::Text)
            return x.value < y.value ? -1 : (y.value < x.value ? 1 : 0);
        const int byPinyin = collated[size_t(collatedAt[size_t(a)])].compare(collated[size_t(collatedAt[size_t(b)])]);
        return byPinyin != 0 ? byPinyin : codePointCompare(x.text, y.text);
    };
    std::vector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    // Ranks go back to the keys' original places: numbers 30, 10, 20 sort as indexes 1, 2, 0 and
    // give ranks 2, 0, 1.
    std::vector<quint32> ranks(distinct.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compare(order[i - 1], order[i]) != 0)
            ++rank;
        ranks[size_t(order[i])] = rank;
    }
    return ranks;
}

// The order of rows held whole, by the keys `orderKeys` names among their columns.
std::vector<int> rowOrder(const Rows& rows, const std::vector<std::pair<int, bool>>& keys)
{
    std::vector<SortColumn> columns;
    for (const auto& [column, descending] : keys) {
        SortColumnBuilder builder;
        builder.reserve(size_t(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            builder.add(rows.at(r, column));
        columns.push_back(builder.finish(descending));
    }
    return rowOrder(columns, size_t(rows.size()));
}

} // namespace

// Ends the builder's use: the row vectors are moved into the returned column.
SortColumn SortColumnBuilder::finish(bool descending)
{
    const std::vector<quint32> ranks = ranksOf(distinct_);
    if (!raw_) {
        for (quint32& code : codes_)
            code = ranks[code];
        return SortColumn(std::move(codes_), descending);
    }
    for (size_t r = 0; r < kinds_.size(); ++r) {
        if (kinds_[r] != kEntry)
            continue;
        // For a kEntry row the value is an index into distinct_, so it is read before being
        // overwritten. Ranks count every distinct key, which leaves gaps between texts, but
        // SortColumn compares kinds first and needs only their relative order.
        const size_t i = size_t(values_[r]);
        kinds_[r] = quint8(distinct_[i].kind);
        values_[r] = distinct_[i].kind == platform::SortKind::Text ? double(ranks[i]) : distinct_[i].value;
    }
    return SortColumn(std::move(kinds_), std::move(values_), descending);
}

// The first name that matches without regard to case wins, and a field with no match is skipped. A
// column added twice does no harm, since the second comparison is reached only when the first
// found equality.
std::vector<std::pair<int, bool>> orderKeys(const QStringList& names, const Template& layout)
{
    std::vector<std::pair<int, bool>> keys;
    const auto add = [&](const QString& field, bool descending) {
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).compare(field, Qt::CaseInsensitive) == 0) {
                keys.emplace_back(i, descending);
                return;
            }
    };
    for (const SortField& key : layout.order())
        add(key.field, key.descending);
    add(QStringLiteral("行ID"), false);
    if (keys.empty())
        for (int c = 0; c < names.size(); ++c)
            keys.emplace_back(c, false);
    return keys;
}

std::vector<int> rowOrder(const std::vector<SortColumn>& columns, size_t count)
{
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        for (const SortColumn& column : columns)
            if (const int c = column.compare(size_t(a), size_t(b)); c != 0)
                return c < 0;
        // std::sort is not stable, so the row index settles ties.
        return a < b;
    });
    return order;
}

Rows sortedRows(Rows rows, const Template& layout)
{
    const std::vector<int> order = rowOrder(rows, orderKeys(rows.columns(), layout));
    // The order is a permutation, so ascending means every row is already in place and copying can
    // be skipped.
    if (std::is_sorted(order.begin(), order.end()))
        return rows;
    std::vector<QVariantList> lines;
    lines.reserve(order.size());
    // Each entry names the source row for the next output line: 2, 0, 1 puts row 2 first.
    for (const int r : order)
        lines.push_back(rows.row(r));
    return Rows(rows.columns(), std::move(lines));
}

} // namespace platform::report
