#pragma once

#include "common/names.h"
#include "dialogs/document_finder_dialog.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"
#include "materials/receipt_window.h"
#include "ui/printing.h"
#include "materials/bulk_receipt_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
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

// The dialogs the register opens. An empty function means the dialog is not
// in this program yet, and the window says so.
struct BulkReceiptLinks {
    // 批量选取Person for a site: writes the ticked site into this window's Cmb0.
    std::function<void(QWidget& window)> pickSite;
    // 银行帐号查询 in the supplier mode: the chosen supplier, nothing when closed.
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;
    // 银行帐号查询 in the account mode: (bank, account), nothing when closed.
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    // 原材料单据查询: lists the receipts found in this window's list.
    dialogs::DocumentFinder findReceipts;
    // 批量选取New over the bulk stock rows of the user's stores: writes the
    // ticked rows into the free lines, by the names 类别2, 品名, 规格, 单位
    // and 单价.
    std::function<void(QWidget& window, common::LineSink& lines)> pickMaterials;
};

// 建材入库登记 (caption 大材入库登记): registers bulk-material receipts, finds,
// shows, changes and deletes them and prints their vouchers. The store does
// every check that matters (rights at the moment of writing, stock, numbers);
// the document frame runs the toolbar, the list and the save; this window
// declares its fields, lines and lists and keeps its own rules (plans,
// contracts, pickers, look-ups).
class BulkReceiptRegister : public common::DocumentWindow {
    Q_OBJECT
public:
    BulkReceiptRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        BulkReceiptLinks links = {}, QWidget* parent = nullptr,
                        common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~BulkReceiptRegister() override;

    static inline const QString kName = names::window::kBulkReceipts;
    static inline const QString kCaption = QStringLiteral("大材入库登记");
    static inline const QString kAskDelete = QStringLiteral("您确认要删除该条记录吗！");
    static inline const QString kAskPrint = QStringLiteral("是否打印入库单");
    static inline const QString kPrintAfterReview = common::kPrintAfterReview;
    static inline const QString kChoosePaidFlag = QStringLiteral("请选择付款标志！");
    static inline const QString kChooseNameOrSubclass = QStringLiteral("请选择品名或二级类别！");
    static inline const QString kChooseName = QStringLiteral("请选择品名");
    static inline const QString kChooseSupplier = QStringLiteral("请选择供应商！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kStoreRequired = QStringLiteral("库房名称不能为空，请选择库房名称！");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kChoosePlan = QStringLiteral("请选择采购计划！");
    static inline const QString kNoPlans =
        QStringLiteral("该工地没有采购计划或者采购计划未审核通过，请检查或重新选择工地名称！");
    static inline const QString kPlanReceived = QStringLiteral("该采购计划已经入库完毕，请重新选择采购计划！");
    static inline const QString kContractMissesPlan =
        QStringLiteral("该供应商的该供销合同中的材料不在该采购计划中，请检查！");
    static inline const QString kNothingFound = common::DocumentWindow::kNothingFound;
    static inline const QString kFirstReceipt = common::DocumentWindow::kFirstDocument;
    static inline const QString kLastReceipt = common::DocumentWindow::kLastDocument;
    static inline const QString kDateRequired = QStringLiteral("入库日期不能为空！");
    static inline const QString kDateFormat = QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。");

    // Line grid columns.
    enum Column {
        kColName = 0, kColSpec, kColLoads, kColPlate, kColLoadWeight, kColUnit, kColQuantity, kColPrice, kColAmount, kColSubclass, kColStore,
        kColumnCount
    };
    static constexpr int kLineRows = 100;

    // Where 打印 sends the voucher: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    // A double-click on a row of the list (0 is the first receipt).
    void openListedReceipt(int row) { openListed(row); }

    // A click on a line cell: the checks, then the editor over the cell.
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

    BulkReceipt receiptOnScreen() const;
    std::vector<BulkReceiptLine> linesOnScreen() const;
    void showLines(const std::vector<BulkReceiptLine>& lines);
    void writeLine(int row, const BulkReceiptLine& line);
    void writeSourceLine(int row, const BulkReceiptLine& line);
    void writeSourceLines(const std::vector<BulkReceiptLine>& lines);

    void pickSite();
    void pickMaterials();
    ReceiptLineSources<BulkReceiptLine> lineSources();
    void fillBuyers();

    // The line grid's columns and this window's rules over them.
    common::LineGridSetup lineGridSetup();
    bool lineMayBeEdited(int row, int column);
    std::optional<QString> proposedLoad(int row, int column);
    QStringList lineList(int row, int column);
    void lineChosen(int row, int column, const QString& text);
    void lookUpMaterial(int row);
    void showTotal();

    platform::Db& db_;   // the clock and the voucher's report; every query is the store's
    const common::Session& session_;
    BulkReceiptLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    BulkReceiptStore store_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;

    common::HeaderFields<BulkReceipt> header_;
    common::PaymentFields* payment_ = nullptr;
    QComboBox* plan_ = nullptr;
    QComboBox* contract_ = nullptr;
    QLineEdit* total_ = nullptr;
    QPushButton* batchButton_ = nullptr;
    common::LineGrid* grid_ = nullptr;
    QTableWidget* lines_ = nullptr;      // the grid's table
    std::unique_ptr<ReceiptHeaderSources> sources_;
};

} // namespace materials
