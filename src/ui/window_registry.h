#pragma once

#include "common/messages.h"

#include <QList>
#include <Qt>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QWidget;

namespace common {
class OutcomeBook;
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace app {

// How one menu command shows its window: the same class may serve several
// commands with another caption, page or caller code.
struct WindowProfile {
    QString caption;            // empty: the window's own
    QStringList hiddenButtons;  // object names
    QList<int> visiblePages;    // empty: the pages the user's functions grant
    int selectedPage = -1;      // a multi-page window's page to show first; -1: its own
    Qt::WindowStates windowState = Qt::WindowNoState;  // e.g. maximised; none: as built
    int callerCode = 0;
    bool modeless = false;
    bool readOnly = false;
    int functionId = 0;         // the permission that opens it; 0: none needed
};

// What a window is built with.
struct WindowContext {
    common::Session& session;
    platform::Db& db;
    platform::Prompter& prompter;
    QWidget* parent = nullptr;
};

// Builds the window, or returns null after telling the user why it may not
// open (a check that needs more than the profile's function id).
using WindowFactory = std::function<QWidget*(WindowContext&, const WindowProfile&)>;

// Business windows by their own names. Each folder registers its windows in
// a registerXxxWindows(WindowRegistry&) that start-up calls.
class WindowRegistry {
public:
    void add(const QString& name, WindowFactory factory);
    bool has(const QString& name) const { return factories_.count(name) != 0; }
    QStringList names() const;

    enum class OpenResult { Shown, NotAvailable, NotPermitted };
    // Builds and shows the window: modally unless the profile says
    // otherwise (a modal window is a QDialog; any other widget shows
    // without waiting). A command the user's functions do not grant is refused here
    // too, not only hidden; a window not built yet says so.
    OpenResult open(const QString& name, WindowContext& context, const WindowProfile& profile = {}) const;

    // Builds the window without showing it, for a caller that fills it first
    // (the review centre reopening a rejected document). Null when the name
    // is not registered or the factory refused.
    QWidget* create(const QString& name, WindowContext& context, const WindowProfile& profile = {}) const;

    static inline const QString& kNotAvailable = common::kNotAvailable;
    // kNotAvailable with what the user may read of the window's name: its
    // caption, or its own name when that is one of the system's Chinese
    // names; never an internal code name such as FrmFind.
    static QString notAvailable(const QString& name, const WindowProfile& profile = {});
    static inline const QString& kNotPermitted = common::kNotPermitted;

    // Every window built from now on keeps in `book` the outcomes its
    // entries could not learn (common/outcome_book.h), and takes back those
    // of its kind: they outlive the window. The book outlives the windows.
    void keepOutcomesIn(common::OutcomeBook& book) { outcomes_ = &book; }
    common::OutcomeBook* outcomes() const { return outcomes_; }

private:
    std::map<QString, WindowFactory> factories_;
    common::OutcomeBook* outcomes_ = nullptr;
};

// A factory's finishing step: the profile's caption and the buttons the
// command hides (create sets the caption again; harmless).
QWidget* withProfile(QWidget* window, const WindowProfile& profile);

} // namespace app
