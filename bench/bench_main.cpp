// The benchmarks of every bench file on the backend QUARROW_BENCH_BACKEND
// names (sqlite unless "pg"), then one line per comparison,
// "<name> ratio (<backend>): N". Exits 1 when a ratio is over its limit.
//
//   make bench

#include "bench_db.h"
#include "bench_rounds.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("backend: %s\n", bench::backendName());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::dropYearsTemplate();
    return bench::printSummaries() == 0 ? 0 : 1;
}
