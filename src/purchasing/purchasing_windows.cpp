/*
 * Hands the window registry the factories of the purchasing windows and wires up the dialogs those
 * windows open. Where a window needs dialogs, its factory first calls a links builder, which packs
 * pickers, finders and printing into callable members, and then moves or passes the result into
 * the window's constructor. Links are built inside the factory, so each window gets its own set.
 * The callables run long after their builder has returned, so the lambdas here capture copies, or
 * references to objects that outlast the window. Factories that need the registry hold it by
 * reference, so it must live as long as they can run.
 */
#include "purchasing/purchasing_windows.h"

#include "admin/file_chooser_dialog.h"
#include "common/import_store.h"
#include "common/names.h"
#include "dialogs/pickers.h"
#include "platform/prompter.h"
#include "purchasing/budget_windows.h"
#include "purchasing/plan_query_window.h"
#include "purchasing/plan_review_window.h"
#include "purchasing/purchase_contract_payment_review_window.h"
#include "purchasing/purchase_contract_payment_window.h"
#include "purchasing/purchase_contract_query_window.h"
#include "purchasing/purchase_contract_review_window.h"
#include "purchasing/purchase_contract_settlement_review_window.h"
#include "purchasing/purchase_contract_settlement_window.h"
#include "purchasing/purchase_contract_window.h"
#include "purchasing/purchase_plan_window.h"
#include "review/review_window.h"
#include "suppliers/supplier_windows.h"
#include "ui/import_dialog.h"
#include "ui/line_grid.h"
#include "ui/window_registry.h"

#include <QTableWidget>

namespace purchasing {

namespace {

// 导入 writes each double-clicked line into the first line without a class.
class ContractLinesDestination : public common::ImportDestination {
public:
    ContractLinesDestination(common::LineGrid& grid, common::ImportMode mode) : grid_(grid), mode_(mode) {}

    bool appendLine(const common::ImportLine& line) override
    {
        for (int row = 0; row < grid_.lineCount(); ++row) {
            if (!grid_.text(row, PurchaseContractRegister::kColCategory).isEmpty())
                continue;
            // Only the columns that importCells yields for the mode are written; other cells of
            // the line keep their text. The line counts as taken on the next call only if one of
            // these cells fills the class column.
            for (const common::ImportCell& cell : common::importCells(mode_, line))
                grid_.setText(row, cell.column, cell.text);
            return true;
        }
        // Reached when no line lacks a class, or the grid has no lines at all: nothing was
        // written, and false tells the caller so.
        return false;
    }

private:
    // Borrowed, not owned: the grid must outlive this object, which contractLinks creates for a
    // single run of the import dialog.
    common::LineGrid& grid_;
    common::ImportMode mode_;
};

PurchaseContractLinks contractLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    PurchaseContractLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kPurchaseContractSite);
    links.pickPartyA = dialogs::pickListValuePicker(
        context, registry,
        dialogs::PickListRequest{names::pick_list::kPurchaseContractParty, QStringLiteral("合同主体选取")});
    links.pickPartyB = dialogs::pickListValuePicker(
        context, registry,
        dialogs::PickListRequest{names::pick_list::kPurchaseContractSupplier, QStringLiteral("供应商选取")});
    links.findContracts = dialogs::documentFinder(context, registry);
    // The picker is made once, with the links, and kept in the closure; each call fills a new
    // request. The request holds a bare pointer to the caller's lines, so it must not be kept
    // beyond the call.
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry)](QWidget& window,
                                                                            common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kPurchaseContractLines;
        request.lines = &lines;
        pick(window, request);
    };
    // Captures the database and the prompter themselves, not the context: that is a reference
    // parameter and may be gone by the time the user starts an import.
    links.importLines = [&db = context.db, &prompter = context.prompter](
                            QWidget& window, common::ImportMode mode, const QString& site, common::LineGrid& grid) {
        // Declared before the dialog that writes into it: locals are destroyed in reverse order,
        // so the destination outlasts the dialog.
        ContractLinesDestination destination(grid, mode);
        common::ImportDialog dialog(db, prompter, mode, destination, {}, &window);
        // The site is set before the dialog runs. Both objects are locals, so the run has to be
        // finished with them when runDialog returns.
        dialog.prepare(site);
        prompter.runDialog(dialog);
    };
    return links;
}

PurchaseContractPaymentLinks contractPaymentLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    PurchaseContractPaymentLinks links;
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kAllSuppliers, QStringLiteral("供应商选取")});
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // Narrows the shared settlement picker to what a payment needs: the mode selects the query for
    // contract payments, the caller is passed through, and only the toPay part of the answer is
    // kept. Nothing picked stays nullopt.
    links.pickSettlement = [pick = suppliers::settlementPicker(context, registry)](
                               QWidget& window, const suppliers::PaymentCaller& caller)
        -> std::optional<suppliers::SettlementToPay> {
        if (const std::optional<suppliers::PickedSettlement> picked =
                pick(window, names::settle_query_mode::kContractPayment, caller))
            return picked->toPay;
        return std::nullopt;
    };
    links.printVoucher = suppliers::paymentVoucherPrinter(context);
    return links;
}

