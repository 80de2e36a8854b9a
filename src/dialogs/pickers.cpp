/*
 * Builds the callables that a window's registration hands it for opening pickers. Each factory
 * captures the context it was given, and nothing opens until the window invokes the result. On
 * invocation the callable derives a fresh context whose parent is the asking window, then runs the
 * matching dialog. Results travel back either as a return value or through an adapter over the
 * asking window, a finder target or a sink.
 */
#include "dialogs/pickers.h"

#include "common/names.h"
#include "ui/window_registry.h"
#include "dialogs/caller_window.h"
#include "dialogs/check_list_dialog.h"
#include "platform/db/db.h"

namespace dialogs {

namespace {

// Only the parent differs from the given context, so the same registration context can serve any
// number of asking windows.
app::WindowContext over(const app::WindowContext& context, QWidget& window)
{
    return {context.session, context.db, context.prompter, &window};
}

} // namespace

std::function<void(QWidget& window)> checkListPicker(const app::WindowContext& context, int callerCode)
{
    return [context, callerCode](QWidget& window) {
        app::WindowContext here = over(context, window);
        WidgetCallerWindow caller(window);
        CheckListDialog::pick(here, callerCode, &caller);
    };
}

std::function<QList<QStringList>(QWidget& window, std::vector<QStringList> offered)>
offeredCheckListPicker(const app::WindowContext& context, int callerCode)
{
    return [context, callerCode](QWidget& window, std::vector<QStringList> offered) {
        // No caller adapter is made here, because the ticked rows return to the window as the
        // result.
        app::WindowContext here = over(context, window);
        return CheckListDialog::pickAmong(here, callerCode, std::move(offered));
    };
}

std::function<std::optional<QString>(QWidget& window)> pickListValuePicker(const app::WindowContext& context,
                                                                           const app::WindowRegistry& registry,
                                                                           PickListRequest request)
{
    // The registry is captured by reference and must outlive the callable, while the context and
    // request are copies. Each opening therefore starts from the same request.
    return [context, &registry, request](QWidget& window) -> std::optional<QString> {
        app::WindowContext here = over(context, window);
        // The modes that fill a block of fields write them into the window.
        WidgetCallerWindow caller(window);
        if (const auto row = PickListDialog::pick(here, request, &caller, &registry))
            return row->value();
        return std::nullopt;
    };
}

std::function<std::optional<std::pair<QString, QString>>(QWidget& window)>
bankAccountPicker(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    return [context, &registry](QWidget& window) -> std::optional<std::pair<QString, QString>> {
        app::WindowContext here = over(context, window);
        // The null caller leaves the return value as the only route back, so both cells are read
        // from the picked row.
        if (const auto row = PickListDialog::pick(here, PickListRequest{names::pick_list::kBankAccounts}, nullptr, &registry))
            return std::make_pair(row->value(), row->value2());
        return std::nullopt;
    };
}

MaterialPicker materialPicker(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    return [context, &registry](QWidget& window, const MaterialPickRequest& request) {
        app::WindowContext here = over(context, window);
        WidgetCallerWindow opener(window);
        // The local copy is opened anew for each pick. The dialog gets a bare pointer, so this
        // owner has to stay in scope until pick() returns.
        const std::unique_ptr<platform::Db> localCopy = openLocalCopy();
        MaterialPickerDialog::pick(here, request, &opener, &registry, localCopy.get());
    };
}

std::function<void(QWidget& window)> singleMaterialPicker(const app::WindowContext& context,
                                                          const app::WindowRegistry& registry, int callerCode,
                                                          const QString& category, const QString& subclass)
{
    // Reuses materialPicker for the opening itself; this callable only prepares the request.
    return [context, callerCode, category, subclass, pick = materialPicker(context, registry)](QWidget& window) {
        MaterialPickRequest request;
        request.callerCode = callerCode;
        request.picker = PickerKind::Plain;
        request.caption = QStringLiteral("单一选取");
        // The query is built on each click, not at registration, from the session held in the
        // captured context.
        request.query = stockRowsQuery(context.session, category, subclass);
        pick(window, request);
    };
}

DocumentFinder documentFinder(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    return [context, &registry](QWidget& window, const FinderTarget& target) {
        app::WindowContext here = over(context, window);
        DocumentFinderDialog::find(here, target, &registry);
    };
}

ReturnSearch returnSearch(const app::WindowContext& context, int callerCode)
{
    // The sink belongs to the asking window and is passed on by reference, so it must exist for
    // the whole call.
    return [context, callerCode](QWidget& window, ReturnSearchSink& sink) {
        app::WindowContext here = over(context, window);
        ReturnSearchDialog::pick(here, callerCode, sink);
    };
}

} // namespace dialogs
