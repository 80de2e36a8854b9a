/*
 * Runs the calendar through the prompter, then writes the box only after a click, because
 * catchDate() would empty it.
 */
#include "ui/date_pick.h"

#include "platform/prompter.h"
#include "ui/date_dialog.h"

namespace common {

void pickDateInto(platform::Prompter& prompter, const QDate& today, QWidget* parent, QLineEdit& box)
{
    DateDialog calendar(today, parent);
    prompter.runDialog(calendar);
    if (calendar.clickedDate())
        calendar.catchDate(box);
}

} // namespace common
