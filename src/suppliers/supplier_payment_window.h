#pragma once

// FrmGysfk (caption 供应商付款单): payments to suppliers outside purchase
// contracts. The entry panel Picture1 shows one payment; the list panel
// Picture2 (over it while shown) finds payments. The store decides every
// write: the review level, the maker lock, the payable limit and the stale
// screen; the window only offers what the store will accept.

#include "common/names.h"
#include "suppliers/supplier_payment_store.h"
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
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace platform {
class Db;
class Prompter;
}

namespace suppliers {

// Prints the voucher of a stored payment on the paper the user chooses, and
// says so when its rows cannot be read or the print fails.
using VoucherPrint =
    std::function<void(QWidget& window, const QString& number, const common::ReportOutput& output)>;

// The shared dialogs the window opens, given by its registration.
struct SupplierPaymentLinks {
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;   // 供应商选取
    std::function<void(QWidget& window)> pickSite;                          // writes CmbFK4
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;  // bank, account
    // Opens the settlement query (结算查询) over the window to pick a
    // settlement of the supplier shown to pay: its number, nothing when closed.
    std::function<std::optional<QString>(QWidget& window, const QString& supplier)> pickSettlement;
    VoucherPrint printVoucher;
};

class SupplierPaymentWindow : public QDialog {
    Q_OBJECT
public:
    SupplierPaymentWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                          SupplierPaymentLinks links, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kSupplierPayments;
    static inline const QString kPrintOffer = QStringLiteral("是否打印付款单");
    static inline const QString kPrintAfterReview = QStringLiteral("保存成功,审核通过后方可打印！");
    static inline const QString kNothingFound = QStringLiteral("系统没有查询到记录！");
    static inline const QString kChooseSupplier = QStringLiteral("请选择供应商！");
    static inline const QString kFirst = QStringLiteral("已经到了第一条！");
    static inline const QString kLast = QStringLiteral("已经到了最后一条！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kNoAmountYet = QStringLiteral("请输入支取金额！");
    static inline const QString kChoosePaymentToPrint =
        QStringLiteral("请在供应商付款历史记录中选择您要打印的付款单！");

    // The settlement picked to pay: empty when taken (its number and open
    // rest are in the panel), else the refusal to show.
    QString takeSettlement(const QString& settlement);

    // Where the voucher goes: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }
    void reject() override;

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
    void chooseWay();
    void chooseClass();
    void pickSettlement();
    void enterAmount();
    bool checkAmount();
    void refillOnFocus(QObject* watched);
    SupplierPayment paymentOnPanel() const;
    void focusField(const QString& field);
    QString panelText() const;

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    SupplierPaymentLinks links_;
    SupplierPaymentStore store_;
    common::ReportOutput printOutput_;

    QToolBar* tobarFk_ = nullptr;
    QToolBar* toolbar2_ = nullptr;
    QWidget* picture1_ = nullptr;
    QWidget* picture2_ = nullptr;
    std::array<QLineEdit*, 10> txtFk_{};
    std::array<QComboBox*, 5> cmbFk_{};     // elements 1 to 4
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

    int editMode_ = 0;
    bool amountAccepted_ = false;
    double savedAmount_ = 0;
    QString shownVersion_;
    QString startedAs_;            // the panel as 添加 left it
    int loadedRow_ = -1;
    int loadedRowCount_ = 0;
};

} // namespace suppliers
