// Name hashes and the model-name registry.
#include "vxgl/model/ModelNames.h"

#include <cstring>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl {

// Maintains a table from name hash to a stored copy of the name, and computes such hashes. The
// table is one global block, created and freed by setModelNameRegistry and used under the system
// lock. The first character is summed unscaled, then each character again times a growing power of
// 31: "ab" gives 97 + 97 * 31 + 98 * 961 = 97282.
uint32_t hashName(const char* name, uint32_t maxLength) {
    if (name == nullptr || name[0] == '\0')
        return 0;
    uint32_t hash = uint32_t(int32_t(static_cast<signed char>(name[0])));
    uint32_t multiplier = 1;
    for (uint32_t i = 0; i < maxLength; ++i) {
        multiplier *= 31;
        const char c = name[i];
        hash += uint32_t(int32_t(static_cast<signed char>(c))) * multiplier;
        if (c == '\0')
            break;
    }
    return hash;
}

// A leading '@' means a hexadecimal number up to the first other character: "@1F" gives 31.
uint32_t hashNameOrNumber(const char* name, uint32_t maxLength) {
    if (maxLength == 0 || name == nullptr || name[0] != '@')
        return hashName(name, maxLength);
    uint32_t value = 0;
    for (const char* c = name + 1;; ++c) {
        uint32_t digit;
        if (*c >= '0' && *c <= '9')
            digit = uint32_t(*c - '0');
        else if (*c >= 'a' && *c <= 'f')
            digit = uint32_t(*c - 'a' + 10);
        else if (*c >= 'A' && *c <= 'F')
            digit = uint32_t(*c - 'A' + 10);
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

namespace {

struct RegistryEntry {
    uint32_t hash;
    char name[kModelNameMaxChars + 1];
};

// The header is followed directly by its entries in the same allocation, so one free releases
// both.
struct Registry {
    IMemoryAllocator* allocator;
    uint32_t capacity;
    uint32_t count;
    RegistryEntry* entries() { return reinterpret_cast<RegistryEntry*>(this + 1); }
};

Registry* g_registry = nullptr;

// Linear search; callers hold the system lock.
RegistryEntry* findEntry(uint32_t hash) {
    if (g_registry == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < g_registry->count; ++i)
        if (g_registry->entries()[i].hash == hash)
            return &g_registry->entries()[i];
    return nullptr;
}

} // namespace

bool setModelNameRegistry(bool on, uint32_t capacity, IMemoryAllocator* allocator) {
    SystemLockScope lock;
    if (!on) {
        if (g_registry != nullptr) {
            IMemoryAllocator* owner = g_registry->allocator;
            owner->free(g_registry);
            g_registry = nullptr;
        }
        return true;
    }
    // A registry already on is kept, and the call reports false.
    if (g_registry != nullptr)
        return false;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return false;
    if (capacity == 0)
        capacity = 1;
    void* memory = allocator->allocateZero(sizeof(Registry) + uint64_t(capacity) * sizeof(RegistryEntry), S_ALLOC_TAG{});
    if (memory == nullptr)
        return false;
    g_registry = new (memory) Registry{allocator, capacity, 0};
    return true;
}

// The first name stored for a hash wins. Names beyond the capacity are dropped silently, and long
// ones are cut.
void addModelName(uint32_t hash, const char* name) {
    SystemLockScope lock;
    if (g_registry == nullptr || name == nullptr || findEntry(hash) != nullptr || g_registry->count >= g_registry->capacity)
        return;
    RegistryEntry& entry = g_registry->entries()[g_registry->count++];
    entry.hash = hash;
    std::strncpy(entry.name, name, kModelNameMaxChars);
    entry.name[kModelNameMaxChars] = '\0';
}

// The returned text lives inside the registry block and dies when the registry is switched off.
const char* findModelName(uint32_t hash) {
    SystemLockScope lock;
    const RegistryEntry* entry = findEntry(hash);
    return entry != nullptr ? entry->name : nullptr;
}

} // namespace vxgl
