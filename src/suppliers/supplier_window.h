#pragma once

// 供应商管理: the suppliers, their transport tools and agreed prices, and the
// two older pages on which a supplier is paid and settled at one site
// without contract and without review. The main window offers the pages
// the user's functions grant (never the last two), the pick lists' add
// button the first alone; an opener that hands over no page gets all five.

#include "common/session.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_payment_window.h"
#include "suppliers/supplier_records_store.h"
#include "suppliers/settlement_query_window.h"
#include "suppliers/supplier_settlement_store.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace platform {
class Db;
class Prompter;
}
namespace common {
class SearchBox;
class UnsettledWrite;
}
namespace app { struct WindowProfile; }

namespace suppliers {

struct SettlementFields;

// A page list refilled from rows (each cell as `text` gives it, or its
// field text), no row current.
void fillGrid(QTableWidget* grid, const platform::Rows& rows, const std::function<QString(int, int)>& text);
void refillCombo(QComboBox* combo, const QStringList& items);

// The shared dialogs the window opens, given by its registration.
struct SupplierLinks {
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;   // 供应商选取, every supplier
    std::function<void(QWidget& window)> pickPaymentSite;                 // writes CmbFK4
    std::function<void(QWidget& window)> pickSettlementSite;              // writes CmbJS3
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    std::function<void(QWidget& window, const QString& category)> pickMaterial;  // writes CmbJG2, CmbJG3, Cmbdw
    std::function<void(const QString& workTable, const QString& reportFile)> print;
    VoucherPrint printVoucher;   // the payment page's voucher
    // 结算查询 in a mode: the settlement picked, nothing when closed.
    std::function<std::optional<PickedSettlement>(QWidget& window, int mode, const PaymentCaller& caller)> pickSettlement;
};

class SupplierWindow : public QDialog {
    Q_OBJECT
public:
    enum Page { SupplierPage, ToolPage, PricePage, PaymentPage, SettlementPage };

    SupplierWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                   SupplierLinks links, QWidget* parent = nullptr);

    // The pages the opener offers and the one to show first; without a
    // selected page (the pick lists) all five are offered.
    void applyProfile(const app::WindowProfile& profile);

    // Where the payment voucher goes: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kSaveAnother = QStringLiteral("保存成功，是否继续添加下一条记录?");
    static inline const QString kConfirmSupplierDelete = QStringLiteral("您确信要删除该供应商？");
    static inline const QString kConfirmToolDelete = QStringLiteral("您确信要删除该运输工具？");
    static inline const QString kConfirmPriceDelete = QStringLiteral("您确信要删除该信息？");
    static inline const QString kPrintPayment = QStringLiteral("是否打印付款单");
    static inline const QString kConfirmSettle = QStringLiteral("您确认结算吗？");
    static inline const QString kConfirmSettlementDelete = QStringLiteral("您确认删除该结算吗,请慎重操作？");
    static inline const QString kChooseCategory = QStringLiteral("请选择类别！");
    static inline const QString kChooseName = QStringLiteral("请选择品名！");
    static inline const QString kChooseMaterialCategory = QStringLiteral("请选择材料类别！");
    static inline const QString kNoPaymentChosen = QStringLiteral("请先选择要打印的付款单！");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kChooseSupplier = QStringLiteral("请选择供应商名称！");
    static inline const QString kBadDate = QStringLiteral("日期格式不正确，正确的格式应该为：yyyy-mm-dd");
    static inline const QString kNoAmountYet = QStringLiteral("请输入支取金额！");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // frame
    void buildFrame();
    void loadSupplierList();
    void showSupplierRecords(int row);
    void treeClicked(const QString& key);
    void askSaveAnother(const std::function<void()>& add);

    // suppliers
    QWidget* buildSupplierPage();
    void fillSupplierList(const platform::Rows& rows);
    void supplierToolbar(const QString& caption);
    void addSupplier();
    void showSupplierRow(int row);
    void saveSupplier();
    // An earlier save of the supplier added or changed here was stored
    // after all: the page shows that supplier from its list, open for a
    // change (common/unsettled_write.h).
    void showStoredSupplier(const QString& number);
    void holdSupplierAsSaved();
    void deleteSupplier();
    void printSuppliers();
    void resetSupplierPage();

    // transport tools
    QWidget* buildToolPage();
    void fillToolList(const platform::Rows& rows);
    void toolToolbar(const QString& caption);
    void addTool();
    void showToolRow(int row);
    void toolSupplierChosen();
    void showHaulagePrice(const QString& supplier);
    void saveTool();
    void deleteTool();
    void resetToolPage();

    // prices
    QWidget* buildPricePage();
    void fillPriceList(const platform::Rows& rows);
    void priceToolbar(const QString& caption);
    void addPrice();
    void showPriceRow(int row);
    void priceSupplierChosen();
    void fillPriceCombo(int index);
    void savePrice();
    void showPriceSaved();
    void deletePrice();
    void resetPricePage();

