#pragma once

// What an action holds at its peak, for the whole process: the kernel's
// high-water mark of the resident set, reset just before the action (to
// what the process holds then, once the heap has handed back what earlier
// work freed), read just after it.

#include <functional>
#include <string>

namespace bench {

// The process's peak resident set while `work` ran, in MB.
double peakMegabytes(const std::function<void()>& work);
// What the process holds of its own now (RssAnon: its heap and stacks, not
// the files it maps, such as SQLite's shared WAL index, which the kernel
// takes back at will), in MB, once the heap has handed back what was freed.
double residentMegabytes();
// "<name> peak memory (<backend>): N MB" in the summary, over its limit
// above `limitMb`.
void reportPeakMemory(const std::string& name, double megabytes, double limitMb);

} // namespace bench
