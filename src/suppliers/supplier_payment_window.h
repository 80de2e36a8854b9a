#pragma once

// FrmGysfk (caption 供应商付款单): payments to suppliers outside purchase
// contracts. The entry panel Picture1 shows one payment; the list panel
// Picture2 (over it while shown) finds payments. The store decides every
// write: the review level, the maker lock, the payable limit and the stale
// screen; the window only offers what the store will accept.

#include "common/names.h"
#include "suppliers/payment_window.h"
#include "suppliers/settlement_query.h"

#include <functional>
#include <optional>

namespace suppliers {

// The shared dialogs the window opens, given by its registration.
struct SupplierPaymentLinks : PaymentLinks {
    std::function<void(QWidget& window)> pickSite;                          // writes CmbFK4
    // Opens the settlement query (结算查询) over the window to pick a
    // settlement of the supplier shown to pay: its number, nothing when closed.
    std::function<std::optional<QString>(QWidget& window, const PaymentCaller& caller)> pickSettlement;
};

class SupplierPaymentWindow : public PaymentWindowBase {
    Q_OBJECT
public:
    SupplierPaymentWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                          SupplierPaymentLinks links, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kSupplierPayments;
    static inline const QString kPrintOffer = QStringLiteral("是否打印付款单");
    static inline const QString kPrintAfterReview = QStringLiteral("保存成功,审核通过后方可打印！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kNoAmountYet = QStringLiteral("请输入支取金额！");
    static inline const QString kChoosePaymentToPrint =
        QStringLiteral("请在供应商付款历史记录中选择您要打印的付款单！");

    // The settlement picked to pay: empty when taken (its number and open
    // rest are in the panel), else the refusal to show.
    QString takeSettlement(const QString& settlement);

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
    void runQuery() override;
    void fillPanel(const ShownPayment& shown) override;
    bool mayEdit(const ShownPayment& shown) const override;
    void pickSettlement() override;
    void proposePayable() override;
    void showChecked(const SupplierPayment& payment) override;
    void declareFields();
    void chooseWay();
    void chooseClass();
    void refillOnFocus(QObject* watched);

    std::function<void(QWidget& window)> pickSite_;
    std::function<std::optional<QString>(QWidget& window, const PaymentCaller& caller)> pickSettlement_;
};

} // namespace suppliers
