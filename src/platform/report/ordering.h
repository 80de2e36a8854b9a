#pragma once

#include "platform/db/collation.h"
#include "platform/db/db.h"
#include "platform/report/cell_texts.h"
#include "platform/report/report_template.h"

#include <QCollator>
#include <QHash>
#include <QPair>
#include <utility>
#include <vector>

namespace platform::report {

// The order of a report's rows as the grids sort them (platform::SortKey:
// texts in pinyin, ties by code point), the same on both backends whatever
// collation the server has: the keys a template orders by, the ranks rows
// are sorted by, and the comparison of one row's keys with another's.

// One column's sort keys for every row, each value replaced by its rank
// among the column's distinct values (texts in pinyin order, ties by code
// point): rows then compare by numbers only, and the collator runs once per
// distinct text rather than once per comparison. A column of few distinct
// values keeps its ranks alone, four bytes a row; one of many (行ID, an
// amount) keeps each value's kind and number, nine.
class SortColumn {
public:
    SortColumn() = default;
    SortColumn(std::vector<quint32> ranks, bool descending) : ranks_(std::move(ranks)), descending_(descending) {}
    SortColumn(std::vector<quint8> kinds, std::vector<double> values, bool descending)
        : kinds_(std::move(kinds)), values_(std::move(values)), descending_(descending)
    {
    }

    // Below zero when row a comes first in the report's order.
    int compare(size_t a, size_t b) const
    {
        int order = 0;
        if (kinds_.empty()) {
            order = ranks_[a] < ranks_[b] ? -1 : (ranks_[b] < ranks_[a] ? 1 : 0);
        } else if (kinds_[a] != kinds_[b]) {
            order = kinds_[a] < kinds_[b] ? -1 : 1;
        } else {
            order = values_[a] < values_[b] ? -1 : (values_[b] < values_[a] ? 1 : 0);
        }
        return descending_ ? -order : order;
    }

private:
    std::vector<quint32> ranks_;
    std::vector<quint8> kinds_;   // platform::SortKind
    std::vector<double> values_;  // the number, the seconds, or the text's rank
    bool descending_ = false;
};

// One column's sort keys built a row at a time, in row order. Every value
// is keyed once per distinct value (a long report repeats its names and
// dates), and no text is kept but the distinct ones. Past kMostDistinct
// distinct values the column keeps numbers as they come, texts still by
// their distinct entry.
class SortColumnBuilder {
public:
    void reserve(size_t rows)
    {
        if (!raw_) {
            codes_.reserve(rows);
            return;
        }
        kinds_.reserve(rows);
        values_.reserve(rows);
    }

    void add(const QVariant& value)
    {
        const QString* text = textIn(value);
        const platform::SortKey key = text ? platform::SortKey{} : platform::sortKeyOf(value);
        const bool textual = text || key.kind == platform::SortKind::Text;
        if (raw_ && !textual) {
            kinds_.push_back(quint8(key.kind));
            values_.push_back(key.value);
            return;
        }
        const quint32 entry = textual ? textEntry(text ? *text : key.text) : valueEntry(key);
        if (raw_) {
            kinds_.push_back(kEntry);
            values_.push_back(entry);
            return;
        }
        codes_.push_back(entry);
        if (distinct_.size() > kMostDistinct)
            becomeRaw();
    }

    // What the column holds so far, in bytes.
    size_t bytes() const
    {
        return codes_.capacity() * sizeof(quint32) + kinds_.capacity() + values_.capacity() * sizeof(double)
               + distinct_.size() * kBytesPerDistinct;
    }

    SortColumn finish(bool descending);

private:
    // A value kept as its place among distinct_, its key found at finish.
    static constexpr quint8 kEntry = 0xff;
    static constexpr size_t kMostDistinct = 65536;
    // A distinct value with its text and its place in the lookups.
    static constexpr size_t kBytesPerDistinct = 96;

    quint32 textEntry(const QString& shown)
    {
        // Neighbours often hold the same text (the table was filled in some
        // order): compared before it is looked up.
        if (lastText_ < 0 || shown != lastShown_) {
            auto known = textEntries_.constFind(shown);
            if (known == textEntries_.cend()) {
                known = textEntries_.insert(shown, quint32(distinct_.size()));
                distinct_.push_back(platform::sortKeyOf(shown));
            }
            lastText_ = qint64(*known);
            lastShown_ = shown;
        }
        return quint32(lastText_);
    }

    quint32 valueEntry(const platform::SortKey& key)
    {
        const QPair<int, double> value(int(key.kind), key.value == 0 ? 0.0 : key.value);
        auto known = valueEntries_.constFind(value);
        if (known == valueEntries_.cend()) {
            known = valueEntries_.insert(value, quint32(distinct_.size()));
            distinct_.push_back(key);
        }
        return *known;
    }

