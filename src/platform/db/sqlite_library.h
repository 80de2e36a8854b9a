#pragma once

#include <dlfcn.h>

namespace platform {

// The Qt driver links the system's libsqlite3 and keeps its symbols to
// itself: a function of it is taken from the library it already loaded
// (null before the first SQLite connection, or when it is missing).
template <class Function>
Function* sqliteFunction(const char* name)
{
    void* library = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto* function = reinterpret_cast<Function*>(dlsym(library, name));
    dlclose(library); // only drops the count this call added
    return function;
}

} // namespace platform
