#pragma once

#include "common/names.h"
#include "materials/bulk_receipt_store.h"
#include "materials/receipt_window.h"
#include "ui/header_fields.h"

#include <optional>
#include <vector>

namespace common { struct LineGridSetup; }

namespace materials {

// The dialogs the register opens (see ReceiptLinks); the materials picker
// writes by the names 类别2, 品名, 规格, 单位 and 单价.
using BulkReceiptLinks = ReceiptLinks;

// 建材入库登记 (caption 大材入库登记): registers bulk-material receipts, finds,
// shows, changes and deletes them and prints their vouchers. The store does
// every check that matters (rights at the moment of writing, stock, numbers);
// the document frame runs the toolbar, the list and the save; this window
// declares its fields, lines and lists and keeps its own rules (plans,
// contracts, pickers, look-ups).
class BulkReceiptRegister : public ReceiptWindow {
    Q_OBJECT
public:
    BulkReceiptRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        BulkReceiptLinks links = {}, QWidget* parent = nullptr,
                        common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~BulkReceiptRegister() override;

    static inline const QString kName = names::window::kBulkReceipts;
    static inline const QString kCaption = QStringLiteral("大材入库登记");
    static inline const QString kAskPrint = QStringLiteral("是否打印入库单");
    static inline const QString kPrintAfterReview = common::kPrintAfterReview;
    static inline const QString kNothingFound = common::DocumentWindow::kNothingFound;
    static inline const QString kFirstReceipt = common::DocumentWindow::kFirstDocument;
    static inline const QString kLastReceipt = common::DocumentWindow::kLastDocument;

    // Line grid columns.
    enum Column {
        kColName = 0, kColSpec, kColLoads, kColPlate, kColLoadWeight, kColUnit, kColQuantity, kColPrice, kColAmount, kColSubclass, kColStore,
        kColumnCount
    };

    // A double-click on a row of the list (0 is the first receipt).
    void openListedReceipt(int row) { openListed(row); }

protected:
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    double totalOnScreen() const override;

private:
    BulkReceipt receiptOnScreen() const;
    std::vector<BulkReceiptLine> linesOnScreen() const;
    void showLines(const std::vector<BulkReceiptLine>& lines);
    void writeLine(int row, const BulkReceiptLine& line);
    void writeSourceLine(int row, const BulkReceiptLine& line);
    void writeSourceLines(const std::vector<BulkReceiptLine>& lines);
    ReceiptLineSources<BulkReceiptLine> lineSources();

    // The line grid's columns and this window's rules over them.
    common::LineGridSetup lineGridSetup();
    std::optional<QString> proposedLoad(int row, int column);
    QStringList lineList(int row, int column);
    void lineChosen(int row, int column, const QString& text);
    void lookUpMaterial(int row);

    BulkReceiptStore store_;
    common::HeaderFields<BulkReceipt> header_;
};

} // namespace materials
