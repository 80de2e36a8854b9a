#pragma once

// What a piece of work costs the thread that runs it: the processor time it
// took, not the time on the wall, which a loaded machine stretches by however
// many other processes share its cores. A bound on work (a file refused
// before it is parsed whole) holds on such a machine and still fails for work
// that grows past it.

#include <QtGlobal>

#include <time.h>

inline qint64 threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The processor time `work` took on this thread, in milliseconds.
template <class Work>
qint64 threadCpuMsOf(Work&& work)
{
    const qint64 before = threadCpuMs();
    work();
    return threadCpuMs() - before;
}
