#pragma once

// How many outermost transactions this process has sent COMMIT for, on
// any connection (a COMMIT whose answer was lost counts: it went out).
// Every write of the program ends in one, whichever path it took, so a
// test reads the difference around a user's action to learn whether it
// wrote anything.

#include <QtGlobal>

namespace platform {

qint64 commitsSent();

} // namespace platform
