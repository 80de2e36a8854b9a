// The benchmarks of every bench file, then one summary line per comparison.
//
//   make bench && build-bench/bench/quarrow_bench

#include "bench_rounds.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::printSummaries();
    return 0;
}
