#include "suppliers/supplier_windows.h"

#include "common/names.h"
#include "dialogs/pickers.h"
#include "ui/printing.h"
#include "ui/window_registry.h"
#include "suppliers/supplier_window.h"

namespace suppliers {

namespace {

SupplierLinks supplierLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    SupplierLinks links;
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kAllSuppliers, QStringLiteral("供应商选取")});
    links.pickPaymentSite = dialogs::checkListPicker(context, names::check_list::kSupplierPaymentSite);
    links.pickSettlementSite = dialogs::checkListPicker(context, names::check_list::kSupplierSettlementSite);
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    links.pickMaterial = [context, &registry](QWidget& window, const QString& category) {
        dialogs::singleMaterialPicker(context, registry, names::batch_picker::kSupplierPrices, category)(window);
    };
    links.print = [context](const QString& workTable, const QString& reportFile) {
        common::PrintRequest request;
        request.workTable = workTable;
        request.reportFile = reportFile;
        common::PrintDocumentReport(context.db, context.prompter, request);
    };
    return links;
}

} // namespace

void registerSupplierWindows(app::WindowRegistry& registry)
{
    registry.add(names::window::kSuppliers, [&registry](app::WindowContext& context, const app::WindowProfile& profile) {
        auto* window = new SupplierWindow(context.db, context.prompter, context.session,
                                          supplierLinks(context, registry), context.parent);
        window->applyProfile(profile);
        return window;
    });
}

} // namespace suppliers
