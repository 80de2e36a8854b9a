#pragma once

#include "ui/report_frame.h"

#include <functional>

class QComboBox;
class QWidget;

namespace costs {

// 付款记录报表: the effective payments of a period, either the wages paid
// to employees (工资表; templates gzmx, or gzmx2 totalled by name) or the
// payments to suppliers (供应商帐目明细; template gysfkmx01). The main
// window's command chooses the mode; it cannot change while the window is
// open.
enum class PaymentMode { Wages, Suppliers };

using SitePick = std::function<void(QWidget& window, QComboBox& box)>;

common::ReportDeclaration paymentReport(PaymentMode mode, const SitePick& pickSite = {});

// The mode's option button (Option1 员工, Option2 供应商) above the
// conditions, checked and fixed; the command hides the other one.
void addModeOptions(common::ReportFrame& frame, PaymentMode mode);

} // namespace costs
