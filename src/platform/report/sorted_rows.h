#pragma once

#include "platform/report/report_rows.h"

#include <memory>

namespace platform::report {

// A long table's rows put in the report's order here (on the report's
// first pass, or before it within a budget) or, longer still, by the
// database in a numbered copy.

// The order of a long table that does not give its rows grouped, as
// `limits` says how to find it.
std::shared_ptr<const ReportRows> orderedElse(Db& db, const QString& table, const QStringList& columns,
                                              const Template& layout, int size, const LongReportLimits& limits);

} // namespace platform::report
