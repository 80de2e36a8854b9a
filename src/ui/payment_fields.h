#pragma once

// How a document was paid: the paid flag (Cmb2 已付/未付), the payment way
// (CmbFkFs 现金/支票/汇票/网银) and the bank and account (TxtBank, TxtBankNo)
// with the bank account picker (CmdFind). Unpaid greys the way, bank and
// account; cash greys bank and account. One widget for every document that
// records a payment.

#include "common/fund_ledger.h"
#include "ui/form_picks.h"

#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {
class Prompter;
}

namespace common {

struct Payment {
    QString paidFlag;      // 付款标志
    QString way;           // 付款方式
    QString bank;          // 银行
    QString bankAccount;   // 银行帐号
};

// The step of every payment window when its way changes: the bank fields
// (and their picker) open only where the money goes through a bank; a null
// field is passed over. True when they are open.
bool enableBankFields(const QString& way, std::initializer_list<QWidget*> bankFields, bool paid = true);

class PaymentFields : public QWidget {
    Q_OBJECT
public:
    static inline const QStringList& kWays = kPaymentWays;

    // Without a picker the button says that the window is not available.
    PaymentFields(platform::Prompter& prompter, BankAccountPicker pickAccount, QWidget* parent = nullptr);

    Payment payment() const;   // trimmed
    void setPayment(const Payment& payment);
    void clear();
    // Focuses the field a refusal names ("paidFlag", "paymentWay", "bank",
    // the ledger's refusal among them, or "bankAccount"); false for another field.
    bool focus(const QString& field);

    QComboBox* paidFlagBox() const { return paid_; }
    QComboBox* wayBox() const { return way_; }

Q_SIGNALS:
    // Before the picker opens: a window closes its floating editors.
    void aboutToPick();

private:
    void applyRules();
    void pickAccount();

    platform::Prompter& prompter_;
    BankAccountPicker pickAccount_;
    QComboBox* paid_ = nullptr;
    QComboBox* way_ = nullptr;
    QLineEdit* bank_ = nullptr;
    QLineEdit* account_ = nullptr;
    QPushButton* find_ = nullptr;
};

} // namespace common
