// The benchmarks of every bench file on the backend QUARROW_BENCH_BACKEND
// names (sqlite unless "pg"), then one line per comparison,
// "<name> ratio (<backend>): N". Exits 1 when a ratio is over its limit.
// QUARROW_BENCH_SCALE multiplies the older rows of every database of years.
//
//   make bench            (make bench SCALE=10, make bench-10x)

#include "bench_db.h"
#include "bench_rounds.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("backend: %s, scale %d (older rows times %d)\n", bench::backendName(), bench::benchScale(),
                bench::benchScale());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::dropYearsTemplate();
    return bench::printSummaries() == 0 ? 0 : 1;
}
