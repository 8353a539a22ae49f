// The process's environment variables, where the platform layer's options come from.
#pragma once

#include <string>

namespace platform {

// The variable's value; empty when unset.
std::string GetEnvironmentVariableA(const char* name);
// Sets a variable for this process and the children it starts; a null value removes it.
bool SetEnvironmentVariableA(const char* name, const char* value);

} // namespace platform
