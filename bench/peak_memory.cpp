/*
 * Turns the kernel's figures under /proc/self and malloc's own counts into megabytes, and ends the
 * program through qFatal when a /proc figure cannot be had.
 */
#include "peak_memory.h"

#include "bench_rounds.h"

#include <QFile>
#include <QRegularExpression>

#include <malloc.h>

namespace bench {

namespace {

// A line of /proc/self/status ("VmHWM", "VmRSS"), in kB.
double statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/status");
    const QRegularExpression line(QStringLiteral("%1:\\s+(\\d+)\\s+kB").arg(QLatin1String(field)));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    if (!match.hasMatch())
        qFatal("no %s in /proc/self/status", field);
    return match.captured(1).toDouble();
}

// Writing 5 to clear_refs sets the high-water mark to the present size.
void resetHighWater()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        qFatal("cannot reset the peak resident set through /proc/self/clear_refs");
}

} // namespace

MemoryUse memoryUse(const std::function<void()>& work)
{
    // The mark is one per process, so a nested call would reset it and lose the outer call's
    // earlier peak.
    resetHighWater();
    const double before = statusKb("VmRSS") / 1024.0;
    work();
    MemoryUse use;
    use.peakMb = statusKb("VmHWM") / 1024.0;
    // With 100 MB held before and a mark of 130 MB after, this gives 30, even if the work has
    // freed it all again.
    use.addedMb = use.peakMb - before;
    return use;
}

double heapInUseMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    // uordblks omits the blocks malloc maps separately; hblkhd adds them.
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double residentMegabytes()
{
    return statusKb("RssAnon") / 1024.0;
}

void reportPeakMemory(const std::string& name, double megabytes, double limitMb)
{
    // A figure equal to the limit passes.
    reportFigure(name + " peak memory", megabytes, megabytes <= limitMb, " MB", 0);
}

} // namespace bench
