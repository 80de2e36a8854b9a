#pragma once

#include <QString>

class QPushButton;

namespace common {

// A command button of an entry window: named for the window's code and tests,
// and never taking Enter by itself (Enter walks on through the fields; the
// window's one default button, if any, is set where it is made).
QPushButton* makeButton(const QString& objectName, const QString& text);

} // namespace common
