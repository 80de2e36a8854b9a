/*
 * Files a factory for each contract window in the registry, under the name by which it is opened.
 * When a factory runs, it takes the context of that opening, builds the callbacks the window needs
 * and hands them to the constructor. The callbacks copy the context, because they run later on a
 * user's click, but hold the registry by reference, so the registry must outlive every window
 * opened from it. Where a window distinguishes looking from writing, the profile is turned into a
 * store access for the constructor and is then also applied to the finished window by withProfile.
 */
#include "contracts/contracts_windows.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/outcome.h"
#include "common/read_or.h"
#include "common/store_access.h"
#include "contracts/adjustment_review_window.h"
#include "contracts/adjustment_window.h"
#include "contracts/claim_item_window.h"
#include "contracts/contract_payment_review_window.h"
#include "contracts/contract_payment_store.h"
#include "contracts/contract_payment_window.h"
#include "contracts/contract_review_window.h"
#include "contracts/contract_window.h"
#include "contracts/party_window.h"
#include "contracts/works_settlement_review_window.h"
#include "contracts/works_settlement_window.h"
#include "dialogs/caller_window.h"
#include "dialogs/pick_list_dialog.h"
#include "dialogs/pickers.h"
#include "dialogs/query_conditions_dialog.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/printing.h"
#include "ui/voucher_print.h"
#include "ui/window_registry.h"

namespace contracts {

namespace {

// A register opened as a query (the profile is read-only) writes nothing.
common::StoreAccess storeAccess(const app::WindowProfile& profile)
{
    // The access goes into the window's constructor, so it is settled before withProfile sees the
    // finished window. A profile with readOnly set gives LookOnly, any other gives Write.
    return profile.readOnly ? common::StoreAccess::LookOnly : common::StoreAccess::Write;
}

// Keeps the session, database and prompter but puts the calling window in the parent's place, so a
// dialog opened from a callback sits over the window in use and not over the parent the register
// was opened with. The members are filled by position and must follow the order of WindowContext.
app::WindowContext overWindow(const app::WindowContext& context, QWidget& window)
{
    return {context.session, context.db, context.prompter, &window};
}

// The party lists that write a block of the register hand back the chosen
// party's 编号 (the list's first cell) for the save.
std::function<std::optional<QString>(QWidget&)> partyPicker(const app::WindowContext& context,
                                                            const app::WindowRegistry& registry, int mode)
{
    // The context is copied because the factory's own reference may be gone by the time the user
    // clicks. The mode is copied too, which lets one function serve both parties; the registry
    // stays a reference.
    return [context, &registry, mode](QWidget& window) -> std::optional<QString> {
        app::WindowContext here = overWindow(context, window);
        // The adapter through which the list reaches the fields of the window. It lives on the
        // stack, so it is good only until pick() returns and must not be kept by the dialog.
        dialogs::WidgetCallerWindow caller(window);
        const dialogs::PickListRequest request{mode, QStringLiteral("合同主体选取")};
        if (const auto row = dialogs::PickListDialog::pick(here, request, &caller, &registry))
            return platform::trimmedText(row->cells.value(0));
        // Nothing is returned only when pick() gave no row. A chosen row whose first cell is
        // missing still returns a value, since value(0) falls back to a default, so the receiver
        // can tell an empty code from a closed list.
        return std::nullopt;
    };
}

// Three kinds of picker meet here. The register's own site comes from a check list, the two
// parties need partyPicker because their code must come back to the window, and the query panel
// takes plain list pickers. The site is therefore wired twice, from two different lists.
ContractLinks contractLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    namespace P = names::pick_list;
    ContractLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kContractSite);
    links.pickPartyA = partyPicker(context, registry, P::kContractEmployer);
    links.pickPartyB = partyPicker(context, registry, P::kContractContractor);
    links.queryPickers.project =
        dialogs::pickListValuePicker(context, registry, {P::kProjects, QStringLiteral("工程项目选取")});
    links.queryPickers.site = dialogs::pickListValuePicker(context, registry, {P::kSites, QStringLiteral("工地项目选取")});
    links.queryPickers.party =
        dialogs::pickListValuePicker(context, registry, {P::kContractParties, QStringLiteral("分包商选取")});
    return links;
}

PartyWindowLinks partyLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    PartyWindowLinks links;
    // The callback returns nothing: the dialog is given the window through the caller adapter,
    // which exists only for the length of this call.
    links.query = [context, &registry](QWidget& window) {
        app::WindowContext here = overWindow(context, window);
        dialogs::WidgetCallerWindow caller(window);
        dialogs::QueryConditionsDialog::query(here, names::query_conditions::kContractParties, caller, registry);
    };
    return links;
}

ClaimItemWindowLinks claimItemLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    ClaimItemWindowLinks links;
    // Built like the callback in partyLinks(); only the set of query conditions differs, and it
    // has to be the one that belongs to this window.
    links.query = [context, &registry](QWidget& window) {
        app::WindowContext here = overWindow(context, window);
        dialogs::WidgetCallerWindow caller(window);
        dialogs::QueryConditionsDialog::query(here, names::query_conditions::kClaimItems, caller, registry);
    };
    return links;
}

