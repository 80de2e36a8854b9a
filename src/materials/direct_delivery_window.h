#pragma once

#include "common/names.h"
#include "materials/direct_delivery_store.h"
#include "materials/receipt_window.h"
#include "ui/header_fields.h"

#include <optional>
#include <vector>

namespace common { struct LineGridSetup; }

namespace materials {

struct ReceiptVoucher;

// The dialogs the window opens, as ReceiptLinks with the finder of
// deliveries. An empty function means the dialog is not in this program yet,
// and the window says so.
struct DirectDeliveryLinks {
    std::function<void(QWidget& window)> pickSite;                                      // 批量选取Person → Cmb0
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;                // 银行帐号查询, suppliers
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    dialogs::DocumentFinder findDeliveries;                                              // 原材料单据查询
    std::function<void(QWidget& window, common::LineSink& lines)> pickMaterials;        // 批量选取New
};

// What a line grid column holds.
enum class LineField { Name, Spec, Loads, Plate, LoadWeight, Unit, Quantity, Price, Amount, Subclass, Store };

// Where the bulk and the sundry delivery windows differ.
struct DirectDeliveryWindowSpec {
    QString name;
    QString documentTitle;           // 大材直进直出单 / 零星材料直进直出单
    int finderCode = 0;
    const DirectDeliveryKind* kind = nullptr;
    const ReceiptVoucher* voucher = nullptr;
    QStringList listHeaders;
    QList<int> listWidths;
    std::vector<LineField> columns;  // the grid's columns, in order
    QStringList units;
    QString askPrint;
    QString waitingNotice = common::kSavedAwaitingReview;   // told after a save that waits for review
    // A paid delivery's lines are entered only once its payment way is given.
    bool lineNeedsPaymentWay = false;
    QString notes;
};

const DirectDeliveryWindowSpec& bulkDirectDeliveryWindow();
const DirectDeliveryWindowSpec& sundryDirectDeliveryWindow();

// 大材直进直出管理 and 零星材料直进直出管理: registers the direct deliveries,
// finds, shows, changes and deletes them and prints their vouchers. The
// store decides every write; the document frame runs the toolbar, the list
// and the save; this window declares its fields, lines and lists and keeps
// its own rules (plans, contracts, pickers, look-ups).
class DirectDeliveryWindow : public ReceiptWindow {
    Q_OBJECT
public:
    DirectDeliveryWindow(const DirectDeliveryWindowSpec& spec, platform::Db& db, platform::Prompter& prompter,
                         const common::Session& session, DirectDeliveryLinks links = {}, QWidget* parent = nullptr,
                         common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~DirectDeliveryWindow() override;

    static inline const QString kSiteRequired = QStringLiteral("工地名称不能为空，请选择工地名称！");
    static inline const QString kChooseSiteAndDepartment = QStringLiteral("请选择工地名称和领料部门");

    // The grid column of a line field; -1 when the kind has none.
    int column(LineField field) const;

protected:
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    double totalOnScreen() const override;
    void fillListOnEntry(QObject* field) override;

private:
    DirectDelivery deliveryOnScreen() const;
    std::vector<DirectDeliveryLine> linesOnScreen() const;
    void showLines(const std::vector<DirectDeliveryLine>& lines);
    void writeLine(int row, const DirectDeliveryLine& line);
    void writeSourceLines(const std::vector<DirectDeliveryLine>& lines);
    void setCell(int row, LineField field, const QString& text);
    QString cell(int row, LineField field) const;
    double number(int row, LineField field) const;
    QString typedAmountRefusal(int row, int column, int amountColumn) const;
    ReceiptLineSources<DirectDeliveryLine> lineSources();

    common::LineGridSetup lineGridSetup();
    std::optional<QString> proposedLoad(int row, int column);
    QStringList lineList(int row, int column);
    void lineChosen(int row, int column, const QString& text);
    void lookUpMaterial(int row);
    void priceTypedSpec(int row);

    const DirectDeliveryWindowSpec& spec_;
    DirectDeliveryStore store_;
    common::HeaderFields<DirectDelivery> header_;
};

} // namespace materials
