/*
 * Registers the loan and repayment windows under their names, each with a function that builds the
 * window when the registry calls it. The registers get their pickers and the voucher printer as
 * links, the review windows a configuration for their kind and level. The builders run long after
 * registration, so what they capture by reference, the registry and the kinds, has to live as long
 * as they do.
 */
#include "finance/loan_windows.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/read_or.h"
#include "dialogs/pickers.h"
#include "finance/loan_repayment_windows.h"
#include "finance/loan_review_window.h"
#include "finance/loan_store.h"
#include "finance/loan_window.h"
#include "finance/repayment_store.h"
#include "platform/prompter.h"
#include "review/review_window.h"
#include "ui/paper_choice_dialog.h"
#include "ui/printing.h"
#include "ui/voucher_print.h"
#include "ui/window_registry.h"

#include <memory>

namespace finance {

namespace {

// The spec comes as a function, called once here for the name and again for each window opened, so
// every window owns a fresh copy.
void addLoanRegister(app::WindowRegistry& registry, LoanWindowSpec (*spec)(), int siteCode, int searchSiteCode)
{
    registry.add(spec().name, [&registry, spec, siteCode, searchSiteCode](app::WindowContext& context,
                                                                           const app::WindowProfile& profile) -> QWidget* {
        const LoanWindowSpec s = spec();
        LoanWindowLinks links;
        links.pickSite = dialogs::checkListPicker(context, siteCode);
        links.pickSearchSite = dialogs::checkListPicker(context, searchSiteCode);
        links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
        links.printVoucher = loanVoucherPrinter(context, *s.kind, s.voucher);
        return app::withProfile(
            new LoanWindow(s, context.db, context.prompter, context.session, std::move(links), context.parent), profile);
    });
}

void addLoanReview(app::WindowRegistry& registry, const QString& name, const MoneyDocumentKind& kind, int step)
{
    // kind is captured by reference, so only a lasting object may be passed, such as the static
    // one behind loanKind().
    registry.add(name, [&kind, step](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new review::ReviewWindow(loanReview(context.db, context.session, kind, step), context.db,
                                                         context.prompter, context.session, context.parent),
                                profile);
    });
}

} // namespace

LoanVoucherPrint loanVoucherPrinter(const app::WindowContext& context, const MoneyDocumentKind& kind,
                                    const QString& voucher)
{
    // The context is copied, because the printer is used after the window's builder has returned.
    const auto fill = [context, &kind](const QString& number) {
        // An empty table name means the document is gone or not effective. The user is told here,
        // and the empty name is passed on so that the caller can stop.
        const QString table = MoneyDocumentStore(context.db, context.session, kind).fillVoucher(number);
        if (table.isEmpty())
            context.prompter.tell(MoneyDocumentStore::kNotEffective);
        return table;
    };
    // The fill function runs per print request with the number asked for, so a voucher shows the
    // row as stored at that moment.
    return common::voucherPrinter(context.db, context.prompter, fill, voucher);
}

void registerLoanWindows(app::WindowRegistry& registry)
{
    namespace W = names::window;
    namespace C = names::check_list;
    addLoanRegister(registry, loanWindowSpec, C::kLoanSite, C::kLoanSearchSite);
    addLoanRegister(registry, repaymentWindowSpec, C::kRepaymentSite, C::kRepaymentSearchSite);
    addLoanReview(registry, W::kLoanReview1, loanKind(), 1);
    addLoanReview(registry, W::kLoanReview2, loanKind(), 2);
    addLoanReview(registry, W::kRepaymentReview1, repaymentKind(), 1);
    addLoanReview(registry, W::kRepaymentReview2, repaymentKind(), 2);
    registerLoanRepaymentWindows(registry);
}

} // namespace finance
