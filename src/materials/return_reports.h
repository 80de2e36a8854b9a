#pragma once

#include "common/messages.h"
#include "ui/printing.h"
#include "ui/report_frame.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <functional>

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace materials {

// The printouts every material return has: the voucher of stored return
// lines, and the detail and statistics reports on the report frame. Each
// fills the user's work table from the return table (values bound, the
// user's sites only) and lays a template of the report folder over it.

inline const QString kNoReturnPrintData = QStringLiteral("没有查询的数据系统无法打印！");
inline const QString kReturnPrintDataError = common::kPrintDataError;

// Which stored lines a voucher copies, and how it prints them.
struct ReturnVoucher {
    QString table;          // the return table; the work table is its empty copy
    QString columns;        // copied into the work table
    QString reportBase;     // the template, or its dot-matrix twin
    QString userFormula;    // carries the logged-in user's name; empty: none
};

// The voucher of the stored lines of these numbers, in the order they were
// written, on the chosen paper. The printed lines are what is stored, never
// what a window shows.
bool PrintReturnVoucher(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        const ReturnVoucher& voucher, const QStringList& numbers, common::PaperChoice paper,
                        const common::ReportOutput& output = {},
                        const common::PrinterProbe& probe = common::systemHasPrinter, QWidget* parent = nullptr);

enum class ReturnReportKind { Detail, Statistics };

// How one return's two reports differ from the others'.
struct ReturnReportSpec {
    QString detailName;
    QString statisticsName;
    QString detailTitle;
    QString statisticsTitle;
    common::RequisitionReportBoxes boxes;
    QString detailSelect;
    QString detailReport;
    QString detailPeriodFormula;
    QString statisticsSelect;
    QString statisticsReport;
    QString statisticsSummary;   // sums the work table; every group gives a row
    QString userFormula;         // empty: none
    QString statisticsPersonNeedsMessage = {};   // empty: as the detail's
};

using ReturnReportPick = std::function<void(QWidget& window)>;

common::ReportDeclaration returnReportDeclaration(const ReturnReportSpec& spec, ReturnReportKind kind,
                                                  const ReturnReportPick& pickMaterial = {});

} // namespace materials