// The voucher of a stored payment, on the paper chosen last in the window
// until the user chooses another.
ContractPaymentWindowLinks paymentLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    namespace P = names::pick_list;
    ContractPaymentWindowLinks links;
    links.pickSite = dialogs::pickListValuePicker(context, registry, {P::kSites, QStringLiteral("工地项目选取")});
    links.pickParty = dialogs::pickListValuePicker(context, registry, {P::kContractParties, QStringLiteral("合同乙方选取")});
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // The printer is made once, when the links are built for a window, and lives inside the
    // callback, so two open payment windows do not share one. The lambda is not mutable, so
    // print() must be callable on a const printer.
    links.printVoucher = [context, printer = common::VoucherPrinter(context.db, context.prompter)](
                             QWidget& window, const QString& contract, int serial, const common::ReportOutput& output) {
        // Fills the print table and hands its name to the printer. It captures the arguments by
        // reference, so it is valid only while this print call runs. An empty name stands for
        // failure; the user is told here, before the empty name goes back.
        const auto fill = [&] {
            const QString table = fillPaymentVoucherTable(context.db, context.session, contract, serial);
            if (table.isEmpty())
                context.prompter.tell(common::kPrintDataError);
            return table;
        };
        printer.print(window, fill, {QStringLiteral("fbhtfkd"), {}, true, output});
    };
    return links;
}

// The voucher of a stored effective claim, reward or change, on the paper
// the user chooses.
AdjustmentVoucherPrint adjustmentVoucherPrinter(const app::WindowContext& context)
{
    // Follows the payment callback, with one printer per window, but here failure arrives as an
    // exception and the report comes from the window's config instead of a fixed name.
    return [context, printer = common::VoucherPrinter(context.db, context.prompter)](
               QWidget& window, const AdjustmentWindowConfig& config, const QString& contract, int serial,
               const common::ReportOutput& output) {
        // These windows' messages carry no icon.
        const auto fill = [&] {
            // The store is a temporary made inside the try, so an error while constructing it is
            // handled like one while filling. A refusal brings its own text for the user; a
            // database error gets the general print-data message. Exceptions of other types pass
            // through to the caller.
            try {
                return AdjustmentStore(context.db, context.session, adjustmentConfig(config.kind))
                    .fillVoucherTable(contract, serial);
            } catch (const common::Refused& refused) {
                context.prompter.tell(refused.text(), platform::MessageIcon::None);
            } catch (const platform::DbError&) {
                common::tellReadFailure(context.prompter, context.db, common::kPrintDataError, platform::MessageIcon::None);
            }
            // Reached from both catch branches, after the message has been shown, so the printer
            // receives an empty table name, just as in the payment callback.
            return QString();
        };
        printer.print(window, fill, {config.reportBase, {}, true, output});
    };
}

void addAdjustmentWindows(app::WindowRegistry& registry)
{
    // Each config yields two entries, the editing window and its review, so three configs give
    // six. The factories keep the bare pointer, so the objects behind these three functions must
    // live as long as the registry.
    for (const AdjustmentWindowConfig* config : {&claimWindowConfig(), &rewardWindowConfig(), &changeWindowConfig()}) {
        registry.add(config->name, [config, &registry](app::WindowContext& context,
                                                       const app::WindowProfile& profile) -> QWidget* {
            AdjustmentWindowLinks links;
            const auto pick = dialogs::pickListValuePicker(
                context, registry, {names::pick_list::kSites, QStringLiteral("工地项目选取")});
            links.pickSite = pick;
            links.printVoucher = adjustmentVoucherPrinter(context);
            return app::withProfile(new AdjustmentWindow(*config, context.db, context.prompter, context.session,
                                                         std::move(links), storeAccess(profile), context.parent),
                                    profile);
        });
        // Copied out of the config so that the review factory holds a plain value. It takes
        // neither the registry nor the config pointer, because the review needs no pickers.
        const AdjustmentKind kind = config->kind;
        registry.add(adjustmentReviewName(kind), [kind](app::WindowContext& context,
                                                        const app::WindowProfile& profile) -> QWidget* {
            return app::withProfile(new review::ReviewWindow(adjustmentReviewConfig(kind, context.db, context.session),
                                                             context.db, context.prompter, context.session,
                                                             context.parent),
                                    profile);
        });
    }
}

// The same three lists and titles as the query pickers in contractLinks(). The two sets are
// written out separately, so a change to one must be repeated in the other if they are to stay
// alike.
ContractReviewPicks contractReviewPicks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    namespace P = names::pick_list;
    ContractReviewPicks picks;
    picks.project = dialogs::pickListValuePicker(context, registry, {P::kProjects, QStringLiteral("工程项目选取")});
    picks.site = dialogs::pickListValuePicker(context, registry, {P::kSites, QStringLiteral("工地项目选取")});
    picks.party = dialogs::pickListValuePicker(context, registry, {P::kContractParties, QStringLiteral("分包商选取")});
    return picks;
}

