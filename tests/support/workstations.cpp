/*
 * Runs the given work on parallel threads and collects their database errors by index.
 */
#include "workstations.h"

#include "test_db.h"

#include <latch>
#include <thread>
#include <vector>

QStringList runWorkstations(const TestDb& database, int count,
                            const std::function<void(platform::Db& db, int index)>& work)
{
    QStringList failures(count);
    std::latch start(count);
    std::vector<std::thread> threads;
    for (int index = 0; index < count; ++index) {
        // index is copied because the loop goes on changing it.
        threads.emplace_back([&, index] {
            std::unique_ptr<platform::Db> db = database.connect();
            // Waiting only after connecting keeps uneven connection times from staggering the
            // work.
            start.arrive_and_wait();
            try {
                work(*db, index);
            } catch (const platform::DbError& e) {
                failures[index] = e.text();
            }
        });
    }
    // The threads write to failures by reference, so they must end before it is returned.
    for (std::thread& thread : threads)
        thread.join();
    return failures;
}