    // Many distinct values: numbers from here on are kept as they are.
    void becomeRaw()
    {
        raw_ = true;
        kinds_.assign(codes_.size(), kEntry);
        kinds_.reserve(codes_.capacity());
        values_.reserve(codes_.capacity());
        for (const quint32 code : codes_)
            values_.push_back(code);
        codes_ = std::vector<quint32>();
        valueEntries_.clear();
    }

    bool raw_ = false;
    std::vector<quint32> codes_;
    std::vector<quint8> kinds_;
    std::vector<double> values_;
    std::vector<platform::SortKey> distinct_;
    QHash<QString, quint32> textEntries_;
    QHash<QPair<int, double>, quint32> valueEntries_;
    QString lastShown_;
    qint64 lastText_ = -1;
};

// The keys of the template's order among `names`, each with whether it
// descends: its group field, its sort keys, then 行ID where there is one;
// without any of them every column in turn.
std::vector<std::pair<int, bool>> orderKeys(const QStringList& names, const Template& layout);

// The order of the rows by their keys, as the grids sort (see
// platform::SortKey), in memory: the same order on both backends, whatever
// collation the server has. Rows equal on every key keep the order they
// came in.
std::vector<int> rowOrder(const std::vector<SortColumn>& columns, size_t count);

// The rows in the template's order.
Rows sortedRows(Rows rows, const Template& layout);

// A report's order keys as the grids compare them, a row at a time, as
// rowOrder compares them (texts in pinyin, ties by code point), each
// descending key turned.
class GridKeys {
public:
    explicit GridKeys(std::vector<std::pair<int, bool>> keys)
        : keys_(std::move(keys)), collator_(platform::pinyinCollator()), known_(keys_.size()), last_(keys_.size())
    {
    }

    size_t size() const { return keys_.size(); }
    // The keys of a row's values, into `keys`.
    void keysOf(const QVariantList& values, std::vector<platform::SortKey>& keys)
    {
        keys.resize(keys_.size());
        for (size_t k = 0; k < keys_.size(); ++k) {
            const int at = keys_[k].first;
            keys[k] = keyOf(k, at < values.size() ? values.at(at) : QVariant());
        }
    }
    // Below zero when keys a come first in the report's order, from key `from` on.
    int compare(const std::vector<platform::SortKey>& a, const std::vector<platform::SortKey>& b, size_t from) const
    {
        for (size_t k = from; k < keys_.size(); ++k)
            if (const int order = compareAt(k, a[k], b[k]); order != 0)
                return order;
        return 0;
    }
    // The same for key `k` alone.
    int compareAt(size_t k, const platform::SortKey& a, const platform::SortKey& b) const
    {
        const int order = compareKey(a, b);
        return keys_[k].second ? -order : order;
    }

private:
    // Keyed once per distinct value while they are few: a long report
    // repeats its names and dates.
    const platform::SortKey& keyOf(size_t k, const QVariant& value)
    {
        const QString* text = textIn(value);
        if (!text) {
            scratch_ = platform::sortKeyOf(value);
            return scratch_;
        }
        // Neighbours often hold the same text (a day's rows): compared
        // before it is looked up.
        LastText& last = last_[k];
        if (last.known && *text == last.text)
            return last.key;
        QHash<QString, platform::SortKey>& known = known_[k];
        auto found = known.constFind(*text);
        if (found == known.cend()) {
            if (known.size() >= 4096)
                known.clear();
            found = known.insert(*text, platform::sortKeyOf(*text));
        }
        last = {*text, *found, true};
        return last.key;
    }

    int compareKey(const platform::SortKey& a, const platform::SortKey& b) const
    {
        return platform::compareSortKeys(a, b, collator_);
    }

    std::vector<std::pair<int, bool>> keys_;
    QCollator collator_;
    std::vector<QHash<QString, platform::SortKey>> known_;
    struct LastText {
        QString text;
        platform::SortKey key;
        bool known = false;
    };
    std::vector<LastText> last_;
    platform::SortKey scratch_;
};

// Whether rows come in the order rowOrder gives: each row's keys against
// the last row's, compared as rowOrder compares them. Rows equal on every
// key may come in any order among themselves: both orders put them in the
// table's.
class OrderCheck {
public:
    explicit OrderCheck(std::vector<std::pair<int, bool>> keys) : keys_(std::move(keys)) {}

    // False when the row belongs before the one checked last.
    bool follows(const QVariantList& values)
    {
        keys_.keysOf(values, current_);
        if (!first_ && keys_.compare(last_, current_, 0) > 0)
            return false;
        std::swap(last_, current_);
        first_ = false;
        return true;
    }

private:
    GridKeys keys_;
    std::vector<platform::SortKey> last_, current_;
    bool first_ = true;
};

} // namespace platform::report
