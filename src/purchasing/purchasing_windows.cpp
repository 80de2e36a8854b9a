#include "purchasing/purchasing_windows.h"

#include "admin/file_chooser_dialog.h"
#include "common/names.h"
#include "dialogs/pickers.h"
#include "purchasing/plan_query_window.h"
#include "purchasing/purchase_plan_window.h"
#include "ui/window_registry.h"

namespace purchasing {

namespace {

PurchasePlanLinks planLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    PurchasePlanLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kPurchasePlanSite);
    links.findPlans = dialogs::documentFinder(context, registry);
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry)](QWidget& window, const QString& category,
                                                                            common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kPurchasePlanLines;
        request.classes = category == kBulk ? dialogs::MaterialClasses::Bulk : dialogs::MaterialClasses::Sundry;
        request.lines = &lines;
        pick(window, request);
    };
    links.chooseWorkbook = [&prompter = context.prompter](QWidget& window) {
        return admin::FileChooserDialog::chooseImportFile(prompter, admin::kImportExplanation, &window);
    };
    return links;
}

PlanQueryLinks queryLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    PlanQueryLinks links;
    links.findPlans = dialogs::documentFinder(context, registry);
    links.pickMergeSite = dialogs::checkListPicker(context, names::check_list::kPlanMergeSite);
    return links;
}

} // namespace

void registerPurchasingWindows(app::WindowRegistry& registry)
{
    registry.add(PurchasePlanWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new PurchasePlanWindow(context.db, context.prompter, context.session, planLinks(context, registry),
                                      context.parent);
    });
    registry.add(names::window::kPlanExecutionQuery, [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new PlanQueryWindow(context.db, context.prompter, context.session, PlanQueryKind::Execution,
                                   queryLinks(context, registry), context.parent);
    });
    registry.add(names::window::kPlanQuery, [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new PlanQueryWindow(context.db, context.prompter, context.session, PlanQueryKind::Comprehensive,
                                   queryLinks(context, registry), context.parent);
    });
}

} // namespace purchasing
