/*
 * Turns a read's Cancelled exception into a false result; other exceptions reach the caller.
 */
#include "ui/walk_progress.h"

#include "ui/wait_cursor.h"

namespace common {

bool readWithProgress(QWidget* window, const std::function<void(const Progress&)>& read)
{
    try {
        WalkProgress walk(window, WalkProgress::Holds::Program);
        // Declared after walk, so the cursor is restored before the strip goes.
        const WaitCursor waiting(WaitCursor::Kind::Busy);
        read(walk.progress());
    } catch (const Cancelled&) {
        return false;
    }
    return true;
}

} // namespace common
