#pragma once

class QDate;
class QLineEdit;
class QWidget;

namespace platform { class Prompter; }

namespace common {

// The date button of an entry form: the calendar opens on the server's
// today and the clicked day goes into the box; closed without a click, the
// box keeps what it held.
void pickDateInto(platform::Prompter& prompter, const QDate& today, QWidget* parent, QLineEdit& box);

} // namespace common
