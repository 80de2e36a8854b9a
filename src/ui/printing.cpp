#include "ui/printing.h"

#include "common/read_or.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "ui/wait_cursor.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QTimer>

#include <optional>

namespace common {

bool systemHasPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool CheckPrinterInstalled(platform::Prompter& prompter, const PrinterProbe& probe)
{
    if (probe())
        return true;
    prompter.tell(kNoPrinterMessage, platform::MessageIcon::None);
    return false;
}

bool PrinterAvailable(platform::Prompter& prompter, const PrinterProbe& probe)
{
    return CheckPrinterInstalled(prompter, probe);
}

void Delay(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // A monotonic clock: the wait ends after its time even where a
    // millisecond counter would wrap or the wall clock is set back.
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    for (qint64 left = milliseconds; left > 0; left = milliseconds - clock.elapsed()) {
        QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QString reportFileFor(const QString& baseName, PaperChoice paper)
{
    if (paper == PaperChoice::DotMatrix241)
        return kDotMatrixFolder + u'/' + baseName + QStringLiteral("(zs).rpt");
    return baseName + QStringLiteral(".rpt");
}

QString periodText(const QDate& start, const QDate& end)
{
    const auto text = [](const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); };
    return QStringLiteral("统计日期：") + text(start) + QStringLiteral("至") + text(end);
}

bool CreateEmptyCopyTable(platform::Db& db, platform::Prompter& prompter, const QString& workTable,
                          const QString& sourceTable)
{
    QString statement;
    const bool created = tryDb([&] {
        WorkTable table(db, workTable);
        statement = table.emptyCopyStatement(sourceTable);
        table.createEmptyCopy(sourceTable);
    });
    if (!created)
        prompter.inform(QGuiApplication::applicationDisplayName(), statement, platform::MessageIcon::None);
    return created;
}

void DropTempTable(platform::Db& db, const QString& workTable)
{
    tryDb([&] {
        db.ensureConnection();
        WorkTable(db, workTable).drop();
    });
}

bool PrintDocumentReport(platform::Db& db, platform::Prompter& prompter, const PrintRequest& request,
                         const PrinterProbe& probe, QWidget* parent)
{
    namespace report = platform::report;
    const bool preview = request.output.kind == ReportOutput::Kind::Preview;
    try {
        // The work until the preview shows: reading and laying out its
        // first page (a PDF: every line). The preview itself is the user's,
        // with his own cursor, and lays out the pages after meanwhile.
        std::optional<WaitCursor> waiting(std::in_place);
        report::Template layout = report::Template::load(report::templateFile(request.reportFile));
        auto rows = report::openWorkTable(db, request.workTable, layout, {}, request.rest);
        const report::Report printout(std::move(layout), std::move(rows), request.formulas);
        if (!preview) {
            QString error;
            const bool written = report::writePdf(printout, request.output.pdfPath, &error);
            waiting.reset();
            if (!written) {
                qWarning("%s", qPrintable(error));
                return false;
            }
            return true;
        }
        // The preview and the PDF need no printer; paper does, and without
        // one the preview offers the PDF.
        report::ReportPreview shown(printout, prompter, parent, probe);
        waiting.reset();
        prompter.runDialog(shown);
        return true;
    } catch (const report::ReportError& e) {
        qWarning("%s", qPrintable(e.text()));
    } catch (const platform::DbError& e) {
        qWarning("%s: %s", qPrintable(request.reportFile), qPrintable(e.logText()));
    }
    return false;
}

} // namespace common
