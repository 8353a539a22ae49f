// Environment variables through the C library.
#include "platform/Environment.h"

#include <cstdlib>

namespace platform {

// Wraps the C library's calls: a missing variable reads as an empty string, like one set to
// nothing, and setting null removes it.
std::string GetEnvironmentVariableA(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    return value ? value : "";
}

bool SetEnvironmentVariableA(const char* name, const char* value) {
    if (!name || !*name)
        return false;
    return (value ? setenv(name, value, 1) : unsetenv(name)) == 0;
}

} // namespace platform
