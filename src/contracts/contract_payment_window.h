#pragma once

// 工程合同付款管理: the register of money received under a main contract and
// paid under a sub-contract, on the document frame: the entry panel
// Picture1 (a paper voucher), its query over the list, the toolbar TobarFK.
// A payment is keyed on its contract and serial.
// The window proposes what may be paid and refuses more when the amount is
// left; the store decides again under the contract's lock when it saves.

#include "common/names.h"
#include "contracts/contract_payment_store.h"
#include "ui/document_frame.h"
#include "ui/printing.h"

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace platform {
class Db;
class Prompter;
}

namespace contracts {

// The dialogs the register opens, given by its registration.
struct ContractPaymentWindowLinks {
    std::function<std::optional<QString>(QWidget& window)> pickSite;    // 工地项目选取
    std::function<std::optional<QString>(QWidget& window)> pickParty;   // 合同乙方选取
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;   // bank, account
    // Prints the voucher of the stored payment on the paper the user chooses.
    std::function<void(QWidget& window, const QString& contract, int serial, const common::ReportOutput& output)>
        printVoucher;
};

class ContractReceiptPaymentWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    static inline const QString kName = names::window::kContractPayments;
    static inline const QString kAskDelete = QStringLiteral("您确定删除该合同付款单吗？");
    static inline const QString kPrintOffer = QStringLiteral("是否打印合同付款单");
    static inline const QString kPrintAfterReview = QStringLiteral("审核通过方可打印付款单！");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kChooseKind = QStringLiteral("请选择付款类别!");
    static inline const QString kChooseContract = QStringLiteral("请选择合同号!");
    static inline const QString kNothingFound = QStringLiteral("系统没有查询到记录！");
    static inline const QString kChoosePaymentToPrint = QStringLiteral("请查询出您要打印的付款单！");

    ContractReceiptPaymentWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                 ContractPaymentWindowLinks links, QWidget* parent = nullptr);

    // Where the voucher goes: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    void clearDocument() override;
    void startDocument() override;
    void pickOnStart() override;
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEntryPanel();
    QWidget* buildQueryPanel();
    void pickSite();
    void refillContracts();
    void chooseContract();
    void chooseWay();
    bool inProgress() const;
    void enterAmount();
    std::optional<common::Refusal> overLimit() const;
    void runQuery();
    void refillQueryCombo(QObject* watched);
    void setKeyFieldsOpen(bool open);
    ContractPayment paymentOnPanel() const;

    platform::Db& db_;
    const common::Session& session_;
    ContractPaymentWindowLinks links_;
    ContractPaymentStore store_;
    common::ReportOutput printOutput_;

    QComboBox* cmbFkGd_ = nullptr;
    QPushButton* cmdLoadGd_ = nullptr;
    std::array<QComboBox*, 3> cmbFk_{};
    std::array<QLineEdit*, 10> txtFk_{};
    QDateEdit* dtpFk_ = nullptr;
    QPushButton* cmdFind_ = nullptr;
    std::array<QComboBox*, 6> cmbFind_{};
    std::array<QLineEdit*, 2> txtFind_{};

    double payable_ = 0;          // the limit of the last computation, three decimals
    bool choosingContract_ = false;
    QString pickedContract_;      // the contract the party and serial were filled for
    QString savedContract_;       // the contract the last save named: the serial it drew is on it
    // The payment the voucher prints: the one shown, or the one just saved.
    QString voucherContract_;
    int voucherSerial_ = 0;
};

} // namespace contracts
