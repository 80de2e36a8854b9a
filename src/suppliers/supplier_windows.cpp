#include "suppliers/supplier_windows.h"

#include "common/names.h"
#include "dialogs/pickers.h"
#include "ui/printing.h"
#include "ui/window_registry.h"
#include "suppliers/supplier_payment_review_window.h"
#include "suppliers/supplier_payment_window.h"
#include "suppliers/supplier_window.h"
#include "review/review_window.h"
#include "ui/paper_choice_dialog.h"

#include <memory>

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

SupplierPaymentLinks paymentLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    SupplierPaymentLinks links;
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kAllSuppliers, QStringLiteral("供应商选取")});
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kSupplierPaymentSite);
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // links.pickSettlement: the settlement query (结算查询) is not built yet.
    links.printVoucher = [context, paper = std::make_shared<common::PaperChoice>(common::PaperChoice::StandardA4)](
                             QWidget& window, const QString& workTable) {
        *paper = common::ChoosePaper(context.prompter, *paper, &window);
        common::PrintRequest request;
        request.workTable = workTable;
        request.reportFile = common::reportFileFor(QStringLiteral("fkd"), *paper);
        request.formulas.insert(QStringLiteral("JbPerson"), context.session.personName);
        common::PrintDocumentReport(context.db, context.prompter, request, common::systemHasPrinter, &window);
    };
    return links;
}

QWidget* withCaption(QWidget* window, const app::WindowProfile& profile)
{
    if (!profile.caption.isEmpty())
        window->setWindowTitle(profile.caption);
    return window;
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
    registry.add(names::window::kSupplierPayments, [&registry](app::WindowContext& context, const app::WindowProfile& profile) {
        return withCaption(new SupplierPaymentWindow(context.db, context.prompter, context.session,
                                                     paymentLinks(context, registry), context.parent),
                           profile);
    });
    for (int step : {1, 2}) {
        const QString name = step == 1 ? names::window::kSupplierPaymentReview1 : names::window::kSupplierPaymentReview2;
        registry.add(name, [step](app::WindowContext& context, const app::WindowProfile& profile) {
            return withCaption(new review::ReviewWindow(supplierPaymentReview(context.db, context.session, step), context.db,
                                                        context.prompter, context.session, context.parent),
                               profile);
        });
    }
}

} // namespace suppliers
