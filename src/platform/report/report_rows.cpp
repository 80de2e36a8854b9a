#include "platform/report/report_rows.h"

#include "platform/report/grouped_rows.h"
#include "platform/report/ordering.h"
#include "platform/report/sorted_rows.h"
#include "platform/report/table_rows.h"

#include <algorithm>
#include <utility>

namespace platform::report {

namespace {

QStringList workTableColumns(Db& db, const QString& table, const Template& layout)
{
    const QStringList columns = db.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).columns();
    requireFields(columns, layout);
    return columns;
}

// A report's rows shown first from its head (TableRest::heldHead), the
// first rows of its order as the lines were read, and from the rows of the
// table once more are asked for: then the table is written whole and the
// rows read again from the first, as `whole` reads them.
class HeadFirstRows : public ReportRows {
public:
    HeadFirstRows(const Rows& head, std::shared_ptr<TableRest> rest, std::shared_ptr<const ReportRows> whole)
        : rest_(std::move(rest)), whole_(std::move(whole))
    {
        QList<int> from;
        for (const QString& column : whole_->columns())
            from << head.columnIndex(column);
        for (int r = 0; r < head.size(); ++r) {
            QVariantList values;
            for (const int c : from)
                values << (c >= 0 ? head.at(r, c) : QVariant());
            head_.push_back(std::move(values));
        }
    }

    int size() const override { return onWhole_ ? whole_->size() : int(head_.size()); }
    const QStringList& columns() const override { return whole_->columns(); }

    void visit(const Visit& each, const std::function<void()>& restart) const override
    {
        toWhole();
        restartOwed_ = false;
        whole_->visit(each, restart);
    }

    // The head first, as a part of its own; then the whole table's rows
    // from the first.
    bool visitNext(const Visit& each, const std::function<void()>& restart) const override
    {
        if (!onWhole_ && !headVisited_) {
            headVisited_ = restartOwed_ = true;
            for (size_t r = 0; r < head_.size(); ++r)
                each(int(r), head_[r]);
            return true;
        }
        toWhole();
        if (std::exchange(restartOwed_, false))
            restart();
        return whole_->visitNext(each, restart);
    }

    bool visitsInOrder() const override { return !onWhole_ || whole_->visitsInOrder(); }
    int visitedAt(int position) const override { return onWhole_ ? whole_->visitedAt(position) : position; }

    std::vector<QVariantList> read(int first, int count) const override
    {
        if (!onWhole_ && first >= 0 && count >= 0 && size_t(first) + size_t(count) <= head_.size())
            return {head_.begin() + first, head_.begin() + first + count};
        toWhole();
        return whole_->read(first, count);
    }

    void visitInOrder(const Visit& each) const override
    {
        toWhole();
        whole_->visitInOrder(each);
    }

    std::optional<CountedRuns> countRuns(const RunCounting& counting) const override
    {
        toWhole();
        return whole_->countRuns(counting);
    }

    // Once its head is laid out, the rest is counted before it is laid out.
    bool countedFirst() const override { return (onWhole_ || headVisited_) && whole_->countedFirst(); }

    QVariantList first() const override
    {
        if (onWhole_)
            return whole_->first();
        return head_.empty() ? QVariantList() : head_.front();
    }

private:
    void toWhole() const
    {
        if (onWhole_)
            return;
        while (rest_->writeNext()) {
        }
        onWhole_ = true;
        head_ = {};
    }

    std::shared_ptr<TableRest> rest_;
    std::shared_ptr<const ReportRows> whole_;
    mutable std::vector<QVariantList> head_;
    mutable bool onWhole_ = false;
    mutable bool headVisited_ = false;
    // The head was laid out: the whole table's rows come again from the first.
    mutable bool restartOwed_ = false;
};

} // namespace

void requireFields(const QStringList& columns, const Template& layout)
{
    for (const QString& field : layout.fields()) {
        bool found = false;
        for (const QString& column : columns)
            found = found || column.compare(field, Qt::CaseInsensitive) == 0;
        if (!found)
            throw ReportError(QStringLiteral("报表模板 %1 的字段 \"%2\" 在打印数据中不存在").arg(layout.name, field));
    }
}

int ReportRows::columnIndex(const QString& name) const
{
    const QStringList& names = columns();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void HeldRows::visit(const Visit& each, const std::function<void()>&) const
{
    for (int r = 0; r < rows_.size(); ++r)
        each(r, rows_.row(r));
}

std::vector<QVariantList> HeldRows::read(int first, int count) const
{
    std::vector<QVariantList> lines;
    for (int r = std::max(first, 0); r < std::min(first + count, rows_.size()); ++r)
        lines.push_back(rows_.row(r));
    return lines;
}

QVariantList HeldRows::first() const
{
    return rows_.isEmpty() ? QVariantList() : rows_.row(0);
}

void ReportRows::visitInOrder(const Visit& each) const
{
    int visited = 0;
    for (int first = 0; first < size(); first += kHeldReportRows)
        for (const QVariantList& values : read(first, kHeldReportRows))
            each(visited++, values);
}

Rows readWorkTable(Db& db, const QString& workTable, const Template& layout)
{
    const QString table = Db::checkedIdentifier(workTable);
    workTableColumns(db, table, layout);
    // Read in the order the table was filled, then put in the template's
    // order here: pinyin as the grids sort, which a server's ORDER BY would
    // give at the cost of a collation call per comparison.
    return sortedRows(db.query(QStringLiteral("SELECT * FROM %1").arg(table)), layout);
}

std::shared_ptr<const ReportRows> openWorkTable(Db& db, const QString& workTable, const Template& layout,
                                                const LongReportLimits& limits, std::shared_ptr<TableRest> rest)
{
    const QString table = Db::checkedIdentifier(workTable);
    if (rest && rest->whole())
        rest.reset();
    // A table not written yet has the columns of its first part, or head.
    const Rows* heldHead = rest ? rest->heldHead() : nullptr;
    const Rows* held = rest ? (heldHead ? heldHead : rest->heldFirstPart()) : nullptr;
    const QStringList columns = held ? held->columns() : workTableColumns(db, table, layout);
    if (held)
        requireFields(columns, layout);
    // A table still being written is long: its first part holds its first
    // pages, and its rows are counted as its pass reads them.
    if (!rest) {
        Rows head = db.query(QStringLiteral("SELECT * FROM %1 LIMIT %2").arg(table).arg(kHeldReportRows + 1));
        if (head.size() <= kHeldReportRows)
            return std::make_shared<HeldRows>(sortedRows(std::move(head), layout));
    }
    const int size = rest ? 0 : db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    std::shared_ptr<const ReportRows> rows = groupedRows(
        db, table, readColumns(columns, layout), orderColumns(columns, layout), layout, size,
        limits.groupedOnThePassUpTo, limits.passedInPartsOf,
        [&db, table, columns, layout, limits](int rows) { return orderedElse(db, table, columns, layout, rows, limits); },
        rest);
    if (heldHead)
        return std::make_shared<HeadFirstRows>(*heldHead, std::move(rest), std::move(rows));
    return rows;
}

} // namespace platform::report
