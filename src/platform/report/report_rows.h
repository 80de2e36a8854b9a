#pragma once

#include "platform/db/db.h"
#include "platform/report/report_template.h"
#include "platform/table_rest.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::report {

// Where a report's rows come from: held whole, or read again from the
// user's work table as the pages ask, in the template's order.

// What a count of a report's rows by runs asks of them (see
// ReportRows::countRuns).
struct RunCounting {
    // The fields of the template's columns, in its order, and those of
    // them summed in its totals.
    QStringList shown;
    QStringList summed;
    // How many characters of a text of the field shown[at] surely lie on
    // one line of its cell; -1 where every text of it is to be asked after.
    std::function<int(int at)> oneLineUpTo;
    // Whether a value of the field shown[at] lays its line out apart from
    // a line of one height: a text that wraps; in a summed field, one that
    // does not read as its number.
    std::function<bool(int at, const QVariant& value)> apart;
};

// Rows that follow one another in the report's order, alike on its first
// keys, each laid out as one line of one height.
struct RowRun {
    QVariantList values;          // as columns() holds a row: the run's keys, NULL elsewhere
    int count = 0;
    std::vector<double> sums;     // of RunCounting::summed, in its order
};

// Runs counted (see ReportRows::countRuns): of every row, or, of a table
// written by names not yet whole, of the rows written so far.
struct CountedRuns {
    std::vector<RowRun> runs;
    bool whole = true;
};

// The rows a report is laid over, in the template's order. A document's
// few are held whole; a long work table holds none of them: the rows of a
// page are read when the page is painted.
class ReportRows {
public:
    virtual ~ReportRows() = default;

    virtual int size() const = 0;
    virtual const QStringList& columns() const = 0;
    // Ignores case: PostgreSQL folds unquoted names to lower case.
    int columnIndex(const QString& name) const;

    using Visit = std::function<void(int visited, const QVariantList& values)>;
    // Every row once, numbered as it comes: in the report's order where
    // visitsInOrder(), else in the order the table gives them. Where the
    // order had to be made again on the way, `restart` is called and the
    // rows come again from the first. Throws DbError.
    virtual void visit(const Visit& each, const std::function<void()>& restart) const = 0;
    // The same visit a part at a time: the first call begins it, each call
    // hands on the rows of the next part, numbered on from the last, and
    // true says more parts are to come. A table still being written has
    // its next part written on the way. Throws DbError.
    virtual bool visitNext(const Visit& each, const std::function<void()>& restart) const
    {
        visit(each, restart);
        return false;
    }
    virtual bool visitsInOrder() const { return true; }
    // The number the last visit gave the row at `position` of the report's order.
    virtual int visitedAt(int position) const { return position; }
    // The rows from `first`, `count` of them, in the report's order. Throws DbError.
    virtual std::vector<QVariantList> read(int first, int count) const = 0;
    // Every row once in the report's order, read a part at a time as they
    // come: what a printout paints. Throws DbError.
    virtual void visitInOrder(const Visit& each) const;
    // The rows counted in runs, in the report's order, by grouped reads of
    // the table, every row of it written first: its page count and totals
    // at the cost of the reads, and no row read. A table written by names
    // (TableRest::partsInServerOrder) has its first part counted first, by
    // itself: its first pages come from those runs, and asked again it is
    // counted whole. Empty where they cannot be counted so (a text outside
    // the order's keys that wraps, too many runs): the report is then laid
    // out a row at a time. Throws DbError.
    virtual std::optional<CountedRuns> countRuns(const RunCounting&) const { return std::nullopt; }
    // Whether the rows are to be counted before their first page is laid
    // out: it could not come before every row is written in any case.
    virtual bool countedFirst() const { return false; }
    // The first row, read once; empty without rows. Throws DbError.
    virtual QVariantList first() const = 0;
    // Whether the table the rows are read from is known gone: a work table
    // lives as long as the server session it was made in, and a server
    // restarted or a link lost and made again leaves none. Asked once a
    // read failed; false where it cannot be asked either.
    virtual bool tableGone() const { return false; }
};

// Rows in memory, in the order given.
class HeldRows : public ReportRows {
public:
    explicit HeldRows(Rows rows) : rows_(std::move(rows)) {}

    int size() const override { return rows_.size(); }
    const QStringList& columns() const override { return rows_.columns(); }
    void visit(const Visit& each, const std::function<void()>& restart) const override;
    std::vector<QVariantList> read(int first, int count) const override;
    void visitInOrder(const Visit& each) const override { visit(each, {}); }
    QVariantList first() const override;

private:
    Rows rows_;
};

// The rows of the user's work table in the template's order: group field,
// sort keys, then 行ID where the table has one. Read through the caller's own
// connection, because the work table is a TEMP table of that connection.
// Throws ReportError when the table lacks a field the template reads.
Rows readWorkTable(Db& db, const QString& workTable, const Template& layout);
inline constexpr int kHeldReportRows = 2000;
// How a long report finds its order. A table that gives its rows grouped
// by the order's first key (a table filled by date for a report by date),
// each group no longer than `groupedOnThePassUpTo` rows, has each group put
// in order on the report's first pass and holds nothing a row: where each
// run of groups no longer than a read begins, a longer group a run of its
// own. The pages of such a group read its order again when they first ask,
// and keep it while they follow one another (twelve bytes a row of that
// group). Another, up to `sortedOnThePassUpTo` rows, is ordered here on that
// pass, as held rows are sorted, each row's figures kept till then (some
// fifty bytes a row); a longer one is put in order here before it, within
// `orderedFirstUpTo` bytes (eight a row and four or nine a key while it
// sorts, eight after: its locator and its place in the table), and then read
// in order a page at a time, a page whose rows lie together in the table as
// one range; longer still, the database orders a temporary numbered copy
// and the report holds nothing a row.
struct LongReportLimits {
    int sortedOnThePassUpTo = 150000;
    qint64 orderedFirstUpTo = 12 * 1024 * 1024;
    // A group is held whole while it is put in order: some kilobyte a row
    // of a report's dozen fields.
    int groupedOnThePassUpTo = 16000;
    // A table read by its order's first key (a table written by parts) is
    // passed a part at a time: this many rows, and the rest of its last
    // key's, held while they are put in order.
    int passedInPartsOf = 3000;
};
// The same rows for a report of any length: up to kHeldReportRows held as
// readWorkTable reads them; more stay in the table (only the fields the
// template reads, read again a page at a time), in the order `limits` says
// how to find. A table with `rest` still to write shows its first pages
// from what is written; the rest is written once the pages after them are
// asked for, and counted (ReportRows::countRuns) or visited a part at a
// time. The table must not change otherwise while the report is shown or
// printed.
std::shared_ptr<const ReportRows> openWorkTable(Db& db, const QString& workTable, const Template& layout,
                                                const LongReportLimits& limits = {},
                                                std::shared_ptr<TableRest> rest = {});


// Throws ReportError when `columns` lack a field the template reads.
void requireFields(const QStringList& columns, const Template& layout);

} // namespace platform::report
