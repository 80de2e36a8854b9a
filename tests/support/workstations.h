#pragma once

#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <functional>

class TestDb;
namespace platform { class Db; }

// Several workstations at once: `work` runs on `count` threads, each with its
// own connection to the test's database, released together. Returns what
// each one failed with ("" when all of its work went through).
QStringList runWorkstations(const TestDb& database, int count,
                            const std::function<void(platform::Db& db, int index)>& work);

// Counts the transactions that had to run again (a deadlock or a
// serialization failure); the stores must not deadlock in the first place.
class RetryCounter {
public:
    RetryCounter()
    {
        retries_ = 0;
        previous_ = qInstallMessageHandler(&RetryCounter::handle);
    }
    ~RetryCounter() { qInstallMessageHandler(previous_); }
    int count() const { return retries_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.startsWith(QLatin1String("transaction retried")))
            ++retries_;
        if (previous_)
            previous_(type, context, message);
    }
    static inline std::atomic<int> retries_{0};
    static inline QtMessageHandler previous_ = nullptr;
};
