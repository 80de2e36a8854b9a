#pragma once

#include "costs/cost_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <functional>

class QAction;
class QToolBar;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace costs {

// What the statistics windows share: a run that reads the figures with
// the notice shown, a failed figure said and nothing left to print until
// a run succeeds, and the print that fills the user's work table and
// shows it through the window's template. A window declares its layout,
// its reads and what a failure empties.
class CostWindow : public QDialog {
    Q_OBJECT
public:
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    CostWindow(const QString& name, const QString& caption, platform::Db& db, platform::Prompter& prompter,
               const common::Session& session, common::PrinterProbe printerProbe, QWidget* parent);

    // The tool that prints, off after a failed run and on after a good one;
    // without one the print stays as it is.
    void gatePrintOn(QAction* tool) { printTool_ = tool; }
    // Shown while a run reads; none: nothing is shown.
    void showWhileRunning(QWidget* notice) { notice_ = notice; }
    // Runs read, its walk over the sites followed on a progress bar with
    // 取消 (the Progress it is handed). A figure that cannot be computed
    // (its site named) or a failed read empties what emptyFigures empties
    // and says so; a walk the user stopped empties it without a word; false
    // then, and nothing is left to print.
    bool run(const std::function<void(const common::Progress&)>& read,
             const std::function<void()>& emptyFigures = {});
    // write fills the user's work table (false: nothing to print); then the
    // report of that template base previews or prints it.
    bool printWorkTable(const std::function<bool()>& write, const QString& reportBase);

    void resizeEvent(QResizeEvent* event) override;

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    CostStore store_;

private:
    void failRun(const QString& message, const std::function<void()>& emptyFigures);
    void abandonRun(const std::function<void()>& emptyFigures);

    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    QAction* printTool_ = nullptr;
    QWidget* notice_ = nullptr;
};

// The first tool of a toolbar: the one a run gates.
QAction* firstTool(QToolBar* toolbar);

} // namespace costs
