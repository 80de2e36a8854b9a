#pragma once

// 供销合同付款管理 (caption 供销合同付款登记): payments to suppliers on purchase
// contracts. The entry panel Picture1 takes one payment in the order
// supplier, contract (which brings its site), kind, amount, way and bank;
// the list panel Picture2 (over it while shown) finds the payments of the
// user's sites. The payment store's contract book decides every write: the
// contract, the limits, the review level, the maker and the stale screen;
// the window proposes amounts and offers only what the store will accept.

#include "common/names.h"
#include "suppliers/payment_window.h"
#include "suppliers/settlement_query.h"

#include <functional>
#include <optional>

namespace purchasing {

// The shared dialogs the window opens, given by its registration.
struct PurchaseContractPaymentLinks : suppliers::PaymentLinks {
    // 结算查询 in its contract-payment mode: the settlement taken, nothing when closed.
    std::function<std::optional<suppliers::SettlementToPay>(QWidget& window, const suppliers::PaymentCaller& caller)> pickSettlement;
};

class PurchaseContractPaymentWindow : public suppliers::PaymentWindowBase {
    Q_OBJECT
public:
    PurchaseContractPaymentWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                          PurchaseContractPaymentLinks links, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kPurchaseContractPayments;
    static inline const QString kPrintOffer = QStringLiteral("是否打印付款单");
    static inline const QString kPrintAfterReview = QStringLiteral("审核通过方可打印付款单！");
    static inline const QString kSupplierFirst = QStringLiteral("供应商名称不能为空,请检查");
    static inline const QString kContractFirst = QStringLiteral("供销合同编号不能为空,请检查");
    static inline const QString kAboveFirst =
        QStringLiteral("上述项目不能为空(供应商名称,供销合同编号,工地名称,付款类别)，请检查！");
    static inline const QString kChoosePaymentToPrint = QStringLiteral("请查询出您要打印的付款单！");
    static inline const QString kAskDelete = QStringLiteral("您确定删除该合同付款单吗？");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEntryPanel() override;
    QWidget* buildListPanel() override;
    void find() override;
    void add() override;
    void removeShown() override;
    void save() override;
    void print() override;
    void resetCommand() override;
    void runQuery() override;
    void fillPanel(const suppliers::ShownPayment& shown) override;
    bool mayEdit(const suppliers::ShownPayment& shown) const override;
    void pickSettlement() override;
    void proposePayable() override;
    void proposePrepayment() override;
    void declareFields();
    void pickSupplier();
    void chooseContract();
    void chooseClass();
    void chooseWay();
    void checkOrder(QObject* watched);
    void refillOnFocus(QObject* watched);

    std::function<std::optional<suppliers::SettlementToPay>(QWidget& window, const suppliers::PaymentCaller& caller)> pickSettlement_;
    QString voucherNumber_;         // the effective payment 打印 prints
};

} // namespace purchasing
