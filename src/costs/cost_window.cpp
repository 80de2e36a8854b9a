/*
 * Runs a caller's reading callback under a notice and a progress walk, and turns its outcome into
 * window state: a good run enables the print tool, while a stopped or failed one empties the
 * figures and disables it. Printing goes through a second callback, which fills the work table
 * before a report request names that table and its template. The notice and the print tool are
 * optional, so they are checked for null before use.
 */
#include "costs/cost_window.h"

#include "common/read_or.h"
#include "platform/prompter.h"
#include "ui/wait_cursor.h"
#include "ui/walk_progress.h"
#include "ui/widgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolBar>

namespace costs {

CostWindow::CostWindow(const QString& name, const QString& caption, platform::Db& db, platform::Prompter& prompter,
                       const common::Session& session, common::PrinterProbe printerProbe, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , store_(db, session)
    , printerProbe_(std::move(printerProbe))
{
    setObjectName(name);
    setWindowTitle(caption);
}

bool CostWindow::run(const std::function<void(const common::Progress&)>& read,
                     const std::function<void()>& emptyFigures)
{
    if (notice_)
        notice_->show();
    // The notice (or the figures cleared before) shows before a long read.
    QCoreApplication::processEvents();
    // The walk and the busy cursor live inside the try, so both are destroyed before a handler
    // runs and failRun speaks only after they are gone.
    try {
        common::WalkProgress walk(this);
        const common::WaitCursor waiting(common::WaitCursor::Kind::Busy);
        read(walk.progress());
    } catch (const common::Cancelled&) {
        abandonRun(emptyFigures);
        return false;
    } catch (const CostFailure& failure) {
        failRun(failure.message(), emptyFigures);
        return false;
    } catch (const platform::DbError& error) {
        common::logDbFailure(error);
        failRun(common::failedReadText(db_, CostStore::kFailed), emptyFigures);
        return false;
    }
    if (printTool_)
        printTool_->setEnabled(true);
    if (notice_)
        notice_->hide();
    return true;
}

void CostWindow::failRun(const QString& message, const std::function<void()>& emptyFigures)
{
    // Old figures and the print tool go first, so nothing stale is on offer while the message is
    // told.
    abandonRun(emptyFigures);
    prompter_.tell(message);
}

void CostWindow::abandonRun(const std::function<void()>& emptyFigures)
{
    if (notice_)
        notice_->hide();
    // run defaults this to an empty std::function, and calling one would throw
    // std::bad_function_call.
    if (emptyFigures)
        emptyFigures();
    if (printTool_)
        printTool_->setEnabled(false);
}

bool CostWindow::printWorkTable(const std::function<bool()>& write, const QString& reportBase)
{
    // Stays false when the write throws inside tryDb, so a database failure and a refusal by write
    // (a text too long for its column, say) both end before a report is requested.
    bool written = false;
    if (!common::tryDb([&] { written = write(); }) || !written)
        return false;
    common::PrintRequest request;
    request.workTable = store_.workTable();
    request.reportFile = common::reportFileFor(reportBase, common::PaperChoice::StandardA4);
    request.output = printOutput_;
    return common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

void CostWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

QAction* firstTool(QToolBar* toolbar)
{
    // The toolbar must already hold an action, as at(0) needs a non-empty list.
    return toolbar->actions().at(0);
}

} // namespace costs
