/*
 * Enters the windows for other expenses and receipts into the registry as factories, so a window
 * is built only when its factory is called. Each factory takes database, prompter, session and
 * parent from the context and passes the new window through app::withProfile. Registers and
 * reviews have their kind fixed at registration, while the subjects window and the detail report
 * choose it from the caller code on opening. The dialogs reach a register only through
 * MoneyWindowLinks, which keeps the window free of them.
 */
#include "finance/money_document_windows.h"

#include "common/names.h"
#include "dialogs/caller_window.h"
#include "dialogs/pickers.h"
#include "dialogs/query_conditions_dialog.h"
#include "finance/money_document_window.h"
#include "finance/money_reports_window.h"
#include "finance/money_review_windows.h"
#include "finance/subject_window.h"
#include "ui/window_registry.h"

namespace finance {

namespace {

// The main window opens the subjects and the detail report with this caller
// code for receipts; any other code means other expenses.
constexpr int kReceiptsCaller = 2;

const MoneyDocumentKind& kindFor(const app::WindowProfile& profile)
{
    return profile.callerCode == kReceiptsCaller ? receiptKind() : otherExpenseKind();
}

// Takes the spec as a function, not a value: it is called once for the name and again for each
// window, so every window gets a fresh spec to move from. The registry is captured by reference
// and must outlive the factories.
void addRegister(app::WindowRegistry& registry, MoneyWindowSpec (*spec)(), int siteCode, int queryCode)
{
    registry.add(spec().name, [&registry, spec, siteCode, queryCode](app::WindowContext& context,
                                                                      const app::WindowProfile& profile) -> QWidget* {
        MoneyWindowLinks links;
        links.pickSite = dialogs::checkListPicker(context, siteCode);
        links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
        // Copies the context, because the query runs on a later click, when the factory's own
        // reference may no longer be valid. The lambda is mutable so that the dialog gets a copy
        // it may change.
        links.query = [context, &registry, queryCode](QWidget& window, const QStringList& subjects,
                                                      const QStringList& handlers) mutable {
            // Lives only for this call, so the dialog must be finished with it when query returns.
            dialogs::WidgetCallerWindow caller(window);
            dialogs::QueryConditionsDialog::query(context, queryCode, caller, registry, subjects, handlers);
        };
        return app::withProfile(new MoneyDocumentWindow(spec(), context.db, context.prompter, context.session,
                                                        std::move(links), context.parent),
                                profile);
    });
}

void addReview(app::WindowRegistry& registry, const QString& name, const MoneyDocumentKind& kind, int step)
{
    // The kind is captured by reference and must stay alive as long as the registry; the name is
    // needed only now, and the step is copied.
    registry.add(name, [&kind, step](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new review::ReviewWindow(moneyDocumentReview(context.db, context.session, kind, step),
                                                         context.db, context.prompter, context.session, context.parent),
                                profile);
    });
}

ReportSitePick reportSitePick(const app::WindowContext& context, int code)
{
    auto picker = dialogs::checkListPicker(context, code);
    // Fits a picker that takes just the window to the report's signature, which also passes the
    // combo box; the box is ignored.
    return [picker](QWidget& window, QComboBox&) { picker(window); };
}

} // namespace

void registerMoneyDocumentWindows(app::WindowRegistry& registry)
{
    namespace W = names::window;
    namespace C = names::check_list;
    namespace Q = names::query_conditions;
    registry.add(W::kSubjects, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new SubjectWindow(context.db, context.prompter, context.session, kindFor(profile), context.parent), profile);
    });
    addRegister(registry, otherExpenseWindowSpec, C::kOtherExpenseSite, Q::kOtherExpenses);
    addRegister(registry, receiptWindowSpec, C::kReceiptSite, Q::kReceipts);
    addReview(registry, W::kOtherExpenseReview1, otherExpenseKind(), 1);
    addReview(registry, W::kOtherExpenseReview2, otherExpenseKind(), 2);
    addReview(registry, W::kReceiptReview1, receiptKind(), 1);
    addReview(registry, W::kReceiptReview2, receiptKind(), 2);
    // One entry serves both kinds: caller code 2 opens it for receipts, another code for other
    // expenses. The site picker uses the same list code in both cases.
    registry.add(W::kOtherExpenseDetailReport, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        const common::ReportDeclaration declared =
            moneyDetailReport(kindFor(profile), reportSitePick(context, C::kOtherExpenseDetailReportSite));
        return app::withProfile(new common::ReportFrame(declared, context.db, context.prompter, context.session,
                                                        context.parent),
                                profile);
    });
    // Exists for other expenses only, so the caller code does not choose a kind here.
    registry.add(W::kOtherExpenseStatisticsReport,
                 [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     const common::ReportDeclaration declared =
                         otherExpenseSummaryReport(reportSitePick(context, C::kOtherExpenseStatisticsReportSite));
                     return app::withProfile(new common::ReportFrame(declared, context.db, context.prompter,
                                                                     context.session, context.parent),
                                             profile);
                 });
}

} // namespace finance
