#pragma once

#include "common/names.h"
#include "ui/printing.h"
#include "ui/report_frame.h"

#include <QString>
#include <functional>
#include <optional>

namespace app {
class WindowRegistry;
}
namespace common {
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace materials {

struct ReceiptVoucher;

// The printouts of the bulk-material receipts: the detail and statistics
// reports over the effective receipt lines, and the receipt voucher. Each
// fills the user's work table from 材料入库表 (values bound, the user's sites
// only) and lays a template of the report folder over it.

enum class PaidState { All, Paid, Unpaid };

// The report filters as the user typed them; the store decides which ones
// count.
struct ReceiptReportFilter {
    QString site;       // 工地名称
    QString supplier;   // 姓名
    QString subclass;   // 类别2
    QString material;   // 品名
    QString buyer;      // 采购人
    PaidState paid = PaidState::All;
    QString start;      // date box texts
    QString end;
};

enum class DetailLayout { ByDate, BySupplierAndMaterial };
enum class StatisticsLayout { BySupplier, AllSuppliers };

class BulkReceiptReportStore {
public:
    BulkReceiptReportStore(platform::Db& db, const common::Session& session);

    using Outcome = common::ReportOutcome;
    using Build = common::ReportBuild;

    // The matching effective lines, one row each, into the work table
    // (姓名, 日期, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 工地名称, 采购人).
    // An empty result is still Built: the report previews empty.
    // `order`: the chosen layout's, as its template reads (platform::report::reportOrder;
    // ReportTables::build).
    Build buildDetailTable(const ReceiptReportFilter& filter, const common::ReportOrder& order = {});
    // The statement its first page by supplier reads (ReportTables::firstPageReads).
    std::vector<common::ReportRead> firstPageReads(const ReceiptReportFilter& filter, const common::ReportOrder& order);
    // The matching effective lines into the work table, then their sums
    // per material (and supplier) into the summary table, the work table's
    // name followed by "01". NothingFound leaves the summary table as the
    // previous query left it.
    Build buildStatisticsTables(const ReceiptReportFilter& filter, StatisticsLayout layout);

    QString workTable() const;
    QString summaryTable() const;

    static QString detailReport(DetailLayout layout);
    static QString statisticsReport(StatisticsLayout layout);

    // The voucher: the stored receipt's lines (by number, in entry order) in
    // the work table, an empty copy of 材料入库表. Only an effective receipt
    // of the user's sites is copied; otherwise the table is left empty.
    enum class Voucher { Filled, NoLines, NotEffective, Failed };
    Voucher fillVoucherTable(const QString& number);
    Voucher fillVoucherTable(const QString& number, const ReceiptVoucher& voucher);
    static inline const QString kVoucherReport = QStringLiteral("rkdBig");

private:
    platform::Db& db_;
    const common::Session& session_;
    common::ReportTables tables_;
};

// Where a kind of receipt prints its voucher from: its table, the columns
// copied into the work table and the report's base name.
struct ReceiptVoucher {
    QString table;
    QString columns;
    QString report;
};
const ReceiptVoucher& bulkReceiptVoucher();
const ReceiptVoucher& sundryReceiptVoucher();

inline const QString kNoPrintDataMessage = QStringLiteral("没有查询的数据系统无法打印！");
inline const QString kNotEffectiveMessage = QStringLiteral("审核通过后方可打印！");
inline const QString kPrintDataErrorMessage = QStringLiteral("打印数据出错！");

// Prints the stored receipt's voucher on the chosen paper ("rkdBig" or its
// dot-matrix twin): fills the work table from the database, never from what
// a window shows, and refuses a receipt that is not effective, with a
// message. True when the report was shown or written.
bool PrintReceiptVoucher(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         const QString& number, common::PaperChoice paper, const common::ReportOutput& output = {},
                         const common::PrinterProbe& probe = common::systemHasPrinter, QWidget* parent = nullptr,
                         const ReceiptVoucher& voucher = bulkReceiptVoucher());

// The dialogs the report windows open. The site and material pickers write
// the chosen name into this window's Cmbgd or Combo1 themselves; the
// supplier picker returns the chosen name, nothing when closed without one.
// An empty function: the dialog is not in this program, and the window says
// so.
struct ReceiptReportLinks {
    std::function<void(QWidget& window)> pickSite;
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;
    std::function<void(QWidget& window)> pickMaterial;
};

enum class ReceiptReportKind { Detail, Statistics };

// 建材入库明细报表 and 建材入库统计报表: the filters, 确定 to build the
// table and preview the report, 退出.
class BulkReceiptReportWindow : public common::ReportFrame {
public:
    BulkReceiptReportWindow(ReceiptReportKind kind, platform::Db& db, platform::Prompter& prompter,
                            const common::Session& session, ReceiptReportLinks links = {},
                            QWidget* parent = nullptr, common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kDetailName = names::window::kBulkReceiptDetailReport;
    static inline const QString kStatisticsName = names::window::kBulkReceiptStatisticsReport;

    static common::ReportDeclaration declaration(ReceiptReportKind kind, const ReceiptReportLinks& links);
};

// Registers both report windows by their names.
void registerBulkReceiptReportWindows(app::WindowRegistry& registry);

} // namespace materials
