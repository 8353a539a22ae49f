// Shared libraries through the dynamic loader.
#include "platform/system/Library.h"

#include <dlfcn.h>

#include <atomic>

namespace platform {

namespace {

// Constant-initialised: a library may be loaded by code that runs before main.
constinit std::atomic<LibraryLoadHook> g_enterLoad{nullptr};
constinit std::atomic<LibraryLoadHook> g_leaveLoad{nullptr};

} // namespace

void setLibraryLoadHooks(LibraryLoadHook enter, LibraryLoadHook leave) {
    g_enterLoad.store(enter);
    g_leaveLoad.store(leave);
}

void* LoadLibraryA(const char* fileName) {
    if (fileName == nullptr)
        return nullptr;
    const LibraryLoadHook enter = g_enterLoad.load();
    const LibraryLoadHook leave = g_leaveLoad.load();
    if (enter != nullptr)
        enter();
    // Bound lazily: only the functions a caller looks up are resolved.
    void* const library = dlopen(fileName, RTLD_LAZY | RTLD_LOCAL);
    if (leave != nullptr)
        leave();
    return library;
}

void* GetProcAddress(void* library, const char* name) {
    return library != nullptr && name != nullptr ? dlsym(library, name) : nullptr;
}

} // namespace platform
