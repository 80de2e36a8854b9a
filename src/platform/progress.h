#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <functional>
#include <stdexcept>

namespace platform {

// How a long walk (over sites, over months) says how far it got: steps
// done of all of them. False from it stops the walk at once: the walk then
// throws Cancelled and hands back nothing of what it had read.
using Progress = std::function<bool(int done, int total)>;

class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled by the user") {}
};

// One step of a walk: tells `progress` (when there is one) and throws
// Cancelled when it says stop.
inline void stepDone(const Progress& progress, int done, int total)
{
    if (progress && !progress(done, total))
        throw Cancelled();
}

// The same for a walk of many small steps (the rows of an import): told
// every few hundred, not to spend more time on the bar than on the steps.
inline void stepEvery(const Progress& progress, size_t done, size_t total)
{
    if (done % 256 == 0 && total > 0)
        stepDone(progress, int(std::min<size_t>(done, INT_MAX)), int(std::min<size_t>(total, INT_MAX)));
}

} // namespace platform
