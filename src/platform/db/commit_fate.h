#pragma once

namespace platform {

// What became of a transaction whose COMMIT answer was lost.
enum class CommitFate {
    Committed,
    Aborted,
    NotKnown,   // the server could not be asked, or its transaction may still commit there
};

// Why a fate stays not known. "Not stored" is said only by the very run of
// the server and database that ran the transaction, once the transaction
// can no longer commit there; any other answers only "stored", when it
// holds the transaction.
enum class NotKnownWhy {
    NotAsked,      // that run could not be asked yet
    StillRunning,  // that run still runs the transaction: it may still commit
    NoLongerSays,  // that run can no longer say: its receipt was removed since, or it no longer knows the id
    Restarted,     // the server has started again since, or a copy of it started from its files answers
    Elsewhere,     // another server, a standby or another database answers
    OlderRecord,   // kept by an older build, which named no run of the server
};

// Whether what answers will never say "not stored" of it: only "stored"
// can still come, and the clerk, having looked the entry up, may close it.
// While it was not asked, or may still commit, the answer is still to come.
constexpr bool answerCannotComeOf(NotKnownWhy why)
{
    return why != NotKnownWhy::NotAsked && why != NotKnownWhy::StillRunning;
}

} // namespace platform
