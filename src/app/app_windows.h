/*
 * Declares the hook that puts the password and FTP windows into a registry.
 */
#pragma once

namespace app {
class WindowRegistry;
void registerAppWindows(WindowRegistry& registry);
} // namespace app
