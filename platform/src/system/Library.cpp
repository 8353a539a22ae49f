// Shared libraries through the dynamic loader.
#include "platform/system/Library.h"

#include <dlfcn.h>

namespace platform {

void* LoadLibraryA(const char* fileName) {
    // Bound lazily: only the functions a caller looks up are resolved.
    return fileName != nullptr ? dlopen(fileName, RTLD_LAZY | RTLD_LOCAL) : nullptr;
}

void* GetProcAddress(void* library, const char* name) {
    return library != nullptr && name != nullptr ? dlsym(library, name) : nullptr;
}

} // namespace platform
