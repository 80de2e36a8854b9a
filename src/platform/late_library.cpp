/*
 * Opens each library once, under a lock, and looks functions up in it; handles are never closed,
 * so the pointers handed out stay valid.
 */
#include "platform/late_library.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace platform {

void* lateSymbol(const char* soname, const char* fallback, const char* function)
{
    static std::mutex guard;
    static std::map<std::string, void*> handles;
    const std::lock_guard lock(guard);
    void*& handle = handles[soname];
    // A failed load leaves null here, so the next call tries again.
    if (!handle)
        handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle && fallback)
        handle = dlopen(fallback, RTLD_NOW | RTLD_LOCAL);
    return handle ? dlsym(handle, function) : nullptr;
}

} // namespace platform
