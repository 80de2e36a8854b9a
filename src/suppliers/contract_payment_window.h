#pragma once

// 供销合同付款管理 (caption 供销合同付款登记): payments to suppliers on purchase
// contracts. The entry panel Picture1 takes one payment in the order
// supplier, contract (which brings its site), kind, amount, way and bank;
// the list panel Picture2 (over it while shown) finds the payments of the
// user's sites. The payment store's contract book decides every write: the
// contract, the limits, the review level, the maker and the stale screen;
// the window proposes amounts and offers only what the store will accept.

#include "common/names.h"
#include "suppliers/settlement_query.h"
#include "suppliers/supplier_payment_store.h"
#include "suppliers/supplier_payment_window.h"
#include "ui/printing.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace platform {
class Db;
class Prompter;
}

namespace suppliers {

// The shared dialogs the window opens, given by its registration.
struct ContractPaymentLinks {
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;                       // 供应商选取
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;  // bank, account
    // 结算查询 in its contract-payment mode: the settlement taken, nothing when closed.
    std::function<std::optional<SettlementToPay>(QWidget& window, const PaymentCaller& caller)> pickSettlement;
    VoucherPrint printVoucher;
};

class ContractPaymentWindow : public QDialog {
    Q_OBJECT
public:
    ContractPaymentWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                          ContractPaymentLinks links, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kPurchaseContractPayments;
    static inline const QString kPrintOffer = QStringLiteral("是否打印付款单");
    static inline const QString kPrintAfterReview = QStringLiteral("审核通过方可打印付款单！");
    static inline const QString kNothingFound = QStringLiteral("系统没有查询到记录！");
    static inline const QString kChooseSupplier = QStringLiteral("请选择供应商！");
    static inline const QString kSupplierFirst = QStringLiteral("供应商名称不能为空,请检查");
    static inline const QString kContractFirst = QStringLiteral("供销合同编号不能为空,请检查");
    static inline const QString kAboveFirst =
        QStringLiteral("上述项目不能为空(供应商名称,供销合同编号,工地名称,付款类别)，请检查！");
    static inline const QString kChoosePaymentToPrint = QStringLiteral("请查询出您要打印的付款单！");
    static inline const QString kAskDelete = QStringLiteral("您确定删除该合同付款单吗？");
    static inline const QString kFirst = QStringLiteral("已经到了第一条！");
    static inline const QString kLast = QStringLiteral("已经到了最后一条！");

    // Where the voucher goes: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildEntryPanel();
    QWidget* buildListPanel();
    void command(const QString& caption);
    void find();
    void add();
    void removeShown();
    void save();
    void print();
    void resetEntry();
    void runQuery();
    void loadListed(int row);
    void step(int by);
    void showReview(const ShownPayment& shown);
    void pickSupplier();
    void chooseContract();
    void chooseClass();
    void chooseWay();
    void pickSettlement();
    void enterAmount();
    bool checkAmount();
    void checkOrder(QObject* watched);
    void refillOnFocus(QObject* watched);
    SupplierPayment paymentOnPanel() const;
    void focusField(const QString& field);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    ContractPaymentLinks links_;
    SupplierPaymentStore store_;
    common::ReportOutput printOutput_;

    QToolBar* tobarFk_ = nullptr;
    QToolBar* toolbar2_ = nullptr;
    QWidget* picture1_ = nullptr;
    QWidget* picture2_ = nullptr;
    std::array<QLineEdit*, 10> txtFk_{};
    std::array<QComboBox*, 5> cmbFk_{};
    QDateEdit* dtpFk_ = nullptr;
    QPushButton* cmdFind_ = nullptr;
    QPushButton* cmdJsbh_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QGroupBox* frmSh_ = nullptr;
    std::array<QLineEdit*, 4> txtSh_{};
    QLabel* labSh_ = nullptr;
    std::array<QComboBox*, 7> cmbFind_{};   // elements 1 to 6
    std::array<QLineEdit*, 2> txtFind_{};
    std::array<QDateEdit*, 2> dtp_{};
    QTableWidget* msf_ = nullptr;

    int formMode_ = 0;              // 0 nothing, 1 adding, 2 shown, 3 deleting
    bool amountAllowed_ = false;
    double oldAmount_ = 0;          // the shown payment's amount while its limit counts it
    QString shownVersion_;
    QString voucherNumber_;         // the effective payment 打印 prints
    int listRow_ = -1;
};

} // namespace suppliers
