/*
 * Registers a factory for each cash, bank and report window under its name, so the registry can
 * build a window on request. A factory gathers the callbacks its window needs from the dialogs and
 * from printing, then constructs the window with the services of the context. Factories that open
 * account pickers hold the registry by reference, so it has to outlive them.
 */
#include "finance/finance_windows.h"

#include "admin/operation_password.h"
#include "admin/operation_password_dialog.h"
#include "common/names.h"
#include "dialogs/pickers.h"
#include "finance/bank_window.h"
#include "finance/cash_window.h"
#include "finance/journal_reports_window.h"
#include "finance/loan_windows.h"
#include "finance/money_document_windows.h"
#include "ui/printing.h"
#include "ui/window_registry.h"

namespace finance {

namespace {

// Takes a copy of the context into the callback, because printing happens after the factory that
// received the context has returned.
JournalPrint journalPrint(const app::WindowContext& context)
{
    return [context](const QString& workTable, const QString& reportFile, const platform::report::Formulas& formulas) {
        common::PrintRequest request;
        request.workTable = workTable;
        request.reportFile = reportFile;
        request.formulas = formulas;
        common::PrintDocumentReport(context.db, context.prompter, request);
    };
}

// The reports differ only in their declaration function and site list, so one factory serves them.
// A `siteCode` of 0 means no site picker: the deposit report passes 0 and its `pickSite` stays
// empty, while the two journal reports pass their own code. The window profile is not used here.
void addReport(app::WindowRegistry& registry, const QString& name,
               common::ReportDeclaration (*declare)(const JournalReportLinks&), int siteCode)
{
    registry.add(name, [&registry, declare, siteCode](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        JournalReportLinks links;
        if (siteCode)
            links.pickSite = dialogs::checkListPicker(context, siteCode);
        links.pickAccount = dialogs::bankAccountPicker(context, registry);
        return new common::ReportFrame(declare(links), context.db, context.prompter, context.session, context.parent);
    });
}

} // namespace

void registerFinanceWindows(app::WindowRegistry& registry)
{
    namespace C = names::check_list;
    registry.add(names::window::kCash, [](app::WindowContext& context, const app::WindowProfile& profile) {
        CashLinks links;
        links.pickOpeningSite = dialogs::checkListPicker(context, C::kCashOpeningBalanceSite);
        links.pickJournalSite = dialogs::checkListPicker(context, C::kCashJournalSite);
        // Hands back the password text rather than a yes or no, because the store's removal takes
        // the password as an argument.
        links.deletionPassword = [context](QWidget& window) {
            return admin::askOperationPasswordText(context.db, context.prompter, admin::guarded::kDeleteCashOpening,
                                                   &window);
        };
        links.print = journalPrint(context);
        auto* window = new CashWindow(context.db, context.prompter, context.session, std::move(links), context.parent);
        // Applied after construction, so a caption in the profile replaces the title the
        // constructor set.
        window->applyProfile(profile);
        return window;
    });
    registry.add(names::window::kBankAccounts, [&registry](app::WindowContext& context, const app::WindowProfile& profile) {
        BankLinks links;
        links.pickAccount = dialogs::bankAccountPicker(context, registry);
        links.pickSite = dialogs::checkListPicker(context, C::kBankAccountSite);
        links.print = journalPrint(context);
        auto* window = new BankWindow(context.db, context.prompter, context.session, std::move(links), context.parent);
        window->applyProfile(profile);
        return window;
    });
    addReport(registry, names::window::kBankDepositReport, depositReport, 0);
    addReport(registry, names::window::kCashJournalReport, cashJournalReport, C::kCashJournalReportSite);
    addReport(registry, names::window::kBankJournalReport, bankJournalReport, C::kBankJournalReportSite);
    registerMoneyDocumentWindows(registry);
    registerLoanWindows(registry);
}

} // namespace finance
