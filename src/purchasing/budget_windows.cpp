/*
 * Tells the window registry how to create the two budget windows and joins each to its dialogs.
 * budgetLinks() and executionLinks() wrap the dialogs as callables, so the windows only see
 * functions to call. The lambdas that need the context keep a copy of it, because they run after
 * the function that made them has returned.
 */
#include "purchasing/budget_windows.h"

#include "admin/file_chooser_dialog.h"
#include "common/names.h"
#include "platform/prompter.h"
#include "dialogs/pickers.h"
#include "masterdata/movement_ledger_window.h"
#include "purchasing/budget_execution_window.h"
#include "purchasing/budget_window.h"
#include "ui/window_registry.h"

namespace purchasing {

namespace {

BudgetLinks budgetLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    BudgetLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kBudgetSite);
    links.findBudgets = dialogs::documentFinder(context, registry);
    // The picker is made once and kept in the lambda, while the request, which points at the lines
    // of the calling window, is made anew at each call.
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry)](QWidget& window, common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kBudgetLines;
        request.lines = &lines;
        pick(window, request);
    };
    links.chooseImportFile = [context](QWidget& window) {
        return admin::FileChooserDialog::chooseImportFile(context.prompter, admin::kImportExplanation, &window);
    };
    return links;
}

BudgetExecutionLinks executionLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    BudgetExecutionLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kBudgetExecutionQuerySite);
    // The picker is built at the call because the site is known only then, and it is run at once
    // with the window. The registry is captured by reference and must outlive this callable.
    links.pickBudget = [context, &registry](QWidget& window, const QString& site) {
        return dialogs::pickListValuePicker(
            context, registry,
            dialogs::PickListRequest{names::pick_list::kApprovedBudgets, QStringLiteral("预算选取"), false, site})(window);
    };
    links.pickMaterial = [context, &registry](QWidget& window, const QString& category, const QString& subclass) {
        dialogs::singleMaterialPicker(context, registry, names::batch_picker::kMaterialNameCondition, category,
                                      subclass)(window);
    };
    links.showLedger = [context](QWidget& window, const QString& category, const QString& name, const QString& spec,
                                 const QString& site) {
        // The ledger lives on the stack and is gone when the lambda returns, so runDialog() has to
        // last until the dialog is closed. The selection is passed in before that, since nothing
        // after runDialog() could still reach the user.
        masterdata::MovementLedgerWindow ledger(context.db, context.prompter, context.session, &window);
        ledger.ViewJg1(category, name, spec, site);
        context.prompter.runDialog(ledger);
    };
    return links;
}

} // namespace

void registerBudgetWindows(app::WindowRegistry& registry)
{
    // Runs when the window is opened, not at registration, so the registry held by reference must
    // still exist then. Each call makes a new window with its own set of links.
    registry.add(names::window::kBudgets, [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new BudgetRegister(context.db, context.prompter, context.session, budgetLinks(context, registry),
                                  context.parent);
    });
    registry.add(names::window::kBudgetExecutionQuery,
                 [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
                     return new BudgetExecutionWindow(context.db, context.prompter, context.session,
                                                      executionLinks(context, registry), context.parent);
                 });
}

} // namespace purchasing
