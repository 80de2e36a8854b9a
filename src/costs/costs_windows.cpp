/*
 * Registers one factory per cost window, each building its window from the context it is handed
 * and passing it through app::withProfile. Two factories do more: the cost sheet also receives a
 * callback that opens other windows through the same registry, and the payment report first turns
 * the caller code into a mode.
 */
#include "costs/costs_windows.h"

#include "common/names.h"
#include "costs/budget_comparison_window.h"
#include "costs/cost_sheet_window.h"
#include "costs/payment_report.h"
#include "costs/site_cost_window.h"
#include "dialogs/pickers.h"
#include "ui/window_registry.h"

namespace costs {

namespace {

// The caller code of the supplier-payment command; any other is the wages'.
constexpr int kSupplierPaymentsCode = 2;

} // namespace

void registerCostWindows(app::WindowRegistry& registry)
{
    namespace W = names::window;
    registry.add(W::kCostStatistics, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        // The context is captured by value, so the callback keeps its own copy after the factory
        // returns; mutable lets it put the calling window in as parent. The registry is held by
        // reference and must outlive the callback.
        OpenWindow open = [&registry, context](QWidget& parent, const QString& name) mutable {
            context.parent = &parent;
            registry.open(name, context);
        };
        return app::withProfile(new CostSheetWindow(context.db, context.prompter, context.session, open, context.parent),
                                profile);
    });
    registry.add(W::kBudgetComparison, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new BudgetComparisonWindow(context.db, context.prompter, context.session, context.parent),
                                profile);
    });
    registry.add(W::kSiteCostStatistics, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new SiteCostWindow(context.db, context.prompter, context.session, context.parent),
                                profile);
    });
    registry.add(W::kPaymentRecordReport, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        // Caller code 2 gives Suppliers; 1, 0 or another number gives Wages. The same mode must
        // reach both paymentReport and addModeOptions, or the option shown would contradict the
        // rows read.
        const PaymentMode mode =
            profile.callerCode == kSupplierPaymentsCode ? PaymentMode::Suppliers : PaymentMode::Wages;
        auto pick = dialogs::checkListPicker(context, names::check_list::kPaymentRecordReportSite);
        auto* frame = new common::ReportFrame(paymentReport(mode, [pick](QWidget& window, QComboBox&) { pick(window); }),
                                              context.db, context.prompter, context.session, context.parent);
        // Has to follow the frame's construction, because it inserts its row at the top of the
        // layout the frame already has.
        addModeOptions(*frame, mode);
        return app::withProfile(frame, profile);
    });
}

} // namespace costs
