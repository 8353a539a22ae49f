// The environment variables tests set for the program they drive (and the children it starts).
#include "platform/system/Environment.h"

#include <cstdlib>

namespace platform {

bool SetEnvironmentVariableA(const char* name, const char* value) {
    if (!name || !*name)
        return false;
    return (value ? setenv(name, value, 1) : unsetenv(name)) == 0;
}

} // namespace platform
