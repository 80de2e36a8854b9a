#include "masterdata/site_windows.h"

#include "common/names.h"
#include "ui/window_registry.h"
#include "common/session.h"
#include "masterdata/site_completion_window.h"
#include "masterdata/sites_window.h"
#include "platform/prompter.h"

namespace masterdata {

namespace {

// Both windows change what every user may choose from: they need the site
// settings function, whichever command opens them.
constexpr int kSiteSettingsFunction = 1;

bool maySetSites(app::WindowContext& context)
{
    if (context.session.hasFunction(kSiteSettingsFunction) || context.session.isSuperuser())
        return true;
    context.prompter.tell(app::WindowRegistry::kNotPermitted, platform::MessageIcon::Warning);
    return false;
}

} // namespace

void registerSiteWindows(app::WindowRegistry& registry)
{
    registry.add(names::window::kSites, [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        if (!maySetSites(context))
            return nullptr;
        auto* window = new SitesWindow(context.db, context.prompter, context.session, {}, context.parent);
        // The review levels open over this window, through the registry.
        app::WindowContext inner{context.session, context.db, context.prompter, window};
        window->setWindowOpener([&registry, inner](const QString& name) mutable { registry.open(name, inner); });
        return window;
    });
    registry.add(names::window::kSiteCompletion,
                 [](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
                     if (!maySetSites(context))
                         return nullptr;
                     return new SiteCompletionWindow(context.db, context.prompter, context.session, context.parent);
                 });
}

} // namespace masterdata
