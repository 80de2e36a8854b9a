#pragma once

// The pick buttons of entry forms, beside the date button (date_pick.h):
// a form's registration hands it its picks, and a form tested or built
// without one still answers the click.

#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QLineEdit;
class QWidget;

namespace platform { class Prompter; }

namespace common {

// The bank account picker: (bank, account), nothing when closed.
using BankAccountPicker = std::function<std::optional<std::pair<QString, QString>>(QWidget& window)>;

// Opens a pick that writes the form's own box (a site pick); without one
// the form says the window is not there.
void openPick(platform::Prompter& prompter, const std::function<void(QWidget& window)>& pick, QWidget& window);

// The picked bank and account go into the two boxes; closed without a
// choice, or without a picker, both boxes empty.
void pickBankAccountInto(const BankAccountPicker& pick, QWidget& window, QLineEdit& bank, QLineEdit& account);

} // namespace common