void addReview(app::WindowRegistry& registry, const QString& name, int step)
{
    // The step is captured by value because the factory runs long after this function has
    // returned. The pickers are built anew at each opening, from the context of that opening.
    registry.add(name, [step, &registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new review::ReviewWindow(
            contractReviewConfig(step, context.db, context.session, contractReviewPicks(context, registry)), context.db,
            context.prompter, context.session, context.parent);
    });
}

void addPaymentReview(app::WindowRegistry& registry, const QString& name, int step)
{
    // Captures the step alone: this config takes no pickers, so there is no registry to hold.
    registry.add(name, [step](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new review::ReviewWindow(contractPaymentReviewConfig(step, context.db, context.session), context.db,
                                        context.prompter, context.session, context.parent);
    });
}

WorksSettlementReviewPicks settlementReviewPicks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    namespace P = names::pick_list;
    WorksSettlementReviewPicks picks;
    // The page is known only when the user clicks, so the picker is built inside the callback and
    // called at once with the window, and its result is passed on.
    picks.contract = [context, &registry](QWidget& window, int page) {
        // Page 0 uses the first list and every other page the second, so page 1 gives
        // kSettlementReviewSecondContract. A third page would also land there until it gets a case
        // of its own.
        const int mode = page == 0 ? P::kSettlementReviewContract : P::kSettlementReviewSecondContract;
        return dialogs::pickListValuePicker(context, registry, {mode, QStringLiteral("合同编号选取")})(window);
    };
    picks.site = dialogs::pickListValuePicker(context, registry, {P::kSites, QStringLiteral("工地项目选取")});
    picks.party = dialogs::pickListValuePicker(context, registry, {P::kContractParties, QStringLiteral("分包商选取")});
    return picks;
}

void addSettlementReview(app::WindowRegistry& registry, const QString& name, int step)
{
    // The registry is captured here, unlike in the payment review, because settlementReviewPicks()
    // needs it to build its lists.
    registry.add(name, [step, &registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new review::ReviewWindow(
            worksSettlementReviewConfig(step, context.db, context.session, settlementReviewPicks(context, registry)),
            context.db, context.prompter, context.session, context.parent);
    });
}

WorksSettlementLinks settlementLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    namespace P = names::pick_list;
    WorksSettlementLinks links;
    links.pickSite = dialogs::pickListValuePicker(context, registry, {P::kSites, QStringLiteral("工地项目选取")});
    links.pickParty = dialogs::pickListValuePicker(context, registry, {P::kContractParties, QStringLiteral("合同主体选取")});
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // Unlike the voucher callbacks, this one keeps no printer object between calls; what to print
    // comes entirely from the request, and the window is passed along with it.
    links.print = [context](QWidget& window, const common::PrintRequest& request) {
        common::PrintDocumentReport(context.db, context.prompter, request, common::systemHasPrinter, &window);
    };
    return links;
}

} // namespace

void registerContractWindows(app::WindowRegistry& registry)
{
    registry.add(PartyWindow::kName,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     // The trailing arguments do not follow one order across the windows: here and
                     // in ContractRegister the parent precedes the access, while AdjustmentWindow
                     // and WorksSettlementRegister take the access first.
                     return app::withProfile(new PartyWindow(context.db, context.prompter, context.session,
                                                             partyLinks(context, registry), context.parent,
                                                             common::systemHasPrinter, storeAccess(profile)),
                                             profile);
                 });
    registry.add(ContractRegister::kName,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     // The two empty braces stand for dataRoot and shareRoot and equal their
                     // defaults. They are written out only to reach the last parameter; without it
                     // the access would default to Write even under a read-only profile.
                     return app::withProfile(new ContractRegister(context.db, context.prompter, context.session,
                                                                  contractLinks(context, registry), context.parent, {},
                                                                  {}, storeAccess(profile)),
                                             profile);
                 });
    registry.add(ClaimItemWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new ClaimItemWindow(context.db, context.prompter, context.session, claimItemLinks(context, registry),
                                   context.parent);
    });
    registry.add(ContractReceiptPaymentWindow::kName,
                 [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
                     return new ContractReceiptPaymentWindow(context.db, context.prompter, context.session,
                                                             paymentLinks(context, registry), context.parent);
                 });
    addAdjustmentWindows(registry);
    // Name and step form a pair: the name finds the window and the step selects its config.
    // Swapping the numbers would open the other step's review under this name. The same holds for
    // the payment and settlement reviews below.
    addReview(registry, names::window::kContractReview1, 1);
    addReview(registry, names::window::kContractReview2, 2);
    addPaymentReview(registry, names::window::kContractPaymentReview1, 1);
    addPaymentReview(registry, names::window::kContractPaymentReview2, 2);
    registry.add(names::window::kContractSettlements,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     return app::withProfile(new WorksSettlementRegister(context.db, context.prompter, context.session,
                                                                         settlementLinks(context, registry),
                                                                         storeAccess(profile), context.parent),
                                             profile);
                 });
    addSettlementReview(registry, names::window::kContractSettlementReview1, 1);
    addSettlementReview(registry, names::window::kContractSettlementReview2, 2);
    registerContractQueryWindows(registry);
}

} // namespace contracts
