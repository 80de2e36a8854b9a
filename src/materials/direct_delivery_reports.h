#pragma once

#include "materials/bulk_receipt_reports.h"

#include <QString>

namespace app {
class WindowRegistry;
}

namespace materials {

// The printouts of the direct deliveries: their vouchers (the stored
// delivery, printed through PrintReceiptVoucher) and, per kind, the detail
// and statistics reports over its effective lines.

const ReceiptVoucher& bulkDirectDeliveryVoucher();
const ReceiptVoucher& sundryDirectDeliveryVoucher();

enum class DirectReportKind { Detail, Statistics };
enum class DirectDeliveryClass { Bulk, Sundry };

// The report window's declaration: its boxes, options, source and layouts.
// Pickers are added by the registration.
common::ReportDeclaration directDeliveryReport(DirectDeliveryClass kind, DirectReportKind report);

// Registers the four report windows by their names.
void registerDirectDeliveryReportWindows(app::WindowRegistry& registry);

} // namespace materials
