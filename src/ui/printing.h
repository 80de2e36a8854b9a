#pragma once

#include "common/report_tables.h"
#include "platform/report/report_template.h"
#include "platform/table_rest.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace platform {
class Db;
class Prompter;
}

namespace common {

// What every printing window shares: the printer check, the short wait that
// keeps the window alive, the user's work table and the run of a template
// over it.

// The paper a document prints on: the plain template, or its twin for
// dot-matrix printers on 241-series continuous paper.
enum class PaperChoice { StandardA4 = 0, DotMatrix241 = 1 };

inline const QString kNoPrinterMessage = QStringLiteral(
    "您没有安装打印机，不能预览和打印单据或报表，您也可以安装一个虚拟打印机从而实现观看报表！");
inline const QString kDotMatrixFolder = QStringLiteral("针式打印机单据模板");

// Tells whether the machine has a printer. Windows take the system's; tests
// give their own answer.
using PrinterProbe = std::function<bool()>;
bool systemHasPrinter();

// True when a printer is installed (a virtual one counts); otherwise tells
// the user so and returns false.
bool CheckPrinterInstalled(platform::Prompter& prompter, const PrinterProbe& probe = systemHasPrinter);
// Runs before every printout on paper.
bool PrinterAvailable(platform::Prompter& prompter, const PrinterProbe& probe = systemHasPrinter);

// Waits that many milliseconds while the window keeps handling its events.
// 0 or less returns at once without handling any.
void Delay(int milliseconds);

// The template a document prints with on the chosen paper: "rkdBig" gives
// "rkdBig.rpt" or "针式打印机单据模板/rkdBig(zs).rpt".
QString reportFileFor(const QString& baseName, PaperChoice paper);

// The period line of the statistics reports (formula Tjrq): "统计日期："
// start "至" end, each yyyy-MM-dd or empty.
QString periodText(const QDate& start, const QDate& end);

// Replaces the work table by an empty copy of sourceTable (a table of the
// program's, never the user's). On failure shows the create statement under
// the application's title and returns false.
bool CreateEmptyCopyTable(platform::Db& db, platform::Prompter& prompter, const QString& workTable,
                          const QString& sourceTable);
// Removes the work table if it is there; errors are ignored.
void DropTempTable(platform::Db& db, const QString& workTable);

// Where a report goes: the maximised preview the user prints from, or a PDF
// file (which needs no printer).
struct ReportOutput {
    enum class Kind { Preview, Pdf };
    Kind kind = Kind::Preview;
    QString pdfPath;
};

struct PrintRequest {
    QString workTable;                       // the user's work table
    QString reportFile;                      // relative to the report folder, see reportFileFor
    platform::report::Formulas formulas;     // Tjrq, the user, the title
    ReportOutput output;
    // What is still to be written of the work table (ReportBuild::rest).
    std::shared_ptr<platform::TableRest> rest = {};
};

// Prints the work table through the template. Neither the preview nor a PDF
// needs a printer: the printer check runs when the user prints from the
// preview, which then offers to save a PDF. The report reads the
// work table through this same connection: it never logs on by itself, so
// no password is handed to it. Other failures (a missing template, a field
// the table lacks) end it without a message, as the windows expect; the
// reason goes to the log. True when the report was shown or written.
bool PrintDocumentReport(platform::Db& db, platform::Prompter& prompter, const PrintRequest& request,
                         const PrinterProbe& probe = systemHasPrinter, QWidget* parent = nullptr);

} // namespace common