    // payments
    QWidget* buildPaymentPage();
    void paymentToolbar(const QString& caption);
    void addPayment();
    void showPaymentRow(int row);
    // An earlier save of the payment added here was stored after all: the
    // page shows that payment from its list (common/unsettled_write.h).
    void showStoredPayment(const QString& number);
    void holdPaymentAsSaved();
    void enterAmount();
    bool leaveAmount();
    void enterCapitals();
    void savePayment();
    void deletePayment();
    void previewPayment();
    void resetPaymentPage();

    // settlements
    QWidget* buildSettlementPage();
    void settlementToolbar(const QString& caption);
    void pickSettlementSite();
    void periodLeft(int index);
    void computePeriodAmounts();
    void settle();
    void deleteSettlement();
    void clearSettlementPage();
    std::optional<QString> askSettlementPassword();
    SupplierPayment paymentOnPage() const;
    SettlementFields settlementFields() const;
    SupplierSettlement settlementOnPage() const;
    void printSettlementDetail(int which);
    void pickSettlementToPay();
    void querySettlement();

    void focusField(QWidget* field);
    void tellNotAvailable();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    SupplierLinks links_;
    common::ReportOutput printOutput_;
    int editMode_ = 0;
    bool loading_ = false;
    // The supplier row a click just made current: the click that follows
    // reads nothing again (a failed read is told once).
    int rowMadeCurrent_ = -1;
    // A field that sends the focus back after its message: the moves that
    // follow raise no second message.
    bool refocusing_ = false;

    QTreeWidget* tree_ = nullptr;
    QTableWidget* supplierList_ = nullptr;  // MSF
    QTabWidget* tabs_ = nullptr;

    QToolBar* supplierBar_ = nullptr;
    QWidget* supplierFields_ = nullptr;
    QTableWidget* supplierGrid_ = nullptr;
    std::array<QLineEdit*, 10> txt_{};
    QListWidget* kinds_ = nullptr;
    QCheckBox* costed_ = nullptr;
    common::SearchBox* search_ = nullptr;

    QToolBar* toolBar_ = nullptr;
    QWidget* toolFields_ = nullptr;
    QTableWidget* toolGrid_ = nullptr;
    QComboBox* toolSupplier_ = nullptr;
    std::array<QLineEdit*, 6> txtGj_{};
    std::array<QLabel*, 2> haulageLabels_{};
    RowKey shownTool_;

    QToolBar* priceBar_ = nullptr;
    QWidget* priceFields_ = nullptr;
    QTableWidget* priceGrid_ = nullptr;
    std::array<QComboBox*, 4> cmbJg_{};
    QComboBox* unit_ = nullptr;
    std::array<QLineEdit*, 3> txtJg_{};
    QLabel* priceLabel_ = nullptr;
    RowKey shownPrice_;
    // The price page's saves are an entry of their own among the window's.
    static inline const QString kPriceEntry = QStringLiteral("price");
    static inline const QString kSupplierEntry = QStringLiteral("supplier");
    static inline const QString kToolEntry = QStringLiteral("tool");
    static inline const QString kPaymentEntry = QStringLiteral("payment");
    static inline const QString kSettlementEntry = QStringLiteral("settlement");
    common::UnsettledWrite* unsettledPrice_ = nullptr;   // a price save whose outcome is not known yet; owned by the window

    QToolBar* paymentBar_ = nullptr;
    QTableWidget* paymentGrid_ = nullptr;
    std::array<QLineEdit*, 8> txtFk_{};
    std::array<QComboBox*, 5> cmbFk_{};
    QDateEdit* paymentDate_ = nullptr;
    QLabel* settledLabel_ = nullptr;
    QString paymentVersion_;       // of the payment shown, for a change or delete
    QString supplierVersion_;      // of the supplier shown, likewise

    QToolBar* settlementBar_ = nullptr;
    std::array<QComboBox*, 5> cmbJs_{};
    std::array<QLineEdit*, 6> txtJs_{};
    QLineEdit* settlementNumber_ = nullptr;
    QLineEdit* bank_ = nullptr;
    QLineEdit* bankAccount_ = nullptr;
    QLineEdit* rentTo_ = nullptr;
    std::array<QLineEdit*, 2> period_{};
    std::array<QDateEdit*, 2> periodPicker_{};
    QDateEdit* settledOn_ = nullptr;
    // Another settlement date reads the figures again once the user pauses.
    QTimer* rentDayFigures_ = nullptr;
    QString shownSettlementVersion_;              // of the settlement the query loaded
    std::optional<QString> settlementOpenRows_;   // what the figures were read from
};

} // namespace suppliers
