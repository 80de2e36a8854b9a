#pragma once

#include "masterdata/usage_chart.h"

#include <QString>

class QWidget;

// What the chart module (quarrow_usage_chart) offers, looked up by name when
// it is loaded: a new chart view with its title, and the drawing of a usage
// table into it.
extern "C" {
using QuarrowUsageChartCreate = QWidget* (*)(const QString* title, QWidget* parent);
using QuarrowUsageChartDraw = void (*)(QWidget* view, const masterdata::UsageTable* table);
}

namespace masterdata {
inline const char* const kUsageChartCreate = "quarrow_usage_chart_create";
inline const char* const kUsageChartDraw = "quarrow_usage_chart_draw";
} // namespace masterdata
