// The process-wide table in which the G-buffer accessory records, per shader type, how that type
// writes the G-buffer: whether depth goes into one of the render targets and how many targets it
// writes. One static instance; its reference count is not used.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

struct S_GBUFFER_OPTION {
    int32_t shaderType; // 0 marks a free entry
    int32_t depthInMrt;
    int32_t mrtCount;
};

class CGBufferAccOptions : public CResource {
public:
    // Room for capacity zeroed entries from allocator (the engine system's when null); false when
    // entries exist already, the capacity is negative or the allocation fails.
    bool reserve(int32_t capacity, IMemoryAllocator* allocator);
    // Gives the entries back; capacity and count become 0.
    void clear();
    // The first of the entries handed out with this type, or null.
    S_GBUFFER_OPTION* find(int32_t shaderType);
    // The first free entry from the start, taking the type; null when the type is there already,
    // nothing is reserved or no entry is free.
    S_GBUFFER_OPTION* insert(int32_t shaderType);
    // Entry index when it was handed out, else null.
    S_GBUFFER_OPTION* entryAt(int32_t index);

    int32_t getCapacity() const { return m_capacity; }
    int32_t getCount() const { return m_count; }

private:
    // Entries handed out, never beyond the storage (a type 0 entry stays free and can be taken
    // over, so the count can pass the capacity).
    int32_t handedOut() const { return m_count < m_capacity ? m_count : m_capacity; }

    int32_t m_capacity = 0;
    int32_t m_count = 0;
    S_GBUFFER_OPTION* m_entries = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    void* m_storage = nullptr;
};

CGBufferAccOptions& gbufferAccOptions();

} // namespace vxgl
