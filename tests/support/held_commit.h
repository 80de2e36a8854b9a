#pragma once

// A race forced rather than hoped for: one workstation's write runs every
// check before its COMMIT (the accounts' rules under their locks), then
// waits there, holding what it locked, until the other workstation's write
// has gone through or has waited a while on those locks. Whatever the
// second write reads, it reads while the first is done but not committed.

#include "platform/db/db.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <functional>

class CommitHold {
public:
    // How long the held write waits for the other when that one is stuck
    // on a lock the held write took: long enough for it to be there.
    static constexpr int kWaitMs = 1500;

    // Runs `write` (a store's save, delete or decision) inside a
    // transaction of its own, held at its COMMIT. True when `write` said
    // it went through and the COMMIT did.
    bool runHeld(platform::Db& db, const std::function<bool()>& write)
    {
        bool wrote = false;
        try {
            platform::Transaction transaction(db);
            wrote = write();
            // The name sorts after every account's: it runs last.
            db.checkBeforeCommit(QStringLiteral("\uFFEE held"), {QStringLiteral("held")},
                                 [this](platform::Db&, const QStringList&) { holdUntilReleased(); });
            transaction.commit();
        } catch (...) {
            atCommit_ = true;
            return false;
        }
        return wrote;
    }

    // Runs `write` on the other workstation once the held one is at its
    // COMMIT, and releases it when done.
    bool runAgainstHeld(const std::function<bool()>& write)
    {
        while (!atCommit_)
            QThread::msleep(5);
        bool wrote = false;
        try {
            wrote = write();
        } catch (...) {
            released_ = true;
            throw;
        }
        released_ = true;
        return wrote;
    }

private:
    void holdUntilReleased()
    {
        atCommit_ = true;
        QElapsedTimer waited;
        waited.start();
        while (!released_ && waited.elapsed() < kWaitMs)
            QThread::msleep(5);
    }

    std::atomic<bool> atCommit_{false};
    std::atomic<bool> released_{false};
};
