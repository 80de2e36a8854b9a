#include "common/read_or.h"

namespace common {

void logDbFailure(const platform::DbError& error)
{
    qWarning("database read failed: %s", qPrintable(error.logText()));
}

} // namespace common
