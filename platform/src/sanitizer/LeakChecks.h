// What a sanitizer build does so the leak checker reports the program's own lost blocks and not
// those the system's libraries keep for themselves (LeakChecks.cpp).
#pragma once

namespace platform::sanitizer {

// In a sanitizer build, every shared object loaded now (a Vulkan driver the loader chose, its
// layers and the libraries they pulled in) stays loaded until the process ends; elsewhere nothing.
void keepLoadedModulesToTheEnd();

} // namespace platform::sanitizer
