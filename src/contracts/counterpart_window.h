#pragma once

// frmDwWl, 单位往来综合查询: the unit type chooses the ledger (a
// sub-contractor under one contract, the suppliers' payables, an employee),
// 查询 lays it into the one grid, 导出 writes the grid to a workbook and, for
// suppliers, 打印 prints the payables through GysZhFind.

#include "ui/printing.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace contracts {

class CounterpartStore;
struct LedgerGrid;

struct CounterpartWindowLinks {
    // 批量选取Person over the user's sites: writes the first ticked site
    // into CmbTj2.
    std::function<void(QWidget& window)> pickSite;
};

class CounterpartWindow : public QDialog {
    Q_OBJECT
public:
    CounterpartWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                      CounterpartWindowLinks links, QWidget* parent = nullptr,
                      common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~CounterpartWindow() override;

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    static inline const QString kTypeRequiredOnName = QStringLiteral("单位类型不能为空！");
    static inline const QString kChooseParty = QStringLiteral("请选择分包单位！");
    static inline const QString kChooseType = QStringLiteral("请选择单位类型！");
    static inline const QString kChooseName = QStringLiteral("请选择单位名称！");
    static inline const QString kChooseContract = QStringLiteral("请选择合同编号！");
    static inline const QString kExportUnknownFailure = QStringLiteral("未知原因导致操作失败!");
    static inline const QString kNothingToPrint = QStringLiteral("列表中没有符合的打印数据，请先查询，再打印！");
    static inline const QString kExporting = QStringLiteral("系统正在导出数据，请稍后。。。。。。。。");
    static inline const QString kExported = QStringLiteral("数据导出成功！");
    static inline const QString kExportFailed = QStringLiteral("由于某种原因，导出数据失败，请梢后在试！");
    static inline const QString kReportBase = QStringLiteral("GysZhFind");
    // How long the outcome of an export stays on the status line.
    static constexpr int kExportNoticeMs = 300;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void command(const QString& caption);
    void typeChosen(const QString& type);
    void enterName();
    void enterContract();
    void query();
    void RunCounterpartQuery();
    void showLedger(const LedgerGrid& grid);
    void PrintSupplierAccounts();
    void reset();
    void ExportGridToFile();
    void focusLater(QWidget* field);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    CounterpartWindowLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    std::unique_ptr<CounterpartStore> store_;

    QComboBox* fields_[4] = {};   // CmbTj0..3: type, name, site, contract
    QLabel* contractLabel_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* status_ = nullptr;
    QTableWidget* grid_ = nullptr;
    bool payablesPrintable_ = false;
};

} // namespace contracts
