#pragma once

namespace platform {

// What became of a transaction whose COMMIT answer was lost.
enum class CommitFate {
    Committed,
    Aborted,
    NotKnown,   // the server could not be asked, or its transaction is still open there
};

// Why a fate stays not known. "Not stored" is said only by the very run of
// the server and database that ran the transaction; any other answers only
// "stored", when it holds the transaction.
enum class NotKnownWhy {
    NoAnswer,     // that run could not be asked yet, or its transaction may still commit
    Restarted,    // the server has started again since, or a copy of it started from its files answers
    Elsewhere,    // another server, a standby or another database answers
    OlderRecord,  // kept by an older build, which named no run of the server
};

} // namespace platform
