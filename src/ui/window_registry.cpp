/*
 * Keeps window factories by name and turns a name plus a profile into a window. open checks the
 * permission, then the registration, then has create run the factory and apply the profile, and
 * last picks modal or modeless showing. Callers of create get the window unshown and must show it
 * themselves.
 */
#include "ui/window_registry.h"

#include "ui/widgets.h"

#include <algorithm>

#include "common/outcome_book.h"
#include "common/session.h"
#include "platform/prompter.h"

#include <QAction>
#include <QDialog>
#include <QWidget>

namespace app {

// Adding a name again replaces its earlier factory.
void WindowRegistry::add(const QString& name, WindowFactory factory)
{
    factories_[name] = std::move(factory);
}

QStringList WindowRegistry::names() const
{
    QStringList out;
    for (const auto& entry : factories_)
        out << entry.first;
    return out;
}

QWidget* WindowRegistry::create(const QString& name, WindowContext& context, const WindowProfile& profile) const
{
    const auto found = factories_.find(name);
    if (found == factories_.end())
        return nullptr;
    QWidget* window = found->second(context, profile);
    if (!window)
        return nullptr;
    common::guardEntry(*window, context.prompter);
    if (outcomes_)
        outcomes_->serve(*window, name);
    if (!profile.caption.isEmpty())
        window->setWindowTitle(profile.caption);
    // Applied after the factory, so a state set in the profile overrides the one the factory
    // chose.
    if (profile.windowState != Qt::WindowNoState)
        window->setWindowState(profile.windowState);
    return window;
}

QString WindowRegistry::notAvailable(const QString& name, const WindowProfile& profile)
{
    QString shown = profile.caption;
    // One character above 0x7f is enough: with no caption, 工地 appears in the brackets, while
    // FrmFind leaves the bare message.
    if (shown.isEmpty() && std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() > 0x7f; }))
        shown = name;
    return shown.isEmpty() ? kNotAvailable : kNotAvailable + QStringLiteral("（") + shown + QStringLiteral("）");
}

WindowRegistry::OpenResult WindowRegistry::open(const QString& name, WindowContext& context,
                                                const WindowProfile& profile) const
{
    // Comes before the lookup, so a user without the function is told that even for an
    // unregistered name.
    if (profile.functionId > 0 && !context.session.hasFunction(profile.functionId)) {
        context.prompter.tell(kNotPermitted, platform::MessageIcon::Warning);
        return OpenResult::NotPermitted;
    }
    if (!has(name)) {
        context.prompter.tell(notAvailable(name, profile));
        return OpenResult::NotAvailable;
    }
    QWidget* window = create(name, context, profile);
    // has() already ruled out an unregistered name, so null here means refusal.
    if (!window)
        return OpenResult::NotPermitted;  // the factory refused and said why
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog && !profile.modeless) {
        context.prompter.runDialog(*dialog);
        // A modal dialog ends here; a modeless window deletes itself on close.
        delete dialog;
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    return OpenResult::Shown;
}

// The window must not be null, so a refusing factory returns before calling this.
QWidget* withProfile(QWidget* window, const WindowProfile& profile)
{
    if (!profile.caption.isEmpty())
        window->setWindowTitle(profile.caption);
    for (const QString& name : profile.hiddenButtons) {
        // A toolbar lays out its buttons by their actions: hiding the button
        // alone would not take it off the bar.
        const QList<QAction*> actions = window->findChildren<QAction*>(name);
        for (QAction* action : actions)
            action->setVisible(false);
        // Only a name that matches no action is looked up as a widget, and just the first match is
        // hidden.
        if (actions.isEmpty())
            if (auto* control = window->findChild<QWidget*>(name))
                control->hide();
    }
    return window;
}

} // namespace app
