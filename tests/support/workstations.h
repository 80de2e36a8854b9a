#pragma once

#include <QStringList>
#include <functional>

class TestDb;
namespace platform { class Db; }

// Several workstations at once: `work` runs on `count` threads, each with its
// own connection to the test's database, released together. Returns what
// each one failed with ("" when all of its work went through).
QStringList runWorkstations(const TestDb& database, int count,
                            const std::function<void(platform::Db& db, int index)>& work);
