#include "review/review_windows.h"

#include "ui/window_registry.h"
#include "review/review_centre_window.h"
#include "review/review_levels_window.h"

namespace review {

void registerReviewWindows(app::WindowRegistry& registry)
{
    registry.add(ReviewLevelsWindow::kName, [](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        return new ReviewLevelsWindow(context);
    });
    registry.add(ReviewCentreWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
        // The review and archive windows open over the centre; nothing is set
        // on them, they find their documents themselves.
        auto opener = [&registry, inner = context](const QString& name) mutable { registry.open(name, inner); };
        // A registration window is built, filled with the reopened document,
        // then shown; one not built yet says it is not available.
        auto builder = [&registry, inner = context](const QString& name, int callerCode) mutable -> QDialog* {
            app::WindowProfile profile;
            profile.callerCode = callerCode;
            return qobject_cast<QDialog*>(registry.create(name, inner, profile));
        };
        return new ReviewCentreWindow(context, opener, builder);
    });
}

} // namespace review
