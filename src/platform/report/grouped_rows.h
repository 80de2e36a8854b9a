#pragma once

#include "platform/report/report_rows.h"

#include <functional>
#include <memory>

namespace platform::report {

// The order found otherwise, for the table of `size` rows.
using OrderElse = std::function<std::shared_ptr<const ReportRows>(int size)>;

// The rows of a long work table that gives them grouped by the order's
// first key, the groups in the report's order and none longer than
// `longestGroup` (a table filled by date for a report by date): one pass
// reads the table straight through, as a plain select of it would, each
// group put in order as it ends. It keeps where its spans begin, and
// nothing a row: a span is a run of whole groups no longer than a read, or
// one group longer than that, known by its place in the report and the
// locators of its first and last rows. Rows of short spans are read as the
// range of their spans' locators, put in order again; those of a long one
// by their locators in its order, found when a page first asks for it and
// kept while the pages after it ask. Where the pass finds the table
// otherwise, the order is found as `orderElse` finds it and the rows come
// again from the first. A table written a part at a time by its order's
// first key is read by that key: its first part laid out and shown first;
// then every row written and counted by its keys in grouped reads (see
// countRuns), its spans found from the counts; or, where its lines are not
// alike enough to count, passed a part at a time, each the rows past the
// key the parts before it ended with, through the table's index on it. Its
// spans are read by their keys. One visit at a time: a second begun before
// the first has ended would take over its pass.
std::shared_ptr<const ReportRows> groupedRows(Db& db, const QString& table, QStringList columns,
                                              const QStringList& orderNames, const Template& layout, int size,
                                              int longestGroup, int partRows, OrderElse orderElse,
                                              std::shared_ptr<TableRest> rest);

} // namespace platform::report
