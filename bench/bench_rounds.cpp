/*
 * Times two pieces of work against each other and gathers the outcomes until the whole run can be
 * judged. A benchmark passes its two callables to interleave and hands the result to report, which
 * sets the live counters and stores a copy. Ratios, plain figures and failures collect in three
 * lists global to this file, with no locking. printSummaries reads them once the benchmarks have
 * run, and its count decides the program's exit status.
 */
#include "bench_rounds.h"

#include "bench_db.h"
#include "platform/db/db.h"

#include <QSqlError>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bench {

// Takes its own copy because sorting reorders it; the caller's rounds stay in the order they ran.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0)
        return 0;
    // An even count averages the two middle values: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Comparison interleave(int rounds, const std::function<void()>& measured, const std::function<void()>& baseline)
{
    Comparison c;
    // With rounds = 9 this runs 0 to 9 and keeps nine: the baseline goes first in the five odd
    // ones, the measured work in the four even ones.
    for (int round = 0; round <= rounds; ++round) {
        double m = 0;
        double b = 0;
        if (round % 2) {
            b = seconds(baseline);
            m = seconds(measured);
        } else {
            m = seconds(measured);
            b = seconds(baseline);
        }
        if (round == 0)
            continue;  // warming up
        c.measured.push_back(m);
        c.baseline.push_back(b);
        c.ratios.push_back(b > 0 ? m / b : 0);
    }
    return c;
}

namespace {

struct Summary {
    std::string name;
    std::string what;
    Comparison comparison;
    double limit;
};
std::vector<Summary> g_summaries;

struct Figure {
    std::string name;
    double value;
    bool passes;
    std::string unit;
    int decimals;
};
std::vector<Figure> g_figures;

} // namespace

void report(benchmark::State& state, const std::string& name, const std::string& what, const Comparison& c,
            int perRound, double limit)
{
    // A round may repeat the work perRound times, so a median of 0.5 s with perRound 10 shows as
    // 50 ms. The ratio needs no such division, as it cancels out.
    state.counters["measured_ms"] = median(c.measured) / perRound * 1000;
    state.counters["bare_ms"] = median(c.baseline) / perRound * 1000;
    state.counters["ratio"] = median(c.ratios);
    g_summaries.push_back({name, what, c, limit});
}

void reportFigure(const std::string& name, double value, bool passes, const std::string& unit, int decimals)
{
    g_figures.push_back({name, value, passes, unit, decimals});
}

namespace {

struct Failure {
    std::string name;
    std::string why;
};
std::vector<Failure> g_failures;

} // namespace

void reportFailure(benchmark::State& state, const std::string& name, const QString& why)
{
    // This does not leave the calling benchmark, which has to return by itself afterwards.
    state.SkipWithError(qPrintable(why));
    g_failures.push_back({name, why.toStdString()});
}

QSqlQuery prepared(platform::Db& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (!q.prepare(sql))
        qFatal("%s", qPrintable(q.lastError().text()));
    return q;
}

// Values bind by position from 0, so their order must follow the placeholders; one prepared query
// can be run again with new values.
void run(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
}

int printSummaries()
{
    int over = 0;
    std::printf("\n");
    for (const Summary& s : g_summaries) {
        const auto [low, high] = std::minmax_element(s.comparison.ratios.begin(), s.comparison.ratios.end());
        QStringList rounds;
        for (const double ratio : s.comparison.ratios)
            rounds << QString::number(ratio, 'f', 2);
        std::printf("%s: %.1f ms against %.1f ms, ratio %.2f to %.2f over %zu interleaved rounds (%s)\n",
                    s.what.c_str(), median(s.comparison.measured) * 1000, median(s.comparison.baseline) * 1000, *low,
                    *high, s.comparison.ratios.size(), qPrintable(rounds.join(QStringLiteral(", "))));
    }
    for (const Summary& s : g_summaries) {
        const double ratio = median(s.comparison.ratios);
        // The comparison is strict: a median equal to the limit counts as over.
        const bool passes = ratio < s.limit;
        over += passes ? 0 : 1;
        std::printf("%s ratio (%s): %.2f (limit %.2f)%s\n", s.name.c_str(), backendName(), ratio, s.limit,
                    passes ? "" : "  OVER the limit");
    }
    for (const Figure& f : g_figures) {
        over += f.passes ? 0 : 1;
        std::printf("%s (%s): %.*f%s%s\n", f.name.c_str(), backendName(), f.decimals, f.value, f.unit.c_str(),
                    f.passes ? "" : "  OVER the limit");
    }
    for (const Failure& f : g_failures) {
        ++over;
        std::printf("%s failed (%s): %s\n", f.name.c_str(), backendName(), f.why.c_str());
    }
    std::fflush(stdout);
    return over;
}

} // namespace bench
