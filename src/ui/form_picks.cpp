/*
 * Runs a form's optional pick callbacks, testing each first, since calling an empty std::function
 * throws.
 */
#include "ui/form_picks.h"

#include "common/messages.h"
#include "platform/prompter.h"

#include <QLineEdit>

namespace common {

void openPick(platform::Prompter& prompter, const std::function<void(QWidget& window)>& pick, QWidget& window)
{
    if (pick)
        pick(window);
    else
        prompter.tell(kNotAvailable);
}

void pickBankAccountInto(const BankAccountPicker& pick, QWidget& window, QLineEdit& bank, QLineEdit& account)
{
    const auto picked = pick ? pick(window) : std::nullopt;
    // Both boxes are written together, so a bank never stands beside an earlier pick's account.
    bank.setText(picked ? picked->first : QString());
    account.setText(picked ? picked->second : QString());
}

} // namespace common
