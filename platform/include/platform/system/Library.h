// Shared libraries opened while the program runs, for the optional services (the movie codecs)
// that would otherwise load with every program linking the layer that uses them.
#pragma once

namespace platform {

// Opens a shared library by file name (searched the system's way) for the rest of the process;
// null when it cannot be loaded. Opening one again returns the same library.
void* LoadLibraryA(const char* fileName);
// Run on the loading thread just before and just after every load by LoadLibraryA. A library's
// start-up builds its static objects with the program's operator new, and those objects live
// until the process ends, past the program's own heaps: the layer that replaces operator new
// sets these so that such objects come from the system allocator. Null hooks are not called.
using LibraryLoadHook = void (*)();
void setLibraryLoadHooks(LibraryLoadHook enter, LibraryLoadHook leave);

// The address of an exported function of a library LoadLibraryA returned; null when it has none.
void* GetProcAddress(void* library, const char* name);

// Sets `function` to the library's export `name`; false, with `function` null, when the library is
// null or lacks it.
template <typename Function>
bool GetProcAddress(void* library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(library != nullptr ? GetProcAddress(library, name) : nullptr);
    return function != nullptr;
}

} // namespace platform
