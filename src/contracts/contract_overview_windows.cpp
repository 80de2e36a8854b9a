/*
 * Registers the factories behind three contract windows: the contract query, the counterpart
 * accounts and the contract reports. A factory builds its window from the context it is given and
 * hands over the links the window calls back through. For the query window overviewLinks prepares
 * these links first, tying the pick buttons to pick lists and a tab's print to a filled work table
 * and its report file. The reports factory tests a right before it builds, and may return no
 * window.
 */
#include "contracts/contracts_windows.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/read_or.h"
#include "common/session.h"
#include "contracts/contract_detail_prints.h"
#include "contracts/contract_overview_window.h"
#include "contracts/contract_reports_window.h"
#include "contracts/counterpart_window.h"
#include "dialogs/pickers.h"
#include "platform/prompter.h"
#include "ui/printing.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"

namespace contracts {

namespace {

namespace P = names::pick_list;

// The print closure copies the context, because it is called after this function has returned and
// a captured reference could dangle by then.
ContractOverviewLinks overviewLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    ContractOverviewLinks links;
    links.pickProject = dialogs::pickListValuePicker(context, registry, {P::kProjects, QStringLiteral("工程项目选取")});
    links.pickSite = dialogs::pickListValuePicker(context, registry, {P::kSites, QStringLiteral("工地项目选取")});
    links.pickParty = dialogs::pickListValuePicker(context, registry, {P::kContractParties, QStringLiteral("分包商选取")});
    // 打印查看明细 of the tabs 索赔, 变更增项, 变更减项, 奖励, 付款: the lists
    // the settlement prints too.
    links.printTab = [context](QWidget& window, int tab, const QString& contract, const common::ReportOutput& output) {
        // Listed in the order of the tabs, so tab 2 reads index 1, Increases. A tab moved in the
        // window has to be moved here too.
        static const ContractDetail details[] = {ContractDetail::Claims, ContractDetail::Increases,
                                                 ContractDetail::Decreases, ContractDetail::Rewards,
                                                 ContractDetail::Payments};
        // The bound keeps the index inside the array: a tab of 0 reads as 1 and a tab of 9 as 5.
        const ContractDetail detail = details[qBound(1, tab, 5) - 1];
        common::PrintRequest request;
        // The work table is filled before any printing starts; if that read fails, the user is
        // told and the print is dropped.
        if (!common::tryDb([&] { request.workTable = fillContractDetailTable(context.db, context.session, detail, contract); })) {
            common::tellReadFailure(context.prompter, context.db, common::kPrintDataError);
            return;
        }
        request.reportFile = contractDetailReport(detail);
        request.output = output;
        common::PrintDocumentReport(context.db, context.prompter, request, common::systemHasPrinter, &window);
    };
    return links;
}

} // namespace

void registerContractQueryWindows(app::WindowRegistry& registry)
{
    registry.add(names::window::kContractQuery,
                 [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
                     return new ContractOverviewWindow(context.db, context.prompter, context.session,
                                                       overviewLinks(context, registry), {}, context.parent);
                 });
    registry.add(names::window::kCounterpartAccounts, [](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        CounterpartWindowLinks links;
        links.pickSite = dialogs::checkListPicker(context, names::check_list::kCounterpartAccountSite);
        return new CounterpartWindow(context.db, context.prompter, context.session, links, context.parent);
    });
    registry.add(names::window::kContractReports,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     // The caller code in the profile chooses the report, and the chosen kind
                     // names the function right to test.
                     const ContractReportKind& kind = contractReportKind(profile.callerCode);
                     // Without the right the user gets the message and the factory returns null,
                     // so no frame is built.
                     if (!context.session.hasFunction(kind.function)) {
                         context.prompter.tell(app::WindowRegistry::kNotPermitted);
                         return nullptr;
                     }
                     const auto pickSite =
                         dialogs::pickListValuePicker(context, registry, {P::kSites, QStringLiteral("工地项目选取")});
                     return app::withProfile(new common::ReportFrame(contractReport(kind.kind, pickSite), context.db,
                                                                     context.prompter, context.session, context.parent),
                                             profile);
                 });
}

} // namespace contracts
