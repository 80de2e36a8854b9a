#pragma once

#include "common/names.h"
#include "dialogs/document_finder_dialog.h"
#include "materials/direct_delivery_store.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"
#include "materials/receipt_window.h"
#include "ui/printing.h"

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

struct ReceiptVoucher;

// The dialogs the window opens. An empty function means the dialog is not
// in this program yet, and the window says so.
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
class DirectDeliveryWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    DirectDeliveryWindow(const DirectDeliveryWindowSpec& spec, platform::Db& db, platform::Prompter& prompter,
                         const common::Session& session, DirectDeliveryLinks links = {}, QWidget* parent = nullptr,
                         common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~DirectDeliveryWindow() override;

    static inline const QString kAskDelete = QStringLiteral("您确认要删除该条记录吗！");
    static inline const QString kChoosePaidFlag = QStringLiteral("请选择付款标志！");
    static inline const QString kChoosePaymentWay = QStringLiteral("请选择付款方式！");
    static inline const QString kChooseNameOrSubclass = QStringLiteral("请选择品名或二级类别！");
    static inline const QString kChooseName = QStringLiteral("请选择品名");
    static inline const QString kChooseSupplier = QStringLiteral("请选择供应商！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kStoreRequired = QStringLiteral("库房名称不能为空，请选择库房名称！");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kSiteRequired = QStringLiteral("工地名称不能为空，请选择工地名称！");
    static inline const QString kChooseSiteAndDepartment = QStringLiteral("请选择工地名称和领料部门");
    static inline const QString kChoosePlan = QStringLiteral("请选择采购计划！");
    static inline const QString kNoPlans =
        QStringLiteral("该工地没有采购计划或者采购计划未审核通过，请检查或重新选择工地名称！");
    static inline const QString kPlanDelivered = QStringLiteral("该采购计划已经入库完毕，请重新选择采购计划！");
    static inline const QString kContractMissesPlan =
        QStringLiteral("该供应商的该供销合同中的材料不在该采购计划中，请检查！");
    static inline const QString kDateFormat = QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。");
    static constexpr int kLineRows = 100;

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }
    // The grid column of a line field; -1 when the kind has none.
    int column(LineField field) const;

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

    DirectDelivery deliveryOnScreen() const;
    std::vector<DirectDeliveryLine> linesOnScreen() const;
    void showLines(const std::vector<DirectDeliveryLine>& lines);
    void writeLine(int row, const DirectDeliveryLine& line);
    void writeSourceLines(const std::vector<DirectDeliveryLine>& lines);
    void setCell(int row, LineField field, const QString& text);
    QString cell(int row, LineField field) const;
    double number(int row, LineField field) const;

    void pickSite();
    void pickMaterials();
    ReceiptLineSources<DirectDeliveryLine> lineSources();
    void fillRecipientList(QObject* field);

    common::LineGridSetup lineGridSetup();
    bool lineMayBeEdited(int row, int column);
    std::optional<QString> proposedLoad(int row, int column);
    QStringList lineList(int row, int column);
    void lineChosen(int row, int column, const QString& text);
    void lookUpMaterial(int row);
    void showTotal();

    const DirectDeliveryWindowSpec& spec_;
    platform::Db& db_;   // the clock and the voucher's report; every query is the store's
    const common::Session& session_;
    DirectDeliveryLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    DirectDeliveryStore store_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;

    common::HeaderFields<DirectDelivery> header_;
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
