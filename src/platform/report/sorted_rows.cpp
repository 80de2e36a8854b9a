#include "platform/report/sorted_rows.h"

#include "platform/report/ordering.h"
#include "platform/report/table_rows.h"
#include "platform/db/sql_dialect.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace platform::report {

namespace {

const QString kSequenceColumn = QStringLiteral("报表序");

std::vector<QVariantList> rowsOf(const Rows& rows)
{
    std::vector<QVariantList> lines;
    lines.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        lines.push_back(rows.row(r));
    return lines;
}

// Where the rows of a long table are, in some order: kept in 32 bits while
// every one fits (a temporary table's rowid, a page and place of a small
// one), else in 64.
class Locators {
public:
    void reserve(size_t count) { narrow_.reserve(count); }
    void push(qint64 locator)
    {
        if (wide_.empty() && locator >= 0 && locator <= qint64(std::numeric_limits<quint32>::max())) {
            narrow_.push_back(quint32(locator));
            return;
        }
        if (wide_.empty()) {
            wide_.reserve(narrow_.capacity());
            wide_.assign(narrow_.begin(), narrow_.end());
            narrow_ = std::vector<quint32>();
        }
        wide_.push_back(locator);
    }
    qint64 at(size_t i) const { return wide_.empty() ? qint64(narrow_[i]) : wide_[i]; }
    size_t size() const { return wide_.empty() ? narrow_.size() : wide_.size(); }
    size_t bytes() const { return narrow_.capacity() * sizeof(quint32) + wide_.capacity() * sizeof(qint64); }
    // The locators placed in `order`: the first is the one at order[0].
    void arrange(const std::vector<int>& order)
    {
        const auto arranged = [&order](const auto& from) {
            std::remove_cvref_t<decltype(from)> to;
            to.reserve(order.size());
            for (const int i : order)
                to.push_back(from[size_t(i)]);
            return to;
        };
        if (wide_.empty())
            narrow_ = arranged(narrow_);
        else
            wide_ = arranged(wide_);
    }

private:
    std::vector<quint32> narrow_;
    std::vector<qint64> wide_;
};

// The rows of a long work table sorted here, as readWorkTable sorts: every
// row's locator in the report's order (ties in the order the table gives
// them), the rows read again by their locators a page at a time. The order
// is found on the report's first pass, from the rows as the table gives
// them, or, for a table whose rows' figures would take too much room while
// they wait for it, before: then the rows come in order, a page at a time.
// Holds eight bytes a row (its locator and its place in the table's order),
// and while it sorts four or nine more for each key.
class SortedHereRows : public TableRows {
public:
    SortedHereRows(Db& db, const QString& table, QStringList columns, QStringList orderNames, const Template& layout,
                   int size)
        : TableRows(db, table)
        , db_(db)
        , layout_(layout)
        , columns_(std::move(columns))
        , orderNames_(std::move(orderNames))
        , select_(QStringLiteral("SELECT %1, %2 AS %3 FROM %4")
                      .arg(columns_.join(u','), db.dialect().rowLocator(), kLocatorColumn, table))
        , orderSelect_(QStringLiteral("SELECT %1, %2 AS %3 FROM %4")
                           .arg(orderNames_.join(u','), db.dialect().rowLocator(), kLocatorColumn, table))
        , size_(size)
    {
    }

    // Puts the rows in order before any pass, in one pass over what the
    // order reads; false, holding nothing, where that would take more than
    // `budget` bytes.
    bool orderFirst(qint64 budget)
    {
        if (!orderWithin(budget))
            return false;
        inOrder_ = true;
        return true;
    }

    int size() const override { return size_; }
    const QStringList& columns() const override { return columns_; }

