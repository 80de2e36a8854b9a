#include "contracts/contracts_windows.h"

#include "common/names.h"
#include "common/session.h"
#include "contracts/contract_overview_window.h"
#include "contracts/contract_reports_window.h"
#include "contracts/counterpart_window.h"
#include "dialogs/pickers.h"
#include "platform/prompter.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"

namespace contracts {

namespace {

namespace P = names::pick_list;

ContractOverviewLinks overviewLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    ContractOverviewLinks links;
    links.pickProject = dialogs::pickListValuePicker(context, registry, {P::kProjects, QStringLiteral("工程项目选取")});
    links.pickSite = dialogs::pickListValuePicker(context, registry, {P::kSites, QStringLiteral("工地项目选取")});
    links.pickParty = dialogs::pickListValuePicker(context, registry, {P::kContractParties, QStringLiteral("分包商选取")});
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
                     const ContractReportKind& kind = contractReportKind(profile.callerCode);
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
