#pragma once

#include "common/progress.h"
#include "platform/walk_progress.h"

#include <functional>

class QWidget;

namespace common {

// The progress strip of a long walk lives with the platform's widgets: the
// report preview's print and PDF show it too.
using platform::WalkProgress;

// Runs an import, `read` (which may write what it read), with a
// WalkProgress over the window that holds every window of the program but
// its 取消, and the busy cursor, both gone again before it returns; false
// when the user pressed 取消 (the import threw Cancelled).
bool readWithProgress(QWidget* window, const std::function<void(const Progress&)>& read);

} // namespace common