    // In the table's order, read straight through, the report's order found
    // on the way from the keys of the rows as they pass; or, ordered first,
    // in that order a page at a time.
    void visit(const Visit& each, const std::function<void()>& restart) const override
    {
        if (inOrder_) {
            int visited = 0;
            for (int first = 0; first < size_; first += kRowsPerRead)
                for (const QVariantList& values : read(first, kRowsPerRead))
                    each(visited++, values);
            return;
        }
        const int width = int(columns_.size());
        const std::vector<std::pair<int, bool>> keys =
            ordered_ ? std::vector<std::pair<int, bool>>() : keysAmong(columns_, orderNames_, layout_);
        Ordering ordering(keys.size(), size_);
        QVariantList values;
        int visited = 0;
        db_.scan(select_, {}, [&](const QSqlQuery& q) {
            values.clear();
            for (int c = 0; c < width; ++c)
                values << q.value(c);
            if (!ordered_)
                ordering.add(values, keys, q.value(width).toLongLong());
            each(visited++, values);
        });
        if (!ordered_)
            placeInOrder(ordering, keys);
    }

    bool visitsInOrder() const override { return inOrder_; }
    int visitedAt(int position) const override
    {
        ensureOrdered();
        if (inOrder_)
            return position;
        return position >= 0 && size_t(position) < visitedAt_.size() ? visitedAt_[size_t(position)] : -1;
    }

    std::vector<QVariantList> read(int first, int count) const override
    {
        ensureOrdered();
        first = std::max(first, 0);
        count = std::min(count, int(order_.size()) - first);
        if (count <= 0)
            return {};
        std::vector<std::pair<qint64, int>> wanted;
        wanted.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            wanted.emplace_back(order_.at(size_t(first + i)), i);
        return readAtLocators(db_, select_, std::move(wanted), count, liesTogether(first, count),
                              [](const QVariant& locator) { return locator.toLongLong(); });
    }

private:
    // Whether the rows from `first` of the report's order lie within twice
    // `count` rows of the table: known where the table gave its rows in the
    // order of their locators, so that a row's place in the pass is its place
    // among the locators.
    bool liesTogether(int first, int count) const
    {
        if (!passInLocatorOrder_ || size_t(first) + size_t(count) > visitedAt_.size())
            return false;
        const auto page = visitedAt_.begin() + first;
        const auto [low, high] = std::minmax_element(page, page + count);
        return qint64(*high) - *low < 2 * qint64(count);
    }

    // The keys and locators of the rows as they pass, and what they hold.
    class Ordering {
    public:
        Ordering(size_t keys, int size) : builders_(keys), size_(size_t(std::max(size, 0)))
        {
            locators_.reserve(size_);
            for (SortColumnBuilder& builder : builders_)
                builder.reserve(size_);
        }
        // A row's values as a statement or a list gives them.
        template <typename Values>
        void add(const Values& values, const std::vector<std::pair<int, bool>>& keys, qint64 locator)
        {
            for (size_t k = 0; k < keys.size(); ++k)
                builders_[k].add(values.value(keys[k].first));
            inLocatorOrder_ = inLocatorOrder_ && (locators_.size() == 0 || locator > last_);
            last_ = locator;
            locators_.push(locator);
        }
        size_t rows() const { return locators_.size(); }
        // Whether every row came after the one before it by locator.
        bool inLocatorOrder() const { return inLocatorOrder_; }
        // With the order's own four bytes a row.
        qint64 bytes() const
        {
            size_t bytes = locators_.bytes() + size_ * sizeof(int);
            for (const SortColumnBuilder& builder : builders_)
                bytes += builder.bytes();
            return qint64(bytes);
        }
        std::vector<SortColumnBuilder>& builders() { return builders_; }
        Locators& locators() { return locators_; }

    private:
        std::vector<SortColumnBuilder> builders_;
        Locators locators_;
        size_t size_ = 0;
        qint64 last_ = 0;
        bool inLocatorOrder_ = true;
    };

    // Rows asked for before any visit: one pass over what the order reads,
    // or over the groups.
    void ensureOrdered() const
    {
        if (ordered_)
            return;
        orderWithin(std::numeric_limits<qint64>::max());
    }

