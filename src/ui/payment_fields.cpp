/*
 * Shows how a document was paid in an editable row of fields and keeps the fields open or grey to
 * match. The flag and way boxes report their text changes to applyRules, which greys the way for
 * an unpaid document and leaves the bank fields to enableBankFields. A caller moves a whole
 * Payment in and out with setPayment and payment. The bank and account can also come from the
 * picker handed to the constructor, after aboutToPick has been emitted.
 */
#include "ui/payment_fields.h"

#include "ui/window_registry.h"
#include "ui/header_fields.h"
#include "ui/widgets.h"
#include "platform/prompter.h"
#include "platform/db/text_ends.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace common {

PaymentFields::PaymentFields(platform::Prompter& prompter, BankAccountPicker pickAccount, QWidget* parent)
    : QWidget(parent), prompter_(prompter), pickAccount_(std::move(pickAccount))
{
    setObjectName(QStringLiteral("PaymentFields"));
    paid_ = makeComboBox(QStringLiteral("Cmb2"), {kUnpaidFlag, kPaidFlag});
    way_ = makeComboBox(QStringLiteral("CmbFkFs"), kWays);
    bank_ = makeTextBox(QStringLiteral("TxtBank"));
    account_ = makeTextBox(QStringLiteral("TxtBankNo"));
    find_ = makeButton(QStringLiteral("CmdFind"), QStringLiteral("…"));
    connect(paid_, &QComboBox::currentTextChanged, this, &PaymentFields::applyRules);
    connect(way_, &QComboBox::currentTextChanged, this, &PaymentFields::applyRules);
    connect(find_, &QPushButton::clicked, this, &PaymentFields::pickAccount);
    for (QWidget* field : std::initializer_list<QWidget*>{paid_, way_, bank_, account_})
        installFocusShade(field);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("付款标志：")), 0, 0);
    grid->addWidget(paid_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("付款方式:")), 0, 2);
    grid->addWidget(way_, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("银行：")), 1, 0);
    auto* bankRow = new QHBoxLayout;
    bankRow->addWidget(bank_, 1);
    bankRow->addWidget(find_);
    grid->addLayout(bankRow, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("银行帐号：")), 1, 2);
    grid->addWidget(account_, 1, 3);
}

Payment PaymentFields::payment() const
{
    return {platform::trimmedText(paid_->currentText()), platform::trimmedText(way_->currentText()),
            platform::trimmedText(bank_->text()), platform::trimmedText(account_->text())};
}

void PaymentFields::setPayment(const Payment& payment)
{
    paid_->setEditText(payment.paidFlag);
    way_->setEditText(payment.way);
    bank_->setText(payment.bank);
    account_->setText(payment.bankAccount);
    // The boxes signal only when their text changes, so loading a payment equal to the one shown
    // would run no rule; this call settles the fields in either case.
    applyRules();
}

void PaymentFields::clear()
{
    // An empty payment has no flag, which is not the unpaid flag, so the way box opens again after
    // an unpaid document.
    setPayment({});
}

bool PaymentFields::focus(const QString& field)
{
    QWidget* target = field == QStringLiteral("paidFlag")      ? static_cast<QWidget*>(paid_)
                      : field == QStringLiteral("paymentWay")  ? static_cast<QWidget*>(way_)
                      : field == QStringLiteral("bank")        ? static_cast<QWidget*>(bank_)
                      : field == QStringLiteral("bankAccount") ? static_cast<QWidget*>(account_)
                                                               : nullptr;
    if (!target)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

bool enableBankFields(const QString& way, std::initializer_list<QWidget*> bankFields, bool paid)
{
    const bool bankUsed = throughBank(way, paid);
    for (QWidget* field : bankFields)
        if (field)
            field->setEnabled(bankUsed);
    return bankUsed;
}

// Unpaid: nothing more to say. Paid in cash: no bank. An empty flag or way
// leaves the fields open, as a new document starts.
void PaymentFields::applyRules()
{
    // Anything but the exact unpaid flag counts as paid, an empty or half-typed flag included;
    // blanks around it are ignored.
    const bool paid = platform::trimmedText(paid_->currentText()) != kUnpaidFlag;
    way_->setEnabled(paid);
    enableBankFields(way_->currentText(), {bank_, account_, find_}, paid);
}

void PaymentFields::pickAccount()
{
    // Emitted before the picker is tested, so a listener hears it even when the button merely says
    // that the window is not available.
    Q_EMIT aboutToPick();
    if (!pickAccount_) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    const auto account = pickAccount_(*window());
    // A picker that returns no account empties both boxes; what they held before is not kept.
    bank_->setText(account ? account->first : QString());
    account_->setText(account ? account->second : QString());
}

} // namespace common
