#pragma once

// An entry whose last save or decision went out and whose COMMIT answer
// was lost while the server could not say what became of it. The entry
// stays on screen and is never written twice: before its next write the
// server is asked, and whenever the connection is made again (the notice
// check, any read) what the server said is picked up.
//
//   committed  -> "已保存为 <number>" is told and the window makes the
//                 entry the stored document (`stored`); nothing is written;
//   aborted    -> forgotten: the next write stores the entry anew;
//   not known  -> told again before a write, and nothing is written.
//
// Every frame and window that saves keeps one and hands it to runSave
// (SaveSteps::unsettled); a window that decides asks it itself.

#include "common/outcome.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace platform {
class Prompter;
}

namespace common {

class UnsettledWrite : public QObject {
public:
    // `stored` gets the number written (maybe empty) once it is known to
    // have been committed.
    UnsettledWrite(QObject& window, platform::Prompter& prompter, std::function<void(const QString& number)> stored);

    // After a save: its commit kept when its outcome was not known, else
    // forgotten.
    void follow(const SaveOutcome& outcome);
    // After a decision or another single write about `number`.
    void follow(const WriteOutcome& outcome, const QString& number);
    // The entry went (reset, another document shown): nothing to ask after.
    void forget();
    // Before a write about `key` (the loan returned, the sheet saved), where
    // a window's entry is chosen afresh from its list: what was kept about
    // another one is forgotten, about the same one it stays.
    void about(const QString& key);
    bool isPending() const { return pending_.isSet(); }

    // Before the next write: true when it may go on.
    bool mayWrite();

    // How often the connection's record is looked at; nothing is sent.
    static constexpr int kLookMs = 1000;

private:
    void keep(UnsettledCommit unsettled, bool save);
    void settle(platform::CommitFate fate);
    void lookAtRecord();

    platform::Prompter& prompter_;
    std::function<void(const QString&)> stored_;
    UnsettledCommit pending_;
    QString key_;
    bool save_ = true;   // a save (its number told as stored), else a decision
    QTimer look_;
};

} // namespace common
