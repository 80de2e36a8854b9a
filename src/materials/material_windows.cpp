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
#include "materials/sundry_issue_window.h"
#include "materials/sundry_receipt_review_window.h"
#include "materials/sundry_receipt_window.h"
#include "materials/sundry_return_reports.h"
#include "materials/sundry_return_window.h"
#include "materials/sundry_movement_report_window.h"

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

// The bulk and sundry issue registers differ only in their batch picker's
// code and class.
IssueLinks issueLinks(const app::WindowContext& context, const app::WindowRegistry& registry, int pickerCode,
                      dialogs::MaterialClasses classes)
{
    IssueLinks links;
    links.pickSite = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kSites, QStringLiteral("工地项目选取")});
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry), pickerCode,
                           classes](QWidget& window, common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = pickerCode;
        request.classes = classes;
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

ReturnLinks sundryReturnLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    ReturnLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kSundryReturnSite);
    links.pickStore = dialogs::checkListPicker(context, names::check_list::kSundryReturnStore);
    links.pickMaterial = [pick = dialogs::materialPicker(context, registry)](QWidget& window, const QString& store) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kSundryReturnEntry;
        request.classes = dialogs::MaterialClasses::Sundry;
        request.onlyStore = store;
        pick(window, request);
    };
    links.findReturns = dialogs::returnSearch(context, names::return_search::kSundryReturns);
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
                                                 issueLinks(context, registry, names::batch_picker::kBulkIssueLines,
                                                            dialogs::MaterialClasses::Bulk),
                                                 context.parent),
                           profile);
    });
    registry.add(SundryIssueRegister::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return withProfile(new SundryIssueRegister(context.db, context.prompter, context.session,
                                                   issueLinks(context, registry, names::batch_picker::kSundryIssueLines,
                                                              dialogs::MaterialClasses::Sundry),
                                                   context.parent),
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
    registry.add(SundryReturnRegister::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return withProfile(new SundryReturnRegister(context.db, context.prompter, context.session,
                                                    sundryReturnLinks(context, registry), context.parent),
                           profile);
    });
    registerBulkReceiptReportWindows(registry);
    registerBulkReturnReportWindows(registry);
    registerSundryReturnReportWindows(registry);
    registerBulkIssueReportWindows(registry);
    registerSundryMovementReportWindows(registry);
}

} // namespace materials
