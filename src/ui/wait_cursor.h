#pragma once

namespace common {

// The busy cursor over the whole program for as long as it lives: around
// a read that may keep the user waiting more than a moment (a ledger, a
// summary, a report laid out). Scope it to the work alone and let it end
// before a message or a dialog, which would otherwise show it too. Nested
// ones show one cursor; the last to end gives the arrow back.
class WaitCursor {
public:
    // Busy: the user may still click (a walk that can be cancelled).
    enum class Kind { Wait, Busy };

    explicit WaitCursor(Kind kind = Kind::Wait);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace common
