/*
 * Builds push buttons that carry an object name and are never auto-default in a dialog.
 */
#include "common/widgets.h"

#include <QPushButton>

namespace common {

QPushButton* makeButton(const QString& objectName, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

} // namespace common
