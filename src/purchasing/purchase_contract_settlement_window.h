#pragma once

// 供销合同结算管理: one purchase contract settled once. The user picks the
// supplier and one of his effective open contracts; the window shows the
// contract's lines beside what was delivered, the amount already paid and
// the settlement amount; 结算 saves it through the contract settlement
// store, which reads every figure again under the contract's lock. A
// settlement found through 结算查询 is shown with its review state and may
// be deleted by its maker until a review passes it.

#include "ui/printing.h"
#include "purchasing/purchase_contract_settlement_store.h"
#include "suppliers/settlement_form.h"

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace platform {
class Db;
class Prompter;
}

namespace purchasing {

struct PurchaseContractSettlementLinks {
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    // 结算查询 in the contract settlement window's mode.
    std::function<std::optional<suppliers::ListedSettlement>(QWidget& window)> querySettlement;
    std::function<void(const common::PrintRequest& request)> print;
};

class PurchaseContractSettlementWindow : public suppliers::SettlementForm {
    Q_OBJECT
public:
    PurchaseContractSettlementWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                             PurchaseContractSettlementLinks links, QWidget* parent = nullptr);

    void load(const suppliers::ListedSettlement& row) override;
    // Where the prints go: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    static inline const QString kConfirmSettle = QStringLiteral("您确认结算吗？");
    static inline const QString kConfirmDelete = QStringLiteral("您确定删除该合同结算吗？");
    static inline const QString kConfirmDeleteAgain = QStringLiteral("您确认删除结算吗？");
    static inline const QString kAwaitReview = QStringLiteral("审核通过方可打印结算单！");
    static inline const QString kNothingToPrint = QStringLiteral("请查询出您要打印的付款单！");
    static inline const QString kAskPrint = QStringLiteral("是否打印付款单");
    static inline const QString kNoSupplierForContract = QStringLiteral("供应商名称不能为空,请检查");
    static inline const QString kEnterAmount = QStringLiteral("请输入结算金额！");
    // Said before 您确认结算吗？ when the settlement would book a negative amount.
    static inline const QString kNothingDelivered =
        QStringLiteral("结算金额%1为负数：没有未付款的入库单或直进直出单指明合同%2，实际到货总金额为0，"
                       "已付款金额(包括预付)为%3。");
    static inline const QString kPaidBeyondDelivered =
        QStringLiteral("结算金额%1为负数：合同%2的已付款金额(包括预付)%3大于实际到货总金额%4。");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFields();
    void command(const QString& caption) override;
    void focusField(const QString& field) override;
    void clearWindow() override;
    void printVoucher() override;
    void pickSupplier();
    void pickBank();
    void chooseContract();
    void amountChanged();
    void setPaymentFieldsOpen(bool open);
    void showLines(const PurchaseContractSettlementFigures& figures, bool settled);
    PurchaseContractSettlement shownSettlement() const;
    void startSettlement();
    void settle();
    QString settleQuestion() const;
    void deleteSettlement();
    void print(const QString& workTable, const QString& reportFile, const platform::report::Formulas& formulas);
    void printDetail(int which);

    PurchaseContractSettlementLinks links_;
    int settleMode_ = 0;
    common::ReportOutput printOutput_;

    std::array<QComboBox*, 5> cmbFk_{};
    std::array<QLineEdit*, 11> txtFk_{};
    QDateEdit* dtpFk_ = nullptr;
    QPushButton* pickBank_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

} // namespace purchasing
