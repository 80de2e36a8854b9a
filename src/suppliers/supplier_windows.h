#pragma once

#include "suppliers/payment_window.h"
#include "suppliers/settlement_query_window.h"

#include <functional>
#include <optional>

class QWidget;

namespace app {
class WindowRegistry;
struct WindowContext;
}

namespace suppliers {

// 供应商管理, FrmGysJS, 结算查询, the settlement detail report and the two
// settlement reviews in the registry (purchase contracts' payments and
// settlements are purchasing's).
void registerSupplierWindows(app::WindowRegistry& registry);

// 结算查询 as a modal pick over the window that asks, in a mode of
// names::settle_query_mode: the settlement picked, nothing when closed. A
// payment window passes its supplier (and contract) as it shows them.
using SettlementPicker =
    std::function<std::optional<PickedSettlement>(QWidget& window, int mode, const PaymentCaller& caller)>;
SettlementPicker settlementPicker(const app::WindowContext& context, const app::WindowRegistry& registry);

// The payment voucher of every supplier payment window (purchase contracts'
// too), on the paper chosen last in the window until the user chooses another.
VoucherPrint paymentVoucherPrinter(const app::WindowContext& context);

} // namespace suppliers
