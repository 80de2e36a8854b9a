#pragma once

#include "common/names.h"
#include "materials/receipt_window.h"
#include "materials/sundry_receipt_store.h"
#include "ui/header_fields.h"

#include <QList>
#include <optional>
#include <vector>

namespace common { struct LineGridSetup; }

namespace materials {

// The dialogs the window opens (see ReceiptLinks); the materials picker
// reads the sundry stock rows.
using SundryReceiptLinks = ReceiptLinks;

// What tells the two registers of sundry receipts apart. 零星材料入库管理 and
// FrmTh (退货管理, its menu entry beside it) share the store, the LR series, the
// review kind and its review window; FrmTh differs only in its names, its
// column widths and a few of the frame's editor rules.
struct SundryReceiptProfile {
    QString name;                  // the registry's and objectName()
    QString caption;               // the window's caption
    QString title;                 // over the receipt's header
    QList<int> listWidths;         // twips, per list column
    std::vector<int> lineWidths;   // twips, per line column
    bool paymentClosesEditor = false;
    bool planLeftAsksSite = false;
    bool shownPlanShowsField = true;
    bool pickShowsTotal = true;
};
const SundryReceiptProfile& sundryReceiptProfile();
// FrmTh: the caption says 退货 although the window receives goods into stock.
const SundryReceiptProfile& goodsReturnProfile();

// 零星材料入库管理 (caption 零星材料入库): registers sundry-material receipts,
// finds, shows, changes and deletes them and prints their vouchers. The
// document frame runs the toolbar, list and save protocol; the store every
// check that matters; this window declares its fields and lines and keeps
// its sources (plans, contracts, picker) and price proposals.
class SundryReceiptWindow : public ReceiptWindow {
    Q_OBJECT
public:
    SundryReceiptWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        SundryReceiptLinks links = {}, QWidget* parent = nullptr,
                        common::PrinterProbe printerProbe = common::systemHasPrinter,
                        const SundryReceiptProfile& profile = sundryReceiptProfile());
    ~SundryReceiptWindow() override;

    static inline const QString kName = names::window::kSundryReceipts;
    static inline const QString kGoodsReturnName = names::window::kGoodsReturns;
    static inline const QString kCaption = QStringLiteral("零星材料入库");
    static inline const QString kAskPrint = QStringLiteral("是否打印入库单");

    enum Column { kColName = 0, kColSpec, kColUnit, kColQuantity, kColPrice, kColAmount, kColSubclass, kColStore, kColumnCount };

    // A double-click on a row of the list (0 is the first receipt).
    void openListedReceipt(int row) { openListed(row); }

protected:
    void clearDocument() override;
    void startDocument() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    double totalOnScreen() const override;

private:
    SundryReceipt receiptOnScreen() const;
    std::vector<SundryReceiptLine> linesOnScreen() const;
    void writeLine(int row, const SundryReceiptLine& line, bool withStore = true);
    void writeLines(const std::vector<SundryReceiptLine>& lines, bool withStore);
    ReceiptLineSources<SundryReceiptLine> lineSources();

    common::LineGridSetup lineGridSetup(const std::vector<int>& widths);
    QStringList lineList(int row, int column);
    void lineChosen(int row, int column, const QString& text);
    void setPrice(int row, double price);
    void priceTypedSpec(int row);

    SundryReceiptStore store_;
    common::HeaderFields<SundryReceipt> header_;
};

} // namespace materials
