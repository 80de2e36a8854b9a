#pragma once

#include "common/names.h"
#include "masterdata/site_summary.h"
#include "ui/printing.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace common {
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace masterdata {

// The dialogs the summary opens. The pickers write straight into this
// window's boxes (Cmb0; Cmb1 to Cmb3). An empty function means the dialog is
// not available, and the window says so.
struct SiteSummaryLinks {
    std::function<void(QWidget& window)> pickSite;
    std::function<void(QWidget& window)> pickMaterial;
    // 原材料库存明细 of one material at one site, shown modally.
    std::function<void(QWidget& window, const QString& category, const QString& name, const QString& spec,
                       const QString& site)>
        showLedger;
};

// 工地材料综合查询: per material of one site, what was received, issued and
// returned over an optional period, with the amount totals; 明细 (or a double
// click) opens the site ledger of the line's material, 打印 prints the
// summary the last query built.
class SiteSummaryWindow : public QDialog {
    Q_OBJECT
public:
    SiteSummaryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                      SiteSummaryLinks links = {}, QWidget* parent = nullptr,
                      common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kSiteMaterialSummary;
    static inline const QString kReportFile = QStringLiteral("GdClZh.rpt");
    static inline const QString kSiteRequired = QStringLiteral("工地名称不能为空！");
    static inline const QString kChooseCategoryFirst = QStringLiteral("如果想通过查询二级类别，请选择要查询的大类！");
    static inline const QString kNothingToPrint = QStringLiteral("列表中没有符合的打印数据，请先查询，再打印！");
    static inline const QString kBuildFailed = QStringLiteral("汇总数据出错，请稍后再试！");
    static inline const QString kStartDate = QStringLiteral("开始日期格式不正确，正确格式应为( ####-##-##)。");
    static inline const QString kEndDate = QStringLiteral("结束日期格式不正确，正确格式应为( ####-##-##)。");
    static inline const QString kWaitNotice =
        QStringLiteral("       系统正在查询汇总数据，请稍后。。。。。。。。。");

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void command(const QString& caption);
    void ResetQuery();
    void setHeaderSpans();
    void runQuery();
    void BuildSummary(const SummaryConditions& conditions);
    void showRows(const std::vector<SummaryRow>& rows);
    void appendLine(const QStringList& cells);
    void enteredCondition(int index);
    void print();
    void showDetail();
    void pickSite();
    void pickMaterial();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    SiteSummaryLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    SiteSummary summary_;
    QComboBox* cmb_[4] = {};
    QLineEdit* txt_[2] = {};
    QDateEdit* dtp_[2] = {};
    QPushButton* notice_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

} // namespace masterdata