QWidget* contractSettlementWindow(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    PurchaseContractSettlementLinks links;
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kAllSuppliers, QStringLiteral("供应商选取")});
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // The same picker as for payments, but in settlement mode, with an empty caller, and keeping
    // the listed row instead of the sum to pay.
    links.querySettlement = [pick = suppliers::settlementPicker(context, registry)](
                                QWidget& window) -> std::optional<suppliers::ListedSettlement> {
        if (const std::optional<suppliers::PickedSettlement> picked =
                pick(window, names::settle_query_mode::kContractSettlement, {}))
            return picked->row;
        return std::nullopt;
    };
    // Copies the whole context, since printing happens after this function has returned and a
    // captured reference to the parameter could dangle by then.
    links.print = [context](const common::PrintRequest& request) {
        common::PrintDocumentReport(context.db, context.prompter, request);
    };
    // The window belongs to context.parent through Qt's parent rule; with a null parent, whoever
    // receives the pointer has to delete it.
    return new PurchaseContractSettlementWindow(context.db, context.prompter, context.session, std::move(links),
                                                context.parent);
}

// The payment and settlement windows go through withProfile, so the profile given to the factory
// reaches them. The other factories written out here leave that parameter unnamed and unused.
void addContractPaymentsAndSettlements(app::WindowRegistry& registry)
{
    namespace W = names::window;
    registry.add(W::kPurchaseContractPayments,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     return app::withProfile(new PurchaseContractPaymentWindow(context.db, context.prompter,
                                                                               context.session,
                                                                               contractPaymentLinks(context, registry),
                                                                               context.parent),
                                             profile);
                 });
    review::registerReviewLevels(registry, W::kPurchaseContractPaymentReview1, W::kPurchaseContractPaymentReview2,
                                 purchaseContractPaymentReview);
    registry.add(W::kPurchaseContractSettlements,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     return app::withProfile(contractSettlementWindow(context, registry), profile);
                 });
    review::registerReviewLevels(registry, W::kPurchaseContractSettlementReview1,
                                 W::kPurchaseContractSettlementReview2, purchaseContractSettlementReview);
}

// The document and step are captured by value because the factory runs later, when these
// parameters no longer exist. One function thus serves both documents and both steps; the
// configuration is built anew for each window.
void addPlanReview(app::WindowRegistry& registry, const QString& name, PlanReviewDocument document, int step)
{
    registry.add(name, [document, step](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new review::ReviewWindow(planReviewConfig(document, step, context.db, context.session), context.db,
                                        context.prompter, context.session, context.parent);
    });
}

void addContractReview(app::WindowRegistry& registry, const QString& name, int step)
{
    registry.add(name, [step](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return newPurchaseContractReview(step, context.db, context.prompter, context.session, context.parent);
    });
}

PurchasePlanLinks planLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    PurchasePlanLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kPurchasePlanSite);
    links.findPlans = dialogs::documentFinder(context, registry);
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry)](QWidget& window, const QString& category,
                                                                            common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kPurchasePlanLines;
        // Only the exact text kBulk selects the bulk classes. Any other category, an empty one
        // included, selects sundry, so a caller that needs a category chosen has to check that
        // before calling.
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

// Only stores factories; the windows written out here are constructed inside the lambdas, when a
// factory is called.
void registerPurchasingWindows(app::WindowRegistry& registry)
{
    registry.add(PurchaseContractRegister::kName,
                 [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
                     return new PurchaseContractRegister(context.db, context.prompter, context.session,
                                                         contractLinks(context, registry), context.parent);
                 });
    registerBudgetWindows(registry);
    addContractPaymentsAndSettlements(registry);
    namespace W = names::window;
    addContractReview(registry, W::kPurchaseContractReview1, 1);
    addContractReview(registry, W::kPurchaseContractReview2, 2);
    // Opens with empty links, and therefore needs neither the registry nor a links builder.
    registry.add(W::kPurchaseContractQuery, [](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new PurchaseContractQueryWindow(context.db, context.prompter, context.session, {}, context.parent);
    });
    // Each review step is a window of its own under its own name. The name and the document and
    // step beside it must agree, for nothing else ties them together.
    addPlanReview(registry, W::kPlanReview1, PlanReviewDocument::Plan, 1);
    addPlanReview(registry, W::kPlanReview2, PlanReviewDocument::Plan, 2);
    addPlanReview(registry, W::kBudgetReview1, PlanReviewDocument::Budget, 1);
    addPlanReview(registry, W::kBudgetReview2, PlanReviewDocument::Budget, 2);
    registry.add(PurchasePlanWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new PurchasePlanWindow(context.db, context.prompter, context.session, planLinks(context, registry),
                                      context.parent);
    });
    registry.add(names::window::kPlanExecutionQuery, [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new PlanQueryWindow(context.db, context.prompter, context.session, PlanQueryKind::Execution,
                                   queryLinks(context, registry), context.parent);
    });
    // Shares its class and links with the execution query above; the kind passed to the
    // constructor is what tells the two apart.
    registry.add(names::window::kPlanQuery, [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new PlanQueryWindow(context.db, context.prompter, context.session, PlanQueryKind::Comprehensive,
                                   queryLinks(context, registry), context.parent);
    });
}

} // namespace purchasing