    // The order from one pass over what it reads; false, holding nothing,
    // where it would take more than `budget` bytes.
    bool orderWithin(qint64 budget) const
    {
        const std::vector<std::pair<int, bool>> keys = orderKeys(orderNames_, layout_);
        Ordering ordering(keys.size(), size_);
        bool over = ordering.bytes() > budget;
        const int at = int(orderNames_.size());
        if (!over)
            db_.scan(orderSelect_, {}, [&](const QSqlQuery& q) {
                // The rest of the table passes unread: only a statement read
                // to its end leaves the connection as it was.
                if (over)
                    return;
                ordering.add(q, keys, q.value(at).toLongLong());
                over = ordering.rows() % 4096 == 0 && ordering.bytes() > budget;
            });
        if (over || ordering.bytes() > budget)
            return false;
        placeInOrder(ordering, keys);
        return true;
    }

    void placeInOrder(Ordering& ordering, const std::vector<std::pair<int, bool>>& keys) const
    {
        std::vector<SortColumn> columns;
        for (size_t k = 0; k < keys.size(); ++k)
            columns.push_back(ordering.builders()[k].finish(keys[k].second));
        ordering.builders().clear();
        std::vector<int> order = rowOrder(columns, ordering.rows());
        columns.clear();
        ordering.locators().arrange(order);
        order_ = std::move(ordering.locators());
        visitedAt_ = std::move(order);
        passInLocatorOrder_ = ordering.inLocatorOrder();
        ordered_ = true;
    }

    Db& db_;
    Template layout_;
    QStringList columns_;
    QStringList orderNames_;   // what the order reads
    QString select_;
    QString orderSelect_;
    int size_ = 0;
    bool inOrder_ = false;   // ordered before any pass
    mutable bool ordered_ = false;
    mutable Locators order_;             // the rows' locators in the report's order
    mutable std::vector<int> visitedAt_;  // the rows as the last pass numbered them, in that order
    mutable bool passInLocatorOrder_ = false;  // that pass gave them in the order of their locators
};

// The rows of a long work table in the report's order as the database
// puts them: a temporary copy of what the report reads, numbered in that
// order, read a range of numbers at a time. Texts are ranked first (their
// distinct values, in pinyin), so the long sort compares numbers only.
// Each pass checks the order against rowOrder's; should they differ on
// some odd value, the rows are sorted here instead.
class DatabaseOrderedRows : public TableRows {
public:
    DatabaseOrderedRows(Db& db, const QString& table, const QStringList& tableColumns, const Template& layout,
                        int size)
        : TableRows(db, table)
        , db_(db)
        , columns_(readColumns(tableColumns, layout))
        , orderNames_(orderColumns(tableColumns, layout))
        , keys_(keysAmong(columns_, orderNames_, layout))
        , copy_(Db::checkedIdentifier(table + QStringLiteral("_rs")))
        , size_(size)
        , sortedHere_(std::make_unique<SortedHereRows>(db, table, columns_, orderNames_, layout, size))
    {
        build(table);
    }

    // The copy goes with the report: a million lines take room on disk.
    ~DatabaseOrderedRows() override
    {
        try {
            db_.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(copy_));
        } catch (const DbError& e) {
            qWarning("report rows: %s", qPrintable(e.logText()));
        }
    }
    DatabaseOrderedRows(const DatabaseOrderedRows&) = delete;
    DatabaseOrderedRows& operator=(const DatabaseOrderedRows&) = delete;

    int size() const override { return size_; }
    const QStringList& columns() const override { return columns_; }

    void visit(const Visit& each, const std::function<void()>& restart) const override
    {
        if (sortHere_) {
            sortedHere_->visit(each, restart);
            return;
        }
        OrderCheck check(keys_);
        int visited = 0;
        for (int first = 0; first < size_; first += kRowsPerRead)
            for (const QVariantList& values : read(first, kRowsPerRead)) {
                if (!check.follows(values)) {
                    qWarning("report rows: the database's order differs from the grids' order; sorting in memory");
                    sortHere_ = true;
                    forgetFirst();
                    restart();
                    sortedHere_->visit(each, restart);
                    return;
                }
                each(visited++, values);
            }
    }

    bool visitsInOrder() const override { return !sortHere_ || sortedHere_->visitsInOrder(); }
    int visitedAt(int position) const override { return sortHere_ ? sortedHere_->visitedAt(position) : position; }

