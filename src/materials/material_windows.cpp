#include "materials/material_windows.h"

#include "common/names.h"
#include "ui/window_registry.h"
#include "dialogs/pickers.h"
#include "materials/bulk_issue_reports.h"
#include "materials/bulk_issue_window.h"
#include "materials/bulk_receipt_reports.h"
#include "materials/bulk_receipt_review_window.h"
#include "materials/bulk_receipt_window.h"
#include "materials/bulk_return_reports.h"
#include "materials/bulk_return_window.h"
#include "materials/direct_delivery_reports.h"
#include "materials/direct_delivery_review_window.h"
#include "materials/direct_delivery_window.h"
#include "materials/sundry_receipt_review_window.h"
#include "materials/sundry_receipt_window.h"

namespace materials {

namespace {

QWidget* withProfile(QWidget* window, const app::WindowProfile& profile)
{
    if (!profile.caption.isEmpty())
        window->setWindowTitle(profile.caption);
    for (const QString& name : profile.hiddenButtons)
        if (auto* control = window->findChild<QWidget*>(name))
            control->hide();
    return window;
}

BulkReceiptLinks registerLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    BulkReceiptLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kBulkReceiptSite);
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kBulkSuppliers, QStringLiteral("供应商选取")});
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry)](QWidget& window,
                                                                            common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kBulkReceiptLines;
        request.classes = dialogs::MaterialClasses::Bulk;
        request.lines = &lines;
        pick(window, request);
    };
    links.findReceipts = dialogs::documentFinder(context, registry);
    return links;
}

BulkIssueLinks issueLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    BulkIssueLinks links;
    links.pickSite = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kSites, QStringLiteral("工地项目选取")});
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry)](QWidget& window, common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kBulkIssueLines;
        request.classes = dialogs::MaterialClasses::Bulk;
        request.lines = &lines;
        pick(window, request);
    };
    links.findIssues = dialogs::documentFinder(context, registry);
    return links;
}

SundryReceiptLinks sundryLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    SundryReceiptLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kSundryReceiptSite);
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kSundrySuppliers, QStringLiteral("供应商选取")});
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry)](QWidget& window,
                                                                            common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kSundryReceiptLines;
        request.classes = dialogs::MaterialClasses::Sundry;
        request.lines = &lines;
        pick(window, request);
    };
    links.findReceipts = dialogs::documentFinder(context, registry);
    return links;
}

BulkReturnLinks returnLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    BulkReturnLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kBulkReturnSite);
    links.pickStore = dialogs::checkListPicker(context, names::check_list::kBulkReturnStore);
    links.pickMaterial = [pick = dialogs::materialPicker(context, registry)](QWidget& window, const QString& store) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kBulkReturnEntry;
        request.classes = dialogs::MaterialClasses::Bulk;
        request.onlyStore = store;
        pick(window, request);
    };
    links.findReturns = dialogs::returnSearch(context, names::return_search::kBulkReturns);
    return links;
}

DirectDeliveryLinks directDeliveryLinks(const app::WindowContext& context, const app::WindowRegistry& registry,
                                        bool bulk)
{
    DirectDeliveryLinks links;
    links.pickSite = dialogs::checkListPicker(context, bulk ? names::check_list::kBulkDirectDeliverySite
                                                            : names::check_list::kSundryDirectDeliverySite);
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry,
        dialogs::PickListRequest{bulk ? names::pick_list::kBulkSuppliers : names::pick_list::kSundrySuppliers,
                                 QStringLiteral("供应商选取")});
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry), bulk](QWidget& window,
                                                                                  common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = bulk ? names::batch_picker::kBulkDirectDeliveryLines
                                  : names::batch_picker::kSundryDirectDeliveryLines;
        request.classes = bulk ? dialogs::MaterialClasses::Bulk : dialogs::MaterialClasses::Sundry;
        request.lines = &lines;
        pick(window, request);
    };
    links.findDeliveries = dialogs::documentFinder(context, registry);
    return links;
}

} // namespace

void registerMaterialWindows(app::WindowRegistry& registry)
{
    registry.add(BulkReceiptRegister::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return withProfile(new BulkReceiptRegister(context.db, context.prompter, context.session,
                                                   registerLinks(context, registry), context.parent),
                           profile);
    });
    registry.add(names::window::kBulkReceiptReview, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return withProfile(new review::ReviewWindow(bulkReceiptReview(context.db, context.session), context.db,
                                                    context.prompter, context.session, context.parent),
                           profile);
    });
    registry.add(BulkIssueRegister::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return withProfile(new BulkIssueRegister(context.db, context.prompter, context.session,
                                                 issueLinks(context, registry), context.parent),
                           profile);
    });
    registry.add(SundryReceiptWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return withProfile(new SundryReceiptWindow(context.db, context.prompter, context.session,
                                                   sundryLinks(context, registry), context.parent),
                           profile);
    });
    registry.add(names::window::kSundryReceiptReview, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return withProfile(new review::ReviewWindow(sundryReceiptReview(context.db, context.session), context.db,
                                                    context.prompter, context.session, context.parent),
                           profile);
    });
    registry.add(BulkReturnRegister::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return withProfile(new BulkReturnRegister(context.db, context.prompter, context.session,
                                                  returnLinks(context, registry), context.parent),
                           profile);
    });
    registerBulkReceiptReportWindows(registry);
    for (const DirectDeliveryWindowSpec* spec : {&bulkDirectDeliveryWindow(), &sundryDirectDeliveryWindow()}) {
        registry.add(spec->name, [&registry, spec](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
            const bool bulk = spec == &bulkDirectDeliveryWindow();
            return withProfile(new DirectDeliveryWindow(*spec, context.db, context.prompter, context.session,
                                                        directDeliveryLinks(context, registry, bulk), context.parent),
                               profile);
        });
    }
    for (const DirectDeliveryKind* kind : {&bulkDirectDeliveryKind(), &sundryDirectDeliveryKind()}) {
        const QString name = kind->carriesTrucks ? names::window::kBulkDirectDeliveryReview
                                                 : names::window::kSundryDirectDeliveryReview;
        registry.add(name, [kind](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
            return withProfile(new review::ReviewWindow(directDeliveryReview(*kind, context.db, context.session),
                                                        context.db, context.prompter, context.session, context.parent),
                               profile);
        });
    }
    registerDirectDeliveryReportWindows(registry);
    registerBulkReturnReportWindows(registry);
    registerBulkIssueReportWindows(registry);
}

} // namespace materials
