#include "materials/material_windows.h"

#include "app/window_registry.h"
#include "dialogs/caller_window.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "materials/bulk_receipt_reports.h"
#include "materials/bulk_receipt_review_window.h"
#include "materials/bulk_receipt_window.h"

namespace materials {

namespace {

// The check list's caller code that writes a site into the register's Cmb0.
constexpr int kRegisterSiteCode = 83;
// The general pick list's modes: bank accounts, bulk-material suppliers.
constexpr int kBankAccountMode = 0;
constexpr int kBulkSupplierMode = 1;

QWidget* withProfile(QWidget* window, const app::WindowProfile& profile)
{
    if (!profile.caption.isEmpty())
        window->setWindowTitle(profile.caption);
    for (const QString& name : profile.hiddenButtons)
        if (auto* control = window->findChild<QWidget*>(name))
            control->hide();
    return window;
}

BulkReceiptLinks registerLinks(const app::WindowContext& context)
{
    BulkReceiptLinks links;
    links.pickSite = [context](QWidget& window) {
        app::WindowContext over{context.session, context.db, context.prompter, &window};
        dialogs::WidgetCallerWindow caller(window);
        dialogs::CheckListDialog::pick(over, kRegisterSiteCode, &caller);
    };
    links.pickSupplier = [context](QWidget& window) -> std::optional<QString> {
        app::WindowContext over{context.session, context.db, context.prompter, &window};
        const dialogs::PickListRequest request{kBulkSupplierMode, QStringLiteral("供应商选取")};
        if (const auto row = dialogs::PickListDialog::pick(over, request))
            return row->value();
        return std::nullopt;
    };
    links.pickBankAccount = [context](QWidget& window) -> std::optional<std::pair<QString, QString>> {
        app::WindowContext over{context.session, context.db, context.prompter, &window};
        if (const auto row = dialogs::PickListDialog::pick(over, dialogs::PickListRequest{kBankAccountMode}))
            return std::make_pair(row->value(), row->value2());
        return std::nullopt;
    };
    // The document finder and the batch picker are not in the program yet:
    // the register lists the user's receipts itself and says the picker is
    // not available.
    return links;
}

} // namespace

void registerMaterialWindows(app::WindowRegistry& registry)
{
    registry.add(BulkReceiptRegister::kName, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return withProfile(
            new BulkReceiptRegister(context.db, context.prompter, context.session, registerLinks(context), context.parent),
            profile);
    });
    registry.add(kReceiptReviewName, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return withProfile(new review::ReviewWindow(bulkReceiptReview(context.db, context.session), context.db,
                                                    context.prompter, context.session, context.parent),
                           profile);
    });
    registerBulkReceiptReportWindows(registry);
}

} // namespace materials
