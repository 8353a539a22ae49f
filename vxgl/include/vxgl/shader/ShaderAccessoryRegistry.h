// The start-up of the shader accessories: one ordered table registers every accessory creator a
// shader file may name and, between the registrations, creates and installs the process-wide
// parameter objects several accessories share. Registration functions are function-local
// creators, so running the table again registers nothing twice.
//
// Higher layers register through the same table: a place whose creator lives above this library
// is filled with provideShaderAccessoryCreator before the start-up runs. A place still empty when
// the table runs is skipped (its creator is not built yet).
#pragma once

#include <cstdint>

namespace vxgl {

class IMemoryAllocator;

struct S_ACCESSORY_STARTUP_SUMMARY {
    // Distinct creators the last start-up registered.
    int32_t creators = 0;
    // Shared parameter objects installed after it.
    int32_t parameters = 0;
};

// The registration names of the table, in order (a name may appear twice); count receives their
// number.
const char* const* getShaderAccessoryStartupOrder(uint32_t* count);

// Fills the table's place of name with a higher layer's registration function; false when the
// table has no such place.
bool provideShaderAccessoryCreator(const char* name, void (*registerCreator)());

// Runs the table: registrations in order, shared parameter objects made from heap (the engine's
// default allocator where the object takes none) and installed. A second run makes a new set of
// parameter objects and lets the previous set go.
S_ACCESSORY_STARTUP_SUMMARY startShaderAccessories(IMemoryAllocator* heap);
// Empties the G-buffer options table and uninstalls the parameter objects start-up made, except
// the light-map and light-propagation objects (releaseShaderAccessoryGlobals).
void stopShaderAccessories();
// Uninstalls and releases the light-map and light-propagation parameter objects made by the start-up.
void releaseShaderAccessoryGlobals();
S_ACCESSORY_STARTUP_SUMMARY getShaderAccessoryStartupSummary();

// The same start-up under the name the shader system's users know it by.
inline S_ACCESSORY_STARTUP_SUMMARY registerShaderAccessories(IMemoryAllocator* heap) {
    return startShaderAccessories(heap);
}

} // namespace vxgl
