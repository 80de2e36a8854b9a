#pragma once

#include "common/names.h"
#include "dialogs/document_finder_dialog.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"
#include "materials/receipt_window.h"
#include "ui/printing.h"
#include "materials/sundry_receipt_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace common {
class LineGrid;
struct LineGridSetup;
class LineSink;
class PaymentFields;
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace materials {

// The dialogs the window opens; an empty function means the dialog is not in
// this program yet and the window says so.
struct SundryReceiptLinks {
    std::function<void(QWidget& window)> pickSite;   // writes the ticked site into Cmb0
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    dialogs::DocumentFinder findReceipts;   // 原材料单据查询: the receipts found into the list
    // 批量选取New over the sundry stock rows: ticked rows into the free lines.
    std::function<void(QWidget& window, common::LineSink& lines)> pickMaterials;
};

// 零星材料入库管理 (caption 零星材料入库): registers sundry-material receipts,
// finds, shows, changes and deletes them and prints their vouchers. The
// document frame runs the toolbar, list and save protocol; the store every
// check that matters; this window declares its fields and lines and keeps
// its sources (plans, contracts, picker) and price proposals.
class SundryReceiptWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    SundryReceiptWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        SundryReceiptLinks links = {}, QWidget* parent = nullptr,
                        common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~SundryReceiptWindow() override;

    static inline const QString kName = names::window::kSundryReceipts;
    static inline const QString kCaption = QStringLiteral("零星材料入库");
    static inline const QString kAskPrint = QStringLiteral("是否打印入库单");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kChoosePlan = QStringLiteral("请选择采购计划！");
    static inline const QString kChooseSupplier = QStringLiteral("请选择供应商！");
    static inline const QString kNoPlans =
        QStringLiteral("该工地没有采购计划或者采购计划未审核通过，请检查或重新选择工地名称！");
    static inline const QString kPlanReceived = QStringLiteral("该采购计划已经入库完毕，请重新选择采购计划！");
    static inline const QString kContractMissesPlan =
        QStringLiteral("该供应商的该供销合同中的材料不在该采购计划中，请检查！");
    static inline const QString kDateRequired = QStringLiteral("入库日期不能为空！");
    static inline const QString kDateFormat = QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");

    enum Column { kColName = 0, kColSpec, kColUnit, kColQuantity, kColPrice, kColAmount, kColSubclass, kColStore, kColumnCount };
    static constexpr int kLineRows = 100;

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }
    // A double-click on a row of the list (0 is the first receipt).
    void openListedReceipt(int row) { openListed(row); }
    // A click on a line cell: the editor over the cell.
    void placeEditor(int row, int column);
    // The editor now over the line grid, if any (TxtIn or CmbIn).
    QWidget* lineEditor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void clearDocument() override;
    void resetDocument() override;
    void startDocument() override;
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    void finishEditing() override;

private:
    QWidget* buildEntryPanel();
    void fillNewHeader();
    SundryReceipt receiptOnScreen() const;
    std::vector<SundryReceiptLine> linesOnScreen() const;
    void writeLine(int row, const SundryReceiptLine& line, bool withStore = true);
    void writeLines(const std::vector<SundryReceiptLine>& lines, bool withStore);

    void pickSite();
    void pickMaterials();
    ReceiptLineSources<SundryReceiptLine> lineSources();

    common::LineGridSetup lineGridSetup();
    QStringList lineList(int row, int column);
    void lineChosen(int row, int column, const QString& text);
    void showTotal();

    platform::Db& db_;
    const common::Session& session_;
    SundryReceiptLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    SundryReceiptStore store_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;

    common::HeaderFields<SundryReceipt> header_;
    common::PaymentFields* payment_ = nullptr;
    QComboBox* plan_ = nullptr;
    QComboBox* contract_ = nullptr;
    QLineEdit* total_ = nullptr;
    QPushButton* batchButton_ = nullptr;
    common::LineGrid* grid_ = nullptr;
    QTableWidget* lines_ = nullptr;
    std::unique_ptr<ReceiptHeaderSources> sources_;
};

} // namespace materials
