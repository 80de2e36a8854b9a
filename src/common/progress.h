#pragma once

#include "platform/progress.h"

namespace common {

// The stores' name for the platform's: a long walk's steps told, and
// stopped by the user (platform/progress.h).
using platform::Cancelled;
using platform::Progress;
using platform::stepDone;
using platform::stepEvery;

} // namespace common
