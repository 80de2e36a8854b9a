#pragma once

// Libraries that only a few commands need (archives, spreadsheets, FTP) are
// loaded at their first use rather than with the program: every library
// loaded at start-up, and the ones it brings along, delays the login window.
namespace platform {

// The named function of the library, loading the library on the first call;
// null when the library or the function is not there. `soname` is tried
// first, then `fallback` (the development link) when one is given.
void* lateSymbol(const char* soname, const char* fallback, const char* function);

} // namespace platform
