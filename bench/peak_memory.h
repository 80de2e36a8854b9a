#pragma once

// What an action holds, for the whole process, read as the user's process
// holds it (no heap trim before or after): the kernel's high-water mark of
// the resident set, reset just before the action to what the process holds
// then, and read just after it.

#include <functional>
#include <string>

namespace bench {

// The process's resident set while `work` ran: its peak, and how much the
// peak is above what the process held just before, in MB.
struct MemoryUse {
    double peakMb = 0;
    double addedMb = 0;
};
MemoryUse memoryUse(const std::function<void()>& work);
// What the process holds of its own now (RssAnon: its heap and stacks, not
// the files it maps, such as SQLite's shared WAL index, which the kernel
// takes back at will), in MB, as it holds it: nothing is trimmed first.
double residentMegabytes();
// What the heap has handed out and not had back (in-use blocks, mapped ones
// too), in MB: what the process's objects hold, whatever slack earlier work
// left in the heap for them to reuse.
double heapInUseMegabytes();
// "<name> peak memory (<backend>): N MB" in the summary, over its limit
// above `limitMb`.
void reportPeakMemory(const std::string& name, double megabytes, double limitMb);

} // namespace bench
