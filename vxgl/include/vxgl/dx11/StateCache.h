// One of the graphics context's four state-object caches: a map from a 64-bit state key to the
// GPU state object made for it, held as one sorted array of `capacity` entries allocated once from
// the engine allocator. A lookup is a binary search; an insertion moves at most `capacity`
// entries, which only happens on a miss. When the cache is full the context empties it whole.
//
// Blend keys that set the independent bit are ordered further by their seven extension words,
// which the cache keeps in its own pool: a stored key never points into the live state.
#pragma once

#include "vxgl/dx11/StateKeys.h"
#include "vxgl/memory/MemoryAllocator.h"

#include <cstdint>
#include <cstring>

namespace vxgl {

// Allocation tag category of the caches' storage.
inline constexpr int16_t kStateCacheAllocCategory = 1;

template <typename State>
class CDX11StateCache {
public:
    struct Entry {
        uint64_t key;
        const uint32_t* extension; // blend keys with the independent bit only
        State* object;
    };

    CDX11StateCache() = default;
    ~CDX11StateCache() { destroy(); }
    CDX11StateCache(const CDX11StateCache&) = delete;
    CDX11StateCache& operator=(const CDX11StateCache&) = delete;

    // Allocates room for capacity entries (and their extension words when withExtensions).
    bool init(IMemoryAllocator* allocator, uint32_t capacity, bool withExtensions) {
        destroy();
        if (allocator == nullptr || capacity == 0)
            return false;
        S_ALLOC_TAG tag;
        tag.category = kStateCacheAllocCategory;
        m_entries = static_cast<Entry*>(allocator->allocateZero(sizeof(Entry) * capacity, tag));
        if (m_entries == nullptr)
            return false;
        m_allocator = allocator;
        m_capacity = capacity;
        if (withExtensions) {
            m_extensions = static_cast<uint32_t*>(
                allocator->allocateZero(sizeof(uint32_t) * kBlendExtensionWords * capacity, tag));
            if (m_extensions == nullptr)
                return false;
        }
        return true;
    }

    // The stored object of the key, or null.
    State* find(uint64_t key, const uint32_t* extension) const {
        const int64_t at = search(key, extension);
        return at >= 0 ? m_entries[at].object : nullptr;
    }

    // Stores object under the key (the cache takes over the caller's reference); false when the
    // cache is full or has no storage.
    bool insert(uint64_t key, const uint32_t* extension, State* object) {
        if (m_entries == nullptr || m_count >= m_capacity)
            return false;
        const uint32_t* stored = nullptr;
        if (extension != nullptr && m_extensions != nullptr) {
            uint32_t* record = m_extensions + size_t(m_nextExtension++) * kBlendExtensionWords;
            std::memcpy(record, extension, sizeof(uint32_t) * kBlendExtensionWords);
            stored = record;
        }
        const int64_t found = search(key, stored);
        const auto at = uint32_t(found >= 0 ? found : -found - 1);
        std::memmove(m_entries + at + 1, m_entries + at, sizeof(Entry) * (m_count - at));
        m_entries[at] = {key, stored, object};
        ++m_count;
        return true;
    }

    // Releases every stored object and empties the cache; the extension pool starts again.
    void clear() {
        for (uint32_t i = 0; i < m_count; ++i)
            if (m_entries[i].object != nullptr)
                m_entries[i].object->Release();
        m_count = 0;
        m_nextExtension = 0;
    }

    void destroy() {
        clear();
        if (m_allocator != nullptr) {
            if (m_entries != nullptr)
                m_allocator->free(m_entries);
            if (m_extensions != nullptr)
                m_allocator->free(m_extensions);
        }
        m_entries = nullptr;
        m_extensions = nullptr;
        m_allocator = nullptr;
        m_capacity = 0;
    }

    uint32_t getCount() const { return m_count; }
    uint32_t getCapacity() const { return m_capacity; }
    bool isFull() const { return m_count >= m_capacity; }

private:
    static int compare(uint64_t key, const uint32_t* extension, const Entry& entry) {
        if (key != entry.key)
            return key < entry.key ? -1 : 1;
        if (extension == nullptr || entry.extension == nullptr)
            return extension == entry.extension ? 0 : (extension == nullptr ? -1 : 1);
        for (int i = 0; i < kBlendExtensionWords; ++i)
            if (extension[i] != entry.extension[i])
                return extension[i] < entry.extension[i] ? -1 : 1;
        return 0;
    }

    // Index of the key, or -(insertion point) - 1.
    int64_t search(uint64_t key, const uint32_t* extension) const {
        int64_t low = 0;
        int64_t high = int64_t(m_count) - 1;
        while (low <= high) {
            const int64_t middle = (low + high) / 2;
            const int order = compare(key, extension, m_entries[middle]);
            if (order == 0)
                return middle;
            if (order < 0)
                high = middle - 1;
            else
                low = middle + 1;
        }
        return -low - 1;
    }

    IMemoryAllocator* m_allocator = nullptr;
    Entry* m_entries = nullptr;
    uint32_t* m_extensions = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_nextExtension = 0;
};

} // namespace vxgl
