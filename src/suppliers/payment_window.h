#pragma once

// What the two payment windows of the payment store share: the toolbar and
// the two panels (entry Picture1, list Picture2 over it while shown), the
// review box, the list and its query, 上一条/下一条, the amount's proposal
// and limit, and the save. Each window declares its fields on the panels and
// answers the few hooks where its book differs (the contract and its pick
// list, the 应付 proposal, the settlement pick, who may change a payment).

#include "common/fund_ledger.h"
#include "common/outcome.h"
#include "suppliers/supplier_payment_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <QHash>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace common {
class EntryGuard;
}

namespace platform {
class Db;
class Prompter;
}

namespace suppliers {

// Prints the voucher of a stored payment on the paper the user chooses, and
// says so when its rows cannot be read or the print fails.
using VoucherPrint =
    std::function<void(QWidget& window, const QString& number, const common::ReportOutput& output)>;

// The shared dialogs both payment windows open, given by their registration.
struct PaymentLinks {
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;                       // 供应商选取
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;  // bank, account
    VoucherPrint printVoucher;
};

inline const QStringList kPaymentWays = {common::kCashWay, QStringLiteral("支票"), QStringLiteral("汇票"),
                                         QStringLiteral("网银")};
inline const QStringList kPaymentClasses = {kPayable, kPrepayment, kSettlementPayment};

class PaymentWindowBase : public QDialog {
    Q_OBJECT
public:
    static inline const QString kFirst = QStringLiteral("已经到了第一条！");
    static inline const QString kLast = QStringLiteral("已经到了最后一条！");
    static inline const QString kNothingFound = QStringLiteral("系统没有查询到记录！");
    static inline const QString kChooseSupplier = QStringLiteral("请选择供应商！");

    // Where the voucher goes: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    enum Mode { Idle = 0, Adding = 1, Shown = 2, Deleting = 3 };

    PaymentWindowBase(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                      PaymentBook book, PaymentLinks links, QWidget* parent);

    // Builds the window around the two panels; called by the window's own
    // constructor, once its hooks are in place.
    void buildFrame(const QString& name, const QString& caption, bool stepButtonsBesideToolbar);
    // The review box FrmSh (TxtSh0..3, `perRow` to a row) and the stamp LabSh.
    QGroupBox* buildReviewBox(int perRow);
    // The list panel Picture2 around the window's conditions: the dates
    // Txtfind0/1 with DTP0/1 are made first, Button1 runs the query, MSF lists.
    void makeDateConditions();
    QWidget* buildListPanel(QGridLayout* conditions, const QStringList& headers, bool noteAboveList);

    void resizeEvent(QResizeEvent* event) override;

    // The list panel over the entry panel, the given query combos emptied.
    void openList(std::initializer_list<int> cleared);
    // Runs the query with the conditions both lists share (Cmbfind1, 2, 4,
    // 5, 6 and the dates) over what the window set in `q`; the rows into MSF.
    void listPayments(PaymentQuery q, bool centred);
    // The supplier picked in 供应商选取, empty when none.
    QString pickedSupplier();
    // CmdFind: the bank account picked goes into the two boxes.
    QPushButton* makeBankButton(QLineEdit* bank, QLineEdit* account);
    void printVoucher(const QString& number);
    void loadListed(int row);
    // A stored payment into the panel, open for a change where it may be.
    void showPayment(const ShownPayment& shown);
    // An earlier save of the payment added here was stored after all: the
    // panel shows that payment (common/unsettled_write.h).
    void showStored(const QString& number);
    // Found stored and shown, nothing typed put back over it.
    void holdStoredAsSaved();
    void step(int by);
    void resetEntry();

    // Entering the amount: the class, site and supplier first; a settlement
    // payment picks its settlement, a new 应付 is offered what may be paid.
    void enterAmount();
    // Offers `payable` as the amount of a new payment; says `nothingLeft`
    // when it is nothing.
    void offerPayable(double payable, const QString& nothingLeft);
    // Leaving the amount, and 保存, refuse more than may be paid; the store
    // checks again when it saves.
    bool checkAmount();
    // The check and the save of the panel's payment: the outcome when saved,
    // else the refusal told and its field focused.
    std::optional<common::SaveOutcome> savePanel();
    common::SaveOutcome checkAndSave();
    // Deletes the payment shown; false (the refusal told) when refused.
    bool removeShownPayment();
    // The entry panel takes input only while a payment is added or shown:
    // with none open, what was typed would be dropped by the next 添加.
    void setMode(int mode);
    // The payment on the panel, from the fields the window declared; a
    // payment being added has neither number nor version yet.
    SupplierPayment paymentOnPanel() const;
    // The stored payment into the declared fields, its number and maker.
    void fillFields(const ShownPayment& shown);
    // The field a refusal names gets the focus, where the window has it.
    void focusField(const QString& field);

    // What each window answers.
    virtual QWidget* buildEntryPanel() = 0;
    virtual QWidget* buildListPanel() = 0;
    virtual void find() = 0;
    virtual void add() = 0;
    virtual void removeShown() = 0;
    virtual void save() = 0;
    virtual void print() = 0;
    virtual void resetCommand();
    virtual void runQuery() = 0;
    virtual void fillPanel(const ShownPayment& shown) = 0;
    virtual bool mayEdit(const ShownPayment& shown) const = 0;
    virtual void pickSettlement() = 0;
    virtual void proposePayable() = 0;
    // What a new "预付" is offered; a window whose prepayments have no
    // figure offers nothing.
    virtual void proposePrepayment() {}
    // The payment as the check left it (trimmed texts), before it is saved.
    virtual void showChecked(const SupplierPayment&) {}

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    PaymentBook book_;
    PaymentLinks links_;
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

    // One entry field and the member of the payment it holds, in the order
    // a shown payment fills them (TxtFK0, the number, and TxtFK9, the date,
    // are the same on both windows and read apart).
    struct PanelField {
        QWidget* widget = nullptr;   // a QLineEdit or a QComboBox
        QString SupplierPayment::*member = nullptr;
    };
    std::vector<PanelField> panelFields_{};
    // The widget that takes the focus for a refusal naming a field.
    QHash<QString, QWidget*> refusalTargets_{};
    QLineEdit* amountBox_ = nullptr;
    QLineEdit* settlementBox_ = nullptr;

    common::EntryGuard* guard_ = nullptr;
    int mode_ = Idle;
    bool amountAccepted_ = false;
    double countedAmount_ = 0;     // what the limits count of the shown payment already
    QString shownVersion_;
    int listRow_ = -1;

private:
    void command(const QString& caption);
    void showReview(const ShownPayment& shown);
};

} // namespace suppliers
