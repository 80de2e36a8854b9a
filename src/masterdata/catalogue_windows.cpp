/*
 * Registers the catalogue, stock, ledger, chart, stocktake and store copy windows under their
 * names, each with a factory that builds a new window from the caller's context and passes it
 * through withProfile. Where a window opens shared dialogs, its factory first fills a struct of
 * functions, so the window calls a link and this code knows which dialog stands behind it. Nothing
 * is opened at registration. The links run later, on the user's action, long after the factory has
 * returned.
 */
#include "masterdata/catalogue_windows.h"

#include "admin/file_chooser_dialog.h"
#include "common/names.h"
#include "ui/window_registry.h"
#include "dialogs/caller_window.h"
#include "dialogs/pickers.h"
#include "dialogs/query_conditions_dialog.h"
#include "masterdata/catalogue_window.h"
#include "masterdata/movement_ledger_window.h"
#include "masterdata/site_summary_window.h"
#include "masterdata/stock_query_window.h"
#include "masterdata/stocktake_window.h"
#include "masterdata/store_copy_window.h"
#include "masterdata/usage_chart_window.h"
#include "platform/prompter.h"

namespace masterdata {

namespace {

// The caption for the catalogue's name picker and the stock query's material picker; the site
// summary and stocktake requests leave the caption at its default.
const QString kSingleChoice = QStringLiteral("单一选取");

} // namespace

// Several factories and links hold the registry by reference, so it must outlive the windows built
// from it.
void registerCatalogueWindows(app::WindowRegistry& registry)
{
    registry.add(CatalogueWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        CatalogueLinks links;
        links.pickStore = dialogs::checkListPicker(context, names::check_list::kCatalogueStore);
        // The context arrives by reference and may be gone when the user clicks, so the link keeps
        // a copy. The registry is shared, not copied.
        links.queryStockItems = [context, &registry](QWidget& window) {
            // The same session, database and prompter, but with the catalogue as parent, so that
            // the query dialog belongs to the window that asked and not to that window's own
            // parent.
            app::WindowContext over{context.session, context.db, context.prompter, &window};
            dialogs::WidgetCallerWindow caller(window);
            dialogs::QueryConditionsDialog::query(over, names::query_conditions::kStockItems, caller, registry);
        };
        // The picker is made once, when the window is built, and reused for each click; the
        // request is filled afresh each time, so nothing carries over from an earlier pick.
        links.pickName = [pick = dialogs::materialPicker(context, registry)](QWidget& window) {
            dialogs::MaterialPickRequest request;
            request.callerCode = names::batch_picker::kCatalogueStockItem;
            request.picker = dialogs::PickerKind::Plain;
            request.caption = kSingleChoice;
            request.query = dialogs::materialNamesQuery();
            pick(window, request);
        };
        links.chooseImportFile = [context](QWidget& window) {
            return admin::FileChooserDialog::chooseImportFile(context.prompter, admin::kImportExplanation, &window);
        };
        return app::withProfile(new CatalogueWindow(context.db, context.prompter, context.session, links, context.parent),
                           profile);
    });
    registry.add(StockQueryWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        StockQueryLinks links;
        links.pickStore = dialogs::checkListPicker(context, names::check_list::kStockQueryStore);
        links.pickMaterial = [pick = dialogs::materialPicker(context, registry)](QWidget& window) {
            dialogs::MaterialPickRequest request;
            request.callerCode = names::batch_picker::kStockQuery;
            request.classes = dialogs::MaterialClasses::All;
            request.caption = kSingleChoice;
            pick(window, request);
        };
        // The ledger is a local, filled by ViewJg before runDialog shows it and destroyed when the
        // link returns. A second call starts with a new ledger.
        links.showLedger = [context](QWidget& window, const QString& category, const QString& name,
                                     const QString& spec, const QString& storeName) {
            MovementLedgerWindow ledger(context.db, context.prompter, context.session, &window);
            ledger.ViewJg(category, name, spec, storeName);
            context.prompter.runDialog(ledger);
        };
        return app::withProfile(new StockQueryWindow(context.db, context.prompter, context.session, links, context.parent),
                           profile);
    });
    registry.add(SiteSummaryWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        SiteSummaryLinks links;
        links.pickSite = dialogs::checkListPicker(context, names::check_list::kSiteMaterialSummarySite);
        links.pickMaterial = [pick = dialogs::materialPicker(context, registry)](QWidget& window) {
            dialogs::MaterialPickRequest request;
            request.callerCode = names::batch_picker::kMaterialNameCondition;
            request.classes = dialogs::MaterialClasses::All;
            pick(window, request);
        };
        links.showLedger = [context](QWidget& window, const QString& category, const QString& name,
                                     const QString& spec, const QString& site) {
            MovementLedgerWindow ledger(context.db, context.prompter, context.session, &window);
            // The fourth value is a site here, hence ViewJg1; the stock query passes a store name
            // to ViewJg. Both calls take four strings, so the compiler would not notice a mix-up.
            ledger.ViewJg1(category, name, spec, site);
            context.prompter.runDialog(ledger);
        };
        return app::withProfile(new SiteSummaryWindow(context.db, context.prompter, context.session, links, context.parent),
                           profile);
    });
    // This window takes no links, so the factory captures nothing and uses the context only during
    // the call.
    registry.add(UsageChartWindow::kName, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new UsageChartWindow(context.db, context.prompter, context.session, context.parent), profile);
    });
    registry.add(MovementLedgerWindow::kName, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new MovementLedgerWindow(context.db, context.prompter, context.session, context.parent),
                           profile);
    });
    registry.add(StocktakeWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        StocktakeLinks links;
        links.pickStore = dialogs::checkListPicker(context, names::check_list::kStocktakeStore);
        links.findStocktakes = dialogs::documentFinder(context, registry);
        // The category, sub-class and store come with each call, so the stock rows query is built
        // inside the link from the values of that moment. The context copy is kept for its
        // session.
        links.pickMaterials = [context, pick = dialogs::materialPicker(context, registry)](
                                  QWidget& window, common::LineSink& lines, const QString& category,
                                  const QString& subclass, const QString& storeName) {
            dialogs::MaterialPickRequest request;
            request.callerCode = names::batch_picker::kStocktakeLines;
            request.picker = dialogs::PickerKind::Plain;
            request.query = dialogs::stockRowsQuery(context.session, category, subclass, storeName);
            // Only the address is stored: the caller's sink has to stay alive until the pick is
            // finished.
            request.lines = &lines;
            pick(window, request);
        };
        return app::withProfile(new StocktakeWindow(context.db, context.prompter, context.session, links, context.parent),
                           profile);
    });
    registry.add(StoreCopyWindow::kName, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new StoreCopyWindow(context.db, context.prompter, context.session, context.parent), profile);
    });
}

} // namespace masterdata
