#pragma once

// The measuring every benchmark shares: a path and its bare-SQL baseline run
// in turns, round after round, which one goes first changing every round;
// the median of the rounds' ratios is reported, since a busy machine slows
// both sides of a round and the ratio holds still where one timing does not.

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace platform {
class Db;
}

namespace bench {

struct Comparison {
    std::vector<double> measured;  // seconds per round
    std::vector<double> baseline;
    std::vector<double> ratios;
};

// The rounds of a comparison held to a tight limit (1.25): a round that the
// machine's other work slows on one side only moves a median of nine less
// than one of five.
inline constexpr int kTightRounds = 9;

double median(std::vector<double> values);
double seconds(const std::function<void()>& work);
// rounds + 1 rounds, the first only warming up.
Comparison interleave(int rounds, const std::function<void()>& measured, const std::function<void()>& baseline);
// Sets the benchmark's counters and keeps the comparison for the summary
// printed after the run. `name` is the short name of the summary line,
// `limit` the highest median ratio that passes.
void report(benchmark::State& state, const std::string& name, const std::string& what, const Comparison& c,
            int perRound, double limit);
// A figure that is not a ratio (statements an action sends, time a slow
// link adds), printed after the ratios as "<name> (<backend>): N<unit>";
// `passes` false counts as over its limit.
void reportFigure(const std::string& name, double value, bool passes, const std::string& unit, int decimals);
// A benchmark that could not measure: the error goes to the benchmark's own
// output, and "<name> failed (<backend>): <why>" to the summary, which then
// counts it over its limit.
void reportFailure(benchmark::State& state, const std::string& name, const QString& why);
// One line per comparison, "<name> ratio (<backend>): N", then one per
// figure; returns how many are over their limit.
int printSummaries();

QSqlQuery prepared(platform::Db& db, const QString& sql);
void run(QSqlQuery& q, const QVariantList& values);

} // namespace bench
