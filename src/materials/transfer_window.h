#pragma once

#include "common/messages.h"
#include "common/names.h"
#include "materials/transfer_store.h"
#include "ui/grid_helper.h"
#include "ui/line_entry_window.h"
#include "ui/printing.h"

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace materials {

// Where 材料调拨查询 puts the transfer lines it finds for the transfer window.
class TransferLinesSink {
public:
    virtual ~TransferLinesSink() = default;
    virtual void showFoundLines(const std::vector<TransferLine>& lines) = 0;
};

// The dialogs the transfer window opens; an empty one says it is not in the
// program yet.
struct TransferLinks {
    std::function<void(QWidget& window)> pickSourceStore;   // into Txt2
    std::function<void(QWidget& window)> pickTargetStore;   // into Txt6
    std::function<void(QWidget& window)> pickSourceSite;    // into Txt3
    std::function<void(QWidget& window)> pickTargetSite;    // into Txt7
    // 批量选取New over the source store alone: 品名, 规格, 单位, 数量, 类别
    // and 单位平均价格 of the first ticked row into the line fields.
    std::function<void(QWidget& window, const QString& sourceStore)> pickMaterial;
    // 材料调拨查询 for this window: each 确定 replaces the grid's lines.
    std::function<void(QWidget& window, TransferLinesSink& sink)> findTransfers;
};

// 材料调拨管理: a transfer's lines are typed one at a time in the fields and
// 确认 puts them into the grid MSH; 保存 saves the grid (new lines get
// consecutive numbers, found lines keep theirs). 查找 loads saved lines; a
// line clicked comes into the fields, to be changed or deleted by its maker
// or the superuser. 导出 writes the grid to a workbook.
class TransferWindow : public common::LineEntryWindow, public TransferLinesSink {
    Q_OBJECT
public:
    TransferWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                   TransferLinks links = {}, QWidget* parent = nullptr,
                   common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~TransferWindow() override;

    static inline const QString kName = names::window::kTransfers;
    static inline const QString kCaption = QStringLiteral("材料调拨管理");
    static inline const QString kAskPrint = QStringLiteral("是否打印调拨单");
    static inline const QString kAskContinue = QStringLiteral("是否继续添加？");
    static inline const QString kFieldsRequired = QStringLiteral("填写项不能为空，请检查！");
    static inline const QString kNoPrintData = QStringLiteral("没有查询的数据系统无法打印！");
    static inline const QString kPrintDataError = common::kPrintDataError;
    static inline const QString kChooseSourceStore = QStringLiteral("请选择要调拨的库房名称！");
    static inline const QString kUnknownStore = QStringLiteral("该库房名称不存在,请检查！");
    static inline const QString kNoStock = QStringLiteral("库存没有该物资，请核实！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kExporting = common::kExportingGrid;
    static inline const QString kExported = common::kGridExported;
    static inline const QString kExportFailed = common::kGridExportFailed;
    static QString overStockText(double available);

    // Grid columns: 0 the row number, then the 17 columns of 材料调拨表.
    enum Column {
        kColRow = 0, kColNumber, kColDate, kColName, kColSpec, kColUnit, kColQuantity, kColCategory, kColSourceStore,
        kColTargetStore, kColSourceSite, kColTargetSite, kColTransferrer, kColCollector, kColMaker, kColRemark,
        kColPrice, kColAmount, kColumnCount
    };

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }
    void showFoundLines(const std::vector<TransferLine>& lines) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void clearDocument() override;
    void startDocument() override;
    void pickOnStart() override;
    void findDocuments() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    common::DocumentState afterDelete() override;

private:
    enum class LineMode { None, Append, Rewrite };

    QWidget* buildEntryPanel();
    void fillList(QObject* field);
    void specChosen();
    void recomputeAmount();
    void checkSourceStock();
    std::optional<QString> emptyField();
    void confirmLine() override;
    bool showStoredLines(const QStringList& numbers) override;
    void nextLine();
    void cancelLine();
    void clearLine();
    void loadRow(int row) override;
    void pick(const std::function<void(QWidget&)>& picker);
    void pickMaterial();
    void exportGrid();
    void clearFields();

    TransferLine fieldLine() const;
    TransferLine gridLine(int row) const;
    std::vector<TransferLine> gridLines() const;
    void writeRow(int row, const TransferLine& line);
    QWidget* fieldControl(const QString& field) const;

    platform::Db& db_;
    const common::Session& session_;
    TransferLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    TransferStore store_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;

    QLineEdit* txt_[12] = {};
    QComboBox* cmb_[5] = {};
    QPushButton* cmd_[7] = {};
    LineMode mode_ = LineMode::None;
    QStringList lastSaved_;   // the numbers the last save stored, for its voucher
};

} // namespace materials
