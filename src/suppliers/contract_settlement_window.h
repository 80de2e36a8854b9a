#pragma once

// 供销合同结算管理: one purchase contract settled once. The user picks the
// supplier and one of his effective open contracts; the window shows the
// contract's lines beside what was delivered, the amount already paid and
// the settlement amount; 结算 saves it through the contract settlement
// store, which reads every figure again under the contract's lock. A
// settlement found through 结算查询 is shown with its review state and may
// be deleted by its maker until a review passes it.

#include "common/session.h"
#include "ui/printing.h"
#include "suppliers/contract_settlement_store.h"
#include "suppliers/settlement_query.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace platform {
class Db;
class Prompter;
}

namespace suppliers {

struct ContractSettlementLinks {
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    // 结算查询 in the contract settlement window's mode.
    std::function<std::optional<ListedSettlement>(QWidget& window)> querySettlement;
    std::function<void(const common::PrintRequest& request)> print;
};

class ContractSettlementWindow : public QDialog {
    Q_OBJECT
public:
    ContractSettlementWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                             ContractSettlementLinks links, QWidget* parent = nullptr);

    // Shows a stored settlement (the query, the review centre).
    void load(const ListedSettlement& row);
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildFields();
    QGroupBox* buildReviewFrame();
    void command(const QString& caption);
    void pickSupplier();
    void pickBank();
    void chooseContract();
    void amountChanged();
    void setPaymentFieldsOpen(bool open);
    void showLines(const ContractSettlementFigures& figures, bool settled);
    ContractSettlement shownSettlement() const;
    void startSettlement();
    void settle();
    void deleteSettlement();
    void find();
    void printVoucher();
    void print(const QString& workTable, const QString& reportFile, const platform::report::Formulas& formulas);
    void printDetail(int which);
    void clearWindow();
    void focusField(const QString& field);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    ContractSettlementLinks links_;
    int settleMode_ = 0;
    bool refocusing_ = false;
    std::optional<QString> shownOpenRows_;   // of the figures the contract choice read
    QString shownVersion_;                   // of the stored settlement shown
    QString voucherNumber_;                  // what 打印 prints: effective, shown or just saved
    common::ReportOutput printOutput_;

    QToolBar* toolbar_ = nullptr;
    std::array<QComboBox*, 5> cmbFk_{};
    std::array<QLineEdit*, 11> txtFk_{};
    std::array<QLineEdit*, 4> txtSh_{};
    QDateEdit* dtpFk_ = nullptr;
    QPushButton* pickBank_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QGroupBox* reviewFrame_ = nullptr;
};

} // namespace suppliers
