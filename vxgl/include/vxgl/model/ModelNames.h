// The engine's name hash, its framework variant for written-out identifiers, and the model-name
// registry: a small process-wide table that, while switched on, remembers the name behind each
// mesh-name hash the model reader meets, so a failed hash lookup can be reported by name.
#pragma once

#include <cstdint>

namespace vxgl {

class IMemoryAllocator;

// h starts as the first (signed) character; then for each character c at positions 0, 1, ... up
// to maxLength or up to and including the terminating NUL, the multiplier m (starting at 1) is
// multiplied by 31 and c * m is added. 32-bit arithmetic with wrap-around; 0 for a null or empty
// name.
uint32_t hashName(const char* name, uint32_t maxLength);

// A name "@" followed by hexadecimal digits (when maxLength is not 0) is that number, read until
// the first non-hex character; any other name takes hashName.
uint32_t hashNameOrNumber(const char* name, uint32_t maxLength);

// Names kept by the registry are cut to this many characters.
inline constexpr uint32_t kModelNameMaxChars = 31;

// on: creates the registry for capacity entries (0 counts as 1) through allocator (null: the
// engine system's allocator) and answers true; false when one exists already (it is kept) or no
// allocator gives the memory. off: frees the registry and answers true.
bool setModelNameRegistry(bool on, uint32_t capacity, IMemoryAllocator* allocator);
// Appends (hash, the name's first 31 characters) when the registry exists, lacks the hash and
// has room.
void addModelName(uint32_t hash, const char* name);
// The stored name of hash; null when there is no registry or the hash is not in it. The answer
// stays valid until the registry is switched off.
const char* findModelName(uint32_t hash);

} // namespace vxgl
