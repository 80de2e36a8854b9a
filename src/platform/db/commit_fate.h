#pragma once

namespace platform {

// What became of a transaction whose COMMIT answer was lost.
enum class CommitFate {
    Committed,
    Aborted,
    NotKnown,   // the server could not be asked, or its transaction is still open there
};

} // namespace platform
