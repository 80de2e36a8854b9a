#pragma once

#include <QList>
#include <QString>

namespace platform {

// A report's order as its template lays the lines out: its group field,
// then its sort keys (platform::report::reportOrder reads it). The report
// tables write a long table by it.
struct ReportOrderKey {
    QString field;
    bool descending = false;
};
using ReportOrder = QList<ReportOrderKey>;

} // namespace platform
