#pragma once

#include "common/names.h"
#include "ui/printing.h"
#include "masterdata/stock_query_store.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QTableWidget;
class QToolBar;

namespace common {
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace masterdata {

// The dialogs the stock query opens. The pickers write what the user chose
// straight into this window's boxes, found by their object names (Cmb4;
// Cmb0, Cmb3, Cmb1, Cmb2 and Cmb4). An empty function means the dialog is
// not available in this program, and the window says so.
struct StockQueryLinks {
    // 批量选取Person over the user's stores.
    std::function<void(QWidget& window)> pickStore;
    // 批量选取New as "单一选取" over the user's stores and their classes.
    std::function<void(QWidget& window)> pickMaterial;
    // 原材料库存明细 of one material in one store, shown modally.
    std::function<void(QWidget& window, const QString& category, const QString& name, const QString& spec,
                       const QString& storeName)>
        showLedger;
};

// 原材料库存查询 (原材料查询): lists the stock rows of the user's stores that
// match the filters, with each row's value and the total, exports the list
// and prints it.
class StockQueryWindow : public QDialog {
    Q_OBJECT
public:
    StockQueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                     StockQueryLinks links = {}, QWidget* parent = nullptr,
                     common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kStockQuery;
    static inline const QString kQueryFailed = QStringLiteral("显示明细表出错，请稍后在试！");
    static inline const QString kChooseCategory = QStringLiteral("请选择材料类别");
    static inline const QString kChooseCategoryAndName = QStringLiteral("请选择材料类别和材料名称！");
    static inline const QString kNothingToPrint = QStringLiteral("列表中没有符合的打印数据，请先查询，再打印！");
    static inline const QString kExported = QStringLiteral("数据导出成功！");
    static inline const QString kExportFailed = QStringLiteral("由于某种原因，导出数据失败，请梢后在试！");
    static inline const QString kChooseLine = QStringLiteral("请在查询结果栏选中要查看的物资！");

    // Where 打印 sends the list: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    // The toolbar buttons, by caption.
    void command(const QString& caption);
    bool RunStockQuery();
    void ClearStockFilters();
    void ResetStockGrid();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QComboBox* filterBox(int index, const QStringList& items = {});
    void enteredFilter(int index);
    StockQueryFilters filters() const;
    void ExportStockGrid();
    void PrintStockList();
    void showDetail();
    void pickStore();
    void pickMaterial();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    StockQueryLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    StockQueryStore store_;
    QComboBox* cmb_[6] = {};
    QTableWidget* grid_ = nullptr;
    QLineEdit* total_ = nullptr;
};

} // namespace masterdata