    std::vector<QVariantList> read(int first, int count) const override
    {
        if (sortHere_)
            return sortedHere_->read(first, count);
        return rowsOf(db_.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 > ? AND %3 <= ? ORDER BY %3")
                                    .arg(columns_.join(u','), copy_, kSequenceColumn),
                                {first, qint64(first) + count}));
    }

private:
    // The key table first: each distinct text of the order's columns read
    // once for its kind, number and rank; then the copy, numbered in the
    // order of the keys its rows look up there.
    void build(const QString& table)
    {
        const SqlDialect& dialect = db_.dialect();
        const QString keys = Db::checkedIdentifier(table + QStringLiteral("_rk"));
        const QSqlRecord record =
            db_.exec(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns_.join(u','), table)).record();
        QStringList order;
        QStringList values;
        QStringList joins;
        for (const auto& [at, descending] : keys_) {
            const QString alias = QStringLiteral("k%1").arg(joins.size());
            const SqlDialect::SortKeyPlan plan =
                dialect.sortKeyPlan(QStringLiteral("w.") + columns_.at(at), record.field(at).metaType().id());
            const QString direction = descending ? QStringLiteral(" DESC") : QString();
            for (QString term : {plan.kind, plan.number, plan.rank})
                if (!term.isEmpty())
                    order << term.replace(QStringLiteral("%1"), alias) + direction;
            if (plan.value.isEmpty())
                continue;
            values << QStringLiteral("SELECT DISTINCT %1 AS 值 FROM %2 w").arg(plan.value, table);
            joins << QStringLiteral(" LEFT JOIN %1 %2 ON %2.值 = %3").arg(keys, alias, plan.value);
        }
        order << QStringLiteral("w.") + kLocatorColumn;
        db_.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(copy_));
        db_.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(keys));
        if (!values.isEmpty()) {
            const SqlDialect::SortKeyTerms terms = dialect.sortKeyTerms(QStringLiteral("值"));
            db_.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT 值, 类, 数, CASE WHEN 类 >= 2 THEN DENSE_RANK() OVER "
                                    "(ORDER BY 类, 数, 日, 文 COLLATE pinyin) END AS 名次 FROM (SELECT 值, %2 AS 类, "
                                    "%3 AS 数, %4 AS 日, %5 AS 文 FROM (%6) v WHERE 值 IS NOT NULL) d")
                         .arg(keys, terms.kind, terms.number, terms.date, terms.text,
                              values.join(QStringLiteral(" UNION "))));
            db_.exec(QStringLiteral("CREATE INDEX %1_i ON %1 (值)").arg(keys));
        }
        QStringList selected;
        for (const QString& column : columns_)
            selected << QStringLiteral("w.") + column;
        db_.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT ROW_NUMBER() OVER (ORDER BY %2) AS %3, %4 "
                                "FROM (SELECT %5, %6 AS %7 FROM %8) w%9")
                     .arg(copy_, order.join(u','), kSequenceColumn, selected.join(u','), columns_.join(u','),
                          dialect.rowLocator(), kLocatorColumn, table, joins.join(QString())));
        db_.exec(QStringLiteral("CREATE INDEX %1_i ON %1 (%2)").arg(copy_, kSequenceColumn));
        if (!values.isEmpty())
            db_.exec(QStringLiteral("DROP TABLE %1").arg(keys));
    }

    Db& db_;
    QStringList columns_;
    QStringList orderNames_;
    std::vector<std::pair<int, bool>> keys_;   // the order's keys among columns_
    QString copy_;
    int size_ = 0;
    std::unique_ptr<SortedHereRows> sortedHere_;
    mutable bool sortHere_ = false;
};

} // namespace

std::shared_ptr<const ReportRows> orderedElse(Db& db, const QString& table, const QStringList& columns,
                                              const Template& layout, int size, const LongReportLimits& limits)
{
    auto here = std::make_shared<SortedHereRows>(db, table, readColumns(columns, layout), orderColumns(columns, layout),
                                                 layout, size);
    if (size <= limits.sortedOnThePassUpTo || here->orderFirst(limits.orderedFirstUpTo))
        return here;
    here.reset();
    return std::make_shared<DatabaseOrderedRows>(db, table, columns, layout, size);
}

} // namespace platform::report
