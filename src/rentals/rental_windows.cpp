/*
 * Hooks the rented-materials windows into the window registry by name, so that each is built only
 * when its factory is run. A factory gets the caller's context and a profile, gathers the pickers
 * the window may open, constructs the window with the context's database, prompter, session and
 * parent, and passes it through withProfile. The note window and two of the three report kinds
 * share one lessor list request.
 */
#include "rentals/rental_windows.h"

#include "common/names.h"
#include "dialogs/pickers.h"
#include "rentals/rent_report_window.h"
#include "rentals/rental_note_window.h"
#include "ui/line_grid.h"
#include "ui/window_registry.h"

namespace rentals {

namespace {

dialogs::PickListRequest lessorList()
{
    return {names::pick_list::kRentalSuppliers, QStringLiteral("供应商选取")};
}

// The links are made anew each time the note window is built, because the pickers need the context
// of that opening as well as the registry.
RentalNoteLinks noteLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    RentalNoteLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kRentedMaterialSite);
    links.pickLessor = dialogs::pickListValuePicker(context, registry, lessorList());
    links.findNotes = dialogs::documentFinder(context, registry);
    // The material picker is made once and kept inside the lambda, while the request is filled
    // afresh on each call. The request only borrows the line sink by pointer; the sink belongs to
    // the caller and nothing here prolongs its life.
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry)](QWidget& window,
                                                                              common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kRentedMaterialLines;
        request.picker = dialogs::PickerKind::Tree;
        request.classes = dialogs::MaterialClasses::Rented;
        request.lines = &lines;
        pick(window, request);
    };
    return links;
}

// The factory keeps kind by value, since the parameter is gone once this function returns, but the
// registry by reference, so the registry must still exist whenever the factory runs.
void addReport(app::WindowRegistry& registry, RentReportWindow::Kind kind)
{
    registry.add(RentReportWindow::nameOf(kind), [&registry, kind](app::WindowContext& context,
                                                                   const app::WindowProfile& profile) {
        // The Balance report gets an empty function, so it has no lessor picker; Detail and
        // Summary get the same list as the note window.
        auto pickLessor = kind == RentReportWindow::Kind::Balance
                              ? std::function<std::optional<QString>(QWidget&)>()
                              : dialogs::pickListValuePicker(context, registry, lessorList());
        return app::withProfile(new RentReportWindow(kind, context.db, context.prompter, context.session, pickLessor,
                                                     context.parent),
                                profile);
    });
}

} // namespace

void registerRentalWindows(app::WindowRegistry& registry)
{
    registry.add(names::window::kRentedMaterials, [&registry](app::WindowContext& context,
                                                              const app::WindowProfile& profile) {
        return app::withProfile(new RentalNoteWindow(context.db, context.prompter, context.session,
                                                     noteLinks(context, registry), context.parent),
                                profile);
    });
    addReport(registry, RentReportWindow::Kind::Detail);
    addReport(registry, RentReportWindow::Kind::Summary);
    addReport(registry, RentReportWindow::Kind::Balance);
}

} // namespace rentals
