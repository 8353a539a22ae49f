// Shared libraries opened while the program runs, for the optional services (the movie codecs)
// that would otherwise load with every program linking the layer that uses them.
#pragma once

namespace platform {

// Opens a shared library by file name (searched the system's way) for the rest of the process;
// null when it cannot be loaded. Opening one again returns the same library.
void* LoadLibraryA(const char* fileName);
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
